// The DICOM reader: files written by pydicom (explicit and implicit VR, with
// and without the preamble) and by DCMTK's img2dcm, their grey window judged
// by DCMTK's dcm2pnm, the window dialog's answers, and RLE files that only
// the outside converter decodes, under names no shell could be trusted with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formats/raster2/Dicom.h"
#include "formats/raster2/Raster2Readers.h"
#include "platform/files/Files.h"
#include "platform/ui/Dialogs.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "reader_messages.h"
#include "records/Bildrec.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "windows/CloseImage.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;

const char* const kPython = "/usr/bin/python3";
const char* const kDcm2pnm = "/usr/bin/dcm2pnm";
const char* const kImg2dcm = "/usr/bin/img2dcm";
const char* const kDcmcrle = "/usr/bin/dcmcrle";
const char* const kDcmj2pnm = "/usr/bin/dcmj2pnm";
const char* const kDcmconv = "/usr/bin/dcmconv";
const char* const kDcmodify = "/usr/bin/dcmodify";
const char* const kDcmdump = "/usr/bin/dcmdump";
const char* const kDump2dcm = "/usr/bin/dump2dcm";
const char* const kDcmcjpeg = "/usr/bin/dcmcjpeg";

std::string Skript() { return (fs::path(PV_FIXTURES_DIR).parent_path().parent_path() / "scripts" / "medical-samples.py").string(); }

bool Pydicomda() {
    return pvtool::Vorhanden(kPython) && pvtool::Ausfuehren({kPython, "-c", "import pydicom, numpy"});
}

// The script's commands that make one sample: its kind, layout, size and
// window (`argumente`), and a Photometric Interpretation pydicom writes
// over the made one when `photometrisch` is given.
std::vector<std::string> Befehl(const fs::path& ziel, const std::vector<std::string>& argumente,
                                const std::string& photometrisch) {
    std::vector<std::string> a = {"dicom", ziel.string()};
    a.insert(a.end(), argumente.begin(), argumente.end());
    if (!photometrisch.empty()) a.insert(a.end(), {";", "photometric", ziel.string(), photometrisch});
    return a;
}

std::string Schluessel(const std::vector<std::string>& argumente, const std::string& photometrisch) {
    std::string s = photometrisch;
    for (const std::string& a : argumente) s += " " + a;
    return s;
}

// The samples the tests below ask for. A start of Python that loads numpy
// and pydicom takes about a second, so the suite makes them all in one
// start before its first test and Machen copies them; a sample not listed
// here is made on its own.
struct Probe {
    std::vector<std::string> argumente;
    std::string photometrisch;
};
const Probe kProben[] = {
    {{"gray8", "explicit", "yes", "150", "70"}, {}},
    {{"gray8", "implicit", "no", "150", "70"}, {}},
    {{"gray8", "explicit", "no", "150", "70"}, {}},
    {{"gray16", "explicit", "yes", "150", "70", "1200", "1600", "-1024"}, {}},
    {{"gray16", "implicit", "yes", "150", "70", "1500", "2500", "-1024"}, {}},
    {{"gray16", "implicit", "no", "150", "70", "40", "400", "-1024"}, {}},
    {{"signed16", "explicit", "no", "150", "70", "0", "50000", "0"}, {}},
    {{"rgb", "explicit", "yes", "150", "70"}, {}},
    {{"rgbplanar", "implicit", "yes", "150", "70"}, {}},
    {{"gray8", "explicit", "yes", "20", "10"}, "MONOCHROME1"},
    {{"flat16", "explicit", "yes", "40", "30"}, {}},
    {{"gray16", "implicit", "yes", "64", "48"}, {}},
    {{"gray16", "explicit", "yes", "64", "48"}, {}},
    {{"gray8", "implicit", "no", "8", "8"}, {}},
    {{"rgb", "explicit", "yes", "40", "24"}, {}},
    {{"gray8mid", "explicit", "yes", "61", "47"}, {}},
    {{"gray7", "explicit", "yes", "61", "47"}, {}},
    {{"gray8", "explicit", "yes", "61", "47"}, {}},
    {{"gray6", "explicit", "no", "61", "47"}, {}},
    {{"gray8", "implicit", "yes", "61", "47"}, {}},
};

