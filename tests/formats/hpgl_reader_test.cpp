// HP-GL plots: the command stream (PCL and PJL wrapping, rasters), the image
// frame and depth, pens, polygons, pages, damaged input, plots of the
// plotting tools compared with an independent renderer, and our own saved
// plots read back.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "support/rgb_raster.h"
#include "support/writer_fixture.h"
#include "bridges/PrvGWorld.h"
#include "formats/vector/HpglReader.h"
#include "formats/vector/HpglWriter.h"
#include "formats/vector/VectorReaders.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

using Bytes = std::vector<UInt8>;

Bytes Daten(const std::string& s) { return Bytes(s.begin(), s.end()); }

struct Plot {
    Bildrec* bild = nullptr;
    bool ok = false;
    Plot() = default;
    Plot(const Plot&) = delete;
    ~Plot() { Fensterinhaltloeschen(bild); }
    pvtest::Raster Pixel() const { return pvtest::Auslesen(bild); }
};

void Lesen(Plot& p, Bytes d, const char* name = "plot.plt", bool probe = false, Seitenanforderung* seite = nullptr,
           SInt32 modus = 1) {
    Initbildptr(p.bild);
    p.ok = Hpglauspacken(p.bild, reinterpret_cast<Ptr>(d.data()), SInt32(d.size()), modus, Str255(name), probe,
                         nullptr, seite);
}

// Count of pixels darker than mid grey in the rectangle (right and bottom
// excluded) and overall.
int Dunkel(const pvtest::Raster& r, int l, int t, int rechts, int unten) {
    int n = 0;
    for (int y = std::max(t, 0); y < std::min(unten, r.hoehe); ++y)
        for (int x = std::max(l, 0); x < std::min(rechts, r.breite); ++x) {
            const UInt8* p = &r.rgb[3 * (std::size_t(y) * r.breite + x)];
            if (p[0] + p[1] + p[2] < 3 * 128) ++n;
        }
    return n;
}
int Dunkel(const pvtest::Raster& r) { return Dunkel(r, 0, 0, r.breite, r.hoehe); }

const UInt8* Bei(const pvtest::Raster& r, int x, int y) { return &r.rgb[3 * (std::size_t(y) * r.breite + x)]; }

TEST(HpglStream, CommandsParametersAndWrapping) {
    using namespace pv::hpgl;
    struct Fall {
        std::string text;
        std::vector<std::string> befehle;  // code and parameter bytes
    };
    const Fall faelle[] = {
        {"IN;SP1;PA100,100;PD200,200;", {"IN:", "SP:1", "PA:100,100", "PD:200,200"}},
        {"PUPA0,0", {"PU:", "PA:0,0"}},
        {"PA10,10PD20,20PU30,30;SP2", {"PA:10,10PD20,20PU30,30", "SP:2"}},
        {"LBABC\x03;DT*;LBA;B*;SP1", {"LB:ABC", "DT:*", "LB:A;B", "SP:1"}},
        {"IN\r\nSP 3\r\n", {"IN:", "SP: 3"}},
        {"\x1b" "E\x1b%-12345X@PJL JOB\r\n@PJL ENTER LANGUAGE=HPGL2\r\n\x1b%1BIN;SP1;", {"IN:", "SP:1"}},
        {"BEGMF junk ENDMF IN;", {"IN:"}},
        {"in;sp1;", {"IN:", "SP:1"}},
    };
    for (const Fall& f : faelle) {
        Hpglzustandrec z;
        z.datenlaenge = SInt32(f.text.size());
        const auto* d = reinterpret_cast<const UInt8*>(f.text.data());
        SInt32 pos = 0;
        bool abgebrochen = false;
        std::vector<std::string> gelesen;
        while (pos < z.datenlaenge) {
            Hpglbefehllesen(z, d, pos, false, abgebrochen);
            if (z.befehl == Hpglcode('D', 'T')) z.labelende = z.parameteranfang < z.parameterende ? d[z.parameteranfang] : 3;
            if (z.befehl == 0) continue;
            gelesen.push_back(std::string{char(z.befehl >> 8), char(z.befehl & 255), ':'} +
                              std::string(f.text, std::size_t(z.parameteranfang),
                                          std::size_t(z.parameterende - z.parameteranfang)));
        }
        EXPECT_EQ(gelesen, f.befehle) << f.text;
    }

    // Numbers: separators, signs, reals; a number text of any length ends.
    const std::string zahlen = "PA10 , -20.5,+5," + std::string(5000, '7') + ";";
    Hpglzustandrec z;
    z.datenlaenge = SInt32(zahlen.size());
    SInt32 pos = 0;
    bool abgebrochen = false, f = false;
    const auto* d = reinterpret_cast<const UInt8*>(zahlen.data());
    Hpglbefehllesen(z, d, pos, false, abgebrochen);
    EXPECT_EQ(Hpglzahllesen(z, d, f), 10);
    EXPECT_EQ(Hpglzahllesen(z, d, f), -20.5);
    EXPECT_EQ(Hpglzahllesen(z, d, f), 5);
    EXPECT_EQ(Hpglzahllesen(z, d, f), 2147483647.0);
    EXPECT_TRUE(f);
    Hpglzahllesen(z, d, f);
    EXPECT_FALSE(f);

    // Encoded numbers, base 64 and 32: 0, 1 and -1 and a larger value.
    const UInt8 pe[] = {191, 192, 193, 63 + 20, 191 + 3, 95 + 2, 63 + 1, 95 + 1};
    SInt32 p = 0;
    EXPECT_EQ(Pezahllesen(pe, 8, p, true), 0);
    EXPECT_EQ(Pezahllesen(pe, 8, p, true), 0);  // 1: -0
    EXPECT_EQ(Pezahllesen(pe, 8, p, true), 1);
    EXPECT_EQ(Pezahllesen(pe, 8, p, true), (20 + 3 * 64) >> 1);
    EXPECT_EQ(Pezahllesen(pe, 8, p, false), 1);
    EXPECT_EQ(Pezahllesen(pe, 8, p, false), -16);
}

