// The display back end: the mapping of host keys, buttons, wheel and window
// area onto toolbox events, the translator's records as the event queue
// serves them, the quit request, and (when Xvfb is installed) a QuickDraw
// window shown on a real X screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/appleevents/AppleEvents.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Display.h"
#include "platform/ui/Events.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "platform/ui/display/DisplayCursor.h"
#include "platform/ui/display/DisplayInput.h"
#include "support/process.h"
#include "support/temp_dir.h"


namespace {

using namespace pv::ui::display;
using pv::ui::HostModifiers;

// USB HID keyboard usages the tests name.
enum : int {
    // Letters and digits have consecutive usages, A to Z from 0x04 and then 1 to 9 and 0 from
    // 0x1E. Q, sixteen places after A, is therefore 0x14.
    kUsageA = 0x04, kUsageQ = 0x14, kUsage1 = 0x1E, kUsageReturn = 0x28, kUsageEscape = 0x29,
    kUsageBackspace = 0x2A, kUsageTab = 0x2B, kUsageSpace = 0x2C, kUsageSemicolon = 0x33, kUsageF1 = 0x3A,
    kUsageF12 = 0x45, kUsageHome = 0x4A, kUsagePageUp = 0x4B, kUsageDelete = 0x4C, kUsageEnd = 0x4D,
    kUsagePageDown = 0x4E, kUsageRight = 0x4F, kUsageLeft = 0x50, kUsageDown = 0x51, kUsageUp = 0x52,
    kUsageKeypad1 = 0x59, kUsageKeypadEnter = 0x58, kUsageMute = 0x7F, kUsageLeftCtrl = 0xE0,
    kUsageLeftShift = 0xE1, kUsageLeftAlt = 0xE2, kUsageRightCtrl = 0xE4,
};

// The arguments are positional, so Mods(true) is Ctrl alone and Mods(false, true) is Alt alone.
// Super keeps its default value and is set through the helper below.
HostModifiers Mods(bool ctrl = false, bool alt = false, bool shift = false) {
    HostModifiers m;
    m.ctrl = ctrl;
    m.alt = alt;
    m.shift = shift;
    return m;
}

// Ctrl and Alt stay off, so the tests see the effect of Super by itself or with Shift.
HostModifiers Super(bool shift = false) {
    HostModifiers m = Mods(false, false, shift);
    m.super = true;
    return m;
}

// The events the queue serves now; windows' updates and activations are
// answered and left out.
std::vector<EventRecord> Drain() {
    // Runs until GetNextEvent reports nothing more. An update event keeps coming back until
    // BeginUpdate has cleared the window's update region, so without the begin and end pair this
    // loop would not finish.
    std::vector<EventRecord> out;
    EventRecord e;
    while (GetNextEvent(everyEvent, &e)) {
        if (e.what == updateEvt) {
            BeginUpdate(reinterpret_cast<WindowRef>(e.message));
            EndUpdate(reinterpret_cast<WindowRef>(e.message));
        } else if (e.what != activateEvt) {
            out.push_back(e);
        }
    }
    return out;
}

// A key event's message holds the character in its lowest byte and the key code in the byte above.
// A message of 0x299A, for example, is key 0x29 with character 0x9A.
UInt8 CharOf(const EventRecord& e) { return UInt8(e.message & charCodeMask); }
UInt8 CodeOf(const EventRecord& e) { return UInt8((e.message & keyCodeMask) >> 8); }

// ---- Pure mapping

TEST(DisplayMapping, KeysGiveMacKeyCodesAndCharacters) {
    struct Case {
        int usage;
        char32_t keyChar;
        bool shift;
        UInt8 code;
        UInt8 ch;
    };
    // The key code follows from the usage alone, while the character also depends on what the
    // layout gives for the key. Both semicolon rows thus keep code 0x29 although their characters
    // differ. Function keys share character 16, so just the code tells F1 from F12.
    const Case cases[] = {
        {kUsageA, U'a', false, 0x00, 'a'},
        {kUsageA, U'a', true, 0x00, 'A'},
        {kUsage1, U'1', true, 0x12, '1'},  // only letters are shifted without the layout's text
        {kUsageSpace, U' ', false, pv::ui::kVKSpace, ' '},
        {kUsageReturn, U'\r', false, pv::ui::kVKReturn, 13},
        {kUsageKeypadEnter, 0, false, pv::ui::kVKEnter, 3},
        {kUsageTab, U'\t', false, pv::ui::kVKTab, 9},
        {kUsageBackspace, 8, false, pv::ui::kVKDelete, 8},
        {kUsageEscape, 27, false, pv::ui::kVKEscape, 27},
        {kUsageDelete, 127, false, pv::ui::kVKForwardDelete, 127},
        {kUsageLeft, 0, false, pv::ui::kVKLeftArrow, 28},
        {kUsageRight, 0, false, pv::ui::kVKRightArrow, 29},
        {kUsageUp, 0, false, pv::ui::kVKUpArrow, 30},
        {kUsageDown, 0, false, pv::ui::kVKDownArrow, 31},
        {kUsageHome, 0, false, pv::ui::kVKHome, 1},
        {kUsageEnd, 0, false, pv::ui::kVKEnd, 4},
        {kUsagePageUp, 0, false, pv::ui::kVKPageUp, 11},
        {kUsagePageDown, 0, false, pv::ui::kVKPageDown, 12},
        {kUsageF1, 0, false, 0x7A, 16},
        {kUsageF12, 0, false, 0x6F, 16},
        {kUsageKeypad1, 0, false, 0x53, '1'},
        {kUsageSemicolon, U'\u00F6', false, 0x29, 0x9A},  // a German layout's o-umlaut, in Mac Roman
        {kUsageSemicolon, U'\u0416', false, 0x29, 0},      // no Mac Roman character
        {kUsageMute, 0, false, pv::ui::kVKUnknown, 0},
        {0x1FF, 0, false, pv::ui::kVKUnknown, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.usage);
        // Unknown usages, even one beyond a byte such as 0x1FF, must give the unknown key code and
        // character 0.
        EXPECT_EQ(MacKeyCodeForUsage(c.usage), c.code);
        EXPECT_EQ(MacCharForKey(c.usage, c.keyChar, c.shift), c.ch);
    }
}

TEST(DisplayMapping, UsKeyboardAgreesWithTheCharacterKeyTable) {
    // On a US keyboard each of these keys types the character beside it; the
    // host key table and the toolbox's character table must name the same key.
    const std::string chars = "abcdefghijklmnopqrstuvwxyz1234567890";
    // The order of the string matters because the usage is computed from the index: '1' at index
    // 26 gives 0x1E and '0' at index 35 gives 0x27.
    for (std::size_t i = 0; i < chars.size(); ++i) {
        SCOPED_TRACE(chars[i]);
        EXPECT_EQ(MacKeyCodeForUsage(int(0x04 + i)), pv::ui::KeyCodeForChar(UInt8(chars[i])));
    }
    // Unshifted characters, since each row names a key and not a shifted symbol. The control
    // characters are included: 0x58, the keypad's Enter, pairs with 3, while the main Return pairs
    // with 13.
    const struct {
        int usage;
        char ch;
    } punctuation[] = {{0x2D, '-'}, {0x2E, '='}, {0x2F, '['}, {0x30, ']'}, {0x31, '\\'}, {0x33, ';'},
                       {0x34, '\''}, {0x35, '`'}, {0x36, ','}, {0x37, '.'}, {0x38, '/'}, {0x2C, ' '},
                       {0x28, '\r'}, {0x2B, '\t'}, {0x29, 27}, {0x2A, 8}, {0x58, 3}};
    for (const auto& p : punctuation) {
        SCOPED_TRACE(p.usage);
        EXPECT_EQ(MacKeyCodeForUsage(p.usage), pv::ui::KeyCodeForChar(UInt8(p.ch)));
    }
}

TEST(DisplayMapping, ModifierKeys) {
    // Ctrl stands for the Command key and Alt for Option. Left and right keys have codes of their
    // own. Usage 0xE3 still counts as a modifier although it has no key code, so the two functions
    // must be asked separately.
    const struct {
        int usage;
        UInt8 code;
    } cases[] = {{kUsageLeftCtrl, pv::ui::kVKCommand}, {kUsageLeftShift, pv::ui::kVKShift},
                 {kUsageLeftAlt, pv::ui::kVKOption},   {kUsageRightCtrl, 0x36},
                 {0xE5, 0x3C},                         {0xE6, 0x3D},
                 {0x39, pv::ui::kVKCapsLock},          {0xE3, pv::ui::kVKUnknown}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.usage);
        EXPECT_TRUE(IsModifierUsage(c.usage));
        EXPECT_EQ(MacKeyCodeForUsage(c.usage), c.code);
    }
    // Ordinary keys must not count as modifiers, or they would change the state without making an
    // event.
    EXPECT_FALSE(IsModifierUsage(kUsageA));
    EXPECT_FALSE(IsModifierUsage(kUsageReturn));
}

