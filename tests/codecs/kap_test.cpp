// KAP charts: the header's palette, size and depth, the run-length rows, and
// rows of charts we encode here compared with GDAL's BSB decoding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/Kap.h"
#include "../platform/files_test_util.h"
#include "../support/external_tools.h"

namespace {

// Encodes one run: `count` pixels of palette index `value` at `depth` bits.
void KapRun(std::vector<UInt8>& out, int value, int count, int depth) {
    // With shift = 7 - depth, the first byte holds the flag bit, then depth colour bits, then
    // shift low bits for the length. At depth 7 no length bits remain there, so a run longer than
    // one pixel needs a further byte.
    const int shift = 7 - depth;
    const int len = count - 1;
    // Counts the 7-bit groups that do not fit the first byte. At depth 4 a run of 300 gives len
    // 299: 299 >> 3 is 37, 299 >> 10 is 0, so one extra byte follows. For palette index 0 the
    // bytes are 0x8A and 0x2B.
    int extra = 0;
    while ((len >> (shift + 7 * extra)) != 0) ++extra;
    // Stored colours start at 1, so the first byte of a run is never 0, the value that KapFile
    // writes after each row. The index may be at most (1 << depth) - 2, or the colour would spill
    // into the flag bit.
    const int colour = value + 1;
    out.push_back(UInt8((extra ? 0x80 : 0) | (colour << shift) | (len >> (7 * extra))));
    for (int j = extra - 1; j >= 0; --j) out.push_back(UInt8((j ? 0x80 : 0) | ((len >> (7 * j)) & 0x7F)));
}

struct KapChart {
    int width, height, depth;
    std::vector<std::vector<UInt8>> rows;  // palette indexes
};

std::vector<UInt8> KapFile(const KapChart& c, const std::string& extraHeader = "") {
    std::string head = "!Test chart\r\nVER/2.0\r\nBSB/NA=TEST CHART,NU=1,RA=" + std::to_string(c.width) + "," +
                       std::to_string(c.height) + ",DU=254\r\n" +
                       "KNP/SC=80000,GD=WGS84,PR=MERCATOR,PP=0,PI=UNKNOWN,SP=UNKNOWN,SK=0.0,TA=90,UN=METRES,SD=MLLW,"
                       "DX=1,DY=1\r\n";
    // Entry i describes palette index i - 1, matching the +1 in KapRun. At depth 1 that leaves a
    // single line, RGB/1.
    for (int i = 1; i < (1 << c.depth); ++i)
        head += "RGB/" + std::to_string(i) + "," + std::to_string(i * 7 % 256) + "," + std::to_string(i * 13 % 256) +
                "," + std::to_string(255 - i) + "\r\n";
    // The extra lines follow the generated RGB/ lines, so a test can repeat an entry and see the
    // later one win.
    head += extraHeader + "IFM/" + std::to_string(c.depth) + "\r\n";
    std::vector<UInt8> f(head.begin(), head.end());
    f.push_back(0x1A);
    f.push_back(0);
    f.push_back(UInt8(c.depth));
    std::vector<UInt32> index;
    for (int y = 0; y < c.height; ++y) {
        // The offset is taken before the row number is written, because a table entry points at
        // the number and not at the first run.
        index.push_back(UInt32(f.size()));
        const int number = y + 1;
        // Row numbers count from 1 in 7-bit groups, high group first. Row 130 becomes 0x81, 0x02.
        // Two groups are enough up to row 16,383.
        if (number >= 128) f.push_back(UInt8(0x80 | (number >> 7)));
        f.push_back(UInt8(number & 0x7F));
        const std::vector<UInt8>& r = c.rows[std::size_t(y)];
        for (std::size_t x = 0; x < r.size();) {
            std::size_t n = 1;
            while (x + n < r.size() && r[x + n] == r[x]) ++n;
            KapRun(f, r[x], int(n), c.depth);
            x += n;
        }
        f.push_back(0);
    }
    // The table's own offset has to be read before the entries are appended. It goes last in the
    // file, big-endian like the entries, so a reader starts from the final four bytes.
    const UInt32 table = UInt32(f.size());
    for (UInt32 v : index)
        for (int s = 24; s >= 0; s -= 8) f.push_back(UInt8(v >> s));
    for (int s = 24; s >= 0; s -= 8) f.push_back(UInt8(table >> s));
    return f;
}

KapChart Pattern(int width, int height, int depth) {
    KapChart c{width, height, depth, {}};
    const int colours = (1 << depth) - 1;
    for (int y = 0; y < height; ++y) {
        std::vector<UInt8> r(static_cast<std::size_t>(width));
        // The divisor cycles through 1, 41, 81, 121 and 161 with y, giving rows of single pixels
        // as well as long runs. The modulus keeps indexes at or below (1 << depth) - 2, the limit
        // KapRun needs; at depth 1 every pixel is 0.
        for (int x = 0; x < width; ++x) r[std::size_t(x)] = UInt8(((x / (1 + y % 5 * 40)) + y / 3) % colours);
        c.rows.push_back(r);
    }
    return c;
}

TEST(KapTest, HeaderFieldsAndPalette) {
    const KapChart c = Pattern(300, 20, 4);
    // Entry 1 is given a second time with 300, which a byte keeps as 300 - 256 = 44. Numbers 0 and
    // 256 lie outside the entries 1 to 255 and must change no slot.
    std::vector<UInt8> f = KapFile(c, "RGB/1,300,0,0\r\nRGB/0,9,9,9\r\nRGB/256,9,9,9\r\n");
    SInt32 w = 0, h = 0, d = 0, len = 0;
    UInt8 r[256], g[256], b[256];
    std::fill(r, r + 256, 1);
    std::fill(g, g + 256, 1);
    std::fill(b, b + 256, 1);
    ASSERT_TRUE(KapParseHeader(f.data(), SInt32(f.size()), w, h, d, r, g, b, len));
    EXPECT_EQ(w, 300);  // through the two-value form of RA=300,20,DU=254
    EXPECT_EQ(h, 20);
    EXPECT_EQ(d, 4);
    // The length returned is the offset of the 0x1A byte itself, not of the first row.
    EXPECT_EQ(f[std::size_t(len)], 0x1A);
    EXPECT_EQ(r[0], 44);  // RGB/1,300,0,0
    EXPECT_EQ(g[0], 0);
    EXPECT_EQ(r[14], 7 * 15 % 256);
    EXPECT_EQ(r[15], 1);  // slots no line names keep the caller's value
    EXPECT_EQ(r[255], 1);

    // The depth byte after the 0x1A wins over IFM/; the four-value RA= form.
    std::string four = "BSB/RA=1,2,640,480\nIFM/4\n";
    std::vector<UInt8> v(four.begin(), four.end());
    v.insert(v.end(), {0x1A, 0, 7});
    ASSERT_TRUE(KapParseHeader(v.data(), SInt32(v.size()), w, h, d, r, g, b, len));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(d, 7);

    const std::string refused[] = {
        std::string("\x1A", 1), "BSB/RA=10,10\nno end byte",       "BSB/NA=X\n\x1A\0\x04",
        "BSB/RA=x,y\n\x1A\0\x04", std::string("BSB/RA=10,10\n\x1A\0\x08", 15), std::string("BSB/RA=10,10\n\x1A\0\x00", 15),
        "BSB/RA=10,10\n\x1A\0", "BSB/RA=100000,100000\n\x1A\0\x04",
        "BSB/RA=10,10", // the last line without a line feed is not read
    };
    for (const std::string& s : refused) {
        std::vector<UInt8> bytes(s.begin(), s.end());
        // This case gets its end bytes here, so the unfinished RA= line is followed by a complete
        // header end.
        if (s == "BSB/RA=10,10") bytes.insert(bytes.end(), {0x1A, 0, 4});
        EXPECT_FALSE(KapParseHeader(bytes.data(), SInt32(bytes.size()), w, h, d, r, g, b, len)) << s;
    }
}

TEST(KapTest, RowsRunsAndBounds) {
    // Depth 7: no length bits in the run byte; 0x05 is colour 5, one pixel, written as 4.
    std::vector<UInt8> f = {'X', 0x1A, 0, 7};
    const UInt32 row = UInt32(f.size());
    f.insert(f.end(), {0x81, 0x02, 0x05, 0x85, 0x03, 0x00});  // row number 130, then 1 × 4, then 4 × 4
    const UInt32 table = UInt32(f.size());
    // Here row is 4 and table is 10. The entries read 4, 255 and 10, and the pushes below add the
    // closing word, again 10. The file is 26 bytes long, so 255 lies past its end.
    f.insert(f.end(), {0, 0, 0, UInt8(row), 0, 0, 0, 0xFF, 0, 0, 0, UInt8(table)});
    // (table entry 1 points outside the file)
    f.push_back(0);
    f.push_back(0);
    f.push_back(0);
    f.push_back(UInt8(table));
    // The filler shows which pixels were written: the runs cover 1 + 4 = 5, and the other three
    // must keep 0xEE.
    std::vector<UInt8> out(8, 0xEE);
    ASSERT_TRUE(KapDecodeRow(f.data(), SInt32(f.size()), 0, out.data(), 8, 7));
    EXPECT_EQ(out, (std::vector<UInt8>{4, 4, 4, 4, 4, 0xEE, 0xEE, 0xEE}));
    std::vector<UInt8> narrow(3, 0xEE);
    ASSERT_TRUE(KapDecodeRow(f.data(), SInt32(f.size()), 0, narrow.data(), 3, 7));  // runs cut at the row's end
    EXPECT_EQ(narrow, (std::vector<UInt8>{4, 4, 4}));
    std::vector<UInt8> untouched(8, 0xEE);
    EXPECT_FALSE(KapDecodeRow(f.data(), SInt32(f.size()), 1, untouched.data(), 8, 7));
    EXPECT_FALSE(KapDecodeRow(f.data(), SInt32(f.size()), 100000, untouched.data(), 8, 7));
    EXPECT_EQ(untouched, std::vector<UInt8>(8, 0xEE));
    // Every cut of the file fails or decodes without reading past it (ASan).
    for (std::size_t n = 0; n < f.size(); ++n) {
        // Each cut is a vector of its own length, so a read past its end leaves the allocation.
        // The result is ignored because both outcomes are allowed.
        std::vector<UInt8> cut(f.begin(), f.begin() + std::ptrdiff_t(n));
        KapDecodeRow(cut.data(), SInt32(cut.size()), 0, out.data(), 8, 7);
    }
}

// GDAL's BSB driver decodes the same charts to the same palette indexes.
TEST(KapTest, RowsEqualGdalDecoding) {
    const char* gdal = "/usr/bin/gdal_translate";
    if (!pvtool::Vorhanden(gdal)) GTEST_SKIP() << "gdal_translate missing";
    pvtest::TempHome home;
    for (int depth : {1, 3, 4, 7}) {
        // A height of 150 passes row 128, so two-byte row numbers are covered, and a width of 517
        // needs extra length bytes at each of these depths.
        const KapChart c = Pattern(517, 150, depth);
        const std::vector<UInt8> f = KapFile(c);
        const std::string kap = home.path("chart " + std::to_string(depth) + ".kap");
        const std::string pgm = home.path("chart.pgm");
        pvtool::Schreiben(kap, f);
        ASSERT_TRUE(pvtool::Ausfuehren({gdal, "-q", "-of", "PNM", kap, pgm})) << depth;
        const std::vector<UInt8> judged = pvtool::Lesen(pgm);
        ASSERT_GE(judged.size(), std::size_t(c.width) * std::size_t(c.height));
        // Counting back from the end of the file skips the PGM header without parsing it; the
        // samples are one byte each with no row padding.
        const UInt8* pixels = judged.data() + judged.size() - std::size_t(c.width) * std::size_t(c.height);
        SInt32 w = 0, h = 0, d = 0, len = 0;
        UInt8 r[256] = {}, g[256] = {}, b[256] = {};
        ASSERT_TRUE(KapParseHeader(f.data(), SInt32(f.size()), w, h, d, r, g, b, len));
        ASSERT_EQ(d, depth);
        std::vector<UInt8> row(static_cast<std::size_t>(w));
        for (SInt32 y = 0; y < h; ++y) {
            ASSERT_TRUE(KapDecodeRow(f.data(), SInt32(f.size()), y, row.data(), w, d));
            ASSERT_EQ(row, c.rows[std::size_t(y)]) << "depth " << depth << " row " << y;
            ASSERT_EQ(0, std::memcmp(row.data(), pixels + std::size_t(y) * std::size_t(w), std::size_t(w)))
                << "depth " << depth << " row " << y;
        }
    }
}

}  // namespace
