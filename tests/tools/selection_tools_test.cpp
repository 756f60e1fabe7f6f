// The selection model and the tools that make and move selections: window
// and image coordinates at any zoom, setting, uniting, copying and writing
// back selections (also when moved partly off the image), the marquee drag
// at 100, 200 and 50 % judged against ImageMagick's crop, the marching ants
// on the selection's edges, polygons judged against ImageMagick's polygon
// fill, the hand tool across a large image, and moving a floating selection
// with the keys as one undo level.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "../support/external_tools.h"
#include "../windows/window_frame_support.h"
#include "bridges/PrvGWorld.h"
#include "effects/Undo.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Controls.h"
#include "records/Globals.h"
#include "shell/ImageKeys.h"
#include "support/recording_port.h"
#include "support/settings_state.h"
#include "tools/TextTool.h"
#include "windows/CloseImage.h"
#include "tools/Marquee.h"
#include "tools/PointerHand.h"
#include "tools/Polygon.h"
#include "tools/RubberBand.h"
#include "tools/Selection.h"
#include "tools/WindowClick.h"
#include "windows/ImageDrawing.h"
#include "windows/ImageScrolling.h"
#include "windows/SelectionEnd.h"
#include "windows/SelectionMarquee.h"

namespace {

using pvtest::Rgb8;

// The channels wrap at 256, so the pixel at (30, 20) is red 210, green 100 and blue 600 & 255 =
// 88. Red steps by 7 per column and green by 5 per row, so a copy shifted by one pixel shows up at
// once. Column x + 256 looks just like column x, which matters for images 300 pixels wide: a shift
// of exactly 256 would go unseen.
RGBColor Muster(SInt32 x, SInt32 y) { return Rgb8((x * 7) & 255, (y * 5) & 255, (x * y) & 255); }

// The 0x00RRGGBB of a 32-bit buffer's pixel.
UInt32 Farbe(GWorldPtr gw, SInt32 x, SInt32 y) {
    // The lock has to span the read, since the base address is used until the return. Rows are
    // stepped by the buffer's own row bytes, not by width times 4, and byte 0 of the pixel is
    // skipped. There is no bounds check, so x and y must lie inside the buffer.
    pv::bridges::GWorldLock lock(gw);
    const auto* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw)) + y * PrvGetRowBytes(gw) + x * 4;
    return UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3];
}

// Sets a rectangular selection through the general region call. The region starts at 0, 0 because
// a selection's region is relative to its rectangle, not to the image. The final true unites it
// with a selection already there. The region is disposed here, so it stays the caller's own.
void Auswahlsetzen(Bildrec* b, SInt32 l, SInt32 t, SInt32 r, SInt32 u) {
    RgnHandle rgn = NewRgn();
    SetRectRgn(rgn, 0, 0, short(r - l), short(u - t));
    Pvsetselection(b, l, t, r, u, rgn, true);
    DisposeRgn(rgn);
}

class SelectionTools : public pvtest::WindowFrameTest {
    // As a member this is built before SetUp changes the settings and destroyed after TearDown has
    // run, so both work on the test's values.
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void SetUp() override {
        WindowFrameTest::SetUp();
        // These key flags are globals and would otherwise carry over from an earlier test. The
        // tools get their modifiers from what a test passes.
        Apfel_taste = Shift_taste = Alt_taste = Ctrl_taste = false;
        Parameterrec& p = *G_origingParameterPtr;
        // A neutral starting point: no undo level kept for a new selection, a free marquee format,
        // no scaling and no grid. The exact corners expected below hold on this basis, and tests
        // that need one of these settings switch it on themselves.
        p.Editremoveselection = 0;
        p.Editselectionformatkind = 0;
        p.Scaleafterselection = 0;
        p.Editgridactive = 0;
        p.Losslessjpegcropping = 0;
        p.Editdisabledoubleclickforcrop = 1;
        p.Editcopymoveup = 0;
    }
    void TearDown() override {
        // Done before the base class's TearDown because it still reaches the masks and undo levels
        // through the image records in made_.
        for (Bildrec* b : made_) {
            PrvDisposeGWorld(&b->Markierungsmaske);
            Undofreecomplete(b);
        }
        WindowFrameTest::TearDown();
    }
    // A w x h image of the test pattern in the 415 x 315 window at the zoom,
    // its offsets set as the window lays them out.
    Bildrec* Bild(SInt32 w, SInt32 h, double zoom) {
        Bildrec* b = MakeImage(415, 315, w, h, zoom, Muster);
        Bildoffsetsueberpruefen(b, false);
        return b;
    }
    // Presses at `from`, drags to `to` (window points) and hands the press to
    // the routine, as the click dispatch does.
    template <typename Fn>
    void Ziehen(Bildrec* b, Point from, Point to, Fn routine, int steps = 4, EventModifiers modifiers = 0) {
        // The whole gesture is simulated before the routine starts. GetNextEvent with mDownMask
        // takes just the press out of the queue, and the routine then follows the rest of the drag
        // itself. Calling the routine first would leave it without a mouse to track.
        pv::ui::driver::Drag(Global(b, from.h, from.v), Global(b, to.h, to.v), modifiers, steps);
        EventRecord e{};
        // A failure here leaves this helper but not the test that called it, so the caller's own
        // checks still run after it.
        ASSERT_TRUE(GetNextEvent(mDownMask, &e));
        // GlobalToLocal converts by the current port, so the image's window has to be made current
        // first. Otherwise the point would be relative to some other window.
        SetPortWindowPort(b->Bildfenster);
        Point local = e.where;
        GlobalToLocal(&local);
        routine(local, e);
        // Drops whatever the routine did not consume, so that the next drag does not pick up a
        // stale event as its press.
        FlushEvents(everyEvent, 0);
    }
};

// ---- Coordinates

TEST_F(SelectionTools, WindowAndImageCoordinatesAgreeAtEveryZoom) {
    // The offsets are set by hand here instead of by the window layout, so each expected pixel can
    // be worked out as source offset + floor((window point - 16) / zoom).
    Bildrec* b = Image(1000, 1000, 2.0);
    b->Srcoffsetx = 10;
    b->Srcoffsety = 20;
    b->Destoffsetx = b->Destoffsety = 16;
    b->Werkzeugleistenhoehe = 0;
    struct Case {
        double zoom;
        Point window;  // v, h
        SInt32 x, y;
    };
    // At 200 % window h 17 gives (17 - 16) / 2 = 0.5, so pixel 10 + 0 = 10, and h 18 gives pixel
    // 11. At 50 % h 21 gives 5 / 0.5 = 10, so pixel 20. For h 15 the quotient is -0.5 and must
    // round down to -1, giving 9; rounding towards zero would give 10 and make that pixel twice as
    // wide as the others.
    const Case cases[] = {
        {2.0, {16, 17}, 10, 20}, {2.0, {18, 18}, 11, 21}, {0.5, {16, 21}, 20, 20},
        {2.0, {16, 15}, 9, 20},  // left of the content origin: the pixel before the first shown
    };
    for (const Case& c : cases) {
        b->Zoomfaktorx = b->Zoomfaktory = c.zoom;
        SInt32 x = 0, y = 0;
        Punktingrafikumrechnenxyohnecheck(b, c.window, x, y);
        EXPECT_EQ(x, c.x) << c.zoom << " " << c.window.h;
        EXPECT_EQ(y, c.y) << c.zoom << " " << c.window.v;
    }
    // With nothing scrolled away, h 10 lies 6 points left of the content, which at the last zoom
    // of 2 is pixel -3. The unchecked conversion passes the negative value on, while the checked
    // one holds it at 0.
    b->Srcoffsetx = 0;
    Point links{16, 10};
    SInt32 x = 0, y = 0;
    Punktingrafikumrechnenxyohnecheck(b, links, x, y);
    EXPECT_LT(x, 0);
    Punktingrafikumrechnenxy(b, links, x, y);
    EXPECT_EQ(x, 0);

    // At zooms that do not divide evenly every window point falls in the
    // span of the pixel it converts to: the pixel's left edge at or before
    // it, the next pixel's left edge after it.
    for (double zoom : {1.0 / 3, 2.0 / 3, 1.5, 0.3, 1.1, 7.0 / 3}) {
        // The two conversions must round in matching directions. At 150 % pixel 1 starts at 16 +
        // 1.5 = 17.5, and window point 17 still belongs to pixel 0. The edge therefore has to come
        // back as 18: with 17 the span of pixel 0 would end before the point it contains. Points 0
        // to 15 test the same for pixels left of the image.
        b->Zoomfaktorx = b->Zoomfaktory = zoom;
        for (short h = 0; h < 400; ++h) {
            Punktingrafikumrechnenxyohnecheck(b, Point{16, h}, x, y);
            SInt32 l = 0, r = 0, v = 0;
            Grafikinbildschirmumrechnen(b, x, 0, l, v);
            Grafikinbildschirmumrechnen(b, x + 1, 0, r, v);
            ASSERT_LE(l, h) << zoom << " " << h;
            ASSERT_GT(r, h) << zoom << " " << h;
        }
    }
}

