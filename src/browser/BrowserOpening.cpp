/*
 * Turns the entries selected in a browser into work done elsewhere: program starts, reveals in the
 * file manager, slide shows, printed sheets and batch conversions. Program starts collect the
 * resolved paths first and then spawn one process with all of them. Slide shows and printed sheets
 * go through the global file list (G_anfdateiptr, G_dateianz, G_aktdatei), which is shared, so it
 * has to be freed before it is filled again. Batch functions on a selection go through
 * Auswahlkonvertieren, which builds a list of its own, runs it and deletes it.
 */
#include "browser/BrowserOpening.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "batch/BatchFiles.h"
#include "batch/Catalogs.h"
#include "batch/BatchListSources.h"
#include "batch/BatchParameterDialogs.h"
#include "batch/CutOuts.h"
#include "batch/BatchRun.h"
#include "bridges/PrvFiles.h"
#include "bridges/PrvFinder.h"
#include "browser/BrowserRefresh.h"
#include "browser/BrowserSelection.h"
#include "browser/BrowserWindow.h"
#include "browser/FileCommands.h"
#include "browser/InPlaceField.h"
#include "fileio/FolderLists.h"
#include "fileio/FormatCodes.h"
#include "foundation/Aliases.h"
#include "prefs/SettingsRecords.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/corefoundation/CFString.h"
#include "bridges/PrvControls.h"
#include "foundation/ModalDialogs.h"
#include "foundation/DialogPopups.h"
#include "foundation/DialogItems.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/MenuHelpers.h"
#include "foundation/NotAvailable.h"
#include "foundation/StandardFileDialogs.h"
#include "metadata/IptcStorage.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextUtils.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "prefs/FolderChoosers.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/SaveFormatPopup.h"
#include "printing/CatalogueSheets.h"
#include "records/BatchRecords.h"
#include "records/Bildrec.h"
#include "records/BrowserRecords.h"
#include "records/Globals.h"
#include "records/SlideshowRecords.h"
#include "records/SlideshowSettings.h"
#include "slideshow/SlideshowControl.h"
#include "slideshow/SlideshowSettings.h"

