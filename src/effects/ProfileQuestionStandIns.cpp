#include "effects/ProfileQuestion.h"

#include "foundation/StandInCallLog.h"
#include "windows/Bildrec.h"

void Askforprofile(Bildrec* bild) { pv::standins::RecordCall("Askforprofile", bild ? bild->Bildfenster : nullptr, bild); }
