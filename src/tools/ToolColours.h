// The tool colours of an image: making them the current port's colours
// (with the image's fill pattern), resetting the port, and handing new tool
// colours to the other open images.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;

// The port's foreground and background become the tool colours; with
// `mitmuster` the pen pattern becomes the image's pattern (1-based in the
// system pattern list).
void Farbensetzen(Bildrec* bild, bool mitmuster);
// Black foreground, white background, solid black pen pattern.
void Farbenzuruecksetzen(Bildrec* bild);
// With "edit use colors for all windows": every other open image takes the
// colours (deep images as they are; indexed ones the nearest palette entry,
// the first of equal distance). The given image is not touched.
void Farbefuerallefenstersetzen(Bildrec* bild, SInt16 vordergrundindex, RGBColor vordergrund,
                                SInt16 hintergrundindex, RGBColor hintergrund);

namespace pv::tools {
// The entry of the first `anzahl` palette entries nearest the colour: the
// sum of the squared differences of the high bytes of red, green and blue,
// the first of the smallest distance.
SInt16 Naechsterpaletteneintrag(const RGBColor* palette, SInt32 anzahl, const RGBColor& farbe);
}  // namespace pv::tools
