// The Find, GPS, acquisition, catalog and utilities menus: the dispatch picks
// the window kind (image or browser, in the order each item gives), searches
// the cameras and maps the scanner's answers to messages; the work is done
// by the browser, metadata, effects, processing and printing routines.
#include "browser/BrowserOpening.h"
#include "browser/DuplicateSearch.h"
#include "browser/ExportsRenaming.h"
#include "browser/FileCommands.h"
#include "browser/FindFiles.h"
#include "browser/Geotagging.h"
#include "browser/GpsPositions.h"
#include "browser/IptcReplace.h"
#include "windows/WindowTitles.h"
#include <string>
#include "browser/GpxImport.h"
#include "browser/KmlExport.h"
#include "effects/DitheringDialogs.h"
#include "effects/BadPixels.h"
#include "effects/CameraDownload.h"
#include "effects/ColourReplace.h"
#include "effects/EffectCommands.h"
#include "fileio/FolderLists.h"
#include "foundation/Alerts.h"
#include "windows/PageParameterDialogs.h"
#include "platform/resources/Resources.h"
#include "prefs/FilterMenus.h"
#include "printing/Acquisition.h"
#include "fileio/OpenMenuUtilities.h"
#include "printing/CatalogueSheets.h"
#include "scripting/GpsDisplay.h"
#include "processing/Dithering.h"
#include "processing/Vectorising.h"
#include "shell/EntryPoints.h"
#include "records/Globals.h"
#include "shell/MenuDispatch.h"
#include "shell/MoreMenuCommands.h"
#include "shell/UnbuiltCommands.h"
#include "records/Bildrec.h"
#include "windows/FileListWindow.h"

namespace {

constexpr SInt16 kScannerStartFailedMessage = 130;
constexpr SInt16 kNoScannerMessage = 158;
constexpr SInt16 kNoCameraMessage = 180;
constexpr SInt16 kNoCameraImagesMessage = 207;
constexpr SInt32 kLastCameraAsked = 5;
constexpr SInt16 kAcquireMenu = 190;
constexpr SInt16 kGpsMenu = 499;

// Items the enabling pass leaves as they were when no browser is in front
// (Find 6 and 7, GPS 13): chosen then, they say that their browser command
// is not available rather than doing nothing.
void BrowserCommand(const Menuekontext& k, SInt16 menu, SInt16 item, void (*command)(Browserrec*)) {
    if (k.istbrowser && k.browser) command(k.browser);
    else Menuebefehlnichtverfuegbar(menu, item);
}

void Meldung(SInt16 message) { ALRTOK(message, Str255(), Str255(), 0); }

// Find items 6 and 7 with an image in front: the pairs replaced in the
// image's own IPTC data, which is saved with the image; the count is shown.
void Bildiptcersetzen(Bildrec* bild, bool mehrfach) {
    constexpr SInt16 kErsetzungenmeldung = 31800, kKeineiptcmeldung = 31801;
    const Str255 name(bild->Dateispec.name);
    if (!bild->Iptcdaten) {
        ALRTOK(kKeineiptcmeldung, name, Str255(), 0);
        return;
    }
    const SInt32 n = Iptcersetzen(bild->Iptcdaten, mehrfach, true);
    if (n < 0) return;
    if (n > 0) Bildgeaendert(bild, true, false, false, true);
    ALRTOK(kErsetzungenmeldung, Str255(std::to_string(n)), name, 0);
}

// Items 5 and 6 of the acquisition menu: the first device that answers with
// images.
void CameraDownload(SInt16 item) {
    if (CameraCount() == 0) {
        Meldung(kNoCameraMessage);
        return;
    }
    SInt32 answer = 0;
    SInt32 device = 0;
    for (; device <= kLastCameraAsked; ++device) {
        Str255 name;
        answer = CameraGetName(device, name);
        if (answer != 0) break;
    }
    if (answer == 0) {
        Meldung(kNoCameraImagesMessage);
        return;
    }
    if (answer < 0) {
        Meldung(kNoCameraMessage);
        return;
    }
    if (item == 5) {
        Downloadallimage(device, true);
        return;
    }
    FSSpec folder;
    if (Getunusedfoldername(folder) == noErr) Downloadsomeimage(device, folder);
    else Menuebefehlnichtverfuegbar(kAcquireMenu, item);
}

}  // namespace

void Suchenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16) {
    const bool bild = k.istbild && k.bild;
    const bool browser = k.istbrowser && k.browser;
    switch (item) {
        case 1: if (bild) Suchernundersetzen(k.bild); break;
        case 2: if (bild) Vergleichen(); break;
        case 4: if (browser) Browserfilessuchen(k.browser); break;
        case 5: if (browser) Browsersearchdouble(k.browser); break;
        case 6:
        case 7:
            if (browser) (item == 6 ? Browseriptcfindandreplace : Browseriptcmultiplefindandreplace)(k.browser);
            else if (bild) Bildiptcersetzen(k.bild, item == 7);
            break;
        case 9: if (browser) Browserrenamefiles(k.browser); break;
        default: break;
    }
}

void Gpsmenuebehandlung(Menuekontext& k, SInt16 item, SInt16) {
    const bool bild = k.istbild && k.bild;
    const bool browser = k.istbrowser && k.browser;
    switch (item) {
        case 1:
        case 2:
        case 3:
            if (bild)
                Pvshowingoogleearth(k.bild, SInt16(item - 1), Str255(k.bild->Dateispec.name));
            else if (browser)
                Browsershowfileingoogle(k.browser, SInt16(item - 1));
            break;
        case 4:
        case 5:
            if (browser) Browsersetgps(k.browser, SInt16(item - 4), nullptr);
            else if (bild) Bildsetgps(k.bild, SInt16(item - 4), nullptr);
            break;
        case 6:
            if (browser) Addeditgps(k.browser);
            else if (bild) Bildaddgps(k.bild);
            break;
        case 8: Opengpxfile(nullptr, 1); break;
        case 9: Opengpxfiles(); break;
        case 10: if (browser) Applygpx(k.browser); break;
        case 11: Showgpxdata(); break;
        case 13: BrowserCommand(k, kGpsMenu, item, Createkml); break;
        case 15: if (browser) Deletegps(k.browser); break;
        default: break;
    }
}

void Erfassenmenuebehandlung(Menuekontext&, SInt16 item, SInt16) {
    switch (item) {
        case 1:
        case 2:
            // The flag is set before the acquisition starts; the arrival of
            // the image reads it.
            G_twainprint = item == 2;
            Starttwain(nullptr);
            break;
        case 3: {
            const SInt32 result = TwainSelectSource();
            if (result == -1) Meldung(kNoScannerMessage);
            else if (result == 1000) Meldung(kScannerStartFailedMessage);
            else if (result < 0) Systemalrtausfuehren(SInt16(result), Str255(), 0);
            UseResFile(Meineresource);
            break;
        }
        case 5:
        case 6: CameraDownload(item); break;
        case 7: Downloadfromfolder(); break;
        case 9:
            // The system's camera import application has no counterpart here.
            Menuebefehlnichtverfuegbar(kAcquireMenu, item);
            break;
        default:
            // Acquire plug-ins are listed, but no acquire host runs them.
            if (item >= kFirstAcquirePluginItem) Menuebefehlnichtverfuegbar(kAcquireMenu, item);
            break;
    }
}

void Katalogmenuebehandlung(Menuekontext&, SInt16 item, SInt16) {
    switch (item) {
        case 1: {
            Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
            const FSSpec folder{};
            Katalogdrucken(0, folder, 0, nullptr);
            break;
        }
        case 2: Filekatalog(0); break;
        case 3: Filekatalog(1); break;
        default: break;
    }
}

void Hilfsprogrammemenuebehandlung(Menuekontext& k, SInt16 item, SInt16) {
    Bildrec* bild = k.istbild ? k.bild : nullptr;
    switch (item) {
        case 1: Layoutparameter(); break;
        case 3: Dateilistefensteroeffnen(); break;
        case 4: Dateilisteparameter(); break;
        case 6: if (bild) Vektorisieren(bild); break;
        case 8: if (bild) Learnbadpixels(bild); break;
        case 9:
            if (bild && Removebadpixels(bild, true) == unimpErr) Menuebefehlnichtverfuegbar(133, item);
            break;
        case 10: Openbadpixel(); break;
        case 11: Savebadpixel(); break;
        case 13: Gifinvertierenauswahlbox(); break;
        case 14: Dateiinresourcekopieren(); break;
        case 15: Extractstr(); break;
        case 16: Dateilisteauswahlbox(); break;
        case 17: Strresourcedrucken(); break;
        default: break;
    }
}
