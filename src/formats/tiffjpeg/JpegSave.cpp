// Writing one JPEG file from an image: the colour mode, quality and coding
// process, and the metadata segments the save settings select (ICC profile,
// comment, IPTC as a Photoshop APP13 segment, EXIF with a fresh thumbnail,
// XMP), handed together with the pixel rows to the JPEG library glue.
//
// The file is made with Dateianlegenundoeffnen, so it is written under a
// hidden temporary name beside the target; the glue writes into that file by
// path, and only a complete write takes the target's place when the file is
// closed. A failed or cancelled write leaves an existing target as it was and
// nothing new behind.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvMemory.h"
#include "bridges/PrvProfileFiles.h"
#include "formats/tiffjpeg/JpegGlue.h"
#include "formats/tiffjpeg/JpegWriting.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/Geometry.h"
#include "foundation/ProgressDialog.h"
#include "foundation/RunState.h"
#include "metadata/Exif.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"
#include "windows/ColourConversion.h"

namespace {

constexpr OSType kOwnCreator = FourCC("PXVN");
constexpr SInt32 kRowSlack = 256;         // the row buffer holds width * 4 + this
constexpr SInt32 kMaxCommentBytes = 32000;
constexpr SInt32 kCmykColourModel = 5;    // Bildrec::Farbmodus of a CMYK image
constexpr SInt32 kMessageNoLossless = 440;  // message: lossless JPEG coding is not available

// Statuses of the profile flattening that mean "no profile to embed".
constexpr OSErr kProfileNotFound = -4205;

// Tags that describe the pixel layout of a TIFF and have no place in the EXIF
// data of a JPEG file; the first entry of each goes, in this order.
constexpr UInt16 kTiffLayoutTags[] = {258, 259, 262, 273, 278, 279, 277, 284};
constexpr UInt16 kTagPixelXDimension = 40962;
constexpr UInt16 kTagPixelYDimension = 40963;

// The writer's diagnostic lines (path status, codec, quality, result):
// standard error, and only with verbose console output.
void LogLine(const std::string& line) { Diagnosezeileausgeben(line); }

// Pointer blocks and handles this call owns; released on every path.
struct Owned {
    Ptr profile = nullptr;     // flattened RGB profile
    Ptr rowBuffer = nullptr;
    UInt8* exifBlock = nullptr;  // ExifBuildBlock's block (std::free)
    Ptr exifCopy = nullptr;      // the EXIF segment as read, copied
    Handle app13 = nullptr;
    Handle lockedComment = nullptr;
    SInt8 commentState = 0;
    Handle lockedXmp = nullptr;
    SInt8 xmpState = 0;
    Ptr cmykProfile = nullptr;

