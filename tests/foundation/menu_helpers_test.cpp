// Menu helpers and dynamic menu ids, the menu bar's modal and full-screen
// states, and the menu wrappers of the service layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../platform/resfork_builder.h"
#include "bridges/PrvMenus.h"
#include "foundation/MenuBarModes.h"
#include "foundation/MenuHelpers.h"
#include "foundation/Messages.h"
#include "platform/resources/Resources.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Events.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"

namespace {

// The Quit command is not a menu choice: choosing it posts the quit event to
// the application. True when such an event was waiting (it is taken).
inline bool TakePostedHighLevelEvent() {
    // The mask takes only a high-level event from the queue and leaves others waiting. A second
    // call returns false unless another one was posted.
    EventRecord e;
    return GetNextEvent(highLevelEventMask, &e) && e.what == kHighLevelEvent;
}

// Builds the value MenuSelect returns, with the menu id in the high word and the item in the low
// one: Id(128, 3) is 128 * 65536 + 3 = 8388611.
long Id(MenuID menu, int item) { return (long(menu) << 16) | item; }

std::string ItemText(MenuRef m, int item) {
    Str255 t;
    GetMenuItemText(m, MenuItemIndex(item), t);
    return t.str();
}

// Gives a test an empty menu list, a free pool of dynamic menu ids and no kept font menu. With
// G_scriptaktiv set, an error message becomes text in G_ScriptResultStr that a test can compare. A
// test that opens a resource file stores it in ref_, and TearDown closes it even if an assertion
// ended the test early.
class MenuHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::detail::ResetMenus();
        pv::ui::SetSleepDisabled(true);
        G_fontmenuhdl = nullptr;
        Pvinitlocalmenuarr();
        G_scriptaktiv = true;  // a reported message lands in G_ScriptResultStr
        G_ScriptResultStr.clear();
    }
    void TearDown() override {
        G_scriptaktiv = false;
        G_ScriptResultStr.clear();
        G_scriptfehler = 0;
        G_fontmenuhdl = nullptr;
        Pvinitlocalmenuarr();
        if (ref_ != kResFileNotOpened) CloseResFile(ref_);
        UseResFile(0);
        pv::ui::detail::ResetMenus();
        pv::ui::driver::Reset();
    }
    ResFileRefNum ref_ = kResFileNotOpened;
};

// ---------------------------------------------------------------------------
// By menu id

