// Choosing a folder with the standard choose-folder dialog, as the browse
// commands and the folder commands need it. Until the choosers are built
// this is a stand-in (FolderChooserStandIns.cpp).
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

// Lets the user choose a folder, with program string `promptNumber` as the
// dialog's message. True with the folder's volume, its own directory id and
// its name when one was chosen; false when the user cancelled, and false with
// alert 65 when a file dialog is already open. `reserved` is not used (nil).
bool Pfadholen(SInt16& volume, SInt32& dirID, Str255& name, void* reserved, SInt16 promptNumber);
