// Files that are no images (archives, CAD drawings, programs, documents of
// other programs) are kept away from the readers with a message of their
// own instead of the long trial of every reader and the raw-import question.
// Two tables: one looked at before the data is read (type and extension),
// one at the start of content recognition (also the first four bytes).
#include <array>
#include <cstring>
#include <string_view>

#include "fileio/FormatDecision.h"
#include "foundation/Alerts.h"
#include "foundation/Strings.h"

namespace {

// What a row of a table looks at: types (any of them), an extension (upper
// case) and the first four data bytes. A row matches when everything it
// names matches.
struct Ablehnungszeile {
    std::array<OSType, 5> typen;  // 0 ends the list
    std::string_view endung;      // empty: not looked at
    std::string_view signatur;    // empty: not looked at
    SInt16 meldung;               // 0: refused without a message
};

constexpr OSType kKeiner = 0;

// Before reading: by type and extension. The first matching row decides.
constexpr std::array<Ablehnungszeile, 5> kVorDemLesen{{
    {{kKeiner}, "DWG", {}, 278},
    {{kKeiner}, "DXF", {}, 279},
    {{kKeiner}, "IGS", {}, 279},
    {{FourCC("SITD")}, {}, {}, 72},
    {{FourCC("osax"), FourCC("DBSE"), FourCC("ZIP\xA5")}, {}, {}, 0},
}};

// At the start of content recognition: type, extension and the first bytes.
constexpr std::array<Ablehnungszeile, 7> kImInhalt{{
    {{kKeiner}, {}, "SIT!", 72},
    {{FourCC("PACT")}, {}, {}, 72},
    {{FourCC("dat5"), FourCC("XDOC"), FourCC("VrkR"), FourCC("CWGR"), FourCC("rohd")}, {}, {}, 101},
    {{kKeiner}, "AVI", {}, 101},
    {{kKeiner}, "EXE", {}, 114},
    {{kKeiner}, "VSD", {}, 254},
    {{kKeiner}, "RAR", "Rar!", 258},
}};

bool TypPasst(const Ablehnungszeile& zeile, OSType dateityp) {
    for (OSType t : zeile.typen)
        if (t != kKeiner && t == dateityp) return true;
    return false;
}

// `kopf`: the first four data bytes, or empty when the data is not at hand
// (a row with a signature then never matches).
bool ZeilePasst(const Ablehnungszeile& zeile, OSType dateityp, std::string_view endung, std::string_view kopf) {
    if (zeile.typen[0] != kKeiner && !TypPasst(zeile, dateityp)) return false;
    if (!zeile.endung.empty() && zeile.endung != endung) return false;
    if (!zeile.signatur.empty() && (kopf.size() != 4 || zeile.signatur != kopf)) return false;
    return true;
}

template <std::size_t N>
bool Ablehnen(const std::array<Ablehnungszeile, N>& tabelle, OSType dateityp, const Str255& dateiname,
              std::string_view kopf, SInt32 modus) {
    Str255 endung;
    Endunguppercaseholen(dateiname, endung);
    for (const Ablehnungszeile& zeile : tabelle) {
        if (!ZeilePasst(zeile, dateityp, endung.view(), kopf)) continue;
        if (zeile.meldung != 0) ALRTOK(zeile.meldung, dateiname, Str255(), modus);
        return true;
    }
    return false;
}

}  // namespace

Boolean Dateiablehnen(OSType dateityp, const Str255& dateiname, SInt32 modus) {
    return Ablehnen(kVorDemLesen, dateityp, dateiname, {}, modus);
}

// The data block always has at least kPufferreserve bytes behind the file's
// data (zeros past a short file), so its first four bytes can be looked at
// whatever the file's length; zeros never match a signature.
Boolean Archivablehnen(Ptr& puffer, const FSSpec& datei, OSType dateityp, SInt32 modus) {
    const std::string_view kopf = puffer ? std::string_view(puffer, 4) : std::string_view();
    return Ablehnen(kImInhalt, dateityp, Str255(datei.name), kopf, modus);
}
