// Sun raster, PCX and DCX, MacPaint and CALS: files of ImageMagick and
// netpbm in the variants they write decode as ImageMagick decodes them; what
// our writers make decodes to the picture written; the header rules and
// damaged files. Also the refused formats and the text search.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/raster1/Raster1Readers.h"
#include "formats/raster1/UnixFormats.h"
#include "formats/raster2/Raster2Readers.h"
#include "foundation/SmallUtilities.h"
#include "platform/memory/MacMemory.h"
#include "../foundation/file_sandbox.h"
#include "raster_test_support.h"
#include "support/open_file.h"
#include "support/settings_state.h"
#include "support/test_paths.h"
#include "reader_messages.h"
#include "support/temp_dir.h"
#include "support/writer_fixture.h"

namespace {

using namespace pvraster;
using pvtool::kConvert;

bool Sunlesen(Bildrec* b, Ptr p, SInt32 n) { return Sunauspacken(b, p, n, 1, nullptr); }
bool Pcxlesen(Bildrec* b, Ptr p, SInt32 n) {
    bool abgebrochen = false;
    return F_pcxauspacken(b, p, n, 1, nullptr, abgebrochen);
}
bool Macpaintlesen(Bildrec* b, Ptr p, SInt32 n) { return Macpaintauspacken(b, p, n, FourCC("????"), 1, nullptr); }
bool Calslesen(Bildrec* b, Ptr p, SInt32 n) { return Calsauspacken(b, p, n, 1, nullptr); }

// A file made by a tool from the test picture; a first argument "convert"
// runs ImageMagick (its arguments, then the output), anything else a netpbm
// tool reading the picture on its command line.
struct Werkzeugfall {
    const char* name;
    std::vector<std::string> argumente;
};

void Werkzeugfaelle(const fs::path& ordner, const std::vector<Werkzeugfall>& faelle, const Leser& leser,
                    const std::function<void(const Werkzeugfall&, const Bytes&, const Gelesen&)>& pruefen = {}) {
    const fs::path quelle = ordner / "quelle.ppm";
    pvtool::Schreiben(quelle, Testppm(45, 11));
    for (const Werkzeugfall& f : faelle) {
        SCOPED_TRACE(f.name);
        const fs::path ziel = ordner / f.name;
        if (f.argumente.front() == "convert") {
            std::vector<std::string> a = {kConvert, quelle.string()};
            a.insert(a.end(), f.argumente.begin() + 1, f.argumente.end());
            a.push_back(ziel.string());
            ASSERT_TRUE(pvtool::Ausfuehren(a));
        } else {
            if (!pvtool::Vorhanden(f.argumente.front().c_str())) continue;
            ASSERT_TRUE(Werkzeug(f.argumente, quelle, ziel));
        }
        const Bytes datei = pvtool::Lesen(ziel);
        Gelesen g(datei, leser);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(pvtest::Abweichung(g.Bild(), pvtest::ImageMagickRgba(ziel, ordner)), 0);
        if (pruefen) pruefen(f, datei, g);
    }
}

class RasterClassics : public pvtest::WriterTest {
protected:
    void SetUp() override {
        WriterTest::SetUp();
        if (!pvtool::Vorhanden(kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    }
    // The image written by a writer, as ImageMagick and one of our readers see it.
    // The judge is ImageMagick, or the netpbm tool `richter` that turns the
    // file into a portable map.
    void Rundreise(Bildrec* quelle, const std::string& name, const std::function<bool(const FSSpec&)>& schreiben,
                   const Leser& leser, const char* richter = nullptr) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(schreiben(Spec(name)));
        pvtest::Rgbabild erwartet;
        erwartet.breite = quelle->Bildbreite, erwartet.hoehe = quelle->Bildhoehe;
        erwartet.rgba = pvtest::Rgbapixel(quelle);
        fs::path geurteilt = Pfad(name);
        if (richter) {
            geurteilt = ordner_.Path() / (name + ".pnm");
            ASSERT_TRUE(Werkzeug({richter}, Pfad(name), geurteilt));
        }
        EXPECT_EQ(pvtest::Abweichung(pvtest::ImageMagickRgba(geurteilt, ordner_.Path()), erwartet), 0);
        Gelesen g(pvtool::Lesen(Pfad(name)), leser);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(pvtest::Abweichung(g.Bild(), erwartet), 0);
    }
    Bildrec* Farbbild(SInt32 breite, SInt32 hoehe) {
        return Behalten(pvtest::Testbild(breite, hoehe, 32, [](SInt32 x, SInt32 y) {
            return UInt32((x * 53 + y) & 255) << 16 | UInt32((x * 11) & 255) << 8 | UInt32((y * 90 + x) & 255);
        }));
    }
    Bildrec* Indexbild(SInt32 breite, SInt32 hoehe, SInt16 tiefe) {
        return Behalten(pvtest::Testbild(breite, hoehe, tiefe,
                                         [tiefe](SInt32 x, SInt32 y) { return UInt32(x * 3 + y) % (1u << tiefe); },
                                         true));
    }
    pvtest::TempDir ordner_;
};

TEST_F(RasterClassics, SunFilesOfImageMagickAndNetpbmDecodeLikeImageMagick) {
    Werkzeugfaelle(ordner_.Path(),
                   {{"rgb.ras", {"convert"}},
                    {"palette.ras", {"convert", "-type", "palette"}},
                    {"mono.ras", {"convert", "-monochrome"}},
                    {"std.ras", {"/usr/bin/pnmtorast", "-standard"}},
                    {"rle.ras", {"/usr/bin/pnmtorast", "-rle"}}},
                   Sunlesen);
    // Greys and bitmaps run-length coded by netpbm, rows of odd length.
    const fs::path pgm = ordner_.Path() / "g.pgm", pbm = ordner_.Path() / "b.pbm";
    pvtool::Schreiben(ordner_.Path() / "q.ppm", Testppm(33, 6));
    ASSERT_TRUE(pvtool::Ausfuehren({kConvert, (ordner_.Path() / "q.ppm").string(), "-colorspace", "gray", pgm.string()}));
    ASSERT_TRUE(pvtool::Ausfuehren({kConvert, (ordner_.Path() / "q.ppm").string(), "-monochrome", pbm.string()}));
    for (const fs::path& q : {pgm, pbm}) {
        if (!pvtool::Vorhanden("/usr/bin/pnmtorast")) break;
        const fs::path ziel = ordner_.Path() / (q.stem().string() + "-rle.ras");
        ASSERT_TRUE(Werkzeug({"/usr/bin/pnmtorast", "-rle"}, q, ziel));
        // netpbm judges: ImageMagick misreads run-length grey rows of odd width.
        const fs::path zurueck = ordner_.Path() / (q.stem().string() + "-rle.pnm");
        ASSERT_TRUE(Werkzeug({"/usr/bin/rasttopnm"}, ziel, zurueck));
        Gelesen g(pvtool::Lesen(ziel), Sunlesen);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(pvtest::Abweichung(g.Bild(), pvtest::ImageMagickRgba(zurueck, ordner_.Path())), 0) << ziel;
    }
}

TEST_F(RasterClassics, SunWriterRoundTrips) {
    for (SInt16 tiefe : {1, 2, 4, 8}) {
        Bildrec* b = Indexbild(tiefe == 4 ? 5 : 21, 6, tiefe);
        Rundreise(b, "i" + std::to_string(tiefe) + ".ras", [b](const FSSpec& z) {
            return bool(Suneinpacken(b, b->Bildgworld, b->Bildbreite, b->Bildhoehe, z, 1, nullptr));
        }, Sunlesen);
    }
    Bildrec* farbe = Farbbild(3, 4);
    Rundreise(farbe, "c.ras", [farbe](const FSSpec& z) {
        return bool(Suneinpacken(farbe, farbe->Bildgworld, 3, 4, z, 1, nullptr));
    }, Sunlesen);
    // Header and row layout: 4 bits 5 wide become 8 bits, rows of 6 bytes,
    // a map of 768 bytes; 32 bits 3 wide become 24 bits, rows of 10 bytes.
    const Bytes vier = pvtool::Lesen(Pfad("i4.ras"));
    ASSERT_GE(vier.size(), 32u);
    EXPECT_EQ(vier[15], 8);
    EXPECT_EQ(vier[7], 5);
    EXPECT_EQ(vier.size(), 32u + 768 + 6 * 6);
    EXPECT_EQ(pvtool::Lesen(Pfad("c.ras")).size(), 32u + 10 * 4);
}

TEST(SunRules, DamagedAndUnusualHeaders) {
    auto kopf = [](UInt32 breite, UInt32 hoehe, UInt32 tiefe, UInt32 laenge, UInt32 typ, UInt32 karte) {
        Bytes b;
        for (UInt32 w : {0x59A66A95u, breite, hoehe, tiefe, laenge, typ, karte ? 1u : 0u, karte}) {
            for (int s = 24; s >= 0; s -= 8) b.push_back(UInt8(w >> s));
        }
        return b;
    };
    // Small pictures make small files: only a cut header is refused.
    Bytes klein = kopf(4, 4, 8, 16, 1, 0);
    EXPECT_FALSE(Gelesen(klein, Sunlesen).ok);
    klein.resize(48, 7);
    EXPECT_TRUE(Gelesen(klein, Sunlesen).ok);
    // A map longer than the file: entries only as far as the data goes, no pixels.
    Bytes lang = kopf(4, 4, 8, 16, 1, 0x7FFFFFF0u);
    lang.resize(200, 9);
    Gelesen g(lang, Sunlesen);
    ASSERT_TRUE(g.ok);
    // A map of 6 bytes sets entries 0 and 1.
    Bytes sechs = kopf(2, 1, 8, 2, 1, 6);
    sechs.insert(sechs.end(), {10, 20, 30, 40, 50, 60, 0, 1});
    sechs.resize(120, 0);
    Gelesen s(sechs, Sunlesen);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.bild->Bildpalette[1].red >> 8, 20);
    EXPECT_EQ(s.bild->Bildpalette[1].blue >> 8, 60);
    // Byte-encoded 8 bits: 128 0 is one 128, 128 2 7 three 7s.
    Bytes rle = kopf(4, 1, 8, 5, 2, 0);
    rle.insert(rle.end(), {128, 0, 128, 2, 7});
    rle.resize(120, 0);
    Gelesen r(rle, Sunlesen);
    ASSERT_TRUE(r.ok);
    std::vector<int> werte;
    pvtest::Bildpunktedurchgehen(r.bild, [&](SInt32, SInt32, const pvtest::Bildpunkt& p) { werte.push_back(p.index); });
    EXPECT_EQ(werte, (std::vector<int>{128, 7, 7, 7}));
    // An unknown type whose length does not fit: a black picture and message 47.
    pvtest::Messages meldungen;
    Bytes fremd = kopf(4, 1, 8, 99, 4, 0);
    fremd.resize(120, 5);
    Gelesen f(fremd, Sunlesen);
    EXPECT_TRUE(f.ok);
    EXPECT_NE(meldungen.Text().find(pvtest::Message(47, "")), std::string::npos);
}

TEST_F(RasterClassics, PcxFilesOfImageMagickAndNetpbmDecodeLikeImageMagick) {
    Werkzeugfaelle(ordner_.Path(),
                   {{"rgb.pcx", {"convert"}},
                    {"palette.pcx", {"convert", "-type", "palette"}},
                    {"mono.pcx", {"convert", "-monochrome"}},
                    {"sixteen.pcx", {"convert", "-colors", "16"}},
                    {"np24.pcx", {"/usr/bin/ppmtopcx", "-24bit"}},
                    {"np8.pcx", {"/usr/bin/ppmtopcx", "-8bit"}}},
                   Pcxlesen);
    // Four planes of one bit, as netpbm writes 16 colours.
    const fs::path q = ordner_.Path() / "q16.ppm", ziel = ordner_.Path() / "planes.pcx";
    pvtool::Schreiben(ordner_.Path() / "q.ppm", Testppm(45, 11));
    ASSERT_TRUE(pvtool::Ausfuehren({kConvert, (ordner_.Path() / "q.ppm").string(), "-colors", "16", q.string()}));
    if (!pvtool::Vorhanden("/usr/bin/ppmtopcx")) return;
    ASSERT_TRUE(Werkzeug({"/usr/bin/ppmtopcx", "-planes", "4"}, q, ziel));
    const Bytes datei = pvtool::Lesen(ziel);
    ASSERT_EQ(datei[65], 4);
    Gelesen g(datei, Pcxlesen);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Bildtiefe, 4);
    EXPECT_EQ(pvtest::Abweichung(g.Bild(), pvtest::ImageMagickRgba(q, ordner_.Path())), 0);
}

