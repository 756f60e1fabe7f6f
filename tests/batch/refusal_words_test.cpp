// The words of `pixvane -c` for files it refuses: a file that its first
// bytes show to be of a format Pixvane reads, but that then fails, is named
// damaged with its format; a header claiming a picture larger than any
// Pixvane opens says what it claims; a DDS surface of a kind the reader
// does not take says which kind. Each row is one file, run through the
// program itself.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "prefs/prefs_test_support.h"
#include "support/external_tools.h"
#include "support/process.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;

const fs::path kSaveAsPng = fs::path(PV_FIXTURES_DIR) / ".." / ".." / "examples" / "save-as-png.actions";

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Bytes that no format's header takes for anything.
Bytes Garbage(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = UInt8(i * 37 + 11);
    return b;
}
void Put32le(Bytes& b, std::size_t at, UInt32 v) {
    for (int k = 0; k < 4; ++k) b[at + std::size_t(k)] = UInt8(v >> (8 * k));
}
void Put32be(Bytes& b, UInt32 v) {
    for (int k = 3; k >= 0; --k) b.push_back(UInt8(v >> (8 * k)));
}

class RefusalWords : public pv::prefs::testing::PrefsStoreTest {
protected:
    struct Run {
        int status = -1;
        std::string out;
        std::vector<std::string> errors;  // the "error: " lines
    };
    Run Convert(const std::string& name, const Bytes& bytes) {
        const fs::path sources = fs::path(root_) / "sources";
        fs::create_directories(sources);
        const fs::path file = sources / name;
        pvtool::Schreiben(file, bytes);
        const fs::path destination = fs::path(root_) / ("out-" + name);
        fs::create_directories(destination);
        pvtest::ProcessOptions options;
        options.out = pvtest::Stream::Capture();
        options.err = pvtest::Stream::Null();
        const pvtest::ProcessResult result = pvtest::detail::RunProcessUncached(
            {std::string(PV_BINARY_DIR) + "/pixvane", "-c", kSaveAsPng.string(), file.string(), destination.string()},
            options);
        Run run;
        run.status = result.Exited() ? result.ExitCode() : 128 + WTERMSIG(result.status);
        run.out = result.out;
        std::istringstream in(run.out);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("error: ", 0) == 0) run.errors.push_back(line);
        EXPECT_TRUE(fs::is_empty(destination)) << name << ": nothing is written";
        return run;
    }
    // The run ends with status 1, and its first error line is `first`.
    void ExpectRefused(const std::string& name, const Bytes& bytes, const std::string& first) {
        SCOPED_TRACE(name);
        const Run run = Convert(name, bytes);
        EXPECT_EQ(run.status, 1) << run.out;
        ASSERT_FALSE(run.errors.empty()) << run.out;
        EXPECT_EQ(run.errors[0], "error: " + first) << run.out;
        EXPECT_EQ(run.out.find("not in a format Pixvane reads"), std::string::npos) << run.out;
    }
};

TEST_F(RefusalWords, AFileKnownByItsSignatureThatFailsIsNamedDamagedWithItsFormat) {
    Bytes sun;
    for (UInt32 v : {0x59A66A95u, 60000u, 60000u, 24u, 0u, 1u, 0u, 0u}) Put32be(sun, v);
    struct Row {
        const char* name;
        Bytes bytes;
        const char* format;
    } const rows[] = {
        {"huge.ras", Cat(sun, Bytes(2048, 0)), "Sun raster"},
        {"garbage.tga", Cat(Bytes{0, 0, 2}, Garbage(300)), "TGA"},
        {"garbage.pcx", Cat(Bytes{10, 5, 1, 8}, Garbage(300)), "PCX"},
        {"garbage.png", Cat(Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, Garbage(300)), "PNG"},
        {"garbage.tif", Cat(Bytes{'I', 'I', 42, 0}, Garbage(300)), "TIFF"},
        {"garbage.blp", Cat(Text("BLP2"), Garbage(300)), "BLP"},
        {"garbage.dds", Cat(Text("DDS "), Garbage(300)), "DDS"},
        {"garbage.cur", Cat(Bytes{0, 0, 2, 0, 1, 0}, Garbage(300)), "Windows cursor (CUR)"},
        {"garbage.ico", Cat(Bytes{0, 0, 1, 0, 1, 0}, Garbage(300)), "Windows icon (ICO)"},
        {"garbage.icns", Cat(Text("icns"), Garbage(300)), "Mac OS icon (ICNS)"},
        {"garbage.wmf", Cat(Bytes{0xD7, 0xCD, 0xC6, 0x9A}, Garbage(300)), "Windows metafile (WMF)"},
        {"garbage.dcm", Cat(Cat(Bytes(128, 0), Text("DICM")), Garbage(300)), "DICOM"},
    };
    for (const Row& r : rows)
        ExpectRefused(r.name, r.bytes,
                      std::string("The file ") + r.name + " is a " + r.format + " file, but it is damaged and cannot be read.");
}

