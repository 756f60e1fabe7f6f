// The numbered file commands on a browser's selection (see FileCommands.h).
#include "browser/FileCommands.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvFiles.h"
#include "batch/RenamingJobs.h"
#include "browser/BrowserIdle.h"
#include "browser/BrowserRedraw.h"
#include "browser/BrowserRefresh.h"
#include "browser/BrowserSelection.h"
#include "browser/DateCommands.h"
#include "browser/ExifCommands.h"
#include "browser/ExifDates.h"
#include "browser/Geotagging.h"
#include "browser/IptcReplace.h"
#include "browser/MetadataTransfer.h"
#include "browser/ResolutionCommands.h"
#include "browser/RotatingFiles.h"
#include "fileio/PreviewsAndIcons.h"
#include "formats/tiffjpeg/ExifOrientationRepair.h"
#include "formats/tiffjpeg/ImportSorting.h"
#include "formats/tiffjpeg/JpegFileUtilities.h"
#include "formats/tiffjpeg/JpegLossless.h"
#include "foundation/Alerts.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/FileHelpers.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Aliases.h"
#include "foundation/Strings.h"
#include "batch/BatchParameterDialogs.h"
#include "metadata/IptcStorage.h"
#include "metadata/OutsideTools.h"
#include "prefs/Parameterrec.h"
#include "records/BrowserRecords.h"

namespace {

constexpr SInt16 kTitelliste = 402;         // item n titles the progress of command n
constexpr SInt16 kZeilentext = 899;         // program string before each entry's name
constexpr SInt16 kOrdnerfrage = 543;        // a folder is selected: button 2 ends
constexpr SInt16 kOrdnermeldung = 201;      // message: the number of files handled
constexpr SInt16 kErsetzungsmeldung = 257;  // message: the number of IPTC replacements
constexpr SInt16 kDatumsfehler = 229;       // message: a date command failed somewhere

// What a command does, as far as the frame needs to know.
enum class Art {
    Leer,          // unassigned: an empty progress loop
    Datei,         // a per-file routine
};

// A default-constructed record is the unassigned command, so Befehlholen can return {} for each
// number it does not list.
struct Befehl {
    Art art = Art::Leer;
    bool inordnern = false;  // files inside selected folders get it too
};

// The command table: what is built, and which run inside folders.
Befehl Befehlholen(SInt32 n) {
    // The first group also runs on files inside selected folders, the second only on files
    // selected directly. Command 33 on a selected folder therefore walks and counts its files but
    // changes none of them. A new command needs an entry here as well as a case in Ausfuehren:
    // without the entry it stays Leer and Ausfuehren is not called.
    switch (n) {
        case 1: case 2: case 3: case 4: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 20: case 21:
        case 22: case 23: case 24: case 25: case 26: case 30: case 31: case 32: case 34: case 36: case 44: case 45:
        case 48: case 50: case 51: case 52: case 60: case 61: case 62:
            return {Art::Datei, true};
        case 33: case 35: case 37: case 38: case 46: case 47: case 49: case 53: case 54: case 55: case 56: case 57:
        case 58: case 59: case 63:
            return {Art::Datei, false};
        default: return {};
    }
}

const Parameterrec& CommandPrefs() {
    // The static record stands in while no preferences are loaded. It outlives the call, so the
    // returned reference stays valid.
    static const Parameterrec none{};
    return G_origingParameterPtr ? *G_origingParameterPtr : none;
}

bool Istjpeg(const FSSpec& datei) {
    Str255 endung;
    // The name's extension alone decides; the content of the file is not looked at.
    Endunguppercaseholen(Str255(datei.name), endung);
    return endung.view() == "JPG" || endung.view() == "JPEG";
}

// The state of one run.
struct Lauf {
    SInt32 befehl = 0;
    // gesamt is counted before the work starts, and erledigt runs towards it. laufindex is the
    // position in the run, which command 4 hands to its date routine.
    SInt32 gesamt = 0, erledigt = 0, laufindex = 0;
    // weiter ends the loop over the selected entries, while stop also ends a folder walk in
    // progress. fehler collects date failures for a single message at the end. geaendert is
    // cleared for each selected entry and decides whether its row is brought up to date.
    bool weiter = true, stop = false, fehler = false, geaendert = false;
    Prozentdialogrec* fortschritt = nullptr;
    // The running dates of commands 11 and 24.
    SInt64 lauferstellt = 0, laufgeaendert = 0;
    // The export file of command 46 and whether it holds text.
    std::FILE* exportdatei = nullptr;
    bool exporttext = false;
    // The replacements of commands 34 and 62.
    SInt32 ersetzungen = 0;
    // The profile of command 48.
    const void* profil = nullptr;
    // Only the pointer and the length are held, so the caller's profile bytes must stay valid
    // until the run returns.
    SInt32 profillaenge = 0;

