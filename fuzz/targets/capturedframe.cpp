// Fuzz target for the frames a video source sends: the first four bytes give
// a YUYV frame's width and height (the rest its rows, as far as they reach),
// and the whole input is also decoded as a motion-JPEG frame. A decoded
// frame must hold four bytes for each of its pixels.

#include <algorithm>
#include <vector>

#include "platform/acquire/Video.h"
#include "targets/Check.h"
#include "targets/Targets.h"

int PvFuzzCapturedFrame(const std::uint8_t* data, std::size_t size) {
    if (size >= 4) {
        const int width = 2 * (1 + (data[0] | (data[1] & 0x03) << 8) / 2);
        const int height = 1 + (data[2] | (data[3] & 0x03) << 8);
        const std::size_t rowBytes = std::size_t(width) * 2;
        const std::size_t rows = (size - 4) / rowBytes;
        if (rows > 0) {
            const int shown = int(std::min<std::size_t>(rows, std::size_t(height)));
            std::vector<std::uint8_t> argb(std::size_t(width) * std::size_t(shown) * 4);
            pv::acquire::ConvertYuyv(data + 4, width, shown, int(rowBytes), argb.data());
            for (std::size_t i = 0; i < argb.size(); i += 4) pv::fuzz::Check(argb[i] == 255);
        }
    }
    pv::acquire::VideoFrame frame;
    if (pv::acquire::DecodeJpegFrame(data, size, frame) == pv::acquire::kVideoOK)
        pv::fuzz::Check(frame.width > 0 && frame.height > 0 &&
                        frame.pixels.size() == std::size_t(frame.width) * std::size_t(frame.height) * 4);
    return 0;
}
