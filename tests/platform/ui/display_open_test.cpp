// Opening the display window never ends in a window nobody can see.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/ui/Display.h"

namespace {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_) setenv(name_.c_str(), old_.c_str(), 1);
        else unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_, old_;
    bool had_ = false;
};

// SDL's off-screen driver (which SDL falls back to when the X server does
// not answer) opens "successfully" without any window on the desktop: the
// display stays closed and the program headless instead.
TEST(DisplayOpen, AWindowlessVideoDriverIsRefused) {
    ScopedEnv display("DISPLAY", ":0");
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    for (const char* driver : {"offscreen", "dummy"}) {
        ScopedEnv sdl("SDL_VIDEODRIVER", driver);
        EXPECT_FALSE(pv::ui::display::Open()) << driver;
        EXPECT_FALSE(pv::ui::display::IsOpen()) << driver;
    }
}

}  // namespace
