// Fuzz target for the Photo CD kit: open, information, sizes and every
// level's pixels (a rectangle and the whole image).

#include <vector>

#include "formats/photocd/PhotoCdKit.h"
#include "targets/Targets.h"

int PvFuzzPhotoCd(const std::uint8_t* data, std::size_t size) {
    pv::photocd::Image image;
    if (image.Open({data, size}) != pv::photocd::kKitOk) return 0;
    (void)image.Info();
    for (int level = -1; level <= pv::photocd::kLevels; ++level) {
        SInt32 width = 0, height = 0;
        if (image.Size(level, width, height) != pv::photocd::kKitOk) continue;
        std::vector<UInt8> rgb(std::size_t(width) * std::size_t(height) * 3);
        image.ReadRgb(level, 0, 0, width, height, rgb.data(), std::size_t(width) * 3);
        image.ReadRgb(level, width / 3, height / 4, width / 2 + 1, height - 1, rgb.data(), std::size_t(width) * 3);
    }
    return 0;
}
