// Printing the images of a folder, one image per page in one job.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

// Prints the images of a folder without opening windows for them. `art`: 0
// asks the user for the folder, 1 the folder `ordner` names (its name and
// parent), 2 the global file list the caller built. `flag` non-zero shows
// the print options and the print dialog first. The file list is empty
// afterwards; files that do not load are passed over.
void OrdnerDrucken(SInt16 art, const FSSpec& ordner, SInt16 flag);
