// File, batch, slide-show and service commands from scripts: each entry
// sets up what the menu command's dialog would have set, runs the
// operation of its subsystem and puts every changed setting back.
#include "scripting/ScriptFileCommands.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>

#include "batch/BatchFiles.h"
#include "bridges/PrvFinder.h"
#include "batch/BatchRun.h"
#include "batch/BatchWatchMode.h"
#include "batch/BatchWindow.h"
#include "batch/CommandLineConversion.h"
#include "batch/RenamingJobs.h"
#include "browser/BrowserComments.h"
#include "browser/ExifDates.h"
#include "browser/ResourceExtras.h"
#include "browser/CustomIcons.h"
#include "browser/RotatingFiles.h"
#include "browser/SpotlightSearch.h"
#include "effects/NewImageCommand.h"
#include "fileio/FileIO.h"
#include "fileio/FolderLists.h"
#include "formats/tiffjpeg/ExifOrientationRepair.h"
#include "formats/tiffjpeg/JpegLossless.h"
#include "formats/tiffjpeg/TiffWriting.h"
#include "foundation/MenuHelpers.h"
#include "foundation/NewImage.h"
#include "foundation/UpperCalls.h"
#include "platform/files/Files.h"
#include "platform/text/TextUtils.h"
#include "platform/ui/Menus.h"
#include "prefs/BatchRunSettings.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/SaveFormatPopup.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SettingsSnapshot.h"
#include "printing/Acquisition.h"
#include "records/Aktionen.h"
#include "records/BatchRecords.h"
#include "records/Bildrec.h"
#include "records/Globals.h"
#include "records/SlideshowRecords.h"
#include "scripting/ScriptFrame.h"
#include "slideshow/SlideCommands.h"
#include "slideshow/SlideshowControl.h"
#include "slideshow/SlideshowToolWindow.h"
#include "windows/CloseImage.h"
#include "windows/WindowTitles.h"

namespace {

constexpr SInt16 kConvertFunction = 1;     // the batch's convert function
constexpr SInt16 kFirstPopupPosition = 1;  // the first item of a format popup
constexpr MenuID kAcquireMenu = 190;
constexpr SInt16 kFirstAcquirePluginItem = 8;
constexpr SInt32 kIconSizeMin = 40, kIconSizeMax = 500;
constexpr SInt32 kSpotlightTextMax = 1024;  // bytes of a search text taken from a script
constexpr const char* kAngleText =
    "Angle value not allowed. Supported are 90, 180 and 270 for lossless JPEG rotation.";

// What the catalog says about an item.
struct Eintrag {
    bool ordner = false;
    SInt32 ordnerid = 0;
};

OSErr Katalog(const FSSpec& spec, Eintrag& e) {
    std::string pfad;
    OSErr err = pv::files::SpecToPath(spec, pfad);
    if (err != noErr) return err;
    struct stat st {};
    if (::stat(pfad.c_str(), &st) != 0) return pv::files::ErrnoToOSErr(errno);
    e.ordner = S_ISDIR(st.st_mode);
    e.ordnerid = 0;
    if (e.ordner) return pv::files::PathToDirID(pfad, e.ordnerid);
    return noErr;
}

// The size of a file's data; -1 when it cannot be had.
SInt64 Dateigroesse(const FSSpec& spec) {
    std::string pfad;
    struct stat st {};
    if (pv::files::SpecToPath(spec, pfad) != noErr || ::stat(pfad.c_str(), &st) != 0) return -1;
    return SInt64(st.st_size);
}

// Keeps a setting for the call and puts it back on every path.
template <typename T>
class Einstellunghalten {
public:
    Einstellunghalten(T& feld, T wert) : feld_(feld), alt_(feld) { feld_ = wert; }
    ~Einstellunghalten() { feld_ = alt_; }
    Einstellunghalten(const Einstellunghalten&) = delete;
    Einstellunghalten& operator=(const Einstellunghalten&) = delete;

private:
    T& feld_;
    T alt_;
};

// The batch list of the call, freed however the call ends.
struct Liste {
    Mfdateihdl kopf = nullptr;
    ~Liste() { Listeloeschen(kopf); }
};

// The save-format popup of the call.
struct Popup {
    MenuRef menue = nullptr;
    ~Popup() { Pvdisposemenu(menue); }
};

}  // namespace

