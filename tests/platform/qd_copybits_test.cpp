// CopyBits, CopyMask, CopyDeepMask, ScrollRect and the inverse colour table.

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/detail/Convert.h"
#include "platform/quickdraw/detail/Pixels.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

using pv::qd::detail::ColorToPixel;
using pv::qd::detail::PixelToColor;
using pv::qd::detail::ReadPixel;
using pv::qd::detail::WritePixel;

// The arguments run left, top, right, bottom, while Rect stores top, left, bottom, right, so the
// helper reorders them. Each value is cut to a short, so it has to lie between -32768 and 32767.
// Right and bottom are exclusive.
Rect R(int left, int top, int right, int bottom) { return Rect{short(top), short(left), short(bottom), short(right)}; }

// Widens 8-bit components to the 16 bits of RGBColor by repeating the byte: 200 * 257 = 51400 =
// 0xC8C8. The high byte is then the original value, and 255 becomes the full 0xFFFF.
RGBColor C8(unsigned r, unsigned g, unsigned b) {
    return RGBColor{static_cast<unsigned short>(r * 257), static_cast<unsigned short>(g * 257),
                    static_cast<unsigned short>(b * 257)};
}

// Each component must be at most 255, since a larger one would spill into the field above it.
UInt32 Argb(unsigned a, unsigned r, unsigned g, unsigned b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// RandomTransfersStayInsideTheirMaps picks from this list with gen() % 6, so that number has to
// follow a change in the length.
const short kDepths[] = {1, 2, 4, 8, 16, 32};

// An offscreen world owned by the test.
class World {
public:
    // A null table leaves the choice of colours to NewGWorld. Several tests then count on the
    // standard table of the depth, where 8-bit entry 255 is black. The check is an EXPECT because
    // an ASSERT returns from the function, which a constructor does not allow.
    World(short depth, Rect bounds, CTabHandle table = nullptr) {
        EXPECT_EQ(NewGWorld(&gw_, depth, &bounds, table, nullptr, 0), noErr);
    }
    ~World() { DisposeGWorld(gw_); }
    // The destructor disposes of the world, so a copy would dispose of the same one a second time.
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    GWorldPtr port() const { return gw_; }
    // Follows the handle to the live PixMap, so a change made through the reference changes the
    // world itself. Tests that need an altered description copy the record first.
    PixMap& pm() const { return **GetGWorldPixMap(gw_); }
    const BitMap* bits() const { return GetPortBitMapForCopyBits(gw_); }
    const Rect& bounds() const { return pm().bounds; }
    // Coordinates are those of the world's bounds, not counted from zero: in a world whose left
    // edge is -8000, the first column is x = -8000.
    UInt32 Get(int x, int y) const { return ReadPixel(pm(), x, y); }
    void Set(int x, int y, UInt32 v) { WritePixel(pm(), x, y, v); }

    // Every pixel a value from the generator, limited to what the depth holds.
    template <class Gen>
    void FillRandom(Gen& gen) {
        const Rect& b = bounds();
        const int depth = pm().pixelSize;
        // Depth 32 has its own case because shifting a 32-bit 1 by 32 is undefined. Depth 16 keeps
        // 15 bits, five for each component. The others use all their bits, for example (1 << 4) -
        // 1 = 15.
        const UInt32 mask = depth == 32 ? 0xFFFFFFFFu : depth == 16 ? 0x7FFFu : (1u << depth) - 1;
        for (int y = b.top; y < b.bottom; ++y)
            for (int x = b.left; x < b.right; ++x) Set(x, y, UInt32(gen()) & mask);
    }
    void Fill(UInt32 v) {
        const Rect& b = bounds();
        for (int y = b.top; y < b.bottom; ++y)
            for (int x = b.left; x < b.right; ++x) Set(x, y, v);
    }
    // Values come row by row from the top left, so pixel (x, y) stands at (y - top) * width + (x -
    // left). Tests index the result by that rule, and two snapshots compare pixel for pixel only
    // when the worlds have the same size.
    std::vector<UInt32> Snapshot() const {
        std::vector<UInt32> v;
        const Rect& b = bounds();
        for (int y = b.top; y < b.bottom; ++y)
            for (int x = b.left; x < b.right; ++x) v.push_back(Get(x, y));
        return v;
    }

private:
    GWorldPtr gw_ = nullptr;
};

// Puts the thread back on a port with no pixels and default colours, so that
// no test sees another's port.
class QdCopyBits : public ::testing::Test {
protected:
    void SetUp() override { SetPort(nullptr); }
    // This also runs when an ASSERT leaves a test body early, so a port set there does not stay
    // current for the next test.
    void TearDown() override { SetPort(nullptr); }
};

// Entry i of the table is colors[i], an order the tests rely on when they predict indices. The
// caller disposes of the handle.
CTabHandle TableOf(const std::vector<RGBColor>& colors) {
    return pv::qd::detail::MakeColorTable(colors.data(), int(colors.size()));
}

// ---- Colour conversion

// Every pair of depths, with the destination rectangle moved off the byte
// grid, gives what the per-pixel colour lookup gives; equal formats copy the
// pixel values (32-bit including the alpha byte).
TEST_F(QdCopyBits, EveryDepthPairMatchesThePerPixelColourLookup) {
    std::mt19937 gen(7);
    std::vector<RGBColor> custom;
    for (int i = 0; i < 256; ++i) custom.push_back(C8(gen() & 0xFF, gen() & 0xFF, gen() & 0xFF));
    CTabHandle customTable = TableOf(custom);
    for (bool customSource : {false, true}) {
        for (short sd : kDepths) {
            // The custom table has 256 entries, which suits an 8-bit source, so the other source
            // depths run with their default tables only.
            if (customSource && sd != 8) continue;
            for (short dd : kDepths) {
                SCOPED_TRACE(testing::Message() << sd << " -> " << dd << (customSource ? " custom" : ""));
                World src(sd, R(0, 0, 37, 5), customSource ? customTable : nullptr);
                // The destination is larger than the rectangle written to, which leaves a margin
                // of three columns left and right and one row above and below. At depth 1, a start
                // at x = 3 falls in the middle of a byte, so the copy has to keep the neighbouring
                // bits.
                World dst(dd, R(0, 0, 43, 7));
                src.FillRandom(gen);
                dst.FillRandom(gen);
                // The random pixels from before the copy are the expected values in the margin, so
                // a write outside the rectangle shows up as a mismatch.
                const auto before = dst.Snapshot();
                const Rect sr = R(0, 0, 37, 5), dr = R(3, 1, 40, 6);
                CopyBits(src.bits(), dst.bits(), &sr, &dr, srcCopy, nullptr);
                ASSERT_EQ(QDError(), noErr);
                int k = 0;
                for (int y = 0; y < 7; ++y)
                    for (int x = 0; x < 43; ++x, ++k) {
                        const bool inside = x >= 3 && x < 40 && y >= 1 && y < 6;
                        UInt32 want = before[k];
                        if (inside) {
                            // Both rectangles measure 37 by 5, so the mapping is a plain shift:
                            // destination (3, 1) comes from source (0, 0), and (39, 5) from (36,
                            // 4).
                            const UInt32 v = src.Get(x - 3, y - 1);
                            // Equal depth is not enough for a plain copy of values. With the
                            // custom table, an 8-bit index means another colour in the
                            // destination, so it has to go through the colour and back to an
                            // index.
                            want = (sd == dd && !customSource) ? v : ColorToPixel(dst.pm(), PixelToColor(src.pm(), v));
                        }
                        ASSERT_EQ(dst.Get(x, y), want) << x << "," << y;
                    }
            }
        }
    }
    DisposeCTable(customTable);
}

TEST_F(QdCopyBits, OneBitWorldWithTwoColourTableGivesThoseColours) {
    CTabHandle table = TableOf({C8(200, 10, 10), C8(10, 20, 220)});
    World src(1, R(0, 0, 9, 2), table);
    World dst(32, R(0, 0, 9, 2));
    // The second row is the inverse of the first, so both table entries appear at every column.
    // Nine columns take the row past the first byte of 1-bit pixels.
    for (int x = 0; x < 9; ++x) src.Set(x, 0, x & 1), src.Set(x, 1, (x & 1) ^ 1);
    const Rect r = R(0, 0, 9, 2);
    CopyBits(src.bits(), dst.bits(), &r, &r, srcCopy, nullptr);
    for (int x = 0; x < 9; ++x) {
        EXPECT_EQ(dst.Get(x, 0), (x & 1) ? Argb(0, 10, 20, 220) : Argb(0, 200, 10, 10));
        EXPECT_EQ(dst.Get(x, 1), (x & 1) ? Argb(0, 200, 10, 10) : Argb(0, 10, 20, 220));
    }
    DisposeCTable(table);
}

// A 32-bit image of at most 256 colours, through an 8-bit world whose table
// holds them, comes back exactly.
TEST_F(QdCopyBits, ThirtyTwoToEightAndBackIsExactWhenTheTableHoldsTheColours) {
    std::mt19937 gen(11);
    std::vector<RGBColor> colors;
    std::vector<UInt32> words;
    for (int i = 0; i < 200; ++i) {
        const unsigned r = gen() & 0xFF, g = gen() & 0xFF, b = gen() & 0xFF;
        colors.push_back(C8(r, g, b));
        // words[i] is the 32-bit form of colors[i], so a position in one list is also the table
        // index in the other. The alpha byte is 0 because an indexed pixel cannot carry one, and
        // any other value would be lost on the way back.
        words.push_back(Argb(0, r, g, b));
    }
    CTabHandle table = TableOf(colors);
    World image(32, R(0, 0, 64, 48)), indexed(8, R(0, 0, 64, 48), table), back(32, R(0, 0, 64, 48));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) image.Set(x, y, words[gen() % words.size()]);
    const Rect r = image.bounds();
    CopyBits(image.bits(), indexed.bits(), &r, &r, srcCopy, nullptr);
    CopyBits(indexed.bits(), back.bits(), &r, &r, srcCopy, nullptr);
    EXPECT_EQ(back.Snapshot(), image.Snapshot());
    // Each pixel holds the first entry of its colour.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const UInt32 idx = indexed.Get(x, y);
            ASSERT_LT(idx, 200u);
            // The search cannot fail, since each image pixel was drawn from words. If the
            // generator gave a colour twice, std::find returns the earlier position, which is the
            // entry the copy must choose.
            const UInt32 first = UInt32(std::find(words.begin(), words.end(), image.Get(x, y)) - words.begin());
            ASSERT_EQ(idx, first);
        }
    DisposeCTable(table);
}

