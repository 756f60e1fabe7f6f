// Palette helpers (standard and shipped colour tables, the black-and-white
// check, colour lists) and the small value helpers (picture frames, value
// exchange, rectangles).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/Palettes.h"
#include "foundation/ValueExchange.h"
#include "platform/memory/MacMemory.h"

namespace {

constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kBlack{0, 0, 0};
constexpr RGBColor kRed{0xFFFF, 0, 0};

bool Same(const RGBColor& a, const RGBColor& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

}  // namespace

TEST(ColourTables, ColourListsKeepWhiteFirstAndBlackLast) {
    RGBColor p[256];
    SInt32 n = 0;
    Rgbbasispalettesetzen(p, n);
    EXPECT_EQ(n, 2);
    Rgbeintrageinfuegen(kRed, n, p);
    EXPECT_EQ(n, 3);
    EXPECT_TRUE(Same(p[0], kWhite));
    EXPECT_TRUE(Same(p[1], kRed));
    EXPECT_TRUE(Same(p[2], kBlack));
    Rgbeintrageinfuegen(kRed, n, p);  // known: nothing changes
    Rgbeintrageinfuegen(kWhite, n, p);
    EXPECT_EQ(n, 3);

    // Full: only the count grows.
    for (SInt32 i = 3; n < 256; ++i) Rgbeintrageinfuegen(RGBColor{UInt16(i), 1, 2}, n, p);
    EXPECT_EQ(n, 256);
    EXPECT_TRUE(Same(p[255], kBlack));
    const RGBColor before = p[254];
    Rgbeintrageinfuegen(RGBColor{7, 7, 7}, n, p);
    EXPECT_EQ(n, 257);
    EXPECT_TRUE(Same(p[254], before));
    EXPECT_TRUE(Same(p[255], kBlack));

    Paletteloeschen(p);
    for (const RGBColor& c : p) ASSERT_TRUE(Same(c, kBlack));

    // An empty list starts at the colour given.
    p[0] = kWhite;
    n = 0;
    Rgbeintrageinfuegen(kRed, n, p);
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(Same(p[0], kRed));
}

TEST(ColourTables, TwoColourPalettesBecomeBlackAndWhite) {
    struct Case {
        RGBColor first, second;
        bool whiteFirst;
        RGBColor wantFirst, wantSecond;
    };
    const RGBColor grey{0x8000, 0x8000, 0x8000}, grey2{0x4000, 0x4000, 0x4000};
    const Case cases[] = {
        {kBlack, kWhite, true, kBlack, kWhite},   // already black and white: kept
        {kWhite, kBlack, false, kWhite, kBlack},  // either order
        {grey, grey2, true, kWhite, kBlack},      // two greys
        {grey, grey2, false, kBlack, kWhite},
        {kWhite, kWhite, false, kBlack, kWhite},  // the same twice
    };
    for (const Case& c : cases) {
        RGBColor p[256]{};
        p[0] = c.first;
        p[1] = c.second;
        Einbitpruefen(c.whiteFirst, p);
        EXPECT_TRUE(Same(p[0], c.wantFirst) && Same(p[1], c.wantSecond));
    }
}

TEST(ColourTables, StandardAndShippedTables) {
    RGBColor p[256];
    Paletteloeschen(p);
    p[0] = kRed;
    Standardfarbpalettesetzen(16, p);  // deeper than 8: untouched
    EXPECT_TRUE(Same(p[0], kRed));
    Standardfarbpalettesetzen(1, p);
    EXPECT_TRUE(Same(p[0], kWhite));
    EXPECT_TRUE(Same(p[1], kBlack));
    Standardfarbpalettesetzen(8, p);
    EXPECT_TRUE(Same(p[0], kWhite));
    EXPECT_TRUE(Same(p[255], kBlack));

    Clutindexsetzen(kClutAcorn16, p);
    EXPECT_TRUE(Same(p[0], kWhite));
    EXPECT_TRUE(Same(p[7], kBlack));
    EXPECT_TRUE(Same(p[11], (RGBColor{0xDDDD, 0, 0})));
    Clutindexsetzen(kClutAcorn256, p);
    EXPECT_TRUE(Same(p[0], kBlack));
    EXPECT_TRUE(Same(p[255], kWhite));
    Clutindexsetzen(kClutPalm, p);
    EXPECT_TRUE(Same(p[0], kWhite));
    EXPECT_TRUE(Same(p[215], kBlack));
    const RGBColor keep = p[3];
    Clutindexsetzen(129, p);  // no such table
    EXPECT_TRUE(Same(p[3], keep));
}

// A colour-table image: entries read as stored, never past the bytes.
TEST(ColourTables, ColourTableImagesAreReadWithinTheirBytes) {
    const std::vector<UInt8> table = {0, 0, 0, 1, 0, 0, 0, 2,  // seed, flags, size 2 (three entries)
                                      0, 0, 0x12, 0x34, 0, 0, 0xFF, 0xFF,
                                      0, 1, 0, 0, 0xAB, 0xCD, 0, 0};  // the third entry is missing
    RGBColor p[256]{};
    EXPECT_EQ(pv::foundation::ClutEntries(table.data(), table.size(), p), 2);
    EXPECT_TRUE(Same(p[0], (RGBColor{0x1234, 0, 0xFFFF})));
    EXPECT_TRUE(Same(p[1], (RGBColor{0, 0xABCD, 0})));
    EXPECT_EQ(pv::foundation::ClutEntries(table.data(), 7, p), 0);
    // The size is the header's last word, whatever the flags: two entries
    // declared of three stored.
    const std::vector<UInt8> flagged = {0, 0, 0, 1, 0x80, 0x01, 0, 1,  // flags 0x8001, size 1
                                        0, 0, 0x12, 0x34, 0, 0, 0xFF, 0xFF,
                                        0, 1, 0, 0, 0xAB, 0xCD, 0, 0,
                                        0, 2, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77};
    RGBColor q[256]{};
    EXPECT_EQ(pv::foundation::ClutEntries(flagged.data(), flagged.size(), q), 2);
    EXPECT_TRUE(Same(q[1], (RGBColor{0, 0xABCD, 0})));
    EXPECT_TRUE(Same(q[2], (RGBColor{0, 0, 0})));
}

TEST(ValueExchange, PictureFramesSwapsAndRectangles) {
    Handle pic = NewHandle(12);
    const UInt8 data[12] = {0, 12, 0, 10, 0xFF, 0xFE, 0x01, 0x00, 0x02, 0x00, 0, 0};
    std::memcpy(*pic, data, sizeof data);
    Rect r;
    Pvgetpictureframe(pic, r);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.left, -2);
    EXPECT_EQ(r.bottom, 256);
    EXPECT_EQ(r.right, 512);
    SetHandleSize(pic, 9);  // shorter than a frame
    Pvgetpictureframe(pic, r);
    EXPECT_EQ(r.right, 0);
    DisposeHandle(pic);
    Pvgetpictureframe(nullptr, r);
    EXPECT_EQ(r.bottom, 0);

    Rect q{10, 20, 5, 15};  // top, left, bottom, right
    Rechtecktesten(q);
    EXPECT_EQ(q.top, 5);
    EXPECT_EQ(q.left, 15);
    EXPECT_EQ(q.bottom, 10);
    EXPECT_EQ(q.right, 20);

    SInt16 a = 1, b = 2;
    Swapint(a, b);
    EXPECT_EQ(a, 2);
    SInt32 c = -1, d = 70000;
    Swaplongint(c, d);
    EXPECT_EQ(c, 70000);
    RGBColor x = kRed, y = kWhite;
    Swaprgb(x, y);
    EXPECT_TRUE(Same(x, kWhite) && Same(y, kRed));
}