namespace {

constexpr SInt16 kVieleoeffnen = 517;         // alert: many entries are about to open
constexpr SInt16 kSlideshowlaeuft = 272;      // message: a slide show runs already
constexpr SInt16 kOeffnenprogrammfehlt = 282;  // message: the shift-open application is gone
constexpr SInt16 kDpxordnerprompt = 1033;
// Numbers of batch functions. The catalog kind is added to kKatalog, so kind 0 runs function 5 and
// kind 1 runs function 6.
constexpr SInt16 kIptcexport = 11, kKatalog = 5, kDpxkonvertierung = -2;
constexpr SInt16 kKatalogquellprompt = 1028, kKatalogzielprompt = 1034;
constexpr SInt16 kFreisteller = -1;                      // cut-out pictures on backgrounds
constexpr const char* kKonvertiertordner = "Konvertiert";
constexpr SInt32 kShowIgnorierliste = 26;  // the preference string of extensions a folder show skips

// Returns a reference to the shared settings record, so a value written through it is seen by the
// whole program and not just by the command that sets it.
Parameterrec& OeffnenPrefs() { return *G_origingParameterPtr; }

// The spec is cleared first so that nothing from an earlier use survives. A null entry and a file
// that is no longer on disk both give false.
bool Specvoneintrag(const Browserdateirec* e, FSSpec& spec) {
    spec = FSSpec{};
    return e && FSMakeFSSpec(e->Volumenummer, e->Elternordnerid, e->Dateiname, &spec) == noErr;
}

// The selected entries' files, aliases resolved; a file that cannot be had
// is reported with its name and left out.
std::vector<std::string> Gewaehltepfade(Browserrec* b) {
    std::vector<std::string> pfade;
    for (const Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster) {
        if (!e->Markiert) continue;
        FSSpec spec{}, ziel{};
        SInt32 ordner = 0;
        // Specvoneintrag gives no reason for a failure, so each one is reported as "file not
        // found". The later steps run only while the status is still noErr, which keeps the first
        // error for the alert.
        OSErr status = Specvoneintrag(e, spec) ? noErr : OSErr(fnfErr);
        if (status == noErr) status = PrvResolveAliasFile(spec, ziel, ordner, 0);
        std::string pfad;
        if (status == noErr) status = pv::files::SpecToPath(ziel, pfad);
        if (status != noErr) {
            Systemalrtausfuehren(status, Str255(e->Dateiname), 0);
            continue;
        }
        pfade.push_back(pfad);
    }
    return pfade;
}

// Starts the program at `programm` with the files as its arguments.
OSErr Programmstarten(const std::string& programm, const std::vector<std::string>& dateien) {
    // When not one selected file could be resolved, each has been reported already; returning
    // noErr avoids starting the program without files and a further alert.
    if (dateien.empty()) return noErr;
    // By convention the first argument is the program itself, so two files make three arguments.
    // Each path is an argument of its own and needs no quoting for spaces.
    std::vector<std::string> argumente{programm};
    argumente.insert(argumente.end(), dateien.begin(), dateien.end());
    pv::bridges::SpawnOptions optionen;
    optionen.quiet = true;
    return pv::bridges::SpawnProgram(programm, argumente, optionen);
}

// The shift-open application's file; false (and alert 282) when its alias
// names nothing.
bool Oeffnenprogramm(std::string& pfad) {
    // Without a configured application the answer is a silent false; the alert is kept for an
    // alias that is set but cannot be turned into a path.
    if (!G_folderptr || !G_folderptr->Browseropenwithalias) return false;
    FSSpec spec{};
    if (Getaliasspecrec(G_folderptr->Browseropenwithalias, spec) != noErr || pv::files::SpecToPath(spec, pfad) != noErr) {
        ALRTOK(kOeffnenprogrammfehlt, Str255(), Str255(), 0);
        return false;
    }
    return true;
}

// Appends one file to the global file list after `letzter`.
void Dateilisteanhaengen(const FSSpec& spec, Dateinamenrec*& letzter) {
    // The record is constructed in place inside a Memory Manager block, so it must never be given
    // to delete. When there is no memory the file is left out, and the list and its count stay as
    // they were.
    Ptr block = NewPtrClear(sizeof(Dateinamenrec));
    if (!block) return;
    auto* e = new (block) Dateinamenrec{};
    e->Datei = spec;
    HFSUniStr255 lang{};
    SInt32 gibt = 0;
    Str255 puffer;
    PrvGetLongName(spec, lang, gibt, puffer.data);
    e->Langername = lang;
    e->Langernamegueltig = gibt ? 1 : 0;
    e->Anzeigename = gibt ? puffer : Str255(spec.name);
    (letzter ? letzter->Naechster : G_anfdateiptr) = e;
    // Moving `letzter` on lets the next call append without walking the list. A null `letzter`
    // makes the record the head of the list, so null may only be passed while the list is empty,
    // or the old records are lost.
    letzter = e;
    ++G_dateianz;
}

// Reads a folder entry's files onto the end of the global file list with the
// slide show's folder options; nothing is read unless those options take
// folders with their subfolders. False when the reading failed (the list is
// freed then).
bool Ordneranhaengen(const Browserdateirec* e) {
    const Slideshowsettingsrec& s = *G_slideshowsettingsptr;
    // True here means "nothing to read", not "files were read", so the caller carries on with the
    // next entry.
    if (!s.Unterordner) return true;
    FSSpec ordner{};
    ordner.vRefNum = e->Volumenummer;
    // The folder's own id goes into parID and the name stays empty, which addresses the contents
    // of the folder. The parent's id would address the folder around it.
    ordner.parID = e->Eigeneordnerid;
    SInt32 zaehler = 0;
    // Stored settings are forced into range: a sort order of 7 is read as 3, and a depth of 0 as
    // 1.
    return Direinlesen(ordner, true, std::clamp<SInt32>(s.Sortierart, 0, 3), s.Ordnergruppieren,
                       std::max<SInt32>(s.Maxtiefe, 1), s.Relativerordner != 0, kShowIgnorierliste, false, zaehler);
}

void Globallistefreigeben() {
    Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
    // An index into the freed list would be meaningless, and -1 can't be mistaken for a position
    // in the next one.
    G_aktdatei = -1;
}

// The batch switch that reads folders of a batch list with their
// subfolders, on for the life of the guard.
class Unterordnerein {
public:
    // The previous value is saved instead of assumed to be off. Guards can therefore nest: an
    // inner one saves 1 and puts 1 back.
    Unterordnerein() : alt_(OeffnenPrefs().Batchincludesubfolders) { OeffnenPrefs().Batchincludesubfolders = 1; }
    ~Unterordnerein() { OeffnenPrefs().Batchincludesubfolders = alt_; }
    // A copy would put the old value back at its own end, switching subfolders off while the first
    // guard still needs them.
    Unterordnerein(const Unterordnerein&) = delete;
    Unterordnerein& operator=(const Unterordnerein&) = delete;

private:
    UInt8 alt_;
};

// Runs batch function `funktion` over the selection into the folder.
void Auswahlkonvertieren(Browserrec* b, Mfrec* mf, SInt16 funktion, const FSSpec& ziel) {
    Mfdateihdl liste = nullptr;
    SInt32 dateien = 0, ordner = 0;
    if (Listeausbrowsergenerieren(b, liste, funktion, dateien, ordner) && liste)
        Listekonvertieren(mf, liste, funktion, nullptr, mf, &ziel);
    // Reached whether or not the list could be generated, so that anything a failed generation
    // left in `liste` is released too.
    Listeloeschen(liste);
}

// Starts the slide show of the global file list; `ausordner` when the list is
// the browser's whole folder.
void Showstarten(bool ausordner = false) { Slideshowstarten(true, 1, ausordner, true); }

}  // namespace

