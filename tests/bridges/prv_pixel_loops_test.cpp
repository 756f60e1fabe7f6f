#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvPixelLoops.h"
#include "processing/NeuQuant.h"
#include "support/external_tools.h"
#include "support/temp_dir.h"

namespace {

// A pixel buffer disposed of at the end of the test, with byte access.
struct Buffer {
    GWorldPtr gw = nullptr;
    Buffer(SInt32 w, SInt32 h, SInt16 depth = 32) { EXPECT_EQ(PrvNewGWorld(&gw, w, h, depth, nullptr), noErr); }
    ~Buffer() { PrvDisposeGWorld(&gw); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    UInt8* At(SInt32 x, SInt32 y) {
        pv::bridges::GWorldLock lock(gw);
        return reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw)) + std::size_t(PrvGetRowBytes(gw)) * std::size_t(y) +
               std::size_t(x) * std::size_t(PrvGetPixelDepth(gw) / 8);
    }
    void Set(SInt32 x, SInt32 y, std::array<UInt8, 4> argb) { std::memcpy(At(x, y), argb.data(), 4); }
    std::array<UInt8, 4> Get(SInt32 x, SInt32 y) {
        std::array<UInt8, 4> v{};
        std::memcpy(v.data(), At(x, y), 4);
        return v;
    }
};

using Px = std::array<UInt8, 4>;

// Repeatable pseudo-random bytes.
struct Noise {
    unsigned seed;
    UInt8 Next() {
        seed = seed * 1664525u + 1013904223u;
        return UInt8(seed >> 24);
    }
};

void Fill(Buffer& b, SInt32 w, SInt32 h, unsigned seed) {
    Noise n{seed};
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) b.Set(x, y, {n.Next(), n.Next(), n.Next(), n.Next()});
}

// The colour bytes of a buffer as a binary PPM.
std::vector<UInt8> Ppm(Buffer& b, SInt32 w, SInt32 h) {
    const std::string head = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    std::vector<UInt8> out(head.begin(), head.end());
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x)
            for (int c = 1; c < 4; ++c) out.push_back(b.At(x, y)[c]);
    return out;
}

// The pixels of a binary PPM (maxval 255) as red, green, blue bytes.
std::vector<UInt8> PpmPixels(const std::vector<UInt8>& f, SInt32 w, SInt32 h) {
    std::size_t pos = 0;
    for (int fields = 0; fields < 4; ++fields) {
        while (pos < f.size() && std::isspace(f[pos])) ++pos;
        while (pos < f.size() && !std::isspace(f[pos])) ++pos;
    }
    ++pos;
    if (f.size() < pos + std::size_t(3 * w * h)) return {};
    return std::vector<UInt8>(f.begin() + long(pos), f.begin() + long(pos) + 3 * w * h);
}

class PixelLoopsByImageMagick : public ::testing::Test {
protected:
    void SetUp() override {
        if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
        ASSERT_TRUE(dir_.Made());
    }
    // ImageMagick's red, green, blue of the inputs run through `arguments`.
    std::vector<UInt8> Judge(const std::vector<std::vector<UInt8>>& inputs, const std::vector<std::string>& arguments,
                             SInt32 w, SInt32 h) {
        std::vector<std::string> argv{pvtool::kConvert};
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const auto p = dir_ / ("in" + std::to_string(i) + ".ppm");
            pvtool::Schreiben(p, inputs[i]);
            argv.push_back(p.string());
        }
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const auto out = dir_ / "out.ppm";
        argv.insert(argv.end(), {"-depth", "8", "ppm:" + out.string()});
        EXPECT_TRUE(pvtool::Ausfuehren(argv));
        return PpmPixels(pvtool::Lesen(out), w, h);
    }
    pvtest::TempDir dir_{"pv-pixelloops"};
};

constexpr SInt32 kW = 24, kH = 10;

