// The JPEG writer and its file-writing core: the size and quality searches
// (with file-size models, so that every way a search can end is reached),
// and saves through the central save routine judged by djpeg and exiftool:
// the metadata an image carries (EXIF, ICC, IPTC, comment) reaches the file,
// grey images become one-component files, the options that cannot be
// honoured fail clearly and leave nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "browser/NoteAlertsSeam.h"
#include "../fileio/save_test_support.h"
#include "../formats/reader_messages.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvIccConversions.h"
#include "effects/Undo.h"
#include "fileio/FileIO.h"
#include "formats/tiffjpeg/JpegWriterDetail.h"
#include "formats/tiffjpeg/JpegWriting.h"
#include "metadata/Exif.h"
#include "processing/FreeRotation.h"
#include "processing/MirrorInvert.h"
#include "processing/Rotate90.h"
#include "records/UndoContents.h"
#include "platform/files/Files.h"
#include "codecs/Iptc.h"
#include "metadata/XmpBridge.h"
#include "windows/CloseImage.h"

namespace {

using namespace pv::jpeg::detail;
using pvtest::FileSandbox;
using pvtest::Rohwertsetzen;

// ---- The searches, with file-size models

struct Qualitaetsfall {
    const char* name;
    SInt64 grenze;
    std::function<SInt64(SInt32)> groesse;
    SInt32 fehlerbeiversuch;  // the trial (from 1) that fails; 0 none
};

// The highest quality whose file fits, for a model that grows with the quality.
SInt32 Bestequalitaet(const Qualitaetsfall& f) {
    for (SInt32 q = 100; q >= 1; --q)
        if (f.groesse(q) <= f.grenze) return q;
    return 0;
}

TEST(JpegSaveSearch, QualitySearchEndsWithinNineTrialsAndMeetsTheLimitWherePossible) {
    const auto quadratisch = [](SInt32 q) { return SInt64(300 + 4 * q * q); };
    const auto stufe60 = [](SInt32 q) { return SInt64(q <= 60 ? 1000 : 5000); };
    const auto stufe99 = [](SInt32 q) { return SInt64(q <= 99 ? 1000 : 5000); };
    const auto rauschen = [](SInt32 q) { return SInt64(2000 + 50 * q + ((q * 7919) % 13) * 120); };
    const Qualitaetsfall faelle[] = {
        {"fits at once", 50 * 1024, [](SInt32) { return SInt64(40 * 1024); }, 0},
        {"never fits", 100, [](SInt32) { return SInt64(1) << 40; }, 0},
        {"fits only at the lowest", 310, quadratisch, 0},
        {"small limit", 1000, quadratisch, 0},
        {"middle limit", 20000, quadratisch, 0},
        {"limit just below 100", 39700, quadratisch, 0},
        // The single steps meet a fitting file: the search must end there.
        {"step reaches 0 below the limit", 2000, stufe60, 0},
        {"step reaches 0 at 99", 2000, stufe99, 0},
        {"sizes not monotone", 5000, rauschen, 0},
        {"third trial fails", 20000, quadratisch, 3},
        {"first trial fails", 20000, quadratisch, 1},
    };
    for (const Qualitaetsfall& f : faelle) {
        SCOPED_TRACE(f.name);
        std::vector<SInt32> versucht;
        const Qualitaetsergebnis e = Qualitaetsuchen(f.grenze, [&](SInt32 q, SInt64& n) {
            versucht.push_back(q);
            if (f.fehlerbeiversuch == SInt32(versucht.size())) return false;
            n = f.groesse(q);
            return true;
        });
        EXPECT_LE(versucht.size(), 9u);
        EXPECT_EQ(std::set<SInt32>(versucht.begin(), versucht.end()).size(), versucht.size()) << "a quality tried twice";
        for (SInt32 q : versucht) {
            EXPECT_GE(q, 1);
            EXPECT_LE(q, 100);
        }
        EXPECT_GE(e.qualitaet, 1);
        EXPECT_LE(e.qualitaet, 100);
        if (f.fehlerbeiversuch > 0) {
            EXPECT_TRUE(e.fehler);
            EXPECT_EQ(e.versuche, f.fehlerbeiversuch - 1);
            continue;
        }
        EXPECT_FALSE(e.fehler);
        EXPECT_EQ(e.versuche, SInt32(versucht.size()));
        const SInt32 beste = Bestequalitaet(f);
        if (beste == 0) {
            EXPECT_FALSE(e.erreicht);
            EXPECT_EQ(e.qualitaet, versucht.back());
            EXPECT_EQ(e.qualitaet, 1) << "the lowest quality when nothing fits";
        } else {
            EXPECT_TRUE(e.erreicht);
            EXPECT_LE(f.groesse(e.qualitaet), f.grenze);
            if (std::string(f.name) != "sizes not monotone") {
                EXPECT_GE(e.qualitaet, beste - 4);
            }
        }
    }
    // A file that fits at quality 100 is written after a single trial.
    SInt32 n = 0;
    const Qualitaetsergebnis eins = Qualitaetsuchen(50 * 1024, [&](SInt32, SInt64& l) {
        ++n;
        l = 40 * 1024;
        return true;
    });
    EXPECT_EQ(n, 1);
    EXPECT_EQ(eins.qualitaet, 100);
}

struct Groessenfall {
    const char* name;
    SInt32 breite, hoehe;
    SInt64 grenze;
    std::function<SInt64(SInt32, SInt32)> groesse;
    bool ok;
    bool fehler;
};

TEST(JpegSaveSearch, ShrinkSearchEndsAndFindsASizeThatFits) {
    const auto flaeche = [](SInt32 w, SInt32 h) { return SInt64(w) * h / 20; };
    const auto riesig = [](SInt32, SInt32) { return SInt64(1) << 40; };
    const Groessenfall faelle[] = {
        {"full size fits", 400, 300, 100000, flaeche, true, false},
        {"4000 x 3000 to 100 KB", 4000, 3000, 100 * 1024, flaeche, true, false},
        {"4000 x 3000 to 10 KB", 4000, 3000, 10 * 1024, flaeche, true, false},
        {"odd size", 37, 23, 20, flaeche, true, false},
        {"never fits", 4000, 3000, 100, riesig, false, false},
        {"tiny image never fits", 6, 6, 1, riesig, false, false},
        {"trial fails", 400, 300, 1000, nullptr, false, true},
    };
    for (const Groessenfall& f : faelle) {
        SCOPED_TRACE(f.name);
        SInt32 versuche = 0;
        const Groessenergebnis e = Groessesuchen(f.breite, f.hoehe, f.grenze, [&](SInt32 w, SInt32 h, SInt64& n) {
            ++versuche;
            EXPECT_GE(w, 1);
            EXPECT_GE(h, 1);
            EXPECT_LE(w, f.breite);
            EXPECT_LE(h, f.hoehe);
            if (!f.groesse) return false;
            n = f.groesse(w, h);
            return true;
        });
        EXPECT_LE(versuche, 16);
        EXPECT_EQ(e.ok, f.ok);
        EXPECT_EQ(e.fehler, f.fehler);
        if (!e.ok) continue;
        EXPECT_LE(f.groesse(e.breite, e.hoehe), f.grenze);
        // Close to the largest size of the image's proportions that fits.
        const double bestes = std::sqrt(double(f.grenze) * 20 * f.breite / f.hoehe);
        EXPECT_GE(e.breite, std::min<double>(f.breite, bestes) * 0.9 - 1);
        EXPECT_NEAR(double(e.breite) / e.hoehe, double(f.breite) / f.hoehe, 0.1);
        if (std::string(f.name) == "full size fits") {
            EXPECT_EQ(versuche, 1);
            EXPECT_EQ(e.breite, f.breite);
            EXPECT_EQ(e.hoehe, f.hoehe);
        }
    }
}

// ---- Saves through the save routine

bool Werkzeuge() {
    return pvtool::Vorhanden("/usr/bin/djpeg") && pvtool::Vorhanden("/usr/bin/cjpeg") &&
           pvtool::Vorhanden("/usr/bin/exiftool") && pvtool::Vorhanden(pvtool::kConvert);
}

std::string Lesen(const std::string& pfad) { return FileSandbox::Read(pfad); }

// An ICC profile file of the system's colour folder.
std::string Profilpfad() {
    std::error_code fehler;
    for (const char* ordner : {"/usr/share/color/icc/ghostscript", "/usr/share/color/icc"}) {
        for (const auto& e : std::filesystem::recursive_directory_iterator(ordner, fehler)) {
            const std::string p = e.path().string();
            if (p.size() > 4 && p.compare(p.size() - 4, 4, ".icc") == 0 && p.find("rgb") != std::string::npos)
                return p;
        }
    }
    return {};
}

// One tag as exiftool prints it (-s3, numbers with -n).
std::string Tag(const std::string& datei, const std::string& tag, bool zahl = false) {
    std::vector<std::string> arg = {"/usr/bin/exiftool", "-s3", "-sep", ", "};
    if (zahl) arg.push_back("-n");
    arg.push_back("-" + tag);
    arg.push_back(datei);
    std::string aus;
    pvtool::Programm(arg, aus);
    while (!aus.empty() && (aus.back() == '\n' || aus.back() == '\r')) aus.pop_back();
    return aus;
}

std::string Binaertag(const std::string& datei, const std::string& tag) {
    std::string aus;
    pvtool::Programm({"/usr/bin/exiftool", "-b", "-" + tag, datei}, aus);
    return aus;
}

// djpeg's decode of a file: P5 or P6 with its size and samples.
struct Dekodiert {
    int komponenten = 0;
    int breite = 0;
    int hoehe = 0;
    std::string daten;
};
bool Djpeg(const std::string& datei, Dekodiert& d) {
    std::string aus;
    if (!pvtool::Programm({"/usr/bin/djpeg", "-pnm", datei}, aus)) return false;
    char art[3] = {};
    int maxwert = 0, gelesen = 0;
    if (std::sscanf(aus.c_str(), "%2s %d %d %d%n", art, &d.breite, &d.hoehe, &maxwert, &gelesen) != 4) return false;
    d.komponenten = std::string(art) == "P5" ? 1 : 3;
    d.daten = aus.substr(std::size_t(gelesen) + 1);
    return d.daten.size() == std::size_t(d.breite) * d.hoehe * d.komponenten;
}

double Mittlererfehler(const std::string& a, const std::string& b) {
    if (a.size() != b.size() || a.empty()) return 1e9;
    double summe = 0;
    for (std::size_t i = 0; i < a.size(); ++i) summe += std::abs(int(UInt8(a[i])) - int(UInt8(b[i])));
    return summe / double(a.size());
}

// The mean error cjpeg itself makes on the same pixels at quality 90 with
// the writer's default chroma sampling (2 x 1): the yardstick for ours.
double Cjpegfehler(const std::string& ordner, int breite, int hoehe, const std::string& rgb) {
    const std::string ppm = ordner + "/referenz.ppm", jpg = ordner + "/referenz.jpg";
    FileSandbox::Write(ppm, "P6\n" + std::to_string(breite) + " " + std::to_string(hoehe) + "\n255\n" + rgb);
    if (!pvtool::Ausfuehren({"/usr/bin/cjpeg", "-quality", "90", "-sample", "2x1", ppm}, jpg)) return 0;
    Dekodiert d;
    if (!Djpeg(jpg, d)) return 0;
    return Mittlererfehler(d.daten, rgb);
}

// The EXIF APP1 payload ("Exif", 0, 0, TIFF structure) of a JPEG file.
std::string Exifsegment(const std::string& jpeg) {
    std::size_t p = 2;
    while (p + 4 <= jpeg.size() && UInt8(jpeg[p]) == 0xFF) {
        const UInt8 marke = UInt8(jpeg[p + 1]);
        const std::size_t laenge = std::size_t(UInt8(jpeg[p + 2])) << 8 | UInt8(jpeg[p + 3]);
        if (marke == 0xDA || laenge < 2 || p + 2 + laenge > jpeg.size()) break;
        const std::string daten = jpeg.substr(p + 4, laenge - 2);
        if (marke == 0xE1 && daten.compare(0, 6, std::string("Exif\0\0", 6)) == 0) return daten;
        p += 2 + laenge;
    }
    return {};
}

ExifInfo* Exifparsen(const std::string& segment) {
    ExifInfo* info = nullptr;
    if (segment.size() <= 14) return nullptr;
    const auto* tiff = reinterpret_cast<const UInt8*>(segment.data()) + 6;
    ExifParseIFD(tiff, SInt32(segment.size() - 6), kExifIfd0, tiff[0] == 'I' ? 1 : 0, 0, info);
    return info;
}

// An IPTC-IIM block of record-2 datasets.
std::string Iim(const std::vector<std::pair<int, std::string>>& felder) {
    std::string s;
    for (const auto& [nummer, text] : felder) {
        s += char(0x1C);
        s += char(2);
        s += char(nummer);
        s += char(text.size() >> 8);
        s += char(text.size() & 0xFF);
        s += text;
    }
    return s;
}

Handle Texthandle(const std::string& text) {
    Handle h = NewHandle(Size(text.size()));
    if (h && !text.empty()) std::memcpy(*h, text.data(), text.size());
    return h;
}

constexpr const char* kMake = "Pixvane Test Camera";
constexpr const char* kModel = "PTC 100";
constexpr const char* kDatum = "2021:06:15 10:20:30";
constexpr const char* kTitel = "Harbour at dawn";
constexpr const char* kAutor = "A. Photographer";
constexpr const char* kKommentar = "Saved by the JPEG save test";

class JpegSave : public pvtest::SaveFixture {
protected:
    pv::browser::detail::ScopedNoteLog notes_;  // the notes each test asks for

protected:
    void SetUp() override {
        pvtest::SaveFixture::SetUp();
        if (!Werkzeuge()) GTEST_SKIP() << "djpeg, cjpeg, exiftool or ImageMagick missing";
        Setdefaultsaveprefs(*G_saveprefsptr);
        Speicherwortsetzen(*G_saveprefsptr, kSpJpegqualitaet, 90);
        Speicherwortsetzen(*G_saveprefsptr, 176, 0);  // no resource-fork extras
        G_origingParameterPtr->Savejpegaskbeforesave = 0;
        G_origingParameterPtr->Savejpeguncheckaftersave = 0;
        G_origingParameterPtr->Savejpegforcerecompression = 0;
    }
    void TearDown() override {
        for (Bildrec* b : metadaten_) {
            ExifDisposeInfo(b->Exifdaten);
            Exitiptchdl(b->Iptcdaten);
            if (b->Kommentarhdl) DisposeHandle(b->Kommentarhdl);
            b->Kommentarhdl = nullptr;
            if (b->Exifsegment) DisposePtr(b->Exifsegment);
            b->Exifsegment = nullptr;
            // The XMP object and packet the save made from the metadata.
            XMPDispose(b->Xmpdaten);
            if (b->Xmphdl) DisposeHandle(b->Xmphdl);
            b->Xmphdl = nullptr;
        }
        if (geladen_) Fensterinhaltloeschen(geladen_);
        pvtest::SaveFixture::TearDown();
    }