SInt16 DoBatch(const FSSpec& source, const FSSpec& actionFile, const FSSpec& destination) {
    // The destination folder's own id: the run writes inside it.
    Eintrag zieleintrag;
    OSErr err = Katalog(destination, zieleintrag);
    if (err != noErr) return err;
    if (!zieleintrag.ordner) return dirNFErr;
    FSSpec ziel{};
    ziel.vRefNum = destination.vRefNum;
    ziel.parID = zieleintrag.ordnerid;

    // A missing action file would convert without the actions asked for.
    Eintrag aktioneneintrag;
    err = Katalog(actionFile, aktioneneintrag);
    if (err != noErr) return err;
    if (aktioneneintrag.ordner) return notAFileErr;
    Aktionenload(actionFile, true);

    auto mf = std::make_unique<Mfrec>();
    mf->Quelle.Formatwahl = kFirstPopupPosition;
    mf->Ziel.Formatwahl = kFirstPopupPosition;
    const bool original = G_origingParameterPtr && G_origingParameterPtr->Browserconvertmode == 2;
    const pv::prefs::BatchRunSettings einstellungen(original);

    Eintrag quelle;
    err = Katalog(source, quelle);
    if (err != noErr) return err;

    Liste liste;
    Mfdateihdl zuletzt = nullptr;
    bool hinzu = false;
    if (quelle.ordner) {
        HFSUniStr255 leer{};
        Dateianfuegen(mf.get(), 1, Str255(source.name), source.vRefNum, source.parID, quelle.ordnerid, 0, leer, 0, -1,
                      0, 0, 0, 0, 0, liste.kopf, hinzu, false, zuletzt, 1);
        auto besucht = std::make_unique<Besuchteordner>();
        Str255 arbeitsname;
        OSErr status = noErr;
        Unterordnerlesen(mf.get(), source.vRefNum, quelle.ordnerid, 1, liste.kopf, hinzu, arbeitsname, status, false,
                         1, *besucht);
    } else {
        pv::batch::CommandLineSource q;
        if (!pv::batch::ReadCommandLineSource(source, q)) return fnfErr;
        Dateianfuegen(mf.get(), 0, Str255(source.name), source.vRefNum, source.parID, 0,
                      q.unicodeName.length > 0 ? 1 : 0, q.unicodeName, 0, -1, q.dataSize, q.resourceSize, q.creator,
                      q.type, q.creationDate, liste.kopf, hinzu, false, zuletzt, 0);
    }
    if (!liste.kopf) return memFullErr;

    Popup popup;
    const SInt32 id = Pvgetfreemenuid();
    if (id > 0) {
        Formatmenueerzeugen(SInt16(id), popup.menue, false, true);
        mf->Ziel.Formatmenue = popup.menue;
        mf->Ziel.Formatmenueid = SInt16(id);
    }
    Listekonvertieren(mf.get(), liste.kopf, kConvertFunction, nullptr, mf.get(), &ziel);
    // A run that left files unconverted did not do what was asked.
    if (mf->Laufdateienfehlgeschlagen > 0 || mf->Laufabgebrochen) return ioErr;
    return noErr;
}

