// The painting tools driven through the window's click dispatch at 100 %,
// 200 % and 50 %: each changes exactly the pixels it should and saves one
// undo level; lines and rectangles are compared with ImageMagick's drawing
// of the same coordinates without anti-aliasing; colour sampling at every
// direct depth; the brush mask.
#include <gtest/gtest.h>

#include <cstring>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "../support/external_tools.h"
#include "../windows/window_frame_support.h"
#include "bridges/PrvGWorld.h"
#include "effects/Undo.h"
#include "platform/ui/Events.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "tools/CoordinatesPalette.h"
#include "tools/LinesShapes.h"
#include "tools/PencilEraser.h"
#include "tools/StampSmudgeTools.h"
#include "tools/WindowClick.h"
#include "windows/ImageScrolling.h"

namespace {

constexpr SInt32 kW = 40, kH = 30;
constexpr UInt32 kWeiss = 0xFFFFFF, kRot = 0xFF0000, kBlau = 0x0000FF, kGruen = 0x00FF00;

// The image: white with a red block at x 28..35, y 18..25.
bool Rotblock(SInt32 x, SInt32 y) { return x >= 28 && x <= 35 && y >= 18 && y <= 25; }

using Pixelbild = std::vector<UInt32>;  // 0xRRGGBB, row by row

class PaintingTools : public pvtest::WindowFrameTest {
protected:
    void SetUp() override {
        WindowFrameTest::SetUp();
        Parameterrec& p = *G_origingParameterPtr;
        p.Undomode = 1;
        p.Editgridactive = 0;
        p.Editdrawinalphachannel = 0;
        p.Editusescreenresolutionforeraser = 0;
        p.Editlinetype = 0;
        p.Editusebackgroundcolorforfill = 0;
        p.Editcliptovisiblearea = 0;
        Shift_taste = Apfel_taste = Alt_taste = Ctrl_taste = false;
    }
    void TearDown() override {
        for (Bildrec* b : made_) Undofreecomplete(b);
        WindowFrameTest::TearDown();
    }
    Bildrec* Bild(double zoom) {
        Bildrec* b = MakeImage(415, 315, kW, kH, zoom, [](SInt32 x, SInt32 y) {
            return Rotblock(x, y) ? pvtest::Rgb8(255, 0, 0) : pvtest::Rgb8(255, 255, 255);
        });
        Bildoffsetsueberpruefen(b, false);
        b->Stiftbreite = 1;
        b->Transfermodus = 0;
        b->Musterindex = 1;
        b->Textglaettung = 0;
        b->Vonmittezeichnen = 0;
        b->Pinselrund = 0;
        b->Vordergrundfarbe = pvtest::Rgb8(0, 0, 255);
        b->Hintergrundfarbe = pvtest::Rgb8(0, 255, 0);
        return b;
    }
    static Point Fensterpunkt(const Bildrec* b, SInt32 x, SInt32 y) {
        return Point{short(b->Destoffsety + y * b->Zoomfaktory), short(b->Destoffsetx + x * b->Zoomfaktorx)};
    }
    // A press on image pixel (x0, y0), moves to (x1, y1) in `schritte`
    // steps and the release there, handed to the window's click dispatch.
    void Ziehen(Bildrec* b, SInt32 x0, SInt32 y0, SInt32 x1, SInt32 y1, int schritte = 4,
                EventModifiers tasten = 0) {
        SelectWindow(b->Bildfenster);
        const Point a = Fensterpunkt(b, x0, y0), e = Fensterpunkt(b, x1, y1);
        pv::ui::driver::Drag(Global(b, a.h, a.v), Global(b, e.h, e.v), tasten, schritte);
        EventRecord ereignis{};
        ASSERT_TRUE(GetNextEvent(mDownMask, &ereignis));
        Alt_taste = (tasten & optionKey) != 0;
        Shift_taste = (tasten & shiftKey) != 0;
        SetPortWindowPort(b->Bildfenster);
        Point lokal = ereignis.where;
        GlobalToLocal(&lokal);
        Klick_ins_fenster(lokal, b->Bildfenster, ereignis);
        FlushEvents(everyEvent, 0);
        Alt_taste = Shift_taste = false;
    }
    static Pixelbild Pixel(const Bildrec* b) {
        pv::bridges::GWorldLock sperre(b->Bildgworld);
        Pixelbild bild(size_t(kW) * kH);
        const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(b->Bildgworld));
        for (SInt32 y = 0; y < kH; ++y)
            for (SInt32 x = 0; x < kW; ++x) {
                const UInt8* p = basis + y * PrvGetRowBytes(b->Bildgworld) + 4 * x;
                bild[size_t(y) * kW + x] = UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3];
            }
        return bild;
    }
    // The pixels that differ between two states, as "x,y".
    static std::set<std::pair<SInt32, SInt32>> Unterschied(const Pixelbild& vorher, const Pixelbild& nachher) {
        std::set<std::pair<SInt32, SInt32>> u;
        for (SInt32 y = 0; y < kH; ++y)
            for (SInt32 x = 0; x < kW; ++x)
                if (vorher[size_t(y) * kW + x] != nachher[size_t(y) * kW + x]) u.insert({x, y});
        return u;
    }
    pvtest::FileSandbox sandbox_;
};

