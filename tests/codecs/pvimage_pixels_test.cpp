// The image object's pixel operations at every depth, its sRGB-matched
// display copy (a linear-light profile made with lcms2), the RGB export,
// pixel replacement and the auxiliary fields, with the change notices
// counted.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "codecs/NotificationCenter.h"
#include "codecs/PVImage.h"
#include "codecs/PVImagePixels.h"
#include "support/image_records.h"

namespace {

// Its address also serves as the observer key, so SetUp and TearDown must pass the same one.
int g_notices = 0;
void CountNotice(NotificationCenter*, void*, const char*, const void*, const void*) { ++g_notices; }

class PVImagePixelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_notices = 0;
        // Registered before a test makes its image and with a null object, so changes of images
        // created later are counted too.
        NotificationCenterAddObserver(NotificationCenterGetDefault(), &g_notices, CountNotice,
                                      kPVImageDidChangeNotification, nullptr);
    }
    void TearDown() override {
        // An observer left behind would go on raising the shared counter in later tests.
        NotificationCenterRemoveObserver(NotificationCenterGetDefault(), &g_notices, nullptr, nullptr);
    }
};

// Reads and writes pixel (x, y) of a locked buffer at any depth; 32-bit
// pixels as one big-endian word, 16-bit ones as a big-endian half-word.
UInt32 PixelAt(const UInt8* base, SInt32 rowBytes, SInt32 depth, SInt32 x, SInt32 y) {
    const UInt8* row = base + std::size_t(rowBytes) * std::size_t(y);
    if (depth == 32) return UInt32(row[4 * x]) << 24 | UInt32(row[4 * x + 1]) << 16 | UInt32(row[4 * x + 2]) << 8 | row[4 * x + 3];
    if (depth == 16) return UInt32(row[2 * x]) << 8 | row[2 * x + 1];
    const int perByte = 8 / depth;
    // The leftmost pixel sits in the highest bits of its byte. At 2 bits, x = 5 gives perByte 4
    // and shift 8 - 2 * 2 = 4, so the pixel is bits 5 and 4 of byte 1.
    const int shift = 8 - depth * (x % perByte + 1);
    return (row[x / perByte] >> shift) & ((1u << depth) - 1);
}

void SetPixel(UInt8* base, SInt32 rowBytes, SInt32 depth, SInt32 x, SInt32 y, UInt32 v) {
    UInt8* row = base + std::size_t(rowBytes) * std::size_t(y);
    if (depth == 32) {
        for (int k = 0; k < 4; ++k) row[4 * x + k] = UInt8(v >> (24 - 8 * k));
        return;
    }
    if (depth == 16) {
        row[2 * x] = UInt8(v >> 8);
        row[2 * x + 1] = UInt8(v);
        return;
    }
    const int perByte = 8 / depth;
    const int shift = 8 - depth * (x % perByte + 1);
    // Below 8 bits a byte holds several pixels, so the neighbours' bits must survive the write.
    // Storing 0xA at x = 1 of a 4-bit row whose byte is 0x12 gives shift 0, mask 0x0F and the new
    // byte 0x1A.
    const UInt32 mask = ((1u << depth) - 1) << shift;
    row[x / perByte] = UInt8((row[x / perByte] & ~mask) | ((v << shift) & mask));
}

// The value follows from the coordinates alone, so a check can recompute what the source pixel
// held instead of keeping a copy. Pixel (0, 0) is 3 * 0x9E3779B1, which leaves 0x13 at 8 bits and
// 1 at 1 bit.
UInt32 Pattern(SInt32 depth, SInt32 x, SInt32 y) {
    const UInt32 v = UInt32(x * 7 + y * 13 + 3) * 0x9E3779B1u;
    // 32 bits is handled apart because shifting a 32-bit one by 32 is undefined.
    return depth == 32 ? v : v & ((1u << depth) - 1);
}

