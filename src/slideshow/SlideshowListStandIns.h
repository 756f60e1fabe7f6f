// Test-facing control of the folder-reading switches that the settings'
// stand-in answers (Slideshowordnerleseschalter, SlideshowSettings.h).
#pragma once

#include "slideshow/SlideshowSettings.h"

namespace pv::slideshow::standins {
void SetFolderReadingSwitches(const Ordnerleseschalter& schalter);
}  // namespace pv::slideshow::standins
