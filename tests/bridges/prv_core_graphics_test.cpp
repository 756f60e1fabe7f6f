// Drawing contexts over pixel buffers, the transfers between buffers, and
// the drawing helpers in toolbox terms.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "bridges/PrvCoreGraphics.h"
#include "bridges/PrvGWorld.h"

namespace {

using Pixel = std::array<UInt8, 4>;  // alpha, red, green, blue

class Buffer {
public:
    Buffer(SInt32 w, SInt32 h, SInt16 depth = 32) {
        EXPECT_EQ(PrvNewGWorld(&gw_, w, h, depth, nullptr), noErr);
        PrvLockGWorld(gw_);
    }
    ~Buffer() { PrvDisposeGWorld(&gw_); }
    GWorldPtr get() const { return gw_; }
    UInt8* At(SInt32 x, SInt32 y) const {
        const int bytes = PrvGetPixelDepth(gw_) / 8;
        return reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw_)) + std::size_t(y) * PrvGetRowBytes(gw_) +
               std::size_t(x) * bytes;
    }
    Pixel Get(SInt32 x, SInt32 y) const {
        const UInt8* p = At(x, y);
        return {p[0], p[1], p[2], p[3]};
    }
    void Fill(const std::function<Pixel(SInt32, SInt32)>& f) {
        SInt32 w = 0, h = 0;
        PrvGetGWorldSize(gw_, &w, &h);
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) {
                const Pixel p = f(x, y);
                std::copy(p.begin(), p.end(), At(x, y));
            }
    }

private:
    GWorldPtr gw_ = nullptr;
};

// Quadrants: red top left, green top right, blue bottom left, white bottom
// right.
Pixel Quadrant(SInt32 x, SInt32 y, SInt32 w, SInt32 h) {
    if (y < h / 2) return x < w / 2 ? Pixel{7, 255, 0, 0} : Pixel{7, 0, 255, 0};
    return x < w / 2 ? Pixel{7, 0, 0, 255} : Pixel{7, 255, 255, 255};
}

bool Inked(const Buffer& b, SInt32 y0, SInt32 y1, SInt32 w) {
    for (SInt32 y = y0; y < y1; ++y)
        for (SInt32 x = 0; x < w; ++x)
            if (b.Get(x, y)[1] < 128) return true;
    return false;
}

}  // namespace

// Without the alpha flag the first byte is never touched; with it, the
// first byte is alpha: read (a half-transparent pixel keeps its colour
// exactly where nothing is drawn) and written.
TEST(PrvCoreGraphics, FirstByteSkippedOrAlpha) {
    for (bool alphaFirst : {false, true}) {
        SCOPED_TRACE(alphaFirst ? "alpha first" : "skipped");
        Buffer b(8, 4);
        b.Fill([](SInt32 x, SInt32) { return Pixel{UInt8(x == 7 ? 3 : 0x55), 200, 100, 50}; });
        CGContextRef c = PrvCreateGWorldContext(b.get(), alphaFirst, nullptr, false);
        ASSERT_NE(c, nullptr);
        const RGBColor blue{0, 0, 0xFFFF};
        PrvCGSetColor(c, blue);
        const Rect left{0, 0, 4, 4};  // toolbox rectangle: top, left, bottom, right
        PrvCGFillRect(c, left, 4);
        PrvReleaseContext(&c);
        EXPECT_EQ(c, nullptr);
        EXPECT_EQ(b.Get(0, 0), (Pixel{UInt8(alphaFirst ? 0xFF : 0x55), 0, 0, 255}));
        EXPECT_EQ(b.Get(3, 3), (Pixel{UInt8(alphaFirst ? 0xFF : 0x55), 0, 0, 255}));
        EXPECT_EQ(b.Get(4, 0), (Pixel{0x55, 200, 100, 50}));
        EXPECT_EQ(b.Get(7, 2), (Pixel{3, 200, 100, 50}));
    }
}

// Toolbox rectangles are flipped with the height; a rounded rectangle
// leaves its corners; a line runs between its points.
TEST(PrvCoreGraphics, ShapesInToolboxTerms) {
    Buffer b(40, 30);
    b.Fill([](SInt32, SInt32) { return Pixel{0, 255, 255, 255}; });
    CGContextRef c = PrvCreateGWorldContext(b.get(), false, nullptr, false);
    ASSERT_NE(c, nullptr);
    PrvCGSetColor(c, RGBColor{0, 0, 0});
    const Rect rr{5, 10, 25, 30};  // top 5, left 10, bottom 25, right 30
    PrvCGFillRoundRect(c, rr, 6, 6, 30);
    PrvCGStrokeLine(c, 0, 28.5, 40, 28.5, 30);
    PrvCGFillWedge(c, Rect{0, 0, 30, 40}, 0, 90, 30);  // draws nothing
    PrvReleaseContext(&c);
    EXPECT_EQ(b.Get(20, 15)[1], 0);    // inside
    EXPECT_EQ(b.Get(20, 5)[1], 0);     // top edge, middle
    EXPECT_EQ(b.Get(20, 4)[1], 255);   // above it
    EXPECT_EQ(b.Get(10, 5)[1], 255);   // the rounded corner stays white
    EXPECT_EQ(b.Get(29, 24)[1], 255);
    EXPECT_EQ(b.Get(11, 15)[1], 0);
    EXPECT_EQ(b.Get(20, 28)[1], 0);    // the line, toolbox y 28.5
    EXPECT_EQ(b.Get(20, 26)[1], 255);
}