    // A camera-style JPEG: the test pattern through cjpeg, then the camera
    // tags set by exiftool (with pixel dimensions that do not match).
    std::string Kamerajpeg(const std::string& name, const std::vector<std::string>& mehr = {}) {
        std::string ppm = "P6\n37 23\n255\n" + pvtest::Musterrgb(0, 0, 37, 23);
        FileSandbox::Write(Pfad("muster.ppm"), ppm);
        const std::string datei = Pfad(name);
        EXPECT_TRUE(pvtool::Ausfuehren({"/usr/bin/cjpeg", "-quality", "95", Pfad("muster.ppm")}, datei));
        std::vector<std::string> arg = {"/usr/bin/exiftool", "-q", "-overwrite_original",
                                        std::string("-Make=") + kMake, std::string("-Model=") + kModel,
                                        std::string("-DateTimeOriginal=") + kDatum, "-Orientation#=3",
                                        "-ExifImageWidth=4000", "-ExifImageHeight=3000"};
        arg.insert(arg.end(), mehr.begin(), mehr.end());
        arg.push_back(datei);
        EXPECT_TRUE(pvtool::Ausfuehren(arg));
        return datei;
    }

    // The image's metadata: EXIF of the camera file, the profile file, IPTC
    // from an IIM block and a comment.
    void Metadatensetzen(Bildrec* b, const std::string& kamera, const std::string& profil) {
        metadaten_.push_back(b);
        b->Exifdaten = Exifparsen(Exifsegment(Lesen(kamera)));
        ASSERT_NE(b->Exifdaten, nullptr);
        if (!profil.empty()) {
            b->Farbprofilaktiv = true;
            b->Farbprofilspec = FileSandbox::Spec(profil);
        }
        const std::string iim = Iim({{120, kTitel}, {25, "alpha"}, {25, "beta"}, {80, kAutor}});
        Anpaauswerten(reinterpret_cast<const UInt8*>(iim.data()), SInt32(iim.size()), b->Iptcdaten, 1, Str255("x"),
                      false, false, false);
        ASSERT_NE(b->Iptcdaten, nullptr);
        b->Kommentarhdl = Texthandle(kKommentar);
    }

