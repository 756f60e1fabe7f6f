// EXIF orientation and thumbnail repair of JPEG files and images.
#include "formats/tiffjpeg/ExifOrientationRepair.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "bridges/PrvFiles.h"
#include "formats/tiffjpeg/JpegLossless.h"
#include "formats/tiffjpeg/JpegLosslessDetail.h"
#include "formats/tiffjpeg/JpegWriting.h"
#include "foundation/Alerts.h"
#include "foundation/Aliases.h"
#include "foundation/Strings.h"
#include "metadata/Exif.h"
#include "metadata/OutsideTools.h"
#include "platform/files/Files.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

constexpr UInt16 kTagOrientierung = 274;

bool Verbose() { return pv::prefs::Settings().Miscverboseconsole != 0; }
bool Datumbehalten() { return pv::prefs::Settings().Browserkeepfiledateaftermetadatachange != 0; }

// A JPEG or TIFF stream: the files whose EXIF these repairs rewrite (a PNG's
// or WebP's EXIF is read, never rewritten here).
bool Jpegodertiff(const FSSpec& datei) {
    // The test reads the content, not the extension. A file that can't be opened or has fewer than
    // four bytes gives false.
    std::string pfad;
    if (pv::files::SpecToPath(datei, pfad) != noErr) return false;
    std::ifstream f(pfad, std::ios::binary);
    unsigned char k[4] = {};
    if (!f.read(reinterpret_cast<char*>(k), 4)) return false;
    // FF D8 starts a JPEG. A TIFF starts with its byte order and the number 42 in that order: "II"
    // 42 0 is little-endian, "MM" 0 42 big-endian.
    return (k[0] == 0xFF && k[1] == 0xD8) || (k[0] == 'I' && k[1] == 'I' && k[2] == 42 && k[3] == 0) ||
           (k[0] == 'M' && k[1] == 'M' && k[2] == 0 && k[3] == 42);
}

// A new thumbnail from the pixels as stored and the orientation set to 1;
// the file is changed only when the new contents are complete.
void MiniaturErneuern(const FSSpec& datei) {
    // The status goes only to the verbose console; callers don't learn that a rebuild failed.
    const OSErr status = pv::jpeg::detail::RefreshExifThumbnail(datei);
    if (Verbose())
        Diagnosezeileausgeben("[PV] File: " + Str255(datei.name).str() + " result of the thumbnail rebuild: " +
                              std::to_string(status));
}

}  // namespace

// The EXIF data can be held twice, as raw segment and as parsed record. Each is handled on its
// own, so an image with only one of them is still reset.
void Exiforientationzuruecksetzen(Bildrec* bild) {
    if (!bild) return;
    // The segment kept as read says so too: it is written unchanged
    // otherwise, under pixels that now stand as its orientation asked.
    if (bild->Exifsegment && bild->Exifsegmentlaenge > 6 && std::memcmp(bild->Exifsegment, "Exif\0\0", 6) == 0)
        pv::jpeg::detail::ResetTiffOrientation(reinterpret_cast<UInt8*>(bild->Exifsegment) + 6,
                                               std::size_t(bild->Exifsegmentlaenge - 6));
    if (!bild->Exifdaten) return;
    // Only tags already present are set; an IFD without the tag doesn't gain one.
    for (UInt16 ifd : {kExifIfd0, kExifIfd1})
        if (ExifHasTag(bild->Exifdaten, ifd, kTagOrientierung))
            ExifSetTagValue(bild->Exifdaten, ifd, kTagOrientierung, 1);
}

void Jpegexiforientationholen(const FSSpec& datei, SInt32& orientierung) {
    // The -1 stays when there is no record or no tag, so callers must test for it before using the
    // value as an orientation.
    orientierung = -1;
    ExifInfo* info = nullptr;
    ExifReadFromFile(datei, info);
    UInt32 wert = 0;
    if (info && ExifGetTagLong(info, kExifIfd0, kTagOrientierung, wert)) orientierung = SInt32(wert);
    ExifDisposeInfo(info);
}

