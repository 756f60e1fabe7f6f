// DXT blocks and DDS files: ImageMagick's DDS files (DXT1, DXT5 and
// uncompressed, with and without alpha) decode as ImageMagick decodes them,
// our DxtEncode blocks decode in ImageMagick as they do here, and the
// header rules (kinds, sizes, short data) hold; the blocks are libsquish's
// whatever the number of threads.
#include <gtest/gtest.h>
#include <squish.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "codecs/DxtCodec.h"
#include "foundation/WorkThreads.h"
#include "support/external_tools.h"
#include "support/temp_dir.h"

namespace {

std::vector<UInt8> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const std::vector<UInt8>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void Le32(std::vector<UInt8>& b, std::size_t at, UInt32 v) {
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = UInt8(v >> (8 * i));
}

// A 128-byte DDS header: FourCC (or none) and, for uncompressed data, the
// pitch and bit count.
std::vector<UInt8> DdsHeader(SInt32 w, SInt32 h, const char* fourcc, UInt32 pitch = 0, UInt32 bits = 0) {
    std::vector<UInt8> b(128, 0);
    std::memcpy(b.data(), "DDS ", 4);
    Le32(b, 4, 124);
    Le32(b, 8, 0x1007);
    Le32(b, 12, UInt32(h));
    Le32(b, 16, UInt32(w));
    Le32(b, 20, pitch);
    Le32(b, 76, 32);
    if (fourcc) {
        Le32(b, 80, 4);
        std::memcpy(b.data() + 84, fourcc, 4);
    } else {
        Le32(b, 80, bits == 32 ? 0x41 : 0x40);
        Le32(b, 88, bits);
        Le32(b, 92, 0xFF0000);
        Le32(b, 96, 0xFF00);
        Le32(b, 100, 0xFF);
        Le32(b, 104, bits == 32 ? 0xFF000000u : 0);
    }
    return b;
}

struct Decoded {
    SInt32 status = 0, width = 0, height = 0;
    SInt16 kind = 0;
    std::vector<UInt8> argb;  // width x height x 4, top row first
};

Decoded ReadDds(const std::vector<UInt8>& file) {
    Decoded d;
    GWorldPtr gw = nullptr;
    CTabHandle ctab = nullptr;
    d.status = DdsReadImage(file.data(), SInt32(file.size()), d.width, d.height, &gw, &ctab, d.kind);
    if (d.status == 1) {
        EXPECT_EQ(0, PrvIsGWorldLocked(gw));
        PrvLockGWorld(gw);
        const auto* base = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
        for (SInt32 y = 0; y < d.height; ++y)
            d.argb.insert(d.argb.end(), base + std::ptrdiff_t(PrvGetRowBytes(gw)) * y,
                          base + std::ptrdiff_t(PrvGetRowBytes(gw)) * y + 4 * d.width);
        PrvDisposeGWorld(&gw);
    }
    PrvDisposeCTab(&ctab);
    return d;
}

// The largest difference between our ARGB pixels and ImageMagick's RGBA
// decode of the file (alpha compared only when asked).
int LargestDifference(const std::vector<UInt8>& argb, const std::string& file, bool alpha) {
    std::string rgba;
    if (!pvtool::Ausfuehren({pvtool::kConvert, file + "[0]", "-depth", "8", "rgba:-"}, &rgba)) return 999;
    if (rgba.size() != argb.size()) return 1000;
    int worst = 0;
    for (std::size_t i = 0; i < argb.size(); i += 4) {
        for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(int(argb[i + 1 + k]) - int(UInt8(rgba[i + k]))));
        if (alpha) worst = std::max(worst, std::abs(int(argb[i]) - int(UInt8(rgba[i + 3]))));
    }
    return worst;
}

