// Fuzz target for slideshow settings files: any bytes either leave the
// record untouched (refused) or give a record whose every field is within
// its range; the record then written reads back to the same bytes.
#include <cstring>

#include "records/SlideshowSettings.h"
#include "targets/Check.h"
#include "targets/Targets.h"

int PvFuzzSlideshowSettings(const std::uint8_t* data, std::size_t size) {
    const Slideshowsettingsrec vorher;
    Slideshowsettingsrec rec = vorher;
    UInt8 alt[kSlideshowsettingsSize];
    Slideshowsettingsbytes(vorher, alt);
    const OSErr status = Slideshowsettingsdateilesen(rec, data, size);
    UInt8 neu[kSlideshowsettingsSize];
    Slideshowsettingsbytes(rec, neu);
    if (status != noErr) {
        pv::fuzz::Check(std::memcmp(alt, neu, sizeof alt) == 0);
        return 0;
    }
    pv::fuzz::Check(size <= std::size_t(kSlideshowsettingsSize));
    pv::fuzz::Check(std::memcmp(neu, data, size) == 0);
    std::size_t anzahl = 0;
    const Slideshowsettingsfeld* felder = Slideshowsettingsfelder(anzahl);
    for (std::size_t i = 0; i < anzahl; ++i) {
        const SInt32 v = rec.*felder[i].feld;
        pv::fuzz::Check(v >= felder[i].minimum && v <= felder[i].maximum);
    }
    Slideshowsettingsrec wieder;
    pv::fuzz::Check(Slideshowsettingsdateilesen(wieder, neu, sizeof neu) == noErr);
    UInt8 nochmal[kSlideshowsettingsSize];
    Slideshowsettingsbytes(wieder, nochmal);
    pv::fuzz::Check(std::memcmp(neu, nochmal, sizeof neu) == 0);
    return 0;
}