// ---- Setting, copying and writing back

TEST_F(SelectionTools, SettingUnitingAndRectangularSelections) {
    Bildrec* b = Image(400, 300, 1.0);
    // Two separate 10 x 10 squares. Their common frame runs from 50, 100 to 110, 130, so after
    // uniting, the first square sits at 50, 0 and the second at 0, 20 within the region.
    Auswahlsetzen(b, 100, 100, 110, 110);
    Auswahlsetzen(b, 50, 120, 60, 130);
    // A reference into the image record, so it shows the current rectangle after each later call
    // in this test as well.
    const PrvLongRect& m = b->Markierungsrect;
    EXPECT_EQ((std::vector<SInt32>{m.left, m.top, m.right, m.bottom}), (std::vector<SInt32>{50, 100, 110, 130}));
    EXPECT_FALSE(b->Markierungrechteckig);
    EXPECT_TRUE(PtInRgn(Point{5, 55}, b->Markierungsregion)) << "the first square, moved right by 50";
    EXPECT_TRUE(PtInRgn(Point{25, 5}, b->Markierungsregion)) << "the second, moved down by 20";
    // This point is inside the common frame but in neither square, so the region is a true union
    // and not the filled frame.
    EXPECT_FALSE(PtInRgn(Point{5, 5}, b->Markierungsregion));

    struct Case {
        SInt32 l, t, r, u;
        bool selected;
        SInt32 el, et, er, eu;
    };
    const Case cases[] = {
        {30, 40, 10, 20, true, 10, 20, 30, 40},        // corners in reverse order
        {-20, -10, 50, 60, true, 0, 0, 50, 60},        // cut to the image
        {500, 10, 600, 20, false, 0, 0, 0, 0},         // wholly outside
        {10, 10, 10, 50, false, 0, 0, 0, 0},           // no width
    };
    for (const Case& c : cases) {
        // Makes sure something is selected before each case. A refused rectangle must then be seen
        // to clear the old selection, and an accepted one to replace it, because a union would
        // still reach back to 1, 1.
        Auswahlsetzen(b, 1, 1, 2, 2);
        Quadratischemarkierung(b, c.l, c.t, c.r, c.u, false);
        ASSERT_EQ(b->Markierungsregion != nullptr, c.selected) << c.l;
        EXPECT_EQ(b->Markierungvorhanden != 0, c.selected);
        if (!c.selected) continue;
        EXPECT_TRUE(b->Markierungrechteckig);
        EXPECT_EQ((std::vector<SInt32>{m.left, m.top, m.right, m.bottom}),
                  (std::vector<SInt32>{c.el, c.et, c.er, c.eu}));
        const Parameterrec& p = *G_origingParameterPtr;
        // The remembered selection is stored as position and size, after sorting and cutting. The
        // first case leaves 10, 20, 20, 20 and the second 0, 0, 50, 60.
        EXPECT_EQ((std::vector<SInt32>{p.Editlastselectionx, p.Editlastselectiony, p.Editlastselectionw,
                                       p.Editlastselectionh}),
                  (std::vector<SInt32>{c.el, c.et, c.er - c.el, c.eu - c.et}));
    }
    // The last case has left nothing selected, so this also runs the removal on an image without a
    // selection.
    Markierungloeschen(b, true, false);
}