bool Vieleoeffnenfragen(Browserrec* browser) {
    if (!browser) return false;
    // The field is closed before anything else, because the commands that follow find the files by
    // the names in the entries.
    Browserremoveeditfield(browser, true);
    SInt32 anzahl = 0;
    for (const Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster) anzahl += e->Markiert ? 1 : 0;
    // Nine selected entries pass without a question, ten bring up the alert with "10" as its text.
    // Folders count like files here.
    if (anzahl > 9 && OeffnenPrefs().Openwarnbeforeopeningmorethan10 != 0)
        return Alrtausfuehrenmitrueckgabe(kVieleoeffnen, 0, Str255(std::to_string(anzahl).c_str()), Str255()) == 2;
    return true;
}

bool Psnsuchen(const Str255& name, ProcessSerialNumber& psn) {
    std::string gesucht = name.str();
    std::string kurz;
    // "Viewer.app" is also looked for as "Viewer". A name that is nothing but ".app" gets no short
    // form, as that would be empty.
    if (gesucht.find(".app") != std::string::npos && gesucht.size() > 4) kurz = gesucht.substr(0, gesucht.size() - 4);
    DIR* proc = opendir("/proc");
    if (!proc) return false;
    bool gefunden = false;
    while (dirent* d = readdir(proc)) {
        const std::string nummer = d->d_name;
        // Processes are the directories of /proc whose names are all digits; entries such as
        // "self" or "meminfo" are passed over.
        if (nummer.empty() || nummer.find_first_not_of("0123456789") != std::string::npos) continue;
        // The kernel's name of a process holds at most 15 bytes; the
        // program's own file name is compared too.
        std::ifstream comm("/proc/" + nummer + "/comm");
        std::string programm;
        // A process can end between the listing and this read. Its file then can't be read, and
        // the search goes on with the next one.
        if (!std::getline(comm, programm)) continue;
        std::ifstream kommandozeile("/proc/" + nummer + "/cmdline", std::ios::binary);
        std::string datei;
        // The arguments in cmdline are separated by null bytes, so reading up to the first one
        // gives the program as it was started. Kernel threads have an empty cmdline, which leaves
        // only the name from comm to compare.
        std::getline(kommandozeile, datei, '\0');
        // Cuts the directories off: in "/usr/bin/gimp" the last slash is at 8, so the name starts
        // at 9 and is "gimp". Without a slash the whole string is kept.
        datei = datei.substr(datei.rfind('/') == std::string::npos ? 0 : datei.rfind('/') + 1);
        using pv::metadata::detail::Gleichohnefallundakzent;
        // The short form is compared only when there is one; otherwise an empty `kurz` could match
        // an empty name.
        auto gleich = [&](const std::string& n) {
            return Gleichohnefallundakzent(n, gesucht) || (!kurz.empty() && Gleichohnefallundakzent(n, kurz));
        };
        if (gleich(programm) || (!datei.empty() && gleich(datei))) {
            // The process id goes into the low half with 0 in the high half, the form that
            // Browserviewwithapp expects. The first match in directory order wins, and leaving by
            // break still reaches closedir.
            psn = ProcessSerialNumber{0, UInt32(std::stoul(nummer))};
            gefunden = true;
            break;
        }
    }
    closedir(proc);
    return gefunden;
}

