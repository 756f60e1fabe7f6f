// The before and after previews of the adjustment dialogs, seen on the
// screen in the program's own Unsharp Mask dialog, and the Unsharp Mask and
// Local Contrast commands driven through the headless dialog driver: typed
// values reach the image on OK, Cancel leaves it as it was.
#include "effects/SliderPreview.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "foundation/DialogItems.h"
#include "foundation/ModalDialogs.h"
#include "foundation/dialog_test_support.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/ConvolutionFilters.h"
#include "processing/GaussianBlur.h"
#include "effects/UnsharpDialogs.h"
#include "../processing/raw_pixels.h"
#include "records/Bildrec.h"

namespace {

using Pixel = std::array<UInt8, 3>;

// A 32-bit image without window: smooth gradients and noise from a seed.
Bildrec* Bild(SInt32 w, SInt32 h, unsigned seed) {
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
        for (SInt32 x = 0; x < w; ++x) {
            const UInt32 r = UInt32((x * 255) / w), g = UInt32((y * 255) / h), bl = rng() % 256;
            pvtest::Rohwertsetzen(b->Bildgworld, x, y, 0xFF000000u | r << 16 | g << 8 | bl);
        }
    return b;
}

void Weg(Bildrec*& b) {
    PrvDisposeGWorld(&b->Bildgworld);
    Disposebildptr(b);
}

std::vector<UInt32> Pixel32(GWorldPtr gw) {
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    std::vector<UInt32> v;
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) v.push_back(pvtest::Rohwert(gw, x, y));
    return v;
}

// A part of a buffer as a new 32-bit buffer.
GWorldPtr Teil(GWorldPtr gw, SInt32 x0, SInt32 y0, SInt32 w, SInt32 h) {
    GWorldPtr t = nullptr;
    EXPECT_EQ(PrvNewGWorld(&t, w, h, 32, nullptr), 0);
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) pvtest::Rohwertsetzen(t, x, y, pvtest::Rohwert(gw, x0 + x, y0 + y));
    return t;
}

class SliderPreview : public pvtest::DialogEngineTest {
protected:
    void SetUp() override {
        DialogEngineTest::SetUp();
        Parameterrec& p = *G_origingParameterPtr;
        saved_ = p;
        p.Undomode = 0;
        p.Editzoomvalue = 1;
        p.Editfullscreenpreview = 0;
        p.Editunsharopmaskradius = 100;
        p.Editunsharopmaskamount = 100;
        p.Editunsharopmaskthreshold = 0;
        p.Editlocalcontrastradius = 100;
        p.Editlocalcontrastamount = 100;
    }
    void TearDown() override {
        *G_origingParameterPtr = saved_;
        DialogEngineTest::TearDown();
    }

    // The colour on the screen at a point of the dialog.
    static Pixel Schirm(DialogRef d, SInt16 h, SInt16 v) {
        GrafPtr alt = nullptr;
        GetPort(&alt);
        SetPortDialogPort(d);
        Point p{v, h};
        LocalToGlobal(&p);
        SetPort(alt);
        RGBColor c{};
        EXPECT_TRUE(pv::ui::GetScreenPixel(p.h, p.v, &c));
        return {UInt8(c.red >> 8), UInt8(c.green >> 8), UInt8(c.blue >> 8)};
    }
    static Pixel Farbe(UInt32 v) { return {UInt8(v >> 16), UInt8(v >> 8), UInt8(v)}; }

    Parameterrec saved_{};
};

