// Cursor shapes (numbered cursors, right-hand mode, colour and large
// cursors), the cancel poll, the double-click and space-bar tests and small
// icons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Utilities.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/graphics/image_test_support.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Events.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"

using pv::ui::CursorKind;
using pv::ui::CurrentCursor;

namespace {

// RecordWait stands in for the double-click wait, so the tests see the ticks asked for without any
// time passing. SetUp empties the list for each test.
std::vector<UInt32> g_waited;
void RecordWait(UInt32 ticks) { g_waited.push_back(ticks); }

// Puts known cursor, queue and preference state in front of each test. The globals changed here
// outlive a test, so their old values are kept in the fixture and written back in TearDown.
class Utilities : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::SetSleepDisabled(true);
        pv::ui::detail::ResetCursors();
        savedRightHand_ = G_origingParameterPtr->Editrighthandmode;
        savedLarge_ = G_largecursorrec;
        // Emptied before Initutilities runs, so no image or cursor object from outside enters the
        // test.
        G_largecursorrec = Largecursorrec{};
        g_waited.clear();
        pv::foundation::detail::SetDoppelklickwarter(RecordWait);
        // Leaves G_mausform at 0 with the arrow set, the starting point the tests count from.
        Initutilities();
    }
    void TearDown() override {
        // Has to come before savedLarge_ is written back: that assignment overwrites the record's
        // cursor pointer, and the object would then never be released.
        Initutilities();  // lets go of a large cursor
        G_largecursorrec = savedLarge_;
        G_origingParameterPtr->Editrighthandmode = savedRightHand_;
        pv::foundation::detail::SetDoppelklickwarter(nullptr);
        pv::ui::detail::ResetCursors();
        pv::ui::driver::Reset();
    }
    SInt32 savedRightHand_ = 0;
    Largecursorrec savedLarge_;
};

// The rows of a 3 x 5 digit as the 'ZAHL' art draws them.
const char* const kDigitRows[10][5] = {
    {"XXX", "X.X", "X.X", "X.X", "XXX"}, {".X.", "XX.", ".X.", ".X.", "XXX"}, {"XXX", "..X", "XXX", "X..", "XXX"},
    {"XXX", "..X", "XXX", "..X", "XXX"}, {"X.X", "X.X", "XXX", "..X", "..X"}, {"XXX", "X..", "XXX", "..X", "XXX"},
    {"XXX", "X..", "XXX", "X.X", "XXX"}, {"XXX", "..X", "..X", "..X", "..X"}, {"XXX", "X.X", "XXX", "X.X", "XXX"},
    {"XXX", "X.X", "XXX", "..X", "XXX"},
};

// Cursor 182's image rows 2 to 6 with the three digits stamped in (the
// frame at columns 0 and 15, white elsewhere).
std::vector<UInt16> NumberedRows(int hundreds, int tens, int ones) {
    std::vector<UInt16> rows;
    for (int r = 0; r < 5; ++r) {
        std::string line = "X..............X";
        const int digits[3] = {hundreds, tens, ones};
        // Digit k starts at column 3 + 4k, so the digits fill columns 3-5, 7-9 and 11-13 with one
        // white column between them.
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 3; ++c) line[std::size_t(3 + 4 * k + c)] = kDigitRows[digits[k]][r][c];
        UInt16 word = 0;
        // The leftmost column is the highest bit. The top row of 008 reads X..XXX.XXX.XXX.X and
        // becomes 0x9DDD; a row with the frame alone is 0x8001.
        for (int h = 0; h < 16; ++h)
            if (line[std::size_t(h)] == 'X') word |= UInt16(0x8000 >> h);
        rows.push_back(word);
    }
    return rows;
}

// Copies the rows first to first + count - 1 of the current cursor. With (2, 5) these are rows 2
// to 6, the ones NumberedRows builds.
std::vector<UInt16> CurrentRows(int first, int count) {
    const pv::ui::CursorInfo c = CurrentCursor();
    return std::vector<UInt16>(c.data + first, c.data + first + count);
}

}  // namespace