TEST(HpglReader, FrameRecognitionAndExtension) {
    Plot p;
    Lesen(p, Daten("IN;SP1;PA100,100;PD200,200;"));
    ASSERT_TRUE(p.ok);
    // 10 pixels of drawing: at least 32, then two pixels of margin a side.
    EXPECT_EQ(p.bild->Bildbreite, 36);
    EXPECT_EQ(p.bild->Bildhoehe, 36);
    EXPECT_EQ(p.bild->Bildtiefe, 1);
    EXPECT_EQ(p.bild->Formatcode, FourCC("HPGL"));
    EXPECT_EQ(p.bild->Aufloesungx, 102);
    EXPECT_EQ(p.bild->Formatname.str(), "HP-GL");
    const pvtest::Raster r = p.Pixel();
    EXPECT_GT(Dunkel(r, 2, 2, 13, 13), 8);  // the diagonal from the bottom left
    EXPECT_EQ(Dunkel(r, 14, 0, 36, 36), 0);

    struct Fall {
        const char* text;
        const char* name;
        bool probe;
        bool ok;
        SInt32 breite, hoehe;
    };
    const Fall faelle[] = {
        {"Hello world, this is text.", "a.plt", false, false, 0, 0},
        {"", "a.plt", false, false, 0, 0},
        {";;;\r\n  ", "a.plt", false, false, 0, 0},
        {"IN;SP1;PD0,0,100,100;", "b.HPGL", true, true, 36, 36},
        {"IN;SP1;PD0,0,100,100;", "c.plt", true, true, 36, 36},
        {"IN;SP1;PD0,0,100,100;", "d.txt", true, false, 0, 0},
        {"IN;", "e.hgl", false, true, 36, 36},  // nothing drawn
        {"SP1;PD0,0,200000,100000;", "f.plt", false, true, 8004, 4004},
        {"SP1;PD0,0,1000,300000;", "g.plt", false, true, 36, 8004},
    };
    for (const Fall& f : faelle) {
        Plot q;
        Lesen(q, Daten(f.text), f.name, f.probe);
        EXPECT_EQ(q.ok, f.ok) << f.text << " " << f.name;
        if (!q.ok || !f.ok) continue;
        EXPECT_EQ(q.bild->Bildbreite, f.breite) << f.text;
        EXPECT_EQ(q.bild->Bildhoehe, f.hoehe) << f.text;
    }
    // Negative plot extents are cut at 0 unless illegal values are kept.
    for (SInt32 weglassen : {1, 0}) {
        pv::prefs::SettingsOverride illegal([weglassen](Parameterrec& e) { e.Openhpglignoreillegalvalues = weglassen; });
        Plot n;
        Lesen(n, Daten("SP1;PA-1000,-1000;PD1000,1000;"));
        ASSERT_TRUE(n.ok);
        EXPECT_EQ(n.bild->Bildbreite, weglassen ? 104 : 204);
    }
}

