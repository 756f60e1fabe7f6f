// The parameter dialogs of the browser's file commands (see
// CommandDialogs.h).
#include "browser/CommandDialogs.h"

#include "foundation/DialogItems.h"
#include "foundation/ModalDialogs.h"
#include "prefs/SettingsRecords.h"

namespace {

// Runs the dialog until item 1 or 2; true when `weiter` ended it.
bool CommandDialogRun(DialogRef d, std::initializer_list<Befehlsfeld> kaestchen, SInt16 weiter) {
    // Zero is neither closing item, so the loop waits for a real choice.
    SInt16 item = 0;
    for (;;) {
        Modalwartenauftastenormal(d, item);
        // Items 1 and 2 both close the dialog; with `weiter` 2, item 1 is the one that cancels.
        if (item == 1 || item == 2) return item == weiter;
        // Only items listed in `kaestchen` are passed to Checkbox; hits on other items just return
        // to waiting.
        for (const Befehlsfeld& k : kaestchen)
            if (k.item == item) Checkbox(d, item);
    }
}

}  // namespace

bool Befehlsdialog(SInt16 id, SInt16 slot, std::initializer_list<Befehlsfeld> zahlen,
                   std::initializer_list<Befehlsfeld> kaestchen, SInt16 weiter) {
    // Bound by reference, so ModalZeichnen and ModalLoeschen work on the same slot; `slot` must be
    // a valid index of `pos`.
    SInt32& position = G_dialogposptr->pos[slot];
    DialogRef d = ModalZeichnen(id, position);
    if (!d) return false;
    for (const Befehlsfeld& f : zahlen) Integersetzen(d, f.item, *f.wert);
    for (const Befehlsfeld& k : kaestchen) Controlstatussetzen(d, k.item, *k.wert != 0);
    // The guard matters because begin() of an empty list must not be dereferenced.
    if (zahlen.size() > 0) Itemtextselektieren(d, zahlen.begin()->item);
    const bool ok = CommandDialogRun(d, kaestchen, weiter);
    // The values are written only here, so a cancel leaves every `wert` as it was. They have to be
    // read before ModalLoeschen removes the dialog. A check box setting of 5 is shown as checked
    // and comes back as 1.
    if (ok) {
        for (const Befehlsfeld& f : zahlen) *f.wert = Integerholen(d, f.item);
        for (const Befehlsfeld& k : kaestchen) *k.wert = Controlstatusholen(d, k.item) ? 1 : 0;
    }
    ModalLoeschen(d, position);
    return ok;
}

bool Befehlstextdialog(SInt16 id, SInt16 slot, SInt16 feld, Str255& text, SInt16 weiter) {
    SInt32& position = G_dialogposptr->pos[slot];
    DialogRef d = ModalZeichnen(id, position);
    if (!d) return false;
    ItemTextSetzen(d, feld, text);
    Itemtextselektieren(d, feld);
    // With no check boxes listed, the run loop only waits for item 1 or 2.
    const bool ok = CommandDialogRun(d, {}, weiter);
    if (ok) Itemtextholen(d, feld, text);
    ModalLoeschen(d, position);
    return ok;
}
