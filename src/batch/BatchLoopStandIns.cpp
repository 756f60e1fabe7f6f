/*
 * Gives three batch window entry points minimal bodies: the idle routine counts its calls in an
 * atomic that a getter and a reset expose, opening sets no window and records the call, adjusting
 * controls does nothing.
 */
#include "batch/BatchLoopStandIns.h"
#include "batch/BatchWatchMode.h"
#include "batch/BatchWindow.h"
#include "batch/BatchWindowClicks.h"

#include <atomic>

#include "windows/WindowStandIns.h"

namespace {
std::atomic<SInt32> g_mehrfachidle{0};
}  // namespace

void Mehrfachidle() { ++g_mehrfachidle; }

void Mehrfachoeffnen(Mfrec*& mf) {
    mf = nullptr;
    pv::standins::RecordCall({"Mehrfachoeffnen", nullptr, nullptr, 0, {}, false});
}

void Adjustcontrolsmehrfach(Mfrec*, DialogRef, bool, EventModifiers) {}

namespace pv::batch::standins {
SInt32 MehrfachidleCalls() { return g_mehrfachidle; }
void ResetLoopCalls() { g_mehrfachidle = 0; }
}  // namespace pv::batch::standins
