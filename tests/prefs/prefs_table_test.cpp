// The key table of the main preference record: its rows, the layout of the
// stored image they describe, and the struct members they address.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "prefs/Parameterrec.h"
#include "prefs/PrefsTable.h"

namespace {

using namespace pv::prefs;

// Holds the key table to the stored image and to the struct it describes. NativeSize works out
// from a row's kind, or for Bytes rows from its layout, how many bytes the struct member must
// take, and the width test compares that with the size the row records. The other tests walk the
// same rows for numbering, storage kinds, gapless tiling of the image, unique stored keys, a few
// known places and the page defaults. They share no state, but several lean on the rule that row
// number n stands at index n - 1.
std::size_t NativeSize(const KeyRow& row) {
    switch (row.kind) {
        case Fieldkind::Int32: return sizeof(SInt32);
        case Fieldkind::Flag:
        case Fieldkind::Character: return 1;
        case Fieldkind::Int16: return sizeof(SInt16);
        case Fieldkind::Point: return sizeof(Point);
        case Fieldkind::Double: return sizeof(double);
        case Fieldkind::Fixed: return sizeof(Fixed);
        case Fieldkind::Colour: return sizeof(RGBColor);
        case Fieldkind::Code: return sizeof(OSType);
        case Fieldkind::Text: return sizeof(Str255);
        // The marker addresses no struct member, so it has no width.
        case Fieldkind::Marker: return 0;
        // For Bytes the kind does not settle the size, so control falls through to the switch on
        // the layout.
        case Fieldkind::Bytes: break;
    }
    switch (row.layout) {
        // A text style takes 12 bytes in the image, while the struct's Textrec may be wider. A
        // length of 36 is 36 / 12 = 3 styles, hence three times sizeof(Textrec).
        case Datalayout::Textrec: return std::size_t(row.length / 12) * sizeof(Textrec);
        case Datalayout::Rect: return sizeof(Rect);
        // These elements are as wide in the struct as in the image, so the stored length is the
        // answer; no element count is needed.
        case Datalayout::Int32s: return std::size_t(row.length);
        case Datalayout::UInt16s: return std::size_t(row.length);
        case Datalayout::Points: return std::size_t(row.length / 4) * sizeof(Point);
        // A stored colour is 6 bytes, so a length of 12 stands for two RGBColor members.
        case Datalayout::Colours: return std::size_t(row.length / 6) * sizeof(RGBColor);
        case Datalayout::Infoselection: return sizeof(Infoselection);
        case Datalayout::Hpglsettings: return sizeof(Hpglsettings);
        case Datalayout::Strings: return std::size_t(row.length);
        case Datalayout::None: break;
    }
    // Reached by a Bytes row without a layout. The width test then accepts it only if its member
    // size is 0 too.
    return 0;
}

TEST(PrefsTable, RowsAreNumberedInOrderWithTheMarkerFirst) {
    const auto rows = KeyTable();
    // Stops the test on a wrong count, because the lines below index the rows.
    ASSERT_EQ(rows.size(), 1274u);
    for (std::size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(rows[i].number, SInt16(i + 1)) << i;
    EXPECT_STREQ(rows[0].key, "universal prefs valid");
    EXPECT_EQ(rows[0].kind, Fieldkind::Marker);
    EXPECT_EQ(rows[0].stored, Storedkind::Long);
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_NE(rows[i].kind, Fieldkind::Marker) << rows[i].key;
}

// The expected counts add up to 1274, the size the numbering test demands, so together the two
// tests leave no room for a row of an unlisted kind.
TEST(PrefsTable, KindsAreCountedAndStoredAsTheirFieldKindAsks) {
    struct Expect {
        Fieldkind kind;
        Storedkind stored;
        int count;
    };
    const Expect expected[] = {
        {Fieldkind::Int32, Storedkind::Long, 1096},     {Fieldkind::Flag, Storedkind::Long, 35},
        {Fieldkind::Int16, Storedkind::Long, 32},       {Fieldkind::Character, Storedkind::Long, 2},
        {Fieldkind::Point, Storedkind::Long, 11},       {Fieldkind::Double, Storedkind::Double, 20},
        {Fieldkind::Fixed, Storedkind::Double, 11},     {Fieldkind::Colour, Storedkind::String, 28},
        {Fieldkind::Code, Storedkind::String, 10},      {Fieldkind::Text, Storedkind::String, 5},
        {Fieldkind::Bytes, Storedkind::Data, 23},       {Fieldkind::Marker, Storedkind::Long, 1},
    };
    for (const Expect& e : expected) {
        int n = 0;
        for (const KeyRow& row : KeyTable()) {
            if (row.kind != e.kind) continue;
            ++n;
            EXPECT_EQ(row.stored, e.stored) << row.key;
            // Compares two truth values, so it fails both for a Bytes row without a layout and for
            // another kind that has one.
            EXPECT_EQ(row.layout != Datalayout::None, row.kind == Fieldkind::Bytes) << row.key;
        }
        EXPECT_EQ(n, e.count) << int(e.kind);
    }
}

// Every byte of the image belongs to exactly one field or unstored part, the
// fields lie at the offsets the groups give, and the last field ends at the
// record's end.
TEST(PrefsTable, FieldsAndGapsTileTheStoredImage) {
    // One stretch of the image, either a field or a gap, with the offset of its struct member.
    struct Span {
        SInt32 offset, length;
        std::string what;
        std::size_t member;
    };
    std::vector<Span> spans;
    // Taken from fields alone, before the gaps are added, so that a gap at the end of the image
    // could not pass for the last field.
    SInt32 lastFieldEnd = 0;
    for (const KeyRow& row : KeyTable()) {
        if (row.kind == Fieldkind::Marker) continue;
        EXPECT_GT(row.length, 0) << row.key;
        // Flags and characters are single bytes and may lie at odd offsets.
        if (row.kind != Fieldkind::Flag && row.kind != Fieldkind::Character) {
            EXPECT_EQ(row.offset % 2, 0) << row.key;  // two-byte alignment of the record
        }
        spans.push_back({row.offset, row.length, row.key, row.member});
        lastFieldEnd = std::max(lastFieldEnd, row.offset + row.length);
    }
    EXPECT_EQ(lastFieldEnd, 11604);
    for (const ImageGap& gap : ImageGaps()) spans.push_back({gap.offset, gap.length, "gap", gap.member});
    // The gaps were appended after all fields, so the walk below needs the spans put in image
    // order first.
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.offset < b.offset; });
    SInt32 at = 0;
    std::size_t member = 0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        // Here at is the end of the previous span. A larger offset means a hole, a smaller one an
        // overlap; the test stops there because every later comparison would build on the wrong
        // end.
        ASSERT_EQ(spans[i].offset, at) << spans[i].what << " (overlap or hole)";
        at += spans[i].length;
        // The struct keeps the fields in record order.
        if (i > 0) {
            // The first span has no predecessor, and its member may be at offset 0, which a strict
            // comparison with the initial 0 would reject.
            EXPECT_GT(spans[i].member, member) << spans[i].what;
        }
        member = spans[i].member;
    }
    EXPECT_EQ(at, kParameterrecImageSize);
    EXPECT_EQ(kParameterrecImageSize, 11604);
}

