/*
 * Records a Spotlight search call with its browser and window; a nil browser gives nil for both.
 */
#include "browser/SpotlightSearch.h"

#include "records/BrowserRecords.h"
#include "windows/WindowStandIns.h"

void Browserdospotlightsearch(Browserrec* b, SInt32, SInt32, SInt32) {
    pv::standins::RecordCall(
        pv::standins::Call{"Browserdospotlightsearch", b ? b->Browserfenster : nullptr, b, 0, {}, false});
}
