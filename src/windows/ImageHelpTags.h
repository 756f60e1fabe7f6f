// Help tags of image windows: the window's help-content callback names the
// control or area under the mouse with an item of string list 9994.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/HelpTags.h"
#include "platform/ui/MacWindows.h"

// Supplies (request 0) the tag at the global mouse point, with the
// rectangle it stays valid for; releases it on request 1. Always noErr.
OSStatus Bildhilfeinhalt(WindowRef window, Point where, HMContentRequest request,
                         HMContentProvidedType* outContentProvided, HMHelpContentPtr content);
