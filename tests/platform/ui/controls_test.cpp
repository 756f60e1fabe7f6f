// Control Manager: values and clamping, states, embedding and focus, mouse
// tracking through the queued input, popups, edit text data and keys,
// progress bars, user panes, 'CNTL' resources and disposal with the window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../resfork_builder.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Screen.h"

namespace {

// Fixture that gives each test its own window and a reset set of driver, control and menu state.
// Tests queue mouse and key input through the driver, then run it through the same calls an
// application makes, and check the returned part, the control's value or single pixels. Control
// rectangles and pixel probes are in window-local coordinates, while the driver takes global
// points, so most clicks pass through Global or ControlPartPoint first.
class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        // These states are reached through free functions rather than through the window, so they
        // are cleared before the window exists; otherwise queued input or menus from an earlier
        // test could leak into this one.
        pv::ui::driver::Reset();
        pv::ui::detail::ResetControls();
        pv::ui::detail::ResetMenus();
        pv::ui::SetSleepDisabled(true);
        // Rect fields run top, left, bottom, right, so the content is 300 high and 400 wide, and
        // local (0, 0) is global (100, 100).
        Rect content{100, 100, 400, 500};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &w_), noErr);
        ShowWindow(w_);
        // The helpers convert points and read pixels through the current port, so the window's
        // port has to be current before a test calls them.
        SetPortWindowPort(w_);
    }
    void TearDown() override {
        pv::ui::driver::Reset();
        pv::ui::detail::ResetMenus();
    }

    // Takes the next mouse-down from the queue and handles it as an
    // application's event loop does: FindControl, then HandleControlClick.
    ControlPartCode HandleNextClick(ControlRef* hit = nullptr, ControlActionUPP action = nullptr) {
        // The mask also takes mouse-ups and key-downs, so leftovers ahead of the next press are
        // pulled off and dropped rather than left in the queue. When the queue runs dry without a
        // press, the result is kControlNoPart, the same as for a miss.
        EventRecord e;
        while (WaitNextEvent(mDownMask | mUpMask | keyDownMask, &e, 0, nullptr)) {
            if (e.what != mouseDown) continue;
            // Events carry global positions and FindControl wants local ones. GlobalToLocal works
            // on the current port, which is why the port is set just before it.
            Point local = e.where;
            SetPortWindowPort(w_);
            GlobalToLocal(&local);
            ControlRef c = nullptr;
            // On a miss the caller's hit variable is left untouched, so callers start it at
            // nullptr.
            if (FindControl(local, w_, &c) == kControlNoPart) return kControlNoPart;
            if (hit) *hit = c;
            // Tracking runs inside this call and takes the moves and the release that the test
            // queued beforehand. A test must therefore queue the whole gesture before calling this
            // helper.
            return HandleControlClick(c, local, e.modifiers, action);
        }
        return kControlNoPart;
    }

    // Turns an offset from the control's top-left corner into a global point for the driver. Being
    // static, it can't set the port itself, so it relies on the window's port already being
    // current.
    static Point Global(ControlRef c, short dh, short dv) {
        Rect r;
        GetControlBounds(c, &r);
        // Point holds the vertical coordinate first, so dv goes before dh here although the
        // parameters come in the other order.
        Point p{short(r.top + dv), short(r.left + dh)};
        LocalToGlobal(&p);
        return p;
    }

    // Reads what has been drawn into the window's port, without going through the compositor. No
    // redraw is requested, so a check straight after a setter also proves that the setter draws.
    RGBColor Pixel(short h, short v) {
        SetPortWindowPort(w_);
        RGBColor c;
        GetCPixel(h, v, &c);
        return c;
    }

    // Reads the text in the usual two steps: ask for the size, then fetch exactly that many bytes.
    // The two sizes must agree. For a password field this gives the bullets, not what was typed.
    static std::string Text(ControlRef c) {
        Size n = 0;
        EXPECT_EQ(GetControlDataSize(c, 0, kControlEditTextTextTag, &n), noErr);
        std::string s(size_t(n), '\0');
        Size got = 0;
        EXPECT_EQ(GetControlData(c, 0, kControlEditTextTextTag, n, s.data(), &got), noErr);
        EXPECT_EQ(got, n);
        return s;
    }

    static ControlEditTextSelectionRec Selection(ControlRef c) {
        ControlEditTextSelectionRec sel;
        EXPECT_EQ(GetControlData(c, 0, kControlEditTextSelectionTag, sizeof sel, &sel, nullptr), noErr);
        return sel;
    }

    // Makes an edit field from MacRoman bytes. The font style is left at nullptr, and a failure
    // shows as a failed expectation and not as an early return, so a caller may get nullptr back.
    ControlRef Edit(Rect r, const char* text, bool password = false) {
        ControlRef c = nullptr;
        CFStringRef s = CFStringCreateWithCString(nullptr, text, kCFStringEncodingMacRoman);
        EXPECT_EQ(CreateEditTextControl(w_, &r, s, password, false, nullptr, &c), noErr);
        // The local string reference is released right after creation, so the text read back later
        // can't depend on the caller still holding it.
        CFRelease(s);
        return c;
    }

    WindowRef w_ = nullptr;
};

