/*
 * Each key call for a layout window becomes one entry in the shared log, carrying the layout
 * pointer and the key code.
 */
#include "windows/LayoutEditing.h"

#include "windows/WindowRecords.h"
#include "windows/WindowStandIns.h"

namespace {
void Record(const char* routine, const void* record, SInt32 number) {
    pv::standins::RecordCall(pv::standins::Call{routine, nullptr, record, number, {}, false});
}
}  // namespace

void Tasteinlayout(Layoutrec* layout, SInt16 tastencode, unsigned char zeichen, const EventRecord& event) {
    Record("Tasteinlayout", layout, tastencode);
}
