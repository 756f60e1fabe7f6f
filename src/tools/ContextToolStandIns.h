// Stand-ins for the image window's tool services that the contextual menu
// of an image window calls and that are not built yet. Commands of their own
// record their call and tell the user that the command is not available
// (foundation/NotAvailable.h); helpers that only take part in a command
// record their call and do the least that is sound.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;

// The foreground colour / the given colour as an HTML colour text on the clipboard.
void Copycurrentcolorashtml(Bildrec* bild);
void Copyrgbcolorashtml(Bildrec* bild, const RGBColor& farbe);
// The colour of image pixel (h, v): its colour-table index and colour. The
// stand-in gives index 0 and black and answers false.
bool Punktfarbeholen(Bildrec* bild, SInt32 h, SInt32 v, SInt16& index, RGBColor& farbe, SInt32 art);
// The slice under the window-local point and the part hit (4 inside); the
// stand-in finds a slice whose rectangle holds the point (part 4) and never
// makes it current.
bool Klickinvorhandenenslice(Bildrec* bild, Point lokal, SInt16& teil, SInt32& index, bool nichtwaehlen);
// Slice files, the slice grid, removing all slices and the slices as an
// HTML image map.
void Savecurrentslices(Bildrec* bild);
void Opencurrentslices(Bildrec* bild);
void Createdslicedimage(Bildrec* bild);
void Deleteallslices(Bildrec* bild);
void Copyslicesasmap(Bildrec* bild);
// Draws the recorded points into the image.
void Drawrecordedpoints(Bildrec* bild);
// Counts the selected pixels and tells the user.
void Countpixelsofselection(Bildrec* bild);
// Image pixel coordinates as texts in the measuring unit of the settings.
// The stand-in writes whole pixels.
void Koordinatenumrechnen(SInt32 x, SInt32 y, Str255& xtext, Str255& ytext, const Bildrec* bild);
