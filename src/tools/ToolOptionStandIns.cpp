#include "foundation/PatternPalette.h"
#include "tools/CoordinatesPalette.h"
#include "tools/ToolOptionDialogs.h"
#include "windows/TextRendering.h"

#include "foundation/NotAvailable.h"

using pv::standins::NotBuilt;
using pv::standins::Record;

void Auswahloptionen(Bildrec* bild, bool alletabs) {
    NotBuilt("Auswahloptionen", "Selection Options", bild, {alletabs ? 1 : 0});
}
void Messenmodusaendern(Bildrec* bild, SInt32 h, SInt32 v) { NotBuilt("Messenmodusaendern", "Measure Mode", bild, {h, v}); }
bool Musterpopupauswahl(Bildrec* bild, SInt32 h, SInt32 v, SInt16& muster, const Rect&) {
    NotBuilt("Musterpopupauswahl", "Patterns", bild, {h, v, muster});
    return false;
}
