// The EXIF record's table operations, the date normaliser and the byte-order
// helpers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "metadata/Exif.h"

namespace {

// Builds EXIF records in memory and checks what the table functions return and what they leave in
// the entries, then checks the date normaliser and the byte helpers on plain buffers. Record owns
// one ExifInfo for the length of a scope, so a test that stops at a failed ASSERT still disposes
// of it. Keys lists directory and tag in table order, which lets one comparison cover order,
// duplicates and missing entries, though not values. Many checks use fixed table indexes, so the
// order of the calls before them matters.
struct Record {
    ExifInfo* info = nullptr;
    Record() { ExifAllocInfo(info); }
    ~Record() { ExifDisposeInfo(info); }
    std::vector<std::pair<UInt16, UInt16>> Keys() const {
        std::vector<std::pair<UInt16, UInt16>> keys;
        for (SInt32 i = 0; i < info->tagCount; ++i) keys.emplace_back(info->tags[i].ifd, info->tags[i].tag);
        return keys;
    }
};

using Keys = std::vector<std::pair<UInt16, UInt16>>;

TEST(ExifRecord, AllocDisposeAndNilRecord) {
    ExifInfo* info = nullptr;
    ExifAllocInfo(info);
    ASSERT_NE(info, nullptr);
    ExifInfo* same = info;
    ExifAllocInfo(info);  // a record already there stays
    EXPECT_EQ(info, same);
    EXPECT_EQ(info->tagCount, 0);
    ExifDisposeInfo(info);
    EXPECT_EQ(info, nullptr);
    // Disposing sets the caller's pointer to null, so this second call gets a null record and must
    // do nothing.
    ExifDisposeInfo(info);

    // Nil records are tolerated.
    UInt32 length = 9, value = 5, n = 0, d = 0;
    // The out-parameters start with values no failed lookup would produce, so the checks can tell
    // cleared from untouched. A miss sets length to 0 and data to null but leaves type at 77 and
    // value at 5.
    UInt8* data = reinterpret_cast<UInt8*>(&length);
    UInt16 type = 77;
    EXPECT_EQ(ExifFindTag(nullptr, 0, 271, length, data, type), 0);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(type, 77);
    EXPECT_EQ(ExifGetTagLong(nullptr, 0, 274, value), 0);
    EXPECT_EQ(value, 5u);
    EXPECT_EQ(ExifGetRational(nullptr, 0, 282, n, d), 0);
    EXPECT_EQ(ExifCountTagsInIFD(0, nullptr), 0);
    EXPECT_EQ(ExifDeleteTagAt(3, nullptr), 3);
    SInt32 index = 0, ifd = 0;
    EXPECT_FALSE(ExifNextTagIndex(index, 274, ifd, nullptr));
    // These two return nothing to compare. The test passes here if both come back without touching
    // the null record.
    ExifSetRational(nullptr, 0, 282, 1, 2);
    ExifAppendStringTag(nullptr, 0, 271, "x");
}

TEST(ExifRecord, LookupsOfInlineAndCopiedValues) {
    Record r;
    // The appends keep call order, not tag order: 274 stands before 271 in IFD 0. The lookups by
    // position further down rely on that.
    ExifAppendShortTag(r.info, 0, 274, 6);
    ExifAppendStringTag(r.info, 0, 271, "Maker");
    ExifSetRational(r.info, 0, 282, 72, 1);
    ExifAppendTag(r.info, 34665, 33434, kExifTypeRational, 1234, 1);  // no copy (value kept outside)
    ExifSetRational3(r.info, 34853, 2, 48, 1, 7, 1, 2345, 100);
    ExifAppendSRationalTag(r.info, 34665, 37380, -1, 3);

    UInt32 length = 0, value = 0, n = 0, d = 0;
    UInt8* data = nullptr;
    UInt16 type = 0;
    // An inline value: no length or data but the type; its value by GetTagLong.
    EXPECT_EQ(ExifFindTag(r.info, 0, 274, length, data, type), 1);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(type, kExifTypeShort);
    EXPECT_EQ(ExifGetTagLong(r.info, 0, 274, value), 1);
    EXPECT_EQ(value, 6u);
    EXPECT_EQ(ExifGetTagLong(r.info, 1, 274, value), 0);  // another IFD

    EXPECT_EQ(ExifGetRational(r.info, 0, 282, n, d), 1);
    EXPECT_EQ(n, 72u);
    EXPECT_EQ(d, 1u);
    // A rational with fewer than 8 bytes of data: value over 1.
    EXPECT_EQ(ExifGetRational(r.info, 34665, 33434, n, d), 1);
    EXPECT_EQ(n, 1234u);
    EXPECT_EQ(d, 1u);
    EXPECT_EQ(ExifGetRational(r.info, 34665, 37380, n, d), 1);
    // The getter hands out unsigned numbers for signed rationals too. The stored -1 arrives as
    // 0xFFFFFFFF, and the caller has to cast it back.
    EXPECT_EQ(SInt32(n), -1);
    EXPECT_EQ(d, 3u);

    UInt32 v[6];
    // One entry holds three fractions in a row, here 48/1, 7/1 and 2345/100, that is 48 degrees, 7
    // minutes and 23.45 seconds.
    EXPECT_EQ(ExifGetRational3(r.info, 34853, 2, v[0], v[1], v[2], v[3], v[4], v[5]), 1);
    EXPECT_EQ(std::vector<UInt32>(v, v + 6), (std::vector<UInt32>{48, 1, 7, 1, 2345, 100}));
    EXPECT_EQ(ExifGetRational3(r.info, 34853, 4, v[0], v[1], v[2], v[3], v[4], v[5]), 0);

    char text[64];
    EXPECT_EQ(ExifGetTagString(r.info, 0, 271, text), 1);
    EXPECT_STREQ(text, "Maker");
    EXPECT_EQ(ExifGetTagString(r.info, 0, 274, text), 1);  // an inline number: empty text
    EXPECT_STREQ(text, "");
    // An inline text ("N" and its zero, as a GPS reference stands in a block).
    ExifAppendTag(r.info, 34853, 1, kExifTypeAscii, 0, 2);
    // The text is copied byte by byte because an inline text is read in memory order. Assigning a
    // number would put the letter in a different place depending on the host's byte order. The
    // entry just appended is the last one, hence tagCount - 1.
    std::memcpy(&r.info->tags[r.info->tagCount - 1].value, "N\0\0\0", 4);
    EXPECT_EQ(ExifGetTagString(r.info, 34853, 1, text), 1);
    EXPECT_STREQ(text, "N");
    // The buffer's size bounds the copy (a canary after it stays).
    char small[5] = {'x', 'x', 'x', 'x', 'x'};
    // A size of 4 leaves room for three characters and the zero, so "Maker" becomes "Mak" and
    // small[4] must keep its 'x'.
    EXPECT_EQ(ExifGetTagString(r.info, 0, 271, small, 4), 1);
    EXPECT_STREQ(small, "Mak");
    EXPECT_EQ(small[4], 'x');

    EXPECT_EQ(ExifCountTagsInIFD(0, r.info), 3);
    EXPECT_EQ(ExifHasIFD(r.info, 34853), 1);
    EXPECT_EQ(ExifHasIFD(r.info, 1), 0);
    EXPECT_EQ(ExifHasTag(r.info, 34665, 37380), 1);
    EXPECT_EQ(ExifHasTag(r.info, 0, 37380), 0);

    UInt16 tag = 0;
    UInt32 count = 0;
    // Positions count from 0 within the directory and in table order. IFD 34665 holds 33434 at 0
    // and 37380 at 1, so position 2 fails below.
    EXPECT_EQ(ExifGetNthTagInfoOfIFD(34665, r.info, 1, tag, type, count, value), 1);
    EXPECT_EQ(tag, 37380);
    EXPECT_EQ(type, kExifTypeSRational);
    EXPECT_EQ(ExifGetNthTagInfoOfIFD(34665, r.info, 2, tag, type, count, value), 0);
    // Position 1 of IFD 0 is 271, the second one appended. The length of 6 is the five letters
    // plus the stored zero.
    ExifGetNthTagOfIFD(0, r.info, 1, length, data, type);
    ASSERT_EQ(length, 6u);
    EXPECT_STREQ(reinterpret_cast<char*>(data), "Maker");

    // Stepping through every entry of a tag.
    ExifAppendShortTag(r.info, 1, 274, 1);
    SInt32 index = 0, ifd = -1;
    std::vector<SInt32> found;
    // The search begins at index itself, so without the ++index the same entry would be found
    // forever. It finds IFD 0 first, then the entry just appended as the last of eight; index then
    // becomes 8, which equals tagCount when the search fails.
    while (ExifNextTagIndex(index, 274, ifd, r.info)) {
        found.push_back(ifd);
        ++index;
    }
    EXPECT_EQ(found, (std::vector<SInt32>{0, 1}));
    EXPECT_EQ(index, r.info->tagCount);
}

TEST(ExifRecord, SortedInsertionAndSetTagBytes) {
    Record r;
    ExifInsertTagSorted(r.info, 0, 256, kExifTypeLong, 10, 1);
    ExifInsertTagSorted(r.info, 0, 272, kExifTypeAscii, 0, 0);
    ExifInsertTagSorted(r.info, 34665, 36867, kExifTypeAscii, 0, 0);
    ExifInsertTagSorted(r.info, 34665, 33434, kExifTypeRational, 0, 1);
    ExifInsertTagSorted(r.info, 0, 271, kExifTypeAscii, 0, 0);
    ExifInsertTagSorted(r.info, 34853, 1, kExifTypeAscii, 0, 2);
    ExifInsertTagSorted(r.info, 1, 259, kExifTypeShort, 6, 1);
    // Entries are ordered by directory number first and by tag within it. Tag 271, inserted fifth,
    // lands between 256 and 272, and 259 of IFD 1 follows all of IFD 0 although 259 is less than
    // 271.
    EXPECT_EQ(r.Keys(), (Keys{{0, 256}, {0, 271}, {0, 272}, {1, 259}, {34665, 33434}, {34665, 36867}, {34853, 1}}));
    // An existing entry keeps its place and takes the new fields.
    ExifInsertTagSorted(r.info, 0, 256, kExifTypeShort, 20, 1);
    EXPECT_EQ(r.info->tagCount, 7);
    EXPECT_EQ(r.info->tags[0].value, 20u);
    EXPECT_EQ(r.info->tags[0].type, kExifTypeShort);

    struct Case {
        const char* what;
        // A std::string built with an explicit length can end in a zero byte that still counts in
        // size(), which is what separates the first two cases.
        std::string bytes;
        UInt32 dataLength;  // 0: inline
        UInt32 count;
    } cases[] = {
        {"five bytes without zero get one", "Hello", 6, 6},
        {"four characters and a zero stay 5 bytes", std::string("Abcd\0", 5), 5, 5},
        {"four bytes stay inline", "Abcd", 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Record s;
        ExifSetTagBytes(s.info, 0, 305, kExifTypeAscii, c.bytes.data(), SInt32(c.bytes.size()));
        ASSERT_EQ(s.info->tagCount, 1);
        const ExifTagEntry& e = s.info->tags[0];
        // "Hello" has 5 bytes and no zero, so one is added and both numbers become 6. "Abcd" fits
        // the four-byte value field, gets no zero and no copy, and therefore reports a dataLength
        // of 0 with a count of 4.
        EXPECT_EQ(e.dataLength, c.dataLength);
        EXPECT_EQ(e.count, c.count);
        if (c.dataLength) {
            ASSERT_NE(e.data, nullptr);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(e.data), c.dataLength - 1),
                      c.bytes.substr(0, c.dataLength - 1));
            EXPECT_EQ(e.data[c.dataLength - 1], 0);
        } else {
            EXPECT_EQ(std::memcmp(&e.value, c.bytes.data(), 4), 0);
        }
        // Replacing the value releases the old copy (ASan checks the leak).
        ExifSetTagBytes(s.info, 0, 305, kExifTypeAscii, "Another text", 12);
        EXPECT_EQ(s.info->tags[0].dataLength, 13u);
    }

