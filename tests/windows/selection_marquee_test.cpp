// The selection marquee (drawn only for a highlighted window, one pattern
// step per drawing, handles sized by the selection's size on screen), making
// a selection transparent, and the transparent colour a window reports.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "effects/Undo.h"
#include "foundation/Offscreen.h"
#include "image_window_support.h"
#include "platform/memory/MacMemory.h"
#include "slideshow/FilmFrames.h"
#include "windows/ImageDrawing.h"
#include "windows/ImageScrolling.h"
#include "windows/SelectionMarquee.h"
#include "platform/ui/Screen.h"

namespace {

using pvtest::ColorIs;
using pvtest::Rgb8;

class SelectionMarquee : public pvtest::ImageWindowTest {
protected:
    void SetUp() override {
        ImageWindowTest::SetUp();
        G_origingParameterPtr->Editshowselectionframe = 1;
        G_origingParameterPtr->Editshowanchor = 1;
        G_origingParameterPtr->Markierungsrahmen = 1;
        G_origingParameterPtr->Undomode = 1;
    }
    // A 40 x 40 white image at 100 % in a 215 x 215 window, with a
    // rectangular selection from (10, 10) to (40, 30) in image pixels.
    Bildrec* WithSelection() {
        Bildrec* b = MakeImage(215, 215, 40, 40, 1.0, [](SInt32, SInt32) { return Rgb8(255, 255, 255); });
        Bildoffsetsueberpruefen(b, false);
        b->Markierungsregion = NewRgn();
        SetRectRgn(b->Markierungsregion, 0, 0, 30, 20);
        PrvSetLongRect(&b->Markierungsrect, 10, 10, 40, 30);
        b->Markierungrechteckig = true;
        b->Markierungvorhanden = 1;
        return b;
    }
    // Window pixels that are not white inside the selection's window rectangle.
    static int Inked(Bildrec* b) {
        int n = 0;
        for (SInt32 y = 0; y < 20; ++y)
            for (SInt32 x = 0; x < 30; ++x)
                if (!ColorIs(Pixel(b->Bildfenster, b->Destoffsetx + 10 + x, b->Destoffsety + 10 + y),
                             Rgb8(255, 255, 255)))
                    ++n;
        return n;
    }
};

TEST_F(SelectionMarquee, HandleSizeFollowsTheSelectionOnScreen) {
    for (auto [extent, size] : {std::pair{30, 7}, std::pair{22, 7}, std::pair{21, 7}, std::pair{12, 4},
                                std::pair{2, 1}, std::pair{0, 1}})
        EXPECT_EQ(pv::windows::Griffgroesse(extent), size) << extent;
}

TEST_F(SelectionMarquee, DrawsOnlyForTheHighlightedWindowAndRunsItsPhase) {
    Bildrec* b = WithSelection();
    Fensterinhaltzeichnen(b, false);
    HiliteWindow(b->Bildfenster, false);
    b->Markierungsphase = 5;
    Bildmarkierung(b);
    EXPECT_EQ(b->Markierungsphase, 5);
    EXPECT_EQ(Inked(b), 0);

    HiliteWindow(b->Bildfenster, true);
    Bildmarkierung(b);
    EXPECT_EQ(b->Markierungsphase, 6);
    EXPECT_GT(Inked(b), 0);
    // The centre mark crosses the middle of the selection: (10 + 15, 10 + 10).
    EXPECT_FALSE(ColorIs(Pixel(b->Bildfenster, b->Destoffsetx + 25, b->Destoffsety + 20), Rgb8(255, 255, 255)));

    // A negative phase still picks one of the eight steps and counts on.
    b->Markierungsphase = -3;
    Bildmarkierung(b);
    EXPECT_EQ(b->Markierungsphase, -2);

    // Without the setting nothing is drawn.
    G_origingParameterPtr->Editshowselectionframe = 0;
    Bildmarkierung(b);
    EXPECT_EQ(b->Markierungsphase, -2);
}

TEST_F(SelectionMarquee, EachStepReachesTheScreenWithoutAnUpdate) {
    // The main loop draws the marquee between updates; what it draws must
    // show on the screen by itself, not only when something else there
    // changes.
    Bildrec* b = WithSelection();
    SelectWindow(b->Bildfenster);
    HiliteWindow(b->Bildfenster, true);
    Fensterinhaltzeichnen(b, false);
    QDFlushPortBuffer(GetWindowPort(b->Bildfenster), nullptr);
    Rect content{};
    GetWindowBounds(b->Bildfenster, kWindowContentRgn, &content);
    // Pixels of the selection's window rectangle (and a pixel around it)
    // where the screen differs from the window, and those the marquee inked.
    auto vergleich = [&](int& anders, int& tinte) {
        pv::ui::UpdateScreen();
        anders = tinte = 0;
        for (SInt32 y = 9; y < 31; ++y)
            for (SInt32 x = 9; x < 41; ++x) {
                const SInt32 h = b->Destoffsetx + x, v = b->Destoffsety + y;
                RGBColor s{};
                EXPECT_TRUE(pv::ui::GetScreenPixel(short(content.left + h), short(content.top + v), &s));
                const RGBColor w = Pixel(b->Bildfenster, h, v);
                anders += !ColorIs(s, w);
                tinte += !ColorIs(w, Rgb8(255, 255, 255));
            }
    };
    int anders = 0, tinte = 0;
    vergleich(anders, tinte);
    ASSERT_EQ(anders, 0);
    int zuvor = tinte;
    for (int schritt = 0; schritt < 4; ++schritt) {
        Bildmarkierung(b);
        vergleich(anders, tinte);
        EXPECT_EQ(anders, 0) << "step " << schritt;
        if (schritt == 0) EXPECT_GT(tinte, zuvor) << "the handles and the centre mark";
        zuvor = tinte;
    }
}

TEST_F(SelectionMarquee, LiesOnTheSelectionOnScreenAtEveryZoom) {
    // The ants are read back from the screen the window server composes:
    // every inked pixel lies on an edge of the selection's window rectangle
    // (the image's mapping, halves rounded away from zero), and every edge
    // in view is inked, also where the rectangle reaches beyond 16-bit
    // window coordinates.
    G_origingParameterPtr->Editshowanchor = 0;
    struct Case {
        double zoom;
        SInt32 w, h, srcx, srcy;
        PrvLongRect sel;
    };
    const Case cases[] = {
        {1.0, 200, 150, 0, 0, {20, 15, 60, 45}},      {2.0, 200, 150, 0, 0, {21, 13, 60, 45}},
        {0.5, 300, 250, 0, 0, {20, 16, 160, 120}},    {0.25, 800, 600, 0, 0, {40, 44, 400, 300}},
        {1.5, 200, 150, 0, 0, {7, 9, 61, 47}},        {3.0, 200, 150, 10, 20, {25, 30, 70, 60}},
        {8.0, 400, 100, 100, 40, {105, 43, 120, 60}},
        // Left edge at (1833 - 10000) x 8 = -65336 window pixels: in 16 bits
        // it would wrap to 200 and draw an edge inside the view.
        {8.0, 20000, 100, 10000, 40, {1833, 43, 10040, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.zoom) + " at " + std::to_string(c.sel.left));
        Bildrec* b = MakeImage(415, 315, c.w, c.h, c.zoom, [](SInt32, SInt32) { return Rgb8(255, 255, 255); });
        b->Srcoffsetx = c.srcx;
        b->Srcoffsety = c.srcy;
        Bilddestoffsetsetzen(b);
        b->Markierungsregion = NewRgn();
        SetRectRgn(b->Markierungsregion, 0, 0, short(c.sel.right - c.sel.left), short(c.sel.bottom - c.sel.top));
        b->Markierungsrect = c.sel;
        b->Markierungrechteckig = true;
        b->Markierungvorhanden = 1;
        SelectWindow(b->Bildfenster);
        Fensterinhaltzeichnen(b, false);
        Bildmarkierung(b);
        QDFlushPortBuffer(GetWindowPort(b->Bildfenster), nullptr);
        pv::ui::UpdateScreen();

        auto runden = [](double v) { return SInt64(v < 0 ? v - 0.5 : v + 0.5); };
        const SInt64 fl = runden((c.sel.left - b->Srcoffsetx) * c.zoom) + b->Destoffsetx;
        const SInt64 fr = runden((c.sel.right - b->Srcoffsetx) * c.zoom) + b->Destoffsetx;
        const SInt64 ft = runden((c.sel.top - b->Srcoffsety) * c.zoom) + b->Destoffsety;
        const SInt64 fb = runden((c.sel.bottom - b->Srcoffsety) * c.zoom) + b->Destoffsety;
        // The part of the window that shows image pixels.
        const Rect area = pv::windows::Bildbereich(b);
        const SInt64 il = std::max<SInt64>(area.left, runden(-b->Srcoffsetx * c.zoom) + b->Destoffsetx);
        const SInt64 ir = std::min<SInt64>(area.right, runden((c.w - b->Srcoffsetx) * c.zoom) + b->Destoffsetx);
        const SInt64 it = std::max<SInt64>(area.top, runden(-b->Srcoffsety * c.zoom) + b->Destoffsety);
        const SInt64 ib = std::min<SInt64>(area.bottom, runden((c.h - b->Srcoffsety) * c.zoom) + b->Destoffsety);
        Rect content{};
        GetWindowBounds(b->Bildfenster, kWindowContentRgn, &content);
        int off = 0, left = 0, right = 0, top = 0, bottom = 0;
        for (SInt64 v = it; v < ib; ++v)
            for (SInt64 h = il; h < ir; ++h) {
                RGBColor px{};
                ASSERT_TRUE(pv::ui::GetScreenPixel(short(content.left + h), short(content.top + v), &px));
                if (ColorIs(px, Rgb8(255, 255, 255))) continue;
                const bool inV = v >= ft && v < fb, inH = h >= fl && h < fr;
                if (h == fl && inV) ++left;
                else if (h == fr - 1 && inV) ++right;
                else if (v == ft && inH) ++top;
                else if (v == fb - 1 && inH) ++bottom;
                else if (++off <= 3) ADD_FAILURE() << "ink off the outline at (" << h << ", " << v << ")";
            }
        EXPECT_EQ(off, 0);
        auto sichtbar = [](SInt64 x, SInt64 a, SInt64 b) { return x >= a && x < b; };
        const SInt64 hoch = std::min(fb, ib) - std::max(ft, it), breit = std::min(fr, ir) - std::max(fl, il);
        if (sichtbar(fl, il, ir)) EXPECT_GE(left, hoch / 3) << "left edge";
        if (sichtbar(fr - 1, il, ir)) EXPECT_GE(right, hoch / 3) << "right edge";
        if (sichtbar(ft, it, ib)) EXPECT_GE(top, breit / 3) << "top edge";
        if (sichtbar(fb - 1, it, ib)) EXPECT_GE(bottom, breit / 3) << "bottom edge";
        DisposeRgn(b->Markierungsregion);
        b->Markierungsregion = nullptr;
    }
}

TEST_F(SelectionMarquee, TransparentColourOfA32BitImageIsUnused) {
    // Every pixel a different colour, so a careless choice would collide.
    Bildrec* b = MakeImage(215, 215, 16, 16, 1.0, [](SInt32 x, SInt32 y) { return Rgb8(x * 16, y * 16, x ^ y); });
    b->Markierungsregion = NewRgn();
    SetRectRgn(b->Markierungsregion, 0, 0, 4, 4);
    PrvSetLongRect(&b->Markierungsrect, 2, 3, 6, 7);
    std::set<UInt32> before;
    {
        pv::bridges::GWorldLock lock(b->Bildgworld);
        const auto* base = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(b->Bildgworld));
        for (SInt32 y = 0; y < 16; ++y)
            for (SInt32 x = 0; x < 16; ++x) {
                const UInt8* p = base + y * PrvGetRowBytes(b->Bildgworld) + x * 4;
                before.insert(UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]);
            }
    }
    Makeselectiontransparent(b);
    ASSERT_TRUE(b->Transparenzaktiv);
    const RGBColor t = b->Transparenzfarbe;
    EXPECT_EQ(before.count(UInt32(t.red >> 8) << 16 | UInt32(t.green >> 8) << 8 | (t.blue >> 8)), 0u);
    EXPECT_EQ(t.red % 257, 0);
    // The selected area carries the colour, the rest is untouched.
    pv::bridges::GWorldLock lock(b->Bildgworld);
    const auto* base = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(b->Bildgworld));
    auto at = [&](SInt32 x, SInt32 y) {
        const UInt8* p = base + y * PrvGetRowBytes(b->Bildgworld) + x * 4;
        return Rgb8(p[1], p[2], p[3]);
    };
    EXPECT_TRUE(ColorIs(at(2, 3), t));
    EXPECT_TRUE(ColorIs(at(5, 6), t));
    EXPECT_TRUE(ColorIs(at(1, 3), Rgb8(16, 48, 1 ^ 3)));
    EXPECT_TRUE(ColorIs(at(6, 6), Rgb8(96, 96, 6 ^ 6)));
    // The selection was put down and an undo level saved.
    EXPECT_EQ(b->Markierungsregion, nullptr);
    EXPECT_EQ(b->Undoanzahl, 1);
    Undofreecomplete(b);
}

