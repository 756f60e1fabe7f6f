// The application's menu bar: the full and the short bar, the one-time
// adaptation of the application menus, submenus, command keys and modifiers,
// the run-time menus, the text tool's font menu and the menu resources.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/MenuHelpers.h"
#include "platform/resources/Resources.h"
#include "platform/resources/detail/ForkFormat.h"
#include "platform/text/TextUtils.h"
#include "records/OpenFormatPopup.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Menus.h"
#include "platform/ui/detail/MenuRecords.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "shell/MenuBar.h"

namespace {

long Id(MenuID menu, int item) { return (long(menu) << 16) | item; }

bool InBar(MenuID id) {
    const Rect r = pv::ui::detail::MenuTitleRect(id);
    return !EmptyRect(&r);
}

std::string ItemText(MenuRef m, int item) {
    Str255 t;
    GetMenuItemText(m, MenuItemIndex(item), t);
    return t.str();
}

// The menu ids of the bar, left to right.
std::vector<MenuID> BarIds() {
    std::vector<MenuID> ids;
    for (MenuID id = 1; id < 6000; ++id)
        if (InBar(id)) ids.push_back(id);
    return ids;
}

// Bar order by title position.
std::vector<MenuID> BarOrder() {
    std::vector<MenuID> ids = BarIds();
    std::sort(ids.begin(), ids.end(), [](MenuID a, MenuID b) {
        return pv::ui::detail::MenuTitleRect(a).left < pv::ui::detail::MenuTitleRect(b).left;
    });
    return ids;
}

class MenuBar : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::detail::ResetMenus();
        G_fontmenuhdl = nullptr;
        G_scriptaktiv = true;  // a reported message lands in the script result
        saved_ = *G_origingParameterPtr;
        G_origingParameterPtr->Showallmenuitems = 1;
        G_origingParameterPtr->Displayshowscriptmenu = 0;
        G_origingParameterPtr->Displaytogglepreferenceshortcut = 0;
        G_Language = 0;
    }
    void TearDown() override {
        *G_origingParameterPtr = saved_;
        G_scriptaktiv = false;
        G_ScriptResultStr.clear();
        G_scriptfehler = 0;
        ClearMenuBar();
        pv::ui::detail::ResetMenus();
        pv::ui::driver::Reset();
        G_fonthiermenuhdl = nullptr;
        G_fontvisible = false;
        G_fontmenuhdl = nullptr;
    }
    Parameterrec saved_{};
};

TEST_F(MenuBar, SettingChoosesFullOrShortBarInOrder) {
    struct Case {
        UInt8 showAll;
        SInt32 scriptsInBar;
        std::vector<MenuID> bar;
    } cases[] = {
        {1, 0, {128, 160, 161, 162, 132, 133, 163, 499, 172}},
        {1, 1, {128, 160, 161, 162, 132, 133, 163, 499, 157, 172}},
        {0, 0, {128, 160, 141, 163, 499, 172}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.showAll) * 10 + c.scriptsInBar);
        pv::ui::detail::ResetMenus();
        G_origingParameterPtr->Showallmenuitems = c.showAll;
        G_origingParameterPtr->Displayshowscriptmenu = c.scriptsInBar;
        EXPECT_TRUE(Menueaufbauen(true));
        EXPECT_EQ(BarOrder(), c.bar);
        // Menus that are not in the bar are still reachable as submenus.
        EXPECT_NE(GetMenuHandle(kScriptsMenuID), nullptr);
        EXPECT_NE(GetMenuHandle(kAcquireMenuID), nullptr);
        EXPECT_EQ(GetMenuHandle(kAcquireMenuID), G_scannenmenuhdl);
        EXPECT_NE(G_externalhdl, nullptr);
        EXPECT_EQ(GetMenuHandle(kExternalEditorsMenuID), nullptr);  // loaded, not inserted
    }
}

