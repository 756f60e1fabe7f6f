/*
 * Answers a request to change the colour profile with unimpErr: the call goes into the shared log
 * with the image and its window, a nil image included.
 */
#include "effects/BadPixels.h"
#include "effects/ColourEffects.h"
#include "effects/ColourProfiles.h"
#include "effects/EffectCommands.h"
#include "effects/PaletteOperations.h"

#include "records/Bildrec.h"
#include "windows/WindowStandIns.h"

namespace {

OSErr Nichtverfuegbar(const char* routine, Bildrec* bild, SInt32 wert = 0) {
    pv::standins::RecordCall({routine, bild ? bild->Bildfenster : nullptr, bild, wert, {}, false});
    return unimpErr;
}

}  // namespace

OSErr Changecolorprofile(Bildrec* bild, const FSSpec&, bool) { return Nichtverfuegbar("Changecolorprofile", bild); }
