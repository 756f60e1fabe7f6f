// Crop to the selection: rectangles inside the image and partly outside it
// judged against ImageMagick's -crop of the same rectangle, at 32 bits and
// indexed, with one undo level that brings the image back; an oval
// selection; alpha channels kept (carried by the selection at 32 bits, a
// buffer of its own below); and a frame animation whose selection misses a
// frame.
#include "effects/CropToSelection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "effects/Undo.h"
#include "foundation/file_sandbox.h"
#include "../processing/imagemagick_colours.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "slideshow/FilmFrames.h"
#include "support/image_records.h"
#include "support/temp_dir.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

// Each test fills an image in memory, places a selection on it with Auswahl, runs Abschneiden and
// reads pixels, size and undo count back from the same record. Bild registers its records in
// bilder_, from which TearDown closes them, while the fixture pins the global parameters and
// undo's free-space check for the test and resets both afterwards. Auswahl has to run between Bild
// and Abschneiden, because it writes the selection fields into the record. Expected pixels come
// from ImageMagick or from the formula that filled the image, moved by the selection's top left
// corner.
class CropToSelection : public ::testing::Test {
protected:
    void SetUp() override {
        // The copy has to precede the assignments below, which overwrite the record shared by the
        // whole program.
        saved_ = *G_origingParameterPtr;
        G_origingParameterPtr->Undomode = 1;
        G_origingParameterPtr->Displayresizeafterscale = 0;
        G_origingParameterPtr->Displayresizeifsmaller = 0;
        pv::undo::SetFreeSpaceCheckForTesting([](SInt16) { return true; });
    }
    void TearDown() override {
        // An ASSERT that ends a test early still gets its images closed here, while the test's
        // settings are in place.
        for (Bildrec*& b : bilder_) Fensterinhaltloeschen(b);
        pv::undo::SetFreeSpaceCheckForTesting(nullptr);
        *G_origingParameterPtr = saved_;
    }
    // wert(x, y) gives the raw pixel value: a palette index up to 8 bits, a colour word at 32.
    template <typename Wert>
    Bildrec* Bild(SInt32 w, SInt32 h, SInt16 tiefe, Wert wert, bool alpha = false) {
        Bildrec* b = pvtest::Testbild(w, h, tiefe, wert, false, alpha);
        if (tiefe <= 8) {
            // The buffer carries the image's colour table, as in a document.
            EXPECT_EQ(PrvNewCTab(b->Bildpalette, &b->Bildfarbtabelle, tiefe), 0);
            PrvDisposeGWorld(&b->Bildgworld);
            EXPECT_EQ(PrvNewGWorld(&b->Bildgworld, w, h, tiefe, b->Bildfarbtabelle), 0);
            // The new buffer lacks the pixels Testbild wrote, so the same function fills it again.
            pvtest::Pixelfuellen(b->Bildgworld, w, h, wert);
        }
        b->Filmtyp = FourCC("    ");
        bilder_.push_back(b);
        return b;
    }
    // Right and bottom are exclusive. The region is built relative to the selection's own corner
    // and Markierungsrect places it in the image: 4, 2, 16, 12 gives a region 12 wide and 10 high
    // at (4, 2).
    static void Auswahl(Bildrec* b, SInt32 l, SInt32 o, SInt32 r, SInt32 u, bool oval = false) {
        b->Markierungsregion = NewRgn();
        const Rect box{0, 0, SInt16(u - o), SInt16(r - l)};
        if (oval) {
            // Between OpenRgn and CloseRgn QuickDraw collects the framed outline instead of
            // drawing it, and CloseRgn stores it in the region allocated above.
            OpenRgn();
            FrameOval(&box);
            CloseRgn(b->Markierungsregion);
        } else {
            RectRgn(b->Markierungsregion, &box);
        }
        PrvSetLongRect(&b->Markierungsrect, l, o, r, u);
        b->Markierungrechteckig = !oval;
        b->Markierungvorhanden = 1;
    }
    pvtest::FileSandbox box_;
    Parameterrec saved_{};
    std::vector<Bildrec*> bilder_;
};

pvtest::Rgbabild Rgba(const Bildrec* b) { return {b->Bildbreite, b->Bildhoehe, pvtest::Rgbapixel(b)}; }

