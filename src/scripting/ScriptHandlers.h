// The Apple event handlers of the scripting dictionary: the core and
// miscellaneous suites, and the application's own suite (class 'PXVN').
#pragma once

#include <span>
#include <string>

#include "platform/MacTypes.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/ui/MacWindows.h"

// Core suite ('core') and miscellaneous standards ('misc').
OSErr HandleCount(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
OSErr HandleExists(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
OSErr HandleMake(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
OSErr HandleClose(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
OSErr HandleSave(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
OSErr HandleMove(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
OSErr HandleClone(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
OSErr HandleUndo(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
OSErr HandleRevert(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
OSErr HandleCopy(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
OSErr HandleCut(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
OSErr HandlePaste(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
OSErr HandleNotHandled(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);

// The window to place a moved window behind (-1 the front, 0 behind all) and,
// for 'rplc', the replaced window.
OSErr ResolveInsertionLocation(OSType position, AEDesc* object, WindowRef& behind, WindowRef& replaced);

// The POSIX path of a path text a script gives: a text beginning with "/"
// as it is; an HFS path (volume name, then items separated by colons) on
// the volume's mount point ("Computer", the volume of the whole file
// system, on "/"). False for a text that names no path.
bool ScriptPathToPosix(const std::string& text, std::string& posix);

// The own suite: one handler per event id, in the order they are installed.
struct OwnSuiteHandler {
    AEEventID id;
    AEEventHandlerUPP handler;
};
std::span<const OwnSuiteHandler> OwnSuiteHandlers();
