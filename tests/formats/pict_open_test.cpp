// PICT files opened through the open routine against ImageMagick's decode of
// the same file: pictures of ppmtopict and ImageMagick, with and without the
// 512-byte file header, and data that is no picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "fileio/FileIO.h"
#include "foundation/PictHandles.h"
#include "foundation/PictureRendering.h"
#include "foundation/file_sandbox.h"
#include "prefs/Parameterrec.h"
#include "reader_messages.h"
#include "support/external_tools.h"
#include "support/open_file.h"
#include "support/rgb_raster.h"
#include "windows/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;

const char* const kPpmtopict = "/usr/bin/ppmtopict";

using pvtest::Auslesen;
using pvtest::Groesstabweichung;
using pvtest::Raster;

bool Imagemagick(const fs::path& datei, Raster& r) {
    std::string ppm;
    return pvtool::Ausfuehren({pvtool::kConvert, datei.string(), "-depth", "8", "ppm:-"}, &ppm) &&
           pvtest::Ppmlesen(ppm, r);
}

class PictFiles : public testing::Test {
protected:
    void SetUp() override {
        if (!pvtool::Vorhanden(pvtool::kConvert) || !pvtool::Vorhanden(kPpmtopict))
            GTEST_SKIP() << "ImageMagick or netpbm is not installed";
        gespeichert_ = *G_origingParameterPtr;
        G_origingParameterPtr->Miscverboseconsole = 0;
        ordner_ = box_.Path("work");
        Machen({pvtool::kConvert, "-size", "40x24", "gradient:#ff8020-#2060c0", "-depth", "8", Pfad("rgb.ppm")});
        Machen({pvtool::kConvert, "-size", "33x10", "xc:white", "-fill", "#103070", "-draw", "rectangle 3,2 20,8",
                "-fill", "#e0a000", "-draw", "rectangle 15,4 30,9", "-depth", "8", Pfad("flach.ppm")});
    }
    void TearDown() override {
        for (Bildrec* b : bilder_) Fensterinhaltloeschen(b);
        if (!IsSkipped()) *G_origingParameterPtr = gespeichert_;
    }

    std::string Pfad(const std::string& name) const { return (ordner_ / name).string(); }
    void Machen(const std::vector<std::string>& argumente, const std::string& ausgabe = {}) {
        ASSERT_TRUE(pvtool::Ausfuehren(argumente, ausgabe)) << argumente.front() << " " << argumente.back();
    }

    using Offen = pvtest::Geoeffnet;
    // The open routine as the command line calls it (recognition by content,
    // batch mode, no window).
    Offen Oeffnen(const std::string& name) {
        pvtest::Geoeffnet o = pvtest::Stilloeffnen(Pfad(name));
        if (o.ok && o.bild) bilder_.push_back(o.bild);
        return o;
    }

    pvtest::FileSandbox box_;
    fs::path ordner_;
    Parameterrec gespeichert_;
    std::vector<Bildrec*> bilder_;
};

TEST_F(PictFiles, PicturesOfOtherWritersOpenWithTheirPixels) {
    Machen({kPpmtopict, Pfad("flach.ppm")}, Pfad("netpbm.pict"));
    Machen({pvtool::kConvert, Pfad("rgb.ppm"), "PICT:" + Pfad("magick.pict")});
    Machen({pvtool::kConvert, Pfad("flach.ppm"), "-type", "Palette", "PICT:" + Pfad("palette.pict")});
    Machen({pvtool::kConvert, Pfad("flach.ppm"), "-monochrome", "PICT:" + Pfad("mono.pict")});
    Machen({pvtool::kConvert, Pfad("rgb.ppm"), "-colorspace", "Gray", "-type", "Grayscale", "-depth", "8",
            "PICT:" + Pfad("grau.pict")});
    // The same picture without the file header, under the short extension.
    const Bytes d = pvtool::Lesen(ordner_ / "magick.pict");
    pvtool::Schreiben(ordner_ / "ohnekopf.pct", Bytes(d.begin() + 512, d.end()));
    for (const char* name : {"netpbm.pict", "magick.pict", "palette.pict", "mono.pict", "grau.pict", "ohnekopf.pct"}) {
        SCOPED_TRACE(name);
        Raster erwartet;
        ASSERT_TRUE(Imagemagick(ordner_ / (std::string(name) == "ohnekopf.pct" ? "magick.pict" : name), erwartet));
        const Offen o = Oeffnen(name);
        ASSERT_TRUE(o.ok) << o.meldungen;
        EXPECT_EQ(o.meldungen, "");
        EXPECT_EQ(o.bild->Formatcode, FourCC("PICT"));
        EXPECT_EQ(Groesstabweichung(Auslesen(o.bild), erwartet), 0);
        if (o.bild->Bildtiefe <= 8) {
            // White first in a bilevel or grey palette.
            const RGBColor& c = o.bild->Bildpalette[0];
            if (std::string(name) == "mono.pict" || std::string(name) == "grau.pict") {
                EXPECT_EQ(c.red + c.green + c.blue, 3 * 0xFFFF) << o.bild->Bildtiefe;
            }
        }
    }
}