    // IFD0 strings: created after the leading IFD-0 run of smaller tags.
    Record t;
    ExifAppendShortTag(t.info, 0, 274, 1);
    ExifAppendShortTag(t.info, 34665, 37383, 2);
    ExifSetIFD0String(t.info, 305, "Editor 1.0", 10, 1);
    // Tag 305 is created between 274 and the entry of IFD 34665. Appending it at the end would
    // have split IFD 0 into two runs.
    EXPECT_EQ(t.Keys(), (Keys{{0, 274}, {0, 305}, {34665, 37383}}));
    // The length stays at the ten bytes given, so it counts no closing zero, whereas
    // ExifSetTagBytes made 6 out of the five bytes of "Hello".
    EXPECT_EQ(t.info->tags[1].dataLength, 10u);
    // A short text goes into the value field with its zero; four characters
    // without a zero take a copy of five bytes.
    ExifSetIFD0String(t.info, 305, "abc", 3, 1);
    EXPECT_EQ(t.info->tags[1].dataLength, 0u);
    EXPECT_EQ(t.info->tags[1].data, nullptr);
    // Three letters and the zero fill the four bytes of the value field exactly, which is why the
    // comparison below covers four bytes.
    EXPECT_EQ(t.info->tags[1].count, 4u);
    EXPECT_EQ(std::memcmp(&t.info->tags[1].value, "abc", 4), 0);
    ExifSetIFD0String(t.info, 305, "abcd", 4, 1);
    EXPECT_EQ(t.info->tags[1].dataLength, 5u);
    EXPECT_STREQ(reinterpret_cast<char*>(t.info->tags[1].data), "abcd");
    ExifSetIFD0String(t.info, 315, "Somebody", 8, 0);  // no create: nothing
    EXPECT_EQ(t.info->tagCount, 3);

