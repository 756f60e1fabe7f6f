/*
 * Captures live video frames through V4L2 and delivers them as 4-byte ARGB pixels. The service
 * numbers the device nodes that can capture and opens one as a source, which negotiates a format,
 * maps the driver's buffers and is streaming by the time Open succeeds. Grab takes a filled
 * buffer, converts or decodes it and hands the buffer back to the driver. Changing the size stops
 * the stream, releases the buffers and goes through the same set-up again.
 */
#include "platform/acquire/Video.h"
#include "platform/acquire/ServiceSlot.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace pv::acquire {
namespace {

// A signal can interrupt an ioctl before it has done its work. Such calls are repeated, so callers
// see only real results.
int VideoIoctl(int fd, unsigned long request, void* arg) {
    int r;
    do r = ::ioctl(fd, request, arg);
    while (r == -1 && errno == EINTR);
    return r;
}

// Limits before narrowing: 278 becomes 255, where a plain cast would wrap it to 22.
std::uint8_t VideoClamp(int v) { return std::uint8_t(std::clamp(v, 0, 255)); }

// Owns the file descriptor and the buffer mappings. Both are released by the destructor, also
// after an Open that failed halfway.
class V4l2Source final : public VideoSource {
public:
    ~V4l2Source() override { Close(); }

    // Whether the device captures video frames by streaming (checked
    // without starting it).
    static bool Captures(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        v4l2_capability cap{};
        const bool ok = VideoIoctl(fd, VIDIOC_QUERYCAP, &cap) == 0;
        ::close(fd);
        // One device may have several nodes. capabilities describes the whole device and
        // device_caps this node alone, so device_caps is used where the driver supplies it;
        // otherwise a webcam's metadata node could pass for a camera.
        const std::uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
        return ok && (caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING);
    }

    // Starts with the size the device is set to at the moment. Configure also starts the stream,
    // so Grab can follow directly.
    int Open(const std::string& path) {
        path_ = path;
        fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) return kVideoNoDevice;
        v4l2_capability cap{};
        if (VideoIoctl(fd_, VIDIOC_QUERYCAP, &cap) != 0) return kVideoNoDevice;
        const std::uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
        if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) return kVideoNotSupported;
        name_ = reinterpret_cast<const char*>(cap.card);
        v4l2_format fmt{};
        fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (VideoIoctl(fd_, VIDIOC_G_FMT, &fmt) != 0) return kVideoFailed;
        return Configure(int(fmt.fmt.pix.width), int(fmt.fmt.pix.height));
    }

    std::string Name() const override { return name_; }
    void Size(int& width, int& height) const override {
        width = width_;
        height = height_;
    }
    std::vector<std::pair<int, int>> Sizes() const override {
        std::vector<std::pair<int, int>> out;
        v4l2_frmsizeenum e{};
        e.pixel_format = format_;
        // Size ranges are passed over and only discrete sizes listed. The index limit ends the
        // loop even if a driver never reports the end of its list.
        for (e.index = 0; VideoIoctl(fd_, VIDIOC_ENUM_FRAMESIZES, &e) == 0 && e.index < 64; ++e.index)
            if (e.type == V4L2_FRMSIZE_TYPE_DISCRETE) out.emplace_back(int(e.discrete.width), int(e.discrete.height));
        // The current size is added when the driver did not list it, so the result is never empty.
        if (std::find(out.begin(), out.end(), std::make_pair(width_, height_)) == out.end())
            out.emplace_back(width_, height_);
        return out;
    }
    // The driver may choose a nearby size and still succeed, so callers should ask Size
    // afterwards. On failure the former size is tried again, but the status returned is that of
    // the requested one.
    int SetSize(int width, int height) override {
        if (width <= 0 || height <= 0) return kVideoFailed;
        const int w = width_, h = height_;
        // Drivers refuse a new format while buffers are allocated, so the stream is taken down
        // first.
        StopStreaming();
        const int status = Configure(width, height);
        if (status != kVideoOK) Configure(w, h);
        return status;
    }

    // Waits up to timeoutMs for a frame. kVideoNoFrame covers a timeout as well as a short or
    // damaged frame, so the caller can simply try again. The frame's contents count only with
    // kVideoOK, since a failed decode may already have changed them.
    int Grab(VideoFrame& frame, int timeoutMs) override {
        if (fd_ < 0 || buffers_.empty()) return kVideoNoDevice;
        pollfd p{fd_, POLLIN, 0};
        const int r = ::poll(&p, 1, timeoutMs);
        if (r == 0) return kVideoNoFrame;
        if (r < 0) return kVideoFailed;
        v4l2_buffer b{};
        b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b.memory = V4L2_MEMORY_MMAP;
        if (VideoIoctl(fd_, VIDIOC_DQBUF, &b) != 0) return errno == EAGAIN ? kVideoNoFrame : kVideoFailed;
        int status = kVideoOK;
        if (b.index >= buffers_.size()) {
            status = kVideoFailed;
        } else {
            const Mapping& m = buffers_[b.index];
            // The byte count comes from the driver and is limited to what is mapped.
            const std::size_t used = std::min<std::size_t>(b.bytesused, m.length);
            if (format_ == V4L2_PIX_FMT_YUYV) {
                // At 640 by 480 with 1280 bytes per line, a full frame needs 614400 bytes. A
                // shorter one would leave old picture data in the lower rows.
                if (used < std::size_t(bytesPerLine_) * std::size_t(height_)) {
                    status = kVideoNoFrame;
                } else {
                    frame.width = width_;
                    frame.height = height_;
                    frame.pixels.resize(std::size_t(width_) * std::size_t(height_) * 4);
                    ConvertYuyv(static_cast<const std::uint8_t*>(m.start), width_, height_, bytesPerLine_,
                                frame.pixels.data());
                }
            } else {
                status = DecodeJpegFrame(static_cast<const std::uint8_t*>(m.start), used, frame);
            }
        }
        // The buffer goes back whatever the status, or the driver would soon have none left to
        // fill. It must come after the conversion, because the driver may overwrite the memory
        // from here on.
        VideoIoctl(fd_, VIDIOC_QBUF, &b);
        return status;
    }

