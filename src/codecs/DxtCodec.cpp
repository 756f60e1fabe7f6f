// DXT blocks through libsquish, which works on red, green, blue, alpha
// quadruples in a scratch buffer of its own; DDS files held in memory.
#include "codecs/DxtCodec.h"

#include <squish.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "codecs/ByteOrder.h"
#include "foundation/WorkThreads.h"
#include "platform/graphics/ImageFiles.h"

namespace {

constexpr SInt32 kDxtmaxseite = 1 << 16;

int Dxtflag(int art) {
    switch (art) {
        case 1: return squish::kDxt1;
        case 3: return squish::kDxt3;
        case 5: return squish::kDxt5;
        default: return 0;
    }
}

// The libsquish scratch buffer of width x height RGBA quadruples; nil when
// the size passes the image ceiling or the memory cannot be had.
std::unique_ptr<UInt8[]> Dxtscratch(SInt32 breite, SInt32 hoehe) {
    if (breite < 1 || hoehe < 1 || breite > kDxtmaxseite || hoehe > kDxtmaxseite ||
        pv::graphics::PictureTooLarge(breite, hoehe))
        return nullptr;
    return std::unique_ptr<UInt8[]>(new (std::nothrow) UInt8[std::size_t(breite) * std::size_t(hoehe) * 4]);
}

// Runs band(first, end) over the rows of 4 x 4 blocks of a surface, spread
// over the work threads for large surfaces (libsquish works block by block,
// so bands of whole block rows are independent).
template <typename Band>
void Dxtbloeckzeilen(SInt32 breite, SInt32 hoehe, const Band& band) {
    const SInt32 blockzeilen = (hoehe + 3) / 4;
    const SInt64 pixel = SInt64(breite) * hoehe;
    const SInt32 teile =
        pixel < (SInt64(1) << 18) ? 1 : std::clamp<SInt32>(pv::threads::Arbeitsthreads(), 1, std::min(16, blockzeilen));
    auto grenze = [&](SInt32 t) { return SInt32(SInt64(blockzeilen) * t / teile); };
    std::vector<std::thread> pool;
    SInt32 selbst = teile;  // the bands from here on run on this thread
    for (SInt32 t = 1; t < teile; ++t) {
        try {
            pool.emplace_back([&band, a = grenze(t), b = grenze(t + 1)] { band(a, b); });
        } catch (const std::exception&) {
            selbst = t;
            break;
        }
    }
    band(grenze(0), grenze(1));
    if (selbst < teile) band(grenze(selbst), blockzeilen);
    for (std::thread& t : pool) t.join();
}

// The rows of block rows [first, end) of a surface: first pixel row and count.
std::pair<SInt32, SInt32> Dxtpixelzeilen(SInt32 hoehe, SInt32 erste, SInt32 ende) {
    const SInt32 y0 = erste * 4;
    return {y0, std::min(hoehe, ende * 4) - y0};
}

// False when nothing could be decoded (no scratch buffer).
bool Dxtdekodieren(const void* bloecke, Ptr ziel, SInt32 breite, SInt32 hoehe, SInt32 zeilenbytes, bool vonunten,
                   int art) {
    if (!bloecke || !ziel) return false;
    std::unique_ptr<UInt8[]> rgba = Dxtscratch(breite, hoehe);
    if (!rgba) return false;
    const std::size_t zeilenbloecke = std::size_t((breite + 3) / 4) * (art == 1 ? 8 : 16);
    Dxtbloeckzeilen(breite, hoehe, [&](SInt32 erste, SInt32 ende) {
        const auto [y0, zeilen] = Dxtpixelzeilen(hoehe, erste, ende);
        if (zeilen > 0)
            squish::DecompressImage(rgba.get() + std::size_t(y0) * std::size_t(breite) * 4, breite, zeilen,
                                    static_cast<const UInt8*>(bloecke) + zeilenbloecke * std::size_t(erste),
                                    Dxtflag(art));
    });
    for (SInt32 i = 0; i < hoehe; ++i) {
        UInt8* z = reinterpret_cast<UInt8*>(ziel) + std::size_t(vonunten ? hoehe - 1 - i : i) * std::size_t(zeilenbytes);
        const UInt8* q = rgba.get() + std::size_t(i) * std::size_t(breite) * 4;
        for (SInt32 j = 0; j < breite; ++j, z += 4, q += 4) {
            z[0] = q[3];
            z[1] = q[0];
            z[2] = q[1];
            z[3] = q[2];
        }
    }
    return true;
}

// The pixel layout of an uncompressed surface, from its pixel format: the
// bit count and the red, green, blue and alpha masks (alpha only when the
// format says the pixels carry it; luminance gives grey). Files that leave
// the bit count out are told 24 from 32 bits by their pitch.
struct Unkomprimiert {
    UInt32 bytes = 0;  // 1 to 4 per pixel; 0: a layout this reader does not know
    UInt32 masken[4] = {0, 0, 0, 0};
    bool grau = false;

