// The ask-save-changes question asked before a changed document closes or
// the application quits.
#pragma once

#include "platform/MacTypes.h"
#include "platform/corefoundation/CFString.h"
#include "platform/ui/Navigation.h"

// Asks whether to save the changes of the document `name` (the closing form
// when closing is true, the quitting form otherwise), application-modal.
// Returns 1 save, 2 don't save, 3 cancel (also when the dialog closed without
// a choice or could not be shown). Takes over `name`: it is released here.
SInt16 Prvasksave(CFStringRef name, Boolean closing);

namespace pv::foundation::detail {
// The event procedure of Prvasksave: redraws other windows on update events
// and turns the user's action into the answer (userData: the SInt16 answer).
void Prvasksaveeventproc(NavEventCallbackMessage message, NavCBRecPtr parms, void* userData);
}  // namespace pv::foundation::detail
