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
#include "foundation/file_sandbox.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "processing/PictHandles.h"
#include "reader_messages.h"
#include "support/external_tools.h"
#include "support/open_file.h"
#include "support/rgb_raster.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "windows/PictureRendering.h"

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

// ImageMagick's 32-bit direct pixels give each packed row a two-byte count
// by the bytes of its three component planes, not by its row bytes: widths
// 63 to 66 (row bytes above 250, planes below 201) have one-byte counts,
// 67 and its own 70 x 46 test picture two-byte ones.
TEST_F(PictFiles, DirectPixelsOfEveryCountSize) {
    std::vector<std::string> namen;
    for (int breite : {62, 63, 64, 65, 66, 67}) {
        const std::string name = "direct" + std::to_string(breite) + ".pict";
        Machen({pvtool::kConvert, "-size", std::to_string(breite) + "x12", "gradient:#ff8020-#2060c0", "(", "-size",
                "12x" + std::to_string(breite), "gradient:#000000-#ffffff", "-rotate", "90", ")", "-compose",
                "Multiply", "-composite", "-type", "TrueColor", "PICT:" + Pfad(name)});
        namen.push_back(name);
    }
    Machen({pvtool::kConvert, "rose:", "PICT:" + Pfad("rose.pict")});
    namen.push_back("rose.pict");
    for (const std::string& name : namen) {
        SCOPED_TRACE(name);
        Raster erwartet;
        ASSERT_TRUE(Imagemagick(ordner_ / name, erwartet));
        const Offen o = Oeffnen(name);
        ASSERT_TRUE(o.ok) << o.meldungen;
        EXPECT_EQ(o.meldungen, "");
        EXPECT_EQ(Groesstabweichung(Auslesen(o.bild), erwartet), 0);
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

// "Allow smoothing of pictures": a 32-bit picture is drawn larger and
// averaged down. A 400 x 400 one-pixel checkerboard drawn into a 100 x 100
// frame is then the average of its 4 x 4 blocks, as ImageMagick's box
// scaling gives it (sampled without smoothing: black and white only); a
// picture whose bitmap is drawn at its own size keeps its pixels.
TEST_F(PictFiles, SmoothingAveragesBitmapsDrawnSmallerAndKeepsOthers) {
    Machen({pvtool::kConvert, "-size", "400x400", "pattern:gray50", "-type", "TrueColor", "-depth", "8",
            "PNG24:" + Pfad("schach.png")});
    const Offen schach = Oeffnen("schach.png");
    ASSERT_TRUE(schach.ok) << schach.meldungen;
    ASSERT_EQ(schach.bild->Bildtiefe, 32);
    Handle h = Picthandleerzeugen(schach.bild, 100, 100, false, false, 72, 72, 0, false, false, nullptr, 0, nullptr);
    ASSERT_NE(h, nullptr);
    Bytes datei(512, 0);
    datei.insert(datei.end(), reinterpret_cast<UInt8*>(*h), reinterpret_cast<UInt8*>(*h) + GetHandleSize(h));
    DisposeHandle(h);
    pvtool::Schreiben(ordner_ / "klein.pict", datei);
    Machen({pvtool::kConvert, Pfad("schach.png"), "-scale", "100x100", "-depth", "8", Pfad("gemittelt.ppm")});
    Raster gemittelt;
    ASSERT_TRUE(Imagemagick(ordner_ / "gemittelt.ppm", gemittelt));

    G_origingParameterPtr->Openallowpictsmoothing = 0;
    const Offen hart = Oeffnen("klein.pict");
    ASSERT_TRUE(hart.ok) << hart.meldungen;
    ASSERT_EQ(hart.bild->Bildbreite, 100);
    EXPECT_GT(Groesstabweichung(Auslesen(hart.bild), gemittelt), 100);

    G_origingParameterPtr->Openallowpictsmoothing = 1;
    const Offen glatt = Oeffnen("klein.pict");
    ASSERT_TRUE(glatt.ok) << glatt.meldungen;
    ASSERT_EQ(glatt.bild->Bildbreite, 100);
    ASSERT_EQ(glatt.bild->Bildtiefe, 32);
    EXPECT_LE(Groesstabweichung(Auslesen(glatt.bild), gemittelt), 1);

    Machen({pvtool::kConvert, "rose:", "PICT:" + Pfad("rose.pict")});
    Raster rose;
    ASSERT_TRUE(Imagemagick(ordner_ / "rose.pict", rose));
    G_origingParameterPtr->Openpictalways32bit = 1;
    const Offen o = Oeffnen("rose.pict");
    ASSERT_TRUE(o.ok) << o.meldungen;
    ASSERT_EQ(o.bild->Bildtiefe, 32);
    EXPECT_EQ(Groesstabweichung(Auslesen(o.bild), rose), 0);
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

// A picture file (with its 512-byte header) of one PackBitsRect: an indexed
// pixel map of `tiefe` bits with the colour table given (entry values from
// `werte`, or their positions), or with `pixelmap` off a plain bitmap. Pixel
// (x, y) holds index (3x + y) modulo the number of colours.
struct Tabellenfall {
    const char* name;
    int tiefe;
    bool pixelmap;
    std::vector<UInt32> farben;  // 0xRRGGBB
    UInt16 flags = 0;
    std::vector<UInt16> werte = {};
};
constexpr SInt16 kFallbreite = 37, kFallhoehe = 5;

int Fallindex(const Tabellenfall& f, int x, int y) {
    return (3 * x + y) % (f.pixelmap ? int(f.farben.size()) : 2);
}

// The colour of pixel value `index`: the table entry of that value (of
// that position with the flag 0x8000); black and white in a bitmap.
UInt32 Fallfarbe(const Tabellenfall& f, int index) {
    if (!f.pixelmap) return index ? 0x000000 : 0xFFFFFF;
    for (std::size_t i = 0; i < f.farben.size(); ++i)
        if ((f.werte.empty() || (f.flags & 0x8000) ? int(i) : int(f.werte[i])) == index) return f.farben[i];
    return 0x000000;
}

Bytes Fallpicture(const Tabellenfall& f) {
    Bytes b(512, 0);
    auto w = [&](UInt32 v) { b.push_back(UInt8(v >> 8)), b.push_back(UInt8(v)); };
    auto l = [&](UInt32 v) { w(v >> 16), w(v & 0xFFFF); };
    auto rechteck = [&] { w(0), w(0), w(kFallhoehe), w(kFallbreite); };
    const UInt16 zeilenbytes = UInt16((kFallbreite * f.tiefe + 15) / 16 * 2);
    w(0), rechteck(), w(0x0011), w(0x02FF);
    w(0x0C00), w(0xFFFE), w(0), l(72 << 16), l(72 << 16), rechteck(), l(0);
    w(0x001E), w(0x0001), w(10), rechteck();
    w(0x0098), w(UInt16(zeilenbytes | (f.pixelmap ? 0x8000 : 0))), rechteck();
    if (f.pixelmap) {
        w(0), w(0), l(0), l(72 << 16), l(72 << 16), w(0), w(UInt16(f.tiefe)), w(1), w(UInt16(f.tiefe));
        l(0), l(0), l(0);
        l(0), w(f.flags), w(UInt16(f.farben.size() - 1));
        for (std::size_t i = 0; i < f.farben.size(); ++i) {
            w(f.werte.empty() ? UInt16(i) : f.werte[i]);
            for (int k = 16; k >= 0; k -= 8) w(((f.farben[i] >> k) & 0xFF) * 257);
        }
    }
    rechteck(), rechteck(), w(0);
    for (int y = 0; y < kFallhoehe; ++y) {
        Bytes zeile(zeilenbytes, 0);
        for (int x = 0; x < kFallbreite; ++x) {
            const int bit = x * f.tiefe;
            zeile[bit / 8] |= UInt8(Fallindex(f, x, y) << (8 - f.tiefe - bit % 8));
        }
        if (zeilenbytes >= 8) b.push_back(UInt8(zeilenbytes + 1)), b.push_back(UInt8(zeilenbytes - 1));
        b.insert(b.end(), zeile.begin(), zeile.end());
    }
    if (b.size() & 1) b.push_back(0);
    w(0x00FF);
    return b;
}

// Indexed pixel maps of every depth draw in the colours of their own table,
// as ImageMagick reads them; a plain bitmap is black (1) on white (0).
TEST_F(PictFiles, IndexedPixelMapsUseTheirColourTables) {
    const Tabellenfall faelle[] = {
        {"eins.pict", 1, true, {0x103070, 0xFFFFFF}},
        {"eins-umgekehrt.pict", 1, true, {0xFFFFFF, 0x103070}, 0x8000},
        {"eins-bunt.pict", 1, true, {0xE02010, 0x2040C0}},
        {"zwei.pict", 2, true, {0x103070, 0xFFFFFF, 0xE0A000, 0x00A040}, 0, {3, 0, 2, 1}},
        {"vier.pict", 4, true, {0x103070, 0xFFFFFF, 0xE0A000, 0x00A040, 0x800080}},
        {"acht.pict", 8, true, {0x103070, 0xFFFFFF, 0xE0A000}},
        {"bitmap.pict", 1, false, {}},
    };
    for (const Tabellenfall& f : faelle) {
        SCOPED_TRACE(f.name);
        pvtool::Schreiben(ordner_ / f.name, Fallpicture(f));
        Raster erwartet;
        erwartet.breite = kFallbreite, erwartet.hoehe = kFallhoehe;
        for (int y = 0; y < kFallhoehe; ++y)
            for (int x = 0; x < kFallbreite; ++x) {
                const UInt32 c = Fallfarbe(f, Fallindex(f, x, y));
                erwartet.rgb.insert(erwartet.rgb.end(), {UInt8(c >> 16), UInt8(c >> 8), UInt8(c)});
            }
        // ImageMagick reads plain bitmaps black throughout: it judges the
        // pixel maps only.
        if (f.pixelmap) {
            Raster magick;
            ASSERT_TRUE(Imagemagick(ordner_ / f.name, magick));
            ASSERT_EQ(Groesstabweichung(magick, erwartet), 0);
        }
        const Offen o = Oeffnen(f.name);
        ASSERT_TRUE(o.ok) << o.meldungen;
        EXPECT_LE(o.bild->Bildtiefe, 8);
        EXPECT_EQ(Groesstabweichung(Auslesen(o.bild), erwartet), 0);
    }
}

// A 1-bit pixel map whose table starts with black keeps its colours on
// screen; black and white comes out white first, as every bilevel image of
// the program is.
TEST_F(PictFiles, BlackFirstBilevelTablesKeepTheirColours) {
    const Tabellenfall faelle[] = {
        {"schwarz-weiss.pict", 1, true, {0x000000, 0xFFFFFF}},
        {"schwarz-rot.pict", 1, true, {0x000000, 0xE02010}},
    };
    for (const Tabellenfall& f : faelle) {
        SCOPED_TRACE(f.name);
        pvtool::Schreiben(ordner_ / f.name, Fallpicture(f));
        Raster magick;
        ASSERT_TRUE(Imagemagick(ordner_ / f.name, magick));
        ASSERT_EQ(magick.breite, kFallbreite);
        // Pixel value 0 (black in the file's table) where 3x + y is even.
        EXPECT_EQ(magick.rgb[0] + magick.rgb[1] + magick.rgb[2], 0);
        const Offen o = Oeffnen(f.name);
        ASSERT_TRUE(o.ok) << o.meldungen;
        EXPECT_EQ(Groesstabweichung(Auslesen(o.bild), magick), 0);
        if (f.farben[1] == 0xFFFFFF) {
            ASSERT_EQ(o.bild->Bildtiefe, 1);
            const RGBColor& weiss = o.bild->Bildpalette[0];
            const RGBColor& schwarz = o.bild->Bildpalette[1];
            EXPECT_EQ(weiss.red + weiss.green + weiss.blue, 3 * 0xFFFF);
            EXPECT_EQ(schwarz.red + schwarz.green + schwarz.blue, 0);
        }
    }
}

// A two-colour image of another format written as PICT (a 1-bit pixel map
// with its two colours) keeps them when it is read again.
TEST_F(PictFiles, TwoColourImagesKeepTheirColoursThroughPict) {
    Machen({pvtool::kConvert, Pfad("flach.ppm"), "-fill", "white", "-opaque", "#e0a000", "-colors", "2",
            "GIF:" + Pfad("zwei.gif")});
    const Offen o = Oeffnen("zwei.gif");
    ASSERT_TRUE(o.ok) << o.meldungen;
    ASSERT_EQ(o.bild->Bildtiefe, 1);
    const Raster gelesen = Auslesen(o.bild);
    ASSERT_TRUE(Pictdateischreiben(o.bild, o.bild->Bildgworld, pvtest::FileSandbox::Spec(Pfad("zwei.pict")), 1));
    Raster magick;
    ASSERT_TRUE(Imagemagick(ordner_ / "zwei.pict", magick));
    EXPECT_EQ(Groesstabweichung(magick, gelesen), 0);
    const Offen wieder = Oeffnen("zwei.pict");
    ASSERT_TRUE(wieder.ok) << wieder.meldungen;
    EXPECT_EQ(Groesstabweichung(Auslesen(wieder.bild), gelesen), 0);
}

TEST_F(PictFiles, DataThatIsNoPictureIsRefused) {
    pvtool::Schreiben(ordner_ / "leer.pict", Bytes(600, 0));
    EXPECT_FALSE(Oeffnen("leer.pict").ok);
}

}  // namespace
