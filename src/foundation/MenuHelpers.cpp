// Menu helpers and dynamic menu ids.
#include "foundation/MenuHelpers.h"

#include <array>

#include "bridges/PrvMenus.h"
#include "foundation/Alerts.h"
#include "foundation/Messages.h"
#include "foundation/Utilities.h"
#include "platform/corefoundation/CFString.h"
#include "records/Globals.h"

namespace {

// Wraps Menu Manager calls for items, submenus and whole menus, and hands out ids for menus made
// at run time. Functions that take a menu id look it up in the menu list, so they act only on
// menus already inserted there. Hmenuholen and Hmenufreigeben belong together for resource menus
// and the shared font menu. Pvcreatenewmenu and Pvdisposemenu do the same for pool menus, and both
// rely on one table of used ids that has no lock.
constexpr SInt16 kMessageMenuMissing = 33;
constexpr SInt16 kFirstReportedMenuID = 200;

// Slot i stands for menu id 4711 + i. The table is created at the first call with every slot free.
std::array<bool, kLocalMenuCount>& LocalMenuSlots() {
    static std::array<bool, kLocalMenuCount> used{};
    return used;
}

}  // namespace

// ---- By menu id

void Meintragstatus(SInt16 menuID, SInt16 item, bool enabled) {
    if (item < 0) return;
    Prvenabledisablemenu(GetMenuHandle(menuID), item, enabled);
}

void Meintraghaekchen(SInt16 menuID, SInt16 item, bool checked) {
    if (item < 0) return;
    Prvcheckmenu(GetMenuHandle(menuID), item, checked);
}

void Meintragtext(SInt16 menuID, SInt16 item, const Str255& text) {
    MenuRef menu = GetMenuHandle(menuID);
    if (!menu || item < 0) return;
    Str255 now;
    GetMenuItemText(menu, MenuItemIndex(item), now);
    if (now == text) return;
    SetMenuItemText(menu, MenuItemIndex(item), text);
}

void Meintragtextnr(SInt16 menuID, SInt16 item, SInt16 n) {
    if (item < 0) return;
    Str255 text;
    Stringholen(n, text);
    Meintragtext(menuID, item, text);
}

void Menueintraguntermenuesetzen(SInt16 menuID, SInt16 item, SInt16 submenuID) {
    MenuRef menu = GetMenuHandle(menuID);
    if (!menu || item < 0) return;
    SetMenuItemHierarchicalID(menu, item, submenuID);
}

// ---- By menu reference

void Pvappendmenu(MenuRef menu, const Str255& text) {
    if (!menu) return;
    // Only the exact text "-" becomes a separator; a text such as "-5" takes the literal path
    // below.
    if (text == "-") {
        AppendMenu(menu, Str255("-"));
        return;
    }
    // A placeholder first, then the text through the item-text call, so that
    // the metacharacters of AppendMenu show as they are.
    AppendMenu(menu, Str255("x"));
    // The placeholder was appended last, so the item count is its number: in a menu that had 4
    // items it is item 5.
    SetMenuItemText(menu, CountMenuItems(menu), text);
}

void Meintrageinfuegen(MenuRef menu, SInt16 after, const Str255& text) {
    if (!menu || after < 0) return;
    // An `after` past the end inserts at the end.
    const SInt16 at = std::min<SInt16>(after, SInt16(CountMenuItems(menu)));
    // A blank goes in first because InsertMenuItem interprets metacharacters. With 3 items and
    // `after` 9, `at` is 3 and the new item is number 4; with `after` 0 it becomes item 1.
    InsertMenuItem(menu, Str255(" "), at);
    SetMenuItemText(menu, MenuItemIndex(at + 1), text);
}

SInt16 Prvgetmenuid(MenuRef menu) { return GetMenuID(menu); }

SInt16 Prvgetmenuwidth(MenuRef menu) { return GetMenuWidth(menu); }

void Prvcheckmenu(MenuRef menu, SInt16 item, bool checked) {
    if (!menu || item < 0) return;
    CheckMenuItem(menu, MenuItemIndex(item), checked);
}

void Prvenabledisablemenu(MenuRef menu, SInt16 item, bool enabled) {
    if (enabled)
        PrvEnableMenuItem(menu, item);
    else
        PrvDisableMenuItem(menu, item);
}

