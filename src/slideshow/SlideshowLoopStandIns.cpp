/*
 * Records a show start as one decimal number, so the arguments 1, 3, 0, 1 become 1301.
 */
#include "records/SlideshowRecords.h"
#include "slideshow/SlideshowControl.h"

#include "fileio/FileIO.h"
#include "windows/WindowStandIns.h"

void Slideshowstarten(SInt32 a, SInt32 b, SInt32 c, SInt32 d) {
    pv::standins::RecordCall({"Slideshowstarten", nullptr, nullptr, a * 1000 + b * 100 + c * 10 + d, {}, false});
    if (G_aktdatei == -1) G_aktdatei = 0;
}
