// The BodyPaint 3D codec module: the colour texture of a .b3d file as a new
// 32-bit pixel buffer with the paint layers' alpha in byte 0. Until the
// module is built its entry is a stand-in (CodecModuleStandIns.cpp) that
// reads nothing.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"

// path: a NUL-terminated POSIX path. On success (1) the buffer is locked and
// the alpha flag says whether a layer wrote byte 0; 0 on failure.
SInt32 B3DReadImage(const char* path, GWorldPtr* gw, CTabHandle* ctab, SInt32* alpha);
