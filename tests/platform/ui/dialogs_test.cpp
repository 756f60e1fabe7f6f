// Dialog Manager: item lists of every kind, the modal loop (keys, clicks,
// filters, preset and headless answers), item texts and ParamText, user
// items, hiding, appending and removing items, dialogs and alerts from
// resources, standard alerts and the alert capture.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "platform/resfork_builder.h"
#include "platform/rescomp_runner.h"
#include "support/temp_dir.h"

namespace {

// One item of a test item list, written in the 'DITL' layout by hand.
struct TestItem {
    // The low seven bits give the item type and the top bit (128) marks the item disabled. So 8 |
    // 128 is a static text that does not answer clicks, and ItemListBytes strips the bit before it
    // chooses the data layout.
    UInt8 kind;
    // In dialog coordinates and in the order top, left, bottom, right: {150, 290, 170, 360} is 20
    // high and 70 wide. Tests add the window's content origin to get a point on the screen.
    Rect box;
    std::string text;  // texts
    SInt16 id = 0;     // controls, icons, pictures
};

// The items must not be empty, because the count is stored less one, and a text may have at most
// 255 bytes, because its length goes into one byte. An "OK" button takes 16 bytes: 4 zero bytes, 8
// for the box, the kind, the length and 2 letters.
std::vector<UInt8> ItemListBytes(const std::vector<TestItem>& items) {
    std::vector<UInt8> out;
    pvtest::Put16(out, UInt32(items.size() - 1));
    for (const TestItem& it : items) {
        pvtest::Put32(out, 0);
        pvtest::Put16(out, UInt16(it.box.top));
        pvtest::Put16(out, UInt16(it.box.left));
        pvtest::Put16(out, UInt16(it.box.bottom));
        pvtest::Put16(out, UInt16(it.box.right));
        out.push_back(it.kind);
        // Without the mask a disabled icon, 32 | 128 = 160, would miss the id branch below and be
        // written as a text.
        const UInt8 base = it.kind & 0x7F;
        // These kinds refer to a resource, so their data is a two-byte id with a length byte of 2.
        // The size is even and needs no padding.
        if (base == 7 || base == 32 || base == 64) {
            out.push_back(2);
            pvtest::Put16(out, UInt16(it.id));
        } else if (base == 0 || base == 1) {
            // The text field of these kinds is ignored; the item ends with a length of zero.
            out.push_back(0);
        } else {
            out.push_back(UInt8(it.text.size()));
            out.insert(out.end(), it.text.begin(), it.text.end());
            // Each item must start at an even offset. "Sharpen" has 7 letters, so one zero byte
            // follows it, while the length byte still says 7.
            if (it.text.size() & 1) out.push_back(0);
        }
    }
    return out;
}

// The caller owns the result and must dispose of it. An empty vector copies nothing, which the
// damaged-list test uses for its first case, and a failed allocation comes back as null.
Handle ToHandle(const std::vector<UInt8>& bytes) {
    Handle h = NewHandle(Size(bytes.size()));
    if (h && !bytes.empty()) std::copy(bytes.begin(), bytes.end(), reinterpret_cast<UInt8*>(*h));
    return h;
}

// The rectangle is in screen coordinates. Adding an item's box to its top and left gives the
// points that clicks, mouse moves and GetScreenPixel need.
Rect Content(WindowRef w) {
    Rect r{};
    GetWindowBounds(w, kWindowContentRgn, &r);
    return r;
}

std::string ControlString(ControlRef c, ResType tag) {
    char buffer[256] = {};
    Size actual = 0;
    if (GetControlData(c, 0, tag, sizeof buffer, buffer, &actual) != noErr) return "<none>";
    return std::string(buffer, size_t(std::min<Size>(actual, 256)));
}

// Goes through the item handle, as a program of the classic Dialog Manager does. For a static text
// with parameters this gives the unfilled form, such as "Size: ^0 by ^1".
std::string ItemText(DialogRef d, DialogItemIndex i) {
    DialogItemType kind = 0;
    Handle h = nullptr;
    Rect box;
    GetDialogItem(d, i, &kind, &h, &box);
    Str255 s;
    GetDialogItemText(h, s);
    return s.str();
}

// The standard test dialog: OK, Cancel, a checkbox, a radio button, a
// disabled static text, an edit text, a user item, an icon and a picture.
const std::vector<TestItem>& StandardItems() {
    // The tests use these entries by number, counted from 1: 1 is OK, 2 Cancel, 3 the checkbox, 5
    // the static text, 6 the edit text, 7 the user item, 8 the icon, 9 the picture. A new entry
    // belongs at the end, or those numbers shift. The list is static because the function returns
    // a reference to it.
    static const std::vector<TestItem> items = {
        {4, {150, 290, 170, 360}, "OK"},
        {4, {150, 200, 170, 270}, "Cancel"},
        {5, {20, 20, 38, 200}, "Sharpen"},
        {6, {44, 20, 62, 200}, "Large"},
        {8 | 128, {70, 20, 90, 360}, "Size: ^0 by ^1"},
        {16, {100, 20, 116, 200}, "Untitled"},
        {0, {20, 240, 60, 340}, ""},
        {32 | 128, {100, 240, 132, 272}, "", 128},
        {64, {100, 300, 132, 340}, "", 129},
    };
    return items;
}

// Fixture that clears the driver and the dialog state before and after each test, so that queued
// input, presets and parameter texts do not leak into the next one. It owns a single dialog, the
// one that Make stored last.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::detail::ResetDialogs();
        pv::ui::SetSleepDisabled(true);
    }
    void TearDown() override {
        // The dialog goes before the state it lives in is reset. A test that disposes of the
        // dialog from Make itself must set dialog_ to null, as PresetAnswersAndTheHeadlessDefault
        // does, or it would be disposed of twice.
        if (dialog_) DisposeDialog(dialog_);
        pv::ui::detail::ResetDialogs();
        pv::ui::driver::Reset();
    }
    // Opens a dialog whose content is 180 high and 380 wide, so the standard items, which end at
    // 360, leave a free strip at the right for clicks that hit nothing. A second call in one test
    // would overwrite dialog_ and leave the first dialog without an owner.
    DialogRef Make(const std::vector<TestItem>& items, bool visible = true) {
        Handle h = ToHandle(ItemListBytes(items));
        const Rect bounds{100, 100, 280, 480};
        dialog_ = NewDialog(nullptr, &bounds, Str255("Test"), visible, movableDBoxProc, kFirstWindowOfClass, false,
                            0, h);
        // The item list is released at once although the tests go on reading the items, so they
        // rely on the dialog not needing this handle after NewDialog returns.
        DisposeHandle(h);
        // An EXPECT and not an ASSERT, because GoogleTest's ASSERT macros return without a value
        // and so cannot be used in a function that returns one.
        EXPECT_NE(dialog_, nullptr);
        return dialog_;
    }
    // Runs the modal loop once. The start value -99 shows up in a failed comparison when
    // ModalDialog leaves the item unset. Input or a preset answer has to be queued before the
    // call; without either, the dialog gives its headless answer and writes a line to stderr.
    DialogItemIndex RunModal(ModalFilterUPP filter = nullptr) {
        DialogItemIndex item = -99;
        ModalDialog(filter, &item);
        return item;
    }
    DialogRef dialog_ = nullptr;
};

TEST_F(Dialogs, ItemListOfEveryKindBecomesControls) {
    DialogRef d = Make(StandardItems());
    ASSERT_EQ(CountDITL(d), 9);
    EXPECT_EQ(GetDialogFromWindow(GetDialogWindow(d)), d);
    EXPECT_EQ(GetWindowKind(d), kDialogWindowKind);
    struct Expect {
        DialogItemIndex item;
        DialogItemType kind;
        OSType controlKind;
    };
    // The disable bit is part of the kind that comes back, so items 5 and 8 are compared with it
    // set. User items, icons and pictures all become user panes and can be told apart by the item
    // kind alone.
    const Expect expected[] = {
        {1, kButtonDialogItem, kControlKindPushButton},
        {2, kButtonDialogItem, kControlKindPushButton},
        {3, kCheckBoxDialogItem, kControlKindCheckBox},
        {4, kRadioButtonDialogItem, kControlKindRadioButton},
        {5, kStaticTextDialogItem | kItemDisableBit, kControlKindStaticText},
        {6, kEditTextDialogItem, kControlKindEditText},
        {7, kUserDialogItem, kControlKindUserPane},
        {8, kIconDialogItem | kItemDisableBit, kControlKindUserPane},
        {9, kPictureDialogItem, kControlKindUserPane},
    };
    for (const Expect& e : expected) {
        DialogItemType kind = -1;
        // Kind and handle start with values that no item here has, so a call that fills in nothing
        // cannot pass.
        Handle h = reinterpret_cast<Handle>(1);
        Rect box;
        GetDialogItem(d, e.item, &kind, &h, &box);
        EXPECT_EQ(kind, e.kind) << "item " << e.item;
        EXPECT_TRUE(EqualRect(&box, &StandardItems()[e.item - 1].box)) << "item " << e.item;
        ControlRef c = nullptr;
        ASSERT_EQ(GetDialogItemAsControl(d, e.item, &c), noErr);
        ControlKind ck;
        ASSERT_EQ(GetControlKind(c, &ck), noErr);
        EXPECT_EQ(ck.kind, e.controlKind) << "item " << e.item;
        // The handle is the control, except a user item's: its procedure (none yet).
        EXPECT_EQ(h, e.kind == kUserDialogItem ? nullptr : reinterpret_cast<Handle>(c)) << "item " << e.item;
        EXPECT_EQ(GetControlOwner(c), d);
    }
    EXPECT_EQ(ItemText(d, 1), "OK");
    EXPECT_EQ(ItemText(d, 3), "Sharpen");
    EXPECT_EQ(ItemText(d, 6), "Untitled");
    // The first edit text has the focus with its text selected.
    EXPECT_EQ(GetDialogKeyboardFocusItem(d), 6);
    ControlRef edit = nullptr;
    GetDialogItemAsControl(d, 6, &edit);
    ControlEditTextSelectionRec sel;
    Size actual = 0;
    ASSERT_EQ(GetControlData(edit, 0, kControlEditTextSelectionTag, sizeof sel, &sel, &actual), noErr);
    EXPECT_EQ(sel.selStart, 0);
    // "Untitled" has eight letters, so the range 0 to 8 is the whole text.
    EXPECT_EQ(sel.selEnd, 8);
    EXPECT_NE(GetDialogTextEditHandle(d), nullptr);
    // Out of range items answer nothing.
    DialogItemType kind = 5;
    // The outputs hold something before the call, so the zero kind, null handle and empty box
    // below prove that GetDialogItem cleared them. Item 10 is one past the nine items, and item 0
    // lies just before the first.
    Handle h = reinterpret_cast<Handle>(1);
    Rect box{1, 1, 2, 2};
    GetDialogItem(d, 10, &kind, &h, &box);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(h, nullptr);
    EXPECT_TRUE(EmptyRect(&box));
    ControlRef none = nullptr;
    EXPECT_NE(GetDialogItemAsControl(d, 0, &none), noErr);
}

