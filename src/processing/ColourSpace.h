// Colour-space operations: the hue of every pixel is changed while its
// saturation and value stay. Kinds 1 to 6 map the hue circle through a
// piecewise-linear table built from the 25 breakpoints of string list 140
// (fractions of a turn, ascending); kind 7 turns every hue by the angle of
// the setting "edit color rotation angle", asked for first (dialog 4007).
#pragma once

#include <array>
#include <functional>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;

// interaktiv: undo level, Stop button and marking the image changed;
// meldeart routes the conversion's alerts. The image becomes 32-bit first.
void Farbraum(Bildrec* bild, SInt32 interaktiv, SInt32 art, SInt32 meldeart);

namespace pv::processing {

// The hue mapping of kinds 1 to 6 over the breakpoints x: slopes and offsets
// of the 24 segments.
struct Farbtonabbildung {
    std::array<double, 25> x{};
    std::array<double, 24> steigung{}, versatz{};
};
Farbtonabbildung Farbtonabbildungbauen(const std::array<double, 25>& x, SInt32 art);
// The breakpoints of string list 140.
std::array<double, 25> Farbtonstuetzstellen();

// Changes the hues of the rows of a 32-bit buffer in place: kind 1 to 6
// through `abbildung`, kind 7 by `winkel` degrees. nachschritt(rows done)
// may stop the loop (false). False when stopped.
bool Farbtoeneaendern(GWorldPtr gw, SInt32 art, const Farbtonabbildung& abbildung, double winkel,
                      const std::function<bool(SInt32)>& nachschritt);

}  // namespace pv::processing
