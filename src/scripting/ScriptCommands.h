// The installation of the scripting dictionary: event handlers, object
// accessors and coercions, and the resolution of a command's window.
#pragma once

#include "platform/MacTypes.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/MacWindows.h"

inline constexpr OSErr kNoSuchObjectErr = errAENoSuchObject;

// Installs the handlers, accessors and coercions of the scripting
// dictionary; called once by the shell after its own handlers.
void InstallAppleEventHandlers();

// The window an object specifier names. Nil, with the resolution's error or
// kNoSuchObjectErr, when it names none (or something that is no window).
OSErr ResolveWindowObject(const AEDesc& specifier, WindowRef& window);

// The coercions the scripts need: to 'savo', 'hove', 'sfor', 'ptyp', 'fss '
// and 'alis'.
OSErr CoerceScriptValue(const AEDesc* from, DescType toType, SRefCon refcon, AEDesc* result);
// A save-format name (string list 20000, exact bytes) as its 'sfor' code, and
// a colour-space name (string list 20002) as its 'ptyp' code (20003);
// -1703 for an empty text or a name not in the list.
OSErr CoerceTextToSaveFormat(const Str255& name, AEDesc* result);
OSErr CoerceTextToColorSpace(const Str255& name, AEDesc* result);

// After a core handler has read its parameters: -1708 when the event holds
// a parameter the handler did not read, else 0.
OSErr GotRequiredParams(const AppleEvent* event);

// The installation state: the null descriptor that contains window
// specifiers, and the resource file that was current at installation (the
// application's own).
const AEDesc& ScriptNullDescriptor();
SInt16 ScriptResourceFile();

// Clears the flag that the memory-card check at launch has run.
void PasResetDigitalFlag();
