// The image calculator: its operations on real pictures against
// ImageMagick's composition of the same two files (add, subtract, multiply,
// lighten, darken) and `-fx` (and, or, divide, factor and offset), grey
// images giving a grey result, a second image of another size scaled to the
// first, negative offsets, and the dialog making a new window from the
// settings.
#include "effects/ImageCalculator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvPixelLoops.h"
#include "foundation/NewImage.h"
#include "foundation/dialog_test_support.h"
#include "foundation/file_sandbox.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"
#include "support/image_records.h"
#include "support/image_windows.h"
#include "support/open_file.h"
#include "support/settings_state.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "windows/CloseImage.h"
#include "windows/NewImage.h"

namespace {

using pvtest::Fixturbild;

std::vector<UInt8> Rgb(const Bildrec* b) { return pvtest::Rgbbytes(b); }

std::vector<UInt8> Rgb(const pvtest::Rgbabild& b) {
    std::vector<UInt8> v;
    for (std::size_t i = 0; i + 3 < b.rgba.size(); i += 4) v.insert(v.end(), {b.rgba[i], b.rgba[i + 1], b.rgba[i + 2]});
    return v;
}

int GroessterAbstand(const std::vector<UInt8>& a, const std::vector<UInt8>& b) {
    if (a.size() != b.size()) return 1000;
    int d = 0;
    for (std::size_t i = 0; i < a.size(); ++i) d = std::max(d, std::abs(int(a[i]) - int(b[i])));
    return d;
}

class ImageCalculator : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void TearDown() override {
        for (Bildrec*& b : bilder_) Fensterinhaltloeschen(b);
    }
    Bildrec* Laden(const char* name) {
        pvtest::Geoeffnet o = pvtest::Stilloeffnen(Fixturbild(name));
        EXPECT_TRUE(o.ok) << name;
        if (o.bild) bilder_.push_back(o.bild);
        return o.bild;
    }
    Bildrec* Rechnen(Bildrec* a, Bildrec* b, SInt32 modus, double faktor = 1, double offset = 0) {
        Bildrec* r = Doimagecalculator(a, b, modus, faktor, offset, Str255("Ergebnis"));
        if (r) bilder_.push_back(r);
        return r;
    }
    // ImageMagick's result of the arguments between the two files.
    std::vector<UInt8> Magick(const std::vector<std::string>& argumente) {
        const auto aus = ordner_ / ("im" + std::to_string(++zaehler_) + ".png");
        std::vector<std::string> a{pvtool::kConvert};
        a.insert(a.end(), argumente.begin(), argumente.end());
        a.push_back(aus.string());
        EXPECT_TRUE(pvtool::Ausfuehren(a));
        return Rgb(pvtest::ImageMagickRgba(aus, ordner_.Path()));
    }
    std::vector<Bildrec*> bilder_;
    pvtest::TempDir ordner_;
    int zaehler_ = 0;
};

