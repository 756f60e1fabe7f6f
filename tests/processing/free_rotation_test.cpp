// Free rotation: quarter turns are exact at every depth (and shown from the
// top-left corner), angles next to
// them and one-pixel-wide pictures stay inside their buffers, smooth turns
// match ImageMagick's -rotate, the new alpha channel, the crops afterwards,
// and the bounding-box helper.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "platform/graphics/image_test_support.h"
#include "prefs/Parameterrec.h"
#include "processing/FreeRotation.h"
#include "raw_pixels.h"
#include "records/Bildrec.h"

namespace {

struct Raster {
    int w = 0, h = 0, depth = 0;
    std::vector<UInt32> px;  // row by row, raw values (32 bits: byte 0 on top)
    UInt32 at(int x, int y) const { return px[std::size_t(y) * std::size_t(w) + std::size_t(x)]; }
    bool operator==(const Raster&) const = default;
};

Raster Auslesen(GWorldPtr gw) {
    Raster r;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    r.w = w, r.h = h, r.depth = PrvGetPixelDepth(gw);
    pv::bridges::GWorldLock lock(gw);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) r.px.push_back(pvtest::Zeilenwert(pvtest::Zeile(gw, y), r.depth, x));
    return r;
}

Raster Zufall(int w, int h, int depth, std::mt19937& rng) {
    Raster r{w, h, depth, {}};
    const UInt32 mask = depth == 32 ? 0xFFFFFFFFu : (1u << depth) - 1;
    for (int i = 0; i < w * h; ++i) r.px.push_back(UInt32(rng()) & mask);
    return r;
}

// Where a pixel of a W x H picture lands after a quarter turn to the left
// (counter-clockwise) q times.
Raster Vierteldrehung(const Raster& a, int q) {
    Raster r = a;
    for (int i = 0; i < ((q % 4) + 4) % 4; ++i) {
        Raster n{r.h, r.w, r.depth, std::vector<UInt32>(r.px.size())};
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x) n.px[std::size_t(r.w - 1 - x) * std::size_t(n.w) + std::size_t(y)] = r.at(x, y);
        r = std::move(n);
    }
    return r;
}

// An image record without a window, freed at the end of the scope.
struct Testbild {
    Bildrec* b = nullptr;
    explicit Testbild(const Raster& pixel) {
        Initbildptr(b);
        b->Bildbreite = pixel.w;
        b->Bildhoehe = pixel.h;
        b->Bildtiefe = pixel.depth;
        b->Aufloesungx = b->Aufloesungy = 72;
        b->Filmtyp = FourCC("    ");
        EXPECT_EQ(PrvNewGWorld(&b->Bildgworld, pixel.w, pixel.h, SInt16(pixel.depth), nullptr), 0);
        pv::bridges::GWorldLock lock(b->Bildgworld);
        for (int y = 0; y < pixel.h; ++y)
            for (int x = 0; x < pixel.w; ++x)
                pvtest::Zeilenwertsetzen(pvtest::Zeile(b->Bildgworld, y), pixel.depth, x, pixel.at(x, y));
    }
    ~Testbild() {
        PrvDisposeGWorld(&b->Bildgworld);
        PrvDisposeGWorld(&b->Alphagworld);
        PrvDisposeCTab(&b->Alphafarbtabelle);
        Disposebildptr(b);
    }
    Testbild(const Testbild&) = delete;
    Testbild& operator=(const Testbild&) = delete;
};

class FreeRotation : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = *G_origingParameterPtr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Editrotatealgorithm = 1;
        p.Cropautocropwhitemargins = 0;
        p.Editrotatekeepproportions = 0;
        p.Undomode = 0;
    }
    void TearDown() override { *G_origingParameterPtr = saved_; }
    Parameterrec saved_{};
};

