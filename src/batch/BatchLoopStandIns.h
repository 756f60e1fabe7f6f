// Test-facing counters of the batch window's stand-ins (BatchLoopStandIns.cpp):
// the per-pass idle routine (batch/BatchWatchMode.h) only counts its calls.
#pragma once

#include "platform/MacTypes.h"

namespace pv::batch::standins {
SInt32 MehrfachidleCalls();
void ResetLoopCalls();
}  // namespace pv::batch::standins
