// Stand-in for the octree colour quantiser of the image processing
// operations. Its own issue replaces it with the real routine of the same
// name. Each call is recorded in the shared stand-in log
// (windows/WindowStandIns.h).
#pragma once

#include "platform/MacTypes.h"

// Builds at most maxColours colours from the 32-bit pixels (rows of rowBytes
// from base) and writes them as red, green, blue bytes into the first entries
// of the 768-byte table. The stand-in writes nothing and returns false.
bool Octreepalette(Ptr base, SInt32 width, SInt32 height, SInt32 rowBytes, UInt8* table, SInt32 maxColours);
