// The scale dialog and the resolution dialog answered through the headless
// dialog driver on a real image document: OK applies the typed values with
// one undo level (the scaled pixels judged against ImageMagick's resize with
// the same filter), Cancel leaves the image as it was. Also the resampling
// rules of a new resolution and of making the zoom permanent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "bridges/PrvGWorld.h"
#include "effects/EffectCommands.h"
#include "effects/Resolution.h"
#include "effects/ScaleDialog.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/NewImage.h"
#include "platform/graphics/image_test_support.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenDevices.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "records/Bildrec.h"
#include "support/settings_state.h"
#include "windows/CloseImage.h"
#include "windows/NewImage.h"

namespace {

// Red, green and blue of every pixel, row by row.
std::vector<UInt8> Rgb(GWorldPtr gw) {
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    std::vector<UInt8> out;
    pv::bridges::GWorldLock lock(gw);
    for (SInt32 y = 0; y < h; ++y) {
        const UInt8* z = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw)) + std::size_t(y) * PrvGetRowBytes(gw);
        for (SInt32 x = 0; x < w; ++x) out.insert(out.end(), z + 4 * x + 1, z + 4 * x + 4);
    }
    return out;
}

class ScaleResolutionDialogs : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::RemoveAddedScreenDevices();
        pv::ui::SetScreenSize(1440, 900);
        saved_ = *G_origingParameterPtr;
        savedPositions_ = *G_dialogposptr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Undomode = 1;
        p.Displayshowfooter = 0;
        p.Editshowrulers = 0;
        p.Opendisplaykind = 1;
        p.Showonlyonewindow = 0;
        p.Openaskforuntitled = 0;
        p.Openremoveunusedalphachannel = 0;
        p.Editshowpicturetools = 0;
        p.Displayfixedtoolwindows = 0;
        p.Editscalewithdither = 0;
        p.Editscaleusegammaaware = 0;
        p.Editscalepicture = 1;
        p.Editscaleproportional = 0;
        p.Editscalesizewidth = p.Editscalesizeheight = 2;
        p.Resolutionchangeresample = 1;
        p.Browserenterresseparate = 0;
        G_dialoganz = 0;
        G_scriptaktiv = true;  // messages land in the script result
        G_ScriptResultStr.clear();
        pv::alerts::AnswerAlertsWith(0);
    }
    void TearDown() override {
        while (G_anfbildptr && G_anfbildptr->Naechstes) {
            bool refused = false;
            Bildrec* b = G_anfbildptr->Naechstes;
            b->Bildveraendert = false;
            Fenster_loeschen(b, refused);
            if (refused) break;
        }
        G_scriptaktiv = false;
        G_ScriptResultStr.clear();
        *G_origingParameterPtr = saved_;
        *G_dialogposptr = savedPositions_;
        pv::ui::driver::Reset();
    }

    // A 32-bit document of the picture (RGB bytes) at 72 dpi.
    static Bildrec* Open(SInt32 w, SInt32 h, const std::vector<UInt8>& rgb) {
        Bildrec* b = nullptr;
        Initbildptr(b);
        Initfuerneuesbild(b);
        b->Bildbreite = w;
        b->Bildhoehe = h;
        b->Bildtiefe = 32;
        b->Aufloesungx = b->Aufloesungy = 72;
        b->Dateispec.name = Str63("picture.png");
        EXPECT_EQ(PrvNewGWorld(&b->Bildgworld, w, h, 32, nullptr), 0);
        {
            pv::bridges::GWorldLock lock(b->Bildgworld);
            for (SInt32 y = 0; y < h; ++y) {
                UInt8* z = reinterpret_cast<UInt8*>(PrvGetBaseAddr(b->Bildgworld)) +
                           std::size_t(y) * PrvGetRowBytes(b->Bildgworld);
                for (SInt32 x = 0; x < w; ++x) {
                    z[4 * x] = 0xFF;
                    std::memcpy(z + 4 * x + 1, &rgb[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3], 3);
                }
            }
        }
        EXPECT_TRUE(Neuesbild(b, true, 100, false, false, 0, 0, kOeffnenmodusnormal, false, false));
        return b;
    }

    static std::vector<UInt8> Tool(const std::vector<std::string>& args) {
        std::vector<UInt8> out;
        EXPECT_TRUE(pvgraf::RunTool(args, out));
        return out;
    }

    pvtest::FileSandbox sandbox_;
    Parameterrec saved_{};
    Dialogposrec savedPositions_{};
};

