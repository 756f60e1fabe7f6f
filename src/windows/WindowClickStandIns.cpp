#include "windows/ClipboardWindow.h"
#include "windows/CloseImage.h"
#include "windows/FileListWindow.h"
#include "windows/LayoutEditing.h"
#include "windows/LayoutWindow.h"

#include "records/Bildrec.h"
#include "records/WindowRecords.h"
#include "windows/WindowStandIns.h"

namespace {

void WindowClickStandInsRecord(const char* routine, WindowRef window, const void* record, SInt32 number = 0) {
    pv::standins::RecordCall(pv::standins::Call{routine, window, record, number, {}, false});
}

// The unsigned cast keeps a negative h out of the upper half: v 2, h -1 gives 0x0002FFFF.
SInt32 Packed(Point pt) { return (SInt32(pt.v) << 16) | UInt16(pt.h); }

void Resize(WindowRef window, Point where) {
    if (window && IsValidWindowPtr(window)) ResizeWindow(window, where, nullptr, nullptr);
}

}  // namespace


void Ggfschliessen(WindowRef& palette) {
    WindowClickStandInsRecord("Ggfschliessen", palette, nullptr);
    if (palette && IsValidWindowPtr(palette)) DisposeWindow(palette);
    // Cleared even for a window that was no longer valid, so the caller's field keeps no stale
    // reference.
    palette = nullptr;
}

