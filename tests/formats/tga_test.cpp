// TGA reading and writing: files made by ImageMagick and netpbm in every
// variant they write, decoded against ImageMagick's own decoding; 15- and
// 16-bit and colour-mapped files built by hand; damaged files; and what our
// writer makes, decoded identically by ImageMagick and by our reader.
#include "formats/core/Tga.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "../platform/graphics/image_test_support.h"
#include "bridges/PrvGWorld.h"
#include "foundation/Geometry.h"
#include "formats/core/LaterCoreReaders.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/prefs_test_support.h"
#include "reader_messages.h"
#include "support/command_line_convert.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "support/temp_dir.h"
#include "support/writer_fixture.h"
#include "records/Bildrec.h"
#include "shell/Startup.h"
#include "support/test_paths.h"
#include "windows/CloseImage.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;
using pvtool::kConvert;
using pvtool::Vorhanden;

void Put16(Bytes& b, UInt32 v) {
    b.push_back(UInt8(v));
    b.push_back(UInt8(v >> 8));
}

// An 18-byte header.
Bytes Kopf(UInt8 typ, UInt8 tiefe, UInt16 breite, UInt16 hoehe, UInt8 beschreibung = 0, UInt8 kartentyp = 0,
           UInt16 erster = 0, UInt16 laenge = 0, UInt8 eintrag = 0, UInt8 idlaenge = 0) {
    Bytes b = {idlaenge, kartentyp, typ};
    Put16(b, erster);
    Put16(b, laenge);
    b.push_back(eintrag);
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, breite);
    Put16(b, hoehe);
    b.push_back(tiefe);
    b.push_back(beschreibung);
    return b;
}

struct Gelesen {
    Bildrec* bild = nullptr;
    bool ok = false;
    explicit Gelesen(const Bytes& datei, const char* name = "test.tga") {
        pvtest::Dateiblock block(datei);
        Initbildptr(bild);
        ok = Tgaauspacken(bild, block.block, block.laenge, Str63(name), 1, nullptr);
    }
    ~Gelesen() { Fensterinhaltloeschen(bild); }
    pvtest::Rgbabild Bild() const {
        pvtest::Rgbabild b;
        b.breite = bild->Bildbreite;
        b.hoehe = bild->Bildhoehe;
        b.rgba = pvtest::Rgbapixel(bild);
        return b;
    }
};

// A test picture with runs and changing neighbours, as a PAM file (alpha
// when asked).
void Pamschreiben(const fs::path& pfad, int breite, int hoehe, bool alpha) {
    std::string kopf = "P7\nWIDTH " + std::to_string(breite) + "\nHEIGHT " + std::to_string(hoehe) +
                       "\nDEPTH " + (alpha ? "4" : "3") + "\nMAXVAL 255\nTUPLTYPE " +
                       (alpha ? "RGB_ALPHA" : "RGB") + "\nENDHDR\n";
    Bytes b(kopf.begin(), kopf.end());
    for (int y = 0; y < hoehe; ++y)
        for (int x = 0; x < breite; ++x) {
            const bool lauf = x < breite / 2;
            b.push_back(UInt8(lauf ? (y * 40) & 255 : (x * 53 + y * 7) & 255));
            b.push_back(UInt8(lauf ? 200 : (x * 11) & 255));
            b.push_back(UInt8(lauf ? 30 : (y * 90 + x) & 255));
            if (alpha) b.push_back(UInt8(x == 0 ? 255 : (x * 30 + y) & 255));
        }
    pvtool::Schreiben(pfad, b);
}

// ImageMagick's decoding with the rows in the order the header gives them:
// ImageMagick keeps the stored order and only records the origin, so the
// judge applies it (as netpbm's tgatoppm does).
pvtest::Rgbabild ImageMagick(const fs::path& datei, const fs::path& ordner) {
    pvtest::Rgbabild b;
    const fs::path roh = ordner / "im.rgba", mass = ordner / "im.size";
    if (!pvtool::Ausfuehren({kConvert, datei.string(), "-auto-orient", "-print", "%w %h", "-depth", "8",
                             "rgba:" + roh.string()},
                            mass.string()))
        return b;
    std::ifstream in(mass);
    in >> b.breite >> b.hoehe;
    b.rgba = pvtool::Lesen(roh);
    return b;
}

class TgaFiles : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Vorhanden(kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    }
    pvtest::TempDir ordner_;
};

struct Variante {
    const char* name;
    bool alpha;
    std::vector<std::string> argumente;  // for convert; a first "netpbm" runs ppmtotga instead
    UInt8 typ, tiefe, lage;  // lage: descriptor bits 5 (top row first) and 4 (right pixel first)
};

