// The slideshow settings record and the three effect descriptions, as far as
// the settings store loads and saves them. The record's fields belong to the
// slideshow and its settings files; until they are built the record is kept
// as its 232-byte stored image, which the store reads and writes unchanged.
// The settings' accessors are in slideshow/SlideshowSettings.h.
#pragma once

#include "platform/MacTypes.h"

inline constexpr SInt32 kSlideshowsettingsSize = 232;

struct Slideshowsettingsrec {
    UInt8 image[kSlideshowsettingsSize] = {0};
};

// The settings of the slide show; never nil (a zero-filled record until the
// shell allocates its own at start).
extern Slideshowsettingsrec* G_slideshowsettingsptr;

// Opaque effect descriptions (nil when none): the slide show's transition,
// the movie export's effect and the single-image effect.
extern Handle Geffekthdl;
extern Handle Gmovieexporteffekthdl;
extern Handle Gsingleimageeffekthdl;
