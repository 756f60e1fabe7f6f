/*
 * Keeps the storyboard and show windows manageable without drawing or running a show: the redraw
 * and close routines record their call, then erase or dispose the window. Opening only reports
 * itself and returns an error.
 */
#include "slideshow/SlideshowDisplay.h"
#include "slideshow/StoryboardWindow.h"

#include "records/SlideshowRecords.h"
#include "slideshow/SlideshowControl.h"
#include "slideshow/StoryboardDrags.h"
#include "foundation/NotAvailable.h"
#include "windows/WindowStandIns.h"

void Redrawstoryboard(WindowRef window, bool inUpdate) {
    pv::standins::RecordCall(pv::standins::Call{"Redrawstoryboard", window, nullptr, 0, {}, inUpdate});
    pv::standins::EraseAndValidate(window, inUpdate);
}

void Storyboardfensterschliessen(WindowRef window) {
    pv::standins::RecordCall(pv::standins::Call{"Storyboardfensterschliessen", window, nullptr, 0, {}, false});
    // The match is made on the successor, so that its predecessor is at hand for unlinking. The
    // drag routines are removed first, while p->Naechstes still names the matched record.
    for (Storyboardrec* p = G_anfstoryboardptr; p && p->Naechstes; p = p->Naechstes) {
        if (p->Naechstes->Storyboardfenster == window) {
            Storyboarddragroutinenentfernen(p->Naechstes);
            p->Naechstes = p->Naechstes->Naechstes;
            break;
        }
    }
    if (window && IsValidWindowPtr(window)) DisposeWindow(window);
}

SInt16 Slideshowoeffnen(bool mitpuffern, bool mitladetask) {
    pv::standins::NotBuilt("Slideshowoeffnen", "Slide Show", nullptr, {mitpuffern ? 1 : 0, mitladetask ? 1 : 0});
    return unimpErr;
}

void Slideshowschliessen() {
    pv::standins::RecordCall(pv::standins::Call{"Slideshowschliessen", G_slideshowrec.Showfenster, nullptr, 0, {}, false});
    // Null or no longer valid windows are skipped, and both pointers are cleared below, so a
    // second call disposes nothing.
    for (WindowRef w : {G_slideshowrec.Toolfenster, G_slideshowrec.Showfenster}) {
        if (w && IsValidWindowPtr(w)) DisposeWindow(w);
    }
    G_slideshowrec.Toolfenster = nullptr;
    G_slideshowrec.Showfenster = nullptr;
    G_slideshowrec.Laeuft = 0;
}
