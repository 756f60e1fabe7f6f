// The File menu (160), its New submenu (149), the recent items and recent
// browser folders submenus (146 and 145) and the reopen submenu (196).
// A command whose window kind is not in front does nothing; a command whose
// work is not part of this version says so (shell/UnbuiltCommands.h).
#include "shell/FileMenuCommands.h"

#include "batch/BatchWindow.h"
#include "browser/BrowserComments.h"
#include "browser/IptcEditing.h"
#include "browser/BrowserWindow.h"

#include <algorithm>

#include "bridges/PrvDock.h"
#include "effects/ColourProfiles.h"
#include "effects/MergeFiles.h"
#include "effects/NewImageCommand.h"
#include "fileio/FileIO.h"
#include "fileio/OpenFromURL.h"
#include "fileio/OpenMenuUtilities.h"
#include "fileio/WebExport.h"
#include "fileio/FileListText.h"
#include "fileio/FolderLists.h"
#include "fileio/LayoutDocuments.h"
#include "fileio/ReplaceContent.h"
#include "fileio/Save.h"
#include "metadata/IptcDialog.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/InputQueue.h"
#include "foundation/WindowLookup.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Menus.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "shell/Clipboard.h"
#include "shell/EntryPoints.h"
#include "records/Globals.h"
#include "shell/MenuDispatch.h"
#include "shell/MenuEnabling.h"
#include "shell/UnbuiltCommands.h"
#include "shell/WindowClosing.h"
#include "records/SlideshowRecords.h"
#include "slideshow/SlideshowSearch.h"
#include "slideshow/SlideshowControl.h"
#include "slideshow/StoryboardFiles.h"
#include "slideshow/StoryboardWindow.h"
#include "printing/FolderPrinting.h"
#include "printing/ImagePrinting.h"
#include "printing/LayoutPrinting.h"
#include "printing/PrintDialogs.h"
#include "records/Bildrec.h"
#include "printing/Acquisition.h"
#include "bridges/PrvGWorld.h"
#include "foundation/NewImage.h"
#include "windows/NewImage.h"
#include "windows/CloseImage.h"
#include "windows/LayoutWindow.h"
#include "windows/WindowTitles.h"
#include "records/WindowRecords.h"

namespace {

// The handlers in here turn a menu item number into a call on the front window's document, whose
// kind and record arrive in the Menuekontext. Files chosen from the recent and reopen menus and by
// Open end in Dateioeffnen, folders in Neuerbrowser. The recent lists live in the shared record
// behind G_folderptr, the reopen lists in G_recentrec, and the slide show commands share one
// global file list. Saving, reverting and closing can each stop at a question to the user, and a
// refusal there ends the command.
constexpr SInt16 kFileMenuId = 160;
constexpr SInt16 kNewMenu = 149;
constexpr SInt16 kRecentItemsMenu = 146;
constexpr SInt16 kRecentFoldersMenu = 145;
constexpr OSType kKeintyp = FourCC("    ");
constexpr SInt16 kRevertAlert = 510;
constexpr SInt16 kSaveSelectionAlert = 518;
constexpr SInt16 kNotFoundMessage = 106;

// The slot (from 1) a recent menu's item stands for, from its reference
// value; 0 for a separator or an item that names none.
UInt32 RecentSlot(SInt16 menuID, SInt16 item) {
    UInt32 reference = 0;
    // The item number is checked before the menu is asked, and a failed lookup gives 0 as well.
    // Callers still have to check the upper bound, because the clear command carries a reference
    // value of its own.
    if (item < 1 || GetMenuItemRefCon(GetMenuHandle(menuID), item, &reference) != noErr) return 0;
    return reference;
}

// Items of the File menu.
enum : SInt16 {
    // The values are item positions in the menu, so an item inserted there shifts the ones after
    // it here. Positions without a name, such as 3 or 6, reach the default case and do nothing.
    kOpen = 2,
    kBrowse = 4,
    kBrowseFlat = 5,
    kClose = 8,
    kCloseAll = 9,
    kCloseAllImages = 10,
    kSave = 12,
    kSaveAs = 13,
    kSaveCopy = 14,
    kWebExport = 15,
    kSaveAll = 16,
    kSaveAllChanged = 17,
    kRevert = 18,
    kIptc = 22,
    kComment = 23,
    kProfile = 24,
    kSlideshow = 26,
    kSlideshowFind = 27,
    kSlideshowAgain = 28,
    kSlideshowMovie = 29,
    kBatch = 31,
    kMerge = 32,
    kPageSetup = 34,
    kPrint = 35,
    kPrintFolder = 36,
    kQuit = 40,
};

// A show window that exists counts as a running show. The slide show commands test this before
// they touch the shared file list, so a show in progress keeps its files.
bool Slideshowgezeigt() { return G_slideshowrec.Showfenster != nullptr; }

// Frees the global list the shows work from. It runs before a new show or search, but not before a
// repeated show, which needs the old list.
void Dateilistefreigeben() { Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true); }

