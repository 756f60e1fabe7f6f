#include "prefs/ScriptsMenu.h"

#include "platform/ui/Menus.h"
#include "foundation/StandInCallLog.h"

namespace {
void Record(const char* routine, SInt32 number = 0) {
    pv::standins::RecordCall(pv::standins::Call{routine, nullptr, nullptr, number, {}, false});
}
}  // namespace

void Refreshscripts() { Record("Refreshscripts"); }

