// The directory walker shared by the TIFF directory and the EXIF parser:
// entries and their value fields in both byte orders, values inline or at
// an offset, counts whose size would wrap 32 bits, directories cut off by
// the end of the data, and chains that loop.
#include <gtest/gtest.h>

#include <vector>

#include "formats/core/IfdWalker.h"
#include "platform/bytes/ByteWriter.h"

namespace {

namespace ifd = pv::formats::ifd;
using pv::bytes::ByteReader;
using pv::bytes::ByteWriter;

struct Roh {
    UInt16 tag, type;
    UInt32 count, field;
};

// A directory at offset 8 behind a TIFF header, the next offset after it,
// then `extra` bytes of value data.
std::vector<UInt8> Verzeichnis(bool le, const std::vector<Roh>& eintraege, UInt32 naechster, std::size_t extra) {
    ByteWriter w;
    auto u16 = [&](UInt16 v) { le ? w.u16le(v) : w.u16be(v); };
    auto u32 = [&](UInt32 v) { le ? w.u32le(v) : w.u32be(v); };
    w.bytes(le ? "II" : "MM", 2);
    u16(42);
    u32(8);
    u16(UInt16(eintraege.size()));
    for (const Roh& e : eintraege) {
        u16(e.tag);
        u16(e.type);
        u32(e.count);
        u32(e.field);
    }
    u32(naechster);
    w.zeros(extra);
    return w.take();
}

TEST(IfdWalker, EntriesValuesAndNextOffset) {
    for (const bool le : {true, false}) {
        SCOPED_TRACE(le ? "II" : "MM");
        // 8 + 2 + 4 x 12 + 4 = 62: value data from 62 on.
        const std::vector<UInt8> d = Verzeichnis(le,
                                                 {{256, ifd::kShort, 1, le ? 0x0000'0123u : 0x0123'0000u},
                                                  {258, ifd::kShort, 3, 62},
                                                  {282, ifd::kRational, 1, 62},
                                                  {999, ifd::kDouble, 0x2000'0001u, 62}},
                                                 0x1234, 8);
        const ByteReader data(d.data(), d.size(), le);
        ifd::Directory dir;
        ASSERT_TRUE(ifd::ReadDirectory(data, 8, dir));
        EXPECT_EQ(dir.count, 4u);
        EXPECT_EQ(dir.End(), 58u);
        std::vector<ifd::Entry> gelesen;
        EXPECT_TRUE(ifd::ForEachEntry(data, dir, [&](const ifd::Entry& e) {
            gelesen.push_back(e);
            return true;
        }));
        ASSERT_EQ(gelesen.size(), 4u);
        // One SHORT stands in the field; its first 16 bits are the value.
        EXPECT_TRUE(gelesen[0].Inline());
        EXPECT_EQ(gelesen[0].fieldShort, 0x0123);
        EXPECT_EQ(gelesen[0].ValuePosition(), 10u + 8u);
        // Three SHORTs (6 bytes) and a RATIONAL stand at the offset.
        EXPECT_FALSE(gelesen[1].Inline());
        EXPECT_EQ(gelesen[1].ValuePosition(), 62u);
        EXPECT_EQ(ifd::Values(data, gelesen[1]).size(), 6u);
        EXPECT_EQ(ifd::Values(data, gelesen[2]).size(), 8u);
        // A count whose size wraps 32 bits is not taken as small.
        EXPECT_EQ(gelesen[3].Size(), UInt64(0x2000'0001u) * 8);
        EXPECT_FALSE(gelesen[3].Inline());
        EXPECT_FALSE(ifd::Values(data, gelesen[3]).ok());
        UInt32 naechster = 0;
        EXPECT_TRUE(ifd::NextOffset(data, dir, naechster));
        EXPECT_EQ(naechster, 0x1234u);
    }
}

TEST(IfdWalker, TypeSizes) {
    const UInt32 erwartet[15] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0};
    for (UInt16 t = 0; t < 15; ++t) EXPECT_EQ(ifd::TypeSize(t), erwartet[t]) << t;
    EXPECT_EQ(ifd::ValueSize(ifd::kLong, 0xFFFFFFFFu), UInt64(0xFFFFFFFFu) * 4);
}

TEST(IfdWalker, CutOffDirectoriesAndChains) {
    // Three entries stated, the data ends inside the second.
    std::vector<UInt8> d = Verzeichnis(true, {{256, 3, 1, 5}, {257, 3, 1, 6}, {258, 3, 1, 8}}, 0, 0);
    d.resize(8 + 2 + 12 + 7);
    const ByteReader data(d.data(), d.size(), true);
    ifd::Directory dir;
    ASSERT_TRUE(ifd::ReadDirectory(data, 8, dir));
    int n = 0;
    EXPECT_FALSE(ifd::ForEachEntry(data, dir, [&](const ifd::Entry&) { return ++n, true; }));
    EXPECT_EQ(n, 1);
    UInt32 naechster = 0;
    EXPECT_FALSE(ifd::NextOffset(data, dir, naechster));
    EXPECT_FALSE(ifd::ReadDirectory(data, d.size() - 1, dir));
    EXPECT_FALSE(ifd::ReadDirectory(data, UInt64(1) << 40, dir));

    // A chain that comes back to a directory, and one that never ends.
    ifd::Chain kette(4);
    EXPECT_TRUE(kette.Enter(8));
    EXPECT_TRUE(kette.Enter(100));
    EXPECT_FALSE(kette.Enter(8));
    EXPECT_TRUE(kette.Enter(200));
    EXPECT_TRUE(kette.Enter(300));
    EXPECT_FALSE(kette.Enter(400));
    EXPECT_EQ(kette.Count(), 4u);
}

}  // namespace
