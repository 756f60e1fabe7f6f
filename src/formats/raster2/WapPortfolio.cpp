// WAP bitmaps (type 0: a two-byte header, width and height as multi-byte
// integers, rows of whole bytes with 1 for white) and the 240 x 64 screens
// of the Portfolio palmtop, raw (PGF) or run-length packed (PGC): readers
// and writers.
#include <algorithm>
#include <cstring>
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
#include "foundation/Messages.h"
#include "foundation/Palettes.h"
#include "foundation/UpperCalls.h"
#include "foundation/WholePicture.h"
#include "records/Bildrec.h"

namespace pvwap {

using pv::legacy::Quellbytes;
using pv::legacy::Zeilenpuffer;

constexpr SInt16 kStrwbmp = 701, kStrpgc = 702;
constexpr SInt16 kNotewbmpschwarzweiss = 18, kNotepgcschwarzweiss = 20, kNotewbmpgross = 22;
constexpr SInt32 kWbmpgrenze = 1397;  // bytes older phones take
// One bit a pixel: 240 / 8 = 30 bytes a row, and 64 rows make 1,920 bytes for a screen.
constexpr SInt32 kPortbreite = 240, kPorthoehe = 64, kPortzeile = 30, kPortbytes = kPortzeile * kPorthoehe;

// A multi-byte integer from `pos` (left after it): 7 bits a byte, most
// significant group first. -1 when it runs past the data or above 31 bits.
SInt64 Mehrbytezahl(const Quellbytes& d, SInt64& pos) {
    // The sum is kept in 64 bits, so a value above 31 bits can be seen before it is cut. The bytes
    // 0x81 0x20 give 1, then 1 * 128 + 32 = 160.
    SInt64 wert = 0;
    for (int i = 0; i < 5; ++i) {
        if (!d.Hat(pos, 1)) return -1;
        const UInt8 b = d.B(pos++);
        wert = wert << 7 | (b & 0x7F);
        if (wert > 0x7FFFFFFF) return -1;
        // A clear top bit marks the last byte. Five bytes that all have it set are refused after
        // the loop.
        if (!(b & 0x80)) return wert;
    }
    return -1;
}

// The counterpart of Mehrbytezahl. The groups come out lowest first and are written in reverse,
// with the top bit on all but the last: 160 gives the groups 0x20 and 0x01 and is written as 0x81
// 0x20. The do loop makes sure that 0 still takes one byte. Five groups are enough for 32 bits.
void Mehrbyteschreiben(pv::raster::Schreibpuffer& aus, UInt32 wert) {
    UInt8 gruppen[5];
    int n = 0;
    do {
        gruppen[n++] = UInt8(wert & 0x7F);
        wert >>= 7;
    } while (wert);
    while (n > 1) aus.Byte(UInt8(gruppen[--n] | 0x80));
    aus.Byte(gruppen[0]);
}

}  // namespace pvwap

// The packing of a Portfolio screen: runs of 3 to 127 equal bytes as 128 + n
// and the byte; other bytes as literals of up to 127, a literal ending
// before the second of two equal bytes.
std::vector<UInt8> Pgcpacken(const UInt8* q, SInt32 n) {
    std::vector<UInt8> aus;
    SInt32 i = 0;
    while (i < n) {
        // Counts the bytes equal to the first one. The limit of 127 keeps 128 + j within a byte.
        SInt32 j = 1;
        while (j < 127 && i + j < n && q[i + j] == q[i]) ++j;
        // A run costs two bytes, so a pair gains nothing and goes into a literal. There j is
        // already 2, so the literal can begin with an equal pair.
        if (j >= 3) {
            aus.push_back(UInt8(j + 128));
            aus.push_back(q[i]);
            i += j;
            continue;
        }
        while (j < 127 && i + j < n && q[i + j] != q[i + j - 1]) ++j;
        // The six bytes A A B C C C become 4, A A B C and then 2, C C: the literal stops before
        // the second C, and the two left over are too few for a run.
        aus.push_back(UInt8(j));
        aus.insert(aus.end(), q + i, q + i + j);
        i += j;
    }
    return aus;
}

