// Selection operations on small images with an alpha channel: filling a
// rectangular, inverted, grown or irregular selection, clearing it, cutting
// with the rows below closed up, deleting a floating selection, each judged
// pixel by pixel (colour and alpha) against what the operation must do, with
// the undo levels it leaves and an undo that brings the pixels back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "bridges/PrvGWorld.h"
#include "effects/Undo.h"
#include "platform/memory/MacMemory.h"
#include "processing/AlphaChannel.h"
#include "shell/ImageEditCommands.h"
#include "tools/Selection.h"
#include "window_frame_support.h"
#include "windows/ImageScrolling.h"
#include "windows/SelectionEnd.h"

namespace {

using pvtest::Rgb8;

// Small enough that every product in the pattern and the alpha ramp is easy to check by hand.
// Zustand is indexed as y * kW + x, so both the reader and the expectations depend on these two
// values.
constexpr SInt32 kW = 12, kH = 10;

// Red encodes the column and green the row (at most 11 * 19 = 209 and 9 * 23 = 207, so neither
// wraps), which gives each pixel its own colour, and a pixel moved to the wrong place shows up.
// Only blue wraps: at (11, 9) 694 becomes 182. None of the fill, background or white values used
// below occurs in the pattern.
RGBColor Muster(SInt32 x, SInt32 y) { return Rgb8((x * 19) & 255, (y * 23) & 255, (x * y * 7 + 1) & 255); }
// Keeps the high byte of each 16-bit component as 0xRRGGBB, so Rgb8(10, 200, 30) becomes 0x0AC81E.
UInt32 Wert(const RGBColor& c) { return UInt32(c.red >> 8) << 16 | UInt32(c.green >> 8) << 8 | (c.blue >> 8); }

// Colour and alpha byte of every pixel.
struct Zustand {
    std::vector<UInt32> farbe;
    std::vector<UInt8> alpha;
};

// Copies the pixels out, so a state read before an operation stays valid for comparison
// afterwards. It expects a 32-bit image, whose byte 0 is skipped and so never compared, and an
// 8-bit alpha world.
Zustand Lesen(const Bildrec* b) {
    Zustand z{std::vector<UInt32>(kW * kH), std::vector<UInt8>(kW * kH)};
    // Both worlds stay locked until the function returns, because the base addresses taken next
    // are used throughout the loop.
    pv::bridges::GWorldLock l1(b->Bildgworld), l2(b->Alphagworld);
    const auto* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(b->Bildgworld));
    const auto* a = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(b->Alphagworld));
    for (SInt32 y = 0; y < kH; ++y)
        for (SInt32 x = 0; x < kW; ++x) {
            const UInt8* q = p + y * PrvGetRowBytes(b->Bildgworld) + x * 4;
            z.farbe[y * kW + x] = UInt32(q[1]) << 16 | UInt32(q[2]) << 8 | q[3];
            z.alpha[y * kW + x] = a[y * PrvGetRowBytes(b->Alphagworld) + x];
        }
    return z;
}

// Selection area given as rectangles (image pixels).
void Flaechewaehlen(Bildrec* b, std::initializer_list<Rect> teile) {
    RgnHandle rgn = NewRgn(), teil = NewRgn();
    Rect ganz{32767, 32767, -32767, -32767};
    for (const Rect& r : teile) {
        RectRgn(teil, &r);
        UnionRgn(rgn, teil, rgn);
    }
    GetRegionBounds(rgn, &ganz);
    // The region is handed over relative to its own top left corner, while the bounds carry the
    // position in the image. For the areas {1, 1, 3, 6} and {2, 4, 7, 9} the bounds are left 1,
    // top 1, right 9, bottom 7, and the region moves by (-1, -1).
    OffsetRgn(rgn, short(-ganz.left), short(-ganz.top));
    Pvsetselection(b, ganz.left, ganz.top, ganz.right, ganz.bottom, rgn, false);
    DisposeRgn(rgn);
    DisposeRgn(teil);
}