// ImageMagick's drawing of `befehl` in black on a white image of our size,
// without anti-aliasing: the black pixels.
std::set<std::pair<SInt32, SInt32>> Magick(const std::filesystem::path& ordner, const std::string& befehl,
                                           bool strich) {
    const auto aus = ordner / "magick.rgb";
    std::vector<std::string> argumente{pvtool::kConvert, "-size", std::to_string(kW) + "x" + std::to_string(kH),
                                       "xc:white", "+antialias"};
    if (strich) argumente.insert(argumente.end(), {"-fill", "none", "-stroke", "black", "-strokewidth", "1"});
    argumente.insert(argumente.end(), {"-draw", befehl, "-depth", "8", "rgb:" + aus.string()});
    std::set<std::pair<SInt32, SInt32>> schwarz;
    if (!pvtool::Ausfuehren(argumente)) return schwarz;
    const std::vector<UInt8> rgb = pvtool::Lesen(aus);
    for (SInt32 i = 0; i < kW * kH && size_t(3 * i + 2) < rgb.size(); ++i)
        if (rgb[3 * i] < 128) schwarz.insert({i % kW, i / kW});
    return schwarz;
}

std::set<std::pair<SInt32, SInt32>> Rechteckflaeche(SInt32 l, SInt32 t, SInt32 r, SInt32 b) {
    std::set<std::pair<SInt32, SInt32>> s;
    for (SInt32 y = std::max<SInt32>(t, 0); y <= std::min<SInt32>(b, kH - 1); ++y)
        for (SInt32 x = std::max<SInt32>(l, 0); x <= std::min<SInt32>(r, kW - 1); ++x) s.insert({x, y});
    return s;
}

// Every painting tool at 100 %, 200 % and 50 %: the pixels it changes (on
// the white part of the image, so each changed pixel shows), the colour
// they take, and one undo level per stroke.
TEST_F(PaintingTools, EachToolChangesExactlyItsPixelsAtEveryZoom) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick missing";
    const auto ordner = std::filesystem::path(sandbox_.Root());
    struct Fall {
        const char* name;
        SInt16 werkzeug;
        SInt32 x0, y0, x1, y1;  // press and release, image pixels (even, for 50 %)
        std::function<void(Bildrec*)> vorbereiten;
        std::set<std::pair<SInt32, SInt32>> erwartet;  // the pixels that change
        UInt32 farbe;                                   // the colour they take
        EventModifiers tasten = 0;                      // held during the drag
    };
    Parameterrec& p = *G_origingParameterPtr;
    const auto nichts = [](Bildrec*) {};
    const std::vector<Fall> faelle = {
        {"pencil", 9, 4, 6, 20, 6, nichts, Rechteckflaeche(4, 6, 20, 6), kBlau},
        {"pencil 3 wide", 9, 6, 4, 6, 14, [](Bildrec* b) { b->Stiftbreite = 3; }, Rechteckflaeche(5, 3, 7, 15), kBlau},
        {"eraser 3x3", 8, 4, 10, 20, 10,
         [&](Bildrec*) { p.Edittoolwidth = p.Edittoolheight = 3; }, Rechteckflaeche(3, 9, 21, 11), kGruen},
        {"line across", 12, 2, 8, 24, 8, nichts, Magick(ordner, "line 2,8 24,8", true), kBlau},
        {"line down", 12, 10, 2, 10, 26, nichts, Magick(ordner, "line 10,2 10,26", true), kBlau},
        {"framed rectangle", 15, 6, 6, 18, 14, nichts, Magick(ordner, "rectangle 6,6 18,14", true), kBlau},
        {"filled rectangle", 14, 2, 2, 12, 8, nichts, Rechteckflaeche(2, 2, 12, 8), kBlau},
        {"framed rectangle dragged up-left", 15, 22, 16, 4, 2, nichts, Magick(ordner, "rectangle 4,2 22,16", true),
         kBlau},
        // Shift makes a square of twice the larger half side, in window
        // pixels (sides of multiples of 4 image pixels fit every zoom here).
        {"filled square", 14, 2, 2, 18, 6, nichts, Rechteckflaeche(2, 2, 18, 18), kBlau, shiftKey},
        {"filled square dragged up-left", 14, 22, 22, 14, 6, nichts, Rechteckflaeche(6, 6, 22, 22), kBlau, shiftKey},
    };
    for (const double zoom : {1.0, 2.0, 0.5}) {
        for (const Fall& f : faelle) {
            SCOPED_TRACE(std::string(f.name) + " at zoom " + std::to_string(zoom));
            ASSERT_FALSE(f.erwartet.empty()) << "no judge";
            Bildrec* b = Bild(zoom);
            b->Werkzeugcode = f.werkzeug;
            f.vorbereiten(b);
            const Pixelbild vorher = Pixel(b);
            const SInt32 stufen = b->Undoindex;
            Ziehen(b, f.x0, f.y0, f.x1, f.y1, 4, f.tasten);
            const Pixelbild nachher = Pixel(b);
            EXPECT_EQ(Unterschied(vorher, nachher), f.erwartet);
            for (const auto& [x, y] : f.erwartet) EXPECT_EQ(nachher[size_t(y) * kW + x], f.farbe) << x << "," << y;
            EXPECT_EQ(b->Undoindex, stufen + 1);
            EXPECT_TRUE(b->Bildveraendert);
        }
    }
}

