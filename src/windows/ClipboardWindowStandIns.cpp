/*
 * Counts the records linked behind the list head G_anfbildptr, which is itself not counted; a
 * missing head gives 0.
 */
#include "windows/ClipboardWindow.h"
#include "windows/CloseImage.h"

#include "foundation/Prvgrafik.h"
#include "platform/ui/MacWindows.h"
#include "records/Bildrec.h"
#include "records/WindowRecords.h"
#include "windows/WindowStandIns.h"

SInt32 Bildfenstercount() {
    SInt32 count = 0;
    for (const Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; b; b = b->Naechstes) ++count;
    return count;
}