void Doshiftopen(Browserrec* browser) {
    if (!browser || !G_folderptr || !G_folderptr->Browseropenwithalias) return;
    if (!Vieleoeffnenfragen(browser)) return;
    bool gewaehlt = false;
    // The selection is checked before the application is looked up, so that an empty selection
    // never brings up the alert about a missing application.
    for (const Browserdateirec* e = browser->Dateieintraege; e && !gewaehlt; e = e->Naechster) gewaehlt = e->Markiert;
    if (!gewaehlt) return;
    std::string programm;
    if (!Oeffnenprogramm(programm)) return;
    const OSErr status = Programmstarten(programm, Gewaehltepfade(browser));
    // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole string is shown;
    // otherwise only the file name is.
    if (status != noErr) Systemalrtausfuehren(status, Str255(programm.substr(programm.rfind('/') + 1).c_str()), 0);
}

void Browserviewwithapp(Browserrec* browser, UInt32 prozesshoch, UInt32 prozesstief) {
    if (!browser || !Vieleoeffnenfragen(browser)) return;
    // The running program's own file, started again with the files: the
    // programs here hand them to their running copy themselves.
    std::string programm;
    // Any other pair cannot be a process id of this system. The path then stays empty and ends in
    // the "process not found" alert below, as it does for a process that has ended.
    if (prozesshoch == 0 && prozesstief > 0) {
        std::vector<char> puffer(4096);
        const ssize_t n = readlink(("/proc/" + std::to_string(prozesstief) + "/exe").c_str(), puffer.data(),
                                   puffer.size() - 1);
        // readlink does not terminate what it writes, so the length it returned has to be used; on
        // failure it is -1 and the path stays empty.
        if (n > 0) programm.assign(puffer.data(), std::size_t(n));
    }
    if (programm.empty()) {
        Systemalrtausfuehren(kPrvProcessNotFoundErr, Str255(), 0);
        return;
    }
    const OSErr status = Programmstarten(programm, Gewaehltepfade(browser));
    if (status != noErr) Systemalrtausfuehren(status, Str255(programm.substr(programm.rfind('/') + 1).c_str()), 0);
}

void Openwithopenwithapp(const FSSpec& datei) {
    std::string programm, pfad;
    if (!Oeffnenprogramm(programm)) return;
    FSSpec ziel{};
    SInt32 ordner = 0;
    if (PrvResolveAliasFile(datei, ziel, ordner, 0) != noErr || pv::files::SpecToPath(ziel, pfad) != noErr) return;
    const OSErr status = Programmstarten(programm, {pfad});
    // The alert names the file that was to be opened; the commands for a whole selection name the
    // program instead.
    if (status != noErr) Systemalrtausfuehren(status, Str255(datei.name), 0);
}

void Browserrevealinfinder(Browserrec* browser, const FSSpec* kontextordner) {
    if (!browser) return;
    if (kontextordner) {
        // The folder row the contextual menu was opened on: the folder
        // itself is shown, not the selection.
        std::string pfad;
        FSSpec spec{};
        // parID holds the folder's own id, so the spec as given would point inside the folder.
        // Going through the path makes a spec that names the folder within its parent, which is
        // what can be revealed.
        OSErr status = pv::files::DirIDToPath(kontextordner->parID, pfad);
        if (status == noErr) status = pv::files::PathToSpec(pfad, spec);
        if (status == noErr) status = PrvRevealSpecInFinder(spec);
        if (status != noErr) Systemalrtausfuehren(status, Str255(kontextordner->name), 0);
        return;
    }
    for (const Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster) {
        if (!e->Markiert) continue;
        FSSpec spec{};
        // A failure is reported with the entry's name and the loop goes on, so one missing file
        // doesn't keep the others from being shown.
        const OSErr status = Specvoneintrag(e, spec) ? PrvRevealSpecInFinder(spec) : OSErr(fnfErr);
        if (status != noErr) Systemalrtausfuehren(status, Str255(e->Dateiname), 0);
    }
}