TEST_F(RasterClassics, PcxWriterRoundTrips) {
    for (SInt16 tiefe : {1, 2, 4, 8}) {
        Bildrec* b = Indexbild(19, 5, tiefe);
        // netpbm judges 1-bit files by their palette, as the format says (ImageMagick ignores it).
        Rundreise(b, "i" + std::to_string(tiefe) + ".pcx", [b](const FSSpec& z) {
            return bool(Pcxeinpacken(b, b->Bildgworld, b->Bildbreite, b->Bildhoehe, z, 1, nullptr));
        }, Pcxlesen, tiefe == 1 ? "/usr/bin/pcxtoppm" : nullptr);
    }
    Bildrec* farbe = Farbbild(27, 5);
    Rundreise(farbe, "c.pcx", [farbe](const FSSpec& z) {
        return bool(Pcxeinpacken(farbe, farbe->Bildgworld, 27, 5, z, 1, nullptr));
    }, Pcxlesen);
}

TEST(PcxRules, ShortFilesAndRunsAcrossRows) {
    // An 8-bit file shorter than its palette: grey ramp, no read before the data.
    Bytes kurz(128, 0);
    kurz[0] = 10, kurz[1] = 5, kurz[2] = 1, kurz[3] = 8, kurz[8] = 1, kurz[65] = 1, kurz[66] = 2;
    kurz.insert(kurz.end(), {0xC4, 9});  // one run of 4 across both rows
    Gelesen g(kurz, Pcxlesen);
    ASSERT_TRUE(g.ok);
    std::vector<int> werte;
    pvtest::Bildpunktedurchgehen(g.bild, [&](SInt32, SInt32, const pvtest::Bildpunkt& p) { werte.push_back(p.rot); });
    EXPECT_EQ(werte, (std::vector<int>{9, 9}));
    EXPECT_EQ(g.bild->Bildhoehe, 1);
    kurz[10] = 1;  // two rows: the run goes on into the second
    Gelesen zwei(kurz, Pcxlesen);
    ASSERT_TRUE(zwei.ok);
    werte.clear();
    pvtest::Bildpunktedurchgehen(zwei.bild, [&](SInt32, SInt32, const pvtest::Bildpunkt& p) { werte.push_back(p.index); });
    EXPECT_EQ(werte, (std::vector<int>{9, 9, 9, 9}));
    kurz[1] = 4;  // version 4 is not PCX
    EXPECT_FALSE(Gelesen(kurz, Pcxlesen).ok);
}

