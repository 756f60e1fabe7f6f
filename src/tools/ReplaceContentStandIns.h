// Stand-ins for the routines of the image window's tools and palettes that
// replacing a window's content calls: the navigator palette's reference view
// and the neutral values of the review bar's adjustment sliders. The tools'
// own issue replaces them with the routines of the same names; until then
// each records its call in the shared stand-in log (windows/WindowStandIns.h).
#pragma once

struct Bildrec;

// Puts the adjustments of the window's review bar back to their neutral
// values (the stand-in sets Korrekturwerte; there are no sliders yet).
void Operatorzuruecksetzen(Bildrec* bild);
