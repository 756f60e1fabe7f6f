// Test-facing counters of the browser's idle stand-in (Globalthreadidle,
// browser/BrowserIdle.h).
#pragma once

#include "platform/MacTypes.h"

namespace pv::browser::standins {
SInt32 GlobalthreadidleCalls();  // since the last reset (tests)
void ResetLoopCalls();
}  // namespace pv::browser::standins
