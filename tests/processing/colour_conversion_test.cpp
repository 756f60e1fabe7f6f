// Colour-space conversion (CMYK and Lab to RGB, the CMYK copy for saving)
// and orientation correction of opening images, judged by ImageMagick and
// by Little CMS itself.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvIccConversions.h"
#include "foundation/Aliases.h"
#include "foundation/Messages.h"
#include "foundation/NewImage.h"
#include "foundation/file_sandbox.h"
#include "metadata/Exif.h"
#include "platform/graphics/image_test_support.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Cursors.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "processing/ColourConversion.h"

namespace {

using pvgraf::kConvert;
using pvgraf::RunTool;
using pvtest::FileSandbox;

// ---- Profiles made by the engine for the test

// A small CMYK printer profile: ink subtracts from white in sRGB terms.
void CmykToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    // The cargo is the transform from 16-bit sRGB to Lab that SaveCmykProfile passes in; the ink
    // formula gives RGB, and the transform takes it on to Lab.
    auto t = static_cast<cmsHTRANSFORM>(cargo);
    const double c = in[0] / 65535.0, m = in[1] / 65535.0, y = in[2] / 65535.0, k = in[3] / 65535.0;
    // Ink and black each let a share of the light through, and the shares multiply: cyan 0.25 with
    // black 0.2 gives 0.75 * 0.8 = 0.6, stored as 39321. The added 0.5 rounds, because the cast
    // cuts off.
    cmsUInt16Number rgb[3] = {cmsUInt16Number(65535 * (1 - c) * (1 - k) + 0.5),
                              cmsUInt16Number(65535 * (1 - m) * (1 - k) + 0.5),
                              cmsUInt16Number(65535 * (1 - y) * (1 - k) + 0.5)};
    cmsDoTransform(t, rgb, out, 1);
}
// Little CMS calls this for the grid points of the table and stops sampling when the callback
// returns 0, hence the fixed 1.
cmsInt32Number CmykToLabSampler(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    CmykToLab(in, out, cargo);
    return 1;
}
// The way back from Lab, with the cargo now the Lab to sRGB transform. The grey share goes wholly
// into black: RGB 0.5, 0.25, 0.5 gives black 0.5 and magenta (1 - 0.25 - 0.5) / 0.5 = 0.5, and the
// formula in CmykToLab turns that into the same RGB again.
cmsInt32Number LabToCmykSampler(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    auto t = static_cast<cmsHTRANSFORM>(cargo);
    cmsUInt16Number rgb[3];
    cmsDoTransform(t, in, rgb, 1);
    const double r = rgb[0] / 65535.0, g = rgb[1] / 65535.0, b = rgb[2] / 65535.0;
    const double k = 1 - std::max({r, g, b});
    // For pure black k is 1 and 1 - k would be a zero divisor; the divisor becomes 1 and the three
    // inks are set to 0, leaving black alone.
    const double d = k < 1 ? 1 - k : 1;
    out[0] = cmsUInt16Number(65535 * (k < 1 ? (1 - r - k) / d : 0) + 0.5);
    out[1] = cmsUInt16Number(65535 * (k < 1 ? (1 - g - k) / d : 0) + 0.5);
    out[2] = cmsUInt16Number(65535 * (k < 1 ? (1 - b - k) / d : 0) + 0.5);
    out[3] = cmsUInt16Number(65535 * k + 0.5);
    return 1;
}

