// The coordinates palette and the measure tool (unit texts, angles, the
// readings of every measure mode, a measuring drag that ends in the image
// comment and on the clipboard), the image-info palette (opening size, the
// EXIF listing, the HTML colour, the map and the comment tab), and the
// special functions (straightening angles, white balance, the crop after a
// rotation, the red-eye oval's shrink and the count of selected pixels).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/process.h"
#include "support/recording_port.h"
#include "../windows/image_window_support.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvTextFields.h"
#include "effects/Undo.h"
#include "foundation/Alerts.h"
#include "foundation/Messages.h"
#include "foundation/Prvgrafik.h"
#include "metadata/Exif.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "records/ExifInfo.h"
#include "tools/CoordinatesPalette.h"
#include "tools/ImageInfoPalette.h"
#include "tools/PencilEraser.h"
#include "tools/Selection.h"
#include "tools/SpecialFunctions.h"
#include "windows/ImageDrawing.h"
#include "windows/SelectionEnd.h"

namespace {

using pvtest::GlobalPoint;
using pvtest::Rgb8;

std::string Dezimal(const char* text) {
    std::string s = text;
    for (char& c : s)
        if (c == '.') c = Nachkommatrennzeichen();
    return s;
}

std::string Grad(const char* zahl) { return std::string(zahl) + char(161); }

TEST(MeasureTexts, UnitValuesOfTheCoordinatesPalette) {
    const Parameterrec saved = *G_origingParameterPtr;
    Bildrec* b = nullptr;
    Initbildptr(b);
    ASSERT_NE(b, nullptr);
    b->Aufloesungx = 300;
    b->Aufloesungy = 100;  // the palette converts both axes with the horizontal one
    struct Case {
        SInt32 unit;
        double value;
        const char* text;
        const char* area;  // of value x value
    };
    const Case cases[] = {
        {1, 150, "150", "22500"},     {2, 150, "12.70", "161.29"}, {3, 150, "1.270", "1.613"},
        {4, 150, "0.50", "0.25"},     {5, 150, "36.0", "1296.0"},  {6, 150, "3.0", "9.0"},
        {7, 150, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        G_origingParameterPtr->Displayunit = c.unit;
        Str255 t;
        Wertineinheitholen(b, c.value, t);
        EXPECT_EQ(t.str(), Dezimal(c.text));
        Wert12ineinheitholen(b, c.value, c.value, t);
        EXPECT_EQ(t.str(), Dezimal(c.area));
    }
    Disposebildptr(b);
    *G_origingParameterPtr = saved;
}

TEST(MeasureTexts, AngleBetweenSegments) {
    struct Case {
        SInt32 p[8];
        const char* text;
    };
    const Case cases[] = {
        {{0, 0, 10, 0, 0, 0, 0, 10}, "90.00"},     // horizontal and vertical
        {{0, 0, 10, 0, 5, 5, 25, 5}, "0.00"},      // same direction
        {{0, 0, 10, 0, 10, 0, 0, 0}, "180.00"},    // a segment and its reverse
        {{0, 0, 10, 10, 0, 0, 10, 0}, "45.00"},
        {{0, 0, 10, 0, 0, 0, 10, -10}, "45.00"},   // never above 180: 315 becomes 45
        {{0, 0, 100, 0, 0, 0, 100, 18}, "10.20"},
    };
    for (const Case& c : cases) {
        Str255 t;
        pv::tools::Winkeltext(pv::tools::Winkelzwischen(c.p), t);
        EXPECT_EQ(t.str(), Grad(c.text)) << c.text;
    }
    // Setting a point keeps all four in the settings.
    const Parameterrec saved = *G_origingParameterPtr;
    Bildrec* b = nullptr;
    Initbildptr(b);
    const SInt32 start[8] = {0, 0, 10, 0, 0, 0, 10, 0};
    std::copy(std::begin(start), std::end(start), b->Messpunkte);
    Str255 t;
    Winkelpunktsetzen(b, 3, 0, 10, t);
    EXPECT_EQ(t.str(), Grad("90.00"));
    EXPECT_EQ(G_origingParameterPtr->Editgoniometer[6], 0);
    EXPECT_EQ(G_origingParameterPtr->Editgoniometer[7], 10);
    Disposebildptr(b);
    *G_origingParameterPtr = saved;
}

TEST(MeasureTexts, ReadingsOfTheModes) {
    struct Case {
        SInt32 mode;
        Point p, q;
        double scale;
        const char* text;
    };
    const Str255 mm("mm");
    const Case cases[] = {
        {2, {0, 0}, {4, 3}, 1.0, "5.00 mm"},          // 3-4-5, points are (v, h)
        {1, {10, 10}, {10, 410}, 0.25, "100.00 mm"},  // a 400-pixel line after calibrating 200 px = 50 mm
        {3, {0, 0}, {20, 10}, 1.0, "200.00 mm^2"},
        {5, {20, 10}, {0, 0}, 0.5, "50.00 mm^2"},     // any drag direction
        {4, {0, 0}, {5, 30}, 1.0, "15.00 mm"},        // half the width
    };
    for (const Case& c : cases) {
        Str255 t;
        pv::tools::Messwerttext(c.mode, c.p, c.q, c.scale, mm, t);
        EXPECT_EQ(t.str(), Dezimal(c.text)) << c.mode;
    }
    // Rectangle statistics: corners ordered, min, max and mean over the area.
    SInt32 zaehler[256] = {};
    zaehler[10] = 50;
    zaehler[200] = 50;
    const auto s = pv::tools::Statistikberechnen(Point{20, 30}, Point{10, 20}, zaehler);
    EXPECT_EQ(s.links, 20);
    EXPECT_EQ(s.oben, 10);
    EXPECT_EQ(s.rechts, 30);
    EXPECT_EQ(s.unten, 20);
    EXPECT_EQ(s.minimum, 10);
    EXPECT_EQ(s.maximum, 200);
    EXPECT_DOUBLE_EQ(s.mittel, 105.0);
    EXPECT_DOUBLE_EQ(pv::tools::Statistikberechnen(Point{5, 5}, Point{5, 9}, zaehler).mittel, 0.0);
    // The size traffic light.
    EXPECT_EQ(pv::tools::Groessenampel(799, 500).green >> 8, 10);
    EXPECT_EQ(pv::tools::Groessenampel(800, 1199).green >> 8, 255);
    EXPECT_EQ(pv::tools::Groessenampel(1200, 10).red >> 8, 50);
    // Red, yellow and green whole, by the larger side.
    struct Ampel {
        SInt32 x, y;
        RGBColor farbe;
    };
    const Ampel ampeln[] = {{0, 0, Rgb8(255, 10, 50)},     {500, 799, Rgb8(255, 10, 50)},
                            {800, 10, Rgb8(255, 255, 50)},  {1199, 1199, Rgb8(255, 255, 50)},
                            {10, 1200, Rgb8(50, 255, 50)},  {4000, 3000, Rgb8(50, 255, 50)}};
    for (const Ampel& a : ampeln) {
        const RGBColor c = pv::tools::Groessenampel(a.x, a.y);
        EXPECT_EQ(std::make_tuple(c.red, c.green, c.blue), std::make_tuple(a.farbe.red, a.farbe.green, a.farbe.blue))
            << a.x << " x " << a.y;
    }
}

TEST(SpecialFunctionTexts, StraighteningAngleAndCrops) {
    auto P = [](SInt16 h, SInt16 v) { return Point{v, h}; };
    EXPECT_NEAR(pv::tools::Linienwinkel(P(100, 100), P(200, 117)), 9.65, 0.01);
    EXPECT_NEAR(pv::tools::Linienwinkel(P(100, 100), P(100, 300)), 0.0, 1e-9);
    for (const Point q : {P(0, 95), P(0, 105), P(300, 100), P(100, 0)}) {
        const double a = pv::tools::Linienwinkel(P(100, 100), q);
        EXPECT_GT(a, -45.0);
        EXPECT_LE(a, 45.0);
    }
    // 400 x 300 turned by 5 degrees: 35 off top and bottom, 26 off each side,
    // then back to 4:3 at 308 x 230.
    const auto r = pv::tools::Drehbeschnitt(400, 300, 5);
    EXPECT_EQ(r.oben, -35);
    EXPECT_EQ(r.unten, -35);
    EXPECT_EQ(r.links, -26);
    EXPECT_EQ(r.rechts, -26);
    const auto p = pv::tools::Proportionsbeschnitt(400, 300, 348, 230);
    EXPECT_EQ(348 + p.links + p.rechts, 308);
    EXPECT_EQ(230 + p.oben + p.unten, 230);
    // The red-eye oval's content shrinks towards its centre.
    const Rect z = pv::tools::Rotaugenziel(Rect{100, 200, 140, 250}, 20);
    EXPECT_EQ(z.left, 205);
    EXPECT_EQ(z.top, 104);
    EXPECT_EQ(z.right - z.left, 40);
    EXPECT_EQ(z.bottom - z.top, 32);
    EXPECT_EQ(pv::tools::Rotaugenziel(Rect{0, 0, 12, 12}, 20).right, 1 + 9);
}

TEST(SpecialFunctionTexts, WhiteBalancePixels) {
    struct Case {
        UInt8 ref[3], in[3], out[3];
    };
    const Case cases[] = {
        {{200, 100, 50}, {100, 100, 100}, {127, 255, 255}},
        {{255, 255, 255}, {1, 128, 254}, {1, 128, 254}},
        {{0, 255, 255}, {0, 7, 9}, {255, 7, 9}},
    };
    for (const Case& c : cases) {
        UInt8 px[8] = {77, c.in[0], c.in[1], c.in[2], 66, 255, 255, 255};
        pv::tools::Weissabgleichpixel(px, 8, 2, 1, c.ref[0], c.ref[1], c.ref[2]);
        EXPECT_EQ(px[0], 77);  // alpha untouched
        EXPECT_EQ(px[4], 66);
        EXPECT_EQ(px[1], c.out[0]);
        EXPECT_EQ(px[2], c.out[1]);
        EXPECT_EQ(px[3], c.out[2]);
    }
}

class MeasureWindow : public pvtest::ImageWindowTest {
protected:
    void SetUp() override {
        ImageWindowTest::SetUp();
        G_origingParameterPtr->Undomode = 1;
        pv::undo::SetFreeSpaceCheckForTesting([](SInt16) { return true; });
        PrvInitTextension();
    }
    void TearDown() override {
        for (Bildrec* b : made_) {
            if (b->Bildinfofenster) Bildinfotoggeln(b);
            if (b->Koordinatenfenster) Koordinatentoggeln(b);
            if (b->Kommentarhdl) DisposeHandle(b->Kommentarhdl);
            if (b->Exifdaten) ExifDisposeInfo(b->Exifdaten);
            b->Kommentarhdl = nullptr;
        }
        pv::ui::driver::Reset();
        ImageWindowTest::TearDown();
    }
    // The window point of image pixel (x, y).
    static Point Fensterpunkt(const Bildrec* b, SInt32 x, SInt32 y) {
        SInt32 h = 0, v = 0;
        Grafikinbildschirmumrechnen(b, x, y, h, v);
        return Point{SInt16(v), SInt16(h)};
    }
    // A measure drag between two window points, in `schritte` steps.
    static void Messen(Bildrec* b, Point von, Point bis, int schritte) {
        pv::ui::driver::Drag(GlobalPoint(b->Bildfenster, von.h, von.v), GlobalPoint(b->Bildfenster, bis.h, bis.v), 0,
                             schritte);
        EventRecord e{};
        ASSERT_TRUE(WaitNextEvent(mDownMask, &e, 0, nullptr));
        SetPortWindowPort(b->Bildfenster);
        Werkzeugmessen(b, von);
        while (WaitNextEvent(mUpMask | mDownMask, &e, 0, nullptr)) {
        }
    }
    static std::pair<SInt32, SInt32> Groesse(WindowRef w) {
        SInt32 breite = 0, hoehe = 0;
        Prvgetwindowwidthheight(w, &breite, &hoehe);
        return {breite, hoehe};
    }
    static std::string Scrap(OSType art) {
        Handle h = NewHandle(0);
        if (Prvgetscrap(&h, art) < 0 || !h) {
            if (h) DisposeHandle(h);
            return {};
        }
        std::string s(*h, std::size_t(GetHandleSize(h)));
        DisposeHandle(h);
        return s;
    }
};

// A distance drag at zoom 2 over a 30-40-50 triangle of image pixels: the
// reading appears in the palette's measure line, then in the comment and
// on the clipboard; the palette gets its size back.
TEST_F(MeasureWindow, DistanceDragEndsInTheComment) {
    Bildrec* b = MakeImage(300, 200, 100, 80, 2.0, [](SInt32, SInt32) { return Rgb8(200, 200, 200); });
    b->Werkzeugcode = 23;
    b->Messmodus = 2;
    b->Messmassstab = 1.0;
    b->Messeinheit = 1;
    Koordinatentoggeln(b);
    ASSERT_NE(b->Koordinatenfenster, nullptr);
    EXPECT_EQ(Groesse(b->Koordinatenfenster), std::make_pair(140, 11));
    Messen(b, Fensterpunkt(b, 10, 10), Fensterpunkt(b, 40, 50), 5);
    Str255 label, einheit;
    Stringholen(1158, label);
    PVGetIndString(einheit, 134, 1);
    const std::string erwartet = label.str() + "\t" + Dezimal("50.00") + " " + einheit.str() + "\r";
    EXPECT_EQ(Scrap('TEXT'), erwartet);
    ASSERT_NE(b->Bildinfofenster, nullptr);
    EXPECT_EQ(b->Bildinfoseite, 5);
    ASSERT_NE(b->Kommentarhdl, nullptr);
    EXPECT_EQ(std::string(*b->Kommentarhdl, std::size_t(GetHandleSize(b->Kommentarhdl))), erwartet);
    EXPECT_EQ(Groesse(b->Koordinatenfenster).second, 11);
    // The last position shown is the release point, 1-based.
    EXPECT_EQ(b->Koordinatenletztex, 41);
    EXPECT_EQ(b->Koordinatenletztey, 51);
}

// The coordinates palette: the labels at their places (the georeferenced
// position's two labels under the first row), and a size in the traffic
// light's colour under both values, each box from its left edge.
TEST_F(MeasureWindow, CoordinatesPaletteLabelsAndColouredSizes) {
    Bildrec* b = MakeImage(300, 200, 100, 80, 1.0, [](SInt32, SInt32) { return Rgb8(200, 200, 200); });
    b->Georeferenzgueltig = true;
    b->Geopixelgroessex = b->Geopixelgroessey = 1;
    Koordinatentoggeln(b);
    ASSERT_NE(b->Koordinatenfenster, nullptr);
    {
        pvtest::RecordingPort port(10, 10);
        port.Watch(GetWindowPort(b->Koordinatenfenster));
        Redrawkoordinaten(b);
        Str255 x, y;
        Stringholen(296, x);
        Stringholen(297, y);
        std::vector<std::pair<std::string, std::pair<int, int>>> gezeichnet;
        for (const auto& t : port.texts)
            if (t.text == x.str() || t.text == y.str()) gezeichnet.push_back({t.text, {t.pen.h, t.pen.v}});
        const std::vector<std::pair<std::string, std::pair<int, int>>> soll = {
            {x.str(), {1, 9}}, {y.str(), {53, 9}}, {x.str(), {1, 21}}, {y.str(), {1, 33}}};
        EXPECT_EQ(gezeichnet, soll);
    }
    Koordinatenausgeben(b, 10, 10, true, false);   // size mode: a redraw
    Koordinatenausgeben(b, 900, 500, true, true);  // 900 x 500: yellow
    for (const SInt16 h : {SInt16(16), SInt16(50), SInt16(66), SInt16(68)}) {
        const RGBColor c = Pixel(b->Koordinatenfenster, h, 1);
        EXPECT_TRUE(pvtest::ColorIs(c, Rgb8(255, 255, 50))) << h << ": " << (c.red >> 8) << "," << (c.green >> 8) << ","
                                                            << (c.blue >> 8);
    }
    EXPECT_FALSE(pvtest::ColorIs(Pixel(b->Koordinatenfenster, 58, 1), Rgb8(255, 255, 50))) << "between the boxes";
}

// A calibration drag over 50 pixels opens the calibration dialog with that
// length; OK with 12.5 of the second unit sets the scale (0.25 a pixel), the
// unit and distance mode; Cancel keeps them all.
TEST_F(MeasureWindow, CalibrationDragTakesTheLengthAndUnitFromItsDialog) {
    Bildrec* b = MakeImage(300, 200, 100, 80, 1.0, [](SInt32, SInt32) { return Rgb8(200, 200, 200); });
    b->Messmodus = 1;
    b->Messmassstab = 1.0;
    b->Messeinheit = 1;
    int gezeigt = 0;
    std::string laenge;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        ++gezeigt;
        DialogItemType art = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(d, 4, &art, &h, &r);
        Str255 text;
        GetDialogItemText(h, text);
        laenge = std::string(text.view());
        SetDialogItemText(h, Str255("12" + std::string(1, Nachkommatrennzeichen()) + "5"));
        GetDialogItem(d, 5, &art, &h, &r);
        SetControlValue(reinterpret_cast<ControlRef>(h), 2);
    });
    Messen(b, Fensterpunkt(b, 10, 10), Fensterpunkt(b, 40, 50), 4);
    EXPECT_EQ(gezeigt, 1);
    EXPECT_EQ(laenge, Dezimal("50.0"));
    EXPECT_DOUBLE_EQ(b->Messmassstab, 0.25);
    EXPECT_EQ(b->Messeinheit, 2);
    EXPECT_EQ(G_origingParameterPtr->Editcaliperunit, 2);
    EXPECT_EQ(b->Messmodus, 2);

