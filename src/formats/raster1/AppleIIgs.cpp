// Apple IIgs super hi-res pictures: the 3200-colour screen dump (200 lines
// of 160 bytes, then a reversed 16-colour palette per line) and the
// block-structured preferred format ("MAIN" with its colour tables and
// PackBytes lines, optionally "MULTIPAL" with one palette per line).
//
// A IIgs colour is a little-endian word 0x0RGB. Reading stays inside the
// data; bytes of a line the data does not cover stay 0.
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster1/RasterFrame.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt32 kGs3200laenge = 38400, kGszeilen = 200, kGszeilenbytes = 160;
constexpr SInt16 kStrgs3200lesen = 395, kStrgs3200 = 396, kStrgsbevorzugtlesen = 397, kStrgsbevorzugt = 398;

UInt32 Gswort(const UInt8* d, SInt64 laenge, SInt64 pos) {
    return pos >= 0 && pos + 2 <= laenge ? UInt32(d[pos] | d[pos + 1] << 8) : 0;
}

// A colour word as a 16-bit pixel 0RRRRRGGGGGBBBBB (each 4-bit value v
// becomes (v * 2) | (v >> 3)).
UInt16 Gspixel(UInt32 wort) {
    auto fuenf = [](UInt32 v) { return (v * 2) | (v >> 3); };
    return UInt16(fuenf((wort >> 8) & 15) << 10 | fuenf((wort >> 4) & 15) << 5 | fuenf(wort & 15));
}

// A 4-bit row (high nibble first) through a 16-colour line palette into
// 16-bit pixels.
void Gszeilesetzen(const UInt8* vier, SInt32 breite, const UInt16* farben, UInt8* ziel) {
    for (SInt32 x = 0; x < breite; ++x) {
        const UInt8 b = vier[x >> 1];
        const UInt16 p = farben[(x & 1) ? b & 15 : b >> 4];
        ziel[2 * x] = UInt8(p >> 8);
        ziel[2 * x + 1] = UInt8(p);
    }
}

// The data position after the kind name of the first block named `art`,
// -1 when none. The search stops at a block that ends beyond the data or
// whose length is 7 or less.
SInt64 Gsblocksuchen(const UInt8* d, SInt64 laenge, std::string_view art) {
    for (SInt64 pos = 0; pos + 5 <= laenge;) {
        const SInt64 groesse = SInt64(Gswort(d, laenge, pos)) | SInt64(Gswort(d, laenge, pos + 2)) << 16;
        if (groesse <= 7 || pos + groesse > laenge) return -1;
        const SInt64 namelaenge = d[pos + 4];
        if (pos + 5 + namelaenge <= laenge &&
            std::string_view(reinterpret_cast<const char*>(d + pos + 5), std::size_t(namelaenge)) == art)
            return pos + 5 + namelaenge;
        pos += groesse;
    }
    return -1;
}

// PackBytes from `pos` into the line until it is full or the data ends;
// output beyond the line is dropped.
void Gsentpacken(const UInt8* d, SInt64 laenge, SInt64 pos, UInt8* zeile, SInt32 zeilenlaenge) {
    SInt32 n = 0;
    while (n < zeilenlaenge && pos < laenge) {
        const UInt8 f = d[pos++];
        const SInt32 anzahl = (f & 63) + 1;
        switch (f & 192) {
            case 0:
                for (SInt32 i = 0; i < anzahl && pos < laenge; ++i, ++pos)
                    if (n < zeilenlaenge) zeile[n++] = d[pos];
                break;
            case 64:
            case 192: {
                if (pos >= laenge) return;
                const UInt8 v = d[pos++];
                for (SInt32 i = 0; i < ((f & 192) == 64 ? anzahl : 4 * anzahl) && n < zeilenlaenge; ++i) zeile[n++] = v;
                break;
            }
            default: {
                if (pos + 4 > laenge) return;
                for (SInt32 i = 0; i < 4 * anzahl && n < zeilenlaenge; ++i) zeile[n++] = d[pos + (i & 3)];
                pos += 4;
                break;
            }
        }
    }
}

