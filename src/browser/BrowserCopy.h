// Copying and moving browser files, with the question before overwriting.
// Until they are built their routines are stand-ins
// (BrowserContextStandIns.cpp, BrowserCopyStandIns.cpp): each records its
// call in the stand-ins' call log and does the least that is sound; a command
// of its own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

// The question before a copy whose target exists: 0 replace it, 2 stop the
// whole run, anything else skip this file. Not built yet: the stand-in
// records its call and answers skip, so nothing is replaced unasked.
SInt16 Browserzielueberschreiben(const FSSpec& ziel, const FSSpec& quelle);

// Copies (or, with `verschieben` on the same volume, moves) `datei` into the
// folder `ziel` (its parID the folder's own directory id) under `name`,
// giving it the type and creator. Not built yet: records the call
// (windows/WindowStandIns.h), tells the user that copying files is not
// available yet and answers unimpErr.
OSErr Browserdokopieren(const FSSpec& datei, const FSSpec& ziel, const Str255& name, OSType typ, OSType creator,
                        bool verschieben);

// Clears the overwrite question's remembered answers for all later items.
// Not built yet: records its call.
void Resetallflags();

// Gives the file a leading number (the highest in its folder plus the
// preference step). Not built yet: records its call and answers unimpErr,
// so the file keeps its name.
OSErr Addindex(FSSpec& datei);
