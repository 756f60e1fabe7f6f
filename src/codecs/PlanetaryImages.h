// Readers of planetary and archive images of the codec modules: the PCT
// grey raster (Pct.cpp), uncompressed PDS images with their text label and
// the MOC fragment layout (Pds.cpp), and the Huffman-compressed IMQ layout
// (Imq.cpp). All take the file in memory and never read outside it.
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"

// ---- PCT

// A PCT file (the header length 288 as decimal digits, the 288-byte text
// header with width at 106, height at 114, bits per pixel at 122 and the
// resolution at 130, then one byte per pixel) as a new 8-bit buffer with a
// grey colour table; `palette` (256 entries) becomes the grey ramp. Pixels
// past the end of a short file are 0. 0, or -1 when the file is no 8-bit
// PCT file, lies beyond the pixel ceiling or the buffer cannot be made.
SInt32 PctDecode(const UInt8* data, SInt32 length, GWorldPtr* gw, CTabHandle* ctab, RGBColor* palette,
                 SInt32* resolution);
// The value of the leading decimal digits within `count` bytes; 0 when the
// first byte is no digit.
SInt32 PctParseNumber(const UInt8* bytes, SInt32 count);

// ---- PDS

// An uncompressed 8-bit PDS image (its attached label of KEY = VALUE lines
// ending with END) as a new 8-bit buffer with a grey colour table; images
// whose ENCODING_TYPE starts with "MOC keep their uncompressed fragments.
// 1 with width, height, depth 8 and the label's length (the bytes up to and
// including the END line) set, or 0 when the file is no PDS image this
// reader takes (nothing is then allocated).
SInt32 PdsReadImage(const UInt8* data, SInt32 length, SInt32* width, SInt32* height, SInt32* depth, GWorldPtr* gw,
                    CTabHandle* ctab, RGBColor* palette, SInt32* labelLength);
// Copies the rows of the uncompressed MOC fragments from `start` into the
// buffer rows (`rows` of them, `width` bytes used of each) and sets `*rows`
// to the rows copied when the walk reaches the end of the file; a fragment
// header with a zero id or width stops it and leaves `*rows` alone.
void PdsReadMocFragments(const UInt8* data, SInt64 start, SInt64 length, UInt8* base, SInt32 rowBytes, SInt32 width,
                         SInt32* rows);

// ---- IMQ

constexpr SInt32 kImqSide = 800;

// A Huffman tree of the differences 1 to 512 of an IMQ histogram, its
// nodes in one block: branch 0, branch 1 (node indices, -1 none) and the
// value (1 to 512 for a leaf, -1 for an inner node).
struct ImqTree {
    struct Node {
        SInt32 zero = -1, one = -1;
        SInt16 value = -1;
    };
    std::vector<Node> nodes;
    SInt32 root = -1;
};
// Builds the tree of the 512 little-endian 32-bit counts at `histogram`
// (2,048 bytes; the last count is taken as 0). False when no count is
// above 0 or memory runs out.
bool ImqBuildTree(const UInt8* histogram, ImqTree& tree);
// Decodes one compressed line (its first byte is the first pixel, then the
// code bits, most significant first) into at most `capacity` pixels; the
// number of pixels written.
SInt32 ImqDecodeLineWithTree(const ImqTree& tree, const UInt8* line, SInt32 length, UInt8* out, SInt32 capacity);
// Expands a compressed IMQ file into the 800 x 800 bytes at `out`: 1 when at
// least one line was decoded (rows not reached are left as they were), 0
// otherwise.
SInt32 ImqDecompress(const UInt8* data, SInt32 length, UInt8* out);
