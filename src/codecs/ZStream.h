// A thin record-based layer over zlib: the format units create and free zlib
// stream records, read and set their buffer fields and call deflate and
// inflate through it; zlib does all compression work. The record is zlib's
// own z_stream, allocated zeroed (so zlib's default allocator is used) and
// owned by the caller between ZStreamNew and ZStreamDispose.
#pragma once

#include "platform/MacTypes.h"

struct z_stream_s;
using ZStreamPtr = z_stream_s*;

// A new stream record with every field zero; nil when memory runs out.
ZStreamPtr ZStreamNew();
// Frees the record and clears the variable (nil is accepted).
void ZStreamDispose(ZStreamPtr& stream);

void ZStreamSetInput(ZStreamPtr stream, const void* data, SInt32 length);
void ZStreamSetOutput(ZStreamPtr stream, void* buffer, SInt32 length);
Ptr ZStreamGetNextIn(ZStreamPtr stream);
void ZStreamSetAvailIn(ZStreamPtr stream, SInt32 count);
SInt32 ZStreamGetAvailIn(ZStreamPtr stream);
SInt32 ZStreamGetAvailOut(ZStreamPtr stream);
SInt32 ZStreamGetTotalOut(ZStreamPtr stream);

// zlib's calls; the results are zlib's status codes (Z_OK 0, Z_STREAM_END 1,
// Z_NEED_DICT 2, Z_BUF_ERROR -5, ...). Level -1 is zlib's default level.
SInt32 ZDeflateInit(ZStreamPtr stream, SInt32 level);
SInt32 ZDeflate(ZStreamPtr stream, SInt32 flushMode);
SInt32 ZDeflateEnd(ZStreamPtr stream);
SInt32 ZDeflateCopy(ZStreamPtr destination, ZStreamPtr source);
// zlib-wrapped data.
SInt32 ZInflateInit(ZStreamPtr stream);
// Inflate with no flush.
SInt32 ZInflate(ZStreamPtr stream);
SInt32 ZInflateEnd(ZStreamPtr stream);

// One entry of a chunk list: the chunk's length, then its offset from the
// start of the source bytes.
struct ZChunk {
    SInt32 laenge;
    SInt32 offset;
};
// Inflates each listed chunk as its own raw deflate stream into consecutive
// output (each chunk at most 1,024,000 bytes, and never past `outputSize`
// bytes in all); a chunk whose initialisation fails is skipped. Returns 0
// and the bytes produced in `total`. Chunks that lie (partly) outside the
// `sourceSize` source bytes are read only within them.
SInt32 ZInflateRawChunks(const UInt8* source, SInt32 sourceSize, const ZChunk* chunks, SInt32 count, UInt8* output,
                         SInt32 outputSize, SInt32& total);
