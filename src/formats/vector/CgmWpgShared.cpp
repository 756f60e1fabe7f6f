#include "formats/vector/CgmWpgShared.h"

#include "foundation/Messages.h"

namespace pv::cgmwpg {

void Textholen(SInt16 item, Str255& text) { PVGetIndString(text, kTexte, item); }

void Infotitel(Prozentdialogrec* prozent, SInt16 item) {
    if (!prozent) return;
    Str255 text;
    Textholen(item, text);
    Infotitelausgeben(prozent, text);
}

}  // namespace pv::cgmwpg
