/*
 * Logs the radius, leaves the unnamed buffer argument untouched and returns unimpErr.
 */
#include "processing/MedianFilters.h"

#include "foundation/StandInCallLog.h"

OSErr Truecolormedianregeln(GWorldPtr, SInt32 radius) {
    pv::standins::RecordCall({"Truecolormedianregeln", nullptr, nullptr, radius, {}, false});
    return unimpErr;
}
