// Phone logos ("NGG", "NCG" and the operator logo "NOL": one character a
// pixel), over-the-air bitmaps (a bit stream after a 4- or 6-byte header)
// and logo texts (hexadecimal digit pairs): readers and writers.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/RasterFrame.h"
#include "formats/raster2/LegacyRows.h"
#include "formats/raster2/LegacyWriters.h"
#include "formats/raster2/Raster2Readers.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/FileHelpers.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Palettes.h"
#include "foundation/UpperCalls.h"
#include "records/Bildrec.h"

namespace pvhandy {

using pv::legacy::Quellbytes;
using pv::legacy::Zeilenpuffer;

// The readers test header and length first, then set pixels in a Zeilenpuffer of one bit a pixel,
// turn it into the picture with Bildmachen and end in Lesenabschliessen. The writers settle the
// size and pass Einbitdateischreiben a lambda, which takes a one-bit world and puts out the header
// and then the rows from top to bottom. The bit and hexadecimal helpers serve both directions. A
// writer's header has to satisfy the tests of its reader, so the two change together.
constexpr SInt16 kStrhandy = 705, kStrota = 846, kStrlogo = 799;
// The note for a source that is not one bit deep; writing goes on after it.
constexpr SInt16 kNotehandyschwarzweiss = 21;
constexpr SInt16 kHandycodenol = 50;

// The bit of pixel x in a 1-bit row, leftmost pixel in the high bit.
inline bool Logobitgesetzt(const UInt8* zeile, SInt32 x) {
    // x >> 3 picks the byte and 7 - (x & 7) the shift: pixel 10 is bit 5 of byte 1.
    return (zeile[x >> 3] >> (7 - (x & 7))) & 1;
}
// Sets a bit but cannot clear one, so the readers count on rows that start out clear and call this
// for set pixels alone. Pixel 10 puts 0x20 into byte 1.
inline void Logobitsetzen(UInt8* zeile, SInt32 x) {
    zeile[x >> 3] |= UInt8(0x80 >> (x & 7));
}

// Takes capital and small letters, though Logohexschreiben writes capitals. The -1 lies outside 0
// to 15 and so marks a foreign character.
SInt32 Logohexziffer(UInt8 c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The digit pair at `pos`; -1 when either is no hexadecimal digit.
SInt32 Logohexpaar(const Quellbytes& d, SInt64 pos) {
    // The first digit is the high one: "4A" gives 4 * 16 + 10 = 74. Valid pairs give 0 to 255,
    // which leaves -1 free as the mark of failure.
    const SInt32 a = Logohexziffer(d.B(pos)), b = Logohexziffer(d.B(pos + 1));
    return a < 0 || b < 0 || !d.Hat(pos, 2) ? -1 : a * 16 + b;
}

// Writes the low eight bits alone, high digit first; Logoeinpacken therefore brings its sizes down
// to 255 before it calls this.
void Logohexschreiben(pv::raster::Schreibpuffer& aus, UInt32 wert) {
    static const char kZiffern[] = "0123456789ABCDEF";
    aus.Byte(UInt8(kZiffern[(wert >> 4) & 15]));
    aus.Byte(UInt8(kZiffern[wert & 15]));
}

}  // namespace pvhandy

// After six bytes of signature and check value, NOL has four more for its two codes; then come
// width, height and six bytes that are skipped. The pixels so start at byte 16, or at byte 20 for
// NOL.
Boolean Handyauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    using namespace pvhandy;
    (void)prozent;
    if (!bild || !puffer) return false;
    const Quellbytes d(puffer, laenge);
    const bool nol = d.Gleich(0, "NOL");
    if (!nol && !d.Gleich(0, "NGG") && !d.Gleich(0, "NCG")) return false;
    // The bytes 1, 0 are compared high byte first and give 256, while the codes and sizes after
    // them are read low byte first.
    if (d.B(3) != 0 || d.W16be(4) != 256) return false;
    SInt64 pos = 6;
    if (nol) {
        bild->Mobillandcode = SInt16(d.W16le(6));
        bild->Mobilnetzcode = SInt16(d.W16le(8));
        pos = 10;
    }
    // The cast to SInt16 makes sizes from 0x8000 up negative, so the test for <= 0 refuses them.
    // Handyeinpacken accordingly stops at 0x7FFF.
    const SInt32 breite = SInt16(d.W16le(pos)), hoehe = SInt16(d.W16le(pos + 2));
    const SInt64 start = pos + 10;
    if (breite <= 0 || hoehe <= 0 || !d.Hat(start, SInt64(breite) * hoehe)) return false;
    Zaehler_starten(bild);
    Standardfarbpalettesetzen(1, bild->Bildpalette);
    Zeilenpuffer z;
    if (!z.Anlegen(breite, hoehe, Bpsbestimmen(1, breite), modus)) {
        // The timer already runs here, and this return does not pass through Lesenabschliessen.
        Zaehler_stoppen(bild);
        return false;
    }
    bool fremd = false;  // a pixel other than the characters 0 and 1
    for (SInt32 y = 0; y < hoehe; ++y) {
        const UInt8* q = d.p + start + SInt64(y) * breite;
        UInt8* zeile = z.Zeile(y);
        for (SInt32 x = 0; x < breite; ++x) {
            // A foreign character still counts as a set pixel; fremd remembers it for the report
            // after the loop.
            if (q[x] != '0') Logobitsetzen(zeile, x);
            fremd = fremd || (q[x] != '0' && q[x] != '1');
        }
    }
    const bool ok = pv::legacy::Bildmachen(bild, z, 1, modus);
    // Files that end before the last row were refused above.
    if (ok) pv::raster::Vollstaendigkeitmelden(fremd, modus);
    // NCG files get the type code of NGG.
    return pv::legacy::Lesenabschliessen(bild, ok, kStrhandy, FourCC(nol ? "NOL " : "NGGC"));
}

