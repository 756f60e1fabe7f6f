#include "foundation/NewImage.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "platform/files/Folders.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SupportFolders.h"
#include "records/Bildrec.h"

namespace {

constexpr OSType kVierLeerzeichen = FourCC("    ");

// Neutral values of the picture tools' seven operators.
constexpr SInt32 kOperatorstandard[kKorrekturwerteanzahl] = {100, 0, 100, 100, 100, 100, 100};

// The folder new images keep their colour profile in: the user's Profiles
// support folder, else the temporary-items folder of the system disk. Both
// zero when neither can be had.
void Profilordnerholen(SInt16& volume, SInt32& dirID) {
    volume = 0;
    dirID = 0;
    if (Getprofilesfolder(volume, dirID)) return;
    SInt16 tempVolume = 0;
    SInt32 tempDir = 0;
    if (FindFolder(kOnSystemDisk, kTemporaryFolderType, kCreateFolder, &tempVolume, &tempDir) == noErr) {
        volume = tempVolume;
        dirID = tempDir;
    }
}

// Byte positions of the save-settings record's fields that have defaults.
namespace save {
constexpr SInt32 kPsdFlags[] = {4, 8, 12};
constexpr SInt32 kStillCodecType = 44;
constexpr SInt32 kStillSpatialQuality = 54;  // after a 16-bit depth at 52
constexpr SInt32 kMovieCodecType = 58;
constexpr SInt32 kMovieSpatialQuality = 68;  // after a 16-bit depth at 66
constexpr SInt32 kTemporalQuality = 72;
constexpr SInt32 kFrameRate = 76;  // 16.16 fixed point
constexpr SInt32 kKeyFrameRate = 80;
constexpr SInt32 kDataRate = 84;
constexpr SInt32 kMinSpatialQuality = 92;
constexpr SInt32 kMinTemporalQuality = 96;
constexpr SInt32 kJpegQuality = 100;
constexpr SInt32 kJpegShrinkLimit = 120;
constexpr SInt32 kJpegQualityLimit = 124;
// JPEG switches: omit sRGB profile, IPTC, comment, EXIF, embed profile, XMP,
// EXIF thumbnail.
constexpr SInt32 kJpegSwitches[] = {128, 132, 136, 140, 144, 148, 152};
// Switches of the resource-fork extras: the mode (1: add the extras) and
// the sharpening of the preview picture. The custom icon (180) and the
// preview picture (188) start off: on this system they live in an
// AppleDouble sidecar, which an ordinary save does not leave behind.
constexpr SInt32 kExtrasSwitches[] = {176, 192};
constexpr SInt32 kKeptWord = 196;
constexpr SInt32 kNormalQuality = 768;
}  // namespace save

}  // namespace

void Initfuerneuesbild(Bildrec* bild) {
    if (!bild) return;
    // The record is plain data: constructing it anew in place clears it.
    bild = new (bild) Bildrec{};
    const Parameterrec& prefs = *G_origingParameterPtr;

    bild->Filmtyp = kVierLeerzeichen;
    bild->Formatcode = kVierLeerzeichen;
    bild->Oeffnentyp = kVierLeerzeichen;
    bild->Formatname.assign("-");
    bild->Aufloesungx = 72.0;
    bild->Aufloesungy = 72.0;
    bild->Exiforientierung = 1;
    bild->Hintergrundindex = -1;
    bild->Filmschleife = false;
    bild->Filmschleifenanzahl = 1;
    bild->Filmlaeuft = false;

    bild->Markierungshintergrundindex = prefs.Copytransparentindex;
    bild->Markierungshintergrund = prefs.Copytransparentcolor;
    bild->Markierungshintergrundaktiv = prefs.Copytransparentactive;
    bild->Mobilnetzcode = prefs.Openmnc;
    bild->Mobillandcode = prefs.Openmcc;
    bild->Gamma = prefs.Editdefaultgamma;
    bild->Jpeg2000qualitaet = prefs.Savejpeg2000quality;

    SInt16 volume = 0;
    SInt32 dirID = 0;
    Profilordnerholen(volume, dirID);
    bild->Farbprofilordnervol = volume;
    bild->Farbprofilordnerid = dirID;
    bild->Farbprofilspec.vRefNum = volume;
    bild->Farbprofilspec.parID = dirID;
    bild->Farbprofilspec.name.clear();
    bild->Cmykprofilspec = bild->Farbprofilspec;
    bild->Farbprofilname.clear();

    bild->Stempelquellex = -1;
    bild->Stempelquelley = -1;
    bild->Vorherigeswerkzeug = -1;
    bild->Screenneuberechnen = true;
    std::copy(std::begin(kOperatorstandard), std::end(kOperatorstandard), bild->Korrekturwerte);
    bild->Messmodus = 1;
    bild->Messmassstab = 1.0;
    bild->Messeinheit = prefs.Editcaliperunit;
    bild->Fussleistevorhanden = prefs.Displayshowfooter != 0;
    static_assert(std::size(decltype(prefs.Editgoniometer){}) == std::size(decltype(bild->Messpunkte){}));
    std::copy(std::begin(prefs.Editgoniometer), std::end(prefs.Editgoniometer), bild->Messpunkte);
    bild->Gelesenresid = -1;
}

bool Setdefaultsaveprefs(Speichereinstellungen& record) {
    // Read before the record is cleared: it may be the global record itself.
    const SInt32 kept = G_saveprefsptr ? Speicherwort(*G_saveprefsptr, save::kKeptWord) : 0;
    record = Speichereinstellungen{};
    Speicherwortsetzen(record, save::kKeptWord, kept);

    for (SInt32 at : save::kPsdFlags) Speicherwortsetzen(record, at, 1);
    Speicherwortsetzen(record, save::kStillCodecType, SInt32(FourCC("jpeg")));
    Speicherwortsetzen(record, save::kStillSpatialQuality, save::kNormalQuality);
    Speicherwortsetzen(record, save::kMovieCodecType, SInt32(FourCC("rpza")));
    Speicherwortsetzen(record, save::kMovieSpatialQuality, save::kNormalQuality);
    Speicherwortsetzen(record, save::kTemporalQuality, save::kNormalQuality);
    Speicherwortsetzen(record, save::kFrameRate, 12 << 16);
    Speicherwortsetzen(record, save::kKeyFrameRate, 24);
    Speicherwortsetzen(record, save::kDataRate, 512000);
    Speicherwortsetzen(record, save::kMinSpatialQuality, save::kNormalQuality);
    Speicherwortsetzen(record, save::kMinTemporalQuality, save::kNormalQuality);
    Speicherwortsetzen(record, save::kJpegQuality, 90);
    Speicherwortsetzen(record, save::kJpegShrinkLimit, 512);
    Speicherwortsetzen(record, save::kJpegQualityLimit, 512);
    for (SInt32 at : save::kJpegSwitches) Speicherwortsetzen(record, at, 1);
    for (SInt32 at : save::kExtrasSwitches) Speicherwortsetzen(record, at, 1);
    return true;
}
