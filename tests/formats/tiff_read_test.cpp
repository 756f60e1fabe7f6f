// The TIFF reader against files of other writers: a 37 x 23 picture written
// by ImageMagick and rewritten by the libtiff tools in every layout the
// reader handles (strips and tiles; none, PackBits, LZW with and without
// predictor, deflate and JPEG; 1 to 16 bits; grey, palette, RGB, RGBA,
// CMYK, Lab; chunky and planar; both byte orders; several pages), each read
// through Tiff_auspacken and compared with ImageMagick's decoding of the same
// file. Then damaged files, which fail with their message and never crash,
// and the reader's own rules on small files built by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <Lerc_c_api.h>
#include <zlib.h>

#include "bridges/PrvGWorld.h"
#include "fileio/FileIO.h"
#include "formats/reader_messages.h"
#include "formats/tiffjpeg/TiffCodecs.h"
#include "formats/tiffjpeg/TiffDecoders.h"
#include "formats/tiffjpeg/TiffDirectory.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/NewImage.h"
#include "foundation/Prvgrafik.h"
#include "foundation/file_sandbox.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "support/rgb_raster.h"
#include "records/Bildrec.h"
#include "shell/SmallDialogs.h"
#include "windows/CloseImage.h"
#include "processing/ColourConversion.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;
using pvtool::Ausfuehren;
using pvtool::kConvert;
using pvtool::Lesen;
using pvtool::Vorhanden;
using pvtest::Abweichung;

const char* const kTiffcp = "/usr/bin/tiffcp";
constexpr int kBreite = pvtest::kVorlagebreite, kHoehe = pvtest::kVorlagehoehe;

// What the reader made of a file.
struct Ergebnis {
    bool ok = false;
    bool gemeldet = false;
    Bildrec* bild = nullptr;
    std::string meldung;
    Ergebnis() = default;
    Ergebnis(const Ergebnis&) = delete;
    ~Ergebnis() {
        if (bild) Fensterinhaltloeschen(bild);
    }
};

// Reads the bytes as the open routine hands them over (the file followed by
// 8,192 zero bytes) in batch mode.
void Oeffnen(Ergebnis& e, const Bytes& datei, const std::string& pfad = "/tmp/test.tif",
             Seitenanforderung* seite = nullptr) {
    pvtest::Dateiblock block(datei);
    ASSERT_NE(block.block, nullptr);
    Initbildptr(e.bild);
    ASSERT_NE(e.bild, nullptr);
    Initfuerneuesbild(e.bild);
    G_messagestr.clear();
    FSSpec spec = pvtest::FileSandbox::Spec(pfad);
    e.ok = Tiff_auspacken(e.bild, block.block, block.laenge, spec, 1, nullptr, false, 0, 0, seite, e.gemeldet,
                          nullptr);
    e.meldung = G_messagestr.str();
}

// The pixels as bytes per pixel: RGB (indexed depths through the palette,
// grey images as three equal bytes), CMYK as stored, or RGBA with the alpha
// channel.
enum class Art { rgb, grau, cmyk, rgba };

Bytes Pixel(const Bildrec* r, Art art) {
    Bytes aus;
    pvtest::Bildpunktedurchgehen(r, [&](SInt32, SInt32, const pvtest::Bildpunkt& p) {
        switch (art) {
            case Art::cmyk: aus.insert(aus.end(), {p.null, p.rot, p.gruen, p.blau}); break;
            case Art::grau: aus.push_back(p.rot); break;
            case Art::rgb: aus.insert(aus.end(), {p.rot, p.gruen, p.blau}); break;
            case Art::rgba: aus.insert(aus.end(), {p.rot, p.gruen, p.blau, p.deckung}); break;
        }
    });
    return aus;
}

// ImageMagick's decoding of page `seite` in the layout.
Bytes Referenz(const fs::path& datei, int seite, Art art, const fs::path& ordner) {
    const fs::path roh = ordner / "referenz.raw";
    const char* form = art == Art::cmyk ? "cmyk:" : art == Art::grau ? "gray:" : art == Art::rgba ? "rgba:" : "rgb:";
    std::vector<std::string> argumente = {kConvert, datei.string() + "[" + std::to_string(seite) + "]"};
    if (art == Art::rgb || art == Art::rgba) argumente.insert(argumente.end(), {"-colorspace", "sRGB"});
    argumente.insert(argumente.end(), {"-depth", "8", std::string(form) + roh.string()});
    if (!Ausfuehren(argumente)) return {};
    return Lesen(roh);
}

class TiffReader : public testing::Test {
protected:
    void SetUp() override {
        saved = *G_origingParameterPtr;
        G_messagenormal = false;
        ordner = sandbox.Path("work");
        G_origingParameterPtr->Opentiffmultipagekind = 1;
        G_origingParameterPtr->Opentiffautoscale = 1;
    }
    void TearDown() override {
        *G_origingParameterPtr = saved;
        G_messagenormal = true;
    }
    pvtest::FileSandbox sandbox;
    fs::path ordner;
    Parameterrec saved;
};

// ---- Files of other writers against ImageMagick

class TiffReaderAgainstImageMagick : public TiffReader {
protected:
    void SetUp() override {
        TiffReader::SetUp();
        if (!Vorhanden(kConvert) || !Vorhanden(kTiffcp)) GTEST_SKIP() << "ImageMagick or tiffcp is not installed";
        pvtest::Vorlagenschreiben(ordner);
    }
    std::string Pfad(const std::string& name) const { return (ordner / name).string(); }

    // Runs a tool command line whose words "@name" stand for files of the
    // working folder.
    bool Machen(std::vector<std::string> befehl) {
        for (auto& w : befehl) {
            if (w == "convert") w = kConvert;
            else if (w == "tiffcp") w = kTiffcp;
            else if (!w.empty() && w[0] == '@') w = Pfad(w.substr(1));
        }
        return Ausfuehren(befehl);
    }
};

struct Fall {
    const char* name;
    std::vector<std::vector<std::string>> befehle;  // the last one makes @out.tif
    Art art;
    int toleranz;
    int seite = 0;
    // Compared with the samples as stored: the file rewritten uncompressed
    // by tiffcp (ImageMagick and tifftopnm read JPEG data through libtiff's
    // RGBA interface, which multiplies unassociated alpha into the colour).
    bool gespeichert = false;
    // With `gespeichert`: ImageMagick's own reading of the file gives the
    // alpha of the uncompressed copy (not so for JPEG tiles of grey with
    // alpha, whose alpha it misreads; tiffcp's copy is the judge then).
    bool direktgleich = true;
};

