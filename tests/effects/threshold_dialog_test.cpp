// The threshold dialog driven through the headless dialog driver: dragging
// its slider shows the threshold in the after item while the button is
// down, Cancel leaves the image, its depth and its history, OK makes the
// image black and white at the slider's value with one undo level.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <random>
#include <vector>

#include "../processing/raw_pixels.h"
#include "bridges/PrvGWorld.h"
#include "effects/DitheringDialogs.h"
#include "effects/BrightnessContrast.h"
#include "effects/SliderPreview.h"
#include "effects/Undo.h"
#include "foundation/DialogItems.h"
#include "foundation/NewImage.h"
#include "foundation/dialog_test_support.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Events.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "processing/Dithering.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "windows/NewImage.h"
#include "support/dialog_environment.h"
#include "support/slider_dialogs.h"

namespace {

using pv::effects::detail::Reglerereignis;

UInt32 Grau(UInt32 px) {
    return (30 * ((px >> 16) & 255) + 59 * ((px >> 8) & 255) + 11 * (px & 255)) / 100;
}

class ThresholdDialog : public pvtest::DialogEnvironmentTest {
protected:
    void SetUp() override {
        DialogEnvironmentTest::SetUp();
        Parameterrec& p = *G_origingParameterPtr;
        p.Editzoomvalue = 1;
        p.Blackandwhitethreshold = 128;
        bild_ = pvtest::Zufallsbild(160, 140, 5);
        ASSERT_NE(bild_->Bildgworld, nullptr);
        vorher_ = Pixel32();
    }
    void TearDown() override {
        Fensterinhaltloeschen(bild_);
        DialogEnvironmentTest::TearDown();
    }

    std::vector<UInt32> Pixel32() const {
        std::vector<UInt32> v;
        for (SInt32 y = 0; y < 140; ++y)
            for (SInt32 x = 0; x < 160; ++x) v.push_back(pvtest::Rohwert(bild_->Bildgworld, x, y));
        return v;
    }

    // The dialog's threshold slider: the control over item 9.
    static ControlRef Regler(DialogRef d) {
        DialogItemType t = 0;
        Handle h = nullptr;
        Rect item{};
        GetDialogItem(d, 9, &t, &h, &item);
        ControlRef c = nullptr;
        FindControl(Point{SInt16((item.top + item.bottom) / 2), SInt16((item.left + item.right) / 2)},
                    GetDialogWindow(d), &c);
        return c && GetControl32BitMaximum(c) == 255 ? c : nullptr;
    }

    static void Ziehen(ControlRef c, SInt16 dx) { pvtest::Daumenziehen(c, dx); }
    static UInt32 Schirm(DialogRef d, Point lokal) { return pvtest::Dialogschirm(d, lokal); }