TEST(HpglReader, PensColoursAndWidths) {
    // Pen 1 without a table: the setting's 0.25 mm, one pixel at 102 dpi;
    // PW0.7 on pen 1 makes it three.
    Plot duenn, dick;
    Lesen(duenn, Daten("SP1;PA0,500;PD1000,500;"));
    Lesen(dick, Daten("PW0.7,1;SP1;PA0,500;PD1000,500;"));
    ASSERT_TRUE(duenn.ok && dick.ok);
    EXPECT_EQ(Dunkel(duenn.Pixel(), 50, 0, 51, 40), 1);
    EXPECT_EQ(Dunkel(dick.Pixel(), 50, 0, 51, 40), 3);

    // Table colours: white, red and blue make a 32-bit image; pens past the
    // table draw black.
    Plot farbig;
    Lesen(farbig, Daten("NP4;PC1,255,0,0;PC2,0,0,255;SP1;PA0,0;PD1000,0;SP2;PA0,500;PD1000,500;SP9;PA0,1000;PD1000,1000;"));
    ASSERT_TRUE(farbig.ok);
    EXPECT_EQ(farbig.bild->Bildtiefe, 32);
    const pvtest::Raster r = farbig.Pixel();
    const int unten = r.hoehe - 3, mitte = unten - 50, oben = 2;
    EXPECT_EQ(std::vector<UInt8>(Bei(r, 50, unten), Bei(r, 50, unten) + 3), (std::vector<UInt8>{255, 0, 0}));
    EXPECT_EQ(std::vector<UInt8>(Bei(r, 50, mitte), Bei(r, 50, mitte) + 3), (std::vector<UInt8>{0, 0, 255}));
    EXPECT_EQ(std::vector<UInt8>(Bei(r, 50, oben), Bei(r, 50, oben) + 3), (std::vector<UInt8>{0, 0, 0}));

    // Pen numbers far past any table never reach outside it.
    Plot gross;
    Lesen(gross, Daten("NP99999;PC32766,1,2,3;PC70000,1,2,3;SP32767;PW2,32767;PW1,99999;PD0,0,100,100;NP-5;SP3;PD0,0;"));
    EXPECT_TRUE(gross.ok);
}

TEST(HpglReader, PolygonsRectanglesAndArcs) {
    // A square with a square hole, filled.
    Plot loch;
    Lesen(loch, Daten("SP1;PA0,0;PM0;PD0,0,1000,0,1000,1000,0,1000,0,0;PM1;PU250,250;PD750,250,750,750,250,750,"
                      "250,250;PM2;FP;"));
    ASSERT_TRUE(loch.ok);
    const pvtest::Raster l = loch.Pixel();
    EXPECT_EQ(l.breite, 104);
    EXPECT_GT(Dunkel(l, 5, 5, 20, 20), 200);       // the ring
    EXPECT_EQ(Dunkel(l, 40, 40, 60, 60), 0);       // the hole
    // EP edges the outline as plotted, nothing filled.
    Plot rand;
    Lesen(rand, Daten("SP1;PA0,0;PM0;PD0,0,1000,0,1000,1000,0,1000,0,0;PM2;EP;"));
    ASSERT_TRUE(rand.ok);
    EXPECT_GT(Dunkel(rand.Pixel(), 0, 50, 104, 51), 1);
    EXPECT_EQ(Dunkel(rand.Pixel(), 10, 10, 90, 90), 0);

    // RA paints, EA frames, pen 0 draws nothing; the frame holds both
    // corners.
    Plot recht;
    Lesen(recht, Daten("SP1;PA100,100;RA500,500;PA600,100;EA1000,500;SP0;PA100,600;RA1000,1000;"));
    ASSERT_TRUE(recht.ok);
    const pvtest::Raster q = recht.Pixel();
    EXPECT_EQ(q.breite, 94);
    EXPECT_GT(Dunkel(q, 5, 55, 40, 90), 1000);  // filled (y grows downwards)
    EXPECT_EQ(Dunkel(q, 60, 60, 85, 85), 0);    // framed only
    EXPECT_EQ(Dunkel(q, 5, 0, 90, 40), 0);      // pen 0

    // A full circle and a quarter arc, clockwise, with the pen at its end.
    Plot bogen;
    Lesen(bogen, Daten("SP1;PA1000,500;PD;AA500,500,360;PU1000,500;PD;AA500,500,-90;PD500,0;"));
    ASSERT_TRUE(bogen.ok);
    const pvtest::Raster b = bogen.Pixel();
    EXPECT_GT(Dunkel(b, 0, 50, 6, 56), 0);     // the circle's left point
    EXPECT_GT(Dunkel(b, 50, 96, 56, 106), 0);  // its bottom
}

