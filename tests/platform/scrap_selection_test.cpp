// The scrap as the desktop's clipboard: on a private Xvfb screen another X
// program (xclip) takes what we copy and gives what it copies, images with
// their bytes unchanged (large ones by INCR), text as UTF-8 both ways; a
// private flavour that another program offers is never taken.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/text/TextEncoding.h"
#include "platform/ui/Scrap.h"
#include "platform/ui/display/Selection.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

// An Xvfb server on a free display number, ended with the object.
class Xvfb {
public:
    // The server chooses its own free display number and reports it through a pipe, so runs side
    // by side do not collide. False means that the pipe, the launch or the report failed, and
    // Display() then stays empty.
    bool Start() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        pvtest::ProcessOptions options;
        options.out = options.err = pvtest::Stream::Null();
        // The write end becomes descriptor 3 in the child, the number given after -displayfd.
        options.descriptors = {{fds[1], 3}};
        const bool started =
            server_.Start({"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp"},
                          options);
        // Our copy of the write end must go, or a server that dies early would never give end of
        // file and the read loop would sit out its timeout.
        close(fds[1]);
        if (!started) {
            close(fds[0]);
            return false;
        }
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        // The number may come in pieces, so reading goes on until the newline. Each wait is
        // limited to 10 seconds; a timeout, end of file or error ends the loop.
        while (number.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
            char buf[16];
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, std::size_t(n));
        }
        close(fds[0]);
        // Without the newline the number may be cut short, such as "1" for "12", so it is not
        // used.
        if (number.find('\n') == std::string::npos) return false;
        // "99\n" becomes ":99".
        display_ = ":" + number.substr(0, number.find('\n'));
        return true;
    }
    const std::string& Display() const { return display_; }
    ~Xvfb() { server_.Kill(SIGTERM); }

private:
    pvtest::ChildProcess server_;
    std::string display_;
};

// A file that cannot be opened gives an empty vector, not an error.
std::vector<UInt8> ReadAll(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<UInt8>(std::istreambuf_iterator<char>(f), {});
}

// Gives the flavour's bytes, or an empty vector when it is missing, has no bytes or cannot be
// read; callers cannot tell these cases apart.
std::vector<UInt8> Flavor(ScrapFlavorType type) {
    Size size = 0;
    if (GetScrapFlavorSize(kScrapRefNone, type, &size) != noErr) return {};
    std::vector<UInt8> data(static_cast<size_t>(size));
    if (size > 0 && GetScrapFlavorData(kScrapRefNone, type, &size, data.data()) != noErr) return {};
    return data;
}