// Typed width and height (proportions off) with the Lanczos3 method: the
// result is ImageMagick's "-filter Lanczos -resize 40x30!" within an RMSE of
// 2 on a detailed picture (about 1.7: the two place the samples of a 0.625
// reduction slightly differently), closer to it than to the nearest-pixel,
// box or triangle resize; the 3-pixel border, where the edge rules differ,
// left out. One undo level. Cancel after typing changes nothing.
TEST_F(ScaleResolutionDialogs, ScaleDialogAppliesTheTypedSize) {
    pvgraf::TempFolder folder;
    const std::string ein = folder.Path("in.ppm");
    const std::string c = pvgraf::kConvert;
    Tool({c, "-size", "64x48", "-seed", "1806", "plasma:fractal", "-blur", "0x1", "-depth", "8", ein});
    const std::vector<UInt8> rgb = Tool({c, ein, "-depth", "8", "rgb:-"});
    ASSERT_EQ(rgb.size(), 64u * 48 * 3);
    G_origingParameterPtr->Editscalingalgorithm = 10;
    Bildrec* b = Open(64, 48, rgb);

    pv::ui::driver::TypeText("40\t30\r");
    Skalieren(b, false, true);
    ASSERT_EQ(b->Bildbreite, 40);
    ASSERT_EQ(b->Bildhoehe, 30);
    EXPECT_EQ(b->Undoanzahl, 1);
    EXPECT_EQ(b->Undoebenen[0].undotextnr, 19);
    EXPECT_EQ(G_origingParameterPtr->Editscalelastwidth, 40);
    EXPECT_EQ(G_origingParameterPtr->Editscalelastheight, 30);

    const std::vector<UInt8> ours = Rgb(b->Bildgworld);
    auto rmse = [&](const char* filter) {
        const std::vector<UInt8> im = Tool({c, ein, "-filter", filter, "-resize", "40x30!", "-depth", "8", "rgb:-"});
        EXPECT_EQ(im.size(), 40u * 30 * 3);
        if (im.size() != 40u * 30 * 3) return 1e9;
        double summe = 0;
        int n = 0;
        for (int y = 3; y < 27; ++y)
            for (int x = 3; x < 37; ++x)
                for (int k = 0; k < 3; ++k) {
                    const double d =
                        double(ours[std::size_t(y * 40 + x) * 3 + k]) - im[std::size_t(y * 40 + x) * 3 + k];
                    summe += d * d;
                    ++n;
                }
        return std::sqrt(summe / n);
    };
    const double lanczos = rmse("Lanczos");
    std::printf("scale dialog against ImageMagick's Lanczos resize: RMSE %.3f\n", lanczos);
    EXPECT_LT(lanczos, 2.0);
    for (const char* f : {"Point", "Box", "Triangle"}) EXPECT_GT(rmse(f), lanczos) << "closer to " << f;

    const std::vector<UInt8> vorher = Rgb(b->Bildgworld);
    pv::ui::driver::TypeText("20\t10");
    pv::ui::driver::AnswerNextModal(2);
    Skalieren(b, false, true);
    EXPECT_EQ(b->Bildbreite, 40);
    EXPECT_EQ(Rgb(b->Bildgworld), vorher);
    EXPECT_EQ(b->Undoanzahl, 1);
    EXPECT_EQ(G_origingParameterPtr->Editscalelastwidth, 40);
}

