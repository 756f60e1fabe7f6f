#include "slideshow/SlideshowDisplay.h"
#include "slideshow/StoryboardWindow.h"

#include "records/SlideshowRecords.h"
#include "slideshow/StoryboardDrags.h"
#include "windows/WindowStandIns.h"

void Redrawstoryboard(WindowRef window, bool inUpdate) {
    pv::standins::RecordCall(pv::standins::Call{"Redrawstoryboard", window, nullptr, 0, {}, inUpdate});
    pv::standins::EraseAndValidate(window, inUpdate);
}

void Redrawslideshow(WindowRef window, bool inUpdate) {
    pv::standins::RecordCall(pv::standins::Call{"Redrawslideshow", window, nullptr, 0, {}, inUpdate});
    pv::standins::EraseAndValidate(window, inUpdate);
}

void Storyboardfensterschliessen(WindowRef window) {
    pv::standins::RecordCall(pv::standins::Call{"Storyboardfensterschliessen", window, nullptr, 0, {}, false});
    for (Storyboardrec* p = G_anfstoryboardptr; p && p->Naechstes; p = p->Naechstes) {
        if (p->Naechstes->Storyboardfenster == window) {
            Storyboarddragroutinenentfernen(p->Naechstes);
            p->Naechstes = p->Naechstes->Naechstes;
            break;
        }
    }
    if (window && IsValidWindowPtr(window)) DisposeWindow(window);
}
