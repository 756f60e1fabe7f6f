// MAG pictures (version 2, 16 or 256 colours): the picture is a sequence of
// 16-bit units, each given literally or copied from one of fifteen nearby
// units, chosen by 4-bit flags stored as row-to-row differences in two bit
// streams. Missing data reads as 0; copy references before the first unit
// give 0. A picture far larger than its flag stream can cover is refused as
// damaged.
#include <algorithm>
#include <vector>

#include "formats/core/Pixmaputil.h"
#include "formats/raster1/RasterFrame.h"
#include "formats/raster2/LegacyRows.h"
#include "formats/raster2/Raster2Readers.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "records/Bildrec.h"

namespace pvmag {

constexpr SInt16 kStrmaglesen = 513, kStrmag = 514;

// Copy references of the flags 1 to 15: units to the left, rows up.
constexpr SInt32 kMagdx[16] = {0, 1, 2, 4, 0, 1, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0};
constexpr SInt32 kMagdy[16] = {0, 0, 0, 0, 1, 1, 2, 2, 2, 4, 4, 4, 8, 8, 8, 16};

}  // namespace pvmag

Boolean Magauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    using namespace pvmag;
    if (!bild || !puffer) return false;
    const pv::legacy::Quellbytes d(puffer, laenge);
    if (!d.Gleich(0, "MAKI02  ")) return false;
    SInt64 h = 8;
    while (h < laenge && d.B(h) != 0x1A) ++h;
    if (h >= laenge) return false;
    ++h;
    const bool farben256 = (d.B(h + 3) & 0x80) != 0;
    const SInt32 links = SInt16(d.W16le(h + 4)), oben = SInt16(d.W16le(h + 6));
    const SInt32 rechts = SInt16(d.W16le(h + 8)), unten = SInt16(d.W16le(h + 10));
    const SInt64 flaga = h + d.W32le(h + 12), flagb = h + d.W32le(h + 16), einheiten = h + d.W32le(h + 24);
    const SInt16 tiefe = farben256 ? 8 : 4;
    const SInt32 raster = farben256 ? 4 : 8;
    const SInt32 breite = (rechts & ~(raster - 1)) + raster - (links & ~(raster - 1));
    const SInt32 hoehe = unten - oben + 1;
    if (breite <= 0 || hoehe <= 0) return false;
    Zaehler_starten(bild);
    Infotitelausgebennr(prozent, kStrmaglesen);
    for (SInt32 i = 0; i < (1 << tiefe); ++i) {
        const SInt64 p = h + 32 + 3 * SInt64(i);
        Rgb8bitsetzen(bild->Bildpalette[i], d.B(p + 1), d.B(p), d.B(p + 2));
    }
    const SInt32 jezeile = farben256 ? breite / 2 : breite / 4;  // units a row
    const SInt32 flagbytes = jezeile / 2;
    // Each bit of flag stream A stands for one flag byte, two units of 16
    // bits: a picture far larger than the stream from its start to the end
    // of the file can cover is refused as damaged before its buffer is made.
    const SInt64 zeilenbytes = Bpsbestimmen(tiefe, breite);
    if (!pv::raster::Datenreichen(zeilenbytes, hoehe, std::max<SInt64>(0, laenge - flaga) * 8 * 4, modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    pv::legacy::Zeilenpuffer z;
    if (!z.Anlegen(breite, hoehe, Bpsbestimmen(tiefe, breite), modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    // The flags: a byte from stream B where stream A has a set bit, then
    // each row XORed with the row above.
    std::vector<UInt8> flags(std::size_t(flagbytes) * std::size_t(hoehe), 0);
    SInt64 bpos = flagb;
    for (std::size_t i = 0; i < flags.size(); ++i)
        if ((d.B(flaga + SInt64(i / 8)) >> (7 - i % 8)) & 1) flags[i] = d.B(bpos++);
    for (SInt32 y = 1; y < hoehe; ++y)
        for (SInt32 i = 0; i < flagbytes; ++i)
            flags[std::size_t(y) * flagbytes + i] ^= flags[std::size_t(y - 1) * flagbytes + i];
    // The units, one gap-free sequence over all rows.
    UInt8* einheit = z.daten.data();
    const SInt64 gesamt = SInt64(jezeile) * hoehe;
    SInt64 upos = einheiten;
    for (SInt64 n = 0; n < gesamt; ++n) {
        const UInt8 fb = flags[std::size_t(n / 2)];
        const UInt8 flag = (n & 1) ? fb & 15 : fb >> 4;
        UInt8* ziel = einheit + 2 * n;
        if (flag == 0) {
            ziel[0] = d.B(upos), ziel[1] = d.B(upos + 1);
            upos += 2;
        } else {
            const SInt64 quelle = n - kMagdx[flag] - SInt64(kMagdy[flag]) * jezeile;
            if (quelle >= 0) ziel[0] = einheit[2 * quelle], ziel[1] = einheit[2 * quelle + 1];
        }
    }
    return pv::legacy::Lesenabschliessen(bild, pv::legacy::Bildmachen(bild, z, tiefe, modus), kStrmag, FourCC("MAG!"));
}
