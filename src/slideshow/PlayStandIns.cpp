/*
 * Passes the image and the six numbers to NotBuilt; the text is ignored.
 */
#include "slideshow/FramePlayback.h"

#include "foundation/NotAvailable.h"

void Abspielen(Bildrec* bild, SInt32 a, SInt32 b, SInt32 c, SInt32 d, SInt32 e, SInt32 f, const Str255&) {
    pv::standins::NotBuilt("Abspielen", "Play", bild, {a, b, c, d, e, f});
}
