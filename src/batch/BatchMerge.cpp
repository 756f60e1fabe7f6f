// The batch's merge step: its file list handed to the averaging of
// effects/MergeFiles.cpp through the global file list.
#include <new>
#include <string>

#include "batch/BatchFiles.h"
#include "effects/MergeFiles.h"
#include "fileio/FolderLists.h"
#include "fileio/FormatCodes.h"
#include "platform/memory/MacMemory.h"
#include "records/BatchRecords.h"

namespace {

// The result's name: the first file's name without its extension, then
// "-merged" and the extension of the save format.
Str63 Mergename(const Str255& erster, SInt16 zielposition) {
    std::string name(erster.view());
    const std::size_t punkt = name.rfind('.');
    if (punkt != std::string::npos && punkt > 0) name.resize(punkt);
    name += "-merged";
    if (name.size() > 50) name.resize(50);
    Str255 mitendung(name);
    Endungfuerformataendern(mitendung, zielposition);
    return Str63(mitendung.view().substr(0, 63));
}

}  // namespace

bool Mergefilesintoimage2(Mfrec*, Mfdateirec* eintrag, SInt32 anzahl, const FSSpec& ziel, SInt16 zielposition) {
    Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
    Dateinamenrec* letzter = nullptr;
    for (Mfdateirec* r = eintrag; r && G_dateianz + 1 < anzahl; r = r->Naechstes ? *r->Naechstes : nullptr) {
        Ptr block = NewPtrClear(sizeof(Dateinamenrec));
        if (!block) break;
        Dateinamenrec* e = new (block) Dateinamenrec{};
        e->Datei.vRefNum = r->Vrefnum;
        e->Datei.parID = r->Parid;
        e->Datei.name = Str63(r->Name.view().substr(0, 63));
        (letzter ? letzter->Naechster : G_anfdateiptr) = e;
        letzter = e;
        ++G_dateianz;
    }
    if (!G_anfdateiptr || !eintrag) return false;
    FSSpec datei = ziel;
    datei.name = Mergename(Str255(eintrag->Name), zielposition);
    const bool ok = Mergefilesintoimage(G_anfdateiptr, anzahl, datei, zielposition);
    Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
    return ok;
}
