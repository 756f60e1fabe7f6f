// A raw deflate stream (RFC 1951) made from bytes held whole in memory, for
// the PNG writer's unfiltered rows, parsed by the rules of zlib's level 6 (lazy
// matching: a match is taken only when the next byte starts no longer one;
// the search gives up after 128 candidates, a quarter of them once the match
// in hand is 8 bytes long, none at all from 16 bytes, and it stops at a
// match of 128; three-byte matches only up to 4 KiB back), blocks of 16,383
// symbols as zlib's default memory level makes them, each block dynamic,
// fixed or stored, whichever is smallest. The files are about the size of
// zlib's at level 6, in about 0.6 of its time: the candidates come from a
// chain of four-byte hashes (nearly every one a match), the last three-byte
// match from a table of its own, bytes are compared eight at a time, and the
// window never slides (the caller keeps the bytes before the stream's start).
//
// The bytes made depend on the input bytes alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/MacTypes.h"

namespace pv::deflate {

class RawDeflater {
public:
    RawDeflater();
    RawDeflater(const RawDeflater&) = delete;
    RawDeflater& operator=(const RawDeflater&) = delete;

    // The largest input a stream may have (window and data): positions are
    // kept in 32 bits.
    static constexpr std::size_t kMaxInput = std::size_t(1) << 30;

    // Starts a stream that appends to `out`; `out` ends with the stream once
    // it ends (a final block or a sync flush), and may hold room beyond what
    // is made before that. data[0, size) stays readable
    // until the stream ends; data[0, start) are bytes a decoder holds already
    // (the last 32 KiB of them are the window the first matches reach back
    // into). False when size exceeds kMaxInput or start exceeds size.
    bool Begin(const UInt8* data, std::size_t start, std::size_t size, std::vector<UInt8>* out);

    // Codes the bytes from where the stream stands up to `to` (at most the
    // size) as complete blocks, with the match search (`search`) or by
    // Huffman codes alone. `final`: the last block ends the stream (padded to
    // a byte); an empty final block when there is nothing left to code.
    void Code(std::size_t to, bool search, bool final);

    // An empty stored block: the stream ends on a byte boundary and may go on
    // (what zlib's sync flush leaves).
    void SyncFlush();

    // Bits made since Begin (those still pending included).
    std::uint64_t Bits() const;

    // The size in bits that Huffman codes alone (Code without the search)
    // make of n bytes, from a byte boundary and without the padding of a
    // final block: what such a stream would cost, without making it.
    static std::uint64_t CodesAloneBits(const UInt8* data, std::size_t n);

private:
    struct Tables;
    void Insert(std::int64_t pos);
    void Literal(std::int64_t at, UInt8 c);
    void Match(std::int64_t at, int length, int distance);
    void FlushBlock(std::int64_t end, bool final);
    void Reserve(std::size_t bytes);
    void PutBits(std::uint32_t bits, int count);
    void AlignToByte();

    std::vector<std::int32_t> head4_, head3_, prev_;
    std::vector<std::uint32_t> symbols_;  // a literal, or 1 << 31 | length << 16 | distance
    int symbolCount_ = 0;
    std::uint32_t litFreq_[286] = {}, distFreq_[30] = {};
    const UInt8* data_ = nullptr;
    std::size_t size_ = 0;
    std::int64_t pos_ = 0, blockStart_ = 0;
    std::vector<UInt8>* out_ = nullptr;
    std::size_t outStart_ = 0, outPos_ = 0;
    std::uint64_t bitBuffer_ = 0;
    int bitCount_ = 0;
};

}  // namespace pv::deflate
