// The centre filter: a 32-bit image is brightened by an amount that depends
// on the distance from its centre, given by a fall-off curve (the settings'
// "curve arr" and "curve anz": output over input, input 0 the centre and 255
// the corners) that the user edits with the mouse in dialog 4000 and can
// load from and save to curves files.
#pragma once

#include <array>

#include "platform/MacTypes.h"

struct Bildrec;

inline constexpr SInt16 kMittenfilterdialogid = 4000;

void Centerfilter(Bildrec* bild);

// The dialog-free part: undo level, the table of the settings' curve and the
// pixels (an image of another depth becomes 32-bit first).
void Mittenfilterausfuehren(Bildrec* bild);
// The fall-off table of the settings' curve (flat beyond its ends, a line
// through two points, else the spline of the curves).
std::array<UInt8, 256> Mittenfiltertabelle();
// The reset curve: output 0 at input 0, output 50 at input 255.
void Mittenkurvezuruecksetzen();