bool Handyeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt16 code,
                    SInt32 modus, Prozentdialogrec* prozent) {
    using namespace pvhandy;
    (void)prozent;
    if (!quelle || breite <= 0 || hoehe <= 0) return false;
    if (breite > 0x7FFF || hoehe > 0x7FFF) {
        Systemalrtausfuehren(paramErr, Str255(ziel.name), modus);
        return false;
    }
    if (PrvGetPixelDepth(quelle) != 1)
        pv::services::Notealrtausfuehren(kNotehandyschwarzweiss, Str255(ziel.name).data, modus);
    // Any code other than kHandycodenol gives an NGG file; NCG is read but not written.
    const bool nol = code == kHandycodenol;
    return pv::legacy::Einbitdateischreiben(quelle, breite, hoehe, ziel, FourCC(nol ? "NOL " : "NGGC"), modus,
                                            [&](GWorldPtr sw, pv::raster::Schreibpuffer& aus) {
                                                aus.Text(nol ? "NOL" : "NGG");
                                                aus.Byte(0);
                                                aus.Byte(1), aus.Byte(0);
                                                if (nol) {
                                                    // Without a Bildrec both codes are written as 0,
                                                    // which keeps the NOL header at its full 20 bytes.
                                                    aus.Wort16le(UInt16(bild ? bild->Mobillandcode : 0));
                                                    aus.Wort16le(UInt16(bild ? bild->Mobilnetzcode : 0));
                                                }
                                                aus.Wort16le(UInt32(breite));
                                                aus.Wort16le(UInt32(hoehe));
                                                // Handyauspacken ignores the values of these six
                                                // bytes but counts them: without them it would start
                                                // six pixels too late.
                                                for (UInt8 b : {1, 0, 1, 0, 0x4A, 0}) aus.Byte(b);
                                                // One buffer of exactly breite characters serves
                                                // every row, since the inner loop overwrites all of
                                                // them. A 72 x 14 NGG file comes to 16 + 1008 = 1024
                                                // bytes.
                                                std::string zeile(std::size_t(breite), '0');
                                                for (SInt32 y = 0; y < hoehe && aus.ok(); ++y) {
                                                    const UInt8* q = Zeilenanfang(sw, y);
                                                    for (SInt32 x = 0; x < breite; ++x)
                                                        zeile[std::size_t(x)] = Logobitgesetzt(q, x) ? '1' : '0';
                                                    aus.Text(zeile);
                                                }
                                            });
}

