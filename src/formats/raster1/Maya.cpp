// The image files of a 3-D package built on 4-byte-aligned IFF: "FOR4"
// forms of type "CIMG", a TBHD header and a nested form of RGBA tiles,
// raw or run-length coded byte plane by byte plane. Rows are stored bottom
// up; every number is big-endian.
#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster1/RasterFrame.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "platform/bytes/ByteReader.h"
#include "processing/AlphaChannel.h"
#include "records/Bildrec.h"

namespace {

using pv::bytes::ByteReader;

constexpr SInt16 kStrmaya = 682, kStrmayalesen = 683;

// Rounds a chunk length up to the next multiple of 4: 5 gives 8, and 8 stays 8. In 64 bits a
// length near 4 GB cannot wrap.
SInt64 Mayavier(SInt64 n) { return (n + 3) & ~SInt64(3); }

// The first fields come straight from the TBHD chunk; kanaele, probenbytes, alpha and zwoelf are
// derived from flags and bytescode once the chunk walk is over.
struct Mayakopf {
    SInt64 breite = 0, hoehe = 0;
    UInt32 flags = 0;
    SInt32 bytescode = 0, kacheln = 0;
    UInt32 kompression = 0;
    SInt32 kanaele = 0, probenbytes = 0;
    bool alpha = false, zwoelf = false;
};

// Where the byte of tile value `ebene` (a byte plane) goes within a 32-bit
// pixel; -1 drops it. One channel writes the single byte of an 8-bit pixel.
int Mayaziel(const Mayakopf& k, SInt32 ebene) {
    if (k.kanaele == 1) return 0;
    // Colour is stored blue, green, red, with alpha in front if present, while the pixel holds
    // alpha, red, green, blue in bytes 0 to 3. With two-byte samples the planes after the first
    // three or four carry the second bytes and are dropped.
    static constexpr int kDrei[] = {3, 2, 1}, kVier[] = {0, 3, 2, 1};
    if (k.kanaele == 3) return ebene < 3 ? kDrei[ebene] : -1;
    return ebene < 4 ? kVier[ebene] : -1;
}

}  // namespace