TEST_F(QdCopyBits, SixteenBitPixelsAreFiveFiveFive) {
    struct Case {
        UInt32 argb, rgb555, backToArgb;
    };
    // Going down keeps the top five bits of each component: 0x80 >> 3 = 16 and 0x07 >> 3 = 0.
    // Going back repeats the top bits at the bottom: (16 << 3) | (16 >> 2) = 132 = 0x84, and 31
    // becomes 255. The alpha byte 0x12 does not survive and returns as 0.
    const Case cases[] = {
        {Argb(0x12, 0xFF, 0x80, 0x07), (31u << 10) | (16u << 5) | 0u, Argb(0, 0xFF, 0x84, 0x00)},
        {Argb(0, 0, 0, 0), 0, Argb(0, 0, 0, 0)},
        {Argb(0, 0xFF, 0xFF, 0xFF), 0x7FFF, Argb(0, 0xFF, 0xFF, 0xFF)},
        {Argb(0, 0x08, 0x10, 0xF8), (1u << 10) | (2u << 5) | 31u, Argb(0, 0x08, 0x10, 0xFF)},
    };
    for (const Case& c : cases) {
        World a(32, R(0, 0, 1, 1)), b(16, R(0, 0, 1, 1)), back(32, R(0, 0, 1, 1));
        a.Set(0, 0, c.argb);
        const Rect r = R(0, 0, 1, 1);
        CopyBits(a.bits(), b.bits(), &r, &r, srcCopy, nullptr);
        EXPECT_EQ(b.Get(0, 0), c.rgb555) << std::hex << c.argb;
        CopyBits(b.bits(), back.bits(), &r, &r, srcCopy, nullptr);
        EXPECT_EQ(back.Get(0, 0), c.backToArgb) << std::hex << c.argb;
    }
}

// The row copy of equal formats, and the conversion path (forced by a deep
// mask that is black everywhere), give the same pixels.
TEST_F(QdCopyBits, SameFormatFastPathEqualsTheConvertingPath) {
    std::mt19937 gen(3);
    for (short depth : {short(8), short(32)}) {
        SCOPED_TRACE(depth);
        World src(depth, R(0, 0, 50, 20)), fast(depth, R(0, 0, 50, 20)), slow(depth, R(0, 0, 50, 20));
        World mask(8, R(0, 0, 50, 20));
        mask.Fill(255);  // standard 8-bit table: entry 255 is black
        src.FillRandom(gen);
        fast.FillRandom(gen);
        // Gives both destinations the same random start. The rectangles cover only 40 by 17 of the
        // 50 by 20 pixels, and the whole worlds are compared at the end, so the untouched border
        // must agree as well.
        CopyBits(fast.bits(), slow.bits(), &fast.bounds(), &slow.bounds(), srcCopy, nullptr);
        const Rect sr = R(1, 2, 41, 19), dr = R(5, 0, 45, 17);
        CopyBits(src.bits(), fast.bits(), &sr, &dr, srcCopy, nullptr);
        // The mask is read through the same rectangle as the source, and black in a deep mask
        // means the source replaces the destination in full. The result should therefore equal a
        // plain copy.
        CopyDeepMask(src.bits(), mask.bits(), slow.bits(), &sr, &sr, &dr, srcCopy, nullptr);
        EXPECT_EQ(fast.Snapshot(), slow.Snapshot());
    }
}

