#include "foundation/NotAvailable.h"

#include <string>
#include <vector>

#include "foundation/Alerts.h"

namespace {
std::vector<std::string> g_nichtverfuegbar;  // the commands told so, for the menu walks of the tests
}  // namespace

void Befehlnichtverfuegbar(const Str255& befehl) {
    if (g_nichtverfuegbar.size() < 1000) g_nichtverfuegbar.push_back(befehl.str());
    ALRTOK(kNichtverfuegbarmeldung, befehl, Str255(), 0);
}

namespace pv::notavailable {
std::vector<std::string> Told() { return g_nichtverfuegbar; }
void ClearTold() { g_nichtverfuegbar.clear(); }
}  // namespace pv::notavailable
