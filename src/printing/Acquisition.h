// Image acquisition: scanner sources (through the scanner service, with our
// own source chooser and settings dialog), video capture and camera
// downloads (effects/CameraAccess.h).
#pragma once

#include <vector>

#include "effects/CameraAccess.h"
#include "platform/MacTypes.h"
#include "platform/quickdraw/Pictures.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"

struct Bildrec;

// ---- Scanning
// Registers the application with the scanner interface (start-up).
void TwainInitIdentity();
// Whether the application is registered (from TwainInitIdentity to
// TwainCloseSource): a scan without the registration says no scanner.
bool TwainRegistered();
// Scanning is always offered in the menus: 1.
SInt16 TwainAvailable();
// Non-zero while a scanner source is enabled (its dialog is up).
SInt16 TwainIsOpen();
// Offers an event to the enabled source; non-zero when it took it.
SInt16 TwainHandleEvent(EventRecord& event, SInt32 closeAfterTransfer, SInt32 invertBlackWhite);
// Closes the source and the scanner interface (quit).
SInt16 TwainCloseSource();
// Whether a transfer also asks the source for its 8-bit palette.
void TwainSetPalette8(bool askForPalette);
// Scans with the chosen source (with `selectFirst`, the chooser first): its
// settings dialog, then every image it delivers becomes an image window
// (`target`: the document "twain scan multipage in single" adds frames to).
// 0 when done or cancelled, -1 without a scanner, else a status to report.
SInt16 TwainAcquire(SInt32 closeAfterTransfer, SInt32 invertBlackWhite, Bildrec* target, bool selectFirst);
// The source chooser: 0 with a source chosen, 3 cancelled, -1 without any
// scanner.
SInt32 TwainSelectSource();
// Opens the chosen source and shows its settings; Scan transfers.
SInt16 TwainOpenAndEnable(SInt32 closeAfterTransfer, SInt32 invertBlackWhite, Bildrec*& result);
// Pulls every image of the open source into new image windows.
SInt16 TwainTransferImages(SInt32 closeAfterTransfer, SInt32 invertBlackWhite, Bildrec*& result);
// The documents the last acquisition made, in the order scanned.
const std::vector<Bildrec*>& TwainAcquiredImages();

// ---- Video capture
// Clears the module state; the number of video sources.
SInt32 SeqGrabCount();
// Opens the first video source in the window: sized to the source, titled,
// previewing. 0, or -1 when there is no source.
SInt16 SeqGrabOpenVideoWindow(WindowRef window);
// Non-zero while a video source is open.
SInt16 PrvSequenceGrabberActive();
// Shows the next frame in the window (main loop).
void SeqGrabIdle();
// Grabs a still picture: a new picture of the current frame.
OSErr SeqGrabPicture(PicHandle& picture);
// Puts a still picture on the clipboard.
void SeqGrabCopyPictureToClipboard();
// The current frame as a new 32-bit pixel buffer (nil without one).
GWorldPtr SeqGrabFrameGWorld();
void SeqGrabVideoSettingsDialog(WindowRef window);
void SeqGrabSoundSettingsDialog(WindowRef window);
// Full (1), half (2) or quarter (4) of the video source's size.
void SeqGrabSetVideoSize(WindowRef window, SInt16 teiler);
// The size marks: 1, 2 or 4 for the marked size, 0 for none.
SInt16 SeqGrabSizeMark();
// Records a movie file chosen in the save dialog until the mouse button is
// pressed; `abspielen` keeps the preview running meanwhile.
void SeqGrabRecordMovie(WindowRef window, bool abspielen);
// Closes the video source (its window closes).
void SeqGrabClose();