TEST_F(RasterClassics, DcxPagesOfImageMagickOpenOneAfterTheOther) {
    const fs::path a = ordner_.Path() / "a.ppm", b = ordner_.Path() / "b.ppm", dcx = ordner_.Path() / "x.dcx";
    pvtool::Schreiben(a, Testppm(30, 8));
    pvtool::Schreiben(b, Testppm(17, 5));
    ASSERT_TRUE(pvtool::Ausfuehren({kConvert, a.string(), b.string(), dcx.string()}));
    const Bytes datei = pvtool::Lesen(dcx);
    Seitenzaehlerrec seite;
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(n);
        Gelesen g(datei, [&seite](Bildrec* bild, Ptr p, SInt32 l) {
            bool abgebrochen = false;
            return bool(Dcxauspacken(bild, p, l, 1, nullptr, &seite, abgebrochen));
        });
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Seitenanzahl, 2);
        EXPECT_EQ(g.bild->Seitenindex, n);
        EXPECT_EQ(g.bild->Formatcode, FourCC("DCXx"));
        EXPECT_EQ(pvtest::Abweichung(g.Bild(), pvtest::ImageMagickRgba(n ? b : a, ordner_.Path())), 0);
    }
    Bytes kaputt = datei;
    kaputt[8] ^= 0xFF;  // the second offset points elsewhere
    EXPECT_FALSE(Gelesen(kaputt, [](Bildrec* bild, Ptr p, SInt32 l) {
                     bool abgebrochen = false;
                     return bool(Dcxauspacken(bild, p, l, 1, nullptr, nullptr, abgebrochen));
                 }).ok);
}

