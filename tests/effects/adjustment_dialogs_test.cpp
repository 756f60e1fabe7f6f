// The brightness, levels and gamma commands driven through the headless
// dialog driver: a slider dragged with the mouse previews its change while
// the button is still down, Cancel leaves the image and its undo history as
// they were, OK changes the pixels as the engine does and makes one undo
// level that brings the image back.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "../processing/raw_pixels.h"
#include "bridges/PrvGWorld.h"
#include "effects/BrightnessContrast.h"
#include "effects/GammaDialog.h"
#include "effects/Levels.h"
#include "effects/SliderPreview.h"
#include "effects/Undo.h"
#include "foundation/DialogItems.h"
#include "foundation/Geometry.h"
#include "foundation/RealNumbers.h"
#include "foundation/dialog_test_support.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Events.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "processing/DepthChange.h"
#include "processing/GammaCorrection.h"
#include "processing/SliderAdjustment.h"
#include "records/Globals.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "windows/NewImage.h"
#include "support/dialog_environment.h"
#include "support/slider_dialogs.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "support/open_file.h"
#include "support/temp_dir.h"
#include "windows/FilmFrameCommands.h"
#include "foundation/NewImage.h"

namespace {

using pv::effects::detail::Reglerereignis;

using pvtest::Pixel32;

Bildrec* Bild(SInt32 w, SInt32 h, unsigned seed) {
    Bildrec* b = pvtest::Zufallsbild(w, h, seed);
    b->Gamma = 180;
    return b;
}

class AdjustmentDialogs : public pvtest::DialogEnvironmentTest {
protected:
    void SetUp() override {
        DialogEnvironmentTest::SetUp();
        Parameterrec& p = *G_origingParameterPtr;
        p.Editzoomvalue = 1;
        p.Editconnectsliders = 1;
        p.Editeffectshowdetails = 1;
        p.Editapplytoallframes = 0;
        p.Displayshowsmallpreview = 1;
        p.Editleveltolerance = 0;
        bild_ = Bild(160, 140, 7);
        vorher_ = Pixel32(bild_->Bildgworld);
    }
    void TearDown() override {
        Fensterinhaltloeschen(bild_);
        DialogEnvironmentTest::TearDown();
    }

    // Undo brings the pixels back as they were before the command.
    void UndoStelltHer() {
        ASSERT_EQ(bild_->Undoanzahl, 1);
        Aktbildundo(bild_);
        EXPECT_EQ(Pixel32(bild_->Bildgworld), vorher_) << "undo";
    }

    static void Ziehen(ControlRef c, SInt16 dx) { pvtest::Daumenziehen(c, dx); }
    static UInt32 Schirm(DialogRef d, Point lokal) { return pvtest::Dialogschirm(d, lokal); }