    b->Messmodus = 1;
    pv::ui::driver::AnswerNextModal(2);
    Messen(b, Fensterpunkt(b, 10, 10), Fensterpunkt(b, 10, 70), 4);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    EXPECT_EQ(gezeigt, 2);
    EXPECT_EQ(laenge, Dezimal("60.0"));
    EXPECT_DOUBLE_EQ(b->Messmassstab, 0.25);
    EXPECT_EQ(b->Messeinheit, 2);
    EXPECT_EQ(b->Messmodus, 1);
}

// With the grid on, press and drag points snap to it: a drag from pixel
// (12, 12) to (38, 47) on a 10-pixel grid measures (10, 10) to (40, 50).
TEST_F(MeasureWindow, PressAndDragPointsSnapToTheGrid) {
    Bildrec* b = MakeImage(300, 200, 100, 80, 1.0, [](SInt32, SInt32) { return Rgb8(200, 200, 200); });
    b->Messmodus = 2;
    b->Messmassstab = 1.0;
    b->Messeinheit = 1;
    Parameterrec& p = *G_origingParameterPtr;
    const auto alt = std::make_tuple(p.Editgridactive, p.Editgridx, p.Editgridy);
    p.Editgridactive = 1;
    p.Editgridx = 10;
    p.Editgridy = 10;
    Koordinatentoggeln(b);
    Messen(b, Fensterpunkt(b, 12, 12), Fensterpunkt(b, 38, 47), 4);
    std::tie(p.Editgridactive, p.Editgridx, p.Editgridy) = alt;
    Str255 label, einheit;
    Stringholen(1158, label);
    PVGetIndString(einheit, 134, 1);
    EXPECT_EQ(Scrap('TEXT'), label.str() + "\t" + Dezimal("50.00") + " " + einheit.str() + "\r");
    EXPECT_EQ(b->Koordinatenletztex, 41);
    EXPECT_EQ(b->Koordinatenletztey, 51);
}