TEST_F(TgaFiles, VariantsOfImageMagickAndNetpbmDecodeLikeImageMagick) {
    const Variante varianten[] = {
        {"raw24", false, {"-compress", "None"}, 2, 24, 0},
        {"rle24", false, {"-compress", "RLE"}, 10, 24, 0},
        {"raw24top", false, {"-orient", "TopLeft", "-compress", "None"}, 2, 24, 0x20},
        {"rle24top", false, {"-orient", "TopLeft", "-compress", "RLE"}, 10, 24, 0x20},
        {"raw24right", false, {"-orient", "BottomRight", "-compress", "None"}, 2, 24, 0x10},
        {"rle24topright", false, {"-orient", "TopRight", "-compress", "RLE"}, 10, 24, 0x30},
        {"rgba-rle-topright", true, {"-orient", "TopRight", "-compress", "RLE"}, 10, 32, 0x30},
        {"grey-right", false, {"-type", "Grayscale", "-orient", "BottomRight", "-compress", "None"}, 3, 8, 0x10},
        {"palette-rle-topright", false, {"-type", "Palette", "-orient", "TopRight", "-compress", "RLE"}, 9, 8, 0x30},
        {"palette", false, {"-type", "Palette", "-compress", "None"}, 1, 8, 0},
        {"palette-rle", false, {"-type", "Palette", "-compress", "RLE"}, 9, 8, 0},
        {"grey", false, {"-type", "Grayscale", "-compress", "None"}, 3, 8, 0},
        {"grey-rle", false, {"-type", "Grayscale", "-compress", "RLE"}, 11, 8, 0},
        {"rgba", true, {"-compress", "None"}, 2, 32, 0},
        {"rgba-rle", true, {"-compress", "RLE"}, 10, 32, 0},
        {"netpbm-rgb", false, {"netpbm", "-rgb", "-norle"}, 2, 24, 0},
        {"netpbm-rle", false, {"netpbm", "-rgb"}, 10, 24, 0},
        {"netpbm-grey", false, {"netpbm", "-mono"}, 11, 8, 0},
    };
    for (const Variante& v : varianten) {
        SCOPED_TRACE(v.name);
        const fs::path quelle = ordner_.Path() / (std::string(v.name) + ".pam");
        const fs::path ziel = ordner_.Path() / (std::string(v.name) + ".tga");
        Pamschreiben(quelle, 150, 9, v.alpha);
        if (v.argumente.front() == std::string("netpbm")) {
            const fs::path ppm = ordner_.Path() / (std::string(v.name) + ".ppm");
            ASSERT_TRUE(pvtool::Ausfuehren({kConvert, quelle.string(), ppm.string()}));
            std::vector<std::string> a = {"/usr/bin/ppmtotga"};
            a.insert(a.end(), v.argumente.begin() + 1, v.argumente.end());
            a.push_back(ppm.string());
            if (!Vorhanden("/usr/bin/ppmtotga")) continue;
            ASSERT_TRUE(pvtool::Ausfuehren(a, ziel.string()));
        } else {
            std::vector<std::string> a = {kConvert, quelle.string()};
            a.insert(a.end(), v.argumente.begin(), v.argumente.end());
            a.push_back(ziel.string());
            ASSERT_TRUE(pvtool::Ausfuehren(a));
        }
        const Bytes datei = pvtool::Lesen(ziel);
        ASSERT_GE(datei.size(), 18u);
        // The tool made the variant this row is about.
        ASSERT_EQ(datei[2], v.typ);
        ASSERT_EQ(datei[16], v.tiefe);
        ASSERT_EQ(datei[17] & 0x30, v.lage);
        Gelesen g(datei);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildtiefe, v.tiefe == 8 ? 8 : 32);
        EXPECT_EQ(g.bild->Formatcode, FourCC("TPIC"));
        EXPECT_EQ(pvtest::Abweichung(g.Bild(), ImageMagick(ziel, ordner_.Path())), 0);
        EXPECT_EQ(g.bild->Alphagworld != nullptr, v.alpha);
    }
}

