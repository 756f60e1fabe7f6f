// Arranging the document windows. Until they are built their routines are
// stand-ins (NewImageStandIns.cpp): each records its call in the stand-ins'
// call log and does the least that is sound; a command of its own says in an
// alert that it is not available.
#pragma once

#include "platform/MacTypes.h"

// Processing: arranges the document windows.
void Panordnen(SInt32 mode);