// Follows one selection through the copy and return pair. Pvgetselectiondata either makes new
// buffers and sets kopie, or hands out those of a floating selection. The same kopie has to go
// back into Pvreturnselectiondata, which uses it to tell buffers to release from buffers to leave
// alone.
TEST_F(SelectionTools, CopiesAreWhiteOutsideTheMaskAndTheImageAndWriteBackOnlyInside) {
    Bildrec* b = Bild(40, 30, 1.0);
    // A triangle-free L shape: the rectangle 30, 20 - 50, 40 (half off the
    // image) without its top-right quarter.
    RgnHandle rgn = NewRgn();
    RgnHandle ecke = NewRgn();
    // The L is built relative to the selection's own corner. Since the image ends at 40, 30, just
    // the part from 0, 0 to 10, 10 of it lies on the image.
    SetRectRgn(rgn, 0, 0, 20, 20);
    SetRectRgn(ecke, 10, 0, 20, 10);
    DiffRgn(rgn, ecke, rgn);
    Pvsetselection(b, 30, 20, 50, 40, rgn, false);
    DisposeRgn(rgn);
    DisposeRgn(ecke);

    GWorldPtr puffer = nullptr, alpha = nullptr;
    bool kopie = false;
    // Both buffers go in as null and no mask exists, so alpha stays null. The copy belongs to this
    // test until it is handed back.
    ASSERT_TRUE(Pvgetselectiondata(b, puffer, alpha, kopie));
    ASSERT_TRUE(kopie);
    EXPECT_EQ(alpha, nullptr);
    SInt32 w = 0, h = 0;
    // The copy has the full size of the selection rectangle, including the half off the image, so
    // buffer coordinates are image coordinates minus 30, 20 throughout.
    PrvGetGWorldSize(puffer, &w, &h);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 20);
    // RGBColor holds 16 bits per channel; the high bytes are packed the way Farbe returns a pixel.
    const auto bild = [&](SInt32 x, SInt32 y) {
        const RGBColor c = Muster(x, y);
        return UInt32(c.red >> 8) << 16 | UInt32(c.green >> 8) << 8 | (c.blue >> 8);
    };
    // Buffer 0, 0 is image 30, 20 and buffer 9, 9 is image 39, 29, the last pixel of the image.
    // Buffer 5, 15 would be image row 35 of 30, so it lies in the mask but has no image behind it.
    EXPECT_EQ(Farbe(puffer, 0, 0), bild(30, 20));
    EXPECT_EQ(Farbe(puffer, 9, 9), bild(39, 29));
    EXPECT_EQ(Farbe(puffer, 5, 15), 0xFFFFFFu) << "below the image";
    EXPECT_EQ(Farbe(puffer, 15, 5), 0xFFFFFFu) << "outside the mask";

    // Paint the copy black and write it back: only the masked part inside
    // the image changes.
    {
        // The block ends the lock before the buffer is handed back below. The + 1 and the count of
        // 3 blacken the colour bytes and leave the pixel's first byte as it was.
        pv::bridges::GWorldLock lock(puffer);
        auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(puffer));
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) std::fill_n(basis + y * PrvGetRowBytes(puffer) + x * 4 + 1, 3, 0);
    }
    // With true as the last argument the pixels go into the image. The buffer is released too and
    // the pointer set to null, so it can be passed in afresh below.
    Pvreturnselectiondata(b, puffer, alpha, kopie, true);
    EXPECT_EQ(puffer, nullptr);
    EXPECT_TRUE(b->Bildveraendert);
    EXPECT_EQ(Farbe(b->Bildgworld, 30, 20), 0u);
    EXPECT_EQ(Farbe(b->Bildgworld, 39, 29), 0u);
    // The direct neighbours to the left of and above the selection must still show the pattern.
    EXPECT_EQ(Farbe(b->Bildgworld, 29, 20), bild(29, 20));
    EXPECT_EQ(Farbe(b->Bildgworld, 30, 19), bild(30, 19));

    // A selection moved wholly off the image copies nothing and writes
    // nothing back.
    PrvOffsetLongRect(&b->Markierungsrect, 500, 500);
    ASSERT_TRUE(Pvgetselectiondata(b, puffer, alpha, kopie));
    EXPECT_EQ(Farbe(puffer, 0, 0), 0xFFFFFFu);
    Pvreturnselectiondata(b, puffer, alpha, kopie, true);
    EXPECT_EQ(Farbe(b->Bildgworld, 30, 20), 0u);

    // A floating selection hands out its own buffers.
    PrvOffsetLongRect(&b->Markierungsrect, -500, -500);
    // Passing the record's own fields as the output makes the selection float: the fresh copy now
    // hangs on the image record itself.
    ASSERT_TRUE(Pvgetselectiondata(b, b->Markierungsgworld, b->Markierungsmaske, kopie));
    GWorldPtr eigen = nullptr;
    ASSERT_TRUE(Pvgetselectiondata(b, eigen, alpha, kopie));
    EXPECT_FALSE(kopie);
    EXPECT_EQ(eigen, b->Markierungsgworld);
    // With kopie false this must leave the buffers alone, because the record still owns them. They
    // go when the selection is removed, which the checks after it confirm.
    Pvreturnselectiondata(b, eigen, alpha, kopie, false);
    EXPECT_NE(b->Markierungsgworld, nullptr);
    Markierungloeschen(b, false, false);
    EXPECT_EQ(b->Markierungsgworld, nullptr);
    EXPECT_EQ(b->Markierungsregion, nullptr);
}

// ---- Keys and snapping

TEST_F(SelectionTools, ArrowKeysMoveTheFrameOrAnEdge) {
    Bildrec* b = Image(400, 300, 1.0);
    struct Case {
        SInt16 key;
        bool shift, control, option;
        SInt32 step;
        PrvLongRect start, end;
    };
    // Shift moves the right or bottom edge and Control the left or top one; with both or neither
    // the whole frame moves. The key codes are the Mac's virtual ones: 123 left, 124 right, 125
    // down. In the first row the right edge goes from 20 to 21 while the left stays at 10. The
    // sixth row would shrink a frame one pixel wide to nothing and so leaves it unchanged.
    const Case cases[] = {
        {124, true, false, false, 1, {10, 10, 20, 20}, {10, 10, 21, 20}},
        {124, false, true, false, 1, {10, 10, 20, 20}, {11, 10, 20, 20}},
        {124, true, true, false, 1, {10, 10, 20, 20}, {11, 10, 21, 20}},
        {124, false, false, false, 1, {10, 10, 20, 20}, {11, 10, 21, 20}},
        {125, false, false, false, 10, {10, 10, 20, 20}, {10, 20, 20, 30}},
        {123, true, false, false, 1, {0, 10, 1, 20}, {0, 10, 1, 20}},     // right edge would reach the left one
        {123, false, false, true, 1, {0, 10, 20, 20}, {0, 10, 20, 20}},   // left edge stays at 0
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh frame, so a move does not build on the one before.
        Quadratischemarkierung(b, c.start.left, c.start.top, c.start.right, c.start.bottom, false);
        Markierungverschieben(b, c.key, c.shift, c.control, c.option, c.step);
        ASSERT_NE(b->Markierungsregion, nullptr);
        const PrvLongRect& m = b->Markierungsrect;
        EXPECT_EQ((std::vector<SInt32>{m.left, m.top, m.right, m.bottom}),
                  (std::vector<SInt32>{c.end.left, c.end.top, c.end.right, c.end.bottom}))
            << c.key << c.shift << c.control << c.option;
    }
    Markierungloeschen(b, true, false);

    G_origingParameterPtr->Editgridactive = 1;
    G_origingParameterPtr->Editgridx = G_origingParameterPtr->Editgridy = 8;
    // Values go to the nearest multiple of 8, with halves rounding up: 3 becomes 0, 4 becomes 8,
    // and 12, halfway between 8 and 16, becomes 16. The result is then held to the image's width,
    // so 500 ends at 400. Snapaufmcu changes its arguments in place.
    for (auto [in, out] : {std::pair{3, 0}, {4, 8}, {12, 16}, {399, 400}, {500, 400}}) {
        SInt32 x = in, y = 0;
        Snapaufmcu(x, y, b);
        EXPECT_EQ(x, out) << in;
    }
}

// ---- The marquee drag

void Alsppm(GWorldPtr gw, SInt32 w, SInt32 h, const std::string& datei) {
    // Writes a binary PPM: a short text header, then three bytes per pixel without row padding.
    // The files are later compared byte for byte with ImageMagick's, so the header's spacing
    // counts as much as the pixels. The stream closes on return, so the file is complete before
    // another program reads it.
    std::ofstream out(datei, std::ios::binary);
    out << "P6\n" << w << " " << h << "\n255\n";
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) {
            const UInt32 c = Farbe(gw, x, y);
            const char rgb[3] = {char(c >> 16), char(c >> 8), char(c)};
            out.write(rgb, 3);
        }
}

