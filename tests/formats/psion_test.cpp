// Psion PIC and Symbian MBM: round trips through our writers and readers at
// every depth and compression, files built by hand from the formats'
// layouts, the bit-order tables and the CRC, and damaged files.
#include "browser/NoteAlertsSeam.h"
#include "formats/core/Psion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "foundation/Geometry.h"
#include "formats/core/LaterCoreReaders.h"
#include "prefs/Parameterrec.h"
#include "support/image_records.h"
#include "support/writer_fixture.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

using Bytes = std::vector<UInt8>;

void Le16(Bytes& b, UInt32 v) {
    b.push_back(UInt8(v));
    b.push_back(UInt8(v >> 8));
}
void Le32(Bytes& b, UInt32 v) {
    Le16(b, v & 0xFFFF);
    Le16(b, v >> 16);
}
UInt32 Le32an(const Bytes& b, std::size_t o) {
    return UInt32(b.at(o)) | UInt32(b.at(o + 1)) << 8 | UInt32(b.at(o + 2)) << 16 | UInt32(b.at(o + 3)) << 24;
}

struct Gelesen {
    Bildrec* bild = nullptr;
    bool ok = false;
    Gelesen(const Bytes& datei, bool mbm, const char* name = "test.mbm", Seitenanforderung* seite = nullptr) {
        pvtest::Dateiblock block(datei);
        Initbildptr(bild);
        ok = mbm ? Symbionos_mbm_auspacken(bild, Str255(name), block.block, block.laenge, 1, nullptr, seite)
                 : Psionauspacken(bild, block.block, block.laenge, 1, nullptr);
    }
    ~Gelesen() { Fensterinhaltloeschen(bild); }
    Bytes Rgba() const { return pvtest::Rgbapixel(bild); }
};

TEST(PsionBits, TablesAndCrc) {
    const auto& eins = Psionbitreihenfolge(1);
    EXPECT_EQ(eins[0x01], 0x80);
    EXPECT_EQ(eins[0x0F], 0xF0);
    EXPECT_EQ(Psionbitreihenfolge(2)[0x1B], 0xE4);  // pixels 3,2,1,0 become 0,1,2,3
    EXPECT_EQ(Psionbitreihenfolge(4)[0x12], 0x21);
    for (int bits : {1, 2, 4})
        for (int b = 0; b < 256; ++b) EXPECT_EQ(Psionbitreihenfolge(bits)[Psionbitreihenfolge(bits)[b]], b);
    const UInt8 abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(Psioncrc(abc, 3), 0x971A);
}

// ---- Psion PIC

// A PIC file of bitmaps given as (width, height, data).
struct Karte {
    UInt16 breite, hoehe;
    Bytes daten;
};
Bytes Pic(const std::vector<Karte>& karten) {
    Bytes b = {'P', 'I', 'C', 220, '0', '0'};
    Le16(b, UInt32(karten.size()));
    for (const Karte& k : karten) {
        Le16(b, 0);
        Le16(b, k.breite);
        Le16(b, k.hoehe);
        Le16(b, UInt32(k.daten.size()));
        Le32(b, 0);
    }
    for (const Karte& k : karten) b.insert(b.end(), k.daten.begin(), k.daten.end());
    return b;
}

TEST(PsionPicReader, HandBuiltFiles) {
    // Width 20: rows of 4 bytes; the leftmost pixel is the lowest bit.
    {
        Gelesen g(Pic({{20, 2, {0x01, 0x80, 0x00, 0x00, 0xFF, 0x00, 0x0F, 0x00}}}), false);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildtiefe, 1);
        EXPECT_EQ(g.bild->Formatcode, FourCC("PSIO"));
        const Bytes p = g.Rgba();
        auto dunkel = [&](int x, int y) { return p[std::size_t(4 * (y * 20 + x))] == 0; };
        EXPECT_TRUE(dunkel(0, 0));
        EXPECT_FALSE(dunkel(1, 0));
        EXPECT_TRUE(dunkel(15, 0));
        EXPECT_TRUE(dunkel(7, 1));
        EXPECT_FALSE(dunkel(8, 1));
        EXPECT_TRUE(dunkel(19, 1));
    }
    // Two planes of one size: four grey levels; of different sizes: the
    // first plane alone.
    {
        const Karte schwarz{4, 1, {0x03, 0x00}}, grau{4, 1, {0x05, 0x00}};
        Gelesen g(Pic({schwarz, grau}), false);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildtiefe, 2);
        const Bytes p = g.Rgba();
        EXPECT_EQ((Bytes{p[0], p[4], p[8], p[12]}), (Bytes{0, 0, 0x77, 255}));
        Gelesen h(Pic({schwarz, {4, 2, {0, 0, 0, 0}}}), false);
        ASSERT_TRUE(h.ok);
        EXPECT_EQ(h.bild->Bildtiefe, 1);
    }
    // Refused: no bitmaps, a plane cut short, a width of 0, another signature.
    Bytes anders = Pic({{4, 1, {0, 0}}});
    anders[3] = 221;
    for (const Bytes& b : {Pic({}), Pic({{16, 2, {0, 0, 0}}}), Pic({{0, 1, {0, 0}}}), anders}) {
        Gelesen g(b, false);
        EXPECT_FALSE(g.ok);
    }
}

