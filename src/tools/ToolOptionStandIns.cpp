#include "foundation/PatternPalette.h"
#include "windows/TextRendering.h"

#include "foundation/NotAvailable.h"

using pv::standins::NotBuilt;
using pv::standins::Record;

bool Musterpopupauswahl(Bildrec* bild, SInt32 h, SInt32 v, SInt16& muster, const Rect&) {
    NotBuilt("Musterpopupauswahl", "Patterns", bild, {h, v, muster});
    return false;
}