// GIMP's TGA files: a top-down file carries the height in its y origin
// (the origin fields only inform), and a grey picture with transparency is
// stored as 16-bit grey (grey byte, alpha byte, 8 alpha bits). Each opens
// as exactly the picture GIMP was given (a PNG, decoded by ImageMagick),
// alpha included; netpbm's tgatoppm judges the colour files too (it reads
// 16-bit grey as 5-bit colour, and ImageMagick and GraphicsMagick misread
// or refuse it, so the source alone judges those). One GIMP run makes them
// all; its TGA exporter needs an X display (xvfb-run) and takes the origin
// only from its remembered settings.
TEST_F(TgaFiles, GimpFilesOpenAsThePicturesGimpWasGiven) {
    const char* const kGimp = "/usr/bin/gimp";
    const char* const kXvfb = "/usr/bin/xvfb-run";
    if (!Vorhanden(kGimp) || !Vorhanden(kXvfb)) GTEST_SKIP() << "gimp or xvfb-run missing";
    struct Fall {
        const char* name;
        int kanaele;  // of the source: 2 grey and alpha, 3 RGB, 4 RGBA
        int rle, unten;  // GIMP's settings: run-length encoding, bottom-left origin
        UInt8 typ, tiefe, beschreibung;
    };
    const Fall faelle[] = {
        {"grey-alpha-top", 2, 0, 0, 3, 16, 0x28},
        {"grey-alpha-rle-top", 2, 1, 0, 11, 16, 0x28},
        {"grey-alpha-rle-bottom", 2, 1, 1, 11, 16, 0x08},
        {"rgba-rle-top", 4, 1, 0, 10, 32, 0x28},
        {"rgb-top", 3, 0, 0, 2, 24, 0x20},
    };
    const fs::path profil = ordner_.Path() / "gimp", module = profil / "plug-ins", skripte = profil / "scripts";
    const fs::path gimpModule = "/usr/lib/gimp/2.0/plug-ins", gimpSkripte = "/usr/share/gimp/2.0/scripts";
    std::vector<std::string> befehl{"/usr/bin/env", "HOME=" + ordner_.Path().string()};
    // A profile with only the plug-ins called: GIMP starts without querying
    // the others.
    if (fs::is_directory(gimpModule) && fs::is_directory(gimpSkripte)) {
        fs::create_directories(module);
        fs::create_directories(skripte);
        for (const char* m : {"file-tga", "file-png", "script-fu"}) fs::create_directory_symlink(gimpModule / m, module / m);
        for (const auto& e : fs::directory_iterator(gimpSkripte))
            if (e.path().extension() == ".init") fs::create_symlink(e.path(), skripte / e.path().filename());
        const std::string gimprc = "(plug-in-path \"" + module.string() + "\")\n(script-fu-path \"" +
                                   skripte.string() + "\")\n";
        pvtool::Schreiben(profil / "gimprc", Bytes(gimprc.begin(), gimprc.end()));
        befehl.push_back("GIMP2_DIRECTORY=" + profil.string());
    }
    befehl.insert(befehl.end(), {kXvfb, "-a", kGimp, "-i", "-d", "-f"});
    pvtest::ProcessOptions optionen;
    optionen.out = pvtest::Stream::Capture();
    optionen.err = pvtest::Stream::Capture();
    std::vector<fs::path> quellen;
    for (const Fall& f : faelle) {
        // The source: a PAM of the test picture, grey and alpha made from it
        // for two channels, as the PNG GIMP loads.
        const fs::path pam = ordner_.Path() / (std::string(f.name) + ".pam"),
                       png = ordner_.Path() / (std::string(f.name) + ".png");
        Pamschreiben(pam, 61, 23, f.kanaele == 4);
        std::vector<std::string> wandel = {kConvert, pam.string()};
        if (f.kanaele == 2) wandel.insert(wandel.end(), {"-alpha", "set", "-channel", "A", "-fx", "(i*7+j*5)%256/255",
                                                         "+channel", "-colorspace", "Gray"});
        wandel.push_back(png.string());
        ASSERT_TRUE(pvtool::Ausfuehren(wandel));
        quellen.push_back(png);
        const std::string aus = (ordner_.Path() / (std::string(f.name) + ".tga")).string();
        const std::string daten = "#(" + std::to_string(f.rle) + " 0 0 0 " + std::to_string(f.unten) + " 0 0 0)";
        befehl.push_back("-b");
        befehl.push_back("(let* ((image (car (gimp-file-load RUN-NONINTERACTIVE \"" + png.string() + "\" \"" +
                         png.string() + "\"))) (drawable (car (gimp-image-get-active-layer image)))) "
                         "(gimp-procedural-db-set-data \"file-tga-save\" 8 " + daten + ") "
                         "(file-tga-save RUN-WITH-LAST-VALS image drawable \"" + aus + "\" \"" + aus + "\" " +
                         std::to_string(f.rle) + " " + std::to_string(f.unten) + "))");
        optionen.judgeInputs.push_back(png.string());
        optionen.judgeOutputs.push_back(aus);
    }
    befehl.push_back("-b");
    befehl.push_back("(gimp-quit 0)");
    optionen.judgeScratch.push_back(ordner_.Path().string());
    const pvtest::ProcessResult gimp = pvtest::RunProcess(befehl, optionen);
    for (std::size_t i = 0; i < std::size(faelle); ++i) {
        const Fall& f = faelle[i];
        SCOPED_TRACE(f.name);
        const fs::path tga = ordner_.Path() / (std::string(f.name) + ".tga");
        const Bytes datei = pvtool::Lesen(tga);
        ASSERT_GE(datei.size(), 18u) << gimp.out << gimp.err;
        // GIMP wrote the variant this row is about.
        ASSERT_EQ(datei[2], f.typ);
        ASSERT_EQ(datei[16], f.tiefe);
        ASSERT_EQ(datei[17], f.beschreibung);
        ASSERT_EQ(datei[10] | datei[11] << 8, f.unten ? 0 : 23);
        Gelesen g(datei);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Alphagworld != nullptr, f.kanaele != 3);
        const pvtest::Rgbabild quelle = ImageMagick(quellen[i], ordner_.Path());
        EXPECT_EQ(pvtest::Abweichung(g.Bild(), quelle), 0);
        if (f.kanaele == 2 || !Vorhanden("/usr/bin/tgatoppm")) continue;
        const fs::path ppm = ordner_.Path() / (std::string(f.name) + "-netpbm.ppm");
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/tgatoppm", tga.string()}, ppm.string()));
        EXPECT_EQ(pvtest::Abweichung(g.Bild(), ImageMagick(ppm, ordner_.Path()), false), 0);
    }
}

