/*
 * Logs the call by name; a nil image gives a nil window.
 */
#include "effects/ProfileQuestion.h"

#include "foundation/StandInCallLog.h"
#include "records/Bildrec.h"

void Askforprofile(Bildrec* bild) { pv::standins::RecordCall("Askforprofile", bild ? bild->Bildfenster : nullptr, bild); }
