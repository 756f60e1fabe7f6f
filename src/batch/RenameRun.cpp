// Renaming files chosen elsewhere (see RenameRun.h).
#include "batch/RenameRun.h"

#include <memory>

#include "batch/BatchFiles.h"
#include "batch/BatchRun.h"
#include "batch/EntryRenaming.h"
#include "batch/RenameDialog.h"
#include "batch/RenameSettings.h"
#include "bridges/PrvFiles.h"
#include "foundation/Aliases.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "records/BatchRecords.h"

namespace pv::batch {

// Clearing `lang` first lets a record be filled a second time without keeping the old name.
// `langda` needs both a reported value and a length above zero, so code that finds it set can use
// `lang` without testing for an empty name.
void Umbenennendateilesen(Umbenennendatei& d) {
    Str255 puffer;
    SInt32 da = 0;
    d.lang = HFSUniStr255{};
    PrvGetLongNameUTF8(d.spec, d.lang, da, puffer);
    d.langda = da != 0 && d.lang.length > 0;
    UInt32 geaendert = 0;
    Getfilecreationmodificationdate(d.spec, d.erstellt, geaendert);
}

bool Umbenennenfragen(const std::vector<Umbenennendatei>& dateien) {
    if (dateien.empty()) return false;
    Renamelisterec vorschau;
    for (const Umbenennendatei& d : dateien) {
        // The preview works on UTF-8 text, so the UTF-16 long name or, without one, the Mac Roman
        // name of the spec is converted here. The batch list in Dateienumbenennen gets both names
        // unconverted.
        const std::string name =
            d.langda ? pv::text::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(d.lang.unicode), d.lang.length))
                     : pv::text::MacRomanToUtf8(d.spec.name.view());
        Renamelisteanhaengen(vorschau, Str255(name), SInt32(d.erstellt), d.spec, d.ordner);
    }
    return Renameparameter(vorschau);
}

bool Dateienumbenennen(std::vector<Umbenennendatei>& dateien) {
    if (!Umbenennenfragen(dateien)) return false;
    auto mf = std::make_unique<Mfrec>();
    mf->Quelle.Formatwahl = 1;
    Mfdateihdl liste = nullptr, zuletzt = nullptr;
    std::vector<Umbenennendatei*> reihe;
    for (Umbenennendatei& d : dateien) {
        bool dazu = false;
        SInt32 ordnerid = 0;
        if (d.ordner) GetSpecRecDirID(d.spec, ordnerid);
        Dateianfuegen(mf.get(), d.ordner ? 1 : 0, Str255(d.spec.name), d.spec.vRefNum, d.spec.parID, ordnerid,
                      d.langda ? 1 : 0, d.lang, 0, -1, d.datenlaenge, d.resourcelaenge, d.creator, d.typ, d.erstellt,
                      liste, dazu, false, zuletzt, 0);
        // Keeps `reihe` in step with `liste`: an entry that was not added gets no pointer. The
        // pointers lead into `dateien`, which must not grow or shrink before the results are
        // copied back.
        if (dazu) reihe.push_back(&d);
    }
    if (liste) {
        FSSpec ort{};
        // The front element exists, because Umbenennenfragen has already returned false for an
        // empty vector.
        ort.vRefNum = dateien.front().spec.vRefNum;
        ort.parID = dateien.front().spec.parID;
        Listekonvertieren(mf.get(), liste, 35, nullptr, nullptr, &ort);
        std::size_t i = 0;
        // Pairs by position. If the second of three files was not added, `reihe` holds the first
        // and third, and the second list entry updates the third file. An empty new name leaves
        // the caller's spec as it was.
        for (Mfdateihdl e = liste; e && i < reihe.size(); e = (**e).Naechstes, ++i)
            if ((**e).Umbenanntspec.name.length() > 0) reihe[i]->spec = (**e).Umbenanntspec;
    }
    // Must come after the loop, which still reads the new specs out of the list entries.
    Listeloeschen(liste);
    return true;
}

void Kameradateienumbenennen(std::vector<FSSpec>& dateien, const Str255& muster) {
    if (!G_origingParameterPtr) return;
    Parameterrec& p = *G_origingParameterPtr;
    Loadrename(nullptr, muster);
    for (FSSpec& datei : dateien) {
        Umbenennendatei d;
        d.spec = datei;
        Umbenennendateilesen(d);
        auto r = std::make_unique<Mfdateirec>();
        r->Name = Str255(datei.name);
        r->Anzeigename = r->Name;
        r->Vrefnum = datei.vRefNum;
        r->Parid = datei.parID;
        r->Unicodename = d.lang;
        r->Unicodeflag = d.langda ? 1 : 0;
        r->Erstellungsdatum = d.erstellt;
        const bool global = p.Renameuseglobalindex != 0;
        // A fresh state per file means no date, folder or base name carries over from the file
        // before. Only the counter can, through the preference record: if one file leaves it at
        // 13, the next starts at 13.
        Renamelauf lauf;
        if (global) lauf.Zaehler = p.Renameglobalindex;
        FSSpec spec;
        // Both calls work on the same entry and run state, so the counter is stored back only
        // after the second.
        Dokumentumbenennen(r.get(), lauf, spec, 0);
        Dokumentumbenennen(r.get(), lauf, spec, 1);
        if (global) p.Renameglobalindex = lauf.Zaehler;
        if (r->Umbenanntspec.name.length() > 0) datei = r->Umbenanntspec;
    }
}

}  // namespace pv::batch
