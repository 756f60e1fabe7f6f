// The slider engine, the levels mapping and the gamma tables: exact values
// where the arithmetic is integer, ImageMagick's -level, +level, -fx and
// -gamma as the judge of the curves (within one level, since ImageMagick
// rounds where the levels table truncates).
#include "processing/SliderAdjustment.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../processing/raw_pixels.h"
#include "bridges/PrvGWorld.h"
#include "codecs/LevelsMapping.h"
#include "effects/Levels.h"
#include "foundation/Geometry.h"
#include "processing/GammaCorrection.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "support/temp_dir.h"
#include "records/Bildrec.h"

namespace {

using pv::processing::detail::Hsvnachrgb;
using pv::processing::detail::Rgbnachhsv;

// Channels are plain ints so that differences can go negative before std::abs. The 16-bit test
// also stores 5-bit components, 0 to 31, in this type.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Rgb& c) { return o << c.r << "," << c.g << "," << c.b; }

// Builds 0xFFRRGGBB, so {200, 40, 90} becomes 0xFFC8285A. Nothing is masked: a channel outside 0
// to 255 would spill into its neighbours.
UInt32 Wort(Rgb c) { return 0xFF000000u | UInt32(c.r) << 16 | UInt32(c.g) << 8 | UInt32(c.b); }
// The inverse of Wort for the three colour bytes; the top byte is dropped, so comparing two Rgb
// values says nothing about alpha.
Rgb Farbe(UInt32 w) { return {int((w >> 16) & 255), int((w >> 8) & 255), int(w & 255)}; }

// A 32-bit buffer of the colours, one row.
class Puffer32 {
public:
    // Fills each row with the same colours. The mask 0x7FFFFFFF turns the 0xFF top byte from Wort
    // into 0x7F, a value that would show a routine overwriting alpha with 0 or 0xFF.
    explicit Puffer32(const std::vector<Rgb>& farben, SInt32 hoehe = 1) : breite_(SInt32(farben.size())) {
        // EXPECT, not ASSERT: a fatal gtest assertion returns from the function with a value,
        // which a constructor does not allow.
        EXPECT_EQ(PrvNewGWorld(&gw, breite_, hoehe, 32, nullptr), 0);
        for (SInt32 y = 0; y < hoehe; ++y)
            for (SInt32 x = 0; x < breite_; ++x) pvtest::Rohwertsetzen(gw, x, y, Wort(farben[std::size_t(x)]) & 0x7FFFFFFF);
    }
    // The buffer owns gw until the end of its scope; the routines under test are lent the pointer
    // and change the pixels in place.
    ~Puffer32() { PrvDisposeGWorld(&gw); }
    // Reads row 0, which stands for the whole buffer as long as the rows are equal.
    Rgb operator[](SInt32 x) const { return Farbe(pvtest::Rohwert(gw, x, 0)); }
    UInt8 Alpha(SInt32 x) const { return UInt8(pvtest::Rohwert(gw, x, 0) >> 24); }
    GWorldPtr gw = nullptr;

private:
    SInt32 breite_;
};

int Runden(double v) { return int(std::lround(v)); }

// ---- Brightness, contrast, saturation and hue of 32-bit pixels

TEST(SliderEngine, TruecolorTablesSaturationAndNeutralValues) {
    // Black and white reach the clamps, 127 to 129 straddle the pivot 127.5, and the two strong
    // colours have three different channels, so swapped channels would show.
    const std::vector<Rgb> farben = {{0, 0, 0}, {255, 255, 255}, {200, 40, 90}, {17, 128, 250}, {127, 128, 129}};
    {
        // Each block starts with a fresh buffer, because the routine works in place and a second
        // call would start from already changed colours.
        Puffer32 p(farben);
        // After the buffer come three brightness offsets, three contrast factors (red, green,
        // blue) and the saturation. The three hue shifts at the end may be left out.
        Truecolorregeln(p.gw, 0, 0, 0, 1.0, 1.0, 1.0, 1.0);
        for (SInt32 x = 0; x < 5; ++x) EXPECT_EQ(p[x], farben[std::size_t(x)]) << "neutral";
        EXPECT_EQ(p.Alpha(0), 0x7F) << "the alpha byte stays";
    }
    {
        // Per channel: v = b + 127.5 + c (i - 127.5), rounded half away, clamped.
        Puffer32 p(farben);
        // For {200, 40, 90}: red 10 + 127.5 + 1.5 * 72.5 = 246.25, so 246; green -20 + 127.5 -
        // 43.75 = 63.75, so 64; blue 5 + 127.5 - 37.5 = 95. Red 255 would reach 328.75 and is
        // clamped.
        Truecolorregeln(p.gw, 10, -20, 5, 1.5, 0.5, 1.0, 1.0);
        for (SInt32 x = 0; x < 5; ++x) {
            const Rgb e = farben[std::size_t(x)];
            auto k = [](int i, int b, double c) { return std::clamp(Runden(b + 127.5 + c * (i - 127.5)), 0, 255); };
            EXPECT_EQ(p[x], (Rgb{k(e.r, 10, 1.5), k(e.g, -20, 0.5), k(e.b, 5, 1.0)})) << x;
        }
    }
    {
        // Contrast 0: every level becomes 127.5 + brightness, 127.5 rounding up.
        Puffer32 p(farben);
        Truecolorregeln(p.gw, 0, 0, 3, 0.0, 0.0, 0.0, 1.0);
        for (SInt32 x = 0; x < 5; ++x) EXPECT_EQ(p[x], (Rgb{128, 128, 131}));
    }
    {
        // Saturation 0: (30 R + 59 G + 11 B) / 100, truncated, in all channels.
        Puffer32 p(farben);
        // {200, 40, 90} gives (6000 + 2360 + 990) / 100 = 93.5, cut to 93.
        Truecolorregeln(p.gw, 0, 0, 0, 1.0, 1.0, 1.0, 0.0);
        for (SInt32 x = 0; x < 5; ++x) {
            const Rgb e = farben[std::size_t(x)];
            const int l = (30 * e.r + 59 * e.g + 11 * e.b) / 100;
            EXPECT_EQ(p[x], (Rgb{l, l, l})) << x;
        }
    }
    {
        // Saturation 150 %: (L (100 - s) + C s 100) / 10000 truncated toward zero, clamped.
        Puffer32 p(farben);
        Truecolorregeln(p.gw, 0, 0, 0, 1.0, 1.0, 1.0, 1.5);
        for (SInt32 x = 0; x < 5; ++x) {
            const Rgb e = farben[std::size_t(x)];
            // Kept at 100 times the luminance, unlike the block above; that is why the channel
            // term below carries an extra factor of 100 and the divisor is 10000.
            const int l = 30 * e.r + 59 * e.g + 11 * e.b;
            // {200, 40, 90} has l = 9350: red (-467500 + 3000000) / 10000 = 253, green 13, blue
            // 88. The red of {17, 128, 250} comes out at -28 and is clamped to 0.
            auto m = [&](int c) { return std::clamp((l * -50 + c * 150 * 100) / 10000, 0, 255); };
            EXPECT_EQ(p[x], (Rgb{m(e.r), m(e.g), m(e.b)})) << x;
        }
    }
}

TEST(SliderEngine, HueShifts) {
    // A full turn (equal shifts of 256) comes back within rounding.
    const std::vector<Rgb> farben = {{200, 40, 90}, {17, 128, 250}, {255, 0, 0}, {90, 90, 90}, {3, 250, 7}};
    Puffer32 p(farben);
    Truecolorregeln(p.gw, 0, 0, 0, 1.0, 1.0, 1.0, 1.0, 256, 256, 256);
    for (SInt32 x = 0; x < 5; ++x) {
        const Rgb a = p[x], e = farben[std::size_t(x)];
        // The limit of 6 is for the three channel errors added together, not for each one.
        EXPECT_LE(std::abs(a.r - e.r) + std::abs(a.g - e.g) + std::abs(a.b - e.b), 6) << x << ": " << a;
    }
    // A third of a turn (85.33 steps) takes red to green.
    Puffer32 q({{255, 0, 0}});
    // 85 of 256 steps are about 119.5 degrees, just short of pure green. A little red may
    // therefore remain, and its limit is looser than that of blue.
    Truecolorregeln(q.gw, 0, 0, 0, 1.0, 1.0, 1.0, 1.0, 85, 85, 85);
    EXPECT_LE(q[0].r, 6);
    EXPECT_GE(q[0].g, 250);
    EXPECT_LE(q[0].b, 2);
    // A red-only shift leaves pure green and blue pixels alone.
    Puffer32 r({{0, 255, 0}, {0, 0, 255}, {255, 0, 0}});
    Truecolorregeln(r.gw, 0, 0, 0, 1.0, 1.0, 1.0, 1.0, 40, 0, 0);
    EXPECT_EQ(r[0], (Rgb{0, 255, 0}));
    EXPECT_EQ(r[1], (Rgb{0, 0, 255}));
    // Shows that the shift really acts; without it the two equalities above would also hold for a
    // routine that ignored hue.
    EXPECT_NE(r[2], (Rgb{255, 0, 0}));
}

TEST(SliderEngine, FixedPointHsvConversion) {
    SInt32 h = 0, s = 0, v = 0, r = 0, g = 0, b = 0;
    // Takes 8-bit channels and returns hue, saturation and value on a 16-bit scale through the
    // references. Red sits at the top end of the hue range, 65535, rather than at 0.
    Rgbnachhsv(255, 0, 0, h, s, v);
    EXPECT_EQ(h, 65535) << "a pure primary is a whole turn, capped";
    EXPECT_EQ(s, 65535) << "capped";
    EXPECT_EQ(v, 65535);
    Rgbnachhsv(0, 255, 0, h, s, v);
    // A third of a turn: 131072 / 6 = 21845 after truncation.
    EXPECT_EQ(h, 0x20000 / 6);
    Rgbnachhsv(0, 0, 0, h, s, v);
    EXPECT_EQ(h + s + v, 0);
    // The samples have red or blue as the largest channel, a tie of red and green, and a grey
    // without saturation. The round trip may lose up to 6 over the three channels together.
    for (const Rgb c : {Rgb{200, 40, 90}, Rgb{17, 128, 250}, Rgb{250, 250, 3}, Rgb{10, 10, 10}}) {
        Rgbnachhsv(c.r, c.g, c.b, h, s, v);
        Hsvnachrgb(h, s, v, r, g, b);
        EXPECT_LE(std::abs(r - c.r) + std::abs(g - c.g) + std::abs(b - c.b), 6) << c;
    }
}

// Values from action files and scripts may be anything: no routine
// overflows or leaves its range on them.
TEST(SliderEngine, ExtremeParametersStayInRange) {
    const double nan = std::nan("");
    Puffer32 p({{10, 200, 30}, {0, 0, 0}, {255, 255, 255}});
    // No colours are expected after the four 32-bit calls; the point is that huge, negative and
    // NaN values can be passed and the calls return.
    Truecolorregeln(p.gw, INT32_MAX, INT32_MIN, 0, 1e300, -1e300, nan, 2e9, INT32_MAX, INT32_MIN, 7);
    Truecolorregeln(p.gw, 0, 0, 0, nan, nan, nan, nan);
    Truecolorlevelsregeln(p.gw, INT32_MIN, INT32_MAX, nan, INT32_MAX, INT32_MIN);
    // Black above white, both outside 0 to 255, a negative gamma and reversed output ends, all in
    // one call.
    Truecolorlevelsregeln(p.gw, 300, -5, -3.0, -7, 900);
    // The words are 0, 9000, 18000 and 27000, all below 0x8000. A set bit 15 after the calls would
    // therefore come from the routines, for instance from a red field overflowing its 5 bits.
    Bildrec* b16 = pvtest::Testbild(4, 1, 16, [](SInt32 x, SInt32) { return UInt32(x * 9000); });
    Farbregelwerte w;
    // Brightness, contrast and hue shift are each spoiled in a different channel, and saturation
    // as a whole; the other fields keep their defaults.
    w.helligkeit[0] = INT32_MAX;
    w.kontrast[1] = nan;
    w.saettigung = -1e12;
    w.weitere[2] = INT32_MIN;
    EXPECT_EQ(Hicolorregeln(b16->Bildgworld, w), noErr);
    // Levelwerte is filled in the order black, white, gamma, lower output, upper output.
    EXPECT_EQ(Highcolorlevelsregeln(b16->Bildgworld, Levelwerte{INT32_MAX, INT32_MIN, nan, INT32_MIN, INT32_MAX}), noErr);
    for (SInt32 x = 0; x < 4; ++x) EXPECT_EQ(pvtest::Rohwert(b16->Bildgworld, x, 0) & 0x8000, 0u);
    Bildrec* b8 = pvtest::Testbild(4, 1, 8, [](SInt32 x, SInt32) { return UInt32(x * 60); });
    EXPECT_EQ(Palettebearbeiten(b8, w), noErr);
    EXPECT_EQ(Palettelevelbearbeiten(b8, Levelwerte{-9, 9999, 1e308, 9999, -9}), noErr);
    Gray8palettebearbeiten(b8, b8->Bildgworld, INT32_MIN, nan);
    EXPECT_TRUE(Gammakorrigieren(1e300, b8, b8->Bildgworld));
    // The record may be null here because a 32-bit buffer holds its colours in the pixels and
    // needs no palette.
    EXPECT_TRUE(Gammakorrigieren(-1e300, nullptr, p.gw));
    for (Bildrec* b : {b16, b8}) {
        // The buffer goes first, since its pointer lives inside the record that the next call
        // releases.
        PrvDisposeGWorld(&b->Bildgworld);
        Disposebildptr(b);
    }
}

// ---- 16-bit pixels and palettes

UInt16 Wort16(int r, int g, int b, bool bit15 = false) { return UInt16((bit15 ? 0x8000 : 0) | r << 10 | g << 5 | b); }

TEST(SliderEngine, HicolorTablesKeepColoursAndClearBit15) {
    // Bit 15 is set in the first and third word and clear in the second, so both starting states
    // are covered.
    std::vector<UInt16> ein = {Wort16(31, 0, 5, true), Wort16(16, 15, 1), Wort16(0, 31, 31, true)};
    Bildrec* bild = pvtest::Testbild(3, 1, 16, [&](SInt32 x, SInt32) { return ein[std::size_t(x)]; });
    Farbregelwerte neutral;
    ASSERT_EQ(Hicolorregeln(bild->Bildgworld, neutral), noErr);
    // Neutral values are no shortcut: the pixels are still rewritten, which clears bit 15 while
    // the 15 colour bits stay as they were.
    for (SInt32 x = 0; x < 3; ++x) EXPECT_EQ(pvtest::Rohwert(bild->Bildgworld, x, 0), UInt32(ein[std::size_t(x)] & 0x7FFF));
    // Brightness keeps its 8-bit meaning: +16 is two 5-bit steps.
    Farbregelwerte w;
    w.helligkeit[0] = w.helligkeit[1] = w.helligkeit[2] = 16;
    ASSERT_EQ(Hicolorregeln(bild->Bildgworld, w), noErr);
    // Works on the output of the neutral call, whose colours are unchanged: 16, 15, 1 each gain 16
    // / 8 = 2.
    EXPECT_EQ(pvtest::Rohwert(bild->Bildgworld, 1, 0), Wort16(18, 17, 3));
    // Red 31 is already at the top and is clamped instead of wrapping into bit 15.
    EXPECT_EQ(pvtest::Rohwert(bild->Bildgworld, 0, 0), Wort16(31, 2, 7));
    EXPECT_EQ(Hicolorregeln(nullptr, w), paramErr);
    PrvDisposeGWorld(&bild->Bildgworld);
    Disposebildptr(bild);
}

TEST(SliderEngine, GreyRampsAdjustTheVisibleLevelWhicheverWayTheyRun) {
    auto machen = [](bool umgekehrt) {
        // In a white-first ramp index 255 - x shows grey level x, so both images look the same at
        // column x although their pixel values are mirrored.
        Bildrec* b = pvtest::Testbild(256, 1, 8, [&](SInt32 x, SInt32) { return UInt32(umgekehrt ? 255 - x : x); });
        Graustufenpalettesetzen(b->Bildpalette, 8, umgekehrt);
        return b;
    };
    Bildrec* auf = machen(false);
    Bildrec* ab = machen(true);
    // Unlike the palette routines, this one is checked on the pixel values: the ramp stays and the
    // indices move.
    Gray8palettebearbeiten(auf, auf->Bildgworld, 20, 1.3);
    Gray8palettebearbeiten(ab, ab->Bildgworld, 20, 1.3);
    for (SInt32 x = 0; x < 256; ++x) {
        // Level 100 gives -27.5 * 1.3 + 147.5 = 111.75, so 112; level 255 would give 313.25 and is
        // clamped before rounding.
        const int erwartet = Runden(std::clamp((x - 127.5) * 1.3 + 127.5 + 20, 0.0, 255.0));
        ASSERT_EQ(pvtest::Rohwert(auf->Bildgworld, x, 0), UInt32(erwartet)) << x;
        ASSERT_EQ(255 - pvtest::Rohwert(ab->Bildgworld, x, 0), UInt32(erwartet)) << x << " (white first)";
    }
    // Levels of both ramps also agree on what is seen.
    Levelwerte l;
    l.schwarz = 30;
    l.weiss = 200;
    l.gamma = 0.7;
    l.ausgabeunten = 10;
    l.ausgabeoben = 240;
    // New images are needed, as the brightness and contrast calls have already changed the pixels
    // of the first pair.
    Bildrec* auf2 = machen(false);
    Bildrec* ab2 = machen(true);
    Gray8palettelevelbearbeiten(auf2->Bildgworld, l, auf2->Bildpalette);
    Gray8palettelevelbearbeiten(ab2->Bildgworld, l, ab2->Bildpalette);
    for (SInt32 x = 0; x < 256; ++x)
        ASSERT_EQ(pvtest::Rohwert(auf2->Bildgworld, x, 0), 255 - pvtest::Rohwert(ab2->Bildgworld, x, 0)) << x;
    for (Bildrec* b : {auf, ab, auf2, ab2}) {
        PrvDisposeGWorld(&b->Bildgworld);
        Disposebildptr(b);
    }
}

// A hue given to one channel alone, each of the three in turn, turns an
// indexed image's palette as the 32-bit routine turns the same colours
// (within two levels: that routine works in fixed point).
TEST(SliderEngine, APaletteTakesTheHueOfEachChannelAlone) {
    for (int kanal = 0; kanal < 3; ++kanal) {
        SCOPED_TRACE(kanal);
        Bildrec* b = pvtest::Testbild(4, 1, 8, [](SInt32 x, SInt32) { return UInt32(x * 85); });
        ASSERT_EQ(PrvNewCTab(b->Bildpalette, &b->Bildfarbtabelle, 8), 0);
        // One pixel for each palette entry, with the 16-bit components cut to 8 bits. This must be
        // built before Palettebearbeiten changes the palette, or both sides would start from
        // different colours.
        Bildrec* v = pvtest::Testbild(256, 1, 32, [&](SInt32 x, SInt32) {
            const RGBColor& c = b->Bildpalette[x];
            return UInt32(c.red >> 8) << 16 | UInt32(c.green >> 8) << 8 | UInt32(c.blue >> 8);
        });
        Farbregelwerte w{};
        w.weitere[kanal] = 20;
        ASSERT_EQ(Palettebearbeiten(b, w), noErr);
        // The same single shift for the 32-bit routine, which takes its hue shifts as three
        // separate arguments.
        SInt32 f[3] = {0, 0, 0};
        f[kanal] = 20;
        Truecolorregeln(v->Bildgworld, 0, 0, 0, 1.0, 1.0, 1.0, 1.0, f[0], f[1], f[2]);
        int anders = 0;
        for (SInt32 i = 0; i < 256; ++i) {
            const UInt32 soll = pvtest::Rohwert(v->Bildgworld, i, 0) & 0xFFFFFF;
            const RGBColor& c = b->Bildpalette[i];
            const int ist[3] = {c.red >> 8, c.green >> 8, c.blue >> 8};
            // k = 0, 1, 2 shifts by 16, 8 and 0 bits and so picks red, green and blue out of the
            // word.
            for (int k = 0; k < 3; ++k) ASSERT_NEAR(ist[k], int(soll >> (16 - 8 * k) & 0xFF), 2) << i << " " << k;
            // Counts the turned colours that differ from the pattern (i, 37 i mod 256, 255 - i);
            // for i = 10 that is (10, 114, 245).
            anders += soll != (UInt32(i) << 16 | UInt32((i * 37) & 255) << 8 | UInt32(255 - i));
        }
        EXPECT_GT(anders, 100) << "the hue turns the colours";
        PrvDisposeCTab(&b->Bildfarbtabelle);
        for (Bildrec* r : {b, v}) {
            PrvDisposeGWorld(&r->Bildgworld);
            Disposebildptr(r);
        }
    }
}

TEST(SliderEngine, PaletteRoutinesChangeEveryEntryAndNoPixel) {
    Bildrec* b = pvtest::Testbild(4, 1, 8, [](SInt32 x, SInt32) { return UInt32(x * 85); });
    ASSERT_EQ(PrvNewCTab(b->Bildpalette, &b->Bildfarbtabelle, 8), 0);
    RGBColor vorher[256];
    // The untouched palette serves twice: as input for the expected greys and to restore the
    // colours before the levels call.
    std::copy(b->Bildpalette, b->Bildpalette + 256, vorher);
    Farbregelwerte w;
    w.saettigung = 0.0;
    ASSERT_EQ(Palettebearbeiten(b, w), noErr);
    for (int i : {0, 100, 255}) {
        // The palette luminance is rounded to nearest, whereas the 32-bit routine truncates it, so
        // the two formulas must not be swapped.
        const double l = 0.3 * (vorher[i].red >> 8) + 0.59 * (vorher[i].green >> 8) + 0.11 * (vorher[i].blue >> 8);
        // The factor 257 spreads 8 bits over 16 exactly: 255 becomes 65535 and 100 becomes 25700.
        EXPECT_EQ(b->Bildpalette[i].red, UInt16(Runden(l) * 257)) << i;
        EXPECT_EQ(b->Bildpalette[i].green, b->Bildpalette[i].red) << i;
        // The colour table behind the handle has to follow the palette; comparing the palette
        // alone would miss a stale table.
        EXPECT_EQ((**b->Bildfarbtabelle).ctTable[i].rgb.blue, b->Bildpalette[i].blue) << i;
    }
    // Levels change the last entry too.
    Levelwerte l;
    l.schwarz = 50;
    l.weiss = 150;
    std::copy(vorher, vorher + 256, b->Bildpalette);
    ASSERT_EQ(Palettelevelbearbeiten(b, l), noErr);
    EXPECT_NE(b->Bildpalette[255].green, vorher[255].green);
    // Farbpalettesetzen gives the buffer the colours without touching a pixel value.
    b->Vordergrundindex = 3;
    // Besides the buffer's own colour table, this refreshes the foreground colour from the entry
    // that Vordergrundindex names, here 3.
    ASSERT_EQ(Farbpalettesetzen(b), noErr);
    PixMapHandle pm = GetGWorldPixMap(b->Bildgworld);
    EXPECT_EQ((**(**pm).pmTable).ctTable[255].rgb.red, b->Bildpalette[255].red);
    EXPECT_EQ(b->Vordergrundfarbe.green, b->Bildpalette[3].green);
    // Pixel 3 was created as 3 * 85 = 255 and still has that index after all the palette calls.
    EXPECT_EQ(pvtest::Rohwert(b->Bildgworld, 3, 0), 255u);
    PrvDisposeCTab(&b->Bildfarbtabelle);
    PrvDisposeGWorld(&b->Bildgworld);
    Disposebildptr(b);
}

// ---- Levels and gamma against ImageMagick

class LevelsAndGamma : public ::testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running, so no test meets an empty colour
    // list. The greys come first on purpose: index x is grey level x up to 255, and the 52 colours
    // start at 256.
    void SetUp() override {
        if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
        // Every grey level, then colours.
        for (int i = 0; i < 256; ++i) farben_.push_back({i, i, i});
        for (int i = 0; i < 256; i += 5) farben_.push_back({i, (i * 7) % 256, 255 - i});
    }
    // ImageMagick's result for the test colours with the operators.
    std::vector<Rgb> ImageMagick(const std::vector<std::string>& operatoren) {
        // A binary PPM: width, height 1 and the maximum 255 as text, then three bytes for each
        // pixel in the order of farben_.
        std::string ppm = "P6\n" + std::to_string(farben_.size()) + " 1\n255\n";
        for (const Rgb& c : farben_) ppm += {char(c.r), char(c.g), char(c.b)};
        const auto datei = dir_.Path() / "in.ppm";
        pvtool::Schreiben(datei, std::vector<UInt8>(ppm.begin(), ppm.end()));
        std::vector<std::string> args = {pvtool::kConvert, datei.string()};
        args.insert(args.end(), operatoren.begin(), operatoren.end());
        // Asks for bare 8-bit RGB triples on standard output, with no header to skip.
        args.insert(args.end(), {"-depth", "8", "rgb:-"});
        std::string aus;
        EXPECT_TRUE(pvtool::Ausfuehren(args, &aus));
        std::vector<Rgb> r;
        // The cast to UInt8 matters where char is signed: a byte of 200 would otherwise arrive as
        // -56. The bound i + 2 drops an incomplete last triple.
        for (std::size_t i = 0; i + 2 < aus.size(); i += 3) r.push_back({UInt8(aus[i]), UInt8(aus[i + 1]), UInt8(aus[i + 2])});
        // Does not stop the caller, as this function returns a value; the tests therefore assert
        // the size again before they index the result.
        EXPECT_EQ(r.size(), farben_.size());
        return r;
    }
    // The largest difference in any one channel, so a limit of 1 holds for each channel
    // separately.
    static int Abstand(Rgb a, Rgb b) { return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}); }

    // Input for both sides of a comparison. A test that replaces the list must do so before it
    // calls ImageMagick or fills a Puffer32.
    std::vector<Rgb> farben_;
    pvtest::TempDir dir_;
};

