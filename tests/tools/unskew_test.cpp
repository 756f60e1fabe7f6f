// The unskew correction: the output size from the handles and with the
// margins kept, the corrected pixels compared with ImageMagick's perspective
// distortion, grey, indexed-colour and alpha images, handles that span no
// quadrilateral refused, and the handles found near the mouse and nudged.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../windows/image_window_support.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "formats/core/Pixmaputil.h"
#include "foundation/Geometry.h"
#include "platform/ui/HeadlessDriver.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "support/settings_state.h"
#include "tools/Unskew.h"
#include "tools/WindowDrawingHelpers.h"

namespace fs = std::filesystem;

namespace {

// Puts the unskew settings in a known state and owns the images the tests make. A test builds a
// record with Plain, places the handles with Griffe, calls Sonderfunktionunskew and reads the same
// record again, since pixels and size are replaced inside it.
class Unskew : public pvtest::ImageWindowTest {
    pvtest::KeptSettings keptSettings_;  // the dialog's position comes back after each test
protected:
    void SetUp() override {
        ImageWindowTest::SetUp();
        Parameterrec& p = *G_origingParameterPtr;
        // Kind 0 takes the output size from the handles and all 0 leaves the margins out; a test
        // that wants a fixed size or the margins changes these itself.
        p.Editunskewkind = 0;
        p.Editunskewall = 0;
    }
    void TearDown() override {
        // Worlds and colour tables are reached through the record, so the record goes last. The
        // pointers are read here and not remembered from Plain, because an unskew may have
        // replaced them.
        for (Bildrec* b : plain_) {
            PrvDisposeGWorld(&b->Bildgworld);
            PrvDisposeGWorld(&b->Alphagworld);
            PrvDisposeCTab(&b->Alphafarbtabelle);
            PrvDisposeCTab(&b->Bildfarbtabelle);
            DisposePtr(reinterpret_cast<Ptr>(b));
        }
        pv::ui::driver::Reset();
        ImageWindowTest::TearDown();
    }
    template <typename Fn>
    Bildrec* Plain(SInt32 w, SInt32 h, SInt16 tiefe, Fn fn, bool alpha = false) {
        Bildrec* b = pvtest::Testbild(w, h, tiefe, fn, false, alpha);
        plain_.push_back(b);
        return b;
    }
    // The pairs are horizontal first, while Point is built vertical first: {300, 0} becomes v 0, h
    // 300. The count is 4 whatever the list holds, so a call must pass four pairs.
    static void Griffe(Bildrec* b, std::initializer_list<std::pair<SInt16, SInt16>> hv) {
        int i = 0;
        for (auto [h, v] : hv) b->Sonderfunktionpunkte[i++] = Point{v, h};
        b->Sonderfunktionpunktanzahl = 4;
    }
    fs::path Work() {
        const fs::path p = fs::temp_directory_path() / ("pv-unskew-" + std::to_string(::getpid()));
        fs::create_directories(p);
        return p;
    }
    std::vector<Bildrec*> plain_;
};

// A gradient of one level per pixel, which survives resampling.
UInt32 Verlauf(SInt32 x, SInt32 y) { return UInt32(x & 255) << 16 | UInt32(y & 255) << 8 | UInt32((x + y) / 2 & 255); }

TEST_F(Unskew, OutputSizeFromTheHandlesAndWithTheMarginsKept) {
    // The channels are scaled to reach 255 just at the far corner. Verlauf would fall from 255 to
    // 0 at x 256, and resampling across that jump would give differences unrelated to the
    // correction.
    Bildrec* b = Plain(301, 201, 32, [](SInt32 x, SInt32 y) {
        return UInt32(x * 255 / 300) << 16 | UInt32(y * 255 / 200) << 8 | UInt32((x + y) * 255 / 500);
    });
    // From column 0 to column 300 is a distance of 300, so the 301 pixel wide image comes out 300
    // wide, and 201 rows become 200.
    Griffe(b, {{0, 0}, {300, 0}, {300, 200}, {0, 200}});
    const std::vector<UInt8> vorher = pvtest::Rgbapixel(b);
    ASSERT_EQ(Sonderfunktionunskew(b, false, false), noErr);
    EXPECT_EQ(b->Bildbreite, 300);
    EXPECT_EQ(b->Bildhoehe, 200);
    // The handles on the corners leave the pixels as they were.
    const std::vector<UInt8> nachher = pvtest::Rgbapixel(b);
    int abweichung = 0;
    // Rows are 301 pixels long before and 300 after, hence the two strides. Two pixels along the
    // border stay out of the comparison.
    for (SInt32 y = 2; y < 198; ++y)
        for (SInt32 x = 2; x < 298; ++x)
            for (int k = 0; k < 3; ++k)
                abweichung = std::max(abweichung, std::abs(int(nachher[(y * 300 + x) * 4 + k]) -
                                                           int(vorher[(y * 301 + x) * 4 + k])));
    EXPECT_LE(abweichung, 2);

    Bildrec* c = Plain(300, 300, 32, Verlauf);
    Griffe(c, {{100, 100}, {200, 100}, {200, 200}, {100, 200}});
    G_origingParameterPtr->Editunskewall = 1;
    c->Hintergrundfarbe = pvtest::Rgb8(10, 20, 30);
    ASSERT_EQ(Sonderfunktionunskew(c, false, false), noErr);
    EXPECT_EQ(c->Bildbreite, 400);  // 150 + 100 + 150
    EXPECT_EQ(c->Bildhoehe, 400);
    // Beyond the source the background colour shows.
    const std::vector<UInt8> rand = pvtest::Rgbapixel(c);
    // At one output pixel per source pixel the handles start at 150, but the source has just 100
    // pixels to their left, so the outer 50 columns lie beyond it.
    EXPECT_EQ(rand[0], 10);
    EXPECT_EQ(rand[1], 20);
    EXPECT_EQ(rand[2], 30);

    // The two settings give the size with kind 1.
    Bildrec* d = Plain(100, 100, 32, Verlauf);
    // The handles span 80 by 80, yet the result must be 37 by 53: the stored size wins over the
    // handles and their proportions.
    Griffe(d, {{10, 10}, {90, 10}, {90, 90}, {10, 90}});
    G_origingParameterPtr->Editunskewall = 0;
    G_origingParameterPtr->Editunskewkind = 1;
    G_origingParameterPtr->Editunskewwidth = 37;
    G_origingParameterPtr->Editunskewheight = 53;
    ASSERT_EQ(Sonderfunktionunskew(d, false, false), noErr);
    EXPECT_EQ(d->Bildbreite, 37);
    EXPECT_EQ(d->Bildhoehe, 53);

    // With the dialog: it shows the stored size (a width and a height still
    // unset show 400 and 600); OK as shown gives that size.
    struct Fall {
        SInt32 breite, hoehe;
        const char* gezeigt[2];
    };
    const Fall faelle[] = {{37, 53, {"37", "53"}}, {0, 0, {"400", "600"}}};
    for (const Fall& f : faelle) {
        Bildrec* e = Plain(100, 100, 32, Verlauf);
        Griffe(e, {{10, 10}, {90, 10}, {90, 90}, {10, 90}});
        G_origingParameterPtr->Editunskewwidth = f.breite;
        G_origingParameterPtr->Editunskewheight = f.hoehe;
        std::string breite, hoehe;
        // Reads the width from item 4 and the height from item 6. Both strings are captured by
        // reference, so the observer is removed before they go out of scope.
        pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef dlg) {
            Str255 t;
            Itemtextholen(dlg, 4, t);
            breite = std::string(t.view());
            Itemtextholen(dlg, 6, t);
            hoehe = std::string(t.view());
        });
        ASSERT_EQ(Sonderfunktionunskew(e, true, false), noErr);
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        EXPECT_EQ(breite, f.gezeigt[0]);
        EXPECT_EQ(hoehe, f.gezeigt[1]);
        EXPECT_EQ(e->Bildbreite, std::stoi(f.gezeigt[0]));
        EXPECT_EQ(e->Bildhoehe, std::stoi(f.gezeigt[1]));
    }
}