// ---- Opening

// Open (160/2), a recent file, the reopen submenu: the flags of an ordinary
// open, which makes the image's window.
void Dateioeffnen(const FSSpec& datei) {
    Bildrec* bild = nullptr;
    // Neither the result nor the record is used afterwards, so a caller that opens several files
    // simply goes on with the next one after a failure.
    Bildladen(1, bild, true, datei, true, 0, true, false, 0, 0, true, nullptr, nullptr);
}

void Oeffnen() {
    const FSSpec leer;
    // While G_dialoganz is above 0 the request is put off through the input queue and this returns
    // at once. At 0 the same empty spec goes straight to the load.
    if (G_dialoganz > 0) {
        // The open dialog runs as soon as the main loop serves the queue.
        Inlisteergaenzen(leer, 1, kKeintyp);
        return;
    }
    Dateioeffnen(leer);
}

// ---- Saving

void Bildsichern(Bildrec* bild, SInt16 item) {
    Speichereinstellungen& einstellungen = *G_saveprefsptr;
    if (item == kSave) {
        // Only a document without a file has to ask where to save. It also skips the selection
        // question below, so its first save takes the whole image.
        const bool fragen = !bild->Dateivorhanden;
        bool nurauswahl = false;
        if (bild->Dateivorhanden && bild->Markierungvorhanden != 0) {
            // Button 1 gives up the save and button 3 writes only the selection. Another answer
            // leaves nurauswahl false, and the whole image is written.
            const SInt16 knopf =
                Alrtausfuehrenmitrueckgabe(kSaveSelectionAlert, 0, Str255(bild->Dateispec.name), Str255());
            if (knopf == 1) return;
            nurauswahl = knopf == 3;
        }
        Bildspeichern(bild, bild->Dateispec, bild->Unicodename, bild->Unicodenamevorhanden, fragen, false, nurauswahl,
                      false, 0, false, einstellungen);
        return;
    }
    // Save As never carries the source file's dates over.
    const bool datumbekannt = bild->Erstellungsdatumgueltig;
    // The flag is cleared only for the length of the save. Bildspeichern gets the document itself,
    // so this is how it learns that the dates do not count.
    bild->Erstellungsdatumgueltig = false;
    Bildspeichern(bild, bild->Dateispec, bild->Unicodename, bild->Unicodenamevorhanden, true, false, false,
                  item == kSaveCopy, 0, true, einstellungen);
    // The old value comes back whether or not the save worked, because the document stays open. A
    // value set during the save would be overwritten here.
    bild->Erstellungsdatumgueltig = datumbekannt;
}

