// Image scaling: the size rules, which path each method takes, the alpha
// channel and the frames going along, the fixed-size and screen commands,
// and the filtered methods against ImageMagick's resize with the same
// kernels.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvCoreGraphics.h"
#include "bridges/PrvGWorld.h"
#include "effects/Scaling.h"
#include "effects/Undo.h"
#include "foundation/Geometry.h"
#include "platform/graphics/image_test_support.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "bridges/Resampling.h"
#include "slideshow/FilmFrames.h"
#include "records/Bildrec.h"

namespace {

using Pixel = std::array<UInt8, 4>;  // alpha, red, green, blue

Pixel Px(GWorldPtr gw, SInt32 x, SInt32 y) {
    pv::bridges::GWorldLock lock(gw);
    const UInt8* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw)) + std::size_t(y) * PrvGetRowBytes(gw);
    const int depth = PrvGetPixelDepth(gw);
    if (depth == 8) return {0, p[x], p[x], p[x]};
    p += std::size_t(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

SInt32 Width(GWorldPtr gw) {
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    return w;
}
SInt32 Height(GWorldPtr gw) {
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    return h;
}

class ScalingTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = *G_origingParameterPtr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Editscalewithdither = 0;
        p.Editscaleusegammaaware = 0;
        p.Editscalingalgorithm = 1;
        p.Undomode = 0;
        p.Displayresizeafterscale = 0;
        p.Displayresizeifsmaller = 0;
        p.Miscverboseconsole = 0;
    }
    void TearDown() override {
        for (Bildrec*& b : made_) {
            PrvDisposeGWorld(&b->Bildgworld);
            PrvDisposeGWorld(&b->Alphagworld);
            PrvDisposeCTab(&b->Alphafarbtabelle);
            PrvDisposeCTab(&b->Bildfarbtabelle);
            PrvDisposeGWorld(&b->Markierungsgworld);
            PrvDisposeGWorld(&b->Markierungsmaske);
            if (b->Markierungsregion) DisposeRgn(b->Markierungsregion);
            if (b->Filmframes) {
                auto* f = reinterpret_cast<Filmframeeintrag*>(*b->Filmframes);
                for (SInt32 i = 0; i < b->Filmframeanzahl; ++i) PrvDisposeGWorld(&f[i].Framegworld);
                DisposeHandle(b->Filmframes);
            }
            Disposebildptr(b);
        }
        *G_origingParameterPtr = saved_;
    }

    // A 32-bit buffer whose pixel (x, y) is fn(x, y).
    template <typename Fn>
    static GWorldPtr Buffer32(SInt32 w, SInt32 h, Fn fn) {
        GWorldPtr gw = nullptr;
        EXPECT_EQ(PrvNewGWorld(&gw, w, h, 32, nullptr), 0);
        pv::bridges::GWorldLock lock(gw);
        auto* base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) {
                const Pixel p = fn(x, y);
                std::memcpy(base + std::size_t(y) * PrvGetRowBytes(gw) + std::size_t(x) * 4, p.data(), 4);
            }
        return gw;
    }

    // An 8-bit grey buffer (ascending ramp) whose pixel (x, y) is fn(x, y).
    template <typename Fn>
    static GWorldPtr Buffer8(SInt32 w, SInt32 h, CTabHandle& table, Fn fn) {
        RGBColor ramp[256];
        for (int i = 0; i < 256; ++i) ramp[i] = RGBColor{UInt16(i * 257), UInt16(i * 257), UInt16(i * 257)};
        if (!table) {
            EXPECT_EQ(PrvNewCTab(ramp, &table, 8), 0);
        }
        GWorldPtr gw = nullptr;
        EXPECT_EQ(PrvNewGWorld(&gw, w, h, 8, table), 0);
        pv::bridges::GWorldLock lock(gw);
        auto* base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) base[std::size_t(y) * PrvGetRowBytes(gw) + std::size_t(x)] = fn(x, y);
        return gw;
    }

    template <typename Fn>
    Bildrec* Image32(SInt32 w, SInt32 h, Fn fn) {
        Bildrec* b = Record(w, h, 32);
        b->Bildgworld = Buffer32(w, h, fn);
        return b;
    }

    Bildrec* Record(SInt32 w, SInt32 h, SInt32 depth) {
        Bildrec* b = nullptr;
        Initbildptr(b);
        b->Bildbreite = w;
        b->Bildhoehe = h;
        b->Bildtiefe = depth;
        b->Filmtyp = FourCC("    ");
        b->Zoomfaktorx = b->Zoomfaktory = 1.0;
        made_.push_back(b);
        return b;
    }

    Parameterrec saved_{};
    std::vector<Bildrec*> made_;
};