// ---- Geometry

// dst(x, y) = src(floor((x + 1/2) * sw / dw), floor((y + 1/2) * sh / dh))
int Centre(int j, int sn, int dn) { return int((2L * j + 1) * sn / (2L * dn)); }

TEST_F(QdCopyBits, ScalesByNearestPixelCentres) {
    struct Case {
        int sw, sh, dw, dh;
    };
    // The pairs cover whole and uneven ratios, both larger and smaller, and a single pixel spread
    // over many. Going from 9 columns to 2, Centre gives 1 * 9 / 4 = 2 and 3 * 9 / 4 = 6, so
    // columns 2 and 6 are sampled.
    const Case cases[] = {{4, 3, 8, 6}, {8, 6, 4, 3}, {7, 5, 10, 13}, {10, 13, 7, 5}, {1, 1, 5, 3}, {9, 1, 2, 4}};
    std::mt19937 gen(5);
    for (short depth : {short(4), short(32)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << depth << ": " << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh);
            World src(depth, R(0, 0, c.sw, c.sh)), dst(depth, R(0, 0, c.dw, c.dh));
            src.FillRandom(gen);
            CopyBits(src.bits(), dst.bits(), &src.bounds(), &dst.bounds(), srcCopy, nullptr);
            for (int y = 0; y < c.dh; ++y)
                for (int x = 0; x < c.dw; ++x)
                    ASSERT_EQ(dst.Get(x, y), src.Get(Centre(x, c.sw, c.dw), Centre(y, c.sh, c.dh))) << x << "," << y;
        }
    }
    // The two doublings in plain words.
    World small(32, R(0, 0, 2, 2)), big(32, R(0, 0, 4, 4)), again(32, R(0, 0, 2, 2));
    small.Set(0, 0, 1), small.Set(1, 0, 2), small.Set(0, 1, 3), small.Set(1, 1, 4);
    CopyBits(small.bits(), big.bits(), &small.bounds(), &big.bounds(), srcCopy, nullptr);
    EXPECT_EQ(big.Snapshot(), (std::vector<UInt32>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));
    CopyBits(big.bits(), again.bits(), &big.bounds(), &again.bounds(), srcCopy, nullptr);
    // Halving 4 to 2 samples columns (1 * 4) / 4 = 1 and (3 * 4) / 4 = 3. Each lies inside the
    // doubled block of a different original pixel, so the small image comes back unchanged.
    EXPECT_EQ(again.Snapshot(), small.Snapshot());
}

// Source pixels outside the source's bounds are not read; the destination
// pixels they would have given stay as they were.
TEST_F(QdCopyBits, SourceRectangleBeyondTheSourceBoundsIsCutConsistently) {
    struct Case {
        Rect sr, dr;
    };
    const Case cases[] = {
        {R(-2, -1, 6, 3), R(0, 0, 8, 4)},   // beyond every side, unscaled
        {R(-4, -2, 8, 4), R(0, 0, 6, 3)},   // halved
        {R(-1, 0, 5, 2), R(1, 1, 13, 5)},   // doubled
    };
    // The scale comes from the full rectangles, not from the part left after cutting. In the
    // halved case, destination columns 0 to 5 sample source columns -3, -1, 1, 3, 5 and 7, so only
    // columns 2 and 3 are written. A scale taken from the cut rectangles would shift those
    // samples.
    for (const Case& c : cases) {
        World src(32, R(0, 0, 4, 2)), dst(32, R(0, 0, 14, 6));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) src.Set(x, y, UInt32(10 * y + x + 1));
        // The source values are 1 to 4 and 11 to 14, so 0xEE cannot be mistaken for a copied
        // pixel.
        dst.Fill(0xEE);
        CopyBits(src.bits(), dst.bits(), &c.sr, &c.dr, srcCopy, nullptr);
        const int sw = c.sr.right - c.sr.left, sh = c.sr.bottom - c.sr.top;
        const int dw = c.dr.right - c.dr.left, dh = c.dr.bottom - c.dr.top;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 14; ++x) {
                UInt32 want = 0xEE;
                if (x >= c.dr.left && x < c.dr.right && y >= c.dr.top && y < c.dr.bottom) {
                    // The left edge is added after the division. The divided offset is not
                    // negative, so integer division rounds down as the rule demands; dividing a
                    // negative coordinate would round towards zero instead.
                    const int sx = c.sr.left + int((2L * (x - c.dr.left) + 1) * sw / (2L * dw));
                    const int sy = c.sr.top + int((2L * (y - c.dr.top) + 1) * sh / (2L * dh));
                    if (sx >= 0 && sx < 4 && sy >= 0 && sy < 2) want = UInt32(10 * sy + sx + 1);
                }
                EXPECT_EQ(dst.Get(x, y), want) << x << "," << y;
            }
    }
}

TEST_F(QdCopyBits, WorldsWithNegativeBoundsOriginCopy) {
    // 40,000 pixels wide: the bounds run from -8,000 to 32,000.
    World wide(32, R(-8000, 0, 32000, 2)), tall(8, R(0, -100, 3, 32000 - 100 + 1));
    wide.Set(-8000, 0, Argb(0, 1, 2, 3));
    wide.Set(31999, 1, Argb(0, 4, 5, 6));
    World small(32, R(0, 0, 2, 2));
    // The width of 40,000 does not fit in a short, so any width computed from these bounds needs a
    // wider type. The two strips touch the first and the last columns, where a truncated offset
    // would read the wrong memory.
    const Rect left = R(-8000, 0, -7998, 2), right = R(31998, 0, 32000, 2), all = R(0, 0, 2, 2);
    CopyBits(wide.bits(), small.bits(), &left, &all, srcCopy, nullptr);
    EXPECT_EQ(small.Get(0, 0), Argb(0, 1, 2, 3));
    CopyBits(wide.bits(), small.bits(), &right, &all, srcCopy, nullptr);
    EXPECT_EQ(small.Get(1, 1), Argb(0, 4, 5, 6));
    // And into such a world, at its negative coordinates, converting depth.
    small.Set(0, 0, Argb(0, 0, 0, 0));
    const Rect top = R(0, -100, 2, -98);
    CopyBits(small.bits(), tall.bits(), &all, &top, srcCopy, nullptr);
    EXPECT_EQ(tall.Get(0, -100), 255u);  // black in the standard 8-bit table
    // Column 2 lies just right of the two columns written, so it still holds the 0 of a new world.
    EXPECT_EQ(tall.Get(2, -100), 0u);
}

// ---- Clipping