TEST_F(RasterClassics, MacPaintOfNetpbmOpensAndOursIsReadByNetpbm) {
    if (!pvtool::Vorhanden("/usr/bin/pbmtomacp") || !pvtool::Vorhanden("/usr/bin/macptopbm"))
        GTEST_SKIP() << "netpbm is not installed";
    Bytes pbm = Text("P4\n576 720\n");
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 72; ++x) pbm.push_back(UInt8(y < 300 ? ((x * 7 + y) % 5 ? 0 : 0xA5) : (y * 3 + x) & 255));
    const fs::path quelle = ordner_.Path() / "q.pbm", mac = ordner_.Path() / "q.mac";
    pvtool::Schreiben(quelle, pbm);
    ASSERT_TRUE(Werkzeug({"/usr/bin/pbmtomacp"}, quelle, mac));
    Bytes datei = pvtool::Lesen(mac);
    Gelesen g(datei, Macpaintlesen);
    ASSERT_TRUE(g.ok);
    const pvtest::Rgbabild erwartet = pvtest::ImageMagickRgba(quelle, ordner_.Path());
    EXPECT_EQ(pvtest::Abweichung(g.Bild(), erwartet), 0);
    // Trailing bytes: taken by the file type only.
    datei.push_back(0);
    EXPECT_FALSE(Gelesen(datei, Macpaintlesen).ok);
    EXPECT_TRUE(Gelesen(datei, [](Bildrec* b, Ptr p, SInt32 n) {
                    return bool(Macpaintauspacken(b, p, n, FourCC("PNTG"), 1, nullptr));
                }).ok);
    // Ours, read back by netpbm.
    Rundreise(g.bild, "ours.mac", [&g](const FSSpec& z) {
        return bool(Macpainteinpacken(g.bild->Bildgworld, z, 1, nullptr));
    }, Macpaintlesen, "/usr/bin/macptopbm");
}

