// The modal dialog engine driven through the headless test driver.
#include "foundation/ModalDialogs.h"

#include <gtest/gtest.h>

#include <string>

#include "browser/BrowserIdle.h"
#include "browser/BrowserIdleDetails.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/dialog_test_support.h"
#include "shell/MenuBar.h"
#include "shell/SmallDialogs.h"

namespace {

using pvtest::ContentOf;
using pvtest::ItemCenter;
using pvtest::kTestDialog;
using pvtest::kTestDialog2;
using pvtest::kTestDialogBounds;

// Each test starts with the idle-call counter at zero and tooltips switched on. The menu bar is
// optional: only tests that look at menus or use Edit command keys call BuildMenuBar, and TearDown
// copes with both cases.
class ModalDialogsTest : public pvtest::DialogEngineTest {
protected:
    void SetUp() override {
        DialogEngineTest::SetUp();
        // A fatal failure here makes GoogleTest skip the test body, while TearDown still runs.
        // That is harmless for the menus, because both menu fields are still null then.
        ASSERT_TRUE(resources_.ok());
        // The counter outlives a single test, and the idle test compares it with exact totals, so
        // it has to start from zero.
        pv::browser::detail::ResetIdlebrowserCalls();
        G_origingParameterPtr->Displayshowtooltips = 1;
    }

    // Menus 160 (a menu the modal state disables) and 161 (Edit) in the bar.
    void BuildMenuBar() {
        file_ = NewMenu(160, Str255("File"));
        AppendMenu(file_, Str255("Open;Close"));
        // A before-ID of 0 puts the menu after those already in the bar, so File comes first and
        // Edit follows it.
        InsertMenu(file_, 0);
        edit_ = NewMenu(kEditmenueid, Str255("Edit"));
        // Semicolons separate items, a slash gives the command key and "(-" makes a disabled
        // divider. That numbers the items Undo 1, dividers 2 and 3, Cut 4, Copy 5, Paste 6 and
        // Clear 7. The flag checks address this menu through the kEdit constants, so the order
        // here must agree with them.
        AppendMenu(edit_, Str255("Undo/Z;(-;(-;Cut/X;Copy/C;Paste/V;Clear"));
        InsertMenu(edit_, 0);
    }

    void TearDown() override {
        DialogEngineTest::TearDown();
        for (MenuRef* m : {&file_, &edit_}) {
            // Tests that never built the menu bar leave both fields null.
            if (!*m) continue;
            // The ID has to be read while the menu still exists, and the menu has to leave the bar
            // before its storage is released.
            DeleteMenu(GetMenuID(*m));
            DisposeMenu(*m);
            *m = nullptr;
        }
    }

    static std::string ItemText(DialogRef d, DialogItemIndex item) {
        DialogItemType kind = 0;
        Handle h = nullptr;
        Rect box{};
        GetDialogItem(d, item, &kind, &h, &box);
        Str255 text;
        GetDialogItemText(h, text);
        return text.str();
    }

