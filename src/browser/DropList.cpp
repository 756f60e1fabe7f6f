#include "browser/DropList.h"

#include <algorithm>

#include "records/BrowserRecords.h"

void Insertintodropliste(Browserrec* b, const FSSpec& datei, OSType typ, OSType creator, SInt32 datenlaenge,
                         SInt32 resourcelaenge, SInt32& position) {
    if (!b) return;
    auto& liste = b->Dropliste;
    for (const Browserrec::Dropitem& d : liste)
        if (d.spec.vRefNum == datei.vRefNum && d.spec.parID == datei.parID && Str255(d.spec.name) == Str255(datei.name))
            return;
    if (liste.size() >= 999) return;
    position = std::clamp<SInt32>(position, 0, SInt32(liste.size()));
    Browserrec::Dropitem d;
    d.spec = datei;
    d.typ = typ;
    d.creator = creator;
    d.datenlaenge = datenlaenge;
    d.resourcelaenge = resourcelaenge;
    liste.insert(liste.begin() + position, d);
    ++position;
    Redrawdrop(b);
}

void Resortdropliste(Browserrec* b, SInt32 position) {
    if (!b) return;
    std::vector<Browserrec::Dropitem> gewaehlt, rest;
    SInt32 davor = 0;
    for (SInt32 i = 0; i < SInt32(b->Dropliste.size()); ++i) {
        const Browserrec::Dropitem& d = b->Dropliste[size_t(i)];
        (d.selected ? gewaehlt : rest).push_back(d);
        if (d.selected && i < position) ++davor;
    }
    position = std::clamp<SInt32>(position - davor, 0, SInt32(rest.size()));
    rest.insert(rest.begin() + position, gewaehlt.begin(), gewaehlt.end());
    b->Dropliste = std::move(rest);
}