// The entries are coloured: red rises with the index, green falls and blue rises more slowly, so
// swapped channels show. Multiplying by 257 repeats the byte, so entry 77 has the high bytes 77,
// 178 and 30.
std::vector<RGBColor> Greys() {
    std::vector<RGBColor> c(256);
    for (int i = 0; i < 256; ++i) c[std::size_t(i)] = RGBColor{UInt16(i * 257), UInt16((255 - i) * 257), UInt16(i * 100)};
    return c;
}

// The caller owns the returned image and disposes it. A failure is reported with EXPECT_EQ because
// ASSERT_EQ cannot be used in a function that returns a value.
PVImage* PatternImage(SInt32 w, SInt32 h, SInt32 depth) {
    const std::vector<RGBColor> colours = Greys();
    PVImage* image = nullptr;
    EXPECT_EQ(0, PVImageNew(image, w, h, depth, depth <= 8 ? colours.data() : nullptr, 72, 72));
    ImageGWorld* g = PVImageGetGWorld(image);
    ImageGWorldLock(g);
    auto* base = reinterpret_cast<UInt8*>(ImageGWorldBaseAddr(g));
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) SetPixel(base, ImageGWorldRowBytes(g), depth, x, y, Pattern(depth, x, y));
    ImageGWorldUnlock(g);
    return image;
}

// Calls f(x, y, pixel) for every pixel of the image.
template <typename F>
void EachPixel(PVImage* image, F f) {
    // The buffer is fetched anew on each call, so after a rotation or crop f sees the one that
    // replaced the old. Size and depth come from the buffer as well, not from the image's fields.
    // Rows run top down and left to right, an order the string comparisons rely on.
    ImageGWorld* g = PVImageGetGWorld(image);
    ImageGWorldLock(g);
    const auto* base = reinterpret_cast<const UInt8*>(ImageGWorldBaseAddr(g));
    SInt32 w = 0, h = 0;
    ImageGWorldGetSize(g, w, h);
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) f(x, y, PixelAt(base, ImageGWorldRowBytes(g), ImageGWorldDepth(g), x, y));
    ImageGWorldUnlock(g);
}

