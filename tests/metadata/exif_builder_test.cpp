// The EXIF block builder: layout of the block in both arrangements and byte
// orders, build-then-parse round trips, and the size bound.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "metadata/Exif.h"
#include "support/external_tools.h"

namespace {

// Owns the block that ExifBuildBlock returns and releases it with std::free, so a copy of a Built
// would free the same memory twice. The readers below do no bounds or null checks; each test
// asserts that block is non-null before it calls them.
struct Built {
    UInt8* block = nullptr;
    SInt32 length = -1;
    ~Built() { std::free(block); }
    // Byte 6 is the first of the two byte-order letters, right after the six-byte "Exif\0\0"
    // prefix. One letter is enough to tell "II" from "MM", and U16 and U32 follow it, so the same
    // test code reads blocks of both orders.
    bool intel() const { return block[6] == 'I'; }
    // Offsets are from the TIFF header at block offset 6.
    UInt32 U16(SInt64 tiff) const {
        const UInt8* p = block + 6 + tiff;
        return intel() ? UInt32(p[0] | p[1] << 8) : UInt32(p[0] << 8 | p[1]);
    }
    UInt32 U32(SInt64 tiff) const {
        const UInt8* p = block + 6 + tiff;
        // Each byte is widened to UInt32 before the shift; a byte of 0x80 or more shifted by 24 as
        // a plain int would run into the sign bit.
        return intel() ? UInt32(p[0]) | UInt32(p[1]) << 8 | UInt32(p[2]) << 16 | UInt32(p[3]) << 24
                       : UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | UInt32(p[3]);
    }
    struct Entry {
        UInt32 tag, type, count, value;
    };
    // Walks a directory as TIFF lays it out: a two-byte entry count, then 12 bytes per entry. The
    // last field is read as one 32-bit number whatever the type, so an inline SHORT 6 comes out as
    // 6 in an Intel block but as 6 << 16 in a Motorola one. For longer values it is an offset that
    // At can resolve.
    std::vector<Entry> Ifd(UInt32 at) const {
        std::vector<Entry> out;
        const UInt32 n = U16(at);
        for (UInt32 i = 0; i < n; ++i) {
            const UInt32 p = at + 2 + 12 * i;
            out.push_back({U16(p), U16(p + 2), U32(p + 4), U32(p + 8)});
        }
        return out;
    }
    // The link to the following directory stands right after the last entry. With three entries at
    // offset 8 it is read from 8 + 2 + 36 = 46; a result of 0 ends the chain.
    UInt32 Next(UInt32 at) const { return U32(at + 2 + 12 * U16(at)); }
    std::vector<UInt32> Tags(UInt32 at) const {
        std::vector<UInt32> t;
        for (const Entry& e : Ifd(at)) t.push_back(e.tag);
        return t;
    }
    const UInt8* At(UInt32 tiff) const { return block + 6 + tiff; }
};

// Gives a record whose tags[0] to tags[2] are make, model and orientation, in ascending tag order.
// Tests index into it and expect that order back in the block. The caller must release it with
// ExifDisposeInfo.
ExifInfo* MakeModelOrientation(SInt32 intel) {
    ExifInfo* info = nullptr;
    ExifAllocInfo(info);
    info->byteOrder = intel;
    ExifAppendStringTag(info, 0, 271, "Maker Inc.");
    ExifAppendStringTag(info, 0, 272, "Model 7");
    ExifAppendShortTag(info, 0, 274, 6);
    return info;
}

TEST(ExifBuilder, BothArrangements) {
    for (SInt32 ifdsFirst : {1, 0}) {
        SCOPED_TRACE(ifdsFirst);
        ExifInfo* info = MakeModelOrientation(0);
        Built b;
        b.block = ExifBuildBlock(info, b.length, nullptr, 0, 0, 0, 1, 1, ifdsFirst);
        ASSERT_NE(b.block, nullptr);
        // Compared as raw bytes because of the zeros inside: six bytes of prefix, then "MM" and
        // the number 42 as a Motorola SHORT.
        EXPECT_EQ(std::memcmp(b.block, "Exif\0\0MM\0\x2A", 10), 0);
        // The record gained the Exif pointer after the IFD-0 tags; it is not
        // written while the Exif IFD has no entries.
        EXPECT_EQ(ExifHasTag(info, 0, 34665), 1);
        // The pointer was appended by the build, so it sits behind the three tags the helper made.
        EXPECT_EQ(info->tags[3].tag, 34665);
        const UInt32 ifd0 = b.U32(4);
        EXPECT_EQ(b.Tags(ifd0), (std::vector<UInt32>{271, 272, 274}));
        const auto e = b.Ifd(ifd0);
        EXPECT_EQ(e[2].value, 6u << 16);  // SHORT 6 and two zero bytes, Motorola
        EXPECT_EQ(e[0].count, 11u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.At(e[0].value))), "Maker Inc.");
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.At(e[1].value))), "Model 7");
        EXPECT_EQ(e[0].value % 2, 0u);
        EXPECT_EQ(e[1].value % 2, 0u);
        // The build notes in the record where it put each value, counted from the TIFF header like
        // the offsets in the block.
        EXPECT_EQ(SInt32(e[0].value), info->tags[0].outOffset);
        // An IFD with three entries takes 2 + 3 * 12 + 4 = 42 bytes. With the IFDs first it spans
        // 8 to 50, the 11-byte make starts at 50 and is padded to 12, and the 8-byte model runs
        // from 62 to 70. Otherwise the values fill 8 to 28 and the IFD follows at 28, again ending
        // at 70. Both give 76 bytes with the prefix.
        if (ifdsFirst) {
            EXPECT_EQ(ifd0, 8u);
            EXPECT_EQ(e[0].value, 8u + 42u);
            EXPECT_EQ(e[1].value, 8u + 42u + 12u);
            EXPECT_EQ(b.length, 6 + 8 + 42 + 12 + 8);
        } else {
            EXPECT_EQ(e[0].value, 8u);
            EXPECT_EQ(ifd0, 8u + 12u + 8u);
            EXPECT_EQ(b.length, 6 + 28 + 42);
        }
        EXPECT_EQ(b.Next(ifd0), 0u);
        ExifDisposeInfo(info);
    }
}

