// Pixel conversions between profiles in memory, judged by Little CMS itself:
// an sRGB colour chart through Adobe RGB (8 bits between) and back stays
// within a colour difference (CIEDE2000) of 1; the in-place failures.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvIccConversions.h"
#include "foundation/file_sandbox.h"
#include "platform/MacTypes.h"
#include "platform/files/Files.h"

namespace {

// The tests that read this profile first check that it exists and skip themselves if not, so a
// machine without it reports skips instead of failures.
const char* const kAdobeRgb = "/usr/share/color/icc/ghostscript/a98.icc";

// Takes over the profile handle and closes it, so a caller can pass a newly created profile
// straight in and must not use the handle afterwards.
std::vector<UInt8> ProfileBytes(cmsHPROFILE p) {
    cmsUInt32Number n = 0;
    // With a null buffer this call just stores the needed size in n; the second call then fills a
    // buffer of that size.
    cmsSaveProfileToMem(p, nullptr, &n);
    std::vector<UInt8> b(n);
    cmsSaveProfileToMem(p, b.data(), &n);
    cmsCloseProfile(p);
    return b;
}

// Every combination of nine levels per channel, one pixel each.
GWorldPtr Chart(std::vector<UInt8>& rgb) {
    // Nine levels on three channels make 9 * 9 * 9 = 729 pixels, or 2187 bytes in rgb. The last
    // step is 255 and not 256, which would wrap to 0 in a byte.
    const int levels[] = {0, 32, 64, 96, 128, 160, 192, 224, 255};
    for (int r : levels)
        for (int g : levels)
            for (int b : levels) rgb.insert(rgb.end(), {UInt8(r), UInt8(g), UInt8(b)});
    // The count comes from the whole vector, so the caller has to pass an empty one; bytes already
    // in it would shift the chart.
    const SInt32 n = SInt32(rgb.size() / 3);
    GWorldPtr gw = nullptr;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns one. The caller disposes of the world.
    EXPECT_EQ(PrvNewGWorld(&gw, n, 1, 32, nullptr), 0);
    pv::bridges::GWorldLock lock(gw);
    auto* p = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    for (SInt32 i = 0; i < n; ++i) {
        // A 32-bit pixel is four bytes: an unused one, then red, green and blue. Pixel 1 thus has
        // its colour in bytes 5 to 7. The chart is a single row, so row bytes play no part here.
        p[4 * i] = 0;
        for (int k = 0; k < 3; ++k) p[4 * i + 1 + k] = rgb[std::size_t(3 * i + k)];
    }
    return gw;
}

}  // namespace