// Deletes item 1 until none is left, because the items behind it move up after each deletion.
void Prvallemenueeintraegeloeschen(MenuRef menu) {
    if (!menu) return;
    while (CountMenuItems(menu) > 0) DeleteMenuItem(menu, 1);
}

void Prvinsertmenuitemfromhfsstr(MenuRef menu, SInt16 after, const HFSUniStr255& name) {
    if (!menu || after < 0) return;
    const SInt16 at = std::min<SInt16>(after, SInt16(CountMenuItems(menu)));
    InsertMenuItem(menu, Str255(" "), at);
    // The name holds at most 255 characters, so the cap keeps a larger length field from reading
    // past the array.
    const CFIndex length = std::min<CFIndex>(name.length, 255);
    CFStringRef text = CFStringCreateWithCharacters(nullptr, name.unicode, length);
    if (!text) return;
    SetMenuItemTextWithCFString(menu, MenuItemIndex(at + 1), text);
    CFRelease(text);
}

void Appendstringtomenu(SInt16 n, MenuRef menu) {
    Str255 text;
    Stringholen(n, text);
    Pvappendmenu(menu, text);
}

// ---- Menus from resources

bool Hmenuholen(SInt16 menuID, MenuRef& menu) {
    if (menuID == kFontMenuID) {
        if (!G_fontmenuhdl) {
            // Building the font list changes the cursor, so the current shape is kept and put back
            // afterwards. A negative shape cannot be put back and is replaced by kMausformPfeil.
            const SInt16 shape = G_mausform;
            Mausformsetzen(kMausformUhr);
            G_fontmenuhdl = NewMenu(kFontMenuID, Str255(""));
            AppendResMenu(G_fontmenuhdl, kFONTResType);
            Mausformsetzen(shape >= 0 ? shape : SInt16(kMausformPfeil));
        }
        menu = G_fontmenuhdl;
    } else {
        menu = GetMenu(menuID);
        if (!menu && menuID >= kFirstReportedMenuID) ALRTOK(kMessageMenuMissing, Str255(), Str255(), 0);
    }
    if (!menu) return false;
    // Without this step GetMenuHandle would not find the menu, and the functions that take a menu
    // id would have no effect on it.
    InsertMenu(menu, hierMenu);
    return true;
}

void Hmenufreigeben(MenuRef menu) {
    if (!menu) return;
    const MenuID id = GetMenuID(menu);
    // Only this menu leaves the list, not another one with the same id.
    if (GetMenuHandle(id) == menu) DeleteMenu(id);
    if (menu == G_fontmenuhdl) return;  // the font menu is kept for the next fetch
    DisposeMenu(menu);
}

// ---- Dynamic menu ids

void Pvinitlocalmenuarr() { LocalMenuSlots().fill(false); }

// Searches from the bottom, so with 4711 and 4712 taken the answer is 4713. The slot is marked
// here, before a menu exists; a caller that makes no menu must free the slot itself.
SInt32 Pvgetfreemenuid() {
    auto& used = LocalMenuSlots();
    for (SInt32 i = 0; i < kLocalMenuCount; ++i) {
        if (used[std::size_t(i)]) continue;
        used[std::size_t(i)] = true;
        return kFirstLocalMenuID + i;
    }
    return -1;
}

MenuRef Pvcreatenewmenu(bool insert, const Str255& title) {
    const SInt32 id = Pvgetfreemenuid();
    if (id < 0) return nullptr;
    MenuRef menu = NewMenu(MenuID(id), title);
    if (!menu) {
        // No menu carries the id, so it goes back to the pool; otherwise each failure would use up
        // one of the 1000 slots.
        LocalMenuSlots()[std::size_t(id - kFirstLocalMenuID)] = false;
        return nullptr;
    }
    if (insert) InsertMenu(menu, hierMenu);
    return menu;
}

void Pvdisposemenu(MenuRef& menu) {
    if (!menu) return;
    // The id must be read while the menu still exists; both the slot and the list entry are found
    // through it.
    const SInt32 id = GetMenuID(menu);
    // A menu with an id outside 4711 to 5710 has no slot. It is still removed and disposed of, but
    // the table stays untouched.
    if (id >= kFirstLocalMenuID && id < kFirstLocalMenuID + kLocalMenuCount)
        LocalMenuSlots()[std::size_t(id - kFirstLocalMenuID)] = false;
    if (GetMenuHandle(MenuID(id)) == menu) DeleteMenu(MenuID(id));
    DisposeMenu(menu);
    menu = nullptr;
}