TEST(HpglReader, LabelsDrawInk) {
    Plot gerade, gedreht, mitte;
    Lesen(gerade, Daten("SP1;PA0,0;PD;PU100,500;LBHello\x03;PU2000,2000;PD;"));
    Lesen(gedreht, Daten("SP1;PA0,0;PD;PU;DI0,1;PA1000,500;LBHello\x03;PU2000,2000;PD;"));
    Lesen(mitte, Daten("SP1;PA0,0;PD;PU;LO5;PA1000,1000;LBHello\x03;PU2000,2000;PD;"));
    ASSERT_TRUE(gerade.ok && gedreht.ok && mitte.ok);
    const pvtest::Raster g = gerade.Pixel(), d = gedreht.Pixel(), m = mitte.Pixel();
    // The text runs right of the pen, on its baseline (row 152).
    EXPECT_GT(Dunkel(g, 12, 130, 80, 153), 20);
    EXPECT_EQ(Dunkel(g, 0, 155, 200, 200), 0);  // nothing below the baseline
    // Turned a quarter, it runs upwards from the pen at column 102.
    EXPECT_GT(Dunkel(d, 80, 80, 103, 152), 20);
    // Centred on the pen (column 102, row 102).
    EXPECT_GT(Dunkel(m, 70, 90, 102, 115), 10);
    EXPECT_GT(Dunkel(m, 102, 90, 135, 115), 10);
}

TEST(HpglReader, PagesAndWrapping) {
    // Two pages: a horizontal line, then a vertical one.
    const std::string plot = "IN;SP1;PA0,0;PD1000,0;PG;SP1;PA0,0;PD0,1000;PG;";
    pv::prefs::SettingsOverride fragen([](Parameterrec& e) { e.Opentiffmultipagekind = 0; });
    Seitenanforderung seite{};
    seite.seite = 1;
    Plot zweite;
    Lesen(zweite, Daten(plot), "p.plt", false, &seite, 0);
    ASSERT_TRUE(zweite.ok);
    EXPECT_EQ(zweite.bild->Seitenanzahl, 2);
    EXPECT_EQ(zweite.bild->Seitenindex, 1);
    const pvtest::Raster z = zweite.Pixel();
    EXPECT_GT(Dunkel(z, 1, 0, 2, z.hoehe), 90);  // one-pixel pens sit a pixel up and left
    EXPECT_LT(Dunkel(z, 0, z.hoehe - 3, z.breite, z.hoehe - 2), 3);

    // Without a request the first page; the same plot inside a PCL job
    // with a PJL header gives the same pixels.
    Plot erste, verpackt;
    Lesen(erste, Daten(plot));
    Lesen(verpackt, Daten("\x1b" "E\x1b%-12345X@PJL JOB NAME=\"x\"\r\n@PJL ENTER LANGUAGE=PCL\r\n\x1b" "E\x1b&l0O"
                          "\x1b%1B" + plot + "\x1b%0A\x1b" "E\x1b%-12345X@PJL EOJ\r\n\x1b%-12345X"));
    ASSERT_TRUE(erste.ok && verpackt.ok);
    EXPECT_EQ(pvtest::Groesstabweichung(erste.Pixel(), verpackt.Pixel()), 0);
    EXPECT_GT(Dunkel(erste.Pixel(), 0, erste.bild->Bildhoehe - 3, 104, erste.bild->Bildhoehe - 2), 90);

    // 150 pages: the first 100 are offered; the last of them draws.
    std::string viele = "IN;";
    for (int i = 0; i < 150; ++i) viele += "SP1;PA0,0;PD" + std::to_string(100 * (i + 1)) + ",0;PG;";
    pv::prefs::SettingsOverride letzte([](Parameterrec& e) { e.Opentiffmultipagekind = 3; });
    Plot lang;
    Lesen(lang, Daten(viele), "v.plt", false, &seite, 0);
    ASSERT_TRUE(lang.ok);
    EXPECT_EQ(lang.bild->Bildbreite, 1504);
    EXPECT_GT(Dunkel(lang.Pixel(), 900, 0, 1000, lang.bild->Bildhoehe), 90);
    EXPECT_EQ(Dunkel(lang.Pixel(), 1010, 0, 1504, lang.bild->Bildhoehe), 0);
}

// A PCL raster: configured with the given primaries' bits, rows of the
// given bytes sent with the compression method, at 300 dpi.
std::string Raster(SInt32 breite, const std::vector<std::string>& zeilen, int methode, const std::string& konfig,
                   int aufloesung = 300) {
    std::string s = "IN;SP1;PA0,0;PD0,0;\x1b%0A";
    if (!konfig.empty()) s += "\x1b*v6W" + konfig;
    s += "\x1b*t" + std::to_string(aufloesung) + "R\x1b*r" + std::to_string(breite) + "S\x1b*r1A\x1b*b" +
         std::to_string(methode) + "M";
    for (const std::string& z : zeilen) s += "\x1b*b" + std::to_string(z.size()) + "W" + z;
    s += "\x1b*rC\x1b%0B";
    return s;
}

