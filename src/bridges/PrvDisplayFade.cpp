/*
 * Fades the display window by stepping its brightness on the calling thread, which is blocked
 * meanwhile; a shared atomic counter supplies the tokens.
 */
#include "bridges/PrvDisplayFade.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/ui/Display.h"

namespace {

constexpr int kFadeReservationMs = 15000;
constexpr int kFadeSteps = 25;
constexpr auto kFadeStep = std::chrono::milliseconds(1000 / kFadeSteps);

std::atomic<UInt32> g_fadeTokens{0};

// Steps the display's level from `von` to `bis` over one second; headless
// only the end level is set.
void FadeLevels(int von, int bis, int haltenMs) {
    namespace display = pv::ui::display;
    if (!display::IsOpen()) {
        display::SetBrightness(bis, haltenMs);
        return;
    }
    for (int i = 1; i <= kFadeSteps; ++i) {
        // Counting from 1 skips the starting level and lands exactly on `bis`: from 255 to 0 the
        // first step gives 245, the 25th 0.
        display::SetBrightness(von + (bis - von) * i / kFadeSteps, haltenMs);
        std::this_thread::sleep_for(kFadeStep);
    }
}

}  // namespace

OSStatus PrvFadeOutDisplay(UInt32* token) {
    if (!token) return paramErr;
    UInt32 t = ++g_fadeTokens;
    // Skips 0 when the counter wraps, because 0 marks a released token.
    if (t == 0) t = ++g_fadeTokens;
    *token = t;
    FadeLevels(255, 0, kFadeReservationMs);
    return noErr;
}

OSStatus PrvFadeInDisplay(UInt32* token) {
    FadeLevels(0, 255, kFadeReservationMs);
    if (token) *token = 0;
    return noErr;
}
