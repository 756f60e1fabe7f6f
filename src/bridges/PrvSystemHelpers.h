// Small wrappers of system services: the Unicode text-input handler of a
// window, window transparency, copying a file or folder over an existing item,
// tests of two keys and a blocking delay for background tasks.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/MacWindows.h"

// Installs `handler` on the window's event target for Unicode text input
// (class 'text', kind 2) with `userData`; `outRef` (may be nil) receives the
// handler reference. Returns the installation status (errInvalidWindowRef for
// a window that is not open, paramErr without a handler).
OSStatus PrvInstallTextInputHandler(WindowRef window, EventHandlerUPP handler, void* userData,
                                    EventHandlerRef* outRef);

// Sets the window's opacity to 1 - percent / 100 (percent limited to 0..100)
// and puts the window's port on the screen again. A nil or closed window is
// ignored.
void PrvSetWindowTransparency(WindowRef window, SInt32 percent);

// Copies the file or folder (with everything inside, sidecar included) into
// the destination folder under its own name, replacing an item of that name.
// The copy is made under a temporary name in the destination folder first;
// only when it is complete does it take the place of the old item, so a
// failed copy leaves the old item untouched. Returns the status: the status
// of resolving an FSSpec when one names nothing, dirNFErr when the
// destination is no folder, badMovErr when the old item contains the item
// copied (replacing it would delete the original), the copy's or rename's
// failure otherwise. Copying an item onto itself changes nothing (noErr).
OSErr PrvCopyObjectReplacing(const FSSpec& item, const FSSpec& destinationFolder);

// 1 while the space bar (key code 49) is held down, else 0.
SInt32 PrvSpaceKeyDown();
// 1 while the A key (key code 0) is held down, else 0.
SInt32 PrvAKeyDown();

// Blocks the calling thread for the duration: positive values are
// milliseconds, negative values microseconds, 0 returns at once.
void PrvDelayFor(SInt32 duration);

namespace pv::bridges::detail {
// The opacity last set for an open window (1 when none was set).
float WindowOpacity(WindowRef window);
// Whether key code `code` (0..127) is down in the key map.
bool KeyIsDown(UInt8 code);
}  // namespace pv::bridges::detail