Pixel Gradient(SInt32 x, SInt32 y) { return {UInt8(x * 7 + y), UInt8(x * 3), UInt8(y * 5), UInt8(x + y)}; }

// ---- The size rules

TEST_F(ScalingTest, SizeRules) {
    struct Case {
        SInt32 w, h;
        double fx, fy;
        bool bySize;
        SInt32 bw, bh;
        SInt32 wantW, wantH;  // 0: refused with message 35, nothing changed
    } cases[] = {
        {101, 50, 0.5, 0.5, false, 0, 0, 51, 25},          // 50.5 rounds away from zero
        {101, 50, 1.0 / 3, 1.0 / 3, false, 0, 0, 34, 17},  // 33.67, 16.67
        {3, 3, 0.5, 0.5, false, 0, 0, 2, 2},                // 1.5 -> 2
        {10, 10, 2.0, 0.3, false, 0, 0, 20, 3},
        {10, 10, 9.0, 9.0, true, 7, 3, 7, 3},               // by size: factors unused
        {10, 10, 1.0, 1.0, true, 64000, 1, 64000, 1},
        {10, 10, 0.04, 1.0, false, 0, 0, 0, 0},             // 0.4 rounds to 0
        {10, 10, 1.0, 1.0, true, 64001, 1, 0, 0},
        {10, 10, 1.0, 1.0, true, 0, 10, 0, 0},
        {10, 10, -1.0, 1.0, false, 0, 0, 0, 0},
        {10, 10, std::nan(""), 1.0, false, 0, 0, 0, 0},
        {10, 10, 1e300, 1.0, false, 0, 0, 0, 0},
    };
    G_origingParameterPtr->Miscverboseconsole = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " factors " + std::to_string(c.fx) + ", " +
                     std::to_string(c.fy) + " size " + std::to_string(c.bw) + " x " + std::to_string(c.bh));
        Bildrec* b = Image32(c.w, c.h, Gradient);
        b->Zoomfaktorx = 2.0;
        b->Srcoffsetx = 5;
        GWorldPtr before = b->Bildgworld;
        testing::internal::CaptureStderr();
        const SInt16 status = Doskalieren(b, c.fx, c.fy, c.bw, c.bh, c.bySize, false, 0, nullptr, 1, 0);
        const std::string out = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 0);
        if (c.wantW == 0) {
            EXPECT_NE(out.find("ALRTOK): 35"), std::string::npos) << out;
            EXPECT_EQ(b->Bildgworld, before);
            EXPECT_EQ(b->Bildbreite, c.w);
            EXPECT_EQ(b->Zoomfaktorx, 2.0);
        } else {
            EXPECT_EQ(out.find("ALRTOK"), std::string::npos) << out;
            EXPECT_EQ(b->Bildbreite, c.wantW);
            EXPECT_EQ(b->Bildhoehe, c.wantH);
            EXPECT_EQ(Width(b->Bildgworld), c.wantW);
            EXPECT_EQ(Height(b->Bildgworld), c.wantH);
            EXPECT_EQ(b->Zoomfaktorx, 1.0);
            EXPECT_EQ(b->Srcoffsetx, 0);
        }
        PrvDisposeGWorld(&b->Bildgworld);
    }
}