TEST_F(Unskew, CorrectedPixelsMatchImageMagicksPerspectiveDistortion) {
    const fs::path ordner = Work();
    Bildrec* b = Plain(200, 150, 32, Verlauf);
    const SInt16 q[4][2] = {{20, 10}, {180, 30}, {170, 140}, {10, 120}};
    Griffe(b, {{q[0][0], q[0][1]}, {q[1][0], q[1][1]}, {q[2][0], q[2][1]}, {q[3][0], q[3][1]}});
    const std::vector<UInt8> quelle = pvtest::Rgbapixel(b);
    // The source as a file for the judge.
    {
        std::vector<UInt8> rgb;
        // Drops the fourth byte of each pixel. The file is bare RGB without a header, so the
        // command line below has to give the size and the depth.
        for (std::size_t i = 0; i < quelle.size(); i += 4) rgb.insert(rgb.end(), {quelle[i], quelle[i + 1], quelle[i + 2]});
        pvtool::Schreiben(ordner / "src.rgb", rgb);
    }
    Parameterrec& p = *G_origingParameterPtr;
    p.Editunskewkind = 1;
    p.Editunskewwidth = 160;
    p.Editunskewheight = 120;
    ASSERT_EQ(Sonderfunktionunskew(b, false, false), noErr);
    ASSERT_EQ(b->Bildbreite, 160);
    ASSERT_EQ(b->Bildhoehe, 120);
    std::string punkte;
    // The targets are the outer edges 160 and 120, not the last indices 159 and 119. The argument
    // begins with "20,10 0,0 ", source before target.
    const int ziel[4][2] = {{0, 0}, {160, 0}, {160, 120}, {0, 120}};
    for (int i = 0; i < 4; ++i)
        punkte += std::to_string(q[i][0]) + "," + std::to_string(q[i][1]) + " " + std::to_string(ziel[i][0]) + "," +
                  std::to_string(ziel[i][1]) + " ";
    // Without the viewport ImageMagick would keep the source's 200 by 150, and the rows would not
    // line up with the 160 by 120 result.
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "200x150", "-depth", "8",
                                    "rgb:" + (ordner / "src.rgb").string(), "-virtual-pixel", "black",
                                    "-define", "distort:viewport=160x120+0+0", "-distort", "Perspective", punkte,
                                    "+repage", (ordner / "im.png").string()}));
    const pvtest::Rgbabild im = pvtest::ImageMagickRgba(ordner / "im.png", ordner);
    ASSERT_EQ(im.breite, 160);
    const std::vector<UInt8> wir = pvtest::Rgbapixel(b);
    // Away from the edges both sample the same place to within a pixel.
    int grenze = 0;
    double summe = 0;
    int n = 0;
    for (SInt32 y = 3; y < 117; ++y)
        for (SInt32 x = 3; x < 157; ++x)
            for (int k = 0; k < 3; ++k) {
                const int d = std::abs(int(wir[(y * 160 + x) * 4 + k]) - int(im.rgba[(y * 160 + x) * 4 + k]));
                grenze = std::max(grenze, d);
                summe += d;
                ++n;
            }
    // Red grows by one level per source column and green by one per row, so a level there is about
    // a pixel of displacement. The mean catches a small shift of the whole image.
    EXPECT_LE(grenze, 4);
    EXPECT_LE(summe / n, 1.5);
    fs::remove_all(ordner);
}