// Builds an output profile with one lookup table per direction, CMYK to Lab and Lab to CMYK,
// filled by the two samplers above. The result is true only if both tables could be stored and the
// file was written.
bool SaveCmykProfile(const std::string& path) {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    // Both tables go by way of sRGB. The relative colorimetric intent puts sRGB white on the white
    // of Lab, so that bare paper comes out as white in the finished profile.
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_16, lab, TYPE_Lab_16, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsHTRANSFORM toRgb = cmsCreateTransform(lab, TYPE_Lab_16, srgb, TYPE_RGB_16, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(p, 4.3);
    cmsSetDeviceClass(p, cmsSigOutputClass);
    cmsSetColorSpace(p, cmsSigCmykData);
    cmsSetPCS(p, cmsSigLabData);
    cmsMLU* desc = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(desc, "en", "US", "Test CMYK");
    cmsWriteTag(p, cmsSigProfileDescriptionTag, desc);
    cmsWriteTag(p, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsPipeline* a2b = cmsPipelineAlloc(nullptr, 4, 3);
    // Nine grid points per ink make 9 * 9 * 9 * 9 = 6561 nodes with three values each; colours
    // between them are interpolated, so results near the ink formula, not equal to it, are to be
    // expected.
    cmsStage* clut1 = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
    cmsStageSampleCLut16bit(clut1, CmykToLabSampler, toLab, 0);
    // The stored lookup form wants curves around the table: identity curves.
    cmsPipelineInsertStage(a2b, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    // From here the pipeline owns the stage and frees it in cmsPipelineFree, which is why neither
    // table is freed by itself below.
    cmsPipelineInsertStage(a2b, cmsAT_END, clut1);
    cmsPipelineInsertStage(a2b, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsPipeline* b2a = cmsPipelineAlloc(nullptr, 3, 4);
    // With three inputs a finer grid stays small: 17 * 17 * 17 = 4913 nodes with four values each.
    cmsStage* clut2 = cmsStageAllocCLut16bit(nullptr, 17, 3, 4, nullptr);
    cmsStageSampleCLut16bit(clut2, LabToCmykSampler, toRgb, 0);
    cmsPipelineInsertStage(b2a, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsPipelineInsertStage(b2a, cmsAT_END, clut2);
    cmsPipelineInsertStage(b2a, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    // Writing a tag stores a copy of the pipeline, so the pipelines made here still have to be
    // freed after the file is saved.
    bool ok = cmsWriteTag(p, cmsSigAToB0Tag, a2b) && cmsWriteTag(p, cmsSigBToA0Tag, b2a) &&
              cmsSaveProfileToFile(p, path.c_str());
    cmsPipelineFree(a2b);
    cmsPipelineFree(b2a);
    cmsMLUfree(desc);
    cmsCloseProfile(p);
    cmsDeleteTransform(toLab);
    cmsDeleteTransform(toRgb);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    return ok;
}

// Saves the engine's own sRGB profile as a file, so that the code under test and ImageMagick can
// work from the very same RGB profile.
bool SaveSrgbProfile(const std::string& path) {
    cmsHPROFILE p = cmsCreate_sRGBProfile();
    const bool ok = cmsSaveProfileToFile(p, path.c_str());
    cmsCloseProfile(p);
    return ok;
}

// ---- Images

Bildrec* NewImage() {
    // The pointer starts as null and is filled in by Initbildptr, so that call has to come before
    // the one that sets up the record's fields. The caller hands the record to FreeImage when
    // done.
    Bildrec* b = nullptr;
    Initbildptr(b);
    Initfuerneuesbild(b);
    return b;
}

// Releases the buffers and colour tables before the record that holds their pointers. EXIF data
// are not among them: a test that allocates them disposes of them first and clears the pointer.
void FreeImage(Bildrec*& b) {
    PrvDisposeGWorld(&b->Bildgworld);
    PrvDisposeGWorld(&b->Cmykgworld);
    PrvDisposeGWorld(&b->Alphagworld);
    PrvDisposeCTab(&b->Alphafarbtabelle);
    PrvDisposeCTab(&b->Bildfarbtabelle);
    Disposebildptr(b);
}

// A 32-bit image whose pixel i holds the four bytes at 4i of `bytes`.
void Fill32(Bildrec* b, SInt32 w, SInt32 h, const std::vector<UInt8>& bytes) {
    // A failed ASSERT leaves this helper but not the test that called it; the test then goes on
    // with a record without pixels.
    ASSERT_EQ(PrvNewGWorld(&b->Bildgworld, w, h, 32, nullptr), 0);
    // The size and depth are kept in the record besides the buffer, so they have to be set by hand
    // to agree with it.
    b->Bildbreite = w;
    b->Bildhoehe = h;
    b->Bildtiefe = 32;
    PrvLockGWorld(b->Bildgworld);
    UInt8* base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(b->Bildgworld));
    // A row of the buffer may be longer than 4 * w bytes, so rows are copied one by one to their
    // own start; a single copy would shift the rows after the first.
    for (SInt32 y = 0; y < h; ++y)
        std::copy_n(bytes.begin() + 4 * y * w, 4 * w, base + std::size_t(PrvGetRowBytes(b->Bildgworld)) * y);
    PrvUnlockGWorld(b->Bildgworld);
}

// The counterpart of Fill32: leaves out the padding at the row ends, so the result can be compared
// directly with a packed list of pixels.
std::vector<UInt8> Bytes32(GWorldPtr gw) {
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    std::vector<UInt8> out;
    PrvLockGWorld(gw);
    const UInt8* base = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
    for (SInt32 y = 0; y < h; ++y) {
        const UInt8* row = base + std::size_t(PrvGetRowBytes(gw)) * y;
        out.insert(out.end(), row, row + 4 * w);
    }
    PrvUnlockGWorld(gw);
    return out;
}

// The CMYK test colours: paper, each ink, overprints, greys and black.
const std::vector<UInt8> kCmykPixels = {0,   0,   0,   0,   255, 0,   0,  0,   0,   255, 0,   0,   0,   0,
                                        255, 0,   0,   0,   0,   255, 128, 64, 32,  16,  255, 255, 0,   0,
                                        40,  200, 120, 10,  0,   0,   0,   128, 90,  10,  200, 60};

// Built from iterators, the string keeps zero bytes; built from a char pointer it would end at the
// first 0, which is the very first byte of the CMYK colours.
std::string RawOf(const std::vector<UInt8>& v) { return std::string(v.begin(), v.end()); }

// Gives a test its own folder with a CMYK and an sRGB profile file, and saves the global settings
// that the conversions depend on. The aliases start out empty, so a test sets just those that it
// wants to be found.
class ColourConversion : public ::testing::Test {
protected:
    void SetUp() override {
        savedRendering_ = G_origingParameterPtr->Openiccconversion;
        savedFolder_ = *G_folderptr;
        // The copy of the record above has to exist first, since these assignments drop the
        // pointers to the aliases that were there before the test.
        G_folderptr->RGBalias = G_folderptr->CMYKalias = G_folderptr->SRGBalias = nullptr;
        cmykPath_ = box_.Path("work/cmyk.icc");
        rgbPath_ = box_.Path("work/rgb.icc");
        ASSERT_TRUE(SaveCmykProfile(cmykPath_));
        ASSERT_TRUE(SaveSrgbProfile(rgbPath_));
    }
    void TearDown() override {
        // Disposes of the aliases made by the test while the record still points at them. After
        // the restore below the same fields hold the earlier aliases, which must stay alive.
        for (AliasHandle* a : {&G_folderptr->RGBalias, &G_folderptr->CMYKalias, &G_folderptr->SRGBalias})
            if (*a) DisposeHandle(*a);
        *G_folderptr = savedFolder_;
        G_origingParameterPtr->Openiccconversion = savedRendering_;
    }
    void SetAlias(AliasHandle& alias, const std::string& path) {
        ASSERT_EQ(Newaliasfuerfile(FileSandbox::Spec(path), alias), noErr);
    }
    // ImageMagick's conversion of raw 8-bit pixels between the two profile files.
    std::vector<UInt8> Judge(const std::string& inKind, const std::vector<UInt8>& in, SInt32 w, const std::string& from,
                             const std::string& to, const std::string& outKind) {
        // Raw pixels have no header, so size and depth are given on the command line, with the
        // pixels as one row. As the raw image has no profile, the first -profile attaches the
        // source and the second converts to the target. The result comes back through standard
        // output.
        const std::string raw = box_.Path("work/in.raw");
        FileSandbox::Write(raw, RawOf(in));
        std::vector<UInt8> out;
        EXPECT_TRUE(RunTool({kConvert, "-size", std::to_string(w) + "x1", "-depth", "8", inKind + ":" + raw, "-profile",
                             from, "-profile", to, "-depth", "8", outKind + ":-"},
                            out));
        return out;
    }

    FileSandbox box_;
    std::string cmykPath_, rgbPath_;
    SInt32 savedRendering_ = 0;
    Folderrec savedFolder_;
};

// Returns the largest difference in a channel. Stride and offset let pixels of different layouts
// be compared: with 4 and 1 against 3, the red of pixel 2 is ours[9] and theirs[6]. The lists are
// not checked for length, so they have to hold the given number of pixels.
int MaxDiff(const std::vector<UInt8>& ours, int ourStride, int ourOffset, const std::vector<UInt8>& theirs,
            int theirStride, int pixels, int channels) {
    int worst = 0;
    for (int i = 0; i < pixels; ++i)
        for (int c = 0; c < channels; ++c)
            worst = std::max(worst, std::abs(int(ours[std::size_t(i * ourStride + ourOffset + c)]) -
                                             int(theirs[std::size_t(i * theirStride + c)])));
    return worst;
}

}  // namespace

// A CMYK image without a profile of its own is converted from the CMYK alias
// to the RGB alias, by either path, like ImageMagick converts it; the CMYK
// values read are kept for saving.
TEST_F(ColourConversion, CmykImageBecomesRgbLikeImageMagickMakesIt) {
    // The expected values come from the outside program, so without it there is nothing to compare
    // with and the test is skipped, not failed.
    if (access(kConvert.c_str(), X_OK) != 0) GTEST_SKIP() << "no ImageMagick";
    SetAlias(G_folderptr->CMYKalias, cmykPath_);
    SetAlias(G_folderptr->RGBalias, rgbPath_);
    const int n = int(kCmykPixels.size() / 4);
    // Worked out once, before the loop: both settings of Openiccconversion have to meet the same
    // values.
    const std::vector<UInt8> expected = Judge("cmyk", kCmykPixels, n, cmykPath_, rgbPath_, "rgb");
    ASSERT_EQ(expected.size(), std::size_t(3 * n));
    for (SInt32 rendering : {0, 1}) {
        SCOPED_TRACE(rendering);
        G_origingParameterPtr->Openiccconversion = rendering;
        Bildrec* b = NewImage();
        Fill32(b, n, 1, kCmykPixels);
        // Marks the four bytes as inks, and the next line says that the image brought no profile,
        // which leaves the CMYK alias as the source.
        b->Cmykdaten = 1;
        b->Farbprofilaktiv = false;
        EXPECT_EQ(Convertcmyktorgb(b, 1, false), 0);
        const std::vector<UInt8> rgb = Bytes32(b->Bildgworld);
        // Our pixels have a leading byte before red, hence stride 4 and offset 1. A difference of
        // 2 is allowed because the two sides do their own rounding.
        EXPECT_LE(MaxDiff(rgb, 4, 1, expected, 3, n, 3), 2);
        // Before the conversion this byte held cyan, 255 in the second pixel for example. Left in
        // place it would later be taken for alpha.
        for (int i = 0; i < n; ++i) EXPECT_EQ(rgb[std::size_t(4 * i)], 0) << "alpha of pixel " << i;
        EXPECT_EQ(Bytes32(b->Cmykgworld), kCmykPixels);
        EXPECT_TRUE(b->Cmykprofilaktiv);
        EXPECT_TRUE(b->Farbprofilaktiv);
        EXPECT_EQ(b->Farbprofilspec.name, Str63("rgb.icc"));
        EXPECT_EQ(b->Cmykprofilspec.name, Str63("cmyk.icc"));
        EXPECT_FALSE(b->Bildausgegraut);

        // Saving unchanged as CMYK reuses the values read; after an edit the
        // RGB pixels are converted again, as ImageMagick converts them.
        GWorldPtr kept = b->Cmykgworld;
        // Bildveraendert is not set yet, so the inks read from the file still belong to the
        // pixels; converting RGB back would lose the original split between black and the three
        // colours.
        EXPECT_EQ(Convertrgbtocmyk(b, 1, nullptr), 0);
        EXPECT_EQ(b->Cmykgworld, kept);
        EXPECT_EQ(Bytes32(b->Cmykgworld), kCmykPixels);
        b->Bildveraendert = true;
        EXPECT_EQ(Convertrgbtocmyk(b, 1, nullptr), 0);
        std::vector<UInt8> rgbOnly;
        // Takes bytes 4i + 1 to 4i + 3, dropping the leading one. The judge starts from the RGB
        // pixels just produced, not from its own earlier result, so that the error of the first
        // conversion does not count again in the second.
        for (int i = 0; i < n; ++i) rgbOnly.insert(rgbOnly.end(), rgb.begin() + 4 * i + 1, rgb.begin() + 4 * i + 4);
        const std::vector<UInt8> cmykExpected = Judge("rgb", rgbOnly, n, rgbPath_, cmykPath_, "cmyk");
        ASSERT_EQ(cmykExpected.size(), std::size_t(4 * n));
        EXPECT_LE(MaxDiff(Bytes32(b->Cmykgworld), 4, 0, cmykExpected, 4, n, 4), 2);
        FreeImage(b);
    }
}

// The CMYK copy for saving starts from the image's own RGB profile (here
// sRGB's primaries with linear curves), not from the built-in sRGB: as
// ImageMagick converts the pixels between the two files.
TEST_F(ColourConversion, CmykCopyStartsFromTheImagesOwnRgbProfile) {
    if (access(kConvert.c_str(), X_OK) != 0) GTEST_SKIP() << "no ImageMagick";
    const std::string linear = box_.Path("work/linear.icc");
    {
        // The primaries are given as x, y and Y, with a white point near 6500 K as in sRGB. A
        // gamma of 1.0 is the one thing that sets this profile apart, and it changes mid tones
        // strongly.
        cmsCIExyY weiss{};
        cmsWhitePointFromTemp(&weiss, 6504);
        const cmsCIExyYTRIPLE primaer{{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
        cmsToneCurve* kurve = cmsBuildGamma(nullptr, 1.0);
        // One curve serves all three channels, so it is freed once, after the profile is closed.
        cmsToneCurve* kurven[3] = {kurve, kurve, kurve};
        cmsHPROFILE p = cmsCreateRGBProfile(&weiss, &primaer, kurven);
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(cmsSaveProfileToFile(p, linear.c_str()));
        cmsCloseProfile(p);
        cmsFreeToneCurve(kurve);
    }
    // The RGB alias stays empty, so it cannot serve as the source by mistake; the choice is
    // between the image's own profile and the built-in sRGB.
    SetAlias(G_folderptr->CMYKalias, cmykPath_);
    G_origingParameterPtr->Openiccconversion = 0;
    const std::vector<UInt8> rgb = {128, 128, 128, 64, 32, 200, 200, 100, 50, 30, 180, 90};
    const int n = int(rgb.size() / 3);
    std::vector<UInt8> pixel;
    // Puts a zero byte in front of the three colour bytes, the layout that Fill32 expects.
    for (int i = 0; i < n; ++i) pixel.insert(pixel.end(), {0, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]});
    Bildrec* b = NewImage();
    Fill32(b, n, 1, pixel);
    b->Farbprofilaktiv = true;
    b->Farbprofilspec = FileSandbox::Spec(linear);
    // Marks the pixels as edited, so the inks have to be computed from them.
    b->Bildveraendert = true;
    ASSERT_EQ(Convertrgbtocmyk(b, 1, nullptr), 0);
    ASSERT_NE(b->Cmykgworld, nullptr);
    const std::vector<UInt8> soll = Judge("rgb", rgb, n, linear, cmykPath_, "cmyk");
    const std::vector<UInt8> srgb = Judge("rgb", rgb, n, rgbPath_, cmykPath_, "cmyk");
    ASSERT_EQ(soll.size(), std::size_t(4 * n));
    ASSERT_EQ(srgb.size(), std::size_t(4 * n));
    // Guards the check that follows: if both profiles led to nearly the same inks, a match within
    // 2 would not tell which one was used. With more than 20 between them it does.
    ASSERT_GT(MaxDiff(soll, 4, 0, srgb, 4, n, 4), 20) << "the two profiles give other inks";
    EXPECT_LE(MaxDiff(Bytes32(b->Cmykgworld), 4, 0, soll, 4, n, 4), 2);
    FreeImage(b);
}

// The file's profile is the CMYK source when it brought one; without any
// usable profile the image still ends as RGB (ink taken from white) and no
// CMYK copy can be made for saving.
TEST_F(ColourConversion, CmykProfileChoiceAndFailures) {
    // The CMYK alias is left empty in this whole test, so the image's own file is the one CMYK
    // profile that can be found.
    SetAlias(G_folderptr->RGBalias, rgbPath_);
    G_origingParameterPtr->Openiccconversion = 0;
    Bildrec* b = NewImage();
    // Two pixels: bare paper, then full magenta with full yellow.
    Fill32(b, 2, 1, {0, 0, 0, 0, 0, 255, 255, 0});
    b->Farbprofilaktiv = true;
    b->Farbprofilspec = FileSandbox::Spec(cmykPath_);
    EXPECT_EQ(Convertcmyktorgb(b, 1, false), 0);
    // The name can only come from the image's own profile, as no CMYK alias is set. The conversion
    // moves it to the CMYK side of the record, because the pixels are RGB from then on.
    EXPECT_EQ(b->Cmykprofilspec.name, Str63("cmyk.icc"));
    FreeImage(b);
    // Interactively the profile run shows its progress and closes it again:
    // the watch gives way to the arrow.
    b = NewImage();
    Fill32(b, 2, 1, {0, 0, 0, 0, 0, 255, 255, 0});
    b->Farbprofilaktiv = true;
    b->Farbprofilspec = FileSandbox::Spec(cmykPath_);
    // The second argument is 0 here and 1 in the quiet calls. The cursor is checked straight
    // afterwards, so a watch left standing would be noticed.
    EXPECT_EQ(Convertcmyktorgb(b, 0, false), 0);
    EXPECT_EQ(pv::ui::CurrentCursor().kind, pv::ui::CursorKind::theme);
    EXPECT_EQ(pv::ui::CurrentCursor().theme, kThemeArrowCursor);
    std::vector<UInt8> rgb = Bytes32(b->Bildgworld);
    // Index 1 is the red of the first pixel and index 6 the green of the second. The limits are
    // loose because the profile's tables are interpolated.
    EXPECT_GE(rgb[1], 250);  // paper is white
    EXPECT_LE(rgb[6], 60);   // magenta and yellow make red
    FreeImage(b);

    // No CMYK profile anywhere: the conversion without profiles, as
    // ImageMagick makes it (each ink and the black filter the paper's white),
    // and no message.
    Bildrec* c = NewImage();
    const std::vector<UInt8> ohneprofil = {0, 0, 0, 0, 0, 255, 255, 0, 55, 205, 255, 225, 128, 64, 32, 100};
    Fill32(c, 4, 1, ohneprofil);
    // The capture begins directly before the call and is read directly after it, so that just the
    // output of this conversion is judged.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Convertcmyktorgb(c, 1, false), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    rgb = Bytes32(c->Bildgworld);
    std::vector<UInt8> erwartet;
    // Traced for the third pixel 55, 205, 255, 225: red is 200 * 30 / 255 = 23.5, rounded to 24,
    // green is 50 * 30 / 255 = 5.9, rounded to 6, and blue is 0. The leading byte is 0.
    for (std::size_t i = 0; i < ohneprofil.size(); i += 4) {
        erwartet.push_back(0);
        for (std::size_t k = 0; k < 3; ++k)
            erwartet.push_back(UInt8(std::lround((255.0 - ohneprofil[i + k]) * (255.0 - ohneprofil[i + 3]) / 255.0)));
    }
    // Compared exactly, unlike the runs with profiles, since here plain arithmetic decides each
    // byte.
    EXPECT_EQ(rgb, erwartet);
    EXPECT_EQ(Bytes32(c->Cmykgworld), ohneprofil);
    EXPECT_FALSE(c->Cmykprofilaktiv);
    // After an edit the kept inks no longer match the pixels. With no CMYK profile to make new
    // ones the call fails, and the old copy has to be gone so that it cannot be saved with the
    // changed image.
    c->Bildveraendert = true;
    EXPECT_EQ(Convertrgbtocmyk(c, 9, nullptr), -1);
    EXPECT_EQ(c->Cmykgworld, nullptr);
    FreeImage(c);

    // Only 32-bit buffers are converted.
    Bildrec* d = NewImage();
    // An 8-bit buffer has one byte per pixel, so reading four would run past its rows; the three
    // conversions have to refuse it with paramErr.
    ASSERT_EQ(PrvNewGWorld(&d->Bildgworld, 2, 2, 8, nullptr), 0);
    EXPECT_EQ(Convertcmyktorgb(d, 1, false), paramErr);
    EXPECT_EQ(Labnachrgb(d, 1), paramErr);
    EXPECT_EQ(Convertrgbtocmyk(d, 1, nullptr), paramErr);
    FreeImage(d);
}

// A Lab image with no profile and no resolvable target is converted from the
// built-in Lab profile to the built-in sRGB profile, as the engine converts it.
TEST_F(ColourConversion, LabImageWithoutProfilesBecomesSrgb) {
    G_origingParameterPtr->Openiccconversion = 0;
    // Unused byte, L, a, b: white, black, mid grey, a red, a blue, a green.
    const std::vector<UInt8> lab = {0, 255, 128, 128, 0, 0,   128, 128, 0,  128, 128, 128,
                                    0, 136, 208, 195, 0, 82,  207, 20,  0, 224, 42,  211};
    const int n = int(lab.size() / 4);
    std::vector<UInt8> packed, expected(3 * std::size_t(n));
    // TYPE_Lab_8 takes three bytes per pixel, so the unused leading byte is dropped before the
    // engine sees the list.
    for (int i = 0; i < n; ++i) packed.insert(packed.end(), lab.begin() + 4 * i + 1, lab.begin() + 4 * i + 4);
    // In the 8-bit form L runs from 0 to 255 for 0 to 100, and a and b are shifted by 128. The red
    // 136, 208, 195 is therefore about L 53, a 80, b 67.
    cmsHPROFILE l = cmsCreateLab2Profile(nullptr);
    cmsHPROFILE s = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = cmsCreateTransform(l, TYPE_Lab_8, s, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    cmsDoTransform(t, packed.data(), expected.data(), cmsUInt32Number(n));
    cmsDeleteTransform(t);
    cmsCloseProfile(l);
    cmsCloseProfile(s);

    // The record gets the same Lab bytes as the engine got above, but with the unused byte in
    // place, and is told by Labdaten how to read them.
    Bildrec* b = NewImage();
    Fill32(b, n, 1, lab);
    b->Labdaten = 1;
    EXPECT_EQ(Labnachrgb(b, 1), 0);
    const std::vector<UInt8> rgb = Bytes32(b->Bildgworld);
    EXPECT_LE(MaxDiff(rgb, 4, 1, expected, 3, n, 3), 1);
    EXPECT_GE(std::min({rgb[1], rgb[2], rgb[3]}), 254);  // L 100 is white
    EXPECT_LE(std::max({rgb[5], rgb[6], rgb[7]}), 1);    // L 0 is black
    // Pixel 3 starts at byte 12, so 13 is its red and 14 its green.
    EXPECT_GT(rgb[13], 200);                             // the red
    EXPECT_LT(rgb[14], 80);
    // The pixels are sRGB now, but no profile file was found, so the record must not claim to have
    // one.
    EXPECT_FALSE(b->Farbprofilaktiv);
    EXPECT_FALSE(b->Bildausgegraut);
    FreeImage(b);

    // Without an sRGB alias, the RGB working profile's alias serves.
    SetAlias(G_folderptr->RGBalias, rgbPath_);
    // A new image is needed because the conversion replaced the Lab pixels of the last one. The
    // expected values still hold, since rgb.icc is the engine's sRGB profile too.
    Bildrec* r = NewImage();
    Fill32(r, n, 1, lab);
    EXPECT_EQ(Labnachrgb(r, 1), 0);
    EXPECT_TRUE(r->Farbprofilaktiv);
    EXPECT_EQ(r->Farbprofilspec.name, Str63("rgb.icc"));
    EXPECT_LE(MaxDiff(Bytes32(r->Bildgworld), 4, 1, expected, 3, n, 3), 1);
    FreeImage(r);

    // With the sRGB alias resolvable, the image carries that profile.
    SetAlias(G_folderptr->SRGBalias, rgbPath_);
    Bildrec* c = NewImage();
    Fill32(c, n, 1, lab);
    EXPECT_EQ(Labnachrgb(c, 1), 0);
    EXPECT_TRUE(c->Farbprofilaktiv);
    EXPECT_EQ(c->Farbprofilspec.name, Str63("rgb.icc"));
    EXPECT_LE(MaxDiff(Bytes32(c->Bildgworld), 4, 1, expected, 3, n, 3), 1);
    FreeImage(c);
}

// The bridge: rendering-intent codes, broken profile data, non-32-bit buffers
// and the built-in profiles.
TEST(ColourBridge, IntentsFailuresAndBuiltinProfiles) {
    // Codes 3, 4 and 5 have intents of their own; the others listed, including 6 beyond the end,
    // come out as perceptual.
    const struct {
        SInt32 code;
        UInt32 intent;
    } intents[] = {{0, INTENT_PERCEPTUAL}, {1, INTENT_PERCEPTUAL}, {2, INTENT_PERCEPTUAL},
                   {3, INTENT_SATURATION}, {4, INTENT_RELATIVE_COLORIMETRIC}, {5, INTENT_ABSOLUTE_COLORIMETRIC},
                   {6, INTENT_PERCEPTUAL}};
    for (const auto& c : intents) EXPECT_EQ(pv::bridges::IccIntentForCode(c.code), c.intent) << c.code;

    // The handles start as null so that the failed load can be checked for leaving its handle
    // alone; for the same reason that one needs no disposal at the end.
    Handle srgb = nullptr, lab = nullptr, other = nullptr;
    ASSERT_EQ(PrvLoadBuiltinProfile(Str31("sRGB.icc"), srgb), noErr);
    ASSERT_EQ(PrvLoadBuiltinProfile(Str31("lab.icc"), lab), noErr);
    EXPECT_NE(PrvLoadBuiltinProfile(Str31("nothing.icc"), other), noErr);
    EXPECT_EQ(other, nullptr);
    // Opening the bytes and reading the colour space shows that the name led to the right kind of
    // profile, not just to some data.
    cmsHPROFILE p = cmsOpenProfileFromMem(*srgb, cmsUInt32Number(GetHandleSize(srgb)));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(cmsGetColorSpace(p), cmsSigRgbData);
    cmsCloseProfile(p);
    p = cmsOpenProfileFromMem(*lab, cmsUInt32Number(GetHandleSize(lab)));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(cmsGetColorSpace(p), cmsSigLabData);
    cmsCloseProfile(p);

    // Two 32-bit buffers that the conversions can work on and a 16-bit one that they have to turn
    // down.
    GWorldPtr a = nullptr, b = nullptr, shallow = nullptr;
    ASSERT_EQ(PrvNewGWorld(&a, 3, 2, 32, nullptr), 0);
    ASSERT_EQ(PrvNewGWorld(&b, 3, 2, 32, nullptr), 0);
    ASSERT_EQ(PrvNewGWorld(&shallow, 3, 2, 16, nullptr), 0);
    // The bytes after the first three are zero, so the block lacks the signature of an ICC header
    // and cannot be opened as a profile.
    const UInt8 junk[200] = {1, 2, 3};
    // Taken before the failing call, to show that a conversion refused for a broken profile leaves
    // the target buffer as it was.
    const std::vector<UInt8> before = Bytes32(b);
    EXPECT_EQ(PrvConvertCMYKToRGB(a, b, junk, sizeof junk, *srgb, SInt32(GetHandleSize(srgb)), nullptr, 0, 9), -1);
    EXPECT_EQ(Bytes32(b), before);
    EXPECT_EQ(PrvConvertRGBToCMYK(shallow, b, *srgb, SInt32(GetHandleSize(srgb)), junk, sizeof junk, nullptr, 0, 9), -1);
    EXPECT_EQ(PrvConvertLabToRGB(shallow, nullptr, 0, *srgb, SInt32(GetHandleSize(srgb)), nullptr, 0, 9), -1);
    // This call and the next differ in the second profile alone: the first one, for Lab, may be
    // null with size 0, but without an RGB target the conversion fails.
    EXPECT_EQ(PrvConvertLabToRGB(a, nullptr, 0, nullptr, 0, nullptr, 0, 9), -1);
    EXPECT_EQ(PrvConvertLabToRGB(a, nullptr, 0, *srgb, SInt32(GetHandleSize(srgb)), nullptr, 0, 9), 0);
    // The call that takes file specs reports a wrong depth as paramErr, where the calls on profile
    // data above return -1.
    EXPECT_EQ(PrvMatchCMYKToRGB(shallow, b, FSSpec(), FSSpec()), paramErr);
    PrvDisposeGWorld(&a);
    PrvDisposeGWorld(&b);
    PrvDisposeGWorld(&shallow);
    DisposeHandle(srgb);
    DisposeHandle(lab);
}

namespace {
// The empty first entry lets an EXIF value from 1 to 8 serve directly as the index.
const char* const kOrientNames[] = {"", "TopLeft", "TopRight", "BottomRight", "BottomLeft",
                                    "LeftTop", "RightTop", "RightBottom", "LeftBottom"};
}

// Every EXIF orientation turns and mirrors a small asymmetric image exactly
// as ImageMagick's -auto-orient does, at 1, 8 and 32 bits, the alpha channel
// with it.
TEST_F(ColourConversion, OrientationsMatchImageMagickAutoOrient) {
    if (access(kConvert.c_str(), X_OK) != 0) GTEST_SKIP() << "no ImageMagick";
    // The sides differ, so width and height mixed up after a quarter turn will show. A row of 5
    // pixels also leaves unused bits in the last byte at 1 bit depth.
    constexpr SInt32 W = 5, H = 3;
    std::vector<UInt8> grey(W * H), rgb, bits(W * H);
    for (int i = 0; i < W * H; ++i) {
        // The values run from 10 to 220 in steps of 15, no two alike, so a pixel that lands in the
        // wrong place is found by its value.
        grey[std::size_t(i)] = UInt8(10 + 15 * i);
        rgb.insert(rgb.end(), {UInt8(i * 17), UInt8(255 - i * 3), UInt8((i * 91) % 256)});
        // Sets every third pixel, i = 0, 3, 6, 9 and 12. The value is 255, not 1, so the same list
        // can go to ImageMagick as 8-bit grey.
        bits[std::size_t(i)] = UInt8((i * 7 % 3 == 0) ? 255 : 0);
    }
    FileSandbox::Write(box_.Path("work/g.raw"), RawOf(grey));
    FileSandbox::Write(box_.Path("work/c.raw"), RawOf(rgb));
    FileSandbox::Write(box_.Path("work/b.raw"), RawOf(bits));
    Str255 note;
    Stringholen(kOrientierungkorrigiertnotiz, note);

    for (SInt32 v = 1; v <= 8; ++v) {
        SCOPED_TRACE(v);
        const std::string size = std::to_string(W) + "x" + std::to_string(H);
        std::vector<UInt8> wantGrey, wantRgb, wantBits;
        // Raw data carry no EXIF, so -orient first labels the pixels with the orientation and
        // -auto-orient then acts on that label.
        ASSERT_TRUE(RunTool({kConvert, "-size", size, "-depth", "8", "gray:" + box_.Path("work/g.raw"), "-orient",
                             kOrientNames[v], "-auto-orient", "-depth", "8", "gray:-"},
                            wantGrey));
        ASSERT_TRUE(RunTool({kConvert, "-size", size, "-depth", "8", "rgb:" + box_.Path("work/c.raw"), "-orient",
                             kOrientNames[v], "-auto-orient", "-depth", "8", "rgb:-"},
                            wantRgb));
        ASSERT_TRUE(RunTool({kConvert, "-size", size, "-depth", "8", "gray:" + box_.Path("work/b.raw"), "-orient",
                             kOrientNames[v], "-auto-orient", "-depth", "8", "gray:-"},
                            wantBits));
        // Values 5 to 8 include a quarter turn, so the 5 by 3 image becomes 3 by 5; values 2 to 4
        // mirror it or turn it by half and keep the sides.
        const bool turned = v >= 5;
        const SInt32 nw = turned ? H : W, nh = turned ? W : H;

        // 32 bits with an 8-bit alpha channel holding the grey values.
        Bildrec* b = NewImage();
        std::vector<UInt8> argb;
        for (int i = 0; i < W * H; ++i) argb.insert(argb.end(), {0, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]});
        Fill32(b, W, H, argb);
        // The alpha channel is filled with the grey values, so the grey result of ImageMagick
        // serves as its expected result as well.
        ASSERT_EQ(PrvNewGWorld(&b->Alphagworld, W, H, 8, nullptr), 0);
        PrvLockGWorld(b->Alphagworld);
        for (SInt32 y = 0; y < H; ++y)
            std::copy_n(grey.begin() + y * W, W,
                        reinterpret_cast<UInt8*>(PrvGetBaseAddr(b->Alphagworld)) + PrvGetRowBytes(b->Alphagworld) * y);
        PrvUnlockGWorld(b->Alphagworld);
        b->Exiforientierung = v;
        // The two resolutions differ on purpose: after a quarter turn the one for x has to be 150,
        // otherwise it stays 300.
        b->Aufloesungx = 300;
        b->Aufloesungy = 150;
        b->Formatname = Str255("JPEG");
        // Set beforehand so that the later check sees the call clear it: an orientation put right
        // on opening must not count as an edit by the user. This holds for value 1 too, where
        // nothing turns.
        b->Bildveraendert = true;
        Orientierungkorrigieren(b, 0);
        EXPECT_EQ(b->Exiforientierung, 1);
        EXPECT_EQ(b->Bildbreite, nw);
        EXPECT_EQ(b->Bildhoehe, nh);
        EXPECT_EQ(b->Aufloesungx, turned ? 150 : 300);
        EXPECT_FALSE(b->Bildveraendert);
        Str255 name("JPEG");
        // Value 1 needs no correction, so the name stays "JPEG"; for the others a space and the
        // note follow it.
        if (v != 1) {
            name.append(' ');
            name.append(note);
        }
        EXPECT_EQ(b->Formatname, name);
        SInt32 gw = 0, gh = 0;
        PrvGetGWorldSize(b->Bildgworld, &gw, &gh);
        // These stop the test on a wrong size, since the loops below index the buffers by the
        // expected size and could read beyond a smaller one.
        ASSERT_EQ(gw, nw);
        ASSERT_EQ(gh, nh);
        const std::vector<UInt8> got = Bytes32(b->Bildgworld);
        ASSERT_EQ(wantRgb.size(), std::size_t(3 * W * H));
        for (int i = 0; i < W * H; ++i)
            for (int c = 0; c < 3; ++c) EXPECT_EQ(got[std::size_t(4 * i + 1 + c)], wantRgb[std::size_t(3 * i + c)]) << i;
        PrvLockGWorld(b->Alphagworld);
        // Steps by the row bytes of the turned buffer, while the expected list is packed with nw
        // values to a row.
        for (SInt32 y = 0; y < nh; ++y)
            for (SInt32 x = 0; x < nw; ++x)
                EXPECT_EQ(reinterpret_cast<UInt8*>(PrvGetBaseAddr(b->Alphagworld))[PrvGetRowBytes(b->Alphagworld) * y + x],
                          wantGrey[std::size_t(y * nw + x)]);
        PrvUnlockGWorld(b->Alphagworld);
        FreeImage(b);

        // 8 and 1 bits: pixel values move like the grey values.
        for (int depth : {8, 1}) {
            SCOPED_TRACE(depth);
            // At 1 bit the black and white list stands in for the grey one, on the way in and for
            // the expected result.
            const std::vector<UInt8>& src = depth == 8 ? grey : bits;
            const std::vector<UInt8>& want = depth == 8 ? wantGrey : wantBits;
            Bildrec* p = NewImage();
            ASSERT_EQ(PrvNewGWorld(&p->Bildgworld, W, H, SInt16(depth), nullptr), 0);
            p->Bildbreite = W;
            p->Bildhoehe = H;
            p->Bildtiefe = depth;
            PrvLockGWorld(p->Bildgworld);
            UInt8* base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(p->Bildgworld));
            for (SInt32 y = 0; y < H; ++y)
                for (SInt32 x = 0; x < W; ++x) {
                    // At 1 bit the leftmost pixel is the highest bit of its byte: x = 3 sets 0x80
                    // >> 3 = 0x10 in byte 0. Clear pixels are not written, so this counts on a new
                    // buffer starting with zero bits.
                    UInt8* row = base + PrvGetRowBytes(p->Bildgworld) * y;
                    if (depth == 8)
                        row[x] = src[std::size_t(y * W + x)];
                    else if (src[std::size_t(y * W + x)])
                        row[x >> 3] = UInt8(row[x >> 3] | (0x80 >> (x & 7)));
                }
            PrvUnlockGWorld(p->Bildgworld);
            p->Exiforientierung = v;
            Orientierungkorrigieren(p, 0);
            PrvLockGWorld(p->Bildgworld);
            // The base address is fetched again because the turn may have put another buffer in
            // the record; the address from before the call must not be used any more.
            base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(p->Bildgworld));
            for (SInt32 y = 0; y < nh; ++y)
                for (SInt32 x = 0; x < nw; ++x) {
                    const UInt8* row = base + PrvGetRowBytes(p->Bildgworld) * y;
                    // Brings a bit to 0 or 255, the values in the expected list. For x = 3 the
                    // shift is 7 - 3 = 4, the same bit that was set above.
                    const int value = depth == 8 ? row[x] : ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255;
                    EXPECT_EQ(value, want[std::size_t(y * nw + x)]) << x << "," << y;
                }
            PrvUnlockGWorld(p->Bildgworld);
            FreeImage(p);
        }
    }
}

// When the turn cannot be made, orientations 6 and 8 stay in the record (the
// EXIF data are still reset); invalid values change nothing; the EXIF text
// tags are looked for and the doubled orientation checked.
TEST_F(ColourConversion, OrientationFailuresAndExifSteps) {
    // Holds the orientation before the call, the one expected after it, and whether the EXIF data
    // are reset. Of the quarter turns, 5 and 7 end as 1 although the turn fails, while 0 and 9 lie
    // outside the valid range of 1 to 8.
    struct Case {
        SInt32 v;
        SInt32 after;
        bool reset;
    } cases[] = {{6, 6, true}, {8, 8, true}, {5, 1, true}, {7, 1, true}, {0, 0, false}, {9, 9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        Bildrec* b = NewImage();
        // The turn refuses a result taller than 64,000 pixels.
        Fill32(b, 64001, 1, std::vector<UInt8>(4 * 64001, 7));
        b->Exiforientierung = c.v;
        b->Formatname = Str255("TIFF");
        b->Orientierungskennung = true;
        ExifAllocInfo(b->Exifdaten);
        ASSERT_NE(b->Exifdaten, nullptr);
        // Both directories get the value 6 whatever the case under test, so later a 1 means reset
        // and a 6 means untouched.
        ExifAppendShortTag(b->Exifdaten, kExifIfd0, 274, 6);
        ExifAppendShortTag(b->Exifdaten, kExifIfd1, 274, 6);
        Orientierungkorrigieren(b, 0);
        EXPECT_EQ(b->Exiforientierung, c.after);
        // The width is unchanged, so the picture was not turned: one row of 64,001 pixels would
        // have become 64,001 rows.
        EXPECT_EQ(b->Bildbreite, 64001);
        // The flag was set to true above and is cleared in just those cases where the EXIF
        // orientation is reset.
        EXPECT_EQ(b->Orientierungskennung, !c.reset);
        // "TIFF" has four characters, so a longer name means that the note was added. That happens
        // even though the turn itself failed.
        EXPECT_EQ(b->Formatname.length() > 4, c.reset);
        // The EXIF orientation of both directories is reset with the record's.
        for (UInt16 ifd : {kExifIfd0, kExifIfd1}) {
            UInt32 value = 0;
            EXPECT_TRUE(ExifGetTagLong(b->Exifdaten, ifd, 274, value));
            EXPECT_EQ(value, c.reset ? 1u : 6u) << "directory " << ifd;
        }
        // FreeImage does not release the EXIF data, so they go first, and the pointer is cleared
        // before the record is disposed of.
        ExifDisposeInfo(b->Exifdaten);
        b->Exifdaten = nullptr;
        FreeImage(b);
    }

    // With EXIF data: the doubled orientation of IFD0 loses its second entry,
    // the first entry of each of the five Windows text tags goes, and the
    // display lines are rebuilt.
    Bildrec* e = NewImage();
    Fill32(e, 2, 2, std::vector<UInt8>(16, 0));
    ExifAllocInfo(e->Exifdaten);
    ASSERT_NE(e->Exifdaten, nullptr);
    // Two entries for the same tag with different values, so that the result tells which of them
    // survived: the first, with value 1.
    ExifAppendShortTag(e->Exifdaten, 0, 274, 1);
    ExifAppendShortTag(e->Exifdaten, 0, 274, 3);
    for (UInt16 tag = 40091; tag <= 40095; ++tag) ExifAppendTag(e->Exifdaten, 0, tag, kExifTypeByte, 0, 2);
    // Tag 40092 is now there twice. Since just the first entry of a text tag is removed, this
    // second one has to stay.
    ExifAppendTag(e->Exifdaten, 0, 40092, kExifTypeByte, 0, 2);
    ExifAppendStringTag(e->Exifdaten, 0, 271, "Maker");
    Orientierungkorrigieren(e, 0);
    // Of the nine entries added, one orientation and five text tags go, which leaves three. They
    // are collected in table order, so the comparison also shows that the rest kept their order.
    std::vector<std::pair<UInt16, UInt32>> left;
    for (SInt32 i = 0; i < e->Exifdaten->tagCount; ++i)
        left.emplace_back(e->Exifdaten->tags[i].tag, e->Exifdaten->tags[i].value);
    EXPECT_EQ(left, (std::vector<std::pair<UInt16, UInt32>>{{274, 1}, {40092, 0}, {271, 0}}));
    EXPECT_EQ(ExifTextLineCount(e->Exifdaten), 3);  // the lines follow the three entries left
    ExifDisposeInfo(e->Exifdaten);
    e->Exifdaten = nullptr;
    FreeImage(e);
}

// A CMYK image whose own profile file cannot be read converts through the
// next profile there is (here none: the conversion without profiles) and
// says nothing about missing profile data.
TEST_F(ColourConversion, UnreadableOwnProfileFallsBackWithoutAMessage) {
    G_origingParameterPtr->Openiccconversion = 0;
    Bildrec* b = NewImage();
    Fill32(b, 2, 1, {0, 0, 0, 0, 0, 255, 255, 0});
    // The profile is marked as present, but no file of that name is written in the sandbox, and no
    // alias is set to take its place.
    b->Farbprofilaktiv = true;
    b->Farbprofilspec = FileSandbox::Spec(box_.Path("work/gone.icc"));
    testing::internal::CaptureStderr();
    // Called with 0, the interactive form, so that the silence checked below does not come from
    // having asked for a quiet run.
    Convertcmyktorgb(b, 0, false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const std::vector<UInt8> rgb = Bytes32(b->Bildgworld);
    // Exact values are possible because the conversion without profiles is plain arithmetic: 255 *
    // 255 / 255 = 255 where there is no ink, and 0 * 255 / 255 = 0 under full magenta, the green
    // of the second pixel.
    EXPECT_EQ(rgb[1], 255);  // no ink is white
    EXPECT_EQ(rgb[5], 255);  // magenta and yellow make red
    EXPECT_EQ(rgb[6], 0);
    FreeImage(b);
}
