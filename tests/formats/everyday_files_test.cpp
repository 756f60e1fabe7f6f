// Everyday JPEG and TIFF files opened through the open routine, as a user
// opens them, against ImageMagick's decode of the same file: files made at
// test time by ImageMagick, the libtiff tools, cjpeg and the JPEG library
// (CMYK and YCCK JPEG with and without the inverting marker, a progressive
// camera file without APP0 under a name that says nothing, CMYK TIFF, JPEG
// strips under each photometric tag, grey with alpha in short last strips,
// flat 12- and 16-bit grey) and the files that are refused, with the words
// they are refused with.
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "fileio/FileIO.h"
#include "formats/tiffjpeg/TiffDecoders.h"
#include "foundation/file_sandbox.h"
#include "platform/text/PascalStrings.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "reader_messages.h"
#include "support/external_tools.h"
#include "support/open_file.h"
#include "support/rgb_raster.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;

const char* const kCjpeg = "/usr/bin/cjpeg";
const char* const kTiffcp = "/usr/bin/tiffcp";
const char* const kTiffset = "/usr/bin/tiffset";

using pvtest::Auslesen;
using pvtest::Groesstabweichung;
using pvtest::Raster;

// ImageMagick's decode of the file's first image in sRGB, alpha dropped.
bool Imagemagick(const fs::path& datei, Raster& r) {
    std::string ppm;
    return pvtool::Ausfuehren({pvtool::kConvert, datei.string() + "[0]", "-alpha", "off", "-colorspace", "sRGB",
                               "-depth", "8", "ppm:-"},
                              &ppm) &&
           pvtest::Ppmlesen(ppm, r);
}

