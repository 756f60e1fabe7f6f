// Watch mode and the key shortcuts of the batch window. Until they are
// built their routines are stand-ins (BatchLoopStandIns.cpp,
// BatchKeyStandIns.cpp): the idle routine only counts its calls, a key is
// recorded in the stand-ins' call log and not taken.
#pragma once

#include "platform/MacTypes.h"

struct Mfrec;

// Gives the batch windows their time (watch folders); none exist yet.
void Mehrfachidle();
// A key for the batch window; true when it was taken.
bool Mfshortcutauswerten(Mfrec* mf, bool shift, bool apfel, unsigned char zeichen);
