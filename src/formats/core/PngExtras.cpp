// An XMP packet put into an existing PNG file, web clip icons, and the PNG
// preview inside SketchUp models.
#include "formats/core/PngExtras.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvCrc.h"
#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "formats/core/CoreWriters.h"
#include "formats/core/LaterCoreReaders.h"
#include "foundation/Alerts.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Strings.h"
#include "platform/bytes/ByteReader.h"
#include "platform/bytes/ByteWriter.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

// Works on PNG data held whole in memory, in three entry points that share only the signature
// constant. The XMP insertion reads the file, walks its chunks to find one cut position or range,
// builds the new bytes around a fresh chunk and only then writes through the same open file
// reference. The icon writer scales a centred square into a temporary buffer and hands that to the
// PNG writer. The SketchUp reader finds a PNG signature near the start of the data and passes a
// copy from there on to the PNG reader.
constexpr char kXmpschluessel[] = "XML:com.adobe.xmp";
// Counts the keyword without its terminating zero, which Xmpchunk writes as the first of its five
// zero bytes.
constexpr std::size_t kSchluessellaenge = 17;
constexpr UInt8 kPngsignatur[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
constexpr SInt16 kStrskp = 1209;  // format name of the SketchUp preview
constexpr SInt32 kSkpsuchbereich = 4096;
constexpr SInt16 kDitherkopie = 64;

// The iTXt chunk of the packet: keyword, five zero bytes (keyword end, no
// compression, empty language and translated keyword), the packet, CRC.
std::vector<UInt8> Xmpchunk(Handle xmp) {
    const std::size_t n = std::size_t(GetHandleSize(xmp));
    pv::bytes::ByteWriter w;
    // The length field counts the data alone, not type or CRC: a packet of 100 bytes gives 122,
    // and the finished chunk takes 134 bytes. The PNG reader skips the same 22 bytes in front of
    // the packet.
    w.u32be(UInt32(n + kSchluessellaenge + 5));
    w.fourcc(FourCC("iTXt"));
    w.bytes(kXmpschluessel, kSchluessellaenge);
    for (int i = 0; i < 5; ++i) w.u8(0);
    w.bytes(*xmp, n);
    const std::vector<UInt8>& b = w.buffer();
    // The CRC covers type and data but not the length field, hence the 4 bytes left out at the
    // front. It must be computed before anything else is appended.
    w.u32be(PrvCalcCRC32(b.data() + 4, SInt32(b.size() - 4)));
    return w.take();
}

// Overwrites from the first byte and sets the end of file last, so that no old bytes remain behind
// a shorter result. A short write without an error code counts as ioErr, and the length is then
// left alone.
OSErr Allesschreiben(SInt16 datei, const std::vector<UInt8>& daten) {
    OSErr status = SetFPos(datei, fsFromStart, 0);
    SInt32 n = SInt32(daten.size());
    if (status == noErr) status = FSWrite(datei, &n, daten.data());
    if (status == noErr && n != SInt32(daten.size())) status = ioErr;
    if (status == noErr) status = SetEOF(datei, SInt32(daten.size()));
    return status;
}

}  // namespace

OSErr Iptcinpngeinfuegen(const FSSpec& datei, Handle xmp) {
    if (!xmp) {
        Diagnosezeileausgeben("PV: insert IPTC into file " + Str255(datei.name).str() +
                              " failed because the XMP data is NULL.");
        return noErr;
    }
    // Preset with the given file, because the result of the alias resolution is not checked.
    FSSpec ziel = datei;
    SInt32 ordner = 0;
    PrvResolveAliasFile(datei, ziel, ordner, 0);
    SInt16 ref = 0;
    OSErr status = FSpOpenDF(&ziel, fsRdWrPerm, &ref);
    if (status != noErr) return status;
    SInt32 laenge = 0;
    status = GetEOF(ref, &laenge);
    std::vector<UInt8> alt;
    if (status == noErr) {
        try {
            alt.resize(std::size_t(std::max<SInt32>(laenge, 0)));
        } catch (const std::bad_alloc&) {
            status = memFullErr;
        }
    }
    SInt32 gelesen = laenge;
    if (status == noErr) status = SetFPos(ref, fsFromStart, 0);
    if (status == noErr && laenge > 0) status = FSRead(ref, &gelesen, alt.data());
    if (status == noErr && gelesen != laenge) status = eofErr;
    if (status != noErr) {
        FSClose(ref);
        return status;
    }

    // The chunks behind the signature, each inside the file: the header's
    // end and an XMP text chunk to replace.
    if (alt.size() < 8 || std::memcmp(alt.data(), kPngsignatur, 8) != 0) {
        FSClose(ref);
        return paramErr;
    }
    pv::bytes::ByteReader r(alt.data(), alt.size());
    r.seek(8);
    std::size_t nachkopf = 0, xmpstart = 0, xmpende = 0;
    // 12 bytes are the smallest chunk: length, type and CRC with no data.
    while (r.ok() && r.remaining() >= 12) {
        const std::size_t start = r.position();
        const UInt32 n = r.u32be();
        const OSType typ = r.fourcc();
        // Data and CRC must both lie inside the file. The sum is formed in 64 bits, since a length
        // near the 32-bit limit would wrap to a small number.
        if (!r.fits(r.position(), UInt64(n) + 4)) break;
        if (typ == FourCC("IEND")) break;
        // For a header at offset 8 with 13 data bytes this gives 33, the offset of the next chunk.
        if (typ == FourCC("IHDR")) nachkopf = start + 12 + n;
        if (typ == FourCC("iTXt") && n >= kSchluessellaenge &&
            std::memcmp(alt.data() + r.position(), kXmpschluessel, kSchluessellaenge) == 0) {
            // The first match ends the walk, so a later XMP chunk would stay in the file.
            xmpstart = start;
            xmpende = start + 12 + n;
            break;
        }
        r.skip(std::size_t(n) + 4);
    }
    // Also reached when an XMP chunk stands before the header, as the walk stops there.
    if (nachkopf == 0) {
        FSClose(ref);
        return paramErr;  // no header chunk: nothing is written
    }
    // Bytes before vorn and from hinten on are kept. Without an old packet both equal nachkopf, so
    // nothing is dropped and the chunk is purely inserted.
    const std::size_t vorn = xmpende ? xmpstart : nachkopf;
    const std::size_t hinten = xmpende ? xmpende : nachkopf;
    std::vector<UInt8> neu;
    try {
        const std::vector<UInt8> chunk = Xmpchunk(xmp);
        neu.reserve(alt.size() + chunk.size());
        neu.insert(neu.end(), alt.begin(), alt.begin() + std::ptrdiff_t(vorn));
        neu.insert(neu.end(), chunk.begin(), chunk.end());
        neu.insert(neu.end(), alt.begin() + std::ptrdiff_t(hinten), alt.end());
    } catch (const std::bad_alloc&) {
        FSClose(ref);
        return memFullErr;
    }
    // The first write to the file; a failed allocation above leaves it as it was.
    status = Allesschreiben(ref, neu);
    const OSErr schliessen = FSClose(ref);
    // An error from writing takes precedence; the one from closing counts only after a complete
    // write.
    return status != noErr ? status : schliessen;
}

