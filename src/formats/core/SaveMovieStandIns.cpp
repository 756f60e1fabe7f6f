/*
 * Each function hands RecordCall its own name, the image's window (null without an image) and the
 * image; Quicktimecopyframe adds its time, the others pass 0.
 */
#include "formats/core/MovieFrames.h"

#include "records/Bildrec.h"
#include "windows/WindowStandIns.h"

void Quicktimecopycurrentframe(Bildrec* bild) {
    pv::standins::RecordCall({"Quicktimecopycurrentframe", bild ? bild->Bildfenster : nullptr, bild, 0, {}, false});
}

void Quicktimecopyframe(Bildrec* bild, SInt32 zeit) {
    pv::standins::RecordCall({"Quicktimecopyframe", bild ? bild->Bildfenster : nullptr, bild, zeit, {}, false});
}

void Filmdauerholen(Bildrec* bild, SInt32& dauer, SInt32& zeitskala) {
    pv::standins::RecordCall({"Filmdauerholen", bild ? bild->Bildfenster : nullptr, bild, 0, {}, false});
    // Set even for a null image, so the caller gets defined values.
    dauer = 0;
    zeitskala = 0;
}
