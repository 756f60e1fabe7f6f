// The convolution, median and hue kernels against their formulas computed
// here independently (exactly for the integer kernels, within one level for
// the real ones), their edges and tiny images (with kernels larger than the
// image), one thread against several, matrix texts, and the median, unsharp
// mask, Gaussian blur and negation against ImageMagick's operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "foundation/WorkThreads.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "processing/ColourSpace.h"
#include "processing/ConvolutionFilters.h"
#include "processing/GaussianBlur.h"
#include "processing/MedianFilters.h"
#include "processing/MirrorInvert.h"
#include "raw_pixels.h"
#include "records/Bildrec.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "windows/CloseImage.h"

namespace {

namespace fs = std::filesystem;

// A w x h buffer of 1 or 4 bytes per pixel and its bytes, top row first.
struct FilterKernelsPuffer {
    // The destructor disposes of whatever this points to at that time, so a test may put another
    // GWorld here, as the negation case does.
    GWorldPtr gw = nullptr;
    SInt32 w = 0, h = 0;
    int bpp = 4;
    // The data must hold w * h * bytes values without gaps. Rows are copied one at a time because
    // a GWorld row may be longer than its pixels.
    FilterKernelsPuffer(SInt32 breite, SInt32 hoehe, int bytes, const std::vector<UInt8>& daten)
        : w(breite), h(hoehe), bpp(bytes) {
        EXPECT_EQ(PrvNewGWorld(&gw, w, h, SInt16(8 * bpp), nullptr), 0);
        PrvLockGWorld(gw);
        for (SInt32 y = 0; y < h; ++y)
            std::copy_n(daten.begin() + std::ptrdiff_t(y) * w * bpp, w * bpp, pvtest::Zeile(gw, y));
    }
    ~FilterKernelsPuffer() {
        PrvUnlockGWorld(gw);
        PrvDisposeGWorld(&gw);
    }
    // A copy would hold the same GWorld, and both destructors would dispose of it.
    FilterKernelsPuffer(const FilterKernelsPuffer&) = delete;
    FilterKernelsPuffer& operator=(const FilterKernelsPuffer&) = delete;
    // Gives the bytes back in the gapless layout the constructor takes, so input, expectation and
    // result can be compared as whole vectors.
    std::vector<UInt8> Lesen() const {
        std::vector<UInt8> v;
        for (SInt32 y = 0; y < h; ++y) v.insert(v.end(), pvtest::Zeile(gw, y), pvtest::Zeile(gw, y) + w * bpp);
        return v;
    }
};

// The generator is seeded and its sequence is fixed by the C++ standard, so a failing case fails
// with the same pixels on the next run.
std::vector<UInt8> FilterKernelsZufall(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<UInt8> v(n);
    for (UInt8& b : v) b = UInt8(rng());
    return v;
}

// The convolution formula: edge pixels repeated, the sum divided by the sum
// of the weights (1 for 0) truncating toward zero, limited to 0..255; the
// alpha byte of 32-bit pixels stays.
std::vector<UInt8> Faltungsformel(const std::vector<UInt8>& ein, SInt32 w, SInt32 h, int bpp, int n,
                                  const std::vector<SInt32>& g) {
    // Starting from a copy carries the alpha bytes over, since the channel loop begins at 1 for
    // four-byte pixels.
    std::vector<UInt8> aus = ein;
    long long summe = 0;
    for (SInt32 v : g) summe += v;
    // Only a sum of 0 is replaced. A negative sum stays the divisor: weights -3 and 1 divide by
    // -2, which turns a sum of -300 into 150.
    const long long teiler = summe == 0 ? 1 : summe;
    const int r = n / 2;
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x)
            for (int c = bpp == 4 ? 1 : 0; c < bpp; ++c) {
                long long s = 0;
                for (int ky = 0; ky < n; ++ky)
                    for (int kx = 0; kx < n; ++kx) {
                        // Places outside the image fall on the nearest edge pixel: at y = 0 a 3 x
                        // 3 kernel asks for row -1 and gets row 0. The same clamp covers a kernel
                        // many times the size of the image.
                        const SInt32 yy = std::clamp<SInt32>(y + ky - r, 0, h - 1);
                        const SInt32 xx = std::clamp<SInt32>(x + kx - r, 0, w - 1);
                        // Reads the untouched input, not aus, so pixels already computed do not
                        // enter their neighbours' sums.
                        s += (long long)g[std::size_t(ky * n + kx)] * ein[(std::size_t(yy) * w + xx) * bpp + c];
                    }
                // The order matters: divide first, then limit. Limiting the sum first would cut 9
                // * 200 to 255 before the division by 9.
                aus[(std::size_t(y) * w + x) * bpp + c] = UInt8(std::clamp<long long>(s / teiler, 0, 255));
            }
    return aus;
}

// Fetches the weights of a kind as the program holds them. For the user matrix they must already
// be in parameter_ when this is called. The divisor in t is dropped, because Faltungsformel works
// out its own.
std::vector<SInt32> Dreimaldrei(SInt16 art, SInt16 mitte) {
    SInt32 g[9], t = 0;
    Matrixholen(art, mitte, g, t);
    return std::vector<SInt32>(g, g + 9);
}

// Gives each test its own parameter record through the global pointer and puts the former one back
// afterwards. Tests set user matrices in parameter_, where the kernels find them.
class FilterKernels : public testing::Test {
protected:
    void SetUp() override {
        std::fill(&parameter_.Userdefinedfilter[0][0], &parameter_.Userdefinedfilter[0][0] + 9, 0);
        alt_ = G_origingParameterPtr;
        G_origingParameterPtr = &parameter_;
    }
    void TearDown() override {
        G_origingParameterPtr = alt_;
        // One test sets the thread count to 1 and then 6; this keeps its setting from reaching the
        // tests that follow.
        pv::threads::Arbeitsthreadssetzen(0);
    }
    Parameterrec parameter_{};
    Parameterrec* alt_ = nullptr;
};

