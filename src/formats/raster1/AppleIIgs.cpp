// Apple IIgs super hi-res pictures: the 3200-colour screen dump (200 lines
// of 160 bytes, then a reversed 16-colour palette per line) and the
// block-structured preferred format ("MAIN" with its colour tables and
// PackBytes lines, optionally "MULTIPAL" with one palette per line).
// Each line of the preferred format unpacks from its own packed bytes; its
// mode word says whether it is a 640-pixel line (two bits a pixel), a
// 320-pixel line in fill mode (colour 0 repeats the pixel before it) and
// which colour table it shows. Lines of the first table alone give a 4-bit
// image; other tables, or a "MULTIPAL" block, give 16-bit pixels.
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
    pv::raster::Vollstaendigkeitmelden(false, modus);  // the length is exact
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
    auto tabellenwort = [&](SInt32 t, int i) { return Gswort(d, laenge, haupt + 6 + 32 * SInt64(t) + 2 * i); };
    for (int i = 0; i < 16; ++i) {
        const UInt32 w = tabellenwort(0, i);
        Rgb8bitsetzen(bild->Bildpalette[i], UInt8(((w >> 8) & 15) * 17), UInt8(((w >> 4) & 15) * 17),
                      UInt8((w & 15) * 17));
    }
    const SInt64 zeilenpos = haupt + 6 + 32 * SInt64(tabellen);
    const SInt32 hoehe = SInt16(Gswort(d, laenge, zeilenpos));
    // Every line needs its directory entry in the data.
    if (hoehe <= 0 || zeilenpos + 2 + 4 * SInt64(hoehe) > laenge) return false;
    // A line's mode word is its scan-line control byte: bit 7 the 640-pixel
    // mode, the low four bits the colour table the line shows.
    auto zeilenmodus = [&](SInt32 y) { return Gswort(d, laenge, zeilenpos + 2 + 4 * SInt64(y) + 2); };
    auto zeilentabelle = [&](SInt32 y) {
        const SInt32 t = SInt32(zeilenmodus(y) & 15);
        return t < tabellen ? t : 0;
    };
    // Lines that show other tables than the first need a colour of their own
    // for each pixel, as the per-line palettes of a "MULTIPAL" block do.
    bool eigenefarben = mehrfarb >= 0;
    for (SInt32 y = 0; y < hoehe && !eigenefarben; ++y) eigenefarben = zeilentabelle(y) != 0;
    const SInt32 zeilenlaenge = breite * 4 / 8;
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = SInt16(eigenefarben ? 16 : 4);
    if (!pv::raster::Bildpufferanlegen(bild, Str255(), modus)) return false;
    Zaehler_starten(bild);
    Prozentbalkenzeichnen(prozent, true);
    std::vector<UInt8> gepackte(std::size_t(zeilenlaenge) + 1, 0), zeile(std::size_t(zeilenlaenge) + 1, 0);
    SInt64 gepackt = zeilenpos + 2 + 4 * SInt64(hoehe);
    bool kurz = false;
    for (SInt32 y = 0; y < hoehe; ++y) {
        // A line unpacks from its own packed bytes only: what they leave of
        // the line stays 0.
        const SInt64 packlaenge = Gswort(d, laenge, zeilenpos + 2 + 4 * SInt64(y));
        const bool mode640 = zeilenmodus(y) & 0x80;
        // In the 640-pixel mode a byte holds four pixels of two bits, the
        // first (the highest bits) choosing among colours 8 to 11, the second
        // among 12 to 15, the third among 0 to 3, the fourth among 4 to 7;
        // they become the 4-bit colour numbers of the image's rows.
        const SInt32 bytes = mode640 ? (breite + 3) / 4 : zeilenlaenge;
        std::fill(gepackte.begin(), gepackte.end(), 0);
        kurz = kurz || gepackt + packlaenge > laenge;
        Gsentpacken(d, std::min<SInt64>(laenge, gepackt + packlaenge), gepackt, gepackte.data(),
                    std::min(bytes, zeilenlaenge));
        gepackt += packlaenge;
        if (mode640) {
            std::fill(zeile.begin(), zeile.end(), 0);
            for (SInt32 x = 0; x < breite; ++x) {
                const UInt8 zwei = UInt8(gepackte[std::size_t(x >> 2)] >> (6 - 2 * (x & 3)) & 3);
                const UInt8 farbe = UInt8((((x & 3) + 2) & 3) * 4 + zwei);
                zeile[std::size_t(x >> 1)] |= (x & 1) ? farbe : UInt8(farbe << 4);
            }
        } else {
            zeile = gepackte;
            // Fill mode (bit 5 of a 320-pixel line's mode): a pixel of colour
            // 0 shows the colour of the pixel before it.
            if (zeilenmodus(y) & 0x20) {
                UInt8 vorher = 0;
                for (SInt32 x = 0; x < breite; ++x) {
                    UInt8& b = zeile[std::size_t(x >> 1)];
                    const UInt8 farbe = (x & 1) ? b & 15 : b >> 4;
                    if (farbe != 0) vorher = farbe;
                    else b = (x & 1) ? UInt8((b & 0xF0) | vorher) : UInt8((b & 0x0F) | vorher << 4);
                }
            }
        }
        UInt8* z = Zeilenanfang(bild->Bildgworld, y);
        if (eigenefarben) {
            UInt16 farben[16];
            for (int j = 0; j < 16; ++j)
                farben[j] = Gspixel(mehrfarb >= 0 ? Gswort(d, laenge, mehrfarb + 2 + 32 * SInt64(y) + 2 * j)
                                                  : tabellenwort(zeilentabelle(y), j));
            Gszeilesetzen(zeile.data(), breite, farben, z);
        } else {
            std::memcpy(z, zeile.data(), std::size_t(zeilenlaenge));
        }
        if (prozent) ProzentZahlSetzen(prozent, 100 * (y + 1) / hoehe);
    }
    pv::raster::Vollstaendigkeitmelden(kurz, modus);
    return Gsfertig(bild, kStrgsbevorzugt, FourCC("gsPr"));
}
