/*
 * Wraps a finished pixel buffer in a new image record, names it after its source and opens it as a
 * changed document.
 */
#include "effects/DerivedImage.h"

#include <algorithm>
#include <string>

#include "foundation/FileNames.h"
#include "foundation/NewImage.h"
#include "platform/files/Files.h"
#include "platform/text/TextEncoding.h"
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

// `neu` is tested again after Neuesbild, so only a record that is still there gets marked.
void Abgeleitetesbildoeffnen(Bildrec*& neu) {
    if (neu && Neuesbild(neu, true, 0, false, false, 0, 0, kOeffnenmodusnormal, false, false) && neu)
        Bildgeaendert(neu, true, true, false, false);
}

void Abgeleitetbenennen(Bildrec* neu, const Bildrec* quelle, const Str255& zusatz) {
    if (!neu || !quelle) return;
    Str255 name = quelle->Dateispec.name;
    name.append(" - ");
    name.append(zusatz);
    neu->Dateispec.name = Str63(name);
    const std::string ganz = Bildanzeigename(quelle) + " - " + pv::text::MacRomanToUtf8(zusatz.view());
    // The long name is stored only when the file name fails to say the same: 60 letters plus " -
    // Red" make 66, the cut to 63 differs, and the Unicode name is set.
    if (ganz == pv::text::MacRomanToUtf8(neu->Dateispec.name.view())) return;
    neu->Unicodename = Unicodenameaus(ganz);
    neu->Unicodenamevorhanden = 1;
}