TEST(DxtDds, ImageMagickFilesDecodeAsImageMagickDecodesThem) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "no ImageMagick";
    pvtest::TempDir dir("pv-dds");
    const std::string opaque = (dir / "opaque.png").string(), clear = (dir / "alpha.png").string();
    // Sides that are not multiples of 4: partial edge blocks.
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "37x21", "-seed", "5", "plasma:fractal", opaque}));
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, opaque, "-alpha", "set", "-channel", "A", "-fx", "i/w",
                                    "+channel", clear}));
    struct Case {
        const std::string* source;
        const char* compression;
        SInt16 kind;
    };
    // ImageMagick writes an opaque image as DXT1 even when DXT5 is asked for.
    for (const Case& c : {Case{&opaque, "dxt1", 1}, Case{&opaque, "none", 255}, Case{&clear, "dxt1", 1},
                          Case{&clear, "dxt5", 5}, Case{&clear, "none", 255}}) {
        SCOPED_TRACE(*c.source + " " + c.compression);
        const std::string dds = (dir / (std::string(c.compression) + ".dds")).string();
        ASSERT_TRUE(pvtool::Ausfuehren(
            {pvtool::kConvert, *c.source, "-define", std::string("dds:compression=") + c.compression, dds}));
        const Decoded d = ReadDds(ReadAll(dds));
        ASSERT_EQ(1, d.status);
        EXPECT_EQ(c.kind, d.kind);
        EXPECT_EQ(37, d.width);
        EXPECT_EQ(21, d.height);
        EXPECT_LE(LargestDifference(d.argb, dds, c.source == &clear), 2);
    }
}

// Uncompressed surfaces are laid out by their pixel format (bit count, masks,
// alpha and luminance flags), not guessed from the pitch: 32-bit files that
// leave the pitch out, X8R8G8B8 without alpha, 8-bit luminance and 5-6-5
// decode as ImageMagick decodes them. Masks that put red in the low byte
// are followed (ImageMagick reads every 32-bit surface as blue, green, red,
// alpha, whatever its masks say).
TEST(DxtDds, UncompressedSurfacesFollowTheirPixelFormat) {
    const SInt32 w = 3, h = 2;
    const UInt8 rgba[6][4] = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0},
                              {10, 20, 30, 255}, {200, 100, 50, 64}, {255, 255, 255, 255}};
    struct Case {
        const char* name;
        UInt32 flags, bits, masks[4];
        bool pitch, judged, alpha;
    };
    const Case cases[] = {
        {"bgra-no-pitch", 0x41, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000u}, false, true, true},
        {"bgrx", 0x40, 32, {0xFF0000, 0xFF00, 0xFF, 0}, true, true, false},
        {"luminance", 0x20000, 8, {0xFF, 0, 0, 0}, true, true, false},
        {"r5g6b5", 0x40, 16, {0xF800, 0x7E0, 0x1F, 0}, true, true, false},
        {"abgr", 0x41, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000u}, true, false, true},
    };
    pvtest::TempDir dir("pv-dds-plain");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<UInt8> file = DdsHeader(w, h, nullptr, c.pitch ? UInt32(w) * c.bits / 8 : 0, c.bits);
        if (!c.pitch) Le32(file, 8, 0x1007);
        Le32(file, 80, c.flags);
        for (int k = 0; k < 4; ++k) Le32(file, 92 + 4 * std::size_t(k), c.masks[k]);
        for (const auto& p : rgba) {
            UInt32 v = 0;
            if (c.bits == 8) {
                v = UInt32((p[0] * 30 + p[1] * 59 + p[2] * 11) / 100);
            } else {
                for (int k = 0; k < 4; ++k) {
                    if (!c.masks[k]) continue;
                    const int shift = std::countr_zero(c.masks[k]);
                    const UInt32 top = c.masks[k] >> shift;
                    v |= (UInt32(p[k]) * top / 255) << shift;
                }
            }
            for (UInt32 i = 0; i < c.bits / 8; ++i) file.push_back(UInt8(v >> (8 * i)));
        }
        const Decoded d = ReadDds(file);
        ASSERT_EQ(1, d.status);
        EXPECT_EQ(255, d.kind);
        if (c.judged && pvtool::Vorhanden(pvtool::kConvert)) {
            const std::string path = (dir / (std::string(c.name) + ".dds")).string();
            WriteAll(path, file);
            EXPECT_EQ(0, LargestDifference(d.argb, path, c.alpha));
        }
        if (c.bits == 32) {
            for (std::size_t i = 0; i < 6; ++i) {
                EXPECT_EQ(rgba[i][0], d.argb[4 * i + 1]);
                EXPECT_EQ(rgba[i][2], d.argb[4 * i + 3]);
                EXPECT_EQ(c.alpha ? rgba[i][3] : 0, d.argb[4 * i]);
            }
        }
    }
    // Layouts this reader does not know (64-bit and floating-point surfaces)
    // are not read as 24 or 32 bits.
    std::vector<UInt8> wide = DdsHeader(1, 1, nullptr, 8, 64);
    wide.resize(128 + 8);
    EXPECT_EQ(0, ReadDds(wide).status);
}