TEST_F(Dialogs, DamagedItemListsMakeNoDialog) {
    // 38 bytes: 2 for the count, 16 for the button and 20 for the static text with its padding.
    // Keeping 9 bytes ends three bytes into the first rectangle; dropping the last 3 leaves "Hel"
    // of a text whose length byte says 5.
    const std::vector<UInt8> good = ItemListBytes({{4, {10, 10, 30, 80}, "OK"}, {8, {40, 10, 60, 200}, "Hello"}});
    struct Case {
        const char* what;
        std::vector<UInt8> bytes;
    };
    // The count is stored less one. Two zero bytes therefore promise one item and give no data for
    // it, 0x7FFF promises 32768 items with four bytes following, and 0xFFFE is -2, which makes a
    // count of -1.
    std::vector<Case> cases = {
        {"empty", {}},
        {"count only", {0x00, 0x00}},
        {"cut in the rectangle", std::vector<UInt8>(good.begin(), good.begin() + 9)},
        {"cut in the second text", std::vector<UInt8>(good.begin(), good.end() - 3)},
        {"count far beyond the data", {0x7F, 0xFF, 0, 0, 0, 0}},
        {"negative count", {0xFF, 0xFE}},
    };
    {
        // A control item whose id is cut off.
        std::vector<UInt8> bad = ItemListBytes({{7, {10, 10, 30, 80}, "", 1}});
        // Offset 15 is the length byte of the first item: 2 bytes of count, 4 zero bytes, 8 bytes
        // of rectangle and the kind come before it.
        bad[15] = 1;  // data length 1 instead of 2
        cases.push_back({"control id of one byte", bad});
    }
    for (const Case& c : cases) {
        Handle h = ToHandle(c.bytes);
        const Rect bounds{100, 100, 200, 300};
        DialogRef d = NewDialog(nullptr, &bounds, Str255(""), true, dBoxProc, kFirstWindowOfClass, false, 0, h);
        EXPECT_EQ(d, nullptr) << c.what;
        if (d) DisposeDialog(d);
        if (h) DisposeHandle(h);
    }
    // The undamaged list opens with the same arguments, so the refusals above come from the damage
    // and not from the call.
    Handle h = ToHandle(good);
    const Rect bounds{100, 100, 200, 300};
    DialogRef d = NewDialog(nullptr, &bounds, Str255(""), true, dBoxProc, kFirstWindowOfClass, false, 0, h);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(CountDITL(d), 2);
    DisposeDialog(d);
    DisposeHandle(h);
}

TEST_F(Dialogs, ReturnEnterEscapeAndCommandPeriod) {
    struct Case {
        unsigned char ch;
        EventModifiers modifiers;
        DialogItemIndex expected;
    };
    // Return (13) and Enter (3) press the default item; Escape (27) and Command-period press the
    // cancel item.
    const Case cases[] = {{13, 0, 1}, {3, 0, 1}, {27, 0, 2}, {'.', cmdKey, 2}};
    DialogRef d = Make(StandardItems());
    SetDialogDefaultItem(d, 1);
    SetDialogCancelItem(d, 2);
    for (const Case& c : cases) {
        pv::ui::driver::TypeKey(c.ch, c.modifiers);
        pv::ui::driver::AnswerNextModal(9);  // would show a key that was not taken
        EXPECT_EQ(RunModal(), c.expected) << int(c.ch);
        // The key answered, so the preset 9 is still waiting and would answer the next round. The
        // reset drops it, while the open dialog and its default and cancel items stay in use for
        // the following cases.
        pv::ui::detail::ResetDialogs();
    }
    // Without a cancel item Escape presses the button titled Cancel; with
    // that button disabled, nothing (OK is not pressed in a dialog); a
    // disabled default button does not answer Return either; neither key
    // reaches the edit text.
    SetDialogCancelItem(d, 0);
    pv::ui::driver::TypeKey(27);
    pv::ui::driver::AnswerNextModal(9);
    EXPECT_EQ(RunModal(), 2);
    pv::ui::detail::ResetDialogs();
    ControlRef cancel = nullptr;
    GetDialogItemAsControl(d, 2, &cancel);
    DisableControl(cancel);
    pv::ui::driver::TypeKey(27);
    pv::ui::driver::AnswerNextModal(9);
    // The 9 is the preset, so Escape pressed neither the disabled Cancel button nor OK.
    EXPECT_EQ(RunModal(), 9);
    EnableControl(cancel);
    pv::ui::detail::ResetDialogs();
    ControlRef ok = nullptr;
    GetDialogItemAsControl(d, 1, &ok);
    DisableControl(ok);
    pv::ui::driver::TypeKey(13);
    pv::ui::driver::AnswerNextModal(9);
    EXPECT_EQ(RunModal(), 9);
    EXPECT_EQ(ItemText(d, 6), "Untitled");
}

TEST_F(Dialogs, ClicksReturnEnabledItemsOnly) {
    DialogRef d = Make(StandardItems());
    // A checkbox click returns it; the value is the caller's to change.
    pv::ui::driver::ClickDialogItem(d, 3);
    EXPECT_EQ(RunModal(), 3);
    ControlRef box = nullptr;
    GetDialogItemAsControl(d, 3, &box);
    // ModalDialog reports the hit and leaves the value alone; a caller that wants a toggle must
    // set the control's value itself.
    EXPECT_EQ(GetControlValue(box), 0);
    // Enabled user item and picture answer at once.
    pv::ui::driver::ClickDialogItem(d, 7);
    EXPECT_EQ(RunModal(), 7);
    pv::ui::driver::ClickDialogItem(d, 9);
    EXPECT_EQ(RunModal(), 9);
    // Disabled static text and icon do not; neither does a click outside items.
    pv::ui::driver::ClickDialogItem(d, 5);
    pv::ui::driver::ClickDialogItem(d, 8);
    // Points are vertical first. The content is 380 wide and the items end at 360, so 375 is
    // inside the window but on no item.
    pv::ui::driver::Click(Point{short(Content(d).top + 5), short(Content(d).left + 375)});
    // The three clicks above produce no answer. The loop has to read past them before it reaches
    // this preset, so a result of 2 shows that they were swallowed.
    pv::ui::driver::AnswerNextModal(2);
    EXPECT_EQ(RunModal(), 2);
    // A click that leaves the button before the mouse-up does not hit it.
    Rect okBox;
    GetDialogItem(d, 1, nullptr, nullptr, &okBox);
    // With the OK box at {150, 290, 170, 360} the press falls 155 down and 295 across in the
    // content, and the release 5 down and 5 across, far off the button.
    const Point inside{short(Content(d).top + okBox.top + 5), short(Content(d).left + okBox.left + 5)};
    const Point outside{short(Content(d).top + 5), short(Content(d).left + 5)};
    pv::ui::driver::Drag(inside, outside);
    pv::ui::driver::AnswerNextModal(4);
    EXPECT_EQ(RunModal(), 4);
    // The item disable bit set later keeps the checkbox from answering.
    Handle h = nullptr;
    Rect r;
    DialogItemType kind = 0;
    GetDialogItem(d, 3, &kind, &h, &r);
    // The handle and rectangle are passed back as they were read, so the disable bit is the one
    // thing that changes.
    SetDialogItem(d, 3, DialogItemType(kind | kItemDisableBit), h, &r);
    pv::ui::driver::ClickDialogItem(d, 3);
    pv::ui::driver::AnswerNextModal(1);
    EXPECT_EQ(RunModal(), 1);
}

// Filters: 'x' answers item 4 at once, 'y' becomes Return, null events are counted.
int g_nullEvents = 0;
// Returning true ends ModalDialog with the item stored here. Returning false hands the event on to
// the dialog, with whatever the filter changed in it. The null event counter is global because a
// filter is a plain function, so a test must clear it first.
Boolean TestFilter(DialogRef, EventRecord* event, DialogItemIndex* item) {
    if (event->what == nullEvent) ++g_nullEvents;
    if (event->what != keyDown) return false;
    const unsigned char ch = static_cast<unsigned char>(event->message & charCodeMask);
    if (ch == 'x') {
        *item = 4;
        return true;
    }
    // Replaces the character in the low byte and keeps the other bits of the message: 'y', 0x79,
    // becomes 0x0D, and the dialog then treats the key as Return.
    if (ch == 'y') event->message = (event->message & ~EventMessage(charCodeMask)) | 13;
    return false;
}