struct Vorrat {
    std::unique_ptr<pvtest::TempDir> ordner;
    std::map<std::string, fs::path> dateien;  // by Schluessel
    bool python = false;                      // python3 with pydicom and numpy
};
Vorrat& Proben() {
    static Vorrat v;
    return v;
}

// Makes all samples of kProben with one start of the script.
void Vorratmachen() {
    Vorrat& v = Proben();
    v.ordner = std::make_unique<pvtest::TempDir>("pv-dicom");
    std::vector<std::string> a = {kPython, Skript()};
    std::map<std::string, fs::path> dateien;
    int n = 0;
    for (const Probe& p : kProben) {
        const fs::path ziel = *v.ordner / ("sample" + std::to_string(n++) + ".dcm");
        if (a.size() > 2) a.push_back(";");
        const std::vector<std::string> b = Befehl(ziel, p.argumente, p.photometrisch);
        a.insert(a.end(), b.begin(), b.end());
        dateien[Schluessel(p.argumente, p.photometrisch)] = ziel;
    }
    if (pvtool::Vorhanden(kPython) && pvtool::Ausfuehren(a)) {
        v.python = true;
        v.dateien = std::move(dateien);
    } else {
        // Without the samples each test makes its own (and fails there
        // if the script does).
        v.python = Pydicomda();
    }
}

// Writes the sample into `ziel`: a copy of the suite's when it made it.
bool Machen(const fs::path& ziel, const std::vector<std::string>& argumente, const std::string& photometrisch = {}) {
    const auto& dateien = Proben().dateien;
    const auto gemacht = dateien.find(Schluessel(argumente, photometrisch));
    if (gemacht != dateien.end()) {
        std::error_code fehler;
        return fs::copy_file(gemacht->second, ziel, fs::copy_options::overwrite_existing, fehler);
    }
    std::vector<std::string> a = {kPython, Skript()};
    const std::vector<std::string> b = Befehl(ziel, argumente, photometrisch);
    a.insert(a.end(), b.begin(), b.end());
    return pvtool::Ausfuehren(a);
}

struct Gelesen {
    Bildrec* bild = nullptr;
    bool ok = false;
    bool abgebrochen = false;
    Gelesen(const fs::path& pfad, SInt32 modus = 1, bool probe = false, Ladeoptionen* optionen = nullptr) {
        const Bytes datei = pvtool::Lesen(pfad);
        pvtest::Dateiblock block(datei);
        FSSpec spec{};
        EXPECT_EQ(pv::files::PathToSpec(pfad.string(), spec), noErr);
        Initbildptr(bild);
        Prozentdialogrec* prozent = nullptr;
        ok = Dicomauspacken(bild, block.block, block.laenge, probe, Str255(spec.name), modus, prozent, spec,
                            abgebrochen, optionen);
    }
    ~Gelesen() { Fensterinhaltloeschen(bild); }
    std::vector<UInt8> Grau() const {
        std::vector<UInt8> g;
        const std::vector<UInt8> rgba = pvtest::Rgbapixel(bild);
        for (std::size_t i = 0; i < rgba.size(); i += 4) g.push_back(rgba[i]);
        return g;
    }
};

// The samples of a binary PGM or PPM (8-bit).
struct Pnm {
    int breite = 0, hoehe = 0, kanaele = 0;
    std::vector<UInt8> werte;
};
Pnm Pnmlesen(const fs::path& pfad) {
    Pnm p;
    std::ifstream in(pfad, std::ios::binary);
    std::string art;
    int maxwert = 0;
    in >> art >> p.breite >> p.hoehe >> maxwert;
    in.get();
    p.kanaele = art == "P6" ? 3 : 1;
    p.werte.resize(std::size_t(p.breite) * std::size_t(p.hoehe) * std::size_t(p.kanaele));
    in.read(reinterpret_cast<char*>(p.werte.data()), std::streamsize(p.werte.size()));
    if (!in || maxwert != 255) p.werte.clear();
    return p;
}

