#include "fileio/FormatCodes.h"

#include <algorithm>
#include <array>

#include "prefs/SaveCodes.h"
#include "fileio/SaveDialog.h"
#include "records/Bildrec.h"

bool Formatholen(OSType dateityp, SInt16& code) {
    if (dateityp == 0) return false;
    for (SInt16 n = 1; n <= kSaveformatCount; ++n) {
        const auto& typen = Speicherformateintragholen(n).lesetypen;
        if (std::find(typen.begin(), typen.end(), dateityp) != typen.end()) {
            code = n;
            return true;
        }
    }
    return false;
}

SInt16 Speicherindexsortiertermitteln(SInt16 code) {
    SInt16 position = code;
    for (SInt16 p = 1; p <= kSaveformatCount; ++p)
        if (G_savefiltertransferarr[p] == code) position = p;
    return position;
}

SInt16 Speicherindexnumeriertermitteln(SInt16 position) {
    if (position < 0 || position > kSaveformatCount) return 0;
    return G_savefiltertransferarr[position];
}

SInt16 Speicherindexnumeriertohneplug(SInt16 position) { return Speicherindexnumeriertermitteln(position); }

void Checkformat(SInt16& code) {
    if (code >= 0 && code <= kSaveformatCount && G_savefilteraktivarr[code] != 0) return;
    for (SInt16 n = 1; n <= kSaveformatCount; ++n) {
        if (G_savefilteraktivarr[n] != 0) {
            code = n;
            return;
        }
    }
}

void Ladeconst_init() {
    static bool fertig = false;
    if (fertig) return;
    fertig = true;
    // The shared globals and the platform glue need no initialising of their
    // own; the tables start zeroed and are filled by the popup builders.
}

bool Speicherformatsetzen(Bildrec* bild, SInt16 code, OSType& dateityp) {
    if (code >= 1 && code <= kSaveformatCount && Speicherformateintragholen(code).zieltyp != 0)
        dateityp = Speicherformateintragholen(code).zieltyp;
    if (code == kPalettencode) return bild && bild->Bildtiefe <= 8;
    return true;
}

bool Speicherformatinaktbildsetzen(Bildrec* bild, SInt16 position) {
    if (!bild) return false;
    return Speicherformatsetzen(bild, Speicherindexnumeriertermitteln(position), bild->Formatcode);
}

void Endungfuerformataendern(Str255& name, SInt16 position) {
    Str255 endung;
    Endungfuerformatholen(position, endung);
    const int laenge = name.length();
    const int e = endung.length();
    // The old extension's dot, looked for among the last five characters.
    int i = laenge;
    while (i > laenge - 5 && i > 1 && name[i] != '.') --i;
    // A long name keeps room for the new extension within 31 characters.
    if (i + e > 31) i = 31 - e;
    if (i >= 1 && i <= laenge && name[i] == '.') name.setLength(i - 1);
    if (e > 0) {
        name.append('.');
        name.append(endung);
    }
}
