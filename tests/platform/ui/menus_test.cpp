// Menu Manager: items and their metacharacters, item state, the menu list,
// command keys, choosing with the mouse (MenuSelect, PopUpMenuSelect) driven
// by the headless driver, the drawn menu bar and menus, and menus read from
// resources compiled by pvrescomp.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "../resfork_builder.h"
#include "platform/corefoundation/CFString.h"
#include "platform/files/Files.h"
#include "platform/resources/Resources.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Events.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Screen.h"
#include "platform/ui/detail/MenuRecords.h"
#include "platform/rescomp_runner.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The Quit command is not a menu choice: choosing it posts the quit event to
// the application. True when such an event was waiting (it is taken).
inline bool TakePostedHighLevelEvent() {
    EventRecord e;
    return GetNextEvent(highLevelEventMask, &e) && e.what == kHighLevelEvent;
}

void ResetAll() {
    pv::ui::driver::Reset();
    pv::ui::detail::ResetMenus();
}

class MenuManager : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        pv::ui::SetSleepDisabled(true);
        pv::ui::SetScreenSize(640, 480);
    }
    void TearDown() override {
        ResetAll();
        pv::ui::SetScreenSize(1440, 900);
    }

    static MenuRef Make(MenuID id, const char* title, const char* items) {
        MenuRef m = NewMenu(id, Str255(title));
        if (items) AppendMenu(m, Str255(items));
        return m;
    }

    // A small menu bar: File (128), Edit (129) with a submenu 130 on item 4,
    // and the whole-disabled menu 131.
    void MakeBar() {
        file_ = Make(128, "File", "New/N;Open\xC9/O;(Close/W;-;Quit/Q");
        edit_ = Make(129, "Edit", "Copy/C;Paste/V;(Clear;Text/\x1B!\x82;Select All/A");
        sub_ = Make(130, "Text", "Deep/D;Deeper;(Disabled deep/E");
        off_ = Make(131, "Off", "Zap/Z");
        InsertMenu(file_, 0);
        InsertMenu(edit_, 0);
        InsertMenu(sub_, hierMenu);
        InsertMenu(off_, 0);
        DisableMenuItem(off_, 0);
        DrawMenuBar();
    }

    // Waits for the queued mouse-down and hands it to MenuSelect as the
    // application's event loop does.
    static long SelectFromQueue() {
        EventRecord e;
        for (int i = 0; i < 100; ++i) {
            if (!WaitNextEvent(everyEvent, &e, 0, nullptr)) continue;
            if (e.what != mouseDown) continue;
            WindowRef w = nullptr;
            EXPECT_EQ(FindWindow(e.where, &w), inMenuBar);
            return MenuSelect(e.where);
        }
        ADD_FAILURE() << "no mouse-down arrived";
        return -1;
    }

    static long Id(MenuID menu, int item) { return (long(menu) << 16) | item; }

    MenuRef file_ = nullptr, edit_ = nullptr, sub_ = nullptr, off_ = nullptr;
};

struct Pixel {
    UInt16 r = 0, g = 0, b = 0;
    int Luma() const { return (r + g + b) / 3; }
};

Pixel At(short h, short v) {
    RGBColor c{};
    EXPECT_TRUE(pv::ui::GetScreenPixel(h, v, &c)) << h << "," << v;
    return Pixel{c.red, c.green, c.blue};
}

// ---------------------------------------------------------------------------
// Items

TEST_F(MenuManager, AppendMenuReadsTheMetacharacters) {
    struct Case {
        const char* data;
        const char* text;
        bool enabled;
        CharParameter cmd;
        CharParameter mark;  // the submenu id for items with a submenu
        Style style;
        short icon;
    };
    const Case cases[] = {
        {"Open\xC9/O", "Open\xC9", true, 'O', 0, normal, 0},
        {"(Gone", "Gone", false, 0, 0, normal, 0},
        {"Loud<B<I", "Loud", true, 0, 0, Style(bold | italic), 0},
        {"Ticked!\x12", "Ticked", true, 0, checkMark, normal, 0},
        {"Pic^3", "Pic", true, 0, 0, normal, 3},
        {"Sub/\x1B!\x85", "Sub", true, hMenuCmd, 0x85, normal, 0},
        {"(All<U!\x13/K^1", "All", false, 'K', diamondMark, underline, 1},
        {"Dangling/", "Dangling", true, 0, 0, normal, 0},  // a metacharacter without its argument
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        MenuRef m = Make(1, "T", c.data);
        ASSERT_EQ(CountMenuItems(m), 1);
        Str255 text;
        GetMenuItemText(m, 1, text);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(IsMenuItemEnabled(m, 1), c.enabled);
        CharParameter cmd = -1, mark = -1;
        GetItemCmd(m, 1, &cmd);
        GetItemMark(m, 1, &mark);
        EXPECT_EQ(cmd, c.cmd);
        EXPECT_EQ(mark, c.mark);
        Style style = 0xFF;
        GetItemStyle(m, 1, &style);
        EXPECT_EQ(style, c.style);
        short icon = -1;
        GetItemIcon(m, 1, &icon);
        EXPECT_EQ(icon, c.icon);
        DisposeMenu(m);
    }
}

TEST_F(MenuManager, ItemListsSeparatorsAndLiteralTexts) {
    struct Case {
        const char* data;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"One;Two;Three", {"One", "Two", "Three"}},
        {"A\rB", {"A", "B"}},
        {"Trailing;", {"Trailing"}},
        {"-;(-", {"-", "-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        MenuRef m = Make(1, "T", c.data);
        ASSERT_EQ(CountMenuItems(m), c.texts.size());
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            Str255 t;
            GetMenuItemText(m, MenuItemIndex(i + 1), t);
            EXPECT_EQ(t, c.texts[i]);
        }
        DisposeMenu(m);
    }

    // The text calls take every character literally.
    MenuRef m = NewMenu(2, Str255("Literal"));
    ASSERT_EQ(AppendMenuItemText(m, Str255("(a;b/c!d^e<B")), noErr);
    EXPECT_EQ(CountMenuItems(m), 1);
    EXPECT_TRUE(IsMenuItemEnabled(m, 1));
    Str255 t;
    GetMenuItemText(m, 1, t);
    EXPECT_EQ(t, "(a;b/c!d^e<B");
    CharParameter cmd = -1;
    GetItemCmd(m, 1, &cmd);
    EXPECT_EQ(cmd, 0);
    SetMenuItemText(m, 1, Str255("x;y"));
    EXPECT_EQ(CountMenuItems(m), 1);
    GetMenuItemText(m, 1, t);
    EXPECT_EQ(t, "x;y");

    // Insertion: after 0 at the top, past the end at the end.
    InsertMenuItem(m, Str255("Top;Second"), 0);
    InsertMenuItemText(m, Str255("Last"), 99);
    ASSERT_EQ(CountMenuItems(m), 4);
    const char* order[] = {"Top", "Second", "x;y", "Last"};
    for (int i = 0; i < 4; ++i) {
        GetMenuItemText(m, MenuItemIndex(i + 1), t);
        EXPECT_EQ(t, order[i]);
    }
    DeleteMenuItem(m, 2);
    DeleteMenuItem(m, 9);  // out of range: nothing
    EXPECT_EQ(CountMenuItems(m), 3);
    EXPECT_EQ(DeleteMenuItems(m, 2, 10), noErr);
    EXPECT_EQ(CountMenuItems(m), 1);
    EXPECT_EQ(DeleteMenuItems(m, 5, 1), menuItemNotFoundErr);

    // CF strings: Mac Roman texts round-trip, the attributes apply.
    CFStringRef s = CFStringCreateWithCString(nullptr, "Caf\xC3\xA9", kCFStringEncodingUTF8);
    MenuItemIndex added = 0;
    EXPECT_EQ(AppendMenuItemTextWithCFString(m, s, kMenuItemAttrDisabled, FourCC("cafe"), &added), noErr);
    CFRelease(s);
    EXPECT_EQ(added, 2);
    GetMenuItemText(m, 2, t);
    EXPECT_EQ(t, "Caf\x8E");
    EXPECT_FALSE(IsMenuItemEnabled(m, 2));
    MenuCommand command = 0;
    EXPECT_EQ(GetMenuItemCommandID(m, 2, &command), noErr);
    EXPECT_EQ(command, FourCC("cafe"));
    CFStringRef back = nullptr;
    ASSERT_EQ(CopyMenuItemTextAsCFString(m, 2, &back), noErr);
    Str255 backText;
    ASSERT_TRUE(CFStringGetPascalString(back, backText, 256, kCFStringEncodingMacRoman));
    EXPECT_EQ(backText, "Caf\x8E");
    CFRelease(back);
}

