/*
 * Sends Now and Sleep through two atomic function pointers, which start at the real clock and
 * which SetClock swaps.
 */
#include "platform/detail/WaitClock.h"

#include <atomic>
#include <thread>

namespace pv::waitclock {

namespace {

TimePoint SteadyNow() { return std::chrono::steady_clock::now(); }
void ThreadSleep(Duration d) { std::this_thread::sleep_for(d); }

std::atomic<TimePoint (*)()> g_now{&SteadyNow};
std::atomic<void (*)(Duration)> g_sleep{&ThreadSleep};

}  // namespace

TimePoint Now() { return g_now.load()(); }
void Sleep(Duration d) { g_sleep.load()(d); }

Clock SetClock(Clock clock) {
    // Nil is replaced before it is stored, so Now and Sleep can call without a check.
    const Clock before{g_now.exchange(clock.now ? clock.now : &SteadyNow),
                       g_sleep.exchange(clock.sleep ? clock.sleep : &ThreadSleep)};
    return before;
}

}  // namespace pv::waitclock