// A painting step shows its end point, 1-based, in the coordinates palette.
TEST_F(MeasureWindow, PaintingStepsShowTheirPosition) {
    Bildrec* b = MakeImage(300, 200, 100, 80, 1.0, [](SInt32, SInt32) { return Rgb8(255, 255, 255); });
    Koordinatentoggeln(b);
    pv::tools::Pinselschrittzeigen(b, PrvLongRect{0, 0, 10, 10}, Point{SInt16(7), SInt16(5)});
    EXPECT_EQ(b->Koordinatenletztex, 6);
    EXPECT_EQ(b->Koordinatenletztey, 8);
    EXPECT_EQ(b->Koordinatenletzteart, 0);
}

// Angle mode: a press away from every angle point does nothing; a drag of
// point 3 reads the new angle.
TEST_F(MeasureWindow, AngleDragMovesThePickedPoint) {
    Bildrec* b = MakeImage(300, 200, 100, 80, 1.0, [](SInt32, SInt32) { return Rgb8(255, 255, 255); });
    b->Messmodus = 6;
    const SInt32 punkte[8] = {10, 10, 60, 10, 10, 10, 60, 10};
    std::copy(std::begin(punkte), std::end(punkte), b->Messpunkte);
    const Point weg = Fensterpunkt(b, 30, 40), p3 = Fensterpunkt(b, 60, 10), ziel = Fensterpunkt(b, 10, 60);
    Messen(b, weg, ziel, 3);
    EXPECT_EQ(b->Messpunkte[6], 60);
    Messen(b, p3, ziel, 3);
    EXPECT_EQ(b->Messpunkte[6], 10);
    EXPECT_EQ(b->Messpunkte[7], 60);
    EXPECT_EQ(Scrap('TEXT'), Grad(Dezimal("90.00").c_str()) + "\r");
}