    void MetadatenPruefen(const std::string& datei, const std::string& profil, const char* orientierung = "1") {
        EXPECT_EQ(Tag(datei, "Make"), kMake);
        EXPECT_EQ(Tag(datei, "Model"), kModel);
        EXPECT_EQ(Tag(datei, "DateTimeOriginal"), kDatum);
        EXPECT_EQ(Tag(datei, "Orientation", true), orientierung);
        EXPECT_EQ(Tag(datei, "ExifImageWidth", true), "37");
        EXPECT_EQ(Tag(datei, "ExifImageHeight", true), "23");
        if (!profil.empty()) {
            EXPECT_TRUE(Binaertag(datei, "ICC_Profile") == Lesen(profil)) << "profile bytes differ";
        }
        EXPECT_EQ(Tag(datei, "Caption-Abstract"), kTitel);
        EXPECT_EQ(Tag(datei, "Keywords"), "alpha, beta");
        EXPECT_EQ(Tag(datei, "By-line"), kAutor);
        EXPECT_EQ(Tag(datei, "Comment"), kKommentar);
    }

    // The messages of a save (collected instead of shown) and the writer's
    // log lines, which go to standard error with verbose console output;
    // standard output gets none of them.
    bool Beobachtet(Bildrec* b, const std::string& name, SInt32 modus = 1, bool nurauswahl = false) {
        pvtest::Messages m;
        const SInt32 ausfuehrlich = G_origingParameterPtr->Miscverboseconsole;
        G_origingParameterPtr->Miscverboseconsole = 1;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const bool ok = Speichern(b, name, modus, false, nurauswahl);
        ausgabe_ = testing::internal::GetCapturedStderr();
        const std::string standardausgabe = testing::internal::GetCapturedStdout();
        G_origingParameterPtr->Miscverboseconsole = ausfuehrlich;
        for (const char* zeile : {"[PV] Codec", "[PV] Quality", "[PV] Result of"})
            EXPECT_EQ(standardausgabe.find(zeile), std::string::npos) << standardausgabe;
        meldungen_ = m.Text();
        return ok;
    }