TEST(HpglReader, PclRasters) {
    // 300 one-bit pixels a row, 30 rows of set bits in PackBits runs, at
    // 300 dpi: placed at 101.6 / 300 of their size, set bits black.
    const std::string packbits = std::string{char(257 - 38)} + "\xff";
    Plot eins;
    Lesen(eins, Daten(Raster(300, std::vector<std::string>(30, packbits), 2, std::string("\x00\x01\x01\x00\x00", 5) + '\x00')));
    ASSERT_TRUE(eins.ok);
    EXPECT_GE(eins.bild->Bildbreite, 102);
    const pvtest::Raster r = eins.Pixel();
    EXPECT_EQ(Dunkel(r, 0, 0, 102, 10), 102 * 10);
    EXPECT_EQ(Dunkel(r, 0, 12, 102, 30), 0);  // the dot at the origin is on row 11

    // Plain rows without a configuration: one bit; a short row keeps its
    // own bytes and no more.
    Plot roh;
    Lesen(roh, Daten(Raster(16, {"\xf0\x0f", "\xff"}, 0, "", 102)));  // the second row one byte short
    ASSERT_TRUE(roh.ok);
    const pvtest::Raster w = roh.Pixel();
    EXPECT_EQ(Dunkel(w, 0, 0, 4, 1), 4);
    EXPECT_EQ(Dunkel(w, 4, 0, 12, 1), 0);
    EXPECT_EQ(Dunkel(w, 0, 1, 8, 2), 8);
    EXPECT_EQ(Dunkel(w, 8, 1, 16, 2), 0);

    // 24-bit colour rows make a 32-bit image.
    Plot bunt;
    Lesen(bunt, Daten(Raster(2, {std::string("\xff\x00\x00\x00\x00\xff", 6)}, 0,
                             std::string("\x02\x03\x08\x08\x08\x08", 6), 102)));
    ASSERT_TRUE(bunt.ok);
    EXPECT_EQ(bunt.bild->Bildtiefe, 32);
    const pvtest::Raster b = bunt.Pixel();
    EXPECT_EQ(std::vector<UInt8>(Bei(b, 0, 0), Bei(b, 0, 0) + 3), (std::vector<UInt8>{255, 0, 0}));
    EXPECT_EQ(std::vector<UInt8>(Bei(b, 1, 0), Bei(b, 1, 0) + 3), (std::vector<UInt8>{0, 0, 255}));

    // A raster without resolution is dropped.
    Plot ohne;
    Lesen(ohne, Daten(Raster(16, {"\xff\xff"}, 0, "", 0)));
    ASSERT_TRUE(ohne.ok);
    EXPECT_EQ(Dunkel(ohne.Pixel()), 1);
}

TEST(HpglReader, DamagedPlotsEnd) {
    const std::string faelle[] = {
        "IN;PE",
        "IN;PE<=\xff\xfe\x80",
        "IN;PE:",
        "IN;LBno terminator",
        "IN;DT",
        "IN;MG",
        "IN;SP1;PD0,0;\x1b",
        "IN;\x1b*",
        "IN;\x1b*b",
        "IN;\x1b*b99999999W",
        "IN;\x1b*v99W\x01",
        "IN;\x1b*r-5S\x1b*t300R\x1b*b-3W\x1b*rC",
        "IN;\x1b*r99999999S\x1b*t1R\x1b*b4W\xff\xff\xff\xff\x1b*rC",
        "IN;\x1b.",
        "IN;\x1bP",
        "IN;SP1;PM0;PD0,0;AA0,0,1e9;AA0,0,99999999;PM2;FP;",
        "IN;SP1;PM1;PM2;PM0;PM0;FP;EP;PM1;PD0,0;PM1;PD5,5;",
        "IN;SP1;IW;IW99999999,-9999999,9999999,99999999;PD0,0,100,100;",
        "IN;SP1;SD1,-1,2,3;SD1;SS;LB\xcc\x03;SD1,437;LB\x84\x03;",
    };
    // Far coordinates, huge pens, labels and circles: one plot at the
    // largest frame.
    Plot riesig;
    Lesen(riesig, Daten("IN;SP1;PD0,0;AA0,0,99999999999;AR1,1,-99999999999;CI99999999999;PW99999;SI99999,99999;"
                        "LBx\x03;DI1,1;LBy\x03;PD99999999999999999999999999,-99999999999999999999999999;RO90;"
                        "RR-99999999,99999999;ER1,1;"));
    ASSERT_TRUE(riesig.ok);
    EXPECT_EQ(riesig.bild->Bildbreite, 8004);
    pv::prefs::SettingsOverride skalieren([](Parameterrec& e) { e.Openhpglrec.defaultSwitch = 1; });
    for (const std::string& f : faelle) {
        for (const std::string& g : {f, f + ";IP;IP0,0,1,1;SC0,1e-300,0,1e-300;SC1,2,3,4,2;PD1,1;"}) {
            Plot p;
            Lesen(p, Daten(g));
            EXPECT_TRUE(p.ok) << g;
            if (p.ok) {
                EXPECT_LE(p.bild->Bildbreite, 8004);
                EXPECT_LE(p.bild->Bildhoehe, 8004);
            }
        }
    }
}