// The end of a read: the format's name from its program string.
Boolean Gsfertig(Bildrec* bild, SInt16 name, OSType code) {
    Str255 text;
    Stringholen(name, text);
    return pv::raster::Lesenfertig(bild, text, code);
}

}  // namespace

Boolean Appleiihiresauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge != kGs3200laenge) return false;
    const UInt8* d = reinterpret_cast<const UInt8*>(puffer);
    Infotitelausgebennr(prozent, kStrgs3200lesen);
    bild->Bildbreite = 320;
    bild->Bildhoehe = kGszeilen;
    bild->Bildtiefe = 16;
    if (!pv::raster::Bildpufferanlegen(bild, Str255(), modus)) return false;
    Zaehler_starten(bild);
    Prozentbalkenzeichnen(prozent, true);
    for (SInt32 y = 0; y < kGszeilen; ++y) {
        UInt16 farben[16];
        for (int j = 0; j < 16; ++j) farben[15 - j] = Gspixel(Gswort(d, laenge, 32000 + 32 * y + 2 * j));
        Gszeilesetzen(d + y * kGszeilenbytes, 320, farben, Zeilenanfang(bild->Bildgworld, y));
        if (prozent) ProzentZahlSetzen(prozent, 100 * (y + 1) / kGszeilen);
    }
    return Gsfertig(bild, kStrgs3200, FourCC("gsHi"));
}

Boolean Appleiiauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild || !puffer) return false;
    const UInt8* d = reinterpret_cast<const UInt8*>(puffer);
    const SInt64 haupt = Gsblocksuchen(d, laenge, "MAIN");
    if (haupt < 0) return false;
    const SInt64 mehrfarb = Gsblocksuchen(d, laenge, "MULTIPAL");
    Infotitelausgebennr(prozent, kStrgsbevorzugtlesen);
    const SInt32 breite = SInt16(Gswort(d, laenge, haupt + 2));
    const SInt32 tabellen = SInt16(Gswort(d, laenge, haupt + 4));
    if (tabellen <= 0 || tabellen > 255 || breite <= 0) return false;
    for (int i = 0; i < 16; ++i) {
        const UInt32 w = Gswort(d, laenge, haupt + 6 + 2 * i);
        Rgb8bitsetzen(bild->Bildpalette[i], UInt8(((w >> 8) & 15) * 17), UInt8(((w >> 4) & 15) * 17),
                      UInt8((w & 15) * 17));
    }
    const SInt64 zeilenpos = haupt + 6 + 32 * SInt64(tabellen);
    const SInt32 hoehe = SInt16(Gswort(d, laenge, zeilenpos));
    // Every line needs its directory entry in the data.
    if (hoehe <= 0 || zeilenpos + 2 + 4 * SInt64(hoehe) > laenge) return false;
    const SInt32 zeilenlaenge = breite * 4 / 8;
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = SInt16(mehrfarb >= 0 ? 16 : 4);
    if (!pv::raster::Bildpufferanlegen(bild, Str255(), modus)) return false;
    Zaehler_starten(bild);
    Prozentbalkenzeichnen(prozent, true);
    std::vector<UInt8> zeile(std::size_t(zeilenlaenge) + 1, 0);
    SInt64 gepackt = zeilenpos + 2 + 4 * SInt64(hoehe);
    for (SInt32 y = 0; y < hoehe; ++y) {
        std::fill(zeile.begin(), zeile.end(), 0);
        Gsentpacken(d, laenge, gepackt, zeile.data(), zeilenlaenge);
        gepackt += Gswort(d, laenge, zeilenpos + 2 + 4 * SInt64(y));
        UInt8* z = Zeilenanfang(bild->Bildgworld, y);
        if (mehrfarb >= 0) {
            UInt16 farben[16];
            for (int j = 0; j < 16; ++j) farben[j] = Gspixel(Gswort(d, laenge, mehrfarb + 2 + 32 * SInt64(y) + 2 * j));
            Gszeilesetzen(zeile.data(), breite, farben, z);
        } else {
            std::memcpy(z, zeile.data(), std::size_t(zeilenlaenge));
        }
        if (prozent) ProzentZahlSetzen(prozent, 100 * (y + 1) / hoehe);
    }
    return Gsfertig(bild, kStrgsbevorzugt, FourCC("gsPr"));
}
