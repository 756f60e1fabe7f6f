// Video effects applied to still images: the chooser of single-source
// effects and their rendering from one pixel buffer into another. An effect
// is held as an effect description (an atom container handle whose 'what'
// atom names the effect and whose other atoms hold its parameters).
//
// There is no video-effect engine in this version: both routines are
// stand-ins (VideoEffectStandIns.cpp) that tell the user the effects are not
// available and answer unimpErr.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"

// Runs the chooser over the single-source effects, starting from the
// description in `effekt` (created when nil); `vorschau` (may be nil) is a
// picture shown as the source. 0 when the user confirmed and the choice was
// stored, 1 when confirmed but it could not be stored, -128 when cancelled,
// otherwise the error that kept the chooser from opening.
SInt16 PrvChooseSingleEffect(Handle& effekt, Handle vorschau);

// Renders the effect of the description with `quelle` as its source into
// `ziel` at the source's size; the rendering's status.
SInt16 PrvApplySingleEffect(GWorldPtr quelle, GWorldPtr ziel, Handle effekt);
