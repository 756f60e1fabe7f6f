// Photo CD access beyond the reader (formats/core/LaterCoreReaders.h): the
// browser's preview and the disc's serial number (formats/photocd/Pcd.cpp).
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"

// The serial number of the Photo CD disc on a volume (with `ordnerid`: the
// disc that holds that folder, through its mount point); empty when it
// cannot be read.
Str255 Pcdgetpcdserial(SInt16 vrefnum, SInt32 ordnerid = 0);

// Draws the smallest image of a Photo CD file fitted and centred into `rect`
// of the current port; true when drawn.
bool Displaypcdpreview(const FSSpec& datei, const Rect& rect);