    Bildrec* bild_ = nullptr;
    std::vector<UInt32> vorher_;
};

// The full dialog: dragging the red brightness slider moves the linked
// green and blue sliders by as much and redraws the after item while the
// button is down; Cancel keeps the image but remembers the values.
TEST_F(AdjustmentDialogs, BrightnessPreviewsLiveAndCancelKeepsTheImage) {
    int vorschauen = 0, waehrendgedrueckt = 0, nachheranders = 0;
    SInt32 werte[10] = {};
    pv::effects::detail::ScopedReglerbeobachter beobachter([&](DialogRef d, Reglerereignis e) {
        auto* rec = reinterpret_cast<Reglerrec*>(GetWRefCon(GetDialogWindow(d)));
        if (e == Reglerereignis::kBereit) {
            ASSERT_NE(rec->regler[0], nullptr);
            Ziehen(rec->regler[0], 40);
            return;
        }
        ++vorschauen;
        waehrendgedrueckt += StillDown() ? 1 : 0;
        pv::ui::UpdateScreen();
        // The same point of the before and after items.
        const Point v{SInt16(rec->vorherrect.top + 60), SInt16(rec->vorherrect.left + 60)};
        const Point n{SInt16(rec->nachherrect.top + 60), SInt16(rec->nachherrect.left + 60)};
        nachheranders += Schirm(d, v) != Schirm(d, n) ? 1 : 0;
        Reglerauslesen(rec, werte);
    });
    pv::ui::driver::AnswerNextModal(2);
    Helligkeitkontrast(bild_);
    EXPECT_GT(vorschauen, 1);
    EXPECT_GT(waehrendgedrueckt, 0) << "the preview follows the slider while it is dragged";
    EXPECT_GT(nachheranders, 0) << "the after item shows the change";
    EXPECT_GT(werte[0], 5);
    EXPECT_EQ(werte[1], werte[0]) << "linked";
    EXPECT_EQ(werte[2], werte[0]) << "linked";
    EXPECT_EQ(werte[3], 100);
    EXPECT_EQ(Pixel32(bild_->Bildgworld), vorher_) << "Cancel";
    EXPECT_EQ(bild_->Undoanzahl, 0);
    EXPECT_TRUE(G_lastreglergueltig);
    EXPECT_EQ(G_lastreglerarr[0], werte[0]);
}

// OK applies what the sliders show, as the engine does, with one undo level.
TEST_F(AdjustmentDialogs, BrightnessOkAppliesTheSlidersWithOneUndoLevel) {
    G_origingParameterPtr->Editconnectsliders = 0;
    SInt32 werte[10] = {};
    pv::effects::detail::ScopedReglerbeobachter beobachter([&](DialogRef d, Reglerereignis e) {
        auto* rec = reinterpret_cast<Reglerrec*>(GetWRefCon(GetDialogWindow(d)));
        if (e == Reglerereignis::kBereit) {
            Ziehen(rec->regler[4], 30);   // green contrast
            Ziehen(rec->regler[6], -50);  // saturation
            Ziehen(rec->regler[9], 20);   // blue hue
            return;
        }
        Reglerauslesen(rec, werte);
    });
    pv::ui::driver::AnswerNextModal(1);
    Helligkeitkontrast(bild_);
    ASSERT_GT(werte[4], 100);
    ASSERT_LT(werte[6], 100);
    ASSERT_GT(werte[9], 0);
    EXPECT_EQ(werte[3], 100) << "not linked";
    {
        // The image before the change, adjusted by the engine.
        Bildrec* v = Bild(160, 140, 7);
        Truecolorregeln(v->Bildgworld, werte[0], werte[1], werte[2], werte[3] / 100.0, werte[4] / 100.0,
                        werte[5] / 100.0, werte[6] / 100.0, werte[7], werte[8], werte[9]);
        EXPECT_EQ(Pixel32(bild_->Bildgworld), Pixel32(v->Bildgworld));
        PrvDisposeGWorld(&v->Bildgworld);
        Disposebildptr(v);
    }
    UndoStelltHer();
}

// At 16 bits the sliders reach the 5-bit channels each with its own value:
// a contrast, brightness or hue given to one channel changes that channel.
TEST_F(AdjustmentDialogs, SixteenBitImagesTakeEachChannelsOwnSliders) {
    G_origingParameterPtr->Editconnectsliders = 0;
    ASSERT_TRUE(Pixmapnach16bit(bild_, false, false, 1, 0));
    ASSERT_EQ(bild_->Bildtiefe, 16);
    Bildrec* v = Bild(160, 140, 7);
    ASSERT_TRUE(Pixmapnach16bit(v, false, false, 1, 0));
    const std::vector<UInt32> sechzehn = Pixel32(v->Bildgworld);
    const SInt32 gesetzt[10] = {0, 20, 0, 100, 140, 70, 100, 0, 0, 15};
    pv::effects::detail::ScopedReglerbeobachter beobachter([&](DialogRef d, Reglerereignis e) {
        if (e != Reglerereignis::kBereit) return;
        auto* rec = reinterpret_cast<Reglerrec*>(GetWRefCon(GetDialogWindow(d)));
        for (int k = 0; k < 10; ++k) SetControl32BitValue(rec->regler[k], gesetzt[k]);
    });
    pv::ui::driver::AnswerNextModal(1);
    Helligkeitkontrast(bild_);
    Farbregelwerte w;
    for (int k = 0; k < 3; ++k) {
        w.helligkeit[k] = gesetzt[k];
        w.kontrast[k] = gesetzt[3 + k] / 100.0;
        w.weitere[k] = gesetzt[7 + k];
    }
    ASSERT_EQ(Hicolorregeln(v->Bildgworld, w), noErr);
    EXPECT_NE(Pixel32(v->Bildgworld), sechzehn);
    EXPECT_EQ(Pixel32(bild_->Bildgworld), Pixel32(v->Bildgworld));
    PrvDisposeGWorld(&v->Bildgworld);
    PrvDisposeCTab(&v->Bildfarbtabelle);  // the 16-bit picture's table
    Disposebildptr(v);
}

// Reset puts every slider at its neutral value, "last values" at the values
// of the last use; OK then applies what the sliders show.
TEST_F(AdjustmentDialogs, ResetAndLastValuesSetEverySlider) {
    G_origingParameterPtr->Editconnectsliders = 0;
    const SInt32 letzte[10] = {10, 0, -5, 100, 120, 100, 90, 0, 3, 0};
    for (const DialogItemIndex knopf : {DialogItemIndex(21), DialogItemIndex(43)}) {
        SCOPED_TRACE(knopf);
        Bildrec* b = Bild(60, 40, 9);
        const std::vector<UInt32> alt = Pixel32(b->Bildgworld);
        std::copy(std::begin(letzte), std::end(letzte), G_lastreglerarr);
        G_lastreglergueltig = true;
        SInt32 werte[10] = {};
        pv::effects::detail::ScopedReglerbeobachter beobachter([&](DialogRef d, Reglerereignis e) {
            auto* rec = reinterpret_cast<Reglerrec*>(GetWRefCon(GetDialogWindow(d)));
            if (e != Reglerereignis::kBereit) return;
            SetControl32BitValue(rec->regler[0], 40);
            SetControl32BitValue(rec->regler[4], 150);
            SetControl32BitValue(rec->regler[9], 20);
        });
        // What the sliders show just before OK.
        pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
            Reglerauslesen(reinterpret_cast<Reglerrec*>(GetWRefCon(GetDialogWindow(d))), werte);
        });
        pv::ui::driver::AnswerNextModal(knopf);
        pv::ui::driver::AnswerNextModal(1);
        Helligkeitkontrast(b);
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        const SInt32 neutral[10] = {0, 0, 0, 100, 100, 100, 100, 0, 0, 0};
        const SInt32* soll = knopf == 21 ? neutral : letzte;
        EXPECT_EQ(std::vector<SInt32>(werte, werte + 10), std::vector<SInt32>(soll, soll + 10));
        Bildrec* v = Bild(60, 40, 9);
        Truecolorregeln(v->Bildgworld, soll[0], soll[1], soll[2], soll[3] / 100.0, soll[4] / 100.0, soll[5] / 100.0,
                        soll[6] / 100.0, soll[7], soll[8], soll[9]);
        EXPECT_EQ(Pixel32(b->Bildgworld), Pixel32(v->Bildgworld));
        if (knopf == 21) EXPECT_EQ(Pixel32(b->Bildgworld), alt);
        Fensterinhaltloeschen(b);
        Fensterinhaltloeschen(v);
    }
}