class PsionWriter : public pvtest::WriterTest {
protected:
    Bytes Pic(Bildrec* b) {
        ok_ = Psioneinpacken(b, b->Bildgworld, b->Bildbreite, b->Bildhoehe, Spec("p.pic"), 1, nullptr);
        return ok_ ? pvtool::Lesen(Pfad("p.pic")) : Bytes{};
    }
    Bytes Mbm(Bildrec* b, SInt32 kompression) {
        G_origingParameterPtr->Savembncompression = kompression;
        ok_ = Psion_mbm_einpacken(b, b->Bildgworld, b->Bildbreite, b->Bildhoehe, Spec("p.mbm"), 1, nullptr);
        return ok_ ? pvtool::Lesen(Pfad("p.mbm")) : Bytes{};
    }
    bool ok_ = false;
};

TEST_F(PsionWriter, PicRoundTrips) {
    // One bitmap for 1 bit, whichever order the palette has.
    for (bool weiss : {false, true}) {
        Bildrec* b = Behalten(pvtest::Testbild(37, 5, 1, [](SInt32 x, SInt32 y) { return UInt32((x * y + x) % 3 == 0); },
                                               weiss));
        const Bytes d = Pic(b);
        ASSERT_TRUE(ok_);
        ASSERT_EQ(d.size(), 20u + 6 * 5);
        EXPECT_EQ(d[6], 1);
        EXPECT_EQ(d[8] | d[9] << 8, Psioncrc(d.data() + 20, 30));
        // The offset counts from the descriptor's end, where the data starts.
        EXPECT_EQ(d[16] | d[17] << 8 | d[18] << 16 | d[19] << 24, 0);
        Gelesen g(d, false);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.Rgba(), pvtest::Rgbapixel(b));
    }
    // Deeper images: two planes, header of 32 bytes; black, white and the
    // middle grey come back as they were.
    Bildrec* b = Behalten(pvtest::Testbild(20, 3, 32, [](SInt32 x, SInt32) {
        return x < 7 ? 0x000000u : (x < 14 ? 0xFFFFFFu : 0x777777u);
    }));
    const Bytes d = Pic(b);
    ASSERT_TRUE(ok_);
    ASSERT_EQ(d.size(), 32u + 2 * 4 * 3);
    EXPECT_EQ(d[6], 2);
    EXPECT_EQ(d[20] | d[21] << 8, Psioncrc(d.data() + 32 + 12, 12));
    // Descriptor ends (20, 32) plus offsets (12, 12) are the planes' starts.
    EXPECT_EQ(d[16] | d[17] << 8 | d[18] << 16 | d[19] << 24, 12);
    EXPECT_EQ(d[28] | d[29] << 8 | d[30] << 16 | d[31] << 24, 12);
    Gelesen g(d, false);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Bildtiefe, 2);
    EXPECT_EQ(pvtest::Abweichung(g.Rgba(), pvtest::Rgbapixel(b)), 0);
}

// ---- Symbian MBM

