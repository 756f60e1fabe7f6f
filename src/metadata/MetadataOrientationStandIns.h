// Stand-in for the EXIF formatter that the orientation correction of a
// freshly opened image calls, until the formatter exists: it records its call
// (pv::standins::RecordCall) and makes no lines. The EXIF record operations
// themselves are real (metadata/Exif.h).
#pragma once

#include "metadata/Exif.h"
#include "platform/MacTypes.h"

struct ExifInfo;

// Rebuilds the display lines of the EXIF data: there are none.
void ExifTagsToText(ExifInfo* exif);