TEST(DisplayMapping, ScreenFitsTheWindowAndPointsMapBack) {
    // Rect is ordered top, left, bottom, right, so this is 1440 wide and 900 high, whereas
    // FitScreen takes the width first.
    const Rect screen{0, 0, 900, 1440};
    struct Fit {
        int areaW, areaH;
        Viewport view;
    };
    // The screen keeps its proportions and is centred. In an area of 1000 by 900 the width
    // decides: the height becomes 900 * 1000 / 1440 = 625, and half of the spare 275 rounds down
    // to y = 137. At 2000 by 900 the height decides, leaving (2000 - 1440) / 2 = 280 on the left.
    // An area with no width gives an empty view.
    const Fit fits[] = {
        {1440, 900, {0, 0, 1440, 900}}, {720, 450, {0, 0, 720, 450}},   {1000, 900, {0, 137, 1000, 625}},
        {2000, 900, {280, 0, 1440, 900}}, {1440, 1000, {0, 50, 1440, 900}}, {0, 900, {0, 0, 0, 0}},
    };
    for (const Fit& f : fits) {
        // Packs both sizes into one number to identify the row on failure: 720 by 450 is shown as
        // 7200450.
        SCOPED_TRACE(f.areaW * 10000 + f.areaH);
        const Viewport v = FitScreen(1440, 900, f.areaW, f.areaH);
        EXPECT_EQ(v.x, f.view.x);
        EXPECT_EQ(v.y, f.view.y);
        EXPECT_EQ(v.width, f.view.width);
        EXPECT_EQ(v.height, f.view.height);
    }
    struct Map {
        Viewport view;
        int x, y;
        short h, v;
    };
    // A point has the view's origin taken off, is scaled up to the screen and is then held inside
    // it. In the half-size view 719,449 becomes 1438,898. With the view starting at 280, x = 279
    // lies in the left margin and gives 0, while 1720 is one past the right edge and gives 1439.
    const Map maps[] = {
        {{0, 0, 1440, 900}, 100, 50, 100, 50},
        {{0, 0, 1440, 900}, 1439, 899, 1439, 899},
        {{0, 0, 1440, 900}, -5, 2000, 0, 899},    // outside: the nearest edge
        {{0, 0, 720, 450}, 360, 225, 720, 450},   // half size
        {{0, 0, 720, 450}, 719, 449, 1438, 898},
        {{280, 0, 1440, 900}, 280, 10, 0, 10},    // letterboxed
        {{280, 0, 1440, 900}, 279, 10, 0, 10},
        {{280, 0, 1440, 900}, 1720, 10, 1439, 10},
        {{0, 0, 0, 0}, 10, 10, 0, 0},             // no view
    };
    for (const Map& m : maps) {
        SCOPED_TRACE(m.x * 10000 + m.y);
        const Point p = AreaToScreen(m.x, m.y, m.view, screen);
        EXPECT_EQ(p.h, m.h);
        EXPECT_EQ(p.v, m.v);
    }
    // A screen that does not start at 0,0 keeps its origin.
    const Point p = AreaToScreen(10, 20, Viewport{0, 0, 100, 100}, Rect{-50, -30, 50, 70});
    // The view has the screen's own size, so nothing is scaled and only the origin is added: -30 +
    // 10 = -20 across and -50 + 20 = -30 down.
    EXPECT_EQ(p.h, -20);
    EXPECT_EQ(p.v, -30);
}

