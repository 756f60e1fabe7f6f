// The menu command dispatch: every menu choice becomes work here.
#pragma once

#include "platform/MacTypes.h"

// `menuId` 0 means nothing was chosen; `modifiers` are the choosing event's
// modifier flags; `controlFlag` is the control key state.
void Menuebehandlung(SInt16 menuId, SInt16 item, SInt16 modifiers, bool controlFlag);
