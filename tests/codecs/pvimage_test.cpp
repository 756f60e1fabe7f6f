// The image buffer object, and JPEG in and out of it: reduced decoding, the
// marker walk that attaches JFIF density, ICC profile and IPTC, the IPTC-IIM
// codec of the object, and writing an object back as a JPEG.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "bridges/PrvGWorld.h"
#include "codecs/NotificationCenter.h"
#include "codecs/PVImage.h"
#include "formats/tiffjpeg/JpegGlue.h"
#include "formats/tiffjpeg/JpegImageBuffer.h"
#include "platform/memory/MacMemory.h"
#include "../platform/files_test_util.h"
#include "../support/external_tools.h"

namespace {

// Tests compare it with totals counted from SetUp, or with a value saved just before the call of
// interest.
int g_changes = 0;
void CountChange(NotificationCenter*, void*, const char*, const void*, const void*) { ++g_changes; }

class PVImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_changes = 0;
        NotificationCenterAddObserver(NotificationCenterGetDefault(), &g_changes, CountChange,
                                      kPVImageDidChangeNotification, nullptr);
    }
    // The observer is found again by the address of the counter, the same one SetUp registered.
    void TearDown() override { NotificationCenterRemoveObserver(NotificationCenterGetDefault(), &g_changes, nullptr, nullptr); }
};

TEST_F(PVImageTest, NewImageHasItsSizeDepthAndDefaults) {
    struct Case {
        SInt32 width, height, depth;
        bool colours;
        // Expected left and right edges of the pixel map's bounds, which need not start at 0.
        SInt32 left, right;
    };
    const Case cases[] = {
        {40000, 2, 8, true, -8000, 32000},  // sides above 31,999 get a negative origin
        {37, 23, 32, false, 0, 37},
        {5, 3, 1, true, 0, 5},
    };
    // Equal channels of i * 257 spread 0 to 255 over the full 16-bit range; entry 100 is 25700.
    std::vector<RGBColor> colours(256);
    for (int i = 0; i < 256; ++i) colours[i].red = colours[i].green = colours[i].blue = UInt16(i * 257);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        PVImage* image = nullptr;
        ASSERT_EQ(0, PVImageNew(image, c.width, c.height, c.depth, c.colours ? colours.data() : nullptr, 300, 150));
        ASSERT_NE(nullptr, image);
        SInt32 w = 0, h = 0;
        ImageGWorldGetSize(PVImageGetGWorld(image), w, h);
        EXPECT_EQ(c.width, w);
        EXPECT_EQ(c.height, h);
        EXPECT_EQ(c.depth, ImageGWorldDepth(PVImageGetGWorld(image)));
        Rect bounds;
        // QuickDraw rectangles hold signed 16-bit coordinates, so 40000 could not be a right edge.
        // Shifted to -8000 and 32000 both edges fit and their difference is still the width, which
        // ImageGWorldGetSize reports whatever the origin.
        PrvGetGWorldBounds(PVImageGetGWorld(image)->gworld, &bounds);
        EXPECT_EQ(c.left, bounds.left);
        EXPECT_EQ(c.right, bounds.right);
        EXPECT_EQ(300.0, PVImageGetHResolution(image));
        EXPECT_EQ(150.0, PVImageGetVResolution(image));
        EXPECT_EQ(2, PVImageGetColorModel(image));
        EXPECT_EQ(-1, image->auxIndex);
        EXPECT_EQ(nullptr, PVImageGetPath(image));
        EXPECT_STREQ("", PVImageGetFormatName(image));
        if (c.colours) {
            EXPECT_EQ(100 * 257, PVImageGetColorTable(image)[100].green);
        }
        // A new buffer starts unlocked; its base address is asked for between lock and unlock.
        EXPECT_EQ(0, ImageGWorldIsLocked(PVImageGetGWorld(image)));
        ImageGWorldLock(PVImageGetGWorld(image));
        EXPECT_EQ(1, ImageGWorldIsLocked(PVImageGetGWorld(image)));
        EXPECT_NE(nullptr, ImageGWorldBaseAddr(PVImageGetGWorld(image)));
        // A lower bound, as a row may be padded: 37 pixels at 32 bits need at least 148 bytes.
        EXPECT_GE(ImageGWorldRowBytes(PVImageGetGWorld(image)), c.width * c.depth / 8);
        ImageGWorldUnlock(PVImageGetGWorld(image));
        EXPECT_EQ(0, PVImageDispose(&image));
        EXPECT_EQ(nullptr, image);
    }
    PVImage* none = nullptr;
    // Disposing is harmless both for a pointer to a null image and for a null pointer.
    EXPECT_EQ(0, PVImageDispose(&none));
    EXPECT_EQ(0, PVImageDispose(nullptr));
}