// With probe set the extension must be WBM or WBMP; without it the contents alone decide. This
// matters because a leading zero byte says little about a file.
Boolean Wbmpauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool probe, SInt32 modus,
                      Prozentdialogrec* prozent) {
    using namespace pvwap;
    (void)prozent;
    if (!bild || !puffer) return false;
    const Str255 endung = pv::legacy::Endung(dateiname);
    if (probe && !(endung == "WBM") && !(endung == "WBMP")) return false;
    const Quellbytes d(puffer, laenge);
    // Four bytes are the least possible: two of header and one each for width and height.
    if (laenge < 4 || d.B(0) != 0) return false;
    SInt64 pos = 2;
    const SInt64 breite = Mehrbytezahl(d, pos);
    // The height is read from where the width ended, so it is skipped if the width failed; both
    // cases end at the next test.
    const SInt64 hoehe = breite > 0 ? Mehrbytezahl(d, pos) : -1;
    if (breite <= 0 || hoehe <= 0) return false;
    const SInt64 zeile = (breite + 7) / 8;
    // The product is formed in 64 bits. Two 31-bit sizes cannot overflow it, so huge sizes in a
    // small file are refused before memory is asked for.
    if (!d.Hat(pos, zeile * hoehe)) return false;
    Zaehler_starten(bild);
    Standardfarbpalettesetzen(1, bild->Bildpalette);
    Zeilenpuffer z;
    bool ok = z.Anlegen(SInt32(breite), SInt32(hoehe), SInt32(zeile), modus);
    if (ok) {
        std::memcpy(z.daten.data(), d.p + pos, z.daten.size());
        // The file has 1 for white, the picture built here has 1 for black, so all bits are turned
        // over. Wbmpeinpacken does the same on the way out.
        for (UInt8& b : z.daten) b = UInt8(~b);
        ok = pv::legacy::Bildmachen(bild, z, 1, modus);
    }
    // Files too short for their rows were refused above.
    if (ok) pv::reading::NoteWholePicture();
    return pv::legacy::Lesenabschliessen(bild, ok, kStrwbmp, FourCC("WBMP"));
}

// Both notes just inform, and the writing goes on after them. The function passed to
// Einbitdateischreiben supplies the contents of the file from the one-bit picture it is given.
bool Wbmpeinpacken(GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus) {
    using namespace pvwap;
    if (!quelle || breite <= 0 || hoehe <= 0) return false;
    const Str255 name(ziel.name);
    if (PrvGetPixelDepth(quelle) != 1) pv::services::Notealrtausfuehren(kNotewbmpschwarzweiss, name.data, modus);
    const SInt32 zeile = (breite + 7) / 8;
    // The 4 stands for the header with one-byte sizes, which holds for widths and heights up to
    // 127: 96 x 64 comes to 772 bytes.
    if (SInt64(hoehe) * zeile + 4 > kWbmpgrenze) pv::services::Notealrtausfuehren(kNotewbmpgross, name.data, modus);
    return pv::legacy::Einbitdateischreiben(quelle, breite, hoehe, ziel, FourCC("WBMP"), modus,
                                            [&](GWorldPtr sw, pv::raster::Schreibpuffer& aus) {
                                                aus.Byte(0), aus.Byte(0);
                                                Mehrbyteschreiben(aus, UInt32(breite));
                                                Mehrbyteschreiben(aus, UInt32(hoehe));
                                                // The inverted row goes into a buffer of its own, so
                                                // the one-bit picture stays unchanged.
                                                std::vector<UInt8> umgekehrt(static_cast<std::size_t>(zeile));
                                                for (SInt32 y = 0; y < hoehe && aus.ok(); ++y) {
                                                    const UInt8* q = Zeilenanfang(sw, y);
                                                    for (SInt32 i = 0; i < zeile; ++i)
                                                        umgekehrt[std::size_t(i)] = UInt8(~q[i]);
                                                    aus.Bytes(umgekehrt.data(), umgekehrt.size());
                                                }
                                            });
}