TEST_F(SelectionTools, MarqueeDragSelectsExactlyThePixelsUnderItAtEachZoom) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    pvtest::FileSandbox box;
    Parameterrec& p = *G_origingParameterPtr;
    p.Editshowselectionframe = 1;
    p.Markierungsrahmen = 1;
    p.Editshowanchor = 0;
    struct Case {
        double zoom;
        Point from, to;  // window points (v, h)
    };
    // Window points from the content origin.
    const Case cases[] = {{1.0, {20, 30}, {90, 130}}, {2.0, {21, 31}, {91, 131}}, {0.5, {20, 30}, {90, 130}}};
    // At 200 % the drag starts and ends in the middle of a magnified pixel: columns 31 / 2 = 15 to
    // 131 / 2 = 65 make 50 pixels, rows 10 to 45 make 35. At 50 % the drag covers 60 to 260 and 40
    // to 180, so 200 x 140 pixels. The image's source offset is added to these.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        Bildrec* b = Bild(300, 250, c.zoom);
        SelectWindow(b->Bildfenster);
        Fensterinhaltzeichnen(b, false);
        b->Werkzeugcode = 3;
        const Point from{short(b->Destoffsety + c.from.v), short(b->Destoffsetx + c.from.h)};
        const Point to{short(b->Destoffsety + c.to.v), short(b->Destoffsetx + c.to.h)};
        Ziehen(b, from, to, [&](Point local, const EventRecord& e) {
            Werkzeugmarkieren(b, local, 3, e, false, false, false, false);
        });
        ASSERT_NE(b->Markierungsregion, nullptr);
        // The image pixels under the drag: the press's pixel to the pixel
        // before the release's.
        auto pixel = [&](SInt32 d, SInt32 origin, SInt32 offset) {
            // Worked out here independently of the program's own conversion, so an error in that
            // conversion cannot cancel itself out in the check.
            return SInt32(std::floor((d - origin) / c.zoom)) + offset;
        };
        const SInt32 l = pixel(from.h, b->Destoffsetx, b->Srcoffsetx), t = pixel(from.v, b->Destoffsety, b->Srcoffsety);
        const SInt32 r = pixel(to.h, b->Destoffsetx, b->Srcoffsetx), u = pixel(to.v, b->Destoffsety, b->Srcoffsety);
        const PrvLongRect& m = b->Markierungsrect;
        // Right and bottom are exclusive: the pixel under the release is not part of the
        // selection.
        ASSERT_EQ((std::vector<SInt32>{m.left, m.top, m.right, m.bottom}), (std::vector<SInt32>{l, t, r, u}));

        // Its pixels equal ImageMagick's crop of the same rectangle.
        GWorldPtr puffer = nullptr, alpha = nullptr;
        bool kopie = false;
        ASSERT_TRUE(Pvgetselectiondata(b, puffer, alpha, kopie));
        const std::string quelle = box.Path("bild.ppm"), ausschnitt = box.Path("crop.ppm"), unser = box.Path("ours.ppm");
        Alsppm(b->Bildgworld, 300, 250, quelle);
        Alsppm(puffer, r - l, u - t, unser);
        // ImageMagick's order is width x height + left + top, so the drag at 100 % becomes
        // 100x70+30+20.
        const std::string geometrie =
            std::to_string(r - l) + "x" + std::to_string(u - t) + "+" + std::to_string(l) + "+" + std::to_string(t);
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, quelle, "-crop", geometrie, "+repage", ausschnitt}));
        std::string unterschied;
        // Run just for its count of differing pixels, which goes into the failure message. Its
        // exit status is not looked at; the byte comparison in the next statement decides.
        pvtool::Programm({"/usr/bin/compare", "-metric", "AE", unser, ausschnitt, "null:"}, unterschied);
        EXPECT_EQ(pvtool::Lesen(unser), pvtool::Lesen(ausschnitt)) << unterschied;
        // The false gives the copy back without writing it into the image.
        Pvreturnselectiondata(b, puffer, alpha, kopie, false);

        // The marching ants lie on the selection's edges in the window.
        Fensterinhaltzeichnen(b, false);
        const Rect f = Fensterrechteck(b, m.left, m.top, m.right, m.bottom);
        // Records the window around the frame with a margin of 3 points, so that ants drawn beside
        // the edges are caught as well as those on them.
        std::vector<RGBColor> vorher;
        for (short v = short(f.top - 3); v < f.bottom + 3; ++v)
            for (short h = short(f.left - 3); h < f.right + 3; ++h) vorher.push_back(Pixel(b->Bildfenster, h, v));
        Bildmarkierung(b);
        int aufkante = 0, anders = 0;
        std::size_t i = 0;
        // This pass must visit the points in the same order as the one that filled vorher. The
        // index is advanced in the loop header, so the continue for unchanged points does not put
        // the two out of step.
        for (short v = short(f.top - 3); v < f.bottom + 3; ++v)
            for (short h = short(f.left - 3); h < f.right + 3; ++h, ++i) {
                if (pvtest::SameColor(Pixel(b->Bildfenster, h, v), vorher[i])) continue;
                // The frame is half open, so its last column is right - 1 and its last row bottom
                // - 1.
                const bool kante = ((h == f.left || h == f.right - 1) && v >= f.top && v < f.bottom) ||
                                   ((v == f.top || v == f.bottom - 1) && h >= f.left && h < f.right);
                (kante ? aufkante : anders)++;
            }
        // The ants are a broken line, so not each edge point changes. At 100 % the frame is 100
        // wide, and more than 50 changed points are required out of the 336 on its outline.
        EXPECT_GT(aufkante, (f.right - f.left) / 2) << "ants drawn";
        EXPECT_EQ(anders, 0) << "ants only on the edges";
        Markierungloeschen(b, true, false);
    }
}

// ---- Polygons

// The polygon's mask as ImageMagick fills it, 1 for inside.
std::vector<UInt8> Imagemagickpolygon(pvtest::FileSandbox& box, SInt32 w, SInt32 h, const std::vector<Point>& ecken) {
    std::string punkte = "polygon";
    // QuickDraw points hold v before h, whereas ImageMagick wants x,y, so the members are swapped
    // over here.
    for (const Point& e : ecken) punkte += " " + std::to_string(e.h) + "," + std::to_string(e.v);
    const std::string datei = box.Path("poly.pgm");
    // An empty result stands for failure. The caller checks the size before indexing, so a failed
    // run ends the test instead of reading past the end.
    if (!pvtool::Ausfuehren({pvtool::kConvert, "-size", std::to_string(w) + "x" + std::to_string(h), "xc:black",
                             "-fill", "white", "-stroke", "none", "+antialias", "-draw", punkte, "-depth", "8",
                             "pgm:" + datei}))
        return {};
    const std::vector<UInt8> roh = pvtool::Lesen(datei);
    if (roh.size() < std::size_t(w * h)) return {};
    // The text header's length varies, so the pixels are taken from the end of the file: at one
    // byte per pixel, the last 70 * 55 = 3850 bytes for the shapes used here.
    std::vector<UInt8> maske(roh.end() - w * h, roh.end());
    for (UInt8& m : maske) m = m > 127;
    return maske;
}

// A marquee drag keeps the chosen format's proportions: the wider side of
// the drag sets the other. A drag of 100 x 70 pixels from (30, 20).
TEST_F(SelectionTools, MarqueeDragKeepsTheChosenFormatsProportions) {
    Parameterrec& p = *G_origingParameterPtr;
    struct Case {
        SInt32 kind, scale, sw, sh;
        SInt32 bottom;
    };
    // The drag is 100 wide, and the height follows with its fraction dropped: 100 * 2 / 3 = 66,
    // 100 * 2 / 8 = 25, 100 * 250 / 300 = 83. The right edge stays at 130, so the table needs just
    // the bottom. In the last row the scale size 400 x 100 gives 25 as well.
    const Case cases[] = {
        {0, 0, 0, 0, 90},        // free
        {20, 0, 0, 0, 20 + 66},  // the first of one's own ratios, 3 : 2
        {23, 0, 0, 0, 20 + 25},  // the last, 8 : 2
        {18, 0, 0, 0, 20 + 83},  // the image's own, 300 : 250
        {0, 1, 400, 100, 20 + 25},  // "scale after selection" 400 x 100 goes first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind * 10 + c.scale);
        p.Editselectionformatkind = c.kind;
        p.Scaleafterselection = c.scale;
        p.Scaleafterselectionwidth = c.sw;
        p.Scaleafterselectionheight = c.sh;
        // Kind 20 reads the first pair of ratio settings and kind 23 the last one. They are set in
        // each pass, but matter just for those two rows.
        p.Editselarrx0 = 3;
        p.Editselarry0 = 2;
        p.Editselarrx3 = 8;
        p.Editselarry3 = 2;
        Bildrec* b = Bild(300, 250, 1.0);
        SelectWindow(b->Bildfenster);
        b->Werkzeugcode = 3;
        const Point from{short(b->Destoffsety + 20), short(b->Destoffsetx + 30)};
        const Point to{short(b->Destoffsety + 90), short(b->Destoffsetx + 130)};
        Ziehen(b, from, to, [&](Point local, const EventRecord& e) {
            Werkzeugmarkieren(b, local, 3, e, false, false, false, false);
        });
        const PrvLongRect& m = b->Markierungsrect;
        // The fixed left and top of 30, 20 hold because the whole image fits in the window at 100
        // %, so its source offset is 0.
        EXPECT_EQ((std::vector<SInt32>{m.left, m.top, m.right, m.bottom}), (std::vector<SInt32>{30, 20, 130, c.bottom}));
        Markierungloeschen(b, true, false);
    }
}

