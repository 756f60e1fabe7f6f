// Windows as script objects: windows by index or name, the object accessors
// of windows and properties, window specifiers, the application's
// properties, and the get-data and set-data events.
#pragma once

#include "platform/MacTypes.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/MacWindows.h"

// The number of script-visible windows (the Window menu's list, refreshed).
SInt32 PasNumWindowsOpen();
// The window at a 1-based index, or nil.
WindowRef PasGetWindowAtIndex(SInt32 index);
// The window's index, 0 when it is not script-visible.
SInt32 PasGetWindowIndexNum(WindowRef window);
// The window with that title, or nil.
WindowRef PasGetWindowWithTitle(const Str255& name);
// Brings the window (nil allowed) to the front of the document windows.
void SetActiveWindow(WindowRef window);
// The window's kind name as 'TEXT'; -1728 for a window in none of the lists.
OSErr PasGetWindowTyp(WindowRef window, AEDesc* result);
// The POSIX path (UTF-8, zero-terminated) of the file the front window shows
// into a buffer of 2048 bytes; length 0 when there is none.
void PGetVisibleFile(char* buffer, SInt32& length);

// Object accessors (desired class, container token, container class, key
// form, key data, token to fill, reference constant).
OSErr AccessWindowElement(DescType desiredClass, const AEDesc* container, DescType containerClass, DescType keyForm,
                          const AEDesc* keyData, AEDesc* token, SRefCon refcon);
OSErr AccessWindowProperty(DescType desiredClass, const AEDesc* container, DescType containerClass, DescType keyForm,
                           const AEDesc* keyData, AEDesc* token, SRefCon refcon);
OSErr AccessApplicationProperty(DescType desiredClass, const AEDesc* container, DescType containerClass,
                                DescType keyForm, const AEDesc* keyData, AEDesc* token, SRefCon refcon);

// A specifier of the window: form 1 by name, 2 by index.
OSErr MakeWindowSpecifier(WindowRef window, SInt16 form, AEDesc* result);
// A property of the application.
OSErr GetApplicationProperty(DescType property, AEDesc* result);

// 'core'/'getd', 'core'/'dsiz' (the event id is the reference constant) and 'core'/'setd'.
OSErr HandleGetData(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
OSErr HandleSetData(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