TEST(IccConversions, SrgbThroughAdobeRgbAndBackStaysWithinDeltaEOne) {
    if (!std::filesystem::exists(kAdobeRgb)) GTEST_SKIP() << "no Adobe RGB compatible profile installed";
    std::ifstream in(kAdobeRgb, std::ios::binary);
    const std::vector<UInt8> adobe((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<UInt8> srgb = ProfileBytes(cmsCreate_sRGBProfile());
    std::vector<UInt8> original;
    GWorldPtr gw = Chart(original);
    const SInt32 n = SInt32(original.size() / 3);
    for (SInt32 intent : {0, 4}) {
        SCOPED_TRACE(intent);
        ASSERT_EQ(PrvConvertToProfile(gw, srgb.data(), SInt32(srgb.size()), adobe.data(), SInt32(adobe.size()), nullptr,
                                      intent, 9), 0);
        // The same world goes back with the two profiles exchanged, so the rounding to 8 bits
        // after the first conversion is part of the error measured below.
        ASSERT_EQ(PrvConvertToProfile(gw, adobe.data(), SInt32(adobe.size()), srgb.data(), SInt32(srgb.size()), nullptr,
                                      intent, 9), 0);
        cmsHPROFILE s = cmsCreate_sRGBProfile(), lab = cmsCreateLab4Profile(nullptr);
        // Original and result pass through this one transform, so a difference in Lab comes from
        // the round trip and not from the measuring. Lab in doubles adds no rounding of its own.
        cmsHTRANSFORM t = cmsCreateTransform(s, TYPE_RGB_8, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
        pv::bridges::GWorldLock lock(gw);
        const auto* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
        double worst = 0;
        for (SInt32 i = 0; i < n; ++i) {
            const UInt8 back[3] = {p[4 * i + 1], p[4 * i + 2], p[4 * i + 3]};
            cmsCIELab a, b;
            cmsDoTransform(t, &original[std::size_t(3 * i)], &a, 1);
            cmsDoTransform(t, back, &b, 1);
            // The largest difference is kept, not the mean, so one badly converted colour among
            // the 729 is enough to fail the test.
            worst = std::max(worst, cmsCIE2000DeltaE(&a, &b, 1, 1, 1));
        }
        EXPECT_LE(worst, 1.0);
        cmsDeleteTransform(t);
        cmsCloseProfile(s);
        cmsCloseProfile(lab);
        // Start the next intent from the chart again.
        auto* q = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
        // The world now holds the result of the round trip. Without this copy the second intent
        // would start from those values and be charged with the first intent's error as well.
        for (SInt32 i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k) q[4 * i + 1 + k] = original[std::size_t(3 * i + k)];
    }
    PrvDisposeGWorld(&gw);
}

TEST(IccConversions, InPlaceConversionsRefuseWhatTheyCannotConvert) {
    const std::vector<UInt8> srgb = ProfileBytes(cmsCreate_sRGBProfile());
    GWorldPtr deep16 = nullptr;
    // Both profiles are valid here, so the depth of 16 bits is what makes the conversion return
    // -1.
    ASSERT_EQ(PrvNewGWorld(&deep16, 2, 2, 16, nullptr), 0);
    EXPECT_EQ(PrvConvertToProfile(deep16, srgb.data(), SInt32(srgb.size()), srgb.data(), SInt32(srgb.size()), nullptr,
                                  0, 9), -1);
    PrvDisposeGWorld(&deep16);
    GWorldPtr gw = nullptr;
    ASSERT_EQ(PrvNewGWorld(&gw, 2, 2, 32, nullptr), 0);
    // Longer than the 128 bytes of an ICC header, so the data are not simply too short; the bytes
    // in it are no valid header.
    const std::vector<UInt8> broken(200, 7);
    testing::internal::CaptureStderr();
    EXPECT_EQ(PrvConvertToProfile(gw, broken.data(), SInt32(broken.size()), srgb.data(), SInt32(srgb.size()), nullptr,
                                  0, 9), -1);
    // An RGB profile is handed to the CMYK conversion, followed by a null profile of length 0;
    // this too has to end in -1 without a message.
    EXPECT_EQ(PrvConvertCMYKProfile(gw, srgb.data(), SInt32(srgb.size()), nullptr, 0, nullptr, 0, 9), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "kind 9 is silent";
    PrvDisposeGWorld(&gw);

    // A known text goes in first, so that the check after the unreadable profile can tell an
    // untouched name from an emptied one.
    Str31 name("unchanged");
    PrvGetProfileDataName(broken.data(), SInt32(broken.size()), name);
    EXPECT_EQ(name, Str31("unchanged"));
    PrvGetProfileDataName(srgb.data(), SInt32(srgb.size()), name);
    // This is the description Little CMS writes into its own sRGB profile, so the expected text
    // depends on the library.
    EXPECT_EQ(name, Str31("sRGB built-in"));
}

// Matching to the display (sRGB) from a profile file, as the engine converts
// the same pixels; buffers of 8 bits stay as they are, an unreadable profile
// leaves the pixels.
TEST(IccConversions, MatchingToTheDisplayConvertsFromTheProfileFile) {
    if (!std::filesystem::exists(kAdobeRgb)) GTEST_SKIP() << "no Adobe RGB compatible profile installed";
    FSSpec adobe;
    ASSERT_EQ(pv::files::PathToSpec(kAdobeRgb, adobe), noErr);
    std::vector<UInt8> rgb;
    GWorldPtr gw = Chart(rgb);
    const SInt32 n = SInt32(rgb.size() / 3);
    ASSERT_EQ(PrvMatchGWorldToDisplay(gw, nullptr, adobe), 0);

    cmsHPROFILE from = cmsOpenProfileFromFile(kAdobeRgb, "r"), to = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = cmsCreateTransform(from, TYPE_RGB_8, to, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    std::vector<UInt8> expected(rgb.size());
    // The world was converted in place, but rgb still has the chart's source values, so the
    // reference is computed from those.
    cmsDoTransform(t, rgb.data(), expected.data(), cmsUInt32Number(n));
    cmsDeleteTransform(t);
    cmsCloseProfile(from);
    cmsCloseProfile(to);
    {
        pv::bridges::GWorldLock lock(gw);
        const auto* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
        int worst = 0;
        for (SInt32 i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k)
                worst = std::max(worst, std::abs(int(p[4 * i + 1 + k]) - int(expected[std::size_t(3 * i + k)])));
        // One step per channel is allowed for different rounding on the two ways to the result.
        EXPECT_LE(worst, 1);
    }

    // An unreadable profile: an error, the pixels as they were.
    FSSpec missing = adobe;
    // The copy keeps the folder of the real profile and changes just the name, so it points to a
    // file that is not there.
    missing.name = Str63("no-such-profile.icc");
    std::vector<UInt8> before;
    {
        pv::bridges::GWorldLock lock(gw);
        const auto* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
        // Four bytes per pixel, 2916 in all, so the comparison after the failed call covers the
        // unused bytes too.
        before.assign(p, p + 4 * n);
    }
    EXPECT_NE(PrvMatchGWorldToDisplay(gw, nullptr, missing), 0);
    {
        pv::bridges::GWorldLock lock(gw);
        const auto* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
        EXPECT_TRUE(std::equal(before.begin(), before.end(), p));
    }
    PrvDisposeGWorld(&gw);

    // 16 bits: 5-5-5 pixels are matched too; the top bit stays.
    GWorldPtr g16 = nullptr;
    ASSERT_EQ(PrvNewGWorld(&g16, 2, 1, 16, nullptr), 0);
    {
        pv::bridges::GWorldLock lock(g16);
        auto* p = reinterpret_cast<UInt8*>(PrvGetBaseAddr(g16));
        // Big-endian 5-5-5 pixels: 0xFFFF is the top bit and 31 in each channel, 0x7C00 is red 31
        // << 10 with green, blue and the top bit 0.
        const UInt8 px[4] = {0xFF, 0xFF, 0x7C, 0x00};  // white with the top bit, pure red
        std::memcpy(p, px, 4);
    }
    ASSERT_EQ(PrvMatchGWorldToDisplay(g16, nullptr, adobe), 0);
    {
        pv::bridges::GWorldLock lock(g16);
        const auto* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(g16));
        EXPECT_EQ(p[0], 0xFF);  // white stays white
        EXPECT_EQ(p[1], 0xFF);
        // The high byte holds the top bit, five bits of red and two of green. Shifting by 2 drops
        // the green: 0x7C >> 2 is 31. A top bit wrongly set would give 63, so this also checks
        // that it stayed clear.
        EXPECT_EQ(p[2] >> 2, 31);  // Adobe RGB's red lies outside sRGB: full red
    }
    PrvDisposeGWorld(&g16);

    GWorldPtr g8 = nullptr;
    ASSERT_EQ(PrvNewGWorld(&g8, 2, 1, 8, nullptr), 0);
    // The profile is the missing one on purpose: a result of 0 shows that at 8 bits it does not
    // matter.
    EXPECT_EQ(PrvMatchGWorldToDisplay(g8, nullptr, missing), 0);
    PrvDisposeGWorld(&g8);
}

// 16-bit CMYK data (stored inverted) through a CMYK profile file into RGB.
TEST(IccConversions, SixteenBitCmykDataMatchesToTheDisplay) {
    FSSpec generic;
    std::string path;
    // The path is needed as well as the spec, because Little CMS opens the same file by path for
    // the expected values.
    if (PrvGenericCMYKProfile(generic) != noErr || pv::files::SpecToPath(generic, path) != noErr)
        GTEST_SKIP() << "no generic CMYK profile installed";
    // A row and a column of three pixels.
    for (const auto& [breite, hoehe] : {std::pair{3, 1}, std::pair{1, 3}}) {
        SCOPED_TRACE(std::to_string(breite) + "x" + std::to_string(hoehe));
        GWorldPtr gw = nullptr;
        ASSERT_EQ(PrvNewGWorld(&gw, breite, hoehe, 32, nullptr), 0);
        // No ink, full black, and a mix; stored as 65535 minus the ink.
        const UInt16 ink[12] = {0, 0, 0, 0, 0, 0, 0, 65535, 30000, 10000, 50000, 5000};
        UInt16 data[12];
        // An ink of 30000 is stored as 35535, and no ink as 65535.
        for (int i = 0; i < 12; ++i) data[i] = UInt16(65535 - ink[i]);
        // The call changes the caller's buffer: afterwards data holds the plain ink amounts, as
        // the next check shows.
        ASSERT_EQ(PrvMatchCMYK64ToDisplay(gw, generic, data), 0);
        EXPECT_TRUE(std::equal(data, data + 12, ink)) << "the data are inverted in place";

        cmsHPROFILE from = cmsOpenProfileFromFile(path.c_str(), "r"), to = cmsCreate_sRGBProfile();
        cmsHTRANSFORM t = cmsCreateTransform(from, TYPE_CMYK_16, to, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
        UInt8 expected[9] = {};
        // The reference takes ink and not the stored form, since 65535 means full ink in this
        // Little CMS format. The count is in pixels: 3, not 12 values.
        cmsDoTransform(t, ink, expected, 3);
        cmsDeleteTransform(t);
        cmsCloseProfile(from);
        cmsCloseProfile(to);
        {
            pv::bridges::GWorldLock lock(gw);
            const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
            const std::size_t rb = std::size_t(PrvGetRowBytes(gw));
            for (int i = 0; i < 3; ++i) {
                // In the row, pixel 2 lies at byte 8; in the column it lies at 2 * rb. The column
                // therefore catches code that steps by 4 bytes where it should step by a whole
                // row.
                const UInt8* p = basis + rb * std::size_t(i / breite) + 4 * std::size_t(i % breite);
                EXPECT_EQ(p[0], 0);
                for (int k = 0; k < 3; ++k) EXPECT_LE(std::abs(int(p[1 + k]) - int(expected[3 * i + k])), 1) << i;
            }
            EXPECT_GE(basis[1], 250);  // no ink is white
        }
        FSSpec missing = generic;
        missing.name = Str63("no-such-profile.icc");
        // By now data is no longer in its stored form, which does no harm because just the error
        // is looked at.
        EXPECT_NE(PrvMatchCMYK64ToDisplay(gw, missing, data), 0);
        PrvDisposeGWorld(&gw);
    }
}

// From the display (sRGB) to an installed profile found by its description.
TEST(IccConversions, DisplayToAnInstalledProfileByDescription) {
    if (!std::filesystem::exists(kAdobeRgb)) GTEST_SKIP() << "no Adobe RGB compatible profile installed";
    pvtest::FileSandbox box;
    std::ifstream in(kAdobeRgb, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The profile is installed by copying it into the sandbox's folder, where the match by
    // description has to find it.
    pvtest::FileSandbox::Write(box.Path("data/icc/adobe.icc"), bytes);
    cmsHPROFILE adobe = cmsOpenProfileFromFile(kAdobeRgb, "r");
    char description[256] = {};
    // Reading the description from the file keeps its wording out of the test. The buffer of 256
    // leaves 255 characters and the end mark, as many as a Str255 holds.
    cmsGetProfileInfoASCII(adobe, cmsInfoDescription, "en", "US", description, sizeof description);

    std::vector<UInt8> rgb;
    GWorldPtr source = Chart(rgb);
    const SInt32 n = SInt32(rgb.size() / 3);
    GWorldPtr target = nullptr;
    ASSERT_EQ(PrvNewGWorld(&target, n, 1, 32, nullptr), 0);
    // The failing call comes first, so the pixels compared below are those of the successful one.
    EXPECT_EQ(PrvMatchDisplayToProfile(source, target, Str255("No Such Printer")), -1);
    ASSERT_EQ(PrvMatchDisplayToProfile(source, target, Str255(description)), 0);

    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    // The handle opened for the description serves here as the destination, so it has to stay open
    // until this transform is made.
    cmsHTRANSFORM t = cmsCreateTransform(srgb, TYPE_RGB_8, adobe, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    std::vector<UInt8> expected(rgb.size());
    cmsDoTransform(t, rgb.data(), expected.data(), cmsUInt32Number(n));
    cmsDeleteTransform(t);
    cmsCloseProfile(srgb);
    cmsCloseProfile(adobe);
    {
        pv::bridges::GWorldLock lock(target);
        const auto* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(target));
        int worst = 0;
        for (SInt32 i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k)
                worst = std::max(worst, std::abs(int(p[4 * i + 1 + k]) - int(expected[std::size_t(3 * i + k)])));
        EXPECT_LE(worst, 1);
    }
    PrvDisposeGWorld(&source);
    PrvDisposeGWorld(&target);
}