    // A component where its mask puts it, scaled to 0..255 (as other decoders
    // scale 5- and 6-bit values: truncated).
    static UInt8 Wert(UInt32 pixel, UInt32 maske) {
        if (maske == 0) return 0;
        const int schieben = std::countr_zero(maske);
        const UInt32 hoechst = maske >> schieben;
        return UInt8(UInt64((pixel & maske) >> schieben) * 255 / hoechst);
    }
};

Unkomprimiert Unkomprimiertlayout(ByteSpan& kopf, UInt32 pitch, SInt32 breite) {
    constexpr UInt32 kAlphapixel = 0x1, kLuminanz = 0x20000;
    SInt32 stelle = 80;
    const UInt32 flags = GetLongLE(kopf, &stelle);
    stelle = 88;
    UInt32 bits = GetLongLE(kopf, &stelle);
    Unkomprimiert u;
    for (UInt32& m : u.masken) m = GetLongLE(kopf, &stelle);
    if (bits == 0) bits = pitch < 4 * UInt32(breite) ? 24 : 32;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return u;
    u.bytes = bits / 8;
    const UInt32 alle = bits == 32 ? 0xFFFFFFFFu : (UInt32(1) << bits) - 1;
    for (UInt32& m : u.masken) m &= alle;
    if (!(flags & kAlphapixel)) u.masken[3] = 0;
    u.grau = (flags & kLuminanz) != 0;
    if (u.grau) {
        if (u.masken[0] == 0) u.masken[0] = 0xFF;
    } else if ((u.masken[0] | u.masken[1] | u.masken[2]) == 0) {
        // No masks given: 5-6-5 at 16 bits, blue, green, red (and alpha) bytes above.
        if (bits == 8) return Unkomprimiert{};
        const UInt32 standard[3][3] = {{0xF800, 0x7E0, 0x1F}, {0xFF0000, 0xFF00, 0xFF}, {0xFF0000, 0xFF00, 0xFF}};
        for (int k = 0; k < 3; ++k) u.masken[k] = standard[bits / 8 - 2][k];
        if (bits == 32 && (flags & kAlphapixel)) u.masken[3] = 0xFF000000u;
    }
    return u;
}

}  // namespace

std::size_t pv::dxt::Blockbytes(SInt32 breite, SInt32 hoehe, int art) {
    if (breite < 1 || hoehe < 1) return 0;
    const std::size_t bloecke = std::size_t((breite + 3) / 4) * std::size_t((hoehe + 3) / 4);
    return bloecke * (art == 1 ? 8 : 16);
}

std::vector<UInt8> pv::dxt::Ddsdatei(SInt32 breite, SInt32 hoehe, int art) {
    std::vector<UInt8> daten(128 + Blockbytes(breite, hoehe, art), 0);
    UInt8* kopf = daten.data();
    const char fourcc[5] = {'D', 'X', 'T', char('0' + art), 0};
    SInt32 stelle = 0;
    PutCStringAt(kopf, &stelle, "DDS ");
    for (UInt32 wert : {124u, 0x1007u, UInt32(hoehe), UInt32(breite)}) PutLongLE(kopf, &stelle, wert);
    stelle = 76;
    PutLongLE(kopf, &stelle, 32);  // pixel format: its size, the FourCC flag, the FourCC
    PutLongLE(kopf, &stelle, 4);
    PutCStringAt(kopf, &stelle, fourcc);
    return daten;
}

