/*
 * Walks a folder on disk, with its subfolders if wanted, builds a browser entry for the regular
 * files it meets and hands those that pass the criteria to a callback. The criteria are normalised
 * once at the start and then judged per file, with metadata read only when a criterion asks for
 * it. The browser side empties the window's list, runs the walk under a progress dialog, sorts the
 * hits in as they arrive and redraws. A flat view is the same search started with an empty
 * criteria record.
 */
#include "browser/FlatView.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "browser/BigPreview.h"
#include "browser/BrowserEntries.h"
#include "browser/BrowserIdle.h"
#include "browser/BrowserLayout.h"
#include "browser/BrowserRedraw.h"
#include "browser/BrowserSelection.h"
#include "browser/BrowserWindow.h"
#include "browser/EntrySorting.h"
#include "browser/Favourites.h"
#include "browser/InPlaceField.h"
#include "browser/PreviewStore.h"
#include "browser/SearchSupport.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "metadata/Exif.h"
#include "metadata/FileMetadataReaders.h"
#include "metadata/IptcFields.h"
#include "metadata/IptcStorage.h"
#include "platform/corefoundation/CFString.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/WindowTitling.h"
#include "prefs/Parameterrec.h"
#include "records/BrowserRecords.h"
#include "records/ExifInfo.h"

