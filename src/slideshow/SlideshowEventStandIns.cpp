#include "slideshow/SlideshowDisplay.h"
#include "slideshow/SlideshowToolWindow.h"

#include "records/SlideshowRecords.h"
#include "windows/WindowStandIns.h"

namespace {
void Record(const char* name, WindowRef window, const void* record, SInt32 number = 0) {
    pv::standins::RecordCall(pv::standins::Call{name, window, record, number, {}, false});
}
}  // namespace

void Slideshowzoom(bool raus, Point, bool) {
    Record("Slideshowzoom", G_slideshowrec.Showfenster, &G_slideshowrec, raus ? 1 : 0);
}
ControlRef Slideshowlistenschieber() { return nullptr; }
void Dodrawliste() { Record("Dodrawliste", G_slideshowrec.Toolfenster, &G_slideshowrec); }
