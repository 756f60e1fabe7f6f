#include "slideshow/SlideshowKeys.h"

#include "records/SlideshowRecords.h"
#include "windows/WindowStandIns.h"

namespace {
void SlideshowKeyStandInsRecord(const char* routine, const void* record, SInt32 number) {
    pv::standins::RecordCall(pv::standins::Call{routine, nullptr, record, number, {}, false});
}
}  // namespace

void Slideshowtaste(const EventRecord& event) {
    SlideshowKeyStandInsRecord("Slideshowtaste", nullptr, SInt32(event.message & charCodeMask));
}