void Sichern(Menuekontext& k, SInt16 item) {
    const bool alsneu = item != kSave;
    // The order of the branches matters: the first kind that fits wins. If a context named both a
    // layout and an image, Save would write the layout here, while Save As and Save a Copy would
    // reach the image branch first.
    if (item == kSave && k.istlayout && k.layout) {
        Layoutspeichern(k.layout, k.layout->Layoutspec, !k.layout->Dateivorhanden, true);
    } else if (k.istbild && k.bild) {
        Bildsichern(k.bild, item);
    } else if (alsneu && k.istlayout && k.layout) {
        Layoutspeichern(k.layout, k.layout->Layoutspec, true, true);
    } else if (k.iststoryboard && k.storyboard) {
        // A storyboard that has no file yet is treated like Save As even when plain Save was
        // chosen.
        Storyboardspeichern(k.storyboard, k.storyboard->Storyboardspec, alsneu || !k.storyboard->Dateivorhanden);
    } else if (k.istliste) {
        // A file list makes no difference between the three save items.
        Listespeichern();
    }
}

void Zuruecksetzen(Bildrec* bild) {
    // Only button 1 goes on; the changes are lost after that.
    if (Alrtausfuehrenmitrueckgabe(kRevertAlert, 0, Str255(bild->Dateispec.name), Str255()) != 1) return;
    // Read without a window of its own (open mode 1): in the interactive mode
    // the document would get a window that outlives the record.
    Bildrec* neu = nullptr;
    // The open document is touched only after the file has been read, so a failed read leaves it
    // as it was. A record that comes back in spite of a failure is released in the last branch.
    if (Bildladen(1, neu, true, bild->Dateispec, true, 1, false, false, 0, 0, false, nullptr, nullptr) && neu)
        Replacebildcontent(bild, neu, 0);
    else if (neu)
        Fensterinhaltloeschen(neu);
}

// ---- Closing

void Alleschliessenbilder() {
    // The head record is not closed itself; the images start at its Naechstes. Each pass takes the
    // first image again instead of stepping on, since a closed record must not be followed. The
    // loop therefore depends on Fenster_loeschen taking the record out of the list.
    while (G_anfbildptr && G_anfbildptr->Naechstes) {
        Bildrec* bild = G_anfbildptr->Naechstes;
        // A refusal ends the whole command, not just this image. With three images and a refusal
        // at the second, the first stays closed and the other two stay open.
        if (bild->Bildveraendert && !Bildwirklichschliessen(bild, false, kSaveAsk)) return;
        bool abgelehnt = false;
        Fenster_loeschen(bild, abgelehnt);
        // Without this exit an image that refuses to close would be tried again without end.
        if (abgelehnt) return;
    }
}

void Vorneschliessen() {
    WindowRef fenster = FrontNonFloatingWindow();
    // The front document window is preferred, so a palette floating above it is not closed in its
    // place. A floating window is taken only when no other window is found.
    if (!fenster) fenster = FrontWindow();
    if (fenster) Fensterptrschliessen(fenster, kSaveAsk);
}

// ---- Recent lists

// Empties a recent list: every alias disposed, the count 0, the menu rebuilt
// at the next enabling pass.
void Aliasfreigeben(AliasHandle& alias) {
    // Setting the pointer to null after the disposal marks the slot as empty and makes a second
    // call on it harmless.
    if (alias) DisposeHandle(reinterpret_cast<Handle>(alias));
    alias = nullptr;
}

void Listeleeren(AliasHandle* aliase, SInt32& anzahl, SInt32& geaendert) {
    // All slots are visited, not just the first anzahl, so an alias beyond the count is released
    // too.
    for (SInt16 i = 0; i < kRecentItemsMax; ++i) Aliasfreigeben(aliase[i]);
    anzahl = 0;
    geaendert = 1;
}

}  // namespace

