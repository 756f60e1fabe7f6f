// Effect commands of the Image, Colors and Effects menus and small effects
// on 32-bit pixels: video fields, channel swaps and moves, colour-blindness
// simulation, blue optimisation, pasting into a channel, palette inversion.
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Lists.h"

struct Bildrec;

void Effekte_init();

// ---- User items of effect dialogs

// Colour icon 512 + index plotted into the item's rectangle (512 itself for
// Paletteuseritem); a missing icon draws nothing.
void Paletteuseritemzeichnen(DialogRef dialog, DialogItemIndex item, SInt16 index);
void Paletteuseritem(DialogRef dialog, DialogItemIndex item);

// Erases the item; with checkbox 3 on, draws the left, top and right side of
// a frame around it with a 2-pixel pen (the bottom stays open).
void Rahmenuseritem(DialogRef dialog, DialogItemIndex item);

// The two lists of a dialog with a list on each side: the dialog window's
// reference constant points to this record while the dialog is open.
struct Listendialogrec {
    ListHandle liste[2]{};
};
// Updates list 0 (item 3) or list 1 (any other item) of that record within
// the port's visible region and frames the item one pixel outside.
void Listenuseritem(DialogRef dialog, DialogItemIndex item);

// Downloads all images of camera `index` into a new folder of the Pictures
// folder; `confirm` shows the download options first (Cancel: nothing).
void Downloadallimage(SInt32 index, bool confirm);

// Keeps one of the two video fields (0: the even rows are copied over the
// odd ones, 1: the odd over the even) / swaps the fields. With batch no undo
// level and no redraw. An odd last row stays as it is.
OSErr Halbbild(Bildrec* bild, SInt32 ungeradesfeld, bool batch);

OSErr Reverse(Bildrec* bild, bool batch);

// The image full screen in the slide show's window (FullScreenView.cpp):
// opens the window without files, draws the image on the background colour
// of the slideshow settings, waits for a click or key and closes the window.
// An error of opening the window ends it (the window reports it).
void Vollbild(Bildrec* bild);
// Paints the open full-screen window with the background colour and draws
// the image again.
void Vollbilddarstellen(Bildrec* bild);
// Draws the image into `flaeche` of the current port, scaled and tiled as
// the slideshow settings say; the cursor hides until the mouse moves.
void Vollbildinhaltausgeben(Bildrec* bild, const Rect& flaeche);

// Resamples the image to its displayed size (Zoomeinbrennen, effects/
// Resolution.h), with an undo level and redraw when mitundo is not 0.
void Einbruzeln(Bildrec* bild, SInt32 mitundo, SInt32 methode);

// Shifts the image (and its alpha channel) cyclically by one pixel:
// 1 left, 2 right, 3 up, 4 down.
void Bildshift(Bildrec* bild, SInt16 richtung);

// Every palette entry becomes its 8-bit inverse; `keinneuzeichnen` leaves the
// image unmarked.
void Invertcolortable(Bildrec* bild, bool keinneuzeichnen);

// The clipboard's picture, placed at the top left, becomes the alpha channel
// (one is added first when missing) / the grey values of its pixels become
// the green channel. "The clipboard holds no picture" when there is none.
void Pasteclipboardintoalpha(Bildrec* bild);
void Pasteclipboardintogreen(Bildrec* bild);

// The smallest palette that holds the image's colours, with undo; refused
// for an image with an 8-bit alpha channel. The tool colours become the last
// and the first palette entry.
void Minimalepalette(Bildrec* bild, SInt32 flag);

// Channel operations on the whole image (converted to 32 bits first), with
// undo: swap (0 red-green, 1 red-blue, 2 green-blue), blue optimisation,
// the luminance into red.
void Swapchannels(Bildrec* bild, SInt32 art);
void Optimizeblue(Bildrec* bild);
void Moveintored(Bildrec* bild);

// Kind 0: red becomes green; kind 1: green becomes red; others change no
// pixel. The image becomes 32 bits deep first.
void Simulatecolorblindness(Bildrec* bild, SInt32 art);

// Scales both ways by the factor that gives about `pixelanzahl` pixels.
void Doskalierenpixelcount(Bildrec* bild, SInt32 pixelanzahl, bool interaktiv, SInt32 methode);

// Moves every selected row of the one-column list `quelle` (its text, up to
// 255 bytes) into a new row at the end of `ziel` and deselects it; stops
// once `ziel` has `hoechstens` rows. The number of rows moved.
SInt32 Moveselecteditems(ListHandle quelle, ListHandle ziel, SInt32 hoechstens = 32767);

// Sets a dialog's popup to the item whose text equals `text` (ignoring case
// and diacritics), item 1 when none does; returns the item in `wert` too.
SInt16 Setpopup(DialogRef dialog, SInt16 item, SInt16 menuid, const Str255& text, SInt16& wert);
// The popup's current item and its text.
SInt16 Getpopup(DialogRef dialog, SInt16 item, SInt16 menuid, Str255& text, SInt16& wert);

void Openbadpixel();                     // open a bad-pixel file

// Scales the image as a user command (undo level, progress, redraw): by the
// factors when nachfaktor is 1 (and both are above 0), else to breite x
// hoehe; an animation handled like GIF frames with its frames as "edit scale
// movie" says, otherwise with the method of "edit scaling algorithm".
void Bildskalieren(Bildrec* bild, double faktorx, double faktory, SInt32 breite, SInt32 hoehe, SInt32 nachfaktor,
                   SInt32 alertkontext);