bool Webclipeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus,
                      Prozentdialogrec* prozent) {
    (void)breite;
    (void)hoehe;
    if (!bild || !quelle) return false;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(quelle, &w, &h);
    if (w <= 0 || h <= 0) return false;
    // Rect coordinates are 16-bit, so larger sides are capped at 32767.
    Rect quellrect{0, 0, SInt16(std::min<SInt32>(h, 32767)), SInt16(std::min<SInt32>(w, 32767))};
    // The longer side is cropped equally at both ends: 640 x 480 gives left 80 and right 560. A
    // square buffer keeps the full rectangle.
    if (h < w) {
        quellrect.left = SInt16((w - h) / 2);
        quellrect.right = SInt16(quellrect.left + h);
    } else if (w < h) {
        quellrect.top = SInt16((h - w) / 2);
        quellrect.bottom = SInt16(quellrect.top + w);
    }
    const SInt16 seite = pv::prefs::Settings().Openwebclip != 0 ? 129 : 57;
    GWorldPtr klein = nullptr;
    CTabHandle tabelle = bild->Bildfarbtabelle;
    const SInt32 err = PrvNewGWorld(&klein, seite, seite, PrvGetPixelDepth(quelle), tabelle);
    // A missing buffer without an error code is reported as memFullErr.
    if (err != noErr || !klein) {
        Systemalrtausfuehren(SInt16(err != noErr ? err : memFullErr), Str255(ziel.name), modus);
        return false;
    }
    PrvLockGWorld(klein);
    GWorldRetten();
    const Rect zielrect{0, 0, seite, seite};
    Prvcopybitsgworldtogworld(quelle, klein, quellrect, zielrect, kDitherkopie, nullptr);
    GWorldRestaurieren();
    PrvUnlockGWorld(klein);
    const double x = bild->Aufloesungx, y = bild->Aufloesungy;
    // The PNG writer is given the image record itself, so the resolution is changed there for the
    // call and put back whether or not writing succeeded.
    bild->Aufloesungx = bild->Aufloesungy = 72.0;
    const bool ok = Pngeinpacken(bild, klein, seite, seite, ziel, modus, prozent);
    bild->Aufloesungx = x;
    bild->Aufloesungy = y;
    PrvDisposeGWorld(&klein);
    return ok;
}

Boolean Skpauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge <= 0) return false;
    Str255 endung;
    Endunguppercaseholen(dateiname, endung);
    if (!(endung == "SKP")) return false;
    const std::size_t bereich = std::size_t(std::min<SInt32>(laenge, kSkpsuchbereich));
    const UInt8* daten = reinterpret_cast<const UInt8*>(puffer);
    // Doubles as the mark for "not found": a match starts at most at bereich - 4, so it can never
    // equal bereich.
    std::size_t fund = bereich;
    for (std::size_t i = 0; i + 4 <= bereich; ++i)
        if (std::memcmp(daten + i, kPngsignatur, 4) == 0) {
            fund = i;
            break;
        }
    if (fund == bereich) return false;
    // The embedded PNG runs to the end of the file. It is read from a copy
    // of its own (with the zero tail readers are given), so the input stays
    // as it was for the readers tried after this one.
    const SInt32 n = laenge - SInt32(fund);
    // The PNG reader moves image data chunks together inside its input, which would alter the
    // caller's buffer. The extra 8192 bytes are not part of the length passed on.
    Ptr kopie = NewPtrClear(Size(n) + 8192);
    if (!kopie) return false;
    std::memcpy(kopie, daten + fund, std::size_t(n));
    const bool ok = Pngauspacken(bild, kopie, n, dateiname, modus, prozent);
    DisposePtr(kopie);
    // Must follow the decoding, because Pngauspacken sets the PNG format name itself.
    if (ok) Stringholen(kStrskp, bild->Formatname);
    return ok;
}
