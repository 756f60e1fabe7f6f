// IM pictures (written here, decoded by the codec modules), and the readers
// that hand their files to decoders elsewhere: BodyPaint 3D textures, HD
// Photo (JPEG XR) files and the preview inside ArtRage paintings.
#include <algorithm>
#include <cstring>
#include <vector>

#include "bridges/PosixPath.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvReaderHelpers.h"
#include "codecs/HdPhoto.h"
#include "codecs/ImPicture.h"
#include "formats/core/LaterCoreReaders.h"
#include "formats/raster1/RasterFrame.h"
#include "platform/memory/MacMemory.h"
#include "formats/raster1/UnixWriters.h"
#include "formats/raster2/DocumentWriters.h"
#include "formats/raster2/Raster2Readers.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/FileHelpers.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "processing/AlphaChannel.h"
#include "records/Bildrec.h"

namespace {

// Run-length codes IM pictures for writing, and turns four kinds of file into the picture record
// by passing them to decoders. The writer gathers control bytes and pixels for the whole picture
// in two separate buffers, because the header in front depends on both sizes. The readers share
// one pattern: check signature or extension, call the decoder, then fill in size, depth, format
// name and code, and return false if any of the checks or the decoder fails. Some decoders work on
// the buffer, others open the file again through its POSIX path.
constexpr SInt16 kStrimschreiben = 816;
constexpr SInt16 kStrb3d = 817;
constexpr SInt16 kStrim = 821;
constexpr SInt16 kStrwdp = 1156;
// The last header field starts at 2114 and is 4 bytes long, so the pixel data begins at 2118.
constexpr SInt32 kImkopf = 2118;

// Writes in place, low byte first; the vector must already reach to p + 1.
void Imle16(std::vector<UInt8>& b, std::size_t p, UInt32 w) {
    b[p] = UInt8(w);
    b[p + 1] = UInt8(w >> 8);
}
void Imle32(std::vector<UInt8>& b, std::size_t p, UInt32 w) {
    Imle16(b, p, w & 0xFFFF);
    Imle16(b, p + 2, w >> 16);
}

// Moves the first byte of the pixel, where the 32-bit worlds here keep opacity, behind the three
// colour bytes.
void Impixelwert(std::vector<UInt8>& pixel, const UInt8* p) {
    pixel.insert(pixel.end(), {p[1], p[2], p[3], p[0]});
}

// Needs the decoded world in Bildgworld, so it has to run after the decoder. The last argument is
// false here, where the WDP reader passes true.
void Imalphasetzen(Bildrec* bild, SInt32 modus) {
    Alphakanalausbyte0(bild->Bildgworld, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, modus, false);
}

}  // namespace

namespace pv::impicture::detail {

// One row of 32-bit pixels coded as repeat runs (control byte L - 1, one
// pixel) and literal runs (control byte 0x80 + L - 1, L pixels).
void Imzeilekodieren(const UInt8* zeile, SInt32 breite, std::vector<UInt8>& steuer, std::vector<UInt8>& pixel) {
    // All four bytes are compared, so pixels that differ only in the first byte do not form a run.
    auto gleich = [&](SInt32 a, SInt32 b) { return std::memcmp(zeile + 4 * a, zeile + 4 * b, 4) == 0; };
    for (SInt32 x = 0; x < breite;) {
        SInt32 l = 1;
        while (x + l < breite && l < 128 && gleich(x + l, x)) ++l;
        // A repeat run is 2 to 128 pixels long, giving control bytes 0x01 to 0x7F; the high bit is
        // left free to mark literal runs.
        if (l >= 2) {
            steuer.push_back(UInt8(l - 1));
            Impixelwert(pixel, zeile + 4 * x);
        } else {
            l = 1;
            while (x + l < breite && l < 128 && !gleich(x + l, x + l - 1)) ++l;
            // A literal run ends before a pixel equal to its predecessor. The row A B B B gives
            // 0x81 with A B, then 0x01 with B. A single pixel left at the end of a row gives 0x80.
            steuer.push_back(UInt8((l - 1) | 0x80));
            for (SInt32 i = 0; i < l; ++i) Impixelwert(pixel, zeile + 4 * (x + i));
        }
        // Runs never cross a row, since the coder is called once per row and starts with l = 1
        // each time.
        x += l;
    }
}

// The header of an IM file up to its pixel data.
std::vector<UInt8> Imkopf(SInt32 breite, SInt32 hoehe, std::size_t steuerbytes, std::size_t pixelbytes) {
    std::vector<UInt8> k(kImkopf, 0);
    // Stored low byte first this gives CC DD, the two bytes the reader below tests for.
    Imle16(k, 0, 0xDDCC);
    Imle16(k, 2, 0x0100);
    Imle16(k, 8, 0x41), Imle16(k, 10, 1), Imle32(k, 12, 2048);
    Imle16(k, 16, 0x21), Imle16(k, 18, 1), Imle32(k, 20, 2060);
    Imle16(k, 24, 0), Imle16(k, 26, 1), Imle32(k, 28, 0);
    Imle16(k, 2048, 1);
    Imle16(k, 2064, UInt32(breite));
    Imle16(k, 2066, UInt32(hoehe));
    Imle16(k, 2068, 15);
    Imle16(k, 2094, UInt32(breite));
    Imle16(k, 2096, UInt32(hoehe));
    // The control byte count is rounded up to a multiple of 256: 300 becomes 512. Only the number
    // is rounded; no padding bytes are written for it.
    Imle32(k, 2110, UInt32((steuerbytes + 255) / 256 * 256));
    // The position of the control bytes, which follow the pixels in the file: 1000 pixel bytes
    // give 3118.
    Imle32(k, 2114, UInt32(kImkopf + pixelbytes));
    return k;
}

}  // namespace pv::impicture::detail

