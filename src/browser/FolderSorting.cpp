// Sorting files into folders, new folders and renaming (see FolderSorting.h).
#include "browser/FolderSorting.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvFiles.h"
#include "browser/BrowserCopy.h"
#include "browser/BrowserEntries.h"
#include "browser/BrowserRefresh.h"
#include "browser/FileCommands.h"
#include "browser/BrowserSelection.h"
#include "browser/DroppedEntries.h"
#include "browser/EntrySorting.h"
#include "browser/FolderTree.h"
#include "browser/InPlaceField.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "platform/files/AppleDouble.h"
#include "platform/files/NameCheck.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextUtils.h"
#include "prefs/Parameterrec.h"
#include "records/BrowserRecords.h"

namespace {

constexpr SInt16 kUnbenannt = 644;        // program string: a new folder's name
constexpr SInt16 kNummernordner = 953;    // program string: the numbering folder's name
constexpr SInt16 kNeuerordnerdialog = 463;
constexpr SInt16 kOrdnerumbenennen = 465;
constexpr SInt16 kDateiumbenennen = 4023;
// Upper limit for different stems in one sort run. Files with a further stem are not counted and
// stay where they are.
constexpr std::size_t kStammmax = 1000;

// Without loaded preferences the settings come from a default record, so callers need no null
// check.
const Parameterrec& SortPrefs() {
    static const Parameterrec none{};
    return G_origingParameterPtr ? *G_origingParameterPtr : none;
}

// The root path already ends in a slash; without the test "/" and "a" would give "//a".
std::string Verbinden(const std::string& ordner, const std::string& name) {
    return (ordner == "/" ? std::string() : ordner) + "/" + name;
}

// Follows links, so a link to a folder counts as a folder.
bool Istordner(const std::string& pfad) {
    struct stat st {};
    return stat(pfad.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
// Looks at the item itself, so a link whose target is missing still counts as present and its name
// as taken.
bool Vorhanden(const std::string& pfad) {
    struct stat st {};
    return lstat(pfad.c_str(), &st) == 0;
}

// The case- and diacritics-insensitive form of a name (Mac Roman upper
// case, accents dropped).
std::string Vergleichsform(const std::string& utf8) {
    // The result serves for comparing stems; folder names are made from the stem itself and keep
    // their case and accents.
    std::string mac;
    pv::files::DiskNameToMac(utf8, mac, 255);
    if (!mac.empty()) UppercaseStripDiacritics(mac.data(), SInt16(mac.size()), 0);
    return mac;
}

// The stem of a name: without its extension (letters and digits after the
// last "."), without trailing digits, cut to the compare length; empty when
// no digit was removed.
std::string Stamm(const std::string& name) {
    // "IMG_0012.JPG" loses ".JPG" and then "0012", leaving "IMG_". "holiday.jpg" has no digits at
    // the end and "0012.jpg" has nothing else, so both give an empty stem and are not sorted.
    std::string s = name;
    const std::size_t punkt = s.rfind('.');
    // A last part with other characters is no extension: "Trip. day 12" keeps it and gives "Trip.
    // day ".
    if (punkt != std::string::npos && punkt + 1 < s.size() &&
        std::all_of(s.begin() + long(punkt) + 1, s.end(), [](unsigned char c) { return std::isalnum(c); }))
        s.erase(punkt);
    std::size_t ende = s.size();
    while (ende > 0 && s[ende - 1] >= '0' && s[ende - 1] <= '9') --ende;
    if (ende == s.size() || ende == 0) return {};
    s.erase(ende);
    // The compare length counts characters: a name is never cut inside one.
    const SInt32 laenge = SortPrefs().Browsersortcomparelength;
    if (laenge > 0) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted. With length
        // 2, "Käse_" stops at the "s", byte 3, and becomes "Kä". A length of 0 or less leaves the
        // stem whole.
        std::size_t zeichen = 0, stelle = 0;
        for (; stelle < s.size(); ++stelle)
            if ((static_cast<unsigned char>(s[stelle]) & 0xC0) != 0x80 && zeichen++ == std::size_t(laenge)) break;
        s.erase(stelle);
    }
    return s;
}

std::string Ordnerpfadvon(SInt32 ordner) {
    std::string p;
    if (pv::files::DirIDToPath(ordner, p) != noErr) p.clear();
    return p;
}

// Makes the folder (an existing folder of that name is used). 0 or the error.
OSErr Ordnermachen(const std::string& pfad) {
    // An existing folder is a success, so a caller that needs a new one must test the name first,
    // as Browserneuersortordner does. Anything else under that name gives dupFNErr.
    if (Istordner(pfad)) return noErr;
    if (Vorhanden(pfad)) return dupFNErr;
    if (mkdir(pfad.c_str(), 0777) != 0) return pv::files::ErrnoToOSErr(errno);
    return noErr;
}

// A new entry for the folder made in the shown folder, inserted in sort
// order; its index.
SInt32 Ordnereintragen(Browserrec* b, const std::string& pfad) {
    Browserdateirec* e = pv::browser::Eintragerzeugen(pfad);
    if (!e) return -1;
    e->Vorschaufertig = 1;
    e->Markiert = 0;
    // The name is copied because the entry's index is looked up by it once the entry has been
    // sorted in.
    const Str63 name = e->Dateiname;
    Einsortieren(b, e, false);
    Neuerordnerzeile(b, e);
    SInt32 index = 0;
    for (Browserdateirec* x = b->Dateieintraege; x; x = x->Naechster, ++index)
        if (Str255(x->Dateiname) == Str255(name)) return index;
    return -1;
}

std::u16string Getippt(DialogRef d, SInt16 item) { return pv::browsercopy::Getipptername(d, item); }

void Textsetzen(DialogRef d, SInt16 item, const std::string& utf8) {
    // The text travels in a block of exactly its length, without a terminating zero; the block is
    // freed here after the call. Without memory the field stays as it was.
    Ptr p = NewPtr(SInt32(utf8.size()));
    if (!p) return;
    std::memcpy(p, utf8.data(), utf8.size());
    Itemtextutf8setzen(d, item, p);
    DisposePtr(p);
}

// Dialog 465 or 4023: a new name for the item at `pfad`. True with the typed
// (checked) name when item 1 was hit.
bool Neuernamefragen(SInt16 dialogid, const std::string& pfad, HFSUniStr255& neu) {
    static SInt32 position = 0;  // one place for both rename dialogs
    DialogRef d = ModalZeichnen(dialogid, position);
    if (!d) return false;
    const std::string alt = pfad.substr(pfad.rfind('/') + 1);
    Textsetzen(d, 6, alt);
    Textsetzen(d, 4, alt);
    Itemtextselektieren(d, 4);
    const std::u16string altname = pv::files::DiskNameToUnicode(alt);
    SInt16 item = 0;
    for (;;) {
        // Before each wait, item 1 is enabled according to whether the text differs from the old
        // name and is valid. u is thrown away; neu is filled after the hit.
        HFSUniStr255 u{};
        const std::u16string getippt = Getippt(d, 4);
        const bool gueltig = getippt != altname && pv::files::TypedNameToUnicode(getippt, u) == noErr;
        Controlflagsetzen(d, 1, gueltig);
        const bool sofort = pv::ui::ModalAnswersAtOnce();
        Modalwartenauftastenormal(d, item);
        if (item == 1) {
            // The field is read again, since the check above was made before the wait and the text
            // may have changed during it.
            const std::u16string jetzt = Getippt(d, 4);
            if (jetzt != altname && pv::files::TypedNameToUnicode(jetzt, neu) == noErr) break;
            // When dialogs are answered at once, nobody can correct a refused name and the loop
            // would not end; the hit is then treated as a cancel.
            if (sofort || pv::ui::ModalAnswersAtOnce()) item = 2;
        }
        if (item == 2) break;
    }
    ModalLoeschen(d, position);
    return item == 1;
}

}  // namespace

// Moves selected files whose names differ in their trailing number into a folder named after their
// common stem, beside the file. The first pass counts the files of each stem, the second moves
// those whose stem reached the minimum count. Selected folders are left out.
void Browserdosort(Browserrec* browser) {
    pv::browserfiles::detail::Laufmerken("Browserdosort", 0);
    if (!browser) return;
    struct Eintrag {
        std::string stamm, vergleich;
        SInt32 anzahl = 0;
    };
    std::vector<Eintrag> tabelle;
    struct Datei {
        std::string pfad, stamm;
    };
    std::vector<Datei> dateien;
    for (Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster) {
        if (!e->Markiert || e->Eintragsart == 1) continue;
        FSSpec spec{};
        spec.vRefNum = e->Volumenummer;
        spec.parID = e->Elternordnerid;
        std::memcpy(spec.name, e->Dateiname.data, sizeof spec.name);
        std::string pfad;
        if (pv::files::SpecToPath(spec, pfad) != noErr) continue;
        const std::string stamm = Stamm(pfad.substr(pfad.rfind('/') + 1));
        // Files without a stem are listed as well, so the window is re-read even if none of the
        // selected files can be sorted.
        dateien.push_back({pfad, stamm});
        if (stamm.empty()) continue;
        const std::string v = Vergleichsform(stamm);
        auto it = std::find_if(tabelle.begin(), tabelle.end(), [&](const Eintrag& t) { return t.vergleich == v; });
        if (it != tabelle.end())
            ++it->anzahl;
        else if (tabelle.size() < kStammmax)
            tabelle.push_back({stamm, v, 1});
    }
    if (dateien.empty()) return;  // nothing selected: nothing to sort or re-read
    const SInt32 mindestens = SortPrefs().Browsersortmincount;
    // A second pass, because the size of a group is known only after the whole selection was
    // counted. With a minimum of 3, IMG_1.jpg and IMG_2.jpg alone stay; together with IMG_3.jpg
    // all three go into "IMG".
    for (const Datei& d : dateien) {
        if (d.stamm.empty()) continue;
        const std::string v = Vergleichsform(d.stamm);
        auto it = std::find_if(tabelle.begin(), tabelle.end(), [&](const Eintrag& t) { return t.vergleich == v; });
        if (it == tabelle.end() || it->anzahl < mindestens) continue;
        std::string ordnername = d.stamm;
        while (!ordnername.empty() && (ordnername.back() == '_' || ordnername.back() == '-')) ordnername.pop_back();
        const std::string eltern = d.pfad.substr(0, d.pfad.rfind('/'));
        const std::string ordner = Verbinden(eltern, ordnername);
        // A stem of nothing but "_" or "-", as in "_001.jpg", leaves no folder name; this is
        // reported as bdNamErr and ends the run.
        OSErr fehler = ordnername.empty() ? OSErr(bdNamErr) : Ordnermachen(ordner);
        if (fehler == noErr) {
            const std::string ziel = Verbinden(ordner, d.pfad.substr(d.pfad.rfind('/') + 1));
            FSSpec quelle{}, zielspec{};
            HFSUniStr255 u{};
            // A side file selected beside its file went along with it.
            if (!Vorhanden(d.pfad)) continue;
            // The file's spec is made and its side files are looked up while it still stands at
            // its old path; after the move they could not be found from there.
            pv::files::PathToSpec(d.pfad, quelle);
            // The THM and XMP side files go with the file, under their own
            // names (they are hidden in the window: left behind they would
            // be lost to it); their failures do not stop the file.
            const std::vector<pv::browsercopy::Seitendatei> seiten = pv::browsercopy::Seitendateien(quelle);
            // The target name must be free. fnfErr is the wanted answer here: the name does not
            // exist yet but its folder does. Any other result is treated as a missing folder.
            if (Vorhanden(ziel))
                fehler = dupFNErr;
            else if (pv::files::PathToSpec(ziel, zielspec) != fnfErr)
                fehler = dirNFErr;
            else if (!Movefileonsamevolume(quelle, zielspec, u, false))
                fehler = -1;  // reported by the move
            if (fehler == noErr)
                for (const pv::browsercopy::Seitendatei& seite : seiten) {
                    // A side file whose name is taken in the target folder, or whose rename fails,
                    // stays behind without a message. Its own sidecar follows only after it has
                    // moved, so the two are not separated by a failed rename.
                    std::string spfad;
                    if (pv::files::SpecToPath(seite.spec, spfad) != noErr) continue;
                    const std::string sziel = Verbinden(ordner, spfad.substr(spfad.rfind('/') + 1));
                    if (Vorhanden(sziel) || std::rename(spfad.c_str(), sziel.c_str()) != 0) continue;
                    const std::string sv = pv::files::SidecarPath(spfad), sn = pv::files::SidecarPath(sziel);
                    if (Vorhanden(sv)) std::rename(sv.c_str(), sn.c_str());
                }
        }
        // -1 marks a failure the user has already been told about, so no second alert appears.
        // Either way the first failure ends the run; files moved before it stay moved.
        if (fehler != noErr) {
            if (fehler != -1) Systemalrtausfuehren(fehler, Str255(), 0);
            break;
        }
    }
    // Also runs after a failure, since earlier files may have left the folder.
    Refreshbrowser(browser, SInt16(1), SInt16(0));
}

void Browserneuerordner(Browserrec* browser) {
    if (!browser) return;
    const std::string ordner = Ordnerpfadvon(browser->Ordnerid);
    Str255 basis;
    Stringholen(kUnbenannt, basis);
    std::string basisname;
    if (ordner.empty() || pv::files::MacNameToDisk(basis.view(), basisname) != noErr || basisname.empty())
        return;
    std::string name = basisname;
    // Counting starts at 2: if the base name is taken, the same name with " 2" is tried, then "
    // 3", until one is free. The test comes first because Ordnermachen would accept an existing
    // folder as its own.
    for (int n = 2; Vorhanden(Verbinden(ordner, name)); ++n) name = basisname + " " + std::to_string(n);
    const OSErr fehler = Ordnermachen(Verbinden(ordner, name));
    if (fehler != noErr) {
        Systemalrtausfuehren(fehler, Str255(name), 0);
        return;
    }
    Browserremoveeditfield(browser, false);
    const SInt32 index = Ordnereintragen(browser, Verbinden(ordner, name));
    // With -1 the folder exists on disk but has no entry to select, so no name field is opened.
    if (index >= 0) {
        Browsermarkierenundanspringen(browser, index, true, true);
        Browseraddeditfield(browser, index);
    }
    Invalfenster(browser->Browserfenster);
}

void Browserneuersortordner(Browserrec* browser) {
    if (!browser) return;
    const std::string ordner = Ordnerpfadvon(browser->Ordnerid);
    Str255 name;
    Stringholen(kNummernordner, name);
    std::string platte;
    if (ordner.empty() || pv::files::MacNameToDisk(name.view(), platte) != noErr || platte.empty()) return;
    const std::string pfad = Verbinden(ordner, platte);
    // Unlike Browserneuerordner, this makes no numbered variant: if the name is taken or the
    // folder cannot be made, it ends without a message.
    if (Vorhanden(pfad) || Ordnermachen(pfad) != noErr) return;
    const SInt32 index = Ordnereintragen(browser, pfad);
    if (index >= 0) Browsermarkierenundanspringen(browser, index, true, true);
    Invalfenster(browser->Browserfenster);
}

// Brings the folder list in line with a folder just made in the shown folder, without reading the
// list anew. The first ordinary row for that folder is treated and the search ends there; if there
// is none, nothing changes.
void Neuerordnerzeile(Browserrec* browser, const Browserdateirec* eintrag) {
    if (!browser || !eintrag) return;
    auto& zeilen = browser->Ordnerzeilen;
    for (std::size_t i = 0; i < zeilen.size(); ++i) {
        Browserrec::Ordnerzeile& z = zeilen[i];
        if (z.Sonderzeile || z.Vrefnum != browser->Ordnervol || z.Dirid != browser->Ordnerid) continue;
        // A row without subfolders so far is read again by the idle step; a
        // closed row shows no children; an open one gets the new row at its
        // sorted place.
        if (!z.Hatunterordner) {
            // Hatunterordner stays unset here; clearing Gelesen is what marks the row for reading.
            z.Gelesen = 0;
        } else if (i + 1 < zeilen.size() && zeilen[i + 1].Ebene > z.Ebene) {
            // The row counts as open when the row after it lies deeper. The new row's path is
            // built from the entry's name converted to its form on disk.
            const std::string ordner = Ordnerpfadvon(browser->Ordnerid);
            std::string name;
            if (ordner.empty() || pv::files::MacNameToDisk(eintrag->Dateiname.view(), name) != noErr) return;
            const SInt32 etikett = eintrag->Etikett;
            pv::browser::Ordnerzeileeinfuegen(*browser, i, Verbinden(ordner, name), 10, etikett);
        }
        Redrawbliste(browser);
        return;
    }
}

namespace pv::browser {
// Proposes the beginning that the names of the first 50 selected entries share: "Rome_a.jpg" and
// "Rome_b.jpg" give "Rome_", and then "Rome" without the trailing "_". A single entry gives its
// whole name, extension included; no selection or no common beginning gives an empty text.
std::string Neuerordnervorschlag(const Browserrec& browser) {
    std::string vorschlag;
    int anzahl = 0;
    for (const Browserdateirec* e = browser.Dateieintraege; e && anzahl < 50; e = e->Naechster) {
        if (!e->Markiert) continue;
        // The full name where there is one; the short one else.
        std::string n;
        if (!e->Unicodenamegueltig ||
            pv::files::UnicodeNameToDisk(pv::files::UniView(e->Unicodename), n) != noErr)
            pv::files::MacNameToDisk(e->Dateiname.view(), n);
        if (anzahl++ == 0) {
            vorschlag = n;
            continue;
        }
        // The comparison goes byte by byte, and different characters can share their first byte:
        // "ä" is C3 A4 and "ö" is C3 B6 in UTF-8. k would then stand on the second byte and is
        // moved back to the first, which drops the half character.
        std::size_t k = 0;
        while (k < vorschlag.size() && k < n.size() && vorschlag[k] == n[k]) ++k;
        // Never inside a character: back to where the differing one begins.
        while (k > 0 && k < vorschlag.size() && (static_cast<unsigned char>(vorschlag[k]) & 0xC0) == 0x80) --k;
        vorschlag.erase(k);
        // An empty beginning cannot grow again, so the remaining entries need not be read.
        if (vorschlag.empty()) break;
    }
    while (!vorschlag.empty() && (vorschlag.back() == '_' || vorschlag.back() == '-')) vorschlag.pop_back();
    return vorschlag;
}
}  // namespace pv::browser

// Makes a folder inside the one the list row stands for, which need not be the folder shown in the
// window, and moves the selection into it if item 5 is checked. Afterwards the parent's row and
// the windows showing the parent are brought up to date.
void Browserneuerordner2(Browserrec* browser, Handle zeile) {
    FSSpec elternspec{};
    if (!browser || !Browserordnerspec(zeile, elternspec)) return;
    std::string eltern;
    SInt32 elternid = 0;
    if (pv::files::SpecToPath(elternspec, eltern) != noErr || pv::files::PathToDirID(eltern, elternid) != noErr) return;
    static SInt32 position = 0;
    DialogRef d = ModalZeichnen(kNeuerordnerdialog, position);
    if (!d) return;
    // The selection is copied into records of its own before the dialog runs, and Dragcopy later
    // works from these and not from the entry list.
    std::vector<Abgelegtereintrag> gewaehlt;
    for (Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster) {
        if (!e->Markiert) continue;
        Abgelegtereintrag a;
        a.Art = e->Eintragsart;
        a.Name = e->Dateiname;
        a.Vrefnum = e->Volumenummer;
        a.Parid = e->Elternordnerid;
        a.Creator = e->Erzeuger;
        a.Dateityp = e->Dateityp;
        gewaehlt.push_back(a);
    }
    const std::string vorschlag = pv::browser::Neuerordnervorschlag(*browser);
    // Without a selection there is nothing to move: item 5 is disabled and no name is proposed.
    if (gewaehlt.empty()) {
        Controlflagsetzen(d, 5, false);
    } else {
        Controlstatussetzen(d, 5, SortPrefs().Browsermoveselectionintonewfolder != 0);
        Textsetzen(d, 4, vorschlag);
    }
    Itemtextselektieren(d, 4);
    SInt16 item = 0;
    HFSUniStr255 name{};
    for (;;) {
        Modalwartenauftastenormal(d, item);
        if (item == 5) Checkbox(d, 5);
        // A name that cannot be used keeps the dialog open. When dialogs are answered at once,
        // that would repeat without end, so the hit becomes a cancel.
        if (item == 1 && pv::files::TypedNameToUnicode(Getippt(d, 4), name) != noErr) {
            if (!pv::ui::ModalAnswersAtOnce()) continue;
            item = 2;
        }
        if (item == 1 || item == 2) break;
    }
    // Read while the dialog still exists. The choice is remembered after OK with a selection;
    // otherwise the stored setting stays.
    const bool verschieben = !gewaehlt.empty() && Controlstatusholen(d, 5);
    if (item == 1 && !gewaehlt.empty() && G_origingParameterPtr)
        G_origingParameterPtr->Browsermoveselectionintonewfolder = verschieben ? 1 : 0;
    ModalLoeschen(d, position);
    if (item != 1) return;
    std::string platte;
    pv::files::UnicodeNameToDisk(pv::files::UniView(name), platte);
    const std::string pfad = Verbinden(eltern, platte);
    // A folder that already has this name is accepted, and the selection is then moved into it.
    const OSErr fehler = Ordnermachen(pfad);
    if (fehler != noErr || Vorhanden(pfad) == false) {
        Systemalrtausfuehren(fehler, Str255(platte), 0);
        return;
    }
    // The move needs the folder's id, which can be asked for only now that the folder exists.
    SInt32 neueid = 0;
    if (verschieben && pv::files::PathToDirID(pfad, neueid) == noErr)
        Dragcopy(gewaehlt, kDragcopyMove, elternspec.vRefNum, neueid, browser);
    Browserinvalordner(elternspec, false);
    // The walk starts behind the first record of the list, which is itself not refreshed.
    for (Browserrec* b = G_anfbrowserptr ? G_anfbrowserptr->Naechstes : nullptr; b; b = b->Naechstes)
        if (b->Ordnerid == elternid) {
            // Refreshbrowser reports here that the window was closed. The walk must then stop,
            // because its next step would read Naechstes from that window's record.
            bool geschlossen = false;
            Refreshbrowser(b, true, false, geschlossen);
            if (geschlossen) break;
        }
}

void Browserfolderrename(Browserrec* browser, Handle zeile) {
    FSSpec spec{};
    std::string pfad;
    if (!browser || !Browserordnerspec(zeile, spec) || pv::files::SpecToPath(spec, pfad) != noErr) return;
    HFSUniStr255 neu{};
    if (!Neuernamefragen(kOrdnerumbenennen, pfad, neu)) return;
    // The rename works on a copy, so spec still carries the old name for the alert and for
    // Browserinvalordner.
    FSSpec s = spec;
    const OSErr fehler = PrvRenameUnicode(s, neu, 0);
    if (fehler != noErr) {
        Systemalrtausfuehren(fehler, Str255(spec.name), 0);
        return;
    }
    Browserinvalordner(spec, true);
    Browserrefreshfolderliste(browser);
}

// Asks for a new name and renames the file, with datei as input and output: after success it
// stands for the renamed file. Cancelling gives userCanceledErr without an alert; a failed rename
// is shown here and also returned, so the caller need not report it again.
OSErr Browserfilerename(FSSpec& datei) {
    pv::browserfiles::detail::Laufmerken("Browserfilerename", 0);
    std::string pfad;
    OSErr fehler = pv::files::SpecToPath(datei, pfad);
    if (fehler != noErr) return fehler;
    HFSUniStr255 neu{};
    if (!Neuernamefragen(kDateiumbenennen, pfad, neu)) return userCanceledErr;
    // The THM and XMP side files take the new name.
    const std::vector<pv::browsercopy::Seitendatei> seiten = pv::browsercopy::Seitendateien(datei);
    // The side files had to be collected before this point, since they are found through the
    // file's old name.
    fehler = PrvRenameUnicode(datei, neu, 0);
    if (fehler != noErr) {
        Systemalrtausfuehren(fehler, Str255(datei.name), 0);
        return fehler;
    }
    // The new path is read back from datei and not put together from the typed name. The side
    // files are handed over with the old file name and this path; the result returned remains that
    // of the file itself.
    std::string neuerpfad;
    if (!seiten.empty() && pv::files::SpecToPath(datei, neuerpfad) == noErr)
        pv::browsercopy::Seitendateiennachziehen(seiten, pfad.substr(pfad.rfind('/') + 1), neuerpfad);
    return fehler;
}
