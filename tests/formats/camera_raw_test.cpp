// Camera raw files: recognition by extension and content, decoding judged
// by dcraw's own output and LibRaw's raw-identify, thumbnails compared byte
// for byte with what dcraw -e extracts, and the options dialog with its
// live preview.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "camera_raw_files.h"
#include "formats/tiffjpeg/CameraRaw.h"
#include "formats/tiffjpeg/CameraRawRecognition.h"
#include "formats/tiffjpeg/JpegFileUtilities.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/DialogItems.h"
#include "foundation/dialog_test_support.h"
#include "platform/files/Files.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "reader_messages.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "support/temp_dir.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

using Bytes = std::vector<UInt8>;
namespace fs = std::filesystem;
using pvtest::TempDir;

constexpr const char* kDcraw = "/usr/bin/dcraw";
constexpr const char* kRawidentify = "/usr/bin/raw-identify";

bool Werkzeugeda() { return pvtool::Vorhanden(kDcraw) && pvtool::Vorhanden(kRawidentify); }

// A JPEG thumbnail made by ImageMagick; with `exif` it carries a small EXIF
// block of its own (dcraw then writes it unchanged).
Bytes Miniatur(const TempDir& ordner, bool exif, int breite = 32, int hoehe = 24) {
    const fs::path p = ordner / "miniatur.jpg";
    if (!pvtool::Ausfuehren({pvtool::kConvert, "-size", std::to_string(breite) + "x" + std::to_string(hoehe),
                             "gradient:red-blue", "-strip", p.string()}))
        return {};
    Bytes jpeg = pvtool::Lesen(p);
    if (exif && jpeg.size() > 2) {
        const Bytes app1 = {0xFF, 0xE1, 0x00, 0x16, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,
                            0,    0,    0,    0,    0,   0};
        jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
    }
    return jpeg;
}

FSSpec Spec(const fs::path& p) {
    FSSpec s{};
    EXPECT_EQ(pv::files::PathToSpec(p.string(), s), noErr) << p;
    return s;
}

// dcraw's decode of the file with the options as 8-bit RGBA.
pvtest::Rgbabild Dcraw(const TempDir& ordner, const fs::path& raw, std::vector<std::string> optionen) {
    std::vector<std::string> argumente = {kDcraw};
    argumente.insert(argumente.end(), optionen.begin(), optionen.end());
    argumente.insert(argumente.end(), {"-T", "-c", raw.string()});
    const fs::path tiff = ordner / "dcraw.tiff";
    if (!pvtool::Ausfuehren(argumente, tiff.string())) return {};
    return pvtest::ImageMagickRgba(tiff, ordner.Path());
}

pvtest::Rgbabild Rgba(GWorldPtr gw, SInt32 breite, SInt32 hoehe) {
    pvtest::Rgbabild b;
    b.breite = breite;
    b.hoehe = hoehe;
    pv::bridges::GWorldLock sperre(gw);
    for (SInt32 y = 0; y < hoehe; ++y) {
        const auto* z = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw)) + std::size_t(PrvGetRowBytes(gw)) * y;
        for (SInt32 x = 0; x < breite; ++x)
            b.rgba.insert(b.rgba.end(), {z[4 * x + 1], z[4 * x + 2], z[4 * x + 3], 255});
    }
    return b;
}

// The raw preferences, put back after each test.
class RawSettings {
public:
    RawSettings() : saved_(*G_origingParameterPtr) {
        Parameterrec& p = *G_origingParameterPtr;
        p.Openphotorawbrightness = 0x10000;
        p.Openphotorawredscale = p.Openphotorawbluescale = 0x10000;
        p.Openphotorawusefastinterpolation = 0;
        p.Openphotorawautowhite = p.Openphotorawapplycamerawhite = p.Openphotorawhalfresolution = 0;
        p.Openphotorawrawasfourcolors = p.Openphotorawcustomblack = p.Openphotorawcustomblackvalue = 0;
        p.Openphotorawrescaletoexif = p.Openphotorawdontshowdialog = p.Openphotorawusecamerargb = 0;
        p.Openphotorawclipcolors = 1;
        p.Openphotorawusetoolbox = 1;
    }
    ~RawSettings() { *G_origingParameterPtr = saved_; }

private:
    Parameterrec saved_;
};