// The line tool's arrowhead, drawing from the centre and the grid: a line
// of type 1 and pen 3 starts 6 pixels along from the press point and ends
// in a triangle whose tip lies pen width past the release point, wings 4
// pixels to each side; from the centre the press point is the middle of the
// rectangle; with a 10 x 10 grid both corners move to the nearest grid
// point.
TEST_F(PaintingTools, ArrowheadsDrawingFromTheCentreAndTheGrid) {
    Parameterrec& p = *G_origingParameterPtr;
    const auto gerettet = std::make_tuple(p.Editlinearrowsize, p.Editgridx, p.Editgridy);
    auto rahmen = [](SInt32 l, SInt32 t, SInt32 r, SInt32 b) {
        std::set<std::pair<SInt32, SInt32>> s;
        for (SInt32 x = l; x <= r; ++x) s.insert({x, t}), s.insert({x, b});
        for (SInt32 y = t; y <= b; ++y) s.insert({l, y}), s.insert({r, y});
        return s;
    };
    {
        SCOPED_TRACE("line with an arrowhead");
        Bildrec* b = Bild(1.0);
        b->Werkzeugcode = 12;
        b->Stiftbreite = 3;
        p.Editlinetype = 1;
        p.Editlinearrowsize = 1;
        const Pixelbild vorher = Pixel(b);
        Ziehen(b, 4, 15, 30, 15);
        const auto u = Unterschied(vorher, Pixel(b));
        // The stroke: the pen 3 x 3 centred 6 pixels along (x 10), rows 14 to 16.
        for (SInt32 x = 0; x < 9; ++x) EXPECT_FALSE(u.count({x, 15})) << x;
        EXPECT_TRUE(u.count({9, 15}));
        for (SInt32 y = 14; y <= 16; ++y) EXPECT_TRUE(u.count({20, y})) << y;
        EXPECT_FALSE(u.count({20, 13}));
        EXPECT_FALSE(u.count({20, 17}));
        // The head: wings at (25, 11) and (25, 19), tip at (33, 15).
        EXPECT_TRUE(u.count({25, 11}));
        EXPECT_TRUE(u.count({25, 19}));
        EXPECT_TRUE(u.count({33, 15}));
        EXPECT_FALSE(u.count({34, 15}));
        EXPECT_FALSE(u.count({25, 10}));
        EXPECT_FALSE(u.count({25, 20}));
        p.Editlinetype = 0;
    }
    {
        SCOPED_TRACE("a framed rectangle from its centre");
        Bildrec* b = Bild(1.0);
        b->Werkzeugcode = 15;
        b->Vonmittezeichnen = 1;
        const Pixelbild vorher = Pixel(b);
        Ziehen(b, 20, 15, 26, 18);
        EXPECT_EQ(Unterschied(vorher, Pixel(b)), rahmen(14, 12, 26, 18));
    }
    {
        SCOPED_TRACE("a framed rectangle on a 10 x 10 grid");
        Bildrec* b = Bild(1.0);
        b->Werkzeugcode = 15;
        p.Editgridactive = 1;
        p.Editgridx = p.Editgridy = 10;
        const Pixelbild vorher = Pixel(b);
        Ziehen(b, 14, 6, 33, 24);
        EXPECT_EQ(Unterschied(vorher, Pixel(b)), rahmen(10, 10, 30, 20));
        p.Editgridactive = 0;
    }
    std::tie(p.Editlinearrowsize, p.Editgridx, p.Editgridy) = gerettet;
}

