// GEM bit images and IBM PIC files: netpbm's GEM files decode to their
// picture, ours decode in netpbm's gemtopnm and our reader; the header,
// palette, replication and coding rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../processing/raw_pixels.h"
#include "foundation/Messages.h"
#include "prefs/Parameterrec.h"
#include "iff_support.h"
#include "support/temp_dir.h"
#include "support/writer_fixture.h"

namespace {

using pviff::Be16;
using pviff::Bytes;
using pvraster::Werkzeug;
using pvtest::Gelesen;

const char* const kPbmtogem = "/usr/bin/pbmtogem";
const char* const kGemtopnm = "/usr/bin/gemtopnm";

// The reader given the file under a name.
std::function<bool(Bildrec*, Ptr, SInt32)> Gemleser(const char* name) {
    return [name](Bildrec* b, Ptr p, SInt32 n) { return bool(F_imgauspacken(b, p, n, Str255(name), 1, nullptr)); };
}
bool Ibmleser(Bildrec* b, Ptr p, SInt32 n) { return F_ibmpicauspacken(b, p, n, 1, nullptr); }

// A GEM header: version 1, the header length in words, planes, pattern
// length 1, 85 micrometre pixels, width and height.
Bytes Gemkopf(UInt32 woerter, UInt32 ebenen, UInt32 breite, UInt32 hoehe) {
    Bytes b;
    for (UInt32 v : {1u, woerter, ebenen, 1u, 85u, 85u, breite, hoehe}) Be16(b, v);
    return b;
}

class GemFiles : public pvtest::WriterTest {
protected:
    void SetUp() override {
        WriterTest::SetUp();
        if (!pvtool::AlleVorhanden({kPbmtogem, kGemtopnm, pvtool::kConvert}))
            GTEST_SKIP() << "netpbm or ImageMagick is not installed";
    }
    pvtest::TempDir ordner_;
};

TEST_F(GemFiles, NetpbmAndOurFilesDecodeAlike) {
    // netpbm's bitmaps (runs, bit strings, replicated lines) decode to the
    // picture they were made from.
    Bytes pbm = pvraster::Text("P4\n53 9\n");
    for (int y = 0; y < 9; ++y)
        for (int i = 0; i < 7; ++i) pbm.push_back(y < 3 ? 0xF0 : UInt8(y == 5 ? 0 : (i * 37 + y * 11)));
    pvtool::Schreiben(Pfad("q.pbm"), pbm);
    ASSERT_TRUE(Werkzeug({kPbmtogem}, Pfad("q.pbm"), Pfad("q.img")));
    {
        Gelesen g(pvtool::Lesen(Pfad("q.img")), Gemleser("q.img"));
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Formatcode, FourCC("IMGg"));
        EXPECT_EQ(pvtest::Abweichung(g.Bild(), pvtest::ImageMagickRgba(Pfad("q.pbm"), ordner_.Path())), 0);
    }
    // Ours at every depth decode in our reader; bitmaps also in netpbm (whose
    // gemtopnm knows no XIMG palette and no more than 4 planes).
    struct Fall {
        SInt16 tiefe;
        SInt32 methode;  // "save img method": 2 writes 32 bits as RGB bytes
        bool netpbm;
    };
    for (const Fall f : {Fall{1, 1, true}, Fall{2, 1, false}, Fall{4, 1, false}, Fall{8, 1, false}, Fall{16, 1, false},
                         Fall{32, 1, false}, Fall{32, 2, false}}) {
        const std::string name = "b" + std::to_string(f.tiefe) + "-" + std::to_string(f.methode) + ".img";
        SCOPED_TRACE(name);
        G_origingParameterPtr->Saveimgmethod = f.methode;
        Bildrec* b = Behalten(pvtest::Testbild(41, 7, f.tiefe, [&](SInt32 x, SInt32 y) {
            if (f.tiefe <= 8) return (y == 2 ? 0u : UInt32(x / 5 + y)) % (1u << f.tiefe);
            if (f.tiefe == 16) return UInt32(x * 900 + y * 77) & 0x7FFF;
            return UInt32(x * 53 + y) << 16 | UInt32(x > 20 ? 0 : x * 11) << 8 | UInt32(y * 90 + x);
        }));
        // XIMG palettes hold thousandths: 8-bit colours that survive them.
        for (int i = 0; i < 256 && f.tiefe > 1; ++i) b->Bildpalette[i] = pvtest::Rgb8((i * 51) % 256, 255 - i, i == 3 ? 128 : 0);
        ASSERT_TRUE(Imgeinpacken(b, b->Bildgworld, 41, 7, Spec(name), 1, nullptr));
        pvtest::Rgbabild erwartet{41, 7, pvtest::Rgbapixel(b)};
        Gelesen g(pvtool::Lesen(Pfad(name)), Gemleser("b.img"));
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(pvtest::Abweichung(g.Bild(), erwartet), 0);
        if (f.netpbm) {
            ASSERT_TRUE(Werkzeug({kGemtopnm}, Pfad(name), Pfad(name + ".pnm")));
            EXPECT_EQ(pvtest::Abweichung(pvtest::ImageMagickRgba(Pfad(name + ".pnm"), ordner_.Path()), erwartet), 0);
        }
    }
    // A bitmap whose entry 0 is black is written with a set bit for black;
    // white first is written as it is.
    for (bool weiss : {false, true}) {
        Bildrec* b = Behalten(pvtest::Testbild(8, 1, 1, [](SInt32 x, SInt32) { return UInt32(x < 4); }, weiss));
        ASSERT_TRUE(Imgeinpacken(b, b->Bildgworld, 8, 1, Spec("bw.img"), 1, nullptr));
        const Bytes d = pvtool::Lesen(Pfad("bw.img"));
        ASSERT_GE(d.size(), 19u);
        EXPECT_EQ(d[16], 0x80);
        EXPECT_EQ(d[18], weiss ? 0xF0 : 0x0F);
    }
}