// A base file made by ImageMagick, then one libtiff rewrite per layout.
TEST_F(TiffReaderAgainstImageMagick, EveryLayoutReadsLikeImageMagick) {
    const std::vector<std::string> rgb = {"convert", "@farbe.ppm", "-depth", "8", "-compress", "none", "@rgb.tif"};
    const std::vector<std::string> rgb16 = {"convert", "@farbe16.ppm", "-depth", "16", "-compress", "none", "@rgb16.tif"};
    const std::vector<std::string> grau = {"convert", "@farbe.ppm", "-colorspace", "Gray", "-depth", "8",
                                           "-compress", "none", "@grau.tif"};
    const std::vector<std::string> rgba = {"convert", "@alpha.pam", "-depth", "8", "-compress", "none", "@rgba.tif"};
    const std::vector<std::string> cmyk = {"convert", "@farbe.ppm", "-colorspace", "CMYK", "-depth", "8",
                                           "-compress", "none", "@cmyk.tif"};
    // The colour reductions without dithering: ImageMagick 6 fills a table of
    // some 100 MB for each dithered one.
    const std::vector<std::string> palette = {"convert", "@farbe.ppm", "+dither", "-colors", "200", "-type", "Palette",
                                              "-compress", "none", "@palette.tif"};
    auto float32 = [](const std::string& quelle, std::vector<std::string> optionen,
                      const std::string& ziel = "@out.tif") {
        std::vector<std::string> b = {"convert", quelle, "-define", "quantum:format=floating-point", "-depth", "32"};
        b.insert(b.end(), optionen.begin(), optionen.end());
        b.push_back(ziel);
        return b;
    };
    auto cp = [](std::vector<std::string> optionen, const std::string& quelle) {
        std::vector<std::string> b = {"tiffcp"};
        b.insert(b.end(), optionen.begin(), optionen.end());
        b.push_back("@" + quelle);
        b.push_back("@out.tif");
        return b;
    };
    const std::vector<Fall> faelle = {
        {"rgb none", {rgb, cp({"-c", "none"}, "rgb.tif")}, Art::rgb, 0},
        {"rgb none big-endian", {rgb, cp({"-B", "-c", "none"}, "rgb.tif")}, Art::rgb, 0},
        {"rgb packbits", {rgb, cp({"-c", "packbits", "-r", "5"}, "rgb.tif")}, Art::rgb, 0},
        {"rgb lzw", {rgb, cp({"-c", "lzw", "-r", "4"}, "rgb.tif")}, Art::rgb, 0},
        {"rgb lzw predictor", {rgb, cp({"-c", "lzw:2", "-r", "7"}, "rgb.tif")}, Art::rgb, 0},
        {"rgb lzw predictor big-endian", {rgb, cp({"-B", "-c", "lzw:2"}, "rgb.tif")}, Art::rgb, 0},
        {"rgb zip", {rgb, cp({"-c", "zip", "-r", "6"}, "rgb.tif")}, Art::rgb, 0},
        {"rgb zip predictor", {rgb, cp({"-c", "zip:2"}, "rgb.tif")}, Art::rgb, 0},
        {"rgb planar", {rgb, cp({"-p", "separate", "-c", "none"}, "rgb.tif")}, Art::rgb, 0},
        {"rgb planar lzw predictor", {rgb, cp({"-p", "separate", "-c", "lzw:2", "-r", "8"}, "rgb.tif")}, Art::rgb, 0},
        {"rgb planar zip", {rgb, cp({"-p", "separate", "-c", "zip"}, "rgb.tif")}, Art::rgb, 0},
        {"rgb planar packbits", {rgb, cp({"-p", "separate", "-c", "packbits"}, "rgb.tif")}, Art::rgb, 0},
        {"rgb tiles", {rgb, cp({"-t", "-w", "16", "-l", "16", "-c", "none"}, "rgb.tif")}, Art::rgb, 0},
        {"rgb tiles lzw predictor", {rgb, cp({"-t", "-w", "16", "-l", "16", "-c", "lzw:2"}, "rgb.tif")}, Art::rgb, 0},
        {"rgb tiles zip", {rgb, cp({"-t", "-w", "16", "-l", "16", "-c", "zip"}, "rgb.tif")}, Art::rgb, 0},
        {"rgb tiles packbits", {rgb, cp({"-t", "-w", "16", "-l", "16", "-c", "packbits"}, "rgb.tif")}, Art::rgb, 0},
        {"rgb tiles planar", {rgb, cp({"-t", "-w", "16", "-l", "16", "-p", "separate"}, "rgb.tif")}, Art::rgb, 0},
        {"rgb tiles big-endian", {rgb, cp({"-B", "-t", "-w", "16", "-l", "16", "-c", "lzw"}, "rgb.tif")}, Art::rgb, 0},
        {"rgb jpeg", {rgb, cp({"-c", "jpeg", "-r", "16"}, "rgb.tif")}, Art::rgb, 3},
        {"rgb jpeg tiles", {rgb, cp({"-t", "-w", "16", "-l", "16", "-c", "jpeg"}, "rgb.tif")}, Art::rgb, 3},
        // JPEG of RGB samples as they are ("jpeg:r"): chunky, planar (one
        // single-component stream per plane), with alpha as a fourth
        // component or a fourth plane, in strips and tiles.
        {"rgb jpeg raw", {rgb, cp({"-c", "jpeg:r", "-r", "8"}, "rgb.tif")}, Art::rgb, 3},
        {"rgb jpeg planar", {rgb, cp({"-p", "separate", "-c", "jpeg:r", "-r", "8"}, "rgb.tif")}, Art::rgb, 3},
        {"rgb jpeg planar one strip", {rgb, cp({"-p", "separate", "-c", "jpeg:r"}, "rgb.tif")}, Art::rgb, 3},
        {"rgb jpeg planar tiles",
         {rgb, cp({"-t", "-w", "16", "-l", "16", "-p", "separate", "-c", "jpeg:r"}, "rgb.tif")}, Art::rgb, 3},
        {"rgba jpeg", {rgba, cp({"-c", "jpeg:r", "-r", "8"}, "rgba.tif")}, Art::rgba, 3, 0, true},
        {"rgba jpeg planar", {rgba, cp({"-p", "separate", "-c", "jpeg:r", "-r", "8"}, "rgba.tif")}, Art::rgba, 3, 0,
         true},
        {"rgba jpeg tiles", {rgba, cp({"-t", "-w", "16", "-l", "16", "-c", "jpeg:r"}, "rgba.tif")}, Art::rgba, 3, 0,
         true},
        {"rgba jpeg planar tiles",
         {rgba, cp({"-t", "-w", "16", "-l", "16", "-p", "separate", "-c", "jpeg:r"}, "rgba.tif")}, Art::rgba, 3, 0,
         true},
        // Grey with alpha: one stream of two components (the alpha had come
        // out as the green and blue of an opaque picture).
        {"grey alpha jpeg",
         {{"convert", "@alpha.pam", "-colorspace", "Gray", "-depth", "8", "-define", "tiff:alpha=unassociated",
           "-compress", "none", "@ga.tif"},
          cp({"-c", "jpeg", "-r", "8"}, "ga.tif")},
         Art::rgba, 3, 0, true},
        {"grey alpha jpeg tiles",
         {{"convert", "@alpha.pam", "-colorspace", "Gray", "-depth", "8", "-define", "tiff:alpha=unassociated",
           "-compress", "none", "@ga.tif"},
          cp({"-t", "-w", "16", "-l", "16", "-c", "jpeg"}, "ga.tif")},
         Art::rgba, 3, 0, true, false},
        {"rgb jpeg imagemagick",
         {{"convert", "@farbe.ppm", "-depth", "8", "-compress", "JPEG", "@out.tif"}},
         Art::rgb, 3},
        {"rgb 16 none", {rgb16, cp({"-c", "none"}, "rgb16.tif")}, Art::rgb, 1},
        {"rgb 16 big-endian lzw predictor", {rgb16, cp({"-B", "-c", "lzw:2"}, "rgb16.tif")}, Art::rgb, 1},
        {"rgb 16 little-endian zip predictor", {rgb16, cp({"-L", "-c", "zip:2"}, "rgb16.tif")}, Art::rgb, 1},
        {"rgb 16 tiles", {rgb16, cp({"-t", "-w", "16", "-l", "16"}, "rgb16.tif")}, Art::rgb, 1},
        {"rgba none", {rgba, cp({"-c", "none"}, "rgba.tif")}, Art::rgba, 0},
        {"rgba lzw predictor", {rgba, cp({"-c", "lzw:2"}, "rgba.tif")}, Art::rgba, 0},
        {"rgba zip planar", {rgba, cp({"-p", "separate", "-c", "zip"}, "rgba.tif")}, Art::rgba, 0},
        {"rgba tiles", {rgba, cp({"-t", "-w", "16", "-l", "16", "-c", "packbits"}, "rgba.tif")}, Art::rgba, 0},
        {"grey 8 none", {grau, cp({"-c", "none"}, "grau.tif")}, Art::grau, 0},
        {"grey 8 lzw predictor", {grau, cp({"-c", "lzw:2", "-r", "3"}, "grau.tif")}, Art::grau, 0},
        {"grey 8 zip predictor big-endian", {grau, cp({"-B", "-c", "zip:2"}, "grau.tif")}, Art::grau, 0},
        {"grey 8 tiles", {grau, cp({"-t", "-w", "16", "-l", "16", "-c", "lzw"}, "grau.tif")}, Art::grau, 0},
        {"grey 8 jpeg", {grau, cp({"-c", "jpeg"}, "grau.tif")}, Art::grau, 3},
        {"grey 4",
         {{"convert", "@farbe.ppm", "-colorspace", "Gray", "-depth", "4", "-compress", "none", "@out.tif"}},
         Art::grau, 0},
        {"grey 2",
         {{"convert", "@farbe.ppm", "-colorspace", "Gray", "-depth", "2", "-compress", "none", "@g2.tif"},
          cp({"-c", "packbits"}, "g2.tif")},
         Art::grau, 0},
        {"bilevel",
         {{"convert", "@farbe.ppm", "-monochrome", "-compress", "none", "@b1.tif"}, cp({"-c", "lzw"}, "b1.tif")},
         Art::grau, 0},
        {"bilevel tiles",
         {{"convert", "@farbe.ppm", "-monochrome", "-compress", "none", "@b1.tif"},
          cp({"-t", "-w", "16", "-l", "16"}, "b1.tif")},
         Art::grau, 0},
        // Fax tiles of Group 3, one- and two-dimensional (they had stayed
        // white), also in FillOrder 2.
        {"bilevel group 3 tiles",
         {{"convert", "@farbe.ppm", "-monochrome", "-depth", "1", "-compress", "none", "@b1.tif"},
          cp({"-t", "-w", "16", "-l", "16", "-c", "g3"}, "b1.tif")},
         Art::grau, 0},
        {"bilevel group 3 two-dimensional tiles fill order 2",
         {{"convert", "@farbe.ppm", "-monochrome", "-depth", "1", "-compress", "none", "@b1.tif"},
          cp({"-t", "-w", "32", "-l", "16", "-f", "lsb2msb", "-c", "g3:2d"}, "b1.tif")},
         Art::grau, 0},
        // FillOrder 2: the coded bytes stand bit-reversed (they had been
        // decoded as they stand: damaged or wrong).
        {"rgb zip fill order 2", {rgb, cp({"-f", "lsb2msb", "-c", "zip", "-r", "5"}, "rgb.tif")}, Art::rgb, 0},
        {"grey 8 packbits fill order 2 tiles",
         {grau, cp({"-t", "-w", "16", "-l", "16", "-f", "lsb2msb", "-c", "packbits"}, "grau.tif")}, Art::grau, 0},
        {"bilevel zip fill order 2",
         {{"convert", "@farbe.ppm", "-monochrome", "-depth", "1", "-compress", "none", "@b1.tif"},
          cp({"-f", "lsb2msb", "-c", "zip"}, "b1.tif")},
         Art::grau, 0},
        // ImageMagick rounds 16-bit colour map entries; the reader takes their high byte.
        {"palette 8", {palette, cp({"-c", "lzw"}, "palette.tif")}, Art::rgb, 1},
        {"palette 8 big-endian tiles", {palette, cp({"-B", "-t", "-w", "16", "-l", "16"}, "palette.tif")}, Art::rgb, 1},
        {"palette 4",
         {{"convert", "@farbe.ppm", "+dither", "-colors", "16", "-type", "Palette", "-depth", "4", "-compress", "none",
           "@out.tif"}},
         Art::rgb, 1},
        {"cmyk none", {cmyk, cp({"-c", "none"}, "cmyk.tif")}, Art::cmyk, 0},
        {"cmyk planar lzw", {cmyk, cp({"-p", "separate", "-c", "lzw:2"}, "cmyk.tif")}, Art::cmyk, 0},
        {"cmyk zip big-endian", {cmyk, cp({"-B", "-c", "zip"}, "cmyk.tif")}, Art::cmyk, 0},
        {"cmyk tiles", {cmyk, cp({"-t", "-w", "16", "-l", "16"}, "cmyk.tif")}, Art::cmyk, 0},
        // 32-bit samples: integers by their top byte, floating-point values
        // from 0 to 1 scaled, with and without the floating-point predictor,
        // in either byte order, in strips and tiles.
        {"rgb float zip predictor 3", {float32("@farbe.ppm", {"-compress", "zip"})}, Art::rgb, 1},
        {"rgb float lzw predictor 3 big-endian",
         {float32("@farbe.ppm", {"-compress", "lzw", "-endian", "MSB"})}, Art::rgb, 1},
        {"rgb float none big-endian",
         {float32("@farbe.ppm", {"-compress", "zip"}, "@f32.tif"), cp({"-B", "-c", "none"}, "f32.tif")}, Art::rgb, 1},
        {"rgb float tiles",
         {float32("@farbe.ppm", {"-compress", "zip"}, "@f32.tif"), cp({"-t", "-w", "16", "-l", "16"}, "f32.tif")},
         Art::rgb, 1},
        {"rgba float", {float32("@alpha.pam", {"-compress", "zip"})}, Art::rgba, 1},
        // Half-precision RGB and RGBA (they had been refused).
        {"rgb half float zip predictor 3",
         {{"convert", "@farbe.ppm", "-define", "quantum:format=floating-point", "-depth", "16", "-compress", "zip",
           "@out.tif"}},
         Art::rgb, 1},
        {"rgba half float lzw big-endian",
         {{"convert", "@alpha.pam", "-define", "quantum:format=floating-point", "-depth", "16", "-compress", "lzw",
           "-endian", "MSB", "@out.tif"}},
         Art::rgba, 1},
        {"rgb half float tiles",
         {{"convert", "@farbe.ppm", "-define", "quantum:format=floating-point", "-depth", "16", "-compress", "zip",
           "@h16.tif"},
          cp({"-t", "-w", "16", "-l", "16"}, "h16.tif")},
         Art::rgb, 1},
        {"grey float lzw", {float32("@farbe.ppm", {"-colorspace", "Gray", "-compress", "lzw"})}, Art::grau, 1},
        {"grey 32 zip",
         {{"convert", "@farbe.ppm", "-colorspace", "Gray", "-depth", "32", "-compress", "zip", "@out.tif"}},
         Art::grau, 1},
        {"rgb 32 lzw predictor",
         {{"convert", "@farbe.ppm", "-depth", "32", "-compress", "lzw", "-define", "tiff:predictor=2", "@out.tif"}},
         Art::rgb, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        std::error_code ec;
        fs::remove(Pfad("out.tif"), ec);
        bool gemacht = true;
        for (const auto& b : f.befehle) gemacht = gemacht && Machen(b);
        ASSERT_TRUE(gemacht);
        const fs::path datei = Pfad("out.tif");
        if (f.gespeichert) ASSERT_TRUE(Machen({"tiffcp", "-c", "none", "@out.tif", "@gespeichert.tif"}));
        if (f.gespeichert && f.direktgleich) {
            // The alpha samples read alike both ways.
            const Bytes ueber = Referenz(datei, f.seite, Art::rgba, ordner);
            const Bytes gespeichert = Referenz(Pfad("gespeichert.tif"), f.seite, Art::rgba, ordner);
            ASSERT_EQ(ueber.size(), gespeichert.size());
            for (std::size_t i = 3; i < ueber.size(); i += 4) ASSERT_EQ(ueber[i], gespeichert[i]);
        }
        const Bytes referenz = Referenz(f.gespeichert ? fs::path(Pfad("gespeichert.tif")) : datei, f.seite, f.art, ordner);
        ASSERT_FALSE(referenz.empty());
        Ergebnis e;
        Oeffnen(e, Lesen(datei), datei.string());
        ASSERT_TRUE(e.ok) << e.meldung;
        // An intact file opens without a message.
        EXPECT_EQ(e.meldung, "");
        EXPECT_EQ(e.bild->Bildbreite, kBreite);
        EXPECT_EQ(e.bild->Bildhoehe, kHoehe);
        EXPECT_LE(Abweichung(Pixel(e.bild, f.art), referenz), f.toleranz);
        EXPECT_EQ(e.bild->Cmykdaten != 0, f.art == Art::cmyk);
    }
}

// A large picture in a small file of a coding without a size bound (a plain
// 4,800 x 4,800 WebP TIFF of 5 KB, in either fill order) opens: the first
// strip's own header, read in the file's fill order, fits the directory.
TEST_F(TiffReaderAgainstImageMagick, ALargePlainWebpTiffOpensInEitherFillOrder) {
    ASSERT_TRUE(Machen({"convert", "-size", "4800x4800", "xc:rgb(200,30,90)", "-depth", "8", "-compress", "none",
                        "@gross.tif"}));
    for (const char* folge : {"msb2lsb", "lsb2msb"}) {
        SCOPED_TRACE(folge);
        ASSERT_TRUE(Machen({"tiffcp", "-c", "webp:p100", "-f", folge, "-r", "64", "@gross.tif", "@out.tif"}));
        const Bytes datei = Lesen(Pfad("out.tif"));
        ASSERT_LT(datei.size(), 20000u);
        Ergebnis e;
        Oeffnen(e, datei, Pfad("out.tif"));
        ASSERT_TRUE(e.ok) << e.meldung;
        EXPECT_EQ(e.meldung, "");
        ASSERT_EQ(e.bild->Bildbreite, 4800);
        ASSERT_EQ(e.bild->Bildhoehe, 4800);
        // The first and the last pixel (0, red, green, blue).
        pv::bridges::GWorldLock sperre(e.bild->Bildgworld);
        const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(e.bild->Bildgworld));
        const UInt8* letztes = basis + SInt64(4799) * PrvGetRowBytes(e.bild->Bildgworld) + 4799 * 4;
        for (const UInt8* px : {basis, letztes}) {
            EXPECT_EQ(px[1], 200);
            EXPECT_EQ(px[2], 30);
            EXPECT_EQ(px[3], 90);
        }
    }
}

// A TIFF whose last strip or tile is said to hold half its bytes
// (StripByteCounts or TileByteCounts halved): its data ends early.
Bytes LetztesStueckHalbiert(Bytes b) {
    const bool mm = b.at(0) == 'M';
    auto l16 = [&](std::size_t o) { return mm ? UInt32(b.at(o) << 8 | b.at(o + 1)) : UInt32(b.at(o) | b.at(o + 1) << 8); };
    auto l32 = [&](std::size_t o) { return mm ? l16(o) << 16 | l16(o + 2) : l16(o) | l16(o + 2) << 16; };
    const std::size_t ifd = l32(4);
    for (UInt32 i = 0, n = l16(ifd); i < n; ++i) {
        const std::size_t e = ifd + 2 + 12 * i;
        const UInt32 tag = l16(e), typ = l16(e + 2), anzahl = l32(e + 4);
        if (tag != 279 && tag != 325) continue;
        const std::size_t breite = typ == 3 ? 2 : 4;
        const std::size_t ort = anzahl * breite <= 4 ? e + 8 : l32(e + 8);
        const std::size_t letzter = ort + (anzahl - 1) * breite;
        const UInt32 halb = (breite == 2 ? l16(letzter) : l32(letzter)) / 2;
        for (std::size_t k = 0; k < breite; ++k) b.at(letzter + k) = UInt8(halb >> (8 * (mm ? breite - 1 - k : k)));
    }
    return b;
}

