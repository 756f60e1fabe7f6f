#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "platform/bytes/ByteReader.h"
#include "platform/bytes/ByteWriter.h"

namespace {

using pv::bytes::ByteReader;
using pv::bytes::ByteWriter;

constexpr UInt8 kBytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xFF, 0xFE};
static_assert(sizeof(kBytes) == 10);

TEST(ByteReader, IntegersInBothByteOrders) {
    ByteReader r(kBytes, sizeof kBytes);
    EXPECT_EQ(r.u16be(), 0x0102);
    EXPECT_EQ(r.u16le(), 0x0403);
    EXPECT_EQ(r.u32be(), 0x05060708u);
    EXPECT_EQ(r.s16be(), SInt16(0xFFFE));
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.atEnd());

    ByteReader q(kBytes, sizeof kBytes);
    EXPECT_EQ(q.u32le(), 0x04030201u);
    EXPECT_EQ(q.u24be(), 0x050607u);
    EXPECT_EQ(q.s8(), 8);
    EXPECT_EQ(q.s8(), -1);
    EXPECT_EQ(q.u8(), 0xFE);
    EXPECT_TRUE(q.ok());

    ByteReader w(kBytes, sizeof kBytes);
    EXPECT_EQ(w.u64be(), 0x0102030405060708ull);
    w.seek(0);
    EXPECT_EQ(w.u64le(), 0x0807060504030201ull);
    w.seek(6);
    EXPECT_EQ(w.s32le(), SInt32(0xFEFF0807));
    EXPECT_TRUE(w.ok());
}

