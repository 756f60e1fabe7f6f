// Rulers and grids of an image window: when they show, the units and label
// steps, the ticks and unit button in the rulers, and the pixel and user
// grids over the image.
#include <gtest/gtest.h>

#include "image_window_support.h"
#include "windows/ImageDrawing.h"
#include "windows/ImageScrolling.h"
#include "windows/Rulers.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "tools/WindowClick.h"
#include "platform/ui/Events.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Menus.h"

namespace {

using pvtest::ColorIs;
using pvtest::Rgb8;

const RGBColor kBlack{0, 0, 0};
const RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};

class Rulers : public pvtest::ImageWindowTest {
protected:
    Bildrec* White(short width, short height, SInt32 w, SInt32 h, double zoom) {
        Bildrec* b = MakeImage(width, height, w, h, zoom, [](SInt32, SInt32) { return Rgb8(255, 255, 255); });
        Bildoffsetsueberpruefen(b, false);
        return b;
    }
};

TEST_F(Rulers, WidthAndVisibility) {
    Bildrec* b = White(215, 215, 4, 4, 1.0);
    struct Case {
        SInt32 setting, panel;
        bool movie;
        SInt32 width;
        bool visible;
    };
    const Case cases[] = {
        {1, 0, false, 16, true}, {0, 0, false, 0, false}, {1, 100, false, 0, false}, {1, 0, true, 16, false},
    };
    for (const Case& c : cases) {
        G_origingParameterPtr->Editshowrulers = c.setting;
        b->Werkzeugleistenhoehe = c.panel;
        b->Bildfilm = c.movie ? kVerstecktesbildfilm : nullptr;
        EXPECT_EQ(Rulerswidth(b), c.width);
        EXPECT_EQ(Rulersvisible(b), c.visible);
    }
    b->Bildfilm = nullptr;
    b->Werkzeugleistenhoehe = 0;
}

TEST(RulerUnits, PixelsPerUnitAndLabelStep) {
    struct Case {
        SInt32 unit;
        double resolution, zoom;
        double perUnit;
        SInt32 step;
    };
    const Case cases[] = {
        {1, 72, 1.0, 1.0, 100},           // p = 1: every 100 pixels
        {1, 72, 60.0, 1.0, 1},
        {2, 72, 1.0, 72 / 25.4, 100},     // p about 2.83: 0, 100, 200 mm
        {3, 72, 1.0, 72 / 2.54, 10},
        {4, 300, 0.25, 300, 1},           // p = 75: every inch
        {5, 72, 1.0, 1.0, 100},
        {6, 72, 1.0, 12.0, 10},
        {1, 72, 0.01, 1.0, 1000},
        {9, 72, 1.0, 1.0, 100},           // outside the menu: pixels
    };
    for (const Case& c : cases) {
        const double a = pv::windows::Linealeinheit(c.unit, c.resolution);
        EXPECT_DOUBLE_EQ(a, c.perUnit) << c.unit;
        EXPECT_EQ(pv::windows::Linealbeschriftungsschritt(a * c.zoom), c.step) << c.unit << " " << c.zoom;
    }
}

