#include "foundation/NotAvailable.h"

#include <string>
#include <vector>

#include "foundation/Alerts.h"
#include "foundation/StandInCallLog.h"

namespace {
std::vector<std::string> g_nichtverfuegbar;  // the commands told so, for the menu walks of the tests
}  // namespace

void Befehlnichtverfuegbar(const Str255& befehl) {
    if (g_nichtverfuegbar.size() < 1000) g_nichtverfuegbar.push_back(befehl.str());
    ALRTOK(kNichtverfuegbarmeldung, befehl, Str255(), 0);
}

namespace pv::standins {
std::vector<std::string> NotAvailableTold() { return g_nichtverfuegbar; }
void ClearNotAvailableTold() { g_nichtverfuegbar.clear(); }
}  // namespace pv::standins

namespace pv::standins {

namespace {
std::string Arguments(std::initializer_list<SInt32> args) {
    std::string text;
    for (SInt32 a : args) {
        if (!text.empty()) text += ',';
        text += std::to_string(a);
    }
    return text;
}
}  // namespace

void Record(const char* routine, const void* record, std::initializer_list<SInt32> args) {
    if (!Recording()) return;
    RecordCall(Call{routine, nullptr, record, args.size() > 0 ? *args.begin() : 0, Arguments(args), false});
}

void NotBuilt(const char* routine, const char* command, const void* record, std::initializer_list<SInt32> args) {
    Record(routine, record, args);
    Befehlnichtverfuegbar(Str255(command));
}

}  // namespace pv::standins
