// Closing document windows with the save question, closing everything when
// the program quits, saving all changed documents, and the Window-menu entry
// of the front window.
#include "foundation/RecordLink.h"
#include "shell/WindowClosing.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "records/BatchRecords.h"
#include "batch/BatchWindow.h"
#include "bridges/PrvFiles.h"
#include "records/BrowserRecords.h"
#include "browser/BrowserWindow.h"
#include "browser/PreviewTasks.h"
#include "fileio/FileListText.h"
#include "fileio/LayoutDocuments.h"
#include "fileio/Save.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/AskSave.h"
#include "foundation/FileNames.h"
#include "foundation/WindowLookup.h"
#include "platform/corefoundation/CFString.h"
#include "platform/memory/MacMemory.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Globals.h"
#include "records/SlideshowRecords.h"
#include "slideshow/SlideshowControl.h"
#include "slideshow/StoryboardFiles.h"
#include "slideshow/StoryboardWindow.h"
#include "tools/ReviewBar.h"
#include "records/Bildrec.h"
#include "records/WindowRecords.h"
#include "windows/ClipboardWindow.h"
#include "windows/CloseImage.h"
#include "windows/FileListWindow.h"
#include "windows/LayoutWindow.h"

namespace {

constexpr SInt16 kSelectionAlert = 518;  // the image has a selection: cancel, whole image, selection only
constexpr SInt16 kAnswerSave = 1;
constexpr SInt16 kAnswerDontSave = 2;

bool ShowSaveCommand() { return G_origingParameterPtr && G_origingParameterPtr->Showsavecommand != 0; }
bool VerboseConsole() { return G_origingParameterPtr && G_origingParameterPtr->Miscverboseconsole != 0; }

void WriteStdout(const std::string& line) {
    const std::string full = line + "\n";
    std::fwrite(full.data(), 1, full.size(), stderr);
    std::fflush(stderr);
}

// The save settings handed to every save from here; a record of defaults
// when none was loaded.
Speichereinstellungen& SaveSettings() {
    static Speichereinstellungen fallback;
    return G_saveprefsptr ? *G_saveprefsptr : fallback;
}

// A name as the save question wants it, from a length-prefixed name in the
// system's text encoding.
CFStringRef SystemName(ConstStringPtr name) {
    return CFStringCreateWithPascalString(nullptr, name, CFStringGetSystemEncoding());
}

template <typename Rec>
Rec* First(Rec* head) {
    return head ? Naechsterverweis(*head) : nullptr;
}

template <typename Rec>
SInt32 Count(Rec* head) {
    SInt32 n = 0;
    for (Rec* p = First(head); p; p = Naechsterverweis(*p)) ++n;
    return n;
}

// The storyboard's save question and save: "save" without asking for
// 'yes ', "don't save" for 'no  ', else the question in the closing form unless quitting. True when
// it may close.
bool AskAndSaveStoryboard(Storyboardrec* storyboard, bool quitting, OSType saveOption) {
    SInt16 answer;
    if (saveOption == kSaveYes)
        answer = kAnswerSave;
    else if (saveOption == kSaveNo)
        answer = kAnswerDontSave;
    else
        answer = Prvasksave(SystemName(storyboard->Storyboardspec.name), !quitting);
    if (answer == kAnswerDontSave) return true;
    if (answer != kAnswerSave) return false;
    Storyboardspeichern(storyboard, storyboard->Storyboardspec, !storyboard->Dateivorhanden);
    // Saved means: it has a file now and its changes are written. A failed
    // save of a storyboard that already had a file must not close it.
    return storyboard->Dateivorhanden && !storyboard->Geaendert;
}

// Rebuilds the reopen lists from the open image files and browser folders.
// The record's old aliases are released first; at most kReopenMax of each
// kind are recorded, the later ones are left out.
void RecordReopenLists() {
    Recentrec& r = G_recentrec;
    for (AliasHandle& a : r.Recentfilealias) {
        if (a) DisposeHandle(a);
        a = nullptr;
    }
    for (AliasHandle& a : r.Recentfolderalias) {
        if (a) DisposeHandle(a);
        a = nullptr;
    }
    r.Recentfilelist = 0;
    for (Bildrec* b = First(G_anfbildptr); b && r.Recentfilelist < kReopenMax; b = b->Naechstes) {
        if (!b->Dateivorhanden) continue;
        if (Newaliasfuerfile(b->Dateispec, r.Recentfilealias[r.Recentfilelist]) == noErr) ++r.Recentfilelist;
    }
    r.Recentfolderlist = 0;
    for (Browserrec* br = First(G_anfbrowserptr); br && r.Recentfolderlist < kReopenMax; br = br->Naechstes) {
        Str255 name;
        SInt32 parentID = 0;
        if (Getdirname(br->Ordnerid, br->Ordnervol, name, parentID) != noErr) continue;
        FSSpec folder;
        folder.vRefNum = br->Ordnervol;
        folder.parID = parentID;
        folder.name = name;
        if (Newaliasfuerordner(folder, r.Recentfolderalias[r.Recentfolderlist]) == noErr) ++r.Recentfolderlist;
    }
}

// The steps of Alleschliessen that can be cancelled; false on a cancel.
bool CloseDocuments(bool quitting, OSType saveOption) {
    const bool noSave = saveOption == kSaveNo;

    // Each loop closes the first record of its list; the number of rounds is
    // bounded by the list's length so that a record that does not leave its
    // list cannot hold the loop.
    for (SInt32 n = Count(G_anflayoutptr); n > 0; --n) {
        Layoutrec* layout = First(G_anflayoutptr);
        if (!layout) break;
        if (!noSave && layout->Geaendert && !Aktlayoutwirklichschliessen(quitting, saveOption, layout)) return false;
        Layoutloeschen(layout->Layoutfenster);
    }
    for (SInt32 n = Count(G_anfbildptr); n > 0; --n) {
        Bildrec* bild = First(G_anfbildptr);
        if (!bild) break;
        if (!noSave && bild->Bildveraendert && !Bildwirklichschliessen(bild, quitting, saveOption)) return false;
        bool refused = false;
        Fenster_loeschen(bild, refused);
        if (refused) return false;
    }
    for (SInt32 n = Count(G_anfstoryboardptr); n > 0; --n) {
        Storyboardrec* storyboard = First(G_anfstoryboardptr);
        if (!storyboard) break;
        if (!noSave && !Aktstoryboardwirklichschliessen(storyboard, quitting, saveOption)) return false;
        Storyboardfensterschliessen(storyboard->Storyboardfenster);
    }
    return true;
}

}  // namespace

