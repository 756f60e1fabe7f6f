/*
 * Records each request to unpack an icon family and reports failure.
 */
#include "browser/IconPreviews.h"

#include "windows/WindowStandIns.h"

Boolean Icnsauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, bool alpha) {
    pv::standins::RecordCall("Icnsauspacken", nullptr, bild, laenge);
    return false;
}
