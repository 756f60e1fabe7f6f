// Fading the display to black and back around the slide show's screen
// changes. What fades is the display window's picture of our screen (the
// desktop's other windows are not ours to dim); headless there is nothing to
// see and the calls return at once.
#pragma once

#include "platform/MacTypes.h"

// Reserves the display for fading for 15 seconds and fades it from normal to
// solid black over one second, returning when it is black. The reservation
// token goes into `token`. Without a fade-in the display returns to normal
// by itself once the reservation is over.
OSStatus PrvFadeOutDisplay(UInt32* token);
// Fades from black back to normal over one second, returning when it is
// normal, and releases the reservation (`token` becomes 0).
OSStatus PrvFadeInDisplay(UInt32* token);