TEST(DisplayMapping, WheelTurns) {
    struct Case {
        int dx, dy;
        bool flipped;
        int n;
        WheelTurn first, second;
    };
    // Vertical turns keep their sign and horizontal ones are negated, then flipped reverses both.
    // So dx = -2 with flipped set is negated twice over and stays -2. When both axes turn, the
    // vertical one comes first.
    const Case cases[] = {
        {0, 1, false, 1, {kEventMouseWheelAxisY, 1}, {}},
        {0, -3, false, 1, {kEventMouseWheelAxisY, -3}, {}},
        {0, 2, true, 1, {kEventMouseWheelAxisY, -2}, {}},
        {1, 0, false, 1, {kEventMouseWheelAxisX, -1}, {}},
        {-2, 0, true, 1, {kEventMouseWheelAxisX, -2}, {}},
        {2, 1, false, 2, {kEventMouseWheelAxisY, 1}, {kEventMouseWheelAxisX, -2}},
        {0, 0, false, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx * 100 + c.dy);
        WheelTurn out[2];
        // The returned count says how many entries of out may be read, so it is asserted before
        // they are looked at.
        ASSERT_EQ(WheelTurns(c.dx, c.dy, c.flipped, out), c.n);
        if (c.n > 0) {
            EXPECT_EQ(out[0].axis, c.first.axis);
            EXPECT_EQ(out[0].delta, c.first.delta);
        }
        if (c.n > 1) {
            EXPECT_EQ(out[1].axis, c.second.axis);
            EXPECT_EQ(out[1].delta, c.second.delta);
        }
    }
}

TEST(DisplayMapping, CursorPictureFollowsImageAndMask) {
    pv::ui::CursorInfo bw;
    bw.kind = pv::ui::CursorKind::blackWhite;
    // The highest bit is the leftmost pixel. 0xA000 sets pixels 0 and 2 and the mask 0xC000 sets
    // pixels 0 and 1, so the first four pixels of the row cover each combination of image and
    // mask.
    bw.data[0] = 0xA000;  // 1010…
    bw.mask[0] = 0xC000;  // 1100…
    // 16 rows of 16 pixels, row after row, so px[16] is the first pixel of the second row.
    UInt32 px[256];
    CursorPixels(bw, px);
    EXPECT_EQ(px[0], 0xFF000000u);  // image and mask: black
    EXPECT_EQ(px[1], 0xFFFFFFFFu);  // mask only: white
    EXPECT_EQ(px[2], 0xFF000000u);  // image outside the mask inverts: black
    EXPECT_EQ(px[3], 0u);           // neither: transparent
    EXPECT_EQ(px[16], 0u);

    // Copied from the black and white cursor to keep its mask, which still decides what is
    // visible. Pixel 0 becomes opaque although its alpha byte is 0, and pixel 3 stays transparent
    // although its alpha byte is 0xFF.
    pv::ui::CursorInfo colour = bw;
    colour.kind = pv::ui::CursorKind::colour;
    colour.hasColour = true;
    colour.colour[0][0] = 0x00123456;  // the pixel's own alpha byte is not a mask
    colour.colour[0][3] = 0xFFABCDEF;
    CursorPixels(colour, px);
    EXPECT_EQ(px[0], 0xFF123456u);
    EXPECT_EQ(px[3], 0u);  // outside the mask

    const struct {
        ThemeCursor theme;
        HostCursorShape shape;
    } themes[] = {{kThemeArrowCursor, HostCursorShape::arrow},     {kThemeIBeamCursor, HostCursorShape::ibeam},
                  {kThemeWatchCursor, HostCursorShape::wait},      {kThemeCrossCursor, HostCursorShape::crosshair},
                  {kThemeOpenHandCursor, HostCursorShape::hand},   {kThemeResizeLeftRightCursor, HostCursorShape::sizeWE},
                  {kThemeResizeUpDownCursor, HostCursorShape::sizeNS}, {kThemeNotAllowedCursor, HostCursorShape::notAllowed},
                  {999, HostCursorShape::arrow}};
    // The last row, a theme number without a shape of its own, must fall back to the arrow.
    for (const auto& t : themes) EXPECT_EQ(ShapeForTheme(t.theme), t.shape) << t.theme;
}

// ---- The translator through the event queue

class DisplayInput : public ::testing::Test {
protected:
    // The driver is reset before the test as well as after, so that state left by an earlier test
    // in the same process does not matter. The view maps an area of 720 by 450 onto a screen of
    // 1440 by 900, so mouse positions given to the translator come out doubled.
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::SetSleepDisabled(true);
        // The window at half the screen's size.
        in.SetView(FitScreen(1440, 900, 720, 450), Rect{0, 0, 900, 1440});
    }
    // The sleep setting is put back because tests without this fixture share it.
    void TearDown() override {
        pv::ui::driver::Reset();
        pv::ui::SetSleepDisabled(false);
    }
    InputTranslator in;
};

TEST_F(DisplayInput, MouseMovesAndClicksReachTheQueueInScreenPoints) {
    // Two moves in one batch count as one, and the later position wins: 30,40 in the area is 60,80
    // on the screen.
    in.MouseMoved(10, 20, Mods());
    in.MouseMoved(30, 40, Mods());  // folded into one move
    in.EndOfBatch();
    EXPECT_TRUE(Drain().empty());  // moves only move the mouse
    Point p;
    GetMouse(&p);
    EXPECT_EQ(p.h, 60);
    EXPECT_EQ(p.v, 80);

    struct Case {
        HostButton button;
        HostModifiers mods;
        EventModifiers want;  // besides btnState
    };
    // Ctrl has to arrive as cmdKey, which leaves controlKey free to mark the right button. Ctrl
    // with a right click therefore carries both.
    const Case cases[] = {
        {HostButton::left, Mods(), 0},
        {HostButton::left, Mods(true), cmdKey},            // Ctrl-click: Command-click
        {HostButton::left, Mods(false, true, true), EventModifiers(optionKey | shiftKey)},
        {HostButton::right, Mods(), controlKey},           // a right click is a Control-click
        {HostButton::right, Mods(true), EventModifiers(cmdKey | controlKey)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.button) * 100 + c.want);
        // Press and release are at different points so that each event is seen to carry its own: x
        // = 100 gives 200 and x = 102 gives 204.
        in.MouseButton(true, c.button, 100, 50, c.mods);
        EXPECT_TRUE(in.ButtonDown());
        in.MouseButton(true, HostButton::left, 5, 5, c.mods);     // a second button while one is held
        in.MouseButton(false, HostButton::middle, 5, 5, c.mods);  // nor a release of another one
        in.MouseButton(false, c.button, 102, 52, c.mods);
        EXPECT_FALSE(in.ButtonDown());
        in.EndOfBatch();
        const std::vector<EventRecord> events = Drain();
        // Exactly two events: the extra press and the release of another button, made while the
        // first was held, must leave no trace.
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].what, mouseDown);
        EXPECT_EQ(events[0].where.h, 200);
        EXPECT_EQ(events[0].where.v, 100);
        EXPECT_EQ(events[0].modifiers, c.want);  // button down: btnState clear
        EXPECT_EQ(events[1].what, mouseUp);
        EXPECT_EQ(events[1].where.h, 204);
        // btnState is set while the button is up, so the release carries it and the press does
        // not.
        EXPECT_EQ(events[1].modifiers, EventModifiers(c.want | btnState));
    }
    // The middle button alone neither counts as held nor makes an event.
    in.MouseButton(true, HostButton::middle, 1, 1, Mods());
    EXPECT_FALSE(in.ButtonDown());
    in.EndOfBatch();
    EXPECT_TRUE(Drain().empty());
}

