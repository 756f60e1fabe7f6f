#include "foundation/HandlerInstallation.h"

#include "bridges/PrvDialogs.h"
#include "foundation/Alerts.h"
#include "prefs/Parameterrec.h"

namespace {

void Installationmelden(OSStatus status) {
    if (status != noErr) Systemalrtausfuehren(SInt16(status), Str255(), 0);
}

bool Offen(WindowRef window) { return window && IsValidWindowPtr(window); }

}  // namespace

void Prvinstallwindoweventhandler(WindowRef window, EventHandlerUPP handler, EventHandlerRef* outRef, void* userData,
                                  UInt32 eventKind) {
    if (outRef) *outRef = nullptr;
    const EventTypeSpec spec{kEventClassWindow, eventKind};
    Installationmelden(InstallWindowEventHandler(window, handler, 1, &spec, userData, outRef));
}

void Prvinstallscrolleventhandler(WindowRef window, EventHandlerUPP handler, EventHandlerRef* outRef, void* userData,
                                  UInt32 eventKind) {
    if (outRef) *outRef = nullptr;
    const EventTypeSpec spec{kEventClassMouse, eventKind};
    Installationmelden(InstallWindowEventHandler(window, handler, 1, &spec, userData, outRef));
}

void Prvinstallextendedwindoweventhandler(WindowRef window, EventHandlerUPP handler, EventHandlerRef* outRef,
                                          void* userData) {
    if (outRef) *outRef = nullptr;
    Installationmelden(PrvInstallWindowStateHandler(window, handler, userData, outRef));
}

void Prvinstalltexteventhandler(WindowRef window, EventHandlerUPP handler, EventHandlerRef* outRef, void* userData) {
    if (outRef) *outRef = nullptr;
    const EventTypeSpec spec{kEventClassTextInput, kEventTextInputUnicodeForKeyEvent};
    Installationmelden(InstallWindowEventHandler(window, handler, 1, &spec, userData, outRef));
}

void Prvactivatewindowliveresizebit(WindowRef window, bool textured) {
    if (!Offen(window)) return;
    ChangeWindowAttributes(window, kWindowLiveResizeAttribute, kWindowNoAttributes);
    if (textured && G_origingParameterPtr && G_origingParameterPtr->Texturiertefenster != 0)
        ChangeWindowAttributes(window, kWindowMetalAttribute, kWindowAsyncDragAttribute);
}

bool Mausradimdialog(EventRef event, DialogRef dialog, SInt32& delta, Point& lokal) {
    if (!dialog ||
        GetEventParameter(event, kEventParamMouseWheelDelta, typeSInt32, nullptr, sizeof delta, nullptr, &delta) !=
            noErr ||
        GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof lokal, nullptr, &lokal) != noErr)
        return false;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortDialogPort(dialog);
    GlobalToLocal(&lokal);
    SetPort(alt);
    return true;
}
