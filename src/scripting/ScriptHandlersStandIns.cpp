// Stand-ins until these commands are built: each records its call and
// answers that the command is not available in this version.
#include "scripting/ScriptHandlers.h"
#include "foundation/NotAvailable.h"
#include "scripting/ScriptFrame.h"

// errAEEventNotHandled tells the Apple Event Manager that this handler declined the event, so it
// may look for another one. The reply stays untouched, and neither G_scriptfehler nor
// G_ScriptResultStr changes, since the handler does not enter the script frame. The handlers that
// follow answer in the same way.
OSErr HandleCount(const AppleEvent*, AppleEvent*, SRefCon) {
    pv::standins::Record("HandleCount", nullptr);
    return errAEEventNotHandled;
}
OSErr HandleExists(const AppleEvent*, AppleEvent*, SRefCon) {
    pv::standins::Record("HandleExists", nullptr);
    return errAEEventNotHandled;
}
OSErr HandleMake(const AppleEvent*, AppleEvent*, SRefCon) {
    pv::standins::Record("HandleMake", nullptr);
    return errAEEventNotHandled;
}
OSErr HandleClose(const AppleEvent*, AppleEvent*, SRefCon) {
    pv::standins::Record("HandleClose", nullptr);
    return errAEEventNotHandled;
}
OSErr HandleSave(const AppleEvent*, AppleEvent*, SRefCon) {
    pv::standins::Record("HandleSave", nullptr);
    return errAEEventNotHandled;
}
OSErr HandleMove(const AppleEvent*, AppleEvent*, SRefCon) {
    pv::standins::Record("HandleMove", nullptr);
    return errAEEventNotHandled;
}
OSErr HandleClone(const AppleEvent*, AppleEvent*, SRefCon) {
    pv::standins::Record("HandleClone", nullptr);
    return errAEEventNotHandled;
}
OSErr HandleUndo(const AppleEvent*, AppleEvent*, SRefCon) {
    pv::standins::Record("HandleUndo", nullptr);
    return errAEEventNotHandled;
}
OSErr HandleRevert(const AppleEvent*, AppleEvent*, SRefCon) {
    pv::standins::Record("HandleRevert", nullptr);
    return errAEEventNotHandled;
}
OSErr HandleCopy(const AppleEvent*, AppleEvent*, SRefCon) {
    pv::standins::Record("HandleCopy", nullptr);
    return errAEEventNotHandled;
}
OSErr HandleCut(const AppleEvent*, AppleEvent*, SRefCon) {
    pv::standins::Record("HandleCut", nullptr);
    return errAEEventNotHandled;
}
OSErr HandlePaste(const AppleEvent*, AppleEvent*, SRefCon) {
    pv::standins::Record("HandlePaste", nullptr);
    return errAEEventNotHandled;
}
// Takes the same path as the other handlers, so an event routed here cannot be told from a
// declined one by its status; only the recorded name differs.
OSErr HandleNotHandled(const AppleEvent*, AppleEvent*, SRefCon) {
    pv::standins::Record("HandleNotHandled", nullptr);
    return errAEEventNotHandled;
}
// A helper and no event handler, but it uses the same status. `behind` and `replaced` are not
// written, so a caller must test the status before it uses either window, and must not take an old
// value in them for an answer.
OSErr ResolveInsertionLocation(OSType, AEDesc*, WindowRef&, WindowRef&) {
    pv::standins::Record("ResolveInsertionLocation", nullptr);
    return errAEEventNotHandled;
}