TEST_F(DisplayInput, DragFollowsEveryBatchUpToTheRelease) {
    in.MouseButton(true, HostButton::left, 10, 10, Mods());
    EventRecord e;
    // The press is taken from the queue first. StillDown answers false while a mouse event is
    // waiting there, so an unread press would end the drag at once.
    ASSERT_TRUE(GetNextEvent(everyEvent, &e));
    ASSERT_EQ(e.what, mouseDown);
    // Each batch must move the mouse while the button stays down. For i = 3 the pointer is at x =
    // 40 in the area, which is 80 on the screen.
    for (int i = 1; i <= 3; ++i) {
        in.MouseMoved(10 + i * 10, 10, Mods());
        in.EndOfBatch();
        EXPECT_TRUE(StillDown());
        Point p;
        GetMouse(&p);
        EXPECT_EQ(p.h, 20 + i * 20);
    }
    in.MouseButton(false, HostButton::left, 50, 10, Mods());
    // WaitMouseUp answers false once the release is there and, unlike StillDown, removes that
    // event from the queue.
    EXPECT_FALSE(WaitMouseUp());
    EXPECT_FALSE(Button());
}

TEST_F(DisplayInput, DragWithinOneBatchEndsWhereThePointerWent) {
    // The application lagged: press, moves and release arrive in one batch.
    in.MouseButton(true, HostButton::left, 10, 10, Mods());
    // The moves end at 50,30, the place of the release, which is 100,60 on the screen.
    for (int i = 1; i <= 4; ++i) in.MouseMoved(10 + i * 10, 10 + i * 5, Mods());
    in.MouseButton(false, HostButton::left, 50, 30, Mods());
    in.EndOfBatch();
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(everyEvent, &e));
    ASSERT_EQ(e.what, mouseDown);
    // Counts how often a tracking loop would run its body. The limit of 10 keeps the test from
    // hanging should the release never be seen.
    int rounds = 0;
    while (StillDown() && rounds < 10) ++rounds;
    EXPECT_EQ(rounds, 1);  // the folded move, then the release ends the loop
    // After the loop the mouse must be where the pointer ended, not where it was pressed at 20,20,
    // or a drag would stop short.
    Point p;
    GetMouse(&p);
    EXPECT_EQ(p.h, 100);
    EXPECT_EQ(p.v, 60);
    EXPECT_FALSE(WaitMouseUp());
    EXPECT_FALSE(Button());
}

