// The pixel work of the small effects on small images: red eye (detection,
// the repaint formula, very dark red pixels), glass blocks, learning and
// repairing bad pixels and their file bytes, the centre filter's distance
// steps, sepia, colourising, removing blue and the drop shadow.
#include "processing/EffectKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "raw_pixels.h"

namespace {

using namespace pv::processing;

// Owns one locked 32-bit GWorld for the life of a test. The destructor unlocks before it disposes,
// the reverse of the constructor's order.
struct EffectKernelsPuffer {
    GWorldPtr gw = nullptr;
    SInt32 w, h;
    // Every pixel gets the fill value, byte 0 included, so a test can also ask whether an effect
    // left pixels it did not set, or the top byte, as they were.
    EffectKernelsPuffer(SInt32 breite, SInt32 hoehe, UInt32 fuellung = 0) : w(breite), h(hoehe) {
        EXPECT_EQ(PrvNewGWorld(&gw, w, h, 32, nullptr), 0);
        PrvLockGWorld(gw);
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) pvtest::Rohwertsetzen(gw, x, y, fuellung);
    }
    ~EffectKernelsPuffer() {
        PrvUnlockGWorld(gw);
        PrvDisposeGWorld(&gw);
    }
    // The pixel comes back as one 32-bit word in the layout that Rgb builds, so both can be
    // compared directly.
    UInt32 at(SInt32 x, SInt32 y) const { return pvtest::Rohwert(gw, x, y); }
    void set(SInt32 x, SInt32 y, UInt32 v) { pvtest::Rohwertsetzen(gw, x, y, v); }
};

// Byte 0 of the pixel sits in the top eight bits, then red, green and blue: Rgb(200, 60, 60, 7) is
// 0x07C83C3C. With a left at 0, comparing a whole word also demands that byte 0 is 0.
UInt32 Rgb(UInt32 r, UInt32 g, UInt32 b, UInt32 a = 0) { return (a << 24) | (r << 16) | (g << 8) | b; }

TEST(EffectKernels, RedEyeDetectionAndRepaint) {
    // Red leads the next channel by 140 of 200, or 70 %, in the first colour and by 20 of 120,
    // about 17 %, in the second. The threshold of 30 lies between the two.
    EXPECT_TRUE(Roteaugenpixelrot(200, 60, 60, 30));
    EXPECT_FALSE(Roteaugenpixelrot(120, 100, 100, 30));
    // Two red pixels and one that is not, all inside; one red pixel outside.
    EffectKernelsPuffer p(4, 1);
    p.set(0, 0, Rgb(200, 60, 60, 7));
    p.set(1, 0, Rgb(180, 40, 40));
    p.set(2, 0, Rgb(120, 100, 100));
    p.set(3, 0, Rgb(200, 60, 60));
    // Receives the bounds of the repainted pixels. Right and bottom are exclusive: columns 0 and 1
    // give left 0 and right 2.
    Rect bereich{};
    // RGBColor has 16 bits per channel. Times 257 widens a byte to the full range, as 255 * 257 is
    // 65535.
    const RGBColor grau{106 * 257, 106 * 257, 106 * 257};
    // The callback is the selection. Column 3 is as red as column 0, so it is x < 3 alone that
    // keeps it out of the count, the bounds and the repaint.
    const SInt32 n = Roteaugenentfernen(p.gw, 30, 25, grau, [](SInt32 x, SInt32) { return x < 3; }, bereich);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(bereich.left, 0);
    EXPECT_EQ(bereich.right, 2);
    EXPECT_EQ(bereich.top, 0);
    EXPECT_EQ(bereich.bottom, 1);
    // s / n = (102 + 82) / 2 = 92; k = 1.4 * 75 / 92.
    const double k = 1.4 * 75 / 92;
    // The second number is the luminance times 100: 30 * 200 + 59 * 60 + 11 * 60 = 10200 for the
    // first pixel and 8200 for the second.
    for (auto [x, y100] : {std::pair{0, 10200.0}, std::pair{1, 8200.0}}) {
        // The 25500 takes out the factor 100 of the luminance and the 255 of the grey level. The
        // two pixels come to 48.39 and 38.90, cut to 48 and 38, so rounding instead of cutting
        // would show in the second.
        const UInt32 v = UInt32(std::trunc(std::round(106 * y100 * k) / 25500));
        EXPECT_EQ(p.at(x, 0) & 0xFFFFFF, Rgb(v, v, v)) << x;
    }
    EXPECT_EQ(p.at(0, 0) >> 24, 7u) << "byte 0 stays";
    EXPECT_EQ(p.at(2, 0), Rgb(120, 100, 100));
    EXPECT_EQ(p.at(3, 0), Rgb(200, 60, 60)) << "outside the selection";
}

