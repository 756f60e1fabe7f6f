// Files other programs wrote, read as those programs (or another decoder)
// decode them: Photoshop documents of GIMP without a real composite,
// ImageMagick's Photoshop images with transparency, JPEG 2000 of
// opj_compress with components subsampled unequally and in CIELab, icons of
// ImageMagick and netpbm whose entry height counts the mask rows,
// ImageMagick's PICT with 32-bit pixels and alpha, BLP textures around
// ImageMagick's JPEG data, and BLP textures of Pillow and of DXT blocks
// judged by Pillow.
#include <gtest/gtest.h>

#include <ImfChannelList.h>
#include <ImfDeepFrameBuffer.h>
#include <ImfDeepScanLineOutputFile.h>
#include <ImfDeepTiledOutputFile.h>
#include <ImfHeader.h>
#include <ImfPartType.h>
#include <half.h>
#include <jpeglib.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/file_sandbox.h"
#include "prefs/Parameterrec.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "support/open_file.h"
#include "support/process.h"
#include "support/test_paths.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;

constexpr const char* kOpjCompress = "/usr/bin/opj_compress";
constexpr const char* kOpjDecompress = "/usr/bin/opj_decompress";
constexpr const char* kPpmtowinicon = "/usr/bin/ppmtowinicon";

// A file opened through the open routine as the command line opens it,
// closed at the end.
struct Offen {
    pvtest::Geoeffnet o;
    explicit Offen(const fs::path& p) : o(pvtest::Stilloeffnen(p.string())) {}
    ~Offen() {
        if (o.bild) Fensterinhaltloeschen(o.bild);
    }
    Offen(const Offen&) = delete;
    Offen& operator=(const Offen&) = delete;
    pvtest::Rgbabild Bild() const {
        pvtest::Rgbabild b;
        b.breite = o.bild->Bildbreite;
        b.hoehe = o.bild->Bildhoehe;
        b.rgba = pvtest::Rgbapixel(o.bild);
        return b;
    }
};

// The opacity samples of a picture.
Bytes Deckungen(const pvtest::Rgbabild& b) {
    Bytes a;
    for (std::size_t i = 3; i < b.rgba.size(); i += 4) a.push_back(b.rgba[i]);
    return a;
}

void Be32(Bytes& d, UInt32 v) {
    for (int k = 3; k >= 0; --k) d.push_back(UInt8(v >> (8 * k)));
}
void Le32an(Bytes& d, std::size_t o, UInt32 v) {
    for (int k = 0; k < 4; ++k) d[o + std::size_t(k)] = UInt8(v >> (8 * k));
}
UInt32 Be32an(const Bytes& d, std::size_t o) {
    return UInt32(d[o]) << 24 | UInt32(d[o + 1]) << 16 | UInt32(d[o + 2]) << 8 | d[o + 3];
}

class ForeignReaders : public testing::Test {
protected:
    void SetUp() override {
        gespeichert_ = *G_origingParameterPtr;
        G_origingParameterPtr->Miscverboseconsole = 0;
        ordner_ = box_.Path("work");
    }
    void TearDown() override { *G_origingParameterPtr = gespeichert_; }
    fs::path Pfad(const std::string& name) const { return ordner_ / name; }
    void Machen(const std::vector<std::string>& argumente, const std::string& ausgabe = {}) {
        ASSERT_TRUE(pvtool::Ausfuehren(argumente, ausgabe)) << argumente.front() << " " << argumente.back();
    }
    pvtest::Rgbabild Magick(const fs::path& datei) { return pvtest::ImageMagickRgba(datei, ordner_); }
    // One plane as ImageMagick gives it (its "rgba:" output of grey images
    // with alpha is wrong): the opacity ("-alpha extract") or the grey.
    Bytes Magickebene(const std::string& datei, const char* alpha) {
        const fs::path roh = Pfad("ebene.gray");
        EXPECT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, datei, "-alpha", alpha, "-depth", "8", "gray:" + roh.string()}));
        return pvtool::Lesen(roh);
    }

    static constexpr const char* kPython = "/usr/bin/python3";
    static bool Pillowda() {
        return pvtool::Vorhanden(kPython) && pvtool::Ausfuehren({kPython, "-c", "import PIL.BlpImagePlugin"});
    }
    // Pillow's decoding of a file as 8-bit RGBA.
    pvtest::Rgbabild Pillow(const fs::path& datei) {
        const fs::path roh = Pfad("pillow.rgba"), groesse = Pfad("pillow.txt");
        pvtest::Rgbabild b;
        EXPECT_TRUE(pvtool::Ausfuehren({kPython, "-c",
                                        "import sys\nfrom PIL import Image\nb = Image.open(sys.argv[1]).convert('RGBA')\n"
                                        "open(sys.argv[2], 'wb').write(b.tobytes())\nprint(b.width, b.height)",
                                        datei.string(), roh.string()},
                                       groesse.string()));
        const Bytes text = pvtool::Lesen(groesse);
        std::istringstream(std::string(text.begin(), text.end())) >> b.breite >> b.hoehe;
        b.rgba = pvtool::Lesen(roh);
        return b;
    }

    pvtest::FileSandbox box_;
    fs::path ordner_;
    Parameterrec gespeichert_;
};

// ---- Photoshop

// A Photoshop document in its parts: everything up to the image resources,
// the resources, the layer and mask section (with its length) and the
// header's channel count and size.
struct Psdteile {
    Bytes kopf, ressourcen, ebenen;
    UInt32 kanaele = 0, hoehe = 0, breite = 0;
};

Psdteile Psdzerlegen(const Bytes& d) {
    Psdteile t;
    t.kanaele = UInt32(d[12] << 8 | d[13]);
    t.hoehe = Be32an(d, 14);
    t.breite = Be32an(d, 18);
    std::size_t p = 26 + 4 + Be32an(d, 26);
    t.kopf.assign(d.begin(), d.begin() + std::ptrdiff_t(p));
    const UInt32 r = Be32an(d, p);
    t.ressourcen.assign(d.begin() + std::ptrdiff_t(p + 4), d.begin() + std::ptrdiff_t(p + 4 + r));
    p += 4 + r;
    const UInt32 e = Be32an(d, p);
    t.ebenen.assign(d.begin() + std::ptrdiff_t(p), d.begin() + std::ptrdiff_t(p + 4 + e));
    return t;
}

