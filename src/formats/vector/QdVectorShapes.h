// Shapes of the vector readers that draw with QuickDraw into the current
// port, from points in 32-bit pixel coordinates: lines and polygons are
// clipped to a window a little larger than any pixel buffer before they
// become QuickDraw's 16-bit points, so that far-away points keep their
// lines' directions and a polygon's inside stays right. Polygons are filled
// through a region recorded from their outline (even-odd rule).
#pragma once

#include <cstddef>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;
struct Prozentdialogrec;

namespace pv::vectorshapes {

struct Punkt {
    SInt32 x = 0;
    SInt32 y = 0;
};

// A line from a to b with the current pen; the pen ends at b (as far as it
// lies in the window).
void Strecke(Punkt a, Punkt b);
// The outline through the points, closed back to the first when asked.
void Linienzug(const Punkt* p, std::size_t n, bool schliessen);
// The region enclosed by the polygon through the points (closed), clipped to
// the window; nil when no region could be made.
RgnHandle Polygonregion(const Punkt* p, std::size_t n);
// Paints the polygon with the pen's pattern, mode and colours.
void Polygonmalen(const Punkt* p, std::size_t n);
// The rectangle with sides clamped to QuickDraw's coordinates; normalised
// (left <= right, top <= bottom) when asked.
Rect Rechteck(SInt64 links, SInt64 oben, SInt64 rechts, SInt64 unten, bool normalisieren);
// A value rounded and clamped to the 32-bit coordinates of Punkt.
SInt32 Koordinate(double v);

// Makes the image's pixel buffer (width x height at the depth, from its
// palette) as the readers do: sides beyond 32,767 pixels or past the pixel
// ceiling are reported as out of memory in `modus`. True when made.
bool Vektorpuffermachen(Bildrec* bild, SInt32 breite, SInt32 hoehe, SInt16 tiefe, SInt32 modus);

// The image's pixel buffer made from the 256-entry palette (as
// Vektorpuffermachen makes it), erased to white, locked and made the current
// port with a normal pen, the previous port saved, for the life of the
// object. When it cannot be made (reported in `modus`) the image's timing is
// stopped and Gemacht() is false.
class Zeichenflaeche {
public:
    Zeichenflaeche(Bildrec* bild, const RGBColor* palette, SInt32 breite, SInt32 hoehe, SInt16 tiefe, SInt32 modus);
    ~Zeichenflaeche();
    Zeichenflaeche(const Zeichenflaeche&) = delete;
    Zeichenflaeche& operator=(const Zeichenflaeche&) = delete;
    bool Gemacht() const { return gemacht_; }

private:
    Bildrec* bild_;
    bool gemacht_ = false;
    bool gesperrt_ = false;
};

// While drawing into `gw` (the current port, saved once): shows the share
// stand / gesamt of the work when it passed the percentage in `gezeigt`,
// with the previous port current meanwhile.
void Fortschritt(Prozentdialogrec* prozent, GWorldPtr gw, SInt64 stand, SInt64 gesamt, SInt32& gezeigt);

}  // namespace pv::vectorshapes