// Pixels so dark that every Y div 100 is 0 are still red; they are repainted
// from the real mean instead of dividing by zero.
TEST(EffectKernels, VeryDarkRedPixelsNeverDivideByZero) {
    EffectKernelsPuffer p(3, 1);
    // The weighted sums of the three pixels are 30, 90 and 119. Their whole hundredths 0, 0 and 1
    // have an integer mean of 0, which could not serve as a divisor.
    p.set(0, 0, Rgb(1, 0, 0));
    p.set(1, 0, Rgb(3, 0, 0));
    p.set(2, 0, Rgb(2, 1, 0));
    Rect bereich{};
    const RGBColor weiss{0xFFFF, 0xFFFF, 0xFFFF};
    EXPECT_EQ(Roteaugenentfernen(p.gw, 30, 0, weiss, [](SInt32, SInt32) { return true; }, bereich), 3);
    for (SInt32 x = 0; x < 3; ++x) {
        const UInt32 v = p.at(x, 0);
        EXPECT_LE(v & 0xFF, 255u);
        EXPECT_EQ((v >> 16) & 0xFF, v & 0xFF) << "grey, finite";
    }
}

TEST(EffectKernels, GlassBlocksMirrorWholeStripsOnly) {
    EffectKernelsPuffer p(25, 2);
    // The second row is offset by 100, so a pixel taken from the wrong row would be noticed.
    for (SInt32 x = 0; x < 25; ++x) p.set(x, 0, UInt32(x)), p.set(x, 1, UInt32(100 + x));
    Glasbloecke(p.gw, 10, 1);
    for (SInt32 x = 0; x < 25; ++x) {
        // Source column of x for strips of 10: 0 reads 9 and 10 reads 19. Columns 20 to 24 do not
        // fill a strip and stay in place.
        const SInt32 q = x < 10 ? 9 - x : x < 20 ? 29 - x : x;
        EXPECT_EQ(p.at(x, 0), UInt32(q)) << x;
        EXPECT_EQ(p.at(x, 1), UInt32(100 + q)) << x;
    }
    EffectKernelsPuffer r(2, 7);
    for (SInt32 y = 0; y < 7; ++y) r.set(0, y, UInt32(y)), r.set(1, y, UInt32(50 + y));
    // The last argument 0 mirrors rows where 1 mirrored columns. Seven rows hold two strips of 3,
    // and row 6 is left over.
    Glasbloecke(r.gw, 3, 0);
    const SInt32 erwartet[7] = {2, 1, 0, 5, 4, 3, 6};
    for (SInt32 y = 0; y < 7; ++y) EXPECT_EQ(r.at(1, y), UInt32(50 + erwartet[y])) << y;
}