TEST_F(PVImageTest, SettersPostChangesExceptForAnUnchangedPath) {
    PVImage* image = nullptr;
    ASSERT_EQ(0, PVImageNew(image, 4, 4, 32, nullptr, 72, 72));
    std::string path = "/tmp/a.jpg";
    PVImageSetPath(image, path.c_str());
    EXPECT_EQ(1, g_changes);
    // A separate string with equal text shows that the setter compares characters and not
    // addresses.
    const std::string same = path;
    PVImageSetPath(image, same.c_str());        // equal text, other pointer
    PVImageSetPath(image, PVImageGetPath(image));  // the stored pointer itself
    EXPECT_EQ(1, g_changes);
    // Clearing a path that was set is a real change, so it does post.
    PVImageSetPath(image, nullptr);
    EXPECT_EQ(2, g_changes);
    EXPECT_EQ(nullptr, PVImageGetPath(image));

    // The stored name is cut to 255 characters, so 300 come back shortened and not refused.
    const std::string longName(300, 'n');
    PVImageSetFormatName(image, longName.c_str());
    EXPECT_EQ(255u, std::strlen(PVImageGetFormatName(image)));
    PVImageSetHResolution(image, 240);
    PVImageSetComment(image, "note");
    // Two path changes, then one each for the format name, the resolution and the comment.
    EXPECT_EQ(5, g_changes);
    EXPECT_STREQ("note", PVImageGetComment(image));
    RGBColor table[256] = {};
    table[3].blue = 77;
    PVImageSetColorTable(image, table);  // no notification
    EXPECT_EQ(5, g_changes);
    EXPECT_EQ(77, PVImageGetColorTable(image)[3].blue);
    PVImageDispose(&image);
}

TEST_F(PVImageTest, DetachHandsOverPixelsAndComment) {
    // Run with and without a comment, because the text handle comes back null when there is none.
    for (const char* comment : {"hello", static_cast<const char*>(nullptr)}) {
        PVImage* image = nullptr;
        ASSERT_EQ(0, PVImageNew(image, 7, 5, 32, nullptr, 72, 72));
        if (comment) PVImageSetComment(image, comment);
        PVImageSetHasAlpha(image, 1);
        IptcInfoBlock* block = nullptr;
        ASSERT_EQ(0, NewIptcInfoBlock(block));
        PVImageSetIptcBlock(image, block);
        GWorldPtr gw = nullptr;
        CTabHandle ctab = nullptr;
        SInt32 w = 0, h = 0, depth = 0, alpha = 0;
        Handle text = nullptr;
        // The call takes the image's address because it ends the object and clears the caller's
        // pointer. Pixel world, colour table and comment text pass to the caller, who releases
        // each of them separately below.
        EXPECT_EQ(0, PVImageDetachGWorld(&image, gw, ctab, w, h, depth, alpha, text));
        EXPECT_EQ(nullptr, image);
        ASSERT_NE(nullptr, gw);
        EXPECT_EQ(7, w);
        EXPECT_EQ(5, h);
        EXPECT_EQ(32, depth);
        EXPECT_EQ(1, alpha);
        if (comment) {
            ASSERT_NE(nullptr, text);
            // The handle holds the bare characters without a closing zero, so its size is the text
            // length and it is compared with memcmp.
            EXPECT_EQ(5, GetHandleSize(text));
            EXPECT_EQ(0, std::memcmp(*text, "hello", 5));
            DisposeHandle(text);
        } else {
            EXPECT_EQ(nullptr, text);
        }
        PrvDisposeGWorld(&gw);
        PrvDisposeCTab(&ctab);
    }
}

// ---- IPTC codec of the object

std::vector<UInt8> Dataset(UInt8 record, UInt8 dataset, const std::string& value) {
    // One IIM dataset: the tag byte 0x1C, record and dataset number, then the value's length as a
    // big-endian half-word. Record 2, dataset 120 with "cap" becomes 1C 02 78 00 03 63 61 70.
    std::vector<UInt8> d{0x1C, record, dataset, UInt8(value.size() >> 8), UInt8(value.size())};
    d.insert(d.end(), value.begin(), value.end());
    return d;
}

