// The EPS writer: the run-length code, the document's lines and data
// layout, and Ghostscript's rendering of what we wrote (exact for the two
// hexadecimal methods, above 30 dB for the JPEG variant).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "support/writer_fixture.h"
#include "bridges/PrvGWorld.h"
#include "foundation/Alerts.h"
#include "foundation/Geometry.h"
#include "formats/vector/EpsWriter.h"
#include "prefs/Parameterrec.h"
#include "platform/resources/Resources.h"
#include "records/Bildrec.h"

namespace {

using Bytes = std::vector<UInt8>;

std::string Hex(const Bytes& b) {
    static const char z[] = "0123456789abcdef";
    std::string s;
    for (UInt8 v : b) s += z[v >> 4], s += z[v & 15];
    return s;
}

TEST(EpsRunLength, CodesRunsAndLiterals) {
    struct Fall {
        Bytes werte;
        std::string code;
    };
    Bytes dreihundert(300, 0x41), sieben;
    for (UInt8 v = 0; v < 7; ++v) sieben.push_back(v);
    const std::vector<Fall> faelle = {
        {Bytes(12, 0x41), "f441"},
        {dreihundert, "8041" "8041" "d441"},
        {sieben, "06" "00010203040506"},
        {{1, 1, 2, 2, 2}, "0001" "010102" "0002" "0002"},
        {{5, 5, 5}, "fd05"},
        {{9}, "0009"},
        {{}, ""},
    };
    for (const Fall& f : faelle) {
        Bytes aus;
        pv::eps::Lauflaengenkodieren(f.werte.data(), f.werte.size(), aus);
        EXPECT_EQ(Hex(aus), f.code) << f.werte.size();
    }
}

class EpsWriter : public pvtest::WriterTest {
protected:
    void SetUp() override {
        WriterTest::SetUp();
        G_origingParameterPtr->Saveepsmethod = 0;
        G_origingParameterPtr->Saveepsaddpreview = 0;
        G_origingParameterPtr->Saveepslineending = 2;
        G_origingParameterPtr->Saveepsjpegquality = 2;
    }
    std::string Schreiben(Bildrec* b, const std::string& name) {
        Rect r{};
        PrvGetGWorldBounds(b->Bildgworld, &r);
        EXPECT_TRUE(Epsfeinpacken(b, b->Bildgworld, r.right - r.left, r.bottom - r.top, Spec(name), 1, nullptr));
        const Bytes d = pvtool::Lesen(Pfad(name));
        return std::string(d.begin(), d.end());
    }
    static std::vector<std::string> Zeilen(const std::string& text) {
        std::vector<std::string> z;
        std::size_t a = 0;
        for (std::size_t e; (e = text.find('\n', a)) != std::string::npos; a = e + 1) z.push_back(text.substr(a, e - a));
        return z;
    }
    // Ghostscript's picture of the file at 72 dpi, as 8-bit RGBA.
    Bytes Gerendert(const std::string& name) { return Gerendert(std::vector<std::string>{name}).front(); }
    // The same for several files with one start of Ghostscript, which runs
    // each file in a state of its own (-dEPSCrop sizes each page by its
    // file's box) and writes one page per file, numbered from 1.
    std::vector<Bytes> Gerendert(const std::vector<std::string>& namen) {
        const std::string muster = Pfad("gs-%d.ppm");
        std::vector<std::string> befehl = {"/usr/bin/gs",      "-q",   "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop",
                                           "-sDEVICE=ppmraw", "-r72", "-sOutputFile=" + muster};
        for (const std::string& n : namen) befehl.push_back(Pfad(n));
        EXPECT_TRUE(pvtool::Ausfuehren(befehl));
        std::vector<Bytes> bilder;
        for (std::size_t i = 0; i < namen.size(); ++i) {
            const std::string ppm = Pfad("gs-" + std::to_string(i + 1) + ".ppm");
            bilder.push_back(pvtest::ImageMagickRgba(ppm, box_.Path("work")).rgba);
            std::filesystem::remove(ppm);
        }
        // One page per file, no more.
        EXPECT_FALSE(std::filesystem::exists(Pfad("gs-" + std::to_string(namen.size() + 1) + ".ppm")));
        return bilder;
    }
};

// The lines the Part's cases name: a grey 50 x 3 raster fills three text
// lines of 80 digits and one of 60; the bounding box follows the resolution
// while the image matrix keeps the pixels.
TEST_F(EpsWriter, DocumentLinesAndDataLayout) {
    Bildrec* grau = Behalten(pvtest::Testbild(50, 3, 8, [](SInt32 x, SInt32 y) { return UInt32(x + y); }));
    Graustufenpalettesetzen(grau->Bildpalette, 8, true);
    const std::vector<std::string> z = Zeilen(Schreiben(grau, "grey.eps"));
    ASSERT_GT(z.size(), 20u);
    EXPECT_EQ(z[0], "%!PS-Adobe-3.0 EPSF-3.0");
    EXPECT_EQ(z[2], "%%Title: grey.eps");
    EXPECT_EQ(z[5], "%%BoundingBox: 0 0 50 3");
    const auto bild = std::find(z.begin(), z.end(), "image");
    ASSERT_NE(bild, z.end());
    EXPECT_EQ(*(bild - 1), "{ picstr readstring }");
    EXPECT_EQ(*(bild - 2), "[ 50 0 0 -3 0 3 ]");
    ASSERT_LT(bild + 5, z.end());
    EXPECT_EQ((bild + 1)->size(), 80u);
    EXPECT_EQ((bild + 3)->size(), 80u);
    EXPECT_EQ((bild + 4)->size(), 60u);
    EXPECT_EQ(*(bild + 5), "grestore");
    EXPECT_EQ(z.back(), "%%EOF");

    // 900 x 400 at 144 x 300 dpi; colour palette: three passes.
    Bildrec* farbig = Behalten(pvtest::Testbild(900, 400, 8, [](SInt32 x, SInt32) { return UInt32(x & 1); }));
    farbig->Aufloesungx = 144, farbig->Aufloesungy = 300;
    farbig->Bildpalette[1] = RGBColor{0x1003, 0x2329, 0x753B};
    const std::string text = Schreiben(farbig, "colour.eps");
    EXPECT_NE(text.find("%%BoundingBox: 0 0 450 96\n"), std::string::npos);
    EXPECT_NE(text.find("\n450 96 scale\n"), std::string::npos);
    EXPECT_NE(text.find("\n[ 900 0 0 -400 0 400 ]\n"), std::string::npos);
    EXPECT_NE(text.find("\ntrue 3\ncolorimage\n"), std::string::npos);
    // 300 dpi stored in centimetres (118.11 a cm, 299.9994 dpi) is 300 dpi:
    // 3000 x 300 pixels are 720 x 72 points, not the 722 x 72 of 299 dpi.
    {
        Bildrec* cm = Behalten(pvtest::Testbild(3000, 300, 8, [](SInt32 x, SInt32) { return UInt32(x & 1); }));
        cm->Aufloesungx = cm->Aufloesungy = 118.11 * 2.54;
        EXPECT_NE(Schreiben(cm, "cm.eps").find("%%BoundingBox: 0 0 720 72\n"), std::string::npos);
    }
    // Index 1 in the red, green and blue passes of the first row.
    const std::size_t daten = text.find("colorimage\n") + 11;
    EXPECT_EQ(text.substr(daten + 2, 2), "10");
    const std::string ohne = [&] {
        std::string s;
        for (char c : text.substr(daten)) if (c != '\n') s += c;
        return s;
    }();
    EXPECT_EQ(ohne.substr(900 * 2 + 2, 2), "23");
    EXPECT_EQ(ohne.substr(2 * 900 * 2 + 2, 2), "75");

    // A 1-bit image with white first writes ff for 0, 00 for 1; 16-bit 0x0203
    // is red 0, green 80, blue 18; line ending 3 writes none at all.
    G_origingParameterPtr->Saveepslineending = 3;
    Bildrec* eins = Behalten(pvtest::Testbild(2, 1, 1, [](SInt32 x, SInt32) { return UInt32(x); }, true));
    std::string e = Schreiben(eins, "one.eps");
    EXPECT_EQ(e.find('\n'), std::string::npos);
    EXPECT_EQ(e.find('\r'), std::string::npos);
    EXPECT_NE(e.find("imageff00grestore"), std::string::npos);
    Bildrec* sechzehn = Behalten(pvtest::Testbild(1, 1, 16, [](SInt32, SInt32) { return 0x0203u; }));
    EXPECT_NE(Schreiben(sechzehn, "16.eps").find("colorimage008018grestore"), std::string::npos);

    // A long UTF-8 name is written under that very name.
    std::string lang = "Größe ünd Stücke ";
    while (lang.size() < 230) lang += "lang ";
    lang += ".eps";
    EXPECT_NE(Schreiben(eins, lang).find("%%EOF"), std::string::npos);
    EXPECT_TRUE(pvtest::FileSandbox::Exists(Pfad(lang)));
}

// What Ghostscript draws from our files: the same pixels for both
// hexadecimal methods at every depth; the JPEG variant close to them on
// smooth pictures.
TEST_F(EpsWriter, GhostscriptDrawsThePicture) {
    if (!pvtool::Vorhanden("/usr/bin/gs")) GTEST_SKIP() << "ghostscript is not installed";
    struct Vorlage {
        SInt16 tiefe;
        bool grau;
    };
    auto wert = [](SInt16 tiefe) {
        return [tiefe](SInt32 x, SInt32 y) -> UInt32 {
            switch (tiefe) {
                case 16: return (UInt32(x * 3 + y) & 31) << 10 | (UInt32(x * 7) & 31) << 5 | (UInt32(y * 11 + 1) & 31);
                case 32: return UInt32((x * 40 + y) & 255) << 16 | UInt32((y * 60) & 255) << 8 | UInt32((x * y * 13 + 5) & 255);
                default: return UInt32(x / 3 + y * 5) % (1u << tiefe);
            }
        };
    };
    // Every file is written first and Ghostscript draws them all at once.
    struct Datei {
        std::string name, spur;
        Bytes erwartet;
    };
    std::vector<Datei> dateien;
    for (const Vorlage v : {Vorlage{1, true}, Vorlage{4, false}, Vorlage{8, true}, Vorlage{8, false}, Vorlage{16, false},
                            Vorlage{32, false}}) {
        Bildrec* b = Behalten(pvtest::Testbild(37, 23, v.tiefe, wert(v.tiefe), v.tiefe == 1));
        if (v.grau && v.tiefe > 1) Graustufenpalettesetzen(b->Bildpalette, v.tiefe, false);
        Bytes erwartet = pvtest::Erwartetrgba(b, v.tiefe, 37, 23, wert(v.tiefe), false);
        // 5-bit components become value x 8 (the low bits not replicated).
        if (v.tiefe == 16)
            for (std::size_t i = 0; i < erwartet.size(); ++i)
                if (i % 4 != 3) erwartet[i] &= 0xF8;
        for (SInt32 methode : {0, 1}) {
            const std::string spur =
                std::to_string(v.tiefe) + (v.grau ? " grey" : "") + " method " + std::to_string(methode);
            SCOPED_TRACE(spur);
            G_origingParameterPtr->Saveepsmethod = methode;
            const std::string name = "d" + std::to_string(v.tiefe) + (v.grau ? "g" : "") + std::to_string(methode) + ".eps";
            Schreiben(b, name);
            dateien.push_back({name, spur, erwartet});
        }
    }
    // The JPEG variant on smooth pictures, colour and grey.
    G_origingParameterPtr->Saveepsmethod = 2;
    for (const SInt16 tiefe : {SInt16(32), SInt16(8)}) {
        SCOPED_TRACE(tiefe);
        auto glatt = [tiefe](SInt32 x, SInt32 y) -> UInt32 {
            if (tiefe == 8) return UInt32(x * 3 + y * 2);
            return UInt32(x * 3) << 16 | UInt32(y * 4) << 8 | UInt32(200 - x - y);
        };
        Bildrec* b = Behalten(pvtest::Testbild(64, 48, tiefe, glatt));
        if (tiefe == 8) Graustufenpalettesetzen(b->Bildpalette, 8, false);
        const std::string name = "j" + std::to_string(tiefe) + ".eps";
        const std::string text = Schreiben(b, name);
        EXPECT_NE(text.find(tiefe == 8 ? "%ImageData: 64 48 8 1 0 64 2 } exec\n/"
                                       : "%ImageData: 64 48 8 3 0 192 2 } exec\n/"),
                  std::string::npos);
        EXPECT_NE(text.find(tiefe == 8 ? "\n/DeviceGray setcolorspace\n" : "\n/DeviceRGB setcolorspace\n"),
                  std::string::npos);
        dateien.push_back({name, "JPEG " + std::to_string(tiefe), pvtest::Erwartetrgba(b, tiefe, 64, 48, glatt, false)});
    }
    std::vector<std::string> namen;
    for (const Datei& d : dateien) namen.push_back(d.name);
    const std::vector<Bytes> gerendert = Gerendert(namen);
    for (std::size_t k = 0; k < dateien.size(); ++k) {
        SCOPED_TRACE(dateien[k].spur);
        const Bytes& erwartet = dateien[k].erwartet;
        if (dateien[k].name[0] == 'd') {
            EXPECT_EQ(gerendert[k], erwartet);
            continue;
        }
        const Bytes& jpeg = gerendert[k];
        ASSERT_EQ(jpeg.size(), erwartet.size());
        double quadrate = 0;
        for (std::size_t i = 0; i < jpeg.size(); ++i)
            if (i % 4 != 3) quadrate += std::pow(double(jpeg[i]) - double(erwartet[i]), 2);
        const double mse = quadrate / double(jpeg.size() / 4 * 3);
        EXPECT_GT(mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse), 30.0);
    }
}