// 60,000 x 60,000 pixels is more than the 32,000 x 32,000 the program opens:
// the message says what the file claims, not how much memory is left.
TEST_F(RefusalWords, AHeaderClaimingAPictureLargerThanAnyOpenedSaysWhatItClaims) {
    const std::string claims =
        " cannot be read: it claims a picture of 60,000 x 60,000 pixels, more than the 32,000 x 32,000 Pixvane "
        "opens: the file is damaged, or its picture too large to open";
    std::string fits;
    for (const char* card : {"SIMPLE  =                    T", "BITPIX  =                    8",
                             "NAXIS   =                    2", "NAXIS1  =                60000",
                             "NAXIS2  =                60000", "END"})
        fits += std::string(card) + std::string(80 - std::strlen(card), ' ');
    fits.resize(2880, ' ');
    struct Row {
        const char* name;
        Bytes bytes;
    };
    // An ILBM of 8 planes, ByteRun1, with 200 KB of body.
    Bytes ilbm = Text("ILBMBMHD");
    Put32be(ilbm, 20);
    for (UInt32 v : {60000u << 16 | 60000u, 0u}) Put32be(ilbm, v);
    for (UInt8 v : {UInt8(8), UInt8(0), UInt8(1), UInt8(0), UInt8(0), UInt8(0), UInt8(1), UInt8(1)}) ilbm.push_back(v);
    Put32be(ilbm, 60000u << 16 | 60000u);
    ilbm = Cat(Cat(ilbm, Text("CMAP")), Bytes{0, 0, 3, 0});
    ilbm.resize(ilbm.size() + 768, 0);
    ilbm = Cat(Cat(ilbm, Text("BODY")), Bytes{0, 3, 0x0D, 0x40});
    ilbm = Cat(ilbm, Garbage(200000));
    Bytes form = Text("FORM");
    Put32be(form, UInt32(ilbm.size()));
    std::vector<Row> rows = {
        {"big.iff", Cat(form, ilbm)},
        {"big.hdr", Cat(Text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 60000 +X 60000\n"), Bytes(4096, 0))},
        {"big.fits", Cat(Text(fits), Bytes(2880 * 4, 0))},
    };
    // A TIFF and a DPX made by ImageMagick, their sizes set to 60,000.
    const fs::path made = fs::path(root_) / "made";
    fs::create_directories(made);
    if (pvtool::AlleVorhanden({pvtool::kConvert, "/usr/bin/tiffset"})) {
        const fs::path tif = made / "big.tif";
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "64x64", "xc:red", tif.string()}, ""));
        for (const char* tag : {"256", "257"})
            ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/tiffset", "-s", tag, "60000", tif.string()}, ""));
        rows.push_back({"big.tif", pvtool::Lesen(tif)});
    }
    if (pvtool::Vorhanden(pvtool::kConvert)) {
        const fs::path dpx = made / "big.dpx";
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "64x64", "xc:red", dpx.string()}, ""));
        Bytes b = pvtool::Lesen(dpx);
        ASSERT_GT(b.size(), 780u);
        // Pixels a line and lines of the image element, in the file's byte order.
        const bool big = b[0] == 'S';
        for (std::size_t at : {std::size_t(772), std::size_t(776)}) {
            if (big) {
                Bytes v;
                Put32be(v, 60000);
                std::copy(v.begin(), v.end(), b.begin() + std::ptrdiff_t(at));
            } else {
                Put32le(b, at, 60000);
            }
        }
        rows.push_back({"big.dpx", b});
    }
    // JPEG 2000 code streams (bare and in a JP2 box) made by ImageMagick,
    // image and tile set to 60,000 x 60,000 (the JP2 header box too): the
    // reader would open them at a lower resolution, but their data hold none.
    for (const char* name : {"big.j2k", "big.jp2"}) {
        if (!pvtool::Vorhanden(pvtool::kConvert)) break;
        const fs::path jp2 = made / name;
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "64x64", "xc:red", jp2.string()}, ""));
        Bytes b = pvtool::Lesen(jp2);
        const auto put = [&b](std::size_t at, UInt32 v) {
            for (int k = 0; k < 4; ++k) b.at(at + std::size_t(k)) = UInt8(v >> (8 * (3 - k)));
        };
        const Bytes siz = {0xFF, 0x4F, 0xFF, 0x51};
        const auto at = std::search(b.begin(), b.end(), siz.begin(), siz.end());
        ASSERT_NE(at, b.end()) << name;
        const std::size_t s = std::size_t(at - b.begin()) + 8;  // Xsiz after Lsiz and Rsiz
        for (std::size_t field : {s, s + 4, s + 16, s + 20}) put(field, 60000);
        const Bytes ihdr = Text("ihdr");
        if (const auto h = std::search(b.begin(), b.end(), ihdr.begin(), ihdr.end()); h != b.end())
            for (std::size_t k : {std::size_t(4), std::size_t(8)}) put(std::size_t(h - b.begin()) + k, 60000);
        rows.push_back({name, b});
    }
    for (const Row& r : rows) ExpectRefused(r.name, r.bytes, std::string("The file ") + r.name + claims);
    // A side longer than any picture's: an OpenEXR window 8 million pixels wide.
    ExpectRefused("wide.exr",
                  pvtool::Lesen(fs::path(PV_FIXTURES_DIR) / "crashes" / "exrprobe" / "exr-piz-window-8-million-wide.exr"),
                  "The file wide.exr cannot be read: it claims a picture of 8,323,076 x 1 pixels, a side longer than "
                  "the 64,768 pixels a picture may have: the file is damaged");
}