TEST(ExifBuilder, ThumbnailGpsMakerNoteAndUserComment) {
    for (SInt32 intel : {0, 1}) {
        SCOPED_TRACE(intel);
        ExifInfo* info = MakeModelOrientation(intel);
        ExifAppendShortTag(info, 34665, 34855, 200);
        const std::string note(300, 'n');
        ExifSetTagBytes(info, 34665, 37500, kExifTypeUndefined, note.data(), SInt32(note.size()));
        const std::string comment(20000, 'c');
        ExifAppendTag(info, 34665, 37510, kExifTypeUndefined, 0, 0);
        // ExifSetTagDataAt addresses a tag by index, so it has to follow the append directly,
        // while the new tag is still the last one.
        ExifSetTagDataAt(info->tagCount - 1, comment.data(), SInt32(comment.size()), 0, info);
        ExifAppendTag(info, 0, 34853, kExifTypeLong, 1234, 1);  // a GPS pointer without a GPS IFD
        // Old thumbnail tags go; their copy stays usable as the new thumbnail.
        std::vector<UInt8> thumbnail(5000);
        for (std::size_t i = 0; i < thumbnail.size(); ++i) thumbnail[i] = UInt8(i * 7);
        ExifAppendTag(info, 1, 513, kExifTypeLong, 0, 1);
        ExifSetTagDataAt(info->tagCount - 1, thumbnail.data(), SInt32(thumbnail.size()), 0, info);
        ExifAppendTag(info, 1, 514, kExifTypeLong, 5000, 1);
        UInt32 oldLength = 0;
        UInt8* oldThumb = nullptr;
        UInt16 type = 0;
        // oldThumb points at bytes the record holds, not at the local vector. It is passed to both
        // builds below, although the first one already removes tag 513, so those bytes have to
        // live until ExifDisposeInfo.
        ExifFindTag(info, 1, 513, oldLength, oldThumb, type);

        // Both passes build from the same record, and the order matters: after the pass that
        // leaves out the maker note and the user comment, the next one must still find both of
        // them in the record.
        for (SInt32 keep : {0, 1}) {
            SCOPED_TRACE(keep);
            Built b;
            b.block = ExifBuildBlock(info, b.length, oldThumb, SInt32(oldLength), 160, 120, keep, keep, 1);
            ASSERT_NE(b.block, nullptr);
            EXPECT_EQ(ExifHasTag(info, 1, 513), 0);
            EXPECT_EQ(ExifHasTag(info, 0, 34853), 0);
            const UInt32 ifd0 = b.U32(4);
            EXPECT_EQ(b.Tags(ifd0), (std::vector<UInt32>{271, 272, 274, 34665}));
            const UInt32 exif = b.Ifd(ifd0)[3].value;
            const auto entries = b.Ifd(exif);
            if (keep) {
                ASSERT_EQ(b.Tags(exif), (std::vector<UInt32>{34855, 37500, 37510}));
                EXPECT_EQ(entries[2].count, 8192u);  // cut to 8192 bytes, and says so
                EXPECT_EQ(std::memcmp(b.At(entries[2].value), comment.data(), 8192), 0);
                EXPECT_EQ(std::memcmp(b.At(entries[1].value), note.data(), 300), 0);
            } else {
                EXPECT_EQ(b.Tags(exif), (std::vector<UInt32>{34855}));
            }
            EXPECT_EQ(entries[0].value, intel ? 200u : 200u << 16);
            // IFD1 with the six thumbnail entries; the thumbnail stands as the
            // pixels, so its orientation is IFD0's 6.
            const UInt32 ifd1 = b.Next(ifd0);
            ASSERT_NE(ifd1, 0u);
            const auto t = b.Ifd(ifd1);
            ASSERT_EQ(t.size(), 6u);
            // A SHORT stands at the start of its four-byte value field. Read as one 32-bit number,
            // it lies in the low half for Intel and in the high half for Motorola, hence the shift
            // by 16.
            const UInt32 s = intel ? 0 : 16;
            // Each row is tag, type, count and value. The thumbnail's offset depends on the
            // layout, so that entry is compared with itself here, and the memcmp after the loop
            // checks that the offset leads to the right bytes.
            const std::vector<std::vector<UInt32>> want = {{256, 4, 1, 160},          {257, 4, 1, 120},
                                                           {259, 3, 1, 6u << s},      {274, 3, 1, 6u << s},
                                                           {513, 4, 1, t[4].value}, {514, 4, 1, 5000}};
            for (std::size_t i = 0; i < 6; ++i)
                EXPECT_EQ((std::vector<UInt32>{t[i].tag, t[i].type, t[i].count, t[i].value}), want[i]) << i;
            EXPECT_EQ(std::memcmp(b.At(t[4].value), thumbnail.data(), 5000), 0);
            EXPECT_EQ(b.Next(ifd1), 0u);
            EXPECT_LE(b.length, 64000);
        }
        ExifDisposeInfo(info);
    }
}