// Each command that needs a document tests both the kind flag and the record pointer, because the
// kind alone does not promise a record. The modifiers are not used.
void Dateimenuebehandlung(Menuekontext& k, SInt16 item, SInt16) {
    switch (item) {
        case kOpen: Oeffnen(); break;
        case kClose: Vorneschliessen(); break;
        case kCloseAll: Alleschliessen(false, kSaveAsk); break;
        case kCloseAllImages: Alleschliessenbilder(); break;
        case kSave:
        case kSaveAs:
        case kSaveCopy: Sichern(k, item); break;
        case kSaveAll: Allesichern(false); break;
        case kSaveAllChanged: Allesichern(true); break;
        case kRevert:
            if (k.istbild && k.bild) Zuruecksetzen(k.bild);
            break;
        case kWebExport:
            if (k.istbild && k.bild) Savewww(k.bild);
            break;
        case kIptc:
            if (k.istbild && k.bild) {
                // The document is marked changed when the dialog changed its record.
                SInt32 schritt = 0;
                bool geaendert = false;
                // Both the dialog's result and the changed flag must be true. A dialog confirmed
                // without an edit leaves the document's state alone.
                if (Iptcfileinfo(k.bild->Iptcdaten, false, false, false, schritt, geaendert, false) && geaendert)
                    Bildgeaendert(k.bild, true, false, false, true);
            } else if (k.istbrowser && k.browser) {
                Browseriptcaendern(k.browser, 1);
            }
            break;
        case kComment:
            if (k.istbrowser && k.browser) Browsercommentaendern(k.browser);
            break;
        case kSlideshowMovie:
            if (Slideshowgezeigt()) break;
            // Takes the highlight off the menu title before the long work starts.
            HiliteMenu(0);
            Exportslideshowtomovie();
            break;
        case kSlideshow:
            if (Slideshowgezeigt()) break;
            HiliteMenu(0);
            // The old list goes first, so the new show does not start with the files of the last
            // one.
            Dateilistefreigeben();
            Slideshowstarten(true, 1, true, true);
            break;
        case kSlideshowFind:
            if (Slideshowgezeigt()) break;
            HiliteMenu(0);
            Dateilistefreigeben();
            Diashowfind();
            break;
        case kSlideshowAgain:
            // The list of the last show as it was: its folder is not read
            // again.
            if (Slideshowgezeigt()) break;
            HiliteMenu(0);
            // Without a list from an earlier show there is nothing to repeat, and the command ends
            // quietly.
            if (G_anfdateiptr) Slideshowstarten(false, 1, false, false);
            break;
        case kPrint:
            if (k.istbild && k.bild)
                Bild_drucken(k.bild, true, Str255(), 0, 1);
            else if (k.istlayout && k.layout)
                Layout_drucken(k.layout);
            else if (k.istbrowser && k.browser)
                Browserdrucken(k.browser);
            else if (k.istliste)
                Dateilistedrucken();
            break;
        case kBrowse: PasBrowser(); break;
        case kBrowseFlat: PasBrowserFlat(); break;
        case kBatch: {
            Mfrec* mf = nullptr;
            Mehrfachoeffnen(mf);
            break;
        }
        case kPageSetup: Seitenaufbau(); break;
        case kPrintFolder: OrdnerDrucken(0, FSSpec{}, 1); break;
        // The first argument tells whether an image is there, the second hands it over. Without an
        // image window they are false and null.
        case kProfile: Editcolorsyncprofile(k.istbild && k.bild, k.istbild ? k.bild : nullptr); break;
        case kMerge: Mergefilesintoimage(nullptr, 0, FSSpec{}, 0); break;
        // Quit takes the same path as Close All, with true as the first argument, and unsaved
        // documents are asked about in both cases.
        case kQuit: Alleschliessen(true, kSaveAsk); break;
        default: break;
    }
}

