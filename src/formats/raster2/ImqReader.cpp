// Compressed IMQ planetary images: always 800 x 800 grey pixels, expanded
// by the codec modules' IMQ decompressor.
#include <vector>

#include "codecs/PlanetaryImages.h"
#include "formats/raster2/Raster2Readers.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/Strings.h"
#include "bridges/PrvGWorld.h"
#include "records/Bildrec.h"

namespace {
constexpr SInt16 kStrimq = 706;
}  // namespace

Boolean Imqauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent) {
    (void)prozent;
    if (!bild || !puffer || laenge <= 0) return false;
    Str255 endung;
    Endunguppercaseholen(dateiname, endung);
    // No signature in the data is looked at, so the extension decides, and a file with another one
    // is turned away before any memory is taken.
    if (!(endung == "IMQ")) return false;
    std::vector<UInt8> pixel;
    try {
        // 800 x 800 at one byte a pixel makes 640000 bytes, preset to 0.
        pixel.assign(std::size_t(kImqSide) * kImqSide, 0);
    } catch (...) {
        Systemalrtausfuehren(memFullErr, dateiname, modus);
        return false;
    }
    // A result of 0 ends the reading without an alert and before anything in `bild` has been
    // changed.
    if (ImqDecompress(reinterpret_cast<const UInt8*>(puffer), laenge, pixel.data()) == 0) return false;
    Zaehler_starten(bild);
    Graustufenpalettesetzen(bild->Bildpalette, 8, false);
    // The last argument is the length of a row in bytes, which at 8 bits a pixel equals the width.
    const SInt32 status = PrvNewGWorldFromData(&bild->Bildgworld, &bild->Bildfarbtabelle, kImqSide, kImqSide, 8,
                                               bild->Bildpalette, pixel.data(), kImqSide);
    Zaehler_stoppen(bild);
    if (status != 0 || !bild->Bildgworld) {
        // Either of the two may have been made before the failure, so both are released.
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        Systemalrtausfuehren(memFullErr, dateiname, modus);
        return false;
    }
    // The description is filled in after the last step that can fail.
    bild->Bildbreite = kImqSide;
    bild->Bildhoehe = kImqSide;
    bild->Bildtiefe = 8;
    bild->Formatcode = FourCC("IMQ ");
    Stringholen(kStrimq, bild->Formatname);
    return true;
}
