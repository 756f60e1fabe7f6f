// Image acquisition: scanner sources, video capture and camera downloads.
// None of these devices is reached on this system yet: every routine reports
// that no source is open and an acquisition cannot start.
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"

struct Bildrec;

// Registers the application with the scanner interface.
void TwainInitIdentity();
// Non-zero while a scanner data source is open.
SInt16 TwainIsOpen();
// Offers an event to the open scanner source; non-zero when it took it.
SInt16 TwainHandleEvent(EventRecord& event, SInt32 closeAfterTransfer, SInt32 invertBlackWhite);
// Closes the open scanner source.
SInt16 TwainCloseSource();
// Whether a native transfer also asks the source for its 8-bit palette.
void TwainSetPalette8(bool askForPalette);
// Starts an acquisition for `target` (nil: a new image); 0 when it started,
// otherwise a code the caller reports (-1 no scanner interface).
SInt16 TwainAcquire(SInt32 closeAfterTransfer, SInt32 invertBlackWhite, Bildrec* target, bool selectFirst);
// Non-zero while the video-capture window is open.
SInt16 PrvSequenceGrabberActive();
// Gives processing time to the open video capture.
void SeqGrabIdle();
// The camera start-up hook (does nothing).
void CheckForCameraOnLaunch();
// Name and image count of camera `index` (0 based); -1 when there is no such
// device.
SInt32 CameraGetName(SInt32 index, Str255& name);

// The scanner interface's source selection: -1 when there is no interface.
SInt32 TwainSelectSource();

// The number of connected cameras.
SInt32 CameraCount();

void SeqGrabVideoSettingsDialog(WindowRef window);

void SeqGrabSoundSettingsDialog(WindowRef window);

// Full (1), half (2) or quarter (4) of the video source's size.
void SeqGrabSetVideoSize(WindowRef window, SInt16 teiler);

void SeqGrabRecordMovie(WindowRef window, bool abspielen);

void SeqGrabClose();
