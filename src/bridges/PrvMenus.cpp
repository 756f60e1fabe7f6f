// Menu wrappers of the service layer.
#include "bridges/PrvMenus.h"

#include "platform/quickdraw/QuickDraw.h"

void PrvEnableMenuItem(MenuRef menu, SInt16 item) {
    if (menu && item >= 0) EnableMenuItem(menu, MenuItemIndex(item));
}

void PrvDisableMenuItem(MenuRef menu, SInt16 item) {
    if (menu && item >= 0) DisableMenuItem(menu, MenuItemIndex(item));
}

SInt32 PrvCountMenuItems(MenuRef menu) { return menu ? SInt32(CountMenuItems(menu)) : 0; }

void PrvSetFontMenuItemFonts(MenuRef menu, bool flag, SInt16 firstItem) {
    if (!menu) return;
    const SInt32 count = PrvCountMenuItems(menu);
    for (SInt32 item = firstItem < 1 ? 1 : firstItem; item <= count; ++item) {
        SInt16 font = 0;  // the system font
        if (flag) {
            Str255 name;
            GetMenuItemText(menu, MenuItemIndex(item), name);
            GetFNum(name, &font);
        }
        SetMenuItemFontID(menu, SInt16(item), font);
    }
}
