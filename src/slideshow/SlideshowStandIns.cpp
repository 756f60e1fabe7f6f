#include "slideshow/SlideshowDisplay.h"

#include "records/SlideshowRecords.h"
#include "windows/WindowStandIns.h"

void Redrawslideshow(WindowRef window, bool inUpdate) {
    pv::standins::RecordCall(pv::standins::Call{"Redrawslideshow", window, nullptr, 0, {}, inUpdate});
    pv::standins::EraseAndValidate(window, inUpdate);
}