// Our picture of a plot and the independent renderer's (hp2xx with the
// given options), both cut to their ink and brought to one size by
// ImageMagick: the share of the ink pixels of each that have no ink of the
// other within two pixels (line widths and fonts differ).
std::pair<double, double> Hp2xxAbweichung(const pvtest::FileSandbox& box, const std::string& plot,
                                          std::vector<std::string> optionen) {
    const std::string ref = box.Path("ref.png"), ours = box.Path("ours.ppm");
    std::vector<std::string> args = {"/usr/bin/hp2xx", "-q", "-m", "png", "-d", "100", "-f", ref};
    args.insert(args.end(), optionen.begin(), optionen.end());
    args.push_back(plot);
    EXPECT_TRUE(pvtool::Ausfuehren(args));
    Plot p;
    Lesen(p, pvtool::Lesen(plot));
    EXPECT_TRUE(p.ok);
    if (!p.ok) return {1, 1};
    const pvtest::Raster r = p.Pixel();
    std::string ppm = "P6\n" + std::to_string(r.breite) + " " + std::to_string(r.hoehe) + "\n255\n";
    ppm.append(r.rgb.begin(), r.rgb.end());
    pvtool::Schreiben(ours, Daten(ppm));
    auto normiert = [](const std::string& datei) {
        std::string text;
        pvtool::Ausfuehren({pvtool::kConvert, datei, "-background", "white", "-flatten", "-colorspace", "gray",
                            "-trim", "+repage", "-filter", "box", "-resize", "200x200!", "-threshold", "97%",
                            "-depth", "8", "-type", "truecolor", "ppm:-"},
                           &text);
        pvtest::Raster n;
        EXPECT_TRUE(pvtest::Ppmlesen(text, n)) << datei;
        return n;
    };
    const pvtest::Raster a = normiert(ours), b = normiert(ref);
    if (a.breite != 200 || b.breite != 200) return {1, 1};
    auto ohneNachbar = [](const pvtest::Raster& x, const pvtest::Raster& y) {
        int tinte = 0, allein = 0;
        for (int j = 0; j < 200; ++j)
            for (int i = 0; i < 200; ++i) {
                if (Bei(x, i, j)[0] >= 128) continue;
                ++tinte;
                if (Dunkel(y, i - 2, j - 2, i + 3, j + 3) == 0) ++allein;
            }
        return tinte ? double(allein) / tinte : 1.0;
    };
    return {ohneNachbar(a, b), ohneNachbar(b, a)};
}

// The plot of the plotting tools' graph program against hp2xx's picture.
TEST(HpglReader, GraphPlotsRenderLikeHp2xx) {
    if (!pvtool::AlleVorhanden({"/usr/bin/graph", "/usr/bin/hp2xx", pvtool::kConvert}))
        GTEST_SKIP() << "graph, hp2xx or convert missing";
    pvtest::FileSandbox box;
    const std::string daten = box.Path("data.txt"), plot = box.Path("plot.hpgl");
    pvtool::Schreiben(daten, Daten("0 0\n1 1\n2 0\n3 5\n4 2\n5 3\n"));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/graph", "-T", "hpgl", daten}, plot));
    const auto [unsere, ihre] = Hp2xxAbweichung(box, plot, {"-N", "-w", "150", "-h", "150"});
    EXPECT_LT(unsere, 0.02);
    EXPECT_LT(ihre, 0.02);
}