TEST_F(Dialogs, FiltersSeeEveryEventFirst) {
    DialogRef d = Make(StandardItems());
    g_nullEvents = 0;
    pv::ui::driver::TypeKey('x');
    EXPECT_EQ(RunModal(TestFilter), 4);
    pv::ui::driver::TypeKey('y');
    // No default item was set in this test, so the 1 also shows that Return falls back to the
    // first button.
    EXPECT_EQ(RunModal(TestFilter), 1);
    EXPECT_EQ(ItemText(d, 6), "Untitled");  // neither key reached the edit text
    testing::internal::CaptureStderr();
    // With no input left, the loop gives the filter at least one null event before the headless
    // answer. Stderr is captured because that answer writes a line to it.
    EXPECT_EQ(RunModal(TestFilter), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_GE(g_nullEvents, 1);
}

TEST_F(Dialogs, PresetAnswersAndTheHeadlessDefault) {
    DialogRef d = Make(StandardItems());
    // Item 2 is made the default so that the headless answer below cannot be mistaken for the
    // usual 1.
    SetDialogDefaultItem(d, 2);
    pv::ui::driver::AnswerNextModal(3);
    pv::ui::driver::AnswerNextModal(4);
    // While presets wait, the modal loop still has something to read. Once both are used up the
    // same call gives true, and the next run answers with the default item without any input.
    EXPECT_FALSE(pv::ui::ModalAnswersAtOnce());
    // Queued input comes before the presets.
    pv::ui::driver::ClickDialogItem(d, 7);
    EXPECT_EQ(RunModal(), 7);
    EXPECT_EQ(RunModal(), 3);
    EXPECT_EQ(RunModal(), 4);
    EXPECT_TRUE(pv::ui::ModalAnswersAtOnce());
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunModal(), 2);
    const std::string err = testing::internal::GetCapturedStderr();
    // The line shows 0 because this dialog was built by NewDialog and has no resource id.
    EXPECT_NE(err.find("[PV] Dialog 0: no input, item 2"), std::string::npos) << err;
    // Without any dialog ModalDialog answers 0 at once.
    DisposeDialog(d);
    dialog_ = nullptr;
    EXPECT_EQ(RunModal(), 0);
}

TEST_F(Dialogs, OtherWindowsWaitingForUpdatesDoNotStopTheLoop) {
    // A document window needs drawing that no filter does: the dialog still
    // draws itself and reaches its headless answer.
    WindowRef doc = nullptr;
    const Rect content{60, 40, 400, 600};
    // The window is made before the dialog, so the dialog opens in front of it. The fixture does
    // not know this window, so the test disposes of it itself.
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &doc), noErr);
    ShowWindow(doc);
    DialogRef d = Make(StandardItems());
    Rect all{0, 0, 400, 600};
    InvalWindowRect(doc, &all);
    InvalWindowRect(d, &all);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunModal(), 1);
    testing::internal::GetCapturedStderr();
    Rect pending;
    GetWindowBounds(d, kWindowUpdateRgn, &pending);
    // The document's update is left pending on purpose; the dialog's own update region must be
    // empty, which shows that the modal loop drew the dialog.
    EXPECT_TRUE(EmptyRect(&pending));
    DisposeWindow(doc);
}

TEST_F(Dialogs, TracksTheCursorOverEditTexts) {
    DialogRef d = Make(StandardItems());
    SetDialogTracksCursor(d, true);
    Rect edit;
    GetDialogItem(d, 6, nullptr, nullptr, &edit);
    const Rect c = Content(d);
    // Four pixels inside the edit text's box, moved from dialog to screen coordinates. The cursor
    // is set while ModalDialog runs, so each move is followed by a run that a preset ends.
    pv::ui::driver::MoveMouse(Point{short(c.top + edit.top + 4), short(c.left + edit.left + 4)});
    pv::ui::driver::AnswerNextModal(1);
    RunModal();
    EXPECT_EQ(pv::ui::CurrentCursor().theme, kThemeIBeamCursor);
    pv::ui::driver::MoveMouse(Point{short(c.top + 2), short(c.left + 2)});
    pv::ui::driver::AnswerNextModal(1);
    RunModal();
    EXPECT_EQ(pv::ui::CurrentCursor().theme, kThemeArrowCursor);
}

TEST_F(Dialogs, TypingGoesToTheFocusedEditTextAndTabMovesOn) {
    std::vector<TestItem> items = StandardItems();
    items.push_back({16, {124, 20, 140, 200}, "second"});
    DialogRef d = Make(items);
    pv::ui::driver::TypeText("ab");
    // Each typed character ends one run with the edit text's number, so "ab" takes two. The "a"
    // replaces "Untitled", which was selected when the dialog opened.
    EXPECT_EQ(RunModal(), 6);
    EXPECT_EQ(RunModal(), 6);
    EXPECT_EQ(ItemText(d, 6), "ab");
    // Tab gives no answer of its own. The single run below takes both the Tab and the "Z" and
    // returns the new field, item 10.
    pv::ui::driver::TypeKey('\t');
    pv::ui::driver::TypeKey('Z');
    EXPECT_EQ(RunModal(), 10);
    EXPECT_EQ(GetDialogKeyboardFocusItem(d), 10);
    EXPECT_EQ(ItemText(d, 10), "Z");  // Tab selected all of "second"
    // An empty selection at 1 puts the caret between "a" and "b" and moves the focus back to item
    // 6, so the hyphen gives "a-b".
    SelectDialogItemText(d, 6, 1, 1);
    pv::ui::driver::TypeKey('-');
    EXPECT_EQ(RunModal(), 6);
    EXPECT_EQ(ItemText(d, 6), "a-b");
    // Command-A selects the whole field, so typing replaces it.
    pv::ui::driver::TypeKey('a', cmdKey);
    pv::ui::driver::TypeKey('x');
    pv::ui::driver::AnswerNextModal(1);
    RunModal();
    EXPECT_EQ(ItemText(d, 6), "x");
}

// A name of 200 bytes with characters Mac Roman lacks, in words.
std::string LongUnicodeName() {
    // The opening part is 19 bytes of UTF-8: 6 for the two ideographs, 7 for "-photo ", 2 for the
    // omega and 4 for "mega". 36 times " word" brings it to 199, and the cut back to 196 falls
    // within the last plain word, so no character is split. The ending makes it 200.
    std::string name = "日本-photo Ωmega";
    while (name.size() < 196) name += " word";
    name.resize(196);
    return name + ".png";
}

// The rightmost dark pixel of the rows top..bottom of the item box (screen),
// as an offset from its left; -1 when there is none.
int RightmostInk(DialogRef d, const Rect& box, short top, short bottom) {
    // The box and the rows are in dialog coordinates and are moved to the screen here. Callers
    // redraw the screen first, since composited pixels are what is read. A pixel is dark when the
    // mean of its three channels is below 0x8000; points off the screen are skipped.
    const Rect c = Content(d);
    int right = -1;
    for (short v = top; v < bottom && v < box.bottom; ++v)
        for (short h = box.left; h < box.right; ++h) {
            RGBColor px{};
            if (!pv::ui::GetScreenPixel(short(c.left + h), short(c.top + v), &px)) continue;
            if ((int(px.red) + px.green + px.blue) / 3 < 0x8000) right = std::max(right, h - box.left);
        }
    return right;
}

TEST_F(Dialogs, StaticTextsHoldUtf8Text) {
    const std::string name = LongUnicodeName();
    ASSERT_EQ(name.size(), 200u);
    const Rect box{20, 20, 140, 360};
    DialogRef d = Make({{4, {150, 290, 170, 360}, "OK"}, {8, box, "placeholder"}, {8, {145, 20, 165, 200}, "x"}});
    SetDialogItemTextUtf8(d, 2, name);
    ControlRef text = nullptr;
    ASSERT_EQ(GetDialogItemAsControl(d, 2, &text), noErr);
    // The item and the control's text tag give the Mac Roman form; the
    // control draws the UTF-8 text.
    const std::string roman = pv::text::Utf8ToMacRoman(name);
    EXPECT_EQ(ItemText(d, 2), roman);
    EXPECT_EQ(ControlString(text, kControlStaticTextTextTag), roman);
    EXPECT_EQ(pv::ui::StaticTextUtf8(text), name);
    CFStringRef cf = nullptr;
    Size actual = 0;
    ASSERT_EQ(GetControlData(text, 0, kControlStaticTextCFStringTag, sizeof cf, &cf, &actual), noErr);
    char utf8[512] = {};
    ASSERT_TRUE(CFStringGetCString(cf, utf8, sizeof utf8, kCFStringEncodingUTF8));
    // The control hands out a reference that the caller has to release.
    CFRelease(cf);
    EXPECT_EQ(std::string(utf8), name);

    // The lines: each fits the box, broken at blanks, nothing lost.
    pv::ui::RedrawScreen();
    // WrapUtf8Lines and Utf8TextWidth measure with the font of the current port. The port and font
    // must match what the control draws with, or the measured widths would not agree with the ink
    // checked below.
    SetPortDialogPort(d);
    TextFont(systemFont);
    TextSize(0);
    TextFace(normal);
    const std::vector<std::string> lines = pv::ui::WrapUtf8Lines(name, short(box.right - box.left));
    ASSERT_GE(lines.size(), 2u);
    std::string joined;
    for (const std::string& l : lines) {
        EXPECT_LE(pv::qd::Utf8TextWidth(l), box.right - box.left) << l;
        EXPECT_FALSE(l.empty() || l.front() == ' ' || l.back() == ' ') << "'" << l << "'";
        // One blank between the lines restores the full name, so wrapping dropped nothing but the
        // blank at each break.
        joined += (joined.empty() ? "" : " ") + l;
    }
    EXPECT_EQ(joined, name);
    // Line breaks end lines; a word wider than the line is cut between
    // characters, never inside one.
    struct WrapCase {
        const char* text;
        short width;
        std::vector<std::string> lines;
    };
    // A carriage return, a line feed and the pair of both each end one line, and two line feeds in
    // a row leave an empty line between them. At a width of 1 each character gets a line of its
    // own, although it is wider than that. Empty text still gives one empty line.
    const WrapCase wraps[] = {
        {"Ωmega\r日本 photo", 300, {"Ωmega", "日本 photo"}},
        {"a\r\nb\n\nc", 300, {"a", "b", "", "c"}},
        {"x\r日本Ω", 1, {"x", "日", "本", "Ω"}},
        {"", 300, {""}},
    };
    for (const WrapCase& c : wraps) EXPECT_EQ(pv::ui::WrapUtf8Lines(c.text, c.width), c.lines) << c.text;
    // Drawn as measured: the ink of each line ends where its width says.
    FontInfo fi;
    GetFontInfo(&fi);
    const short lineHeight = short(fi.ascent + fi.descent + fi.leading);
    // Stops at the last line that fits whole in the box, since a line clipped at the bottom might
    // lose the ink that is measured.
    for (size_t i = 0; i < lines.size() && box.top + short(i + 1) * lineHeight <= box.bottom; ++i) {
        const short top = short(box.top + short(i) * lineHeight);
        const int ink = RightmostInk(d, box, top, short(top + lineHeight));
        EXPECT_NEAR(ink, pv::qd::Utf8TextWidth(lines[i]), 3) << i << ": " << lines[i];
    }

    // Mac Roman text again drops the UTF-8 form.
    Handle h = nullptr;
    GetDialogItem(d, 2, nullptr, &h, nullptr);
    SetDialogItemText(h, Str255("plain"));
    EXPECT_EQ(pv::ui::StaticTextUtf8(text), "plain");

    // A short name on one line, centred: the ink of the real name differs
    // from its Mac Roman form's and spans its UTF-8 width.
    ControlFontStyleRec style{};
    // With this flag alone, the alignment is the one part of the style that is applied; the font
    // stays the one measured above.
    style.flags = kControlUseJustMask;
    style.just = teCenter;
    SetControlFontStyle(text, &style);
    const std::string shortName = "日本-photo.png";
    SetDialogItemTextUtf8(d, 2, shortName);
    pv::ui::RedrawScreen();
    const int realInk = RightmostInk(d, box, box.top, short(box.top + lineHeight));
    const short w = pv::qd::Utf8TextWidth(shortName);
    // The free space is split in two and the text follows the left half. In the 340 wide box, a
    // text of width 100 would end at 120 + 100 = 220.
    EXPECT_NEAR(realInk, (box.right - box.left - w) / 2 + w, 3);
    SetDialogItemText(h, Str255(pv::text::Utf8ToMacRoman(shortName)));
    pv::ui::RedrawScreen();
    const short romanWidth = TextWidth(ItemText(d, 2).data(), 0, short(ItemText(d, 2).size()));
    // If both forms had the same width, the two ink checks around this line could not tell which
    // one was drawn.
    EXPECT_NE(romanWidth, w);
    EXPECT_NEAR(RightmostInk(d, box, box.top, short(box.top + lineHeight)),
                (box.right - box.left - romanWidth) / 2 + romanWidth, 3);
}