std::vector<UInt8> PhotoshopPayload(const std::vector<UInt8>& iim, const std::string& url) {
    // The signature and its closing zero take 14 bytes; the resources follow directly.
    std::vector<UInt8> p{'P', 'h', 'o', 't', 'o', 's', 'h', 'o', 'p', ' ', '3', '.', '0', 0};
    auto resource = [&](UInt16 id, const std::vector<UInt8>& data, bool named) {
        // A resource is 8BIM, a big-endian id, a name, a 32-bit length and the data. The name is a
        // Pascal string padded to an even size: "abc" takes 4 bytes with its length byte, an empty
        // name 2.
        const UInt8 head[] = {'8', 'B', 'I', 'M', UInt8(id >> 8), UInt8(id)};
        p.insert(p.end(), std::begin(head), std::end(head));
        if (named) {
            p.insert(p.end(), {3, 'a', 'b', 'c'});
        } else {
            p.insert(p.end(), {0, 0});
        }
        const UInt32 n = UInt32(data.size());
        p.insert(p.end(), {UInt8(n >> 24), UInt8(n >> 16), UInt8(n >> 8), UInt8(n)});
        p.insert(p.end(), data.begin(), data.end());
        // The padding byte keeps the next resource on an even offset and is not counted in the
        // length written before the data.
        if (n & 1) p.push_back(0);
    };
    // A named resource comes first, so the parser has to step over a name and 16 data bytes before
    // it reaches the IPTC data in 1028.
    resource(1005, std::vector<UInt8>(16, 1), true);
    resource(1028, iim, false);
    if (!url.empty()) resource(1035, std::vector<UInt8>(url.begin(), url.end()), false);
    return p;
}

// The pixels to show: unmatched without a profile or below 32 bits; with a
// profile a copy matched to sRGB (the same copy until the next change), as
// ImageMagick converts the same pixels; RGB24 takes bytes 1 to 3.
TEST_F(PVImageTest, MatchedPixelsFollowTheProfileAsImageMagickConvertsThem) {
    const char* const srgb = "/usr/share/color/icc/ghostscript/srgb.icc";
    const char* const profile[2] = {"/usr/share/color/icc/ghostscript/a98.icc",
                                    "/usr/share/color/icc/ghostscript/rommrgb.icc"};
    const UInt8 farben[6][3] = {{200, 30, 90}, {10, 250, 128}, {200, 30, 90},
                                {0, 0, 255}, {128, 128, 128}, {255, 255, 0}};
    PVImage* grau = nullptr;
    ASSERT_EQ(0, PVImageNew(grau, 3, 2, 8, nullptr, 72, 72));
    // These 18 bytes are no usable profile, but at 8 bits the image's own pixels are shown in any
    // case.
    PVImageSetProfile(grau, farben, 18);
    EXPECT_EQ(PVImageGetMatchedGWorld(grau), PVImageGetGWorld(grau));
    PVImageDispose(&grau);

    PVImage* image = nullptr;
    ASSERT_EQ(0, PVImageNew(image, 3, 2, 32, nullptr, 72, 72));
    PVImageSetColorModel(image, 2);
    ImageGWorld* gw = PVImageGetGWorld(image);
    ImageGWorldLock(gw);
    for (SInt32 y = 0; y < 2; ++y)
        for (SInt32 x = 0; x < 3; ++x) {
            UInt8* q = reinterpret_cast<UInt8*>(ImageGWorldBaseAddr(gw)) + y * ImageGWorldRowBytes(gw) + 4 * x;
            // Byte 0 gets a value that occurs in none of the colours, so it would be noticed if it
            // slipped into the RGB export or got lost in the matched copy.
            q[0] = 0xEE, std::memcpy(q + 1, farben[3 * y + x], 3);
        }
    ImageGWorldUnlock(gw);
    EXPECT_EQ(PVImageGetMatchedGWorld(image), gw);
    UInt8* rgb = nullptr;
    SInt32 size = 0;
    ASSERT_EQ(0, PVImageGetRGB24(image, rgb, size));
    ASSERT_EQ(size, 18);
    EXPECT_EQ(0, std::memcmp(rgb, farben, 18));
    std::free(rgb);
    PVImageSetColorModel(image, 1);
    // The export wants colour model 2. On refusal it nulls the pointer, which still held the block
    // freed above; the model is then put back for the comparisons below.
    EXPECT_EQ(-5, PVImageGetRGB24(image, rgb, size));
    EXPECT_EQ(rgb, nullptr);
    PVImageSetColorModel(image, 2);

    // Tested here and not at the start, so the checks above run even on a machine without the tool
    // or the profiles.
    if (!pvtool::Vorhanden(pvtool::kConvert) || access(profile[0], R_OK) != 0 || access(profile[1], R_OK) != 0 ||
        access(srgb, R_OK) != 0)
        GTEST_SKIP() << "ImageMagick or the ghostscript profiles are missing";
    pvtest::TempHome home;
    const std::string ppm = home.path("in.ppm");
    // A binary PPM header for 3 x 2 pixels with 8-bit samples; the 18 colour bytes follow
    // unchanged.
    std::vector<UInt8> bild = {'P', '6', ' ', '3', ' ', '2', ' ', '2', '5', '5', '\n'};
    bild.insert(bild.end(), &farben[0][0], &farben[0][0] + 18);
    pvtool::Schreiben(ppm, bild);
    std::vector<std::vector<UInt8>> profildaten;
    for (const char* pfad : profile) profildaten.push_back(pvtool::Lesen(pfad));
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(profile[k]);
        const std::string roh = home.path("out.rgb");
        // The first -profile assigns a profile to the untagged PPM, the second converts to sRGB.
        // The output is headerless RGB, again 3 * 2 * 3 = 18 bytes.
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, ppm, "-profile", profile[k], "-intent", "perceptual",
                                        "-profile", srgb, "-depth", "8", "rgb:" + roh}));
        const std::vector<UInt8> erwartet = pvtool::Lesen(roh);
        ASSERT_EQ(erwartet.size(), 18u);
        const int vorher = g_changes;
        PVImageSetProfile(image, profildaten[std::size_t(k)].data(), SInt32(profildaten[std::size_t(k)].size()));
        EXPECT_EQ(g_changes, vorher + 1);
        ImageGWorld* kopie = PVImageGetMatchedGWorld(image);
        ASSERT_NE(kopie, nullptr);
        // In the second round the copy made for the first profile must not be served again, or the
        // colours would miss the expected ones.
        EXPECT_NE(kopie, gw);
        EXPECT_EQ(PVImageGetMatchedGWorld(image), kopie);
        ASSERT_EQ(0, PVImageGetRGB24(image, rgb, size));
        ASSERT_EQ(size, 18);
        // A difference of 2 per channel is allowed, since the two conversions may round
        // differently.
        for (int i = 0; i < 18; ++i) EXPECT_NEAR(rgb[i], erwartet[std::size_t(i)], 2) << i;
        std::free(rgb);
        // The matched copy carries each pixel's byte 0 along.
        ImageGWorldLock(kopie);
        EXPECT_EQ(reinterpret_cast<const UInt8*>(ImageGWorldBaseAddr(kopie))[0], 0xEE);
        ImageGWorldUnlock(kopie);
    }
    // A null profile of length 0 removes the current one, and the image's own buffer is shown
    // again.
    PVImageSetProfile(image, nullptr, 0);
    EXPECT_EQ(PVImageGetMatchedGWorld(image), gw);
    PVImageDispose(&image);
}

