// Runs of a placeholder character in a name pattern ("n-cc-rr.x"): the first
// run of a character is replaced by a number written to the run's width or
// by a text. The tile names of a split save and the batch's renaming
// patterns are built with them.
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

// Replaces the first run of `zeichen` in `text` by `zahl` in decimal,
// written with exactly as many digits as the run is long: padded with
// leading zeros, or, for a number with more digits, its last run-length
// digits (12345 in "###" gives "345"). Nothing when the character does not
// occur. A negative number is written as 0.
void Replacechars(char zeichen, Str255& text, SInt32 zahl);
// Replaces the first run of `zeichen` by `ersatz` (whatever the run's
// length); the result is cut to 255 bytes.
void Replacecharwithstring(char zeichen, Str255& text, const Str255& ersatz);
