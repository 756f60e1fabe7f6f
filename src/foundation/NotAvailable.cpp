#include "foundation/NotAvailable.h"

#include <string>

#include "foundation/Alerts.h"
#include "foundation/StandInCallLog.h"

void Befehlnichtverfuegbar(const Str255& befehl) { ALRTOK(kNichtverfuegbarmeldung, befehl, Str255(), 0); }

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