struct Geoeffnet {
    Bildrec* bild = nullptr;
    bool ok = false;
    bool abgebrochen = false;
    Geoeffnet(const fs::path& datei, SInt32 modus, bool vorschau = false, SInt32 breite = 0, SInt32 hoehe = 0) {
        const Bytes daten = pvtool::Lesen(datei);
        pvtest::Dateiblock block(daten);
        Initbildptr(bild);
        ok = Dcrawauspacken(bild, block.block, block.laenge, Spec(datei), modus, nullptr, vorschau, breite, hoehe,
                            abgebrochen);
    }
    ~Geoeffnet() { Fensterinhaltloeschen(bild); }
    pvtest::Rgbabild Pixel() const { return Rgba(bild->Bildgworld, bild->Bildbreite, bild->Bildhoehe); }
};

// ---- Recognition

TEST(CameraRawRecognition, ExtensionsSignaturesAndDisguisedTiffs) {
    for (const char* e : {"RAF", "CRW", "MRW", "X3F", "DCS", "ORF", "RDC", "NEF", "SRF", "RAW", "DCR", "PEF",
                          "CR2", "DNG", "KDC", "FFF", "SR2", "ARW", "MOS", "RW2", "RWL", "NRW", "MDC"})
        EXPECT_TRUE(Extensionindicatesadcrawfile(Str255(e))) << e;
    for (const char* e : {"JPG", "TIF", "nef", "dng", "", "NEFF", "NE"})
        EXPECT_FALSE(Extensionindicatesadcrawfile(Str255(e))) << e;

    using pv::cameraraw::Rawdateierkannt;
    using pv::cameraraw::Rawendung;
    const UInt8 qktk[] = {'q', 'k', 't', 'k', 0, 0}, qktn[] = {'q', 'k', 't', 'n'}, qk[] = {'q', 'k', 't'};
    EXPECT_TRUE(Rawdateierkannt(Str255("JPG"), qktk, sizeof qktk));
    EXPECT_TRUE(Rawdateierkannt(Str255(""), qktn, sizeof qktn));
    EXPECT_FALSE(Rawdateierkannt(Str255("JPG"), qk, sizeof qk));

    struct Fall {
        std::size_t laenge, stelle;
        const char* text;
        const char* endung;
        const char* erwartet;
    };
    const Fall faelle[] = {
        {200000, 0, "This image file was created by a Kodak DCS", "TIF", "DCS"},
        {100000, 0, "This image file was created by a Kodak DCS", "TIF", "TIF"},  // too short
        {200000, 0, "This image file was created by a Kodak DCS", "TIFF", "TIFF"},
        {200000, 10, "KODAK           DCS", "TIF", "DCS"},
        {200000, 237, "KODAK           DCS", "TIF", "DCS"},   // ends at 256
        {200000, 238, "KODAK           DCS", "TIF", "TIF"},   // runs past the window
        {200000, 150, "Canon EOS-1D", "TIF", "CRW"},
        {200000, 149, "Canon EOS-1D", "TIF", "TIF"},          // starts before the window
        {200000, 289, "Canon EOS-1D", "TIF", "TIF"},          // ends past 300
        {200000, 0, "nothing of the kind", "TIF", "TIF"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.text) + " at " + std::to_string(f.stelle));
        Bytes daten(f.laenge, 0);
        std::memcpy(daten.data() + f.stelle, f.text, std::strlen(f.text));
        EXPECT_EQ(Rawendung(Str255(f.endung), daten.data(), daten.size()).str(), f.erwartet);
        EXPECT_EQ(Rawdateierkannt(Str255(f.endung), daten.data(), daten.size()),
                  std::string(f.erwartet) == "DCS" || std::string(f.erwartet) == "CRW");
    }
    // Both texts: the Canon one is searched last and wins.
    Bytes beide(200000, 0);
    std::memcpy(beide.data() + 4, "KODAK           DCS", 19);
    std::memcpy(beide.data() + 160, "Canon EOS-1D", 12);
    EXPECT_EQ(Rawendung(Str255("TIF"), beide.data(), beide.size()).str(), "CRW");
}

