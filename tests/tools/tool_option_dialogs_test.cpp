// The tools' option dialogs answered without a person: what each shows,
// what OK stores (clamped) and what Cancel leaves alone.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../windows/image_window_support.h"
#include "foundation/DialogItems.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Events.h"
#include "prefs/Parameterrec.h"
#include "processing/DepthChange.h"
#include "records/Bildrec.h"
#include "support/settings_state.h"
#include "tools/Selection.h"
#include "tools/ToolOptionDialogs.h"
#include "windows/SelectionEnd.h"

namespace {

class ToolOptionDialogs : public pvtest::ImageWindowTest {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void TearDown() override {
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        ImageWindowTest::TearDown();
    }
    Bildrec* Bild() {
        return MakeImage(415, 315, 200, 100, 1.0, [](SInt32, SInt32) { return pvtest::Rgb8(255, 255, 255); });
    }
    // The next dialog: `setzen` changes its items before it answers
    // `antwort`; the texts of the items asked for are kept.
    void Naechster(std::function<void(DialogRef)> setzen, DialogItemIndex antwort = 1) {
        if (antwort != 1) pv::ui::driver::AnswerNextModal(antwort);
        pv::ui::driver::SetHeadlessAnswerObserver([this, setzen](DialogRef d) {
            ++gezeigt_;
            if (setzen) setzen(d);
        });
    }
    static void Text(DialogRef d, DialogItemIndex item, const std::string& text) {
        DialogItemType art = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(d, item, &art, &h, &r);
        SetDialogItemText(h, Str255(text));
    }
    static std::string Lesen(DialogRef d, DialogItemIndex item) {
        Str255 s;
        Itemtextholen(d, item, s);
        return std::string(s.view());
    }
    static void Wert(DialogRef d, DialogItemIndex item, SInt16 wert) {
        DialogItemType art = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(d, item, &art, &h, &r);
        SetControlValue(reinterpret_cast<ControlRef>(h), wert);
    }
    int gezeigt_ = 0;
};

// Lossless crop: each number is rounded down to the JPEG block size and
// width and height are added to the rounded left and top.
TEST_F(ToolOptionDialogs, LosslessCropRectangleSnapsToTheBlockGrid) {
    Bildrec* b = Bild();
    G_origingParameterPtr->Dialogshowwidthheight = 0;
    Naechster([](DialogRef d) {
        Text(d, 9, "13");
        Text(d, 10, "9");
        Text(d, 11, "100");
        Text(d, 12, "50");
    });
    Jpegrechteckoptionen(b);
    EXPECT_EQ(gezeigt_, 1);
    ASSERT_NE(b->Markierungsregion, nullptr);
    EXPECT_EQ(b->Markierungsrect.left, 8);
    EXPECT_EQ(b->Markierungsrect.top, 8);
    EXPECT_EQ(b->Markierungsrect.right, 104);
    EXPECT_EQ(b->Markierungsrect.bottom, 56);
    // Right and bottom beyond the image are cut to it.
    Naechster([](DialogRef d) {
        Wert(d, 3, 0);
        Wert(d, 4, 1);
        Text(d, 9, "0");
        Text(d, 10, "0");
        Text(d, 11, "900");
        Text(d, 12, "77");
    });
    Jpegrechteckoptionen(b);
    EXPECT_EQ(b->Markierungsrect.right, 200);
    EXPECT_EQ(b->Markierungsrect.bottom, 72);
    EXPECT_EQ(G_origingParameterPtr->Dialogshowwidthheight, 1);
    Markierungloeschen(b, true, false);
}

// The selection options: from the lasso only the first page and never a
// new selection; from the rectangle tool page 2's numbers select the
// rectangle and page 1's colour settings go to the image.
TEST_F(ToolOptionDialogs, SelectionOptionsPages) {
    Bildrec* b = Bild();
    Parameterrec& p = *G_origingParameterPtr;
    Quadratischemarkierung(b, 5, 5, 50, 50, false);
    Naechster([](DialogRef d) { EXPECT_EQ(CountDITL(d), 4 + 12); });
    Auswahloptionen(b, false);
    EXPECT_EQ(gezeigt_, 1);
    EXPECT_EQ(b->Markierungsrect.right, 50);

    p.Editlastselectiontab = 2;
    p.Dialogshowwidthheight = 0;
    Naechster([](DialogRef d) {
        EXPECT_EQ(CountDITL(d), 4 + 15);
        Text(d, 11, "10");
        Text(d, 12, "20");
        Text(d, 13, "30");
        Text(d, 14, "40");
        Text(d, 17, "5");  // the scaling width, raised to 16
    });
    Auswahloptionen(b, true);
    EXPECT_EQ(b->Markierungsrect.left, 10);
    EXPECT_EQ(b->Markierungsrect.top, 20);
    EXPECT_EQ(b->Markierungsrect.right, 40);
    EXPECT_EQ(b->Markierungsrect.bottom, 60);
    EXPECT_EQ(p.Scaleafterselectionwidth, 16);
    Markierungloeschen(b, true, false);

    p.Editlastselectiontab = 1;
    Naechster([](DialogRef d) {
        Wert(d, 4 + 3, 1);
        Wert(d, 4 + 12, 1);
    });
    Auswahloptionen(b, true);
    EXPECT_EQ(b->Markierungshintergrundaktiv, 1);
    EXPECT_EQ(b->Vonmittezeichnen, 1);
    EXPECT_EQ(p.Editdarwfromcenter, 1);
}

// The shape dialogs store their numbers clamped and their check boxes in the
// settings and the image; Cancel stores nothing.
TEST_F(ToolOptionDialogs, ShapeAndLineOptions) {
    Bildrec* b = Bild();
    Parameterrec& p = *G_origingParameterPtr;
    p.Editlinetype = 0;
    p.Editlinearrowsize = 3;
    Naechster([](DialogRef d) {
        Wert(d, 5, 0);
        Wert(d, 7, 1);
        Text(d, 8, "500");
        Wert(d, 3, 1);
    });
    Linienoptionen(b);
    EXPECT_EQ(p.Editlinetype, 2);
    EXPECT_EQ(p.Editlinearrowsize, 100);
    EXPECT_EQ(b->Textglaettung, 1);

    p.Editroundedrectxradius = p.Editroundedrectyradius = 10;
    Naechster([](DialogRef d) {
        Text(d, 4, "0");
        Text(d, 6, "250");
        Wert(d, 7, 1);
    });
    Rundrechteckoptionen(b, 16);
    EXPECT_EQ(p.Editroundedrectxradius, 1);
    EXPECT_EQ(p.Editroundedrectyradius, 100);
    EXPECT_EQ(b->Vonmittezeichnen, 1);
    EXPECT_EQ(p.Editdarwfromcenter, 1);

    p.Editcliptovisiblearea = 0;
    Naechster([](DialogRef d) { Wert(d, 5, 1); }, 2);
    Formoptionen(b, 14);
    EXPECT_EQ(p.Editcliptovisiblearea, 0);
    Naechster([](DialogRef d) { Wert(d, 5, 1); });
    Formoptionen(b, 14);
    EXPECT_EQ(p.Editcliptovisiblearea, 1);
}

// The eraser dialog shows at most 15 x 15 (a wheel may have set more) and
// keeps that; its shape goes to the image.
TEST_F(ToolOptionDialogs, EraserSizeIsShownAndKeptWithinTheGrid) {
    Bildrec* b = Bild();
    Parameterrec& p = *G_origingParameterPtr;
    p.Edittoolwidth = 25;
    p.Edittoolheight = 3;
    std::string gezeigt;
    Naechster([&gezeigt](DialogRef d) {
        gezeigt = Lesen(d, 7);
        Wert(d, 3, 0);
        Wert(d, 4, 1);
    });
    Radiereroptionen(b);
    EXPECT_EQ(gezeigt, "15x3");
    EXPECT_EQ(p.Edittoolwidth, 15);
    EXPECT_EQ(b->Pinselrund, 1);
    EXPECT_EQ(p.Edittoolkind, 1);
}

// A stamp size of 2500 set by the wheel shows as the slider's maximum and
// becomes 255 on OK.
TEST_F(ToolOptionDialogs, StampSizeStaysWithinTheSlider) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Editstampsize = 2500;
    std::string gezeigt;
    Naechster([&gezeigt](DialogRef d) { gezeigt = Lesen(d, 10); });
    Stempeloptionen();
    EXPECT_EQ(gezeigt, "255");
    EXPECT_EQ(p.Editstampsize, 255);
}

