/*
 * Holds the cancel flag, false at start, and the mode test.
 */
#include "foundation/RunState.h"

bool G_abbrechen = false;

bool Modusnormal(SInt32 mode) { return mode == 0; }
