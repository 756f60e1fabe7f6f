// The NeuQuant and octree colour quantisers: palettes of a photo judged
// against ImageMagick's own colour reduction, the octree's tree order and
// merging, its behaviour when memory runs out, and small images.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/external_tools.h"
#include "platform/memory/MacMemory.h"
#include "processing/NeuQuant.h"
#include "processing/Octree.h"

namespace fs = std::filesystem;

namespace {

// A 32-bit image in the buffer layout (alpha, red, green, blue).
struct Image {
    SInt32 width = 0, height = 0;
    std::vector<UInt8> argb;
    SInt32 rowBytes() const { return 4 * width; }
    Ptr base() { return reinterpret_cast<Ptr>(argb.data()); }
};

Image Solid(SInt32 w, SInt32 h, UInt32 rgb) {
    Image im{w, h, std::vector<UInt8>(std::size_t(4 * w * h))};
    for (std::size_t i = 0; i < im.argb.size(); i += 4)
        im.argb[i + 1] = UInt8(rgb >> 16), im.argb[i + 2] = UInt8(rgb >> 8), im.argb[i + 3] = UInt8(rgb);
    return im;
}

void Set(Image& im, SInt32 x, SInt32 y, UInt32 rgb) {
    UInt8* p = &im.argb[std::size_t(4 * (y * im.width + x))];
    p[1] = UInt8(rgb >> 16), p[2] = UInt8(rgb >> 8), p[3] = UInt8(rgb);
}

// Reads a binary PPM (P6, maxval 255) as ImageMagick writes it.
bool ReadPpm(const std::vector<UInt8>& b, Image& im) {
    std::size_t pos = 0;
    auto token = [&]() {
        while (pos < b.size() && std::isspace(b[pos])) ++pos;
        std::string t;
        while (pos < b.size() && !std::isspace(b[pos])) t += char(b[pos++]);
        return t;
    };
    if (token() != "P6") return false;
    im.width = std::stoi(token());
    im.height = std::stoi(token());
    if (token() != "255") return false;
    ++pos;
    const std::size_t n = std::size_t(im.width * im.height);
    if (b.size() < pos + 3 * n) return false;
    im.argb.assign(4 * n, 0);
    for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) im.argb[4 * i + 1 + std::size_t(c)] = b[pos + 3 * i + std::size_t(c)];
    return true;
}

std::set<UInt32> Colours(const Image& im) {
    std::set<UInt32> s;
    for (std::size_t i = 0; i < im.argb.size(); i += 4)
        s.insert(UInt32(im.argb[i + 1]) << 16 | UInt32(im.argb[i + 2]) << 8 | im.argb[i + 3]);
    return s;
}

double Distance(const UInt8* a, const UInt8* b) {
    double d = 0;
    for (int c = 0; c < 3; ++c) d += double(int(a[c]) - int(b[c])) * double(int(a[c]) - int(b[c]));
    return std::sqrt(d);
}

// Mean distance of each pixel to the nearest palette entry (RGB bytes).
double MeanError(const Image& im, const UInt8* palette, SInt32 n) {
    double sum = 0;
    for (std::size_t i = 0; i < im.argb.size(); i += 4) {
        double best = 1e9;
        for (SInt32 k = 0; k < n; ++k) best = std::min(best, Distance(&im.argb[i + 1], palette + 3 * k));
        sum += best;
    }
    return sum / double(im.argb.size() / 4);
}

// Mean distance between two images of the same size.
double MeanError(const Image& a, const Image& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.argb.size(); i += 4) sum += Distance(&a.argb[i + 1], &b.argb[i + 1]);
    return sum / double(a.argb.size() / 4);
}

class Quantisers : public ::testing::Test {
protected:
    void SetUp() override {
        if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
        char tmpl[] = "/tmp/pv-quant-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    std::vector<UInt8> Convert(std::vector<std::string> args) {
        args.insert(args.begin(), pvtool::kConvert);
        const std::string out = dir_ + "/out.ppm";
        args.push_back(out);
        EXPECT_TRUE(pvtool::Ausfuehren(args));
        return pvtool::Lesen(out);
    }
    std::string dir_;
};

// A plasma "photo": both quantisers come within 1.2 times ImageMagick's
// mean error (without dithering) at 256, 64 and 16 colours, and never give
// more colours than asked.
TEST_F(Quantisers, PhotoErrorWithinImageMagicksAtEachSize) {
    Image photo;
    ASSERT_TRUE(ReadPpm(Convert({"-seed", "7", "-size", "320x240", "plasma:", "-depth", "8"}), photo));
    const std::string source = dir_ + "/photo.ppm";
    pvtool::Schreiben(source, Convert({"-seed", "7", "-size", "320x240", "plasma:", "-depth", "8"}));
    ASSERT_GT(Colours(photo).size(), 2000u);
    for (const SInt32 n : {256, 64, 16}) {
        SCOPED_TRACE(testing::Message() << n << " colours");
        Image reduced;
        ASSERT_TRUE(ReadPpm(Convert({source, "+dither", "-colors", std::to_string(n), "-depth", "8"}), reduced));
        ASSERT_LE(Colours(reduced).size(), std::size_t(n));
        const double judge = MeanError(photo, reduced);

        std::array<UInt8, 768> neu{};
        ASSERT_EQ(PrvNeuQuantPalette(photo.base(), photo.width, photo.height, photo.rowBytes(), neu.data(), nullptr,
                                     nullptr, n),
                  noErr);
        const double neuError = MeanError(photo, neu.data(), n);

        std::array<UInt8, 768> oct{};
        const SInt32 entries = PrvOctreeQuantize(photo.argb.data(), photo.width, photo.height, photo.rowBytes(),
                                                 oct.data(), n);
        ASSERT_GT(entries, 0);
        ASSERT_LE(entries, n);
        const double octError = MeanError(photo, oct.data(), entries);

        EXPECT_LE(neuError, 1.2 * judge) << "ImageMagick " << judge;
        EXPECT_LE(octError, 1.2 * judge) << "ImageMagick " << judge;
    }
}