// The calculator against ImageMagick's -fx with the same integer steps
// (u, v are the bytes / 255; floor(u * 255 + 0.5) is the byte) and, for
// lighter and darker, its own compose operators. The alpha byte is judged
// by the same formula computed by hand.
TEST_F(PixelLoopsByImageMagick, CalculatorAgreesOnEveryOperation) {
    struct Case {
        SInt32 operation, factor, offset;
        std::vector<std::string> im;  // ImageMagick's arguments
    };
    const std::string A = "floor(u*255+0.5)", B = "floor(v*255+0.5)";
    auto fx = [](const std::string& value) {
        return std::vector<std::string>{"-fx", "min(255,max(0,floor(" + value + ")))/255"};
    };
    const Case cases[] = {
        {kPrvCalcAdd, 1000, 0, fx("(1000*(" + A + "+" + B + "))/1000")},
        {kPrvCalcAdd, 500, 3000, fx("(3000+500*(" + A + "+" + B + "))/1000")},
        {kPrvCalcSubtract, 1500, 10000,
         fx(A + ">=" + B + " ? (10000+1500*(" + A + "-" + B + "))/1000 : 10000/1000")},
        {kPrvCalcMultiply, 20, 0, fx("(20*" + A + "*" + B + ")/1000")},
        {kPrvCalcDivide, 64000, 0, fx(B + "==0 ? 64*" + A + " : (floor(64000*" + A + "/" + B + "))/1000")},
        {kPrvCalcAnd, 1000, 0, fx("(" + A + "&" + B + ")")},
        {kPrvCalcOr, 1000, 0, fx("(" + A + "|" + B + ")")},
        {kPrvCalcLighter, 1000, 0, {"-compose", "Lighten", "-composite"}},
        {kPrvCalcDarker, 1000, 0, {"-compose", "Darken", "-composite"}},
        {kPrvCalcSecond, 800, 20000, fx("(20000+800*" + B + ")/1000")},
    };
    Buffer a(kW, kH), b(kW, kH), r(kW, kH);
    Fill(a, kW, kH, 1);
    Fill(b, kW, kH, 2);
    b.Set(3, 4, {0, 0, 0, 0});  // division by zero
    const auto ppmA = Ppm(a, kW, kH), ppmB = Ppm(b, kW, kH);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        PrvImageCalculate(a.gw, b.gw, r.gw, c.operation, c.factor, c.offset);
        std::vector<UInt8> judged =
            c.operation == kPrvCalcLighter || c.operation == kPrvCalcDarker
                ? Judge({ppmB, ppmA}, c.im, kW, kH)  // compose: the second image is the one drawn on
                : Judge({ppmA, ppmB}, c.im, kW, kH);
        ASSERT_EQ(judged.size(), std::size_t(3 * kW * kH));
        int differences = 0;
        for (SInt32 y = 0; y < kH; ++y)
            for (SInt32 x = 0; x < kW; ++x)
                for (int k = 0; k < 3; ++k)
                    if (r.At(x, y)[k + 1] != judged[std::size_t(3 * (y * kW + x) + k)]) ++differences;
        EXPECT_EQ(differences, 0);
        // The alpha byte takes part like the others.
        const SInt64 pa = a.At(5, 5)[0], pb = b.At(5, 5)[0];
        if (c.operation == kPrvCalcAdd) {
            EXPECT_EQ(r.At(5, 5)[0], std::min<SInt64>(255, (c.offset + c.factor * (pa + pb)) / 1000));
        }
    }
}

