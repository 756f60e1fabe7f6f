// The FaceSaver reader: a text header of "key: value" lines starting with
// "FirstName", whose "PicData" line gives width, height and depth, then
// after the next line two hexadecimal digits per grey pixel (other
// characters are skipped), rows from the bottom of the picture upwards.
// Both cases of the hexadecimal letters are read, as the programs that
// write these files use either. The header becomes the image comment.
#include <algorithm>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/core/Rampuffer.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster1/RasterFrame.h"
#include "formats/raster1/UnixFormats.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "metadata/Comments.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kStrfacesaver = 1128;

SInt32 Facesaverziffer(UInt8 c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

Boolean Facesaverauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    (void)prozent;
    if (!bild || !puffer || laenge <= 200 || std::string_view(puffer, 9) != "FirstName") return false;
    SInt32 pos = 9;
    if (!Stringsuchen(puffer, pos, laenge, Str255("PicData"))) return false;
    pos += 9;
    const UInt8* d = reinterpret_cast<const UInt8*>(puffer);
    const SInt32 breite = Getinteger(d, pos, laenge, 10);
    const SInt32 hoehe = Getinteger(d, pos, laenge, 10);
    Getinteger(d, pos, laenge, 1);
    Crlfsuchen(puffer, pos, laenge);
    Crlfsuchen(puffer, pos, laenge);
    const SInt32 datenanfang = std::min(pos, laenge);
    if (breite <= 0 || hoehe <= 0) return false;
    Zaehler_starten(bild);
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = 8;
    Graustufenpalettesetzen(bild->Bildpalette, 8, false);
    if (!pv::raster::Bildpufferanlegen(bild, Str255(), modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    GWorldPtr gw = bild->Bildgworld;
    SInt32 p = datenanfang;
    for (SInt32 y = hoehe - 1; y >= 0 && p < laenge; --y) {
        UInt8* z = Zeilenanfang(gw, y);
        for (SInt32 x = 0; x < breite && p < laenge; ++x) {
            SInt32 wert = 0, ziffern = 0;
            while (ziffern < 2 && p < laenge) {
                const SInt32 z4 = Facesaverziffer(d[p++]);
                if (z4 >= 0) {
                    wert = wert * 16 + z4;
                    ++ziffern;
                }
            }
            z[x] = UInt8(wert);
        }
    }
    PrvUnlockGWorld(gw);
    Kommentarergaenzen(puffer, datenanfang, true, bild->Kommentarhdl, false);
    Stringholen(kStrfacesaver, bild->Formatname);
    bild->Formatcode = FourCC("FaSa");
    Zaehler_stoppen(bild);
    return true;
}
