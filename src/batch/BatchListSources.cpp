// Batch file lists made from the browser's selection, its drop list and the
// slideshow's file list.
#include "batch/BatchListSources.h"

#include <algorithm>
#include <memory>

#include "bridges/PrvFiles.h"
#include "browser/ExifDates.h"
#include "fileio/FolderLists.h"
#include "foundation/Utilities.h"
#include "prefs/Parameterrec.h"
#include "records/BrowserRecords.h"
#include "records/Globals.h"

namespace {

// The answer is handed on as the sort flag when entries are added; it is true for the catalogs (5,
// 6) and joins (7, 29), among others.
bool Sortiert(SInt16 funktion) {
    return funktion == 5 || funktion == 6 || funktion == 7 || funktion == 13 || funktion == 29 || funktion == 41;
}

// A plain cast could turn a length of 3,000,000,000 negative; here it becomes 2,147,483,647.
SInt32 Laenge32(UInt64 n) { return SInt32(std::min<UInt64>(n, 0x7FFFFFFF)); }
// Dates before 0 become 0 and dates past 32 bits stay at the highest value, so neither wraps round
// to a false date.
UInt32 Datum32(SInt64 d) { return UInt32(std::clamp<SInt64>(d, 0, 0xFFFFFFFF)); }

// Art 1 marks a folder, so an empty list or one of folders only answers false: there is no file to
// work on.
bool Dateienda(Mfdateihdl liste) {
    for (Mfdateihdl e = liste; e; e = (**e).Naechstes)
        if ((**e).Art != 1) return true;
    return false;
}

// The start of a list from a browser: the watch cursor, counts at 0, the
// entry appended last. False (arrow again) without a browser.
bool Listebeginnen(Browserrec* browser, Mfdateihdl liste, SInt32& dateien, SInt32& ordner, Mfdateihdl& zuletzt) {
    Mausformsetzen(kMausformUhr);
    dateien = 0;
    ordner = 0;
    zuletzt = nullptr;
    // The list may already hold entries; new ones go behind its present end.
    for (Mfdateihdl e = liste; e; e = (**e).Naechstes) zuletzt = e;
    if (browser) return true;
    Mausformsetzen(kMausformPfeil);
    return false;
}

// Must follow the last added entry, since the shortening of names is given the whole list, and
// must follow each successful Listebeginnen, which left the watch cursor on.
void Listeabschliessen(Mfdateihdl liste) {
    if (G_origingParameterPtr && G_origingParameterPtr->Batchchangetodosnames != 0) Aufdosnamenstutzen(liste);
    Mausformsetzen(kMausformPfeil);
}

}  // namespace

bool Listeausbrowsergenerieren(Browserrec* browser, Mfdateihdl& liste, SInt16 funktion, SInt32& dateien,
                               SInt32& ordner) {
    Mfdateihdl zuletzt = nullptr;
    if (!Listebeginnen(browser, liste, dateien, ordner, zuletzt)) return false;
    const bool sortiert = Sortiert(funktion);
    const bool unterordner = G_origingParameterPtr && G_origingParameterPtr->Batchincludesubfolders != 0;
    // One record of visited folders serves all marked folders of this call, not one for each.
    auto besucht = std::make_unique<Besuchteordner>();
    SInt32 ordnerindex = 0;
    OSErr abbruch = noErr;
    for (Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster) {
        if (!e->Markiert) continue;
        bool hinzu = false;
        Dateianfuegen(nullptr, e->Eintragsart, Str255(e->Dateiname), e->Volumenummer, e->Elternordnerid,
                      e->Eigeneordnerid, e->Unicodenamegueltig, e->Unicodename, 0, -1, Laenge32(e->Datengroesse),
                      Laenge32(e->Ressourcengroesse), e->Erzeuger, e->Dateityp, Datum32(e->Erstelldatum), liste, hinzu,
                      sortiert, zuletzt, 0);
        // After a failed read no further subfolders are opened, but the remaining marked entries
        // are still added; the result is false all the same.
        if (e->Eintragsart == 1 && unterordner && abbruch == noErr) {
            ++ordnerindex;
            Str255 arbeitsname(e->Dateiname);
            Unterordnerlesen(nullptr, e->Volumenummer, e->Eigeneordnerid, 1, liste, hinzu, arbeitsname, abbruch,
                             sortiert, ordnerindex, *besucht);
            // Unterordnerlesen adds to the list without being given `zuletzt`, so the end is
            // looked up again; otherwise the next entry would be added from an outdated end.
            for (Mfdateihdl h = liste; h; h = (**h).Naechstes) zuletzt = h;
        }
    }
    // Counted at the end over the whole list, because the loop above does not see what the
    // subfolders added; entries that were there beforehand count too.
    for (Mfdateihdl e = liste; e; e = (**e).Naechstes) ((**e).Art == 1 ? ordner : dateien) += 1;
    Listeabschliessen(liste);
    return Dateienda(liste) && abbruch == noErr;
}

bool Listeausdropgenerieren(Browserrec* browser, Mfdateihdl& liste, SInt16 funktion, SInt32& dateien,
                            SInt32& ordner) {
    Mfdateihdl zuletzt = nullptr;
    if (!Listebeginnen(browser, liste, dateien, ordner, zuletzt)) return false;
    const bool sortiert = Sortiert(funktion);
    for (const Browserrec::Dropitem& d : browser->Dropliste) {
        HFSUniStr255 lang{};
        SInt32 vorhanden = 0;
        PrvGetLongName(d.spec, lang, vorhanden, nullptr);
        SInt64 erstellt = 0, geaendert = 0;
        Dogetfiledate(d.spec, erstellt, geaendert);
        bool hinzu = false;
        Dateianfuegen(nullptr, 0, Str255(d.spec.name), d.spec.vRefNum, d.spec.parID, 0, lang.length > 0 ? 1 : 0, lang,
                      0, -1, d.datenlaenge, d.resourcelaenge, d.creator, d.typ, Datum32(erstellt), liste, hinzu, sortiert,
                      zuletzt, 0);
        // Only entries really added count, which is why `hinzu` starts as false for each item;
        // `ordner` stays 0, as every dropped item is entered with Art 0.
        if (hinzu) ++dateien;
    }
    Listeabschliessen(liste);
    return Dateienda(liste);
}

void Listeausslideshiwgenerieren(Mfdateihdl& liste, SInt32& anzahl) {
    anzahl = 0;
    Mfdateihdl zuletzt = nullptr;
    for (Mfdateihdl e = liste; e; e = (**e).Naechstes) zuletzt = e;
    // Follows the slideshow's own chain from its global head and passes false as the sort flag; an
    // empty chain leaves the list as it was.
    for (Dateinamenrec* d = G_anfdateiptr; d; d = d->Naechster) {
        bool hinzu = false;
        Dateianfuegen(nullptr, 0, Str255(d->Datei.name), d->Datei.vRefNum, d->Datei.parID, 0, d->Langernamegueltig,
                      d->Langername, 0, -1, SInt32(std::min<UInt32>(d->Datengroesse, 0x7FFFFFFF)),
                      SInt32(std::min<UInt32>(d->Resourcegroesse, 0x7FFFFFFF)), FourCC("????"), FourCC("????"),
                      d->Erstellungsdatum, liste, hinzu, false, zuletzt, 0);
    }
}