    // With 3 of 7 files done the result is 300 / 7 = 42. The product is formed in 64 bits because
    // a count above 21 million times 100 would overflow 32 bits, and the result is capped at 100.
    void Fortschritt() {
        // An empty selection of folders counts nothing: no division by 0.
        const SInt16 prozent = SInt16(gesamt > 0 ? std::min<SInt64>(100, SInt64(erledigt) * 100 / gesamt) : 100);
        // stop is handed along so that the dialog's stop button can end the run; both the folder
        // walk and the entry loop test it before their next step.
        Prozentzahlsetzenmitabbrechen(fortschritt, prozent, true, stop);
    }
};

// The outcome of a command on one file: a failure is reported with the
// file's name and ends the run (a folder's walk after this file).
void Dateiergebnis(Lauf& l, OSErr fehler, const FSSpec& datei, bool imordner) {
    if (fehler == noErr) {
        l.geaendert = true;
        return;
    }
    // The message comes up before either flag is set, so the user sees the name of the file at
    // which the run ended.
    Systemalrtausfuehren(fehler, Str255(datei.name), 0);
    // Inside a folder only stop works: Ordnerlaufen tests it before the next name, and
    // Ordnerbefehlausfuehren returns it to its caller. weiter is read by the entry loop of
    // Befehlslauf alone.
    if (imordner)
        l.stop = true;
    else
        l.weiter = false;
}

// One command on one file; `imordner` for files inside selected folders.
void Ausfuehren(Lauf& l, FSSpec datei, bool imordner) {
    const bool keep = CommandPrefs().Browserkeepfiledateaftermetadatachange != 0;
    SInt64 erstellt = 0, geaendert = 0;
    switch (l.befehl) {
        case 1:
        case 44:
            Dateiergebnis(l, Dosetfiledate(datei, erstellt, geaendert, l.befehl == 44), datei, imordner);
            break;
        case 6:
            // Files with another extension pass without a message, and geaendert keeps the value
            // it had.
            if (Istjpeg(datei)) {
                bool ok = false;
                Doremoveexifthumbnail(datei, ok);
                l.geaendert = ok;
            }
            break;
        case 10:
            // A file whose dates cannot be read is passed over without a message, so no zero date
            // is written to it.
            if (Dogetfiledate(datei, erstellt, geaendert) == noErr) Dosetfiledatetomoddate(datei, geaendert);
            break;
        case 12:
            if (Dogetfiledate(datei, erstellt, geaendert) == noErr) Dosetfiledatetocreationdate(datei, erstellt);
            break;
        case 20:
            // The rotation comes first, so that the preview step works on the file as the rotation
            // left it. Directly selected files skip the rotation.
            if (imordner) Dorotatefileifrotated(datei);
            Dorecreateexifpreview(datei);
            l.geaendert = true;
            break;
        case 21:
            // A failure here clears weiter for files in folders too: the walk of the folder goes
            // on to its end, and only then does the entry loop stop.
            if (Bildiconergaenzen(datei, true))
                l.geaendert = true;
            else
                l.weiter = false;
            break;
        case 22: Doremovedoubletags(datei); break;
        case 30: {
            FSSpec jpeg{};
            Extractjpegfromraw(datei, jpeg);
            break;
        }
        case 31:
            if (Istjpeg(datei)) Fixjpegfilelength(datei);
            break;
        case 37: Sortfileintosubfolderupondate(datei); break;
        case 38: Sortfileintosubfolderupondatev2(datei); break;
        case 49: ExiftoolRemovePrivateTags(datei, false, keep); break;
        case 51: Sortfileintosubfolderuponextension(datei); break;
        case 52: {
            // An alias is passed over silently, before the lock test and before any fork is
            // touched.
            if (Isalias(datei)) break;
            // All metadata: the resource fork, and the EXIF, IPTC, XMP and
            // comments inside the file. The colour profile stays: it is
            // part of how the picture looks. A locked file is left whole.
            if (Lockedflaggesetzt(datei)) {
                // This counts as a failure like any other: the file is named in the message and
                // the run ends.
                Dateiergebnis(l, fLckdErr, datei, imordner);
                break;
            }
            Doresourceloeschen(datei);
            Dateiergebnis(l, ExiftoolRemoveMetadata(datei, true, true, false, true, true, false, keep), datei,
                          imordner);
            break;
        }
        case 58:
            l.geaendert = ExiftoolRebuildMetadata(datei, false, keep) == noErr;
            break;
        case 2:
            if (Istjpeg(datei))
                Dateiergebnis(l, Dochangejpegresolutionspec(datei, CommandPrefs().Browserjpegresolution), datei,
                              imordner);
            break;
        case 34:
        case 62: {
            // ersetzungen is the total of the whole run, so only the comparison tells whether this
            // file changed. A total going from 5 to 7 marks it as changed; one that stays at 5
            // leaves its row alone.
            const SInt32 vorher = l.ersetzungen;
            const OSErr status = l.befehl == 34 ? Findandreplaceiptc(datei, l.ersetzungen)
                                                : Multiplefindandreplaceiptc(datei, l.ersetzungen);
            // Unlike Dateiergebnis, this reports the failure and lets the run go on with the next
            // file.
            if (status != noErr) Systemalrtausfuehren(status, Str255(datei.name), 0);
            l.geaendert = status == noErr && l.ersetzungen > vorher;
            break;
        }
        case 3:
        case 4: {
            const bool ok = l.befehl == 3 ? Dochangeexifdate(datei) : Dosetexifdate(datei, l.laufindex);
            if (!ok) {
                // A failed date is only remembered. The remaining files are still handled, and
                // Befehlslauf shows one message at the end however many failed.
                l.fehler = true;
                break;
            }
            l.geaendert = true;
            if (!imordner && CommandPrefs().Browserexifchangesetsfiledate != 0)
                Dosetfiledate(datei, erstellt, geaendert, true);
            break;
        }
        case 7: {
            const Parameterrec& p = CommandPrefs();
            Str255 endung;
            Endunguppercaseholen(Str255(datei.name), endung);
            OSErr ergebnis = noErr;
            // Only the extension JPG takes the JPEG routine with the choices of
            // Metadatenwahlauseinstellungen. Every other extension, JPEG included, goes to
            // ExifTool with the switches read from the preferences.
            if (endung.view() == "JPG") {
                const Jpegmetadatenwahl wahl = Metadatenwahlauseinstellungen(p);
                ergebnis = Metadatenausjpegdateientfernen(datei, datei, wahl);
            } else {
                ergebnis = ExiftoolRemoveMetadata(datei, p.Batchmetadata1 != 0, p.Batchmetadata2 != 0,
                                                  p.Batchmetadata3 != 0, p.Batchmetadata4 != 0,
                                                  p.Browserremovexmp != 0, p.Miscverboseconsole != 0, keep);
            }
            l.geaendert = ergebnis == noErr;
            break;
        }
        case 8: Jpegkommentarzuiptc(datei); break;
        case 9: Iptczujpegkommentar(datei); break;
        case 11:
        case 24: {
            const Parameterrec& p = CommandPrefs();
            // With one of the two switched on, that date is taken from the running series and the
            // other keeps the value read from the file. With neither, the offset is added to the
            // file's own dates.
            const bool neu = p.Browsersetcreationdate != 0, aend = p.Browsersetmodificationdate != 0;
            const OSErr gelesen = l.befehl == 24 ? Dogetfolderdatefromsecs(datei, erstellt, geaendert)
                                                 : Dogetfiledate(datei, erstellt, geaendert);
            // Inside folders a plain offset is not applied: when neither date is to be set, those
            // files stay untouched.
            if (gelesen == noErr && (neu || aend || !imordner)) {
                if (neu) erstellt = l.lauferstellt;
                if (aend) geaendert = l.laufgeaendert;
                if (!neu && !aend) {
                    erstellt += p.Browsersetdateoffset;
                    geaendert += p.Browsersetdateoffset;
                }
                if (l.befehl == 24)
                    Dosetfolderdatefromsecs(datei, erstellt, geaendert);
                else
                    Dosetfiledatefromsecs(datei, erstellt, geaendert, false);
                l.geaendert = true;
            }
            // The series advances even when a file could not be read, so a date depends on the
            // position. Starting at 1000 with an offset of 60, the third file gets 1120 whether or
            // not the second one succeeded.
            l.lauferstellt += p.Browsersetdateoffset;
            l.laufgeaendert += p.Browsersetdateoffset;
            break;
        }
        case 23: Dateinamezuiptc(datei, 0); break;
        case 25: Dateinamezuiptc(datei, 1); break;
        case 60: Dateinamezuiptc(datei, 2); break;
        case 26: Typcreatorsetzen(datei); break;
        case 32: Exifkameradatensetzen(datei); break;
        case 33:
            ExiftoolSetOrientation(datei, CommandPrefs().Browserneworientationvalue,
                                   CommandPrefs().Miscverboseconsole != 0, keep);
            break;
        case 35: Softwaretagsentfernen(datei); break;
        case 36: Exifdatumzuiptc(datei); break;
        case 45: Exifdatumausdateidatum(datei); break;
        // All files of a run write to the one file opened in Parameterschritt, and Befehlslauf
        // closes it.
        case 46: Exifexportieren(datei, l.exportdatei, l.exporttext); break;
        case 47: Exifbereinigen(datei); break;
        case 48:
            l.geaendert = Profileinbetten(datei, l.profil, l.profillaenge);
            break;
        case 50: Exifzuiptc(datei); break;
        case 53: Exifzuxmp(datei); break;
        case 54: Iptczuxmp(datei); break;
        case 55:
            l.geaendert = Shiftfiledate(datei, erstellt, geaendert) == noErr;
            break;
        case 56: Finderkommentarzuiptc(datei); break;
        case 57: Finderkommentarzukeywords(datei); break;
        case 59: Iptcdatumzuexif(datei); break;
        case 63: Dateidatumausname(datei); break;
        case 61: originCreateXMPSidecarFile(datei); break;
        default: break;
    }
}

// The files of a folder and its subfolders, by path; `tun` gets each file's
// FSSpec and whether it is invisible. Sidecars are not files of
// their own. `unter` is handed the walk of each subfolder to run.
template <typename Tun, typename Unter>
void Ordnerlaufen(const std::string& ordner, bool& stop, Tun&& tun, Unter&& unter) {
    DIR* d = opendir(ordner.c_str());
    // A folder that cannot be opened contributes no files and raises no error.
    if (!d) return;
    // The names are collected and the directory is closed before any file is handled. Commands
    // that add or move files then cannot disturb the listing, and deep folder trees do not keep
    // one directory open per level.
    std::vector<std::string> namen;
    while (dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n == "." || n == ".." || n.rfind("._", 0) == 0) continue;
        namen.push_back(n);
    }
    closedir(d);
    // readdir promises no order. Sorting gives the running index and the running dates a
    // repeatable one, by byte value, so "B.jpg" comes before "a.jpg".
    std::sort(namen.begin(), namen.end());
    for (const std::string& n : namen) {
        // The flag is one reference shared by all levels, so setting it deep in the tree ends the
        // walks above it as well.
        if (stop) return;
        const std::string pfad = ordner + "/" + n;
        struct stat st {};
        // lstat does not follow symbolic links, so a link to a folder is not entered and cannot
        // lead the walk in circles. A name that has disappeared since the listing is skipped.
        if (lstat(pfad.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            // The subfolder's walk is passed on as a callable, so that a caller can do something
            // before and after it; Ordnerlauf uses this to save and restore the running dates.
            unter([&] { Ordnerlaufen(pfad, stop, tun, unter); });
            continue;
        }
        FSSpec spec{};
        if (pv::files::PathToSpec(pfad, spec) != noErr) continue;
        FInfo fi{};
        // A leading dot is enough. Otherwise the Finder flag decides, and a file whose Finder info
        // cannot be read counts as visible.
        const bool unsichtbar = n[0] == '.' || (FSpGetFInfo(&spec, &fi) == noErr && (fi.fdFlags & kIsInvisible));
        tun(spec, unsichtbar);
    }
}

// The directory id alone finds the path, and the volume number is ignored. An empty result means
// that the lookup failed, which callers must test before walking.
std::string Ordnerpfad(SInt16, SInt32 ordner) {
    std::string pfad;
    if (pv::files::DirIDToPath(ordner, pfad) != noErr) pfad.clear();
    return pfad;
}

}  // namespace

