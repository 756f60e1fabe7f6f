// The menus whose commands are all still to be built (see UnbuiltCommands.h).
#include "shell/UnbuiltCommands.h"

#include "foundation/StandInCallLog.h"
#include "processing/Dithering.h"

namespace {

// Records the call and tells the user that the item's command is not
// available yet.
void Aufzeichnen(const char* routine, SInt16 menuId, SInt16 item) {
    // The log entry carries the item number but not the menu ID; the routine name alone tells the
    // menus apart.
    pv::standins::RecordCall(routine, nullptr, nullptr, item);
    Menuebefehlnichtverfuegbar(menuId, item);
}

}  // namespace

// The handlers ignore their context. The menu ID must be that of the menu the handler serves,
// since the item's text is looked up under it: with another ID the alert would name a different
// command or fall back to "This command".
void Apfelmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Apfelmenuebehandlung", 128, item); }
void Hilfsprogrammemenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Hilfsprogrammemenuebehandlung", 133, item); }
void Scriptmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Scriptmenuebehandlung", 157, item); }
void Hilfemenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Hilfemenuebehandlung", 172, item); }
void Einstellungenmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Einstellungenmenuebehandlung", 174, item); }
void Erfassenmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Erfassenmenuebehandlung", 190, item); }
// Item 2 does real work and returns early, so it is neither recorded nor announced as unavailable.
// Any other item, say 4, is recorded and looked up in menu 197.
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
// Menu IDs are signed: -16490 fits SInt16, so it must not pass through an unsigned type.
void Systemhilfemenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Systemhilfemenuebehandlung", -16490, item); }