// The same size rule as the rotation: the turned corners rounded.
void Erwartetegroesse(SInt32 w, SInt32 h, double winkel, SInt32& nw, SInt32& nh) {
    const double t = winkel * M_PI / 180, c = std::cos(t), s = std::sin(t);
    const double xs[4] = {0, double(w), double(w), 0}, ys[4] = {0, 0, double(h), double(h)};
    double minx = 0, maxx = 0, miny = 0, maxy = 0;
    for (int i = 0; i < 4; ++i) {
        minx = std::min(minx, std::round(xs[i] * c + ys[i] * s));
        maxx = std::max(maxx, std::round(xs[i] * c + ys[i] * s));
        miny = std::min(miny, std::round(-xs[i] * s + ys[i] * c));
        maxy = std::max(maxy, std::round(-xs[i] * s + ys[i] * c));
    }
    nw = SInt32(maxx - minx);
    nh = SInt32(maxy - miny);
}

TEST_F(FreeRotation, QuarterTurnsAreExactAtEveryDepth) {
    std::mt19937 rng(4556);
    for (SInt32 algorithmus : {1, 0})
    for (int depth : {1, 2, 4, 8, 16, 32})
        for (double winkel : {0.0, 90.0, 180.0, 270.0, -90.0, 360.0})
            for (bool glatt : {false, true}) {
                SCOPED_TRACE(testing::Message() << depth << " bits, " << winkel << " degrees, smooth " << glatt
                                                << ", method " << algorithmus);
                G_origingParameterPtr->Editrotatealgorithm = algorithmus;
                const Raster a = Zufall(13, 7, depth, rng);
                Testbild t(a);
                t.b->Srcoffsetx = 5;
                t.b->Srcoffsety = 7;
                ASSERT_EQ(Beliebigdrehenausfuehren(t.b, true, winkel, glatt, false), noErr);
                // The turned picture is shown from its top-left corner.
                EXPECT_EQ(t.b->Srcoffsetx, 0);
                EXPECT_EQ(t.b->Srcoffsety, 0);
                Raster erwartet = Vierteldrehung(a, int(std::lround(winkel / 90)));
                // A smooth turn writes the opacity, 0 without a channel; the
                // drawing service draws the picture opaque.
                Raster ergebnis = Auslesen(t.b->Bildgworld);
                if (depth == 32 && (glatt || algorithmus == 0)) {
                    for (UInt32& v : erwartet.px) v &= 0x00FFFFFF;
                    for (UInt32& v : ergebnis.px) v &= 0x00FFFFFF;
                }
                EXPECT_EQ(ergebnis, erwartet);
                EXPECT_EQ(t.b->Bildbreite, erwartet.w);
                EXPECT_EQ(t.b->Bildhoehe, erwartet.h);
            }
}

// Angles a hair away from the quarter turns and pictures one pixel wide or
// high: the size follows the rounded corners, nothing is written outside
// the new buffer (the sanitizer build watches), and every pixel is a
// source pixel or the background.
TEST_F(FreeRotation, NearQuarterTurnsAndOnePixelPictures) {
    std::mt19937 rng(1);
    const double winkel[] = {1e-7, -1e-7, 0.4, 44.99999, 45, 89.9999, 90.00001, 179.99999, 180.00001,
                             269.9999, 270.0001, -359.99999, 1e6 + 0.5};
    const int groessen[][2] = {{1, 1}, {1, 9}, {9, 1}, {2, 1}, {1, 2}, {3, 40}};
    for (int depth : {1, 4, 8, 16, 32})
        for (const auto& g : groessen)
            for (double w : winkel)
                for (bool glatt : {false, true}) {
                    SCOPED_TRACE(testing::Message() << depth << " bits " << g[0] << "x" << g[1] << " at " << w);
                    const Raster a = Zufall(g[0], g[1], depth, rng);
                    Testbild t(a);
                    G_origingParameterPtr->Cropautocropwhitemargins = 1;
                    ASSERT_EQ(Beliebigdrehenausfuehren(t.b, true, w, glatt, true), noErr);
                    G_origingParameterPtr->Cropautocropwhitemargins = 0;
                    EXPECT_GE(t.b->Bildbreite, 1);
                    EXPECT_GE(t.b->Bildhoehe, 1);
                    SInt32 nw = 0, nh = 0;
                    Erwartetegroesse(g[0], g[1], w, nw, nh);
                    EXPECT_LE(t.b->Bildbreite, std::max(nw, 1));
                    EXPECT_LE(t.b->Bildhoehe, std::max(nh, 1));
                    if (glatt && depth == 32) continue;  // blends
                    // Source pixels and at most one other value, the background.
                    std::set<UInt32> fremd;
                    for (UInt32 v : Auslesen(t.b->Bildgworld).px)
                        if (std::find(a.px.begin(), a.px.end(), v) == a.px.end()) fremd.insert(v);
                    EXPECT_LE(fremd.size(), 1u);
                }
}