// Files the reader does not take give false without a message; a raw file
// the decoder cannot read is reported, except with the extension RAW.
TEST(CameraRawReader, ForeignAndDamagedFiles) {
    RawSettings settings;
    TempDir ordner;
    pvtest::Messages meldungen;
    const Bytes muell(5000, 0x5A);
    for (const char* name : {"bild.jpg", "bild.tif"}) {
        pvtool::Schreiben(ordner / name, muell);
        Geoeffnet g(ordner / name, 1);
        EXPECT_FALSE(g.ok) << name;
    }
    EXPECT_EQ(meldungen.Text(), "");
    pvtool::Schreiben(ordner / "bild.raw", muell);
    EXPECT_FALSE(Geoeffnet(ordner / "bild.raw", 1).ok);
    EXPECT_EQ(meldungen.Text(), "");
    pvtool::Schreiben(ordner / "bild.nef", muell);
    EXPECT_FALSE(Geoeffnet(ordner / "bild.nef", 1).ok);
    EXPECT_NE(meldungen.Text().find("bild.nef"), std::string::npos) << meldungen.Text();
    EXPECT_NE(meldungen.Text().find("Unsupported file format"), std::string::npos) << meldungen.Text();
}

// ---- Decoding

// With "use toolbox" the system decoder (the importer bridge) is asked
// first: what it reads is the result as it gives it (here WebP files named
// as raw files); an all-black picture and a failure go on to the raw
// decoder.
TEST(CameraRawReader, SystemDecoderFirst) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is needed";
    RawSettings settings;
    TempDir ordner;
    pvtest::Messages meldungen;
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "20x10", "xc:#3070C0", "-define", "webp:lossless=true",
                                    "WEBP:" + (ordner / "bunt.NEF").string()}));
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "20x10", "xc:black", "-define", "webp:lossless=true",
                                    "WEBP:" + (ordner / "schwarz.NEF").string()}));
    {
        Geoeffnet g(ordner / "bunt.NEF", 1);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildbreite, 20);
        EXPECT_EQ(g.bild->Bildhoehe, 10);
        EXPECT_NE(g.bild->Formatname.str(), "PhotoRaw");
        const pvtest::Rgbabild p = g.Pixel();
        EXPECT_EQ(p.rgba[0], 0x30);
        EXPECT_EQ(p.rgba[2], 0xC0);
    }
    EXPECT_EQ(meldungen.Text(), "");
    {
        Geoeffnet g(ordner / "schwarz.NEF", 1);
        EXPECT_FALSE(g.ok);
        EXPECT_EQ(g.bild->Bildgworld, nullptr);
    }
    EXPECT_NE(meldungen.Text().find("schwarz.NEF"), std::string::npos);
    G_origingParameterPtr->Openphotorawusetoolbox = 0;
    EXPECT_FALSE(Geoeffnet(ordner / "bunt.NEF", 1).ok);
}

class CameraRawFiles : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Werkzeugeda()) GTEST_SKIP() << "dcraw and raw-identify are needed";
        ASSERT_TRUE(ordner_.Made());
    }
    fs::path Dng(const std::string& name, pvtest::raw::DngOptions o = {}) {
        const fs::path p = ordner_ / name;
        pvtool::Schreiben(p, pvtest::raw::MakeDng(o));
        return p;
    }
    RawSettings settings_;
    TempDir ordner_;
};

TEST_F(CameraRawFiles, OpenWithTheSizeAndCameraThatRawIdentifyReports) {
    struct Fall {
        std::uint32_t breite, hoehe;
        const char* hersteller;
        const char* modell;
    };
    for (const Fall& f : {Fall{64, 48, "Pixcam", "Mosaic 12"}, Fall{40, 70, "Lumen", "Grid Two"}}) {
        pvtest::raw::DngOptions o;
        o.width = f.breite;
        o.height = f.hoehe;
        o.make = f.hersteller;
        o.model = f.modell;
        const fs::path datei = Dng("aufnahme.dng", o);
        std::string bericht;
        ASSERT_TRUE(pvtool::Ausfuehren({kRawidentify, "-v", datei.string()}, &bericht));
        const std::string kamera = std::string("Camera: ") + f.hersteller + " " + f.modell;
        ASSERT_NE(bericht.find(kamera), std::string::npos) << bericht;
        const std::string groesse = "Output size:   " + std::to_string(f.breite) + " x " + std::to_string(f.hoehe);
        ASSERT_NE(bericht.find(groesse), std::string::npos) << bericht;

        const Bytes daten = pvtool::Lesen(datei);
        pv::cameraraw::Rawinfo info;
        ASSERT_EQ(pv::cameraraw::Rawidentifizieren(daten.data(), daten.size(), info), noErr);
        EXPECT_EQ(info.hersteller + " " + info.modell, std::string(f.hersteller) + " " + f.modell);
        EXPECT_EQ(info.breite, SInt32(f.breite));
        EXPECT_EQ(info.hoehe, SInt32(f.hoehe));

        Geoeffnet g(datei, 1);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildbreite, SInt32(f.breite));
        EXPECT_EQ(g.bild->Bildhoehe, SInt32(f.hoehe));
        EXPECT_EQ(g.bild->Bildtiefe, 32);
        EXPECT_EQ(g.bild->Formatcode, FourCC(".raw"));
        EXPECT_EQ(g.bild->Formatname.str(), "PhotoRaw");
        EXPECT_EQ(g.bild->Exiforientierung, 1);
        // LibRaw and dcraw differ by a level at most.
        EXPECT_LE(pvtest::Abweichung(g.Pixel(), Dcraw(ordner_, datei, {"-b", "1.0", "-q", "0"}), false), 1);
    }
}

