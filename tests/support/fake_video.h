// A video service for the tests of windows and menus that open the video
// source: none at all, or one camera of a fixed size that sends no frames.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/acquire/Video.h"

namespace pvtest {

class StillVideoSource : public pv::acquire::VideoSource {
public:
    StillVideoSource(int w, int h) : w_(w), h_(h) {}
    std::string Name() const override { return "camera"; }
    void Size(int& w, int& h) const override { w = w_, h = h_; }
    std::vector<std::pair<int, int>> Sizes() const override { return {{w_, h_}}; }
    int SetSize(int, int) override { return 0; }
    int Grab(pv::acquire::VideoFrame&, int) override { return pv::acquire::kVideoNoFrame; }

private:
    int w_, h_;
};

// Installs (and on destruction removes) a service with one camera of w x h,
// or none when w is 0.
class ScopedFakeVideo {
public:
    ScopedFakeVideo(int w, int h) { pv::acquire::SetVideoService(std::make_unique<Service>(w, h)); }
    ~ScopedFakeVideo() { pv::acquire::SetVideoService(nullptr); }
    ScopedFakeVideo(const ScopedFakeVideo&) = delete;
    ScopedFakeVideo& operator=(const ScopedFakeVideo&) = delete;

private:
    struct Service : pv::acquire::VideoService {
        Service(int w, int h) : w_(w), h_(h) {}
        int Count() override { return w_ > 0 ? 1 : 0; }
        std::unique_ptr<pv::acquire::VideoSource> Open(int index, int& status) override {
            status = w_ > 0 && index == 0 ? 0 : -1;
            return status == 0 ? std::make_unique<StillVideoSource>(w_, h_) : nullptr;
        }
        int w_, h_;
    };
};

}  // namespace pvtest
