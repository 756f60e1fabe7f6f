// The pixel loops that share rows among threads give the same bytes with one
// thread as with several: scaling by every method, turning by 90 degrees at
// every depth; and the own nearest-pixel copy of method 1 gives the very
// pixels the drawing service drew before it.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "effects/Scaling.h"
#include "foundation/WorkThreads.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "processing/Rotate90.h"
#include "records/Bildrec.h"

namespace {

// The bytes of a buffer's pixels, row by row, without the padding.
std::vector<UInt8> Bytes(GWorldPtr gw) {
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    const int depth = PrvGetPixelDepth(gw);
    const std::size_t row = (std::size_t(w) * std::size_t(depth) + 7) / 8;
    pv::bridges::GWorldLock lock(gw);
    const auto* base = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
    std::vector<UInt8> out;
    for (SInt32 y = 0; y < h; ++y) {
        const UInt8* p = base + std::size_t(y) * std::size_t(PrvGetRowBytes(gw));
        out.insert(out.end(), p, p + row);
    }
    return out;
}

// A photo-like 32-bit buffer: smooth waves, noise and a few hard edges.
GWorldPtr Photo(SInt32 w, SInt32 h, unsigned seed) {
    GWorldPtr gw = nullptr;
    EXPECT_EQ(PrvNewGWorld(&gw, w, h, 32, nullptr), 0);
    if (!gw) return nullptr;
    std::mt19937 rng(seed);
    pv::bridges::GWorldLock lock(gw);
    auto* base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    for (SInt32 y = 0; y < h; ++y) {
        UInt8* p = base + std::size_t(y) * std::size_t(PrvGetRowBytes(gw));
        for (SInt32 x = 0; x < w; ++x, p += 4) {
            const int edge = ((x / 37 + y / 29) % 2) * 90;
            p[0] = UInt8(rng());
            p[1] = UInt8((x * 255 / w + int(rng() % 9)) & 0xFF);
            p[2] = UInt8((y * 200 / h + edge) & 0xFF);
            p[3] = UInt8((x * y / 97 + int(rng() % 5)) & 0xFF);
        }
    }
    return gw;
}

GWorldPtr Copy(GWorldPtr gw) {
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    const int depth = PrvGetPixelDepth(gw);
    GWorldPtr out = nullptr;
    EXPECT_EQ(PrvNewGWorld(&out, w, h, SInt16(depth), nullptr), 0);
    pv::bridges::GWorldLock a(gw), b(out);
    for (SInt32 y = 0; y < h; ++y)
        std::memcpy(reinterpret_cast<UInt8*>(PrvGetBaseAddr(out)) + std::size_t(y) * std::size_t(PrvGetRowBytes(out)),
                    reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw)) + std::size_t(y) * std::size_t(PrvGetRowBytes(gw)),
                    (std::size_t(w) * std::size_t(depth) + 7) / 8);
    return out;
}

class ThreadedPixelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = *G_origingParameterPtr;
        G_origingParameterPtr->Editscalewithdither = 0;
        G_origingParameterPtr->Miscverboseconsole = 0;
    }
    void TearDown() override {
        pv::threads::Arbeitsthreadssetzen(0);
        pv::effects::detail::Naechsterpixeleigensetzen(true);
        *G_origingParameterPtr = saved_;
    }
    Parameterrec saved_{};
};

// Scales a copy of the buffer to w x h by the method with `threads` threads.
std::vector<UInt8> Scaled(GWorldPtr source, SInt32 w, SInt32 h, SInt32 method, int threads) {
    pv::threads::Arbeitsthreadssetzen(threads);
    Bildrec* b = nullptr;
    Initbildptr(b);
    SInt32 sw = 0, sh = 0;
    PrvGetGWorldSize(source, &sw, &sh);
    b->Bildbreite = sw;
    b->Bildhoehe = sh;
    b->Bildtiefe = 32;
    b->Filmtyp = FourCC("    ");
    b->Zoomfaktorx = b->Zoomfaktory = 1.0;
    b->Bildgworld = Copy(source);
    EXPECT_EQ(Doskalieren(b, 1, 1, w, h, true, false, 0, nullptr, method, 0), 0);
    std::vector<UInt8> out = Bytes(b->Bildgworld);
    PrvDisposeGWorld(&b->Bildgworld);
    Disposebildptr(b);
    return out;
}

