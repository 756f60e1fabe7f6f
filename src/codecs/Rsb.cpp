// RSB textures: a little-endian header (version, width, height; version 9
// has 7 more bytes), four bit counts, 8 bytes, then the rows of pixels.
//
// The bit counts are stored as four little-endian values red, green, blue,
// alpha; files whose counts read that way are not plausible store them as
// big-endian values alpha, red, green, blue, and their pixels are big-endian
// too. A pixel is a value whose lowest bits are red, then green, then blue,
// then alpha (8-8-8-8 and 8-8-8 pixels are bytes in the same sense). The
// writer stores what the reader reads: big-endian counts and pixels.
#include <cstdio>
#include <cstring>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvText.h"
#include "codecs/DetectorCommon.h"
#include "codecs/DetectorImages.h"
#include "codecs/PVImage.h"
#include "platform/bytes/ByteReader.h"
#include "platform/graphics/ImageFiles.h"

namespace {

using pv::bytes::ByteReader;

// The reader's answer for data it does not take as RSB: wrong extension, sides out of range or
// implausible bit counts. Later failures return other codes.
constexpr SInt32 kRsbNicht = -1;
constexpr SInt32 kRsbVersion = 9;
constexpr SInt32 kRsbZwischenraum = 8;  // bytes between the bit counts and the pixels

// A field of `bits` bits shifted to the top of a byte.
UInt8 RsbFeld(UInt32 wert, SInt32 bits) {
    // The field is not stretched to the full range: a 5-bit 31 becomes 248, not 255. With 8 bits
    // the shift is 0 and the byte passes unchanged.
    if (bits <= 0) return 0;
    return UInt8((wert & ((1u << bits) - 1)) << (8 - bits));
}

// The bit counts of a writer kind: alpha, red, green, blue.
bool RsbBits(SInt32 kind, UInt32 (&bits)[4]) {
    // Each row is in the order the header stores, so RsbWrite can emit it as it stands.
    static constexpr UInt32 kBits[4][4] = {{0, 8, 8, 8}, {8, 8, 8, 8}, {0, 5, 6, 5}, {4, 4, 4, 4}};
    if (kind < 0 || kind > 3) return false;
    std::memcpy(bits, kBits[kind], sizeof bits);
    return true;
}

}  // namespace