// The document with other resources and a raw merged image of one value.
Bytes Psdmit(const Psdteile& t, const Bytes& ressourcen, UInt8 wert) {
    Bytes d = t.kopf;
    Be32(d, UInt32(ressourcen.size()));
    d.insert(d.end(), ressourcen.begin(), ressourcen.end());
    d.insert(d.end(), t.ebenen.begin(), t.ebenen.end());
    d.insert(d.end(), {0, 0});
    d.insert(d.end(), std::size_t(t.kanaele) * t.hoehe * t.breite, wert);
    return d;
}

// The version information resource (1057) saying whether the document has
// a real merged image.
Bytes Versionsinfo(bool echt) {
    Bytes r = {'8', 'B', 'I', 'M', 0x04, 0x21, 0, 0};
    Be32(r, 5);
    r.insert(r.end(), {0, 0, 0, 1, UInt8(echt ? 1 : 0), 0});
    return r;
}

// GIMP's layered document (a background, a layer at half opacity, a layer
// half hidden by its mask, a hidden layer) with its merged image replaced by
// the stand-ins writers leave: all white, or anything at all where the
// version information says there is no real merged image. Every way of
// opening shows GIMP's composite, as ImageMagick reads it from the original.
TEST_F(ForeignReaders, PhotoshopDocumentsWithoutACompositeShowTheirVisibleLayers) {
    const fs::path vorlage = fs::path(PV_FIXTURES_DIR) / "images" / "gimp-layers.psd";
    const Bytes original = pvtool::Lesen(vorlage);
    ASSERT_GT(original.size(), 100u);
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    const pvtest::Rgbabild gimp = Magick(vorlage.string() + "[0]");
    ASSERT_EQ(gimp.breite, 24);
    const Psdteile t = Psdzerlegen(original);
    ASSERT_EQ(t.kanaele, 3u);
    Bytes mitversion = Versionsinfo(false);
    mitversion.insert(mitversion.end(), t.ressourcen.begin(), t.ressourcen.end());
    struct Fall {
        const char* name;
        Bytes datei;
    };
    const Fall faelle[] = {
        {"weiss.psd", Psdmit(t, t.ressourcen, 255)},
        {"ohneverbund.psd", Psdmit(t, mitversion, 0)},
    };
    for (const Fall& f : faelle)
        for (SInt32 import : {0, 1, 3}) {
            SCOPED_TRACE(std::string(f.name) + " import " + std::to_string(import));
            G_origingParameterPtr->Openpsdimport = import;
            pvtool::Schreiben(Pfad(f.name), f.datei);
            const Offen o(Pfad(f.name));
            ASSERT_TRUE(o.o.ok) << o.o.meldungen;
            EXPECT_LE(pvtest::Abweichung(o.Bild(), gimp, false), 1);
        }
    // A real merged image stays what it is, even where it differs from the
    // layers.
    G_origingParameterPtr->Openpsdimport = 3;
    Bytes echt = Versionsinfo(true);
    echt.insert(echt.end(), t.ressourcen.begin(), t.ressourcen.end());
    pvtool::Schreiben(Pfad("echt.psd"), Psdmit(t, echt, 40));
    const Offen o(Pfad("echt.psd"));
    ASSERT_TRUE(o.o.ok) << o.o.meldungen;
    EXPECT_EQ(o.Bild().rgba[0], 40);
}

// ImageMagick's Photoshop images with transparency keep it in every colour
// mode: grey, RGB and CMYK (whose colours go through the colour matching
// and are not compared), with the opacity ImageMagick reads.
TEST_F(ForeignReaders, PhotoshopImagesKeepTheirTransparencyInEveryColourMode) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    Machen({pvtool::kConvert, "-size", "12x8", "gradient:#c08040-#204080", "-alpha", "set", "-channel", "A", "-fx",
            "i<4?0.25:(j<3?0.6:1)", "+channel", "-depth", "8", "PNG32:" + Pfad("quelle.png").string()});
    for (const char* farbe : {"Gray", "sRGB", "CMYK"}) {
        SCOPED_TRACE(farbe);
        const std::string name = std::string(farbe) + ".psd";
        Machen({pvtool::kConvert, Pfad("quelle.png").string(), "-colorspace", farbe, "-depth", "8",
                Pfad(name).string()});
        const Offen o(Pfad(name));
        ASSERT_TRUE(o.o.ok) << o.o.meldungen;
        ASSERT_EQ(o.o.bild->Bildbreite, 12);
        ASSERT_NE(o.o.bild->Alphagworld, nullptr);
        const pvtest::Rgbabild unser = o.Bild();
        const std::string erstes = Pfad(name).string() + "[0]";
        EXPECT_LE(pvtest::Abweichung(Deckungen(unser), Magickebene(erstes, "extract")), 1);
        if (std::string(farbe) == "Gray") {
            Bytes grau;
            for (std::size_t i = 0; i < unser.rgba.size(); i += 4) grau.push_back(unser.rgba[i]);
            EXPECT_LE(pvtest::Abweichung(grau, Magickebene(erstes, "off")), 1);
        } else if (std::string(farbe) == "sRGB") {
            // ImageMagick reads its own RGB document's colours wrong where
            // they are partly transparent: they are those of the picture
            // it was given.
            EXPECT_LE(pvtest::Abweichung(unser, Magick(Pfad("quelle.png"))), 1);
        }
    }
}

