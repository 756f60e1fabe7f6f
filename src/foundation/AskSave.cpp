// The ask-save-changes question over the Navigation Services dialog.
#include "foundation/AskSave.h"

#include "foundation/UpperServices.h"
#include "platform/corefoundation/CFBase.h"

namespace pv::foundation::detail {

// Runs inside NavDialogRun. Event messages are passed on and leave the answer alone; a user-action
// message overwrites it through userData, which points at the caller's local variable.
void Prvasksaveeventproc(NavEventCallbackMessage message, NavCBRecPtr parms, void* userData) {
    if (!parms) return;
    if (message == kNavCBEvent) {
        const EventRecord* ev = parms->eventData.eventDataParms.event;
        // The hook may be unset, so it is tested before use. For an update event the message field
        // carries the window to redraw.
        if (auto f = pv::services::Shell().UpdateEventAusfuehren; f && ev && ev->what == updateEvt)
            f(reinterpret_cast<WindowRef>(ev->message));
        return;
    }
    if (message != kNavCBUserAction || !userData) return;
    auto* answer = static_cast<SInt16*>(userData);
    switch (parms->userAction) {
    case kNavUserActionSaveChanges: *answer = 1; break;
    case kNavUserActionDontSaveChanges: *answer = 2; break;
    case kNavUserActionCancel: *answer = 3; break;
    // Other actions keep the value the caller put in, which is 3.
    default: break;
    }
}

}  // namespace pv::foundation::detail

SInt16 Prvasksave(CFStringRef name, Boolean closing) {
    // Preset to cancel, so a failure in either setup call below returns 3 and nothing is thrown
    // away.
    SInt16 answer = 3;
    NavDialogCreationOptions options;
    NavDialogRef dialog = nullptr;
    if (NavGetDefaultDialogCreationOptions(&options) == noErr) {
        options.clientName = CFStringCreateWithCString(nullptr, "Pixvane", kCFStringEncodingMacRoman);
        options.saveFileName = name;
        options.modality = kWindowModalityAppModal;
        const NavAskSaveChangesAction action =
            closing ? kNavSaveChangesClosingDocument : kNavSaveChangesQuittingApplication;
        if (NavCreateAskSaveChangesDialog(&options, action, pv::foundation::detail::Prvasksaveeventproc, &answer,
                                          &dialog) == noErr) {
            NavDialogRun(dialog);
            NavDialogDispose(dialog);
        }
        if (options.clientName) CFRelease(options.clientName);
    }
    // Released outside the conditions, because the reference was handed over even if no dialog
    // appeared.
    if (name) CFRelease(name);
    return answer;
}