TEST_F(DisplayInput, KeysCarryTheLayoutsTextAndTheirKeyCodes) {
    // One host report: a key change, a text, or both. A usage of -1 means that no key is involved,
    // as with text from an input method.
    struct Step {
        bool down, repeat;
        int usage;
        char32_t keyChar;
        HostModifiers mods;
        const char* text;  // what the host sends with the key; nullptr: none
    };
    // What the application should see for it: the event kind, the key code, the Mac Roman
    // character and the modifiers without btnState.
    struct Want {
        EventKind what;
        UInt8 code, ch;
        EventModifiers mods;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<Want> want;
    };
    // The text the host sends normally gives the character, but with Command the key's own
    // character is used. Super turns a letter into its control character, the letter's place in
    // the alphabet: a gives 1 and q gives 17. A digit has none and stays as it is. Text without a
    // key makes a press and a release with the unknown key code.
    const Case cases[] = {
        {"plain letter", {{true, false, kUsageA, U'a', Mods(), "a"}, {false, false, kUsageA, U'a', Mods(), nullptr}},
         {{keyDown, 0x00, 'a', 0}, {keyUp, 0x00, 'a', 0}}},
        {"shifted letter", {{true, false, kUsageA, U'a', Mods(false, false, true), "A"},
                            {false, false, kUsageA, U'a', Mods(false, false, true), nullptr}},
         {{keyDown, 0x00, 'A', shiftKey}, {keyUp, 0x00, 'A', shiftKey}}},
        {"layout character", {{true, false, kUsageSemicolon, U'\u00F6', Mods(), "\xC3\xB6"}},
         {{keyDown, 0x29, 0x9A, 0}}},
        {"Command key ignores the host's text", {{true, false, kUsageQ, U'q', Mods(true), "q"}},
         {{keyDown, 0x0C, 'q', cmdKey}}},
        {"Command-Shift gives the capital", {{true, false, kUsageQ, U'q', Mods(true, false, true), nullptr}},
         {{keyDown, 0x0C, 'Q', EventModifiers(cmdKey | shiftKey)}}},
        {"Option key", {{true, false, kUsageA, U'a', Mods(false, true), "a"}}, {{keyDown, 0x00, 'a', optionKey}}},
        {"repeat is auto-key", {{true, false, kUsageA, U'a', Mods(), "a"}, {true, true, kUsageA, U'a', Mods(), "a"}},
         {{keyDown, 0x00, 'a', 0}, {autoKey, 0x00, 'a', 0}}},
        {"Return without text", {{true, false, kUsageReturn, U'\r', Mods(), nullptr}},
         {{keyDown, pv::ui::kVKReturn, 13, 0}}},
        {"Escape and Backspace",
         {{true, false, kUsageEscape, 27, Mods(), nullptr}, {true, false, kUsageBackspace, 8, Mods(), nullptr}},
         {{keyDown, pv::ui::kVKEscape, 27, 0}, {keyDown, pv::ui::kVKDelete, 8, 0}}},
        {"arrow with Command", {{true, false, kUsageUp, 0, Mods(true), nullptr}},
         {{keyDown, pv::ui::kVKUpArrow, 30, cmdKey}}},
        {"function key", {{true, false, kUsageF1, 0, Mods(), nullptr}}, {{keyDown, 0x7A, 16, 0}}},
        {"key without text falls back to its character", {{true, false, kUsageA, U'a', Mods(), nullptr}},
         {{keyDown, 0x00, 'a', 0}}},
        {"unknown key without character", {{true, false, kUsageMute, 0, Mods(), nullptr}}, {}},
        {"text of an input method", {{false, false, -1, 0, Mods(), "\xC3\xA9"}},
         {{keyDown, pv::ui::kVKUnknown, 0x8E, 0}, {keyUp, pv::ui::kVKUnknown, 0x8E, 0}}},
        {"text outside Mac Roman", {{false, false, -1, 0, Mods(), "\xD0\x96"}}, {}},
        // The Super key is the Mac's Control key: a letter types its control
        // character, with or without the host's text.
        {"Super with a letter", {{true, false, kUsageA, U'a', Super(), "a"}, {false, false, kUsageA, U'a', Super(), nullptr}},
         {{keyDown, 0x00, 1, controlKey}, {keyUp, 0x00, 1, controlKey}}},
        {"Super-Shift with a letter", {{true, false, kUsageQ, U'q', Super(true), nullptr}},
         {{keyDown, 0x0C, 17, EventModifiers(controlKey | shiftKey)}}},
        {"Super with a digit keeps it", {{true, false, kUsage1, U'1', Super(), "1"}}, {{keyDown, 0x12, '1', controlKey}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from a clean driver and a new translator, so that keys a row leaves
        // pressed do not carry over to the next. No view is set because keys have no position.
        pv::ui::driver::Reset();
        InputTranslator keys;
        for (const Step& s : c.steps) {
            // Key comes before Text within the batch because the text belongs to the key just
            // pressed. A press that has no text by the end of the batch falls back to the key's
            // character.
            if (s.usage >= 0) keys.Key(s.down, s.repeat, s.usage, s.keyChar, s.mods);
            if (s.text) keys.Text(s.text);
            keys.EndOfBatch();
        }
        const std::vector<EventRecord> events = Drain();
        // Must stop the test on a mismatch, since the loop below indexes the wanted events by the
        // position of the real ones.
        ASSERT_EQ(events.size(), c.want.size());
        for (std::size_t i = 0; i < events.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(events[i].what, c.want[i].what);
            EXPECT_EQ(CodeOf(events[i]), c.want[i].code);
            EXPECT_EQ(CharOf(events[i]), c.want[i].ch);
            // No mouse button is held, so btnState would be set in the key events. It is masked
            // out to leave the keyboard's modifiers.
            EXPECT_EQ(events[i].modifiers & ~btnState, c.want[i].mods);
        }
    }
}

// The text each text-input event carried, in order.
OSStatus TakeText(EventHandlerCallRef, EventRef event, void* userData) {
    // userData is the vector passed at installation. It has to outlive the handler, which is why
    // the test removes the handler itself.
    auto* got = static_cast<std::vector<std::u16string>*>(userData);
    // The first call has no buffer and asks just for the size in bytes; the second fetches the
    // text. The size is halved to get UTF-16 units, so a character beyond 16 bits arrives as 4
    // bytes and 2 units.
    UInt32 size = 0;
    if (GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, 0, &size, nullptr) != noErr)
        return eventNotHandledErr;
    std::u16string text(size / sizeof(UniChar), u'\0');
    GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, size, nullptr, text.data());
    got->push_back(text);
    // Reporting the event as handled keeps the text from going on as a key-down, which is why
    // key-ups are the only events the test finds left.
    return noErr;
}

TEST_F(DisplayInput, TextBeyondMacRomanReachesTheTextInputHandlersWhole) {
    // Typed with the key that gave it (as a remapped key of a typing tool
    // gives it), from an input method without a key, and beyond 16 bits:
    // each character is one text event with its Unicode text; Mac Roman
    // characters keep their keys.
    std::vector<std::u16string> got;
    const EventTypeSpec spec{kEventClassTextInput, kEventTextInputUnicodeForKeyEvent};
    EventHandlerRef handler = nullptr;
    // With the handler on the application target, text is caught without a window or a keyboard
    // focus.
    ASSERT_EQ(InstallEventHandler(GetApplicationEventTarget(), NewEventHandlerUPP(TakeText), 1, &spec, &got, &handler),
              noErr);
    InputTranslator keys;
    // The key and the text name the same character, which must be reported once and not twice.
    keys.Key(true, false, kUsageA, U'\u017E', Mods());
    keys.Text("\xC5\xBE");  // z caron
    keys.EndOfBatch();
    keys.Key(false, false, kUsageA, U'\u017E', Mods());
    // One text holding three characters must become three events. The literal is split around the
    // a because the hex escape before it would otherwise take it in as another digit.
    keys.Text("\xD0\x96" "a" "\xF0\x9F\x98\x80");  // Cyrillic Zhe, a, a face beyond 16 bits
    keys.EndOfBatch();
    // The queue is emptied before the handler is removed, so that text still waiting there can
    // reach it.
    const std::vector<EventRecord> left = Drain();
    RemoveEventHandler(handler);
    const std::vector<std::u16string> want = {u"\u017E", u"\u0416", u"a", u"\U0001F600"};
    // Compared in order: the text typed with the key first, then the three characters as they
    // stood in the second text.
    EXPECT_EQ(got, want);
    // What the handlers took is gone; the key-ups stay.
    for (const EventRecord& e : left) EXPECT_EQ(e.what, keyUp);

    // Without a handler, text Mac Roman cannot carry is dropped, never
    // passed on as a key of another character.
    keys.Text("\xD0\x96");
    keys.EndOfBatch();
    EXPECT_TRUE(Drain().empty());
}

