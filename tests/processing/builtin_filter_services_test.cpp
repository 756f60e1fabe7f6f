// The built-in filter registry seen through the image-filter bridge:
// listing by category, the parameter blocks and a filter applied to an image.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "bridges/PrvCoreImage.h"
#include "foundation/UpperServices.h"
#include "platform/graphics/CoreGraphics.h"
#include "processing/filters/BuiltinFilterServices.h"
#include "processing/filters/BuiltinFilters.h"

namespace {

// The fixture points three entries of the process-wide tool table at the registry for the length
// of one test and puts the old table back afterwards, so that tests run later in the same process
// find the table as it was.
class BuiltinFilterServices : public testing::Test {
protected:
    void SetUp() override {
        // The reference matters: the assignments below change the shared table itself. The copy
        // has to be taken before the first of them, or TearDown would restore the replaced
        // entries.
        auto& t = pv::services::Tools();
        alt_ = t;
        t.Builtinfilterlist = &pv::filters::Builtinfilterlist;
        t.Builtinfilterdescription = &pv::filters::Builtinfilterdescription;
        t.Builtinfilterapply = &pv::filters::Builtinfilterapply;
    }
    void TearDown() override { pv::services::Tools() = alt_; }
    pv::services::ToolServices alt_;
};

// Narrows 16-bit units to chars, which suits plain ASCII names. It stops at a zero unit or after
// 64 units, so a field filled to its end without a terminator is still read within its bounds.
std::string Name(const UInt16* units) {
    std::string s;
    for (int i = 0; i < 64 && units[i]; ++i) s += char(units[i]);
    return s;
}

TEST_F(BuiltinFilterServices, EveryRegisteredFilterIsListedInExactlyOneCategory) {
    std::set<std::string> gesehen;
    std::size_t summe = 0;
    PrvFilterNameRec recs[40];
    for (SInt32 k = 0; k < 12; ++k) {
        // The -1 makes the check below fail if the call leaves the count untouched.
        SInt32 count = -1;
        PrvGetCoreImageFilters(k, count, recs, 40);
        ASSERT_GE(count, 0);
        summe += std::size_t(count);
        for (SInt32 i = 0; i < count; ++i) {
            const std::string kennung = Name(recs[i].units);
            const Eingebautesfilter* f = Eingebautesfiltersuchen(kennung.c_str());
            ASSERT_NE(f, nullptr) << kennung;
            EXPECT_EQ(Name(recs[i].units + 64), f->name);
            gesehen.insert(kennung);
        }
    }
    // The sum and the set are both needed: with one filter listed twice and another left out the
    // sum would still match, but the set would be one short.
    EXPECT_EQ(summe, Eingebautefilter().size());
    EXPECT_EQ(gesehen.size(), Eingebautefilter().size());
    SInt32 count = 0;
    PrvGetCoreImageFilters(1, count, recs, 40);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(Name(recs[0].units), "PVGaussianBlur");
    EXPECT_EQ(Name(recs[0].units + 64), "Gaussian Blur");
}

TEST_F(BuiltinFilterServices, ParameterBlocksCarryKeysDefaultsAndSliderRange) {
    // One block more than the filter has parameters. The blocks are zeroed so that entries left
    // unfilled read as empty strings, which the loop over the radius entries skips.
    std::vector<PrvFilterParamInfo> blocks(4);
    std::memset(blocks.data(), 0, blocks.size() * sizeof(PrvFilterParamInfo));
    SInt32 count = 0;
    PVFilterGetInputParameters("PVVignetteEffect", count, blocks.data(), false, 4);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(blocks[0].bytes[kPrvFilterImageFlagOffset], kPrvFilterTakesImage);
    auto text = [&](int b, std::size_t at) { return std::string(reinterpret_cast<const char*>(blocks[b].bytes + at)); };
    EXPECT_EQ(text(0, kPrvFilterKeyOffset), "inputCenter");
    EXPECT_EQ(text(1, kPrvFilterKeyOffset), "inputRadius");
    EXPECT_EQ(text(2, kPrvFilterKeyOffset), "inputIntensity");
    // Entries lie 256 bytes apart, the key first and its value kPrvFilterFieldSize bytes later.
    // They are joined in stored order, so the comparison also fixes that order.
    std::string radius;
    for (int j = 0; j < kPrvFilterEntries; ++j)
        if (!text(1, 256 * j).empty()) radius += text(1, 256 * j) + "=" + text(1, 256 * j + kPrvFilterFieldSize) + ";";
    EXPECT_EQ(radius,
              "CIAttributeClass=NSNumber;CIAttributeDefault=20;CIAttributeDisplayName=Radius;"
              "CIAttributeSliderMax=2000;CIAttributeSliderMin=1;");

    // The count still holds 3 from the call above, so a 0 here shows that an unknown name resets
    // it.
    PVFilterGetInputParameters("NoSuchFilter", count, blocks.data(), false, 4);
    EXPECT_EQ(count, 0);
}

TEST_F(BuiltinFilterServices, PreviewAppliesTheFilterToTheImage) {
    constexpr std::size_t w = 5, h = 3;
    std::vector<UInt8> ein(w * h * 4), aus(w * h * 4, 0);
    // Byte 0 of a pixel is the skipped one, then come red, green and blue. At i = 14 they are 238,
    // 129 and 82, so no value wraps, and the channels run differently enough for a swap to show.
    for (std::size_t i = 0; i < w * h; ++i) {
        ein[4 * i + 1] = UInt8(17 * i);
        ein[4 * i + 2] = UInt8(255 - 9 * i);
        ein[4 * i + 3] = UInt8(40 + 3 * i);
    }
    CGColorSpaceRef raum = CGColorSpaceCreateDeviceRGB();
    CGContextRef quelle = CGBitmapContextCreate(ein.data(), w, h, 8, w * 4, raum, kCGImageAlphaNoneSkipFirst);
    CGImageRef bild = CGBitmapContextCreateImage(quelle);
    ASSERT_NE(bild, nullptr);
    CGContextRef ziel = CGBitmapContextCreate(aus.data(), w, h, 8, w * 4, raum, kCGImageAlphaNoneSkipFirst);
    EXPECT_TRUE(PVPreviewFilter("PVColorInvert", bild, ziel, 0, 0, SInt32(w), SInt32(h), 0, nullptr, false));
    // The pixels belong to the vector, not to the context, so they can still be read after the
    // release.
    CGContextRelease(ziel);
    for (std::size_t i = 0; i < w * h; ++i)
        for (int c = 1; c < 4; ++c) EXPECT_EQ(aus[4 * i + c], 255 - ein[4 * i + c]) << i << " " << c;

    // A number crosses in hundredths: Posterise with 2 levels leaves only 0 and 255.
    PrvFilterParamValue stufen;
    stufen.key = "inputLevels";
    stufen.number = 200;
    // The buffer still holds the inverted picture, whose first pixel has 255 - 40 = 215 in blue,
    // so the check below would fail if nothing were drawn.
    ziel = CGBitmapContextCreate(aus.data(), w, h, 8, w * 4, raum, kCGImageAlphaNoneSkipFirst);
    EXPECT_TRUE(PVPreviewFilter("PVColorPosterize", bild, ziel, 0, 0, SInt32(w), SInt32(h), 1, &stufen, false));
    CGContextRelease(ziel);
    for (std::size_t i = 0; i < w * h; ++i)
        for (int c = 1; c < 4; ++c) EXPECT_TRUE(aus[4 * i + c] == 0 || aus[4 * i + c] == 255) << i;

    // No input image or an unknown filter: nothing is drawn.
    ziel = CGBitmapContextCreate(aus.data(), w, h, 8, w * 4, raum, kCGImageAlphaNoneSkipFirst);
    EXPECT_FALSE(PVPreviewFilter("PVColorInvert", nullptr, ziel, 0, 0, SInt32(w), SInt32(h), 0, nullptr, false));
    EXPECT_FALSE(PVPreviewFilter("NoSuchFilter", bild, ziel, 0, 0, SInt32(w), SInt32(h), 0, nullptr, false));
    CGContextRelease(ziel);
    CGImageRelease(bild);
    CGContextRelease(quelle);
    CGColorSpaceRelease(raum);
}

}  // namespace
