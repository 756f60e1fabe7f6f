/*
 * Walks the linked list of image records and invalidates the content area of each one that has a
 * valid window.
 */
#include "formats/vector/ExternalEditors.h"
#include "prefs/SmallDialogs.h"
#include "windows/FilmFrameCommands.h"
#include "windows/FileListWindow.h"
#include "windows/LayoutEditing.h"

#include "foundation/NotAvailable.h"
#include "platform/ui/MacWindows.h"
#include "records/Bildrec.h"

using pv::standins::NotBuilt;
using pv::standins::Record;


void Invalallwindows() {
    // The record G_anfbildptr points at is not visited itself; the walk starts at its successor.
    for (Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; b; b = b->Naechstes) {
        if (!b->Bildfenster || !IsValidWindowPtr(b->Bildfenster)) continue;
        Rect r{};
        GetWindowBounds(b->Bildfenster, kWindowContentRgn, &r);
        // The bounds arrive in screen coordinates, but InvalWindowRect wants local ones: left 200,
        // right 840 becomes 0 to 640.
        OffsetRect(&r, SInt16(-r.left), SInt16(-r.top));
        InvalWindowRect(b->Bildfenster, &r);
    }
}
