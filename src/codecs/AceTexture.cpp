// ACE textures. After the 16-byte signature (whose last ten bytes are "@"
// in an uncompressed file; a compressed file keeps its inflated size at 8
// and one zlib stream from 16 on) all numbers are little-endian 32-bit:
// width (24), height (28), format code (32), channel code (36). Format 17
// with channel 5 is planar with an alpha plane (row offsets at 248 and 252,
// counted from 16); 18 with 3 or 4 is DXT1 without or with alpha, stored
// bottom-up from an offset that depends on the width; 16 with 4 is planar
// with a 1-bit mask (row offset at 232); anything else planar 24-bit (row
// offset at 216). A planar row is width red, width green, width blue bytes,
// then the mask or the alpha bytes.
//
// The DXT1 colours are those of the texture tools that write the format:
// 5 and 6-bit values times 8 and 4, the four-colour mode when c1 < c0,
// otherwise c2 the average and c3 pure green, which is the key colour:
// nearly pure green pixels come out black (and transparent with alpha).
#include "codecs/AceTexture.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"

namespace {

UInt32 Acele32(const std::vector<UInt8>& d, std::size_t o) {
    if (o + 4 > d.size()) return 0;
    return UInt32(d[o]) | UInt32(d[o + 1]) << 8 | UInt32(d[o + 2]) << 16 | UInt32(d[o + 3]) << 24;
}

std::size_t Acedxtanfang(SInt32 breite) {
    switch (breite) {
        case 32: return 244;
        case 64: return 248;
        case 128: return 252;
        case 256: return 256;
        case 512: return 260;
        case 1024: return 264;
        default: return 240;
    }
}

}  // namespace

std::size_t pv::ace::Aceobergrenze() {
    const SInt64 pixel = std::max<SInt64>(pv::graphics::MaxImagePixels(), 0);
    // Four planes a pixel and the tables; textures are at most 4,096 pixels
    // square, so 256 MB is never a real texture's limit.
    return std::size_t(std::min<SInt64>(pixel * 5 + 65536, SInt64(256) << 20));
}

