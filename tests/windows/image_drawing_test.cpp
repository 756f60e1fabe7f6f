// Drawing an image window: a 4 x 4 image of known colours at several zooms
// lands on the expected window pixels, with the grey surround around it, the
// transparency pattern under a transparent colour, the floating selection at
// its opacity, and the redraw dispatch of an image's windows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "image_window_support.h"
#include "platform/ui/Screen.h"
#include "platform/ui/MacWindows.h"
#include "platform/quickdraw/QuickDraw.h"
#include "support/process.h"
#include "support/recording_port.h"
#include "foundation/Messages.h"
#include "tools/CoordinatesPalette.h"
#include "windows/ImageDrawing.h"
#include "windows/ImageScrolling.h"

namespace {

using pvtest::ColorIs;
using pvtest::Rgb8;

// Sixteen distinct colours.
RGBColor Known(SInt32 x, SInt32 y) { return Rgb8(20 + 60 * x, 20 + 60 * y, 200 - 40 * x); }

class ImageDrawing : public pvtest::ImageWindowTest {
protected:
    // A 215 x 215 port: a 200 x 200 content area, no rulers or footer.
    Bildrec* Known4x4(double zoom) {
        Bildrec* b = MakeImage(215, 215, 4, 4, zoom, Known);
        Bildoffsetsueberpruefen(b, false);
        return b;
    }
};

TEST_F(ImageDrawing, FourByFourLandsOnItsPixelsAtEachZoom) {
    struct Case {
        double zoom;
        SInt32 origin;  // window position of image pixel (0, 0): centred in the 200 x 200 content area
        SInt32 cell;    // window pixels per image pixel
    };
    for (const Case& c : {Case{1.0, 98, 1}, Case{4.0, 92, 4}}) {
        SCOPED_TRACE(c.zoom);
        Bildrec* b = Known4x4(c.zoom);
        EXPECT_EQ(b->Destoffsetx, c.origin);
        EXPECT_EQ(b->Destoffsety, c.origin);
        Fensterinhaltzeichnen(b, false);
        for (SInt32 y = 0; y < 4; ++y)
            for (SInt32 x = 0; x < 4; ++x)
                for (SInt32 d : {SInt32(0), c.cell - 1}) {
                    EXPECT_TRUE(ColorIs(Pixel(b->Bildfenster, c.origin + x * c.cell + d, c.origin + y * c.cell + d),
                                        Known(x, y)))
                        << "image pixel " << x << "," << y;
                }
        // The grey surround just outside the image and at the content area's corners.
        const SInt32 end = c.origin + 4 * c.cell;
        for (auto [h, v] : {std::pair{c.origin - 1, c.origin}, std::pair{end, c.origin}, std::pair{c.origin, end},
                            std::pair{c.origin, c.origin - 1}, std::pair{0, 0}, std::pair{199, 199}})
            EXPECT_TRUE(ColorIs(Pixel(b->Bildfenster, h, v), kSurround)) << h << "," << v;
        // The scroll bars' row and column are not painted.
        EXPECT_FALSE(ColorIs(Pixel(b->Bildfenster, 205, 100), kSurround));
        EXPECT_FALSE(ColorIs(Pixel(b->Bildfenster, 100, 205), kSurround));
    }
}

// The screen, composed by the window server and judged by ImageMagick, shows
// the same pixels as the window's port.
TEST_F(ImageDrawing, ScreenShowsTheDrawnImage) {
    Bildrec* b = Known4x4(4.0);
    SelectWindow(b->Bildfenster);
    Fensterinhaltzeichnen(b, false);
    QDFlushPortBuffer(GetWindowPort(b->Bildfenster), nullptr);
    const std::string path = ::testing::TempDir() + "draw_screen.png";
    Rect content;
    GetWindowBounds(b->Bildfenster, kWindowContentRgn, &content);
    ASSERT_EQ(pv::ui::WriteScreenPNG(path.c_str(), &content), noErr);
    const std::pair<int, int> probes[] = {{0, 0}, {2, 3}, {3, 1}};
    std::string format;
    for (auto [x, y] : probes)
        for (char channel : {'r', 'g', 'b'})
            format += "%[fx:int(255*p{" + std::to_string(92 + 4 * x + 1) + "," + std::to_string(92 + 4 * y + 1) +
                      "}." + channel + "+0.5)] ";
    pvtest::ProcessOptions options;
    options.out = pvtest::Stream::Capture();
    const pvtest::ProcessResult convert = pvtest::RunProcess({"/usr/bin/convert", path, "-format", format, "info:"}, options);
    ASSERT_TRUE(convert.Ok());
    std::istringstream values(convert.out);
    for (auto [x, y] : probes) {
        int r = -1, g = -1, bl = -1;
        EXPECT_TRUE(values >> r >> g >> bl);
        const RGBColor want = Known(x, y);
        EXPECT_NEAR(r, want.red >> 8, 1) << x << "," << y;
        EXPECT_NEAR(g, want.green >> 8, 1) << x << "," << y;
        EXPECT_NEAR(bl, want.blue >> 8, 1) << x << "," << y;
    }
    std::remove(path.c_str());
}

TEST_F(ImageDrawing, HalfZoomShowsOnePixelOfEachBlock) {
    Bildrec* b = Known4x4(0.5);
    EXPECT_EQ(b->Destoffsetx, 99);
    Fensterinhaltzeichnen(b, false);
    for (SInt32 by = 0; by < 2; ++by)
        for (SInt32 bx = 0; bx < 2; ++bx) {
            const RGBColor got = Pixel(b->Bildfenster, 99 + bx, 99 + by);
            bool fromBlock = false;
            for (SInt32 y = 2 * by; y < 2 * by + 2; ++y)
                for (SInt32 x = 2 * bx; x < 2 * bx + 2; ++x) fromBlock |= pvtest::SameColor(got, Known(x, y));
            EXPECT_TRUE(fromBlock) << "window pixel " << 99 + bx << "," << 99 + by;
        }
    EXPECT_TRUE(ColorIs(Pixel(b->Bildfenster, 101, 99), kSurround));
    EXPECT_TRUE(ColorIs(Pixel(b->Bildfenster, 98, 99), kSurround));
}

TEST_F(ImageDrawing, ScrolledViewStartsAtTheSourceOffset) {
    // At zoom 400 an 8 x 8 content area shows two image pixels a side.
    Bildrec* b = MakeImage(23, 23, 4, 4, 4.0, Known);  // content area 8 x 8
    b->Srcoffsetx = 1;
    b->Srcoffsety = 2;
    Bildoffsetsueberpruefen(b, false);
    EXPECT_EQ(b->Srcoffsetx, 1);
    EXPECT_EQ(b->Srcoffsety, 2);
    Fensterinhaltzeichnen(b, false);
    EXPECT_TRUE(ColorIs(Pixel(b->Bildfenster, 0, 0), Known(1, 2)));
    EXPECT_TRUE(ColorIs(Pixel(b->Bildfenster, 7, 7), Known(2, 3)));
}

TEST_F(ImageDrawing, TransparentColourShowsThePattern) {
    Bildrec* b = Known4x4(4.0);
    b->Transparenzaktiv = true;
    b->Transparenzfarbe = Known(1, 1);
    Fensterinhaltzeichnen(b, false);
    std::set<int> seen;
    for (SInt32 v = 96; v < 100; ++v)
        for (SInt32 h = 96; h < 100; ++h) {
            const RGBColor c = Pixel(b->Bildfenster, h, v);
            EXPECT_FALSE(pvtest::SameColor(c, Known(1, 1)));
            seen.insert(c.red >> 8);
        }
    for (int level : seen) EXPECT_TRUE(level == 0xCC || level == 0xFF) << level;  // checkerboard colours
    EXPECT_TRUE(ColorIs(Pixel(b->Bildfenster, 92, 92), Known(0, 0)));

    // A wholly transparent image shows both colours of the checkerboard.
    Bildrec* plain = MakeImage(215, 215, 4, 4, 4.0, [](SInt32, SInt32) { return Rgb8(9, 99, 199); });
    Bildoffsetsueberpruefen(plain, false);
    plain->Transparenzaktiv = true;
    plain->Transparenzfarbe = Rgb8(9, 99, 199);
    Fensterinhaltzeichnen(plain, false);
    std::set<int> all;
    for (SInt32 v = 92; v < 108; ++v)
        for (SInt32 h = 92; h < 108; ++h) all.insert(Pixel(plain->Bildfenster, h, v).red >> 8);
    EXPECT_EQ(all, (std::set<int>{0xCC, 0xFF}));

    // Without the setting the colour is drawn as it is.
    G_origingParameterPtr->Displayusepatternfortransparency = 0;
    Fensterinhaltzeichnen(b, false);
    EXPECT_TRUE(ColorIs(Pixel(b->Bildfenster, 97, 97), Known(1, 1)));
}

TEST_F(ImageDrawing, DimmedImageIsPaintedLightGrey) {
    Bildrec* b = Known4x4(4.0);
    b->Bildausgegraut = true;
    Fensterinhaltzeichnen(b, false);
    for (SInt32 h = 92; h < 96; ++h) EXPECT_FALSE(pvtest::SameColor(Pixel(b->Bildfenster, h, 92), Known(0, 0)));
}

TEST_F(ImageDrawing, FloatingSelectionIsDrawnAtItsOpacity) {
    Bildrec* b = MakeImage(215, 215, 4, 4, 1.0, [](SInt32, SInt32) { return Rgb8(255, 255, 255); });
    Bildoffsetsueberpruefen(b, false);
    b->Markierungsgworld = MakePixels(2, 2, [](SInt32, SInt32) { return Rgb8(0, 0, 0); });
    b->Markierungsregion = NewRgn();
    SetRectRgn(b->Markierungsregion, 0, 0, 2, 2);
    PrvSetLongRect(&b->Markierungsrect, 1, 1, 3, 3);

    Fensterinhaltzeichnen(b, false);  // opaque
    EXPECT_TRUE(ColorIs(Pixel(b->Bildfenster, 99, 99), Rgb8(0, 0, 0)));
    EXPECT_TRUE(ColorIs(Pixel(b->Bildfenster, 98, 98), Rgb8(255, 255, 255)));

    G_origingParameterPtr->Editcopywithopacy = 1;
    G_origingParameterPtr->Editcopywithopacypercent = 40;  // a mask of grey 153
    Fensterinhaltzeichnen(b, false);
    const RGBColor c = Pixel(b->Bildfenster, 100, 100);
    EXPECT_NEAR(c.red >> 8, 153, 1);
    EXPECT_TRUE(ColorIs(Pixel(b->Bildfenster, 101, 101), Rgb8(255, 255, 255)));
}

TEST(ImageDrawingRects, SourceCoversPartlyVisiblePixelsAndStopsAtTheImage) {
    Bildrec b{};
    const Rect clip{0, 0, 100, 100};
    struct Case {
        SInt32 breite, srcx;
        double zoom;
        SInt32 srcRight, dstRight, visibleRight;
    };
    const Case cases[] = {
        {200, 0, 3.0, 34, 102, 100},    // trunc(100 / 3) + 1 columns, the last one cut
        {200, 180, 3.0, 200, 60, 60},   // stops at the image's right edge
        {10, 0, 1.5, 10, 15, 15},       // smaller than the content area
    };
    for (const Case& c : cases) {
        b.Bildbreite = c.breite;
        b.Bildhoehe = 10;
        b.Srcoffsetx = c.srcx;
        b.Zoomfaktorx = b.Zoomfaktory = c.zoom;
        pv::windows::Zeichenrechtecke z;
        ASSERT_TRUE(pv::windows::Zeichenrechteckeberechnen(&b, clip, z));
        EXPECT_EQ(z.src.right, c.srcRight);
        EXPECT_EQ(z.dst.right, c.dstRight);
        EXPECT_EQ(z.sichtbar.right, c.visibleRight);
    }
}

TEST(ImageDrawingRules, SharpnessStrengthAndPasses) {
    struct Case {
        SInt32 s;
        bool runs;
        SInt32 strength, passes;
    };
    const Case cases[] = {{0, false, 0, 0},  {50, true, 9, 1},   {-30, true, 8, 1},
                          {-100, false, 0, 0}, {150, true, 8, 2}, {1, true, 107, 1}};
    for (const Case& c : cases) {
        SInt32 strength = -1, passes = -1;
        EXPECT_EQ(pv::windows::Schaerfeparameter(c.s, strength, passes), c.runs) << c.s;
        if (c.runs) {
            EXPECT_EQ(strength, c.strength) << c.s;
            EXPECT_EQ(passes, c.passes) << c.s;
        }
    }
}

TEST(ImageDrawingRules, DitherModeFollowsQualitySetting) {
    const Parameterrec saved = *G_origingParameterPtr;
    G_origingParameterPtr->Displayquality = 0;
    SInt16 mode = srcCopy;
    Setdithermode(32, mode);
    EXPECT_EQ(mode, srcCopy);
    G_origingParameterPtr->Displayquality = 1;
    Setdithermode(8, mode);
    EXPECT_EQ(mode, ditherCopy);  // the platform counts as 10.5 or later
    mode = transparent;
    Adddithermode(1, mode);
    EXPECT_EQ(mode, transparent + ditherCopy);
    *G_origingParameterPtr = saved;
}

TEST_F(ImageDrawing, RedrawDispatchesByWindowRole) {
    Bildrec* b = Known4x4(1.0);
    WindowRef palette = pvtest::WindowKinds::Palette();
    b->Layerfenster = palette;
    WindowRef stranger = pvtest::WindowKinds::Palette();

    // The image window draws the image; the layer palette, painted red
    // before, is left alone.
    pvtest::WindowKinds::Paint(palette, RGBColor{0xFFFF, 0, 0});
    Redraw(b, false, b->Bildfenster);
    EXPECT_TRUE(ColorIs(Pixel(b->Bildfenster, 98, 98), Known(0, 0)));
    EXPECT_TRUE(ColorIs(Pixel(palette, 110, 90), RGBColor{0xFFFF, 0, 0}));

    // The layer palette draws itself: an image without layers gives a white
    // palette with a line of text.
    Redraw(b, true, palette);
    EXPECT_TRUE(ColorIs(Pixel(palette, 110, 90), RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));

    // A window that is none of the image's is not drawn on.
    pvtest::WindowKinds::Paint(stranger, RGBColor{0, 0xFFFF, 0});
    const Rect all{0, 0, 100, 120};
    InvalWindowRect(stranger, &all);
    Redraw(b, true, stranger);
    EXPECT_TRUE(ColorIs(Pixel(stranger, 50, 50), RGBColor{0, 0xFFFF, 0}));

    b->Layerfenster = nullptr;
    DisposeWindow(palette);
    DisposeWindow(stranger);
}

// The image window's redraw draws its bottom bar too (the zoom field at the
// bottom left): a window painted red before is drawn over along its
// bottom edge.
TEST_F(ImageDrawing, RedrawDrawsTheImageWindowsBottomBar) {
    Bildrec* b = Known4x4(1.0);
    const RGBColor rot{0xFFFF, 0, 0};
    pvtest::WindowKinds::Paint(b->Bildfenster, rot);
    Redraw(b, false, b->Bildfenster);
    Rect r{};
    GetWindowPortBounds(b->Bildfenster, &r);
    int rotgeblieben = 0, proben = 0;
    for (SInt16 x = SInt16(r.left + 2); x < r.right - 20; x += 7, ++proben)
        if (ColorIs(Pixel(b->Bildfenster, x, SInt16(r.bottom - 3)), rot)) ++rotgeblieben;
    ASSERT_GT(proben, 0);
    EXPECT_LT(rotgeblieben, proben);
}

// The pattern and reference palettes draw themselves when redrawn: a
// palette painted red before is drawn over.
TEST_F(ImageDrawing, RedrawDrawsThePatternAndReferencePalettes) {
    Bildrec* b = Known4x4(1.0);
    const RGBColor rot{0xFFFF, 0, 0};
    for (WindowRef Bildrec::*rolle : {&Bildrec::Musterauswahlfenster, &Bildrec::Referenzfenster}) {
        WindowRef palette = pvtest::WindowKinds::Palette();
        b->*rolle = palette;
        pvtest::WindowKinds::Paint(palette, rot);
        Redraw(b, false, palette);
        int uebermalt = 0;
        for (SInt16 y = 2; y < 100; y += 8)
            for (SInt16 x = 2; x < 120; x += 8)
                if (!ColorIs(Pixel(palette, x, y), rot)) ++uebermalt;
        EXPECT_GT(uebermalt, 0) << (rolle == &Bildrec::Referenzfenster ? "reference" : "pattern");
        b->*rolle = nullptr;
        DisposeWindow(palette);
    }
}

// A palette that grows after an update of its own, or while in one, draws
// into its new part: neither the clip the redraw drew with nor the visible
// region of the update stays at the old size. The redraw gives the palette
// its own clip back.
TEST_F(ImageDrawing, APaletteThatGrowsDrawsIntoItsNewPart) {
    Bildrec* b = Known4x4(1.0);
    const RGBColor black{0, 0, 0};
    for (const bool growsInItsUpdate : {false, true}) {
        SCOPED_TRACE(growsInItsUpdate ? "grown in its update" : "grown after its update");
        Koordinatentoggeln(b);
        WindowRef w = b->Koordinatenfenster;
        ASSERT_NE(w, nullptr);
        Rect alt{};
        GetWindowPortBounds(w, &alt);
        const SInt16 breite = SInt16(alt.right - alt.left), h = SInt16(alt.bottom - alt.top);
        SetPortWindowPort(w);
        RgnHandle vorher = NewRgn(), nachher = NewRgn();
        GetClip(vorher);
        InvalWindowRect(w, &alt);
        if (growsInItsUpdate) {
            BeginUpdate(w);
            SizeWindow(w, SInt16(breite + 30), SInt16(3 * h + 1), true);
            EndUpdate(w);
        } else {
            Redraw(b, true, w);
            SetPortWindowPort(w);
            GetClip(nachher);
            EXPECT_TRUE(EqualRgn(vorher, nachher)) << "the redraw keeps the palette's clip";
            SizeWindow(w, SInt16(breite + 30), SInt16(3 * h + 1), true);
        }
        DisposeRgn(vorher);
        DisposeRgn(nachher);
        SetPortWindowPort(w);
        const Rect neu{SInt16(h + 1), 0, SInt16(3 * h + 1), SInt16(breite + 30)};
        RGBForeColor(&black);
        PaintRect(&neu);
        ForeColor(blackColor);
        for (const Point p : {Point{SInt16(2 * h), 5}, Point{SInt16(3 * h), SInt16(breite + 25)}, Point{SInt16(h + 2), SInt16(breite + 10)}})
            EXPECT_TRUE(ColorIs(Pixel(w, p.h, p.v), black)) << p.h << "," << p.v;
        Koordinatentoggeln(b);
    }
}

namespace {
void SetImagePixel(GWorldPtr gw, SInt32 x, SInt32 y, RGBColor c) {
    GWorldRetten();
    PrvLockGWorld(gw);
    PrvSetGWorld(gw);
    SetCPixel(short(x), short(y), &c);
    PrvUnlockGWorld(gw);
    GWorldRestaurieren();
}
RGBColor ImagePixel(GWorldPtr gw, SInt32 x, SInt32 y) {
    GWorldRetten();
    PrvSetGWorld(gw);
    RGBColor c{};
    GetCPixel(short(x), short(y), &c);
    GWorldRestaurieren();
    return c;
}
}  // namespace

TEST_F(ImageDrawing, PartialRedrawCoversTheAreaGrownByOnePixel) {
    Bildrec* b = Known4x4(4.0);
    Fensterinhaltzeichnen(b, false);
    const RGBColor red = Rgb8(255, 0, 0);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{3, 3}}) SetImagePixel(b->Bildgworld, x, y, red);
    PrvLongRect area;
    PrvSetLongRect(&area, 0, 0, 1, 1);
    Redrawausschnitt(b, area);
    EXPECT_TRUE(ColorIs(Pixel(b->Bildfenster, 93, 93), red));            // the area
    EXPECT_TRUE(ColorIs(Pixel(b->Bildfenster, 97, 97), red));            // its one-pixel margin
    EXPECT_TRUE(ColorIs(Pixel(b->Bildfenster, 105, 105), Known(3, 3)));  // outside: untouched
    EXPECT_TRUE(ColorIs(Pixel(b->Bildfenster, 91, 91), kSurround));
}

