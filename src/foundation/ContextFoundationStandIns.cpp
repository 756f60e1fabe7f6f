/*
 * Passes the image and four numbers to the recorder, then returns nil: nothing to dispose.
 */
#include "foundation/PictHandles.h"

#include "foundation/NotAvailable.h"

Handle Picthandleerzeugen(Bildrec* bild, SInt32 breite, SInt32 hoehe, SInt32 aufloesungx, SInt32 aufloesungy) {
    pv::standins::Record("Picthandleerzeugen", bild, {breite, hoehe, aufloesungx, aufloesungy});
    return nullptr;
}
