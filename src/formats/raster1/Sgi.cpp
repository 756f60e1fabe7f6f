// The SGI image reader.
//
// A 512-byte big-endian header: magic 474 (0), storage 0 verbatim or 1 RLE
// (2), bytes per sample 1 or 2 (3), dimension (4), xsize (6), ysize (8),
// zsize (10); the rest is not used here. Rows are stored bottom row first,
// channel after channel. Verbatim samples lie at 512 + bpc (xsize (r + z
// ysize) + x); RLE files have a table of ysize x zsize row starts at 512 (and
// one of lengths behind it, not needed), indexed by z ysize + r.
//
// One channel gives an 8-bit grey image; more give 32-bit pixels, channels
// 0 to 2 red, green, blue and channel 3 the alpha byte. Of 2-byte samples
// the high byte is kept.
//
// Samples or row starts that lie beyond the data leave their pixels black,
// and the user is told that the file is damaged; likewise when a
// run-length row holds more or fewer pixels than the width, when a row's
// start and length in the tables reach past the data, and when the file
// is read for its extension without the magic number. A 3-dimensional
// header without channels is refused. An RLE picture far larger than its
// run codes could fill (127 samples a code, each row's codes up to the next
// row's start) is refused as damaged before its buffer is made. Dimension 1 is a single row of one
// channel and dimension 2 rows of one channel, whatever ysize (dimension 1)
// and zsize say.

#include <algorithm>
#include <cstring>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster1/RasterFrame.h"
#include "formats/raster1/UnixWriters.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "foundation/WholePicture.h"
#include "platform/bytes/ByteReader.h"
#include "platform/graphics/ImageFiles.h"
#include "processing/AlphaChannel.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kStrsgilesen = 327;  // progress title
constexpr SInt16 kStrsgiformat = 328;  // format name
constexpr OSType kSgicodetyp = FourCC("SGI ");
constexpr UInt16 kSgimagic = 474;
constexpr SInt32 kSgikopf = 512;
constexpr SInt16 kMeldungbeschaedigt = 122;  // list 400: damaged, only what could be read is shown

}  // namespace