bool SameColor(const RGBColor& a, const RGBColor& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

// ---- Values

TEST_F(Controls, ValuesClampIntoTheRangeAndSixteenBitCallsClampTheThirtyTwoBitOnes) {
    // One scroll bar goes through the whole table, so each row starts from the range and value the
    // previous row left behind. Reordering or inserting rows changes the expected numbers of those
    // after it.
    ControlRef bar = nullptr;
    const Rect r{10, 10, 26, 210};
    ASSERT_EQ(CreateScrollBarControl(w_, &r, 5, 0, 100, 10, false, nullptr, &bar), noErr);
    // Each row lists the full 32-bit state after its step, plus the value and maximum as the
    // 16-bit getters report them. The 16-bit results are pinned to -32768..32767, so 90000 reads
    // as 32767 and -60000 as -32768, while the stored 32-bit numbers stay whole.
    struct Case {
        const char* what;
        void (*apply)(ControlRef);
        SInt32 value, minimum, maximum;
        SInt16 value16, maximum16;
    };
    // When the limits cross, the limit being set gives way to the other one. With a minimum of 20,
    // setting the maximum to 5 leaves 20..20 and a value of 20; with a maximum of 50, setting the
    // minimum to 80 leaves 50..50. The last row sets only maximum and value, so the minimum of
    // -70000 remains from the row before.
    const Case cases[] = {
        {"value above the maximum", [](ControlRef c) { SetControl32BitValue(c, 500); }, 100, 0, 100, 100, 100},
        {"value below the minimum", [](ControlRef c) { SetControl32BitValue(c, -3); }, 0, 0, 100, 0, 100},
        {"large maximum", [](ControlRef c) { SetControl32BitMaximum(c, 100000); SetControl32BitValue(c, 90000); },
         90000, 0, 100000, 32767, 32767},
        {"maximum lowered below the value", [](ControlRef c) { SetControl32BitMaximum(c, 40); }, 40, 0, 40, 40, 40},
        {"maximum below the minimum", [](ControlRef c) { SetControl32BitMinimum(c, 20); SetControl32BitMaximum(c, 5); },
         20, 20, 20, 20, 20},
        {"minimum above the maximum",
         [](ControlRef c) { SetControl32BitMaximum(c, 50); SetControl32BitMinimum(c, 80); }, 50, 50, 50, 50, 50},
        {"negative range", [](ControlRef c) { SetControl32BitMinimum(c, -70000); SetControl32BitValue(c, -60000); },
         -60000, -70000, 50, -32768, 50},
        {"16-bit setter", [](ControlRef c) { SetControlMaximum(c, 300); SetControlValue(c, 250); }, 250, -70000, 300,
         250, 300},
    };
    for (const Case& k : cases) {
        k.apply(bar);
        EXPECT_EQ(GetControl32BitValue(bar), k.value) << k.what;
        EXPECT_EQ(GetControl32BitMinimum(bar), k.minimum) << k.what;
        EXPECT_EQ(GetControl32BitMaximum(bar), k.maximum) << k.what;
        EXPECT_EQ(GetControlValue(bar), k.value16) << k.what;
        EXPECT_EQ(GetControlMaximum(bar), k.maximum16) << k.what;
    }
    SetControlViewSize(bar, 25);
    EXPECT_EQ(GetControlViewSize(bar), 25);
    // Nil controls answer zero and are ignored.
    SetControl32BitValue(nullptr, 3);
    EXPECT_EQ(GetControl32BitValue(nullptr), 0);
    EXPECT_EQ(GetControlValue(nullptr), 0);
}

TEST_F(Controls, CheckboxMixedValueIsKeptAndDrawnAsADash) {
    const Rect r{20, 20, 40, 200};
    // The control is created with a maximum of 1, yet the mixed value 2 is accepted below and 7
    // clamps to 2. The range of a checkbox therefore has to reach the mixed value whatever maximum
    // the caller passes.
    ControlRef box = NewControl(w_, &r, Str255("Mixed"), true, 0, 0, 1, checkBoxProc, nullptr);
    ASSERT_NE(box, nullptr);
    ControlRef made = nullptr;
    const Rect r2{50, 20, 70, 200};
    ASSERT_EQ(CreateCheckBoxControl(w_, &r2, CFSTR("Two"), 2, false, &made), noErr);
    EXPECT_EQ(GetControl32BitValue(made), kControlCheckBoxMixedValue);
    // The box is 12 pixels at the left, centred vertically; its middle row
    // carries the dash only when mixed.
    const short midV = 30, midH = short(21 + 6);
    SetControlValue(box, kControlCheckBoxUncheckedValue);
    const RGBColor empty = Pixel(midH, midV);
    SetControlValue(box, kControlCheckBoxMixedValue);
    EXPECT_EQ(GetControlValue(box), kControlCheckBoxMixedValue);
    const RGBColor dash = Pixel(midH, midV);
    EXPECT_FALSE(SameColor(empty, dash));
    // A red component of zero shows that the probe hit the dark dash and not just some shade that
    // differs from the empty box.
    EXPECT_EQ(dash.red, 0);
    SetControlValue(box, 7);
    EXPECT_EQ(GetControlValue(box), 2);  // clamped to the mixed value
    ControlKind kind;
    ASSERT_EQ(GetControlKind(box, &kind), noErr);
    EXPECT_EQ(kind.signature, kControlKindSignatureApple);
    EXPECT_EQ(kind.kind, kControlKindCheckBox);
}

// ---- States

TEST_F(Controls, HiliteActivateAndEnableEndInTheHiliteState) {
    const Rect r{10, 10, 30, 90};
    ControlRef b = NewControl(w_, &r, Str255("OK"), true, 0, 0, 1, pushButProc, nullptr);
    ASSERT_NE(b, nullptr);
    // Activity and enabling are separate flags, and the hilite is derived from both: it is 255 as
    // long as either one is false, and 0 or the highlighted part when both are true.
    struct Step {
        const char* what;
        void (*apply)(ControlRef);
        UInt16 hilite;
        bool active, enabled;
    };
    // The steps act on one button in sequence. The telling pair is "activated but disabled", where
    // activation returns but the hilite stays at 255, and "enabled", where the second flag is
    // restored and the hilite drops to 0.
    const Step steps[] = {
        {"new", [](ControlRef) {}, 0, true, true},
        {"part highlighted", [](ControlRef c) { HiliteControl(c, kControlButtonPart); }, 10, true, true},
        {"hilite 255", [](ControlRef c) { HiliteControl(c, kControlInactivePart); }, 255, false, true},
        {"hilite 0", [](ControlRef c) { HiliteControl(c, 0); }, 0, true, true},
        {"deactivated", [](ControlRef c) { DeactivateControl(c); }, 255, false, true},
        {"disabled while inactive", [](ControlRef c) { DisableControl(c); }, 255, false, false},
        {"activated but disabled", [](ControlRef c) { ActivateControl(c); }, 255, true, false},
        {"enabled", [](ControlRef c) { EnableControl(c); }, 0, true, true},
        {"disabled", [](ControlRef c) { DisableControl(c); }, 255, true, false},
        {"enabled again", [](ControlRef c) { EnableControl(c); }, 0, true, true},
    };
    for (const Step& s : steps) {
        s.apply(b);
        EXPECT_EQ(GetControlHilite(b), s.hilite) << s.what;
        EXPECT_EQ(IsControlActive(b), s.active) << s.what;
        EXPECT_EQ(IsControlEnabled(b), s.enabled) << s.what;
    }
    // An inactive control is not found and does not track.
    DeactivateControl(b);
    ControlRef found = nullptr;
    // The point is row 20, column 50, well inside the button, so only the inactive state can
    // explain the miss.
    EXPECT_EQ(FindControl(Point{20, 50}, w_, &found), kControlNoPart);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(TrackControl(b, Point{20, 50}, nullptr), kControlNoPart);
    // FindControlUnderMouse differs from FindControl in that it returns the control even when it
    // is inactive. The part is not wanted here, so nullptr is passed for it.
    EXPECT_EQ(FindControlUnderMouse(Point{20, 50}, w_, nullptr), b);
}

TEST_F(Controls, DisabledButtonTextIsGrey) {
    const Rect r{10, 10, 30, 110};
    ControlRef b = nullptr;
    ASSERT_EQ(CreatePushButtonControl(w_, &r, CFSTR("MMMMMMMM"), &b), noErr);
    // Find a text pixel: the darkest one of the middle row.
    auto darkest = [&]() {
        unsigned best = 0xFFFF;
        for (short h = 12; h < 108; ++h) best = std::min<unsigned>(best, Pixel(h, 20).red);
        return best;
    };
    EXPECT_LT(darkest(), 0x4000u);
    DisableControl(b);
    EXPECT_GT(darkest(), 0x6000u);
    // The upper bound matters as much as the lower one: it shows that the disabled title is still
    // drawn in grey and has not vanished into the background.
    EXPECT_LT(darkest(), 0xC000u);
}

// ---- Embedding and focus

TEST_F(Controls, EmbeddingHierarchy) {
    ControlRef root = nullptr;
    // A new window has no root control, and the first CreateRootControl below makes it. A second
    // call is refused with its own error and does not replace the existing root.
    EXPECT_EQ(GetRootControl(w_, &root), errNoRootControl);
    ASSERT_EQ(CreateRootControl(w_, &root), noErr);
    EXPECT_EQ(CreateRootControl(w_, &root), errRootAlreadyExists);
    ControlRef group = nullptr, a = nullptr, b = nullptr;
    // Both checkbox rectangles lie entirely inside the group box. The automatic embedding below
    // depends on that.
    const Rect gr{10, 10, 200, 300}, ar{30, 20, 50, 120}, br{60, 20, 80, 120};
    ASSERT_EQ(CreateGroupBoxControl(w_, &gr, CFSTR("Group"), true, &group), noErr);
    ASSERT_EQ(CreateCheckBoxControl(w_, &ar, CFSTR("A"), 0, true, &a), noErr);
    b = NewControl(w_, &br, Str255("B"), true, 0, 0, 1, checkBoxProc, nullptr);
    ControlRef parent = nullptr;
    ASSERT_EQ(GetSuperControl(b, &parent), noErr);
    EXPECT_EQ(parent, root);  // NewControl embeds under the root too
    EXPECT_EQ(EmbedControl(a, group), noErr);
    EXPECT_EQ(AutoEmbedControl(b, w_), noErr);  // b lies inside the group box
    ASSERT_EQ(GetSuperControl(b, &parent), noErr);
    EXPECT_EQ(parent, group);
    // The checkbox is already inside the group, so this embedding would close a loop in the
    // hierarchy and has to be refused.
    EXPECT_EQ(EmbedControl(group, a), errCantEmbedIntoSelf);
    EXPECT_EQ(EmbedControl(root, group), errCantEmbedRoot);
    UInt16 n = 0;
    ASSERT_EQ(CountSubControls(group, &n), noErr);
    EXPECT_EQ(n, 2);
    ControlRef second = nullptr;
    // Sub-control indexes start at 1 and follow the order of embedding: a went in first, so b is
    // number 2. Number 3 is past the end and gives an error.
    ASSERT_EQ(GetIndexedSubControl(group, 2, &second), noErr);
    EXPECT_EQ(second, b);
    EXPECT_EQ(GetIndexedSubControl(group, 3, &second), errInvalidPartCode);
    ASSERT_EQ(CountSubControls(root, &n), noErr);
    // The checkboxes left the root when they were embedded in the group, so the root counts only
    // its direct child, the group.
    EXPECT_EQ(n, 1);

    // Hiding, deactivating and disabling a container reach its contents.
    HideControl(group);
    // Only the group was hidden. The result for the checkbox takes its containers into account,
    // and showing the group again is enough to bring the checkbox back.
    EXPECT_FALSE(IsControlVisible(a));
    ShowControl(group);
    EXPECT_TRUE(IsControlVisible(a));
    DeactivateControl(group);
    EXPECT_FALSE(IsControlActive(a));
    EXPECT_EQ(GetControlHilite(a), 255);
    ActivateControl(group);
    EXPECT_TRUE(IsControlActive(a));

    // Moving the container moves its contents.
    MoveControl(group, 50, 60);
    Rect moved;
    GetControlBounds(a, &moved);
    // MoveControl takes the horizontal position first. The group's left edge goes from 10 to 50
    // and its top from 10 to 60, so its contents shift by 40 across and 50 down, which puts the
    // checkbox at left 60 and top 80.
    EXPECT_EQ(moved.left, 20 + 40);
    EXPECT_EQ(moved.top, 30 + 50);

    // Disposing the container disposes its contents.
    DisposeControl(group);
    EXPECT_FALSE(IsValidControlHandle(a));
    EXPECT_FALSE(IsValidControlHandle(b));
    EXPECT_TRUE(IsValidControlHandle(root));

    ControlID id{FourCC("test"), 7};
    ControlRef c = nullptr;
    const Rect cr{300, 10, 320, 80};
    ASSERT_EQ(CreatePushButtonControl(w_, &cr, CFSTR("C"), &c), noErr);
    ASSERT_EQ(SetControlID(c, &id), noErr);
    ControlRef byID = nullptr;
    // The lookup goes through the whole window by signature and number, so the button is found
    // without passing its parent.
    ASSERT_EQ(GetControlByID(w_, &id, &byID), noErr);
    EXPECT_EQ(byID, c);
}

TEST_F(Controls, FocusMovesAmongEditTextsAndListBoxesInOrder) {
    // The focus order tested below is the creation order, e1, button, e2, list, e3, with the
    // button passed over because it takes no focus.
    ControlRef e1 = Edit(Rect{10, 10, 30, 150}, "one");
    ControlRef button = nullptr;
    const Rect br{40, 10, 60, 100};
    ASSERT_EQ(CreatePushButtonControl(w_, &br, CFSTR("B"), &button), noErr);
    ControlRef e2 = Edit(Rect{70, 10, 90, 150}, "two");
    ControlRef list = nullptr;
    const Rect lr{100, 10, 200, 200};
    ASSERT_EQ(CreateListBoxControl(w_, &lr, false, 3, 1, false, true, 0, 0, false, nullptr, &list), noErr);
    ControlRef e3 = Edit(Rect{210, 10, 230, 150}, "three");

    ControlRef f = nullptr;
    ASSERT_EQ(GetKeyboardFocus(w_, &f), noErr);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(SetKeyboardFocus(w_, button, kControlFocusNextPart), errControlDoesntSupportFocus);

    // The first step starts with nothing focused and must land on e1; the last one wraps from e3
    // back to e1.
    const ControlRef forward[] = {e1, e2, list, e3, e1};
    for (ControlRef expected : forward) {
        ASSERT_EQ(AdvanceKeyboardFocus(w_), noErr);
        GetKeyboardFocus(w_, &f);
        EXPECT_EQ(f, expected);
    }
    // Advancing selects all of the text that gets the focus.
    ControlEditTextSelectionRec sel = Selection(e1);
    // "one" has three characters, so a full selection runs from 0 to 3.
    EXPECT_EQ(sel.selStart, 0);
    EXPECT_EQ(sel.selEnd, 3);

    DisableControl(e3);
    HideControl(list);
    // Going backwards from e1 wraps to the end of the order. There e3 is disabled and the list is
    // hidden, so both are skipped and e2 is the first control that can take the focus.
    ASSERT_EQ(ReverseKeyboardFocus(w_), noErr);  // from e1 back past e3 and the list
    GetKeyboardFocus(w_, &f);
    EXPECT_EQ(f, e2);
    // A focused control that goes away gives the focus up.
    DisableControl(e2);
    GetKeyboardFocus(w_, &f);
    EXPECT_EQ(f, nullptr);
    // A direct request for a disabled control returns an error instead of quietly moving on as the
    // advance and reverse calls do.
    EXPECT_EQ(SetKeyboardFocus(w_, e2, kControlEditTextPart), errControlHiddenOrDisabled);
    EXPECT_EQ(SetKeyboardFocus(w_, e1, kControlEditTextPart), noErr);
    EXPECT_EQ(ClearKeyboardFocus(w_), noErr);
    GetKeyboardFocus(w_, &f);
    EXPECT_EQ(f, nullptr);
}

// ---- Tracking

TEST_F(Controls, ButtonReportsItsPartOnlyWhenReleasedInside) {
    const Rect r{20, 20, 40, 120};
    ControlRef b = NewControl(w_, &r, Str255("Press"), true, 0, 0, 1, pushButProc, nullptr);
    ASSERT_NE(b, nullptr);
    struct Case {
        const char* what;
        short releaseH, releaseV;  // relative to the button's top-left
        ControlPartCode expected;
    };
    // Each case presses at (10, 10) and is first dragged to 60 pixels below the top of a button
    // only 20 high. The pointer has therefore left the button in all of them, and only the release
    // point decides the result: (90, 5) is inside, (50, 60) is not.
    const Case cases[] = {
        {"released inside", 50, 10, kControlButtonPart},
        {"released outside", 50, 60, kControlNoPart},
        {"dragged out and back in", 90, 5, kControlButtonPart},
    };
    for (const Case& k : cases) {
        const Point press = Global(b, 10, 10);
        // The press, the move and the release are queued in full before tracking starts, because
        // tracking reads them from the queue.
        pv::ui::driver::MouseDown(press);
        pv::ui::driver::MoveMouse(Global(b, 50, 60));
        pv::ui::driver::MouseUp(Global(b, k.releaseH, k.releaseV));
        ControlRef hit = nullptr;
        EXPECT_EQ(HandleNextClick(&hit), k.expected) << k.what;
        EXPECT_EQ(hit, b) << k.what;
        // Tracking highlights the button while it is pressed and has to clear the highlight on the
        // way out, whether or not the release counted.
        EXPECT_EQ(GetControlHilite(b), 0) << k.what;
    }
    // The driver's click lands on the button's centre.
    pv::ui::driver::ClickControl(b);
    EXPECT_EQ(HandleNextClick(), kControlButtonPart);
}

TEST_F(Controls, CheckboxesToggleThemselvesOnlyWhenAutoToggle) {
    const Rect r1{20, 20, 40, 150}, r2{50, 20, 70, 150}, r3{80, 20, 100, 150};
    // The two checkboxes differ only in their definition procedure. The plain one reports its part
    // when clicked but leaves changing the value to the caller.
    ControlRef plain = NewControl(w_, &r1, Str255("Plain"), true, 0, 0, 1, checkBoxProc, nullptr);
    ControlRef autoBox = NewControl(w_, &r2, Str255("Auto"), true, 0, 0, 1, kControlCheckBoxAutoToggleProc, nullptr);
    ControlRef radio = nullptr;
    ASSERT_EQ(CreateRadioButtonControl(w_, &r3, CFSTR("Radio"), 0, true, &radio), noErr);
    // Two rounds are needed to tell toggling from switching on: the auto checkbox goes 0, 1, 0,
    // while the radio button goes to 1 and stays there.
    for (int round = 0; round < 2; ++round) {
        pv::ui::driver::ClickControl(plain);
        EXPECT_EQ(HandleNextClick(), kControlCheckBoxPart);
        pv::ui::driver::ClickControl(autoBox);
        EXPECT_EQ(HandleNextClick(), kControlCheckBoxPart);
        pv::ui::driver::ClickControl(radio);
        EXPECT_EQ(HandleNextClick(), kControlRadioButtonPart);
        EXPECT_EQ(GetControlValue(plain), 0);
        EXPECT_EQ(GetControlValue(autoBox), round == 0 ? 1 : 0);
        EXPECT_EQ(GetControlValue(radio), 1);  // a radio button never turns itself off
    }
}

// Action procedures are plain function pointers without room for a test's own data, so they record
// into this shared static. It outlives each test, and every count below is preceded by a clear().
std::vector<ControlPartCode>& ActionLog() {
    static std::vector<ControlPartCode> log;
    return log;
}
void LogAction(ControlRef, ControlPartCode part) { ActionLog().push_back(part); }

TEST_F(Controls, ScrollBarPartsCallTheActionProcedure) {
    ControlRef bar = nullptr;
    const Rect r{10, 300, 290, 316};  // vertical
    // The value sits at 50 in a range of 0..100, which leaves track on both sides of the thumb, so
    // both page parts exist and can be clicked.
    ASSERT_EQ(CreateScrollBarControl(w_, &r, 50, 0, 100, 0, false, nullptr, &bar), noErr);
    const ControlPartCode parts[] = {kControlUpButtonPart, kControlDownButtonPart, kControlPageUpPart,
                                     kControlPageDownPart};
    for (ControlPartCode part : parts) {
        ActionLog().clear();
        pv::ui::driver::ClickControl(bar, part);
        ControlRef hit = nullptr;
        EXPECT_EQ(HandleNextClick(&hit, &LogAction), part);
        EXPECT_EQ(hit, bar);
        // Press and release fall on the same point with no moves between them, so the procedure
        // runs exactly once per click.
        ASSERT_EQ(ActionLog().size(), 1u) << part;
        EXPECT_EQ(ActionLog()[0], part);
        EXPECT_EQ(GetControl32BitValue(bar), 50);  // arrows and pages are the action procedure's job
    }
    // Held over the arrow, the procedure keeps being called; moved off, it stops.
    ActionLog().clear();
    Point up;
    ASSERT_TRUE(pv::ui::driver::ControlPartPoint(bar, kControlUpButtonPart, &up));
    // The press calls the procedure once and each of the two moves that stay on the arrow calls it
    // again, three in all. The move 100 pixels down leaves the arrow, so neither it nor the
    // release adds a call, and the released part is kControlNoPart.
    pv::ui::driver::MouseDown(up);
    pv::ui::driver::MoveMouse(up);
    pv::ui::driver::MoveMouse(up);
    pv::ui::driver::MoveMouse(Point{short(up.v + 100), up.h});
    pv::ui::driver::MouseUp(Point{short(up.v + 100), up.h});
    EXPECT_EQ(HandleNextClick(nullptr, &LogAction), kControlNoPart);
    EXPECT_EQ(ActionLog().size(), 3u);
    // kControlUseOwnActionProc takes the control's own procedure.
    SetControlAction(bar, &LogAction);
    ActionLog().clear();
    pv::ui::driver::ClickControl(bar, kControlDownButtonPart);
    EXPECT_EQ(HandleNextClick(nullptr, kControlUseOwnActionProc), kControlDownButtonPart);
    EXPECT_EQ(ActionLog().size(), 1u);
}

TEST_F(Controls, ThumbTrackingLiveAndOnRelease) {
    // The same drag runs with and without live tracking. The final value must match in both modes;
    // only the number of action calls differs.
    for (bool live : {true, false}) {
        ControlRef bar = nullptr;
        // The bar is 216 wide. Two arrows of 16 leave a track of 184, and the thumb of 16 leaves
        // 168 pixels of travel. With a maximum of 168, one pixel of dragging is one step of the
        // value, so a drag of 84 gives 84.
        const Rect r{20, 20, 36, 236};  // horizontal: arrows 16, track 184, thumb 16
        ASSERT_EQ(CreateScrollBarControl(w_, &r, 0, 0, 168, 0, live, &LogAction, &bar), noErr);
        Point thumb;
        ASSERT_TRUE(pv::ui::driver::ControlPartPoint(bar, kControlIndicatorPart, &thumb));
        ActionLog().clear();
        pv::ui::driver::MouseDown(thumb);
        pv::ui::driver::MoveMouse(Point{thumb.v, short(thumb.h + 40)});
        pv::ui::driver::MoveMouse(Point{thumb.v, short(thumb.h + 84)});
        pv::ui::driver::MouseUp(Point{thumb.v, short(thumb.h + 84)});
        EXPECT_EQ(HandleNextClick(nullptr, kControlUseOwnActionProc), kControlIndicatorPart);
        EXPECT_EQ(GetControl32BitValue(bar), 84) << live;  // one value a pixel here
        // With live tracking, each of the two moves changes the value and calls the procedure; the
        // release comes at the last position and adds nothing. Without it, the value changes on
        // release and the procedure is not called.
        EXPECT_EQ(ActionLog().size(), live ? 2u : 0u);
        // Dragged past the end, the value stops at the maximum.
        ASSERT_TRUE(pv::ui::driver::ControlPartPoint(bar, kControlIndicatorPart, &thumb));
        pv::ui::driver::Drag(thumb, Point{thumb.v, short(thumb.h + 1000)});
        HandleNextClick(nullptr, kControlUseOwnActionProc);
        EXPECT_EQ(GetControl32BitValue(bar), 168);
        // The next round builds its bar in the same rectangle, so this one has to go first or both
        // would lie under the same clicks.
        DisposeControl(bar);
    }
}

TEST_F(Controls, SliderTracksItsThumbAndJumpsToTrackClicks) {
    ControlRef s = nullptr;
    // The slider is 111 wide; less the thumb of 11, that leaves 100 pixels of travel for a range
    // of 0..100, again one value a pixel.
    const Rect r{20, 20, 40, 131};  // thumb 11, travel 100
    ASSERT_EQ(CreateSliderControl(w_, &r, 0, 0, 100, kControlSliderPointsDownOrRight, 0, true, nullptr, &s), noErr);
    Point thumb;
    ASSERT_TRUE(pv::ui::driver::ControlPartPoint(s, kControlIndicatorPart, &thumb));
    pv::ui::driver::Drag(thumb, Point{thumb.v, short(thumb.h + 30)});
    EXPECT_EQ(HandleNextClick(), kControlIndicatorPart);
    EXPECT_EQ(GetControl32BitValue(s), 30);
    // A click on the track centres the thumb under the pointer. Half a thumb is 5 pixels, so a
    // click at offset 85 puts its left edge at 80 and the value becomes 80. The result is the
    // indicator part, as if the thumb itself had been grabbed.
    pv::ui::driver::Click(Global(s, 5 + 80, 10));
    EXPECT_EQ(HandleNextClick(), kControlIndicatorPart);
    EXPECT_EQ(GetControl32BitValue(s), 80);
}

TEST_F(Controls, PopupChoosesTheItemPickedThroughTheDriver) {
    MenuRef menu = NewMenu(300, Str255("Sizes"));
    // Semicolons separate the items and the single dash makes a dividing line that still counts as
    // an item, so there are five items and "Huge" is number 5.
    AppendMenu(menu, Str255("Small;Medium;Large;-;Huge"));
    // Inserting at hierMenu puts the menu into the menu list without showing it in the menu bar.
    // The popup below refers to it by its ID, 300, so it must be in the list by then.
    InsertMenu(menu, hierMenu);
    ControlRef popup = nullptr;
    const Rect r{40, 20, 60, 220};
    ASSERT_EQ(CreatePopupButtonControl(w_, &r, CFSTR("Size:"), 300, false, 60, teFlushLeft, normal, &popup), noErr);
    EXPECT_EQ(GetControlPopupMenuHandle(popup), menu);
    EXPECT_EQ(GetControl32BitMinimum(popup), 1);
    EXPECT_EQ(GetControl32BitMaximum(popup), 5);
    EXPECT_EQ(GetControl32BitValue(popup), 1);
    const SInt16 picks[] = {3, 5, 2};
    for (SInt16 item : picks) {
        // ChoosePopupItem only queues the gesture. The value changes when HandleNextClick
        // processes it.
        ASSERT_EQ(pv::ui::driver::ChoosePopupItem(popup, item), noErr);
        EXPECT_EQ(HandleNextClick(), kControlMenuPart);
        EXPECT_EQ(GetControlValue(popup), item);
        CharParameter mark = 0;
        // The popup marks its current choice in the menu itself, so after each pick the check mark
        // has to be on the item just chosen.
        GetItemMark(menu, MenuItemIndex(item), &mark);
        EXPECT_EQ(mark, checkMark);
    }
    // The menu has five items, so item 9 is refused up front.
    EXPECT_EQ(pv::ui::driver::ChoosePopupItem(popup, 9), paramErr);
    // Released outside the menu, nothing is chosen.
    pv::ui::driver::Drag(Global(popup, 100, 10), Point{5, 5});
    EXPECT_EQ(HandleNextClick(), kControlNoPart);
    EXPECT_EQ(GetControlValue(popup), 2);
    // The menu is the caller's: disposing it leaves the popup without one.
    DisposeMenu(menu);
    EXPECT_EQ(pv::ui::driver::ChoosePopupItem(popup, 1), paramErr);
    // Nothing is checked after this call: the popup only has to draw itself without touching the
    // menu that was just disposed.
    Draw1Control(popup);
}

// ---- Edit text

TEST_F(Controls, EditTextDataAndKeys) {
    ControlRef e = Edit(Rect{20, 20, 44, 220}, "Hello");
    EXPECT_EQ(Text(e), "Hello");
    ControlKind kind;
    GetControlKind(e, &kind);
    EXPECT_EQ(kind.kind, kControlKindEditText);

    const std::string replaced = "Pixels";
    ASSERT_EQ(SetControlData(e, 0, kControlEditTextTextTag, Size(replaced.size()), replaced.data()), noErr);
    EXPECT_EQ(Text(e), "Pixels");
    // A short buffer gets what fits; the actual size still tells the whole.
    char four[4];
    // The buffer receives four bytes and no terminator, which is why the string below is built
    // with an explicit length.
    Size actual = 0;
    ASSERT_EQ(GetControlData(e, 0, kControlEditTextTextTag, 4, four, &actual), noErr);
    EXPECT_EQ(actual, 6);
    EXPECT_EQ(std::string(four, 4), "Pixe");

    struct SelCase {
        SInt16 start, end, wantStart, wantEnd;
    };
    // Offsets are fitted to the six characters of "Pixels": an end of 32767 becomes 6, a reversed
    // 4..2 is swapped to 2..4, and a start of -5 becomes 0. The last row has to leave 0..2
    // selected, as the typing below starts from it.
    const SelCase sels[] = {{1, 3, 1, 3}, {0, 32767, 0, 6}, {4, 2, 2, 4}, {-5, 2, 0, 2}};
    for (const SelCase& s : sels) {
        const ControlEditTextSelectionRec in{s.start, s.end};
        ASSERT_EQ(SetControlData(e, 0, kControlEditTextSelectionTag, sizeof in, &in), noErr);
        const ControlEditTextSelectionRec out = Selection(e);
        EXPECT_EQ(out.selStart, s.wantStart);
        EXPECT_EQ(out.selEnd, s.wantEnd);
    }
    // A selection record holds two 16-bit offsets. Half of it is refused, and the selection keeps
    // its previous value.
    const SInt16 half = 0;
    EXPECT_EQ(SetControlData(e, 0, kControlEditTextSelectionTag, sizeof half, &half), errDataSizeMismatch);

    // Keys replace the selection (0..2 from the last case).
    ASSERT_EQ(SetKeyboardFocus(w_, e, kControlEditTextPart), noErr);
    // The "A" replaces the selected "Pi" and leaves the insertion point behind it, so the "b" is
    // then inserted and replaces nothing.
    for (char ch : std::string("Ab")) EXPECT_EQ(HandleControlKey(e, 0, ch, 0), kControlEditTextPart);
    EXPECT_EQ(Text(e), "Abxels");
    // With no selection, character 8 removes the one character before the insertion point, here
    // the "b".
    HandleControlKey(e, 0, 8, 0);  // delete
    EXPECT_EQ(Text(e), "Axels");
    HandleControlKey(e, 0, '\t', 0);  // tab is the caller's
    EXPECT_EQ(Text(e), "Axels");
    HandleControlKey(e, 0, 'a', cmdKey);  // select all
    // "Axels" has five characters, so an end of 5 means everything is selected, and the next key
    // replaces the whole text.
    EXPECT_EQ(Selection(e).selEnd, 5);
    HandleControlKey(e, 0, 'Z', 0);
    EXPECT_EQ(Text(e), "Z");

    const Boolean locked = true;
    ASSERT_EQ(SetControlData(e, 0, kControlEditTextLockedTag, sizeof locked, &locked), noErr);
    // A locked field answers a key with kControlNoPart, which tells the caller that it was not
    // used.
    EXPECT_EQ(HandleControlKey(e, 0, 'q', 0), kControlNoPart);
    EXPECT_EQ(Text(e), "Z");

    // Title calls read and write the text too.
    SetControlTitle(e, Str255("Title text"));
    Str255 title;
    GetControlTitle(e, title);
    EXPECT_EQ(title, "Title text");
    CFStringRef cf = nullptr;
    // The CFString handed out belongs to the caller, which has to release it.
    ASSERT_EQ(GetControlData(e, 0, kControlEditTextCFStringTag, sizeof cf, &cf, nullptr), noErr);
    EXPECT_EQ(CFStringGetLength(cf), 10);
    CFRelease(cf);
}

// A text longer than the field wraps onto lines below its box; the line of
// the insertion point is the one shown, whether keys move it to the end or
// back to the start, and the text typed at the end shows as it is typed.
TEST_F(Controls, EditTextKeepsTheInsertionPointInView) {
    const std::string lang = "Ferienfotos 2026 ein sehr langer Name mit vielen Woertern ueber den Urlaub am Meer.jpg";
    ControlRef e = Edit(Rect{20, 20, 42, 180}, lang.c_str());
    ASSERT_EQ(SetKeyboardFocus(w_, e, kControlEditTextPart), noErr);
    TEHandle te = nullptr;
    ASSERT_EQ(GetControlData(e, 0, kControlEditTextTEHandleTag, sizeof te, &te, nullptr), noErr);
    ASSERT_TRUE(te);
    // The test needs at least three lines in a box 22 pixels high. If the text fitted, the checks
    // for the first and last line would prove nothing.
    ASSERT_GE((**te).nLines, 3) << "the text should wrap in a field this narrow";
    // Whether line `line` lies inside the field's visible box.
    const auto shown = [&](short line) {
        const long top = long((**te).destRect.top) + long(line) * (**te).lineHeight;
        return top >= (**te).viewRect.top && top + (**te).lineHeight <= (**te).viewRect.bottom;
    };
    EXPECT_TRUE(shown(0));
    // A selection given to the field shows from its start.
    const ControlEditTextSelectionRec ganz{0, SInt16(lang.size() - 4)};
    ASSERT_EQ(SetControlData(e, 0, kControlEditTextSelectionTag, sizeof ganz, &ganz), noErr);
    EXPECT_TRUE(shown(0));
    HandleControlKey(e, 0, 'a', cmdKey);
    // The right arrow collapses the selection to its end, so the "X" is added after the text
    // instead of replacing it, and the field has to scroll down to show it.
    HandleControlKey(e, 0, 29, 0);  // right: the end
    HandleControlKey(e, 0, 'X', 0);
    EXPECT_EQ(Text(e), lang + "X");
    EXPECT_TRUE(shown(short((**te).nLines - 1))) << "the typed X is on a line below the box";
    EXPECT_FALSE(shown(0));
    HandleControlKey(e, 0, 'a', cmdKey);
    // The left arrow collapses the selection to its start, so the field has to scroll all the way
    // back up.
    HandleControlKey(e, 0, 28, 0);  // left: the start
    EXPECT_TRUE(shown(0));
}

TEST_F(Controls, PasswordFieldsShowBulletsAndKeepTheTypedText) {
    ControlRef p = Edit(Rect{20, 20, 44, 220}, "", true);
    ASSERT_EQ(SetKeyboardFocus(w_, p, kControlEditTextPart), noErr);
    for (char ch : std::string("secret")) HandleControlKey(p, 0, ch, 0);
    HandleControlKey(p, 0, 8, 0);
    // Six letters typed and one deleted leave five. The text tag returns one bullet, 0xA5 in
    // MacRoman, for each of them; the password tag below returns the letters themselves.
    EXPECT_EQ(Text(p), std::string(5, char(0xA5)));
    char clear[16];
    Size n = 0;
    ASSERT_EQ(GetControlData(p, 0, kControlEditTextPasswordTag, sizeof clear, clear, &n), noErr);
    EXPECT_EQ(std::string(clear, size_t(n)), "secre");
}

TEST_F(Controls, ClickInEditTextTakesFocusAndKeysFollow) {
    ControlRef a = Edit(Rect{20, 20, 44, 220}, "first");
    ControlRef b = Edit(Rect{60, 20, 84, 220}, "");
    // The focus starts on the other field, so finding it on b afterwards can only come from the
    // click.
    SetKeyboardFocus(w_, a, kControlEditTextPart);
    pv::ui::driver::ClickControl(b);
    ControlRef hit = nullptr;
    EXPECT_EQ(HandleNextClick(&hit), kControlEditTextPart);
    EXPECT_EQ(hit, b);
    ControlRef f = nullptr;
    GetKeyboardFocus(w_, &f);
    ASSERT_EQ(f, b);
    // The keys go into the event queue and not straight to the control, so the loop below hands
    // them on to whichever control has the focus, as an application does.
    pv::ui::driver::TypeText("ok");
    EventRecord e;
    // The event message holds the character in its low eight bits and the key code in the next
    // eight, hence the shift before the key code is passed on.
    while (WaitNextEvent(keyDownMask, &e, 0, nullptr))
        HandleControlKey(f, SInt16((e.message & keyCodeMask) >> 8), SInt16(e.message & charCodeMask), e.modifiers);
    EXPECT_EQ(Text(b), "ok");
    EXPECT_EQ(Text(a), "first");
}

// ---- Static text, progress bar, user pane

TEST_F(Controls, StaticTextData) {
    ControlRef s = nullptr;
    const Rect r{20, 20, 60, 120};
    ASSERT_EQ(CreateStaticTextControl(w_, &r, CFSTR("Label"), nullptr, &s), noErr);
    const char text[] = "A longer label that wraps onto more lines";
    ASSERT_EQ(SetControlData(s, 0, kControlStaticTextTextTag, Size(std::strlen(text)), text), noErr);
    char back[64];
    Size n = 0;
    ASSERT_EQ(GetControlData(s, 0, kControlStaticTextTextTag, sizeof back, back, &n), noErr);
    EXPECT_EQ(std::string(back, size_t(n)), text);
    SInt16 height = 0;
    ASSERT_EQ(GetControlData(s, 0, kControlStaticTextTextHeightTag, sizeof height, &height, nullptr), noErr);
    // The label is only 100 pixels wide, so the text must wrap to at least three lines, counted
    // here as at least 12 pixels each.
    EXPECT_GE(height, 3 * 12);
    // The tag belongs to edit fields, and static text refuses it even though the size would be
    // right.
    EXPECT_EQ(GetControlData(s, 0, kControlEditTextSelectionTag, 4, back, nullptr), errDataNotSupported);
}

// Text given to a field or a label shows on the screen at once, in its real
// characters: what the screen shows right after the call is what a full
// redraw of the control shows, and it is not what was there before.
TEST_F(Controls, GivenTextIsOnTheScreenAtOnce) {
    // Each Cyrillic letter takes two bytes in UTF-8, so the 7 characters occupy 13 bytes. Text
    // that was drawn byte by byte would look different from the real characters.
    const std::string zhuk = "\xD0\x96\xD1\x83\xD0\xBA \xD0\x96\xD1\x83\xD0\xBA";  // "Жук Жук"
    const std::string plain = "Wm Wm";
    struct Case {
        const char* what;
        bool edit;
        ResType tag;
        // This is a reference, so the strings used in the table must be named variables that live
        // as long as the table does.
        const std::string& text;
    };
    const Case cases[] = {
        {"edit field, CFString", true, kControlEditTextCFStringTag, zhuk},
        {"edit field, bytes", true, kControlEditTextTextTag, plain},
        {"static text, CFString", false, kControlStaticTextCFStringTag, zhuk},
        {"static text, bytes", false, kControlStaticTextTextTag, plain},
    };
    const Rect r{30, 30, 56, 230};
    // The control's pixels on the screen, as the compositor shows them.
    auto Screen = [&] {
        pv::ui::UpdateScreen();
        SetPortWindowPort(w_);
        Point g{r.top, r.left};
        LocalToGlobal(&g);
        std::vector<UInt16> px;
        for (short v = 0; v < r.bottom - r.top; ++v)
            for (short h = 0; h < r.right - r.left; ++h) {
                RGBColor c{};
                EXPECT_TRUE(pv::ui::GetScreenPixel(short(g.h + h), short(g.v + v), &c));
                px.insert(px.end(), {c.red, c.green, c.blue});
            }
        return px;
    };
    // Counts differing colour components, not pixels, so one changed pixel can count up to three
    // times. Only zero and non-zero matter to the checks.
    auto Differing = [](const std::vector<UInt16>& a, const std::vector<UInt16>& b) {
        std::size_t n = 0;
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
        return n;
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ControlRef c = nullptr;
        if (k.edit)
            c = Edit(r, "x");
        else
            ASSERT_EQ(CreateStaticTextControl(w_, &r, CFSTR("x"), nullptr, &c), noErr);
        ASSERT_NE(c, nullptr);
        // Drawing the placeholder completely first makes sure that the later difference comes from
        // the new text and not from a control that had not been drawn yet.
        Draw1Control(c);
        const auto before = Screen();
        // The CFString tags take the address and size of the reference itself, while the byte tags
        // take the characters and their count.
        if (k.tag == kControlEditTextCFStringTag || k.tag == kControlStaticTextCFStringTag) {
            CFStringRef s = CFStringCreateWithCString(nullptr, k.text.c_str(), kCFStringEncodingUTF8);
            ASSERT_EQ(SetControlData(c, 0, k.tag, sizeof s, &s), noErr);
            CFRelease(s);
        } else {
            ASSERT_EQ(SetControlData(c, 0, k.tag, Size(k.text.size()), k.text.data()), noErr);
        }
        // This snapshot must come before the explicit redraw below, or it could no longer show
        // that setting the text draws by itself.
        const auto given = Screen();
        EXPECT_GT(Differing(given, before), 0u) << "the new text is drawn";
        Draw1Control(c);
        EXPECT_EQ(Differing(given, Screen()), 0u) << "the screen shows the text as a full redraw draws it";
        // All cases use the same rectangle, so the control is removed and its pixels erased before
        // the next one is measured.
        DisposeControl(c);
        SetPortWindowPort(w_);
        EraseRect(&r);
    }
}

TEST_F(Controls, ProgressBarFillFollowsTheValue) {
    ControlRef bar = nullptr;
    // The bar is 202 wide with a one-pixel frame, so the inside starts at column 21 and is 200
    // wide, two pixels for each percent.
    const Rect r{50, 20, 66, 222};  // inner 200 wide
    ASSERT_EQ(CreateProgressBarControl(w_, &r, 0, 0, 100, false, &bar), noErr);
    const short probeH = 21 + 100, probeV = 58;  // the inner pixel at 50 %
    const RGBColor emptyColor = Pixel(probeH, probeV);
    // At 49 the fill is 98 pixels wide and ends at column 118, so the probe at 121 is still empty
    // while column 111 is filled. At 51 it is 102 pixels wide, reaches column 122 and covers the
    // probe.
    SetControl32BitValue(bar, 49);
    EXPECT_TRUE(SameColor(Pixel(probeH, probeV), emptyColor));
    EXPECT_FALSE(SameColor(Pixel(probeH - 10, probeV), emptyColor));
    SetControl32BitValue(bar, 51);
    const RGBColor filled = Pixel(probeH, probeV);
    EXPECT_FALSE(SameColor(filled, emptyColor));
    // The fill has more blue than red, which tells it apart from a neutral grey.
    EXPECT_GT(filled.blue, filled.red);
    // The compositor sees it too.
    pv::ui::UpdateScreen();
    Point g{probeV, probeH};
    // The conversion uses the port that Pixel set last, the window's own.
    LocalToGlobal(&g);
    RGBColor onScreen;
    ASSERT_TRUE(pv::ui::GetScreenPixel(g.h, g.v, &onScreen));
    EXPECT_TRUE(SameColor(onScreen, filled));

    // Indeterminate: the stripes move with idle time and with each step.
    const Boolean on = true;
    ASSERT_EQ(SetControlData(bar, 0, kControlProgressBarIndeterminateTag, sizeof on, &on), noErr);
    // The phase is compared only for change, so the test does not depend on how far one idle call
    // moves the stripes.
    const int phase = pv::ui::ProgressAnimationPhase(bar);
    const RGBColor before = Pixel(probeH, probeV);
    IdleControls(w_);
    EXPECT_NE(pv::ui::ProgressAnimationPhase(bar), phase);
    bool changed = !SameColor(before, Pixel(probeH, probeV));
    // One step may leave the probe inside the same stripe, so up to eight more are tried until the
    // pixel changes colour.
    for (int i = 0; i < 8 && !changed; ++i) {
        pv::ui::StepProgressAnimation(bar);
        changed = !SameColor(before, Pixel(probeH, probeV));
    }
    EXPECT_TRUE(changed);
    Boolean value = false;
    ASSERT_EQ(GetControlData(bar, 0, kControlProgressBarIndeterminateTag, sizeof value, &value, nullptr), noErr);
    EXPECT_TRUE(value);
    EXPECT_EQ(pv::ui::ProgressAnimationPhase(nullptr), -1);
}

// Counts the draw calls and keeps the last control drawn. It is static for the same reason as the
// action log: the pane procedures take no data from the test.
struct PaneLog {
    int draws = 0;
    ControlRef last = nullptr;
};
PaneLog& Panes() {
    static PaneLog log;
    return log;
}
// Paints into whatever port is current and converts nothing, so it relies on the caller having set
// the window's port.
void PaneDraw(ControlRef c, SInt16) {
    ++Panes().draws;
    Panes().last = c;
    Rect r;
    GetControlBounds(c, &r);
    const RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    PaintRect(&r);
}
ControlPartCode PaneHit(ControlRef, Point) { return 42; }

TEST_F(Controls, UserPaneDrawsAndHitTestsThroughItsProcedures) {
    // The log survives from one test or repetition to the next, so the counts below start from a
    // clean record.
    Panes() = {};
    ControlRef pane = nullptr;
    const Rect r{30, 30, 70, 130};
    ASSERT_EQ(CreateUserPaneControl(w_, &r, 0, &pane), noErr);
    ControlUserPaneDrawUPP draw = NewControlUserPaneDrawUPP(&PaneDraw);
    // The data is the procedure pointer itself, passed by address with the size of a pointer.
    // Reading it back further down must return the same pointer.
    ASSERT_EQ(SetControlData(pane, 0, kControlUserPaneDrawProcTag, sizeof draw, &draw), noErr);
    Draw1Control(pane);
    EXPECT_EQ(Panes().draws, 1);
    EXPECT_EQ(Panes().last, pane);
    EXPECT_EQ(Pixel(50, 50).red, 0xFFFF);
    EXPECT_EQ(Pixel(50, 50).green, 0);
    DrawControls(w_);
    EXPECT_EQ(Panes().draws, 2);
    HideControl(pane);
    Draw1Control(pane);
    EXPECT_EQ(Panes().draws, 2);  // hidden panes do not draw
    // Showing the pane draws it at once, which accounts for the third call without any explicit
    // draw.
    ShowControl(pane);
    EXPECT_EQ(Panes().draws, 3);

    ControlRef found = nullptr;
    EXPECT_EQ(FindControl(Point{50, 50}, w_, &found), kControlNoPart);  // no hit-test procedure yet
    ControlUserPaneHitTestUPP hit = &PaneHit;
    ASSERT_EQ(SetControlData(pane, 0, kControlUserPaneHitTestProcTag, sizeof hit, &hit), noErr);
    // The part comes straight from the pane's own procedure, and FindControl passes it on
    // unchanged.
    EXPECT_EQ(FindControl(Point{50, 50}, w_, &found), 42);
    EXPECT_EQ(found, pane);
    ControlUserPaneDrawUPP back = nullptr;
    ASSERT_EQ(GetControlData(pane, 0, kControlUserPaneDrawProcTag, sizeof back, &back, nullptr), noErr);
    EXPECT_EQ(back, draw);
    // Fixed-size data is refused when the buffer is too small, whereas text is cut to fit.
    EXPECT_EQ(GetControlData(pane, 0, kControlUserPaneDrawProcTag, 2, &back, nullptr), errDataSizeMismatch);
}

TEST_F(Controls, ListBoxOwnsItsListAndAnswersClicks) {
    ControlRef lb = nullptr;
    const Rect r{20, 20, 120, 200};
    ASSERT_EQ(CreateListBoxControl(w_, &r, false, 4, 1, false, true, 16, 0, false, nullptr, &lb), noErr);
    ListHandle list = nullptr;
    // The handle gives access to the control's own list, so rows written through it are the ones
    // that the clicks and keys below act on.
    ASSERT_EQ(GetControlData(lb, 0, kControlListBoxListHandleTag, sizeof list, &list, nullptr), noErr);
    ASSERT_NE(list, nullptr);
    for (short row = 0; row < 4; ++row) {
        const std::string text = "Row " + std::to_string(row);
        LSetCell(text.data(), short(text.size()), Cell{row, 0}, list);
    }
    // A click in the list box (not on its scroll bar) selects the row.
    pv::ui::driver::Click(Global(lb, 20, 1 + 16 + 8));
    ControlRef hit = nullptr;
    EXPECT_EQ(HandleNextClick(&hit), kControlListBoxPart);
    EXPECT_EQ(hit, lb);
    // LGetSelect searches from the cell it is given and writes the result into it, so the cell has
    // to be reset to the top before each search.
    Cell cell{0, 0};
    ASSERT_TRUE(LGetSelect(true, &cell, list));
    EXPECT_EQ(cell.v, 1);
    // The arrow keys move the selection.
    EXPECT_EQ(HandleControlKey(lb, 0, 31, 0), kControlListBoxPart);
    cell = Cell{0, 0};
    ASSERT_TRUE(LGetSelect(true, &cell, list));
    EXPECT_EQ(cell.v, 2);
    // Its scroll bar belongs to it: found as the list box.
    Rect bounds;
    GetControlBounds(lb, &bounds);
    ControlRef under = nullptr;
    // Five pixels from the right edge is on the scroll bar, yet the control returned must be the
    // list box, so callers never have to deal with the inner bar.
    FindControl(Point{short(bounds.top + 50), short(bounds.right - 5)}, w_, &under);
    EXPECT_EQ(under, lb);
}

// ---- Resources and disposal

TEST_F(Controls, GetNewControlReadsTheResourceAndRefusesShortOnes) {
    std::vector<UInt8> cntl;
    // The bounds are stored as top, left, bottom, right, the same order as the fields of a Rect.
    for (UInt32 v : {10u, 20u, 30u, 120u}) pvtest::Put16(cntl, v);  // bounds
    pvtest::Put16(cntl, 1);                                         // value
    pvtest::Put16(cntl, 0x0100);                                    // visible
    pvtest::Put16(cntl, 1);                                         // maximum
    pvtest::Put16(cntl, 0);                                         // minimum
    pvtest::Put16(cntl, checkBoxProc);
    pvtest::Put32(cntl, 77);                                        // reference
    // The title is a Pascal string: a length byte followed by the characters. With the 22 bytes of
    // fixed fields before it, the whole resource has 28 bytes.
    cntl.push_back(5);
    for (char c : std::string("Check")) cntl.push_back(UInt8(c));
    // Twenty bytes end in the middle of the reference field, so the fixed part is incomplete and
    // no control can be built from it.
    std::vector<UInt8> shortOne(cntl.begin(), cntl.begin() + 20);
    std::vector<UInt8> cutTitle(cntl.begin(), cntl.end() - 2);  // length says 5, 3 bytes follow
    const std::vector<UInt8> fork = pvtest::BuildFork(
        {{FourCC("CNTL"), {{128, "", 0, cntl}, {129, "", 0, shortOne}, {130, "", 0, cutTitle}}}});
    const ResFileRefNum ref = pv::res::OpenResourceBytes(fork, 1);
    ASSERT_GT(ref, 0);
    ControlRef c = GetNewControl(128, w_);
    ASSERT_NE(c, nullptr);
    Rect r;
    GetControlBounds(c, &r);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.bottom, 30);
    EXPECT_EQ(r.right, 120);
    EXPECT_EQ(GetControlValue(c), 1);
    EXPECT_TRUE(IsControlVisible(c));
    EXPECT_EQ(reinterpret_cast<intptr_t>(GetControlReference(c)), 77);
    Str255 title;
    GetControlTitle(c, title);
    EXPECT_EQ(title, "Check");
    ControlKind kind;
    GetControlKind(c, &kind);
    EXPECT_EQ(kind.kind, kControlKindCheckBox);
    EXPECT_EQ(GetNewControl(129, w_), nullptr);
    ControlRef cut = GetNewControl(130, w_);
    ASSERT_NE(cut, nullptr);
    GetControlTitle(cut, title);
    // The length byte promises five characters but only three are present. The title is cut to
    // what is there, and the control is still created.
    EXPECT_EQ(title, "Che");
    EXPECT_EQ(GetNewControl(999, w_), nullptr);
    // The resource file is closed so that its CNTL resources can't be found by later tests.
    CloseResFile(ref);
}

