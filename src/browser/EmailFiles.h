// Sending browser files by e-mail. Until they are built their routines are
// stand-ins (BrowserContextStandIns.cpp): each records its call in the
// stand-ins' call log and does the least that is sound; a command of its own
// says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Browserrec;

// Sends files by e-mail: the browser's drop items or selection (browser
// given), else the one file. The stand-in answers unimpErr.
OSErr Browseremailfiles(Browserrec* browser, const FSSpec* datei, SInt16 art);