TEST_F(MeasureWindow, CoordinatesShowPositionsSizesAndOrigin) {
    Bildrec* b = MakeImage(300, 200, 100, 80, 1.0, [](SInt32, SInt32) { return Rgb8(255, 255, 255); });
    Koordinatentoggeln(b);
    ASSERT_NE(b->Koordinatenfenster, nullptr);
    Koordinatenausgeben(b, 12, 34, false, false);
    EXPECT_EQ(b->Koordinatenletztex, 12);
    EXPECT_EQ(b->Koordinatenletzteart, 0);
    // Text is drawn in the value areas (black pixels among white).
    auto dunkel = [&](SInt32 l, SInt32 r) {
        SInt32 n = 0;
        for (SInt32 x = l; x < r; ++x)
            for (SInt32 y = 0; y < 10; ++y) n += (Pixel(b->Koordinatenfenster, x, y).red >> 8) < 100;
        return n;
    };
    EXPECT_GT(dunkel(16, 51), 0);
    EXPECT_GT(dunkel(66, 101), 0);
    // A size in colour paints the value areas by the traffic light.
    Koordinatenausgeben(b, 1300, 20, true, true);
    EXPECT_EQ(b->Koordinatenletzteart, 1);
    Koordinatenausgeben(b, 1300, 21, true, true);
    const RGBColor c = Pixel(b->Koordinatenfenster, 17, 1);
    EXPECT_EQ(c.red >> 8, 50);
    EXPECT_EQ(c.green >> 8, 255);
    // The origin: a click in the palette, then one in the image.
    Klickinkoordinatenfenster(b);
    EXPECT_TRUE(b->Koordinatenursprungwahl);
    SInt32 h = 0, v = 0;
    Grafikinbildschirmumrechnen(b, 20, 30, h, v);
    Koordinatenursprungsetzen(b, Point{SInt16(v), SInt16(h)});
    EXPECT_FALSE(b->Koordinatenursprungwahl);
    EXPECT_EQ(b->Koordinatenursprungh, 21);
    EXPECT_EQ(b->Koordinatenursprungv, 31);
    Koordinatentoggeln(b);
    EXPECT_EQ(b->Koordinatenfenster, nullptr);
}