    std::vector<Bildrec*> metadaten_;
    Bildrec* geladen_ = nullptr;
    std::string ausgabe_;
    std::string meldungen_;
};

TEST_F(JpegSave, MetadataTheImageCarriesReachesTheFileAtQuality90) {
    const std::string profil = Profilpfad();
    ASSERT_FALSE(profil.empty()) << "no ICC profile file found";
    const std::string kamera = Kamerajpeg("camera.jpg");
    Bildrec* b = Bild(37, 23, FourCC("JPEG"));
    Metadatensetzen(b, kamera, profil);
    // Unequal resolutions, so that X and Y cannot stand in for each other.
    b->Aufloesungx = 300.0;
    b->Aufloesungy = 150.0;

    ASSERT_TRUE(Beobachtet(b, "out.jpg"));
    const std::string datei = Pfad("out.jpg");
    EXPECT_EQ(Tag(datei, "IFD0:XResolution", true), "300");
    EXPECT_EQ(Tag(datei, "IFD0:YResolution", true), "150");
    EXPECT_EQ(Tag(datei, "IFD0:ResolutionUnit", true), "2");
    Dekodiert d;
    ASSERT_TRUE(Djpeg(datei, d));
    EXPECT_EQ(d.komponenten, 3);
    EXPECT_EQ(d.breite, 37);
    EXPECT_EQ(d.hoehe, 23);
    const std::string muster = pvtest::Musterrgb(0, 0, 37, 23);
    EXPECT_LE(Mittlererfehler(d.daten, muster), Cjpegfehler(ordner, 37, 23, muster) * 1.25 + 1);
    // The pixels stand as the camera stored them: its orientation 3 stays.
    MetadatenPruefen(datei, profil, "3");
    EXPECT_TRUE(Reste().empty());
    // The three log lines of every write, whatever the verbose setting.
    EXPECT_NE(ausgabe_.find("[PV] Result of get posix path: 0\n"), std::string::npos);
    EXPECT_NE(ausgabe_.find("[PV] Codec: 0\n"), std::string::npos);
    EXPECT_NE(ausgabe_.find("[PV] Quality: 90\n"), std::string::npos);
    EXPECT_NE(ausgabe_.find("[PV] Result of saving JPEG: 0\n"), std::string::npos);
    EXPECT_EQ(b->Formatcode, FourCC("JPEG"));
    // Before the write the image's XMP object took its EXIF data and IPTC
    // record: its packet carries both.
    ASSERT_NE(b->Xmphdl, nullptr);
    const std::string paket(*b->Xmphdl, std::size_t(GetHandleSize(b->Xmphdl)));
    EXPECT_NE(paket.find(kMake), std::string::npos) << paket;
    EXPECT_NE(paket.find("alpha"), std::string::npos) << paket;
    EXPECT_NE(paket.find(kTitel), std::string::npos) << paket;
}

// A JPEG opened through the reader and saved again keeps its metadata.
TEST_F(JpegSave, OpenedJpegSavedAgainKeepsItsMetadata) {
    const std::string profil = Profilpfad();
    ASSERT_FALSE(profil.empty());
    const std::string kamera =
        Kamerajpeg("camera.jpg", {"-ICC_Profile<=" + profil, std::string("-IPTC:Caption-Abstract=") + kTitel,
                                  "-IPTC:Keywords=alpha", "-IPTC:Keywords=beta", std::string("-IPTC:By-line=") + kAutor,
                                  std::string("-Comment=") + kKommentar, "-Orientation#=1"});
    ASSERT_TRUE(Bildladen(1, geladen_, true, FileSandbox::Spec(kamera), false, 1, false, false, 0, 0, false, nullptr,
                          nullptr));
    ASSERT_NE(geladen_, nullptr);
    ASSERT_EQ(geladen_->Bildbreite, 37);
    ASSERT_TRUE(Beobachtet(geladen_, "again.jpg"));
    const std::string datei = Pfad("again.jpg");
    Dekodiert d;
    ASSERT_TRUE(Djpeg(datei, d));
    EXPECT_EQ(d.breite, 37);
    EXPECT_EQ(d.hoehe, 23);
    MetadatenPruefen(datei, profil);
}

// The orientation a saved JPEG's EXIF gives says how its pixels stand, so
// that other programs show the picture as it was meant: turned upright on
// opening or by the user, the pixels say 1; kept as the camera stored them
// (the "open rotate upon exif" setting off), they keep the camera's 6, also
// after a turn that was undone. ImageMagick's -auto-orient of the saved file
// must show the picture the case expects.
TEST_F(JpegSave, TheOrientationWrittenSaysHowThePixelsStand) {
    const std::string kamera = Kamerajpeg("camera6.jpg", {"-Orientation#=6"});
    ASSERT_EQ(Tag(kamera, "Orientation", true), "6");
    auto pixel = [](const std::string& datei, const std::vector<std::string>& wie) {
        std::vector<std::string> arg{pvtool::kConvert, datei};
        arg.insert(arg.end(), wie.begin(), wie.end());
        arg.insert(arg.end(), {"-depth", "8", "rgb:-"});
        std::string rgb;
        EXPECT_TRUE(pvtool::Ausfuehren(arg, &rgb));
        return rgb;
    };
    const std::string aufrecht = pixel(kamera, {"-auto-orient"});  // 23 x 37: the camera's picture upright
    const std::string gespiegelt = pixel(kamera, {"-flop"});        // 37 x 23: the stored pixels mirrored
    const std::string kopfueber = pixel(kamera, {"-auto-orient", "-rotate", "180"});  // stored, turned left
    const std::string halb = pixel(kamera, {"-rotate", "180"});                       // stored, half a turn
    ASSERT_EQ(aufrecht.size(), std::size_t(23 * 37 * 3));
    ASSERT_GT(Mittlererfehler(pixel(kamera, {}), gespiegelt), 20.0) << "the pattern must show a mirror";

    G_origingParameterPtr->Undomode = 1;
    enum Befehl { kKeiner, kRechtsdrehen, kLinksdrehen, kSpiegeln, kFreidrehen, kDrehenundzurueck };
    const struct {
        const char* name;
        SInt32 drehenbeimoeffnen;
        Befehl befehl;
        const char* orientierung;
        const std::string& gezeigt;  // the picture -auto-orient must show
    } faelle[] = {
        {"turned_on_opening", 1, kKeiner, "1", aufrecht},
        {"kept_as_stored", 0, kKeiner, "6", aufrecht},
        {"turned_upright_by_the_user", 0, kRechtsdrehen, "1", aufrecht},
        {"turned_left_by_the_user", 0, kLinksdrehen, "1", kopfueber},
        {"mirrored_by_the_user", 0, kSpiegeln, "1", gespiegelt},
        {"turned_freely_by_the_user", 0, kFreidrehen, "1", halb},
        {"turn_undone", 0, kDrehenundzurueck, "6", aufrecht},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        G_origingParameterPtr->Openrotateuponexif = f.drehenbeimoeffnen;
        Bildrec* b = nullptr;
        ASSERT_TRUE(Bildladen(1, b, true, FileSandbox::Spec(kamera), false, 1, false, false, 0, 0, false, nullptr,
                              nullptr));
        ASSERT_NE(b, nullptr);
        switch (f.befehl) {
            case kKeiner: break;
            case kRechtsdrehen:
            case kDrehenundzurueck:
                // A right turn as the Image menu makes it: a left turn and a half turn.
                Bildretten(b, 11, kUndoinhaltpixelgeometrie, false);
                ASSERT_TRUE(Drehenum90grad(b, false, false, 1, false));
                Spiegelnanderxachse(b, false, 1, false);
                Spiegelnanderyachse(b, false, 1, false);
                if (f.befehl == kDrehenundzurueck) Aktbildundo(b);
                break;
            case kLinksdrehen: ASSERT_TRUE(Drehenum90grad(b, false, false, 1, false)); break;
            case kSpiegeln: Spiegelnanderyachse(b, false, 1, false); break;
            case kFreidrehen: ASSERT_EQ(Beliebigdrehenausfuehren(b, true, 180.0, false, false), noErr); break;
        }
        const std::string name = std::string(f.name) + ".jpg";
        const bool ok = Speichern(b, name, 1, false, false);
        Fensterinhaltloeschen(b);
        ASSERT_TRUE(ok);
        const std::string datei = Pfad(name);
        EXPECT_EQ(Tag(datei, "Orientation", true), f.orientierung);
        const std::string gezeigt = pixel(datei, {"-auto-orient"});
        ASSERT_EQ(gezeigt.size(), f.gezeigt.size()) << "the picture stands the wrong way";
        // A recompressed turn differs by about 10 on average, a wrong way by about 68.
        EXPECT_LT(Mittlererfehler(gezeigt, f.gezeigt), 20.0);
    }
}

// A straightening (a free turn by less than a quarter) leaves the pixels
// standing as they stood, so a camera picture kept as stored keeps its 6 and
// other programs show it upright and level; a larger free turn gives 1. The
// EXIF thumbnail, made from the pixels written, stands as they do: IFD1 says
// what IFD0 says, also after a turn that was undone, whose undo gives the
// record's IFD1 value back too.
TEST_F(JpegSave, StraighteningKeepsTheOrientationAndTheThumbnailStandsWithThePixels) {
    const std::string kamera = Kamerajpeg("camera6.jpg", {"-Orientation#=6"});
    FileSandbox::Write(Pfad("klein.ppm"), "P6\n8 5\n255\n" + pvtest::Musterrgb(0, 0, 8, 5));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/cjpeg", Pfad("klein.ppm")}, Pfad("klein.jpg")));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-q", "-overwrite_original",
                                    "-ThumbnailImage<=" + Pfad("klein.jpg"), "-IFD1:Orientation#=6", kamera}));
    ASSERT_EQ(Tag(kamera, "IFD1:Orientation", true), "6");
    Speicherwortsetzen(*G_saveprefsptr, kSpJpegexif, 1);
    Speicherwortsetzen(*G_saveprefsptr, kSpJpegexifminiatur, 1);
    G_origingParameterPtr->Undomode = 1;
    G_origingParameterPtr->Openrotateuponexif = 0;
    enum Befehl { kKeiner, kGeraderichten, kZurueckgerichtet, kFreidrehen, kDrehenundzurueck };
    const struct {
        const char* name;
        Befehl befehl;
        double winkel;
        const char* orientierung;
        bool hochkant;  // what -auto-orient shows is taller than wide
    } faelle[] = {
        {"kept_as_stored", kKeiner, 0, "6", true},
        {"straightened", kGeraderichten, 3.0, "6", true},
        {"straightened_the_other_way", kGeraderichten, -4.5, "6", true},
        {"straightened_past_a_full_turn", kGeraderichten, 362.0, "6", true},
        {"turned_freely", kFreidrehen, 100.0, "1", true},
        {"turn_undone", kDrehenundzurueck, 0, "6", true},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        Bildrec* b = nullptr;
        ASSERT_TRUE(Bildladen(1, b, true, FileSandbox::Spec(kamera), false, 1, false, false, 0, 0, false, nullptr,
                              nullptr));
        ASSERT_NE(b, nullptr);
        switch (f.befehl) {
            case kKeiner: break;
            case kGeraderichten:
            case kZurueckgerichtet:
            case kFreidrehen: ASSERT_EQ(Beliebigdrehenausfuehren(b, true, f.winkel, false, false), noErr); break;
            case kDrehenundzurueck: {
                Bildretten(b, 11, kUndoinhaltpixelgeometrie, false);
                ASSERT_TRUE(Drehenum90grad(b, false, false, 1, false));
                Aktbildundo(b);
                UInt32 ifd1 = 0;
                EXPECT_TRUE(ExifGetTagLong(b->Exifdaten, kExifIfd1, 274, ifd1));
                EXPECT_EQ(ifd1, 6u) << "the undo gives the thumbnail's orientation back";
                break;
            }
        }
        const std::string name = std::string(f.name) + ".jpg";
        b->Bildveraendert = true;
        const bool ok = Speichern(b, name, 1, false, false);
        Fensterinhaltloeschen(b);
        ASSERT_TRUE(ok);
        const std::string datei = Pfad(name);
        EXPECT_EQ(Tag(datei, "IFD0:Orientation", true), f.orientierung);
        std::string groesse;
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, datei, "-auto-orient", "-format", "%w %h", "info:"}, &groesse));
        int w = 0, h = 0;
        ASSERT_EQ(std::sscanf(groesse.c_str(), "%d %d", &w, &h), 2) << groesse;
        EXPECT_EQ(h > w, f.hochkant) << groesse;
        // The thumbnail stands as the pixels: as wide as they are, and IFD1
        // turns it as IFD0 turns them.
        const std::string miniatur = Binaertag(datei, "ThumbnailImage");
        ASSERT_FALSE(miniatur.empty());
        FileSandbox::Write(Pfad("miniatur.jpg"), miniatur);
        std::string mgroesse;
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, Pfad("miniatur.jpg"), "-format", "%w %h", "info:"}, &mgroesse));
        int mw = 0, mh = 0;
        ASSERT_EQ(std::sscanf(mgroesse.c_str(), "%d %d", &mw, &mh), 2) << mgroesse;
        EXPECT_EQ(mw > mh, w > h == (std::string(f.orientierung) == "1")) << mgroesse;
        EXPECT_EQ(Tag(datei, "IFD1:Orientation", true), f.orientierung);
    }
}