TEST_F(MenuHelpers, ItemOperationsByMenuIdIgnoreMissingItems) {
    MenuRef m = NewMenu(140, Str255("Ids"));
    AppendMenu(m, Str255("One;Two;Three"));
    InsertMenu(m, 0);
    struct Case {
        const char* what;
        void (*apply)(SInt16 item);
    };
    const Case cases[] = {
        {"status", [](SInt16 i) { Meintragstatus(140, i, false); }},
        {"check", [](SInt16 i) { Meintraghaekchen(140, i, true); }},
        {"text", [](SInt16 i) { Meintragtext(140, i, Str255("Changed")); }},
        {"text number", [](SInt16 i) { Meintragtextnr(140, i, 258); }},
        {"submenu", [](SInt16 i) { Menueintraguntermenuesetzen(140, i, 150); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.apply(-1);
        for (int item = 1; item <= 3; ++item) {
            EXPECT_TRUE(IsMenuItemEnabled(m, MenuItemIndex(item)));
            // Preset to -1, so that the zeros expected below must have been written by the two
            // calls.
            CharParameter mark = -1, cmd = -1;
            GetItemMark(m, MenuItemIndex(item), &mark);
            GetItemCmd(m, MenuItemIndex(item), &cmd);
            EXPECT_EQ(mark, 0);
            EXPECT_EQ(cmd, 0);
        }
        EXPECT_EQ(ItemText(m, 1), "One");
        EXPECT_TRUE(IsMenuItemEnabled(m, 0));
    }

    Meintragstatus(140, 2, false);
    EXPECT_FALSE(IsMenuItemEnabled(m, 2));
    Meintragstatus(140, 0, false);  // item 0: the whole menu
    EXPECT_FALSE(IsMenuItemEnabled(m, 0));
    Meintraghaekchen(140, 3, true);
    CharParameter mark = 0;
    GetItemMark(m, 3, &mark);
    EXPECT_EQ(mark, checkMark);
    // AppendMenu would split this text at ";" and take "/X" as a command key. The unchanged count
    // of 3 shows that the helper stores it literally.
    Meintragtext(140, 1, Str255("First;/X"));
    EXPECT_EQ(ItemText(m, 1), "First;/X");
    EXPECT_EQ(CountMenuItems(m), 3);
    Str255 cm;
    Stringholen(258, cm);
    // With an empty string the later comparison of item 2 would prove little, so the test stops
    // here in that case.
    ASSERT_FALSE(cm.empty());
    Meintragtextnr(140, 2, 258);
    EXPECT_EQ(ItemText(m, 2), cm.str());
    Menueintraguntermenuesetzen(140, 3, 150);
    MenuID sub = 0;
    GetMenuItemHierarchicalID(m, 3, &sub);
    EXPECT_EQ(sub, 150);
    // A menu id not in the list is ignored.
    Meintragtext(999, 1, Str255("x"));
    Meintragstatus(999, 1, false);
}

// ---------------------------------------------------------------------------
// By menu reference

TEST_F(MenuHelpers, AppendedAndInsertedTextsAreLiteral) {
    MenuRef m = NewMenu(141, Str255("Literal"));
    // AppendMenu gives these characters a meaning: "(" disables, ";" separates items, "/" sets a
    // key, "!" a mark, "^" an icon and "<" a style. Here they must stay in the text, with the item
    // enabled and no key set.
    Pvappendmenu(m, Str255("(Open;/O!^<B"));
    Pvappendmenu(m, Str255("-"));
    Appendstringtomenu(258, m);
    ASSERT_EQ(CountMenuItems(m), 3);
    EXPECT_EQ(ItemText(m, 1), "(Open;/O!^<B");
    EXPECT_TRUE(IsMenuItemEnabled(m, 1));
    CharParameter cmd = -1;
    GetItemCmd(m, 1, &cmd);
    EXPECT_EQ(cmd, 0);
    EXPECT_EQ(ItemText(m, 2), "-");  // a separator line
    Str255 cm;
    Stringholen(258, cm);
    EXPECT_EQ(ItemText(m, 3), cm.str());

    // Insertion happens after the given item. From three items, "a;b" becomes item 2, "top" in
    // front pushes it to 3, and 50 exceeds the count, so "end" becomes item 6.
    Meintrageinfuegen(m, 1, Str255("a;b"));
    Meintrageinfuegen(m, 0, Str255("top"));
    Meintrageinfuegen(m, 50, Str255("end"));  // past the end: at the end
    ASSERT_EQ(CountMenuItems(m), 6);
    EXPECT_EQ(ItemText(m, 1), "top");
    EXPECT_EQ(ItemText(m, 3), "a;b");
    EXPECT_EQ(ItemText(m, 6), "end");

    HFSUniStr255 name;
    const char16_t units[] = u"Gr\u00FC\u00DFe;1";
    name.length = 7;
    for (int i = 0; i < 7; ++i) name.unicode[i] = units[i];
    Prvinsertmenuitemfromhfsstr(m, 6, name);
    // In Mac Roman \x9F is u umlaut and \xA7 is sharp s. The literal is split because the "e"
    // would otherwise be read as another digit of the hex escape.
    EXPECT_EQ(ItemText(m, 7), "Gr\x9F\xA7" "e;1");

    EXPECT_EQ(Prvgetmenuid(m), 141);
    EXPECT_GT(Prvgetmenuwidth(m), 40);
    Prvcheckmenu(m, 1, true);
    Prvcheckmenu(m, -1, true);
    Prvcheckmenu(nullptr, 1, true);
    CharParameter mark = 0;
    GetItemMark(m, 1, &mark);
    EXPECT_EQ(mark, checkMark);
    Prvenabledisablemenu(m, 1, false);
    EXPECT_FALSE(IsMenuItemEnabled(m, 1));
    Prvenabledisablemenu(nullptr, 1, false);

    // Removes the items but keeps the menu itself, which is why m can still be counted.
    Prvallemenueeintraegeloeschen(m);
    EXPECT_EQ(CountMenuItems(m), 0);
    Prvallemenueeintraegeloeschen(nullptr);
    Pvappendmenu(nullptr, Str255("x"));
    Meintrageinfuegen(nullptr, 0, Str255("x"));
}

// ---------------------------------------------------------------------------
// Menus from resources

TEST_F(MenuHelpers, HmenuholenReportsMissingMenusFrom200On) {
    // With no resource behind them, the four ids fail and set the reference to nil; 151 and 195 do
    // so silently, 200 and 300 with message 33 of list 400.
    struct Case {
        SInt16 id;
        bool reported;
    };
    for (const Case& c : {Case{151, false}, Case{195, false}, Case{200, true}, Case{300, true}}) {
        SCOPED_TRACE(c.id);
        G_ScriptResultStr.clear();
        MenuRef m = reinterpret_cast<MenuRef>(1);
        EXPECT_FALSE(Hmenuholen(c.id, m));
        EXPECT_EQ(m, nullptr);
        Str255 expected;
        if (c.reported) PVGetIndString(expected, 400, 33);
        EXPECT_EQ(G_ScriptResultStr.empty(), !c.reported);
        if (c.reported) {
            // Message 33 with both texts empty.
            std::string text = expected.str();
            // The "#" in the stored message marks the place of a text; with an empty text it
            // disappears from what is reported.
            const std::size_t hash = text.find('#');
            if (hash != std::string::npos) text.erase(hash, 1);
            EXPECT_EQ(G_ScriptResultStr.str(), text);
        }
    }
}

// A menu read from a resource is registered under its id when fetched and taken out of the list
// when released, so the second fetch reads the resource again. The font menu differs: its one
// instance is kept.
TEST_F(MenuHelpers, HmenuholenInsertsResourceMenusAsSubmenus) {
    const std::vector<UInt8> menu = {0x00, 0xFA, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
                                     4, 'S', 'i', 'z', 'e', 1, 'A', 0, 0, 0, 0, 1, 'B', 0, 0, 0, 0, 0};
    const std::vector<UInt8> fork = pvtest::BuildFork({{kMENUResType, {{250, "", 0, menu}}}});
    ref_ = pv::res::OpenResourceBytes(fork, fsRdPerm);
    ASSERT_NE(ref_, kResFileNotOpened);
    MenuRef m = nullptr;
    ASSERT_TRUE(Hmenuholen(250, m));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(CountMenuItems(m), 2);
    EXPECT_EQ(GetMenuHandle(250), m);
    const Rect title = pv::ui::detail::MenuTitleRect(250);
    EXPECT_TRUE(EmptyRect(&title));  // among the hierarchical menus, not in the bar
    EXPECT_TRUE(G_ScriptResultStr.empty());
    Hmenufreigeben(m);
    EXPECT_EQ(GetMenuHandle(250), nullptr);
    MenuRef again = nullptr;
    ASSERT_TRUE(Hmenuholen(250, again));  // read anew
    EXPECT_EQ(CountMenuItems(again), 2);
    Hmenufreigeben(again);
    Hmenufreigeben(nullptr);
}

// The first fetch builds the menu and stores it in G_fontmenuhdl. Releasing it only takes it out
// of the menu list, and the next fetch inserts the same menu again.
TEST_F(MenuHelpers, FontMenuIsBuiltOnceAndKept) {
    MenuRef first = nullptr;
    ASSERT_TRUE(Hmenuholen(kFontMenuID, first));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(G_fontmenuhdl, first);
    EXPECT_EQ(GetMenuID(first), kFontMenuID);
    const UInt16 count = CountMenuItems(first);
    EXPECT_GE(count, 10);
    EXPECT_EQ(GetMenuHandle(kFontMenuID), first);

    AppendMenu(first, Str255("Marker"));  // a rebuilt menu would lose it
    Hmenufreigeben(first);
    EXPECT_EQ(GetMenuHandle(kFontMenuID), nullptr);
    EXPECT_EQ(G_fontmenuhdl, first);
    MenuRef second = nullptr;
    ASSERT_TRUE(Hmenuholen(kFontMenuID, second));
    EXPECT_EQ(second, first);
    EXPECT_EQ(CountMenuItems(second), count + 1);
    EXPECT_EQ(GetMenuHandle(kFontMenuID), second);
}

// ---------------------------------------------------------------------------
// Dynamic menu ids

TEST_F(MenuHelpers, DynamicMenuIdsComeFromAFixedPool) {
    // Takes the whole pool, one id after the other from 4711 upward. When it is used up,
    // Pvgetfreemenuid returns -1 and Pvcreatenewmenu gives nil instead of a menu.
    for (SInt32 i = 0; i < kLocalMenuCount; ++i) ASSERT_EQ(Pvgetfreemenuid(), kFirstLocalMenuID + i);
    EXPECT_EQ(Pvgetfreemenuid(), -1);  // the 1001st
    EXPECT_EQ(Pvcreatenewmenu(true, Str255("None left")), nullptr);

    Pvinitlocalmenuarr();
    // The first argument decides whether the new menu is inserted in the menu list; an id is taken
    // either way.
    MenuRef a = Pvcreatenewmenu(true, Str255("Scripts"));
    MenuRef b = Pvcreatenewmenu(false, Str255("Actions"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetMenuID(a), 4711);
    EXPECT_EQ(GetMenuID(b), 4712);
    EXPECT_EQ(GetMenuHandle(4711), a);
    EXPECT_EQ(GetMenuHandle(4712), nullptr);  // not inserted
    Str255 title;
    GetMenuTitle(b, title);
    EXPECT_EQ(title, "Actions");

    Pvdisposemenu(b);
    EXPECT_EQ(b, nullptr);
    // 4711 still belongs to a, so the slot released by b is the lowest free one. The call reserves
    // it, and the next one gets 4713.
    EXPECT_EQ(Pvgetfreemenuid(), 4712);  // the lowest free slot again
    EXPECT_EQ(Pvgetfreemenuid(), 4713);
    Pvdisposemenu(a);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(GetMenuHandle(4711), nullptr);
    EXPECT_EQ(Pvgetfreemenuid(), 4711);
    Pvdisposemenu(a);  // nil is ignored

    // A menu from elsewhere frees no slot.
    MenuRef other = NewMenu(128, Str255("Other"));
    Pvdisposemenu(other);
    // 4711 to 4713 were taken by the calls above, and disposing menu 128 released none of them.
    EXPECT_EQ(Pvgetfreemenuid(), 4714);
}

// ---------------------------------------------------------------------------
// The menu bar during modal dialogs and in full-screen display

class MenuBarModes : public MenuHelpers {
protected:
    // The base set-up clears the menu list, so it has to run before the menus are made.
    void SetUp() override {
        MenuHelpers::SetUp();
        savedShowAll_ = G_origingParameterPtr->Showallmenuitems;
        for (MenuID id : {128, 160, 161, 162, 163, 132, 133, 157, 141}) {
            MenuRef m = NewMenu(id, Str255("M" + std::to_string(id)));
            for (int i = 1; i <= 33; ++i) AppendMenuItemText(m, Str255("Item " + std::to_string(i)));
            InsertMenu(m, 0);
        }
        for (MenuID id : {167, 168, 171}) {
            MenuRef m = NewMenu(id, Str255("Sub"));
            AppendMenu(m, Str255("Plain;Styled"));
            InsertMenu(m, hierMenu);
        }
        MenuRef app = GetMenuHandle(128);
        // Items 4 and 6 get the command ids and keys of Preferences and Quit, so the tests can try
        // them by key and by mouse.
        SetMenuItemCommandID(app, 4, kHICommandPreferences);
        SetItemCmd(app, 4, ',');
        SetMenuItemCommandID(app, 6, kHICommandQuit);
        SetItemCmd(app, 6, 'Q');
        MenuRef edit = GetMenuHandle(161);
        const MenuID subs[] = {167, 168, 171};
        // Attaches submenus 167, 168 and 171 to items 5, 6 and 7 of menu 161. EditAktivieren
        // removes them and MenuebalkenAktivieren must bring them back.
        for (int i = 0; i < 3; ++i) SetMenuItemHierarchicalID(edit, SInt16(5 + i), subs[i]);
    }
    void TearDown() override {
        G_origingParameterPtr->Showallmenuitems = savedShowAll_;
        MenuHelpers::TearDown();
    }
    // Item 0 stands for the menu as a whole, whatever the state of its single items.
    static bool Whole(MenuID id) { return IsMenuItemEnabled(GetMenuHandle(id), 0); }
    static MenuID Submenu(int item) {
        MenuID id = -1;
        GetMenuItemHierarchicalID(GetMenuHandle(161), SInt16(item), &id);
        return id;
    }
    // Plays a mouse choice from the posted click to MenuSelect's answer. Events ahead of the click
    // are taken and dropped. The result 0 means that the click arrived but chose nothing, as with
    // a disabled item, while -1 means that no click could be made or found.
    static long Choose(MenuID menu, SInt16 item) {
        if (pv::ui::driver::ChooseMenuItem(menu, item) != noErr) return -1;
        EventRecord e;
        while (WaitNextEvent(everyEvent, &e, 0, nullptr))
            if (e.what == mouseDown) {
                const long r = MenuSelect(e.where);
                HiliteMenu(0);
                return r;
            }
        return -1;
    }
    UInt8 savedShowAll_ = 0;
};

// The full modal cycle with Showallmenuitems on: disable the bar, allow editing, restore. Menu 128
// stays enabled as a whole and blocks single items, so its item 3 remains available, whereas the
// seven menus in the list are disabled through item 0.
TEST_F(MenuBarModes, ModalStateDisablesTheMenusAndRestoresTheSubmenus) {
    G_origingParameterPtr->Showallmenuitems = 1;
    MenuebalkenDeaktivieren();
    for (MenuID id : {160, 163, 161, 162, 132, 133, 157}) EXPECT_FALSE(Whole(id)) << id;
    EXPECT_TRUE(Whole(141));
    EXPECT_TRUE(Whole(128));
    MenuRef app = GetMenuHandle(128);
    EXPECT_FALSE(IsMenuItemEnabled(app, 1));
    EXPECT_FALSE(IsMenuItemEnabled(app, 2));
    EXPECT_TRUE(IsMenuItemEnabled(app, 3));
    // Preferences and Quit cannot be chosen, by key nor by mouse.
    EXPECT_EQ(MenuKey(','), 0);
    EXPECT_EQ(MenuKey('q'), 0);
    EXPECT_EQ(Choose(128, 6), 0);
    EXPECT_EQ(Choose(128, 4), 0);
    EXPECT_EQ(Choose(128, 3), Id(128, 3));

    // Called while the bar is still disabled: menu 161 comes back as a whole with a fixed set of
    // its items disabled, and items 5 to 7 lose their submenus.
    EditAktivieren();
    EXPECT_TRUE(Whole(161));
    MenuRef edit = GetMenuHandle(161);
    const std::vector<int> disabled = {1, 4, 5, 6, 7, 9, 11, 12, 14, 16, 17, 22, 23, 24, 26, 28, 29, 31, 33};
    // Checks both directions: an item in the list must be disabled, and one that is not, such as 2
    // or 3, must be enabled.
    for (int item = 1; item <= 33; ++item)
        EXPECT_EQ(IsMenuItemEnabled(edit, MenuItemIndex(item)),
                  std::find(disabled.begin(), disabled.end(), item) == disabled.end())
            << item;
    // An item with a submenu uses its key field for hMenuCmd, so these three can carry a key only
    // once the submenu is gone. Items 5, 6 and 7 get C, V and a space.
    const CharParameter keys[] = {'C', 'V', ' '};
    for (int i = 0; i < 3; ++i) {
        CharParameter cmd = 0, mark = -1;
        GetItemCmd(edit, MenuItemIndex(5 + i), &cmd);
        GetItemMark(edit, MenuItemIndex(5 + i), &mark);
        EXPECT_EQ(cmd, keys[i]);
        EXPECT_EQ(mark, noMark);
        EXPECT_EQ(Submenu(5 + i), 0);
    }
    EXPECT_EQ(Choose(161, 2), Id(161, 2));

    MenuebalkenAktivieren();
    for (MenuID id : {160, 163, 161, 162, 132, 133, 157}) EXPECT_TRUE(Whole(id)) << id;
    const MenuID subs[] = {167, 168, 171};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Submenu(5 + i), subs[i]);
        CharParameter cmd = 0;
        GetItemCmd(edit, MenuItemIndex(5 + i), &cmd);
        EXPECT_EQ(cmd, hMenuCmd);
    }
    EXPECT_TRUE(IsMenuItemEnabled(app, 1));
    EXPECT_TRUE(IsMenuItemEnabled(app, 2));
    EXPECT_EQ(MenuKey('q'), 0);  // the quit event is posted instead
    EXPECT_TRUE(TakePostedHighLevelEvent());
    HiliteMenu(0);
    EXPECT_EQ(Choose(128, 4), 0);  // Preferences posts its event instead of a choice
    EXPECT_TRUE(TakePostedHighLevelEvent());
    // The restored submenus work again (once their parent items are enabled
    // by the application's menu enabling).
    EnableMenuItem(edit, 5);
    EXPECT_EQ(Choose(167, 2), Id(167, 2));
}

// The menus added at run time (GPS, the text tool's fonts, the plug-in
// filters) take no choice while a modal dialog is open either: they are
// disabled with the others, and the GPS and font menus are enabled again
// after it (the main loop sets the filter menu by the front window).
TEST_F(MenuBarModes, ModalStateDisablesTheRunTimeMenusToo) {
    MenuRef gps = NewMenu(499, Str255("GPS"));
    AppendMenu(gps, Str255("Show in Map;Open Track File"));
    InsertMenu(gps, 0);
    MenuRef fonts = NewMenu(5011, Str255("Font"));
    AppendMenu(fonts, Str255("Times;Courier"));
    InsertMenu(fonts, 0);
    MenuRef filters = NewMenu(300, Str255("Filters"));
    AppendMenu(filters, Str255("Blur;Sharpen"));
    InsertMenu(filters, 0);
    // Put back at the end, so that the global does not go on naming a menu that belongs to this
    // test alone.
    MenuRef savedFilters = G_filterhdl;
    G_filterhdl = filters;
    for (UInt8 showAll : {1, 0}) {
        G_origingParameterPtr->Showallmenuitems = showAll;
        MenuebalkenDeaktivieren();
        EXPECT_FALSE(Whole(499)) << int(showAll);
        EXPECT_FALSE(Whole(5011)) << int(showAll);
        EXPECT_FALSE(IsMenuItemEnabled(filters, 0)) << int(showAll);
        EXPECT_EQ(Choose(499, 2), 0) << int(showAll);
        EXPECT_EQ(Choose(300, 1), 0) << int(showAll);
        EXPECT_EQ(Choose(5011, 1), 0) << int(showAll);
        MenuebalkenAktivieren();
        EXPECT_TRUE(Whole(499)) << int(showAll);
        EXPECT_TRUE(Whole(5011)) << int(showAll);
        EXPECT_EQ(Choose(499, 2), Id(499, 2)) << int(showAll);
        // Enabled by hand, as the main loop would do it. Without this the second pass would find
        // the menu already disabled and prove nothing.
        EnableMenuItem(filters, 0);
    }
    G_filterhdl = savedFilters;
    HiliteMenu(0);
}

TEST_F(MenuBarModes, ShortMenuBarTouchesOnlyMenu141) {
    // With the option off, 141 is disabled, unlike in the full state, and so are 160 and 163,
    // while 161, 132, 133 and 157 stay enabled. Restoring enables 141 and 160 again but leaves 162
    // disabled.
    G_origingParameterPtr->Showallmenuitems = 0;
    DisableMenuItem(GetMenuHandle(162), 0);  // stays as the application left it
    MenuebalkenDeaktivieren();
    EXPECT_FALSE(Whole(141));
    EXPECT_FALSE(Whole(160));
    EXPECT_FALSE(Whole(163));
    for (MenuID id : {161, 132, 133, 157}) EXPECT_TRUE(Whole(id)) << id;
    EXPECT_EQ(MenuKey('q'), 0);
    // MenuKey gives 0 both for a blocked key and for a working Quit, so the waiting event is what
    // tells the two apart: none now, one after the restore.
    EXPECT_FALSE(TakePostedHighLevelEvent());
    MenuebalkenAktivieren();
    EXPECT_TRUE(Whole(141));
    EXPECT_TRUE(Whole(160));
    EXPECT_FALSE(Whole(162));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Submenu(5 + i), MenuID(i == 0 ? 167 : i == 1 ? 168 : 171));
    EXPECT_EQ(MenuKey('q'), 0);  // the quit event is posted instead
    EXPECT_TRUE(TakePostedHighLevelEvent());
    HiliteMenu(0);
}