Boolean Pgc_pgf_auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                          Prozentdialogrec* prozent) {
    using namespace pvwap;
    (void)prozent;
    if (!bild || !puffer) return false;
    const Quellbytes d(puffer, laenge);
    const Str255 endung = pv::legacy::Endung(dateiname);
    // A packed screen has a three-byte signature. A raw one has none, so besides the extension its
    // length must be exactly that of a screen.
    const bool pgc = endung == "PGC" && laenge >= 3 && d.B(0) == 'P' && d.B(1) == 'G' && d.B(2) == 1;
    if (!pgc && !(endung == "PGF" && laenge == kPortbytes)) return false;
    Zaehler_starten(bild);
    Standardfarbpalettesetzen(1, bild->Bildpalette);
    Zeilenpuffer z;
    bool ok = z.Anlegen(kPortbreite, kPorthoehe, kPortzeile, modus);
    if (ok && !pgc) d.Kopieren(0, z.daten.data(), kPortbytes);
    if (ok && pgc) {
        // n counts the screen bytes filled so far. The loop ends when the screen is full or the
        // data runs out; a short file is still accepted.
        SInt32 n = 0;
        for (SInt64 pos = 3; pos < laenge && n < kPortbytes;) {
            const UInt8 b = d.B(pos++);
            if (b & 0x80) {
                if (pos >= laenge) break;
                // The count is cut to what is left of the screen, so a run that is too long cannot
                // write past the buffer. 0x85 0xFF puts down five bytes of 0xFF.
                const SInt32 k = std::min<SInt32>(b - 128, kPortbytes - n);
                std::memset(z.daten.data() + n, d.B(pos++), std::size_t(k));
                n += k;
            } else {
                // A literal is limited twice: by the room on the screen and by the bytes left in
                // the file.
                const SInt32 k = SInt32(std::min<SInt64>({SInt64(b), kPortbytes - n, laenge - pos}));
                std::memcpy(z.daten.data() + n, d.p + pos, std::size_t(k));
                n += k;
                // Moves on by the stated count, not the copied one. If the literal was cut short
                // by the file, pos lands past the end and the loop stops.
                pos += b;
            }
        }
    }
    return pv::legacy::Lesenabschliessen(bild, ok && pv::legacy::Bildmachen(bild, z, 1, modus), kStrpgc,
                                         FourCC("PGCF"));
}

// There are no size parameters because the screen is always 240 x 64.
bool Pgceinpacken(GWorldPtr quelle, const FSSpec& ziel, SInt32 modus) {
    using namespace pvwap;
    if (!quelle) return false;
    if (PrvGetPixelDepth(quelle) != 1)
        pv::services::Notealrtausfuehren(kNotepgcschwarzweiss, Str255(ziel.name).data, modus);
    return pv::legacy::Einbitdateischreiben(quelle, kPortbreite, kPorthoehe, ziel, FourCC("PGCF"), modus,
                                            [&](GWorldPtr sw, pv::raster::Schreibpuffer& aus) {
                                                // The rows are first put together without gaps,
                                                // since rows in a picture buffer may be longer than
                                                // 30 bytes. Runs can then cross from one row to the
                                                // next: a blank screen packs into 16 runs, 32 bytes
                                                // behind the signature.
                                                std::vector<UInt8> schirm(kPortbytes);
                                                for (SInt32 y = 0; y < kPorthoehe; ++y)
                                                    std::memcpy(&schirm[std::size_t(y) * kPortzeile],
                                                                Zeilenanfang(sw, y), kPortzeile);
                                                aus.Byte('P'), aus.Byte('G'), aus.Byte(1);
                                                const std::vector<UInt8> gepackt = Pgcpacken(schirm.data(), kPortbytes);
                                                aus.Bytes(gepackt.data(), gepackt.size());
                                            });
}