void Browsershoworiginal(Browserrec* browser) {
    if (!browser) return;
    const Browserdateirec* e = browser->Dateieintraege;
    while (e && !e->Markiert) e = e->Naechster;
    // Only the first selected entry counts. When it is no alias nothing happens, even if a later
    // selected entry is one.
    if (!e || !e->Aliasflag) return;
    FSSpec ziel{};
    // A target that is gone ends the command here, before a browser is opened for its folder.
    if (FSMakeFSSpec(e->Aliaszielvolume, e->Aliaszielordner, e->Aliasname, &ziel) != noErr) return;
    auto zeigt = [&](const Browserrec* b) { return b->Ordnervol == ziel.vRefNum && b->Ordnerid == ziel.parID; };
    bool offen = false;
    // The record at G_anfbrowserptr only heads the list and is passed over; the browsers start at
    // its successor.
    for (Browserrec* b = G_anfbrowserptr ? G_anfbrowserptr->Naechstes : nullptr; b; b = b->Naechstes) offen |= zeigt(b);
    if (!offen) {
        FSSpec ordner{};
        ordner.vRefNum = ziel.vRefNum;
        ordner.parID = ziel.parID;
        Browserrec* neu = nullptr;
        if (!Neuerbrowser(neu, ordner)) return;
    }
    // The list is walked again from the start, so a browser opened just now is found in the same
    // way as one that was open before. Every browser showing the folder gets the target selected,
    // not just the first.
    const std::string name = ziel.name.str();
    for (Browserrec* b = G_anfbrowserptr ? G_anfbrowserptr->Naechstes : nullptr; b; b = b->Naechstes) {
        if (!zeigt(b)) continue;
        if (b->Browserfenster && IsValidWindowPtr(b->Browserfenster)) SelectWindow(b->Browserfenster);
        // The index counts all entries from 0, folders included, and must advance with the list
        // because it is the position handed to Browsermarkierenundanspringen.
        SInt32 index = 0;
        for (const Browserdateirec* k = b->Dateieintraege; k; k = k->Naechster, ++index)
            if (k->Dateiname.str() == name) {
                Browsermarkierenundanspringen(b, index, true, true);
                break;
            }
    }
}

void Dateilisteausbrowser(Browserrec* browser, bool abgewaehlt) {
    // Comes before the null check, so the list is empty afterwards even when there is no browser.
    Globallistefreigeben();
    if (!browser) return;
    SInt32 gewaehlt = 0;
    for (const Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster) gewaehlt += e->Markiert ? 1 : 0;
    bool abhier = false;
    Dateinamenrec* letzter = nullptr;
    for (const Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster) {
        bool nehmen = gewaehlt == 0 || e->Markiert;
        // With files A, B, C, D and only B selected, `abgewaehlt` takes B, C and D, while without
        // it only B is taken. With B and D selected just these two are taken, and with nothing
        // selected all four are.
        if (gewaehlt == 1 && abgewaehlt) {
            abhier |= e->Markiert != 0;
            nehmen = abhier;
        }
        if (!nehmen) continue;
        if (e->Eintragsart == 1) {
            // A folder stands for its files when the slide show reads
            // folders with their subfolders; the taking of every following
            // entry ends at a folder.
            abhier = false;
            // After a failure the list has been freed and `letzter` would point at a released
            // record, so filling must stop at once.
            if (!Ordneranhaengen(e)) return;
            // The folder's files were appended without `letzter` being moved, so the new end is
            // found by walking from the head. Appending to the old one would cut off the files
            // just read.
            letzter = G_anfdateiptr;
            while (letzter && letzter->Naechster) letzter = letzter->Naechster;
            continue;
        }
        FSSpec spec{};
        // Only entries of kind 0 are taken as files. One whose file can't be found is left out
        // without an alert.
        if (e->Eintragsart == 0 && Specvoneintrag(e, spec)) Dateilisteanhaengen(spec, letzter);
    }
}

