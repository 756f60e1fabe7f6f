// The state of the operation that runs: whether it runs interactively, and
// whether the user asked to stop it. Readers and writers take both from
// here, never from the shell.
#pragma once

#include "platform/MacTypes.h"

// True exactly when mode is 0: the operation runs interactively (not from a
// batch or a script).
bool Modusnormal(SInt32 mode);

// The user asked to cancel the running operation.
extern bool G_abbrechen;
