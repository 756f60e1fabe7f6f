/*
 * Answers three filter calls through one helper, which logs the routine name, image and one number
 * and returns unimpErr.
 */
#include "processing/ConvolutionFilters.h"

#include "records/Bildrec.h"
#include "windows/WindowStandIns.h"

namespace {

OSErr Nichtverfuegbar(const char* routine, Bildrec* bild, SInt32 wert = 0) {
    // A null image is logged too, with a null window in place of its own.
    pv::standins::RecordCall({routine, bild ? bild->Bildfenster : nullptr, bild, wert, {}, false});
    return unimpErr;
}

}  // namespace

OSErr Matrixanwenden(Bildrec* bild, SInt32 matrix, GWorldPtr, bool) {
    return Nichtverfuegbar("Matrixanwenden", bild, matrix);
}
OSErr Matrixnameanwenden(Bildrec* bild, const Str255&, bool) { return Nichtverfuegbar("Matrixnameanwenden", bild); }
OSErr Dokantenverstaerkung(Bildrec* bild, SInt32 staerke, SInt32, GWorldPtr, bool) {
    return Nichtverfuegbar("Dokantenverstaerkung", bild, staerke);
}