TEST_F(Utilities, NumberedCursorsCarryTheirNumber) {
    // The number is the shape less 182, here 8. G_mausform keeps the full shape 190, while the
    // cursor shown is still resource 182.
    Mausformsetzen(190);
    EXPECT_EQ(G_mausform, 190);
    pv::ui::CursorInfo c = CurrentCursor();
    EXPECT_EQ(c.kind, CursorKind::blackWhite);
    EXPECT_EQ(c.resourceID, 182);
    EXPECT_EQ(CurrentRows(2, 5), NumberedRows(0, 0, 8));
    EXPECT_EQ(c.data[0], 0xFFFF);  // the rest of the picture is untouched
    EXPECT_EQ(c.data[7], 0x8001);

    // A new number replaces every bit of the old one (in the resource in memory).
    Mausformsetzen(182 + 347);
    EXPECT_EQ(CurrentRows(2, 5), NumberedRows(3, 4, 7));
    CursHandle resource = GetCursor(182);
    ASSERT_NE(resource, nullptr);
    // The Cursor record holds signed words. Without the cast a row with its left frame bit set
    // would compare as a negative number.
    EXPECT_EQ(UInt16((**resource).data[2]), NumberedRows(3, 4, 7)[0]);
    Mausformsetzen(182 + 1205);  // only the last three digits
    EXPECT_EQ(CurrentRows(2, 5), NumberedRows(2, 0, 5));
    // The base shape itself counts as number 0 and shows 000, not the digits left from the call
    // before.
    Mausformsetzen(182);
    EXPECT_EQ(CurrentRows(2, 5), NumberedRows(0, 0, 0));
}

TEST_F(Utilities, DigitStampingOnABlankImage) {
    struct Case {
        SInt32 number;
        int hundreds, tens, ones;
    };
    // The last case drops the thousands: 1234 is stamped as 2, 3, 4.
    const Case cases[] = {{0, 0, 0, 0}, {7, 0, 0, 7}, {45, 0, 4, 5}, {999, 9, 9, 9}, {1234, 2, 3, 4}};
    Handle glyphs = GetResource(FourCC("ZAHL"), 128);
    ASSERT_NE(glyphs, nullptr);
    ASSERT_EQ(GetHandleSize(glyphs), 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        SInt16 image[16] = {};
        // Bits 0x8001 are columns 0 and 15, which no digit reaches, so they must survive the
        // stamping.
        image[2] = SInt16(0x8001);  // bits outside the digits stay
        pv::foundation::detail::Zahlstempeln(image, reinterpret_cast<const UInt8*>(*glyphs), 20, c.number);
        std::vector<UInt16> expected = NumberedRows(c.hundreds, c.tens, c.ones);
        // NumberedRows always adds the frame, so it is masked off here and put back only for the
        // row that was preset. For 0 the first row goes 0x9DDD, 0x1DDC, 0x9DDD.
        for (UInt16& row : expected) row &= 0x7FFE;  // no frame in a blank image
        expected[0] |= 0x8001;
        EXPECT_EQ(std::vector<UInt16>(image + 2, image + 7), expected);
        // Rows 1 and 7 border the digits and show that stamping stays within rows 2 to 6.
        EXPECT_EQ(image[1], 0);
        EXPECT_EQ(image[7], 0);
    }
    // Glyph data too short: the missing glyphs draw as blank.
    SInt16 image[16] = {};
    // Twenty bytes for ten digits is two bytes a digit, so four bytes reach only 0 and 1 and the
    // glyph for 5 lies past the end.
    pv::foundation::detail::Zahlstempeln(image, reinterpret_cast<const UInt8*>(*glyphs), 4, 555);
    EXPECT_EQ(image[2], 0);
    ReleaseResource(glyphs);
}