TEST(EffectKernels, BadPixelRunsAreLearnedAndRepaired) {
    struct Fall {
        const char* name;
        std::vector<SInt32> heiss;  // bright columns of a 20-pixel row
        std::vector<std::pair<SInt16, SInt16>> strecken;  // left, right
    };
    // A learned run reaches one column beyond its first and last bright pixel, held within columns
    // 0 to 19. Bright columns 5 and 8 share the run 4 to 9, while {18, 19} ends at 19 because
    // there is no column 20.
    const Fall faelle[] = {
        {"single pixel", {5}, {{4, 6}}},
        {"two dark pixels between: one run", {5, 8}, {{4, 9}}},
        {"three dark pixels between: two runs", {5, 9}, {{4, 6}, {8, 10}}},
        {"at the first column", {0}, {{0, 1}}},
        {"reaching the last column", {18, 19}, {{17, 19}}},
        {"dark frame", {}, {}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        EffectKernelsPuffer p(20, 1, Rgb(5, 5, 5));
        for (SInt32 x : f.heiss) p.set(x, 0, Rgb(10, 11, 10));
        std::vector<Badpixelstrecke> s;
        Badpixellernen(p.gw, s);
        // Must stop the test on a mismatch, as the loop below indexes the expected runs by the
        // number found.
        ASSERT_EQ(s.size(), f.strecken.size());
        for (std::size_t i = 0; i < s.size(); ++i) {
            EXPECT_EQ(s[i].top, 0);
            EXPECT_EQ(s[i].bottom, 1);
            EXPECT_EQ(s[i].left, f.strecken[i].first);
            EXPECT_EQ(s[i].right, f.strecken[i].second);
        }
    }
    // Repair: x = 4 and 5 from the pixels at 2 and 7; a run at the edge
    // interpolates from black and keeps the last column.
    EffectKernelsPuffer p(10, 2, Rgb(0, 0, 0, 9));
    p.set(2, 0, Rgb(100, 40, 0));
    p.set(7, 0, Rgb(200, 0, 60));
    p.set(9, 1, Rgb(77, 77, 77));
    p.set(8, 1, Rgb(50, 50, 50));
    // The fields are top, left, bottom, right, with right exclusive. The sources lie at left - 2
    // and right + 1, so the first run blends columns 2 and 7. The third run lies below the two
    // rows and the fourth ends beyond column 10; both must be passed over, or the fourth would
    // overwrite columns 4 and 5.
    const std::vector<Badpixelstrecke> s = {{0, 4, 1, 6}, {1, 7, 2, 9}, {5, 0, 6, 3}, {0, 3, 1, 11}};
    Badpixelentfernen(p.gw, s);
    EXPECT_EQ(p.at(4, 0), Rgb(100, 40, 0, 9));
    // Column 5 is halfway through the run, (5 - 4) / (6 - 4), so each channel is the mean of both
    // sources: (100 + 200) / 2 = 150. Byte 0 is the pixel's own 9, not the sources' 0.
    EXPECT_EQ(p.at(5, 0), Rgb(150, 20, 30, 9));
    EXPECT_EQ(p.at(8, 1), Rgb(0, 0, 0)) << "from black to black";
    EXPECT_EQ(p.at(9, 1), Rgb(77, 77, 77)) << "the last column stays";
}

TEST(EffectKernels, BadPixelFileBytesRoundTripAndShortFilesKeepWhatTheyHold) {
    const std::vector<Badpixelstrecke> s = {{3, 4, 4, 6}, {-1, 300, 0, 32767}};
    const auto bytes = Badpixeldatei(s, 2);
    ASSERT_EQ(bytes.size(), 1600012u) << "the table's block, a little larger than its runs";
    // The count takes four bytes, low byte first, and each run four 16-bit fields. Run 0 therefore
    // fills bytes 4 to 11, and byte 12 is the low byte of the second run's top, -1.
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[4], 3);
    EXPECT_EQ(bytes[6], 4);
    EXPECT_EQ(bytes[12], 0xFF);
    SInt32 n = 0;
    std::vector<Badpixelstrecke> gelesen;
    EXPECT_TRUE(Badpixeldateilesen(bytes, n, gelesen));
    EXPECT_EQ(n, 2);
    ASSERT_EQ(gelesen.size(), 2u);
    EXPECT_EQ(gelesen[1].left, 300);
    EXPECT_EQ(gelesen[1].top, -1);
    // Cut inside the second run, or with a count beyond what is there.
    std::vector<UInt8> kurz(bytes.begin(), bytes.begin() + 15);
    // Fifteen bytes hold the count, the first run and three bytes of the second. Reading reports
    // failure but keeps the run that is complete.
    EXPECT_FALSE(Badpixeldateilesen(kurz, n, gelesen));
    EXPECT_EQ(gelesen.size(), 1u);
    std::vector<UInt8> gross = bytes;
    // Sets the high byte of the count, making it 0x7F000002. The reader has to limit this to
    // kBadpixelmaximum before it fills the vector.
    gross[3] = 0x7F;
    EXPECT_TRUE(Badpixeldateilesen(gross, n, gelesen));
    EXPECT_EQ(gelesen.size(), std::size_t(kBadpixelmaximum));
    EXPECT_FALSE(Badpixeldateilesen(std::vector<UInt8>{1, 0}, n, gelesen));
    EXPECT_EQ(n, 0);
}

