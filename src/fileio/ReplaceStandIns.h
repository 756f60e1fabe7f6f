// Moving newly read content into an existing image window. The opening
// issue replaces this stand-in with the real routine of the same name; until
// then it records the call (windows/WindowStandIns.h), leaves the target as
// it is and frees the new record.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// Replaces the content of `target` by that of `source` (mode 0: as reloaded
// from its file); `source` is consumed and set to nil.
void Replacebildcontent(Bildrec* target, Bildrec*& source, SInt32 mode);