TEST_F(QdCopyBits, ClipsToTheMaskRegion) {
    World src(32, R(0, 0, 10, 10)), dst(32, R(0, 0, 10, 10));
    src.Fill(1);
    RgnHandle a = NewRgn(), b = NewRgn(), mask = NewRgn();
    SetRectRgn(a, 1, 1, 8, 8);
    SetRectRgn(b, 3, 3, 5, 5);
    DiffRgn(a, b, mask);  // a frame with a hole
    // The region is given in destination coordinates. Rows 3 and 4 cross the hole and have two
    // separate runs, columns 1 to 2 and 5 to 7. The 0 expected elsewhere is the value a new world
    // starts with.
    CopyBits(src.bits(), dst.bits(), &src.bounds(), &dst.bounds(), srcCopy, mask);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(dst.Get(x, y), PtInRgn(Point{short(y), short(x)}, mask) ? 1u : 0u) << x << "," << y;
    DisposeRgn(a);
    DisposeRgn(b);
    DisposeRgn(mask);
}

TEST_F(QdCopyBits, ClipsToTheCurrentPortsClipAndVisibleRegions) {
    World src(8, R(0, 0, 10, 10)), dst(8, R(0, 0, 10, 10)), other(8, R(0, 0, 1, 1));
    src.Fill(5);
    // ClipRect acts on the current port, so the destination has to be made current before the clip
    // is set.
    SetGWorld(dst.port(), nullptr);
    const Rect clip = R(2, 2, 7, 7);
    ClipRect(&clip);
    RgnHandle vis = NewRgn();
    SetRectRgn(vis, 4, 0, 10, 10);
    SetPortVisibleRegion(dst.port(), vis);
    // No mask is passed, so the limit comes from the port alone. The clip covers columns 2 to 6
    // and the visible region 4 to 9, and they meet in columns 4 to 6 of rows 2 to 6.
    CopyBits(src.bits(), dst.bits(), &src.bounds(), &dst.bounds(), srcCopy, nullptr);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(dst.Get(x, y), (x >= 4 && x < 7 && y >= 2 && y < 7) ? 5u : 0u) << x << "," << y;
    // Another map than the current port's is not clipped by the port.
    SetGWorld(other.port(), nullptr);
    World dst2(8, R(0, 0, 10, 10));
    // The current port is now only one pixel in size. If its regions applied to this destination,
    // most of the map would stay at 0.
    CopyBits(src.bits(), dst2.bits(), &src.bounds(), &dst2.bounds(), srcCopy, nullptr);
    EXPECT_EQ(dst2.Snapshot(), src.Snapshot());
    DisposeRgn(vis);
}

// A description of the port's pixels with other bounds is clipped by the
// port's regions moved to those bounds.
TEST_F(QdCopyBits, PortClipFollowsTheBoundsOfTheMapGiven) {
    World src(32, R(0, 0, 10, 10)), dst(32, R(0, 0, 10, 10));
    src.Fill(7);
    SetGWorld(dst.port(), nullptr);
    const Rect clip = R(0, 0, 3, 4);
    ClipRect(&clip);
    // Copies only the record: baseAddr still points at the pixels of dst, so writes through the
    // moved map are seen by reading dst. The port's clip of (0, 0) to (3, 4) has to act as (10,
    // 20) to (13, 24) on this map.
    PixMap moved = dst.pm();
    OffsetRect(&moved.bounds, 10, 20);
    const Rect dr = R(10, 20, 20, 30);
    CopyBits(src.bits(), &moved, &src.bounds(), &dr, srcCopy, nullptr);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) EXPECT_EQ(dst.Get(x, y), (x < 3 && y < 4) ? 7u : 0u) << x << "," << y;
}

// Copies within one map read the source before writing, whichever way the
// rectangles overlap, scaled or not, with runs of one row shifting into each
// other.
TEST_F(QdCopyBits, OverlappingCopiesWithinOneMap) {
    struct Case {
        short depth;
        Rect sr, dr;
        bool twoRuns;  // a mask region of two runs per row
    };
    // The first two cases move up and down, the next two right and left with partial bytes at
    // depth 1, and the fifth scales 5 by 4 up to 9 by 7. In the sixth, destination column 5 reads
    // column 3, which lies in the left run and is itself a destination. Writing that run before
    // reading the row for the next one would give a wrong pixel.
    const Case cases[] = {
        {32, R(0, 2, 10, 8), R(0, 0, 10, 6), false}, {32, R(0, 0, 10, 6), R(0, 2, 10, 8), false},
        {8, R(0, 0, 7, 8), R(3, 0, 10, 8), false},   {1, R(3, 1, 10, 8), R(0, 0, 7, 7), false},
        {4, R(0, 0, 5, 4), R(1, 1, 10, 8), false},   {32, R(0, 0, 8, 8), R(2, 0, 10, 8), true},
        {16, R(2, 1, 10, 7), R(0, 2, 8, 8), true},
    };
    std::mt19937 gen(9);
    RgnHandle a = NewRgn(), b = NewRgn(), runs = NewRgn();
    SetRectRgn(a, 0, 0, 4, 8);
    SetRectRgn(b, 5, 0, 9, 8);
    UnionRgn(a, b, runs);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << (c.twoRuns ? " two runs" : ""));
        World w(c.depth, R(0, 0, 10, 8)), copy(c.depth, R(0, 0, 10, 8)), expected(c.depth, R(0, 0, 10, 8));
        w.FillRandom(gen);
        CopyBits(w.bits(), copy.bits(), &w.bounds(), &copy.bounds(), srcCopy, nullptr);
        CopyBits(w.bits(), expected.bits(), &w.bounds(), &expected.bounds(), srcCopy, nullptr);
        RgnHandle mask = c.twoRuns ? runs : nullptr;
        // The reference result reads from a separate copy, so nothing it writes can change its
        // source. Starting expected from the same pixels makes the parts outside the rectangle and
        // the mask agree too.
        CopyBits(copy.bits(), expected.bits(), &c.sr, &c.dr, srcCopy, mask);
        CopyBits(w.bits(), w.bits(), &c.sr, &c.dr, srcCopy, mask);
        EXPECT_EQ(w.Snapshot(), expected.Snapshot());
    }
    DisposeRgn(a);
    DisposeRgn(b);
    DisposeRgn(runs);
}

// ---- Modes