// Where a straightening ends and a turn begins: less than an eighth of a turn
// either way (after whole turns are taken off) keeps the camera's 6 in IFD0
// and IFD1, an eighth or more gives 1 in both. Undo and redo of the free
// turn give each IFD's value back; IFD0 gives the turned size and the unit of
// its resolution.
TEST_F(JpegSave, AFreeTurnOfAnEighthOrMoreGivesOneAndItsUndoGivesTheCamerasValueBack) {
    // Without a resolution unit in the camera's EXIF: the save says inches.
    const std::string kamera = Kamerajpeg("camera6.jpg", {"-Orientation#=6", "-IFD0:ResolutionUnit="});
    ASSERT_EQ(Tag(kamera, "IFD0:ResolutionUnit", true), "");
    FileSandbox::Write(Pfad("klein.ppm"), "P6\n8 5\n255\n" + pvtest::Musterrgb(0, 0, 8, 5));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/cjpeg", Pfad("klein.ppm")}, Pfad("klein.jpg")));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-q", "-overwrite_original",
                                    "-ThumbnailImage<=" + Pfad("klein.jpg"), "-IFD1:Orientation#=6", kamera}));
    Speicherwortsetzen(*G_saveprefsptr, kSpJpegexif, 1);
    Speicherwortsetzen(*G_saveprefsptr, kSpJpegexifminiatur, 1);
    G_origingParameterPtr->Undomode = 1;
    G_origingParameterPtr->Openrotateuponexif = 0;
    const struct {
        double winkel;
        const char* orientierung;
    } faelle[] = {{44.9, "6"}, {45.0, "1"},  {-44.9, "6"}, {-45.0, "1"}, {315.0, "1"},
                  {316.0, "6"}, {404.0, "6"}, {405.0, "1"},  {-360.0, "6"}, {180.0, "1"}};
    auto orientierungen = [](Bildrec* b) {
        UInt32 null = 0, eins = 0;
        ExifGetTagLong(b->Exifdaten, kExifIfd0, 274, null);
        ExifGetTagLong(b->Exifdaten, kExifIfd1, 274, eins);
        return std::to_string(null) + " " + std::to_string(eins);
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.winkel << " degrees");
        Bildrec* b = nullptr;
        ASSERT_TRUE(Bildladen(1, b, true, FileSandbox::Spec(kamera), false, 1, false, false, 0, 0, false, nullptr,
                              nullptr));
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(orientierungen(b), "6 6");
        Bildretten(b, 11, kUndoinhaltpixelgeometrie, false);
        ASSERT_EQ(Beliebigdrehenausfuehren(b, true, f.winkel, false, false), noErr);
        const std::string gedreht = std::string(f.orientierung) + " " + f.orientierung;
        EXPECT_EQ(orientierungen(b), gedreht);
        const std::string name = "turned" + std::to_string(int(f.winkel * 10)) + ".jpg";
        b->Bildveraendert = true;
        const bool ok = Speichern(b, name, 1, false, false);
        ASSERT_TRUE(ok);
        EXPECT_EQ(Tag(Pfad(name), "IFD0:Orientation", true), f.orientierung);
        EXPECT_EQ(Tag(Pfad(name), "IFD1:Orientation", true), f.orientierung);
        // IFD0 gives the size of the turned pixels written.
        EXPECT_EQ(Tag(Pfad(name), "IFD0:ImageWidth", true), std::to_string(b->Bildbreite));
        EXPECT_EQ(Tag(Pfad(name), "IFD0:ImageHeight", true), std::to_string(b->Bildhoehe));
        EXPECT_EQ(Tag(Pfad(name), "File:ImageWidth", true), std::to_string(b->Bildbreite));
        EXPECT_EQ(Tag(Pfad(name), "IFD0:ResolutionUnit", true), "2");
        Aktbildundo(b);
        EXPECT_EQ(orientierungen(b), "6 6") << "the undo gives both values back";
        Aktbildredo(b);
        EXPECT_EQ(orientierungen(b), gedreht) << "the redo gives the turned picture's values";
        Fensterinhaltloeschen(b);
    }
}

// A picture whose EXIF has no orientation: the JPEG save writes 1 into the
// image's record. An undo of a turn made before that save has no value to
// give back and leaves the 1; the PNG saved next says 1 in its XMP packet
// (never 0, which is no orientation).
TEST_F(JpegSave, AnUndoWithoutAnOrientationToGiveBackLeavesTheOneASaveWrote) {
    const std::string kamera = Kamerajpeg("ohne.jpg", {"-Orientation="});
    ASSERT_EQ(Tag(kamera, "IFD0:Orientation", true), "");
    Speicherwortsetzen(*G_saveprefsptr, kSpJpegexif, 1);
    G_origingParameterPtr->Undomode = 1;
    G_origingParameterPtr->Savepngstorexmp = 1;
    Bildrec* b = nullptr;
    ASSERT_TRUE(
        Bildladen(1, b, true, FileSandbox::Spec(kamera), false, 1, false, false, 0, 0, false, nullptr, nullptr));
    ASSERT_NE(b, nullptr);
    Bildretten(b, 11, kUndoinhaltpixelgeometrie, false);
    ASSERT_EQ(Beliebigdrehenausfuehren(b, true, 100.0, false, false), noErr);
    b->Bildveraendert = true;
    ASSERT_TRUE(Speichern(b, "turned.jpg", 1, false, false));
    EXPECT_EQ(Tag(Pfad("turned.jpg"), "IFD0:Orientation", true), "1");
    Aktbildundo(b);
    UInt32 wert = 99;
    if (ExifGetTagLong(b->Exifdaten, kExifIfd0, 274, wert)) EXPECT_EQ(wert, 1u);
    b->Formatcode = FourCC("PNGf");
    b->Bildveraendert = true;
    const bool ok = Speichern(b, "undone.png", 1, false, false);
    Fensterinhaltloeschen(b);
    ASSERT_TRUE(ok);
    const std::string o = Tag(Pfad("undone.png"), "XMP-tiff:Orientation", true);
    EXPECT_TRUE(o.empty() || o == "1") << o;
}

// The other writers that carry the orientation say how their pixels stand
// too: a TIFF (its IFD0 Orientation) and a PNG (the XMP packet's
// tiff:Orientation) of a camera JPEG with Orientation 6. Kept as stored, the
// sideways pixels need the 6 that turns them upright; turned upright, on
// opening or by the user, they need 1 (or no tag). ImageMagick's
// -auto-orient of a TIFF must show the upright picture.
TEST_F(JpegSave, OtherWritersSayHowTheirPixelsStand) {
    const std::string kamera = Kamerajpeg("camera6.jpg", {"-Orientation#=6"});
    auto pixel = [](const std::string& datei, const std::vector<std::string>& wie) {
        std::vector<std::string> arg{pvtool::kConvert, datei};
        arg.insert(arg.end(), wie.begin(), wie.end());
        arg.insert(arg.end(), {"-depth", "8", "rgb:-"});
        std::string rgb;
        EXPECT_TRUE(pvtool::Ausfuehren(arg, &rgb));
        return rgb;
    };
    const std::string aufrecht = pixel(kamera, {"-auto-orient"});  // 23 x 37
    ASSERT_EQ(aufrecht.size(), std::size_t(23 * 37 * 3));
    G_origingParameterPtr->Savetiffexif = 1;
    G_origingParameterPtr->Savepngstorexmp = 1;
    const struct {
        const char* name;
        SInt32 drehenbeimoeffnen;
        bool drehen;      // the user turns the sideways pixels upright
        bool tiffexif;    // "save tiff exif"
        const char* orientierung;  // exiftool -n; "" for no tag (upright)
    } faelle[] = {
        {"turned_on_opening", 1, false, true, ""},
        {"kept_as_stored", 0, false, true, "6"},
        {"kept_as_stored_without_exif", 0, false, false, "6"},
        {"turned_upright_by_the_user", 0, true, true, ""},
    };
    for (const auto& f : faelle) {
        for (const char* endung : {"tif", "png"}) {
            SCOPED_TRACE(std::string(f.name) + "." + endung);
            G_origingParameterPtr->Openrotateuponexif = f.drehenbeimoeffnen;
            G_origingParameterPtr->Savetiffexif = f.tiffexif ? 1 : 0;
            Bildrec* b = nullptr;
            ASSERT_TRUE(Bildladen(1, b, true, FileSandbox::Spec(kamera), false, 1, false, false, 0, 0, false, nullptr,
                                  nullptr));
            ASSERT_NE(b, nullptr);
            if (f.drehen) {
                // A right turn as the Image menu makes it: a left turn and a half turn.
                ASSERT_TRUE(Drehenum90grad(b, false, false, 1, false));
                Spiegelnanderxachse(b, false, 1, false);
                Spiegelnanderyachse(b, false, 1, false);
            }
            const bool tiff = std::string(endung) == "tif";
            b->Formatcode = tiff ? FourCC("TIFF") : FourCC("PNGf");
            const std::string name = std::string(f.name) + "." + endung;
            const bool ok = Speichern(b, name, 1, false, false);
            Fensterinhaltloeschen(b);
            ASSERT_TRUE(ok);
            const std::string datei = Pfad(name);
            if (tiff) {
                const std::string o = Tag(datei, "IFD0:Orientation", true);
                EXPECT_TRUE(o == f.orientierung || (*f.orientierung == 0 && o == "1")) << o;
                const std::string gezeigt = pixel(datei, {"-auto-orient"});
                ASSERT_EQ(gezeigt.size(), aufrecht.size()) << "the picture stands the wrong way";
                EXPECT_LT(Mittlererfehler(gezeigt, aufrecht), 20.0);
            } else {
                const std::string o = Tag(datei, "XMP-tiff:Orientation", true);
                EXPECT_TRUE(o == f.orientierung || (*f.orientierung == 0 && o == "1")) << o;
            }
        }
    }
    // The sideways TIFF opened again is turned upright by its orientation
    // (whatever the setting says), and saved once more it shows upright.
    G_origingParameterPtr->Openrotateuponexif = 0;
    G_origingParameterPtr->Savetiffexif = 1;
    Bildrec* b = nullptr;
    ASSERT_TRUE(Bildladen(1, b, true, Spec("kept_as_stored.tif"), false, 1, false, false, 0, 0, false, nullptr,
                          nullptr));
    ASSERT_NE(b, nullptr);
    b->Bildveraendert = true;
    const bool ok = Speichern(b, "again.tif", 1, false, false);
    Fensterinhaltloeschen(b);
    ASSERT_TRUE(ok);
    const std::string o = Tag(Pfad("again.tif"), "IFD0:Orientation", true);
    EXPECT_TRUE(o.empty() || o == "1") << o;
    const std::string gezeigt = pixel(Pfad("again.tif"), {"-auto-orient"});
    ASSERT_EQ(gezeigt.size(), aufrecht.size()) << "the picture stands the wrong way";
    EXPECT_LT(Mittlererfehler(gezeigt, aufrecht), 20.0);
}

