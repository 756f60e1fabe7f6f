/*
 * Answers the two selection-data calls by recording each one and handing out no pixels; the buffer
 * variables stay untouched.
 */
#include "tools/SelectionDataStandIns.h"

#include "windows/Bildrec.h"
#include "windows/WindowStandIns.h"

bool Pvgetselectiondata(Bildrec* bild, GWorldPtr&, GWorldPtr&, bool& kopie) {
    pv::standins::RecordCall(
        pv::standins::Call{"Pvgetselectiondata", bild ? bild->Bildfenster : nullptr, bild, 0, {}, false});
    kopie = false;
    return false;
}

// Both flags are packed into one number, kopie in bit 0 and geaendert in bit 1: a changed
// selection that is no copy records 2.
void Pvreturnselectiondata(Bildrec* bild, GWorldPtr&, GWorldPtr&, bool kopie, bool geaendert) {
    pv::standins::RecordCall(pv::standins::Call{"Pvreturnselectiondata",
                                                bild ? bild->Bildfenster : nullptr,
                                                bild,
                                                SInt32(kopie) | (SInt32(geaendert) << 1),
                                                {},
                                                false});
}
