// Formats this program recognises but does not read: AOL ART, LWF and LDF
// are named to the user; compound documents pass to the compound-file entry
// and on to the next reader. The LWF writer writes nothing.
#include <algorithm>

#include "bridges/PrvReaderHelpers.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster1/UnixFormats.h"
#include "foundation/Alerts.h"
#include "foundation/Strings.h"
#include "platform/ui/Dialogs.h"

namespace {

constexpr SInt16 kAlertaolart = 531;
constexpr SInt16 kMeldungwavelet = 268;

UInt16 Erstesworthholen(Ptr puffer, SInt32 laenge) {
    if (!puffer || laenge < 2) return 0;
    const UInt8* d = reinterpret_cast<const UInt8*>(puffer);
    return UInt16(d[0] << 8 | d[1]);
}

}  // namespace

Boolean Aolartauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus) {
    (void)bild;
    if (Erstesworthholen(puffer, laenge) == 0x4A47 && modus == 0) {
        const Str255 leer;
        ParamText(dateiname.data, leer.data, leer.data, leer.data);
        Alrtausfuehren(kAlertaolart, modus);
    }
    return false;
}

// Message 268 naming the file when `erkannt` holds for its upper-case extension and first word.
template <typename Test>
Boolean Waveletablehnen(Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus, Test erkannt) {
    Str255 endung;
    Endunguppercaseholen(dateiname, endung);
    if (erkannt(endung, Erstesworthholen(puffer, laenge))) ALRTOK(kMeldungwavelet, dateiname, Str255(), modus);
    return false;
}

Boolean Lwfauspacken(Bildrec*, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus, Prozentdialogrec*) {
    return Waveletablehnen(puffer, laenge, dateiname, modus,
                           [](const Str255& endung, UInt16 wort) { return endung == "LWF" || wort == 0x5756; });
}

Boolean Ldfauspacken(Bildrec*, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus, Prozentdialogrec*) {
    return Waveletablehnen(puffer, laenge, dateiname, modus,
                           [](const Str255& endung, UInt16 wort) { return endung == "LDF" && wort == 0x4949; });
}

Boolean Poi_auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge) {
    (void)bild;
    static const UInt8 kSignatur[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (puffer && laenge > 512 && std::equal(kSignatur, kSignatur + 8, reinterpret_cast<const UInt8*>(puffer)))
        PrvReadPOIFileSystem();
    return false;
}

Boolean Lwfeinpacken() {
    // The diagnostic log writes only when verbose console output is on.
    Diagnosezeileausgeben("Sorry LWF export is only supported in the X (cfm) and Classic version.");
    return false;
}
