#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../platform/resfork_builder.h"
#include "foundation/Messages.h"
#include "platform/resources/Resources.h"

namespace {

// Start-up builds the string caches before anything runs; the test program
// does the same, so that tests that make every allocation fail still find
// their texts (as the application does after start-up).
class StringCacheEnvironment : public testing::Environment {
public:
    void SetUp() override { Pvinitstringcaches(); }
};
[[maybe_unused]] testing::Environment* const g_cacheEnvironment =
    testing::AddGlobalTestEnvironment(new StringCacheEnvironment);

std::vector<UInt8> StringList(const std::string& prefix, int count, int emptyItem = 0) {
    std::vector<UInt8> data;
    pvtest::Put16(data, UInt32(count));
    for (int i = 1; i <= count; ++i) {
        const std::string s = i == emptyItem ? std::string() : prefix + std::to_string(i);
        data.push_back(UInt8(s.size()));
        data.insert(data.end(), s.begin(), s.end());
    }
    return data;
}

// A resource file on top of the application's with marked program-string
// lists (350 items each), cached list 145 with an empty item 7, and an
// uncached list 700; the caches are rebuilt over it and restored afterwards.
class MessageStrings : public testing::Test {
protected:
    void SetUp() override {
        pvtest::TestType lists{FourCC("STR#"), {}};
        const char* marks[] = {"A", "B", "C", "D", "E"};
        for (int l = 0; l < 5; ++l) lists.resources.push_back({SInt16(10000 + l), "", 0, StringList(marks[l], 350)});
        lists.resources.push_back({145, "", 0, StringList("L", 10, 7)});
        lists.resources.push_back({700, "", 0, StringList("U", 5)});
        // Cached list 146 cut short: its fourth item runs one byte past the end.
        lists.resources.push_back({146, "", 0, {0, 4, 2, 'a', 'b', 0, 1, 'c', 2, 'x'}});
        ref_ = pv::res::OpenResourceBytes(pvtest::BuildFork({lists}), fsRdPerm);
        ASSERT_NE(ref_, kResFileNotOpened);
        Pvinitstringcaches();
    }
    void TearDown() override {
        if (ref_ != kResFileNotOpened) CloseResFile(ref_);
        Pvinitstringcaches();
    }
    ResFileRefNum ref_ = kResFileNotOpened;
};

std::string Program(SInt16 n) {
    Str255 s;
    Stringholen(n, s);
    return s.str();
}

std::string Item(SInt16 list, SInt16 index) {
    Str255 s;
    PVGetIndString(s, list, index);
    return s.str();
}

}  // namespace