void Browserslideshow(Browserrec* browser) {
    // Checked before the global file list is touched, because a show is started from that list.
    if (G_slideshowrec.Showfenster) return ALRTOK(kSlideshowlaeuft, Str255(), Str255(), 0);
    if (!browser) return;
    Dateilisteausbrowser(browser, true);
    bool ausordner = false;
    // The list can be empty although entries are selected, for example a single folder while the
    // subfolder option is off. The browser's own folder is then read instead, and the show is told
    // so through `ausordner`.
    if (!G_anfdateiptr) {
        FSSpec ordner{};
        ordner.vRefNum = browser->Ordnervol;
        ordner.parID = browser->Ordnerid;
        SInt32 zaehler = 0;
        if (!Slideshowordnereinlesen(ordner, zaehler) || !G_anfdateiptr) return;
        ausordner = true;
    }
    Showstarten(ausordner);
}

void Viewallopenwindowsinslideshow() {
    if (G_slideshowrec.Showfenster) return ALRTOK(kSlideshowlaeuft, Str255(), Str255(), 0);
    Globallistefreigeben();
    Dateinamenrec* letzter = nullptr;
    // The head record is passed over. A window counts only if its image has a file with a name, so
    // an image that was never saved adds nothing.
    for (Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; b; b = b->Naechstes)
        if (b->Dateivorhanden && !b->Dateispec.name.empty()) Dateilisteanhaengen(b->Dateispec, letzter);
    if (G_anfdateiptr) Showstarten();
}

void Browserkatalogselected(Browserrec* browser) {
    if (!browser) return;
    // With false, a single selected file is printed alone, without the files after it that a slide
    // show would take.
    Dateilisteausbrowser(browser, false);
    if (G_anfdateiptr) {
        FSSpec ordner{};
        ordner.vRefNum = browser->Ordnervol;
        ordner.parID = browser->Ordnerid;
        Katalogdrucken(SInt16(0), ordner, SInt16(1), nullptr);
    }
    // Katalogdrucken has returned by now, so the list can go. Browserslideshow leaves its list in
    // place for the show.
    Globallistefreigeben();
}

void Auswahlspecliste(std::vector<FSSpec>& block, SInt32& anzahl, Browserrec* browser) {
    block.clear();
    if (browser)
        for (const Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster) {
            // The spec is put together from the entry's own fields without looking at the disk, so
            // a file deleted in the meantime is still in the block.
            if (!e->Markiert || e->Eintragsart == 1) continue;
            FSSpec spec{};
            spec.vRefNum = e->Volumenummer;
            spec.parID = e->Elternordnerid;
            spec.name = e->Dateiname;
            block.push_back(spec);
        }
    anzahl = SInt32(block.size());
}

void Waitticks(UInt32 ticks, UInt32 start) {
    auto vergangen = [&] {
        const UInt32 jetzt = TickCount();
        // The difference is unsigned, so it is always taken from the larger value: start 100 and
        // now 98 give 2 and not 4294967294.
        return jetzt >= start ? jetzt - start : start - jetzt;
    };
    while (vergangen() < ticks) usleep(1000);
}

void Targetrectholen(Browserrec*, Rect& rechteck) { rechteck = Rect{}; }

void Browserexportiptc(Browserrec* browser) {
    // The settings dialog comes first, so cancelling it leaves both the files and the browser
    // alone.
    if (!browser || !Iptcexportparameter()) return;
    auto mf = std::make_unique<Mfrec>();
    FSSpec ziel{};
    ziel.vRefNum = browser->Ordnervol;
    ziel.parID = browser->Ordnerid;
    Auswahlkonvertieren(browser, mf.get(), kIptcexport, ziel);
    Refreshbrowser(browser, 1, 0);
}

void Browsersonderfunktion(Browserrec* browser) {
    if (!browser) return;
    Parameterrec& p = OeffnenPrefs();
    // The fixed settings are written into the shared record before the run, because
    // Auswahlkonvertieren is given only the function number and the folder.
    p.Batchonefileforeachiptcexport = 0;
    p.Batchiptccomextractkind = 2;
    auto mf = std::make_unique<Mfrec>();
    FSSpec ziel{};
    ziel.vRefNum = browser->Ordnervol;
    ziel.parID = browser->Ordnerid;
    Auswahlkonvertieren(browser, mf.get(), kIptcexport, ziel);
    p.Batchiptccomextractkind = 0;
    Refreshbrowser(browser, 1, 0);
}