TEST_F(ImageDrawing, ToolPanelPreviewKeepsScreenCopiesWithoutASelection) {
    G_origingParameterPtr->Editfullscreenpreview = 1;
    Bildrec* b = MakeImage(215, 315, 4, 4, 4.0, Known);  // 100 pixels of tool panel above a 200 x 200 content area
    b->Werkzeugleistenhoehe = 100;
    Bildoffsetsueberpruefen(b, false);
    for (SInt32 i = 0; i < kKorrekturwerteanzahl; ++i) b->Korrekturwerte[i] = kKorrekturneutral[i];
    // One of the panel's controls, inactive to start with: the preview enables it.
    const Rect sliderRect{10, 10, 26, 110};
    ControlRef slider = NewControl(b->Bildfenster, &sliderRect, Str255(""), true, 0, 0, 100, 0, nullptr);
    ASSERT_NE(slider, nullptr);
    DeactivateControl(slider);
    b->Werkzeugleistencontrols[0] = slider;
    Fensterinhaltzeichnen(b, false);
    EXPECT_TRUE(IsControlActive(slider));
    ASSERT_NE(b->Screengworld, nullptr);
    ASSERT_NE(b->Screenoriginalgworld, nullptr);
    EXPECT_EQ(b->Screenrect.left, 92);
    EXPECT_EQ(b->Screenrect.top, 192);
    EXPECT_EQ(b->Screenrect.right, 108);
    EXPECT_TRUE(b->Screenneuberechnen);
    EXPECT_TRUE(ColorIs(ImagePixel(b->Screengworld, 5, 9), Known(1, 2)));
    EXPECT_TRUE(ColorIs(Pixel(b->Bildfenster, 97, 201), Known(1, 2)));  // drawn from the copy

    // The working copy is what shows: an effect's preview drawn into it appears.
    SetImagePixel(b->Screengworld, 0, 0, Rgb8(0, 255, 0));
    b->Screenneuberechnen = false;
    Fensterinhaltzeichnen(b, false);
    EXPECT_TRUE(ColorIs(Pixel(b->Bildfenster, 92, 192), Rgb8(0, 255, 0)));

    // A selection drops the copies and disables the panel.
    b->Screenneuberechnen = true;
    b->Markierungsregion = NewRgn();
    SetRectRgn(b->Markierungsregion, 0, 0, 1, 1);
    Fensterinhaltzeichnen(b, false);
    EXPECT_EQ(b->Screengworld, nullptr);
    EXPECT_EQ(b->Screenoriginalgworld, nullptr);
    EXPECT_FALSE(IsControlActive(slider));
    EXPECT_TRUE(ColorIs(Pixel(b->Bildfenster, 92, 192), Known(0, 0)));
    b->Werkzeugleistencontrols[0] = nullptr;
    DisposeControl(slider);
}

