// Test support for the window event, wheel, text and activation handlers: an
// image window test with a known screen, and pumping the queued input of the
// headless driver so that wheel and key events reach the windows' handlers.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../windows/image_window_support.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Events.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenDevices.h"
#include "records/Globals.h"

namespace pvtest {

// Takes the queued input (wheel turns, moves, clicks and keys) until none is
// left; key events no handler took are returned in order.
inline std::string Pump() {
    std::string untaken;
    EventRecord e{};
    while (GetNextEvent(mDownMask | mUpMask | keyDownMask | keyUpMask | autoKeyMask, &e))
        if (e.what == keyDown || e.what == autoKey) untaken += char(e.message & charCodeMask);
    return untaken;
}

// The content rectangle of the window in global coordinates.
inline Rect Content(WindowRef w) {
    Rect r{};
    GetWindowBounds(w, kWindowContentRgn, &r);
    return r;
}

inline Point Pt(short h, short v) {
    Point p{};
    p.h = h;
    p.v = v;
    return p;
}

class WindowEventsTest : public ImageWindowTest {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::RemoveAddedScreenDevices();
        pv::ui::SetScreenSize(1440, 900);
        ImageWindowTest::SetUp();
        G_dialoganz = 0;
    }
    void TearDown() override {
        ImageWindowTest::TearDown();
        G_dialoganz = 0;
        pv::ui::driver::Reset();
        WindowKinds::Clear();
    }
    // A 300 x 200 image window at (40, 60) with a red 40 x 30 image at 100 %.
    Bildrec* Image(double zoom = 1.0) {
        return MakeImage(300, 200, 40, 30, zoom, [](SInt32, SInt32) { return Rgb8(220, 0, 0); });
    }
    // Gives the image a horizontal scroll bar: shown while the image window
    // is drawn active, hidden while inactive.
    static ControlRef ScrollBar(Bildrec* b) {
        const Rect r{185, 0, 200, 285};
        b->Horizontalschieber = NewControl(b->Bildfenster, &r, nullptr, true, 0, 0, 0, kControlScrollBarProc, 0);
        return b->Horizontalschieber;
    }
    // A hidden floating palette at the content rectangle.
    static WindowRef Palette(Rect content = {60, 400, 160, 520}) {
        return WindowKinds::Window(kFloatingWindowClass, content, false);
    }
};

}  // namespace pvtest