TEST_F(MeasureWindow, InfoPaletteSizeListingColourAndComment) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Infolastwidth = 300;
    p.Infolastheight = 200;
    p.Displaydefaultinfotab = 0;
    p.Displayfixedtoolwindows = 0;
    Bildrec* b = MakeImage(300, 200, 100, 80, 1.0, [](SInt32, SInt32) { return Rgb8(255, 255, 255); });
    Bildinfotoggeln(b);
    ASSERT_NE(b->Bildinfofenster, nullptr);
    EXPECT_EQ(Groesse(b->Bildinfofenster), std::make_pair(500, 200));
    EXPECT_EQ(p.Infolastwidth, 500);
    Bildinfotoggeln(b);
    p.Infolastheight = 1000;
    Bildinfotoggeln(b);
    EXPECT_EQ(Groesse(b->Bildinfofenster), std::make_pair(500, 162));

    // The HTML colour text.
    Copyrgbcolorashtml(b, RGBColor{0xFFFF, 0x8000, 0x00FF});
    EXPECT_EQ(Scrap('TEXT'), "#FF8000");

    // The EXIF listing: names padded to 44, right-aligned, or tab-separated.
    ExifAllocInfo(b->Exifdaten);
    ExifAppendStringTag(b->Exifdaten, kExifIfd0, 0x010F, "Pixmaker");
    Handle links = Getexiftexthdl(b->Exifdaten, false, false);
    Handle rechts = Getexiftexthdl(b->Exifdaten, true, false);
    Handle tabs = Getexiftexthdl(b->Exifdaten, false, true);
    ASSERT_TRUE(links && rechts && tabs);
    auto text = [](Handle x) { return std::string(*x, std::size_t(GetHandleSize(x))); };
    Str255 name, wert;
    ExifGetTextLine(b->Exifdaten, 0, name, wert);
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(text(links).substr(0, 46), name.str() + std::string(44 - name.length(), ' ') + ": ");
    EXPECT_EQ(text(rechts).substr(0, 46), std::string(43 - name.length(), ' ') + name.str() + " : ");
    EXPECT_EQ(text(tabs).substr(0, name.length() + 3), name.str() + "\t: ");
    EXPECT_NE(text(tabs).find("Pixmaker\r"), std::string::npos);
    DisposeHandle(links);
    DisposeHandle(rechts);
    DisposeHandle(tabs);
    Copyexiftoscrap(b);
    EXPECT_NE(Scrap('TEXT').find("Pixmaker"), std::string::npos);

    // The outside tool's listing goes on the clipboard as 'utf8' and as
    // plain text other programs read: Unicode and Mac Roman.
    const std::string listing = "Make : Caf\xC3\xA9 \xE2\x98\x83\n";
    b->Metadatenlistinggeholt = true;
    b->Metadatenlisting = NewHandle(Size(listing.size()));
    std::memcpy(*b->Metadatenlisting, listing.data(), listing.size());
    Copyexiftooltoscrap(b);
    EXPECT_EQ(Scrap('utf8'), listing);
    EXPECT_EQ(Scrap('TEXT'), "Make : Caf\x8E ?\n");
    const std::u16string breit = u"Make : Caf\u00E9 \u2603\n";
    EXPECT_EQ(Scrap('utxt'), std::string(reinterpret_cast<const char*>(breit.data()), breit.size() * 2));
    DisposeHandle(b->Metadatenlisting);
    b->Metadatenlisting = nullptr;

    // The comment tab: text put in is written back to the image, and kept
    // across a tab change.
    b->Bildinfoseite = 5;
    Redrawbildinfo(b, true);
    ASSERT_NE(b->Bildinfotxnobjekt, nullptr);
    const std::u16string eingabe = u"Notiz \u00E9t\u00E9";
    EXPECT_EQ(Bildinfotextersetzen(b, reinterpret_cast<const UniChar*>(eingabe.data()), UInt32(eingabe.size())), noErr);
    ASSERT_NE(b->Kommentarhdl, nullptr);
    EXPECT_EQ(std::string(*b->Kommentarhdl, std::size_t(GetHandleSize(b->Kommentarhdl))),
              "Notiz \xC3\xA9t\xC3\xA9");
    Removetehdl(b);
    b->Bildinfoseite = 0;
    Redrawbildinfo(b, true);
    b->Bildinfoseite = 5;
    Redrawbildinfo(b, true);
    Datenauslesen(b);
    EXPECT_EQ(std::string(*b->Kommentarhdl, std::size_t(GetHandleSize(b->Kommentarhdl))),
              "Notiz \xC3\xA9t\xC3\xA9");
}

