// Rotation of an image by any angle.
//
// A positive angle turns the picture counter-clockwise as seen. The new
// buffer holds the turned picture's bounding box (its corners rounded to
// whole pixels), the turned picture centred in it; what the picture does
// not cover takes the image's background colour, with byte 0 (the opacity
// of 32-bit pixels) 0. Every new pixel samples the source at the place its
// centre comes from: the nearest source pixel, or (smooth, 32 bits only)
// the four nearest weighted by their distance, where neighbours outside the
// picture count as background and fully transparent. Quarter turns are
// exact either way.
#pragma once

#include <cstddef>

#include "platform/MacTypes.h"

struct Bildrec;
struct Prozentdialogrec;

// The free rotation dialog, its place in the remembered dialog positions,
// the progress text (program string) and the undo text (string list 170).
inline constexpr SInt16 kFreidrehendialogid = 170;
inline constexpr SInt16 kFreidrehendialogposslot = 71;
inline constexpr SInt16 kFreidrehenfortschrittstring = 515;
inline constexpr SInt16 kUndotextfreidrehen = 11;

// The free rotation dialog.
void Beliebigdrehen(Bildrec* bild);
// Turns the image by an angle in degrees (smooth: interpolated; mitalpha:
// the uncovered corners become transparent through a new alpha channel).
// With `batch` set: no undo level, no redraw, no dialog.
OSErr Beliebigdrehenausfuehren(Bildrec* bild, bool batch, double winkel, bool glatt, bool mitalpha);

// Widens the box by the point: a coordinate beyond the box becomes the new
// bound, rounded to the nearest integer (halves away from zero).
void Drehenminmax(double x, double y, SInt32& minx, SInt32& maxx, SInt32& miny, SInt32& maxy);

namespace pv::processing {

// Where a picture of breite x hoehe turned by `winkel` degrees lies: the new
// size, the place of the source's origin in the new buffer (ox, oy), the
// cosine and sine used (exact for quarter turns) and the four turned corners
// (0,0), (W,0), (W,H), (0,H) in the new buffer.
struct Freidrehung {
    SInt32 breite = 1, hoehe = 1;
    double ox = 0, oy = 0;
    double cs = 1, sn = 0;
    double ecken[4][2]{};
};
Freidrehung Freidrehunggeometrie(SInt32 breite, SInt32 hoehe, double winkel);

// One pixel loop of a free rotation: the source buffer (quellbreite x
// quellhoehe at `tiefe` bits, 1 to 32) into the destination (the size of
// `g`, already filled with the background, same depth). glatt (32 bits
// only): bilinear; hatalpha / neualpha: the opacity comes from byte 0 or is
// 255 inside the picture, and byte 0 of the result holds it; otherwise byte
// 0 becomes 0. hintergrund is red, green and blue of the background.
struct Freidrehauftrag {
    const UInt8* quelle = nullptr;
    std::size_t quellrowbytes = 0;
    SInt32 quellbreite = 0, quellhoehe = 0;
    UInt8* ziel = nullptr;
    std::size_t zielrowbytes = 0;
    int tiefe = 32;
    bool glatt = false, hatalpha = false, neualpha = false;
    UInt8 hintergrund[3]{};
    int threads = 0;  // 0: as many as the machine has
};
// Reports progress to `fortschritt` (may be nil) after each band of rows;
// false when the user stopped it (the destination is then incomplete).
bool Pixelfreidrehen(const Freidrehauftrag& a, const Freidrehung& g, Prozentdialogrec* fortschritt);

}  // namespace pv::processing