// The thumbnail's IFD says the image's orientation when IFD0 holds one of
// the eight; none, 0 or a value past 8 give 1 (exiftool reads the block).
TEST(ExifBuilder, TheThumbnailTakesTheImagesOrientationWhenItIsOneOfTheEight) {
    if (!pvtool::Vorhanden("/usr/bin/exiftool")) GTEST_SKIP() << "exiftool is missing";
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char muster[] = "/tmp/pv-exif-builder-XXXXXX";
    ASSERT_NE(mkdtemp(muster), nullptr);
    const std::filesystem::path ordner(muster);
    const struct {
        SInt32 ifd0;  // -1: no orientation tag
        const char* ifd1;
    } faelle[] = {{-1, "1"}, {0, "1"}, {1, "1"}, {2, "2"}, {6, "6"}, {8, "8"}, {9, "1"}};
    const std::vector<UInt8> thumbnail(600, 0x5A);
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.ifd0);
        ExifInfo* info = nullptr;
        ExifAllocInfo(info);
        info->byteOrder = 1;
        ExifAppendStringTag(info, 0, 271, "Maker Inc.");
        if (f.ifd0 >= 0) ExifAppendShortTag(info, 0, 274, UInt16(f.ifd0));
        Built b;
        b.block = ExifBuildBlock(info, b.length, thumbnail.data(), SInt32(thumbnail.size()), 160, 120, 1, 1, 1);
        // The record is released before the block is looked at, so the block must stand on its own
        // and not refer to the record's memory.
        ExifDisposeInfo(info);
        ASSERT_NE(b.block, nullptr);
        ASSERT_GT(b.length, 6);
        const std::string datei = (ordner / "block.exif").string();
        // Skipping the six prefix bytes makes the file start with the TIFF header, which exiftool
        // can read directly. The stream is a temporary, so it is flushed and closed at the end of
        // this statement, before exiftool opens the file.
        std::ofstream(datei, std::ios::binary).write(reinterpret_cast<const char*>(b.block + 6), b.length - 6);
        EXPECT_EQ(pvtool::Zeilen({"/usr/bin/exiftool", "-s3", "-n", "-IFD1:Orientation", datei}), f.ifd1);
    }
    std::filesystem::remove_all(ordner);
}