// A diagonal line has one pixel in each column from end to end, and each
// lies on ImageMagick's one-pixel stroke of the same line (which takes both
// pixels where the line passes between two).
TEST_F(PaintingTools, DiagonalLinesFollowImageMagicksStroke) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick missing";
    struct Linie {
        SInt32 x0, y0, x1, y1;
    };
    for (const Linie l : {Linie{4, 4, 20, 10}, Linie{4, 20, 30, 6}, Linie{30, 2, 8, 24}}) {
        const std::string befehl = "line " + std::to_string(l.x0) + "," + std::to_string(l.y0) + " " +
                                   std::to_string(l.x1) + "," + std::to_string(l.y1);
        SCOPED_TRACE(befehl);
        Bildrec* b = Bild(1.0);
        b->Werkzeugcode = 12;
        const Pixelbild vorher = Pixel(b);
        Ziehen(b, l.x0, l.y0, l.x1, l.y1);
        const auto gezogen = Unterschied(vorher, Pixel(b));
        const auto magick = Magick(std::filesystem::path(sandbox_.Root()), befehl, true);
        for (const auto& pt : gezogen) EXPECT_TRUE(magick.count(pt)) << pt.first << "," << pt.second;
        EXPECT_TRUE(gezogen.count({l.x0, l.y0}));
        EXPECT_TRUE(gezogen.count({l.x1, l.y1}));
        const bool waagrecht = std::abs(l.x1 - l.x0) >= std::abs(l.y1 - l.y0);
        EXPECT_EQ(SInt32(gezogen.size()), 1 + (waagrecht ? std::abs(l.x1 - l.x0) : std::abs(l.y1 - l.y0)));
    }
}

// Smooth shapes: a filled oval drawn directly (32 bits, copy, solid) and one
// through the supersampling (a pattern) stay inside their bounds, are full
// at the centre and blended at the rim; a smooth line runs from its press
// point to its release point (not mirrored).
TEST_F(PaintingTools, SmoothShapesStayInTheirBoundsAndBlendTheirRims) {
    for (const SInt16 muster : {1, 3}) {
        SCOPED_TRACE(muster);
        Bildrec* b = Bild(1.0);
        b->Textglaettung = 1;
        b->Musterindex = muster;
        b->Werkzeugcode = 18;
        const Pixelbild vorher = Pixel(b);
        Ziehen(b, 4, 4, 20, 16);
        const Pixelbild nachher = Pixel(b);
        const auto u = Unterschied(vorher, nachher);
        ASSERT_FALSE(u.empty());
        int gemischt = 0;
        for (const auto& [x, y] : u) {
            EXPECT_TRUE(x >= 3 && x <= 22 && y >= 3 && y <= 18) << x << "," << y;
            const UInt32 f = nachher[size_t(y) * kW + x];
            gemischt += f != kBlau && (f & 0xFF) == 0xFF && (f >> 16) == (f >> 8 & 0xFF);
        }
        EXPECT_GT(gemischt, 0);
        if (muster == 1) EXPECT_EQ(nachher[10 * kW + 12], kBlau);
    }
    Bildrec* b = Bild(1.0);
    b->Textglaettung = 1;
    b->Werkzeugcode = 12;
    const Pixelbild vorher = Pixel(b);
    Ziehen(b, 4, 4, 30, 20);
    const auto u = Unterschied(vorher, Pixel(b));
    EXPECT_TRUE(u.count({5, 5}) || u.count({4, 4}));
    EXPECT_TRUE(u.count({29, 19}) || u.count({30, 20}));
    EXPECT_FALSE(u.count({4, 20}));
    EXPECT_FALSE(u.count({30, 4}));
}

