/*
 * Logs each key passed to the storyboard with its storyboard record and key code; the character
 * and the event itself are not logged.
 */
#include "slideshow/StoryboardEditing.h"

#include "records/SlideshowRecords.h"
#include "windows/WindowStandIns.h"

namespace {
void SlideshowKeyStandInsRecord(const char* routine, const void* record, SInt32 number) {
    pv::standins::RecordCall(pv::standins::Call{routine, nullptr, record, number, {}, false});
}
}  // namespace

void Tasteinstoryboard(Storyboardrec* storyboard, SInt16 tastencode, unsigned char zeichen, const EventRecord& event) {
    SlideshowKeyStandInsRecord("Tasteinstoryboard", storyboard, tastencode);
}
