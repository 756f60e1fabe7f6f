// HD Photo decoding through jxrlib: files made by JxrEncApp (BGR, RGB, grey,
// 48-bit RGB, lossy) decode to the pixels JxrDecApp writes for them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "codecs/HdPhoto.h"
#include "../platform/files_test_util.h"
#include "../support/external_tools.h"
#include "../support/test_paths.h"

namespace {

const char* const kJxrEnc = "/usr/bin/JxrEncApp";
const char* const kJxrDec = "/usr/bin/JxrDecApp";

// Samples of a binary PNM (8 bits), with its width, height and channels.
struct Pnm {
    int width = 0, height = 0, channels = 0;
    std::vector<UInt8> samples;
};

// Steps over the two magic bytes and reads three decimal numbers: width, height and the largest
// sample value, which is read only to get past it. The header may hold nothing but digits and
// white space up to the samples. A missing or empty file ends with zero sizes and no samples, so a
// caller's comparison fails instead of the reader.
Pnm ReadPnm(const std::string& path) {
    const std::vector<UInt8> f = pvtool::Lesen(path);
    Pnm p;
    std::size_t pos = 2;
    int fields[3] = {};
    for (int& v : fields) {
        while (pos < f.size() && (f[pos] == ' ' || f[pos] == '\n' || f[pos] == '\t' || f[pos] == '\r')) ++pos;
        while (pos < f.size() && f[pos] >= '0' && f[pos] <= '9') v = v * 10 + (f[pos++] - '0');
    }
    // Exactly one white space byte stands between the header and the samples. Skipping more would
    // swallow samples of value 10 or 32. For "P6\n37 21\n255\n", pos is 12 after the last digit
    // and the samples start at 13.
    ++pos;
    p.width = fields[0];
    p.height = fields[1];
    p.channels = f.size() > 1 && f[1] == '6' ? 3 : 1;
    // For an empty file pos is already 3, so it is held to the size and the range stays valid.
    p.samples.assign(f.begin() + std::ptrdiff_t(std::min(pos, f.size())), f.end());
    return p;
}

// Decodes in the constructor and owns the resulting GWorld until the destructor. Don't copy it:
// both copies would dispose of the same gw.
struct Decoded {
    bool ok = false;
    GWorldPtr gw = nullptr;
    SInt32 width = 0, height = 0, depth = 0, rx = 0, ry = 0;
    explicit Decoded(const std::string& path) { ok = WmpDecodeToGWorld(path.c_str(), &gw, width, height, depth, rx, ry); }
    ~Decoded() {
        if (gw) PrvDisposeGWorld(&gw);
    }
    // Red, green, blue of every pixel, row by row.
    std::vector<UInt8> Rgb() const {
        // Needs a decoded picture, so tests assert ok before calling this.
        std::vector<UInt8> v;
        PrvLockGWorld(gw);
        for (SInt32 y = 0; y < height; ++y) {
            // Rows are stepped by the GWorld's own row bytes, which may be more than 4 x width.
            const UInt8* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw)) + std::size_t(y) * PrvGetRowBytes(gw);
            // Each pixel is four bytes. Byte 0 is left out and bytes 1 to 3 are taken, the end
            // pointer being exclusive.
            for (SInt32 x = 0; x < width; ++x) v.insert(v.end(), p + 4 * x + 1, p + 4 * x + 4);
        }
        PrvUnlockGWorld(gw);
        return v;
    }
};

class HdPhotoTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!pvtool::Vorhanden(kJxrEnc) || !pvtool::Vorhanden(kJxrDec) || !pvtool::Vorhanden(pvtool::kConvert))
            GTEST_SKIP() << "JxrEncApp, JxrDecApp or ImageMagick missing";
    }
    // A failed encoder run is recorded but doesn't stop the test; the path is returned either way.
    std::string Make(const std::string& source, const std::string& name, const std::vector<std::string>& options) {
        const std::string out = home.path(name);
        std::vector<std::string> args{kJxrEnc, "-i", source, "-o", out};
        args.insert(args.end(), options.begin(), options.end());
        EXPECT_TRUE(pvtool::Ausfuehren(args)) << name;
        return out;
    }
    // JxrDecApp's decoding as RGB samples (grey files: each grey value three times).
    std::vector<UInt8> Judge(const std::string& jxr, const std::vector<std::string>& options = {}) {
        // Each call overwrites the same file, which is why the samples are read at once and
        // returned by value.
        const std::string pnm = home.path("judge.pnm");
        std::vector<std::string> args{kJxrDec, "-i", jxr, "-o", pnm};
        args.insert(args.end(), options.begin(), options.end());
        EXPECT_TRUE(pvtool::Ausfuehren(args));
        const Pnm p = ReadPnm(pnm);
        if (p.channels == 3) return p.samples;
        std::vector<UInt8> rgb;
        for (UInt8 g : p.samples) rgb.insert(rgb.end(), {g, g, g});
        return rgb;
    }
    pvtest::TempHome home;
};

TEST_F(HdPhotoTest, BgrAndRgbEncodingsGiveTheSamePixelsAsJxrDecApp) {
    // The blanks, brackets, semicolon and Ä put the handling of unusual paths under test too, in
    // the tools and in WmpDecodeToGWorld.
    const std::string bmp = home.path("picture (1) Ä.bmp"), ppm = home.path("picture.ppm");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "37x21", "-seed", "3", "plasma:fractal", "-type",
                                    "TrueColor", "bmp3:" + bmp}));
    // Converted from the BMP, so both encodings start from the same pixels and this file can serve
    // as the reference below.
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, bmp, ppm}));
    const std::string bgr = Make(bmp, "bgr Ä;(1).wdp", {"-c", "0"});
    const std::string rgb = Make(ppm, "rgb.wdp", {"-c", "9"});
    const std::string lossy = Make(bmp, "lossy.wdp", {"-c", "0", "-q", "0.6"});
    Decoded a(bgr), b(rgb), c(lossy);
    ASSERT_TRUE(a.ok);
    ASSERT_TRUE(b.ok);
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(a.width, 37);
    EXPECT_EQ(a.height, 21);
    EXPECT_EQ(a.depth, 32);
    // Red and blue swapped for one of the two channel orders would show here.
    EXPECT_EQ(a.Rgb(), b.Rgb());
    EXPECT_EQ(a.Rgb(), ReadPnm(ppm).samples);  // lossless: the picture itself
    EXPECT_EQ(a.Rgb(), Judge(bgr));
    // Lossy pixels differ from the source, so only JxrDecApp can judge them.
    EXPECT_EQ(c.Rgb(), Judge(lossy));
    // Resolution is given in hundredths: 96 x 100 = 9600.
    EXPECT_EQ(a.rx, 9600);  // JxrEncApp's 96 dpi
    EXPECT_EQ(a.ry, 9600);
}