bool Bildwirklichschliessen(Bildrec* bild, bool quitting, OSType saveOption) {
    if (!bild) return true;

    if (!bild->Bildveraendert && Nooperatorchange(bild)) return true;
    if (!ShowSaveCommand()) return true;

    // The name for messages: the file's long name, or its FSSpec's name.
    Str255 name;
    HFSUniStr255 longName;
    SInt32 longNameExists = 0;
    if (bild->Dateivorhanden) {
        Str255 buffer;
        if (PrvGetLongName(bild->Dateispec, longName, longNameExists, buffer) != noErr) longNameExists = 0;
        name = buffer;
    }
    if (name.empty()) name = Str255(ConstStringPtr(bild->Dateispec.name));

    SInt16 answer;
    if (saveOption == kSaveYes) {
        answer = kAnswerSave;
    } else if (saveOption == kSaveNo) {
        answer = kAnswerDontSave;
    } else {
        CFStringRef question = bild->Dateivorhanden && longNameExists && longName.length > 0
                                   ? CFStringCreateWithCharacters(nullptr, longName.unicode, longName.length)
                                   : SystemName(bild->Dateispec.name);
        answer = Prvasksave(question, !quitting);
    }
    if (VerboseConsole()) WriteStdout("PV: Taste " + std::to_string(answer));
    if (answer == kAnswerDontSave) return true;
    if (answer != kAnswerSave) return false;

    bool saveAs = true;
    bool keepSelection = false;
    if (bild->Dateivorhanden) {
        saveAs = false;
        if (bild->Markierungvorhanden != 0) {
            const SInt16 button = Alrtausfuehrenmitrueckgabe(kSelectionAlert, 0, name, Str255());
            if (button == 1) return false;
            keepSelection = button == 3;
        }
    }
    return Bildspeichern(bild, bild->Dateispec, bild->Unicodename, bild->Unicodenamevorhanden, saveAs, false,
                         keepSelection, false, 0, false, SaveSettings());
}

