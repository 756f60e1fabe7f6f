#include "tools/Slices.h"

#include "foundation/NotAvailable.h"

using pv::standins::NotBuilt;

void Werkzeugsliceaendern(Bildrec* bild, Point where, const EventRecord&, bool shift, bool command, bool option) {
    NotBuilt("Werkzeugsliceaendern", "Slice", bild,
             {where.h, where.v, shift ? 1 : 0, command ? 1 : 0, option ? 1 : 0});
}