TEST_F(QdCopyBits, TransparentModeSkipsTheBackgroundColour) {
    World dst(32, R(0, 0, 4, 1));
    dst.Fill(Argb(0, 9, 9, 9));
    SetGWorld(dst.port(), nullptr);
    // The key is the background colour of the current port, which is why dst is made current
    // before RGBBackColor is called.
    const RGBColor key = C8(0, 255, 0);
    RGBBackColor(&key);
    const Rect r = R(0, 0, 4, 1);
    {
        World src(32, R(0, 0, 4, 1));
        src.Set(0, 0, Argb(0, 0, 255, 0));
        src.Set(1, 0, Argb(0x80, 0, 255, 0));  // the alpha byte does not count
        // One step away from the key in a single component is enough for the pixel to be copied,
        // and its alpha byte comes along.
        src.Set(2, 0, Argb(0x80, 1, 255, 0));
        src.Set(3, 0, Argb(0, 255, 0, 0));
        // Adding ditherCopy to the mode does not change the outcome here: the key colour is still
        // skipped.
        CopyBits(src.bits(), dst.bits(), &r, &r, transparent + ditherCopy, nullptr);
        EXPECT_EQ(dst.Snapshot(), (std::vector<UInt32>{Argb(0, 9, 9, 9), Argb(0, 9, 9, 9), Argb(0x80, 1, 255, 0),
                                                       Argb(0, 255, 0, 0)}));
    }
    {
        // An indexed source: entries of the key colour are left out.
        CTabHandle table = TableOf({C8(0, 255, 0), C8(1, 2, 3), C8(0, 255, 0), C8(4, 5, 6)});
        World src(2, R(0, 0, 4, 1), table);
        // Entries 0 and 2 both hold the key colour, so the pixels at x = 0 and x = 2 are skipped
        // although their indices differ. The test is on the colour, not on the index.
        for (int x = 0; x < 4; ++x) src.Set(x, 0, UInt32(x));
        dst.Fill(Argb(0, 9, 9, 9));
        CopyBits(src.bits(), dst.bits(), &r, &r, transparent, nullptr);
        EXPECT_EQ(dst.Snapshot(), (std::vector<UInt32>{Argb(0, 9, 9, 9), Argb(0, 1, 2, 3), Argb(0, 9, 9, 9),
                                                       Argb(0, 4, 5, 6)}));
        DisposeCTable(table);
    }
}

// A 1-bit source with the port's colours red on green, onto a grey 32-bit
// destination whose alpha byte is 0x7F.
TEST_F(QdCopyBits, OneBitSourceModesUseThePortColours) {
    const UInt32 grey = Argb(0x7F, 0x40, 0x40, 0x40), inverted = Argb(0x7F, 0xBF, 0xBF, 0xBF);
    const UInt32 red = Argb(0, 255, 0, 0), green = Argb(0, 0, 255, 0);
    const UInt32 redKeep = Argb(0x7F, 255, 0, 0), greenKeep = Argb(0x7F, 0, 255, 0);
    struct Case {
        short mode;
        UInt32 clearBit, setBit;
    };
    // For each mode, the result for a clear bit stands first, then for a set bit. Copy modes paint
    // both bits and transparent only the set one, with alpha 0. The Or, Bic and Xor families
    // change one kind of bit and keep the alpha byte 0x7F. Xor inverts the components only: 0xFF -
    // 0x40 = 0xBF.
    const Case cases[] = {
        {srcCopy, green, red},         {srcOr, grey, redKeep},          {srcBic, grey, greenKeep},
        {srcXor, grey, inverted},      {notSrcCopy, red, green},        {notSrcOr, redKeep, grey},
        {notSrcBic, greenKeep, grey},  {notSrcXor, inverted, grey},     {transparent, grey, red},
        {ditherCopy, green, red},      {patOr, grey, redKeep},
    };
    World src(1, R(0, 0, 2, 1));
    src.Set(0, 0, 0);
    src.Set(1, 0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        World dst(32, R(0, 0, 2, 1));
        dst.Fill(grey);
        // The destination is new in each pass and brings its own port, so the two colours have to
        // be set again after it becomes current.
        SetGWorld(dst.port(), nullptr);
        const RGBColor fore = C8(255, 0, 0), back = C8(0, 255, 0);
        RGBForeColor(&fore);
        RGBBackColor(&back);
        const Rect r = R(0, 0, 2, 1);
        CopyBits(src.bits(), dst.bits(), &r, &r, c.mode, nullptr);
        EXPECT_EQ(dst.Get(0, 0), c.clearBit);
        EXPECT_EQ(dst.Get(1, 0), c.setBit);
        // The world in use as the port is disposed of at the end of this pass, so the thread
        // leaves it first.
        SetPort(nullptr);
    }
}

// Colour sources: source (0x11; 200, 100, 30) onto destination (0x22; 100, 200, 30).
TEST_F(QdCopyBits, ColourModesCombineTheComponents) {
    struct Case {
        short mode;
        UInt32 want;
    };
    // Since white is all ones, Or on colours works as an AND: 200 & 100 = 64. Xor gives the
    // complement of s ^ d, 255 - 172 = 83, and Bic gives ~s | d, 55 | 100 = 119. The Over modes
    // wrap, 300 - 256 = 44 and 100 - 200 + 256 = 156, where the Pin modes stop at 255 and 0.
    // Subtraction takes the source from the destination. Only the two copy modes and hilite bring
    // the source's alpha 0x11.
    const Case cases[] = {
        {srcCopy, Argb(0x11, 200, 100, 30)},   {notSrcCopy, Argb(0x11, 55, 155, 225)},
        {srcOr, Argb(0x22, 64, 64, 30)},       {srcXor, Argb(0x22, 83, 83, 255)},
        {srcBic, Argb(0x22, 119, 219, 255)},   {notSrcOr, Argb(0x22, 36, 136, 0)},
        {notSrcXor, Argb(0x22, 172, 172, 0)},  {notSrcBic, Argb(0x22, 236, 236, 30)},
        {addPin, Argb(0x22, 255, 255, 60)},    {addOver, Argb(0x22, 44, 44, 60)},
        {subPin, Argb(0x22, 0, 100, 0)},       {subOver, Argb(0x22, 156, 100, 0)},
        {addMax, Argb(0x22, 200, 200, 30)},    {adMin, Argb(0x22, 100, 100, 30)},
        {blend, Argb(0x22, 150, 150, 30)},     {hilite, Argb(0x11, 200, 100, 30)},
    };
    World src(32, R(0, 0, 1, 1));
    src.Set(0, 0, Argb(0x11, 200, 100, 30));
    for (const Case& c : cases) {
        World dst(32, R(0, 0, 1, 1));
        dst.Set(0, 0, Argb(0x22, 100, 200, 30));
        const Rect r = R(0, 0, 1, 1);
        CopyBits(src.bits(), dst.bits(), &r, &r, c.mode, nullptr);
        EXPECT_EQ(dst.Get(0, 0), c.want) << "mode " << c.mode << std::hex << " got " << dst.Get(0, 0);
    }
}

// ---- Masks