TEST_F(PsionWriter, MbmRoundTripsAtEveryDepth) {
    struct Fall {
        SInt16 tiefe;
        bool grau;
        int toleranz;  // 16 bits: 5-6-5 keeps the components' top bits only
    };
    const Fall faelle[] = {{1, true, 0},  {2, true, 0},   {4, true, 0}, {8, true, 0}, {2, false, 0},
                           {4, false, 0}, {8, false, 0},  {16, false, 7}, {32, false, 0}};
    for (const Fall& f : faelle)
        for (SInt32 kompression : {1, 0}) {
            SCOPED_TRACE(std::to_string(f.tiefe) + (f.grau ? " grey" : " colour") + " setting " +
                         std::to_string(kompression));
            const UInt32 n = f.tiefe <= 8 ? UInt32(1) << f.tiefe : 0;
            auto wert = [&](SInt32 x, SInt32 y) -> UInt32 {
                if (f.tiefe == 32) return UInt32(x < 10 ? 0x102030 : (x * 9 + y * 70) << 8 | (x * 11) | y << 20);
                if (f.tiefe == 16) return UInt32(x * 1234 + y * 77) & 0x7FFF;
                return x < 10 ? UInt32(y) % n : UInt32(x * 5 + y) % n;
            };
            Bildrec* b = Behalten(pvtest::Testbild(23, 7, f.tiefe, wert));
            if (f.grau) Graustufenpalettesetzen(b->Bildpalette, f.tiefe, false);
            const Bytes d = Mbm(b, kompression);
            ASSERT_TRUE(ok_);
            EXPECT_EQ(Le32an(d, 0), 0x10000037u);
            EXPECT_EQ(Le32an(d, 28 + 36), kompression == 1 ? 0u : 1u);
            const UInt32 palette = Le32an(d, 28 + 32);
            EXPECT_EQ(Le32an(d, 28), d.size() - 28);
            if (kompression == 1) {
                // Uncompressed rows of 32-bit words (24 bits: 4 pixels in 12 bytes).
                const UInt32 bits = Le32an(d, 28 + 24);
                const UInt32 zeile = bits == 24 ? (23 + 3) / 4 * 12 : (23 * bits + 31) / 32 * 4;
                EXPECT_EQ(Le32an(d, 28), 40 + palette * 3 + zeile * 7);
            }
            Gelesen g(d, true);
            ASSERT_TRUE(g.ok);
            EXPECT_EQ(g.bild->Formatcode, FourCC("MBM "));
            EXPECT_LE(pvtest::Abweichung(g.Rgba(), pvtest::Erwartetrgba(b, f.tiefe, 23, 7, wert, false)), f.toleranz);
        }
}

// A bitmap header and its data.
Bytes Bitmap(SInt32 breite, SInt32 hoehe, UInt32 bits, UInt32 kompression, const Bytes& daten, UInt32 palette = 0) {
    Bytes b;
    Le32(b, UInt32(40 + daten.size()));
    Le32(b, 40);
    Le32(b, UInt32(breite));
    Le32(b, UInt32(hoehe));
    Le32(b, 0);
    Le32(b, 0);
    Le32(b, bits);
    Le32(b, 1);
    Le32(b, palette);
    Le32(b, kompression);
    b.insert(b.end(), daten.begin(), daten.end());
    return b;
}

// A file with the bitmaps and the trailer at its end.
Bytes Mbmdatei(const std::vector<Bytes>& bitmaps, UInt32 uid2 = 0x10000042) {
    Bytes b;
    Le32(b, 0x10000037);
    Le32(b, uid2);
    Le32(b, 0);
    Le32(b, 0);
    Le32(b, 0);
    std::vector<UInt32> offsets;
    for (const Bytes& m : bitmaps) {
        offsets.push_back(UInt32(b.size()));
        b.insert(b.end(), m.begin(), m.end());
    }
    const UInt32 trailer = UInt32(b.size());
    Le32(b, UInt32(bitmaps.size()));
    for (UInt32 o : offsets) Le32(b, o);
    b[16] = UInt8(trailer);
    b[17] = UInt8(trailer >> 8);
    return b;
}

