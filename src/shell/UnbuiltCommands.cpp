/*
 * Takes the item's text from the menu, cuts trailing ellipses and passes the rest to
 * Befehlnichtverfuegbar as the command's name.
 */
#include "shell/UnbuiltCommands.h"

#include <string>

#include "foundation/Alerts.h"
#include "platform/ui/Menus.h"

void Menuebefehlnichtverfuegbar(SInt16 menuId, SInt16 item) {
    Str255 text;
    // A missing menu or an item out of range leaves text empty, so the fallback name is used.
    if (MenuRef menu = GetMenuHandle(menuId); menu && item >= 1 && item <= CountMenuItems(menu))
        GetMenuItemText(menu, MenuItemIndex(item), text);
    std::string name = text.str();
    // "Save for Web…" is named without its ellipsis (Mac Roman 0xC9 or "...").
    if (!name.empty() && UInt8(name.back()) == 0xC9) name.pop_back();
    while (name.size() >= 3 && name.compare(name.size() - 3, 3, "...") == 0) name.resize(name.size() - 3);
    if (name.empty()) name = "This command";
    Befehlnichtverfuegbar(Str255(name));
}
