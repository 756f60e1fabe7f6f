/*
 * Logs only the requested colour limit, ignores the other arguments and reports failure.
 */
#include "processing/QuantiserStandIns.h"

#include "windows/WindowStandIns.h"

bool Octreepalette(Ptr, SInt32, SInt32, SInt32, UInt8*, SInt32 maxColours) {
    pv::standins::RecordCall(pv::standins::Call{"Octreepalette", nullptr, nullptr, maxColours, {}, false});
    return false;
}