TEST(EffectKernels, CentreFilterStepsRiseFromTheCentreToTheCorners) {
    for (auto [w, h] : {std::pair{101, 81}, std::pair{1, 1}, std::pair{2, 9}, std::pair{640, 480}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        // The first circle that holds the centre pixel has radius 1.
        if (w > 100) EXPECT_LE(Mittenabstandsstufe(w / 2, h / 2, w, h), 4);
        // Images of 1 x 1 and 2 x 9 pixels have too few distances to reach the high steps, so just
        // 0 is asked of them.
        EXPECT_GE(Mittenabstandsstufe(0, 0, w, h), w * h > 20 ? 240 : 0);
        // Steps never fall going outward along a row.
        for (SInt32 x = w / 2; x + 1 < w; ++x)
            EXPECT_LE(Mittenabstandsstufe(x, h / 2, w, h), Mittenabstandsstufe(x + 1, h / 2, w, h));
    }
    // The reset curve (0 at the centre, 50 at the corners): the centre stays,
    // the corner gets + 50, limited at 255.
    std::array<UInt8, 256> t{};
    // Step 240 already gives 47, so a corner red of 100 ends at 147 or more, and green 230 passes
    // 255 and is limited. Step 4 gives 1, the most the centre may change.
    for (int d = 0; d < 256; ++d) t[std::size_t(d)] = UInt8(std::lround(50.0 * d / 255));
    EffectKernelsPuffer p(101, 81, Rgb(100, 230, 10, 3));
    Mittenfilter(p.gw, t);
    // The words are subtracted unsigned, so a channel that fell would wrap to a huge number and
    // fail as well.
    EXPECT_LE(p.at(50, 40) - Rgb(100, 230, 10, 3), Rgb(1, 1, 1)) << "the centre changes by a level at most";
    const UInt32 ecke = p.at(0, 0);
    EXPECT_GE((ecke >> 16) & 0xFF, 146u);
    EXPECT_EQ((ecke >> 8) & 0xFF, 255u);
    EXPECT_EQ(ecke >> 24, 3u);
}

TEST(EffectKernels, ColourEffectsFollowTheirFormulas) {
    EffectKernelsPuffer p(5, 1);
    // Blue 81 is removed and blue 80 is not, which fixes that limit. The fourth pixel has plenty
    // of blue but a red only 5 below it, and stays.
    const UInt32 ein[5] = {Rgb(10, 20, 200), Rgb(150, 150, 200), Rgb(10, 20, 81), Rgb(195, 20, 200), Rgb(10, 20, 80)};
    for (SInt32 x = 0; x < 5; ++x) p.set(x, 0, ein[x]);
    Blauentfernen(p.gw);
    const UInt32 aus[5] = {Rgb(255, 255, 255), Rgb(255, 255, 255), Rgb(255, 255, 255), ein[3], ein[4]};
    for (SInt32 x = 0; x < 5; ++x) EXPECT_EQ(p.at(x, 0), aus[x]) << x;

    EffectKernelsPuffer g(1, 1, Rgb(200, 200, 200));
    Einfaerben(g.gw, 255, 128, 0);
    // Each channel is grey times tint over 255: 200 * 128 / 255 is 100.4, stored as 100.
    EXPECT_EQ(g.at(0, 0), Rgb(200, 100, 0));

    UInt8 tabelle[768];
    // The table holds 256 red, green, blue triples. Each channel follows a different rule, so
    // swapped channels would be noticed.
    for (int i = 0; i < 256; ++i) tabelle[3 * i] = UInt8(i), tabelle[3 * i + 1] = UInt8(i / 2), tabelle[3 * i + 2] = 9;
    EffectKernelsPuffer s(1, 1, Rgb(100, 200, 50, 5));
    Sepiaanwenden(s.gw, tabelle);
    // The luminance is 15350 / 100, cut to 153. Looked up, it gives red 153, green 76 and blue 9.
    const UInt32 l = (30 * 100 + 59 * 200 + 11 * 50) / 100;
    EXPECT_EQ(s.at(0, 0), Rgb(l, l / 2, 9, 5));
}

TEST(EffectKernels, DropShadowGrowsTheImageAndRoundsItsCorner) {
    EffectKernelsPuffer p(100, 100, Rgb(1, 2, 3));
    const RGBColor weiss{0xFFFF, 0xFFFF, 0xFFFF};
    // The result is a new GWorld that the test has to dispose of; p still owns the source.
    GWorldPtr neu = Schattenbauen(p.gw, 5, weiss);
    ASSERT_NE(neu, nullptr);
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(neu, &w, &h);
    EXPECT_EQ(w, 105);
    EXPECT_EQ(h, 105);
    PrvLockGWorld(neu);
    EXPECT_EQ(pvtest::Rohwert(neu, 99, 99) & 0xFFFFFF, Rgb(1, 2, 3));
    // The shadow rows are 100 to 104. The grey climbs from 80 in the first to 240 in the last.
    EXPECT_EQ(pvtest::Rohwert(neu, 50, 100) & 0xFF, 80u) << "grey 80 next to the image";
    EXPECT_EQ(pvtest::Rohwert(neu, 50, 104) & 0xFF, 240u) << "240 at the outer edge";
    EXPECT_EQ(pvtest::Rohwert(neu, 104, 104) & 0xFF, 255u) << "the corner is rounded off";
    EXPECT_EQ(pvtest::Rohwert(neu, 102, 0) & 0xFF, 255u) << "white above the shadow";
    EXPECT_EQ(pvtest::Rohwert(neu, 0, 102) & 0xFF, 255u);
    PrvUnlockGWorld(neu);
    PrvDisposeGWorld(&neu);
    // A width of 1 (a batch action may pass it) has one grey of 80.
    EXPECT_EQ(Schattenmaske(3, 10, 10, 10, 1), 80);
}

}  // namespace
