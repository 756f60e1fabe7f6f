#include "effects/DerivedImage.h"

#include "foundation/NewImage.h"
#include "records/Bildrec.h"
#include "windows/NewImage.h"
#include "windows/WindowTitles.h"

Bildrec* Abgeleitetesbild(const Bildrec* quelle, GWorldPtr gw, CTabHandle tabelle, SInt32 tiefe, SInt32 breite,
                          SInt32 hoehe) {
    Bildrec* neu = nullptr;
    Initbildptr(neu);
    if (!neu) return nullptr;
    Initfuerneuesbild(neu);
    neu->Bildgworld = gw;
    neu->Bildfarbtabelle = tabelle;
    neu->Bildtiefe = tiefe;
    neu->Bildbreite = breite;
    neu->Bildhoehe = hoehe;
    if (quelle) {
        neu->Aufloesungx = quelle->Aufloesungx;
        neu->Aufloesungy = quelle->Aufloesungy;
    }
    return neu;
}

void Abgeleitetesbildoeffnen(Bildrec*& neu) {
    if (neu && Neuesbild(neu, true, 0, false, false, 0, 0, kOeffnenmodusnormal, false, false) && neu)
        Bildgeaendert(neu, true, true, false, false);
}
