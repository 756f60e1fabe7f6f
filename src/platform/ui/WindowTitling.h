// Window titles as Unicode strings and the modified state of document
// windows (the dot in the close box).
//
// The window server keeps a title as Mac Roman bytes for drawing the title
// bar; a Unicode title set here is kept beside it, so that asking for the
// title as a string gives back every character that was set. A later
// SetWTitle replaces it. Both pieces of state go when the window is
// disposed.
#pragma once

#include "platform/MacTypes.h"
#include "platform/corefoundation/CFString.h"
#include "platform/ui/MacWindows.h"

// Sets the title; characters without a Mac Roman form show as '?' in the
// title bar. errInvalidWindowRef for an unknown window, paramErr for nil.
OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title);
// A new string with the window's title (the Unicode title when the last one
// was set as a string, else the Mac Roman title); the caller releases it.
OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* outTitle);

// The modified mark of the window; false for an unknown window.
OSStatus SetWindowModified(WindowRef window, Boolean modified);
Boolean IsWindowModified(WindowRef window);