// A choice that opens a modal dialog leaves its title highlighted; the
// modal state takes the highlight off, on the screen too.
TEST_F(MenuBarModes, TheModalStateTakesTheHighlightOffTheChosenTitle) {
    G_origingParameterPtr->Showallmenuitems = 1;
    const Rect file = pv::ui::detail::MenuTitleRect(160);
    ASSERT_GT(file.right, file.left);
    // Averages the 16-bit red, green and blue of a pixel 2 to the right of the title's left edge,
    // in row 3. The screen is updated first so that the pixel shows the current state. Near 0 is
    // black, near 0xFFFF white.
    auto luma = [&] {
        pv::ui::UpdateScreen();
        RGBColor c{};
        EXPECT_TRUE(pv::ui::GetScreenPixel(short(file.left + 2), 3, &c));
        return (c.red + c.green + c.blue) / 3;
    };
    HiliteMenu(160);
    // Stops the test if the highlight never showed, as the later check for a light pixel would
    // then pass for no reason.
    ASSERT_LT(luma(), 0x1000) << "a highlighted title is inverted";
    MenuebalkenDeaktivieren();
    EXPECT_GT(luma(), 0xF000) << "the title is plain again";
    MenuebalkenAktivieren();
}

// Hiding is a state and not a count: after two calls to Menuebalkenaus a single Menuebalkenan
// shows the bar.
TEST_F(MenuBarModes, FullScreenHidesAndShowsTheBar) {
    Menuebalkenaus();
    EXPECT_FALSE(IsMenuBarVisible());
    Menuebalkenaus();
    EXPECT_FALSE(IsMenuBarVisible());
    Menuebalkenan();
    EXPECT_TRUE(IsMenuBarVisible());
}