    static std::string ScrapText() {
        ScrapRef scrap = nullptr;
        GetCurrentScrap(&scrap);
        Size size = 0;
        if (GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size) != noErr) return "<none>";
        std::string s(std::size_t(size), '\0');
        GetScrapFlavorData(scrap, kScrapFlavorTypeText, &size, s.data());
        return s;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so it is there for as
    // long as a test can have a dialog open.
    pvtest::DialogResources resources_;
    MenuRef file_ = nullptr;
    MenuRef edit_ = nullptr;
};

TEST_F(ModalDialogsTest, OpensAtRememberedPositionOnlyWhenOnAScreen) {
    struct Case {
        const char* what;
        SInt32 position;
        SInt32 expected;
    };
    // Positions are packed as top, then left. A remembered position that is not usable must give
    // way to the place in the dialog's template.
    const SInt32 templatePlace = Positionpacken(kTestDialogBounds.top, kTestDialogBounds.left);
    const Case cases[] = {
        {"on the screen", Positionpacken(300, 500), Positionpacken(300, 500)},
        {"off every screen", Positionpacken(2000, 100), templatePlace},
        {"right edge off the screen", Positionpacken(300, 1300), templatePlace},
        {"no position", 0, templatePlace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set again on every pass, because showing the dialog in the pass before has cleared it.
        G_fontvisible = true;  // as if the text tool's font menu were shown
        DialogRef d = ModalZeichnen(kTestDialog, c.position);
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(G_fontvisible) << "a shown dialog takes the font menu out of the bar";
        EXPECT_TRUE(IsWindowVisible(GetDialogWindow(d)));
        EXPECT_EQ(Dialogpositionholen(d), c.expected);
        EXPECT_EQ(GetDialogDefaultItem(d), 1);
        // The position goes in as 0 and comes back as the dialog's place at closing, which is how
        // a caller gets the value to remember for the next opening.
        SInt32 position = 0;
        ModalLoeschen(d, position);
        EXPECT_EQ(position, c.expected);
        EXPECT_EQ(G_dialoganz, 0);
    }
}

TEST_F(ModalDialogsTest, NoshowKeepsTheDialogHiddenAndTheFontMenu) {
    G_fontvisible = true;
    DialogRef d = Modalzeichnennoshow(kTestDialog, Positionpacken(300, 500));
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(IsWindowVisible(GetDialogWindow(d)));
    EXPECT_EQ(Dialogpositionholen(d), Positionpacken(300, 500));
    EXPECT_TRUE(G_fontvisible);
    // The flag is global and the hidden dialog left it set, so the test clears it itself.
    G_fontvisible = false;
    SInt32 position = Positionpacken(300, 500);
    ModalLoeschen(d, position);
    EXPECT_EQ(position, Positionpacken(300, 500));
}

TEST_F(ModalDialogsTest, MissingDialogGivesNilAndLeavesTheMenuBar) {
    BuildMenuBar();
    EXPECT_EQ(ModalZeichnen(32000, 0), nullptr);
    EXPECT_EQ(G_dialoganz, 0);
    // Item 0 stands for the menu as a whole. It must still be enabled, since a dialog that failed
    // to open has no closing call that would turn the menu on again.
    EXPECT_TRUE(IsMenuItemEnabled(GetMenuHandle(160), 0));
    // An arbitrary mark: closing a null dialog must return without writing to the position.
    SInt32 position = 77;
    ModalLoeschen(nullptr, position);
    EXPECT_EQ(position, 77);
}

// G_dialoganz counts the open dialogs. It goes 1, 2, 1, 0 here, and the File menu is disabled on
// the step from 0 to 1 and enabled again only on the step from 1 to 0.
TEST_F(ModalDialogsTest, NestedDialogsSwitchTheMenuBarOnlyAtTheEnds) {
    BuildMenuBar();
    MenuRef file = GetMenuHandle(160);
    ASSERT_NE(file, nullptr);
    DialogRef first = ModalZeichnen(kTestDialog, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(IsMenuItemEnabled(file, 0));
    DialogRef second = ModalZeichnen(kTestDialog2, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(G_dialoganz, 2);
    SInt32 pos2 = 0;
    ModalLoeschen(second, pos2);
    EXPECT_FALSE(IsMenuItemEnabled(file, 0));
    SInt32 pos1 = 0;
    ModalLoeschen(first, pos1);
    EXPECT_TRUE(IsMenuItemEnabled(file, 0));
}

TEST_F(ModalDialogsTest, ReturnsTheItemHitByClicksKeysAndPresets) {
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers. They get the
        // dialog because a click needs the place of an item in a dialog that is already open.
        void (*drive)(DialogRef);
        SInt16 expected;
    };
    const Case cases[] = {
        {"click on Cancel", [](DialogRef d) { pv::ui::driver::ClickDialogItem(d, 2); }, 2},
        {"click on the checkbox", [](DialogRef d) { pv::ui::driver::ClickDialogItem(d, 4); }, 4},
        {"Return", [](DialogRef) { pv::ui::driver::TypeKey('\r'); }, 1},
        {"Enter", [](DialogRef) { pv::ui::driver::TypeKey(3); }, 1},
        {"Escape", [](DialogRef) { pv::ui::driver::TypeKey(27); }, 2},
        {"preset answer", [](DialogRef) { pv::ui::driver::AnswerNextModal(4); }, 4},
        {"nothing queued: the default item", [](DialogRef) {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogRef d = ModalZeichnen(kTestDialog, 0);
        ASSERT_NE(d, nullptr);
        c.drive(d);
        // No case expects -1, so a wait that returned without setting the item would show up.
        SInt16 item = -1;
        Modalwartenauftastenormal(d, item);
        EXPECT_EQ(item, c.expected);
        SInt32 position = 0;
        ModalLoeschen(d, position);
    }
}

TEST_F(ModalDialogsTest, FilterSeesEventsFirst) {
    DialogRef d = ModalZeichnen(kTestDialog, 0);
    ASSERT_NE(d, nullptr);
    // A filter that turns the key 'q' into item 5.
    auto filter = [](DialogRef, EventRecord* e, DialogItemIndex* item) -> Boolean {
        if ((e->what == keyDown) && (e->message & charCodeMask) == 'q') {
            *item = 5;
            return true;
        }
        return false;
    };
    // The key is queued before the wait begins. The filter sees it first, and by returning true
    // with the item set to 5 it ends the wait; for other events it returns false and normal
    // handling goes on.
    pv::ui::driver::KeyDown('q');
    SInt16 item = 0;
    // The first flag asks for a beep on clicks outside the dialog, the second lets the Edit menu's
    // command keys work. Later tests switch them off one at a time.
    Modalwartenauftaste(d, item, filter, true, true);
    EXPECT_EQ(item, 5);
    SInt32 position = 0;
    ModalLoeschen(d, position);
}

TEST_F(ModalDialogsTest, ClickIntoAnotherWindowBeepsAndChangesNothing) {
    WindowRef other = Prvfenstererzeugen(Str255("Other"), Rect{500, 600, 700, 900}, true, false);
    ASSERT_NE(other, nullptr);
    ShowWindow(other);
    DialogRef d = ModalZeichnen(kTestDialog, 0);
    ASSERT_NE(d, nullptr);
    // Points are given as vertical, then horizontal. 600 lies between the other window's top 500
    // and bottom 700, and 750 between its left 600 and right 900, so the click hits that window.
    pv::ui::driver::Click(Point{600, 750});
    SInt16 item = -1;
    Modalwartenauftastenormal(d, item);
    EXPECT_EQ(pv::foundation::ModalBeepCount(), 1);
    EXPECT_EQ(item, 1);  // then nothing more came: the default answer
    EXPECT_EQ(FrontWindow(), GetDialogWindow(d));

    // Without beeping the click goes on to the dialog, which ignores it.
    pv::ui::driver::Click(Point{600, 750});
    Modalwartenauftaste(d, item, nullptr, false, true);
    // The count is still the 1 from the first wait, so the second click made no sound.
    EXPECT_EQ(pv::foundation::ModalBeepCount(), 1);
    EXPECT_EQ(FrontWindow(), GetDialogWindow(d));
    SInt32 position = 0;
    ModalLoeschen(d, position);
}

TEST_F(ModalDialogsTest, OtherWindowsAreRedrawnAndAppleEventsServedMeanwhile) {
    WindowRef other = Prvfenstererzeugen(Str255("Other"), Rect{500, 600, 700, 900}, true, false);
    ASSERT_NE(other, nullptr);
    ShowWindow(other);
    DialogRef d = ModalZeichnen(kTestDialog, 0);
    ASSERT_NE(d, nullptr);
    Invalfenster(other);
    // Together with the invalidated window this leaves two kinds of work waiting that do not
    // belong to the dialog. The wait has to deal with both and still end with the default item.
    pv::ui::PostHighLevelEvent(FourCC("aevt"), FourCC("oapp"), {});
    SInt16 item = -1;
    Modalwartenauftastenormal(d, item);
    EXPECT_EQ(item, 1);
    EventRecord e;
    // EventAvail looks without removing anything, so a false result for both masks means that the
    // wait itself used up the events.
    EXPECT_FALSE(EventAvail(highLevelEventMask, &e));
    EXPECT_FALSE(EventAvail(updateMask, &e));
    SInt32 position = 0;
    ModalLoeschen(d, position);
}

TEST_F(ModalDialogsTest, CommandVWithoutTextFieldsReturnsNothing) {
    BuildMenuBar();
    DialogRef d = ModalZeichnen(kTestDialog2, 0);
    ASSERT_NE(d, nullptr);
    pv::ui::driver::KeyDown('v', cmdKey);
    // Should the wait continue past the key, this answer would make the item 2 instead of the
    // expected 0.
    pv::ui::driver::AnswerNextModal(2);  // would show if the loop went on waiting
    SInt16 item = -1;
    Modalwartenauftastenormal(d, item);
    EXPECT_EQ(item, 0);
    SInt32 position = 0;
    ModalLoeschen(d, position);
}

TEST_F(ModalDialogsTest, EditCommandKeysWorkOnTheFocusedText) {
    BuildMenuBar();
    DialogRef d = ModalZeichnen(kTestDialog, 0);
    ASSERT_NE(d, nullptr);
    // 32767 is simply past the end of any text used here, so the whole field is selected.
    SelectDialogItemText(d, 3, 0, 32767);

    pv::ui::driver::KeyDown('C', cmdKey);  // either case
    SInt16 item = -1;
    Modalwartenauftastenormal(d, item);
    EXPECT_EQ(item, 3);
    EXPECT_EQ(ScrapText(), "hello");

    // An empty selection at 5 is a caret behind "hello", so pasting adds to the text instead of
    // replacing it.
    SelectDialogItemText(d, 3, 5, 5);
    pv::ui::driver::KeyDown('v', cmdKey);
    Modalwartenauftastenormal(d, item);
    EXPECT_EQ(item, 3);
    EXPECT_EQ(ItemText(d, 3), "hellohello");

    // Cutting characters 0 to 5 of "hellohello" leaves the second "hello" and puts the first on
    // the scrap.
    SelectDialogItemText(d, 3, 0, 5);
    pv::ui::driver::KeyDown('x', cmdKey);
    Modalwartenauftastenormal(d, item);
    EXPECT_EQ(item, 3);
    EXPECT_EQ(ItemText(d, 3), "hello");
    EXPECT_EQ(ScrapText(), "hello");

    // With the Edit menu off the key is an ordinary key.
    SelectDialogItemText(d, 3, 0, 5);
    pv::ui::driver::KeyDown('x', cmdKey);
    // The command key no longer ends the wait by itself, so a preset answer is needed to get out
    // of it.
    pv::ui::driver::AnswerNextModal(2);
    Modalwartenauftaste(d, item, nullptr, true, false);
    EXPECT_EQ(ScrapText(), "hello");
    SInt32 position = 0;
    ModalLoeschen(d, position);
}

TEST_F(ModalDialogsTest, EditMenuFlagsFollowTheFocusedField) {
    BuildMenuBar();
    MenuRef edit = GetMenuHandle(kEditmenueid);
    DialogRef d = ModalZeichnen(kTestDialog, 0);
    ASSERT_NE(d, nullptr);
    struct Expect {
        bool cut, copy, paste, clear;
    };
    auto check = [&](const Expect& e) {
        EXPECT_EQ(bool(IsMenuItemEnabled(edit, kEditausschneiden)), e.cut);
        EXPECT_EQ(bool(IsMenuItemEnabled(edit, kEditkopieren)), e.copy);
        EXPECT_EQ(bool(IsMenuItemEnabled(edit, kEditeinsetzen)), e.paste);
        EXPECT_EQ(bool(IsMenuItemEnabled(edit, kEditloeschen)), e.clear);
    };
    // Characters 1 to 3 are selected, which allows Cut, Copy and Clear. Paste stays off until text
    // is put on the scrap further down.
    SelectDialogItemText(d, 3, 1, 3);
    Modalmenuflagssetzen(d);
    check({true, true, false, true});

    SelectDialogItemText(d, 3, 2, 2);
    ScrapRef scrap = nullptr;
    // Clearing makes earlier scrap references invalid, so the reference has to be fetched
    // afterwards.
    ClearCurrentScrap();
    GetCurrentScrap(&scrap);
    PutScrapFlavor(scrap, kScrapFlavorTypeText, 0, 3, "abc");
    Modalmenuflagssetzen(d);
    // With a bare caret there is nothing to cut, copy or clear, but the three characters on the
    // scrap can be pasted.
    check({false, false, true, false});

    DialogRef plain = ModalZeichnen(kTestDialog2, 0);
    ASSERT_NE(plain, nullptr);
    Modalmenuflagssetzen(plain);
    // The scrap still holds "abc", yet Paste is off too, because this dialog has no text field to
    // take it.
    check({false, false, false, false});

    // An Edit-menu choice performed directly.
    SInt16 item = -1;
    // A menu choice is packed with the menu ID in the high word and the item number in the low
    // word. Item 1 of menu 160, used below, is 160 * 65536 + 1 = 10485761. A choice that acts on
    // no text field gives item 0.
    Modalmenuauswerten(plain, (SInt32(kEditmenueid) << 16) | kEditeinsetzen, item);
    EXPECT_EQ(item, 0);
    SInt32 position = 0;
    ModalLoeschen(plain, position);
    SelectDialogItemText(d, 3, 0, 32767);
    Modalmenuauswerten(d, (SInt32(kEditmenueid) << 16) | kEditloeschen, item);
    EXPECT_EQ(item, 3);
    EXPECT_EQ(ItemText(d, 3), "");
    // Menu 160 is not the Edit menu, so the choice is not carried out and the item left from the
    // Clear before is reset to 0.
    Modalmenuauswerten(d, (SInt32(160) << 16) | 1, item);
    EXPECT_EQ(item, 0);
    ModalLoeschen(d, position);
}

TEST_F(ModalDialogsTest, ShiftTabReturnsWithoutAnItem) {
    DialogRef d = ModalZeichnen(kTestDialog, 0);
    ASSERT_NE(d, nullptr);
    SelectDialogItemText(d, 3, 0, 32767);
    pv::ui::driver::KeyDown('\t', shiftKey);
    SInt16 item = -1;
    Modalwartenauftastenormal(d, item);
    // Moving the focus is not an answer from the user, so the wait reports 0 and not the number of
    // the field.
    EXPECT_EQ(item, 0);
    EXPECT_EQ(GetDialogKeyboardFocusItem(d), 3);  // the only text field keeps the focus
    SInt32 position = 0;
    ModalLoeschen(d, position);
}

TEST_F(ModalDialogsTest, IdleFormsRunTheBrowserStep) {
    DialogRef d = ModalZeichnen(kTestDialog2, 0);
    ASSERT_NE(d, nullptr);
    // The idle calls are counted exactly below, so events left over from opening the dialog must
    // be out of the way before the keys are queued.
    pvtest::SettleEvents();
    pv::ui::driver::KeyDown('a');
    pv::ui::driver::KeyDown('b');
    pv::ui::driver::KeyDown('c');
    SInt16 item = -1;
    Modalwartenauftastewithidle(d, item, nullptr, true, true);
    EXPECT_EQ(item, 1);
    EXPECT_EQ(pv::browser::detail::IdlebrowserCalls(), 4);  // three keys and the answer

    pv::browser::detail::ResetIdlebrowserCalls();
    pv::ui::driver::KeyDown('a');
    // This form comes back after a single event: one key gives item 0 and one idle call, whereas
    // the form above went on through all three keys until it had an item.
    Modalwartenauftastewithidleandcallback(d, item, nullptr, true, true);
    EXPECT_EQ(item, 0);
    EXPECT_EQ(pv::browser::detail::IdlebrowserCalls(), 1);
    pv::ui::driver::ClickDialogItem(d, 1);
    Modalwartenauftastewithidleandcallback(d, item, nullptr, true, true);
    EXPECT_EQ(item, 1);
    // The counter was not reset between the two calls, so the click brings it from 1 to 2.
    EXPECT_EQ(pv::browser::detail::IdlebrowserCalls(), 2);
    SInt32 position = 0;
    ModalLoeschen(d, position);
}

TEST_F(ModalDialogsTest, HelpTagsComeFromTheDialogsStringList) {
    Initmodal();
    // The known place, top 300 and left 400, is what turns item boxes into the screen coordinates
    // checked below.
    DialogRef d = ModalZeichnen(kTestDialog, Positionpacken(300, 400));
    ASSERT_NE(d, nullptr);
    pv::ui::UpdateScreen();

    HMHelpContentRec tag;
    ASSERT_TRUE(pv::ui::HelpTagAt(ItemCenter(d, 1), &tag));
    EXPECT_EQ(tag.content[0].contentType, kHMPascalStrContent);
    EXPECT_EQ(tag.content[0].tagString, "Accepts the settings.");
    EXPECT_EQ(tag.content[1].contentType, kHMNoContent);
    // The table counts from 0 and dialog items from 1, so entry 0 describes item 1. Its box is
    // relative to the dialog, while the tag's hot rectangle is in screen coordinates.
    const Rect ok = pvtest::TestDialogItems()[0].box;
    EXPECT_EQ(tag.absHotRect.top, 300 + ok.top);
    EXPECT_EQ(tag.absHotRect.left, 400 + ok.left);
    EXPECT_EQ(tag.absHotRect.bottom, 300 + ok.bottom);
    EXPECT_EQ(tag.absHotRect.right, 400 + ok.right);

    ASSERT_TRUE(pv::ui::HelpTagAt(ItemCenter(d, 4), &tag));
    EXPECT_EQ(tag.content[0].tagString, "Turns the option on.");

    // An empty text, a place without an item, item 5 past the list's end.
    EXPECT_FALSE(pv::ui::HelpTagAt(ItemCenter(d, 3), &tag));
    EXPECT_FALSE(pv::ui::HelpTagAt(Point{short(300 + 150), short(400 + 5)}, &tag));
    EXPECT_FALSE(pv::ui::HelpTagAt(ItemCenter(d, 5), &tag));

    // Two separate switches can suppress the tags, the program's own setting and the system-wide
    // one. Each is turned off alone and then restored, so that neither hides the effect of the
    // other.
    G_origingParameterPtr->Displayshowtooltips = 0;
    EXPECT_FALSE(pv::ui::HelpTagAt(ItemCenter(d, 1), &tag));
    G_origingParameterPtr->Displayshowtooltips = 1;
    HMSetHelpTagsDisplayed(false);
    EXPECT_FALSE(pv::ui::HelpTagAt(ItemCenter(d, 1), &tag));
    HMSetHelpTagsDisplayed(true);

    // Disposing the content clears both parts.
    HMContentProvidedType provided = kHMContentProvided;
    Modalhelpproc(GetDialogWindow(d), ItemCenter(d, 1), kHMDisposeContent, &provided, &tag);
    EXPECT_EQ(tag.content[0].contentType, kHMNoContent);
    EXPECT_EQ(tag.content[1].contentType, kHMNoContent);

    // A window that is no registered dialog gets no tag.
    WindowRef plain = Prvfenstererzeugen(Str255("Plain"), Rect{600, 600, 700, 800}, true, false);
    // Starts as the opposite of the expected result, so the check below proves that the call wrote
    // its answer.
    provided = kHMContentProvided;
    Modalhelpproc(plain, Point{650, 700}, kHMSupplyContent, &provided, &tag);
    EXPECT_EQ(provided, kHMContentNotProvided);
    SInt32 position = 0;
    ModalLoeschen(d, position);
}

}  // namespace