TEST_F(Dialogs, ParamTextCarriesUtf8Names) {
    const std::string name = "Ωmega 日本.tif";
    ParamText(Str255("640"), Str255("480"), nullptr, nullptr);
    ParamTextUtf8(0, name);
    DialogRef d = Make(StandardItems());
    ControlRef text = nullptr;
    GetDialogItemAsControl(d, 5, &text);
    // The parameters fill in the control's text; the item itself keeps its placeholders, so later
    // parameter texts can be put in again.
    EXPECT_EQ(ItemText(d, 5), "Size: ^0 by ^1");
    EXPECT_EQ(ControlString(text, kControlStaticTextTextTag), "Size: " + pv::text::Utf8ToMacRoman(name) + " by 480");
    EXPECT_EQ(pv::ui::StaticTextUtf8(text), "Size: " + name + " by 480");
    // ParamText replaces the UTF-8 form; a Mac Roman name draws as it is.
    ParamText(Str255("1024"), nullptr, nullptr, nullptr);
    // The null passed for ^1 leaves its earlier "480" in place, and the static text of an open
    // dialog takes up the new ^0 when it is drawn.
    DrawDialog(d);
    EXPECT_EQ(pv::ui::StaticTextUtf8(text), "Size: 1024 by 480");
    ParamTextUtf8(1, "Ωmega");
    DrawDialog(d);
    EXPECT_EQ(pv::ui::StaticTextUtf8(text), "Size: 1024 by Ωmega");
    ParamTextUtf8(1, "日本");
    Handle h = nullptr;
    GetDialogItem(d, 5, nullptr, &h, nullptr);
    SetDialogItemText(h, Str255("^1!"));
    EXPECT_EQ(pv::ui::StaticTextUtf8(text), "日本!");
    EXPECT_EQ(ControlString(text, kControlStaticTextTextTag), pv::text::Utf8ToMacRoman("日本!"));

    // A file's stand-in name given in Mac Roman draws as the file's real name;
    // a '#' that stands for no file stays as it is.
    pvtest::TempDir dir("pvdialogs-names");
    ASSERT_TRUE(dir.Made());
    const std::string longName = LongUnicodeName();
    { std::ofstream(dir / longName) << "x"; }
    FSSpec spec{};
    ASSERT_EQ(pv::files::PathToSpec((dir / longName).string(), spec), noErr);
    // The 200-byte name does not fit a file specification, which gets a shorter name with a '#' in
    // it. This must hold before the checks below can show that the real name is found again from
    // it.
    ASSERT_NE(spec.name.str().find('#'), std::string::npos) << "a stand-in name";
    ParamText(Str255(spec.name), Str255("#12"), nullptr, nullptr);
    SetDialogItemText(h, Str255("^0 (^1)"));
    EXPECT_EQ(ControlString(text, kControlStaticTextTextTag), spec.name.str() + " (#12)");
    EXPECT_EQ(pv::ui::StaticTextUtf8(text), longName + " (#12)");
}

TEST_F(Dialogs, ParamTextFillsStaticTexts) {
    ParamText(Str255("640"), Str255("480"), nullptr, nullptr);
    DialogRef d = Make(StandardItems());
    ControlRef text = nullptr;
    GetDialogItemAsControl(d, 5, &text);
    EXPECT_EQ(ControlString(text, kControlStaticTextTextTag), "Size: 640 by 480");
    // The item keeps its own text; drawing after ParamText shows the new texts.
    EXPECT_EQ(ItemText(d, 5), "Size: ^0 by ^1");
    ParamText(Str255("1024"), nullptr, nullptr, nullptr);
    DrawDialog(d);
    EXPECT_EQ(ControlString(text, kControlStaticTextTextTag), "Size: 1024 by 480");
    // ^ with other characters and at the end stays as it is.
    Handle h = nullptr;
    GetDialogItem(d, 5, nullptr, &h, nullptr);
    // ParamText has four texts, ^0 to ^3, so ^4 is ordinary text. The last ^ has no digit after it
    // and stays too: the result is "^4 1024^".
    SetDialogItemText(h, Str255("^4 ^0^"));
    EXPECT_EQ(ControlString(text, kControlStaticTextTextTag), "^4 1024^");
}

TEST_F(Dialogs, ItemTextsByHandle) {
    DialogRef d = Make(StandardItems());
    struct Case {
        DialogItemIndex item;
        const char* text;
    };
    const Case cases[] = {{1, "Go"}, {3, "Blur"}, {5, "Static"}, {6, "Typed text"}};
    for (const Case& c : cases) {
        Handle h = nullptr;
        GetDialogItem(d, c.item, nullptr, &h, nullptr);
        SetDialogItemText(h, Str255(c.text));
        EXPECT_EQ(ItemText(d, c.item), c.text) << c.item;
    }
    ControlRef button = nullptr;
    GetDialogItemAsControl(d, 1, &button);
    Str255 title;
    GetControlTitle(button, title);
    EXPECT_EQ(title, "Go");
    // A handle that is no item gives the empty text and is left alone.
    Handle stray = NewHandle(8);
    // Filled beforehand, so the empty result shows that GetDialogItemText cleared it and did not
    // just return.
    Str255 s("unchanged");
    GetDialogItemText(stray, s);
    EXPECT_TRUE(s.empty());
    SetDialogItemText(stray, Str255("x"));
    DisposeHandle(stray);
}

// A user item procedure that paints its rectangle red and records the call.
DialogItemIndex g_drawnItem = 0;
// The box is in dialog coordinates, so the dialog's port has to be current when this runs. The
// foreground colour goes back to black at the end, or whatever is drawn next in the port would
// come out red.
void PaintRed(DialogRef d, DialogItemIndex item) {
    g_drawnItem = item;
    Rect box;
    GetDialogItem(d, item, nullptr, nullptr, &box);
    const RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    PaintRect(&box);
    ForeColor(blackColor);
}

TEST_F(Dialogs, UserItemsDrawThroughTheirProcedure) {
    DialogRef d = Make(StandardItems());
    Rect box;
    DialogItemType kind = 0;
    GetDialogItem(d, 7, &kind, nullptr, &box);
    // For a user item the handle slot holds the drawing procedure. The function pointer passes
    // through void* to become a Handle, and the same value is read back below.
    SetDialogItem(d, 7, kind, reinterpret_cast<Handle>(reinterpret_cast<void*>(&PaintRed)), &box);
    Handle h = nullptr;
    GetDialogItem(d, 7, nullptr, &h, nullptr);
    EXPECT_EQ(h, reinterpret_cast<Handle>(reinterpret_cast<void*>(&PaintRed)));
    // Opening the dialog may already have drawn items; clearing the record makes sure that the 7
    // comes from the DrawDialog below.
    g_drawnItem = 0;
    DrawDialog(d);
    EXPECT_EQ(g_drawnItem, 7);
    SetPortDialogPort(d);
    RGBColor c;
    GetCPixel(short(box.left + 3), short(box.top + 3), &c);
    EXPECT_EQ(c.red, 0xFFFF);
    EXPECT_EQ(c.green, 0);
    GetCPixel(short(box.right + 3), short(box.top + 3), &c);
    EXPECT_EQ(c.green, 0xFFFF);  // outside: background
    // On the screen too, once composited.
    RGBColor screen;
    // This read just shows that the point lies on the screen. The colours are checked after
    // RedrawScreen has brought the dialog's pixels there.
    ASSERT_TRUE(pv::ui::GetScreenPixel(short(Content(d).left + box.left + 3), short(Content(d).top + box.top + 3),
                                       &screen));
    pv::ui::RedrawScreen();
    ASSERT_TRUE(pv::ui::GetScreenPixel(short(Content(d).left + box.left + 3), short(Content(d).top + box.top + 3),
                                       &screen));
    EXPECT_EQ(screen.red, 0xFFFF);
    EXPECT_EQ(screen.green, 0);
}

