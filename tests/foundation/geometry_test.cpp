/*
 * Checks the rectangle, colour, palette and pixel helpers of the geometry code against literal
 * expected values, mostly through tables of cases that a loop runs one by one. Rectangles are
 * built by R in left, top, right, bottom order and compared as text through Str. Most helpers
 * write their result into an argument, so the tests hand them a fresh variable and look at it
 * afterwards. Two tests touch shared state, the verbose setting and the current drawing port, and
 * put back what they found.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bridges/PrvGWorld.h"
#include "foundation/Geometry.h"
#include "prefs/Parameterrec.h"

namespace {

// Fills the fields by name because a Rect's own order is top, left, bottom, right. R(10, 20, 110,
// 70) is therefore 100 wide and 50 high.
Rect R(short left, short top, short right, short bottom) {
    Rect r;
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
    return r;
}

// Comparing the text form lets a failed expectation print all four edges of both rectangles at
// once.
std::string Str(Rect r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

TEST(Geometry, WidthHeightAndRanges) {
    EXPECT_EQ(Rbreite(R(10, 20, 110, 70)), 100);
    EXPECT_EQ(Rhoehe(R(10, 20, 110, 70)), 50);
    EXPECT_EQ(Rbreite(R(5, 5, 5, 5)), 0);
    EXPECT_EQ(Rbreite(R(50, 0, 10, 0)), -40) << "no clamping";
    // 32767 - (-32768) = 65535 does not fit a signed 16-bit value, so the edges have to be widened
    // before the subtraction.
    EXPECT_EQ(Rhoehe(R(0, -32768, 0, 32767)), 65535) << "32-bit result";

    struct Case {
        SInt32 value, minimum, maximum, expected;
    };
    // The two reversed ranges pin down that the limits are an either-or: 3 in 5..1 is raised to 5
    // and is not then lowered to 1.
    const Case cases[] = {
        {5, 0, 10, 5}, {-1, 0, 10, 0}, {11, 0, 10, 10}, {0, 0, 10, 0}, {10, 0, 10, 10},
        {3, 5, 1, 5},   // minimum above maximum: below the minimum becomes the minimum
        {7, 5, 1, 1},   // ... and otherwise above the maximum becomes the maximum
    };
    // One table serves the 32-bit, 16-bit and floating-point variants. Its numbers are small
    // enough for the SInt16 casts to lose nothing, and each variant gets its own copy because the
    // value is changed in place.
    for (const Case& c : cases) {
        SInt32 v = c.value;
        Bereichstest(v, c.minimum, c.maximum);
        EXPECT_EQ(v, c.expected) << c.value << " in " << c.minimum << ".." << c.maximum;
        SInt16 s = SInt16(c.value);
        Bereichstestint(s, SInt16(c.minimum), SInt16(c.maximum));
        EXPECT_EQ(s, c.expected);
        double d = c.value;
        Bereichstestreal(d, c.minimum, c.maximum);
        EXPECT_EQ(d, c.expected);
    }
    // A fraction inside fractional limits shows that the real variant does not go through
    // integers, where 0.5 would be cut to 0.
    double d = 0.5;
    Bereichstestreal(d, 0.25, 0.75);
    EXPECT_EQ(d, 0.5);
}

TEST(Geometry, FittingRectangles) {
    struct Case {
        const char* name;
        // The first rectangle is refitted in place; the second, the frame, is passed by value.
        void (*fit)(Rect&, Rect);
        Rect a, b, expected;
    };
    // The fit cases shrink and centre: 4000x3000 into 1000x1000 becomes 1000x750 with 125 rows
    // left above and below, while 100x50 keeps its size and is merely centred. The power-of-two
    // cases halve until it fits, so 3000x2000, which would need 1/3, gets 1/4 and ends as 750x500.
    // Enlarging takes 100x50 by 4 to 400x200, but leaves a rectangle alone that is already wider
    // than the frame or is empty and so has no size to scale by.
    const Case cases[] = {
        {"fit 4000x3000", AinBZentrierenMitScale, R(0, 0, 4000, 3000), R(0, 0, 1000, 1000), R(0, 125, 1000, 875)},
        {"fit already fits", AinBZentrierenMitScale, R(7, 7, 107, 57), R(0, 0, 1000, 1000), R(450, 475, 550, 525)},
        {"fit tall", AinBZentrierenMitScale, R(0, 0, 100, 400), R(10, 20, 110, 220), R(35, 20, 85, 220)},
        {"fit in offset frame", AinBZentrierenMitScale, R(0, 0, 200, 100), R(100, 100, 200, 200),
         R(100, 125, 200, 175)},
        {"power of two c = 1/4", Ainbfaktor2, R(0, 0, 4000, 3000), R(0, 0, 1000, 1000), R(0, 125, 1000, 875)},
        {"power of two c = 1/3", Ainbfaktor2, R(0, 0, 3000, 2000), R(0, 0, 1000, 1000), R(125, 250, 875, 750)},
        {"power of two fits", Ainbfaktor2, R(0, 0, 300, 200), R(0, 0, 1000, 1000), R(350, 400, 650, 600)},
        {"enlarge", Ainbvergroessern, R(0, 0, 100, 50), R(0, 0, 400, 400), R(0, 100, 400, 300)},
        {"enlarge wider than b", Ainbvergroessern, R(0, 0, 500, 50), R(0, 0, 400, 400), R(0, 0, 500, 50)},
        {"enlarge empty", Ainbvergroessern, R(3, 3, 3, 3), R(0, 0, 400, 400), R(3, 3, 3, 3)},
    };
    for (const Case& c : cases) {
        Rect a = c.a;
        c.fit(a, c.b);
        EXPECT_EQ(Str(a), Str(c.expected)) << c.name;
    }
    Rect content;
    // 15 pixels come off the right and the bottom, the strips of the scroll bars: 110 - 15 = 95
    // and 220 - 15 = 205.
    Fenstercontentrectsetzenohnescrollbalken(R(10, 20, 110, 220), content);
    EXPECT_EQ(Str(content), Str(R(10, 20, 95, 205)));
}

TEST(Geometry, ScreenAreas) {
    Rect screen, main;
    Screenbitsholen(screen);
    Mainscreenbitsholen(main);
    // The size depends on the machine the test runs on, so it need only be positive.
    EXPECT_GT(Rbreite(main), 0);
    EXPECT_GT(Rhoehe(main), 0);
    EXPECT_EQ(Str(screen), Str(main));
}

TEST(Geometry, ColoursAndPackedForms) {
    RGBColor c;
    // An 8-bit level is spread to 16 bits by repeating its byte, which is a multiplication by 257.
    // That way 255 reaches the full 0xFFFF and not 0xFF00.
    Rgb8bitsetzen(c, 0xAB, 0, 255);
    EXPECT_EQ(c.red, 0xABAB);
    EXPECT_EQ(c.green, 0);
    EXPECT_EQ(c.blue, 0xFFFF);
    Grausetzen(0x12, c);
    EXPECT_TRUE(Rgbvergleich(c, 0x1212, 0x1212, 0x1212));
    // Components arrive as wider signed numbers, and -1 and 65535 share the same low 16 bits,
    // 0xFFFF. The comparisons with white below accept both spellings too.
    Rgbsetzen(c, -1, 0x1234, 65535);
    EXPECT_EQ(c.red, 0xFFFF);
    EXPECT_EQ(c.green, 0x1234);

    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    EXPECT_TRUE(Rgbvergleich(white, -1, -1, -1));
    EXPECT_TRUE(Rgbvergleich(white, 65535, 65535, 65535));
    EXPECT_FALSE(Rgbvergleich(white, -1, -1, 0));
    // Differs from white in the low bytes alone, so the full comparison says no and the 8-bit one,
    // which looks at the high bytes, says yes.
    const RGBColor nearWhite{0xFF00, 0xFF01, 0xFFFF};
    EXPECT_FALSE(Rgbrgbvergleich(white, nearWhite));
    EXPECT_TRUE(Rgbrgb8bitvergleich(white, nearWhite));
    EXPECT_TRUE(Rgb8bitvergleich(nearWhite, 255, 255, 255));
    // 0xFEFF is nearly 0xFF00, yet its high byte is 0xFE: the comparison cuts off and does not
    // round.
    EXPECT_FALSE(Rgb8bitvergleich(RGBColor{0xFEFF, 0xFFFF, 0xFFFF}, 255, 255, 255));

    SInt16 packed16 = 0;
    Rgbrecnachint(white, packed16);
    EXPECT_EQ(packed16, 0x7FFF);
    // Five bits per component, taken from the top: 0xF800 gives 31, 0x0800 gives 1 and 0x07FF
    // falls just short of 1. Red lies in bits 10 to 14, and the top bit stays clear, as white's
    // 0x7FFF shows.
    Rgbrecnachint(RGBColor{0xF800, 0x0800, 0x07FF}, packed16);
    EXPECT_EQ(packed16, (31 << 10) | (1 << 5) | 0);
    SInt32 packed32 = 0;
    // The high bytes are packed as red, green, blue from bit 23 down. The low bytes 0xFF and 0xAA
    // would change the result if it were rounded.
    Rgbrecnachlong(RGBColor{0x12FF, 0x3400, 0x56AA}, packed32);
    EXPECT_EQ(packed32, 0x123456);
    UInt8 r = 0, g = 0, b = 0;
    Rgbrecnachbyte(RGBColor{0x12FF, 0x3400, 0x56AA}, r, g, b);
    EXPECT_EQ(r, 0x12);
    EXPECT_EQ(g, 0x34);
    EXPECT_EQ(b, 0x56);
}

TEST(Geometry, GreyPalettes) {
    struct Case {
        SInt16 depth;
        int entry;
        UInt8 ascending;  // 8-bit grey of the entry in ascending order
    };
    // The greys are evenly spaced from 0 to 255, so the step is 255 / (2^depth - 1): 85 at depth
    // 2, 17 at depth 4 and 1 at depth 8.
    const Case cases[] = {{1, 0, 0}, {1, 1, 255}, {2, 1, 85},   {2, 3, 255},
                          {4, 1, 17}, {4, 15, 255}, {8, 77, 77}, {8, 255, 255}};
    for (const Case& c : cases) {
        for (bool inverted : {false, true}) {
            Bildpalette pal;
            // A filler that no grey ramp contains makes untouched entries recognisable later.
            for (RGBColor& e : pal) e = RGBColor{1, 2, 3};
            Graustufenpalettesetzen(pal, c.depth, inverted);
            const int n = 1 << c.depth;
            // Inverting mirrors the index: at depth 2, entry 1 is found at 4 - 1 - 1 = 2.
            const int at = inverted ? n - 1 - c.entry : c.entry;
            EXPECT_TRUE(Rgb8bitvergleich(pal[at], c.ascending, c.ascending, c.ascending))
                << "depth " << c.depth << " entry " << c.entry << (inverted ? " inverted" : "");
            // The 8-bit comparison above ignores the low bytes, so the exact 16-bit level is
            // checked here.
            EXPECT_EQ(pal[at].red, c.ascending * 257);
            // At depth 8 the ramp uses indices 0 to 255, which leaves no entry past it to look at.
            if (n < 256) {
                EXPECT_EQ(pal[n].red, 1) << "entries past 2^depth stay";
            }
            EXPECT_TRUE(Graustufenpalette(pal, c.depth, inverted));
            // Graustufenpalette asks for the exact ramp in the given direction;
            // Istgraustufenpalette does not care about the order.
            EXPECT_FALSE(Graustufenpalette(pal, c.depth, !inverted));
            EXPECT_TRUE(Istgraustufenpalette(pal, c.depth));
        }
    }
    Bildpalette pal;
    Graustufenpalettesetzen(pal, 1, true);
    EXPECT_TRUE(Rgb8bitvergleich(pal[0], 255, 255, 255));
    EXPECT_TRUE(Rgb8bitvergleich(pal[1], 0, 0, 0));
    pal[1] = RGBColor{0x1000, 0x1000, 0x10FF};  // another grey, other order
    EXPECT_FALSE(Graustufenpalette(pal, 1, true));
    EXPECT_TRUE(Istgraustufenpalette(pal, 1));
    // The entry counted as grey while its high bytes agreed, 0x10 three times. Now blue has 0x20.
    pal[1].blue = 0x2000;
    EXPECT_FALSE(Istgraustufenpalette(pal, 1));
    EXPECT_FALSE(Graustufenpalette(pal, 16, false));
    EXPECT_FALSE(Istgraustufenpalette(pal, 9));
}

TEST(Geometry, GreyPaletteAboveEightBitsWritesTheDebugLine) {
    const SInt32 saved = G_origingParameterPtr->Miscverboseconsole;
    G_origingParameterPtr->Miscverboseconsole = 1;
    Bildpalette pal;
    for (RGBColor& e : pal) e = RGBColor{1, 2, 3};
    testing::internal::CaptureStderr();
    Graustufenpalettesetzen(pal, 16, false);
    const std::string out = testing::internal::GetCapturedStderr();
    // Restored before the expectations, so that the failing ASSERT in the loop below cannot leave
    // the setting changed for later tests.
    G_origingParameterPtr->Miscverboseconsole = saved;
    EXPECT_EQ(out, "Pixvane: BitsProPixel>8 in GraustufenPaletteSetzen\n");
    for (const RGBColor& e : pal) ASSERT_EQ(e.red, 1);

    testing::internal::CaptureStderr();
    Graustufenpalettesetzen(pal, 16, false);  // verbose output off: nothing
    // The setting may have been on before the test; then the same line is due again.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), saved ? out : "");
}

TEST(Geometry, CodesAndPixels) {
    const Str255 s = Restypetostring(FourCC("PICT"));
    EXPECT_EQ(s.length(), 4);
    EXPECT_EQ(s, "PICT");
    OSType code = 0;
    Stringtorestype(Str255("8BPSxyz"), code);
    EXPECT_EQ(code, FourCC("8BPS"));
    Stringtorestype(Str255("ab"), code);  // positions 3 and 4 taken whatever they hold
    // The lower half comes from whatever follows the two characters, so just the upper 16 bits can
    // be compared.
    EXPECT_EQ(code >> 16, (OSType('a') << 8) | 'b');

    const UInt8 src[2] = {0b00011011, 0b11100100};  // pixels 0 1 2 3, 3 2 1 0
    UInt8 dst[4] = {};
    // Each 2-bit pixel becomes a 4-bit one with the same value, so two source bytes fill four: 00
    // 01 10 11 turns into 0x01 0x23.
    Zweinochvierbit(src, dst, 2);
    EXPECT_EQ(dst[0], 0x01);
    EXPECT_EQ(dst[1], 0x23);
    EXPECT_EQ(dst[2], 0x32);
    EXPECT_EQ(dst[3], 0x10);
}

// Drawing presets on a small 32-bit buffer.
TEST(Geometry, PortPresetsAndSeparatorLine) {
    GWorldPtr gw = nullptr;
    ASSERT_EQ(PrvNewGWorld(&gw, 20, 10, 32, nullptr), noErr);
    CGrafPtr savedPort;
    GDHandle savedDevice;
    // The current port is shared by all drawing code, so it is kept here and set again before the
    // buffer is disposed of.
    GetGWorld(&savedPort, &savedDevice);
    PrvSetGWorld(gw);

    RGBColor c;
    Setupforecolor(0x40);
    GetForeColor(&c);
    EXPECT_EQ(c.red, 0x4040);
    Setlinecolor();
    GetForeColor(&c);
    EXPECT_EQ(c.green, 119 * 257);
    Settextcolor(false);
    GetForeColor(&c);
    EXPECT_EQ(c.blue, 153 * 257);
    Settextcolor(true);
    GetForeColor(&c);
    // The OR is 0 only if all three components are 0; further down, the AND is 0xFFFF only if all
    // three are full.
    EXPECT_EQ(c.red | c.green | c.blue, 0);
    Graybacksetzen();
    GetBackColor(&c);
    EXPECT_EQ(c.red, 0xDDDD);
    Whitebacksetzen();
    GetBackColor(&c);
    EXPECT_EQ(c.red & c.green & c.blue, 0xFFFF);

    // Horizontal: grey 153 on row 2, white on row 3, columns 2..17.
    Grauerstrichspezial(R(2, 2, 18, 5));
    GetForeColor(&c);
    EXPECT_EQ(c.red | c.green | c.blue, 0) << "black afterwards";
    // Vertical: grey on column 15, white on column 16, rows 6..8.
    Grauerstrichspezial(R(15, 6, 17, 9));
    SetGWorld(savedPort, savedDevice);

    // The pixels must be locked before their address is taken and stay locked while p is in use.
    PrvLockGWorld(gw);
    const auto* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
    const SInt32 rb = PrvGetRowBytes(gw);
    // A 32-bit pixel is an unused byte, then red, green and blue, hence the + 1. Rows are stepped
    // by the row bytes, which may be more than 20 * 4.
    auto red = [&](int x, int y) { return p[y * rb + 4 * x + 1]; };
    EXPECT_EQ(red(2, 2), 153);
    EXPECT_EQ(red(17, 2), 153);
    // Column 18 lies just past the exclusive right edge and still holds the 0 of the new buffer.
    EXPECT_EQ(red(18, 2), 0);
    EXPECT_EQ(red(2, 3), 255);
    EXPECT_EQ(red(17, 3), 255);
    EXPECT_EQ(red(1, 2), 0);
    EXPECT_EQ(red(15, 6), 153);
    EXPECT_EQ(red(15, 8), 153);
    EXPECT_EQ(red(15, 9), 0);
    EXPECT_EQ(red(16, 7), 255);
    PrvUnlockGWorld(gw);
    PrvDisposeGWorld(&gw);
}

}  // namespace