// With the proportions kept, a typed width gives the height of the same
// proportion, rounded to the nearest pixel (half a pixel up), and a typed
// height the width.
TEST_F(ScaleResolutionDialogs, ProportionalSizesRoundToTheNearestPixel) {
    G_origingParameterPtr->Editscaleproportional = 1;
    G_origingParameterPtr->Editscalepicture = 1;
    G_origingParameterPtr->Editscalesizewidth = G_origingParameterPtr->Editscalesizeheight = 2;  // pixels
    struct Fall {
        const char* getippt;
        SInt32 breite, hoehe;
    };
    // From 64 x 48: 50 wide is 37.5 high, 30 wide 22.5, 29 high 38.67 wide.
    for (const Fall& f : {Fall{"50\r", 50, 38}, Fall{"30\r", 30, 23}, Fall{"\t29\r", 39, 29}}) {
        SCOPED_TRACE(f.getippt);
        Bildrec* b = Open(64, 48, std::vector<UInt8>(64 * 48 * 3, 128));
        pv::ui::driver::TypeText(f.getippt);
        Skalieren(b, false, true);
        EXPECT_EQ(b->Bildbreite, f.breite);
        EXPECT_EQ(b->Bildhoehe, f.hoehe);
    }
}

// The print size and resolution fields of the scale dialog. Without
// resampling, a print width of half an inch for 100 pixels makes 200 dpi in
// both directions (proportions kept), the pixels and the undo levels stay.
// With resampling, a resolution typed per centimetre counts as that times
// 2.54 per inch and the pixels follow the print size.
TEST_F(ScaleResolutionDialogs, ScaleDialogPrintSizeAndResolution) {
    std::vector<UInt8> rgb(100 * 50 * 3, 120);
    Bildrec* b = Open(100, 50, rgb);
    Parameterrec& p = *G_origingParameterPtr;
    p.Editscaleproportional = 1;
    p.Editscalepicture = 0;
    p.Editscaleoutputwidth = p.Editscaleoutputheight = 1;  // inches
    p.Editscaleoutputxres = p.Editscaleoutputyres = 1;     // per inch
    pv::ui::driver::TypeText("0.5\r");  // the print width starts selected
    Skalieren(b, false, true);
    EXPECT_EQ(b->Bildbreite, 100);
    EXPECT_DOUBLE_EQ(b->Aufloesungx, 200);
    EXPECT_DOUBLE_EQ(b->Aufloesungy, 200);
    EXPECT_EQ(b->Undoanzahl, 0);

    b->Aufloesungx = b->Aufloesungy = 72;
    p.Editscalepicture = 1;
    p.Editscaleoutputxres = 2;  // per centimetre
    // From the width field: height, print width, print height, resolution.
    pv::ui::driver::TypeText("\t\t\t\t100\r");
    Skalieren(b, false, true);
    EXPECT_DOUBLE_EQ(b->Aufloesungx, 254);
    EXPECT_DOUBLE_EQ(b->Aufloesungy, 254);
    EXPECT_EQ(b->Bildbreite, 353);  // 100 / 72 inch at 254 dpi
    EXPECT_EQ(b->Bildhoehe, 176);
    EXPECT_EQ(b->Undoanzahl, 1);
}

// Each size popup shows its own stored unit, the field beside it its value
// in that unit: the width in pixels, the height in percent, and the other
// way round; the print size shows the pixels at 72 dpi in inches and
// centimetres; Cancel keeps the image.
TEST_F(ScaleResolutionDialogs, EachSizePopupShowsItsStoredUnit) {
    std::vector<UInt8> rgb(80 * 40 * 3, 90);
    Bildrec* b = Open(80, 40, rgb);
    Parameterrec& p = *G_origingParameterPtr;
    const struct {
        SInt32 breite, hoehe;
        const char *breitetext, *hoehetext;
    } faelle[] = {{2, 1, "80", "100.00"}, {1, 2, "100.00", "40"}, {1, 1, "100.00", "100.00"}};
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.breitetext);
        p.Editscalesizewidth = f.breite;
        p.Editscalesizeheight = f.hoehe;
        p.Editscaleoutputwidth = 1;   // inches
        p.Editscaleoutputheight = 2;  // centimetres
        SInt16 einheiten[2] = {};
        std::string texte[2], druck[2];
        pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
            einheiten[0] = Popupcontrolwertholen(d, 7);
            einheiten[1] = Popupcontrolwertholen(d, 8);
            for (int i = 0; i < 2; ++i) {
                Str255 t;
                Itemtextholen(d, SInt16(32 + i), t);
                texte[i] = t.str();
                Itemtextholen(d, SInt16(10 + i), t);
                druck[i] = t.str();
            }
        });
        pv::ui::driver::AnswerNextModal(2);
        Skalieren(b, false, true);
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        EXPECT_EQ(einheiten[0], f.breite);
        EXPECT_EQ(einheiten[1], f.hoehe);
        EXPECT_EQ(texte[0], f.breitetext);
        EXPECT_EQ(texte[1], f.hoehetext);
        EXPECT_EQ(druck[0], "1.111") << "80 pixels at 72 dpi";
        EXPECT_EQ(druck[1], "1.411") << "40 pixels at 72 dpi";
        EXPECT_EQ(b->Bildbreite, 80);
    }
}