// The Part's own examples and the cases ImageMagick cannot express (exclusive
// or, results below zero, factors that would overflow 32 bits), one pixel
// each: (a, b) in every byte.
TEST(PrvImageCalculate, HandComputedBytes) {
    struct Case {
        SInt32 operation, factor, offset;
        UInt8 a, b, expected;
    };
    const Case cases[] = {
        {kPrvCalcAdd, 1000, 0, 200, 100, 255},
        {kPrvCalcAdd, 500, 0, 200, 100, 150},
        {kPrvCalcSubtract, 1000, 0, 50, 80, 0},
        {kPrvCalcSubtract, 1000, 7000, 50, 80, 7},
        {kPrvCalcDivide, 1000, 0, 90, 0, 90},
        {kPrvCalcDivide, 1000, 0, 90, 4, 22},
        {kPrvCalcLighter, 1000, 20000, 10, 200, 220},
        {kPrvCalcXor, 1000, 0, 0xF0, 0x3C, 0xCC},
        {kPrvCalcXor, 2000, 0, 0x0F, 0x3C, 0x66},
        {kPrvCalcAdd, 1000, -100000, 50, 20, 0},         // below zero gives 0
        {kPrvCalcMultiply, 100000000, 0, 255, 255, 255},  // no wrap in 32 bits
        {kPrvCalcDarker, 1000, 0, 10, 200, 10},
        {kPrvCalcSecond, 1000, 0, 10, 200, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.operation << " " << c.factor << " " << c.offset);
        Buffer a(2, 2), b(2, 2), r(2, 2);
        for (SInt32 i = 0; i < 4; ++i) {
            a.Set(i % 2, i / 2, {c.a, c.a, c.a, c.a});
            b.Set(i % 2, i / 2, {c.b, c.b, c.b, c.b});
        }
        PrvImageCalculate(a.gw, b.gw, r.gw, c.operation, c.factor, c.offset);
        EXPECT_EQ(r.Get(1, 1), (Px{c.expected, c.expected, c.expected, c.expected}));
    }
}

// 8-bit buffers combine byte by byte; buffers of other sizes only over the
// shared area; mixed depths, depths below 8 and unknown operations change
// nothing.
TEST(PrvImageCalculate, SizesAndDepths) {
    Buffer a(5, 3, 8), b(5, 3, 8), r(5, 3, 8);
    for (SInt32 x = 0; x < 5; ++x) a.At(x, 1)[0] = UInt8(10 * x), b.At(x, 1)[0] = 7;
    PrvImageCalculate(a.gw, b.gw, r.gw, kPrvCalcAdd, 1000, 0);
    for (SInt32 x = 0; x < 5; ++x) EXPECT_EQ(r.At(x, 1)[0], 10 * x + 7);

    Buffer big(6, 6), small(3, 2), out(6, 6);
    Fill(big, 6, 6, 3);
    for (SInt32 y = 0; y < 2; ++y)
        for (SInt32 x = 0; x < 3; ++x) small.Set(x, y, {1, 2, 3, 4});
    out.Set(4, 4, {9, 9, 9, 9});
    PrvImageCalculate(big.gw, small.gw, out.gw, kPrvCalcSecond, 1000, 0);
    EXPECT_EQ(out.Get(2, 1), (Px{1, 2, 3, 4}));
    EXPECT_EQ(out.Get(4, 4), (Px{9, 9, 9, 9}));

    Buffer one(4, 4, 1), other(4, 4, 1), res(4, 4, 1), grey(4, 4, 8);
    one.At(0, 0)[0] = 0xAA, other.At(0, 0)[0] = 0x55;
    PrvImageCalculate(one.gw, other.gw, res.gw, kPrvCalcOr, 1000, 0);
    EXPECT_EQ(res.At(0, 0)[0], 0);
    PrvImageCalculate(big.gw, big.gw, grey.gw, kPrvCalcAdd, 1000, 0);
    EXPECT_EQ(grey.At(0, 0)[0], 0);
    PrvImageCalculate(big.gw, big.gw, out.gw, 11, 1000, 0);
    EXPECT_EQ(out.Get(4, 4), (Px{9, 9, 9, 9}));
}