// The compressions libtiff codes through other libraries (tiffcp makes every
// layout it writes of them): Zstandard and LZMA with and without a
// predictor, WebP of RGB and RGBA, JBIG, LERC alone and coded again by
// Deflate or Zstandard, with its alpha kept as the blob's mask (beside RGB
// and beside grey); strips, tiles, planes and both byte orders. Each reads as ImageMagick reads it,
// without a message; with its last strip or tile cut short it is reported.
TEST_F(TiffReaderAgainstImageMagick, ZstandardLzmaWebpJbigAndLercReadLikeImageMagick) {
    const std::vector<std::string> rgb = {"convert", "@farbe.ppm", "-depth", "8", "-compress", "none", "@rgb.tif"};
    const std::vector<std::string> rgb16 = {"convert", "@farbe16.ppm", "-depth", "16", "-compress", "none", "@rgb16.tif"};
    const std::vector<std::string> grau = {"convert", "@farbe.ppm", "-colorspace", "Gray", "-depth", "8",
                                           "-compress", "none", "@grau.tif"};
    const std::vector<std::string> rgba = {"convert", "@alpha.pam", "-depth", "8", "-compress", "none", "@rgba.tif"};
    // Alpha of only 0 and 255: LERC keeps it as the blob's mask.
    const std::vector<std::string> maske = {"convert", "@alpha.pam", "-channel", "A", "-threshold", "50%", "+channel",
                                            "-depth", "8", "-compress", "none", "@maske.tif"};
    const std::vector<std::string> maskegrau = {"convert", "@alpha.pam", "-colorspace", "Gray", "-channel", "A",
                                                "-threshold", "50%", "+channel", "-depth", "8", "-compress", "none",
                                                "@maskegrau.tif"};
    // Bilevel in one strip (JBIG codes a whole plane).
    const std::vector<std::string> bilevel = {"convert", "@farbe.ppm", "-monochrome", "-depth", "1", "-compress",
                                              "none", "@b1.tif"};
    // Deflated with the floating-point predictor, which tiffcp keeps.
    const std::vector<std::string> float32p = {"convert", "@farbe.ppm", "-define", "quantum:format=floating-point",
                                               "-depth", "32", "-compress", "zip", "@f32p.tif"};
    auto cp = [](std::vector<std::string> optionen, const std::string& quelle) {
        std::vector<std::string> b = {"tiffcp"};
        b.insert(b.end(), optionen.begin(), optionen.end());
        b.push_back("@" + quelle);
        b.push_back("@out.tif");
        return b;
    };
    const std::vector<std::string> kacheln = {"-t", "-w", "16", "-l", "16"};
    auto mit = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<Fall> faelle = {
        {"rgb zstd", {rgb, cp({"-c", "zstd", "-r", "7"}, "rgb.tif")}, Art::rgb, 0},
        {"rgb zstd predictor big-endian", {rgb, cp({"-B", "-c", "zstd:2", "-r", "5"}, "rgb.tif")}, Art::rgb, 0},
        {"rgb zstd planar", {rgb, cp({"-p", "separate", "-c", "zstd", "-r", "8"}, "rgb.tif")}, Art::rgb, 0},
        {"rgb zstd tiles predictor", {rgb, cp(mit(kacheln, {"-c", "zstd:2"}), "rgb.tif")}, Art::rgb, 0},
        {"rgb 16 zstd predictor big-endian", {rgb16, cp({"-B", "-c", "zstd:2"}, "rgb16.tif")}, Art::rgb, 1},
        {"rgba zstd tiles planar", {rgba, cp(mit(kacheln, {"-p", "separate", "-c", "zstd"}), "rgba.tif")}, Art::rgba, 0},
        {"grey 8 lzma", {grau, cp({"-c", "lzma", "-r", "4"}, "grau.tif")}, Art::grau, 0},
        {"grey 8 lzma predictor tiles", {grau, cp(mit(kacheln, {"-c", "lzma:2"}), "grau.tif")}, Art::grau, 0},
        {"rgb lzma predictor planar", {rgb, cp({"-p", "separate", "-c", "lzma:2"}, "rgb.tif")}, Art::rgb, 0},
        {"rgb 16 lzma big-endian tiles", {rgb16, cp(mit(kacheln, {"-B", "-c", "lzma"}), "rgb16.tif")}, Art::rgb, 1},
        {"rgb float zstd predictor", {float32p, cp({"-c", "zstd"}, "f32p.tif")}, Art::rgb, 1},
        {"rgb webp", {rgb, cp({"-c", "webp", "-r", "16"}, "rgb.tif")}, Art::rgb, 0},
        {"rgb webp lossless tiles", {rgb, cp(mit(kacheln, {"-c", "webp:p100"}), "rgb.tif")}, Art::rgb, 0},
        {"rgba webp", {rgba, cp({"-c", "webp", "-r", "9"}, "rgba.tif")}, Art::rgba, 0},
        {"rgba webp tiles", {rgba, cp(mit(kacheln, {"-c", "webp"}), "rgba.tif")}, Art::rgba, 0},
        {"bilevel jbig", {bilevel, cp({"-c", "none", "-r", std::to_string(kHoehe)}, "b1.tif"), {"mv", "@out.tif", "@b1s.tif"},
                          cp({"-c", "jbig"}, "b1s.tif")}, Art::grau, 0},
        {"bilevel jbig lsb first", {bilevel, cp({"-c", "none", "-r", std::to_string(kHoehe)}, "b1.tif"),
                                    {"mv", "@out.tif", "@b1s.tif"}, cp({"-f", "lsb2msb", "-c", "jbig"}, "b1s.tif")},
         Art::grau, 0},
        {"rgb lerc", {rgb, cp({"-c", "lerc", "-r", "6"}, "rgb.tif")}, Art::rgb, 0},
        {"rgb lerc fill order 2 tiles", {rgb, cp(mit(kacheln, {"-f", "lsb2msb", "-c", "lerc"}), "rgb.tif")}, Art::rgb, 0},
        {"rgb zstd fill order 2", {rgb, cp({"-f", "lsb2msb", "-c", "zstd", "-r", "6"}, "rgb.tif")}, Art::rgb, 0},
        {"rgba webp fill order 2", {rgba, cp({"-f", "lsb2msb", "-c", "webp", "-r", "9"}, "rgba.tif")}, Art::rgba, 0},
        {"rgb lerc zstd", {rgb, cp({"-c", "lerc:s2", "-r", "6"}, "rgb.tif")}, Art::rgb, 0},
        {"rgb lerc deflate tiles", {rgb, cp(mit(kacheln, {"-c", "lerc:s1"}), "rgb.tif")}, Art::rgb, 0},
        {"rgb lerc planar", {rgb, cp({"-p", "separate", "-c", "lerc"}, "rgb.tif")}, Art::rgb, 0},
        {"rgba lerc", {rgba, cp({"-c", "lerc", "-r", "8"}, "rgba.tif")}, Art::rgba, 0},
        {"rgba lerc mask tiles", {maske, cp(mit(kacheln, {"-c", "lerc"}), "maske.tif")}, Art::rgba, 0},
        {"rgba lerc mask strips", {maske, cp({"-c", "lerc:s2", "-r", "5"}, "maske.tif")}, Art::rgba, 0},
        {"grey alpha lerc mask", {maskegrau, cp({"-c", "lerc", "-r", "6"}, "maskegrau.tif")}, Art::rgba, 0},
        {"rgb 16 lerc big-endian", {rgb16, cp({"-B", "-c", "lerc", "-r", "9"}, "rgb16.tif")}, Art::rgb, 1},
        {"rgb 16 lerc little-endian tiles", {rgb16, cp(mit(kacheln, {"-L", "-c", "lerc"}), "rgb16.tif")}, Art::rgb, 1},
        {"rgb float lerc big-endian",
         {float32p, cp({"-c", "none"}, "f32p.tif"), {"mv", "@out.tif", "@f32.tif"}, cp({"-B", "-c", "lerc"}, "f32.tif")},
         Art::rgb, 1},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        std::error_code ec;
        fs::remove(Pfad("out.tif"), ec);
        for (const auto& b : f.befehle) {
            if (b[0] == "mv") {
                fs::rename(Pfad(b[1].substr(1)), Pfad(b[2].substr(1)));
                continue;
            }
            ASSERT_TRUE(Machen(b));
        }
        const fs::path datei = Pfad("out.tif");
        const Bytes referenz = Referenz(datei, 0, f.art, ordner);
        ASSERT_FALSE(referenz.empty());
        Ergebnis e;
        Oeffnen(e, Lesen(datei), datei.string());
        ASSERT_TRUE(e.ok) << e.meldung;
        EXPECT_EQ(e.meldung, "");
        EXPECT_FALSE(e.gemeldet);
        EXPECT_EQ(e.bild->Bildbreite, kBreite);
        EXPECT_EQ(e.bild->Bildhoehe, kHoehe);
        EXPECT_LE(Abweichung(Pixel(e.bild, f.art), referenz), f.toleranz);
        EXPECT_EQ(e.bild->Alphagworld != nullptr, f.art == Art::rgba);
        // The last strip or tile cut to half its bytes: the rest is shown, the
        // file reported damaged.
        Ergebnis halb;
        Oeffnen(halb, LetztesStueckHalbiert(Lesen(datei)), datei.string());
        ASSERT_TRUE(halb.ok) << halb.meldung;
        EXPECT_TRUE(halb.gemeldet);
        EXPECT_NE(halb.meldung.find("is damaged"), std::string::npos) << halb.meldung;
    }
}

// A little-endian TIFF whose BitsPerSample entry is rewritten to hold one
// value (the first sample's) for all samples.
Bytes EinBitsprosample(Bytes b) {
    auto l16 = [&](std::size_t o) { return UInt32(b.at(o) | b.at(o + 1) << 8); };
    auto l32 = [&](std::size_t o) { return l16(o) | l16(o + 2) << 16; };
    const std::size_t ifd = l32(4);
    for (UInt32 i = 0, n = l16(ifd); i < n; ++i) {
        const std::size_t e = ifd + 2 + 12 * i;
        if (l16(e) != 258) continue;
        const UInt32 bits = l32(e + 4) > 2 ? l16(l32(e + 8)) : l16(e + 8);
        const UInt8 eintrag[10] = {3, 0, 1, 0, 0, 0, UInt8(bits), UInt8(bits >> 8), 0, 0};
        std::copy(eintrag, eintrag + 10, b.begin() + std::ptrdiff_t(e + 2));
    }
    return b;
}

// BitsPerSample stored once for three, four or more samples holds for each
// of them: read as ImageMagick and tifftopnm read it, the same pixels as
// with every value stored.
TEST_F(TiffReaderAgainstImageMagick, OneBitsPerSampleValueHoldsForEverySample) {
    struct Zeile {
        const char* name;
        std::vector<std::string> befehl;  // makes @voll.tif
        Art art;
    };
    const std::vector<Zeile> zeilen = {
        {"rgb", {"convert", "@farbe.ppm", "-depth", "8", "-compress", "none", "@voll.tif"}, Art::rgb},
        {"rgb 16", {"convert", "@farbe16.ppm", "-depth", "16", "-compress", "none", "@voll.tif"}, Art::rgb},
        {"rgba", {"convert", "@alpha.pam", "-depth", "8", "-compress", "none", "@voll.tif"}, Art::rgba},
        {"cmyk",
         {"convert", "@farbe.ppm", "-colorspace", "CMYK", "-depth", "8", "-compress", "none", "@voll.tif"},
         Art::cmyk},
        {"rgb lzw planar", {"convert", "@farbe.ppm", "-depth", "8", "-compress", "LZW", "-interlace", "plane",
                            "@voll.tif"}, Art::rgb},
    };
    for (const Zeile& z : zeilen) {
        SCOPED_TRACE(z.name);
        ASSERT_TRUE(Machen(z.befehl));
        const Bytes voll = Lesen(Pfad("voll.tif"));
        ASSERT_EQ(voll.at(0), 'I');
        const Bytes einer = EinBitsprosample(voll);
        ASSERT_NE(einer, voll);
        pvtool::Schreiben(Pfad("einer.tif"), einer);
        const Bytes referenz = Referenz(Pfad("einer.tif"), 0, z.art, ordner);
        ASSERT_EQ(referenz, Referenz(Pfad("voll.tif"), 0, z.art, ordner));
        if (Vorhanden("/usr/bin/tifftopnm")) ASSERT_TRUE(Ausfuehren({"/usr/bin/tifftopnm", Pfad("einer.tif")}, Pfad("einer.pnm")));
        Ergebnis e, v;
        Oeffnen(e, einer, Pfad("einer.tif"));
        Oeffnen(v, voll, Pfad("voll.tif"));
        ASSERT_TRUE(e.ok) << e.meldung;
        ASSERT_TRUE(v.ok) << v.meldung;
        EXPECT_LE(Abweichung(Pixel(e.bild, z.art), referenz), z.art == Art::rgb ? 1 : 0);
        EXPECT_EQ(Abweichung(Pixel(e.bild, z.art), Pixel(v.bild, z.art)), 0);
        EXPECT_EQ(e.bild->Alphagworld != nullptr, z.art == Art::rgba);
        EXPECT_EQ(e.bild->Cmykdaten != 0, z.art == Art::cmyk);
    }
}

// Alpha that ImageMagick writes associated (colours multiplied by it) or
// unassociated, beside grey or RGB of 8 or 16 bits: the alpha channel and
// the straight colours read as ImageMagick reads them (16-bit samples by
// their high byte, where ImageMagick rounds). Associated colours lose
// precision in the file, up to 4 levels where alpha is at least a quarter,
// more in fainter pixels, which are left out.
TEST_F(TiffReaderAgainstImageMagick, AssociatedAndSixteenBitAlphaReadAsImageMagickReadsThem) {
    struct Zeile {
        const char* name;
        std::vector<std::vector<std::string>> befehle;  // the last makes @out.tif
    };
    auto bild = [](const char* farbraum, const char* tiefe, const char* alpha) {
        std::vector<std::string> b = {"convert", "@alpha.pam"};
        if (std::string(farbraum) == "Gray") b.insert(b.end(), {"-colorspace", "Gray"});
        b.insert(b.end(), {"-depth", tiefe, "-define", std::string("tiff:alpha=") + alpha, "-compress", "none",
                           "@out.tif"});
        return b;
    };
    auto cp = [](std::vector<std::string> optionen) {
        std::vector<std::string> b = {"tiffcp"};
        b.insert(b.end(), optionen.begin(), optionen.end());
        b.insert(b.end(), {"@out.tif", "@cp.tif"});
        return b;
    };
    const std::vector<std::string> umbenennen = {"mv", "@cp.tif", "@out.tif"};
    const std::vector<Zeile> zeilen = {
        {"rgb 8 associated", {bild("sRGB", "8", "associated")}},
        {"rgb 16 associated", {bild("sRGB", "16", "associated")}},
        {"rgb 8 associated lzw predictor", {bild("sRGB", "8", "associated"), cp({"-c", "lzw:2"}), umbenennen}},
        {"grey 8 associated", {bild("Gray", "8", "associated")}},
        {"grey 16 associated", {bild("Gray", "16", "associated")}},
        {"grey 16 unassociated", {bild("Gray", "16", "unassociated")}},
        {"grey 16 unassociated lzw predictor big-endian",
         {bild("Gray", "16", "unassociated"), cp({"-B", "-c", "lzw:2"}), umbenennen}},
        {"grey 16 associated tiles",
         {bild("Gray", "16", "associated"), cp({"-t", "-w", "16", "-l", "16", "-c", "zip"}), umbenennen}},
    };
    // The setting's default (the preferences' round trip holds it).
    G_origingParameterPtr->Opentiffcheckpremultiplied = 1;
    for (const Zeile& z : zeilen) {
        SCOPED_TRACE(z.name);
        std::error_code ec;
        fs::remove(Pfad("out.tif"), ec);
        for (auto b : z.befehle) {
            if (b[0] == "mv") {
                fs::rename(Pfad("cp.tif"), Pfad("out.tif"));
                continue;
            }
            ASSERT_TRUE(Machen(b));
        }
        const Bytes referenz = Referenz(Pfad("out.tif"), 0, Art::rgba, ordner);
        ASSERT_EQ(referenz.size(), std::size_t(kBreite * kHoehe * 4));
        Ergebnis e;
        Oeffnen(e, Lesen(Pfad("out.tif")), Pfad("out.tif"));
        ASSERT_TRUE(e.ok) << e.meldung;
        EXPECT_EQ(e.meldung, "");
        ASSERT_NE(e.bild->Alphagworld, nullptr);
        const Bytes unsere = Pixel(e.bild, Art::rgba);
        ASSERT_EQ(unsere.size(), referenz.size());
        int alpha = 0, farbe = 0;
        for (std::size_t i = 0; i < referenz.size(); i += 4) {
            alpha = std::max(alpha, std::abs(int(unsere[i + 3]) - int(referenz[i + 3])));
            if (referenz[i + 3] < 64) continue;
            for (std::size_t k = 0; k < 3; ++k)
                farbe = std::max(farbe, std::abs(int(unsere[i + k]) - int(referenz[i + k])));
        }
        EXPECT_LE(alpha, 1);
        EXPECT_LE(farbe, 4);
    }
}

