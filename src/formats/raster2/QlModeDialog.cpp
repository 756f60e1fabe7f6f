// The question a QL screen asks before it is read: mode 4 (512 x 256, four
// colours) or mode 8 (256 x 256, eight colours). The answer is kept in the
// preference "open ql method" for the next screen.
#include "formats/core/SaveOptions.h"
#include "formats/raster2/LegacyRows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"

namespace pv::legacy {

bool Qlmodusfragen(bool& modus4) {
    constexpr SInt16 kAllgemeinql = 6;
    if (!G_origingParameterPtr) return false;
    SInt32 wahl = G_origingParameterPtr->Openqlmethod ? 1 : 2;
    SInt32 position = G_dialogposptr ? G_dialogposptr->pos[kOptionenallgemeinposslot] : 0;
    const bool ok = Optionenallgemein(kAllgemeinql, wahl, position);
    if (G_dialogposptr) G_dialogposptr->pos[kOptionenallgemeinposslot] = position;
    if (!ok) return false;
    modus4 = wahl == 1;
    G_origingParameterPtr->Openqlmethod = modus4 ? 1 : 0;
    return true;
}

}  // namespace pv::legacy
