/*
 * Logs requests to draw the controls of the file-list and clipboard windows, with the active state
 * passed as 1 or 0.
 */
#include "foundation/FileListDrawing.h"
#include "windows/ClipboardWindow.h"
#include "windows/FileListWindow.h"
#include "windows/LayoutWindow.h"
#include "windows/ScrollBars.h"

#include "records/WindowRecords.h"
#include "windows/WindowStandIns.h"

namespace {
void Record(const char* name, WindowRef window, const void* record, SInt32 number, SInt32 second = 0) {
    pv::standins::Call c{name, window, record, number, {}, false};
    // A second number of 0 leaves the text empty, so it looks the same as a call without one.
    if (second) c.text = std::to_string(second);
    pv::standins::RecordCall(std::move(c));
}
}  // namespace

void Listecontrolszeichnen(bool aktiv) {
    Record("Listecontrolszeichnen", G_listerec.Listefenster, &G_listerec, aktiv ? 1 : 0);
}
void Clipboardcontrolszeichnen(bool aktiv) {
    Record("Clipboardcontrolszeichnen", G_clipboardrec.Clipfenster, &G_clipboardrec, aktiv ? 1 : 0);
}