std::vector<UInt8> Rgb(const Gelesen& g) {
    std::vector<UInt8> rgb;
    const std::vector<UInt8> rgba = pvtest::Rgbapixel(g.bild);
    for (std::size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    return rgb;
}

class DicomReader : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Vorratmachen(); }
    static void TearDownTestSuite() { Proben() = {}; }
    void SetUp() override {
        if (!Proben().python) GTEST_SKIP() << "pydicom is not installed";
        if (!pvtool::Vorhanden(kDcm2pnm)) GTEST_SKIP() << "DCMTK is not installed";
    }
    pvtest::TempDir ordner;
    pvtest::Messages meldungen;
};

// Every layout pydicom writes opens with the pixels DCMTK shows: 8-bit grey
// as stored, colour interleaved or by planes, and 16-bit grey through the
// file's window, within one level of dcm2pnm's window of the same values.
TEST_F(DicomReader, PydicomFilesMatchDcmtk) {
    struct Fall {
        const char* art;
        const char* vr;
        const char* praeambel;
        std::vector<std::string> fenster;
    };
    const Fall faelle[] = {
        {"gray8", "explicit", "yes", {}},   {"gray8", "implicit", "no", {}},
        {"gray8", "explicit", "no", {}},    {"gray16", "explicit", "yes", {"1200", "1600", "-1024"}},
        {"gray16", "implicit", "yes", {"1500", "2500", "-1024"}},
        {"gray16", "implicit", "no", {"40", "400", "-1024"}},
        {"signed16", "explicit", "no", {"0", "50000", "0"}},
        {"rgb", "explicit", "yes", {}},     {"rgbplanar", "implicit", "yes", {}},
    };
    for (const Fall& f : faelle) {
        const std::string name = std::string(f.art) + "-" + f.vr + "-" + f.praeambel;
        SCOPED_TRACE(name);
        const fs::path dcm = ordner / (name + ".dcm"), pnm = ordner / (name + ".pnm");
        std::vector<std::string> a = {f.art, f.vr, f.praeambel, "150", "70"};
        a.insert(a.end(), f.fenster.begin(), f.fenster.end());
        ASSERT_TRUE(Machen(dcm, a));
        std::vector<std::string> judge = {kDcm2pnm};
        if (!f.fenster.empty()) judge.insert(judge.end(), {"+Ww", f.fenster[0], f.fenster[1]});
        judge.insert(judge.end(), {dcm.string(), pnm.string()});
        ASSERT_TRUE(pvtool::Ausfuehren(judge));
        const Pnm erwartet = Pnmlesen(pnm);
        ASSERT_FALSE(erwartet.werte.empty());

        Gelesen g(dcm);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildbreite, 150);
        EXPECT_EQ(g.bild->Bildhoehe, 70);
        EXPECT_EQ(g.bild->Formatcode, FourCC("DICM"));
        EXPECT_NEAR(g.bild->Aufloesungy, 50.8, 1e-9);
        EXPECT_NEAR(g.bild->Aufloesungx, 101.6, 1e-9);
        const std::string kommentar = pvtest::Kommentar(g.bild);
        EXPECT_NE(kommentar.find("Patient's Name: Test^Patient"), std::string::npos) << kommentar;
        EXPECT_NE(kommentar.find("Study Date: 20240102"), std::string::npos);
        if (erwartet.kanaele == 3) {
            EXPECT_EQ(g.bild->Bildtiefe, 32);
            EXPECT_EQ(pvtest::Abweichung(Rgb(g), erwartet.werte), 0);
        } else {
            EXPECT_EQ(g.bild->Bildtiefe, 8);
            EXPECT_LE(pvtest::Abweichung(g.Grau(), erwartet.werte), f.fenster.empty() ? 0 : 1);
        }
    }
}