TEST(ExifBuilder, ValueForms) {
    for (SInt32 intel : {1, 0}) {
        SCOPED_TRACE(intel);
        ExifInfo* info = nullptr;
        ExifAllocInfo(info);
        info->byteOrder = intel;
        // Value copies in the record are big-endian whatever byteOrder says, and the build swaps
        // them element by element for an Intel block: 0,1,0,2,0,3 becomes 1,0,2,0,3,0.
        const UInt8 shorts[6] = {0, 1, 0, 2, 0, 3};  // big-endian copy
        ExifAppendTag(info, 34665, 37121, kExifTypeShort, 0, 3);
        ExifSetTagDataAt(0, shorts, 6, 0, info);
        info->tags[0].count = 3;
        ExifAppendTag(info, 34665, 41730, kExifTypeShort, 0x00050006, 2);  // inline SHORT count 2
        // The two's complement of -2, which has to pass through as the same 32 bits.
        ExifAppendTag(info, 34665, 37380, kExifTypeSLong, 0xFFFFFFFE, 1);
        ExifAppendStringTag(info, 34665, 42016, "abc");  // a short text kept as a copy
        ExifSetRational(info, 34665, 33434, 1, 250);
        Built b;
        b.block = ExifBuildBlock(info, b.length, nullptr, 0, 0, 0, 0, 0, 0);
        ASSERT_NE(b.block, nullptr);
        const UInt32 ifd0 = b.U32(4);
        // No IFD-0 tag was added, yet the block needs an IFD0 to reach the Exif IFD, so it holds
        // just the pointer.
        ASSERT_EQ(b.Tags(ifd0), (std::vector<UInt32>{34665}));
        const UInt32 exif = b.Ifd(ifd0)[0].value;
        const auto e = b.Ifd(exif);
        // The entries come out in the order they were appended, and the indexes below rely on
        // that: e[0] is 37121 and e[4] is the rational.
        ASSERT_EQ(e.size(), 5u);
        const std::vector<UInt8> want = intel ? std::vector<UInt8>{1, 0, 2, 0, 3, 0} : std::vector<UInt8>{0, 1, 0, 2, 0, 3};
        EXPECT_EQ(std::vector<UInt8>(b.At(e[0].value), b.At(e[0].value) + 6), want);
        EXPECT_EQ(e[1].value, 0x00050006u);
        EXPECT_EQ(e[2].value, 0xFFFFFFFEu);
        // The value field of the fourth entry: past the count, three whole entries and the eight
        // bytes of tag, type and count. The text is four bytes with its NUL, so it fits inline,
        // and comparing bytes avoids a number that would differ between the byte orders.
        const UInt8* field = b.At(exif + 2 + 12 * 3 + 8);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(field), 4), std::string("abc\0", 4));
        // A rational takes eight bytes, too many for the value field, so the entry holds an offset
        // to the numerator with the denominator four bytes after it.
        EXPECT_EQ(b.U32(e[4].value), 1u);
        EXPECT_EQ(b.U32(e[4].value + 4), 250u);
        ExifDisposeInfo(info);
    }
}