    ~Owned() {
        PrvDisposePtr(&profile);
        PrvDisposePtr(&rowBuffer);
        std::free(exifBlock);
        PrvDisposePtr(&exifCopy);
        PrvDisposeHandle(&app13);
        if (lockedComment) HSetState(lockedComment, commentState);
        if (lockedXmp) HSetState(lockedXmp, xmpState);
        PrvDisposePtr(&cmykProfile);
    }
};

bool On(const Speichereinstellungen& s, SInt32 field) { return Speicherwort(s, field) != 0; }

// The bytes of a handle, locked for the time of the write; nil and 0 when it
// holds nothing.
const void* HandleBytes(Handle h, SInt32 maximum, SInt32& length, Handle& locked, SInt8& state) {
    length = 0;
    if (!h) return nullptr;
    const Size size = GetHandleSize(h);
    if (size <= 0 || !*h) return nullptr;
    state = HGetState(h);
    HLock(h);
    locked = h;
    length = static_cast<SInt32>(std::min<Size>(size, maximum));
    return *h;
}

// The RGB profile to embed, or nil. False (after an alert) when the
// profile exists but cannot be read for another reason than its absence.
bool FlattenProfile(Bildrec* bild, const Speichereinstellungen& s, const Str255& name, SInt32 modus, Owned& owned,
                    SInt32& length) {
    length = 0;
    if (!bild->Farbprofilaktiv || bild->Cmykkonvertiert || bild->Labkonvertiert) return true;
    if (!On(s, kSpJpegprofil)) return true;
    if (On(s, kSpJpegohnesrgb) && bild->Farbprofilspec.name == "sRGB.icc") return true;
    Ptr data = nullptr;
    const OSErr err = PrvFlattenProfile(bild->Farbprofilspec, bild->Farbprofilname, length, data);
    if (err == noErr && data && length > 0) {
        owned.profile = data;
        return true;
    }
    PrvDisposePtr(&data);
    length = 0;
    if (err == noErr || err == kProfileNotFound || err == memFullErr || err == eofErr) return true;
    Systemalrtausfuehren(err, name, modus);
    return false;
}

bool Greyscale(Bildrec* bild, SInt16 depth) {
    if (depth > 8) return false;
    return Graustufenpalette(bild->Bildpalette, depth, false) || Graustufenpalette(bild->Bildpalette, depth, true);
}

// The EXIF APP1 payload ("Exif", 0, 0, TIFF structure), or nil.
const void* ExifPayload(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const Speichereinstellungen& s,
                        Owned& owned, SInt32& length) {
    length = 0;
    if (!On(s, kSpJpegexif)) return nullptr;
    if (On(s, kSpJpegexifwiegelesen) && bild->Exifsegment && bild->Exifsegmentlaenge > 0) {
        owned.exifCopy = PrvNewPtrClear(bild->Exifsegmentlaenge);
        if (!owned.exifCopy) return nullptr;
        std::copy_n(bild->Exifsegment, bild->Exifsegmentlaenge, owned.exifCopy);
        length = bild->Exifsegmentlaenge;
        return owned.exifCopy;
    }
    ExifInfo* info = bild->Exifdaten;
    if (!info) return nullptr;
    if (!On(s, kSpJpegpixelmassebehalten)) {
        for (UInt16 ifd : {kExifIfd0, kExifIfdExif}) {
            UInt32 alt = 0;
            if (ExifGetTagLong(info, ifd, kTagPixelXDimension, alt))
                ExifSetTagValue(info, ifd, kTagPixelXDimension, static_cast<UInt32>(breite));
            if (ExifGetTagLong(info, ifd, kTagPixelYDimension, alt))
                ExifSetTagValue(info, ifd, kTagPixelYDimension, static_cast<UInt32>(hoehe));
        }
    }
    for (UInt16 tag : kTiffLayoutTags) {
        SInt32 index = 0, ifd = 0;
        if (ExifNextTagIndex(index, tag, ifd, info)) ExifDeleteTagAt(index, info);
    }
    Ptr thumbnail = nullptr;
    SInt32 thumbnailLength = 0, thumbnailWidth = 0, thumbnailHeight = 0;
    Exifthumbnailerzeugen(quelle, thumbnail, thumbnailLength, thumbnailWidth, thumbnailHeight, bild, true);
    const SInt32 layout = G_saveprefsptr ? Speicherwort(*G_saveprefsptr, kSpJpegexiflayout) : 0;
    // The maker note and the user comment stay when the JPEG options ask for
    // it or when "save exif keep maker" does, as for every other writer of
    // EXIF blocks (a batch run never shows the JPEG options).
    const bool keepMaker = pv::prefs::Settings().Saveexifkeepmaker != 0;
    owned.exifBlock = ExifBuildBlock(info, length, reinterpret_cast<const UInt8*>(thumbnail),
                                     thumbnail ? thumbnailLength : 0, thumbnailWidth, thumbnailHeight,
                                     keepMaker || On(s, kSpJpegherstellernotiz),
                                     keepMaker || On(s, kSpJpegbenutzerkommentar), layout);
    if (thumbnail) DisposePtr(thumbnail);
    if (!owned.exifBlock) length = 0;
    return owned.exifBlock;
}

SInt32 RoundedDpi(double dpi) {
    if (!std::isfinite(dpi) || dpi <= 0) return 0;
    return static_cast<SInt32>(std::min(std::lround(dpi), 65535L));
}

}  // namespace

