// Opening Photo CD images through the access kit (PhotoCdKit.h): the image is
// read at the stored resolution (the base resolution when the image lacks
// it, else its first), converted to 32-bit pixels, its information put into
// comment lines, and the document made here.
#include <algorithm>
#include <string>
#include <vector>

#include "batch/FormatCodes.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvMemory.h"
#include "fileio/FormatDecision.h"
#include "formats/core/LaterCoreReaders.h"
#include "formats/core/PhotoCd.h"
#include "formats/photocd/PhotoCdKit.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "foundation/SmallUtilities.h"
#include "platform/files/Files.h"
#include "prefs/SettingsSnapshot.h"
#include "tools/Comments.h"
#include "windows/Bildrec.h"
#include "windows/NewImage.h"

namespace {

using namespace pv::photocd;

constexpr SInt16 kMeldungpcd = 18;
constexpr SInt16 kListepcdfehler = 6501;
constexpr SInt16 kStringpcdlesen = 468;
constexpr SInt16 kStringpcdformat = 469;
constexpr OSType kPcdcode = (OSType('P') << 24) | (OSType('C') << 16) | (OSType('D') << 8) | OSType('I');

// The level to open: the stored one when the image has it, else Base, else
// the first the image holds.
int Aufloesungwaehlen(UInt32 stufen, SInt32 gespeichert) {
    if (gespeichert >= 0 && gespeichert < kLevels && (stufen & (1u << gespeichert))) return int(gespeichert);
    if (stufen & (1u << kBaseLevel)) return kBaseLevel;
    for (int i = 0; i < kLevels; ++i)
        if (stufen & (1u << i)) return i;
    return -1;
}

void Zeile(std::string& kommentar, const char* schluessel, const std::string& wert) {
    if (wert.empty()) return;
    if (!kommentar.empty()) kommentar += '\r';
    kommentar += std::string(schluessel) + ": " + wert;
}

std::string Datum(UInt32 unixsekunden) {
    if (unixsekunden == 0) return {};
    Str255 text;
    Prvdatestring(pv::files::UnixToMacLocalSeconds(std::time_t(unixsekunden)), 0, text);
    return text.str();
}

void Kommentarschreiben(Bildrec* bild, const ImageInfo& info) {
    std::string k;
    Zeile(k, "SCANTIME", Datum(info.scanTime));
    Zeile(k, "MODTIME", Datum(info.modificationTime));
    Zeile(k, "MEDIATYPE", info.mediaType);
    Zeile(k, "SCANNERVENDOR", info.scannerVendor);
    Zeile(k, "SCANNERPRODID", info.scannerProduct);
    Zeile(k, "SCANNERFIRMREV", info.scannerFirmwareRevision);
    Zeile(k, "SCANNERFIRMDATE", info.scannerFirmwareDate);
    Zeile(k, "SCANNERSERIAL", info.scannerSerial);
    Zeile(k, "PIW", info.workstation);
    Zeile(k, "PHOTOFINISHER", info.photofinisher);
    Zeile(k, "COPYRIGHTFILE", info.copyrightFile);
    if (!k.empty()) Kommentarergaenzen(k.data(), SInt32(k.size()), true, bild->Kommentarhdl, false);
}

// Reads the whole image at `stufe` into 32-bit pixels 0, R, G, B.
SInt16 Pixellesen(const Image& bild, int stufe, GWorldPtr welt, SInt32 breite, SInt32 hoehe,
                  Prozentdialogrec* prozent) {
    const SInt32 zeilenbytes = PrvGetRowBytes(welt);
    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(welt));
    if (!basis || zeilenbytes < breite * 4) return kKitBadArgument;
    // Each row arrives as packed R, G, B and is widened in place from its
    // right end.
    for (SInt32 y = 0; y < hoehe; ++y) {
        UInt8* zeile = basis + std::size_t(y) * std::size_t(zeilenbytes);
        if (const SInt16 err = bild.ReadRgb(stufe, 0, y, breite, y + 1, zeile, std::size_t(zeilenbytes))) return err;
        for (SInt32 x = breite - 1; x >= 0; --x) {
            const UInt8 r = zeile[3 * x], g = zeile[3 * x + 1], b = zeile[3 * x + 2];
            zeile[4 * x] = 0;
            zeile[4 * x + 1] = r;
            zeile[4 * x + 2] = g;
            zeile[4 * x + 3] = b;
        }
        ProzentZahlSetzen(prozent, 60 + 40 * (y + 1) / hoehe);
    }
    return kKitOk;
}

}  // namespace