// Each read kind at the edge: a read that exactly fits succeeds, one byte
// more fails, yields zero, leaves the position and makes the failure sticky.
TEST(ByteReader, ReadsPastTheEndYieldZeroAndStick) {
    struct Case {
        const char* name;
        std::size_t width;
        UInt64 (*read)(ByteReader&);
    };
    const Case cases[] = {
        {"u8", 1, [](ByteReader& r) { return UInt64(r.u8()); }},
        {"u16be", 2, [](ByteReader& r) { return UInt64(r.u16be()); }},
        {"u16le", 2, [](ByteReader& r) { return UInt64(r.u16le()); }},
        {"u24be", 3, [](ByteReader& r) { return UInt64(r.u24be()); }},
        {"u32be", 4, [](ByteReader& r) { return UInt64(r.u32be()); }},
        {"u32le", 4, [](ByteReader& r) { return UInt64(r.u32le()); }},
        {"s32be", 4, [](ByteReader& r) { return UInt64(UInt32(r.s32be())); }},
        {"fixed", 4, [](ByteReader& r) { return UInt64(UInt32(r.fixed())); }},
        {"fourcc", 4, [](ByteReader& r) { return UInt64(r.fourcc()); }},
        {"u64be", 8, [](ByteReader& r) { return r.u64be(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fits exactly at the end.
        ByteReader fits(kBytes, sizeof kBytes);
        fits.seek(sizeof kBytes - c.width);
        EXPECT_NE(c.read(fits), 0u);
        EXPECT_TRUE(fits.ok());
        EXPECT_TRUE(fits.atEnd());
        // One byte short.
        ByteReader shortBy1(kBytes, sizeof kBytes);
        shortBy1.seek(sizeof kBytes - c.width + 1);
        const std::size_t before = shortBy1.position();
        EXPECT_EQ(c.read(shortBy1), 0u);
        EXPECT_FALSE(shortBy1.ok());
        EXPECT_EQ(shortBy1.position(), before);
        // Sticky: even a read that would fit now yields zero.
        shortBy1.seek(0);
        EXPECT_EQ(shortBy1.u8(), 0);
        EXPECT_FALSE(shortBy1.ok());
        // An empty reader (nil data) fails at once.
        ByteReader empty(nullptr, 5);
        EXPECT_EQ(empty.size(), 0u);
        EXPECT_EQ(c.read(empty), 0u);
        EXPECT_FALSE(empty.ok());
    }
}

TEST(ByteReader, SeekSkipAndRemaining) {
    struct Case {
        const char* name;
        std::size_t seekTo;
        std::size_t skip;
        bool ok;
        std::size_t position;
    };
    const Case cases[] = {
        {"start", 0, 0, true, 0},        {"inside", 3, 2, true, 5},
        {"to the end", 4, 6, true, 10},  {"seek to the end", 10, 0, true, 10},
        {"skip past the end", 4, 7, false, 4}, {"seek past the end", 11, 0, false, 0},
        {"huge skip", 1, ~std::size_t(0), false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteReader r(kBytes, sizeof kBytes);
        r.seek(c.seekTo);
        r.skip(c.skip);
        EXPECT_EQ(r.ok(), c.ok);
        EXPECT_EQ(r.position(), c.position);
        EXPECT_EQ(r.remaining(), sizeof kBytes - c.position);
    }
}

TEST(ByteReader, BytesAndViews) {
    ByteReader r(kBytes, sizeof kBytes);
    UInt8 buf[4] = {9, 9, 9, 9};
    EXPECT_TRUE(r.bytes(buf, 4));
    EXPECT_EQ(0, std::memcmp(buf, kBytes, 4));
    auto v = r.view(6);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[5], 0xFE);
    // Past the end: the destination is zero-filled, the view is empty.
    std::memset(buf, 9, sizeof buf);
    EXPECT_FALSE(r.bytes(buf, 1));
    EXPECT_EQ(buf[0], 0);
    EXPECT_TRUE(r.view(1).empty());
    EXPECT_FALSE(r.ok());
}

TEST(ByteReader, PascalStrings) {
    const UInt8 data[] = {3, 'a', 'b', 'c', 5, 'x', 'y'};
    ByteReader r(data, sizeof data);
    EXPECT_EQ(r.pstring255(), "abc");
    EXPECT_TRUE(r.ok());
    // Length 5 with only 2 bytes left.
    const std::size_t at = r.position();
    EXPECT_TRUE(r.pstring255().empty());
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.position(), at);

    // A longer string is consumed whole and cut at the capacity.
    const UInt8 longer[] = {5, 'h', 'e', 'l', 'l', 'o', 0x42};
    ByteReader q(longer, sizeof longer);
    EXPECT_EQ(q.pstring<3>(), "hel");
    EXPECT_EQ(q.u8(), 0x42);
    EXPECT_TRUE(q.ok());

    const UInt8 empty[] = {0};
    ByteReader e(empty, 1);
    EXPECT_TRUE(e.pstring255().empty());
    EXPECT_TRUE(e.ok());
}

TEST(ByteReader, RectAndFixed) {
    const UInt8 data[] = {0xFF, 0xF6, 0x00, 0x14, 0x01, 0x00, 0x02, 0x00, 0x00, 0x01, 0x80, 0x00};
    ByteReader r(data, sizeof data);
    const Rect rc = r.rect();
    EXPECT_EQ(rc.top, -10);
    EXPECT_EQ(rc.left, 20);
    EXPECT_EQ(rc.bottom, 256);
    EXPECT_EQ(rc.right, 512);
    EXPECT_EQ(r.fixed(), 0x00018000);  // 1.5
    EXPECT_TRUE(r.ok());
    ByteReader shortRect(data, 7);
    const Rect none = shortRect.rect();
    EXPECT_EQ(none.top, 0);
    EXPECT_EQ(none.right, 0);
    EXPECT_FALSE(shortRect.ok());
    EXPECT_EQ(shortRect.position(), 0u);
}

TEST(ByteReader, SubReadersAreBounded) {
    ByteReader r(kBytes, sizeof kBytes);
    r.skip(2);
    ByteReader chunk = r.sub(4);
    EXPECT_EQ(r.position(), 6u);
    EXPECT_EQ(chunk.size(), 4u);
    EXPECT_EQ(chunk.u32be(), 0x03040506u);
    EXPECT_EQ(chunk.u8(), 0);  // the chunk ends even though its parent goes on
    EXPECT_FALSE(chunk.ok());
    EXPECT_TRUE(r.ok());  // the parent is not affected by the chunk's failure

    ByteReader tooBig = r.sub(5);
    EXPECT_FALSE(tooBig.ok());
    EXPECT_EQ(tooBig.size(), 0u);
    EXPECT_FALSE(r.ok());

    // slice: absolute ranges, no movement, failure only in the slice.
    ByteReader s(kBytes, sizeof kBytes);
    EXPECT_EQ(s.slice(8, 2).u16be(), 0xFFFE);
    EXPECT_FALSE(s.slice(9, 2).ok());
    EXPECT_FALSE(s.slice(11, 0).ok());
    EXPECT_FALSE(s.slice(1, ~std::size_t(0)).ok());
    EXPECT_TRUE(s.slice(10, 0).ok());
    EXPECT_TRUE(s.ok());
    EXPECT_EQ(s.position(), 0u);
}

// The file's own byte order, set once and inherited by every reader made
// from this one; at() and slice() reach offsets read from the data without
// moving this reader, and a bad offset fails only the reader made for it.
TEST(ByteReader, StatedByteOrderAndRandomAccess) {
    for (const bool little : {false, true}) {
        SCOPED_TRACE(little ? "little-endian" : "big-endian");
        ByteReader r(kBytes, sizeof kBytes, little);
        EXPECT_EQ(r.u16(), little ? 0x0201 : 0x0102);
        EXPECT_EQ(r.u32(), little ? 0x06050403u : 0x03040506u);
        ByteReader sub = r.sub(2);
        EXPECT_EQ(sub.littleEndian(), little);
        EXPECT_EQ(sub.u16(), little ? 0x0807 : 0x0708);
        EXPECT_EQ(r.s16(), little ? SInt16(0xFEFF) : SInt16(0xFFFE));
        EXPECT_TRUE(r.ok());

        ByteReader at = r.at(2);
        EXPECT_EQ(at.position(), 2u);
        EXPECT_EQ(at.u64(), little ? 0xFEFF080706050403ull : 0x030405060708FFFEull);
        EXPECT_TRUE(at.ok());
        EXPECT_EQ(r.slice(8, 2).u16(), little ? 0xFEFF : 0xFFFE);
        EXPECT_EQ(r.at(10).u8(), 0);  // at the end: nothing left to read
        EXPECT_FALSE(r.at(11).ok());
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(r.position(), 10u);
    }
    // A double in either order.
    const UInt8 one[] = {0x3F, 0xF0, 0, 0, 0, 0, 0, 0};
    const UInt8 oneLe[] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    EXPECT_EQ(ByteReader(one, 8, false).f64(), 1.0);
    EXPECT_EQ(ByteReader(oneLe, 8, true).f64(), 1.0);
    ByteReader shortDouble(one, 7, false);
    EXPECT_EQ(shortDouble.f64(), 0.0);
    EXPECT_FALSE(shortDouble.ok());

    // fits: ranges at the end, past it and with sizes that would wrap.
    ByteReader f(kBytes, sizeof kBytes);
    EXPECT_TRUE(f.fits(0, 10));
    EXPECT_TRUE(f.fits(10, 0));
    EXPECT_FALSE(f.fits(10, 1));
    EXPECT_FALSE(f.fits(11, 0));
    EXPECT_FALSE(f.fits(4, ~UInt64(0)));
    EXPECT_FALSE(f.fits(~UInt64(0), 2));

    // peek: a view that does not move, failing when it does not fit.
    ByteReader p(kBytes, sizeof kBytes);
    p.skip(8);
    EXPECT_EQ(p.peek(2).size(), 2u);
    EXPECT_EQ(p.position(), 8u);
    EXPECT_TRUE(p.peek(3).empty());
    EXPECT_FALSE(p.ok());
}

TEST(ByteWriter, WritesWhatTheReaderReads) {
    ByteWriter w;
    w.u8(0x12);
    w.u16be(0x3456);
    w.u16le(0x3456);
    w.u24be(0xABCDEF);
    w.u32be(0xDEADBEEF);
    w.u32le(0xDEADBEEF);
    w.s16be(-2);
    w.fixed(0x00010000);
    w.fourcc(FourCC("PICT"));
    w.pstring("hi");
    w.rect(Rect{-1, 2, 300, 400});
    w.align(4);
    const std::array<UInt8, 23> head = {0x12, 0x34, 0x56, 0x56, 0x34, 0xAB, 0xCD, 0xEF, 0xDE, 0xAD, 0xBE, 0xEF,
                                        0xEF, 0xBE, 0xAD, 0xDE, 0xFF, 0xFE, 0x00, 0x01, 0x00, 0x00, 'P'};
    ASSERT_GE(w.size(), head.size());
    EXPECT_EQ(0, std::memcmp(w.buffer().data(), head.data(), head.size()));
    EXPECT_EQ(w.size() % 4, 0u);

    ByteReader r(w.span());
    EXPECT_EQ(r.u8(), 0x12);
    EXPECT_EQ(r.u16be(), 0x3456);
    EXPECT_EQ(r.u16le(), 0x3456);
    EXPECT_EQ(r.u24be(), 0xABCDEFu);
    EXPECT_EQ(r.u32be(), 0xDEADBEEFu);
    EXPECT_EQ(r.u32le(), 0xDEADBEEFu);
    EXPECT_EQ(r.s16be(), -2);
    EXPECT_EQ(r.fixed(), 0x00010000);
    EXPECT_EQ(r.fourcc(), FourCC("PICT"));
    EXPECT_EQ(r.pstring255(), "hi");
    const Rect rc = r.rect();
    EXPECT_EQ(rc.top, -1);
    EXPECT_EQ(rc.right, 400);
    EXPECT_TRUE(r.ok());
}

TEST(ByteWriter, PatchesOnlyWrittenBytes) {
    ByteWriter w;
    w.zeros(6);
    w.patchU32be(2, 0x01020304);
    w.patchU16be(0, 0xA0B0);
    EXPECT_TRUE(w.ok());
    const std::array<UInt8, 6> want = {0xA0, 0xB0, 1, 2, 3, 4};
    EXPECT_EQ(0, std::memcmp(w.buffer().data(), want.data(), 6));
    w.patchU32be(3, 0);  // would run past the end
    EXPECT_FALSE(w.ok());
    EXPECT_EQ(w.buffer()[5], 4);
    EXPECT_EQ(w.size(), 6u);

    ByteWriter s;
    s.pstring(std::string(300, 'x'));  // cut at 255
    EXPECT_EQ(s.size(), 256u);
    EXPECT_EQ(s.buffer()[0], 255);
}

}  // namespace
