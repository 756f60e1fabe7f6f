// The BodyPaint 3D codec module: the colour texture of a .b3d file as a new
// 32-bit pixel buffer with the paint layers' alpha in byte 0.
//
// The file ("AC4D", then 'Body') is a tree of chunks of typed big-endian
// values: each value is a type byte and its payload; type 1 starts a chunk
// (identifier and version follow as plain 32-bit numbers), type 2 ends it.
// Chunk 502 holds the texture: 'BdTx' (width, height, mode), 'BdVx' (the
// colour rows) and 599, the alpha, a list of 110100 (nested alpha lists) and
// 501 paint layers ('BdLy' header and 'BdVx' rows). Every other chunk is
// skipped whole.
#pragma once

#include <cstddef>
#include <span>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"

// path: a NUL-terminated POSIX path, read through the file layer. On success
// (1) the buffer is locked, its colour table is in `ctab`, and the alpha
// flag says whether a layer header was read (byte 0 then holds the layers'
// alpha). 0 on failure, with `gw` and `ctab` nil: a file that cannot be
// read, a wrong header, damaged values, or a file without a texture header.
SInt32 B3DReadImage(const char* path, GWorldPtr* gw, CTabHandle* ctab, SInt32* alpha);

namespace pv::b3d {

// The same over a file already in memory.
SInt32 B3DReadMemory(std::span<const UInt8> bytes, GWorldPtr* gw, CTabHandle* ctab, SInt32* alpha);

// Chunk lists nest at most this deep; a deeper file is refused.
inline constexpr int kB3DMaxNesting = 64;

}  // namespace pv::b3d
