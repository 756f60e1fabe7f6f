// Photo CD access beyond the reader (formats/core/LaterCoreReaders.h): the
// browser's preview (formats/photocd/Pcd.cpp) and the disc's serial number,
// which is still a stand-in in the batch (BatchFunctionStandIns.cpp) that
// records its call and answers an empty serial.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"

// The serial number of the Photo CD disc on a volume; empty when it cannot
// be read.
Str255 Pcdgetpcdserial(SInt16 vrefnum);

// Draws the smallest image of a Photo CD file fitted and centred into `rect`
// of the current port; true when drawn.
bool Displaypcdpreview(const FSSpec& datei, const Rect& rect);