// Lab and multichannel documents, made from ImageMagick's RGB and CMYK
// documents by changing the colour mode in the header: a Lab document's
// colours are its samples (L 0 to 100, a and b offset by 128) converted as
// Little CMS's transicc converts them; a multichannel one of three or four
// channels shows its first three as red, green and blue, as ImageMagick
// reads it, also at 16 bits.
TEST_F(ForeignReaders, LabAndMultichannelPhotoshopDocumentsOpen) {
    constexpr const char* kTransicc = "/usr/bin/transicc";
    if (!pvtool::AlleVorhanden({pvtool::kConvert, kTransicc})) GTEST_SKIP() << "ImageMagick or transicc is missing";
    auto modus = [&](const char* aus, const char* ein, UInt8 farbmodus) {
        Bytes d = pvtool::Lesen(Pfad(aus));
        d[25] = farbmodus;
        pvtool::Schreiben(Pfad(ein), d);
    };
    Machen({pvtool::kConvert, "-size", "6x4", "gradient:#b09070-#70a0c0", "-depth", "8", Pfad("rgb8.psd").string()});
    Machen({pvtool::kConvert, "-size", "6x4", "gradient:#c08040-#204080", "-depth", "16", Pfad("rgb16.psd").string()});
    Machen({pvtool::kConvert, "-size", "6x4", "gradient:#c08040-#204080", "-colorspace", "CMYK", "-depth", "8",
            Pfad("cmyk8.psd").string()});
    modus("rgb8.psd", "lab.psd", 9);
    modus("rgb16.psd", "mehr16.psd", 7);
    modus("cmyk8.psd", "mehr4.psd", 7);
    for (const char* name : {"mehr16.psd", "mehr4.psd"}) {
        SCOPED_TRACE(name);
        const Offen o(Pfad(name));
        ASSERT_TRUE(o.o.ok) << o.o.meldungen;
        EXPECT_LE(pvtest::Abweichung(o.Bild(), Magick(Pfad(name).string() + "[0]")), 1);
    }
    // The stored samples, read back as RGB by ImageMagick from the RGB
    // document, are L, a and b.
    const pvtest::Rgbabild proben = Magick(Pfad("rgb8.psd").string() + "[0]");
    std::string eingabe;
    for (std::size_t i = 0; i < proben.rgba.size(); i += 4)
        eingabe += std::to_string(proben.rgba[i] * 100.0 / 255.0) + " " + std::to_string(proben.rgba[i + 1] - 128) +
                   " " + std::to_string(proben.rgba[i + 2] - 128) + "\n";
    pvtool::Schreiben(Pfad("lab.txt"), Bytes(eingabe.begin(), eingabe.end()));
    pvtest::ProcessOptions optionen;
    optionen.in = pvtest::Stream::File(Pfad("lab.txt").string());
    optionen.out = pvtest::Stream::Capture();
    optionen.err = pvtest::Stream::Null();
    const pvtest::ProcessResult lcms =
        pvtest::RunProcess({kTransicc, "-i", "*Lab", "-o", "*sRGB", "-t", "0", "-n"}, optionen);
    ASSERT_TRUE(lcms.Ok());
    const Offen o(Pfad("lab.psd"));
    ASSERT_TRUE(o.o.ok) << o.o.meldungen;
    const pvtest::Rgbabild b = o.Bild();
    std::istringstream zahlen(lcms.out);
    for (std::size_t i = 0; i < b.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c) {
            double soll = 0;
            ASSERT_TRUE(zahlen >> soll) << i;
            EXPECT_NEAR(b.rgba[i + std::size_t(c)], std::clamp(soll, 0.0, 255.0), 2.5) << i / 4 << " " << c;
        }
}

// ---- JPEG 2000

// Components subsampled by different amounts (2 x 1 for the first, 4 x 2
// for the others) are spread over the image's size as opj_decompress
// -upsample spreads them; a CIELab file is converted as opj_decompress
// converts it; a High-Throughput name holds a JP2 file like any other.
TEST_F(ForeignReaders, JpegTwoThousandFilesDecodeAsOpjDecompressDecodesThem) {
    if (!pvtool::AlleVorhanden({pvtool::kConvert, kOpjCompress, kOpjDecompress}))
        GTEST_SKIP() << "ImageMagick or the OpenJPEG tools are not installed";
    // Bare planes of 48 x 32: the first at 24 x 32, the others at 12 x 16.
    std::string roh;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 24; ++x) roh.push_back(char((x * 9 + y * 2) & 255));
    for (int c = 1; c <= 2; ++c)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 12; ++x) roh.push_back(char(c == 1 ? y * 15 : x * 20 + y * 3));
    const fs::path planes = Pfad("planes.raw");
    pvtool::Schreiben(planes, Bytes(roh.begin(), roh.end()));
    std::string still;
    ASSERT_TRUE(pvtool::Ausfuehren({kOpjCompress, "-i", planes.string(), "-o", Pfad("teil.jp2").string(), "-F",
                                    "48,32,3,8,u@2x1:4x2:4x2", "-n", "3"},
                                   &still));
    Machen({pvtool::kConvert, "-size", "40x30", "gradient:#203040-#c0a080", "-depth", "8", Pfad("quelle.ppm").string()});
    ASSERT_TRUE(pvtool::Ausfuehren(
        {kOpjCompress, "-i", Pfad("quelle.ppm").string(), "-o", Pfad("rgb.jp2").string(), "-n", "3"}, &still));
    // The colour box (method 1, enumerated colour space) says sRGB for the
    // planes, as they are (opj_compress calls subsampled ones sYCC), and
    // CIELab with the default ranges for the picture.
    auto farbraum = [](Bytes d, UInt8 raum) {
        const std::string s(d.begin(), d.end());
        const std::size_t colr = s.find("colr");
        EXPECT_NE(colr, std::string::npos);
        if (colr != std::string::npos) d[colr + 10] = raum;
        return d;
    };
    pvtool::Schreiben(Pfad("teil.jp2"), farbraum(pvtool::Lesen(Pfad("teil.jp2")), 16));
    pvtool::Schreiben(Pfad("lab.jp2"), farbraum(pvtool::Lesen(Pfad("rgb.jp2")), 14));
    Bytes ht = pvtool::Lesen(Pfad("rgb.jp2"));
    std::memcpy(ht.data() + 20, "jph ", 4);  // the file type box's brand
    pvtool::Schreiben(Pfad("rgb.jph"), ht);
    struct Fall {
        const char* name;
        bool upsample;
        int breite, hoehe;
    };
    const Fall faelle[] = {{"teil.jp2", true, 48, 32}, {"lab.jp2", false, 40, 30}, {"rgb.jph", false, 40, 30}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const fs::path ppm = Pfad(std::string(f.name) + ".ppm");
        std::vector<std::string> arg = {kOpjDecompress, "-i", Pfad(f.name).string(), "-o", ppm.string()};
        if (std::string(f.name) == "rgb.jph") arg[2] = Pfad("rgb.jp2").string();
        if (f.upsample) arg.push_back("-upsample");
        ASSERT_TRUE(pvtool::Ausfuehren(arg, &still));
        const pvtest::Rgbabild opj = Magick(ppm);
        ASSERT_EQ(opj.breite, f.breite);
        ASSERT_EQ(opj.hoehe, f.hoehe);
        const Offen o(Pfad(f.name));
        ASSERT_TRUE(o.o.ok) << o.o.meldungen;
        EXPECT_LE(pvtest::Abweichung(o.Bild(), opj), 1);
    }
}