// CMYK with alpha (five samples): the inks read as ImageMagick reads them,
// and the user is told that the fifth sample was left out (it had been
// dropped without a word).
TEST_F(TiffReaderAgainstImageMagick, CmykWithAlphaSaysItsFifthSampleIsLeftOut) {
    ASSERT_TRUE(Machen({"convert", "@alpha.pam", "-colorspace", "CMYK", "-depth", "8", "-compress", "none",
                        "@out.tif"}));
    Ergebnis e;
    Oeffnen(e, Lesen(Pfad("out.tif")), Pfad("out.tif"));
    ASSERT_TRUE(e.ok) << e.meldung;
    EXPECT_NE(e.meldung.find("more than four samples per pixel"), std::string::npos) << e.meldung;
    EXPECT_EQ(e.bild->Cmykdaten, 1);
    EXPECT_EQ(Abweichung(Pixel(e.bild, Art::cmyk), Referenz(Pfad("out.tif"), 0, Art::cmyk, ordner)), 0);
}

// A GeoTIFF made by GDAL: the map position of pixel (0, 0) and the pixel
// size are those gdalinfo reads from it, also with the tie point at another
// pixel than the first.
TEST_F(TiffReaderAgainstImageMagick, GeoTiffCarriesTheMapTransformGdalReads) {
    if (!Vorhanden("/usr/bin/gdal_translate") || !Vorhanden("/usr/bin/gdalinfo")) GTEST_SKIP() << "GDAL is not installed";
    ASSERT_TRUE(Machen({"convert", "-size", "40x30", "xc:rgb(10,200,30)", "-depth", "8", "@plain.tif"}));
    ASSERT_TRUE(Ausfuehren({"/usr/bin/gdal_translate", "-q", "-a_srs", "EPSG:32632", "-a_ullr", "500000", "5300000",
                            "500080", "5299910", Pfad("plain.tif"), Pfad("geo.tif")}));
    std::string info;
    ASSERT_TRUE(Ausfuehren({"/usr/bin/gdalinfo", Pfad("geo.tif")}, &info));
    ASSERT_NE(info.find("Origin = (500000.000000000000000,5300000.000000000000000)"), std::string::npos) << info;
    ASSERT_NE(info.find("Pixel Size = (2.000000000000000,-3.000000000000000)"), std::string::npos) << info;
    Ergebnis e;
    Oeffnen(e, Lesen(Pfad("geo.tif")), Pfad("geo.tif"));
    ASSERT_TRUE(e.ok) << e.meldung;
    EXPECT_TRUE(e.bild->Georeferenzgueltig);
    EXPECT_DOUBLE_EQ(e.bild->Geotiepunktx, 500000);
    EXPECT_DOUBLE_EQ(e.bild->Geotiepunkty, 5300000);
    EXPECT_DOUBLE_EQ(e.bild->Geopixelgroessex, 2);
    EXPECT_DOUBLE_EQ(e.bild->Geopixelgroessey, 3);
    EXPECT_NE(std::string(e.bild->Formatname.view()).find(", GEO"), std::string::npos);
    // Copying the map position of a pixel (the contextual menu's item) gives
    // what GDAL's gdaltransform gives for that pixel's corner.
    if (Vorhanden("/usr/bin/gdaltransform")) {
        for (const auto& [h, v] : {std::pair{10, 7}, std::pair{0, 0}, std::pair{39, 29}}) {
            std::string gdal;
            ASSERT_TRUE(Ausfuehren({"/bin/sh", "-c",
                                    "echo " + std::to_string(h) + " " + std::to_string(v) + " | /usr/bin/gdaltransform '" +
                                        Pfad("geo.tif") + "'"},
                                   &gdal));
            std::istringstream zahlen(gdal);
            double x = 0, y = 0;
            zahlen >> x >> y;
            G_contextpoint = Point{SInt16(v), SInt16(h)};
            G_contextpointvalid = true;
            Copygeo(e.bild);
            G_contextpointvalid = false;
            Handle text = NewHandle(0);
            ASSERT_GT(Prvgetscrap(&text, FourCC("TEXT")), 0);
            const std::string kopiert(*text, std::size_t(GetHandleSize(text)));
            DisposeHandle(text);
            EXPECT_EQ(kopiert, std::to_string(std::lround(x)) + ", " + std::to_string(std::lround(y))) << gdal;
        }
        Prvzeroscrap();
    }

    // The tie point moved to raster (10, 5) with its map position (the
    // doubles of tag 33922 rewritten in place): the same transform.
    if (Vorhanden("/usr/bin/python3")) {
        const std::string script =
            "import struct,sys\n"
            "d=bytearray(open(sys.argv[1],'rb').read())\n"
            "e='<' if d[:2]==b'II' else '>'\n"
            "o=struct.unpack(e+'I',d[4:8])[0]\n"
            "n=struct.unpack(e+'H',d[o:o+2])[0]\n"
            "for k in range(n):\n"
            " t,ty,c,v=struct.unpack(e+'HHII',d[o+2+12*k:o+14+12*k])\n"
            " if t==33922: d[v:v+48]=struct.pack(e+'6d',10,5,0,500020,5299985,0)\n"
            "open(sys.argv[1],'wb').write(d)\n";
        ASSERT_TRUE(Ausfuehren({"/usr/bin/python3", "-c", script, Pfad("geo.tif")}));
        ASSERT_TRUE(Ausfuehren({"/usr/bin/gdalinfo", Pfad("geo.tif")}, &info));
        ASSERT_NE(info.find("Origin = (500000.000000000000000,5300000.000000000000000)"), std::string::npos) << info;
        Ergebnis f;
        Oeffnen(f, Lesen(Pfad("geo.tif")), Pfad("geo.tif"));
        ASSERT_TRUE(f.ok) << f.meldung;
        EXPECT_DOUBLE_EQ(f.bild->Geotiepunktx, 500000);
        EXPECT_DOUBLE_EQ(f.bild->Geotiepunkty, 5300000);
    }
    // A plain TIFF carries none.
    Ergebnis g;
    Oeffnen(g, Lesen(Pfad("plain.tif")), Pfad("plain.tif"));
    ASSERT_TRUE(g.ok) << g.meldung;
    EXPECT_FALSE(g.bild->Georeferenzgueltig);
}

// 16-bit grey goes through the 16-bit buffer and is stretched from its
// smallest to its largest value ("open tiff autoscale"); white is zero
// when the file says so (its photometric tag set to 0 by tiffset).
TEST_F(TiffReaderAgainstImageMagick, SixteenBitGreyIsStretched) {
    for (const char* kompression : {"none", "lzw:2", "zip", "white is zero", "half float", "half float tiles"}) {
        SCOPED_TRACE(kompression);
        const bool weissnull = std::string(kompression) == "white is zero";
        // Half-precision grey (0 to 1) goes the same way as 16-bit integers
        // of 0 to 65,535 (it had been refused).
        const bool halb = std::string(kompression).starts_with("half float");
        if (weissnull && !Vorhanden("/usr/bin/tiffset")) continue;
        if (halb) {
            ASSERT_TRUE(Machen({"convert", "@farbe16.ppm", "-colorspace", "Gray", "-define",
                                "quantum:format=floating-point", "-depth", "16", "-compress", "zip", "@g16.tif"}));
        } else {
            ASSERT_TRUE(Machen({"convert", "@farbe16.ppm", "-colorspace", "Gray", "-depth", "16", "-compress", "none",
                                "@g16.tif"}));
        }
        if (std::string(kompression) == "half float tiles")
            ASSERT_TRUE(Machen({"tiffcp", "-t", "-w", "16", "-l", "16", "@g16.tif", "@out.tif"}));
        else
            ASSERT_TRUE(Machen({"tiffcp", "-c", halb ? "zip" : weissnull ? "lzw:2" : kompression, "@g16.tif", "@out.tif"}));
        if (weissnull) ASSERT_TRUE(Ausfuehren({"/usr/bin/tiffset", "-s", "262", "0", Pfad("out.tif")}));
        ASSERT_TRUE(Ausfuehren({kConvert, Pfad("out.tif"), "-depth", "16", "-endian", "MSB", "gray:" + Pfad("g16.raw")}));
        const Bytes roh = Lesen(Pfad("g16.raw"));
        ASSERT_EQ(roh.size(), std::size_t(kBreite * kHoehe * 2));
        int lo = 65535, hi = 0;
        std::vector<int> werte;
        for (std::size_t i = 0; i < roh.size(); i += 2) werte.push_back(roh[i] << 8 | roh[i + 1]);
        for (int v : werte) lo = std::min(lo, v), hi = std::max(hi, v);
        Bytes erwartet;
        for (int v : werte) erwartet.push_back(UInt8(std::lround(255.0 / (hi - lo) * (v - lo))));
        Ergebnis e;
        Oeffnen(e, Lesen(Pfad("out.tif")), Pfad("out.tif"));
        ASSERT_TRUE(e.ok) << e.meldung;
        EXPECT_EQ(e.bild->Bildtiefe, 8);
        EXPECT_LE(Abweichung(Pixel(e.bild, Art::grau), erwartet), 1);
    }
}

// Lab pixels become RGB through the application's Lab conversion (ICC Lab,
// D50) and stay close to ImageMagick's sRGB (its own Lab, D65): on this
// saturated picture the mean difference is about 5 levels, single
// out-of-gamut samples differ by up to about 75.
TEST_F(TiffReaderAgainstImageMagick, LabConvertsCloseToImageMagick) {
    ASSERT_TRUE(Machen({"convert", "@farbe.ppm", "-colorspace", "Lab", "-depth", "8", "-compress", "none", "@out.tif"}));
    Ergebnis e;
    Oeffnen(e, Lesen(Pfad("out.tif")), Pfad("out.tif"));
    ASSERT_TRUE(e.ok) << e.meldung;
    EXPECT_EQ(e.bild->Labdaten, 1);
    Labnachrgb(e.bild, 1);
    const Bytes referenz = Referenz(Pfad("out.tif"), 0, Art::rgb, ordner);
    const Bytes unsere = Pixel(e.bild, Art::rgb);
    ASSERT_EQ(unsere.size(), referenz.size());
    double summe = 0;
    for (std::size_t i = 0; i < unsere.size(); ++i) summe += std::abs(int(unsere[i]) - int(referenz[i]));
    EXPECT_LE(Abweichung(unsere, referenz), 96);
    EXPECT_LE(summe / double(unsere.size()), 6.0);
}

// Several pages: the preference chooses which one opens.
TEST_F(TiffReaderAgainstImageMagick, PageChoiceByPreference) {
    ASSERT_TRUE(Machen({"convert", "@farbe.ppm", "-depth", "8", "-compress", "none", "@a.tif"}));
    ASSERT_TRUE(Machen({"convert", "@farbe.ppm", "-negate", "-depth", "8", "-compress", "lzw", "@b.tif"}));
    ASSERT_TRUE(Machen({"convert", "@farbe.ppm", "-colorspace", "Gray", "-depth", "8", "@c.tif"}));
    ASSERT_TRUE(Machen({"tiffcp", "@a.tif", "@b.tif", "@c.tif", "@multi.tif"}));
    struct Zeile {
        SInt32 art, seitennummer;
        int seite;
    };
    for (const Zeile& z : {Zeile{1, 0, 0}, Zeile{2, 0, 0}, Zeile{3, 0, 2}, Zeile{4, 2, 1}, Zeile{4, 9, 2}}) {
        SCOPED_TRACE(testing::Message() << "kind " << z.art << " page " << z.seitennummer);
        G_origingParameterPtr->Opentiffmultipagekind = z.art;
        G_origingParameterPtr->Openmultipagepage = z.seitennummer;
        Ergebnis e;
        Oeffnen(e, Lesen(Pfad("multi.tif")), Pfad("multi.tif"));
        ASSERT_TRUE(e.ok) << e.meldung;
        EXPECT_EQ(Abweichung(Pixel(e.bild, Art::rgb), Referenz(Pfad("multi.tif"), z.seite, Art::rgb, ordner)), 0);
    }
    // A file of many pages: the pages deep in the chain are still found.
    std::vector<std::string> viele{"tiffcp"};
    for (int i = 0; i < 68; ++i) viele.push_back("@a.tif");
    viele.insert(viele.end(), {"@c.tif", "@b.tif", "@viele.tif"});
    ASSERT_TRUE(Machen(viele));
    for (const Zeile& z : {Zeile{3, 0, 69}, Zeile{4, 69, 68}, Zeile{4, 68, 67}}) {
        SCOPED_TRACE(testing::Message() << "70 pages, kind " << z.art << " page " << z.seitennummer);
        G_origingParameterPtr->Opentiffmultipagekind = z.art;
        G_origingParameterPtr->Openmultipagepage = z.seitennummer;
        Ergebnis e;
        Oeffnen(e, Lesen(Pfad("viele.tif")), Pfad("viele.tif"));
        ASSERT_TRUE(e.ok) << e.meldung;
        EXPECT_EQ(Abweichung(Pixel(e.bild, Art::rgb), Referenz(Pfad("viele.tif"), z.seite, Art::rgb, ordner)), 0);
    }
    // Kind 0: the page counter of a batch steps through the pages.
    G_origingParameterPtr->Opentiffmultipagekind = 0;
    Seitenanforderung zaehler;
    for (int seite = 0; seite < 3; ++seite) {
        Ergebnis e;
        Oeffnen(e, Lesen(Pfad("multi.tif")), Pfad("multi.tif"), &zaehler);
        ASSERT_TRUE(e.ok) << e.meldung;
        EXPECT_EQ(e.bild->Seitenanzahl, 3);
        EXPECT_EQ(e.bild->Seitenindex, seite);
        EXPECT_EQ(Abweichung(Pixel(e.bild, Art::rgb), Referenz(Pfad("multi.tif"), seite, Art::rgb, ordner)), 0);
    }
}