TEST_F(LevelsAndGamma, LevelsOfGreyPixelsMatchImageMagickWithinOneLevel) {
    // The inputs of one levels call, ob and ow being the lower and upper output end, next to the
    // ImageMagick operators for the same curve.
    struct Fall {
        SInt32 schwarz, weiss;
        double gamma;
        SInt32 ob, ow;
        std::vector<std::string> im;
    };
    // ImageMagick's level points as percentages of its quantum range.
    auto pr = [](int a, int b) { return std::to_string(a * 100.0 / 255) + "%," + std::to_string(b * 100.0 / 255) + "%"; };
    // Input points, gamma and output range are first tried alone, so a failure points to one part
    // of the mapping. In the last case grey 64 gives 1 - 0.749^1.5 = 0.352, or 89.7: ImageMagick
    // rounds to 90, the truncating table has 89.
    const Fall faelle[] = {
        {20, 230, 1.0, 0, 255, {"-level", pr(20, 230)}},
        {0, 255, 0.5, 0, 255, {"-level", pr(0, 255) + ",0.5"}},
        {0, 255, 0.8, 0, 255, {"-level", pr(0, 255) + ",0.8"}},
        {0, 255, 1.0, 30, 200, {"+level", pr(30, 200)}},
        {40, 180, 1.0, 10, 240, {"-level", pr(40, 180), "+level", pr(10, 240)}},
        // Gamma above 1 brightens with the mirrored power: 1 - (1 - u)^g.
        {0, 255, 1.5, 0, 255, {"-fx", "1-(1-u)^1.5"}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.schwarz << "," << f.weiss << " gamma " << f.gamma << " out " << f.ob << ","
                                        << f.ow);
        const std::vector<Rgb> im = ImageMagick(f.im);
        ASSERT_EQ(im.size(), farben_.size());
        Puffer32 p(farben_);
        Truecolorlevelsregeln(p.gw, f.schwarz, f.weiss, f.gamma, f.ob, f.ow);
        // Stops at 256 because coloured pixels are scaled by their luminance, not channel by
        // channel as ImageMagick does; they have a test of their own.
        for (SInt32 x = 0; x < 256; ++x) ASSERT_LE(Abstand(p[x], im[std::size_t(x)]), 1) << x << ": " << p[x];
        // A grey ramp of an 8-bit image gives the same levels.
        Bildrec* b = pvtest::Testbild(256, 1, 8, [](SInt32 x, SInt32) { return UInt32(x); });
        Graustufenpalettesetzen(b->Bildpalette, 8, false);
        Gray8palettelevelbearbeiten(b->Bildgworld, Levelwerte{f.schwarz, f.weiss, f.gamma, f.ob, f.ow}, b->Bildpalette);
        // Exact equality, unlike the comparison with ImageMagick: both depths have to give the
        // same level for a grey.
        for (SInt32 x = 0; x < 256; ++x) ASSERT_EQ(int(pvtest::Rohwert(b->Bildgworld, x, 0)), p[x].r) << x;
        PrvDisposeGWorld(&b->Bildgworld);
        Disposebildptr(b);
    }
}