TEST_F(Rulers, PixelRulerTicksAndUnitButton) {
    G_origingParameterPtr->Editshowrulers = 1;
    Bildrec* b = White(415, 315, 1000, 1000, 1.0);  // starts right after the rulers
    ASSERT_EQ(b->Destoffsetx, 16);
    Fensterinhaltzeichnen(b, false);
    WindowRef w = b->Bildfenster;
    // Labelled ticks every 100 pixels: x = 16, 116, 216 …
    for (SInt32 v : {0, 7, 14}) EXPECT_TRUE(ColorIs(Pixel(w, 116, v), kBlack)) << v;
    EXPECT_TRUE(ColorIs(Pixel(w, 166, 6), kBlack));   // half tick
    EXPECT_TRUE(ColorIs(Pixel(w, 166, 5), kWhite));
    EXPECT_TRUE(ColorIs(Pixel(w, 126, 12), kBlack));  // tenths
    EXPECT_TRUE(ColorIs(Pixel(w, 126, 10), kWhite));
    EXPECT_TRUE(ColorIs(Pixel(w, 121, 12), kWhite));
    EXPECT_TRUE(ColorIs(Pixel(w, 300, 15), kBlack));  // the ruler's edge line
    // Vertical ruler: y = 116, half tick at 166, tenths at 126.
    for (SInt32 h : {0, 7, 14}) EXPECT_TRUE(ColorIs(Pixel(w, h, 116), kBlack)) << h;
    EXPECT_TRUE(ColorIs(Pixel(w, 6, 166), kBlack));
    EXPECT_TRUE(ColorIs(Pixel(w, 5, 166), kWhite));
    EXPECT_TRUE(ColorIs(Pixel(w, 12, 126), kBlack));
    EXPECT_TRUE(ColorIs(Pixel(w, 15, 250), kBlack));
    // The image starts below and right of the rulers.
    EXPECT_TRUE(ColorIs(Pixel(w, 16, 16), kWhite));
    // The unit button at the ruler's right end.
    const Rect k = b->Einheitenknopfrect;
    EXPECT_EQ(k.right, 415 - 17);
    EXPECT_EQ(k.top, 2);
    EXPECT_EQ(k.bottom, 13);
    EXPECT_TRUE(ColorIs(Pixel(w, k.right - 3, k.top + 5), Rgb8(220, 220, 220)));
    ASSERT_NE(b->Linealgworldh, nullptr);
    SInt32 gw = 0, gh = 0;
    PrvGetGWorldSize(b->Linealgworldh, &gw, &gh);
    EXPECT_EQ(gw, 400);
    EXPECT_EQ(gh, 16);
}

TEST_F(Rulers, InchesHaveEighthsAcrossAndTenthsDown) {
    G_origingParameterPtr->Editshowrulers = 1;
    G_origingParameterPtr->Displayunit = 4;
    Bildrec* b = White(415, 315, 1000, 1000, 1.0);  // 72 pixels an inch
    Fensterinhaltzeichnen(b, false);
    WindowRef w = b->Bildfenster;
    EXPECT_TRUE(ColorIs(Pixel(w, 16 + 72, 3), kBlack));   // one inch
    EXPECT_TRUE(ColorIs(Pixel(w, 16 + 9, 12), kBlack));   // an eighth
    EXPECT_TRUE(ColorIs(Pixel(w, 16 + 7, 12), kWhite));   // no tenth across
    EXPECT_TRUE(ColorIs(Pixel(w, 12, 16 + 7), kBlack));   // a tenth down
    EXPECT_TRUE(ColorIs(Pixel(w, 12, 16 + 9), kWhite));
}

TEST_F(Rulers, NoRulersWithTheToolPanel) {
    G_origingParameterPtr->Editshowrulers = 1;
    Bildrec* b = White(415, 315, 1000, 1000, 1.0);
    b->Werkzeugleistenhoehe = 100;
    Bildoffsetsueberpruefen(b, false);
    Fensterinhaltzeichnen(b, false);
    EXPECT_EQ(b->Linealgworldh, nullptr);
    EXPECT_TRUE(ColorIs(Pixel(b->Bildfenster, 116, 100), kWhite));
}

TEST_F(Rulers, PixelGridFromZoomFour) {
    G_origingParameterPtr->Displayshowgrid = 1;
    for (double zoom : {4.0, 3.99}) {
        SCOPED_TRACE(zoom);
        Bildrec* b = White(215, 215, 100, 100, zoom);
        Fensterinhaltzeichnen(b, false);
        const bool grid = zoom >= 4;
        EXPECT_EQ(ColorIs(Pixel(b->Bildfenster, 4, 2), kBlack), grid);   // a column line
        EXPECT_EQ(ColorIs(Pixel(b->Bildfenster, 2, 8), kBlack), grid);   // a row line
        EXPECT_TRUE(ColorIs(Pixel(b->Bildfenster, 5, 2), kWhite));
    }
}