// "Show details" off reopens the dialog 202 pixels shorter with the
// sliders where they were; OK then applies them.
TEST_F(AdjustmentDialogs, ShowDetailsReopensShorterWithTheSameValues) {
    G_origingParameterPtr->Editconnectsliders = 0;
    std::vector<SInt16> hoehen, oben;
    std::vector<SInt32> rot;
    pv::effects::detail::ScopedReglerbeobachter beobachter([&](DialogRef d, Reglerereignis e) {
        if (e != Reglerereignis::kBereit) return;
        auto* rec = reinterpret_cast<Reglerrec*>(GetWRefCon(GetDialogWindow(d)));
        Rect w{}, r{};
        GetWindowPortBounds(GetDialogWindow(d), &w);
        hoehen.push_back(SInt16(w.bottom - w.top));
        GetControlBounds(rec->regler[0], &r);
        oben.push_back(r.top);
        rot.push_back(GetControl32BitValue(rec->regler[0]));
        if (hoehen.size() == 1) SetControl32BitValue(rec->regler[0], 30);
    });
    pv::ui::driver::AnswerNextModal(45);
    pv::ui::driver::AnswerNextModal(1);
    Helligkeitkontrast(bild_);
    ASSERT_EQ(hoehen.size(), 2u);
    EXPECT_EQ(hoehen[0] - hoehen[1], 202);
    EXPECT_EQ(oben[0] - oben[1], 202);
    EXPECT_EQ(rot[1], 30);
    EXPECT_EQ(G_origingParameterPtr->Editeffectshowdetails, 0);
    Bildrec* v = Bild(160, 140, 7);
    Truecolorregeln(v->Bildgworld, 30, 0, 0, 1.0, 1.0, 1.0, 1.0);
    EXPECT_EQ(Pixel32(bild_->Bildgworld), Pixel32(v->Bildgworld));
    PrvDisposeGWorld(&v->Bildgworld);
    Disposebildptr(v);
    UndoStelltHer();
}