// Growing the palette moves the comment field's frame with it: the field's
// view keeps the width it had less the scroll bar, so the bar stays inside
// the palette beside the text.
TEST_F(MeasureWindow, AGrownInfoPaletteKeepsTheCommentFieldsScrollBarInside) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Infolastwidth = 500;
    p.Infolastheight = 200;
    p.Displaydefaultinfotab = 0;
    p.Displayfixedtoolwindows = 0;
    Bildrec* b = MakeImage(300, 200, 100, 80, 1.0, [](SInt32, SInt32) { return Rgb8(255, 255, 255); });
    Bildinfotoggeln(b);
    ASSERT_NE(b->Bildinfofenster, nullptr);
    b->Bildinfoseite = 5;
    Redrawbildinfo(b, true);
    ASSERT_NE(b->Bildinfotxnobjekt, nullptr);
    Rect vorher{};
    PrvTXNGetViewRect(b->Bildinfotxnobjekt, b->Bildinfotxnframe, vorher);
    const SInt32 rand = 500 - vorher.right;  // frame edge and scroll bar
    ASSERT_GE(rand, 15);
    Bildinfofenstergroessesetzen(b, 700, 300);
    EXPECT_EQ(Groesse(b->Bildinfofenster), std::make_pair(700, 300));
    Rect nachher{};
    PrvTXNGetViewRect(b->Bildinfotxnobjekt, b->Bildinfotxnframe, nachher);
    EXPECT_EQ(700 - nachher.right, rand);
    EXPECT_EQ(nachher.left, vorher.left);
    EXPECT_EQ(nachher.top, vorher.top);
    EXPECT_EQ(300 - nachher.bottom, 200 - vorher.bottom);
    Removetehdl(b);
    b->Bildinfoseite = 0;
}

