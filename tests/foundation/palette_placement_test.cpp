// Placement of an image's palettes on a 1440 x 900 screen (menu bar 22
// pixels): the spots beside the image window, the fallbacks at the screen's
// edges, and the settings that keep the palettes where they are.
#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/PalettePlacement.h"
#include "window_events_support.h"

namespace {


struct Spot {
    short h, v;
};

Spot TopLeft(WindowRef w) {
    const Rect r = pvtest::Content(w);
    return Spot{r.left, r.top};
}

class PalettePlacementTest : public pvtest::WindowEventsTest {
protected:
    void SetUp() override {
        WindowEventsTest::SetUp();
        G_origingParameterPtr->Windowautoposition = 1;
        G_origingParameterPtr->Displayfixedtoolwindows = 0;
    }
    void TearDown() override {
        for (WindowRef w : palettes_)
            if (IsValidWindowPtr(w)) DisposeWindow(w);
        WindowEventsTest::TearDown();
    }
    // An image whose window content is the rectangle.
    Bildrec* ImageAt(Rect content) {
        Bildrec* b = Image();
        MoveWindow(b->Bildfenster, content.left, content.top, false);
        SizeWindow(b->Bildfenster, short(content.right - content.left), short(content.bottom - content.top), false);
        return b;
    }
    WindowRef Pal(short width, short height) {
        WindowRef w = pvtest::WindowKinds::Window(kFloatingWindowClass, Rect{300, 300, short(300 + height), short(300 + width)});
        palettes_.push_back(w);
        return w;
    }
    std::vector<WindowRef> palettes_;
};

TEST_F(PalettePlacementTest, ToolBoxBesideTheWindowOrInsideItsCorner) {
    struct Case {
        Rect window;
        Spot want;
    };
    const Case cases[] = {
        {{100, 100, 400, 500}, {508, 92}},     // 8 right of the window, a little above its top
        // At the right screen edge: inside the window's corner, 14 down, and
        // moved left until its frame is on the screen.
        {{100, 1040, 400, 1440}, {1379, 114}},
    };
    for (const Case& c : cases) {
        Bildrec* b = ImageAt(c.window);
        b->Werkzeugfenster = Pal(60, 240);
        Werkzeugkisteoptimalpositionieren(b);
        const Spot s = TopLeft(b->Werkzeugfenster);
        EXPECT_EQ(s.h, c.want.h);
        EXPECT_EQ(s.v, c.want.v);
    }
}

TEST_F(PalettePlacementTest, InfoPaletteBelowAboveOrAtTheScreenBottom) {
    struct Case {
        Rect window;
        short paletteHeight;
        Spot want;
    };
    const Case cases[] = {
        {{100, 100, 400, 500}, 100, {100, 420}},  // below the window
        {{500, 100, 890, 500}, 100, {102, 772}},  // above the window's bottom edge
        // Too high for anything: under the menu bar, its frame's bottom on the screen's.
        {{30, 100, 890, 500}, 860, {102, 39}},
    };
    for (const Case& c : cases) {
        Bildrec* b = ImageAt(c.window);
        b->Bildinfofenster = Pal(200, c.paletteHeight);
        Bildinfooptimalpositionieren(b);
        const Spot s = TopLeft(b->Bildinfofenster);
        EXPECT_EQ(s.h, c.want.h) << c.window.top;
        EXPECT_EQ(s.v, c.want.v) << c.window.top;
    }
}

TEST_F(PalettePlacementTest, NavigatorDetailAndFilmSpots) {
    Bildrec* b = ImageAt({100, 100, 400, 500});
    Point p{};
    Referenzoptimaleposition(b, p);  // without a tool box: from the window's corner
    EXPECT_EQ(p.h, 108);
    EXPECT_EQ(p.v, 100);

    b->Werkzeugfenster = Pal(60, 240);
    MoveWindow(b->Werkzeugfenster, 508, 92, false);
    Referenzoptimaleposition(b, p);
    EXPECT_EQ(p.h, 576);
    EXPECT_EQ(p.v, 94);
    Detailoptimaleposition(b, p);
    EXPECT_EQ(p.h, 576);
    EXPECT_EQ(p.v, 262) << "below the navigator";

    MoveWindow(b->Werkzeugfenster, 1382, 114, false);  // no room to its right
    Referenzoptimaleposition(b, p);
    EXPECT_EQ(p.h, 1229);
    EXPECT_EQ(p.v, 116);

    Filmoptimaleposition(b, p);
    EXPECT_EQ(p.h, 4);
    EXPECT_EQ(p.v, 750);
}

// A detail palette wider than the scheme's 106 pixels (its set size, or its
// window's once open) goes left of the tool box when it does not fit on its
// right, and ends where a palette of 106 would: clear of the tool box.
TEST_F(PalettePlacementTest, AWideDetailPaletteKeepsClearOfTheToolBox) {
    Bildrec* b = ImageAt({100, 100, 400, 500});
    b->Werkzeugfenster = Pal(60, 240);
    struct Case {
        short toolLeft;
        SInt32 setWidth;
        short openWidth;  // 0: the palette is not open
        short h;
    };
    const Case cases[] = {
        {1382, 106, 0, 1269},  // no room on the right: left of the tool box
        {1382, 160, 0, 1215},
        {1250, 106, 0, 1318},  // room on the right for 106 pixels
        {1250, 160, 0, 1083},  // but not for 160
        {1250, 106, 200, 1043},
        {508, 160, 0, 576},
    };
    for (const Case& c : cases) {
        MoveWindow(b->Werkzeugfenster, c.toolLeft, 114, false);
        G_origingParameterPtr->Displaydetailwidth = c.setWidth;
        b->Detailfenster = c.openWidth ? Pal(c.openWidth, 120) : nullptr;
        Point p{};
        Detailoptimaleposition(b, p);
        EXPECT_EQ(p.h, c.h) << c.toolLeft << " " << c.setWidth << " " << c.openWidth;
        const short width = c.openWidth ? c.openWidth : short(std::max<SInt32>(c.setWidth, 106));
        if (p.h < c.toolLeft) EXPECT_LE(p.h + width, c.toolLeft - 7) << "on the tool box";
    }
    b->Detailfenster = nullptr;
}

TEST_F(PalettePlacementTest, SettingsAndWindowKindDecideWhatMoves) {
    struct Case {
        SInt32 autoPosition, fixed;
        bool moves;
    };
    const Case cases[] = {{1, 0, true}, {0, 0, false}, {2, 0, false}, {1, 1, false}};
    for (const Case& c : cases) {
        Bildrec* b = ImageAt({100, 100, 400, 500});
        b->Werkzeugfenster = Pal(60, 240);
        b->Filmfenster = Pal(400, 150);
        b->Koordinatenfenster = Pal(140, 11);
        G_origingParameterPtr->Windowautoposition = c.autoPosition;
        G_origingParameterPtr->Displayfixedtoolwindows = c.fixed;
        Zusatzfensterpositionieren(b->Bildfenster);
        // The coordinates palette always follows: above the window's top
        // edge, ending 29 pixels before its right edge.
        EXPECT_EQ(TopLeft(b->Koordinatenfenster).h, 500 - 169);
        EXPECT_EQ(TopLeft(b->Koordinatenfenster).v, 100 - 17);
        EXPECT_EQ(TopLeft(b->Werkzeugfenster).h == 508, c.moves);
        EXPECT_EQ(TopLeft(b->Filmfenster).h == 4, c.moves);

        MoveWindow(b->Werkzeugfenster, 300, 300, false);
        MoveWindow(b->Koordinatenfenster, 20, 300, false);
        Zusatzfensterpositionieren(b->Werkzeugfenster);  // a palette: nothing
        EXPECT_EQ(TopLeft(b->Koordinatenfenster).h, 20);
        EXPECT_EQ(TopLeft(b->Werkzeugfenster).h, 300);
        b->Koordinatenfenster = nullptr;
    }
    // An image without palettes is placed without fault.
    Bildrec* bare = ImageAt({100, 100, 400, 500});
    G_origingParameterPtr->Windowautoposition = 1;
    G_origingParameterPtr->Displayfixedtoolwindows = 0;
    Zusatzfensterpositionieren(bare->Bildfenster);
    Zusatzfensterpositionieren(nullptr);
}

}  // namespace