// A smoothed shape on 8-bit pixels: a pixel takes the foreground index when
// at least half of it is covered (the whole inside of a filled oval), never
// a blend; the corners of its box stay as they were.
TEST_F(PaintingTools, SmoothShapesOnIndexedPixelsTakeTheIndexWhereHalfCovered) {
    Bildrec* b = Bild(1.0);
    b->Textglaettung = 1;
    b->Vordergrundindex = 5;
    b->Hintergrundindex = 9;
    GWorldPtr acht = nullptr;
    ASSERT_EQ(PrvNewGWorld(&acht, kW, kH, 8, nullptr), 0);
    {
        pv::bridges::GWorldLock sperre(acht);
        auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(acht));
        for (SInt32 y = 0; y < kH; ++y) std::memset(basis + y * PrvGetRowBytes(acht), 0, size_t(kW));
    }
    Elementglattzeichnen(b, kFormoval, Point{4, 4}, Point{24, 34}, true, 1, 1, acht, nullptr);
    PrvLockGWorld(acht);
    const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(acht));
    auto index = [&](SInt32 x, SInt32 y) { return basis[y * PrvGetRowBytes(acht) + x]; };
    int gesetzt = 0;
    for (SInt32 y = 0; y < kH; ++y)
        for (SInt32 x = 0; x < kW; ++x) {
            const UInt8 i = index(x, y);
            EXPECT_TRUE(i == 0 || i == 5) << x << "," << y << ": " << int(i);
            if (i == 5) {
                ++gesetzt;
                EXPECT_TRUE(x >= 4 && x <= 35 && y >= 4 && y <= 25) << x << "," << y;
            }
        }
    // The oval's inside, every pixel of its middle rows and columns.
    for (SInt32 x = 8; x <= 30; ++x) EXPECT_EQ(index(x, 14), 5) << x;
    for (SInt32 y = 7; y <= 21; ++y) EXPECT_EQ(index(19, y), 5) << y;
    for (const auto& [x, y] : {std::pair{4, 4}, {34, 4}, {4, 24}, {34, 24}}) EXPECT_EQ(index(x, y), 0) << x << "," << y;
    EXPECT_GT(gesetzt, 300);
    PrvUnlockGWorld(acht);
    PrvDisposeGWorld(&acht);
}

// A click without dragging: the pencil draws one dot, the shape tools draw
// nothing and save no undo level.
TEST_F(PaintingTools, ClickWithoutDragging) {
    Bildrec* b = Bild(1.0);
    b->Werkzeugcode = 9;
    Pixelbild vorher = Pixel(b);
    Ziehen(b, 8, 8, 8, 8, 1);
    EXPECT_EQ(Unterschied(vorher, Pixel(b)), (std::set<std::pair<SInt32, SInt32>>{{8, 8}}));
    for (SInt16 werkzeug : {12, 14, 19}) {
        b->Werkzeugcode = werkzeug;
        vorher = Pixel(b);
        const SInt32 stufen = b->Undoindex;
        Ziehen(b, 10, 10, 10, 10, 1);
        EXPECT_TRUE(Unterschied(vorher, Pixel(b)).empty()) << werkzeug;
        EXPECT_EQ(b->Undoindex, stufen) << werkzeug;
    }
}

// Shift at the press locks a pencil stroke to the axis it first moves along.
TEST_F(PaintingTools, ShiftLocksThePencilToItsFirstAxis) {
    Bildrec* b = Bild(1.0);
    b->Werkzeugcode = 9;
    const Pixelbild vorher = Pixel(b);
    SelectWindow(b->Bildfenster);
    const EventModifiers shift = shiftKey;
    pv::ui::driver::DragPath({Global(b, short(b->Destoffsetx + 4), short(b->Destoffsety + 10)),
                              Global(b, short(b->Destoffsetx + 9), short(b->Destoffsety + 12)),
                              Global(b, short(b->Destoffsetx + 11), short(b->Destoffsety + 25))},
                             shift);
    EventRecord e{};
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    SetPortWindowPort(b->Bildfenster);
    Point lokal = e.where;
    GlobalToLocal(&lokal);
    Shift_taste = true;
    Klick_ins_fenster(lokal, b->Bildfenster, e);
    Shift_taste = false;
    FlushEvents(everyEvent, 0);
    EXPECT_EQ(Unterschied(vorher, Pixel(b)), Rechteckflaeche(4, 10, 11, 10));
}

// The eyedropper picks the foreground colour, with command the background
// colour; the transparency picker switches the colour on and off again.
TEST_F(PaintingTools, EyedropperAndTransparencyPickTheColourUnderTheMouse) {
    for (const double zoom : {1.0, 2.0, 0.5}) {
        SCOPED_TRACE(zoom);
        Bildrec* b = Bild(zoom);
        G_origingParameterPtr->Editpipetteradius = 1;
        b->Werkzeugcode = 10;
        Ziehen(b, 30, 20, 30, 20, 1);
        EXPECT_EQ(b->Vordergrundfarbe.red, 0xFFFF);
        EXPECT_EQ(b->Vordergrundfarbe.blue, 0);
        EXPECT_EQ(G_origingParameterPtr->Editlastvcolor.red, 0xFFFF);

        b->Werkzeugcode = 21;
        const SInt32 stufen = b->Undoindex;
        Ziehen(b, 30, 20, 30, 20, 1);
        EXPECT_TRUE(b->Transparenzaktiv);
        EXPECT_EQ(b->Transparenzfarbe.red, 0xFFFF);
        EXPECT_EQ(b->Transparenzfarbe.green, 0);
        EXPECT_EQ(b->Undoindex, stufen + 1);
        Ziehen(b, 30, 20, 30, 20, 1);
        EXPECT_FALSE(b->Transparenzaktiv);
    }
}