// The program's dialog 226 with the previews prepared for an image larger
// than the preview: the before item shows the central 130 x 130 part, the
// after item the same part unsharp-masked with the typed values, at zoom 5
// the central 26 x 26 pixels magnified.
TEST_F(SliderPreview, BeforeAndAfterItemsShowThePartAsItIsAndAdjusted) {
    Bildrec* b = Bild(200, 150, 226);
    SInt32 position = 0;
    DialogRef d = Modalzeichnennoshow(kUnscharfdialogid, position);
    ASSERT_NE(d, nullptr);
    ItemTextSetzen(d, 13, Str255("2.00"));
    ItemTextSetzen(d, 16, Str255("150"));
    ItemTextSetzen(d, 19, Str255("0"));
    Reglerrec rec;
    rec.art = kReglerunscharf;
    SetWRefCon(GetDialogWindow(d), reinterpret_cast<SRefCon>(&rec));
    Useritemsreglervorbereiten(b, d, &rec, 9);
    EXPECT_EQ(rec.ausschnitt.left, 35);
    EXPECT_EQ(rec.ausschnitt.top, 10);
    EXPECT_EQ(rec.ausschnitt.right - rec.ausschnitt.left, 130);
    EXPECT_DOUBLE_EQ(rec.navigatorskala, 0.65);
    ShowWindow(GetDialogWindow(d));
    DrawDialog(d);
    pv::ui::UpdateScreen();

    GWorldPtr erwartet = Teil(b->Bildgworld, 35, 10, 130, 130);
    ASSERT_EQ(Truecolorunsharpmask(erwartet, 200, 150, 0), noErr);
    int verschieden = 0;
    for (SInt16 y = 0; y < 130; y += 3)
        for (SInt16 x = 0; x < 130; x += 3) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            ASSERT_EQ(Schirm(d, SInt16(rec.vorherrect.left + x), SInt16(rec.vorherrect.top + y)),
                      Farbe(pvtest::Rohwert(b->Bildgworld, 35 + x, 10 + y)));
            const Pixel nachher = Schirm(d, SInt16(rec.nachherrect.left + x), SInt16(rec.nachherrect.top + y));
            ASSERT_EQ(nachher, Farbe(pvtest::Rohwert(erwartet, x, y)));
            verschieden += nachher != Farbe(pvtest::Rohwert(b->Bildgworld, 35 + x, 10 + y));
        }
    EXPECT_GT(verschieden, 1000) << "the after item is sharpened";

    // Zoom 5 through the zoom slider: the central 26 x 26 pixels, five times.
    ASSERT_NE(rec.zoomregler, nullptr);
    SetControl32BitValue(rec.zoomregler, 5);
    Zoomaction(rec.zoomregler, 129);
    EXPECT_EQ(G_origingParameterPtr->Editzoomvalue, 5);
    const Rect teil = pv::processing::Gezeigterteil(rec.ausschnitt, 5);
    EXPECT_EQ(teil.right - teil.left, 26);
    EXPECT_EQ(teil.left, 35 + 52);
    EXPECT_EQ(teil.bottom - teil.top, 26) << "the navigator's frame is as high as the part shown";
    EXPECT_EQ(teil.top, 10 + 52);
    pv::ui::UpdateScreen();
    for (SInt16 y = 0; y < 130; y += 7)
        for (SInt16 x = 0; x < 130; x += 7)
            ASSERT_EQ(Schirm(d, SInt16(rec.vorherrect.left + x), SInt16(rec.vorherrect.top + y)),
                      Farbe(pvtest::Rohwert(b->Bildgworld, 35 + 52 + x / 5, 10 + 52 + y / 5)))
                << x << "," << y;

    Useritemsreglerfreigeben(&rec);
    ModalLoeschen(d, position);
    PrvDisposeGWorld(&erwartet);
    Weg(b);
}

// An image smaller than the preview shows whole and centred; the navigator
// scale stays 1.
TEST_F(SliderPreview, SmallImagesShowWholeAndCentred) {
    Bildrec* b = Bild(40, 30, 7);
    SInt32 position = 0;
    DialogRef d = Modalzeichnennoshow(kUnscharfdialogid, position);
    ASSERT_NE(d, nullptr);
    Reglerrec rec;
    rec.art = kReglerunscharf;
    SetWRefCon(GetDialogWindow(d), reinterpret_cast<SRefCon>(&rec));
    Useritemsreglervorbereiten(b, d, &rec, 0);
    EXPECT_EQ(rec.zoomregler, nullptr);
    EXPECT_EQ(rec.ausschnitt.right - rec.ausschnitt.left, 40);
    EXPECT_EQ(rec.ausschnitt.bottom - rec.ausschnitt.top, 30);
    EXPECT_DOUBLE_EQ(rec.navigatorskala, 1.0);
    const Rect platz = pv::processing::Reglerplatzierung(rec.vorherrect.left, rec.vorherrect.top, 40, 30, 1);
    EXPECT_EQ(platz.left, rec.vorherrect.left + 45);
    EXPECT_EQ(platz.top, rec.vorherrect.top + 50);
    ShowWindow(GetDialogWindow(d));
    DrawDialog(d);
    pv::ui::UpdateScreen();
    EXPECT_EQ(Schirm(d, platz.left, platz.top), Farbe(pvtest::Rohwert(b->Bildgworld, 0, 0)));
    EXPECT_EQ(Schirm(d, SInt16(platz.right - 1), SInt16(platz.bottom - 1)),
              Farbe(pvtest::Rohwert(b->Bildgworld, 39, 29)));
    EXPECT_EQ(Schirm(d, SInt16(platz.left - 2), platz.top), (Pixel{255, 255, 255})) << "white around the part";
    SInt32 w[10];
    Reglerauslesen(&rec, w);
    EXPECT_EQ(w[6], 100);
    Useritemsreglerfreigeben(&rec);
    ModalLoeschen(d, position);
    Weg(b);
}

