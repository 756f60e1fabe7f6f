/*
 * Answers three folder-reading switches from file-local atomics, which start as 1, 0 and 0.
 * SetFolderReadingSwitches stores new values and the next Slideshowordnerleseschalter call returns
 * them. Each switch is stored and loaded on its own, so set them before a reading begins.
 */
#include "slideshow/SlideshowDisplay.h"
#include "slideshow/SlideshowListStandIns.h"
#include "slideshow/SlideshowSettings.h"

#include <atomic>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvMemory.h"
#include "fileio/FolderLists.h"
#include "windows/WindowStandIns.h"

namespace {
std::atomic<SInt32> g_aufsteigend{1};
std::atomic<SInt32> g_originals{0};
std::atomic<SInt32> g_thumbs{0};
}  // namespace

Ordnerleseschalter Slideshowordnerleseschalter() {
    Ordnerleseschalter s;
    s.aufsteigend = g_aufsteigend.load();
    s.originalszulassen = g_originals.load();
    s.thumbszulassen = g_thumbs.load();
    return s;
}

namespace pv::slideshow::standins {
void SetFolderReadingSwitches(const Ordnerleseschalter& schalter) {
    g_aufsteigend = schalter.aufsteigend;
    g_originals = schalter.originalszulassen;
    g_thumbs = schalter.thumbszulassen;
}
}  // namespace pv::slideshow::standins