TEST(DxtDds, OurBlocksDecodeInImageMagick) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "no ImageMagick";
    pvtest::TempDir dir("pv-dxt");
    const SInt32 w = 24, h = 16;
    std::vector<UInt8> argb(std::size_t(w) * h * 4);
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) {
            UInt8* p = &argb[(std::size_t(y) * w + std::size_t(x)) * 4];
            p[0] = UInt8(255 - 10 * x);
            p[1] = UInt8(x * 10);
            p[2] = UInt8(y * 15);
            p[3] = UInt8((x + y) * 5);
        }
    struct Case {
        SInt32 method;
        const char* fourcc;
        int kind;
    };
    for (const Case& c : {Case{1, "DXT1", 1}, Case{2, "DXT3", 3}, Case{3, "DXT5", 5}}) {
        SCOPED_TRACE(c.fourcc);
        // DXT1 keeps one bit of alpha (colours under half alpha become
        // transparent black): its source is opaque.
        std::vector<UInt8> source = argb;
        if (c.kind == 1)
            for (std::size_t i = 0; i < source.size(); i += 4) source[i] = 255;
        // The writer's header and room for the blocks.
        std::vector<UInt8> file = pv::dxt::Ddsdatei(w, h, c.kind);
        const std::size_t n = pv::dxt::Blockbytes(w, h, c.kind);
        EXPECT_EQ(std::size_t(c.method < 2 ? w * h / 2 : w * h), n);
        ASSERT_EQ(128 + n, file.size());
        EXPECT_EQ(0, std::memcmp(file.data() + 84, c.fourcc, 4));
        // The header's fields by the layout: its size 124; the flags that
        // every file carries (caps, height, width, pixel format); height and
        // width; the pixel format's size 32 and its FourCC flag.
        auto le32 = [&](std::size_t at) {
            return UInt32(file[at]) | UInt32(file[at + 1]) << 8 | UInt32(file[at + 2]) << 16 | UInt32(file[at + 3]) << 24;
        };
        EXPECT_EQ(le32(4), 124u);
        EXPECT_EQ(le32(8) & 0x1007u, 0x1007u);
        EXPECT_EQ(le32(12), UInt32(h));
        EXPECT_EQ(le32(16), UInt32(w));
        EXPECT_EQ(le32(76), 32u);
        EXPECT_EQ(le32(80), 4u);
        DxtEncode(source.data(), w * 4, w, h, file.data() + 128, c.method);
        const std::string path = (dir / (std::string(c.fourcc) + ".dds")).string();
        WriteAll(path, file);
        const Decoded d = ReadDds(file);
        ASSERT_EQ(1, d.status);
        EXPECT_LE(LargestDifference(d.argb, path, c.kind != 1), 2);
        // And near the source: block compression loses little on smooth ramps.
        int far = 0;
        for (std::size_t i = 0; i < argb.size(); i += 4)
            for (int k = 0; k < 4; ++k) far += std::abs(int(d.argb[i + std::size_t(k)]) - int(source[i + std::size_t(k)])) > 24;
        EXPECT_EQ(0, far);
    }
    // Another method writes nothing.
    std::vector<UInt8> untouched(256, 0x5A);
    DxtEncode(argb.data(), w * 4, 8, 8, untouched.data(), 7);
    EXPECT_EQ(std::vector<UInt8>(256, 0x5A), untouched);
}

