// The tool box: its cells and lower areas, tool changes and what they keep,
// the wheel's tool sizes, the colour exchange and the colours handed to other
// windows, its window's place and drawing; and the colour-table palette's
// cells.
#include <gtest/gtest.h>

#include <string>

#include "../windows/image_window_support.h"
#include "foundation/Utilities.h"
#include "platform/ui/Events.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/HelpTags.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "shell/ImageKeys.h"
#include "foundation/PatternPalette.h"
#include "tools/ColourTable.h"
#include "tools/CoordinatesPalette.h"
#include "tools/Navigator.h"
#include "tools/ToolBox.h"
#include "tools/ToolColours.h"

namespace {

using pvtest::ColorIs;
using pvtest::Rgb8;
using namespace pv::tools;

// Fixture for tests that drive the tool box through image records. Each test builds images with
// Image(), changes them or the shared settings behind G_origingParameterPtr, calls one of the tool
// functions and reads back the record, the settings or the window's pixels. Points and rectangles
// are written vertical first: Point{v, h} and Rect{top, left, bottom, right}, while Pixel() and
// the case tables here take h before v.
class ToolBox : public pvtest::ImageWindowTest {
protected:
    // Toggling closes a tool box only if it is open, so the window is tested first; a blind toggle
    // would open one instead. The loop reads the image records through made_, so it has to run
    // before the base class tears down.
    void TearDown() override {
        for (Bildrec* b : made_)
            if (b->Werkzeugfenster) Werkzeugkistetoggeln(b);
        ImageWindowTest::TearDown();
    }
    // Makes a plain light grey image and writes the tool straight into its record. Because this
    // does not go through Werkzeugwaehlen, none of the effects of a tool change happen, such as
    // ending a selection or noting the previous tool.
    Bildrec* Image(SInt16 tool = kWerkzeugzeiger) {
        Bildrec* b = MakeImage(300, 200, 40, 30, 1.0, [](SInt32, SInt32) { return Rgb8(200, 200, 200); });
        b->Werkzeugcode = tool;
        b->Stiftbreite = 1;
        return b;
    }
};

// Cells are numbered row by row, two to a row, with rows 33 pixels high: cell = 2 * (v / 33) +
// column. At v = 200 the row is 6, so h = 20 gives cell 12. The last valid line is 461 (row 13,
// cell 27); 462 starts row 14 and gives -1.
TEST_F(ToolBox, CellsOfTheToolArea) {
    struct Case {
        SInt16 h, v, cell;
    };
    const Case cases[] = {{0, 0, 0}, {40, 0, 1}, {1, 34, 2}, {65, 461, 27}, {20, 200, 12}, {10, 462, -1}};
    for (const Case& c : cases) EXPECT_EQ(Werkzeugzelle(Point{c.v, c.h}), c.cell) << c.h << "," << c.v;
    // Cell 23 is row 11, column 1. Its top is 11 * 33 + 1 = 364, so the first pixel of each
    // 33-pixel row lies outside the cell's rectangle.
    const Rect r = Werkzeugzellenrect(23);
    EXPECT_EQ(r.left, 34);
    EXPECT_EQ(r.top, 364);
    EXPECT_EQ(r.right - r.left, 32);
}

// A click on a cell stores the tool in the image, keeps the one it replaces in Vorherigeswerkzeug
// and notes the new one in the settings. A click below the last row must leave the tool as it was.
TEST_F(ToolBox, ClicksChooseToolsAndRowFourteenKeepsTheTool) {
    Bildrec* b = Image();
    Klickinwerkzeugkiste(b, Point{SInt16(33 * 6 + 5), 40});  // zoom: row 6, column 1
    EXPECT_EQ(b->Werkzeugcode, kWerkzeugzoom);
    EXPECT_EQ(b->Vorherigeswerkzeug, kWerkzeugzeiger);
    EXPECT_EQ(G_origingParameterPtr->Editlasttool, kWerkzeugzoom);
    Klickinwerkzeugkiste(b, Point{462, 5});  // row 14: cell 28
    EXPECT_EQ(b->Werkzeugcode, kWerkzeugzoom);
}

// The same call to Klickinwerkzeugkiste serves single and double clicks; what differs is whether
// another click is already waiting in the event queue. The image starts with the zoom tool and a
// factor of 2.0, so any change of the factor comes from the double-click.
TEST_F(ToolBox, DoubleClickOnTheZoomCellSetsOneHundredPercent) {
    Bildrec* b = Image(kWerkzeugzoom);
    b->Zoomfaktorx = b->Zoomfaktory = 2.0;
    Werkzeugkistetoggeln(b);
    // The waiter set here does nothing. It is not tied to the image, so it would outlast this test
    // if nullptr did not take it out at the end.
    pv::foundation::detail::SetDoppelklickwarter([](UInt32) {});
    const Rect zelle = Werkzeugzellenrect(kWerkzeugzoom);
    Point p{SInt16(zelle.top + 5), SInt16(zelle.left + 5)};
    // LocalToGlobal converts by the current port, so the tool box's port must be set first. Both
    // forms of the point are needed: Klickinwerkzeugkiste takes window coordinates, the driver's
    // click global ones.
    SetPortWindowPort(b->Werkzeugfenster);
    Point global = p;
    LocalToGlobal(&global);
    // One click: nothing but the tool.
    Klickinwerkzeugkiste(b, p);
    EXPECT_EQ(b->Zoomfaktorx, 2.0);
    // The second click of a double-click waits in the queue.
    pv::ui::driver::Click(global);
    // This call handles the first click and finds the queued one as its second.
    Klickinwerkzeugkiste(b, p);
    EXPECT_EQ(b->Zoomfaktorx, 1.0);
    EXPECT_EQ(b->Zoomfaktory, 1.0);
    Werkzeugkistetoggeln(b);  // closes it again
    pv::foundation::detail::SetDoppelklickwarter(nullptr);
    pv::ui::driver::Reset();
}

// Changing to the zoom tool keeps the selection if the tool left is the rectangle or the lasso.
// Leaving the zoom tool keeps it only when going back to the tool used before it: with rectangle
// as the previous tool, zoom to rectangle keeps the selection and zoom to oval ends it.
TEST_F(ToolBox, ZoomToolKeepsTheSelectionOfASelectionTool) {
    struct Case {
        SInt16 from, to, previous;
        bool clears;
    };
    const Case cases[] = {
        {kWerkzeugrechteck, kWerkzeugzoom, 0, false},
        {kWerkzeuglasso, kWerkzeugzoom, 0, false},
        {kWerkzeugzoom, kWerkzeugrechteck, kWerkzeugrechteck, false},
        {kWerkzeugzoom, kWerkzeugoval, kWerkzeugrechteck, true},
        {kWerkzeugbleistift, kWerkzeugzoom, 0, true},
        {kWerkzeugrechteck, kWerkzeugrechteck, 0, false},  // the same tool: nothing happens
    };
    for (const Case& c : cases) {
        Bildrec* b = Image(c.from);
        b->Vorherigeswerkzeug = c.previous;
        // A rectangular selection that the change of tool keeps or ends.
        RgnHandle rgn = NewRgn();
        // A selection is spread over several fields of the record: region, present flag, bounding
        // rectangle and the flag for a rectangular shape. They are filled in together so that they
        // describe the same 6 by 6 area.
        const Rect r{2, 2, 8, 8};
        RectRgn(rgn, &r);
        b->Markierungsregion = rgn;
        b->Markierungvorhanden = 1;
        b->Markierungsrect = PrvLongRect{2, 2, 8, 8};
        b->Markierungrechteckig = true;
        Werkzeugwaehlen(b, c.to);
        EXPECT_EQ(b->Werkzeugcode, c.to);
        // Only the present flag is read, compared with zero, to tell whether the change of tool
        // ended the selection.
        EXPECT_EQ(b->Markierungvorhanden == 0, c.clears) << c.from << " to " << c.to;
    }
}

// The wheel's delta is added to the size of the current tool and the sum is held within that
// tool's range. The sizes in the table live in the settings shared by all images, whereas the pen
// width belongs to the image.
TEST_F(ToolBox, WheelSizesStayInTheirRanges) {
    Parameterrec& p = *G_origingParameterPtr;
    struct Case {
        SInt16 tool;
        SInt32 start, delta, want;
        SInt32 Parameterrec::*field;
    };
    // Each row steps over one end of a range: 2500 + 3 stays 2500, 10 - 20 = -10 becomes 1, 99 + 5
    // = 104 becomes 100, 29 + 5 = 34 becomes 30, and 3 - 5 = -2 becomes 2.
    const Case cases[] = {
        {kWerkzeugstempel, 2500, 3, 2500, &Parameterrec::Editstampsize},
        {kWerkzeugstempel, 10, -20, 1, &Parameterrec::Editstampsize},
        {kWerkzeugwischen, 99, 5, 100, &Parameterrec::Editsmudgesize},
        {kWerkzeugroteaugen, 29, 5, 30, &Parameterrec::Editredeyesize},
        {kWerkzeugroteaugen, 3, -5, 2, &Parameterrec::Editredeyesize},
    };
    for (const Case& c : cases) {
        Bildrec* b = Image(c.tool);
        // The member pointer picks the settings field that goes with the tool, so one loop serves
        // tools with different fields.
        p.*c.field = c.start;
        Changetoolsize(b, c.delta);
        EXPECT_EQ(p.*c.field, c.want) << c.tool;
    }
    // The line tool changes the image's pen width, which ends at 11: 10 + 4 = 14 is cut to that.
    Bildrec* b = Image(kWerkzeuglinie);
    b->Stiftbreite = 10;
    Changetoolsize(b, 4);
    EXPECT_EQ(b->Stiftbreite, 11);
    // The eraser has two sizes, and each is limited on its own: the width 29 + 2 = 31 is cut to 30
    // while the height still goes from 2 to 4. The proportions are therefore not kept at the
    // limit.
    p.Edittoolwidth = 29;
    p.Edittoolheight = 2;
    b->Werkzeugcode = kWerkzeugradierer;
    Changetoolsize(b, 2);
    EXPECT_EQ(p.Edittoolwidth, 30);
    EXPECT_EQ(p.Edittoolheight, 4);
}

// Index and colour must travel together, including an index of -1. The two colours differ in every
// component, so checking a single component is enough to tell which one arrived.
TEST_F(ToolBox, ExchangingTwiceRestoresBothColours) {
    Bildrec* b = Image();
    b->Vordergrundindex = 3;
    b->Hintergrundindex = -1;
    b->Vordergrundfarbe = RGBColor{1, 2, 3};
    b->Hintergrundfarbe = RGBColor{0xFFFF, 5, 6};
    Exchangevh(b);
    EXPECT_EQ(b->Vordergrundindex, -1);
    EXPECT_EQ(b->Vordergrundfarbe.red, 0xFFFF);
    // The exchange also updates the last used colours in the settings: the new foreground (red
    // 0xFFFF) goes to Editlastvcolor and the old one (blue 3) to Editlasthcolor.
    EXPECT_EQ(G_origingParameterPtr->Editlastvcolor.red, 0xFFFF);
    EXPECT_EQ(G_origingParameterPtr->Editlasthcolor.blue, 3);
    Exchangevh(b);
    EXPECT_EQ(b->Vordergrundindex, 3);
    EXPECT_EQ(b->Hintergrundindex, -1);
    EXPECT_EQ(b->Vordergrundfarbe.blue, 3);
    EXPECT_EQ(b->Hintergrundfarbe.green, 5);
}

// Handing colours to the other windows depends on the depth of each receiver. An 8-bit image
// cannot hold any colour, so it gets the nearest entry of its own palette and that entry's colour.
// The image left at its created depth takes index and colour as given.
TEST_F(ToolBox, ColoursForAllWindowsTakeTheNearestPaletteEntry) {
    RGBColor grau[256];
    for (int i = 0; i < 256; ++i) grau[i] = Rgb8(i, i, i);
    // Pure red against the grey ramp: 85 is nearest (170² + 85² + 85²).
    EXPECT_EQ(Naechsterpaletteneintrag(grau, 256, Rgb8(255, 0, 0)), 85);

    G_origingParameterPtr->Editusecolorsforallwindows = 1;
    Bildrec* tief = Image();
    Bildrec* indiziert = Image();
    indiziert->Bildtiefe = 8;
    for (int i = 0; i < 256; ++i) indiziert->Bildpalette[i] = grau[i];
    Bildrec* anderes = Image();
    Farbefuerallefenstersetzen(tief, 7, Rgb8(255, 0, 0), 9, Rgb8(0, 0, 0));
    // The index 7 passed in is ignored here, since it means nothing in this image's palette; red
    // lands on entry 85 and black on entry 0.
    EXPECT_EQ(indiziert->Vordergrundindex, 85);
    EXPECT_TRUE(ColorIs(indiziert->Vordergrundfarbe, grau[85]));
    EXPECT_EQ(indiziert->Hintergrundindex, 0);
    EXPECT_EQ(anderes->Vordergrundindex, 7);
    EXPECT_TRUE(ColorIs(anderes->Vordergrundfarbe, Rgb8(255, 0, 0)));
    // The image named in the call is the source and is skipped, so its index is still 0 and not 7.
    EXPECT_EQ(tief->Vordergrundindex, 0) << "the given image is not touched";
}

// The place of the tool box is worked out when it opens, from the image window's content
// rectangle. With room to the right it stands 8 pixels beside the image and 8 above its top.
// Without room it lies over the image, 58 pixels in from the right edge and 14 down.
TEST_F(ToolBox, PaletteOpensBesideItsWindowOrInsideItsCorner) {
    const Rect screen = pv::ui::ScreenBounds();
    Bildrec* b = Image();
    Werkzeugkistetoggeln(b);
    ASSERT_NE(b->Werkzeugfenster, nullptr);
    Rect image{}, tools{};
    GetWindowBounds(b->Bildfenster, kWindowContentRgn, &image);
    GetWindowBounds(b->Werkzeugfenster, kWindowContentRgn, &tools);
    EXPECT_EQ(tools.left, image.right + 8);
    EXPECT_EQ(tools.top, image.top - 8);
    EXPECT_EQ(tools.right - tools.left, kWerkzeugkistebreite);
    EXPECT_EQ(tools.bottom - tools.top, kWerkzeugkistehoehe);
    Werkzeugkistetoggeln(b);
    EXPECT_EQ(b->Werkzeugfenster, nullptr);

    // 40 pixels from the screen's right edge: inside the top-right corner.
    MoveWindow(b->Bildfenster, SInt16(screen.right - 40 - (image.right - image.left)), 100, false);
    // The bounds are read again after the move, because the expected place is relative to where
    // the image window is now. The tool box was closed before the move, so the next toggle opens
    // it afresh.
    GetWindowBounds(b->Bildfenster, kWindowContentRgn, &image);
    Werkzeugkistetoggeln(b);
    GetWindowBounds(b->Werkzeugfenster, kWindowContentRgn, &tools);
    EXPECT_EQ(tools.left, image.right - 58);
    EXPECT_EQ(tools.top, image.top + 14);
}

// The icons are not compared with stored pictures. Dark and light pixels are counted in each cell:
// an ordinary cell is mostly light with some dark pixels, an inverted one mostly dark.
TEST_F(ToolBox, DrawingShowsTheIconsAndTheCurrentTool) {
    Bildrec* b = Image(kWerkzeugzoom);
    b->Vordergrundfarbe = Rgb8(255, 0, 0);
    b->Hintergrundfarbe = Rgb8(0, 0, 255);
    Werkzeugkistetoggeln(b);
    Werkzeugkistemalen(b);
    WindowRef w = b->Werkzeugfenster;
    // Every cell has dark pixels of its icon; the current cell is inverted.
    for (SInt16 t = 0; t < kWerkzeuganzahl; ++t) {
        const Rect r = Werkzeugzellenrect(t);
        int dunkel = 0, hell = 0;
        for (SInt16 v = r.top; v < r.bottom; ++v)
            for (SInt16 h = r.left; h < r.right; ++h) {
                // Blue plays no part in the test for dark, so a pixel counts as light as soon as
                // red or green reaches 0x4000.
                const RGBColor c = Pixel(w, h, v);
                (c.red < 0x4000 && c.green < 0x4000 ? dunkel : hell)++;
            }
        EXPECT_GT(dunkel, 10) << t;
        if (t == kWerkzeugzoom)
            EXPECT_GT(dunkel, hell) << "the current tool is drawn inverted";
        else
            EXPECT_LT(dunkel, hell) << t;
    }
    EXPECT_TRUE(ColorIs(Pixel(w, 20, 510), Rgb8(255, 0, 0)));  // foreground swatch
    EXPECT_TRUE(ColorIs(Pixel(w, 60, 525), Rgb8(0, 0, 255)));  // background swatch
    // Choosing another tool moves the highlight.
    Werkzeugwaehlen(b, kWerkzeughand);
    // One pixel inside the corner of a cell shows its background. Cell 1 (the hand, row 0) has
    // turned black and the zoom cell in row 6 white again, though the test made no further call to
    // draw the tool box.
    EXPECT_TRUE(ColorIs(Pixel(w, 34 + 1, 1 + 1), Rgb8(0, 0, 0)));
    EXPECT_TRUE(ColorIs(Pixel(w, 34 + 1, 6 * 33 + 2), Rgb8(255, 255, 255)));
}

TEST_F(ToolBox, HelpTagsNameTheToolOrTheField) {
    Bildrec* b = Image();
    Werkzeugkistetoggeln(b);
    G_origingParameterPtr->Displayshowtooltips = 1;
    const auto tag = [b](SInt16 h, SInt16 v) {
        // Set on every call, since LocalToGlobal would otherwise convert by whatever port is
        // current.
        SetPortWindowPort(b->Werkzeugfenster);
        Point p{v, h};
        LocalToGlobal(&p);
        HMHelpContentRec c{};
        return pv::ui::HelpTagAt(p, &c) ? c.content[0].tagString.str() : std::string("<none>");
    };
    EXPECT_EQ(tag(40, 40), "Rectangle selection (M)\rDouble-click for options.");
    EXPECT_EQ(tag(5, 5), "Pointer (V)");
    EXPECT_EQ(tag(40, 33 * 13 + 5), "White balance") << "no letter for it";
    EXPECT_EQ(tag(10, 470), "Pen width");
    EXPECT_EQ(tag(62, 503), "Default colours");
    EXPECT_EQ(tag(60, 525), "Background colour");
    G_origingParameterPtr->Displayshowtooltips = 0;
    EXPECT_EQ(tag(5, 5), "<none>");
}

// The tags as a person sees them: the pointer resting on a tool shows its
// tag in a box below the pointer, drawn on the screen; a key takes it away;
// with tooltips hidden (the Help menu's setting) none comes.
TEST_F(ToolBox, HelpTagsAppearUnderTheRestingPointerUntilAKey) {
    Bildrec* b = Image();
    Werkzeugkistetoggeln(b);
    G_origingParameterPtr->Displayshowtooltips = 1;
    // The delay is a setting of the help tags and not of this window. It is read first and put
    // back at the end; zero in between lets a tag come up as soon as the pointer rests.
    Duration delay = 0;
    HMGetTagDelay(&delay);
    HMSetTagDelay(0);
    pv::ui::detail::SetHelpTagsPaintedHeadless(true);
    const auto ruhen = [b](SInt16 h, SInt16 v) {
        SetPortWindowPort(b->Werkzeugfenster);
        Point p{v, h};
        LocalToGlobal(&p);
        pv::ui::driver::MoveMouse(p);
        // The queue runs as the main loop runs it: updates served, until it
        // has nothing more (the pointer rests).
        EventRecord e{};
        // An update event comes back until BeginUpdate and EndUpdate have served it, so skipping
        // them would keep the queue from running dry. The loop ends when WaitNextEvent has nothing
        // more; the limit of 20 turns keeps a queue that never empties from hanging the test.
        for (int i = 0; i < 20 && WaitNextEvent(everyEvent, &e, 0, nullptr); ++i)
            if (e.what == updateEvt) {
                BeginUpdate(reinterpret_cast<WindowRef>(e.message));
                EndUpdate(reinterpret_cast<WindowRef>(e.message));
            }
        return p;
    };
    const Point p = ruhen(5, 5);
    Str255 text;
    Rect box{};
    ASSERT_TRUE(pv::ui::detail::HelpTagShown(&text, &box));
    EXPECT_EQ(text.str(), "Pointer (V)");
    // The box begins below the pointer and no more than one pixel to the right of it.
    EXPECT_GT(box.top, p.v);
    EXPECT_LE(box.left, p.h + 1);
    RGBColor c{};
    ASSERT_TRUE(pv::ui::GetScreenPixel(short(box.left + 1), short(box.top + 1), &c));
    EXPECT_TRUE(ColorIs(c, Rgb8(255, 255, 216)));
    int dunkel = 0;
    // The outer two pixels on each side are left out, so a dark frame cannot pass for text.
    for (short h = box.left + 2; h < box.right - 2; ++h)
        for (short v = box.top + 2; v < box.bottom - 2; ++v)
            if (pv::ui::GetScreenPixel(h, v, &c) && c.red < 0x4000) ++dunkel;
    EXPECT_GT(dunkel, 10) << "the text is drawn";

    // A two-line tag; a key ends it and the screen shows what was beneath.
    ruhen(40, 40);
    ASSERT_TRUE(pv::ui::detail::HelpTagShown(&text, &box));
    // HelpTagShown gives the two lines joined by a space, while the tag's content separates them
    // with a carriage return.
    EXPECT_EQ(text.str(), "Rectangle selection (M) Double-click for options.");
    EXPECT_GT(box.bottom - box.top, 20);
    pv::ui::driver::TypeKey('x');
    EventRecord e{};
    // WaitNextEvent fills the record before its kind is tested, so the loop stops with the key
    // press still in e. Other events that come first are passed over.
    for (int i = 0; i < 20 && WaitNextEvent(everyEvent, &e, 0, nullptr) && e.what != keyDown; ++i) {
    }
    EXPECT_EQ(e.what, keyDown);
    EXPECT_FALSE(pv::ui::detail::HelpTagShown(nullptr, nullptr));
    pv::ui::UpdateScreen();  // as the next turn of the main loop does
    ASSERT_TRUE(pv::ui::GetScreenPixel(short(box.left + 1), short(box.top + 1), &c));
    EXPECT_FALSE(ColorIs(c, Rgb8(255, 255, 216)));

    G_origingParameterPtr->Displayshowtooltips = 0;
    // The pointer goes to a new place on a tool that showed a tag before, so only the setting can
    // be what keeps the tag away.
    ruhen(6, 6);
    EXPECT_FALSE(pv::ui::detail::HelpTagShown(nullptr, nullptr));
    pv::ui::detail::SetHelpTagsPaintedHeadless(false);
    HMSetTagDelay(delay);
}

// The table is 256 by 64 pixels and its square cells shrink as the depth grows: 64 pixels at 2
// bits, 32 at 4 bits, 8 at 8 bits.
TEST_F(ToolBox, ColourTableCellsByDepth) {
    Bildrec* b = Image();
    struct Case {
        SInt32 depth;
        SInt16 h, v;
        bool inside;
        SInt16 index;
    };
    // At 4 bits there are 8 columns, so (40, 40) is column 1, row 1: 1 * 8 + 1 = 9. At 8 bits
    // there are 32, and (255, 63) is column 31, row 7: 7 * 32 + 31 = 255. At h = 256 the point is
    // outside, and at depths 1 and 32 there is no table to hit.
    const Case cases[] = {
        {4, 40, 40, true, 9}, {2, 200, 10, true, 3}, {2, 10, 63, true, 0},  {8, 255, 63, true, 255},
        {8, 256, 0, false, 0}, {1, 10, 10, false, 0}, {32, 10, 10, false, 0},
    };
    for (const Case& c : cases) {
        b->Bildtiefe = c.depth;
        // No valid index is negative, so an index that was never written cannot match an expected
        // one.
        SInt16 index = -5;
        EXPECT_EQ(Farbfenstermausindexholen(Point{c.v, c.h}, b, index), c.inside) << c.depth;
        if (c.inside) EXPECT_EQ(index, c.index) << c.depth;
    }
    EXPECT_EQ(Farbzellengroesse(1), 0);
    // A smaller depth clamps the indices and refreshes their colours.
    b->Bildtiefe = 2;
    for (int i = 0; i < 4; ++i) b->Bildpalette[i] = Rgb8(i * 80, 0, 0);
    b->Vordergrundindex = 200;
    b->Hintergrundindex = 17;
    b->Transparenzindex = 99;
    Farbindexueberpruefen(b);
    // Two bits allow the indices 0 to 3, so 200, 17 and 99 all become 3. The foreground colour
    // then follows entry 3, whose red is 3 * 80 = 240.
    EXPECT_EQ(b->Vordergrundindex, 3);
    EXPECT_EQ(b->Hintergrundindex, 3);
    EXPECT_EQ(b->Transparenzindex, 3);
    EXPECT_TRUE(ColorIs(b->Vordergrundfarbe, Rgb8(240, 0, 0)));
}

// The click's result tells whether the foreground changed and not merely whether a cell was hit:
// picking entry 9 a second time returns false, as does a point beyond the 256 pixels of the
// table's width.
TEST_F(ToolBox, AClickInTheColourTablePicksTheForeground) {
    Bildrec* b = Image();
    b->Bildtiefe = 4;
    for (int i = 0; i < 16; ++i) b->Bildpalette[i] = Rgb8(i * 16, 255 - i * 16, 0);
    b->Vordergrundindex = 0;
    Farbfensteroeffnen(b, 100, 600);
    ASSERT_NE(b->Farbenfenster, nullptr);
    Farbfensterinhaltzeichnen(b, 0, false, b->Farbenfenster);
    // Entry 9 sits in column 1, row 1 of the 32-pixel cells.
    EXPECT_TRUE(ColorIs(Pixel(b->Farbenfenster, 40, 40), b->Bildpalette[9]));
    pv::foundation::detail::SetDoppelklickwarter([](UInt32) {});
    EXPECT_TRUE(Klickinfarbfenster(Point{40, 40}, b));
    EXPECT_EQ(b->Vordergrundindex, 9);
    EXPECT_TRUE(ColorIs(b->Vordergrundfarbe, b->Bildpalette[9]));
    EXPECT_FALSE(Klickinfarbfenster(Point{40, 40}, b)) << "the same entry again changes nothing";
    EXPECT_FALSE(Klickinfarbfenster(Point{40, 300}, b)) << "outside the table";
    pv::foundation::detail::SetDoppelklickwarter(nullptr);
    // The fixture's TearDown closes only tool boxes, so the palette is disposed of here and its
    // pointer cleared, which keeps later code from taking the window for an open one.
    DisposeWindow(b->Farbenfenster);
    b->Farbenfenster = nullptr;
    if (b->Koordinatenfenster) Koordinatentoggeln(b);
    if (b->Referenzfenster) Referenzfenstertoggeln(b);
}

// The foreground pop-up torn off: dragged out of the pop-up and beside the
// swatch, its outline follows the mouse and the colour-table palette opens
// where it is let go (a second tear-off moves it); the colour stays. The
// background pop-up only keeps its index. The Tab key hides the palette and
// brings it back where it was.
TEST_F(ToolBox, TheColourPopupTearsOffIntoThePaletteWhichTabHidesAndBringsBack) {
    Bildrec* b = Image();
    b->Bildtiefe = 4;
    for (int i = 0; i < 16; ++i) b->Bildpalette[i] = Rgb8(i * 16, 255 - i * 16, 0);
    b->Vordergrundindex = 2;
    b->Hintergrundindex = 5;
    Werkzeugkistetoggeln(b);
    ASSERT_NE(b->Werkzeugfenster, nullptr);
    SetPortWindowPort(b->Werkzeugfenster);
    const Rect feld{500, 2, 520, 57};  // the foreground swatch
    Point mitte{510, 30};
    // Converted once, while the tool box's port is current. All the drags below start from this
    // global point, which holds as long as the tool box stays where it is.
    LocalToGlobal(&mitte);
    auto abreissen = [&](Point los, bool vordergrund) {
        SetPortWindowPort(b->Werkzeugfenster);
        // The path starts on the swatch, passes a point 120 pixels lower and 200 further left, and
        // ends at the release point, all in global coordinates.
        pv::ui::driver::DragPath({mitte, Point{SInt16(mitte.v + 120), SInt16(mitte.h - 200)}, los});
        EventRecord e{};
        // Takes the mouse-down off the queue, as an event loop would before it calls the pop-up,
        // and leaves the rest of the drag for the pop-up to follow.
        EXPECT_TRUE(WaitNextEvent(mDownMask, &e, 0, nullptr));
        // The pop-up works on local copies, so the checks after it show what it did to the index
        // it was given: tearing off counts as no choice and leaves it alone.
        SInt16 index = vordergrund ? b->Vordergrundindex : b->Hintergrundindex;
        RGBColor farbe = b->Bildpalette[index];
        SetPortWindowPort(b->Werkzeugfenster);
        const bool gewaehlt = Farbpopupauswahl(b, 2, 520, index, farbe, feld, vordergrund);
        // Drops what is left of this drag, so that the next one does not begin with old events.
        FlushEvents(everyEvent, 0);
        EXPECT_FALSE(gewaehlt);
        EXPECT_EQ(index, vordergrund ? 2 : 5);
    };
    abreissen(Point{420, 200}, false);
    EXPECT_EQ(b->Farbenfenster, nullptr) << "the background pop-up does not tear off";
    for (const Point los : {Point{400, 150}, Point{450, 260}}) {
        abreissen(los, true);
        ASSERT_NE(b->Farbenfenster, nullptr);
        Rect palette{};
        GetWindowBounds(b->Farbenfenster, kWindowContentRgn, &palette);
        EXPECT_EQ(palette.top, los.v);
        EXPECT_EQ(palette.left, los.h);
        EXPECT_EQ(palette.right - palette.left, 255);
        EXPECT_EQ(palette.bottom - palette.top, 63);
        EXPECT_TRUE(ColorIs(Pixel(b->Farbenfenster, 40, 40), b->Bildpalette[9]));
    }
    EXPECT_EQ(b->Vordergrundindex, 2);
    // Tab: the tool box, the palette, the coordinates and the navigator go,
    // and all come back, the palette where it was.
    Koordinatentoggeln(b);
    Referenzfenstertoggeln(b);
    Musterfensteroeffnen(b, 700, 320);
    ASSERT_NE(b->Koordinatenfenster, nullptr);
    ASSERT_NE(b->Referenzfenster, nullptr);
    ASSERT_NE(b->Musterauswahlfenster, nullptr);
    // The first Tab returns a mask with one bit for each kind of window it closed, five here: 1 +
    // 2 + 4 + 8 + 256 = 271. The second finds them closed, opens them again and returns 0.
    EXPECT_EQ(Tabkeyinbild(b), (1u << 0) | (1u << 1) | (1u << 2) | (1u << 3) | (1u << 8));
    EXPECT_EQ(b->Musterauswahlfenster, nullptr);
    EXPECT_EQ(b->Farbenfenster, nullptr);
    EXPECT_EQ(b->Werkzeugfenster, nullptr);
    EXPECT_EQ(b->Koordinatenfenster, nullptr);
    EXPECT_EQ(b->Referenzfenster, nullptr);
    EXPECT_EQ(Tabkeyinbild(b), 0);
    EXPECT_NE(b->Koordinatenfenster, nullptr);
    EXPECT_NE(b->Referenzfenster, nullptr);
    ASSERT_NE(b->Werkzeugfenster, nullptr);
    ASSERT_NE(b->Farbenfenster, nullptr);
    Rect palette{};
    GetWindowBounds(b->Farbenfenster, kWindowContentRgn, &palette);
    // This is the second release point, so what comes back is the place the palette was last moved
    // to and not where it first opened.
    EXPECT_EQ(palette.top, 450);
    EXPECT_EQ(palette.left, 260);
    ASSERT_NE(b->Musterauswahlfenster, nullptr);
    GetWindowBounds(b->Musterauswahlfenster, kWindowContentRgn, &palette);
    EXPECT_EQ(palette.top, 320);
    EXPECT_EQ(palette.left, 700);
    DisposeWindow(b->Musterauswahlfenster);
    b->Musterauswahlfenster = nullptr;
    DisposeWindow(b->Farbenfenster);
    b->Farbenfenster = nullptr;
    if (b->Koordinatenfenster) Koordinatentoggeln(b);
    if (b->Referenzfenster) Referenzfenstertoggeln(b);
}

}  // namespace
