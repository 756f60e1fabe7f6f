// The menu enabling pass: brings every menu up to date with the application's
// state before the user chooses from it.
#pragma once

#include "platform/MacTypes.h"

// `modifiers` are the event's modifier flags (only the option key is read).
void Menueflagssetzen(SInt16 modifiers);