TEST_F(CropToSelection, EqualsImageMagicksCropWithOneUndoLevel) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick missing";
    pvtest::TempDir ordner;
    pvtest::Zufall zufall(33);
    std::vector<UInt32> werte;
    // One list of 24-bit values serves all cases; each masks it to its own depth.
    for (int i = 0; i < 30 * 20; ++i) werte.push_back(UInt32(zufall(1 << 24)));
    struct Fall {
        const char* was;
        SInt16 tiefe;
        SInt32 l, o, r, u;
        // The same rectangle as width x height + left + top: 5, 4, 17, 13 becomes 12x9+5+4.
        const char* geometrie;
    };
    // Where the rectangle leaves the 30 x 20 image only the overlap remains: 20, 12, 40, 30 yields
    // 10 x 8, and -6, -3, 9, 7 yields 9 x 7.
    const Fall faelle[] = {
        {"inside, 32 bits", 32, 5, 4, 17, 13, "12x9+5+4"},
        {"partly outside, 32 bits", 32, 20, 12, 40, 30, "20x18+20+12"},
        {"partly outside to the top left, 8 bits", 8, -6, -3, 9, 7, "15x10-6-3"},
        {"one pixel, 4 bits", 4, 29, 19, 30, 20, "1x1+29+19"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        const UInt32 maske = f.tiefe == 32 ? 0xFFFFFFu : (1u << f.tiefe) - 1;
        Bildrec* b = Bild(30, 20, f.tiefe, [&](SInt32 x, SInt32 y) { return werte[std::size_t(y * 30 + x)] & maske; });
        // Taken before the crop because it is both ImageMagick's input and the picture undo must
        // restore.
        const pvtest::Rgbabild vorher = Rgba(b);
        std::vector<pvtest::Rgb> pixel;
        for (std::size_t i = 0; i < vorher.rgba.size(); i += 4)
            pixel.push_back({vorher.rgba[i], vorher.rgba[i + 1], vorher.rgba[i + 2]});
        const auto datei = ordner / "bild.ppm", ausschnitt = ordner / "ausschnitt.ppm";
        pvtest::PpmSchreiben(datei, 30, 20, pixel);
        // +repage drops the canvas offset that -crop otherwise keeps with the image.
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, datei.string(), "-crop", f.geometrie, "+repage", ausschnitt.string()}));
        const pvtest::Rgbabild soll = pvtest::ImageMagickRgba(ausschnitt, ordner.Path());

        Auswahl(b, f.l, f.o, f.r, f.u);
        Abschneiden(b);
        EXPECT_EQ(pvtest::Abweichung(Rgba(b), soll, false), 0) << b->Bildbreite << " x " << b->Bildhoehe;
        EXPECT_EQ(PrvGetPixelDepth(b->Bildgworld), f.tiefe);
        EXPECT_EQ(b->Markierungsregion, nullptr);
        EXPECT_EQ(b->Markierungsgworld, nullptr);
        EXPECT_EQ(b->Alphagworld, nullptr) << "no alpha channel appears";
        // An ASSERT, since the next line reads the first undo level.
        ASSERT_EQ(b->Undoanzahl, 1);
        EXPECT_EQ(b->Undoebenen[0].undotextnr, 33);
        Aktbildundo(b);
        EXPECT_EQ(pvtest::Abweichung(Rgba(b), vorher), 0) << "undo brings the image back";
    }
}

TEST_F(CropToSelection, OvalSelectionAndAlphaChannels) {
    // 32 bits with an alpha channel and an oval: the bounding rectangle,
    // white outside the oval, the channel cut with the pixels.
    Bildrec* b = Bild(20, 16, 32, [](SInt32 x, SInt32 y) { return UInt32(x * 10) << 16 | UInt32(y * 10); }, true);
    for (SInt32 y = 0; y < 16; ++y)
        for (SInt32 x = 0; x < 20; ++x) pvtest::Rohwertsetzen(b->Alphagworld, x, y, UInt32(x + y * 20));
    Auswahl(b, 4, 2, 16, 12, true);
    Abschneiden(b);
    ASSERT_EQ(b->Bildbreite, 12);
    ASSERT_EQ(b->Bildhoehe, 10);
    ASSERT_NE(b->Alphagworld, nullptr);
    EXPECT_EQ(pvtest::Rohwert(b->Bildgworld, 0, 0) & 0xFFFFFF, 0xFFFFFFu) << "a corner outside the oval is white";
    // Pixel (6, 5) of the cut was (10, 7) in the image: red 10 * 10 = 100, blue 7 * 10 = 70.
    EXPECT_EQ(pvtest::Rohwert(b->Bildgworld, 6, 5) & 0xFFFFFF, UInt32(100) << 16 | 70u) << "the centre";
    EXPECT_EQ(pvtest::Rohwert(b->Alphagworld, 6, 5), UInt32(10 + 7 * 20));

    // 8 bits with a 1-bit alpha buffer of its own: the buffer is cut too.
    Bildrec* i = Bild(10, 10, 8, [](SInt32 x, SInt32) { return UInt32(x); });
    ASSERT_EQ(PrvNewGWorld(&i->Alphagworld, 10, 10, 1, nullptr), 0);
    pvtest::Rohwertsetzen(i->Alphagworld, 7, 6, 1);
    Auswahl(i, 5, 5, 9, 9);
    Abschneiden(i);
    ASSERT_NE(i->Alphagworld, nullptr);
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(i->Alphagworld, &w, &h);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 4);
    // The single set bit moves from (7, 6) to (7 - 5, 6 - 5) = (2, 1).
    EXPECT_EQ(pvtest::Rohwert(i->Alphagworld, 2, 1), 1u);
    EXPECT_EQ(pvtest::Rohwert(i->Alphagworld, 1, 1), 0u);
    EXPECT_EQ(pvtest::Rohwert(i->Bildgworld, 3, 0), 8u);

    // A selection wholly outside the image changes nothing.
    Bildrec* aussen = Bild(5, 5, 32, [](SInt32, SInt32) { return 0u; });
    Auswahl(aussen, 10, 10, 20, 20);
    Abschneiden(aussen);
    EXPECT_EQ(aussen->Bildbreite, 5);
    // A crop that does nothing must not leave an empty undo step behind.
    EXPECT_EQ(aussen->Undoanzahl, 0);
}