TEST_F(DisplayInput, ModifierKeysChangeTheStateButMakeNoEvents) {
    // The modifiers passed with a key change describe the state after it, so the second press
    // carries both Ctrl and Alt.
    in.Key(true, false, kUsageLeftAlt, 0, Mods(false, true));
    in.Key(true, false, kUsageLeftCtrl, 0, Mods(true, true));
    in.EndOfBatch();
    EXPECT_TRUE(Drain().empty());
    // Held modifiers are seen through the state alone: Ctrl appears as cmdKey and Alt as
    // optionKey.
    EXPECT_EQ(GetCurrentKeyModifiers(), UInt32(cmdKey | optionKey));
    KeyMap keys;
    GetKeys(keys);
    // Read as bytes, the key map has one bit for each key code: the code divided by 8 picks the
    // byte and the remainder picks the bit. Code 0x12, for example, is bit 2 of byte 2.
    const auto* bytes = reinterpret_cast<const UInt8*>(keys);
    EXPECT_TRUE(bytes[pv::ui::kVKOption >> 3] & (1u << (pv::ui::kVKOption & 7)));
    EXPECT_TRUE(bytes[pv::ui::kVKCommand >> 3] & (1u << (pv::ui::kVKCommand & 7)));
    // Released in the order they were pressed, so for a moment Ctrl is held alone.
    in.Key(false, false, kUsageLeftAlt, 0, Mods(true));
    in.Key(false, false, kUsageLeftCtrl, 0, Mods());
    in.EndOfBatch();
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(GetCurrentKeyModifiers(), 0u);
    // Refills the same array, so the bytes pointer from above now sees the new state.
    GetKeys(keys);
    EXPECT_FALSE(bytes[pv::ui::kVKOption >> 3] & (1u << (pv::ui::kVKOption & 7)));
}

struct WheelSeen {
    SInt32 delta = 0;
    // Starts at a value that is neither axis, so a parameter that was never delivered does not
    // pass for a vertical turn.
    UInt16 axis = 99;
    Point where;
    int calls = 0;
};

// Counts the call and copies delta, axis and position into the WheelSeen given at installation.
// The results of the reads go unchecked; a read that failed would show through the starting
// values.
OSStatus OnWheel(EventHandlerCallRef, EventRef e, void* data) {
    auto* seen = static_cast<WheelSeen*>(data);
    ++seen->calls;
    GetEventParameter(e, kEventParamMouseWheelDelta, typeSInt32, nullptr, sizeof seen->delta, nullptr, &seen->delta);
    GetEventParameter(e, kEventParamMouseWheelAxis, typeMouseWheelAxis, nullptr, sizeof seen->axis, nullptr,
                      &seen->axis);
    GetEventParameter(e, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof seen->where, nullptr, &seen->where);
    return noErr;
}

TEST_F(DisplayInput, WheelBecomesTheToolboxWheelEvent) {
    // Top, left, bottom, right: the content runs from 100 to 400 across and from 100 to 300 down,
    // so the point 200,150 lies within it.
    Rect content{100, 100, 300, 400};
    WindowRef w = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &w), noErr);
    ShowWindow(w);
    WheelSeen seen;
    const EventTypeSpec spec{kEventClassMouse, kEventMouseWheelMoved};
    ASSERT_EQ(InstallWindowEventHandler(w, OnWheel, 1, &spec, &seen, nullptr), noErr);
    // Wheel takes no position of its own. The turn belongs to the place the mouse was last moved
    // to, so the move has to come first.
    in.MouseMoved(100, 75, Mods());  // screen 200,150: inside the window
    in.Wheel(0, -2, false, Mods());
    in.EndOfBatch();
    // The events returned are of no interest. Serving the queue gives the wheel event the chance
    // to reach the window's handler before the checks.
    Drain();
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.delta, -2);
    EXPECT_EQ(seen.axis, kEventMouseWheelAxisY);
    EXPECT_EQ(seen.where.h, 200);
    EXPECT_EQ(seen.where.v, 150);
}

TEST_F(DisplayInput, FocusLossLetsGoAndSuspends) {
    in.MouseButton(true, HostButton::left, 10, 10, Mods());
    // The window may never hear of a release that happens after it loses the focus. The held
    // button is let go here, which puts a mouseUp ahead of the suspend event.
    in.Focus(false, Mods());
    EXPECT_FALSE(in.ButtonDown());
    in.Focus(false, Mods());  // one suspend only
    in.Focus(true, Mods());
    in.Focus(true, Mods());   // one resume only
    // Press, release, suspend and resume: four events from five calls, because repeating a focus
    // state adds nothing. No batch end is needed for them to be queued.
    const std::vector<EventRecord> events = Drain();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].what, mouseDown);
    EXPECT_EQ(events[1].what, mouseUp);
    EXPECT_EQ(events[2].what, osEvt);
    // The kind of an osEvt sits in the message's top byte. Suspend and resume share that kind, and
    // resumeFlag in the low bits tells them apart.
    EXPECT_EQ(events[2].message, EventMessage(suspendResumeMessage) << 24);
    EXPECT_EQ(events[3].what, osEvt);
    EXPECT_EQ(events[3].message, (EventMessage(suspendResumeMessage) << 24) | resumeFlag);
}

// ---- Quit

struct QuitSeen {
    int calls = 0;
    // Starts at a value the test does not expect, so a handler that could not read the source
    // attribute is noticed.
    SInt16 source = -1;
};

// refcon is the QuitSeen of the test. The event's source is recorded because the request has to
// look as if it came from the application's own process.
OSErr OnQuit(const AppleEvent* event, AppleEvent*, SRefCon refcon) {
    auto* seen = static_cast<QuitSeen*>(refcon);
    ++seen->calls;
    AEGetAttributePtr(event, keyEventSourceAttr, typeSInt16, nullptr, &seen->source, sizeof seen->source, nullptr);
    return noErr;
}

TEST(DisplayQuit, ClosingTheWindowAsksTheApplicationToQuitThroughItsEventLoop) {
    pv::ui::driver::Reset();
    pv::ui::SetSleepDisabled(true);
    QuitSeen seen;
    // Installed before the request is posted. OnQuit just records the call, so the test process
    // itself goes on.
    ASSERT_EQ(AEInstallEventHandler(kCoreEventClass, kAEQuitApplication, OnQuit, &seen, false), noErr);
    ASSERT_EQ(PostQuitRequest(), noErr);
    EXPECT_EQ(seen.calls, 0);  // queued, not handled on the spot
    EventRecord e;
    // The wait time is 0, so the request must already be in the queue.
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0, nullptr));
    ASSERT_EQ(e.what, kHighLevelEvent);
    // A high-level event carries the event class in its message. The handler runs only when
    // AEProcessAppleEvent is given the record, as the application's own loop would do.
    EXPECT_EQ(e.message, EventMessage(kCoreEventClass));
    EXPECT_EQ(AEProcessAppleEvent(&e), noErr);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.source, kAELocalProcess);
    // The installed handler holds the address of the local seen, so it must be gone before this
    // test returns.
    pv::ae::ResetHandlers();
    pv::ui::SetSleepDisabled(false);
    pv::ui::driver::Reset();
}