namespace {

using pv::browser::search::Grossendung;
using pv::browser::search::Grossohneakzent;

// Program strings of the search's window title and progress texts.
constexpr SInt16 kSuchtitel = 963, kSuchlaeuft = 964, kSuchgeprueft = 965, kSuchgefunden = 966;
constexpr OSType kSuchprogramm = 0x4150504C;  // 'APPL'
constexpr SInt64 kSuchtag = 24 * 60 * 60;

// A criterion with its text upper-cased without diacritical marks.
struct Suchregel {
    // `art` selects the case in SuchAuswerten, and the meaning of `op` depends on it. Kind 2 reads
    // `zahl`, kinds 3 and 4 read `datum`, and the other kinds that compare anything read `text`.
    SInt32 art = 0, op = 0;
    std::string text;
    SInt32 zahl = 0;
    UInt32 datum = 0;
};

// The name without its extension, split at the last "." when what follows
// is only letters and digits.
std::string SuchOhneendung(const std::string& name) {
    const std::size_t punkt = name.rfind('.');
    // A leading or trailing dot does not start an extension: ".PROFILE" and "NOTE." come back
    // whole. "IMG.0012.JPG" gives "IMG.0012", while "V1.2 FINAL" stays whole because of the space
    // after its last dot.
    if (punkt == std::string::npos || punkt == 0 || punkt + 1 == name.size()) return name;
    for (std::size_t i = punkt + 1; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return name;
    return name.substr(0, punkt);
}

// An empty needle is found in every string, so a criterion with empty text holds for "contains"
// and fails for "does not contain".
bool SuchEnthaelt(const std::string& heuhaufen, const std::string& nadel) {
    return heuhaufen.find(nadel) != std::string::npos;
}

// What one file is judged on; the metadata and EXIF texts are read at first
// need and only once.
class Suchdatei {
public:
    // The entry is held by reference and must outlive this object. SuchOrdner therefore keeps the
    // object in a block of its own, which ends before the entry can be deleted.
    Suchdatei(const std::string& pfad, const std::string& langname, const Browserdateirec& eintrag, bool ohneresource)
        : pfad_(pfad), langname_(langname), eintrag_(eintrag), ohneresource_(ohneresource) {}

    const std::string& Name(bool mitendung) {
        // Both forms are filled together, so testing `name_` alone is enough.
        if (!name_) {
            const std::string gross = Grossohneakzent(langname_);
            name_ = gross;
            nameohne_ = SuchOhneendung(gross);
        }
        return mitendung ? *name_ : *nameohne_;
    }
    std::string Endung() {
        // The long name comes first; for a link that is the name of its target. The entry's own
        // name is asked only when the long name yields no extension.
        std::string e = Grossendung(langname_);
        if (e.empty()) e = Grossendung(eintrag_.Dateiname.view());
        return e;
    }
    const Browserdateirec& Eintrag() const { return eintrag_; }

    // The IPTC texts, upper-cased; nil without an IPTC record.
    struct Iptctexte {
        std::vector<std::string> felder[26];
    };
    const Iptctexte* Iptc() {
        if (iptcgelesen_) return iptc_ ? &*iptc_ : nullptr;
        // Set before the reading starts, so that a failure is remembered as well and the file is
        // not opened again for the next criterion.
        iptcgelesen_ = true;
        FSSpec spec{};
        if (pv::files::PathToSpec(pfad_, spec) != noErr) return nullptr;
        FileMetadata daten(spec);
        Handle h = daten.iptc;
        Handle ausresource = nullptr;
        // The resource fork is the second choice: it is consulted only when the data gave no
        // record and the settings do not exclude resources.
        if (!h && !ohneresource_) {
            Anparesourceauswerten(spec, ausresource, 0, Str255(spec.name.view()));
            h = ausresource;
        }
        if (h) {
            iptc_.emplace();
            std::vector<char> puffer(40000);
            for (SInt32 feld = 0; feld < 26; ++feld) {
                if (!PasGetIPTCVal(h, feld, puffer.data(), puffer.size())) continue;
                const std::string text = Grossohneakzent(puffer.data());
                auto& ziel = iptc_->felder[feld];
                // These three fields hold lists separated by ";". "A;B;" becomes "A", "B" and an
                // empty last value. Splitting keeps a search text from matching across two
                // neighbouring values; blanks after a separator are kept.
                if (feld == 15 || feld == 17 || feld == 23) {
                    std::size_t a = 0;
                    for (;;) {
                        const std::size_t b = text.find(';', a);
                        ziel.push_back(text.substr(a, b == std::string::npos ? std::string::npos : b - a));
                        if (b == std::string::npos) break;
                        a = b + 1;
                    }
                } else {
                    ziel.push_back(text);
                }
            }
        }
        // Only the handle fetched here is disposed, not the one that came with `daten`. The texts
        // are already copied into `iptc_`, so nothing refers to the handle any more.
        if (ausresource) DisposeHandle(ausresource);
        return iptc_ ? &*iptc_ : nullptr;
    }
    // The values of the formatted EXIF lines, upper-cased; nil without EXIF.
    const std::vector<std::string>* Exif() {
        if (exifgelesen_) return exif_ ? &*exif_ : nullptr;
        // As with the IPTC texts, the flag goes up first, so a file without EXIF is also read just
        // once.
        exifgelesen_ = true;
        FSSpec spec{};
        if (pv::files::PathToSpec(pfad_, spec) != noErr) return nullptr;
        ExifInfo* info = nullptr;
        ExifReadFromFile(spec, info);
        if (!info) return nullptr;
        ExifTagsToText(info);
        exif_.emplace();
        for (SInt32 n = 0; n < ExifTextLineCount(info); ++n) {
            Str255 name, wert;
            ExifGetTextLine(info, n, name, wert);
            // Only the value is stored and the line's name is dropped, so searching for the name
            // of a tag finds nothing unless a value contains it.
            exif_->push_back(Grossohneakzent(pv::text::MacRomanToUtf8(wert.view())));
        }
        ExifDisposeInfo(info);
        return &*exif_;
    }

private:
    std::string pfad_, langname_;
    const Browserdateirec& eintrag_;
    bool ohneresource_;
    std::optional<std::string> name_, nameohne_;
    bool iptcgelesen_ = false, exifgelesen_ = false;
    std::optional<Iptctexte> iptc_;
    std::optional<std::vector<std::string>> exif_;
};

bool SuchListeenthaelt(const std::vector<std::string>& liste, const std::string& text) {
    return std::any_of(liste.begin(), liste.end(), [&](const std::string& s) { return SuchEnthaelt(s, text); });
}

bool SuchDatum(SInt64 datei, const Suchregel& r) {
    switch (r.op) {
        // Whole-number division drops the time of day: 864000 and 950399 both give day 10, 950400
        // gives day 11. The other two operators compare to the second, so a file from later on the
        // criterion's day already counts as after it.
        case 1: return datei / kSuchtag == SInt64(r.datum) / kSuchtag;  // the same day
        case 2: return datei < SInt64(r.datum);
        case 3: return datei > SInt64(r.datum);
        default: return false;
    }
}

// One criterion into the running result.
void SuchAuswerten(const Suchregel& r, Suchdatei& d, const pv::browser::filesearch::Sucheinstellungen& e,
                   bool& ergebnis) {
    // `ergebnis` comes in holding the value that a criterion of unknown kind leaves standing;
    // SuchPasst sets it to true before each call.
    const Browserdateirec& eintrag = d.Eintrag();
    switch (r.art) {
        case 1: {
            const std::string& name = d.Name(e.mitendung);
            switch (r.op) {
                case 1: ergebnis = name == r.text; break;
                case 2: ergebnis = name.compare(0, r.text.size(), r.text) == 0; break;
                // The length test must come first. With a text longer than the name the unsigned
                // subtraction would wrap, and compare would throw for a position beyond the end.
                case 3: ergebnis = name.size() >= r.text.size() && name.compare(name.size() - r.text.size(), r.text.size(), r.text) == 0; break;
                case 4: ergebnis = SuchEnthaelt(name, r.text); break;
                case 5: ergebnis = !SuchEnthaelt(name, r.text); break;
                default: ergebnis = false;
            }
            break;
        }
        case 2: {
            // Data and resource fork count together. Both comparisons are strict, so with a limit
            // of 1000 a file of exactly 1000 bytes meets neither operator.
            const SInt64 groesse = SInt64(eintrag.Datengroesse + eintrag.Ressourcengroesse);
            ergebnis = r.op == 1 ? groesse < r.zahl : r.op == 2 ? groesse > r.zahl : false;
            break;
        }
        case 3: ergebnis = SuchDatum(eintrag.Erstelldatum, r); break;
        case 4: ergebnis = SuchDatum(eintrag.Aenderungsdatum, r); break;
        case 5: {
            const std::string endung = d.Endung();
            ergebnis = r.op == 1 ? endung == r.text : r.op == 2 ? endung != r.text : false;
            break;
        }
        case 6:
        case 7:
        case 8:
        case 10: {
            const Suchdatei::Iptctexte* iptc = d.Iptc();
            // Stays false without an IPTC record. For kinds 6 to 8 every operator other than 1
            // negates, so "does not contain" holds for files that carry no IPTC at all.
            bool gefunden = false;
            if (iptc && r.art == 6) gefunden = SuchListeenthaelt(iptc->felder[17], r.text);
            if (iptc && r.art == 7) gefunden = SuchListeenthaelt(iptc->felder[0], r.text);
            // Kind 8 looks through all fields except 16, 20 and 21 and stops at the first hit; the
            // assignment inside the condition is intended.
            if (iptc && r.art == 8)
                for (SInt32 feld : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 18, 19, 15, 17, 23, 22, 24, 25})
                    if ((gefunden = SuchListeenthaelt(iptc->felder[feld], r.text))) break;
            // Kind 10 has nothing of its own to test: operator 1 never holds,
            // operator 2 always.
            if (r.art == 10) ergebnis = r.op == 2;
            else ergebnis = r.op == 1 ? gefunden : !gefunden;
            break;
        }
        case 9: {
            const std::vector<std::string>* exif = d.Exif();
            const bool gefunden = exif && SuchListeenthaelt(*exif, r.text);
            ergebnis = r.op == 1 ? gefunden : !gefunden;
            break;
        }
        default: break;  // kind 0 and unknown kinds leave the result
    }
}

bool SuchPasst(const std::vector<Suchregel>& regeln, Suchdatei& d, const pv::browser::filesearch::Sucheinstellungen& e) {
    // Without rules the loop does not run and every file passes, which is what the flat view
    // relies on.
    bool ergebnis = true;
    for (std::size_t i = 0; i < regeln.size(); ++i) {
        SuchAuswerten(regeln[i], d, e, ergebnis);
        if (e.jedesgenuegt) {
            if (ergebnis) return true;
            // Reached when the last rule has failed too. Falling out of the loop instead would
            // report a match.
            if (i + 1 == regeln.size()) return false;
            // Back to true for the next rule, so that a rule which leaves the result untouched
            // counts as met here just as it does when all rules must hold.
            ergebnis = true;
        } else if (!ergebnis) {
            return false;
        }
    }
    return true;
}

struct Suchlauf {
    std::vector<Suchregel> regeln;
    pv::browser::filesearch::Sucheinstellungen e;
    // The three pointers refer to the caller's objects in Suchen. They stay valid because the
    // whole walk runs inside that call.
    const std::function<void(Browserdateirec*)>* gefunden;
    const std::function<bool(const pv::browser::filesearch::Suchzaehler&)>* fortschritt;
    pv::browser::filesearch::Suchzaehler* zaehler;
    pv::browser::search::Ordnerbesuche besuche;
    // Set once the progress callback declines to go on. Every level of the recursion checks it and
    // returns, and Suchen turns it into its result.
    bool gestoppt = false;
};

void SuchOrdner(Suchlauf& lauf, const std::string& ordner) {
    if (lauf.gestoppt || !lauf.besuche.Betreten(ordner)) return;
    // The names are collected and the folder closed before any subfolder is entered, so deep trees
    // do not hold one open directory per level. A folder that cannot be opened yields no names and
    // is passed over silently.
    std::vector<std::string> namen;
    if (DIR* dir = ::opendir(ordner.c_str())) {
        while (dirent* d = ::readdir(dir)) {
            const char* n = d->d_name;
            // The AppleDouble side files are part of the file they belong to.
            if (!std::strcmp(n, ".") || !std::strcmp(n, "..") || !std::strncmp(n, "._", 2)) continue;
            namen.emplace_back(n);
        }
        ::closedir(dir);
    }
    // readdir promises no order; sorting by bytes makes the walk repeatable.
    std::sort(namen.begin(), namen.end());
    SInt32 index = 0;
    for (const std::string& name : namen) {
        if (lauf.gestoppt) return;
        ++index;
        // The index starts anew in each folder and also counts names that are skipped later. A
        // folder of 45 names reports at 20 and 40, one with fewer than 20 not at all.
        if (index % 20 == 0 && *lauf.fortschritt && !(*lauf.fortschritt)(*lauf.zaehler)) {
            lauf.gestoppt = true;
            return;
        }
        const std::string pfad = ordner == "/" ? "/" + name : ordner + "/" + name;
        struct stat lst {}, st {};
        if (::lstat(pfad.c_str(), &lst) != 0) continue;
        std::string langname = name, zielpfad = pfad;
        if (S_ISLNK(lst.st_mode)) {
            // A link is followed to its target, which gives the long name and
            // metadata; a link whose target is gone, or a folder, is skipped.
            if (::stat(pfad.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
            // realpath allocates the result itself when given a null buffer, hence the free below.
            // The path is absolute, so the search for the last "/" succeeds.
            char* echt = ::realpath(pfad.c_str(), nullptr);
            if (!echt) continue;
            zielpfad = echt;
            std::free(echt);
            langname = zielpfad.substr(zielpfad.find_last_of('/') + 1);
        } else {
            st = lst;
        }
        // Tested before the folder branch, so folders with a leading dot are not entered either.
        // For a link its own name counts, not that of the target.
        if (lauf.e.unsichtbareauslassen && name[0] == '.') continue;
        if (S_ISDIR(st.st_mode)) {
            if (lauf.e.unterordner) SuchOrdner(lauf, pfad);
            continue;
        }
        if (!S_ISREG(st.st_mode)) continue;
        UInt16 flags = 0;
        // From here on the entry belongs to this loop: each way out must either delete it or pass
        // it to the callback.
        Browserdateirec* eintrag = pv::browser::Eintragerzeugen(pfad, &flags);
        if (!eintrag) continue;
        if (lauf.e.unsichtbareauslassen && (flags & kIsInvisible)) {
            Browsernameptrloeschen(eintrag);
            continue;
        }
        ++lauf.zaehler->geprueft;
        bool passt = false;
        {
            Suchdatei datei(zielpfad, langname, *eintrag, lauf.e.ohneresource);
            passt = SuchPasst(lauf.regeln, datei, lauf.e);
        }
        // Applied after the criteria, so such files still count as checked, though not as found.
        // It concerns files only; a folder with such a name has already been walked.
        if (passt && !lauf.e.verstecktezeigen && (name[0] == '.' || name[0] == '%' || name.back() == '~')) passt = false;
        if (passt) {
            std::string endung = Grossendung(eintrag->Dateiname.view());
            if (endung.empty()) endung = Grossendung(langname);
            passt = pv::browser::search::Endungerlaubt(endung);
            // An extension on this list does not drop the file; the entry stays among the hits and
            // is only marked.
            if (passt && pv::browser::search::Inignoreliste(G_ignorelist2rec, endung)) eintrag->Keinbild = 1;
        }
        if (!passt) {
            Browsernameptrloeschen(eintrag);
            continue;
        }
        eintrag->Eintragsart = eintrag->Dateityp == kSuchprogramm ? 2 : 0;
        if (eintrag->Eintragsart == 2) eintrag->Keinbild = 1;
        eintrag->Markiert = 0;
        // Counted before the callback, which takes over the entry; the walk neither touches nor
        // deletes it afterwards.
        ++lauf.zaehler->gefunden;
        (*lauf.gefunden)(eintrag);
    }
}

}  // namespace

namespace pv::browser::filesearch {

Sucheinstellungen Sucheinstellungen::Ausprefs() {
    Sucheinstellungen e;
    // Without preferences the defaults of Sucheinstellungen stand.
    if (const Parameterrec* p = G_origingParameterPtr) {
        // Stored the other way round: 0 means that one fulfilled criterion is enough.
        e.jedesgenuegt = p->Browsersearchmatch == 0;
        e.unterordner = p->Browserfindsearchsubdirs != 0;
        e.ohneresource = p->Browserfindignoreresource != 0;
        e.unsichtbareauslassen = p->Browserignoreinvisibleinsearch != 0;
        e.mitendung = p->Browsersearchincludeextension != 0;
        e.verstecktezeigen = p->Browsershowhiddenfiles != 0;
    }
    return e;
}

bool Suchen(const std::string& ordner, const Searchrec& kriterien, const Sucheinstellungen& einstellungen,
            const std::function<void(Browserdateirec*)>& gefunden,
            const std::function<bool(const Suchzaehler&)>& fortschritt, Suchzaehler& zaehler) {
    // Must precede the walk, which consults the extension lists for files that meet the criteria.
    pv::browser::search::Ignorelistenbauen();
    Suchlauf lauf;
    lauf.e = einstellungen;
    for (SInt32 i = 0; i < std::clamp<SInt32>(kriterien.anzahl, 0, kSuchkriterienmax); ++i) {
        const Suchkriterium& k = kriterien.zeilen[i];
        // The text goes through the same upper-casing as names and metadata, so the later
        // comparisons can be plain byte comparisons.
        lauf.regeln.push_back({k.Kriteriumart, k.Kriteriumoperator, Grossohneakzent(k.Kriteriumtext.view()),
                               k.Kriteriumzahl, k.Kriteriumdatum});
    }
    lauf.gefunden = &gefunden;
    lauf.fortschritt = &fortschritt;
    lauf.zaehler = &zaehler;
    SuchOrdner(lauf, ordner);
    // False means stopped by the callback; hits delivered up to then remain with the caller.
    return !lauf.gestoppt;
}

}  // namespace pv::browser::filesearch

void Refreshdisplay(Browserrec* b) {
    if (!b) return;
    // The list may have become shorter: with a last possible first row of 3, a position of 10
    // falls back to 3. std::clamp requires that upper bound not to be below 0.
    b->Erstezeile = std::clamp<SInt32>(b->Erstezeile, 0, Browserletzteerstezeile(b));
    if (b->Browserfenster) {
        Rect area{};
        Itemrectholen(b, area);
        InvalWindowRect(b->Browserfenster, &area);
    }
    Refreshbrowsercontent(b);
    Browserbigpreviewverwerfen(b);
    Redrawfavorites(b);
    Browserzeileausgeben(b);
}

void Browserdosearch(Browserrec* browser, const Searchrec& kriterien) {
    if (!browser) return;
    std::string ordner;
    // The path is taken first, while the record still names the folder: the browser may be
    // exchanged below and its folder id is cleared at the end. On failure the old list remains
    // untouched.
    if (pv::files::DirIDToPath(browser->Ordnerid, ordner) != noErr) return;
    if (G_origingParameterPtr && G_origingParameterPtr->Browsersearchinnewfolder) {
        Browserrec* neu = nullptr;
        // If no new window can be made, the search runs in the present one and replaces its
        // contents.
        if (Neuerbrowser(neu, FSSpec{}) && neu) browser = neu;
    }
    browser->Suchergebnisanzeige = true;
    browser->Albumanzeige = false;
    Browsertemploeschen(browser);
    Browserremoveeditfield(browser, true);
    Killthread(browser);
    Browserlisteloeschen(browser->Dateieintraege, browser->Eintraganzahl);

    Str255 text;
    Stringholen(kSuchlaeuft, text);
    Prozentdialogrec* fortschritt = Infodialogzeichnen(0, text, Str255(), 0);
    Musterbalkenzeichnen(fortschritt);
    const auto melden = [&](const pv::browser::filesearch::Suchzaehler& z) {
        Str255 zeile, teil;
        Stringholen(kSuchgeprueft, teil);
        zeile.append(teil);
        zeile.append(": " + std::to_string(z.geprueft) + " / ");
        Stringholen(kSuchgefunden, teil);
        zeile.append(teil);
        zeile.append(": " + std::to_string(z.gefunden));
        Infotitelausgeben(fortschritt, zeile);
        bool stop = false;
        const EventRecord keines{};
        Musterkreiseln(fortschritt, stop, true, false, keines);
        // False makes Suchen stop at the next name.
        return !stop;
    };
    {
        pv::browser::Einsortierer sortierer(browser);
        pv::browser::filesearch::Suchzaehler zaehler;
        // The result is ignored on purpose of display: after a stop the hits found so far are
        // still finished off and shown.
        pv::browser::filesearch::Suchen(
            ordner, kriterien, pv::browser::filesearch::Sucheinstellungen::Ausprefs(),
            [&](Browserdateirec* e) { sortierer.Einfuegen(e, true); }, melden, zaehler);
        sortierer.Abschliessen();
    }
    Infodialogloeschen(fortschritt);
    // The hits may come from many folders, so the list no longer stands for a single one.
    browser->Ordnervol = 0;
    browser->Ordnerid = 0;
    if (browser->Browserfenster) {
        Stringholen(kSuchtitel, text);
        SetWTitle(browser->Browserfenster, text.data);
    }
    Refreshdisplay(browser);
}

void Browserflatview(Browserrec* browser) { Browserdosearch(browser, Searchrec{}); }

void Browserflatview2(Browserrec* browser, SInt32 ordnerid, SInt16 volume) {
    if (!browser) return;
    // Browserdosearch takes its starting folder from the record, so these must be set before the
    // call.
    browser->Ordnerid = ordnerid;
    browser->Ordnervol = volume;
    Browserflatview(browser);
}