// Bytes that store fewer than 8 bits (7 or 6, the bits above them holding
// something else): the stored bits spread over the grey ramp, as DCMTK
// shows them.
TEST_F(DicomReader, BytesOfFewerStoredBitsMatchDcmtk) {
    struct Fall {
        const char* art;
        const char* vr;
        const char* praeambel;
    };
    for (const Fall& f : {Fall{"gray7", "explicit", "yes"}, Fall{"gray6", "explicit", "no"}}) {
        SCOPED_TRACE(f.art);
        const fs::path dcm = ordner / (std::string(f.art) + ".dcm"), pnm = ordner / (std::string(f.art) + ".pnm");
        ASSERT_TRUE(Machen(dcm, {f.art, f.vr, f.praeambel, "61", "47"}));
        ASSERT_TRUE(pvtool::Ausfuehren({kDcm2pnm, dcm.string(), pnm.string()}));
        const Pnm erwartet = Pnmlesen(pnm);
        ASSERT_FALSE(erwartet.werte.empty());
        Gelesen g(dcm);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildtiefe, 8);
        EXPECT_EQ(g.bild->Bildbreite, 61);
        EXPECT_EQ(pvtest::Abweichung(g.Grau(), erwartet.werte), 0);
    }
}

// An icon in its sequence before the pixel data (added by dcmodify, written
// by dcmconv with undefined lengths, as equipment stores them) is not the
// picture: the file opens at its own size with its own pixels.
TEST_F(DicomReader, IconInASequenceOfUndefinedLengthIsNotThePicture) {
    if (!pvtool::AlleVorhanden({kDcmodify, kDcmconv})) GTEST_SKIP() << "DCMTK is not installed";
    const fs::path dcm = ordner / "icon.dcm", offen = ordner / "icon-open.dcm", pnm = ordner / "icon.pnm";
    const fs::path icon = ordner / "icon.raw";
    ASSERT_TRUE(Machen(dcm, {"gray8", "explicit", "yes", "61", "47"}));
    Bytes pixel(64);
    for (std::size_t i = 0; i < pixel.size(); ++i) pixel[i] = UInt8(255 - 4 * i);
    pvtool::Schreiben(icon, pixel);
    std::vector<std::string> a = {kDcmodify, "-nb"};
    for (const char* e : {"(0028,0002)=1", "(0028,0004)=MONOCHROME2", "(0028,0010)=8", "(0028,0011)=8",
                          "(0028,0100)=8", "(0028,0101)=8", "(0028,0102)=7", "(0028,0103)=0"})
        a.insert(a.end(), {"-i", std::string("(0088,0200)[0].") + e});
    a.insert(a.end(), {"-if", "(0088,0200)[0].(7fe0,0010)=" + icon.string(), dcm.string()});
    ASSERT_TRUE(pvtool::Ausfuehren(a));
    ASSERT_TRUE(pvtool::Ausfuehren({kDcmconv, "-e", dcm.string(), offen.string()}));
    ASSERT_TRUE(pvtool::Ausfuehren({kDcm2pnm, offen.string(), pnm.string()}));
    const Pnm erwartet = Pnmlesen(pnm);
    ASSERT_FALSE(erwartet.werte.empty());
    Gelesen g(offen);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Bildbreite, 61);
    EXPECT_EQ(g.bild->Bildhoehe, 47);
    EXPECT_EQ(pvtest::Abweichung(g.Grau(), erwartet.werte), 0);
}

