// Icon-family files read into an image: the family's largest readable
// element (bridges/PrvIconFamily.h) as a 32-bit image whose transparency
// becomes the alpha channel.
#include "browser/IconPreviews.h"

#include "bridges/PrvGWorld.h"
#include "bridges/PrvIconFamily.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Palettes.h"
#include "foundation/WholePicture.h"
#include "platform/bytes/ByteReader.h"
#include "processing/AlphaChannel.h"
#include "records/Bildrec.h"

Boolean Icnsauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, bool alpha, SInt32 modus) {
    if (!bild || !puffer || laenge < 8) return false;
    // Only data that says it is a family and is no longer than what it says.
    const pv::bytes::ByteReader kopf(puffer, std::size_t(laenge));
    if (kopf.at(0).fourcc() != FourCC("icns") || kopf.at(4).u32be() > UInt32(laenge)) return false;
    Zaehler_starten(bild);
    GWorldPtr gw = nullptr;
    PrvIconFamilyWholeness ganz = PrvIconFamilyWholeness::unknown;
    if (PrvRenderIconFamily(puffer, std::size_t(laenge), &gw, &ganz) != noErr || !gw) {
        Zaehler_stoppen(bild);
        return false;
    }
    CTabHandle farben = nullptr;
    Standardfarbpalettesetzen(32, bild->Bildpalette);
    if (PrvNewCTab(bild->Bildpalette, &farben, 32) != noErr) {
        PrvDisposeGWorld(&gw);
        Zaehler_stoppen(bild);
        return false;
    }
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(gw, &breite, &hoehe);
    bild->Bildgworld = gw;
    bild->Bildfarbtabelle = farben;
    bild->Formatname = Str255("icns");
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = 32;
    bild->Formatcode = FourCC("icns");
    Alphakanalausbyte0(bild->Bildgworld, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, 1, alpha);
    Zaehler_stoppen(bild);
    if (ganz == PrvIconFamilyWholeness::whole) {
        pv::reading::NoteWholePicture();
    } else if (ganz == PrvIconFamilyWholeness::part) {
        constexpr SInt16 kIcnsmeldungbeschaedigt = 122;  // list 400: damaged, only what could be read is shown
        const Str255* datei = pv::alerts::ScopedLoadingFile::Current();
        ALRTOK(kIcnsmeldungbeschaedigt, datei ? *datei : Str255(), Str255(), modus);
        pv::reading::NotePartPicture();
    }
    return true;
}