TEST_F(Utilities, SameShapeSetsOnce) {
    // The tests compare setCount with a value taken beforehand, since the set-up may already have
    // set cursors.
    const UInt32 before = CurrentCursor().setCount;
    Mausformsetzen(155);
    Mausformsetzen(155);
    EXPECT_EQ(CurrentCursor().setCount, before + 1);
    EXPECT_EQ(CurrentCursor().resourceID, 155);
    // After Initutilities the first call takes effect whatever the shape.
    Mausformsetzen(0);
    EXPECT_EQ(CurrentCursor().kind, CursorKind::theme);
    const UInt32 arrow = CurrentCursor().setCount;
    // Initutilities sets the arrow even though it is already showing, which adds one. The
    // Mausformsetzen(0) after it is then a repeat and adds nothing.
    Initutilities();
    EXPECT_EQ(G_mausform, 0);
    EXPECT_EQ(CurrentCursor().setCount, arrow + 1);
    Mausformsetzen(0);
    EXPECT_EQ(CurrentCursor().setCount, arrow + 1);
}

TEST_F(Utilities, ShapeChoices) {
    struct Case {
        SInt16 shape;
        SInt32 rightHand;
        SInt32 resourceID;
    };
    // Only a right-hand mode of exactly 1 turns 134 into 154; the value 2 leaves it alone, and 181
    // is the same in either mode.
    const Case cases[] = {
        {134, 0, 134}, {134, 1, 154}, {134, 2, 134}, {4, 0, 4}, {163, 0, 163}, {181, 1, 181},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        G_origingParameterPtr->Editrighthandmode = c.rightHand;
        // Matches no shape in the table. Three cases in a row ask for 134, and the later ones
        // would otherwise be skipped as the shape already set.
        G_mausform = -1;
        Mausformsetzen(c.shape);
        EXPECT_EQ(CurrentCursor().kind, CursorKind::blackWhite);
        EXPECT_EQ(CurrentCursor().resourceID, c.resourceID);
    }
    // A shape with no cursor resource leaves the cursor as it is but is remembered.
    Mausformsetzen(0);
    const UInt32 count = CurrentCursor().setCount;
    Mausformsetzen(100);
    EXPECT_EQ(G_mausform, 100);
    EXPECT_EQ(CurrentCursor().setCount, count);
    EXPECT_EQ(CurrentCursor().theme, kThemeArrowCursor);
}

TEST_F(Utilities, ColourCursorsComeFirst) {
    // A 'crsr' 155 in front of the black-and-white 'CURS' 155.
    std::vector<UInt8> crsr;
    pvtest::Put16(crsr, 0x8001);
    // Both offsets count from the start of the resource: the map follows the header padded to 96
    // bytes, and the pixels follow the 50 map bytes at 146. Changing either length means changing
    // the offsets too.
    pvtest::Put32(crsr, 96);
    pvtest::Put32(crsr, 146);
    crsr.resize(96, 0);
    const std::vector<UInt8> map = {0, 0, 0, 0, 0x80, 0x40, 0, 0, 0, 0, 0, 16, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0,
                                    0, 72, 0, 0, 0, 72, 0, 0, 0, 16, 0, 32, 0, 3, 0, 8, 0, 0, 0, 0, 0, 0,
                                    0, 0, 0, 0, 0, 0};
    crsr.insert(crsr.end(), map.begin(), map.end());
    // One four-byte value for each of the 16 x 16 pixels.
    for (int i = 0; i < 256; ++i) pvtest::Put32(crsr, 0x00123456);
    pvgraf::ScopedResourceFile file({{FourCC("crsr"), {{155, "", 0, crsr}}}});
    Mausformsetzen(155);
    EXPECT_EQ(CurrentCursor().kind, CursorKind::colour);
    EXPECT_EQ(CurrentCursor().resourceID, 155);
    // Only the 24 colour bits are compared; the top byte is left out.
    EXPECT_EQ(CurrentCursor().colour[3][3] & 0xFFFFFF, 0x123456u);
}