// Edit texts show their text in the item's rectangle and their frame 3
// pixels outside it, so a field as tall as one line of text shows it whole.
TEST_F(Dialogs, EditTextsShowTheirTextInTheItemAndTheFrameOutside) {
    // Item 2 takes the focus; items 3 and 4 hold the same text, in a field of
    // one line's height and in a tall one that cannot cut anything off.
    const Rect line{40, 20, 56, 200}, tall{80, 20, 130, 200};
    // The first edit text takes the focus and with it the selection, so the two fields that are
    // compared show plain text without highlight or caret.
    DialogRef d = Make({{4, {150, 290, 170, 360}, "OK"},
                        {16, {10, 20, 26, 200}, "focus"},
                        {16, line, "Hgjy 50% ({[|]})"},
                        {16, tall, "Hgjy 50% ({[|]})"}});
    pv::ui::RedrawScreen();
    const Rect c = Content(d);
    // Mean of the three channels, from 0 for black to 0xFFFF for white, at a point in dialog
    // coordinates. A point off the screen fails the expectation and gives 0.
    auto luma = [&](short h, short v) {
        RGBColor px{};
        EXPECT_TRUE(pv::ui::GetScreenPixel(short(c.left + h), short(c.top + v), &px)) << h << "," << v;
        return (int(px.red) + px.green + px.blue) / 3;
    };
    // The same pixels in both fields, row by row from the item's top.
    int lowestInk = -1;
    for (short dv = 0; dv < line.bottom - line.top; ++dv)
        for (short dh = 0; dh < line.right - line.left; ++dh) {
            const int tallPx = luma(short(tall.left + dh), short(tall.top + dv));
            ASSERT_EQ(luma(short(line.left + dh), short(line.top + dv)), tallPx) << "at " << dh << "," << dv;
            if (tallPx < 0x8000) lowestInk = dv;
        }
    // The descenders reach into the field's last rows, and nothing of the
    // text lies below the item in the tall field.
    EXPECT_GE(lowestInk, line.bottom - line.top - 5);
    for (short dv = short(line.bottom - line.top); dv < tall.bottom - tall.top; ++dv)
        for (short dh = 0; dh < tall.right - tall.left; ++dh)
            ASSERT_GT(luma(short(tall.left + dh), short(tall.top + dv)), 0xE000) << "at " << dh << "," << dv;
    // The frame: dark 3 pixels outside the rectangle, white between.
    const short midH = short((line.left + line.right) / 2), midV = short((line.top + line.bottom) / 2);
    EXPECT_LT(luma(midH, short(line.top - 3)), 0xC000);
    // The bottom and right of a rectangle are already the first row and column outside it, so
    // adding 2 reaches the third pixel out, just as subtracting 3 does at the top and left: rows
    // 37 and 58 for the box from 40 to 56.
    EXPECT_LT(luma(midH, short(line.bottom + 2)), 0xC000);
    EXPECT_LT(luma(short(line.left - 3), midV), 0xC000);
    EXPECT_LT(luma(short(line.right + 2), midV), 0xC000);
    for (short o : {1, 2}) {
        EXPECT_GT(luma(midH, short(line.top - o)), 0xE000) << o;
        EXPECT_GT(luma(short(line.left - o), midV), 0xE000) << o;
    }

    // The item keeps its own rectangle through every change; its control is
    // that rectangle 3 pixels larger on each side.
    struct Step {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture; they get the
        // dialog as their argument.
        void (*change)(DialogRef);
        Rect box;
    };
    // The steps act on the same item one after another, so their order matters. Moving takes the
    // horizontal place first and keeps the size: {40, 20, 56, 200} becomes {60, 30, 76, 210}.
    // Sizing to 100 by 20 then keeps that corner and gives {60, 30, 80, 130}.
    const Step steps[] = {
        {"as made", [](DialogRef) {}, line},
        {"moved", [](DialogRef dlg) { MoveDialogItem(dlg, 3, 30, 60); }, Rect{60, 30, 76, 210}},
        {"sized", [](DialogRef dlg) { SizeDialogItem(dlg, 3, 100, 20); }, Rect{60, 30, 80, 130}},
        {"hidden", [](DialogRef dlg) { HideDialogItem(dlg, 3); }, Rect{60, short(30 + 16384), 80, short(130 + 16384)}},
        {"shown", [](DialogRef dlg) { ShowDialogItem(dlg, 3); }, Rect{60, 30, 80, 130}},
        {"set",
         [](DialogRef dlg) {
             DialogItemType kind = 0;
             Handle h = nullptr;
             GetDialogItem(dlg, 3, &kind, &h, nullptr);
             const Rect r{50, 40, 66, 240};
             SetDialogItem(dlg, 3, kind, h, &r);
         },
         Rect{50, 40, 66, 240}},
    };
    ControlRef field = nullptr;
    ASSERT_EQ(GetDialogItemAsControl(d, 3, &field), noErr);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(d);
        Rect box;
        GetDialogItem(d, 3, nullptr, nullptr, &box);
        EXPECT_TRUE(EqualRect(&box, &step.box)) << box.top << "," << box.left << "," << box.bottom << "," << box.right;
        Rect bounds;
        GetControlBounds(field, &bounds);
        Rect expected = box;
        // Hiding moves the item's rectangle 16384 to the right but leaves the control where it
        // was. For the hidden step, a left of 16414 goes back to 30, and the 3 pixels of frame
        // make it 27.
        if (expected.left >= 16384) OffsetRect(&expected, -16384, 0);
        InsetRect(&expected, -3, -3);
        EXPECT_TRUE(EqualRect(&bounds, &expected))
            << bounds.top << "," << bounds.left << "," << bounds.bottom << "," << bounds.right;
    }
    // A click inside the item's rectangle puts the focus there.
    Rect box;
    GetDialogItem(d, 3, nullptr, nullptr, &box);
    pv::ui::driver::Click(Point{short(c.top + box.top + 2), short(c.left + box.left + 2)});
    EXPECT_EQ(RunModal(), 3);
    EXPECT_EQ(GetDialogKeyboardFocusItem(d), 3);
}

TEST_F(Dialogs, HiddenItemsMoveAwayAndCannotBeHit) {
    DialogRef d = Make(StandardItems());
    Rect before, after;
    GetDialogItem(d, 3, nullptr, nullptr, &before);
    HideDialogItem(d, 3);
    GetDialogItem(d, 3, nullptr, nullptr, &after);
    EXPECT_EQ(after.left, before.left + 16384);
    EXPECT_EQ(after.top, before.top);
    ControlRef c = nullptr;
    GetDialogItemAsControl(d, 3, &c);
    EXPECT_FALSE(IsControlVisible(c));
    const Point centre{short(Content(d).top + (before.top + before.bottom) / 2),
                       short(Content(d).left + (before.left + before.right) / 2)};
    // FindDialogItem takes a point in dialog coordinates and counts from 0, with -1 for no item.
    // That is why item 3 is found as 2 once it is shown again, while ModalDialog reports it as 3.
    EXPECT_EQ(FindDialogItem(d, Point{short((before.top + before.bottom) / 2), short(before.left + 3)}), -1);
    pv::ui::driver::Click(centre);
    pv::ui::driver::AnswerNextModal(1);
    // The click on the place where the checkbox was gives no answer, so the preset ends the run.
    EXPECT_EQ(RunModal(), 1);
    HideDialogItem(d, 3);  // twice changes nothing
    ShowDialogItem(d, 3);
    GetDialogItem(d, 3, nullptr, nullptr, &after);
    EXPECT_TRUE(EqualRect(&before, &after));
    EXPECT_TRUE(IsControlVisible(c));
    EXPECT_EQ(FindDialogItem(d, Point{short((before.top + before.bottom) / 2), short(before.left + 3)}), 2);
    pv::ui::driver::Click(centre);
    EXPECT_EQ(RunModal(), 3);
}

TEST_F(Dialogs, AppendShortenAndRemoveItems) {
    DialogRef d = Make({{4, {150, 290, 170, 360}, "OK"}});
    Rect port;
    GetWindowPortBounds(d, &port);
    // The size before anything is appended, 180 by 380. The new items are placed from these edges,
    // so both must be read before the first AppendDITL, which enlarges the window.
    const short height = short(port.bottom - port.top);
    const short width = short(port.right - port.left);
    Handle more = ToHandle(ItemListBytes({{5, {10, 10, 30, 150}, "Extra"}, {8, {40, 10, 60, 150}, "Note"}}));
    AppendDITL(d, more, appendDITLBottom);
    ASSERT_EQ(CountDITL(d), 3);
    Rect box;
    GetDialogItem(d, 2, nullptr, nullptr, &box);
    // The appended box starts 10 down in its own list and is moved below the old content: 180 + 10
    // = 190. The window must then reach at least 180 + 60 to show the lower of the two new items.
    EXPECT_EQ(box.top, height + 10);
    EXPECT_EQ(box.left, 10);
    GetWindowPortBounds(d, &port);
    EXPECT_GE(port.bottom - port.top, height + 60);
    // To the right of everything, and relative to item 1.
    AppendDITL(d, more, appendDITLRight);
    GetDialogItem(d, 4, nullptr, nullptr, &box);
    EXPECT_EQ(box.left, width + 10);
    // A negative method counts items: -1 places the list from the top left corner of item 1, here
    // 150 down and 290 across.
    AppendDITL(d, more, DITLMethod(-1));
    GetDialogItem(d, 6, nullptr, nullptr, &box);
    EXPECT_EQ(box.top, 150 + 10);
    EXPECT_EQ(box.left, 290 + 10);
    EXPECT_EQ(CountDITL(d), 7);
    EXPECT_EQ(ItemText(d, 7), "Note");
    // The same handle served three appends, so AppendDITL leaves it intact and the caller still
    // has to dispose of it.
    DisposeHandle(more);
    ShortenDITL(d, 2);
    EXPECT_EQ(CountDITL(d), 5);
    // Shortening has left OK, Extra, Note, Extra, Note. Taking two items away from number 2 on
    // leaves OK, Extra, Note, with the old item 4 now as item 2.
    EXPECT_EQ(RemoveDialogItems(d, 2, 2, true), noErr);
    EXPECT_EQ(CountDITL(d), 3);
    EXPECT_EQ(ItemText(d, 2), "Extra");
    // Asking for more than the three remaining items empties the list and does no more; removing
    // from the empty list afterwards reports an error.
    ShortenDITL(d, 100);
    EXPECT_EQ(CountDITL(d), 0);
    EXPECT_NE(RemoveDialogItems(d, 1, 1, true), noErr);
}