// Files cut off inside their pixel data, uncompressed or run-length
// encoded, which ImageMagick and netpbm refuse: the reader refuses them or
// keeps the rows it has and says so.
TEST_F(TgaFiles, FilesCutInsideTheirPixelsAreRefusedOrReported) {
    struct Fall {
        const char* name;
        std::vector<std::string> argumente;  // for convert
        bool alpha;
    };
    const Fall faelle[] = {
        {"raw24", {"-compress", "None"}, false},
        {"rle24", {"-compress", "RLE"}, false},
        {"rle32-top", {"-orient", "TopLeft", "-compress", "RLE"}, true},
        {"palette-rle", {"-type", "Palette", "-compress", "RLE"}, false},
        {"grey", {"-type", "Grayscale", "-compress", "None"}, false},
    };
    for (const Fall& f : faelle) {
        const fs::path quelle = ordner_.Path() / (std::string(f.name) + ".pam");
        const fs::path ganz = ordner_.Path() / (std::string(f.name) + ".tga");
        Pamschreiben(quelle, 150, 9, f.alpha);
        std::vector<std::string> a = {kConvert, quelle.string()};
        a.insert(a.end(), f.argumente.begin(), f.argumente.end());
        a.push_back(ganz.string());
        ASSERT_TRUE(pvtool::Ausfuehren(a));
        const Bytes datei = pvtool::Lesen(ganz);
        ASSERT_GT(datei.size(), 18u + 3 * 256 + 100);
        const std::size_t kopf = 18 + (datei[1] ? std::size_t(datei[5] | datei[6] << 8) * datei[7] / 8 : 0);
        // Cut after a few pixel bytes, in the middle, and one byte short.
        for (const std::size_t laenge : {kopf + 40, (kopf + datei.size()) / 2, datei.size() - 1}) {
            SCOPED_TRACE(std::string(f.name) + " cut to " + std::to_string(laenge));
            const Bytes kurz(datei.begin(), datei.begin() + std::ptrdiff_t(laenge));
            const fs::path pfad = ordner_.Path() / "cut.tga", png = ordner_.Path() / "cut.png";
            pvtool::Schreiben(pfad, kurz);
            fs::remove(png);
            EXPECT_FALSE(pvtool::Ausfuehren({kConvert, pfad.string(), png.string()}) && fs::exists(png))
                << "ImageMagick reads it";
            if (Vorhanden("/usr/bin/tgatoppm"))
                EXPECT_FALSE(pvtool::Ausfuehren({"/usr/bin/tgatoppm", pfad.string()}, (ordner_.Path() / "cut.ppm").string()))
                    << "netpbm reads it";
            pvtest::Messages meldungen;
            Gelesen g(kurz, "cut.tga");
            if (g.ok) EXPECT_NE(meldungen.Text().find(pvtest::Message(107, "cut.tga")), std::string::npos);
        }
    }
}

// A file of 15- or 16-bit pixels or of a colour map of 16-bit entries
// (types 1 and 9), 40 x 6, with runs for equal neighbours and raw packets
// otherwise across rows when run-length encoded (types 9 and 10).
struct Handfall {
    const char* name;
    UInt8 typ, tiefe, oben;
    UInt8 eintrag = 16;  // the colour map's entry size
};
constexpr int kHandbreite = 40, kHandhoehe = 6;
Bytes Handdatei(const Handfall& f) {
    const bool karte = f.typ == 1 || f.typ == 9;
    Bytes b = karte ? Kopf(f.typ, 8, kHandbreite, kHandhoehe, f.oben, 1, 0, 32, f.eintrag)
                    : Kopf(f.typ, f.tiefe, kHandbreite, kHandhoehe, f.oben);
    for (UInt32 i = 0; karte && i < 32; ++i) {
        if (f.eintrag == 16) {
            Put16(b, (i << 10) | ((31 - i) << 5) | ((i * 7) & 31));
            continue;
        }
        // Blue, green, red (and an alpha byte the reader skips).
        b.insert(b.end(), {UInt8(i * 8), UInt8(255 - i * 5), UInt8((i * 57) & 255)});
        if (f.eintrag == 32) b.push_back(UInt8(0x80 + i));
    }
    std::vector<UInt32> werte;
    for (int y = 0; y < kHandhoehe; ++y)
        for (int x = 0; x < kHandbreite; ++x)
            werte.push_back(karte ? UInt32(x < 20 ? y : (x * 3 + y) % 32)
                                  : (x < 20 ? UInt32(y * 1000 + 5) : UInt32(x * 811 + y * 97)) & 0x7FFF);
    auto pixel = [&](UInt32 w) { karte ? b.push_back(UInt8(w)) : Put16(b, w); };
    if (f.typ >= 9) {
        std::size_t i = 0;
        while (i < werte.size()) {
            std::size_t n = 1;
            while (i + n < werte.size() && n < 128 && werte[i + n] == werte[i]) ++n;
            if (n >= 2) {
                b.push_back(UInt8(127 + n));
                pixel(werte[i]);
            } else {
                b.push_back(0);
                pixel(werte[i]);
            }
            i += n;
        }
    } else {
        for (UInt32 w : werte) pixel(w);
    }
    return b;
}
const Handfall kHandfaelle[] = {{"16raw", 2, 16, 0},
                                {"16rle", 10, 16, 0x20},
                                {"15raw", 2, 15, 0x20},
                                {"map16", 1, 8, 0},
                                {"map16rle", 9, 8, 0x20},
                                {"map24", 1, 8, 0x20, 24},
                                {"map32", 1, 8, 0, 32},
                                {"map32rle", 9, 8, 0x20, 32}};

