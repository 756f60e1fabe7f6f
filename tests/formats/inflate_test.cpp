/*
 * Feeds zlib streams to Zdekomprimieren and compares the destination bytes with hand-worked
 * results. Compress builds a stream from raw samples, Layout describes the source pixels and
 * destination rows, and Inflate turns both into the long argument list. The first test runs a
 * table of pixel layouts; the second covers refused geometry, damaged streams, a preset dictionary
 * and a failed allocation. Destinations are filled with a known pattern beforehand, so untouched
 * bytes can be told from written ones.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

#include "formats/core/Inflate.h"
#include "platform/memory/MacMemory.h"

namespace {

using Bytes = std::vector<UInt8>;

// compressBound gives the worst-case size, and compress then overwrites size with the real length,
// so the final resize drops the unused tail. The check is EXPECT because gtest's ASSERT macros
// need a function returning void.
Bytes Compress(const Bytes& raw) {
    uLongf size = compressBound(raw.size());
    Bytes out(size);
    EXPECT_EQ(compress(out.data(), &size, raw.data(), raw.size()), Z_OK);
    out.resize(size);
    return out;
}

// The table fills this by position, so the field order matters. bps counts the bits of a whole
// pixel, not of one sample: 64 with spp 4 means four 16-bit samples. In the cases, format 3 marks
// float samples, order 1 least significant byte first, and predictor 2 samples stored as
// differences from the pixel before.
struct Layout {
    SInt32 bps, width, rows, spp = 0, format = 1, order = 0, predictor = 1;
    bool alphaLast = false;
    SInt32 destDepth = 8, rowBytes = 0;
};

// The length of dest is not passed on, so the caller must size it to at least rows * rowBytes
// beforehand.
bool Inflate(const Layout& l, const Bytes& compressed, Bytes& dest) {
    return Zdekomprimieren(compressed.data(), dest.data(), SInt32(compressed.size()), l.bps, l.width, l.rows, 0,
                           l.rowBytes, l.destDepth, 0, 0, nullptr, l.alphaLast, l.predictor, l.order, l.spp, l.format);
}

TEST(InflateTest, ConvertsEachSourceLayout) {
    struct Case {
        const char* name;
        Layout layout;
        Bytes raw;      // inflated bytes
        // Chosen so that kept bits show up: in the 2-bit case a row ends after 12 bits, and 0x61
        // over a fill of 0x05 gives 0x65.
        UInt8 fill;     // destination before the call
        Bytes expect;   // destination after it
    };
    const UInt8 E = 0xEE;
    // Predictor sums wrap at the sample width: the 16-bit grey case adds 0x0100, 0x0100 and 0xFF00
    // to 0x0100, 0x0200 and 0x0100, whose high bytes are 1, 2, 1. The two 24-bit cases differ just
    // in rowBytes: 6 packs the pixels, while 8 leaves the first byte of each four untouched.
    const std::vector<Case> cases = {
        {"1-bit width 10: continuous 30-bit stream, other bits kept",
         {1, 10, 3, 1, 1, 0, 1, false, 1, 2}, {0xB3, 0x8F, 0x0F, 0x0C}, 0xFF,
         {0xB3, 0xBF, 0x3C, 0x3F, 0xF0, 0xFF}},
        {"2-bit width 6: every pixel, other bits of the byte kept",
         {2, 6, 2, 1, 1, 0, 1, false, 2, 2}, {0xE4, 0x61, 0xBF}, 0x05, {0xE4, 0x65, 0x1B, 0xF5}},
        {"4-bit width 5: row 2 starts in the low nibble of byte 3",
         {4, 5, 2, 1, 1, 0, 1, false, 4, 3}, {0x12, 0x34, 0x56, 0x78, 0x9A}, 0x00,
         {0x12, 0x34, 0x50, 0x67, 0x89, 0xA0}},
        {"4-bit even width: bytes copied", {4, 4, 2, 1, 1, 0, 1, false, 4, 3}, {0x12, 0x34, 0x56, 0x78}, E,
         {0x12, 0x34, E, 0x56, 0x78, E}},
        {"8-bit", {8, 3, 2, 1, 1, 0, 1, false, 8, 4}, {1, 2, 3, 4, 5, 6}, E, {1, 2, 3, E, 4, 5, 6, E}},
        {"16-bit least significant byte first to 8-bit: the high bytes",
         {16, 3, 1, 1, 1, 1, 1, false, 8, 4}, {0x34, 0x12, 0x78, 0x56, 0xFF, 0x00}, E, {0x12, 0x56, 0x00, E}},
        {"16-bit most significant byte first to 8-bit", {16, 3, 1, 1, 1, 0, 1, false, 8, 3},
         {0x34, 0x12, 0x78, 0x56, 0xFF, 0x00}, E, {0x34, 0x78, 0xFF}},
        {"16-bit grey with predictor", {16, 3, 1, 1, 1, 1, 2, false, 8, 3},
         {0x00, 0x01, 0x00, 0x01, 0x00, 0xFF}, E, {0x01, 0x02, 0x01}},
        {"16-bit to 16-bit copied as stored", {16, 2, 1, 1, 1, 1, 1, false, 16, 4}, {0x34, 0x12, 0x78, 0x56}, E,
         {0x34, 0x12, 0x78, 0x56}},
        {"16-bit to 32-bit: grey and alpha", {16, 2, 1, 2, 1, 0, 1, false, 32, 8}, {0x80, 0xFF, 0x10, 0x20}, E,
         {0xFF, 0x80, 0x80, 0x80, 0x20, 0x10, 0x10, 0x10}},
        {"24-bit packed", {24, 2, 1, 3, 1, 0, 1, false, 32, 6}, {1, 2, 3, 4, 5, 6}, E, {1, 2, 3, 4, 5, 6}},
        {"24-bit into colour", {24, 2, 1, 3, 1, 0, 1, false, 32, 8}, {1, 2, 3, 4, 5, 6}, E, {E, 1, 2, 3, E, 4, 5, 6}},
        {"32-bit float grey: 0.2 -> 51, out of range limited",
         {32, 3, 1, 1, 3, 0, 1, false, 8, 3}, {0x3E, 0x4C, 0xCC, 0xCD, 0xBF, 0x80, 0, 0, 0x40, 0, 0, 0}, E,
         {51, 0, 255}},
        {"32-bit float grey least significant byte first into 32-bit", {32, 1, 1, 1, 3, 1, 1, false, 32, 4},
         {0xCD, 0xCC, 0x4C, 0x3E}, E, {0, 51, 51, 51}},
        {"32-bit integer grey", {32, 1, 1, 1, 1, 1, 1, false, 8, 1}, {0x78, 0x56, 0x34, 0x12}, E, {0x12}},
        {"32-bit as two 16-bit samples", {32, 1, 1, 2, 1, 0, 1, false, 32, 4}, {0x12, 0x34, 0xAB, 0xCD}, E,
         {0xAB, 0x12, 0x12, 0x12}},
        {"32-bit four samples, alpha last", {32, 1, 1, 4, 1, 0, 1, true, 32, 4}, {1, 2, 3, 4}, E, {4, 1, 2, 3}},
        {"32-bit samples not given: four in order", {32, 1, 1, 0, 1, 0, 1, false, 32, 4}, {1, 2, 3, 4}, E,
         {1, 2, 3, 4}},
        {"32-bit five samples: first four", {32, 2, 1, 5, 1, 0, 1, false, 32, 8}, {1, 2, 3, 4, 9, 5, 6, 7, 8, 9}, E,
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"48-bit with predictor, least significant byte first",
         {48, 2, 1, 3, 1, 1, 2, false, 32, 6},
         {0x00, 0x10, 0x00, 0x20, 0x00, 0x30, 0x00, 0x01, 0x00, 0xF0, 0x01, 0x00}, E,
         {0x10, 0x20, 0x30, 0x11, 0x10, 0x30}},
        {"64-bit four 16-bit samples, alpha last", {64, 1, 1, 4, 1, 0, 1, true, 32, 4},
         {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}, E, {0xDE, 0x12, 0x56, 0x9A}},
        {"64-bit alpha last, least significant byte first", {64, 1, 1, 4, 1, 1, 1, true, 32, 4},
         {0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A, 0xF0, 0xDE}, E, {0xDE, 0x12, 0x56, 0x9A}},
        {"64-bit two 32-bit samples", {64, 1, 1, 2, 1, 0, 1, false, 32, 4},
         {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}, E, {0x55, 0x11, 0x11, 0x11}},
        {"96-bit float packed", {96, 1, 1, 3, 3, 0, 1, false, 32, 3},
         {0x3E, 0x4C, 0xCC, 0xCD, 0x3F, 0x80, 0, 0, 0, 0, 0, 0}, E, {51, 255, 0}},
        {"128-bit integers with predictor", {128, 2, 1, 4, 1, 0, 2, false, 32, 8},
         {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, E,
         {1, 2, 3, 4, 2, 1, 3, 4}},
        {"unknown depth converts nothing", {12, 2, 1, 1, 1, 0, 1, false, 8, 2}, {1, 2, 3}, E, {E, E}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected bytes also set the buffer size, so a case must list its row padding too.
        Bytes dest(c.expect.size(), c.fill);
        EXPECT_TRUE(Inflate(c.layout, Compress(c.raw), dest));
        EXPECT_EQ(dest, c.expect);
    }
}

TEST(InflateTest, FailuresAndDamagedData) {
    const Layout eight{8, 4, 2, 1, 1, 0, 1, false, 8, 4};
    const Bytes raw = {1, 2, 3, 4, 5, 6, 7, 8};
    const Bytes good = Compress(raw);

    // A geometry whose rows do not fit the destination rows is refused untouched.
    Layout narrow = eight;
    // A row needs 4 bytes here.
    narrow.rowBytes = 3;
    Bytes dest(8, 0xEE);
    EXPECT_FALSE(Inflate(narrow, good, dest));
    EXPECT_EQ(dest, Bytes(8, 0xEE));
    // Three pixels of 4 bytes need 12, more than the 8 of a destination row.
    Layout four = {32, 3, 1, 4, 1, 0, 1, false, 32, 8};
    EXPECT_FALSE(Inflate(four, good, dest));
    EXPECT_EQ(dest, Bytes(8, 0xEE));

    // A damaged or short stream: the rows come from what was inflated, the rest zero.
    Bytes cut(good.begin(), good.begin() + 2);  // the zlib header alone
    // dest still holds 0xEE from the refused calls, so the zeros prove that the rows were written.
    EXPECT_TRUE(Inflate(eight, cut, dest));
    EXPECT_EQ(dest, Bytes(8, 0));
    // The low nibble of 0x12 is 2, not zlib's method 8, so the header is already invalid.
    Bytes junk = {0x12, 0x34, 0x56};
    dest.assign(8, 0xEE);
    EXPECT_TRUE(Inflate(eight, junk, dest));
    EXPECT_EQ(dest, Bytes(8, 0));

    // A stream that needs a preset dictionary.
    z_stream s{};
    ASSERT_EQ(deflateInit(&s, 6), Z_OK);
    const Bytes dict = {9, 9, 9, 9};
    // Has to come before the first deflate call, since the header records the dictionary's
    // checksum. Inflating then stops to ask for the dictionary, even though raw shares no bytes
    // with it.
    ASSERT_EQ(deflateSetDictionary(&s, dict.data(), uInt(dict.size())), Z_OK);
    Bytes withDict(64);
    // zlib declares next_in without const by default; deflate does not write through it.
    s.next_in = const_cast<Bytef*>(raw.data());
    s.avail_in = uInt(raw.size());
    s.next_out = withDict.data();
    s.avail_out = uInt(withDict.size());
    ASSERT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    withDict.resize(s.total_out);
    deflateEnd(&s);
    // Unlike a damaged stream, this one is reported as a failure.
    EXPECT_FALSE(Inflate(eight, withDict, dest));

    // No memory for the inflate buffer: false, nothing written.
    dest.assign(8, 0xEE);
    pv::memory::InjectAllocationFailureAfter(0);
    const bool ok = Inflate(eight, good, dest);
    // Cleared before the checks, so the injected failure covers just the one call and the last
    // Inflate can succeed.
    pv::memory::ClearFailureInjection();
    EXPECT_FALSE(ok);
    EXPECT_EQ(dest, Bytes(8, 0xEE));

    // And the good stream, for contrast.
    EXPECT_TRUE(Inflate(eight, good, dest));
    // Rows are 4 bytes wide with no padding, so the destination equals the raw bytes.
    EXPECT_EQ(dest, raw);
}

}  // namespace
