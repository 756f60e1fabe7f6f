// The pixel loops that share rows among threads give the same bytes with one
// thread as with several: scaling by every method, turning by 90 degrees at
// every depth; and the own nearest-pixel copy of method 1 gives the very
// pixels the drawing service drew before it; the unsharp mask and the local
// contrast, worked in row bands in place, give the pixels of the former
// two-pass blur through a whole working copy.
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
#include "processing/GaussianBlur.h"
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

// FNV-1a of a buffer's pixel bytes.
UInt64 Checksum(GWorldPtr gw) {
    UInt64 h = 1469598103934665603ULL;
    for (UInt8 b : Bytes(gw)) h = (h ^ b) * 1099511628211ULL;
    return h;
}

// The checksums are those the former blur gave (rows into a whole second
// buffer, then columns in strips, then the combination, then the copy back),
// on one thread; every case runs on 1 and on 8 threads. The sizes take in
// lines shorter than the kernel, a single pixel, thin bands and pictures of
// several bands; the rectangles leave pixels of the destination untouched.
TEST_F(ThreadedPixelsTest, UnsharpMaskInRowBandsGivesTheTwoPassPixels) {
    struct Fall {
        SInt32 w, h;
        double radius, amount, threshold;  // hundredths of a pixel, percent, levels
        int art;                           // 0 unsharp mask, 1 local contrast, 2 rectangle blur
        UInt64 erwartet;
    };
    const Fall faelle[] = {
        {1, 1, 200, 50, 0, 0, 10160925707279311445ULL}, {7, 3, 200, 50, 0, 0, 18320991361372760907ULL},
        {3, 40, 600, 150, 0, 0, 411409922033444651ULL}, {61, 47, 1, 50, 0, 0, 16200172208881855228ULL},
        {61, 47, 50, 100, 0, 0, 1487821468371302488ULL}, {61, 47, 200, 50, 7, 0, 15781094831808393810ULL},
        {300, 17, 1000, 80, 0, 0, 16541914053367591836ULL}, {17, 300, 1000, 80, 3, 0, 6070862831705498312ULL},
        {513, 389, 200, 50, 0, 0, 15689322659216095786ULL}, {513, 389, 600, 250, 10, 0, 14494003823382057426ULL},
        {513, 389, 1000, 50, 0, 0, 11918428065624219212ULL}, {1200, 70, 4000, 120, 0, 0, 3594041565709270578ULL},
        {97, 1301, 200, 50, 0, 0, 1799219813841238989ULL}, {800, 600, 200, 50, 0, 0, 13061619888679431532ULL},
        {61, 47, 300, 200, 0, 1, 15058366380596681290ULL}, {513, 389, 250, 150, 0, 1, 13320743295010039131ULL},
        {200, 150, 150, 0, 0, 2, 3150699649385726399ULL}, {513, 389, 700, 0, 0, 2, 14069766276211307818ULL},
    };
    for (const Fall& f : faelle) {
        for (int threads : {1, 8}) {
            SCOPED_TRACE(std::to_string(f.w) + " x " + std::to_string(f.h) + " radius " +
                         std::to_string(f.radius) + " amount " + std::to_string(f.amount) + " threshold " +
                         std::to_string(f.threshold) + " kind " + std::to_string(f.art) + ", " +
                         std::to_string(threads) + " threads");
            pv::threads::Arbeitsthreadssetzen(threads);
            GWorldPtr photo = Photo(f.w, f.h, unsigned(f.w * 31 + f.h));
            ASSERT_NE(photo, nullptr);
            if (f.art == 0) {
                ASSERT_EQ(Truecolorunsharpmask(photo, f.radius, f.amount, f.threshold), noErr);
                EXPECT_EQ(Checksum(photo), f.erwartet);
            } else if (f.art == 1) {
                ASSERT_EQ(Truecolorenhancelocalcontrast(photo, f.radius, f.amount), noErr);
                EXPECT_EQ(Checksum(photo), f.erwartet);
            } else {
                // The blur alone (amount -1) of an inner rectangle into a
                // second buffer whose other pixels stay as they were.
                GWorldPtr ziel = Photo(f.w, f.h, 99);
                ASSERT_NE(ziel, nullptr);
                ASSERT_EQ(PrvUnsharpRegion(photo, ziel, f.w, f.h, 4, f.radius / 100.0, -1.0, 0, 3, f.w - 5, 2,
                                           f.h - 7, nullptr, 0),
                          noErr);
                EXPECT_EQ(Checksum(ziel), f.erwartet);
                PrvDisposeGWorld(&ziel);
            }
            PrvDisposeGWorld(&photo);
        }
    }
}

}  // namespace