TEST_F(ScalingTest, SizeCheckSharedWithRotation) {
    G_origingParameterPtr->Miscverboseconsole = 1;
    const struct {
        SInt32 w, h;
        bool ok;
    } cases[] = {{1, 1, true}, {64000, 64000, true}, {64001, 5, false}, {5, 0, false}, {-3, 5, false}};
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(Breitehoehewertetesten(c.w, c.h, 0), c.ok) << c.w << " x " << c.h;
        EXPECT_EQ(testing::internal::GetCapturedStderr().find("ALRTOK): 35") != std::string::npos, !c.ok);
    }
}

// ---- Which path each method takes

TEST_F(ScalingTest, MethodChoosesThePath) {
    struct Case {
        SInt32 depth, method, w, h;
        bool drawing;           // the drawing service was used
        SInt32 quality;         // its interpolation
    } cases[] = {
        {32, 1, 40, 40, false, 0},  // nearest pixel straight from buffer to buffer (the service's pixels)
        {32, 2, 40, 40, true, 2},
        {32, 3, 40, 40, true, 3},
        {32, 4, 15, 200, true, 4},   // too narrow for the resampler: high quality drawing
        {32, 11, 200, 15, true, 11},
        {32, 4, 16, 16, false, 0},   // the resampler
        {32, 11, 40, 40, false, 0},
        {8, 10, 40, 40, false, 0},   // nearest-pixel copy
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("depth " + std::to_string(c.depth) + " method " + std::to_string(c.method));
        pv::bridges::detail::CGDrawGWorldRecord() = {};
        Bildrec* b = Record(20, 20, c.depth);
        if (c.depth == 32)
            b->Bildgworld = Buffer32(20, 20, Gradient);
        else
            b->Bildgworld = Buffer8(20, 20, b->Bildfarbtabelle, [](SInt32 x, SInt32 y) { return UInt8(x * 10 + y); });
        EXPECT_EQ(Doskalieren(b, 1, 1, c.w, c.h, true, false, 0, nullptr, c.method, 0), 0);
        EXPECT_EQ(Width(b->Bildgworld), c.w);
        const pv::bridges::detail::CGDrawRecord drawn = pv::bridges::detail::CGDrawGWorldRecord();
        EXPECT_EQ(drawn.calls > 0, c.drawing);
        if (c.drawing) {
            EXPECT_EQ(drawn.quality, c.quality);
        }
        EXPECT_EQ(PrvGetPixelDepth(b->Bildgworld), c.depth);
    }
}

// A 4 x 4 checker through each method doubled and halved: the nearest pixel
// replicates and samples pixel centres; box and triangle give the values of
// their kernels (halving with the triangle weights 1/4, 1/2, 1/4 gives the
// mean of both colours in every byte).
TEST_F(ScalingTest, CheckerThroughTheMethods) {
    const Pixel a{200, 255, 0, 30}, b{0, 0, 255, 220};
    const auto checker = [&](SInt32 x, SInt32 y) { return (x + y) % 2 ? b : a; };
    // Nearest pixel (method 1), doubled and halved.
    Bildrec* img = Image32(4, 4, checker);
    ASSERT_EQ(Gworldskalieren(img->Bildgworld, nullptr, 8, 8, 32, 0, 1, 0), 0);
    for (SInt32 y = 0; y < 8; ++y)
        for (SInt32 x = 0; x < 8; ++x) {
            const Pixel want = checker(x / 2, y / 2);
            ASSERT_EQ(Px(img->Bildgworld, x, y)[1], want[1]) << x << "," << y;
        }
    ASSERT_EQ(Gworldskalieren(img->Bildgworld, nullptr, 4, 4, 32, 0, 1, 0), 0);
    ASSERT_EQ(Gworldskalieren(img->Bildgworld, nullptr, 2, 2, 32, 0, 1, 0), 0);
    for (SInt32 y = 0; y < 2; ++y)
        for (SInt32 x = 0; x < 2; ++x) EXPECT_EQ(Px(img->Bildgworld, x, y)[1], checker(2 * x + 1, 2 * y + 1)[1]);

    // Filtered: box doubled replicates all four bytes; triangle halved.
    img = Image32(4, 4, checker);
    ASSERT_EQ(Gworldskalierensoft(img->Bildgworld, nullptr, 8, 8, kResampleBox, 0, 0, nullptr), 0);
    for (SInt32 y = 0; y < 8; ++y)
        for (SInt32 x = 0; x < 8; ++x) ASSERT_EQ(Px(img->Bildgworld, x, y), checker(x / 2, y / 2));
    img = Image32(4, 4, checker);
    ASSERT_EQ(Gworldskalierensoft(img->Bildgworld, nullptr, 2, 2, kResampleTriangle, 0, 0, nullptr), 0);
    for (SInt32 y = 0; y < 2; ++y)
        for (SInt32 x = 0; x < 2; ++x) EXPECT_EQ(Px(img->Bildgworld, x, y), (Pixel{100, 127, 127, 125}));
}