TEST_F(PVImageTest, PhotoshopResourcesFillTheIptcBlock) {
    std::vector<UInt8> iim;
    // The list mixes plain values with special cases. The two keywords of record 2 are joined with
    // a comma while the same dataset number in record 3 is passed over. The urgency text "5"
    // becomes a number, the category is cut to 3 characters and 40 letters of country to 32.
    for (const auto& d : {Dataset(2, 0, std::string("\x00\x02", 2)), Dataset(1, 90, "\x1b%G"),
                          Dataset(2, 120, "A caption"), Dataset(2, 25, "first"), Dataset(3, 25, "other record"),
                          Dataset(2, 25, "second"), Dataset(2, 10, "5"), Dataset(2, 15, "TOOLONG"),
                          Dataset(2, 101, std::string(40, 'c')), Dataset(2, 115, "the source")})
        iim.insert(iim.end(), d.begin(), d.end());
    const std::vector<UInt8> payload = PhotoshopPayload(iim, "https://example.org/x");
    PVImage* image = nullptr;
    ASSERT_EQ(0, PVImageNew(image, 2, 2, 32, nullptr, 72, 72));
    PrvParsePhotoshopResources(payload.data(), SInt32(payload.size()), image);
    IptcInfoBlock* b = PVImageGetIptcBlock(image);
    ASSERT_NE(nullptr, b);
    EXPECT_STREQ("A caption", b->caption);
    EXPECT_STREQ("first, second", b->keywords);
    EXPECT_EQ(5, b->urgency);
    EXPECT_STREQ("TOO", b->category);
    EXPECT_EQ(32u, std::strlen(b->country));
    EXPECT_STREQ("the source", b->source);
    EXPECT_STREQ("https://example.org/x", b->rightsURL);

    // Every truncation of the payload parses without reading past its end.
    for (std::size_t n = 0; n < payload.size(); ++n) {
        // Each prefix gets a vector of its own, so a read past the end leaves the valid bytes
        // instead of finding the rest of the payload there. The same image is used again, so the
        // parser also meets a block that is already filled.
        std::vector<UInt8> cut(payload.begin(), payload.begin() + long(n));
        PrvParsePhotoshopResources(cut.data(), SInt32(cut.size()), image);
    }
    PVImageDispose(&image);
}

