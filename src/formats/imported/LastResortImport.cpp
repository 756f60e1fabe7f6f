// The last-resort reader: a file that no reader of the application took (or
// one opened as a "QuickTime image") goes to the system's importers. The
// image-reading service is the importer bridge (bridges/PrvImageIO.h); the
// movie library's graphics importers, the second try, do not exist here,
// so what the bridge cannot read is refused without a message and the open
// routine reports it.
#include "formats/imported/LastResortImport.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvImageIO.h"
#include "formats/core/LaterCoreReaders.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kMeldungquicktimebild = 75;  // list 400: a QuickTime image file, importers off
constexpr SInt16 kMeldungflashpix = 90;       // list 400: a FlashPix file, importers off

// The movie library's version in its major/minor half (0x0710 for 7.1):
// none here.
constexpr SInt32 kQuicktimeversion = 0;

Str255 Endung(const FSSpec& datei) {
    Str255 endung;
    Endunguppercaseholen(Str255(datei.name), endung);
    return endung;
}

}  // namespace

Boolean Mitquicktimeauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, OSType dateityp, bool probe,
                              SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild) return false;
    const Str255 endung = Endung(datei);
    const std::string_view e = endung.view();

    // FlashPix goes to the importers only from version 4 of the movie
    // library on.
    const bool flashpix = dateityp == FourCC("FPix") || e == "FPX";
    const bool flashpixlesbar = flashpix && kQuicktimeversion > 0x03FF;

    // Formats with readers of their own elsewhere, and JPEG data.
    if (e == "OIB" || e == "ZVI" || e == "JPF") return false;
    if (puffer && laenge >= 3) {
        const auto* b = reinterpret_cast<const UInt8*>(puffer);
        if (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return false;
    }

    // Reached by the trial order, the importers are used only when the
    // settings allow it.
    const Parameterrec& p = pv::prefs::Settings();
    if (!(p.Openusequicktimeimporter == 1 || !probe || flashpixlesbar)) {
        const Str255 name(datei.name);
        if (dateityp == FourCC("qtif"))
            ALRTOK(kMeldungquicktimebild, name, Str255(), modus);
        else if (flashpix)
            ALRTOK(kMeldungflashpix, name, Str255(), modus);
        return false;
    }

    // The image-reading service: the whole image, or a reduced one where
    // a smaller image is enough.
    const bool verkleinert = modus == 3 || modus == 4;
    Zaehler_starten(bild);
    GWorldPtr gw = nullptr;
    CTabHandle farben = nullptr;
    SInt16 tiefe = 0;
    SInt32 breite = 0, hoehe = 0, hdpi = 72, vdpi = 72;
    const char* typ = nullptr;
    const OSErr err = PrvImportImageFile(datei, &gw, &farben, &tiefe, &breite, &hoehe, &hdpi, &vdpi, &typ,
                                         !verkleinert, 0, false, false);
    Zaehler_stoppen(bild);
    if (err != noErr || !gw) {
        // Nothing read it; no graphics importer follows.
        if (gw) PrvDisposeGWorld(&gw);
        if (farben) PrvDisposeCTab(&farben);
        return false;
    }
    bild->Bildgworld = gw;
    bild->Bildfarbtabelle = farben;
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = tiefe;
    bild->Aufloesungx = hdpi;
    bild->Aufloesungy = vdpi;
    bild->Formatname = Str255(typ ? typ : "");
    ProzentZahlSetzen(prozent, 100);
    return true;
}

Boolean Displaypreviewmitquicktime(const FSSpec& datei, const Rect& ziel) {
    if (Endung(datei).view() == "OIB") return false;
    if (pv::prefs::Settings().Browserusequicktimeforpreview == 0) return false;
    const SInt32 zielbreite = ziel.right - ziel.left, zielhoehe = ziel.bottom - ziel.top;
    if (zielbreite < 1 || zielhoehe < 1) return false;

    GWorldPtr gw = nullptr;
    SInt16 tiefe = 0;
    SInt32 breite = 0, hoehe = 0;
    const OSErr err = PrvImportImageFile(datei, &gw, nullptr, &tiefe, &breite, &hoehe, nullptr, nullptr, nullptr,
                                         false, std::max(zielbreite, zielhoehe), false, false);
    if (err != noErr || !gw) {
        if (gw) PrvDisposeGWorld(&gw);
        return false;
    }
    Rect quelle{0, 0, short(hoehe), short(breite)};
    Rect platz = quelle;
    AinBZentrierenMitScale(platz, ziel);
    GrafPtr port = nullptr;
    GetPort(&port);
    {
        pv::bridges::GWorldLock lock(gw);
        CopyBits(GetPortBitMapForCopyBits(gw), GetPortBitMapForCopyBits(port), &quelle,
                 &platz, srcCopy, nullptr);
    }
    PrvDisposeGWorld(&gw);
    return true;
}

Boolean Quicktime6da() { return kQuicktimeversion >= 0x0600; }
