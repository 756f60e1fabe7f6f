#include "slideshow/SlideshowStandIns.h"

#include "windows/WindowStandIns.h"

void Redrawstoryboard(WindowRef window, bool inUpdate) {
    pv::standins::RecordCall(pv::standins::Call{"Redrawstoryboard", window, nullptr, 0, {}, inUpdate});
    pv::standins::EraseAndValidate(window, inUpdate);
}

void Redrawslideshow(WindowRef window, bool inUpdate) {
    pv::standins::RecordCall(pv::standins::Call{"Redrawslideshow", window, nullptr, 0, {}, inUpdate});
    pv::standins::EraseAndValidate(window, inUpdate);
}
