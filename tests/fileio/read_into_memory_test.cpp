/*
 * Checks how a file's data is read into one memory block, with its split into chunks, its progress
 * percentages and its outcome when the file is short or missing or memory runs out. Leseplan is
 * tested alone as arithmetic; Dateieinlesen then runs on sandbox files, mostly filled by Muster.
 * The buffer and progress pointers are passed by reference, so tests preset them to nil or to a
 * marker address to see whether a call changed them. A block that comes back belongs to the
 * caller, even after an end-of-file error, and is released with PrvDisposePtr.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "bridges/PrvMemory.h"
#include "fileio/FormatDecision.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "foundation/file_sandbox.h"
#include "platform/memory/MacMemory.h"
#include "records/Globals.h"

namespace {

using pvtest::FileSandbox;
using pv::fileio::detail::Leseplan;
using pv::fileio::detail::Leseschritt;

// Bytes that differ from their neighbours, so a misplaced chunk shows.
std::string Muster(std::size_t n) {
    std::string s(n, '\0');
    // i * 7 alone repeats every 256 bytes, and the chunk size 2,097,152 is a multiple of 256, so
    // swapped chunks would look alike. i / 251 breaks this: one chunk further on it has grown by
    // 8,355 or 8,356, which is 163 or 164 modulo 256.
    for (std::size_t i = 0; i < n; ++i) s[i] = char((i * 7 + i / 251) & 0xFF);
    return s;
}

// Fetches the text by number, so a test can compare with the program's own string instead of a
// copy written out here.
Str255 Programmstring(SInt16 n) {
    Str255 s;
    Stringholen(n, s);
    return s;
}

class ReadIntoMemory : public ::testing::Test {
protected:
    // A failed ASSERT leaves a test at once, perhaps with allocation failures still injected or
    // the script flag set. Resetting them here keeps that from reaching the next test.
    void TearDown() override {
        pv::memory::ClearFailureInjection();
        G_scriptaktiv = false;
        G_scriptfehler = 0;
        G_ScriptResultStr.clear();
    }
    FileSandbox box;
};

// This suite needs no sandbox, and it has its own name because GoogleTest does not allow TEST and
// TEST_F in one suite.
TEST(ReadIntoMemoryPlan, SingleReadUpTo2097151BytesThenChunksWithPercentages) {
    struct Fall {
        SInt32 laenge;
        std::vector<Leseschritt> plan;
    };
    // Each step is a byte count and the percentage reached after it; -1 marks a single read
    // without progress, and length 0 needs no step. For 5,000,000 the divisor is 50,000: 2,097,152
    // gives 41, 4,194,304 gives 83, and the remaining 805,696 bytes end at 100.
    const Fall faelle[] = {
        {0, {}},
        {1, {{1, -1}}},
        {2097151, {{2097151, -1}}},
        {2097152, {{2097152, 100}}},
        {2097153, {{2097152, 100}, {1, 100}}},
        // 4,194,305 / 100 = 41,943: 2,097,152 / 41,943 = 50, then 100 twice.
        {4194305, {{2097152, 50}, {2097152, 100}, {1, 100}}},
        {5000000, {{2097152, 41}, {2097152, 83}, {805696, 100}}},
    };
    for (const Fall& f : faelle) {
        const std::vector<Leseschritt> plan = Leseplan(f.laenge);
        // This has to be fatal, since the loop below indexes the expected plan by the length of
        // the actual one.
        ASSERT_EQ(plan.size(), f.plan.size()) << f.laenge;
        SInt64 summe = 0;
        for (std::size_t i = 0; i < plan.size(); ++i) {
            EXPECT_EQ(plan[i].bytes, f.plan[i].bytes) << f.laenge << " read " << i;
            EXPECT_EQ(plan[i].prozent, f.plan[i].prozent) << f.laenge << " read " << i;
            summe += plan[i].bytes;
        }
        EXPECT_EQ(summe, f.laenge);
    }
    // The largest length still ends at 100 and never passes it.
    const std::vector<Leseschritt> gross = Leseplan(0x7FFFFFFF);
    // Dividing by a hundredth that was rounded down can push the quotient above 100. Here
    // 2,147,483,647 / 21,474,836 is only just over 100 and truncates to 100.
    EXPECT_EQ(gross.back().prozent, 100);
    for (const Leseschritt& s : gross) EXPECT_LE(s.prozent, 100);
}

// Whole files of the edge sizes: data, the zero reserve behind it, the block's
// size, and what the progress record shows at the end.
TEST_F(ReadIntoMemory, EdgeSizesWithProgress) {
    // The sizes lie on both sides of the step from one read to chunks, plus the empty file and a
    // single byte.
    for (SInt32 groesse : {0, 1, 2097151, 2097152, 2097153}) {
        SCOPED_TRACE(groesse);
        const std::string inhalt = Muster(std::size_t(groesse));
        const std::string pfad = box.Path("work/data" + std::to_string(groesse) + ".bin");
        FileSandbox::Write(pfad, inhalt);
        Ptr puffer = nullptr;
        Prozentdialogrec* prozent = nullptr;
        ASSERT_EQ(Dateieinlesen(FileSandbox::Spec(pfad), puffer, groesse, 0, true, prozent), noErr);
        ASSERT_NE(puffer, nullptr);
        ASSERT_NE(prozent, nullptr);
        // The block is larger than the data by the reserve, so even an empty file gets a block
        // that is not nil.
        EXPECT_EQ(GetPtrSize(puffer), Size(groesse) + kPufferreserve);
        EXPECT_EQ(std::string(puffer, std::size_t(groesse)), inhalt);
        const std::string reserve(puffer + groesse, kPufferreserve);
        EXPECT_EQ(reserve, std::string(kPufferreserve, '\0'));
        // A single read reports no percentage, so the record keeps its 0; from 2,097,152 bytes on
        // the last chunk leaves 100.
        EXPECT_EQ(prozent->letzterprozent, groesse > 2097151 ? 100 : 0);
        EXPECT_EQ(prozent->text1, Programmstring(97));
        EXPECT_FALSE(prozent->text1.empty());
        Infodialogloeschen(prozent);
        PrvDisposePtr(&puffer);
    }
}

TEST_F(ReadIntoMemory, TheHeadOfAFileAndAForkShorterThanAsked) {
    const std::string inhalt = Muster(5000);
    const std::string pfad = box.Path("work/head.bin");
    FileSandbox::Write(pfad, inhalt);
    // The marker address is never dereferenced. It must come back unchanged, which shows that a
    // read without progress leaves the caller's pointer alone.
    Prozentdialogrec* unberuehrt = reinterpret_cast<Prozentdialogrec*>(0x1);

    Ptr puffer = nullptr;
    ASSERT_EQ(Dateieinlesen(FileSandbox::Spec(pfad), puffer, 1024, 1, false, unberuehrt), noErr);
    EXPECT_EQ(std::string(puffer, 1024), inhalt.substr(0, 1024));
    // The file's own byte at 1024 is (7168 + 4) & 0xFF = 4, so a zero here proves that reading
    // stopped at the requested length and the reserve follows.
    EXPECT_EQ(puffer[1024], 0);
    EXPECT_EQ(unberuehrt, reinterpret_cast<Prozentdialogrec*>(0x1));
    PrvDisposePtr(&puffer);

    // Asking for more than the fork holds: end of file, the block is there
    // with what could be read.
    ASSERT_EQ(Dateieinlesen(FileSandbox::Spec(pfad), puffer, 6000, 1, false, unberuehrt), eofErr);
    ASSERT_NE(puffer, nullptr);
    EXPECT_EQ(std::string(puffer, 5000), inhalt);
    // The 1,000 bytes that were asked for but not in the file are zero as well, not just the
    // reserve behind them.
    EXPECT_EQ(std::string(puffer + 5000, 1000 + kPufferreserve), std::string(1000 + kPufferreserve, '\0'));
    PrvDisposePtr(&puffer);

    // The same through the chunk loop.
    const std::string pfad2 = box.Path("work/short.bin");
    // The request for 6,291,456 bytes makes three chunks, while the file fills the first and only
    // 10 bytes of the second.
    FileSandbox::Write(pfad2, Muster(2097152 + 10));
    ASSERT_EQ(Dateieinlesen(FileSandbox::Spec(pfad2), puffer, 3 * 2097152, 1, false, unberuehrt), eofErr);
    ASSERT_NE(puffer, nullptr);
    EXPECT_EQ(std::string(puffer, 2097152 + 10), Muster(2097152 + 10));
    PrvDisposePtr(&puffer);
}

TEST_F(ReadIntoMemory, AMissingFileLeavesTheBufferAndSaysSoOnTheConsole) {
    // After a failed open the pointer still holds what the caller put there, so it must not be
    // taken for a block or disposed of.
    Ptr puffer = reinterpret_cast<Ptr>(0x2);
    Prozentdialogrec* prozent = nullptr;
    box.Verbose(true);
    testing::internal::CaptureStderr();
    const OSErr err = Dateieinlesen(FileSandbox::Spec(box.Path("work/missing.png")), puffer, 10, 1, true, prozent);
    const std::string aus = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, fnfErr);
    EXPECT_EQ(puffer, reinterpret_cast<Ptr>(0x2));
    EXPECT_NE(aus.find("PV: Open file of missing.png failed with error -43\n"), std::string::npos) << aus;
    {
        // A name the FSSpec holds only as a stand-in is said
        // whole: a link in another script whose target is gone.
        const std::string name = "\xE6\xB8\xAF\xE3\x81\xAE\xE5\xA4\x9C.png";
        // The link exists but its target does not, so the open fails while the name can still be
        // looked up in the folder.
        ASSERT_EQ(::symlink(box.Path("work/nowhere.png").c_str(), box.Path("work/" + name).c_str()), 0);
        testing::internal::CaptureStderr();
        Ptr p2 = nullptr;
        Prozentdialogrec* prozent2 = nullptr;
        EXPECT_NE(Dateieinlesen(FileSandbox::Spec(box.Path("work/" + name)), p2, 10, 1, true, prozent2), noErr);
        const std::string gesagt = testing::internal::GetCapturedStderr();
        EXPECT_NE(gesagt.find("PV: Open file of " + name + " failed with error"), std::string::npos) << gesagt;
        PrvDisposePtr(&p2);
    }
    // Open mode 1 makes no progress record.
    EXPECT_EQ(prozent, nullptr);

    // With the verbose setting off, the same failure prints nothing.
    box.Verbose(false);
    testing::internal::CaptureStderr();
    Dateieinlesen(FileSandbox::Spec(box.Path("work/missing.png")), puffer, 10, 1, false, prozent);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// No block: the result is still 0, the buffer nil, no alert; a running
// script learns that memory ran out. Lengths whose block would pass 2 GiB are
// never allocated at all.
TEST_F(ReadIntoMemory, MemoryShortIsSilentAndNeverAllocatesHugeBlocks) {
    const std::string pfad = box.Path("work/small.bin");
    FileSandbox::Write(pfad, "0123456789");
    Prozentdialogrec* prozent = nullptr;

    for (bool skript : {false, true}) {
        G_scriptaktiv = skript;
        G_scriptfehler = 0;
        Ptr puffer = reinterpret_cast<Ptr>(0x3);
        // With 0 the very next allocation fails, which is the block for the file's data.
        pv::memory::InjectAllocationFailureAfter(0);
        testing::internal::CaptureStderr();
        EXPECT_EQ(Dateieinlesen(FileSandbox::Spec(pfad), puffer, 10, 0, false, prozent), noErr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        pv::memory::ClearFailureInjection();
        // Since the result is noErr, nil is the only sign a caller outside a script gets. Callers
        // must therefore test the pointer as well as the result.
        EXPECT_EQ(puffer, nullptr);
        EXPECT_EQ(G_scriptfehler, skript ? memFullErr : 0);
    }
    G_scriptaktiv = false;

    Ptr puffer = reinterpret_cast<Ptr>(0x3);
    // 0x7FFFFFFF plus the reserve would pass the 2 GiB limit, so this ends like a failed
    // allocation, although the file has only 10 bytes.
    EXPECT_EQ(Dateieinlesen(FileSandbox::Spec(pfad), puffer, 0x7FFFFFFF, 1, false, prozent), noErr);
    EXPECT_EQ(puffer, nullptr);
    puffer = reinterpret_cast<Ptr>(0x3);
    // A negative length is refused as a bad parameter before the buffer pointer is touched, unlike
    // the oversized length, which sets it to nil.
    EXPECT_EQ(Dateieinlesen(FileSandbox::Spec(pfad), puffer, -1, 1, false, prozent), paramErr);
    EXPECT_EQ(puffer, reinterpret_cast<Ptr>(0x3));
}

}  // namespace
