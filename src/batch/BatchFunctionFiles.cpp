// Small file helpers of the batch functions (see BatchFunctionFiles.h).
#include "batch/BatchFunctionFiles.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "batch/BatchFiles.h"
#include "batch/TargetNames.h"
#include "bridges/PrvFiles.h"
#include "bridges/PrvNames.h"
#include "fileio/FormatCodes.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/UpperCalls.h"
#include "platform/files/AppleDouble.h"
#include "platform/corefoundation/CFString.h"
#include "platform/text/TextEncoding.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"
#include "records/Globals.h"

namespace pv::batch {

// Str63 holds at most 63 characters, so a longer name is cut here; Eintragpfad takes this route
// only when the entry has no Unicode name.
FSSpec Eintragspec(const Mfdateirec& eintrag) {
    FSSpec s;
    s.vRefNum = eintrag.Vrefnum;
    s.parID = eintrag.Parid;
    s.name = Str63(eintrag.Name.view().substr(0, 63));
    return s;
}

// Only parID is read: it must be the folder's own ID, not its parent's, and the name in the FSSpec
// plays no part.
bool Ordnerpfad(const FSSpec& ordner, std::string& pfad) { return pv::files::DirIDToPath(ordner.parID, pfad) == noErr; }

bool Dateipfad(const FSSpec& datei, std::string& pfad) { return pv::files::SpecToPath(datei, pfad) == noErr; }

std::string Eintragname(const Mfdateirec& eintrag) {
    if (eintrag.Unicodeflag != 0 && eintrag.Unicodename.length > 0)
        return pv::text::Utf16ToUtf8(pv::files::UniView(eintrag.Unicodename));
    std::string disk;
    if (pv::files::StandInDiskName(eintrag.Name.view(), disk)) return disk;
    return pv::text::MacRomanToUtf8(eintrag.Name.view());
}

bool Eintragpfad(const Mfdateirec& eintrag, std::string& pfad) {
    if (eintrag.Unicodeflag != 0 && eintrag.Unicodename.length > 0) {
        // The long name as the disk has it (a slash in it is a colon there,
        // bytes that are no UTF-8 stay as they are).
        std::string disk;
        // The folder goes into `pfad` before the name is converted, so after a false answer `pfad`
        // may hold a bare folder path and must not be used.
        if (pv::files::DirIDToPath(eintrag.Parid, pfad) != noErr ||
            pv::files::UnicodeNameToDisk(pv::files::UniView(eintrag.Unicodename), disk) != noErr)
            return false;
        pfad += "/" + disk;
        return true;
    }
    return Dateipfad(Eintragspec(eintrag), pfad);
}

// Cuts at the same dot as Namensendung, so the two parts joined give the name again: "foto.jpg"
// splits at 4 into "foto" and ".jpg", while ".profil" stays whole and has an empty extension.
std::string Namensstamm(std::string_view name) {
    const std::size_t punkt = name.rfind('.');
    if (punkt == std::string_view::npos || punkt == 0) return std::string(name);
    return std::string(name.substr(0, punkt));
}

std::string Namensendung(std::string_view name) {
    const std::size_t punkt = name.rfind('.');
    if (punkt == std::string_view::npos || punkt == 0) return {};
    return std::string(name.substr(punkt));
}

// Callers join the name to a folder with "/": a slash would lead into another folder, and a zero
// byte would end the path early in c_str().
bool Einzelname(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// Both paths must lie on one file system, since neither rename nor link crosses from one to
// another.
OSErr Endgueltigbenennen(const std::string& temporaer, const std::string& endgueltig, bool ersetzen) {
    if (ersetzen) {
        if (std::rename(temporaer.c_str(), endgueltig.c_str()) != 0) return pv::files::ErrnoToOSErr(errno);
    } else {
        // Without replacing: a hard link fails when the name is taken, so no
        // file of that name is ever lost.
        if (::link(temporaer.c_str(), endgueltig.c_str()) != 0)
            return errno == EEXIST ? dupFNErr : pv::files::ErrnoToOSErr(errno);
        ::unlink(temporaer.c_str());
    }
    // The written file's sidecar (Finder information, resource fork) goes
    // with it; without one, a replaced file's sidecar stays (a file rewritten
    // in place keeps its Finder information and resource fork).
    const std::string altseite = pv::files::SidecarPath(temporaer);
    if (::access(altseite.c_str(), F_OK) == 0)
        std::rename(altseite.c_str(), pv::files::SidecarPath(endgueltig).c_str());
    return noErr;
}

OSErr Freienamengeben(const std::string& temporaer, const std::string& ordner, const std::string& name,
                      std::string* geschrieben) {
    if (geschrieben) *geschrieben = temporaer;
    OSErr e = Endgueltigbenennen(temporaer, ordner + "/" + name, false);
    if (e == noErr && geschrieben) *geschrieben = ordner + "/" + name;
    if (e != dupFNErr) return e;
    const std::string endung = Namensendung(name);
    const std::string basis = name.substr(0, name.size() - endung.size());
    // Each candidate is tried by linking, not by looking first, so a name another process takes in
    // between just moves the count on. With "foto.jpg" taken, "foto_2.jpg" follows, then
    // "foto_3.jpg", up to "foto_9999.jpg".
    for (int zaehler = 2; zaehler < 10000; ++zaehler) {
        const std::string frei = basis + "_" + std::to_string(zaehler) + endung;
        // 255 bytes is the usual limit for one name; higher numbers never make the name shorter,
        // so stopping here misses no candidate.
        if (frei.size() > 255) return dupFNErr;
        e = Endgueltigbenennen(temporaer, ordner + "/" + frei, false);
        if (e != dupFNErr) {
            if (e == noErr && geschrieben) *geschrieben = ordner + "/" + frei;
            return e;
        }
    }
    return dupFNErr;
}

OSErr Dateischreibenundbenennen(const std::string& ordner, const std::string& name, std::string_view daten,
                                bool ersetzen, std::string* geschrieben) {
    if (!Einzelname(name)) return bdNamErr;
    std::string temporaer;
    int fd = -1;
    // O_EXCL makes open fail on an existing file, so the bytes never land in someone else's; only
    // that case earns a new name, at most 16 times.
    for (int versuch = 0; versuch < 16 && fd < 0; ++versuch) {
        // SaveFileName gets the extension without its dot, "jpg" for ".jpg"; the test for empty is
        // needed because substr(1) on an empty string throws.
        temporaer = ordner + "/" + pv::io::SaveFileName(Namensendung(name).substr(Namensendung(name).empty() ? 0 : 1));
        fd = ::open(temporaer.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) return pv::files::ErrnoToOSErr(errno);
    }
    if (fd < 0) return dupFNErr;
    std::size_t gesamt = 0;
    OSErr status = noErr;
    while (gesamt < daten.size()) {
        // write may take fewer bytes than asked: if 4096 of 10000 go out, the next round starts at
        // offset 4096 with 5904 left.
        const ssize_t n = ::write(fd, daten.data() + gesamt, daten.size() - gesamt);
        if (n < 0) {
            if (errno == EINTR) continue;
            status = pv::files::ErrnoToOSErr(errno);
            break;
        }
        gesamt += std::size_t(n);
    }
    // close can be the first call to report a failed write, so its result counts too; an error
    // found earlier is kept.
    if (::close(fd) != 0 && status == noErr) status = ioErr;
    if (status != noErr) {
        ::unlink(temporaer.c_str());
        return status;
    }
    const std::string ziel = ordner + "/" + name;
    if (!ersetzen) {
        const OSErr frei = Freienamengeben(temporaer, ordner, name, geschrieben);
        if (frei == dupFNErr) return noErr;  // no name free: the export keeps its temporary name
        if (frei != noErr) ::unlink(temporaer.c_str());
        return frei;
    }
    const OSErr umbenannt = Endgueltigbenennen(temporaer, ziel, ersetzen);
    if (geschrieben) *geschrieben = umbenannt == noErr ? ziel : temporaer;
    if (umbenannt != noErr) ::unlink(temporaer.c_str());
    return umbenannt;
}

bool Zielfreigeben(const std::string& ordnerpfad, const std::string& name, Mfrec* mf, FSSpec& datei,
                   std::string& endname) {
    const OSErr e = pv::files::PathToSpec(ordnerpfad + "/" + name, datei);
    // fnfErr is the ordinary answer for a new file and goes on to the overwrite decision; other
    // errors are shown and end the call.
    if (e != noErr && e != fnfErr) {
        Systemalrtausfuehren(e, Str255(), mf ? 1 : 0);
        return false;
    }
    HFSUniStr255 uniname{};
    const std::u16string einheiten = pv::files::DiskNameToUnicode(name);
    uniname.length = UInt16(std::min<std::size_t>(einheiten.size(), 255));
    std::copy(einheiten.begin(), einheiten.begin() + uniname.length, uniname.unicode);
    SInt32 uniflag = 1;
    Boolean stop = false;
    const bool schreiben = Ueberschreiben(datei, uniflag, uniname, stop, mf);
    // A stop is passed to the rest of the run through this global, and before the return below,
    // since that return also covers a plain "do not write".
    if (stop) G_abbrechen = true;
    if (!schreiben) return false;
    // A name the question chose (a free one, or a long one typed in) is the
    // Unicode name; `datei` then holds only a short stand-in, which must
    // never become the file's name.
    std::string pfad;
    if (uniflag != 0) {
        if (pv::files::UnicodeNameToDisk(pv::files::UniView(uniname), endname) != noErr) return false;
    } else {
        endname = Dateipfad(datei, pfad) ? pfad.substr(pfad.rfind('/') + 1) : name;
    }
    // The decision may have changed the name, so it is checked again before a caller joins it to
    // the folder path.
    return Einzelname(endname);
}

bool Gesichertbenennen(Bildrec* bild, const FSSpec& datei, const std::string& endpfad, const std::string& name,
                       Mfrec* mf) {
    if (!bild || !G_saveprefsptr) return false;
    FSSpec temporaer;
    const std::string endung = Namensendung(name);
    if (pv::io::FreeSaveName(datei, endung.empty() ? std::string_view() : std::string_view(endung).substr(1),
                             temporaer) != noErr)
        return false;
    Speichereinstellungen einstellungen = *G_saveprefsptr;
    HFSUniStr255 ohnename{};
    SInt32 ohneflag = 0;
    bool ok = pv::services::Bildspeichern(bild, temporaer, ohnename, ohneflag, false, true, false, false, 1, false,
                                          einstellungen);
    std::string geschrieben;
    // The image's own Dateispec, not `temporaer`, tells where the saved file lies; when that is
    // already `endpfad`, no renaming is needed.
    if (ok && Dateipfad(bild->Dateispec, geschrieben) && geschrieben != endpfad) {
        // The caller has agreed to replacing: the finished file takes the name in one step.
        const OSErr umbenannt = Endgueltigbenennen(geschrieben, endpfad, true);
        if (umbenannt != noErr) {
            Systemalrtausfuehren(umbenannt, Str255(name.substr(0, 255)), mf ? 1 : 0);
            ok = false;
        }
    }
    if (!ok) pv::io::RemoveSaveName(temporaer);
    return ok;
}

bool Bildunternamensichern(Bildrec* bild, const FSSpec& ordner, const std::string& name, SInt16 zielposition,
                           Mfrec* mf) {
    if (!bild || !G_saveprefsptr || !Einzelname(name)) return false;
    std::string ordnerpfad;
    if (!Ordnerpfad(ordner, ordnerpfad)) {
        Systemalrtausfuehren(dirNFErr, Str255(), mf ? 1 : 0);
        return false;
    }
    FSSpec datei;
    std::string endname;
    if (!Zielfreigeben(ordnerpfad, name, mf, datei, endname)) return false;
    const std::string endpfad = ordnerpfad + "/" + endname;
    // Renaming over a file needs write permission for the folder only, so a read-only target would
    // be replaced without this test.
    if (pv::io::ReadOnlyFile(datei)) {
        ALRTOK(pv::io::kReadOnlyMessage, Str255(endname.substr(0, 255)), Str255(), mf ? 1 : 0);
        return false;
    }
    // The format is set only after the target is settled, so a refusal leaves the image's save
    // format alone; Gesichertbenennen relies on it being set.
    if (!Speicherformatinaktbildsetzen(bild, zielposition)) return false;
    return Gesichertbenennen(bild, datei, endpfad, name, mf);
}

}  // namespace pv::batch