TEST_F(MenuBar, FirstBuildAdaptsMenusOnceAndRebuildKeepsTheLayout) {
    ASSERT_TRUE(Menueaufbauen(true));
    MenuRef file = GetMenuHandle(kFileMenuID);
    MenuRef edit = GetMenuHandle(kEditMenuID);
    MenuRef window = GetMenuHandle(kWindowMenuID);
    ASSERT_TRUE(file && edit && window);
    const UInt16 fileCount = CountMenuItems(file), editCount = CountMenuItems(edit),
                 windowCount = CountMenuItems(window);
    EXPECT_EQ(fileCount, 38);  // Quit and its separator removed
    EXPECT_EQ(editCount, 31);  // Preferences removed, one item inserted after 19
    EXPECT_EQ(windowCount, 24);
    EXPECT_FALSE(ItemText(window, 1).empty());
    EXPECT_FALSE(ItemText(edit, 20).empty());
    EXPECT_EQ(ItemText(edit, 22), "Trim");
    EXPECT_EQ(ItemText(window, 5), "Cascade from Top Left");
    EXPECT_EQ(ItemText(window, 2), "-");
    EXPECT_EQ(ItemText(window, 4), "-");
    MenuItemAttributes attrs = 0;
    for (int item : {4, 5, 22, 23}) {
        GetMenuItemAttributes(file, MenuItemIndex(item), &attrs);
        EXPECT_TRUE(attrs & kMenuItemAttrDynamic) << item;
    }

    // The setting changes: the dispatch clears the bar and rebuilds it.
    for (UInt8 showAll : {0, 1}) {
        G_origingParameterPtr->Showallmenuitems = showAll;
        ClearMenuBar();
        EXPECT_TRUE(Menueaufbauen(false));
        EXPECT_EQ(CountMenuItems(GetMenuHandle(kFileMenuID)), fileCount);
        EXPECT_EQ(CountMenuItems(GetMenuHandle(kWindowMenuID)), windowCount);
        EXPECT_EQ(GetMenuHandle(kPrefsSubmenuID) != nullptr, true);
        if (showAll) {
            EXPECT_EQ(CountMenuItems(GetMenuHandle(kEditMenuID)), editCount);
        }
        EXPECT_EQ(GetMenuHandle(kFormatNormalMenuID), G_formatnormalhdl);
        EXPECT_NE(G_formathdl, nullptr);
    }
}

TEST_F(MenuBar, SubmenusAreAttachedAndLoaded) {
    ASSERT_TRUE(Menueaufbauen(true));
    struct Attach {
        MenuID parent;
        SInt16 item;
        MenuID sub;
    } attached[] = {
        {160, 1, 149}, {160, 3, 146}, {160, 6, 145}, {160, 7, 196}, {161, 5, 167}, {161, 6, 168},
        {161, 7, 171}, {161, 9, 197}, {161, 26, 150}, {162, 1, 164}, {162, 16, 198}, {128, 3, 174},
    };
    for (const Attach& a : attached) {
        MenuID sub = 0;
        GetMenuItemHierarchicalID(GetMenuHandle(a.parent), a.item, &sub);
        EXPECT_EQ(sub, a.sub) << a.parent << "/" << a.item;
        EXPECT_NE(GetMenuHandle(a.sub), nullptr) << a.sub;
    }
    for (MenuID id : {131, 137, 138, 139, 140, 142, 144, 147, 148, 165, 166, 169, 173, 199, 201, 202, 1570})
        EXPECT_NE(GetMenuHandle(id), nullptr) << id;
    // Help item 3 is hidden outside the French localisation.
    MenuItemAttributes attrs = 0;
    GetMenuItemAttributes(GetMenuHandle(kHelpMenuID), 3, &attrs);
    EXPECT_TRUE(attrs & kMenuItemAttrHidden);
    // The GPS menu has its fifteen items.
    EXPECT_EQ(CountMenuItems(GetMenuHandle(kGPSMenuID)), 15);
}