// A polygon being drawn comes back with every redraw of the window: its
// edges from vertex to vertex.
TEST_F(SelectionTools, APolygonInProgressIsRedrawnWithItsEdges) {
    Bildrec* b = Bild(70, 55, 2.0);
    b->Werkzeugcode = 6;
    EventRecord e{};
    const Point ecken[3] = {{5, 10}, {50, 60}, {45, 5}};  // (v, h) image pixels
    std::vector<Point> fenster;
    for (const Point& p : ecken) {
        SInt32 h = 0, v = 0;
        // Each vertex is converted from image to window before it is clicked, and the window point
        // is kept, because the lines recorded later are in window coordinates.
        Grafikinbildschirmumrechnen(b, p.h, p.v, h, v);
        Werkzeugpolygonauswahl(b, Point{short(v), short(h)}, e);
        fenster.push_back(Point{short(v), short(h)});
    }
    ASSERT_EQ(b->Polygonpunktanzahl, 3);
    pvtest::RecordingPort port(10, 10);
    // The recording has to start before the redraw, since the lines are searched for in what this
    // port receives from then on.
    port.Watch(GetWindowPort(b->Bildfenster));
    Fensterinhaltzeichnen(b, false);
    auto gezogen = [&](Point a, Point z) {
        // The match is by direction too: a line drawn from the later vertex to the earlier one
        // does not count.
        for (const auto& l : port.lines)
            if (l.from.h == a.h && l.from.v == a.v && l.to.h == z.h && l.to.v == z.v) return true;
        return false;
    };
    EXPECT_TRUE(gezogen(fenster[0], fenster[1]));
    EXPECT_TRUE(gezogen(fenster[1], fenster[2]));
    EXPECT_FALSE(gezogen(fenster[2], fenster[0])) << "still open";
    b->Polygonpunktanzahl = 0;
}

TEST_F(SelectionTools, PolygonsSelectWhatImageMagickFillsUpToTheEdgePixels) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    pvtest::FileSandbox box;
    const std::vector<std::vector<Point>> formen = {
        {{5, 10}, {50, 60}, {45, 5}},                           // a triangle (v, h)
        {{5, 5}, {5, 60}, {45, 60}, {20, 32}, {45, 5}},         // a concave arrow head
    };
    for (const auto& form : formen) {
        Bildrec* b = Bild(70, 55, 1.0);
        b->Werkzeugcode = 6;
        EventRecord e{};
        // One call stands for one click, in the order of the outline. Polygonausschneiden then
        // closes the shape and turns it into a selection.
        for (const Point& p : form) {
            SInt32 h = 0, v = 0;
            Grafikinbildschirmumrechnen(b, p.h, p.v, h, v);
            Werkzeugpolygonauswahl(b, Point{short(v), short(h)}, e);
        }
        ASSERT_EQ(b->Polygonpunktanzahl, SInt32(form.size()));
        Polygonausschneiden(b);
        ASSERT_NE(b->Markierungsregion, nullptr);
        const std::vector<UInt8> soll = Imagemagickpolygon(box, 70, 55, form);
        ASSERT_EQ(soll.size(), 70u * 55u);
        auto unser = [&](SInt32 x, SInt32 y) {
            // Image pixels are made relative to the selection's rectangle, as the region is.
            // Pixels outside the rectangle simply test as not selected.
            const PrvLongRect& m = b->Markierungsrect;
            return PtInRgn(Point{short(y - m.top), short(x - m.left)}, b->Markierungsregion);
        };
        // Points off the image count as outside. A filled pixel at the image's border therefore
        // has an outside neighbour and is treated as part of the outline.
        auto ist = [&](SInt32 x, SInt32 y) { return x >= 0 && y >= 0 && x < 70 && y < 55 && soll[y * 70 + x]; };
        int innen = 0, abweichend = 0;
        for (SInt32 y = 0; y < 55; ++y)
            for (SInt32 x = 0; x < 70; ++x) {
                innen += ist(x, y);
                if (unser(x, y) == ist(x, y)) continue;
                ++abweichend;
                // A difference is allowed only on the outline: some neighbour
                // lies on the other side in ImageMagick's fill.
                bool rand = false;
                // Looks at the 3 x 3 pixels around the difference in ImageMagick's mask. If they
                // all agree, the difference lies deep inside or well outside the shape and is an
                // error.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) rand = rand || ist(x + dx, y + dy) != ist(x, y);
                EXPECT_TRUE(rand) << x << "," << y;
            }
        // Guards against a nearly empty mask, for which the other checks would mean little. The
        // triangle covers about 1112 pixels and the arrow head about 1512, so roughly 222 and 302
        // differences would be the limit.
        EXPECT_GT(innen, 500);
        EXPECT_LT(abweichend, innen / 5);
        Markierungloeschen(b, true, false);
        b->Polygonpunktanzahl = 0;
    }
}

// ---- The hand tool

TEST_F(SelectionTools, HandScrollsToTheFarCornerAndBackButNeverPastTheEdges) {
    Bildrec* b = Image(3000, 2000, 1.0);
    Bildoffsetsueberpruefen(b, false);
    SelectWindow(b->Bildfenster);
    // The largest offset is the image's size less the pixels visible along that axis; false asks
    // for the horizontal axis, true for the vertical one.
    const SInt32 maxx = 3000 - pv::windows::Sichtbarebildpixelachse(b, false);
    const SInt32 maxy = 2000 - pv::windows::Sichtbarebildpixelachse(b, true);
    auto hand = [&](Point from, Point to) {
        // The hand tool is given no point: it follows the mouse by itself, so the press handed
        // over by Ziehen goes unused.
        Ziehen(b, from, to, [&](Point, const EventRecord&) { Werkzeugpanning(b); });
    };
    // Each drag pulls the image 370 points left and 270 up. Twenty of them come to 7400 x 5400,
    // more than the image measures, so the later drags push against the far corner. The limits are
    // checked after each drag, so passing them on the way is noticed too.
    for (int i = 0; i < 20; ++i) {
        hand(Point{280, 380}, Point{10, 10});
        ASSERT_GE(b->Srcoffsetx, 0);
        ASSERT_LE(b->Srcoffsetx, maxx);
        ASSERT_LE(b->Srcoffsety, maxy);
    }
    EXPECT_EQ(b->Srcoffsetx, maxx);
    EXPECT_EQ(b->Srcoffsety, maxy);
    for (int i = 0; i < 20; ++i) hand(Point{10, 10}, Point{280, 380});
    EXPECT_EQ(b->Srcoffsetx, 0);
    EXPECT_EQ(b->Srcoffsety, 0);
}

// ---- Nudging a floating selection