TEST(PVImageRows, FlipsExchangeRowsAndMirrorPixels) {
    UInt8 rows[5][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
    // The last argument is the row count. With 4, rows 0 and 3 and rows 1 and 2 change places and
    // row 4 is left out, giving 3 2 1 0 4.
    FlipRowsVertical(reinterpret_cast<Ptr>(rows), 2, 2, 4);
    EXPECT_EQ(3, rows[0][0]);
    EXPECT_EQ(2, rows[1][1]);
    EXPECT_EQ(4, rows[4][0]);
    FlipRowsVertical(reinterpret_cast<Ptr>(rows), 2, 2, 5);
    EXPECT_EQ(1, rows[2][0]);  // the middle row stays
    EXPECT_EQ(4, rows[0][0]);

    for (SInt32 depth : {1, 2, 4, 8, 16, 32}) {
        SCOPED_TRACE(depth);
        // Five pixels leave a middle one that must stay in place, and they end inside a byte at 1,
        // 2 and 4 bits.
        UInt8 row[32] = {};
        for (SInt32 x = 0; x < 5; ++x) SetPixel(row, 32, depth, x, 0, Pattern(depth, x, 0));
        FlipRowsHorizontal(reinterpret_cast<Ptr>(row), 32, 5, 1, depth);
        for (SInt32 x = 0; x < 5; ++x) EXPECT_EQ(Pattern(depth, 4 - x, 0), PixelAt(row, 32, depth, x, 0));
    }
    // The pixels are 1 2 3 4 5 and a padding nibble. The padding must stay at the end of the row;
    // turning the bytes round as a whole would bring it to the front as 0x05.
    UInt8 nibbles[3] = {0x12, 0x34, 0x50};
    FlipRowsHorizontal(reinterpret_cast<Ptr>(nibbles), 3, 5, 1, 4);
    EXPECT_EQ(0x54, nibbles[0]);
    EXPECT_EQ(0x32, nibbles[1]);
    EXPECT_EQ(0x10, nibbles[2]);
}

TEST_F(PVImagePixelsTest, RotationFollowsTheQuarterTurnRuleAtEveryDepth) {
    for (SInt32 depth : {1, 2, 4, 8, 16, 32}) {
        for (SInt32 angle : {90, 180, 270}) {
            SCOPED_TRACE(testing::Message() << depth << " bits, " << angle);
            // The sides also differ, so a width and height that were not exchanged are noticed.
            const SInt32 w = 19, h = 11;  // not whole bytes at the small depths
            PVImage* image = PatternImage(w, h, depth);
            // Cleared after the image is built, so that the rotation alone is counted.
            g_notices = 0;
            ASSERT_EQ(0, PVImageRotate(image, angle));
            EXPECT_EQ(1, g_notices);
            EXPECT_EQ(angle == 180 ? w : h, PVImageGetWidth(image));
            EXPECT_EQ(angle == 180 ? h : w, PVImageGetHeight(image));
            EXPECT_EQ(depth, ImageGWorldDepth(PVImageGetGWorld(image)));
            int wrong = 0;
            EachPixel(image, [&](SInt32 dx, SInt32 dy, UInt32 v) {
                // The source pixel that lands at (dx, dy).
                SInt32 sx = 0, sy = 0;
                // The turn is counterclockwise: at 90 the new corner (0, 0) takes source pixel
                // (18, 0), the old top right. At 270 it takes (0, 10), the old bottom left.
                if (angle == 90) sx = w - 1 - dy, sy = dx;
                if (angle == 180) sx = w - 1 - dx, sy = h - 1 - dy;
                if (angle == 270) sx = dy, sy = h - 1 - dx;
                if (v != Pattern(depth, sx, sy)) ++wrong;
            });
            EXPECT_EQ(0, wrong);
            PVImageDispose(&image);
        }
    }
    // The worked example: A B C over D E F.
    PVImage* image = nullptr;
    ASSERT_EQ(0, PVImageNew(image, 3, 2, 8, Greys().data(), 72, 72));
    ImageGWorld* g = PVImageGetGWorld(image);
    ImageGWorldLock(g);
    auto* base = reinterpret_cast<UInt8*>(ImageGWorldBaseAddr(g));
    const SInt32 rb = ImageGWorldRowBytes(g);
    // The second row starts one row stride further on, which may be more than three bytes.
    std::memcpy(base, "ABC", 3);
    std::memcpy(base + rb, "DEF", 3);
    ImageGWorldUnlock(g);
    ASSERT_EQ(0, PVImageRotate(image, 90));
    std::string rows;
    EachPixel(image, [&](SInt32, SInt32, UInt32 v) { rows += char(v); });
    EXPECT_EQ("CFBEAD", rows);
    // Refused calls must leave the counter at 0, whether the angle is no quarter turn or the image
    // is null.
    g_notices = 0;
    EXPECT_EQ(-50, PVImageRotate(image, 45));
    EXPECT_EQ(-50, PVImageRotate(nullptr, 90));
    EXPECT_EQ(-50, PVImageFlipVertical(nullptr));
    EXPECT_EQ(0, g_notices);
    // The flips start from C F / B E / A D: the horizontal one gives F C / E B / D A, the vertical
    // one then D A / E B / F C, with one notice each.
    EXPECT_EQ(0, PVImageFlipHorizontal(image));
    EXPECT_EQ(0, PVImageFlipVertical(image));
    EXPECT_EQ(2, g_notices);
    rows.clear();
    EachPixel(image, [&](SInt32, SInt32, UInt32 v) { rows += char(v); });
    EXPECT_EQ("DAEBFC", rows);  // both flips: the half turn of C F / B E / A D
    PVImageDispose(&image);
}

TEST_F(PVImagePixelsTest, CropKeepsOnlyTheRectangle) {
    for (SInt32 depth : {1, 2, 4, 8, 16, 32}) {
        SCOPED_TRACE(depth);
        PVImage* image = PatternImage(21, 9, depth);
        ImageGWorld* before = PVImageGetGWorld(image);
        g_notices = 0;
        // The arguments are left, top, right and bottom, the last two exclusive: 14 - 3 = 11
        // columns and 7 - 2 = 5 rows. A left edge of 3 falls inside a byte at 1, 2 and 4 bits, so
        // the bits have to be shifted and not just copied bytewise.
        ASSERT_EQ(0, PVImageCrop(image, 3, 2, 14, 7));
        EXPECT_NE(before, PVImageGetGWorld(image));
        EXPECT_EQ(1, g_notices);
        EXPECT_EQ(11, PVImageGetWidth(image));
        EXPECT_EQ(5, PVImageGetHeight(image));
        SInt32 w = 0, h = 0;
        ImageGWorldGetSize(PVImageGetGWorld(image), w, h);
        EXPECT_EQ(11, w);
        EXPECT_EQ(5, h);
        int wrong = 0;
        EachPixel(image, [&](SInt32 x, SInt32 y, UInt32 v) { wrong += v != Pattern(depth, x + 3, y + 2); });
        EXPECT_EQ(0, wrong);
        PVImageDispose(&image);
    }
    PVImage* image = PatternImage(40, 30, 8);
    ImageGWorld* cut = nullptr;
    // The rectangle is clipped to the image: columns -10 to 50 become 0 to 40. The copy belongs to
    // the caller.
    ASSERT_EQ(0, PVImageCopyRect(image, -10, 0, 50, 20, cut));
    SInt32 w = 0, h = 0;
    ImageGWorldGetSize(cut, w, h);
    EXPECT_EQ(40, w);
    EXPECT_EQ(20, h);
    EXPECT_EQ(40, PVImageGetWidth(image));  // the image keeps its pixels
    ImageGWorldDispose(&cut);
    // Row 30 is one past the last, so nothing is left after clipping and the call is refused.
    EXPECT_EQ(-50, PVImageCopyRect(image, 0, 30, 40, 35, cut));
    EXPECT_EQ(nullptr, cut);
    EXPECT_EQ(-50, PVImageCrop(image, 5, 5, 5, 10));
    EXPECT_EQ(30, PVImageGetHeight(image));
    EXPECT_EQ(-50, PVImageReplaceGWorld(image, nullptr));
    PVImageDispose(&image);
}

TEST_F(PVImagePixelsTest, ConversionsHalvingAndScaling) {
    // 4 bits from 1 and 2 bits keeps every index; deeper pixels are refused.
    for (SInt32 depth : {1, 2}) {
        PVImage* image = PatternImage(13, 3, depth);
        ASSERT_EQ(0, PVImageConvertTo4Bit(image));
        EXPECT_EQ(4, ImageGWorldDepth(PVImageGetGWorld(image)));
        int wrong = 0;
        EachPixel(image, [&](SInt32 x, SInt32 y, UInt32 v) { wrong += v != Pattern(depth, x, y); });
        EXPECT_EQ(0, wrong);
        EXPECT_EQ(0, PVImageConvertTo4Bit(image));
        PVImageDispose(&image);
    }
    PVImage* image = PatternImage(6, 4, 8);
    // 256 possible indices do not fit into 16, so the call fails and leaves the image at 8 bits.
    EXPECT_EQ(-13, PVImageConvertTo4Bit(image));
    EXPECT_EQ(8, ImageGWorldDepth(PVImageGetGWorld(image)));
    ASSERT_EQ(0, PVImageConvertTo32Bit(image));
    const std::vector<RGBColor> colours = Greys();
    int wrong = 0;
    EachPixel(image, [&](SInt32 x, SInt32 y, UInt32 v) {
        // The expected word has a zero top byte and then the high bytes of red, green and blue;
        // entry 77 becomes 0x004DB21E.
        const RGBColor& c = colours[Pattern(8, x, y)];
        wrong += v != (UInt32(c.red >> 8) << 16 | UInt32(c.green >> 8) << 8 | (c.blue >> 8));
    });
    EXPECT_EQ(0, wrong);
    PVImageDispose(&image);

    // 5 x 3 halves to 2 x 1; each byte is the sum of four shifted right by 2.
    ASSERT_EQ(0, PVImageNew(image, 5, 3, 32, nullptr, 72, 72));
    ImageGWorld* g = PVImageGetGWorld(image);
    ImageGWorldLock(g);
    auto* base = reinterpret_cast<UInt8*>(ImageGWorldBaseAddr(g));
    const SInt32 rb = ImageGWorldRowBytes(g);
    for (SInt32 y = 0; y < 2; ++y)
        for (SInt32 x = 0; x < 2; ++x) SetPixel(base, rb, 32, x, y, (x + y == 2 ? 0xFF000000u : 0xFF010000u) | 0x0000FF01u);
    SetPixel(base, rb, 32, 4, 0, 0xFFFFFFFFu);  // the odd column does not count
    ImageGWorldUnlock(g);
    ASSERT_EQ(0, PVImageHalfSize(image));
    EXPECT_EQ(2, PVImageGetWidth(image));
    EXPECT_EQ(1, PVImageGetHeight(image));
    // Just the first 2 x 2 block was filled, so pixel 0 is the one with a known result.
    EachPixel(image, [&](SInt32 x, SInt32, UInt32 v) {
        if (x == 0) EXPECT_EQ(0xFF00FF01u, v);  // 1, 1, 1, 0 gives 0; 255 four times 255; 1 four times 1
    });
    PVImageDispose(&image);

    // Scaling an even colour keeps it; an indexed image becomes 32-bit.
    image = PatternImage(9, 7, 8);
    ImageGWorld* g8 = PVImageGetGWorld(image);
    ImageGWorldLock(g8);
    std::memset(ImageGWorldBaseAddr(g8), 77, std::size_t(ImageGWorldRowBytes(g8)) * 7);
    ImageGWorldUnlock(g8);
    // Widening and shrinking are done in one call. Blending needs real colours, since a value
    // between two indices is not a colour between them.
    ASSERT_EQ(0, PVImageScale(image, 20, 3));
    EXPECT_EQ(32, ImageGWorldDepth(PVImageGetGWorld(image)));
    EXPECT_EQ(20, PVImageGetWidth(image));
    EXPECT_EQ(3, PVImageGetHeight(image));
    const RGBColor c = colours[77];
    // Counts pixels with a channel more than 1 away from 77, 178, 30, which leaves room for
    // rounding in the resampling.
    int far = 0;
    EachPixel(image, [&](SInt32, SInt32, UInt32 v) {
        far += std::abs(int((v >> 16) & 255) - (c.red >> 8)) > 1 || std::abs(int((v >> 8) & 255) - (c.green >> 8)) > 1 ||
               std::abs(int(v & 255) - (c.blue >> 8)) > 1;
    });
    EXPECT_EQ(0, far);
    EXPECT_EQ(-50, PVImageScale(image, 0, 3));
    PVImageDispose(&image);
}

// A profile whose primaries and white are sRGB's but whose curves are
// linear: the same bytes mean other colours.
std::vector<UInt8> LinearProfile() {
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    // One curve serves the three channels, so it is freed once, after the profile has been built
    // from it.
    cmsToneCurve* curves[3] = {linear, linear, linear};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(linear);
    return pvtest::Profilbytes(profile);
}

TEST_F(PVImagePixelsTest, MatchedCopyIsMadeOnceAndDroppedByEveryChange) {
    const std::vector<UInt8> profile = LinearProfile();
    // An ICC header alone takes 128 bytes, so this stops the test if the profile could not be
    // written out.
    ASSERT_GT(profile.size(), 100u);
    PVImage* image = nullptr;
    ASSERT_EQ(0, PVImageNew(image, 3, 2, 32, nullptr, 72, 72));
    ImageGWorld* own = PVImageGetGWorld(image);
    ImageGWorldLock(own);
    auto* base = reinterpret_cast<UInt8*>(ImageGWorldBaseAddr(own));
    for (SInt32 y = 0; y < 2; ++y)
        for (SInt32 x = 0; x < 3; ++x) SetPixel(base, ImageGWorldRowBytes(own), 32, x, y, 0xC8804020u + UInt32(x * 0x10 + y));
    ImageGWorldUnlock(own);

    // No profile: the image's own pixels, nothing made.
    EXPECT_EQ(own, PVImageGetMatchedGWorld(image));
    EXPECT_EQ(nullptr, image->matchedGWorld);
    UInt8* rgb = nullptr;
    SInt32 size = 0;
    ASSERT_EQ(0, PVImageGetRGB24(image, rgb, size));
    // 3 x 2 pixels of three bytes each, with no padding between the rows.
    ASSERT_EQ(18, size);
    EXPECT_EQ(0x80, rgb[0]);
    EXPECT_EQ(0x40, rgb[1]);
    EXPECT_EQ(0x20, rgb[2]);
    EXPECT_EQ(0x31, rgb[3 * 4 + 2]);  // pixel (1, 1)
    PVImageFreePtr(reinterpret_cast<void**>(&rgb));
    EXPECT_EQ(nullptr, rgb);

    g_notices = 0;
    PVImageSetProfile(image, profile.data(), SInt32(profile.size()));
    EXPECT_EQ(1, g_notices);
    ImageGWorld* matched = PVImageGetMatchedGWorld(image);
    ASSERT_NE(nullptr, matched);
    EXPECT_NE(own, matched);
    EXPECT_EQ(matched, PVImageGetMatchedGWorld(image));  // kept
    EXPECT_EQ(1, g_notices);                             // getters post nothing
    ASSERT_EQ(0, PVImageGetRGB24(image, rgb, size));
    // Linear 0x80 is far lighter in sRGB; alpha is carried along.
    EXPECT_GT(rgb[0], 0xA0);
    // By the sRGB curve linear 0x80 comes to about 188 and 0x40 to about 137. The bounds 160 and
    // 96 lie well below these, yet above the unconverted bytes.
    EXPECT_GT(rgb[1], 0x60);
    // The export is a malloc block owned by the caller, so plain free does as well as
    // PVImageFreePtr, but it leaves the pointer set.
    std::free(rgb);
    ImageGWorldLock(matched);
    EXPECT_EQ(0xC8, reinterpret_cast<UInt8*>(ImageGWorldBaseAddr(matched))[0]);
    ImageGWorldUnlock(matched);

    // Every setter drops the copy; the next call makes a fresh one.
    struct Setter {
        const char* name;
        void (*apply)(PVImage*);
    };
    const Setter setters[] = {
        {"hres", [](PVImage* i) { PVImageSetHResolution(i, 300); }},
        {"vres", [](PVImage* i) { PVImageSetVResolution(i, 300); }},
        {"comment", [](PVImage* i) { PVImageSetComment(i, "c"); }},
        {"format", [](PVImage* i) { PVImageSetFormatName(i, "F"); }},
        {"aux1", [](PVImage* i) { PVImageSetAuxLong1(i, 5); }},
        {"aux2", [](PVImage* i) { PVImageSetAuxLong2(i, 6); }},
        {"aux3", [](PVImage* i) { PVImageSetAuxLong3(i, 7); }},
        {"auxname", [](PVImage* i) { PVImageSetAuxName(i, "aux"); }},
        {"auxcolor", [](PVImage* i) { PVImageSetAuxColor(i, RGBColor{1, 2, 3}); }},
        {"auxindex", [](PVImage* i) { PVImageSetAuxIndex(i, 9); }},
        {"alpha", [](PVImage* i) { PVImageSetHasAlpha(i, 1); }},
        {"path", [](PVImage* i) { PVImageSetPath(i, "/x/y.tif"); }},
        {"changed", [](PVImage* i) { PVImageChanged(i); }},
    };
    // Each round first makes a matched copy so that the setter has one to drop, and ends by making
    // another.
    for (const Setter& s : setters) {
        SCOPED_TRACE(s.name);
        ASSERT_NE(nullptr, PVImageGetMatchedGWorld(image));
        const int before = g_notices;
        s.apply(image);
        EXPECT_EQ(before + 1, g_notices);
        // The field is read directly, because the getter would build a new copy at once.
        EXPECT_EQ(nullptr, image->matchedGWorld);
        EXPECT_NE(own, PVImageGetMatchedGWorld(image));
    }
    EXPECT_EQ(5, PVImageGetAuxLong1(image));
    EXPECT_EQ(6, PVImageGetAuxLong2(image));
    EXPECT_EQ(7, PVImageGetAuxLong3(image));
    EXPECT_STREQ("aux", PVImageGetAuxName(image));
    EXPECT_EQ(3, PVImageGetAuxColor(image).blue);
    EXPECT_EQ(9, PVImageGetAuxIndex(image));
    EXPECT_EQ(1, PVImageGetOne(image));

    // A damaged profile: the image's own pixels.
    const std::vector<UInt8> junk(200, 0x41);
    PVImageSetProfile(image, junk.data(), SInt32(junk.size()));
    EXPECT_EQ(own, PVImageGetMatchedGWorld(image));
    EXPECT_EQ(nullptr, image->matchedGWorld);
    PVImageSetColorModel(image, 3);
    EXPECT_EQ(-5, PVImageGetRGB24(image, rgb, size));
    // rgb still held the freed address from above; the failing call sets it to null.
    EXPECT_EQ(nullptr, rgb);
    PVImageDispose(&image);

    // Indexed pixels are shown as they are.
    image = PatternImage(4, 4, 8);
    PVImageSetProfile(image, profile.data(), SInt32(profile.size()));
    EXPECT_EQ(PVImageGetGWorld(image), PVImageGetMatchedGWorld(image));
    EXPECT_EQ(-5, PVImageGetRGB24(image, rgb, size));
    PVImageDispose(&image);
    EXPECT_EQ(nullptr, PVImageGetMatchedGWorld(nullptr));
}

TEST(PVImageBuffers, FillColorTableAndCeiling) {
    const std::vector<RGBColor> colours = Greys();
    ImageGWorld* holder = nullptr;
    ASSERT_EQ(0, ImageGWorldNew(holder, 4, 4, 4, colours.data()));
    CTabHandle table = holder->colorTable;
    ASSERT_NE(nullptr, table);
    std::vector<RGBColor> other(256, RGBColor{1, 2, 3});
    EXPECT_EQ(0, ImageGWorldFillColorTable(other.data(), table, 4));
    // ctSize is the number of entries less one, 15 for a 4-bit table.
    EXPECT_EQ(15, (**table).ctSize);
    EXPECT_EQ(3, (**table).ctTable[15].rgb.blue);
    EXPECT_EQ(15, (**table).ctTable[15].value);
    EXPECT_EQ(-50, ImageGWorldFillColorTable(other.data(), table, 8));  // no room for 256 entries
    EXPECT_EQ(4, ImageGWorldPixelSize(holder));
    ImageGWorldDispose(&holder);

    // A size past the image ceiling is refused before any pixels are made.
    PVImage* image = nullptr;
    // 60000 * 60000 * 4 is 14.4 thousand million bytes, more than 32 bits can count. The object is
    // handed out in spite of the error, with an empty pixel holder, so the caller still has to
    // dispose it.
    EXPECT_EQ(-108, PVImageNew(image, 60000, 60000, 32, nullptr, 72, 72));
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(nullptr, PVImageGetGWorld(image)->gworld);
    EXPECT_EQ(0, PVImageDispose(&image));
}

}  // namespace