TEST_F(MenuBar, CommandKeysAnswerThroughMenuKey) {
    ASSERT_TRUE(Menueaufbauen(true));
    struct Key {
        CharParameter ch;
        long expected;
    } keys[] = {
        {'O', Id(160, 2)}, {'S', Id(160, 12)}, {'W', Id(160, 8)},  {'Q', 0},  // Quit posts the quit event
        {'Z', Id(161, 1)}, {'x', Id(161, 4)},  {'C', Id(167, 1)},  {'V', Id(168, 1)},
        {'M', Id(163, 1)}, {'N', Id(149, 1)},  {'F', Id(197, 1)},
    };
    for (const Key& k : keys) EXPECT_EQ(MenuKey(k.ch), k.expected) << char(k.ch);
    // Keys and modifiers that the resources cannot express.
    struct Mod {
        MenuID menu;
        SInt16 item;
        CharParameter ch;
        UInt8 modifiers;
    } mods[] = {
        {163, 5, '1', kMenuShiftModifier},
        {163, 6, '1', kMenuShiftModifier | kMenuOptionModifier},
        {163, 11, '4', kMenuShiftModifier},
        {198, 1, 'A', kMenuControlModifier | kMenuNoCommandModifier},
        {139, 2, 'V', kMenuControlModifier | kMenuNoCommandModifier},
        {144, 2, '1', kMenuOptionModifier},
        {171, 1, 23, 0},
        {163, 13, 9, 0},
        {131, 4, 106, 0},
        {150, 2, 98, 0},
    };
    for (const Mod& m : mods) {
        MenuRef menu = GetMenuHandle(m.menu);
        CharParameter ch = 0;
        UInt8 modifiers = 0xFF;
        GetItemCmd(menu, MenuItemIndex(m.item), &ch);
        GetMenuItemModifiers(menu, m.item, &modifiers);
        EXPECT_EQ(ch, m.ch) << m.menu << "/" << m.item;
        EXPECT_EQ(modifiers, m.modifiers) << m.menu << "/" << m.item;
    }
}

// Items whose command key is no character (an arrow, a page key, Tab,
// Backspace) show the key's name, not the letter with the same code.
TEST_F(MenuBar, GlyphKeysShowTheKeysName) {
    ASSERT_TRUE(Menueaufbauen(true));
    struct Shown {
        MenuID menu;
        SInt16 item;
        const char* text;
    } shown[] = {
        {150, 1, "Ctrl+Page Down"}, {150, 2, "Ctrl+Page Up"}, {150, 5, "Ctrl+Right"}, {150, 6, "Ctrl+Left"},
        {163, 13, "Ctrl+Tab"},      {171, 1, "Ctrl+Backspace"}, {131, 3, "Ctrl+Up"},  {131, 4, "Ctrl+Down"},
        {160, 2, "Ctrl+O"},  // a character key keeps its letter
    };
    for (const Shown& k : shown) {
        MenuRef menu = GetMenuHandle(k.menu);
        ASSERT_NE(menu, nullptr) << k.menu;
        EXPECT_EQ(pv::ui::detail::CommandKeyText(menu->items.at(std::size_t(k.item - 1))), k.text)
            << k.menu << "/" << k.item;
    }
}

TEST_F(MenuBar, PreferenceShortcutToggleSwapsModifiers) {
    for (SInt32 toggled : {0, 1}) {
        SCOPED_TRACE(toggled);
        pv::ui::detail::ResetMenus();
        G_origingParameterPtr->Displaytogglepreferenceshortcut = toggled;
        ASSERT_TRUE(Menueaufbauen(true));
        MenuRef prefs = GetMenuHandle(kPrefsSubmenuID);
        UInt8 m1 = 0xFF, m2 = 0xFF;
        GetMenuItemModifiers(prefs, 1, &m1);
        GetMenuItemModifiers(prefs, 2, &m2);
        EXPECT_EQ(m1, toggled ? kMenuShiftModifier : 0);
        EXPECT_EQ(m2, toggled ? 0 : kMenuShiftModifier);
        EventRecord plain{};
        plain.what = keyDown;
        plain.message = ';';
        plain.modifiers = cmdKey;
        EXPECT_EQ(MenuEvent(&plain), UInt32(Id(kPrefsSubmenuID, toggled ? 2 : 1)));
    }
}