class SelectionOperations : public pvtest::WindowFrameTest {
protected:
    void SetUp() override {
        WindowFrameTest::SetUp();
        Parameterrec& p = *G_origingParameterPtr;
        p.Undomode = 1;
        p.Editcopymoveup = 0;
        p.Editignorealpha = 0;
        p.Editremoveselection = 0;
        // The check answers true whatever it is asked, so the undo levels counted below do not
        // depend on the free space of the machine.
        pv::undo::SetFreeSpaceCheckForTesting([](SInt16) { return true; });
    }
    void TearDown() override {
        // This has to run before the base class's TearDown, while the records in made_ can still
        // be used.
        for (Bildrec* b : made_) {
            PrvDisposeGWorld(&b->Markierungsmaske);
            PrvDisposeGWorld(&b->Alphagworld);
            PrvDisposeCTab(&b->Alphafarbtabelle);
            Undofreecomplete(b);
        }
        WindowFrameTest::TearDown();
    }
    // A 12 x 10 image of the pattern with an 8-bit alpha channel whose
    // bytes vary from pixel to pixel.
    Bildrec* Bild() {
        Bildrec* b = MakeImage(415, 315, kW, kH, 1.0, Muster);
        Bildoffsetsueberpruefen(b, false);
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(Alphagworld32biterzeugen(b->Alphagworld, b->Alphafarbtabelle, b->Alphapalette, kW, kH));
        pv::bridges::GWorldLock lock(b->Alphagworld);
        auto* a = reinterpret_cast<UInt8*>(PrvGetBaseAddr(b->Alphagworld));
        // The values run from 1 to 138 (at (11, 9): 110 + 27 + 1) and no two pixels share one,
        // since 10 * dx = 3 * dy would need rows ten apart. Alpha moved to the wrong pixel is
        // therefore noticed.
        for (SInt32 y = 0; y < kH; ++y)
            for (SInt32 x = 0; x < kW; ++x) a[y * PrvGetRowBytes(b->Alphagworld) + x] = UInt8(x * 10 + y * 3 + 1);
        // These must match vorne and hinten in the test, which repeat them as 0x0AC81E and
        // 0xFAF005.
        b->Vordergrundfarbe = Rgb8(10, 200, 30);
        b->Hintergrundfarbe = Rgb8(250, 240, 5);
        return b;
    }
    // The alpha byte of full transparency (white in the channel's table).
    static UInt8 Durchsichtig(const Bildrec* b) {
        for (int i = 0; i < 256; ++i)
            if (Wert(b->Alphapalette[i]) == 0xFFFFFF) return UInt8(i);
        ADD_FAILURE() << "no white in the alpha table";
        return 0;
    }
};

