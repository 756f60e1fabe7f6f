// The CAM and SFW stream rebuilders: the lengths they write, their Huffman
// tables against the ones cjpeg writes by default (the standard tables), and
// the SFW repair's rules for its markers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/CameraCodecs.h"
#include "foundation/file_sandbox.h"
#include "support/external_tools.h"

namespace {

using Bytes = std::vector<UInt8>;

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The payloads (after the length) of the segments with the marker code,
// joined, from the start of the stream up to its scan.
Bytes Segmente(const Bytes& jpeg, std::size_t von, UInt8 code) {
    Bytes r;
    for (std::size_t p = von; p + 4 <= jpeg.size() && jpeg[p] == 0xFF && jpeg[p + 1] != 0xDA;) {
        const std::size_t laenge = std::size_t(jpeg[p + 2]) << 8 | jpeg[p + 3];
        if (jpeg[p + 1] == code) r.insert(r.end(), jpeg.begin() + std::ptrdiff_t(p + 4), jpeg.begin() + std::ptrdiff_t(p + 2 + laenge));
        p += 2 + laenge;
    }
    return r;
}

TEST(CameraStreams, CamStreamHasItsFixedLengthAndTheStandardTables) {
    const SInt32 a = 37, b = 5, c = 11;
    Bytes block(128 + a + b + c);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = UInt8(i * 7);
    Bytes aus(641 + a + b + c + 16, 0xEE);
    SInt32 laenge = 5;  // the output length grows by what is written
    EXPECT_EQ(CamBuildJPEG(block.data(), aus.data(), 0, &laenge, a, b, c), 0);
    EXPECT_EQ(laenge, 5 + 641 + a + b + c);
    EXPECT_EQ(aus[640 + a + b + c], 0xD9);
    EXPECT_EQ(aus[641 + a + b + c], 0xEE) << "nothing beyond the stream";
    EXPECT_EQ(Bytes(aus.begin() + 25, aus.begin() + 89), Bytes(block.begin(), block.begin() + 64));
    EXPECT_EQ(Bytes(aus.end() - 16 - 2 - c, aus.end() - 16 - 2), Bytes(block.end() - c, block.end()));

    if (!pvtool::Vorhanden("/usr/bin/cjpeg")) GTEST_SKIP() << "cjpeg is not installed";
    pvtest::FileSandbox box;
    const std::string ppm = box.Path("work/q.ppm"), jpg = box.Path("work/q.jpg");
    pvtest::FileSandbox::Write(ppm, "P6\n8 8\n255\n" + std::string(192, '\x40'));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/cjpeg", ppm}, jpg));
    // cjpeg writes DC 0, AC 0, DC 1, AC 1, as the CAM stream does.
    EXPECT_EQ(Segmente(aus, 2, 0xC4), Segmente(pvtool::Lesen(jpg), 2, 0xC4));
}

// An SFW stream: header bytes, FF C8, the application segment (D0), an
// unknown segment (D4), a quantisation segment (CB), the scan (CA) and its
// data, FF C9.
Bytes Sfw(UInt8 zweiter = 0xD0, bool ende = true) {
    Bytes d = {'S', 'F', 'W', 0, 0xFF, 0xC8, 0xFF, zweiter, 0x00, 0x10};
    d.insert(d.end(), 14, 0x55);
    d = d + Bytes{0xFF, 0xD4, 0x00, 0x04, 1, 2} + Bytes{0xFF, 0xCB, 0x00, 0x03, 9};
    d = d + Bytes{0xFF, 0xCA, 0x00, 0x03, 7, 0x12, 0xFF, 0x00, 0x34};
    if (ende) d = d + Bytes{0xFF, 0xC9};
    return d + Bytes{0xAB};
}

TEST(CameraStreams, SfwRepairMapsMarkersAndInsertsTheTables) {
    Bytes d = Sfw();
    Bytes aus(d.size() + 420 + 64, 0);
    SInt32 laenge = 0;
    ASSERT_EQ(SfwFixMarkers(d.data(), d.data() + d.size() - 1, aus.data(), &laenge), 0);
    ASSERT_EQ(laenge, SInt32(d.size() - 4 - 1 + 420));
    aus.resize(std::size_t(laenge));
    const Bytes kopf = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 0};
    EXPECT_EQ(Bytes(aus.begin(), aus.begin() + 13), kopf);
    EXPECT_EQ(Bytes(aus.begin() + 20, aus.begin() + 22), (Bytes{0xFF, 0xFE})) << "an unknown segment is a comment";
    EXPECT_EQ(aus[27], 0xDB);
    EXPECT_EQ(Bytes(aus.begin() + 31, aus.begin() + 35), (Bytes{0xFF, 0xC4, 0x01, 0xA2}));
    EXPECT_EQ(aus[35], 0x00);            // DC 0 first,
    EXPECT_EQ(aus[35 + 29], 0x01);       // then DC 1,
    EXPECT_EQ(aus[35 + 58], 0x10);       // AC 0 and
    EXPECT_EQ(aus[35 + 58 + 179], 0x11); // AC 1
    EXPECT_EQ(Bytes(aus.end() - 11, aus.end()), (Bytes{0xFF, 0xDA, 0x00, 0x03, 7, 0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD9}));
    EXPECT_EQ(aus.back(), 0xD9);