TEST(GemReader, HeaderPaletteAndReplication) {
    // Two lines of 16 pixels: a solid run and a bit string.
    const Bytes linien = {0x82, 0x80, 0x02, 0xAA, 0x55};
    Bytes mono = Gemkopf(8, 1, 16, 2);
    mono.insert(mono.end(), linien.begin(), linien.end());
    EXPECT_TRUE(Gelesen(mono, Gemleser("bild.gem")).ok);
    EXPECT_TRUE(Gelesen(mono, Gemleser("bild.ximg")).ok);
    EXPECT_FALSE(Gelesen(mono, Gemleser("bild.bin")).ok);
    // A longer header needs "XIMG".
    Bytes neun = Gemkopf(9, 1, 16, 2);
    neun.insert(neun.end(), {0, 0});
    neun.insert(neun.end(), linien.begin(), linien.end());
    EXPECT_FALSE(Gelesen(neun, Gemleser("bild.img")).ok);
    {
        Gelesen g(mono, Gemleser("bild.img"));
        ASSERT_TRUE(g.ok);
        EXPECT_NEAR(g.bild->Aufloesungx, 25400.0 / 85, 1e-9);
        EXPECT_EQ(g.bild->Bildpalette[0].red, 0xFFFF);
        EXPECT_EQ(pvtest::Rohwert(g.bild->Bildgworld, 0, 0), 1u);
        EXPECT_EQ(pvtest::Rohwert(g.bild->Bildgworld, 1, 1), 0u);
    }
    // Three planes (XIMG): depth 4 and the name's addition; palette words
    // 1000 and 500 give 255 and 128; a replication of 5 fills five lines.
    Bytes x = Gemkopf(11 + 3 * 8, 3, 8, 6);
    x.insert(x.end(), {'X', 'I', 'M', 'G', 0, 0});
    for (int i = 0; i < 8; ++i)
        for (UInt32 v : {1000u, 500u, UInt32(i * 100)}) Be16(x, v);
    x.insert(x.end(), {0, 0, 0xFF, 5, 0x80, 1, 0xF0, 0x81, 0x80, 1, 0x0F});
    x.insert(x.end(), {0x80, 1, 0x3C, 0x81, 0x81});
    Gelesen g(x, Gemleser("drei.img"));
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Bildtiefe, 4);
    Str255 teil;
    Stringholen(109, teil);
    EXPECT_NE(g.bild->Formatname.view().find(teil.view()), std::string_view::npos);
    EXPECT_EQ(g.bild->Bildpalette[2].red >> 8, 255);
    EXPECT_EQ(g.bild->Bildpalette[2].green >> 8, 128);
    EXPECT_EQ(g.bild->Bildpalette[5].blue >> 8, 128);
    for (int y = 0; y < 5; ++y) {
        EXPECT_EQ(pvtest::Rohwert(g.bild->Bildgworld, 0, y), 3u) << y;
        EXPECT_EQ(pvtest::Rohwert(g.bild->Bildgworld, 7, y), 6u) << y;
    }
    EXPECT_EQ(pvtest::Rohwert(g.bild->Bildgworld, 0, 5), 6u);
    EXPECT_EQ(pvtest::Rohwert(g.bild->Bildgworld, 2, 5), 7u);
    // A cut-off file keeps its missing lines blank.
    x.resize(x.size() - 5);
    EXPECT_TRUE(Gelesen(x, Gemleser("drei.img")).ok);
}

TEST(GemWriter, LineCoding) {
    Bytes aus;
    const Bytes null(300, 0);
    pv::gem::detail::Gemzeilekodieren(null.data(), 300, 1, aus);
    EXPECT_EQ(aus, (Bytes{127, 127, 46}));
    aus.clear();
    const Bytes gemischt = {0xFF, 0xFF, 7, 7, 7, 1, 2, 0};
    pv::gem::detail::Gemzeilekodieren(gemischt.data(), 8, 1, aus);
    EXPECT_EQ(aus, (Bytes{0x82, 0, 3, 7, 0x80, 3, 1, 2, 0}));
    aus.clear();
    pv::gem::detail::Gemzeilekodieren(gemischt.data(), 8, 3, aus);
    EXPECT_EQ(aus, (Bytes{0x82, 0x80, 6, 7, 7, 7, 1, 2, 0}));
}

TEST(IbmPicReader, LengthDecides) {
    Bytes d = {0, 10, 0, 10};
    for (int i = 0; i < 100; ++i) Be16(d, UInt32(i * 300) | (i == 0 ? 0x8000 : 0));
    ASSERT_EQ(d.size(), 204u);
    Gelesen g(d, Ibmleser);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Bildtiefe, 16);
    EXPECT_EQ(g.bild->Formatcode, FourCC("IPIC"));
    EXPECT_EQ(pvtest::Rohwert(g.bild->Bildgworld, 0, 0), 0u);
    EXPECT_EQ(pvtest::Rohwert(g.bild->Bildgworld, 3, 1), UInt32(13 * 300) & 0x7FFF);
    d.push_back(0);
    EXPECT_FALSE(Gelesen(d, Ibmleser).ok);
}

}  // namespace
