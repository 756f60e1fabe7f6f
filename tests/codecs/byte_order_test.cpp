// Byte-order buffer access: both orders and flag senses, texts, decimal and
// key scanning, swapping, and the checked twins at the end of a buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "codecs/ByteOrder.h"

namespace {

TEST(ByteOrder, IntegersInBothOrdersAdvanceThePosition) {
    const UInt8 ff_fe[] = {0xFF, 0xFE};
    SInt32 pos = 0;
    // Read high byte first, FF FE is 0xFFFE = 65534; low byte first it is 0xFEFF = 65279. The
    // bytes differ, so a reader that mixes up the orders can't pass both checks.
    EXPECT_EQ(65534, GetWordBE(ff_fe, &pos));
    EXPECT_EQ(2, pos);
    pos = 0;
    EXPECT_EQ(65279, GetWordLE(ff_fe, &pos));
    pos = 0;
    // The same 0xFEFF taken as signed 16-bit: 65279 - 65536 = -257. The top bit has to carry into
    // the wider SInt32.
    EXPECT_EQ(-257, GetSWordLE(ff_fe, &pos));
    EXPECT_EQ(2, pos);

    const UInt8 four[] = {0x12, 0x34, 0x56, 0x78};
    pos = 0;
    EXPECT_EQ(0x12345678u, GetLongBE(four, &pos));
    EXPECT_EQ(4, pos);
    pos = 0;
    EXPECT_EQ(0x78563412u, GetLongLE(four, &pos));
    // The two flag senses: InOrder non-zero = little, Ordered non-zero = big.
    for (SInt32 flag : {0, 1}) {
        // Two separate positions, because both calls must start at byte 0 and both move what they
        // are given.
        SInt32 a = 0, b = 0;
        EXPECT_EQ(GetWordInOrder(flag, four, &a), GetWordOrdered(four, &b, 1 - flag));
        a = b = 0;
        EXPECT_EQ(GetLongInOrder(flag, four, &a), GetLongOrdered(four, &b, 1 - flag));
        EXPECT_EQ(4, a);
    }
    pos = 0;
    // The loop compares the two forms with each other, which would also hold if both had the order
    // reversed. This fixed value settles it: flag 1 reads 12 34 as 0x3412.
    EXPECT_EQ(0x3412, GetWordInOrder(1, four, &pos));
    pos = 0;
    // A null buffer gives 0 and leaves the position where it was, so a caller can't take it for a
    // read of four bytes.
    EXPECT_EQ(0u, GetLongInOrder(1, nullptr, &pos));
    EXPECT_EQ(0, pos);

    // IEEE 754 stores 1.0 as exponent 0x3FF with an empty fraction, hence 3F F0 and six zero
    // bytes.
    const UInt8 one_be[] = {0x3F, 0xF0, 0, 0, 0, 0, 0, 0};
    const UInt8 one_le[] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    pos = 0;
    EXPECT_EQ(1.0, GetDoubleInOrder(0, one_be, &pos));
    EXPECT_EQ(8, pos);
    pos = 0;
    EXPECT_EQ(1.0, GetDoubleInOrder(1, one_le, &pos));
    pos = 0;
    EXPECT_EQ(1.0, GetDoubleLE(one_le, &pos));
    const UInt8 half_be[] = {0x3F, 0x00, 0, 0};
    pos = 0;
    EXPECT_EQ(0.5, GetFloatInOrder(0, half_be, &pos));

    // Writers read back in their own order.
    UInt8 out[16] = {};
    pos = 0;
    // Writers keep the low bits that fit: 0x1AB is stored as AB, and 0x10203 on the next line as
    // 02 03.
    PutByteAt(out, &pos, 0x1AB);
    PutWordBE(out, &pos, 0x10203);
    PutWordLE(out, &pos, 0x0405);
    PutLongBE(out, &pos, 0xA1B2C3D4u);
    PutLongInOrder(1, out, &pos, 0x01020304u);
    PutWordInOrder(0, out, &pos, 0x0607);
    // 1 + 2 + 2 + 4 + 4 + 2 bytes, one inside the 16 of the buffer.
    EXPECT_EQ(15, pos);
    const UInt8 expected[] = {0xAB, 0x02, 0x03, 0x05, 0x04, 0xA1, 0xB2, 0xC3, 0xD4, 4, 3, 2, 1, 6, 7};
    EXPECT_EQ(0, std::memcmp(out, expected, sizeof expected));
    EXPECT_EQ(0x78563412u, SwapLong(0x12345678u));
}

TEST(ByteOrder, TextsDecimalsLinesAndKeys) {
    const UInt8 text[] = {'a', 'b', 'c', 'd'};
    char dest[8];
    SInt32 pos = 1;
    GetCStringAt(text, &pos, dest, 2);
    EXPECT_STREQ("bc", dest);
    EXPECT_EQ(3, pos);
    // The length comes before the destination here, the reverse of GetCStringAt. Length 0 still
    // writes the terminator, which clears the "bc" left in dest.
    GetCStringAtN(text, &pos, 0, dest);
    EXPECT_STREQ("", dest);
    UInt8 out[4] = {9, 9, 9, 9};
    pos = 0;
    // Text is written without a terminator: an empty string moves nothing and leaves the 9 in
    // place.
    PutCStringAt(out, &pos, "");
    EXPECT_EQ(0, pos);
    EXPECT_EQ(9, out[0]);
    PutCStringAt(out, &pos, "xy");
    EXPECT_EQ(2, pos);
    EXPECT_EQ('y', out[1]);

    const char number[] = "  x-12 y";
    pos = 0;
    // The scan passes over the blanks and the x, takes "-12" from indexes 3 to 5 and stops on the
    // blank at 6.
    EXPECT_EQ(-12, GetDecimalAt(number, &pos, 8));
    EXPECT_EQ(6, pos);
    pos = 0;
    // Without a digit the result is 0 and the position ends at the limit, so the position tells
    // this from a real zero.
    EXPECT_EQ(0, GetDecimalAt("abc", &pos, 3));
    EXPECT_EQ(3, pos);

    pos = 0;
    // Two characters plus CR LF, which counts as one line end, make 4.
    EXPECT_EQ(4, SkipLineAt("ab\r\ncd", &pos, 6));
    EXPECT_EQ(4, pos);
    pos = 0;
    // Two CRs are two line ends, so one call takes just the first.
    EXPECT_EQ(1, SkipLineAt("\r\r", &pos, 2));

    const std::string header = "HEADER_BYTES=512;SIZE1 = 1024;\nSIZE2=768;";
    char value[256];
    GetKeyValueAt(header.data(), SInt32(header.size()), "SIZE1", value);
    EXPECT_STREQ("1024", value);
    GetKeyValueAt(header.data(), SInt32(header.size()), "SIZE", value);
    EXPECT_STREQ("1 = 1024", value);  // inside the longer key
    // value still holds "1 = 1024" from the call before, so the empty result shows that a missing
    // key clears the buffer.
    GetWholeKeyValueAt(header.data(), SInt32(header.size()), "SIZE", value);
    EXPECT_STREQ("", value);
    GetWholeKeyValueAt(header.data(), SInt32(header.size()), "SIZE2", value);
    EXPECT_STREQ("768", value);
    GetKeyValueAt(header.data(), SInt32(header.size()), "MISSING", value);
    EXPECT_STREQ("", value);
    const std::string longValue = "K=" + std::string(400, 'v');
    // The 400 characters are cut to 255 plus the terminator, which fills value exactly.
    GetKeyValueAt(longValue.data(), SInt32(longValue.size()), "K", value);
    EXPECT_EQ(255u, std::strlen(value));

    const UInt8 ab[] = {'a', 'b'};
    const UInt8 tail[] = {'a', 'b', 'x', 'a', 'b', 'y'};
    // "ab" stands at 0 and 3. The later one wins and the position lands just behind it, at 5.
    EXPECT_EQ(1, FindLastPattern(tail, 6, &pos, ab, 2));
    EXPECT_EQ(5, pos);
    EXPECT_EQ(1, FindLastPattern(tail, 5, &pos, ab, 2));  // a match on the last byte does not count
    EXPECT_EQ(2, pos);
    // The one match ends on the last byte, so nothing is found, and the position goes back from 2
    // to 0.
    EXPECT_EQ(0, FindLastPattern(tail, 2, &pos, ab, 2));
    EXPECT_EQ(0, pos);
}

TEST(ByteOrder, SwappingWholeGroups) {
    UInt8 data[] = {1, 2, 3, 4, 5};
    SwapWordsIf(data, 5, 0);
    EXPECT_EQ(1, data[0]);
    // Five bytes hold two pairs; the odd fifth byte stays as it is.
    SwapWordsIf(data, 5, 1);
    const UInt8 words[] = {2, 1, 4, 3, 5};
    EXPECT_EQ(0, std::memcmp(data, words, 5));
    UInt8 longs[] = {1, 2, 3, 4, 5, 6, 7};
    SwapLongsIf(longs, 7, 1);
    const UInt8 swapped[] = {4, 3, 2, 1, 5, 6, 7};
    EXPECT_EQ(0, std::memcmp(longs, swapped, 7));
    // This turns 4 3 2 1 back into 1 2 3 4; the word swap then makes the first pair 2 1.
    SwapLongs(longs, 4);
    SwapWords(longs, 2);
    EXPECT_EQ(2, longs[0]);
    EXPECT_EQ(1, longs[1]);
}

TEST(ByteOrder, CheckedTwinsStopAtTheEnd) {
    const UInt8 data[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    ByteSpan span{data, 6};
    SInt32 pos = 0;
    EXPECT_EQ(0x01020304u, GetLongBE(span, &pos));
    EXPECT_FALSE(span.failed);
    // Bytes 4 and 5 are the last two. A read that ends exactly at the size still fits.
    EXPECT_EQ(0x0605, GetWordLE(span, &pos));
    EXPECT_EQ(6, pos);
    EXPECT_EQ(0, GetByteAt(span, &pos));  // past the end
    EXPECT_TRUE(span.failed);
    EXPECT_EQ(6, pos);
    // Sticky: a read that would fit fails after a failure.
    pos = 0;
    EXPECT_EQ(0, GetByteAt(span, &pos));
    EXPECT_EQ(0, pos);

    struct Case {
        SInt32 position, width;
        bool fits;
    };
    // 2 + 4 reaches the end exactly, and 3 + 4 is one too many. 0x7FFFFFFE + 4 overflows a signed
    // 32-bit sum, so the bounds check can't rely on that addition. Zero bytes at the very end
    // still fit.
    for (const Case c : {Case{2, 4, true}, Case{3, 4, false}, Case{-1, 1, false}, Case{0x7FFFFFFE, 4, false},
                         Case{6, 0, true}}) {
        ByteSpan s{data, 6};
        SInt32 p = c.position;
        char text[8];
        GetCStringAt(s, &p, text, c.width);
        EXPECT_EQ(c.fits, !s.failed) << c.position;
        EXPECT_EQ(c.fits ? c.position + c.width : c.position, p);
        if (!c.fits) {
            // A failed read still terminates the text, so the caller doesn't see uninitialised
            // characters.
            EXPECT_STREQ("", text);
        }
    }
    ByteSpan none{nullptr, 0};
    pos = 0;
    EXPECT_EQ(0.0, GetDoubleInOrder(1, none, &pos));
    EXPECT_TRUE(none.failed);

    UInt8 out[3] = {};
    MutableByteSpan sink{out, 3};
    pos = 0;
    PutWordBE(sink, &pos, 0x0102);
    PutWordBE(sink, &pos, 0x0304);  // one byte short: nothing written
    EXPECT_TRUE(sink.failed);
    EXPECT_EQ(2, pos);
    // A writer that stored as much as fits would have left 03 here.
    EXPECT_EQ(0, out[2]);
    MutableByteSpan sink2{out, 3};
    pos = 1;
    PutCStringAt(sink2, &pos, "abc");
    EXPECT_TRUE(sink2.failed);
    // "abc" from position 1 needs four bytes in all. The 2 is from the earlier word 0x0102 and
    // shows that not even the first letter was written.
    EXPECT_EQ(2, out[1]);
}

}  // namespace