TEST_F(QdCopyBits, DeepMaskBlendsByGreyLevel) {
    std::vector<RGBColor> greys;
    for (int i = 0; i < 256; ++i) greys.push_back(C8(i, i, i));  // 0 black … 255 white
    CTabHandle greyTable = TableOf(greys);
    World src(32, R(0, 0, 4, 1)), dst(32, R(0, 0, 4, 1)), mask(8, R(0, 0, 4, 1), greyTable);
    src.Fill(Argb(0x80, 200, 0, 100));
    dst.Fill(Argb(0, 0, 100, 255));
    const UInt32 levels[] = {0, 255, 128, 64};
    for (int x = 0; x < 4; ++x) mask.Set(x, 0, levels[x]);
    const Rect r = R(0, 0, 4, 1);
    CopyDeepMask(src.bits(), mask.bits(), dst.bits(), &r, &r, &r, ditherCopy, nullptr);
    // Black (0) takes the source in full and white (255) keeps the destination. Adding 127 rounds
    // to the nearest value: for red at level 128, (200 * 127 + 0 + 127) / 255 = 100, where plain
    // truncation would give 99. The alpha byte is blended in the same way.
    auto mix = [](unsigned s, unsigned d, unsigned m) { return (s * (255 - m) + d * m + 127) / 255; };
    for (int x = 0; x < 4; ++x) {
        const unsigned m = levels[x];
        EXPECT_EQ(dst.Get(x, 0), Argb(mix(0x80, 0, m), mix(200, 0, m), mix(0, 100, m), mix(100, 255, m))) << x;
    }
    // The system grey table runs the other way (entry 0 white, 255 black).
    CTabHandle system = GetCTable(40);
    World mask2(8, R(0, 0, 4, 1), system), dst2(32, R(0, 0, 4, 1));
    dst2.Fill(Argb(0, 0, 100, 255));
    // Index 255 is black in this table, so it lets the source through, the reverse of what index
    // 255 did in the first mask. The blend follows the colour of the mask's entry and not its
    // index.
    mask2.Set(0, 0, 255);
    mask2.Set(1, 0, 0);
    CopyDeepMask(src.bits(), mask2.bits(), dst2.bits(), &r, &r, &r, srcCopy, nullptr);
    EXPECT_EQ(dst2.Get(0, 0), Argb(0x80, 200, 0, 100));
    EXPECT_EQ(dst2.Get(1, 0), Argb(0, 0, 100, 255));
    DisposeCTable(system);
    DisposeCTable(greyTable);
}

TEST_F(QdCopyBits, OneBitMaskCopiesWhereBitsAreSet) {
    // The mask's bounds start at (10, 10), so the three rectangles cannot be swapped without
    // notice: the mask pixel for destination (x, y) is (10 + x, 10 + y).
    World src(8, R(0, 0, 8, 2)), dst(8, R(0, 0, 8, 2)), mask(1, R(10, 10, 18, 12));
    src.Fill(7);
    dst.Fill(1);
    for (int x = 0; x < 8; ++x) mask.Set(10 + x, 10, x % 3 == 0), mask.Set(10 + x, 11, x % 2);
    const Rect r = R(0, 0, 8, 2), mr = R(10, 10, 18, 12);
    CopyMask(src.bits(), mask.bits(), dst.bits(), &r, &mr, &r);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(dst.Get(x, y), mask.Get(10 + x, 10 + y) ? 7u : 1u) << x << "," << y;
}

// ---- ScrollRect

TEST_F(QdCopyBits, ScrollRectMovesPixelsAndErasesWhatItUncovers) {
    struct Case {
        short dh, dv;
    };
    // The shifts go right and up, then left and down, then nowhere. The last one, 20 columns,
    // exceeds the rectangle's width of 8, so no pixel survives and all of it is erased.
    for (const Case c : {Case{2, -1}, Case{-3, 2}, Case{0, 0}, Case{20, 0}}) {
        SCOPED_TRACE(testing::Message() << c.dh << "," << c.dv);
        World w(32, R(0, 0, 10, 8));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x) w.Set(x, y, UInt32(100 * y + x + 1));
        const auto before = w.Snapshot();
        SetGWorld(w.port(), nullptr);
        const RGBColor back = C8(1, 2, 3);
        RGBBackColor(&back);
        const Rect r = R(1, 1, 9, 7);
        RgnHandle update = NewRgn();
        ScrollRect(&r, c.dh, c.dv, update);
        auto inR = [&](int x, int y) { return x >= 1 && x < 9 && y >= 1 && y < 7; };
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x) {
                // A pixel is moved only if its source also lies inside the rectangle, since
                // nothing enters from outside. With a shift of (2, -1), pixel (3, 1) takes the
                // value of (1, 2), while (1, 1) would need (-1, 2) and is erased instead.
                const bool moved = inR(x, y) && inR(x - c.dh, y - c.dv);
                UInt32 want = before[std::size_t(y * 10 + x)];
                if (moved) want = before[std::size_t((y - c.dv) * 10 + x - c.dh)];
                else if (inR(x, y)) want = Argb(0, 1, 2, 3);
                EXPECT_EQ(w.Get(x, y), want) << x << "," << y;
                // The update region must be exactly the erased area: empty for the zero shift and
                // the whole rectangle for the shift by 20.
                EXPECT_EQ(bool(PtInRgn(Point{short(y), short(x)}, update)), inR(x, y) && !moved) << x << "," << y;
            }
        DisposeRgn(update);
        SetPort(nullptr);
    }
}

// ---- Refused arguments

TEST_F(QdCopyBits, RefusesUnusableMapsWithParamErr) {
    World good(8, R(0, 0, 4, 4));
    const Rect r = R(0, 0, 4, 4);
    // The broken maps are copies of the record, each with one field changed, so the good world
    // stays usable as the other side of the call. The row length of 2 is too small for four 8-bit
    // pixels, which need 4 bytes.
    PixMap noPixels = good.pm();
    noPixels.baseAddr = nullptr;
    PixMap badDepth = good.pm();
    badDepth.pixelSize = 3;
    PixMap shortRows = good.pm();
    shortRows.rowBytes = 2;
    struct Case {
        const BitMap* src;
        const BitMap* dst;
        const Rect* sr;
    };
    const Case cases[] = {{nullptr, good.bits(), &r}, {good.bits(), nullptr, &r}, {good.bits(), good.bits(), nullptr},
                          {&noPixels, good.bits(), &r}, {good.bits(), &badDepth, &r}, {&shortRows, good.bits(), &r}};
    for (const Case& c : cases) {
        CopyBits(c.src, c.dst, c.sr, &r, srcCopy, nullptr);
        EXPECT_EQ(QDError(), paramErr);
    }
    const Rect empty = R(2, 2, 2, 4);
    CopyBits(good.bits(), good.bits(), &empty, &r, srcCopy, nullptr);
    // A rectangle of zero width is a request to copy nothing and counts as success. The check also
    // shows that the paramErr of the call before does not linger.
    EXPECT_EQ(QDError(), noErr);
}