// The map tab: latitude 0, longitude 0 in the middle, longitude 180 at
// the right edge.
TEST_F(MeasureWindow, MapCrossFollowsThePosition) {
    G_origingParameterPtr->Displaydefaultinfotab = 6;
    G_origingParameterPtr->Infolastwidth = 500;
    G_origingParameterPtr->Infolastheight = 162;
    Bildrec* b = MakeImage(300, 200, 100, 80, 1.0, [](SInt32, SInt32) { return Rgb8(255, 255, 255); });
    ExifAllocInfo(b->Exifdaten);
    auto setzen = [&](UInt32 breite, UInt32 laenge) {
        const UInt32 lat[6] = {breite, 1, 0, 1, 0, 1}, lon[6] = {laenge, 1, 0, 1, 0, 1};
        UInt8 bytes[24];
        auto rational = [&](const UInt32 (&r)[6]) {
            for (int i = 0; i < 6; ++i)
                for (int k = 0; k < 4; ++k) bytes[i * 4 + k] = UInt8(r[i] >> (24 - 8 * k));
        };
        rational(lat);
        ExifSetTagBytes(b->Exifdaten, kExifIfdGps, 2, 5, bytes, 24);
        rational(lon);
        ExifSetTagBytes(b->Exifdaten, kExifIfdGps, 4, 5, bytes, 24);
        ExifAppendStringTag(b->Exifdaten, kExifIfdGps, 1, "N");
        ExifAppendStringTag(b->Exifdaten, kExifIfdGps, 3, "E");
    };
    setzen(0, 0);
    double lat = 1, lon = 1;
    ASSERT_TRUE(pv::tools::Exifgpsposition(b->Exifdaten, lat, lon));
    Bildinfotoggeln(b);
    ASSERT_NE(b->Bildinfofenster, nullptr);
    const Rect& k = b->Bildinfokartenrect;
    const SInt32 mx = k.left + (k.right - k.left) / 2, my = k.top + (k.bottom - k.top) / 2;
    const RGBColor c = Pixel(b->Bildinfofenster, mx + 3, my);
    EXPECT_GT(c.red >> 8, 200);
    EXPECT_LT(c.green >> 8, 80);
    Bildinfotoggeln(b);
    ExifDisposeInfo(b->Exifdaten);
    b->Exifdaten = nullptr;
    ExifAllocInfo(b->Exifdaten);
    setzen(0, 180);
    Bildinfotoggeln(b);
    const RGBColor r = Pixel(b->Bildinfofenster, b->Bildinfokartenrect.right - 2, my);
    EXPECT_GT(r.red >> 8, 200);
    EXPECT_LT(r.green >> 8, 80);
}

// With the system's map picture installed, the GPS page shows it: the drawn
// map's mean colour in each third agrees with ImageMagick's scaling of the
// same picture, and the credit line lies under the map area.
TEST_F(MeasureWindow, MapPageShowsTheWorldMapPicture) {
    const char* karte = "/usr/share/xplanet/images/earth.jpg";
    if (access(karte, R_OK) != 0) GTEST_SKIP() << "no map picture installed";
    G_origingParameterPtr->Displaydefaultinfotab = 6;
    G_origingParameterPtr->Infolastwidth = 500;
    G_origingParameterPtr->Infolastheight = 262;
    Bildrec* b = MakeImage(300, 200, 100, 80, 1.0, [](SInt32, SInt32) { return Rgb8(255, 255, 255); });
    Bildinfotoggeln(b);
    ASSERT_NE(b->Bildinfofenster, nullptr);
    const Rect k = b->Bildinfokartenrect;
    const SInt32 w = k.right - k.left, h = k.bottom - k.top;
    ASSERT_GT(w, 60);
    EXPECT_EQ(w, 2 * h);
    EXPECT_GE(b->Bildinfoquellrect.top, k.bottom);
    EXPECT_EQ(b->Bildinfoquellrect.bottom - b->Bildinfoquellrect.top, 12);
    const std::string groesse = std::to_string(w) + "x" + std::to_string(h) + "!";
    for (int drittel = 0; drittel < 3; ++drittel) {
        const SInt32 x0 = drittel * w / 3, x1 = (drittel + 1) * w / 3;
        double summe = 0;
        int n = 0;
        for (SInt32 y = 2; y < h - 2; ++y)
            for (SInt32 x = x0 + 2; x < x1 - 2; ++x) {
                const RGBColor c = Pixel(b->Bildinfofenster, k.left + x, k.top + y);
                summe += (c.red >> 8) + (c.green >> 8) + (c.blue >> 8);
                ++n;
            }
        const std::string ausschnitt =
            std::to_string(x1 - x0 - 4) + "x" + std::to_string(h - 4) + "+" + std::to_string(x0 + 2) + "+2";
        const pvtest::ProcessResult r = pvtest::RunProcess(
            {"/usr/bin/convert", karte, "-resize", groesse, "-crop", ausschnitt, "+repage", "-format",
             "%[fx:255*(mean.r+mean.g+mean.b)]", "info:"},
            {.out = pvtest::Stream::Capture()});
        ASSERT_TRUE(r.Ok());
        EXPECT_NEAR(summe / n, std::stod(r.out), 12.0) << "third " << drittel;
    }
    Bildinfotoggeln(b);
}

