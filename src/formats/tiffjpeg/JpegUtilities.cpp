// Small entry points around JPEG files (JpegFileUtilities.h).
#include <string>

#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvJpegSurgery.h"
#include "formats/tiffjpeg/JpegFileUtilities.h"
#include "prefs/Parameterrec.h"
#include "formats/tiffjpeg/JpegGlue.h"
#include "formats/tiffjpeg/JpegWriting.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/Alerts.h"
#include "foundation/FileNames.h"
#include "foundation/NewImage.h"
#include "foundation/TempCopies.h"
#include "metadata/OutsideTools.h"
#include "platform/bytes/ByteReader.h"
#include "platform/memory/MacMemory.h"
#include "records/Bildrec.h"
#include "foundation/UpperCalls.h"

// The routines of the upper layers that this file calls, through the service
// tables (foundation/UpperCalls.h).
using pv::services::Gworldskalieren;
using pv::services::Gworldskalierensoft;
using pv::services::Fensterinhaltloeschen;

namespace {

constexpr OSType kJpegTyp = FourCC("JPEG");

}  // namespace

// Any nonzero preference value counts as set. The choice is returned by value, so later changes to
// the preferences do not reach it.
Jpegmetadatenwahl Metadatenwahlauseinstellungen(const Parameterrec& p) {
    Jpegmetadatenwahl wahl;
    wahl.exif = p.Batchmetadata1 != 0;
    wahl.iptc = p.Batchmetadata2 != 0;
    wahl.profil = p.Batchmetadata3 != 0;
    wahl.kommentar = p.Batchmetadata4 != 0;
    wahl.nachende = p.Batchmetadata5 != 0;
    wahl.iptckuerzen = p.Metadataverifyiptc != 0;
    wahl.xmp = p.Browserremovexmp != 0;
    wahl.adobe = p.Metadataremoveapp14 != 0;
    wahl.jfif = p.MetadataremoveJFIF != 0;
    wahl.andere = p.Metadataremoveother != 0;
    return wahl;
}

// Works on resolved specs and hands both paths to PrvStripJPEGMetadata in one call; source and
// target may be the same file.
OSErr Metadatenausjpegdateientfernen(const FSSpec& quelle, const FSSpec& ziel, const Jpegmetadatenwahl& wahl) {
    FSSpec q = quelle;
    SInt32 ordner = 0;
    // When resolving fails, q is set back to the spec as passed, so nothing the failed call left
    // in it is used.
    if (PrvResolveAliasFile(quelle, q, ordner, 0) != noErr) q = quelle;
    FSSpec z = ziel;
    // A target without a name takes that of the resolved source. With the source's own folder as
    // target this means stripping in place; with another folder, a file of the same name there.
    if (z.name.empty()) z.name = q.name;
    const bool vorort = z.vRefNum == q.vRefNum && z.parID == q.parID && z.name == q.name;

    char von[2048], nach[2048];
    OSErr err = Pvgetposixpath(q, von, sizeof von);
    if (err == noErr) err = Pvgetposixpath(z, nach, sizeof nach);
    if (err != noErr) return err;

    const SInt32 status =
        PrvStripJPEGMetadata(von, nach, wahl.exif, wahl.iptc, wahl.profil, wahl.kommentar, wahl.nachende,
                             wahl.iptckuerzen, wahl.xmp, wahl.adobe, wahl.jfif, wahl.andere);
    if (status != noErr) return OSErr(status);
    // In place there is no second file to carry the Finder info to. Elsewhere, unreadable source
    // info still counts as success, but an error from setting it is returned although the stripped
    // file is already written.
    if (!vorort) {
        FInfo info{};
        if (FSpGetFInfo(&q, &info) == noErr) return FSpSetFInfo(&z, &info);
    }
    return noErr;
}

