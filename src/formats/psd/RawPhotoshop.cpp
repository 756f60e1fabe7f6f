// The old raw Photoshop file (file type '8BIM'): its description lies in
// '8BIM' resources of the resource fork, the data fork holds nothing but the
// channel planes, one after the other.
//   resource 1000: channels, rows, columns, depth, mode (16-bit each, big-endian)
//   resource 1003: the colour table of indexed images (256 reds, greens, blues)
#include <algorithm>
#include <cstring>
#include <span>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvResourceIndex.h"
#include "formats/core/LaterCoreReaders.h"
#include "formats/core/Pixmaputil.h"
#include "formats/psd/RawPhotoshop.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "platform/bytes/ByteReader.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

// Reads a raw Photoshop file into a 32-bit, 8-bit or 1-bit image. The entry point at the end
// fetches the two resources and hands them, with the data fork, to the decoder as byte spans. The
// decoder settles size, depth and palette first, then allocates the pixels and fills them row by
// row. Spans only borrow their memory, so the resource handles have to live until decoding
// returns.
constexpr OSType kTyp = FourCC("8BIM");
constexpr SInt16 kRawPhotoshopStrlesen = 302;
constexpr SInt16 kRawPhotoshopStrformat = 303;
constexpr SInt16 kRawPhotoshopMeldungfarbmodus = 36;

// A null handle gives an empty span, which is how a missing resource reaches the decoder.
std::span<const UInt8> Daten(Handle h) {
    return h ? std::span<const UInt8>(reinterpret_cast<const UInt8*>(*h), std::size_t(GetHandleSize(h)))
             : std::span<const UInt8>();
}

}  // namespace

