// Files as other programs write them, opened through the open routine as
// the command line opens them (recognition by content, batch mode), against
// ImageMagick's decode of the same file as 8-bit RGBA. Each table holds the
// forms whose reading went wrong once: a reader earlier in the trial order
// that took a file of another format, or a variant that a reader misread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fileio/FileIO.h"
#include "foundation/file_sandbox.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "support/open_file.h"
#include "support/settings_state.h"
#include "windows/CloseImage.h"

namespace {

namespace fs = std::filesystem;

class OtherProgramsFiles : public testing::Test {
protected:
    void SetUp() override {
        if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
        G_origingParameterPtr->Miscverboseconsole = 0;
        ordner_ = box_.Path("work");
        // A smooth colour picture and the same with a left-to-right alpha ramp.
        Machen({pvtool::kConvert, "-size", "37x23", "gradient:#ff8020-#2060c0", "(", "-size", "37x23",
                "gradient:#10f040-#f01090", "-rotate", "0", ")", "-compose", "blend", "-define",
                "compose:args=50", "-composite", "-depth", "8", Pfad("farbe.miff")});
        Machen({pvtool::kConvert, Pfad("farbe.miff"), "(", "-size", "23x37", "gradient:white-black", "-rotate",
                "90", ")", "-alpha", "off", "-compose", "copy_opacity", "-composite", Pfad("alpha.miff")});
    }
    void TearDown() override {
        for (Bildrec* b : bilder_) Fensterinhaltloeschen(b);
    }

    std::string Pfad(const std::string& name) const { return (ordner_ / name).string(); }
    void Machen(const std::vector<std::string>& argumente) {
        ASSERT_TRUE(pvtool::Ausfuehren(argumente)) << argumente.front() << " " << argumente.back();
    }

    struct Fall {
        const char* name;                 // the file made
        std::vector<std::string> machen;  // ImageMagick's arguments: the source, options (the target last)
        int toleranz;                     // largest difference in 8-bit units
    };
    // Opens `pfad` as the command line does: its pixels as 8-bit RGBA (the
    // opacity of a picture without a channel 255).
    void Oeffnen(const std::string& pfad, pvtest::Rgbabild& gelesen) {
        const pvtest::Geoeffnet o = pvtest::Stilloeffnen(pfad);
        if (o.bild) bilder_.push_back(o.bild);
        ASSERT_TRUE(o.ok) << o.meldungen;
        gelesen.breite = o.bild->Bildbreite;
        gelesen.hoehe = o.bild->Bildhoehe;
        pvtest::Bildpunktedurchgehen(o.bild, [&](SInt32, SInt32, const pvtest::Bildpunkt& p) {
            gelesen.rgba.insert(gelesen.rgba.end(), {p.rot, p.gruen, p.blau, p.alpha ? p.deckung : UInt8(255)});
        });
    }
    // Opens the file made and compares it with ImageMagick's decode; the
    // colour of pixels that both show fully transparent does not count.
    void Vergleichen(const Fall& f) {
        SCOPED_TRACE(f.name);
        std::vector<std::string> a = {pvtool::kConvert};
        for (const std::string& s : f.machen) a.push_back(s == "@farbe" ? Pfad("farbe.miff") : s == "@alpha" ? Pfad("alpha.miff") : s);
        a.push_back(Pfad(f.name));
        // ImageMagick ends some writes of floating-point TIFF with a failure
        // status (a warning about the predictor tag) yet writes the file.
        pvtool::Ausfuehren(a);
        ASSERT_TRUE(fs::exists(Pfad(f.name)));
        const pvtest::Rgbabild erwartet = pvtest::ImageMagickRgba(Pfad(f.name) + "[0]", ordner_);
        ASSERT_FALSE(erwartet.rgba.empty());
        pvtest::Rgbabild gelesen;
        ASSERT_NO_FATAL_FAILURE(Oeffnen(Pfad(f.name), gelesen));
        ASSERT_EQ(gelesen.breite, erwartet.breite);
        ASSERT_EQ(gelesen.hoehe, erwartet.hoehe);
        pvtest::Rgbabild ohne = erwartet;
        for (std::size_t i = 0; i + 3 < ohne.rgba.size(); i += 4)
            if (ohne.rgba[i + 3] == 0 && gelesen.rgba[i + 3] == 0)
                for (int k = 0; k < 3; ++k) ohne.rgba[i + k] = gelesen.rgba[i + k];
        EXPECT_LE(pvtest::Abweichung(gelesen, ohne), f.toleranz);
    }

