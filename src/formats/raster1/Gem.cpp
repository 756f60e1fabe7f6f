// GEM bit images (IMG, with the XIMG colour extension) and IBM PIC files.
//
// A GEM file is a header of 16-bit words (big-endian), then per scan line
// one coded line per plane: solid runs of 0x00 or 0xFF bytes, bit strings
// (0x80, count, bytes), pattern runs (0x00, count, pattern) and vertical
// replication (0x00, 0x00, 0xFF, count) of the scan line that follows.
// Files are taken by their extension (IMG, GEM, XIMG) and their header.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "platform/bytes/ByteReader.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/IffFormats.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster1/RasterFrame.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/FileHelpers.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

using pv::bytes::ByteReader;

constexpr SInt16 kStrgemlesen = 87, kStrgem = 124, kStrgemdrei = 109, kStrgemmit = 110, kStrgembit = 111;
constexpr SInt16 kStrgemschreiben = 179, kStribmpic = 125;
constexpr OSType kGemcode = FourCC("IMGg");

// Decodes one coded line of `n` bytes into `ziel` (bytes past the line are
// dropped); a replication item sets `wiederholung` to its count. False
// when the data ends before the line is whole.
bool Gemzeilelesen(ByteReader& r, SInt32 musterlaenge, UInt8* ziel, SInt32 n, SInt32& wiederholung) {
    // `x` goes on counting past `n` although nothing is stored there, so a run that overshoots the
    // line still ends the loop and the line counts as whole.
    auto schreiben = [&](SInt32& x, UInt8 wert) {
        if (x < n) ziel[x] = wert;
        ++x;
    };
    SInt32 x = 0;
    while (x < n && r.has(1)) {
        const UInt8 b = r.u8();
        if (b == 0x80) {
            // A count of 0 writes nothing; the loop then goes on with the next item.
            const SInt32 anzahl = r.u8();
            for (SInt32 i = 0; i < anzahl && r.has(1); ++i) schreiben(x, r.u8());
        } else if (b == 0x00) {
            const SInt32 anzahl = r.u8();
            if (anzahl == 0) {
                // The 0xFF is read over without a check. The item fills no pixels, so the loop
                // goes on with the coded data of the same line, and the caller applies the count
                // afterwards.
                r.u8();  // 0xFF
                wiederholung = r.u8();
                continue;
            }
            UInt8 muster[255];
            // The length is a header word and can be 0 or up to 65535; the clamp keeps it within
            // `muster` and makes 0 act as 1.
            const SInt32 m = std::clamp<SInt32>(musterlaenge, 1, 255);
            if (!r.bytes(muster, std::size_t(m))) break;
            for (SInt32 i = 0; i < anzahl && x < n; ++i)
                for (SInt32 j = 0; j < m; ++j) schreiben(x, muster[j]);
        } else {
            // The top bit gives the colour and the low seven bits the count: 0x83 is three bytes
            // of 0xFF, 0x03 three bytes of 0x00. Both 0x80 and 0x00 were taken above, so the count
            // is at least 1.
            const UInt8 wert = (b & 0x80) ? 0xFF : 0x00;
            for (SInt32 i = 0; i < (b & 0x7F); ++i) schreiben(x, wert);
        }
    }
    return x >= n && !r.failed();
}

