// The selection marquee of an image window and the image's transparent
// colour.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;

// Draws the marquee of the image's selection once, one pattern step further
// than the last time (the main loop calls it every third of a second for the
// front image window, so the dotted outline runs). Rectangular selections
// also get eight grab handles and a centre mark with "edit show anchor".
void Bildmarkierung(Bildrec* bild);

// Makes the selected area transparent: puts the selection down, saves an
// undo level, paints the area with a colour the image does not use and
// declares that colour transparent.
void Makeselectiontransparent(Bildrec* bild);

// The transparent index (0..255), colour and whether transparency is shown;
// the current frame's values for animations whose frames work like GIF
// frames.
void Transparentdatenholen(const Bildrec* bild, SInt32& index, RGBColor& farbe, bool& zeigen);

// Fills a window rectangle with the transparency checkerboard.
void Transparentpatternausgeben(const Rect& r);

namespace pv::windows {
// Pattern list of the marquee's steps.
inline constexpr short kMarkierungsmusterliste = 128;
// Width (or height) of a grab handle for a selection `ausdehnung` pixels
// wide (or high) on screen.
SInt32 Griffgroesse(SInt32 ausdehnung);
}  // namespace pv::windows
