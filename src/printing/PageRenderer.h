// Laying out and drawing one image on a printed page (or on a page-sized
// preview buffer): margins, the information header, the caption, the print
// method, the position and tiles over several sheets. The image is only
// read: its caption, pixels and layers stay as they are.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;
struct Prozentdialogrec;

// Draws the image into the current page (preview nil: printing into the
// open document, further pages begun for tiles) or into the current port as
// a sheet of the preview rectangle. `seiten` receives 1 or the number of
// tiles. `interaktiv` allows the question for an image larger than the page.
void Bildseite_ausgeben(const Str255& fontname, SInt16 fontsize, bool interaktiv, const Rect* vorschau, SInt32& seiten,
                        Bildrec* bild);
// The preview of one page of the image in a new 32-bit buffer of the paper's
// size (nil when it cannot be made); the caller disposes it.
void Getprintpreviewgworld(GWorldPtr& puffer, SInt32& seiten, Bildrec* bild);

// A copy of the image's 32-bit pixels matched for the printer: from the
// image's own profile (the RGB working profile when it has none) into the
// printer profile ("print profil index" 1 or less: the RGB working profile,
// else the installed profile named "printer profile"), with the conversion
// of "open icc conversion". Nil when the image is not 32 bits deep, a
// profile cannot be read or the conversion fails; the caller disposes it.
GWorldPtr Druckerabgleich(Bildrec* bild, Prozentdialogrec* fortschritt);

// The information block above the picture: draws it at the top of `rect` and
// moves the rectangle's top below it.
void Bildinfokopfdrucken(Rect& rect, SInt32 aufloesungh, SInt32 aufloesungv, const Str255& fontname, SInt16 fontsize,
                         Bildrec* bild);
