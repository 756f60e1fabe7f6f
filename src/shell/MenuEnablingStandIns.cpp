// The menu-enabling rules of these menus come later: each routine records
// its call and changes no item. The Edit menu already titles and enables its
// Undo and Redo items for the front image, so that the undo levels can be
// used from the menu.
#include "shell/MenuEnablingStandIns.h"

#include <algorithm>
#include <string>

#include "effects/UndoLevel.h"
#include "foundation/Messages.h"
#include "platform/ui/Menus.h"
#include "shell/MenuEnabling.h"
#include "windows/Bildrec.h"
#include "windows/WindowStandIns.h"

namespace {
void Record(const char* routine, const Menuefensterzustand& zustand, SInt32 number = 0) {
    pv::standins::RecordCall(pv::standins::Call{routine, nullptr, zustand.bild, number, {}, false});
}
}  // namespace

namespace {
constexpr SInt16 kEditMenu = 161;
constexpr MenuItemIndex kUndoItem = 1;
constexpr MenuItemIndex kRedoItem = 2;
constexpr SInt16 kUndoWord = 190;   // program string: "Undo"
constexpr SInt16 kRedoWord = 1078;  // program string: "Redo"

// Sets an item's text only when it differs from the one shown.
void SetTextIfChanged(MenuRef menu, MenuItemIndex item, const Str255& text) {
    Str255 current;
    GetMenuItemText(menu, item, current);
    if (current.view() != text.view()) SetMenuItemText(menu, item, text);
}

// word + ": " + the level's text + " (" + count + ")"
Str255 UndoTitle(SInt16 word, const Str255& levelText, SInt32 count) {
    Str255 text;
    Stringholen(word, text);
    text.append(": ");
    text.append(levelText);
    text.append(" (");
    text.append(std::to_string(count));
    text.append(")");
    return text;
}
}  // namespace

void Editmenueflagssetzen(const Menuefensterzustand& zustand) {
    Record("Editmenueflagssetzen", zustand);
    MenuRef menu = GetMenuHandle(kEditMenu);
    if (!menu) return;
    Str255 word;
    Stringholen(kUndoWord, word);
    SetTextIfChanged(menu, kUndoItem, word);
    Stringholen(kRedoWord, word);
    SetTextIfChanged(menu, kRedoItem, word);
    DisableMenuItem(menu, kUndoItem);
    DisableMenuItem(menu, kRedoItem);
    const Bildrec* bild = zustand.imageFront ? zustand.bild : nullptr;
    if (!bild) return;
    const SInt32 index = bild->Undoindex;
    const SInt32 count = std::min<SInt32>(bild->Undoanzahl, kUndoebenenanzahl);
    if (index > 0 && index <= count) {
        SetTextIfChanged(menu, kUndoItem, UndoTitle(kUndoWord, bild->Undoebenen[index - 1].undotext, index));
        if (!zustand.textBoxOpen) EnableMenuItem(menu, kUndoItem);
    }
    if (index >= 0 && index < count) {
        SetTextIfChanged(menu, kRedoItem, UndoTitle(kRedoWord, bild->Undoebenen[index].undotext, count - index));
        if (!zustand.textBoxOpen) EnableMenuItem(menu, kRedoItem);
    }
}
void Navigationsmenueflagssetzen(const Menuefensterzustand& zustand) { Record("Navigationsmenueflagssetzen", zustand); }
void Bildmenueflagssetzen(const Menuefensterzustand& zustand) { Record("Bildmenueflagssetzen", zustand); }
void Bilduntermenueflagssetzen(const Menuefensterzustand& zustand) { Record("Bilduntermenueflagssetzen", zustand); }
void Effektfarbmenueflagssetzen(const Menuefensterzustand& zustand) { Record("Effektfarbmenueflagssetzen", zustand); }
void Alphakanalmenueflagssetzen(const Menuefensterzustand& zustand) { Record("Alphakanalmenueflagssetzen", zustand); }
void Scannenmenueflagssetzen(const Menuefensterzustand& zustand) { Record("Scannenmenueflagssetzen", zustand); }
void Utilitymenueflagssetzen(const Menuefensterzustand& zustand, bool fileListItem) {
    Record("Utilitymenueflagssetzen", zustand, fileListItem ? 1 : 0);
}
void Gpsmenueflagssetzen(const Menuefensterzustand& zustand) { Record("Gpsmenueflagssetzen", zustand); }
