// The image-info palette of an image window. Until they are built their
// routines are stand-ins (NewImageStandIns.cpp): each records its call in the
// stand-ins' call log and does the least that is sound; a command of its own
// says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"

struct ExifInfo;

// Metadata: the EXIF entries as text; the stand-in has none (nil).
Handle Getexiftexthdl(ExifInfo* exif, bool tabbed, bool padded);