TEST_F(SelectionOperations, ChangeExactlyTheSelectedPixelsWithOneUndoLevel) {
    pvtest::FileSandbox box;
    const UInt32 vorne = 0x0AC81E, hinten = 0xFAF005, weiss = 0xFFFFFF;
    // Right and bottom are exclusive: 3, 2, 8, 6 covers 5 x 4 = 20 pixels. The order is left, top,
    // right, bottom, unlike Rect, which starts with top.
    auto in = [](SInt32 x, SInt32 y, SInt32 l, SInt32 t, SInt32 r, SInt32 u) { return x >= l && x < r && y >= t && y < u; };
    // The expected colour and alpha of pixel (x, y), given the image before.
    using Erwartung = std::function<std::pair<UInt32, UInt8>(SInt32 x, SInt32 y, const Zustand& vor, UInt8 frei)>;
    struct Case {
        const char* what;
        bool aufruecken;  // "edit copy move up"
        // Has to end with the selection put down, as the loop expects neither a region nor a
        // floating image afterwards.
        std::function<void(Bildrec*)> tun;
        // Serves twice: as the expected number of levels and as the number of undo steps taken to
        // get the pixels back.
        int undolevels;
        Erwartung soll;
    };
    auto gleich = [](SInt32 x, SInt32 y, const Zustand& v) { return std::pair{v.farbe[y * kW + x], v.alpha[y * kW + x]}; };
    const Case cases[] = {
        {"fill a rectangle", false,
         [](Bildrec* b) {
             Quadratischemarkierung(b, 3, 2, 8, 6, false);
             Markierungmitvordergrundfarbefuellen(b);
             Markierungloeschen(b, true, false);
         },
         1,
         [&](SInt32 x, SInt32 y, const Zustand& v, UInt8) {
             auto g = gleich(x, y, v);
             // Only the colour is replaced; filling must leave the alpha byte as it was.
             if (in(x, y, 3, 2, 8, 6)) g.first = vorne;
             return g;
         }},
        {"fill an irregular area", false,
         [](Bildrec* b) {
             // As top, left, bottom, right these are the areas 1, 1, 6, 3 and 4, 2, 9, 7 of the
             // expectation; they overlap at (4, 2) and (5, 2).
             Flaechewaehlen(b, {Rect{1, 1, 3, 6}, Rect{2, 4, 7, 9}});
             Markierungmitvordergrundfarbefuellen(b);
             Markierungloeschen(b, true, false);
         },
         1,
         [&](SInt32 x, SInt32 y, const Zustand& v, UInt8) {
             auto g = gleich(x, y, v);
             if (in(x, y, 1, 1, 6, 3) || in(x, y, 4, 2, 9, 7)) g.first = vorne;
             return g;
         }},
        {"invert, then fill", false,
         [](Bildrec* b) {
             Quadratischemarkierung(b, 3, 2, 8, 6, false);
             // Inverting counts as an undo level of its own, hence two with the fill. 100 of the
             // 120 pixels change.
             Markierunginvertieren(b);
             Markierungmitvordergrundfarbefuellen(b);
             Markierungloeschen(b, true, false);
         },
         2,
         [&](SInt32 x, SInt32 y, const Zustand& v, UInt8) {
             auto g = gleich(x, y, v);
             if (!in(x, y, 3, 2, 8, 6)) g.first = vorne;
             return g;
         }},
        {"grow, then fill", false,
         [](Bildrec* b) {
             Quadratischemarkierung(b, 3, 2, 8, 6, false);
             Markierungenlarge(b);
             Markierungmitvordergrundfarbefuellen(b);
             Markierungloeschen(b, true, false);
         },
         2,
         [&](SInt32 x, SInt32 y, const Zustand& v, UInt8) {
             auto g = gleich(x, y, v);
             // One pixel more on each side: 3, 2, 8, 6 becomes 2, 1, 9, 7.
             if (in(x, y, 2, 1, 9, 7)) g.first = vorne;
             return g;
         }},
        {"grow an irregular area at the corner, then fill", false,
         [](Bildrec* b) {
             // Two squares that touch only at (2, 2). Growth must stop at the image's edge and
             // follow the shape, not its bounds: (4, 0) lies inside the grown bounds but stays
             // unfilled.
             Flaechewaehlen(b, {Rect{0, 0, 2, 2}, Rect{2, 2, 4, 4}});
             Markierungenlarge(b);
             Markierungmitvordergrundfarbefuellen(b);
             Markierungloeschen(b, true, false);
         },
         2,
         [&](SInt32 x, SInt32 y, const Zustand& v, UInt8) {
             auto g = gleich(x, y, v);
             if (in(x, y, 0, 0, 3, 3) || in(x, y, 1, 1, 5, 5)) g.first = vorne;
             return g;
         }},
        {"clear", false, [](Bildrec* b) { Quadratischemarkierung(b, 3, 2, 8, 6, false), M_aktbildclear(b); }, 1,
         [&](SInt32 x, SInt32 y, const Zustand& v, UInt8 frei) {
             auto g = gleich(x, y, v);
             // Unlike a fill, clearing sets the alpha too, to full transparency.
             if (in(x, y, 3, 2, 8, 6)) g = {hinten, frei};
             return g;
         }},
        {"clear an irregular area", false,
         [](Bildrec* b) {
             Flaechewaehlen(b, {Rect{1, 1, 3, 6}, Rect{2, 4, 7, 9}});
             M_aktbildclear(b);
         },
         1,
         [&](SInt32 x, SInt32 y, const Zustand& v, UInt8 frei) {
             auto g = gleich(x, y, v);
             if (in(x, y, 1, 1, 6, 3) || in(x, y, 4, 2, 9, 7)) g = {hinten, frei};
             return g;
         }},
        {"clear and close up: colours and alpha move up together", true,
         [](Bildrec* b) { Quadratischemarkierung(b, 3, 2, 8, 6, false), M_aktbildclear(b); }, 1,
         [&](SInt32 x, SInt32 y, const Zustand& v, UInt8 frei) {
             if (x < 3 || x >= 8 || y < 2) return gleich(x, y, v);
             // The selection is 4 rows high, so rows 2 to 5 take over rows 6 to 9 of the same
             // column: (3, 2) gets what was at (3, 6).
             if (y < kH - 4) return gleich(x, y + 4, v);
             // The rows vacated at the bottom, 6 to 9, become white, not the background colour.
             return std::pair{weiss, frei};
         }},
        {"clear at the bottom edge closes up nothing", true,
         [](Bildrec* b) { Quadratischemarkierung(b, 3, 7, 8, 10, false), M_aktbildclear(b); }, 1,
         [&](SInt32 x, SInt32 y, const Zustand& v, UInt8 frei) {
             auto g = gleich(x, y, v);
             // The selection ends at row 10, the image's height, so no row is left to move up and
             // the area gets the background colour as in a plain clear.
             if (in(x, y, 3, 7, 8, 10)) g = {hinten, frei};
             return g;
         }},
        {"delete the contents of an outline", false,
         [](Bildrec* b) {
             Quadratischemarkierung(b, 3, 2, 8, 6, false);
             // The case saves its undo level itself before deleting; one level is expected in all.
             Bildretten(b, 1, 2, true);
             Pvdeleteselection(b);
         },
         1,
         [&](SInt32 x, SInt32 y, const Zustand& v, UInt8 frei) {
             auto g = gleich(x, y, v);
             if (in(x, y, 3, 2, 8, 6)) g = {hinten, frei};
             return g;
         }},
        {"delete a floating selection leaves the image", false,
         [](Bildrec* b) {
             Quadratischemarkierung(b, 3, 2, 8, 6, false);
             Markierungmitvordergrundfarbefuellen(b);
             // The same fill as in the first case, but deleted instead of put down, so even the
             // pixels under the selection must keep their old colour.
             Pvdeleteselection(b);
         },
         1, [&](SInt32 x, SInt32 y, const Zustand& v, UInt8) { return gleich(x, y, v); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        G_origingParameterPtr->Editcopymoveup = c.aufruecken;
        Bildrec* b = Bild();
        // Must be read before the operation runs, since every expectation is computed from it.
        const Zustand vor = Lesen(b);
        const UInt8 frei = Durchsichtig(b);
        c.tun(b);
        EXPECT_EQ(b->Markierungsregion, nullptr);
        EXPECT_EQ(b->Markierungsgworld, nullptr);
        EXPECT_EQ(b->Undoanzahl, c.undolevels);
        const Zustand nach = Lesen(b);
        int falsch = 0;
        for (SInt32 y = 0; y < kH; ++y)
            for (SInt32 x = 0; x < kW; ++x) {
                const auto soll = c.soll(x, y, vor, frei);
                if (nach.farbe[y * kW + x] != soll.first || nach.alpha[y * kW + x] != soll.second) {
                    // Reports the first four wrong pixels only, so a misplaced area does not flood
                    // the log. Coordinates print in decimal, the values after them in hex; the
                    // cast to int keeps an alpha byte from printing as a character.
                    if (++falsch <= 4)
                        ADD_FAILURE() << "(" << x << ", " << y << "): " << std::hex << nach.farbe[y * kW + x] << "/"
                                      << int(nach.alpha[y * kW + x]) << " instead of " << soll.first << "/"
                                      << int(soll.second);
                }
            }
        // Undoing every level brings the pixels back.
        for (int i = 0; i < c.undolevels; ++i) Aktbildundo(b);
        EXPECT_EQ(Lesen(b).farbe, vor.farbe);
    }
}

}  // namespace
