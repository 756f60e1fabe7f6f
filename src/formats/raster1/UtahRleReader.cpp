// The Utah RLE reader.
//
// Little-endian header: magic 0x52 0xCC, x and y position, width, height,
// flags (1 clear first, 2 no background, 8 comment), colour channels n,
// bits per pixel (8), colour-map channels m, log2 of the map length; then
// the background (n bytes, padded to an odd count; one filler byte without
// one), the colour map (m x 2^L 16-bit entries, the high byte used), the
// comment, and the scan-line opcodes: skip lines, set colour, skip pixels,
// byte data, run data, end of image (bit 0x40 marks a 16-bit operand).
// Lines count from the bottom. One channel gives 8-bit pixels (grey, or the
// colour map as palette), three or more 32-bit pixels of channels 0 to 2.
// A picture far larger than its opcodes could fill is refused as damaged.

#include <algorithm>
#include <cstring>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster1/RasterFrame.h"
#include "formats/raster1/UnixWriters.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "platform/bytes/ByteReader.h"
#include "platform/graphics/ImageFiles.h"
#include "records/Bildrec.h"

namespace {
constexpr SInt16 kStrrlelesen = 281;  // progress title
constexpr SInt16 kStrrlename = 282;   // "Utah RLE"
constexpr UInt8 kRleklar = 1, kRleohnehintergrund = 2, kRlekommentar = 8;
}  // namespace

