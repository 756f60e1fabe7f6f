#include "slideshow/SlideshowLoop.h"
#include "slideshow/SlideshowLoopStandIns.h"
#include "records/SlideshowRecords.h"
#include "slideshow/SlideshowControl.h"

#include <atomic>

#include "fileio/FileIO.h"
#include "windows/WindowStandIns.h"

namespace {
std::atomic<SInt32> g_slideshowidle{0};
}  // namespace

void Slideshowidle(SInt32) { ++g_slideshowidle; }

void Slideshowstarten(SInt32 a, SInt32 b, SInt32 c, SInt32 d) {
    pv::standins::RecordCall({"Slideshowstarten", nullptr, nullptr, a * 1000 + b * 100 + c * 10 + d, {}, false});
    if (G_aktdatei == -1) G_aktdatei = 0;
}

namespace pv::slideshow::standins {
SInt32 SlideshowidleCalls() { return g_slideshowidle; }
void ResetLoopCalls() {
    g_slideshowidle = 0;
}
}  // namespace pv::slideshow::standins