void DxtDecodeDXT1(const void* bloecke, Ptr ziel, SInt32 breite, SInt32 hoehe, SInt32 zeilenbytes, bool vonunten) {
    Dxtdekodieren(bloecke, ziel, breite, hoehe, zeilenbytes, vonunten, 1);
}
void DxtDecodeDXT3(const void* bloecke, Ptr ziel, SInt32 breite, SInt32 hoehe, SInt32 zeilenbytes, bool vonunten) {
    Dxtdekodieren(bloecke, ziel, breite, hoehe, zeilenbytes, vonunten, 3);
}
void DxtDecodeDXT5(const void* bloecke, Ptr ziel, SInt32 breite, SInt32 hoehe, SInt32 zeilenbytes, bool vonunten) {
    Dxtdekodieren(bloecke, ziel, breite, hoehe, zeilenbytes, vonunten, 5);
}

bool DxtDecode(int art, const void* bloecke, std::size_t laenge, Ptr ziel, SInt32 breite, SInt32 hoehe,
               SInt32 zeilenbytes, bool vonunten) {
    if ((art != 1 && art != 3 && art != 5) || breite < 1 || hoehe < 1) return false;
    if (laenge < pv::dxt::Blockbytes(breite, hoehe, art)) return false;
    return Dxtdekodieren(bloecke, ziel, breite, hoehe, zeilenbytes, vonunten, art);
}

void DxtEncode(const void* quelle, SInt32 zeilenbytes, SInt32 breite, SInt32 hoehe, void* ziel, SInt32 methode) {
    const int art = methode <= 1 && methode >= 0 ? 1 : (methode == 2 ? 3 : (methode == 3 ? 5 : 0));
    if (!art || !quelle || !ziel || breite < 1 || hoehe < 1) return;
    const int flags = Dxtflag(art) | squish::kColourRangeFit;
    const std::size_t blockbytes = art == 1 ? 8 : 16;
    const std::size_t zeilenbloecke = std::size_t((breite + 3) / 4) * blockbytes;
    // Block by block on the work threads: each 4 x 4 block is gathered from
    // the alpha, red, green, blue pixels as red, green, blue, alpha, the
    // pixels past the edge left out by the mask (what libsquish's whole-image
    // call does, without its own thread team beside ours).
    Dxtbloeckzeilen(breite, hoehe, [&](SInt32 erste, SInt32 ende) {
        for (SInt32 by = erste; by < ende; ++by) {
            UInt8* block = static_cast<UInt8*>(ziel) + zeilenbloecke * std::size_t(by);
            for (SInt32 x = 0; x < breite; x += 4, block += blockbytes) {
                UInt8 rgba[16 * 4] = {};
                int maske = 0;
                for (int py = 0; py < 4; ++py) {
                    const SInt32 y = by * 4 + py;
                    if (y >= hoehe) break;
                    const UInt8* q = static_cast<const UInt8*>(quelle) + std::size_t(y) * std::size_t(zeilenbytes) +
                                     std::size_t(x) * 4;
                    for (int px = 0; px < 4 && x + px < breite; ++px, q += 4) {
                        UInt8* z = rgba + 4 * (4 * py + px);
                        z[0] = q[1];
                        z[1] = q[2];
                        z[2] = q[3];
                        z[3] = q[0];
                        maske |= 1 << (4 * py + px);
                    }
                }
                squish::CompressMasked(rgba, maske, block, flags);
            }
        }
    });
}