// The pixel rows from plane lines (`ebenen` sections of `eb` bytes).
void Gemebenenkombinieren(const UInt8* linie, SInt32 ebenen, SInt32 eb, SInt32 breite, SInt32 tiefe, UInt8* zeile) {
    for (SInt32 x = 0; x < breite; ++x) {
        const UInt8 maske = UInt8(0x80 >> (x & 7));
        // Plane p supplies bit p of the value, so the first plane is the lowest bit: with planes 0
        // and 2 set, `v` is 5.
        UInt32 v = 0;
        for (SInt32 p = 0; p < ebenen; ++p)
            if (linie[std::size_t(p) * std::size_t(eb) + std::size_t(x >> 3)] & maske) v |= UInt32(1) << p;
        if (tiefe == 16) {
            // Plane 0 is the top bit of red; five planes per component.
            UInt32 w = 0;
            for (SInt32 p = 0; p < 15; ++p)
                if (v >> p & 1) w |= UInt32(1) << (14 - p);
            // The 16-bit pixel is stored high byte first, with its top bit left at 0.
            zeile[2 * x] = UInt8(w >> 8);
            zeile[2 * x + 1] = UInt8(w);
        } else if (tiefe == 32) {
            UInt8 k[3] = {0, 0, 0};
            // Within a component the first plane is the highest bit. Plane 0 sets 0x80 of `k[0]`,
            // plane 8 sets 0x80 of `k[1]`, and so on.
            for (SInt32 p = 0; p < 24; ++p)
                if (v >> p & 1) k[p / 8] |= UInt8(0x80 >> (p % 8));
            zeile[4 * x] = 0, zeile[4 * x + 1] = k[0], zeile[4 * x + 2] = k[1], zeile[4 * x + 3] = k[2];
        } else if (tiefe == 8) {
            // Files of 5 to 7 planes come here too and use just the low bits of the byte.
            zeile[x] = UInt8(v);
        } else {
            // Packed pixels start at the high end of the byte. At depth 4, pixel 1 has the shift 8
            // - 4 - 4 = 0. The values are ORed in, so the row has to be zero on entry.
            const SInt32 proByte = 8 / tiefe;
            zeile[x / proByte] |= UInt8(v << (8 - tiefe - (x % proByte) * tiefe));
        }
    }
}

// Splits a row of any depth into the plane lines of the file.
void Gemebenenteilen(const UInt8* q, SInt32 tiefe, SInt32 ebenen, SInt32 eb, SInt32 breite, UInt8* linie) {
    // The lines are cleared first because the loop below only sets bits. This is the inverse of
    // Gemebenenkombinieren, with the same bit order at each depth.
    std::memset(linie, 0, std::size_t(ebenen) * std::size_t(eb));
    for (SInt32 x = 0; x < breite; ++x) {
        UInt32 v = 0;
        if (tiefe == 16) {
            // Bit 15 of the pixel is not stored. A full red of 0x7C00 sets bits 14 to 10 and so
            // fills planes 0 to 4, giving `v` = 0x1F.
            const UInt32 w = UInt32(q[2 * x]) << 8 | q[2 * x + 1];
            for (SInt32 p = 0; p < 15; ++p)
                if (w >> (14 - p) & 1) v |= UInt32(1) << p;
        } else if (tiefe == 32) {
            for (SInt32 p = 0; p < 24; ++p)
                if (q[4 * x + 1 + p / 8] & (0x80 >> (p % 8))) v |= UInt32(1) << p;
        } else if (tiefe == 8) {
            v = q[x];
        } else {
            // Shifts the wanted pixel down to the low bits and masks off its neighbours in the
            // byte; at depth 2, pixel 1 has the shift 8 - 2 - 2 = 4.
            const SInt32 proByte = 8 / tiefe;
            v = (q[x / proByte] >> (8 - tiefe - (x % proByte) * tiefe)) & ((1u << tiefe) - 1);
        }
        for (SInt32 p = 0; p < ebenen; ++p)
            if (v >> p & 1) linie[std::size_t(p) * std::size_t(eb) + std::size_t(x >> 3)] |= UInt8(0x80 >> (x & 7));
    }
}

// Appends the low 16 bits, high byte first; anything above them is dropped, so callers have to
// keep values within 65535.
void Gemwort(std::vector<UInt8>& b, UInt32 v) { b.insert(b.end(), {UInt8(v >> 8), UInt8(v)}); }

// The pixel size in micrometres of a resolution in pixels per inch.
UInt32 Gemmikrometer(double dpi) {
    // Written as a negation so that a NaN falls back to 72 as well as zero and negative values.
    if (!(dpi > 0)) dpi = 72;
    // One inch is 25400 micrometres: 72 dpi gives 352.8, stored as 353. The clamp keeps the result
    // in a header word and above 0, which the reader would take as no resolution.
    return UInt32(std::clamp<long>(std::lround(25400.0 / dpi), 1, 65535));
}

}  // namespace

