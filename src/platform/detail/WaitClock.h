// The clock that waits for real time run on: the launch wait of the Apple
// event socket and the toolbox-style delays. Both the time and the pause
// can be replaced (by tests, so that a wait of seconds takes none).
#pragma once

#include <chrono>

namespace pv::waitclock {

using TimePoint = std::chrono::steady_clock::time_point;
using Duration = std::chrono::steady_clock::duration;

struct Clock {
    TimePoint (*now)();
    void (*sleep)(Duration);
};

// The time now and a pause of `d`, on the clock in use.
TimePoint Now();
void Sleep(Duration d);

// Puts `clock` in place and returns the one it replaces; a clock with a nil
// function stands for the steady clock and the thread's sleep.
Clock SetClock(Clock clock);

}  // namespace pv::waitclock
