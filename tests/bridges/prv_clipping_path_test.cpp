// Stored clipping paths rendered into masks: JPEG files carrying a path
// resource are opened by our reader and the mask of its path is compared
// with ImageMagick's own reading of the same path drawn by ImageMagick;
// the edge flags and the extent; damaged path data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bridges/PrvClippingPath.h"
#include "bridges/PrvGWorld.h"
#include "fileio/FileIO.h"
#include "foundation/file_sandbox.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "support/external_tools.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;
using pvtool::kConvert;
using pvtool::Vorhanden;

const char* const kIdentify = "/usr/bin/identify";

void Be16(Bytes& b, unsigned v) { b.insert(b.end(), {UInt8(v >> 8), UInt8(v)}); }
void Be32(Bytes& b, UInt32 v) { b.insert(b.end(), {UInt8(v >> 24), UInt8(v >> 16), UInt8(v >> 8), UInt8(v)}); }

struct P {
    double x, y;  // pixels, y downwards
};

// Path records for an image of width w and height h.
class Pfad {
public:
    Pfad(double w, double h) : w_(w), h_(h) {}
    Pfad& Record(unsigned selector, unsigned value = 0) {
        Be16(b_, selector);
        Be16(b_, value);
        b_.insert(b_.end(), 22, 0);
        return *this;
    }
    Pfad& Closed(unsigned knots) { return Record(0, knots); }
    Pfad& Open(unsigned knots) { return Record(3, knots); }
    Pfad& FillRule() { return Record(6); }
    // A knot without handles (a corner).
    Pfad& Corner(P p, unsigned selector = 2) { return Knot(p, p, p, selector); }
    Pfad& Knot(P before, P anchor, P after, unsigned selector = 1) {
        Be16(b_, selector);
        for (const P& p : {before, anchor, after}) {
            Be32(b_, Fix(p.y / h_));
            Be32(b_, Fix(p.x / w_));
        }
        return *this;
    }
    const Bytes& Daten() const { return b_; }

private:
    static UInt32 Fix(double v) { return UInt32(SInt32(std::lround(v * 16777216.0))); }
    double w_, h_;
    Bytes b_;
};

// A closed circle of four knots.
Pfad& Kreis(Pfad& p, double cx, double cy, double r) {
    const double k = 0.5523 * r;
    p.Closed(4);
    p.Knot({cx - k, cy - r}, {cx, cy - r}, {cx + k, cy - r});
    p.Knot({cx + r, cy - k}, {cx + r, cy}, {cx + r, cy + k});
    p.Knot({cx + k, cy + r}, {cx, cy + r}, {cx - k, cy + r});
    p.Knot({cx - r, cy + k}, {cx - r, cy}, {cx - r, cy - k});
    return p;
}

// The mask: one grey value per pixel (the red samples), row by row.
struct Maske {
    SInt32 w = 0, h = 0;
    Bytes werte;
    UInt8 at(SInt32 x, SInt32 y) const { return werte[std::size_t(y * w + x)]; }
};

Maske Lesen(GWorldPtr gw) {
    Maske m;
    PrvGetGWorldSize(gw, &m.w, &m.h);
    pv::bridges::GWorldLock sperre(gw);
    for (SInt32 y = 0; y < m.h; ++y) {
        const UInt8* z = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw)) + std::size_t(y) * PrvGetRowBytes(gw);
        for (SInt32 x = 0; x < m.w; ++x) m.werte.push_back(z[x * 4 + 1]);
    }
    return m;
}

struct Ergebnis {
    SInt32 status = 1;
    bool oben = true, links = true, unten = true, rechts = true;
    SInt32 minx = -1, miny = -1, maxx = -1, maxy = -1;
    Maske maske;
};

// Renders the data (of `laenge` bytes, all of them by default) into a new
// w x h buffer filled with grey first.
Ergebnis Rendern(const Bytes& daten, SInt32 w, SInt32 h, SInt32 laenge = -1) {
    Ergebnis e;
    GWorldPtr gw = nullptr;
    EXPECT_EQ(PrvNewGWorld(&gw, w, h, 32, nullptr), noErr);
    {
        pv::bridges::GWorldLock sperre(gw);
        std::memset(PrvGetBaseAddr(gw), 0x77, std::size_t(PrvGetRowBytes(gw)) * std::size_t(h));
    }
    Handle hdl = NewHandle(Size(daten.size()));
    if (!daten.empty()) std::memcpy(*hdl, daten.data(), daten.size());
    e.status = PrvRenderClippingPath(gw, hdl, laenge < 0 ? SInt32(daten.size()) : laenge, e.oben, e.links, e.unten,
                                     e.rechts, e.minx, e.miny, e.maxx, e.maxy);
    e.maske = Lesen(gw);
    DisposeHandle(hdl);
    PrvDisposeGWorld(&gw);
    return e;
}