private:
    struct Mapping {
        void* start = nullptr;
        std::size_t length = 0;
    };

    // Tries YUYV first, which needs no JPEG decoding, then MJPEG. Expects that no buffers are
    // allocated, and starts the stream in the first format accepted.
    int Configure(int width, int height) {
        for (std::uint32_t want : {std::uint32_t(V4L2_PIX_FMT_YUYV), std::uint32_t(V4L2_PIX_FMT_MJPEG)}) {
            v4l2_format fmt{};
            fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            fmt.fmt.pix.width = std::uint32_t(width);
            fmt.fmt.pix.height = std::uint32_t(height);
            fmt.fmt.pix.pixelformat = want;
            fmt.fmt.pix.field = V4L2_FIELD_NONE;
            // A driver may succeed while substituting another pixel format, so the answer is
            // compared with the request.
            if (VideoIoctl(fd_, VIDIOC_S_FMT, &fmt) != 0 || fmt.fmt.pix.pixelformat != want) continue;
            format_ = want;
            width_ = int(fmt.fmt.pix.width);
            height_ = int(fmt.fmt.pix.height);
            // YUYV takes 2 bytes per pixel, so 640 pixels need at least 1280 bytes. A larger value
            // from the driver means padded lines and is kept.
            bytesPerLine_ = int(std::max<std::uint32_t>(fmt.fmt.pix.bytesperline, fmt.fmt.pix.width * 2));
            return StartStreaming();
        }
        return kVideoNotSupported;
    }

    // Buffers are mapped and queued before streaming starts, so the driver has somewhere to put
    // the first frame. On failure the mappings made so far stay in buffers_ for StopStreaming to
    // release.
    int StartStreaming() {
        v4l2_requestbuffers req{};
        req.count = 4;
        req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        req.memory = V4L2_MEMORY_MMAP;
        // The driver may grant a different number than asked for; the loop below uses the number
        // it wrote back.
        if (VideoIoctl(fd_, VIDIOC_REQBUFS, &req) != 0 || req.count == 0) return kVideoFailed;
        for (std::uint32_t i = 0; i < req.count; ++i) {
            v4l2_buffer b{};
            b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            b.memory = V4L2_MEMORY_MMAP;
            b.index = i;
            if (VideoIoctl(fd_, VIDIOC_QUERYBUF, &b) != 0) return kVideoFailed;
            void* start = ::mmap(nullptr, b.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, b.m.offset);
            if (start == MAP_FAILED) return kVideoFailed;
            // Added in index order, so that Grab can use the driver's buffer index directly.
            buffers_.push_back({start, b.length});
            if (VideoIoctl(fd_, VIDIOC_QBUF, &b) != 0) return kVideoFailed;
        }
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        return VideoIoctl(fd_, VIDIOC_STREAMON, &type) == 0 ? kVideoOK : kVideoFailed;
    }

    // The order matters: streaming stops first, then the memory is unmapped, and last a request
    // for zero buffers frees them in the driver, which can refuse while they are still mapped.
    void StopStreaming() {
        if (fd_ < 0) return;
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        VideoIoctl(fd_, VIDIOC_STREAMOFF, &type);
        for (const Mapping& m : buffers_) ::munmap(m.start, m.length);
        buffers_.clear();
        v4l2_requestbuffers req{};
        req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        req.memory = V4L2_MEMORY_MMAP;
        VideoIoctl(fd_, VIDIOC_REQBUFS, &req);
    }

    void Close() {
        StopStreaming();
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    std::string path_, name_;
    int fd_ = -1;
    std::uint32_t format_ = 0;
    int width_ = 0, height_ = 0, bytesPerLine_ = 0;
    std::vector<Mapping> buffers_;
};