// "A", CR, LF, "B": A on the first line, an empty second line, B on the
// third; font codes map to names, every unknown code to Geneva.
TEST(PrvCoreGraphics, TextInLines) {
    EXPECT_STREQ(PrvCGFontName(2), "Geneva");
    EXPECT_STREQ(PrvCGFontName(4), "Monaco");
    Buffer b(40, 60);
    b.Fill([](SInt32, SInt32) { return Pixel{0, 255, 255, 255}; });
    CGContextRef c = PrvCreateGWorldContext(b.get(), false, nullptr, false);
    ASSERT_NE(c, nullptr);
    PrvCGSetColor(c, RGBColor{0, 0, 0});
    // Size 12: baselines at 9, 22 and 35.
    PrvCGDrawText(c, "A\r\nB", 4, 2, 0, 60, 3, 12);
    PrvReleaseContext(&c);
    EXPECT_TRUE(Inked(b, 0, 10, 40));
    EXPECT_FALSE(Inked(b, 11, 22, 40));
    EXPECT_TRUE(Inked(b, 25, 36, 40));
    EXPECT_FALSE(Inked(b, 37, 60, 40));
}

// A quarter turn of a 100 x 50 rectangle fills 50 x 100 from (0, 0): a
// positive angle turns counter-clockwise, so the top right corner comes to
// the top left. 8-bit buffers take the nearest pixel exactly.
TEST(PrvCoreGraphics, RotationByAQuarterTurn) {
    for (SInt16 depth : {32, 8}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        Buffer s(100, 50, depth), d(50, 100, depth);
        if (depth == 32) {
            s.Fill([](SInt32 x, SInt32 y) { return Quadrant(x, y, 100, 50); });
            d.Fill([](SInt32, SInt32) { return Pixel{0, 9, 9, 9}; });
        } else {
            for (SInt32 y = 0; y < 50; ++y)
                for (SInt32 x = 0; x < 100; ++x) *s.At(x, y) = UInt8((y < 25 ? 10 : 20) + (x < 50 ? 1 : 2));
        }
        const Rect all{0, 0, 50, 100};
        PrvRotateGWorld(s.get(), d.get(), &all, nullptr, Fixed(90 << 16), 2);
        const auto at = [&](SInt32 x, SInt32 y) -> int {
            if (depth == 8) return *d.At(x, y);
            const Pixel p = d.Get(x, y);
            return p[1] << 16 | p[2] << 8 | p[3];
        };
        const bool d32 = depth == 32;
        EXPECT_EQ(at(10, 10), d32 ? 0x00FF00 : 12);  // top right
        EXPECT_EQ(at(40, 10), d32 ? 0xFFFFFF : 22);  // bottom right
        EXPECT_EQ(at(10, 90), d32 ? 0xFF0000 : 11);  // top left
        EXPECT_EQ(at(40, 90), d32 ? 0x0000FF : 21);  // bottom left
        EXPECT_EQ(at(0, 0), d32 ? 0x00FF00 : 12);
        EXPECT_EQ(at(49, 99), d32 ? 0x0000FF : 21);
        if (d32) {
            EXPECT_EQ(d.Get(10, 10)[0], 0);  // the first byte stays
        }
    }
}

