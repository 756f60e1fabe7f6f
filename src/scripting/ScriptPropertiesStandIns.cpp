// Stand-ins until these commands are built: each records its call and
// answers that the command is not available in this version.
#include "scripting/ScriptProperties.h"
#include "foundation/NotAvailable.h"
#include "scripting/ScriptFrame.h"

// Each function here calls no other code than the recorder or ScriptNotAvailable and touches none
// of its parameters, which is why they are unnamed. No window is looked up and no result
// descriptor is written, so a caller must not read `result` after the call. The functions
// returning OSErr record their own name and answer errAEEventNotHandled, while the two returning
// SInt16 pass on the value of ScriptNotAvailable. No state is kept here, so the calls may come in
// any order.
OSErr GetWindowProperty(DescType, WindowRef, AEDesc*) {
    pv::standins::Record("GetWindowProperty", nullptr);
    return errAEEventNotHandled;
}
OSErr SetWindowProperty(DescType, WindowRef, const AEDesc*, bool) {
    // The answer is the same for each property code and value, so it tells a caller nothing about
    // whether the property exists.
    pv::standins::Record("SetWindowProperty", nullptr);
    return errAEEventNotHandled;
}
SInt16 PasSetWindowResolution(WindowRef, SInt32, SInt32, bool) {
    return ScriptNotAvailable("PasSetWindowResolution", "PasSetWindowResolution");
}
SInt16 AScaleToSize(WindowRef, SInt32, SInt32) {
    return ScriptNotAvailable("AScaleToSize", "AScaleToSize");
}
OSErr PasGetComment(WindowRef, AEDesc*) {
    pv::standins::Record("PasGetComment", nullptr);
    return errAEEventNotHandled;
}
OSErr PasSetComment(WindowRef, const AEDesc*) {
    pv::standins::Record("PasSetComment", nullptr);
    return errAEEventNotHandled;
}
OSErr PasGetIPTC(WindowRef, DescType, AEDesc*) {
    pv::standins::Record("PasGetIPTC", nullptr);
    return errAEEventNotHandled;
}
OSErr PasSetIPTC(WindowRef, DescType, const AEDesc*) {
    pv::standins::Record("PasSetIPTC", nullptr);
    return errAEEventNotHandled;
}
OSErr PasGetSelection(WindowRef, AEDesc*) {
    pv::standins::Record("PasGetSelection", nullptr);
    return errAEEventNotHandled;
}
OSErr PasSetSelection(WindowRef, const Rect&) {
    pv::standins::Record("PasSetSelection", nullptr);
    return errAEEventNotHandled;
}
OSErr PasSetBrowserSelection(WindowRef, const AEDesc*) {
    pv::standins::Record("PasSetBrowserSelection", nullptr);
    return errAEEventNotHandled;
}
OSErr PasGetItemlist(WindowRef, AEDesc*) {
    pv::standins::Record("PasGetItemlist", nullptr);
    return errAEEventNotHandled;
}
OSErr PasGetDroplist(WindowRef, AEDesc*) {
    pv::standins::Record("PasGetDroplist", nullptr);
    return errAEEventNotHandled;
}
