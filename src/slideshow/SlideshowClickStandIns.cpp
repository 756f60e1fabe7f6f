/*
 * Turns mouse routines into recorded calls: each passes its own name, the window and the record to
 * one local helper, which hands them to RecordCall. Points and events are ignored, and neither the
 * storyboard nor the show is changed here.
 */
#include "slideshow/SlideshowDisplay.h"
#include "slideshow/StoryboardEditing.h"
#include "slideshow/StoryboardWindow.h"

#include "records/SlideshowRecords.h"
#include "windows/WindowStandIns.h"

namespace {
void SlideshowClickStandInsRecord(const char* routine, WindowRef window, const void* record) {
    pv::standins::RecordCall(pv::standins::Call{routine, window, record, 0, {}, false});
}
}  // namespace

void Klickinstoryboard(Storyboardrec* storyboard, Point, WindowRef window, const EventRecord&) {
    SlideshowClickStandInsRecord("Klickinstoryboard", window, storyboard);
}
void Storyboardgroesseaendern(Storyboardrec* storyboard, Point) {
    SlideshowClickStandInsRecord("Storyboardgroesseaendern", nullptr, storyboard);
}
void Slideshowgroesseaendern(Point) { SlideshowClickStandInsRecord("Slideshowgroesseaendern", G_slideshowrec.Showfenster, nullptr); }