// Directory order is not fixed, so the paths are sorted to give Count and Open the same numbering.
// They sort as text: "/dev/video10" comes before "/dev/video2".
std::vector<std::string> VideoDevicePaths() {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/dev", ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("video", 0) == 0) out.push_back(e.path().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

class V4l2Service final : public VideoService {
public:
    int Count() override {
        int n = 0;
        for (const std::string& p : VideoDevicePaths()) n += V4l2Source::Captures(p) ? 1 : 0;
        return n;
    }
    std::unique_ptr<VideoSource> Open(int index, int& status) override {
        status = kVideoNoDevice;
        int n = 0;
        for (const std::string& p : VideoDevicePaths()) {
            // Only capturing nodes advance n. If video0 and video2 capture and video1 does not,
            // index 1 opens video2.
            if (!V4l2Source::Captures(p) || n++ != index) continue;
            auto s = std::make_unique<V4l2Source>();
            status = s->Open(p);
            return status == kVideoOK ? std::move(s) : nullptr;
        }
        return nullptr;
    }
};

}  // namespace

VideoService& Videos() {
    static V4l2Service system;
    return detail::ServiceInUse<VideoService>(system);
}

// Destroys the service installed before; a null pointer brings the system's back into use.
void SetVideoService(std::unique_ptr<VideoService> service) {
    detail::InstalledService<VideoService>() = std::move(service);
}

// Two neighbouring pixels share 4 bytes: first brightness, U, second brightness, V. Input lines
// advance by bytesPerLine, which may include padding, while output rows are packed at width * 4
// bytes.
void ConvertYuyv(const std::uint8_t* yuyv, int width, int height, int bytesPerLine, std::uint8_t* argb) {
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = yuyv + std::size_t(y) * std::size_t(bytesPerLine);
        std::uint8_t* out = argb + std::size_t(y) * std::size_t(width) * 4;
        for (int x = 0; x < width; ++x) {
            const int pair = (x / 2) * 4;
            // Pixel 3 belongs to the pair at byte 4 and, being odd, takes its brightness from byte
            // 6.
            const int c = in[pair + (x % 2 ? 2 : 0)] - 16;
            const int d = in[pair + 1] - 128;
            const int e = in[pair + 3] - 128;
            out[0] = 255;
            // Integer arithmetic in 256ths; adding 128 rounds. With neutral colour (U and V at
            // 128), brightness 16 gives 0 and 235 gives 255.
            out[1] = VideoClamp((298 * c + 409 * e + 128) >> 8);
            out[2] = VideoClamp((298 * c - 100 * d - 208 * e + 128) >> 8);
            out[3] = VideoClamp((298 * c + 516 * d + 128) >> 8);
            out += 4;
        }
    }
}

// Takes the frame's size from the JPEG header, not from the negotiated format. Data that cannot be
// decoded gives kVideoNoFrame; kVideoFailed means the decoder itself could not be created.
int DecodeJpegFrame(const std::uint8_t* data, std::size_t length, VideoFrame& frame) {
    if (!data || length < 4) return kVideoNoFrame;
    tjhandle h = tjInitDecompress();
    if (!h) return kVideoFailed;
    int w = 0, ht = 0, sub = 0, space = 0;
    int status = kVideoNoFrame;
    // The limits keep a damaged header from demanding a huge buffer: 16384 by 16384 pixels already
    // take 1 GiB.
    if (tjDecompressHeader3(h, data, static_cast<unsigned long>(length), &w, &ht, &sub, &space) == 0 && w > 0 &&
        ht > 0 && w <= 16384 && ht <= 16384) {
        frame.width = w;
        frame.height = ht;
        frame.pixels.assign(std::size_t(w) * std::size_t(ht) * 4, 255);
        if (tjDecompress2(h, data, static_cast<unsigned long>(length), frame.pixels.data(), w, w * 4, ht, TJPF_ARGB,
                          0) == 0)
            status = kVideoOK;
        // The first byte of each pixel is alpha, set to opaque whether or not the decoding
        // succeeded.
        for (std::size_t i = 0; i < frame.pixels.size(); i += 4) frame.pixels[i] = 255;
    }
    tjDestroy(h);
    return status;
}

}  // namespace pv::acquire
