/*
 * Each routine here only logs its own name through one shared helper, with the flag as the number
 * for the one that takes it.
 */
#include "prefs/FilterMenus.h"
#include "prefs/PluginLists.h"
#include "prefs/ScriptsMenu.h"

#include "foundation/StandInCallLog.h"

namespace {
void Record(const char* routine, SInt32 number = 0) {
    pv::standins::RecordCall({routine, nullptr, nullptr, number, {}, false});
}
}  // namespace

void Extensionseinlesen(SInt32 flag) { Record("Extensionseinlesen", flag); }
void Scriptseinlesen() { Record("Scriptseinlesen"); }
void Extensionsfreigeben() { Record("Extensionsfreigeben"); }
