// Pixel work of the small effects: red-eye repainting, glass blocks, camera
// bad pixels (learning a dark frame and repairing), the centre filter's
// distance brightening, sepia, colourising, removing bluish marks and the
// drop shadow. All work on 32-bit buffers (bytes alpha, red, green, blue)
// and never write outside them; the commands around them (dialogs, undo,
// alerts) are in src/effects.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"

namespace pv::processing {

// ---- Red eye
// Y = 30 r + 59 g + 11 b; a pixel is red when Y div (100 - D) < r. Counts
// the red pixels for which `drinnen(x, y)` holds, widening `bereich` by each
// (in buffer coordinates); then repaints them: each channel := round(c × Y ×
// k) div 25500, limited to 0..255, with k = 1.4 (100 - K) / mean, the mean
// being that of Y div 100 over the red pixels (of Y / 100 when that is 0, so
// that very dark red pixels never divide by zero). Returns the number of
// pixels changed.
SInt32 Roteaugenentfernen(GWorldPtr gw, SInt32 erkennung, SInt32 abdunkeln, RGBColor ersatz,
                          const std::function<bool(SInt32, SInt32)>& drinnen, Rect& bereich);
inline bool Roteaugenpixelrot(UInt8 r, UInt8 g, UInt8 b, SInt32 erkennung) {
    const SInt32 y = 30 * r + 59 * g + 11 * b;
    return y / (100 - erkennung) < r;
}

// ---- Glass blocks: strips of `breite` pixels mirrored in place (art 1
// vertical strips, 0 horizontal); the rest beyond the last whole strip stays.
void Glasbloecke(GWorldPtr gw, SInt32 breite, SInt32 art);

// ---- Bad pixels: the table is a count (int32) and then runs of (top, left,
// bottom, right) int16 in host order, at most kBadpixelmaximum runs.
inline constexpr SInt32 kBadpixelmaximum = 200000;
inline constexpr std::size_t kBadpixeltabellenbytes = 1600012;  // the block, 8 bytes beyond the runs
struct Badpixelstrecke {
    SInt16 top, left, bottom, right;
};
// Learns the runs of a dark frame (a channel above 10 is bright): appends
// them to `strecken`, at most kBadpixelmaximum.
void Badpixellernen(GWorldPtr gw, std::vector<Badpixelstrecke>& strecken);
// Repaints the runs (entries outside the buffer are skipped).
void Badpixelentfernen(GWorldPtr gw, std::span<const Badpixelstrecke> strecken);
// The table's bytes (1,600,012, little-endian) and back; reading takes what
// the bytes hold (at most kBadpixelmaximum runs; a count beyond the runs
// present is limited to them).
std::vector<UInt8> Badpixeldatei(std::span<const Badpixelstrecke> strecken, SInt32 anzahl);
bool Badpixeldateilesen(std::span<const UInt8> daten, SInt32& anzahl, std::vector<Badpixelstrecke>& strecken);

// ---- Centre filter: every pixel gets table[d] added to red, green and
// blue (limited at 255), d its distance step from the centre (0 at the
// centre, 255 at the corners: the smallest d whose circle of radius
// r × d div 255 holds the pixel's centre, r the rounded half diagonal).
void Mittenfilter(GWorldPtr gw, const std::array<UInt8, 256>& tabelle);
SInt32 Mittenabstandsstufe(SInt32 x, SInt32 y, SInt32 breite, SInt32 hoehe);

// ---- Colour effects
// Grey level (30 r + 59 g + 11 b) div 100 through a 256-entry table of
// (red, green, blue).
void Sepiaanwenden(GWorldPtr gw, const UInt8 tabelle[768]);
// Each channel := component × grey div max component (at least 1).
void Einfaerben(GWorldPtr gw, UInt8 r, UInt8 g, UInt8 b);
// Pixels with blue > 80 and blue - 10 above red and green become white.
void Blauentfernen(GWorldPtr gw);
// The drop shadow: a new (W + d) x (H + d) buffer with the image at the top
// left, the shadow's grey (80 next to the image to 240 at the outer edge)
// blended from black into `hintergrund`. nullptr when it cannot be made.
GWorldPtr Schattenbauen(GWorldPtr gw, SInt32 d, RGBColor hintergrund);
// The mask grey of the shadow at (x, y) outside the image: 0 black .. 255
// white (the fill).
UInt8 Schattenmaske(SInt32 x, SInt32 y, SInt32 breite, SInt32 hoehe, SInt32 d);

}  // namespace pv::processing