TEST_F(PVImageTest, IptcBlockBuildsInWriteOrderAndRoundTrips) {
    IptcInfoBlock* block = nullptr;
    ASSERT_EQ(0, NewIptcInfoBlock(block));
    std::strcpy(block->rightsNotice, "(c) us");
    std::strcpy(block->caption, "cap");
    std::strcpy(block->city, "Kiel");
    std::strcpy(block->rightsURL, "u");
    UInt8* iim = nullptr;
    SInt32 length = 0;
    PrvIptcBuildRecord(block, iim, length);
    ASSERT_NE(nullptr, iim);
    // The record opens with the version dataset and then has caption, city and rights notice: 120,
    // 90, 116, neither in numeric order nor in the order the fields were set. The URL is absent
    // because it has no dataset in the record.
    std::vector<UInt8> want;
    for (const auto& d : {Dataset(2, 0, std::string("\x00\x02", 2)), Dataset(2, 120, "cap"), Dataset(2, 90, "Kiel"),
                          Dataset(2, 116, "(c) us")})
        want.insert(want.end(), d.begin(), d.end());
    EXPECT_EQ(want, std::vector<UInt8>(iim, iim + length));

    IptcInfoBlock* back = nullptr;
    ASSERT_EQ(0, NewIptcInfoBlock(back));
    PrvIptcParseRecord(iim, length, back);
    EXPECT_STREQ("cap", back->caption);
    EXPECT_STREQ("Kiel", back->city);
    EXPECT_STREQ("(c) us", back->rightsNotice);
    // Record and blocks are released with plain free. The source block stays for the APP13 check
    // below.
    std::free(iim);
    std::free(back);

    UInt8* app13 = nullptr;
    PrvBuildPhotoshopApp13(block, app13, length);
    ASSERT_NE(nullptr, app13);
    // "Photoshop 3.0", 0, then 8BIM 1028 with the odd-length IIM padded, then 8BIM 1035.
    EXPECT_EQ(0, std::memcmp(app13, "Photoshop 3.0\0008BIM\x04\x04\0\0", 22));
    // The record has 7 + 8 + 9 + 11 = 35 bytes, an odd length, so one padding byte follows it.
    const SInt32 iimSize = SInt32(want.size());
    // Each resource head is 12 bytes: 8BIM, id, empty name and length. The sum is 14 + 12 + 35 + 1
    // + 12 + 1 + 1 = 76, where the last two are the URL "u" and its padding.
    EXPECT_EQ(14 + 12 + iimSize + (iimSize & 1) + 12 + 1 + 1, length);
    EXPECT_EQ(0, std::memcmp(app13 + 14 + 12 + iimSize + (iimSize & 1), "8BIM\x04\x0b", 6));
    std::free(app13);

    // Only the source (not written) gives no payload at all, even with a URL.
    IptcInfoBlock* sourceOnly = nullptr;
    ASSERT_EQ(0, NewIptcInfoBlock(sourceOnly));
    // A source is parsed on reading but not written, so the record would have nothing to say.
    // Pointer and length must both be reset, as they still hold the values of the previous build.
    std::strcpy(sourceOnly->source, "src");
    std::strcpy(sourceOnly->rightsURL, "u");
    PrvBuildPhotoshopApp13(sourceOnly, app13, length);
    EXPECT_EQ(nullptr, app13);
    EXPECT_EQ(0, length);
    std::free(sourceOnly);
    std::free(block);
}

// ---- Marker walk

std::vector<UInt8> Segment(UInt8 marker, const std::vector<UInt8>& payload) {
    // A segment's length counts its own two bytes but not the marker, so a payload of "hi" is
    // written with length 4.
    const std::size_t n = payload.size() + 2;
    std::vector<UInt8> s{0xFF, marker, UInt8(n >> 8), UInt8(n)};
    s.insert(s.end(), payload.begin(), payload.end());
    return s;
}

std::vector<UInt8> Jfif(UInt8 unit, UInt16 x, UInt16 y) {
    // The JFIF header: its zero-ended name, version 1.2, the density unit (1 per inch, 2 per
    // centimetre, 0 none), both densities big-endian and an empty thumbnail.
    return {'J', 'F', 'I', 'F', 0, 1, 2, unit, UInt8(x >> 8), UInt8(x), UInt8(y >> 8), UInt8(y), 0, 0};
}