// ---- 3 x 3 engine

TEST_F(FilterKernels, ThreeByThreeKindsEqualTheFormula) {
    struct Fall {
        const char* name;
        SInt16 art, mitte;
        // Nine user weights row by row. They matter for kind 0; the other cases leave them at 0.
        SInt32 benutzer[9];
    };
    // The divisors cover every branch of the formula: centre 5 less four neighbours is 1, centre 4
    // gives 0 and so 1, centre 107 less eight is 99, and the negative user matrix gives -2.
    const Fall faelle[] = {
        {"four-neighbour sharpen", 200, 5, {}},
        {"Laplacian of sum 0 divides by 1", 200, 4, {}},
        {"eight-neighbour", 201, 9, {}},
        {"eight-neighbour strong", 201, 107, {}},
        {"fixed later-pass matrix", 202, 0, {}},
        {"user matrix", 0, 0, {1, 2, 1, 2, 4, 2, 1, 2, 1}},
        {"user matrix of sum 0", 0, 0, {-1, 0, 1, -2, 0, 2, -1, 0, 1}},
        {"user matrix of negative sum", 0, 0, {0, 0, 0, 0, -3, 0, 0, 1, 0}},
    };
    for (int bpp : {4, 1})
        for (const Fall& f : faelle)
            for (auto [w, h] : {std::pair{13, 9}, std::pair{1, 7}, std::pair{6, 1}, std::pair{1, 1}}) {
                SCOPED_TRACE(testing::Message() << f.name << ", " << bpp << " bytes, " << w << " x " << h);
                // The weights have to be in place before both the kernel and Dreimaldrei run, as
                // both work from parameter_.
                for (int i = 0; i < 9; ++i) parameter_.Userdefinedfilter[i / 3][i % 3] = f.benutzer[i];
                const auto ein = FilterKernelsZufall(std::size_t(w) * h * bpp, unsigned(w * 31 + h + bpp));
                FilterKernelsPuffer p(w, h, bpp, ein);
                const bool fertig = bpp == 4 ? Matrizenoperation24(nullptr, f.art, f.mitte, false, false, p.gw, 1, 1, nullptr)
                                             : Matrizenoperation8(nullptr, f.art, f.mitte, false, false, p.gw, 1, 1, nullptr);
                EXPECT_TRUE(fertig);
                // Compares the whole buffer, so a changed alpha byte fails too. The input is kept
                // apart in ein because the kernel overwrites p in place.
                EXPECT_EQ(p.Lesen(), Faltungsformel(ein, w, h, bpp, 3, Dreimaldrei(f.art, f.mitte)));
            }
}

TEST_F(FilterKernels, LaterPassesUseTheFixedMatrix) {
    const SInt32 w = 11, h = 8;
    const auto ein = FilterKernelsZufall(std::size_t(w) * h * 4, 7);
    FilterKernelsPuffer p(w, h, 4, ein);
    // Three passes: the first with kind 200 and centre 8, the second and third with the fixed
    // matrix of kind 202, whatever kind was asked for.
    Matrizenoperation24(nullptr, 200, 8, false, false, p.gw, 3, 1, nullptr);
    // The formula is applied pass by pass because each pass stores whole, limited bytes. One
    // combined matrix would skip that rounding and give other values.
    auto erwartet = Faltungsformel(ein, w, h, 4, 3, Dreimaldrei(200, 8));
    erwartet = Faltungsformel(erwartet, w, h, 4, 3, Dreimaldrei(202, 0));
    erwartet = Faltungsformel(erwartet, w, h, 4, 3, Dreimaldrei(202, 0));
    EXPECT_EQ(p.Lesen(), erwartet);
}

TEST_F(FilterKernels, SharpeningStrengthGivesCentreAndPasses) {
    struct Fall {
        SInt32 staerke;
        SInt16 mitte;
        SInt32 durchgaenge;
    };
    // The passes in these cases equal strength / 100 + 1: 99 gives 1, 100 gives 2 and 1000 gives
    // 11. The centre goes by the remainder, so 50 and 250 share centre 9, while 100 and 1000, with
    // remainder 0, share 8.
    for (const Fall& f : {Fall{1, 107, 1}, Fall{50, 9, 1}, Fall{99, 8, 1}, Fall{100, 8, 2}, Fall{250, 9, 3},
                          Fall{1000, 8, 11}}) {
        SInt16 mitte = 0;
        SInt32 d = 0;
        Schaerfemitte(f.staerke, mitte, d);
        EXPECT_EQ(mitte, f.mitte) << f.staerke;
        EXPECT_EQ(d, f.durchgaenge) << f.staerke;
    }
}

