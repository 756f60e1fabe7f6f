// Video sources: cameras that deliver a stream of frames (V4L2 devices, in
// YUYV or motion-JPEG form). Tests put a service of their own in place of
// the system's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pv::acquire {

// One frame: 4 bytes per pixel, alpha (255), red, green, blue, rows top down.
struct VideoFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

enum VideoStatus : int {
    kVideoOK = 0,
    kVideoNoDevice = -1,
    kVideoFailed = -2,
    kVideoNoFrame = -3,  // nothing arrived in time
    kVideoNotSupported = -4,
};

class VideoSource {
public:
    virtual ~VideoSource() = default;
    virtual std::string Name() const = 0;
    // The size of the frames the source delivers.
    virtual void Size(int& width, int& height) const = 0;
    // The sizes the source offers (for the settings); at least its own.
    virtual std::vector<std::pair<int, int>> Sizes() const = 0;
    // Changes the frame size; kVideoOK or a status (the size is then kept).
    virtual int SetSize(int width, int height) = 0;
    // Waits up to `timeoutMs` for the next frame.
    virtual int Grab(VideoFrame& frame, int timeoutMs) = 0;
};

class VideoService {
public:
    virtual ~VideoService() = default;
    // How many sources there are.
    virtual int Count() = 0;
    // Opens source `index` (0 based); nil with `status` set.
    virtual std::unique_ptr<VideoSource> Open(int index, int& status) = 0;
};

VideoService& Videos();
void SetVideoService(std::unique_ptr<VideoService> service);

// Frame conversions (exposed for the tests): packed YUYV (4:2:2, BT.601
// video range) and a JPEG frame into 4-byte pixels.
void ConvertYuyv(const std::uint8_t* yuyv, int width, int height, int bytesPerLine, std::uint8_t* argb);
int DecodeJpegFrame(const std::uint8_t* data, std::size_t length, VideoFrame& frame);

}  // namespace pv::acquire
