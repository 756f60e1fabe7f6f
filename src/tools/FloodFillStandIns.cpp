/*
 * Reports the magic wand as unavailable and answers unimpErr without selecting.
 */
#include "tools/FloodFill.h"

#include "foundation/NotAvailable.h"

OSErr FloodMask(Bildrec* bild, SInt32 x, SInt32 y, SInt32 toleranz) {
    pv::standins::NotBuilt("FloodMask", "Magic Wand", bild, {x, y, toleranz});
    return unimpErr;
}