// A DDS header of 128 bytes with the pixel format's flags (offset 80), its
// FourCC (84) and bits a pixel (88), 16 x 16 pixels, and data after it.
Bytes Dds(UInt32 flags, const char* fourcc, UInt32 bits, std::size_t data, UInt32 dxgi = 0) {
    Bytes b(128, 0);
    std::copy_n("DDS ", 4, b.begin());
    Put32le(b, 4, 124);
    Put32le(b, 8, 0x1007);
    Put32le(b, 12, 16);
    Put32le(b, 16, 16);
    Put32le(b, 76, 32);
    Put32le(b, 80, flags);
    if (fourcc) std::copy_n(fourcc, 4, b.begin() + 84);
    Put32le(b, 88, bits);
    if (dxgi) {
        Bytes x(20, 0);
        Put32le(x, 0, dxgi);
        Put32le(x, 4, 3);
        b.insert(b.end(), x.begin(), x.end());
    }
    b.resize(b.size() + data, 0x40);
    return b;
}

TEST_F(RefusalWords, ADdsSurfaceOfAKindNotReadSaysWhichKind) {
    struct Row {
        const char* name;
        Bytes bytes;
        const char* kind;
    } const rows[] = {
        {"bc7.dds", Dds(0x4, "DX10", 0, 256, 98), "DX10 (a DXGI format in the extended header, format 98)"},
        {"ati1.dds", Dds(0x4, "ATI1", 0, 128), "ATI1 (BC4, one channel)"},
        {"ati2.dds", Dds(0x4, "ATI2", 0, 256), "ATI2 (BC5, two channels)"},
        {"bc4u.dds", Dds(0x4, "BC4U", 0, 128), "BC4U (BC4, one channel)"},
        {"bc5u.dds", Dds(0x4, "BC5U", 0, 256), "BC5U (BC5, two channels)"},
        {"luminance.dds", Dds(0x20000, nullptr, 8, 256), "8-bit luminance"},
        {"luminance-alpha.dds", Dds(0x20001, nullptr, 16, 512), "16-bit luminance with alpha"},
    };
    for (const Row& r : rows)
        ExpectRefused(r.name, r.bytes,
                      std::string("The file ") + r.name + " cannot be read: it is a DDS file of a kind Pixvane does not read: " +
                          r.kind);
    // The kinds it reads are still read: 32-bit RGB and DXT1.
    for (const auto& [name, bytes] : {std::pair{"rgb32.dds", Dds(0x41, nullptr, 32, 16 * 16 * 4)},
                                      std::pair{"dxt1.dds", Dds(0x4, "DXT1", 0, 16 * 8)}}) {
        SCOPED_TRACE(name);
        const fs::path file = fs::path(root_) / name;
        pvtool::Schreiben(file, bytes);
        const fs::path out = fs::path(root_) / (std::string("read-") + name);
        fs::create_directories(out);
        const pvtest::ProcessResult result = pvtest::detail::RunProcessUncached(
            {std::string(PV_BINARY_DIR) + "/pixvane", "-c", kSaveAsPng.string(), file.string(), out.string()},
            {.out = pvtest::Stream::Capture(), .err = pvtest::Stream::Null()});
        EXPECT_EQ(result.ExitCode(), 0) << result.out;
        EXPECT_FALSE(fs::is_empty(out)) << result.out;
    }
}

}  // namespace