TEST_F(SelectionTools, ArrowKeysMoveAFloatingSelectionAsOneUndoLevel) {
    pvtest::FileSandbox box;
    Parameterrec& p = *G_origingParameterPtr;
    p.Undomode = 1;
    // Replaces the check for free space with one that reports enough, so keeping undo levels does
    // not depend on the machine the test runs on.
    pv::undo::SetFreeSpaceCheckForTesting([](SInt16) { return true; });
    p.Editcursormovecontentofselection = 1;
    p.Editremoveselection = 1;
    Bildrec* b = Bild(60, 40, 1.0);
    // White makes the area left behind by the lifted pixels recognisable as 0xFFFFFF.
    b->Hintergrundfarbe = Rgb8(255, 255, 255);
    Quadratischemarkierung(b, 10, 10, 20, 20, false);
    const auto bild = [&](SInt32 x, SInt32 y) {
        const RGBColor c = Muster(x, y);
        return UInt32(c.red >> 8) << 16 | UInt32(c.green >> 8) << 8 | (c.blue >> 8);
    };
    auto taste = [&](SInt16 code) {
        EventRecord e{};
        e.what = keyDown;
        // A key event carries the key code in the second byte of its message. The character in the
        // lowest byte stays 0, so the key is told by its code alone.
        e.message = UInt32(code) << 8;
        Tasteinbild(b, code, 0, false, false, e);
    };
    taste(124);  // right arrow: lifted and moved by one pixel
    ASSERT_NE(b->Markierungsgworld, nullptr) << "the selection floats";
    EXPECT_EQ(b->Markierungsrect.left, 11);
    EXPECT_EQ(b->Undoanzahl, 1);
    taste(121);  // page down: ten pixels
    EXPECT_EQ(b->Markierungsrect.left, 11);
    EXPECT_EQ(b->Markierungsrect.top, 20);
    EXPECT_EQ(b->Undoanzahl, 1) << "moving a floating selection adds no level";
    // With true as the second argument the floating pixels are put down where they now are. The
    // selection has moved by 1 and 10, so the pixel lifted at 10, 10 must be found at 11, 20 and
    // the one from 19, 19 at 20, 29.
    Markierungloeschen(b, true, false);
    EXPECT_EQ(Farbe(b->Bildgworld, 11, 20), bild(10, 10));
    EXPECT_EQ(Farbe(b->Bildgworld, 20, 29), bild(19, 19));
    EXPECT_EQ(Farbe(b->Bildgworld, 10, 10), 0xFFFFFFu) << "the lifted area was cleared";
    // A single undo must bring back both places: the cleared area, checked at 10, 10 and 15, 15,
    // and the pixels covered when the selection was put down, checked at 20, 29 and 11, 20.
    Aktbildundo(b);
    for (auto [x, y] : {std::pair{10, 10}, {15, 15}, {20, 29}, {11, 20}}) EXPECT_EQ(Farbe(b->Bildgworld, x, y), bild(x, y));
}

// With "edit remove selection" on, a new marquee or lasso selection first
// keeps an undo level named for it ("Selection", "Lasso").
TEST_F(SelectionTools, NewSelectionsKeepAnUndoLevelNamedForThem) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Undomode = 1;
    p.Editremoveselection = 1;
    struct Case {
        SInt16 werkzeug;
        SInt16 undotext;
    };
    for (const Case& c : {Case{3, 14}, Case{2, 16}}) {
        Bildrec* b = Bild(300, 250, 1.0);
        SelectWindow(b->Bildfenster);
        b->Werkzeugcode = c.werkzeug;
        // The count before the drag is also the index at which the new level will appear. The
        // ASSERT on the count comes first, so that the level exists when its text number is read.
        const SInt32 stufen = b->Undoanzahl;
        const Point von{short(b->Destoffsety + 20), short(b->Destoffsetx + 30)};
        const Point bis{short(b->Destoffsety + 90), short(b->Destoffsetx + 130)};
        // For the lasso this straight drag encloses no area, yet the undo level is expected all
        // the same.
        Ziehen(b, von, bis, [&](Point local, const EventRecord& e) {
            Werkzeugmarkieren(b, local, c.werkzeug, e, false, false, false, false);
        });
        ASSERT_EQ(b->Undoanzahl, stufen + 1) << c.werkzeug;
        EXPECT_EQ(b->Undoebenen[stufen].undotextnr, c.undotext) << c.werkzeug;
        Markierungloeschen(b, true, false);
    }
}

// Control-shift-click with the rectangle tool selects the predefined size
// from the clicked pixel; without a predefined size nothing.
TEST_F(SelectionTools, ControlShiftClickSelectsThePredefinedSize) {
    Parameterrec& p = *G_origingParameterPtr;
    Bildrec* b = Bild(300, 250, 1.0);
    SelectWindow(b->Bildfenster);
    b->Werkzeugcode = 3;
    const Point punkt{short(b->Destoffsety + 40), short(b->Destoffsetx + 25)};
    // The height alone is not enough: a width of 0 already means that no size is predefined.
    for (const auto& [w, h] : {std::pair{64, 48}, {0, 48}}) {
        p.Editpredefinedwidth = w;
        p.Editpredefinedheight = h;
        // A press and release at one point. Control and Shift reach the tool through its flags
        // here, not through the event, whose modifiers stay 0.
        Ziehen(b, punkt, punkt, [&](Point local, const EventRecord& e) {
            Werkzeugmarkieren(b, local, 3, e, true, false, false, true);
        }, 1);
        if (w == 0) {
            EXPECT_EQ(b->Markierungsregion, nullptr);
            continue;
        }
        ASSERT_NE(b->Markierungsregion, nullptr);
        const PrvLongRect& m = b->Markierungsrect;
        const SInt32 x = 25 + b->Srcoffsetx, y = 40 + b->Srcoffsety;
        EXPECT_EQ((std::vector<SInt32>{m.left, m.top, m.right, m.bottom}), (std::vector<SInt32>{x, y, x + 64, y + 48}));
        // The same image serves both passes. Without this the selection of the first would still
        // be there when the second checks for none.
        Markierungloeschen(b, true, false);
    }
}

// The rulers button of one image turns the rulers on or off in every open
// image, and every image's button shows the new state.
TEST_F(SelectionTools, TheRulersButtonSwitchesEveryImage) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Editshowrulers = 0;
    Bildrec* eins = Bild(200, 150, 1.0);
    Bildrec* zwei = Bild(200, 150, 1.0);
    for (Bildrec* b : {eins, zwei}) {
        Rect r{};
        GetWindowPortBounds(b->Bildfenster, &r);
        // A 12 x 12 button measured from the window's lower left corner. The click below goes to
        // its centre, 199 to the right and 8 up.
        const Rect knopf{SInt16(r.bottom - 14), SInt16(r.left + 193), SInt16(r.bottom - 2), SInt16(r.left + 205)};
        // The control's range is 0 to 1, so its value can hold the rulers' state.
        b->Linealknopf = NewControl(b->Bildfenster, &knopf, Str255(), true, 0, 0, 1, pushButProc, 0);
        ASSERT_NE(b->Linealknopf, nullptr);
    }
    SelectWindow(eins->Bildfenster);
    Rect k{};
    GetControlBounds(eins->Linealknopf, &k);
    const Point mitte{SInt16((k.top + k.bottom) / 2), SInt16((k.left + k.right) / 2)};
    // The button of the first image is clicked twice. After each click the setting and both
    // buttons must agree, also in the window that was not clicked.
    for (const SInt32 an : {1, 0}) {
        Ziehen(eins, mitte, mitte, [&](Point local, const EventRecord& e) { Klick_ins_fenster(local, eins->Bildfenster, e); }, 1);
        EXPECT_EQ(p.Editshowrulers, an);
        EXPECT_EQ(GetControlValue(eins->Linealknopf), an);
        EXPECT_EQ(GetControlValue(zwei->Linealknopf), an);
    }
    for (Bildrec* b : {eins, zwei}) {
        // The records outlive this test body, so the pointer is cleared and does not go on naming
        // a disposed control.
        DisposeControl(b->Linealknopf);
        b->Linealknopf = nullptr;
    }
}