std::vector<UInt8> IccChunk(UInt8 seq, UInt8 count, const std::string& bytes) {
    // The ICC name with its closing zero takes 12 bytes, followed by the chunk's number and the
    // chunk count.
    std::vector<UInt8> p{'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, seq, count};
    p.insert(p.end(), bytes.begin(), bytes.end());
    return p;
}

TEST_F(PVImageTest, MarkerWalkAttachesDensityProfileAndIptc) {
    struct Case {
        const char* name;
        std::vector<UInt8> jfif;
        double dpiX, dpiY;
    };
    // A density per centimetre is multiplied by 2.54: 118 gives 299.72. Each axis is judged by
    // itself, so in the last case 10 falls back to 72 while 11 is kept.
    const Case cases[] = {
        {"zero density", Jfif(0, 0, 0), 72, 72},
        {"dots per cm", Jfif(2, 118, 118), 299.72, 299.72},
        {"dots per inch", Jfif(1, 300, 200), 300, 200},
        {"small values", Jfif(1, 10, 11), 72, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // After the start marker come the profile chunks out of sequence, with an APP2 segment of
        // another kind between them that must be skipped. The scan marker 0xDA ends the walk, so
        // the chunk "late" behind it is not joined.
        std::vector<UInt8> data{0xFF, 0xD8};
        for (const auto& s : {Segment(0xE0, c.jfif), Segment(0xE2, IccChunk(2, 3, "BB")),
                              Segment(0xE2, IccChunk(1, 3, "AAA")), Segment(0xE2, {'o', 't', 'h', 'e', 'r'}),
                              Segment(0xE2, IccChunk(3, 3, "C")),
                              Segment(0xED, PhotoshopPayload(Dataset(2, 80, "Me"), "")),
                              Segment(0xDA, {0, 0, 0}), Segment(0xE2, IccChunk(4, 4, "late"))})
            data.insert(data.end(), s.begin(), s.end());
        PVImage* image = nullptr;
        // Created with 1 dpi, so an expected 72 can come only from the walk and not from the
        // initial value.
        ASSERT_EQ(0, PVImageNew(image, 2, 2, 32, nullptr, 1, 1));
        PrvScanJpegMarkersIntoImage(data.data(), SInt32(data.size()), image);
        EXPECT_NEAR(c.dpiX, PVImageGetHResolution(image), 1e-9);
        EXPECT_NEAR(c.dpiY, PVImageGetVResolution(image), 1e-9);
        SInt32 size = 0;
        const void* profile = PVImageGetProfile(image, size);
        ASSERT_EQ(6, size);  // joined in file order, whatever the sequence bytes say
        EXPECT_EQ(0, std::memcmp(profile, "BBAAAC", 6));
        ASSERT_NE(nullptr, PVImageGetIptcBlock(image));
        EXPECT_STREQ("Me", PVImageGetIptcBlock(image)->byline);
        PVImageDispose(&image);
    }
}

TEST_F(PVImageTest, MarkerWalkSurvivesEveryTruncationAndStopsAtJunk) {
    std::vector<UInt8> data{0xFF, 0xD8};
    for (const auto& s : {Segment(0xE0, Jfif(1, 300, 300)), Segment(0xE2, IccChunk(1, 1, "PROFILE")),
                          Segment(0xED, PhotoshopPayload(Dataset(2, 120, "c"), "u"))})
        data.insert(data.end(), s.begin(), s.end());
    // Runs up to and including the full length, each time with a fresh image, so nothing from a
    // shorter prefix carries over.
    for (std::size_t n = 0; n <= data.size(); ++n) {
        std::vector<UInt8> cut(data.begin(), data.begin() + long(n));
        PVImage* image = nullptr;
        ASSERT_EQ(0, PVImageNew(image, 2, 2, 32, nullptr, 72, 72));
        PrvScanJpegMarkersIntoImage(cut.data(), SInt32(cut.size()), image);
        PVImageDispose(&image);
    }
    // A byte other than FF where a marker starts: nothing further, not even the profile.
    std::vector<UInt8> junk = data;
    junk.push_back(0x00);
    PVImage* image = nullptr;
    ASSERT_EQ(0, PVImageNew(image, 2, 2, 32, nullptr, 72, 72));
    PrvScanJpegMarkersIntoImage(junk.data(), SInt32(junk.size()), image);
    SInt32 size = 0;
    EXPECT_EQ(nullptr, PVImageGetProfile(image, size));
    // The density is stored as soon as its segment is read, so it survives the stop; the image was
    // created with 72.
    EXPECT_EQ(300.0, PVImageGetHResolution(image));
    PVImageDispose(&image);
}

// ---- Decoding into and writing from the object

class PVImageJpeg : public PVImageTest {
protected:
    void SetUp() override {
        // The base sets up first, because TearDown runs even for a skipped test and removes the
        // observer registered there.
        PVImageTest::SetUp();
        if (!pvtool::Vorhanden("/usr/bin/cjpeg") || !pvtool::Vorhanden("/usr/bin/djpeg") ||
            !pvtool::Vorhanden("/usr/bin/exiftool"))
            GTEST_SKIP() << "cjpeg, djpeg or exiftool missing";
    }
    pvtest::TempHome home_;

    // A JPEG of the size made by cjpeg from a generated PPM or PGM.
    std::string MakeJpeg(const std::string& name, int w, int h, bool grey) {
        std::string pnm = (grey ? "P5\n" : "P6\n") + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Grey images get the horizontal ramp alone. Colour ones add a vertical ramp in
                // green and a fine pattern in blue, so exchanged channels or axes change the
                // picture.
                pnm.push_back(char(x * 255 / w));
                if (!grey) {
                    pnm.push_back(char(y * 255 / h));
                    pnm.push_back(char((x ^ y) & 0xFF));
                }
            }
        const std::string in = home_.path(name + ".pnm"), out = home_.path(name + ".jpg");
        pvtest::WriteBytes(in, pnm);
        // cjpeg writes to standard output, which is collected in the second argument's file.
        pvtool::Ausfuehren({"/usr/bin/cjpeg", "-quality", "90", in}, out);
        return out;
    }
};

TEST_F(PVImageJpeg, RequestedSizePicksTheDenominator) {
    const std::string path = MakeJpeg("big", 1000, 700, false);
    struct Case {
        // The strongest reduction whose shorter side still reaches the requested size is taken. If
        // none does, or the request is 0, the default denominator applies.
        SInt32 requested, defaultDenom;
        SInt32 width, height;
    };
    const Case cases[] = {
        {100, 1, 250, 175},   // 1/8 gives 87 rows: too few; 1/4 fits
        {80, 1, 125, 88},     // 1/8 fits
        {300, 1, 500, 350},   // 1/2
        {400, 1, 1000, 700},  // 1/2 gives 350 rows: too few
        {800, 1, 1000, 700},  // none fits: the default stays
        {800, 2, 500, 350},
        {0, 4, 250, 175},
    };
    const std::vector<UInt8> data = pvtest::ReadVector(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        PVImage* image = nullptr;
        // The source is either a path or a memory block; the other one is passed as null.
        ASSERT_EQ(0, PrvDecodeJpegToImageBuffer(path.c_str(), nullptr, 0, image, c.defaultDenom, c.requested));
        EXPECT_EQ(c.width, PVImageGetWidth(image));
        EXPECT_EQ(c.height, PVImageGetHeight(image));
        EXPECT_EQ(32, ImageGWorldDepth(PVImageGetGWorld(image)));
        EXPECT_STREQ("JPEG", PVImageGetFormatName(image));
        EXPECT_STREQ(path.c_str(), PVImageGetPath(image));
        PVImageDispose(&image);
    }
    // The same from memory, and the pixels against djpeg at the same scale.
    PVImage* image = nullptr;
    ASSERT_EQ(0, PrvDecodeJpegToImageBuffer(nullptr, data.data(), SInt32(data.size()), image, 1, 100));
    const std::string ref = home_.path("ref.ppm");
    // The reference must use the decoder's own choices, the fast transform and no smoothing of the
    // chroma, or the difference would exceed 1.
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/djpeg", "-pnm", "-scale", "1/4", "-dct", "fast", "-nosmooth", path}, ref));
    const std::vector<UInt8> ppm = pvtest::ReadVector(ref);
    // The pixel bytes start right after this header, so its length is the offset into the
    // reference.
    const std::string header = "P6\n250 175\n255\n";
    ASSERT_GE(ppm.size(), header.size() + 250 * 175 * 3);
    ImageGWorld* gw = PVImageGetGWorld(image);
    ImageGWorldLock(gw);
    const UInt8* base = reinterpret_cast<const UInt8*>(ImageGWorldBaseAddr(gw));
    // The largest difference over the picture is collected and judged once. In the buffer the
    // colour bytes start at offset 1 of each 4-byte pixel, in the PPM at 0 of each 3.
    int worst = 0;
    for (int y = 0; y < 175; ++y)
        for (int x = 0; x < 250; ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int(base[y * ImageGWorldRowBytes(gw) + x * 4 + 1 + c]) -
                                                 int(ppm[header.size() + (y * 250 + x) * 3 + c])));
    ImageGWorldUnlock(gw);
    EXPECT_LE(worst, 1);
    PVImageDispose(&image);
}

