// The decoder of iPod photo thumbnail caches: the first frame, 720 x 480
// pixels stored as two fields (even rows, then odd rows) of 1,440-byte rows
// of U, Y0, V, Y1 groups.
#include "codecs/CameraCodecs.h"

namespace {

constexpr SInt32 kZeilenbytes = kIthmbWidth * 2;
constexpr SInt32 kFeldbytes = kZeilenbytes * kIthmbHeight / 2;

// A component 0 ... 1 as the high byte of its 16-bit value, clamped.
UInt8 Komponente(double wert) {
    if (wert < 0) return 0;
    if (wert > 1) return 255;
    return UInt8(UInt32(wert * 65535.0) >> 8);
}

}  // namespace

bool IthmbDecode(const UInt8* data, SInt32 length, void* base, SInt32 rowBytes) {
    if (!data || !base || length < kIthmbFrameBytes || rowBytes < kIthmbWidth * 4) return false;
    for (SInt32 y = 0; y < kIthmbHeight; ++y) {
        const UInt8* quelle = data + (y % 2 == 0 ? (y / 2) * kZeilenbytes : kFeldbytes + ((y - 1) / 2) * kZeilenbytes);
        UInt8* ziel = static_cast<UInt8*>(base) + std::ptrdiff_t(rowBytes) * y;
        for (SInt32 x = 0; x < kIthmbWidth; ++x) {
            const UInt8* gruppe = quelle + 2 * (x - x % 2);
            const double luma = (x % 2 == 0 ? gruppe[1] : gruppe[3]) / 255.0;
            const double u = gruppe[0] / 255.0 - 0.5, v = gruppe[2] / 255.0 - 0.5;
            UInt8* pixel = ziel + 4 * x;
            pixel[1] = Komponente(luma + 1.14 * v);
            pixel[2] = Komponente(luma - 0.394 * u - 0.581 * v);
            pixel[3] = Komponente(luma + 2.028 * u);
        }
    }
    return true;
}
