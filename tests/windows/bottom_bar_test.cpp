// The bottom bar of image windows: where the scroll bars and the bar's
// controls go for the window's size in the classic and the footer layout,
// the zoom and page texts, and what the bar draws (read back from the
// window's pixels).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "foundation/Messages.h"
#include "image_window_support.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TextEdit.h"
#include "windows/BottomBar.h"

namespace {

using pvtest::ColorIs;
using pvtest::ImageWindowTest;
using pvtest::Rgb8;
using pvtest::WindowKinds;

class BottomBarTest : public ImageWindowTest {
protected:
    static ControlRef Control(WindowRef w, SInt16 proc = pushButProc) {
        Rect r{0, 0, 15, 15};
        Str255 leer;
        return NewControl(w, &r, leer, true, 0, 0, 1, proc, 0);
    }

    // A window of the port size with its image record, both scroll bars,
    // the bar's buttons (the rulers button and the slider only in the
    // footer) and the frame buttons.
    Bildrec* Image(short width, short height, bool footer) {
        WindowRef win = WindowKinds::Window(kDocumentWindowClass, Rect{60, 40, short(60 + height), short(40 + width)});
        Bildrec* b = kinds_.Image(win);
        b->Bildbreite = b->Bildhoehe = 100;
        b->Zoomfaktorx = b->Zoomfaktory = 1.0;
        b->Filmtyp = FourCC("    ");
        b->Fussleistevorhanden = footer;
        b->Vertikalschieber = Control(win, scrollBarProc);
        b->Horizontalschieber = Control(win, scrollBarProc);
        for (ControlRef* c : {&b->Zoomrausknopf, &b->Zoomreinknopf, &b->Infoknopf, &b->Farbabgleichknopf,
                              &b->Filmknopf1, &b->Filmknopf2, &b->Filmknopf3})
            *c = Control(win);
        if (footer) {
            b->Linealknopf = Control(win);
            b->Werkzeuggroesseregler = Control(win);
        }
        made_.push_back(b);
        return b;
    }

    static Point TopLeft(ControlRef c) {
        Rect r{};
        GetControlBounds(c, &r);
        return Point{r.top, r.left};
    }
    static Rect Bounds(ControlRef c) {
        Rect r{};
        GetControlBounds(c, &r);
        return r;
    }

    // Pixels darker than mid grey inside the rectangle, and the leftmost
    // column that has one (-1 when none).
    static int DarkPixels(WindowRef w, const Rect& r, int* leftmost = nullptr, int limit = 100) {
        int count = 0;
        int left = -1;
        for (int v = r.top; v < r.bottom; ++v)
            for (int h = r.left; h < r.right; ++h) {
                const RGBColor c = Pixel(w, h, v);
                if ((c.red >> 8) < limit && (c.green >> 8) < limit && (c.blue >> 8) < limit) {
                    ++count;
                    if (left < 0 || h < left) left = h;
                }
            }
        if (leftmost) *leftmost = left;
        return count;
    }

    static SInt32 BarTextWidth(WindowRef w, const Str255& text) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortWindowPort(w);
        TextFont(kFontIDGeneva);
        TextSize(9);
        TextFace(normal);
        const SInt32 width = StringWidth(text);
        SetPort(saved);
        return width;
    }
};

bool SamePoint(Point a, SInt32 h, SInt32 v) { return a.h == h && a.v == v; }

// ---- Placing the controls

TEST_F(BottomBarTest, ClassicLayoutPlacesButtonsLeftOfTheScrollBar) {
    struct Case {
        const char* what;
        OSType filmtyp;
        SInt32 seiten;
        bool details;
        SInt32 knopf;      // left of the zoom-out button
        SInt32 schieber;   // left of the horizontal scroll bar
    };
    const Case cases[] = {
        {"plain image", FourCC("    "), 0, false, 47, 107},
        {"multi-page file", FourCC("    "), 3, false, 95, 155},
        {"animation", FourCC("GIFf"), 0, false, 159, 219},
        {"details shown", FourCC("    "), 0, true, 179, 239},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        G_origingParameterPtr->Displayshowdetailsinwindow = c.details;
        Bildrec* b = Image(400, 300, false);
        b->Filmtyp = c.filmtyp;
        b->Seitenanzahl = c.seiten;
        Bildcontrolsverschieben(b);
        const ControlRef knoepfe[] = {b->Zoomrausknopf, b->Zoomreinknopf, b->Infoknopf, b->Farbabgleichknopf};
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(SamePoint(TopLeft(knoepfe[i]), c.knopf + 15 * i, 285)) << i;
        const Rect h = Bounds(b->Horizontalschieber);
        EXPECT_EQ(h.left, c.schieber);
        EXPECT_EQ(h.top, 285);
        EXPECT_EQ(h.right - h.left, 400 - (c.schieber + 1) - 13);
        EXPECT_EQ(h.bottom - h.top, 16);
        const Rect v = Bounds(b->Vertikalschieber);
        EXPECT_EQ(v.left, 385);
        EXPECT_EQ(v.top, -1);
        EXPECT_EQ(v.right - v.left, 16);
        EXPECT_EQ(v.bottom - v.top, 287);
        if (c.filmtyp != FourCC("    ")) {
            EXPECT_TRUE(SamePoint(TopLeft(b->Filmknopf1), -1, 285));
            EXPECT_TRUE(SamePoint(TopLeft(b->Filmknopf2), 14, 285));
            EXPECT_TRUE(SamePoint(TopLeft(b->Filmknopf3), 29, 285));
        }
        EXPECT_TRUE(IsControlVisible(b->Horizontalschieber));
    }
}

