// Stand-ins for application-shell routines not built yet. They do the least
// that is sound; the issue that builds the routine replaces it here under
// the same name.
#pragma once

#include "platform/MacTypes.h"

struct Browserrec;
// Copies (1) or moves the browser's selected files to a chosen folder; not
// built yet: records its call in the shared stand-in log and does nothing.
void Docopymovefiles(Browserrec* browser, SInt16 art);
