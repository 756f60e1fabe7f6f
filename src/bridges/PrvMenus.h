// Nil-tolerant wrappers of the service layer around the Menu Manager.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/Menus.h"

// Enables (disables) the item; item 0 is the whole menu. A nil menu is ignored.
void PrvEnableMenuItem(MenuRef menu, SInt16 item);
void PrvDisableMenuItem(MenuRef menu, SInt16 item);
// The number of items; 0 for a nil menu.
SInt32 PrvCountMenuItems(MenuRef menu);
// With the flag set, shows every item from firstItem to the last in the font
// whose name is the item's text; with it clear, resets those items to the
// system font (font id 0). A nil menu is ignored.
void PrvSetFontMenuItemFonts(MenuRef menu, bool flag, SInt16 firstItem);