TEST_F(ImageDrawing, TemporaryCopyFollowsThePaintedArea) {
    Bildrec* b = Known4x4(1.0);
    Updatetempgworld(b, Rect{1, 1, 2, 2});  // the first call copies the whole image
    ASSERT_NE(b->Tempgworld, nullptr);
    EXPECT_TRUE(ColorIs(ImagePixel(b->Tempgworld, 3, 3), Known(3, 3)));
    const RGBColor red = Rgb8(255, 0, 0);
    SetImagePixel(b->Bildgworld, 0, 0, red);
    SetImagePixel(b->Bildgworld, 3, 3, red);
    Updatetempgworld(b, Rect{0, 0, 1, 1});
    EXPECT_TRUE(ColorIs(ImagePixel(b->Tempgworld, 0, 0), red));
    EXPECT_TRUE(ColorIs(ImagePixel(b->Tempgworld, 3, 3), Known(3, 3)));
    Freetempgworld(b, true);
    EXPECT_EQ(b->Tempgworld, nullptr);
}

// At the "high" display quality a zoom that stretches one side only is
// drawn smoothed like any other zoom: between a black and a white column
// the view shows greys.
TEST_F(ImageDrawing, HighQualitySmoothsAZoomOfOneSideToo) {
    G_origingParameterPtr->Displayquality = 2;
    Bildrec* b = MakeImage(215, 215, 4, 4, 1.0, [](SInt32 x, SInt32) {
        return x % 2 ? Rgb8(255, 255, 255) : Rgb8(0, 0, 0);
    });
    b->Zoomfaktorx = 8.0;
    b->Zoomfaktory = 1.0;
    Bildoffsetsueberpruefen(b, false);
    Fensterinhaltzeichnen(b, false);
    int grau = 0;
    for (SInt32 h = b->Destoffsetx; h < b->Destoffsetx + 32; ++h) {
        const UInt16 r = Pixel(b->Bildfenster, h, b->Destoffsety + 1).red;
        grau += r > 0x1000 && r < 0xF000;
    }
    EXPECT_GT(grau, 0) << "nearest-neighbour copies show black and white only";
    G_origingParameterPtr->Displayquality = 0;
}