bool Imeinpacken(GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                 Prozentdialogrec* prozent) {
    // The header holds 16-bit sizes.
    if (!quelle || breite < 1 || hoehe < 1 || breite > 65535 || hoehe > 65535) return false;
    GWorldPtr temp = nullptr;
    bool unveraendert = false;
    // Yields either a 32-bit copy in temp or the word that the source can be used unchanged. With
    // neither, there was no picture to work from.
    Tempbilderzeugen(quelle, breite, hoehe, 32, temp, unveraendert);
    if (!temp && !unveraendert) {
        Systemalrtausfuehren(memFullErr, Str255(ziel.name), modus);
        return false;
    }
    GWorldPtr pixelquelle = unveraendert ? quelle : temp;
    std::vector<UInt8> steuer, pixel;
    try {
        // Reserved before the file is created, so that running short of memory at this point
        // leaves the target untouched.
        steuer.reserve(std::size_t(breite) * hoehe / 16 + 256);
        pixel.reserve(std::size_t(breite) * hoehe + 1024);
    } catch (...) {
        Tempbildfreigeben(temp);
        Systemalrtausfuehren(memFullErr, Str255(ziel.name), modus);
        return false;
    }
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, FourCC("PXVN"), FourCC(".IM "), datei, false, modus)) {
        Tempbildfreigeben(temp);
        return false;
    }
    Infotitelausgebennr(prozent, kStrimschreiben);
    Prozentbalkenzeichnen(prozent, false);
    bool gestoppt = false;
    {
        // The lock lasts only for this block; the base address is not used after it, and temp may
        // be released then.
        pv::bridges::GWorldLock sperre(pixelquelle);
        const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(pixelquelle));
        const SInt32 zeilenbytes = PrvGetRowBytes(pixelquelle);
        for (SInt32 y = 0; y < hoehe; ++y) {
            // The row offset is computed in 64 bits, since 65535 rows of 65535 pixels at 4 bytes
            // each go far beyond 32 bits.
            pv::impicture::detail::Imzeilekodieren(basis + SInt64(y) * zeilenbytes, breite, steuer, pixel);
            bool stopp = false;
            Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(y + 1) * 100 / hoehe), true, stopp);
            // A stop in any row is remembered, as stopp starts afresh each time round. The flag
            // takes effect when the file is closed.
            gestoppt = gestoppt || stopp;
        }
    }
    Tempbildfreigeben(temp);
    const std::vector<UInt8> kopf = pv::impicture::detail::Imkopf(breite, hoehe, steuer.size(), pixel.size());
    // The order header, pixels, control bytes is fixed by the position stored at the end of the
    // header. After a failed block the remaining ones are skipped.
    bool ok = Blockschreiben(datei, SInt32(kopf.size()), kopf.data(), modus);
    if (ok) ok = Blockschreiben(datei, SInt32(pixel.size()), pixel.data(), modus);
    if (ok) ok = Blockschreiben(datei, SInt32(steuer.size()), steuer.data(), modus);
    // A stopped write leaves the old file in place.
    return pv::rasterout::Dateiabschliessen(datei, ok && !gestoppt);
}

Boolean Imauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, const Str255& dateiname,
                    Prozentdialogrec* prozent) {
    (void)prozent;
    // Two bytes are enough for the signature test below; the decoder is given the length for the
    // rest.
    if (!bild || !puffer || laenge < 2) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    if (d[0] != 0xCC || d[1] != 0xDD) return false;
    Str255 endung;
    Endunguppercaseholen(dateiname, endung);
    if (!(endung == "IM")) return false;
    SInt32 breite = 0, hoehe = 0, tiefe = 0;
    // Any result other than 0 is a failure. Whatever world or colour table was created by then is
    // disposed of, so the record keeps no half-read picture.
    if (ImDecode(d, laenge, &bild->Bildgworld, &bild->Bildfarbtabelle, breite, hoehe, tiefe) != 0) {
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        return false;
    }
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = SInt16(tiefe);
    Stringholen(kStrim, bild->Formatname);
    bild->Formatcode = FourCC(".IM ");
    Imalphasetzen(bild, modus);
    return true;
}