// An odd number of 8-bit samples stored as OW words by DCMTK's dump2dcm
// (from the dump of pydicom's implicit file, written explicit): the last
// sample is lost, so the pixel data is one byte short and holds no JPEG
// stream. The picture shows what is there, as dcm2pnm does, and is reported
// damaged, where it used to stay blank.
TEST_F(DicomReader, PixelDataAByteShortShowsItsSamples) {
    if (!pvtool::AlleVorhanden({kDcmdump, kDump2dcm})) GTEST_SKIP() << "DCMTK is not installed";
    const fs::path quelle = ordner / "odd.dcm", dump = ordner / "odd.txt", dcm = ordner / "odd-ow.dcm",
                   pnm = ordner / "odd.pnm";
    ASSERT_TRUE(Machen(quelle, {"gray8", "implicit", "yes", "61", "47"}));
    ASSERT_TRUE(pvtool::Ausfuehren({kDcmdump, "+L", quelle.string()}, dump.string()));
    ASSERT_TRUE(pvtool::Ausfuehren({kDump2dcm, "+l", "100000", "+te", dump.string(), dcm.string()}));
    ASSERT_TRUE(pvtool::Ausfuehren({kDcm2pnm, dcm.string(), pnm.string()}));
    Pnm erwartet = Pnmlesen(pnm);
    ASSERT_EQ(erwartet.werte.size(), 61u * 47u);
    Gelesen g(dcm);
    ASSERT_TRUE(g.ok);
    EXPECT_NE(meldungen.Text(), "");
    std::vector<UInt8> grau = g.Grau();
    ASSERT_EQ(grau.size(), erwartet.werte.size());
    // The lost sample: black in dcm2pnm's picture, white (unread) in ours.
    EXPECT_EQ(grau.back(), 255);
    grau.pop_back();
    erwartet.werte.pop_back();
    EXPECT_EQ(pvtest::Abweichung(grau, erwartet.werte), 0);
}

// Elements of the VRs with 32-bit lengths besides OB, OW, SQ and UN (UC and
// UR, added by dcmodify) are stepped over: the elements behind them still
// give the comment, the geometry and the pixels.
TEST_F(DicomReader, LongValueRepresentationsAreSteppedOver) {
    if (!pvtool::Vorhanden(kDcmodify)) GTEST_SKIP() << "DCMTK is not installed";
    const fs::path dcm = ordner / "lang.dcm", pnm = ordner / "lang.pnm";
    ASSERT_TRUE(Machen(dcm, {"gray8", "explicit", "yes", "61", "47"}));
    ASSERT_TRUE(pvtool::Ausfuehren(
        {kDcmodify, "-nb", "-i", "(0008,0119)=a long code value", "-i", "(0008,1190)=http://example.invalid/x", dcm.string()}));
    ASSERT_TRUE(pvtool::Ausfuehren({kDcm2pnm, dcm.string(), pnm.string()}));
    const Pnm erwartet = Pnmlesen(pnm);
    Gelesen g(dcm);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Formatcode, FourCC("DICM"));
    const std::string kommentar = pvtest::Kommentar(g.bild);
    EXPECT_NE(kommentar.find("Patient's Name: Test^Patient"), std::string::npos) << kommentar;
    EXPECT_EQ(g.bild->Bildbreite, 61);
    EXPECT_EQ(pvtest::Abweichung(g.Grau(), erwartet.werte), 0);
}

// MONOCHROME1 shows its smallest sample white, as DCMTK does.
TEST_F(DicomReader, Monochrome1IsInverted) {
    const fs::path dcm = ordner / "mono1.dcm", pnm = ordner / "mono1.pnm";
    // pydicom writes MONOCHROME2 and then rewrites the file as MONOCHROME1.
    ASSERT_TRUE(Machen(dcm, {"gray8", "explicit", "yes", "20", "10"}, "MONOCHROME1"));
    ASSERT_TRUE(pvtool::Ausfuehren({kDcm2pnm, dcm.string(), pnm.string()}));
    Gelesen g(dcm);
    ASSERT_TRUE(g.ok);
    // DCMTK inverts through its output range, one level off here and there.
    EXPECT_LE(pvtest::Abweichung(g.Grau(), Pnmlesen(pnm).werte), 1);
    EXPECT_EQ(g.Grau()[0], 255);
}

