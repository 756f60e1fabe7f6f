// A stand-in for the clock that real-time waits run on
// (platform/detail/WaitClock.h): while it lives, time stands still except
// when a wait sleeps, and a sleep only moves the time on, so a wait of
// seconds ends at once and Elapsed() says exactly how long it waited.
#pragma once

#include <atomic>
#include <chrono>

#include "platform/detail/WaitClock.h"

namespace pvtest {

class FakeWaitClock {
public:
    FakeWaitClock() {
        Slept().store(0);
        previous_ = pv::waitclock::SetClock({&Now, &Sleep});
    }
    ~FakeWaitClock() { pv::waitclock::SetClock(previous_); }
    FakeWaitClock(const FakeWaitClock&) = delete;
    FakeWaitClock& operator=(const FakeWaitClock&) = delete;

    // The time slept since the clock was put in place.
    static pv::waitclock::Duration Elapsed() { return pv::waitclock::Duration(Slept().load()); }

private:
    static std::atomic<pv::waitclock::Duration::rep>& Slept() {
        static std::atomic<pv::waitclock::Duration::rep> slept{0};
        return slept;
    }
    static pv::waitclock::TimePoint Now() { return pv::waitclock::TimePoint() + std::chrono::hours(1) + Elapsed(); }
    static void Sleep(pv::waitclock::Duration d) {
        if (d.count() > 0) Slept().fetch_add(d.count());
    }

    pv::waitclock::Clock previous_{};
};

}  // namespace pvtest