TEST_F(PictFiles, AlwaysThirtyTwoBitsMakesIndexedPicturesDirect) {
    Machen({kPpmtopict, Pfad("flach.ppm")}, Pfad("netpbm.pict"));
    G_origingParameterPtr->Openpictalways32bit = 1;
    const Offen o = Oeffnen("netpbm.pict");
    ASSERT_TRUE(o.ok) << o.meldungen;
    EXPECT_EQ(o.bild->Bildtiefe, 32);
    Raster erwartet;
    ASSERT_TRUE(Imagemagick(ordner_ / "netpbm.pict", erwartet));
    EXPECT_EQ(Groesstabweichung(Auslesen(o.bild), erwartet), 0);
}

TEST(PictCheck, HeaderRules) {
    // size, frame (top, left, bottom, right), version word
    auto bild = [](SInt16 groesse, Rect r, UInt16 kennung, std::size_t laenge) {
        Bytes d(laenge, 0);
        const SInt16 w[] = {groesse, r.top, r.left, r.bottom, r.right, SInt16(kennung)};
        for (int i = 0; i < 6; ++i) d[2 * i] = UInt8(UInt16(w[i]) >> 8), d[2 * i + 1] = UInt8(w[i]);
        return d;
    };
    struct Fall {
        Bytes d;
        OSType typ;
        bool gut;
    };
    const Fall faelle[] = {
        {bild(30, {0, 0, 10, 20}, 0x1101, 30), 0, true},
        {bild(31, {0, 0, 10, 20}, 0x1101, 30), 0, false},       // version 1: size word must match
        {bild(0, {0, 0, 10, 20}, 0x0011, 30), 0, true},
        {bild(0, {0, 0, 10, 20}, 0x1234, 30), 0, false},        // no version word
        {bild(0, {0, 0, 10, 20}, 0x1234, 30), FourCC("PICT"), true},
        {bild(0, {0, 0, 0, 20}, 0x0011, 30), 0, false},         // empty frame
        {bild(0, {-1, 0, 10, 20}, 0x0011, 30), 0, false},       // negative coordinate
        {bild(0, {0, 0, 10, 20}, 0x0011, 14), 0, false},        // too short
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(Pictpruefen(f.d.data(), SInt32(f.d.size()), 0, f.typ), f.gut);
}

// Pictures we write read back the same in ImageMagick and in this program.
TEST_F(PictFiles, WrittenPicturesReadBackEverywhere) {
    Machen({pvtool::kConvert, Pfad("rgb.ppm"), "PICT:" + Pfad("magick.pict")});
    Machen({kPpmtopict, Pfad("flach.ppm")}, Pfad("netpbm.pict"));
    for (const char* name : {"magick.pict", "netpbm.pict"}) {
        SCOPED_TRACE(name);
        const Offen o = Oeffnen(name);
        ASSERT_TRUE(o.ok) << o.meldungen;
        const Raster gelesen = Auslesen(o.bild);
        ASSERT_TRUE(Pictdateischreiben(o.bild, o.bild->Bildgworld, pvtest::FileSandbox::Spec(Pfad("neu.pict")), 1));
        Raster magick;
        ASSERT_TRUE(Imagemagick(ordner_ / "neu.pict", magick));
        EXPECT_EQ(Groesstabweichung(magick, gelesen), 0);
        const Offen wieder = Oeffnen("neu.pict");
        ASSERT_TRUE(wieder.ok) << wieder.meldungen;
        EXPECT_EQ(wieder.bild->Bildtiefe, o.bild->Bildtiefe);
        EXPECT_EQ(Groesstabweichung(Auslesen(wieder.bild), gelesen), 0);
    }
}

TEST_F(PictFiles, DataThatIsNoPictureIsRefused) {
    pvtool::Schreiben(ordner_ / "leer.pict", Bytes(600, 0));
    EXPECT_FALSE(Oeffnen("leer.pict").ok);
}

}  // namespace