// Without the pixel data's window: the data's own statistics; a flat image
// has no spread and is black all over, and the dialog's Cancel drops the
// whole image and says so.
TEST_F(DicomReader, ComputedWindowAndCancel) {
    const fs::path flach = ordner / "flat.dcm";
    ASSERT_TRUE(Machen(flach, {"flat16", "explicit", "yes", "40", "30"}));
    {
        Gelesen g(flach, 2);
        ASSERT_TRUE(g.ok);
        for (UInt8 v : g.Grau()) ASSERT_EQ(v, 0);
    }
    const fs::path datei = ordner / "gray16.dcm";
    ASSERT_TRUE(Machen(datei, {"gray16", "implicit", "yes", "64", "48"}));
    {
        // The statistical window of the pattern (every sample counts in so
        // small an image): mean - deviation to mean + 3 deviations.
        std::vector<double> v;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) v.push_back((x * 37 + y * 91) % 4096);
        double mittel = 0, quadrate = 0;
        for (double a : v) mittel += a;
        mittel /= double(v.size());
        for (double a : v) quadrate += (a - mittel) * (a - mittel);
        const double abweichung = std::sqrt(quadrate / double(v.size()));
        const double tief = mittel - abweichung, hoch = mittel + 3 * abweichung;
        Gelesen g(datei, 0);
        ASSERT_TRUE(g.ok);
        const std::vector<UInt8> grau = g.Grau();
        for (std::size_t i = 0; i < v.size(); ++i) {
            const double e = std::clamp(std::round((v[i] - tief) * 255 / (hoch - tief)), 0.0, 255.0);
            ASSERT_EQ(grau[i], UInt8(e)) << i;
        }
    }
    pv::ui::driver::AnswerNextModal(2);
    Gelesen g(datei, 0);
    EXPECT_FALSE(g.ok);
    EXPECT_TRUE(g.abgebrochen);
    EXPECT_EQ(g.bild->Bildgworld, nullptr);
    EXPECT_EQ(g.bild->Kommentarhdl, nullptr);
}

// In a batch the dialog's check boxes decide for the following files.
TEST_F(DicomReader, BatchKeepsTheWindowChoice) {
    const fs::path datei = ordner / "gray16.dcm";
    ASSERT_TRUE(Machen(datei, {"gray16", "explicit", "yes", "64", "48"}));
    Ladeoptionen optionen{};
    optionen.Grauwertfensterletztes = 1;
    optionen.Grauwertfensterunten = 0;
    optionen.Grauwertfensteroben = 4095;
    Gelesen g(datei, 1, false, &optionen);
    ASSERT_TRUE(g.ok);
    // Sample 37 x + 91 y (mod 4096) through the window 0 ... 4095.
    const std::vector<UInt8> grau = g.Grau();
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const double v = (x * 37 + y * 91) % 4096;
            ASSERT_EQ(grau[std::size_t(y * 64 + x)], UInt8(std::lround(v * 255.0 / 4095.0))) << x << "," << y;
        }
}

// Recognition: by content without the preamble only when the first two
// elements are in group 0008; the marker needs more than 132 bytes.
TEST_F(DicomReader, Recognition) {
    const fs::path ohne = ordner / "plain.dcm";
    ASSERT_TRUE(Machen(ohne, {"gray8", "implicit", "no", "8", "8"}));
    const fs::path umbenannt = ordner / "plain.bin";
    fs::copy_file(ohne, umbenannt);
    EXPECT_TRUE(Gelesen(umbenannt, 1, true).ok);
    Bytes kurz(132, 0);
    std::memcpy(kurz.data() + 128, "DICM", 4);
    const fs::path kurzdatei = ordner / "short.bin";
    pvtool::Schreiben(kurzdatei, kurz);
    EXPECT_FALSE(Gelesen(kurzdatei, 1, true).ok);
    Bytes fremd(4000, 0x41);
    const fs::path fremddatei = ordner / "other.bin";
    pvtool::Schreiben(fremddatei, fremd);
    EXPECT_FALSE(Gelesen(fremddatei, 1, true).ok);
    EXPECT_GT(pv::dicom::DictionaryCount(), 50);
}

