// Routines of the scripting interface that the shell calls, not built yet.
// Each records its call (windows/WindowStandIns.h); the script runners and
// the window resolver answer unimpErr and errAENoSuchObject, which their
// callers report; the map view tells the user that it is not available yet.
// The issue that builds a routine replaces it here under the same name.
#pragma once

#include "platform/MacTypes.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/files/Files.h"
#include "platform/ui/MacWindows.h"

struct Bildrec;

inline constexpr OSErr kNoSuchObjectErr = -1728;  // errAENoSuchObject

// Compiles and runs a script text; unimpErr here.
OSErr RunScriptText(const char* text, SInt32 length);
// Runs a compiled script file; unimpErr here.
OSErr RunCompiledScriptFile(const FSSpec& file);
// The window an object specifier names; kNoSuchObjectErr here.
OSErr ResolveWindowObject(const AEDesc& specifier, WindowRef& window);
// Shows the image's position on a map (mode 0 to 2).
void Pvshowingoogleearth(Bildrec* bild, SInt16 mode, const Str255& fileName);