// ---- Icons

// Icons of ImageMagick (32-bit, with alpha) and netpbm (1-bit, with an AND
// mask) decode as ImageMagick decodes them, also with the directory entry's
// height doubled as writers that count the mask rows store it.
TEST_F(ForeignReaders, IconsKeepTheirSizeAndMaskWhenTheEntryHeightCountsTheMask) {
    if (!pvtool::AlleVorhanden({pvtool::kConvert, kPpmtowinicon}))
        GTEST_SKIP() << "ImageMagick or netpbm is not installed";
    Machen({pvtool::kConvert, "-size", "16x16", "xc:red", "-fill", "blue", "-draw", "rectangle 0,0 7,7", "-fill", "lime",
            "-draw", "rectangle 8,8 15,15", "-transparent", "blue", Pfad("magick.ico").string()});
    Machen({pvtool::kConvert, "-size", "16x16", "xc:red", "-fill", "blue", "-draw", "rectangle 0,0 7,7", "-depth", "8",
            Pfad("bild.ppm").string()});
    Machen({pvtool::kConvert, "-size", "16x16", "xc:white", "-fill", "black", "-draw", "rectangle 4,4 11,11",
            "-colorspace", "gray", "-depth", "8", "pgm:" + Pfad("maske.pgm").string()});
    Machen({kPpmtowinicon, "-andpgms", Pfad("bild.ppm").string(), Pfad("maske.pgm").string()},
           Pfad("netpbm.ico").string());
    for (const char* name : {"magick.ico", "netpbm.ico"}) {
        const pvtest::Rgbabild im = Magick(Pfad(name));
        ASSERT_EQ(im.hoehe, 16) << name;
        Bytes doppelt = pvtool::Lesen(Pfad(name));
        doppelt[7] = 32;
        pvtool::Schreiben(Pfad(std::string("hoch-") + name), doppelt);
        for (const std::string& datei : {std::string(name), std::string("hoch-") + name}) {
            SCOPED_TRACE(datei);
            const Offen o(Pfad(datei));
            ASSERT_TRUE(o.o.ok) << o.o.meldungen;
            EXPECT_EQ(pvtest::Abweichung(o.Bild(), im), 0);
        }
    }
}

// ---- PICT

// ImageMagick writes an image with alpha as 32-bit direct pixels of four
// packed planes (pack type 4), with two-byte row counts from 201 bytes a
// row on; each width opens with its colours and transparency (ImageMagick's
// own reader drops the alpha, so that is judged by the PNG of the picture).
TEST_F(ForeignReaders, ImageMagickPictWithAlphaOpensWithItsPixels) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    for (int breite : {49, 52, 62, 70}) {
        SCOPED_TRACE(breite);
        const std::string b = std::to_string(breite);
        Machen({pvtool::kConvert, "-size", b + "x30", "gradient:red-blue", "(", "-size", b + "x30",
                "gradient:white-black", ")", "-alpha", "off", "-compose", "copy_opacity", "-composite", "-depth", "8",
                Pfad("quelle.png").string()});
        Machen({pvtool::kConvert, Pfad("quelle.png").string(), "PICT:" + Pfad("alpha.pict").string()});
        const pvtest::Rgbabild quelle = Magick(Pfad("quelle.png"));
        const Offen o(Pfad("alpha.pict"));
        ASSERT_TRUE(o.o.ok) << o.o.meldungen;
        EXPECT_EQ(o.o.meldungen, "");
        ASSERT_NE(o.o.bild->Alphagworld, nullptr);
        EXPECT_EQ(pvtest::Abweichung(o.Bild(), quelle), 0);
    }
}

// ---- BLP