SInt16 ACreateIcon(const FSSpec& file, bool preview, SInt32 size, bool sharpen) {
    PasScriptInit();
    if (size == 0 && G_saveprefsptr) size = Speicherwort(*G_saveprefsptr, kSpVorschaugroesse);
    size = std::clamp(size, kIconSizeMin, kIconSizeMax);
    Speichereinstellungen einstellungen;
    Setdefaultsaveprefs(einstellungen);
    Speicherwortsetzen(einstellungen, kSpResourcemodus, 1);
    Speicherwortsetzen(einstellungen, kSpEigenesicon, 1);
    Speicherwortsetzen(einstellungen, kSpVorschaubild, preview ? 1 : 0);
    Speicherwortsetzen(einstellungen, kSpVorschauschaerfen, sharpen ? 1 : 0);
    Speicherwortsetzen(einstellungen, kSpVorschaugroesse, size);

    // The preview is made at the size given, whatever the preview kind of
    // the settings says; an icon is asked for, so one kind of icon is made
    // even when the settings have both kinds off.
    const pv::prefs::SettingsOverride art([](Parameterrec& p) {
        p.Savepreviewkind = 1;
        if (p.Savecreatestandard == 0 && p.Savecreateicns == 0) p.Savecreateicns = 1;
    });
    SInt16 ergebnis = -1;
    Bildrec* bild = nullptr;
    if (Bildladen(1, bild, true, file, false, 1, false, false, 0, 0, false, nullptr, nullptr) && bild) {
        FInfo info{};
        FSpGetFInfo(&file, &info);
        // The command asks for the icon and preview resources themselves.
        G_resourcenausdruecklich = true;
        const OSErr status = Resourceinfomitlocksichern(bild, file, false, false, info.fdType, 1, nullptr, einstellungen);
        G_resourcenausdruecklich = false;
        if (status == noErr) {
            PrvNotifyFinder(file);
            ergebnis = 0;
        }
    }
    if (bild) Fensterinhaltloeschen(bild);
    return PasScriptExit(ergebnis);
}

SInt16 AChangeComment(const FSSpec& file, Handle comment) {
    Eintrag e;
    const OSErr err = Katalog(file, e);
    if (err != noErr) return err;
    return Kommentaraendern(file, comment);
}

SInt16 ASetDateFromContent(const FSSpec& file) {
    PasScriptInit();
    SInt64 erstellt = 0, geaendert = 0;
    Dosetfiledate(file, erstellt, geaendert, false);
    return PasScriptExit(erstellt != 0 && geaendert != 0 ? 0 : 1);
}

SInt16 ARotateJPEGLossless(const FSSpec& file, SInt32 angle) {
    PasScriptInit();
    if (angle != 90 && angle != 180 && angle != 270) {
        G_ScriptResultStr.assign(kAngleText);
        return PasScriptExit(-1);
    }
    // The rotation writes the new contents under a fresh name beside the
    // file and exchanges them with it only when they are complete; the file
    // keeps its name and dates.
    FSSpec datei = file;
    const OSErr err = Rotatejpeg(datei, angle);
    return PasScriptExit(err);
}

SInt16 PasConcatTIFF(const FSSpec& file, const FSSpec& target) {
    Eintrag e;
    OSErr err = Katalog(file, e);
    if (err == noErr) err = Katalog(target, e);
    if (err != noErr) return err;
    // The append routine reports its failures to the user only; an append
    // that took place has made the target longer.
    const SInt64 vorher = Dateigroesse(target);
    Tiffanfuegen(file, target, 0, false);
    return Dateigroesse(target) > vorher ? OSErr(noErr) : OSErr(ioErr);
}

SInt16 PasRemoveResource(const FSSpec& file) {
    Eintrag e;
    const OSErr err = Katalog(file, e);
    if (err != noErr) return err;
    Doresourceloeschen(file);
    return noErr;
}

SInt16 PasRebuildEXIFPreview(const FSSpec& file) {
    Eintrag e;
    const OSErr err = Katalog(file, e);
    if (err != noErr) return err;
    Dorotatefileifrotated(file);
    Dorecreateexifpreview(file);
    return noErr;
}

SInt16 ANewImageFromClipboard(WindowRef& window) {
    window = nullptr;
    PasScriptInit();
    Bildrec* bild = nullptr;
    {
        Einstellunghalten<UInt8> vektor(G_origingParameterPtr->Vectorizescale, 0);
        pv::services::Clipboardholen(bild, true, 0, 0, 0, -1, nullptr);
    }
    SInt16 ergebnis = 1;
    if (bild) {
        Bildgeaendert(bild, true, false, false, false);
        window = bild->Bildfenster;
        ergebnis = 0;
    }
    return PasScriptExit(ergebnis);
}

SInt16 ANewImageWithSender(const FSSpec& file, OSType sender) {
    OSType typ = sender;
    return Neuesbilderzeugen(file, typ) ? SInt16(noErr) : SInt16(userCanceledErr);
}

