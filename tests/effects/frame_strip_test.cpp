// The frames of an animation as one strip (each frame centred in its cell,
// the frame list and the undo levels gone), and the single video effect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "effects/ColourEffects.h"
#include "effects/Undo.h"
#include "support/dialog_environment.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "records/FilmFrameRecords.h"
#include "records/SlideshowSettings.h"
#include "support/image_records.h"
#include "windows/CloseImage.h"

namespace {

class FrameStrip : public pvtest::DialogEnvironmentTest {
protected:
    void TearDown() override {
        Undofreecomplete(bild_);
        Fensterinhaltloeschen(bild_);
        DialogEnvironmentTest::TearDown();
    }
    // An animation of `anzahl` frames of w x h whose frame k is filled with
    // grey 40 (k + 1); frame `klein` (when not negative) is half the size.
    void Film(SInt32 anzahl, SInt32 w, SInt32 h, SInt32 klein = -1) {
        bild_ = pvtest::Testbild(w, h, 32, [](SInt32, SInt32) { return 0u; });
        bild_->Filmtyp = FourCC("GIFf");
        bild_->Filmframes = NewHandleClear(Size(sizeof(Filmframeeintrag)) * anzahl);
        bild_->Filmframeanzahl = anzahl;
        auto* f = reinterpret_cast<Filmframeeintrag*>(*bild_->Filmframes);
        for (SInt32 k = 0; k < anzahl; ++k) {
            const SInt32 fw = k == klein ? w / 2 : w, fh = k == klein ? h / 2 : h;
            f[k].Framerect = PrvLongRect{0, 0, fw, fh};
            f[k].Frametiefe = 32;
            ASSERT_EQ(PrvNewGWorld(&f[k].Framegworld, fw, fh, 32, nullptr), 0);
            pvtest::Pixelfuellen(f[k].Framegworld, fw, fh, [=](SInt32, SInt32) { return UInt32(40 * (k + 1)) * 0x010101u; });
        }
    }
    UInt32 Farbe(SInt32 x, SInt32 y) const { return pvtest::Rohwert(bild_->Bildgworld, x, y) & 0xFFFFFF; }
    Bildrec* bild_ = nullptr;
};

TEST_F(FrameStrip, FourFramesSideBySide) {
    Film(4, 50, 40, 2);
    Bildretten(bild_, 14, 2, true);
    ASSERT_EQ(bild_->Undoanzahl, 1);
    nativeConvertToFilmstrip(bild_);
    EXPECT_EQ(bild_->Bildbreite, 200);
    EXPECT_EQ(bild_->Bildhoehe, 40);
    EXPECT_EQ(bild_->Bildtiefe, 32);
    EXPECT_EQ(bild_->Undoanzahl, 0);
    EXPECT_EQ(bild_->Filmframes, nullptr);
    EXPECT_EQ(bild_->Filmframeanzahl, 0);
    EXPECT_TRUE(bild_->Bildveraendert);
    for (SInt32 k : {0, 1, 3}) {
        EXPECT_EQ(Farbe(k * 50, 0), UInt32(40 * (k + 1)) * 0x010101u) << k;
        EXPECT_EQ(Farbe(k * 50 + 49, 39), UInt32(40 * (k + 1)) * 0x010101u) << k;
    }
    // The 25 x 20 frame sits in the middle of its cell, white around it.
    EXPECT_EQ(Farbe(100, 0), 0xFFFFFFu);
    EXPECT_EQ(Farbe(100 + 12, 10), 0x787878u);
    EXPECT_EQ(Farbe(100 + 36, 29), 0x787878u);
    EXPECT_EQ(Farbe(100 + 37, 30), 0xFFFFFFu);
}

// The single video effect: the chooser (answered with its defaults: Blur,
// amount 50) stores the effect, the effect replaces the pixels with one
// undo level, and applying the stored effect again without the chooser
// works on the new pixels (the replaced buffer was freed once, the new one
// is the image's).
TEST_F(FrameStrip, VideoEffectChosenThenAppliedAgain) {
    bild_ = pvtest::Testbild(8, 6, 32, [](SInt32 x, SInt32) { return x < 4 ? 0u : 0xFFFFFFu; });
    bild_->Filmtyp = FourCC("    ");
    const Handle gemerkt = Gsingleimageeffekthdl;
    Gsingleimageeffekthdl = nullptr;
    Quicktimesingleeffect(bild_, 1);
    ASSERT_NE(Gsingleimageeffekthdl, nullptr);
    EXPECT_EQ(bild_->Undoanzahl, 1);
    EXPECT_TRUE(bild_->Bildveraendert);
    const UInt32 mitte = Farbe(3, 3);
    EXPECT_GT(mitte & 0xFF, 0u);       // the edge is blurred
    EXPECT_LT(mitte & 0xFF, 0xFFu);
    Quicktimesingleeffect(bild_, 0);
    EXPECT_EQ(bild_->Undoanzahl, 2);
    EXPECT_NE(Farbe(0, 3), 0u);  // blurred further towards the black side
    DisposeHandle(Gsingleimageeffekthdl);
    Gsingleimageeffekthdl = gemerkt;
}

// The shadow makes the image `abstand` wider and higher: the record's size
// is its pixels' size, the picture in the top left corner, white beyond.
TEST_F(FrameStrip, ShadowGrowsTheImageByItsDepth) {
    bild_ = pvtest::Testbild(20, 10, 32, [](SInt32, SInt32) { return 0x00FF0000u; });
    ASSERT_EQ(Shadoweffekt(bild_, false, 7), noErr);
    EXPECT_EQ(bild_->Bildbreite, 27);
    EXPECT_EQ(bild_->Bildhoehe, 17);
    Rect r{};
    GetPortBounds(bild_->Bildgworld, &r);
    EXPECT_EQ(r.right - r.left, 27);
    EXPECT_EQ(r.bottom - r.top, 17);
    EXPECT_EQ(Farbe(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Farbe(26, 0) & 0xFFFFFF, 0xFFFFFFu);
}

}  // namespace
