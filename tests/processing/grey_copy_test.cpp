// 16-bit grey images: the TIFF reader keeps the samples behind the
// stretched 8-bit pixels; levels and gamma change those samples at their
// full precision (ImageMagick doing the same on the 16-bit file is the
// judge) and the TIFF writer saves them; a change of the pixels by anything
// else leaves the copy out of step and it is no longer used.
#include "processing/GreyCopy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "../processing/raw_pixels.h"
#include "bridges/PrvGWorld.h"
#include "effects/Levels.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "formats/tiffjpeg/TiffWriting.h"
#include "foundation/NewImage.h"
#include "foundation/file_sandbox.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "processing/GammaCorrection.h"
#include "processing/SliderAdjustment.h"
#include "records/Globals.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

constexpr SInt32 kBreite = 64, kHoehe = 16;

std::string Prozent(double v) { return std::to_string(v * 100.0) + "%"; }

class GreyCopy : public ::testing::Test {
protected:
    void SetUp() override {
        if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
        saved_ = *G_origingParameterPtr;
        G_messagenormal = false;
        G_origingParameterPtr->Opentiffautoscale = 1;
        G_origingParameterPtr->Opentiffmultipagekind = 1;
        // A narrow range of samples, 20000 to 20486: far more than 256 values.
        std::string pgm = "P5\n" + std::to_string(kBreite) + " " + std::to_string(kHoehe) + "\n65535\n";
        for (SInt32 y = 0; y < kHoehe; ++y)
            for (SInt32 x = 0; x < kBreite; ++x) {
                const unsigned v = 20000 + x * 7 + y * 3;
                pgm += char(v >> 8), pgm += char(v & 255);
            }
        pvtest::FileSandbox::Write(Pfad("in.pgm"), pgm);
        ASSERT_TRUE(pvtool::Ausfuehren(
            {pvtool::kConvert, Pfad("in.pgm"), "-depth", "16", "-compress", "none", Pfad("in.tif")}));
    }
    void TearDown() override {
        if (bild_) Fensterinhaltloeschen(bild_);
        *G_origingParameterPtr = saved_;
        G_messagenormal = true;
    }
    std::string Pfad(const std::string& name) const { return sandbox_.Path("work/" + name); }

    void Oeffnen() {
        const std::vector<UInt8> datei = pvtool::Lesen(Pfad("in.tif"));
        pvtest::Dateiblock block(datei);
        Initbildptr(bild_);
        ASSERT_NE(bild_, nullptr);
        Initfuerneuesbild(bild_);
        bool gemeldet = false;
        FSSpec spec = pvtest::FileSandbox::Spec(Pfad("in.tif"));
        ASSERT_TRUE(Tiff_auspacken(bild_, block.block, block.laenge, spec, 1,
                                   nullptr, false, 0, 0, nullptr, gemeldet, nullptr));
        ASSERT_EQ(bild_->Bildtiefe, 8);
    }
    std::vector<UInt16> Proben() const {
        const auto* s = reinterpret_cast<const UInt16*>(*bild_->Graukopie16);
        return std::vector<UInt16>(s, s + kBreite * kHoehe);
    }
    // ImageMagick's 16-bit samples of the file after the operators.
    std::vector<UInt16> ImageMagick(const std::string& datei, const std::vector<std::string>& operatoren) {
        std::vector<std::string> args = {pvtool::kConvert, datei};
        args.insert(args.end(), operatoren.begin(), operatoren.end());
        args.insert(args.end(), {"-depth", "16", "-endian", "MSB", "gray:-"});
        std::string aus;
        EXPECT_TRUE(pvtool::Ausfuehren(args, &aus));
        std::vector<UInt16> v;
        for (std::size_t i = 0; i + 1 < aus.size(); i += 2) v.push_back(UInt16(UInt8(aus[i]) << 8 | UInt8(aus[i + 1])));
        return v;
    }
    static int Abstand(const std::vector<UInt16>& a, const std::vector<UInt16>& b) {
        if (a.size() != b.size() || a.empty()) return 65536;
        int m = 0;
        for (std::size_t i = 0; i < a.size(); ++i) m = std::max(m, std::abs(int(a[i]) - int(b[i])));
        return m;
    }

    pvtest::FileSandbox sandbox_;
    Parameterrec saved_{};
    Bildrec* bild_ = nullptr;
};