// Every orientation a camera writes (1 to 8) stays in the saved file while
// the pixels stand as stored; a value outside them (0, 9) says nothing a
// viewer could follow and is written as 1, as is a missing one (-1 here).
TEST_F(JpegSave, EveryCameraOrientationStaysWhileThePixelsStandAsStored) {
    G_origingParameterPtr->Openrotateuponexif = 0;
    Speicherwortsetzen(*G_saveprefsptr, kSpJpegexif, 1);
    Speicherwortsetzen(*G_saveprefsptr, kSpJpegexifminiatur, 1);
    for (int o : {0, 1, 2, 4, 5, 7, 8, 9, -1}) {
        SCOPED_TRACE(o);
        const std::string name = "orientation" + std::to_string(o);
        const std::string kamera = Kamerajpeg(name + "_camera.jpg", {"-Orientation#=" + std::to_string(o)});
        if (o < 0)
            ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-q", "-overwrite_original", "-Orientation=", kamera}));
        ASSERT_EQ(Tag(kamera, "Orientation", true), o < 0 ? "" : std::to_string(o));
        Bildrec* b = nullptr;
        ASSERT_TRUE(Bildladen(1, b, true, FileSandbox::Spec(kamera), false, 1, false, false, 0, 0, false, nullptr,
                              nullptr));
        ASSERT_NE(b, nullptr);
        const bool ok = Speichern(b, name + ".jpg", 1, false, false);
        Fensterinhaltloeschen(b);
        ASSERT_TRUE(ok);
        const std::string erwartet = o >= 1 && o <= 8 ? std::to_string(o) : "1";
        EXPECT_EQ(Tag(Pfad(name + ".jpg"), "Orientation", true), erwartet);
        // The thumbnail, made from the pixels written, stands as they do.
        EXPECT_EQ(Tag(Pfad(name + ".jpg"), "IFD1:Orientation", true), erwartet);
    }
}

// A mirror of a selection turns part of the picture, not the picture: the
// camera's orientation stays in the saved file, for either mirror.
TEST_F(JpegSave, AMirroredSelectionKeepsTheCameraOrientation) {
    const std::string kamera = Kamerajpeg("camera6sel.jpg", {"-Orientation#=6"});
    G_origingParameterPtr->Openrotateuponexif = 0;
    for (const bool waagrecht : {true, false}) {
        SCOPED_TRACE(waagrecht ? "left to right" : "top to bottom");
        Bildrec* b = nullptr;
        ASSERT_TRUE(Bildladen(1, b, true, FileSandbox::Spec(kamera), false, 1, false, false, 0, 0, false, nullptr,
                              nullptr));
        ASSERT_NE(b, nullptr);
        b->Markierungsregion = NewRgn();
        SetRectRgn(b->Markierungsregion, 2, 2, 12, 10);
        b->Markierungsrect = PrvLongRect{2, 2, 12, 10};
        b->Markierungrechteckig = true;
        b->Markierungvorhanden = 1;
        if (waagrecht) Spiegelnanderyachse(b, false, 1, false);
        else Spiegelnanderxachse(b, false, 1, false);
        DisposeRgn(b->Markierungsregion);
        b->Markierungsregion = nullptr;
        PrvDisposeGWorld(&b->Markierungsgworld);
        PrvDisposeGWorld(&b->Markierungsmaske);
        b->Markierungvorhanden = 0;
        const std::string name = waagrecht ? "selection_y.jpg" : "selection_x.jpg";
        const bool ok = Speichern(b, name, 1, false, false);
        Fensterinhaltloeschen(b);
        ASSERT_TRUE(ok);
        EXPECT_EQ(Tag(Pfad(name), "Orientation", true), "6");
    }
}

// Every camera orientation kept as stored goes into the TIFF, the mirrored
// ones at the ends of the range too: ImageMagick shows the TIFF as it shows
// the camera's JPEG.
TEST_F(JpegSave, TiffKeepsEveryCameraOrientation) {
    auto pixel = [](const std::string& datei) {
        std::string rgb;
        EXPECT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, datei, "-auto-orient", "-depth", "8", "rgb:-"}, &rgb));
        return rgb;
    };
    G_origingParameterPtr->Openrotateuponexif = 0;
    G_origingParameterPtr->Savetiffexif = 0;
    for (const char* wert : {"2", "8"}) {
        SCOPED_TRACE(wert);
        const std::string kamera = Kamerajpeg(std::string("camera") + wert + ".jpg", {std::string("-Orientation#=") + wert});
        Bildrec* b = nullptr;
        ASSERT_TRUE(Bildladen(1, b, true, FileSandbox::Spec(kamera), false, 1, false, false, 0, 0, false, nullptr,
                              nullptr));
        ASSERT_NE(b, nullptr);
        b->Formatcode = FourCC("TIFF");
        const std::string name = std::string("kept") + wert + ".tif";
        const bool ok = Speichern(b, name, 1, false, false);
        Fensterinhaltloeschen(b);
        ASSERT_TRUE(ok);
        EXPECT_EQ(Tag(Pfad(name), "IFD0:Orientation", true), wert);
        const std::string gezeigt = pixel(Pfad(name)), erwartet = pixel(kamera);
        ASSERT_EQ(gezeigt.size(), erwartet.size()) << "the picture stands the wrong way";
        EXPECT_LT(Mittlererfehler(gezeigt, erwartet), 20.0);
    }
}

// Grey images are written as one-component files with their values taken
// through the palette, ascending or descending.
TEST_F(JpegSave, GreyPaletteImagesBecomeOneComponentFiles) {
    for (bool absteigend : {false, true}) {
        SCOPED_TRACE(absteigend ? "descending" : "ascending");
        Bildrec* b = Bild(37, 23, FourCC("JPEG"), 8);
        for (int i = 0; i < 256; ++i) {
            const UInt16 v = UInt16((absteigend ? 255 - i : i) * 257);
            b->Bildpalette[i] = RGBColor{v, v, v};
        }
        std::string erwartet;
        for (SInt32 y = 0; y < 23; ++y)
            for (SInt32 x = 0; x < 37; ++x) {
                const int i = (x * 7 + y * 3) & 0xFF;
                Rohwertsetzen(b->Bildgworld, x, y, UInt32(i));
                erwartet += char(absteigend ? 255 - i : i);
            }
        const std::string name = absteigend ? "down.jpg" : "up.jpg";
        ASSERT_TRUE(Beobachtet(b, name));
        Dekodiert d;
        ASSERT_TRUE(Djpeg(Pfad(name), d));
        EXPECT_EQ(d.komponenten, 1);
        EXPECT_LT(Mittlererfehler(d.daten, erwartet), 4.0);
        EXPECT_TRUE(notes_.Notes().empty());
    }
}