TEST_F(MessageStrings, ProgramStringNumbering) {
    struct Case {
        SInt16 n;
        const char* text;
    };
    const Case cases[] = {
        {1, "A1"},   {300, "A300"}, {301, "B1"},  {600, "B300"}, {601, "C1"}, {1200, "D300"},
        {1201, "E1"}, {1500, "E300"}, {1501, ""}, {0, ""},        {-5, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Program(c.n), c.text) << c.n;
    EXPECT_EQ(pv::messages::ProgramStringLocation(1501).listId, 10004);
    EXPECT_EQ(pv::messages::ProgramStringLocation(1501).index, 301);
}

TEST_F(MessageStrings, CachedListServesItemsOneTo300Only) {
    // The resource holds 350 items; the cache keeps 300 of them.
    ASSERT_NE(pv::messages::CachedList(10000), nullptr);
    EXPECT_EQ(pv::messages::CachedList(10000)->count, 300);
    EXPECT_EQ(Item(10000, 300), "A300");
    EXPECT_EQ(Item(10000, 301), "");
    EXPECT_EQ(Item(10000, 350), "");
    // Edge indexes, an empty item, for cached and uncached lists alike.
    for (SInt16 list : {SInt16(145), SInt16(700)}) {
        EXPECT_EQ(Item(list, 0), "") << list;
        EXPECT_EQ(Item(list, -1), "") << list;
        EXPECT_EQ(Item(list, 11), "") << list;
    }
    EXPECT_EQ(Item(145, 7), "");
    EXPECT_EQ(Item(145, 8), "L8");
    EXPECT_EQ(Item(700, 5), "U5");
    // A missing cached list gives empty texts.
    EXPECT_EQ(Item(8301, 1), "");
}

// Every item of every cached list is the list's own text: the items before a
// cut, none after it.
TEST_F(MessageStrings, CachedListsGiveTheTextsOfTheirLists) {
    EXPECT_EQ(Item(146, 1), "ab");
    EXPECT_EQ(Item(146, 2), "");
    EXPECT_EQ(Item(146, 3), "c");
    EXPECT_EQ(Item(146, 4), "");
    const SInt16 cached[] = {145, 146, 147, 148, 151, 181, 182, 183, 184, 186, 187, 402, 1501, 1900, 3000,
                             3003, 9993, 9999, 10000, 10001, 10002, 10003, 10004, 8301, 8302, 400};
    std::size_t texts = 0;
    for (SInt16 list : cached)
        for (SInt16 i = 1; i <= kStringcacheItems; ++i) {
            Str255 own;
            GetIndString(own, list, i);
            if (list == 146 && i == 4) own.clear();  // past the cut
            EXPECT_EQ(Item(list, i), own.str()) << list << " item " << i;
            texts += own.empty() ? 0 : 1;
        }
    EXPECT_GT(texts, 2000u);
}

// Without Pvinitstringcaches the cached lists are the program's own, whatever
// file is current: the messages, the error names and the program strings
// from the first ask on, any other list from its own first ask.
TEST_F(MessageStrings, ListsLeftToTheirFirstAskAreTheProgramsOwn) {
    pv::messages::detail::BuildStartCachesForTesting();
    const auto own = [&](SInt16 list, SInt16 index) {
        UseResFile(pv::res::ApplicationResFile());
        Str255 s;
        GetIndString(s, list, index);
        UseResFile(ref_);
        return s.str();
    };
    EXPECT_EQ(Program(1), own(10000, 1));
    EXPECT_EQ(Program(1201), own(10004, 1));
    EXPECT_NE(Program(1), "A1");
    for (SInt16 list : {SInt16(145), SInt16(146), SInt16(9999), SInt16(400), SInt16(10002)}) {
        ASSERT_NE(pv::messages::CachedList(list), nullptr) << list;
        for (SInt16 i = 1; i <= 20; ++i) EXPECT_EQ(Item(list, i), own(list, i)) << list << " item " << i;
    }
    EXPECT_NE(Item(145, 8), "L8");
    EXPECT_EQ(Item(9999, 2), " MB");
}

TEST(MessageResources, MessagesBeyondThreeHundredAreServed) {
    Str255 s;
    PVGetIndString(s, 400, 322);
    EXPECT_NE(s.str().find("settings dialog"), std::string::npos) << s.str();
}

TEST(MessageResources, ApplicationTextsAndSeparators) {
    Pvinitstringcaches();
    // Without a number-format resource the separators are the defaults.
    EXPECT_EQ(Nachkommatrennzeichen(), '.');
    EXPECT_EQ(Listentrennzeichen(), ',');
    EXPECT_EQ(Program(538), "\xD2");
    EXPECT_EQ(Program(539), "\xD3");
    EXPECT_EQ(Program(881), "unknown");
    EXPECT_EQ(Program(258), "cm");
    EXPECT_EQ(Program(259), "inch");
    // Every message a built routine reports has a text with its marks.
    for (SInt16 m : {1, 3, 11, 28, 29, 33, 61, 77, 154, 190, 206, 226}) EXPECT_NE(Item(400, m), "") << m;
    const std::string m29 = Item(400, 29);
    EXPECT_EQ(std::count(m29.begin(), m29.end(), '#'), 2);
    EXPECT_NE(Item(181, 1), "");
    EXPECT_NE(Item(181, 2), "");
    StringHandle cancel = GetString(2000);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(PStringView(*cancel), "Cancel");
}