// Each setting of the raw preference page changes the decode as the same
// option changes dcraw's.
TEST_F(CameraRawFiles, SettingsDecodeAsDcrawWithTheSameOptions) {
    const fs::path datei = Dng("szene.dng");
    struct Fall {
        const char* name;
        void (*setzen)(Parameterrec&);
        std::vector<std::string> optionen;
    };
    const Fall faelle[] = {
        {"defaults", [](Parameterrec&) {}, {"-b", "1.0", "-q", "0"}},
        {"brightness", [](Parameterrec& p) { p.Openphotorawbrightness = 0x20000; }, {"-b", "2.0", "-q", "0"}},
        {"camera white", [](Parameterrec& p) { p.Openphotorawapplycamerawhite = 1; }, {"-b", "1.0", "-w", "-q", "0"}},
        {"auto white", [](Parameterrec& p) { p.Openphotorawautowhite = 1; }, {"-b", "1.0", "-a", "-q", "0"}},
        {"half size", [](Parameterrec& p) { p.Openphotorawhalfresolution = 1; }, {"-b", "1.0", "-q", "0", "-h"}},
        // (LibRaw's AHD is its own rewrite, a few levels from dcraw's; VNG and
        // PPG agree.)
        {"PPG", [](Parameterrec& p) { p.Openphotorawusefastinterpolation = 2; }, {"-b", "1.0", "-q", "2"}},
        {"black", [](Parameterrec& p) { p.Openphotorawcustomblack = 1, p.Openphotorawcustomblackvalue = 200; },
         {"-b", "1.0", "-q", "0", "-k", "200"}},
    };
    pvtest::Rgbabild standard;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        RawSettings zurueck;
        f.setzen(*G_origingParameterPtr);
        Geoeffnet g(datei, 1);
        ASSERT_TRUE(g.ok);
        const pvtest::Rgbabild unsere = g.Pixel();
        const pvtest::Rgbabild dcraw = Dcraw(ordner_, datei, f.optionen);
        ASSERT_FALSE(dcraw.rgba.empty());
        EXPECT_LE(pvtest::Abweichung(unsere, dcraw, false), 2);
        if (standard.rgba.empty())
            standard = unsere;
        else
            EXPECT_GT(pvtest::Abweichung(unsere, standard, false), 8) << "the setting changes nothing";
    }
}

// Camera fixes by extension, and the scaling to the EXIF pixel size.
TEST_F(CameraRawFiles, ExtensionFixesAndExifSize) {
    pvtest::raw::DngOptions breit;
    breit.width = 100;
    breit.height = 40;
    {
        Geoeffnet g(Dng("DSC_0002.NEF", breit), 1);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Formatcode, FourCC("NEF "));
        EXPECT_EQ(g.bild->Bildbreite, 100);
        EXPECT_EQ(g.bild->Bildhoehe, 80);
    }
    {
        Geoeffnet g(Dng("breit.pef", breit), 1);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Formatcode, FourCC(".PEF"));
        EXPECT_EQ(g.bild->Bildhoehe, 40);
    }
    pvtest::raw::DngOptions o;
    o.exifWidth = 96;
    o.exifHeight = 72;
    const fs::path datei = Dng("exif.dng", o);
    {
        Geoeffnet g(datei, 1);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildbreite, 64);
    }
    G_origingParameterPtr->Openphotorawrescaletoexif = 1;
    Geoeffnet g(datei, 1);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Bildbreite, 96);
    EXPECT_EQ(g.bild->Bildhoehe, 72);
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(g.bild->Bildgworld, &breite, &hoehe);
    EXPECT_EQ(breite, 96);
    EXPECT_EQ(hoehe, 72);
}