// The commands through the headless driver: typed values are kept in the
// settings; Cancel leaves the image as it was, OK applies the values.
TEST_F(SliderPreview, UnsharpMaskAndLocalContrastCommands) {
    Bildrec* b = Bild(60, 45, 9);
    const std::vector<UInt32> vorher = Pixel32(b->Bildgworld);

    pv::ui::driver::TypeText("3\t250\t6");
    pv::ui::driver::AnswerNextModal(2);
    Unsharpmask(b);
    EXPECT_EQ(Pixel32(b->Bildgworld), vorher) << "Cancel";
    EXPECT_EQ(G_origingParameterPtr->Editunsharopmaskradius, 300);
    EXPECT_EQ(G_origingParameterPtr->Editunsharopmaskamount, 250);
    EXPECT_EQ(G_origingParameterPtr->Editunsharopmaskthreshold, 6);

    pv::ui::driver::TypeText("1.5\t80\t4");
    Unsharpmask(b);
    Bildrec* vergleich = Bild(60, 45, 9);
    ASSERT_EQ(Truecolorunsharpmask(vergleich->Bildgworld, 150, 80, 4), noErr);
    EXPECT_EQ(Pixel32(b->Bildgworld), Pixel32(vergleich->Bildgworld)) << "OK";
    EXPECT_NE(Pixel32(b->Bildgworld), vorher);

    // Local contrast; values outside the ranges are clamped.
    Bildrec* c = Bild(60, 45, 10);
    const std::vector<UInt32> c0 = Pixel32(c->Bildgworld);
    pv::ui::driver::TypeText("500\t900");
    pv::ui::driver::AnswerNextModal(2);
    Enhancelocalcontrast(c);
    EXPECT_EQ(Pixel32(c->Bildgworld), c0) << "Cancel";
    EXPECT_EQ(G_origingParameterPtr->Editlocalcontrastradius, 20000);
    EXPECT_EQ(G_origingParameterPtr->Editlocalcontrastamount, 500);
    pv::ui::driver::TypeText("2.5\t150");
    Enhancelocalcontrast(c);
    Bildrec* v2 = Bild(60, 45, 10);
    ASSERT_EQ(Truecolorenhancelocalcontrast(v2->Bildgworld, 250, 150), noErr);
    EXPECT_EQ(Pixel32(c->Bildgworld), Pixel32(v2->Bildgworld));
    Weg(b);
    Weg(vergleich);
    Weg(c);
    Weg(v2);
}

