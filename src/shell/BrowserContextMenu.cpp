// The browser's contextual menu: its items by the region clicked and what
// they do.
#include "browser/BrowserRecords.h"
#include "prefs/PreferencesDialogStandIns.h"
#include "shell/ContextMenuBuild.h"

namespace pv::shell::context {

void Browsermenueerzeugen(Bau& bau, Browserrec*, WindowRef, const EventRecord&, bool, AEDesc&) {
    G_contextordner = nullptr;
    bau.Add(15);
}

void Browserauswahlauswerten(Browserrec*, SInt16 item, SInt16, const Kontexttabelle& tabellea, const Kontexttabelle&) {
    if (tabellea.Eintrag(item).code == 15) Voreinstellungen(27, 0);
}

}  // namespace pv::shell::context