// Damaged files end with their message and without a crash; fax data of
// ImageMagick decodes as ImageMagick decodes it.
TEST_F(TiffReaderAgainstImageMagick, DamagedAndUnsupportedFilesFailCleanly) {
    ASSERT_TRUE(Machen({"convert", "@farbe.ppm", "-depth", "8", "-compress", "none", "@rgb.tif"}));
    ASSERT_TRUE(Machen({"tiffcp", "-c", "lzw", "@rgb.tif", "@lzw.tif"}));
    const Bytes lzw = Lesen(Pfad("lzw.tif"));
    // Every cut of the file: never a crash; a cut inside the directory or the
    // data is read as far as it goes or refused.
    for (std::size_t n = 0; n < lzw.size(); n += 97) {
        Ergebnis e;
        Oeffnen(e, Bytes(lzw.begin(), lzw.begin() + std::ptrdiff_t(n)));
        if (e.ok) {
            EXPECT_EQ(e.bild->Bildbreite, kBreite);
        }
    }
    // Strip offsets beyond the end: rows stay empty, no crash.
    ASSERT_TRUE(Machen({"tiffcp", "-c", "none", "-r", "4", "@rgb.tif", "@strips.tif"}));
    Bytes strips = Lesen(Pfad("strips.tif"));
    for (std::size_t i = 0; i + 8 < strips.size(); i += 37) {
        Bytes kaputt = strips;
        kaputt[i] ^= 0xA5, kaputt[i + 3] ^= 0x5A;
        Ergebnis e;
        Oeffnen(e, kaputt);
    }
    // Group 4 and modified Huffman fax data.
    for (const char* kompression : {"Group4", "Fax"}) {
        SCOPED_TRACE(kompression);
        ASSERT_TRUE(Machen({"convert", "@farbe.ppm", "-monochrome", "-compress", kompression, "@fax.tif"}));
        Ergebnis e;
        Oeffnen(e, Lesen(Pfad("fax.tif")), Pfad("fax.tif"));
        ASSERT_TRUE(e.ok);
        EXPECT_FALSE(e.gemeldet) << e.meldung;
        EXPECT_EQ(Abweichung(Pixel(e.bild, Art::rgb), Referenz(Pfad("fax.tif"), 0, Art::rgb, ordner)), 0);
    }
}

// ---- The reader's own rules, on files built here

// A little-endian TIFF with one directory of the given entries (tag, type,
// count, value) and the data block placed after it.
struct Eintrag {
    UInt16 tag, typ;
    UInt32 anzahl, wert;
};
Bytes Tiffbauen(std::vector<Eintrag> eintraege, const Bytes& daten, UInt32 naechster = 0) {
    Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0};
    auto w16 = [&](UInt32 v) { b.push_back(UInt8(v)), b.push_back(UInt8(v >> 8)); };
    auto w32 = [&](UInt32 v) { w16(v & 0xFFFF), w16(v >> 16); };
    w16(UInt32(eintraege.size()));
    for (const auto& e : eintraege) {
        w16(e.tag), w16(e.typ), w32(e.anzahl);
        if (e.typ == 3 && e.anzahl == 1) w16(e.wert), w16(0);
        else w32(e.wert);
    }
    w32(naechster);
    b.insert(b.end(), daten.begin(), daten.end());
    return b;
}
// Where the data block of Tiffbauen starts.
UInt32 Datenort(std::size_t eintraege) { return UInt32(8 + 2 + 12 * eintraege + 4); }

// 16-bit grey with unassociated alpha in two planes (neither tiffcp nor
// ImageMagick writes planes of 16-bit samples, so the file is built from
// the samples of ImageMagick's interleaved file, one plane after the
// other, in strips of 5 rows, uncompressed and deflated): the alpha channel
// and the grey read as ImageMagick reads the interleaved file. (The alpha
// had been dropped without a word, and the rows per strip were shared out
// as if the two planes' strips were one plane's.)
TEST_F(TiffReaderAgainstImageMagick, SixteenBitGreyAndAlphaInPlanesKeepTheAlpha) {
    ASSERT_TRUE(Machen({"convert", "@alpha.pam", "-colorspace", "Gray", "-depth", "16", "-define",
                        "tiff:alpha=unassociated", "-compress", "none", "@ga.tif"}));
    ASSERT_TRUE(Machen({"tiffcp", "-c", "none", "-r", std::to_string(kHoehe), "@ga.tif", "@chunky.tif"}));
    const Bytes chunky = Lesen(Pfad("chunky.tif"));
    ASSERT_EQ(chunky.at(0), 'I');
    auto l16 = [&](std::size_t o) { return UInt32(chunky.at(o) | chunky.at(o + 1) << 8); };
    auto l32 = [&](std::size_t o) { return l16(o) | l16(o + 2) << 16; };
    UInt32 daten = 0;
    for (UInt32 i = 0, ifd = l32(4), n = l16(ifd); i < n; ++i)
        if (l16(ifd + 2 + 12 * i) == 273) daten = l32(ifd + 2 + 12 * i + 8);
    ASSERT_GT(daten, 0u);
    const std::size_t pixel = std::size_t(kBreite) * kHoehe;
    ASSERT_LE(daten + pixel * 4, chunky.size());
    Bytes ebenen(pixel * 4);
    for (std::size_t i = 0; i < pixel; ++i)
        for (std::size_t b = 0; b < 2; ++b) {
            ebenen[2 * i + b] = chunky[daten + 4 * i + b];
            ebenen[2 * pixel + 2 * i + b] = chunky[daten + 4 * i + 2 + b];
        }
    const Bytes referenz = Referenz(Pfad("ga.tif"), 0, Art::rgba, ordner);
    ASSERT_EQ(referenz.size(), pixel * 4);
    for (const bool deflate : {false, true}) {
        SCOPED_TRACE(deflate ? "deflate" : "none");
        // Strips of 5 rows, first those of the grey plane, then the alpha's.
        constexpr UInt32 rps = 5;
        const UInt32 proebene = (kHoehe + rps - 1) / rps, streifen = 2 * proebene;
        std::vector<Bytes> stuecke;
        for (UInt32 e = 0; e < 2; ++e)
            for (UInt32 k = 0; k < proebene; ++k) {
                const std::size_t von = e * pixel * 2 + std::size_t(k) * rps * kBreite * 2;
                const std::size_t bis = std::min(von + std::size_t(rps) * kBreite * 2, (e + 1) * pixel * 2);
                Bytes roh(ebenen.begin() + std::ptrdiff_t(von), ebenen.begin() + std::ptrdiff_t(bis));
                if (deflate) {
                    uLongf n = compressBound(uLong(roh.size()));
                    Bytes z(n);
                    ASSERT_EQ(compress(z.data(), &n, roh.data(), uLong(roh.size())), Z_OK);
                    z.resize(n);
                    roh = z;
                }
                stuecke.push_back(roh);
            }
        const std::size_t eintraege = 11;
        const UInt32 tabellen = Datenort(eintraege);
        const UInt32 offsets = tabellen, counts = tabellen + 4 * streifen, anfang = counts + 4 * streifen;
        Bytes block;
        auto w32 = [&](UInt32 v) { for (int k = 0; k < 4; ++k) block.push_back(UInt8(v >> (8 * k))); };
        UInt32 ort = anfang;
        for (const Bytes& st : stuecke) w32(ort), ort += UInt32(st.size());
        for (const Bytes& st : stuecke) w32(UInt32(st.size()));
        for (const Bytes& st : stuecke) block.insert(block.end(), st.begin(), st.end());
        const Bytes datei = Tiffbauen({{256, 3, 1, UInt32(kBreite)}, {257, 3, 1, UInt32(kHoehe)},
                                       {258, 3, 2, 16u | (16u << 16)}, {259, 3, 1, deflate ? 8u : 1u},
                                       {262, 3, 1, 1}, {273, 4, streifen, offsets}, {277, 3, 1, 2},
                                       {278, 3, 1, rps}, {279, 4, streifen, counts}, {284, 3, 1, 2},
                                       {338, 3, 1, 2}},
                                      block);
        Ergebnis e;
        Oeffnen(e, datei, Pfad("planes.tif"));
        ASSERT_TRUE(e.ok) << e.meldung;
        EXPECT_EQ(e.meldung, "");
        ASSERT_NE(e.bild->Alphagworld, nullptr);
        EXPECT_LE(Abweichung(Pixel(e.bild, Art::rgba), referenz), 1);
    }
    // Eight-bit planes (tiffcp writes them) read alike (their alpha had been
    // lost as well).
    ASSERT_TRUE(Machen({"convert", "@alpha.pam", "-colorspace", "Gray", "-depth", "8", "-define",
                        "tiff:alpha=unassociated", "-compress", "none", "@ga8.tif"}));
    ASSERT_TRUE(Machen({"tiffcp", "-p", "separate", "-r", "5", "@ga8.tif", "@ga8p.tif"}));
    Ergebnis e;
    Oeffnen(e, Lesen(Pfad("ga8p.tif")), Pfad("ga8p.tif"));
    ASSERT_TRUE(e.ok) << e.meldung;
    EXPECT_EQ(e.meldung, "");
    ASSERT_NE(e.bild->Alphagworld, nullptr);
    EXPECT_EQ(Abweichung(Pixel(e.bild, Art::rgba), Referenz(Pfad("ga8.tif"), 0, Art::rgba, ordner)), 0);
}

// Uncompressed YCbCr with luma blocks of 2 x 2 and 2 x 1 samples (each block
// its lumas, then Cb and Cr), built here, on 6 x 4 pixels: the colours are
// those of libtiff's own conversion (tiff2rgba; ImageMagick reads such
// files wrongly), within a level of rounding.
TEST_F(TiffReaderAgainstImageMagick, UncompressedYcbcrBlocksGiveTheColoursLibtiffGives) {
    if (!Vorhanden("/usr/bin/tiff2rgba")) GTEST_SKIP() << "tiff2rgba is not installed";
    constexpr UInt32 w = 6, h = 4;
    for (const UInt32 v : {2u, 1u}) {
        SCOPED_TRACE(v);
        Bytes bloecke;
        UInt32 zufall = 12345;
        auto wert = [&](UInt32 von, UInt32 bis) {
            zufall = zufall * 1103515245u + 12345u;
            return UInt8(von + (zufall >> 16) % (bis - von + 1));
        };
        for (UInt32 b = 0; b < (w / 2) * (h / v); ++b) {
            for (UInt32 i = 0; i < 2 * v; ++i) bloecke.push_back(wert(16, 235));
            bloecke.push_back(wert(40, 220));
            bloecke.push_back(wert(40, 220));
        }
        const std::size_t eintraege = 11;
        const UInt32 bpsort = Datenort(eintraege), datenort = bpsort + 6;
        Bytes block = {8, 0, 8, 0, 8, 0};
        block.insert(block.end(), bloecke.begin(), bloecke.end());
        const Bytes datei = Tiffbauen({{256, 3, 1, w}, {257, 3, 1, h}, {258, 3, 3, bpsort}, {259, 3, 1, 1},
                                       {262, 3, 1, 6}, {273, 4, 1, datenort}, {277, 3, 1, 3}, {278, 3, 1, h},
                                       {279, 4, 1, UInt32(bloecke.size())}, {284, 3, 1, 1}, {530, 3, 2, 2u | (v << 16)}},
                                      block);
        {
            std::ofstream aus(Pfad("ycc.tif"), std::ios::binary);
            aus.write(reinterpret_cast<const char*>(datei.data()), std::streamsize(datei.size()));
        }
        ASSERT_TRUE(Ausfuehren({"/usr/bin/tiff2rgba", "-n", Pfad("ycc.tif"), Pfad("rgba.tif")}));
        const Bytes referenz = Referenz(Pfad("rgba.tif"), 0, Art::rgb, ordner);
        ASSERT_EQ(referenz.size(), std::size_t(w * h * 3));
        Ergebnis e;
        Oeffnen(e, datei, Pfad("ycc.tif"));
        ASSERT_TRUE(e.ok) << e.meldung;
        EXPECT_EQ(e.meldung, "");
        EXPECT_LE(Abweichung(Pixel(e.bild, Art::rgb), referenz), 1);
    }
}