namespace pv::gem::detail {

// Codes one line and appends it to `aus` without clearing it, so several planes can follow one
// another in one buffer. At each position it picks a solid run, a pattern run or a bit string. It
// writes no vertical replication.
void Gemzeilekodieren(const UInt8* q, SInt32 n, SInt32 musterlaenge, std::vector<UInt8>& aus) {
    auto solide = [](UInt8 b) { return b == 0x00 || b == 0xFF; };
    for (SInt32 i = 0; i < n;) {
        const UInt8 b = q[i];
        // A solid run has seven bits for its count, a pattern run a whole byte.
        const SInt32 grenze = solide(b) ? 127 : 255;
        SInt32 gleich = 1;
        while (i + gleich < n && gleich < grenze && q[i + gleich] == b) ++gleich;
        if (gleich >= 2 && solide(b)) {
            // Five bytes of 0xFF become 0x85, five of 0x00 become 0x05. With a length of at least
            // 2 the item cannot turn into 0x80 or 0x00, which start other items.
            aus.push_back(UInt8(gleich | (b == 0xFF ? 0x80 : 0)));
            i += gleich;
        } else if (gleich >= 2 && musterlaenge == 1) {
            // The count is 2 or more here; a 0 in its place would be read as vertical replication.
            aus.insert(aus.end(), {0x00, UInt8(gleich), b});
            i += gleich;
        } else {
            // A bit string up to the next run (of solid bytes only in the
            // 3-byte lines, which have no pattern runs).
            SInt32 k = 1;
            // The first byte goes into the string untested, so `i` moves on in any case. The bytes
            // 12 34 56 56 56 (hex) become a string of two, 80 02 12 34, and then the pattern run
            // 00 03 56.
            while (k < 255 && i + k < n) {
                const bool lauf = i + k + 1 < n && q[i + k] == q[i + k + 1];
                if (lauf && (musterlaenge == 1 || solide(q[i + k]))) break;
                ++k;
            }
            aus.insert(aus.end(), {0x80, UInt8(k)});
            aus.insert(aus.end(), q + i, q + i + k);
            i += k;
        }
    }
}

}  // namespace pv::gem::detail