// Channel swaps and "move into red" against ImageMagick's channel
// operators; optimise blue against -fx with the same formula.
TEST_F(PixelLoopsByImageMagick, ChannelEffectsAgree) {
    const std::string lum = "floor((30*floor(r*255+0.5)+59*floor(g*255+0.5)+11*floor(b*255+0.5))/100)/255";
    const std::string s = "(r+g)";
    // ImageMagick reads "x/-2.5" otherwise than C does: the same divisor as 1 - s / 2.5.
    const std::string blue = "((0.5*" + s + "-b)/((1-" + s + "/2.5)*9)+b)*255";
    struct Case {
        const char* name;
        void (*effect)(GWorldPtr);
        std::vector<std::string> im;
    };
    const Case cases[] = {
        {"swap red green", [](GWorldPtr gw) { PrvSwapChannels(gw, 0); }, {"-separate", "-swap", "0,1", "-combine"}},
        {"swap red blue", [](GWorldPtr gw) { PrvSwapChannels(gw, 1); }, {"-separate", "-swap", "0,2", "-combine"}},
        {"swap green blue", [](GWorldPtr gw) { PrvSwapChannels(gw, 2); }, {"-separate", "-swap", "1,2", "-combine"}},
        {"move into red", PrvMoveIntoRed, {"-channel", "R", "-fx", lum, "-channel", "GB", "-evaluate", "set", "0"}},
        {"optimise blue", PrvOptimizeBlue,
         {"-channel", "B", "-fx", "min(255,max(0,floor(" + blue + ")))/255"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Buffer img(kW, kH);
        Fill(img, kW, kH, 7);
        img.Set(0, 0, {0, 255, 255, 0});  // s = 2: the divisor's smallest value
        img.Set(1, 0, {0, 0, 0, 255});
        const Px alpha{img.Get(2, 2)};
        const std::vector<UInt8> judged = Judge({Ppm(img, kW, kH)}, c.im, kW, kH);
        ASSERT_EQ(judged.size(), std::size_t(3 * kW * kH));
        c.effect(img.gw);
        int differences = 0;
        for (SInt32 y = 0; y < kH; ++y)
            for (SInt32 x = 0; x < kW; ++x)
                for (int k = 0; k < 3; ++k)
                    if (img.At(x, y)[k + 1] != judged[std::size_t(3 * (y * kW + x) + k)]) ++differences;
        EXPECT_EQ(differences, 0);
        EXPECT_EQ(img.Get(2, 2)[0], alpha[0]);  // alpha untouched
    }
}

TEST(PrvChannelEffects, HandComputedPixels) {
    Buffer img(2, 1);
    img.Set(0, 0, {0, 10, 20, 30});
    PrvSwapChannels(img.gw, 1);
    EXPECT_EQ(img.Get(0, 0), (Px{0, 30, 20, 10}));
    PrvSwapChannels(img.gw, 5);
    PrvSwapChannels(img.gw, -1);
    EXPECT_EQ(img.Get(0, 0), (Px{0, 30, 20, 10}));

    img.Set(0, 0, {0, 100, 200, 50});
    PrvMoveIntoRed(img.gw);
    EXPECT_EQ(img.Get(0, 0), (Px{0, 153, 0, 0}));

    // Grey stays grey under optimise blue: s = 2 g, (g - g) / x + g = g.
    img.Set(0, 0, {7, 128, 128, 128});
    PrvOptimizeBlue(img.gw);
    EXPECT_EQ(img.Get(0, 0), (Px{7, 128, 128, 128}));

    // Buffers of other depths are left alone.
    Buffer grey(2, 1, 8);
    grey.At(0, 0)[0] = 1, grey.At(1, 0)[0] = 2;
    PrvSwapChannels(grey.gw, 0);
    PrvMoveIntoRed(grey.gw);
    EXPECT_EQ(grey.At(0, 0)[0], 1);
    EXPECT_EQ(grey.At(1, 0)[0], 2);
    // The channel effects leave the buffer unlocked, as they found it.
    EXPECT_EQ(PrvIsGWorldLocked(img.gw), 0);
}

TEST(PrvPasteIntoGreen, OnlyTheSharedAreaChanges) {
    Buffer img(4, 3), source(2, 2);
    for (SInt32 y = 0; y < 3; ++y)
        for (SInt32 x = 0; x < 4; ++x) img.Set(x, y, {1, 2, 3, 4});
    for (SInt32 y = 0; y < 2; ++y)
        for (SInt32 x = 0; x < 2; ++x) source.Set(x, y, {0, 100, 200, 50});
    source.Set(1, 1, {0, 255, 255, 255});
    PrvPasteIntoGreen(img.gw, source.gw);
    EXPECT_EQ(img.Get(0, 0), (Px{1, 2, 153, 4}));
    EXPECT_EQ(img.Get(1, 1), (Px{1, 2, 255, 4}));
    EXPECT_EQ(img.Get(2, 0), (Px{1, 2, 3, 4}));
    EXPECT_EQ(img.Get(0, 2), (Px{1, 2, 3, 4}));
    // A larger source changes every pixel of the image and nothing beyond.
    Buffer large(8, 8);
    Fill(large, 8, 8, 4);
    PrvPasteIntoGreen(source.gw, large.gw);
    const UInt8* p = large.At(1, 1);
    EXPECT_EQ(source.Get(1, 1)[2], (30 * p[1] + 59 * p[2] + 11 * p[3]) / 100);
}

// ---- Fingerprints

TEST(PrvFingerprints, HistogramCellsAndScale) {
    Buffer thumb(kPrvThumbnailSide, kPrvThumbnailSide);
    // Three quarters one colour, a quarter another (rows 150 to 199).
    for (SInt32 y = 0; y < kPrvThumbnailSide; ++y)
        for (SInt32 x = 0; x < kPrvThumbnailSide; ++x)
            thumb.Set(x, y, y < 150 ? Px{0, 0x20, 0x40, 0x60} : Px{0, 0xFF, 0x00, 0x1F});
    std::array<UInt8, kPrvColorHistogramBytes> h{};
    PrvMakeColorHistogram(thumb.gw, h.data());
    // (0x60 >> 5) * 64 + (0x40 >> 5) * 8 + (0x20 >> 5) = 3 * 64 + 2 * 8 + 1
    EXPECT_EQ(h[3 * 64 + 2 * 8 + 1], 255);
    EXPECT_EQ(h[0 * 64 + 0 * 8 + 7], 85);  // 10,000 * 255 / 30,000
    int nonzero = 0;
    for (UInt8 v : h) nonzero += v != 0;
    EXPECT_EQ(nonzero, 2);

    // Stable: the same picture gives the same fingerprint and distance 0;
    // distinct: another picture is far from it.
    std::array<UInt8, kPrvColorHistogramBytes> again{}, other{};
    PrvMakeColorHistogram(thumb.gw, again.data());
    EXPECT_EQ(again, h);
    EXPECT_EQ(PrvHistogramDistance(h.data(), again.data()), 0.0);
    Buffer noise(kPrvThumbnailSide, kPrvThumbnailSide);
    Fill(noise, kPrvThumbnailSide, kPrvThumbnailSide, 9);
    PrvMakeColorHistogram(noise.gw, other.data());
    EXPECT_GT(PrvHistogramDistance(h.data(), other.data()), 10.0);
    // 255 + 85 in h, every other cell of the noise about the same.
    SInt64 sum = 0;
    for (std::size_t i = 0; i < h.size(); ++i) sum += std::abs(int(h[i]) - int(other[i]));
    EXPECT_DOUBLE_EQ(PrvHistogramDistance(h.data(), other.data()), double(sum) / 50);

    // An empty fingerprint for what is no 32-bit buffer.
    PrvMakeColorHistogram(nullptr, other.data());
    EXPECT_EQ(other, (std::array<UInt8, kPrvColorHistogramBytes>{}));
}

TEST(PrvFingerprints, ThumbnailBytesAndDistance) {
    Buffer thumb(kPrvThumbnailSide + 10, kPrvThumbnailSide + 3, 8);
    for (SInt32 y = 0; y < kPrvThumbnailSide + 3; ++y)
        for (SInt32 x = 0; x < kPrvThumbnailSide + 10; ++x) thumb.At(x, y)[0] = UInt8(x + 3 * y);
    std::vector<UInt8> bytes(kPrvThumbnailBytes), again(kPrvThumbnailBytes);
    PrvCopyThumbnailBytes(thumb.gw, bytes.data());
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[199], 199);
    EXPECT_EQ(bytes[200], 3);                       // row 1 follows row 0 directly
    EXPECT_EQ(bytes[199 * 200 + 5], UInt8(5 + 597));  // last row
    PrvCopyThumbnailBytes(thumb.gw, again.data());
    EXPECT_EQ(PrvThumbnailDistance(bytes.data(), again.data()), 0.0);
    for (auto& b : again) b = UInt8(b ^ 1);  // every byte differs by 1
    EXPECT_DOUBLE_EQ(PrvThumbnailDistance(bytes.data(), again.data()), 40000.0 / 24000.0);

    // A smaller thumbnail leaves the rest 0.
    Buffer small(10, 2, 8);
    small.At(9, 1)[0] = 77;
    PrvCopyThumbnailBytes(small.gw, bytes.data());
    EXPECT_EQ(bytes[200 + 9], 77);
    EXPECT_EQ(bytes[200 + 10], 0);
    EXPECT_EQ(bytes[2 * 200], 0);
}

TEST(PrvCopyRowToColumn, WritesUpwardsOneRowPerPixel) {
    constexpr SInt32 kRow = 5;
    std::vector<UInt32> image(kRow * 4, 0);
    const std::array<UInt32, 3> row{0x11111111, 0x22222222, 0x33333333};
    // Column 2 of the bottom row upwards.
    PrvCopyRowToColumn(reinterpret_cast<UInt8*>(&image[3 * kRow + 2]), reinterpret_cast<const UInt8*>(row.data()),
                       kRow, 3);
    EXPECT_EQ(image[3 * kRow + 2], row[0]);
    EXPECT_EQ(image[2 * kRow + 2], row[1]);
    EXPECT_EQ(image[1 * kRow + 2], row[2]);
    EXPECT_EQ(image[0 * kRow + 2], 0u);
    int set = 0;
    for (UInt32 v : image) set += v != 0;
    EXPECT_EQ(set, 3);
}

// ---- The quantiser driver: its palette, applied to a photograph-like
// picture, gives at most that many colours, and ImageMagick counts the same.
TEST_F(PixelLoopsByImageMagick, QuantiserPaletteHoldsAtMostItsColours) {
    constexpr SInt32 kSide = 64;
    for (const SInt32 colours : {16, 256}) {
        SCOPED_TRACE(colours);
        Buffer img(kSide, kSide);
        Noise n{11};
        for (SInt32 y = 0; y < kSide; ++y)
            for (SInt32 x = 0; x < kSide; ++x)
                img.Set(x, y, {0, UInt8(4 * x), UInt8(4 * y), UInt8((2 * x + 2 * y + (n.Next() & 31)) & 255)});
        std::vector<UInt8> table(3 * std::size_t(colours));
        Ptr e1 = nullptr, e2 = nullptr;
        {
            pv::bridges::GWorldLock lock(img.gw);
            ASSERT_EQ(PrvNeuQuantPalette(PrvGetBaseAddr(img.gw), kSide, kSide, PrvGetRowBytes(img.gw), table.data(),
                                         &e1, &e2, colours),
                      noErr);
        }
        std::set<UInt32> used;
        for (SInt32 y = 0; y < kSide; ++y)
            for (SInt32 x = 0; x < kSide; ++x) {
                UInt8* p = img.At(x, y);
                std::size_t best = 0;
                int bestDistance = 1 << 30;
                for (std::size_t k = 0; k < std::size_t(colours); ++k) {
                    int d = 0;
                    for (int c = 0; c < 3; ++c) d += (p[c + 1] - table[3 * k + c]) * (p[c + 1] - table[3 * k + c]);
                    if (d < bestDistance) bestDistance = d, best = k;
                }
                for (int c = 0; c < 3; ++c) p[c + 1] = table[3 * best + std::size_t(c)];
                used.insert(UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]);
            }
        EXPECT_LE(used.size(), std::size_t(colours));
        EXPECT_GT(used.size(), std::size_t(colours / 2));  // the palette is put to use
        const auto path = dir_ / "quantised.ppm";
        pvtool::Schreiben(path, Ppm(img, kSide, kSide));
        std::string counted;
        ASSERT_TRUE(pvtool::Programm({"/usr/bin/identify", "-format", "%k", path.string()}, counted));
        EXPECT_EQ(std::stoul(counted), used.size());
    }
}

}  // namespace