// Random maps, rectangles partly or wholly outside them, every mode and
// masks of any depth: every call stays inside the pixel memory (the
// sanitizer build checks) and reports success.
TEST_F(QdCopyBits, RandomTransfersStayInsideTheirMaps) {
    std::mt19937 gen(29);
    // Both ends are included: pick(1, 9) can return 1 and 9. It needs lo <= hi, because the
    // remainder is taken by hi - lo + 1.
    auto pick = [&](int lo, int hi) { return lo + int(gen() % unsigned(hi - lo + 1)); };
    const short modes[] = {srcCopy, srcOr, srcXor, srcBic, notSrcCopy, notSrcOr, notSrcXor, notSrcBic, patXor,
                           blend, addPin, addOver, subPin, transparent, addMax, subOver, adMin, grayishTextOr,
                           hilite, ditherCopy, transparent + ditherCopy, 127};
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const int sl = pick(-40, 40), st = pick(-40, 40), dl = pick(-40, 40), dt = pick(-40, 40);
        World src(kDepths[gen() % 6], R(sl, st, sl + pick(1, 23), st + pick(1, 9)));
        World dst(kDepths[gen() % 6], R(dl, dt, dl + pick(1, 23), dt + pick(1, 9)));
        World mask(kDepths[gen() % 6], R(0, 0, pick(1, 23), pick(1, 9)));
        src.FillRandom(gen);
        dst.FillRandom(gen);
        mask.FillRandom(gen);
        auto rect = [&] {
            const int l = pick(-60, 60), t = pick(-60, 60);
            // Width and height can come out as 0 or negative, so empty and inverted rectangles are
            // part of the mix and must be accepted without an error.
            return R(l, t, l + pick(-2, 40), t + pick(-2, 20));
        };
        const Rect sr = rect(), dr = rect(), mr = rect();
        const short mode = modes[gen() % (sizeof modes / sizeof modes[0])];
        RgnHandle rgn = nullptr;
        if (gen() % 2) {
            rgn = NewRgn();
            SetRectRgn(rgn, short(pick(-50, 50)), short(pick(-50, 50)), short(pick(-50, 60)), short(pick(-50, 60)));
        }
        // In about a third of the rounds the destination is the current port, so the copy is also
        // clipped by that port's regions. In the others the port has no pixels.
        if (gen() % 3 == 0) SetGWorld(dst.port(), nullptr);
        switch (gen() % 3) {
            case 0: CopyBits(src.bits(), dst.bits(), &sr, &dr, mode, rgn); break;
            case 1: CopyDeepMask(src.bits(), mask.bits(), dst.bits(), &sr, &mr, &dr, mode, rgn); break;
            // Source and destination are the same map here, which brings in overlapping and scaled
            // copies of random shape.
            default: CopyBits(dst.bits(), dst.bits(), &sr, &dr, mode, rgn); break;
        }
        EXPECT_EQ(QDError(), noErr);
        SetGWorld(dst.port(), nullptr);
        const Rect scroll = rect();
        ScrollRect(&scroll, short(pick(-40, 40)), short(pick(-40, 40)), rgn);
        // Extreme shifts test the arithmetic: -32768 has no positive counterpart in a short, and a
        // coordinate minus 32767 can leave its range. The region serves as the update region here
        // and is null in about half the rounds.
        ScrollRect(&scroll, 32767, -32768, rgn);
        // The port must be left before dst is disposed of at the end of the round.
        SetPort(nullptr);
        if (rgn) DisposeRgn(rgn);
    }
}

// ---- The standard tables of the indexed depths: the system colours, entry
// by entry where each kind of entry begins and ends (worked out by hand: the
// 8-bit cube's entry r * 36 + g * 6 + b, the ramps from 215 on).

TEST(QdColourTables, StandardTablesAreTheSystemColours) {
    struct Row {
        short table;
        int index;
        unsigned short red, green, blue;
    };
    // In the cube each digit lowers a component by 0x3333 from 0xFFFF: index 38 is 1 * 36 + 0 * 6
    // + 2, giving CCCC, FFFF, 9999. The ramps take ten entries each for red, green, blue and grey,
    // starting at 215, 225, 235 and 245. They skip the levels the cube already has, so the sixth
    // grey, at 250, is 0x7777. Black comes last, at 255.
    const Row rows[] = {
        {1, 0, 0xFFFF, 0xFFFF, 0xFFFF}, {1, 1, 0, 0, 0},
        {2, 1, 0xAAAA, 0xAAAA, 0xAAAA}, {2, 2, 0x5555, 0x5555, 0x5555}, {2, 3, 0, 0, 0},
        {4, 1, 0xFC00, 0xF37D, 0x052F}, {4, 3, 0xDD6B, 0x08C2, 0x06A2}, {4, 6, 0x0000, 0x0000, 0xD400},
        {4, 8, 0x1F21, 0xB793, 0x1431}, {4, 13, 0x8000, 0x8000, 0x8000}, {4, 15, 0, 0, 0},
        {8, 0, 0xFFFF, 0xFFFF, 0xFFFF}, {8, 1, 0xFFFF, 0xFFFF, 0xCCCC}, {8, 3, 0xFFFF, 0xFFFF, 0x6666},
        {8, 6, 0xFFFF, 0xCCCC, 0xFFFF}, {8, 35, 0xFFFF, 0x0000, 0x0000}, {8, 38, 0xCCCC, 0xFFFF, 0x9999},
        {8, 129, 0x6666, 0x6666, 0x6666}, {8, 172, 0x3333, 0x3333, 0x3333}, {8, 183, 0x0000, 0xFFFF, 0x6666},
        {8, 210, 0x0000, 0x0000, 0xFFFF}, {8, 214, 0x0000, 0x0000, 0x3333}, {8, 215, 0xEEEE, 0, 0},
        {8, 224, 0x1111, 0, 0}, {8, 225, 0, 0xEEEE, 0}, {8, 235, 0, 0, 0xEEEE}, {8, 244, 0, 0, 0x1111},
        {8, 245, 0xEEEE, 0xEEEE, 0xEEEE}, {8, 250, 0x7777, 0x7777, 0x7777}, {8, 254, 0x1111, 0x1111, 0x1111},
        {8, 255, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.table) + ":" + std::to_string(r.index));
        CTabHandle t = GetCTable(r.table);
        ASSERT_NE(t, nullptr);
        // ctSize holds the last index and not the number of entries, so an 8-bit table gives 255.
        EXPECT_EQ((*t)->ctSize, (1 << r.table) - 1);
        const ColorSpec& e = (*t)->ctTable[r.index];
        EXPECT_EQ(e.value, r.index);
        EXPECT_EQ(e.rgb.red, r.red);
        EXPECT_EQ(e.rgb.green, r.green);
        EXPECT_EQ(e.rgb.blue, r.blue);
        DisposeCTable(t);
    }
    // The 8-bit table holds 256 different colours.
    CTabHandle t = GetCTable(8);
    std::set<std::tuple<int, int, int>> seen;
    // The set drops repeated colours, so a duplicate would bring its size below 256.
    for (int i = 0; i < 256; ++i) seen.insert({(*t)->ctTable[i].rgb.red, (*t)->ctTable[i].rgb.green, (*t)->ctTable[i].rgb.blue});
    EXPECT_EQ(seen.size(), 256u);
    DisposeCTable(t);
}

// ---- The inverse table keeps its rule: the first entry of exactly the
// colour, else the first of the nearest entries by 8-bit distance.