// The resolution dialog: with resampling the pixels follow the new
// resolution and the zoom keeps the shown size; without it only the numbers
// change; one undo level each; Cancel changes nothing; with separate
// resolutions the vertical field counts, else it takes the horizontal one.
TEST_F(ScaleResolutionDialogs, ResolutionDialog) {
    std::vector<UInt8> rgb(20 * 10 * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = UInt8(i * 7);
    Bildrec* b = Open(20, 10, rgb);
    const double zoom = b->Zoomfaktorx;

    pv::ui::driver::TypeText("144\r");
    Aufloesung(b);
    EXPECT_EQ(b->Bildbreite, 40);
    EXPECT_EQ(b->Bildhoehe, 20);
    EXPECT_EQ(b->Aufloesungx, 144);
    EXPECT_EQ(b->Aufloesungy, 144);
    EXPECT_DOUBLE_EQ(b->Zoomfaktorx, zoom / 2);
    EXPECT_EQ(b->Undoanzahl, 1);
    EXPECT_EQ(b->Undoebenen[0].undotextnr, 39);

    pv::ui::driver::TypeText("300");
    pv::ui::driver::AnswerNextModal(2);
    Aufloesung(b);
    EXPECT_EQ(b->Bildbreite, 40);
    EXPECT_EQ(b->Aufloesungx, 144);
    EXPECT_EQ(b->Undoanzahl, 1);

    // Without resampling; typed beyond the range: clamped to 5,000.
    G_origingParameterPtr->Resolutionchangeresample = 0;
    pv::ui::driver::TypeText("9000\r");
    Aufloesung(b);
    EXPECT_EQ(b->Bildbreite, 40);
    EXPECT_EQ(b->Aufloesungx, 5000);
    EXPECT_EQ(b->Aufloesungy, 5000);
    EXPECT_EQ(b->Undoanzahl, 2);

    G_origingParameterPtr->Browserenterresseparate = 1;
    pv::ui::driver::TypeText("150\t200\r");
    Aufloesung(b);
    EXPECT_EQ(b->Aufloesungx, 150);
    EXPECT_EQ(b->Aufloesungy, 200);
    EXPECT_EQ(b->Bildbreite, 40);
}

// Scaling without a dialog (the key commands): to a size, by factors, and
// the zoom made permanent, each with one undo level of its own.
TEST_F(ScaleResolutionDialogs, ScalingWithoutADialog) {
    std::vector<UInt8> rgb(40 * 20 * 3, 90);
    Bildrec* b = Open(40, 20, rgb);
    Bildskalieren(b, 0, 0, 32, 24, 2, 0);
    EXPECT_EQ(b->Bildbreite, 32);
    EXPECT_EQ(b->Bildhoehe, 24);
    ASSERT_EQ(b->Undoanzahl, 1);
    EXPECT_EQ(b->Undoebenen[0].undotextnr, 19);
    Bildskalieren(b, 0.5, 0.25, 0, 0, 1, 0);
    EXPECT_EQ(b->Bildbreite, 16);
    EXPECT_EQ(b->Bildhoehe, 6);
    EXPECT_EQ(b->Undoanzahl, 2);
    b->Zoomfaktorx = b->Zoomfaktory = 2.0;
    Einbruzeln(b, 1, 0);
    EXPECT_EQ(b->Bildbreite, 32);
    EXPECT_EQ(b->Bildhoehe, 12);
    EXPECT_EQ(b->Zoomfaktorx, 1.0);
    EXPECT_EQ(b->Undoanzahl, 3);
    EXPECT_EQ(G_ScriptResultStr.str(), "");
    // A size of one pixel across or down is a size; none is refused.
    Bildskalieren(b, 0, 0, 32, 1, 2, 0);
    EXPECT_EQ(b->Bildbreite, 32);
    EXPECT_EQ(b->Bildhoehe, 1);
    Bildskalieren(b, 0, 0, 1, 5, 2, 0);
    EXPECT_EQ(b->Bildbreite, 1);
    EXPECT_EQ(b->Bildhoehe, 5);
    Bildskalieren(b, 0, 0, 0, 5, 2, 0);
    EXPECT_EQ(b->Bildbreite, 1);
}

// Resampling to a new resolution without the dialog: 1000 x 800 at 72 dpi
// to 300 dpi is 4167 x 3333 and the zoom shrinks by 300 / 72; a resolution
// that would leave nothing is refused with the image as it was; making a
// 50 % zoom permanent on 1001 x 1001 gives 501 x 501 at 100 %.
TEST_F(ScaleResolutionDialogs, ResamplingRules) {
    auto record = [](SInt32 w, SInt32 h, double dpi) {
        Bildrec* b = nullptr;
        Initbildptr(b);
        b->Bildbreite = w;
        b->Bildhoehe = h;
        b->Bildtiefe = 8;
        b->Aufloesungx = b->Aufloesungy = dpi;
        b->Zoomfaktorx = b->Zoomfaktory = 1.0;
        b->Filmtyp = FourCC("    ");
        EXPECT_EQ(PrvNewGWorld(&b->Bildgworld, w, h, 8, nullptr), 0);
        return b;
    };
    auto weg = [](Bildrec* b) {
        PrvDisposeGWorld(&b->Bildgworld);
        PrvDisposeGWorld(&b->Alphagworld);
        Disposebildptr(b);
    };
    Bildrec* b = record(1000, 800, 72);
    ASSERT_EQ(PrvNewGWorld(&b->Alphagworld, 1000, 800, 1, nullptr), 0);
    ASSERT_EQ(Umbrennen(b, 300, 300, true), noErr);
    EXPECT_EQ(b->Bildbreite, 4167);
    EXPECT_EQ(b->Bildhoehe, 3333);
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(b->Alphagworld, &w, &h);
    EXPECT_EQ(w, 4167);
    EXPECT_EQ(h, 3333);
    EXPECT_NEAR(b->Zoomfaktorx, 72.0 / 300.0, 1e-12);
    EXPECT_EQ(b->Aufloesungx, 300);
    weg(b);

    b = record(1, 1, 300);
    G_ScriptResultStr.clear();
    EXPECT_NE(Umbrennen(b, 100, 100, true), noErr);
    EXPECT_EQ(b->Bildbreite, 1);
    EXPECT_EQ(b->Aufloesungx, 300);
    EXPECT_NE(G_ScriptResultStr.str(), "");
    // A record without a resolution counts as 72 dpi instead of dividing by 0.
    b->Aufloesungx = b->Aufloesungy = 0;
    ASSERT_EQ(Umbrennen(b, 144, 144, true), noErr);
    EXPECT_EQ(b->Bildbreite, 2);
    weg(b);

    b = record(1001, 1001, 72);
    b->Zoomfaktorx = b->Zoomfaktory = 0.5;
    ASSERT_EQ(Zoomeinbrennen(b, false, 1), noErr);
    EXPECT_EQ(b->Bildbreite, 501);
    EXPECT_EQ(b->Bildhoehe, 501);
    EXPECT_EQ(b->Zoomfaktorx, 1.0);
    weg(b);
}

}  // namespace