// 15- and 16-bit pixels and colour maps of 16-, 24- and 32-bit entries, both origins:
// ImageMagick's decoding of the same bytes judges them (colour only: it
// reads the attribute bit as opacity). Five-bit components differ by at
// most 1: ImageMagick scales them by 255 / 31, the reader repeats their top
// bits below them (c * 8 + c / 4). The pixels keep their depth: 16 bits
// (8 through the colour map), and our writer stores them as they came.
TEST_F(TgaFiles, SixteenBitPixelsAndColourMapsDecodeLikeImageMagick) {
    const Parameterrec gesichert = *G_origingParameterPtr;
    for (const Handfall& f : kHandfaelle) {
        SCOPED_TRACE(f.name);
        const bool karte = f.typ == 1 || f.typ == 9;
        const Bytes b = Handdatei(f);
        const fs::path ziel = ordner_.Path() / (std::string(f.name) + ".tga");
        pvtool::Schreiben(ziel, b);
        Gelesen g(b);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildtiefe, karte ? 8 : 16);
        EXPECT_EQ(PrvGetPixelDepth(g.bild->Bildgworld), karte ? 8 : 16);
        const pvtest::Rgbabild im = ImageMagick(ziel, ordner_.Path());
        EXPECT_LE(pvtest::Abweichung(g.Bild(), im, false), 1);
        EXPECT_EQ(g.bild->Alphagworld, nullptr);
        if (karte) continue;
        G_origingParameterPtr->Savetgamethod = f.typ == 2 ? 1 : 0;
        const fs::path wieder = ordner_.Path() / (std::string(f.name) + "-wieder.tga");
        ASSERT_TRUE(Tgaeinpacken(g.bild, g.bild->Bildgworld, g.bild->Bildbreite, g.bild->Bildhoehe,
                                 pvtest::FileSandbox::Spec(wieder.string()), 1, nullptr));
        const Bytes neu = pvtool::Lesen(wieder);
        ASSERT_GE(neu.size(), 18u);
        EXPECT_EQ(neu[2], f.typ);
        EXPECT_EQ(neu[16], 16);
        EXPECT_LE(pvtest::Abweichung(ImageMagick(wieder, ordner_.Path()), im, false), 0);
    }
    *G_origingParameterPtr = gesichert;
}

// Converting a 16-bit TGA (the command line's save as PNG) gives the
// pixels ImageMagick decodes from it.
// `pixvane -c <actions> <source> <destination>` run in this process.
pvtest::ConverterRun TgaConvert(const fs::path& aktionen, const fs::path& quelle, const fs::path& ziel) {
    return pvtest::RunMainProgramCaught({"pixvane", "-c", aktionen.string(), quelle.string(), ziel.string()});
}

