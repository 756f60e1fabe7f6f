// Internals of the PNG writer that its tests reach.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/MacTypes.h"

namespace pv::png::detail {

// The image data goes into one IDAT chunk as long as it fits the largest
// chunk length PNG allows (2^31 - 1 bytes); beyond that the writer ends the
// chunk and continues in a new one. Tests lower the limit to see several
// chunks on a small image; 0 restores the normal limit.
void SetIdatChunkLimit(UInt32 limit);
UInt32 IdatChunkLimit();

// How many segments of image data (pictures written on several threads)
// have been coded by Huffman codes alone since the program started: those
// whose first rows came out smaller so than with deflate's match search.
UInt32 SegmentsCodedByCodesAlone();

// How many segments of filtered image data have had the rows after their
// sample deflated by libdeflate since the program started (those whose
// sample kept the match search).
UInt32 SegmentsDeflatedFast();

// How many segments of unfiltered image data have been deflated by our own
// encoder (RawDeflater) since the program started.
UInt32 SegmentsDeflatedRaw();

// Makes the complete raw deflate stream `d`, which inflates to `n` bytes, one
// that goes on: its last block no longer final, an empty stored block after
// it, so that another raw stream can follow it in one zlib stream. False
// (and `d` unchanged) when `d` is no complete stream of n bytes.
bool DeflateGoesOn(std::vector<UInt8>& d, std::size_t n);

// The bytes of the comment's text chunk: Latin-1 for "tEXt" when every
// character of the comment (UTF-8, lines ended by carriage returns) has a
// Latin-1 form, else UTF-8 for "iTXt" (international). Lines end in line
// feeds; zero bytes are left out; a comment that is no UTF-8 is kept as
// Latin-1 bytes.
struct PngText {
    std::vector<UInt8> bytes;
    bool international = false;
};
PngText CommentChunkText(const UInt8* data, std::size_t length);

}  // namespace pv::png::detail