void Browsersonderfunktiondialog(Browserrec* browser) {
    if (!browser || !Freistellerparameter()) return;
    // The results go into a new folder "Konvertiert" in the browser's folder;
    // a folder of that name that exists already is not written into.
    FSSpec ordner{};
    ordner.vRefNum = browser->Ordnervol;
    ordner.parID = browser->Ordnerid;
    ordner.name = Str63(Str255(kKonvertiertordner));
    SInt32 neu = 0;
    // Creating the folder fails when the name is taken already, and that failure is what keeps an
    // existing "Konvertiert" untouched. On success `neu` holds the id of the new folder, which
    // becomes the destination.
    const OSErr status = FSpDirCreate(&ordner, smSystemScript, &neu);
    if (status != noErr) {
        Systemalrtausfuehren(status, Str255(kKonvertiertordner), 0);
    } else {
        auto mf = std::make_unique<Mfrec>();
        FSSpec ziel{};
        ziel.vRefNum = browser->Ordnervol;
        ziel.parID = neu;
        Auswahlkonvertieren(browser, mf.get(), kFreisteller, ziel);
    }
    Refreshbrowser(browser, 1, 0);
}

void Tiff16todpx10sonderfunktion(Browserrec* browser) {
    if (!browser) return;
    FSSpec ziel{};
    Str255 name;
    if (!Pfadholen(ziel.vRefNum, ziel.parID, name, nullptr, kDpxordnerprompt)) return;
    auto mf = std::make_unique<Mfrec>();
    Auswahlkonvertieren(browser, mf.get(), kDpxkonvertierung, ziel);
    Refreshbrowser(browser, 1, 0);
}

void Browserkatalog(Browserrec* browser, SInt16 volume, SInt32 ordner, const Str255& name, SInt16 art) {
    if (!browser) return;
    FSSpec ziel{};
    ziel.vRefNum = volume;
    ziel.parID = ordner;
    ziel.name = Str63(name);
    auto mf = std::make_unique<Mfrec>();
    mf->Quelle.Formatwahl = 1;
    mf->Ziel.Formatwahl = Speicherindexsortiertermitteln(OeffnenPrefs().Batchdestinationformat);
    // Has to stand before the conversion, because the batch list is generated inside it; the
    // setting returns to its old value when the function ends.
    Unterordnerein unterordner;
    Auswahlkonvertieren(browser, mf.get(), SInt16(kKatalog + art), ziel);
}

void Browserkatalogmitparametern(Browserrec* browser, SInt16 art) {
    if (!browser) return;
    // This record serves only the settings dialog. Browserkatalog makes a new one and reads the
    // destination format from the settings again.
    auto mf = std::make_unique<Mfrec>();
    mf->Quelle.Formatwahl = 1;
    mf->Ziel.Formatwahl = Speicherindexsortiertermitteln(OeffnenPrefs().Batchdestinationformat);
    if (!Katalogparameter(mf.get(), art, nullptr)) return;
    FSSpec ziel{};
    Str255 name;
    if (!Pfadholen(ziel.vRefNum, ziel.parID, name, nullptr, kKatalogzielprompt)) return;
    Browserkatalog(browser, ziel.vRefNum, ziel.parID, name, art);
}