// 16-bit pixels (5 bits a component) take the levels of their components
// widened to 8 bits: grey ones as ImageMagick levels those 8-bit greys, cut
// back to 5 bits (within one 5-bit step), and every pixel, grey or coloured,
// exactly as the 32-bit routine maps the widened colour.
TEST_F(LevelsAndGamma, SixteenBitPixelsTakeTheLevelsOfTheirWidenedColours) {
    // Repeats the top three bits at the bottom, so 0 stays 0, 31 becomes 255 and 16 becomes 132.
    // Shifting right by 3 gives back the 5-bit value.
    auto breit = [](int c5) { return (c5 << 3) | (c5 >> 2); };
    std::vector<Rgb> fuenf;  // 5-bit components: every grey, then colours
    for (int v = 0; v < 32; ++v) fuenf.push_back({v, v, v});
    for (int v = 0; v < 32; v += 3) fuenf.push_back({v, (v * 7) % 32, 31 - v});
    // ImageMagick() reads farben_, so the fixture's colours give way to the widened ones, in the
    // same order as fuenf; index x then means the same pixel on all sides.
    farben_.clear();
    for (const Rgb& c : fuenf) farben_.push_back({breit(c.r), breit(c.g), breit(c.b)});
    auto pr = [](int a, int b) { return std::to_string(a * 100.0 / 255) + "%," + std::to_string(b * 100.0 / 255) + "%"; };
    struct Fall {
        Levelwerte w;
        std::vector<std::string> im;
    };
    const Fall faelle[] = {
        {{20, 230, 1.0, 0, 255}, {"-level", pr(20, 230)}},
        {{0, 255, 0.6, 0, 255}, {"-level", pr(0, 255) + ",0.6"}},
        {{0, 255, 1.0, 30, 200}, {"+level", pr(30, 200)}},
        {{40, 180, 1.0, 10, 240}, {"-level", pr(40, 180), "+level", pr(10, 240)}},
    };
    const SInt32 n = SInt32(fuenf.size());
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.w.schwarz << "," << f.w.weiss << " gamma " << f.w.gamma << " out "
                                        << f.w.ausgabeunten << "," << f.w.ausgabeoben);
        const std::vector<Rgb> im = ImageMagick(f.im);
        ASSERT_EQ(im.size(), fuenf.size());
        Bildrec* b = pvtest::Testbild(n, 1, 16, [&](SInt32 x, SInt32) {
            const Rgb& c = fuenf[std::size_t(x)];
            return UInt32(c.r << 10 | c.g << 5 | c.b);
        });
        ASSERT_EQ(Highcolorlevelsregeln(b->Bildgworld, f.w), noErr);
        Puffer32 p(farben_);
        Truecolorlevelsregeln(p.gw, f.w.schwarz, f.w.weiss, f.w.gamma, f.w.ausgabeunten, f.w.ausgabeoben);
        for (SInt32 x = 0; x < n; ++x) {
            const UInt32 wort = pvtest::Rohwert(b->Bildgworld, x, 0);
            const Rgb ergebnis{int(wort >> 10 & 31), int(wort >> 5 & 31), int(wort & 31)};
            const Rgb& vorher = fuenf[std::size_t(x)];
            EXPECT_EQ(wort & 0x8000, 0u);
            // The 32-bit result is cut, not rounded, to 5 bits: 15 gives 1, not 2.
            EXPECT_EQ(ergebnis, (Rgb{p[x].r >> 3, p[x].g >> 3, p[x].b >> 3})) << vorher;
            // The first 32 entries are the greys. One 5-bit step must be allowed because a
            // difference of one 8-bit level can cross a boundary: 7 >> 3 is 0, 8 >> 3 is 1.
            if (x < 32) EXPECT_LE(std::abs(ergebnis.r - (im[std::size_t(x)].r >> 3)), 1) << vorher << " -> " << ergebnis;
        }
        PrvDisposeGWorld(&b->Bildgworld);
        Disposebildptr(b);
    }
}