// Large enough to be split among threads; the same bytes with one thread.
TEST_F(FilterKernels, ThreadsGiveTheSameBytesAsOne) {
    const SInt32 w = 1100, h = 700;
    const auto ein = FilterKernelsZufall(std::size_t(w) * h * 4, 99);
    Matrixeintrag m;
    m.groesse = 5;
    // Each row of the matrix is -1, 1, 3, 0, 2, so the weights add up to 25 and the divisor is not
    // trivial. The rows are not symmetric, so a mirrored kernel would fail.
    for (int i = 0; i < 25; ++i) m.gewichte.push_back((i * 7) % 5 - 1);
    std::vector<std::vector<UInt8>> ergebnisse;
    for (int threads : {1, 6}) {
        pv::threads::Arbeitsthreadssetzen(threads);
        // Both runs start from fresh copies, since the kernels work in place.
        FilterKernelsPuffer a(w, h, 4, ein), b(w, h, 4, ein);
        // Two passes, so rows at the border between threads must be finished before the second
        // pass reads them.
        Matrizenoperation24(nullptr, 200, 6, false, false, a.gw, 2, 1, nullptr);
        Truecolormedianregeln(b.gw, 2);
        auto v = a.Lesen();
        const auto u = b.Lesen();
        // Convolution and median bytes are joined into one vector per thread count, so a single
        // comparison covers both kernels.
        v.insert(v.end(), u.begin(), u.end());
        ergebnisse.push_back(std::move(v));
    }
    EXPECT_EQ(ergebnisse[0], ergebnisse[1]);
    // And the 5 x 5 list matrix over the same image against the formula.
    Bildrec* bild = nullptr;
    Initbildptr(bild);
    bild->Bildbreite = 300;
    bild->Bildhoehe = 200;
    bild->Bildtiefe = 32;
    const auto klein = FilterKernelsZufall(300 * 200 * 4, 5);
    FilterKernelsPuffer k(300, 200, 4, klein);
    // The record only borrows the buffer. It is taken out again before the record is disposed of,
    // and k's destructor frees it.
    bild->Bildgworld = k.gw;
    Matrixlisteanwenden24(bild, m, false, 1, nullptr);
    EXPECT_EQ(k.Lesen(), Faltungsformel(klein, 300, 200, 4, 5, m.gewichte));
    bild->Bildgworld = nullptr;
    DisposePtr(reinterpret_cast<Ptr>(bild));
}

// Kernels far larger than the image read only repeated edge pixels and
// write nothing outside the buffer (the sanitizer tree checks the bytes).
TEST_F(FilterKernels, NamedMatricesOfAnySizeOnTinyImages) {
    for (int n : {1, 3, 5, 9, 21})
        for (auto [w, h] : {std::pair{1, 1}, std::pair{2, 3}, std::pair{4, 1}, std::pair{17, 5}})
            for (int bpp : {4, 1}) {
                SCOPED_TRACE(testing::Message() << n << " x " << n << " on " << w << " x " << h << ", " << bpp);
                Matrixeintrag m;
                m.groesse = n;
                // The weights are uneven and partly negative: a 3 x 3 matrix is -2, 1, 2, 0, 1, 0,
                // 0, 1, 2 with sum 5. For n = 1 the one weight is -2 over a divisor of -2, which
                // must leave the picture unchanged.
                for (int i = 0; i < n * n; ++i) m.gewichte.push_back((i % 3) - (i % 5 == 0 ? 2 : 0));
                Bildrec* bild = nullptr;
                Initbildptr(bild);
                bild->Bildbreite = w;
                bild->Bildhoehe = h;
                // The record counts depth in bits, the buffer helper in bytes, and the two must
                // describe the same pixels.
                bild->Bildtiefe = bpp * 8;
                const auto ein = FilterKernelsZufall(std::size_t(w) * h * bpp, unsigned(n + w));
                FilterKernelsPuffer p(w, h, bpp, ein);
                bild->Bildgworld = p.gw;
                if (bpp == 4) Matrixlisteanwenden24(bild, m, false, 1, nullptr);
                else Matrixlisteanwenden8(bild, m, false, 1, nullptr);
                // At 21 x 21 on one pixel, all 441 products use that pixel, and the result must
                // still match the formula.
                EXPECT_EQ(p.Lesen(), Faltungsformel(ein, w, h, bpp, n, m.gewichte));
                bild->Bildgworld = nullptr;
                DisposePtr(reinterpret_cast<Ptr>(bild));
            }
}

// A grey image whose palette runs from white to black is filtered by its
// greys, not by its indexes: the Laplacian (sum 0) of the colours, as on a
// 32-bit image, and the user matrix the same.
TEST_F(FilterKernels, DescendingGreyRampsAreFilteredByTheirColours) {
    const SInt32 w = 9, h = 6;
    const auto index = FilterKernelsZufall(std::size_t(w) * h, 41);
    std::vector<UInt8> grau(index.size());
    // The palette below makes the colour of index i equal to 255 - i. The formula is run on these
    // greys instead of on the indexes.
    for (std::size_t i = 0; i < index.size(); ++i) grau[i] = UInt8(255 - index[i]);
    Bildrec* bild = nullptr;
    Initbildptr(bild);
    bild->Bildbreite = w;
    bild->Bildhoehe = h;
    bild->Bildtiefe = 8;
    for (int i = 0; i < 256; ++i) bild->Bildpalette[i] = RGBColor{UInt16((255 - i) * 257), UInt16((255 - i) * 257), UInt16((255 - i) * 257)};
    // The test has a meaning only if the falling ramp is accepted as grey, hence the stop here.
    ASSERT_TRUE(Graustufen256(bild));
    Matrixlisteanlegen();
    for (int fall = 0; fall < 2; ++fall) {
        SCOPED_TRACE(fall == 0 ? "Laplacian of the list" : "user matrix");
        FilterKernelsPuffer p(w, h, 1, index);
        bild->Bildgworld = p.gw;
        std::vector<SInt32> g;
        if (fall == 0) {
            // On an even grey of 200 the Laplacian gives 0, black, which is index 255 in this
            // palette. Filtering the indexes would also give 0, but index 0 is white.
            Matrixlisteanwenden8(bild, Matrixliste()[0], false, 1, nullptr);
            g = Matrixliste()[0].gewichte;
        } else {
            // These weights add up to -1, so the user matrix also takes the path of a negative
            // divisor.
            const SInt32 m[9] = {0, -1, 0, -1, 3, -1, 0, -1, 0};
            for (int i = 0; i < 9; ++i) parameter_.Userdefinedfilter[i / 3][i % 3] = m[i];
            // The record is passed here, unlike in the tests above that give nullptr, because the
            // kernel needs its palette to get from index to grey.
            Matrizenoperation8(bild, 0, 0, false, false, p.gw, 1, 1, nullptr);
            g.assign(m, m + 9);
        }
        const auto erwartet = Faltungsformel(grau, w, h, 1, 3, g);
        const auto aus = p.Lesen();
        // Turns each resulting index back into its grey before comparing.
        for (std::size_t i = 0; i < aus.size(); ++i) EXPECT_EQ(255 - aus[i], erwartet[i]) << i;
        bild->Bildgworld = nullptr;
    }
    DisposePtr(reinterpret_cast<Ptr>(bild));
}