TEST_F(ScalingTest, SoftScalingRefusesUnknownKernelAndKeepsTheBuffer) {
    Bildrec* b = Image32(20, 20, Gradient);
    GWorldPtr before = b->Bildgworld;
    for (SInt32 k : {1, 10}) {
        EXPECT_EQ(Gworldskalierensoft(b->Bildgworld, nullptr, 30, 30, k, 0, 0, nullptr), -1);
        EXPECT_EQ(b->Bildgworld, before);
    }
    // Method 12 asks for kernel 10.
    EXPECT_EQ(Doskalieren(b, 2, 2, 0, 0, false, false, 0, nullptr, 12, 0), -1);
    EXPECT_EQ(b->Bildbreite, 20);
    EXPECT_EQ(b->Bildgworld, before);
}

// Gamma-aware halving averages 2 x 2 blocks in linear light: two white and
// two black pixels give 186, not 127; the alpha byte stays as the fresh
// buffer has it.
TEST_F(ScalingTest, GammaAwareHalving) {
    Bildrec* b = Image32(4, 4, [](SInt32 x, SInt32) -> Pixel {
        const UInt8 v = x % 2 ? 255 : 0;
        return {99, v, v, v};
    });
    ASSERT_EQ(Doskalieren(b, 0.5, 0.5, 0, 0, false, false, 0, nullptr, 3, 1), 0);
    for (SInt32 y = 0; y < 2; ++y)
        for (SInt32 x = 0; x < 2; ++x) EXPECT_EQ(Px(b->Bildgworld, x, y), (Pixel{0, 186, 186, 186}));
    // A flat image stays exactly as it is.
    b = Image32(6, 4, [](SInt32, SInt32) { return Pixel{0, 255, 128, 1}; });
    ASSERT_EQ(Doskalieren(b, 0.5, 0.5, 0, 0, false, false, 0, nullptr, 3, 1), 0);
    EXPECT_EQ(Px(b->Bildgworld, 2, 1), (Pixel{0, 255, 128, 1}));
}

// ---- Alpha channel, selection, frames

TEST_F(ScalingTest, AlphaChannelGoesAlongByNearestPixel) {
    Bildrec* b = Image32(20, 10, Gradient);
    b->Alphagworld = Buffer8(20, 10, b->Alphafarbtabelle, [](SInt32 x, SInt32 y) { return UInt8(x * 12 + y); });
    ASSERT_EQ(Doskalieren(b, 2, 2, 0, 0, false, false, 0, nullptr, 11, 0), 0);
    ASSERT_EQ(Width(b->Alphagworld), 40);
    ASSERT_EQ(Height(b->Alphagworld), 20);
    EXPECT_EQ(PrvGetPixelDepth(b->Alphagworld), 8);
    for (SInt32 y = 0; y < 20; ++y)
        for (SInt32 x = 0; x < 40; ++x) ASSERT_EQ(Px(b->Alphagworld, x, y)[1], UInt8((x / 2) * 12 + y / 2));
}