TEST_F(MenuManager, UnicodeTextsThatMacRomanCannotHoldAreKept) {
    // A file's name in another script keeps its characters: read back whole,
    // measured by its own glyphs; the byte text holds '?' for them.
    const std::string japanisch = "\xE6\xB8\xAF\xE3\x81\xAE\xE5\xA4\x9C\xE6\x98\x8E\xE3\x81\x91.png";
    MenuRef m = Make(6, "Names", "x");
    MenuRef fragen = Make(7, "Marks", "x");
    CFStringRef s = CFStringCreateWithCString(nullptr, japanisch.c_str(), kCFStringEncodingUTF8);
    ASSERT_EQ(AppendMenuItemTextWithCFString(m, s, 0, 0, nullptr), noErr);
    ASSERT_EQ(SetMenuItemTextWithCFString(m, 1, s), noErr);
    CFRelease(s);
    SetMenuItemText(fragen, 1, Str255("?????.png"));
    for (MenuItemIndex i : {MenuItemIndex(1), MenuItemIndex(2)}) {
        Str255 t;
        GetMenuItemText(m, i, t);
        EXPECT_EQ(t, "?????.png");
        CFStringRef back = nullptr;
        ASSERT_EQ(CopyMenuItemTextAsCFString(m, i, &back), noErr);
        char utf8[256] = {};
        ASSERT_TRUE(CFStringGetCString(back, utf8, sizeof utf8, kCFStringEncodingUTF8));
        CFRelease(back);
        EXPECT_EQ(std::string(utf8), japanisch) << i;
    }
    CalcMenuSize(m);
    CalcMenuSize(fragen);
    EXPECT_GT(GetMenuWidth(m), GetMenuWidth(fragen) + 10) << "measured by the script's own, wider glyphs";
    // A byte text set later replaces the Unicode text.
    SetMenuItemText(m, 2, Str255("plain"));
    CFStringRef back = nullptr;
    ASSERT_EQ(CopyMenuItemTextAsCFString(m, 2, &back), noErr);
    Str255 backText;
    ASSERT_TRUE(CFStringGetPascalString(back, backText, 256, kCFStringEncodingMacRoman));
    EXPECT_EQ(backText, "plain");
    CFRelease(back);
    DisposeMenu(m);
    DisposeMenu(fragen);
}

TEST_F(MenuManager, NilAndDisposedMenusAreIgnored) {
    MenuRef gone = Make(5, "Gone", "a;b");
    DisposeMenu(gone);
    for (MenuRef m : {MenuRef(nullptr), gone}) {
        AppendMenu(m, Str255("x"));
        EnableMenuItem(m, 0);
        CheckMenuItem(m, 1, true);
        SetMenuItemText(m, 1, Str255("y"));
        EXPECT_EQ(CountMenuItems(m), 0);
        EXPECT_FALSE(IsMenuItemEnabled(m, 0));
        EXPECT_EQ(GetMenuID(m), 0);
        EXPECT_EQ(AppendMenuItemText(m, Str255("z")), paramErr);
        EXPECT_EQ(SetMenuItemCommandID(m, 1, 1), paramErr);
        InsertMenu(m, 0);
        Str255 t("keep");
        GetMenuItemText(m, 1, t);
        EXPECT_EQ(t, "");
    }
    EXPECT_EQ(GetMenuHandle(5), nullptr);
}

// ---------------------------------------------------------------------------
// Item state

TEST_F(MenuManager, EnablingItemsAndTheWholeMenu) {
    MenuRef m = Make(7, "State", "a;(b;c");
    EXPECT_TRUE(IsMenuItemEnabled(m, 0));
    EXPECT_TRUE(IsMenuItemEnabled(m, 1));
    EXPECT_FALSE(IsMenuItemEnabled(m, 2));
    DisableMenuItem(m, 0);
    EXPECT_FALSE(IsMenuItemEnabled(m, 0));
    EXPECT_TRUE(IsMenuItemEnabled(m, 1));  // the item bits are kept apart
    EnableMenuItem(m, 2);
    EXPECT_TRUE(IsMenuItemEnabled(m, 2));
    EnableMenuItem(m, 0);
    EXPECT_TRUE(IsMenuItemEnabled(m, 0));
    DisableMenuItem(m, 4);  // no such item
    EXPECT_FALSE(IsMenuItemEnabled(m, 4));
    DisableAllMenuItems(m);
    EXPECT_TRUE(IsMenuItemEnabled(m, 0));
    EXPECT_FALSE(IsMenuItemEnabled(m, 1) || IsMenuItemEnabled(m, 3));
    EnableAllMenuItems(m);
    EXPECT_TRUE(IsMenuItemEnabled(m, 1) && IsMenuItemEnabled(m, 2) && IsMenuItemEnabled(m, 3));
}