// Reads a GEM picture into a new buffer of `bild`. The extension and header are checked before a
// field of the record is changed, so a file refused there leaves it as it was. Data that ends
// early still gives a picture, with a report at the end.
Boolean F_imgauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                       Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge < 16) return false;
    Str255 endung;
    Endunguppercaseholen(dateiname, endung);
    if (endung != "IMG" && endung != "GEM" && endung != "XIMG") return false;
    const ByteReader daten(puffer, std::size_t(laenge));
    ByteReader r = daten;
    // The first header word is passed over unchecked; Imgeinpacken writes 1 there.
    r.skip(2);
    const SInt32 kopfwoerter = r.u16be(), ebenen = r.u16be(), musterlaenge = r.u16be();
    const SInt32 pixelbreite = r.u16be(), pixelhoehe = r.u16be();
    const SInt32 breite = r.u16be(), hoehe = r.u16be();
    // The limit of 779 words is the header of an XIMG file with 256 colours: 11 + 3 * 256.
    if (kopfwoerter < 8 || kopfwoerter > 779 || ebenen < 1 || ebenen > 24 || breite < 1 || hoehe < 1) return false;
    const bool ximg = kopfwoerter != 8;
    // A header longer than the eight basic words has to carry the XIMG mark straight after them,
    // at byte 16.
    if (ximg && !(r.fourcc() == FourCC("XIMG") && r.ok())) return false;
    // Planes this reader can put into pixels.
    if (!(ebenen <= 8 || ebenen == 15 || ebenen == 24)) return false;
    // Plane counts without a matching pixel depth go to the next larger one: 3 to 4, 5 to 7 to 8,
    // 15 to 16 and 24 to 32.
    const SInt32 tiefe =
        ebenen == 3 ? 4 : (ebenen >= 5 && ebenen <= 7) ? 8 : ebenen == 15 ? 16 : ebenen == 24 ? 32 : ebenen;

    Infotitelausgebennr(prozent, kStrgemlesen);
    // The header holds the pixel size in micrometres, so the resolution is its reciprocal; a size
    // of 0 would divide by zero and gives 72 instead.
    bild->Aufloesungx = pixelbreite > 0 ? 25400.0 / pixelbreite : 72;
    bild->Aufloesungy = pixelhoehe > 0 ? 25400.0 / pixelhoehe : 72;
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = tiefe;
    // Entries that the file's colour table does not reach stay black.
    for (RGBColor& c : bild->Bildpalette) c = RGBColor{0, 0, 0};
    if (!ximg && tiefe <= 8) {
        Graustufenpalettesetzen(bild->Bildpalette, SInt16(tiefe), true);
    } else if (ximg && ebenen <= 8) {
        // The colours begin after 16 bytes of header, the four of the XIMG mark and one further
        // word.
        ByteReader p = daten.at(22);
        // Components are thousandths, rounded to a byte: 1000 gives 255 and 500 gives 128. Larger
        // values count as 1000.
        auto acht = [](UInt32 v) { return UInt8(std::min<UInt32>(255, (std::min<UInt32>(v, 1000) * 255 + 500) / 1000)); };
        // The header length limits the table as well as the plane count. With 4 planes and 59
        // words, the 16th entry ends exactly at byte 118.
        for (SInt32 i = 0; i < (1 << ebenen) && 22 + 6 * i + 6 <= 2 * kopfwoerter; ++i) {
            const UInt32 rot = p.u16be(), gruen = p.u16be(), blau = p.u16be();
            Rgb8bitsetzen(bild->Bildpalette[i], acht(rot), acht(gruen), acht(blau));
        }
    }
    Str255 name, teil;
    Stringholen(kStrgem, name);
    if (ebenen == 3) {
        Stringholen(kStrgemdrei, teil);
        name.append(' ');
        name.append(teil);
    } else if (ebenen >= 5 && ebenen <= 7) {
        Stringholen(kStrgemmit, teil);
        name.append(' ');
        name.append(teil);
        name.append(" " + std::to_string(ebenen) + " ");
        Stringholen(kStrgembit, teil);
        name.append(teil);
    }
    if (!pv::raster::Bildpufferanlegen(bild, dateiname, modus)) return false;
    Zaehler_starten(bild);
    GWorldPtr gw = bild->Bildgworld;
    const SInt32 zeilenbytes = PrvGetRowBytes(gw);
    // The picture data start where the header length says, even if the colour table is shorter
    // than the header.
    ByteReader bits = daten.at(UInt64(kopfwoerter) * 2);
    const SInt32 eb = (breite + 7) / 8;
    bool stopp = false;
    bool kurz = false;  // the data ends before the last line

    // One coded line per scan line: a single plane, or red, green and blue bytes in turn when the
    // pattern length is 3. Pictures of 24 planes with another pattern length are read plane by
    // plane below.
    if (ebenen == 1 || (ebenen == 24 && musterlaenge == 3)) {
        const bool rgb = ebenen == 24;
        // RGB lines are padded to an even length: a width of 5 gives 15 bytes, stored as 16.
        const SInt32 n = rgb ? (breite * 3 + 1) / 2 * 2 : eb;
        std::vector<UInt8> linie(std::size_t(n), 0);
        for (SInt32 y = 0; y < hoehe && !stopp;) {
            if (!bits.has(1)) {
                kurz = true;
                break;
            }
            SInt32 wiederholung = 1;
            // Clearing keeps the bytes of the line before out of a line that ends early.
            std::fill(linie.begin(), linie.end(), 0);
            if (!Gemzeilelesen(bits, musterlaenge, linie.data(), n, wiederholung)) kurz = true;
            UInt8* z = Zeilenanfang(gw, y);
            if (rgb) {
                for (SInt32 x = 0; x < breite; ++x) {
                    z[4 * x] = 0;
                    std::memcpy(z + 4 * x + 1, linie.data() + 3 * x, 3);
                }
            } else {
                std::memcpy(z, linie.data(), std::size_t(std::min(n, zeilenbytes)));
            }
            // A count of 4 at row 10 fills rows 10 to 13. The maximum with 1 moves `y` on even for
            // a count of 0, and the minimum stops at the last row.
            const SInt32 ende = std::min(hoehe, y + std::max<SInt32>(1, wiederholung));
            for (SInt32 k = y + 1; k < ende; ++k) std::memcpy(Zeilenanfang(gw, k), z, std::size_t(zeilenbytes));
            stopp = pv::raster::Zeilefertig(prozent, ende - 1, hoehe);
            y = ende;
        }
    } else {
        std::vector<UInt8> linie(std::size_t(eb) * std::size_t(ebenen));
        // A replication item repeats the whole scan line that follows: its
        // planes are read once and kept for the further lines.
        SInt32 noch = 0;
        for (SInt32 y = 0; y < hoehe && !stopp; ++y) {
            if (noch > 0) {
                --noch;
            } else {
                // Shared by the planes of one scan line, so a replication item in front of any of
                // them holds for the whole line.
                SInt32 wiederholung = 0;
                for (SInt32 p = 0; p < ebenen; ++p) {
                    UInt8* teilzeile = linie.data() + std::size_t(p) * std::size_t(eb);
                    std::fill(teilzeile, teilzeile + eb, 0);
                    if (!Gemzeilelesen(bits, musterlaenge, teilzeile, eb, wiederholung)) kurz = true;
                }
                // The count includes the row being read, so 4 leaves three further rows.
                noch = std::max<SInt32>(0, wiederholung - 1);
            }
            // Runs for repeated rows too, from the plane lines still held in `linie`.
            Gemebenenkombinieren(linie.data(), ebenen, eb, breite, tiefe, Zeilenanfang(gw, y));
            stopp = pv::raster::Zeilefertig(prozent, y, hoehe);
        }
    }
    bool abgebrochen = false;
    if (!pv::raster::Lesenbeenden(bild, stopp, abgebrochen)) return false;
    bild->Formatname = name;
    bild->Formatcode = kGemcode;
    pv::raster::Vollstaendigkeitmelden(kurz, modus);
    return true;
}