// img2dcm wraps a JPEG file: the JPEG decoder gives its pixels.
TEST_F(DicomReader, Img2dcmJpegOpens) {
    if (!pvtool::Vorhanden(kImg2dcm) || !pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP();
    for (const char* farbe : {"gray", "rgb"}) {
        SCOPED_TRACE(farbe);
        const fs::path jpg = ordner / (std::string(farbe) + ".jpg"), dcm = ordner / (std::string(farbe) + ".dcm");
        std::vector<std::string> a = {pvtool::kConvert, "-size", "96x64", "gradient:red-blue"};
        if (std::string(farbe) == "gray") a.insert(a.end(), {"-colorspace", "Gray"});
        a.push_back(jpg.string());
        ASSERT_TRUE(pvtool::Ausfuehren(a));
        ASSERT_TRUE(pvtool::Ausfuehren({kImg2dcm, jpg.string(), dcm.string()}));
        Gelesen g(dcm);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildbreite, 96);
        EXPECT_EQ(g.bild->Bildhoehe, 64);
        pvtest::Rgbabild unser{g.bild->Bildbreite, g.bild->Bildhoehe, pvtest::Rgbapixel(g.bild)};
        EXPECT_LE(pvtest::Abweichung(unser, pvtest::ImageMagickRgba(jpg, ordner.Path())), 2);
    }
}

// RLE pixel data is the converter's: its TIFF comes back through the TIFF
// reader, whatever the file's name holds.
TEST_F(DicomReader, RleFilesOpenThroughTheConverter) {
    if (!pvtool::Vorhanden(kDcmcrle) || !pvtool::Vorhanden(kDcmj2pnm)) GTEST_SKIP() << "DCMTK is not installed";
    const fs::path quelle = ordner / "source.dcm", pnm = ordner / "source.pnm";
    ASSERT_TRUE(Machen(quelle, {"rgb", "explicit", "yes", "40", "24"}));
    ASSERT_TRUE(pvtool::Ausfuehren({kDcm2pnm, quelle.string(), pnm.string()}));
    const Pnm erwartet = Pnmlesen(pnm);
    for (const char* name : {"rle.dcm", "-rle \"quoted\" $(touch pwned) `x`; rm -rf x.dcm", "--help.dcm"}) {
        SCOPED_TRACE(name);
        const fs::path rle = ordner / name;
        ASSERT_TRUE(pvtool::Ausfuehren({kDcmcrle, quelle.string(), rle.string()}));
        Gelesen g(rle);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildbreite, 40);
        EXPECT_EQ(g.bild->Bildhoehe, 24);
        EXPECT_EQ(pvtest::Abweichung(Rgb(g), erwartet.werte), 0);
        EXPECT_FALSE(fs::exists(ordner / "pwned"));
        EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
    }
    // Without a DICOM extension nor the marker there is nothing to convert.
    Bytes muell(3000, 7);
    const fs::path ohne = ordner / "junk.bin";
    pvtool::Schreiben(ohne, muell);
    EXPECT_FALSE(Gelesen(ohne).ok);
}

// 8-bit grey samples (an odd number of them, 16 to 231) come out as stored
// whatever the transfer syntax: uncompressed, RLE, deflated and lossless
// JPEG all give dcm2pnm's picture of the uncompressed file, not one
// stretched by a window.
TEST_F(DicomReader, EightBitGreyIsTheSameInEveryTransferSyntax) {
    if (!pvtool::AlleVorhanden({kDcmcrle, kDcmj2pnm, kDcmconv, kDcmcjpeg})) GTEST_SKIP() << "DCMTK is not installed";
    const fs::path quelle = ordner / "gray8.dcm", pnm = ordner / "gray8.pgm";
    ASSERT_TRUE(Machen(quelle, {"gray8mid", "explicit", "yes", "61", "47"}));
    ASSERT_TRUE(pvtool::Ausfuehren({kDcm2pnm, quelle.string(), pnm.string()}));
    const Pnm erwartet = Pnmlesen(pnm);
    ASSERT_EQ(erwartet.werte.size(), 61u * 47u);
    struct Fall {
        const char* name;
        std::vector<std::string> befehl;  // the DCMTK call before its input and output
    };
    const Fall faelle[] = {
        {"explicit.dcm", {}},
        {"rle.dcm", {kDcmcrle}},
        {"deflated.dcm", {kDcmconv, "+td"}},
        {"lossless.dcm", {kDcmcjpeg, "+e1"}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const fs::path datei = ordner / f.name;
        if (f.befehl.empty()) {
            fs::copy_file(quelle, datei);
        } else {
            std::vector<std::string> a = f.befehl;
            a.insert(a.end(), {quelle.string(), datei.string()});
            ASSERT_TRUE(pvtool::Ausfuehren(a));
        }
        Gelesen g(datei);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildbreite, 61);
        EXPECT_EQ(g.bild->Bildhoehe, 47);
        EXPECT_EQ(pvtest::Abweichung(g.Grau(), erwartet.werte), 0);
    }
}