TEST_F(MenuManager, MarksCommandKeysAndSubmenus) {
    MenuRef m = Make(8, "Marks", "a;b;c");
    CharParameter mark = -1;
    CheckMenuItem(m, 1, true);
    GetItemMark(m, 1, &mark);
    EXPECT_EQ(mark, checkMark);
    CheckMenuItem(m, 1, false);
    GetItemMark(m, 1, &mark);
    EXPECT_EQ(mark, noMark);
    SetItemMark(m, 2, diamondMark);
    GetItemMark(m, 2, &mark);
    EXPECT_EQ(mark, diamondMark);

    // A submenu by command character 0x1B and mark, in either order.
    MenuID hier = -1;
    SetItemCmd(m, 2, hMenuCmd);  // the diamond mark becomes the submenu id
    GetMenuItemHierarchicalID(m, 2, &hier);
    EXPECT_EQ(hier, diamondMark);
    SetItemMark(m, 2, 200);
    GetMenuItemHierarchicalID(m, 2, &hier);
    EXPECT_EQ(hier, 200);
    SetItemMark(m, 3, 201);
    SetItemCmd(m, 3, hMenuCmd);
    GetMenuItemHierarchicalID(m, 3, &hier);
    EXPECT_EQ(hier, 201);
    GetItemMark(m, 3, &mark);
    EXPECT_EQ(mark, 201);

    // A plain command key ends the submenu; so does hierarchical id 0.
    SetItemCmd(m, 3, 'K');
    GetMenuItemHierarchicalID(m, 3, &hier);
    EXPECT_EQ(hier, 0);
    EXPECT_EQ(SetMenuItemHierarchicalID(m, 2, 0), noErr);
    CharParameter cmd = -1;
    GetItemCmd(m, 2, &cmd);
    EXPECT_EQ(cmd, 0);
    EXPECT_EQ(SetMenuItemHierarchicalID(m, 1, 4000), noErr);  // ids wider than a byte
    GetMenuItemHierarchicalID(m, 1, &hier);
    EXPECT_EQ(hier, 4000);
    EXPECT_EQ(SetMenuItemHierarchicalID(m, 9, 1), menuItemNotFoundErr);

    UInt8 modifiers = 0xFF;
    EXPECT_EQ(SetMenuItemModifiers(m, 3, kMenuShiftModifier | kMenuOptionModifier), noErr);
    EXPECT_EQ(GetMenuItemModifiers(m, 3, &modifiers), noErr);
    EXPECT_EQ(modifiers, kMenuShiftModifier | kMenuOptionModifier);
    SInt16 font = -1;
    EXPECT_EQ(SetMenuItemFontID(m, 3, kFontIDTimes), noErr);
    EXPECT_EQ(GetMenuItemFontID(m, 3, &font), noErr);
    EXPECT_EQ(font, kFontIDTimes);
}

TEST_F(MenuManager, CommandIdsReachEveryMenuInTheList) {
    MakeBar();
    SetMenuItemCommandID(file_, 5, kHICommandQuit);
    SetMenuItemCommandID(sub_, 2, kHICommandPreferences);
    MenuRef found = nullptr;
    MenuItemIndex index = 0;
    EXPECT_EQ(GetIndMenuItemWithCommandID(nullptr, kHICommandPreferences, 1, &found, &index), noErr);
    EXPECT_EQ(found, sub_);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(GetIndMenuItemWithCommandID(edit_, kHICommandPreferences, 1, &found, &index), noErr);  // via the submenu
    EXPECT_EQ(GetIndMenuItemWithCommandID(file_, kHICommandPreferences, 1, &found, &index), menuItemNotFoundErr);
    EXPECT_EQ(found, nullptr);

    DisableMenuCommand(nullptr, kHICommandQuit);
    DisableMenuCommand(nullptr, kHICommandPreferences);
    EXPECT_FALSE(IsMenuItemEnabled(file_, 5));
    EXPECT_FALSE(IsMenuCommandEnabled(nullptr, kHICommandPreferences));
    EXPECT_EQ(MenuKey('q'), 0);
    EXPECT_FALSE(TakePostedHighLevelEvent());
    EnableMenuCommand(nullptr, kHICommandQuit);
    EXPECT_TRUE(IsMenuCommandEnabled(nullptr, kHICommandQuit));
    EXPECT_EQ(MenuKey('q'), 0);  // handled as the quit event, not a choice
    EXPECT_TRUE(TakePostedHighLevelEvent());
}

// ---------------------------------------------------------------------------
// The menu list

TEST_F(MenuManager, MenuListOrderAndLookup) {
    MenuRef a = Make(10, "A", "x"), b = Make(11, "B", "x"), c = Make(12, "C", "x"), h = Make(13, "H", "x");
    InsertMenu(a, 0);
    InsertMenu(c, 0);
    InsertMenu(b, 12);  // before C
    InsertMenu(h, hierMenu);
    InsertMenu(a, 0);  // already in the list
    EXPECT_EQ(GetMenuHandle(13), h);
    EXPECT_EQ(GetMenuRef(11), b);
    const Rect ra = pv::ui::detail::MenuTitleRect(10), rb = pv::ui::detail::MenuTitleRect(11),
               rc = pv::ui::detail::MenuTitleRect(12);
    EXPECT_LT(ra.right, rb.right);
    EXPECT_LE(rb.right, rc.left);
    const Rect rh = pv::ui::detail::MenuTitleRect(13);  // not in the bar
    EXPECT_TRUE(EmptyRect(&rh));

    MenuBarHandle saved = GetMenuBar();
    ASSERT_NE(saved, nullptr);
    DeleteMenu(11);
    EXPECT_EQ(GetMenuHandle(11), nullptr);
    DisposeMenu(c);  // leaves the list too
    EXPECT_EQ(GetMenuHandle(12), nullptr);
    ClearMenuBar();
    EXPECT_EQ(GetMenuHandle(10), nullptr);
    SetMenuBar(saved);  // the disposed menu is not brought back
    EXPECT_EQ(GetMenuHandle(10), a);
    EXPECT_EQ(GetMenuHandle(11), b);
    EXPECT_EQ(GetMenuHandle(12), nullptr);
    EXPECT_EQ(GetMenuHandle(13), h);
    EXPECT_EQ(DisposeMenuBar(saved), noErr);
}

TEST_F(MenuManager, FontMenuListsTheInstalledFamilies) {
    MenuRef m = NewMenu(601, Str255(""));
    AppendResMenu(m, kFONTResType);
    std::vector<std::string> names;
    for (int i = 1; i <= CountMenuItems(m); ++i) {
        Str255 t;
        GetMenuItemText(m, MenuItemIndex(i), t);
        names.push_back(t.str());
    }
    ASSERT_GE(names.size(), 10u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    for (const char* family : {"Geneva", "Times", "Helvetica", "Courier", "Monaco"})
        EXPECT_NE(std::find(names.begin(), names.end(), family), names.end()) << family;
    // Every name leads back to a family.
    for (const std::string& n : names) {
        short id = -1;
        GetFNum(Str255(n), &id);
        Str255 back;
        GetFontName(id, back);
        EXPECT_EQ(back.str(), n);
    }
}

// ---------------------------------------------------------------------------
// Command keys

TEST_F(MenuManager, MenuKeyFindsEnabledItemsOfEnabledMenus) {
    MakeBar();
    struct Case {
        CharParameter key;
        long result;
    };
    const Case cases[] = {
        {'n', Id(128, 1)},   // lower case matches an upper-case key
        {'N', Id(128, 1)},
        {'v', Id(129, 2)},
        {'w', 0},            // a disabled item
        {'d', Id(130, 1)},   // an item of a submenu
        {'e', 0},            // a disabled item of a submenu
        {'z', 0},            // an item of a disabled menu
        {'x', 0},            // no such key
        {0x1B, 0},           // the submenu marker is no key
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MenuKey(c.key), c.result) << "key " << char(c.key);
        HiliteMenu(0);
    }
    // A submenu is reachable only through its enabled parent item.
    DisableMenuItem(edit_, 4);
    EXPECT_EQ(MenuKey('d'), 0);
    EnableMenuItem(edit_, 4);
    DisableMenuItem(edit_, 0);
    EXPECT_EQ(MenuKey('d'), 0);
    EXPECT_EQ(MenuKey('c'), 0);
}

