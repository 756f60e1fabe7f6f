// BSB/KAP raster charts: the text header and the run-length rows are decoded
// by the chart codec; this reader makes the 8-bit image, keeps the header
// text in the comment and names the format.
#include <cstring>

#include "bridges/PrvGWorld.h"
#include "codecs/Kap.h"
#include "formats/raster1/Raster1Readers.h"
#include "foundation/Geometry.h"
#include "foundation/Offscreen.h"
#include "foundation/Strings.h"
#include "metadata/Comments.h"
#include "records/Bildrec.h"

Boolean Kapauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent) {
    (void)modus;
    (void)prozent;
    if (!bild || !puffer || laenge <= 0) return false;
    Str255 endung;
    Endunguppercaseholen(dateiname, endung);
    if (!(endung == "BSB") && !(endung == "KAP")) return false;
    const auto* daten = reinterpret_cast<const UInt8*>(puffer);
    UInt8 rot[256] = {}, gruen[256] = {}, blau[256] = {};
    SInt32 breite = 0, hoehe = 0, tiefe = 0, kopflaenge = 0;
    if (!KapParseHeader(daten, laenge, breite, hoehe, tiefe, rot, gruen, blau, kopflaenge)) return false;
    for (int k = 0; k < 255; ++k) Rgb8bitsetzen(bild->Bildpalette[k], rot[k], gruen[k], blau[k]);
    if (Prvnewgworldandctab(&bild->Bildgworld, breite, hoehe, 8, bild->Bildpalette, &bild->Bildfarbtabelle) != noErr ||
        !bild->Bildgworld) {
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        return false;
    }
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = 8;
    {
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild->Bildgworld));
        const SInt32 zeilenbytes = PrvGetRowBytes(bild->Bildgworld);
        for (SInt32 y = 0; y < hoehe; ++y) {
            UInt8* zeile = basis + SInt64(y) * zeilenbytes;
            // A row whose index entry or data is damaged stays cleared.
            std::memset(zeile, 0, std::size_t(breite));
            KapDecodeRow(daten, laenge, y, zeile, breite, tiefe);
        }
    }
    Kommentarergaenzen(daten, kopflaenge, true, bild->Kommentarhdl, false);
    bild->Formatname = Str255("BSB/KAP");
    bild->Formatcode = FourCC(".BSB");
    return true;
}