SInt32 pv::ace::AceDecode(const UInt8* daten, std::size_t laenge, Acebild& bild) {
    bild = Acebild{};
    if (!daten || laenge < 16 || std::memcmp(daten, "SIMISA", 6) != 0) return 0;
    std::vector<UInt8> d;
    if (std::memcmp(daten + 6, "@@@@@@@@@@", 10) == 0) {
        d.assign(daten, daten + laenge);
    } else {
        const UInt32 groesse = UInt32(daten[8]) | UInt32(daten[9]) << 8 | UInt32(daten[10]) << 16 |
                               UInt32(daten[11]) << 24;
        if (groesse == 0 || groesse > Aceobergrenze()) return 0;
        d.assign(16 + std::size_t(groesse), 0);
        std::memcpy(d.data(), "SIMISA@@@@@@@@@@", 16);
        uLongf ziel = groesse;
        if (uncompress(d.data() + 16, &ziel, daten + 16, uLong(laenge - 16)) != Z_OK) return -1;
        d.resize(16 + ziel);
    }
    const SInt32 breite = SInt32(Acele32(d, 24)), hoehe = SInt32(Acele32(d, 28));
    const UInt32 format = Acele32(d, 32), kanal = Acele32(d, 36);
    if (breite < 1 || hoehe < 1 || breite > 65535 || hoehe > 65535 ||
        pv::graphics::PictureTooLarge(breite, hoehe))
        return 0;
    int variante = 1;
    if (format == 17 && kanal == 5) variante = 2;
    if (format == 18 && kanal == 3) variante = 3;
    if (format == 18 && kanal == 4) variante = 4;
    if (format == 16 && kanal == 4) variante = 5;
    // Planar rows hold three bytes or more a pixel, DXT1 blocks eight bytes
    // for sixteen pixels: a texture its data could fill less than half of,
    // by more than 64 MiB of pixels, is damaged and no buffer is made.
    const SInt64 noetig = SInt64(breite) * hoehe * 4;
    const SInt64 fuellbar = SInt64(d.size()) * (variante == 3 || variante == 4 ? 8 : 2);
    if (noetig > 2 * fuellbar + (SInt64(64) << 20)) return -1;
    bild.breite = breite;
    bild.hoehe = hoehe;
    bild.mitalpha = variante != 1 && variante != 3;
    bild.pixel.assign(std::size_t(breite) * std::size_t(hoehe) * 4, 0);
    const std::size_t w = std::size_t(breite);
    auto pixel = [&](SInt32 x, SInt32 y) { return bild.pixel.data() + (std::size_t(y) * w + std::size_t(x)) * 4; };
    if (variante == 3 || variante == 4) {
        std::size_t o = Acedxtanfang(breite) + (variante == 4 ? 16 : 0);
        if (hoehe < 4) return 0;
        for (SInt32 k = 0; k < hoehe / 4; ++k)
            for (SInt32 bx = 0; bx < breite / 4; ++bx, o += 8) {
                if (o + 8 > d.size()) {
                    bild.unvollstaendig = true;
                    return 1;
                }
                const UInt32 c0 = UInt32(d[o]) | UInt32(d[o + 1]) << 8, c1 = UInt32(d[o + 2]) | UInt32(d[o + 3]) << 8;
                UInt32 r[4] = {c0 >> 11, c1 >> 11}, g[4] = {(c0 >> 5) & 63, (c1 >> 5) & 63},
                       b[4] = {c0 & 31, c1 & 31};
                if (c1 < c0) {
                    r[2] = (2 * r[0] + r[1]) / 3, g[2] = (2 * g[0] + g[1]) / 3, b[2] = (2 * b[0] + b[1]) / 3;
                    r[3] = (r[0] + 2 * r[1]) / 3, g[3] = (g[0] + 2 * g[1]) / 3, b[3] = (b[0] + 2 * b[1]) / 3;
                } else {
                    r[2] = (r[0] + r[1]) / 2, g[2] = (g[0] + g[1]) / 2, b[2] = (b[0] + b[1]) / 2;
                    r[3] = 0, g[3] = 63, b[3] = 0;
                }
                for (int zeile = 0; zeile < 4; ++zeile) {
                    const UInt8 index = d[o + 4 + std::size_t(zeile)];
                    const SInt32 y = hoehe - 4 * k - 1 - zeile;
                    for (int i = 0; i < 4; ++i) {
                        const int c = (index >> (2 * i)) & 3;
                        UInt8* z = pixel(4 * bx + i, y);
                        z[0] = 255;
                        z[1] = UInt8(r[c] * 8);
                        z[2] = UInt8(g[c] * 4);
                        z[3] = UInt8(b[c] * 8);
                        if (z[1] == 0 && z[3] == 0 && z[2] > 240) {
                            z[2] = 0;
                            z[0] = 0;
                        }
                    }
                }
            }
        return 1;
    }
    const std::size_t tabelle = variante == 2 ? 248 : (variante == 5 ? 232 : 216);
    std::size_t o = std::size_t(Acele32(d, tabelle)) + 16;
    std::size_t extra = 0;
    if (variante == 2) {
        const UInt32 zweite = Acele32(d, 252);
        extra = zweite > Acele32(d, 248) + 4 * w ? zweite - Acele32(d, 248) - 4 * w : 0;
    }
    const std::size_t maske = variante == 5 ? w / 8 + (w % 8 ? 1 : 0) : 0;
    for (SInt32 y = 0; y < hoehe; ++y) {
        const std::size_t zeile = 3 * w + maske + (variante == 2 ? extra + w : 0);
        if (o > d.size() || zeile > d.size() - o) {
            bild.unvollstaendig = true;
            break;
        }
        for (SInt32 x = 0; x < breite; ++x) {
            UInt8* z = pixel(x, y);
            z[0] = 255;
            z[1] = d[o + std::size_t(x)];
            z[2] = d[o + w + std::size_t(x)];
            z[3] = d[o + 2 * w + std::size_t(x)];
            if (variante == 5) z[0] = (d[o + 3 * w + std::size_t(x) / 8] & (0x80 >> (x % 8))) ? 255 : 0;
            if (variante == 2) z[0] = d[o + 3 * w + extra + std::size_t(x)];
        }
        o += zeile;
    }
    return 1;
}

SInt32 AceReadImage(const char* path, SInt32* width, SInt32* height, SInt32* depth, Ptr* pixels) {
    if (width) *width = 0;
    if (height) *height = 0;
    if (depth) *depth = 0;
    if (pixels) *pixels = nullptr;
    if (!path || !width || !height || !depth || !pixels) return 0;
    std::vector<UInt8> datei;
    if (pv::graphics::ReadWholeFile(path, datei, pv::ace::Aceobergrenze()) != noErr) return 0;
    pv::ace::Acebild bild;
    if (pv::ace::AceDecode(datei.data(), datei.size(), bild) != 1) return 0;
    const std::size_t n = std::size_t(bild.breite) * std::size_t(bild.hoehe);
    Ptr p = NewPtr(Size(n * 3));
    if (!p) return 0;
    auto* z = reinterpret_cast<UInt8*>(p);
    for (std::size_t i = 0; i < n; ++i) std::memcpy(z + 3 * i, bild.pixel.data() + 4 * i + 1, 3);
    *width = bild.breite, *height = bild.hoehe, *depth = 24, *pixels = p;
    return 1;
}