TEST_F(MenuBar, PreferencesAndQuitCommandsAreFound) {
    ASSERT_TRUE(Menueaufbauen(true));
    for (MenuCommand command : {kHICommandPreferences, kHICommandQuit}) {
        MenuRef menu = nullptr;
        MenuItemIndex item = 0;
        ASSERT_EQ(GetIndMenuItemWithCommandID(nullptr, command, 1, &menu, &item), noErr);
        EXPECT_EQ(GetMenuID(menu), kAppMenuID);
        EXPECT_EQ(item, command == kHICommandQuit ? kAppQuitItem : kAppPreferencesItem);
        EXPECT_TRUE(IsMenuCommandEnabled(nullptr, command));
    }
}

TEST_F(MenuBar, FontMenuIsShownOnceAndHiddenAgain) {
    ASSERT_TRUE(Menueaufbauen(true));
    Hidefontmenu();  // not shown: nothing happens
    EXPECT_FALSE(G_fontvisible);
    Showfontmenu();
    Showfontmenu();
    ASSERT_NE(G_fonthiermenuhdl, nullptr);
    EXPECT_TRUE(G_fontvisible);
    std::vector<MenuID> bar = BarOrder();
    EXPECT_EQ(std::count(bar.begin(), bar.end(), kTextFontMenuID), 1);
    auto at = std::find(bar.begin(), bar.end(), kTextFontMenuID);
    ASSERT_NE(at, bar.end());
    EXPECT_EQ(*(at + 1), kImageMenuID);
    Hidefontmenu();
    EXPECT_FALSE(G_fontvisible);
    EXPECT_FALSE(InBar(kTextFontMenuID));
    EXPECT_NE(G_fonthiermenuhdl, nullptr);  // kept for the next time
    // A new build forgets it.
    ClearMenuBar();
    Menueaufbauen(false);
    EXPECT_EQ(G_fonthiermenuhdl, nullptr);
    EXPECT_FALSE(G_fontvisible);
}

TEST_F(MenuBar, EveryMenuResourceHasItems) {
    const short n = CountResources(kMENUResType);
    ASSERT_GT(n, 30);
    for (short i = 1; i <= n; ++i) {
        Handle h = GetIndResource(kMENUResType, i);
        ASSERT_NE(h, nullptr);
        ResID id = 0;
        ResType type = 0;
        Str255 name;
        GetResInfo(h, &id, &type, name);
        MenuRef m = GetMenu(id);
        ASSERT_NE(m, nullptr) << id;
        // The recent-item menus are filled by the enabling pass from the
        // stored lists; they start empty so that the first pass fills them.
        // The IPTC dialog's font popup (1427) is filled with the fonts when
        // the dialog opens, as are the date stamp's and the page settings'
        // font popups (31010, 31020, 31022), the download options' rename
        // patterns and IPTC templates (31015, 31016) with the files of their
        // support folders, the e-mail dialog's font and action-set popups
        // (31182, 31183), the catalog settings' font popup (31254), the
        // contact sheet options' font popup (31660) and the movie settings'
        // font popup (31242); the font popups of the
        // preferences pages (31481, 31483, 31484, 31486, 31487, 31502) too.
        const bool pageFonts = id == 31481 || id == 31483 || id == 31484 || id == 31486 || id == 31487 ||
                              id == 31502;
        if (id == 145 || id == 146 || id == 1427 || id == 31010 || id == 31015 || id == 31016 || id == 31020 ||
            id == 31022 || id == 31182 || id == 31183 || id == 31254 || id == 31242 || id == 31660 || pageFonts)
            EXPECT_EQ(CountMenuItems(m), 0) << id;
        else EXPECT_GT(CountMenuItems(m), 0) << id;
    }
    for (short bar : {kFullMenuBarID, kShortMenuBarID}) EXPECT_NE(GetResource(kMBARResType, bar), nullptr) << bar;
}