class TgaConversion : public pv::prefs::testing::PrefsStoreTest {
protected:
    void SetUp() override {
        if (!Vorhanden(kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
        PrefsStoreTest::SetUp();
    }

    // Runs `fall` for each hand-made 16-bit file (types 2 and 10) with a
    // folder of its own holding an empty "aus", and the run's number.
    void JederSechzehnBitFall(const std::function<void(const Handfall&, const fs::path&, int)>& fall) {
        int lauf = 0;
        for (const Handfall& f : kHandfaelle) {
            if (f.typ != 2 && f.typ != 10) continue;
            SCOPED_TRACE(f.name);
            const fs::path ordner = fs::path(root_) / ("lauf-" + std::to_string(++lauf));
            fs::create_directories(ordner / "aus");
            fall(f, ordner, lauf);
        }
    }

    const fs::path aktionen_ = fs::path(PV_FIXTURES_DIR) / ".." / ".." / "examples" / "save-as-png.actions";
};

TEST_F(TgaConversion, SixteenBitFilesConvertToThePixelsImageMagickDecodes) {
    JederSechzehnBitFall([&](const Handfall& f, const fs::path& ordner, int lauf) {
        const fs::path quelle = ordner / (std::string(f.name) + ".tga");
        pvtool::Schreiben(quelle, Handdatei(f));
        UseConfig("cfg-" + std::to_string(lauf));
        const pvtest::ConverterRun ergebnis = TgaConvert(aktionen_, quelle, ordner / "aus");
        EXPECT_EQ(ergebnis.status, 0);
        const fs::path png = ordner / "aus" / (std::string(f.name) + ".png");
        ASSERT_TRUE(fs::exists(png));
        const pvtest::Rgbabild im = ImageMagick(quelle, ordner);
        const pvtest::Rgbabild unser = ImageMagick(png, ordner);
        EXPECT_LE(pvtest::Abweichung(unser, im, false), 1);
    });
}

// A file cut off inside its pixels, converted on the command line: the
// rows it has may be written, but only with an "error:" line naming the
// file and exit status 1.
TEST_F(TgaConversion, CutOffFileGivesAnErrorLineAndStatusOne) {
    JederSechzehnBitFall([&](const Handfall& f, const fs::path& ordner, int lauf) {
        const fs::path quelle = ordner / (std::string(f.name) + " cut.tga");
        Bytes datei = Handdatei(f);
        datei.resize(datei.size() * 2 / 3);
        pvtool::Schreiben(quelle, datei);
        UseConfig("cfg-cut-" + std::to_string(lauf));
        const pvtest::ConverterRun ergebnis = TgaConvert(aktionen_, quelle, ordner / "aus");
        const std::string& text = ergebnis.out;
        EXPECT_EQ(ergebnis.status, 1);
        const std::size_t zeile = text.find("error: ");
        ASSERT_NE(zeile, std::string::npos) << text;
        EXPECT_NE(text.find(std::string(f.name) + " cut.tga", zeile), std::string::npos) << text;
    });
}

TEST(TgaReader, RulesOfTheFormat) {
    // A colour map that starts at entry 16 fills entries 16 to 31 only.
    {
        Bytes b = Kopf(1, 8, 2, 1, 0, 1, 16, 16, 24);
        for (int i = 0; i < 16; ++i) b.insert(b.end(), {UInt8(i), 100, 200});
        b.insert(b.end(), {16, 31});
        Gelesen g(b);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildpalette[16].red >> 8, 200);
        EXPECT_EQ(g.bild->Bildpalette[31].blue >> 8, 15);
        EXPECT_EQ(g.bild->Bildpalette[15].red >> 8, 15);  // the grey ramp stays below
    }
    // The image ID up to its first zero byte becomes the comment.
    {
        Bytes b = Kopf(3, 8, 1, 1, 0, 0, 0, 0, 0, 9);
        b.insert(b.end(), {'S', 'u', 'n', 's', 'e', 't', 0, 0, 0, 77});
        Gelesen g(b);
        ASSERT_TRUE(g.ok);
        EXPECT_NE(pvtest::Kommentar(g.bild).find("Sunset"), std::string::npos);
        EXPECT_EQ(pvtest::Kommentar(g.bild).find('\0'), std::string::npos);
    }
    // 32-bit pixels all opaque give no alpha channel; the attribute bit of
    // 16-bit pixels is dropped.
    {
        Bytes b = Kopf(2, 32, 2, 1, 8);
        b.insert(b.end(), {1, 2, 3, 255, 4, 5, 6, 255});
        Gelesen g(b);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Alphagworld, nullptr);
        Bytes c = Kopf(2, 16, 2, 1, 1);
        Put16(c, 0x7C00);
        Put16(c, 0xFC00);
        Gelesen h(c);
        ASSERT_TRUE(h.ok);
        const auto rgba = h.Bild().rgba;
        EXPECT_EQ(rgba, (Bytes{255, 0, 0, 255, 255, 0, 0, 255}));
    }
    // The origin fields only inform: a y origin of the height (top-down
    // files of some writers) or an x origin beyond the width is read.
    {
        Bytes b = Kopf(3, 8, 2, 3, 0x20);
        b[8] = 7, b[10] = 3;
        b.insert(b.end(), {10, 11, 20, 21, 30, 31});
        Gelesen g(b);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.Bild().rgba[0], 10);
        EXPECT_EQ(g.Bild().rgba[4 * 5], 31);
    }
    // Descriptor bit 4: the first stored pixel of a row is its rightmost,
    // also in packed pixels (4 bits, 3 a row) and 16-bit ones.
    {
        Bytes b = Kopf(3, 4, 3, 2, 0x30);
        b.insert(b.end(), {0x12, 0x30, 0x45, 0x60});
        Gelesen g(b);
        ASSERT_TRUE(g.ok);
        const auto rgba = g.Bild().rgba;
        const Bytes grau = {rgba[0], rgba[4], rgba[8], rgba[12], rgba[16], rgba[20]};
        EXPECT_EQ(grau, (Bytes{3 * 17, 2 * 17, 1 * 17, 6 * 17, 5 * 17, 4 * 17}));
        Bytes c = Kopf(2, 16, 2, 1, 0x10);
        Put16(c, 0x7C00);
        Put16(c, 0x001F);
        Gelesen h(c);
        ASSERT_TRUE(h.ok);
        EXPECT_EQ(h.Bild().rgba, (Bytes{0, 0, 255, 255, 255, 0, 0, 255}));
    }
    // Grey with 8 alpha bits in 16 (grey byte, then alpha), uncompressed
    // and run-length encoded; 16-bit grey without alpha bits is refused.
    {
        Bytes b = Kopf(3, 16, 2, 1, 0x28);
        b.insert(b.end(), {200, 40, 7, 255});
        Gelesen g(b);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.Bild().rgba, (Bytes{200, 200, 200, 40, 7, 7, 7, 255}));
        EXPECT_NE(g.bild->Alphagworld, nullptr);
        Bytes c = Kopf(11, 16, 3, 1, 0x28);
        c.insert(c.end(), {0x81, 9, 128, 0x00, 50, 0});
        Gelesen h(c);
        ASSERT_TRUE(h.ok);
        EXPECT_EQ(h.Bild().rgba, (Bytes{9, 9, 9, 128, 9, 9, 9, 128, 50, 50, 50, 0}));
        Gelesen ohne(Kopf(3, 16, 1, 1, 0x20));
        EXPECT_FALSE(ohne.ok);
    }
}

