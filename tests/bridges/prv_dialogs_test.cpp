// Window-event and dialog-item wrappers of the service layer, on real windows
// and dialogs.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "bridges/PrvDialogs.h"
#include "foundation/ditl_builder.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Screen.h"
#include "support/fake_wait_clock.h"

namespace {

using pvtest::DitlItem;

// Each test starts from a reset driver and dialog list with sleeping disabled. The 640 x 480
// screen holds during a test; teardown puts 1440 x 900 back, so the small size does not reach
// tests that run afterwards in the same process.
class PrvDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::detail::ResetDialogs();
        pv::ui::SetSleepDisabled(true);
        pv::ui::SetScreenSize(640, 480);
    }
    void TearDown() override {
        pv::ui::driver::Reset();
        pv::ui::SetScreenSize(1440, 900);
    }
    // The box is 20 high and 80 wide, in the order top, left, bottom, right. Callers space the
    // tops 30 apart so that items do not overlap.
    static DitlItem Button(short top, const char* title) {
        return {kButtonDialogItem, {top, 10, short(top + 20), 90}, title};
    }
    static DitlItem Edit(short top, const char* text, bool disabled = false) {
        // The disable bit is or'ed into the type byte, so a disabled field no longer equals
        // kEditTextDialogItem as a whole. Code that looks for edit texts has to mask the bit out.
        return {UInt8(kEditTextDialogItem | (disabled ? kItemDisableBit : 0)), {top, 100, short(top + 20), 250}, text};
    }
};

struct Received {
    std::vector<UInt32> kinds;
};

// The user data must point to a live Received. Answering noErr marks the event as handled, which
// ends its way through the handler chain.
OSStatus RecordingHandler(EventHandlerCallRef, EventRef event, void* data) {
    static_cast<Received*>(data)->kinds.push_back(GetEventKind(event));
    return noErr;
}

// Registration is checked first, kind by kind, then delivery through two sent events.
TEST_F(PrvDialogsTest, WindowStateHandlerTakesTheSixEvents) {
    WindowRef w = nullptr;
    const Rect r{100, 100, 200, 300};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &r, &w), noErr);
    Received received;
    EventHandlerRef ref = nullptr;
    ASSERT_EQ(PrvInstallWindowStateHandler(w, RecordingHandler, &received, &ref), noErr);
    EXPECT_NE(ref, nullptr);
    const UInt32 taken[] = {kEventWindowActivated, kEventWindowDeactivated, kEventWindowBoundsChanged,
                            kEventWindowDragCompleted, kEventWindowUpdate, kEventWindowDrawContent};
    for (UInt32 kind : taken) EXPECT_TRUE(pv::ui::detail::WindowHasHandlerFor(w, kEventClassWindow, kind)) << kind;
    // These kinds share the event class of the six above, so a handler installed too broadly shows
    // up here.
    for (UInt32 kind : {kEventWindowClose, kEventWindowZoomed, kEventWindowShown})
        EXPECT_FALSE(pv::ui::detail::WindowHasHandlerFor(w, kEventClassWindow, kind)) << kind;

    // The close event is sent last on purpose: the handler is not registered for it, so the newest
    // entry must still be the draw event. Looking at the last entry alone leaves room for other
    // registered events that arrive earlier.
    pv::ui::detail::SendWindowEvent(w, kEventWindowDrawContent);
    pv::ui::detail::SendWindowEvent(w, kEventWindowClose);
    ASSERT_FALSE(received.kinds.empty());
    EXPECT_EQ(received.kinds.back(), UInt32(kEventWindowDrawContent));
    // The handler holds a pointer to the local record, so it goes before that record leaves scope.
    EXPECT_EQ(RemoveEventHandler(ref), noErr);
}

TEST_F(PrvDialogsTest, EditTextPresenceCountsDisabledFields) {
    struct Case {
        std::vector<DitlItem> items;
        SInt16 has;
    };
    const Case cases[] = {
        {{Button(10, "OK"), Edit(40, "a")}, 1},
        {{Button(10, "OK"), Edit(40, "a", true)}, 1},
        {{Button(10, "OK"), {kStaticTextDialogItem, {40, 10, 60, 200}, "label"}}, 0},
    };
    // The third case has a static text where the others have a field, so text items as such must
    // not count.
    for (const Case& c : cases) {
        DialogRef d = pvtest::OpenDialog(c.items);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(PrvDialogHasEditText(d), c.has);
        DisposeDialog(d);
    }
    EXPECT_EQ(PrvDialogHasEditText(nullptr), 0);
}

TEST_F(PrvDialogsTest, PreviousEditTextWalksBackwardsAndWraps) {
    // Items: 1 button, 2 edit, 3 static, 4 disabled edit, 5 edit.
    DialogRef d = pvtest::OpenDialog({Button(10, "OK"), Edit(40, "one"), {kStaticTextDialogItem, {70, 10, 90, 90}, "x"},
                                      Edit(100, "four", true), Edit(130, "five")});
    ASSERT_NE(d, nullptr);
    struct Step {
        DialogItemIndex from, to;
    };
    // From 5 the item before is 4. From 4 the walk passes the static text 3 and stops at 2. From 2
    // it passes button 1, goes round to the end and stops at 5.
    const Step steps[] = {{5, 4}, {4, 2}, {2, 5}};  // the disabled field counts; from 2 the walk wraps
    for (const Step& s : steps) {
        // This moves the focus with an empty selection at 0, so a full selection afterwards can
        // come from the tested call alone.
        SelectDialogItemText(d, s.from, 0, 0);
        ASSERT_EQ(PrvGetDialogKeyboardFocusItem(d), s.from);
        PrvSelectPreviousEditText(d);
        EXPECT_EQ(PrvGetDialogKeyboardFocusItem(d), s.to) << s.from;
        ControlRef field = nullptr;
        GetDialogItemAsControl(d, s.to, &field);
        // The -1 values show whether the getter wrote its results at all.
        SInt32 start = -1, end = -1;
        PrvGetEditTextSelection(field, &start, &end);
        EXPECT_EQ(start, 0);
        // The expected end is taken from the control, since the texts differ in length: "four"
        // gives 0 to 4, "one" gives 0 to 3.
        Size length = 0;
        GetControlDataSize(field, 0, kControlEditTextTextTag, &length);
        EXPECT_EQ(end, SInt32(length));  // the whole text
    }
}

