// The PCX reader and writer.
//
// A 128-byte little-endian header, then for each row its plane lines
// (bytes-per-line bytes each) run-length coded: a byte of 192 or more
// counts its low 6 bits of the next byte; a run may go on into the next
// row. 8 bits in 3 or 4 planes are 24-bit colour (a fourth plane is
// dropped); planes of 1, 2 or 4 bits are merged into pixels (4 planes of 1
// bit into 4-bit pixels, plane 0 the low bit); 256-colour files keep their
// palette in the last 768 bytes (a file too short to hold it beside its
// header gets the grey ramp). 1-bit images are shown black on white.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster1/RasterFrame.h"
#include "formats/raster1/UnixFormats.h"
#include "foundation/DecodeTimer.h"
#include "foundation/FileHelpers.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/Palettes.h"
#include "foundation/ProgressDialog.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kStrpcxlesen = 69, kStrpcxschreiben = 71, kStrpcx = 104, kStrpcx205 = 105;
constexpr OSType kPcxcodetyp = FourCC("PCXx");
// Stands in for the header palette in version 3 files and where the header's entries are all
// equal. A 2-bit image takes the first four rows.
constexpr UInt8 kPcxstandardpalette[16][3] = {
    {0, 0, 0},       {0, 0, 255},     {0, 255, 0},     {0, 255, 255}, {255, 0, 0},     {187, 0, 0},
    {119, 119, 0},   {204, 204, 204}, {68, 68, 68},    {119, 119, 255}, {119, 255, 119}, {119, 255, 255},
    {255, 119, 119}, {187, 119, 119}, {255, 255, 0},   {255, 255, 255}};

// Does no bounds check: the reader calls it with offsets inside the 128-byte header, after testing
// the length.
UInt16 Pcxwort(const UInt8* d, SInt32 o) { return UInt16(d[o] | d[o + 1] << 8); }

bool Pcxschwarz(const RGBColor& c) { return c.red == 0 && c.green == 0 && c.blue == 0; }
bool Pcxweiss(const RGBColor& c) { return c.red == 0xFFFF && c.green == 0xFFFF && c.blue == 0xFFFF; }

// Run-length coding of one plane line: runs of up to 63 equal bytes; a
// single byte above 63 is written as a run of one.
void Pcxlinie(const UInt8* q, SInt32 n, pv::raster::Schreibpuffer& aus) {
    for (SInt32 i = 0; i < n;) {
        // The length shares its byte with the two top marker bits, hence the limit of 63. 100
        // bytes of 5 become 255, 5, 229, 5 (runs of 63 and 37); a lone 200 becomes 193, 200, as it
        // would otherwise read as a run count.
        SInt32 lauf = 1;
        while (i + lauf < n && lauf < 63 && q[i + lauf] == q[i]) ++lauf;
        if (lauf >= 2 || q[i] > 63) aus.Byte(UInt8(192 + lauf));
        aus.Byte(q[i]);
        i += lauf;
    }
}

}  // namespace

