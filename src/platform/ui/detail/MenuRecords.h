// Internal state of the Menu Manager: the menu records, the menu list and the
// metrics shared by the menu bar, the pulled-down menus and the test driver.
// All of it belongs to the main thread.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/IconRefs.h"
#include "platform/ui/Menus.h"

namespace pv::ui::detail {

struct MenuItemRec {
    std::string text;  // Mac Roman bytes, at most 255
    // The text as UTF-8 when it was set as a string with characters that Mac
    // Roman lacks (file names of any script): the item shows it; empty
    // otherwise. Setting the Mac Roman text clears it.
    std::string unicode;
    UInt8 icon = 0;
    UInt8 cmd = 0;   // command character; hMenuCmd when the item has a submenu
    UInt8 mark = 0;  // mark character
    Style style = normal;
    bool enabled = true;
    MenuID submenu = 0;  // 0: none
    MenuCommand command = 0;
    SInt16 fontID = 0;  // 0: the menu's font (the system font)
    UInt8 modifiers = kMenuNoModifiers;
    SInt16 glyph = 0;  // key glyph shown instead of the command character; 0: none
    UInt32 refCon = 0;
    MenuItemAttributes attributes = 0;  // hidden, separator, ignore-meta …
    std::map<std::pair<OSType, OSType>, std::vector<UInt8>> properties;  // by creator and tag
};

constexpr UInt32 kMenuMagic = 0x4D454E55;  // 'MENU'

}  // namespace pv::ui::detail

struct OpaqueMenuRef {
    UInt32 magic = pv::ui::detail::kMenuMagic;
    MenuID id = 0;
    std::string title;  // Mac Roman bytes, at most 255
    std::vector<pv::ui::detail::MenuItemRec> items;
    bool enabled = true;  // the whole-menu bit (item 0)
    MenuAttributes attributes = 0;
    SInt16 fixedWidth = 0;  // SetMenuWidth; 0: computed from the items
    bool fromResource = false;
    short resourceID = 0;
    IconRef titleIcon = nullptr;  // shown in the bar in place of the title's text
};

namespace pv::ui::detail {

// ---- Records (Menus.cpp)
bool ValidMenu(MenuRef m);
// The item record of a valid menu; nil when the item does not exist.
MenuItemRec* ItemOf(MenuRef m, int item);
// A separator line: the text "-" or the separator attribute.
bool IsSeparator(const MenuItemRec& item);
bool IsHidden(const MenuItemRec& item);
// GetMenu reads every resource menu anew from now on (the reset of the tests).
void ForgetResourceMenus();

// ---- The menu list (MenuBar.cpp)
struct MenuList {
    std::vector<MenuRef> bar;   // left to right
    std::vector<MenuRef> hier;  // submenus and popups
    MenuID hilited = 0;
    bool visible = true;
};
MenuList& Menus();
// Takes a menu being disposed out of the menu list and out of open menus.
void ForgetMenu(MenuRef m);
// The menu with the id in the menu list (bar first), nil when none.
MenuRef FindListedMenu(MenuID id);
// The submenu an item leads to (in the menu list), nil when none.
MenuRef SubmenuOf(const MenuItemRec& it);
// Marks the menu bar strip for repainting and puts the bar painter in place.
void MenuBarChanged();
// A menu's contents changed: the bar strip and an open menu are repainted.
void MenuChanged(MenuRef m);
// Title rectangles of the bar menus, global (index as in Menus().bar).
Rect BarTitleRect(std::size_t index);
// The bar menu that leads to the menu (the menu itself when it is in the bar,
// else a bar menu from which it is reachable through enabled or disabled
// parent items); nil when none. `path` receives the (menu, item) steps from
// the bar menu down to the menu's parent item.
struct MenuStep {
    MenuRef menu;
    int item;
};
MenuRef BarRootOf(MenuRef m, std::vector<MenuStep>* path);
// The menus reachable from the bar through enabled parent items of enabled
// menus, bar menus first (the ones MenuKey searches).
std::vector<MenuRef> ReachableEnabledMenus();

// ---- Metrics (MenuTracking.cpp)
constexpr short kMenuTextSize = 12;
constexpr short kItemHeight = 18;
constexpr short kSeparatorHeight = 9;
constexpr short kMarkColumn = 18;
constexpr short kRightPadding = 12;
constexpr short kCommandGap = 24;
constexpr short kArrowColumn = 18;
constexpr short kTitlePadding = 9;
constexpr short kBarStart = 8;

// Width of Mac Roman text in a font, size and style.
short MenuTextWidth(std::string_view text, short font, Style face);
// What an item shows when it is not its Mac Roman text as it stands: its
// Unicode text, or its text with each stand-in file name in it replaced by
// the file's real name (UTF-8); empty otherwise.
std::string ShownUtf8(const MenuItemRec& item);
// The width of what the item shows.
short MenuItemTextWidth(const MenuItemRec& item, short font, Style face);
short ItemHeightOf(const MenuItemRec& item);
// Which items of a menu take room when it is drawn (index 0 is item 1): not
// hidden items, submenu items whose submenu exists and shows an item, and
// separators between two shown items (none at the start, at the end or
// twice in a row once hidden items are left out).
std::vector<bool> ShownItems(MenuRef m);
// The height an item takes in its menu: 0 when it is not shown.
short ShownItemHeight(MenuRef m, const std::vector<bool>& shown, int item);
// The text that names an item's command key ("Ctrl+C"); empty when none.
std::string CommandKeyText(const MenuItemRec& item);
// Width and height of a menu's pulled-down box (without its frame).
short MenuContentWidth(MenuRef m);
short MenuContentHeight(MenuRef m);
// The box of a menu whose top-left corner is wanted at the point, moved onto
// the screen (global).
Rect PlaceMenu(MenuRef m, Point topLeft);
// The box of a bar menu pulled down below its title.
Rect PullDownRect(MenuRef m, const Rect& title);
// The box of a submenu opened from the item whose box (global) is given,
// beside the parent menu's box.
Rect SubmenuRect(MenuRef sub, const Rect& parentBox, const Rect& parentItem);
// The box of an item inside a menu's box (empty for a missing or hidden item).
Rect ItemRect(MenuRef m, const Rect& box, int item);
// The item under a point inside the box (0 none).
int ItemAt(MenuRef m, const Rect& box, Point pt);
// Repaints the open menus' area.
void InvalOpenMenus();
// Closes an open menu that is going away (and the ones opened from it).
void ForgetOpenMenu(MenuRef m);
// Ends any tracking state and removes the tracking observer (tests).
void ResetTracking();

// The menus' layout for scripts that drive the program on a display: with
// the environment variable PIXVANE_MENU_LAYOUT naming a file, each new
// layout of the bar's titles and of every menu that opens is appended to it,
// one line per title or shown item: "bar", an empty field, the title, and
// the centre's x and y; or "menu", the menu's title, the item's text, x, y
// (UTF-8, tab-separated, screen coordinates). Separators are left out.
void RecordBarLayout();
void RecordMenuLayout(MenuRef m, const Rect& box);

}  // namespace pv::ui::detail
