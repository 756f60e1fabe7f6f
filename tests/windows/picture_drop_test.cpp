// A picture dropped on an image becomes its floating selection: the
// picture's pixels at the drop point (inside the image), shaped by the
// region given, with the rectangle tool.
#include <gtest/gtest.h>

#include "../processing/raw_pixels.h"
#include "bridges/PrvGWorld.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/Pictures.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/resources/Resources.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/Parameterrec.h"
#include "processing/PictHandles.h"
#include "support/image_records.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "windows/PictureRendering.h"

namespace {

// Turns a 20x10 image into a picture, drops it on a black 100x80 image and inspects the floating
// selection left in the target record. Farbe both paints the source and gives the expected values,
// so a shifted or swapped pixel shows; its largest parts, 19 * 12 = 228 and 9 * 20 = 180, still
// fit in a byte. The picture is made once in SetUp, serves every drop and is released in TearDown.
UInt32 Farbe(SInt32 x, SInt32 y) { return UInt32(x * 12) << 16 | UInt32(y * 20) << 8 | 0x40; }

class PictureDrop : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        ASSERT_EQ(pv::res::OpenApplicationResources(), noErr);
        prefs_ = *G_origingParameterPtr;
        G_origingParameterPtr->Miscverboseconsole = 0;
        // Fixed values for the picture settings, so that the exact pixel comparison does not
        // depend on what was set before.
        G_origingParameterPtr->Openpictalways32bit = 0;
        G_origingParameterPtr->Openallowpictsmoothing = 0;
        quelle_ = pvtest::Testbild(20, 10, 32, Farbe);
        ziel_ = pvtest::Testbild(100, 80, 32, [](SInt32, SInt32) { return 0u; });
        // Without zoom or offsets the drop point and the expected rectangle can be given in the
        // same coordinates.
        ziel_->Zoomfaktorx = ziel_->Zoomfaktory = 1.0;
        ziel_->Srcoffsetx = ziel_->Srcoffsety = ziel_->Destoffsetx = ziel_->Destoffsety = 0;
        PrvLockGWorld(quelle_->Bildgworld);
        bild_ = Picthandleerzeugenpixmap(quelle_->Bildgworld, 0);
        PrvUnlockGWorld(quelle_->Bildgworld);
        ASSERT_NE(bild_, nullptr);
    }
    void TearDown() override {
        // Null when SetUp stopped early. The fixture owns the picture; the drops only use it.
        if (bild_) KillPicture(PicHandle(bild_));
        Fensterinhaltloeschen(quelle_);
        Fensterinhaltloeschen(ziel_);
        *G_origingParameterPtr = prefs_;
    }
    Parameterrec prefs_;
    Bildrec* quelle_ = nullptr;
    Bildrec* ziel_ = nullptr;
    Handle bild_ = nullptr;
};

TEST_F(PictureDrop, PictureFloatsAtThePoint) {
    struct Fall {
        Point punkt;
        SInt32 breite, hoehe;
        bool mitregion;
        SInt32 links, oben, w, h;
    };
    // A Point names v before h, so {20, 30} gives left 30 and top 20. Size 0, 0 stands for the
    // picture's own 20x10. Of {500, 500} only the corner is pulled in, to the last pixel 99, 79;
    // the size stays 20x10.
    const Fall faelle[] = {
        {{20, 30}, 0, 0, false, 30, 20, 20, 10},
        {{500, 500}, 0, 0, false, 99, 79, 20, 10},  // pulled inside the image
        {{5, 7}, 40, 20, true, 7, 5, 40, 20},       // at a size of its own, shaped
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.punkt.h);
        RgnHandle form = nullptr;
        if (f.mitregion) {
            form = NewRgn();
            // Between OpenRgn and CloseRgn the frame is not drawn but collected as the outline of
            // form.
            OpenRgn();
            const Rect r{0, 0, short(f.hoehe), short(f.breite)};
            FrameOval(&r);
            CloseRgn(form);
        }
        Picteinfuegenanxy(ziel_, bild_, form, f.punkt, f.breite, f.hoehe);
        ASSERT_NE(ziel_->Markierungsgworld, nullptr);
        EXPECT_EQ(ziel_->Markierungsrect.left, f.links);
        EXPECT_EQ(ziel_->Markierungsrect.top, f.oben);
        EXPECT_EQ(ziel_->Markierungsrect.right - ziel_->Markierungsrect.left, f.w);
        EXPECT_EQ(ziel_->Markierungsrect.bottom - ziel_->Markierungsrect.top, f.h);
        EXPECT_EQ(ziel_->Werkzeugcode, 3);
        EXPECT_EQ(ziel_->Markierungrechteckig, !f.mitregion);
        EXPECT_EQ(ziel_->Markierungvorhanden, 1);
        if (form) {
            // EqualRgn compares place as well as shape. The caller still owns form after the drop
            // and disposes of it.
            EXPECT_TRUE(EqualRgn(form, ziel_->Markierungsregion));
            DisposeRgn(form);
        } else {
            // Counts the wrong pixels for one report instead of up to 200. The mask leaves the top
            // byte out of the comparison.
            int falsch = 0;
            for (SInt32 y = 0; y < 10; ++y)
                for (SInt32 x = 0; x < 20; ++x)
                    falsch += (pvtest::Rohwert(ziel_->Markierungsgworld, x, y) & 0xFFFFFF) != Farbe(x, y);
            EXPECT_EQ(falsch, 0);
        }
    }
}

}  // namespace
