#include "shell/UnbuiltCommands.h"

#include <string>

#include "foundation/Alerts.h"
#include "platform/ui/Menus.h"
#include "processing/Dithering.h"
#include "windows/WindowStandIns.h"

void Menuebefehlnichtverfuegbar(SInt16 menuId, SInt16 item) {
    Str255 text;
    if (MenuRef menu = GetMenuHandle(menuId); menu && item >= 1 && item <= CountMenuItems(menu))
        GetMenuItemText(menu, MenuItemIndex(item), text);
    std::string name = text.str();
    // "Save for Web…" is named without its ellipsis (Mac Roman 0xC9 or "...").
    if (!name.empty() && UInt8(name.back()) == 0xC9) name.pop_back();
    while (name.size() >= 3 && name.compare(name.size() - 3, 3, "...") == 0) name.resize(name.size() - 3);
    if (name.empty()) name = "This command";
    Befehlnichtverfuegbar(Str255(name));
}

namespace {

// Records the call and tells the user that the item's command is not
// available yet.
void Aufzeichnen(const char* routine, SInt16 menuId, SInt16 item) {
    pv::standins::RecordCall(pv::standins::Call{routine, nullptr, nullptr, item, {}, false});
    Menuebefehlnichtverfuegbar(menuId, item);
}

}  // namespace

void Apfelmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Apfelmenuebehandlung", 128, item); }
void Hilfsprogrammemenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Hilfsprogrammemenuebehandlung", 133, item); }
void Scriptmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Scriptmenuebehandlung", 157, item); }
void Hilfemenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Hilfemenuebehandlung", 172, item); }
void Einstellungenmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Einstellungenmenuebehandlung", 174, item); }
void Erfassenmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Erfassenmenuebehandlung", 190, item); }
void Suchenmenuebehandlung(Menuekontext&, SInt16 item, SInt16) {
    if (item == 2) {
        Vergleichen();  // Compare Images
        return;
    }
    Aufzeichnen("Suchenmenuebehandlung", 197, item);
}
void Katalogmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Katalogmenuebehandlung", 201, item); }
void Umgebungenmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Umgebungenmenuebehandlung", 202, item); }
void Gpsmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Gpsmenuebehandlung", 499, item); }
void Externeeditorenmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Externeeditorenmenuebehandlung", 704, item); }
void Systemhilfemenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Systemhilfemenuebehandlung", -16490, item); }
