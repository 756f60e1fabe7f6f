#include "shell/MenuCommandStandIns.h"

#include "foundation/WindowActivation.h"
#include "platform/ui/MacWindows.h"
#include "shell/EntryPoints.h"
#include "shell/Globals.h"
#include "shell/MenuDispatch.h"
#include "shell/WindowClosing.h"
#include "windows/WindowStandIns.h"

namespace {

void Aufzeichnen(const char* routine, SInt16 item) {
    pv::standins::RecordCall(pv::standins::Call{routine, nullptr, nullptr, item, {}, false});
}

// File menu items.
constexpr SInt16 kOpenItem = 2;
constexpr SInt16 kBrowseItem = 4;
constexpr SInt16 kCloseItem = 8;
constexpr SInt16 kCloseAllItem = 9;
// Window menu: item 26 + i brings window i of the window list forward.
constexpr SInt16 kFirstWindowItem = 26;

// Expands a collapsed window.
void Fenstersichtbar(WindowRef window) {
    if (IsWindowCollapsed(window)) CollapseWindow(window, false);
}

}  // namespace

void Dateimenuebehandlung(Menuekontext&, SInt16 item, SInt16) {
    Aufzeichnen("Dateimenuebehandlung", item);
    switch (item) {
    case kOpenItem:
        PasOpen();
        break;
    case kBrowseItem:
        PasBrowser();
        break;
    case kCloseItem: {
        WindowRef window = FrontNonFloatingWindow();
        if (!window) window = FrontWindow();
        if (window) Fensterptrschliessen(window, kSaveAsk);
        break;
    }
    case kCloseAllItem:
        Alleschliessen(false, kSaveAsk);
        break;
    default:
        // The other File menu commands are not built yet: nothing happens.
        break;
    }
}

void Fenstermenuebehandlung(Menuekontext&, SInt16 item, SInt16) {
    Aufzeichnen("Fenstermenuebehandlung", item);
    // Items 1 to 24 (minimise, arrange, next window, the palettes) are not
    // built yet: nothing happens for them.
    if (item < kFirstWindowItem || !G_utilfensterhdl || !*G_utilfensterhdl) return;
    const Utilfensterrec& liste = **G_utilfensterhdl;
    const SInt32 index = item - kFirstWindowItem;
    if (index >= liste.count || index >= kUtilfensterMax) return;
    WindowRef gewaehlt = liste.windows[index];
    if (!gewaehlt || !IsValidWindowPtr(gewaehlt)) return;  // a separator, or a window gone since
    const SInt32 aktuell = Aktuellesfenster();
    if (aktuell == -1) return;
    if (aktuell == index) {
        Fenstersichtbar(gewaehlt);
        return;
    }
    Fensterdeaktivieren(FrontWindow());
    Fensteraktivieren(gewaehlt);
    Fenstersichtbar(gewaehlt);
}

// The menus whose commands are not built yet: choosing one of their items
// does nothing.
void Apfelmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Apfelmenuebehandlung", item); }
void Hilfsprogrammemenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Hilfsprogrammemenuebehandlung", item); }
void Zoommenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Zoommenuebehandlung", item); }
void Kurzmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Kurzmenuebehandlung", item); }
void Letzteordnermenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Letzteordnermenuebehandlung", item); }
void Letztedateienmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Letztedateienmenuebehandlung", item); }
void Neumenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Neumenuebehandlung", item); }
void Navigationsmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Navigationsmenuebehandlung", item); }
void Scriptmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Scriptmenuebehandlung", item); }
void Hilfemenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Hilfemenuebehandlung", item); }
void Einstellungenmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Einstellungenmenuebehandlung", item); }
void Erfassenmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Erfassenmenuebehandlung", item); }
void Wiederoeffnenmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Wiederoeffnenmenuebehandlung", item); }
void Suchenmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Suchenmenuebehandlung", item); }
void Katalogmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Katalogmenuebehandlung", item); }
void Umgebungenmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Umgebungenmenuebehandlung", item); }
void Gpsmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Gpsmenuebehandlung", item); }
void Externeeditorenmenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Externeeditorenmenuebehandlung", item); }
void Systemhilfemenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Aufzeichnen("Systemhilfemenuebehandlung", item); }