// Whether the picture has ink (a value below 128) within one pixel of
// (x, y).
bool Tintenah(const Maske& m, SInt32 x, SInt32 y) {
    for (SInt32 dy = -1; dy <= 1; ++dy)
        for (SInt32 dx = -1; dx <= 1; ++dx) {
            const SInt32 nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < m.w && ny < m.h && m.at(nx, ny) < 128) return true;
        }
    return false;
}

// Pixels inked (below 128) in one picture and not in the other: allowed
// where the other has ink within one pixel (the two antialias edges
// differently), counted in `kanten`; the others are returned. A shape
// moved, missing or filled differently shows as pixels of the second kind.
int Abweichungen(const Maske& wir, const Maske& richter, int& kanten) {
    int fern = 0;
    kanten = 0;
    for (SInt32 y = 0; y < wir.h; ++y)
        for (SInt32 x = 0; x < wir.w; ++x) {
            const bool a = wir.at(x, y) < 128, b = richter.at(x, y) < 128;
            if (a == b) continue;
            ++(Tintenah(a ? richter : wir, x, y) ? kanten : fern);
        }
    return fern;
}

int Schwarz(const Maske& m) {
    int n = 0;
    for (UInt8 v : m.werte) n += v < 128;
    return n;
}

class ClippingPath : public testing::Test {
protected:
    void SetUp() override {
        gespeichert_ = *G_origingParameterPtr;
        G_messagenormal = false;
        G_origingParameterPtr->Miscverboseconsole = 0;
    }
    void TearDown() override {
        for (Bildrec* b : bilder_) Fensterinhaltloeschen(b);
        *G_origingParameterPtr = gespeichert_;
        G_messagenormal = true;
    }

    // A grey JPEG made by ImageMagick with the path as resource 2000 of a
    // Photoshop segment right after its start marker.
    fs::path Jpegmitpfad(const std::string& name, SInt32 w, SInt32 h, const Bytes& pfad) {
        const fs::path basis = box_.Path("work") + "/basis-" + name;
        EXPECT_TRUE(pvtool::Ausfuehren({kConvert, "-size", std::to_string(w) + "x" + std::to_string(h), "xc:gray",
                                        basis.string()}));
        const Bytes jpeg = pvtool::Lesen(basis);
        Bytes ressource{'8', 'B', 'I', 'M'};
        Be16(ressource, 2000);
        ressource.insert(ressource.end(), {4, 'P', 'a', 't', 'h', 0});  // name, padded to an even size
        Be32(ressource, UInt32(pfad.size()));
        ressource.insert(ressource.end(), pfad.begin(), pfad.end());
        const std::string kennung("Photoshop 3.0", 14);
        Bytes segment{0xFF, 0xED};
        Be16(segment, unsigned(2 + kennung.size() + ressource.size()));
        segment.insert(segment.end(), kennung.begin(), kennung.end());
        segment.insert(segment.end(), ressource.begin(), ressource.end());
        Bytes datei(jpeg.begin(), jpeg.begin() + 2);
        datei.insert(datei.end(), segment.begin(), segment.end());
        datei.insert(datei.end(), jpeg.begin() + 2, jpeg.end());
        const fs::path p = box_.Path("work") + "/" + name;
        pvtool::Schreiben(p, datei);
        return p;
    }

    Bildrec* Oeffnen(const fs::path& p) {
        Bildrec* bild = nullptr;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const bool ok = Bildladen(1, bild, true, pvtest::FileSandbox::Spec(p.string()), false, 1, false, false, 0, 0,
                                  false, nullptr, nullptr);
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(ok);
        if (bild) bilder_.push_back(bild);
        return ok ? bild : nullptr;
    }

    // ImageMagick's reading of the file's first path as SVG path data, drawn
    // by ImageMagick black on white with the even-odd rule (shifted by half
    // a pixel: its pixel centres lie on whole coordinates).
    Maske Richter(const fs::path& p, SInt32 w, SInt32 h) {
        Maske m;
        std::string svg;
        if (!pvtool::Ausfuehren({kIdentify, "-format", "%[8BIM:1999,2998:#1]", p.string()}, &svg)) return m;
        const std::size_t a = svg.find(" d=\""), e = a == std::string::npos ? a : svg.find('"', a + 4);
        if (e == std::string::npos) return m;
        std::string d = svg.substr(a + 4, e - a - 4);
        for (char& c : d)
            if (c == '\n') c = ' ';
        const fs::path grau = box_.Path("work") + "/richter.gray";
        if (!pvtool::Ausfuehren({kConvert, "-size", std::to_string(w) + "x" + std::to_string(h), "xc:white", "-fill",
                                 "black", "-stroke", "none", "-draw",
                                 "translate -0.5,-0.5 fill-rule evenodd path '" + d + "'", "-depth", "8",
                                 "gray:" + grau.string()}))
            return m;
        m.w = w;
        m.h = h;
        m.werte = pvtool::Lesen(grau);
        if (m.werte.size() != std::size_t(w * h)) m.werte.clear();
        return m;
    }

