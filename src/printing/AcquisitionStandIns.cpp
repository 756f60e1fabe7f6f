// No scanner, video-capture or camera interface exists on this system yet:
// no source is ever open and an acquisition reports -1 (no interface), which
// its callers turn into their message.
#include "printing/Acquisition.h"

#include "foundation/StandInCallLog.h"

void TwainInitIdentity() {}
SInt16 TwainIsOpen() { return 0; }
SInt16 TwainHandleEvent(EventRecord&, SInt32, SInt32) { return 0; }
SInt16 TwainCloseSource() { return 0; }
void TwainSetPalette8(bool) {}
SInt16 TwainAcquire(SInt32, SInt32, Bildrec*, bool) { return -1; }
SInt16 PrvSequenceGrabberActive() { return 0; }
void SeqGrabIdle() {}
void SeqGrabClose() { pv::standins::RecordCall({"SeqGrabClose", nullptr, nullptr, 0, {}, false}); }
void CheckForCameraOnLaunch() {}
SInt32 CameraGetName(SInt32, Str255& name) {
    name = Str255();
    return -1;
}