bool Aktstoryboardwirklichschliessen(Storyboardrec* storyboard, bool quitting, OSType saveOption) {
    if (!storyboard || !storyboard->Geaendert || !ShowSaveCommand()) return true;
    return AskAndSaveStoryboard(storyboard, quitting, saveOption);
}

void Fensterptrschliessen(WindowRef window, OSType saveOption) {
    if (!window) return;
    const bool noSave = saveOption == kSaveNo;

    Bildrec* bild = nullptr;
    if (Bildfenstersuchen(bild, window)) {
        if (!noSave && !Bildwirklichschliessen(bild, false, saveOption)) return;
        bool refused = false;
        Fenster_loeschen(bild, refused);
        return;
    }
    Layoutrec* layout = nullptr;
    if (Layoutfenstersuchen(layout, window)) {
        if (!noSave && !Aktlayoutwirklichschliessen(false, saveOption, layout)) return;
        Layoutloeschen(layout->Layoutfenster);
        return;
    }
    Storyboardrec* storyboard = nullptr;
    if (Storyboardsuchen(storyboard, window)) {
        if (!noSave && !Aktstoryboardwirklichschliessen(storyboard, false, saveOption)) return;
        Storyboardfensterschliessen(storyboard->Storyboardfenster);
        return;
    }
    if (Listefenstersuchen(window)) {
        Listefensterloeschen();
        return;
    }
    if (Clipboardfenstersuchen(window)) {
        Clipboardfensterschliessen();
        return;
    }
    Browserrec* browser = nullptr;
    if (Browsersuchen(browser, window)) {
        if (Count(G_anfbildptr) > 0 && Count(G_anfbrowserptr) == 1 && !Browserschliessenfragen()) return;
        Browserfensterschliessen(browser->Browserfenster);
        return;
    }
    Mfrec* mf = nullptr;
    if (Mfsuchen(mf, window)) {
        Mehrfachschliessen(mf->Dialog);
        if (G_origingParameterPtr) G_origingParameterPtr->Batchautomodewasactive = 0;
        return;
    }
    if (Slideshowfenstersuchen(window)) Slideshowschliessen();
}

void Alleschliessen(bool quitting, OSType saveOption) {
    if (quitting) {
        RecordReopenLists();
        Ende = true;
    }
    if (First(G_anfbrowserptr) && !Browserschliessenfragen()) {
        Ende = false;
        return;
    }
    if (G_listerec.Listefenster) Listefensterloeschen();
    if (G_clipboardrec.Clipfenster) Clipboardfensterschliessen();

    if (!CloseDocuments(quitting, saveOption)) {
        if (quitting) Ende = false;
        return;
    }

    for (SInt32 n = Count(G_anfbrowserptr); n > 0; --n) {
        Browserrec* browser = First(G_anfbrowserptr);
        if (!browser) break;
        Browserfensterschliessen(browser->Browserfenster);
    }
    // Preview tasks still finishing a file end before the program does
    // (at most three seconds; what still runs then is left to the exit).
    if (quitting) pv::browser::Alletasksbeenden(180);
    for (SInt32 n = Count(G_anfmfptr); n > 0; --n) {
        Mfrec* mf = First(G_anfmfptr);
        if (!mf) break;
        Mehrfachschliessen(mf->Dialog);
    }
}