// ---- The click dispatch

TEST_F(SelectionTools, ClicksInTheImageReachTheCurrentTool) {
    Bildrec* b = Bild(300, 250, 1.0);
    SelectWindow(b->Bildfenster);
    auto klick = [&](Point p) {
        Ziehen(b, p, p, [&](Point local, const EventRecord& e) { Klick_ins_fenster(local, b->Bildfenster, e); }, 1);
    };
    const Point mitte{short(b->Destoffsety + 100), short(b->Destoffsetx + 100)};
    // The slice tool makes a slice of the rectangle dragged.
    b->Werkzeugcode = 25;
    // At 100 % a drag of 40 across and 30 down is as many image pixels, and the slice is stored in
    // image coordinates, hence the source offset in the checks.
    Ziehen(b, mitte, Point{short(mitte.v + 30), short(mitte.h + 40)},
           [&](Point local, const EventRecord& e) { Klick_ins_fenster(local, b->Bildfenster, e); }, 4);
    ASSERT_EQ(b->Sliceanzahl, 1);
    // The rectangle is copied out of the handle, so the values stay good however the block behind
    // it moves.
    const Rect slice = reinterpret_cast<const Sliceeintrag*>(*b->Slices)[0].rechteck;
    EXPECT_EQ(slice.left, 100 + b->Srcoffsetx);
    EXPECT_EQ(slice.right - slice.left, 40);
    EXPECT_EQ(slice.bottom - slice.top, 30);
    Slicesfreigeben(b);
    // The text tool opens its field where the image was clicked.
    b->Werkzeugcode = 20;
    klick(mitte);
    EXPECT_NE(b->Textboxrect.left, b->Textboxrect.right);
    EXPECT_EQ(b->Textboxrect.left, 100 + b->Srcoffsetx);
    // An equal left and right stand for a closed text field. Burning in the text closes it before
    // the next tool is chosen.
    Texteinbrennen(b);
    EXPECT_EQ(b->Textboxrect.left, b->Textboxrect.right);
    // The polygon tool takes a vertex per click at the pixel clicked.
    b->Werkzeugcode = 6;
    klick(mitte);
    ASSERT_EQ(b->Polygonpunktanzahl, 1);
    EXPECT_EQ(b->Polygonpunkte[0][0], 100 + b->Srcoffsetx);
    EXPECT_EQ(b->Polygonpunkte[0][1], 100 + b->Srcoffsety);
    // A click with the rectangle tool makes no selection of no size.
    b->Werkzeugcode = 3;
    klick(mitte);
    EXPECT_EQ(b->Markierungsregion, nullptr);
    // While points are recorded a click records its image point (32-bit x,
    // then y) and the tool is not run.
    b->Punkteaufzeichnen = true;
    b->Werkzeugcode = 12;
    klick(mitte);
    klick(Point{short(mitte.v + 7), short(mitte.h + 3)});
    ASSERT_EQ(b->Punktaufzeichnunganzahl, 2);
    // Two points of two 32-bit values each take 2 * 2 * 4 = 16 bytes, so the handle grows with the
    // points and has no spare room.
    ASSERT_EQ(GetHandleSize(b->Punktaufzeichnung), 16);
    const auto* punkte = reinterpret_cast<const SInt32*>(*b->Punktaufzeichnung);
    EXPECT_EQ(punkte[0], 100 + b->Srcoffsetx);
    EXPECT_EQ(punkte[1], 100 + b->Srcoffsety);
    EXPECT_EQ(punkte[2], 103 + b->Srcoffsetx);
    EXPECT_EQ(punkte[3], 107 + b->Srcoffsety);
    b->Punkteaufzeichnen = false;
    // The handle is released here, and the pointer and count are reset along with it, so the
    // record does not refer to freed memory.
    DisposeHandle(b->Punktaufzeichnung);
    b->Punktaufzeichnung = nullptr;
    b->Punktaufzeichnunganzahl = 0;
}

// ---- The two zoom dialogs