SInt32 DdsReadImage(const void* daten, SInt32 laenge, SInt32& breite, SInt32& hoehe, GWorldPtr* puffer,
                    CTabHandle* tabelle, SInt16& art) {
    const auto* p = static_cast<const UInt8*>(daten);
    if (!p || laenge < 128 || std::memcmp(p, "DDS ", 4) != 0) return 0;
    const std::size_t n = std::size_t(laenge);
    ByteSpan kopfbytes{p, laenge};
    SInt32 stelle = 4;
    const UInt32 kopf = GetLongLE(kopfbytes, &stelle);
    stelle = 12;
    const SInt32 h = SInt32(GetLongLE(kopfbytes, &stelle)), w = SInt32(GetLongLE(kopfbytes, &stelle));
    const UInt32 pitch = GetLongLE(kopfbytes, &stelle);
    char fourcc[5];
    stelle = 84;
    GetCStringAt(kopfbytes, &stelle, fourcc, 4);
    if (kopfbytes.failed) return 0;
    if (std::memcmp(fourcc, "DXT", 3) == 0 && (fourcc[3] == '1' || fourcc[3] == '3' || fourcc[3] == '5' ||
                                               fourcc[3] == '7'))
        art = SInt16(fourcc[3] - '0');
    else if (std::memcmp(p + 84, "\0\0\0\0", 4) == 0)
        art = 255;
    else
        return 0;
    if (w <= 0 || h <= 0 || w > kDxtmaxseite || h > kDxtmaxseite) return 0;
    const std::size_t anfang = std::size_t(kopf) + 4;
    if (anfang > n) return 0;
    const Unkomprimiert layout = art == 255 ? Unkomprimiertlayout(kopfbytes, pitch, w) : Unkomprimiert{};
    if (art == 255 && layout.bytes == 0) return 0;
    const std::size_t pixelbytes = layout.bytes;
    const std::size_t noetig = art == 255 ? std::size_t(w) * std::size_t(h) * pixelbytes
                               : art == 7 ? 0
                                          : pv::dxt::Blockbytes(w, h, art);
    if (noetig > n - anfang) return eofErr;
    if (pv::graphics::PictureTooLarge(w, h)) return memFullErr;
    breite = w;
    hoehe = h;
    SInt32 status = PrvNewCTab(nullptr, tabelle, 32);
    if (status == noErr) status = PrvNewGWorld(puffer, w, h, 32, *tabelle);
    if (status != noErr) {
        PrvDisposeCTab(tabelle);
        return status;
    }
    PrvLockGWorld(*puffer);
    Ptr basis = PrvGetBaseAddr(*puffer);
    const SInt32 zeilenbytes = PrvGetRowBytes(*puffer);
    const UInt8* pixel = p + anfang;
    if (art == 1 || art == 3 || art == 5) {
        if (!Dxtdekodieren(pixel, basis, w, h, zeilenbytes, false, art)) {
            PrvUnlockGWorld(*puffer);
            PrvDisposeGWorld(puffer);
            PrvDisposeCTab(tabelle);
            return memFullErr;
        }
    } else if (art == 255) {
        for (SInt32 i = 0; i < h; ++i) {
            UInt8* z = reinterpret_cast<UInt8*>(basis) + std::size_t(i) * std::size_t(zeilenbytes);
            for (SInt32 j = 0; j < w; ++j, z += 4) {
                const UInt8* q = pixel + (std::size_t(i) * std::size_t(w) + std::size_t(j)) * pixelbytes;
                UInt32 v = 0;
                for (std::size_t k = 0; k < pixelbytes; ++k) v |= UInt32(q[k]) << (8 * k);
                z[0] = Unkomprimiert::Wert(v, layout.masken[3]);
                z[1] = Unkomprimiert::Wert(v, layout.masken[0]);
                z[2] = layout.grau ? z[1] : Unkomprimiert::Wert(v, layout.masken[1]);
                z[3] = layout.grau ? z[1] : Unkomprimiert::Wert(v, layout.masken[2]);
            }
        }
    }
    PrvUnlockGWorld(*puffer);
    return 1;
}
