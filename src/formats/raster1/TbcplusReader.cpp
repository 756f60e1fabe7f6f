// The TBC+ frame reader: "P422", width and field height (32-bit big-endian),
// the rows from offset 52, 2 x width bytes each, first the field of the odd
// image rows, then that of the even ones. Two pixels share four bytes:
// luma, Cr, luma, Cb. Samples beyond the data count as 0; the last pixel of
// an odd width takes the chroma of its own pair.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/Raster1Readers.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "platform/bytes/ByteReader.h"
#include "platform/graphics/ImageFiles.h"
#include "records/Bildrec.h"

namespace {
constexpr SInt16 kStrtbcname = 794;   // "TBC+"
constexpr SInt16 kStrtbclesen = 795;  // progress title
constexpr UInt64 kTbcdaten = 52;

SInt32 Tbcrund(double v) { return SInt32(std::lround(v)); }
UInt8 Tbcbegrenzt(SInt32 v) { return UInt8(std::clamp(v, 0, 255)); }
}  // namespace

Boolean Tbcplusauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                         Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge < 12 || std::memcmp(puffer, "P422", 4) != 0) return false;
    pv::bytes::ByteReader r(puffer, std::size_t(laenge));
    r.skip(4);
    const UInt32 breite = r.u32be(), feld = r.u32be();
    if (breite < 1 || feld < 1 || breite > 0xFFFF || feld > 0x7FFF) return false;
    const UInt64 hoehe = 2 * UInt64(feld);
    if (2 * UInt64(breite) * hoehe + 8 >= UInt64(laenge)) return false;
    if (SInt64(breite) * SInt64(hoehe) > pv::graphics::MaxImagePixels()) return false;
    Infotitelausgebennr(prozent, kStrtbclesen);
    bild->Bildbreite = SInt32(breite);
    bild->Bildhoehe = SInt32(hoehe);
    bild->Bildtiefe = 32;
    bool ok = Leerbildpuffermachen(bild, SInt32(breite), SInt32(hoehe), 32, modus);
    if (ok) {
        Zaehler_starten(bild);
        const UInt8* d = reinterpret_cast<const UInt8*>(puffer);
        auto byte = [&](UInt64 o) -> SInt32 { return o < UInt64(laenge) ? d[o] : 0; };
        UInt64 pos = kTbcdaten;
        for (UInt64 i = 0; i < hoehe; ++i) {
            const UInt64 zeile = i < feld ? 2 * i + 1 : 2 * (i - feld);
            UInt8* z = Zeilenanfang(bild->Bildgworld, SInt32(zeile));
            SInt32 cr = 128, cb = 128;
            for (UInt32 x = 0; x < breite; ++x, pos += 2) {
                const SInt32 y = byte(pos);
                if (!(x & 1)) cr = byte(pos + 1), cb = byte(pos + 3);
                const SInt32 rot = y + Tbcrund(1.402 * (cr - 128));
                const SInt32 blau = y + Tbcrund(1.772 * (cb - 128));
                const SInt32 gruen = Tbcrund((y - 0.114 * blau - 0.299 * rot) / 0.587);
                z[4 * x] = 0;
                z[4 * x + 1] = Tbcbegrenzt(rot);
                z[4 * x + 2] = Tbcbegrenzt(gruen);
                z[4 * x + 3] = Tbcbegrenzt(blau);
            }
            bool gestoppt = false;
            Prozentzahlsetzenmitabbrechen(prozent, SInt16((i + 1) * 100 / hoehe), false, gestoppt);
        }
        PrvUnlockGWorld(bild->Bildgworld);
        Zaehler_stoppen(bild);
    }
    Stringholen(kStrtbcname, bild->Formatname);
    bild->Formatcode = FourCC(".TBC");
    (void)dateiname;
    return ok;
}