// A JPEG written with the library: a smooth 40 x 24 picture in CMYK (YCCK
// when asked, the inverting marker when asked) or RGB (progressive, no APP0).
Bytes Bibliotheksjpeg(bool vier, J_COLOR_SPACE datei, bool adobe, bool progressiv) {
    jpeg_compress_struct c;
    jpeg_error_mgr fehler;
    c.err = jpeg_std_error(&fehler);
    jpeg_create_compress(&c);
    unsigned char* aus = nullptr;
    unsigned long auslaenge = 0;
    jpeg_mem_dest(&c, &aus, &auslaenge);
    c.image_width = 40;
    c.image_height = 24;
    c.input_components = vier ? 4 : 3;
    c.in_color_space = vier ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&c);
    if (datei != JCS_UNKNOWN) jpeg_set_colorspace(&c, datei);
    jpeg_set_quality(&c, 95, TRUE);
    if (progressiv) jpeg_simple_progression(&c);
    c.write_JFIF_header = FALSE;
    c.write_Adobe_marker = adobe ? TRUE : FALSE;
    jpeg_start_compress(&c, TRUE);
    std::vector<UInt8> zeile(std::size_t(40 * c.input_components));
    while (c.next_scanline < c.image_height) {
        const int y = int(c.next_scanline);
        for (int x = 0; x < 40; ++x)
            for (int k = 0; k < c.input_components; ++k)
                zeile[std::size_t(x * c.input_components + k)] = UInt8((x * 5 + y * 3 + k * 60) % 256);
        JSAMPROW z = zeile.data();
        jpeg_write_scanlines(&c, &z, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes b(aus, aus + auslaenge);
    std::free(aus);
    return b;
}

// Gives the components of every frame and scan header of the JPEG strips in
// a TIFF the identifiers 1, 2, 3 in place of 'R', 'G', 'B' (as writers do
// that leave the colour space to the photometric tag). False when there was
// nothing to change.
bool Komponentennummern(Bytes& d) {
    bool geaendert = false;
    auto umsetzen = [&](std::size_t i) {
        const UInt8 alt = d[i];
        if (alt == 'R' || alt == 'G' || alt == 'B') {
            d[i] = alt == 'R' ? 1 : alt == 'G' ? 2 : 3;
            geaendert = true;
        }
    };
    for (std::size_t i = 0; i + 17 < d.size(); ++i) {
        if (d[i] != 0xFF) continue;
        if (d[i + 1] == 0xC0 && d[i + 9] == 3)
            for (std::size_t k : {10, 13, 16}) umsetzen(i + k);
        else if (d[i + 1] == 0xDA && d[i + 4] == 3)
            for (std::size_t k : {5, 7, 9}) umsetzen(i + k);
    }
    return geaendert;
}

class EverydayFiles : public testing::Test {
protected:
    void SetUp() override {
        if (!pvtool::Vorhanden(pvtool::kConvert) || !pvtool::Vorhanden(kTiffcp) || !pvtool::Vorhanden(kCjpeg) ||
            !pvtool::Vorhanden(kTiffset))
            GTEST_SKIP() << "ImageMagick, cjpeg or the libtiff tools are not installed";
        gespeichert_ = *G_origingParameterPtr;
        if (G_folderptr) {
            // No profile from the settings: the conversions without profiles.
            ordnergespeichert_ = *G_folderptr;
            G_folderptr->CMYKalias = nullptr;
            G_folderptr->RGBalias = nullptr;
            G_folderptr->SRGBalias = nullptr;
        }
        G_origingParameterPtr->Miscverboseconsole = 0;
        G_origingParameterPtr->Opentiffautoscale = 1;
        G_origingParameterPtr->Openrotateuponexif = 1;
        ordner_ = box_.Path("work");
        // A smooth picture every tool starts from.
        Machen({pvtool::kConvert, "-size", "40x24", "gradient:#ff8020-#2060c0", "-depth", "8", "-type",
                "TrueColor", Pfad("rgb.tif")});
        Machen({pvtool::kConvert, "-size", "40x24", "gradient:white-black", "-depth", "8", Pfad("grau.png")});
    }
    void TearDown() override {
        for (Bildrec* b : bilder_) Fensterinhaltloeschen(b);
        if (!IsSkipped()) {
            *G_origingParameterPtr = gespeichert_;
            if (G_folderptr) *G_folderptr = ordnergespeichert_;
        }
    }

    std::string Pfad(const std::string& name) const { return (ordner_ / name).string(); }
    void Machen(const std::vector<std::string>& argumente) {
        ASSERT_TRUE(pvtool::Ausfuehren(argumente)) << argumente.front() << " " << argumente.back();
    }

    using Offen = pvtest::Geoeffnet;
    // The open routine as the command line calls it (recognition by content,
    // batch mode, no window).
    Offen Oeffnen(const std::string& name) {
        pvtest::Geoeffnet o = pvtest::Stilloeffnen(Pfad(name));
        if (o.ok && o.bild) bilder_.push_back(o.bild);
        return o;
    }

    struct Fall {
        const char* name;    // the file made
        int toleranz;        // largest difference to ImageMagick, in 8-bit units
        const char* warum;   // why that tolerance
    };
    void Vergleichen(const Fall& f) {
        SCOPED_TRACE(f.name);
        Raster erwartet;
        ASSERT_TRUE(Imagemagick(ordner_ / f.name, erwartet));
        const Offen o = Oeffnen(f.name);
        ASSERT_TRUE(o.ok) << o.meldungen;
        EXPECT_EQ(o.meldungen, "");
        EXPECT_LE(Groesstabweichung(Auslesen(o.bild), erwartet), f.toleranz) << f.warum;
    }

    pvtest::FileSandbox box_;
    fs::path ordner_;
    Parameterrec gespeichert_;
    Folderrec ordnergespeichert_;
    std::vector<Bildrec*> bilder_;
};

// JPEG: four-component files become RGB by R = (255 - C)(255 - K) / 255, as
// ImageMagick shows them (it takes the stored samples as inverted whether
// or not the marker says so); CMYK within a few units, as both decode the
// same stream with their own transform and round twice.
TEST_F(EverydayFiles, JpegFilesOpenAsImageMagickShowsThem) {
    Machen({pvtool::kConvert, Pfad("rgb.tif"), "-colorspace", "CMYK", "-quality", "95", Pfad("cmyk.jpg")});
    pvtool::Schreiben(ordner_ / "ycck.jpg", Bibliotheksjpeg(true, JCS_YCCK, true, false));
    pvtool::Schreiben(ordner_ / "cmyk-adobe.jpg", Bibliotheksjpeg(true, JCS_CMYK, true, false));
    pvtool::Schreiben(ordner_ / "cmyk-ohne-adobe.jpg", Bibliotheksjpeg(true, JCS_CMYK, false, false));
    // A camera's progressive file without APP0, renamed without extension.
    pvtool::Schreiben(ordner_ / "IMG_2041", Bibliotheksjpeg(false, JCS_UNKNOWN, false, true));
    pvtool::Schreiben(ordner_ / "foto.dat", Bibliotheksjpeg(false, JCS_UNKNOWN, false, true));
    ASSERT_TRUE(pvtool::Ausfuehren({kCjpeg, "-quality", "90", Pfad("grau.png")}, Pfad("cjpeg.jpg")) ||
                pvtool::Ausfuehren({pvtool::kConvert, Pfad("grau.png"), "-quality", "90", Pfad("cjpeg.jpg")}));

    const Fall faelle[] = {
        {"cmyk.jpg", 3, "CMYK: two decodes of one stream, each rounded"},
        {"ycck.jpg", 3, "YCCK: as CMYK after the library's colour conversion"},
        {"cmyk-adobe.jpg", 3, "CMYK with the inverting marker"},
        {"cmyk-ohne-adobe.jpg", 3, "CMYK without the marker: ImageMagick inverts it all the same"},
        {"IMG_2041", 2, "recognised by its frame header; progressive, another transform"},
        {"foto.dat", 2, "recognised by its frame header; progressive, another transform"},
        {"cjpeg.jpg", 1, "an ordinary file, one decode apart"},
    };
    for (const Fall& f : faelle) Vergleichen(f);

    // The four-component file keeps its ink values for saving as CMYK.
    const Offen o = Oeffnen("cmyk.jpg");
    ASSERT_TRUE(o.ok);
    EXPECT_TRUE(o.bild->Jpegvierkomponenten);
    EXPECT_NE(o.bild->Cmykgworld, nullptr);
}

// TIFF: exact for lossless data (CMYK by the same formula, within one unit
// of rounding), within a JPEG decode for JPEG strips; the refused files say
// why in words and name the file.
TEST_F(EverydayFiles, TiffFilesOpenAsImageMagickShowsThemOrSayWhyNot) {
    const std::string rgb = Pfad("rgb.tif");
    Machen({pvtool::kConvert, rgb, "-colorspace", "CMYK", Pfad("cmyk.tif")});
    Machen({kTiffcp, "-c", "lzw", Pfad("cmyk.tif"), Pfad("cmyk-lzw.tif")});
    Machen({kTiffcp, "-c", "jpeg:r", "-r", "16", rgb, Pfad("jpeg-rgb.tif")});
    Machen({kTiffcp, "-c", "jpeg", "-r", "16", rgb, Pfad("jpeg-ycbcr.tif")});
    {
        // JPEG strips whose component identifiers say nothing of RGB: the
        // photometric tag decides.
        Bytes d = pvtool::Lesen(ordner_ / "jpeg-rgb.tif");
        ASSERT_TRUE(Komponentennummern(d));
        pvtool::Schreiben(ordner_ / "jpeg-rgb-ids.tif", d);
    }
    // Grey with alpha, the last strip shorter than the others.
    Machen({pvtool::kConvert, Pfad("grau.png"), "(", "-size", "40x24", "gradient:black-white", "-rotate", "90",
            "-resize", "40x24!", ")", "-alpha", "off", "-compose", "CopyOpacity", "-composite", "-depth", "8",
            Pfad("ga.tif")});
    Machen({kTiffcp, "-r", "10", Pfad("ga.tif"), Pfad("ga-r10.tif")});
    Machen({kTiffcp, "-c", "zip", "-r", "10", Pfad("ga.tif"), Pfad("ga-zip-r10.tif")});
    Machen({pvtool::kConvert, "-size", "40x24", "xc:gray50", "-type", "Grayscale", "-depth", "16",
            Pfad("flach16.tif")});
    Machen({pvtool::kConvert, "-size", "40x24", "xc:gray30", "-type", "Grayscale", "-depth", "12",
            Pfad("flach12.tif")});

    const Fall faelle[] = {
        {"rgb.tif", 0, "lossless"},
        {"cmyk.tif", 1, "CMYK: the same formula, rounded once more by ImageMagick"},
        {"cmyk-lzw.tif", 1, "CMYK: the same formula, rounded once more by ImageMagick"},
        {"jpeg-rgb.tif", 2, "JPEG strips, RGB: two decodes of one stream"},
        {"jpeg-rgb-ids.tif", 2, "JPEG strips, RGB by the photometric tag alone"},
        {"jpeg-ycbcr.tif", 3, "JPEG strips, YCbCr with subsampled chroma"},
        {"ga-r10.tif", 0, "grey with alpha in strips of 10 rows, the last of 4"},
        {"ga-zip-r10.tif", 0, "the same, deflate"},
        {"flach16.tif", 1, "all samples 32768: their grey, rounded"},
        {"flach12.tif", 1, "all samples equal: their grey, rounded"},
    };
    for (const Fall& f : faelle) Vergleichen(f);

    // 32-bit floating-point samples, deflated with the floating-point
    // predictor and uncompressed.
    Machen({pvtool::kConvert, rgb, "-define", "quantum:format=floating-point", "-depth", "32", "-compress", "zip",
            Pfad("float-zip.tif")});
    // ImageMagick warns about the predictor tag here and ends with a failure
    // status, yet writes the file.
    pvtool::Ausfuehren({pvtool::kConvert, rgb, "-define", "quantum:format=floating-point", "-depth", "32",
                        "-compress", "none", Pfad("float.tif")});
    ASSERT_TRUE(fs::exists(ordner_ / "float.tif"));
    for (const Fall& f : {Fall{"float-zip.tif", 1, "floating-point samples, deflate, floating-point predictor"},
                          Fall{"float.tif", 1, "floating-point samples, uncompressed"}})
        Vergleichen(f);

    // Half-precision RGB opens as ImageMagick shows it.
    Machen({pvtool::kConvert, rgb, "-define", "quantum:format=floating-point", "-depth", "16", "-compress", "zip",
            Pfad("half-rgb.tif")});
    Vergleichen(Fall{"half-rgb.tif", 1, "16-bit floating-point RGB, deflate, floating-point predictor"});

    // Refused: grey and alpha floating-point samples of 16 bits, and strips
    // that hold 16-bit rows under a tag that says 8 bits.
    Machen({pvtool::kConvert, rgb, "-colorspace", "Gray", "-alpha", "set", "-channel", "A", "-evaluate", "set", "50%",
            "+channel", "-define", "quantum:format=floating-point", "-depth", "16", "-compress", "zip",
            Pfad("half.tif")});
    Machen({pvtool::kConvert, "-size", "40x24", "gradient:white-black", "-type", "Grayscale", "-depth", "16",
            Pfad("grau16.tif")});
    Machen({kTiffcp, "-c", "none", "-r", "8", Pfad("grau16.tif"), Pfad("streifen.tif")});
    Machen({kTiffset, "-s", "258", "8", Pfad("streifen.tif")});
    struct Absage {
        const char* name;
        SInt16 meldung;
        std::string was;
    };
    const Absage absagen[] = {
        {"half.tif", kTiffmeldungkompression, "16-bit floating-point samples"},
        {"streifen.tif", kTiffmeldungstreifenbits, ""},
    };
    for (const Absage& a : absagen) {
        SCOPED_TRACE(a.name);
        const Offen o = Oeffnen(a.name);
        EXPECT_FALSE(o.ok);
        std::string erwartet = pvtest::Message(a.meldung, a.was.empty() ? a.name : a.was);
        if (!a.was.empty()) erwartet.replace(erwartet.find('#'), 1, a.name);
        if (a.was.empty()) erwartet.replace(erwartet.find('#'), 1, "8");
        EXPECT_NE(o.meldungen.find(erwartet), std::string::npos) << o.meldungen;
        EXPECT_EQ(o.meldungen.find("error -50"), std::string::npos) << o.meldungen;
    }
}

}  // namespace