// A binary PPM as ImageMagick writes it: size and RGB bytes.
struct Ppm {
    int w = 0, h = 0;
    std::vector<UInt8> rgb;
};
Ppm Ppmlesen(const std::vector<UInt8>& b) {
    Ppm p;
    int maxwert = 0, gelesen = 0;
    if (std::sscanf(reinterpret_cast<const char*>(b.data()), "P6 %d %d %d%n", &p.w, &p.h, &maxwert, &gelesen) != 3 ||
        maxwert != 255)
        return {};
    const std::size_t anfang = std::size_t(gelesen) + 1, n = std::size_t(p.w) * std::size_t(p.h) * 3;
    if (b.size() < anfang + n) return {};
    p.rgb.assign(b.begin() + std::ptrdiff_t(anfang), b.begin() + std::ptrdiff_t(anfang + n));
    return p;
}

Ppm Magick(const std::vector<std::string>& args) {
    std::vector<std::string> alle{pvgraf::kConvert};
    alle.insert(alle.end(), args.begin(), args.end());
    alle.insert(alle.end(), {"-depth", "8", "ppm:-"});
    std::vector<UInt8> aus;
    EXPECT_TRUE(pvgraf::RunTool(alle, aus));
    return Ppmlesen(aus);
}

// Mean and largest difference of the red, green and blue bytes of our
// buffer against ImageMagick's picture, whose pixel (x + dx, y + dy) stands
// beside ours at (x, y). Only pixels whose centre comes from at least
// `rand` pixels inside the source are compared: along the turned edges the
// two blend with the background differently.
void Abweichung(GWorldPtr gw, const pv::processing::Freidrehung& g, SInt32 qb, SInt32 qh, const Ppm& im, int dx,
                int dy, double rand, double& mittel, int& groesste) {
    const Raster r = Auslesen(gw);
    double summe = 0;
    std::size_t n = 0;
    groesste = 0;
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) {
            const double u = x + 0.5 - g.ox, v = y + 0.5 - g.oy;
            const double sx = g.cs * u - g.sn * v, sy = g.sn * u + g.cs * v;
            if (sx < rand || sy < rand || sx > qb - rand || sy > qh - rand) continue;
            const int ix = x + dx, iy = y + dy;
            if (ix < 0 || iy < 0 || ix >= im.w || iy >= im.h) continue;
            const UInt32 p = r.at(x, y);
            const UInt8* q = &im.rgb[(std::size_t(iy) * std::size_t(im.w) + std::size_t(ix)) * 3];
            for (int k = 0; k < 3; ++k) {
                const int d = std::abs(int((p >> (16 - 8 * k)) & 0xFF) - int(q[k]));
                summe += d;
                groesste = std::max(groesste, d);
                ++n;
            }
        }
    mittel = n ? summe / double(n) : 1e9;
}

