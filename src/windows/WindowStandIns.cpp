#include "windows/WindowStandIns.h"

#include <utility>

#include "foundation/Messages.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "records/WindowRecords.h"

using pv::standins::Call;
using pv::standins::EraseAndValidate;
using pv::standins::RecordCall;

namespace {
// Unlinks `record` from the list behind `head` (linked through Naechstes).
template <typename Rec>
void Unlink(Rec* head, const Rec* record) {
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


