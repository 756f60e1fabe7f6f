// The numbered file commands on a browser's selection (see FileCommands.h).
#include "browser/FileCommands.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvFiles.h"
#include "batch/RenamingJobs.h"
#include "browser/BrowserIdle.h"
#include "browser/BrowserRedraw.h"
#include "browser/BrowserRefresh.h"
#include "browser/BrowserSelection.h"
#include "browser/ExifDates.h"
#include "browser/RotatingFiles.h"
#include "fileio/PreviewsAndIcons.h"
#include "formats/tiffjpeg/ExifOrientationRepair.h"
#include "formats/tiffjpeg/ImportSorting.h"
#include "formats/tiffjpeg/JpegFileUtilities.h"
#include "formats/tiffjpeg/JpegLossless.h"
#include "foundation/Alerts.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/Messages.h"
#include "foundation/NotAvailable.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Aliases.h"
#include "foundation/Strings.h"
#include "metadata/IptcStorage.h"
#include "metadata/OutsideTools.h"
#include "prefs/Parameterrec.h"
#include "records/BrowserRecords.h"

namespace {

constexpr SInt16 kTitelliste = 402;         // item n titles the progress of command n
constexpr SInt16 kZeilentext = 899;         // program string before each entry's name
constexpr SInt16 kOrdnerfrage = 543;        // a folder is selected: button 2 ends
constexpr SInt16 kOrdnermeldung = 201;      // message: the number of files handled
constexpr SInt16 kDatumsfehler = 229;       // message: a date command failed somewhere

// What a command does, as far as the frame needs to know.
enum class Art {
    Leer,          // unassigned: an empty progress loop
    Datei,         // a per-file routine of this version
    Nichtgebaut,   // its routine or its parameter step is not in this version yet
};

struct Befehl {
    Art art = Art::Leer;
    bool inordnern = false;  // files inside selected folders get it too
    const char* name = "";   // the command's name where it is not available
};

// The command table: what is built, and which run inside folders.
Befehl Befehlholen(SInt32 n) {
    switch (n) {
        case 1: case 44: case 6: case 10: case 12: case 20: case 21: case 22: case 30: case 31: case 51: case 52:
        case 61:
            return {Art::Datei, true, ""};
        case 37: case 38: case 49: case 58: return {Art::Datei, false, ""};
        case 2: return {Art::Nichtgebaut, true, "Set JPEG Resolution"};
        case 3: return {Art::Nichtgebaut, true, "Shift EXIF Dates"};
        case 4: return {Art::Nichtgebaut, true, "Set EXIF Date Series"};
        case 7: return {Art::Nichtgebaut, true, "Remove Metadata"};
        case 8: return {Art::Nichtgebaut, true, "JPEG Comment to IPTC Caption"};
        case 9: return {Art::Nichtgebaut, true, "IPTC Caption to JPEG Comment"};
        case 11: return {Art::Nichtgebaut, true, "Set File Dates"};
        case 23: return {Art::Nichtgebaut, true, "File Name to IPTC Object Name"};
        case 24: return {Art::Nichtgebaut, true, "Set Folder Dates"};
        case 25: return {Art::Nichtgebaut, true, "File Name to IPTC Caption"};
        case 26: return {Art::Nichtgebaut, true, "Set Type and Creator"};
        case 32: return {Art::Nichtgebaut, true, "Set EXIF Camera Data"};
        case 33: return {Art::Nichtgebaut, false, "Set EXIF Orientation"};
        case 34: return {Art::Nichtgebaut, true, "IPTC Find and Replace"};
        case 35: return {Art::Nichtgebaut, false, "Remove Software Tags"};
        case 36: return {Art::Nichtgebaut, true, "EXIF Date to IPTC"};
        case 45: return {Art::Nichtgebaut, true, "File Date to EXIF Dates"};
        case 46: return {Art::Nichtgebaut, false, "Export EXIF"};
        case 47: return {Art::Nichtgebaut, false, "Clean EXIF"};
        case 48: return {Art::Nichtgebaut, true, "Embed Colour Profile"};
        case 50: return {Art::Nichtgebaut, true, "EXIF to IPTC"};
        case 53: return {Art::Nichtgebaut, false, "EXIF to XMP"};
        case 54: return {Art::Nichtgebaut, false, "IPTC to XMP"};
        case 55: return {Art::Nichtgebaut, false, "Shift File Dates"};
        case 56: return {Art::Nichtgebaut, false, "Finder Comment to IPTC Caption"};
        case 57: return {Art::Nichtgebaut, false, "Finder Comment to IPTC Keywords"};
        case 59: return {Art::Nichtgebaut, false, "IPTC Date to EXIF"};
        case 60: return {Art::Nichtgebaut, true, "Append File Name to IPTC Caption"};
        case 62: return {Art::Nichtgebaut, true, "IPTC Multiple Find and Replace"};
        case 63: return {Art::Nichtgebaut, false, "File Dates from Names"};
        default: return {};
    }
}

const Parameterrec& CommandPrefs() {
    static const Parameterrec none{};
    return G_origingParameterPtr ? *G_origingParameterPtr : none;
}

bool Istjpeg(const FSSpec& datei) {
    Str255 endung;
    Endunguppercaseholen(Str255(datei.name), endung);
    return endung.view() == "JPG" || endung.view() == "JPEG";
}

// The state of one run.
struct Lauf {
    SInt32 befehl = 0;
    SInt32 gesamt = 0, erledigt = 0, laufindex = 0;
    bool weiter = true, stop = false, fehler = false, geaendert = false;
    Prozentdialogrec* fortschritt = nullptr;

