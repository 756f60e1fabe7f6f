// The raw deflate stream of bytes held in memory (see RawDeflate.h).
#include "codecs/RawDeflate.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace pv::deflate {

namespace {

// zlib's level 6.
constexpr int kChain = 128;      // candidates tried at most
constexpr int kGoodLength = 8;   // from a match this long, a quarter of them
constexpr int kLazyLength = 16;  // from a match this long, no search at the next byte
constexpr int kNiceLength = 128; // a match this long ends the search
constexpr int kTooFar = 4096;    // three-byte matches reach no farther back
// zlib's blocks at its default memory level: 2^14 - 1 symbols.
constexpr int kBlockSymbols = 16383;

constexpr int kWindow = 32768;
constexpr int kWindowMask = kWindow - 1;
constexpr int kMinMatch = 3, kMaxMatch = 258;
constexpr int kHash4Bits = 17, kHash3Bits = 14;
constexpr std::int32_t kNone = INT32_MIN / 2;  // a head that no position reaches back to
constexpr std::size_t kStoredMax = 65535;

constexpr UInt8 kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr UInt16 kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr UInt8 kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr UInt16 kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                  193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
// The order in which the code lengths' code lengths are sent.
constexpr UInt8 kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

struct LengthCodes {
    UInt8 code[kMaxMatch + 1] = {};
    constexpr LengthCodes() {
        for (int c = 0; c < 28; ++c)
            for (int l = kLengthBase[c]; l < kLengthBase[c] + (1 << kLengthExtra[c]); ++l) code[l] = UInt8(c);
        code[kMaxMatch] = 28;
    }
};
constexpr LengthCodes kLengthCodes;

inline std::uint32_t Load32(const UInt8* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline std::uint64_t Load64(const UInt8* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
inline UInt16 Load16(const UInt8* p) {
    UInt16 v;
    std::memcpy(&v, p, 2);
    return v;
}

// Hashes of the next four and the next three bytes (little-endian loads:
// the shift keeps the first three).
inline std::uint32_t Hash4(const UInt8* p) { return (Load32(p) * 0x9E3779B1u) >> (32 - kHash4Bits); }
inline std::uint32_t Hash3(const UInt8* p) { return ((Load32(p) << 8) * 0x9E3779B1u) >> (32 - kHash3Bits); }

inline int DistCode(std::uint32_t distance) {
    const std::uint32_t d = distance - 1;
    if (d < 4) return int(d);
    const int b = 31 - __builtin_clz(d);
    return 2 * b + int((d >> (b - 1)) & 1);
}

// How many bytes a and b have in common, at most `max`.
inline int MatchLength(const UInt8* a, const UInt8* b, int max) {
    int n = 0;
    while (n + 8 <= max) {
        const std::uint64_t x = Load64(a + n) ^ Load64(b + n);
        if (x) return std::min(max, n + (__builtin_ctzll(x) >> 3));
        n += 8;
    }
    while (n < max && a[n] == b[n]) ++n;
    return n;
}

// Code lengths of at most `limit` bits for the n frequencies (a symbol of
// frequency 0 gets none): Huffman's lengths, computed in place (Moffat and
// Katajainen), and where one is longer than the limit, the longest folded
// into the limit and the Kraft sum restored by lengthening shorter codes.
// The least frequent symbols get the longest codes; the code is complete.
void HuffmanLengths(const std::uint32_t* freq, int n, int limit, UInt8* length) {
    int sym[286];
    std::uint32_t a[286];
    int m = 0;
    for (int i = 0; i < n; ++i) {
        length[i] = 0;
        if (freq[i]) sym[m++] = i;
    }
    if (m == 0) return;
    if (m == 1) {
        // One symbol: a second code of one bit beside it keeps the code
        // complete (decoders refuse incomplete codes).
        length[sym[0]] = 1;
        length[sym[0] == 0 ? 1 : 0] = 1;
        return;
    }
    std::stable_sort(sym, sym + m, [&](int x, int y) { return freq[x] < freq[y]; });
    for (int i = 0; i < m; ++i) a[i] = freq[sym[i]];
    int root = 0, leaf = 2, next;
    a[0] += a[1];
    for (next = 1; next < m - 1; ++next) {
        if (leaf >= m || a[root] < a[leaf]) {
            a[next] = a[root];
            a[root++] = std::uint32_t(next);
        } else {
            a[next] = a[leaf++];
        }
        if (leaf >= m || (root < next && a[root] < a[leaf])) {
            a[next] += a[root];
            a[root++] = std::uint32_t(next);
        } else {
            a[next] += a[leaf++];
        }
    }
    a[m - 2] = 0;
    for (next = m - 3; next >= 0; --next) a[next] = a[a[next]] + 1;
    int avail = 1, used = 0, depth = 0;
    root = m - 2;
    next = m - 1;
    while (avail > 0) {
        while (root >= 0 && int(a[root]) == depth) {
            ++used;
            --root;
        }
        while (avail > used) {
            a[next--] = std::uint32_t(depth);
            --avail;
        }
        avail = 2 * used;
        ++depth;
        used = 0;
    }
    int count[300] = {};
    int deepest = 0;
    for (int i = 0; i < m; ++i) {
        ++count[a[i]];
        deepest = std::max(deepest, int(a[i]));
    }
    if (deepest > limit) {
        for (int i = limit + 1; i <= deepest; ++i) {
            count[limit] += count[i];
            count[i] = 0;
        }
        std::uint32_t kraft = 0;
        for (int i = 1; i <= limit; ++i) kraft += std::uint32_t(count[i]) << (limit - i);
        while (kraft != (1u << limit)) {
            --count[limit];
            for (int i = limit - 1; i > 0; --i)
                if (count[i]) {
                    --count[i];
                    count[i + 1] += 2;
                    break;
                }
            --kraft;
        }
    }
    int k = 0;
    for (int d = limit; d >= 1; --d)
        for (int c = 0; c < count[d]; ++c) length[sym[k++]] = UInt8(d);
}

// The canonical codes of the lengths, bit-reversed (deflate sends codes from
// their first bit, into the low end of the bit buffer).
void CanonicalCodes(const UInt8* length, int n, UInt16* code) {
    int count[16] = {};
    for (int i = 0; i < n; ++i) ++count[length[i]];
    count[0] = 0;
    UInt16 next[16] = {};
    std::uint32_t c = 0;
    for (int b = 1; b < 16; ++b) {
        c = (c + std::uint32_t(count[b - 1])) << 1;
        next[b] = UInt16(c);
    }
    for (int i = 0; i < n; ++i) {
        code[i] = 0;
        if (!length[i]) continue;
        std::uint32_t v = next[length[i]]++, r = 0;
        for (int b = 0; b < length[i]; ++b) {
            r = (r << 1) | (v & 1);
            v >>= 1;
        }
        code[i] = UInt16(r);
    }
}

constexpr int FixedLength(int sym) { return sym < 144 ? 8 : sym < 256 ? 9 : sym < 280 ? 7 : 8; }

// A block's codes and its sizes as a dynamic and as a fixed block, from the
// frequencies of its symbols (the end-of-block code counted).
struct BlockPlan {
    UInt8 litLength[288], distLength[30], clLength[19];
    UInt16 runs[286 + 30];  // the code lengths run-length coded: symbol | extra bits << 5
    int runCount = 0, hlit = 0, hdist = 0, hclen = 0;
    std::uint64_t dynamicBits = 0, fixedBits = 0;
};

void PlanBlock(const std::uint32_t* litFreq, const std::uint32_t* distFreqIn, BlockPlan& b) {
    HuffmanLengths(litFreq, 286, 15, b.litLength);
    // At least two distance codes, as zlib sends them (some decoders refuse
    // a code of one length).
    std::uint32_t distFreq[30];
    std::copy(distFreqIn, distFreqIn + 30, distFreq);
    int used = 0;
    for (std::uint32_t f : distFreq) used += f != 0;
    if (used < 2) distFreq[distFreq[0] ? 1 : 0] = 1;
    if (used == 0) distFreq[1] = 1;
    HuffmanLengths(distFreq, 30, 15, b.distLength);
    b.hlit = 286;
    while (b.hlit > 257 && !b.litLength[b.hlit - 1]) --b.hlit;
    b.hdist = 30;
    while (b.hdist > 1 && !b.distLength[b.hdist - 1]) --b.hdist;

    // The code lengths, run-length coded: 16 repeats the last length 3 to 6
    // times, 17 and 18 send 3 to 10 and 11 to 138 zeros.
    UInt8 lengths[286 + 30];
    std::copy(b.litLength, b.litLength + b.hlit, lengths);
    std::copy(b.distLength, b.distLength + b.hdist, lengths + b.hlit);
    const int total = b.hlit + b.hdist;
    std::uint32_t clFreq[19] = {};
    b.runCount = 0;
    for (int i = 0; i < total;) {
        const int v = lengths[i];
        int run = 1;
        while (i + run < total && lengths[i + run] == v) ++run;
        i += run;
        if (v == 0) {
            while (run >= 11) {
                const int r = std::min(run, 138);
                b.runs[b.runCount++] = UInt16(18 | (r - 11) << 5);
                ++clFreq[18];
                run -= r;
            }
            if (run >= 3) {
                b.runs[b.runCount++] = UInt16(17 | (run - 3) << 5);
                ++clFreq[17];
                run = 0;
            }
        } else {
            b.runs[b.runCount++] = UInt16(v);
            ++clFreq[v];
            --run;
            while (run >= 3) {
                const int r = std::min(run, 6);
                b.runs[b.runCount++] = UInt16(16 | (r - 3) << 5);
                ++clFreq[16];
                run -= r;
            }
        }
        for (; run > 0; --run) {
            b.runs[b.runCount++] = UInt16(v);
            ++clFreq[v];
        }
    }
    HuffmanLengths(clFreq, 19, 7, b.clLength);
    b.hclen = 19;
    while (b.hclen > 4 && !b.clLength[kCodeLengthOrder[b.hclen - 1]]) --b.hclen;

    b.dynamicBits = 3 + 5 + 5 + 4 + 3 * std::uint64_t(b.hclen);
    b.fixedBits = 3;
    for (int i = 0; i < 19; ++i) b.dynamicBits += std::uint64_t(clFreq[i]) * b.clLength[i];
    b.dynamicBits += 2 * std::uint64_t(clFreq[16]) + 3 * std::uint64_t(clFreq[17]) + 7 * std::uint64_t(clFreq[18]);
    for (int i = 0; i < 286; ++i) {
        const std::uint64_t extra = i >= 257 ? kLengthExtra[i - 257] : 0;
        b.dynamicBits += std::uint64_t(litFreq[i]) * (b.litLength[i] + extra);
        b.fixedBits += std::uint64_t(litFreq[i]) * (std::uint64_t(FixedLength(i)) + extra);
    }
    for (int i = 0; i < 30; ++i) {
        b.dynamicBits += std::uint64_t(distFreqIn[i]) * (b.distLength[i] + kDistExtra[i]);
        b.fixedBits += std::uint64_t(distFreqIn[i]) * (5u + kDistExtra[i]);
    }
}

// The size of `raw` bytes as stored blocks (pieces of at most 65,535 bytes),
// `pending` bits after the last whole byte.
std::uint64_t StoredBits(std::size_t raw, int pending) {
    const std::size_t pieces = raw == 0 ? 1 : (raw + kStoredMax - 1) / kStoredMax;
    const std::uint64_t firstPad = (8 - ((pending + 3) & 7)) & 7;
    return 8 * std::uint64_t(raw) + 35 + firstPad + 40 * std::uint64_t(pieces - 1);
}

}  // namespace

RawDeflater::RawDeflater()
    : head4_(std::size_t(1) << kHash4Bits), head3_(std::size_t(1) << kHash3Bits), prev_(kWindow),
      symbols_(kBlockSymbols) {}

bool RawDeflater::Begin(const UInt8* data, std::size_t start, std::size_t size, std::vector<UInt8>* out) {
    if (size > kMaxInput || start > size || !out || (size > 0 && !data)) return false;
    data_ = data;
    size_ = size;
    out_ = out;
    outStart_ = outPos_ = out->size();
    bitBuffer_ = 0;
    bitCount_ = 0;
    symbolCount_ = 0;
    std::fill(std::begin(litFreq_), std::end(litFreq_), 0u);
    std::fill(std::begin(distFreq_), std::end(distFreq_), 0u);
    std::fill(head4_.begin(), head4_.end(), kNone);
    std::fill(head3_.begin(), head3_.end(), kNone);
    pos_ = blockStart_ = std::int64_t(start);
    const std::int64_t from = std::max<std::int64_t>(0, pos_ - kWindow);
    for (std::int64_t i = from; i < pos_ && i + 4 <= std::int64_t(size); ++i) Insert(i);
    return true;
}

std::uint64_t RawDeflater::Bits() const { return std::uint64_t(outPos_ - outStart_) * 8 + std::uint64_t(bitCount_); }

void RawDeflater::Reserve(std::size_t bytes) {
    const std::size_t need = outPos_ + bytes + 8;
    if (out_->size() < need) out_->resize(std::max(need, out_->size() + out_->size() / 2));
}

// Count is at most 28 and fewer than 32 bits are pending before: they fit.
inline void RawDeflater::PutBits(std::uint32_t bits, int count) {
    bitBuffer_ |= std::uint64_t(bits) << bitCount_;
    bitCount_ += count;
    if (bitCount_ >= 32) {
        const std::uint32_t w = std::uint32_t(bitBuffer_);
        UInt8* p = out_->data() + outPos_;
        p[0] = UInt8(w);
        p[1] = UInt8(w >> 8);
        p[2] = UInt8(w >> 16);
        p[3] = UInt8(w >> 24);
        outPos_ += 4;
        bitBuffer_ >>= 32;
        bitCount_ -= 32;
    }
}

void RawDeflater::AlignToByte() {
    UInt8* p = out_->data();
    while (bitCount_ > 0) {
        p[outPos_++] = UInt8(bitBuffer_);
        bitBuffer_ >>= 8;
        bitCount_ = std::max(0, bitCount_ - 8);
    }
    bitBuffer_ = 0;
}

inline void RawDeflater::Insert(std::int64_t pos) {
    const UInt8* p = data_ + pos;
    const std::uint32_t h = Hash4(p);
    prev_[std::size_t(pos & kWindowMask)] = head4_[h];
    head4_[h] = std::int32_t(pos);
    head3_[Hash3(p)] = std::int32_t(pos);
}

inline void RawDeflater::Literal(std::int64_t at, UInt8 c) {
    if (symbolCount_ == kBlockSymbols) FlushBlock(at, false);
    symbols_[std::size_t(symbolCount_++)] = c;
    ++litFreq_[c];
}

inline void RawDeflater::Match(std::int64_t at, int length, int distance) {
    if (symbolCount_ == kBlockSymbols) FlushBlock(at, false);
    symbols_[std::size_t(symbolCount_++)] = 0x80000000u | std::uint32_t(length) << 16 | std::uint32_t(distance);
    ++litFreq_[257 + kLengthCodes.code[length]];
    ++distFreq_[DistCode(std::uint32_t(distance))];
}

std::uint64_t RawDeflater::CodesAloneBits(const UInt8* data, std::size_t n) {
    std::uint64_t bits = 0;
    std::size_t at = 0;
    do {
        const std::size_t m = std::min<std::size_t>(kBlockSymbols, n - at);
        std::uint32_t litFreq[286] = {}, distFreq[30] = {};
        for (std::size_t i = 0; i < m; ++i) ++litFreq[data[at + i]];
        litFreq[256] = 1;
        BlockPlan plan;
        PlanBlock(litFreq, distFreq, plan);
        bits += std::min({plan.dynamicBits, plan.fixedBits, StoredBits(m, int(bits & 7))});
        at += m;
    } while (at < n);
    return bits;
}

// Emits the symbols gathered for data[blockStart_, end) as the smallest of a
// dynamic, a fixed and a stored block (stored in pieces of at most 65,535
// bytes).
void RawDeflater::FlushBlock(std::int64_t end, bool final) {
    litFreq_[256] = 1;
    BlockPlan plan;
    PlanBlock(litFreq_, distFreq_, plan);
    UInt8* const litLength = plan.litLength;
    UInt8* const distLength = plan.distLength;
    const UInt8* const clLength = plan.clLength;
    const std::uint64_t dynamicBits = plan.dynamicBits, fixedBits = plan.fixedBits;
    const std::size_t raw = std::size_t(end - blockStart_);
    const std::size_t pieces = raw == 0 ? 1 : (raw + kStoredMax - 1) / kStoredMax;
    const std::uint64_t storedBits = StoredBits(raw, bitCount_);
    // The block is no larger than its stored form: room for that.
    Reserve(raw + 5 * pieces + 8);

    if (storedBits <= dynamicBits && storedBits <= fixedBits) {
        std::size_t at = std::size_t(blockStart_);
        for (std::size_t k = 0; k < pieces; ++k) {
            const std::size_t n = std::min(kStoredMax, raw - (at - std::size_t(blockStart_)));
            PutBits(final && k + 1 == pieces ? 1 : 0, 3);
            AlignToByte();
            UInt8* p = out_->data() + outPos_;
            p[0] = UInt8(n);
            p[1] = UInt8(n >> 8);
            p[2] = UInt8(~n);
            p[3] = UInt8(~n >> 8);
            if (n) std::memcpy(p + 4, data_ + at, n);
            outPos_ += 4 + n;
            at += n;
        }
    } else {
        const bool fixed = fixedBits < dynamicBits;
        if (fixed) {
            for (int i = 0; i < 288; ++i) litLength[i] = UInt8(FixedLength(i));
            std::fill(distLength, distLength + 30, UInt8(5));
            PutBits((final ? 1u : 0u) | 1u << 1, 3);
        } else {
            PutBits((final ? 1u : 0u) | 2u << 1, 3);
            PutBits(std::uint32_t(plan.hlit - 257), 5);
            PutBits(std::uint32_t(plan.hdist - 1), 5);
            PutBits(std::uint32_t(plan.hclen - 4), 4);
            for (int i = 0; i < plan.hclen; ++i) PutBits(clLength[kCodeLengthOrder[i]], 3);
            UInt16 clCode[19];
            CanonicalCodes(clLength, 19, clCode);
            static constexpr int kRunExtra[3] = {2, 3, 7};
            for (int i = 0; i < plan.runCount; ++i) {
                const int s = plan.runs[i] & 31;
                PutBits(clCode[s], clLength[s]);
                if (s >= 16) PutBits(std::uint32_t(plan.runs[i] >> 5), kRunExtra[s - 16]);
            }
        }
        // The fixed code has 288 literal/length symbols; the last two,
        // never sent, still take their places among the 8-bit codes.
        UInt16 litCode[288], distCode[30];
        CanonicalCodes(litLength, fixed ? 288 : 286, litCode);
        CanonicalCodes(distLength, 30, distCode);
        for (int i = 0; i < symbolCount_; ++i) {
            const std::uint32_t s = symbols_[std::size_t(i)];
            if (!(s & 0x80000000u)) {
                PutBits(litCode[s], litLength[s]);
                continue;
            }
            const int length = int(s >> 16 & 0x1FF), distance = int(s & 0xFFFF);
            const int lc = kLengthCodes.code[length];
            const int ls = 257 + lc;
            PutBits(litCode[ls] | std::uint32_t(length - kLengthBase[lc]) << litLength[ls], litLength[ls] + kLengthExtra[lc]);
            const int dc = DistCode(std::uint32_t(distance));
            PutBits(distCode[dc], distLength[dc]);
            PutBits(std::uint32_t(distance - kDistBase[dc]), kDistExtra[dc]);
        }
        PutBits(litCode[256], litLength[256]);
    }
    if (final) {
        AlignToByte();
        out_->resize(outPos_);
    }
    blockStart_ = end;
    symbolCount_ = 0;
    std::fill(std::begin(litFreq_), std::end(litFreq_), 0u);
    std::fill(std::begin(distFreq_), std::end(distFreq_), 0u);
}

void RawDeflater::SyncFlush() {
    Reserve(16);
    PutBits(0, 3);
    AlignToByte();
    UInt8* p = out_->data() + outPos_;
    p[0] = 0x00;
    p[1] = 0x00;
    p[2] = 0xFF;
    p[3] = 0xFF;
    outPos_ += 4;
    out_->resize(outPos_);
}

void RawDeflater::Code(std::size_t toIndex, bool search, bool final) {
    const std::int64_t end = std::int64_t(std::min(toIndex, size_));
    const UInt8* const b = data_;
    std::int64_t pos = pos_;
    if (!search) {
        for (; pos < end; ++pos) Literal(pos, b[pos]);
    } else {
        // zlib's lazy evaluation: the match found at the byte before (prevLength,
        // prevDistance) is taken unless this byte starts a longer one; a byte
        // is held back (matchAvailable) until that is known.
        int prevLength = kMinMatch - 1, prevDistance = 0;
        bool matchAvailable = false;
        const UInt8* const e = b + end;
        std::int32_t* const head4 = head4_.data();
        std::int32_t* const head3 = head3_.data();
        std::int32_t* const prev = prev_.data();
        while (pos < end) {
            int curLength = kMinMatch - 1, curDistance = 0;
            if (pos + 4 <= end) {
                const UInt8* p = b + pos;
                const std::uint32_t h = Hash4(p), h3 = Hash3(p);
                std::int32_t cand = head4[h];
                const std::int32_t cand3 = head3[h3];
                prev[pos & kWindowMask] = cand;
                head4[h] = std::int32_t(pos);
                head3[h3] = std::int32_t(pos);
                if (prevLength < kLazyLength) {
                    int chain = prevLength >= kGoodLength ? kChain >> 2 : kChain;
                    const int maxLength = int(std::min<std::int64_t>(kMaxMatch, e - p));
                    const int nice = std::min(kNiceLength, maxLength);
                    int best = prevLength, bestDistance = 0;
                    const std::int64_t limit = pos - kWindow;
                    if (best < maxLength) {
                        while (cand > limit) {
                            const UInt8* q = b + cand;
                            // Only a candidate that agrees at the end of the
                            // best match so far can be longer.
                            if (Load16(q + best - 1) == Load16(p + best - 1)) {
                                const int l = MatchLength(p, q, maxLength);
                                if (l > best) {
                                    best = l;
                                    bestDistance = int(pos - cand);
                                    if (l >= nice) break;
                                }
                            }
                            if (--chain == 0) break;
                            cand = prev[cand & kWindowMask];
                        }
                        if (best < kMinMatch && cand3 >= pos - kTooFar &&
                            (Load32(b + cand3) & 0xFFFFFF) == (Load32(p) & 0xFFFFFF)) {
                            best = kMinMatch;
                            bestDistance = int(pos - cand3);
                        }
                    }
                    if (bestDistance) {
                        curLength = best;
                        curDistance = bestDistance;
                        if (curLength == kMinMatch && curDistance > kTooFar) curLength = kMinMatch - 1;
                    } else {
                        curLength = prevLength;  // nothing longer
                    }
                }
            }
            if (prevLength >= kMinMatch && curLength <= prevLength) {
                Match(pos - 1, prevLength, prevDistance);
                const std::int64_t stop = pos - 1 + prevLength;
                const std::int64_t hashable = std::min(stop, end - 3);
                for (std::int64_t i = pos + 1; i < hashable; ++i) Insert(i);
                pos = stop;
                matchAvailable = false;
                prevLength = kMinMatch - 1;
            } else {
                if (matchAvailable) Literal(pos - 1, b[pos - 1]);
                matchAvailable = true;
                prevLength = curLength;
                prevDistance = curDistance;
                ++pos;
            }
        }
        // A match needs four bytes to be found: only a literal can be left.
        if (matchAvailable) Literal(end - 1, b[end - 1]);
    }
    pos_ = pos;
    if (final || symbolCount_ > 0) FlushBlock(pos, final);
}

}  // namespace pv::deflate