// The sharpening matrices: four or eight neighbours of weight -1 round the
// centre weight asked for, the divisor their sum.
TEST_F(FilterKernels, SharpeningMatricesHoldTheirNeighboursAndCentre) {
    struct Fall {
        SInt16 art, mitte;
        std::array<SInt32, 9> gewichte;
        SInt32 teiler;
    };
    // The divisor follows from the weights: 6 - 4 = 2 for four neighbours and 10 - 8 = 2 for
    // eight.
    const Fall faelle[] = {
        {kMatrixvierer, 6, {0, -1, 0, -1, 6, -1, 0, -1, 0}, 2},
        {kMatrixachter, 10, {-1, -1, -1, -1, 10, -1, -1, -1, -1}, 2},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.art);
        std::array<SInt32, 9> w{};
        SInt32 t = 0;
        // The other tests take their weights from this same function, so a wrong matrix would pass
        // there unseen. Here its values are written out.
        Matrixholen(f.art, f.mitte, w.data(), t);
        EXPECT_EQ(w, f.gewichte);
        EXPECT_EQ(t, f.teiler);
    }
}

// A palette image that is no grey ramp becomes 32 bits and is filtered:
// one pixel without blue on blue takes eight ninths of the blue around it.
TEST_F(FilterKernels, APaletteImageIsFilteredAfterItsConversion) {
    // The matrix is asked for by name below, so the list has to exist first. Entry 1 is the 3 x 3
    // matrix of ones.
    Matrixlisteanlegen();
    Bildrec* bild = pvtest::Testbild(7, 7, 8, [](SInt32 x, SInt32 y) { return x == 3 && y == 3 ? 255u : 0u; });
    ASSERT_FALSE(Graustufen256(bild));
    EXPECT_EQ(Matrixnameanwenden(bild, Matrixliste()[1].name, true), noErr);
    // The check of the pixels below reads four bytes each, so the test must stop if the image was
    // not converted.
    ASSERT_EQ(bild->Bildtiefe, 32);
    // The blue byte of a pixel (index 0 is blue 255, index 255 blue 0).
    auto blau = [&](SInt32 x, SInt32 y) { return int(pvtest::Rohwert(bild->Bildgworld, x, y) >> 16 & 0xFF); };
    // Eight of the nine pixels under the matrix have blue 255 and the middle one has 0: 2040 / 9
    // is 226.7. The tolerance of 1 admits either way of rounding.
    EXPECT_NEAR(blau(3, 3), 8 * 255 / 9, 1);
    // The corner is three pixels from the middle, out of reach of a 3 x 3 matrix, and keeps its
    // value.
    EXPECT_EQ(blau(0, 0), 255);
    Fensterinhaltloeschen(bild);

    // Greys in no order (a ramp with its ends swapped: white at index 0,
    // black at 255) are no ramp either: a black pixel on white is filtered
    // by its colours to eight ninths of white.
    Bildrec* grau = pvtest::Testbild(7, 7, 8, [](SInt32 x, SInt32 y) { return x == 3 && y == 3 ? 255u : 0u; });
    for (int i = 0; i < 256; ++i) {
        // The two ends change places, and indexes 1 to 254 keep their own grey.
        const UInt16 g = UInt16((i == 0 ? 255 : i == 255 ? 0 : i) * 257);
        grau->Bildpalette[i] = RGBColor{g, g, g};
    }
    ASSERT_FALSE(Graustufen256(grau));
    EXPECT_EQ(Matrixnameanwenden(grau, Matrixliste()[1].name, true), noErr);
    ASSERT_EQ(grau->Bildtiefe, 32);
    // All three colour bytes are looked at, since a grey must stay grey after the filter.
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(int(pvtest::Rohwert(grau->Bildgworld, 3, 3) >> (8 * k) & 0xFF), 8 * 255 / 9, 1);
        EXPECT_EQ(int(pvtest::Rohwert(grau->Bildgworld, 0, 0) >> (8 * k) & 0xFF), 255);
    }
    Fensterinhaltloeschen(grau);
}

