#include "processing/CoreFilters.h"
#include "processing/FilterPluginHost.h"

#include "foundation/StandInCallLog.h"

void Corefilter(Bildrec* bild, Filtereintrag* filter) {
    pv::standins::RecordCall(pv::standins::Call{"Corefilter", nullptr, bild, 0, {}, false});
    (void)filter;
}

void Photoshopfilter(Bildrec* bild, Filtereintrag* filter, bool aboutOnly) {
    pv::standins::RecordCall(pv::standins::Call{"Photoshopfilter", nullptr, bild, aboutOnly ? 1 : 0, {}, false});
    (void)filter;
}