TEST_F(LevelsAndGamma, ColouredPixelsKeepTheirHueAndFollowTheirLuminance) {
    Puffer32 p(farben_);
    // Leaves out the output range, so the comparison with a table built for 0 to 255 also pins
    // down the default arguments.
    Truecolorlevelsregeln(p.gw, 20, 230, 1.0);
    Levelstabelle t;
    // Mind the order: here gamma stands between black and white, while Truecolorlevelsregeln takes
    // black, white, gamma.
    Levelstabellebauen(t, 20, 1.0, 230, 0, 255);
    for (std::size_t i = 256; i < farben_.size(); ++i) {
        const Rgb e = farben_[i];
        // The table is indexed by luminance in tenths of a level, 0 to 2550. Colour (50, 94, 205)
        // gives 9301 / 10 = 930.
        const int idx = (30 * e.r + 59 * e.g + 11 * e.b) / 10;
        // All three channels are scaled by the same ratio t[idx] / idx, which keeps the hue until
        // one is clamped. Multiplying before dividing preserves the truncation. Black alone has
        // idx 0, since a blue of 1 already gives 11 / 10 = 1, and it must not divide.
        auto k = [&](int c) { return std::clamp(idx == 0 ? c * t[0] : c * t[std::size_t(idx)] / idx, 0, 255); };
        ASSERT_EQ(p[SInt32(i)], (Rgb{k(e.r), k(e.g), k(e.b)})) << e;
    }
}

