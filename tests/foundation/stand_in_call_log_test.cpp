// The stand-ins' call log: nothing is kept (or allocated) without a log that
// a test installed, logs nest in either order of ending, and threads may
// record into one log at once.
#include <gtest/gtest.h>

#include <malloc.h>

#include <string>
#include <thread>
#include <vector>

#include "fileio/ContentRecognition.h"
#include "fileio/open_test_support.h"
#include "foundation/StandInCallLog.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

using pv::standins::Calls;
using pv::standins::RecordCall;
using pv::standins::ScopedCallLog;

// The heap in use: small blocks and the mapped large ones.
std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

std::vector<std::string> Routines(const ScopedCallLog& log) {
    std::vector<std::string> names;
    for (const auto& c : log.Calls()) names.push_back(c.routine);
    return names;
}

TEST(StandInCallLog, KeepsCallsOnlyWhileALogIsInstalledAndLogsNest) {
    EXPECT_FALSE(pv::standins::Recording());
    RecordCall("Lost");
    RecordCall(pv::standins::Call{"AlsoLost", nullptr, nullptr, 1, "text", false});
    EXPECT_TRUE(Calls().empty());
    {
        ScopedCallLog outer;
        EXPECT_TRUE(outer.Calls().empty()) << "a new log starts empty";
        EXPECT_TRUE(pv::standins::Recording());
        RecordCall("First", nullptr, nullptr, 7, "note");
        {
            ScopedCallLog inner;
            RecordCall("Inner");
            EXPECT_EQ(Routines(inner), std::vector<std::string>{"Inner"});
            EXPECT_EQ(&Calls(), &inner.Calls()) << "the newest log collects";
        }
        RecordCall("Second");
        EXPECT_EQ(Routines(outer), (std::vector<std::string>{"First", "Second"}));
        EXPECT_EQ(outer.Calls()[0].number, 7);
        EXPECT_EQ(outer.Calls()[0].text, "note");
        pv::standins::ClearCalls();
        EXPECT_TRUE(outer.Calls().empty());
    }
    EXPECT_FALSE(pv::standins::Recording());

    // A log that ends before a newer one leaves the chain intact.
    auto* first = new ScopedCallLog;
    ScopedCallLog second;
    delete first;
    RecordCall("Kept");
    EXPECT_EQ(Routines(second), std::vector<std::string>{"Kept"});
}

TEST(StandInCallLog, ThreadsRecordIntoOneLogAtOnce) {
    ScopedCallLog log;
    constexpr int kThreads = 4, kCalls = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kCalls; ++i) RecordCall("Threaded", nullptr, nullptr, t * kCalls + i);
        });
    for (auto& t : threads) t.join();
    ASSERT_EQ(log.Calls().size(), std::size_t(kThreads * kCalls));
    std::vector<bool> seen(kThreads * kCalls);
    for (const auto& c : log.Calls()) seen[std::size_t(c.number)] = true;
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_TRUE(seen[i]) << i;
}

// Recognising a file that no reader takes asks every reader of the trial
// order, many of them stand-ins. Without a log none of them leaves anything
// behind: the heap in use stays where it was however often it runs.
TEST(StandInCallLog, RecognisingAnUnrecognisedFileKeepsNothingWithoutALog) {
    const Parameterrec saved = *G_origingParameterPtr;
    G_origingParameterPtr->Openonlyclearformats = 0;
    G_origingParameterPtr->Miscverboseconsole = 0;
    G_messagenormal = false;
    std::string bytes(4096, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 7919 + 13) % 251 + 3);
    Bildrec* bild = nullptr;
    Initbildptr(bild);
    ASSERT_NE(bild, nullptr);
    auto recognise = [&] {
        opentest::Eingabe e(bytes);
        FSSpec datei;
        datei.name = Str63("unknown.xyz");
        bool merker = false, typbehalten = false;
        Prozentdialogrec* prozent = nullptr;
        return Formatdurchprobieren(bild, e.Puffer(), e.Laenge(), datei, 0, merker, 1, prozent, typbehalten, false,
                                    0, 0, nullptr, false, nullptr);
    };

    testing::internal::CaptureStderr();
    std::size_t asked = 0;
    {
        ScopedCallLog log;  // with a log the stand-ins do record their calls
        EXPECT_FALSE(recognise());
        asked = log.Calls().size();
    }
    EXPECT_FALSE(recognise());  // warm: first-use caches are made by now
    const std::size_t before = HeapInUse();
    constexpr int kRuns = 30;
    for (int i = 0; i < kRuns; ++i) EXPECT_FALSE(recognise());
    const std::size_t after = HeapInUse();
    testing::internal::GetCapturedStderr();

    // Fewer stand-ins remain as readers are written; once none is reached
    // there is nothing left for a log to keep.
    EXPECT_TRUE(Calls().empty());
    // Kept records would take at least a Call each (asked x kRuns of them).
    if (asked > 0) EXPECT_LT(after > before ? after - before : 0, asked * sizeof(pv::standins::Call) / 4);

    Fensterinhaltloeschen(bild);
    *G_origingParameterPtr = saved;
    G_messagenormal = true;
}

}  // namespace