TEST_F(FilterKernels, OnesMatrixSpreadsABrightPixelSymmetrically) {
    const SInt32 w = 7, h = 7;
    std::vector<UInt8> ein(std::size_t(w) * h * 4, 0);
    // Sets one colour byte of the middle pixel. 225 divides evenly by the nine ones, so each pixel
    // the matrix spreads it to must hold exactly 25.
    ein[(3 * 7 + 3) * 4 + 1] = 225;
    Bildrec* bild = nullptr;
    Initbildptr(bild);
    bild->Bildbreite = w;
    bild->Bildhoehe = h;
    bild->Bildtiefe = 32;
    FilterKernelsPuffer p(w, h, 4, ein);
    bild->Bildgworld = p.gw;
    Matrixlisteanlegen();
    // A freshly built list holds the Laplacian and the ones matrix only. The tests that use
    // entries 0 and 1 rely on this order.
    ASSERT_EQ(Matrixliste().size(), 2u);
    Matrixlisteanwenden24(bild, Matrixliste()[1], false, 1, nullptr);
    const auto aus = p.Lesen();
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x)
            EXPECT_EQ(aus[std::size_t(y * w + x) * 4 + 1], std::abs(x - 3) <= 1 && std::abs(y - 3) <= 1 ? 25 : 0)
                << x << "," << y;
    bild->Bildgworld = nullptr;
    DisposePtr(reinterpret_cast<Ptr>(bild));
}

TEST_F(FilterKernels, MatrixTextsJoinTheListInNameOrder) {
    Matrixlisteanlegen();
    struct Fall {
        const char* name;
        const char* text;
        bool genommen;
        SInt32 groesse;
        std::vector<SInt32> gewichte;
    };
    // The numbers in the first line decide the size, which must be odd, and later line ends no
    // longer count. Alpha has five, so it is 5 x 5 and its 19 missing weights become 0. In Minus
    // the x and the semicolon only separate numbers. Empty is refused although its second line has
    // three numbers.
    const Fall faelle[] = {
        {"Zeta", "1 2 3\r4 5 6\n7 8 9", true, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"Alpha", "0 0 0 0 1\n2", true, 5, {0, 0, 0, 0, 1, 2}},  // the rest are 0
        {"Minus", "-1 x -2 ;3\r\n4 5 6 7 8 9", true, 3, {-1, -2, 3, 4, 5, 6, 7, 8, 9}},
        {"Empty", "no numbers here\n1 2 3", false, 0, {}},
        {"Even", "1 2\n3 4", false, 0, {}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const std::string t = f.text;
        // The text is passed as a span with its length, as file bytes would be, without relying on
        // a closing zero.
        const bool ok = Matrixtextlesen(std::span<const UInt8>(reinterpret_cast<const UInt8*>(t.data()), t.size()),
                                        Str255(f.name));
        EXPECT_EQ(ok, f.genommen);
        // A refused text has no entry to look at; the size check after the loop makes sure that
        // none was added.
        if (!ok) continue;
        const auto& liste = Matrixliste();
        auto it = std::find_if(liste.begin(), liste.end(), [&](const Matrixeintrag& e) { return e.name == Str255(f.name); });
        ASSERT_NE(it, liste.end());
        EXPECT_EQ(it->groesse, f.groesse);
        std::vector<SInt32> erwartet = f.gewichte;
        // Fills the expectation up with zeros to the full square, so cases list only the weights
        // their text gives.
        erwartet.resize(std::size_t(f.groesse) * f.groesse, 0);
        EXPECT_EQ(it->gewichte, erwartet);
    }
    // Sorted by name after the two built-in ones: Alpha, Minus, Zeta.
    const auto& liste = Matrixliste();
    // Two built-in matrices and the three accepted texts. The two refused ones must not appear.
    ASSERT_EQ(liste.size(), 5u);
    EXPECT_TRUE(liste[2].name == Str255("Alpha") || liste[0].name == Str255("Alpha"));
    EXPECT_TRUE(liste.back().name == Str255("Zeta"));
    // The list is shared by the whole program, so it is built anew to drop the three names added
    // here.
    Matrixlisteanlegen();
}

// ---- Median

std::vector<UInt8> Medianformel(const std::vector<UInt8>& ein, SInt32 w, SInt32 h, int r) {
    // Despite its name this sorts nothing: the result is the window pixel whose luminance lies
    // nearest to the mean luminance of the window. The pixel is taken over whole, so no colour
    // arises that was not in the input.
    std::vector<UInt8> aus = ein;
    auto lum = [&](SInt32 x, SInt32 y) {
        const UInt8* p = &ein[(std::size_t(y) * w + x) * 4];
        // Byte 0 is alpha and does not count. The division cuts off, so (20, 30, 40) has 2810 /
        // 100 = 28.
        return (30 * p[1] + 59 * p[2] + 11 * p[3]) / 100;
    };
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) {
            std::vector<std::pair<SInt32, SInt32>> fenster;
            int summe = 0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const SInt32 xx = std::clamp<SInt32>(x + dx, 0, w - 1), yy = std::clamp<SInt32>(y + dy, 0, h - 1);
                    // Near an edge the same pixel enters the window several times and weighs
                    // accordingly in the mean. The window therefore has (2r + 1) squared entries
                    // at every place.
                    fenster.push_back({xx, yy});
                    summe += lum(xx, yy);
                }
            // The mean is cut to a whole number too. Keeping the fraction could make another pixel
            // the nearest.
            const int mittel = summe / int(fenster.size());
            std::size_t best = 0;
            for (std::size_t i = 1; i < fenster.size(); ++i)
                if (std::abs(lum(fenster[i].first, fenster[i].second) - mittel) <
                    std::abs(lum(fenster[best].first, fenster[best].second) - mittel))
                    best = i;
            std::copy_n(&ein[(std::size_t(fenster[best].second) * w + fenster[best].first) * 4], 4,
                        &aus[(std::size_t(y) * w + x) * 4]);
        }
    return aus;
}