TEST_F(Dialogs, ModelessDialogEvents) {
    DialogRef d = Make(StandardItems());
    EventRecord ev;
    ev.what = mouseDown;
    Rect box;
    GetDialogItem(d, 3, nullptr, nullptr, &box);
    ev.where = Point{short(Content(d).top + box.top + 4), short(Content(d).left + box.left + 4)};
    EXPECT_TRUE(IsDialogEvent(&ev));
    // DialogSelect gets its mouse-down from this hand-made record and not from the queue. The
    // release is queued beforehand, so the press on the checkbox can be followed to its end.
    pv::ui::driver::MouseUp(ev.where);
    DialogRef which = nullptr;
    DialogItemIndex item = 0;
    EXPECT_TRUE(DialogSelect(&ev, &which, &item));
    EXPECT_EQ(which, d);
    EXPECT_EQ(item, 3);
    // A click on the desktop is no dialog event.
    ev.where = Point{800, 1300};
    EXPECT_FALSE(IsDialogEvent(&ev));
    // Keys go to the edit text; Return is no default hit outside ModalDialog.
    ev.what = keyDown;
    ev.message = 'q';
    EXPECT_TRUE(IsDialogEvent(&ev));
    EXPECT_TRUE(DialogSelect(&ev, &which, &item));
    EXPECT_EQ(item, 6);
    // The whole of "Untitled" was selected, so the "q" replaces it.
    EXPECT_EQ(ItemText(d, 6), "q");
    ev.message = 13;
    item = -1;
    DialogSelect(&ev, &which, &item);
    EXPECT_NE(item, 1);
}

TEST_F(Dialogs, DialogsAndAlertsFromResources) {
    // 'DLOG' 300 (movable modal, centred, titled) with 'DITL' 300; 'DLOG' 301 names a missing list.
    auto dlog = [](SInt16 items, UInt16 position) {
        // Writes the dialog template field by field: bounds, window type, a visible flag of 1 with
        // no close box, the reference value 7, the item list's id, the title and the position
        // word.
        std::vector<UInt8> b;
        for (UInt16 v : {40, 40, 200, 400}) pvtest::Put16(b, v);
        pvtest::Put16(b, movableDBoxProc);
        b.insert(b.end(), {1, 0, 0, 0});
        pvtest::Put32(b, 7);
        pvtest::Put16(b, UInt16(items));
        const std::string title = "Resize";
        b.push_back(UInt8(title.size()));
        b.insert(b.end(), title.begin(), title.end());
        // The position word must start at an even offset. The fields before the title take 20
        // bytes and "Resize" with its length takes 7, so one zero byte follows at offset 27.
        if (b.size() & 1) b.push_back(0);
        pvtest::Put16(b, position);
        return b;
    };
    auto alrt = [](SInt16 items, UInt16 stages) {
        // An alert template is 14 bytes: 8 for the bounds, then the item list's id, the stages
        // word and the position word.
        std::vector<UInt8> b;
        for (UInt16 v : {0, 0, 100, 300}) pvtest::Put16(b, v);
        pvtest::Put16(b, UInt16(items));
        pvtest::Put16(b, stages);
        pvtest::Put16(b, kWindowAlertPositionMainScreen);
        return b;
    };
    const std::vector<UInt8> items = ItemListBytes(
        {{4, {60, 210, 80, 280}, "OK"}, {4, {60, 120, 80, 190}, "Cancel"}, {8 | 128, {10, 60, 50, 280}, "Oops: ^0"}});
    const std::vector<UInt8> fork = pvtest::BuildFork({
        {FourCC("ALRT"), {{310, "", 0, alrt(300, 0x5555)}, {311, "", 0, alrt(300, 0x00D5)}}},
        {FourCC("DITL"), {{300, "", 0, items}}},
        {FourCC("DLOG"), {{300, "", 0, dlog(300, kWindowCenterMainScreen)}, {301, "", 0, dlog(399, 0)}}},
    });
    const ResFileRefNum ref = pv::res::OpenResourceBytes(fork, fsRdPerm);
    ASSERT_GT(ref, 0);

    DialogRef d = GetNewDialog(300, nullptr, kFirstWindowOfClass);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(GetDialogID(d), 300);
    EXPECT_EQ(CountDITL(d), 3);
    WindowClass cls = 0;
    GetWindowClass(d, &cls);
    EXPECT_EQ(cls, kMovableModalWindowClass);
    Str255 title;
    GetWTitle(d, title);
    EXPECT_EQ(title, "Resize");
    EXPECT_EQ(GetWRefCon(d), reinterpret_cast<SRefCon>(7));
    EXPECT_TRUE(IsWindowVisible(d));
    // Centred on the screen below the menu bar.
    const Rect screen = pv::ui::ScreenBounds();
    Rect structure;
    GetWindowBounds(d, kWindowStructureRgn, &structure);
    // Halving an odd sum drops a half on either side, hence the tolerance of 1.
    EXPECT_NEAR((structure.left + structure.right) / 2, (screen.left + screen.right) / 2, 1);
    EXPECT_EQ(Content(d).right - Content(d).left, 360);
    DisposeDialog(d);
    // Template 301 exists but names item list 399, which is not in the file; 302 has no template
    // at all. Both must give null.
    EXPECT_EQ(GetNewDialog(301, nullptr, kFirstWindowOfClass), nullptr);
    EXPECT_EQ(GetNewDialog(302, nullptr, kFirstWindowOfClass), nullptr);

    // Alerts: ParamText in the texts, preset answer, the headless line.
    ParamText(Str255("disk full"), nullptr, nullptr, nullptr);
    // One preset for two alerts: StopAlert uses it up and answers 2, and CautionAlert then falls
    // back to its default, item 1.
    pv::ui::driver::AnswerNextModal(2);
    testing::internal::CaptureStderr();
    EXPECT_EQ(StopAlert(310, nullptr), 2);
    EXPECT_EQ(CautionAlert(310, nullptr), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[PV] Alert 310: disk full"), std::string::npos) << err;
    // GetAlertStage counts from 0, so after two alerts in a row it gives 1. Each loop below resets
    // the stage, so that both keys meet the alert in the same state.
    EXPECT_EQ(GetAlertStage(), 1);
    // Escape presses the alert's Cancel button, Return its default (an
    // answer the keys did not give would be 9).
    for (const auto& [key, want] : {std::pair{27, 2}, std::pair{13, 1}}) {
        ResetAlertStage();
        pv::ui::driver::TypeKey(UInt8(key));
        pv::ui::driver::AnswerNextModal(9);
        testing::internal::CaptureStderr();
        EXPECT_EQ(StopAlert(310, nullptr), want) << key;
        testing::internal::GetCapturedStderr();
        pv::ui::detail::ResetDialogs();
    }
    // Stages of 311 (stage 1 in the lowest nibble): stage 1 draws with item 1
    // as default (0x5), stage 2 with item 2 (0xD), stages 3 and 4 not at all.
    ResetAlertStage();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Alert(311, nullptr), 1);
    EXPECT_EQ(Alert(311, nullptr), 2);
    // The third nibble of 0x00D5 is 0, so nothing is drawn and the alert answers -1 without a
    // modal loop. The stage has still moved on, which the next check reads as 2.
    EXPECT_EQ(Alert(311, nullptr), -1);
    EXPECT_EQ(GetAlertStage(), 2);
    ResetAlertStage();
    EXPECT_EQ(Alert(311, nullptr), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(NoteAlert(399, nullptr), -1);  // missing
    CloseResFile(ref);
    // No alert window is left behind.
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) EXPECT_EQ(GetDialogFromWindow(w), nullptr);
}