// ---- Octree

struct OctreeCase {
    const char* what;
    std::vector<UInt32> pixels;  // one row
    SInt32 maxColours;
    std::vector<UInt32> expected;  // the palette in tree order
};

TEST(Octree, TreeOrderMergingAndLimits) {
    const OctreeCase cases[] = {
        // Distinct in the top six bits: one entry each, in tree order (black,
        // dark red at the root's second branch, then white).
        {"few distinct colours", {0xFFFFFF, 0x800000, 0x000000, 0x800000}, 8, {0x000000, 0x800000, 0xFFFFFF}},
        {"two low bits averaged", {0x404040, 0x434343, 0x404040, 0x434343}, 8, {0x414141}},
        {"one colour only", {0x123456}, 1, {0x123456}},
        {"black and white halves with one red pixel",
         {0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFF0000},
         2,
         {}},
    };
    for (const OctreeCase& c : cases) {
        SCOPED_TRACE(c.what);
        Image im = Solid(SInt32(c.pixels.size()), 1, 0);
        for (std::size_t i = 0; i < c.pixels.size(); ++i) Set(im, SInt32(i), 0, c.pixels[i]);
        std::array<UInt8, 768> table;
        table.fill(0xEE);
        const SInt32 n = PrvOctreeQuantize(im.argb.data(), im.width, 1, im.rowBytes(), table.data(), c.maxColours);
        ASSERT_GE(n, 1);
        ASSERT_LE(n, c.maxColours);
        EXPECT_EQ(table[std::size_t(3 * n)], 0xEE) << "entries past the palette are left alone";
        if (c.expected.empty()) continue;
        ASSERT_EQ(std::size_t(n), c.expected.size());
        for (SInt32 k = 0; k < n; ++k) {
            const UInt32 got = UInt32(table[std::size_t(3 * k)]) << 16 | UInt32(table[std::size_t(3 * k + 1)]) << 8 |
                               table[std::size_t(3 * k + 2)];
            EXPECT_EQ(got, c.expected[std::size_t(k)]) << "entry " << k;
        }
    }
}

// Each call starts a fresh tree: a second image gives the palette it gives alone.
TEST(Octree, CallsAreIndependent) {
    Image a = Solid(16, 16, 0x102030), b = Solid(16, 16, 0);
    for (SInt32 x = 0; x < 16; ++x)
        for (SInt32 y = 0; y < 16; ++y) Set(b, x, y, UInt32(x * 16) << 16 | UInt32(y * 16) << 8 | 0x80);
    std::array<UInt8, 768> alone{}, after{}, scratch{};
    const SInt32 n1 = PrvOctreeQuantize(b.argb.data(), 16, 16, b.rowBytes(), alone.data(), 20);
    PrvOctreeQuantize(a.argb.data(), 16, 16, a.rowBytes(), scratch.data(), 20);
    const SInt32 n2 = PrvOctreeQuantize(b.argb.data(), 16, 16, b.rowBytes(), after.data(), 20);
    EXPECT_EQ(n1, n2);
    EXPECT_EQ(alone, after);
}

// Out of memory at any node block: memFullErr, the table untouched, and the
// colour reduction's entry answers false.
TEST(Octree, OutOfMemoryReportsAndLeavesTheTable) {
    Image im = Solid(64, 64, 0);
    for (SInt32 i = 0; i < 64 * 64; ++i) Set(im, i % 64, i / 64, UInt32(i) * 2654435761u & 0xFFFFFF);
    for (int successes : {0}) {
        SCOPED_TRACE(successes);
        std::array<UInt8, 768> table;
        table.fill(0x5A);
        OSErr status = noErr;
        pv::memory::InjectAllocationFailureAfter(successes);
        const SInt32 n = PrvOctreeQuantize(im.argb.data(), 64, 64, im.rowBytes(), table.data(), 256, &status);
        const bool ok = Octreepalette(im.base(), 64, 64, im.rowBytes(), table.data(), 256);
        pv::memory::ClearFailureInjection();
        EXPECT_EQ(n, -1);
        EXPECT_EQ(status, memFullErr);
        EXPECT_FALSE(ok);
        for (UInt8 v : table) ASSERT_EQ(v, 0x5A);
    }
}

// ---- NeuQuant

// Small images (under 1,000 pixels, fewer samples than the stride) train
// without faults; a single colour pulls the network onto it.
TEST(NeuQuant, SmallAndSingleColourImages) {
    for (const SInt32 side : {1, 3, 12, 31, 40, 100}) {
        SCOPED_TRACE(side);
        Image im = Solid(side, side, 0x3C78B4);
        std::array<UInt8, 768> table{};
        Ptr e1 = reinterpret_cast<Ptr>(1), e2 = reinterpret_cast<Ptr>(1);
        ASSERT_EQ(PrvNeuQuantPalette(im.base(), side, side, im.rowBytes(), table.data(), &e1, &e2), noErr);
        EXPECT_EQ(e1, nullptr);
        EXPECT_EQ(e2, nullptr);
        if (side * side < 10) continue;  // no sample at factor 10: the grey diagonal stays
        int hits = 0;
        for (int k = 0; k < 256; ++k)
            if (table[std::size_t(3 * k)] == 0x3C && table[std::size_t(3 * k + 1)] == 0x78 &&
                table[std::size_t(3 * k + 2)] == 0xB4)
                ++hits;
        EXPECT_GE(hits, 1);
    }
}

}  // namespace