TEST(TgaReader, DamagedAndForeignFiles) {
    struct Fall {
        const char* name;
        Bytes datei;
        bool ok;
    };
    Bytes rle = Kopf(10, 24, 4, 2);
    rle.insert(rle.end(), {0xFF, 1, 2, 3});  // a run of 128 over an image of 8 pixels
    Bytes kurz = Kopf(2, 24, 4, 4);
    kurz.insert(kurz.end(), 12 + 5, 9);  // one row and a bit
    Bytes rlekurz = Kopf(11, 8, 300, 300);
    rlekurz.insert(rlekurz.end(), {0x85, 7, 2, 1});  // a raw packet that the data cuts
    Bytes idzulang = Kopf(3, 8, 1, 1, 0, 0, 0, 0, 0, 200);
    const Fall faelle[] = {
        {"run past the image", rle, true},
        {"rows missing at the end", kurz, true},
        {"raw packet cut", rlekurz, false},  // too few bytes for its size
        {"ID beyond the data", idzulang, false},
        {"width 0", Kopf(2, 24, 0, 1), false},
        {"width 16000", Kopf(2, 24, 16000, 1), false},
        {"type 2 at 8 bits", Kopf(2, 8, 1, 1), false},
        {"type 9 at 4 bits with a map", Kopf(9, 4, 1, 1, 0, 1, 0, 2, 24), false},
        {"colour map type 2", Kopf(1, 8, 1, 1, 0, 2), false},
        {"header only", Kopf(2, 24, 1, 1), false},
        {"too short", Bytes(10, 0), false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Gelesen g(f.datei);
        EXPECT_EQ(g.ok, f.ok);
    }
    {
        Gelesen g(rle);
        const auto rgba = g.Bild().rgba;
        ASSERT_EQ(rgba.size(), 32u);
        EXPECT_EQ(rgba[0], 3);
        EXPECT_EQ(rgba[30], 1);
    }
}

TEST(TgaReader, HuffmanTypesAreRefusedWithAMessage) {
    pvtest::Messages meldungen;
    Gelesen g(Kopf(32, 8, 4, 4), "huff.tga");
    EXPECT_FALSE(g.ok);
    EXPECT_NE(meldungen.Text().find(pvtest::Message(19, "huff.tga")), std::string::npos);
}

// ---- The writer

class TgaWriter : public pvtest::WriterTest {
protected:
    Bytes Sichern(Bildrec* b, const std::string& name, SInt16 methode, Prozentdialogrec* prozent = nullptr) {
        G_origingParameterPtr->Savetgamethod = methode;
        ok_ = Tgaeinpacken(b, b->Bildgworld, b->Bildbreite, b->Bildhoehe, Spec(name), 1, prozent);
        return ok_ ? pvtool::Lesen(Pfad(name)) : Bytes{};
    }
    bool ok_ = false;
};

UInt32 Wert(int tiefe, SInt32 x, SInt32 y) {
    if (tiefe == 16) return (UInt32(x * 3 + y) & 31) << 10 | (UInt32(x / 9) & 31) << 5 | (UInt32(y * 11 + 1) & 31);
    if (tiefe == 32)
        return UInt32(x < 140 ? 255 : (x * 50 + y * 20) & 255) << 24 | UInt32(x < 140 ? 9 : (x * 40 + y) & 255) << 16 |
               UInt32((y * 60) & 255) << 8 | UInt32(x < 140 ? 7 : (x * y * 13 + 5) & 255);
    const UInt32 n = UInt32(1) << tiefe;
    return x < 140 ? UInt32(y) % n : UInt32(x * 7 + y * 3) % n;
}

TEST_F(TgaWriter, WrittenFilesDecodeIdenticallyInImageMagickAndOurReader) {
    if (!Vorhanden(kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    // farbe: 0 the test palette, 1 a grey ramp, 2 a grey ramp from white,
    // 3 two colours for a 1-bit image. Images of 1 to 4 bits are never run
    // length coded; coloured ones carry a map of 2^depth entries.
    struct Fall {
        SInt16 tiefe;
        int farbe;
        bool alpha;
        SInt16 methode;
        UInt8 kartentyp, typ, dateitiefe;
        UInt16 kartenlaenge;
    };
    const Fall faelle[] = {
        {8, 0, false, 0, 1, 9, 8, 256},  {8, 0, false, 1, 1, 1, 8, 256},  {8, 1, false, 0, 0, 11, 8, 0},
        {8, 1, false, 1, 0, 3, 8, 0},    {8, 2, false, 0, 0, 11, 8, 0},   {4, 0, false, 0, 1, 1, 8, 16},
        {4, 0, false, 1, 1, 1, 8, 16},   {2, 0, false, 1, 1, 1, 8, 4},    {2, 0, false, 0, 1, 1, 8, 4},
        {1, 1, false, 0, 0, 3, 8, 0},    {1, 2, false, 0, 0, 3, 8, 0},    {1, 3, false, 0, 1, 1, 8, 2},
        {4, 1, false, 0, 0, 3, 8, 0},    {4, 2, false, 1, 0, 3, 8, 0},
        {32, 0, false, 0, 0, 10, 24, 0}, {32, 0, false, 1, 0, 2, 24, 0},  {32, 0, true, 0, 0, 10, 32, 0},
        {32, 0, true, 1, 0, 2, 32, 0},   {16, 0, false, 0, 0, 10, 16, 0}, {16, 0, false, 1, 0, 2, 16, 0},
    };
    const SInt32 breite = 300, hoehe = 5;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::to_string(f.tiefe) + " palette " + std::to_string(f.farbe) + (f.alpha ? " alpha" : "") +
                     " method " + std::to_string(f.methode));
        Bildrec* b = Behalten(pvtest::Testbild(breite, hoehe, f.tiefe,
                                               [&](SInt32 x, SInt32 y) { return Wert(f.tiefe, x, y); }, false,
                                               f.alpha));
        if (f.farbe == 1 || f.farbe == 2) Graustufenpalettesetzen(b->Bildpalette, f.tiefe, f.farbe == 2);
        if (f.farbe == 3) {
            b->Bildpalette[0] = RGBColor{0xC800, 0x1400, 0x2800};
            b->Bildpalette[1] = RGBColor{0x1E00, 0x6400, 0xF000};
        }
        const Bytes datei = Sichern(b, "out.tga", f.methode);
        ASSERT_TRUE(ok_);
        EXPECT_EQ(datei.at(1), f.kartentyp);
        EXPECT_EQ(datei.at(2), f.typ);
        EXPECT_EQ(datei.at(5) | datei.at(6) << 8, f.kartenlaenge);
        EXPECT_EQ(datei.at(7), f.kartenlaenge ? 24 : 0);
        EXPECT_EQ(datei.at(16), f.dateitiefe);
        pvtest::Rgbabild erwartet;
        erwartet.breite = breite;
        erwartet.hoehe = hoehe;
        erwartet.rgba = pvtest::Erwartetrgba(b, f.tiefe, breite, hoehe,
                                             [&](SInt32 x, SInt32 y) { return Wert(f.tiefe, x, y); }, f.alpha);
        // 5-bit components: ImageMagick rounds some of them up by one.
        EXPECT_LE(pvtest::Abweichung(ImageMagick(Pfad("out.tga"), box_.Path("work")), erwartet), f.tiefe == 16 ? 1 : 0);
        Gelesen g(datei);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(pvtest::Abweichung(g.Bild(), erwartet), 0);
    }
}

TEST_F(TgaWriter, PacketsIdentityAndInvertedGrey) {
    // A row of 200 equal 8-bit pixels: a run of 128 and one of 72.
    Bildrec* b = Behalten(pvtest::Testbild(200, 1, 8, [](SInt32, SInt32) { return 5u; }));
    Bytes d = Sichern(b, "run.tga", 0);
    ASSERT_EQ(d.size(), 18u + 3 * 256 + 4);
    EXPECT_EQ(d[2], 9);
    EXPECT_EQ(Bytes(d.end() - 4, d.end()), (Bytes{255, 5, 128 + 71, 5}));

    // A long comment gives its DESCRIPTION line as the ID, else its first 255 characters.
    std::string text(290, 'x');
    text += "\rDESCRIPTION: A harbour\r";
    PtrToHand(text.data(), &b->Kommentarhdl, Size(text.size()));
    d = Sichern(b, "id.tga", 0);
    ASSERT_GT(d.size(), 18u);
    EXPECT_EQ(std::string(d.begin() + 18, d.begin() + 18 + d[0]), std::string("A harbour") + '\0');
    text[291] = 'y';
    DisposeHandle(b->Kommentarhdl);
    PtrToHand(text.data(), &b->Kommentarhdl, Size(text.size()));
    d = Sichern(b, "id2.tga", 0);
    EXPECT_EQ(d[0], 255);

    // A grey image whose palette starts with white is written with 0 black.
    Bildrec* g = Behalten(pvtest::Testbild(3, 1, 8, [](SInt32 x, SInt32) { return UInt32(x); }));
    Graustufenpalettesetzen(g->Bildpalette, 8, true);
    d = Sichern(g, "inv.tga", 1);
    ASSERT_EQ(d.size(), 18u + 3);
    EXPECT_EQ(d[2], 3);
    EXPECT_EQ(Bytes(d.begin() + 18, d.end()), (Bytes{255, 254, 253}));
}

TEST_F(TgaWriter, AFailedWriteLeavesTheOldFile) {
    pvtest::FileSandbox::Write(Pfad("keep.tga"), "old contents");
    Bildrec* b = Behalten(pvtest::Testbild(300, 60, 32, [](SInt32 x, SInt32 y) { return UInt32(x * 977 + y * 131); }));
    pv::files::InjectWriteFailureAfter(6000);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Sichern(b, "keep.tga", 1).empty());
    testing::internal::GetCapturedStderr();
    pv::files::ClearWriteFailureInjection();
    EXPECT_EQ(pvtest::FileSandbox::Read(Pfad("keep.tga")), "old contents");
    EXPECT_EQ(pvtest::FileSandbox::List(box_.Path("work")), std::vector<std::string>{"keep.tga"});
}

}  // namespace