    void Fortschritt() {
        // An empty selection of folders counts nothing: no division by 0.
        const SInt16 prozent = SInt16(gesamt > 0 ? std::min<SInt64>(100, SInt64(erledigt) * 100 / gesamt) : 100);
        Prozentzahlsetzenmitabbrechen(fortschritt, prozent, true, stop);
    }
};

// One command on one file; `imordner` for files inside selected folders.
void Ausfuehren(Lauf& l, FSSpec datei, bool imordner) {
    const bool keep = CommandPrefs().Browserkeepfiledateaftermetadatachange != 0;
    SInt64 erstellt = 0, geaendert = 0;
    switch (l.befehl) {
        case 1:
        case 44: {
            const OSErr fehler = Dosetfiledate(datei, erstellt, geaendert, l.befehl == 44);
            if (fehler != noErr) {
                Systemalrtausfuehren(fehler, Str255(datei.name), 0);
                if (imordner)
                    l.stop = true;
                else
                    l.weiter = false;
            } else {
                l.geaendert = true;
            }
            break;
        }
        case 6:
            if (Istjpeg(datei)) {
                bool ok = false;
                Doremoveexifthumbnail(datei, ok);
                l.geaendert = ok;
            }
            break;
        case 10:
            if (Dogetfiledate(datei, erstellt, geaendert) == noErr) Dosetfiledatetomoddate(datei, geaendert);
            break;
        case 12:
            if (Dogetfiledate(datei, erstellt, geaendert) == noErr) Dosetfiledatetocreationdate(datei, erstellt);
            break;
        case 20:
            if (imordner) Dorotatefileifrotated(datei);
            Dorecreateexifpreview(datei);
            l.geaendert = true;
            break;
        case 21:
            if (Bildiconerzeugen(datei, true))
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
        case 52:
            if (!Isalias(datei)) Doresourceloeschen(datei);
            break;
        case 58:
            l.geaendert = ExiftoolRebuildMetadata(datei, false, keep) == noErr;
            break;
        case 61: originCreateXMPSidecarFile(datei); break;
        default: break;
    }
}

// The files of a folder and its subfolders, by path; `tun` gets each file's
// FSSpec and whether it is invisible. Sidecars are not files of
// their own.
template <typename Tun>
void Ordnerlaufen(const std::string& ordner, bool& stop, Tun&& tun) {
    DIR* d = opendir(ordner.c_str());
    if (!d) return;
    std::vector<std::string> namen;
    while (dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n == "." || n == ".." || n.rfind("._", 0) == 0) continue;
        namen.push_back(n);
    }
    closedir(d);
    std::sort(namen.begin(), namen.end());
    for (const std::string& n : namen) {
        if (stop) return;
        const std::string pfad = ordner + "/" + n;
        struct stat st {};
        if (lstat(pfad.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            Ordnerlaufen(pfad, stop, tun);
            continue;
        }
        FSSpec spec{};
        if (pv::files::PathToSpec(pfad, spec) != noErr) continue;
        FInfo fi{};
        const bool unsichtbar = n[0] == '.' || (FSpGetFInfo(&spec, &fi) == noErr && (fi.fdFlags & kIsInvisible));
        tun(spec, unsichtbar);
    }
}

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
    Lauftext() = *routine ? std::string(routine) + "(" + std::to_string(zahl) + ")" : std::string();
}
}  // namespace pv::browserfiles::detail

void Dateienzaehlen(SInt16 volume, SInt32 ordner, SInt32& anzahl) {
    const std::string pfad = Ordnerpfad(volume, ordner);
    if (pfad.empty()) return;
    bool stop = false;
    Ordnerlaufen(pfad, stop, [&](const FSSpec&, bool) { ++anzahl; });
}