// Thumbnails: the side file, the extracted preview and the preview shortcut.
TEST_F(CameraRawFiles, ThumbnailsAreWhatDcrawExtracts) {
    for (bool exif : {true, false}) {
        SCOPED_TRACE(exif ? "thumbnail with EXIF" : "thumbnail without EXIF");
        pvtest::raw::DngOptions o;
        o.thumbnail = Miniatur(ordner_, exif);
        ASSERT_FALSE(o.thumbnail.empty());
        const fs::path datei = Dng("DSC_0001.dng", o);
        const fs::path dcrawmin = ordner_ / "dcraw-e.jpg";
        ASSERT_TRUE(pvtool::Ausfuehren({kDcraw, "-e", "-c", datei.string()}, dcrawmin.string()));
        const Bytes erwartet = pvtool::Lesen(dcrawmin);

        // A JPEG without EXIF gets the small block dcraw makes (its version
        // text aside); one with EXIF is written as it is.
        auto vergleichen = [&](const Bytes& b) {
            if (exif) {
                EXPECT_EQ(b, erwartet);
                EXPECT_EQ(b, o.thumbnail);
                return;
            }
            ASSERT_EQ(b.size(), erwartet.size());
            std::size_t anders = 0;
            for (std::size_t i = 0; i < b.size(); ++i) anders += b[i] != erwartet[i];
            EXPECT_LE(anders, 2u);
            EXPECT_TRUE(std::equal(o.thumbnail.begin() + 2, o.thumbnail.end(), b.end() - (o.thumbnail.size() - 2)));
        };
        ASSERT_TRUE(Thmerzeugen(Spec(datei)));
        vergleichen(pvtool::Lesen(ordner_ / "DSC_0001.THM"));
        FSSpec jpeg{};
        ASSERT_TRUE(Extractjpegfromraw(Spec(datei), jpeg));
        std::string pfad;
        ASSERT_EQ(pv::files::SpecToPath(jpeg, pfad), noErr);
        EXPECT_EQ(fs::path(pfad).filename(), "DSC_0001.thumb.jpg");
        vergleichen(pvtool::Lesen(pfad));
        fs::remove(ordner_ / "DSC_0001.THM");
        fs::remove(pfad);

        // A preview of at most the thumbnail's size is the thumbnail.
        {
            Geoeffnet g(datei, 0, true, 20, 20);
            ASSERT_TRUE(g.ok);
            EXPECT_EQ(g.bild->Bildbreite, 32);
            EXPECT_EQ(g.bild->Bildhoehe, 24);
            EXPECT_EQ(g.bild->Formatcode, FourCC(".raw"));
            EXPECT_LE(pvtest::Abweichung(g.Pixel(), pvtest::ImageMagickRgba(dcrawmin, ordner_.Path()), false), 2);
        }
        // A larger one needs the decode (batch mode: no dialog).
        Geoeffnet g(datei, 1, true, 60, 40);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildbreite, 64);
        EXPECT_EQ(g.bild->Bildhoehe, 48);
    }
    // Without a thumbnail there is nothing to write.
    const fs::path ohne = Dng("ohne.dng");
    EXPECT_FALSE(Thmerzeugen(Spec(ohne)));
    EXPECT_FALSE(fs::exists(ordner_ / "ohne.THM"));
}

// A thumbnail of pixels (dcraw writes it as PPM) is read as it is for a
// preview, and the side file is a JPEG of it.
TEST_F(CameraRawFiles, PixelThumbnails) {
    pvtest::raw::DngOptions o;
    o.thumbnailRgb = true;
    for (std::uint32_t y = 0; y < o.thumbHeight; ++y)
        for (std::uint32_t x = 0; x < o.thumbWidth; ++x)
            o.thumbnail.insert(o.thumbnail.end(), {UInt8(x * 8), UInt8(y * 10), UInt8(200 - x * 3)});
    const fs::path datei = Dng("pixel.dng", o);
    const fs::path ppm = ordner_ / "dcraw-e.ppm";
    ASSERT_TRUE(pvtool::Ausfuehren({kDcraw, "-e", "-c", datei.string()}, ppm.string()));
    const pvtest::Rgbabild erwartet = pvtest::ImageMagickRgba(ppm, ordner_.Path());
    ASSERT_EQ(erwartet.breite, 32);
    {
        Geoeffnet g(datei, 0, true, 16, 16);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(pvtest::Abweichung(g.Pixel(), erwartet, false), 0);
    }
    // The side file is saved with the JPEG save settings.
    ASSERT_NE(G_saveprefsptr, nullptr);
    const Speichereinstellungen gesichert = *G_saveprefsptr;
    Speicherwortsetzen(*G_saveprefsptr, kSpJpegqualitaet, 95);
    const bool gemacht = Thmerzeugen(Spec(datei));
    *G_saveprefsptr = gesichert;
    ASSERT_TRUE(gemacht);
    const Bytes thm = pvtool::Lesen(ordner_ / "pixel.THM");
    ASSERT_GT(thm.size(), 2u);
    EXPECT_EQ(thm[0], 0xFF);
    EXPECT_EQ(thm[1], 0xD8);
    EXPECT_LE(pvtest::Abweichung(pvtest::ImageMagickRgba(ordner_ / "pixel.THM", ordner_.Path()), erwartet, false), 40);
    // The extracted preview is for JPEG thumbnails only.
    FSSpec jpeg{};
    EXPECT_FALSE(Extractjpegfromraw(Spec(datei), jpeg));
}

