// Runs of a placeholder character in a name pattern ("n-cc-rr.x"): the first
// run of a character is replaced by a number written to the run's width or
// by a text. The tile names of a split save and the batch's renaming
// patterns are built with them.
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

// Replaces the first run of `zeichen` in `text` by `zahl` in decimal,
// padded with leading zeros to the run's length or cut to it (its leading
// digits kept). Nothing when the character does not occur. A negative
// number is written as 0.
void Replacechars(char zeichen, Str255& text, SInt32 zahl);
// Replaces the first run of `zeichen` by `ersatz` (whatever the run's
// length); the result is cut to 255 bytes.
void Replacecharwithstring(char zeichen, Str255& text, const Str255& ersatz);