namespace {

// A window previewing the first video source: a white document that the
// video module sizes to the source, titles and draws into.
void Videofensteroeffnen() {
    pv::alerts::StandardAlert keine;
    keine.message = Str255("No video source was found.");
    keine.explanation = Str255("Connect a camera that delivers video and try again.");
    // Two cases end here. A capture already running returns without a message, so there is no
    // second video window; a missing source shows the alert.
    if (PrvSequenceGrabberActive() || SeqGrabCount() <= 0) {
        if (!PrvSequenceGrabberActive()) pv::alerts::ShowStandardAlert(keine);
        return;
    }
    Bildrec* b = nullptr;
    Initbildptr(b);
    if (!b) return;
    Initfuerneuesbild(b);
    b->Bildbreite = 320;
    b->Bildhoehe = 240;
    b->Bildtiefe = 32;
    b->Dateispec.name = Str63("Video");
    // The record has no window yet at this point, so a failure disposes of the record alone. After
    // Neuesbild the window has to be closed as well, which is why the later failure uses
    // Fenster_loeschen.
    if (PrvNewGWorld(&b->Bildgworld, b->Bildbreite, b->Bildhoehe, 32, nullptr) != noErr) {
        Disposebildptr(b);
        return;
    }
    if (!Neuesbild(b, true, 0, false, false, 0, 0, kOeffnenmodusnormal, false, false) || !b) return;
    b->Bildfilm = kVerstecktesbildfilm;
    // A result other than 0 means that the source could not be opened. The empty window is closed
    // again before the alert appears.
    if (SeqGrabOpenVideoWindow(b->Bildfenster) != 0) {
        bool refused = false;
        Fenster_loeschen(b, refused);
        pv::alerts::ShowStandardAlert(keine);
    }
}

}  // namespace

void Neumenuebehandlung(Menuekontext& k, SInt16 item, SInt16) {
    // New image from the selection needs an image window; every other item
    // makes its own document.
    switch (item) {
        case 1: Neuesbildbefehl(); break;
        case 2:
        case 3: {
            // The second variant scales a vector picture on the clipboard.
            Parameterrec& p = *G_origingParameterPtr;
            // The setting is shared, so it is borrowed for one call and put back below, whether or
            // not the clipboard gave an image. Item 2 sets it to 0, item 3 to 1.
            const UInt8 vektor = p.Vectorizescale;
            p.Vectorizescale = item == 3 ? 1 : 0;
            Bildrec* neu = nullptr;
            if (Clipboardholen(neu, true, 0, 0, 0, -1, nullptr) && neu) Bildgeaendert(neu, true, false, false, false);
            p.Vectorizescale = vektor;
            break;
        }
        case 4: {
            Str255 url;
            OpenFromURL(url, false);
            break;
        }
        case 5:
            // Needs an image window in front; otherwise nothing happens.
            if (k.istbild && k.bild) Bildfromselection(k.bild);
            break;
        case 6: {
            Layoutrec* layout = nullptr;
            Neueslayoutfenster(FSSpec{}, layout, true);
            break;
        }
        case 7: {
            Storyboardrec* storyboard = nullptr;
            Neuesstoryboard(storyboard, FSSpec{}, false);
            break;
        }
        case 8: Dateilisteauswahlbox(); break;
        case 9: Strresourcedrucken(); break;
        case 10: Videofensteroeffnen(); break;
        default: break;
    }
}

void Letztedateienmenuebehandlung(Menuekontext&, SInt16 item, SInt16) {
    Folderrec& f = *G_folderptr;
    const UInt32 slot = RecentSlot(kRecentItemsMenu, item);
    // The clear command is recognised by its reference value, and this must come before the value
    // is used as a slot.
    if (slot == pv::shell::kRecentClearReference) {
        Listeleeren(f.Recentitems, f.Recentitemsanz, f.Recentitemschanged);
        return;
    }
    // Slots count from 1 and the table from 0, so slot 3 reads entry 2. The range tests stand
    // before the table access and keep it inside the table; an emptied slot is ignored.
    if (slot < 1 || slot > UInt32(kRecentItemsMax) || !f.Recentitems[slot - 1]) return;
    item = SInt16(slot);
    FSSpec datei;
    FInfo info{};
    // The alias must resolve and the file must answer. The message takes its name from the stored
    // spec, because datei may not be filled in when the alias fails.
    if (Getaliasspecrec(f.Recentitems[item - 1], datei) != noErr || FSpGetFInfo(&datei, &info) != noErr) {
        ALRTOK(kNotFoundMessage, Str255(f.Recentitemspecs[item - 1].name), Str255(), 0);
        return;
    }
    Dateioeffnen(datei);
}

