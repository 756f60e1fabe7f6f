// Installation of the Carbon event handlers every window kind calls when it
// makes a window (the handlers themselves: shell/WindowHandlers.h and
// shell/WheelAndTextInput.h).
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MacWindows.h"

// Each shows the system alert for a failing status (with an empty file name)
// and leaves the window without that handler; `outRef` receives the
// handler's reference (nil on failure).

// One window event of class 'wind' and the given kind.
void Prvinstallwindoweventhandler(WindowRef window, EventHandlerUPP handler, EventHandlerRef* outRef,
                                  void* userData, UInt32 eventKind);
// One mouse event (class 'mous'); every caller passes kEventMouseWheelMoved.
void Prvinstallscrolleventhandler(WindowRef window, EventHandlerUPP handler, EventHandlerRef* outRef,
                                  void* userData, UInt32 eventKind);
// The six window events: activated, deactivated, bounds changed, drag
// completed, update and draw content.
void Prvinstallextendedwindoweventhandler(WindowRef window, EventHandlerUPP handler, EventHandlerRef* outRef,
                                          void* userData);
// Unicode text input (class 'text', kind 2).
void Prvinstalltexteventhandler(WindowRef window, EventHandlerUPP handler, EventHandlerRef* outRef,
                                void* userData);
// Gives the window live resizing; with `textured` and the textured-window
// setting on, also the textured look, without asynchronous dragging.
void Prvactivatewindowliveresizebit(WindowRef window, bool textured);

// A wheel handler's event read for a dialog: the wheel delta and the mouse
// in the dialog's local coordinates (the current port is kept). False when
// the event carries neither.
bool Mausradimdialog(EventRef event, DialogRef dialog, SInt32& delta, Point& lokal);