// A colour palette is written in full colour after note 1.
TEST_F(JpegSave, ColourPaletteImageGetsTheNoteAndIsWrittenInColour) {
    Bildrec* b = Bild(37, 23, FourCC("JPEG"), 8);
    ASSERT_TRUE(Beobachtet(b, "pal.jpg"));
    int notizen = 0;
    notizen = notes_.Count(1);
    EXPECT_EQ(notizen, 1);
    Dekodiert d;
    ASSERT_TRUE(Djpeg(Pfad("pal.jpg"), d));
    EXPECT_EQ(d.komponenten, 3);
    EXPECT_LE(Mittlererfehler(d.daten, Indexrgb(37, 23)), Cjpegfehler(ordner, 37, 23, Indexrgb(37, 23)) * 1.25 + 1);
}

// Lossless JPEG coding is not available: the save fails with its message and
// leaves nothing behind; an existing file keeps its bytes.
TEST_F(JpegSave, LosslessCodingFailsClearlyAndLeavesNothing) {
    struct Fall {
        const char* name;
        bool eigene;
        bool vorhanden;
    };
    for (const Fall& f : {Fall{"settings", false, false}, Fall{"image's own settings", true, false},
                          Fall{"over an existing file", false, true}}) {
        SCOPED_TRACE(f.name);
        const std::string name = std::string(f.eigene ? "own" : "set") + (f.vorhanden ? "-old" : "") + ".jpg";
        if (f.vorhanden) FileSandbox::Write(Pfad(name), "old bytes");
        Bildrec* b = Bild(37, 23, FourCC("JPEG"));
        if (f.eigene) {
            b->Eigenejpegeinstellungen = true;
            b->Quellqualitaetprozent = 80;
            b->Jpegkodierung = 2;
        } else {
            Speicherwortsetzen(*G_saveprefsptr, kSpJpegkodierung, 2);
        }
        EXPECT_FALSE(Beobachtet(b, name, 0));
        EXPECT_NE(meldungen_.find(pvtest::Message(440, name)), std::string::npos) << meldungen_;
        if (f.vorhanden)
            EXPECT_EQ(Lesen(Pfad(name)), "old bytes");
        else
            EXPECT_FALSE(FileSandbox::Exists(Pfad(name)));
        EXPECT_TRUE(Reste().empty());
        Speicherwortsetzen(*G_saveprefsptr, kSpJpegkodierung, 0);
    }
}

TEST_F(JpegSave, ProgressiveCodingAndOwnQualityAreUsed) {
    Bildrec* b = Bild(37, 23, FourCC("JPEG"));
    b->Eigenejpegeinstellungen = true;
    b->Quellqualitaetprozent = 55;
    b->Jpegkodierung = 1;
    ASSERT_TRUE(Beobachtet(b, "prog.jpg"));
    EXPECT_NE(ausgabe_.find("[PV] Quality: 55\n"), std::string::npos);
    EXPECT_NE(Tag(Pfad("prog.jpg"), "EncodingProcess").find("Progressive"), std::string::npos);
}

// Without verbose console output the writer logs nothing, neither on
// standard output (the command line's own) nor on standard error.
TEST_F(JpegSave, WriterLogsNothingUnlessVerbose) {
    Bildrec* b = Bild(37, 23, FourCC("JPEG"));
    G_origingParameterPtr->Miscverboseconsole = 0;
    pvtest::Messages m;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Speichern(b, "still.jpg", 1, false, false));
    const std::string aus = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    for (const char* zeile : {"[PV] Codec", "[PV] Quality", "[PV] Result of"})
        EXPECT_EQ(aus.find(zeile), std::string::npos) << aus;
}

// With "keep EXIF as read" the segment the reader kept is written unchanged.
TEST_F(JpegSave, ExifKeptAsReadIsWrittenUnchanged) {
    const std::string kamera = Kamerajpeg("camera.jpg");
    const std::string segment = Exifsegment(Lesen(kamera));
    ASSERT_FALSE(segment.empty());
    Bildrec* b = Bild(37, 23, FourCC("JPEG"));
    metadaten_.push_back(b);
    b->Exifdaten = Exifparsen(segment);
    b->Exifsegment = NewPtr(Size(segment.size()));
    ASSERT_NE(b->Exifsegment, nullptr);
    std::memcpy(b->Exifsegment, segment.data(), segment.size());
    b->Exifsegmentlaenge = SInt32(segment.size());
    Speicherwortsetzen(*G_saveprefsptr, kSpJpegexifwiegelesen, 1);
    ASSERT_TRUE(Beobachtet(b, "kept.jpg"));
    EXPECT_EQ(Exifsegment(Lesen(Pfad("kept.jpg"))), segment);
    EXPECT_EQ(Tag(Pfad("kept.jpg"), "ExifImageWidth", true), "4000");
}

TEST_F(JpegSave, LongCommentIsCutTo32000Bytes) {
    Bildrec* b = Bild(37, 23, FourCC("JPEG"));
    metadaten_.push_back(b);
    std::string text;
    for (int i = 0; i < 40000; ++i) text += char('a' + i % 26);
    b->Kommentarhdl = Texthandle(text);
    ASSERT_TRUE(Beobachtet(b, "long.jpg"));
    EXPECT_EQ(Binaertag(Pfad("long.jpg"), "Comment"), text.substr(0, 32000));
}

// A profile file named "sRGB.icc" is left out when the settings say so.
TEST_F(JpegSave, SrgbProfileIsOmittedOnlyWhenAsked) {
    const std::string profil = Profilpfad();
    ASSERT_FALSE(profil.empty());
    const std::string srgb = Pfad("sRGB.icc");
    FileSandbox::Write(srgb, Lesen(profil));
    for (SInt32 ohne : {1, 0}) {
        SCOPED_TRACE(ohne);
        Bildrec* b = Bild(37, 23, FourCC("JPEG"));
        b->Farbprofilaktiv = true;
        b->Farbprofilspec = FileSandbox::Spec(srgb);
        Speicherwortsetzen(*G_saveprefsptr, kSpJpegohnesrgb, ohne);
        const std::string name = ohne ? "without.jpg" : "with.jpg";
        ASSERT_TRUE(Beobachtet(b, name));
        EXPECT_EQ(Binaertag(Pfad(name), "ICC_Profile").empty(), ohne != 0);
    }
}

// The size targets: the searches end and the file meets the target where
// the image allows it.
TEST_F(JpegSave, SizeTargetsAreMetWherePossible) {
    struct Fall {
        const char* name;
        bool verkleinern;
        SInt32 grenzekb;
        bool kleiner;  // the written image is smaller than the original
    };
    const Fall faelle[] = {
        {"quality to 20 KB", false, 20, false},
        {"quality to 12 KB", false, 12, false},
        {"quality, limit above the file", false, 2000, false},
        {"shrink to 10 KB", true, 10, true},
        {"shrink, limit above the file", true, 2000, false},
    };
    const SInt32 w = 240, h = 180;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Bildrec* b = Bild(w, h, FourCC("JPEG"));
        UInt32 zufall = 12345;
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) {
                zufall = zufall * 1103515245u + 12345u;
                Rohwertsetzen(b->Bildgworld, x, y, (zufall >> 8) & 0xFFFFFF);
            }
        Setdefaultsaveprefs(*G_saveprefsptr);
        Speicherwortsetzen(*G_saveprefsptr, 176, 0);
        Speicherwortsetzen(*G_saveprefsptr, kSpJpegqualitaet, 90);
        Speicherwortsetzen(*G_saveprefsptr, f.verkleinern ? kSpJpegverkleinern : kSpJpegqualitaetsenken, 1);
        Speicherwortsetzen(*G_saveprefsptr, f.verkleinern ? kSpJpegverkleinerngrenze : kSpJpegqualitaetsgrenze,
                           f.grenzekb);
        const std::string name = std::string(f.verkleinern ? "shrink" : "quality") + std::to_string(f.grenzekb) + ".jpg";
        ASSERT_TRUE(Beobachtet(b, name));
        const std::string datei = Pfad(name);
        EXPECT_LE(Lesen(datei).size(), std::size_t(f.grenzekb) * 1024);
        Dekodiert d;
        ASSERT_TRUE(Djpeg(datei, d));
        if (f.kleiner) {
            EXPECT_LT(d.breite, w);
            EXPECT_NEAR(double(d.breite) / d.hoehe, double(w) / h, 0.1);
        } else {
            EXPECT_EQ(d.breite, w);
            EXPECT_EQ(d.hoehe, h);
        }
        // The user's settings stay as they were; the trial files are gone.
        EXPECT_EQ(Speicherwort(*G_saveprefsptr, kSpJpegqualitaet), 90);
        EXPECT_TRUE(Reste().empty());
        if (f.grenzekb == 2000 && !f.verkleinern) {
            EXPECT_NE(ausgabe_.find("[PV] Quality: 100\n"), std::string::npos);
        }
    }
}