// A smooth turn by 30 degrees against ImageMagick's "-background colour
// -rotate 30" (clockwise; our positive angles turn counter-clockwise, so we
// turn by -30) on a smooth picture. ImageMagick's canvas carries one pixel
// of background more on each side than the turned corners need: without it
// the sizes are equal and the pictures lie on each other. Inside the turned
// picture the mean difference stays below 0.75 and the largest at 4 or less
// (the own loop gives about 0.5 and 1, the drawing service 0.6 and 3:
// ImageMagick shears three times, we interpolate once); the blended edges
// are left out. Both methods, the own pixel loop and the
// drawing service, are held to it.
TEST_F(FreeRotation, SmoothTurnMatchesImageMagick) {
    pvgraf::TempFolder folder;
    const std::string ein = folder.Path("in.ppm");
    std::vector<UInt8> aus;
    ASSERT_TRUE(pvgraf::RunTool({pvgraf::kConvert, "-size", "256x192", "-seed", "4556", "plasma:fractal", "-blur",
                                 "0x2", "-depth", "8", ein},
                                aus));
    const Ppm quelle = Magick({ein});
    ASSERT_EQ(quelle.w, 256);
    ASSERT_EQ(quelle.h, 192);
    Raster a{quelle.w, quelle.h, 32, {}};
    for (std::size_t i = 0; i < quelle.rgb.size(); i += 3)
        a.px.push_back(0xFF000000u | UInt32(quelle.rgb[i]) << 16 | UInt32(quelle.rgb[i + 1]) << 8 | quelle.rgb[i + 2]);
    const Ppm im = Magick({ein, "-background", "rgb(40,80,120)", "-rotate", "30"});
    const pv::processing::Freidrehung g = pv::processing::Freidrehunggeometrie(256, 192, -30);
    for (SInt32 algorithmus : {1, 0}) {
        SCOPED_TRACE(algorithmus == 1 ? "own pixel loop" : "drawing service");
        G_origingParameterPtr->Editrotatealgorithm = algorithmus;
        Testbild t(a);
        t.b->Hintergrundfarbe = RGBColor{40 * 257, 80 * 257, 120 * 257};
        ASSERT_EQ(Beliebigdrehenausfuehren(t.b, true, -30, true, false), noErr);
        ASSERT_EQ(t.b->Bildbreite, g.breite);
        EXPECT_EQ(t.b->Bildbreite + 2, im.w);
        EXPECT_EQ(t.b->Bildhoehe + 2, im.h);
        double mittel = 0;
        int groesste = 0;
        Abweichung(t.b->Bildgworld, g, 256, 192, im, 1, 1, 1.5, mittel, groesste);
        std::printf("%s: mean difference %.3f, largest %d\n", algorithmus == 1 ? "own loop" : "drawing service",
                    mittel, groesste);
        EXPECT_LT(mittel, 0.75);
        EXPECT_LE(groesste, 4);
        // The corners are the background.
        EXPECT_EQ(Auslesen(t.b->Bildgworld).at(0, 0) & 0xFFFFFF, 0x285078u);
    }
}

SInt32 Breite(GWorldPtr gw) {
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    return w;
}
SInt32 Hoehe(GWorldPtr gw) {
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    return h;
}