TEST(DxtDds, HeaderKindsAndSizes) {
    // DXT2 and DXT4 are refused; DXT7 is accepted with nothing decoded.
    for (const char* other : {"DXT2", "DXT4", "ATI2"}) {
        std::vector<UInt8> file = DdsHeader(4, 4, other);
        file.resize(128 + 16);
        EXPECT_EQ(0, ReadDds(file).status) << other;
    }
    std::vector<UInt8> seven = DdsHeader(4, 4, "DXT7");
    const Decoded d7 = ReadDds(seven);
    EXPECT_EQ(1, d7.status);
    EXPECT_EQ(7, d7.kind);

    // Uncompressed 24-bit: exactly the pixels is enough, one byte fewer is not.
    const SInt32 w = 5, h = 3;
    std::vector<UInt8> rgb = DdsHeader(w, h, nullptr, 3 * w, 24);
    for (SInt32 i = 0; i < w * h * 3; ++i) rgb.push_back(UInt8(i));
    const Decoded d24 = ReadDds(rgb);
    ASSERT_EQ(1, d24.status);
    EXPECT_EQ(255, d24.kind);
    EXPECT_EQ(0, d24.argb[4]);   // no alpha: 0
    EXPECT_EQ(5, d24.argb[5]);   // pixel 1 is bytes 3, 4, 5: red is the third
    EXPECT_EQ(3, d24.argb[7]);
    rgb.pop_back();
    EXPECT_NE(1, ReadDds(rgb).status);

    // Uncompressed 32-bit: bytes 10, 20, 30, 40 are alpha 40, red 30, green 20, blue 10.
    std::vector<UInt8> rgba = DdsHeader(1, 1, nullptr, 4, 32);
    for (UInt8 v : {10, 20, 30, 40}) rgba.push_back(v);
    const Decoded d32 = ReadDds(rgba);
    ASSERT_EQ(1, d32.status);
    EXPECT_EQ((std::vector<UInt8>{40, 30, 20, 10}), d32.argb);

    // Compressed data shorter than its blocks is refused, never read past.
    for (const char* fourcc : {"DXT1", "DXT3", "DXT5"}) {
        std::vector<UInt8> file = DdsHeader(64, 64, fourcc);
        file.resize(128 + pv::dxt::Blockbytes(64, 64, fourcc[3] - '0') - 1);
        EXPECT_NE(1, ReadDds(file).status) << fourcc;
    }
    // Not DDS, a negative side, a header size past the end, a huge surface.
    std::vector<UInt8> wrong = DdsHeader(4, 4, "DXT1");
    wrong[0] = 'X';
    EXPECT_EQ(0, ReadDds(wrong).status);
    std::vector<UInt8> negative = DdsHeader(4, 4, "DXT1");
    Le32(negative, 12, 0xFFFFFFF0u);
    negative.resize(200);
    EXPECT_EQ(0, ReadDds(negative).status);
    std::vector<UInt8> farHeader = DdsHeader(4, 4, "DXT1");
    Le32(farHeader, 4, 0xFFFFFFF0u);
    EXPECT_NE(1, ReadDds(farHeader).status);
    std::vector<UInt8> huge = DdsHeader(65536, 65536, nullptr, 3 * 65536, 24);
    EXPECT_NE(1, ReadDds(huge).status);
    EXPECT_NE(1, ReadDds(std::vector<UInt8>(100, 0)).status);
}