// The frame of a special tool mode over the image: unskew draws its four
// edges run on far past their corners and says what to do; the other modes
// join their points as they are, without a message.
TEST_F(ImageDrawing, TheUnskewFrameRunsItsEdgesOnAndSaysWhatToDo) {
    Bildrec* b = MakeImage(215, 215, 20, 20, 10.0, [](SInt32, SInt32) { return Rgb8(128, 128, 128); });
    Bildoffsetsueberpruefen(b, false);
    Str255 meldung;
    Stringholen(1142, meldung);
    ASSERT_FALSE(meldung.empty());
    const Point ecken[4] = {{5, 5}, {5, 15}, {15, 15}, {15, 5}};  // (v, h) image pixels
    struct Fall {
        SInt32 modus, punkte;
        bool meldung;
        double laenge;  // of every line drawn, in window pixels
    };
    const Fall faelle[] = {{5, 4, true, 100 + 2 * 500}, {1, 2, false, 100}, {3, 2, false, 100}};
    for (const Fall& f : faelle) {
        b->Sonderfunktionaktiv = true;
        b->Sonderfunktion = f.modus;
        b->Sonderfunktionpunktanzahl = f.punkte;
        for (int i = 0; i < 4; ++i) b->Sonderfunktionpunkte[i] = ecken[i];
        pvtest::RecordingPort port(10, 10);
        port.Watch(GetWindowPort(b->Bildfenster));
        Sonderframe(b);
        const pvtest::RecordedText* t = port.Find(std::string(meldung.view()));
        EXPECT_EQ(t != nullptr, f.meldung) << f.modus;
        if (t) {
            EXPECT_EQ(t->font, kFontIDGeneva);
            EXPECT_EQ(t->size, 12);
            EXPECT_EQ(t->pen.h, 5);
            EXPECT_EQ(t->pen.v, 17);
        }
        // Only the lines (the corner squares are frames, not lines).
        std::vector<double> laengen;
        for (const auto& l : port.lines) laengen.push_back(std::hypot(l.to.h - l.from.h, l.to.v - l.from.v));
        const size_t linien = f.modus == 5 ? 4 : size_t(f.punkte - 1);
        ASSERT_EQ(laengen.size(), linien) << f.modus;
        for (double l : laengen) EXPECT_NEAR(l, f.laenge, 1.5) << f.modus;
    }
    b->Sonderfunktionaktiv = false;
}