TEST_F(LevelsAndGamma, GammaCorrectionMatchesImageMagickWithinOneLevel) {
    for (const double k : {1.0, -0.5, 0.3, -0.25}) {
        SCOPED_TRACE(k);
        // Gammakorrigieren raises to the power 1 + k, ImageMagick's -gamma to the reciprocal of
        // its argument. So k = 1 corresponds to 0.5 and k = -0.5 to 2.
        const std::vector<Rgb> im = ImageMagick({"-gamma", std::to_string(1.0 / (1.0 + k))});
        ASSERT_EQ(im.size(), farben_.size());
        Puffer32 p(farben_);
        ASSERT_TRUE(Gammakorrigieren(k, nullptr, p.gw));
        for (SInt32 x = 0; x < SInt32(farben_.size()); ++x)
            ASSERT_LE(Abstand(p[x], im[std::size_t(x)]), 1) << farben_[std::size_t(x)] << " -> " << p[x];
    }
}

TEST(Gamma, TableCasesAndDepths) {
    // The second argument is both the highest index and the highest output, 255 for 8-bit channels
    // and 31 for 5-bit ones.
    const auto t = pv::processing::detail::Gammatabelle(1.0, 255);
    EXPECT_EQ(t[128], 64);  // 255 (128/255)^2 = 64.25
    EXPECT_EQ(t[255], 255);
    EXPECT_EQ(t[0], 0);
    const auto hell = pv::processing::detail::Gammatabelle(-1.0, 31);
    // With k = -1 the exponent is 0 and each level above 0 goes to the maximum. Entry 0 is left
    // out, as it would rest on 0 to the power 0.
    for (int v = 1; v <= 31; ++v) ASSERT_EQ(hell[std::size_t(v)], 31) << v;
    EXPECT_EQ(pv::processing::detail::Gammatabelle(-0.5, 31)[8], 16);  // 31 (8/31)^0.5 = 15.75
    const auto null = pv::processing::detail::Gammatabelle(0.0, 255);
    for (int v = 0; v < 256; ++v) ASSERT_EQ(null[std::size_t(v)], v);

    // 16 bits: the three fields through the 5-bit table, bit 15 cleared.
    Bildrec* b16 = pvtest::Testbild(2, 1, 16, [](SInt32 x, SInt32) { return x == 0 ? Wort16(8, 31, 0, true) : Wort16(1, 2, 3); });
    ASSERT_TRUE(Gammakorrigieren(-0.5, b16, b16->Bildgworld));
    // Red 8 becomes 16 as in the table above, while 31 and 0 are fixed points of the curve.
    EXPECT_EQ(pvtest::Rohwert(b16->Bildgworld, 0, 0), Wort16(16, 31, 0));
    // Indexed: the palette changes, the pixels do not; 1 bit is left alone.
    Bildrec* b8 = pvtest::Testbild(2, 1, 8, [](SInt32 x, SInt32) { return UInt32(x); });
    b8->Bildpalette[1] = pvtest::Rgb8(128, 0, 255);
    ASSERT_TRUE(Gammakorrigieren(1.0, b8, b8->Bildgworld));
    // 128 goes to 64 as in t[128], then is widened to 16 bits by 257.
    EXPECT_EQ(b8->Bildpalette[1].red, 64 * 257);
    EXPECT_EQ(b8->Bildpalette[1].blue, 255 * 257);
    EXPECT_EQ(pvtest::Rohwert(b8->Bildgworld, 1, 0), 1u);
    Bildrec* b1 = pvtest::Testbild(8, 1, 1, [](SInt32 x, SInt32) { return UInt32(x & 1); });
    const RGBColor p1 = b1->Bildpalette[1];
    // Leaving a 1-bit image alone still counts as success, so the return value does not tell
    // whether anything changed.
    EXPECT_TRUE(Gammakorrigieren(1.0, b1, b1->Bildgworld));
    EXPECT_EQ(b1->Bildpalette[1].red, p1.red);
    for (Bildrec* b : {b16, b8, b1}) {
        PrvDisposeGWorld(&b->Bildgworld);
        Disposebildptr(b);
    }
}