// Modified Huffman fax tiles (compression 2; no tool here writes them, so
// the file is coded here from the code tables): two 16 x 16 tiles, the left
// one of rows "8 white, 8 black", the right one white; they read as
// ImageMagick reads them.
TEST_F(TiffReaderAgainstImageMagick, ModifiedHuffmanTilesReadAsImageMagickReadsThem) {
    Bytes links, rechts;
    for (int y = 0; y < 16; ++y) {
        links.insert(links.end(), {0x98, 0xA0});  // white 8: 10011, black 8: 000101, padded to a byte
        rechts.push_back(0xA8);                    // white 16: 101010, padded
    }
    const std::size_t eintraege = 10;
    const UInt32 tabellen = Datenort(eintraege), offsets = tabellen, counts = tabellen + 8, daten = tabellen + 16;
    Bytes block;
    auto w32 = [&](UInt32 v) { for (int k = 0; k < 4; ++k) block.push_back(UInt8(v >> (8 * k))); };
    w32(daten), w32(daten + UInt32(links.size()));
    w32(UInt32(links.size())), w32(UInt32(rechts.size()));
    block.insert(block.end(), links.begin(), links.end());
    block.insert(block.end(), rechts.begin(), rechts.end());
    const Bytes datei = Tiffbauen({{256, 3, 1, 32}, {257, 3, 1, 16}, {258, 3, 1, 1}, {259, 3, 1, 2}, {262, 3, 1, 0},
                                   {277, 3, 1, 1}, {322, 3, 1, 16}, {323, 3, 1, 16}, {324, 4, 2, offsets},
                                   {325, 4, 2, counts}},
                                  block);
    {
        std::ofstream aus(Pfad("mh.tif"), std::ios::binary);
        aus.write(reinterpret_cast<const char*>(datei.data()), std::streamsize(datei.size()));
    }
    const Bytes referenz = Referenz(Pfad("mh.tif"), 0, Art::grau, ordner);
    ASSERT_EQ(referenz.size(), std::size_t(32 * 16));
    EXPECT_EQ(referenz[8], 0);     // ImageMagick: the black run
    EXPECT_EQ(referenz[20], 255);  // the white tile
    Ergebnis e;
    Oeffnen(e, datei, Pfad("mh.tif"));
    ASSERT_TRUE(e.ok) << e.meldung;
    EXPECT_EQ(e.meldung, "");
    EXPECT_EQ(Abweichung(Pixel(e.bild, Art::grau), referenz), 0);
}

// LERC blobs, made here by the LERC library, in one strip of a 6 x 4 picture
// (compression 34887, no inner coding): a blob whose kind, values a pixel
// (depth), band count, mask count, columns or rows differ from what the
// directory describes is reported damaged, and nothing is read past it or
// written past the strip's rows. Blobs that fit (signed 8-bit grey, 8-bit
// and floating-point RGB, floating-point RGB as a band a sample with a mask
// a band, as libtiff codes samples whose masks differ) read as the same
// samples uncompressed (pixels outside a mask as 0), which ImageMagick reads
// alike.
Bytes Lercblob(const Bytes& werte, unsigned typ, int tiefe, int spalten, int zeilen, int baender, int masken,
               const Bytes& gueltig) {
    Bytes aus(werte.size() * 2 + 4096);
    unsigned int geschrieben = 0;
    if (lerc_encode(werte.data(), typ, tiefe, spalten, zeilen, baender, masken, masken ? gueltig.data() : nullptr,
                    0.0, aus.data(), unsigned(aus.size()), &geschrieben) != 0)
        return {};
    aus.resize(geschrieben);
    return aus;
}

TEST_F(TiffReaderAgainstImageMagick, LercBlobsThatDoNotFitTheDirectoryAreDamaged) {
    constexpr int w = 6, h = 4;
    struct Zeile {
        const char* name;
        UInt32 samples, bits, sampleformat;  // the directory
        unsigned typ;                        // the blob's data type (0 char, 1 uchar, 3 ushort, 4 int, 5 uint, 6 float)
        int tiefe, baender, masken, spalten, zeilen;
        bool passt;
    };
    const std::vector<Zeile> zeilen = {
        {"signed 8-bit grey", 1, 8, 2, 0, 1, 1, 0, w, h, true},
        {"rgb", 3, 8, 1, 1, 3, 1, 0, w, h, true},
        {"float rgb", 3, 32, 3, 6, 3, 1, 0, w, h, true},
        {"32-bit grey", 1, 32, 1, 5, 1, 1, 0, w, h, true},
        {"32-bit signed grey", 1, 32, 2, 4, 1, 1, 0, w, h, true},
        {"float rgb, a band and a mask a sample", 3, 32, 3, 6, 1, 3, 3, w, h, true},
        {"float rgb, a band a sample, one mask", 3, 32, 3, 6, 1, 3, 1, w, h, true},
        {"signed blob, unsigned directory", 1, 8, 1, 0, 1, 1, 0, w, h, false},
        {"unsigned blob, signed directory", 1, 8, 2, 1, 1, 1, 0, w, h, false},
        {"16-bit blob, 8-bit directory", 1, 8, 1, 3, 1, 1, 0, w, h, false},
        {"rgb directory, grey blob", 3, 8, 1, 1, 1, 1, 0, w, h, false},
        {"grey directory, rgb blob", 1, 8, 1, 1, 3, 1, 0, w, h, false},
        {"8-bit rgb as three bands", 3, 8, 1, 1, 1, 3, 0, w, h, false},
        {"float rgb, three values in three bands", 3, 32, 3, 6, 3, 3, 0, w, h, false},
        {"float rgb, two bands", 3, 32, 3, 6, 1, 2, 2, w, h, false},
        {"float grey, two bands", 1, 32, 3, 6, 1, 2, 0, w, h, false},
        {"grey directory, two bands", 1, 8, 1, 1, 1, 2, 0, w, h, false},
        {"more rows than the strip", 1, 8, 1, 1, 1, 1, 0, w, h + 3, false},
        {"more rows than the strip, rgb", 3, 8, 1, 1, 3, 1, 0, w, 2 * h, false},
        {"other columns", 1, 8, 1, 1, 1, 1, 0, w + 1, h, false},
    };
    for (const Zeile& z : zeilen) {
        SCOPED_TRACE(z.name);
        // The blob's values, band after band, all different (floats from 0 to 1).
        const std::size_t anzahl = std::size_t(z.spalten) * z.zeilen * z.tiefe * z.baender;
        const std::size_t bytes = z.typ >= 4 ? 4 : z.typ >= 2 ? 2 : 1;
        Bytes werte(anzahl * bytes);
        for (std::size_t i = 0; i < anzahl; ++i) {
            if (z.typ == 6) {
                const float f = float((i * 37 + 11) % 97) / 96.0f;
                std::memcpy(&werte[i * 4], &f, 4);
            } else {
                for (std::size_t k = 0; k < bytes; ++k) werte[i * bytes + k] = UInt8(i * 37 + 11 + k);
            }
        }
        // Masks: pixel 3 of the first band, pixel 9 of the second.
        const std::size_t proband = std::size_t(z.spalten) * z.zeilen;
        Bytes gueltig(proband * std::max(z.masken, 1), 1);
        if (z.masken) gueltig[3] = 0;
        if (z.masken > 1) gueltig[proband + 9] = 0;
        const Bytes blob = Lercblob(werte, z.typ, z.tiefe, z.spalten, z.zeilen, z.baender, z.masken, gueltig);
        ASSERT_FALSE(blob.empty());
        const std::size_t n = 11;
        auto datei = [&](UInt32 kompression, const Bytes& daten) {
            return Tiffbauen({{256, 3, 1, w}, {257, 3, 1, h}, {258, 3, 1, z.bits}, {259, 3, 1, kompression},
                              {262, 3, 1, z.samples == 3 ? 2u : 1u}, {273, 4, 1, Datenort(n)},
                              {277, 3, 1, z.samples}, {278, 3, 1, h}, {279, 4, 1, UInt32(daten.size())},
                              {284, 3, 1, 1}, {339, 3, 1, z.sampleformat}},
                             daten);
        };
        Ergebnis e;
        Oeffnen(e, datei(34887, blob), Pfad("lerc.tif"));
        if (!z.passt) {
            // Read or not, the file is said to be damaged.
            EXPECT_TRUE(e.gemeldet);
            EXPECT_NE(e.meldung.find("is damaged"), std::string::npos) << e.meldung;
            continue;
        }
        ASSERT_TRUE(e.ok) << e.meldung;
        EXPECT_EQ(e.meldung, "");
        EXPECT_FALSE(e.gemeldet);
        // The same samples uncompressed, pixel by pixel; 0 outside a mask.
        Bytes roh;
        for (std::size_t i = 0; i < proband; ++i)
            for (std::size_t s = 0; s < z.samples; ++s) {
                const std::size_t q = z.baender > 1 ? s * proband + i : i * z.samples + s;
                const std::size_t m = z.masken > 1 ? s * proband + i : i;
                for (std::size_t k = 0; k < bytes; ++k) roh.push_back(z.masken && !gueltig[m] ? 0 : werte[q * bytes + k]);
            }
        const Bytes klar = datei(1, roh);
        pvtool::Schreiben(Pfad("klar.tif"), klar);
        const Art art = z.samples == 3 ? Art::rgb : Art::grau;
        Ergebnis k;
        Oeffnen(k, klar, Pfad("klar.tif"));
        ASSERT_TRUE(k.ok) << k.meldung;
        EXPECT_EQ(Pixel(e.bild, art), Pixel(k.bild, art));
        // (32-bit samples by their top byte, where ImageMagick rounds.)
        EXPECT_LE(Abweichung(Pixel(k.bild, art), Referenz(Pfad("klar.tif"), 0, art, ordner)), z.bits == 32 ? 1 : 0);
    }
}

// The first strip of a little- or big-endian TIFF.
Bytes ErsterStreifen(const Bytes& b) {
    const bool mm = b.at(0) == 'M';
    auto l16 = [&](std::size_t o) { return mm ? UInt32(b.at(o) << 8 | b.at(o + 1)) : UInt32(b.at(o) | b.at(o + 1) << 8); };
    auto l32 = [&](std::size_t o) { return mm ? l16(o) << 16 | l16(o + 2) : l16(o) | l16(o + 2) << 16; };
    const std::size_t ifd = l32(4);
    UInt32 ort = 0, bytes = 0;
    for (UInt32 i = 0, n = l16(ifd); i < n; ++i) {
        const std::size_t e = ifd + 2 + 12 * i;
        const UInt32 tag = l16(e), breite = l16(e + 2) == 3 ? 2 : 4;
        // The first value: in the entry, or at its offset when they do not fit.
        const std::size_t ort1 = l32(e + 4) * breite <= 4 ? e + 8 : l32(e + 8);
        const UInt32 wert = breite == 2 ? l16(ort1) : l32(ort1);
        if (tag == 273) ort = wert;
        if (tag == 279) bytes = wert;
    }
    if (ort == 0 || ort + std::size_t(bytes) > b.size()) return {};
    return Bytes(b.begin() + ort, b.begin() + ort + bytes);
}

// Before the buffer of a picture larger than its file could hold is made,
// the first strip's own header must describe the strip: JBIG's (its width
// and a height of at least one row; libtiff stores the coded bytes of a
// JBIG strip bit-reversed under FillOrder 1, as they are under FillOrder 2)
// and LERC's and WebP's (their columns, from one row to the strip's rows).
// Strips of tiffcp and of the LERC library pass with their own size and fail
// with another.
TEST_F(TiffReaderAgainstImageMagick, TheFirstStripsHeaderMustDescribeTheStrip) {
    ASSERT_TRUE(Machen({"convert", "@farbe.ppm", "-monochrome", "-depth", "1", "-compress", "none", "@b1.tif"}));
    for (const bool lsb : {false, true}) {
        SCOPED_TRACE(lsb ? "fill order 2" : "fill order 1");
        // One strip first (libtiff codes JBIG a strip at a time).
        ASSERT_TRUE(Machen({"tiffcp", "-c", "none", "-r", std::to_string(kHoehe), "@b1.tif", "@b1s.tif"}));
        std::vector<std::string> befehl = {"tiffcp", "-c", "jbig", "@b1s.tif", "@jbig.tif"};
        if (lsb) befehl.insert(befehl.begin() + 1, {"-f", "lsb2msb"});
        ASSERT_TRUE(Machen(befehl));
        const Bytes streifen = ErsterStreifen(Lesen(Pfad("jbig.tif")));
        ASSERT_GE(streifen.size(), 20u);
        Tiffinforec info;
        info.Kompression = 34661;
        info.Fillorder = lsb ? 2 : 1;
        const SInt64 n = SInt64(streifen.size());
        EXPECT_TRUE(Tiffbibliothekkopfpasst(info, streifen.data(), n, kBreite, kHoehe));
        EXPECT_TRUE(Tiffbibliothekkopfpasst(info, streifen.data(), n, kBreite, 30000));
        EXPECT_FALSE(Tiffbibliothekkopfpasst(info, streifen.data(), n, kBreite + 1, kHoehe));
        EXPECT_FALSE(Tiffbibliothekkopfpasst(info, streifen.data(), n, kBreite - 1, kHoehe));
        EXPECT_FALSE(Tiffbibliothekkopfpasst(info, streifen.data(), n, 30000, 30000));
        EXPECT_FALSE(Tiffbibliothekkopfpasst(info, streifen.data(), 19, kBreite, kHoehe));
        // The header alone is enough.
        EXPECT_TRUE(Tiffbibliothekkopfpasst(info, streifen.data(), 20, kBreite, kHoehe));
        // A wide picture's header: every byte of its width counts.
        const UInt32 xd = 0x01820325;
        Bytes breit = streifen;
        for (int k = 0; k < 4; ++k) {
            const UInt8 b = UInt8(xd >> (24 - 8 * k));
            UInt8 r = 0;
            for (int bit = 0; bit < 8; ++bit) r = UInt8(r << 1 | ((b >> bit) & 1));
            breit[std::size_t(4 + k)] = lsb ? b : r;
        }
        EXPECT_TRUE(Tiffbibliothekkopfpasst(info, breit.data(), n, SInt32(xd), 30000));
        for (int k = 0; k < 32; k += 7)
            EXPECT_FALSE(Tiffbibliothekkopfpasst(info, breit.data(), n, SInt32(xd ^ (1u << k)), 30000)) << k;
        // A height of no rows.
        Bytes leer = streifen;
        std::fill(leer.begin() + 8, leer.begin() + 12, UInt8(0));
        EXPECT_FALSE(Tiffbibliothekkopfpasst(info, leer.data(), n, kBreite, kHoehe));
        // The other fill order reads another width.
        info.Fillorder = lsb ? 1 : 2;
        EXPECT_FALSE(Tiffbibliothekkopfpasst(info, streifen.data(), n, kBreite, kHoehe));
        EXPECT_FALSE(Tiffbibliothekkopfpasst(info, breit.data(), n, SInt32(xd), 30000));
    }
    // WebP strips of one row and of eight.
    ASSERT_TRUE(Machen({"convert", "@farbe.ppm", "-depth", "8", "-compress", "none", "@rgb.tif"}));
    for (const int zeilen : {1, 8}) {
        SCOPED_TRACE(zeilen);
        ASSERT_TRUE(Machen({"tiffcp", "-c", "webp", "-r", std::to_string(zeilen), "@rgb.tif", "@webp.tif"}));
        const Bytes streifen = ErsterStreifen(Lesen(Pfad("webp.tif")));
        ASSERT_FALSE(streifen.empty());
        Tiffinforec info;
        info.Kompression = 50001;
        const SInt64 n = SInt64(streifen.size());
        EXPECT_TRUE(Tiffbibliothekkopfpasst(info, streifen.data(), n, kBreite, zeilen));
        EXPECT_FALSE(Tiffbibliothekkopfpasst(info, streifen.data(), n, kBreite + 1, zeilen));
        if (zeilen > 1) EXPECT_FALSE(Tiffbibliothekkopfpasst(info, streifen.data(), n, kBreite, zeilen - 1));
    }
    Bytes werte(std::size_t(kBreite) * 8);
    for (std::size_t i = 0; i < werte.size(); ++i) werte[i] = UInt8(i * 7);
    const Bytes blob = Lercblob(werte, 1, 1, kBreite, 8, 1, 0, {});
    ASSERT_FALSE(blob.empty());
    Tiffinforec info;
    info.Kompression = 34887;
    const SInt64 n = SInt64(blob.size());
    EXPECT_TRUE(Tiffbibliothekkopfpasst(info, blob.data(), n, kBreite, 8));
    EXPECT_TRUE(Tiffbibliothekkopfpasst(info, blob.data(), n, kBreite, 30000));
    EXPECT_FALSE(Tiffbibliothekkopfpasst(info, blob.data(), n, kBreite + 1, 8));
    EXPECT_FALSE(Tiffbibliothekkopfpasst(info, blob.data(), n, kBreite, 7));
    EXPECT_FALSE(Tiffbibliothekkopfpasst(info, blob.data(), n / 2, kBreite, 8));
    // A blob of one row.
    const Bytes zeile = Lercblob(Bytes(werte.begin(), werte.begin() + kBreite), 1, 1, kBreite, 1, 1, 0, {});
    ASSERT_FALSE(zeile.empty());
    EXPECT_TRUE(Tiffbibliothekkopfpasst(info, zeile.data(), SInt64(zeile.size()), kBreite, 1));
}