TEST_F(BottomBarTest, FooterLayoutPlacesButtonsBelowTheScrollBarAndFollowsResizing) {
    Bildrec* b = Image(400, 300, true);
    b->Werkzeugleistenhoehe = 100;
    Bildcontrolsverschieben(b);
    const SInt32 oben = 300 - 32 + 7;
    const std::pair<ControlRef, SInt32> knoepfe[] = {
        {b->Zoomrausknopf, 47},  {b->Zoomreinknopf, 66}, {b->Infoknopf, 145},  {b->Farbabgleichknopf, 169},
        {b->Linealknopf, 193},   {b->Filmknopf1, 217},   {b->Filmknopf2, 236}, {b->Filmknopf3, 255},
    };
    for (const auto& [c, links] : knoepfe) EXPECT_TRUE(SamePoint(TopLeft(c), links, oben)) << links;
    EXPECT_TRUE(SamePoint(TopLeft(b->Werkzeuggroesseregler), 302, 278));
    // The scroll bars end above the footer; the vertical one starts below
    // the tool panel.
    EXPECT_EQ(Bounds(b->Horizontalschieber).top, 253);
    EXPECT_EQ(Bounds(b->Horizontalschieber).left, -1);
    EXPECT_EQ(Bounds(b->Horizontalschieber).right, -1 + 387);
    EXPECT_EQ(Bounds(b->Vertikalschieber).top, 99);
    EXPECT_EQ(Bounds(b->Vertikalschieber).bottom, 99 + 268 - 100 - 13);

    // After the window grows the controls follow its new edges.
    SizeWindow(b->Bildfenster, 520, 360, false);
    Bildcontrolsverschieben(b);
    EXPECT_TRUE(SamePoint(TopLeft(b->Zoomrausknopf), 47, 360 - 32 + 7));
    EXPECT_EQ(Bounds(b->Vertikalschieber).left, 505);
    EXPECT_EQ(Bounds(b->Horizontalschieber).right, -1 + 507);
    EXPECT_EQ(Bounds(b->Horizontalschieber).top, 313);
}

