// Stand-ins of the camera decoders of the codec modules: each records its
// call and reports that it could not decode (unimpErr), so the readers that
// depend on them refuse the file with their message.
#include "codecs/CameraCodecs.h"

#include "foundation/StandInCallLog.h"

SInt32 CamBuildJPEG(const UInt8*, UInt8*, SInt32, SInt32& outLength, SInt32 value1, SInt32, SInt32) {
    outLength = 0;
    pv::standins::RecordCall("CamBuildJPEG", nullptr, nullptr, value1);
    return unimpErr;
}

SInt32 SfwFixMarkers(const UInt8* start, const UInt8*, UInt8* out, UInt8*& outEnd) {
    outEnd = out;
    pv::standins::RecordCall("SfwFixMarkers", nullptr, nullptr, start ? 1 : 0);
    return unimpErr;
}

SInt32 X3FReadThumbnail(const UInt8*, SInt32 length, PVImage*& image) {
    image = nullptr;
    pv::standins::RecordCall("X3FReadThumbnail", nullptr, nullptr, length);
    return unimpErr;
}
