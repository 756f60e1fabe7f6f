/*
 * Reports the scaling call through NotBuilt, without passing on the two factors.
 */
#include "effects/EffectCommands.h"

#include "foundation/NotAvailable.h"

void Bildskalieren(Bildrec* bild, double, double, SInt32 breite, SInt32 hoehe, SInt32 a, SInt32 b) {
    pv::standins::NotBuilt("Bildskalieren", "Scale", bild, {breite, hoehe, a, b});
}