// A BLP1 texture around ImageMagick's JPEG data (its planes hold blue,
// green, red): the picture is ImageMagick's decoding of the JPEG with red and
// blue exchanged. A palettised BLP2 texture shows its palette's colours with
// the opacity of its alpha bits (8, 4 or 1 a pixel, or none).
TEST_F(ForeignReaders, BlpTexturesShowTheirColours) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    Machen({pvtool::kConvert, "-size", "16x12", "gradient:#e02010-#1040c0", "-quality", "95", "-sampling-factor", "1x1",
            Pfad("planes.jpg").string()});
    pvtest::Rgbabild erwartet = Magick(Pfad("planes.jpg"));
    for (std::size_t i = 0; i < erwartet.rgba.size(); i += 4) std::swap(erwartet.rgba[i], erwartet.rgba[i + 2]);
    const Bytes jpeg = pvtool::Lesen(Pfad("planes.jpg"));
    const std::string s(jpeg.begin(), jpeg.end());
    const std::size_t sos = s.find("\xFF\xDA");
    ASSERT_NE(sos, std::string::npos);
    Bytes blp1(160, 0);
    std::memcpy(blp1.data(), "BLP1", 4);
    Le32an(blp1, 12, 16);
    Le32an(blp1, 16, 12);
    Le32an(blp1, 156, UInt32(sos));
    blp1.insert(blp1.end(), jpeg.begin(), jpeg.begin() + std::ptrdiff_t(sos));
    Le32an(blp1, 28, UInt32(blp1.size()));
    Le32an(blp1, 92, UInt32(jpeg.size() - sos));
    blp1.insert(blp1.end(), jpeg.begin() + std::ptrdiff_t(sos), jpeg.end());
    pvtool::Schreiben(Pfad("jpeg.blp"), blp1);
    {
        const Offen o(Pfad("jpeg.blp"));
        ASSERT_TRUE(o.o.ok) << o.o.meldungen;
        EXPECT_EQ(o.o.bild->Formatcode, FourCC("BLP1"));
        EXPECT_EQ(pvtest::Abweichung(o.Bild(), erwartet), 0);
    }

    // 4 x 2 pixels of indices 0 to 7 into a palette of blue, green, red,
    // unused; then the opacity of each pixel.
    const UInt8 deckung[8] = {255, 0, 128, 255, 17, 34, 0, 255};
    for (int alphatiefe : {0, 1, 4, 8}) {
        SCOPED_TRACE(alphatiefe);
        Bytes d(148 + 1024, 0);
        std::memcpy(d.data(), "BLP2", 4);
        Le32an(d, 4, 1);
        d[8] = 1;
        d[9] = UInt8(alphatiefe);
        Le32an(d, 12, 4);
        Le32an(d, 16, 2);
        Le32an(d, 20, 148 + 1024);
        for (int i = 0; i < 8; ++i) {
            d[std::size_t(148 + 4 * i)] = UInt8(30 * i);
            d[std::size_t(148 + 4 * i + 1)] = UInt8(100 + i);
            d[std::size_t(148 + 4 * i + 2)] = UInt8(250 - 20 * i);
            d.push_back(UInt8(7 - i));
        }
        Bytes alpha;
        if (alphatiefe == 8) alpha.assign(deckung, deckung + 8);
        if (alphatiefe == 4)
            for (int i = 0; i < 8; i += 2) alpha.push_back(UInt8(deckung[i] / 17 | (deckung[i + 1] / 17) << 4));
        if (alphatiefe == 1) {
            alpha.push_back(0);
            for (int i = 0; i < 8; ++i) alpha[0] |= UInt8((deckung[i] >= 128) << i);
        }
        d.insert(d.end(), alpha.begin(), alpha.end());
        Le32an(d, 84, UInt32(8 + alpha.size()));
        pvtool::Schreiben(Pfad("palette.blp"), d);
        const Offen o(Pfad("palette.blp"));
        ASSERT_TRUE(o.o.ok) << o.o.meldungen;
        EXPECT_EQ(o.o.bild->Formatcode, FourCC("BLP2"));
        const pvtest::Rgbabild b = o.Bild();
        ASSERT_EQ(b.breite, 4);
        ASSERT_EQ(b.hoehe, 2);
        for (int i = 0; i < 8; ++i) {
            const int index = 7 - i;
            const UInt8* p = &b.rgba[std::size_t(4 * i)];
            EXPECT_EQ(p[0], 250 - 20 * index) << i;
            EXPECT_EQ(p[1], 100 + index) << i;
            EXPECT_EQ(p[2], 30 * index) << i;
            const int a = alphatiefe == 0 ? 255 : alphatiefe == 1 ? (deckung[i] >= 128 ? 255 : 0)
                        : alphatiefe == 4 ? deckung[i] / 17 * 17 : deckung[i];
            EXPECT_EQ(p[3], a) << i;
        }
    }
}

// A BLP1 texture whose JPEG has four planes: blue, green, red and opacity
// as they stand, with or without an Adobe marker (the way Pillow reads them:
// its colours are ours over black). The opacity is kept when the header
// gives alpha bits; with none the picture is opaque. The JPEG is made here
// at quality 100 without subsampling, so each sample is within a few steps
// of what was coded.
TEST_F(ForeignReaders, BlpTexturesOfFourJpegPlanesReadBlueGreenRedAlpha) {
    constexpr int w = 16, h = 12;
    auto ebene = [](int x, int y, int k) {
        switch (k) {
            case 0: return UInt8(x * 15);        // blue
            case 1: return UInt8(y * 20);        // green
            case 2: return UInt8(200 - x * 10);  // red
            default: return UInt8(x < 8 ? 255 : 96 + y * 4);
        }
    };
    for (const bool adobe : {false, true})
        for (const UInt32 alphabits : {8u, 0u}) {
            SCOPED_TRACE(std::string(adobe ? "Adobe marker" : "no marker") + ", alpha bits " + std::to_string(alphabits));
            jpeg_compress_struct c{};
            jpeg_error_mgr e{};
            c.err = jpeg_std_error(&e);
            jpeg_create_compress(&c);
            unsigned char* mem = nullptr;
            unsigned long memlaenge = 0;
            jpeg_mem_dest(&c, &mem, &memlaenge);
            c.image_width = w;
            c.image_height = h;
            c.input_components = 4;
            c.in_color_space = JCS_CMYK;
            jpeg_set_defaults(&c);
            jpeg_set_quality(&c, 100, TRUE);
            c.write_Adobe_marker = adobe;
            for (int k = 0; k < 4; ++k) c.comp_info[k].h_samp_factor = c.comp_info[k].v_samp_factor = 1;
            jpeg_start_compress(&c, TRUE);
            std::vector<JSAMPLE> reihe(w * 4);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x)
                    for (int k = 0; k < 4; ++k) reihe[std::size_t(4 * x + k)] = ebene(x, y, k);
                JSAMPROW z = reihe.data();
                jpeg_write_scanlines(&c, &z, 1);
            }
            jpeg_finish_compress(&c);
            jpeg_destroy_compress(&c);
            const Bytes jpeg(mem, mem + memlaenge);
            std::free(mem);

            const std::string s(jpeg.begin(), jpeg.end());
            const std::size_t sos = s.find("\xFF\xDA");
            ASSERT_NE(sos, std::string::npos);
            Bytes blp1(160, 0);
            std::memcpy(blp1.data(), "BLP1", 4);
            Le32an(blp1, 8, alphabits);
            Le32an(blp1, 12, w);
            Le32an(blp1, 16, h);
            Le32an(blp1, 20, 5);
            Le32an(blp1, 156, UInt32(sos));
            blp1.insert(blp1.end(), jpeg.begin(), jpeg.begin() + std::ptrdiff_t(sos));
            Le32an(blp1, 28, UInt32(blp1.size()));
            Le32an(blp1, 92, UInt32(jpeg.size() - sos));
            blp1.insert(blp1.end(), jpeg.begin() + std::ptrdiff_t(sos), jpeg.end());
            pvtool::Schreiben(Pfad("vier.blp"), blp1);

            const Offen o(Pfad("vier.blp"));
            ASSERT_TRUE(o.o.ok) << o.o.meldungen;
            EXPECT_EQ(o.o.meldungen, "");
            EXPECT_EQ(o.o.bild->Alphagworld != nullptr, alphabits != 0);
            const pvtest::Rgbabild b = o.Bild();
            ASSERT_EQ(b.breite, w);
            ASSERT_EQ(b.hoehe, h);
            int schlimmste = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const UInt8* p = &b.rgba[std::size_t(4 * (y * w + x))];
                    const int erwartet[4] = {ebene(x, y, 2), ebene(x, y, 1), ebene(x, y, 0),
                                             alphabits ? ebene(x, y, 3) : 255};
                    for (int k = 0; k < 4; ++k) schlimmste = std::max(schlimmste, std::abs(int(p[k]) - erwartet[k]));
                }
            EXPECT_LE(schlimmste, 3);
        }
}