TEST_F(Controls, UnknownDefinitionsAndBadArgumentsAreRefused) {
    const Rect r{10, 10, 30, 100};
    EXPECT_EQ(NewControl(w_, &r, Str255("X"), true, 0, 0, 1, 9999, nullptr), nullptr);
    EXPECT_EQ(NewControl(nullptr, &r, Str255("X"), true, 0, 0, 1, pushButProc, nullptr), nullptr);
    // Starting from a non-null value shows that a failed creation call clears the result instead
    // of leaving it as it was.
    ControlRef c = reinterpret_cast<ControlRef>(1);
    EXPECT_EQ(CreatePushButtonControl(w_, nullptr, CFSTR("X"), &c), paramErr);
    EXPECT_EQ(c, nullptr);
    EXPECT_FALSE(IsValidControlHandle(nullptr));
    // These calls return nothing, so the test is simply that a nil control passes through them.
    // GetControlData can report the problem and does.
    DisposeControl(nullptr);
    HiliteControl(nullptr, 0);
    Draw1Control(nullptr);
    EXPECT_EQ(GetControlData(nullptr, 0, kControlEditTextTextTag, 0, nullptr, nullptr), controlHandleInvalidErr);

    // Control data of the wrong size or for another kind is refused.
    ControlRef button = nullptr, bar = nullptr;
    ASSERT_EQ(CreatePushButtonControl(w_, &r, CFSTR("X"), &button), noErr);
    const Rect br{40, 10, 56, 200};
    ASSERT_EQ(CreateProgressBarControl(w_, &br, 0, 0, 10, false, &bar), noErr);
    const ControlFontStyleRec style{};
    const UInt32 four = 1;
    struct Case {
        ControlRef control;
        ResType tag;
        Size size;
        const void* data;
        OSErr expected;
    };
    // The rows also fix the order of the checks. On the progress bar, an edit text tag of size 4
    // is unsupported, but the same tag with size -1 gives paramErr, so a negative size is caught
    // before the tag is looked at.
    const Case cases[] = {
        {button, kControlFontStyleTag, sizeof style, &style, noErr},
        {button, kControlFontStyleTag, 4, &four, errDataSizeMismatch},
        {button, kControlPushButtonDefaultTag, 4, &four, errDataSizeMismatch},
        {button, kControlProgressBarIndeterminateTag, 1, &four, errDataNotSupported},
        {bar, kControlProgressBarIndeterminateTag, 4, &four, errDataSizeMismatch},
        {bar, kControlEditTextTextTag, 4, &four, errDataNotSupported},
        {bar, kControlEditTextTextTag, -1, &four, paramErr},
    };
    for (const Case& k : cases)
        EXPECT_EQ(SetControlData(k.control, 0, k.tag, k.size, k.data), k.expected) << k.tag;
    Boolean flag = false;
    EXPECT_EQ(GetControlData(button, 0, kControlPushButtonDefaultTag, 0, &flag, nullptr), errDataSizeMismatch);
}

