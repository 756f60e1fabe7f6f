// PCT grey rasters: the header length (288) as decimal digits in the first
// 8 bytes, a 288-byte text header from byte 8 holding decimal width,
// height, bits per pixel and resolution, then the pixels from byte 296.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "bridges/PrvGWorld.h"
#include "codecs/PlanetaryImages.h"
#include "platform/graphics/ImageFiles.h"

namespace {

constexpr SInt32 kPctKopf = 288;
constexpr SInt32 kPctStart = 8;
constexpr SInt32 kPctPixel = kPctStart + kPctKopf;

// A number as "%ld" reads it from the header text (leading blanks, a sign,
// digits); 0 when there is none or it leaves the 32-bit range.
SInt32 PctFeld(const char* kopf, SInt32 versatz) {
    char* ende = nullptr;
    const long long v = std::strtoll(kopf + versatz, &ende, 10);
    if (ende == kopf + versatz || v < std::numeric_limits<SInt32>::min() || v > std::numeric_limits<SInt32>::max())
        return 0;
    return SInt32(v);
}

}  // namespace

SInt32 PctParseNumber(const UInt8* bytes, SInt32 count) {
    if (!bytes) return 0;
    SInt64 wert = 0;
    for (SInt32 i = 0; i < count && std::isdigit(bytes[i]); ++i) {
        wert = wert * 10 + (bytes[i] - '0');
        if (wert > std::numeric_limits<SInt32>::max()) return 0;
    }
    return SInt32(wert);
}

SInt32 PctDecode(const UInt8* data, SInt32 length, GWorldPtr* gw, CTabHandle* ctab, RGBColor* palette,
                 SInt32* resolution) {
    if (gw) *gw = nullptr;
    if (ctab) *ctab = nullptr;
    if (!data || !gw || !ctab || !palette || length < kPctPixel) return -1;
    if (PctParseNumber(data, 8) != kPctKopf) return -1;
    // The header as text (a number may run on to the end of the header).
    char kopf[kPctKopf + 1];
    std::memcpy(kopf, data + kPctStart, kPctKopf);
    kopf[kPctKopf] = 0;
    const SInt32 breite = PctFeld(kopf, 106), hoehe = PctFeld(kopf, 114), bits = PctFeld(kopf, 122),
                 aufloesung = PctFeld(kopf, 130);
    if (breite <= 0 || hoehe <= 0 || bits != 8) return -1;
    if (breite > pv::graphics::kMaxImageSide || hoehe > pv::graphics::kMaxImageSide ||
        pv::graphics::PictureTooLarge(breite, hoehe))
        return -1;
    for (SInt32 i = 0; i < 256; ++i) palette[i].red = palette[i].green = palette[i].blue = UInt16(i * 257);
    if (PrvNewCTab(palette, ctab, 8) != 0) return -1;
    if (PrvNewGWorld(gw, breite, hoehe, 8, *ctab) != 0 || !*gw) {
        PrvDisposeCTab(ctab);
        *gw = nullptr;
        return -1;
    }
    if (resolution) *resolution = aufloesung;
    PrvLockGWorld(*gw);
    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(*gw));
    const SInt32 zeilenabstand = PrvGetRowBytes(*gw);
    for (SInt32 y = 0; y < hoehe; ++y) {
        UInt8* z = basis + std::ptrdiff_t(zeilenabstand) * y;
        const SInt64 zeile = kPctPixel + SInt64(y) * breite;
        const SInt64 da = std::max<SInt64>(0, std::min<SInt64>(breite, length - zeile));
        if (da > 0) std::memcpy(z, data + zeile, std::size_t(da));
        if (da < breite) std::memset(z + da, 0, std::size_t(breite - da));
    }
    PrvUnlockGWorld(*gw);
    return 0;
}
