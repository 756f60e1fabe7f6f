#include "effects/BadPixels.h"
#include "effects/CameraDownload.h"
#include "effects/ColourReplace.h"
#include "effects/EffectCommands.h"

#include "foundation/NotAvailable.h"

using pv::standins::NotBuilt;

void Suchernundersetzen(Bildrec* bild) { NotBuilt("Suchernundersetzen", "Find and Replace Colour", bild); }
void Downloadfromfolder() { NotBuilt("Downloadfromfolder", "Download from Folder", nullptr); }