// Two 17 x 13 colour pictures combined as ImageMagick combines them. The
// calculator's factor is held in thousandths, so multiply with 1/255 uses
// 0.004: at most p·q·(0.004 - 1/255) ≤ 5.1 levels above ImageMagick's p·q/255.
TEST_F(ImageCalculator, ColourOperationsEqualImageMagick) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick missing";
    const std::string pa = Fixturbild("rgb8.png"), pb = Fixturbild("interlaced.png");
    Bildrec* a = Laden("rgb8.png");
    Bildrec* b = Laden("interlaced.png");
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->Bildtiefe, 32);
    // The operands as read are ImageMagick's pixels.
    ASSERT_EQ(Rgb(a), Magick({pa}));
    ASSERT_EQ(Rgb(b), Magick({pb}));
    struct Fall {
        SInt32 modus;
        double faktor, offset;
        std::vector<std::string> magick;
        int toleranz;
    };
    const Fall faelle[] = {
        {kPrvCalcAdd, 1, 0, {pa, pb, "-compose", "plus", "-composite"}, 0},
        {kPrvCalcSubtract, 1, 0, {pa, pb, "-compose", "minus_src", "-composite"}, 0},
        {kPrvCalcMultiply, 1.0 / 255, 0, {pa, pb, "-compose", "multiply", "-composite"}, 6},
        {kPrvCalcLighter, 1, 0, {pa, pb, "-compose", "lighten", "-composite"}, 0},
        {kPrvCalcDarker, 1, 0, {pa, pb, "-compose", "darken", "-composite"}, 0},
        {kPrvCalcSecond, 1, 0, {pb}, 0},
        // Bitwise and integer operations with factor and offset, as -fx
        // computes them on the 0-255 values (in floating point: the quotient
        // is nudged up by 1e-6 before it is cut to an integer).
        {kPrvCalcAnd, 1, 0, {pa, pb, "-fx", "(round(u*255) & round(v*255))/255"}, 0},
        {kPrvCalcOr, 0.5, 20, {pa, pb, "-fx", "min(255,floor((round(u*255) | round(v*255))*0.5+20))/255"}, 0},
        {kPrvCalcDivide, 100, 0,
         {pa, pb, "-fx", "aa=floor(u*255+0.5);bb=floor(v*255+0.5);(bb==0 ? min(255,aa*100) : min(255,floor(aa*100/bb+1e-6)))/255"}, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << "operation " << f.modus);
        Bildrec* r = Rechnen(a, b, f.modus, f.faktor, f.offset);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->Bildtiefe, 32);
        EXPECT_EQ(r->Bildbreite, 17);
        EXPECT_EQ(r->Bildhoehe, 13);
        const std::vector<UInt8> soll = Magick(f.magick);
        EXPECT_LE(GroessterAbstand(Rgb(r), soll), f.toleranz);
    }
    // The sources are left as they were.
    EXPECT_EQ(Rgb(a), Magick({pa}));
}

// Two grey pictures give an 8-bit grey result; adding them clamps at 255.
TEST_F(ImageCalculator, GreyImagesGiveAGreyResult) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick missing";
    const std::string grau = Fixturbild("gray8.png");
    Bildrec* a = Laden("gray8.png");
    ASSERT_NE(a, nullptr);
    ASSERT_LE(a->Bildtiefe, 8);
    Bildrec* r = Rechnen(a, a, kPrvCalcAdd);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Bildtiefe, 8);
    EXPECT_EQ(PrvGetPixelDepth(r->Bildgworld), 8);
    EXPECT_EQ(Rgb(r), Magick({grau, grau, "-compose", "plus", "-composite"}));
    // A grey and a colour image: 32 bits.
    Bildrec* farbig = Laden("rgb8.png");
    Bildrec* gemischt = Rechnen(farbig, a, kPrvCalcSecond);
    ASSERT_NE(gemischt, nullptr);
    EXPECT_EQ(gemischt->Bildtiefe, 32);
    EXPECT_EQ(gemischt->Bildbreite, farbig->Bildbreite);
}

// Hand-made cases: a negative offset larger than the value gives 0, a
// subtraction below zero gives offset / 1000, and the second image of
// another size is scaled to the first (nearest pixel) before combining.
TEST_F(ImageCalculator, OffsetsAndScaling) {
    auto einfarbig = [&](SInt32 w, SInt32 h, auto wert) {
        Bildrec* b = pvtest::Testbild(w, h, 32, wert);
        bilder_.push_back(b);
        return b;
    };
    Bildrec* a = einfarbig(4, 2, [](SInt32, SInt32) { return 0x00644B32u; });  // 100, 75, 50
    Bildrec* b = einfarbig(4, 2, [](SInt32, SInt32) { return 0x00C81E0Au; });  // 200, 30, 10
    Bildrec* r = Rechnen(a, b, kPrvCalcAdd, 1, -250);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Rgb(r)[0], 50);  // 300 - 250
    EXPECT_EQ(Rgb(r)[1], 0);   // 105 - 250 held at 0, never 255
    r = Rechnen(a, b, kPrvCalcSubtract, 1, 12);
    EXPECT_EQ(Rgb(r)[0], 12);  // 100 < 200: the offset alone
    EXPECT_EQ(Rgb(r)[1], 57);  // 75 - 30 + 12
    // A 2 x 2 second image of four colours over a 4 x 2 first image.
    const UInt32 vier[] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x00FFFFFFu};
    Bildrec* klein = einfarbig(2, 2, [&](SInt32 x, SInt32 y) { return vier[y * 2 + x]; });
    r = Rechnen(a, klein, kPrvCalcSecond);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Bildbreite, 4);
    EXPECT_EQ(r->Bildhoehe, 2);
    const std::vector<UInt8> soll = {255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0,
                                     0, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255, 255};
    EXPECT_EQ(Rgb(r), soll);
    // A 16-bit second image: each 5-bit channel widened to 8 bits as
    // c << 3 | c >> 2 (31 to 255, 16 to 132, 17 to 140, 1 to 8).
    const UInt32 fuenf[] = {31u << 10 | 16u, 1u << 10 | 17u << 5 | 31u};
    Bildrec* hoch = pvtest::Testbild(2, 1, 16, [&](SInt32 x, SInt32) { return fuenf[x]; });
    bilder_.push_back(hoch);
    Bildrec* zwei = einfarbig(2, 1, [](SInt32, SInt32) { return 0x00101010u; });
    r = Rechnen(zwei, hoch, kPrvCalcSecond);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Rgb(r), (std::vector<UInt8>{255, 0, 132, 8, 140, 255}));
    EXPECT_EQ(Rechnertausendstel(0.0025), 3);
    EXPECT_EQ(Rechnertausendstel(-0.0025), -3);
    EXPECT_EQ(Rechnertausendstel(1e12), 2147483647);
}