TEST_F(SelectionMarquee, AnIndexedImagesAreaTakesTheTransparentIndexItself) {
    // The unused entries are black like the used entry 1, as the palettes of
    // most indexed files are: the area must carry the transparent index, not
    // the first entry that looks the same.
    Bildrec* b = MakeImage(215, 215, 4, 4, 1.0, [](SInt32, SInt32) { return Rgb8(0, 0, 0); });
    PrvDisposeGWorld(&b->Bildgworld);
    for (int i = 0; i < 256; ++i) b->Bildpalette[i] = Rgb8(0, 0, 0);
    b->Bildpalette[0] = Rgb8(255, 255, 255);
    b->Bildpalette[3] = Rgb8(200, 0, 0);
    ASSERT_EQ(Prvnewgworldandctab(&b->Bildgworld, 4, 4, 8, b->Bildpalette, &b->Bildfarbtabelle), 0);
    b->Bildtiefe = 8;
    auto pixel = [&](SInt32 x, SInt32 y) -> UInt8& {
        auto* base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(b->Bildgworld));
        return base[y * PrvGetRowBytes(b->Bildgworld) + x];
    };
    {
        pv::bridges::GWorldLock lock(b->Bildgworld);
        for (SInt32 y = 0; y < 4; ++y)
            for (SInt32 x = 0; x < 4; ++x) pixel(x, y) = UInt8(x == 0 ? 1 : x == 1 ? 3 : 0);
    }
    b->Markierungsregion = NewRgn();
    SetRectRgn(b->Markierungsregion, 0, 0, 2, 2);
    PrvSetLongRect(&b->Markierungsrect, 1, 1, 3, 3);
    Makeselectiontransparent(b);
    ASSERT_TRUE(b->Transparenzaktiv);
    EXPECT_EQ(b->Transparenzindex, 255);
    pv::bridges::GWorldLock lock(b->Bildgworld);
    EXPECT_EQ(pixel(1, 1), 255);
    EXPECT_EQ(pixel(2, 2), 255);
    EXPECT_EQ(pixel(0, 1), 1) << "the black outside the area stays visible";
    EXPECT_EQ(pixel(1, 0), 3);
    EXPECT_EQ(pixel(3, 3), 0);
    EXPECT_TRUE(b->Bildveraendert) << "the change is to be saved";
    Undofreecomplete(b);
}

