#include "prefs/ScriptsMenu.h"

#include "platform/ui/Menus.h"
#include "foundation/StandInCallLog.h"

SInt16 G_actionmenuoffset = 0;

namespace {
constexpr MenuID kScriptsMenu = 157;
void Record(const char* routine, SInt32 number = 0) {
    pv::standins::RecordCall(pv::standins::Call{routine, nullptr, nullptr, number, {}, false});
}
}  // namespace

void Refreshscripts() { Record("Refreshscripts"); }

void Refreshactions() { Record("Refreshactions"); }

void Skriptmenuergaenzen(bool optionKeyHeld) {
    Record("Skriptmenuergaenzen", optionKeyHeld ? 1 : 0);
    G_actionmenuoffset = SInt16(CountMenuItems(GetMenuHandle(kScriptsMenu)));
}
