// The menu-enabling rules of these menus come later: each routine records
// its call and changes no item.
#include "shell/MenuEnablingStandIns.h"

#include "shell/MenuEnabling.h"
#include "windows/WindowStandIns.h"

namespace {
void Record(const char* routine, const Menuefensterzustand& zustand, SInt32 number = 0) {
    pv::standins::RecordCall(pv::standins::Call{routine, nullptr, zustand.bild, number, {}, false});
}
}  // namespace

void Editmenueflagssetzen(const Menuefensterzustand& zustand) { Record("Editmenueflagssetzen", zustand); }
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
