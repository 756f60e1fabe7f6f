/*
 * Checks routines that work on packed pixel rows in memory: undoing a per-channel difference
 * predictor, filling a clipped rectangle, and copying pixels with an optional key value that is
 * left out. The tests run small buffers through the routines and compare complete buffers, so a
 * stray write into padding or a neighbouring pixel fails as well. Fill and copy run first through
 * the entry that takes any depth, then through the routine for that depth on a fresh buffer, and
 * both must give the same bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "formats/core/PixelRects.h"

namespace {

using Bytes = std::vector<UInt8>;

// Each sample gets the sum of its own channel so far, wrapping at the sample width. In the first
// row channel 0 holds 1, 1, 65535 and becomes 1, 2, 1, while channel 1 holds 2, 2, 1 and becomes
// 2, 4, 5.
TEST(PixelRectsTest, PredictorUndoesDifferencesPerChannel) {
    using Fn16 = void (*)(UInt16*, SInt32, SInt32);
    using Fn32 = void (*)(UInt32*, SInt32, SInt32);
    struct Case16 {
        std::vector<UInt16> in;
        // n counts pixels, not samples: the first row has 3 pixels of 2 samples, so 6 values.
        SInt32 n, spp;
        std::vector<UInt16> out;
    };
    const std::vector<Case16> cases16 = {
        {{1, 2, 1, 2, 65535, 1}, 3, 2, {1, 2, 2, 4, 1, 5}},
        {{10, 1, 65535, 3}, 4, 1, {10, 11, 10, 13}},
        {{5, 6, 7}, 1, 3, {5, 6, 7}},     // one pixel
        {{5, 6, 7}, 3, 0, {5, 6, 7}},     // no samples
        {{5, 6, 7}, 3, -1, {5, 6, 7}},
    };
    for (Fn16 fn : {PrvDecodePredictor16, PrvDecodePredictorShort}) {
        for (const Case16& c : cases16) {
            std::vector<UInt16> v = c.in;
            fn(v.data(), c.n, c.spp);
            EXPECT_EQ(v, c.out);
        }
    }
    for (Fn32 fn : {PrvDecodePredictor32, PrvDecodePredictorLong}) {
        // The second sample starts at 0xFFFFFFFF and adds 1, so it must wrap to 0 and then reach
        // 3.
        std::vector<UInt32> v = {1, 0xFFFFFFFFu, 7, 1, 1, 1, 2, 3, 4};
        fn(v.data(), 3, 3);
        EXPECT_EQ(v, (std::vector<UInt32>{1, 0xFFFFFFFFu, 7, 2, 0, 8, 4, 3, 12}));
    }
}

TEST(PixelRectsTest, FillClipsToTheBuffer) {
    // 8-bit, 10 x 10: a 4 x 4 rectangle at (-2, -2) sets (0, 0) to (1, 1) only.
    Bytes buf(10 * 12, 0);
    // Columns -2 to 1 clip to 0 and 1, likewise the rows. With 12 bytes per row the second row
    // starts at index 12, and only the low byte of 0x1AB fits a pixel.
    PrvFillPixelRect(8, -2, -2, 4, 4, 10, 10, buf.data(), 12, 0x1AB);
    Bytes expect(10 * 12, 0);
    expect[0] = expect[1] = expect[12] = expect[13] = 0xAB;
    EXPECT_EQ(buf, expect);

    struct Case {
        const char* name;
        SInt32 depth, left, top, width, height, bufWidth, bufHeight, rowBytes;
        UInt32 value;
        UInt8 fill;
        Bytes expect;
    };
    // Below 8 bits the leftmost pixel sits in the highest bits. Clearing pixels 1 to 3 of 0xFF
    // gives 10001111, or 0x8F. The 16-bit and 32-bit rows expect little-endian memory order.
    const std::vector<Case> cases = {
        {"1-bit column 9: bit 6 of byte 1", 1, 9, 0, 1, 1, 16, 1, 2, 1, 0x00, {0x00, 0x40}},
        {"1-bit clearing", 1, 1, 0, 3, 1, 16, 1, 2, 0, 0xFF, {0x8F, 0xFF}},
        {"2-bit pairs 1 to 4", 2, 1, 0, 4, 1, 8, 1, 2, 2, 0x00, {0x2A, 0x80}},
        {"4-bit odd start", 4, 1, 1, 2, 1, 4, 2, 2, 0x5, 0xFF, {0xFF, 0xFF, 0xF5, 0x5F}},
        {"16-bit", 16, 1, 0, 5, 1, 2, 1, 4, 0xABCD1234, 0x00, {0, 0, 0x34, 0x12}},
        {"32-bit", 32, 0, 0, 1, 1, 1, 1, 4, 0x11223344, 0x00, {0x44, 0x33, 0x22, 0x11}},
        {"wholly outside", 8, 5, 0, 2, 2, 4, 2, 4, 9, 0x00, Bytes(8, 0)},
        {"negative size", 8, 0, 0, -3, 2, 4, 2, 4, 9, 0x00, Bytes(8, 0)},
        {"depth 24 does nothing", 24, 0, 0, 1, 1, 2, 1, 8, 9, 0x00, Bytes(8, 0)},
    };
    using FillFn = void (*)(SInt32, SInt32, SInt32, SInt32, SInt32, SInt32, UInt8*, SInt32, UInt32);
    auto member = [](SInt32 depth) -> FillFn {
        switch (depth) {
            case 1: return PrvFillPixelRect1;
            case 2: return PrvFillPixelRect2;
            case 4: return PrvFillPixelRect4;
            case 8: return PrvFillPixelRect8;
            case 16: return PrvFillPixelRect16;
            case 32: return PrvFillPixelRect32;
            default: return nullptr;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The buffer takes its size from the expected bytes, so these must cover rowBytes times
        // bufHeight.
        Bytes b(c.expect.size(), c.fill);
        PrvFillPixelRect(c.depth, c.left, c.top, c.width, c.height, c.bufWidth, c.bufHeight, b.data(), c.rowBytes,
                         c.value);
        EXPECT_EQ(b, c.expect);
        if (FillFn fn = member(c.depth)) {
            Bytes m(c.expect.size(), c.fill);
            fn(c.left, c.top, c.width, c.height, c.bufWidth, c.bufHeight, m.data(), c.rowBytes, c.value);
            EXPECT_EQ(m, c.expect);
        }
    }
}

TEST(PixelRectsTest, CopyClipsAndSkipsTheKey) {
    struct Case {
        const char* name;
        SInt32 depth, left, top, width, height;
        Bytes source;
        SInt32 sourceRowBytes, destWidth, destHeight, destRowBytes;
        bool keyed;
        UInt32 key;
        UInt8 fill;
        Bytes expect;
    };
    UInt8 s16[8];
    const UInt16 px16[4] = {0x1234, 0xFFFF, 0x0001, 0x1234};
    // Copying the 16-bit values as memory keeps the source and the expected bytes in the machine's
    // own order. Pixels 0 and 3 equal the key, so only bytes 2 to 5 change.
    std::memcpy(s16, px16, 8);
    Bytes expect16(8, 0xEE);
    std::memcpy(expect16.data() + 2, &px16[1], 2);
    std::memcpy(expect16.data() + 4, &px16[2], 2);
    // Clipping at the left also moves the start in the source: at left -1 the row 1, 2, 3 begins
    // with its 2. In the keyed 2-bit row, 0x1B holds 0, 1, 2, 3; the 2 is skipped and leaves the
    // destination's 3, giving 0x1F.
    const std::vector<Case> cases = {
        {"8-bit keyed with 0 keeps the destination where the source is 0", 8, 1, 0, 3, 2, {0, 5, 0, 7, 0, 9}, 3, 4, 2,
         4, true, 0, 0xEE, {0xEE, 0xEE, 5, 0xEE, 0xEE, 7, 0xEE, 9}},
        {"8-bit unkeyed, clipped at the left and bottom", 8, -1, 1, 3, 2, {1, 2, 3, 4, 5, 6}, 3, 3, 2, 3, false, 0,
         0xEE, {0xEE, 0xEE, 0xEE, 2, 3, 0xEE}},
        {"1-bit into an odd position", 1, 3, 0, 4, 1, {0xA0}, 1, 16, 1, 2, false, 0, 0x00, {0x14, 0x00}},
        {"2-bit keyed", 2, 0, 0, 4, 1, {0x1B}, 1, 4, 1, 1, true, 2, 0xFF, {0x1F}},
        {"4-bit shifted by one", 4, 1, 0, 3, 1, {0x12, 0x30}, 2, 4, 1, 2, false, 0, 0x00, {0x01, 0x23}},
        {"16-bit key compared as 16 bits", 16, 0, 0, 4, 1, Bytes(s16, s16 + 8), 8, 4, 1, 8, true, 0xFFFF1234, 0xEE,
         expect16},
        {"32-bit", 32, 1, 0, 1, 1, {1, 2, 3, 4}, 4, 2, 1, 8, false, 0, 0x00, {0, 0, 0, 0, 1, 2, 3, 4}},
        {"wholly outside", 8, 0, 5, 2, 2, {1, 2, 3, 4}, 2, 2, 2, 2, false, 0, 0xEE, Bytes(4, 0xEE)},
        {"depth 24 does nothing", 24, 0, 0, 1, 1, {1, 2, 3}, 3, 1, 1, 3, false, 0, 0xEE, Bytes(3, 0xEE)},
    };
    using CopyFn = void (*)(SInt32, SInt32, SInt32, SInt32, SInt32, const UInt8*, SInt32, SInt32, SInt32, UInt8*,
                            SInt32, bool, UInt32);
    auto member = [](SInt32 depth) -> CopyFn {
        switch (depth) {
            case 1: return PrvCopyPixelsTransparent1;
            case 2: return PrvCopyPixelsTransparent2;
            case 4: return PrvCopyPixelsTransparent4;
            case 8: return PrvCopyPixelsTransparent8;
            case 16: return PrvCopyPixelsTransparent16;
            case 32: return PrvCopyPixelsTransparent32;
            default: return nullptr;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes sourceBefore = c.source;
        // The routines for one depth take the depth argument too, so they share a pointer type
        // with the general entry. Depth 24 has none, and its null is skipped.
        for (CopyFn fn : {static_cast<CopyFn>(PrvCopyPixelsTransparent), member(c.depth)}) {
            if (!fn) continue;
            Bytes dest(c.expect.size(), c.fill);
            fn(c.depth, c.left, c.top, c.width, c.height, c.source.data(), c.sourceRowBytes, c.destWidth,
               c.destHeight, dest.data(), c.destRowBytes, c.keyed, c.key);
            EXPECT_EQ(dest, c.expect);
            EXPECT_EQ(c.source, sourceBefore);
        }
    }
}

}  // namespace