void Dorecreateexifpreview(const FSSpec& datei) {
    Str255 endung;
    Endunguppercaseholen(Str255(datei.name), endung);
    // The extension is already upper case here, so "photo.jpg" passes and "photo.tif" ends without
    // a change.
    if (!(endung == "JPG" || endung == "JPEG" || endung == "JPE")) return;
    SInt32 orientierung = 1;
    Jpegexiforientationholen(datei, orientierung);
    // A file without the tag is treated as upright and takes case 1, which renews the thumbnail
    // without turning pixels.
    if (orientierung == -1) orientierung = 1;
    FSSpec f = datei;
    switch (orientierung) {
        // Each orientation by the lossless transform that shows the pixels
        // upright (the mirrored ones by their mirror: a plain turn would
        // leave them mirrored).
        case 2: Rotatejpeg(f, kJpegSpiegelnwaagrecht); break;
        case 3: Rotatejpeg(f, kJpegDrehen180); break;
        case 4: Rotatejpeg(f, kJpegSpiegelnsenkrecht); break;
        case 5: Rotatejpeg(f, kJpegTransponieren); break;
        case 6: Rotatejpeg(f, kJpegDrehen90); break;
        case 7: Rotatejpeg(f, kJpegTransversal); break;
        case 8: Rotatejpeg(f, kJpegDrehen270); break;
        case 1: MiniaturErneuern(datei); break;
        default: break;
    }
}

// The record read here decides which repair is needed. Only a doubled tag makes this routine write
// the record back itself; a wrong value alone is left to the thumbnail rebuild, which also sets
// the orientation.
void Doremovedoubletags(const FSSpec& datei) {
    if (!Jpegodertiff(datei)) return;
    ExifInfo* info = nullptr;
    ExifReadFromFile(datei, info);
    if (!info) return;
    bool doppelt = false, geaendert = false;
    if (ExifHasDoubleOrientation(info)) {
        ExifRemoveDoubleOrientation(info);
        doppelt = true;
    }
    UInt32 wert = 0;
    // Any IFD0 value but 1 counts as a change, 0 included, whereas the IFD1 test below leaves a 0
    // as it is.
    if (ExifGetTagLong(info, kExifIfd0, kTagOrientierung, wert) && wert != 1) {
        ExifSetTagValue(info, kExifIfd0, kTagOrientierung, 1);
        geaendert = true;
    }
    wert = 0;
    const bool ifd1 = ExifGetTagLong(info, kExifIfd1, kTagOrientierung, wert) != 0;
    if (ifd1 && wert != 0 && wert != 1) {
        ExifSetTagValue(info, kExifIfd1, kTagOrientierung, 1);
        geaendert = true;
    }
    // With one orientation tag of value 1, or none, the file is not written at all.
    if (!doppelt && !geaendert) {
        ExifDisposeInfo(info);
        return;
    }
    if (doppelt) {
        const bool behalten = pv::prefs::Settings().Saveexifkeepmaker != 0;
        const SInt32 layout = G_saveprefsptr ? Speicherwort(*G_saveprefsptr, kSpJpegexiflayout) : 0;
        SInt32 laenge = 0;
        UInt8* block = ExifBuildBlock(info, laenge, nullptr, 0, 0, 0, behalten, behalten, layout);
        // No block counts as out of memory, which also keeps the thumbnail step below from
        // running.
        OSErr err = block ? OSErr(noErr) : OSErr(memFullErr);
        if (block) {
            Jpegmetadatenargumente a;
            a.datei = datei;
            a.exif = block;
            a.exiflaenge = laenge;
            a.modus = 0;
            a.resourceforkkopieren = true;
            a.dateityp = FourCC("    ");
            err = Metadateninjpegdateieinfuegen(a);
            // The block belongs to this routine and is freed only after the insertion, because
            // a.exif points into it.
            std::free(block);
        }
        // This reads the file again, now with orientation 1 or none, so it reaches case 1 and no
        // pixels turn. Its extension test still applies: a JPEG named otherwise gets the new block
        // but no new thumbnail here.
        if (err == noErr) Dorecreateexifpreview(datei);
    } else {
        MiniaturErneuern(datei);
    }
    ExifDisposeInfo(info);
}

void Doremoveexifthumbnail(const FSSpec& datei, bool& erfolg) {
    // Read once, so that the edit and the tool get the same answer about keeping the date.
    const bool behalten = Datumbehalten();
    erfolg = pv::jpeg::detail::EditBeside(datei, behalten, [&](const FSSpec& kopie) {
                 return ExiftoolRemoveThumbnail(kopie, Verbose(), behalten);
             }) == noErr;
}
