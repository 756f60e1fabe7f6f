#include "slideshow/SlideshowLoop.h"
#include "slideshow/SlideshowLoopStandIns.h"
#include "records/SlideshowRecords.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {
std::atomic<SInt32> g_slideshowidle{0};
}  // namespace

void Slideshowidle(SInt32) { ++g_slideshowidle; }

void Slideshowloadtask(Slideshowtaskrec* rec) {
    while (!rec->Beenden.load(std::memory_order_acquire)) {
        if (!rec->Idle.load(std::memory_order_acquire)) {
            rec->Bild = nullptr;  // nothing is loaded yet: every request fails
            rec->Idle.store(true, std::memory_order_release);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    rec->Taskbeendet.store(true, std::memory_order_release);
}

void Slideshowmusictask(Slideshowmusicrec* rec) {
    while (!rec->Stoppen.load(std::memory_order_acquire)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    rec->Fertig.store(true, std::memory_order_release);
}

void Slideshowmusikstoppen() {
    Slideshowmusicrec* rec = G_slideshowrec.Musiktask;
    if (!rec) return;
    rec->Stoppen.store(true, std::memory_order_release);
    while (!rec->Fertig.load(std::memory_order_acquire)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

namespace pv::slideshow::standins {
SInt32 SlideshowidleCalls() { return g_slideshowidle; }
void ResetLoopCalls() {
    g_slideshowidle = 0;
}
}  // namespace pv::slideshow::standins
