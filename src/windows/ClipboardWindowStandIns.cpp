#include "windows/ClipboardWindow.h"
#include "windows/CloseImage.h"

#include "foundation/Prvgrafik.h"
#include "platform/ui/MacWindows.h"
#include "windows/Bildrec.h"
#include "windows/WindowRecords.h"
#include "windows/WindowStandIns.h"

void Clipboardfuerfensterholen(bool invalidate) {
    pv::standins::RecordCall(
        pv::standins::Call{"Clipboardfuerfensterholen", G_clipboardrec.Clipfenster, nullptr, invalidate ? 1 : 0, {}, false});
    if (!G_clipboardrec.Clipfenster) return;
    G_clipboardrec.Clipscrapzaehler = SInt16(Prvgetscrapcount());
    if (invalidate) {
        Rect bounds;
        GetWindowPortBounds(G_clipboardrec.Clipfenster, &bounds);
        InvalWindowRect(G_clipboardrec.Clipfenster, &bounds);
    }
}

SInt32 Bildfenstercount() {
    SInt32 count = 0;
    for (const Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; b; b = b->Naechstes) ++count;
    return count;
}