Boolean B3dauspacken(Bildrec* bild, const FSSpec& datei, Ptr puffer, SInt32 laenge, SInt32 modus,
                     Prozentdialogrec* prozent) {
    (void)prozent;
    // The buffer serves only to recognise the file; the decoder reads it again from its path.
    if (!bild || !puffer || laenge < 4 || std::memcmp(puffer, "AC4D", 4) != 0) return false;
    Zaehler_starten(bild);
    char pfad[kPosixPathBufferSize];
    SInt32 alpha = 0;
    // The tests run from left to right: the decoder is called only with a converted path, and
    // success also requires that a world exists. The code below relies on that.
    const bool ok = FSSpecToPOSIXPath(datei, pfad) == noErr &&
                    PrvReadB3D(pfad, &bild->Bildgworld, &bild->Bildfarbtabelle, &alpha) != 0 && bild->Bildgworld;
    if (ok) {
        PrvGetGWorldSize(bild->Bildgworld, &bild->Bildbreite, &bild->Bildhoehe);
        bild->Bildtiefe = 32;
        PrvUnlockGWorld(bild->Bildgworld);
        // The alpha channel is built only if the decoder reported one.
        if (alpha) Imalphasetzen(bild, modus);
        Stringholen(kStrb3d, bild->Formatname);
        bild->Formatcode = FourCC("AC4D");
    }
    // Reached on success and failure alike, so the timer started above is always stopped.
    Zaehler_stoppen(bild);
    return ok;
}

Boolean Wmpauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                     Prozentdialogrec* prozent) {
    (void)puffer;
    (void)laenge;
    (void)modus;
    (void)prozent;
    // The buffer is not looked at: the extension alone decides whether the decoder is tried.
    if (!bild) return false;
    Str255 endung;
    Endunguppercaseholen(Str255(datei.name), endung);
    // The same JPEG XR files also go by the extensions JXR and HDP.
    if (!(endung == "WDP") && !(endung == "JXR") && !(endung == "HDP")) return false;
    Zaehler_starten(bild);
    char pfad[kPosixPathBufferSize];
    SInt32 breite = 0, hoehe = 0, tiefe = 0, rx = 0, ry = 0;
    const bool ok = FSSpecToPOSIXPath(datei, pfad) == noErr &&
                    WmpDecodeToGWorld(pfad, &bild->Bildgworld, breite, hoehe, tiefe, rx, ry) && bild->Bildgworld;
    if (ok) {
        bild->Bildbreite = breite;
        bild->Bildhoehe = hoehe;
        bild->Bildtiefe = SInt16(tiefe);
        // The decoder's values are divided by 100, so 9600 becomes 96. Zero or negative values
        // leave the record's resolution as it was.
        if (rx > 0) bild->Aufloesungx = rx / 100;
        if (ry > 0) bild->Aufloesungy = ry / 100;
        // The opacity of RGBA and BGRA files is in the first byte of each
        // pixel; an opaque picture gets no alpha channel.
        Alphakanalausbyte0(bild->Bildgworld, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, modus,
                           true);
        Stringholen(kStrwdp, bild->Formatname);
        bild->Formatcode = FourCC(".wdp");
    } else {
        // The world is released before the message is prepared, so a failed picture does not stay
        // in the record.
        PrvDisposeGWorld(&bild->Bildgworld);
        // A header claiming more than the file can code (or memory holds):
        // said with the size it claims.
        const pv::memory::Refusal r = pv::memory::TakeRefusal();
        // Only this kind of refusal raises a message here; other failures just return false.
        if (r.limit == pv::memory::MemoryLimit::fileData) {
            pv::memory::NoteRefusal(r.requested, r.room, r.limit);
            Systemalrtausfuehren(memFullErr, Str255(datei.name), modus);
        }
    }
    Zaehler_stoppen(bild);
    return ok;
}

Boolean Artrageauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                         const FSSpec& datei) {
    if (!bild || !puffer || laenge <= 0) return false;
    Str255 endung;
    Endunguppercaseholen(Str255(datei.name), endung);
    if (!(endung == "PTG")) return false;
    const SInt32 versatz = PrvFindArtRagePreview(puffer, laenge, nullptr);
    // An offset of 0 or less counts as no preview. The upper limit keeps the length passed on at 1
    // byte or more.
    if (versatz <= 0 || versatz >= laenge) return false;
    // The PNG picture is read where it lies in the painting's data.
    if (!Pngauspacken(bild, puffer + versatz, laenge - versatz, Str255(datei.name), modus, prozent)) return false;
    // Set after the PNG reader has succeeded, so that the picture is named after the painting's
    // format and not its preview's.
    bild->Formatname = Str255("ArtRage (.PTG, Preview)");
    bild->Formatcode = FourCC(".PTG");
    return true;
}
