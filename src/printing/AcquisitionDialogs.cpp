/*
 * Runs modal radio-button dialogs: Namenwaehlen fills in a dialog before showing it, then
 * Radiogruppewarten loops until item 1 or 2 and reports the last button picked.
 */
#include "printing/AcquisitionDialogs.h"

#include "foundation/DialogItems.h"
#include "foundation/ModalDialogs.h"
#include "platform/ui/MacWindows.h"

SInt16 Radiogruppewarten(DialogRef dialog, SInt16 first, SInt16 last, SInt16& chosen) {
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(dialog, item);
        if (item >= first && item <= last) {
            chosen = item;
            Radiobuttons(dialog, first, last, item);
        }
    } while (item != 1 && item != 2);
    return item;
}

bool Namenwaehlen(SInt16 id, SInt16 first, SInt16 last, const std::vector<Str255>& names, std::size_t& chosen) {
    SInt32 position = 0;
    DialogRef d = Modalzeichnennoshow(id, position);
    if (!d) return false;
    // Stays on the first button when `chosen` matches no name.
    SInt16 marked = first;
    for (SInt16 item = first; item <= last; ++item) {
        const std::size_t i = std::size_t(item - first);
        if (i < names.size()) {
            Controltextsetzen(d, item, names[i]);
            if (i == chosen) marked = item;
        } else {
            HideDialogItem(d, item);
        }
    }
    Radiobuttons(d, first, last, marked);
    ShowWindow(GetDialogWindow(d));
    const SInt16 item = Radiogruppewarten(d, first, last, marked);
    ModalLoeschen(d, position);
    // With first 4 and marked 6 the index is 2. An empty list still marks the first button, so the
    // size test below rejects index 0 and `chosen` keeps its value.
    const std::size_t picked = std::size_t(marked - first);
    if (item != 1 || picked >= names.size()) return false;
    chosen = picked;
    return true;
}