namespace pv::browserfiles::detail {
namespace {
std::string& Lauftext() {
    static std::string text;
    return text;
}
}  // namespace
const std::string& Letzterlauf() { return Lauftext(); }
void Laufmerken(const char* routine, SInt32 zahl) {
    // "Jpegsubmenu" with 7 becomes "Jpegsubmenu(7)"; an empty routine name clears the record.
    Lauftext() = *routine ? std::string(routine) + "(" + std::to_string(zahl) + ")" : std::string();
}
}  // namespace pv::browserfiles::detail

void Dateienzaehlen(SInt16 volume, SInt32 ordner, SInt32& anzahl) {
    const std::string pfad = Ordnerpfad(volume, ordner);
    if (pfad.empty()) return;
    bool stop = false;
    // The count is added to what anzahl already holds, so several folders can be summed. Invisible
    // files are included because Ordnerlauf also counts them as done; leaving them out would make
    // the percentage run ahead.
    Ordnerlaufen(pfad, stop, [&](const FSSpec&, bool) { ++anzahl; }, [](auto&& walk) { walk(); });
}

namespace {

// The walk of one selected folder: every file of it and of its subfolders,
// sharing the run's counts, flags and running index; each folder level
// advances its own copy of the running dates.
void Ordnerlauf(Lauf& l, SInt16 volume, SInt32 ordner) {
    const std::string pfad = Ordnerpfad(volume, ordner);
    if (pfad.empty()) return;
    const Befehl b = Befehlholen(l.befehl);
    // The dates are put back after the walk. With a start of 1000 and an offset of 60, three files
    // get 1000, 1060 and 1120, and the next selected entry starts again at 1000.
    const SInt64 erstellt = l.lauferstellt, geaendert = l.laufgeaendert;
    Ordnerlaufen(
        pfad, l.stop,
        [&](const FSSpec& spec, bool unsichtbar) {
            // Invisible files, and files of commands that do not run in folders, are left alone
            // but still advance the counts and the progress.
            if (!unsichtbar && b.art == Art::Datei && b.inordnern) Ausfuehren(l, spec, true);
            ++l.erledigt;
            ++l.laufindex;
            l.Fortschritt();
        },
        [&](auto&& walk) {
            // A subfolder starts from the date its parent has reached, and the parent resumes from
            // that same date. If the parent stands at 1060, the subfolder's first file and the
            // parent's next file both get 1060.
            const SInt64 e = l.lauferstellt, g = l.laufgeaendert;
            walk();
            l.lauferstellt = e;
            l.laufgeaendert = g;
        });
    l.lauferstellt = erstellt;
    l.laufgeaendert = geaendert;
}

FSSpec Eintragsspec(const Browserdateirec* e) {
    FSSpec spec{};
    spec.vRefNum = e->Volumenummer;
    spec.parID = e->Elternordnerid;
    // The name field is copied whole, so Dateiname.data must be at least as large as the spec's
    // name.
    std::memcpy(spec.name, e->Dateiname.data, sizeof spec.name);
    return spec;
}

// The command's parameter step; false when it was cancelled or cannot be
// taken.
bool Parameterschritt(Browserrec* browser, Lauf& l) {
    switch (l.befehl) {
        case 2: return Jpegaufloesungdialog(browser);
        case 3: return Exifdatumverschiebendialog();
        case 4: return Exifdatumreihedialog();
        case 7: return Removemetadataparameter(nullptr);
        case 11:
        case 24: {
            // The dialog starts from the first selected entry's dates.
            for (Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster)
                if (e->Markiert) {
                    if (Dogetfiledate(Eintragsspec(e), l.lauferstellt, l.laufgeaendert) != noErr)
                        l.lauferstellt = l.laufgeaendert = 0;
                    break;
                }
            // The values left in these two fields are where the series in Ausfuehren begins.
            return Dateidatumdialog(l.lauferstellt, l.laufgeaendert);
        }
        case 26: return Typcreatordialog(browser);
        case 32: return Kameradatendialog(browser);
        case 33: return Orientierungsdialog();
        case 35: return Softwaretagsfrage();
        case 36:
        case 53: return Selecttimezone();
        case 46: {
            const std::string ordner = Ordnerpfad(browser->Ordnervol, browser->Ordnerid);
            // The export file belongs to the browser's own folder. Without a path or an open file
            // the step fails, and the command does not run.
            l.exportdatei = ordner.empty() ? nullptr : Exifexportdateioeffnen(ordner, l.exporttext);
            return l.exportdatei != nullptr;
        }
        case 47: return Exifbereinigendialog();
        case 55: return Dateidatumverschiebendialog();
        case 63: return Datumsmusterdialog();
        default: return true;
    }
}

void Befehlslauf(Browserrec* browser, SInt16 befehl, const void* profil, SInt32 profillaenge) {
    if (!browser) return;
    // The number is recorded before any dialog, so a cancelled or unassigned command leaves its
    // trace as well.
    pv::browserfiles::detail::Laufmerken("Jpegsubmenu", befehl);
    const Befehl b = Befehlholen(befehl);
    Lauf l;
    l.befehl = befehl;
    l.profil = profil;
    l.profillaenge = profillaenge;
    bool ausfuehren = true;
    // The parameter step.
    if (b.art == Art::Datei) {
        ausfuehren = Parameterschritt(browser, l);
    }
    // Command 24 takes selected folders as its targets, never as containers.
    const bool ordnerziele = befehl == 24;
    bool ordnerdabei = false;
    if (ausfuehren) {
        for (Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster)
            ordnerdabei = ordnerdabei || (e->Markiert && e->Eintragsart == 1 && !ordnerziele);
        const Parameterrec& p = CommandPrefs();
        // The preview threads may do the work only if the preferences allow stored previews on
        // this volume, temporary previews are off and threads are switched on.
        const bool aufgaben = !(p.Browseraddpreviewkind == 2 ||
                                (p.Browseraddpreviewkind == 1 && Browservolumegesperrt(browser)) ||
                                p.Browsertemppreviewforppi != 0 || p.Browserusethreads == 0);
        // The threads take over only when no folder is selected, since files inside folders need
        // the walk below. Running threads are ended before new ones start. Clearing ausfuehren
        // skips the progress loop, while the closing steps still run.
        if (befehl == 21 && !ordnerdabei && aufgaben) {
            // The preview tasks make them.
            Killthread(browser);
            Startpreviewthreads(browser, true);
            ausfuehren = false;
        }
    }
    // The question comes after the parameter dialog and only when a folder is to be walked. Button
    // 2 leaves at once, past the closing steps, which is why the export file has to be closed here
    // too.
    if (ausfuehren && ordnerdabei && Alrtausfuehrenmitrueckgabe(kOrdnerfrage, 0, Str255(), Str255()) == 2) {
        if (l.exportdatei) std::fclose(l.exportdatei);
        return;
    }
    if (ausfuehren) {
        // This first pass only counts, so the percentage has its total before the work begins. A
        // folder counts with the files in it, any other entry as one.
        for (Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster) {
            if (!e->Markiert) continue;
            if (e->Eintragsart == 1)
                Dateienzaehlen(e->Volumenummer, e->Eigeneordnerid, l.gesamt);
            else
                ++l.gesamt;
        }
        Str255 titel, zeile;
        PVGetIndString(titel, kTitelliste, befehl >= 1 && befehl <= 63 ? befehl : 0);
        Stringholen(kZeilentext, zeile);
        l.fortschritt = Infodialogzeichnen(2, titel, Str255(), 0);
        Prozentbalkenzeichnen(l.fortschritt, false);
        SInt32 index = 0;
        // index advances for unselected entries too, because it is the entry's place in the list
        // that the redraw needs. laufindex moves only for handled ones.
        for (Browserdateirec* e = browser->Dateieintraege; e && l.weiter && !l.stop; e = e->Naechster, ++index) {
            if (!e->Markiert) continue;
            Infotitelausgeben(l.fortschritt, Str255(zeile.str() + " " + e->Dateiname.str()));
            // Many commands never touch this flag, so a value left from the previous entry would
            // refresh the wrong row.
            l.geaendert = false;
            const FSSpec spec = Eintragsspec(e);
            if (e->Eintragsart == 1 && !ordnerziele) {
                Ordnerlauf(l, e->Volumenummer, e->Eigeneordnerid);
            } else if (e->Eintragsart == 0 || e->Eintragsart == 1) {
                // Command 24 works on folders only: a selected file is counted but not changed.
                if (b.art == Art::Datei && !(ordnerziele && e->Eintragsart == 0)) {
                    if (befehl == 21) {
                        // The entry is marked before the icon is made. Success sets the mark back
                        // to 0 below; after a failure it stays 1 with length 0.
                        e->Vorschaufertig = 1;
                        e->Vorschaulaenge = 0;
                    }
                    Ausfuehren(l, spec, false);
                }
                if (l.geaendert) {
                    // The preview held for this entry belongs to the file before the change, so it
                    // is given up before the row is drawn again.
                    e->Vorschaufertig = 0;
                    e->Vorschaulaenge = 0;
                    if (befehl == 21) {
                        // Adding an icon can change the size of the forks, so both are read again
                        // for the list.
                        SInt32 daten = 0, resource = 0;
                        if (Getfilesizes(spec, daten, resource) == noErr) {
                            e->Datengroesse = UInt64(daten);
                            e->Ressourcengroesse = UInt64(resource);
                        }
                    }
                    // The entry shows the dates the command wrote.
                    SInt64 erstellt = 0, geaendert = 0;
                    if (Dogetfiledate(spec, erstellt, geaendert) == noErr) {
                        // A creation date of 0 counts as missing, and the modification date is
                        // shown in its place.
                        e->Erstelldatum = erstellt != 0 ? erstellt : geaendert;
                        e->Aenderungsdatum = geaendert;
                    }
                    Browserdateimitindexausgeben(browser, e, index);
                }
                // Only entries handled here are counted; a walked folder has already added its
                // files one by one.
                ++l.erledigt;
            }
            ++l.laufindex;
            l.Fortschritt();
        }
        Infodialogloeschen(l.fortschritt);
        if (ordnerdabei) ALRTOK(kOrdnermeldung, Str255(std::to_string(l.erledigt)), Str255(), 0);
    }
    // This is reached after a finished, stopped or failed run; the handle is null for all commands
    // except 46.
    if (l.exportdatei) std::fclose(l.exportdatei);
    // The end of every run.
    if (befehl == 20) Invalfenster(browser->Browserfenster);
    // Commands that add or move files re-read the folder (a browser without
    // a selection has nothing to re-read for).
    bool gewaehlt = false;
    for (Browserdateirec* e = browser->Dateieintraege; e && !gewaehlt; e = e->Naechster) gewaehlt = e->Markiert;
    if (gewaehlt && (befehl == 30 || befehl == 31 || befehl == 37 || befehl == 38 || befehl == 51 || befehl == 63))
        Refreshbrowser(browser, SInt16(1), SInt16(1));
    if (l.fehler) ALRTOK(kDatumsfehler, Str255(), Str255(), 0);
    // The total is shown even when it is 0, so a search without a hit is also answered.
    if (befehl == 34 || befehl == 62) ALRTOK(kErsetzungsmeldung, Str255(std::to_string(l.ersetzungen)), Str255(), 0);
    // The large preview may show a file that was just changed, so it is dropped at the end.
    Browserbigpreviewverwerfen(browser);
}

}  // namespace

void Ordnerbefehlausfuehren(SInt16 volume, SInt32 ordner, SInt32 befehl, SInt32& erledigt, bool& stop,
                            Prozentdialogrec* fortschritt, SInt32 gesamt, SInt32& laufindex) {
    // No parameter dialog is shown on this route, and the running dates, the profile and the
    // export file keep their defaults. A command that depends on them needs Befehlslauf.
    Lauf l;
    l.befehl = befehl;
    l.erledigt = erledigt;
    l.gesamt = gesamt;
    l.laufindex = laufindex;
    // If the caller's flag is already set, the walk ends before its first file.
    l.stop = stop;
    l.fortschritt = fortschritt;
    Ordnerlauf(l, volume, ordner);
    // The walk worked on copies, so the results must be written back for the caller to go on
    // counting with the next folder.
    erledigt = l.erledigt;
    laufindex = l.laufindex;
    stop = l.stop;
}

void Jpegsubmenu(Browserrec* browser, SInt16 befehl, SInt16, void*) { Befehlslauf(browser, befehl, nullptr, 0); }

void Jpegsubmenu(Browserrec* browser, SInt16 befehl, const void* profil, SInt32 profillaenge) {
    Befehlslauf(browser, befehl, profil, profillaenge);
}
