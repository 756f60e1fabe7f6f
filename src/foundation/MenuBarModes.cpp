// The menu bar in full-screen display and during modal dialogs.
#include "foundation/MenuBarModes.h"

#include <iterator>

#include "bridges/PrvMenus.h"
#include "platform/ui/Menus.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"

namespace {

constexpr MenuID kApplicationMenu = 128;
constexpr MenuID kFileMenu = 160;
constexpr MenuID kEditMenu = 161;
constexpr MenuID kWindowMenu = 163;
constexpr MenuID kShortMenu = 141;  // stands for the full menus when not all items are shown
// The menus the program adds at run time: the GPS menu, the text tool's font
// menu and the plug-in filter menu. A modal dialog takes no menu choice of
// theirs, so they are disabled with the others; the main loop enables the
// filter menu again by the front window.
constexpr MenuID kRunTimeMenus[] = {499, 5011};
// The menus of the full menu bar that the short one replaces by menu 141.
constexpr MenuID kFullMenus[] = {161, 162, 132, 133, 157};
// Edit menu items that lose their submenus in the modal form, and the
// submenus they have otherwise.
constexpr MenuItemIndex kEditSubmenuItems[] = {5, 6, 7};
constexpr MenuID kEditSubmenus[] = {167, 168, 171};
constexpr CharParameter kEditModalKeys[] = {'C', 'V', ' '};
constexpr SInt16 kEditModalDisabled[] = {1, 4, 5, 6, 7, 9, 11, 12, 14, 16, 17, 22, 23, 24, 26, 28, 29, 31, 33};

bool ShowAllMenuItems() {
    return !G_origingParameterPtr || G_origingParameterPtr->Showallmenuitems != 0;
}

void SetWholeMenu(MenuID id, bool enabled) {
    MenuRef m = GetMenuHandle(id);
    if (enabled)
        PrvEnableMenuItem(m, 0);
    else
        PrvDisableMenuItem(m, 0);
}

// Items 1 and 2 of the application menu and its Preferences and Quit commands.
void SetApplicationMenu(bool enabled) {
    MenuRef m = GetMenuHandle(kApplicationMenu);
    for (SInt16 item : {1, 2}) {
        if (enabled)
            PrvEnableMenuItem(m, item);
        else
            PrvDisableMenuItem(m, item);
    }
    for (MenuCommand command : {kHICommandPreferences, kHICommandQuit}) {
        if (enabled)
            EnableMenuCommand(nullptr, command);
        else
            DisableMenuCommand(nullptr, command);
    }
}

}  // namespace

void Menuebalkenaus() { HideMenuBar(); }

void Menuebalkenan() { ShowMenuBar(); }

void MenuebalkenDeaktivieren() {
    HiliteMenu(0);
    SetWholeMenu(kFileMenu, false);
    SetWholeMenu(kWindowMenu, false);
    if (ShowAllMenuItems()) {
        for (MenuID id : kFullMenus) SetWholeMenu(id, false);
    } else {
        SetWholeMenu(kShortMenu, false);
    }
    for (MenuID id : kRunTimeMenus) SetWholeMenu(id, false);
    if (G_filterhdl) PrvDisableMenuItem(G_filterhdl, 0);
    SetApplicationMenu(false);
    DrawMenuBar();
}

void EditAktivieren() {
    MenuRef edit = GetMenuHandle(kEditMenu);
    PrvEnableMenuItem(edit, 0);
    for (SInt16 item : kEditModalDisabled) PrvDisableMenuItem(edit, item);
    if (edit) {
        for (std::size_t i = 0; i < std::size(kEditSubmenuItems); ++i) {
            const MenuItemIndex item = kEditSubmenuItems[i];
            SetMenuItemHierarchicalID(edit, SInt16(item), 0);
            SetItemCmd(edit, item, kEditModalKeys[i]);
            SetItemMark(edit, item, noMark);
        }
    }
    DrawMenuBar();
}

void MenuebalkenAktivieren() {
    SetWholeMenu(kFileMenu, true);
    SetWholeMenu(kWindowMenu, true);
    if (ShowAllMenuItems()) {
        for (MenuID id : kFullMenus) SetWholeMenu(id, true);
        if (MenuRef edit = GetMenuHandle(kEditMenu)) {
            for (std::size_t i = 0; i < std::size(kEditSubmenuItems); ++i) {
                const MenuItemIndex item = kEditSubmenuItems[i];
                SetItemCmd(edit, item, hMenuCmd);
                SetItemMark(edit, item, CharParameter(kEditSubmenus[i]));
                SetMenuItemHierarchicalID(edit, SInt16(item), kEditSubmenus[i]);
            }
        }
    } else {
        SetWholeMenu(kShortMenu, true);
    }
    for (MenuID id : kRunTimeMenus) SetWholeMenu(id, true);
    SetApplicationMenu(true);
    DrawMenuBar();
}

void Vollbildfensterutilities_init() {
    // The modules used here (the Menu Manager and the preferences) need no
    // initialising of their own.
}
