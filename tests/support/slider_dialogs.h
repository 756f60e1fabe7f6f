// Test support for the dialogs with sliders and previews driven through the
// headless dialog driver: a drag of a slider's thumb, the screen's colour at
// a point of a dialog, and a random image to adjust with its pixels.
#pragma once

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "../processing/raw_pixels.h"
#include "bridges/PrvGWorld.h"
#include "foundation/NewImage.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "records/Bildrec.h"
#include "windows/NewImage.h"

namespace pvtest {

// Queues a drag of the slider's thumb by dx pixels.
inline void Daumenziehen(ControlRef c, SInt16 dx) {
    Point p{};
    ASSERT_TRUE(pv::ui::driver::ControlPartPoint(c, 129, &p));
    pv::ui::driver::Drag(p, Point{p.v, SInt16(p.h + dx)}, 0, 4);
}

// The colour of the screen at a point of the dialog (bytes red, green, blue).
inline UInt32 Dialogschirm(DialogRef d, Point lokal) {
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortDialogPort(d);
    LocalToGlobal(&lokal);
    SetPort(alt);
    RGBColor c{};
    EXPECT_TRUE(pv::ui::GetScreenPixel(lokal.h, lokal.v, &c));
    return UInt32(c.red >> 8) << 16 | UInt32(c.green >> 8) << 8 | UInt32(c.blue >> 8);
}

// A 32-bit image of w x h opaque pixels of random colours from the seed,
// at 72 dpi, without a window.
inline Bildrec* Zufallsbild(SInt32 w, SInt32 h, unsigned seed) {
    Bildrec* b = nullptr;
    Initbildptr(b);
    b->Bildbreite = w;
    b->Bildhoehe = h;
    b->Bildtiefe = 32;
    b->Aufloesungx = b->Aufloesungy = 72;
    b->Filmtyp = FourCC("    ");
    EXPECT_EQ(PrvNewGWorld(&b->Bildgworld, w, h, 32, nullptr), 0);
    std::mt19937 rng(seed);
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) Rohwertsetzen(b->Bildgworld, x, y, 0xFF000000u | (rng() & 0xFFFFFF));
    return b;
}

// The raw values of every pixel of a buffer, row by row.
inline std::vector<UInt32> Pixel32(GWorldPtr gw) {
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    std::vector<UInt32> v;
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) v.push_back(Rohwert(gw, x, y));
    return v;
}

// A 120 x 90 gradient "window.png" opened in an image window, for the
// previews in the window; nil (after a failed expectation) when it could not
// be made or opened.
inline Bildrec* Fensterverlaufoeffnen() {
    Bildrec* b = nullptr;
    Initbildptr(b);
    Initfuerneuesbild(b);
    b->Bildbreite = 120;
    b->Bildhoehe = 90;
    b->Bildtiefe = 32;
    b->Aufloesungx = b->Aufloesungy = 72;
    b->Dateispec.name = Str63("window.png");
    EXPECT_EQ(PrvNewGWorld(&b->Bildgworld, 120, 90, 32, nullptr), 0);
    if (!b->Bildgworld) return nullptr;
    for (SInt32 y = 0; y < 90; ++y)
        for (SInt32 x = 0; x < 120; ++x)
            Rohwertsetzen(b->Bildgworld, x, y, 0xFF000000u | UInt32(x * 2) << 16 | UInt32(y * 2) << 8 | 90);
    const bool offen = Neuesbild(b, true, 100, false, false, 0, 0, kOeffnenmodusnormal, false, false);
    EXPECT_TRUE(offen);
    return offen ? b : nullptr;
}

}  // namespace pvtest
