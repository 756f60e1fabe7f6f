#include "slideshow/SlideshowDisplay.h"

#include "records/SlideshowRecords.h"
#include "slideshow/SlideshowControl.h"
#include "foundation/NotAvailable.h"
#include "windows/WindowStandIns.h"

void Redrawslideshow(WindowRef window, bool inUpdate) {
    pv::standins::RecordCall(pv::standins::Call{"Redrawslideshow", window, nullptr, 0, {}, inUpdate});
    pv::standins::EraseAndValidate(window, inUpdate);
}

SInt16 Slideshowoeffnen(bool mitpuffern, bool mitladetask) {
    pv::standins::NotBuilt("Slideshowoeffnen", "Slide Show", nullptr, {mitpuffern ? 1 : 0, mitladetask ? 1 : 0});
    return unimpErr;
}

void Slideshowschliessen() {
    pv::standins::RecordCall(pv::standins::Call{"Slideshowschliessen", G_slideshowrec.Showfenster, nullptr, 0, {}, false});
    for (WindowRef w : {G_slideshowrec.Toolfenster, G_slideshowrec.Showfenster}) {
        if (w && IsValidWindowPtr(w)) DisposeWindow(w);
    }
    G_slideshowrec.Toolfenster = nullptr;
    G_slideshowrec.Showfenster = nullptr;
    G_slideshowrec.Laeuft = 0;
}
