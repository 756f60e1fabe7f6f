/*
 * Checks how Inlisteergaenzen puts files and folders into the waiting list, which lives in two
 * globals: the block G_inhdl and the entry count G_inanz. The fixture swaps in an empty 40-entry
 * block before a test and puts the saved globals back afterwards. Tests insert through Add, then
 * read the result back as names and kinds with Order, field by field with Entry, or as capacity
 * with Room.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/InputQueue.h"
#include "platform/memory/MacMemory.h"
#include "records/Globals.h"

namespace {

const OSType kBlanks = FourCC("    ");

// A queue made as the shell makes it at start-up: room for 40 entries, none used.
class InputQueue : public testing::Test {
protected:
    void SetUp() override {
        savedHandle_ = G_inhdl;
        savedCount_ = G_inanz;
        G_inhdl = NewHandle(kInlisteStartplaetze * Size(sizeof(Inlisteeintrag)));
        // A fatal failure here skips the test body, but TearDown still runs, which is why it
        // checks G_inhdl before disposing it.
        ASSERT_NE(G_inhdl, nullptr);
        G_inanz = 0;
    }
    void TearDown() override {
        pv::memory::ClearFailureInjection();
        if (G_inhdl) DisposeHandle(G_inhdl);
        G_inhdl = savedHandle_;
        G_inanz = savedCount_;
    }

    static void Add(const char* name, SInt32 kind, OSType eventType = kBlanks) {
        FSSpec spec;
        spec.vRefNum = -100;
        spec.parID = 42;
        spec.name = name;
        Inlisteergaenzen(spec, kind, eventType);
    }
    // The reference points into the relocatable block, so it must not be kept across an Add, which
    // may resize the block. The index is not checked.
    static const Inlisteeintrag& Entry(int i) { return reinterpret_cast<const Inlisteeintrag*>(*G_inhdl)[i]; }
    // "name/kind" of every entry in order.
    static std::vector<std::string> Order() {
        std::vector<std::string> names;
        for (int i = 0; i < G_inanz; ++i) names.push_back(Entry(i).file.name.str() + "/" + std::to_string(Entry(i).kind));
        return names;
    }
    static SInt32 Room() { return SInt32(GetHandleSize(G_inhdl) / Size(sizeof(Inlisteeintrag))); }

private:
    Handle savedHandle_ = nullptr;
    SInt32 savedCount_ = 0;
};

using Names = std::vector<std::string>;

TEST_F(InputQueue, FilesJoinInNameOrder) {
    Add("b", 1);
    Add("a", 1);
    Add("c", 1);
    EXPECT_EQ(Order(), (Names{"a/1", "b/1", "c/1"}));
}

// The comparison ignores case, so the second file ties with the first and goes in front of it. The
// event types show that an entry moves as a whole.
TEST_F(InputQueue, AnEqualNameGoesBeforeTheOneWaiting) {
    Add("a.jpg", 1, FourCC("JPEG"));
    Add("A.jpg", 1, FourCC("TIFF"));
    ASSERT_EQ(G_inanz, 2);
    EXPECT_EQ(Entry(0).file.name, "A.jpg");
    EXPECT_EQ(Entry(0).eventType, FourCC("TIFF"));
    EXPECT_EQ(Entry(1).file.name, "a.jpg");
    EXPECT_EQ(Entry(1).eventType, FourCC("JPEG"));
    // Diacritical marks are ignored too: \x8E is e with acute in Mac Roman.
    Add("\x8E", 1);
    Add("e", 1);
    EXPECT_EQ(Order(), (Names{"A.jpg/1", "a.jpg/1", "e/1", "\x8E/1"}));
}

TEST_F(InputQueue, FoldersKeepTheirArrivalOrder) {
    Add("m", 1);
    Add("z", 2);
    Add("b", 2);  // a folder never moves ahead
    Add("a", 1);  // a file that sorts first overtakes everything
    Add("n", 1);  // stops at the folder "z" (the scan looks at folders too)
    Add("zz", 1);
    // Sorted by name this would land before "z", but with kind 7 it goes to the end.
    Add("weird", 7);
    EXPECT_EQ(Order(), (Names{"a/1", "m/1", "n/1", "z/2", "b/2", "zz/1", "weird/7"}));
    EXPECT_EQ(Entry(0).file.vRefNum, -100);
    EXPECT_EQ(Entry(0).file.parID, 42);
    EXPECT_EQ(Entry(0).eventType, kBlanks);
}

TEST_F(InputQueue, GrowsByExactlyOneEntryWhenFull) {
    for (int i = 0; i < 40; ++i) Add(("f" + std::to_string(100 + i)).c_str(), 1);
    EXPECT_EQ(G_inanz, 40);
    EXPECT_EQ(Room(), 40);
    Add("f999", 1);
    EXPECT_EQ(G_inanz, 41);
    EXPECT_EQ(Room(), 41);
    // f000 sorts before f100, so it takes index 0 and pushes f999 from index 40 to 41.
    Add("f000", 1);
    EXPECT_EQ(Room(), 42);
    EXPECT_EQ(Entry(0).file.name, "f000");
    EXPECT_EQ(Entry(41).file.name, "f999");
}

TEST_F(InputQueue, AMemoryErrorDropsTheEntryWithOneReport) {
    for (int i = 0; i < 40; ++i) Add(("f" + std::to_string(100 + i)).c_str(), 1);
    testing::internal::CaptureStderr();
    pv::memory::InjectAllocationFailureAfter(0);
    Add("a", 1);
    pv::memory::ClearFailureInjection();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(G_inanz, 40);
    EXPECT_EQ(Room(), 40);
    // "a" would have sorted first, so f100 at the front shows that nothing was shifted when the
    // growth failed.
    EXPECT_EQ(Entry(0).file.name, "f100");
    EXPECT_NE(err.find("An error occurred: -108."), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

TEST_F(InputQueue, ACountBeyondTheHandleIsNotTrusted) {
    G_inanz = 1000;
    Add("x", 1);
    // The count of 1000 is cut to the 40 entries that fit the block, then the new one makes 41.
    EXPECT_EQ(G_inanz, 41);
    EXPECT_EQ(Room(), 41);
}

}  // namespace