Boolean Sgiauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent, bool& abgebrochen) {
    if (!bild || !puffer || laenge < kSgikopf) return false;
    pv::bytes::ByteReader r(puffer, std::size_t(laenge));
    const UInt16 magic = r.u16be();
    const UInt8 speicherung = r.u8();
    const UInt8 bpc = r.u8();
    const UInt16 dimension = r.u16be();
    const SInt32 breite = r.u16be(), kopfhoehe = r.u16be();
    const SInt32 kopfkanaele = r.u16be();
    Str255 endung;
    Endunguppercaseholen(dateiname, endung);
    if (r.failed() || !(magic == kSgimagic || endung == "RGB")) return false;
    if (speicherung > 1 || (bpc != 1 && bpc != 2) || dimension < 1 || dimension > 3) return false;
    // The dimension says which sizes count: 1 one row of one channel (ysize
    // and zsize are not looked at), 2 rows of one channel (zsize is not
    // looked at), 3 rows of zsize channels.
    const SInt32 hoehe = dimension == 1 ? 1 : kopfhoehe;
    const SInt32 kanaele = dimension == 3 ? kopfkanaele : 1;
    if (breite < 1 || hoehe < 1 || kanaele < 1) return false;
    const bool grau = kanaele == 1;
    const SInt32 gelesen = grau ? 1 : std::min<SInt32>(kanaele, 4);
    const SInt32 dateikanaele = kanaele;
    const bool rle = speicherung == 1;
    // The data must at least hold the row tables, or one channel's samples.
    const UInt64 noetig = rle ? UInt64(hoehe) * UInt64(dateikanaele) * 8
                              : UInt64(breite) * UInt64(hoehe) * bpc;
    if (!r.fits(kSgikopf, noetig)) {
        // A file of the format (its magic number) cut far short, or claiming
        // more than it holds, is damaged; without the number it is not taken.
        if (magic == kSgimagic) ALRTOK(kMeldungbeschaedigt, dateiname, Str255(), modus);
        return false;
    }

    // Run-length data can fill no more than what its codes can give: a run
    // code of one sample gives at most 127 samples and is followed by at
    // least one more sample (its value). A row's codes lie between its start
    // and the next row's start (or the end of the file); a row that shares
    // its start with others is counted once. A picture far larger than that
    // is refused as damaged before its buffer is made.
    if (rle) {
        std::vector<UInt32> anfaenge;
        anfaenge.reserve(std::size_t(hoehe) * std::size_t(dateikanaele));
        for (std::size_t e = 0; e < std::size_t(hoehe) * std::size_t(dateikanaele); ++e) {
            r.seek(kSgikopf + 4 * e);
            const UInt32 start = r.u32be();
            if (start < UInt32(laenge)) anfaenge.push_back(start);
        }
        std::sort(anfaenge.begin(), anfaenge.end());
        anfaenge.erase(std::unique(anfaenge.begin(), anfaenge.end()), anfaenge.end());
        SInt64 hoechstens = 0;
        for (std::size_t i = 0; i < anfaenge.size(); ++i) {
            const SInt64 ende = i + 1 < anfaenge.size() ? SInt64(anfaenge[i + 1]) : SInt64(laenge);
            const SInt64 codes = ((ende - SInt64(anfaenge[i])) / bpc + 1) / 2;
            hoechstens += std::min<SInt64>(breite, codes * 127);
        }
        if (!pv::raster::Datenreichen(SInt64(breite) * dateikanaele, hoehe, hoechstens, modus)) return false;
    }

    Zaehler_starten(bild);
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = grau ? 8 : 32;
    if (grau) Graustufenpalettesetzen(bild->Bildpalette, 8, false);
    Infotitelausgebennr(prozent, kStrsgilesen);
    if (pv::graphics::PictureTooLarge(breite, hoehe)) {
        Zaehler_stoppen(bild);
        Systemalrtausfuehren(memFullErr, dateiname, modus);
        return false;
    }
    const SInt32 err = Prvnewgworldandctab(&bild->Bildgworld, breite, hoehe, SInt16(bild->Bildtiefe),
                                           bild->Bildpalette, &bild->Bildfarbtabelle);
    if (err != noErr) {
        Systemalrtausfuehren(SInt16(err), dateiname, modus);
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        Zaehler_stoppen(bild);
        return false;
    }
    GWorldPtr gw = bild->Bildgworld;
    PrvLockGWorld(gw);
    for (SInt32 y = 0; y < hoehe; ++y) std::memset(Zeilenanfang(gw, y), 0, std::size_t(PrvGetRowBytes(gw)));

    const std::span<const UInt8> daten = r.span();
    const SInt32 schritt = grau ? 1 : 4;
    bool ende = false;  // an RLE row start beyond the data ends the decoding
    bool unvollstaendig = magic != kSgimagic;  // samples or rows lie beyond the data, or other damage
    for (SInt32 zeile = 0; zeile < hoehe && !ende; ++zeile) {
        UInt8* z = Zeilenanfang(gw, hoehe - 1 - zeile);
        for (SInt32 k = 0; k < gelesen && !ende; ++k) {
            UInt8* ziel = z + (grau ? 0 : (k == 3 ? 0 : k + 1));
            if (!rle) {
                // Samples beyond the data stay 0.
                const UInt64 anfang =
                    kSgikopf + UInt64(bpc) * (UInt64(breite) * (UInt64(zeile) + UInt64(k) * UInt64(hoehe)));
                for (SInt32 x = 0; x < breite; ++x) {
                    const UInt64 o = anfang + UInt64(x) * bpc;
                    if (o >= daten.size()) {
                        unvollstaendig = true;
                        break;
                    }
                    ziel[std::size_t(x) * std::size_t(schritt)] = daten[std::size_t(o)];
                }
                continue;
            }
            const std::size_t eintrag = std::size_t(k) * std::size_t(hoehe) + std::size_t(zeile);
            r.seek(kSgikopf + 4 * eintrag);
            const UInt32 start = r.u32be();
            // The length table (behind the start table) is not needed to
            // decode, but a row that it makes reach past the data is damaged.
            r.seek(kSgikopf + 4 * (std::size_t(hoehe) * std::size_t(dateikanaele) + eintrag));
            if (UInt64(start) + r.u32be() > daten.size()) unvollstaendig = true;
            if (start >= daten.size()) {
                ende = true;
                unvollstaendig = true;
                break;
            }
            pv::bytes::ByteReader lauf(daten.data() + start, daten.size() - start);
            SInt32 x = 0;
            while (x < breite && lauf.has(bpc)) {
                const UInt8 b = bpc == 2 ? UInt8(lauf.u16be()) : lauf.u8();
                const SInt32 n = b & 127;
                if (n == 0) {
                    // The row's end code: the rest of a short row stays 0.
                    unvollstaendig = true;
                    break;
                }
                if (x + n > breite) unvollstaendig = true;  // the run reaches past the width
                if (b & 128) {
                    for (SInt32 i = 0; i < n && lauf.has(bpc); ++i) {
                        const UInt8 wert = lauf.u8();
                        if (bpc == 2) lauf.u8();
                        if (x < breite) ziel[std::size_t(x++) * std::size_t(schritt)] = wert;
                    }
                } else {
                    if (!lauf.has(bpc)) break;
                    const UInt8 wert = lauf.u8();
                    if (bpc == 2) lauf.u8();
                    for (SInt32 i = 0; i < n && x < breite; ++i) ziel[std::size_t(x++) * std::size_t(schritt)] = wert;
                }
            }
            if (x < breite && !lauf.has(bpc)) unvollstaendig = true;  // the data ends inside the row
            // A full row ends with its end code; runs beyond the width mean
            // the runs or the width are damaged.
            if (x >= breite && lauf.has(bpc) && ((bpc == 2 ? lauf.u16be() : lauf.u8()) & 127) != 0)
                unvollstaendig = true;
        }
        bool stopp = false;
        Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(zeile + 1) * 100 / hoehe), true, stopp);
        if (stopp) return pv::rasterout::Lesengestoppt(bild, abgebrochen);
    }
    PrvUnlockGWorld(gw);
    Stringholen(kStrsgiformat, bild->Formatname);
    bild->Formatcode = kSgicodetyp;
    if (!grau && kanaele > 3)
        Alphakanalausbyte0(gw, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, modus, true);
    Zaehler_stoppen(bild);
    if (unvollstaendig) ALRTOK(kMeldungbeschaedigt, dateiname, Str255(), modus);
    else pv::reading::NoteWholePicture();
    return true;
}
