// Previews go into the desktop's thumbnail cache: a PNG that ImageMagick
// reads, at most 256 pixels a side, named by the MD5 of the file's URI,
// carrying that URI and the file's modification time; the image file keeps
// its bytes and dates and gets no sidecar; a file that does not load is
// skipped without a preview.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <array>
#include <fcntl.h>
#include <optional>
#include <string>

#include "fileio/PreviewsAndIcons.h"
#include "foundation/file_sandbox.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/Parameterrec.h"
#include "support/external_tools.h"

namespace {

using pvtest::FileSandbox;

// Each test works in its own sandbox and points the thumbnail cache into it, so the desktop's real
// cache is neither read nor filled. The environment and the settings record belong to the whole
// process, so both are put back afterwards for later suites.
class Previews : public ::testing::Test {
protected:
    void SetUp() override {
        if (!pvtool::Vorhanden(pvtool::kConvert) || !pvtool::Vorhanden("/usr/bin/identify") ||
            !pvtool::Vorhanden("/usr/bin/md5sum"))
            GTEST_SKIP() << "ImageMagick or md5sum is missing";
        pv::ui::driver::Reset();
        // The value is copied into a string before setenv runs, because setenv may invalidate the
        // pointer that getenv returned.
        if (const char* c = getenv("XDG_CACHE_HOME")) savedCache_ = c;
        setenv("XDG_CACHE_HOME", box_.Path("cache").c_str(), 1);
        saved_ = *G_origingParameterPtr;
        G_origingParameterPtr->Miscverboseconsole = 0;
    }
    void TearDown() override {
        // An empty optional means the variable was not set at the start. It is then removed again
        // rather than left behind as an empty value.
        if (savedCache_) setenv("XDG_CACHE_HOME", savedCache_->c_str(), 1);
        else unsetenv("XDG_CACHE_HOME");
        *G_origingParameterPtr = saved_;
        pv::ui::driver::Reset();
    }
    // Trailing line ends and spaces are cut off so that a tool's output can be compared with ==. A
    // failed run is recorded as a test failure, but the output gathered so far is still returned.
    static std::string Run(const std::vector<std::string>& args) {
        std::string out;
        EXPECT_TRUE(pvtool::Programm(args, out));
        while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
        return out;
    }

    FileSandbox box_;
    Parameterrec saved_{};
    std::optional<std::string> savedCache_;
};

TEST_F(Previews, APreviewIsAThumbnailOfTheCacheAndTheFileStaysAsItWas) {
    // w and h are the source size, tw and th the expected thumbnail size. 600 x 300 shrinks by
    // 256/600 to 256 x 128; 40 x 90 already fits and is not enlarged; 100 x 700 gives 100 * 256 /
    // 700 = 36.57, rounded to 37.
    const struct {
        const char* name;
        const char* make;  // ImageMagick's output prefix
        int w, h, tw, th;
    } cases[] = {{"wide photo.png", "PNG24:", 600, 300, 256, 128},
                 {"Straße – ein sehr langer Name " "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx.gif", "GIF:",
                  40, 90, 40, 90},
                 {"tall.bmp", "BMP3:", 100, 700, 37, 256}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = box_.Path(std::string("work/") + c.name);
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", std::to_string(c.w) + "x" + std::to_string(c.h),
                                        "xc:#c03010", std::string(c.make) + path}));
        ::utimensat(AT_FDCWD, path.c_str(), std::array<timespec, 2>{timespec{1000000000, 0}, timespec{1500000000, 0}}.data(), 0);
        const std::string before = FileSandbox::Read(path);
        struct stat st{};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);

        EXPECT_TRUE(Bildiconerzeugen(FileSandbox::Spec(path), true));

        // Both values come from the program's own helpers, so they are held against the sandbox
        // paths and md5sum before being used to find the thumbnail.
        const std::string thumb = pv::fileio::detail::ThumbnailPath(path);
        const std::string uri = pv::fileio::detail::ThumbnailUri(path);
        EXPECT_EQ(thumb.substr(0, box_.Path("cache/thumbnails/large/").size()), box_.Path("cache/thumbnails/large/"));
        // The name is the MD5 of the URI, as md5sum computes it.
        FileSandbox::Write(box_.Path("work.uri"), uri);
        // md5sum prints 32 hex digits and then the file name, so only the digits are kept. The
        // hashed file holds the URI without a line end, which would change the digest.
        const std::string md5 = Run({"/usr/bin/md5sum", box_.Path("work.uri")}).substr(0, 32);
        EXPECT_EQ(thumb.substr(thumb.rfind('/') + 1), md5 + ".png");
        EXPECT_EQ(uri.rfind("file://" + box_.Root() + "/work/", 0), 0u);
        EXPECT_EQ(uri.find(' '), std::string::npos);
        ASSERT_TRUE(FileSandbox::Exists(thumb));
        // The size and the two text entries are read back from the PNG itself. The source's access
        // time was set to 1000000000 and its modification time to 1500000000, so storing the wrong
        // one would show here.
        EXPECT_EQ(Run({"/usr/bin/identify", "-format", "%m %w %h|%[Thumb::URI]|%[Thumb::MTime]", thumb}),
                  "PNG " + std::to_string(c.tw) + " " + std::to_string(c.th) + "|" + uri + "|1500000000");
        // The fill #c03010 is 192, 48, 16 in decimal. Pixel 5,5 lies inside every thumbnail, as
        // the shortest side in the table is 37.
        EXPECT_EQ(Run({pvtool::kConvert, thumb, "-format", "%[pixel:p{5,5}]", "info:"}), "srgba(192,48,16,1)");
        struct stat after{};
        ASSERT_EQ(::stat(thumb.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 0777, 0600u);
        // The image file: same bytes, same modification time, no sidecar.
        EXPECT_EQ(FileSandbox::Read(path), before);
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_mtim.tv_sec, 1500000000);
        EXPECT_FALSE(FileSandbox::Exists(box_.Path(std::string("work/._") + c.name)));
    }
    // No temporary file stays in the cache.
    for (const std::string& name : FileSandbox::List(box_.Path("cache/thumbnails/large")))
        EXPECT_EQ(name.size(), 36u) << name;
}

TEST_F(Previews, AFileThatDoesNotLoadGetsNoPreview) {
    const std::string path = box_.Path("work/broken.png");
    // The PNG signature is correct but no valid chunk follows, so the file is recognisable as a
    // PNG and fails only while being read.
    FileSandbox::Write(path, "\x89PNG\r\n\x1a\n broken");
    testing::internal::CaptureStderr();
    // The call returns true although no picture was loaded: a skipped file does not count as a
    // failure. The missing thumbnail is what shows the skip.
    EXPECT_TRUE(Bildiconerzeugen(FileSandbox::Spec(path), true));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(FileSandbox::Exists(pv::fileio::detail::ThumbnailPath(path)));
}

}  // namespace