// The sharpen and user-filter previews in a test dialog with the items
// those kinds read: the after item shows the image sharpened as OK would
// (amount 100 with the four-neighbour matrix: two passes, the first with
// centre 8; amount 50 with the eight-neighbour one: a pass with centre 9;
// 80 in eight-neighbour mode counts as 50), and the user-filter preview
// shows the typed matrix and leaves the stored one as it was.
TEST_F(SliderPreview, SharpenAndUserFilterSettings) {
    using pvtest::TestItem;
    std::vector<TestItem> items = {{4, Rect{300, 300, 320, 380}, "OK"}, {4, Rect{300, 200, 320, 280}, "Cancel"},
                                   {0 | 0x80, Rect{10, 10, 140, 140}, ""},   {0 | 0x80, Rect{10, 150, 140, 280}, ""},
                                   {0 | 0x80, Rect{10, 290, 140, 420}, ""}};
    for (int i = 6; i <= 17; ++i) {
        const SInt16 top = SInt16(150 + 16 * (i - 6));
        if (i == 12) items.push_back({5, Rect{top, 10, SInt16(top + 14), 200}, "strong"});
        else items.push_back({16, Rect{top, 10, SInt16(top + 14), 80}, "0"});
    }
    std::vector<pvtest::TestType> typen;
    typen.push_back({FourCC("DLOG"), {pvtest::TestResource{3900, "", 0, pvtest::DlogBytes(Rect{40, 40, 400, 470}, 3900)}}});
    typen.push_back({FourCC("DITL"), {pvtest::TestResource{3900, "", 0, pvtest::DitlBytes(items)}}});
    const ResFileRefNum ref = pv::res::OpenResourceBytes(pvtest::BuildFork(typen), fsRdPerm);
    ASSERT_NE(ref, kResFileNotOpened);

    Bildrec* b = Bild(50, 40, 3);
    SInt32 position = 0;
    DialogRef d = Modalzeichnennoshow(3900, position);
    ASSERT_NE(d, nullptr);
    Reglerrec rec;
    rec.art = kReglerschaerfen;
    SetWRefCon(GetDialogWindow(d), reinterpret_cast<SRefCon>(&rec));
    G_origingParameterPtr->Editzoomvalue = 1;
    Useritemsreglervorbereiten(b, d, &rec, 0);
    ShowWindow(GetDialogWindow(d));
    DrawDialog(d);
    const Rect platz = pv::processing::Reglerplatzierung(rec.nachherrect.left, rec.nachherrect.top, 50, 40, 1);
    // The after item against the image's pixels filtered here.
    auto vergleichen = [&](const std::function<void(GWorldPtr)>& filtern) {
        Nachherneuzeichnen(d);
        pv::ui::UpdateScreen();
        GWorldPtr erwartet = Teil(b->Bildgworld, 0, 0, 50, 40);
        filtern(erwartet);
        int verschieden = 0;
        for (SInt16 y = 0; y < 40; y += 3)
            for (SInt16 x = 0; x < 50; x += 3) {
                const Pixel nachher = Schirm(d, SInt16(platz.left + x), SInt16(platz.top + y));
                EXPECT_EQ(nachher, Farbe(pvtest::Rohwert(erwartet, x, y))) << x << "," << y;
                verschieden += nachher != Farbe(pvtest::Rohwert(b->Bildgworld, x, y));
            }
        EXPECT_GT(verschieden, 20) << "the after item is filtered";
        PrvDisposeGWorld(&erwartet);
    };
    struct Fall {
        const char* menge;
        bool vierer;
        SInt16 mitte;
        SInt32 durchgaenge;
    };
    for (const Fall& f : {Fall{"100", true, 8, 2}, Fall{"50", false, 9, 1}, Fall{"250", true, 9, 3},
                          Fall{"80", false, 9, 1}}) {
        SCOPED_TRACE(f.menge);
        ItemTextSetzen(d, 9, Str255(f.menge));
        Controlstatussetzen(d, 12, f.vierer);
        vergleichen([&](GWorldPtr gw) {
            Matrizenoperation24(nullptr, SInt16(f.vierer ? 200 : 201), f.mitte, false, false, gw, f.durchgaenge, 1,
                                nullptr);
        });
    }

    rec.art = kReglerbenutzerfilter;
    SInt32 (&matrix)[3][3] = G_origingParameterPtr->Userdefinedfilter;
    for (int i = 0; i < 9; ++i) matrix[i / 3][i % 3] = 10 + i;
    for (int i = 0; i < 9; ++i) Integersetzen(d, SInt16(9 + i), i == 4 ? 9 : -1);
    vergleichen([&](GWorldPtr gw) {
        SInt32 gewichte[3][3];
        std::copy(&matrix[0][0], &matrix[0][0] + 9, &gewichte[0][0]);
        // Item 12 of this dialog is the check box, whose number reads as 0.
        for (int i = 0; i < 9; ++i) matrix[i / 3][i % 3] = i == 4 ? 9 : i == 3 ? 0 : -1;
        Matrizenoperation24(nullptr, 0, 0, false, false, gw, 1, 1, nullptr);
        std::copy(&gewichte[0][0], &gewichte[0][0] + 9, &matrix[0][0]);
    });
    for (int i = 0; i < 9; ++i) EXPECT_EQ(matrix[i / 3][i % 3], 10 + i);

    Useritemsreglerfreigeben(&rec);
    ModalLoeschen(d, position);
    CloseResFile(ref);
    Weg(b);
}

}  // namespace