// Lossless files of other sample layouts give the source picture (16-bit
// samples: their high byte, within 1 of ImageMagick's rounding to 8 bits).
TEST_F(HdPhotoTest, SampleLayoutsAndRowBytes) {
    struct Case {
        const char* size;
        bool grey;
        int depth;
        const char* format;
        // The expected values fit four bytes per pixel taken up to the next multiple of 64, with a
        // full 64 added when the length already is one: 60 gives 64, 64 gives 128, 132 gives 192.
        SInt32 rowBytes;
    };
    const Case cases[] = {
        {"15x9", true, 8, "2", 64},     // 8-bit grey; a width of 15 gives 64 row bytes
        {"16x9", true, 16, "3", 128},   // 16-bit grey; a width of 16 gives 128
        {"33x7", false, 16, "10", 192}, // 48-bit RGB
        {"33x7", false, 8, "22", 192},  // 32-bit BGRA
    };
    for (const Case& k : cases) {
        // JxrEncApp reads 16-bit samples from TIFF (its PNM reader keeps their
        // big-endian order), four-byte pixels from a 32-bit BMP.
        const bool bgra = k.format == std::string("22");
        const std::string source =
            home.path(std::string("source") + k.format + (bgra ? ".bmp" : k.depth == 16 ? ".tif" : ".pnm"));
        std::vector<std::string> make{pvtool::kConvert, "-size", k.size, "-seed", "5", "plasma:fractal", "-colorspace",
                                      k.grey ? "gray" : "sRGB", "-depth", std::to_string(k.depth)};
        if (bgra) make.insert(make.end(), {"-alpha", "set", "-define", "bmp:format=bmp4"});
        make.push_back(source);
        ASSERT_TRUE(pvtool::Ausfuehren(make));
        const std::string expected = home.path("expected.ppm");
        // Three samples per pixel even for a grey source, and no alpha, to match the layout of
        // Rgb().
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, source, "-alpha", "off", "-depth", "8", "-type", "TrueColor",
                                        "ppm:" + expected}));
        const std::vector<UInt8> want = ReadPnm(expected).samples;
        const std::string jxr = Make(source, std::string("x") + k.format + ".jxr", {"-c", k.format});
        UInt8* block = nullptr;
        SInt32 w = 0, h = 0, d = 0, rowBytes = 0, rx = 0, ry = 0;
        // Called directly because WmpDecodeToGWorld doesn't hand out the block's row bytes. The
        // block belongs to the caller, who frees it.
        ASSERT_TRUE(MyWMPDecode(jxr.c_str(), &block, w, h, d, rowBytes, rx, ry)) << k.format;
        EXPECT_EQ(rowBytes, k.rowBytes) << k.format;
        std::free(block);
        Decoded dec(jxr);
        ASSERT_TRUE(dec.ok);
        const std::vector<UInt8> got = dec.Rgb();
        ASSERT_EQ(got.size(), want.size()) << k.format;
        int worst = 0;
        for (std::size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::abs(int(got[i]) - int(want[i])));
        // A 16-bit sample 0x12FF has the high byte 18 but rounds to 19, hence the 1. Samples of 8
        // bits must match exactly.
        EXPECT_LE(worst, k.depth == 16 ? 1 : 0) << k.format;
    }
}

TEST_F(HdPhotoTest, MissingAndDamagedFilesFail) {
    Decoded missing(home.path("none.wdp"));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.gw, nullptr);
    EXPECT_EQ(missing.width, 0);
    const std::string notJxr = home.path("text.wdp");
    pvtool::Schreiben(notJxr, std::vector<UInt8>(300, 'x'));
    Decoded text(notJxr);
    EXPECT_FALSE(text.ok);
    // A file cut short after its header.
    const std::string bmp = home.path("cut.bmp");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "64x64", "gradient:red-blue", "-type", "TrueColor", "bmp3:" + bmp}));
    std::vector<UInt8> whole = pvtool::Lesen(Make(bmp, "whole.wdp", {"-c", "0"}));
    // Makes sure the resize really cuts; a shorter file would be padded with zeros instead.
    ASSERT_GT(whole.size(), 200u);
    whole.resize(200);
    const std::string cut = home.path("cut.wdp");
    pvtool::Schreiben(cut, whole);
    Decoded shortened(cut);
    // Either outcome is accepted for a cut file, but ok and gw must agree: a GWorld exists exactly
    // when the decode reports success.
    EXPECT_EQ(shortened.ok, shortened.gw != nullptr);
    // A file on which jxrlib itself faults is refused; the program goes on.
    Decoded faulting(std::string(PV_FIXTURES_DIR) + "/crashes/hdphoto/damaged-macroblock.wdp");
    // Getting this far is part of the check, since a fault that wasn't caught would have ended the
    // test program.
    EXPECT_FALSE(faulting.ok);
    EXPECT_EQ(faulting.gw, nullptr);
}

}  // namespace
