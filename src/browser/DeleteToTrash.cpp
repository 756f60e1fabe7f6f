// Moving the selected browser files to the Trash, or deleting them at once
// (see DeleteToTrash.h).
#include "browser/DeleteToTrash.h"

#include <cstring>
#include <string>
#include <vector>

#include "browser/BrowserCopy.h"
#include "browser/BrowserEntries.h"
#include "browser/BrowserRefresh.h"
#include "browser/BrowserSelection.h"
#include "browser/InPlaceField.h"
#include "foundation/Alerts.h"
#include "foundation/DialogLifecycle.h"
#include "platform/files/Files.h"
#include "platform/files/Trash.h"
#include "prefs/Parameterrec.h"
#include "records/BrowserRecords.h"

namespace {

constexpr SInt16 kTrashfehleralert = 513;   // the Trash failed: button 2 deletes at once
constexpr SInt16 kTrashfrage = 534;         // move to the Trash? button 1 goes on
constexpr SInt16 kSofortloeschenfrage = 536;  // delete at once? button 2 goes on

FSSpec Eintragspec(const Browserdateirec& e) {
    FSSpec s{};
    s.vRefNum = e.Volumenummer;
    s.parID = e.Elternordnerid;
    std::memcpy(s.name, e.Dateiname.data, sizeof s.name);
    return s;
}

// The first selected entry at or after the list's start, with its index.
Browserdateirec* Erstergewaehlter(Browserrec* b, SInt32& index) {
    index = 0;
    for (Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster, ++index)
        if (e->Markiert) return e;
    return nullptr;
}

// Takes the entry out of every browser; its index is noted.
void Eintragentfernen(Browserrec* b, Browserdateirec* e, SInt32 index, SInt32& letzter) {
    e->Markiert = 0;
    const FSSpec spec = Eintragspec(*e);
    letzter = index;
    Browserdateientfernen(spec, false, false);
    (void)b;
}

// Deletes the selected entries' files at once (side files stay); a file
// that is gone counts as deleted; any other error stops, its entry stays
// unselected.
void Sofortloeschen(Browserrec* b, SInt32& letzter, bool& entfernt) {
    SInt32 index = 0;
    while (Browserdateirec* e = Erstergewaehlter(b, index)) {
        e->Markiert = 0;
        const FSSpec spec = Eintragspec(*e);
        const OSErr fehler = FSpDelete(&spec);
        if (fehler != noErr && fehler != fnfErr) {
            Systemalrtausfuehren(fehler, Str255(spec.name), 0);
            return;
        }
        Eintragentfernen(b, e, index, letzter);
        entfernt = true;
    }
}

}  // namespace

void Browserdeletefiles(Browserrec* browser, SInt32 fragen, SInt32 sofort, SInt32) {
    if (!browser) return;
    Browserremoveeditfield(browser, false);
    if (fragen) {
        const bool weiter = sofort ? Alrtausfuehrenmitrueckgabe(kSofortloeschenfrage, 0, Str255(), Str255()) == 2
                                   : Alrtausfuehrenmitrueckgabe(kTrashfrage, 0, Str255(), Str255()) == 1;
        if (!weiter) return;
    }
    SInt32 letzter = -1;
    bool entfernt = false;
    if (sofort) {
        Sofortloeschen(browser, letzter, entfernt);
    } else {
        // Each selected file with its side files; a file the Trash does not
        // take stays selected, and its failure is reported by name.
        struct Fehlschlag {
            Str255 name;
            OSErr fehler;
        };
        std::vector<Fehlschlag> fehlschlaege;
        std::vector<FSSpec> getrasht;
        std::vector<SInt32> indizes;
        SInt32 index = 0;
        for (Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster, ++index) {
            if (!e->Markiert) continue;
            const FSSpec spec = Eintragspec(*e);
            const std::vector<pv::browsercopy::Seitendatei> seiten = pv::browsercopy::Seitendateien(spec);
            const OSErr fehler = pv::files::MoveToTrash(spec);
            if (fehler != noErr) {
                fehlschlaege.push_back({Str255(spec.name), fehler});
                continue;
            }
            for (const pv::browsercopy::Seitendatei& s : seiten) pv::files::MoveToTrash(s.spec);
            getrasht.push_back(spec);
            indizes.push_back(index);
        }
        for (std::size_t i = 0; i < getrasht.size(); ++i) {
            letzter = indizes[i] - SInt32(i);
            Browserdateientfernen(getrasht[i], false, false);
            entfernt = true;
        }
        if (!fehlschlaege.empty()) {
            const Parameterrec* p = G_origingParameterPtr;
            const bool loeschenerlaubt = p && p->Browsertrashinsteaddelete == 0;
            if (loeschenerlaubt && Alrtausfuehrenmitrueckgabe(kTrashfehleralert, 0, Str255(), Str255()) == 2) {
                Sofortloeschen(browser, letzter, entfernt);
            } else {
                for (const Fehlschlag& f : fehlschlaege) Systemalrtausfuehren(f.fehler, f.name, 0);
            }
        }
    }
    if (entfernt && letzter >= 0) {
        // The entry that followed the last removed one becomes selected.
        if (Browserdateirec* folger = Browserdateiptrmitindexholen(browser, letzter)) folger->Markiert = 1;
        Browserbigpreviewverwerfen(browser);
    } else {
        Invalfenster(browser->Previewfenster);
    }
    Invalfenster(browser->Browserfenster);
    Invalfenster(browser->Iptcfenster);
    Redrawflagged();
}
