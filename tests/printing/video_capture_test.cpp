// Video capture with an injected 640 x 480 source: the window takes the
// source's size and its halves and quarters, the settings change the
// source's size, a still becomes a picture, and a recording is a movie that
// ffprobe reads; the YUYV and motion-JPEG frame conversions.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/acquire/Video.h"
#include "platform/quickdraw/Pictures.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Navigation.h"
#include "printing/Acquisition.h"
#include "support/external_tools.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// A source of solid frames whose colour changes with every frame; after
// `frames` frames it fails (as an unplugged camera does).
class FakeVideo : public pv::acquire::VideoSource {
public:
    FakeVideo(int w, int h, int frames) : w_(w), h_(h), left_(frames) {}
    std::string Name() const override { return "Fake Video"; }
    void Size(int& w, int& h) const override {
        w = w_;
        h = h_;
    }
    std::vector<std::pair<int, int>> Sizes() const override { return {{640, 480}, {320, 240}}; }
    int SetSize(int w, int h) override {
        w_ = w;
        h_ = h;
        return 0;
    }
    int Grab(pv::acquire::VideoFrame& f, int) override {
        if (left_ <= 0) return pv::acquire::kVideoFailed;
        --left_;
        f.width = w_;
        f.height = h_;
        f.pixels.assign(std::size_t(w_) * std::size_t(h_) * 4, 0);
        for (std::size_t i = 0; i < f.pixels.size(); i += 4) {
            f.pixels[i] = 255;
            f.pixels[i + 1] = std::uint8_t(n_ * 20);
            f.pixels[i + 3] = 200;
        }
        ++n_;
        return 0;
    }

private:
    int w_, h_, left_, n_ = 0;
};

class FakeVideoService : public pv::acquire::VideoService {
public:
    explicit FakeVideoService(int frames, int w = 640, int h = 480) : frames_(frames), w_(w), h_(h) {}
    int Count() override { return 1; }
    std::unique_ptr<pv::acquire::VideoSource> Open(int index, int& status) override {
        status = index == 0 ? 0 : -1;
        return index == 0 ? std::make_unique<FakeVideo>(w_, h_, frames_) : nullptr;
    }

private:
    int frames_, w_, h_;
};

class VideoCapture : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::acquire::SetVideoService(std::make_unique<FakeVideoService>(12));
        const Rect bounds{60, 60, 200, 260};
        window_ = NewCWindow(nullptr, &bounds, Str255("Video"), false, documentProc, WindowRef(-1), true, 0);
    }
    void TearDown() override {
        SeqGrabClose();
        if (window_) DisposeWindow(window_);
        pv::acquire::SetVideoService(nullptr);
        pv::ui::driver::Reset();
    }
    std::pair<int, int> WindowSize() const {
        Rect r{};
        GetWindowPortBounds(window_, &r);
        return {r.right - r.left, r.bottom - r.top};
    }
    WindowRef window_ = nullptr;
    pvtest::TempDir dir_;
};

TEST_F(VideoCapture, WindowSizesFollowTheSource) {
    EXPECT_EQ(SeqGrabCount(), 1);
    ASSERT_EQ(SeqGrabOpenVideoWindow(window_), 0);
    EXPECT_TRUE(PrvSequenceGrabberActive());
    EXPECT_EQ(WindowSize(), std::make_pair(640, 480));
    SeqGrabSetVideoSize(window_, 4);
    EXPECT_EQ(WindowSize(), std::make_pair(160, 120));
    EXPECT_EQ(SeqGrabSizeMark(), 4);
    SeqGrabSetVideoSize(window_, 1);
    EXPECT_EQ(WindowSize(), std::make_pair(640, 480));

    // Settings: half size marked, the source set to 320 x 240 → 160 x 120.
    SeqGrabSetVideoSize(window_, 2);
    pv::ui::driver::AnswerNextModal(5);
    pv::ui::driver::AnswerNextModal(1);
    SeqGrabVideoSettingsDialog(window_);
    EXPECT_EQ(WindowSize(), std::make_pair(160, 120));
    EXPECT_EQ(SeqGrabSizeMark(), 2);

    SeqGrabClose();
    EXPECT_FALSE(PrvSequenceGrabberActive());
}

// A camera that has not told its size yet (0 wide): the half and quarter
// sizes leave the window as it is instead of shrinking it to a sliver.
TEST_F(VideoCapture, ASourceWithoutASizeKeepsTheWindow) {
    pv::acquire::SetVideoService(std::make_unique<FakeVideoService>(12, 0, 480));
    ASSERT_EQ(SeqGrabOpenVideoWindow(window_), 0);
    const std::pair<int, int> opened = WindowSize();
    for (SInt16 teiler : {2, 4, 1}) {
        SeqGrabSetVideoSize(window_, teiler);
        EXPECT_EQ(WindowSize(), opened) << teiler;
    }
}

