// Stand-in for the open dialog until it is built: the open routine asks it
// for a file when it was given none. The dialog's own issue replaces it with
// the routine of the same name.
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

struct Dateiauswahlrec;

// Lets the user choose a file (kind 1: the open dialog; kind 2: the variant
// with the slideshow settings, which returns its number field in `wert`).
// No dialog exists yet: the call is recorded (windows/WindowStandIns.h) and
// answers as a cancelled dialog: nothing chosen, empty name, `wert` 1.
void Dateizumladenauswaehlen(Dateiauswahlrec& datei, SInt16 art, SInt32& wert, Str63& name);
