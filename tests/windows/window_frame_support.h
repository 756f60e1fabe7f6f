// Test support for sizing and zooming image windows: a headless main screen
// of 1440 x 900 (usable for image windows from (4, 44) to (1436, 896)),
// image records with real windows but no pixels, and the settings that the
// sizing reads held at known values.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "image_window_support.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenDevices.h"
#include "windows/WindowFrame.h"
#include "windows/Zoom.h"

namespace pvtest {

inline std::string RectText(const Rect& r) {
    return "(" + std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," +
           std::to_string(r.right) + ")";
}

class WindowFrameTest : public ImageWindowTest {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::RemoveAddedScreenDevices();
        pv::ui::SetScreenSize(1440, 900);
        ImageWindowTest::SetUp();
        Parameterrec& p = *G_origingParameterPtr;
        p.Displayresizeafterscale = 0;
        p.Displayresizeifsmaller = 0;
        p.Displayrepositionafterresize = 0;
        p.Displayfittowindowafterresize = 0;
        p.Displayshowdetailsinwindow = 0;  // minimum window width 260
        p.Editaddborder = 0;
        p.Editbordersize = 0;
        pv::windows::ResetZoomBeepCount();
    }
    void TearDown() override {
        ImageWindowTest::TearDown();
        pv::ui::driver::Reset();
    }

    // An image record of w x h pixels (no pixel buffer) at the zoom, in a
    // window whose content is `content` (global).
    Bildrec* Image(Rect content, SInt32 w, SInt32 h, double zoom) {
        WindowRef win = WindowKinds::Window(kDocumentWindowClass, content);
        Bildrec* b = kinds_.Image(win);
        b->Bildbreite = w;
        b->Bildhoehe = h;
        b->Bildtiefe = 32;
        b->Zoomfaktorx = b->Zoomfaktory = zoom;
        b->Aufloesungx = b->Aufloesungy = 72;
        made_.push_back(b);
        return b;
    }
    // A window of 415 x 315 at (40, 60).
    Bildrec* Image(SInt32 w, SInt32 h, double zoom) { return Image(Rect{60, 40, 375, 455}, w, h, zoom); }

    static Rect Content(const Bildrec* b) {
        Rect r{};
        GetWindowBounds(b->Bildfenster, kWindowContentRgn, &r);
        return r;
    }
    static Point Global(const Bildrec* b, short h, short v) {
        const Rect c = Content(b);
        return Point{short(c.top + v), short(c.left + h)};
    }
};

}  // namespace pvtest