// The keys: an arrow steps the slider under the mouse, a digit steps its
// slot (down with the option key); linked sliders follow within their group.
TEST_F(AdjustmentDialogs, BrightnessKeysStepSlidersAndTheirGroups) {
    SInt32 werte[10] = {};
    pv::effects::detail::ScopedReglerbeobachter beobachter([&](DialogRef d, Reglerereignis e) {
        auto* rec = reinterpret_cast<Reglerrec*>(GetWRefCon(GetDialogWindow(d)));
        if (e == Reglerereignis::kBereit) {
            SetControl32BitValue(rec->regler[2], 99);  // blue brightness one below its end
            SetControl32BitValue(rec->regler[9], 10);  // blue hue off its neutral value
            Point p{};
            ASSERT_TRUE(pv::ui::driver::ControlPartPoint(rec->regler[1], 0, &p));
            pv::ui::driver::MoveMouse(p);
            EventRecord e{};
            GetNextEvent(0, &e);  // takes the move, so that the keys are typed there
            for (int i = 0; i < 3; ++i) pv::ui::driver::TypeKey(0x1D, 0, 0x7C);  // right arrow
            pv::ui::driver::TypeKey('4');
            pv::ui::driver::TypeKey('4');
            pv::ui::driver::TypeKey('7', optionKey);
            return;
        }
        Reglerauslesen(rec, werte);
    });
    pv::ui::driver::AnswerNextModal(1);
    Helligkeitkontrast(bild_);
    EXPECT_EQ(werte[1], 3);
    EXPECT_EQ(werte[0], 3) << "linked";
    EXPECT_EQ(werte[2], 100) << "linked, held at its end";
    EXPECT_EQ(werte[4], 102);
    EXPECT_EQ(werte[3], 102);
    EXPECT_EQ(werte[5], 102);
    EXPECT_EQ(werte[6], 100) << "saturation is never linked";
    EXPECT_EQ(werte[7], -1);
    EXPECT_EQ(werte[8], -1) << "linked";
    EXPECT_EQ(werte[9], 9) << "linked: moved by as much from where it stood";
    Bildrec* v = Bild(160, 140, 7);
    Truecolorregeln(v->Bildgworld, 3, 3, 100, 1.02, 1.02, 1.02, 1.0, -1, -1, 9);
    EXPECT_EQ(Pixel32(bild_->Bildgworld), Pixel32(v->Bildgworld));
    PrvDisposeGWorld(&v->Bildgworld);
    Disposebildptr(v);
}

// The scripted adjustment (no dialog) changes 32- and 16-bit pixels as the
// engine does, each with one undo level that brings them back.
TEST_F(AdjustmentDialogs, ScriptedAdjustmentChangesThirtyTwoAndSixteenBitPixels) {
    for (const bool sechzehn : {false, true}) {
        SCOPED_TRACE(sechzehn ? "16 bits" : "32 bits");
        Bildrec* b = Bild(40, 30, 11);
        Bildrec* v = Bild(40, 30, 11);
        if (sechzehn) {
            ASSERT_TRUE(Pixmapnach16bit(b, false, false, 1, 0));
            ASSERT_TRUE(Pixmapnach16bit(v, false, false, 1, 0));
        }
        const std::vector<UInt32> alt = Pixel32(b->Bildgworld);
        // Red, green, blue brightness; their contrasts; the three hues; saturation.
        Doregeln(b, 20, -10, 5, 130, 90, 110, 0, 10, -5, 80, 0);
        if (sechzehn) {
            Farbregelwerte w;
            const SInt32 h[3] = {20, -10, 5}, k[3] = {130, 90, 110}, f[3] = {0, 10, -5};
            for (int i = 0; i < 3; ++i) {
                w.helligkeit[i] = h[i];
                w.kontrast[i] = k[i] / 100.0;
                w.weitere[i] = f[i];
            }
            w.saettigung = 0.8;
            ASSERT_EQ(Hicolorregeln(v->Bildgworld, w), noErr);
        } else {
            Truecolorregeln(v->Bildgworld, 20, -10, 5, 1.3, 0.9, 1.1, 0.8, 0, 10, -5);
        }
        EXPECT_NE(Pixel32(v->Bildgworld), alt);
        EXPECT_EQ(Pixel32(b->Bildgworld), Pixel32(v->Bildgworld));
        ASSERT_EQ(b->Undoanzahl, 1);
        Aktbildundo(b);
        EXPECT_EQ(Pixel32(b->Bildgworld), alt) << "undo";
        Fensterinhaltloeschen(b);
        Fensterinhaltloeschen(v);
    }
}

// The reduced dialog: brightness and contrast through its three sliders.
TEST_F(AdjustmentDialogs, SimpleBrightnessOkAndCancel) {
    SInt32 h = 0, k = 0;
    std::string htext, ktext;
    pv::effects::detail::ScopedReglerbeobachter beobachter([&](DialogRef d, Reglerereignis e) {
        auto* rec = reinterpret_cast<Reglerrec*>(GetWRefCon(GetDialogWindow(d)));
        if (e == Reglerereignis::kBereit) {
            Ziehen(rec->regler[0], -30);
            Ziehen(rec->regler[1], 25);
            return;
        }
        h = GetControl32BitValue(rec->regler[0]);
        k = GetControl32BitValue(rec->regler[1]);
        Str255 t;
        Itemtextholen(d, 4, t);
        htext = t.str();
        Itemtextholen(d, 6, t);
        ktext = t.str();
    });
    pv::ui::driver::AnswerNextModal(2);
    Simplehelligkeitkontrast(bild_);
    EXPECT_EQ(Pixel32(bild_->Bildgworld), vorher_) << "Cancel";
    EXPECT_EQ(bild_->Undoanzahl, 0);
    pv::ui::driver::AnswerNextModal(1);
    Simplehelligkeitkontrast(bild_);
    ASSERT_LT(h, 0);
    ASSERT_GT(k, 100);
    // Beside each slider its value: the brightness as it is, the contrast
    // as its change from 100 %.
    EXPECT_EQ(htext, std::to_string(h));
    EXPECT_EQ(ktext, "+" + std::to_string(k - 100));
    Bildrec* v = Bild(160, 140, 7);
    Truecolorregeln(v->Bildgworld, h, h, h, k / 100.0, k / 100.0, k / 100.0, 1.0);
    EXPECT_EQ(Pixel32(bild_->Bildgworld), Pixel32(v->Bildgworld));
    PrvDisposeGWorld(&v->Bildgworld);
    Disposebildptr(v);
    UndoStelltHer();
}

