// Stand-ins for the two questions of the open road that follow a reader's
// refusal: the raw-import question for a file no reader took, and the offer
// to install a filter plug-in that was opened like an image. Their dialogs'
// issue replaces them with the routines of the same names.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

// Shows the first bytes of the file and asks whether to read the data as raw
// samples; true when the user asked for it. Not written yet: records the
// call (windows/WindowStandIns.h) with the file name, says that the file
// cannot be opened as an image, and answers no.
Boolean Unbekanntesformat(const Str255& dateiname, Ptr puffer, SInt32 laenge);

// Offers to move a filter plug-in file into the user's plug-in folder. Not
// written yet: records the call and does nothing.
void Pluginuebernehmen(const Str255& dateiname, const FSSpec& datei);
