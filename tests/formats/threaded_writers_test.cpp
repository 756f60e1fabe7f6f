// The PNG and TIFF writers compress on several threads (deflate segments
// joined into one zlib stream; LZW strips, or the pieces of a single strip,
// encoded apart): ImageMagick decodes what they write with one thread and
// with several to the same pixels, which are the image's, for every filter
// mode and LZW variant, with and without alpha; pngcheck accepts the PNGs.
// The TIFF files keep their bytes, on one thread and on several.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/core/CoreWriters.h"
#include "formats/tiffjpeg/TiffWriting.h"
#include "foundation/WorkThreads.h"
#include "prefs/Parameterrec.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "support/writer_fixture.h"

namespace {

// Photo-like values with a few flat areas (long LZW strings, long deflate
// matches) and noise (short ones); byte 0 (alpha) a gradient.
UInt32 Foto(SInt32 x, SInt32 y) {
    const UInt32 rauschen = UInt32(x * 2654435761u ^ y * 40503u) >> 27;
    const UInt32 flach = (x / 200 + y / 150) % 3 == 0;
    const UInt32 r = flach ? 90 : (x * 255 / 1300 + rauschen) & 255;
    const UInt32 g = flach ? 160 : (y * 255 / 1100 + rauschen / 2) & 255;
    const UInt32 b = flach ? 30 : ((x + y) / 9 + rauschen) & 255;
    const UInt32 a = (x * 255 / 1300) & 255;
    return a << 24 | r << 16 | g << 8 | b;
}

class ThreadedWritersTest : public pvtest::WriterTest {
protected:
    void TearDown() override {
        pv::threads::Arbeitsthreadssetzen(0);
        pvtest::WriterTest::TearDown();
    }
    // Writes the image with `threads` threads; ImageMagick's decoding.
    pvtest::Rgbabild Schreiben(Bildrec* b, bool png, const std::string& name, int threads) {
        pv::threads::Arbeitsthreadssetzen(threads);
        bool ok = false;
        if (png)
            ok = Pngeinpacken(b, b->Bildgworld, b->Bildbreite, b->Bildhoehe, Spec(name), 1, nullptr);
        else
            ok = Tiffeinpacken(b, b->Bildgworld, b->Bildbreite, b->Bildhoehe, Spec(name), 72, 72, 1, nullptr);
        EXPECT_TRUE(ok) << name;
        if (png) {
            EXPECT_TRUE(pvtool::Ausfuehren({"/usr/bin/pngcheck", "-q", Pfad(name)})) << name;
        }
        return pvtest::ImageMagickRgba(Pfad(name), box_.Path("work"));
    }
};

TEST_F(ThreadedWritersTest, OneThreadAndSeveralDecodeToTheSamePixels) {
    const SInt32 w = 900, h = 800;  // large enough for several segments and pieces
    struct Fall {
        bool png;
        int methode;    // PNG: filter mode 0..5; TIFF: save method (3 LZW, 4 LZW + predictor)
        bool streifen;  // TIFF striping
        bool alpha;
    } faelle[] = {
        {true, 0, false, false},  {true, 1, false, true},  {true, 4, false, false}, {true, 5, false, false},
        {false, 3, false, false}, {false, 4, false, true}, {false, 3, true, false}, {false, 4, true, true},
    };
    // The two pictures (without and with an alpha channel), made once for
    // all rows (the writers leave a picture as it was), and the colours
    // both must decode to.
    Bildrec* bilder[2] = {Behalten(pvtest::Testbild(w, h, 32, Foto, false, false)),
                          Behalten(pvtest::Testbild(w, h, 32, Foto, false, true))};
    const std::vector<UInt8> bild = pvtest::Erwartetrgba(bilder[0], 32, w, h, Foto, false);
    for (const Fall& f : faelle) {
        const std::string name = std::string(f.png ? "png" : "tif") + std::to_string(f.methode) +
                                 (f.streifen ? "s" : "") + (f.alpha ? "a" : "");
        SCOPED_TRACE(name);
        Parameterrec& p = *G_origingParameterPtr;
        p.Savepngfilter = SInt16(f.png ? f.methode : 0);
        p.Savepnginterlace = 0;
        p.Savetiffmethod = SInt16(f.png ? 1 : f.methode);
        p.Savetiffusestriping = f.streifen ? 1 : 0;
        Bildrec* b = bilder[f.alpha ? 1 : 0];
        const pvtest::Rgbabild eins = Schreiben(b, f.png, name + "-1." + (f.png ? "png" : "tif"), 1);
        const pvtest::Rgbabild mehrere = Schreiben(b, f.png, name + "-6." + (f.png ? "png" : "tif"), 6);
        ASSERT_EQ(eins.breite, w);
        ASSERT_EQ(eins.hoehe, h);
        EXPECT_EQ(mehrere.breite, w);
        EXPECT_EQ(mehrere.hoehe, h);
        EXPECT_TRUE(mehrere.rgba == eins.rgba);
        // And those are the image's colours (alpha aside, which follows
        // the writer's own rules for the alpha channel).
        EXPECT_EQ(pvtest::Abweichung(mehrere.rgba, bild, 4, 3), 0);
    }
}

// The bytes of the TIFF files stay what they were when every strip (or every
// piece of a single strip) was filled whole before it was written or
// encoded: checksums (FNV-1a) of whole files, for the depths the writer fills
// differently, striping on and off, LZW with and without the predictor, and an
// uncompressed and a PackBits file, each the same on one thread and on six (a
// large single strip is written in the same pieces whatever the number of
// threads). The LZW checksums are the former writer's on several threads; the
// last two were taken after the change, whose uncompressed and PackBits files
// of 12 MP photos were byte for byte the former writer's.
TEST_F(ThreadedWritersTest, TiffFilesKeepTheirBytes) {
    auto pruefsumme = [&](const std::string& name) {
        std::ifstream f(Pfad(name), std::ios::binary);
        const std::vector<char> d{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
        UInt64 h = 14695981039346656037ull;
        for (char c : d) h = (h ^ UInt8(c)) * 1099511628211ull;
        return h;
    };
    struct Fall {
        SInt16 tiefe;
        SInt32 w, h;
        int methode;  // 1 uncompressed, 2 PackBits, 3 LZW, 4 LZW + predictor
        bool streifen;
        bool alpha;
        UInt64 summe;  // on one thread and on six
    } faelle[] = {
        {32, 900, 800, 3, false, false, 15686449672362621356ull},
        {32, 900, 800, 4, false, true, 6140641651359209247ull},
        {32, 900, 800, 4, true, false, 5369235365758272374ull},
        {32, 901, 1203, 4, false, false, 11056088000702795409ull},
        {32, 413, 97, 4, false, false, 4619246518441611522ull},
        {8, 1500, 999, 4, false, false, 11864780595337398904ull},
        {8, 1500, 999, 3, true, false, 7424240879193663738ull},
        {16, 1100, 1001, 4, false, false, 8209965773171612911ull},
        {1, 3001, 2003, 3, false, false, 16264774234782238952ull},
        {32, 900, 800, 1, false, false, 2728518695492275641ull},
        {8, 1500, 999, 2, false, false, 5716414255230462923ull},
    };
    for (const Fall& f : faelle) {
        const std::string name = "lzw" + std::to_string(f.tiefe) + "-" + std::to_string(f.w) + "x" +
                                 std::to_string(f.h) + "-m" + std::to_string(f.methode) + (f.streifen ? "s" : "") +
                                 (f.alpha ? "a" : "");
        SCOPED_TRACE(name);
        Parameterrec& p = *G_origingParameterPtr;
        p.Savetiffmethod = SInt16(f.methode);
        p.Savetiffusestriping = f.streifen ? 1 : 0;
        Bildrec* b = Behalten(pvtest::Testbild(f.w, f.h, f.tiefe, Foto, false, f.alpha));
        for (int threads : {1, 6}) {
            const std::string datei = name + "-" + std::to_string(threads) + ".tif";
            pv::threads::Arbeitsthreadssetzen(threads);
            ASSERT_TRUE(Tiffeinpacken(b, b->Bildgworld, b->Bildbreite, b->Bildhoehe, Spec(datei), 72, 72, 1,
                                      nullptr));
            EXPECT_EQ(pruefsumme(datei), f.summe) << threads << " threads";
        }
    }
}

}  // namespace