// A smooth turn with a new channel: the uncovered corners transparent (255
// in the 8-bit channel), the middle opaque (0). A picture below 32 bits
// turns its own channel with it, to the picture's size.
TEST_F(FreeRotation, AlphaChannelFollows) {
    std::mt19937 rng(7);
    for (SInt32 algorithmus : {1, 0}) {
        G_origingParameterPtr->Editrotatealgorithm = algorithmus;
        Testbild t(Zufall(40, 30, 32, rng));
        ASSERT_EQ(Beliebigdrehenausfuehren(t.b, true, 30, true, true), noErr);
        ASSERT_NE(t.b->Alphagworld, nullptr);
        EXPECT_EQ(PrvGetPixelDepth(t.b->Alphagworld), 8);
        EXPECT_EQ(Breite(t.b->Alphagworld), t.b->Bildbreite);
        EXPECT_EQ(pvtest::Rohwert(t.b->Alphagworld, 0, 0), 255u);
        EXPECT_EQ(pvtest::Rohwert(t.b->Alphagworld, t.b->Bildbreite - 1, t.b->Bildhoehe - 1), 255u);
        EXPECT_EQ(pvtest::Rohwert(t.b->Alphagworld, t.b->Bildbreite / 2, t.b->Bildhoehe / 2), 0u);
    }

    // A channel the picture has keeps its values inside, by either method.
    for (SInt32 algorithmus : {0, 1}) {
        G_origingParameterPtr->Editrotatealgorithm = algorithmus;
        Testbild mit(Zufall(40, 30, 32, rng));
        ASSERT_EQ(PrvNewGWorld(&mit.b->Alphagworld, 40, 30, 8, nullptr), 0);
        for (SInt32 y = 0; y < 30; ++y)
            for (SInt32 x = 0; x < 40; ++x) pvtest::Rohwertsetzen(mit.b->Alphagworld, x, y, 200);
        ASSERT_EQ(Beliebigdrehenausfuehren(mit.b, true, 30, true, false), noErr);
        EXPECT_EQ(pvtest::Rohwert(mit.b->Alphagworld, mit.b->Bildbreite / 2, mit.b->Bildhoehe / 2), 200u);
        EXPECT_EQ(pvtest::Rohwert(mit.b->Alphagworld, 0, 0), 255u);
    }
    G_origingParameterPtr->Editrotatealgorithm = 1;

    // Without smooth sampling no channel is made.
    Testbild ohne(Zufall(40, 30, 32, rng));
    ASSERT_EQ(Beliebigdrehenausfuehren(ohne.b, true, 30, false, true), noErr);
    EXPECT_EQ(ohne.b->Alphagworld, nullptr);

    // 8 bits with a 1-bit channel (set bits opaque).
    Testbild acht(Zufall(40, 30, 8, rng));
    ASSERT_EQ(PrvNewGWorld(&acht.b->Alphagworld, 40, 30, 1, nullptr), 0);
    for (SInt32 y = 0; y < 30; ++y)
        for (SInt32 x = 0; x < 40; ++x) pvtest::Rohwertsetzen(acht.b->Alphagworld, x, y, 1);
    G_origingParameterPtr->Cropautocropwhitemargins = 1;
    ASSERT_EQ(Beliebigdrehenausfuehren(acht.b, true, 20, false, false), noErr);
    EXPECT_EQ(Breite(acht.b->Alphagworld), acht.b->Bildbreite);
    EXPECT_EQ(Hoehe(acht.b->Alphagworld), acht.b->Bildhoehe);
    EXPECT_EQ(pvtest::Rohwert(acht.b->Alphagworld, acht.b->Bildbreite / 2, acht.b->Bildhoehe / 2), 1u);
}

// Cutting off the uncovered corners (angles up to 45 degrees) and keeping
// the former proportions. A square turned by 45 degrees has no inner box
// left: it stays uncropped.
TEST_F(FreeRotation, CropsAfterTheTurn) {
    std::mt19937 rng(8);
    const Raster a = Zufall(100, 60, 32, rng);
    Parameterrec& p = *G_origingParameterPtr;
    p.Cropautocropwhitemargins = 1;
    {
        Testbild t(a);
        ASSERT_EQ(Beliebigdrehenausfuehren(t.b, true, 30, false, false), noErr);
        // 117 x 102 less 30 on the left and right, 50 at the top and bottom.
        EXPECT_EQ(t.b->Bildbreite, 117 - 60);
        EXPECT_EQ(t.b->Bildhoehe, 102 - 100);
    }
    {
        Testbild t(a);
        ASSERT_EQ(Beliebigdrehenausfuehren(t.b, true, 60, false, false), noErr);
        SInt32 nw = 0, nh = 0;
        Erwartetegroesse(100, 60, 60, nw, nh);
        EXPECT_EQ(t.b->Bildbreite, nw);
        EXPECT_EQ(t.b->Bildhoehe, nh);
    }
    {
        Testbild t(Zufall(50, 50, 32, rng));
        ASSERT_EQ(Beliebigdrehenausfuehren(t.b, true, 45, true, false), noErr);
        EXPECT_EQ(t.b->Bildbreite, 71);  // the corners 70.7 and 35.4 rounded
        EXPECT_EQ(t.b->Bildhoehe, 70);
    }
    p.Cropautocropwhitemargins = 0;
    p.Editrotatekeepproportions = 1;
    {
        Testbild t(a);
        ASSERT_EQ(Beliebigdrehenausfuehren(t.b, true, 30, true, false), noErr);
        EXPECT_EQ(t.b->Bildbreite, 117);
        EXPECT_NEAR(double(t.b->Bildbreite) / t.b->Bildhoehe, 100.0 / 60.0, 0.03);
    }
}