// The texts of items whose command the dispatch fixes: each names what the
// item does. The submenus whose item number chooses an operation hold one
// item per operation.
TEST_F(MenuBar, ItemTextsNameTheirCommands) {
    ASSERT_TRUE(Menueaufbauen(true));
    struct Case {
        MenuID menu;
        int item;
        const char* text;
    };
    const Case cases[] = {
        {164, 1, "Reduce Colours"},      // the depth again with the reduction settings; depths for deep images
        {164, 2, "Grey to Red"},         {164, 13, "Variable Colour Depth\xC9"},
        {164, 14, "1 Bit"},              {164, 19, "32 Bits"},
        {164, 20, "Colour Reduction\xC9"},
        {173, 1, "2 Bits"},              {173, 2, "4 Bits"},  // 2 to the power of the item
        {173, 3, "8 Bits"},              {173, 4, "16 Bits"},
        {132, 3, "Gamma Correction\xC9"}, {132, 4, "Unsharp Mask\xC9"},
        {132, 19, "Repeat Image\xC9"},   // tiles the image (a dialog asks how often)
        {132, 21, "Effect\xC9"},         {132, 22, "Repeat Effect"},
        {132, 30, "Overlay Grid\xC9"},
        {140, 1, "Atkinson"},            {140, 2, "Floyd-Steinberg"},
        {144, 7, "Rotate Hues\xC9"},     // asks for the angle
        {499, 9, "Open Track Files in Folder\xC9"},
        {161, 28, "Show Grid"},          {161, 29, "Grid Options\xC9"},
        {161, 12, "Trim Selection"},     {161, 22, "Trim"},  // crops to the trimmed selection
        {161, 23, "Crop"},               {161, 24, "Crop Options\xC9"},
        // Save All with the flag: untitled images after the first take its
        // folder and format without a dialog.
        {160, 16, "Save All"},           {160, 17, "Save All into One Folder"},
        {160, 18, "Revert"},             {160, 40 - 2, "Environments"},  // Quit removed at the first build
        // The arrangements in the order of their kinds 0 to 6.
        {163, 5, "Cascade from Top Left"},       {163, 6, "Cascade from Bottom Right"},
        {163, 7, "Side by Side from the Left"},  {163, 8, "Side by Side from the Right"},
        {163, 9, "Stacked from the Top"},        {163, 10, "Stacked from the Bottom"},
        {163, 11, "Arrange in a Grid"},          {163, 13, "Next Window"},
        {163, 15, "Show Image Info"},            {163, 21, "Show Layers"},
        {163, 22, "Show Browser Preview"},       {163, 24, "Show Keywords"},
        {172, 1, "Pixvane Help"},                {172, 3, "Additional Documentation"},
        {172, 14, "Show Tooltips"},              {172, 16, "Check for Updates\xC9"},
    };
    for (const Case& c : cases) {
        MenuRef m = GetMenuHandle(c.menu);
        ASSERT_NE(m, nullptr) << c.menu;
        EXPECT_EQ(ItemText(m, c.item), c.text) << "menu " << c.menu << " item " << c.item;
    }
    // One item per operation: four depths, seven hue operations.
    EXPECT_EQ(CountMenuItems(GetMenuHandle(173)), 4);
    EXPECT_EQ(CountMenuItems(GetMenuHandle(144)), 7);
    // No item of the GPS menu reads like a progress message.
    MenuRef gps = GetMenuHandle(499);
    ASSERT_NE(gps, nullptr);
    for (int i = 1; i <= CountMenuItems(gps); ++i) EXPECT_EQ(ItemText(gps, i).find("Converting"), std::string::npos) << i;
}

}  // namespace

