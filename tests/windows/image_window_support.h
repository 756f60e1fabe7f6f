// Test support for drawing into image windows: a real window of a chosen
// content size with its image record, a small 32-bit image made with the
// offscreen code, the settings the drawing reads held at known values, and
// reading back the window's pixels.
#pragma once

#include <gtest/gtest.h>

#include "../foundation/window_kinds_support.h"
#include "bridges/PrvGWorld.h"
#include "foundation/Offscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "support/rgb8.h"

namespace pvtest {

inline bool SameColor(const RGBColor& a, const RGBColor& b) {
    return (a.red >> 8) == (b.red >> 8) && (a.green >> 8) == (b.green >> 8) && (a.blue >> 8) == (b.blue >> 8);
}

inline ::testing::AssertionResult ColorIs(const RGBColor& got, const RGBColor& want) {
    if (SameColor(got, want)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << (got.red >> 8) << ", " << (got.green >> 8) << ", "
                                         << (got.blue >> 8) << "), want (" << (want.red >> 8) << ", "
                                         << (want.green >> 8) << ", " << (want.blue >> 8) << ")";
}

// A point of the window's content in global coordinates.
inline Point GlobalPoint(WindowRef w, SInt16 h, SInt16 v) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(w);
    Point p{v, h};
    LocalToGlobal(&p);
    SetPort(saved);
    return p;
}

class ImageWindowTest : public ::testing::Test {
protected:
    static constexpr RGBColor kSurround{0x7070, 0x7070, 0x7070};

    void SetUp() override {
        saved_ = *G_origingParameterPtr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Editshowrulers = 0;
        p.Displayquality = 0;
        p.Displayshowgrid = 0;
        p.Displayshowgrid2 = 0;
        p.Editgridactive = 0;
        p.Displayusecolormatching = 0;
        p.Displaywithalpha = 0;
        p.Editfullscreenpreview = 0;
        p.Displaytiled = 0;
        p.Texturiertefenster = 0;
        p.Editcopywithopacy = 0;
        p.Displayusepatternfortransparency = 1;
        p.Displayunit = 1;
        p.Picturecolorframe = kSurround;
    }
    void TearDown() override {
        for (Bildrec* b : made_) {
            PrvDisposeGWorld(&b->Bildgworld);
            PrvDisposeGWorld(&b->Markierungsgworld);
            PrvDisposeGWorld(&b->Linealgworldh);
            PrvDisposeGWorld(&b->Linealgworldv);
            PrvDisposeGWorld(&b->Screengworld);
            PrvDisposeGWorld(&b->Screenoriginalgworld);
            PrvDisposeCTab(&b->Screenfarbtabelle);
            PrvDisposeCTab(&b->Bildfarbtabelle);  // one a depth change made
            PrvDisposeGWorld(&b->Referenzgworld);
            if (b->Markierungsregion) DisposeRgn(b->Markierungsregion);
            b->Markierungsregion = nullptr;
            if (b->Detailregion) DisposeRgn(b->Detailregion);
            b->Detailregion = nullptr;
            // Palettes a test's image opened (a layer added opens the layer palette).
            for (WindowRef* palette : {&b->Layerfenster, &b->Filmfenster, &b->Bildinfofenster, &b->Koordinatenfenster}) {
                if (*palette && IsValidWindowPtr(*palette)) DisposeWindow(*palette);
                *palette = nullptr;
            }
            if (b->Bildfenster && IsValidWindowPtr(b->Bildfenster)) DisposeWindow(b->Bildfenster);
            b->Bildfenster = nullptr;
        }
        *G_origingParameterPtr = saved_;
    }

    // A 32-bit buffer of the size whose pixel (x, y) has the colour fn(x, y).
    template <typename Fn>
    static GWorldPtr MakePixels(SInt32 w, SInt32 h, Fn fn) {
        GWorldPtr gw = nullptr;
        EXPECT_EQ(PrvNewGWorld(&gw, w, h, 32, nullptr), 0);
        if (!gw) return nullptr;
        GWorldRetten();
        PrvLockGWorld(gw);
        PrvSetGWorld(gw);
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) {
                const RGBColor c = fn(x, y);
                SetCPixel(short(x), short(y), &c);
            }
        PrvUnlockGWorld(gw);
        GWorldRestaurieren();
        return gw;
    }

    // A window whose port is width x height with an image record of a w x h
    // image coloured by fn, at the zoom.
    template <typename Fn>
    Bildrec* MakeImage(short width, short height, SInt32 w, SInt32 h, double zoom, Fn fn) {
        WindowRef win = WindowKinds::Window(kDocumentWindowClass, Rect{60, 40, short(60 + height), short(40 + width)});
        Bildrec* b = kinds_.Image(win);
        b->Bildbreite = w;
        b->Bildhoehe = h;
        b->Bildtiefe = 32;
        b->Farbmodus = 4;
        b->Zoomfaktorx = b->Zoomfaktory = zoom;
        b->Aufloesungx = b->Aufloesungy = 72;
        b->Stempelquellex = b->Stempelquelley = -1;
        b->Screenneuberechnen = true;
        b->Bildgworld = MakePixels(w, h, fn);
        made_.push_back(b);
        return b;
    }

    static RGBColor Pixel(WindowRef w, SInt32 h, SInt32 v) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortWindowPort(w);
        RGBColor c{};
        GetCPixel(short(h), short(v), &c);
        SetPort(saved);
        return c;
    }

    Parameterrec saved_{};
    WindowKinds kinds_;
    std::vector<Bildrec*> made_;
};

}  // namespace pvtest