    struct Fall {
        const char* name;
        Bytes daten;
    };
    Bytes zulang = Sfw();
    zulang[33] = 0x40;  // the quantisation segment reaches past the end
    const Fall faelle[] = {
        {"application marker D1", Sfw(0xD1)},
        {"no end marker", Sfw(0xD0, false)},
        {"segment past the end", zulang},
        {"no start", Bytes(40, 0xFF)},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Bytes e = f.daten;
        Bytes a(e.size() + 420, 0);
        SInt32 n = 0;
        EXPECT_EQ(SfwFixMarkers(e.data(), e.data() + e.size() - 1, a.data(), &n), -128);
        EXPECT_EQ(n, 0);
    }
}

// A JPEG made by cjpeg (standard Huffman tables) turned into an SFW stream:
// the markers replaced by their SFW codes and the Huffman tables left out.
// The rebuilt stream decodes under djpeg to the very pixels of the JPEG.
TEST(CameraStreams, SfwFromACjpegFileRebuildsToTheSamePixels) {
    if (!pvtool::AlleVorhanden({"/usr/bin/cjpeg", "/usr/bin/djpeg"})) GTEST_SKIP() << "cjpeg or djpeg missing";
    pvtest::FileSandbox box;
    const std::string ppm = box.Path("work/q.ppm"), jpg = box.Path("work/q.jpg"), neu = box.Path("work/n.jpg");
    std::string pixel;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) pixel += {char(x * 6), char(y * 10), char((x + y) * 4)};
    pvtest::FileSandbox::Write(ppm, "P6\n40 24\n255\n" + pixel);
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/cjpeg", "-quality", "90", ppm}, jpg));
    const Bytes jpeg = pvtool::Lesen(jpg);
    Bytes sfw = {'S', 'F', 'W', '9', '4', 'A', 0, 0};
    std::size_t p = 2;
    sfw.insert(sfw.end(), {0xFF, 0xC8});
    while (p + 4 <= jpeg.size()) {
        const UInt8 code = jpeg[p + 1];
        const std::size_t laenge = std::size_t(jpeg[p + 2]) << 8 | jpeg[p + 3];
        const UInt8 sfwcode = code == 0xE0 ? 0xD0 : code == 0xDB ? 0xCB : code == 0xC0 ? 0xA0 : code == 0xDA ? 0xCA : 0;
        if (code == 0xDA) {
            sfw.insert(sfw.end(), {0xFF, 0xCA});
            sfw.insert(sfw.end(), jpeg.begin() + std::ptrdiff_t(p + 2), jpeg.end() - 2);
            sfw.insert(sfw.end(), {0xFF, 0xC9});
            break;
        }
        if (code != 0xC4) {  // the Huffman tables stay out
            ASSERT_NE(sfwcode, 0) << "marker " << int(code);
            sfw.insert(sfw.end(), {0xFF, sfwcode});
            sfw.insert(sfw.end(), jpeg.begin() + std::ptrdiff_t(p + 2), jpeg.begin() + std::ptrdiff_t(p + 2 + laenge));
        }
        p += 2 + laenge;
    }
    Bytes aus(sfw.size() + 204800, 0);
    SInt32 laenge = 0;
    ASSERT_EQ(SfwFixMarkers(sfw.data(), sfw.data() + sfw.size() - 1, aus.data(), &laenge), 0);
    aus.resize(std::size_t(laenge));
    pvtest::FileSandbox::Write(neu, std::string(aus.begin(), aus.end()));
    std::string vorher, nachher;
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/djpeg", "-ppm", jpg}, &vorher));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/djpeg", "-ppm", neu}, &nachher));
    EXPECT_FALSE(vorher.empty());
    EXPECT_EQ(vorher, nachher);
}

}  // namespace