void Allesichern(bool sameFolder) {
    // The first untitled image saved through the dialog sets where and how
    // the other untitled images are saved when sameFolder is set.
    struct Template {
        bool exists = false;
        SInt16 vRefNum = 0;
        SInt32 parID = 0;
        OSType formatcode = 0;
        OSType dateityp = 0;
        Str255 formatname;
        Str255 extension;
    } tmpl;

    const SInt32 imageCount = Count(G_anfbildptr);
    SInt32 done = 0;
    SInt32 changed = 0;  // documents with changes to save
    for (Bildrec* bild = First(G_anfbildptr); bild && done < imageCount; bild = bild->Naechstes, ++done) {
        if (!bild->Bildveraendert) continue;
        ++changed;
        const bool hadFile = bild->Dateivorhanden;
        const FSSpec oldSpec = bild->Dateispec;
        const OSType oldCode = bild->Formatcode;
        const OSType oldType = bild->Dateityp;
        const Str255 oldFormatname = bild->Formatname;
        bool named = false;
        if (!hadFile && tmpl.exists && sameFolder) {
            Str255 name(ConstStringPtr(bild->Dateispec.name));
            if (!tmpl.extension.empty()) {
                name.append('.');
                name.append(tmpl.extension);
            }
            bild->Dateispec.vRefNum = tmpl.vRefNum;
            bild->Dateispec.parID = tmpl.parID;
            bild->Dateispec.name = name;  // cut to 63 bytes
            bild->Formatcode = tmpl.formatcode;
            bild->Dateityp = tmpl.dateityp;
            bild->Formatname = tmpl.formatname;
            bild->Dateivorhanden = true;
            named = true;
        }
        const bool saved = Bildspeichern(bild, bild->Dateispec, bild->Unicodename, bild->Unicodenamevorhanden,
                                         !bild->Dateivorhanden, false, false, false, 0, false, SaveSettings());
        if (!saved && named) {
            // Not written: the image stays untitled rather than pointing at a
            // file that does not exist.
            bild->Dateispec = oldSpec;
            bild->Formatcode = oldCode;
            bild->Dateityp = oldType;
            bild->Formatname = oldFormatname;
            bild->Dateivorhanden = false;
        }
        if (!hadFile && bild->Dateivorhanden && !tmpl.exists) {
            tmpl.exists = true;
            tmpl.vRefNum = bild->Dateispec.vRefNum;
            tmpl.parID = bild->Dateispec.parID;
            tmpl.formatcode = bild->Formatcode;
            tmpl.dateityp = bild->Dateityp;
            tmpl.formatname = bild->Formatname;
            Str255 name(ConstStringPtr(bild->Dateispec.name));
            Nameextensionsplitten(name, tmpl.extension);
        }
    }

    const SInt32 layoutCount = Count(G_anflayoutptr);
    done = 0;
    for (Layoutrec* layout = First(G_anflayoutptr); layout && done < layoutCount; layout = layout->Naechstes, ++done) {
        if (!layout->Geaendert) continue;
        ++changed;
        Layoutspeichern(layout, layout->Layoutspec, !layout->Dateivorhanden, true);
    }

    if (G_listerec.Listefenster && FrontWindow() == G_listerec.Listefenster) {
        ++changed;
        Listespeichern();
    }
    // Nothing to do is said rather than passed over in silence.
    constexpr SInt16 kNothingChangedMessage = 31802;
    if (changed == 0) ALRTOK(kNothingChangedMessage, Str255(), Str255(), 0);
}

SInt32 Aktuellesfenster() {
    if (!G_utilfensterhdl || !*G_utilfensterhdl) return -1;
    const Utilfensterrec& list = **G_utilfensterhdl;
    const SInt32 count = std::clamp<SInt32>(list.count, 0, kUtilfensterMax);
    const WindowRef front = FrontWindow();
    if (!front) return -1;

    auto indexOf = [&](WindowRef window) {
        SInt32 found = -1;
        for (SInt32 i = 0; i < count; ++i)
            if (list.windows[i] && list.windows[i] == window) found = i;  // a later equal entry wins
        return found;
    };
    const SInt32 direct = indexOf(front);
    if (direct != -1) return direct;

    Bildrec* bild = nullptr;
    if (Bildfenstersuchen(bild, front)) return indexOf(bild->Bildfenster);
    Browserrec* browser = nullptr;
    if (Browsersuchen(browser, front)) return indexOf(browser->Browserfenster);
    return -1;
}