TEST_F(FilterKernels, MedianEqualsTheFormula) {
    // Radius 5 on one pixel fills all 121 window entries with that pixel, which must come back
    // unchanged.
    for (int r : {1, 2, 3, 5})
        for (auto [w, h] : {std::pair{19, 11}, std::pair{1, 5}, std::pair{4, 1}, std::pair{1, 1}}) {
            SCOPED_TRACE(testing::Message() << "radius " << r << " on " << w << " x " << h);
            const auto ein = FilterKernelsZufall(std::size_t(w) * h * 4, unsigned(r * 100 + w));
            FilterKernelsPuffer p(w, h, 4, ein);
            EXPECT_EQ(Truecolormedianregeln(p.gw, r), noErr);
            EXPECT_EQ(p.Lesen(), Medianformel(ein, w, h, r));
        }
}

TEST_F(FilterKernels, MedianRemovesAnIsolatedBrightPixelAndKeepsUniformAreas) {
    std::vector<UInt8> ein(5 * 5 * 4);
    for (std::size_t i = 0; i < ein.size(); i += 4) ein[i] = 0x80, ein[i + 1] = 20, ein[i + 2] = 30, ein[i + 3] = 40;
    const auto gleich = ein;
    FilterKernelsPuffer u(5, 5, 4, ein);
    Truecolormedianregeln(u.gw, 1);
    EXPECT_EQ(u.Lesen(), gleich);
    // The odd alpha value shows whether the kernel moves the whole pixel: if it moved just the
    // colours, 0x11 would remain.
    ein[(2 * 5 + 2) * 4 + 0] = 0x11;
    // Around this pixel the window holds eight luminances of 28 and one of 255. The mean is 479 /
    // 9 = 53, from which 28 is 25 away and 255 is 202 away, so a dark pixel is chosen.
    ein[(2 * 5 + 2) * 4 + 1] = ein[(2 * 5 + 2) * 4 + 2] = ein[(2 * 5 + 2) * 4 + 3] = 255;
    FilterKernelsPuffer p(5, 5, 4, ein);
    Truecolormedianregeln(p.gw, 1);
    EXPECT_EQ(p.Lesen(), gleich) << "the bright pixel and its alpha byte give way to a dark neighbour";
    // A 16-bit buffer stays as it is.
    FilterKernelsPuffer s(4, 4, 2, FilterKernelsZufall(32, 3));
    const auto vorher = s.Lesen();
    Truecolormedianregeln(s.gw, 1);
    EXPECT_EQ(s.Lesen(), vorher);
}

// ---- Hues

// The hue change by its formula for one pixel (kind 7 with an angle).
std::array<double, 3> Farbtonformel(double R, double G, double B, double winkel) {
    // V is the largest channel and d the spread between largest and smallest, the usual terms of
    // the HSV model.
    const double V = std::max({R, G, B}), d = V - std::min({R, G, B});
    // Black and greys have no hue. Going on would divide by V or d, which is 0 here.
    if (V == 0 || d == 0) return {R, G, B};
    const double S = d / V;
    const double kR = (V - R) / d, kG = (V - G) / d, kB = (V - B) / d;
    // The hue counts in sextants from red and is scaled to degrees. Which channel is largest picks
    // the base 0, 2 or 4: pure green has kB - kR = 0 and lands at 120.
    double H = (R == V ? kB - kG : G == V ? 2 + kR - kB : 4 + kG - kR) * 60;
    if (H < 0) H += 360;
    // The 720 keeps the argument of fmod from going below 0 for angles down to two full turns
    // back, since fmod keeps the sign of its argument and a negative hue would give a wrong
    // sextant.
    H = std::fmod(H + winkel + 720, 360);
    const int i = int(H / 60);
    // p is the smallest channel, q falls and t rises within the sextant. Red turned by 120 has i =
    // 2 and f = 0, so t equals p = 0 and the result is pure green.
    const double f = H / 60 - i, p = V * (1 - S), q = V * (1 - S * f), t = V * (1 - S * (1 - f));
    switch (i) {
    case 0: return {V, t, p};
    case 1: return {q, V, p};
    case 2: return {p, V, t};
    case 3: return {p, q, V};
    case 4: return {t, p, V};
    default: return {V, p, q};
    }
}