// Names that Mac Roman cannot hold open and get their side files too.
TEST_F(CameraRawFiles, UnicodeNames) {
    pvtest::raw::DngOptions o;
    o.thumbnail = Miniatur(ordner_, true);
    const fs::path datei = Dng("Straße 東京 \xF0\x9F\x93\xB7.dng", o);
    Geoeffnet g(datei, 1);
    EXPECT_TRUE(g.ok);
    ASSERT_TRUE(Thmerzeugen(Spec(datei)));
    EXPECT_EQ(pvtool::Lesen(ordner_ / "Straße 東京 \xF0\x9F\x93\xB7.THM"), o.thumbnail);
}

// ---- The options dialog

class CameraRawDialog : public pvtest::DialogEngineTest, public pv::cameraraw::detail::Vorschaubeobachter {
protected:
    void SetUp() override {
        DialogEngineTest::SetUp();
        if (!Werkzeugeda()) GTEST_SKIP() << "dcraw is needed";
        settings_ = std::make_unique<RawSettings>();
        datei_ = ordner_ / "dialog.dng";
        pvtool::Schreiben(datei_, pvtest::raw::MakeDng({}));
    }
    void TearDown() override {
        settings_.reset();
        DialogEngineTest::TearDown();
    }
    void Vorschau(DialogRef d, const pv::cameraraw::Rawbild& bild, const pv::cameraraw::Rawoptionen&) override {
        vorschauen_.push_back(Rgba(bild.gworld, bild.breite, bild.hoehe));
        breiten_.push_back(Integerholen(d, 12));
        // As if a key had just been pressed: a slow run never counts as a
        // rest of the keyboard.
        SetWRefCon(GetDialogWindow(d), reinterpret_cast<SRefCon>(std::uintptr_t(TickCount())));
        if (nachvorschau_) nachvorschau_(d, int(vorschauen_.size()));
    }
    std::unique_ptr<RawSettings> settings_;
    TempDir ordner_;
    fs::path datei_;
    std::vector<pvtest::Rgbabild> vorschauen_;
    std::vector<SInt32> breiten_;
    std::function<void(DialogRef, int)> nachvorschau_;
};

// The preview re-renders for the settings that change it, not for half
// size; it is dcraw's half-size, fastest decode at those settings, and the
// final image is the decode at the chosen settings.
TEST_F(CameraRawDialog, PreviewFollowsTheSettingsAndTheDecodeUsesThem) {
    pv::cameraraw::detail::ScopedVorschaubeobachter beobachter(this);
    G_origingParameterPtr->Openphotorawusefastinterpolation = 3;
    // After the first preview a brightness is typed.
    nachvorschau_ = [](DialogRef d, int n) {
        if (n == 1) ItemTextSetzen(d, 7, Str255("2.00"));
    };
    for (SInt16 item : {22, 12, 21, 1}) pv::ui::driver::AnswerNextModal(item);
    Geoeffnet g(datei_, 0);
    ASSERT_TRUE(g.ok);
    EXPECT_FALSE(g.abgebrochen);
    ASSERT_EQ(vorschauen_.size(), 3u);  // first, typed brightness, camera white
    EXPECT_EQ(breiten_[0], 64);
    EXPECT_LE(pvtest::Abweichung(vorschauen_[0], Dcraw(ordner_, datei_, {"-b", "1.0", "-q", "0", "-h"}), false), 1);
    EXPECT_LE(pvtest::Abweichung(vorschauen_[1], Dcraw(ordner_, datei_, {"-b", "2.0", "-q", "0", "-h"}), false), 1);
    EXPECT_LE(pvtest::Abweichung(vorschauen_[2], Dcraw(ordner_, datei_, {"-b", "2.0", "-w", "-q", "0", "-h"}), false),
              1);
    // The choices are stored at once and the decode uses them: half size,
    // camera white, brightness 2 and the quality set before.
    const Parameterrec& p = *G_origingParameterPtr;
    EXPECT_EQ(p.Openphotorawbrightness, 0x20000);
    EXPECT_EQ(p.Openphotorawhalfresolution, 1);
    EXPECT_EQ(p.Openphotorawapplycamerawhite, 1);
    EXPECT_EQ(g.bild->Bildbreite, 32);
    EXPECT_LE(pvtest::Abweichung(g.Pixel(), Dcraw(ordner_, datei_, {"-b", "2.0", "-w", "-q", "3", "-h"}), false), 2);
}

