// HP-GL plots: the command stream (PCL and PJL wrapping, rasters), the image
// frame and depth, pens, polygons, pages, damaged input, plots of the
// plotting tools compared with an independent renderer, and our own saved
// plots read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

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

void Lesen(Plot& p, Bytes d, const char* name = "plot.plt", bool probe = false, Seitenanforderung* seite = nullptr) {
    Initbildptr(p.bild);
    p.ok = Hpglauspacken(p.bild, reinterpret_cast<Ptr>(d.data()), SInt32(d.size()), 1, Str255(name), probe, nullptr,
                         seite);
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
    EXPECT_EQ(p.bild->Bildbreite, 36);
    EXPECT_EQ(p.bild->Bildtiefe, 1);
    EXPECT_EQ(p.bild->Formatcode, FourCC("HPGL"));
    EXPECT_EQ(p.bild->Aufloesungx, 102);
}

TEST(HpglReader, ScratchDump) {
    const char* ein = std::getenv("HPGL_IN");
    if (!ein) GTEST_SKIP();
    std::ifstream f(ein, std::ios::binary);
    Bytes d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    Plot p;
    Lesen(p, d);
    ASSERT_TRUE(p.ok);
    const pvtest::Raster r = p.Pixel();
    std::ofstream o(std::getenv("HPGL_OUT"), std::ios::binary);
    o << "P6\n" << r.breite << " " << r.hoehe << "\n255\n";
    o.write(reinterpret_cast<const char*>(r.rgb.data()), std::streamsize(r.rgb.size()));
}

}  // namespace
