// The external-editor menu (menu 704): one item per editor chosen in the
// preferences whose alias still resolves, the item's reference number being
// the editor's slot, so that the menu command finds the application even
// when earlier slots are empty. The menu goes into the menu bar once it has
// an item.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/Menus.h"

// Rebuilds the external-editor menu.
void Updatefiltermenu();

namespace pv::prefs {
// Fills `menu` with the editors of the ten slots; the number of items.
SInt16 BuildExternalEditorMenu(MenuRef menu);
}  // namespace pv::prefs