// The command: OK takes the remembered operation, factor, offset and name
// and opens the result as a new window; the two images are the first two
// windows of the window list.
class ImageCalculatorDialog : public pvtest::ImageWindowsTest {
protected:
    void SetUp() override {
        ImageWindowsTest::SetUp();
        savedName_ = G_prefstrptr->str[kPrefstrRechnername];
    }
    void TearDown() override {
        G_prefstrptr->str[kPrefstrRechnername] = savedName_;
        ImageWindowsTest::TearDown();
    }
    Bildrec* Fenster(UInt32 farbe, const char* name) {
        Bildrec* b = nullptr;
        Initbildptr(b);
        Initfuerneuesbild(b);
        b->Bildbreite = 6, b->Bildhoehe = 4, b->Bildtiefe = 32;
        EXPECT_EQ(PrvNewGWorld(&b->Bildgworld, 6, 4, 32, nullptr), 0);
        pvtest::Pixelfuellen(b->Bildgworld, 6, 4, [=](SInt32, SInt32) { return farbe; });
        b->Dateispec.name = Str63(name);
        EXPECT_TRUE(Neuesbild(b, true, 0, false, false, 0, 0, kOeffnenmodusnormal, false, false));
        return b;
    }
    Str255 savedName_;
};

TEST_F(ImageCalculatorDialog, OkMakesTheResultWindow) {
    Fenster(0x00102030u, "erstes");
    Fenster(0x00010203u, "zweites");
    Parameterrec& p = *G_origingParameterPtr;
    p.Editmathmode = kPrvCalcLighter;
    p.Editmathmultiply = 2;
    p.Editmathadd = 1;
    G_prefstrptr->str[kPrefstrRechnername] = Str255("Summe");
    Imagecalculator();
    Bildrec* r = nullptr;
    for (Bildrec* b = G_anfbildptr->Naechstes; b; b = b->Naechstes)
        if (b->Dateispec.name == "Summe") r = b;
    ASSERT_NE(r, nullptr);
    EXPECT_NE(r->Bildfenster, nullptr);
    EXPECT_EQ(r->Bildbreite, 6);
    const std::vector<UInt8> px = Rgb(r);
    // max(0x10, 0x01) × 2 + 1 and so on, whichever window is first: the
    // operation popup kept the lighter of the two.
    EXPECT_EQ(px[0], 0x10 * 2 + 1);
    EXPECT_EQ(px[1], 0x20 * 2 + 1);
    EXPECT_EQ(px[2], 0x30 * 2 + 1);
    EXPECT_EQ(p.Editmathmode, kPrvCalcLighter);
    EXPECT_DOUBLE_EQ(p.Editmathmultiply, 2);
    EXPECT_EQ(G_prefstrptr->str[kPrefstrRechnername], "Summe");
}

}  // namespace