// With "edit fullscreen preview" the reduced dialog shows the adjustment in
// the image window itself while the slider moves; Cancel leaves the image.
TEST_F(AdjustmentDialogs, SimpleBrightnessPreviewsInTheImageWindow) {
    G_origingParameterPtr->Editfullscreenpreview = 1;
    G_origingParameterPtr->Opendisplaykind = 1;
    Bildrec* b = pvtest::Fensterverlaufoeffnen();
    ASSERT_NE(b, nullptr);
    const std::vector<UInt32> vorher = Pixel32(b->Bildgworld);
    int fenstervorschauen = 0, bildschirmanders = 0;
    pv::effects::detail::ScopedReglerbeobachter beobachter([&](DialogRef d, Reglerereignis e) {
        auto* rec = reinterpret_cast<Reglerrec*>(GetWRefCon(GetDialogWindow(d)));
        if (e == Reglerereignis::kBereit) {
            Ziehen(rec->regler[0], 60);
            return;
        }
        if (!b->Screengworld || !b->Screenoriginalgworld) return;
        SInt32 w = 0, h = 0;
        PrvGetGWorldSize(b->Screengworld, &w, &h);
        const UInt32 neu = pvtest::Rohwert(b->Screengworld, w / 2, h / 2);
        const UInt32 alt = pvtest::Rohwert(b->Screenoriginalgworld, w / 2, h / 2);
        if ((neu & 0xFFFFFF) == (alt & 0xFFFFFF)) return;
        ++fenstervorschauen;
        // The window shows the adjusted copy.
        pv::ui::UpdateScreen();
        GrafPtr port = nullptr;
        GetPort(&port);
        SetPortWindowPort(b->Bildfenster);
        Point p{SInt16(b->Screenrect.top + (b->Screenrect.bottom - b->Screenrect.top) / 2),
                SInt16(b->Screenrect.left + (b->Screenrect.right - b->Screenrect.left) / 2)};
        LocalToGlobal(&p);
        SetPort(port);
        RGBColor c{};
        if (pv::ui::GetScreenPixel(p.h, p.v, &c) &&
            (UInt32(c.red >> 8) << 16 | UInt32(c.green >> 8) << 8 | UInt32(c.blue >> 8)) != (alt & 0xFFFFFF))
            ++bildschirmanders;
    });
    pv::ui::driver::AnswerNextModal(2);
    Simplehelligkeitkontrast(b);
    EXPECT_GT(fenstervorschauen, 0) << "the window's copy is adjusted";
    EXPECT_GT(bildschirmanders, 0) << "and shown";
    EXPECT_EQ(Pixel32(b->Bildgworld), vorher) << "Cancel";
    EXPECT_EQ(b->Undoanzahl, 0);
    bool abgelehnt = false;
    b->Bildveraendert = false;
    Fenster_loeschen(b, abgelehnt);
    EXPECT_FALSE(abgelehnt);
}

// "Small preview" off and on again: the dialog's items and the zoom slider
// move up by the preview's height and back together, the slider staying on
// its item.
TEST_F(AdjustmentDialogs, LevelsPreviewSwitchMovesTheZoomSliderWithItsItem) {
    G_origingParameterPtr->Displayshowsmallpreview = 1;
    std::vector<int> abstand;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        auto* rec = reinterpret_cast<Reglerrec*>(GetWRefCon(GetDialogWindow(d)));
        ASSERT_NE(rec->zoomregler, nullptr);
        Rect r{};
        GetControlBounds(rec->zoomregler, &r);
        abstand.push_back(r.top - Itemrechteck(d, 24).top);
    });
    for (DialogItemIndex i : {31, 31, 2}) pv::ui::driver::AnswerNextModal(i);
    Levels(bild_, 0);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    ASSERT_EQ(abstand.size(), 3u);
    EXPECT_EQ(abstand[1], abstand[0]) << "preview off";
    EXPECT_EQ(abstand[2], abstand[0]) << "preview on again";
}

