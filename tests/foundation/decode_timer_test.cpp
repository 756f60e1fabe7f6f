// The decode stopwatch: elapsed ticks turn into milliseconds.
#include <gtest/gtest.h>

#include "foundation/DecodeTimer.h"
#include "platform/ui/Events.h"
#include "records/Bildrec.h"

namespace {

// Stops a stopwatch that was started `ticks` ago. The start is set back
// rather than waited for; a tick that passes in between is retried.
SInt32 StoppedAfter(UInt32 ticks) {
    Bildrec bild;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const UInt32 now = TickCount();
        bild.Dekodierzeit = SInt32(now - ticks);  // wraps like the counter
        Zaehler_stoppen(&bild);
        if (TickCount() == now) return bild.Dekodierzeit;
    }
    ADD_FAILURE() << "the tick counter did not stand still";
    return -1;
}

TEST(DecodeTimer, ElapsedTicksBecomeMilliseconds) {
    struct Case {
        UInt32 ticks;
        SInt32 ms;
    };
    const Case cases[] = {
        {0, 0}, {1, 16}, {59, 983}, {60, 1000}, {90, 1500}, {3600, 60000},
        // After a very long run the result is capped, never negative.
        {0xFFFFFFF0u, INT32_MAX},
    };
    for (const Case& c : cases) EXPECT_EQ(StoppedAfter(c.ticks), c.ms) << c.ticks << " ticks";
}

TEST(DecodeTimer, StartStoresTheTickCount) {
    Bildrec bild;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const UInt32 before = TickCount();
        Zaehler_starten(&bild);
        if (TickCount() == before) {
            EXPECT_EQ(UInt32(bild.Dekodierzeit), before);
            break;
        }
    }
    Zaehler_starten(nullptr);  // nothing for nil
    Zaehler_stoppen(nullptr);
}

}  // namespace