TEST_F(Unskew, GreyIndexedAndAlphaImagesKeepWhatTheyHold) {
    // 8-bit grey stays 8-bit grey, the inverted ramp stays inverted.
    for (bool invertiert : {false, true}) {
        Bildrec* g = Plain(64, 64, 8, [](SInt32 x, SInt32) { return UInt32(x * 4); });
        Graustufenpalettesetzen(g->Bildpalette, 8, invertiert);
        Griffe(g, {{0, 0}, {63, 0}, {63, 63}, {0, 63}});
        ASSERT_EQ(Sonderfunktionunskew(g, false, false), noErr);
        EXPECT_EQ(g->Bildtiefe, 8);
        const std::vector<UInt8> px = pvtest::Rgbapixel(g);
        // Column 30 held index 120: the same grey as before.
        const UInt8 erwartet = invertiert ? UInt8(255 - 120) : UInt8(120);
        // Neighbouring columns are 4 levels apart, so the tolerance is a shift of one column. The
        // index uses the new width, 63.
        EXPECT_NEAR(px[(10 * g->Bildbreite + 30) * 4], erwartet, 4) << invertiert;
    }
    // An 8-bit colour image keeps its colours: it becomes 32 bits.
    Bildrec* f = Plain(40, 40, 8, [](SInt32 x, SInt32) { return UInt32(x < 20 ? 3 : 200); });
    Griffe(f, {{0, 0}, {39, 0}, {39, 39}, {0, 39}});
    const RGBColor links = f->Bildpalette[3], rechts = f->Bildpalette[200];
    ASSERT_EQ(Sonderfunktionunskew(f, false, false), noErr);
    EXPECT_EQ(f->Bildtiefe, 32);
    const std::vector<UInt8> px = pvtest::Rgbapixel(f);
    // The result is 39 wide. Columns 5 and 34 lie well away from the colour edge at 20, so no
    // blending reaches them.
    EXPECT_EQ(px[(20 * 39 + 5) * 4 + 1], links.green >> 8);
    EXPECT_EQ(px[(20 * 39 + 34) * 4 + 2], rechts.blue >> 8);
    // The alpha channel comes along.
    Bildrec* a = Plain(40, 40, 32, Verlauf, true);
    {
        pv::bridges::GWorldLock l(a->Alphagworld);
        // The mask runs opposite to RGBA alpha: the 0 written left of column 20 reads back as 255,
        // the 255 on the right as 0.
        for (SInt32 y = 0; y < 40; ++y)
            for (SInt32 x = 0; x < 40; ++x) Zeilenanfang(a->Alphagworld, y)[x] = x < 20 ? 0 : 255;
    }
    Griffe(a, {{0, 0}, {39, 0}, {39, 39}, {0, 39}});
    ASSERT_EQ(Sonderfunktionunskew(a, false, false), noErr);
    ASSERT_NE(a->Alphagworld, nullptr);
    const std::vector<UInt8> ap = pvtest::Rgbapixel(a);
    EXPECT_EQ(ap[(20 * 39 + 5) * 4 + 3], 255);   // opaque
    EXPECT_EQ(ap[(20 * 39 + 34) * 4 + 3], 0);    // transparent
}

