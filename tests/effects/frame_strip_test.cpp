// The frames of an animation as one strip (each frame centred in its cell,
// the frame list and the undo levels gone), and the single video effect.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <utility>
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
#include "support/external_tools.h"
#include "support/image_records.h"
#include "support/temp_dir.h"
#include "platform/ui/HeadlessDriver.h"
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

// The border dialog's kinds against ImageMagick: inside (kind 0) covers the
// outer band of the picture, outside (kind 1) adds it all round, and half
// and half (kind 2) adds half the width (rounded down) and paints the whole
// width, so that a border of 11 adds 5 pixels and covers 6. A selection is
// framed along its outline, enlarged by the same amount.
TEST_F(FrameStrip, BorderKindsMatchImageMagick) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    pvtest::TempDir ordner;
    std::mt19937 rng(473);
    const SInt32 w = 31, h = 23;
    std::vector<UInt32> pixel(std::size_t(w * h));
    for (UInt32& p : pixel) p = UInt32(rng()) & 0xFFFFFFu;
    std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    for (UInt32 p : pixel) ppm += {char(p >> 16), char(p >> 8), char(p)};
    const auto quelle = ordner / "quelle.ppm";
    pvtool::Schreiben(quelle, std::vector<UInt8>(ppm.begin(), ppm.end()));
    struct Fall {
        SInt32 art, breite;
        std::vector<std::string> magick;
    };
    const Fall faelle[] = {
        {0, 4, {"-shave", "4x4", "-border", "4"}},
        {1, 6, {"-border", "6"}},
        {2, 11, {"-shave", "6x6", "-border", "11"}},
        {2, 1, {"-shave", "1x1", "-border", "1"}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::to_string(f.art) + " " + std::to_string(f.breite));
        if (bild_) {
            Undofreecomplete(bild_);
            Fensterinhaltloeschen(bild_);
        }
        bild_ = pvtest::Testbild(w, h, 32, [&](SInt32 x, SInt32 y) { return pixel[std::size_t(y * w + x)]; });
        bild_->Vordergrundfarbe = RGBColor{0x1234, 0xABCD, 0x5678};
        bild_->Hintergrundfarbe = RGBColor{0xFFFF, 0, 0};
        G_origingParameterPtr->Editaddborderkind = f.art;
        pv::ui::driver::TypeText(std::to_string(f.breite));
        Addborder(bild_);
        EXPECT_EQ(bild_->Undoanzahl, 1);
        EXPECT_EQ(G_origingParameterPtr->Editaddbordersize, f.breite);
        const auto ziel = ordner / "ziel.rgb";
        std::vector<std::string> befehl{pvtool::kConvert, quelle.string(), "-bordercolor", "#12AB56"};
        befehl.insert(befehl.end(), f.magick.begin(), f.magick.end());
        befehl.push_back("rgb:" + ziel.string());
        ASSERT_TRUE(pvtool::Ausfuehren(befehl));
        const std::vector<UInt8> erwartet = pvtool::Lesen(ziel);
        const SInt32 nw = w + (f.art == 1 ? 2 * f.breite : f.art == 2 ? 2 * (f.breite / 2) : 0);
        const SInt32 nh = h + (nw - w);
        ASSERT_EQ(bild_->Bildbreite, nw);
        ASSERT_EQ(bild_->Bildhoehe, nh);
        ASSERT_EQ(erwartet.size(), std::size_t(nw * nh * 3));
        int falsch = 0;
        for (SInt32 y = 0; y < nh; ++y)
            for (SInt32 x = 0; x < nw; ++x) {
                const UInt32 p = Farbe(x, y);
                const UInt8* e = &erwartet[std::size_t((y * nw + x) * 3)];
                if (p != ((UInt32(e[0]) << 16) | (UInt32(e[1]) << 8) | e[2])) ++falsch;
            }
        EXPECT_EQ(falsch, 0);
    }
}

// Every frame of an animation gets the border, not only the frame shown.
TEST_F(FrameStrip, BorderFramesEveryFrame) {
    for (SInt32 art : {0, 1}) {
        SCOPED_TRACE(art);
        if (bild_) {
            Undofreecomplete(bild_);
            Fensterinhaltloeschen(bild_);
        }
        Film(3, 20, 10);
        bild_->Vordergrundfarbe = RGBColor{0, 0xFFFF, 0};
        G_origingParameterPtr->Editaddborderkind = art;
        pv::ui::driver::TypeText("3");
        Addborder(bild_);
        const SInt32 nw = art == 1 ? 26 : 20, nh = art == 1 ? 16 : 10;
        ASSERT_EQ(bild_->Bildbreite, nw);
        const auto* f = reinterpret_cast<const Filmframeeintrag*>(*bild_->Filmframes);
        for (SInt32 k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            GWorldPtr gw = f[k].Framegworld;
            for (auto [x, y] : {std::pair{0, 0}, {2, 5}, {nw - 1, nh - 1}, {nw - 3, 4}, {10, nh - 2}})
                EXPECT_EQ(pvtest::Rohwert(gw, x, y) & 0xFFFFFF, 0x00FF00u) << x << "," << y;
            EXPECT_EQ(pvtest::Rohwert(gw, 3, 3) & 0xFFFFFF, UInt32(40 * (k + 1)) * 0x010101u);
            EXPECT_EQ(pvtest::Rohwert(gw, nw - 4, nh - 4) & 0xFFFFFF, UInt32(40 * (k + 1)) * 0x010101u);
        }
    }
}

}  // namespace
