// Snapshots and overrides of the preference record: what Settings() gives
// on a thread, nesting, and that the global record is never written.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"

namespace {

using pv::prefs::Settings;
using pv::prefs::SettingsOverride;
using pv::prefs::SettingsSnapshot;

// Keeps the global record as it was before the test.
class SettingsSnapshotTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = *G_origingParameterPtr; }
    void TearDown() override { *G_origingParameterPtr = saved_; }
    Parameterrec& Global() { return *G_origingParameterPtr; }

private:
    Parameterrec saved_{};
};

TEST_F(SettingsSnapshotTest, WithoutSnapshotSettingsAreTheGlobalRecord) {
    Global().Openbmp1516bit = 2;
    EXPECT_EQ(&Settings(), G_origingParameterPtr);
    Global().Openbmp1516bit = 1;
    EXPECT_EQ(Settings().Openbmp1516bit, 1);
}

TEST_F(SettingsSnapshotTest, SnapshotKeepsItsValuesWhileTheGlobalRecordChanges) {
    Global().Openbmp1516bit = 2;
    Global().Miscverboseconsole = 0;
    {
        const SettingsSnapshot snapshot;
        Global().Openbmp1516bit = 1;
        Global().Miscverboseconsole = 1;
        EXPECT_EQ(Settings().Openbmp1516bit, 2);
        EXPECT_EQ(Settings().Miscverboseconsole, 0);
        {
            // A nested snapshot copies the enclosing one, not the global record.
            const SettingsSnapshot inner;
            EXPECT_EQ(Settings().Openbmp1516bit, 2);
        }
        EXPECT_EQ(&Settings(), &snapshot.Record());
    }
    EXPECT_EQ(Settings().Openbmp1516bit, 1);
}

TEST_F(SettingsSnapshotTest, OverridesApplyForTheirLifeAndNeverWriteTheGlobalRecord) {
    Global().Savegifminimize = 1;
    Global().Savetiffexif = 1;
    {
        const SettingsOverride noMinimize([](Parameterrec& p) { p.Savegifminimize = 0; });
        EXPECT_EQ(Settings().Savegifminimize, 0);
        // Without a snapshot the other fields follow the global record.
        Global().Savetiffexif = 0;
        EXPECT_EQ(Settings().Savetiffexif, 0);
        Global().Savetiffexif = 1;
        {
            // A snapshot taken under an override keeps the override ...
            const SettingsSnapshot snapshot;
            EXPECT_EQ(Settings().Savegifminimize, 0);
            EXPECT_EQ(Settings().Savetiffexif, 1);
            {
                // ... and an override inside a snapshot changes a copy of it.
                const SettingsOverride noExif([](Parameterrec& p) { p.Savetiffexif = 0; });
                Global().Savetiffexif = 7;
                EXPECT_EQ(Settings().Savetiffexif, 0);
                EXPECT_EQ(Settings().Savegifminimize, 0);
            }
            EXPECT_EQ(Settings().Savetiffexif, 1);
            EXPECT_EQ(snapshot.Record().Savetiffexif, 1);
        }
        EXPECT_EQ(Settings().Savetiffexif, 7);
        EXPECT_EQ(Global().Savegifminimize, 1);
    }
    EXPECT_EQ(Settings().Savegifminimize, 1);
    EXPECT_EQ(&Settings(), G_origingParameterPtr);
}

// A task on another thread with a snapshot handed over from this one sees
// that snapshot while this thread changes the global record; this thread's
// own snapshots and overrides do not reach the other thread.
TEST_F(SettingsSnapshotTest, SnapshotsBelongToTheirThread) {
    Global().Opengifenlargeframes = 1;
    const SettingsSnapshot handedOver;
    const SettingsOverride here([](Parameterrec& p) { p.Opengifenlargeframes = 5; });
    std::atomic<int> step{0};
    int seenBefore = -1, seenAfter = -1, seenWithoutSnapshot = -1;
    std::thread task([&] {
        seenWithoutSnapshot = Settings().Opengifenlargeframes;
        const SettingsSnapshot own(handedOver.Record());
        seenBefore = Settings().Opengifenlargeframes;
        step = 1;
        while (step.load() != 2) std::this_thread::yield();
        seenAfter = Settings().Opengifenlargeframes;
    });
    while (step.load() != 1) std::this_thread::yield();
    Global().Opengifenlargeframes = 0;
    step = 2;
    task.join();
    EXPECT_EQ(seenWithoutSnapshot, 1);
    EXPECT_EQ(seenBefore, 1);
    EXPECT_EQ(seenAfter, 1);
    EXPECT_EQ(Settings().Opengifenlargeframes, 5);
}

}  // namespace