// Settles size, depth and palette from the header, makes the pixel buffer, then decodes row by
// row. An unsuitable header returns false; damage found in the rows or the palette is reported at
// the end and the picture kept.
Boolean F_pcxauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                       bool& abgebrochen) {
    if (!bild || !puffer || laenge < 128) return false;
    const UInt8* d = reinterpret_cast<const UInt8*>(puffer);
    const UInt8 hersteller = d[0], version = d[1], kodierung = d[2], bpp = d[3];
    // A plane count of 0 is read as one plane.
    const SInt32 ebenen = d[65] == 0 ? 1 : d[65];
    if ((hersteller != 10 && hersteller != 205) || (version != 0 && version != 2 && version != 3 && version != 5) ||
        kodierung != 1 || (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8) || d[65] > 4)
        return false;
    // The header holds the first and last column and row, both inclusive and signed: 0 to 639 is a
    // width of 640.
    const SInt32 breite = SInt32(SInt16(Pcxwort(d, 8))) - SInt16(Pcxwort(d, 4)) + 1;
    const SInt32 hoehe = SInt32(SInt16(Pcxwort(d, 10))) - SInt16(Pcxwort(d, 6)) + 1;
    const SInt32 bpl = Pcxwort(d, 66);
    if (breite < 1 || hoehe < 1 || bpl < 1) return false;
    const bool farbig = bpp == 8 && ebenen >= 3;
    const SInt32 bits = ebenen * bpp;
    // Refuses combinations such as 2 planes of 8 bits or 3 planes of 4 bits, which fit neither a
    // palette index nor the colour case.
    if (!farbig && bits > 8) return false;
    // Bit counts without a pixel depth of their own go up to the next one: 3 planes of 1 bit use
    // 4-bit pixels, 3 planes of 2 bits use 8-bit pixels.
    const SInt32 tiefe = farbig ? 32 : (bits == 3 ? 4 : (bits > 4 ? 8 : bits));
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = tiefe;
    const UInt16 dpix = Pcxwort(d, 12), dpiy = Pcxwort(d, 14);
    // Values outside 30 to 1000 are replaced by 72, separately for the two directions.
    bild->Aufloesungx = dpix >= 30 && dpix <= 1000 ? dpix : 72;
    bild->Aufloesungy = dpiy >= 30 && dpiy <= 1000 ? dpiy : 72;

    bool umkehren = false;
    // A version 5 file of one 8-bit plane ends with its palette: a marker
    // byte 12 and 768 bytes right after the rows. Without the marker the
    // palette was cut off.
    const bool endpalette = tiefe == 8 && version == 5 && ebenen == 1;
    // The marker lies 769 bytes before the end, so a file needs at least 897 bytes for header,
    // marker and palette.
    bool palettefehlt = endpalette && (laenge < 128 + 769 || d[laenge - 769] != 12);
    if (tiefe == 8) {
        // Other 8-bit files, such as those with 4 planes of 2 bits, have no marker test; their
        // last 768 bytes are taken as the palette.
        if (laenge >= 128 + 768 && !palettefehlt) {
            const UInt8* p = d + laenge - 768;
            for (int i = 0; i < 256; ++i) Rgb8bitsetzen(bild->Bildpalette[i], p[3 * i], p[3 * i + 1], p[3 * i + 2]);
        } else {
            Graustufenpalettesetzen(bild->Bildpalette, 8, false);
        }
    } else if (tiefe < 8) {
        // The header palette starts at byte 16 with 3 bytes an entry; at most 16 entries end
        // before byte 64.
        const SInt32 n = 1 << tiefe;
        bool gleich = true;
        for (SInt32 i = 0; i < n; ++i) {
            Rgb8bitsetzen(bild->Bildpalette[i], d[16 + 3 * i], d[17 + 3 * i], d[18 + 3 * i]);
            if (std::memcmp(d + 16 + 3 * i, d + 16, 3) != 0) gleich = false;
        }
        bool version3 = version == 3 || (gleich && tiefe >= 2);
        RGBColor& e0 = bild->Bildpalette[0];
        RGBColor& e1 = bild->Bildpalette[1];
        if (tiefe == 1) {
            const RGBColor schwarz{0, 0, 0}, weiss{0xFFFF, 0xFFFF, 0xFFFF};
            // A 1-bit image must end with two contrasting colours. If neither entry is pure black
            // or white, or both are equal, they become black and white; otherwise the first pure
            // one found decides the other. White and red become white and black.
            if (gleich || (!Pcxschwarz(e0) && !Pcxweiss(e0) && !Pcxschwarz(e1) && !Pcxweiss(e1))) {
                e0 = schwarz;
                e1 = weiss;
            } else if (Pcxschwarz(e0)) e1 = weiss;
            else if (Pcxweiss(e0)) e1 = schwarz;
            else if (Pcxschwarz(e1)) e0 = weiss;
            else e0 = schwarz;
            // Keeps the standard palette, whose second entry is blue, from replacing the pair just
            // chosen.
            version3 = false;
        }
        if (version3)
            for (int i = 0; i < std::min(16, n); ++i)
                Rgb8bitsetzen(bild->Bildpalette[i], kPcxstandardpalette[i][0], kPcxstandardpalette[i][1],
                              kPcxstandardpalette[i][2]);
        // The answer is kept until the rows are decoded, when the pixels are inverted to match the
        // palette.
        if (tiefe == 1) umkehren = Bwpalettetestenundkorrigieren(1, bild->Bildpalette);
    }
    // A run of two bytes codes at most 63 bytes of the rows.
    if (!pv::raster::Datenreichen(SInt64(bpl) * ebenen, hoehe, (SInt64(laenge) - 128) * 63 / 2, modus)) return false;
    if (!pv::raster::Bildpufferanlegen(bild, Str255(), modus)) return false;
    GWorldPtr gw = bild->Bildgworld;
    Infotitelausgebennr(prozent, kStrpcxlesen);
    Zaehler_starten(bild);

    const SInt64 reihe = SInt64(bpl) * ebenen;
    // Holds one row with its planes one after another: byte i of plane e is at e * bpl + i.
    std::vector<UInt8> linie(static_cast<std::size_t>(reihe));
    const SInt32 zeilenbytes = PrvGetRowBytes(gw);
    SInt64 pos = 128;
    // A run left over from the previous row.
    SInt32 restlauf = 0;
    UInt8 laufwert = 0;
    bool stopp = false;
    bool kurz = false;  // the coded data ends before the last row
    for (SInt32 y = 0; y < hoehe && !stopp; ++y) {
        SInt64 n = 0;
        // Bytes the data does not reach stay 0 instead of showing the previous row.
        std::fill(linie.begin(), linie.end(), 0);
        while (n < reihe) {
            if (restlauf > 0) {
                // With 10 bytes free in the row and a run of 20, 10 are written here and 10 stay
                // in restlauf for the next row.
                const SInt64 k = std::min<SInt64>(restlauf, reihe - n);
                std::memset(&linie[std::size_t(n)], laufwert, std::size_t(k));
                n += k;
                restlauf -= SInt32(k);
                continue;
            }
            // Leaves the inner loop only; the remaining rows are still written out, with zeros.
            if (pos >= laenge) break;
            const UInt8 b = d[pos++];
            if (b >= 192) {
                if (pos >= laenge) break;
                // A count of 0 (byte 192) uses up its value byte and writes nothing.
                restlauf = b & 63;
                laufwert = d[pos++];
            } else {
                linie[std::size_t(n++)] = b;
            }
        }
        if (n < reihe) kurz = true;
        UInt8* z = Zeilenanfang(gw, y);
        if (farbig) {
            // The planes are red, green and blue in this order. Columns beyond the plane line are
            // left as they are, since reading on would take bytes of the next plane.
            for (SInt32 x = 0; x < breite && x < bpl; ++x) {
                UInt8* p = z + std::size_t(x) * 4;
                p[1] = linie[std::size_t(x)];
                p[2] = linie[std::size_t(bpl + x)];
                p[3] = linie[std::size_t(2 * bpl + x)];
            }
        } else if (ebenen == 1) {
            std::memcpy(z, linie.data(), std::size_t(std::min<SInt64>(bpl, zeilenbytes)));
        } else {
            const SInt32 probenjebyte = 8 / bpp;
            const UInt32 maske = (1u << bpp) - 1;
            for (SInt32 x = 0; x < breite && x / probenjebyte < bpl; ++x) {
                UInt32 wert = 0;
                for (SInt32 e = 0; e < ebenen; ++e) {
                    const UInt8 b = linie[std::size_t(e * bpl + x / probenjebyte)];
                    // The leftmost pixel sits in the top bits. For 1-bit planes and x = 9 this is
                    // byte 1 shifted down by 6.
                    const UInt32 teil = (b >> (8 - bpp - (x % probenjebyte) * bpp)) & maske;
                    // Plane e supplies the bits from e * bpp upwards: with four 1-bit planes, set
                    // bits in planes 0 and 2 give 5.
                    wert |= teil << (e * bpp);
                }
                // Pixels sharing a byte are joined with OR, so this needs a pixel buffer that
                // starts out zero. At 4 bits the even pixel takes the high half.
                if (tiefe == 8) z[x] = UInt8(wert);
                else if (tiefe == 4) z[x >> 1] |= UInt8(wert << ((x & 1) ? 0 : 4));
                else z[x >> 2] |= UInt8(wert << (6 - 2 * (x & 3)));
            }
        }
        stopp = pv::raster::Zeilefertig(prozent, y, hoehe);
    }
    // The palette follows the rows directly: rows coded into its bytes (the
    // file was cut short) or bytes between them (a run repeated or put in)
    // are damage.
    if (endpalette && pos != SInt64(laenge) - 769) palettefehlt = true;
    // Done once after the last row, because the rows are decoded with the file's own bit sense.
    if (umkehren && !stopp) PrvInvertGWorldBytes(gw);
    if (!pv::raster::Lesenbeenden(bild, stopp, abgebrochen)) return false;
    Stringholen(hersteller == 10 ? kStrpcx : kStrpcx205, bild->Formatname);
    bild->Formatcode = kPcxcodetyp;
    // Rows of fewer bytes than the width takes: the pixels beyond them come
    // from nowhere.
    const bool reihenzukurz = SInt64(bpl) * 8 < SInt64(breite) * bpp;
    // A width of 100 at 1 bit with 12 bytes per line is such a case: 96 bits for 100 pixels.
    pv::raster::Vollstaendigkeitmelden(kurz || palettefehlt || reihenzukurz, modus);
    return true;
}

