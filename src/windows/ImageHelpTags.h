// Help tags of image windows. Until they are built their routines are
// stand-ins (NewImageStandIns.cpp): each records its call in the stand-ins'
// call log and does the least that is sound; a command of its own says in an
// alert that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/HelpTags.h"
#include "platform/ui/MacWindows.h"

// Help tags of the image window.
// The stand-in provides no tag.
OSStatus Bildhilfeinhalt(WindowRef window, Point where, HMContentRequest request,
                         HMContentProvidedType* outContentProvided, HMHelpContentPtr content);
