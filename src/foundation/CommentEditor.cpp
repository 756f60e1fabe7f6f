#include "foundation/CommentEditor.h"

#include <cstring>

#include "foundation/DialogItems.h"
#include "foundation/ModalDialogs.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Dialogs.h"
#include "prefs/SettingsRecords.h"

bool Kommentarebearbeiten(Handle& kommentar) {
    SInt32 ersatzposition = 0;
    SInt32& position = G_dialogposptr ? G_dialogposptr->pos[kKommentardialogposslot] : ersatzposition;
    DialogRef d = ModalZeichnen(kKommentardialog, position);
    if (!d) return false;
    constexpr SInt16 kText = 3;
    if (kommentar && GetHandleSize(kommentar) > 0) {
        const Size n = GetHandleSize(kommentar);
        if (Ptr kopie = NewPtr(n)) {
            std::memcpy(kopie, *kommentar, std::size_t(n));
            Itemtextutf8setzen(d, kText, kopie);
            DisposePtr(kopie);
        }
    }
    SelectDialogItemText(d, kText, 0, 32767);
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(d, item);
    } while (item != 1 && item != 2);
    bool ok = item == 1;
    if (ok) {
        Ptr text = nullptr;
        Itemtextutf8holen(d, kText, text);
        const Size n = text ? GetPtrSize(text) : 0;
        Handle neu = NewHandle(n);
        if (neu) {
            if (n > 0) std::memcpy(*neu, text, std::size_t(n));
            if (kommentar) DisposeHandle(kommentar);
            kommentar = neu;
        } else {
            ok = false;
        }
        if (text) DisposePtr(text);
    }
    ModalLoeschen(d, position);
    return ok;
}