    pvtest::FileSandbox box_;
    std::vector<Bildrec*> bilder_;
    Parameterrec gespeichert_;
};

// Tolerance: a pixel inked in one mask and not in the other must have ink
// within one pixel in the other (an edge pixel), at most (width + height) / 2
// of them.
TEST_F(ClippingPath, MaskOfAFilesPathMatchesImageMagicksReadingOfIt) {
    if (!Vorhanden(kConvert) || !Vorhanden(kIdentify)) GTEST_SKIP() << "ImageMagick is not installed";
    constexpr SInt32 W = 64, H = 48;
    struct Fall {
        const char* name;
        Pfad pfad;
    };
    std::vector<Fall> faelle;
    {
        Pfad p(W, H);
        p.FillRule().Closed(3).Corner({10, 8}).Corner({50, 12}).Corner({30, 40});
        faelle.push_back({"triangle", p});
    }
    {
        Pfad p(W, H);
        p.FillRule().Closed(4).Corner({6.5, 5}).Corner({57, 5}).Corner({57, 41.25}).Corner({6.5, 41.25});
        faelle.push_back({"rectangle", p});
    }
    {
        // A circle (curved segments, closed by a curve) and an open corner
        // path that the fill closes with a straight line.
        Pfad p(W, H);
        p.FillRule();
        Kreis(p, 30, 22, 15);
        p.Open(3).Corner({48, 30}, 5).Corner({62, 44}, 5).Corner({44, 46}, 5);
        faelle.push_back({"curves", p});
    }
    {
        // A ring: the inner circle stays white under the even-odd rule.
        Pfad p(W, H);
        p.FillRule();
        Kreis(p, 32, 24, 20);
        Kreis(p, 32, 24, 9);
        faelle.push_back({"ring", p});
    }
    {
        // An S-shaped closed curve with handles of different lengths.
        Pfad p(W, H);
        p.Closed(3);
        p.Knot({4, 30}, {8, 6}, {30, -10});
        p.Knot({70, 10}, {56, 24}, {40, 40});
        p.Knot({30, 60}, {12, 42}, {20, 34});
        faelle.push_back({"s-curve", p});
    }
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const fs::path datei = Jpegmitpfad(std::string(f.name) + ".jpg", W, H, f.pfad.Daten());
        Bildrec* bild = Oeffnen(datei);
        ASSERT_NE(bild, nullptr);
        ASSERT_EQ(bild->Pfadanzahl, 1);
        ASSERT_EQ(bild->Pfade[0].groesse, SInt32(f.pfad.Daten().size()));
        const Bytes gelesen(*bild->Pfade[0].daten, *bild->Pfade[0].daten + bild->Pfade[0].groesse);
        const Ergebnis wir = Rendern(gelesen, W, H);
        ASSERT_EQ(wir.status, noErr);
        const Maske richter = Richter(datei, W, H);
        ASSERT_FALSE(richter.werte.empty()) << "ImageMagick could not draw the path";
        ASSERT_GT(Schwarz(richter), W * H / 10);
        int kanten = 0;
        EXPECT_EQ(Abweichungen(wir.maske, richter, kanten), 0);
        EXPECT_LE(kanten, (W + H) / 2);
    }
}