Boolean Otaauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                     Prozentdialogrec* prozent) {
    using namespace pvhandy;
    (void)prozent;
    // The header has no signature to test, so the extension is required here and the length has to
    // match to the byte further down.
    if (!bild || !puffer || !(pv::legacy::Endung(Str255(datei.name)) == "OTA")) return false;
    const Quellbytes d(puffer, laenge);
    // Bit 0x10 of the first byte announces sizes of two bytes, high byte first. The last byte of
    // either header is not tested.
    const bool gross = (d.B(0) & 0x10) != 0;
    const SInt32 breite = SInt32(gross ? d.W16be(1) : d.B(1)), hoehe = SInt32(gross ? d.W16be(3) : d.B(2));
    const SInt64 kopf = gross ? 6 : 4;
    const SInt64 bits = SInt64(breite) * hoehe;
    // The bits run on from row to row; files whose every row starts on a new
    // byte (as other programs write them when the width is no multiple of
    // 8) are told apart by their length.
    const SInt64 zeilenbytes = (SInt64(breite) + 7) / 8;
    // A 10 x 3 bitmap has 30 bits: 4 bytes when they run on, 6 when each row is padded to 2 bytes.
    // Where both lengths agree the running layout wins, as for 15 x 2 with 4 bytes either way.
    const bool gepolstert = laenge != kopf + (bits + 7) / 8 && laenge == kopf + zeilenbytes * hoehe;
    if (breite <= 0 || hoehe <= 0 || (laenge != kopf + (bits + 7) / 8 && !gepolstert)) return false;
    Graustufenpalettesetzen(bild->Bildpalette, 1, true);
    Zeilenpuffer z;
    if (!z.Anlegen(breite, hoehe, Bpsbestimmen(1, breite), modus)) return false;
    Zaehler_starten(bild);
    for (SInt32 y = 0; y < hoehe; ++y) {
        UInt8* zeile = z.Zeile(y);
        for (SInt32 x = 0; x < breite; ++x) {
            // With a width of 10, pixel 3 of row 1 is bit 19 in a padded file (byte 2) and bit 13
            // in a running one (byte 1), counted from the end of the header.
            const SInt64 bit = gepolstert ? SInt64(y) * zeilenbytes * 8 + x : SInt64(y) * breite + x;
            if ((d.B(kopf + bit / 8) >> (7 - bit % 8)) & 1) Logobitsetzen(zeile, x);
        }
    }
    return pv::legacy::Lesenabschliessen(bild, pv::legacy::Bildmachen(bild, z, 1, modus), kStrota, FourCC(".OTA"));
}

bool Otaeinpacken(GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                  Prozentdialogrec* prozent) {
    using namespace pvhandy;
    (void)prozent;
    // The larger of the two headers has 16 bits for each size.
    if (breite > 0xFFFF || hoehe > 0xFFFF) {
        Systemalrtausfuehren(paramErr, Str255(ziel.name), modus);
        return false;
    }
    return pv::legacy::Einbitdateischreiben(quelle, breite, hoehe, ziel, FourCC(".OTA"), modus,
                                            [&](GWorldPtr sw, pv::raster::Schreibpuffer& aus) {
                                                // One side above 255 moves both into two-byte
                                                // fields: 300 x 20 is written as 0x10, 1, 44, 0, 20.
                                                if (breite > 255 || hoehe > 255) {
                                                    aus.Byte(0x10);
                                                    aus.Byte(UInt8(breite >> 8)), aus.Byte(UInt8(breite));
                                                    aus.Byte(UInt8(hoehe >> 8)), aus.Byte(UInt8(hoehe));
                                                } else {
                                                    aus.Byte(0), aus.Byte(UInt8(breite)), aus.Byte(UInt8(hoehe));
                                                }
                                                aus.Byte(1);
                                                // Both live outside the row loop, so bits left over
                                                // at the end of a row join the first bits of the
                                                // next. Resetting them for each row would break the
                                                // running layout.
                                                UInt32 sammel = 0;
                                                int anzahl = 0;
                                                for (SInt32 y = 0; y < hoehe && aus.ok(); ++y) {
                                                    const UInt8* q = Zeilenanfang(sw, y);
                                                    for (SInt32 x = 0; x < breite; ++x) {
                                                        sammel = sammel << 1 | (Logobitgesetzt(q, x) ? 1u : 0u);
                                                        if (++anzahl == 8) {
                                                            aus.Byte(UInt8(sammel));
                                                            sammel = 0, anzahl = 0;
                                                        }
                                                    }
                                                }
                                                // The last bits move up to the high end of their
                                                // byte: 10 x 3 pixels leave 6 of 30 bits, which are
                                                // shifted by 2.
                                                if (anzahl > 0) aus.Byte(UInt8(sammel << (8 - anzahl)));
                                            });
}