Boolean Pcdauspacken(Bildrec*& bild, SInt32 laenge, const FSSpec& datei, SInt32 modus, bool fenster, bool vorschau,
                     bool& abgebrochen, Ladeoptionen* optionen) {
    (void)optionen;
    abgebrochen = false;
    if (!bild || laenge <= 0) return false;
    Ptr puffer = nullptr;
    Prozentdialogrec* leseprozent = nullptr;
    if (Dateieinlesen(datei, puffer, laenge, modus, false, leseprozent) != noErr || !puffer) {
        Infodialogloeschen(leseprozent);
        PrvDisposePtr(&puffer);
        return false;
    }
    Infodialogloeschen(leseprozent);
    Image kit;
    const std::span<const UInt8> daten(reinterpret_cast<const UInt8*>(puffer), std::size_t(laenge));
    if (kit.Open(daten) != kKitOk) {
        PrvDisposePtr(&puffer);
        return false;
    }
    // The resolution and crop dialog is not offered: the image opens whole,
    // at the stored resolution.
    const int stufe = Aufloesungwaehlen(kit.Levels(), pv::prefs::Settings().Openpcdresolution);
    SInt32 breite = 0, hoehe = 0;
    if (stufe < 0 || kit.Size(stufe, breite, hoehe) != kKitOk) {
        PrvDisposePtr(&puffer);
        return false;
    }

    const Str255 dateiname(datei.name);
    Str255 titel;
    Stringholen(kStringpcdlesen, titel);
    Prozentdialogrec* prozent = Infodialogzeichnen(2, titel, dateiname, modus);
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = 32;
    Stringholen(kStringpcdformat, bild->Formatname);
    bild->Formatcode = kPcdcode;
    Zaehler_starten(bild);
    ProzentZahlSetzen(prozent, 0);

    bool ok = false;
    const SInt32 err = Prvnewgworldandctab(&bild->Bildgworld, breite, hoehe, 32, bild->Bildpalette,
                                           &bild->Bildfarbtabelle);
    if (err != noErr) {
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        Systemalrtausfuehren(SInt16(err), dateiname, modus);
    } else {
        PrvLockGWorld(bild->Bildgworld);
        const SInt16 fehler = Pixellesen(kit, stufe, bild->Bildgworld, breite, hoehe, prozent);
        PrvUnlockGWorld(bild->Bildgworld);
        if (fehler == kKitOk) {
            Kommentarschreiben(bild, kit.Info());
            ok = true;
        } else {
            PrvDisposeGWorld(&bild->Bildgworld);
            PrvDisposeCTab(&bild->Bildfarbtabelle);
            Str255 text;
            PVGetIndString(text, kListepcdfehler, SInt16(fehler - 2999));
            ALRTOK(kMeldungpcd, dateiname, text, modus);
        }
    }
    Zaehler_stoppen(bild);
    Infodialogloeschen(prozent);
    PrvDisposePtr(&puffer);
    if (!ok) return false;

    bild->Dateispec = datei;
    bild->Formatcode = kPcdcode;
    SInt16 speichercode = 0;
    return Neuesbild(bild, fenster, laenge, Formatholen(bild->Formatcode, speichercode), false, 0, 0, modus, true,
                     vorschau);
}