TEST_F(GreyCopy, LevelsWorkOnTheSixteenBitSamplesAndAreSavedWithThem) {
    Oeffnen();
    ASSERT_TRUE(pv::processing::Graukopieimtakt(bild_));
    EXPECT_DOUBLE_EQ(bild_->Graukopieunten, 20000);
    EXPECT_DOUBLE_EQ(bild_->Graukopieoben, 20000 + 63 * 7 + 15 * 3);
    Dolevels(bild_, 30, 0.8, 220, 10, 240, 1);
    ASSERT_TRUE(pv::processing::Graukopieimtakt(bild_)) << "the pixels follow the samples";

    // ImageMagick: the shown range to 0..1, the gamma, the points, back.
    const double lo = 20000 / 65535.0, hi = 20486 / 65535.0;
    const std::string bereich = Prozent(lo) + "," + Prozent(hi);
    const std::vector<UInt16> im = ImageMagick(Pfad("in.tif"), {"-level", bereich, "-level", "0%,100%,0.8", "-level",
                                                                Prozent(30 / 255.0) + "," + Prozent(220 / 255.0),
                                                                "+level", Prozent(10 / 255.0) + "," + Prozent(240 / 255.0),
                                                                "+level", bereich});
    const std::vector<UInt16> proben = Proben();
    EXPECT_LE(Abstand(proben, im), 2);
    EXPECT_GT(std::set<UInt16>(proben.begin(), proben.end()).size(), 300u) << "not 256 steps of an 8-bit copy";

    // Saved with 16 bits although the image changed.
    G_origingParameterPtr->Savetiff16bit = 1;
    G_origingParameterPtr->Savetiffmethod = 1;
    bild_->Bildveraendert = true;
    ASSERT_TRUE(Tiffeinpacken(bild_, bild_->Bildgworld, kBreite, kHoehe, pvtest::FileSandbox::Spec(Pfad("out.tif")),
                              72, 72, 1, nullptr));
    EXPECT_EQ(ImageMagick(Pfad("out.tif"), {}), proben);

    // Any other change of the pixels: the copy is out of step and the file
    // is written from the 8-bit pixels.
    pvtest::Rohwertsetzen(bild_->Bildgworld, 3, 3, pvtest::Rohwert(bild_->Bildgworld, 3, 3) ^ 0x40);
    EXPECT_FALSE(pv::processing::Graukopieimtakt(bild_));
    ASSERT_TRUE(Tiffeinpacken(bild_, bild_->Bildgworld, kBreite, kHoehe, pvtest::FileSandbox::Spec(Pfad("out8.tif")),
                              72, 72, 1, nullptr));
    std::string tiefe;
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/identify", "-format", "%z", Pfad("out8.tif")}, &tiefe));
    EXPECT_EQ(tiefe, "8");
    // ... and levels work on the 8-bit pixels again, dropping the copy.
    Dolevels(bild_, 0, 1.0, 200, 0, 255, 1);
    EXPECT_EQ(bild_->Graukopie16, nullptr);
}

TEST_F(GreyCopy, GammaWorksOnTheSamplesAndKeepsTheGreyRamp) {
    Oeffnen();
    const RGBColor rampe = bild_->Bildpalette[100];
    ASSERT_TRUE(Gammakorrigieren(0.5, bild_, bild_->Bildgworld));
    EXPECT_EQ(bild_->Bildpalette[100].red, rampe.red) << "the ramp stays linear";
    ASSERT_TRUE(pv::processing::Graukopieimtakt(bild_));
    const std::string bereich = Prozent(20000 / 65535.0) + "," + Prozent(20486 / 65535.0);
    const std::vector<UInt16> im =
        ImageMagick(Pfad("in.tif"), {"-level", bereich, "-gamma", std::to_string(1 / 1.5), "+level", bereich});
    EXPECT_LE(Abstand(Proben(), im), 2);
}

// A shown range reaching above the 16 bits (as a statistical FITS range
// may): a change that takes a sample to the range's top keeps it at
// 65,535, worked out by hand for white at 200 of 255 over 0 to 70,000.
TEST(GreyCopyRange, SamplesTakenAboveSixteenBitsStayAtTheTop) {
    Bildrec* b = nullptr;
    Initbildptr(b);
    b->Bildbreite = 4;
    b->Bildhoehe = 1;
    b->Bildtiefe = 8;
    for (int i = 0; i < 256; ++i) b->Bildpalette[i] = RGBColor{UInt16(i * 257), UInt16(i * 257), UInt16(i * 257)};
    ASSERT_EQ(PrvNewGWorld(&b->Bildgworld, 4, 1, 8, nullptr), 0);
    const UInt16 vorher[4] = {0, 20000, 50000, 65535};
    const UInt8 pixel[4] = {0, 73, 182, 239};  // round(v x 255 / 70000)
    for (SInt32 x = 0; x < 4; ++x) pvtest::Rohwertsetzen(b->Bildgworld, x, 0, pixel[x]);
    Handle proben = NewHandle(8);
    ASSERT_NE(proben, nullptr);
    std::memcpy(*proben, vorher, 8);
    pv::processing::Graukopiesetzen(b, proben, 0, 70000);
    ASSERT_TRUE(pv::processing::Graukopieimtakt(b));
    ASSERT_TRUE(pv::processing::Graukopieanwenden(b, [](double x) { return x * 255.0 / 200.0; }));
    const auto* s = reinterpret_cast<const UInt16*>(*b->Graukopie16);
    EXPECT_EQ(std::vector<UInt16>(s, s + 4), (std::vector<UInt16>{0, 25500, 63750, 65535}));
    std::vector<UInt32> z;
    for (SInt32 x = 0; x < 4; ++x) z.push_back(pvtest::Rohwert(b->Bildgworld, x, 0));
    EXPECT_EQ(z, (std::vector<UInt32>{0, 93, 232, 239}));
    pv::processing::Graukopiefreigeben(b);
    PrvDisposeGWorld(&b->Bildgworld);
    Disposebildptr(b);
}

}  // namespace