Boolean Logoauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool probe, SInt32 modus,
                      Prozentdialogrec* prozent) {
    using namespace pvhandy;
    (void)prozent;
    if (!bild || !puffer) return false;
    const Str255 endung = pv::legacy::Endung(dateiname);
    // The name counts only when probe is set; otherwise the digits and the length decide alone.
    if (probe && !(endung == "PICT") && !(endung == "LOGO")) return false;
    const Quellbytes d(puffer, laenge);
    const SInt32 erste = Logohexpaar(d, 0), breite = Logohexpaar(d, 2), hoehe = Logohexpaar(d, 4),
                 tiefe = Logohexpaar(d, 6);
    // A pair that is not hexadecimal is -1 and fails here too.
    if (erste != 0 || breite <= 0 || hoehe <= 0 || tiefe < 0) return false;
    // Rows of whole bytes (as our writer makes them), or the rows cut to
    // width / 8 bytes that the length of older files counts.
    SInt32 zeilenbytes = 0;
    // For 10 x 3 at depth 1, whole bytes give 2 * 3 * 2 + 8 = 20 characters. The older count gives
    // 30 / 8 = 3 bytes, so 14 characters and 1 byte a row, and the last two pixels of each row
    // stay unset.
    if (tiefe == 1 && laenge == SInt64((breite + 7) / 8) * hoehe * 2 + 8)
        zeilenbytes = (breite + 7) / 8;
    else if (laenge == SInt64(breite) * hoehe * tiefe / 8 * 2 + 8)
        zeilenbytes = breite / 8;
    else
        return false;
    Zaehler_starten(bild);
    Standardfarbpalettesetzen(1, bild->Bildpalette);
    Zeilenpuffer z;
    bool ok = z.Anlegen(breite, hoehe, Bpsbestimmen(1, breite), modus);
    SInt64 pos = 8;
    bool unlesbar = false;  // a pair of characters that is no hexadecimal number
    for (SInt32 y = 0; ok && y < hoehe; ++y)
        for (SInt32 i = 0; i < zeilenbytes; ++i, pos += 2) {
            const SInt32 wert = Logohexpaar(d, pos);
            unlesbar = unlesbar || wert < 0;
            // An unreadable pair becomes eight clear pixels, and reading goes on with the next
            // pair.
            z.Zeile(y)[i] = UInt8(std::max<SInt32>(0, wert));
        }
    // Rows of one bit a pixel hold the whole picture; the rows of deeper
    // or older files' pixels that their length leaves out are not known.
    if (ok && (unlesbar || (tiefe == 1 && SInt64(zeilenbytes) * 8 >= breite)))
        pv::raster::Vollstaendigkeitmelden(unlesbar, modus);
    return pv::legacy::Lesenabschliessen(bild, ok && pv::legacy::Bildmachen(bild, z, 1, modus), kStrlogo,
                                         FourCC("logo"));
}

bool Logoeinpacken(GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                   Prozentdialogrec* prozent) {
    using namespace pvhandy;
    (void)prozent;
    if (breite <= 0 || hoehe <= 0) return false;
    // Two hexadecimal digits hold at most 255: a larger picture is shrunk
    // to fit, keeping its proportions.
    SInt32 b = breite, h = hoehe;
    // The smaller factor fits both sides: 510 x 100 becomes 255 x 50. For 3000 x 5 the height
    // rounds to 0, and the clamp lifts it to 1, since Logoauspacken refuses a size of 0.
    if (b > 255 || h > 255) {
        const double s = std::min(255.0 / b, 255.0 / h);
        b = std::clamp<SInt32>(SInt32(std::lround(b * s)), 1, 255);
        h = std::clamp<SInt32>(SInt32(std::lround(h * s)), 1, 255);
    }
    return pv::legacy::Einbitdateischreiben(
        quelle, b, h, ziel, FourCC("WBMP"), modus, [&](GWorldPtr sw, pv::raster::Schreibpuffer& aus) {
            // A 10 x 3 picture starts with "000A0301": zero, width, height and depth 1.
            for (UInt32 wert : {0u, UInt32(b), UInt32(h), 1u}) Logohexschreiben(aus, wert);
            const SInt32 zeilenbytes = (b + 7) / 8;
            for (SInt32 y = 0; y < h && aus.ok(); ++y) {
                const UInt8* q = Zeilenanfang(sw, y);
                for (SInt32 i = 0; i < zeilenbytes; ++i) {
                    // Bits past the last pixel of a row are written clear.
                    const SInt32 rest = b - i * 8;
                    // At width 10 the second byte has rest = 2, so the mask is 0xC0. Inside this
                    // loop rest is at least 1, which keeps the shift at 7 or less.
                    const UInt8 maske = rest >= 8 ? 0xFF : UInt8(0xFF << (8 - rest));
                    Logohexschreiben(aus, q[i] & maske);
                }
            }
        });
}
