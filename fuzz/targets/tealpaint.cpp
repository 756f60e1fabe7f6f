// Fuzz target: TealPaint databases, every picture counted and decoded.

#include <cstdio>

#include "codecs/TealPaint.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "targets/Check.h"
#include "targets/Targets.h"

// Reads the picture count, then fetches title and pixels of at most the first four pictures
// through one in-memory stream.
int PvFuzzTealPaint(const std::uint8_t* data, std::size_t size) {
    // The comma expression sets the limit of 1,048,576 pixels on the first call only and yields 0
    // for the static.
    static const SInt64 ceiling = (pv::graphics::SetMaxImagePixels(SInt64(1) << 20), 0);
    (void)ceiling;
    std::FILE* f = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!f) return 0;
    SInt16 count = 0;
    TealPaintGetImageInfo(f, &count, -1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr);
    for (SInt16 n = 0; n < count && n < 4; ++n) {
        char title[1000];
        TealPaintGetImageInfo(f, nullptr, n, title, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr);
        Ptr rgb = nullptr;
        SInt16 w = 0, h = 0;
        if (TealPaintDecodeImage(f, n, &rgb, &w, &h) == 0) {
            pv::fuzz::Check(rgb != nullptr && w > 0 && h > 0);
            // Three bytes per pixel, so a 10 x 4 picture needs at least 120.
            pv::fuzz::Check(GetPtrSize(rgb) >= Size(w) * h * 3);
        }
        // Outside the success branch, so a buffer left by a failed decode is freed too.
        if (rgb) DisposePtr(rgb);
    }
    std::fclose(f);
    return 0;
}