TEST_F(FilterKernels, HueRotationAndMirrorFollowTheFormula) {
    // The program's hue breakpoints: 25 even steps from 0 to 1.
    const std::array<double, 25> stuetzen = pv::processing::Farbtonstuetzstellen();
    for (int i = 0; i < 25; ++i) EXPECT_NEAR(stuetzen[std::size_t(i)], i / 24.0, 1e-6) << i;
    const SInt32 w = 16, h = 16;
    const auto ein = FilterKernelsZufall(std::size_t(w) * h * 4, 17);
    // The angle counts for kind 7 alone; the expectation for the other kinds is worked out from
    // their hue mapping.
    struct Fall {
        SInt32 art;
        double winkel;
    };
    for (const Fall& f : {Fall{7, 0}, Fall{7, 120}, Fall{7, -120}, Fall{7, 33.5}, Fall{3, 0}, Fall{2, 0}, Fall{6, 0}}) {
        SCOPED_TRACE(testing::Message() << "kind " << f.art << " angle " << f.winkel);
        FilterKernelsPuffer p(w, h, 4, ein);
        // The kernel needs the mapping built from the breakpoints for the same kind it is called
        // with.
        ASSERT_TRUE(pv::processing::Farbtoeneaendern(p.gw, f.art, pv::processing::Farbtonabbildungbauen(stuetzen, f.art),
                                                     f.winkel, nullptr));
        const auto aus = p.Lesen();
        for (std::size_t i = 0; i < aus.size(); i += 4) {
            // Kinds 3 and 2 turn by half a turn and by one step; kind 6 mirrors.
            std::array<double, 3> e{};
            if (f.art == 6) {
                // Mirroring hue t to 1 - t: the formula's hue negated.
                const double R = ein[i + 1], G = ein[i + 2], B = ein[i + 3];
                const double V = std::max({R, G, B}), d = V - std::min({R, G, B});
                double H = 0;
                // For a grey H stays 0, and Farbtonformel returns the grey before it uses the
                // angle.
                if (d > 0) {
                    const double kR = (V - R) / d, kG = (V - G) / d, kB = (V - B) / d;
                    H = (R == V ? kB - kG : G == V ? 2 + kR - kB : 4 + kG - kR) * 60;
                    if (H < 0) H += 360;
                }
                // Turning hue H by -2H ends at -H. Green at 120 is turned by -240 and comes out at
                // 240, which is blue.
                e = Farbtonformel(R, G, B, -2 * H);
            } else {
                // Kind 3 turns by half a turn; kind 2 moves every hue one
                // step of 15 degrees on, and the last step (345 to 360)
                // onto red.
                double winkel = f.art == 3 ? 180 : f.art == 2 ? 15 : f.winkel;
                const double R = ein[i + 1], G = ein[i + 2], B = ein[i + 3];
                const double V = std::max({R, G, B}), d = V - std::min({R, G, B});
                if (f.art == 2 && d > 0) {
                    const double kR = (V - R) / d, kG = (V - G) / d, kB = (V - B) / d;
                    double H = (R == V ? kB - kG : G == V ? 2 + kR - kB : 4 + kG - kR) * 60;
                    if (H < 0) H += 360;
                    // A hue of 350 is turned by 10 and lands on 0. The plain step of 15 would have
                    // carried it past red to 5.
                    if (H > 345) winkel = 360 - H;
                }
                e = Farbtonformel(R, G, B, winkel);
            }
            // Byte 0 is compared exactly, while the colours may differ by one level because the
            // formula is not rounded to bytes.
            EXPECT_EQ(aus[i], ein[i]);
            // Stops at the first wrong pixel, so that a general mistake does not fill the log with
            // up to 768 messages.
            for (int c = 0; c < 3; ++c) ASSERT_NEAR(aus[i + 1 + std::size_t(c)], e[std::size_t(c)], 1.0) << i / 4;
        }
    }
    // Grey pixels keep their colour; pure red turns into green and blue.
    std::vector<UInt8> rot = {0, 255, 0, 0, 7, 90, 90, 90};
    for (auto [winkel, g, b] : {std::tuple{120.0, 255, 0}, std::tuple{240.0, 0, 255}, std::tuple{-120.0, 0, 255}}) {
        FilterKernelsPuffer p(2, 1, 4, rot);
        // Kind 7 works from the angle, so an empty mapping is enough. Turning by -120 must give
        // the same blue as turning by 240.
        pv::processing::Farbtoeneaendern(p.gw, 7, {}, winkel, nullptr);
        EXPECT_EQ(p.Lesen(), (std::vector<UInt8>{0, 0, UInt8(g), UInt8(b), 7, 90, 90, 90})) << winkel;
    }
}

// ---- ImageMagick as the judge

class FilterKernelsImageMagick : public FilterKernels {
protected:
    // The base fixture is set up before the skip because TearDown runs for skipped tests too and
    // restores the global pointer from it.
    void SetUp() override {
        FilterKernels::SetUp();
        if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
        // The process number keeps test programs that run at the same time out of each other's
        // files.
        ordner_ = fs::temp_directory_path() / ("pv-filterkernels-" + std::to_string(getpid()));
        fs::create_directories(ordner_);
    }
    void TearDown() override {
        std::error_code e;
        // After a skip the path is empty and nothing is removed. With the error code, a failed
        // removal does not throw out of TearDown.
        if (!ordner_.empty()) fs::remove_all(ordner_, e);
        FilterKernels::TearDown();
    }
    // The picture `quelle` (an ImageMagick image source) as RGB bytes.
    std::vector<UInt8> Bild(const std::vector<std::string>& quelle) {
        std::vector<std::string> a = {pvtool::kConvert, "-size", std::to_string(kW) + "x" + std::to_string(kH)};
        a.insert(a.end(), quelle.begin(), quelle.end());
        // The picture stays on disk as ein.rgb, and Magick reads it from there. Bild therefore has
        // to run first, and both sides work on the same bytes.
        a.insert(a.end(), {"-depth", "8", "rgb:" + (ordner_ / "ein.rgb").string()});
        EXPECT_TRUE(pvtool::Ausfuehren(a));
        return pvtool::Lesen(ordner_ / "ein.rgb");
    }
    std::vector<UInt8> Magick(const std::vector<std::string>& operation) {
        // Raw RGB files carry no header, so size and depth must come before the file name for
        // ImageMagick to read it.
        std::vector<std::string> a = {pvtool::kConvert, "-size", std::to_string(kW) + "x" + std::to_string(kH),
                                      "-depth", "8", "rgb:" + (ordner_ / "ein.rgb").string()};
        a.insert(a.end(), operation.begin(), operation.end());
        a.insert(a.end(), {"-depth", "8", "rgb:" + (ordner_ / "aus.rgb").string()});
        EXPECT_TRUE(pvtool::Ausfuehren(a));
        return pvtool::Lesen(ordner_ / "aus.rgb");
    }
    static constexpr SInt32 kW = 96, kH = 72;
    fs::path ordner_;
};