// Writes the picture as IMG: header, colour table if there is one, then coded lines. The size
// limits come from the 16-bit header words.
Boolean Imgeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                     Prozentdialogrec* prozent) {
    if (!bild || !quelle || breite < 1 || hoehe < 1 || breite > 65535 || hoehe > 65535) return false;
    const SInt32 tiefe = PrvGetPixelDepth(quelle);
    if (tiefe != 1 && tiefe != 2 && tiefe != 4 && tiefe != 8 && tiefe != 16 && tiefe != 32) return false;
    // A 16-bit pixel has 15 colour bits, and of a 32-bit pixel the first byte is not stored.
    const SInt32 ebenen = tiefe == 16 ? 15 : tiefe == 32 ? 24 : tiefe;
    const bool rgb = ebenen == 24 && pv::prefs::Settings().Saveimgmethod == 2;
    const SInt32 musterlaenge = rgb ? 3 : 1;
    // Only these depths carry a colour table; 1, 15 and 24 planes get the plain header of eight
    // words.
    const bool ximg = ebenen >= 2 && ebenen <= 8;
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, FourCC("PXVN"), kGemcode, datei, false, modus)) return false;
    Infotitelausgebennr(prozent, kStrgemschreiben);

    std::vector<UInt8> kopf;
    Gemwort(kopf, 1);
    // Eight basic words, two for the mark, one more and three per colour: 4 planes give 11 + 3 *
    // 16 = 59.
    Gemwort(kopf, ximg ? UInt32(11 + 3 * (1 << ebenen)) : 8);
    Gemwort(kopf, UInt32(ebenen));
    Gemwort(kopf, UInt32(musterlaenge));
    Gemwort(kopf, Gemmikrometer(bild->Aufloesungx));
    Gemwort(kopf, Gemmikrometer(bild->Aufloesungy));
    Gemwort(kopf, UInt32(breite));
    Gemwort(kopf, UInt32(hoehe));
    if (ximg) {
        kopf.insert(kopf.end(), {'X', 'I', 'M', 'G'});
        Gemwort(kopf, 0);
        // Uses the high byte of the component, rounded: 255 gives 1000 and 128 gives 502, which
        // the reader turns back into 128.
        auto tausend = [](UInt16 c) { return UInt32(((c >> 8) * 1000 + 127) / 255); };
        for (SInt32 i = 0; i < (1 << ebenen); ++i) {
            Gemwort(kopf, tausend(bild->Bildpalette[i].red));
            Gemwort(kopf, tausend(bild->Bildpalette[i].green));
            Gemwort(kopf, tausend(bild->Bildpalette[i].blue));
        }
    }
    pv::raster::Schreibpuffer aus(datei, modus);
    aus.Bytes(kopf.data(), kopf.size());

    // A set bit is black in a file of one plane.
    const RGBColor& null = bild->Bildpalette[0];
    // A dark entry 0 means that clear bits are the black ones, so the bytes are inverted on the
    // way out.
    const bool umkehren = tiefe == 1 && null.red < 0x8000 && null.green < 0x8000 && null.blue < 0x8000;
    const SInt32 eb = (breite + 7) / 8;
    const SInt32 rgbbytes = (breite * 3 + 1) / 2 * 2;
    std::vector<UInt8> linie(std::size_t(rgb ? rgbbytes : eb * ebenen), 0), kodiert;
    // Taken before the first row pointer is fetched and held until the function returns.
    pv::bridges::GWorldLock sperre(quelle);
    bool stopp = false;
    for (SInt32 y = 0; y < hoehe && aus.ok() && !stopp; ++y) {
        const UInt8* q = Zeilenanfang(quelle, y);
        kodiert.clear();
        if (tiefe == 1) {
            for (SInt32 i = 0; i < eb; ++i) linie[std::size_t(i)] = umkehren ? UInt8(~q[i]) : q[i];
            pv::gem::detail::Gemzeilekodieren(linie.data(), eb, 1, kodiert);
        } else if (rgb) {
            std::fill(linie.begin(), linie.end(), 0);
            for (SInt32 x = 0; x < breite; ++x) std::memcpy(linie.data() + 3 * x, q + 4 * x + 1, 3);
            // Pattern length 3 matches the header word and keeps the coder from writing pattern
            // runs of one byte, which a reader would take for three.
            pv::gem::detail::Gemzeilekodieren(linie.data(), rgbbytes, 3, kodiert);
        } else {
            Gemebenenteilen(q, tiefe, ebenen, eb, breite, linie.data());
            for (SInt32 p = 0; p < ebenen; ++p)
                pv::gem::detail::Gemzeilekodieren(linie.data() + std::size_t(p) * std::size_t(eb), eb, 1, kodiert);
        }
        aus.Bytes(kodiert.data(), kodiert.size());
        stopp = pv::raster::Zeilefertig(prozent, y, hoehe);
    }
    // The buffer is emptied first, even after Stop, and the outcome of both decides what
    // Dateiabschliessen is told.
    return pv::raster::Dateiabschliessen(datei, aus.Leeren() && !stopp, ziel, modus);
}