// JPEG-compressed grey with alpha in two planes, as tiffcp writes it (strips
// of 8 rows, abbreviated streams whose tables stand in JPEGTables; libtiff
// cannot read such files back, and ImageMagick shows the alpha plane as
// grey): the grey and the alpha read as djpeg decodes each plane's streams
// (taken from the file by a small parser of the directory), in either byte
// order and also in one strip a plane.
TEST_F(TiffReaderAgainstImageMagick, PlanarJpegGreyAndAlphaReadAsDjpegDecodesEachPlane) {
    if (!Vorhanden("/usr/bin/python3") || !Vorhanden("/usr/bin/djpeg")) GTEST_SKIP() << "python3 or djpeg is missing";
    // Writes <out>.grey and <out>.alpha: each plane's strips decoded by djpeg,
    // row after row.
    const std::string script = R"(
import re, struct, subprocess, sys
src, out = sys.argv[1], sys.argv[2]
d = open(src, 'rb').read()
e = '<' if d[:2] == b'II' else '>'
ifd = struct.unpack(e + 'I', d[4:8])[0]
size = {3: 2, 4: 4, 7: 1}
tags = {}
for i in range(struct.unpack(e + 'H', d[ifd:ifd + 2])[0]):
    tag, typ, n = struct.unpack(e + 'HHI', d[ifd + 2 + 12 * i:ifd + 10 + 12 * i])
    if typ not in size:
        continue
    at = ifd + 10 + 12 * i
    if size[typ] * n > 4:
        at = struct.unpack(e + 'I', d[at:at + 4])[0]
    raw = d[at:at + size[typ] * n]
    tags[tag] = raw if typ == 7 else list(struct.unpack(e + {3: 'H', 4: 'I'}[typ] * n, raw))
assert tags[284] == [2] and tags[277] == [2] and tags[259] == [7]
w, h = tags[256][0], tags[257][0]
rps = min(tags.get(278, [h])[0], h)
tables = tags.get(347, b'')
per = (h + rps - 1) // rps
assert len(tags[273]) == 2 * per
for plane, name in enumerate(('grey', 'alpha')):
    rows = b''
    for s in range(per):
        k = plane * per + s
        strip = d[tags[273][k]:tags[273][k] + tags[279][k]]
        # The tables without their EOI, then the stream without its SOI.
        jpeg = tables[:-2] + strip[2:] if tables else strip
        pgm = subprocess.run(['/usr/bin/djpeg', '-pnm'], input=jpeg, capture_output=True, check=True).stdout
        m = re.match(rb'P5\s+(\d+)\s+(\d+)\s+255\s', pgm)
        assert m and int(m.group(1)) == w and int(m.group(2)) == min(rps, h - s * rps), pgm[:20]
        rows += pgm[m.end():]
    open(out + '.' + name, 'wb').write(rows)
)";
    ASSERT_TRUE(Machen({"convert", "@alpha.pam", "-colorspace", "Gray", "-depth", "8", "-compress", "none", "@ga.tif"}));
    struct Zeile {
        const char* name;
        std::vector<std::string> optionen;
    };
    for (const Zeile& z : {Zeile{"strips of 8 rows", {"-r", "8"}}, Zeile{"big-endian", {"-B", "-r", "8"}},
                           Zeile{"one strip a plane", {"-r", std::to_string(kHoehe)}},
                           Zeile{"quality 30", {"-r", "16"}}}) {
        SCOPED_TRACE(z.name);
        std::vector<std::string> befehl = {"tiffcp", "-p", "separate", "-c",
                                           std::string(z.name) == "quality 30" ? "jpeg:30" : "jpeg"};
        befehl.insert(befehl.end(), z.optionen.begin(), z.optionen.end());
        befehl.insert(befehl.end(), {"@ga.tif", "@out.tif"});
        ASSERT_TRUE(Machen(befehl));
        ASSERT_TRUE(Ausfuehren({"/usr/bin/python3", "-c", script, Pfad("out.tif"), Pfad("ebene")}));
        const Bytes grau = Lesen(Pfad("ebene.grey")), alpha = Lesen(Pfad("ebene.alpha"));
        ASSERT_EQ(grau.size(), std::size_t(kBreite) * kHoehe);
        ASSERT_EQ(alpha.size(), grau.size());
        Ergebnis e;
        Oeffnen(e, Lesen(Pfad("out.tif")), Pfad("out.tif"));
        ASSERT_TRUE(e.ok) << e.meldung;
        EXPECT_EQ(e.meldung, "");
        ASSERT_NE(e.bild->Alphagworld, nullptr);
        const Bytes px = Pixel(e.bild, Art::rgba);
        ASSERT_EQ(px.size(), grau.size() * 4);
        int abweichung = 0;
        for (std::size_t i = 0; i < grau.size(); ++i) {
            for (int k = 0; k < 3; ++k) abweichung = std::max(abweichung, std::abs(int(px[4 * i + k]) - int(grau[i])));
            abweichung = std::max(abweichung, std::abs(int(px[4 * i + 3]) - int(alpha[i])));
        }
        // The same library decodes both ways: at most a level of IDCT rounding.
        EXPECT_LE(abweichung, 1);
    }
}

// PixarLog and SGI LogLuv files, written through libtiff by a small script
// (tiffcp writes no PixarLog, and its SGI log output needs log or float
// input): LogLuv colour (32-bit and 24-bit) in strips and in big-endian
// tiles read as ImageMagick reads them (libtiff's 8-bit display values); LogL grey as libtiff's RGBA
// interface gives it (tiff2rgba; ImageMagick takes the log values for grey
// levels) and as the display values of the luminances written (256 sqrt Y,
// within the coding's steps); PixarLog RGB and RGBA as ImageMagick reads them
// and as the 8-bit samples written (the coding keeps 8-bit values), PixarLog
// grey and planes as the samples written (libtiff decodes a one-sample stride
// wrongly, so ImageMagick shows noise there), a PixarLog file that says its
// samples are 16 bits as 8-bit values within a level of ImageMagick's, a
// LogLuv file that says floating-point samples as the others. Cut
// short, the rows decoded before the cut are shown. Each with its last strip or tile cut to half its bytes is
// shown and reported damaged; LogLuv data of another photometric
// interpretation is refused by the compression's name.
TEST_F(TiffReaderAgainstImageMagick, PixarLogAndSgiLogLuvReadAsImageMagickReadsThem) {
    if (!Vorhanden("/usr/bin/python3")) GTEST_SKIP() << "python3 is missing";
    // Arguments: kind (luv, luv24, logl, pixar), file, samples, byte order (l, b),
    // rows a strip (0: tiles of 16 x 16), planes (1) or not (0). Writes the
    // 8-bit samples of a PixarLog file beside it (<file>.raw).
    const std::string script = R"(
import ctypes, struct, sys
t = ctypes.CDLL('libtiff.so.6')
t.TIFFOpen.restype = ctypes.c_void_p
t.TIFFOpen.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
for f in (t.TIFFWriteEncodedStrip, t.TIFFWriteEncodedTile):
    f.argtypes = [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_char_p, ctypes.c_ssize_t]
    f.restype = ctypes.c_ssize_t
t.TIFFClose.argtypes = [ctypes.c_void_p]
kind, name, spp, order, rows, planar = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], int(sys.argv[5]), sys.argv[6] == '1'
W, H = 37, 23
h = ctypes.c_void_p(t.TIFFOpen(name.encode(), b'w' + order.encode()))
def setf(tag, *v):
    assert t.TIFFSetField(h, ctypes.c_uint32(tag), *v) == 1, tag
def sample(x, y, s):
    if kind in ('luv', 'luv24'):
        return [0.05 + 0.9 * x / W, 0.02 + 0.9 * y / H, 0.1 + 0.5 * ((x + y) % 7) / 7][s]
    if kind == 'logl':
        return 0.001 + 0.999 * ((x * H + y) / (W * H)) ** 2
    return (x * 7 + y * 11 + s * 85 + (x * y) % 13) % 256
I = ctypes.c_int
setf(256, I(W)); setf(257, I(H)); setf(277, I(spp)); setf(284, I(2 if planar else 1))
if rows:
    setf(278, I(rows))
else:
    setf(322, I(16)); setf(323, I(16))
log = kind != 'pixar'
if log:
    setf(258, I(32)); setf(339, I(3)); setf(262, I(32844 if kind == 'logl' else 32845))
    setf(259, I(34677 if kind == 'luv24' else 34676))
    setf(65560, I(0))
else:
    setf(258, I(8)); setf(262, I(1 if spp <= 2 else 2)); setf(259, I(32909)); setf(65549, I(0))
    if spp in (2, 4):
        setf(338, I(1), ctypes.byref(ctypes.c_uint16(2)))
    open(name + '.raw', 'wb').write(bytes(sample(x, y, s) for y in range(H) for x in range(W) for s in range(spp)))
if kind == 'logl':
    open(name + '.raw', 'wb').write(bytes(min(255, int(256 * sample(x, y, 0) ** 0.5)) for y in range(H) for x in range(W)))
n = 0
for p in (range(spp) if planar else [None]):
    for y0 in range(0, H, rows or 16):
        for x0 in range(0, W, 16) if not rows else [0]:
            w, hh = (W, min(rows, H - y0)) if rows else (16, 16)
            v = [sample(x, y, s) if x < W and y < H else 0 for y in range(y0, y0 + hh) for x in range(x0, x0 + w)
                 for s in ([p] if planar else range(spp))]
            b = struct.pack('=%d%s' % (len(v), 'f' if log else 'B'), *v)
            write = t.TIFFWriteEncodedStrip if rows else t.TIFFWriteEncodedTile
            assert write(h, n, b, len(b)) > 0
            n += 1