TEST_F(SelectionMarquee, AnImageThatUsesEveryColourGetsNoTransparentColour) {
    // 16 bits: all 32768 colours; 32 bits: all 2^24 colours but one, then
    // all of them. The search ends; the selection is put down and an undo
    // level saved all the same.
    struct Case {
        SInt16 depth;
        SInt32 w, h;
        bool leaveOneOut;
    };
    for (const Case c : {Case{16, 256, 128, false}, Case{32, 4096, 4096, true}, Case{32, 4096, 4096, false}}) {
        SCOPED_TRACE(std::to_string(c.depth) + (c.leaveOneOut ? " one colour free" : " every colour"));
        Bildrec* b = MakeImage(215, 215, 2, 2, 1.0, [](SInt32, SInt32) { return Rgb8(0, 0, 0); });
        PrvDisposeGWorld(&b->Bildgworld);
        ASSERT_EQ(PrvNewGWorld(&b->Bildgworld, c.w, c.h, c.depth, nullptr), 0);
        b->Bildbreite = c.w;
        b->Bildhoehe = c.h;
        b->Bildtiefe = c.depth;
        constexpr UInt32 kFrei = 0x123456;
        {
            pv::bridges::GWorldLock lock(b->Bildgworld);
            auto* base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(b->Bildgworld));
            const SInt32 rb = PrvGetRowBytes(b->Bildgworld);
            for (SInt32 y = 0; y < c.h; ++y)
                for (SInt32 x = 0; x < c.w; ++x) {
                    UInt32 v = UInt32(y) * UInt32(c.w) + UInt32(x);
                    if (c.depth == 16) {
                        base[y * rb + x * 2] = UInt8(v >> 8);
                        base[y * rb + x * 2 + 1] = UInt8(v);
                    } else {
                        if (c.leaveOneOut && v == kFrei) v = 0;
                        UInt8* p = base + std::ptrdiff_t(y) * rb + x * 4;
                        p[0] = 0xFF;
                        p[1] = UInt8(v >> 16);
                        p[2] = UInt8(v >> 8);
                        p[3] = UInt8(v);
                    }
                }
        }
        b->Markierungsregion = NewRgn();
        SetRectRgn(b->Markierungsregion, 0, 0, 2, 2);
        PrvSetLongRect(&b->Markierungsrect, 1, 1, 3, 3);
        Makeselectiontransparent(b);
        EXPECT_EQ(b->Markierungsregion, nullptr);
        EXPECT_EQ(b->Undoanzahl, 1);
        if (c.leaveOneOut) {
            ASSERT_TRUE(b->Transparenzaktiv);
            const RGBColor t = b->Transparenzfarbe;
            EXPECT_EQ(UInt32(t.red >> 8) << 16 | UInt32(t.green >> 8) << 8 | (t.blue >> 8), kFrei);
        } else {
            EXPECT_FALSE(b->Transparenzaktiv);
        }
        Undofreecomplete(b);
    }
}