// ---- A real X screen

// Runs a program with an argument vector; stdout goes to outPath when given.
int Run(const std::vector<std::string>& args, const std::string& outPath = {}) {
    // Error output is discarded, and standard output is redirected only when a path is given. The
    // result is the program's exit code, which the callers compare with 0.
    pvtest::ProcessOptions options;
    options.in = pvtest::Stream::Inherit();
    if (!outPath.empty()) options.out = pvtest::Stream::File(outPath);
    options.err = pvtest::Stream::Null();
    return pvtest::RunProcess(args, options).ExitCode();
}

// An Xvfb server on a free display number, ended with the object.
class Xvfb {
public:
    // Starts the server and waits until it has reported its display number, so a true result means
    // that clients can connect. Letting the server pick the number avoids clashes with displays
    // already in use.
    bool Start() {
        int fds[2];
        // Close-on-exec keeps the pipe's ends out of started programs, except for the writing end
        // handed over as descriptor 3.
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        // The pipe's writing end is the server's descriptor 3.
        pvtest::ProcessOptions options;
        options.out = options.err = pvtest::Stream::Null();
        options.descriptors = {{fds[1], 3}};
        const bool started = server_.Start(
            {"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"}, options);
        // This process must give up its own writing end. While it stayed open, read could not
        // report the end of the pipe if the server died early.
        close(fds[1]);
        if (!started) {
            close(fds[0]);
            return false;
        }
        // The server writes its display number when it is ready.
        std::string number;
        // Each wait lasts at most ten seconds. The loop ends at the newline, on a timeout or
        // error, or when the pipe closes.
        pollfd p{fds[0], POLLIN, 0};
        while (number.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
            char buf[16];
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            // The number may arrive in pieces, so they are collected until the newline shows that
            // it is complete.
            number.append(buf, std::size_t(n));
        }
        close(fds[0]);
        // Digits without a newline could be the front part of a longer number, so they count as a
        // failure.
        if (number.empty() || number.find('\n') == std::string::npos) return false;
        // A report of "12" and a newline becomes the display name ":12".
        display_ = ":" + number.substr(0, number.find('\n'));
        return true;
    }
    const std::string& Display() const { return display_; }
    ~Xvfb() { server_.Kill(SIGTERM); }

private:
    pvtest::ChildProcess server_;
    std::string display_;
};

// Reads a binary PPM (P6, maxval 255); comment lines in the header are skipped.
struct Image {
    int width = 0, height = 0;
    std::vector<UInt8> rgb;
};

std::optional<Image> ReadPPM(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    // Returns the next header word. A # starts a comment only between words. Exactly one white
    // space character is taken after a word, which matters after the last one: the pixel data
    // begins right there, and its first bytes may themselves look like white space.
    auto field = [&f]() -> std::string {
        std::string token;
        // c is an int so that the end of the file stays distinct from a byte of 0xFF.
        for (int c = f.get(); c != EOF; c = f.get()) {
            if (c == '#' && token.empty()) {
                while (c != EOF && c != '\n') c = f.get();
            } else if (std::isspace(c)) {
                if (!token.empty()) return token;
            } else {
                token.push_back(char(c));
            }
        }
        return token;
    };
    Image img;
    if (field() != "P6") return std::nullopt;
    // The header gives the width before the height, so the order of these two reads matters. A
    // word that is no number becomes 0 and is refused below.
    img.width = std::atoi(field().c_str());
    img.height = std::atoi(field().c_str());
    if (field() != "255") return std::nullopt;
    // Checked before the buffer is sized, so a damaged header cannot ask for more than 10000 *
    // 10000 * 3 bytes.
    if (img.width <= 0 || img.height <= 0 || img.width > 10000 || img.height > 10000) return std::nullopt;
    img.rgb.resize(std::size_t(img.width) * img.height * 3);
    // A file with fewer pixels than its header promises is refused rather than returned partly
    // filled.
    if (!f.read(reinterpret_cast<char*>(img.rgb.data()), std::streamsize(img.rgb.size()))) return std::nullopt;
    return img;
}

// The number of pixels of the colour in the X root window.
long CountOnXScreen(const std::string& display, const std::filesystem::path& dir, UInt8 r, UInt8 g, UInt8 b) {
    // Dumps the root window, converts the dump to PPM and counts exact matches. A failure in any
    // step gives -1, which callers can tell from a screen that holds no such pixel. Each call
    // overwrites the two files of the one before.
    const std::string xwd = (dir / "root.xwd").string(), ppm = (dir / "root.ppm").string();
    if (Run({"/usr/bin/xwd", "-display", display, "-root", "-silent"}, xwd) != 0) return -1;
    if (Run({"/usr/bin/convert", "xwd:" + xwd, "ppm:" + ppm}) != 0) return -1;
    const std::optional<Image> img = ReadPPM(ppm);
    if (!img) return -1;
    long n = 0;
    for (std::size_t i = 0; i + 2 < img->rgb.size(); i += 3)
        if (img->rgb[i] == r && img->rgb[i + 1] == g && img->rgb[i + 2] == b) ++n;
    return n;
}