// ---- Automatic points

TEST(AutoLevels, PointsFromTheHistogram) {
    using pv::effects::detail::Automatischepunkte;
    std::array<SInt32, 256> h{};
    // The counts add up to the 500 pixels passed below; the tolerance is a percentage of that
    // total.
    h[10] = 50, h[100] = 400, h[240] = 50;
    // Both points are input and output, so they are set again before each call; otherwise the
    // result of the last one would carry over.
    SInt32 s = 0, w = 255;
    Automatischepunkte(h, 500, 0.0, 0, s, w);
    EXPECT_EQ(s, 0) << "a tolerance of 0 keeps the ends";
    EXPECT_EQ(w, 255);
    s = 0, w = 255;
    // 0.2 percent of 500 is 1 pixel. The 50 pixels at 10 and at 240 exceed that, so the points
    // stop there and do not run on to 100.
    Automatischepunkte(h, 500, 0.2, 0, s, w);  // one pixel's worth
    EXPECT_EQ(s, 10);
    EXPECT_EQ(w, 240);
    std::array<SInt32, 256> eins{};
    eins[128] = 100;
    s = 0, w = 255;
    // With a single filled level both ends meet at 128, and the white point has to move up to keep
    // the gap of 2.
    Automatischepunkte(eins, 100, 1.0, 0, s, w);
    EXPECT_EQ(s, 128);
    EXPECT_EQ(w, 130) << "white first, then raised to black + 2";
    // Only the black point: the white point stays unless closer than 2.
    s = 0, w = 200;
    // Mode 2 sets the black point alone, where mode 0 sets both. White 200 is far enough from 10
    // to survive, although the histogram would have put it at 240.
    Automatischepunkte(h, 500, 0.2, 2, s, w);
    EXPECT_EQ(s, 10);
    EXPECT_EQ(w, 200);
}

}  // namespace
