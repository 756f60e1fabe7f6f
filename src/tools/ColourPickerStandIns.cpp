/*
 * Answers as cancelled after recording the call, handing back the colour unchanged.
 */
#include "tools/ColourPickerStandIns.h"

#include "foundation/NotAvailable.h"

Boolean GetColor(Point, const Str255&, const RGBColor* in, RGBColor* out) {
    pv::standins::NotBuilt("GetColor", "Colour Picker", in);
    if (in && out) *out = *in;
    return false;
}
