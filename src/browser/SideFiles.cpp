// Side files and stored previews of files (see StoredPreviews.h).
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "browser/StoredPreviews.h"
#include "formats/core/QuickTimeHelpers.h"
#include "formats/tiffjpeg/CameraRaw.h"
#include "formats/tiffjpeg/CameraRawRecognition.h"
#include "formats/tiffjpeg/EmbeddedThumbnails.h"
#include "foundation/Strings.h"
#include "metadata/IptcStorage.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"

namespace {

// The callers compare this result with upper-case literals that have no dot, such as "MP4" and
// "PCD", so it must keep that form.
std::string SideFilesEndung(const Str255& name) {
    Str255 endung;
    Endunguppercaseholen(name, endung);
    return endung.str();
}

// The regular file in the folder of `pfad` whose name is `gesucht` in any
// case (the exact spelling first); true with its FSSpec.
bool SideFilesSuchen(const std::string& ordner, const std::string& gesucht, FSSpec& gefunden) {
    DIR* d = opendir(ordner.c_str());
    if (!d) return false;
    std::string name;
    // A match in another case does not end the scan, since the exact spelling may still follow.
    // Looking for IMG_1.THM, a first hit img_1.thm is kept until IMG_1.THM turns up; without an
    // exact hit the last match read is used.
    while (dirent* e = readdir(d))
        if (std::strlen(e->d_name) == gesucht.size() && strcasecmp(e->d_name, gesucht.c_str()) == 0) {
            name = e->d_name;
            if (name == gesucht) break;
        }
    closedir(d);
    if (name.empty()) return false;
    // For the root folder the prefix is dropped, so the path becomes "/name" and not "//name".
    const std::string pfad = (ordner == "/" ? std::string() : ordner) + "/" + name;
    struct stat st {};
    // A side file is a plain file; a link to one counts, a link loop does not.
    if (stat(pfad.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return pv::files::PathToSpec(pfad, gefunden) == noErr;
}

// The file beside `datei` whose name is the file's with its last three
// characters replaced by `ersatz` (compared in any case).
bool SideFilesKandidat(const FSSpec& datei, const char* ersatz, FSSpec& seitendatei) {
    std::string pfad;
    if (pv::files::SpecToPath(datei, pfad) != noErr) return false;
    const std::size_t schraeg = pfad.rfind('/');
    if (schraeg == std::string::npos) return false;
    // A slash at position 0 means that the file lies in the root; the plain substring would be
    // empty and name no folder.
    const std::string ordner = schraeg == 0 ? "/" : pfad.substr(0, schraeg);
    std::string name = pfad.substr(schraeg + 1);
    // Shorter names must stop here, because the unsigned size() - 3 in the next step would wrap
    // around. With "THM", IMG_1.CR2 becomes IMG_1.THM.
    if (name.size() < 3) return false;
    name.replace(name.size() - 3, 3, ersatz);
    return SideFilesSuchen(ordner, name, seitendatei);
}

bool SideFilesIstfilm(const std::string& e) { return e == "MP4" || e == "MPG" || e == "AVI" || e == "MOV"; }

// True when the resource fork holds a 'pnot' naming a 'PICT' or any 'icns'.
bool SideFilesResourcevorschau(const FSSpec& datei) {
    // The current resource file is shared state of the whole program, so it is remembered here and
    // set back on both ways out.
    const ResFileRefNum vorher = CurResFile();
    const ResFileRefNum ref = FSpOpenResFile(&datei, fsRdPerm);
    if (ref == -1) {
        UseResFile(vorher);
        return false;
    }
    // The Count1 and Get1 calls look only into the current resource file, which is why the opened
    // fork has to be made current first.
    UseResFile(ref);
    bool gefunden = false;
    if (Count1Resources(FourCC("pnot")) > 0) {
        if (Handle pnot = Get1IndResource(FourCC("pnot"), 1)) {
            // The type is read from bytes 6 to 9, so the handle must hold at least 10 bytes before
            // the comparison.
            gefunden = GetHandleSize(pnot) >= 10 && std::memcmp(*pnot + 6, "PICT", 4) == 0;
            ReleaseResource(pnot);
        }
    }
    if (!gefunden) gefunden = Count1Resources(FourCC("icns")) > 0;
    CloseResFile(ref);
    UseResFile(vorher);
    return gefunden;
}

}  // namespace

// Answers only for films and raw files. The side files are tried in a fixed order, THM, MSH, then
// JPG, and the first one found fills `seitendatei`; `nurseitendateien` leaves out the JPG, which
// may be a picture in its own right.
bool Thmvorhanden(const FSSpec& datei, FSSpec& seitendatei, bool nurseitendateien) {
    const Str255 name(datei.name);
    const std::string endung = SideFilesEndung(name);
    const bool roh = Extensionindicatesadcrawfile(Str255(endung));
    if (!SideFilesIstfilm(endung) && !roh) return false;
    if (SideFilesKandidat(datei, "THM", seitendatei) || SideFilesKandidat(datei, "MSH", seitendatei)) return true;
    if (!nurseitendateien && SideFilesKandidat(datei, "JPG", seitendatei)) return true;
    // Reached only when no side file was found. Thmerzeugen runs last in the condition, so nothing
    // is written unless the file is raw and the setting is on; the new file is then looked up
    // again to fill `seitendatei`.
    if (roh && pv::prefs::Settings().Browsercreatethmforraw != 0 && Thmerzeugen(datei))
        return SideFilesKandidat(datei, "THM", seitendatei);
    return false;
}

bool Xmpvorhanden(const FSSpec& datei, FSSpec& seitendatei) {
    if (!Extensionindicatesseparatexmpfile(Str255(SideFilesEndung(Str255(datei.name))))) return false;
    std::string pfad;
    struct stat st {};
    // The main file itself must exist; an xmp file left behind without it does not count.
    if (pv::files::SpecToPath(datei, pfad) != noErr || stat(pfad.c_str(), &st) != 0) return false;
    return SideFilesKandidat(datei, "xmp", seitendatei);
}

// Tests that need only the type, the name or the given length come before those that open the
// file. The first that applies decides.
bool Vorschauvorhanden(const Str255& name, SInt16 volume, SInt32 ordner, OSType typ, SInt32, SInt32 resourcelaenge,
                       bool inresourcen) {
    FSSpec datei{};
    FSMakeFSSpec(volume, ordner, name, &datei);
    const std::string endung = SideFilesEndung(name);
    if (typ == FourCC("PCDI") || endung == "PCD" || typ == FourCC("CAMf") || endung == "CAM") return true;
    const Parameterrec& p = pv::prefs::Settings();
    if (p.Browserquickpreviewcheck != 0 && resourcelaenge > 0) return true;
    if (typ == FourCC("SCRN") || typ == FourCC("AGD5")) return true;
    if (inresourcen && SideFilesResourcevorschau(datei)) return true;
    // With both settings off the answer is no, without a look into the file for a preview.
    if (p.Browserpreviewnotforexif == 0 && p.Browseraddexifpreviewforjpeg == 0) return false;
    return Jpegexifpreviewausgeben(datei, Rect{0, 0, 0, 0});
}

bool Previewnichtgenerieren(OSType typ, const Str255& name, SInt16 volume, SInt32 ordner) {
    // Only the extension counts: "report.PCD.txt" is a text file.
    const std::string endung = SideFilesEndung(name);
    auto ist = [&](const char* e) { return endung == e; };
    // The short-circuit keeps Istquicktimedatei, which gets the file's location as well, until the
    // plain comparisons before it have failed. Type codes have four characters, hence the blank in
    // 'KDC ', while the extension has none.
    return ist("DMG") || typ == FourCC("PCDI") || ist("PCD") || typ == FourCC("CAMf") || ist("CAM") ||
           typ == FourCC("KDC ") || ist("KDC") || ist("ICNS") ||
           typ == FourCC("AGD5") || typ == FourCC("AGD6") || Istquicktimedatei(typ, name, volume, ordner) ||
           typ == FourCC("SCRN");
}