// Same-size rectangles copy the bits exactly (also at quality 2); scaled
// copies are smooth and keep a flat area flat; a rectangle given right to
// left draws with its absolute width at its left.
TEST(PrvCoreGraphics, ScaledCopiesAndDrawingInARect) {
    Buffer s(20, 10), d(40, 20);
    s.Fill([](SInt32 x, SInt32 y) { return Quadrant(x, y, 20, 10); });
    d.Fill([](SInt32, SInt32) { return Pixel{0, 0, 0, 0}; });
    Rect from{0, 0, 10, 20}, to{5, 5, 15, 25};
    PrvCopyGWorldScaled(s.get(), d.get(), &from, &to, 2);
    EXPECT_EQ(d.Get(5, 5), (Pixel{7, 255, 0, 0}));
    EXPECT_EQ(d.Get(24, 14), (Pixel{7, 255, 255, 255}));
    EXPECT_EQ(d.Get(4, 5), (Pixel{0, 0, 0, 0}));

    const Rect big{0, 0, 20, 40};
    PrvCopyGWorldScaled(s.get(), d.get(), &from, &big, 2);
    EXPECT_EQ(d.Get(2, 2), (Pixel{0, 255, 0, 0}));  // the first byte is left alone
    EXPECT_EQ(d.Get(37, 17), (Pixel{0, 255, 255, 255}));
    EXPECT_EQ(d.Get(17, 2), (Pixel{0, 255, 0, 0}));

    d.Fill([](SInt32, SInt32) { return Pixel{0, 0, 0, 0}; });
    const Rect backwards{2, 30, 12, 10};  // right 10 is left of left 30
    PrvDrawGWorldInRect(s.get(), d.get(), backwards);
    EXPECT_EQ(d.Get(29, 3)[1], 0);
    EXPECT_EQ(d.Get(31, 3), (Pixel{0, 255, 0, 0}));
    EXPECT_EQ(d.Get(48 - 10, 10), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(d.Get(49 - 10, 11)[1], 0);
}

// A buffer wider than cairo's images (32,767 pixels) is drawn into as well.
TEST(PrvCoreGraphics, BuffersWiderThanCairosImages) {
    Buffer b(40000, 2);
    b.Fill([](SInt32, SInt32) { return Pixel{0x11, 255, 255, 255}; });
    CGContextRef c = PrvCreateGWorldContext(b.get(), false, nullptr, false);
    ASSERT_NE(c, nullptr);
    PrvCGSetColor(c, RGBColor{0xFFFF, 0, 0});
    PrvCGFillRect(c, Rect{0, 30000, 1, 32767}, 2);
    CGContextSetRGBFillColor(c, 0, 0, 1, 1);
    CGContextFillRect(c, CGRectMake(39990, 0, 10, 1));  // the bottom row's end
    PrvReleaseContext(&c);
    EXPECT_EQ(b.Get(29999, 0), (Pixel{0x11, 255, 255, 255}));
    EXPECT_EQ(b.Get(30000, 0), (Pixel{0x11, 255, 0, 0}));
    EXPECT_EQ(b.Get(32766, 0), (Pixel{0x11, 255, 0, 0}));
    EXPECT_EQ(b.Get(32767, 0), (Pixel{0x11, 255, 255, 255}));
    EXPECT_EQ(b.Get(30000, 1), (Pixel{0x11, 255, 255, 255}));
    EXPECT_EQ(b.Get(39989, 1), (Pixel{0x11, 255, 255, 255}));
    EXPECT_EQ(b.Get(39999, 1), (Pixel{0x11, 0, 0, 255}));
}

// An odd source (101 x 101) into a rectangle of 50 x 50 is halved exactly:
// each target pixel is the linear-light mean of the 2 x 2 block at (2j, 2i),
// the last row and column of the source unused; the target's first byte
// stays.
TEST(PrvCoreGraphics, HalvingOfAnOddSourceTakesTheBlocksFromTheCorner) {
    Buffer source(101, 101);
    source.Fill([](SInt32 x, SInt32 y) { return Pixel{9, UInt8((x * 5 + y) & 0xFF), UInt8((x + y * 3) & 0xFF), UInt8(x == 100 || y == 100 ? 255 : 0)}; });
    Buffer target(50, 50);
    target.Fill([](SInt32, SInt32) { return Pixel{77, 1, 2, 3}; });
    PrvCGDrawGWorld(source.get(), nullptr, target.get(), Rect{0, 0, 50, 50}, 50, true, 0, true);
    const auto mean = [&](SInt32 x, SInt32 y, int c) {
        double sum = 0;
        for (SInt32 dy = 0; dy < 2; ++dy)
            for (SInt32 dx = 0; dx < 2; ++dx) sum += std::pow(double(source.Get(2 * x + dx, 2 * y + dy)[c]), 2.2);
        return int(std::pow(sum / 4, 1 / 2.2) + 1e-9);
    };
    for (SInt32 y : {0, 1, 24, 49})
        for (SInt32 x : {0, 7, 31, 49}) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            const Pixel p = target.Get(x, y);
            EXPECT_EQ(p[0], 77);
            for (int c = 1; c < 4; ++c) EXPECT_NEAR(p[c], mean(x, y, c), 0) << "component " << c;
        }
    // Blocks of two white and two black pixels: 186, not 127.
    Buffer stripes(4, 4);
    stripes.Fill([](SInt32 x, SInt32) { return x % 2 ? Pixel{0, 255, 255, 255} : Pixel{0, 0, 0, 0}; });
    Buffer half(2, 2);
    PrvCGDrawGWorld(stripes.get(), nullptr, half.get(), Rect{0, 0, 2, 2}, 2, true, 0, true);
    EXPECT_EQ(half.Get(1, 1), (Pixel{0, 186, 186, 186}));
}
