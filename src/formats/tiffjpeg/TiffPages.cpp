// Multi-page files (see MultiPageTiff.h). Pages are read one at a time
// through the central open routine with a page request and written through
// the TIFF writer or the central save routine; multi-page results are
// assembled page by page in a file beside the target with the page
// appending, and take the target's place only when complete.

#include "formats/tiffjpeg/MultiPageTiff.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string>

#include "bridges/PrvFiles.h"
#include "formats/tiffjpeg/TiffWriterDetail.h"
#include "formats/tiffjpeg/TiffWriting.h"
#include "foundation/FileNames.h"
#include "foundation/RunState.h"
#include "foundation/StandardFileDialogs.h"
#include "foundation/TempFiles.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"
#include "formats/tiffjpeg/PdfPages.h"
#include "foundation/UpperCalls.h"
#include "platform/files/Files.h"

// The routines of the upper layers that this file calls, through the service
// tables (foundation/UpperCalls.h).
using pv::services::Bildspeichern;
using pv::services::Fensterinhaltloeschen;

namespace {

constexpr OSType kTiff = FourCC("TIFF");

// Reads page `seite` of the file without a window: every page can be asked
// for, whatever page the settings open by default. Nil when it cannot be read.
Bildrec* Seiteladen(const FSSpec& datei, SInt32 seite) { return Dokumentseiteladen(datei, seite, 0); }

// A free name for a temporary file in the folder of `neben` (not created).
bool Temporaerername(const FSSpec& neben, FSSpec& spec) {
    for (int versuch = 0; versuch < 20; ++versuch) {
        Str255 name;
        Pvgettempfilename(name, Str255("tif"));
        if (name[0] > 63) name[0] = 63;
        if (FSMakeFSSpec(neben.vRefNum, neben.parID, name, &spec) == fnfErr) return true;
    }
    return false;
}

bool Existiert(const FSSpec& spec) {
    FSSpec s{};
    return FSMakeFSSpec(spec.vRefNum, spec.parID, spec.name, &s) == noErr;
}

void Loeschen(const FSSpec& spec) {
    if (Existiert(spec)) PrvDeleteFile(spec);
}

// Puts the assembled file in the target's place: an existing target
// exchanges its contents with it (keeping its name and Finder information)
// and the old contents go; else it is renamed to the target's name.
bool Einsetzen(const FSSpec& zusammen, const FSSpec& ziel) {
    if (Existiert(ziel)) {
        FSSpec z = ziel, t = zusammen;
        if (PrvExchangeFiles(z, t) != noErr) return false;
        PrvDeleteFile(t);
        return true;
    }
    return FSpRename(&zusammen, ziel.name) == noErr;
}

// The five metadata switches of the TIFF writer off (pages after the first).
void Ohnemetadaten(Parameterrec& q) {
    q.Savetiffexif = 0;
    q.Savetiffiptc = 0;
    q.Savetifficc = 0;
    q.Savetiffembedxmp = 0;
    q.Savetiffpathes = 0;
}

// Writes a page as a single TIFF file; later pages carry no metadata.
bool Seiteschreiben(Bildrec* bild, GWorldPtr gworld, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, bool erste,
                    SInt32 modus, Prozentdialogrec* prozent) {
    std::optional<pv::prefs::SettingsOverride> ohne;
    if (!erste) ohne.emplace(Ohnemetadaten);
    return Tiffeinpacken(bild, gworld, breite, hoehe, ziel, bild->Aufloesungx, bild->Aufloesungy, modus, prozent);
}

// The base of the split files' names: the chosen name as it is on the disk
// (UTF-8; a name Mac Roman cannot hold is known by a stand-in) without its
// extension (split at the last "." when letters and digits follow), cut to
// 23 characters.
std::string Teilbasis(const Str63& gewaehlt) { return Namensstamm(Ganzername(gewaehlt), 23); }

}  // namespace

void Seitebestimmen(SInt32& anzahl, SInt32& index, SInt32 modus, Seitenzaehlerrec* zaehler) {
    if (anzahl < 2) return;
    const Parameterrec& p = pv::prefs::Settings();
    switch (p.Opentiffmultipagekind) {
        case 0: index = SeitenNummerHolen(anzahl, modus, zaehler); return;
        case 1: index = 0; break;
        case 2: index = std::max(anzahl / 2 - 1, SInt32(0)); break;
        case 3: index = anzahl - 1; break;
        case 4: index = p.Openmultipagepage > anzahl ? anzahl - 1 : p.Openmultipagepage - 1; break;
        default: return;
    }
    anzahl = 1;
}