// The live straightening preview shows the image turned about the press
// point under the grid of the preferences; a straightening drag with the
// preview (mode 6) turns the image by the line's angle at the release.
TEST_F(MeasureWindow, StraighteningPreviewTurnsAboutThePressPoint) {
    Bildrec* b = MakeImage(300, 200, 100, 80, 1.0,
                           [](SInt32 x, SInt32) { return x == 50 ? Rgb8(0, 0, 0) : Rgb8(255, 255, 255); });
    Parameterrec& p = *G_origingParameterPtr;
    const auto alt = std::make_tuple(p.Editliveshowgrid, p.Editlivegriddistance, p.Editlivegridcolor, p.Editrotationangle);
    p.Editliveshowgrid = 1;
    p.Editlivegriddistance = 7;
    p.Editlivegridcolor = RGBColor{0, 0xFFFF, 0};
    b->Hintergrundfarbe = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    const Point von = Fensterpunkt(b, 50, 60), bis = Fensterpunkt(b, 90, 67);
    const double winkel = std::atan2(7.0, 40.0) * 180 / 3.14159265;
    // The turned column is interpolated: dark rather than black. The grid's
    // green is not dark.
    auto schwarz = [&](SInt32 h, SInt32 v) {
        const RGBColor c = Pixel(b->Bildfenster, h, v);
        return (c.red >> 8) < 160 && (c.green >> 8) < 160;
    };
    SetPortWindowPort(b->Bildfenster);
    ASSERT_TRUE(Geraderichtvorschau(b, von, winkel));
    // The black column left its place 40 rows above the press point and lies
    // about 7 columns aside; at the press point it stays.
    const SInt16 oben = SInt16(von.v - 40);
    EXPECT_FALSE(schwarz(von.h, oben));
    int seitlich = 0;
    for (SInt32 h = von.h - 10; h <= von.h + 10; ++h)
        if (h != von.h && schwarz(h, oben)) seitlich = int(std::abs(h - von.h));
    EXPECT_GE(seitlich, 5);
    EXPECT_LE(seitlich, 9);
    EXPECT_TRUE(schwarz(von.h, von.v) || schwarz(von.h - 1, von.v) || schwarz(von.h + 1, von.v));
    // The grid lines every 7 window pixels, in the grid colour.
    const Point innen = Fensterpunkt(b, 20, 20);
    const RGBColor g = Pixel(b->Bildfenster, SInt16((innen.h / 7 + 1) * 7), innen.v);
    EXPECT_EQ(g.green >> 8, 255);
    EXPECT_EQ(g.red >> 8, 0);

    b->Sonderfunktion = 6;
    b->Sonderfunktionaktiv = true;
    // Only the drag's own input: a key release an earlier test left queued
    // stands before it otherwise.
    FlushEvents(everyEvent, 0);
    pv::ui::driver::Drag(GlobalPoint(b->Bildfenster, von.h, von.v), GlobalPoint(b->Bildfenster, bis.h, bis.v), 0, 4);
    EventRecord e{};
    ASSERT_TRUE(WaitNextEvent(mDownMask, &e, 0, nullptr));
    SetPortWindowPort(b->Bildfenster);
    Sonderfunktionausfuehren(b, von);
    while (WaitNextEvent(mUpMask | mDownMask, &e, 0, nullptr)) {
    }
    EXPECT_NEAR(p.Editrotationangle / 65536.0, winkel, 0.1);
    EXPECT_GT(b->Bildbreite, 100);
    std::tie(p.Editliveshowgrid, p.Editlivegriddistance, p.Editlivegridcolor, p.Editrotationangle) = alt;
}

TEST_F(MeasureWindow, WhiteBalanceToolAndSelectedPixelCount) {
    Bildrec* b = MakeImage(300, 200, 40, 30, 1.0, [](SInt32 x, SInt32) {
        return x < 20 ? Rgb8(200, 100, 50) : Rgb8(100, 100, 100);
    });
    SInt32 h = 0, v = 0;
    Grafikinbildschirmumrechnen(b, 5, 5, h, v);
    Werkzeugweissabgleich(b, Point{SInt16(v), SInt16(h)});
    const RGBColor links = Pixel(b->Bildfenster, h, v);
    EXPECT_EQ(links.red >> 8, 255);
    SInt32 h2 = 0, v2 = 0;
    Grafikinbildschirmumrechnen(b, 30, 5, h2, v2);
    Fensterinhaltzeichnen(b, false);
    const RGBColor rechts = Pixel(b->Bildfenster, h2, v2);
    EXPECT_EQ(rechts.red >> 8, 127);
    EXPECT_EQ(rechts.green >> 8, 255);
    // A second click replaces the first: picked on the grey half, the grey
    // becomes white and the orange is balanced from its original colour.
    Werkzeugweissabgleich(b, Point{SInt16(v2), SInt16(h2)});
    Fensterinhaltzeichnen(b, false);
    EXPECT_EQ(Pixel(b->Bildfenster, h2, v2).red >> 8, 255);
    EXPECT_EQ(Pixel(b->Bildfenster, h, v).blue >> 8, 50 * 255 / 100);
    // A 10 x 10 selection holds 100 pixels wherever it lies; an oval one
    // fewer than its square.
    OSErr status = noErr;
    for (const SInt32 l : {0, 25, 30}) {
        Quadratischemarkierung(b, l, 20, l + 10, 30, false);
        EXPECT_EQ(pv::tools::Markierungspixelzaehlen(b, status), 100) << l;
        EXPECT_EQ(status, noErr);
    }
    Markierungloeschen(b, false, false);
    RgnHandle oval = NewRgn();
    OpenRgn();
    const Rect r{2, 2, 22, 22};
    FrameOval(&r);
    CloseRgn(oval);
    Regionauswaehlen(b, oval);
    DisposeRgn(oval);
    const SInt64 n = pv::tools::Markierungspixelzaehlen(b, status);
    EXPECT_GT(n, 250);
    EXPECT_LT(n, 400);
    Countpixelsofselection(b);
    EXPECT_EQ(pv::alerts::LastReport().alert, 2022);
}

}  // namespace