TEST_F(Controls, ControlsGoWithTheirWindow) {
    MenuRef menu = NewMenu(301, Str255("M"));
    AppendMenu(menu, Str255("One;Two"));
    ControlRef popup = nullptr, edit = nullptr, list = nullptr, pane = nullptr, bar = nullptr;
    const Rect r1{10, 10, 30, 150}, r2{40, 10, 64, 150}, r3{70, 10, 170, 150}, r4{180, 10, 200, 150},
        r5{210, 10, 226, 150};
    // The ID given here is not that of the menu made above, 301, so the popup starts without it.
    // The owned-menu tag then hands it over, the maximum follows to 2, and the test no longer
    // disposes the menu itself.
    ASSERT_EQ(CreatePopupButtonControl(w_, &r1, CFSTR("P"), -12345, false, 0, 0, normal, &popup), noErr);
    ASSERT_EQ(SetControlData(popup, 0, kControlPopupButtonOwnedMenuRefTag, sizeof menu, &menu), noErr);
    EXPECT_EQ(GetControl32BitMaximum(popup), 2);
    edit = Edit(r2, "text");
    ASSERT_EQ(CreateListBoxControl(w_, &r3, false, 5, 1, true, true, 0, 0, false, nullptr, &list), noErr);
    ASSERT_EQ(CreateUserPaneControl(w_, &r4, kControlSupportsEmbedding, &pane), noErr);
    ASSERT_EQ(CreateScrollBarControl(w_, &r5, 0, 0, 10, 0, true, nullptr, &bar), noErr);
    // The set covers the harder cases of disposal: a control nested in a container, a list box
    // with an inner scroll bar, a popup that owns a menu and a field holding the focus.
    EmbedControl(bar, pane);
    SetKeyboardFocus(w_, edit, kControlEditTextPart);
    const std::vector<ControlRef> all{popup, edit, list, pane, bar};
    for (ControlRef c : all) EXPECT_TRUE(IsValidControlHandle(c));
    DisposeWindow(w_);
    for (ControlRef c : all) EXPECT_FALSE(IsValidControlHandle(c));
    // Calls on the dead references are ignored.
    SetControlValue(edit, 3);
    EXPECT_EQ(GetControlOwner(edit), nullptr);

    // KillControls empties a window, the root included.
    Rect content{100, 100, 300, 300};
    // The new window replaces the disposed one in w_, so the helpers work on a live window again.
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &w_), noErr);
    ControlRef b = nullptr;
    ASSERT_EQ(CreatePushButtonControl(w_, &r1, CFSTR("B"), &b), noErr);
    KillControls(w_);
    EXPECT_FALSE(IsValidControlHandle(b));
    ControlRef root = nullptr;
    EXPECT_EQ(GetRootControl(w_, &root), errNoRootControl);
}

