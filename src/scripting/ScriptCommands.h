// The installation of the application's own Apple events and the frame of its
// script commands. Until they are built their routines are stand-ins
// (ScriptingStandIns.cpp): each records its call in the stand-ins' call log
// and does the least that is sound; a command of its own says in an alert
// that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/ui/MacWindows.h"

inline constexpr OSErr kNoSuchObjectErr = -1728;  // errAENoSuchObject

// The window an object specifier names; kNoSuchObjectErr here.
OSErr ResolveWindowObject(const AEDesc& specifier, WindowRef& window);