TEST_F(Utilities, LargeCursorsComeFromTheImage) {
    // The test holds the first reference itself and gives it up at the end with CGImageRelease.
    auto* image = new CGImage;
    image->width = 40;
    image->height = 30;
    image->pixels.assign(40 * 30 * 4, 0x80);
    G_largecursorrec.image = image;
    G_largecursorrec.hotx = 20;
    G_largecursorrec.hoty = 15;
    Mausformsetzen(137);
    ASSERT_NE(G_largecursorrec.cursor, nullptr);
    EXPECT_EQ(CurrentCursor().kind, CursorKind::image);
    EXPECT_EQ(CurrentCursor().image, image);
    EXPECT_EQ(CurrentCursor().imageHotX, 20);
    Mausformsetzen(176);  // a new cursor object for the other large shape
    ASSERT_NE(G_largecursorrec.cursor, nullptr);
    // One reference is the test's and one the cursor object's. A third would mean the object made
    // for shape 137 is still alive.
    EXPECT_EQ(image->references, 2);  // the one cursor object, held once by the current cursor
    // Leaving the large shapes drops the cursor object and with it its hold on the image.
    Mausformsetzen(0);
    EXPECT_EQ(G_largecursorrec.cursor, nullptr);
    EXPECT_EQ(image->references, 1);
    // Without an image nothing is set.
    G_largecursorrec.image = nullptr;
    Mausformsetzen(137);
    EXPECT_EQ(G_largecursorrec.cursor, nullptr);
    EXPECT_EQ(CurrentCursor().kind, CursorKind::theme);
    // Comes last, when neither the record nor a cursor object refers to the image any more.
    CGImageRelease(image);
}

TEST_F(Utilities, CancelPoll) {
    struct Case {
        const char* what;
        unsigned char ch;
        EventModifiers modifiers;
        bool before, after;
    };
    // In each case the value before is the opposite of the one after, so a poll that did nothing
    // would fail. A key that does not cancel clears the flag.
    const Case cases[] = {
        {"command-period", '.', cmdKey, false, true},
        {"period alone", '.', 0, true, false},
        {"escape", 27, 0, false, true},
        {"another key", 'a', cmdKey, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the queue, so that a key from the previous case cannot answer this one.
        pv::ui::driver::Reset();
        pv::ui::driver::KeyDown(c.ch, c.modifiers);
        Boolean cancel = c.before;
        Schleifchenpunkt(cancel);
        EXPECT_EQ(cancel, c.after);
    }
    // Nothing waiting, or only a mouse click: cancel stays as it was.
    pv::ui::driver::Reset();
    pv::ui::driver::Click(Point{100, 100});
    for (bool before : {false, true}) {
        Boolean cancel = before;
        Schleifchenpunkt(cancel);
        EXPECT_EQ(cancel, before);
    }
    // EventAvail looks at the queue without taking anything, so it shows whether the poll removed
    // the click.
    EventRecord e;
    EXPECT_TRUE(EventAvail(mDownMask, &e));  // the click is left alone
    // An auto-key counts like a key; a high-level event is served and taken.
    pv::ui::driver::Reset();
    PostEvent(autoKey, 27);
    Boolean cancel = false;
    Schleifchenpunkt(cancel);
    EXPECT_TRUE(cancel);
    // cancel is still true from the auto-key, and serving a high-level event must not clear it.
    pv::ui::PostHighLevelEvent(FourCC("aevt"), FourCC("abcd"), {});
    Schleifchenpunkt(cancel);
    EXPECT_TRUE(cancel);
    EXPECT_FALSE(EventAvail(highLevelEventMask, &e));
}

TEST_F(Utilities, DoubleClickWaitAndArea) {
    struct Wait {
        UInt32 dblTime, ticks;
    };
    // The wait is the double-click time held between 1 and 60 ticks: 0 becomes 1 and 120 becomes
    // 60.
    for (const Wait& w : {Wait{0, 1}, Wait{1, 1}, Wait{30, 30}, Wait{60, 60}, Wait{120, 60}})
        EXPECT_EQ(pv::foundation::detail::Doppelklickwartezeit(w.dblTime), w.ticks) << w.dblTime;

    WindowRef window = nullptr;
    const Rect content{100, 100, 300, 400};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &window), noErr);
    ShowWindow(window);
    const Rect area{10, 10, 50, 50};  // local: global 110..150

    EXPECT_FALSE(Doppelklick(window, area));  // nothing waiting
    ASSERT_EQ(g_waited.size(), 1u);
    EXPECT_EQ(g_waited[0], GetDblTime());

    // The window's content starts at (100, 100), so this press is at local (20, 20), inside the
    // area.
    pv::ui::driver::MouseDown(Point{120, 120});
    EXPECT_TRUE(Doppelklick(window, area));
    EventRecord e;
    EXPECT_FALSE(EventAvail(mDownMask, &e));  // taken

    pv::ui::driver::MouseDown(Point{200, 300});  // outside the area
    EXPECT_FALSE(Doppelklick(window, area));
    EXPECT_TRUE(EventAvail(mDownMask, &e));  // left in the queue
    // Uses the press left over from the call before, so these steps must stay in this order.
    EXPECT_TRUE(Doppelklick(nullptr, area));  // no window: anywhere counts
    EXPECT_FALSE(EventAvail(mDownMask, &e));
    DisposeWindow(window);
}