// The JPEG data lines hold 62 digits; ">" follows the last digit directly.
TEST_F(EpsWriter, JpegDataLinesAndTheirEnd) {
    G_origingParameterPtr->Saveepsmethod = 2;
    Bildrec* b = Behalten(pvtest::Testbild(9, 4, 32, [](SInt32 x, SInt32 y) { return UInt32(x * 20 + y) << 8; }));
    const std::vector<std::string> z = Zeilen(Schreiben(b, "j.eps"));
    const auto exec = std::find(z.begin(), z.end(), "} exec");
    ASSERT_NE(exec, z.end());
    std::size_t ziffern = 0;
    auto i = exec + 1;
    for (; i < z.end() && i->find('>') == std::string::npos; ++i) {
        EXPECT_EQ(i->size(), 62u);
        ziffern += i->size();
    }
    ASSERT_NE(i, z.end());
    EXPECT_EQ(i->back(), '>');
    ziffern += i->size() - 1;
    Bytes jpeg;
    SInt16 tiefe = 0;
    ASSERT_TRUE(Jpegkomprimieren(b, b->Bildgworld, jpeg, tiefe, 2));
    EXPECT_EQ(tiefe, 32);
    EXPECT_EQ(ziffern, 2 * jpeg.size());
    EXPECT_EQ(*(i + 1), "%%EOF");
}

