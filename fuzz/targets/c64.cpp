// Fuzz target: C64 video memory in all four modes (the input fills the
// bitmap, screen, colour and background memory in turn).

#include <cstring>
#include <vector>

#include "codecs/C64Picture.h"
#include "targets/Targets.h"

int PvFuzzC64(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kTotal = kC64BitmapBytes + 8 * kC64ScreenPlaneBytes + kC64ColourBytes + kC64BackgroundBytes;
    std::vector<UInt8> memory(kTotal, 0);
    std::memcpy(memory.data(), data, size < kTotal ? size : kTotal);
    const UInt8* bitmap = memory.data();
    const UInt8* screen = bitmap + kC64BitmapBytes;
    const UInt8* colour = screen + 8 * kC64ScreenPlaneBytes;
    const UInt8* background = colour + kC64ColourBytes;
    for (SInt16 mode = 0; mode <= 5; ++mode) {
        SInt32 w = 0, h = 0;
        C64PictureSize(mode, w, h);
        std::vector<UInt8> out(std::size_t(w) * std::size_t(h) / 2);
        C64DecodePicture(mode, bitmap, screen, colour, background, out.data());
    }
    return 0;
}