class ScrapSelection : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and the test body does not run, so a machine without the
        // tools reports a skip and not a failure.
        for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xclip", "/usr/bin/convert"})
            if (access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is not installed";
        if (const char* d = std::getenv("DISPLAY")) oldDisplay_ = d;
        ASSERT_TRUE(server_.Start());
        setenv("DISPLAY", server_.Display().c_str(), 1);  // for xclip
        ASSERT_TRUE(pv::ui::selection::Start(server_.Display()));
        pv::ui::detail::ResetScrap();
        // A noisy picture whose PNG is far above one INCR piece.
        png_ = dir_.Path() / "noise.png";
        ASSERT_TRUE(pvtest::RunProcess({"/usr/bin/convert", "-size", "300x200", "xc:", "+noise", "Random",
                                        "-alpha", "set", "-channel", "A", "-evaluate", "set", "60%", "+channel",
                                        png_.string()})
                        .Ok());
        pngBytes_ = ReadAll(png_);
        // Noise hardly compresses. The check guards the purpose of the picture: a small file would
        // pass the tests without a transfer in pieces.
        ASSERT_GT(pngBytes_.size(), size_t(200000));
    }
    void TearDown() override {
        xclip_.Kill(SIGTERM);
        pv::ui::selection::Stop();
        pv::ui::detail::ResetScrap();
        if (oldDisplay_.empty()) unsetenv("DISPLAY");
        else setenv("DISPLAY", oldDisplay_.c_str(), 1);
    }
    // What xclip reads from the clipboard as `target`.
    std::string XclipOut(const std::string& target) {
        pvtest::ProcessOptions o;
        o.out = pvtest::Stream::Capture();
        o.err = pvtest::Stream::Capture();
        // This thread waits here until xclip ends, so when we own the clipboard its requests must
        // be answered without help from the test thread.
        const pvtest::ProcessResult r =
            pvtest::RunProcess({"/usr/bin/xclip", "-selection", "clipboard", "-t", target, "-o"}, o);
        EXPECT_TRUE(r.Ok()) << r.err;
        return r.out;
    }
    // xclip offers the file as `target` until it is ended.
    void XclipIn(const std::string& target, const std::filesystem::path& file) {
        pvtest::ProcessOptions o;
        o.in = pvtest::Stream::File(file.string());
        o.out = o.err = pvtest::Stream::Null();
        // With -quiet xclip stays in the foreground, so xclip_ is the very process that owns the
        // selection and killing it ends the offer.
        ASSERT_TRUE(xclip_.Start({"/usr/bin/xclip", "-quiet", "-selection", "clipboard", "-t", target, "-i"}, o));
    }
    // Waits until the scrap holds the flavour (xclip needs a moment).
    std::vector<UInt8> WaitForFlavor(ScrapFlavorType type) {
        // At most 100 tries 20 ms apart, about two seconds. An empty result means the flavour
        // never came, and the caller's comparison then fails.
        for (int i = 0; i < 100; ++i) {
            std::vector<UInt8> d = Flavor(type);
            if (!d.empty()) return d;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return {};
    }

    // Declared first and so destroyed last: the X server outlives xclip_ and the temporary
    // directory.
    Xvfb server_;
    pvtest::ChildProcess xclip_;
    pvtest::TempDir dir_;
    std::filesystem::path png_;
    std::vector<UInt8> pngBytes_;
    std::string oldDisplay_;
};

TEST_F(ScrapSelection, OurPngAndPrivateFlavoursReachAnotherProgram) {
    ASSERT_EQ(ClearCurrentScrap(), noErr);
    ASSERT_EQ(PutScrapFlavor(kScrapRefNone, FourCC("PNGf"), 0, Size(pngBytes_.size()), pngBytes_.data()), noErr);
    // Read as big-endian pairs this is 0, 0, 200, 300 (1 * 256 + 44), the height and width of the
    // picture.
    const UInt8 rect[8] = {0, 0, 0, 0, 0, 200, 1, 44};
    ASSERT_EQ(PutScrapFlavor(kScrapRefNone, FourCC("RECT"), 0, 8, rect), noErr);

    const std::string targets = XclipOut("TARGETS");
    EXPECT_NE(targets.find("image/png"), std::string::npos) << targets;
    EXPECT_NE(targets.find(pv::ui::selection::TargetOfFlavor(FourCC("RECT"))), std::string::npos) << targets;
    const std::string png = XclipOut("image/png");
    EXPECT_EQ(std::vector<UInt8>(png.begin(), png.end()), pngBytes_);
    const std::string own = XclipOut(pv::ui::selection::TargetOfFlavor(FourCC("RECT")));
    EXPECT_EQ(std::vector<UInt8>(own.begin(), own.end()), std::vector<UInt8>(rect, rect + 8));
    // Our own data is read back from the process, not through the server.
    EXPECT_EQ(Flavor(FourCC("RECT")).size(), 8u);
}

TEST_F(ScrapSelection, AnotherProgramsPngArrivesUnchanged) {
    ASSERT_EQ(ClearCurrentScrap(), noErr);  // we own the clipboard first
    XclipIn("image/png", png_);
    EXPECT_EQ(WaitForFlavor(FourCC("PNGf")), pngBytes_);
    // A new copy in our process takes the clipboard back.
    const char text[] = "ours";
    ASSERT_EQ(ClearCurrentScrap(), noErr);
    // The length 4 leaves out the terminating zero, which would otherwise reach xclip as a fifth
    // byte.
    ASSERT_EQ(PutScrapFlavor(kScrapRefNone, kScrapFlavorTypeText, 0, 4, text), noErr);
    EXPECT_EQ(XclipOut("UTF8_STRING"), "ours");
    EXPECT_TRUE(Flavor(FourCC("PNGf")).empty());
}

