// The colour-count dialog (MedianDialogs) answered through the headless
// driver: a typed count redraws the palette swatches at once, and OK
// reduces the image to that many colours at the depth that holds them.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "../processing/raw_pixels.h"
#include "bridges/PrvGWorld.h"
#include "effects/MedianDialogs.h"
#include "effects/Undo.h"
#include "foundation/DialogItems.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "support/dialog_environment.h"
#include "support/slider_dialogs.h"
#include "windows/CloseImage.h"

namespace {

constexpr SInt16 kAnzahltext = 8, kFelder = 9;

class MedianDialogs : public pvtest::DialogEnvironmentTest {
protected:
    void TearDown() override {
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        if (bild_) {
            Undofreecomplete(bild_);
            Fensterinhaltloeschen(bild_);
        }
        DialogEnvironmentTest::TearDown();
    }
    Bildrec* bild_ = nullptr;
};

// The swatches: 9 x 9 squares on a 10-pixel grid, 47 to a row. After "5"
// is typed the first five are painted and the sixth on is blank, before
// the dialog ends; OK gives 4 bits (the depth that holds five colours) of
// at most five colours.
TEST_F(MedianDialogs, ATypedColourCountRedrawsTheSwatchesAndReducesTheImage) {
    G_origingParameterPtr->Editditherbydynamicchange = 0;
    G_origingParameterPtr->Editreserveforebackcolor = 0;
    bild_ = pvtest::Zufallsbild(40, 30, 5);
    int antworten = 0;
    std::vector<UInt32> felder;
    UInt32 grund = 0;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        if (++antworten == 1) {
            ItemTextSetzen(d, kAnzahltext, Str255("5"));
            return;
        }
        pv::ui::UpdateScreen();
        DialogItemType typ = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(d, kFelder, &typ, &h, &r);
        for (int i = 0; i < 12; ++i)
            felder.push_back(pvtest::Dialogschirm(d, Point{SInt16(r.top + 4), SInt16(r.left + i * 10 + 4)}));
        grund = pvtest::Dialogschirm(d, Point{SInt16(r.top + 4), SInt16(r.left + 9)});  // between two swatches
    });
    pv::ui::driver::AnswerNextModal(kAnzahltext);
    pv::ui::driver::AnswerNextModal(1);
    Farbtiefevariabel(bild_);
    ASSERT_EQ(antworten, 2);
    ASSERT_EQ(felder.size(), 12u);
    std::set<UInt32> gemalt;
    for (int i = 0; i < 5; ++i) gemalt.insert(felder[std::size_t(i)]);
    EXPECT_GE(gemalt.size(), 2u) << "the five swatches show the palette's colours";
    for (int i = 5; i < 12; ++i) EXPECT_EQ(felder[std::size_t(i)], grund) << "swatch " << i << " is blank";
    EXPECT_EQ(bild_->Bildtiefe, 4);
    std::set<UInt32> farben;
    const std::vector<UInt32> pixel = pvtest::Pixel32(bild_->Bildgworld);
    for (UInt32 p : pixel) farben.insert(p);
    EXPECT_LE(farben.size(), 5u);
    EXPECT_EQ(bild_->Undoanzahl, 1);
}

}  // namespace