Boolean Rleauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                     bool& abgebrochen) {
    if (!bild || !puffer || laenge < 16) return false;
    pv::bytes::ByteReader r(puffer, std::size_t(laenge));
    r.setLittleEndian(true);
    if (r.u8() != 0x52 || r.u8() != 0xCC) return false;
    r.u16le();
    r.u16le();
    const SInt32 breite = r.s16le(), hoehe = r.s16le();
    const UInt8 flags = r.u8(), n = r.u8(), bits = r.u8(), m = r.u8(), l = r.u8();
    if (n == 0 || n == 2 || bits != 8 || !(m == 0 || m == 1 || m == 3) || (m == 3 && l < 2) || l > 16 ||
        breite <= 0 || hoehe <= 0)
        return false;
    UInt8 hintergrund[3] = {0, 0, 0};
    if (!(flags & kRleohnehintergrund)) {
        for (UInt8 i = 0; i < n; ++i) {
            const UInt8 b = r.u8();
            if (i < 3) hintergrund[i] = b;
        }
        if (!(n & 1)) r.u8();
    } else {
        r.u8();
    }
    // The colour map: identity, then the file's entries for channels 0-2;
    // maps longer than 256 entries keep their first 256.
    const SInt32 kartenlaenge = SInt32(1) << l;
    UInt8 karte[3][256];
    for (auto& k : karte)
        for (int j = 0; j < 256; ++j) k[j] = UInt8(j);
    for (UInt8 c = 0; c < m; ++c)
        for (SInt32 j = 0; j < kartenlaenge && r.ok(); ++j) {
            const UInt16 e = r.u16le();
            if (c < 3 && j < 256) karte[c][j] = UInt8(e >> 8);
        }
    if (flags & kRlekommentar) {
        const SInt32 k = r.u16le();
        r.skip(std::size_t(k) + (k & 1));
    }
    if (r.failed()) return false;
    if (pv::graphics::PictureTooLarge(breite, hoehe)) return false;

    const SInt16 tiefe = n == 1 ? 8 : 32;
    // The longest run gives 65,536 samples for six bytes of opcodes: a
    // picture far larger than the opcodes could fill (skipped lines and
    // pixels counting as nothing) is refused as damaged before its buffer is
    // made.
    const SInt64 opcodes = SInt64(laenge) - SInt64(r.position());
    if (!pv::raster::Datenreichen(SInt64(breite) * (tiefe / 8), hoehe, opcodes * 65536 / 6, modus)) return false;
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = tiefe;
    Graustufenpalettesetzen(bild->Bildpalette, 8, false);
    // One channel through a colour map: the map is the palette.
    if (tiefe == 8 && m > 0)
        for (int j = 0; j < 256; ++j)
            Rgb8bitsetzen(bild->Bildpalette[j], karte[0][j & (kartenlaenge - 1)],
                          karte[m == 3 ? 1 : 0][j & (kartenlaenge - 1)], karte[m == 3 ? 2 : 0][j & (kartenlaenge - 1)]);
    Infotitelausgebennr(prozent, kStrrlelesen);
    if (!Leerbildpuffermachen(bild, breite, hoehe, tiefe, modus)) return false;
    Zaehler_starten(bild);
    GWorldPtr gw = bild->Bildgworld;
    if ((flags & kRleklar) && !(flags & kRleohnehintergrund))
        for (SInt32 y = 0; y < hoehe; ++y) {
            UInt8* z = Zeilenanfang(gw, y);
            for (SInt32 x = 0; x < breite; ++x) {
                if (tiefe == 8) z[x] = hintergrund[0];
                else z[4 * x] = 0, z[4 * x + 1] = hintergrund[0], z[4 * x + 2] = hintergrund[1], z[4 * x + 3] = hintergrund[2];
            }
        }

    auto setzen = [&](SInt64 y, SInt64 x, UInt32 k, UInt8 wert) {
        if (k >= n || k >= 3 || y >= hoehe || x >= breite || y < 0 || x < 0) return;
        UInt8* z = Zeilenanfang(gw, SInt32(hoehe - 1 - y));
        if (tiefe == 8) z[x] = wert;
        else z[4 * x + k + 1] = wert;
    };
    SInt64 y = 0, x = 0;
    UInt32 kanal = 0;
    bool gestoppt = false;
    bool ende = false, kurz = false;  // the end code was read; a run reached past the data
    std::size_t schwelle = 0;
    while (r.has(1) && !gestoppt) {
        if (r.position() >= schwelle) {
            const SInt16 prozentsatz = SInt16(UInt64(r.position()) * 100 / UInt64(laenge));
            Prozentzahlsetzenmitabbrechen(prozent, prozentsatz, true, gestoppt);
            schwelle = std::size_t(UInt64(laenge) * UInt64(prozentsatz + 1) / 100);
        }
        const UInt8 op = r.u8();
        const bool lang = op & 0x40;
        auto operand = [&]() -> UInt32 {
            if (!lang) return r.u8();
            r.u8();
            return r.u16le();
        };
        const UInt8 code = op & 0x3F;
        if (code == 7) {
            ende = true;
            break;
        }
        switch (code) {
            case 1:
                y += operand();
                x = 0;
                break;
            case 2:
                kanal = r.u8();
                x = 0;
                break;
            case 3:
                x += operand();
                break;
            case 5: {
                const UInt32 c = operand() + 1;
                if (!r.has(c)) kurz = true;
                for (UInt32 j = 0; j < c && r.has(1); ++j) setzen(y, x + j, kanal, r.u8());
                if (c & 1) r.skip(1);
                x += c;
                break;
            }
            case 6: {
                const UInt32 c = operand() + 1;
                const UInt8 wert = r.u8();
                r.u8();
                if (r.failed()) break;
                // Only the pixels inside the row are set.
                const SInt64 ende = std::min<SInt64>(x + c, breite);
                for (SInt64 j = std::max<SInt64>(x, 0); j < ende; ++j) setzen(y, j, kanal, wert);
                x += c;
                break;
            }
            default:
                break;
        }
        if (r.failed()) break;
    }
    if (gestoppt) return pv::rasterout::Lesengestoppt(bild, abgebrochen);
    // Colour channels through the colour map.
    if (tiefe == 32 && m > 0)
        for (SInt32 yy = 0; yy < hoehe; ++yy) {
            UInt8* z = Zeilenanfang(gw, yy);
            for (SInt32 xx = 0; xx < breite; ++xx)
                for (int k = 0; k < 3; ++k)
                    z[4 * xx + k + 1] = karte[m == 3 ? k : 0][z[4 * xx + k + 1] & (kartenlaenge - 1) & 255];
        }
    PrvUnlockGWorld(gw);
    Stringholen(kStrrlename, bild->Formatname);
    bild->Formatcode = FourCC("RLE ");
    Zaehler_stoppen(bild);
    // The data ends inside an operation, or before the end code with rows
    // still to come.
    pv::raster::Vollstaendigkeitmelden(kurz || r.failed() || (!ende && y < hoehe - 1), modus);
    return true;
}