// Whenever memory runs out on the way, the image keeps its pixels and its
// alpha channel at the old size; otherwise both have the new one.
TEST_F(ScalingTest, ShortMemoryLeavesTheImageWhole) {
    for (int after = 0; after < 12; ++after) {
        SCOPED_TRACE("failing after " + std::to_string(after) + " allocations");
        for (SInt32 method : {1, 11}) {
            Bildrec* b = Image32(30, 20, Gradient);
            b->Alphagworld = Buffer8(30, 20, b->Alphafarbtabelle, [](SInt32 x, SInt32) { return UInt8(x); });
            GWorldPtr pixels = b->Bildgworld, alpha = b->Alphagworld;
            pv::memory::InjectAllocationFailureAfter(after);
            testing::internal::CaptureStderr();
            const SInt16 status = Doskalieren(b, 2, 2, 0, 0, false, false, 0, nullptr, method, 0);
            testing::internal::GetCapturedStderr();
            pv::memory::ClearFailureInjection();
            if (status == 0) {
                EXPECT_EQ(Width(b->Bildgworld), 60);
                EXPECT_EQ(Width(b->Alphagworld), 60);
                EXPECT_EQ(b->Bildbreite, 60);
            } else {
                EXPECT_EQ(status, memFullErr);
                EXPECT_EQ(b->Bildgworld, pixels);
                EXPECT_EQ(b->Alphagworld, alpha);
                EXPECT_EQ(b->Bildbreite, 30);
            }
        }
    }
}

TEST_F(ScalingTest, FloatingSelectionAndMask) {
    Bildrec* b = Image32(50, 50, Gradient);
    b->Markierungsgworld = Buffer32(10, 10, Gradient);
    CTabHandle maskTable = nullptr;
    b->Markierungsmaske = Buffer8(10, 10, maskTable, [](SInt32 x, SInt32) { return UInt8(x * 20); });
    b->Alphafarbtabelle = maskTable;
    b->Markierungsregion = NewRgn();
    SetRectRgn(b->Markierungsregion, 0, 0, 10, 10);
    Markierungskalieren(b, 20, 5);
    ASSERT_NE(b->Markierungsgworld, nullptr);
    EXPECT_EQ(Width(b->Markierungsgworld), 20);
    EXPECT_EQ(Height(b->Markierungsgworld), 5);
    ASSERT_NE(b->Markierungsmaske, nullptr);
    EXPECT_EQ(Width(b->Markierungsmaske), 20);
    EXPECT_EQ(Px(b->Markierungsmaske, 19, 0)[1], 180);
    EXPECT_EQ(Px(b->Markierungsgworld, 19, 4), Gradient(9, 9));
    EXPECT_NE(b->Markierungsregion, nullptr);  // the outline stays
}