// Restores one environment variable at the end of its scope, also when an ASSERT leaves the test
// early. Later tests in the same process thus see the variable as it was.
class EnvironmentVariable {
public:
    // The value is copied into a string because the pointer getenv returns may become invalid once
    // the variable is changed.
    explicit EnvironmentVariable(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = v;
    }
    void Set(const std::string& value) { setenv(name_, value.c_str(), 1); }
    void Unset() { unsetenv(name_); }
    ~EnvironmentVariable() {
        // A variable that was not set at the start is removed again; setting it to an empty string
        // would not be the same state.
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    // The pointer is kept, not the text, so the name has to outlive the object. The tests pass
    // string literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DisplayXvfb, QuickDrawWindowAppearsOnTheXScreen) {
    // A missing tool skips the test instead of failing it, since these programs are not part of
    // the build.
    for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xwd", "/usr/bin/convert"})
        if (access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is not installed";
    pv::ui::driver::Reset();
    // Both variables are saved before either is changed. WAYLAND_DISPLAY stays unset for the whole
    // test, so that the window cannot open on the desktop of whoever runs it.
    EnvironmentVariable x("DISPLAY"), wayland("WAYLAND_DISPLAY");
    wayland.Unset();
    x.Unset();
    EXPECT_FALSE(Open());  // no display to reach
    EXPECT_FALSE(IsOpen());

    Xvfb server;
    // The server must be up before DISPLAY names it and before Open looks for a display.
    ASSERT_TRUE(server.Start());
    x.Set(server.Display());
    const pvtest::TempDir dir("pv-display");
    ASSERT_TRUE(dir.Made());

    ASSERT_TRUE(Open());
    EXPECT_TRUE(IsOpen());
    EXPECT_FALSE(pv::ui::ModalAnswersAtOnce());  // dialogs wait for the hand

    // Top 200, left 300, bottom 400, right 700: a content area 400 wide and 200 high.
    Rect content{200, 300, 400, 700};
    WindowRef w = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &w), noErr);
    ShowWindow(w);
    SetPortWindowPort(w);
    // Each 16-bit component repeats one byte, so reducing it to 8 bits gives exactly that byte:
    // 0x1212 becomes 0x12. The count on the screen looks for exact values.
    const RGBColor colour{0x1212, 0xABAB, 0x3434};
    Rect all;
    GetWindowPortBounds(w, &all);
    RGBForeColorFillRect(&all, &colour);
    // Drawing goes to the window's port; the flush marks it as ready to be shown.
    QDFlushPortBuffer(GetWindowPort(w), nullptr);

    // The event loop shows the screen; the X server maps the window in its own time.
    const long want = long(content.right - content.left) * (content.bottom - content.top);
    long seen = 0;
    // Up to 50 rounds, each with a wait of 3 ticks (50 ms) and a dump of the screen. The loop
    // stops as soon as the whole area has been seen.
    for (int i = 0; i < 50 && seen < want; ++i) {
        EventRecord e;
        WaitNextEvent(everyEvent, &e, 3, nullptr);
        // An update request is answered by painting the same colour again, so that a part that was
        // cleared does not keep the count below the target.
        if (e.what == updateEvt) {
            BeginUpdate(reinterpret_cast<WindowRef>(e.message));
            RGBForeColorFillRect(&all, &colour);
            EndUpdate(reinterpret_cast<WindowRef>(e.message));
        }
        seen = CountOnXScreen(server.Display(), dir.Path(), 0x12, 0xAB, 0x34);
        // A dump that failed ends the test at once, so that it is not taken for a window that has
        // not appeared yet.
        ASSERT_GE(seen, 0) << "the X screen could not be read";
    }
    EXPECT_EQ(seen, want);

    // What changes later is shown too.
    const RGBColor second{0xF0F0, 0x1010, 0x8080};
    // 50 high and 100 wide in the window's own coordinates, which makes the 5000 pixels awaited
    // below.
    Rect part{0, 0, 50, 100};
    RGBForeColorFillRect(&part, &second);
    QDFlushPortBuffer(GetWindowPort(w), nullptr);
    long changed = 0;
    for (int i = 0; i < 50 && changed < 5000; ++i) {
        EventRecord e;
        WaitNextEvent(everyEvent, &e, 3, nullptr);
        // A failed dump gives -1 here, which merely leads to another round. If the dumps keep
        // failing, the comparison after the loop reports it.
        changed = CountOnXScreen(server.Display(), dir.Path(), 0xF0, 0x10, 0x80);
    }
    EXPECT_EQ(changed, 5000);

    DisposeWindow(w);
    // Closing must also bring back the mode in which dialogs answer themselves, or a later test
    // that opens one would wait for a user.
    Close();
    EXPECT_FALSE(IsOpen());
    EXPECT_TRUE(pv::ui::ModalAnswersAtOnce());
    pv::ui::driver::Reset();
}

TEST(DisplayXvfb, WaitingLoopWakesForPostsFromOtherThreads) {
    if (access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
    pv::ui::driver::Reset();
    // With sleeping disabled the calls below could return at once, and the measured times would
    // say nothing.
    pv::ui::SetSleepDisabled(false);  // the waits are what is tested
    EnvironmentVariable x("DISPLAY"), wayland("WAYLAND_DISPLAY");
    wayland.Unset();
    Xvfb server;
    ASSERT_TRUE(server.Start());
    x.Set(server.Display());
    ASSERT_TRUE(Open());
    EventRecord e;
    // Events left from opening the display are used up first; one of them would end the timed wait
    // before the post arrives.
    while (WaitNextEvent(everyEvent, &e, 0, nullptr)) {}
    // The delay gives the main thread time to be inside its wait when the event is posted, which
    // is the case under test.
    std::thread poster([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        pv::ui::PostHighLevelEvent(kCoreEventClass, kAEOpenApplication, {});
    });
    const auto start = std::chrono::steady_clock::now();
    const bool got = WaitNextEvent(everyEvent, &e, 600, nullptr);  // ten seconds at most
    const auto waited = std::chrono::steady_clock::now() - start;
    // Joined before the checks, since destroying a thread object that is still joinable would end
    // the program.
    poster.join();
    EXPECT_TRUE(got);
    EXPECT_EQ(e.what, kHighLevelEvent);
    // The post comes after about 0.1 seconds and the wait could last 10. Returning within 2 shows
    // that the post woke the loop, with room for a slow machine.
    EXPECT_LT(waited, std::chrono::seconds(2));
    // With nothing posted, the wait lasts its time.
    const auto idleStart = std::chrono::steady_clock::now();
    // 12 ticks of a sixtieth of a second are 200 ms, and the check allows 10 ms less for rounding.
    // High-level events are masked out so that one of them cannot cut the wait short.
    EXPECT_FALSE(WaitNextEvent(everyEvent & ~highLevelEventMask, &e, 12, nullptr));
    EXPECT_GE(std::chrono::steady_clock::now() - idleStart, std::chrono::milliseconds(190));
    Close();
    pv::ui::driver::Reset();
}

}  // namespace
