// The Apple Event Manager's entry for high-level events: the event loop hands
// every high-level event to AEProcessAppleEvent (declared with the rest of
// the Apple Event Manager), which dispatches it to the installed handler of
// its class and id.
#pragma once

#include "platform/MacTypes.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/ui/Events.h"
