/*
 * Answers the folder download command with a single NotBuilt call and nothing else.
 */
#include "effects/BadPixels.h"
#include "effects/CameraDownload.h"
#include "effects/EffectCommands.h"

#include "foundation/NotAvailable.h"

using pv::standins::NotBuilt;

void Downloadfromfolder() { NotBuilt("Downloadfromfolder", "Download from Folder", nullptr); }
