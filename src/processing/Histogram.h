// Histograms: the 256-bin counts of brightness and of the red, green and
// blue components of a pixel buffer (or a rectangle of it) at every depth,
// the histogram dialog of an image (DLOG 145), and the number of pixels of
// one colour or palette index.
//
// Bins by depth: indexed buffers (1 to 8 bits) count each index once and
// add its count to the bins of its palette colour (brightness: the high byte
// of the colour's HSL lightness, (max + min) / 2 of the 16-bit components;
// components: their high bytes); 16-bit (5-5-5) pixels give brightness
// (30 R5 + 59 G5 + 11 B5) x 8 / 100 (0 to 248) and component bins 0 to 31;
// 32-bit pixels give (30 R + 59 G + 11 B) / 100 rounded half up and their
// 8-bit components. 16-bit pixels are read high byte first.
#pragma once

#include <array>
#include <string>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;

inline constexpr SInt16 kHistogrammdialogid = 145;
inline constexpr SInt16 kHistogrammdialogposslot = 7;

// Adds the pixels of the rectangle (right and bottom exclusive, cut to the
// buffer) to the tables of 256 counters; all four sides 0 count the whole
// buffer. The brightness table is required, the component tables may be
// nil. `palette` (256 entries) serves the indexed depths. The watch cursor
// shows while counting; the buffer's lock state is kept.
void Histogrammberechnen(SInt32* helligkeit, SInt32* rot, SInt32* gruen, SInt32* blau, GWorldPtr puffer,
                         const RGBColor* palette, SInt32 links, SInt32 oben, SInt32 rechts, SInt32 unten);

// The histogram dialog for the whole image.
void Histogrammanzeigen(Bildrec* bild);

// The number of pixels of the image that equal the index (1 to 8 bits) or
// the colour (16 bits: the high 5 bits of each component; 32 bits: the high
// bytes).
SInt32 Punktemitfarbebestimmen(const Bildrec* bild, SInt32 index, const RGBColor& farbe);

namespace pv::processing {
// The dialog's mean of a component table over `pixel` pixels as a
// percentage of full scale with two decimals and "%" ("50.20%"). `tiefe` is
// the depth of the counted buffer: at 16 bits the table holds 5-bit levels.
std::string Mittelwerttext(const SInt32* tabelle, SInt64 pixel, int tiefe);
// The three means (red, green, blue) the dialog shows for the whole image.
std::array<std::string, 3> Histogrammmittelwerte(const Bildrec* bild);
// The brightness bin of a 32-bit pixel's components.
inline int Helligkeitsstufe(int rot, int gruen, int blau) {
    const int summe = 30 * rot + 59 * gruen + 11 * blau;
    const int stufe = summe / 100 + (summe % 100 >= 50 ? 1 : 0);
    return stufe > 255 ? 255 : stufe;
}
// The brightness bin of a palette colour: the high byte of its lightness.
inline int Paletteneintragstufe(const RGBColor& c) {
    const UInt32 hoch = c.red > c.green ? (c.red > c.blue ? c.red : c.blue) : (c.green > c.blue ? c.green : c.blue);
    const UInt32 tief = c.red < c.green ? (c.red < c.blue ? c.red : c.blue) : (c.green < c.blue ? c.green : c.blue);
    return int(((hoch + tief) / 2) >> 8);
}
}  // namespace pv::processing