TEST_F(SelectionMarquee, TransparentDataOfImagesAndFrames) {
    Bildrec* b = MakeImage(215, 215, 4, 4, 1.0, [](SInt32, SInt32) { return Rgb8(0, 0, 0); });
    b->Bildtiefe = 8;
    b->Bildpalette[255] = Rgb8(1, 2, 3);
    b->Bildpalette[7] = Rgb8(7, 7, 7);
    b->Transparenzindex = 300;  // clamped to 255
    b->Transparenzaktiv = true;
    SInt32 index = -1;
    RGBColor colour{};
    bool show = false;
    Transparentdatenholen(b, index, colour, show);
    EXPECT_EQ(index, 255);
    EXPECT_TRUE(show);
    EXPECT_TRUE(ColorIs(colour, Rgb8(1, 2, 3)));

    // A GIF-like animation reports its current frame's transparency.
    b->Filmtyp = FourCC("GIFf");
    b->Filmframeanzahl = 2;
    b->Filmaktuellesframe = 1;
    b->Filmframes = NewHandleClear(2 * sizeof(Filmframeeintrag));
    auto* frames = reinterpret_cast<Filmframeeintrag*>(*b->Filmframes);
    frames[1].Frametransparenz = true;
    frames[1].Frametransparenzindex = 7;
    Transparentdatenholen(b, index, colour, show);
    EXPECT_EQ(index, 7);
    EXPECT_TRUE(show);
    EXPECT_TRUE(ColorIs(colour, Rgb8(7, 7, 7)));

    // Without the pattern setting transparency is not shown.
    G_origingParameterPtr->Displayusepatternfortransparency = 0;
    Transparentdatenholen(b, index, colour, show);
    EXPECT_FALSE(show);
    DisposeHandle(b->Filmframes);
    b->Filmframes = nullptr;
}

}  // namespace
