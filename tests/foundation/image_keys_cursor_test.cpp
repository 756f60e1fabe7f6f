// Keys in image windows and the main loop's cursor: one table of keys with
// what each does to a 40 x 30 image in a 300 x 200 window (selection moved,
// view scrolled by half a window, tool letters, unskew handles, the zoom
// field), and one table of where the mouse is, the tool and the modifier
// keys with the cursor shown.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/files/Folders.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Events.h"
#include "platform/ui/TextEdit.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "printing/Acquisition.h"
#include "support/external_tools.h"
#include "support/fake_video.h"
#include "records/Globals.h"
#include "shell/ImageKeys.h"
#include "shell/LoopCursor.h"
#include "tools/ColourTable.h"
#include "tools/DetailPalette.h"
#include "tools/ImageInfoPalette.h"
#include "tools/Navigator.h"
#include "tools/Slices.h"
#include "foundation/DialogLifecycle.h"
#include "windows/CloseImage.h"
#include "tools/ToolBox.h"
#include "tools/Unskew.h"
#include "windows/ImageScrolling.h"
#include "window_events_support.h"

namespace {


// Adds to the window fixture what the key and cursor tests share: modifier keys that start and end
// released, a ready-made selection and a way to send one key. The modifiers are globals, so a test
// presses one by setting its variable before calling Key.
class ImageKeysTest : public pvtest::WindowEventsTest {
protected:
    void SetUp() override {
        WindowEventsTest::SetUp();
        Apfel_taste = Shift_taste = Alt_taste = Ctrl_taste = false;
    }
    void TearDown() override {
        // Released here as well, since a case may end with a modifier still set and the globals
        // outlive the fixture.
        Apfel_taste = Shift_taste = Alt_taste = Ctrl_taste = false;
        WindowEventsTest::TearDown();
    }
    // A selection of the image rectangle (10, 10) - (30, 25).
    static void Select(Bildrec* b) {
        // Stored without disposing of an earlier region, so call this on an image that has no
        // selection yet. Region, rectangle and the two flags describe the same selection and have
        // to be set together.
        b->Markierungsregion = NewRgn();
        // A Rect lists top, left, bottom, right, so this is 20 wide and 15 high. The PrvLongRect
        // below lists left, top, right, bottom.
        const Rect r{0, 0, 15, 20};  // relative to the rectangle's top-left
        RectRgn(b->Markierungsregion, &r);
        b->Markierungsrect = PrvLongRect{10, 10, 30, 25};
        b->Markierungrechteckig = true;
        b->Markierungvorhanden = 1;
    }
    static void Key(Bildrec* b, SInt16 code, unsigned char ch) {
        EventRecord e{};
        e.what = keyDown;
        // A key event's message carries the character in its low byte and the key code in the byte
        // above. Code and character are also passed on separately, so both must agree with the
        // event.
        e.message = (UInt32(code) << 8) | ch;
        // Command and option are handed over as arguments; shift is not, and reaches the key
        // handling through the global alone.
        Tasteinbild(b, code, ch, Apfel_taste, Alt_taste, e);
    }
};

TEST(ZoomField, KeepsDigitsAndPointsAndClampsTheSum) {
    struct Case {
        const char* text;
        double percent;
    };
    // Characters other than digits and points are skipped, then the number is held within 5 to
    // 5000 percent. A text without any digit counts as 0 and so ends at the lower limit, 5.
    const Case cases[] = {{"abc12.5x", 12.5}, {"250%", 250}, {"1", 5}, {"99999", 5000}, {"", 5}, {"x", 5}};
    for (const Case& c : cases) {
        const std::string t = c.text;
        // The text goes in as address and length, without relying on a terminating zero; the
        // string t keeps the bytes alive during the call.
        EXPECT_DOUBLE_EQ(pv::shell::Zoomfeldprozent(reinterpret_cast<const unsigned char*>(t.data()), t.size()),
                         c.percent)
            << c.text;
    }
}

TEST_F(ImageKeysTest, KeysMoveTheSelectionScrollOrSetTheTool) {
    struct Case {
        const char* what;
        SInt16 code;
        unsigned char ch;
        // Runs on a fresh image before the key is sent; it may also set modifiers or settings,
        // which the loop below resets.
        std::function<void(Bildrec*)> prepare;
        std::function<bool(const Bildrec*)> check;
    };
    auto selection = [](Bildrec* b) { Select(b); };
    auto none = [](Bildrec*) {};
    const Case cases[] = {
        {"page down with a selection moves it 10 pixels down", 121, 0, selection,
         [](const Bildrec* b) { return b->Markierungsrect.top == 20 && b->Markierungsrect.bottom == 35; }},
        {"page up with a selection", 116, 0, selection,
         [](const Bildrec* b) { return b->Markierungsrect.top == 0 && b->Markierungsrect.bottom == 15; }},
        {"shift-down arrow on a rectangular selection moves its bottom edge down one pixel", 125, 31,
         [](Bildrec* b) {
             Select(b);
             Shift_taste = true;
         },
         [](const Bildrec* b) {
             const PrvLongRect& r = b->Markierungsrect;
             return r.left == 10 && r.top == 10 && r.right == 30 && r.bottom == 26;
         }},
        {"page down without a selection scrolls half the window's 200 rows", 121, 0,
         [](Bildrec* b) { b->Bildhoehe = 3000; },
         [](const Bildrec* b) { return b->Srcoffsety == 100; }},
        {"Home scrolls left by half the 300 columns at 200 %", 115, 0,
         [](Bildrec* b) {
             // Half the window is 150 screen columns, which at 200 % are 75 image columns: 100 -
             // 75 = 25. The image is made wide enough for an offset of 100 to be possible.
             b->Bildbreite = 4000;
             b->Zoomfaktorx = 2;
             b->Srcoffsetx = 100;
         },
         [](const Bildrec* b) { return b->Srcoffsetx == 25; }},
        {"a tool letter without the tool box sets the tool", 6, 'z', none,
         [](const Bildrec* b) { return b->Werkzeugcode == 13; }},
        {"tool letters are ignored when the shortcuts are off", 6, 'z',
         [](Bildrec*) { G_origingParameterPtr->Editdisabletoolboxshortcuts = 1; },
         [](const Bildrec* b) { return b->Werkzeugcode == 0; }},
        {"X swaps the colours", 7, 'x',
         [](Bildrec* b) {
             // Pure red and pure blue: after the swap each colour has a full component that it
             // lacked before, so checking one per colour is enough.
             b->Vordergrundfarbe = RGBColor{0xFFFF, 0, 0};
             b->Hintergrundfarbe = RGBColor{0, 0, 0xFFFF};
         },
         [](const Bildrec* b) { return b->Vordergrundfarbe.blue == 0xFFFF && b->Hintergrundfarbe.red == 0xFFFF; }},
        {"Delete in unskew mode puts the handles at the thirds", 51, 8,
         [](Bildrec* b) {
             // These two fields together switch the image into unskew mode; the number 5 selects
             // it among the special click modes.
             b->Sonderfunktionaktiv = true;
             b->Sonderfunktion = 5;
         },
         [](const Bildrec* b) {
             // Thirds in whole numbers for 40 x 30: columns 40 / 3 = 13 and 80 / 3 = 26, rows 10
             // and 20. The handles run clockwise from the top left, so the fourth is back at
             // column 13.
             const Point* p = b->Sonderfunktionpunkte;
             return b->Sonderfunktionpunktanzahl == 4 && p[0].h == 13 && p[0].v == 10 && p[1].h == 26 &&
                    p[2].v == 20 && p[3].h == 13;
         }},
        {"an arrow in unskew mode moves the handle and then scrolls", 126, 30,
         [](Bildrec* b) {
             b->Sonderfunktionaktiv = true;
             b->Sonderfunktion = 5;
             // A Point lists v before h, so all handles start at row 10. After the up arrow the
             // first one is at row 9 and the second must still be at 10.
             for (Point& p : b->Sonderfunktionpunkte) p = Point{10, 12};
             b->Sonderfunktionpunktanzahl = 4;
         },
         [](const Bildrec* b) { return b->Sonderfunktionpunkte[0].v == 9 && b->Sonderfunktionpunkte[1].v == 10; }},
        {"Escape ends a special click mode", 53, 27,
         [](Bildrec* b) {
             b->Sonderfunktionaktiv = true;
             b->Sonderfunktion = 1;
         },
         [](const Bildrec* b) { return !b->Sonderfunktionaktiv; }},
        // With one's own first format 40 x 30 chosen: Return crops to the
        // selection's 20 x 15, shift-Return crops and scales to 40 x 30.
        {"return crops to the selection", 36, 13,
         [](Bildrec* b) {
             Select(b);
             // Kind 20 picks the first of one's own formats, whose width and height are the two
             // values that follow. 40 x 30 has the same 4:3 shape as the 20 x 15 selection.
             G_origingParameterPtr->Editselectionformatkind = 20;
             G_origingParameterPtr->Editselarrx0 = 40;
             G_origingParameterPtr->Editselarry0 = 30;
         },
         [](const Bildrec* b) { return b->Bildbreite == 20 && b->Bildhoehe == 15; }},
        {"shift-return crops and scales to the chosen format's size", 36, 13,
         [](Bildrec* b) {
             Select(b);
             G_origingParameterPtr->Editselectionformatkind = 20;
             G_origingParameterPtr->Editselarrx0 = 40;
             G_origingParameterPtr->Editselarry0 = 30;
             Shift_taste = true;
         },
         [](const Bildrec* b) { return b->Bildbreite == 40 && b->Bildhoehe == 30; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own image, so no selection, offset or mode is carried over from the
        // one before.
        Bildrec* b = Image();
        c.prepare(b);
        Key(b, c.code, c.ch);
        // Calling an empty std::function throws, hence the test before the call. The image size is
        // printed because the cropping cases depend on it.
        if (c.check) EXPECT_TRUE(c.check(b)) << b->Bildbreite << " x " << b->Bildhoehe;
        // The fixture's SetUp runs once for the whole table, so the settings and the shift key a
        // case may have changed are put back after every turn.
        G_origingParameterPtr->Editdisabletoolboxshortcuts = 0;
        G_origingParameterPtr->Editselectionformatkind = 0;
        Shift_taste = false;
    }
}

// A tool letter with the tool box open chooses the tool through the box,
// as a click on its button would.
TEST_F(ImageKeysTest, AToolLetterWithTheToolBoxOpenChoosesTheTool) {
    Bildrec* b = Image();
    // Tool letters are ignored while this setting is on, so it is turned off explicitly.
    G_origingParameterPtr->Editdisabletoolboxshortcuts = 0;
    Werkzeugkistetoggeln(b);
    ASSERT_NE(b->Werkzeugfenster, nullptr);
    // Starting from 0 makes sure that the 13 found below comes from the key and not from opening
    // the box.
    b->Werkzeugcode = 0;
    Key(b, 6, 'z');
    EXPECT_EQ(b->Werkzeugcode, 13);
    // The same call opens and closes the box; here it closes it again.
    Werkzeugkistetoggeln(b);
}

// Tab hides the open palettes of the image, the colour table among them
// with the tool box closed, and the next Tab brings back exactly those, the
// colour table where it stood.
TEST_F(ImageKeysTest, TabHidesThePalettesAndTheNextTabBringsBackEachOfThem) {
    Bildrec* b = Image();
    Detailfenstertoggeln(b);
    Farbfensteroeffnen(b, 300, 200);
    ASSERT_NE(b->Detailfenster, nullptr);
    ASSERT_NE(b->Farbenfenster, nullptr);
    // The position is one packed number, so a single comparison later covers both coordinates.
    const SInt32 ort = Fensterpositionholen(b->Farbenfenster);
    // The second turn relies on the first having brought both palettes back, and adds the tool box
    // to them.
    for (bool werkzeugkiste : {false, true}) {
        SCOPED_TRACE(werkzeugkiste ? "with the tool box" : "without the tool box");
        if (werkzeugkiste) Werkzeugkistetoggeln(b);
        ASSERT_EQ(b->Werkzeugfenster != nullptr, werkzeugkiste);
        Key(b, 48, 9);
        EXPECT_EQ(b->Detailfenster, nullptr);
        EXPECT_EQ(b->Farbenfenster, nullptr);
        EXPECT_EQ(b->Werkzeugfenster, nullptr);
        // One bit per hidden window: bits 1 and 7 for the two palettes and bit 0 for the tool box,
        // which makes 130 without the box and 131 with it.
        EXPECT_EQ(b->Tabversteckt, (1u << 1) | (1u << 7) | (werkzeugkiste ? 1u : 0u));
        Key(b, 48, 9);
        EXPECT_NE(b->Detailfenster, nullptr);
        ASSERT_NE(b->Farbenfenster, nullptr);
        EXPECT_EQ(Fensterpositionholen(b->Farbenfenster), ort);
        EXPECT_EQ(b->Werkzeugfenster != nullptr, werkzeugkiste);
        // Back to 0, so that the next Tab hides again instead of restoring.
        EXPECT_EQ(b->Tabversteckt, 0u);
        EXPECT_EQ(b->Koordinatenfenster, nullptr) << "only what Tab hid comes back";
    }
    // After the second turn the box is open once more, so this toggle closes it.
    Werkzeugkistetoggeln(b);
    Detailfenstertoggeln(b);
    Ggfschliessen(b->Farbenfenster);
}

TEST_F(ImageKeysTest, ReturnAppliesTheZoomFieldClampedToItsRange) {
    struct Case {
        const char* text;
        double zoom;
    };
    // Percent become a factor: 12.5 gives 0.125, 90000 is held at 5000 and gives 50, and 2 is
    // raised to 5 and gives 0.05.
    for (const Case& c : {Case{"abc12.5x", 0.125}, Case{"90000", 50.0}, Case{"2", 0.05}}) {
        SCOPED_TRACE(c.text);
        Bildrec* b = Image();
        // TENew ties the new field to the current port, so the image window has to be set first.
        SetPortWindowPort(b->Bildfenster);
        // Top, left, bottom, right: a field 15 rows high near the lower left corner of the 200-row
        // window.
        const Rect r{180, 2, 195, 40};
        b->Zoomeingabe = TENew(&r, &r);
        // TESetText takes a length, so the terminating zero is not part of the field's text.
        TESetText(c.text, long(std::strlen(c.text)), b->Zoomeingabe);
        Key(b, 36, 13);
        EXPECT_EQ(b->Zoomeingabe, nullptr) << "the field is gone";
        EXPECT_DOUBLE_EQ(b->Zoomfaktorx, c.zoom);
        EXPECT_DOUBLE_EQ(b->Zoomfaktory, c.zoom);
    }
}

TEST_F(ImageKeysTest, ScrollingStopsAtTheImagesFarCorner) {
    // A 1000 x 800 image in the 300 x 200 window: the page keys reach the
    // last row and column and no further.
    Bildrec* b = MakeImage(300, 200, 1000, 800, 1.0, [](SInt32, SInt32) { return pvtest::Rgb8(0, 0, 200); });
    // Twenty turns are more than needed. With half a window a key press, 100 rows and 150 columns,
    // both ends are reached within the first seven, and the remaining presses must change nothing.
    for (int i = 0; i < 20; ++i) {
        Key(b, 121, 0);
        Key(b, 119, 0);
    }
    // The largest offset is the image's size less the image pixels visible along that axis; the
    // flag picks the vertical one.
    EXPECT_EQ(b->Srcoffsetx, 1000 - pv::windows::Sichtbarebildpixelachse(b, false));
    EXPECT_EQ(b->Srcoffsety, 800 - pv::windows::Sichtbarebildpixelachse(b, true));
    // The same limit in plain numbers: the bottom 15 rows of the window do not show the image, so
    // 185 are visible and the offset ends at 615.
    EXPECT_EQ(b->Srcoffsety, 800 - (200 - 15));
}

TEST_F(ImageKeysTest, CursorByWindowToolAndModifiers) {
    struct Case {
        const char* what;
        SInt16 tool;
        bool selection;
        bool command, shift, option, control, space;
        SInt16 dh, dv;  // the mouse from the image's top-left corner on the screen
        SInt16 cursor;
        // Whether ChooseCursor reports, through its second argument, that the cursor has to be
        // followed as the mouse moves.
        bool tracking;
    };
    // The order of precedence shows in the modifier cases: control wins over the zoom tool, and
    // space over the pencil. The selection cases use the rectangle (10, 10) - (30, 25): (1, 1) is
    // clear of it, (3, 3) is 7 pixels from its corner and counts as near, (12, 12) is on the
    // corner handle and (19, 17) is well inside.
    const Case cases[] = {
        {"pointer", 0, false, false, false, false, false, false, 5, 5, 0, false},
        {"control alone, whatever the tool", 13, false, false, false, false, true, false, 5, 5, 152, false},
        {"hand", 1, false, false, false, false, false, false, 5, 5, 128, false},
        {"zoom", 13, false, false, false, false, false, false, 5, 5, 141, false},
        {"zoom with option", 13, false, false, false, true, false, false, 5, 5, 142, false},
        {"space bar", 9, false, false, false, false, false, true, 5, 5, 128, false},
        {"command and space", 9, false, true, false, false, false, true, 5, 5, 141, false},
        {"option alone with the stamp", 22, false, false, false, true, false, false, 5, 5, 175, false},
        {"option alone with another tool", 5, false, false, false, true, false, false, 5, 5, 135, false},
        {"option and shift", 9, false, false, true, true, false, false, 5, 5, 128, false},
        {"rectangle selection outside", 3, true, false, false, false, false, false, 1, 1, 133, true},
        {"rectangle selection near its outline", 3, true, false, false, false, false, false, 3, 3, 148, true},
        {"rectangle selection on its top-left handle", 3, true, false, false, false, false, false, 12, 12, 131, true},
        {"the handle with command", 3, true, true, false, false, false, false, 12, 12, 161, true},
        {"rectangle selection inside", 3, true, false, false, false, false, false, 19, 17, 128, true},
        {"pencil", 9, false, false, false, false, false, false, 5, 5, 134, false},
        {"brush", 8, false, false, false, false, false, false, 5, 5, 137, true},
        {"another tool: the pen size", 15, false, false, false, false, false, false, 5, 5, 166, false},
        {"outside the picture area", 1, false, false, false, false, false, false, 5, 195, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bildrec* b = Image();
        SelectWindow(b->Bildfenster);
        // Works out where the image starts in the window; the mouse position below is built on
        // these offsets, so this has to come first.
        Bilddestoffsetsetzen(b);
        b->Werkzeugcode = c.tool;
        // Fixed because the case for the pen size expects the cursor of one particular width.
        b->Stiftbreite = 2;
        if (c.selection) Select(b);
        const Rect content = pvtest::Content(b->Bildfenster);
        pv::shell::CursorInputs in;
        in.window = b->Bildfenster;
        // The mouse is given in screen coordinates: the window's content corner, plus the image's
        // offset in it, plus the distance of the case.
        in.mouse = pvtest::Pt(short(content.left + b->Destoffsetx + c.dh), short(content.top + b->Destoffsety + c.dv));
        // For the case outside the picture area dv counts from the top of the window's content:
        // row 195 of 200 lies in the strip below the picture, wherever the image starts.
        if (c.dv >= 190) in.mouse.v = short(content.top + c.dv);
        in.command = c.command;
        in.shift = c.shift;
        in.option = c.option;
        in.control = c.control;
        in.space = c.space;
        bool tracking = false;
        EXPECT_EQ(pv::shell::ChooseCursor(in, tracking), c.cursor);
        EXPECT_EQ(tracking, c.tracking);
    }
    // Starts as true, so the call has to clear it even when there is no window.
    bool tracking = true;
    EXPECT_EQ(pv::shell::ChooseCursor(pv::shell::CursorInputs{}, tracking), 0) << "no window under the mouse";
    EXPECT_FALSE(tracking);
}

// The tools whose cursor depends on what lies under the mouse: the polygon's
// recorded points, the text box's corner handles, the slice's parts.
TEST_F(ImageKeysTest, CursorOverPolygonPointsTextBoxHandlesAndSliceParts) {
    Bildrec* b = Image();
    SelectWindow(b->Bildfenster);
    Bilddestoffsetsetzen(b);
    const Rect content = pvtest::Content(b->Bildfenster);
    // The count decides how many entries of the array are valid; each entry holds the column
    // first, then the row.
    b->Polygonpunktanzahl = 2;
    b->Polygonpunkte[0][0] = 10;
    b->Polygonpunkte[0][1] = 12;
    b->Polygonpunkte[1][0] = 40;
    b->Polygonpunkte[1][1] = 30;
    b->Textboxrect = PrvLongRect{10, 10, 40, 30};
    // The slice covers the same area as the text box above, columns 10 to 40 and rows 10 to 30, so
    // the same mouse positions can be used for both tools.
    ASSERT_TRUE(pv::slices::Sliceanhaengen(b, Rect{10, 10, 30, 40}, "", ""));  // top, left, bottom, right
    struct Case {
        SInt16 tool;
        SInt16 dh, dv;  // the mouse from the image's top-left corner on the screen
        SInt16 cursor;
    };
    // A polygon point is hit from its own position up to 5 pixels right and down: for the point
    // (10, 12), (15, 17) hits, while (16, 12) and (9, 12) miss. Text box and slice share the
    // corner cursors, 131 for one diagonal and 132 for the other, and 128 inside. The slice also
    // has edges, 130 at top and bottom and 129 at the sides; outside, the text tool shows 149 and
    // the slice tool 133.
    const Case cases[] = {
        {6, 10, 12, 173}, {6, 15, 17, 173}, {6, 16, 12, 133}, {6, 9, 12, 133}, {6, 42, 33, 173}, {6, 25, 20, 133},
        {20, 12, 12, 131}, {20, 38, 28, 131}, {20, 38, 12, 132}, {20, 12, 28, 132}, {20, 25, 20, 128},
        {20, 5, 5, 149},
        {25, 12, 12, 131}, {25, 38, 28, 131}, {25, 38, 12, 132}, {25, 12, 28, 132}, {25, 25, 11, 130},
        {25, 25, 28, 130}, {25, 11, 20, 129}, {25, 38, 20, 129}, {25, 25, 20, 128}, {25, 5, 5, 133},
    };
    for (const Case& c : cases) {
        b->Werkzeugcode = c.tool;
        pv::shell::CursorInputs in;
        in.window = b->Bildfenster;
        in.mouse = pvtest::Pt(short(content.left + b->Destoffsetx + c.dh), short(content.top + b->Destoffsety + c.dv));
        bool tracking = false;
        EXPECT_EQ(pv::shell::ChooseCursor(in, tracking), c.cursor) << c.tool << " at " << c.dh << "," << c.dv;
    }
    // Takes the points, the text box and the slice away again, so that closing the image later
    // does not meet them.
    b->Polygonpunktanzahl = 0;
    b->Textboxrect = PrvLongRect{};
    Slicesfreigeben(b);
}

// Over the palettes of an image: the colour-table entry shows its index,
// the text pages of the information palette the text cursor below their
// 20-pixel strip, the navigator's frame of the visible part the hand.
TEST_F(ImageKeysTest, CursorOverTheImagesPalettes) {
    Bildrec* b = Image();
    SelectWindow(b->Bildfenster);
    // The depth is changed just to get a table of 256 small cells; the real one is put back at the
    // end.
    const SInt32 tiefe = b->Bildtiefe;
    b->Bildtiefe = 8;  // 8-pixel cells, 32 to a row
    Farbfensteroeffnen(b, 400, 300);
    Bildinfotoggeln(b);
    Referenzfenstertoggeln(b);
    ASSERT_NE(b->Farbenfenster, nullptr);
    ASSERT_NE(b->Bildinfofenster, nullptr);
    ASSERT_NE(b->Referenzfenster, nullptr);
    // Asks for the cursor at a point given from the content corner of one palette. The flag starts
    // as true, so every call also checks that ChooseCursor clears it over a palette.
    const auto cursor = [&](WindowRef w, short h, short v) {
        const Rect c = pvtest::Content(w);
        pv::shell::CursorInputs in;
        in.window = w;
        in.mouse = pvtest::Pt(short(c.left + h), short(c.top + v));
        bool tracking = true;
        const SInt16 id = pv::shell::ChooseCursor(in, tracking);
        EXPECT_FALSE(tracking);
        return id;
    };
    // Column 20 / 8 = 2 and row 10 / 8 = 1 give entry 32 + 2 = 34; the cursors of the entries are
    // numbered from 182.
    EXPECT_EQ(cursor(b->Farbenfenster, 20, 10), 182 + 34);
    EXPECT_EQ(cursor(b->Farbenfenster, 3, 3), 182);
    // Pages 3 to 5 are the text pages. Row 30 is below the 20-pixel strip, row 10 is in it.
    for (SInt32 seite : {3, 4, 5}) {
        b->Bildinfoseite = seite;
        EXPECT_EQ(cursor(b->Bildinfofenster, 10, 30), 149) << seite;
        EXPECT_EQ(cursor(b->Bildinfofenster, 10, 10), 0) << "the strip at the top, page " << seite;
    }
    b->Bildinfoseite = 1;
    EXPECT_EQ(cursor(b->Bildinfofenster, 10, 30), 0) << "no text page";
    Rect vorschau{}, rahmen{};
    // The frame is derived from the preview's rectangle, so that one is worked out first.
    Referenzdestrectberechnen(b, &vorschau);
    Referenzsichtbarrect(b, vorschau, &rahmen);
    // With an empty frame there would be no point inside it, and the check for the hand would mean
    // nothing.
    ASSERT_FALSE(EmptyRect(&rahmen));
    EXPECT_EQ(cursor(b->Referenzfenster, short(rahmen.left + 2), short(rahmen.top + 2)), 128);
    EXPECT_EQ(cursor(b->Referenzfenster, short(rahmen.right + 2), short(rahmen.bottom + 2)), 0);
    Referenzfenstertoggeln(b);
    Bildinfotoggeln(b);
    Ggfschliessen(b->Farbenfenster);
    b->Bildtiefe = tiefe;
}

// The brush outline is made again when the zoom or the tool size changes
// what it covers on the screen, at least one pixel each way.
TEST_F(ImageKeysTest, BrushCursorFollowsTheZoomAndTheToolSize) {
    Bildrec* b = Image();
    SelectWindow(b->Bildfenster);
    Bilddestoffsetsetzen(b);
    const Rect content = pvtest::Content(b->Bildfenster);
    Parameterrec& p = *G_origingParameterPtr;
    // A copy of the whole settings record; assigning it back through the reference p restores
    // every field changed here.
    const Parameterrec kept = p;
    p.Editusescreenresolutionforeraser = 0;
    b->Werkzeugcode = 8;
    struct Case {
        SInt32 width, height;
        double zoom;
        SInt32 screenWidth, screenHeight;
    };
    // Screen size is tool size times zoom: 10 x 6 at 200 % covers 20 x 12, at 50 % 5 x 3. A width
    // of 0 is raised to 1. From the first case to the second the zoom alone changes, so an outline
    // kept from before would show up as the wrong size.
    const Case cases[] = {{10, 6, 1.0, 10, 6}, {10, 6, 2.0, 20, 12}, {0, 3, 1.0, 1, 3}, {10, 6, 0.5, 5, 3}};
    for (const Case& c : cases) {
        p.Edittoolwidth = c.width;
        p.Edittoolheight = c.height;
        b->Zoomfaktorx = b->Zoomfaktory = c.zoom;
        pv::shell::CursorInputs in;
        in.window = b->Bildfenster;
        // The point just has to lie on the picture; with the brush, (3, 3) does at all of these
        // zooms.
        in.mouse = pvtest::Pt(short(content.left + b->Destoffsetx + 3), short(content.top + b->Destoffsety + 3));
        bool tracking = false;
        EXPECT_EQ(pv::shell::ChooseCursor(in, tracking), 137);
        EXPECT_TRUE(tracking);
        EXPECT_EQ(G_largecursorrec.brushwidth, c.screenWidth) << c.width << " at " << c.zoom;
        EXPECT_EQ(G_largecursorrec.brushheight, c.screenHeight) << c.height << " at " << c.zoom;
        EXPECT_NE(G_largecursorrec.image, nullptr);
    }
    b->Zoomfaktorx = b->Zoomfaktory = 1.0;
    p = kept;
}

// In unskew mode the cross shows within 7 pixels of any of the four handles,
// the first as the others; elsewhere the arrow.
TEST_F(ImageKeysTest, UnskewShowsTheCrossNearEachHandle) {
    Bildrec* b = Image();
    SelectWindow(b->Bildfenster);
    Bilddestoffsetsetzen(b);
    // With the rectangle selection tool set, the arrow expected away from the handles shows that
    // the mode takes precedence over the tool.
    b->Werkzeugcode = 3;
    b->Sonderfunktionaktiv = true;
    b->Sonderfunktion = 5;
    const Point griffe[4] = {{4, 6}, {4, 40}, {30, 40}, {30, 6}};  // (v, h) image pixels
    for (int i = 0; i < 4; ++i) b->Sonderfunktionpunkte[i] = griffe[i];
    b->Sonderfunktionpunktanzahl = 4;
    const Rect content = pvtest::Content(b->Bildfenster);
    struct Case {
        SInt16 dh, dv;  // the mouse from the image's top-left corner on the screen
        SInt16 cursor;
    };
    // The distance counts along each axis: for the handle at column 6, row 4, the point (13, 11)
    // is 7 away both ways and still hits, while (14, 4) is 8 columns away and misses. (2, 26)
    // reaches the last handle from its other side, and (23, 17) is in the middle of the four.
    const Case cases[] = {{6, 4, 133}, {13, 11, 133}, {14, 4, 0}, {40, 4, 133}, {40, 30, 133},
                          {6, 30, 133}, {2, 26, 133},  {23, 17, 0}};
    for (const Case& c : cases) {
        pv::shell::CursorInputs in;
        in.window = b->Bildfenster;
        in.mouse = pvtest::Pt(short(content.left + b->Destoffsetx + c.dh), short(content.top + b->Destoffsety + c.dv));
        bool tracking = true;
        EXPECT_EQ(pv::shell::ChooseCursor(in, tracking), c.cursor) << c.dh << "," << c.dv;
        EXPECT_FALSE(tracking);
    }
    b->Sonderfunktionaktiv = false;
    b->Sonderfunktionpunktanzahl = 0;
}

// Space in the live video window writes the still as a picture file on the
// desktop, numbered after the grabs' base name with the digits the settings
// ask for (held within 1 to 5); ImageMagick reads it back with the frame's
// size and colour.
TEST_F(ImageKeysTest, SpaceInTheVideoWindowGrabsAPictureOntoTheDesktop) {
    pvtest::ScopedFakeVideo camera(64, 48, 0x2040C0);
    Bildrec* b = Image();
    b->Bildfilm = kVerstecktesbildfilm;
    ASSERT_EQ(SeqGrabOpenVideoWindow(b->Bildfenster), 0);
    std::string desktop;
    ASSERT_EQ(pv::files::FindFolderPath(kDesktopFolderType, true, desktop), noErr);
    // String 35 is the base name of the grabs. It and the number of digits are shared settings,
    // kept here and put back at the end.
    const Str255 basis = G_prefstrptr->str[35];
    G_prefstrptr->str[35] = Str255("Still");
    Parameterrec& p = *G_origingParameterPtr;
    const SInt32 ziffern = p.Grabtodesktopdigits;
    namespace fs = std::filesystem;
    std::vector<fs::path> geschrieben;
    struct Case {
        SInt32 digits, stored;
        const char* name;
    };
    // The second case repeats the first and must go on to 02 because 01 now exists. Seven digits
    // are held at 5 and none at 1; their names differ from the earlier files, so counting starts
    // again at 1.
    for (const Case& c : {Case{2, 2, "Still 01"}, Case{2, 2, "Still 02"}, Case{7, 5, "Still 00001"},
                          Case{0, 1, "Still 1"}}) {
        SCOPED_TRACE(c.name);
        p.Grabtodesktopdigits = c.digits;
        // Keys that repeated while the still was written are dropped: a
        // held space bar grabs once.
        pv::ui::driver::KeyDown(' ');
        pv::ui::driver::KeyDown(' ');
        Key(b, 49, ' ');
        EventRecord wartend{};
        // EventAvail looks without removing anything, so false means that both queued key presses
        // are gone.
        EXPECT_FALSE(EventAvail(keyDownMask, &wartend));
        // The value held within 1 to 5 is written back to the settings, not just used for the
        // name.
        EXPECT_EQ(p.Grabtodesktopdigits, c.stored);
        const fs::path datei = fs::path(desktop) / c.name;
        ASSERT_TRUE(fs::exists(datei));
        // Remembered for removal at the end; files left on the desktop would push the numbering of
        // the next run on.
        geschrieben.push_back(datei);
        std::ifstream in(datei, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Has to hold before the next line, which reads the first 512 bytes.
        ASSERT_GT(bytes.size(), 512u);
        // A PICT file begins with a 512-byte header in front of the picture data; here it is all
        // zeros.
        EXPECT_EQ(std::count(bytes.begin(), bytes.begin() + 512, 0), 512) << "the 512 bytes of the header";
        // The read-back is left out on machines without the converter; the checks on name and
        // header apply either way.
        if (pvtool::Vorhanden(pvtool::kConvert)) {
            std::string pixel;
            // Prints width, height and the colour of the pixel at (5, 5) in one line. The PICT:
            // prefix names the format because the file has no extension to tell it from.
            ASSERT_TRUE(pvtool::Programm({pvtool::kConvert, "PICT:" + datei.string(), "-format", "%w %h %[pixel:p{5,5}]",
                                          "info:"},
                                         pixel));
            EXPECT_EQ(pixel, "64 48 srgb(32,64,192)");
        }
    }
    // The video is closed before the files and settings are tidied up.
    SeqGrabClose();
    for (const fs::path& f : geschrieben) fs::remove(f);
    G_prefstrptr->str[35] = basis;
    p.Grabtodesktopdigits = ziffern;
}

}  // namespace