    Bildrec* bild_ = nullptr;
    std::vector<UInt32> vorher_;
};

// Dragging previews live: the number follows the slider, the after item
// shows the coloured image in black and white.
// Cancel keeps the image, its depth, its history and the stored threshold.
TEST_F(ThresholdDialog, DragPreviewsLiveAndCancelKeepsTheImage) {
    int vorschauen = 0, waehrendgedrueckt = 0, schwarzweiss = 0, schwarz = 0;
    SInt32 zahl = 0, wert = 0;
    pv::effects::detail::ScopedReglerbeobachter beobachter([&](DialogRef d, Reglerereignis e) {
        if (e == Reglerereignis::kBereit) {
            ControlRef c = Regler(d);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(GetControl32BitValue(c), 128);
            Ziehen(c, 40);
            return;
        }
        ++vorschauen;
        waehrendgedrueckt += StillDown() ? 1 : 0;
        pv::ui::UpdateScreen();
        auto* rec = reinterpret_cast<Reglerrec*>(GetWRefCon(GetDialogWindow(d)));
        for (SInt16 k = 0; k < 5; ++k) {
            const Point n{SInt16(rec->nachherrect.top + 20 + 20 * k), SInt16(rec->nachherrect.left + 20 + 20 * k)};
            const UInt32 nachher = Schirm(d, n);
            schwarzweiss += (nachher == 0 || nachher == 0xFFFFFF) ? 1 : 0;
            schwarz += nachher == 0 ? 1 : 0;
        }
        zahl = Integerholen(d, 10);
        if (ControlRef c = Regler(d)) wert = GetControl32BitValue(c);
    });
    pv::ui::driver::AnswerNextModal(2);
    Swstich(bild_);
    EXPECT_GT(vorschauen, 1);
    EXPECT_GT(waehrendgedrueckt, 0) << "the preview follows the slider while it is dragged";
    EXPECT_EQ(schwarzweiss, 5 * vorschauen) << "the after item shows the threshold";
    EXPECT_GT(schwarz, 0);
    EXPECT_LT(schwarz, schwarzweiss) << "black and white both";
    EXPECT_GT(wert, 128);
    EXPECT_EQ(zahl, wert) << "the number follows the slider";
    EXPECT_EQ(Pixel32(), vorher_) << "Cancel";
    EXPECT_EQ(bild_->Bildtiefe, 32);
    EXPECT_EQ(bild_->Undoanzahl, 0);
    EXPECT_EQ(G_origingParameterPtr->Blackandwhitethreshold, 128);
}

// OK: every pixel darker than the slider's value black, the others white,
// in a 1-bit image; one undo level brings the colours and the depth back.
TEST_F(ThresholdDialog, OkAppliesTheSliderWithOneUndoLevel) {
    SInt32 wert = 0;
    pv::effects::detail::ScopedReglerbeobachter beobachter([&](DialogRef d, Reglerereignis e) {
        if (e == Reglerereignis::kBereit) {
            Ziehen(Regler(d), -50);
            return;
        }
        wert = GetControl32BitValue(Regler(d));
    });
    pv::ui::driver::AnswerNextModal(1);
    Swstich(bild_);
    ASSERT_LT(wert, 128);
    ASSERT_GT(wert, 0);
    EXPECT_EQ(G_origingParameterPtr->Blackandwhitethreshold, wert);
    ASSERT_EQ(bild_->Bildtiefe, 1);
    int falsch = 0;
    for (SInt32 y = 0; y < 140; ++y)
        for (SInt32 x = 0; x < 160; ++x) {
            const UInt32 schwarz = Grau(vorher_[std::size_t(y * 160 + x)]) < UInt32(wert) ? 1u : 0u;
            falsch += pvtest::Rohwert(bild_->Bildgworld, x, y) != schwarz ? 1 : 0;
        }
    EXPECT_EQ(falsch, 0);
    ASSERT_EQ(bild_->Undoanzahl, 1);
    Aktbildundo(bild_);
    EXPECT_EQ(bild_->Bildtiefe, 32);
    EXPECT_EQ(Pixel32(), vorher_) << "undo";
}

// A typed number out of range is limited to 0..255 when OK is pressed
// before its pause has passed: 300 makes everything but pure white black.
TEST_F(ThresholdDialog, TypedValueIsLimitedAndAppliedAtOk) {
    pvtest::Rohwertsetzen(bild_->Bildgworld, 3, 4, 0xFFFFFFFFu);
    vorher_ = Pixel32();
    pv::ui::driver::TypeText("300");
    pv::ui::driver::AnswerNextModal(1);
    Swstich(bild_);
    EXPECT_EQ(G_origingParameterPtr->Blackandwhitethreshold, 255);
    ASSERT_EQ(bild_->Bildtiefe, 1);
    for (SInt32 y = 0; y < 140; ++y)
        for (SInt32 x = 0; x < 160; ++x)
            ASSERT_EQ(pvtest::Rohwert(bild_->Bildgworld, x, y), (x == 3 && y == 4) ? 0u : 1u) << x << "," << y;
}

// A typed number applies by itself once it has rested for three seconds:
// the slider and the field show it before OK is pressed.
TEST_F(ThresholdDialog, ATypedValueAppliesAfterItsPause) {
    int antworten = 0;
    SInt32 wert = -1, zahl = -1;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        if (++antworten == 1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(3200));
            return;
        }
        if (ControlRef c = Regler(d)) wert = GetControl32BitValue(c);
        zahl = Integerholen(d, 10);
    });
    pv::ui::driver::TypeText("200");
    pv::ui::driver::AnswerNextModal(10);  // the field itself: nothing to do
    pv::ui::driver::AnswerNextModal(1);
    Swstich(bild_);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    ASSERT_EQ(antworten, 2);
    EXPECT_EQ(wert, 200);
    EXPECT_EQ(zahl, 200);
    EXPECT_EQ(G_origingParameterPtr->Blackandwhitethreshold, 200);
}

