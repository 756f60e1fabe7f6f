#include "effects/EffectCommands.h"

#include "foundation/NotAvailable.h"

using pv::standins::NotBuilt;

// The full-screen view needs the slide-show window, which is not built yet.
void Vollbild(Bildrec* bild) { NotBuilt("Vollbild", "Full Screen", bild); }
