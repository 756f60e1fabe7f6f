// The opacity of a window as the screen shows it: 1 draws it opaque, lower
// values let what lies beneath show through (the window's own pixels are not
// changed). Values are clamped to 0 to 1.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/WindowProxy.h"  // errInvalidWindowPtr

// errInvalidWindowPtr for a window that does not exist.
OSStatus SetWindowAlpha(WindowRef window, float alpha);
OSStatus GetWindowAlpha(WindowRef window, float* alpha);
