// TIM textures: 4-bit and 8-bit pixels with a colour look-up table, and
// 16-bit direct colour. Colours are 1:5:5:5 words with red in the low five
// bits; 4-bit rows hold their left pixel in the low nibble of each byte.
// Tables and rows that reach past the data are cut where the data ends.
#include <algorithm>

#include "formats/core/Pixmaputil.h"
#include "formats/raster2/LegacyRows.h"
#include "formats/raster2/Raster2Readers.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "records/Bildrec.h"

namespace pvtim {

constexpr SInt16 kStrtimlesen = 563, kStrtim = 564;

inline UInt8 Fuenfbit(UInt32 v) {
    return UInt8((v & 31) * 8 + (v & 31) / 4);
}

}  // namespace pvtim

Boolean Timauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    using namespace pvtim;
    if (!bild || !puffer || laenge < 20) return false;
    const pv::legacy::Quellbytes d(puffer, laenge);
    const UInt32 art = d.W32be(4);
    if (d.W32be(0) != 0x10000000 || (art != 0x08000000 && art != 0x09000000 && art != 0x02000000)) return false;
    Zaehler_starten(bild);
    SInt64 pos = 12;
    if (art != 0x02000000) {
        // The table block: position, width and height (when the block's
        // length leaves room), the colours, the pixel block's length.
        const SInt64 l = d.W32le(8);
        SInt64 c = l - 4;
        pos += 4;
        if (c > 4) pos += 2, c = l - 6;
        if (c > 4) pos += 2, c = l - 8;
        const SInt64 farben = c > 4 ? (c - 4 + 1) / 2 : 0;
        if (!d.Hat(pos, 2 * farben + 4 + 8)) {
            Zaehler_stoppen(bild);
            return false;
        }
        for (SInt64 i = 0; i < std::min<SInt64>(farben, 256); ++i) {
            const UInt32 v = d.W16le(pos + 2 * i);
            Rgb8bitsetzen(bild->Bildpalette[i], Fuenfbit(v), Fuenfbit(v >> 5), Fuenfbit(v >> 10));
        }
        pos += 2 * farben + 4;
    }
    const SInt32 w = SInt32(d.W16le(pos + 4)), h = SInt32(d.W16le(pos + 6));
    pos += 8;
    if (w <= 0 || h <= 0 || pos > laenge) {
        Zaehler_stoppen(bild);
        return false;
    }
    Infotitelausgebennr(prozent, kStrtimlesen);
    const SInt16 tiefe = art == 0x08000000 ? 4 : art == 0x09000000 ? 8 : 16;
    const SInt32 breite = tiefe == 4 ? w * 4 : tiefe == 8 ? w * 2 : w;
    const SInt32 quellzeile = w * 2;
    pv::legacy::Zeilenpuffer z;
    if (!z.Anlegen(breite, h, quellzeile, modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    d.Kopieren(pos, z.daten.data(), SInt64(quellzeile) * h);
    if (tiefe == 4) {
        for (UInt8& b : z.daten) b = UInt8(b << 4 | b >> 4);
    } else if (tiefe == 16) {
        for (std::size_t i = 0; i + 1 < z.daten.size(); i += 2) {
            const UInt32 v = UInt32(z.daten[i]) | UInt32(z.daten[i + 1]) << 8;
            const UInt32 x = (v & 0x1F) << 10 | (v & 0x3E0) | ((v >> 10) & 0x1F);
            z.daten[i] = UInt8(x >> 8), z.daten[i + 1] = UInt8(x);
        }
    }
    return pv::legacy::Lesenabschliessen(bild, pv::legacy::Bildmachen(bild, z, tiefe, modus), kStrtim, FourCC("TIM "));
}
