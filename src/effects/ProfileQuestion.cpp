/*
 * Logs the call with the image and its window, or a nil window without an image.
 */
#include "effects/ProfileQuestion.h"

#include "windows/Bildrec.h"
#include "windows/WindowStandIns.h"

void Askforprofile(Bildrec* bild) {
    pv::standins::RecordCall(pv::standins::Call{"Askforprofile", bild ? bild->Bildfenster : nullptr, bild, 0, {}, false});
}
