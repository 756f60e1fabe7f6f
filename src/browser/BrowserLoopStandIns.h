// Stand-ins for the browser routines that the main event loop calls. The
// browser's own issue replaces them with the real routines of the same names.
// The routines run in every pass of the loop only count their calls (a log
// entry per pass would grow without end while the application runs); the
// others record each call (windows/WindowStandIns.h).
#pragma once

#include "platform/MacTypes.h"

// Collects the finished preview tasks of all browsers (none run yet).
void Globalthreadidle();
// Offers the newest crash log to be sent by e-mail. No mail service is
// reached from here yet: the call is recorded and nothing is sent.
void Emailcrashlog(const char* logPath);

namespace pv::browser::standins {
SInt32 GlobalthreadidleCalls();  // since the last reset (tests)
void ResetLoopCalls();
}  // namespace pv::browser::standins