void Ordnerbefehlausfuehren(SInt16 volume, SInt32 ordner, SInt32 befehl, SInt32& erledigt, bool& stop,
                            Prozentdialogrec* fortschritt, SInt32 gesamt, SInt32& laufindex) {
    const std::string pfad = Ordnerpfad(volume, ordner);
    if (pfad.empty()) return;
    Lauf l;
    l.befehl = befehl;
    l.erledigt = erledigt;
    l.gesamt = gesamt;
    l.laufindex = laufindex;
    l.stop = stop;
    l.fortschritt = fortschritt;
    const Befehl b = Befehlholen(befehl);
    Ordnerlaufen(pfad, l.stop, [&](const FSSpec& spec, bool unsichtbar) {
        if (!unsichtbar && b.art == Art::Datei && b.inordnern) Ausfuehren(l, spec, true);
        ++l.erledigt;
        ++l.laufindex;
        l.Fortschritt();
    });
    erledigt = l.erledigt;
    laufindex = l.laufindex;
    stop = l.stop;
}

void Jpegsubmenu(Browserrec* browser, SInt16 befehl, SInt16, void*) {
    if (!browser) return;
    pv::browserfiles::detail::Laufmerken("Jpegsubmenu", befehl);
    const Befehl b = Befehlholen(befehl);
    Lauf l;
    l.befehl = befehl;
    bool ausfuehren = true;
    // The parameter step: commands whose routine or dialog this version
    // lacks say so and change nothing (as a cancelled step).
    if (b.art == Art::Nichtgebaut) {
        pv::standins::NotBuilt("Jpegsubmenu", b.name, browser, {befehl});
        ausfuehren = false;
    }
    bool ordnerdabei = false;
    if (ausfuehren) {
        for (Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster)
            ordnerdabei = ordnerdabei || (e->Markiert && e->Eintragsart == 1);
        const Parameterrec& p = CommandPrefs();
        const bool aufgaben = !(p.Browseraddpreviewkind == 2 ||
                                (p.Browseraddpreviewkind == 1 && Browservolumegesperrt(browser)) ||
                                p.Browsertemppreviewforppi != 0 || p.Browserusethreads == 0);
        if (befehl == 21 && !ordnerdabei && aufgaben) {
            // The preview tasks make them.
            Killthread(browser);
            Startpreviewthreads(browser, true);
            ausfuehren = false;
        }
    }
    if (ausfuehren && ordnerdabei && Alrtausfuehrenmitrueckgabe(kOrdnerfrage, 0, Str255(), Str255()) == 2) return;
    if (ausfuehren) {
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
        for (Browserdateirec* e = browser->Dateieintraege; e && l.weiter && !l.stop; e = e->Naechster, ++index) {
            if (!e->Markiert) continue;
            Infotitelausgeben(l.fortschritt, Str255(zeile.str() + " " + e->Dateiname.str()));
            l.geaendert = false;
            FSSpec spec{};
            spec.vRefNum = e->Volumenummer;
            spec.parID = e->Elternordnerid;
            std::memcpy(spec.name, e->Dateiname.data, sizeof spec.name);
            if (e->Eintragsart == 1) {
                Ordnerbefehlausfuehren(e->Volumenummer, e->Eigeneordnerid, befehl, l.erledigt, l.stop, l.fortschritt,
                                       l.gesamt, l.laufindex);
            } else if (e->Eintragsart == 0) {
                if (b.art == Art::Datei) {
                    if (befehl == 21) {
                        e->Vorschaufertig = 1;
                        e->Vorschaulaenge = 0;
                    }
                    Ausfuehren(l, spec, false);
                }
                if (l.geaendert) {
                    e->Vorschaufertig = 0;
                    e->Vorschaulaenge = 0;
                    if (befehl == 21) {
                        SInt32 daten = 0, resource = 0;
                        if (Getfilesizes(spec, daten, resource) == noErr) {
                            e->Datengroesse = UInt64(daten);
                            e->Ressourcengroesse = UInt64(resource);
                        }
                    }
                    Browserdateimitindexausgeben(browser, e, index);
                }
                ++l.erledigt;
            }
            ++l.laufindex;
            l.Fortschritt();
        }
        Infodialogloeschen(l.fortschritt);
        if (ordnerdabei) ALRTOK(kOrdnermeldung, Str255(std::to_string(l.erledigt)), Str255(), 0);
    }
    // The end of every run.
    if (befehl == 20) Invalfenster(browser->Browserfenster);
    // Commands that add or move files re-read the folder (a browser without
    // a selection has nothing to re-read for).
    bool gewaehlt = false;
    for (Browserdateirec* e = browser->Dateieintraege; e && !gewaehlt; e = e->Naechster) gewaehlt = e->Markiert;
    if (gewaehlt && (befehl == 30 || befehl == 31 || befehl == 37 || befehl == 38 || befehl == 51 || befehl == 63))
        Refreshbrowser(browser, SInt16(1), SInt16(1));
    if (l.fehler) ALRTOK(kDatumsfehler, Str255(), Str255(), 0);
    Browserbigpreviewverwerfen(browser);
}
