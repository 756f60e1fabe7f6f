/*
 * Wraps zlib streams for callers that hold only a pointer, and inflates lists of raw chunks in one
 * call. A stream is created, initialised for one direction, given input and output, run until the
 * caller is done, ended and then disposed of. Null streams are answered with an error code, zero
 * or nothing at all, so zlib never sees them. The chunk routine stands apart and uses a stream of
 * its own for each chunk.
 */
#include "codecs/ZStream.h"

#include <zlib.h>

#include "platform/memory/MacMemory.h"

namespace {

// Every chunk of a raw chunk list inflates to at most this many bytes.
constexpr SInt32 kRawChunkOutputLimit = 1024000;

// zlib's initialisation calls check the library's version text and the size
// of the stream record; we pass the version of the zlib we are built with.
constexpr int kStreamSize = static_cast<int>(sizeof(z_stream));

// A negative count would turn into a huge unsigned one, so it becomes zero.
uInt ClampCount(SInt32 n) { return n > 0 ? static_cast<uInt>(n) : 0u; }

}  // namespace

ZStreamPtr ZStreamNew() {
    // The clearing matters: null allocator fields make zlib use its own default allocation.
    Ptr p = NewPtrClear(static_cast<Size>(sizeof(z_stream)));
    return reinterpret_cast<ZStreamPtr>(p);
}

// Frees only the record. The matching end call must come first, or the memory zlib attached to the
// stream is lost. The caller's pointer is cleared, so a second call does nothing.
void ZStreamDispose(ZStreamPtr& stream) {
    if (stream != nullptr) DisposePtr(reinterpret_cast<Ptr>(stream));
    stream = nullptr;
}

// Only the address is kept, so the data must stay in place until it has been consumed.
void ZStreamSetInput(ZStreamPtr stream, const void* data, SInt32 length) {
    if (stream == nullptr) return;
    stream->next_in = static_cast<Bytef*>(const_cast<void*>(data));
    stream->avail_in = ClampCount(length);
}

void ZStreamSetOutput(ZStreamPtr stream, void* buffer, SInt32 length) {
    if (stream == nullptr) return;
    stream->next_out = static_cast<Bytef*>(buffer);
    stream->avail_out = ClampCount(length);
}

Ptr ZStreamGetNextIn(ZStreamPtr stream) {
    return stream != nullptr ? reinterpret_cast<Ptr>(stream->next_in) : nullptr;
}

// Changes the count alone; the read position stays where zlib left it.
void ZStreamSetAvailIn(ZStreamPtr stream, SInt32 count) {
    if (stream != nullptr) stream->avail_in = ClampCount(count);
}

SInt32 ZStreamGetAvailIn(ZStreamPtr stream) {
    return stream != nullptr ? static_cast<SInt32>(stream->avail_in) : 0;
}

SInt32 ZStreamGetAvailOut(ZStreamPtr stream) {
    return stream != nullptr ? static_cast<SInt32>(stream->avail_out) : 0;
}

SInt32 ZStreamGetTotalOut(ZStreamPtr stream) {
    return stream != nullptr ? static_cast<SInt32>(stream->total_out) : 0;
}

SInt32 ZDeflateInit(ZStreamPtr stream, SInt32 level) {
    if (stream == nullptr) return Z_STREAM_ERROR;
    return deflateInit_(stream, level, ZLIB_VERSION, kStreamSize);
}

SInt32 ZDeflate(ZStreamPtr stream, SInt32 flushMode) {
    if (stream == nullptr) return Z_STREAM_ERROR;
    return deflate(stream, flushMode);
}

SInt32 ZDeflateEnd(ZStreamPtr stream) {
    if (stream == nullptr) return Z_STREAM_ERROR;
    return deflateEnd(stream);
}

// The copy holds its own zlib state and needs its own ZDeflateEnd.
SInt32 ZDeflateCopy(ZStreamPtr destination, ZStreamPtr source) {
    if (destination == nullptr || source == nullptr) return Z_STREAM_ERROR;
    return deflateCopy(destination, source);
}

SInt32 ZInflateInit(ZStreamPtr stream) {
    if (stream == nullptr) return Z_STREAM_ERROR;
    return inflateInit_(stream, ZLIB_VERSION, kStreamSize);
}

SInt32 ZInflate(ZStreamPtr stream) {
    if (stream == nullptr) return Z_STREAM_ERROR;
    return inflate(stream, Z_NO_FLUSH);
}

SInt32 ZInflateEnd(ZStreamPtr stream) {
    if (stream == nullptr) return Z_STREAM_ERROR;
    return inflateEnd(stream);
}

// The outputs are joined without gaps, skipped chunks adding nothing. The result is always 0, so
// total is the only sign of how much was produced.
SInt32 ZInflateRawChunks(const UInt8* source, SInt32 sourceSize, const ZChunk* chunks, SInt32 count, UInt8* output,
                         SInt32 outputSize, SInt32& total) {
    total = 0;
    if (chunks == nullptr || count <= 0 || output == nullptr || outputSize <= 0) return 0;
    // With a size of zero, every chunk fails the offset test below and the null source is never
    // read.
    if (source == nullptr || sourceSize < 0) sourceSize = 0;
    for (SInt32 i = 0; i < count; ++i) {
        // Only the part of the chunk inside the source bytes is read.
        const SInt64 offset = chunks[i].offset;
        SInt64 length = chunks[i].laenge;
        if (offset < 0 || offset >= sourceSize || length <= 0) continue;
        if (length > sourceSize - offset) length = sourceSize - offset;
        const SInt32 room = outputSize - total;
        if (room <= 0) break;

        z_stream stream{};
        stream.next_in = const_cast<Bytef*>(source + offset);
        stream.avail_in = static_cast<uInt>(length);
        stream.next_out = output + total;
        stream.avail_out = static_cast<uInt>(room < kRawChunkOutputLimit ? room : kRawChunkOutputLimit);
        // Negative window bits select raw deflate data without header or checksum, here with a
        // window of 256 bytes.
        if (inflateInit2_(&stream, -8, ZLIB_VERSION, kStreamSize) != Z_OK) continue;
        // A chunk that does not inflate completely contributes what it produced.
        (void)inflate(&stream, Z_NO_FLUSH);
        total += static_cast<SInt32>(stream.total_out);
        inflateEnd(&stream);
    }
    return 0;
}
