// The HP-GL writer (save code 13): no tracing of outlines; every row is cut
// into runs of equal pixels and each run becomes a filled rectangle one
// pixel high, its colour set through a pen number (indexed images) or on
// pen 1 (direct colour).
#pragma once

#include <string>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;
struct Prozentdialogrec;

// Writes `quelle` (breite x hoehe pixels of its own depth; the image gives
// palette and resolutions) to `ziel` with the file type 'HPGL'. True when
// the whole file was written; a failed or stopped save replaces no file.
bool Hpgleinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                   Prozentdialogrec* prozent);

namespace pv::hpgl {
// The plot text of one row of pixels (row y of an image of height hoehe),
// appended to `aus`; kx and ky are plotter units per pixel.
void Zeilenlaeufe(const Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 y, SInt32 hoehe, double kx,
                  double ky, std::string& aus);
// The header and the pen colours for the depth.
std::string Plotkopf(const Bildrec* bild, SInt16 tiefe);
}  // namespace pv::hpgl