void Letzteordnermenuebehandlung(Menuekontext&, SInt16 item, SInt16) {
    Folderrec& f = *G_folderptr;
    const UInt32 slot = RecentSlot(kRecentFoldersMenu, item);
    if (slot == pv::shell::kRecentClearReference) {
        Listeleeren(f.Recentbrowseritems, f.Recentbrowseritemsanz, f.Recentbrowseritemschanged);
        // Clearing also forgets the last browser folder and takes the browser item out of the
        // Dock, so no way back to a cleared folder remains there.
        Aliasfreigeben(f.Browserlast);
        PrvRemoveDockBrowserItem();
        return;
    }
    if (slot < 1 || slot > UInt32(kRecentItemsMax) || !f.Recentbrowseritems[slot - 1]) return;
    item = SInt16(slot);
    FSSpec ordner;
    SInt32 dirid = 0;
    // The directory id can be looked up only once the alias has filled in the spec, so the order
    // of the two tests matters.
    if (Getaliasspecrec(f.Recentbrowseritems[item - 1], ordner) != noErr ||
        Getspecdirid(Str255(ordner.name), ordner.parID, ordner.vRefNum, dirid) != noErr) {
        ALRTOK(kNotFoundMessage, Str255(f.Recentbrowseritemspecs[item - 1].name), Str255(), 0);
        return;
    }
    ordner.parID = dirid;  // the browser takes the folder's own directory id
    Browserrec* browser = nullptr;
    // The Dock item is added only when the browser really opened.
    if (Neuerbrowser(browser, ordner)) PrvAddDockBrowserItem();
}

void Wiederoeffnenmenuebehandlung(Menuekontext&, SInt16 item, SInt16) {
    // Item 1 reopens files and folders, item 2 only the files and item 3 only the folders. Files
    // come first when both are wanted.
    const bool dateien = item == 1 || item == 2;
    const bool ordner = item == 1 || item == 3;
    if (dateien) {
        // The stored count is capped at kReopenMax, so a larger value cannot carry the loop
        // further. A count of 0 opens nothing.
        const SInt32 n = std::min<SInt32>(G_recentrec.Recentfilelist, kReopenMax);
        for (SInt32 i = 0; i < n; ++i) {
            FSSpec datei;
            // An entry whose alias is missing or no longer resolves is passed over without a
            // message, unlike in the recent menus, so the remaining files still open.
            if (G_recentrec.Recentfilealias[i] && Getaliasspecrec(G_recentrec.Recentfilealias[i], datei) == noErr)
                Dateioeffnen(datei);
        }
    }
    if (ordner) {
        const SInt32 n = std::min<SInt32>(G_recentrec.Recentfolderlist, kReopenMax);
        for (SInt32 i = 0; i < n; ++i) {
            FSSpec ordnerspec;
            SInt32 dirid = 0;
            // Each test relies on the one before it: an alias, then its spec, then the directory
            // id. The first failure skips to the next folder.
            if (!G_recentrec.Recentfolderalias[i] ||
                Getaliasspecrec(G_recentrec.Recentfolderalias[i], ordnerspec) != noErr ||
                Getspecdirid(Str255(ordnerspec.name), ordnerspec.parID, ordnerspec.vRefNum, dirid) != noErr)
                continue;
            // As in the recent folders menu, the folder's own id replaces that of its parent
            // before the browser gets the spec.
            ordnerspec.parID = dirid;
            Browserrec* browser = nullptr;
            Neuerbrowser(browser, ordnerspec);
        }
    }
}