// A failure is both shown in an alert and returned, so a caller that alerts again would report it
// twice.
OSErr Insertprofilintojpeg(const FSSpec& datei, const void* profil, SInt32 laenge, bool resourceforkkopieren) {
    Jpegmetadatenargumente a;
    a.datei = datei;
    a.profil = profil;
    // Without a profile the length is forced to 0, whatever the caller passed.
    a.profillaenge = profil ? laenge : 0;
    a.profilersetzen = true;
    a.modus = 0;
    a.resourceforkkopieren = resourceforkkopieren;
    a.dateityp = kJpegTyp;
    const OSErr err = Metadateninjpegdateieinfuegen(a);
    if (err != noErr) Systemalrtausfuehren(err, Str255(datei.name), 0);
    return err;
}

bool Getjpegdetails(const FSSpec& datei, SInt32& breite, SInt32& hoehe, SInt32& komponenten, SInt32& reserviert) {
    breite = hoehe = komponenten = reserviert = 0;
    char pfad[4096];
    if (Pvgetposixpath(datei, pfad, sizeof pfad) != noErr) return false;
    // This call reports success as 1, not as noErr.
    return PrvGetJpegFileInfo(pfad, breite, hoehe, komponenten, reserviert) == 1;
}

// Walks the segments from the start of the data until a frame header turns up. Both results stay 0
// if none is found or the data breaks off first.
void Getjpegwidthheight(const void* daten, SInt32 laenge, SInt32& breite, SInt32& hoehe) {
    breite = hoehe = 0;
    if (!daten || laenge <= 0) return;
    pv::bytes::ByteReader r(daten, std::size_t(laenge));
    while (r.ok() && r.remaining() >= 2) {
        if (r.u8() != 0xFF) return;
        const UInt8 marker = r.u8();
        // The start-of-image marker has no length field, so the next marker follows at once.
        if (marker == 0xD8) continue;
        // Any frame header: baseline, extended, progressive, lossless and
        // their arithmetic-coded kinds (C4, C8 and CC are other segments).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            // Height comes before width: after FF C0, the bytes 00 11 08 01 E0 02 80 skip three
            // and give height 480, width 640.
            r.skip(3);  // segment length, precision
            const UInt16 h = r.u16be();
            const UInt16 w = r.u16be();
            if (r.ok()) {
                hoehe = h;
                breite = w;
            }
            return;
        }
        // The length includes its own two bytes: 00 10 leaves 14 to skip. A value below 2 would
        // wrap around in the unsigned subtraction.
        const UInt16 segment = r.u16be();
        if (!r.ok() || segment < 2) return;
        r.skip(std::size_t(segment) - 2);
    }
}

// Decodes through a temporary picture record and a private copy of the data. The caller owns the
// returned GWorld; nullptr means failure.
GWorldPtr PasGetJPEGGWorld(const void* daten, SInt32 laenge) {
    if (!daten || laenge < 4) return nullptr;
    Ptr puffer = NewPtr(laenge);
    if (!puffer) return nullptr;
    BlockMoveData(daten, puffer, laenge);
    Bildrec* bild = nullptr;
    Initbildptr(bild);
    if (!bild) {
        DisposePtr(puffer);
        return nullptr;
    }
    Initfuerneuesbild(bild);
    const FSSpec leer{};
    GWorldPtr ergebnis = nullptr;
    if (Jfifauspacken(bild, puffer, laenge, leer, kJpegTyp, false, false, 0, 1, nullptr, false, 0, 0)) {
        ergebnis = bild->Bildgworld;
        // Detached before the record is cleared below, so that clearing cannot reach the buffer
        // being returned.
        bild->Bildgworld = nullptr;
    }
    Fensterinhaltloeschen(bild);
    DisposePtr(puffer);
    return ergebnis;
}

// Both scalers report 0 for success, turned into true here. Only the 32-bit path receives the
// progress dialog.
bool Rasterhdlrescale32(GWorldPtr& gworld, CTabHandle farbtabelle, SInt32 breite, SInt32 hoehe, SInt32 modus,
                        Prozentdialogrec* prozent) {
    if (!gworld || breite < 1 || hoehe < 1) return false;
    const SInt16 tiefe = PrvGetPixelDepth(gworld);
    if (tiefe < 32) return Gworldskalieren(gworld, farbtabelle, breite, hoehe, tiefe, modus, 3, 0) == 0;
    return Gworldskalierensoft(gworld, farbtabelle, breite, hoehe, 6, 1, modus, prozent) == 0;
}
