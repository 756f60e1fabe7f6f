// Stand-in of the X3F thumbnail reader of the codec modules: records its
// call and reports that it could not decode (unimpErr), so raw previews of
// X3F files are not drawn.
#include "codecs/CameraCodecs.h"

#include "foundation/StandInCallLog.h"

SInt32 X3FReadThumbnail(const UInt8*, SInt32 length, PVImage*& image) {
    image = nullptr;
    pv::standins::RecordCall("X3FReadThumbnail", nullptr, nullptr, length);
    return unimpErr;
}