TEST(PrefsTable, MembersHaveTheWidthOfTheirKind) {
    for (const KeyRow& row : KeyTable()) {
        if (row.kind == Fieldkind::Marker) continue;
        EXPECT_EQ(row.memberSize, NativeSize(row)) << row.key;
        // The member must also end inside the struct, not just start there.
        EXPECT_LE(row.member + row.memberSize, sizeof(Parameterrec)) << row.key;
    }
    // Unstored parts are kept in the struct byte for byte, with the same size as in the image.
    for (const ImageGap& gap : ImageGaps()) EXPECT_EQ(gap.memberSize, std::size_t(gap.length)) << gap.offset;
}

// Stored keys are unique: data keys carry the suffix, the second field of a
// shared key text has a key of its own, the list text styles one per slot.
TEST(PrefsTable, StoredKeysAreUniqueAsciiAndFitAKey) {
    std::set<std::string> keys;
    for (const KeyRow& row : KeyTable()) {
        // A row's own key, when it has one, replaces the shared key text; an empty one means the
        // text itself is the stored key.
        std::string key = row.ownKey[0] ? row.ownKey : row.key;
        if (row.stored == Storedkind::Data) key += " i386";
        // Where char is signed, bytes from 0x80 up are negative and fail the first comparison.
        for (char c : key) ASSERT_TRUE(c >= 0x20 && c < 0x7F) << key;
        EXPECT_LE(key.size(), 255u);
        EXPECT_TRUE(keys.insert(key).second) << "duplicate stored key: " << key;
        // 36 bytes are three styles of 12. The row's own key covers the first slot, and the other
        // two are entered here so that a clash with any other row shows up.
        if (row.layout == Datalayout::Textrec && row.length == 36) {
            for (const char* more : {"list text formatting 1 i386", "list text formatting 2 i386"}) {
                EXPECT_TRUE(keys.insert(more).second) << more;
            }
        }
    }
    // The number and the data value of one key text are two stored keys.
    EXPECT_TRUE(keys.count("browser jpeg resolution change kind"));
    EXPECT_TRUE(keys.count("browser jpeg resolution change kind i386"));
}