    // The entry is addressed by table index, and 1 is still tag 305. With the fourth argument set
    // a zero is added, so 11 characters give a length and a count of 12.
    ExifSetTagDataAt(1, "Longer name", 11, 1, t.info);
    EXPECT_EQ(t.info->tags[1].dataLength, 12u);
    EXPECT_EQ(t.info->tags[1].count, 12u);
    EXPECT_STREQ(reinterpret_cast<char*>(t.info->tags[1].data), "Longer name");
    // Four bytes or fewer belong in the value field, which this function does not fill. The entry
    // keeps the 12 bytes from the call before.
    ExifSetTagDataAt(1, "abcd", 4, 1, t.info);  // ignored
    EXPECT_EQ(t.info->tags[1].dataLength, 12u);
}

TEST(ExifRecord, RemovalsKeepOrderAndCopies) {
    Record r;
    ExifAppendShortTag(r.info, 0, 274, 1);
    ExifAppendShortTag(r.info, 0, 274, 3);
    ExifAppendStringTag(r.info, 34665, 36867, "2020:01:01 00:00:00");
    ExifAppendShortTag(r.info, 0, 274, 6);
    ExifAppendShortTag(r.info, 1, 274, 1);
    EXPECT_TRUE(ExifHasDoubleOrientation(r.info));
    ExifRemoveDoubleOrientation(r.info);
    // Of the three orientations in IFD 0 just one goes, from the adjacent pair at the start. The
    // one behind the Exif date stays with its value 6, and so does the one in IFD 1. Which of the
    // pair survives is not fixed here.
    EXPECT_EQ(r.Keys(), (Keys{{0, 274}, {34665, 36867}, {0, 274}, {1, 274}}));
    EXPECT_EQ(r.info->tags[2].value, 6u);

    // A copy (as a web export gives its pictures) holds its own bytes of
    // every tag's data.
    ExifInfo* kopie = ExifCopyInfo(r.info);
    ASSERT_NE(kopie, nullptr);
    ASSERT_EQ(kopie->tagCount, r.info->tagCount);
    ASSERT_NE(kopie->tags[1].data, r.info->tags[1].data);
    EXPECT_STREQ(reinterpret_cast<const char*>(kopie->tags[1].data), "2020:01:01 00:00:00");
    // The original's date is read again after this, so disposing of the copy must not release
    // anything the original uses.
    ExifDisposeInfo(kopie);

    // A data pointer obtained before the removal stays usable.
    const UInt8* date = r.info->tags[1].data;
    // With a record the result is the number of entries left, here 4 - 1 = 3. Index 3 is then one
    // past the end, so the next deletion removes nothing and again gives 3.
    EXPECT_EQ(ExifDeleteTagAt(1, r.info), 3);
    EXPECT_STREQ(reinterpret_cast<const char*>(date), "2020:01:01 00:00:00");
    EXPECT_EQ(ExifDeleteTagAt(3, r.info), 3);

    ExifAppendStringTag(r.info, 34853, 1, "N");
    ExifAppendStringTag(r.info, 34853, 3, "E");
    ExifRemoveIFD(34853, r.info);
    EXPECT_EQ(r.Keys(), (Keys{{0, 274}, {0, 274}, {1, 274}}));
    const SInt32 keep[] = {274};
    ExifAppendShortTag(r.info, 0, 296, 2);
    // The list names tags without a directory, so 274 survives in IFD 0 and in IFD 1 while 296
    // goes. An empty list keeps nothing.
    ExifKeepOnlyTags(r.info, keep, 1);
    EXPECT_EQ(r.info->tagCount, 3);
    ExifKeepOnlyTags(r.info, nullptr, 0);
    EXPECT_EQ(r.info->tagCount, 0);

    // Setting inline drops (but keeps alive) the copy.
    ExifSetRational(r.info, 0, 282, 300, 1);
    ExifSetTagInline(r.info, 0, 282, kExifTypeShort, 72);
    EXPECT_EQ(r.info->tags[0].data, nullptr);
    EXPECT_EQ(r.info->tags[0].count, 1u);
    // A rational is updated in its eight-byte copy. The entry is now an inline short without one,
    // so the call must leave the 72 alone.
    ExifUpdateRational(r.info, 0, 282, kExifTypeShort, 1, 2);  // no copy: nothing
    EXPECT_EQ(r.info->tags[0].value, 72u);
}

