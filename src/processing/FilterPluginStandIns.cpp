/*
 * Logs the call with its image, filters nothing and ignores filter.
 */
#include "processing/CoreFilters.h"

#include "foundation/StandInCallLog.h"

void Corefilter(Bildrec* bild, Filtereintrag* filter) {
    pv::standins::RecordCall(pv::standins::Call{"Corefilter", nullptr, bild, 0, {}, false});
    (void)filter;
}