// BLP2 textures of DXT blocks as Pillow's reader takes them: the alpha
// encoding (0 DXT1, 1 DXT3, 7 DXT5) names the kind of block whatever opacity
// depth the header gives beside it, and a first mipmap whose size was left
// 0 runs to the end of the file. Pillow's decoding of each file is the judge.
TEST_F(ForeignReaders, BlpDxtTexturesReadAsPillowReadsThem) {
    if (!Pillowda()) GTEST_SKIP() << "Pillow is not installed";
    constexpr UInt32 w = 16, h = 8;
    // Blocks of every kind: opacity ramps and varied colours.
    auto bloecke = [](int art) {
        Bytes b;
        for (UInt32 k = 0; k < (w / 4) * (h / 4); ++k) {
            if (art == 3)
                for (int i = 0; i < 8; ++i) b.push_back(UInt8((2 * i + k) % 16 | ((2 * i + 1 + 3 * k) % 16) << 4));
            if (art == 5) b.insert(b.end(), {UInt8(20 + 30 * k), UInt8(230 - 20 * k), 0x88, 0xC6, 0xFA, 0x05, 0x39, 0x77});
            UInt16 c0 = UInt16(0xF81F - 0x0841 * k), c1 = UInt16(0x07E0 + 0x1002 * k);
            if (art == 1 && k % 2) std::swap(c0, c1);  // DXT1 blocks of three colours and transparency
            b.insert(b.end(), {UInt8(c0), UInt8(c0 >> 8), UInt8(c1), UInt8(c1 >> 8), 0x1B, UInt8(0xE4 + k), 0x4E, 0xB1});
        }
        return b;
    };
    struct Fall {
        int art;
        UInt8 alphatiefe, alphakodierung;
        bool groesse;  // the first mipmap's size given
    };
    const Fall faelle[] = {{1, 0, 0, true},  {1, 1, 0, true},  {1, 8, 0, true},  {3, 8, 1, true},
                           {3, 4, 1, true},  {3, 1, 1, true},  {5, 8, 7, true},  {5, 1, 7, true},
                           {1, 1, 0, false}, {3, 8, 1, false}, {5, 8, 7, false}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE("DXT" + std::to_string(f.art) + ", alpha depth " + std::to_string(f.alphatiefe) +
                     (f.groesse ? "" : ", mipmap size 0"));
        const Bytes daten = bloecke(f.art);
        Bytes d(148 + 1024, 0);
        std::memcpy(d.data(), "BLP2", 4);
        Le32an(d, 4, 1);
        d[8] = 2;
        d[9] = f.alphatiefe;
        d[10] = f.alphakodierung;
        Le32an(d, 12, w);
        Le32an(d, 16, h);
        Le32an(d, 20, UInt32(d.size()));
        if (f.groesse) Le32an(d, 84, UInt32(daten.size()));
        d.insert(d.end(), daten.begin(), daten.end());
        pvtool::Schreiben(Pfad("dxt.blp"), d);
        const pvtest::Rgbabild erwartet = Pillow(Pfad("dxt.blp"));
        ASSERT_EQ(erwartet.rgba.size(), std::size_t(w * h * 4));
        const Offen o(Pfad("dxt.blp"));
        ASSERT_TRUE(o.o.ok) << o.o.meldungen;
        EXPECT_EQ(o.o.bild->Formatcode, FourCC("BLP2"));
        EXPECT_EQ(o.o.bild->Alphagworld != nullptr, f.alphatiefe != 0);
        const pvtest::Rgbabild b = o.Bild();
        ASSERT_EQ(b.breite, SInt32(w));
        ASSERT_EQ(b.hoehe, SInt32(h));
        int schlimmste = 0;
        for (std::size_t i = 0; i < b.rgba.size(); ++i)
            schlimmste = std::max(schlimmste, std::abs(int(b.rgba[i]) - int(erwartet.rgba[i])));
        // Pillow widens 5- and 6-bit colours by shifting alone (31 becomes
        // 248), libsquish by repeating the high bits (255).
        EXPECT_LE(schlimmste, 8);
    }
}