TEST(MbmReader, HandBuiltFiles) {
    // Three bitmaps: the page chooser picks, the count is recorded.
    {
        const Bytes eins = Bitmap(1, 1, 8, 0, {1, 0, 0, 0});
        Seitenanforderung seite;
        Gelesen g(Mbmdatei({eins, Bitmap(2, 1, 8, 0, {2, 3, 0, 0}), eins}), true, "x.mbm", &seite);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Seitenanzahl, 3);
    }
    // Another UID 2 opens only with the extension MBM, in any case.
    const Bytes fremd = Mbmdatei({Bitmap(1, 1, 8, 0, {1, 0, 0, 0})}, 0x12345678);
    EXPECT_TRUE(Gelesen(fremd, true, "pic.Mbm").ok);
    EXPECT_FALSE(Gelesen(fremd, true, "pic.bmp").ok);
    // Twelve-bit runs over a width raised to even: width 5 fills rows of 6
    // and drops the sixth pixel.
    {
        Bytes runs;
        Le16(runs, (5u << 12) | 0xF00);  // six red pixels
        Le16(runs, (5u << 12) | 0x00F);  // six blue ones
        Gelesen g(Mbmdatei({Bitmap(5, 2, 12, 2, runs)}), true);
        ASSERT_TRUE(g.ok);
        const Bytes p = g.Rgba();
        EXPECT_EQ((Bytes{p[0], p[2], p[16], p[20], p[22]}), (Bytes{255, 0, 255, 0, 255}));
    }
    // 24-bit runs: count, then blue, green, red.
    {
        Gelesen g(Mbmdatei({Bitmap(3, 1, 24, 4, {2, 10, 20, 30})}), true);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.Rgba(), (Bytes{30, 20, 10, 255, 30, 20, 10, 255, 30, 20, 10, 255}));
    }
    // 1-bit rows of 32 bits, the leftmost pixel in the lowest bit; grey ramp.
    {
        Gelesen g(Mbmdatei({Bitmap(3, 2, 1, 0, {0x05, 0, 0, 0, 0x02, 0, 0, 0})}), true);
        ASSERT_TRUE(g.ok);
        const Bytes p = g.Rgba();
        EXPECT_EQ((Bytes{p[0], p[4], p[8], p[12], p[16], p[20]}), (Bytes{255, 0, 255, 0, 255, 0}));
    }
    // Damaged: bits 3, the trailer or the bitmap outside the file, a run of
    // bytes far longer than the image.
    Bytes trailerweg = Mbmdatei({Bitmap(1, 1, 8, 0, {1, 0, 0, 0})});
    trailerweg[16] = 0xF0;
    Bytes bitmapweg = Mbmdatei({Bitmap(1, 1, 8, 0, {1, 0, 0, 0})});
    bitmapweg[bitmapweg.size() - 4] = 0xF0;
    for (const Bytes& b : {Mbmdatei({Bitmap(1, 1, 3, 0, {1, 0, 0, 0})}), trailerweg, bitmapweg,
                           Mbmdatei({Bitmap(0, 1, 8, 0, {})}), Mbmdatei({}),
                           // tests/fixtures/crashes/psion/huge-width-row-size.mbm: the row size overflowed
                           Mbmdatei({Bitmap(0x7FFFFFF0, 1, 24, 0, {1, 2, 3})})}) {
        Gelesen g(b, true);
        EXPECT_FALSE(g.ok);
    }
    // The colour run-length kinds at 8 bits are byte run-length
    // (tests/fixtures/crashes/psion/colour-runs-at-8-bits.mbm wrote 32-bit
    // pixels into an 8-bit buffer).
    {
        Gelesen g(Mbmdatei({Bitmap(2, 2, 8, 2, {1, 7, 1, 7})}), true);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.Rgba(), (Bytes{7, 7, 7, 255, 7, 7, 7, 255, 0, 0, 0, 255, 0, 0, 0, 255}));
    }
    Gelesen lang(Mbmdatei({Bitmap(2, 2, 8, 1, {127, 9, 127, 9, 0x80, 1, 2, 3})}), true);
    ASSERT_TRUE(lang.ok);
}

TEST_F(PsionWriter, AFailedWriteLeavesTheOldFile) {
    pvtest::FileSandbox::Write(Pfad("p.mbm"), "old contents");
    pvtest::FileSandbox::Write(Pfad("p.pic"), "old contents");
    Bildrec* b = Behalten(pvtest::Testbild(300, 60, 32, [](SInt32 x, SInt32 y) { return UInt32(x * 977 + y * 131); }));
    pv::files::InjectWriteFailureAfter(100);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Mbm(b, 1).empty());
    EXPECT_TRUE(Pic(b).empty());
    testing::internal::GetCapturedStderr();
    pv::files::ClearWriteFailureInjection();
    EXPECT_EQ(pvtest::FileSandbox::Read(Pfad("p.mbm")), "old contents");
    EXPECT_EQ(pvtest::FileSandbox::Read(Pfad("p.pic")), "old contents");
    EXPECT_EQ(pvtest::FileSandbox::List(box_.Path("work")), (std::vector<std::string>{"p.mbm", "p.pic"}));
}

TEST_F(PsionWriter, MbmNoteForColourAndDeepBitmaps) {
    struct Fall {
        SInt16 tiefe;
        bool grau, notiz;
    };
    for (const Fall& f : {Fall{4, true, false}, Fall{8, true, true}, Fall{2, false, true}, Fall{1, true, false}}) {
        SCOPED_TRACE(std::to_string(f.tiefe) + (f.grau ? " grey" : " colour"));
        pv::browser::detail::ScopedNoteLog notes;
        Bildrec* b = Behalten(pvtest::Testbild(5, 2, f.tiefe, [](SInt32 x, SInt32) { return UInt32(x & 1); }));
        if (f.grau) Graustufenpalettesetzen(b->Bildpalette, f.tiefe, false);
        ASSERT_FALSE(Mbm(b, 1).empty());
        bool notiz = false;
        for (const auto& n : notes.Notes())
            if (n.nr == 4 && n.text == "p.mbm") notiz = true;
        EXPECT_EQ(notiz, f.notiz);
    }
}

}  // namespace