// The smooth pixel loop against the rule written out: each new pixel's
// centre comes from a place in the source; the four source pixels around it
// are weighted by their distance, those outside the picture counting as the
// background with opacity 0. Several angles, one thread and several.
TEST_F(FreeRotation, SmoothLoopFollowsTheBilinearRule) {
    std::mt19937 rng(17);
    const SInt32 w = 300, h = 230;  // large enough for several threads
    const Raster a = Zufall(w, h, 32, rng);
    std::vector<UInt8> quelle(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < a.px.size(); ++i)
        for (int k = 0; k < 4; ++k) quelle[i * 4 + std::size_t(k)] = UInt8(a.px[i] >> (24 - 8 * k));
    const UInt8 bg[3] = {10, 200, 77};
    for (double winkel : {17.0, -63.5, 135.0, 200.25, 0.001})
        for (int threads : {1, 4}) {
            SCOPED_TRACE(testing::Message() << winkel << " degrees, " << threads << " threads");
            const pv::processing::Freidrehung g = pv::processing::Freidrehunggeometrie(w, h, winkel);
            std::vector<UInt8> ziel(std::size_t(g.breite) * std::size_t(g.hoehe) * 4, 0);
            pv::processing::Freidrehauftrag auftrag;
            auftrag.quelle = quelle.data();
            auftrag.quellrowbytes = std::size_t(w) * 4;
            auftrag.quellbreite = w;
            auftrag.quellhoehe = h;
            auftrag.ziel = ziel.data();
            auftrag.zielrowbytes = std::size_t(g.breite) * 4;
            auftrag.glatt = auftrag.hatalpha = true;
            std::memcpy(auftrag.hintergrund, bg, 3);
            auftrag.threads = threads;
            ASSERT_TRUE(pv::processing::Pixelfreidrehen(auftrag, g, nullptr));
            int abweichungen = 0;
            for (SInt32 j = 0; j < g.hoehe; ++j)
                for (SInt32 i = 0; i < g.breite; ++i) {
                    const double x = i + 0.5 - g.ox, y = j + 0.5 - g.oy;
                    const double u = g.cs * x - g.sn * y - 0.5, v = g.sn * x + g.cs * y - 0.5;
                    const UInt8* z = &ziel[(std::size_t(j) * std::size_t(g.breite) + std::size_t(i)) * 4];
                    if (!(u > -1 && u < w && v > -1 && v < h)) {
                        abweichungen += z[0] != 0 || z[1] != 0 || z[2] != 0 || z[3] != 0;  // left as filled
                        continue;
                    }
                    const double x0 = std::floor(u), y0 = std::floor(v), fx = u - x0, fy = v - y0;
                    double summe[4] = {0, 0, 0, 0};
                    for (int n = 0; n < 4; ++n) {
                        const int xx = int(x0) + (n & 1), yy = int(y0) + (n >> 1);
                        const double gewicht = ((n & 1) ? fx : 1 - fx) * ((n >> 1) ? fy : 1 - fy);
                        const bool innen = xx >= 0 && xx < w && yy >= 0 && yy < h;
                        for (int k = 0; k < 4; ++k) {
                            const double wert =
                                innen ? quelle[(std::size_t(yy) * w + std::size_t(xx)) * 4 + std::size_t(k)]
                                      : (k == 0 ? 0 : bg[k - 1]);
                            summe[k] += gewicht * wert;
                        }
                    }
                    for (int k = 0; k < 4; ++k)
                        abweichungen += std::abs(int(z[k]) - int(std::clamp(std::nearbyint(summe[k]), 0.0, 255.0))) > 1;
                }
            EXPECT_EQ(abweichungen, 0);
        }
}

TEST_F(FreeRotation, BoundingBoxHelper) {
    SInt32 minx = 0, maxx = 0, miny = 0, maxy = 0;
    Drehenminmax(-2.5, 3.5, minx, maxx, miny, maxy);
    EXPECT_EQ(minx, -3);
    EXPECT_EQ(maxx, 0);
    EXPECT_EQ(miny, 0);
    EXPECT_EQ(maxy, 4);
    Drehenminmax(7.49, -0.5, minx, maxx, miny, maxy);
    EXPECT_EQ(maxx, 7);
    EXPECT_EQ(miny, -1);
}

}  // namespace