// Checks the whole header before an image is created, so kRsbNicht always comes with a null image.
// From then on a file that ends early is no error; the pixels that are there are still read.
SInt32 RSBReadImage(const char* path, const UInt8* data, SInt32 length, PVImage*& image) {
    image = nullptr;
    if (!data || length <= 0 || !pv::detector::HasExtension(path, "RSB")) return kRsbNicht;
    ByteReader r(data, std::size_t(length), true);
    const UInt32 version = r.u32le();
    const SInt32 breite = r.s32le(), hoehe = r.s32le();
    if (!r.ok() || breite < kRsbMinSide || breite > kRsbMaxSide || hoehe < kRsbMinSide || hoehe > kRsbMaxSide)
        return kRsbNicht;
    // Only the low 16 bits decide the version. With the 7 extra bytes the counts begin at offset
    // 19 instead of 12.
    if ((version & 0xFFFF) == UInt32(kRsbVersion)) r.skip(7);
    const std::size_t zaehler = r.position();
    SInt32 rot = r.s32le(), gruen = r.s32le(), blau = r.s32le(), alpha = r.s32le();
    bool gross = false;
    // A big-endian 8 read as little-endian is 0x08000000, far above 8. An alpha of 0 looks the
    // same in both orders, but red then lands in gruen and still gives the order away. The switch
    // must go back to zaehler, as all four counts are read again in another sequence.
    if (rot > 8 || gruen > 8 || blau > 8) {
        r.seek(zaehler);
        alpha = SInt32(r.u32be() & 0xFF), rot = SInt32(r.u32be() & 0xFF), gruen = SInt32(r.u32be() & 0xFF),
        blau = SInt32(r.u32be() & 0xFF);
        gross = true;
    }
    if (!r.ok()) return kRsbNicht;
    // Counts of at most 8 also keep the later shifts of the 32-bit pixel value at 24 or less.
    for (SInt32 b : {rot, gruen, blau, alpha})
        if (b < 0 || b > 8) return kRsbNicht;
    const SInt32 summe = rot + gruen + blau + alpha;
    if (summe == 0) return kRsbNicht;
    // Rows follow each other without padding: 5-6-5 at width 3 gives 16 * 3 / 8 = 6 bytes. The
    // 64-bit type keeps offsets from overflowing for large sides.
    const SInt64 zeilengroesse = SInt64(summe) * breite / 8;
    const SInt64 start = SInt64(zaehler) + 16 + kRsbZwischenraum;
    if (pv::graphics::PictureTooLarge(breite, hoehe)) return -108;

    const SInt32 status = PVImageNew(image, breite, hoehe, 32, nullptr, 72, 72);
    if (status != 0) return status;
    PVImageSetPath(image, path);
    PVImageSetFormatName(image, "RSB");
    if (alpha > 0) PVImageSetHasAlpha(image, 1);
    ImageGWorld* welt = PVImageGetGWorld(image);
    ImageGWorldLock(welt);
    auto* basis = reinterpret_cast<UInt8*>(ImageGWorldBaseAddr(welt));
    const SInt32 zeilenabstand = ImageGWorldRowBytes(welt);
    const bool voll = rot == 8 && gruen == 8 && blau == 8;
    // 5-6-5 and 4-4-4-4 both add up to 16 bits and so take 2 bytes a pixel.
    const SInt32 bytes = voll && alpha == 8 ? 4 : voll && alpha == 0 ? 3 : summe == 16 ? 2 : summe == 24 ? 3 : 4;
    for (SInt32 y = 0; y < hoehe; ++y) {
        UInt8* z = basis + std::ptrdiff_t(zeilenabstand) * y;
        const SInt64 zeile = start + SInt64(y) * zeilengroesse;
        for (SInt32 x = 0; x < breite; ++x) {
            UInt8* p = z + 4 * x;
            const SInt64 pos = zeile + SInt64(x) * bytes;
            // Tested for each pixel because the header's size is never compared with the length of
            // the data; this keeps every read inside the buffer.
            const bool drin = pos + bytes <= length;
            if (voll && (alpha == 8 || alpha == 0)) {
                if (!drin) continue;  // left as created
                const UInt8* b = data + pos;
                if (alpha == 0) {
                    p[0] = 0, p[1] = b[0], p[2] = b[1], p[3] = b[2];
                } else if (gross) {
                    // The target holds alpha, red, green, blue. Bytes 10 20 30 40 become 40 10 20
                    // 30 here, and 10 40 30 20 in the little-endian case below, whose file order
                    // is the exact reverse.
                    p[0] = b[3], p[1] = b[0], p[2] = b[1], p[3] = b[2];
                } else {
                    p[0] = b[0], p[1] = b[3], p[2] = b[2], p[3] = b[1];
                }
                continue;
            }
            // Unlike the byte formats above, a pixel beyond the end of the data is written as 0 in
            // all four channels.
            UInt32 wert = 0;
            if (drin)
                for (SInt32 k = 0; k < bytes; ++k)
                    wert |= UInt32(data[pos + k]) << (8 * (gross ? bytes - 1 - k : k));
            p[1] = RsbFeld(wert, rot);
            p[2] = RsbFeld(wert >> rot, gruen);
            p[3] = RsbFeld(wert >> (rot + gruen), blau);
            p[0] = RsbFeld(wert >> (rot + gruen + blau), alpha);
        }
    }
    ImageGWorldUnlock(welt);
    return 0;
}

