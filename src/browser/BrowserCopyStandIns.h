// Stand-in for the browser's copy and move of one file until the browser's
// file handling is built; its issue replaces it with the routine of the same
// name.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

// Copies (or, with `verschieben` on the same volume, moves) `datei` into the
// folder `ziel` (its parID the folder's own directory id) under `name`,
// giving it the type and creator. Not built yet: records the call
// (windows/WindowStandIns.h), tells the user that copying files is not
// available yet and answers unimpErr.
OSErr Browserdokopieren(const FSSpec& datei, const FSSpec& ziel, const Str255& name, OSType typ, OSType creator,
                        bool verschieben);
