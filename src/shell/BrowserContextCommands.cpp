// What the browser's contextual menu does (see BrowserContextCommands.h).
#include "shell/BrowserContextCommands.h"

#include "fileio/SaveSeries.h"
#include "fileio/FolderLists.h"
#include "slideshow/SlideshowControl.h"
#include "slideshow/SlideshowSettings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "batch/BatchLists.h"
#include "printing/CatalogueSheets.h"
#include "batch/BatchWindow.h"
#include "records/BatchRecords.h"
#include "bridges/PrvControls.h"
#include "bridges/PrvTextFields.h"
#include "browser/BigPreview.h"
#include "browser/BrowserComments.h"
#include "browser/BrowserCopy.h"
#include "browser/BrowserCrop.h"
#include "browser/BrowserIdle.h"
#include "browser/BrowserLayout.h"
#include "browser/BrowserOpening.h"
#include "browser/BrowserRedraw.h"
#include "browser/BrowserRefresh.h"
#include "browser/BrowserSelection.h"
#include "browser/BrowserWindow.h"
#include "browser/Captions.h"
#include "browser/DcfExport.h"
#include "browser/DeleteToTrash.h"
#include "browser/DropList.h"
#include "browser/DuplicateSearch.h"
#include "formats/raster1/UnixFormats.h"
#include "browser/EmailFiles.h"
#include "browser/ExportsRenaming.h"
#include "browser/Favourites.h"
#include "browser/FileCommands.h"
#include "browser/FlatView.h"
#include "browser/FolderSorting.h"
#include "browser/FolderTree.h"
#include "browser/GpsPositions.h"
#include "browser/InPlaceField.h"
#include "browser/IptcEditing.h"
#include "browser/IptcPanel.h"
#include "browser/Labels.h"
#include "browser/PictureFrameExport.h"
#include "browser/RotatingFiles.h"
#include "browser/SmallServices.h"
#include "prefs/SmallDialogs.h"
#include "printing/FolderPrinting.h"
#include "records/BrowserRecords.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "bridges/PrvFiles.h"
#include "fileio/SaveDialog.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/ModalDialogs.h"
#include "foundation/FileNames.h"
#include "foundation/NotAvailable.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Prvgrafik.h"
#include "shell/WindowActivation.h"
#include "foundation/WindowLookup.h"
#include "platform/appleevents/Processes.h"
#include "platform/files/Trash.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Events.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/FolderChoosers.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/PreferencesDialog.h"
#include "shell/ContextMenuBuild.h"