TEST_F(MenuManager, MenuEventMatchesTheItemsModifiers) {
    MakeBar();
    AppendMenu(file_, Str255("Save As/S"));
    SetMenuItemModifiers(file_, 6, kMenuShiftModifier);
    AppendMenu(file_, Str255("Save/S"));
    AppendMenu(file_, Str255("Help/?"));
    SetMenuItemModifiers(file_, 8, kMenuNoCommandModifier);
    AppendMenu(file_, Str255("Mirror/H"));
    SetMenuItemModifiers(file_, 9, kMenuNoCommandModifier | kMenuControlModifier);
    struct Case {
        unsigned char ch;
        EventModifiers modifiers;
        UInt32 result;
        int code = -1;  // the key's code when it is not the key that types ch
    };
    const Case cases[] = {
        {'s', cmdKey, UInt32(Id(128, 7))},
        {'S', cmdKey | shiftKey, UInt32(Id(128, 6))},
        {'s', cmdKey | optionKey, 0},
        {'s', 0, 0},                          // no command key
        {'?', 0, UInt32(Id(128, 8))},         // an item that wants none
        {'?', cmdKey, 0},
        // Control and a letter type its control character (Control-H is 8);
        // the Delete key types 8 too but is no H.
        {8, controlKey, UInt32(Id(128, 9)), 0x04},  // the H key
        {8, controlKey, 0, pv::ui::kVKDelete},
        {'h', controlKey, UInt32(Id(128, 9))},
        {'h', 0, 0},
    };
    for (const Case& c : cases) {
        EventRecord e;
        e.what = keyDown;
        const UInt8 code = c.code < 0 ? pv::ui::KeyCodeForChar(c.ch) : UInt8(c.code);
        e.message = (EventMessage(code) << 8) | c.ch;
        e.modifiers = c.modifiers;
        EXPECT_EQ(MenuEvent(&e), c.result) << int(c.ch) << " " << c.modifiers;
        HiliteMenu(0);
    }
    // MenuKey takes only the items without extra modifiers.
    EXPECT_EQ(MenuKey('s'), Id(128, 7));
    EventRecord up;
    up.what = keyUp;
    up.message = 's';
    up.modifiers = cmdKey;
    EXPECT_EQ(MenuEvent(&up), 0u);
    EXPECT_EQ(MenuEvent(nullptr), 0u);
}

// ---------------------------------------------------------------------------
// Choosing with the mouse

TEST_F(MenuManager, MenuSelectReturnsWhatTheDriverChose) {
    MakeBar();
    struct Case {
        MenuID menu;
        SInt16 item;
        long result;
    };
    const Case cases[] = {
        {128, 1, Id(128, 1)},
        {128, 5, Id(128, 5)},
        {129, 5, Id(129, 5)},  // below the item with the submenu
        {130, 1, Id(130, 1)},  // through the submenu's parent item
        {130, 2, Id(130, 2)},
        {128, 3, 0},           // disabled
        {128, 4, 0},           // the separator
        {130, 3, 0},           // disabled inside the submenu
        {129, 4, 0},           // the parent item itself
        {131, 1, 0},           // a disabled menu
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.menu << "/" << c.item);
        ASSERT_EQ(pv::ui::driver::ChooseMenuItem(c.menu, c.item), noErr);
        EXPECT_EQ(SelectFromQueue(), c.result);
        // A release on an item that cannot be chosen is told by MenuChoice.
        if (c.result == 0 && !(c.menu == 129 && c.item == 4)) {
            EXPECT_EQ(MenuChoice(), Id(c.menu, c.item));
        }
        HiliteMenu(0);
        EXPECT_TRUE(pv::ui::detail::InputQueueEmpty());
    }
    EXPECT_EQ(pv::ui::driver::ChooseMenuItem(999, 1), paramErr);
    EXPECT_EQ(pv::ui::driver::ChooseMenuItem(128, 9), paramErr);
    MenuRef lone = Make(140, "Lone", "x");
    InsertMenu(lone, hierMenu);  // no item leads to it
    EXPECT_EQ(pv::ui::driver::ChooseMenuItem(140, 1), paramErr);
}

TEST_F(MenuManager, ReleasingOutsideChoosesNothing) {
    MakeBar();
    const Rect title = pv::ui::detail::MenuTitleRect(128);
    const Point press{10, short(title.left + 5)};
    pv::ui::driver::MouseDown(press);
    pv::ui::driver::MoveMouse(Point{32, short(title.left + 10)});  // over item 1
    pv::ui::driver::MoveMouse(Point{300, 600});                    // away from every menu
    pv::ui::driver::MouseUp(Point{300, 600});
    EXPECT_EQ(SelectFromQueue(), 0);
    // Sliding along the bar opens the next menu.
    const Rect editTitle = pv::ui::detail::MenuTitleRect(129);
    pv::ui::driver::MouseDown(press);
    pv::ui::driver::MoveMouse(Point{10, short(editTitle.left + 5)});
    pv::ui::driver::MoveMouse(Point{22 + 18 + 9, short(editTitle.left + 10)});  // item 2 of Edit
    pv::ui::driver::MouseUp(Point{22 + 18 + 9, short(editTitle.left + 10)});
    EXPECT_EQ(SelectFromQueue(), Id(129, 2));
}