// A typed value refreshes the preview once the keyboard has rested a
// second (the window's reference constant holds the last key's tick); while
// typing goes on nothing is decoded, and OK takes the typed value.
TEST_F(CameraRawDialog, TypedValuesRefreshAfterTheKeyboardRests) {
    pv::cameraraw::detail::ScopedVorschaubeobachter beobachter(this);
    nachvorschau_ = [](DialogRef d, int n) {
        if (n != 1) return;
        ItemTextSetzen(d, 7, Str255("1.50"));
        SetWRefCon(GetDialogWindow(d), reinterpret_cast<SRefCon>(std::uintptr_t(0x7FFFFFF0)));  // long ago
    };
    pv::ui::driver::AnswerNextModal(1);
    {
        Geoeffnet g(datei_, 0);
        ASSERT_TRUE(g.ok);
    }
    ASSERT_EQ(vorschauen_.size(), 2u);
    EXPECT_LE(pvtest::Abweichung(vorschauen_[1], Dcraw(ordner_, datei_, {"-b", "1.5", "-q", "0", "-h"}), false), 1);
    EXPECT_EQ(G_origingParameterPtr->Openphotorawbrightness, 0x18000);

    vorschauen_.clear();
    nachvorschau_ = [](DialogRef d, int n) {
        if (n != 1) return;
        ItemTextSetzen(d, 7, Str255("2.50"));
    };
    pv::ui::driver::AnswerNextModal(1);
    Geoeffnet g(datei_, 0);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(vorschauen_.size(), 1u);
    EXPECT_EQ(G_origingParameterPtr->Openphotorawbrightness, 0x28000);
    EXPECT_LE(pvtest::Abweichung(g.Pixel(), Dcraw(ordner_, datei_, {"-b", "2.5", "-q", "0"}), false), 2);
}

// The dialog shows the EXIF pixel size; Cancel opens nothing but keeps the
// changed settings.
TEST_F(CameraRawDialog, CancelKeepsTheChangedSettings) {
    pvtest::raw::DngOptions o;
    o.exifWidth = 3000;
    o.exifHeight = 2000;
    pvtool::Schreiben(datei_, pvtest::raw::MakeDng(o));
    pv::cameraraw::detail::ScopedVorschaubeobachter beobachter(this);
    std::string exifbreite, exifhoehe;
    nachvorschau_ = [&](DialogRef d, int) {
        Str255 t;
        Itemtextholen(d, 16, t);
        exifbreite = t.str();
        Itemtextholen(d, 19, t);
        exifhoehe = t.str();
    };
    for (SInt16 item : {18, 2}) pv::ui::driver::AnswerNextModal(item);
    Geoeffnet g(datei_, 0);
    EXPECT_FALSE(g.ok);
    EXPECT_TRUE(g.abgebrochen);
    EXPECT_EQ(vorschauen_.size(), 2u);
    EXPECT_EQ(G_origingParameterPtr->Openphotorawautowhite, 1);
    EXPECT_EQ(exifbreite, "3000");
    EXPECT_EQ(exifhoehe, "2000");
}

