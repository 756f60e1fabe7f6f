#include "formats/imported/ImportedReaders.h"

#include <algorithm>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvImageIO.h"
#include "formats/tiffjpeg/JpegLosslessDetail.h"
#include "formats/tiffjpeg/JpegMarkers.h"
#include "formats/tiffjpeg/MultiPageTiff.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/ProgressDialog.h"
#include "foundation/WholePicture.h"
#include "processing/AlphaChannel.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kMeldungbildbeschaedigt = 601;  // list 400: the image file is damaged

// The file's EXIF block goes with the picture as a JPEG's does: shown with
// its info and written by every save that writes EXIF. The libraries turn a
// HEIF picture by its transforms and a JPEG XL one by its orientation, so
// those pixels stand upright and the EXIF that goes along says 1 (a viewer
// would turn them again); a WebP picture stands as stored and keeps its
// orientation, which the open then applies as it does a JPEG's.
void Exifbeilegen(Bildrec* bild, const UInt8* daten, std::size_t laenge, PrvImportKind art, SInt32 modus) {
    std::vector<UInt8> block;
    bool gefunden = false;
    switch (art) {
        case PrvImportKind::webp: gefunden = PrvWebpExifBlock(daten, laenge, block); break;
        case PrvImportKind::heif: gefunden = PrvHeifExifBlock(daten, laenge, block); break;
        case PrvImportKind::jpegxl: gefunden = PrvJxlExifBlock(daten, laenge, block); break;
        default: break;
    }
    if (!gefunden || block.size() < 8 || block.size() > 0x7FFFFFF0) return;
    if (art != PrvImportKind::webp) pv::jpeg::detail::ResetTiffOrientation(block.data(), block.size());
    std::vector<UInt8> payload{'E', 'x', 'i', 'f', 0, 0};
    payload.insert(payload.end(), block.begin(), block.end());
    Exifpayloaduebernehmen(bild, payload.data(), SInt64(payload.size()), modus);
}

Boolean Importieren(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                    Prozentdialogrec* prozent, PrvImportKind art, const char* formatname, OSType formatcode,
                    Seitenzaehlerrec* seite = nullptr) {
    if (!bild || !puffer || laenge <= 0) return false;
    if (PrvImportKindOf(puffer, std::size_t(laenge)) != art) return false;

    Zaehler_starten(bild);
    // The frames of an animation are pages: the one chosen is read.
    const SInt32 bilder = art == PrvImportKind::webp ? PrvImageDataCount(puffer, std::size_t(laenge)) : 1;
    SInt32 seiten = bilder, index = 0;
    Seitebestimmen(seiten, index, modus, seite);
    index = std::clamp(index, SInt32(0), std::max(bilder - 1, SInt32(0)));
    GWorldPtr gw = nullptr;
    SInt16 tiefe = 0;
    SInt32 breite = 0, hoehe = 0;
    bool alpha = false;
    const OSErr err =
        PrvImportImageDataAt(puffer, std::size_t(laenge), index, &gw, &tiefe, &breite, &hoehe, &alpha);
    if (err != noErr || !gw) {
        if (gw) PrvDisposeGWorld(&gw);
        Zaehler_stoppen(bild);
        if (err == noErr || err == kPrvImageUndecodable)
            ALRTOK(kMeldungbildbeschaedigt, dateiname, Str255(), modus);
        else
            Systemalrtausfuehren(err, Str255(), modus);
        return false;
    }
    CTabHandle farben = nullptr;
    if (PrvNewCTab(bild->Bildpalette, &farben, 32) != noErr) {
        PrvDisposeGWorld(&gw);
        Zaehler_stoppen(bild);
        Systemalrtausfuehren(memFullErr, Str255(), modus);
        return false;
    }
    bild->Formatname = Str255(formatname);
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = tiefe;
    bild->Bildgworld = gw;
    bild->Bildfarbtabelle = farben;
    bild->Formatcode = formatcode;
    bild->Seitenanzahl = bilder >= 2 ? seiten : 0;
    bild->Seitenindex = bilder >= 2 && seiten > 1 ? index : 0;
    // Transparency goes into the image's channel, as the PNG reader keeps it.
    if (alpha)
        Alphakanalausbyte0(bild->Bildgworld, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, modus,
                           false);
    Exifbeilegen(bild, reinterpret_cast<const UInt8*>(puffer), std::size_t(laenge), art, modus);
    ProzentZahlSetzen(prozent, 100);
    Zaehler_stoppen(bild);
    // The libraries decode a picture whole or not at all: data that ends
    // early or is damaged was refused above.
    pv::reading::NoteWholePicture();
    return true;
}

}  // namespace

Boolean Webpauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                      Prozentdialogrec* prozent, Seitenzaehlerrec* seite) {
    return Importieren(bild, puffer, laenge, dateiname, modus, prozent, PrvImportKind::webp, "WebP", FourCC("WEBP"),
                       seite);
}

Boolean Heifauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                      Prozentdialogrec* prozent) {
    return Importieren(bild, puffer, laenge, dateiname, modus, prozent, PrvImportKind::heif, "HEIF", FourCC("heic"));
}

Boolean Jxlauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent) {
    return Importieren(bild, puffer, laenge, dateiname, modus, prozent, PrvImportKind::jpegxl, "JPEG XL",
                       FourCC("JXL "));
}

Boolean Exrauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                     Prozentdialogrec* prozent) {
    return Importieren(bild, puffer, laenge, Str255(datei.name), modus, prozent, PrvImportKind::openexr, "OpenEXR",
                       FourCC("EXR "));
}
