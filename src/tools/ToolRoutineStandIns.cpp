#include "tools/CoordinatesPalette.h"
#include "tools/Slices.h"
#include "tools/SpecialFunctions.h"

#include "foundation/NotAvailable.h"

using pv::standins::NotBuilt;

void Werkzeugmessen(Bildrec* bild, Point where) { NotBuilt("Werkzeugmessen", "Measure", bild, {where.h, where.v}); }
void Werkzeugsliceaendern(Bildrec* bild, Point where, const EventRecord&, bool shift, bool command, bool option) {
    NotBuilt("Werkzeugsliceaendern", "Slice", bild,
             {where.h, where.v, shift ? 1 : 0, command ? 1 : 0, option ? 1 : 0});
}
void Werkzeugweissabgleich(Bildrec* bild, Point where) {
    NotBuilt("Werkzeugweissabgleich", "White Balance", bild, {where.h, where.v});
}
void Sonderfunktionausfuehren(Bildrec* bild, Point where) {
    NotBuilt("Sonderfunktionausfuehren", "Special Function", bild, {where.h, where.v});
}
