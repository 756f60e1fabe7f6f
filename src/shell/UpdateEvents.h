// Update, suspend/resume and high-level events, and the notes an image's
// reader left for the user.
//
// The main event loop, the modal dialog loops, the progress dialog and the
// alerts hand their update, operating-system and high-level events here.
// UpdateEventAusfuehren redraws any application window by its kind; after
// the front image window has been drawn it shows the pending notes of its
// image (Shownotifications does the same from the loop's idle work).
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"

struct Bildrec;

// Redraws `window` by its kind (layout, image or palette, file list,
// clipboard, browser, storyboard, batch, slideshow; the first matching kind
// wins). For the image's own window, when it is the front window and no
// dialog is open, also shows the image's pending notes.
void UpdateEventAusfuehren(WindowRef window);

// Shows the pending notes of the image of the front non-floating window.
void Shownotifications();

// Suspend and resume in the main loop: the clipboard window is closed on
// suspend and reopened on resume when it was open before.
void OperatingSystemEventAusfuehren(UInt32 message);
// Suspend and resume inside modal loops: suspend as above; resume only forces
// the next cursor update.
void OperatingSystemEventAusfuehrenModal(UInt32 message);

// Hands a high-level event to the Apple Event Manager; returns its status.
OSErr HighLevelEventAusfuehren(const EventRecord* event);

namespace pv::foundation::detail {
// The gate and the four note steps for one image (shared by the two public
// routines above).
void Shownotes(Bildrec* bild);
}  // namespace pv::foundation::detail