TEST_F(ImageDrawing, MovieDocumentDrawsNothing) {
    Bildrec* b = Known4x4(1.0);
    b->Bildfilm = kVerstecktesbildfilm;
    Fensterinhaltzeichnen(b, false);
    EXPECT_FALSE(ColorIs(Pixel(b->Bildfenster, 98, 98), Known(0, 0)));
    EXPECT_FALSE(ColorIs(Pixel(b->Bildfenster, 0, 0), kSurround));
    b->Bildfilm = nullptr;
}

}  // namespace

// Applying the tool panel: each adjustment alone changes the image, marks it
// changed (so Save writes it and closing asks) and puts the slider values back
// to neutral.
TEST_F(ImageDrawing, ApplyingOneAdjustmentMarksTheImageChanged) {
    struct Case {
        SInt32 index, value;
        const char* name;
    };
    const Case cases[] = {{kKorrekturhelligkeit, 140, "brightness"}, {kKorrekturschaerfe, 50, "sharpness"},
                          {kKorrekturmitteltoene, 150, "midtone"},   {kKorrekturgamma, 150, "gamma"},
                          {kKorrekturdrehung, 150, "rotation"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bildrec* b = Known4x4(1.0);
        for (SInt32 i = 0; i < kKorrekturwerteanzahl; ++i) b->Korrekturwerte[i] = kKorrekturneutral[i];
        b->Korrekturwerte[c.index] = c.value;
        b->Bildveraendert = false;
        const RGBColor vorher = ImagePixel(b->Bildgworld, 1, 1);
        Applyoperator(b);
        EXPECT_TRUE(b->Bildveraendert);
        for (SInt32 i = 0; i < kKorrekturwerteanzahl; ++i) EXPECT_EQ(b->Korrekturwerte[i], kKorrekturneutral[i]) << i;
        if (c.index == kKorrekturmitteltoene || c.index == kKorrekturhelligkeit)
            EXPECT_FALSE(ColorIs(ImagePixel(b->Bildgworld, 1, 1), vorher)) << "the pixels were not changed";
    }
}