TEST_F(Unskew, HandlesThatSpanNoQuadrilateralAreRefused) {
    struct Case {
        const char* what;
        std::initializer_list<std::pair<SInt16, SInt16>> handles;
    };
    const Case cases[] = {
        {"three on a line", {{0, 0}, {50, 0}, {99, 0}, {50, 50}}},
        {"two coincident", {{10, 10}, {10, 10}, {90, 90}, {10, 90}}},
        {"all in one point", {{40, 40}, {40, 40}, {40, 40}, {40, 40}}},
    };
    // With the size given, nothing has to be measured from the handles, so the refusal must come
    // from their shape and not from an unusable size.
    for (bool mitgroesse : {false, true}) {
        G_origingParameterPtr->Editunskewkind = mitgroesse ? 1 : 0;
        G_origingParameterPtr->Editunskewwidth = 50;
        G_origingParameterPtr->Editunskewheight = 50;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (mitgroesse ? ", size given" : ""));
            Bildrec* b = Plain(100, 100, 32, Verlauf);
            Griffe(b, c.handles);
            // The same world pointer and width afterwards show that a refusal leaves the image in
            // place; the report count must grow as well.
            GWorldPtr vorher = b->Bildgworld;
            const UInt64 meldungen = pv::alerts::ReportCount();
            EXPECT_EQ(Sonderfunktionunskew(b, false, false), paramErr);
            EXPECT_GT(pv::alerts::ReportCount(), meldungen);
            EXPECT_EQ(b->Bildgworld, vorher);
            EXPECT_EQ(b->Bildbreite, 100);
        }
    }
}

