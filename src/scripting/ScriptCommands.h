// The installation of the scripting dictionary: event handlers, object
// accessors and coercions, and the resolution of a command's window.
#pragma once

#include "platform/MacTypes.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/ui/MacWindows.h"

inline constexpr OSErr kNoSuchObjectErr = errAENoSuchObject;

// Installs the handlers, accessors and coercions of the scripting
// dictionary; called once by the shell after its own handlers.
void InstallAppleEventHandlers();

// The window an object specifier names; nil and kNoSuchObjectErr when it
// names none.
OSErr ResolveWindowObject(const AEDesc& specifier, WindowRef& window);

// The coercions the scripts need: to 'savo', 'hove', 'sfor', 'ptyp', 'fss '
// and 'alis'.
OSErr CoerceScriptValue(const AEDesc* from, DescType toType, SRefCon refcon, AEDesc* result);

// Clears the flag that the memory-card check at launch has run.
void PasResetDigitalFlag();