void Segmenttifffile(Bildrec* bild) {
    if (!bild || !G_saveprefsptr) return;
    FSSpec gewaehlt = bild->Dateispec;
    if (!Pv_standardputfiledialog(gewaehlt, Str255(), Str255(bild->Dateispec.name), Str255(), kTiff)) return;
    const std::string basis = Teilbasis(gewaehlt.name);
    std::string gewaehltpfad;
    if (pv::files::SpecToPath(gewaehlt, gewaehltpfad) != noErr) return;
    const std::filesystem::path ordner = std::filesystem::path(gewaehltpfad).parent_path();
    const FSSpec quelle = bild->Dateispec;

    G_abbrechen = false;
    SInt32 seiten = 1;
    for (SInt32 k = 0; k < seiten && !G_abbrechen; ++k) {
        Bildrec* seite = Seiteladen(quelle, k);
        if (!seite) break;
        if (k == 0) seiten = std::max<SInt32>(seite->Seitenanzahl, 1);
        std::string nummer = std::to_string(k + 1);
        if (nummer.size() < 3) nummer.insert(0, 3 - nummer.size(), '0');
        // The page's file by its whole name in the chosen folder.
        FSSpec ziel{};
        const OSErr s = pv::files::PathToSpec((ordner / (basis + " " + nummer + ".tif")).string(), ziel);
        if (s != noErr && s != fnfErr) {
            Fensterinhaltloeschen(seite);
            break;
        }
        seite->Seitenanzahl = 0;
        seite->Seitenindex = 0;
        seite->Unicodenamevorhanden = 0;
        seite->Formatcode = kTiff;
        Speichereinstellungen einstellungen = *G_saveprefsptr;
        HFSUniStr255 unicodename{};
        SInt32 unicodeflag = 0;
        const bool ok = Bildspeichern(seite, ziel, unicodename, unicodeflag, false, true, false, false, 0, false,
                                      einstellungen);
        Fensterinhaltloeschen(seite);
        if (!ok) break;
    }
}

bool Tiffmultipageaendern(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                          SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild || !quelle) return false;
    const SInt32 n = std::max<SInt32>(bild->Seitenanzahl, 1);
    const SInt32 k = std::clamp<SInt32>(bild->Seitenindex, 0, n - 1);
    const FSSpec mehrseitig = bild->Dateivorhanden ? bild->Dateispec : ziel;

    // The edited page first; with k = 0 it starts the assembly.
    FSSpec bearbeitet{}, zusammen{};
    if (!Temporaerername(ziel, bearbeitet) ||
        !Seiteschreiben(bild, quelle, breite, hoehe, bearbeitet, k == 0, modus, prozent))
        return false;
    if (k == 0) {
        zusammen = bearbeitet;
    } else if (!Temporaerername(ziel, zusammen)) {
        Loeschen(bearbeitet);
        return false;
    }

    bool ok = true;
    for (SInt32 t = 0; ok && t < n; ++t) {
        FSSpec seitendatei = t == 0 ? zusammen : bearbeitet;
        if (t != k) {
            Bildrec* seite = Seiteladen(mehrseitig, t);
            ok = seite != nullptr && (t == 0 || Temporaerername(ziel, seitendatei));
            if (ok)
                ok = Seiteschreiben(seite, seite->Bildgworld, seite->Bildbreite, seite->Bildhoehe, seitendatei,
                                    t == 0, modus, nullptr);
            if (seite) Fensterinhaltloeschen(seite);
        }
        if (ok && t > 0) ok = pv::tiff::detail::Tiffanfuegenmitergebnis(seitendatei, zusammen, modus, true);
        if (!ok && t > 0 && t != k) Loeschen(seitendatei);
    }
    if (ok) ok = Einsetzen(zusammen, ziel);
    if (!ok) {
        Loeschen(zusammen);
        if (k != 0) Loeschen(bearbeitet);
    }
    return ok;
}

bool Converttotiff(const FSSpec& quelle, const FSSpec& ziel, SInt32 seiten, SInt32 modus) {
    if (!G_saveprefsptr) return false;
    FSSpec zusammen{};
    if (!Temporaerername(ziel, zusammen)) return false;
    bool ok = true;
    for (SInt32 i = 0; ok && i < std::max<SInt32>(seiten, 1); ++i) {
        Bildrec* seite = Seiteladen(quelle, i);
        if (!seite) {
            ok = false;
            break;
        }
        seite->Formatcode = kTiff;
        seite->Unicodenamevorhanden = 0;
        seite->Seitenanzahl = 0;
        seite->Seitenindex = 0;
        FSSpec datei = zusammen;
        ok = i == 0 || Temporaerername(ziel, datei);
        Speichereinstellungen einstellungen = *G_saveprefsptr;
        HFSUniStr255 unicodename{};
        SInt32 unicodeflag = 0;
        std::optional<pv::prefs::SettingsOverride> ohne;
        if (i > 0) ohne.emplace(Ohnemetadaten);
        if (ok)
            ok = Bildspeichern(seite, datei, unicodename, unicodeflag, false, true, false, false, modus, false,
                               einstellungen);
        Fensterinhaltloeschen(seite);
        if (ok && i > 0) ok = pv::tiff::detail::Tiffanfuegenmitergebnis(datei, zusammen, modus, true);
        if (!ok && i > 0) Loeschen(datei);
    }
    if (ok) ok = Einsetzen(zusammen, ziel);
    if (!ok) Loeschen(zusammen);
    return ok;
}
