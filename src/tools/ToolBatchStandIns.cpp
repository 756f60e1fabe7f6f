/*
 * Answers two tool operations with unimpErr after logging the call together with its image and one
 * number; Getpictureinformation also empties its text first, so the caller is not left with
 * earlier content.
 */
#include "tools/ImageInformationTexts.h"
#include "tools/SpecialFunctions.h"

#include "records/Bildrec.h"
#include "windows/WindowStandIns.h"

namespace {

OSErr Nichtverfuegbar(const char* routine, Bildrec* bild, SInt32 wert = 0) {
    pv::standins::RecordCall({routine, bild ? bild->Bildfenster : nullptr, bild, wert, {}, false});
    return unimpErr;
}

}  // namespace

OSErr Sonderfunktionweissabgleich(Bildrec* bild, bool, SInt32 rot, SInt32, SInt32) {
    return Nichtverfuegbar("Sonderfunktionweissabgleich", bild, rot);
}
OSErr Getpictureinformation(Bildrec* bild, SInt32 feldcode, Str255& text) {
    text.clear();
    return Nichtverfuegbar("Getpictureinformation", bild, feldcode);
}