// Finds the header, decodes the tiles into a buffer of its own, flips that and only then fills in
// bild, so a refusal or a cancel before that point leaves no half-made image in the record.
Boolean Mayaauspacken(Bildrec* bild, Ptr& puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge < 12) return false;
    const ByteReader daten(puffer, std::size_t(laenge));
    ByteReader r = daten;
    if (r.fourcc() != FourCC("FOR4")) return false;
    r.skip(4);
    if (r.fourcc() != FourCC("CIMG") || !r.ok()) return false;

    Mayakopf k;
    SInt64 pos = 12;
    bool form = false;
    // Walks the outer chunks up to the nested form. pos grows by at least 8 each time, so even
    // zero-length chunks cannot stall it.
    while (daten.fits(UInt64(pos), 8)) {
        ByteReader c = daten.at(UInt64(pos));
        const OSType id = c.fourcc();
        const SInt64 len = c.u32be();
        if (id == FourCC("FOR4")) {
            form = true;
            break;
        }
        if (id == FourCC("TBHD")) {
            // The slice is cut to the bytes the file still has, whatever length the chunk claims.
            ByteReader t = daten.slice(std::size_t(pos + 8), std::size_t(std::min<SInt64>(len, laenge - pos - 8)));
            k.breite = t.u32be();
            k.hoehe = t.u32be();
            t.skip(4);
            k.flags = t.u32be();
            k.bytescode = t.u16be();
            k.kacheln = t.u16be();
            k.kompression = t.u32be();
        }
        pos += 8 + Mayavier(len);
    }
    // A file without a TBHD chunk ends here too, because its width and height are still 0.
    if (!form || k.breite < 1 || k.hoehe < 1 || k.kompression > 1) return false;
    k.alpha = k.flags & 2;
    k.zwoelf = k.flags & 0x2000;
    // Either of the two low bits means colour. Without them, bit 4 selects a single channel of
    // four bytes per sample, shown as 8-bit grey.
    if (k.flags & 3) {
        k.kanaele = k.alpha ? 4 : 3;
        k.probenbytes = k.bytescode == 0 && !k.zwoelf ? 1 : 2;
    } else if (k.flags & 4) {
        k.kanaele = 1;
        k.probenbytes = 4;
    } else {
        return false;
    }
    const SInt32 tiefe = k.kanaele == 1 ? 8 : 32;
    // The size is tested while still 64 bits wide, before it is narrowed and used to allocate.
    if (!pv::raster::Groesseerlaubt(k.breite, k.hoehe)) {
        Systemalrtausfuehren(memFullErr, Str255(), modus);
        return false;
    }
    const SInt32 breite = SInt32(k.breite), hoehe = SInt32(k.hoehe);
    const SInt32 zeilenbytes = Bpsminimalbestimmen(tiefe, breite);
    const SInt32 pixelbytes = tiefe / 8;
    // Zero-filled, so areas that no tile covers stay 0.
    std::vector<UInt8> pixel(std::size_t(zeilenbytes) * std::size_t(hoehe + 1), 0);
    Infotitelausgebennr(prozent, kStrmayalesen);
    Zaehler_starten(bild);

    // Tile corners come from the file and may reach outside the picture. Such pixels are dropped
    // here while their bytes are still consumed, which keeps the decoder in step.
    auto setzen = [&](SInt64 x, SInt64 y, int ziel, UInt8 wert) {
        if (ziel < 0 || x < 0 || y < 0 || x >= breite || y >= hoehe) return;
        // The first byte carries only four significant bits in this case; the shift moves them to
        // the top, so 0x0F becomes 0xF0.
        if (k.zwoelf) wert = UInt8(wert << 4);
        pixel[std::size_t(y) * std::size_t(zeilenbytes) + std::size_t(x) * std::size_t(pixelbytes) + std::size_t(ziel)] =
            wert;
    };
    // Steps over the nested form's tag, length and type to its first chunk.
    pos += 12;
    const SInt32 ebenen = k.kanaele * k.probenbytes;
    bool stopp = false;
    // Each chunk counts towards kacheln, whether it is a tile or not.
    for (SInt32 gelesen = 0; gelesen < k.kacheln && daten.fits(UInt64(pos), 8) && !stopp; ++gelesen) {
        ByteReader c = daten.at(UInt64(pos));
        const OSType id = c.fourcc();
        const SInt64 len = c.u32be();
        // Fixed before the tile is decoded, so a damaged tile cannot throw off the position of the
        // next one.
        const SInt64 naechste = pos + 8 + Mayavier(len);
        if (id == FourCC("RGBA") && len >= 8) {
            ByteReader t = daten.slice(std::size_t(pos + 8), std::size_t(std::min<SInt64>(len, laenge - pos - 8)));
            const SInt64 x1 = t.u16be(), y1 = t.u16be(), x2 = t.u16be(), y2 = t.u16be();
            // Both corners are inclusive: x1 = 0 and x2 = 63 make a tile 64 wide.
            const SInt64 kw = x2 - x1 + 1, kh = y2 - y1 + 1;
            if (t.ok() && kw > 0 && kh > 0) {
                const SInt64 punkte = kw * kh;
                // The tile's length decides, not the compression field. A 64 x 64 tile with four
                // one-byte channels is raw at 4 * 4096 + 8 = 16392 bytes; another length means
                // run-length coding.
                if (Mayavier(SInt64(k.kanaele) * punkte * k.probenbytes + 8) == Mayavier(len)) {
                    // Raw: the samples of each pixel together; the first
                    // byte of a wider sample stands for it.
                    for (SInt64 n = 0; n < punkte && t.has(std::size_t(ebenen)); ++n) {
                        const std::span<const UInt8> p = t.view(std::size_t(ebenen));
                        for (SInt32 e = 0; e < k.kanaele; ++e)
                            setzen(x1 + n % kw, y1 + n / kw, Mayaziel(k, e), p[std::size_t(e * k.probenbytes)]);
                    }
                } else {
                    for (SInt32 e = 0; e < ebenen && t.ok(); ++e) {
                        const int ziel = Mayaziel(k, e);
                        // n starts again at 0 for each plane, and a run is cut at the tile's last
                        // pixel, so it never spills into the next plane.
                        for (SInt64 n = 0; n < punkte && t.has(1);) {
                            const UInt8 steuer = t.u8();
                            // The low seven bits hold the count less one: 83 40 sets four pixels
                            // to 0x40, while 02 is followed by three literal bytes.
                            if (steuer & 0x80) {
                                const UInt8 wert = t.u8();
                                if (!t.ok()) break;
                                for (SInt32 i = 0; i <= (steuer & 127) && n < punkte; ++i, ++n)
                                    setzen(x1 + n % kw, y1 + n / kw, ziel, wert);
                            } else {
                                for (SInt32 i = 0; i <= steuer && n < punkte && t.has(1); ++i, ++n)
                                    setzen(x1 + n % kw, y1 + n / kw, ziel, t.u8());
                            }
                        }
                    }
                }
            }
        }
        pos = naechste;
        stopp = pv::raster::Zeilefertig(prozent, gelesen, k.kacheln);
    }
    if (stopp) {
        Zaehler_stoppen(bild);
        return false;
    }
    // Bottom-up rows: the first stored row is the picture's last.
    std::vector<UInt8>& p = pixel;
    // Swapping pairs up to the middle needs no second buffer. With five rows, 0 trades with 4 and
    // 1 with 3, and row 2 stays.
    for (SInt32 y = 0; y < hoehe / 2; ++y)
        std::swap_ranges(p.begin() + std::ptrdiff_t(y) * zeilenbytes, p.begin() + std::ptrdiff_t(y + 1) * zeilenbytes,
                         p.begin() + std::ptrdiff_t(hoehe - 1 - y) * zeilenbytes);
    Zaehler_stoppen(bild);

    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = tiefe;
    if (tiefe == 8) Graustufenpalettesetzen(bild->Bildpalette, 8, false);
    if (!pv::raster::Bildpufferanlegen(bild, Str255(), modus)) return false;
    GWorldPtr gw = bild->Bildgworld;
    // The two row strides may differ, so the smaller one limits each copy.
    const std::size_t n = std::min<std::size_t>(std::size_t(zeilenbytes), std::size_t(PrvGetRowBytes(gw)));
    for (SInt32 y = 0; y < hoehe; ++y) std::memcpy(Zeilenanfang(gw, y), p.data() + std::size_t(y) * zeilenbytes, n);
    PrvUnlockGWorld(gw);
    // Alpha was written to byte 0 of each pixel, so it can be split off only after the rows are in
    // the buffer.
    if (k.alpha)
        Alphakanalausbyte0(gw, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, modus, false);
    Stringholen(kStrmaya, bild->Formatname);
    bild->Formatcode = FourCC("MAYA");
    return true;
}
