// Gamma correction of a pixel buffer (or, at the indexed depths, of the
// image's palette) through a lookup table, and the entry without dialog (the
// dialog with its live preview: effects/GammaDialog.h).
//
// The change k gives the exponent 1 + k on components scaled to 0..1: k = 0
// changes nothing, k > 0 darkens, k < 0 brightens (k = -1 makes every
// non-zero component the maximum). In ImageMagick's terms `-gamma 1/(1+k)`.
#pragma once

#include <array>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;

inline constexpr SInt16 kGammadialogid = 146;
inline constexpr SInt16 kGammadialogposslot = 8;
inline constexpr SInt16 kGammaundotext = 21;
inline constexpr SInt16 kGammafortschrittstext = 176;  // program string of the progress dialog

// Corrects the buffer (depths 16 and 32) or the image's palette (2 to 8
// bits; 1 bit is left alone). With `tempsichern` the pixels of 16- and
// 32-bit buffers are saved first and put back when the user stops the
// progress dialog (offered only then); with `fortschritt` the progress
// dialog shows the image's name. True unless stopped.
bool Gammakorrigieren(double aenderung, Bildrec* bild, GWorldPtr gw, bool tempsichern = false,
                      bool fortschritt = false, SInt32 kontext = 0);

// The correction with an undo level and the image marked changed; a stop
// discards the image's undo levels. True unless stopped.
bool Dogammakorrektur(Bildrec* bild, double aenderung, GWorldPtr gw, SInt32 kontext);

void Gammautil_init();

namespace pv::processing::detail {
// The table for components 0..m (m = 255 or 31): T[0] = 0, T[v] = round(m (v/m)^(1+k)).
std::array<UInt8, 256> Gammatabelle(double aenderung, SInt32 m);
}  // namespace pv::processing::detail