TEST_F(PrvDialogsTest, SingleEditTextKeepsTheFocus) {
    DialogRef d = pvtest::OpenDialog({Button(10, "OK"), Edit(40, "only")});
    ASSERT_NE(d, nullptr);
    // Characters 1 to 2 cover the "n" of "only". Had the call selected the field anew, the range
    // would be 0 to 4.
    SelectDialogItemText(d, 2, 1, 2);
    PrvSelectPreviousEditText(d);
    EXPECT_EQ(PrvGetDialogKeyboardFocusItem(d), 2);
    ControlRef field = nullptr;
    GetDialogItemAsControl(d, 2, &field);
    SInt32 start = -1, end = -1;
    PrvGetEditTextSelection(field, &start, &end);
    EXPECT_EQ(start, 1);  // unchanged
    EXPECT_EQ(end, 2);

    // The focus on item 1 of a dialog whose only edit text is the last item.
    DialogRef first = pvtest::OpenDialog({Edit(10, "a"), Button(40, "OK"), Button(70, "Other")});
    // No item is selected by hand here: the test relies on the dialog opening with the focus on
    // its edit text.
    ASSERT_NE(first, nullptr);
    PrvSelectPreviousEditText(first);  // from item 1 back around: no other edit text
    EXPECT_EQ(PrvGetDialogKeyboardFocusItem(first), 1);

    // No focus item, or fewer than two items: nothing.
    DialogRef plain = pvtest::OpenDialog({Button(10, "OK"), Button(40, "Cancel")});
    PrvSelectPreviousEditText(plain);
    // Zero and negative values both count as no focus here, whereas a null dialog below must give
    // exactly 0.
    EXPECT_LE(PrvGetDialogKeyboardFocusItem(plain), 0);
    DialogRef lone = pvtest::OpenDialog({Edit(10, "a")});
    PrvSelectPreviousEditText(lone);
    EXPECT_EQ(PrvGetDialogKeyboardFocusItem(lone), 1);
    PrvSelectPreviousEditText(nullptr);
    EXPECT_EQ(PrvGetDialogKeyboardFocusItem(nullptr), 0);
}

TEST_F(PrvDialogsTest, SelectionOfOtherControlsIsZero) {
    DialogRef d = pvtest::OpenDialog({Button(10, "OK"), Edit(40, "hello")});
    ControlRef button = nullptr;
    GetDialogItemAsControl(d, 1, &button);
    // Starting at 7 proves that the zeros are written and not left over; the values are set again
    // before the null control.
    SInt32 start = 7, end = 7;
    PrvGetEditTextSelection(button, &start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    start = end = 7;
    PrvGetEditTextSelection(nullptr, &start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    ControlRef field = nullptr;
    GetDialogItemAsControl(d, 2, &field);
    SelectDialogItemText(d, 2, 2, 4);
    // The end pointer may be null; the start is still delivered.
    PrvGetEditTextSelection(field, &start, nullptr);
    EXPECT_EQ(start, 2);
}

TEST(PrvTextFlags, SwapHandsBackThePreviousFlags) {
    UInt32 old = 99;
    // The first swap stores the flags found at the start in old, the second sets 2 without asking
    // for the previous value, and the third restores the start value and must hand back that 2.
    EXPECT_EQ(PrvSwapQDTextFlags(6, &old), 0);
    const UInt32 original = old;
    EXPECT_EQ(PrvSwapQDTextFlags(2, nullptr), 0);
    EXPECT_EQ(PrvSwapQDTextFlags(original, &old), 0);
    EXPECT_EQ(old, 2u);
}

// A tick is a sixtieth of a second. With 120 ticks and a maximum of 60 the wait is 60 ticks, 1000
// ms; with 3 and 600 it is 3 ticks, 50 ms more, hence 1050 in total.
TEST(PrvDelayTicks, WaitsTheSmallerOfTicksAndMaximum) {
    using std::chrono::milliseconds;
    {
        // The fake clock lives in this inner block, so the measurement after it runs on real time.
        pvtest::FakeWaitClock clock;
        PrvDelay(0, 60);
        EXPECT_EQ(clock.Elapsed(), milliseconds(0));
        PrvDelay(120, 60);
        EXPECT_EQ(clock.Elapsed(), milliseconds(1000));
        PrvDelay(3, 600);
        EXPECT_EQ(clock.Elapsed(), milliseconds(1050));
    }
    // On the real clock the ticks pass too.
    const UInt32 start = TickCount();
    PrvDelay(3, 600);
    // There is no upper bound, because a busy machine may stretch the wait.
    EXPECT_GE(TickCount() - start, 3u);
}

}  // namespace