// Cancel in the transparency dialog leaves the image as it was, after a
// typed index was tried live.
TEST_F(ToolOptionDialogs, TransparencyCancelRestoresTheImage) {
    Bildrec* b = Bild();
    b->Transparenzaktiv = false;
    b->Transparenzfarbe = pvtest::Rgb8(1, 2, 3);
    Naechster([](DialogRef d) { Wert(d, 5, 1); }, 2);
    Transparenzoptionen(b);
    EXPECT_FALSE(b->Transparenzaktiv);
    EXPECT_EQ(b->Transparenzfarbe.red, pvtest::Rgb8(1, 2, 3).red);
    // The text settings: a size beyond the range is clamped on OK.
    Naechster([](DialogRef d) { Text(d, 4, "5000"); });
    Textparameter(b);
    EXPECT_DOUBLE_EQ(b->Textgroesse, 1000.0);
    EXPECT_DOUBLE_EQ(G_origingParameterPtr->Edittextsize, 1000.0);
}

// The lossless crop's radio pair turns the numbers shown between right and
// bottom and width and height (either way); OK stores the choice.
TEST_F(ToolOptionDialogs, LosslessCropRadiosTurnTheNumbersShown) {
    Bildrec* b = Bild();
    struct Fall {
        SInt32 gespeichert;
        DialogItemIndex radio;
        const char* eingabe[4];
        std::string gezeigt[2];
        SInt32 danach;
    };
    const Fall faelle[] = {
        {1, 3, {"16", "8", "100", "50"}, {"84", "42"}, 0},  // right, bottom to width, height
        {0, 4, {"16", "8", "84", "42"}, {"100", "50"}, 1},  // and back
    };
    for (const Fall& f : faelle) {
        Parameterrec& p = *G_origingParameterPtr;
        p.Dialogshowwidthheight = f.gespeichert;
        std::vector<std::string> gesehen;
        pv::ui::driver::AnswerNextModal(f.radio);
        pv::ui::driver::AnswerNextModal(1);
        int mal = 0;
        pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
            if (mal++ == 0)
                for (SInt16 i = 0; i < 4; ++i) Text(d, SInt16(9 + i), f.eingabe[i]);
            else
                gesehen = {Lesen(d, 11), Lesen(d, 12)};
        });
        Jpegrechteckoptionen(b);
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        EXPECT_EQ(mal, 2);
        ASSERT_EQ(gesehen.size(), 2u) << f.radio;
        EXPECT_EQ(gesehen[0], f.gezeigt[0]) << f.radio;
        EXPECT_EQ(gesehen[1], f.gezeigt[1]) << f.radio;
        EXPECT_EQ(p.Dialogshowwidthheight, f.danach) << f.radio;
        // The same rectangle either way, on the block grid.
        EXPECT_EQ(b->Markierungsrect.left, 16);
        EXPECT_EQ(b->Markierungsrect.top, 8);
        EXPECT_EQ(b->Markierungsrect.right, f.radio == 3 ? 16 + 80 : 96);
        EXPECT_EQ(b->Markierungsrect.bottom, f.radio == 3 ? 8 + 40 : 48);
    }
}