// Palettised BLP1 and BLP2 textures of Pillow's writer: a palette of
// opacities (its header's second byte 1) shows them as Pillow does, a
// palette of colours alone is opaque; 425 pixels wide; BLP2 also with its
// smaller mipmaps added.
TEST_F(ForeignReaders, BlpPalettesOfPillowReadAsPillowReadsThem) {
    if (!Pillowda()) GTEST_SKIP() << "Pillow is not installed";
    for (const char* modus : {"RGBA", "RGB"})
        for (const char* version : {"BLP1", "BLP2"}) {
            SCOPED_TRACE(std::string(modus) + " " + version);
            const fs::path datei = Pfad("pillow.blp");
            Machen({kPython, "-c",
                    "import sys\nfrom PIL import Image\n"
                    "b = Image.new(sys.argv[1], (425, 9))\n"
                    "b.putdata([(x * 3 % 256, y * 28, (x + y) % 256, x * 7 % 256 if y < 5 else 255)[:len(sys.argv[1])]"
                    " for y in range(9) for x in range(425)])\n"
                    "b.quantize(200, method=Image.Quantize.FASTOCTREE).save(sys.argv[3], blp_version=sys.argv[2])",
                    modus, version, datei.string()});
            const pvtest::Rgbabild erwartet = Pillow(datei);
            ASSERT_EQ(erwartet.breite, 425);
            {
                const Offen o(datei);
                ASSERT_TRUE(o.o.ok) << o.o.meldungen;
                EXPECT_EQ(o.o.bild->Alphagworld != nullptr, std::string(modus) == "RGBA");
                EXPECT_EQ(pvtest::Abweichung(o.Bild(), erwartet), 0);
            }
            if (std::string(version) != "BLP2") continue;
            // The smaller mipmaps behind the first one (whose size holds the
            // indexes alone) are no opacity bits.
            Bytes d = pvtool::Lesen(datei);
            d[11] = 1;
            UInt32 w = 425 / 2, h = 9 / 2;
            for (std::size_t k = 1; k < 16 && w > 0 && h > 0; ++k, w /= 2, h /= 2) {
                Le32an(d, 20 + 4 * k, UInt32(d.size()));
                Le32an(d, 84 + 4 * k, w * h);
                for (UInt32 i = 0; i < w * h; ++i) d.push_back(UInt8(i * 37 % 200));
            }
            pvtool::Schreiben(Pfad("mipmaps.blp"), d);
            const Offen o(Pfad("mipmaps.blp"));
            ASSERT_TRUE(o.o.ok) << o.o.meldungen;
            EXPECT_EQ(pvtest::Abweichung(o.Bild(), Pillow(Pfad("mipmaps.blp"))), 0) << "with mipmaps";
        }
}

// ---- OpenEXR

// A deep file of scan lines in one part, written by the OpenEXR library:
// one sample a pixel (with its depth), so the flat picture the library's
// compositing makes of it has the samples' colours (linear light, shown in
// sRGB) and opacity.
TEST_F(ForeignReaders, DeepScanLineOpenExrOfOnePartOpens) {
    constexpr int kW = 7, kH = 5;
    std::vector<unsigned int> anzahl(kW * kH, 1);
    std::vector<half> werte(std::size_t(kW * kH) * 4);
    std::vector<half*> zeiger[4];
    for (int c = 0; c < 4; ++c) zeiger[c].resize(kW * kH);
    auto wert = [](int x, int y, int c) {
        return c == 3 ? (x < 3 ? 1.0f : 0.5f) : float(c == 0 ? x : c == 1 ? y : x + y) / 12.0f;
    };
    for (int i = 0; i < kW * kH; ++i)
        for (int c = 0; c < 4; ++c) {
            half& h = werte[std::size_t(4 * i + c)];
            const float a = wert(i % kW, i / kW, 3);
            h = c == 3 ? a : wert(i % kW, i / kW, c) * a;  // colours stored associated with their alpha
            zeiger[c][std::size_t(i)] = &h;
        }
    // Every sample at a depth of its own (deep data without depths is not
    // composited by the library).
    std::vector<float> z(kW * kH);
    std::vector<float*> tiefen(kW * kH);
    for (int i = 0; i < kW * kH; ++i) z[std::size_t(i)] = 1.0f + float(i), tiefen[std::size_t(i)] = &z[std::size_t(i)];
    const fs::path datei = Pfad("tief.exr");
    {
        Imf::Header kopf(kW, kH);
        for (const char* n : {"R", "G", "B", "A"}) kopf.channels().insert(n, Imf::Channel(Imf::HALF));
        kopf.channels().insert("Z", Imf::Channel(Imf::FLOAT));
        kopf.setType(Imf::DEEPSCANLINE);
        kopf.compression() = Imf::ZIPS_COMPRESSION;
        Imf::DeepScanLineOutputFile aus(datei.c_str(), kopf);
        Imf::DeepFrameBuffer puffer;
        puffer.insertSampleCountSlice(Imf::Slice(Imf::UINT, reinterpret_cast<char*>(anzahl.data()),
                                                 sizeof(unsigned int), sizeof(unsigned int) * kW));
        const char* namen[4] = {"R", "G", "B", "A"};
        for (int c = 0; c < 4; ++c)
            puffer.insert(namen[c], Imf::DeepSlice(Imf::HALF, reinterpret_cast<char*>(zeiger[c].data()),
                                                   sizeof(half*), sizeof(half*) * kW, sizeof(half)));
        puffer.insert("Z", Imf::DeepSlice(Imf::FLOAT, reinterpret_cast<char*>(tiefen.data()), sizeof(float*),
                                          sizeof(float*) * kW, sizeof(float)));
        aus.setFrameBuffer(puffer);
        aus.writePixels(kH);
    }
    const Offen o(datei);
    ASSERT_TRUE(o.o.ok) << o.o.meldungen;
    const pvtest::Rgbabild b = o.Bild();
    ASSERT_EQ(b.breite, kW);
    ASSERT_EQ(b.hoehe, kH);
    auto srgb = [](double v) {
        v = std::clamp(v, 0.0, 1.0);
        return int(std::lround(255.0 * (v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055)));
    };
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            for (int c = 0; c < 4; ++c) {
                const double soll = c == 3 ? 255.0 * wert(x, y, 3) : srgb(double(half(wert(x, y, c))));
                EXPECT_NEAR(b.rgba[std::size_t(4 * (y * kW + x) + c)], soll, 1.5) << x << "," << y << " " << c;
            }
}