TEST_F(CropToSelection, FrameAnimationCutsEveryFrameItMeets) {
    Bildrec* b = Bild(20, 20, 8, [](SInt32 x, SInt32 y) { return UInt32(x + y); });
    b->Filmtyp = FourCC("GIFf");
    Filmframeeintrag frames[2]{};
    frames[0].Framerect = PrvLongRect{0, 0, 20, 20};
    frames[1].Framerect = PrvLongRect{15, 15, 20, 20};  // missed by the selection
    for (Filmframeeintrag& f : frames) {
        f.Frametiefe = 8;
        const SInt32 w = f.Framerect.right - f.Framerect.left, h = f.Framerect.bottom - f.Framerect.top;
        ASSERT_EQ(PrvNewGWorld(&f.Framegworld, w, h, 8, b->Bildfarbtabelle), 0);
        // This formula differs from the image's own x + y, so the checks below can tell frame
        // pixels from the original ones.
        pvtest::Pixelfuellen(f.Framegworld, w, h, [](SInt32 x, SInt32 y) { return UInt32(x * 3 + y); });
    }
    GWorldPtr unberuehrt = frames[1].Framegworld;
    // The handle holds a copy of the array, with the same buffer pointers; from here on the
    // handle's entries count.
    ASSERT_EQ(PtrToHand(frames, &b->Filmframes, sizeof frames), noErr);
    b->Filmframeanzahl = 2;
    // Saves a level beforehand, so that the zero below shows the crop discarding existing undo as
    // well.
    Bildretten(b, 14, 2, true);
    ASSERT_EQ(b->Undoanzahl, 1);
    Auswahl(b, 2, 3, 12, 10);
    Abschneiden(b);
    EXPECT_EQ(b->Undoanzahl, 0) << "the frame crop cannot be undone";
    EXPECT_EQ(b->Bildbreite, 10);
    EXPECT_EQ(b->Bildhoehe, 7);
    // Frame 0 is shown before the cut: the image holds its pixels (x * 3 + y).
    EXPECT_EQ(b->Filmaktuellesframe, 0);
    // Source pixel (2, 3) is 9 in the frame but was 5 in the image.
    EXPECT_EQ(pvtest::Rohwert(b->Bildgworld, 0, 0), UInt32(2 * 3 + 3));
    EXPECT_EQ(pvtest::Rohwert(b->Bildgworld, 4, 2), UInt32(6 * 3 + 5));
    // Dereferenced after the crop, because a handle's block may move when memory is allocated.
    auto* f = reinterpret_cast<Filmframeeintrag*>(*b->Filmframes);
    EXPECT_EQ(f[0].Framerect.right, 10);
    EXPECT_EQ(f[0].Framerect.bottom, 7);
    EXPECT_EQ(pvtest::Rohwert(f[0].Framegworld, 1, 1), UInt32(3 * 3 + 4));
    // The same pointer shows that the missed frame kept its buffer; its left edge also stays at 15
    // instead of shifting by 2.
    EXPECT_EQ(f[1].Framegworld, unberuehrt);
    EXPECT_EQ(f[1].Framerect.left, 15);
    for (SInt32 i = 0; i < 2; ++i) PrvDisposeGWorld(&f[i].Framegworld);
    DisposeHandle(b->Filmframes);
    // Cleared so that closing the record in TearDown finds no frames already released here.
    b->Filmframes = nullptr;
    b->Filmframeanzahl = 0;
}

}  // namespace