TEST_F(PVImageJpeg, GreyDecodesToEightBitsWithAGreyTable) {
    const std::string path = MakeJpeg("grey", 37, 23, true);
    PVImage* image = nullptr;
    ASSERT_EQ(0, PrvDecodeJpegToImageBuffer(path.c_str(), nullptr, 0, image, 1, 0));
    EXPECT_EQ(8, ImageGWorldDepth(PVImageGetGWorld(image)));
    EXPECT_EQ(37, PVImageGetWidth(image));
    // The table is a linear grey ramp, so index 200 stands for the sample value 200 itself.
    EXPECT_EQ(200 * 257, PVImageGetColorTable(image)[200].red);
    PVImageDispose(&image);
}

TEST_F(PVImageJpeg, FailuresGiveTheirStatuses) {
    PVImage* image = nullptr;
    const std::string missing = home_.path("none.jpg");
    EXPECT_EQ(-1, PrvDecodeJpegToImageBuffer(missing.c_str(), nullptr, 0, image, 1, 0));
    // Data that does not start like a JPEG gets the same status as a file that cannot be opened.
    const UInt8 png[] = {0x89, 'P', 'N', 'G'};
    EXPECT_EQ(-1, PrvDecodeJpegToImageBuffer(nullptr, png, 4, image, 1, 0));
    EXPECT_EQ(nullptr, image);
    // A header without any image data: a library error.
    const std::string path = MakeJpeg("cut", 64, 64, false);
    std::vector<UInt8> data = pvtest::ReadVector(path);
    // 20 bytes are the start marker and the 18-byte JFIF segment. The data is therefore accepted
    // as a JPEG and the failure arises later, in the library, which gives -2 instead of -1.
    data.resize(20);
    EXPECT_EQ(-2, PrvDecodeJpegToImageBuffer(nullptr, data.data(), SInt32(data.size()), image, 1, 0));
    EXPECT_EQ(nullptr, image);
}