TEST_F(Controls, DefaultButtonOutlineAndSetData) {
    ControlRef ok = nullptr;
    const Rect r{100, 100, 120, 170};
    ASSERT_EQ(CreatePushButtonControl(w_, &r, CFSTR("OK"), &ok), noErr);
    // Column 98 is two pixels left of the button's edge at 100, and row 110 is its middle. The
    // background is sampled first so that its return can be checked later.
    const RGBColor outside = Pixel(98, 110);
    const Boolean on = true, off = false;
    ASSERT_EQ(SetControlData(ok, 0, kControlPushButtonDefaultTag, sizeof on, &on), noErr);
    EXPECT_LT(Pixel(98, 110).red, 0x4000);  // the outline around the button
    Boolean isDefault = false;
    GetControlData(ok, 0, kControlPushButtonDefaultTag, sizeof isDefault, &isDefault, nullptr);
    EXPECT_TRUE(isDefault);
    ASSERT_EQ(SetControlData(ok, 0, kControlPushButtonDefaultTag, sizeof off, &off), noErr);
    // The outline lies outside the control's bounds, so turning the flag off has to restore the
    // background there as well as redraw the button.
    EXPECT_TRUE(SameColor(Pixel(98, 110), outside));
    // The cancel flag reads back as set; a value of the wrong size changes nothing.
    for (const Boolean want : {true, false}) {
        ASSERT_EQ(SetControlData(ok, 0, kControlPushButtonCancelTag, sizeof want, &want), noErr);
        // Starting from the opposite value makes sure that a read which wrote nothing can't pass
        // by accident.
        Boolean isCancel = !want;
        ASSERT_EQ(GetControlData(ok, 0, kControlPushButtonCancelTag, sizeof isCancel, &isCancel, nullptr), noErr);
        EXPECT_EQ(isCancel, want);
    }
    const SInt32 wide = 1;
    EXPECT_EQ(SetControlData(ok, 0, kControlPushButtonCancelTag, sizeof wide, &wide), errDataSizeMismatch);
    // The loop ended with the flag off and the oversized value of 1 was refused, so the read must
    // turn this true into false.
    Boolean isCancel = true;
    GetControlData(ok, 0, kControlPushButtonCancelTag, sizeof isCancel, &isCancel, nullptr);
    EXPECT_FALSE(isCancel);
}

}  // namespace
