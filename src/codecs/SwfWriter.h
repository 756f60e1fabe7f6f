// The SWF writer: a still image as an uncompressed SWF movie (version 4)
// that shows one JPEG bitmap at its pixel size on a black stage, in two
// frames. Numbers are little-endian, bit fields most significant bit first.
#pragma once

#include <vector>

#include "platform/MacTypes.h"

// The whole file for the JPEG stream of a breite x hoehe picture.
std::vector<UInt8> SwfImageBytes(const UInt8* jpeg, SInt32 laenge, SInt32 breite, SInt32 hoehe);

// Writes that file to the open file; noErr, or the status of the failed
// write (a failure is never reported as success).
OSErr SwfWriteImage(SInt16 datei, const UInt8* jpeg, SInt32 laenge, SInt32 breite, SInt32 hoehe);

namespace pv::swf {

// The bit count of the frame and shape rectangles: 2 more than the place
// of the highest bit set in either value.
int Bitzahl(UInt32 w, UInt32 h);

}  // namespace pv::swf
