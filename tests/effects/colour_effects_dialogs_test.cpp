// The dialogs of the colour effects answered through the headless driver:
// the shadow (its typed depth, clamped, stored, one undo level), the border
// (inside, outside and half of each, in the foreground colour) and the
// live-preview options (the grid switch and its clamped spacing).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../processing/raw_pixels.h"
#include "bridges/PrvGWorld.h"
#include "effects/ColourEffects.h"
#include "effects/Undo.h"
#include "foundation/DialogItems.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "support/dialog_environment.h"
#include "support/image_records.h"
#include "support/slider_dialogs.h"
#include "windows/CloseImage.h"

namespace {

// Every pixel of its own colour.
UInt32 Muster(SInt32 x, SInt32 y) { return UInt32(x * 12) << 16 | UInt32(y * 20) << 8 | 0x40u; }

class ColourEffectDialogs : public pvtest::DialogEnvironmentTest {
protected:
    void TearDown() override {
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        for (Bildrec*& b : bilder_) {
            Undofreecomplete(b);
            Fensterinhaltloeschen(b);
        }
        DialogEnvironmentTest::TearDown();
    }
    Bildrec* Bild(SInt32 w, SInt32 h) {
        bilder_.push_back(pvtest::Testbild(w, h, 32, Muster));
        return bilder_.back();
    }
    // Each dialog answered gets `text` in its item `item` first.
    static void Eintragen(SInt16 item, const char* text) {
        pv::ui::driver::SetHeadlessAnswerObserver(
            [item, text](DialogRef d) { ItemTextSetzen(d, item, Str255(text)); });
    }
    static UInt32 Farbe(const Bildrec* b, SInt32 x, SInt32 y) {
        return pvtest::Rohwert(b->Bildgworld, x, y) & 0xFFFFFF;
    }
    std::vector<Bildrec*> bilder_;
};

// The typed depth (5 to 20) is stored and grows the image as the shadow
// without its dialog does; Undo brings the image back.
TEST_F(ColourEffectDialogs, ShadowTakesItsTypedDepth) {
    const struct {
        const char* getippt;
        SInt32 tiefe;
    } faelle[] = {{"12", 12}, {"30", 20}, {"2", 5}};
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.getippt);
        Bildrec* b = Bild(20, 10);
        b->Hintergrundfarbe = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
        Bildrec* v = Bild(20, 10);
        ASSERT_EQ(Shadoweffekt(v, false, f.tiefe), noErr);
        std::string frage;
        pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
            Str255 t;
            Itemtextholen(d, 3, t);
            frage = t.str();
            ItemTextSetzen(d, 4, Str255(f.getippt));
        });
        pv::ui::driver::AnswerNextModal(1);
        ASSERT_EQ(Shadoweffekt(b, true, 10), noErr);
        EXPECT_EQ(frage, "Shadow width (5-20):");
        EXPECT_EQ(G_origingParameterPtr->Editshadowdepth, f.tiefe);
        EXPECT_EQ(b->Bildbreite, 20 + f.tiefe);
        EXPECT_EQ(b->Bildhoehe, 10 + f.tiefe);
        EXPECT_EQ(pvtest::Pixel32(b->Bildgworld), pvtest::Pixel32(v->Bildgworld));
        ASSERT_EQ(b->Undoanzahl, 1);
        Aktbildundo(b);
        EXPECT_EQ(b->Bildbreite, 20);
        EXPECT_EQ(Farbe(b, 19, 9), Muster(19, 9));
    }
}

// A border of 3 pixels in the foreground colour: inside the image over its
// edge, outside it (the image 6 pixels larger each way) or half of each
// (1 pixel outside, 2 inside); the other pixels stay.
TEST_F(ColourEffectDialogs, BorderInsideOutsideAndHalfOfEach) {
    const struct {
        SInt16 knopf;
        SInt32 art, rand;
    } faelle[] = {{4, 0, 0}, {5, 1, 3}, {6, 2, 1}};
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.art);
        Bildrec* b = Bild(12, 10);
        b->Vordergrundfarbe = RGBColor{0xFFFF, 0, 0};
        Eintragen(8, "3");
        pv::ui::driver::AnswerNextModal(f.knopf);
        pv::ui::driver::AnswerNextModal(1);
        Addborder(b);
        EXPECT_EQ(G_origingParameterPtr->Editaddborderkind, f.art);
        EXPECT_EQ(G_origingParameterPtr->Editaddbordersize, 3);
        const SInt32 w = 12 + 2 * f.rand, h = 10 + 2 * f.rand;
        ASSERT_EQ(b->Bildbreite, w);
        ASSERT_EQ(b->Bildhoehe, h);
        int falsch = 0;
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) {
                const bool rand = x < 3 || y < 3 || x >= w - 3 || y >= h - 3;
                const UInt32 soll = rand ? 0xFF0000u : Muster(x - f.rand, y - f.rand);
                if (Farbe(b, x, y) != soll && falsch++ < 5)
                    ADD_FAILURE() << x << "," << y << ": " << std::hex << Farbe(b, x, y) << " not " << soll;
            }
        EXPECT_EQ(falsch, 0);
        EXPECT_EQ(b->Undoanzahl, 1);
    }
}

// The grid switch turns over with a click; the spacing is kept within 4 to
// 200 pixels; Cancel stores nothing.
TEST_F(ColourEffectDialogs, LiveOptionsStoreTheGridAndItsSpacing) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Editliveshowgrid = 0;
    p.Editlivegriddistance = 20;
    Eintragen(6, "300");
    pv::ui::driver::AnswerNextModal(3);
    pv::ui::driver::AnswerNextModal(1);
    Liveoptionen();
    EXPECT_EQ(p.Editliveshowgrid, 1);
    EXPECT_EQ(p.Editlivegriddistance, 200);
    Eintragen(6, "2");
    pv::ui::driver::AnswerNextModal(3);
    pv::ui::driver::AnswerNextModal(1);
    Liveoptionen();
    EXPECT_EQ(p.Editliveshowgrid, 0);
    EXPECT_EQ(p.Editlivegriddistance, 4);
    Eintragen(6, "50");
    pv::ui::driver::AnswerNextModal(3);
    pv::ui::driver::AnswerNextModal(2);
    Liveoptionen();
    EXPECT_EQ(p.Editliveshowgrid, 0);
    EXPECT_EQ(p.Editlivegriddistance, 4);
}

}  // namespace