TEST_F(Utilities, SpaceBar) {
    EXPECT_FALSE(Spacekeydown());
    pv::ui::driver::KeyDown(' ');
    EventRecord e;
    // Every event is taken before the check, so the answer cannot come from a key press still
    // waiting: the bar counts as down until its key-up.
    while (GetNextEvent(everyEvent, &e)) {
    }
    EXPECT_TRUE(Spacekeydown());
    pv::ui::driver::KeyUp(' ');
    while (GetNextEvent(everyEvent, &e)) {
    }
    EXPECT_FALSE(Spacekeydown());
}

TEST_F(Utilities, SmallIcons) {
    Handle sicn = GetResource(FourCC("SICN"), 514);
    ASSERT_NE(sicn, nullptr);
    std::vector<UInt8> bits(reinterpret_cast<UInt8*>(*sicn), reinterpret_cast<UInt8*>(*sicn) + 32);
    // Each icon row is two bytes, leftmost pixel in the high bit. Pixel h = 10, v = 3 is byte 7,
    // mask 0x20.
    const auto set = [&](int h, int v) { return (bits[std::size_t(v * 2 + h / 8)] & (0x80 >> (h % 8))) != 0; };
    // Green is neither of the icon's two colours, so untouched pixels stand out.
    pvgraf::ScopedWorld port(40, 40, 0x00FF00);
    PlotSICN(514, Rect{4, 4, 20, 20});
    // Clear bits must come out white, not let the green show through.
    for (int v = 0; v < 16; ++v)
        for (int h = 0; h < 16; ++h) ASSERT_EQ(port.rgb(4 + h, 4 + v), set(h, v) ? 0u : 0xFFFFFFu) << h << "," << v;
    EXPECT_EQ(port.rgb(3, 3), 0x00FF00u);
    // The right and bottom edges of a rectangle are not part of it, so pixel (20, 20) is just
    // outside.
    EXPECT_EQ(port.rgb(20, 20), 0x00FF00u);
    // Scaled to twice the size; a missing icon draws nothing.
    PlotSICN(514, Rect{20, 0, 52, 32});
    // At double size icon pixel (3, 4) covers columns 6-7 and rows 28-29, counting the top of 20;
    // the check reads (7, 28).
    EXPECT_EQ(port.rgb(2 * 3 + 1, 20 + 2 * 4), set(3, 4) ? 0u : 0xFFFFFFu);
    PlotSICN(31000, Rect{0, 0, 40, 40});
    // The scaled icon ends at column 31, so this corner is still background and would change if
    // anything were drawn for the missing icon.
    EXPECT_EQ(port.rgb(39, 39), 0x00FF00u);
}
