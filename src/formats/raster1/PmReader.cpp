// The PM reader: seven 32-bit words in the file's byte order ("VIEW" big-
// endian, "WEIV" little-endian): magic, planes, rows, columns, bands, form
// (0x8001 bytes, 0x8003 four bytes a pixel) and comment length, then the
// samples from offset 28. Several planes of bytes are red, green and blue
// one after another; one plane gives grey. Samples beyond the data are 0;
// a picture far larger than its data is refused as damaged.

#include <algorithm>
#include <cstring>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster1/RasterFrame.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "platform/bytes/ByteReader.h"
#include "platform/graphics/ImageFiles.h"
#include "records/Bildrec.h"

namespace {
constexpr SInt16 kStrpmlesen = 285;  // progress title
constexpr SInt16 kStrpmname = 286;   // "PM"
constexpr SInt32 kPmkopf = 28;
}  // namespace

Boolean Pmauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge < kPmkopf) return false;
    const UInt8* d = reinterpret_cast<const UInt8*>(puffer);
    bool klein;
    if (std::memcmp(d, "WEIV", 4) == 0) klein = true;
    else if (std::memcmp(d, "VIEW", 4) == 0) klein = false;
    else return false;
    pv::bytes::ByteReader r(puffer, std::size_t(laenge), klein);
    r.skip(4);
    const SInt32 ebenen = r.s32(), hoehe = r.s32(), breite = r.s32();
    r.s32();
    const UInt32 form = r.u32();
    if (ebenen < 1 || hoehe < 1 || breite < 1 || hoehe > 0xFFFF || breite > 0xFFFF) return false;
    if (pv::graphics::PictureTooLarge(breite, hoehe)) return false;
    const bool farbig = form == 0x8003 || ebenen > 1;
    // The samples are stored as they are: a picture far larger than the
    // data is refused as damaged before its buffer is made.
    const SInt64 reihenbytes = SInt64(breite) * (form == 0x8003 ? 4 : farbig ? 3 : 1);
    if (!pv::raster::Datenreichen(reihenbytes, hoehe, laenge - kPmkopf, modus)) return false;
    const SInt16 tiefe = farbig ? 32 : 8;
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = tiefe;
    Graustufenpalettesetzen(bild->Bildpalette, 8, false);
    Infotitelausgebennr(prozent, kStrpmlesen);
    if (!Leerbildpuffermachen(bild, breite, hoehe, tiefe, modus)) return false;
    Zaehler_starten(bild);
    auto byte = [&](UInt64 o) -> UInt8 { return o < UInt64(laenge) ? d[o] : 0; };
    const UInt64 ebene = UInt64(breite) * UInt64(hoehe);
    const SInt32 zeile = breite * tiefe / 8;
    for (SInt32 y = 0; y < hoehe; ++y) {
        UInt8* z = Zeilenanfang(bild->Bildgworld, y);
        for (SInt32 x = 0; x < breite; ++x) {
            const UInt64 i = UInt64(y) * UInt64(breite) + UInt64(x);
            if (form == 0x8003) {
                const UInt64 o = kPmkopf + 4 * i;
                z[4 * x] = 0;
                z[4 * x + 1] = byte(o + (klein ? 3 : 0));
                z[4 * x + 2] = byte(o + (klein ? 2 : 1));
                z[4 * x + 3] = byte(o + (klein ? 1 : 2));
            } else if (form == 0x8001 && farbig) {
                z[4 * x] = 0;
                z[4 * x + 1] = byte(kPmkopf + i);
                z[4 * x + 2] = byte(kPmkopf + ebene + i);
                z[4 * x + 3] = byte(kPmkopf + 2 * ebene + i);
            }
        }
        if (!(form == 0x8003 || (form == 0x8001 && farbig)))
            for (SInt32 j = 0; j < zeile; ++j) z[j] = byte(kPmkopf + UInt64(y) * UInt64(zeile) + UInt64(j));
    }
    PrvUnlockGWorld(bild->Bildgworld);
    Stringholen(kStrpmname, bild->Formatname);
    bild->Formatcode = FourCC("PMpm");
    Zaehler_stoppen(bild);
    // The bytes the samples take: four a pixel, three planes, or the rows as
    // they are.
    const UInt64 noetig = form == 0x8003 ? 4 * ebene : form == 0x8001 && farbig ? 3 * ebene : UInt64(zeile) * UInt64(hoehe);
    pv::raster::Vollstaendigkeitmelden(kPmkopf + noetig > UInt64(laenge), modus);
    return true;
}
