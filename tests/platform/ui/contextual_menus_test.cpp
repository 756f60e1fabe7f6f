// Contextual menus of the Menu Manager: which clicks ask for one, and
// ContextualMenuSelect tracked from the queued mouse input as a person uses
// it (a click that leaves the menu open, then a click on an item; a press
// dragged to an item; a click beside it; submenus; the help item).
#include <gtest/gtest.h>

#include "platform/ui/Events.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Screen.h"
#include "platform/ui/detail/MenuRecords.h"

namespace {

class ContextualMenus : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::detail::ResetMenus();
        pv::ui::SetSleepDisabled(true);
        pv::ui::SetScreenSize(640, 480);
        menu_ = NewMenu(512, Str255(""));
        AppendMenu(menu_, Str255("Cut;Copy;(Paste;-;Labels"));
        sub_ = NewMenu(152, Str255(""));
        AppendMenu(sub_, Str255("Red;Green;Blue"));
        SetItemCmd(menu_, 5, hMenuCmd);
        SetItemMark(menu_, 5, 152);
        InsertMenu(menu_, hierMenu);
        InsertMenu(sub_, hierMenu);
    }
    void TearDown() override {
        DisposeMenu(menu_);
        DisposeMenu(sub_);
        pv::ui::detail::ResetMenus();
        pv::ui::driver::Reset();
        pv::ui::SetScreenSize(1440, 900);
    }

    struct Result {
        OSStatus status;
        UInt32 type;
        MenuID menu;
        MenuItemIndex item;
    };
    // Takes the queued mouse-down (it must ask for a contextual menu) and
    // hands it to ContextualMenuSelect as the application does.
    Result SelectFromQueue(UInt32 help = kCMHelpItemOtherHelp) {
        EventRecord e{};
        for (int i = 0; i < 20; ++i)
            if (GetNextEvent(mDownMask, &e)) break;
        EXPECT_EQ(e.what, mouseDown);
        EXPECT_TRUE(IsShowContextualMenuClick(&e));
        Result r{};
        r.status = ContextualMenuSelect(menu_, e.where, false, help, Str255("Help"), nullptr, &r.type, &r.menu,
                                        &r.item);
        return r;
    }

    MenuRef menu_ = nullptr;
    MenuRef sub_ = nullptr;
    static constexpr Point kAt{100, 200};
};

TEST_F(ContextualMenus, OnlyControlClicksAskForOne) {
    struct Case {
        EventKind what;
        EventModifiers modifiers;
        bool contextual;
    };
    const Case cases[] = {
        {mouseDown, controlKey, true},
        {mouseDown, rightControlKey, true},
        {mouseDown, controlKey | shiftKey, true},
        {mouseDown, 0, false},
        {mouseDown, cmdKey, false},  // Ctrl on the PC keyboard is the Command key
        {mouseUp, controlKey, false},
        {keyDown, controlKey, false},
    };
    for (const Case& c : cases) {
        EventRecord e{};
        e.what = c.what;
        e.modifiers = c.modifiers;
        EXPECT_EQ(bool(IsShowContextualMenuClick(&e)), c.contextual) << c.what << " " << c.modifiers;
    }
    EXPECT_FALSE(IsShowContextualMenuClick(nullptr));
}

TEST_F(ContextualMenus, AClickLeavesTheMenuOpenUntilTheNextClick) {
    // The menu opens right below and beside the click: item 2 ("Copy") is
    // the second row of 18 pixels.
    const Point copy{short(kAt.v + 1 + 18 + 9), short(kAt.h + 30)};
    const Point paste{short(kAt.v + 1 + 2 * 18 + 9), short(kAt.h + 30)};
    pv::ui::driver::Click(kAt, controlKey);
    pv::ui::driver::MoveMouse(copy);
    pv::ui::driver::Click(copy);
    Result r = SelectFromQueue();
    EXPECT_EQ(r.status, noErr);
    EXPECT_EQ(r.type, UInt32(kCMMenuItemSelected));
    EXPECT_EQ(r.menu, 512);
    EXPECT_EQ(r.item, 2);

    // A press dragged onto an item and let go there chooses it at once.
    pv::ui::driver::Drag(kAt, Point{short(kAt.v + 1 + 9), short(kAt.h + 30)}, controlKey, 3);
    r = SelectFromQueue();
    EXPECT_EQ(r.item, 1);

    // A disabled item, a click beside the menu and Escape choose nothing.
    pv::ui::driver::Click(kAt, controlKey);
    pv::ui::driver::Click(paste);
    r = SelectFromQueue();
    EXPECT_EQ(r.status, userCanceledErr);
    EXPECT_EQ(r.type, UInt32(kCMNothingSelected));
    pv::ui::driver::Click(kAt, controlKey);
    pv::ui::driver::Click(Point{400, 500});
    EXPECT_EQ(SelectFromQueue().status, userCanceledErr);
    pv::ui::driver::Click(kAt, controlKey);
    pv::ui::driver::TypeKey(0x1B);
    EXPECT_EQ(SelectFromQueue().status, userCanceledErr);
    // The help item is gone again: the menu keeps its own items.
    EXPECT_EQ(CountMenuItems(menu_), 5);
}

TEST_F(ContextualMenus, TheDriverChoosesItemsSubmenuItemsAndHelp) {
    struct Case {
        SInt16 menu, item;
        UInt32 type;
        MenuID outMenu;
        MenuItemIndex outItem;
    };
    const Case cases[] = {
        {512, 2, kCMMenuItemSelected, 512, 2},
        {152, 3, kCMMenuItemSelected, 152, 3},
        {512, pv::ui::driver::kContextualHelpItem, kCMShowHelpSelected, 0, 0},
        {512, 3, kCMNothingSelected, 0, 0},   // disabled
        {512, 40, kCMNothingSelected, 0, 0},  // no such item: a click beside the menu
    };
    for (const Case& c : cases) {
        pv::ui::driver::AnswerNextContextualMenu(c.menu, c.item);
        pv::ui::driver::Click(kAt, controlKey);
        const Result r = SelectFromQueue();
        EXPECT_EQ(r.type, c.type) << c.menu << "/" << c.item;
        EXPECT_EQ(r.menu, c.outMenu) << c.menu << "/" << c.item;
        EXPECT_EQ(r.item, c.outItem) << c.menu << "/" << c.item;
        EXPECT_EQ(CountMenuItems(menu_), 5);
    }
    // Without a help item the answer for help closes the menu.
    pv::ui::driver::AnswerNextContextualMenu(512, pv::ui::driver::kContextualHelpItem);
    pv::ui::driver::Click(kAt, controlKey);
    EXPECT_EQ(SelectFromQueue(kCMHelpItemNoHelp).type, UInt32(kCMNothingSelected));
}

}  // namespace