TEST_F(FilterKernelsImageMagick, OperationsAgreeWithinTheirTolerances) {
    struct Fall {
        const char* name;
        std::vector<std::string> bild;        // the input picture
        std::vector<std::string> magick;      // ImageMagick's operation
        // Runs the program's own operation and leaves its result in the given buffer, where the
        // loop below reads it.
        std::function<void(FilterKernelsPuffer&)> unsere;
        int rand;              // pixels left out at the edges
        // The limit applies to the 99th percentile, so a few strongly differing pixels do not fail
        // a case. The mean limit beside it catches a slight shift of the whole picture that this
        // one would let pass.
        int hoechstens;        // largest difference of 99 % of the colour bytes
        double mittelhoechstens;  // largest mean difference
    };
    // A smooth ramp with sparse impulse noise: both medians remove the
    // impulses and keep the ramp; on a plasma they differ where the pixel
    // nearest the mean luminance is not the per-channel median.
    const std::vector<std::string> rampe = {"gradient:#204060-#e0c0a0", "-seed", "4", "-attenuate", "0.15",
                                            "+noise", "Impulse"};
    // The seed makes ImageMagick draw the same plasma on each run, without which fixed tolerances
    // would mean little.
    const std::vector<std::string> plasma = {"-seed", "31", "plasma:fractal"};
    // The program's radius corresponds to a sigma one larger: radius 2 is set against 6x3 and
    // radius 1.5 against 5x2.5. The 150 % is the gain 1.5. The margins of 7 and 5 pixels leave out
    // the places where those kernels reach beyond the picture.
    const Fall faelle[] = {
        {"median 3x3 on impulse noise", rampe, {"-statistic", "Median", "3x3"},
         [](FilterKernelsPuffer& p) { Truecolormedianregeln(p.gw, 1); }, 1, 4, 1.3},
        {"median 3x3 on a plasma", plasma, {"-statistic", "Median", "3x3"},
         [](FilterKernelsPuffer& p) { Truecolormedianregeln(p.gw, 1); }, 1, 28, 6.0},
        {"unsharp mask radius 2, 150 %, threshold 0", plasma, {"-unsharp", "6x3+1.5+0"},
         [](FilterKernelsPuffer& p) { Truecolorunsharpmask(p.gw, 200, 150, 0); }, 7, 2, 0.6},
        {"Gaussian blur radius 1.5", plasma, {"-gaussian-blur", "5x2.5"},
         [](FilterKernelsPuffer& p) {
             // The blur reads one buffer and writes another, so its result goes into z and is
             // copied back row by row.
             GWorldPtr z = nullptr;
             PrvNewGWorld(&z, p.w, p.h, 32, nullptr);
             PrvLockGWorld(z);
             PrvUnsharpRegion(p.gw, z, p.w, p.h, 4, 1.5, -1.0, 0, 0, p.w, 0, p.h, nullptr, 0);
             for (SInt32 y = 0; y < p.h; ++y) std::copy_n(pvtest::Zeile(z, y), p.w * 4, pvtest::Zeile(p.gw, y));
             PrvUnlockGWorld(z);
             PrvDisposeGWorld(&z);
         },
         5, 2, 0.6},
        {"negation", plasma, {"-negate"},
         [](FilterKernelsPuffer& p) {
             Bildrec* b = nullptr;
             Initbildptr(b);
             b->Bildbreite = p.w;
             b->Bildhoehe = p.h;
             b->Bildtiefe = 32;
             b->Bildgworld = p.gw;
             Bildinvertieren(b, true);
             // The record may hold another GWorld after the inversion. Whichever it holds goes
             // back to p, which disposes of it, and the record lets go of it before it is freed.
             p.gw = b->Bildgworld;
             b->Bildgworld = nullptr;
             DisposePtr(reinterpret_cast<Ptr>(b));
         },
         0, 0, 0.0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const auto rgb = Bild(f.bild);
        ASSERT_EQ(rgb.size(), std::size_t(kW * kH * 3));
        std::vector<UInt8> argb;
        // Turns three-byte pixels into the four-byte layout of the kernels, with alpha 255 in
        // front.
        for (std::size_t i = 0; i < rgb.size(); i += 3) argb.insert(argb.end(), {255, rgb[i], rgb[i + 1], rgb[i + 2]});
        FilterKernelsPuffer p(kW, kH, 4, argb);
        f.unsere(p);
        const auto aus = p.Lesen();
        const auto magick = Magick(f.magick);
        ASSERT_EQ(magick.size(), rgb.size());
        std::vector<int> unterschiede;
        double summe = 0;
        long anzahl = 0;
        for (SInt32 y = f.rand; y < kH - f.rand; ++y)
            for (SInt32 x = f.rand; x < kW - f.rand; ++x)
                for (int c = 0; c < 3; ++c) {
                    // The extra 1 skips the alpha byte on our side; ImageMagick's pixels have
                    // three bytes and none to skip.
                    const int d = std::abs(int(aus[std::size_t(y * kW + x) * 4 + 1 + std::size_t(c)]) -
                                           int(magick[std::size_t(y * kW + x) * 3 + std::size_t(c)]));
                    unterschiede.push_back(d);
                    summe += d;
                    ++anzahl;
                }
        std::sort(unterschiede.begin(), unterschiede.end());
        // With a margin of 1 there are 94 * 70 * 3 = 19740 differences. Index 19542 of the sorted
        // list is used, so 197 values may lie above the limit.
        const int p99 = unterschiede[unterschiede.size() * 99 / 100];
        EXPECT_LE(p99, f.hoechstens);
        EXPECT_LE(summe / double(anzahl), f.mittelhoechstens);
        // The figures are printed for passing cases as well, so one can see how close each comes
        // to its limits.
        std::printf("%-45s 99 %% within %d, largest %d, mean %.3f\n", f.name, p99, unterschiede.back(),
                    summe / double(anzahl));
    }
}

}  // namespace