// Levels: typed points reach the image on OK; the last values stay for the
// next time; Cancel changes nothing.
TEST_F(AdjustmentDialogs, LevelsTypedValues) {
    G_origingParameterPtr->Displayshowsmallpreview = 0;  // the shorter layout
    pv::ui::driver::TypeText("30\t0.8\t220\t12\t240");
    pv::ui::driver::AnswerNextModal(2);
    Levels(bild_, 0);
    EXPECT_EQ(Pixel32(bild_->Bildgworld), vorher_) << "Cancel";
    EXPECT_EQ(bild_->Undoanzahl, 0);
    ASSERT_TRUE(G_lastlevelgueltig);
    EXPECT_EQ(G_lastlevelwertelong[0], 30);
    EXPECT_EQ(G_lastlevelwertelong[1], 220);
    EXPECT_EQ(G_lastlevelwertelong[2], 12);
    EXPECT_EQ(G_lastlevelwertelong[3], 240);
    EXPECT_DOUBLE_EQ(G_lastlevelwertreal, 0.8);

    // The space bar takes the last values; OK applies them.
    pv::ui::driver::TypeKey(' ');
    pv::ui::driver::AnswerNextModal(1);
    Levels(bild_, 0);
    Bildrec* v = Bild(160, 140, 7);
    Truecolorlevelsregeln(v->Bildgworld, 30, 220, 0.8, 12, 240);
    EXPECT_EQ(Pixel32(bild_->Bildgworld), Pixel32(v->Bildgworld));
    PrvDisposeGWorld(&v->Bildgworld);
    Disposebildptr(v);
    UndoStelltHer();
}

// Dragging the white marker under the histogram sets the white point.
TEST_F(AdjustmentDialogs, LevelsMarkerDrag) {
    pv::effects::detail::ScopedReglerbeobachter beobachter([&](DialogRef d, Reglerereignis e) {
        if (e != Reglerereignis::kBereit) return;
        DialogItemType t = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(d, 11, &t, &h, &r);
        // The bars start 6 pixels in; the markers lie under their 14-pixel strip.
        Point von{SInt16(r.bottom - 8), SInt16(r.left + 6 + 255)};
        GrafPtr alt = nullptr;
        GetPort(&alt);
        SetPortDialogPort(d);
        LocalToGlobal(&von);
        SetPort(alt);
        pv::ui::driver::Drag(von, Point{von.v, SInt16(von.h - 55)}, 0, 5);
    });
    pv::ui::driver::AnswerNextModal(1);
    Levels(bild_, 0);
    EXPECT_EQ(G_lastlevelwertelong[1], 200);
    EXPECT_EQ(G_lastlevelwertelong[0], 0);
    Bildrec* v = Bild(160, 140, 7);
    Truecolorlevelsregeln(v->Bildgworld, 0, 200, 1.0);
    EXPECT_EQ(Pixel32(bild_->Bildgworld), Pixel32(v->Bildgworld));
    PrvDisposeGWorld(&v->Bildgworld);
    Disposebildptr(v);
    UndoStelltHer();
}

// "Apply to all frames" on an animation whose frames cannot be shown one by
// one (it counts frames but has no frame list): the current frame is changed
// once, never the same pixels again for every frame.
TEST_F(AdjustmentDialogs, AllFramesWithoutAFrameListChangeThePixelsOnce) {
    G_origingParameterPtr->Editapplytoallframes = 1;
    G_origingParameterPtr->Editlevelsallframes = 1;
    bild_->Filmtyp = FourCC("GIFf");
    bild_->Filmframeanzahl = 3;
    bild_->Filmaktuellesframe = 1;
    pv::effects::detail::ScopedReglerbeobachter beobachter([&](DialogRef d, Reglerereignis e) {
        if (e != Reglerereignis::kBereit) return;
        auto* rec = reinterpret_cast<Reglerrec*>(GetWRefCon(GetDialogWindow(d)));
        if (rec->regler[1]) SetControl32BitValue(rec->regler[1], 150);  // simple dialog: contrast
    });
    pv::ui::driver::AnswerNextModal(1);
    Simplehelligkeitkontrast(bild_);
    Bildrec* v = Bild(160, 140, 7);
    Truecolorregeln(v->Bildgworld, 0, 0, 0, 1.5, 1.5, 1.5, 1.0);
    EXPECT_EQ(Pixel32(bild_->Bildgworld), Pixel32(v->Bildgworld));
    pv::ui::driver::TypeText("20");
    pv::ui::driver::AnswerNextModal(1);
    Levels(bild_, 0);
    Truecolorlevelsregeln(v->Bildgworld, 20, 255, 1.0);
    EXPECT_EQ(Pixel32(bild_->Bildgworld), Pixel32(v->Bildgworld));
    PrvDisposeGWorld(&v->Bildgworld);
    Disposebildptr(v);
    bild_->Filmtyp = FourCC("    ");
    bild_->Filmframeanzahl = 0;
}