// Sends header, rows and trailer to the sink in file order, and stops at the first piece the sink
// refuses. What was sent before that is not taken back.
SInt32 RsbWrite(GWorldPtr pixels, SInt32 kind, const RsbSink& sink) {
    if (!pixels || PrvGetPixelDepth(pixels) != 32) return kRsbNotThirtyTwoBits;
    UInt32 bits[4];
    if (!RsbBits(kind, bits)) return kRsbBadSize;
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(pixels, &breite, &hoehe);
    if (breite < kRsbMinSide || breite > kRsbMaxSide || hoehe < kRsbMinSide || hoehe > kRsbMaxSide) return kRsbBadSize;
    std::vector<UInt8> zeile;
    try {
        // Four bytes a pixel is the widest kind. Allocating before the first call of the sink
        // means that running out of memory here leaves nothing written.
        zeile.resize(std::size_t(breite) * 4);
    } catch (...) {
        return kRsbNoMemory;
    }
    std::vector<UInt8> kopf;
    auto le = [&](UInt32 v) {
        for (SInt32 i = 0; i < 4; ++i) kopf.push_back(UInt8(v >> (8 * i)));
    };
    le(UInt32(kRsbVersion));
    le(UInt32(breite));
    le(UInt32(hoehe));
    // Stands for the 7 bytes the reader skips for version 9; the header comes to 12 + 7 + 16 + 8 =
    // 43 bytes, where the reader looks for the first pixel.
    kopf.insert(kopf.end(), 7, 0);
    for (UInt32 b : bits) {
        const UInt8 be[4] = {UInt8(b >> 24), UInt8(b >> 16), UInt8(b >> 8), UInt8(b)};
        kopf.insert(kopf.end(), be, be + 4);
    }
    kopf.insert(kopf.end(), kRsbZwischenraum, 0);
    if (!sink(kopf.data(), kopf.size())) return kRsbWriteError;

    // A caller's own lock is left in place; only a lock taken here is released.
    const bool gesperrt = PrvIsGWorldLocked(pixels) != 0;
    if (!gesperrt) PrvLockGWorld(pixels);
    const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(pixels));
    const SInt32 zeilenabstand = PrvGetRowBytes(pixels);
    bool ok = basis != nullptr;
    for (SInt32 y = 0; y < hoehe && ok; ++y) {
        const UInt8* q = basis + std::ptrdiff_t(zeilenabstand) * y;
        UInt8* z = zeile.data();
        for (SInt32 x = 0; x < breite; ++x, q += 4) {
            const UInt32 a = q[0], rt = q[1], gr = q[2], bl = q[3];
            switch (kind) {
                case 0: *z++ = UInt8(rt), *z++ = UInt8(gr), *z++ = UInt8(bl); break;
                case 1: *z++ = UInt8(rt), *z++ = UInt8(gr), *z++ = UInt8(bl), *z++ = UInt8(a); break;
                case 2: {
                    // Red 200, green 100, blue 50 give 6 << 11 | 25 << 5 | 25 = 0x3339, stored as
                    // 33 39. Read back, they are 200, 100 and 48, as the dropped low bits return
                    // as 0.
                    const UInt32 v = (bl >> 3) << 11 | (gr >> 2) << 5 | (rt >> 3);
                    *z++ = UInt8(v >> 8), *z++ = UInt8(v);
                    break;
                }
                default: {
                    // Alpha 255 with the same colours gives 0xF36C.
                    const UInt32 v = (a >> 4) << 12 | (bl >> 4) << 8 | (gr >> 4) << 4 | (rt >> 4);
                    *z++ = UInt8(v >> 8), *z++ = UInt8(v);
                    break;
                }
            }
        }
        // Only the part filled is sent: 300 bytes for 100 pixels of kind 0, though the buffer
        // holds 400.
        ok = sink(zeile.data(), std::size_t(z - zeile.data()));
    }
    // Comes before the test of ok so that a failed row also releases the lock.
    if (!gesperrt) PrvUnlockGWorld(pixels);
    if (!ok) return kRsbWriteError;
    // Follows the last row; RSBReadImage finds its pixels from the header alone and gives these
    // bytes no meaning.
    static constexpr UInt8 kNachspann[65] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 3,
                                             0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                             0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                             0, 0xFF, 0xFF, 0xFF, 0xFF};
    return sink(kNachspann, sizeof kNachspann) ? 0 : kRsbWriteError;
}

SInt32 RSBWriteImage(const char* path, GWorldPtr pixels, SInt32 kind) {
    // Tested before fopen, although RsbWrite tests it again, because mode "wb" empties an existing
    // file.
    if (!pixels || PrvGetPixelDepth(pixels) != 32) return kRsbNotThirtyTwoBits;
    std::FILE* f = path ? std::fopen(path, "wb") : nullptr;
    if (!f) return kRsbCannotOpen;
    SInt32 status = RsbWrite(pixels, kind, [f](const UInt8* b, std::size_t n) { return std::fwrite(b, 1, n, f) == n; });
    // Buffered bytes may reach the disk only at fclose, so its failure counts as a write error,
    // but an earlier error code is kept.
    if (std::fclose(f) != 0 && status == 0) status = kRsbWriteError;
    return status;
}