    pvtest::KeptSettings settings_;
    pvtest::FileSandbox box_;
    fs::path ordner_;
    std::vector<Bildrec*> bilder_;
};

// Icons and cursors whose directory also reads as the header of a picture
// without a colour map (a 256-pixel entry's byte count as its size) are the
// icon reader's, not taken by the readers tried before it.
TEST_F(OtherProgramsFiles, IconsOfEverySizeAreReadAsIcons) {
    const Fall faelle[] = {
        {"gross.ico", {"@alpha", "-resize", "256x256!"}, 0},
        {"gross-png.ico", {"@alpha", "-resize", "256x256!", "-compress", "zip"}, 0},
        {"gross.cur", {"@alpha", "-resize", "256x256!"}, 0},
        {"mittel.ico", {"@alpha", "-resize", "128x128!"}, 0},
        {"klein.ico", {"@alpha", "-resize", "32x32!"}, 0},
    };
    for (const Fall& f : faelle) Vergleichen(f);
}

// Grey with alpha in 32-bit samples, floating-point or integer, keeps its
// alpha as the 8- and 16-bit forms do.
TEST_F(OtherProgramsFiles, TiffGreyAndAlphaOf32Bits) {
    const Fall faelle[] = {
        {"grau-alpha-float.tif", {"@alpha", "-colorspace", "gray", "-depth", "32", "-define", "quantum:format=floating-point"}, 1},
        {"grau-alpha-float-zip.tif", {"@alpha", "-colorspace", "gray", "-depth", "32", "-define", "quantum:format=floating-point", "-compress", "zip"}, 1},
        {"grau-alpha-32.tif", {"@alpha", "-colorspace", "gray", "-depth", "32"}, 1},
    };
    for (const Fall& f : faelle) Vergleichen(f);
}

// Colours stored multiplied by their alpha (ExtraSamples 1) in 16-bit
// samples are divided by it before both are cut to 8 bits: nearly
// transparent pixels keep their colour (ImageMagick divides at 16 bits too).
TEST_F(OtherProgramsFiles, TiffColoursMultipliedByAlphaAt16Bits) {
    G_origingParameterPtr->Opentiffcheckpremultiplied = 1;
    const Fall faelle[] = {
        {"vormult16.tif", {"@alpha", "-depth", "16", "-define", "tiff:alpha=associated"}, 1},
        {"vormult16-kacheln.tif", {"@alpha", "-depth", "16", "-define", "tiff:alpha=associated", "-define",
                                   "tiff:tile-geometry=16x16", "-compress", "zip"}, 1},
        {"vormult16-msb-lzw.tif", {"@alpha", "-depth", "16", "-define", "tiff:alpha=associated", "-endian", "MSB",
                                   "-compress", "lzw", "-define", "tiff:predictor=2"}, 1},
        {"vormult8.tif", {"@alpha", "-depth", "8", "-define", "tiff:alpha=associated"}, 1},
    };
    for (const Fall& f : faelle) Vergleichen(f);
}

// TIFF samples of widths other than 1, 2, 4, 8, 12, 16 and 32 bits, packed
// without padding inside a row: colour of any width up to 15 bits (with
// alpha, and CMYK) scaled onto 0..255, grey of 9 to 15 bits as the 12-bit
// grey is read (a flat picture keeps its grey on the scale of its bits).
TEST_F(OtherProgramsFiles, TiffSamplesOfEveryWidth) {
    const Fall faelle[] = {
        {"rgb10.tif", {"@farbe", "-depth", "10"}, 1},
        {"rgb14.tif", {"@farbe", "-depth", "14"}, 1},
        {"rgb6.tif", {"@farbe", "-depth", "6"}, 1},
        {"rgb2.tif", {"@farbe", "-depth", "2"}, 1},
        {"rgba12.tif", {"@alpha", "-depth", "12"}, 1},
        {"rgba10-lzw.tif", {"@alpha", "-depth", "10", "-compress", "lzw"}, 1},
        {"rgb10-msb.tif", {"@farbe", "-depth", "10", "-endian", "MSB"}, 1},
        {"rgb10-kacheln.tif", {"@farbe", "-depth", "10", "-define", "tiff:tile-geometry=16x16"}, 1},
        {"cmyk10.tif", {"@farbe", "-colorspace", "CMYK", "-depth", "10"}, 2},
        {"flach10.tif", {"-size", "9x5", "xc:gray30", "-type", "Grayscale", "-depth", "10"}, 1},
        {"flach14.tif", {"-size", "9x5", "xc:gray70", "-type", "Grayscale", "-depth", "14"}, 1},
    };
    for (const Fall& f : faelle) Vergleichen(f);
}

// Grey of 3, 5, 6 and 7 bits a sample, packed without padding inside a row
// (any width, uncompressed and LZW): each sample on the 0..255 scale
// (ImageMagick truncates where we round: one unit). White-is-zero: the same
// stored samples under PhotometricInterpretation 0 read as the inverse of
// ImageMagick's decode as black-is-zero (its own reader of such files takes
// white-is-zero as black-is-zero below 8 bits).
TEST_F(OtherProgramsFiles, GreyOfOddBitWidthsIsScaledToEightBits) {
    std::vector<Fall> faelle;
    std::vector<std::string> namen;
    for (const int bits : {3, 5, 6, 7}) {
        const std::string b = std::to_string(bits);
        faelle.push_back({nullptr, {"@farbe", "-colorspace", "Gray", "-depth", b}, 1});
        namen.push_back("grau" + b + ".tif");
        faelle.push_back({nullptr, {"@farbe", "-colorspace", "Gray", "-depth", b, "-compress", "lzw"}, 1});
        namen.push_back("grau" + b + "-lzw.tif");
    }
    for (std::size_t i = 0; i < faelle.size(); ++i) {
        faelle[i].name = namen[i].c_str();
        Vergleichen(faelle[i]);
    }
    // Photometric 1 (black is zero) turned into 0 (white is zero) in the file.
    const std::string schwarz = Pfad("grau5.tif"), weiss = Pfad("grau5-weiss.tif");
    std::string daten;
    {
        std::ifstream in(schwarz, std::ios::binary);
        daten.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string eintrag("\x06\x01\x03\x00\x01\x00\x00\x00\x01\x00", 10);
    const std::size_t ort = daten.find(eintrag);
    ASSERT_NE(ort, std::string::npos) << "no PhotometricInterpretation 1 entry";
    daten[ort + 8] = 0;
    {
        std::ofstream out(weiss, std::ios::binary);
        out << daten;
    }
    pvtest::Rgbabild erwartet = pvtest::ImageMagickRgba(schwarz, ordner_);
    ASSERT_FALSE(erwartet.rgba.empty());
    for (std::size_t i = 0; i < erwartet.rgba.size(); ++i)
        if (i % 4 != 3) erwartet.rgba[i] = UInt8(255 - erwartet.rgba[i]);
    pvtest::Rgbabild gelesen;
    ASSERT_NO_FATAL_FAILURE(Oeffnen(weiss, gelesen));
    ASSERT_EQ(gelesen.breite, erwartet.breite);
    EXPECT_LE(pvtest::Abweichung(gelesen, erwartet), 1);
}

}  // namespace
