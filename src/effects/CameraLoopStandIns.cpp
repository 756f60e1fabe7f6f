/*
 * The two download routines only log their arguments through RecordCall, while the folder routine
 * clears its result and returns fnfErr, so nothing is transferred.
 */
#include "effects/CameraDownload.h"
#include "effects/EffectCommands.h"

#include "windows/WindowStandIns.h"

void Downloadallimage(SInt32 index, bool confirm) {
    pv::standins::RecordCall({"Downloadallimage", nullptr, nullptr, index, confirm ? "confirm" : "", false});
}

void Downloadsomeimage(SInt32 index, const FSSpec&) {
    pv::standins::RecordCall({"Downloadsomeimage", nullptr, nullptr, index, {}, false});
}

OSErr Getunusedfoldername(FSSpec& folder) {
    folder = FSSpec();
    return fnfErr;
}