TEST_F(RasterClassics, CalsOfImageMagickOpensWithItsHeader) {
    const fs::path quelle = ordner_.Path() / "q.pbm", cals = ordner_.Path() / "q.cal";
    pvtool::Schreiben(ordner_.Path() / "q.ppm", Testppm(203, 61));
    ASSERT_TRUE(pvtool::Ausfuehren({kConvert, (ordner_.Path() / "q.ppm").string(), "-monochrome", quelle.string()}));
    ASSERT_TRUE(pvtool::Ausfuehren({kConvert, quelle.string(), "-density", "200", "cals:" + cals.string()}));
    Bytes datei = pvtool::Lesen(cals);
    Gelesen g(datei, Calslesen);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Formatcode, FourCC("CALS"));
    EXPECT_EQ(pvtest::Abweichung(g.Bild(), pvtest::ImageMagickRgba(quelle, ordner_.Path())), 0);
    EXPECT_NE(pvtest::Kommentar(g.bild).find("rpelcnt: 000203,000061"), std::string::npos);
    EXPECT_EQ(g.bild->Aufloesungx, 200);
    // rpelcnt without a height: not opened; a file cut inside its picture opens.
    const std::size_t rpel = std::string(datei.begin(), datei.end()).find("rpelcnt: 000203,000061");
    ASSERT_NE(rpel, std::string::npos);
    Bytes ohnehoehe = datei;
    std::memcpy(&ohnehoehe[rpel], "rpelcnt: 000203        ", 22);
    EXPECT_FALSE(Gelesen(ohnehoehe, Calslesen).ok);
    pvtest::Messages meldungen;
    datei.resize(2048 + 40);
    EXPECT_TRUE(Gelesen(datei, Calslesen).ok);
    datei.resize(1500);  // the header whole, no picture data
    EXPECT_TRUE(Gelesen(datei, Calslesen).ok);
    datei.resize(1000);  // rpelcnt is cut off
    EXPECT_FALSE(Gelesen(datei, Calslesen).ok);
}