TEST_F(Dialogs, ApplicationAlertsReadBack) {
    // The alerts the application shows: each has its item list with buttons
    // and the parameter texts in its static texts.
    struct Case {
        SInt16 id;
        int buttons;
        const char* param;
    };
    const Case cases[] = {{2001, 2, nullptr}, {2002, 2, "^0"}, {506, 1, "^1"}, {508, 2, "^1"}, {509, 2, "^1"},
                          {512, 1, "^3"}};
    for (const Case& c : cases) {
        Handle alrt = GetResource(FourCC("ALRT"), c.id);
        ASSERT_NE(alrt, nullptr) << c.id;
        ASSERT_EQ(GetHandleSize(alrt), 14) << c.id;
        const UInt8* b = reinterpret_cast<const UInt8*>(*alrt);
        // Resource data is big-endian, so the words are put together byte by byte: after 8 bytes
        // of bounds come the item list's id, the stages word at 10 and the position word at 12.
        const SInt16 itemsID = SInt16((b[8] << 8) | b[9]);
        EXPECT_EQ(itemsID, c.id);
        EXPECT_EQ((b[10] << 8) | b[11], 0x4444) << c.id;  // drawn at every stage, item 1 default
        EXPECT_EQ((b[12] << 8) | b[13], kWindowAlertPositionMainScreen);
        Handle ditl = GetResource(FourCC("DITL"), itemsID);
        ASSERT_NE(ditl, nullptr) << c.id;
        const Rect bounds{0, 0, 300, 500};
        // The window stays hidden and its bounds do not matter; the dialog is made so that the
        // item list can be read through the item calls. The list handle belongs to the Resource
        // Manager and is not disposed of here.
        DialogRef d = NewDialog(nullptr, &bounds, Str255(""), false, dBoxProc, kFirstWindowOfClass, false, 0, ditl);
        ASSERT_NE(d, nullptr) << c.id;
        int buttons = 0;
        std::string texts;
        for (DialogItemIndex i = 1; i <= CountDITL(d); ++i) {
            DialogItemType kind = 0;
            GetDialogItem(d, i, &kind, nullptr, nullptr);
            if (kind == kButtonDialogItem) ++buttons;
            // Gathers the texts with their placeholders still in them, so the search below can
            // look for "^1" itself.
            if (kind == (kStaticTextDialogItem | kItemDisableBit)) texts += ItemText(d, i);
        }
        EXPECT_EQ(buttons, c.buttons) << c.id;
        if (c.buttons == 2) {
            EXPECT_EQ(ItemText(d, 2), "Cancel") << c.id;
        }
        if (c.param) {
            EXPECT_NE(texts.find(c.param), std::string::npos) << c.id << texts;
        }
        DisposeDialog(d);
    }
}

TEST_F(Dialogs, StandardAlertsBuildTheirButtons) {
    struct Case {
        const char* what;
        const unsigned char* cancel;
        const unsigned char* other;
        SInt16 defaultButton;
        SInt16 cancelButton;
        unsigned char key;
        DialogItemIndex expected;
    };
    // The cases keep bare pointers to this string, so it has to outlive them.
    const Str255 dont("Don't Save");
    // The numbers name the buttons: 1 is OK and 2 is Cancel. The fourth case turns the roles
    // round, so Return gives 2. In the second no cancel button is named, and Escape still closes
    // the alert through its single button.
    const Case cases[] = {
        {"OK only: Return", nullptr, nullptr, 1, 0, 13, 1},
        {"OK only: Escape closes it as OK does", nullptr, nullptr, 1, 0, 27, 1},
        {"cancel: Escape", kAlertDefaultCancelText, nullptr, 1, 2, 27, 2},
        {"cancel is the default: Return", kAlertDefaultCancelText, dont, 2, 1, 13, 2},
        {"three buttons: Escape", kAlertDefaultCancelText, dont, 1, 2, 27, 2},
    };
    for (const Case& c : cases) {
        AlertStdAlertParamRec param;
        param.cancelText = c.cancel;
        param.otherText = c.other;
        param.defaultButton = c.defaultButton;
        param.cancelButton = c.cancelButton;
        pv::ui::driver::TypeKey(c.key);
        pv::ui::driver::AnswerNextModal(c.expected == 0 ? 9 : 8);
        SInt16 item = -1;
        ASSERT_EQ(StandardAlert(kAlertCautionAlert, Str255("Save changes?"), Str255("Or not."), &param, &item), noErr);
        EXPECT_EQ(item, c.expected == 0 ? 9 : c.expected) << c.what;
        // The preset was not needed when the key answered; it is dropped so that it cannot answer
        // the next case.
        pv::ui::detail::ResetDialogs();
    }
    // Made first, then run: the buttons that are absent are hidden items.
    AlertStdCFStringAlertParamRec param;
    ASSERT_EQ(GetStandardAlertDefaultParams(&param, kStdCFStringAlertVersionOne), noErr);
    param.cancelText = CFSTR("Cancel");
    DialogRef alert = nullptr;
    ASSERT_EQ(CreateStandardAlert(kAlertNoteAlert, CFSTR("Done"), nullptr, &param, &alert), noErr);
    ASSERT_NE(alert, nullptr);
    EXPECT_FALSE(IsWindowVisible(alert));
    // The alert has its full set of six items whichever buttons were asked for. Unused ones are
    // hidden, as the left edge of item 3 beyond 16384 shows, so the item numbers stay the same.
    EXPECT_EQ(CountDITL(alert), 6);
    EXPECT_EQ(ItemText(alert, 1), "OK");
    EXPECT_EQ(ItemText(alert, 2), "Cancel");
    Rect box;
    GetDialogItem(alert, 3, nullptr, nullptr, &box);
    EXPECT_GE(box.left, 16384);
    pv::ui::driver::ClickDialogItem(alert, 2);
    DialogItemIndex item = 0;
    EXPECT_EQ(RunStandardAlert(alert, nullptr, &item), noErr);
    EXPECT_EQ(item, 2);
    // RunStandardAlert disposes of the dialog when it ends, so the pointer must not be used as a
    // dialog again; a second run gives an error.
    EXPECT_NE(RunStandardAlert(alert, nullptr, &item), noErr);  // disposed
    // Headless: the default button and the text line.
    testing::internal::CaptureStderr();
    SInt16 hit = 0;
    StandardAlert(kAlertStopAlert, Str255("Disk full"), Str255("Free some space."), nullptr, &hit);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(hit, 1);
    // The message and the explanation appear on one line, joined by a blank.
    EXPECT_NE(err.find("[PV] Alert: Disk full Free some space.\n"), std::string::npos) << err;
}

// Apple events that come while an alert waits are not lost: those its filter
// does not serve are held, and the main loop gets them back first, in their
// order and with their bytes; one the filter served is not held.
TEST_F(Dialogs, HighLevelEventsAnAlertLeavesWaitForTheMainLoop) {
    pv::ui::PostHighLevelEvent(FourCC("aevt"), FourCC("odoc"), {1, 2, 3});
    pv::ui::PostHighLevelEvent(FourCC("PXVN"), FourCC("conv"), {4});
    pv::ui::driver::AnswerNextModal(1);
    testing::internal::CaptureStderr();
    SInt16 hit = 0;
    ASSERT_EQ(StandardAlert(kAlertStopAlert, Str255("No camera"), Str255(""), nullptr, &hit), noErr);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(hit, 1);
    EventRecord e;
    // The alert took both events off the queue and is keeping them apart, so even a matching mask
    // finds nothing until they are released.
    EXPECT_FALSE(EventAvail(highLevelEventMask, &e)) << "held while no main loop runs";
    EXPECT_EQ(pv::ui::HeldHighLevelEventCount(), 2u);
    // Posted while the two older events are still held. The release puts those in front of it, and
    // the order in the table below depends on that.
    pv::ui::PostHighLevelEvent(FourCC("aevt"), FourCC("oapp"), {5});  // after the alert
    EXPECT_EQ(pv::ui::ReleaseHeldHighLevelEvents(), 2u);
    EXPECT_EQ(pv::ui::HeldHighLevelEventCount(), 0u);
    const struct {
        UInt32 cls, id;
        std::vector<UInt8> bytes;
    } expected[] = {{FourCC("aevt"), FourCC("odoc"), {1, 2, 3}},
                    {FourCC("PXVN"), FourCC("conv"), {4}},
                    {FourCC("aevt"), FourCC("oapp"), {5}}};
    for (const auto& x : expected) {
        ASSERT_TRUE(GetNextEvent(highLevelEventMask, &e));
        EXPECT_EQ(e.what, kHighLevelEvent);
        EXPECT_EQ(UInt32(e.message), x.cls);
        // The event's class is in the message and its id is packed into the point: the upper 16
        // bits in v and the lower 16 in h. For 'odoc', v holds 'od' and h holds 'oc'.
        EXPECT_EQ((UInt32(UInt16(e.where.v)) << 16) | UInt16(e.where.h), x.id);
        EXPECT_EQ(pv::ui::LastHighLevelEventData(), x.bytes);
        pv::ui::NoteHighLevelEventServed();
    }
    EXPECT_FALSE(GetNextEvent(highLevelEventMask, &e));

    // A filter that serves the event: nothing is held.
    pv::ui::detail::ResetDialogs();
    pv::ui::PostHighLevelEvent(FourCC("aevt"), FourCC("odoc"), {});
    pv::ui::driver::AnswerNextModal(1);
    // The filter is a plain function pointer, so its lambda cannot capture a local; a static can
    // be used without capturing. It is set to 0 in a separate statement because a static's
    // initializer runs just once, even if the test is repeated.
    static int served;
    served = 0;
    AlertStdAlertParamRec param;
    param.filterProc = [](DialogRef, EventRecord* ev, DialogItemIndex*) -> Boolean {
        if (ev->what == kHighLevelEvent) {
            ++served;
            pv::ui::NoteHighLevelEventServed();
        }
        // The event is marked as served, but false lets the alert go on waiting, and the preset
        // closes it. Without the mark the event would be held, as in the first half of the test.
        return false;
    };
    testing::internal::CaptureStderr();
    ASSERT_EQ(StandardAlert(kAlertStopAlert, Str255("No camera"), Str255(""), &param, &hit), noErr);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(served, 1);
    EXPECT_EQ(pv::ui::HeldHighLevelEventCount(), 0u);
}

