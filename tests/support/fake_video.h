// A video service for the tests of windows and menus that open the video
// source: none at all, or one camera of a fixed size that sends no frames,
// or frames of one colour (xRGB) when a colour is given.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/acquire/Video.h"

namespace pvtest {

class StillVideoSource : public pv::acquire::VideoSource {
public:
    StillVideoSource(int w, int h, std::uint32_t colour = 0) : w_(w), h_(h), colour_(colour) {}
    std::string Name() const override { return "camera"; }
    void Size(int& w, int& h) const override { w = w_, h = h_; }
    std::vector<std::pair<int, int>> Sizes() const override { return {{w_, h_}}; }
    int SetSize(int, int) override { return 0; }
    int Grab(pv::acquire::VideoFrame& f, int) override {
        if (colour_ == 0) return pv::acquire::kVideoNoFrame;
        f.width = w_, f.height = h_;
        f.pixels.resize(std::size_t(w_) * std::size_t(h_) * 4);
        for (std::size_t i = 0; i < f.pixels.size(); i += 4) {
            f.pixels[i] = 0xFF;
            f.pixels[i + 1] = std::uint8_t(colour_ >> 16);
            f.pixels[i + 2] = std::uint8_t(colour_ >> 8);
            f.pixels[i + 3] = std::uint8_t(colour_);
        }
        return pv::acquire::kVideoOK;
    }

private:
    int w_, h_;
    std::uint32_t colour_;
};

// Installs (and on destruction removes) a service with one camera of w x h,
// or none when w is 0.
class ScopedFakeVideo {
public:
    ScopedFakeVideo(int w, int h, std::uint32_t colour = 0) {
        pv::acquire::SetVideoService(std::make_unique<Service>(w, h, colour));
    }
    ~ScopedFakeVideo() { pv::acquire::SetVideoService(nullptr); }
    ScopedFakeVideo(const ScopedFakeVideo&) = delete;
    ScopedFakeVideo& operator=(const ScopedFakeVideo&) = delete;

private:
    struct Service : pv::acquire::VideoService {
        Service(int w, int h, std::uint32_t colour) : w_(w), h_(h), colour_(colour) {}
        int Count() override { return w_ > 0 ? 1 : 0; }
        std::unique_ptr<pv::acquire::VideoSource> Open(int index, int& status) override {
            status = w_ > 0 && index == 0 ? 0 : -1;
            return status == 0 ? std::make_unique<StillVideoSource>(w_, h_, colour_) : nullptr;
        }
        int w_, h_;
        std::uint32_t colour_;
    };
};

}  // namespace pvtest
