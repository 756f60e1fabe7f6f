// Cut-out pictures on backgrounds (batch code -1): the placement rules as a
// table, and whole runs judged by ImageMagick: the object of a TIFF's
// clipping path "frei", and of a companion document's outline, composed onto
// the background as convert composes it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "batch/CutOuts.h"
#include "batch_run_support.h"
#include "cut_out_settings.h"
#include "fileio/FileIO.h"
#include "formats/tiffjpeg/TiffWriting.h"
#include "foundation/Aliases.h"
#include "foundation/UpperCalls.h"
#include "prefs/FolderRecord.h"
#include "prefs/SettingsRecords.h"
#include "records/LoadOptions.h"

namespace pvtest {
namespace {

using pv::batch::Freistellerrechteck;
using pv::batch::Freistellerseiten;

TEST(CutOutPlacement, FitsCentresAndFollowsTheEdgesTheObjectTouches) {
    struct Fall {
        const char* was;
        Freistellerrechteck a;
        Freistellerseiten seiten;
        SInt32 w, h;
        Freistellerrechteck c;
    };
    const Fall faelle[] = {
        {"small object: centred, not enlarged", {10, 20, 70, 80}, {}, 200, 150, {45, 70, 105, 130}},
        {"large object: shrunk to fit", {0, 0, 400, 200}, {}, 100, 100, {0, 25, 100, 75}},
        {"top and left: into the top left corner", {0, 0, 60, 60}, {true, true, false, false}, 200, 150, {0, 0, 60, 60}},
        {"top and bottom: the bottom wins", {0, 0, 60, 60}, {true, false, true, false}, 200, 150, {90, 70, 150, 130}},
        {"right only", {0, 0, 60, 60}, {false, false, false, true}, 200, 150, {45, 140, 105, 200}},
        {"three edges: covers the target", {0, 0, 100, 100}, {true, true, true, false}, 200, 150, {-25, 0, 175, 200}},
        {"four edges, odd leftover halved towards zero", {0, 0, 50, 100}, {true, true, true, true}, 101, 100,
         {0, -49, 100, 151}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        const Freistellerrechteck c = pv::batch::Freistellerplatz(f.a, f.seiten, f.w, f.h);
        EXPECT_EQ((std::vector<int>{c.top, c.left, c.bottom, c.right}),
                  (std::vector<int>{f.c.top, f.c.left, f.c.bottom, f.c.right}));
    }
    // The background: the largest centred rectangle of the target's shape.
    const Freistellerrechteck b = pv::batch::Hintergrundausschnitt(400, 300, 600, 800);
    EXPECT_EQ((std::vector<int>{b.top, b.left, b.bottom, b.right}), (std::vector<int>{0, 87, 300, 312}));
}

TEST(CutOutNames, CompanionsAreSkippedAndResultsNamedAfterPathAndSize) {
    EXPECT_TRUE(pv::batch::Istbegleitname("Chair_01"));
    EXPECT_TRUE(pv::batch::Istbegleitname("Chair frei01"));
    EXPECT_FALSE(pv::batch::Istbegleitname("Chair01.tif"));
    EXPECT_FALSE(pv::batch::Istbegleitname("Chair.eps"));
    EXPECT_EQ(pv::batch::Freistellerendung("Chair.eps"), "EPS");
    EXPECT_EQ(pv::batch::Freistellerendung(".hidden"), "");
    EXPECT_EQ(pv::batch::Freistellerendung("Chair"), "");
    EXPECT_EQ(pv::batch::Freistellername("Chair.tif", "frei", "_M"), "Chair_frei_M.jpg");
    EXPECT_EQ(pv::batch::Freistellername("Chair", "frei", ""), "Chair_frei.jpg");
}

class CutOuts : public BatchRunFixture {
protected:
    void SetUp() override {
        BatchRunFixture::SetUp();
        sicher_ = std::make_unique<FreistellereinstellungenSicher>();
        if (const char* d = std::getenv("XDG_DESKTOP_DIR")) desktop_ = d;
        schreibtisch = box.Path("desktop");
        FileSandbox::Mkdir(schreibtisch);
        setenv("XDG_DESKTOP_DIR", schreibtisch.c_str(), 1);

        Parameterrec& p = *G_origingParameterPtr;
        p.Savetiffpathes = 1;
        p.Bscalequality = 100;
        p.Bscalemoebelmodus = 0;
        const SInt32 groessen[8] = {200, 150, 150, 200, 150, 150, 400, 300};
        SInt32* felder[8] = {&p.Bscale0, &p.Bscale1, &p.Bscale2, &p.Bscale3,
                             &p.Bscale4, &p.Bscale5, &p.Bscale6, &p.Bscale7};
        for (int i = 0; i < 8; ++i) *felder[i] = groessen[i];
        const char* namen[4] = {"_A", "_B", "_C", "_D"};
        for (int i = 0; i < 4; ++i) G_prefstrptr->str[116 + i] = Str255(namen[i]);

        // A green landscape and a yellow portrait background, each with a
        // darker band so that a misplaced crop shows.
        Machen(box.Path("quer.png"), {"-size", "200x150", "xc:#208020", "-fill", "#104010", "-draw",
                                      "rectangle 0,0 199,9"});
        Machen(box.Path("hoch.png"), {"-size", "150x200", "xc:#e0e020"});
        ASSERT_EQ(Newaliasfuerfile(FileSandbox::Spec(box.Path("quer.png")), G_folderptr->Backgroundlandscape), noErr);
        ASSERT_EQ(Newaliasfuerfile(FileSandbox::Spec(box.Path("hoch.png")), G_folderptr->Backgroundportrait), noErr);
        Machen(box.Path("dok.png"), {"-size", "100x80", "gradient:red-blue", "-depth", "8"});
    }
    void TearDown() override {
        sicher_.reset();
        if (desktop_.empty()) unsetenv("XDG_DESKTOP_DIR");
        else setenv("XDG_DESKTOP_DIR", desktop_.c_str(), 1);
        BatchRunFixture::TearDown();
    }

    // Saves dok.png as a TIFF with one rectangular clipping path of that
    // name, given as fractions of the image's height and width.
    void Tiffmitpfad(const std::string& pfad, const char* pfadname, double oben, double links, double unten,
                     double rechts) {
        Bildrec* b = nullptr;
        ASSERT_TRUE(Bildladen(1, b, true, FileSandbox::Spec(box.Path("dok.png")), false, kOeffnenmodusbatch, false,
                              false, 0, 0, false, nullptr, nullptr));
        const double ecken[4][2] = {{oben, links}, {oben, rechts}, {unten, rechts}, {unten, links}};
        Handle daten = NewHandleClear(5 * 26);
        auto Fest = [](UInt8* z, double wert) {
            const UInt32 v = UInt32(std::lround(wert * (1 << 24)));
            z[0] = UInt8(v >> 24), z[1] = UInt8(v >> 16), z[2] = UInt8(v >> 8), z[3] = UInt8(v);
        };
        reinterpret_cast<UInt8*>(*daten)[3] = 4;  // a closed subpath of four knots
        for (int k = 0; k < 4; ++k) {
            UInt8* r = reinterpret_cast<UInt8*>(*daten) + 26 * (k + 1);
            r[1] = 2;
            for (int p = 0; p < 3; ++p) {
                Fest(r + 2 + 8 * p, ecken[k][0]);
                Fest(r + 6 + 8 * p, ecken[k][1]);
            }
        }
        const std::size_t n = std::strlen(pfadname);
        b->Pfadanzahl = 1;
        b->Pfade[0].name = NewHandle(Size(n + 1));
        reinterpret_cast<UInt8*>(*b->Pfade[0].name)[0] = UInt8(n);
        std::memcpy(*b->Pfade[0].name + 1, pfadname, n);
        b->Pfade[0].daten = daten;
        b->Pfade[0].groesse = 5 * 26;
        b->Pfade[0].id = 2000;
        FileSandbox::Write(pfad, "");
        EXPECT_TRUE(Tiffeinpacken(b, b->Bildgworld, b->Bildbreite, b->Bildhoehe, FileSandbox::Spec(pfad), 72, 72, 1,
                                  nullptr));
        pv::services::Fensterinhaltloeschen(b);
    }

    // Pixels of `a` that differ from `b` by more than 10 per cent.
    static long Abweichend(const std::string& a, const std::string& b) {
        // compare writes the count to standard error.
        std::string aus;
        Programm({"/bin/sh", "-c", "/usr/bin/compare -metric AE -fuzz 10% '" + a + "' '" + b + "' null: 2>&1"}, aus);
        return std::strtol(aus.c_str(), nullptr, 10);
    }
    static std::string Punkt(const std::string& datei, int x, int y) {
        std::string aus;
        Programm({kConvert, datei, "-format", "%[pixel:p{" + std::to_string(x) + "," + std::to_string(y) + "}]", "info:"},
                 aus);
        return aus;
    }
    static std::string Groesse(const std::string& pfad) {
        std::string aus;
        Programm({"/usr/bin/identify", "-format", "%wx%h", pfad}, aus);
        return aus;
    }
    std::string Fehlerdatei() {
        std::ifstream in(schreibtisch + "/Pixvane Batch Errors.txt", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string schreibtisch;

private:
    std::unique_ptr<FreistellereinstellungenSicher> sicher_;
    std::string desktop_;
};

TEST_F(CutOuts, PathFreiIsComposedOntoTheBackgroundAsImageMagickComposesIt) {
    if (!pvtool::AlleVorhanden({"/usr/bin/compare"})) GTEST_SKIP() << "ImageMagick missing";
    // The path: columns 30 to 70, rows 20 to 60 of 100 x 80.
    Tiffmitpfad(quelle + "/Stuhl.tif", "frei", 0.25, 0.3, 0.75, 0.7);
    Datei(quelle + "/Stuhl.tif");
    Laufen(-1, kPosJpeg);

    EXPECT_EQ(FileSandbox::List(ziel), (std::vector<std::string>{"Stuhl_frei_A.jpg", "Stuhl_frei_B.jpg",
                                                                 "Stuhl_frei_C.jpg", "Stuhl_frei_D.jpg"}));
    EXPECT_EQ(Format(ziel + "/Stuhl_frei_A.jpg"), "JPEG");
    // The object box widened by 10 pixels: 60 x 60 from (20, 10), centred in
    // 200 x 150 at (70, 45); the path's inside is 10 pixels in from its edges.
    const std::string erwartet = box.Path("erwartet.png");
    std::string aus;
    ASSERT_TRUE(Programm({kConvert, box.Path("quer.png"), "(", box.Path("dok.png"), "-crop", "60x60+20+10", "+repage",
                          "(", "-size", "60x60", "xc:black", "-fill", "white", "-draw", "rectangle 10,10 49,49", ")",
                          "-alpha", "off", "-compose", "CopyOpacity", "-composite", ")", "-compose", "Over",
                          "-geometry", "+70+45", "-composite", erwartet},
                         aus));
    // Only the path's anti-aliased edge may differ beyond JPEG noise.
    EXPECT_LE(Abweichend(ziel + "/Stuhl_frei_A.jpg", erwartet), 170);
    // Portrait and square targets take the second background; 400 x 300 the
    // first, scaled up (its dark band now 20 rows high).
    EXPECT_EQ(Groesse(ziel + "/Stuhl_frei_B.jpg"), "150x200");
    EXPECT_EQ(Groesse(ziel + "/Stuhl_frei_D.jpg"), "400x300");
    auto Nahe = [](const std::string& farbe, int r, int g, int b) {
        int x = 0, y = 0, z = 0;
        return std::sscanf(farbe.c_str(), "srgb(%d,%d,%d)", &x, &y, &z) == 3 && std::abs(x - r) < 12 &&
               std::abs(y - g) < 12 && std::abs(z - b) < 12;
    };
    EXPECT_TRUE(Nahe(Punkt(ziel + "/Stuhl_frei_B.jpg", 3, 3), 0xe0, 0xe0, 0x20)) << Punkt(ziel + "/Stuhl_frei_B.jpg", 3, 3);
    EXPECT_TRUE(Nahe(Punkt(ziel + "/Stuhl_frei_C.jpg", 3, 3), 0xe0, 0xe0, 0x20));
    EXPECT_TRUE(Nahe(Punkt(ziel + "/Stuhl_frei_D.jpg", 3, 15), 0x10, 0x40, 0x10));
    EXPECT_TRUE(Nahe(Punkt(ziel + "/Stuhl_frei_D.jpg", 3, 25), 0x20, 0x80, 0x20));
    EXPECT_TRUE(Fehlerdatei().empty()) << Fehlerdatei();
}

TEST_F(CutOuts, CompanionOutlineCutsADocumentWithoutExtensionAndMissingPathsAreReported) {
    if (!pvtool::AlleVorhanden({"/usr/bin/compare"})) GTEST_SKIP() << "ImageMagick missing";
    G_origingParameterPtr->Bscale2 = 0;  // sizes 1 to 3 left out: only 200 x 150
    G_origingParameterPtr->Bscale4 = 0;
    G_origingParameterPtr->Bscale6 = 0;
    // "Tisch" is a PNG without extension; its companion outlines a disc.
    std::filesystem::copy_file(box.Path("dok.png"), quelle + "/Tisch");
    Machen(box.Path("umriss.png"), {"-size", "100x80", "xc:white", "-fill", "black", "-draw", "circle 50,40 50,10"});
    std::filesystem::copy_file(box.Path("umriss.png"), quelle + "/Tisch_01");
    // A TIFF whose only path has another name.
    Tiffmitpfad(quelle + "/Lampe.tif", "Umriss", 0.25, 0.3, 0.75, 0.7);
    FileSandbox::Write(quelle + "/kaputt.tif", "not a picture");
    Datei(quelle + "/Tisch");
    Datei(quelle + "/Tisch_01");
    Datei(quelle + "/Lampe.tif");
    Datei(quelle + "/kaputt.tif");
    Laufen(-1, kPosJpeg);
    EXPECT_EQ(FileSandbox::List(ziel), (std::vector<std::string>{"Tisch_frei_A.jpg"}));
    // The whole document, centred at (50, 35), through the disc.
    const std::string erwartet = box.Path("erwartet.png");
    std::string aus;
    ASSERT_TRUE(Programm({kConvert, box.Path("quer.png"), "(", box.Path("dok.png"), "(", box.Path("umriss.png"),
                          "-negate", ")", "-alpha", "off", "-compose", "CopyOpacity", "-composite", ")", "-compose",
                          "Over", "-geometry", "+50+35", "-composite", erwartet},
                         aus));
    // The outline keeps only its white outside: the grey of ImageMagick's
    // anti-aliased disc edge (some 190 pixels round) counts as inside.
    EXPECT_LE(Abweichend(ziel + "/Tisch_frei_A.jpg", erwartet), 400);
    const std::string fehler = Fehlerdatei();
    EXPECT_NE(fehler.find("Dokument enthält keinen Pfad \"frei\""), std::string::npos) << fehler;
    EXPECT_NE(fehler.find("Lampe.tif"), std::string::npos) << fehler;
    EXPECT_NE(fehler.find("Dokument konnte nicht gelesen werden."), std::string::npos) << fehler;
}

TEST_F(CutOuts, FurnitureModeShowsTheWholePictureOnWhite) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Bscalemoebelmodus = 1;
    p.Bscale2 = 0;
    p.Bscale4 = 0;
    p.Bscale6 = 0;
    Tiffmitpfad(quelle + "/Sofa.tif", "frei", 0.25, 0.3, 0.75, 0.7);
    Datei(quelle + "/Sofa.tif");
    Laufen(-1, kPosJpeg);
    ASSERT_EQ(FileSandbox::List(ziel), (std::vector<std::string>{"Sofa_frei_A.jpg"}));
    // White where the background was; the document's left column (pure red
    // at the top) 20 pixels left of the placed box, unmasked.
    EXPECT_EQ(Punkt(ziel + "/Sofa_frei_A.jpg", 2, 2), "srgb(255,255,255)");
    int r = 0, g = 0, b = 0;
    ASSERT_EQ(std::sscanf(Punkt(ziel + "/Sofa_frei_A.jpg", 52, 37).c_str(), "srgb(%d,%d,%d)", &r, &g, &b), 3);
    EXPECT_GT(r, 200);
    EXPECT_LT(b, 60);
}

// A path whose knots all lie in one column, or in one row, encloses
// nothing: its pictures are still written, one per size.
TEST_F(CutOuts, APathOfOneColumnOrRowStillGivesItsPictures) {
    Tiffmitpfad(quelle + "/Latte.tif", "frei", 0.5, 0.3, 0.5, 0.7);
    Tiffmitpfad(quelle + "/Stab.tif", "frei", 0.25, 0.5, 0.75, 0.5);
    Datei(quelle + "/Latte.tif");
    Datei(quelle + "/Stab.tif");
    Laufen(-1, kPosJpeg);
    EXPECT_EQ(FileSandbox::List(ziel),
              (std::vector<std::string>{"Latte_frei_A.jpg", "Latte_frei_B.jpg", "Latte_frei_C.jpg", "Latte_frei_D.jpg",
                                        "Stab_frei_A.jpg", "Stab_frei_B.jpg", "Stab_frei_C.jpg", "Stab_frei_D.jpg"}));
}

}  // namespace
}  // namespace pvtest
