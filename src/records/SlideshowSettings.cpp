#include "records/SlideshowSettings.h"

namespace {
Slideshowsettingsrec g_startSettings;
}  // namespace

Slideshowsettingsrec* G_slideshowsettingsptr = &g_startSettings;
Handle Geffekthdl = nullptr;
Handle Gmovieexporteffekthdl = nullptr;
Handle Gsingleimageeffekthdl = nullptr;