namespace pv::psd {

Boolean Rohphotoshoplesen(Bildrec* bild, std::span<const UInt8> beschreibung, std::span<const UInt8> farben,
                          std::span<const UInt8> ebenen, const Str255& dateiname, SInt32 modus,
                          Prozentdialogrec* prozent, bool& abgebrochen) {
    if (!bild) return false;
    pv::bytes::ByteReader r(beschreibung);
    const SInt16 kanaele = r.s16be();
    const SInt16 zeilen = r.s16be();
    const SInt16 spalten = r.s16be();
    r.s16be();  // the depth: given by the mode
    const SInt16 farbmodus = r.s16be();
    // One check covers all five reads, so a description under ten bytes ends here before any value
    // is used.
    if (!r.ok()) return false;
    if (farbmodus == 2 && farben.empty()) return false;
    bild->Aufloesungx = bild->Aufloesungy = 72.0;
    Infotitelausgebennr(prozent, kRawPhotoshopStrlesen);
    // Modes outside 0 to 8 fail silently; 5 to 8 go on to the switch, whose default shows the
    // message.
    if (farbmodus < 0 || farbmodus > 8) return false;
    SInt32 breite = spalten;
    SInt16 tiefe = 0;
    switch (farbmodus) {
        case 0:
            tiefe = 1;
            // Rounding makes each row a whole number of bytes: 100 columns become 112, or 14 bytes
            // a row. The rounded width is also the one stored in the record.
            Teilbarmachen(breite, 16);
            // The bits are copied unchanged later, so the palette alone makes a clear bit white
            // and a set bit black.
            Rgb8bitsetzen(bild->Bildpalette[0], 255, 255, 255);
            Rgb8bitsetzen(bild->Bildpalette[1], 0, 0, 0);
            break;
        case 1:
            tiefe = 8;
            Graustufenpalettesetzen(bild->Bildpalette, 8, false);
            break;
        case 2:
            tiefe = 8;
            for (SInt32 i = 0; i < 256; ++i) {
                auto wert = [&](SInt32 o) -> UInt8 {
                    // The table is planar: entry 5 takes its red from byte 5, green from 261 and
                    // blue from 517. Bytes beyond a short table count as 0.
                    const std::size_t at = std::size_t(o * 256 + i);
                    return at < farben.size() ? farben[at] : 0;
                };
                Rgb8bitsetzen(bild->Bildpalette[i], wert(0), wert(1), wert(2));
            }
            break;
        case 3:
        case 4: tiefe = 32; break;
        default:
            ALRTOK(kRawPhotoshopMeldungfarbmodus, dateiname, Str255(), modus);
            return false;
    }
    const SInt32 hoehe = zeilen;
    // Also keeps zero out of the percentage division by the height below.
    if (breite < 1 || hoehe < 1 || kanaele < 1) return false;
    // These three fields are set before the allocation and stay set if it fails or the user
    // cancels; only the pixels and colour table are disposed of.
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = tiefe;
    Zaehler_starten(bild);
    // An image over the pixel limit is reported as out of memory without trying the allocation.
    const SInt32 err =
        SInt64(breite) * hoehe > pv::graphics::MaxImagePixels()
            ? SInt32(memFullErr)
            : Prvnewgworldandctab(&bild->Bildgworld, breite, hoehe, tiefe, bild->Bildpalette, &bild->Bildfarbtabelle);
    if (err != noErr) {
        Zaehler_stoppen(bild);
        Systemalrtausfuehren(SInt16(err), dateiname, modus);
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        return false;
    }

    // Each plane is width x height bytes (a bitmap's rows width / 8 bytes);
    // what the data fork does not hold reads as 0.
    // The pixels are made of planes only at 32 bits: at the indexed depths
    // plane 0 holds the rows whatever the channel count says.
    const bool einzeln = kanaele < 3 || tiefe <= 8;
    const std::size_t zeile = einzeln ? std::size_t(breite) * std::size_t(tiefe) / 8 : std::size_t(breite);
    const std::size_t ebene = zeile * std::size_t(hoehe);
    // In a 100 x 50 image with separate planes, plane 2, row 3, column 4 lies at 2 * 5000 + 3 *
    // 100 + 4 = 10304.
    auto probe = [&](SInt32 p, SInt32 y, std::size_t x) -> UInt8 {
        const UInt64 ort = UInt64(p) * ebene + UInt64(y) * zeile + x;
        return ort < ebenen.size() ? ebenen[std::size_t(ort)] : 0;
    };
    PrvLockGWorld(bild->Bildgworld);
    UInt8* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild->Bildgworld));
    const std::size_t zeilenbytes = std::size_t(PrvGetRowBytes(bild->Bildgworld));
    bool abbruch = false;
    for (SInt32 y = 0; y < hoehe && !abbruch; ++y) {
        UInt8* z = basis + std::size_t(y) * zeilenbytes;
        if (einzeln) {
            // The part of the row the data fork holds; the rest stays 0.
            const UInt64 ort = UInt64(y) * zeile;
            // The pixel rows can be longer than the file's, so the copy is held to the shorter of
            // the two.
            const std::size_t n = std::min(zeile, zeilenbytes);
            // The test must precede the subtraction, which is unsigned and would wrap for a row
            // starting past the end of the data.
            if (ort < ebenen.size())
                std::memcpy(z, ebenen.data() + ort, std::size_t(std::min<UInt64>(n, ebenen.size() - ort)));
        } else if (kanaele <= 4) {
            for (std::size_t x = 0; x < std::size_t(breite); ++x) {
                UInt8* px = z + 4 * x;
                if (kanaele == 3) {
                    px[0] = 0;
                    for (SInt32 c = 0; c < 3; ++c) px[1 + c] = probe(c, y, x);
                } else if (farbmodus == 3) {
                    // The fourth plane goes unchanged into byte 0, ahead of red, green and blue.
                    px[0] = probe(3, y, x);
                    for (SInt32 c = 0; c < 3; ++c) px[1 + c] = probe(c, y, x);
                } else {
                    // CMYK planes hold 255 for no ink.
                    const int k = probe(3, y, x);
                    px[0] = 0;
                    // Black scales each colour: a plane value of 200 with k = 128 gives 200 * 128
                    // / 255 = 100, and k = 0 gives black.
                    for (SInt32 c = 0; c < 3; ++c) px[1 + c] = UInt8(probe(c, y, x) * k / 255);
                }
            }
        }
        if (prozent) {
            SInt16 stop = 0;
            ProzentZahlSetzenInt(prozent, (y + 1) * 100 / hoehe, 1, &stop);
            // Cancelling ends the loop through its condition, not by a return, so the unlock and
            // the timer stop still run.
            abbruch = stop != 0;
        }
    }
    PrvUnlockGWorld(bild->Bildgworld);
    Zaehler_stoppen(bild);
    if (abbruch) {
        // Tells a cancelled read from a failed one, as both return false. It is only ever set
        // here, so the caller has to clear it beforehand.
        abgebrochen = true;
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        return false;
    }
    Stringholen(kRawPhotoshopStrformat, bild->Formatname);
    bild->Formatcode = kTyp;
    return true;
}

}  // namespace pv::psd

Boolean _8bimauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                       Prozentdialogrec* prozent, bool& abgebrochen) {
    if (!bild) return false;
    PrvResourceIndex* index = nullptr;
    if (PrvReadResourceIndex(datei, index, pv::prefs::Settings().Miscverboseconsole, 0) != noErr || !index)
        return false;
    Handle beschreibung = PrvGetResource(index, kTyp, 1000);
    Handle farben = PrvGetResource(index, kTyp, 1003);
    // The index can go now: both handles are used after this and are disposed of separately at the
    // end.
    PrvDisposeResourceIndex(&index);
    bool ok = false;
    if (beschreibung) {
        // A null buffer or a length of zero or less becomes an empty span, whose pixels all read
        // as 0.
        const std::span<const UInt8> ebenen(reinterpret_cast<const UInt8*>(puffer),
                                            puffer && laenge > 0 ? std::size_t(laenge) : 0);
        ok = pv::psd::Rohphotoshoplesen(bild, Daten(beschreibung), Daten(farben), ebenen, Str255(datei.name), modus,
                                        prozent, abgebrochen);
    }
    if (beschreibung) DisposeHandle(beschreibung);
    if (farben) DisposeHandle(farben);
    return ok;
}