t.TIFFClose(h)
)";
    enum class Richter { keiner, imagemagick, tiff2rgba };
    struct Zeile {
        const char* name;
        std::vector<std::string> argumente;  // kind, samples, byte order, rows, planes
        Art art;
        Richter richter;
        int geschrieben;  // the most difference from the values written; -1: not compared
        // BitsPerSample rewritten to 16 (a writer's claim that libtiff
        // answers with 16-bit output, the same values).
        bool sechzehn = false;
        // SampleFormat rewritten to 3 (floating point, the samples the
        // writer gave libtiff).
        bool gleitkomma = false;
    };
    const std::vector<Zeile> zeilen = {
        {"logluv strips", {"luv", "3", "l", "4", "0"}, Art::rgb, Richter::imagemagick, -1},
        {"logluv tiles big-endian", {"luv", "3", "b", "0", "0"}, Art::rgb, Richter::imagemagick, -1},
        {"logluv 24-bit strips", {"luv24", "3", "l", "4", "0"}, Art::rgb, Richter::imagemagick, -1},
        {"logluv 24-bit tiles big-endian", {"luv24", "3", "b", "0", "0"}, Art::rgb, Richter::imagemagick, -1},
        {"logluv said floating-point", {"luv", "3", "l", "6", "0"}, Art::rgb, Richter::imagemagick, -1, false, true},
        {"logl strips", {"logl", "1", "l", "6", "0"}, Art::grau, Richter::tiff2rgba, 2},
        {"pixarlog rgb", {"pixar", "3", "l", "5", "0"}, Art::rgb, Richter::imagemagick, 0},
        {"pixarlog rgba", {"pixar", "4", "l", "8", "0"}, Art::rgba, Richter::imagemagick, 0},
        {"pixarlog grey", {"pixar", "1", "l", "8", "0"}, Art::grau, Richter::keiner, 0},
        {"pixarlog rgb planes", {"pixar", "3", "l", "8", "1"}, Art::rgb, Richter::keiner, 0},
        {"pixarlog rgb said 16-bit", {"pixar", "3", "l", "6", "0"}, Art::rgb, Richter::imagemagick, 1, true},
    };
    for (const Zeile& z : zeilen) {
        SCOPED_TRACE(z.name);
        const std::string datei = Pfad("log.tif");
        std::vector<std::string> befehl = {"/usr/bin/python3", "-c", script, z.argumente[0], datei};
        befehl.insert(befehl.end(), z.argumente.begin() + 1, z.argumente.end());
        ASSERT_TRUE(Ausfuehren(befehl));
        if (z.sechzehn) ASSERT_TRUE(Ausfuehren({"/usr/bin/tiffset", "-s", "258", "16", datei}));
        // ImageMagick's reading of the file before SampleFormat changes (it
        // reads no LogLuv file that says floating point).
        Bytes vorher;
        if (z.gleitkomma) {
            vorher = Referenz(datei, 0, z.art, ordner);
            ASSERT_FALSE(vorher.empty());
            // Every SampleFormat value of the little-endian file set to 3.
            Bytes b = Lesen(datei);
            ASSERT_EQ(b.at(0), 'I');
            auto l16 = [&](std::size_t o) { return std::size_t(b.at(o) | b.at(o + 1) << 8); };
            auto l32 = [&](std::size_t o) { return l16(o) | l16(o + 2) << 16; };
            const std::size_t ifd = l32(4);
            bool gesetzt = false;
            for (std::size_t i = 0, n = l16(ifd); i < n; ++i) {
                const std::size_t e = ifd + 2 + 12 * i, anzahl = l32(e + 4);
                if (l16(e) != 339 || l16(e + 2) != 3) continue;
                const std::size_t ort = anzahl <= 2 ? e + 8 : l32(e + 8);
                for (std::size_t k = 0; k < anzahl; ++k) b.at(ort + 2 * k) = 3, b.at(ort + 2 * k + 1) = 0;
                gesetzt = true;
            }
            ASSERT_TRUE(gesetzt);
            pvtool::Schreiben(datei, b);
        }
        Ergebnis e;
        Oeffnen(e, Lesen(datei), datei);
        ASSERT_TRUE(e.ok) << e.meldung;
        EXPECT_EQ(e.meldung, "");
        EXPECT_FALSE(e.gemeldet);
        ASSERT_EQ(e.bild->Bildbreite, 37);
        ASSERT_EQ(e.bild->Bildhoehe, 23);
        EXPECT_EQ(e.bild->Alphagworld != nullptr, z.art == Art::rgba);
        const Bytes px = Pixel(e.bild, z.art);
        if (z.richter == Richter::imagemagick)
            EXPECT_LE(Abweichung(px, z.gleitkomma ? vorher : Referenz(datei, 0, z.art, ordner)), z.sechzehn ? 1 : 0);
        if (z.richter == Richter::tiff2rgba) {
            ASSERT_TRUE(Ausfuehren({"/usr/bin/tiff2rgba", "-c", "none", datei, Pfad("rgba.tif")}));
            EXPECT_LE(Abweichung(px, Referenz(Pfad("rgba.tif"), 0, z.art, ordner)), 0);
        }
        if (z.geschrieben >= 0) EXPECT_LE(Abweichung(px, Lesen(datei + ".raw")), z.geschrieben);
        Ergebnis halb;
        Oeffnen(halb, LetztesStueckHalbiert(Lesen(datei)), datei);
        ASSERT_TRUE(halb.ok) << halb.meldung;
        EXPECT_TRUE(halb.gemeldet);
        EXPECT_NE(halb.meldung.find("is damaged"), std::string::npos) << halb.meldung;
        // The rows decoded before the cut are shown: fewer rows differ than
        // the last strip holds.
        if (const int rps = std::stoi(z.argumente[3]); rps > 0) {
            const Bytes teil = Pixel(halb.bild, z.art);
            ASSERT_EQ(teil.size(), px.size());
            const std::size_t zeile = px.size() / 23;
            int anders = 0;
            for (std::size_t y = 0; y < 23; ++y)
                anders += !std::equal(px.begin() + y * zeile, px.begin() + (y + 1) * zeile, teil.begin() + y * zeile);
            EXPECT_GT(anders, 0);
            EXPECT_LT(anders, 23 - rps * ((23 - 1) / rps));
        }
    }
    // LogLuv samples said to be RGB: not read, named.
    ASSERT_TRUE(Ausfuehren({"/usr/bin/python3", "-c", script, "luv", Pfad("rgb.tif"), "3", "l", "4", "0"}));
    ASSERT_TRUE(Ausfuehren({"/usr/bin/tiffset", "-s", "262", "2", Pfad("rgb.tif")}));
    Ergebnis e;
    Oeffnen(e, Lesen(Pfad("rgb.tif")), Pfad("rgb.tif"));
    EXPECT_FALSE(e.ok);
    EXPECT_NE(e.meldung.find("SGI log luminance compression (34676)"), std::string::npos) << e.meldung;
}

TEST_F(TiffReader, NotATiffIsRefusedSilently) {
    for (const Bytes& b : {Bytes{'I', 'I', 42, 0, 4, 0, 0, 0, 0, 0}, Bytes{'X', 'X', 42, 0, 8, 0, 0, 0, 0, 0},
                           Bytes{'M', 'M', 0, 42, 0, 0, 0, 200, 0, 0}, Bytes{'I', 'I'}}) {
        Ergebnis e;
        Oeffnen(e, b);
        EXPECT_FALSE(e.ok);
        EXPECT_FALSE(e.gemeldet);
        EXPECT_TRUE(e.meldung.empty()) << e.meldung;
    }
}

TEST_F(TiffReader, ResolutionUnitsAndFaxLength) {
    struct Zeile {
        UInt32 einheit, zaehler;
        double erwartet;
    };
    for (const Zeile& z : {Zeile{2, 1, 72.0}, Zeile{2, 300, 300.0}, Zeile{3, 10, 25.4}, Zeile{3, 5, 28.346 * 2.54}}) {
        const UInt32 ort = Datenort(10);
        Bytes daten = {UInt8(z.zaehler), UInt8(z.zaehler >> 8), 0, 0, 1, 0, 0, 0};  // the rational
        daten.resize(8 + 4 * 2, 0x55);                            // 4 x 2 grey pixels
        const Bytes b = Tiffbauen({{256, 3, 1, 4}, {257, 3, 1, 2}, {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 1},
                                   {273, 4, 1, ort + 8}, {279, 4, 1, 8}, {282, 5, 1, ort}, {283, 5, 1, ort},
                                   {296, 3, 1, z.einheit}},
                                  daten);
        Ergebnis e;
        Oeffnen(e, b);
        ASSERT_TRUE(e.ok) << e.meldung;
        EXPECT_NEAR(e.bild->Aufloesungx, z.erwartet, 1e-6);
        EXPECT_NEAR(e.bild->Aufloesungy, z.erwartet, 1e-6);
    }
    // A fax 1728 wide that claims 65535 rows has 1084.
    const Bytes fax = Tiffbauen({{256, 3, 1, 1728}, {257, 3, 1, 65535}, {258, 3, 1, 1}, {259, 3, 1, 1},
                                 {262, 3, 1, 0}, {273, 4, 1, Datenort(6)}},
                                Bytes(1728 / 8 * 1084, 0));
    Ergebnis e;
    Oeffnen(e, fax);
    ASSERT_TRUE(e.ok) << e.meldung;
    EXPECT_EQ(e.bild->Bildhoehe, 1084);
    EXPECT_EQ(e.bild->Bildtiefe, 1);
}

TEST_F(TiffReader, LimitsAndBadCompressionShowTheirMessage) {
    const UInt32 ort = Datenort(6);
    struct Zeile {
        const char* name;
        std::vector<Eintrag> eintraege;
        SInt16 meldung;
        std::string text1;
    };
    const std::vector<Zeile> zeilen = {
        {"too wide", {{256, 4, 1, 64001}, {257, 3, 1, 2}, {258, 3, 1, 8}, {262, 3, 1, 1}, {273, 4, 1, ort}, {259, 3, 1, 1}},
         kTiffmeldunggroesse, ""},
        {"no strips", {{256, 3, 1, 4}, {257, 3, 1, 2}, {258, 3, 1, 8}, {262, 3, 1, 1}, {259, 3, 1, 1}, {266, 3, 1, 1}},
         kTiffmeldungkeinestreifen, ""},
        {"unknown compression", {{256, 3, 1, 4}, {257, 3, 1, 2}, {258, 3, 1, 8}, {262, 3, 1, 1}, {273, 4, 1, ort},
                                 {259, 3, 1, 34712}},
         kTiffmeldungkompression, "JPEG 2000 compression (34712)"},
        {"compression without a known name", {{256, 3, 1, 4}, {257, 3, 1, 2}, {258, 3, 1, 8}, {262, 3, 1, 1},
                                              {273, 4, 1, ort}, {259, 3, 1, 7777}},
         kTiffmeldungkompression, "An unknown kind of compression (7777)"},
        {"16-bit floating-point samples in planes, deflate",
         {{256, 3, 1, 4}, {257, 3, 1, 2}, {258, 3, 1, 16}, {262, 3, 1, 2}, {273, 4, 1, ort}, {259, 3, 1, 8},
          {277, 3, 1, 3}, {284, 3, 1, 2}, {339, 3, 1, 3}},
         kTiffmeldungkompression, "16-bit floating-point samples"},
        {"32-bit samples in planes", {{256, 3, 1, 4}, {257, 3, 1, 2}, {258, 3, 1, 32}, {262, 3, 1, 2},
                                      {273, 4, 1, ort}, {259, 3, 1, 8}, {277, 3, 1, 3}, {284, 3, 1, 2}},
         kTiffmeldungkompression, "32-bit samples"},
        {"no height", {{256, 3, 1, 4}, {258, 3, 1, 8}, {262, 3, 1, 1}, {273, 4, 1, ort}, {259, 3, 1, 1}},
         kTiffmeldungohnegroesse, ""},
        {"lzw predictor 3", {{256, 3, 1, 4}, {257, 3, 1, 2}, {258, 3, 1, 8}, {273, 4, 1, ort}, {259, 3, 1, 5},
                             {317, 3, 1, 3}},
         kTiffmeldunglzwpraediktor, ""},
        {"samples over 32 bits", {{256, 3, 1, 4}, {257, 3, 1, 2}, {258, 3, 2, 8u | (60000u << 16)}, {262, 3, 1, 1},
                                  {273, 4, 1, ort}, {259, 3, 1, 1}, {277, 3, 1, 2}},
         kTiffmeldungkompression, "samples over 32 bits"},
    };
    for (const Zeile& z : zeilen) {
        SCOPED_TRACE(z.name);
        Ergebnis e;
        Oeffnen(e, Tiffbauen(z.eintraege, Bytes(64, 0)), "/tmp/bad.tif");
        EXPECT_FALSE(e.ok);
        EXPECT_TRUE(e.gemeldet);
        std::string erwartet = pvtest::Message(z.meldung, z.text1.empty() ? "bad.tif" : z.text1);
        if (!z.text1.empty()) {
            const auto mark = erwartet.find('#');
            if (mark != std::string::npos) erwartet.replace(mark, 1, "bad.tif");
        }
        EXPECT_NE(e.meldung.find(erwartet), std::string::npos) << e.meldung;
    }
    // A BigTIFF (version 43, 64-bit offsets) is named as such, not as damaged.
    for (const bool le : {true, false}) {
        SCOPED_TRACE(le ? "II" : "MM");
        Bytes big = le ? Bytes{'I', 'I', 43, 0, 8, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0}
                       : Bytes{'M', 'M', 0, 43, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16};
        big.resize(64, 0);
        Ergebnis e;
        Oeffnen(e, big, "/tmp/big.tif");
        EXPECT_FALSE(e.ok);
        EXPECT_TRUE(e.gemeldet);
        EXPECT_EQ(e.meldung, pvtest::Message(kTiffmeldungbigtiff, "big.tif")) << e.meldung;
    }
}

// A directory that names itself as the next one is read once; a palette
// without a colour map becomes a grey ramp, white first for WhiteIsZero.
TEST_F(TiffReader, SelfReferencingChainAndPaletteWithoutColourMap) {
    const UInt32 ort = Datenort(6);
    const Bytes b = Tiffbauen({{256, 3, 1, 4}, {257, 3, 1, 1}, {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 3},
                               {273, 4, 1, ort}},
                              Bytes{0, 1, 128, 255}, 8);
    Ergebnis e;
    Oeffnen(e, b);
    ASSERT_TRUE(e.ok) << e.meldung;
    EXPECT_EQ(e.bild->Bildpalette[0].red, 0);
    EXPECT_EQ(e.bild->Bildpalette[255].red, 0xFFFF);
    // PhotometricInterpretation 0 with the private colour kind 3.
    const Bytes weiss = Tiffbauen({{253, 3, 1, 3}, {256, 3, 1, 4}, {257, 3, 1, 1}, {258, 3, 1, 8}, {262, 3, 1, 0},
                                   {273, 4, 1, Datenort(6)}},
                                  Bytes{0, 1, 128, 255});
    Ergebnis w;
    Oeffnen(w, weiss);
    ASSERT_TRUE(w.ok) << w.meldung;
    EXPECT_EQ(w.bild->Bildpalette[0].red, 0xFFFF);
}

// An LZW strip whose offset points at a word holding the real offset.
TEST_F(TiffReader, LzwOffsetThatPointsAtTheOffset) {
    // "Clear, 1, 2, 3, 4, EOI" in 9-bit codes for the row 1 2 3 4.
    const Bytes strom = {0x80, 0x00, 0x40, 0x40, 0x30, 0x24, 0x04};
    const UInt32 ort = Datenort(7);
    Bytes daten = {UInt8(ort + 4), 0, 0, 0};
    daten.insert(daten.end(), strom.begin(), strom.end());
    const Bytes b = Tiffbauen({{256, 3, 1, 4}, {257, 3, 1, 1}, {258, 3, 1, 8}, {259, 3, 1, 5}, {262, 3, 1, 1},
                               {273, 4, 1, ort}, {279, 4, 1, UInt32(strom.size())}},
                              daten);
    Ergebnis e;
    Oeffnen(e, b);
    ASSERT_TRUE(e.ok) << e.meldung;
    EXPECT_EQ(Pixel(e.bild, Art::grau), (Bytes{1, 2, 3, 4}));
    // Without a Clear code anywhere: message 14 and no image.
    Bytes ohne = b;
    ohne[ort] = 0x33, ohne[ort + 4] = 0x11;
    Ergebnis f;
    Oeffnen(f, ohne, "/tmp/lzw.tif");
    EXPECT_FALSE(f.ok);
    EXPECT_NE(f.meldung.find(pvtest::Message(kTiffmeldunglzwanfang, "lzw.tif")), std::string::npos) << f.meldung;
}

}  // namespace