// The eyedropper's colour rows below the coordinates palette's own: the
// palette grows to 30 wider and 3 h + 1 high and the rows show the colour
// even when the palette's drawing left its clip at the old size; then the
// palette gets its size and clip back.
TEST_F(PaintingTools, TheEyedropperShowsTheColourInTheEnlargedCoordinatesPalette) {
    Bildrec* b = Bild(1.0);
    Koordinatentoggeln(b);
    ASSERT_NE(b->Koordinatenfenster, nullptr);
    WindowRef w = b->Koordinatenfenster;
    Rect alt{};
    GetWindowPortBounds(w, &alt);
    const SInt16 breite = SInt16(alt.right - alt.left), h = SInt16(alt.bottom - alt.top);
    SetPortWindowPort(w);
    ClipRect(&alt);
    // Dark pixels of the palette's port in rows top .. bottom - 1.
    auto dunkel = [&](SInt16 oben, SInt16 unten) {
        const PixMap& pm = **GetPortPixMap(GetWindowPort(w));
        Rect port{};
        GetWindowPortBounds(w, &port);
        int n = 0;
        for (int y = oben; y < std::min<int>(unten, port.bottom - port.top); ++y)
            for (int x = 0; x < port.right - port.left; ++x) {
                const auto* p = reinterpret_cast<const UInt8*>(pm.baseAddr) + std::size_t(y) * pm.rowBytes + x * 4;
                if (p[1] < 128 && p[2] < 128 && p[3] < 128) ++n;
            }
        return n;
    };
    pv::tools::Pipettenanzeige anzeige;
    anzeige.Oeffnen(w);
    Rect gross{};
    GetWindowPortBounds(w, &gross);
    EXPECT_EQ(gross.right - gross.left, breite + 30);
    EXPECT_EQ(gross.bottom - gross.top, 3 * h + 1);
    EXPECT_GE(dunkel(h, SInt16(h + 1)), breite + 30);  // the line at the old height
    anzeige.Zeigen(pvtest::Rgb8(200, 40, 10));
    const int zeile1 = dunkel(SInt16(h + 1), SInt16(2 * h + 1)), zeile2 = dunkel(SInt16(2 * h + 1), SInt16(3 * h + 1));
    EXPECT_GT(zeile1, 40) << "the red, green and blue row";
    EXPECT_GT(zeile2, 40) << "the HTML row";
    anzeige.Schliessen();
    Rect zurueck{};
    GetWindowPortBounds(w, &zurueck);
    EXPECT_EQ(zurueck.right - zurueck.left, breite);
    EXPECT_EQ(zurueck.bottom - zurueck.top, h);
    RgnHandle clip = NewRgn();
    SetPortWindowPort(w);
    GetClip(clip);
    Rect c{};
    GetRegionBounds(clip, &c);
    DisposeRgn(clip);
    EXPECT_EQ(pvtest::RectText(c), pvtest::RectText(alt));  // the palette's own clip again

    // Through the tool: the pick, and the palette as it was afterwards.
    b->Werkzeugcode = 10;
    G_origingParameterPtr->Editpipetteradius = 1;
    Ziehen(b, 30, 20, 31, 21, 2);
    EXPECT_EQ(b->Vordergrundfarbe.red, 0xFFFF);
    GetWindowPortBounds(w, &zurueck);
    EXPECT_EQ(pvtest::RectText(zurueck), pvtest::RectText(alt));
}

