// The display fades: out leaves the display black with a token, in brings
// it back and releases the token; a level that is never ended expires.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "bridges/PrvDisplayFade.h"
#include "platform/ui/Display.h"

namespace {

TEST(DisplayFade, OutThenInLeavesTheDisplayNormal) {
    UInt32 token = 0;
    EXPECT_EQ(PrvFadeOutDisplay(&token), noErr);
    EXPECT_NE(token, 0u);
    EXPECT_EQ(pv::ui::display::Brightness(), 0);
    EXPECT_EQ(PrvFadeInDisplay(&token), noErr);
    EXPECT_EQ(token, 0u);
    EXPECT_EQ(pv::ui::display::Brightness(), 255);
    EXPECT_EQ(PrvFadeOutDisplay(nullptr), paramErr);

    // A level whose time is over returns to normal by itself.
    pv::ui::display::SetBrightness(10, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(pv::ui::display::Brightness(), 255);
}

}  // namespace
