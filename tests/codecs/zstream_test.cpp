/*
 * Checks the deflate and inflate wrappers and the CRC routines against zlib itself, on generated
 * byte patterns. One test packs a pattern through a stream record, finishes a copy of that record
 * alongside it, and unpacks the result in two steps. Another joins raw deflate streams and garbage
 * into one source and has chunks picked out of it. Each stream goes through init, buffers, run,
 * end and dispose in that order.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

#include "bridges/PrvCrc.h"
#include "codecs/ZStream.h"

namespace {

// The bytes depend only on n and seed, so each run sees the same data; with seed 1, byte 13 is 1 +
// 91 + 1 = 93, and larger sums wrap at 256.
std::vector<UInt8> Pattern(size_t n, UInt8 seed) {
    std::vector<UInt8> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<UInt8>(seed + i * 7 + (i / 13));
    return v;
}

// Raw deflate (no zlib wrapper) of `data`, made with zlib directly.
std::vector<UInt8> RawDeflate(const std::vector<UInt8>& data) {
    z_stream s{};
    EXPECT_EQ(deflateInit2(&s, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives the worst case for this stream's settings, so a single Z_FINISH call is
    // enough to reach Z_STREAM_END.
    std::vector<UInt8> out(deflateBound(&s, data.size()));
    s.next_in = const_cast<Bytef*>(data.data());
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

TEST(ZStreamTest, DeflateThenInflateThroughTheRecordLayer) {
    const std::vector<UInt8> original = Pattern(5000, 3);
    std::vector<UInt8> packed(8000);

    ZStreamPtr d = ZStreamNew();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(ZDeflateInit(d, -1), Z_OK);
    ZStreamSetInput(d, original.data(), static_cast<SInt32>(original.size()));
    ZStreamSetOutput(d, packed.data(), static_cast<SInt32>(packed.size()));
    EXPECT_EQ(ZStreamGetAvailIn(d), 5000);
    EXPECT_EQ(ZStreamGetNextIn(d), reinterpret_cast<Ptr>(const_cast<UInt8*>(original.data())));
    // A copy of the stream state finishes to the same bytes.
    ZStreamPtr copy = ZStreamNew();
    // Copied before any input is used. The copy is never given input of its own, so all 5,000
    // bytes have to come over with the state, and original must outlive both streams.
    ASSERT_EQ(ZDeflateCopy(copy, d), Z_OK);
    ASSERT_EQ(ZDeflate(d, Z_FINISH), Z_STREAM_END);
    const SInt32 packedSize = ZStreamGetTotalOut(d);
    EXPECT_EQ(ZStreamGetAvailOut(d), 8000 - packedSize);
    EXPECT_EQ(ZStreamGetAvailIn(d), 0);
    std::vector<UInt8> packed2(8000);
    ZStreamSetOutput(copy, packed2.data(), 8000);
    ASSERT_EQ(ZDeflate(copy, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(ZStreamGetTotalOut(copy), packedSize);
    EXPECT_EQ(0, memcmp(packed.data(), packed2.data(), static_cast<size_t>(packedSize)));
    EXPECT_EQ(ZDeflateEnd(d), Z_OK);
    EXPECT_EQ(ZDeflateEnd(copy), Z_OK);
    ZStreamDispose(d);
    ZStreamDispose(copy);
    EXPECT_EQ(d, nullptr);

    ZStreamPtr i = ZStreamNew();
    ASSERT_EQ(ZInflateInit(i), Z_OK);
    std::vector<UInt8> back(6000);
    ZStreamSetInput(i, packed.data(), packedSize - 5);  // fed in two parts
    ZStreamSetOutput(i, back.data(), 6000);
    EXPECT_EQ(ZInflate(i), Z_OK);
    // Sets only the count: the first call used up everything but the last five bytes, so the input
    // pointer already stands on them and must not be set again.
    ZStreamSetAvailIn(i, 5);
    EXPECT_EQ(ZInflate(i), Z_STREAM_END);
    EXPECT_EQ(ZStreamGetTotalOut(i), 5000);
    back.resize(5000);
    EXPECT_EQ(back, original);
    EXPECT_EQ(ZInflateEnd(i), Z_OK);
    ZStreamDispose(i);
    ZStreamDispose(i);  // nil is accepted
}

TEST(ZStreamTest, InflateRawChunksPlacesChunksBackToBack) {
    const std::vector<UInt8> a = Pattern(100, 1), b = Pattern(100, 90);
    const std::vector<UInt8> pa = RawDeflate(a), pb = RawDeflate(b);
    std::vector<UInt8> source(pa);
    // The low three bits of 0xFF announce a final block of the reserved type 3, so inflate fails
    // before it writes a byte.
    source.insert(source.end(), {0xFF, 0xFF, 0xFF});  // garbage: inflates to nothing
    source.insert(source.end(), pb.begin(), pb.end());
    const SInt32 n = static_cast<SInt32>(source.size());
    const SInt32 la = static_cast<SInt32>(pa.size()), lb = static_cast<SInt32>(pb.size());
    std::vector<UInt8> expectAB(a);
    expectAB.insert(expectAB.end(), b.begin(), b.end());

    struct Case {
        const char* name;
        std::vector<ZChunk> chunks;
        SInt32 outputSize;
        std::vector<UInt8> expect;
    };
    // A chunk is given as length, then offset. Skipped chunks leave no gap in the output, and a
    // bounded output may end inside a chunk: 150 bytes hold all 100 of a and the first 50 of b.
    const std::vector<Case> cases = {
        {"no chunks", {}, 400, {}},
        {"two chunks", {{la, 0}, {lb, la + 3}}, 400, expectAB},
        {"bad data skipped", {{la, 0}, {3, la}, {lb, la + 3}}, 400, expectAB},
        {"chunk outside the source skipped", {{la, 0}, {50, n + 10}, {-5, 0}, {lb, la + 3}}, 400, expectAB},
        {"chunk cut by the source end", {{la, 0}, {lb + 1000, la + 3}}, 400, expectAB},
        {"output bounded", {{la, 0}, {lb, la + 3}}, 150, std::vector<UInt8>(expectAB.begin(), expectAB.begin() + 150)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 16 extra bytes lie past the size passed in and must still be 0xEE afterwards, which
        // shows that nothing was written beyond the limit.
        std::vector<UInt8> out(static_cast<size_t>(c.outputSize) + 16, 0xEE);
        SInt32 total = -1;
        EXPECT_EQ(ZInflateRawChunks(source.data(), n, c.chunks.data(), static_cast<SInt32>(c.chunks.size()),
                                    out.data(), c.outputSize, total),
                  0);
        ASSERT_EQ(total, static_cast<SInt32>(c.expect.size()));
        EXPECT_TRUE(std::equal(c.expect.begin(), c.expect.end(), out.begin()));
        for (size_t k = static_cast<size_t>(c.outputSize); k < out.size(); ++k) ASSERT_EQ(out[k], 0xEE);
    }
}

TEST(PrvCrcTest, MatchesTheStandardCheckValueAndZlib) {
    const char* digits = "123456789";
    EXPECT_EQ(PrvCalcCRC32(digits, 9), 0xCBF43926u);
    // A finished CRC can be passed back in as the start of the next piece, so 4 and then 5 digits
    // give the value of all 9.
    EXPECT_EQ(PrvUpdateCRC32(PrvUpdateCRC32(0, digits, 4), digits + 4, 5), 0xCBF43926u);
    EXPECT_EQ(PrvCalcCRC32(digits, 0), 0u);
    EXPECT_EQ(PrvCalcCRC32(digits, -3), 0u);
    const std::vector<UInt8> data = Pattern(1000, 17);
    EXPECT_EQ(PrvCalcCRC32(data.data(), 1000), crc32(0, data.data(), 1000));
    EXPECT_EQ(PrvUpdateCRC32(0x12345678u, data.data(), 1000), crc32(0x12345678u, data.data(), 1000));
}

}  // namespace