TEST_F(ThreadedPixelsTest, ScalingByEveryMethodIsTheSameOnOneThreadAndOnSeveral) {
    // Every size above the pixel count from which the loops use threads.
    GWorldPtr photo = Photo(801, 603, 11);
    ASSERT_NE(photo, nullptr);
    const struct {
        SInt32 w, h;
    } sizes[] = {{521, 505}, {1001, 703}, {801, 331}};
    for (SInt32 method = 1; method <= 11; ++method)
        for (const auto& s : sizes) {
            SCOPED_TRACE("method " + std::to_string(method) + " to " + std::to_string(s.w) + " x " +
                         std::to_string(s.h));
            const std::vector<UInt8> one = Scaled(photo, s.w, s.h, method, 1);
            EXPECT_EQ(Scaled(photo, s.w, s.h, method, 6), one);
            EXPECT_EQ(Scaled(photo, s.w, s.h, method, 3), one);
        }
    PrvDisposeGWorld(&photo);
}

// The own nearest-pixel copy against the drawing service's draw it replaces,
// over ratios that shrink, enlarge, keep one side, and sizes that are odd,
// tiny or long and thin.
TEST_F(ThreadedPixelsTest, NearestPixelCopyGivesTheDrawingServicesPixels) {
    const struct {
        SInt32 sw, sh, dw, dh;
    } cases[] = {
        {97, 61, 48, 30},     {1201, 803, 600, 401}, {640, 480, 1280, 960}, {300, 200, 300, 100},
        {257, 999, 333, 999}, {33, 33, 100, 7},      {7, 5, 3000, 2},       {1, 1, 5, 5},
        {4000, 3, 1999, 5},   {50, 50, 50, 50},      {3001, 2003, 1500, 1001}, {1000, 1000, 3, 997},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.sw) + " x " + std::to_string(c.sh) + " to " + std::to_string(c.dw) + " x " +
                     std::to_string(c.dh));
        GWorldPtr photo = Photo(c.sw, c.sh, unsigned(c.sw * 7 + c.dh));
        ASSERT_NE(photo, nullptr);
        pv::effects::detail::Naechsterpixeleigensetzen(false);
        const std::vector<UInt8> service = Scaled(photo, c.dw, c.dh, 1, 1);
        pv::effects::detail::Naechsterpixeleigensetzen(true);
        EXPECT_EQ(Scaled(photo, c.dw, c.dh, 1, 1), service);
        EXPECT_EQ(Scaled(photo, c.dw, c.dh, 1, 5), service);
        PrvDisposeGWorld(&photo);
    }
}

TEST_F(ThreadedPixelsTest, TurningIsTheSameOnOneThreadAndOnSeveral) {
    std::mt19937 rng(5);
    for (int depth : {1, 2, 4, 8, 16, 32}) {
        // Wide enough for several bands of 64-row tiles, with a partial tile.
        const SInt32 w = 1501, h = 1237;
        const std::size_t qrb = ((std::size_t(w) * std::size_t(depth) + 31) / 32) * 4;
        const std::size_t zrb = ((std::size_t(h) * std::size_t(depth) + 31) / 32) * 4;
        std::vector<UInt8> source(qrb * std::size_t(h));
        for (UInt8& b : source) b = UInt8(rng());
        std::vector<UInt8> one(zrb * std::size_t(w), 0xA5), several(zrb * std::size_t(w), 0xA5);
        SCOPED_TRACE("depth " + std::to_string(depth));
        pv::threads::Arbeitsthreadssetzen(1);
        ASSERT_TRUE(pv::processing::Pixeldrehen(source.data(), qrb, w, h, depth, one.data(), zrb, nullptr));
        pv::threads::Arbeitsthreadssetzen(7);
        ASSERT_TRUE(pv::processing::Pixeldrehen(source.data(), qrb, w, h, depth, several.data(), zrb, nullptr));
        EXPECT_EQ(several, one);
        // Spot checks against the definition new(y, W - 1 - x) = old(x, y) at 8 bits and more.
        if (depth >= 8) {
            const std::size_t b = std::size_t(depth / 8);
            for (SInt32 x : {0, 700, w - 1})
                for (SInt32 y : {0, 64, 640, h - 1})
                    EXPECT_EQ(std::memcmp(&one[std::size_t(w - 1 - x) * zrb + std::size_t(y) * b],
                                          &source[std::size_t(y) * qrb + std::size_t(x) * b], b),
                              0);
        }
    }
}

}  // namespace