// The format popups list the formats sorted by name, each item mapped to its
// format number; an equal name goes before the ones already there. The
// order found by the binary search is the one that inserting each format in
// turn, item by item from the top, gives.
// The popup's formats (number and name, from item 3 on) against the list's:
// every format of the list is there once, named as its entry (the text after
// the five leading characters, up to a ';'), in the order that inserting
// them one by one gives (each before the first name it sorts before or is
// equal to).
void ExpectFormatsInInsertionOrder(bool extra) {
    SCOPED_TRACE(extra);
    MenuRef m = Filtermenueerzueinf(extra ? kFormatNormalMenuID : kFormatMenuID, extra);
    ASSERT_NE(m, nullptr);
    int last = int(CountMenuItems(m));
    if (extra) last -= 2;  // the separator and the extra entry
    ASSERT_GT(last, 100);
    std::vector<std::pair<SInt16, std::string>> built;  // format number, name
    for (int i = 3; i <= last; ++i) built.push_back({G_filtertransferarr[i], ItemText(m, i)});
    std::vector<std::pair<SInt16, std::string>> listed;
    for (SInt16 n = 3; n <= 212; ++n) {
        Str255 entry;
        GetIndString(entry, kFormatListID, n);
        std::string name = entry[0] > 5 ? std::string(entry.view().substr(5)) : std::string();
        name = name.substr(0, name.find(';'));
        if (!name.empty()) listed.push_back({n, name});
    }
    std::vector<std::pair<SInt16, std::string>> byNumber = built;
    std::sort(byNumber.begin(), byNumber.end());
    EXPECT_EQ(byNumber, listed);
    std::vector<std::pair<SInt16, std::string>> expected;
    for (const auto& entry : listed) {
        std::size_t pos = expected.size();
        for (std::size_t i = 0; i < expected.size(); ++i)
            if (CompareString(Str255(entry.second), Str255(expected[i].second), nullptr) <= 0) {
                pos = i;
                break;
            }
        expected.insert(expected.begin() + std::ptrdiff_t(pos), entry);
    }
    EXPECT_EQ(built, expected);
}

TEST_F(MenuBar, FormatPopupIsSortedLikeInsertingItemByItem) {
    for (const bool extra : {false, true}) ExpectFormatsInInsertionOrder(extra);

    // A list of the same length with twin names, names apart only in case or
    // marks, empty entries and entries without a name, put over the
    // program's own.
    std::vector<UInt8> list = {0, 214};
    const char* const names[] = {"TIFF", "tiff", "PNG", "TIFF", ("T\x8e" "FF"), "", "Tiff;tif", "PNG", "A", "TIFF "};
    for (int n = 1; n <= 214; ++n) {
        const std::string entry = n == 2 ? std::string("-") : n == 7 ? std::string("123") : "12345" + std::string(names[n % 10]);
        list.push_back(UInt8(entry.size()));
        list.insert(list.end(), entry.begin(), entry.end());
    }
    pv::res::detail::ForkTypeOut strs{FourCC("STR#"), {}};
    strs.resources.push_back({kFormatListID, 0, false, "", list});
    std::vector<UInt8> fork;
    ASSERT_EQ(pv::res::detail::WriteFork({strs}, 0, {}, fork), noErr);
    const ResFileRefNum ref = pv::res::OpenResourceBytes(fork, fsRdPerm);
    ASSERT_NE(ref, kResFileNotOpened);
    for (const bool extra : {false, true}) ExpectFormatsInInsertionOrder(extra);
    CloseResFile(ref);
    ExpectFormatsInInsertionOrder(false);
}

// A command-line start fills the popups' table without building them: the
// table is the one building both popups leaves (the open routines read it),
// and the popups are built at the first need, once.
TEST_F(MenuBar, TheFormatTableWithoutThePopupsIsTheOneThePopupsLeave) {
    std::fill(std::begin(G_filtertransferarr), std::end(G_filtertransferarr), SInt16(-1));
    G_formatnormalhdl = G_formathdl = nullptr;
    Formatpopupsbereitstellen();
    ASSERT_NE(G_formatnormalhdl, nullptr);
    ASSERT_NE(G_formathdl, nullptr);
    const MenuRef built = G_formathdl;
    Formatpopupsbereitstellen();
    EXPECT_EQ(G_formathdl, built);
    const std::vector<SInt16> withPopups(std::begin(G_filtertransferarr), std::end(G_filtertransferarr));
    ASSERT_EQ(withPopups[int(CountMenuItems(G_formatnormalhdl))], 214);

    std::fill(std::begin(G_filtertransferarr), std::end(G_filtertransferarr), SInt16(-1));
    Formattabellesetzen();
    EXPECT_EQ(std::vector<SInt16>(std::begin(G_filtertransferarr), std::end(G_filtertransferarr)), withPopups);
}