TEST(ExifRecord, FullTableTakesNoMore) {
    Record r;
    // Three ways of adding an entry run in each round, so the table fills early and all three then
    // meet it full. Each must drop its entry rather than write past the last slot.
    for (int i = 0; i < kExifMaxTags + 20; ++i) {
        ExifAppendStringTag(r.info, 0, UInt16(1000 + i), "some text");
        ExifInsertTagSorted(r.info, 0, UInt16(i), kExifTypeShort, 1, 1);
        ExifSetRational(r.info, 1, UInt16(i), 1, 1);
    }
    EXPECT_EQ(r.info->tagCount, kExifMaxTags);
}

TEST(ExifRecord, NormalizeDate) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"2008/7/4 9:05:01", "2008:07:04 09:05:01"},
        {"2008:07", "2008:07:01 00:00:00"},
        {std::string("2008:07:04 09:05:01\0", 20), "2008:07:04 09:05:01"},
        {"2008:07:04 09:05:01", "2008:07:04 09:05:01"},  // no zero: rewritten to the same form
        {"no digits at all", "0000:01:01 00:00:00"},
        {"1999-12-31T23:59:58Z extra 77", "1999:12:31 23:59:58"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // The block is exactly as long as the input, with no zero behind it, so reading past the
        // length is a heap overrun. It comes from malloc because the normaliser may exchange it
        // for a larger one, and whatever comes back is passed to free.
        auto* data = static_cast<UInt8*>(std::malloc(c.in.size()));
        std::memcpy(data, c.in.data(), c.in.size());
        UInt32 length = UInt32(c.in.size());
        ExifNormalizeDate(data, length);
        ASSERT_EQ(length, 20u);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(data)), c.out);
        std::free(data);
    }
    UInt8 shortText[4] = {'2', '0', '0', '8'};
    UInt8* p = shortText;
    UInt32 n = 4;
    ExifNormalizeDate(p, n);
    // Four bytes are too short to be rewritten. The pointer must come back unchanged, since this
    // array is on the stack and could not be freed or replaced.
    EXPECT_EQ(p, shortText);
    EXPECT_EQ(n, 4u);
}

