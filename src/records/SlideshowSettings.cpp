#include "records/SlideshowSettings.h"

namespace {
Slideshowsettingsrec g_startSettings;
}  // namespace

Slideshowsettingsrec* G_slideshowsettingsptr = &g_startSettings;
Handle Geffekthdl = nullptr;
Handle Gmovieexporteffekthdl = nullptr;
Handle Gsingleimageeffekthdl = nullptr;

void Slideshowsettingswertsetzen(Slideshowsettingsrec& rec, SInt32 offset, SInt32 wert) {
    if (offset < 0 || offset + 4 > kSlideshowsettingsSize) return;
    for (int i = 0; i < 4; ++i) rec.image[offset + i] = UInt8(UInt32(wert) >> (8 * i));
}
