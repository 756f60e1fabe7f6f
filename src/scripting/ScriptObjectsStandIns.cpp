// Stand-ins of the scripting dictionary's installation and window objects
// until they are built: each records its call and answers that there is no
// such object or that the event is not handled.
#include "scripting/ScriptCommands.h"
#include "scripting/ScriptObjects.h"

#include "foundation/NotAvailable.h"
#include "records/Globals.h"

using pv::standins::Record;

// Supplies link-time definitions whose answers are fixed, whatever they are asked. The bodies pass
// their name, and where useful a window or number, to Record and then return null, zero or an
// error code. Descriptors passed in for a result are left untouched, so a caller has to go by the
// returned error. Two functions also act: SetActiveWindow selects the window, and
// PasResetDigitalFlag changes a shared global without recording anything.
void InstallAppleEventHandlers() { Record("InstallAppleEventHandlers", nullptr); }

// The output is cleared before the error is returned, so a caller that tests the window instead of
// the error also sees no object.
OSErr ResolveWindowObject(const AEDesc&, WindowRef& window) {
    window = nullptr;
    Record("ResolveWindowObject", nullptr);
    return kNoSuchObjectErr;
}

OSErr CoerceScriptValue(const AEDesc*, DescType, SRefCon, AEDesc*) {
    Record("CoerceScriptValue", nullptr);
    return errAEWrongDataType;
}

void PasResetDigitalFlag() { G_digitalgecheckt = false; }

SInt32 PasNumWindowsOpen() {
    Record("PasNumWindowsOpen", nullptr);
    return 0;
}
WindowRef PasGetWindowAtIndex(SInt32 index) {
    Record("PasGetWindowAtIndex", nullptr, {index});
    return nullptr;
}
SInt32 PasGetWindowIndexNum(WindowRef window) {
    Record("PasGetWindowIndexNum", window);
    return 0;
}
WindowRef PasGetWindowWithTitle(const Str255&) {
    Record("PasGetWindowWithTitle", nullptr);
    return nullptr;
}
void SetActiveWindow(WindowRef window) {
    Record("SetActiveWindow", window);
    // Nil is an allowed argument: it is recorded like any other call but must not reach
    // SelectWindow.
    if (window) SelectWindow(window);
}
OSErr PasGetWindowTyp(WindowRef window, AEDesc*) {
    Record("PasGetWindowTyp", window);
    return errAENoSuchObject;
}
void PGetVisibleFile(char* buffer, SInt32& length) {
    Record("PGetVisibleFile", nullptr);
    // Terminator and length are both set, so the result reads as empty either way. A null buffer
    // is tolerated and the length is still written.
    if (buffer) buffer[0] = '\0';
    length = 0;
}
OSErr AccessWindowElement(DescType, const AEDesc*, DescType, DescType, const AEDesc*, AEDesc*, SRefCon) {
    Record("AccessWindowElement", nullptr);
    return errAENoSuchObject;
}
OSErr AccessWindowProperty(DescType, const AEDesc*, DescType, DescType, const AEDesc*, AEDesc*, SRefCon) {
    Record("AccessWindowProperty", nullptr);
    return errAENoSuchObject;
}
OSErr AccessApplicationProperty(DescType, const AEDesc*, DescType, DescType, const AEDesc*, AEDesc*, SRefCon) {
    Record("AccessApplicationProperty", nullptr);
    return errAENoSuchObject;
}
OSErr MakeWindowSpecifier(WindowRef window, SInt16 form, AEDesc*) {
    Record("MakeWindowSpecifier", window, {form});
    return errAENoSuchObject;
}
OSErr GetApplicationProperty(DescType property, AEDesc*) {
    // The unsigned property code is cast because Record takes its numbers as signed 32-bit values.
    Record("GetApplicationProperty", nullptr, {static_cast<SInt32>(property)});
    return errAEEventNotHandled;
}
OSErr HandleGetData(const AppleEvent*, AppleEvent*, SRefCon) {
    Record("HandleGetData", nullptr);
    return errAEEventNotHandled;
}
OSErr HandleSetData(const AppleEvent*, AppleEvent*, SRefCon) {
    Record("HandleSetData", nullptr);
    return errAEEventNotHandled;
}
