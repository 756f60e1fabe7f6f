#include "prefs/ExternalEditorMenu.h"

#include "foundation/Aliases.h"
#include "foundation/MenuHelpers.h"
#include "prefs/FolderRecord.h"
#include "records/Globals.h"

namespace pv::prefs {

namespace {
constexpr MenuID kUtilitiesMenu = 133;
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
        SetMenuItemRefCon(menu, SInt16(CountMenuItems(menu)), UInt32(slot));
    }
    return SInt16(CountMenuItems(menu));
}

}  // namespace pv::prefs

void Updatefiltermenu() {
    MenuRef menu = G_externalhdl;
    if (pv::prefs::BuildExternalEditorMenu(menu) > 0 && !GetMenuHandle(GetMenuID(menu)))
        InsertMenu(menu, pv::prefs::kUtilitiesMenu);
}