// A copy shorter than its count says is written with the count it holds.
TEST(ExifBuilder, CountFollowsTheBytesWritten) {
    ExifInfo* info = nullptr;
    ExifAllocInfo(info);
    const UInt8 shorts[6] = {0, 1, 0, 2, 0, 3};
    ExifAppendTag(info, 34665, 37121, kExifTypeShort, 0, 1);
    ExifSetTagDataAt(0, shorts, 6, 0, info);
    // The tag now claims ten SHORTs while its copy has six bytes. The block must say 6 / 2 = 3, or
    // a reader would run past the value.
    info->tags[0].count = 10;
    Built b;
    b.block = ExifBuildBlock(info, b.length, nullptr, 0, 0, 0, 0, 0, 1);
    ASSERT_NE(b.block, nullptr);
    const auto e = b.Ifd(b.Ifd(b.U32(4))[0].value);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].count, 3u);
    ExifDisposeInfo(info);
}

// Parse of a built block gives the entries back (pointer values aside).
TEST(ExifBuilder, RoundTrip) {
    for (SInt32 intel : {0, 1})
        for (SInt32 ifdsFirst : {0, 1}) {
            SCOPED_TRACE(std::to_string(intel) + "/" + std::to_string(ifdsFirst));
            ExifInfo* info = MakeModelOrientation(intel);
            ExifSetRational(info, 0, 282, 300, 1);
            ExifAppendStringTag(info, 34665, 36867, "2021:03:04 05:06:07");
            ExifSetRational(info, 34665, 33437, 56, 10);
            // The pointer tags go in with value 0; the build fills in the real offsets of the
            // interoperability and GPS directories.
            ExifAppendTag(info, 34665, 40965, kExifTypeLong, 0, 1);
            ExifAppendStringTag(info, 40965, 1, "R98");
            ExifAppendTag(info, 40965, 2, kExifTypeUndefined, 0x30303130, 4);
            ExifAppendTag(info, 0, 34853, kExifTypeLong, 0, 1);
            ExifSetRational3(info, 34853, 2, 48, 1, 7, 1, 2345, 100);
            ExifAppendStringTag(info, 34853, 1, "N");
            ExifAppendSRationalTag(info, 34665, 37380, -2, 3);
            const std::vector<UInt8> thumb(777, 0x5A);
            Built b;
            b.block = ExifBuildBlock(info, b.length, thumb.data(), SInt32(thumb.size()), 16, 12, 1, 1, ifdsFirst);
            ASSERT_NE(b.block, nullptr);
            ExifInfo* back = nullptr;
            // The parser wants data that starts at the TIFF header, so the prefix is cut from both
            // the address and the length.
            ExifParseIFD(b.block + 6, b.length - 6, 0, 0, 0, back);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->byteOrder, intel);
            // This runs over the record as the build left it, so it also covers the Exif pointer,
            // which the test did not append itself.
            for (SInt32 i = 0; i < info->tagCount; ++i) {
                const ExifTagEntry& a = info->tags[i];
                SCOPED_TRACE(std::to_string(a.ifd) + "/" + std::to_string(a.tag));
                UInt32 length = 0;
                UInt8* data = nullptr;
                UInt16 type = 0;
                ASSERT_EQ(ExifFindTag(back, a.ifd, a.tag, length, data, type), 1);
                EXPECT_EQ(type, a.type);
                // Values of up to four bytes stand in the value field, and the parser reports no
                // data for them. "R98" with its NUL is four bytes, so 0 is expected; the 20-byte
                // date must come back with its full length.
                const UInt32 wantLength = a.dataLength > 4 ? a.dataLength : 0;
                ASSERT_EQ(length, wantLength);
                if (length) {
                    EXPECT_EQ(std::memcmp(data, a.data, length), 0);
                }
                UInt32 value = 0;
                ExifGetTagLong(back, a.ifd, a.tag, value);
                const bool pointer = a.tag == 34665 || a.tag == 34853 || a.tag == 40965;
                // The plain number is compared just where the record held one. Pointers went in as
                // 0 and come back as offsets, and a short text kept as a copy has its content in
                // data, not in value.
                if (!length && !pointer && a.dataLength == 0) {
                    EXPECT_EQ(value, a.value);
                }
            }
            UInt32 length = 0;
            UInt8* data = nullptr;
            UInt16 type = 0;
            ExifFindTag(back, 1, 513, length, data, type);
            // Tag 513 is written as a single LONG offset, but the parser hands back the thumbnail
            // bytes it leads to, with the length from tag 514.
            ASSERT_EQ(length, 777u);
            EXPECT_EQ(std::memcmp(data, thumb.data(), 777), 0);
            ExifDisposeInfo(back);
            ExifDisposeInfo(info);
        }
}

