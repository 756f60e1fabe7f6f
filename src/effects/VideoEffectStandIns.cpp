/*
 * Answers the single-effect chooser and renderer with a NotBuilt report and unimpErr, leaving
 * description and buffers untouched.
 */
#include "effects/VideoEffects.h"

#include "foundation/NotAvailable.h"

SInt16 PrvChooseSingleEffect(Handle&, Handle) {
    pv::standins::NotBuilt("PrvChooseSingleEffect", "Video Effect", nullptr);
    return unimpErr;
}

SInt16 PrvApplySingleEffect(GWorldPtr, GWorldPtr, Handle) {
    pv::standins::NotBuilt("PrvApplySingleEffect", "Video Effect", nullptr);
    return unimpErr;
}
