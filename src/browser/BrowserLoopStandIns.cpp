#include "browser/BrowserLoopStandIns.h"
#include "browser/BrowserIdle.h"
#include "browser/CrashLogMail.h"

#include <atomic>
#include <string>

#include "windows/WindowStandIns.h"

namespace {
std::atomic<SInt32> g_globalthreadidle{0};
}  // namespace

void Globalthreadidle() { ++g_globalthreadidle; }

void Emailcrashlog(const char* logPath) {
    pv::standins::Call call{"Emailcrashlog", nullptr, nullptr, 0, logPath ? std::string(logPath) : std::string(), false};
    pv::standins::RecordCall(std::move(call));
}

namespace pv::browser::standins {
SInt32 GlobalthreadidleCalls() { return g_globalthreadidle; }
void ResetLoopCalls() { g_globalthreadidle = 0; }
}  // namespace pv::browser::standins