// The flags say which image edges the anchors come near (2 pixels at the
// top and left, 3 at the bottom and right); the extent covers the anchors.
TEST_F(ClippingPath, EdgeFlagsAndExtentFollowTheAnchors) {
    constexpr SInt32 W = 32, H = 16;  // every whole pixel is exact in 8.24 fixed point
    struct Fall {
        const char* name;
        Pfad pfad;
        bool oben, links, unten, rechts;
        SInt32 minx, miny, maxx, maxy;
    };
    auto pfad = [] { return Pfad(W, H); };
    const Fall faelle[] = {
        {"through the corners", pfad().Closed(4).Corner({0, 0}).Corner({W, 0}).Corner({W, H}).Corner({0, H}), true,
         true, true, true, 0, 0, W, H},
        {"3 pixels inside", pfad().Closed(3).Corner({3, 3}).Corner({28, 8}).Corner({16, 12}), false, false, false,
         false, 3, 3, 28, 12},
        {"near left and bottom", pfad().Closed(3).Corner({2, 5}).Corner({16, 13}).Corner({24, 8}), false, true, true,
         false, 2, 5, 24, 13},
        {"near top and right", pfad().Closed(3).Corner({8, 2}).Corner({29, 6}).Corner({20, 10}), true, false, false,
         true, 8, 2, 29, 10},
        {"no knots", pfad().FillRule().Closed(0), false, false, false, false, W, H, 0, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const Ergebnis e = Rendern(f.pfad.Daten(), W, H);
        ASSERT_EQ(e.status, noErr);
        EXPECT_EQ(e.oben, f.oben);
        EXPECT_EQ(e.links, f.links);
        EXPECT_EQ(e.unten, f.unten);
        EXPECT_EQ(e.rechts, f.rechts);
        EXPECT_EQ(e.minx, f.minx);
        EXPECT_EQ(e.miny, f.miny);
        EXPECT_EQ(e.maxx, f.maxx);
        EXPECT_EQ(e.maxy, f.maxy);
    }
    // Without knots the buffer is all white; through the corners all black.
    EXPECT_EQ(Schwarz(Rendern(pfad().FillRule().Daten(), W, H).maske), 0);
    EXPECT_EQ(Rendern(pfad().FillRule().Daten(), W, H).maske.at(5, 5), 255);
    EXPECT_EQ(Schwarz(Rendern(faelle[0].pfad.Daten(), W, H).maske), W * H);
}

// A fill-rule record (or any other record) between knots does not start a
// new subpath; knots without a length record before them form one.
TEST_F(ClippingPath, OtherRecordsBetweenKnotsKeepTheSubpath) {
    constexpr SInt32 W = 40, H = 30;
    const Ergebnis glatt =
        Rendern(Pfad(W, H).Closed(3).Corner({5, 5}).Corner({35, 5}).Corner({20, 25}).Daten(), W, H);
    const Ergebnis unterbrochen = Rendern(
        Pfad(W, H).Closed(3).Corner({5, 5}).FillRule().Record(7).Corner({35, 5}).Record(99).Corner({20, 25}).Daten(),
        W, H);
    const Ergebnis ohnelaenge = Rendern(Pfad(W, H).Corner({5, 5}).Corner({35, 5}).Corner({20, 25}).Daten(), W, H);
    EXPECT_GT(Schwarz(glatt.maske), 200);
    EXPECT_EQ(unterbrochen.maske.werte, glatt.maske.werte);
    EXPECT_EQ(ohnelaenge.maske.werte, glatt.maske.werte);
}

// Damaged data: a cut-off record is refused and leaves the buffer as it
// was; a length beyond the block is cut to the block; far-out coordinates
// are drawn without harm; a buffer that is not 32 bits deep is refused.
TEST_F(ClippingPath, DamagedDataEndCleanly) {
    constexpr SInt32 W = 20, H = 10;
    const Bytes dreieck = Pfad(W, H).Closed(3).Corner({1, 1}).Corner({19, 1}).Corner({10, 9}).Daten();
    Bytes abgeschnitten(dreieck.begin(), dreieck.end() - 5);
    const Ergebnis e = Rendern(abgeschnitten, W, H);
    EXPECT_EQ(e.status, eofErr);
    EXPECT_EQ(e.maske.werte, Bytes(std::size_t(W * H), 0x77));
    EXPECT_FALSE(e.oben || e.links || e.unten || e.rechts);

    // Claimed 10 records more than the block holds.
    const Ergebnis lang = Rendern(dreieck, W, H, SInt32(dreieck.size() + 260));
    EXPECT_EQ(lang.status, noErr);
    EXPECT_EQ(lang.maske.werte, Rendern(dreieck, W, H).maske.werte);

    Bytes weit = Pfad(W, H).Closed(3).Corner({1, 1}).Corner({19, 1}).Corner({10, 9}).Daten();
    for (std::size_t i = 2; i < 26; ++i) weit[26 + 26 + i] = i % 4 == 2 ? 0x7F : 0xFF;  // second knot far out
    const Ergebnis fern = Rendern(weit, W, H);
    EXPECT_EQ(fern.status, noErr);
    EXPECT_TRUE(fern.rechts && fern.unten);

    GWorldPtr acht = nullptr;
    ASSERT_EQ(PrvNewGWorld(&acht, W, H, 8, nullptr), noErr);
    Handle hdl = NewHandle(Size(dreieck.size()));
    std::memcpy(*hdl, dreieck.data(), dreieck.size());
    bool o = true, l = true, u = true, r = true;
    SInt32 a = 1, b = 1, c = 1, d = 1;
    EXPECT_EQ(PrvRenderClippingPath(acht, hdl, SInt32(dreieck.size()), o, l, u, r, a, b, c, d), paramErr);
    EXPECT_FALSE(o || l || u || r);
    EXPECT_EQ(PrvRenderClippingPath(nullptr, hdl, SInt32(dreieck.size()), o, l, u, r, a, b, c, d), paramErr);
    DisposeHandle(hdl);
    PrvDisposeGWorld(&acht);
}

}  // namespace
