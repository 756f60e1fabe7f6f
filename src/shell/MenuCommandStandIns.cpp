#include "shell/MenuCommandStandIns.h"

#include "foundation/WindowActivation.h"
#include "platform/ui/MacWindows.h"
#include "shell/EntryPoints.h"
#include "shell/Globals.h"
#include "shell/MenuDispatch.h"
#include "shell/WindowClosing.h"
#include "windows/WindowStandIns.h"

namespace {

// Keeps the shape of a log entry in one place. The callers pass string literals, which live as
// long as the program, so the pointer stays valid however long the log holds it.
void Aufzeichnen(const char* routine, SInt16 item) {
    // Only the name and the item vary; the other fields are the same for every routine here. Item
    // 4 of menu 133 is logged as "Hilfsprogrammemenuebehandlung" with 4.
    pv::standins::RecordCall(pv::standins::Call{routine, nullptr, nullptr, item, {}, false});
}

}  // namespace

// The menus whose commands are not built yet: choosing one of their items
// does nothing.
void Apfelmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Apfelmenuebehandlung", item); }
// The logged name is typed by hand in each of these routines. When one is renamed, its literal
// must change with it, or tests that follow the dispatch by name see the old one.
void Bildverschiebenmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Bildverschiebenmenuebehandlung", item); }
void Effektemenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Effektemenuebehandlung", item); }
void Hilfsprogrammemenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Hilfsprogrammemenuebehandlung", item); }
void Invertierenmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Invertierenmenuebehandlung", item); }
void Spiegelnmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Spiegelnmenuebehandlung", item); }
void Rastermenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Rastermenuebehandlung", item); }
void Filtermatrixmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Filtermatrixmenuebehandlung", item); }
void Farbraummenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Farbraummenuebehandlung", item); }
void Kanalmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Kanalmenuebehandlung", item); }
void Scriptmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Scriptmenuebehandlung", item); }
void Bearbeitenmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Bearbeitenmenuebehandlung", item); }
void Bildmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Bildmenuebehandlung", item); }
// Also reached from the zoom menu: item 2 of menu 137 chosen with the control key arrives here as
// item 13.
void Farbenmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Farbenmenuebehandlung", item); }
void Drehenmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Drehenmenuebehandlung", item); }
void Groessemenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Groessemenuebehandlung", item); }
void Kopierenmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Kopierenmenuebehandlung", item); }
void Einsetzenmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Einsetzenmenuebehandlung", item); }
void Farbenblindheitmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Farbenblindheitmenuebehandlung", item); }
void Loeschenmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Loeschenmenuebehandlung", item); }
void Hilfemenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Hilfemenuebehandlung", item); }
void Farbtiefemenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Farbtiefemenuebehandlung", item); }
void Einstellungenmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Einstellungenmenuebehandlung", item); }
void Erfassenmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Erfassenmenuebehandlung", item); }
void Suchenmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Suchenmenuebehandlung", item); }
void Alphakanalmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Alphakanalmenuebehandlung", item); }
void Farbmodusmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Farbmodusmenuebehandlung", item); }
void Katalogmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Katalogmenuebehandlung", item); }
void Umgebungenmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Umgebungenmenuebehandlung", item); }
void Gpsmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Gpsmenuebehandlung", item); }
void Externeeditorenmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Externeeditorenmenuebehandlung", item); }
// Listed in the dispatch table under a negative id, -16490. The table is searched for an equal id,
// so the sign needs no special handling.
void Systemhilfemenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Systemhilfemenuebehandlung", item); }