TEST(ExifRecord, TextLines) {
    Record r;
    r.info->textLineCount = 2;
    r.info->textLines[0] = ExifTextLine{0, 0, "Camera", ""};
    r.info->textLines[1] = ExifTextLine{271, 0, "Make", "Maker"};
    Str255 name, value, text;
    EXPECT_EQ(ExifTextLineCount(r.info), 2);
    ExifGetTextLine(r.info, 1, name, value);
    EXPECT_EQ(name.str(), "Make");
    EXPECT_EQ(value.str(), "Maker");
    ExifGetTextForTag(r.info, 271, text);
    EXPECT_EQ(text.str(), "Make: Maker");
    ExifGetTextValueForTag(r.info, 271, text);
    EXPECT_EQ(text.str(), "Maker");
    ExifGetTextForTag(r.info, 272, text);
    EXPECT_TRUE(text.empty());
    ExifGetTextForTag(r.info, 0, text);  // heading lines are never found
    EXPECT_TRUE(text.empty());
    // An index past the last line must empty the strings. The name still holds "Make" from the
    // earlier call, so a plain return would show.
    ExifGetTextLine(r.info, 500, name, value);
    EXPECT_TRUE(name.empty());
    EXPECT_EQ(ExifTextLineCount(nullptr), 0);
}

