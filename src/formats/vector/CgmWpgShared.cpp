/*
 * Fetches texts by item number from one string list, shows them as progress titles, and allocates
 * an image's pixel buffer after checking its size.
 */
#include "formats/vector/CgmWpgShared.h"

#include "bridges/PrvGWorld.h"
#include "foundation/Alerts.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "platform/graphics/ImageFiles.h"
#include "records/Bildrec.h"

namespace pv::cgmwpg {

void Textholen(SInt16 item, Str255& text) { PVGetIndString(text, kTexte, item); }

void Infotitel(Prozentdialogrec* prozent, SInt16 item) {
    if (!prozent) return;
    Str255 text;
    Textholen(item, text);
    Infotitelausgeben(prozent, text);
}

SInt32 Bildpuffermachen(Bildrec* bild, const Str255& dateiname, SInt32 modus) {
    constexpr SInt32 kSeitenmax = 32767;
    // The width is widened before multiplying, so 70,000 by 70,000 gives 4,900,000,000 instead of
    // overflowing 32 bits.
    const SInt64 pixel = SInt64(bild->Bildbreite) * bild->Bildhoehe;
    // A size outside the limits, such as 0 by 100, skips the allocation and takes the same failure
    // path with memFullErr.
    const SInt32 status = pixel > pv::graphics::MaxImagePixels() || bild->Bildbreite > kSeitenmax ||
                                  bild->Bildhoehe > kSeitenmax || bild->Bildbreite < 1 || bild->Bildhoehe < 1
                              ? SInt32(memFullErr)
                              : Prvnewgworldandctab(&bild->Bildgworld, bild->Bildbreite, bild->Bildhoehe,
                                                    SInt16(bild->Bildtiefe), bild->Bildpalette,
                                                    &bild->Bildfarbtabelle);
    if (status != noErr) {
        // Also runs when the size was refused, so both fields must already be fit for disposal on
        // entry.
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        Systemalrtausfuehren(SInt16(status), dateiname, modus);
    }
    return status;
}

}  // namespace pv::cgmwpg
