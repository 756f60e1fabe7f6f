// Resource-fork removal, name case changes and sorting by camera model.
#include "batch/RenamingJobs.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

#include "batch/BatchFiles.h"
#include "batch/BatchFunctionFiles.h"
#include "batch/FileCopy.h"
#include "browser/ExifDates.h"
#include "foundation/Alerts.h"
#include "foundation/Aliases.h"
#include "metadata/Exif.h"
#include "platform/files/AppleDouble.h"
#include "prefs/Parameterrec.h"
#include "records/ExifInfo.h"
#include "records/Globals.h"

namespace {

constexpr UInt16 kModelltag = 0x0110;

// The extension is compared with its dot and without regard to ASCII case: "Index.Html" counts,
// "index.xhtml" does not.
bool Htmldatei(const std::string& name) {
    std::string endung = pv::batch::Namensendung(name);
    for (char& c : endung) c = char(std::toupper(UInt8(c)));
    return endung == ".HTM" || endung == ".HTML";
}

}  // namespace

namespace pv::batch {

// Trimming comes before replacing, or the NULs that pad the end of a text would turn into
// underscores: "D/70" followed by a space and a NUL gives "D_70". A model of blanks alone ends up
// as "unknown".
std::string Kameraordnername(const std::string& modell) {
    std::string name = modell;
    while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    // Without the cast, bytes from 0x80 up could be negative as char and would count as control
    // characters.
    for (char& c : name)
        if (c == '/' || c == '\0' || UInt8(c) < 0x20) c = '_';
    if (name.empty() || name == "." || name == "..") return "unknown";
    if (name.size() > 255) name.resize(255);
    return name;
}

}  // namespace pv::batch

// Empties the resource fork, then puts the file's dates back. Aliases are skipped because their
// resource fork holds the reference to the target. A failure does not reach the caller through the
// result.
bool Doresourceloeschen(FSSpec datei) {
    // 1.
    if (Isalias(datei)) return true;
    std::string pfad;
    if (!pv::batch::Dateipfad(datei, pfad)) return true;
    // 2.
    SInt64 erstellt = 0, geaendert = 0;
    // Read before the fork is written, since writing can change the modification date.
    const bool datum = Dogetfiledate(datei, erstellt, geaendert) == noErr;
    std::vector<UInt8> gabel;
    if (pv::files::ReadResourceFork(pfad, gabel) != noErr || gabel.empty()) return true;
    if (pv::files::WriteResourceFork(pfad, {}) != noErr) return true;
    // 3.
    FInfo info{};
    if (FSpGetFInfo(&datei, &info) == noErr) {
        // A custom icon is stored in the fork just emptied, so its flag has to go too.
        info.fdFlags = UInt16(info.fdFlags & ~(kHasCustomIcon | kHasBeenInited));
        FSpSetFInfo(&datei, &info);
    }
    const bool behalten = G_origingParameterPtr && G_origingParameterPtr->Browserkeepfiledateaftermetadatachange != 0;
    if (datum) Dosetfiledatefromsecs(datei, erstellt, geaendert, behalten);
    return true;
}

// Only the text is raised to capitals for the comparison, so the pattern must be in capitals
// itself and not empty. With gross 0, href="Page.HTM" becomes href="page.htm"; the matched pattern
// keeps its case in the text.
void Verweisschreibweise(std::string& text, SInt16 gross, const char* muster) {
    const std::string m(muster);
    std::size_t i = 0;
    while (i < text.size()) {
        bool treffer = i + m.size() <= text.size();
        for (std::size_t k = 0; treffer && k < m.size(); ++k)
            treffer = std::toupper(UInt8(text[i + k])) == UInt8(m[k]);
        if (!treffer) {
            ++i;
            continue;
        }
        i += m.size();
        // An opening quote is stepped over, or it would end the value before its first character.
        if (i < text.size() && text[i] == '"') ++i;
        while (i < text.size() && text[i] != '"' && text[i] != '>' && text[i] != ' ') {
            const UInt8 c = UInt8(text[i]);
            if (gross == 0 && c >= 'A' && c <= 'Z') text[i] = char(c - 'A' + 'a');
            if (gross != 0 && c >= 'a' && c <= 'z') text[i] = char(c - 'a' + 'A');
            ++i;
        }
    }
}

