// Copy as: the starting values and the synchronisation of the size,
// percentage and resolution modes, the pixel size of the copy in inches and
// centimetres, and the dialog copying a selection or the whole image to the
// clipboard at the chosen size (read back as a new image).
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/UpperCalls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/Parameterrec.h"
#include "processing/CopyAs.h"
#include "records/Bildrec.h"
#include "support/open_documents.h"
#include "support/settings_state.h"

namespace {

using pv::processing::Kopierenalsrec;

TEST(CopyAsValues, StartSyncAndPixels) {
    // 300 x 200 at 100 % in inches: 4.17 x 2.78, 100 %, the image's resolution.
    Kopierenalsrec r = pv::processing::Kopierenalsanfang(300, 200, 1.0, 1.0, 300, false);
    EXPECT_EQ(r.modus, 2);
    EXPECT_EQ(r.prozent, 100);
    EXPECT_EQ(r.aufloesung, 300);
    EXPECT_NEAR(r.breite, 4.1667, 1e-3);
    EXPECT_NEAR(r.hoehe, 2.7778, 1e-3);
    SInt32 w = 0, h = 0;
    pv::processing::Kopierenalspixel(r, w, h);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 200);
    // 50 %: resolution 144, 2.08 inches, 150 x 100 pixels.
    pv::processing::Kopierenalssynchronisieren(r, 0, 0, 50, 0);
    EXPECT_EQ(r.aufloesung, 144);
    EXPECT_NEAR(r.breite, 2.0833, 1e-3);
    pv::processing::Kopierenalspixel(r, w, h);
    EXPECT_EQ(w, 150);
    EXPECT_EQ(h, 100);
    // 600 is taken as 500; 0 keeps the values.
    pv::processing::Kopierenalssynchronisieren(r, 0, 0, 600, 0);
    EXPECT_EQ(r.prozent, 500);
    pv::processing::Kopierenalssynchronisieren(r, 0, 0, 0, 0);
    EXPECT_EQ(r.prozent, 500);
    // Resolution 144 in mode 3 gives 50 %.
    r.modus = 3;
    pv::processing::Kopierenalssynchronisieren(r, 0, 0, 0, 144);
    EXPECT_EQ(r.prozent, 50);
    pv::processing::Kopierenalssynchronisieren(r, 0, 0, 0, 5000);
    EXPECT_EQ(r.aufloesung, 1000);
    // Centimetres: 10.58 cm as typed gives 300 pixels.
    Kopierenalsrec m = pv::processing::Kopierenalsanfang(300, 200, 1.0, 2.0, 72, true);
    EXPECT_EQ(m.modus, 1);
    EXPECT_NEAR(m.hoehe, 200 / 72.0 * 2 * 2.54, 1e-9);
    pv::processing::Kopierenalssynchronisieren(m, 10.58, 5, 0, 0);
    pv::processing::Kopierenalspixel(m, w, h);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, SInt32(std::lround(72 * 5 / 2.54)));
}

class CopyAs : public pvtest::Dokumenttest {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    static Bildrec* Bild(SInt32 w, SInt32 h) {
        Bildrec* b = pvtest::Dokumentdatensatz(32, w, h, "copy.png");
        EXPECT_TRUE(Neuesbild(b, true, 100, false, false, 0, 0, kOeffnenmodusnormal, false, false));
        b->Zoomfaktorx = b->Zoomfaktory = 1.0;
        b->Aufloesungx = 300;
        return b;
    }
    // The clipboard's picture as a new image: its size.
    static std::pair<SInt32, SInt32> Eingefuegt() {
        Bildrec* neu = nullptr;
        if (!pv::services::Clipboardholen(neu, true, 0, 0, 0, -1, nullptr) || !neu) return {0, 0};
        return {neu->Bildbreite, neu->Bildhoehe};
    }
};

// Typing 50 in the percentage copies the 300 x 200 selection at 150 x 100;
// Cancel copies nothing new; without a selection the whole image goes, and
// the image keeps no selection afterwards.
TEST_F(CopyAs, DialogCopiesAtTheChosenSize) {
    Bildrec* b = Bild(400, 300);
    b->Markierungsregion = NewRgn();
    SetRectRgn(b->Markierungsregion, 10, 10, 310, 210);
    b->Markierungsrect = PrvLongRect{10, 10, 310, 210};
    b->Markierungrechteckig = true;
    b->Markierungvorhanden = 1;
    G_origingParameterPtr->Metricnumbers = 0;
    pv::ui::driver::TypeText("50");
    pv::ui::driver::AnswerNextModal(1);
    Kopierenals(b);
    EXPECT_EQ(Eingefuegt(), std::make_pair(SInt32(150), SInt32(100)));

    pv::ui::driver::TypeText("25");
    pv::ui::driver::AnswerNextModal(2);
    Kopierenals(b);
    EXPECT_EQ(Eingefuegt(), std::make_pair(SInt32(150), SInt32(100)));

    Bildrec* c = Bild(120, 80);
    pv::ui::driver::TypeText("200");
    pv::ui::driver::AnswerNextModal(1);
    Kopierenals(c);
    EXPECT_EQ(Eingefuegt(), std::make_pair(SInt32(240), SInt32(160)));
    EXPECT_EQ(c->Markierungvorhanden, 0);
    EXPECT_EQ(c->Markierungsregion, nullptr);
}

}  // namespace