// Plots that fig2dev writes for a drawing of shapes, in landscape (IP with
// P1 y above P2 y, IW, SC in inches) and in portrait (RO 90 before them):
// the drawing comes out as it was drawn, upright and whole, as hp2xx draws
// it (turned back by a quarter for the portrait plot, since hp2xx turns
// the paper by RO).
TEST(HpglReader, Fig2devPlotsRenderLikeHp2xx) {
    if (!pvtool::AlleVorhanden({"/usr/bin/fig2dev", "/usr/bin/hp2xx", pvtool::kConvert}))
        GTEST_SKIP() << "fig2dev, hp2xx or convert missing";
    pvtest::FileSandbox box;
    // The FIG file's orientation decides: a portrait drawing is plotted
    // with RO 90 before its scaling.
    for (const std::string orientierung : {"Landscape", "Portrait"}) {
        SCOPED_TRACE(orientierung);
        const std::string fig = box.Path(orientierung + ".fig"), plot = box.Path(orientierung + ".hpl");
        pvtool::Schreiben(fig, Daten("#FIG 3.2\n" + orientierung + "\nCenter\nInches\nLetter\n100.00\nSingle\n-2\n1200 2\n"
                                     "2 2 0 1 0 7 50 -1 -1 0.000 0 0 -1 0 0 5\n"
                                     "\t 1200 1200 3600 1200 3600 2400 1200 2400 1200 1200\n"
                                     "2 3 0 1 0 7 50 -1 -1 0.000 0 0 -1 0 0 4\n"
                                     "\t 4200 1200 5400 1200 4800 3600 4200 1200\n"
                                     "2 1 0 1 0 7 50 -1 -1 0.000 0 0 -1 0 0 3\n"
                                     "\t 1200 3000 3600 3000 3600 4200\n"));
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/fig2dev", "-L", "ibmgl", fig, plot}));
        const std::string text = [&] {
            const Bytes b = pvtool::Lesen(plot);
            return std::string(b.begin(), b.end());
        }();
        ASSERT_NE(text.find("IW"), std::string::npos);
        const bool gedreht = text.find("RO90") != std::string::npos;
        EXPECT_EQ(gedreht, orientierung == "Portrait");
        Plot p;
        Lesen(p, Daten(text));
        ASSERT_TRUE(p.ok);
        // 3.5 x 2.5 inches of shapes at 0.25 mm a pixel, the margin round them.
        EXPECT_NEAR(p.bild->Bildbreite, 4 + 3.5 * 101.6, 3);
        EXPECT_NEAR(p.bild->Bildhoehe, 4 + 2.5 * 101.6, 3);
        const auto [unsere, ihre] =
            Hp2xxAbweichung(box, plot, gedreht ? std::vector<std::string>{"-r", "270"} : std::vector<std::string>{});
        EXPECT_LT(unsere, 0.02);
        EXPECT_LT(ihre, 0.02);
    }
}

// Labels as fig2dev centres and right-aligns them (CP moves the pen back
// by half or all of the label's character cells), a file that opens with a
// comment (CO), and label line breaks: a carriage return brings the pen
// back to the start of the line, a line feed one line (two character
// heights) down.
TEST(HpglReader, LabelCellsCommentsAndLineBreaks) {
    if (!pvtool::AlleVorhanden({"/usr/bin/fig2dev"})) GTEST_SKIP() << "fig2dev missing";
    pvtest::FileSandbox box;
    const std::string fig = box.Path("labels.fig"), plot = box.Path("labels.hpl");
    // A box 3 x 2 inches from (1, 1); "Hello" centred at x 2.5, "Right"
    // ending at x 3.5.
    pvtool::Schreiben(fig, Daten("#FIG 3.2\nLandscape\nCenter\nInches\nLetter\n100.00\nSingle\n-2\n1200 2\n"
                                 "2 2 0 1 0 7 50 -1 -1 0.000 0 0 -1 0 0 5\n"
                                 "\t 1200 1200 4800 1200 4800 3600 1200 3600 1200 1200\n"
                                 "4 1 0 50 -1 0 24 0.0000 4 270 1200 3000 2000 Hello\\001\n"
                                 "4 2 0 50 -1 0 12 0.0000 4 135 600 4200 3000 Right\\001\n"));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/fig2dev", "-L", "ibmgl", fig, plot}));
    Plot p;
    Lesen(p, pvtool::Lesen(plot));
    ASSERT_TRUE(p.ok);
    const pvtest::Raster r = p.Pixel();
    // The box is the picture's ink frame; the labels' ink lies inside it.
    const double k = (r.breite - 4) / 3600.0;  // pixels per FIG unit
    const auto fx = [&](double x) { return 2 + (x - 1200) * k; };
    const auto fy = [&](double y) { return 2 + (y - 1200) * k; };
    const auto tinte = [&](int l, int t, int rechts, int unten) {
        std::array<int, 4> b{1 << 30, 1 << 30, -1, -1};
        for (int y = t; y < unten; ++y)
            for (int x = l; x < rechts; ++x)
                if (Dunkel(r, x, y, x + 1, y + 1)) {
                    b[0] = std::min(b[0], x), b[1] = std::min(b[1], y);
                    b[2] = std::max(b[2], x), b[3] = std::max(b[3], y);
                }
        return b;
    };
    const auto hallo = tinte(6, int(fy(1500)), r.breite - 6, int(fy(2100)));
    ASSERT_GE(hallo[2], 0);
    EXPECT_NEAR((hallo[0] + hallo[2]) / 2.0, fx(3000), 5) << hallo[0] << " " << hallo[2];
    EXPECT_GT(hallo[2] - hallo[0], 0.7 * 1200 * k);  // five cells of a 24-point label
    const auto rechts = tinte(6, int(fy(2800)), r.breite - 6, int(fy(3100)));
    ASSERT_GE(rechts[2], 0);
    EXPECT_LE(rechts[2], fx(4200) + 1);
    EXPECT_GE(rechts[2], fx(4200) - 8);

    // A comment first, with a ';' in its text, and without quotes; the
    // plot after it is drawn as without.
    const std::string zeichnung = "IN;SP1;PA1000,1000;PD3000,1000,3000,3000,1000,3000,1000,1000;PU;";
    Plot ohne;
    Lesen(ohne, Daten(zeichnung));
    ASSERT_TRUE(ohne.ok);
    for (const std::string kommentar : {"CO\"made by hand; v2\";", "CO \"x\"\r\n", "CO;"}) {
        Plot mit;
        Lesen(mit, Daten(kommentar + zeichnung));
        ASSERT_TRUE(mit.ok) << kommentar;
        EXPECT_EQ(mit.Pixel().rgb, ohne.Pixel().rgb) << kommentar;
    }

    // Two lines: the second starts below the first at the same column,
    // two character heights (8 mm, 32 pixels) further down.
    Plot zeilen;
    Lesen(zeilen, Daten("IN;SP1;PA0,0;PD;PU;SI0.3,0.4;PA400,2000;LBone\r\ntwo\x03;PA4000,4000;PD;PU;"));
    ASSERT_TRUE(zeilen.ok);
    const pvtest::Raster z = zeilen.Pixel();
    std::vector<int> zeilenmitte;
    std::vector<int> anfang;
    for (int y = 0, start = -1; y <= z.hoehe; ++y) {
        const bool tinte_da = y < z.hoehe && Dunkel(z, 20, y, z.breite - 4, y + 1) > 0;
        if (tinte_da && start < 0) start = y;
        if (!tinte_da && start >= 0) {
            zeilenmitte.push_back((start + y) / 2);
            int links = z.breite;
            for (int x = 20; x < z.breite - 4 && links == z.breite; ++x)
                if (Dunkel(z, x, start, x + 1, y)) links = x;
            anfang.push_back(links);
            start = -1;
        }
    }
    ASSERT_EQ(zeilenmitte.size(), 2u);
    EXPECT_NEAR(zeilenmitte[1] - zeilenmitte[0], 32, 3);
    EXPECT_NEAR(anfang[1], anfang[0], 3);
    EXPECT_NEAR(anfang[0], 2 + 40 + 2, 4);  // the label starts at x 400 (40 pixels), its glyph centred in its cell
}