// "Apply to all frames" on GIF animations made by ImageMagick: each frame
// shown by the frame step is ImageMagick's frame, and after the simple
// dialog's OK every frame is its old picture brightened once, whether the
// frames bring their own colour tables or share one.
TEST_F(AdjustmentDialogs, AllFramesOfAnAnimationChangeOnce) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick missing";
    G_origingParameterPtr->Editapplytoallframes = 1;
    pvtest::TempDir ordner;
    const std::vector<std::string> verlaeufe = {"-size", "16x12", "gradient:red-blue", "(", "-size", "16x12",
                                                "gradient:green-yellow", ")", "(", "-size", "16x12", "-seed", "3",
                                                "plasma:fractal", ")", "-set", "delay", "10"};
    std::vector<std::string> bunt = {"-size", "16x12"};
    for (const char* seed : {"3", "4", "5"}) bunt.insert(bunt.end(), {"-seed", seed, "plasma:fractal"});
    bunt.insert(bunt.end(), {"-set", "delay", "10"});
    struct Fall {
        const char* was;
        std::vector<std::string> frames;  // convert's arguments before the output
        SInt16 tiefe;                     // our image's depth
    };
    // Local colour tables whose colours fit into one palette are merged by
    // the reader; frames with more colours than one palette holds make a
    // 32-bit animation.
    std::vector<std::string> global = verlaeufe;
    global.push_back("+map");
    const Fall faelle[] = {{"local colour tables", verlaeufe, 8},
                           {"one global colour table", global, 8},
                           {"more colours than one palette", bunt, 32}};
    constexpr SInt32 kHeller = 40;
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.was);
        const std::string pfad = (ordner / "anim.gif").string();
        std::vector<std::string> a{pvtool::kConvert};
        a.insert(a.end(), fall.frames.begin(), fall.frames.end());
        a.push_back(pfad);
        ASSERT_TRUE(pvtool::Ausfuehren(a));
        pvtest::Geoeffnet o = pvtest::Stilloeffnen(pfad);
        ASSERT_TRUE(o.ok && o.bild) << o.meldungen;
        Bildrec* anim = o.bild;
        ASSERT_EQ(anim->Filmframeanzahl, 3);
        EXPECT_EQ(anim->Bildtiefe, fall.tiefe);
        std::vector<std::vector<UInt8>> vorher;
        for (SInt32 i = 0; i < 3; ++i) {
            Bildnranspringen(anim, i, false, 0, 0);
            ASSERT_EQ(anim->Filmaktuellesframe, i);
            vorher.push_back(pvtest::Rgbapixel(anim));
            // ImageMagick's own decode of frame i.
            std::string rgb;
            ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, pfad + "[" + std::to_string(i) + "]", "-depth", "8",
                                            "RGB:-"},
                                           &rgb));
            ASSERT_EQ(rgb.size(), std::size_t(16 * 12 * 3));
            for (std::size_t k = 0; k < rgb.size() / 3; ++k)
                for (std::size_t c = 0; c < 3; ++c)
                    ASSERT_EQ(vorher.back()[4 * k + c], UInt8(rgb[3 * k + c])) << "frame " << i << " pixel " << k;
        }
        ASSERT_NE(vorher[0], vorher[1]);
        Bildnranspringen(anim, 1, false, 0, 0);
        pv::effects::detail::ScopedReglerbeobachter beobachter([&](DialogRef d, Reglerereignis e) {
            if (e != Reglerereignis::kBereit) return;
            auto* rec = reinterpret_cast<Reglerrec*>(GetWRefCon(GetDialogWindow(d)));
            if (rec->regler[0]) SetControl32BitValue(rec->regler[0], kHeller);  // simple dialog: brightness
        });
        pv::ui::driver::AnswerNextModal(1);
        Simplehelligkeitkontrast(anim);
        EXPECT_EQ(anim->Filmaktuellesframe, 1) << "the frame shown before is shown again";
        for (SInt32 i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            // The frame's old picture brightened once at 32 bits.
            const std::vector<UInt8>& alt = vorher[std::size_t(i)];
            Bildrec* soll = pvtest::Testbild(16, 12, 32, [&](SInt32 x, SInt32 y) {
                const UInt8* p = &alt[std::size_t(y * 16 + x) * 4];
                return UInt32(p[0]) << 16 | UInt32(p[1]) << 8 | p[2];
            });
            Truecolorregeln(soll->Bildgworld, kHeller, kHeller, kHeller, 1.0, 1.0, 1.0, 1.0);
            const std::vector<UInt8> erwartet = pvtest::Rgbapixel(soll);
            PrvDisposeGWorld(&soll->Bildgworld);
            Disposebildptr(soll);
            Bildnranspringen(anim, i, false, 0, 0);
            const std::vector<UInt8> ist = pvtest::Rgbapixel(anim);
            ASSERT_EQ(ist.size(), erwartet.size());
            int groesste = 0;
            for (std::size_t k = 0; k < ist.size(); ++k)
                groesste = std::max(groesste, std::abs(int(ist[k]) - int(erwartet[k])));
            EXPECT_LE(groesste, 1) << "frame " << i;
            EXPECT_NE(ist, alt) << "frame " << i << " changed";
        }
        Fensterinhaltloeschen(anim);
    }
}