TEST(RefusedFormats, RecognisedFilesAreNamedAndNeverRead) {
    pvtest::Messages meldungen;
    const Str255 lwf("picture.lwf"), anders("picture.bin"), ldf("page.ldf");
    Bytes wv = Text("WV and more");
    pvtest::Dateiblock block(wv);
    EXPECT_FALSE(Lwfauspacken(nullptr, block.block, block.laenge, anders, 1, nullptr));
    EXPECT_NE(meldungen.Text().find(pvtest::Message(268, "picture.bin")), std::string::npos);
    Bytes ii = Text("II*\0rest");
    pvtest::Dateiblock ldfblock(ii);
    EXPECT_FALSE(Ldfauspacken(nullptr, ldfblock.block, ldfblock.laenge, anders, 1, nullptr));
    EXPECT_FALSE(Aolartauspacken(nullptr, block.block, block.laenge, lwf, 1));
    EXPECT_FALSE(Poi_auspacken(nullptr, block.block, block.laenge));
    EXPECT_FALSE(Lwfeinpacken());
}

TEST(TextSearch, FindsStopsAtBinaryAndKeepsToItsBounds) {
    const std::string text = "abc\tdef\x08xyz";
    const UInt8* d = reinterpret_cast<const UInt8*>(text.data());
    const SInt32 n = SInt32(text.size());
    struct Fall {
        const char* muster;
        SInt32 start, grenze;
        bool binaer, gefunden;
        SInt32 ende;
    };
    const Fall faelle[] = {
        {"def", 0, 100, true, true, 4},    // a tab does not stop the search
        {"xyz", 0, 100, true, false, n},   // byte 8 stops it at the length
        {"xyz", 0, 100, false, true, 8},
        {"", 5, 100, true, true, 5},
        {"def", 2, 1, false, false, 3},    // a limit below the start tries the start only
        {"yzq", 9, 100, false, false, 9},  // would run past the end
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.muster) + " from " + std::to_string(f.start));
        SInt32 pos = f.start;
        EXPECT_EQ(bool(Searchstr(Str255(f.muster), d, n, pos, f.grenze, f.binaer)), f.gefunden);
        EXPECT_EQ(pos, f.ende);
    }
}

}  // namespace

namespace {

// Every settings record comes back after each test: what the readers and
// dialogs store (the recent files, the dialogs' places) stays out of the
// suites that run later.
class RasterSeeds : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;
};

// Every reader here opens its seed files through the open routine by
// content, under a name that says nothing about the format.
TEST_F(RasterSeeds, OpenThroughTheOpenRoutineByContent) {
    struct Zeile {
        const char* datei;  // below fuzz/corpus
        OSType code;
    };
    const Zeile zeilen[] = {
        {"pnm/p6.ppm", FourCC(".PPM")},        {"pnm/p5-16.pgm", FourCC(".PGM")},
        {"pnm/p1.pbm", FourCC(".PBM")},        {"pam/rgba.pam", FourCC(".PAM")},
        {"pam/bw.pam", FourCC(".PAM")},        {"pfm/colour.pfm", FourCC(".PFM")},
        {"facesaver/portrait.fs", FourCC("FaSa")}, {"sunraster/rle.ras", FourCC("SUNn")},
        {"macpaint/page.mac", FourCC("PNTG")}, {"pcx/planes.pcx", FourCC("PCXx")},
        {"dcx/two.dcx", FourCC("DCXx")},       {"cals/circle.cal", FourCC("CALS")},
    };
    pvtest::FileSandbox box;
    const fs::path korpus = fs::path(PV_FIXTURES_DIR) / ".." / ".." / "fuzz" / "corpus";
    for (const Zeile& z : zeilen) {
        SCOPED_TRACE(z.datei);
        const std::string pfad = box.Path("picture.dat");
        pvtool::Schreiben(pfad, pvtool::Lesen(korpus / z.datei));
        pvtest::Geoeffnet o = pvtest::Stilloeffnen(pfad);
        EXPECT_TRUE(o.ok) << o.meldungen;
        if (o.bild) {
            EXPECT_EQ(o.bild->Formatcode, z.code);
            Fensterinhaltloeschen(o.bild);
        }
    }
}

}  // namespace
