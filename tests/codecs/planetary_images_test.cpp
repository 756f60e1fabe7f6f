// The PCT, PDS and IMQ decoders on the files of
// scripts/make-decoder-fixtures, their refusals, and the IMQ code tree's
// rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "codecs/PlanetaryImages.h"
#include "codecs/decoded_buffer.h"
#include "codecs/decoder_fixtures.h"
#include "support/external_tools.h"

namespace {

namespace fx = pvtest::decoders;
using Bytes = std::vector<UInt8>;

// A macro because GTEST_SKIP returns from the enclosing function: inside a helper it would leave
// just the helper, and the test would run on.
#define REQUIRE_FIXTURES() \
    if (fx::Folder().empty()) GTEST_SKIP() << "scripts/make-decoder-fixtures did not run"

// Replaces the first occurrence of alt by neu, which may differ in length. If alt is absent, the
// test is marked as failed and the bytes come back unchanged.
Bytes Ersetzt(Bytes d, const std::string& alt, const std::string& neu) {
    const auto it = std::search(d.begin(), d.end(), alt.begin(), alt.end());
    EXPECT_NE(it, d.end()) << alt;
    if (it == d.end()) return d;
    // Kept as an index, since erase invalidates the iterator.
    const auto stelle = it - d.begin();
    d.erase(it, it + std::ptrdiff_t(alt.size()));
    d.insert(d.begin() + stelle, neu.begin(), neu.end());
    return d;
}

// The offsets of the first `anzahl` records of an IMQ file.
std::vector<std::size_t> Saetze(const Bytes& d, int anzahl) {
    std::vector<std::size_t> r;
    std::size_t pos = 0;
    while (pos + 2 <= d.size() && int(r.size()) < anzahl) {
        r.push_back(pos);
        // A record is a two-byte little-endian length, that many bytes, and a pad byte when the
        // length is odd: length 5 advances by 2 + 5 + 1 = 8.
        const std::size_t n = d[pos] | d[pos + 1] << 8;
        pos += 2 + n + (n & 1);
    }
    return r;
}

TEST(PctDecoder, ReadsWholeAndShortFilesAndRefusesOtherHeaders) {
    REQUIRE_FIXTURES();
    for (const char* name : {"pct", "pct-short"}) {
        SCOPED_TRACE(name);
        const Bytes d = fx::Read(std::string(name) + ".pct");
        pvtest::DecodedBuffer b;
        RGBColor palette[256];
        SInt32 aufloesung = 0;
        ASSERT_EQ(PctDecode(d.data(), SInt32(d.size()), &b.gw, &b.ct, palette, &aufloesung), 0);
        EXPECT_EQ(aufloesung, 300);
        EXPECT_EQ(palette[255].green, 0xFFFF);
        EXPECT_EQ(fx::Pixels(b.gw), fx::Expected(std::string(name) + ".expected.pgm").pixels)
            << "pixels past the end are black";
    }
    const Bytes gut = fx::Read("pct.pct");
    Bytes vierstellig = gut;
    // "0288" in the first eight bytes is accepted, "289" is refused.
    std::copy_n("0288    ", 8, vierstellig.begin());
    Bytes falsch = gut;
    std::copy_n("289     ", 8, falsch.begin());
    Bytes tief = gut;
    // The field holds ASCII digits, so 16 is written as two characters; the decoder refuses that
    // depth.
    tief[8 + 122] = '1', tief[8 + 123] = '6';
    Bytes nullbreit = gut;
    std::copy_n("0  ", 3, nullbreit.begin() + 8 + 106);
    const std::pair<Bytes, SInt32> faelle[] = {{vierstellig, 0}, {falsch, -1}, {tief, -1}, {nullbreit, -1},
                                               {Bytes(gut.begin(), gut.begin() + 200), -1}};
    for (const auto& [daten, status] : faelle) {
        pvtest::DecodedBuffer b;
        RGBColor palette[256];
        // The resolution is optional: with a null pointer the accepted variant still decodes.
        EXPECT_EQ(PctDecode(daten.data(), SInt32(daten.size()), &b.gw, &b.ct, palette, nullptr), status);
    }
}

TEST(PdsDecoder, ReadsLabelledImagesAndMocFragments) {
    REQUIRE_FIXTURES();
    struct Fall {
        const char* name;
        SInt32 breite, hoehe;
    };
    // The MOC fragments hold 160, 64 and 96 bytes. The compressed middle one adds no rows, so at
    // 32 pixels a row the height is 160 / 32 + 96 / 32 = 5 + 3 = 8.
    for (const Fall& f : {Fall{"pds", 100, 50}, Fall{"pds-comment", 100, 50}, Fall{"pds-moc", 32, 8}}) {
        SCOPED_TRACE(f.name);
        const Bytes d = fx::Read(std::string(f.name) + ".img");
        pvtest::DecodedBuffer b;
        RGBColor palette[256];
        SInt32 w = 0, h = 0, tiefe = 0, etikett = 0;
        // Success is 1 here and refusal 0, whereas PctDecode returns 0 for success and -1 for
        // refusal. The last argument receives the label's length in bytes.
        ASSERT_EQ(PdsReadImage(d.data(), SInt32(d.size()), &w, &h, &tiefe, &b.gw, &b.ct, palette, &etikett), 1);
        EXPECT_EQ(w, f.breite);
        EXPECT_EQ(h, f.hoehe) << "a MOC image has the rows of its uncompressed fragments";
        EXPECT_EQ(tiefe, 8);
        const std::string text(d.begin(), d.begin() + etikett);
        EXPECT_EQ(text.substr(text.size() - 5), "END\r\n") << "the label runs through its END line";
        EXPECT_EQ(fx::Pixels(b.gw), fx::Expected(std::string(f.name) + ".expected.pgm").pixels);
    }
}

TEST(PdsDecoder, RefusesWhatItCannotShow) {
    REQUIRE_FIXTURES();
    const Bytes gut = fx::Read("pds.img");
    Bytes allekomprimiert = fx::Read("pds-moc.img");
    // The fragments start after the 256-byte label: 160, 64 and 96 data bytes.
    ASSERT_GT(allekomprimiert.size(), std::size_t(256 + 63 + 160 + 63 + 64 + 44)) << fx::Path("pds-moc.img");
    // Byte 44 of a fragment's 63-byte header marks compression. The first and third fragments are
    // changed, at offsets 300 and 650; the second is compressed already, so none is left to show.
    allekomprimiert[256 + 44] = 1;
    allekomprimiert[256 + 63 + 160 + 63 + 64 + 44] = 1;
    const std::pair<const char*, Bytes> faelle[] = {
        {"^IMAGE = 1", Ersetzt(gut, "^IMAGE = 6", "^IMAGE = 1")},
        {"SAMPLE_BITS = 16", Ersetzt(gut, "SAMPLE_BITS = 8\r", "SAMPLE_BITS = 16\r")},
        {"LINES = 0", Ersetzt(gut, "LINES = 50", "LINES = 0 ")},
        {"no PDS label", Ersetzt(gut, "PDS_VERSION_ID", "XDS_VERSION_ID")},
        {"every MOC fragment compressed", allekomprimiert},
    };
    for (const auto& [name, d] : faelle) {
        SCOPED_TRACE(name);
        pvtest::DecodedBuffer b;
        RGBColor palette[256];
        SInt32 w = 0, h = 0, tiefe = 0, etikett = 0;
        EXPECT_EQ(PdsReadImage(d.data(), SInt32(d.size()), &w, &h, &tiefe, &b.gw, &b.ct, palette, &etikett), 0);
        // A refusal must leave no image behind for the caller.
        EXPECT_EQ(b.gw, nullptr);
    }
}

// Labels with or without blanks around the equals sign (the label language
// allows both) read like GDAL's PDS driver reads them.
TEST(PdsDecoder, KeysWithoutBlanksAroundTheEqualsSignAreReadAsGdalReadsThem) {
    REQUIRE_FIXTURES();
    const char* gdal = "/usr/bin/gdal_translate";
    if (!pvtool::Vorhanden(gdal)) GTEST_SKIP() << "gdal_translate missing";
    const Bytes gut = fx::Read("pds.img");
    // Trailing blanks keep each replacement as long as the original. A shorter label would move
    // the image away from the record that ^IMAGE names: record 6 of 112 bytes begins at (6 - 1) *
    // 112 = 560.
    const std::pair<const char*, Bytes> faelle[] = {
        {"LINES=50", Ersetzt(gut, "LINES = 50", "LINES=50  ")},
        {"LINES =50", Ersetzt(gut, "LINES = 50", "LINES =50 ")},
        {"LINES= 50", Ersetzt(gut, "LINES = 50", "LINES= 50 ")},
        {"all keys", Ersetzt(Ersetzt(Ersetzt(Ersetzt(Ersetzt(gut, "RECORD_BYTES = 112", "RECORD_BYTES=112  "),
                                                     "^IMAGE = 6", "^IMAGE=6  "),
                                             "LINE_SAMPLES = 100", "LINE_SAMPLES=100  "),
                                     "SAMPLE_BITS = 8", "SAMPLE_BITS=8  "),
                             "LINE_PREFIX_BYTES = 12", "LINE_PREFIX_BYTES=12  ")},
    };
    const std::vector<UInt8> erwartet = fx::Expected("pds.expected.pgm").pixels;
    for (const auto& [name, d] : faelle) {
        SCOPED_TRACE(name);
        const std::string datei = fx::Path("variant.img"), pgm = fx::Path("variant.pgm");
        // gdal_translate reads from disk, so the variant is written out; each case overwrites the
        // same two files.
        pvtool::Schreiben(datei, d);
        ASSERT_TRUE(pvtool::Ausfuehren({gdal, "-q", "-of", "PNM", datei, pgm}));
        const std::vector<UInt8> judged = pvtool::Lesen(pgm);
        ASSERT_GE(judged.size(), erwartet.size());
        // A binary PGM ends with its pixels, so the last 100 * 50 = 5000 bytes are taken without
        // parsing the header. The size check before it keeps the subtraction inside the vector.
        const std::vector<UInt8> gdalpixel(judged.end() - std::ptrdiff_t(erwartet.size()), judged.end());
        pvtest::DecodedBuffer b;
        RGBColor palette[256];
        SInt32 w = 0, h = 0, tiefe = 0;
        ASSERT_EQ(PdsReadImage(d.data(), SInt32(d.size()), &w, &h, &tiefe, &b.gw, &b.ct, palette, nullptr), 1);
        EXPECT_EQ(w, 100);
        EXPECT_EQ(h, 50);
        EXPECT_EQ(fx::Pixels(b.gw), gdalpixel);
        EXPECT_EQ(fx::Pixels(b.gw), erwartet);
    }
}

// A histogram with the given counts (the rest 0).
Bytes Histogramm(std::initializer_list<std::pair<int, UInt32>> zahlen) {
    // 512 counts of four bytes each.
    Bytes h(2048, 0);
    // Values count from 1 to 512 and the low byte comes first: a count of 7 for value 256 puts 7
    // at byte 4 * 255 = 1020. Value 0 would index outside the array.
    for (const auto& [wert, zahl] : zahlen)
        for (int k = 0; k < 4; ++k) h[std::size_t(4 * (wert - 1) + k)] = UInt8(zahl >> (8 * k));
    return h;
}

TEST(ImqDecoder, CodeTreeRules) {
    ImqTree baum;
    // Equal counts: the earlier value on the 0 branch. Leaves 1 and 256 give
    // 100, 99, 99 (99 - 256 modulo 256).
    ASSERT_TRUE(ImqBuildTree(Histogramm({{1, 7}, {256, 7}}).data(), baum));
    UInt8 aus[3];
    // The first byte is the first pixel; the code bits follow, highest bit first, so 0x40 starts
    // with 0, 1. A leaf's value is subtracted from the previous pixel: bit 0 takes leaf 1 and
    // gives 100 - 1 = 99.
    const UInt8 zeile[] = {100, 0x40};
    EXPECT_EQ(ImqDecodeLineWithTree(baum, zeile, 2, aus, 3), 3);
    EXPECT_EQ(Bytes(aus, aus + 3), (Bytes{100, 99, 99}));
    // One value: every bit gives it.
    ASSERT_TRUE(ImqBuildTree(Histogramm({{3, 9}}).data(), baum));
    UInt8 acht[9];
    // The first pixel and eight one-bit codes fill nine pixels, each 3 less than the one before:
    // 50 - 8 * 3 = 26.
    const UInt8 eins[] = {50, 0xA5};
    EXPECT_EQ(ImqDecodeLineWithTree(baum, eins, 2, acht, 9), 9);
    EXPECT_EQ(acht[8], UInt8(50 - 24));
    // Nothing counted (the 512th count does not count): no code.
    EXPECT_FALSE(ImqBuildTree(Histogramm({{512, 40}}).data(), baum));
}

TEST(ImqDecoder, DecodesTheFixtureAndStopsCleanlyOnDamage) {
    REQUIRE_FIXTURES();
    const Bytes d = fx::Read("imq.imq");
    // The fill value makes bytes that the decoder does not write stand out in the comparisons.
    Bytes bild(800 * 800, 0x5A);
    ASSERT_EQ(ImqDecompress(d.data(), SInt32(d.size()), bild.data()), 1);
    const Bytes soll = fx::Expected("imq.expected.pgm").pixels;
    EXPECT_EQ(bild, soll);

    // Cut inside line 501: 500 lines decoded, the rest left as it was.
    const std::vector<std::size_t> saetze = Saetze(d, 3 + 2 + 3 + 1 + 501);
    ASSERT_EQ(saetze.size(), 510u);
    const Bytes kurz(d.begin(), d.begin() + std::ptrdiff_t(saetze.back() + 5));
    Bytes teil(800 * 800, 0x5A);
    ASSERT_EQ(ImqDecompress(kurz.data(), SInt32(kurz.size()), teil.data()), 1);
    EXPECT_TRUE(std::equal(teil.begin(), teil.begin() + 500 * 800, soll.begin()));
    EXPECT_TRUE(std::all_of(teil.begin() + 500 * 800, teil.end(), [](UInt8 b) { return b == 0x5A; }));

    // An all-zero encoding histogram, or a record longer than the file: 0.
    Bytes leer = d;
    // Records 5 to 7 hold the encoding histogram. Their length bytes stay, so the chain of records
    // remains intact and just the counts become zero. The offsets found in d apply because leer is
    // a copy of it.
    for (int i = 5; i < 8; ++i) {
        const std::size_t n = leer[saetze[i]] | leer[saetze[i] + 1] << 8;
        std::fill_n(leer.begin() + std::ptrdiff_t(saetze[i] + 2), n, 0);
    }
    EXPECT_EQ(ImqDecompress(leer.data(), SInt32(leer.size()), teil.data()), 0);
    const Bytes nurkopf(d.begin(), d.begin() + 40);
    EXPECT_EQ(ImqDecompress(nurkopf.data(), SInt32(nurkopf.size()), teil.data()), 0);
}

}  // namespace
