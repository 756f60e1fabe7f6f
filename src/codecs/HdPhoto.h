// HD Photo / JPEG XR files decoded through jxrlib into 32-bit pixels (red,
// green, blue in the second to fourth byte of each pixel).
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"

// Decodes the file at the POSIX path into a new pixel block of
// 64 × (width div 16 + 1) bytes per row (free it with std::free). Grey and
// RGB or BGR pixels of 8- or 16-bit samples (also with alpha or padding: 24,
// 32, 48 and 64 bits) are read; other pixel formats (fixed point, half,
// float, CMYK, packed, premultiplied) are refused. The decoding runs in a
// child process: a file on which jxrlib faults is refused like any other. Resolutions come back in dots per inch
// times 100. Every output is cleared first; false on any failure.
bool MyWMPDecode(const char* path, UInt8** block, SInt32& width, SInt32& height, SInt32& depth, SInt32& rowBytes,
                 SInt32& resolutionX100, SInt32& resolutionY100);

// The same into a new 32-bit pixel buffer without colour table that owns
// its pixels (the caller disposes of it).
bool WmpDecodeToGWorld(const char* path, GWorldPtr* buffer, SInt32& width, SInt32& height, SInt32& depth,
                       SInt32& resolutionX100, SInt32& resolutionY100);