TEST(DxtDds, DecodersRowsOrderAndCheckedLength) {
    const SInt32 w = 4, h = 8;
    std::vector<UInt8> argb(std::size_t(w) * h * 4);
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) {
            UInt8* p = &argb[(std::size_t(y) * w + std::size_t(x)) * 4];
            p[0] = 255, p[1] = UInt8(y * 30), p[2] = UInt8(y * 30), p[3] = UInt8(y * 30);
        }
    std::vector<UInt8> blocks(pv::dxt::Blockbytes(w, h, 5));
    DxtEncode(argb.data(), w * 4, w, h, blocks.data(), 3);
    std::vector<UInt8> down(argb.size()), up(argb.size());
    DxtDecodeDXT5(blocks.data(), reinterpret_cast<Ptr>(down.data()), w, h, w * 4, false);
    DxtDecodeDXT5(blocks.data(), reinterpret_cast<Ptr>(up.data()), w, h, w * 4, true);
    for (SInt32 y = 0; y < h; ++y)
        EXPECT_EQ(0, std::memcmp(&down[std::size_t(y) * w * 4], &up[std::size_t(h - 1 - y) * w * 4], std::size_t(w) * 4));
    EXPECT_NEAR(210, down[std::size_t(7) * w * 4 + 1], 8);  // the last row is the lightest

    std::vector<UInt8> checked(argb.size(), 0);
    EXPECT_FALSE(DxtDecode(5, blocks.data(), blocks.size() - 1, reinterpret_cast<Ptr>(checked.data()), w, h, w * 4, false));
    EXPECT_EQ(std::vector<UInt8>(argb.size(), 0), checked);
    EXPECT_FALSE(DxtDecode(2, blocks.data(), blocks.size(), reinterpret_cast<Ptr>(checked.data()), w, h, w * 4, false));
    EXPECT_TRUE(DxtDecode(5, blocks.data(), blocks.size(), reinterpret_cast<Ptr>(checked.data()), w, h, w * 4, false));
    EXPECT_EQ(down, checked);
}

TEST(DxtDds, BandsOnThreadsGiveTheSameBlocksAndPixels) {
    // Large enough to be spread over threads; sides not whole blocks.
    const SInt32 w = 521, h = 507;
    std::vector<UInt8> argb(std::size_t(w) * h * 4);
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x)
            for (int k = 0; k < 4; ++k)
                argb[(std::size_t(y) * w + std::size_t(x)) * 4 + std::size_t(k)] = UInt8((x / 3) * 29 + (y / 2) * 53 + k * 71);
    for (int kind : {1, 5}) {
        SCOPED_TRACE(kind);
        std::vector<UInt8> blocks[2], pixels[2];
        for (int i = 0; i < 2; ++i) {
            pv::threads::Arbeitsthreadssetzen(i == 0 ? 1 : 5);
            blocks[i].assign(pv::dxt::Blockbytes(w, h, kind), 0);
            DxtEncode(argb.data(), w * 4, w, h, blocks[i].data(), kind == 1 ? 1 : 3);
            pixels[i].assign(argb.size(), 0);
            EXPECT_TRUE(DxtDecode(kind, blocks[i].data(), blocks[i].size(), reinterpret_cast<Ptr>(pixels[i].data()), w,
                                  h, w * 4, false));
        }
        pv::threads::Arbeitsthreadssetzen(0);
        EXPECT_TRUE(blocks[0] == blocks[1]);
        EXPECT_TRUE(pixels[0] == pixels[1]);
        // The same blocks as libsquish's whole-image call on the pixels as
        // red, green, blue, alpha (the edge blocks included).
        std::vector<UInt8> rgba(argb.size());
        for (std::size_t i = 0; i < argb.size(); i += 4)
            for (int k = 0; k < 4; ++k) rgba[i + std::size_t(k)] = argb[i + std::size_t((k + 1) % 4)];
        std::vector<UInt8> reference(blocks[0].size(), 0);
        squish::CompressImage(rgba.data(), w, h, reference.data(),
                              (kind == 1 ? squish::kDxt1 : squish::kDxt5) | squish::kColourRangeFit);
        EXPECT_TRUE(blocks[0] == reference);
    }
}

}  // namespace
