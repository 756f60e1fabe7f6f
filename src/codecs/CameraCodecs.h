// Decoders of the codec modules for camera files whose JPEG data is stored
// in a form of their own. Until they are built their routines are stand-ins
// (CameraCodecStandIns.cpp) that report failure, so the readers that use
// them refuse such files with their usual message.
#pragma once

#include "platform/MacTypes.h"

struct PVImage;

// Rebuilds a complete JPEG stream from the JPEG data of a Casio QV camera
// (directory entry type 3) by adding the fixed header segments and the
// data's quantisation tables; the three values are the entry's further
// 16-bit fields. The stream goes into `out` (capacity `outSize`) and its
// length into `outLength`. 0 on success.
SInt32 CamBuildJPEG(const UInt8* data, UInt8* out, SInt32 outSize, SInt32& outLength, SInt32 value1, SInt32 value2,
                    SInt32 value3);

// Turns the altered marker bytes of a Seattle FilmWorks image (from `start`
// to `end`) back into a standard JPEG stream written from `out`; `outEnd`
// comes in as the end of the output buffer and goes out as the end of the
// stream written. 0 on success.
SInt32 SfwFixMarkers(const UInt8* start, const UInt8* end, UInt8* out, UInt8*& outEnd);

// The embedded thumbnail of a Sigma X3F file as a new image object; 0 on
// success.
SInt32 X3FReadThumbnail(const UInt8* data, SInt32 length, PVImage*& image);