// Automatic levels from the menu (with undo), from the script command (the
// dialog applying its automatic points) and from a batch action (no undo).
TEST_F(AdjustmentDialogs, AutomaticLevels) {
    // A narrow grey range 60..180.
    for (SInt32 y = 0; y < bild_->Bildhoehe; ++y)
        for (SInt32 x = 0; x < bild_->Bildbreite; ++x) {
            const UInt32 g = UInt32(60 + (x * 121) / bild_->Bildbreite);
            pvtest::Rohwertsetzen(bild_->Bildgworld, x, y, 0xFF000000u | g << 16 | g << 8 | g);
        }
    vorher_ = Pixel32(bild_->Bildgworld);
    G_origingParameterPtr->Editleveltolerance = 0x8000;  // 0.5 %
    ASSERT_EQ(Autolevel(bild_, 0, 0, false), noErr);
    const std::vector<UInt32> nachher = Pixel32(bild_->Bildgworld);
    UInt32 kleinst = 255, groesst = 0;
    for (const UInt32 v : nachher) kleinst = std::min(kleinst, v & 255), groesst = std::max(groesst, v & 255);
    EXPECT_LE(kleinst, 2u);
    EXPECT_GE(groesst, 253u);
    UndoStelltHer();

    Levels(bild_, 1);
    EXPECT_EQ(Pixel32(bild_->Bildgworld), nachher) << "the script's automatic levels";
    EXPECT_EQ(bild_->Undoanzahl, 1);
    Aktbildundo(bild_);
    Undofreecomplete(bild_);

    ASSERT_EQ(Autolevel(bild_, 1, 0, true), noErr);
    EXPECT_EQ(Pixel32(bild_->Bildgworld), nachher);
    EXPECT_EQ(bild_->Undoanzahl, 0) << "batch: no undo level";
}

// Gamma: the typed change limited to -1.5 .. 1.5, the image's and the
// default gamma stored on OK; the pixels as Gammakorrigieren makes them.
TEST_F(AdjustmentDialogs, GammaTypedChange) {
    pv::ui::driver::TypeText("0.4");
    pv::ui::driver::AnswerNextModal(2);
    Gammakorrektur(bild_);
    EXPECT_EQ(Pixel32(bild_->Bildgworld), vorher_) << "Cancel";
    EXPECT_EQ(bild_->Gamma, 180);

    pv::ui::driver::TypeText("2");
    pv::ui::driver::AnswerNextModal(1);
    Gammakorrektur(bild_);
    Bildrec* v = Bild(160, 140, 7);
    ASSERT_TRUE(Gammakorrigieren(1.5, v, v->Bildgworld));
    EXPECT_EQ(Pixel32(bild_->Bildgworld), Pixel32(v->Bildgworld)) << "2 is limited to 1.5";
    EXPECT_EQ(bild_->Gamma, 290) << "1.8 + 1.5 limited to 2.9";
    PrvDisposeGWorld(&v->Bildgworld);
    Disposebildptr(v);
    UndoStelltHer();
}

// The grey layout of the full dialog on an 8-bit grey image: two sliders,
// the ramp adjusted by its visible level.
TEST_F(AdjustmentDialogs, GreyImagesGetTheGreyLayout) {
    Bildrec* g = nullptr;
    Initbildptr(g);
    g->Bildbreite = 64;
    g->Bildhoehe = 4;
    g->Bildtiefe = 8;
    g->Filmtyp = FourCC("    ");
    Graustufenpalettesetzen(g->Bildpalette, 8, true);
    ASSERT_EQ(PrvNewGWorld(&g->Bildgworld, 64, 4, 8, nullptr), 0);
    for (SInt32 x = 0; x < 64; ++x)
        for (SInt32 y = 0; y < 4; ++y) pvtest::Rohwertsetzen(g->Bildgworld, x, y, UInt32(x * 4));
    int regler = 0;
    pv::effects::detail::ScopedReglerbeobachter beobachter([&](DialogRef d, Reglerereignis e) {
        auto* rec = reinterpret_cast<Reglerrec*>(GetWRefCon(GetDialogWindow(d)));
        if (e != Reglerereignis::kBereit) return;
        for (ControlRef c : rec->regler) regler += c ? 1 : 0;
        SetControl32BitValue(rec->regler[0], 20);
    });
    pv::ui::driver::AnswerNextModal(1);
    Helligkeitkontrast(g);
    EXPECT_EQ(regler, 2);
    for (SInt32 x = 0; x < 64; ++x) {
        const SInt32 sichtbar = 255 - x * 4;
        ASSERT_EQ(255 - SInt32(pvtest::Rohwert(g->Bildgworld, x, 0)), std::min<SInt32>(255, sichtbar + 20)) << x;
    }
    Fensterinhaltloeschen(g);
}

}  // namespace