TEST_F(Rulers, UserGridStartsAtTheFirstVisiblePixel) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Displayshowgrid2 = 1;
    p.Editgridactive = 1;
    p.Editgridx = 10;
    p.Editgridy = 20;
    p.Displayshowgridcolor = Rgb8(255, 0, 0);
    p.Displaygridmode = 0;
    Bildrec* b = White(215, 215, 1000, 1000, 1.0);
    b->Srcoffsetx = 3;  // the grid follows the view, not the image origin
    Fensterinhaltzeichnen(b, false);
    WindowRef w = b->Bildfenster;
    EXPECT_TRUE(ColorIs(Pixel(w, 10, 5), Rgb8(255, 0, 0)));
    EXPECT_TRUE(ColorIs(Pixel(w, 20, 5), Rgb8(255, 0, 0)));
    EXPECT_TRUE(ColorIs(Pixel(w, 0, 5), kWhite));
    EXPECT_TRUE(ColorIs(Pixel(w, 7, 5), kWhite));
    EXPECT_TRUE(ColorIs(Pixel(w, 5, 20), Rgb8(255, 0, 0)));
    EXPECT_TRUE(ColorIs(Pixel(w, 5, 10), kWhite));
    // Without "edit grid active" it is not drawn.
    p.Editgridactive = 0;
    Fensterinhaltzeichnen(b, false);
    EXPECT_TRUE(ColorIs(Pixel(w, 10, 5), kWhite));
}

TEST_F(Rulers, MarkerLinesOnlyOutsideTheCorner) {
    G_origingParameterPtr->Editshowrulers = 1;
    Bildrec* b = White(415, 315, 1000, 1000, 1.0);
    b->Srcoffsety = 10;
    Fensterinhaltzeichnen(b, false);
    WindowRef w = b->Bildfenster;
    auto blackInColumn = [&](SInt32 h) {
        int n = 0;
        for (SInt32 v = 0; v <= 14; ++v) n += ColorIs(Pixel(w, h, v), kBlack) ? 1 : 0;
        return n;
    };
    auto blackInRow = [&](SInt32 v) {
        int n = 0;
        for (SInt32 h = 0; h <= 14; ++h) n += ColorIs(Pixel(w, h, v), kBlack) ? 1 : 0;
        return n;
    };
    ASSERT_EQ(blackInColumn(59), 0);
    ASSERT_EQ(blackInRow(15), 0);
    Displayrulermarker(b, 0, 43, 9);  // window (59, 15): the row lies on the corner's edge
    EXPECT_GT(blackInColumn(59), 0);
    EXPECT_EQ(blackInRow(15), 0);
    Displayrulermarker(b, 0, 43, 33);  // window (59, 39): the old marker goes, a new row line comes
    EXPECT_GT(blackInRow(39), 0);
    EXPECT_GT(blackInColumn(59), 0);
    // The markers' grey pattern ends with them: what is drawn next in the
    // window (a line here) is solid black.
    SetPortWindowPort(w);
    ForeColor(blackColor);
    MoveTo(100, 100);
    LineTo(120, 100);
    int schwarz = 0;
    for (SInt32 h = 100; h <= 120; ++h) schwarz += ColorIs(Pixel(w, h, 100), kBlack) ? 1 : 0;
    EXPECT_EQ(schwarz, 21);
}

// The unit button pops up the units menu with the current unit under the
// mouse; the item chosen becomes the display unit, and the button names it
// from the same menu.
TEST_F(Rulers, TheUnitButtonPopsUpTheSixUnits) {
    Parameterrec& p = *G_origingParameterPtr;
    const SInt32 alt = p.Displayunit;
    p.Editshowrulers = 1;
    p.Displayunit = 1;
    Bildrec* b = White(415, 315, 400, 300, 1.0);
    Fensterinhaltzeichnen(b, true);
    MenuRef einheiten = GetMenuHandle(147);
    if (!einheiten) einheiten = GetMenu(147);
    ASSERT_NE(einheiten, nullptr);
    ASSERT_EQ(CountMenuItems(einheiten), 6);
    Str255 text;
    GetMenuItemText(einheiten, 3, text);
    EXPECT_EQ(text.str(), "cm");
    const Rect k = b->Einheitenknopfrect;
    ASSERT_LT(k.left, k.right);
    SetPortWindowPort(b->Bildfenster);
    const Point lokal{SInt16((k.top + k.bottom) / 2), SInt16((k.left + k.right) / 2)};
    Point global = lokal;
    LocalToGlobal(&global);
    pv::ui::driver::MouseDown(global);
    EventRecord e{};
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    const Point drittes{SInt16(global.v + 2 * 18), SInt16(global.h + 10)};
    pv::ui::driver::MoveMouse(drittes);
    pv::ui::driver::MouseUp(drittes);
    SetPortWindowPort(b->Bildfenster);
    Klick_ins_fenster(lokal, b->Bildfenster, e);
    FlushEvents(everyEvent, 0);
    EXPECT_EQ(p.Displayunit, 3);
    p.Displayunit = alt;
}

}  // namespace