UInt32 BruteIndex(const std::vector<RGBColor>& t, const RGBColor& c) {
    // The exact search compares all 16 bits and has to come first. Two entries can share their
    // high bytes and differ below them; by distance both score 0, and the earlier would win even
    // when the later is the exact match.
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i].red == c.red && t[i].green == c.green && t[i].blue == c.blue) return UInt32(i);
    long best = LONG_MAX;
    UInt32 bi = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const long dr = (t[i].red >> 8) - (c.red >> 8), dg = (t[i].green >> 8) - (c.green >> 8),
                   db = (t[i].blue >> 8) - (c.blue >> 8);
        const long d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the earliest entry among equal distances. With <= the last
        // one would win.
        if (d < best) best = d, bi = UInt32(i);
    }
    return bi;
}

TEST(QdInverseTable, MatchesTheLinearRule) {
    std::mt19937 gen(21);
    for (int round = 0; round < 6; ++round) {
        // Coarse components make duplicates, ties and near misses common.
        const int levels = round < 3 ? 4 : 256;
        const int count = round % 3 == 0 ? 2 : round % 3 == 1 ? 16 : 256;
        std::vector<RGBColor> t;
        for (int i = 0; i < count; ++i) {
            // With 4 levels the step is 65535 / 3 = 21845, so a component is 0, 21845, 43690 or
            // 65535. The XOR then changes at most its two lowest bits and leaves the high byte
            // alone. This makes entries that are equal by 8-bit distance yet not identical, the
            // case that separates the two parts of the rule.
            auto comp = [&] { return static_cast<unsigned short>((gen() % levels) * (65535 / (levels - 1)) ^ (gen() & 3)); };
            t.push_back(RGBColor{comp(), comp(), comp()});
        }
        CTabHandle h = TableOf(t);
        const pv::qd::detail::InverseTable inv(h, 8);
        for (int q = 0; q < 4000; ++q) {
            // Odd queries take a colour from the table and so exercise the exact match. Even ones
            // are arbitrary 16-bit colours and mostly exercise the search for the nearest entry.
            const RGBColor c = q % 2 ? t[gen() % t.size()]
                                     : RGBColor{static_cast<unsigned short>(gen()), static_cast<unsigned short>(gen()),
                                                static_cast<unsigned short>(gen())};
            ASSERT_EQ(inv.Index(c), BruteIndex(t, c)) << round << " " << q;
        }
        // The colour packer of large copies (cached, searching by cells)
        // answers as the table does for colours of 8-bit components.
        PixMap pm;
        pm.pixelSize = 8;
        pm.pmTable = h;
        pv::qd::detail::ColorPacker packer(pm, 1L << 22);
        for (int q = 0; q < 20000; ++q) {
            // The alpha byte is cleared, leaving only the three colour components for the packer
            // to look up.
            UInt32 argb = UInt32(gen()) & 0xFFFFFF;
            if (q % 3 == 0) argb = pv::qd::detail::ToArgb(t[gen() % t.size()]);
            // The expected index is worked out from the 8-bit colour widened again, not from the
            // table entry it came from. The low bits lost on the way can turn an exact match into
            // a nearest one.
            const RGBColor c = pv::qd::detail::FromArgb(argb);
            ASSERT_EQ(packer.Pack(argb), BruteIndex(t, c)) << round << " " << q;
        }
        DisposeCTable(h);
    }
}

// ---- Against an independent judge: ImageMagick's point-filter resize
// samples the pixel whose centre is nearest, as CopyBits does.

bool WritePpm(const std::string& path, const World& w) {
    std::ofstream f(path, std::ios::binary);
    const Rect& b = w.bounds();
    f << "P6\n" << (b.right - b.left) << " " << (b.bottom - b.top) << "\n255\n";
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x) {
            const UInt32 v = w.Get(x, y);
            const char rgb[3] = {char(v >> 16), char(v >> 8), char(v)};
            f.write(rgb, 3);
        }
    return bool(f);
}

// Accepts only binary PPM with a maximum of 255 and returns false for anything else, including a
// file with too few pixel bytes. The outputs may already have been changed when it does, so
// callers use them only after true.
bool ReadPpm(const std::string& path, int& w, int& h, std::vector<unsigned char>& rgb) {
    std::ifstream f(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    if (!(f >> magic >> w >> h >> maxval) || magic != "P6" || maxval != 255 || w <= 0 || h <= 0) return false;
    // Exactly one whitespace byte separates the header from the pixels. Left unread, it would
    // become the first red value and shift every component by one.
    f.get();
    rgb.resize(std::size_t(w) * h * 3);
    f.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()));
    return bool(f);
}

int RunTool(const std::vector<std::string>& args) { return pvtest::RunProcess(args).ExitCode(); }

TEST_F(QdCopyBits, ScaledCopyMatchesImageMagickPointResize) {
    const std::string convert = "/usr/bin/convert";
    if (access(convert.c_str(), X_OK) != 0) GTEST_SKIP() << "ImageMagick is not installed";
    const pvtest::TempDir dir("pv-copybits");
    ASSERT_TRUE(dir.Made());
    std::mt19937 gen(17);
    struct Case {
        int sw, sh, dw, dh;
    };
    for (const Case& c : {Case{23, 17, 50, 31}, Case{50, 31, 23, 17}, Case{40, 30, 20, 15}, Case{7, 9, 21, 27}}) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh);
        World src(32, R(0, 0, c.sw, c.sh)), dst(32, R(0, 0, c.dw, c.dh));
        src.FillRandom(gen);
        // The alpha bytes are cleared because the PPM cannot carry them, and the comparison at the
        // end expects 0 there.
        for (int y = 0; y < c.sh; ++y)
            for (int x = 0; x < c.sw; ++x) src.Set(x, y, src.Get(x, y) & 0x00FFFFFF);
        CopyBits(src.bits(), dst.bits(), &src.bounds(), &dst.bounds(), srcCopy, nullptr);
        const std::string in = (dir / "in.ppm").string(), out = (dir / "out.ppm").string();
        ASSERT_TRUE(WritePpm(in, src));
        // The exclamation mark makes ImageMagick use exactly this size. Without it the tool keeps
        // the aspect ratio, and a 23 by 17 image would not come out as 50 by 31.
        const std::string geometry = std::to_string(c.dw) + "x" + std::to_string(c.dh) + "!";
        ASSERT_EQ(RunTool({convert, in, "-filter", "point", "-resize", geometry, out}), 0);
        int w = 0, h = 0;
        std::vector<unsigned char> rgb;
        ASSERT_TRUE(ReadPpm(out, w, h, rgb));
        // The size is checked before any pixel, as the loops below run over the size read from the
        // file and use it for reading dst.
        ASSERT_EQ(w, c.dw);
        ASSERT_EQ(h, c.dh);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned char* p = &rgb[std::size_t(y * w + x) * 3];
                ASSERT_EQ(dst.Get(x, y), Argb(0, p[0], p[1], p[2])) << x << "," << y;
            }
    }
}

}  // namespace
