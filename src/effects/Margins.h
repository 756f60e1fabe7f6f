// Margins, canvas size and centred crop: changing the canvas of an image
// without resampling its pixels.
//
// Margins are four signed pixel counts, always in the order top, bottom,
// left, right: a positive count adds rows or columns in the background
// colour, a negative one removes them. The canvas command sets a new size
// with the image placed at one of nine anchors; the crop command cuts the
// image centred to an aspect ratio.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Dialogs.h"

struct Bildrec;

// Message of string list 400 for a result without width or height, undo
// texts of the margins and canvas commands (string list 170), the dialogs
// and their remembered-position slots.
inline constexpr SInt16 kRandzukleinmeldung = 62;
inline constexpr SInt16 kUndotextraender = 22;
inline constexpr SInt16 kUndotextcanvas = 62;
inline constexpr SInt16 kRanddialog = 166;
inline constexpr SInt16 kCanvasdialog = 487;
inline constexpr SInt16 kRanddialogposslot = 32;
inline constexpr SInt16 kCanvasdialogposslot = 33;

// Adds (positive) or removes (negative) margins. interaktiv: the image is
// shown and this is a user command: the selection is ended, an undo level is
// saved (unless keinundo: the caller has done both) and the window follows
// the new size. zoomzuruecksetzen (only without interaktiv): the zoom
// becomes 1. alertart routes the alerts (0 ordinary, 1 the batch). Frames of
// an animation get the same margins. True when the margins were applied;
// false, with the pixels unchanged, when the result would have no width or
// height (message 62) or the new buffer cannot be made.
bool Randanfuegenausfuehren(Bildrec* bild, SInt32 oben, SInt32 unten, SInt32 links, SInt32 rechts, bool interaktiv,
                            bool keinundo, bool zoomzuruecksetzen, SInt32 alertart);

// Sets the canvas to neubreite x neuhoehe with the image at the anchor of
// "edit canvas position"; the added area takes "edit canvas color".
void Changecanvasausfuehren(SInt32 neubreite, SInt32 neuhoehe, Bildrec* bild, bool interaktiv, SInt32 alertart);

// Crops the image centred to the largest box of the aspect ratio written in
// `verhaeltnis` ("16:9", "4 x 3", "1:√2" …), in the image's orientation.
void Cropimageto(Bildrec* bild, const Str255& verhaeltnis);

// The margins dialog, then Randanfuegenausfuehren.
void Randergaenzen(Bildrec* bild);
// The canvas dialog, then Changecanvasausfuehren.
void Canvas(Bildrec* bild);

// Margins dialog helpers: read the four margin texts as pixels, write pixel
// margins into them in the current unit, draw the preview item.
void Randwerteholen(Bildrec* bild, DialogRef dialog, SInt32& oben, SInt32& unten, SInt32& rechts, SInt32& links);
void Randwertesetzen(Bildrec* bild, DialogRef dialog, SInt32 oben, SInt32 unten, SInt32 rechts, SInt32 links);
void Randvorschauzeichnen(DialogRef dialog, DialogItemIndex item);

namespace pv::effects {

// Length units of the size dialogs: 1 pixels, 2 millimetres, 3 centimetres,
// 4 inches, 5 points, 6 picas; any other code counts as none.
// A typed value in the unit as pixels at the resolution (dpi), rounded to the
// nearest integer, halves away from zero; 0 for an unknown unit.
SInt32 Einheitinpixel(double wert, SInt32 einheit, double aufloesung);
// A pixel count shown in the unit; 0 for an unknown unit.
double Pixelineinheit(SInt32 pixel, SInt32 einheit, double aufloesung);
// Decimals shown for the unit.
SInt16 Einheitdezimalen(SInt32 einheit);

// Column (0 left, 1 centre, 2 right) and row (0 top, 1 middle, 2 bottom) of
// an anchor position, and the offset of the old image on the new canvas.
void Ankerspalteundzeile(SInt32 position, SInt32& spalte, SInt32& zeile);
void Canvasversatz(SInt32 position, SInt32 altbreite, SInt32 althoehe, SInt32 neubreite, SInt32 neuhoehe, SInt32& dx,
                   SInt32& dy);

// The two numbers of an aspect-ratio text: the first run of digits and the
// last later one (0 when missing); 1000 and 1414 when the text holds the
// square-root sign.
void Verhaeltnislesen(const Str255& text, SInt32& erste, SInt32& zweite);
// The crop box of Cropimageto for an image of breite x hoehe.
void Cropbox(SInt32 breite, SInt32 hoehe, const Str255& verhaeltnis, SInt32& boxbreite, SInt32& boxhoehe);

}  // namespace pv::effects