TEST_F(VideoCapture, NoSourceGivesMinusOne) {
    pv::acquire::SetVideoService(std::make_unique<FakeVideoService>(0));
    struct None : pv::acquire::VideoService {
        int Count() override { return 0; }
        std::unique_ptr<pv::acquire::VideoSource> Open(int, int& status) override {
            status = -1;
            return nullptr;
        }
    };
    pv::acquire::SetVideoService(std::make_unique<None>());
    EXPECT_EQ(SeqGrabOpenVideoWindow(window_), -1);
    EXPECT_FALSE(PrvSequenceGrabberActive());
}

TEST_F(VideoCapture, StillPicture) {
    ASSERT_EQ(SeqGrabOpenVideoWindow(window_), 0);
    SeqGrabIdle();
    PicHandle picture = nullptr;
    ASSERT_EQ(SeqGrabPicture(picture), noErr);
    ASSERT_NE(picture, nullptr);
    Rect frame{};
    QDGetPictureBounds(picture, &frame);
    EXPECT_EQ(frame.right - frame.left, 640);
    EXPECT_EQ(frame.bottom - frame.top, 480);
    KillPicture(picture);
}

// The live window shows the source's frames (blue 200, green 0).
TEST_F(VideoCapture, TheWindowShowsTheFrames) {
    ASSERT_EQ(SeqGrabOpenVideoWindow(window_), 0);
    SeqGrabIdle();
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window_);
    RGBColor c{};
    GetCPixel(320, 240, &c);
    SetPort(saved);
    EXPECT_EQ(c.blue >> 8, 200);
    EXPECT_EQ(c.green >> 8, 0);
}

// The recording runs until the source stops; the movie plays in ffprobe.
TEST_F(VideoCapture, RecordingIsAMovie) {
    if (!pvtool::Vorhanden("/usr/bin/ffprobe")) GTEST_SKIP();
    ASSERT_EQ(SeqGrabOpenVideoWindow(window_), 0);
    const std::string movie = (dir_ / "clip.mov").string();
    pv::ui::driver::AnswerNextFileDialog(movie.c_str());
    SeqGrabRecordMovie(window_, true);
    ASSERT_TRUE(fs::exists(movie));
    std::string out;
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                    "-show_entries", "stream=width,height,nb_read_frames", "-of", "csv=p=0", movie},
                                   &out));
    EXPECT_EQ(out, "640,480,12\n");
    // Cancelling the save dialog records nothing and writes nothing.
    fs::remove(movie);
    SeqGrabRecordMovie(window_, false);
    EXPECT_TRUE(fs::is_empty(dir_.Path()));
}

TEST(VideoCaptureFrames, YuyvConversion) {
    // Two pixels per group: Y0 U Y1 V. White and black, then a red pair.
    const std::uint8_t yuyv[] = {235, 128, 16, 128, 81, 90, 81, 240};
    std::uint8_t argb[16];
    pv::acquire::ConvertYuyv(yuyv, 4, 1, 8, argb);
    EXPECT_EQ(std::vector<std::uint8_t>(argb, argb + 4), (std::vector<std::uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(std::vector<std::uint8_t>(argb + 4, argb + 8), (std::vector<std::uint8_t>{255, 0, 0, 0}));
    EXPECT_GE(argb[9], 250);
    EXPECT_LE(argb[10], 5);
    EXPECT_LE(argb[11], 5);
}

TEST(VideoCaptureFrames, MotionJpegFrame) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP();
    pvtest::TempDir dir;
    const std::string path = (dir / "f.jpg").string();
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "32x16", "xc:#0000ff", "-quality", "95", path}));
    const std::vector<UInt8> bytes = pvtool::Lesen(path);
    pv::acquire::VideoFrame f;
    ASSERT_EQ(pv::acquire::DecodeJpegFrame(bytes.data(), bytes.size(), f), 0);
    EXPECT_EQ(f.width, 32);
    EXPECT_EQ(f.height, 16);
    EXPECT_EQ(f.pixels[0], 255);
    EXPECT_LE(f.pixels[1], 3);
    EXPECT_GE(f.pixels[3], 250);
    // Damaged data is no frame.
    const std::vector<UInt8> cut(bytes.begin(), bytes.begin() + 8);
    EXPECT_NE(pv::acquire::DecodeJpegFrame(cut.data(), cut.size(), f), 0);
}

}  // namespace
