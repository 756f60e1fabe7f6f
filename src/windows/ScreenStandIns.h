// Stand-in for the tool palettes' routine the window sizing calls. The tool
// palettes' own issue replaces it with the real routine of the same name.
// The call is recorded in the shared stand-in log (WindowStandIns.h).
#pragma once

struct Bildrec;

// Moves the coordinates palette next to the image window's top-left corner;
// the stand-in only records the call (the palette does not exist yet).
void Koordinatenpositionieren(Bildrec* bild);