bool Jpegmitmetadatenschreiben(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                               OSType dateityp, bool fortschritt, SInt32 modus, Prozentdialogrec* prozent,
                               const Speichereinstellungen& einstellungen) {
    if (!bild || !quelle || breite <= 0 || hoehe <= 0) return false;
    const Str255 dateiname(ziel.name);
    Owned owned;

    // The source buffer must hold what the glue reads: height rows of width
    // pixels.
    SInt32 quellbreite = 0, quellhoehe = 0;
    PrvGetGWorldSize(quelle, &quellbreite, &quellhoehe);
    if (quellbreite < breite || quellhoehe < hoehe) return false;

    SInt32 profillaenge = 0;
    if (!FlattenProfile(bild, einstellungen, dateiname, modus, owned, profillaenge)) return false;

    const SInt64 zeilenbytes = SInt64(breite) * 4 + kRowSlack;
    if (zeilenbytes > 0x7FFFFFFF) return false;
    owned.rowBuffer = PrvNewPtrClear(static_cast<SInt32>(zeilenbytes));
    if (!owned.rowBuffer) return false;

    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, kOwnCreator, dateityp, datei, false, modus)) return false;
    std::string pfad;
    const OSErr pfadstatus = pv::io::PendingSavePath(datei, pfad) ? OSErr(noErr) : OSErr(fnfErr);
    LogLine("[PV] Result of get posix path: " + std::to_string(pfadstatus));

    const SInt16 tiefe = PrvGetPixelDepth(quelle);
    const SInt32 farbmodus = Greyscale(bild, tiefe) ? kJpegFarbmodusgrau : kJpegFarbmodusrgb;

    SInt32 kommentarlaenge = 0;
    const void* kommentar = nullptr;
    if (On(einstellungen, kSpJpegkommentar))
        kommentar = HandleBytes(bild->Kommentarhdl, kMaxCommentBytes, kommentarlaenge, owned.lockedComment,
                                owned.commentState);

    SInt32 app13laenge = 0;
    const void* app13 = nullptr;
    if (On(einstellungen, kSpJpegiptc)) {
        owned.app13 = Iptcapp13erzeugen(bild->Iptcdaten);
        if (owned.app13 && *owned.app13 && GetHandleSize(owned.app13) > 0) {
            HLock(owned.app13);
            app13 = *owned.app13;
            app13laenge = static_cast<SInt32>(GetHandleSize(owned.app13));
        }
    }

    SInt32 exiflaenge = 0;
    const void* exif = ExifPayload(bild, quelle, breite, hoehe, einstellungen, owned, exiflaenge);

    SInt32 xmplaenge = 0;
    const void* xmp = nullptr;
    if (On(einstellungen, kSpJpegxmp))
        xmp = HandleBytes(bild->Xmphdl, 0x7FFFFFFF, xmplaenge, owned.lockedXmp, owned.xmpState);

    if (fortschritt) Prozentbalkenzeichnen(prozent, true);

    const SInt32 qualitaet = bild->Eigenejpegeinstellungen ? bild->Quellqualitaetprozent
                                                           : Speicherwort(einstellungen, kSpJpegqualitaet);
    const SInt32 kodierung =
        bild->Eigenejpegeinstellungen ? bild->Jpegkodierung : Speicherwort(einstellungen, kSpJpegkodierung);
    LogLine("[PV] Codec: " + std::to_string(kodierung));
    LogLine("[PV] Quality: " + std::to_string(qualitaet));

    const Parameterrec* p = &pv::prefs::Settings();
    const bool verlustlos = kodierung == kJpegVerlustlos;
    // A CMYK image is written from its CMYK copy; when no copy can be made
    // (no CMYK profile the engine can use), it is written as RGB.
    bool alscmyk = !verlustlos && bild->Farbmodus == kCmykColourModel && !(p && p->Savemergeprofileintoimage != 0);
    if (alscmyk) {
        Convertrgbtocmyk(bild, modus, prozent);
        if (!bild->Cmykgworld) {
            alscmyk = false;
            LogLine("[PV] No CMYK conversion available: saving RGB");
        }
    }
    SInt32 ergebnis = 0;
    if (verlustlos) {
        // The JPEG library here has no lossless process: the file is not
        // written and the save says why.
        ergebnis = kJpegVerlustlos;
    } else if (!alscmyk) {
        pv::bridges::GWorldLock sperre(quelle);
        ergebnis = PrvWriteJpegFileEx(
            pfad.c_str(), PrvGetBaseAddr(quelle), farbmodus, tiefe, PrvGetRowBytes(quelle), breite, hoehe, qualitaet,
            kodierung, reinterpret_cast<UInt8*>(owned.rowBuffer), bild->Bildpalette, RoundedDpi(bild->Aufloesungx),
            RoundedDpi(bild->Aufloesungy), kommentar, kommentarlaenge, app13, app13laenge, exif, exiflaenge,
            owned.profile, profillaenge, xmp, xmplaenge, fortschritt, prozent, Speicherwort(einstellungen, kSpJpegchroma),
            On(einstellungen, kSpJpegjfif));
    } else {
        SInt32 cmyklaenge = 0;
        if (PrvReadFileData(bild->Cmykprofilspec, owned.cmykProfile, cmyklaenge) != noErr) {
            PrvDisposePtr(&owned.cmykProfile);
            cmyklaenge = 0;
        }
        // The CMYK copy is the whole image: it is written at its own size.
        SInt32 cmykbreite = 0, cmykhoehe = 0;
        PrvGetGWorldSize(bild->Cmykgworld, &cmykbreite, &cmykhoehe);
        pv::bridges::GWorldLock sperre(bild->Cmykgworld);
        ergebnis = PrvWriteJpegFileEx(
            pfad.c_str(), PrvGetBaseAddr(bild->Cmykgworld), kJpegFarbmoduscmyk, PrvGetPixelDepth(bild->Cmykgworld),
            PrvGetRowBytes(bild->Cmykgworld), cmykbreite, cmykhoehe, qualitaet, kodierung,
            reinterpret_cast<UInt8*>(owned.rowBuffer), bild->Bildpalette, RoundedDpi(bild->Aufloesungx),
            RoundedDpi(bild->Aufloesungy), kommentar, kommentarlaenge, app13, app13laenge, exif, exiflaenge,
            owned.cmykProfile, cmyklaenge, xmp, xmplaenge, fortschritt, prozent,
            Speicherwort(einstellungen, kSpJpegchroma), On(einstellungen, kSpJpegjfif));
    }
    if (pfadstatus != noErr && ergebnis == 0) ergebnis = 1;
    LogLine("[PV] Result of saving JPEG: " + std::to_string(ergebnis));

    if (ergebnis == 0) return Dateischliessen(datei) == noErr;

    pv::io::AbandonFile(datei);
    if (ergebnis == 1 || G_abbrechen) return false;
    if (fortschritt) {
        if (verlustlos)
            ALRTOK(kMessageNoLossless, dateiname, Str255(), modus);
        else
            Systemalrtausfuehren(static_cast<SInt16>(ergebnis), dateiname, modus);
    }
    return false;
}