TEST_F(ScrapSelection, AnotherProgramsJpegArrivesUnchanged) {
    const auto jpeg = dir_.Path() / "small.jpg";
    ASSERT_TRUE(pvtest::RunProcess({"/usr/bin/convert", "-size", "16x8", "xc:orange", jpeg.string()}).Ok());
    ASSERT_EQ(ClearCurrentScrap(), noErr);
    XclipIn("image/jpeg", jpeg);
    EXPECT_EQ(WaitForFlavor(FourCC("JPEG")), ReadAll(jpeg));
    // A JPEG is passed on as it is and is not offered as a PNG too.
    EXPECT_TRUE(Flavor(FourCC("PNGf")).empty());
}

TEST_F(ScrapSelection, Utf8TextBothWays) {
    const std::string utf8 = "Grüße, Åsa — 日本 ✓";
    const std::u16string u16 = pv::text::Utf8ToUtf16(utf8);
    ASSERT_EQ(ClearCurrentScrap(), noErr);
    // The size counts bytes, two for each UTF-16 unit.
    ASSERT_EQ(PutScrapFlavor(kScrapRefNone, kScrapFlavorTypeUnicode, 0, Size(u16.size() * 2), u16.data()), noErr);
    EXPECT_EQ(XclipOut("UTF8_STRING"), utf8);
    EXPECT_EQ(XclipOut("text/plain;charset=utf-8"), utf8);

    // Mac Roman text of ours goes out as UTF-8 as well.
    const std::string roman = pv::text::Utf8ToMacRoman("Café");
    ASSERT_EQ(ClearCurrentScrap(), noErr);
    ASSERT_EQ(PutScrapFlavor(kScrapRefNone, kScrapFlavorTypeText, 0, Size(roman.size()), roman.data()), noErr);
    EXPECT_EQ(XclipOut("UTF8_STRING"), "Café");

    const std::string theirs = "Ærø — 東京 ✓ ü";
    const auto file = dir_.Path() / "text.txt";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // xclip reads it.
    std::ofstream(file) << theirs;
    XclipIn("UTF8_STRING", file);
    const std::vector<UInt8> units = WaitForFlavor(kScrapFlavorTypeUnicode);
    // The flavour arrives as bytes; two make one unit, copied in the machine's own byte order.
    std::u16string got(units.size() / 2, u'\0');
    if (!got.empty()) std::memcpy(got.data(), units.data(), got.size() * 2);
    EXPECT_EQ(pv::text::Utf16ToUtf8(got), theirs);
    // Read without another wait, so the Mac Roman text must be there as soon as the Unicode text
    // is.
    const std::vector<UInt8> mac = Flavor(kScrapFlavorTypeText);
    // Characters that Mac Roman lacks become one "?" each, not one per UTF-8 byte: two for 東京 and
    // one for ✓. The dash and the accented letters survive.
    EXPECT_EQ(pv::text::MacRomanToUtf8(std::string(mac.begin(), mac.end())), "Ærø — ?? ? ü");
}

TEST_F(ScrapSelection, PrivateFlavourOfAnotherProgramIsNotTaken) {
    const auto file = dir_.Path() / "fake.pict";
    std::ofstream(file, std::ios::binary) << std::string(64, '\x11');
    ASSERT_EQ(ClearCurrentScrap(), noErr);
    const char mine[] = "mine";
    // Our own PICT goes in first so that its disappearance shows the change of owner. With an
    // empty scrap the loop below would end at once and prove nothing.
    ASSERT_EQ(PutScrapFlavor(kScrapRefNone, FourCC("PICT"), 0, 4, mine), noErr);
    XclipIn(pv::ui::selection::TargetOfFlavor(FourCC("PICT")), file);
    // Once the other program owns the clipboard our scrap is replaced by
    // what it offers that we take: nothing.
    for (int i = 0; i < 100 && !Flavor(FourCC("PICT")).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Starts at a wrong value, so that the zero below must come from the call.
    UInt32 count = 99;
    EXPECT_EQ(GetScrapFlavorCount(kScrapRefNone, &count), noErr);
    EXPECT_EQ(count, 0u);
    Size size = 0;
    EXPECT_EQ(GetScrapFlavorSize(kScrapRefNone, FourCC("PICT"), &size), noTypeErr);
}

}  // namespace
