#include "tools/Slices.h"
#include "tools/Unskew.h"

#include "records/Bildrec.h"
#include "windows/WindowStandIns.h"

namespace {

OSErr Nichtverfuegbar(const char* routine, Bildrec* bild, SInt32 wert = 0) {
    pv::standins::RecordCall({routine, bild ? bild->Bildfenster : nullptr, bild, wert, {}, false});
    return unimpErr;
}

}  // namespace

OSErr Openslicefile(const FSSpec&, Bildrec* bild) { return Nichtverfuegbar("Openslicefile", bild); }
OSErr Sonderfunktionunskew(Bildrec* bild, bool) { return Nichtverfuegbar("Sonderfunktionunskew", bild); }