// With a selection only the selected pixels become black and white; the
// image keeps its depth, and Undo brings the colours back.
TEST_F(ThresholdDialog, SelectionOnlyAndTheDepthStays) {
    bild_->Markierungsregion = NewRgn();
    const Rect r{0, 0, 30, 40};
    RectRgn(bild_->Markierungsregion, &r);
    bild_->Markierungsrect.left = 20;
    bild_->Markierungsrect.top = 10;
    bild_->Markierungsrect.right = 60;
    bild_->Markierungsrect.bottom = 40;
    pv::ui::driver::TypeText("128");
    pv::ui::driver::AnswerNextModal(1);
    Swstich(bild_);
    EXPECT_EQ(bild_->Bildtiefe, 32);
    int falsch = 0;
    for (SInt32 y = 0; y < 140; ++y)
        for (SInt32 x = 0; x < 160; ++x) {
            const UInt32 alt = vorher_[std::size_t(y * 160 + x)] & 0xFFFFFF;
            const bool innen = x >= 20 && x < 60 && y >= 10 && y < 40;
            const UInt32 soll = !innen ? alt : Grau(alt) < 128 ? 0u : 0xFFFFFFu;
            falsch += (pvtest::Rohwert(bild_->Bildgworld, x, y) & 0xFFFFFF) != soll ? 1 : 0;
        }
    EXPECT_EQ(falsch, 0);
    ASSERT_EQ(bild_->Undoanzahl, 1);
    Aktbildundo(bild_);
    const std::vector<UInt32> zurueck = Pixel32();
    for (std::size_t i = 0; i < vorher_.size(); ++i) ASSERT_EQ(zurueck[i] & 0xFFFFFF, vorher_[i] & 0xFFFFFF) << i;
}

// With "edit fullscreen preview" the image window shows the threshold
// while the slider moves; Cancel releases the window's copies and leaves
// the image.
TEST_F(ThresholdDialog, PreviewsInTheImageWindowAndCancelRestoresIt) {
    G_origingParameterPtr->Editfullscreenpreview = 1;
    G_origingParameterPtr->Opendisplaykind = 1;
    Bildrec* b = pvtest::Fensterverlaufoeffnen();
    ASSERT_NE(b, nullptr);
    const std::vector<UInt32> vorher = [&] {
        std::vector<UInt32> v;
        for (SInt32 y = 0; y < 90; ++y)
            for (SInt32 x = 0; x < 120; ++x) v.push_back(pvtest::Rohwert(b->Bildgworld, x, y));
        return v;
    }();
    // The window's middle on the screen.
    auto Fenstermitte = [&] {
        pv::ui::UpdateScreen();
        GrafPtr port = nullptr;
        GetPort(&port);
        SetPortWindowPort(b->Bildfenster);
        Point p{SInt16(b->Screenrect.top + (b->Screenrect.bottom - b->Screenrect.top) / 2),
                SInt16(b->Screenrect.left + (b->Screenrect.right - b->Screenrect.left) / 2)};
        LocalToGlobal(&p);
        SetPort(port);
        RGBColor c{};
        EXPECT_TRUE(pv::ui::GetScreenPixel(p.h, p.v, &c));
        return UInt32(c.red >> 8) << 16 | UInt32(c.green >> 8) << 8 | UInt32(c.blue >> 8);
    };
    int schwarzweiss = 0, kopie = 0;
    pv::effects::detail::ScopedReglerbeobachter beobachter([&](DialogRef d, Reglerereignis e) {
        if (e == Reglerereignis::kBereit) {
            Ziehen(Regler(d), 30);
            return;
        }
        if (!b->Screengworld) return;
        SInt32 w = 0, h = 0;
        PrvGetGWorldSize(b->Screengworld, &w, &h);
        const UInt32 k = pvtest::Rohwert(b->Screengworld, w / 2, h / 2) & 0xFFFFFF;
        kopie += (k == 0 || k == 0xFFFFFF) ? 1 : 0;
        const UInt32 mitte = Fenstermitte();
        schwarzweiss += (mitte == 0 || mitte == 0xFFFFFF) ? 1 : 0;
    });
    pv::ui::driver::AnswerNextModal(2);
    Swstich(b);
    EXPECT_GT(kopie, 0) << "the window's copy took the threshold";
    EXPECT_GT(schwarzweiss, 0) << "and the window showed it";
    EXPECT_EQ(b->Screengworld, nullptr) << "the copies are released";
    std::vector<UInt32> nachher;
    for (SInt32 y = 0; y < 90; ++y)
        for (SInt32 x = 0; x < 120; ++x) nachher.push_back(pvtest::Rohwert(b->Bildgworld, x, y));
    EXPECT_EQ(nachher, vorher);
    EXPECT_EQ(b->Undoanzahl, 0);
    bool abgelehnt = false;
    b->Bildveraendert = false;
    Fenster_loeschen(b, abgelehnt);
    EXPECT_FALSE(abgelehnt);
}

}  // namespace