namespace pv::shell::context {

namespace {

// Runs the item chosen in the browser's contextual menu. Browserauswahlauswerten first looks at
// the menu id: submenus are handled by item number, and ids it does not name go on to the codes
// that the menu's builder left in tabellea. Commands on files take a snapshot of the selection
// with Gewaehlte, and copies and moves end in Dateikopierenpfad. The clicked folder in
// G_contextordner and the preferences record are shared state, and the item order of
// Dateifunktionenmenue must match the tables used for evaluation.
Parameterrec& BrowserContextCommandsPrefs() { return *G_origingParameterPtr; }

// Valid slots run from 0 to 29; both users of the slot list test this before they index it.
constexpr SInt32 kMoveFolderSlots = 30;
constexpr UInt32 kAcceptsHighLevel = 0x40;
constexpr UInt32 kOnlyBackground = 0x400;
constexpr SInt16 kDropAlert = 2025;
constexpr SInt16 kKopiendialog = 4024;
constexpr SInt16 kKopienfeld = 3;


// Looks at the item itself and not at what a link points to, so a symbolic link whose target is
// gone still occupies its name.
bool Vorhanden(const std::string& pfad) {
    struct stat st {};
    return lstat(pfad.c_str(), &st) == 0;
}
// A symbolic link to a folder answers false. A move across file systems therefore removes the link
// itself and does not send it through the folder branch to the Trash.
bool Istordner(const std::string& pfad) {
    struct stat st {};
    return lstat(pfad.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
// The companion file that holds an item's Mac information: "/a/b.jpg" gives "/a/._b.jpg". Without
// a slash, rfind's npos plus 1 wraps to 0, and "b.jpg" gives "._b.jpg".
std::string Sidecar(const std::string& pfad) {
    const std::size_t slash = pfad.rfind('/');
    return pfad.substr(0, slash + 1) + "._" + pfad.substr(slash + 1);
}
// Renames the item and its sidecar (when it has one).
int Umbenennen(const std::string& von, const std::string& nach) {
    // The raw errno goes back to the caller, because Dateikopierenpfad must tell EXDEV from the
    // other failures.
    if (std::rename(von.c_str(), nach.c_str()) != 0) return errno;
    // An item without a sidecar may take the name of one that had it; the sidecar left there is
    // removed, or it would be read as belonging to the new item.
    if (Vorhanden(Sidecar(von))) std::rename(Sidecar(von).c_str(), Sidecar(nach).c_str());
    else if (Vorhanden(Sidecar(nach))) unlink(Sidecar(nach).c_str());
    return 0;
}
// The bytes of a file (or the files of a folder) counted, to check a copy.
std::uintmax_t Umfang(const std::string& pfad) {
    std::error_code ec;
    if (!Istordner(pfad)) return std::filesystem::file_size(pfad, ec);
    std::uintmax_t summe = 0;
    // Only regular files add to the sum; the sizes of folders themselves depend on the file system
    // and would make a good copy look wrong.
    for (const auto& e : std::filesystem::recursive_directory_iterator(pfad, ec))
        if (e.is_regular_file(ec)) summe += e.file_size(ec);
    return summe;
}

// Copies the selected entries in list order. When indizes is given, indizes[k] is the list
// position of result k; it is appended to and not emptied first. Callers work from this snapshot,
// so they can deselect entries while they loop.
std::vector<Browsereintraginfo> Gewaehlte(Browserrec* browser, std::vector<SInt32>* indizes = nullptr) {
    std::vector<Browsereintraginfo> liste;
    Browsereintraginfo info;
    for (SInt32 i = 0; Browsereintragholen(browser, i, info); ++i)
        if (info.selected) {
            liste.push_back(info);
            if (indizes) indizes->push_back(i);
        }
    return liste;
}

// One copy with its progress record and the overwrite question: false
// stops the run.
struct Lauf {
    // False once the user stopped the run or a copy failed. Kopieren itself does not test it, so
    // the caller's loop must do so before each item.
    bool weiter = true;
    // True moves the items, false copies them; it is passed on to Dateikopieren.
    bool verschieben = false;
    // Copies the item into the folder under the name; false when it was
    // skipped or stopped.
    bool Kopieren(const FSSpec& quelle, SInt16 volume, SInt32 ordner, const Str255& name) {
        FSSpec ziel{};
        // A target that does not exist yet is the usual case and no error; whether the name is
        // taken is decided from the path below.
        FSMakeFSSpec(volume, ordner, name, &ziel);
        std::string pfad;
        bool ersetzen = false;
        if (pv::files::SpecToPath(ziel, pfad) == noErr && Vorhanden(pfad)) {
            // An answer of 0 replaces the target, 2 stops the whole run, and any other answer
            // skips just this item.
            const SInt16 antwort = Browserzielueberschreiben(ziel, quelle);
            if (antwort == 2) weiter = false;
            if (antwort != 0) return false;
            ersetzen = true;
        }
        Prozentdialogrec* fortschritt = Infodialogzeichnen(0, Str255(quelle.name), Str255(), 2);
        Prozentbalkenzeichnen(fortschritt, false);
        const OSErr fehler = Dateikopieren(quelle, volume, ordner, name, verschieben, ersetzen);
        // The progress dialog goes on both outcomes, and before the alert of a failed copy comes
        // up.
        Infodialogloeschen(fortschritt);
        if (fehler != noErr) {
            Systemalrtausfuehren(fehler, Str255(quelle.name), 0);
            weiter = false;
        }
        return fehler == noErr;
    }
};

// A slide show of the clicked folder, read as the show reads its folders.
void Ordnerslideshow(FSSpec ordner) {
    SInt32 id = 0;
    if (Getspecdirid(Str255(ordner.name), ordner.parID, ordner.vRefNum, id) != noErr) return;
    // The old file list is given up only after the folder's id was found, so a folder that cannot
    // be resolved leaves the list alone.
    Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
    ordner.parID = id;  // the folder's own directory id
    SInt32 ordnerzaehler = 0;
    if (Slideshowordnereinlesen(ordner, ordnerzaehler) && G_dateianz >= 0) Slideshowstarten(true, 1, true, true);
}

// Finishes a copy or move run. After a complete move Browserdeletefiles is called with 1 as its
// third argument, where the delete command passes 0. Docopymovefiles has by then deselected the
// entries that were skipped. A plain copy that ran to its end leaves the window as it is.
void Beenden(Browserrec* browser, const Lauf& lauf) {
    if (lauf.weiter && lauf.verschieben) Browserdeletefiles(browser, 0, 1, 0);
    if (lauf.verschieben || !lauf.weiter) Invalfenster(browser->Browserfenster);
}

// The selection moved into move-to folder slot `slot`.
void Inumzugsordner(Browserrec* browser, SInt32 slot) {
    if (slot < 0 || slot >= kMoveFolderSlots) return;
    FSSpec ordner{};
    // The slot holds an alias; when it no longer leads to a folder, nothing is moved.
    if (Getaliasspecrec(G_folderptr->Slideshowmovefolder[slot], ordner) != noErr) return;
    SInt32 id = 0;
    if (Getspecdirid(Str255(ordner.name), ordner.parID, ordner.vRefNum, id) != noErr) return;
    // The run may start, and it moves instead of copying.
    Lauf lauf{true, true};
    for (const auto& e : Gewaehlte(browser)) {
        if (!lauf.weiter) break;
        lauf.Kopieren(e.spec, ordner.vRefNum, id, Str255(e.spec.name));
    }
    if (lauf.weiter) Browserdeletefiles(browser, 0, 1, 0);
}

// Duplicates of each selected entry in its own folder (code 120).
void Duplizieren(Browserrec* browser) {
    std::vector<SInt32> indizes;
    const auto gewaehlt = Gewaehlte(browser, &indizes);
    Lauf lauf;
    for (std::size_t k = 0; k < gewaehlt.size() && lauf.weiter; ++k) {
        const OSErr fehler = Duplikatanlegen(gewaehlt[k].spec);
        // dupFNErr means that no free name was found for this entry; it is passed over without an
        // alert. Any other error is shown and ends the run.
        if (fehler != noErr && fehler != dupFNErr) {
            Systemalrtausfuehren(fehler, Str255(gewaehlt[k].spec.name), 0);
            lauf.weiter = false;
        }
        Browsereintragabwaehlen(browser, indizes[k]);
    }
    // Refreshed once after the loop: the positions in indizes belong to the list as it was when
    // the selection was read.
    Refreshbrowser(browser, 1, 0);
}

// The POSIX path of the target the save dialog chose: its folder and the
// long name when it gave one.
bool Dialogziel(const FSSpec& spec, const HFSUniStr255& langname, SInt32 langflag, std::string& pfad) {
    if (pv::files::SpecToPath(spec, pfad) != noErr) return false;
    std::string name;
    // The long name replaces only the last part of the path: "/a/x.jpg" with the name "y.jpg"
    // gives "/a/y.jpg". If it cannot be converted, the path made from the spec stands.
    if (langflag && langname.length > 0 &&
        pv::files::UnicodeNameToDisk(std::u16string_view(reinterpret_cast<const char16_t*>(langname.unicode),
                                                         langname.length),
                                     name) == noErr)
        pfad = pfad.substr(0, pfad.rfind('/') + 1) + name;
    return true;
}

// Duplicates under a name the save dialog asks for: one copy (code 68) or
// a numbered series (code 172).
void Duplizierenals(Browserrec* browser, bool serie) {
    const auto gewaehlt = Gewaehlte(browser);
    // The dialog asks for one name, so the command works only with exactly one selected entry.
    if (gewaehlt.size() != 1) return;
    const FSSpec quelle = gewaehlt.front().spec;
    // The number of copies is asked before the name; cancelling here ends the command. The answer
    // arrives in the preference Browsercopycount, which is read further down.
    if (serie && !Kopienanzahlfragen()) return;
    FSSpec spec = quelle;
    HFSUniStr255 langname{};
    SInt32 langflag = 0, vorhanden = 0;
    // The dialog starts with the source's long name where there is one; langflag tells that
    // langname is filled.
    if (PrvGetLongName(quelle, langname, vorhanden, nullptr) == noErr) langflag = 1;
    bool nurauswahl = false;
    if (!Dateinameeingeben(nullptr, spec, langname, langflag, 6, nurauswahl, &quelle, false)) return;
    std::string ziel, von;
    if (!Dialogziel(spec, langname, langflag, ziel) || pv::files::SpecToPath(quelle, von) != noErr) return;
    const std::string ordner = ziel.substr(0, ziel.rfind('/') + 1), name = ziel.substr(ziel.rfind('/') + 1);
    Prozentdialogrec* fortschritt = Infodialogzeichnen(0, Str255(quelle.name), Str255(), 2);
    Prozentbalkenzeichnen(fortschritt, false);
    const SInt32 anzahl = serie ? BrowserContextCommandsPrefs().Browsercopycount : 1;
    for (SInt32 i = 1; i <= anzahl; ++i) {
        // The save dialog asked before an existing file is replaced.
        const std::string nach = serie ? ordner + Nummeriertername(name, i) : ziel;
        const OSErr fehler = Dateikopierenpfad(von, nach, false, true);
        if (fehler != noErr) {
            Systemalrtausfuehren(fehler, Str255(quelle.name), 0);
            break;
        }
        bool abgebrochen = false;
        // The percentage of copies done, in whole numbers: after copy 3 of 8 it is 37. Cancelling
        // is noticed between copies, so the copy in progress is completed and earlier ones stay.
        Prozentzahlsetzenmitabbrechen(fortschritt, SInt16(i * 100 / anzahl), true, abgebrochen);
        if (abgebrochen) break;
    }
    // Reached after the last copy, a failure and a cancel alike, so the dialog goes and the list
    // shows the copies already made.
    Infodialogloeschen(fortschritt);
    Refreshbrowser(browser, 1, 0);
}

// The drop items copied into a folder the user chooses (code 131).
void Dropkopieren(Browserrec* browser) {
    SInt16 volume = 0;
    SInt32 ordner = 0;
    Str255 name;
    if (!Pfadholen(volume, ordner, name, nullptr, 0)) return;
    Lauf lauf;
    FSSpec spec{};
    // The stop flag is tested first, so no further drop item is fetched after a stop. The run has
    // its default flags and leaves the originals in place.
    for (SInt32 n = 0; lauf.weiter && Browserdropeintragholen(browser, n, spec); ++n)
        lauf.Kopieren(spec, volume, ordner, Str255(spec.name));
}

// Aliases of the selected entries: beside each (slot -1) or in move-to
// folder slot `slot`.
void Aliasemachen(Browserrec* browser, SInt32 slot) {
    SInt16 volume = 0;
    SInt32 ordner = 0;
    // The folder is resolved once for the whole run; a slot out of range or an alias that leads
    // nowhere ends the command before any link is made.
    if (slot >= 0) {
        FSSpec spec{};
        if (slot >= kMoveFolderSlots || Getaliasspecrec(G_folderptr->Slideshowmovefolder[slot], spec) != noErr ||
            Getspecdirid(Str255(spec.name), spec.parID, spec.vRefNum, ordner) != noErr)
            return;
        volume = spec.vRefNum;
    }
    std::vector<SInt32> indizes;
    const auto gewaehlt = Gewaehlte(browser, &indizes);
    for (std::size_t k = 0; k < gewaehlt.size(); ++k) {
        Aliasdateierzeugen(gewaehlt[k].spec, slot < 0, volume, ordner);
        if (slot < 0) Browsereintragabwaehlen(browser, indizes[k]);
    }
    if (slot < 0) Refreshbrowser(browser, 1, 0);
}

}  // namespace

// ---- Aliases

OSErr Aliasdateierzeugen(const FSSpec& eintrag, bool daneben, SInt16 volume, SInt32 ordner, FSSpec* ergebnis) {
    // On this system an alias is a symbolic link to the item's whole path:
    // every program follows it, and the link holds no data of its own.
    std::string ziel;
    OSErr fehler = pv::files::SpecToPath(eintrag, ziel);
    if (fehler != noErr) return fehler;
    struct stat st {};
    // stat follows links, so an entry that is itself a link to something missing is refused here.
    if (stat(ziel.c_str(), &st) != 0) return pv::files::ErrnoToOSErr(errno);
    std::string ordnerpfad;
    if (daneben) {
        // The folder path has no slash at its end, since one is added with the name. For "/x" it
        // is empty, and the link then lands in "/" as intended.
        ordnerpfad = ziel.substr(0, ziel.rfind('/'));
    } else {
        FSSpec ordnerspec{};
        // An empty name with a directory id stands for that directory itself.
        fehler = FSMakeFSSpec(volume, ordner, Str255(), &ordnerspec);
        if (fehler == noErr) fehler = pv::files::SpecToPath(ordnerspec, ordnerpfad);
        if (fehler != noErr) return fehler;
    }
    // Its name: the entry's name on disk, a blank and the word for an alias,
    // then a number from the second attempt on; an existing item is never
    // written over.
    Str255 wort;
    Stringholen(1003, wort);
    // The word follows the whole name with its extension: if the word were "link", "a.jpg" would
    // give "a.jpg link" and on the second attempt "a.jpg link 2".
    const std::string basis = ziel.substr(ziel.rfind('/') + 1) + " " + pv::text::MacRomanToUtf8(wort.view());
    for (SInt32 versuch = 1; versuch <= 100; ++versuch) {
        std::string name = basis;
        if (versuch > 1) name += " " + std::to_string(versuch);
        // At most 255 bytes, cut at a character's start.
        if (name.size() > 255) {
            // Bytes are dropped from the front, so that the word and the number at the end
            // survive. A name of 260 bytes loses 5, or a few more when the cut would fall inside a
            // UTF-8 character.
            std::size_t weg = name.size() - 255;
            while (weg < name.size() && (UInt8(name[weg]) & 0xC0) == 0x80) ++weg;
            name.erase(0, weg);
        }
        const std::string pfad = ordnerpfad + "/" + name;
        // symlink fails on an existing name instead of replacing it, so the call itself is the
        // test for a free name.
        if (::symlink(ziel.c_str(), pfad.c_str()) == 0) {
            if (ergebnis) pv::files::PathToSpec(pfad, *ergebnis);
            return noErr;
        }
        // Only a taken name is worth another attempt; any other error would come again with the
        // next number.
        if (errno != EEXIST) return pv::files::ErrnoToOSErr(errno);
    }
    return dupFNErr;
}

// ---- Copying

OSErr Dateikopieren(const FSSpec& quelle, SInt16 volume, SInt32 ordner, const Str255& name, bool verschieben,
                    bool ersetzen) {
    std::string von, nach;
    FSSpec ziel{};
    FSMakeFSSpec(volume, ordner, name, &ziel);
    if (OSErr e = pv::files::SpecToPath(quelle, von); e != noErr) return e;
    if (OSErr e = pv::files::SpecToPath(ziel, nach); e != noErr) return e;
    // Under its own name the item keeps its name on disk whole, also one
    // that a Mac name cannot hold (long or outside Mac Roman).
    if (Str255(quelle.name) == name) nach = nach.substr(0, nach.rfind('/') + 1) + von.substr(von.rfind('/') + 1);
    return Dateikopierenpfad(von, nach, verschieben, ersetzen);
}

// Copies or moves one item between POSIX paths. A move is tried as a rename first. Otherwise the
// data goes to a temporary name, its size is checked, it is renamed into place, and only then is
// the original of a move removed. This order keeps the original until the copy stands under its
// final name.
OSErr Dateikopierenpfad(const std::string& von, const std::string& nach, bool verschieben, bool ersetzen) {
    if (!Vorhanden(von)) return fnfErr;
    // Must come before the test for a taken name, which would answer dupFNErr for an item moved or
    // copied onto itself.
    if (von == nach) return noErr;
    const bool besetzt = Vorhanden(nach);
    // With ersetzen a file may be replaced, but an existing folder is refused in either case.
    if (besetzt && (!ersetzen || Istordner(nach))) return dupFNErr;
    // A move within one file system is a rename (over a replaced file too).
    if (verschieben) {
        const int e = Umbenennen(von, nach);
        if (e == 0) return noErr;
        // EXDEV means that the two paths lie on different file systems; only then does the move go
        // on as a copy.
        if (e != EXDEV) return pv::files::ErrnoToOSErr(e);
    }
    // A copy under a hidden name beside the target, then renamed.
    static unsigned zaehler = 0;
    const std::size_t slash = nach.rfind('/');
    // The temporary item lies in the target's folder, so the last rename stays within one file
    // system. The process id and a running number keep the names apart: the third copy of process
    // 512 to "/a/b.jpg" uses "/a/.pv-copy-512-3".
    const std::string temp =
        nach.substr(0, slash + 1) + ".pv-copy-" + std::to_string(getpid()) + "-" + std::to_string(++zaehler);
    if (OSErr e = pv::files::CopyItem(von, temp); e != noErr) return e;
    // Compares byte counts, not contents. On a difference the partial copy and its sidecar are
    // removed, and the target has not been touched yet.
    if (Umfang(temp) != Umfang(von)) {
        std::error_code ec;
        std::filesystem::remove_all(temp, ec);
        unlink(Sidecar(temp).c_str());
        return ioErr;
    }
    // This rename takes the place of an existing file in one step; until then the old file is
    // whole under its name.
    if (const int e = Umbenennen(temp, nach); e != 0) {
        std::error_code ec;
        std::filesystem::remove_all(temp, ec);
        unlink(Sidecar(temp).c_str());
        return pv::files::ErrnoToOSErr(e);
    }
    if (!verschieben) return noErr;
    // The original of a move across file systems goes once the copy is
    // complete: a file is removed, a folder goes to the Trash.
    if (Istordner(von)) return pv::files::MoveToTrash(von);
    if (unlink(von.c_str()) != 0) return pv::files::ErrnoToOSErr(errno);
    // Many files have no sidecar, so a failure here is normal and not reported.
    unlink(Sidecar(von).c_str());
    return noErr;
}

// Puts three digits before the last dot, or at the end of a name without one: "a.jpg" with 12
// gives "a012.jpg". Only the last three digits are kept, so 1000 gives "000", which is still
// unique in a series that runs from 1 to at most 1000.
std::string Nummeriertername(const std::string& n, SInt32 i) {
    const char ziffern[4] = {char('0' + i / 100 % 10), char('0' + i / 10 % 10), char('0' + i % 10), 0};
    const std::size_t punkt = n.rfind('.');
    if (punkt == std::string::npos) return n + ziffern;
    return n.substr(0, punkt) + ziffern + n.substr(punkt);
}

Str255 Nummeriertername(const Str255& name, SInt32 i) { return Str255(Nummeriertername(name.str(), i)); }

bool Kopienanzahlfragen() {
    static SInt32 position = 0;
    // A reference into the preferences: what is stored here is the count that Duplizierenals
    // reads.
    SInt32& anzahl = BrowserContextCommandsPrefs().Browsercopycount;
    // Brings a stored value into the range before it is shown, so 0 appears as 2 and 5000 as 1000.
    // This correction stays even when the dialog is cancelled.
    anzahl = std::clamp<SInt32>(anzahl, 2, 1000);
    DialogRef dialog = ModalZeichnen(kKopiendialog, position);
    if (!dialog) return false;
    Integersetzen(dialog, kKopienfeld, anzahl);
    Itemtextselektieren(dialog, kKopienfeld);
    SInt16 item = 0;
    // Item 1 accepts and item 2 cancels; any other item keeps the dialog open.
    do Modalwartenauftastenormal(dialog, item);
    while (item != 1 && item != 2);
    // The field is read while the dialog still exists, and the entry is held to 2 to 1000 again.
    if (item == 1) anzahl = std::clamp<SInt32>(Integerholen(dialog, kKopienfeld), 2, 1000);
    ModalLoeschen(dialog, position);
    return item == 1;
}

// Inserts the word, and from the second attempt a number, before the extension. With the word
// "copy", "a.jpg" gives "a copy.jpg" for l = 1 and "a copy 3.jpg" for l = 3.
Str255 Duplikatname(const Str255& name, const Str255& wort, SInt32 l) {
    Str255 basis = name, endung;
    Nameextensionsplitten(basis, endung);
    std::string n = basis.str() + " " + wort.str();
    if (l > 1) n += " " + std::to_string(l);
    if (!endung.empty()) n += "." + endung.str();
    return Str255(n);
}

// The same naming for names on disk in UTF-8, which in addition keeps the result within 255 bytes.
std::string Duplikatname(const std::string& name, const std::string& wort, SInt32 l) {
    std::string basis, endung;
    Namensendungabtrennen(name, basis, endung);
    std::string zusatz = " " + wort;
    if (l > 1) zusatz += " " + std::to_string(l);
    if (!endung.empty()) zusatz += "." + endung;
    // At most 255 bytes: the base gives way, cut at a character's end.
    if (basis.size() + zusatz.size() > 255) {
        // With an addition of 10 bytes the base may keep 245. If the byte at 245 continues a
        // character, the cut moves back to that character's start and drops it whole. An addition
        // of 255 bytes or more leaves no base.
        std::size_t ende = zusatz.size() >= 255 ? 0 : 255 - zusatz.size();
        while (ende > 0 && (UInt8(basis[ende]) & 0xC0) == 0x80) --ende;
        basis.resize(ende);
    }
    return basis + zusatz;
}

OSErr Duplikatanlegen(const FSSpec& eintrag, std::string* ergebnis) {
    std::string von;
    if (const OSErr fehler = pv::files::SpecToPath(eintrag, von); fehler != noErr) return fehler;
    const std::size_t schnitt = von.rfind('/');
    const std::string ordner = von.substr(0, schnitt + 1), name = von.substr(schnitt + 1);
    Str255 wort;
    Stringholen(920, wort);
    const std::string wortutf8 = pv::text::MacRomanToUtf8(wort.view());
    // The first attempt has no number, the following ones carry 2 to 100; after that the answer is
    // dupFNErr.
    for (SInt32 l = 1; l <= 100; ++l) {
        const std::string nach = ordner + Duplikatname(name, wortutf8, l);
        if (Vorhanden(nach)) continue;
        const OSErr fehler = Dateikopierenpfad(von, nach, false, false);
        if (fehler == dupFNErr) continue;  // made meanwhile
        // The new path is handed out only on success; otherwise the caller's string is unchanged.
        if (fehler == noErr && ergebnis) *ergebnis = nach;
        return fehler;
    }
    return dupFNErr;
}

// ---- Helpers of the build

bool Browserumzugsordnerpfad(AliasHandle alias, std::string& pfad) {
    FSSpec spec{};
    // Both steps must succeed; after false the content of pfad means nothing.
    return Getaliasspecrec(alias, spec) == noErr && pv::files::SpecToPath(spec, pfad) == noErr;
}

void Programmeanhaengen(MenuRef menu, Kontexttabelle& tabelleb) {
    // Starting from kNoProcess makes GetNextProcess answer the first process of the list.
    ProcessSerialNumber psn{0, kNoProcess};
    while (GetNextProcess(&psn) == noErr) {
        Str31 name;
        ProcessInfoRec info;
        // GetProcessInformation writes the name through this pointer, so it must be set before the
        // call.
        info.processName = name;
        if (GetProcessInformation(&psn, &info) != noErr) continue;
        // Leaves out programs that do not accept high-level events and those that run only in the
        // background.
        if (!(info.processMode & kAcceptsHighLevel) || (info.processMode & kOnlyBackground)) continue;
        AppendMenuItemText(menu, Str255(name));
        // The item just appended is the last one, so the count is its number. Menu 151 later finds
        // the process under this number, and the entry must therefore be set right after the
        // append.
        Kontexteintrag& e = tabelleb.Setzen(SInt32(CountMenuItems(menu)));
        e.code = 197;
        e.processhigh = psn.highLongOfPSN;
        e.processlow = psn.lowLongOfPSN;
    }
}

// Item n of this menu is evaluated as index n of kDateifunktionen in Browserauswahlauswerten, so a
// line added, removed or moved here needs the same change there.
void Dateifunktionenmenue(MenuRef menu, Browserrec* browser) {
    struct Punkt {
        SInt16 text;
        SInt16 zusatz;  // 1: program string 1235 appended, 2: 1236
    };
    static constexpr Punkt kPunkte[] = {
        {1103, 0}, {883, 0},  {1139, 0}, {1143, 0}, {891, 0},  {959, 0},  {885, 1},  {1004, 1}, {1109, 0}, {998, 1},
        {886, 1},  {1102, 0}, {1116, 0}, {1144, 0}, {1145, 1}, {1153, 0}, {1208, 0}, {1222, 0}, {1233, 0}, {1104, 0},
        {988, 0},  {990, 0},  {1005, 0}, {1016, 0}, {1265, 0}, {1133, 0}, {1259, 0}, {1154, 0}, {1256, 0}, {1257, 0},
        {1267, 0}, {1105, 0}, {884, 1},  {1077, 2}, {1094, 1}, {887, 0},  {1258, 0},
    };
    for (const Punkt& p : kPunkte) {
        Str255 text, zusatz;
        Stringholen(p.text, text);
        if (p.zusatz) Stringholen(p.zusatz == 1 ? 1235 : 1236, zusatz);
        text.append(zusatz);
        AppendMenuItemText(menu, text);
    }
    // Items 1, 20 and 32 are headings; the evaluation table holds 0 at these places.
    for (MenuItemIndex ueberschrift : {1, 20, 32}) DisableMenuItem(menu, ueberschrift);
    FSSpec beschreibung{};
    std::string pfad;
    // This item appears only when the folder has the file. It comes last as item 38, so its
    // absence shifts no other number.
    if (FSMakeFSSpec(browser->Ordnervol, browser->Ordnerid, Str255("DESCRIPT.ION"), &beschreibung) == noErr &&
        pv::files::SpecToPath(beschreibung, pfad) == noErr && Vorhanden(pfad)) {
        Str255 text;
        Stringholen(1006, text);
        AppendMenuItemText(menu, text);
    }
}

void Auswahlliste(Browserrec*, const std::vector<Browsereintraginfo>& gewaehlt, AEDesc& auswahl) {
    AEDescList liste;
    if (AECreateList(nullptr, 0, false, &liste) != noErr) return;
    // Positions in an Apple event list count from 1.
    long index = 1;
    for (const auto& e : gewaehlt) AEPutPtr(&liste, index++, FourCC("fss "), &e.spec, sizeof(FSSpec));
    // The old descriptor is disposed of only once the new list is filled; if the list could not be
    // created, auswahl keeps its content. The assignment hands the list over, so it is not
    // disposed of here.
    AEDisposeDesc(&auswahl);
    auswahl = liste;
}

bool Browserzweitschirm() {
    GDHandle erstes = GetDeviceList();
    return erstes && GetNextDevice(erstes) != nullptr;
}

bool Browservorschauaufzweitschirm(Browserrec* browser) {
    GDHandle erstes = GetDeviceList();
    GDHandle zweites = erstes ? GetNextDevice(erstes) : nullptr;
    if (!browser->Previewfenster || !zweites) return false;
    Rect fenster{};
    GetWindowBounds(browser->Previewfenster, kWindowStructureRgn, &fenster);
    const Rect schirm = (*zweites)->gdRect;
    // The outer bounds, frame included, must match the second screen on all four sides; a window
    // one pixel smaller does not count.
    return fenster.top == schirm.top && fenster.left == schirm.left && fenster.bottom == schirm.bottom &&
           fenster.right == schirm.right;
}

// ---- Running the choice

void Browserauswahlauswerten(Browserrec* b, SInt16 item, SInt16 menuid, const Kontexttabelle& tabellea,
                             const Kontexttabelle& tabelleb) {
    // Indexed by item number, which starts at 1. A 0 stands for the headings 1, 20 and 32 and for
    // the items 7, 17 and 38, which have routines of their own.
    static constexpr SInt16 kDateifunktionen[39] = {0, 0,  1,  44, 45, 3,  4,  0,  22, 33, 20, 6,  32,
                                                    35, 46, 47, 49, 0,  53, 54, 0,  8,  9,  23, 25, 60,
                                                    36, 59, 50, 56, 57, 61, 0,  2,  30, 31, 7,  58, 0};
    static constexpr SInt16 kVorschaufunktionen[7] = {0, 10, 12, 11, 55, 63, 24};
    // Maps the menu's order to the rotation codes: items 1 to 5 give 2, 0, 1, 3 and 4; index 0 is
    // a filler.
    static constexpr SInt32 kDrehungen[6] = {0, 2, 0, 1, 3, 4};
    switch (menuid) {
        case 151: {
            const Kontexteintrag e = tabelleb.Eintrag(item);
            return Browserviewwithapp(b, e.processhigh, e.processlow);
        }
        case 152: return Browsersetlabel(b, PrvLabelFromMenuItem(item));
        case 153:
        // The first item is slot 0; Inumzugsordner checks the range.
        case 178: return Inumzugsordner(b, item - 1);
        case 154:
            switch (item) {
                case 1: return Browsercrop(b);
                case 2: return Browserdcf(b);
                case 3: Browseremailfiles(b, nullptr, 0); return;
                case 4: return Export_idvd(b, 0);
                case 5: return Export_idvd(b, 1);
                case 6: return Exporttoast(b);
                case 7: return Exportdisclabel(b);
                case 8: return Browserexportiptc(b);
                case 9: return Browserjalbum(b);
                case 10: return Browserpictureframe(b);
                case 11: return Browserupload(b);
                case 12: return Browsersonderfunktiondialog(b);
                default: return;
            }
        case 156:
            // Items 7, 17 and 38 are taken out before the table is read, where they hold 0 and
            // would do nothing.
            if (item == 7) return Browserrotatejpeg(b);
            if (item == 17) return Addeditgps(b);
            if (item == 38) return Insertdescriptionintocaption(b);
            if (item >= 1 && item <= 38 && kDateifunktionen[item]) Jpegsubmenu(b, kDateifunktionen[item], 0, nullptr);
            return;
        case 158:
            if (item >= 1 && item <= 5) return Browserrotate(b, kDrehungen[item]);
            // Item 6 passes 0 and item 7 passes 1.
            if (item == 6 || item == 7) return Browserrotatethumbnail(b, SInt16(item - 6));
            return;
        case 159:
            if (item >= 1 && item <= 6) Jpegsubmenu(b, kVorschaufunktionen[item], 0, nullptr);
            return;
        case 170: {
            // Matched by role: without a favourites area the seventh item is
            // the preview-window switch.
            switch (item) {
                case 1: return Browsertoolseinaus(b);
                case 2: return Browserfusszeileumschalten(b);
                case 3: return Browserpreviewmode(b, b->Previewfenster ? 0 : 2);
                case 4: {
                    Browserkontextzustand z;
                    // The state is read at the moment of the choice, so that the switch goes by
                    // what is shown now.
                    Browserkontextzustandholen(b, z);
                    return Browserpreviewmode(b, z.previewpane ? 0 : 1);
                }
                case 5: return b->Iptcfenster ? Browseriptcfensterloeschen(b) : Browseriptcfensteroeffnen(b);
                case 6: {
                    Browserkontextzustand z;
                    Browserkontextzustandholen(b, z);
                    return z.dropshown ? Browserremovedrop(b) : Browseradddrop(b);
                }
                case 7: {
                    Browserkontextzustand z;
                    Browserkontextzustandholen(b, z);
                    return z.favouritesarea ? Showhidefavorites(b) : Previewwindowfullnormal(b);
                }
                case 8: return Previewwindowfullnormal(b);
                default: return;
            }
        }
        case 175: return Browsersetrating(b, SInt16(item - 1));
        case 176:
            if (item == 1) return Browserdosort(b);
            // Items 2, 3 and 4 give the functions 37, 38 and 51.
            if (item >= 2 && item <= 4) Jpegsubmenu(b, SInt16(item == 2 ? 37 : item == 3 ? 38 : 51), 0, nullptr);
            return;
        // Item 1 is slot 0. The value -1, for links beside the entries, comes only from code 134
        // below.
        case 177: return Aliasemachen(b, item - 1);
        default: break;
    }
    // The items of the main menu have no fixed numbers, so the entry stored for the item says
    // which command it is.
    const SInt16 code = tabellea.Eintrag(item).code;
    FSSpec ordner{};
    // ordner holds a usable folder only when this is true; the cases below test it before they use
    // the spec.
    const bool ordnergeklickt = G_contextordner && Browserordnerspec(G_contextordner, ordner);
    switch (code) {
        case 1:
        case 2:
            if (b->Edittxnobjekt) {
                // The scrap is emptied first, so that it holds just the text that is cut or copied
                // now.
                Prvzeroscrap();
                code == 1 ? PrvTXNCut(b->Edittxnobjekt) : PrvTXNCopy(b->Edittxnobjekt);
            }
            return;
        case 3:
            if (b->Edittxnobjekt) PrvTXNPaste(b->Edittxnobjekt);
            return;
        case 4:
            if (b->Edittxnobjekt) PrvTXNClear(b->Edittxnobjekt);
            return;
        case 5: return Browserallemarkieren(b);
        case 6: return Browserpreviewserzeugen(b);
        case 7: return Refreshbrowser(b, 1, 0);
        case 8: return Browserdeletefiles(b, 0, 0, 0);
        case 14:
        case 103: return Browserrenamefiles(b);
        case 15: return Voreinstellungen(27, 0);
        case 20: return Browserneuersortordner(b);
        case 28: return Browseriptcaendern(b, 1);
        case 29: return Browsercommentaendern(b);
        case 36: return Browserneuerordner(b);
        case 37:
            Browserrefreshfolderliste(b);
            return Refreshbrowser(b, 1, 0);
        case 50: return Doshiftopen(b);
        case 51: return Browserneuerordner2(b, G_contextordner);
        case 54:
        case 114: return Browserrevealinfinder(b, ordnergeklickt ? &ordner : nullptr);
        case 56:
        case 57:
            BrowserContextCommandsPrefs().Showcompressioninpercent = code == 57;
            Browserdelgworlds(b);
            return Redrawbpreview(b);
        case 66:
            if (ordnergeklickt) Katalogdrucken(1, ordner, 0, nullptr);
            return;
        case 67:
            if (ordnergeklickt) OrdnerDrucken(1, ordner, 1);
            return;
        case 70: return Docopymovefiles(b, 0);
        case 71: return Docopymovefiles(b, 1);
        case 72:
        case 74: return Browserlockunlock(b, 1);
        case 73:
        case 75: return Browserlockunlock(b, 0);
        case 76: {
            // A clicked folder goes before the selection; without one the first selected entry is
            // the source, and with neither nothing happens.
            FSSpec quelle = ordner;
            if (!ordnergeklickt) {
                const auto gewaehlt = Gewaehlte(b);
                if (gewaehlt.empty()) return;
                quelle = gewaehlt.front().spec;
            }
            // G_anfmfptr is the head of the list and its successor the first batch window. When
            // there is none, one is opened, and the pointer is tested again in case that failed.
            Mfrec* mf = G_anfmfptr ? G_anfmfptr->Mfnaechster : nullptr;
            if (!mf) Mehrfachoeffnen(mf);
            if (!mf) return;
            Fensterdeaktivieren(FrontWindow());
            Fensteraktivieren(mf->Dialog);
            return Mffoldersetzen(mf, quelle);
        }
        case 90:
            Browserdisposedrop(b);
            Refreshdropindexes(b);
            Redrawdrop(b);
            return Browserzeileausgeben(b);
        case 97: return Browserkatalogselected(b);
        case 98: return Browseralledeselektieren(b, true);
        case 101: return Browsertagprofile(b);
        case 107: return Browserfolderrename(b, G_contextordner);
        case 120: return Duplizieren(b);
        case 121: {
            SInt32 id = 0;
            if (!ordnergeklickt || Getspecdirid(Str255(ordner.name), ordner.parID, ordner.vRefNum, id) != noErr) return;
            ordner.parID = id;  // the browser takes the folder's own directory id
            Browserrec* neu = nullptr;
            // The alert comes only when the call failed and also left no browser record.
            if (!Neuerbrowser(neu, ordner) && !neu) Systemalrtausfuehren(fnfErr, Str255(ordner.name), 0);
            return;
        }
        case 127: return Browserviewdropinslideshow(b);
        case 128: return Browserrenamedrop(b);
        case 129: return Browsersearchdouble(b);
        case 188: return Locrsearch(b);
        case 130: return Refreshbrowser(b, 0, 0);
        case 132: return Browserremoveselecteddropitems(b);
        case 143: return Browseraddfoldertofav(b);
        case 144: return Browserremovefav(b, G_contexty);
        case 145: return Voreinstellungen(57, 0);
        case 146: return Jpegsubmenu(b, 26, 0, nullptr);
        case 154: return Browserflatview(b);
        case 155: {
            SInt32 id = 0;
            if (ordnergeklickt && Getspecdirid(Str255(ordner.name), ordner.parID, ordner.vRefNum, id) == noErr)
                Browserflatview2(b, id, ordner.vRefNum);
            return;
        }
        case 156: return Browsercopyscrolltext(b);
        case 161:
        case 162:
        case 163:
        case 164:
            // Two pairs share this case: 161 and 163 switch their setting on, 162 and 164 switch
            // it off.
            if (code <= 162) BrowserContextCommandsPrefs().Browsershowhistogramm = code == 161;
            else BrowserContextCommandsPrefs().Browsershow100percentpreview = code == 163;
            Browservorschauschaltersetzen(b, code);
            Browserdelgworlds(b);
            return Redrawbpreview(b);
        case 167: {
            std::vector<SInt32> indizes;
            // Gewaehlte fills indizes while the condition is evaluated, so front() is valid here.
            // The field opens only for a single selected entry.
            if (Gewaehlte(b, &indizes).size() == 1) Browseraddeditfield(b, indizes.front());
            return;
        }
        case 171: return Browsershoworiginal(b);
        case 175:
        case 176:
        case 177:
            // The codes 175, 176 and 177 store 0, 1 and 2. The preference is common to all
            // browsers, so each of them is updated.
            BrowserContextCommandsPrefs().Browsertoolicondisplaykind = code - 175;
            return Updateallbrowsers();
        case 178: Browseremailfiles(b, nullptr, 1); return;
        case 179: return Browsersavedrop(b);
        case 180:
            // The command runs only after answer 2 of the alert; any other answer leaves the drop
            // items alone.
            if (Alrtausfuehrenmitrueckgabe(kDropAlert, 0, Str255(), Str255()) == 2) Jpegsubmenu(b, 52, 0, nullptr);
            return;
        case 181: return Browsersetfoldericon(b);
        case 191:
        case 192:
            BrowserContextCommandsPrefs().Browsershowraw = code == 191;
            return Refreshbrowser(b, 1, 0);
        case 196: return Browsercatalogdrop(b);
        case 10:
            if (ordnergeklickt) return Ordnerslideshow(ordner);
            return Browserslideshow(b);
        case 68: return Duplizierenals(b, false);
        case 131: return Dropkopieren(b);
        case 134: return Aliasemachen(b, -1);
        case 172: return Duplizierenals(b, true);
        default: return;
    }
}

}  // namespace pv::shell::context

void Docopymovefiles(Browserrec* browser, SInt16 verschieben) {
    using namespace pv::shell::context;
    SInt16 volume = 0;
    SInt32 ordner = 0;
    Str255 name;
    if (!Pfadholen(volume, ordner, name, nullptr, 0)) return;
    // Any value of verschieben other than 0 makes this a move.
    Lauf lauf{true, verschieben != 0};
    std::vector<SInt32> indizes;
    const auto gewaehlt = Gewaehlte(browser, &indizes);
    // An entry that was skipped at the overwrite question answers false with weiter still set and
    // is deselected, so that the step after a move in Beenden does not find it among the selected
    // ones. Entries that were copied or moved stay selected.
    for (std::size_t k = 0; k < gewaehlt.size() && lauf.weiter; ++k)
        if (!lauf.Kopieren(gewaehlt[k].spec, volume, ordner, Str255(gewaehlt[k].spec.name)) && lauf.weiter)
            Browsereintragabwaehlen(browser, indizes[k]);
    Beenden(browser, lauf);
}