// The three previews: EPSI lines inside the text (hexadecimal methods
// only), 'PICT' 256 in the resource fork, and a 1-bit TIFF behind the DOS
// binary header that tiffinfo reads and Ghostscript skips.
TEST_F(EpsWriter, Previews) {
    auto schwarz = [](SInt32, SInt32) { return 0u; };  // palette index 0: black in the test palette
    G_origingParameterPtr->Saveepsaddpreview = 1;
    Bildrec* gross = Behalten(pvtest::Testbild(160, 120, 32, schwarz));
    std::vector<std::string> z = Zeilen(Schreiben(gross, "epsi.eps"));
    auto anfang = std::find(z.begin(), z.end(), "%%BeginPreview: 100 75 8 75");
    ASSERT_NE(anfang, z.end());
    EXPECT_EQ(*(anfang - 1), "%%EndComments");
    EXPECT_EQ(*(anfang + 76), "%%EndPreview");
    EXPECT_EQ(*(anfang + 77), "%%BeginProlog");
    EXPECT_EQ((anfang + 1)->size(), 201u);
    EXPECT_EQ((anfang + 1)->substr(0, 7), "%FFFFFF");  // black
    Bildrec* klein = Behalten(pvtest::Testbild(9, 4, 32, schwarz));
    z = Zeilen(Schreiben(klein, "small.eps"));
    EXPECT_NE(std::find(z.begin(), z.end(), "%%BeginPreview: 9 4 8 4"), z.end());
    G_origingParameterPtr->Saveepsmethod = 2;
    EXPECT_EQ(Schreiben(klein, "jpeg.eps").find("%%BeginPreview"), std::string::npos);
    G_origingParameterPtr->Saveepsmethod = 0;

    // 300 x 200 at 144 dpi: 150 x 100 pictures.
    Bildrec* b = Behalten(pvtest::Testbild(300, 200, 32, [](SInt32 x, SInt32) { return x < 150 ? 0u : 0x00FFFFFFu; }));
    b->Aufloesungx = b->Aufloesungy = 144;
    G_origingParameterPtr->Saveepsaddpreview = 2;
    Schreiben(b, "pict.eps");
    FSSpec pict = Spec("pict.eps");
    const ResFileRefNum vorher = CurResFile();
    const ResFileRefNum fork = FSpOpenResFile(&pict, fsRdPerm);
    ASSERT_NE(fork, -1);
    UseResFile(fork);
    Handle h = Get1Resource(FourCC("PICT"), 256);
    ASSERT_NE(h, nullptr);
    const auto* p = reinterpret_cast<const UInt8*>(*h);
    EXPECT_EQ(p[6] << 8 | p[7], 100);  // the frame's bottom
    EXPECT_EQ(p[8] << 8 | p[9], 150);  // and right
    CloseResFile(fork);
    UseResFile(vorher);

    G_origingParameterPtr->Saveepsaddpreview = 0;
    const std::string ohne = Schreiben(b, "dos.eps");
    G_origingParameterPtr->Saveepsaddpreview = 3;
    Schreiben(b, "dos.eps");
    Bytes dos = pvtool::Lesen(Pfad("dos.eps"));
    ASSERT_GT(dos.size(), 30u);
    auto le32 = [&](std::size_t o) {
        return UInt32(dos[o]) | UInt32(dos[o + 1]) << 8 | UInt32(dos[o + 2]) << 16 | UInt32(dos[o + 3]) << 24;
    };
    EXPECT_EQ(le32(0), 0xC6D3D0C5u);
    const UInt32 tifflaenge = le32(24);
    EXPECT_EQ(le32(20), 30u);
    EXPECT_EQ(le32(4), 30 + tifflaenge + tifflaenge % 2);
    EXPECT_EQ(le32(8), UInt32(ohne.size()));
    EXPECT_TRUE(std::string(dos.begin() + std::ptrdiff_t(le32(4)), dos.end()) == ohne);
    pvtool::Schreiben(Pfad("preview.tif"), Bytes(dos.begin() + 30, dos.begin() + 30 + std::ptrdiff_t(tifflaenge)));
    std::string info;
    ASSERT_TRUE(pvtool::Programm({"/usr/bin/tiffinfo", Pfad("preview.tif")}, info));
    EXPECT_NE(info.find("Image Width: 150 Image Length: 100"), std::string::npos) << info;
    EXPECT_NE(info.find("Bits/Sample: 1"), std::string::npos) << info;
    EXPECT_NE(info.find("Resolution: 72, 72"), std::string::npos) << info;
    // A second call changes nothing; Ghostscript still draws the page.
    Epsfaddtiffpreview(b, b->Bildgworld, Spec("dos.eps"), 1);
    EXPECT_EQ(pvtool::Lesen(Pfad("dos.eps")), dos);
    if (pvtool::Vorhanden("/usr/bin/gs")) EXPECT_EQ(Gerendert("dos.eps").size(), std::size_t(150 * 100 * 4));
}

// A resolution that rounds to no dots per inch writes nothing.
TEST_F(EpsWriter, ResolutionRoundingToZeroIsRefused) {
    pv::alerts::AnswerAlertsWith(1);
    Bildrec* b = Behalten(pvtest::Testbild(4, 4, 32, [](SInt32, SInt32) { return 0u; }));
    b->Aufloesungx = 0.4;
    EXPECT_FALSE(Epsfeinpacken(b, b->Bildgworld, 4, 4, Spec("none.eps"), 1, nullptr));
    EXPECT_FALSE(pvtest::FileSandbox::Exists(Pfad("none.eps")));
    EXPECT_EQ(pv::eps::Punktgroesse(900, 144.0), 450);
    EXPECT_EQ(pv::eps::Punktgroesse(10, 0.49), 0);
}

}  // namespace