// A deep file of scan lines without a Z channel: each pixel's samples (none
// to three, partly transparent) are composited front to back in the order
// they are stored. Judged by the library's own compositing of the same
// samples given depths that rise in that order. Deep tiles, which the
// library does not make flat, give the same picture with and without Z.
TEST_F(ForeignReaders, DeepOpenExrWithoutDepthsCompositesItsSamplesInStoredOrder) {
    constexpr int kW = 6, kH = 4;
    auto schreiben = [&](const fs::path& datei, bool mitz, bool gekachelt = false) {
        std::vector<unsigned int> anzahl(kW * kH);
        std::vector<std::vector<half>> werte(std::size_t(kW * kH));
        std::vector<std::vector<float>> z(std::size_t(kW * kH));
        std::vector<half*> zeiger[4];
        std::vector<float*> tiefen(kW * kH);
        for (auto& v : zeiger) v.resize(kW * kH);
        for (int i = 0; i < kW * kH; ++i) {
            const unsigned n = unsigned(i % 4);
            anzahl[std::size_t(i)] = n;
            std::vector<half>& w = werte[std::size_t(i)];
            w.resize(std::size_t(n) * 4);
            for (unsigned k = 0; k < n; ++k) {
                const float a = k == 2 && i % 3 == 0 ? 1.0f : 0.3f + 0.2f * float(k);
                const float farbe[3] = {k == 0 ? 1.0f : 0.1f, k == 1 ? 0.8f : 0.05f, float(i) / float(kW * kH)};
                for (int c = 0; c < 3; ++c) w[std::size_t(c * n + k)] = farbe[c] * a;  // associated with alpha
                w[std::size_t(3 * n + k)] = a;
                z[std::size_t(i)].push_back(1.0f + float(k));
            }
            for (int c = 0; c < 4; ++c) zeiger[c][std::size_t(i)] = w.data() + std::size_t(c) * n;
            tiefen[std::size_t(i)] = z[std::size_t(i)].data();
        }
        Imf::Header kopf(kW, kH);
        for (const char* n : {"R", "G", "B", "A"}) kopf.channels().insert(n, Imf::Channel(Imf::HALF));
        if (mitz) kopf.channels().insert("Z", Imf::Channel(Imf::FLOAT));
        kopf.setType(gekachelt ? Imf::DEEPTILE : Imf::DEEPSCANLINE);
        kopf.compression() = Imf::ZIPS_COMPRESSION;
        if (gekachelt) kopf.setTileDescription(Imf::TileDescription(4, 3));
        Imf::DeepFrameBuffer puffer;
        puffer.insertSampleCountSlice(Imf::Slice(Imf::UINT, reinterpret_cast<char*>(anzahl.data()),
                                                 sizeof(unsigned int), sizeof(unsigned int) * kW));
        const char* namen[4] = {"R", "G", "B", "A"};
        for (int c = 0; c < 4; ++c)
            puffer.insert(namen[c], Imf::DeepSlice(Imf::HALF, reinterpret_cast<char*>(zeiger[c].data()),
                                                   sizeof(half*), sizeof(half*) * kW, sizeof(half)));
        if (mitz)
            puffer.insert("Z", Imf::DeepSlice(Imf::FLOAT, reinterpret_cast<char*>(tiefen.data()), sizeof(float*),
                                              sizeof(float*) * kW, sizeof(float)));
        if (gekachelt) {
            Imf::DeepTiledOutputFile aus(datei.c_str(), kopf);
            aus.setFrameBuffer(puffer);
            aus.writeTiles(0, aus.numXTiles(0) - 1, 0, aus.numYTiles(0) - 1, 0, 0);
        } else {
            Imf::DeepScanLineOutputFile aus(datei.c_str(), kopf);
            aus.setFrameBuffer(puffer);
            aus.writePixels(kH);
        }
    };
    schreiben(Pfad("ohne.exr"), false);
    schreiben(Pfad("mit.exr"), true);
    schreiben(Pfad("kacheln-ohne.exr"), false, true);
    schreiben(Pfad("kacheln-mit.exr"), true, true);
    const Offen mit(Pfad("mit.exr"));
    ASSERT_TRUE(mit.o.ok) << mit.o.meldungen;
    const Offen ohne(Pfad("ohne.exr"));
    ASSERT_TRUE(ohne.o.ok) << ohne.o.meldungen;
    EXPECT_EQ(ohne.o.meldungen, "");
    const pvtest::Rgbabild soll = mit.Bild(), ist = ohne.Bild();
    ASSERT_EQ(ist.breite, kW);
    ASSERT_EQ(ist.hoehe, kH);
    ASSERT_EQ(ist.rgba.size(), soll.rgba.size());
    for (std::size_t i = 0; i < ist.rgba.size(); ++i) EXPECT_NEAR(ist.rgba[i], soll.rgba[i], 1) << i / 4 << " " << i % 4;
    // Not all alike: a sample over others shows through them.
    EXPECT_NE(ist.rgba[std::size_t(4 * 1)], ist.rgba[std::size_t(4 * 2)]);
    for (const char* name : {"kacheln-ohne.exr", "kacheln-mit.exr"}) {
        SCOPED_TRACE(name);
        const Offen kacheln(Pfad(name));
        ASSERT_TRUE(kacheln.o.ok) << kacheln.o.meldungen;
        EXPECT_EQ(kacheln.o.meldungen, "");
        const pvtest::Rgbabild k = kacheln.Bild();
        ASSERT_EQ(k.rgba.size(), soll.rgba.size());
        int schlimmste = 0;
        for (std::size_t i = 0; i < k.rgba.size(); ++i) schlimmste = std::max(schlimmste, std::abs(int(k.rgba[i]) - int(soll.rgba[i])));
        EXPECT_LE(schlimmste, 1);
    }
}

}  // namespace