// Control-command-Tab in the selection options goes to the next page, from
// the last back to the first; the page reached is remembered.
TEST_F(ToolOptionDialogs, ControlCommandTabGoesRoundThePages) {
    Bildrec* b = Bild();
    Parameterrec& p = *G_origingParameterPtr;
    const SInt32 faelle[][2] = {{1, 2}, {2, 3}, {3, 1}};
    for (const auto& f : faelle) {
        p.Editlastselectiontab = f[0];
        pv::ui::driver::TypeKey('\t', cmdKey | controlKey);
        Auswahloptionen(b, true);
        EXPECT_EQ(p.Editlastselectiontab, f[1]) << f[0];
        Markierungloeschen(b, true, false);
    }
}

// Dialogs that show stored numbers and check boxes give them back unchanged
// on OK: the four user-defined aspect ratios and the text tool's "size at
// 72 ppi".
TEST_F(ToolOptionDialogs, OkWithoutChangesKeepsWhatTheyShow) {
    Bildrec* b = Bild();
    Parameterrec& p = *G_origingParameterPtr;
    SInt32* const x[4] = {&p.Editselarrx0, &p.Editselarrx1, &p.Editselarrx2, &p.Editselarrx3};
    SInt32* const y[4] = {&p.Editselarry0, &p.Editselarry1, &p.Editselarry2, &p.Editselarry3};
    const SInt32 xs[4] = {3, 16, 21, 7}, ys[4] = {2, 9, 10, 5};
    for (int i = 0; i < 4; ++i) {
        *x[i] = xs[i];
        *y[i] = ys[i];
    }
    std::vector<std::string> gezeigt;
    Naechster([&](DialogRef d) {
        for (SInt16 i = 0; i < 4; ++i) {
            gezeigt.push_back(Lesen(d, SInt16(4 + 4 * i)));
            gezeigt.push_back(Lesen(d, SInt16(6 + 4 * i)));
        }
    });
    Userdefinedaspectratio();
    EXPECT_EQ(gezeigt, (std::vector<std::string>{"3", "2", "16", "9", "21", "10", "7", "5"}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(*x[i], xs[i]) << i;
        EXPECT_EQ(*y[i], ys[i]) << i;
    }
    for (SInt32 an : {1, 0}) {
        p.Edittextsizebase72ppi = an;
        bool haken = !an;
        Naechster([&](DialogRef d) { haken = Controlstatusholen(d, 6); });
        Textparameter(b);
        EXPECT_EQ(haken, an != 0);
        EXPECT_EQ(p.Edittextsizebase72ppi, an);
    }
}

// The transparency dialog on an 8-bit image with transparency on: "the
// background colour" (item 10) makes the background index the transparent
// one, and the index field shows it.
TEST_F(ToolOptionDialogs, TransparencyTakesTheBackgroundIndexAndShowsIt) {
    Bildrec* b = Bild();
    ASSERT_TRUE(Farbtiefeaendern(b, 8, false, false, false, 1, 0, 0, 0, 0));
    ASSERT_EQ(b->Bildtiefe, 8);
    b->Transparenzindex = 0;
    b->Transparenzaktiv = true;
    b->Hintergrundindex = 5;
    std::vector<std::string> feld;
    pv::ui::driver::AnswerNextModal(10);
    pv::ui::driver::AnswerNextModal(1);
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) { feld.push_back(Lesen(d, 4)); });
    Transparenzoptionen(b);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    EXPECT_EQ(feld, (std::vector<std::string>{"0", "5"}));
    EXPECT_EQ(b->Transparenzindex, 5);
}

}  // namespace