TEST_F(ScalingTest, FramesOfAnAnimation) {
    CTabHandle table = nullptr;
    Bildrec* b = Record(20, 10, 8);
    b->Bildgworld = Buffer8(20, 10, table, [](SInt32 x, SInt32) { return UInt8(x); });
    b->Bildfarbtabelle = table;
    b->Filmtyp = FourCC("GIFf");
    b->Filmframeanzahl = 2;
    b->Filmaktuellesframe = 1;
    b->Filmframes = NewHandleClear(Size(2 * sizeof(Filmframeeintrag)));
    auto* f = reinterpret_cast<Filmframeeintrag*>(*b->Filmframes);
    f[0].Framerect = PrvLongRect{0, 0, 20, 10};
    f[0].Framegworld = Buffer8(20, 10, table, [](SInt32 x, SInt32) { return UInt8(x); });
    f[1].Framerect = PrvLongRect{5, 3, 9, 7};
    f[1].Framegworld = Buffer8(4, 4, table, [](SInt32, SInt32 y) { return UInt8(y); });

    ASSERT_EQ(Doskalemovie(b, 2.0, 1.5, 0, 0, false, false, 1, 0, nullptr), 0);
    f = reinterpret_cast<Filmframeeintrag*>(*b->Filmframes);
    EXPECT_EQ(b->Bildbreite, 40);
    EXPECT_EQ(b->Bildhoehe, 15);
    EXPECT_EQ(Width(f[0].Framegworld), 40);
    EXPECT_EQ(Height(f[0].Framegworld), 15);
    // Left and top times the factors (7.5 -> 8 ... 4.5 -> 5), the size of the
    // scaled frame (8 x 6).
    EXPECT_EQ(f[1].Framerect.left, 10);
    EXPECT_EQ(f[1].Framerect.top, 5);
    EXPECT_EQ(f[1].Framerect.right, 18);
    EXPECT_EQ(f[1].Framerect.bottom, 11);
    // Frame 0 shown while scaling, then the remembered frame again: frame 1's
    // scaled pixels lie on the scaled frame 0 at frame 1's new place.
    EXPECT_EQ(b->Filmaktuellesframe, 1);
    for (SInt32 y = 0; y < 6; ++y)
        for (SInt32 x = 0; x < 8; ++x)
            ASSERT_EQ(Px(b->Bildgworld, 10 + x, 5 + y), Px(f[1].Framegworld, x, y)) << x << "," << y;
    EXPECT_EQ(Px(b->Bildgworld, 3, 12), Px(f[0].Framegworld, 3, 12));
    EXPECT_EQ(Px(b->Bildgworld, 39, 0), Px(f[0].Framegworld, 39, 0));

    // By size every frame and the image get exactly that size.
    ASSERT_EQ(Doskalemovie(b, 1.0, 1.0, 7, 9, true, false, 1, 0, nullptr), 0);
    f = reinterpret_cast<Filmframeeintrag*>(*b->Filmframes);
    EXPECT_EQ(Width(f[1].Framegworld), 7);
    EXPECT_EQ(Height(f[1].Framegworld), 9);
    EXPECT_EQ(b->Bildbreite, 7);

    // Frames of another kind are not scaled at all.
    b->Filmtyp = FourCC("MooV");
    EXPECT_EQ(Doskalemovie(b, 2.0, 2.0, 0, 0, false, false, 1, 0, nullptr), 0);
    EXPECT_EQ(Doskalieren(b, 2.0, 2.0, 0, 0, false, false, 0, nullptr, 1, 0), 0);
    EXPECT_EQ(b->Bildbreite, 7);
}

// ---- The commands

TEST_F(ScalingTest, FixedSizeFitAndFill) {
    const RGBColor background{0x1111, 0x2222, 0x3333};
    // Fit: 101 x 50 into 100 x 100 gives a 100 x 50 image in the middle of
    // the background.
    Bildrec* b = Image32(101, 50, [](SInt32, SInt32) { return Pixel{0, 250, 250, 250}; });
    b->Hintergrundfarbe = background;
    ASSERT_EQ(Scaleimagetosize(b, 100, 100, true, false), 0);
    EXPECT_EQ(b->Bildbreite, 100);
    EXPECT_EQ(b->Bildhoehe, 100);
    for (SInt32 y : {0, 24, 75, 99}) EXPECT_EQ(Px(b->Bildgworld, 50, y)[1], 0x11) << y;
    for (SInt32 y : {25, 50, 74}) EXPECT_EQ(Px(b->Bildgworld, 50, y)[1], 250) << y;

    // Fill: 1000 x 1000 into 1920 x 1080 draws the image 1920 x 1920 at
    // (0, -420): target row y shows source row (y + 420) x 1000 / 1920.
    b = Image32(1000, 1000, [](SInt32 x, SInt32 y) { return Pixel{0, UInt8(y % 256), UInt8(y / 256), UInt8(x % 256)}; });
    ASSERT_EQ(Scaleimagetosize(b, 1920, 1080, false, false), 0);
    ASSERT_EQ(Width(b->Bildgworld), 1920);
    ASSERT_EQ(Height(b->Bildgworld), 1080);
    for (SInt32 y : {0, 1, 539, 1079}) {
        const SInt32 row = SInt32((2 * (y + 420) + 1) * 1000 / (2 * 1920));
        const Pixel p = Px(b->Bildgworld, 960, y);
        EXPECT_EQ(p[1] + 256 * p[2], row) << "row " << y;
    }
}

