// Stand-in for the browser's idle step (see BrowserIdle.h).
#include "browser/BrowserIdle.h"

namespace {
SInt32 g_idleCalls = 0;
}  // namespace

void Idlebrowser() { ++g_idleCalls; }

namespace pv::browser::standins {
SInt32 IdlebrowserCalls() { return g_idleCalls; }
void ResetIdlebrowserCalls() { g_idleCalls = 0; }
}  // namespace pv::browser::standins