// The EXIF pixel size comes from where the reader takes the file's EXIF: a
// THM side file beside the raw file wins over the file's own EXIF.
TEST_F(CameraRawDialog, ExifSizeOfTheSideFile) {
    pvtest::raw::DngOptions o;
    o.exifWidth = 3000;
    o.exifHeight = 2000;
    pvtool::Schreiben(datei_, pvtest::raw::MakeDng(o));
    // A JPEG whose EXIF gives 4000 x 3000: IFD0 pointing to the EXIF directory.
    const Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0,                              // header
                        1, 0, 0x69, 0x87, 4, 0, 1, 0, 0, 0, 26, 0, 0, 0, 0, 0, 0, 0,  // IFD0
                        2, 0, 0x02, 0xA0, 4, 0, 1, 0, 0, 0, 0xA0, 0x0F, 0, 0,       // 40962: 4000
                        0x03, 0xA0, 4, 0, 1, 0, 0, 0, 0xB8, 0x0B, 0, 0, 0, 0, 0, 0};  // 40963: 3000
    Bytes jpeg = Miniatur(ordner_, false);
    ASSERT_GT(jpeg.size(), 2u);
    Bytes app1 = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), tiff.begin(), tiff.end());
    app1[2] = UInt8((app1.size() - 2) >> 8);
    app1[3] = UInt8(app1.size() - 2);
    jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
    pvtool::Schreiben(ordner_ / "dialog.THM", jpeg);
    pv::cameraraw::detail::ScopedVorschaubeobachter beobachter(this);
    std::string exifbreite, exifhoehe;
    nachvorschau_ = [&](DialogRef d, int) {
        Str255 t;
        Itemtextholen(d, 16, t);
        exifbreite = t.str();
        Itemtextholen(d, 19, t);
        exifhoehe = t.str();
    };
    pv::ui::driver::AnswerNextModal(2);
    Geoeffnet g(datei_, 0);
    EXPECT_TRUE(g.abgebrochen);
    EXPECT_EQ(exifbreite, "4000");
    EXPECT_EQ(exifhoehe, "3000");
}

TEST_F(CameraRawDialog, DefaultsButtonRestoresThePage) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Openphotorawclipcolors = 0;
    p.Openphotorawusecamerargb = 1;
    p.Openphotorawbrightness = 0x30000;
    p.Openphotorawautowhite = 1;
    p.Openphotorawcustomblack = 1;
    p.Openphotorawcustomblackvalue = 300;  // shown clamped
    pv::cameraraw::detail::ScopedVorschaubeobachter beobachter(this);
    SInt32 schwarz = -1;
    nachvorschau_ = [&](DialogRef d, int n) {
        if (n == 1) schwarz = Integerholen(d, 31);
    };
    for (SInt16 item : {27, 1}) pv::ui::driver::AnswerNextModal(item);
    Geoeffnet g(datei_, 0);
    EXPECT_TRUE(g.ok);
    EXPECT_EQ(schwarz, 255);
    EXPECT_EQ(vorschauen_.size(), 2u);
    EXPECT_EQ(p.Openphotorawclipcolors, 1);
    EXPECT_EQ(p.Openphotorawusecamerargb, 0);
    EXPECT_EQ(p.Openphotorawautowhite, 0);
    EXPECT_EQ(p.Openphotorawbrightness, 0x10000);
    EXPECT_EQ(p.Openphotorawcustomblack, 1);  // not part of the page
}

// A file the decoder cannot read closes the dialog at once, without a
// message and without counting as cancelled; KDC and MDC files and "don't
// show" skip the dialog.
TEST_F(CameraRawDialog, FailedPreviewAndDialogSwitchedOff) {
    pv::cameraraw::detail::ScopedVorschaubeobachter beobachter(this);
    pvtest::Messages meldungen;
    pvtool::Schreiben(ordner_ / "kaputt.dng", Bytes(3000, 0x33));
    Geoeffnet kaputt(ordner_ / "kaputt.dng", 0);
    EXPECT_FALSE(kaputt.ok);
    EXPECT_FALSE(kaputt.abgebrochen);
    EXPECT_EQ(meldungen.Text(), "");
    EXPECT_TRUE(vorschauen_.empty());

    // Kodak KDC and MDC files never show it.
    pv::ui::driver::AnswerNextModal(2);  // would cancel a dialog
    for (const char* name : {"kodak.kdc", "kodak.MDC"}) {
        fs::copy_file(datei_, ordner_ / name);
        Geoeffnet k(ordner_ / name, 0);
        EXPECT_TRUE(k.ok) << name;
        EXPECT_TRUE(vorschauen_.empty()) << name;
    }

    G_origingParameterPtr->Openphotorawdontshowdialog = 1;
    Geoeffnet g(datei_, 0);
    EXPECT_TRUE(g.ok);
    EXPECT_TRUE(vorschauen_.empty());
}

}  // namespace