// The stamp copies around the source point into the stroke; red eye darkens
// the round area around the click; smudge changes only pixels near its path.
// Each saves one undo level and changes nothing far from the brush.
TEST_F(PaintingTools, BrushesChangeOnlyTheAreaUnderTheBrush) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Editstampsize = 3;
    p.Editstampsmoothness = 0;
    p.Editusestampedasmaster = 0;
    p.Editsmudgesize = 2;
    for (const double zoom : {1.0, 2.0, 0.5}) {
        SCOPED_TRACE(zoom);
        p.Editredeyesize = SInt32(4 * zoom);
        Bildrec* b = Bild(zoom);
        b->Werkzeugcode = 22;
        Ziehen(b, 32, 22, 32, 22, 1, optionKey);  // the source: the red block's centre
        EXPECT_EQ(b->Stempelquellex, 32);
        EXPECT_EQ(b->Stempelquelley, 22);
        Pixelbild vorher = Pixel(b);
        SInt32 stufen = b->Undoindex;
        Ziehen(b, 8, 8, 8, 8, 1);
        Pixelbild nachher = Pixel(b);
        auto u = Unterschied(vorher, nachher);
        EXPECT_FALSE(u.empty());
        // Red through the soft mask: full at the centre, blended towards
        // the rim (red stays full, green and blue fall equally).
        for (const auto& [x, y] : u) {
            EXPECT_TRUE(std::abs(x - 8) <= 3 && std::abs(y - 8) <= 3) << x << "," << y;
            const UInt32 f = nachher[size_t(y) * kW + x];
            EXPECT_EQ(f >> 16, 0xFFu);
            EXPECT_EQ((f >> 8) & 0xFF, f & 0xFF);
        }
        EXPECT_EQ(nachher[8 * kW + 8], kRot);
        EXPECT_EQ(b->Undoindex, stufen + 1);

        b->Werkzeugcode = 26;
        vorher = nachher;
        stufen = b->Undoindex;
        Ziehen(b, 20, 20, 20, 20, 1);
        nachher = Pixel(b);
        u = Unterschied(vorher, nachher);
        EXPECT_TRUE(u.count({20, 20}));
        for (const auto& [x, y] : u) {
            EXPECT_TRUE(std::abs(x - 20) <= 4 && std::abs(y - 20) <= 4) << x << "," << y;
            EXPECT_LT(nachher[size_t(y) * kW + x] >> 16, 0xFFu);
        }
        EXPECT_EQ(b->Undoindex, stufen + 1);

        b->Werkzeugcode = 24;
        vorher = nachher;
        stufen = b->Undoindex;
        Ziehen(b, 26, 22, 30, 22, 2);
        u = Unterschied(vorher, Pixel(b));
        for (const auto& [x, y] : u) EXPECT_TRUE(x >= 26 - 4 && x <= 30 + 4 && std::abs(y - 22) <= 4) << x << "," << y;
        EXPECT_EQ(b->Undoindex, stufen + 1);
    }
}

// An option-click with the stamp in image B clears the source point of image
// A; stamping in A then copies B's pixels, and a second drag starts again
// at the same source point.
TEST_F(PaintingTools, TheStampCopiesFromTheImageWhoseSourcePointIsSet) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Editstampsize = 2;
    p.Editstampsmoothness = 0;
    p.Editusestampedasmaster = 0;
    Bildrec* a = Bild(1.0);
    a->Werkzeugcode = 22;
    Ziehen(a, 32, 22, 32, 22, 1, optionKey);
    ASSERT_EQ(a->Stempelquellex, 32);
    // B: green, with a blue pixel at its source point.
    Bildrec* b = MakeImage(415, 315, kW, kH, 1.0, [](SInt32 x, SInt32 y) {
        return x == 5 && y == 5 ? pvtest::Rgb8(0, 0, 255) : pvtest::Rgb8(0, 255, 0);
    });
    Bildoffsetsueberpruefen(b, false);
    b->Werkzeugcode = 22;
    Ziehen(b, 5, 5, 5, 5, 1, optionKey);
    EXPECT_EQ(b->Stempelquellex, 5);
    EXPECT_EQ(b->Stempelquelley, 5);
    EXPECT_EQ(a->Stempelquellex, -1);
    EXPECT_EQ(a->Stempelquelley, -1);
    const Pixelbild bvorher = Pixel(b);
    for (const SInt32 x : {8, 20}) {
        SCOPED_TRACE(x);
        Ziehen(a, x, 8, x, 8, 1);
        const Pixelbild nachher = Pixel(a);
        EXPECT_EQ(nachher[8 * kW + x], kBlau);  // B's source pixel at the press point
        // The brush of radius 2 without smoothness copies its inner 2 x 2.
        EXPECT_EQ(nachher[8 * kW + x - 1], kGruen);
        EXPECT_EQ(nachher[7 * kW + x - 1], kGruen);
        EXPECT_EQ(nachher[7 * kW + x], kGruen);
        EXPECT_EQ(nachher[8 * kW + x + 1], kWeiss);
    }
    EXPECT_EQ(Pixel(b), bvorher);  // the source image is only read
    EXPECT_EQ(b->Stempelquellex, 5);

    // With "use stamped as master" the image's own pixels are read from a
    // copy made at the press.
    p.Editusestampedasmaster = 1;
    Ziehen(a, 32, 22, 32, 22, 1, optionKey);
    EXPECT_EQ(b->Stempelquellex, -1);
    Ziehen(a, 12, 12, 12, 12, 1);
    EXPECT_EQ(Pixel(a)[12 * kW + 12], kRot);
}

