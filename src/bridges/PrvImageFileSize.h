// The pixel size of an image file read from its header, without decoding
// its pixels. Until it is built the routine is a stand-in
// (ImageFileSizeStandIns.cpp) that reports it cannot tell.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

// 0 and the width and height of the file's first image; an error (both
// results 0) when the size cannot be read.
OSErr PrvGetImageFileSize(const FSSpec& datei, SInt32& breite, SInt32& hoehe);