TEST(ExifBuilder, NothingToWriteAndSizeBound) {
    SInt32 length = 5;
    EXPECT_EQ(ExifBuildBlock(nullptr, length, nullptr, 0, 0, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(length, 0);
    ExifInfo* info = nullptr;
    ExifAllocInfo(info);
    // Set to a non-zero value again, so that the 0 checked below must come from the call.
    length = 5;
    EXPECT_EQ(ExifBuildBlock(info, length, nullptr, 0, 0, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(length, 0);
    ExifDisposeInfo(info);

    // Far more than fits: the thumbnail goes first, then values, and the
    // block is never overrun (ASan watches).
    for (SInt32 ifdsFirst : {0, 1}) {
        info = MakeModelOrientation(1);
        const std::string big(8000, 'x');
        // Twenty values of 8000 bytes make 160000, against a bound of 64000. Seven take 56000; an
        // eighth would reach 64000 and leave nothing for the header and the directories, which is
        // why seven tags are expected back.
        for (UInt16 t = 0; t < 20; ++t)
            ExifSetTagBytes(info, 34665, UInt16(50000 + t), kExifTypeUndefined, big.data(), SInt32(big.size()));
        const std::vector<UInt8> thumb(30000, 1);
        Built b;
        b.block = ExifBuildBlock(info, b.length, thumb.data(), SInt32(thumb.size()), 8, 8, 0, 0, ifdsFirst);
        ASSERT_NE(b.block, nullptr);
        EXPECT_LE(b.length, 64000);
        // The lower bound catches a build that drops more values than it has to.
        EXPECT_GT(b.length, 50000);
        const UInt32 ifd0 = b.U32(4);
        EXPECT_EQ(b.Next(ifd0), 0u);  // no room for the thumbnail
        ExifInfo* back = nullptr;
        ExifParseIFD(b.block + 6, b.length - 6, 0, 0, 0, back);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(ExifCountTagsInIFD(34665, back), 7);
        ExifDisposeInfo(back);
        ExifDisposeInfo(info);
    }
}

}  // namespace
