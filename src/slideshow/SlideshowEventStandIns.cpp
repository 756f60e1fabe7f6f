/*
 * Logs storyboard and slideshow layout calls with the window and record they concern, and answers
 * where the tool window's file list and its scroll bar are. The logging routines go through the
 * local Record, which fills in one shared call entry.
 */
#include "slideshow/SlideshowDisplay.h"
#include "slideshow/SlideshowToolWindow.h"
#include "slideshow/StoryboardWindow.h"

#include "records/SlideshowRecords.h"
#include "windows/WindowStandIns.h"

namespace {
void Record(const char* name, WindowRef window, const void* record, SInt32 number = 0) {
    pv::standins::RecordCall(pv::standins::Call{name, window, record, number, {}, false});
}
// A null storyboard gives a null window, so the callers can log without checking first.
WindowRef Fenster(const Storyboardrec* s) { return s ? s->Storyboardfenster : nullptr; }
}  // namespace

// Only the width reaches the log, as its single number.
void Storyboardfenstergroessesetzen(Storyboardrec* s, SInt32 width, SInt32) {
    Record("Storyboardfenstergroessesetzen", Fenster(s), s, width);
}
void Storyboardcontrolsverschieben(Storyboardrec* s) { Record("Storyboardcontrolsverschieben", Fenster(s), s); }
void Storyboardcontrolszeichnen(Storyboardrec* s, bool aktiv) {
    Record("Storyboardcontrolszeichnen", Fenster(s), s, aktiv ? 1 : 0);
}
void Storyboardscrollen(Storyboardrec* s, SInt32 delta) { Record("Storyboardscrollen", Fenster(s), s, delta); }
void Slideshowrecalculation() { Record("Slideshowrecalculation", G_slideshowrec.Showfenster, &G_slideshowrec); }
// The file list lies in the tool window's top 120 pixels, left of its scroll
// bar; empty without a list.
void Getslideshowlisterect(Rect& r) {
    // Cleared first, so that without a tool window or scroll bar the caller gets an empty
    // rectangle, which no point lies in.
    r = Rect{};
    if (G_slideshowrec.Toolfenster && G_slideshowrec.Listenschieber)
        r = Rect{0, 0, kToollistenhoehe, SInt16(kToolfensterbreite - 15)};
}
ControlRef Slideshowlistenschieber() { return G_slideshowrec.Listenschieber; }