TEST_F(BottomBarTest, NarrowWindowsShowOnlyTheControlsThatFitInside) {
    // Every control of the bar either lies inside the window, left of the
    // scroll bar's column, or is hidden; widening the window brings all back.
    struct Case {
        const char* what;
        bool footer;
        short width;
    };
    const Case cases[] = {
        {"footer, 150 wide", true, 150}, {"footer, 60 wide", true, 60},
        {"classic, 100 wide", false, 100}, {"classic, 40 wide", false, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bildrec* b = Image(c.width, 200, c.footer);
        Bildcontrolsverschieben(b);
        const ControlRef all[] = {b->Zoomrausknopf, b->Zoomreinknopf, b->Infoknopf, b->Farbabgleichknopf,
                                  b->Linealknopf, b->Werkzeuggroesseregler, b->Horizontalschieber,
                                  b->Vertikalschieber};
        int hidden = 0;
        for (ControlRef ctl : all) {
            if (!ctl) continue;
            if (!IsControlVisible(ctl)) {
                ++hidden;
                continue;
            }
            const Rect r = Bounds(ctl);
            EXPECT_GE(r.left, -1);
            // The scroll bars share their edge pixels with the window's frame
            // and with each other.
            const int limit = ctl == b->Vertikalschieber     ? c.width + 1
                              : ctl == b->Horizontalschieber ? c.width - 14
                                                             : c.width - 15;
            EXPECT_LE(r.right, limit);
            EXPECT_GT(r.right - r.left, 0);
        }
        EXPECT_GT(hidden, 0);
        // Drawing the bar paints nothing of a hidden control.
        Bildbuttonszeichnen(b);

        SizeWindow(b->Bildfenster, 600, 200, false);
        Bildcontrolsverschieben(b);
        for (ControlRef ctl : all)
            if (ctl) EXPECT_TRUE(IsControlVisible(ctl));
    }
}

TEST_F(BottomBarTest, MovieBoxFollowsTheWindow) {
    Bildrec* b = Image(400, 300, false);
    b->Bildfilm = reinterpret_cast<Movie>(&b->Filmrechteck);  // any movie that is not nil
    Bildcontrolsverschieben(b);
    EXPECT_EQ(b->Filmrechteck.left, 0);
    EXPECT_EQ(b->Filmrechteck.top, 0);
    EXPECT_EQ(b->Filmrechteck.right, 385);
    EXPECT_EQ(b->Filmrechteck.bottom, 285);
    // The bar draws nothing for a movie.
    b->Fussleistevorhanden = true;
    pv::windows::Bildbuttonszeichnen(b);
    EXPECT_EQ(b->Zoomfeldrect.right, 0);
    b->Bildfilm = nullptr;
    Bildcontrolsverschieben(nullptr);  // no record: nothing
}

// ---- Texts

TEST_F(BottomBarTest, ZoomAndPageTexts) {
    Str255 eigenes;
    Stringholen(521, eigenes);
    ASSERT_GT(eigenes[0], 0);
    struct Case {
        double x, y;
        std::string want;
    };
    const Case cases[] = {
        {1.0, 1.0, "100%"}, {0.0833, 0.0833, "8%"}, {50.0, 50.0, "5000%"}, {1.1, 1.1, "110%"},
        {1.0, 0.5, std::string(eigenes.view())}, {1.001, 0.999, "100%"},
    };
    Bildrec* b = Image(300, 300, false);
    for (const Case& c : cases) {
        b->Zoomfaktorx = c.x;
        b->Zoomfaktory = c.y;
        Str255 text;
        pv::windows::Zoomtextholen(b, text);
        EXPECT_EQ(std::string(text.view()), c.want) << c.x << " x " << c.y;
    }
    b->Seitenindex = 2;
    b->Seitenanzahl = 5;
    Str255 seite;
    pv::windows::Seitentextholen(b, seite);
    EXPECT_EQ(seite, "3/5");
}

// ---- Drawing

TEST_F(BottomBarTest, FooterShowsZoomAndPageInGreyBoxes) {
    G_origingParameterPtr->Displayshowdetailsinwindow = 1;
    Bildrec* b = Image(400, 300, true);
    b->Seitenindex = 1;
    b->Seitenanzahl = 4;
    WindowRef w = b->Bildfenster;
    pv::windows::Bildbuttonszeichnen(b);

    // Font, face and size are the system's again.
    CGrafPtr port = GetWindowPort(w);
    EXPECT_EQ(GetPortTextSize(port), 12);
    EXPECT_EQ(GetPortTextFace(port), normal);

    const Rect zoom{275, 2, 295, 48};
    const Rect seite{275, 92, 295, 140};
    EXPECT_TRUE(EqualRect(&b->Zoomfeldrect, &zoom));
    EXPECT_TRUE(EqualRect(&b->Seitenfeldrect, &seite));
    const Rect info{275, 220, 295, 382};
    EXPECT_TRUE(EqualRect(&b->Infofeldrect, &info));

    // Grey 119 frames, white insides, the grey 153 line above the bar.
    EXPECT_TRUE(ColorIs(Pixel(w, 2, 285), Rgb8(119, 119, 119)));
    EXPECT_TRUE(ColorIs(Pixel(w, 139, 285), Rgb8(119, 119, 119)));
    EXPECT_TRUE(ColorIs(Pixel(w, 220, 285), Rgb8(119, 119, 119)));  // details box
    EXPECT_TRUE(ColorIs(Pixel(w, 370, 285), Rgb8(255, 255, 255)));
    EXPECT_TRUE(ColorIs(Pixel(w, 200, 269), Rgb8(153, 153, 153)));

    // The zoom text "100%" centred 4 pixels left of the box's middle, and the
    // page text "2/4" inside its box.
    Str255 text("100%");
    const SInt32 tw = BarTextWidth(w, text);
    int links = -1;
    EXPECT_GT(DarkPixels(w, Rect{276, 3, 294, 32}, &links), 0);
    const int erwartet = 2 + (46 - tw) / 2 - 4;
    EXPECT_GE(links, erwartet);
    EXPECT_LE(links, erwartet + 2);
    EXPECT_GT(DarkPixels(w, Rect{276, 93, 294, 124}), 0);

}

TEST_F(BottomBarTest, FooterWithoutDetailsLeavesTheInformationAreaBlank) {
    Bildrec* b = Image(400, 300, true);
    b->Filmtyp = FourCC("GIFf");
    b->Filmframeanzahl = 3;
    pv::windows::Bildbuttonszeichnen(b);
    const Rect nummer{275, 274, 295, 341};
    EXPECT_TRUE(EqualRect(&b->Bildnummerfeldrect, &nummer));
    EXPECT_EQ(b->Infofeldrect.left, 351);
    EXPECT_TRUE(ColorIs(Pixel(b->Bildfenster, 351, 285), Rgb8(255, 255, 255)));
    // The frame number is drawn in its box.
    EXPECT_GT(DarkPixels(b->Bildfenster, nummer), 0);
    // The tool panel is drawn only while it is shown: its strip at the top
    // gets the previous and next icons.
    EXPECT_EQ(b->Iconrechtecke[0].right, 0);
    b->Werkzeugleistenhoehe = 100;
    pv::windows::Bildbuttonszeichnen(b);
    EXPECT_GT(b->Iconrechtecke[0].right, 0);
}

TEST_F(BottomBarTest, ClassicBarShowsTheZoomOnTheScrollBarRow) {
    Bildrec* b = Image(400, 300, false);
    WindowRef w = b->Bildfenster;
    HiliteWindow(w, true);
    pv::windows::Bildbuttonszeichnen(b);
    // The zoom field 0 to 31, its text in black, the grey edges: a line above
    // the row up to x 47 and a vertical line at 47.
    int links = -1;
    EXPECT_GT(DarkPixels(w, Rect{286, 0, 300, 31}, &links, 60), 0);
    const SInt32 tw = BarTextWidth(w, Str255("100%"));
    EXPECT_GE(links, (31 - tw) / 2);
    EXPECT_LE(links, (31 - tw) / 2 + 2);
    EXPECT_TRUE(ColorIs(Pixel(w, 20, 285), Rgb8(119, 119, 119)));
    EXPECT_TRUE(ColorIs(Pixel(w, 47, 292), Rgb8(119, 119, 119)));

    // In an inactive window the text is grey 153.
    HiliteWindow(w, false);
    pv::windows::Bildbuttonszeichnen(b);
    EXPECT_GT(DarkPixels(w, Rect{286, 0, 300, 31}, nullptr, 200), 0);
    EXPECT_EQ(DarkPixels(w, Rect{286, 0, 300, 31}, nullptr, 120), 0);
}

TEST_F(BottomBarTest, ZoomEntryFieldReplacesTheZoomText) {
    Bildrec* b = Image(400, 300, true);
    Rect ziel{0, 0, 1, 1};
    b->Zoomeingabe = TENew(&ziel, &ziel);
    ASSERT_NE(b->Zoomeingabe, nullptr);
    pv::windows::Bildbuttonszeichnen(b);
    EXPECT_EQ(DarkPixels(b->Bildfenster, Rect{276, 3, 294, 30}), 0);
    TEDispose(b->Zoomeingabe);
    b->Zoomeingabe = nullptr;
    pv::windows::Bildbuttonszeichnen(b);
    EXPECT_GT(DarkPixels(b->Bildfenster, Rect{276, 3, 294, 30}), 0);
}

TEST_F(BottomBarTest, GreyBoxIsFramedAndWhiteInside) {
    WindowRef w = WindowKinds::Window(kDocumentWindowClass, Rect{60, 40, 160, 140});
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(w);
    const RGBColor rot = Rgb8(255, 0, 0);
    RGBForeColor(&rot);
    const Rect voll{0, 0, 100, 100};
    PaintRect(&voll);
    Grauenleerenkastenausgeben(Rect{10, 10, 30, 40});
    RGBColor pen{};
    GetPortForeColor(GetWindowPort(w), &pen);
    SetPort(saved);
    EXPECT_TRUE(ColorIs(pen, Rgb8(0, 0, 0)));
    EXPECT_TRUE(ColorIs(Pixel(w, 10, 10), Rgb8(119, 119, 119)));
    EXPECT_TRUE(ColorIs(Pixel(w, 39, 29), Rgb8(119, 119, 119)));
    EXPECT_TRUE(ColorIs(Pixel(w, 11, 11), Rgb8(255, 255, 255)));
    EXPECT_TRUE(ColorIs(Pixel(w, 38, 28), Rgb8(255, 255, 255)));
    EXPECT_TRUE(ColorIs(Pixel(w, 40, 30), Rgb8(255, 0, 0)));
    DisposeWindow(w);
}

}  // namespace
