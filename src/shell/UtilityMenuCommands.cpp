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
#include <vector>
#include "platform/files/Files.h"
#include "platform/text/TextEncoding.h"
#include "browser/GpxImport.h"
#include "browser/KmlExport.h"
#include "bridges/PrvFinder.h"
#include "effects/DitheringDialogs.h"
#include "effects/BadPixels.h"
#include "effects/CameraDownload.h"
#include "effects/ColourReplace.h"
#include "effects/EffectCommands.h"
#include "fileio/FolderLists.h"
#include "foundation/Alerts.h"
#include "platform/acquire/Cameras.h"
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
#include "records/SlideshowSettings.h"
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
    // The devices as they are now: a camera or card attached since the
    // last look is found.
    pv::acquire::ResetCameras();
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
    const OSErr status = Getunusedfoldername(folder);
    if (status == noErr) Downloadsomeimage(device, folder);
    else Systemalrtausfuehren(status, Str255(), 0);
}

}  // namespace

namespace pv::shell {

// The desktop's photo import programs, in the order they are tried, with
// the arguments that start their import.
const std::vector<std::vector<std::string>>& PhotoImportPrograms() {
    static const std::vector<std::vector<std::string>> kPrograms = {
        {"gthumb", "--import-photos"}, {"shotwell"}, {"rapid-photo-downloader"}, {"digikam"}};
    return kPrograms;
}

OSErr StartPhotoImport() {
    for (const std::vector<std::string>& program : PhotoImportPrograms()) {
        const std::string path = pv::bridges::FindProgram(program.front());
        if (path.empty()) continue;
        return StartProgram(path, program);
    }
    return fnfErr;
}

}  // namespace pv::shell

namespace {

// Item 9: the desktop's photo import program; none installed is said with
// the kind of program looked for.
void PhotoImport() {
    const OSErr status = pv::shell::StartPhotoImport();
    if (status == fnfErr) {
        // None is installed: the message names the programs looked for,
        // which are also the Debian packages that bring them.
        constexpr SInt16 kNoPhotoImportMessage = 31807;
        std::string programs;
        const auto& all = pv::shell::PhotoImportPrograms();
        for (std::size_t i = 0; i < all.size(); ++i)
            programs += (i == 0 ? "" : i + 1 == all.size() ? " or " : ", ") + all[i].front();
        ALRTOK(kNoPhotoImportMessage, Str255(programs), Str255(all.front().front()), 0);
    } else if (status != noErr) {
        Systemalrtausfuehren(status, Str255("photo import program"), 0);
    }
}

// Write KML with an image in front: the document beside the image's file,
// for the position of its own EXIF data.
void Bildkmlschreiben(Bildrec* bild) {
    double lat = 0, lon = 0, richtung = 0, abstand = 0, neigung = 0;
    constexpr SInt16 kKeinegpsmeldung = 31805;
    if (!Pvgetexifgps(bild->Exifdaten, lat, lon, richtung, abstand, neigung)) {
        ALRTOK(kKeinegpsmeldung, Str255(), Str255(), 0);
        return;
    }
    std::string pfad;
    if (!bild->Dateivorhanden || pv::files::SpecToPath(bild->Dateispec, pfad) != noErr) {
        // An image that has no file yet has no folder to write beside.
        Systemalrtausfuehren(fnfErr, Str255(bild->Dateispec.name), 0);
        return;
    }
    const std::size_t schnitt = pfad.rfind('/');
    const std::string ordner = schnitt == std::string::npos ? "." : pfad.substr(0, schnitt);
    const std::string name = schnitt == std::string::npos ? pfad : pfad.substr(schnitt + 1);
    const OSErr status = pv::kml::Kmlschreiben(ordner, name, pv::kml::Kmldokument(name, name, lat, lon));
    if (status != noErr) Systemalrtausfuehren(status, Str255(pv::text::Utf8ToMacRoman(pv::kml::Kmlname(name))), 0);
    else pv::kml::Kmlgeschriebenmelden(1, ordner, pv::kml::Kmlname(name));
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
        case 13:
            if (browser) Createkml(k.browser);
            else if (bild) Bildkmlschreiben(k.bild);
            break;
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
        case 9: PhotoImport(); break;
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
            // The sheet lists the folder's files in ascending order: the
            // folder reading follows the slide show's sort direction.
            if (G_slideshowsettingsptr) G_slideshowsettingsptr->Aufsteigend = 1;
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
            if (bild) Removebadpixels(bild, false);  // with undo and redraw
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