TEST_F(ScalingTest, FixedSizeTakesTheAlphaChannelAndKeepsASameSizeImage) {
    G_origingParameterPtr->Undomode = 1;
    Bildrec* b = Image32(1920, 1080, Gradient);
    GWorldPtr before = b->Bildgworld;
    EXPECT_EQ(Scaleimagetosize(b, 1920, 1080, true, true), 0);
    EXPECT_EQ(b->Bildgworld, before);
    EXPECT_EQ(b->Undoanzahl, 0);  // no undo level for nothing

    b = Image32(40, 20, Gradient);
    b->Alphagworld = Buffer8(40, 20, b->Alphafarbtabelle, [](SInt32, SInt32) { return UInt8(255); });
    ASSERT_EQ(Scaleimagetosize(b, 40, 40, true, false), 0);
    EXPECT_EQ(b->Undoanzahl, 1);
    Undofreecomplete(b);
    ASSERT_EQ(Width(b->Alphagworld), 40);
    ASSERT_EQ(Height(b->Alphagworld), 40);
    EXPECT_EQ(Px(b->Alphagworld, 20, 5)[1], 0);     // around the image: opaque
    EXPECT_EQ(Px(b->Alphagworld, 20, 20)[1], 255);  // the image's own channel
}

TEST_F(ScalingTest, DesktopFitsTheScreen) {
    Rect screen{};
    Screenbitsholen(screen);
    const SInt32 W = Rbreite(screen), H = Rhoehe(screen);
    ASSERT_GT(W, 100);
    // Wider than the screen: limited to its width, proportions kept.
    Bildrec* b = Image32(W + 1, H / 2, Gradient);
    Scaletodesktop(b);
    EXPECT_EQ(b->Bildbreite, W);
    EXPECT_EQ(b->Bildhoehe, SInt32(std::lround(double(H / 2) * W / (W + 1))));
    // Smaller: enlarged to fill it.
    b = Image32(W / 4, H / 8, Gradient);
    Scaletodesktop(b);
    const double f = std::min(double(W) / (W / 4), double(H) / (H / 8));
    EXPECT_EQ(b->Bildbreite, SInt32(std::lround(W / 4 * f)));
    EXPECT_EQ(b->Bildhoehe, SInt32(std::lround(H / 8 * f)));
}

TEST_F(ScalingTest, PixelCountKeepsProportions) {
    G_origingParameterPtr->Editscalingalgorithm = 11;
    Bildrec* b = Image32(400, 300, Gradient);
    pv::effects::Pixelzahlanwenden(b, 30000);
    EXPECT_EQ(b->Bildbreite, 200);
    EXPECT_EQ(b->Bildhoehe, 150);
}

// ---- Against ImageMagick

std::vector<UInt8> Tool(const std::vector<std::string>& args) {
    std::vector<UInt8> out;
    EXPECT_TRUE(pvgraf::RunTool(args, out));
    return out;
}

double Difference(GWorldPtr ours, const std::vector<UInt8>& im, SInt32 w, SInt32 h, SInt32 border, double& mean) {
    double sum = 0, sq = 0;
    int n = 0;
    for (SInt32 y = border; y < h - border; ++y)
        for (SInt32 x = border; x < w - border; ++x) {
            const Pixel p = Px(ours, x, y);
            for (int ch = 0; ch < 3; ++ch) {
                const double d = double(p[std::size_t(ch + 1)]) - im[std::size_t(y * w + x) * 3 + std::size_t(ch)];
                sum += d;
                sq += d * d;
                ++n;
            }
        }
    mean = sum / n;
    return std::sqrt(sq / n);
}