// A baseline JPEG of RGB samples whose stream says nothing of its colour
// space (DCMTK's RGB stream with its Adobe marker renamed and components
// 0, 1, 2 instead of "R", "G", "B") is RGB, as the Photometric
// Interpretation says: DCMTK's picture, not a YCbCr guess.
TEST_F(DicomReader, RgbJpegWithoutColourTransform) {
    if (!pvtool::AlleVorhanden({kDcmj2pnm, kDcmcjpeg})) GTEST_SKIP() << "DCMTK is not installed";
    const fs::path quelle = ordner / "rgb.dcm", datei = ordner / "rgb-jpeg.dcm", ppm = ordner / "rgb-jpeg.ppm";
    ASSERT_TRUE(Machen(quelle, {"rgb", "explicit", "yes", "40", "24"}));
    ASSERT_TRUE(pvtool::Ausfuehren({kDcmcjpeg, "+eb", "+cr", quelle.string(), datei.string()}));
    Bytes b = pvtool::Lesen(datei);
    const char adobe[] = "Adobe";
    const auto stelle = std::search(b.begin(), b.end(), adobe, adobe + 5);
    ASSERT_NE(stelle, b.end());
    *stelle = 'a';
    // The component identifiers in the frame header and the scan header.
    const UInt8 sof[] = {0xFF, 0xC0}, sos[] = {0xFF, 0xDA};
    const auto rahmen = std::search(b.begin(), b.end(), sof, sof + 2);
    const auto scan = std::search(b.begin(), b.end(), sos, sos + 2);
    ASSERT_TRUE(rahmen + 19 <= b.end() && scan + 11 <= b.end());
    ASSERT_EQ(rahmen[9], 3);
    ASSERT_EQ(scan[4], 3);
    for (int k = 0; k < 3; ++k) rahmen[10 + 3 * k] = scan[5 + 2 * k] = UInt8(k);
    pvtool::Schreiben(datei, b);
    ASSERT_TRUE(pvtool::Ausfuehren({kDcmj2pnm, datei.string(), ppm.string()}));
    const Pnm erwartet = Pnmlesen(ppm);
    ASSERT_EQ(erwartet.kanaele, 3);
    Gelesen g(datei);
    ASSERT_TRUE(g.ok);
    EXPECT_LE(pvtest::Abweichung(Rgb(g), erwartet.werte), 1);
}

// A DICOM file of 3456 bytes (60 x 47 samples behind pydicom's header) is
// no 2-bit T2B picture, although that reader knows its files by that length
// alone: the marker behind the preamble tells them apart.
TEST_F(DicomReader, NotTakenForAT2bPicture) {
    const fs::path datei = ordner / "gray60.dcm";
    ASSERT_TRUE(Machen(datei, {"gray8", "explicit", "yes", "60", "47"}));
    const Bytes b = pvtool::Lesen(datei);
    ASSERT_EQ(b.size(), 3456u);
    pvtest::Dateiblock block(b);
    Bildrec* bild = nullptr;
    Initbildptr(bild);
    const Str255 name("gray60.dcm");
    EXPECT_FALSE(T2bauspacken(bild, block.block, block.laenge, 1, nullptr, &name));
    Fensterinhaltloeschen(bild);
    Gelesen g(datei, 1, true);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Bildbreite, 60);
}

}  // namespace