void Filekatalog(SInt16 art) {
    // 1. The global file list is freed on every way out.
    Globallistefreigeben();
    // Declared first and therefore destroyed last, so the file list outlives the batch list, the
    // menu and the subfolder switch.
    struct Listefrei {
        ~Listefrei() { Globallistefreigeben(); }
    } frei;
    FSSpec ordner{};
    Str255 name;
    if (!Pfadholen(ordner.vRefNum, ordner.parID, name, nullptr, SInt16(kKatalogquellprompt + art))) return;
    // 2. With its subfolders, in the order, grouping, depth and relative
    // folders of the slide show settings' folder options.
    const Slideshowsettingsrec& show = *G_slideshowsettingsptr;
    SInt32 zaehler = 0;
    // A folder is always read with its subfolders here, whatever the slide show's subfolder option
    // says; Ordneranhaengen asks for that option first.
    if (!Direinlesen(ordner, true, std::clamp<SInt32>(show.Sortierart, 0, 3), show.Ordnergruppieren,
                     std::max<SInt32>(show.Maxtiefe, 1), show.Relativerordner != 0, -1, true, zaehler) ||
        !G_anfdateiptr)
        return;
    // 3.
    auto mf = std::make_unique<Mfrec>();
    mf->Quelle.Formatwahl = 1;
    MenuRef menue = nullptr;
    // Only kind 1 gets a format menu. For kind 0, or when no menu id is free, `menue` stays null
    // and the dialog is given null.
    const SInt32 menuid = art == 1 ? Pvgetfreemenuid() : 0;
    if (menuid > 0) {
        Formatmenueerzeugen(SInt16(menuid), menue, false, true);
        mf->Ziel.Formatmenueid = SInt16(menuid);
        mf->Ziel.Formatmenue = menue;
    }
    mf->Ziel.Formatwahl = Speicherindexsortiertermitteln(OeffnenPrefs().Batchdestinationformat);
    // Cancelling either dialog below must also remove the menu. It is taken out of the menu list
    // before it is disposed of, as its id can only be read while it exists.
    struct Menuefrei {
        MenuRef& m;
        ~Menuefrei() {
            if (m) {
                DeleteMenu(GetMenuID(m));
                DisposeMenu(m);
            }
        }
    } menuefrei{menue};
    // 4., 5.
    if (!Katalogparameter(mf.get(), art, menue)) return;
    FSSpec ziel{};
    if (!Pfadholen(ziel.vRefNum, ziel.parID, name, nullptr, kKatalogzielprompt)) return;
    // 6.
    Unterordnerein unterordner;
    Mfdateihdl liste = nullptr;
    SInt32 anzahl = 0;
    // Takes no source argument: the entries come from the global file list, which must stay filled
    // until here.
    Listeausslideshiwgenerieren(liste, anzahl);
    if (liste) Listekonvertieren(mf.get(), liste, SInt16(kKatalog + art), nullptr, nullptr, &ziel);
    Listeloeschen(liste);
}

void Browsertagprofile(Browserrec* browser) {
    if (!browser) return;
    const OSType typ = FourCC("prof");
    FSSpec spec{};
    if (!Pv_standardgetfiledialog(&typ, 1, spec)) return;
    std::string pfad;
    if (pv::files::SpecToPath(spec, pfad) != noErr) return;
    std::ifstream datei(pfad, std::ios::binary);
    std::vector<char> daten((std::istreambuf_iterator<char>(datei)), std::istreambuf_iterator<char>());
    if (!datei.eof() || daten.empty()) return;
    // The command takes the profile as a block whose size is its length.
    Ptr block = NewPtrClear(Size(daten.size()));
    if (!block) return;
    std::memcpy(block, daten.data(), daten.size());
    Jpegsubmenu(browser, 48, 0, block);
    // The block belongs to this function and is gone after the call, so the command must not keep
    // the pointer.
    DisposePtr(block);
}

OSErr Saveprofile(const FSSpec& datei, SInt32 laenge, const void* daten) {
    SInt16 ref = 0;
    if (!Dateianlegenundoeffnen(datei, FourCC("????"), FourCC(".icc"), ref, false, 0)) return ioErr;
    // A failed write leaves the file as it was when it is closed.
    const bool geschrieben = laenge <= 0 || Blockschreiben(ref, laenge, daten, 0);
    // The file is closed after a failed write as well, but the write error takes precedence over
    // the result of closing. A length of 0 or less writes nothing and counts as written.
    const OSErr status = Dateischliessen(ref);
    return geschrieben ? status : OSErr(ioErr);
}

bool Getconversionavailable() {
    const Parameterrec& p = OeffnenPrefs();
    // Both settings have to agree: with any icon display kind other than 0 the answer is false,
    // even when the conversion controls are switched on.
    return p.Browsertoolicondisplaykind == 0 && p.Browsershowconversion != 0;
}

bool Getparidandname(SInt16 volume, SInt32 dirID, Str63& name, SInt32& parentID) {
    // The called function takes the parent id before the name, the reverse of the order here.
    return Getparentdiridandcurname(volume, dirID, parentID, name) == noErr;
}

// Both exports drive disc programs of another system: the user is told that
// this version cannot do them.
void Exporttoast(Browserrec*) { Befehlnichtverfuegbar(Str255("Export to Disc Burning")); }
void Exportdisclabel(Browserrec*) { Befehlnichtverfuegbar(Str255("Export Disc Label")); }