void Htmlverweiseanpassen(const FSSpec& datei, SInt16 gross) {
    std::string pfad;
    if (!pv::batch::Dateipfad(datei, pfad) || !Htmldatei(pfad.substr(pfad.rfind('/') + 1))) return;
    std::string text;
    {
        // Binary mode keeps the line ends as they are, and the block closes the stream before the
        // file is replaced.
        std::ifstream ein(pfad, std::ios::binary);
        if (!ein) return;
        std::ostringstream puffer;
        puffer << ein.rdbuf();
        text = puffer.str();
    }
    const std::string vorher = text;
    // Anchor names change along with the links: "page.htm#Top" turns into "page.htm#top" and must
    // still find its anchor.
    for (const char* muster : {"<A HREF=", "<IMG SRC=", "<A NAME="}) Verweisschreibweise(text, gross, muster);
    if (text == vorher) return;
    // Written whole under a temporary name that then replaces the file.
    const std::string ordner = pfad.substr(0, pfad.rfind('/'));
    const OSErr e = pv::batch::Dateischreibenundbenennen(ordner, pfad.substr(pfad.rfind('/') + 1), text, true);
    if (e != noErr) Systemalrtausfuehren(e, Str255(datei.name), 1);
}

// Changes the name first and the links inside the file second. After a failed rename the links
// stay untouched, and the result is then false only if G_abbrechen is set; it is cleared on entry
// so that an older stop does not count.
bool Namensschreibweise(Mfdateirec* eintrag, SInt16 gross) {
    // 1.
    G_abbrechen = false;
    if (!eintrag) return false;
    std::string pfad;
    if (!pv::batch::Eintragpfad(*eintrag, pfad)) return false;
    const std::string ordner = pfad.substr(0, pfad.rfind('/'));
    const std::string alt = pfad.substr(pfad.rfind('/') + 1);
    // 2. ASCII letters change case; other characters stay.
    std::string neu = alt;
    for (char& c : neu) {
        const UInt8 u = UInt8(c);
        if (gross == 0 && u >= 'A' && u <= 'Z') c = char(u - 'A' + 'a');
        if (gross != 0 && u >= 'a' && u <= 'z') c = char(u - 'a' + 'A');
    }
    FSSpec datei;
    // 3. Renamed without replacing another file.
    if (neu != alt) {
        const std::string neupfad = ordner + "/" + neu;
        if (pv::batch::Endgueltigbenennen(pfad, neupfad, false) != noErr) {
            Systemalrtausfuehren(dupFNErr, Str255(alt.substr(0, 255)), 1);
            return !G_abbrechen;
        }
        // The spec below needs the new path, since the old name is gone. A name already in the
        // right case skips the rename, but its links are still adapted.
        pfad = neupfad;
    }
    // 4.
    if (pv::files::PathToSpec(pfad, datei) == noErr) Htmlverweiseanpassen(datei, gross);
    return true;
}

bool Nachkameraordnen(Mfdateirec* eintrag, const FSSpec& ziel) {
    if (!eintrag) return false;
    const FSSpec quelle = pv::batch::Eintragspec(*eintrag);
    // 1.
    std::string modell;
    ExifInfo* exif = nullptr;
    ExifReadFromFile(quelle, exif);
    if (exif) {
        char puffer[256] = {};
        if (ExifGetTagString(exif, kExifIfd0, kModelltag, puffer) == 1) modell = puffer;
        ExifDisposeInfo(exif);
    }
    // Without Exif data or a model tag, modell is still empty here and the file goes into
    // "unknown".
    const std::string ordnername = pv::batch::Kameraordnername(modell);
    // 2.
    std::string zielordner;
    if (!pv::batch::Ordnerpfad(ziel, zielordner)) return false;
    const std::string unterordner = zielordner + "/" + ordnername;
    FSSpec ordnerspec;
    OSErr e = pv::files::PathToSpec(unterordner, ordnerspec);
    SInt32 ordnerid = 0;
    // fnfErr means that the folder is not there yet; ordnerspec then already describes it and
    // serves to create it.
    if (e == fnfErr) {
        e = FSpDirCreate(&ordnerspec, 0, &ordnerid);
        if (e != noErr) return false;
    } else if (e != noErr || pv::files::PathToDirID(unterordner, ordnerid) != noErr || Isalias(ordnerspec)) {
        // Also reached when the name is taken by something other than a real folder, such as a
        // file or an alias.
        return false;
    }
    // 3.
    if (eintrag->Datengroesse == 0 && eintrag->Resourcegroesse == 0) return true;
    SInt64 erstellt = 0, geaendert = 0;
    const bool datum = Dogetfiledate(quelle, erstellt, geaendert) == noErr;
    FSSpec kopie;
    kopie.vRefNum = ziel.vRefNum;
    kopie.parID = ordnerid;
    kopie.name = quelle.name;
    Dokopierenrec p;
    p.quelle = quelle;
    p.ziel = &kopie;
    p.datengroesse = eintrag->Datengroesse;
    p.resourcegroesse = eintrag->Resourcegroesse;
    p.creator = eintrag->Creator;
    p.dateityp = eintrag->Dateityp;
    p.beidezweige = true;
    p.unicodenamen = true;
    if (!Dokopieren(p)) return false;
    if (datum) Dosetfiledatefromsecs(kopie, erstellt, geaendert, true);
    return true;
}