// The warning about a size target, in interactive use: its second button
// ends the save before anything is written.
TEST_F(JpegSave, SizeTargetWarningCanCancelTheSave) {
    G_origingParameterPtr->Savejpeguncheckaftersave = 1;
    Speicherwortsetzen(*G_saveprefsptr, kSpJpegqualitaetsenken, 1);
    Bildrec* b = Bild(37, 23, FourCC("JPEG"));
    pv::alerts::AnswerAlertsWith(2);
    EXPECT_FALSE(Beobachtet(b, "warned.jpg", 0));
    EXPECT_FALSE(FileSandbox::Exists(Pfad("warned.jpg")));
    pv::alerts::AnswerAlertsWith(1);
    EXPECT_TRUE(Beobachtet(b, "warned.jpg", 0));
    EXPECT_TRUE(FileSandbox::Exists(Pfad("warned.jpg")));
}

// After a JPEG write the pixels no longer count as those of a JPEG file; a
// selection of an unchanged JPEG goes to the lossless cut.
TEST_F(JpegSave, UnchangedJpegFlagAndTheLosslessCut) {
    Bildrec* b = Bild(37, 23, FourCC("JPEG"));
    b->Jpegunveraendert = true;
    ASSERT_TRUE(Beobachtet(b, "whole.jpg"));
    EXPECT_FALSE(b->Jpegunveraendert);

    // The selection is cut from the file without recompression: the pixels
    // are those jpegtran cuts (the offset snaps back to the block grid).
    Bildrec* c = Bild(37, 23, FourCC("JPEG"));
    c->Jpegunveraendert = true;
    c->Dateispec = Spec("whole.jpg");
    c->Markierungsrect = PrvLongRect{21, 5, 31, 15};
    ASSERT_TRUE(Beobachtet(c, "part.jpg", 1, true)) << meldungen_;
    EXPECT_FALSE(c->Jpegunveraendert);
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/jpegtran", "-crop", "10x10+21+5", Pfad("whole.jpg")}, Pfad("ref.jpg")));
    pvtest::Rgbbild ours, ref;
    ASSERT_TRUE(pvtest::Lesen(Pfad("part.jpg"), ours));
    ASSERT_TRUE(pvtest::Lesen(Pfad("ref.jpg"), ref));
    EXPECT_EQ(ours.breite, ref.breite);
    EXPECT_EQ(ours.hoehe, ref.hoehe);
    EXPECT_TRUE(ours.rgb == ref.rgb);
    std::filesystem::remove(Pfad("ref.jpg"));
    EXPECT_TRUE(Reste().empty());

    // An edit (its undo state saved first) ends the tie to the file: the
    // selection is encoded from the edited pixels, not cut from the file.
    Bildrec* e = Bild(37, 23, FourCC("JPEG"));
    e->Jpegunveraendert = true;
    e->Dateispec = Spec("whole.jpg");
    e->Markierungsrect = PrvLongRect{16, 0, 32, 16};
    Bildretten(e, 14, 2, false);
    EXPECT_FALSE(e->Jpegunveraendert);
    for (SInt32 y = 0; y < 23; ++y) {
        UInt8* zeile = reinterpret_cast<UInt8*>(PrvGetBaseAddr(e->Bildgworld)) + y * PrvGetRowBytes(e->Bildgworld);
        for (SInt32 x = 0; x < 37; ++x) {
            zeile[4 * x] = 0;
            zeile[4 * x + 1] = 20;
            zeile[4 * x + 2] = 200;
            zeile[4 * x + 3] = 40;
        }
    }
    ASSERT_TRUE(Beobachtet(e, "edited.jpg", 1, true)) << meldungen_;
    pvtest::Rgbbild bearbeitet;
    ASSERT_TRUE(pvtest::Lesen(Pfad("edited.jpg"), bearbeitet));
    EXPECT_EQ(bearbeitet.breite, 37) << "no selection region: the whole image, encoded";
    for (std::size_t i = 0; i + 2 < bearbeitet.rgb.size(); i += 3) {
        ASSERT_NEAR(UInt8(bearbeitet.rgb[i]), 20, 3) << i;
        ASSERT_NEAR(UInt8(bearbeitet.rgb[i + 1]), 200, 3) << i;
        ASSERT_NEAR(UInt8(bearbeitet.rgb[i + 2]), 40, 3) << i;
    }

    // A source that is no longer there: the cut fails and leaves nothing.
    Bildrec* d = Bild(37, 23, FourCC("JPEG"));
    d->Jpegunveraendert = true;
    d->Dateispec = Spec("gone.jpg");
    d->Markierungsrect = PrvLongRect{0, 0, 8, 8};
    EXPECT_FALSE(Beobachtet(d, "part2.jpg", 1, true));
    EXPECT_FALSE(d->Jpegunveraendert);
    EXPECT_FALSE(FileSandbox::Exists(Pfad("part2.jpg")));
    EXPECT_TRUE(Reste().empty());
}

// Save code 3 goes to the TIFF writer with the image's resolution, and the
// format text afterwards names the compression.
TEST_F(JpegSave, TiffSaveGoesThroughTheTiffWriter) {
    G_origingParameterPtr->Savetiffmethod = 2;  // PackBits
    Bildrec* b = Bild(37, 23, FourCC("TIFF"));
    b->Aufloesungx = 150;
    b->Aufloesungy = 75;
    ASSERT_TRUE(Beobachtet(b, "out.tif"));
    pvtest::Rgbbild gelesen;
    ASSERT_TRUE(pvtest::Lesen(Pfad("out.tif"), gelesen));
    EXPECT_EQ(gelesen.breite, 37);
    EXPECT_EQ(gelesen.hoehe, 23);
    EXPECT_EQ(gelesen.rgb, pvtest::Musterrgb(0, 0, 37, 23));
    std::string aufloesung;
    ASSERT_TRUE(pvtool::Programm({pvtool::kConvert, Pfad("out.tif"), "-format", "%x %y", "info:"}, aufloesung));
    EXPECT_NE(aufloesung.find("150"), std::string::npos) << aufloesung;
    EXPECT_NE(aufloesung.find("75"), std::string::npos) << aufloesung;
    // The format text names the compression (set after the format name).
    EXPECT_EQ(b->Formatname.str().substr(0, 5), "TIFF ");
    EXPECT_GT(b->Formatname.length(), 5);
    EXPECT_EQ(b->Formatcode, FourCC("TIFF"));
}

}  // namespace

// A changed CMYK image is saved from a fresh CMYK copy through the generic
// CMYK profile, which the file then carries; without any CMYK profile the
// save writes RGB instead of failing.
TEST_F(JpegSave, CmykImageIsSavedAsCmykThroughTheGenericProfileElseAsRgb) {
    FSSpec generic;
    std::string genericPath;
    const bool installed = [&] {
        const char* saved = std::getenv("XDG_DATA_DIRS");
        const std::string keep = saved ? saved : "";
        unsetenv("XDG_DATA_DIRS");  // the system's data folders
        const bool found = PrvGenericCMYKProfile(generic) == noErr &&
                           pv::files::SpecToPath(generic, genericPath) == noErr;
        if (saved) setenv("XDG_DATA_DIRS", keep.c_str(), 1);
        return found;
    }();

    // The sandbox's data folders hold no profile: RGB, no message.
    Bildrec* b = Bild(37, 23, FourCC("JPEG"));
    b->Farbmodus = 5;
    b->Bildveraendert = true;
    ASSERT_TRUE(Beobachtet(b, "rgb.jpg")) << meldungen_;
    EXPECT_EQ(meldungen_, "");
    EXPECT_EQ(Tag(Pfad("rgb.jpg"), "ColorComponents", true), "3");
    if (!installed) GTEST_SKIP() << "no generic CMYK profile installed";

    // With the generic profile in the data folders: CMYK carrying it.
    const std::string folder = box.Path("local/color/icc/ghostscript");
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink(genericPath, folder + "/default_cmyk.icc");
    ASSERT_TRUE(Beobachtet(b, "cmyk.jpg")) << meldungen_;
    EXPECT_EQ(meldungen_, "");
    EXPECT_EQ(Tag(Pfad("cmyk.jpg"), "ColorComponents", true), "4");
    EXPECT_TRUE(Binaertag(Pfad("cmyk.jpg"), "ICC_Profile") == Lesen(genericPath)) << "profile bytes differ";
    PrvDisposeGWorld(&b->Cmykgworld);  // the CMYK copy the save made
}