TEST_F(PVImageJpeg, MetadataTravelsThroughDecodeAndWrite) {
    // Decode from memory: the metadata walk attaches the IPTC data of the file.
    std::vector<UInt8> iim;
    for (const auto& d : {Dataset(2, 120, "Round trip"), Dataset(2, 80, "Photographer"), Dataset(2, 90, "Kiel")})
        iim.insert(iim.end(), d.begin(), d.end());
    const std::vector<UInt8> app13 = Segment(0xED, PhotoshopPayload(iim, ""));
    const std::vector<UInt8> com = Segment(0xFE, {'h', 'i'});
    std::vector<UInt8> data = pvtest::ReadVector(MakeJpeg("meta", 37, 23, false));
    // Inserted at offset 2, directly behind the start marker, where the marker walk reaches it
    // before the scan.
    data.insert(data.begin() + 2, app13.begin(), app13.end());
    PVImage* image = nullptr;
    ASSERT_EQ(0, PrvDecodeJpegToImageBuffer(nullptr, data.data(), SInt32(data.size()), image, 1, 0));
    ASSERT_NE(nullptr, PVImageGetIptcBlock(image));
    EXPECT_STREQ("Kiel", PVImageGetIptcBlock(image)->city);
    // Comment and resolution are changed after decoding, so finding them in the output shows that
    // they come from the object and not from the source file.
    PVImageSetComment(image, "written back");
    PVImageSetHResolution(image, 240);
    PVImageSetVResolution(image, 240);

    const std::string out = home_.path("out.jpg");
    EXPECT_EQ(0, PrvWriteImageBufferAsJpeg(out.c_str(), image, 90, false, false, 0, 0, true));
    auto tag = [&](const std::string& name) {
        std::string text;
        // Three times -s makes exiftool print the bare value; its line end is stripped afterwards
        // so the text can be compared directly.
        pvtool::Ausfuehren({"/usr/bin/exiftool", "-s", "-s", "-s", "-" + name, out}, &text);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    };
    EXPECT_EQ("Round trip", tag("IPTC:Caption-Abstract"));
    EXPECT_EQ("Photographer", tag("IPTC:By-line"));
    EXPECT_EQ("Kiel", tag("IPTC:City"));
    EXPECT_EQ("written back", tag("File:Comment"));
    EXPECT_EQ("240", tag("XResolution"));
    PVImageDispose(&image);
}

}  // namespace