// A click on a title (press and release there) leaves its menu open: the
// mouse highlights without a press, a second click chooses, and a click
// elsewhere, on the same title again, Escape or Command-period close it.
TEST_F(MenuManager, AClickOnATitleLeavesTheMenuOpen) {
    MakeBar();
    auto Center = [](const Rect& r) { return Point{short((r.top + r.bottom) / 2), short((r.left + r.right) / 2)}; };
    using pv::ui::detail::ItemRect;
    using pv::ui::detail::PullDownRect;
    const Rect fileTitle = pv::ui::detail::MenuTitleRect(128), editTitle = pv::ui::detail::MenuTitleRect(129);
    const Point file = Center(fileTitle), edit = Center(editTitle);
    const Rect fileBox = PullDownRect(file_, fileTitle), editBox = PullDownRect(edit_, editTitle);
    const Rect textItem = ItemRect(edit_, editBox, 4);
    const Rect subBox = pv::ui::detail::SubmenuRect(sub_, editBox, textItem);
    const Point outside{300, 600};
    using Action = std::function<void()>;
    auto click = [](Point p) { return Action([p] { pv::ui::driver::Click(p); }); };
    auto move = [](Point p) { return Action([p] { pv::ui::driver::MoveMouse(p); }); };
    auto key = [](unsigned char ch, EventModifiers m = 0) {
        return Action([ch, m] { pv::ui::driver::KeyDown(ch, m); });
    };
    struct Case {
        const char* what;
        std::vector<Action> actions;
        long result;
        long menuChoice;  // MenuChoice afterwards
    };
    const Case cases[] = {
        {"click an item",
         {click(file), move(Center(ItemRect(file_, fileBox, 1))), click(Center(ItemRect(file_, fileBox, 2)))},
         Id(128, 2), 0},
        {"click without moving first", {click(file), click(Center(ItemRect(file_, fileBox, 5)))}, Id(128, 5), 0},
        {"click a disabled item", {click(file), click(Center(ItemRect(file_, fileBox, 3)))}, 0, Id(128, 3)},
        {"click outside", {click(file), move(Center(ItemRect(file_, fileBox, 1))), click(outside)}, 0, 0},
        {"click the title again", {click(file), click(file)}, 0, 0},
        {"Escape", {click(file), move(Center(ItemRect(file_, fileBox, 1))), key(0x1B)}, 0, 0},
        {"Command-period", {click(file), key('.', cmdKey)}, 0, 0},
        {"other keys do nothing", {click(file), key('x'), click(Center(ItemRect(file_, fileBox, 1)))}, Id(128, 1), 0},
        {"another title", {click(file), click(edit), click(Center(ItemRect(edit_, editBox, 2)))}, Id(129, 2), 0},
        {"moving along the bar", {click(file), move(edit), click(Center(ItemRect(edit_, editBox, 5)))}, Id(129, 5), 0},
        {"into a submenu", {click(edit), move(Center(textItem)), move(Point{Center(textItem).v, Center(subBox).h}),
                            click(Center(ItemRect(sub_, subBox, 2)))},
         Id(130, 2), 0},
        {"a press dragged from the open menu", {click(file), Action([&] {
             pv::ui::driver::MouseDown(Center(ItemRect(file_, fileBox, 1)));
             pv::ui::driver::MoveMouse(Center(ItemRect(file_, fileBox, 2)));
             pv::ui::driver::MouseUp(Center(ItemRect(file_, fileBox, 2)));
         })},
         Id(128, 2), 0},
        {"nothing more comes", {click(file)}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // While the button is up, the open menu shows on the screen.
        int shownUnpressed = 0;
        pv::ui::driver::SetMenuTrackingObserver([&] {
            if (pv::ui::detail::State().button) return;
            const Rect box = PullDownRect(file_, fileTitle);
            shownUnpressed += At(short(box.left - 1), short((box.top + box.bottom) / 2)).Luma() < 0x1000;
        });
        for (const Action& a : c.actions) a();
        EXPECT_EQ(SelectFromQueue(), c.result);
        EXPECT_EQ(MenuChoice(), c.menuChoice);
        HiliteMenu(0);
        // The click that closed the menu does not reach the application.
        EXPECT_TRUE(pv::ui::detail::InputQueueEmpty());
        EXPECT_FALSE(pv::ui::detail::State().button);
        if (std::string(c.what) != "into a submenu") EXPECT_GT(shownUnpressed, 0);  // the others begin on File
        pv::ui::driver::SetMenuTrackingObserver(nullptr);
    }
    // Pop-up menus close at the release as before.
    MenuRef pop = Make(300, "", "Small;Medium");
    pv::ui::driver::MouseUp(Point{10, 10});
    EXPECT_EQ(PopUpMenuSelect(pop, 200, 100, 1), 0);
    EXPECT_TRUE(pv::ui::detail::InputQueueEmpty());
}

// A popup opened by a click (released where it was pressed) stays open: the
// next click chooses, or closes it beside the menu.
TEST_F(MenuManager, PopUpMenuOpenedByAClickStaysOpen) {
    MenuRef pop = Make(300, "", "Small;Medium;Large");
    const short top = 200, left = 100;
    const Point press{short(top + 9), short(left + 20)};  // on item 2, the current one
    const Point item3{short(top + 18 + 9), short(left + 20)};
    struct Case {
        const char* what;
        Point second;
        long result;
    };
    const Case cases[] = {
        {"a second click on an item", item3, Id(300, 3)},
        {"a second click beside the menu", Point{top, short(left - 40)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pv::ui::driver::MouseDown(press);
        EventRecord e;
        ASSERT_TRUE(GetNextEvent(mDownMask, &e));
        pv::ui::driver::MouseUp(press);
        pv::ui::driver::MoveMouse(c.second);
        pv::ui::driver::MouseDown(c.second);
        pv::ui::driver::MouseUp(c.second);
        EXPECT_EQ(PopUpMenuSelect(pop, top, left, 2), c.result);
        EXPECT_TRUE(pv::ui::detail::InputQueueEmpty());
    }
}

TEST_F(MenuManager, PopUpMenuSelectPlacesTheItemAtThePoint) {
    MenuRef pop = Make(300, "", "Small;Medium;Large;(Huge");
    const short top = 200, left = 100;
    // Item 2 lies at (top, left): item 3 is one item height further down.
    const Point item3{short(top + 18 + 9), short(left + 20)};
    const Point item1{short(top - 18 + 9), short(left + 20)};
    const Point item4{short(top + 2 * 18 + 9), short(left + 20)};
    struct Case {
        Point release;
        long result;
    };
    const Case cases[] = {
        {item3, Id(300, 3)},
        {item1, Id(300, 1)},
        {item4, 0},                          // disabled
        {Point{top, short(left - 40)}, 0},   // beside the menu
    };
    for (const Case& c : cases) {
        pv::ui::driver::MoveMouse(Point{short(top + 9), short(left + 20)});
        pv::ui::driver::MoveMouse(c.release);
        pv::ui::driver::MouseUp(c.release);
        EXPECT_EQ(PopUpMenuSelect(pop, top, left, 2), c.result);
    }
    EXPECT_EQ(PopUpMenuSelect(nullptr, top, left, 1), 0);
}

// ---------------------------------------------------------------------------
// The screen

TEST_F(MenuManager, MenuBarShowsItsTitles) {
    MakeBar();
    pv::ui::UpdateScreen();
    // Ink inside each title, none in the bar beyond the last one.
    auto ink = [](const Rect& r) {
        int n = 0;
        for (short v = short(r.top + 2); v < r.bottom - 2; ++v)
            for (short h = r.left; h < r.right; ++h) n += At(h, v).Luma() < 0x8000;
        return n;
    };
    const Rect last = pv::ui::detail::MenuTitleRect(131);
    for (MenuID id : {128, 129}) EXPECT_GT(ink(pv::ui::detail::MenuTitleRect(id)), 20) << id;
    EXPECT_EQ(ink(Rect{0, short(last.right + 2), 21, 600}), 0);
    // The disabled menu's title is grey: ink, but nothing as dark as black text.
    int darkest = 0xFFFF;
    for (short v = 2; v < 19; ++v)
        for (short h = last.left; h < last.right; ++h) darkest = std::min(darkest, At(h, v).Luma());
    EXPECT_LT(darkest, 0xC000);
    EXPECT_GT(darkest, 0x6000);
    // The bottom line of the bar.
    EXPECT_LT(At(300, 21).Luma(), 0x1000);

    // A highlighted title is inverted.
    const Rect file = pv::ui::detail::MenuTitleRect(128);
    EXPECT_GT(At(short(file.left + 2), 3).Luma(), 0xF000);
    HiliteMenu(128);
    pv::ui::UpdateScreen();
    EXPECT_LT(At(short(file.left + 2), 3).Luma(), 0x1000);
    HiliteMenu(0);

    // Hidden, the strip shows the desktop.
    HideMenuBar();
    EXPECT_FALSE(IsMenuBarVisible());
    pv::ui::UpdateScreen();
    const Pixel desk = At(300, 10), below = At(300, 200);
    EXPECT_EQ(desk.r, below.r);
    EXPECT_EQ(desk.b, below.b);
    ShowMenuBar();
    pv::ui::UpdateScreen();
    EXPECT_GT(At(300, 10).Luma(), 0xF000);
}

// A text set as a string keeps the characters Mac Roman lacks (a file name
// in Japanese): read back whole, shown with their own glyphs and measured so;
// a Mac Roman text set later replaces it.
TEST_F(MenuManager, StringTextsKeepCharactersMacRomanLacks) {
    const char* japanese = "\xE5\x86\x99\xE7\x9C\x9F\xE9\x9B\x86.jpg";  // three ideographs
    auto textOf = [](MenuRef m, MenuItemIndex i) {
        CFStringRef back = nullptr;
        std::string utf8;
        if (CopyMenuItemTextAsCFString(m, i, &back) != noErr || !back) return utf8;
        char buffer[1024] = {};
        if (CFStringGetCString(back, buffer, sizeof buffer, kCFStringEncodingUTF8)) utf8 = buffer;
        CFRelease(back);
        return utf8;
    };
    MenuRef pop = Make(300, "", "x;x");
    CFStringRef s = CFStringCreateWithCString(nullptr, japanese, kCFStringEncodingUTF8);
    ASSERT_EQ(SetMenuItemTextWithCFString(pop, 1, s), noErr);
    CFRelease(s);
    SetMenuItemText(pop, 2, Str255("???.jpg"));
    EXPECT_EQ(textOf(pop, 1), japanese);
    EXPECT_EQ(textOf(pop, 2), "???.jpg");
    // Appended and inserted as strings: the same.
    s = CFStringCreateWithCString(nullptr, japanese, kCFStringEncodingUTF8);
    MenuItemIndex added = 0;
    ASSERT_EQ(AppendMenuItemTextWithCFString(pop, s, 0, 0, &added), noErr);
    ASSERT_EQ(InsertMenuItemTextWithCFString(pop, s, added, 0, 0), noErr);
    CFRelease(s);
    EXPECT_EQ(textOf(pop, added), japanese);
    EXPECT_EQ(textOf(pop, MenuItemIndex(added + 1)), japanese);
    DeleteMenuItems(pop, added, 2);
    Str255 roman;
    GetMenuItemText(pop, 1, roman);
    EXPECT_EQ(roman, "???.jpg");

    // Drawn: the ideographs are not question marks.
    const short top = 200, left = 100;
    std::vector<std::vector<int>> rows(2);
    pv::ui::driver::SetMenuTrackingObserver([&] {
        for (int item = 0; item < 2; ++item) {
            rows[std::size_t(item)].clear();
            for (short v = short(top + 18 * item + 2); v < top + 18 * item + 16; ++v)
                for (short h = short(left + 10); h < left + 80; ++h) rows[std::size_t(item)].push_back(At(h, v).Luma() < 0x8000);
        }
    });
    PopUpMenuSelect(pop, top, left, 1);
    pv::ui::driver::SetMenuTrackingObserver(nullptr);
    ASSERT_FALSE(rows[0].empty());
    EXPECT_GT(std::count(rows[0].begin(), rows[0].end(), 1), 20);
    EXPECT_NE(rows[0], rows[1]);

    // A Mac Roman text replaces the string.
    SetMenuItemText(pop, 1, Str255("Plain"));
    EXPECT_EQ(textOf(pop, 1), "Plain");

    // A file's stand-in name set as Mac Roman text shows as the file's real
    // name: drawn as the item given the real name as a string.
    pvtest::TempDir dir;
    const std::string path = dir.String() + "/" + japanese;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    FSSpec spec{};
    ASSERT_EQ(pv::files::PathToSpec(path, spec), noErr);
    ASSERT_NE(spec.name.str(), japanese);
    SetMenuItemText(pop, 2, Str255(spec.name));
    s = CFStringCreateWithCString(nullptr, japanese, kCFStringEncodingUTF8);
    ASSERT_EQ(SetMenuItemTextWithCFString(pop, 1, s), noErr);
    CFRelease(s);
    pv::ui::driver::SetMenuTrackingObserver([&] {
        for (int item = 0; item < 2; ++item) {
            rows[std::size_t(item)].clear();
            for (short v = short(top + 18 * item + 2); v < top + 18 * item + 16; ++v)
                for (short h = short(left + 10); h < left + 80; ++h) rows[std::size_t(item)].push_back(At(h, v).Luma() < 0x8000);
        }
    });
    PopUpMenuSelect(pop, top, left, 1);
    pv::ui::driver::SetMenuTrackingObserver(nullptr);
    EXPECT_EQ(rows[0], rows[1]);
    Str255 kept;
    GetMenuItemText(pop, 2, kept);
    EXPECT_EQ(kept, spec.name.str()) << "the item's text stays the stand-in name";
}

TEST_F(MenuManager, AnOpenMenuShowsItsItems) {
    MakeBar();
    struct Snapshot {
        std::vector<Pixel> pixels;
    };
    const Rect title = pv::ui::detail::MenuTitleRect(128);
    const short width = GetMenuWidth(file_);
    ASSERT_GT(width, 60);
    const Rect box{22, title.left, short(22 + 4 * 18 + 9), short(title.left + width)};
    Snapshot last;
    int steps = 0;
    pv::ui::driver::SetMenuTrackingObserver([&] {
        ++steps;
        last.pixels.clear();
        for (short v = short(box.top - 1); v <= box.bottom + 2; ++v)
            for (short h = short(box.left - 1); h <= box.right + 2; ++h) last.pixels.push_back(At(h, v));
    });
    ASSERT_EQ(pv::ui::driver::ChooseMenuItem(128, 2), noErr);
    EXPECT_EQ(SelectFromQueue(), Id(128, 2));
    EXPECT_GE(steps, 3);
    const int stride = box.right - box.left + 4;
    auto px = [&](short h, short v) { return last.pixels[std::size_t((v - box.top + 1) * stride + (h - box.left + 1))]; };
    auto rowStats = [&](int itemTop, int height, int* dark, int* darkest) {
        *dark = 0;
        *darkest = 0xFFFF;
        for (short v = short(itemTop + 3); v < itemTop + height - 3; ++v)
            for (short h = short(box.left + 2); h < box.right - 2; ++h) {
                *dark += px(h, v).Luma() < 0x8000;
                *darkest = std::min(*darkest, px(h, v).Luma());
            }
    };
    // The frame around the box.
    EXPECT_LT(px(short(box.left - 1), short(box.top + 5)).Luma(), 0x1000);
    EXPECT_LT(px(box.right, short(box.top + 5)).Luma(), 0x1000);
    int dark = 0, darkest = 0;
    // The shadow: two pixels below and right of the frame, moved two pixels
    // down and right; the desktop shows at the corners it leaves free.
    auto shadow = [](const Pixel& p) { return p.r == p.g && p.g == p.b && p.r == 0x4040; };
    for (short v : {short(box.bottom + 1), short(box.bottom + 2)}) {
        EXPECT_FALSE(shadow(px(short(box.left - 1), v))) << v;
        EXPECT_FALSE(shadow(px(box.left, v))) << v;
        for (short h = short(box.left + 1); h <= box.right + 2; ++h) EXPECT_TRUE(shadow(px(h, v))) << h << "," << v;
    }
    for (short h : {short(box.right + 1), short(box.right + 2)}) {
        EXPECT_FALSE(shadow(px(h, short(box.top - 1)))) << h;
        EXPECT_FALSE(shadow(px(h, box.top))) << h;
        for (short v = short(box.top + 1); v <= box.bottom + 2; ++v) EXPECT_TRUE(shadow(px(h, v))) << h << "," << v;
    }
    // Item 1: black text (and its command key) on white.
    rowStats(box.top, 18, &dark, &darkest);
    EXPECT_GT(dark, 20);
    EXPECT_LT(darkest, 0x2000);
    EXPECT_GT(px(short(box.left + 2), short(box.top + 9)).Luma(), 0xF000);
    int rightInk = 0;  // the command key text at the right
    for (short v = short(box.top + 3); v < box.top + 15; ++v)
        for (short h = short(box.right - 40); h < box.right - 4; ++h) rightInk += px(h, v).Luma() < 0x8000;
    EXPECT_GT(rightInk, 5);
    // Item 2, under the mouse: highlighted, mostly black.
    const int area = (18 - 6) * (box.right - box.left - 4);
    rowStats(short(box.top + 18), 18, &dark, &darkest);
    EXPECT_GT(dark, area * 6 / 10);
    // Item 3, disabled: grey text only.
    rowStats(short(box.top + 36), 18, &dark, &darkest);
    EXPECT_GT(darkest, 0x6000);
    EXPECT_LT(darkest, 0xE000);
    // Item 4, the separator: a light line in the middle, white elsewhere.
    const short sepMid = short(box.top + 54 + 4);
    EXPECT_LT(px(short(box.left + 20), sepMid).Luma(), 0xE000);
    EXPECT_GT(px(short(box.left + 20), short(sepMid - 3)).Luma(), 0xF000);

    // After the choice the menu is gone from the screen; the title stays
    // highlighted until HiliteMenu(0).
    pv::ui::UpdateScreen();
    EXPECT_LT(At(short(box.left + 10), short(box.top + 9)).Luma(), 0xC000);  // the desktop again
    EXPECT_LT(At(short(title.left + 2), 3).Luma(), 0x1000);
    HiliteMenu(0);
    pv::ui::UpdateScreen();
    EXPECT_GT(At(short(title.left + 2), 3).Luma(), 0xF000);
}

// Separators at either end, separators left next to each other once hidden
// items are taken out, and submenu items whose submenu is empty, has only
// hidden items or separators, or is missing take no room and are not drawn.
TEST_F(MenuManager, DanglingSeparatorsAndEmptySubmenusTakeNoRoom) {
    MenuRef empty = Make(140, "Empty", nullptr);
    MenuRef hiddenOnly = Make(141, "Hidden only", "Gone;-");
    ChangeMenuItemAttributes(hiddenOnly, 1, kMenuItemAttrHidden, 0);
    MenuRef full = Make(142, "Full", "Deep");
    MenuRef leadsToEmpty = Make(143, "Leads to empty", "Nothing/\x1B!\x8C");  // submenu 140
    for (MenuRef sub : {empty, hiddenOnly, full, leadsToEmpty}) InsertMenu(sub, hierMenu);
    struct Row {
        const char* name;
        const char* items;
        std::vector<int> hidden;  // items hidden before drawing
        const char* shown;        // one letter per item: x shown, . not shown
    };
    const Row rows[] = {
        {"plain", "A;-;B", {}, "xxx"},
        {"separator first and last", "-;A;-;B;-", {}, ".xxx."},
        {"two in a row", "A;-;-;B", {}, "xx.x"},
        {"items between hidden", "A;-;H;-;B", {3}, "xx..x"},
        {"only separators", "-;-", {}, ".."},
        {"hidden last item", "A;-;H", {3}, "x.."},
        {"empty submenu", "A;-;S/\x1B!\x8C;-;B", {}, "xx..x"},
        {"submenu of hidden items and a separator", "S/\x1B!\x8D;A", {}, ".x"},
        {"missing submenu", "A;S/\x1B!\x90", {}, "x."},
        {"submenu with an item", "A;-;S/\x1B!\x8E", {}, "xxx"},
        {"submenu leading only to an empty one", "S/\x1B!\x8F;-;A", {}, "..x"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MenuRef m = Make(150, "Test", row.items);
        for (int h : row.hidden) ChangeMenuItemAttributes(m, MenuItemIndex(h), kMenuItemAttrHidden, 0);
        const std::vector<bool> shown = pv::ui::detail::ShownItems(m);
        std::string got;
        for (bool b : shown) got += b ? 'x' : '.';
        EXPECT_EQ(got, row.shown);
        // The box is as high as the shown items; the rows of the others are
        // empty and cannot be chosen.
        int height = 0;
        const Rect box{22, 10, 500, 200};
        for (int i = 1; i <= CountMenuItems(m); ++i) {
            const Rect r = pv::ui::detail::ItemRect(m, box, i);
            if (!shown[std::size_t(i - 1)]) {
                EXPECT_TRUE(EmptyRect(&r)) << "item " << i;
                continue;
            }
            EXPECT_EQ(r.top, box.top + height) << "item " << i;
            height += r.bottom - r.top;
        }
        EXPECT_EQ(pv::ui::detail::MenuContentHeight(m), height);
        DisposeMenu(m);
    }
}

// ---------------------------------------------------------------------------
// Menus from resources

using pvtest::CompileRun;

// Runs pvrescomp over a resources folder as the build does.
CompileRun Compile(const fs::path& resources, const fs::path& out) { return pvtest::RunRescomp(resources, out); }

void Put(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

class MenuResources : public MenuManager {
protected:
    void SetUp() override {
        MenuManager::SetUp();
        ASSERT_TRUE(tempDir_.Made());
        dir_ = tempDir_.Path();
    }
    void TearDown() override {
        ResetAll();  // GetMenu forgets the file's menus before it closes
        if (ref_ != kResFileNotOpened) CloseResFile(ref_);
        UseResFile(0);
        MenuManager::TearDown();
    }
    pvtest::TempDir tempDir_{"pvmenu"};
    fs::path dir_;
    ResFileRefNum ref_ = kResFileNotOpened;
};

TEST_F(MenuResources, CompiledMenuTextReadsBackThroughGetMenu) {
    const fs::path src = dir_ / "resources";
    Put(src / "MENU" / "300-Picture.menu",
        "# the picture menu\n"
        "Picture\n"
        "Rotate\xE2\x80\xA6 | key=R\n"
        "Flip | mark=check style=BI\n"
        "-\n"
        "Effects | submenu=42\n"
        "Crop | disabled key=K\n"
        "a \\x7C b\n"
        "Pipe\\x7C | mark=\\x7C icon=2\n");
    Put(src / "MENU" / "42.menu", "Effects | disabled\nBlur\n");
    Put(src / "MBAR" / "300.txt", "300\n\n# only one\n");
    const fs::path out = dir_ / "menus.rsrc";
    const CompileRun run = Compile(src, out);
    ASSERT_EQ(run.status, 0) << run.errors;
    ref_ = pv::res::OpenResourceFile(out.string(), fsRdPerm);
    ASSERT_NE(ref_, kResFileNotOpened);

    MenuRef m = GetMenu(300);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GetMenu(300), m);  // the same menu while it exists
    EXPECT_EQ(GetMenuID(m), 300);
    Str255 t;
    GetMenuTitle(m, t);
    EXPECT_EQ(t, "Picture");
    ASSERT_EQ(CountMenuItems(m), 7);
    struct Item {
        const char* text;
        bool enabled;
        CharParameter cmd;
        CharParameter mark;
        Style style;
        short icon;
    };
    const Item items[] = {
        {"Rotate\xC9", true, 'R', 0, normal, 0},
        {"Flip", true, 0, checkMark, Style(bold | italic), 0},
        {"-", false, 0, 0, normal, 0},
        {"Effects", true, hMenuCmd, 42, normal, 0},
        {"Crop", false, 'K', 0, normal, 0},
        {"a | b", true, 0, 0, normal, 0},
        {"Pipe|", true, 0, '|', normal, 2},
    };
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i + 1);
        const Item& e = items[i];
        GetMenuItemText(m, MenuItemIndex(i + 1), t);
        EXPECT_EQ(t, e.text);
        EXPECT_EQ(IsMenuItemEnabled(m, MenuItemIndex(i + 1)), e.enabled);
        CharParameter cmd = -1, mark = -1;
        GetItemCmd(m, MenuItemIndex(i + 1), &cmd);
        GetItemMark(m, MenuItemIndex(i + 1), &mark);
        EXPECT_EQ(cmd, e.cmd);
        EXPECT_EQ(mark, e.mark);
        Style style = 0xFF;
        GetItemStyle(m, MenuItemIndex(i + 1), &style);
        EXPECT_EQ(style, e.style);
        short icon = -1;
        GetItemIcon(m, MenuItemIndex(i + 1), &icon);
        EXPECT_EQ(icon, e.icon);
    }
    MenuRef effects = GetMenu(42);
    ASSERT_NE(effects, nullptr);
    EXPECT_FALSE(IsMenuItemEnabled(effects, 0));

    // The menu bar resource.
    MenuBarHandle bar = GetNewMBar(300);
    ASSERT_NE(bar, nullptr);
    SetMenuBar(bar);
    EXPECT_EQ(GetMenuHandle(300), m);
    DisposeMenuBar(bar);
    InsertMenu(effects, hierMenu);
    ASSERT_EQ(pv::ui::driver::ChooseMenuItem(300, 1), noErr);
    EXPECT_EQ(SelectFromQueue(), Id(300, 1));
    EXPECT_EQ(GetNewMBar(301), nullptr);
    EXPECT_EQ(GetMenu(301), nullptr);
}

TEST_F(MenuResources, CompilerRefusesBrokenMenus) {
    struct Case {
        const char* file;
        std::string text;
        const char* message;
    };
    std::string many = "Many\n";
    for (int i = 1; i <= 31; ++i) many += "item\n";
    many += "late | disabled\n";
    const Case cases[] = {
        {"MENU/1.menu", "", "needs a title line"},
        {"MENU/2.menu", "T\nx | bold\n", "unknown item attribute"},
        {"MENU/3.menu", "T\nx | submenu=300\n", "outside 1 to 255"},
        {"MENU/4.menu", "T\nx | submenu=5 key=K\n", "has no key"},
        {"MENU/5.menu", "T\nx | key=KK\n", "exactly one character"},
        {"MENU/6.menu", "T\nx | style=BX\n", "style= takes"},
        {"MENU/7.menu", many, "first 31 items"},
        {"MENU/8.menu", "T | hidden\n", "only the attribute 'disabled'"},
        {"MBAR/9.txt", "128\nabc\n", "is not a number"},
        {"MBAR/10.txt", "# none\n", "at least one menu id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path src = dir_ / ("bad" + std::to_string(&c - cases));
        Put(src / c.file, c.text);
        const CompileRun run = Compile(src, dir_ / "bad.rsrc");
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    }
}

TEST_F(MenuResources, DamagedMenuResourcesGiveNoMenu) {
    auto menu = [](std::vector<UInt8> tail) {
        std::vector<UInt8> v = {0x01, 0x2C, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
        v.insert(v.end(), tail.begin(), tail.end());
        return v;
    };
    const std::vector<UInt8> good = menu({1, 'T', 1, 'a', 0, 0, 0, 0, 0});
    const std::vector<std::vector<UInt8>> bad = {
        {0x01, 0x2C, 0, 0},                  // cut in the header
        menu({5, 'T'}),                      // the title runs past the end
        menu({1, 'T', 1, 'a', 0, 0}),        // an item cut short
        menu({1, 'T', 1, 'a', 0, 0, 0, 0}),  // no terminating zero
        menu({1, 'T', 9, 'a'}),              // an item text past the end
    };
    std::vector<pvtest::TestResource> resources = {{500, "", 0, good}};
    for (std::size_t i = 0; i < bad.size(); ++i) resources.push_back({SInt16(501 + i), "", 0, bad[i]});
    const std::vector<UInt8> fork = pvtest::BuildFork({{kMENUResType, resources}});
    ref_ = pv::res::OpenResourceBytes(fork, fsRdPerm);
    ASSERT_NE(ref_, kResFileNotOpened);
    MenuRef m = GetMenu(500);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(CountMenuItems(m), 1);
    for (std::size_t i = 0; i < bad.size(); ++i) EXPECT_EQ(GetMenu(short(501 + i)), nullptr) << i;
}

// Item properties: kept per creator and tag, copied in and out; a short
// buffer gets what fits; a missing one, a missing item, nil data say so.
TEST_F(MenuManager, ItemPropertiesByCreatorAndTag) {
    MenuRef m = NewMenu(700, Str255("Props"));
    AppendMenuItemText(m, Str255("one"));
    const UInt8 data[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(SetMenuItemProperty(m, 1, FourCC("PXVN"), FourCC("fss "), 5, data), noErr);
    EXPECT_EQ(SetMenuItemProperty(m, 1, FourCC("PXVN"), FourCC("othr"), 1, data + 4), noErr);
    UInt8 out[8] = {};
    UInt32 size = 0;
    EXPECT_EQ(GetMenuItemProperty(m, 1, FourCC("PXVN"), FourCC("fss "), 8, &size, out), noErr);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(std::vector<UInt8>(out, out + 5), std::vector<UInt8>(data, data + 5));
    UInt8 small[2] = {};
    EXPECT_EQ(GetMenuItemProperty(m, 1, FourCC("PXVN"), FourCC("fss "), 2, &size, small), noErr);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(small[1], 2);
    EXPECT_EQ(GetMenuItemProperty(m, 1, FourCC("PXVN"), FourCC("othr"), 8, &size, out), noErr);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(GetMenuItemProperty(m, 1, FourCC("XXXX"), FourCC("fss "), 8, &size, out), menuPropertyNotFoundErr);
    EXPECT_EQ(size, 0u);
    EXPECT_NE(GetMenuItemProperty(m, 2, FourCC("PXVN"), FourCC("fss "), 8, &size, out), noErr);
    EXPECT_EQ(SetMenuItemProperty(m, 1, FourCC("PXVN"), FourCC("fss "), 3, nullptr), paramErr);
    DisposeMenu(m);
}

}  // namespace
