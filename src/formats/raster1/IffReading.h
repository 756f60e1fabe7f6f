// What the IFF picture reader and its animation and colour-cycling steps
// share: the state of one read, the planar decoding and the colour modes.
// Everything here lives for one call of F_iffauspacken.
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "platform/bytes/ByteReader.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct Prozentdialogrec;

namespace pv::iff {

inline constexpr SInt32 kIffbereichemax = 10;

struct Farbbereich {
    SInt32 unten = 0, oben = 0, rate = 0;
};

struct Iffzustand {
    // CAMG
    bool camg = false, interlace = false, ham = false, hires = false, ehbflag = false;
    // SHAM / CTBL: 15-bit colours, 16 per line palette.
    bool sham = false, ctbl = false, zweizeilen = false;
    std::vector<UInt16> zeilenfarben;
    // BMHD
    bool komprimiert = false;
    SInt32 bmhdbreite = 0, ebenen = 0, maskierung = 0;
    // The picture as decoded.
    SInt32 breite = 0, hoehe = 0, tiefe = 0;
    SInt32 dpix = 0, dpiy = 0;
    SInt32 cmapanzahl = 0;
    bool cmap = false, plte = false;
    SInt32 ihdrzeile = 0, modell = 0;
    OSType formtyp = 0;
    Str255 dateiname;
    std::vector<Farbbereich> bereiche;
    // ANIM: offsets of the first chunk of every ILBM sub-form.
    bool anim = false;
    std::vector<SInt64> unterformen;
    SInt64 animende = 0;
    // The first picture's plane rows (an animation's working buffer).
    std::vector<UInt8> planar;
    // BODY / IDAT: offset of the chunk's length field.
    SInt64 datenpos = 0;
    double aspekt = 1.0;
    // The data ends before the picture's rows are complete (the file is
    // reported as damaged once its picture is made).
    bool kurz = false;
    // HAM or per-line palettes decide the colours.
    bool Farbmodus() const { return ham || sham || ctbl; }
};

// The 15-bit colour (red bits 10-14, green 5-9, blue 0-4) of a 12-bit 0RGB
// word, each 4-bit value widened to 5 bits.
inline UInt16 Iffvierzufuenf(UInt32 v) { return UInt16(((v << 1) | (v >> 3)) & 31); }
inline UInt16 Iff12zu15(UInt32 w) {
    return UInt16(Iffvierzufuenf((w >> 8) & 15) << 10 | Iffvierzufuenf((w >> 4) & 15) << 5 | Iffvierzufuenf(w & 15));
}

// Takes the display modes of a CAMG word.
inline void Camgsetzen(UInt32 v, Iffzustand& z) {
    z.camg = true;
    z.interlace = v & 0x4;
    z.ehbflag = v & 0x80;
    z.ham = v & 0x800;
    z.hires = v & 0x8000;
}

// Reads a CMAP of `laenge` bytes from `r` into the palette (see Cmaplesen);
// true when an entry changed its colour.
bool Cmaplesen(pv::bytes::ByteReader& r, SInt64 laenge, bool erstekarte, RGBColor* palette, SInt32& anzahl);
// Reads the entries of a SHAM (skipping its version word) or CTBL chunk.
void Shamlesen(pv::bytes::ByteReader r, SInt64 laenge, bool ctbl, Iffzustand& z);

// Decodes one plane row of `n` bytes (raw, or ByteRun1 when `komprimiert`)
// from `r` into `ziel`; a run is cut at the row's end (and `ueberzeile`,
// when given, set). Bytes the data does not hold stay as they were; false
// when the data ended before the row.
bool Ebenenzeile(pv::bytes::ByteReader& r, bool komprimiert, UInt8* ziel, SInt32 n, bool* ueberzeile = nullptr);
// The planar rows of one image row (planes, then the mask plane when
// masking is 1) decoded into `planar`, each plane row `ebenenbytes` long.
// False when the data ended before the row or a run reached past a plane
// row's end.
bool Planarzeilelesen(pv::bytes::ByteReader& r, const Iffzustand& z, SInt32 ebenenbytes, UInt8* planar);
// One planar image row into chunky values: bit x of plane p sets bit p of
// value x, for x below `breite`. Values of up to 8 planes are bytes; 24 or
// 32 planes give 32-bit pixels 0, red, green, blue in `werte32`.
void Planarinchunkyzeile(const UInt8* planar, SInt32 ebenen, SInt32 ebenenbytes, SInt32 breite, UInt8* werte,
                         UInt32* werte32);

// The colour modes over chunky values (one byte per pixel, `breite` per
// row, `hoehe` rows): HAM8 into 32-bit pixels, HAM6 or per-line palettes
// into 16-bit pixels (big-endian). `palette` is the image palette.
void Ham8wandeln(const UInt8* werte, SInt32 breite, SInt32 hoehe, const RGBColor* palette, UInt8* aus);
void Farbmoduswandeln(const Iffzustand& z, const UInt8* werte, SInt32 breite, SInt32 hoehe,
                      const RGBColor* palette, UInt8* aus);

// Packs chunky byte values into a row of 1, 2, 4 or 8 bits per pixel.
void Chunkypacken(const UInt8* werte, SInt32 breite, SInt32 tiefe, UInt8* zeile);

// The frames of an ANIM (after the first picture was made) and of colour
// cycling; false only when a frame's pixel buffer could not be made.
bool Animframeslesen(Bildrec* bild, pv::bytes::ByteReader daten, Iffzustand& z, SInt32 modus,
                     Prozentdialogrec* prozent);
bool Farbzyklenerzeugen(Bildrec* bild, const Iffzustand& z, SInt32 modus, Prozentdialogrec* prozent);

}  // namespace pv::iff