// The stamp without any source point says so and changes nothing.
TEST_F(PaintingTools, StampWithoutSourceChangesNothing) {
    Bildrec* b = Bild(1.0);
    b->Werkzeugcode = 22;
    const Pixelbild vorher = Pixel(b);
    const SInt32 stufen = b->Undoindex;
    Ziehen(b, 8, 8, 12, 8);
    EXPECT_TRUE(Unterschied(vorher, Pixel(b)).empty());
    EXPECT_EQ(b->Undoindex, stufen);
}

// Colour sampling: 16-bit 0x7FFF reads white; 32 bits read bytes 1 to 3;
// a radius averages the square with edge pixels standing in outside; the
// indexed depths give the pixel's own index whatever the radius.
TEST_F(PaintingTools, ColourSamplingAtEveryDepth) {
    Bildrec* b = Bild(1.0);
    SInt16 index = 7;
    RGBColor c{};
    ASSERT_TRUE(Punktfarbeholen(b, 30, 20, index, c, 1));
    EXPECT_EQ(c.red, 0xFFFF);
    EXPECT_EQ(c.green, 0);
    EXPECT_EQ(index, 7);  // left alone for deep images
    // At the block's top-left corner with radius 2: 4 of 9 pixels are red.
    ASSERT_TRUE(Punktfarbeholen(b, 28, 18, index, c, 2));
    EXPECT_EQ(c.red >> 8, 255);
    EXPECT_EQ(c.green >> 8, 255 * 5 / 9);
    // The corner pixel (0, 0) with radius 3: every sample is white.
    ASSERT_TRUE(Punktfarbeholen(b, -5, -5, index, c, 3));
    EXPECT_EQ(c.blue, 0xFFFF);

    GWorldPtr sechzehn = nullptr;
    ASSERT_EQ(PrvNewGWorld(&sechzehn, 4, 4, 16, nullptr), 0);
    {
        pv::bridges::GWorldLock sperre(sechzehn);
        auto* p = reinterpret_cast<UInt8*>(PrvGetBaseAddr(sechzehn));
        p[0] = 0x7F, p[1] = 0xFF;               // white
        p[2] = 0x7C, p[3] = 0x00;               // red
    }
    std::swap(b->Bildgworld, sechzehn);
    b->Bildtiefe = 16;
    ASSERT_TRUE(Punktfarbeholen(b, 0, 0, index, c, 1));
    EXPECT_EQ(c.red, 0xFFFF);
    EXPECT_EQ(c.green, 0xFFFF);
    ASSERT_TRUE(Punktfarbeholen(b, 1, 0, index, c, 1));
    EXPECT_EQ(c.red, 0xFFFF);
    EXPECT_EQ(c.blue, 0);
    std::swap(b->Bildgworld, sechzehn);
    b->Bildtiefe = 32;
    PrvDisposeGWorld(&sechzehn);
}

// The brush mask: radius 1 gives a 2 x 2 mask in grey 0; a larger one is
// white at its corners and black at its centre; the odd variant is two
// pixels larger.
TEST_F(PaintingTools, BrushMask) {
    struct Fall {
        SInt32 radius;
        bool ungerade;
        SInt32 seite;
    };
    for (const Fall f : {Fall{1, false, 2}, Fall{5, false, 10}, Fall{5, true, 12}}) {
        GWorldPtr maske = nullptr;
        CTabHandle tabelle = nullptr;
        ASSERT_EQ(Stempelmaskeerzeugen(maske, tabelle, f.radius, f.ungerade, 30), noErr);
        SInt32 w = 0, h = 0;
        PrvGetGWorldSize(maske, &w, &h);
        EXPECT_EQ(w, f.seite);
        EXPECT_EQ(h, f.seite);
        {
            pv::bridges::GWorldLock sperre(maske);
            const auto* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(maske));
            const SInt32 z = PrvGetRowBytes(maske);
            const SInt32 mitte = f.radius + (f.ungerade ? 1 : 0);
            if (f.radius == 1) {
                for (SInt32 i = 0; i < 4; ++i) EXPECT_EQ(p[(i / 2) * z + i % 2], 0) << i;
            } else {
                EXPECT_EQ(p[0], 255);
                EXPECT_EQ(p[mitte * z + mitte], 0);
                EXPECT_GT(p[mitte * z + mitte - f.radius + 1], p[mitte * z + mitte - 1]);
            }
        }
        PrvDisposeGWorld(&maske);
        DisposeHandle(reinterpret_cast<Handle>(tabelle));
    }
}

}  // namespace