TEST_F(Unskew, HandlesNearTheMouseAndNudgedByKeys) {
    Bildrec* b = MakeImage(300, 200, 100, 80, 1.0, [](SInt32, SInt32) { return pvtest::Rgb8(1, 1, 1); });
    Griffe(b, {{0, 10}, {50, 10}, {50, 50}, {0, 50}});
    // Takes an image position to window coordinates by sending an empty rectangle through the
    // image's own mapping and reading back its top left corner.
    auto Fenster = [&](SInt32 x, SInt32 y) {
        Rect r{SInt16(y), SInt16(x), SInt16(y), SInt16(x)};
        Zielrechteckfuerbildfenster(b, r);
        return Point{r.top, r.left};
    };
    SInt32 i = -1;
    EXPECT_FALSE(Unskewhandlenearmouse(b, Fenster(50, 10), i));  // not armed
    b->Sonderfunktionaktiv = true;
    b->Sonderfunktion = 5;
    // (69, 29) is 19 away from handle 1 at (50, 10) on both axes and still counts, although the
    // straight distance is about 27: nearness is judged per axis.
    EXPECT_TRUE(Unskewhandlenearmouse(b, Fenster(69, 29), i));
    EXPECT_EQ(i, 1);
    EXPECT_FALSE(Unskewhandlenearmouse(b, Fenster(70, 10), i));  // 20 away is not near
    EXPECT_TRUE(Unskewhandlenearmouse(b, Fenster(45, 45), i));
    EXPECT_EQ(i, 2);

    // Nudging picks the handle nearest the mouse, the lower index on a tie.
    auto Maus = [&](SInt32 x, SInt32 y) {
        Point p = Fenster(x, y);
        SetPortWindowPort(b->Bildfenster);
        LocalToGlobal(&p);
        pv::ui::driver::MoveMouse(p);
        EventRecord e{};
        while (WaitNextEvent(mDownMask | mUpMask, &e, 0, nullptr)) {
        }
    };
    Maus(1, 30);  // as near to p0 as to p3
    Unskewtaste(b, 123);
    EXPECT_EQ(b->Sonderfunktionpunkte[0].h, 0);  // stays at the left edge
    // The first key moved nothing, so the tie stands and index 0 is picked again: its v goes from
    // 10 to 11 while handle 3 keeps 50.
    Unskewtaste(b, 125);
    EXPECT_EQ(b->Sonderfunktionpunkte[0].v, 11);
    EXPECT_EQ(b->Sonderfunktionpunkte[3].v, 50);
    Maus(52, 49);
    // Handle 2 at (50, 50) is the nearest to the mouse at (52, 49). The two keys together take its
    // h from 50 to 52.
    Unskewtaste(b, 124);
    Unskewtaste(b, 119);
    EXPECT_EQ(b->Sonderfunktionpunkte[2].h, 52);
    Unskewtaste(b, 42);  // any other key
    EXPECT_EQ(b->Sonderfunktionpunkte[2].h, 52);
}

}  // namespace
