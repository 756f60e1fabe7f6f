// DJ1000 camera files: 243 rows of 512 sensor bytes (124,416 bytes, up to
// 512 more tolerated), recognised by their size and, when readers are
// tried in turn, by the extension DAT. The codec modules' demosaic fills
// three planes; the image is their processed area, rows 1 to 241 and
// columns 10 to 509, 500 x 241 pixels.
#include <algorithm>
#include <cstring>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "codecs/Dj1000.h"
#include "formats/core/Pixmaputil.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kStrdj1000lesen = 631;
constexpr SInt16 kStrdj1000format = 632;
constexpr OSType kDj1000codetyp = FourCC("DJ10");

}  // namespace

Boolean Dj1000auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool probe, SInt32 modus,
                        Prozentdialogrec* prozent) {
    if (!bild || !puffer) return false;
    if (probe) {
        Str255 endung;
        Endunguppercaseholen(dateiname, endung);
        if (endung.str().substr(0, 3) != "DAT") return false;
    }
    if (laenge < 124416 || laenge > 124928) return false;
    Infotitelausgebennr(prozent, kStrdj1000lesen);
    std::vector<SInt16> ebenen(4 * std::size_t(pv::dj1000::kEbene));
    SInt16* rot = ebenen.data();
    SInt16* gruen = rot + pv::dj1000::kEbene;
    SInt16* blau = gruen + pv::dj1000::kEbene;
    Dj1000Interpolate(reinterpret_cast<const UInt8*>(puffer), rot, gruen, blau, blau + pv::dj1000::kEbene);
    const SInt32 breite = 500, hoehe = 241;
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = 32;
    if (!Leerbildpuffermachen(bild, breite, hoehe, 32, modus)) return false;
    GWorldPtr gw = bild->Bildgworld;
    for (SInt32 y = 0; y < hoehe; ++y) {
        UInt8* z = Zeilenanfang(gw, y);
        for (SInt32 x = 0; x < breite; ++x, z += 4) {
            const std::size_t i = std::size_t(y + 1) * pv::dj1000::kSchritt + std::size_t(x + 10);
            z[0] = 0;
            z[1] = UInt8(rot[i]);
            z[2] = UInt8(gruen[i]);
            z[3] = UInt8(blau[i]);
        }
    }
    PrvUnlockGWorld(gw);
    Stringholen(kStrdj1000format, bild->Formatname);
    bild->Formatcode = kDj1000codetyp;
    return true;
}