TEST(PrefsTable, KnownRowsSitWhereTheRecordHasThem) {
    struct Expect {
        const char* key;
        SInt32 number, offset;
        Fieldkind kind;
        std::size_t member;
    };
    const Expect expected[] = {
        {"list text formatting", 2, 4, Fieldkind::Bytes, offsetof(Parameterrec, Listtextformatting)},
        {"show splash screen", 41, 164, Fieldkind::Flag, offsetof(Parameterrec, Showsplashscreen)},
        {"opened files", 474, 3336, Fieldkind::Int32, offsetof(Parameterrec, Openedfiles)},
        {"open pict always  32bit", 786, 4954, Fieldkind::Int32, offsetof(Parameterrec, Openpictalways32bit)},
        {"browser number sorting", 0, 0, Fieldkind::Int32, offsetof(Parameterrec, Browsernumbersorting)},
        {"misc verbose console", 0, 9086, Fieldkind::Int32, offsetof(Parameterrec, Miscverboseconsole)},
        {"clipboard use default", 1269, 11580, Fieldkind::Int32, offsetof(Parameterrec, Clipboardusedefault)},
        {"scale after selection height", 1274, 11600, Fieldkind::Int32,
         offsetof(Parameterrec, Scaleafterselectionheight)},
    };
    for (const Expect& e : expected) {
        const KeyRow* row = FindKeyRow(e.key);
        // The row is dereferenced below, so a missing key has to end the test.
        ASSERT_NE(row, nullptr) << e.key;
        // A 0 in the expected number or offset leaves that value uncompared; such a case is held
        // by its remaining values.
        if (e.number) {
            EXPECT_EQ(row->number, e.number) << e.key;
        }
        if (e.offset) {
            EXPECT_EQ(row->offset, e.offset) << e.key;
        }
        EXPECT_EQ(row->kind, e.kind) << e.key;
        EXPECT_EQ(row->member, e.member) << e.key;
    }
    // Fields that share a key text: the second bears the digit 2.
    const auto rows = KeyTable();
    // These are indexes, so 529 is row number 530. Going by index reaches the second field
    // directly, without a search by the key text it shares.
    EXPECT_EQ(rows[529].member, offsetof(Parameterrec, Savemoviesize2));
    EXPECT_STREQ(rows[529].ownKey, "save movie size 2");
    EXPECT_EQ(rows[965].member, offsetof(Parameterrec, Displayshowgrid2));
    EXPECT_STREQ(rows[965].ownKey, "display show grid 2");
    EXPECT_EQ(rows[812].member, offsetof(Parameterrec, Browserjpegresolutionchangekind2));
    EXPECT_EQ(rows[812].offset, 5062);
    EXPECT_EQ(FindKeyRow("no such key"), nullptr);
}

TEST(PrefsTable, PageDefaultsNameRowsOfThatPage) {
    const auto rows = KeyTable();
    // With an empty list the loop would check nothing and still pass.
    ASSERT_FALSE(PageDefaults().empty());
    for (const PageDefault& d : PageDefaults()) {
        // Both bounds are asserted before the number is used: 1 gives index 0, and rows.size()
        // gives the last row.
        ASSERT_GE(d.number, 1);
        ASSERT_LE(std::size_t(d.number), rows.size());
        const KeyRow& row = rows[std::size_t(d.number) - 1];
        EXPECT_EQ(row.defaultKind, Defaultkind::Page) << row.key;
        EXPECT_EQ(row.page, d.page) << row.key;
    }
}

}  // namespace
