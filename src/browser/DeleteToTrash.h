// Moving browser files to the Trash. Until they are built their routines are
// stand-ins (BrowserEditStandIns.cpp): each records its call in the
// stand-ins' call log and does the least that is sound; a command of its own
// says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"

struct Browserrec;

// Moves the selected files to the Trash.
void Browserdeletefiles(Browserrec* browser, SInt32 a, SInt32 b, SInt32 c);
