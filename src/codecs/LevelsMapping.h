// The levels mapping shared by the slider engine: a table over the
// luminance in tenths (2559 entries) built from the input black and white
// points, a gamma and the output range, applied to 32-bit pixels (each
// component scaled by the luminance's change, so hues are kept), to 8-bit
// grey pixels, and to the entries of an image palette.
#pragma once

#include <array>
#include <cstddef>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

inline constexpr std::size_t kLevelstabellengroesse = 2559;
using Levelstabelle = std::array<SInt32, kLevelstabellengroesse>;

// Entry i: the output luminance (above the output black) of luminance i / 10,
// times 10, truncated. Gamma below 1 darkens (power 1 / gamma), above 1
// brightens (the mirrored power); a gamma of 0 counts as 0.0001. A white point
// not above the black point counts as black + 1.
void Levelstabellebauen(Levelstabelle& tabelle, SInt32 schwarz, double gamma, SInt32 weiss, SInt32 ausgabeschwarz,
                        SInt32 ausgabeweiss);

// Depth 32 (alpha untouched) or 8 (grey ramp; `palette` entry 0's red not 0
// means the ramp runs from white to black); other depths are left alone.
void LevelsApplyToPixels(UInt8* ersteZeile, SInt32 zeilenbytes, SInt32 tiefe, const RGBColor* palette, SInt32 breite,
                         SInt32 hoehe, SInt32 schwarz, double gamma, SInt32 weiss, SInt32 ausgabeschwarz,
                         SInt32 ausgabeweiss);
// The same on rows y0 .. y1 - 1 with a table already built (the pixel loops
// split an image into bands this way).
void Levelszeilenanwenden(const Levelstabelle& tabelle, UInt8* ersteZeile, SInt32 zeilenbytes, SInt32 tiefe,
                          bool umgekehrt, SInt32 breite, SInt32 y0, SInt32 y1, SInt32 ausgabeschwarz);

// The first `anzahl` entries (at most 256) of a palette of 16-bit components
// holding 8-bit values.
void LevelsApplyToColorTable(RGBColor* palette, SInt32 anzahl, SInt32 schwarz, double gamma, SInt32 weiss,
                             SInt32 ausgabeschwarz, SInt32 ausgabeweiss);
// The palette of an indexed image as the levels command treats it: entries
// 0 to 254 of the 256 (entry 255 keeps its colour).
void LevelsApplyToColorTable(RGBColor* palette, SInt32 schwarz, double gamma, SInt32 weiss, SInt32 ausgabeschwarz,
                             SInt32 ausgabeweiss);
