/*
 * Empties a menu and refills it from the editor aliases in G_folderptr, skipping slots that hold
 * no alias or one that does not resolve. An item first gets the name from the resolved FSSpec and
 * then, if the lookup succeeds, the longer Unicode name in its place. Updatefiltermenu runs this
 * on G_externalhdl and puts that menu into the menu bar.
 */
#include "prefs/ExternalEditorMenu.h"

#include <algorithm>

#include "bridges/PrvFiles.h"
#include "foundation/Aliases.h"
#include "foundation/MenuHelpers.h"
#include "platform/corefoundation/CFString.h"
#include "platform/files/Files.h"
#include "platform/ui/Menus.h"
#include "prefs/FolderRecord.h"
#include "records/Globals.h"

namespace pv::prefs {

namespace {
constexpr MenuID kUtilitiesMenu = 133;
constexpr CFIndex kEditorNameLength = 63;
}  // namespace

SInt16 BuildExternalEditorMenu(MenuRef menu) {
    if (!menu) return 0;
    while (CountMenuItems(menu) > 0) DeleteMenuItem(menu, CountMenuItems(menu));
    for (SInt16 slot = 0; slot < kExternalEditorCount; ++slot) {
        AliasHandle alias = G_folderptr ? G_folderptr->Externaleditor[slot] : nullptr;
        FSSpec target{};
        if (!alias || pv::aliases::ResolveAliasHandle(alias, target) != noErr) continue;
        Str255 name;
        name.assign(Str63(target.name).view());
        Pvappendmenu(menu, name);
        const MenuItemIndex item = MenuItemIndex(CountMenuItems(menu));
        // The item shows the application's own name (at most 63 characters),
        // not the FSSpec's stand-in for a long or non-Roman one.
        HFSUniStr255 lang{};
        SInt32 da = 0;
        if (PrvGetLongName(target, lang, da, nullptr) == noErr && da && lang.length > 0) {
            CFIndex laenge = std::min<CFIndex>(lang.length, kEditorNameLength);
            // A 70-unit name is first cut to 63 units; if unit 62 is a high surrogate, its partner
            // is cut off, so the length drops to 62.
            if (laenge < lang.length && lang.unicode[laenge - 1] >= 0xD800 && lang.unicode[laenge - 1] < 0xDC00)
                --laenge;  // no half of a surrogate pair
            if (CFStringRef text = CFStringCreateWithCharacters(nullptr, lang.unicode, laenge)) {
                SetMenuItemTextWithCFString(menu, item, text);
                CFRelease(text);
            }
        }
        // With only slots 0 and 3 filled, items 1 and 2 carry the values 0 and 3.
        SetMenuItemRefCon(menu, SInt16(item), UInt32(slot));
    }
    return SInt16(CountMenuItems(menu));
}

}  // namespace pv::prefs

void Updatefiltermenu() {
    MenuRef menu = G_externalhdl;
    // The GetMenuHandle test keeps a later rebuild from inserting a menu the bar already holds.
    if (pv::prefs::BuildExternalEditorMenu(menu) > 0 && !GetMenuHandle(GetMenuID(menu)))
        InsertMenu(menu, pv::prefs::kUtilitiesMenu);
}