// ---------------------------------------------------------------------------
// Service-layer wrappers

TEST(PrvMenus, WrappersTolerateNilAndSetFonts) {
    pv::ui::detail::ResetMenus();
    PrvEnableMenuItem(nullptr, 1);
    PrvDisableMenuItem(nullptr, 0);
    EXPECT_EQ(PrvCountMenuItems(nullptr), 0);
    PrvSetFontMenuItemFonts(nullptr, true, 1);

    MenuRef m = NewMenu(601, Str255("Font"));
    AppendMenu(m, Str255("Title;Times;Courier;No Such Font"));
    EXPECT_EQ(PrvCountMenuItems(m), 4);
    PrvDisableMenuItem(m, 0);
    EXPECT_FALSE(IsMenuItemEnabled(m, 0));
    PrvEnableMenuItem(m, 0);
    PrvDisableMenuItem(m, 3);
    EXPECT_FALSE(IsMenuItemEnabled(m, 3));
    PrvEnableMenuItem(m, 3);
    EXPECT_TRUE(IsMenuItemEnabled(m, 3));

    auto fonts = [&] {
        std::vector<SInt16> ids;
        for (SInt16 i = 1; i <= 4; ++i) {
            SInt16 id = -1;
            GetMenuItemFontID(m, i, &id);
            ids.push_back(id);
        }
        return ids;
    };
    // Starting at item 2 leaves the title alone. The items from there on are looked up by their
    // text, and a name without a font gets 0.
    PrvSetFontMenuItemFonts(m, true, 2);
    EXPECT_EQ(fonts(), (std::vector<SInt16>{0, kFontIDTimes, kFontIDCourier, 0}));
    // A font on item 1 shows that clearing from item 2 on spares it, while a start of 0 clears it
    // too.
    SetMenuItemFontID(m, 1, kFontIDMonaco);
    PrvSetFontMenuItemFonts(m, false, 2);
    EXPECT_EQ(fonts(), (std::vector<SInt16>{kFontIDMonaco, 0, 0, 0}));
    PrvSetFontMenuItemFonts(m, false, 0);  // from the first item
    EXPECT_EQ(fonts(), (std::vector<SInt16>{0, 0, 0, 0}));
    DisposeMenu(m);
}

}  // namespace
