// Placeholder bodies; the real routines are being written.
#include "shell/CoreEvents.h"

OSErr OappEventAusfuehren(const AppleEvent*, AppleEvent*, SRefCon) { return noErr; }
OSErr OdocEventAusfuehren(const AppleEvent*, AppleEvent*, SRefCon) { return errAEEventNotHandled; }
OSErr Odo2EventAusfuehren(const AppleEvent*, AppleEvent*, SRefCon) { return errAEEventNotHandled; }
OSErr QuitEventAusfuehren(const AppleEvent*, AppleEvent*, SRefCon) { return errAEEventNotHandled; }
OSErr PrefEventAusfuehren(const AppleEvent*, AppleEvent*, SRefCon) { return errAEEventNotHandled; }
OSErr Dokumenteoeffnen(AEDescList& list, bool, OSType) {
    AEDisposeDesc(&list);
    return errAEEventNotHandled;
}
bool Naechstedateioeffnen() { return true; }