// Our saved plots open again: with one pixel a plotter step of the
// writer's 72 dpi, the image comes back with its two-pixel margin.
TEST(HpglReader, OurPlotsReadBack) {
    pv::prefs::SettingsOverride schritt([](Parameterrec& e) { e.Openhpglrec.scale = 72 * 25.4 / 40 * 0.025; });
    pvtest::FileSandbox box;
    for (SInt16 tiefe : {SInt16(1), SInt16(32)}) {
        Bildrec* quelle = pvtest::Testbild(41, 37, tiefe, [tiefe](SInt32 x, SInt32 y) {
            const bool tinte = (x == 0 && y == 0) || (x == 40 && y == 36) || (x * y) % 7 == 3;
            return tiefe == 1 ? UInt32(tinte) : (tinte ? 0x00C01020u : 0x00FFFFFFu);
        }, true);  // 1 bit: set pixels black
        quelle->Aufloesungx = quelle->Aufloesungy = 72;
        const std::string pfad = box.Path("back" + std::to_string(tiefe) + ".hpgl");
        FSSpec ziel = pvtest::FileSandbox::Spec(pfad);
        ASSERT_TRUE(Hpgleinpacken(quelle, quelle->Bildgworld, 41, 37, ziel, 1, nullptr));
        Plot p;
        Lesen(p, pvtool::Lesen(pfad));
        ASSERT_TRUE(p.ok);
        EXPECT_EQ(p.bild->Bildbreite, 41 + 4);
        EXPECT_EQ(p.bild->Bildhoehe, 37 + 4);
        const pvtest::Raster a = pvtest::Auslesen(quelle), b = p.Pixel();
        int abweichend = 0;
        for (int y = 0; y < 37; ++y)
            for (int x = 0; x < 41; ++x)
                abweichend += std::vector<UInt8>(Bei(a, x, y), Bei(a, x, y) + 3) !=
                              std::vector<UInt8>(Bei(b, x + 2, y + 2), Bei(b, x + 2, y + 2) + 3);
        EXPECT_EQ(abweichend, 0) << tiefe;
        Fensterinhaltloeschen(quelle);
    }
}

}  // namespace