TEST(ExifRecord, ByteHelpers) {
    UInt8 buffer[16] = {};
    for (SInt32 intel : {0, 1}) {
        SCOPED_TRACE(intel);
        SInt32 pos = 0;
        BufPutWord(intel, buffer, pos, 0x1234);
        BufPutLong(intel, buffer, pos, 0x89ABCDEF);
        BufPutByte(buffer, pos, 7);
        // The position moves by the size of each write: 2 + 4 + 1 = 7. Reading back from 0 with
        // the same order flag must return the same numbers.
        EXPECT_EQ(pos, 7);
        EXPECT_EQ(buffer[0], intel ? 0x34 : 0x12);
        EXPECT_EQ(buffer[2], intel ? 0xEF : 0x89);
        pos = 0;
        EXPECT_EQ(BufGetWord(intel, buffer, pos), 0x1234);
        EXPECT_EQ(BufReadLong(intel, buffer, pos), 0x89ABCDEFu);
        EXPECT_EQ(BufGetByte(buffer, pos), 7);
        pos = 0;
        BufPutLong(intel, buffer, pos, 0x3FC00000);  // 1.5f
        pos = 0;
        EXPECT_EQ(BufGetFloat(intel, buffer, pos), 1.5f);
        pos = 3;
        EXPECT_EQ(BufGetLong(intel, nullptr, pos), 0u);
        // A null buffer gives 0 and leaves the position where it was.
        EXPECT_EQ(pos, 3);
    }
    UInt8 swap[7] = {1, 2, 3, 4, 5, 6, 7};
    SwapLongsInPlace(swap, 7);
    // Whole groups only are swapped: bytes 5 to 7 do not make a long and stay. The word swap then
    // works on this result, so 4 3, 2 1 and 5 6 turn round and the single 7 stays.
    EXPECT_EQ(std::vector<UInt8>(swap, swap + 7), (std::vector<UInt8>{4, 3, 2, 1, 5, 6, 7}));
    SwapWordsInPlace(swap, 7);
    EXPECT_EQ(std::vector<UInt8>(swap, swap + 7), (std::vector<UInt8>{3, 4, 1, 2, 6, 5, 7}));

    const UInt8 digits[] = "x12:345";
    SInt32 pos = 0;
    UInt32 number = 99;
    // Leading non-digits are skipped and the number ends at the next one, so the first call gives
    // 12 and the second passes the colon and gives 345. At the end of the text the number keeps
    // its old value.
    BufParseDecimal(digits, 7, pos, number);
    EXPECT_EQ(number, 12u);
    BufParseDecimal(digits, 7, pos, number);
    EXPECT_EQ(number, 345u);
    EXPECT_EQ(pos, 7);
    BufParseDecimal(digits, 7, pos, number);
    EXPECT_EQ(number, 345u);

    struct Fraction {
        UInt32 n, d, rn, rd;
    } fractions[] = {{300, 100, 3, 1}, {10, 250, 1, 25}, {0, 8, 0, 8}, {7, 3, 7, 3}, {50, 20, 5, 2}};
    for (const auto& f : fractions) {
        UInt32 n = f.n, d = f.d;
        ReduceFraction(n, d);
        EXPECT_EQ(n, f.rn);
        EXPECT_EQ(d, f.rd);
    }
    EXPECT_EQ(ExifIFDSize(0), 0);
    // Two bytes of count, six entries of 12 bytes and four bytes for the next offset: 2 + 72 + 4 =
    // 78. An empty directory takes no space at all, not 6 bytes.
    EXPECT_EQ(ExifIFDSize(6), 78);
    char hex[5];
    FormatHex4(0x9c9b, hex);
    EXPECT_STREQ(hex, "9C9B");
    Str255 p;
    CToPStrNoLimit("Exif text", p);
    EXPECT_EQ(p.length(), 9);
    char c[256];
    PToCStrCopy(p, c);
    EXPECT_STREQ(c, "Exif text");
    // Bounded copies: the destination's size cuts the text, the position
    // still moves by the whole length.
    char cut[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    PToCStrCopy(p, cut, 5);
    EXPECT_STREQ(cut, "Exif");
    EXPECT_EQ(cut[5], 'x');
    const UInt8 bytes[] = "0123456789";
    SInt32 position = 2;
    // Six bytes are consumed from position 2, but a size of 5 keeps four of them and the zero. The
    // position moves to 8 so that the next field is read from the right place.
    BufGetCString(bytes, position, 6, cut, 5);
    EXPECT_STREQ(cut, "2345");
    EXPECT_EQ(position, 8);
    char item[8];
    GetIndCString(item, sizeof item, 183, 1);
    // Eight bytes hold seven characters and the zero, so the list entry is cut. Its first four
    // characters are a tag number in hex: 0x010F is 271.
    EXPECT_EQ(std::string(item), "010F Ca");
}

}  // namespace