TEST_F(SelectionTools, ZoomDialogsTakeAPercentOrASize) {
    struct Case {
        bool proportional;
        const char* typed;  // then Return; a refused value beeps and is cancelled
        double zx, zy;
    };
    // A percentage sets both axes: 250 gives 2.5. A size is divided by the image's 20 x 10 pixels,
    // so 60x50 gives 60 / 20 = 3 and 50 / 10 = 5, with * read like x. The refused entries 4 and
    // 49x480 must leave the zoom at 1.
    const Case cases[] = {
        {true, "250", 2.5, 2.5}, {true, "5000", 50, 50},  {true, "4", 1, 1},
        {false, "60x50", 3, 5},  {false, "60*50", 3, 5},  {false, "49x480", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Bildrec* b = Image(20, 10, 1.0);
        // The keys are typed ahead, because the dialog call below does not return until it is
        // closed. It finds them waiting when it opens.
        pv::ui::driver::TypeText(c.typed);
        pv::ui::driver::TypeKey('\r');
        if (c.proportional) Proportionalgroesseaendern(b, 100, 100);
        else Unproportionalgroesseaendern(b, 100, 100);
        // Clears keys a dialog left unread, which the next pass would otherwise take as the start
        // of its own entry.
        FlushEvents(everyEvent, 0);
        EXPECT_DOUBLE_EQ(b->Zoomfaktorx, c.zx);
        EXPECT_DOUBLE_EQ(b->Zoomfaktory, c.zy);
    }
}

// ---- Oval and lasso

TEST_F(SelectionTools, OvalAndLassoSelectTheirShapes) {
    Bildrec* b = Bild(300, 250, 1.0);
    SelectWindow(b->Bildfenster);
    const SInt32 dx = b->Destoffsetx, dy = b->Destoffsety;
    // Adding the offsets is all the conversion needed, because the zoom is 1 and the whole image
    // is visible.
    auto fenster = [&](SInt32 x, SInt32 y) { return Point{short(dy + y), short(dx + x)}; };
    auto drin = [&](SInt32 x, SInt32 y) {
        const PrvLongRect& m = b->Markierungsrect;
        return PtInRgn(Point{short(y - m.top), short(x - m.left)}, b->Markierungsregion);
    };

    // The oval framed by the drag.
    Ziehen(b, fenster(20, 30), fenster(120, 90), [&](Point local, const EventRecord& e) {
        Werkzeugmarkieren(b, local, 4, e, false, false, false, false);
    });
    ASSERT_NE(b->Markierungsregion, nullptr);
    EXPECT_FALSE(b->Markierungrechteckig);
    const PrvLongRect& m = b->Markierungsrect;
    EXPECT_EQ((std::vector<SInt32>{m.left, m.top, m.right, m.bottom}), (std::vector<SInt32>{20, 30, 120, 90}));
    // The oval has its centre at 70, 60 and half axes of 50 and 30. Pixel 21, 60 is just inside
    // its left tip. For 22, 32 the sum is (47.5 / 50)² + (27.5 / 30)², about 1.74, which is above
    // 1 and so outside.
    EXPECT_TRUE(drin(70, 60));
    EXPECT_TRUE(drin(21, 60));
    EXPECT_FALSE(drin(22, 32)) << "the oval leaves the corners out";

    // A lasso around a triangle; a new selection replaces the oval.
    namespace driver = pv::ui::driver;
    const Point ecken[] = {fenster(150, 40), fenster(250, 60), fenster(180, 200), fenster(150, 40)};
    // Ziehen can drag in a straight line only, so the lasso's path is simulated here: a press, ten
    // steps along each of the three sides, and the release back at the start.
    driver::MouseDown(Global(b, ecken[0].h, ecken[0].v));
    for (int i = 1; i < 4; ++i)
        for (int s = 1; s <= 10; ++s) {
            const short h = short(ecken[i - 1].h + (ecken[i].h - ecken[i - 1].h) * s / 10);
            const short v = short(ecken[i - 1].v + (ecken[i].v - ecken[i - 1].v) * s / 10);
            driver::MoveMouse(Global(b, h, v));
        }
    driver::MouseUp(Global(b, ecken[3].h, ecken[3].v));
    EventRecord e{};
    // From here on the press is handed over as Ziehen does it: taken from the queue, made local to
    // the window, then passed to the tool.
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    SetPortWindowPort(b->Bildfenster);
    Point local = e.where;
    GlobalToLocal(&local);
    Werkzeugmarkieren(b, local, 2, e, false, false, false, false);
    FlushEvents(everyEvent, 0);
    ASSERT_NE(b->Markierungsregion, nullptr);
    EXPECT_NEAR(m.left, 150, 1);
    EXPECT_NEAR(m.top, 40, 1);
    EXPECT_NEAR(m.right, 250, 1);
    EXPECT_NEAR(m.bottom, 200, 1);
    // In row 90 the triangle reaches from about x 159 to 235, so 190 is well inside. In row 190 it
    // is just some 7 pixels wide, near x 180, far from 240.
    EXPECT_TRUE(drin(190, 90));
    EXPECT_FALSE(drin(240, 190)) << "outside the triangle";
    // One row below the press the triangle is five pixels wide (from x 150,
    // its first edge rising 1 in 5); beyond, nothing.
    for (const SInt32 x : {150, 152, 154}) EXPECT_TRUE(drin(x, 41)) << x;
    for (const SInt32 x : {158, 200}) EXPECT_FALSE(drin(x, 41)) << x;
    EXPECT_FALSE(drin(70, 60)) << "the oval is gone";
    Markierungloeschen(b, true, false);
}

// The oval's frame: with Shift a circle towards the mouse in every
// direction, with the grid on its moving corner at the nearest grid point.
TEST_F(SelectionTools, OvalFramesFollowShiftAndTheGrid) {
    struct Fall {
        const char* was;
        SInt32 x0, y0, x1, y1;
        bool shift;
        SInt32 raster;
        std::vector<SInt32> rechteck;  // left, top, right, bottom
    };
    // With Shift the longer of the two distances sets the side, and the circle grows from the
    // press towards the mouse. Going 40 right and 70 up from 100, 100 gives a side of 70, so 100,
    // 30 to 170, 100. With a grid of 10 the release at 126, 96 goes to 130, 100, and the press
    // already lies on the grid.
    const Fall faelle[] = {
        {"down and right", 20, 30, 120, 90, false, 0, {20, 30, 120, 90}},
        {"a circle down and right", 100, 100, 160, 140, true, 0, {100, 100, 160, 160}},
        {"a circle up and left", 100, 100, 40, 60, true, 0, {40, 40, 100, 100}},
        {"a circle up and right", 100, 100, 140, 30, true, 0, {100, 30, 170, 100}},
        {"the nearest grid point", 20, 30, 126, 96, false, 10, {20, 30, 130, 100}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        G_origingParameterPtr->Editgridactive = f.raster > 0 ? 1 : 0;
        G_origingParameterPtr->Editgridx = G_origingParameterPtr->Editgridy = f.raster;
        Bildrec* b = Bild(300, 250, 1.0);
        b->Vonmittezeichnen = 0;
        SelectWindow(b->Bildfenster);
        const SInt32 dx = b->Destoffsetx, dy = b->Destoffsety;
        auto fenster = [&](SInt32 x, SInt32 y) { return Point{short(dy + y), short(dx + x)}; };
        // Shift travels in the event's modifiers here, while the tool's flags all stay false.
        Ziehen(b, fenster(f.x0, f.y0), fenster(f.x1, f.y1),
               [&](Point local, const EventRecord& e) { Werkzeugmarkieren(b, local, 4, e, false, false, false, false); },
               4, f.shift ? shiftKey : 0);
        ASSERT_NE(b->Markierungsregion, nullptr);
        const PrvLongRect& m = b->Markierungsrect;
        EXPECT_EQ((std::vector<SInt32>{m.left, m.top, m.right, m.bottom}), f.rechteck);
        Markierungloeschen(b, true, false);
    }
    G_origingParameterPtr->Editgridactive = 0;
}

// ---- Inverting, growing and filling

TEST_F(SelectionTools, InvertGrowAndFillTheSelection) {
    pvtest::FileSandbox box;
    G_origingParameterPtr->Undomode = 1;
    pv::undo::SetFreeSpaceCheckForTesting([](SInt16) { return true; });
    Bildrec* b = Bild(40, 30, 1.0);
    auto drin = [&](SInt32 x, SInt32 y) {
        const PrvLongRect& m = b->Markierungsrect;
        // The region can be null after an inversion, so it is tested before use.
        return b->Markierungsregion && PtInRgn(Point{short(y - m.top), short(x - m.left)}, b->Markierungsregion);
    };
    Quadratischemarkierung(b, 10, 10, 20, 20, false);
    Markierunginvertieren(b);
    EXPECT_TRUE(drin(0, 0));
    EXPECT_TRUE(drin(39, 29));
    EXPECT_FALSE(drin(15, 15));
    // Setting the rectangle adds no undo level, so the one counted here comes from the inversion.
    EXPECT_EQ(b->Undoanzahl, 1);
    Quadratischemarkierung(b, 0, 0, 40, 30, false);
    Markierunginvertieren(b);
    EXPECT_EQ(b->Markierungsregion, nullptr) << "the whole image inverted leaves nothing";

    // The frame already touches the left and bottom borders of the 40 x 30 image. Growing by one
    // pixel therefore shows at the top, from 5 to 4, and at the right, from 20 to 21, while left
    // and bottom stay where they are.
    Quadratischemarkierung(b, 0, 5, 20, 30, false);
    Markierungenlarge(b);
    const PrvLongRect& m = b->Markierungsrect;
    EXPECT_EQ((std::vector<SInt32>{m.left, m.top, m.right, m.bottom}), (std::vector<SInt32>{0, 4, 21, 30}));

    b->Vordergrundfarbe = Rgb8(1, 2, 3);
    Quadratischemarkierung(b, 5, 5, 8, 8, false);
    Markierungmitvordergrundfarbefuellen(b);
    // The pixels are read after the selection has been removed and its content put down. The frame
    // ends before 8, so pixel 7, 7 is the last one filled and 8, 8 keeps its pattern colour.
    Markierungloeschen(b, true, false);
    EXPECT_EQ(Farbe(b->Bildgworld, 5, 5), 0x010203u);
    EXPECT_EQ(Farbe(b->Bildgworld, 7, 7), 0x010203u);
    EXPECT_NE(Farbe(b->Bildgworld, 8, 8), 0x010203u);
}

}  // namespace