// An IBM PIC file is width, height and then 16-bit pixels, high byte first, without padding
// between rows.
Boolean F_ibmpicauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge < 6) return false;
    ByteReader r(puffer, std::size_t(laenge));
    const SInt64 breite = r.u16be(), hoehe = r.u16be();
    // There is no signature, so the exact length serves as the test: 320 by 200 has to be 128004
    // bytes. The 64-bit type keeps the product from overflowing at 65535 by 65535.
    if (breite < 1 || hoehe < 1 || breite * hoehe * 2 + 4 != laenge) return false;
    bild->Bildbreite = SInt32(breite);
    bild->Bildhoehe = SInt32(hoehe);
    bild->Bildtiefe = 16;
    if (!pv::raster::Bildpufferanlegen(bild, Str255(), modus)) return false;
    Zaehler_starten(bild);
    GWorldPtr gw = bild->Bildgworld;
    const UInt8* d = reinterpret_cast<const UInt8*>(puffer) + 4;
    for (SInt32 y = 0; y < hoehe; ++y) {
        const UInt8* q = d + std::size_t(y) * std::size_t(breite) * 2;
        UInt8* z = Zeilenanfang(gw, y);
        for (SInt32 x = 0; x < breite; ++x) {
            // Clears the top bit, which lies outside the 15 colour bits.
            z[2 * x] = q[2 * x] & 0x7F;
            z[2 * x + 1] = q[2 * x + 1];
        }
    }
    bool abgebrochen = false;
    pv::raster::Lesenbeenden(bild, false, abgebrochen);
    (void)prozent;
    Stringholen(kStribmpic, bild->Formatname);
    bild->Formatcode = FourCC("IPIC");
    return true;
}

void Img_init() {
    static bool fertig = false;
    if (fertig) return;
    fertig = true;
}
