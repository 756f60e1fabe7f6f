// Entry points that open things on behalf of menus not tied to a window: the
// Open and Browse commands, the last browser, the browser on an image's
// folder and the start of a scanner acquisition. While a modal dialog is open
// the Dock's requests wait in the input queue instead of opening a window
// under the dialog.
#include "shell/EntryPoints.h"
#include "browser/FlatView.h"
#include "prefs/Parameterrec.h"

#include "bridges/PrvDock.h"
#include "browser/BrowserOpening.h"
#include "browser/BrowserWindow.h"
#include "fileio/FileIO.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/InputQueue.h"
#include "shell/WindowActivation.h"
#include "platform/files/Folders.h"
#include "platform/resources/Resources.h"
#include "prefs/FolderChoosers.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "printing/Acquisition.h"
#include "records/Globals.h"
#include "records/Bildrec.h"

namespace {

constexpr OSType kKeinTyp = FourCC("    ");
constexpr SInt32 kDatei = 1;
constexpr SInt32 kOrdner = 2;
constexpr SInt16 kBrowsePrompt = 1027;          // program string: the folder chooser's prompt
constexpr SInt32 kWurzelordner = 2;             // directory id of a volume's root folder
constexpr SInt16 kKeinScannerMessage = 158;
constexpr SInt16 kScannerFehlerMessage = 130;
constexpr SInt16 kTwainOhneSchnittstelle = -1;
constexpr SInt16 kTwainFehler = 1000;

bool Dialogoffen() { return G_dialoganz > 0; }

// A folder as the browser takes it: the volume, the folder's own directory id
// and its name.
FSSpec Ordnerspec(SInt16 volume, SInt32 dirID, ConstStringPtr name) {
    FSSpec spec;
    spec.vRefNum = volume;
    spec.parID = dirID;
    spec.name = Str63(name);
    return spec;
}

// The startup volume's root folder, found through its desktop folder (made
// when missing); false when even that cannot be had.
bool Wurzelordner(FSSpec& spec) {
    SInt16 volume = 0;
    SInt32 desktop = 0;
    if (FindFolder(kOnSystemDisk, kDesktopFolderType, kCreateFolder, &volume, &desktop) != noErr) return false;
    spec = Ordnerspec(volume, kWurzelordner, Str63());
    return true;
}

void Browseroeffnen(const FSSpec& folder) {
    Browserrec* browser = nullptr;
    Neuerbrowser(browser, folder);
}

}  // namespace

void PasOpen() {
    const FSSpec leer;
    if (Dialogoffen()) {
        // The open dialog runs once the main loop serves the queue.
        Inlisteergaenzen(leer, kDatei, kKeinTyp);
        return;
    }
    Bildrec* bild = nullptr;
    Bildladen(1, bild, true, leer, true, 0, true, false, 0, 0, true, nullptr, nullptr);
}

void PasBrowser() {
    SInt16 volume = 0;
    SInt32 dirID = 0;
    Str255 name;
    if (!Pfadholen(volume, dirID, name, nullptr, kBrowsePrompt)) return;
    const FSSpec folder = Ordnerspec(volume, dirID, name);
    if (Dialogoffen()) {
        Inlisteergaenzen(folder, kOrdner, kKeinTyp);
        return;
    }
    Browserrec* browser = nullptr;
    if (Neuerbrowser(browser, folder)) PrvAddDockBrowserItem();
}

void PasBrowserFlat() {
    constexpr SInt16 kFlatPrompt = 1027;
    SInt16 volume = 0;
    SInt32 dirID = 0;
    Str255 name;
    if (!Pfadholen(volume, dirID, name, nullptr, kFlatPrompt)) return;
    // The new browser shows the folder as it is; the flat view then fills it
    // with every file of the tree.
    Parameterrec& p = *G_origingParameterPtr;
    const SInt32 vorher = p.Browsersearchinnewfolder;
    p.Browsersearchinnewfolder = 0;
    // A browser on the folder open already comes forward (Neuerbrowser then
    // answers false with it) and shows the tree flat as a new one would.
    Browserrec* browser = nullptr;
    Neuerbrowser(browser, Ordnerspec(volume, dirID, name));
    if (browser) Browserflatview2(browser, dirID, volume);
    p.Browsersearchinnewfolder = vorher;
}

void PasLastBrowser() {
    FSSpec folder;
    bool gefunden = false;
    if (G_folderptr->Browserlast && Getaliasspecrec(G_folderptr->Browserlast, folder) == noErr) {
        SInt16 volume = 0;
        SInt32 dirID = 0;
        Str255 name;
        if (Getdirid(G_folderptr->Browserlast, volume, dirID, name) == noErr) {
            folder.parID = dirID;
            gefunden = true;
        }
    }
    if (!gefunden && !Wurzelordner(folder)) return;
    if (Dialogoffen()) {
        Inlisteergaenzen(folder, kOrdner, kKeinTyp);
        return;
    }
    Browseroeffnen(folder);
}

SInt32 PasLastBrowserValid() {
    if (AliasHandle alias = G_folderptr->Browserlast) {
        FSSpec spec;
        SInt16 volume = 0;
        SInt32 dirID = 0;
        Str255 name;
        if (pv::aliases::ResolveAliasHandle(alias, spec) == noErr &&
            Getdirid(G_folderptr->Browserlast, volume, dirID, name) == noErr)
            return 1;
    }
    FSSpec root;
    return Wurzelordner(root) ? 1 : 0;
}

void Bildordnerinbrowseroeffnen(Bildrec* bild) {
    if (!bild) return;
    Str63 name;
    SInt32 parent = 0;
    if (!Getparidandname(bild->Dateispec.vRefNum, bild->Dateispec.parID, name, parent)) return;
    Browseroeffnen(Ordnerspec(bild->Dateispec.vRefNum, bild->Dateispec.parID, name));
}

void Starttwain(Bildrec* target) {
    Fensterdeaktivieren(FrontWindow());
    const Parameterrec& p = *G_origingParameterPtr;
    TwainSetPalette8(p.Twainaskforcolortable != 0);
    const SInt16 ergebnis = TwainAcquire(p.Twainclose, p.Twaininvertbw, target, p.Twaindoselectbeforescan != 0);
    const Str255 leer;
    if (ergebnis == kTwainOhneSchnittstelle)
        ALRTOK(kKeinScannerMessage, leer, leer, 0);
    else if (ergebnis == kTwainFehler)
        ALRTOK(kScannerFehlerMessage, leer, leer, 0);
    else if (ergebnis < 0)
        Systemalrtausfuehren(ergebnis, leer, 0);
    UseResFile(Meineresource);
    // While the source is open the window stays inactive; the follow-up of
    // the finished acquisition activates it again.
    if (TwainIsOpen()) return;
    Fensteraktivieren(FrontWindow());
}
