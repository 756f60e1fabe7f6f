// Batch functions 50 and 51: a raw file's EXIF carried over to its JPEG
// partner in the destination (the raw file's name without its extension,
// followed by ".jpg"). Function 50 writes the raw file's capture date into
// the JPEG's EXIF dates; function 51 replaces the JPEG's EXIF block with the
// raw file's EXIF and the raw file's thumbnail.
#include <cstddef>
#include <cstdlib>
#include <utility>
#include <vector>

#include "batch/BatchRun.h"
#include "bridges/PrvFiles.h"
#include "browser/ExifDates.h"
#include "formats/tiffjpeg/CameraRaw.h"
#include "formats/tiffjpeg/JpegWriting.h"
#include "metadata/Exif.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/ExifInfo.h"

namespace {

// Largest thumbnail the EXIF block takes beside the tags (the block holds
// 64,000 bytes in all).
constexpr std::size_t kRawExifThumbnailMax = 56000;

// Tags of a raw file's first directory that describe its own image data
// (size, samples, strips, tiles, sub-directories, the colour filter and the
// DNG private tags): they would be wrong for the JPEG and go.
bool RawExifStructureTag(UInt16 tag) {
    switch (tag) {
        case 254: case 255: case 256: case 257: case 258: case 259: case 262: case 273: case 277: case 278:
        case 279: case 284: case 317: case 322: case 323: case 324: case 325: case 330: case 338: case 339:
        case 513: case 514: case 33421: case 33422: case 700:
            return true;
        default: return tag >= 50700 && tag < 51200;
    }
}

void RawExifStructureEntfernen(ExifInfo* exif) {
    for (SInt32 i = 0; i < exif->tagCount;) {
        const ExifTagEntry& e = exif->tags[i];
        if (e.ifd == kExifIfd0 && RawExifStructureTag(e.tag))
            ExifDeleteTagAt(i, exif);
        else
            ++i;
    }
}

// The JPEG thumbnail of an EXIF record's IFD1; false without one.
bool RawExifIfd1Thumbnail(ExifInfo* exif, std::vector<UInt8>& daten, SInt32& breite, SInt32& hoehe) {
    UInt32 laenge = 0, b = 0, h = 0;
    UInt8* bytes = nullptr;
    UInt16 typ = 0;
    if (!exif || !ExifFindTag(exif, kExifIfd1, 513, laenge, bytes, typ) || !bytes || laenge < 4) return false;
    if (bytes[0] != 0xFF || bytes[1] != 0xD8) return false;
    ExifGetTagLong(exif, kExifIfd1, 256, b);
    ExifGetTagLong(exif, kExifIfd1, 257, h);
    daten.assign(bytes, bytes + laenge);
    breite = SInt32(b);
    hoehe = SInt32(h);
    return true;
}

// The decoder puts an EXIF segment of its own before a thumbnail's JPEG
// stream; a thumbnail inside an EXIF block goes without it.
void RawExifThumbnailOhneApp1(std::vector<UInt8>& jpeg) {
    std::size_t pos = 2;
    while (jpeg.size() >= pos + 4 && jpeg[0] == 0xFF && jpeg[1] == 0xD8 && jpeg[pos] == 0xFF && jpeg[pos + 1] == 0xE1) {
        const std::size_t laenge = (std::size_t(jpeg[pos + 2]) << 8) | jpeg[pos + 3];
        if (laenge < 2 || pos + 2 + laenge > jpeg.size()) return;
        jpeg.erase(jpeg.begin() + std::ptrdiff_t(pos), jpeg.begin() + std::ptrdiff_t(pos + 2 + laenge));
    }
}

// The raw file's thumbnail: its EXIF IFD1 thumbnail, else the JPEG
// thumbnail the raw decoder finds in it, when it fits the EXIF block.
bool RawExifThumbnail(const FSSpec& raw, ExifInfo* exif, std::vector<UInt8>& daten, SInt32& breite,
                      SInt32& hoehe) {
    if (RawExifIfd1Thumbnail(exif, daten, breite, hoehe) && daten.size() <= kRawExifThumbnailMax) return true;
    daten.clear();
    Ptr inhalt = nullptr;
    SInt32 laenge = 0;
    if (PrvReadFileData(raw, inhalt, laenge) != noErr || !inhalt) return false;
    pv::cameraraw::Rawminiatur miniatur;
    const OSErr err =
        pv::cameraraw::Rawminiaturholen(reinterpret_cast<const UInt8*>(inhalt), std::size_t(laenge), miniatur);
    DisposePtr(inhalt);
    if (err != noErr || !miniatur.jpeg) return false;
    RawExifThumbnailOhneApp1(miniatur.daten);
    if (miniatur.daten.size() > kRawExifThumbnailMax) return false;
    daten = std::move(miniatur.daten);
    breite = miniatur.breite;
    hoehe = miniatur.hoehe;
    return true;
}

}  // namespace

bool Dosetexifdatefromraw(const FSSpec& raw, const FSSpec& jpeg) {
    ExifInfo* exif = nullptr;
    ExifReadFromFile(raw, exif);
    if (!exif) return false;
    Str255 datum;
    const bool hatdatum = Getexifdatefromexifptr(exif, datum);
    ExifDisposeInfo(exif);
    return hatdatum && Dosetexifdatefromstr(jpeg, datum);
}

bool Exifblockausrawschreiben(const FSSpec& raw, const FSSpec& jpeg) {
    ExifInfo* exif = nullptr;
    ExifReadFromFile(raw, exif);
    if (!exif) return false;
    std::vector<UInt8> miniatur;
    SInt32 breite = 0, hoehe = 0;
    if (!RawExifThumbnail(raw, exif, miniatur, breite, hoehe)) {
        // Without a thumbnail of the raw file the JPEG keeps its own.
        ExifInfo* alt = nullptr;
        ExifReadFromFile(jpeg, alt);
        if (!RawExifIfd1Thumbnail(alt, miniatur, breite, hoehe)) miniatur.clear();
        ExifDisposeInfo(alt);
    }
    RawExifStructureEntfernen(exif);
    const Parameterrec& p = *G_origingParameterPtr;
    const SInt32 behalten = p.Saveexifkeepmaker;
    const SInt32 layout = G_saveprefsptr ? Speicherwort(*G_saveprefsptr, kSpJpegexiflayout) : 0;
    SInt32 laenge = 0;
    UInt8* block = ExifBuildBlock(exif, laenge, miniatur.empty() ? nullptr : miniatur.data(), SInt32(miniatur.size()),
                                  breite, hoehe, behalten, behalten, layout);
    ExifDisposeInfo(exif);
    if (!block || laenge <= 0) {
        std::free(block);
        return false;
    }
    Jpegmetadatenargumente a;
    a.datei = jpeg;
    a.exif = block;
    a.exiflaenge = laenge;
    a.dateityp = FourCC("JPEG");
    const OSErr status = Metadateninjpegdateieinfuegen(a);
    std::free(block);
    return status == noErr;
}