SInt16 ATWAINAquire() {
    const Parameterrec& p = *G_origingParameterPtr;
    const SInt16 status = TwainAcquire(p.Twainclose, p.Twaininvertbw, nullptr, false);
    if (status == 1000) return 0;
    // The reason in words, as the window would give it.
    if (status == -1)
        G_ScriptResultStr.assign("No scanner was found: the scanner service lists none (connect a scanner, switch it "
                                 "on; scanimage -L lists what it finds).");
    else if (status < 0)
        G_ScriptResultStr.assign("The scanner could not acquire an image (error " + std::to_string(status) + ").");
    return status;
}

SInt16 ACallAquirePlugin(const Str255& name) {
    PasScriptInit();
    MenuRef menue = GetMenuHandle(kAcquireMenu);
    const SInt32 anzahl = menue ? CountMenuItems(menue) : 0;
    SInt32 gefunden = 0;
    for (SInt32 i = kFirstAcquirePluginItem; i <= anzahl && gefunden == 0; ++i) {
        Str255 text;
        GetMenuItemText(menue, MenuItemIndex(i), text);
        if (EqualString(text, name, false, false)) gefunden = i;
    }
    if (gefunden == 0) {
        G_ScriptResultStr.assign("Plugin not found");
        return PasScriptExit(-1);
    }
    // Acquire plug-ins are listed but no acquire host runs them here.
    std::string befehl = name.str();
    ScriptNotAvailable("ACallAquirePlugin", befehl.c_str());
    return PasScriptExit(-1);
}

void RemoteSlideshow(SInt32 action) {
    const bool laeuft = PasSlideshowRunning();
    const Point null{0, 0};
    switch (action) {
        case 0:
            if (laeuft) Slideshowfunktion(G_slideshowrec.Pausiert ? 2 : 3, 0, false, null);
            break;
        case 1:
            if (laeuft) Slideshowfunktion(1, 0, false, null);
            break;
        case 2:
            if (laeuft) Slideshowfunktion(0, 0, false, null);
            break;
        case 3:
            if (laeuft) {
                Slideshowfunktion(4, 0, false, null);
            } else if (!G_anfdateiptr) {
                Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
                Slideshowstarten(true, 1, false, true);
            } else {
                Slideshowstarten(false, 1, false, true);
            }
            break;
        case 4:
            if (laeuft) Slideshowzoom(true, null, false);
            break;
        case 5:
            if (laeuft) Slideshowzoom(false, null, false);
            break;
        default:
            break;
    }
}

SInt16 AStopSlidehow() {
    Slideshowschliessen();
    return noErr;
}

bool PasSlideshowRunning() { return G_slideshowrec.Showfenster != nullptr; }

void ANotificationStatus(bool on) { G_shownotifications = on; }

void StartWatchMode() {
    Mfrec* mf = G_anfmfptr ? G_anfmfptr->Mfnaechster : nullptr;
    if (!mf) Mehrfachoeffnen(mf);
    if (!mf) return;
    std::fill(std::begin(mf->Laufmarken), std::end(mf->Laufmarken), UInt8(0));
    mf->Laufzaehler = 0;
    // The Start button's checks apply: source and target must differ, and
    // deleting converted sources needs the user's yes.
    Ueberwachungstarten(mf);
}

SInt16 PasSetMoveFolderAlias(SInt32 slot, Handle alias) {
    // Scripts count the slots from 1; the record from 0.
    if (slot < 1 || slot > kMoveFolderCount || !G_folderptr) {
        if (alias) DisposeHandle(alias);
        return paramErr;
    }
    AliasHandle& platz = G_folderptr->Slideshowmovefolder[slot - 1];
    if (platz && platz != alias) DisposeHandle(platz);
    platz = alias;
    return noErr;
}

void PasSpotlightSearch(const char* text, SInt32 byteCount, bool pictureFilesOnly) {
    if (!text || byteCount <= 0) return;
    // The text is cut at a character boundary to its cap.
    std::size_t n = std::size_t(std::min(byteCount, kSpotlightTextMax));
    if (n < std::size_t(byteCount))
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    Einstellunghalten<SInt32> neu(G_origingParameterPtr->Browsersearchinnewfolder, 0);
    Spotlightanfrage anfrage;
    anfrage.text.assign(text, n);
    anfrage.nurbilder = pictureFilesOnly;
    Browserdospotlightsearch(anfrage);
}
