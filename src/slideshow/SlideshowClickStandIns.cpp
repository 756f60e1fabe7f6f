#include "slideshow/SlideshowDisplay.h"
#include "slideshow/SlideshowToolWindow.h"

#include "records/SlideshowRecords.h"
#include "windows/WindowStandIns.h"

namespace {
void SlideshowClickStandInsRecord(const char* routine, WindowRef window, const void* record) {
    pv::standins::RecordCall(pv::standins::Call{routine, window, record, 0, {}, false});
}
}  // namespace

void Klickinslideshow(Point, const EventRecord&) { SlideshowClickStandInsRecord("Klickinslideshow", G_slideshowrec.Showfenster, nullptr); }
void Klickintoolwindow(Point, const EventRecord&) { SlideshowClickStandInsRecord("Klickintoolwindow", G_slideshowrec.Toolfenster, nullptr); }
void Slideshowtoolwindowoeffnen() {
    SlideshowClickStandInsRecord("Slideshowtoolwindowoeffnen", G_slideshowrec.Showfenster, nullptr);
}
void Slideshowtoolwindowschliessen() {
    WindowRef& w = G_slideshowrec.Toolfenster;
    SlideshowClickStandInsRecord("Slideshowtoolwindowschliessen", w, nullptr);
    if (w && IsValidWindowPtr(w)) DisposeWindow(w);
    w = nullptr;
}