// Writes the header, the coded plane lines of each row and, at 8 bits, the palette. 4-bit pixels
// become four 1-bit planes, 16- and 32-bit pixels three 8-bit planes, and 2-bit sources are
// widened to 4 bits first. Once the file is open, the single exit is through Dateiabschliessen.
Boolean Pcxeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                     Prozentdialogrec* prozent) {
    if (!bild || !quelle || breite < 1 || hoehe < 1 || breite > 65535 || hoehe > 65535) return false;
    const SInt32 quelltiefe = PrvGetPixelDepth(quelle);
    const SInt32 tiefe = quelltiefe == 2 ? 4 : quelltiefe;
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, FourCC("PXVN"), kPcxcodetyp, datei, false, modus)) return false;
    Infotitelausgebennr(prozent, kStrpcxschreiben);

    // A 1-bit image with a light entry 0 is stored inverted, under a palette of black then white.
    // Pixels and header palette must change together.
    const bool weissnull = tiefe == 1 && bild->Bildpalette[0].red >= 0x8000 && bild->Bildpalette[0].green >= 0x8000 &&
                           bild->Bildpalette[0].blue >= 0x8000;
    const SInt32 bpp = tiefe == 4 ? 1 : (tiefe >= 16 ? 8 : tiefe);
    const SInt32 ebenen = tiefe == 4 ? 4 : (tiefe >= 16 ? 3 : 1);
    SInt32 bpl = 0;
    if (tiefe == 4) bpl = (breite + 7) / 8;
    else if (tiefe >= 16) bpl = breite + (breite & 1);
    else {
        bpl = Bpsminimalbestimmen(tiefe, breite);
        // An odd byte count gains one byte, which stays zero: 101 becomes 102.
        bpl += bpl & 1;
    }
    UInt8 kopf[128] = {0};
    kopf[0] = 10;
    kopf[1] = 5;
    kopf[2] = 1;
    kopf[3] = UInt8(bpp);
    auto wort = [&kopf](int o, SInt32 v) {
        kopf[o] = UInt8(v);
        kopf[o + 1] = UInt8(v >> 8);
    };
    wort(8, breite - 1);
    wort(10, hoehe - 1);
    wort(12, SInt32(std::lround(std::clamp(bild->Aufloesungx, 0.0, 65535.0))));
    wort(14, SInt32(std::lround(std::clamp(bild->Aufloesungy, 0.0, 65535.0))));
    if (weissnull) {
        // Entry 0 is already black from the zeroed header; this makes entry 1 white.
        std::memset(kopf + 19, 255, 3);
    } else if (tiefe <= 4) {
        const SInt32 n = quelltiefe == 2 ? 16 : (1 << tiefe);
        for (SInt32 i = 0; i < n; ++i) {
            kopf[16 + 3 * i] = UInt8(bild->Bildpalette[i].red >> 8);
            kopf[17 + 3 * i] = UInt8(bild->Bildpalette[i].green >> 8);
            kopf[18 + 3 * i] = UInt8(bild->Bildpalette[i].blue >> 8);
        }
    }
    kopf[65] = UInt8(ebenen);
    wort(66, bpl);
    wort(68, 1);
    pv::raster::Schreibpuffer aus(datei, modus);
    aus.Bytes(kopf, sizeof kopf);

    std::vector<UInt8> linie(std::size_t(bpl) * std::size_t(ebenen));
    // Room for a 2-bit row widened to 4 bits: a width of 9 takes 3 source bytes and gives 6, with
    // 17 available.
    std::vector<UInt8> breit(std::size_t(breite) + 8);
    pv::bridges::GWorldLock sperre(quelle);
    const SInt32 quellzeile = PrvGetRowBytes(quelle);
    bool stopp = false;
    for (SInt32 y = 0; y < hoehe && aus.ok() && !stopp; ++y) {
        const UInt8* q = Zeilenanfang(quelle, y);
        std::fill(linie.begin(), linie.end(), 0);
        if (tiefe == 1 || tiefe == 8) {
            const SInt32 n = std::min(Bpsminimalbestimmen(tiefe, breite), quellzeile);
            for (SInt32 i = 0; i < n; ++i) linie[std::size_t(i)] = weissnull ? UInt8(~q[i]) : q[i];
        } else if (tiefe == 4) {
            const UInt8* vier = q;
            if (quelltiefe == 2) {
                Zweinochvierbit(q, breit.data(), (breite + 3) / 4);
                vier = breit.data();
            }
            for (SInt32 x = 0; x < breite; ++x) {
                const UInt8 wert = UInt8((vier[x >> 1] >> ((x & 1) ? 0 : 4)) & 15);
                // Spreads the value over the planes, the reverse of the reader's merging: 10 sets
                // the pixel's bit in planes 1 and 3.
                for (SInt32 e = 0; e < 4; ++e)
                    if (wert & (1 << e)) linie[std::size_t(e * bpl + x / 8)] |= UInt8(0x80 >> (x & 7));
            }
        } else if (tiefe == 16) {
            for (SInt32 x = 0; x < breite; ++x) {
                const UInt32 w = UInt32(q[2 * x]) << 8 | q[2 * x + 1];
                // Repeats the top bits at the bottom so that the full range is reached: 31 becomes
                // 255 and 16 becomes 132.
                const auto acht = [](UInt32 v) { return UInt8((v << 3) | (v >> 2)); };
                linie[std::size_t(x)] = acht((w >> 10) & 31);
                linie[std::size_t(bpl + x)] = acht((w >> 5) & 31);
                linie[std::size_t(2 * bpl + x)] = acht(w & 31);
            }
        } else {
            // Takes bytes 1 to 3 of the pixel; byte 0, where an alpha value would be, is not
            // stored.
            for (SInt32 x = 0; x < breite; ++x)
                for (SInt32 e = 0; e < 3; ++e) linie[std::size_t(e * bpl + x)] = q[4 * x + 1 + e];
        }
        // The planes are coded separately, so no run crosses from one line into the next.
        for (SInt32 e = 0; e < ebenen; ++e) Pcxlinie(linie.data() + std::size_t(e) * bpl, bpl, aus);
        stopp = pv::raster::Zeilefertig(prozent, y, hoehe);
    }
    if (tiefe == 8 && !stopp) {
        // The marker and 768 palette bytes must directly follow the rows and end the file, since
        // the reader looks for them from the end.
        aus.Byte(12);
        for (SInt32 i = 0; i < 256; ++i) {
            aus.Byte(UInt8(bild->Bildpalette[i].red >> 8));
            aus.Byte(UInt8(bild->Bildpalette[i].green >> 8));
            aus.Byte(UInt8(bild->Bildpalette[i].blue >> 8));
        }
    }
    // Leeren comes first in the condition, so what is left in the buffer is written out even after
    // a stop; a stop then counts as failure.
    return pv::raster::Dateiabschliessen(datei, aus.Leeren() && !stopp, ziel, modus);
}