TEST_F(Dialogs, AlertCaptureShowsTheAlertOnScreen) {
    const std::string path = testing::TempDir() + "pv-dialogs-capture.ppm";
    // A picture left from an earlier run is removed, so the file opened below must have been
    // written by this alert.
    std::remove(path.c_str());
    pv::ui::driver::CaptureNextAlert(path.c_str());
    // A waiting capture counts as something to do, so the alert does not skip its loop. Once the
    // picture is taken the call gives true again, as the last check shows.
    EXPECT_FALSE(pv::ui::ModalAnswersAtOnce());
    testing::internal::CaptureStderr();
    SInt16 hit = 0;
    StandardAlert(kAlertStopAlert, Str255("Something went wrong"), Str255(""), nullptr, &hit);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(hit, 1);
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good());
    std::string magic, w, h, max;
    in >> magic >> w >> h >> max;
    EXPECT_EQ(magic, "P6");
    const Rect screen = pv::ui::ScreenBounds();
    EXPECT_EQ(std::stoi(w), screen.right - screen.left);
    // A single white-space byte separates the header from the pixels. It has to be skipped, or the
    // data would be one byte too long and the colours shifted.
    in.get();
    std::vector<unsigned char> pixels((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(pixels.size(), size_t(std::stoi(w)) * size_t(std::stoi(h)) * 3);
    // The stop icon's red lies in the upper third of the screen, centred.
    bool red = false;
    const int width = std::stoi(w);
    // Searches the upper half of the picture in a band of 440 columns around the middle and stops
    // at the first red pixel.
    for (int y = 0; y < std::stoi(h) / 2 && !red; ++y)
        for (int x = width / 2 - 220; x < width / 2 + 220 && !red; ++x) {
            // Three bytes a pixel, row after row: in a picture 1000 wide, the pixel at x = 10, y =
            // 2 starts at byte (2 * 1000 + 10) * 3 = 6030.
            const unsigned char* p = &pixels[(size_t(y) * width + x) * 3];
            red = p[0] > 200 && p[1] < 40 && p[2] < 40;
        }
    EXPECT_TRUE(red);
    std::remove(path.c_str());
    EXPECT_TRUE(pv::ui::ModalAnswersAtOnce());
}

// ---------------------------------------------------------------------------
// The text forms of dialogs, item lists and alerts

using pvtest::CompileRun;

// Runs pvrescomp over a resources folder as the build does.
CompileRun CompileResources(const std::filesystem::path& resources, const std::filesystem::path& out) {
    return pvtest::RunRescomp(resources, out);
}

void WriteFile(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the compiler reads it. Binary mode writes the line ends just as they are given.
    std::ofstream(p, std::ios::binary) << text;
}

// Adds a temporary folder to the dialog fixture, for tests that write resource forms, compile them
// and open the result.
class DialogForms : public Dialogs {
protected:
    void SetUp() override {
        Dialogs::SetUp();
        // The base set-up runs first. If the folder could not be made, the ASSERT stops the test
        // here, before anything is written.
        ASSERT_TRUE(tempDir_.Made());
        dir_ = tempDir_.Path();
    }
    void TearDown() override {
        Dialogs::TearDown();
    }
    pvtest::TempDir tempDir_{"pvdialogs"};
    std::filesystem::path dir_;
};

TEST_F(DialogForms, CompiledTextFormsOpenAsDialogsAndAlerts) {
    const std::filesystem::path src = dir_ / "res";
    // The folder gives the resource type and the number at the start of the file name gives the
    // id. The rest of the name, "-Resize" here, has no part in the id.
    WriteFile(src / "DLOG" / "700-Resize.dlog",
              "# a comment\n"
              "bounds 50 60 210 420\n"
              "proc movable-modal\n"
              "visible no\n"
              "refcon 42\n"
              "items 700\n"
              "title Resize \\xC9\n"
              "position none\n");
    // A '#' starts a comment at the beginning of a line, with or without blanks before it, but
    // stays text further on, as in "#1". The four backslashes are two in the file, which the form
    // turns into one. Blank lines and comments do not count as items, so the list has eight.
    WriteFile(src / "DITL" / "700.ditl",
              "button 130 280 150 350 enabled OK\n"
              "\n"
              "  # indented comment\n"
              "checkbox 10 10 28 200 enabled Keep proportions\n"
              "static 40 10 60 340 disabled Width: ^0 \\\\ #1\n"
              "edit 70 10 86 100 enabled 640\n"
              "user 100 10 120 40 disabled\n"
              "icon 100 50 132 82 disabled 128\n"
              "picture 100 90 132 122 enabled -4000\n"
              "radio 100 130 118 300 enabled \n");
    // This alert gives its stages by keywords, which apply to all four stages alike; 702 below
    // gives the stages word directly.
    WriteFile(src / "ALRT" / "701.alrt", "bounds 0 0 100 300\nitems 700\ndefault 2\nsound 1\nposition alert-main\n");
    WriteFile(src / "ALRT" / "702.alrt", "bounds 0 0 100 300\nitems 700\nstages 0x1234\n");
    const std::filesystem::path out = dir_ / "out.rsrc";
    const CompileRun run = CompileResources(src, out);
    ASSERT_EQ(run.status, 0) << run.errors;
    const ResFileRefNum ref = pv::res::OpenResourceFile(out.string(), fsRdPerm);
    ASSERT_GT(ref, 0);

    DialogRef d = GetNewDialog(700, nullptr, kFirstWindowOfClass);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(IsWindowVisible(d));
    Str255 title;
    GetWTitle(d, title);
    EXPECT_EQ(title, "Resize \xC9");  // Mac Roman ellipsis
    EXPECT_EQ(GetWRefCon(d), reinterpret_cast<SRefCon>(42));
    const Rect content = Content(d);
    // With "position none" the window opens exactly at the bounds of the form.
    EXPECT_EQ(content.top, 50);
    EXPECT_EQ(content.left, 60);
    EXPECT_EQ(content.right, 420);
    ASSERT_EQ(CountDITL(d), 8);
    const DialogItemType kinds[8] = {kButtonDialogItem,      kCheckBoxDialogItem,
                                     kStaticTextDialogItem | kItemDisableBit, kEditTextDialogItem,
                                     kUserDialogItem | kItemDisableBit, kIconDialogItem | kItemDisableBit,
                                     kPictureDialogItem,     kRadioButtonDialogItem};
    for (DialogItemIndex i = 1; i <= 8; ++i) {
        DialogItemType kind = 0;
        GetDialogItem(d, i, &kind, nullptr, nullptr);
        EXPECT_EQ(kind, kinds[i - 1]) << i;
    }
    EXPECT_EQ(ItemText(d, 2), "Keep proportions");
    EXPECT_EQ(ItemText(d, 3), "Width: ^0 \\ #1");
    EXPECT_EQ(ItemText(d, 4), "640");
    // The radio line ends with a blank after "enabled", which gives an empty title and is no
    // error.
    EXPECT_EQ(ItemText(d, 8), "");
    Rect box;
    GetDialogItem(d, 7, nullptr, nullptr, &box);
    const Rect pictureBox{100, 90, 132, 122};
    EXPECT_TRUE(EqualRect(&box, &pictureBox));
    DisposeDialog(d);
    dialog_ = nullptr;

    // The alert stages as the keywords or the raw word give them.
    Handle a = GetResource(FourCC("ALRT"), 701);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(GetHandleSize(a), 14);
    const UInt8* b = reinterpret_cast<const UInt8*>(*a);
    // Each nibble is 8 for item 2 as the default, 4 for drawing the alert and 1 for the sound,
    // together 0xD, repeated for the four stages.
    EXPECT_EQ((b[10] << 8) | b[11], 0xDDDD);
    EXPECT_EQ((b[12] << 8) | b[13], kWindowAlertPositionMainScreen);
    Handle raw = GetResource(FourCC("ALRT"), 702);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ((reinterpret_cast<const UInt8*>(*raw)[10] << 8) | reinterpret_cast<const UInt8*>(*raw)[11], 0x1234);
    // The default of this alert is item 2, so an answer of 1 must come from the preset.
    pv::ui::driver::AnswerNextModal(1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Alert(701, nullptr), 1);
    testing::internal::GetCapturedStderr();
    CloseResFile(ref);
}

TEST_F(DialogForms, CompilerRefusesBrokenForms) {
    struct Case {
        const char* file;
        const char* text;
        const char* error;
    };
    // Each form breaks one rule, and the last field is a part of the message that must name it.
    // The first case has its fault on the second line, so the message must give the file name and
    // the number 2.
    const Case cases[] = {
        {"DITL/1.ditl", "button 10 10 30 80 enabled OK\nslider 1 2 3 4 enabled\n", "1.ditl:2"},
        {"DITL/1.ditl", "button 10 10 30 enabled OK\n", "enabled or disabled"},
        {"DITL/1.ditl", "button 10 10 30 80 maybe OK\n", "enabled or disabled"},
        {"DITL/1.ditl", "button 30 80 10 10 enabled OK\n", "rectangle"},
        {"DITL/1.ditl", "control 10 10 30 80 enabled twelve\n", "not a number"},
        {"DITL/1.ditl", "user 10 10 30 80 enabled text\n", "no text"},
        {"DITL/1.ditl", "# nothing\n", "at least one item"},
        {"DLOG/1.dlog", "bounds 0 0 100 100\n", "items"},
        {"DLOG/1.dlog", "items 1\n", "bounds"},
        {"DLOG/1.dlog", "bounds 0 0 100 100\nitems 1\nvisible perhaps\n", "yes or no"},
        {"DLOG/1.dlog", "bounds 0 0 100 100\nitems 1\ncolour red\n", "unknown keyword"},
        {"ALRT/1.alrt", "bounds 0 0 100 100\nitems 1\ndefault 3\n", "outside"},
        {"ALRT/1.alrt", "bounds 0 0 100 100\nitems 1\nposition somewhere\n", "not a number"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new folder for each case, because the compiler reads whole folders and a broken form
        // left from the case before would cause its error again.
        const std::filesystem::path src = dir_ / ("bad" + std::to_string(n++));
        WriteFile(src / c.file, c.text);
        const CompileRun run = CompileResources(src, dir_ / "bad.rsrc");
        // The status must be exactly 1, so a compiler that ended in some other way does not pass
        // for one that refused the form.
        EXPECT_EQ(run.status, 1) << c.file << ": " << c.text;
        EXPECT_NE(run.errors.find(c.error), std::string::npos) << c.text << " -> " << run.errors;
    }
}

}  // namespace