// A photo-like 400 x 300 picture (a seeded plasma, made at twice the size
// and averaged down) halved with each filtered method and by ImageMagick
// with the same kernel.
//
// The resampler centres destination pixel i on source position 2i (pixel
// corners lined up), ImageMagick on 2i + 1/2 (pixel centres); with the box
// kernel, whose interval is closed on the right, ours averages the source
// pixels 2i - 1 and 2i. So ImageMagick is given the same picture moved by
// that offset: averaged down from the large plasma half a pixel further
// right and down, or for the box moved by one whole pixel. Both then filter
// the same picture about the same points. What is left: the fractions
// dropped here where ImageMagick rounds (a mean about half a level lower),
// the rounding of the two averaged-down pictures, and the kernels sampled
// at other distances. Measured: RMSE 0.36 to 0.71 levels of 255 against
// the matching kernel, up to 1.9 against the others. Bounds: RMSE below
// 0.8 with a mean difference between -1 and 0; and for the three kernels
// least like the rest (box, B-spline, Lanczos3) the matching ImageMagick
// filter is the closest of all eight. The 4-pixel border, where the two
// edge rules differ, is left out.
TEST_F(ScalingTest, FilteredMethodsMatchImageMagick) {
    pvgraf::TempFolder folder;
    const std::string big = folder.Path("big.ppm"), ours = folder.Path("ours.ppm"), half = folder.Path("half.ppm"),
                      whole = folder.Path("whole.ppm");
    const std::string c = pvgraf::kConvert;
    Tool({c, "-size", "800x600", "-seed", "4711", "plasma:fractal", "-blur", "0x1", "-depth", "8", big});
    Tool({c, big, "-filter", "Box", "-resize", "400x300!", "-depth", "8", ours});
    Tool({c, big, "-gravity", "northwest", "-background", "black", "-splice", "1x1", "-crop", "800x600+0+0", "+repage",
         "-filter", "Box", "-resize", "400x300!", "-depth", "8", half});
    Tool({c, ours, "-gravity", "northwest", "-background", "black", "-splice", "1x1", "-crop", "400x300+0+0", "+repage",
         "-depth", "8", whole});
    const std::vector<UInt8> rgb = Tool({c, ours, "-depth", "8", "rgb:-"});
    ASSERT_EQ(rgb.size(), 400u * 300 * 3);

    struct Case {
        SInt32 method;
        std::vector<std::string> filter;
        bool box;
    };
    const Case cases[] = {
        {4, {"-filter", "Hermite"}, false},
        {5, {"-filter", "Box"}, true},
        {6, {"-filter", "Triangle"}, false},
        {7, {"-filter", "Quadratic"}, false},
        {8, {"-filter", "Spline"}, false},
        {9, {"-filter", "Sinc", "-define", "filter:support=1"}, false},
        {10, {"-filter", "Lanczos"}, false},
        {11, {"-filter", "Mitchell"}, false},
    };
    const auto imagemagick = [&](const Case& k, bool box) {
        std::vector<std::string> args{c, box ? whole : half};
        args.insert(args.end(), k.filter.begin(), k.filter.end());
        args.insert(args.end(), {"-resize", "50%", "-depth", "8", "rgb:-"});
        const std::vector<UInt8> im = Tool(args);
        EXPECT_EQ(im.size(), 200u * 150 * 3);
        return im;
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("method " + std::to_string(k.method) + " " + k.filter[1]);
        Bildrec* b = Image32(400, 300, [&](SInt32 x, SInt32 y) {
            const UInt8* p = &rgb[std::size_t(y * 400 + x) * 3];
            return Pixel{0, p[0], p[1], p[2]};
        });
        ASSERT_EQ(Doskalieren(b, 0.5, 0.5, 0, 0, false, false, 0, nullptr, k.method, 0), 0);
        const std::vector<UInt8> im = imagemagick(k, k.box);
        if (im.size() != 200u * 150 * 3) continue;
        double mean = 0;
        const double rmse = Difference(b->Bildgworld, im, 200, 150, 4, mean);
        std::printf("method %d (%s): RMSE %.3f, mean difference %.3f\n", int(k.method), k.filter[1].c_str(), rmse,
                    mean);
        EXPECT_LT(rmse, 0.8);
        EXPECT_GT(mean, -1.0);
        EXPECT_LT(mean, 0.0);
        if (k.method == 5 || k.method == 8 || k.method == 10) {
            for (const Case& other : cases) {
                if (other.method == k.method) continue;
                const std::vector<UInt8> im2 = imagemagick(other, other.box);
                double m2 = 0;
                EXPECT_GT(Difference(b->Bildgworld, im2, 200, 150, 4, m2), rmse) << "closer to " << other.filter[1];
            }
        }
    }
}

}  // namespace
