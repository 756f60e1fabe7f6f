/*
 * Helpers for window upkeep: one erases a window's content and marks it as drawn, the others take
 * a record out of a linked list and dispose of a window that is still valid.
 */
#include "windows/WindowStandIns.h"

#include <utility>

#include "foundation/Messages.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "records/WindowRecords.h"

namespace pv::standins {

void EraseAndValidate(WindowRef window, bool inUpdate) {
    if (!window || !IsValidWindowPtr(window)) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    Rect content;
    GetWindowPortBounds(window, &content);
    if (inUpdate) {
        BeginUpdate(window);  // the visible region is now the update region
        EraseRect(&content);
        EndUpdate(window);
    } else {
        // Outside an update the whole port is erased and validated explicitly; in the other branch
        // BeginUpdate has already emptied the update region.
        EraseRect(&content);
        ValidWindowRect(window, &content);
    }
    SetPort(saved);
}

}  // namespace pv::standins

using pv::standins::Call;
using pv::standins::EraseAndValidate;
using pv::standins::RecordCall;

namespace {
// Unlinks `record` from the list behind `head` (linked through Naechstes).
template <typename Rec>
void Unlink(Rec* head, const Rec* record) {
    // Each step compares the successor, so the head itself is never unlinked. The record is not
    // freed.
    for (Rec* p = head; p; p = p->Naechstes) {
        if (p->Naechstes == record) {
            p->Naechstes = record->Naechstes;
            return;
        }
    }
}
void DisposeIfValid(WindowRef window) {
    if (window && IsValidWindowPtr(window)) DisposeWindow(window);
}
}  // namespace


