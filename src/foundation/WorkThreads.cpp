/*
 * Picks the thread count from three sources in falling priority: the number set by the program,
 * the environment variable, the processors.
 */
#include "foundation/WorkThreads.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

namespace pv::threads {

namespace {

std::atomic<int> g_gesetzt{0};

int WorkThreadsVonUmgebung() {
    const char* wert = std::getenv("PIXVANE_THREADS");
    if (!wert || !*wert) return 0;
    char* ende = nullptr;
    const long n = std::strtol(wert, &ende, 10);
    // The whole text must be a number of at least 1: "8" gives 8, "200" is cut to 64, "8x" and "0"
    // count as not set.
    if (*ende != '\0' || n < 1) return 0;
    return int(std::min<long>(n, 64));
}

int WorkThreadsProzessoren() {
    cpu_set_t menge;
    CPU_ZERO(&menge);
    if (sched_getaffinity(0, sizeof menge, &menge) == 0 && CPU_COUNT(&menge) > 0) return CPU_COUNT(&menge);
    return std::max(1, int(std::thread::hardware_concurrency()));
}

}  // namespace

int Arbeitsthreads() {
    if (const int n = g_gesetzt.load(std::memory_order_relaxed); n > 0) return n;
    // Read once, on the first call that gets here; later changes to the environment have no
    // effect.
    static const int vonumgebung = WorkThreadsVonUmgebung();
    if (vonumgebung > 0) return vonumgebung;
    return std::clamp(WorkThreadsProzessoren(), 1, 64);
}

void Arbeitsthreadssetzen(int anzahl) { g_gesetzt.store(std::clamp(anzahl, 0, 64), std::memory_order_relaxed); }

}  // namespace pv::threads
