#include "effects/BadPixels.h"
#include "effects/CameraDownload.h"
#include "effects/ColourReplace.h"
#include "effects/EffectCommands.h"

#include "foundation/NotAvailable.h"

using pv::standins::NotBuilt;

void Suchernundersetzen(Bildrec* bild) { NotBuilt("Suchernundersetzen", "Find and Replace Colour", bild); }
void Downloadfromfolder() { NotBuilt("Downloadfromfolder", "Download from Folder", nullptr); }
void Learnbadpixels(Bildrec* bild) { NotBuilt("Learnbadpixels", "Learn Bad Pixels", bild); }
void Openbadpixel() { NotBuilt("Openbadpixel", "Open Bad Pixel File", nullptr); }
void Savebadpixel() { NotBuilt("Savebadpixel", "Save Bad Pixels", nullptr); }
