// The octree colour quantiser: the pixels' colours are sorted into a tree of
// depth 6 by their bits (red, green and blue of one bit choose one of eight
// children), and the deepest nodes are merged whenever there are more leaves
// than colours wanted. Each leaf's average colour is one palette entry.
#pragma once

#include "platform/MacTypes.h"

// Fills the first entries of the 768-byte palette buffer with at most
// maxColours (1 to 256) colours, three bytes each (red, green, blue), one per
// leaf in tree order; the rest of the buffer is left as it was. Pixels: rows
// of 32-bit pixels whose bytes 1, 2, 3 are red, green, blue. Answers the
// number of entries written, or -1 (memFullErr in `status`) when the tree's
// memory ran out; the buffer is then unchanged.
SInt32 PrvOctreeQuantize(const UInt8* pixels, SInt32 width, SInt32 height, SInt32 rowBytes, UInt8* palette,
                         SInt32 maxColours, OSErr* status = nullptr);

// The colour reduction's entry: the palette of at most maxColours colours of
// a 32-bit buffer. False when the tree's memory ran out, after the
// out-of-memory alert of the report context `kind` (0 interactive, 1 batch,
// 2 slideshow); the table is then unchanged.
bool Octreepalette(Ptr base, SInt32 width, SInt32 height, SInt32 rowBytes, UInt8* table, SInt32 maxColours,
                   SInt32 kind = 0);
