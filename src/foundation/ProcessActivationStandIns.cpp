/*
 * Records each request to bring a process forward in the call log and activates nothing.
 */
#include "foundation/ProcessActivation.h"

#include "foundation/StandInCallLog.h"

void Activatefinder() { pv::standins::RecordCall(pv::standins::Call{"Activatefinder", nullptr, nullptr, 0, {}, false}); }

void Activatethisapp() {
    pv::standins::RecordCall(pv::standins::Call{"Activatethisapp", nullptr, nullptr, 0, {}, false});
}
