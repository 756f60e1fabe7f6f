// Scrap Manager: flavours by type, the stale reference after clearing, the
// argument checks and the old single-scrap calls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/memory/MacMemory.h"
#include "platform/ui/Scrap.h"

namespace {

// The scrap is shared by the whole process, so it is reset on both sides of each test. The count
// of 0 expected after the refused puts relies on that empty start.
class Scrap : public ::testing::Test {
protected:
    void SetUp() override { pv::ui::detail::ResetScrap(); }
    void TearDown() override { pv::ui::detail::ResetScrap(); }
    // Asks for the reference anew on each call, because one kept across ClearCurrentScrap goes
    // stale. The check is an EXPECT since ASSERT cannot be used in a function that returns a
    // value.
    static ScrapRef Current() {
        ScrapRef s = nullptr;
        EXPECT_EQ(GetCurrentScrap(&s), noErr);
        return s;
    }
    // n goes in as the room in buf (64) and comes back as the number of bytes delivered, which
    // sets the length of the string. A missing flavour must therefore bring n back as 0, or the
    // result would be 64 zero bytes and not "".
    static std::string Data(ScrapFlavorType type, OSStatus* err = nullptr) {
        char buf[64] = {};
        Size n = sizeof buf;
        const OSStatus e = GetScrapFlavorData(Current(), type, &n, buf);
        if (err) *err = e;
        return std::string(buf, size_t(n));
    }
};

TEST_F(Scrap, FlavoursAreKeptByTypeInTheOrderPut) {
    ScrapRef s = Current();
    ASSERT_EQ(PutScrapFlavor(s, kScrapFlavorTypeText, kScrapFlavorMaskNone, 5, "hello"), noErr);
    ASSERT_EQ(PutScrapFlavor(s, kScrapFlavorTypePicture, kScrapFlavorMaskSenderOnly, 3, "pic"), noErr);
    // A nil pointer is accepted here because the size is 0; with a size of 4 the same pointer
    // gives nilScrapFlavorDataErr.
    ASSERT_EQ(PutScrapFlavor(s, kScrapFlavorTypePDF, kScrapFlavorMaskNone, 0, nullptr), noErr);
    // Putting a flavour again replaces it in place.
    ASSERT_EQ(PutScrapFlavor(s, kScrapFlavorTypeText, kScrapFlavorMaskNone, 3, "bye"), noErr);

    UInt32 count = 0;
    ASSERT_EQ(GetScrapFlavorCount(s, &count), noErr);
    EXPECT_EQ(count, 3u);
    ScrapFlavorInfo info[4];
    // room is the capacity on the way in and the number of entries filled on the way out, so 4
    // becomes 3.
    UInt32 room = 4;
    ASSERT_EQ(GetScrapFlavorInfoList(s, &room, info), noErr);
    ASSERT_EQ(room, 3u);
    EXPECT_EQ(info[0].flavorType, kScrapFlavorTypeText);
    EXPECT_EQ(info[1].flavorType, kScrapFlavorTypePicture);
    EXPECT_EQ(info[1].flavorFlags, ScrapFlavorFlags(kScrapFlavorMaskSenderOnly));
    EXPECT_EQ(info[2].flavorType, kScrapFlavorTypePDF);
    room = 1;  // a short list gets the first entries
    ASSERT_EQ(GetScrapFlavorInfoList(s, &room, info), noErr);
    EXPECT_EQ(room, 1u);

    // Starts at a value no flavour can have, so the 3 must come from the call. It is the length of
    // "bye", not of the replaced "hello".
    Size size = -1;
    ASSERT_EQ(GetScrapFlavorSize(s, kScrapFlavorTypeText, &size), noErr);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(Data(kScrapFlavorTypeText), "bye");
    ASSERT_EQ(GetScrapFlavorSize(s, kScrapFlavorTypePDF, &size), noErr);
    EXPECT_EQ(size, 0);

    // A short buffer gets the start of the data.
    char two[2];
    // n comes back as the 2 bytes copied, not the 3 that "pic" holds. No terminator is written, so
    // the string below is built with an explicit length.
    Size n = 2;
    ASSERT_EQ(GetScrapFlavorData(s, kScrapFlavorTypePicture, &n, two), noErr);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(std::string(two, 2), "pi");
}

TEST_F(Scrap, MissingFlavourAnswersNoTypeErr) {
    ScrapRef s = Current();
    Size size = 99;
    EXPECT_EQ(GetScrapFlavorSize(s, FourCC("TIFF"), &size), noTypeErr);
    OSStatus err = noErr;
    EXPECT_EQ(Data(kScrapFlavorTypeUnicode, &err), "");
    EXPECT_EQ(err, noTypeErr);
    ScrapFlavorFlags flags;
    EXPECT_EQ(GetScrapFlavorFlags(s, kScrapFlavorTypeText, &flags), noTypeErr);
}

TEST_F(Scrap, ClearingMakesANewScrapAndOldReferencesStale) {
    ScrapRef before = Current();
    ASSERT_EQ(PutScrapFlavor(before, kScrapFlavorTypeText, 0, 2, "hi"), noErr);
    // Read after the put and just before the clear, so the difference of 1 belongs to
    // ClearCurrentScrap alone.
    const UInt32 generation = pv::ui::detail::ScrapGeneration();
    ASSERT_EQ(ClearCurrentScrap(), noErr);
    EXPECT_EQ(pv::ui::detail::ScrapGeneration(), generation + 1);
    ScrapRef after = Current();
    EXPECT_NE(before, after);
    UInt32 count = 9;
    EXPECT_EQ(GetScrapFlavorCount(after, &count), noErr);
    EXPECT_EQ(count, 0u);
    Size size;
    EXPECT_EQ(GetScrapFlavorSize(before, kScrapFlavorTypeText, &size), badScrapRefErr);
    // Writing through the stale reference is refused as well as reading, so it cannot slip data
    // into the new scrap.
    EXPECT_EQ(PutScrapFlavor(before, kScrapFlavorTypeText, 0, 2, "hi"), badScrapRefErr);
    // The nil reference always means the current scrap.
    EXPECT_EQ(PutScrapFlavor(kScrapRefNone, kScrapFlavorTypeText, 0, 2, "ok"), noErr);
    EXPECT_EQ(Data(kScrapFlavorTypeText), "ok");
}

TEST_F(Scrap, BadArgumentsAreRefused) {
    ScrapRef s = Current();
    struct Case {
        const char* what;
        OSStatus got;
        OSStatus want;
    };
    // Both values state room for output and must not be 0: the nil destination and nil list cases
    // below are about a missing buffer for data that was asked for.
    Size size = 4;
    UInt32 count = 2;
    // The calls run here, in the order written, while the array is filled; the loop below only
    // compares results. All the puts are refused, so no text flavour exists when the nil outputs
    // are tried: paramErr instead of noTypeErr shows that the pointers are checked before the
    // flavour is looked up.
    const Case cases[] = {
        {"nil output of GetCurrentScrap", GetCurrentScrap(nullptr), paramErr},
        {"type 0", PutScrapFlavor(s, 0, 0, 1, "x"), illegalScrapFlavorTypeErr},
        {"negative size", PutScrapFlavor(s, kScrapFlavorTypeText, 0, -1, "x"), illegalScrapFlavorSizeErr},
        {"nil data with a size", PutScrapFlavor(s, kScrapFlavorTypeText, 0, 4, nullptr), nilScrapFlavorDataErr},
        {"unknown flag bits", PutScrapFlavor(s, kScrapFlavorTypeText, 0x100, 1, "x"), illegalScrapFlavorFlagsErr},
        {"nil size output", GetScrapFlavorSize(s, kScrapFlavorTypeText, nullptr), paramErr},
        {"nil destination with room", GetScrapFlavorData(s, kScrapFlavorTypeText, &size, nullptr), paramErr},
        {"nil count", GetScrapFlavorCount(s, nullptr), paramErr},
        {"nil info list with room", GetScrapFlavorInfoList(s, &count, nullptr), paramErr},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    UInt32 flavours = 9;
    ASSERT_EQ(GetScrapFlavorCount(s, &flavours), noErr);
    EXPECT_EQ(flavours, 0u) << "a refused put must leave nothing behind";
}

TEST_F(Scrap, OldCallsWorkOnTheCurrentScrap) {
    EXPECT_EQ(ZeroScrap(), noErr);
    EXPECT_EQ(PutScrap(5, FourCC("TEXT"), "words"), noErr);
    // Starts empty so that GetScrap has to grow it to the 5 bytes of the text. Growing may move
    // the block, so *h is read only after the call.
    Handle h = NewHandle(0);
    ASSERT_NE(h, nullptr);
    long offset = -1;
    EXPECT_EQ(GetScrap(h, FourCC("TEXT"), &offset), 5);
    EXPECT_EQ(offset, 0);
    // Stops the test on a wrong size, as the memcmp below reads 5 bytes from the block.
    ASSERT_EQ(GetHandleSize(h), 5);
    EXPECT_EQ(std::memcmp(*h, "words", 5), 0);
    // One return value carries both outcomes: a length when the flavour exists, a negative error
    // code when it does not.
    EXPECT_EQ(GetScrap(h, FourCC("PICT"), &offset), noTypeErr);
    EXPECT_EQ(GetScrap(nullptr, FourCC("TEXT"), nullptr), 5) << "a nil handle asks only for the length";
    DisposeHandle(h);
}

}  // namespace
