// Renaming the browser's selected files by pattern (see ExportsRenaming.h).
#include <algorithm>
#include <vector>

#include "batch/RenameRun.h"
#include "browser/BrowserRefresh.h"
#include "browser/ExportsRenaming.h"
#include "records/BrowserRecords.h"

// Copies the marked files and folders of the browser's list into records of their own and hands
// them to Dateienumbenennen as one batch, in list order. The window is refreshed only when that
// call returns true.
void Browserrenamefiles(Browserrec* b) {
    if (!b) return;
    std::vector<pv::batch::Umbenennendatei> dateien;
    for (const Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster) {
        // Kinds 0 and 1 pass, and kind 1 is handed on as a folder.
        if (!e->Markiert || e->Eintragsart > 1) continue;
        pv::batch::Umbenennendatei d;
        d.spec.vRefNum = e->Volumenummer;
        d.spec.parID = e->Elternordnerid;
        d.spec.name = e->Dateiname;
        d.ordner = e->Eintragsart == 1;
        d.lang = e->Unicodename;
        d.langda = e->Unicodenamegueltig != 0 && e->Unicodename.length > 0;
        d.erstellt = UInt32(e->Erstelldatum);
        // Longer forks are capped: 3000000000 bytes become 2147483647, not a negative length.
        d.datenlaenge = SInt32(std::min<UInt64>(e->Datengroesse, 0x7FFFFFFF));
        d.resourcelaenge = SInt32(std::min<UInt64>(e->Ressourcengroesse, 0x7FFFFFFF));
        d.typ = e->Dateityp;
        d.creator = e->Erzeuger;
        dateien.push_back(d);
    }
    if (!pv::batch::Dateienumbenennen(dateien)) return;
    bool geschlossen = false;
    Refreshbrowser(b, true, false, geschlossen);
}
