// The placeable metafile writer: the fixed records and the sizes patched at
// the end, the bitmap's header, failed writes, and libwmf's reading of
// what we wrote compared with the source pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "support/writer_fixture.h"
#include "bridges/PrvGWorld.h"
#include "formats/vector/WmfWriter.h"
#include "platform/files/WriteFailure.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"

namespace {

using Bytes = std::vector<UInt8>;

UInt32 Le16(const Bytes& b, std::size_t o) { return UInt32(b.at(o)) | UInt32(b.at(o + 1)) << 8; }
UInt32 Le32(const Bytes& b, std::size_t o) { return Le16(b, o) | Le16(b, o + 2) << 16; }

class WmfWriter : public pvtest::WriterTest {
protected:
    void SetUp() override {
        WriterTest::SetUp();
        G_origingParameterPtr->Savewmfmethod = 0;
    }
    bool Schreiben(Bildrec* b, const std::string& name) {
        return Wmfeinpacken(b, b->Bildgworld, b->Bildbreite, b->Bildhoehe, Spec(name), 1, nullptr);
    }
};

// The layout of a 100 x 50 image at 72 dpi: the placeable header and its
// checksum, the window extent, the bitmap record and the three sizes written
// last, the end record at an even offset.
TEST_F(WmfWriter, RecordsAndPatchedSizes) {
    struct Fall {
        SInt16 tiefe;
        SInt32 methode;
        UInt32 bits, kompression, farben;
    };
    const Fall faelle[] = {{8, 0, 8, 0, 256}, {8, 1, 8, 1, 256}, {1, 0, 1, 0, 2}, {32, 0, 24, 0, 0}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.tiefe << " bits, method " << f.methode);
        G_origingParameterPtr->Savewmfmethod = f.methode;
        Bildrec* b = Behalten(pvtest::Testbild(100, 50, f.tiefe, [](SInt32 x, SInt32 y) { return UInt32(x / 10 + y); }));
        ASSERT_TRUE(Schreiben(b, "bild.wmf"));
        const Bytes d = pvtool::Lesen(Pfad("bild.wmf"));
        ASSERT_GT(d.size(), 140u);
        EXPECT_EQ(Le32(d, 0), 0x9AC6CDD7u);
        EXPECT_EQ(Le16(d, 10), 100u);
        EXPECT_EQ(Le16(d, 12), 50u);
        EXPECT_EQ(Le16(d, 14), 72u);
        UInt32 summe = 0;
        for (std::size_t i = 0; i < 20; i += 2) summe ^= Le16(d, i);
        EXPECT_EQ(Le16(d, 20), summe);
        EXPECT_EQ(Le16(d, 58 + 6), 50u);  // SETWINDOWEXT height, width
        EXPECT_EQ(Le16(d, 58 + 8), 100u);
        EXPECT_EQ(Le16(d, 72), 0x0D33u);
        EXPECT_EQ(Le32(d, 92 + 4), 100u);  // bitmap width, height, bits, compression, colours
        EXPECT_EQ(Le32(d, 92 + 8), 50u);
        EXPECT_EQ(Le16(d, 92 + 14), f.bits);
        EXPECT_EQ(Le32(d, 92 + 16), f.kompression);
        EXPECT_EQ(Le32(d, 92 + 32), f.farben);
        // Sizes: the file in words after the placeable header, the bitmap
        // record as the largest, and the end record (3, 0) closing the file.
        EXPECT_EQ(d.size() % 2, 0u);
        EXPECT_EQ(Le32(d, 28), (d.size() - 22) / 2);
        const UInt32 record = Le32(d, 68);
        EXPECT_EQ(Le32(d, 34), record);
        EXPECT_EQ(68 + 2 * std::size_t(record) + 6, d.size());
        EXPECT_EQ(Le32(d, d.size() - 6), 3u);
        EXPECT_EQ(Le16(d, d.size() - 2), 0u);
    }
}

// libwmf reads our metafile's records and finds the source's pixels in its
// bitmap: a colour image and a palette image, plain and run-length coded.
TEST_F(WmfWriter, LibwmfRendersTheImage) {
    struct Fall {
        SInt16 tiefe;
        SInt32 methode;
    };
    for (const Fall& f : {Fall{32, 0}, Fall{8, 0}, Fall{8, 1}}) {
        SCOPED_TRACE(testing::Message() << f.tiefe << " bits, method " << f.methode);
        G_origingParameterPtr->Savewmfmethod = f.methode;
        Bildrec* b = Behalten(pvtest::Testbild(
            40, 30, f.tiefe, [&](SInt32 x, SInt32 y) { return f.tiefe == 8 ? UInt32(x / 8 + 4 * (y / 10)) : 0xFF000000u | UInt32(x * 6) << 16 | UInt32(y * 8) << 8 | 0x40u; }));
        const std::string name = "r" + std::to_string(f.tiefe) + std::to_string(f.methode);
        ASSERT_TRUE(Schreiben(b, name + ".wmf"));
        // wmf2svg places the metafile's bitmap as a picture file of its own
        // (wmf2gd's palette output would blur the colours).
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/wmf2svg", "-o", Pfad(name + ".svg"), Pfad(name + ".wmf")}));
        const Bytes svg = pvtool::Lesen(Pfad(name + ".svg"));
        const std::string text(svg.begin(), svg.end());
        EXPECT_NE(text.find("<image x=\"0.000000\" y=\"0.000000\" width=\"40.000000\" height=\"30.000000\""),
                  std::string::npos);
        const pvtest::Rgbabild gerendert = pvtest::ImageMagickRgba(Pfad(name + "-1.png"), box_.Path("work"));
        const std::vector<UInt8> quelle = pvtest::Rgbapixel(b);
        ASSERT_EQ(gerendert.breite, 40);
        ASSERT_EQ(gerendert.hoehe, 30);
        ASSERT_EQ(gerendert.rgba.size(), quelle.size());
        int abweichend = 0;
        for (std::size_t i = 0; i < quelle.size(); ++i)
            if (i % 4 != 3 && gerendert.rgba[i] != quelle[i]) ++abweichend;
        EXPECT_EQ(abweichend, 0);
    }
}

// A failed write or an image the 16-bit header cannot describe replaces
// nothing and reports failure.
TEST_F(WmfWriter, FailuresReplaceNothing) {
    Bildrec* b = Behalten(pvtest::Testbild(64, 64, 32, [](SInt32 x, SInt32) { return UInt32(x); }));
    pvtool::Schreiben(Pfad("alt.wmf"), Bytes{1, 2, 3});
    for (SInt64 nach : {SInt64(10), SInt64(200), SInt64(64 * 64 * 3 + 100)}) {
        pv::files::InjectWriteFailureAfter(nach);
        EXPECT_FALSE(Schreiben(b, "alt.wmf")) << nach;
        pv::files::ClearWriteFailureInjection();
        EXPECT_EQ(pvtool::Lesen(Pfad("alt.wmf")), (Bytes{1, 2, 3}));
    }
    Bildrec* breit = Behalten(pvtest::Testbild(40000, 1, 1, [](SInt32, SInt32) { return 0u; }));
    EXPECT_FALSE(Schreiben(breit, "breit.wmf"));
}

}  // namespace
