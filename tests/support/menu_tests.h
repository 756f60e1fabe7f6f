// Test support for the tests that drive the menus with images open: the
// window server and the menus as such a test begins and ends, a small image
// opened in a window, and closing every image window again.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>

#include "bridges/PrvGWorld.h"
#include "foundation/NewImage.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenDevices.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "records/Bildrec.h"
#include "batch/BatchWindow.h"
#include "records/BatchRecords.h"
#include "records/SlideshowRecords.h"
#include "records/WindowRecords.h"
#include "slideshow/StoryboardWindow.h"
#include "windows/CloseImage.h"
#include "windows/LayoutWindow.h"
#include "windows/NewImage.h"

namespace pvtest {

// A fresh window server with no menus and one screen of the size.
inline void Menuetestbeginnen(short breite, short hoehe) {
    pv::ui::driver::Reset();
    pv::ui::detail::ResetMenus();
    pv::ui::RemoveAddedScreenDevices();
    pv::ui::SetScreenSize(breite, hoehe);
}

// The menu bar cleared, the menus and the window server reset.
inline void Menuetestbeenden() {
    ClearMenuBar();
    pv::ui::detail::ResetMenus();
    pv::ui::driver::Reset();
}

// A menu test's fixture: the window server fresh with one screen of the size,
// the program's parameters kept (every menu item shown) and given back, and
// the menus cleared at the end. A test's own SetUp sets its further
// parameters after this one's.
class MenuTest : public ::testing::Test {
protected:
    explicit MenuTest(short breite = 1440, short hoehe = 900) : breite_(breite), hoehe_(hoehe) {}
    void SetUp() override {
        Menuetestbeginnen(breite_, hoehe_);
        saved_ = *G_origingParameterPtr;
        G_origingParameterPtr->Showallmenuitems = 1;
    }
    void TearDown() override {
        *G_origingParameterPtr = saved_;
        Menuetestbeenden();
    }

    Parameterrec saved_{};

private:
    short breite_, hoehe_;
};

// Closes the layout, storyboard and batch windows a command opened, through
// their own routines: left listed, their records point at windows the next
// reset disposes, and the window menu and the arrangement count them.
inline void Andereschliessen() {
    for (int n = 0; n < 100 && G_anflayoutptr && G_anflayoutptr->Naechstes; ++n)
        Layoutloeschen(G_anflayoutptr->Naechstes->Layoutfenster);
    for (int n = 0; n < 100 && G_anfstoryboardptr && G_anfstoryboardptr->Naechstes; ++n)
        Storyboardfensterschliessen(G_anfstoryboardptr->Naechstes->Storyboardfenster);
    for (int n = 0; n < 100 && G_anfmfptr && G_anfmfptr->Mfnaechster; ++n)
        Mehrfachschliessen(G_anfmfptr->Mfnaechster->Dialog);
}

// Closes every image window, its changes dropped, until one refuses.
inline void Bilderschliessen() {
    while (G_anfbildptr && G_anfbildptr->Naechstes) {
        bool refused = false;
        Bildrec* b = G_anfbildptr->Naechstes;
        b->Bildveraendert = false;
        Fenster_loeschen(b, refused);
        if (refused) break;
    }
}

// A w x h 32-bit image "small.png" at 72 dpi opened in a new window; each
// pixel's four bytes (byte 0 first) set by `pixel(x, y, bytes)`.
inline Bildrec* Kleinesbildoeffnen(SInt32 w, SInt32 h, const std::function<void(SInt32, SInt32, UInt8*)>& pixel) {
    Bildrec* b = nullptr;
    Initbildptr(b);
    Initfuerneuesbild(b);
    b->Bildbreite = w;
    b->Bildhoehe = h;
    b->Bildtiefe = 32;
    b->Aufloesungx = b->Aufloesungy = 72;
    b->Dateispec.name = Str63("small.png");
    EXPECT_EQ(PrvNewGWorld(&b->Bildgworld, w, h, 32, nullptr), 0);
    {
        pv::bridges::GWorldLock lock(b->Bildgworld);
        UInt8* base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(b->Bildgworld));
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x)
                pixel(x, y, base + std::size_t(y) * std::size_t(PrvGetRowBytes(b->Bildgworld)) + 4 * x);
    }
    EXPECT_TRUE(Neuesbild(b, true, 100, false, false, 0, 0, kOeffnenmodusnormal, false, false));
    return b;
}

}  // namespace pvtest
