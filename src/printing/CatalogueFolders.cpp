// Catalogue sheets: the texts of a run and the walk over its folders.
#include <string>

#include "fileio/FolderLists.h"
#include "foundation/Messages.h"
#include "foundation/RunState.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "printing/CatalogueSheets.h"
#include "printing/CatalogueTexts.h"

namespace pv::katalog {

namespace {
constexpr SInt32 kIgnorierliste = 60;  // "string 60": extensions the catalogue passes over
}

void Katalogtext(SInt16 index, Str255& text) { PVGetIndString(text, kKatalogtexte, index); }

void Platzhalterfuellen(Str255& text, std::initializer_list<std::string> werte) {
    std::string s(text.view());
    // The digit rises after each value: "3" and "12" turn "^0 of ^1" into "3 of 12".
    char marke[3] = {'^', '0', 0};
    for (const std::string& wert : werte) {
        const std::string roman = pv::text::Utf8ToMacRoman(wert);
        // Searching resumes behind the inserted text, so a value containing its own marker cannot
        // loop forever.
        for (size_t pos = s.find(marke); pos != std::string::npos; pos = s.find(marke, pos + roman.size()))
            s.replace(pos, 2, roman);
        ++marke[1];
    }
    // MacRoman uses one byte per character, so the cut to Str255 length splits none.
    text = Str255(s.substr(0, 255));
}

void Ordnerdurchlaufen(Katalogzustand& z, const std::vector<FSSpec>& ordnerliste, bool dateiengegeben) {
    const Parameterrec& p = *G_origingParameterPtr;
    for (const FSSpec& ordner : ordnerliste) {
        if (z.abgebrochen || z.status != noErr) break;
        // Katalogseitenfuellen places nothing while this flag is set, so one left from the
        // previous folder would skip this one; z.abgebrochen ends the whole walk.
        G_abbrechen = false;
        z.ordner = ordner;
        bool gelesen = true;
        // G_dateianz is the last index, so a negative value means an empty list.
        if (G_dateianz < 0 && !dateiengegeben) {
            SInt32 ordnerzaehler = 0;
            const bool rekursiv = p.Printcatalogwithsubfolders && !p.Catalogseparatefolders;
            gelesen = Direinlesen(ordner, rekursiv, kSortiertnachname, 0, rekursiv ? 99 : 1, false, kIgnorierliste,
                                  true, ordnerzaehler);
        }
        if (G_anfdateiptr && G_dateianz >= 0) Katalogseitenfuellen(z);
        Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, false);
        // Entries listed before a failed read are still laid out and released first.
        if (!gelesen) break;
    }
}

}  // namespace pv::katalog
