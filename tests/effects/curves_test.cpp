// Tone curves: the tables of straight and spline curves, their application
// to 32-bit pixels, the curves file both ways (and damaged files), the
// editing rules of the points, and the Curves dialog driven through the
// headless driver (a drag on the master curve, Cancel, Reset, OK).
#include "effects/Curves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "foundation/Alerts.h"
#include "foundation/Offscreen.h"
#include "platform/files/WriteFailure.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/dialog_test_support.h"
#include "foundation/file_sandbox.h"
#include "../processing/raw_pixels.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "support/image_records.h"
#include "records/Bildrec.h"

namespace {

Kurverec Kurve(std::initializer_list<std::pair<int, int>> punkte) {  // (input, output)
    Kurverec k;
    k.anzahl = 0;
    for (auto [x, y] : punkte) k.punkte[k.anzahl++] = Kurvenpunkt{SInt16(y), SInt16(x)};
    return k;
}

std::vector<int> Tabelle(const Kurverec& k) {
    UInt8 t[256];
    Kurvetabelle(k, t);
    return std::vector<int>(t, t + 256);
}

class CurvesTest : public pvtest::DialogEngineTest {
protected:
    void SetUp() override {
        DialogEngineTest::SetUp();
        saved_ = *G_origingParameterPtr;
        G_origingParameterPtr->Undomode = 0;
        Kurvenzuruecksetzen();
    }
    void TearDown() override {
        Kurvenzuruecksetzen();
        *G_origingParameterPtr = saved_;
        DialogEngineTest::TearDown();
    }
    Parameterrec saved_{};
};

TEST_F(CurvesTest, TablesOfStraightAndSplineCurves) {
    std::vector<int> identitaet(256);
    for (int i = 0; i < 256; ++i) identitaet[i] = i;
    EXPECT_EQ(Tabelle(Kurverec{}), identitaet);
    EXPECT_EQ(Tabelle(Kurve({{0, 0}, {128, 128}, {255, 255}})), identitaet) << "collinear points stay a line";

    const std::vector<int> t = Tabelle(Kurve({{30, 50}, {255, 255}}));
    for (int i = 0; i <= 30; ++i) EXPECT_EQ(t[i], 50);
    for (int i = 31; i < 256; ++i) EXPECT_EQ(t[i], int(std::lround(50 + 205.0 * (i - 30) / 225))) << i;

    const std::vector<int> flach = Tabelle(Kurve({{40, 0}, {200, 180}}));
    for (int i = 0; i < 40; ++i) EXPECT_EQ(flach[i], 0);
    for (int i = 200; i < 256; ++i) EXPECT_EQ(flach[i], 180);

    // A bent curve passes through its points (the samples are rounded, so
    // within a level), rises steadily and leaves no entry out.
    const std::vector<int> s = Tabelle(Kurve({{0, 0}, {64, 128}, {255, 255}}));
    EXPECT_LE(s[0], 1);
    EXPECT_EQ(s[64], 128);
    EXPECT_EQ(s[255], 255);
    for (int i = 1; i < 256; ++i) {
        EXPECT_GE(s[i], s[i - 1]) << i;
        EXPECT_LE(s[i] - s[i - 1], 4) << i;
    }
    EXPECT_GT(s[32], 64) << "above the straight line";
}

TEST_F(CurvesTest, ChannelsGoThroughTheirOwnCurvesAndAlphaStays) {
    Bildrec* b = pvtest::Testbild(16, 16, 32, [](SInt32 x, SInt32 y) {
        return UInt32(x * 16 + y) << 24 | UInt32(x * 16) << 16 | UInt32(y * 16) << 8 | UInt32(x * 8 + y * 7);
    });
    G_curvesarr[0] = Kurve({{0, 255}, {255, 0}});  // the master alone does nothing
    G_curvesarr[1] = Kurve({{0, 255}, {255, 0}});
    G_curvesarr[2] = Kurve({{30, 50}, {255, 255}});
    ASSERT_EQ(Applycurves(b, true), noErr);
    const std::vector<int> gruen = Tabelle(G_curvesarr[2]);
    for (SInt32 y = 0; y < 16; ++y)
        for (SInt32 x = 0; x < 16; ++x) {
            const UInt32 v = pvtest::Rohwert(b->Bildgworld, x, y);
            ASSERT_EQ(v >> 24, UInt32(x * 16 + y));
            ASSERT_EQ((v >> 16) & 255, UInt32(255 - x * 16));
            ASSERT_EQ((v >> 8) & 255, UInt32(gruen[std::size_t(y * 16)]));
            ASSERT_EQ(v & 255, UInt32(x * 8 + y * 7));
        }
    PrvDisposeGWorld(&b->Bildgworld);
    Disposebildptr(b);

    // Indexed images are made 32 bits deep first.
    Bildrec* acht = pvtest::Testbild(4, 4, 8, [](SInt32 x, SInt32) { return UInt32(x); });
    ASSERT_EQ(PrvNewCTab(acht->Bildpalette, &acht->Bildfarbtabelle, 8), 0);
    PrvDisposeGWorld(&acht->Bildgworld);
    ASSERT_EQ(PrvNewGWorld(&acht->Bildgworld, 4, 4, 8, acht->Bildfarbtabelle), 0);
    for (SInt32 y = 0; y < 4; ++y)
        for (SInt32 x = 0; x < 4; ++x) pvtest::Rohwertsetzen(acht->Bildgworld, x, y, UInt32(x));
    ASSERT_EQ(Applycurves(acht, true), noErr);
    EXPECT_EQ(acht->Bildtiefe, 32);
    EXPECT_EQ((pvtest::Rohwert(acht->Bildgworld, 0, 0) >> 16) & 255, 255u) << "palette 0 is red 0, inverted";
    PrvDisposeGWorld(&acht->Bildgworld);
    PrvDisposeCTab(&acht->Bildfarbtabelle);
    Disposebildptr(acht);
}

TEST_F(CurvesTest, FileWritesAndReadsAndRefusesDamage) {
    G_curvesarr[1] = Kurve({{0, 10}, {100, 90}, {255, 250}});
    G_curvesarr[3] = Kurve({{20, 0}, {255, 255}});
    const std::vector<UInt8> datei = pv::effects::Kurvendatei(G_curvesarr, 4);
    EXPECT_EQ(datei.size(), std::size_t(4 + (2 + 8) + (2 + 12) + (2 + 8) + (2 + 8)));
    EXPECT_EQ(std::vector<UInt8>(datei.begin(), datei.begin() + 6), (std::vector<UInt8>{0, 1, 0, 4, 0, 2}));

    pvtest::FileSandbox sandbox;
    const std::string pfad = sandbox.Path("work/Kurven Ü.acv");
    std::string bytes(datei.begin(), datei.end());
    pvtest::FileSandbox::Write(pfad, bytes);
    FSRef ref{};
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(pfad.c_str()), &ref, nullptr), noErr);
    FSSpec spec{};
    ASSERT_EQ(FSGetCatalogInfo(&ref, 0, nullptr, nullptr, &spec, nullptr), noErr);
    Kurverec vorher[4];
    std::copy(G_curvesarr, G_curvesarr + 4, vorher);
    Kurvenzuruecksetzen();
    ASSERT_EQ(Doloadcurve(spec, false), noErr);
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(G_curvesarr[i].anzahl, vorher[i].anzahl) << i;
        for (SInt32 j = 0; j < vorher[i].anzahl; ++j) {
            EXPECT_EQ(G_curvesarr[i].punkte[j].eingabe, vorher[i].punkte[j].eingabe);
            EXPECT_EQ(G_curvesarr[i].punkte[j].ausgabe, vorher[i].punkte[j].ausgabe);
        }
    }

    struct Fall {
        const char* was;
        std::vector<UInt8> daten;
        OSErr status;
        int gelesen;
    };
    std::vector<UInt8> fuenf = {0, 4, 0, 5};
    for (int i = 0; i < 5; ++i) fuenf.insert(fuenf.end(), {0, 2, 0, 0, 0, 0, 0, UInt8(200 + i), 0, 255});
    std::vector<UInt8> zweipunkte = {0, 1, 0, 1, 0, 2, 0, 0, 0, 0, 0, 255, 0, 255};
    const Fall faelle[] = {
        {"version 2", {0, 2, 0, 1, 0, 2, 0, 0, 0, 0, 0, 255, 0, 255}, noErr, 0},
        {"five curves: the first four", fuenf, noErr, 4},
        {"one curve", zweipunkte, noErr, 1},
        {"cut short", std::vector<UInt8>(zweipunkte.begin(), zweipunkte.end() - 1), eofErr, 0},
        {"no header", {0}, eofErr, 0},
        {"101 points", {0, 1, 0, 1, 0, 101, 0, 0, 0, 0}, paramErr, 0},
        {"one point", {0, 1, 0, 1, 0, 1, 0, 0, 0, 0}, paramErr, 0},
        {"value 256", {0, 1, 0, 1, 0, 2, 0, 0, 0, 0, 1, 0, 0, 255}, paramErr, 0},
        {"inputs falling", {0, 1, 0, 1, 0, 2, 0, 0, 0, 9, 0, 255, 0, 5}, paramErr, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        Kurverec k[4];
        int gelesen = -1;
        EXPECT_EQ(pv::effects::Kurvendateilesen(f.daten, k, 4, gelesen), f.status);
        EXPECT_EQ(gelesen, f.gelesen);
    }
    // A damaged file on disk is refused with its message and leaves the set
    // as it was; so does one whose points run past its end.
    for (const std::string& kaputt : {std::string("\0\1\0\1\0\2\0\0\0\0\0", 11),
                                      std::string("\0\1\0\1\0\x40\0\0\0\0", 10), std::string("\0", 1)}) {
        pv::alerts::SetParamTexts(Str255(), Str255(), Str255(), Str255());
        pvtest::FileSandbox::Write(pfad, kaputt);
        EXPECT_EQ(Doloadcurve(spec, false), eofErr);
        EXPECT_EQ(G_curvesarr[1].anzahl, 3);
        Str255 t0, t1, t2, t3;
        pv::alerts::GetParamTexts(t0, t1, t2, t3);
        EXPECT_NE(t0.str().find("curves file"), std::string::npos) << t0.str();
        EXPECT_NE(t0.str().find("Kurven"), std::string::npos) << "names the file: " << t0.str();
    }
    // A file of another version changes nothing, not even by a reset, and
    // says that it was not read.
    pvtest::FileSandbox::Write(pfad, std::string("\0\2\0\1\0\2\0\0\0\0\0\xff\0\xff", 14));
    bool gelesen = true;
    EXPECT_EQ(Doloadcurve(spec, false, &gelesen), noErr);
    EXPECT_FALSE(gelesen);
    EXPECT_EQ(G_curvesarr[1].anzahl, 3);
    EXPECT_EQ(G_curvesarr[1].punkte[1].eingabe, vorher[1].punkte[1].eingabe);
    // A file with fewer curves leaves the rest at the identity.
    pvtest::FileSandbox::Write(pfad, std::string(zweipunkte.begin(), zweipunkte.end()));
    EXPECT_EQ(Doloadcurve(spec, false, &gelesen), noErr);
    EXPECT_TRUE(gelesen);
    EXPECT_EQ(G_curvesarr[1].anzahl, 2);
    EXPECT_EQ(G_curvesarr[3].punkte[0].eingabe, 0);
}

// A bent curve on a small image against the parametric spline worked out
// here independently: chord-length parameters, natural cubic splines for x
// and y (the 3 x 3 system solved by Cramer's rule), sampled every 0.5 and
// entered at the rounded x, with the flat ends outside the points.
TEST_F(CurvesTest, SplineOnASmallImageEqualsTheFormula) {
    const double px[] = {10, 60, 140, 230}, py[] = {20, 150, 110, 240};
    G_curvesarr[1] = Kurve({{10, 20}, {60, 150}, {140, 110}, {230, 240}});
    double t[4] = {0, 0, 0, 0};
    for (int i = 1; i < 4; ++i) t[i] = t[i - 1] + std::hypot(px[i] - px[i - 1], py[i] - py[i - 1]);
    auto zweite = [&](const double* v, double m[4]) {
        const double h0 = t[1] - t[0], h1 = t[2] - t[1], h2 = t[3] - t[2];
        const double a11 = 2 * (h0 + h1), a12 = h1, a21 = h1, a22 = 2 * (h1 + h2);
        const double b1 = 6 * ((v[2] - v[1]) / h1 - (v[1] - v[0]) / h0);
        const double b2 = 6 * ((v[3] - v[2]) / h2 - (v[2] - v[1]) / h1);
        const double det = a11 * a22 - a12 * a21;
        m[0] = m[3] = 0;
        m[1] = (b1 * a22 - a12 * b2) / det;
        m[2] = (a11 * b2 - b1 * a21) / det;
    };
    double mx[4], my[4];
    zweite(px, mx);
    zweite(py, my);
    auto wert = [&](const double* v, const double* m, int i, double s) {
        const double h = t[i + 1] - t[i];
        const double k3 = (m[i + 1] - m[i]) / (6 * h), k2 = m[i] / 2;
        const double k1 = (v[i + 1] - v[i]) / h - h * (m[i + 1] + 2 * m[i]) / 6;
        return ((k3 * s + k2) * s + k1) * s + v[i];
    };
    int soll[256] = {};
    for (int i = 0; i <= 10; ++i) soll[i] = 20;
    for (int i = 0; i < 3; ++i)
        for (double u = t[i]; u <= t[i + 1]; u += 0.5) {
            const double x = std::clamp(wert(px, mx, i, u - t[i]), 0.0, 255.0);
            const double y = std::clamp(wert(py, my, i, u - t[i]), 0.0, 255.0);
            soll[std::lround(x)] = int(std::lround(y));
        }
    for (int i = 230; i < 256; ++i) soll[i] = 240;

    Bildrec* b = pvtest::Testbild(16, 16, 32, [](SInt32 x, SInt32 y) { return UInt32(y * 16 + x) << 16 | 0x3456u; });
    ASSERT_EQ(Applycurves(b, true), noErr);
    for (SInt32 y = 0; y < 16; ++y)
        for (SInt32 x = 0; x < 16; ++x) {
            const UInt32 v = pvtest::Rohwert(b->Bildgworld, x, y);
            ASSERT_EQ(int((v >> 16) & 255), soll[y * 16 + x]) << "red " << y * 16 + x;
            ASSERT_EQ(v & 0xFFFF, 0x3456u) << "green and blue keep the identity";
        }
    PrvDisposeGWorld(&b->Bildgworld);
    Disposebildptr(b);
}

// The writer: the preference curve as 6 + 4 n bytes, the set as 4 bytes and
// 2 + 4 n per curve, read back alike; a write that fails part way leaves
// the old file whole.
TEST_F(CurvesTest, WriterSizesAndAFailedWrite) {
    pvtest::FileSandbox sandbox;
    const std::string pfad = sandbox.Path("work/set.acv");
    pvtest::FileSandbox::Write(pfad, "old");
    FSRef ref{};
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(pfad.c_str()), &ref, nullptr), noErr);
    FSSpec spec{};
    ASSERT_EQ(FSGetCatalogInfo(&ref, 0, nullptr, nullptr, &spec, nullptr), noErr);
    Parameterrec& p = *G_origingParameterPtr;
    p.Curveanz = 3;
    p.Curvearr[0] = Point{0, 0};
    p.Curvearr[1] = Point{90, 128};
    p.Curvearr[2] = Point{50, 255};
    ASSERT_TRUE(Kurvedateischreiben(spec, true));
    EXPECT_EQ(pvtest::FileSandbox::Read(pfad).size(), 6u + 4 * 3);
    p.Curveanz = 2;
    ASSERT_EQ(Doloadcurve(spec, true), noErr);
    EXPECT_EQ(p.Curveanz, 3);
    EXPECT_EQ(p.Curvearr[1].v, 90);

    G_curvesarr[2] = Kurve({{0, 0}, {10, 40}, {200, 220}, {255, 255}});
    ASSERT_TRUE(Kurvedateischreiben(spec, false));
    const std::string gut = pvtest::FileSandbox::Read(pfad);
    EXPECT_EQ(gut.size(), 4u + 3 * (2 + 8) + (2 + 16));
    pv::files::InjectWriteFailureAfter(7);
    EXPECT_FALSE(Kurvedateischreiben(spec, false));
    pv::files::ClearWriteFailureInjection();
    EXPECT_EQ(pvtest::FileSandbox::Read(pfad), gut) << "the old file stays whole";
}

// Spline draws the curve's line: three points on the diagonal give the
// diagonal from (left, bottom) up.
TEST_F(CurvesTest, SplineDrawsIntoThePort) {
    GWorldPtr gw = nullptr;
    ASSERT_EQ(PrvNewGWorld(&gw, 300, 300, 32, nullptr), 0);
    GWorldRetten();
    PrvSetGWorld(gw);
    const Rect alles{0, 0, 300, 300};
    EraseRect(&alles);
    ForeColor(blackColor);
    const Kurvenpunkt punkte[3] = {{0, 0}, {128, 128}, {255, 255}};
    Spline(3, punkte, 10, 280);
    GWorldRestaurieren();
    for (int x : {0, 2, 64, 130, 200, 254})
        EXPECT_EQ(pvtest::Rohwert(gw, 10 + x, 280 - x) & 0xFFFFFF, 0u) << x;
    EXPECT_EQ(pvtest::Rohwert(gw, 10 + 64, 280 - 100) & 0xFFFFFF, 0xFFFFFFu) << "off the line";
    PrvDisposeGWorld(&gw);
}

TEST_F(CurvesTest, PointsStayInOrderAndInside) {
    Kurverec k;
    EXPECT_EQ(pv::effects::Kurvenpunkteinfuegen(k, 100, 120), 1);
    EXPECT_EQ(pv::effects::Kurvenpunkteinfuegen(k, 50, 20), 1);
    EXPECT_EQ(pv::effects::Kurvenpunkteinfuegen(k, 50, 99), -1) << "an input taken already";
    ASSERT_EQ(k.anzahl, 4);
    EXPECT_EQ(pv::effects::Kurvenpunktfinden(k, 103, 116), 2);
    EXPECT_EQ(pv::effects::Kurvenpunktfinden(k, 105, 120), -1);
    pv::effects::Kurvenpunktziehen(k, 1, 180, 300);  // past its right neighbour
    EXPECT_EQ(k.punkte[1].eingabe, 99);
    EXPECT_EQ(k.punkte[1].ausgabe, 255);
    pv::effects::Kurvenpunktziehen(k, 0, 40, -5);
    EXPECT_EQ(k.punkte[0].eingabe, 40);
    EXPECT_EQ(k.punkte[0].ausgabe, 0);
    pv::effects::Kurvenpunktziehen(k, 3, -9, 10);
    EXPECT_EQ(k.punkte[3].eingabe, 101);
    const Kurverec anfang = k;
    pv::effects::Kurveverschieben(k, anfang, 200);
    for (SInt32 i = 0; i < k.anzahl; ++i) EXPECT_EQ(k.punkte[i].ausgabe, std::min(255, anfang.punkte[i].ausgabe + 200));
    for (int x = 0; k.anzahl < kKurvenmaxpunkte; x += 2) pv::effects::Kurvenpunkteinfuegen(k, x + 1, 0);
    EXPECT_EQ(pv::effects::Kurvenpunkteinfuegen(k, 254, 3), -1) << "a full curve";
}

// The dialog at a known place: a drag on the master curve from input 128
// up to output 200 shapes all three channels; Cancel keeps the image (and
// the edited set), OK applies the set, Reset returns to the identity.
TEST_F(CurvesTest, DialogDragCancelResetOk) {
    G_dialogposptr->pos[kCurvesdialogposslot] = (SInt32(100) << 16) | 60;  // left 100, top 60
    Bildrec* b = pvtest::Testbild(8, 2, 32, [](SInt32 x, SInt32) { return 0xFF000000u | UInt32(x * 32) * 0x010101u; });
    b->Filmtyp = FourCC("    ");
    auto lesen = [&] {
        std::vector<UInt32> v;
        for (SInt32 x = 0; x < 8; ++x) v.push_back(pvtest::Rohwert(b->Bildgworld, x, 0));
        return v;
    };
    const std::vector<UInt32> vorher = lesen();
    // The curve area (item 3 at 34, 40 inset by 1, top and left by one more):
    // input x, output y at (42 + x, 292 - 1 - y) in the dialog.
    auto punkt = [](int x, int y) { return Point{SInt16(60 + 291 - y), SInt16(100 + 42 + x)}; };
    pv::ui::driver::Drag(punkt(128, 128), punkt(128, 200), 0, 4);
    pv::ui::driver::AnswerNextModal(2);
    Curves(b);
    EXPECT_EQ(lesen(), vorher) << "Cancel";
    ASSERT_EQ(G_curvesarr[0].anzahl, 3);
    EXPECT_EQ(G_curvesarr[0].punkte[1].eingabe, 128);
    EXPECT_EQ(G_curvesarr[0].punkte[1].ausgabe, 200);
    EXPECT_EQ(G_curvesarr[2].anzahl, 3) << "the master is copied to the channels";

    Curves(b);  // OK with the kept set
    const std::vector<int> t = Tabelle(G_curvesarr[1]);
    for (SInt32 x = 0; x < 8; ++x)
        EXPECT_EQ(lesen()[std::size_t(x)], 0xFF000000u | UInt32(t[std::size_t(x * 32)]) * 0x010101u) << x;
    EXPECT_EQ(t[128], 200);

    // Reset (item 8), then OK: the identity leaves the pixels.
    const std::vector<UInt32> nachher = lesen();
    pv::ui::driver::AnswerNextModal(8);
    pv::ui::driver::AnswerNextModal(1);
    Curves(b);
    EXPECT_EQ(lesen(), nachher);
    EXPECT_EQ(G_curvesarr[1].anzahl, 2);
    PrvDisposeGWorld(&b->Bildgworld);
    Disposebildptr(b);
}

// A curves file of the layout other programs write (version 4, five
// curves: composite, red, green, blue and one more) means its composite to
// act on every channel after the channel's own curve: a composite that
// halves the levels halves every channel, after the red curve inverts red.
// Our own file of four curves, whose channel curves are copies of the
// master, is applied as it is, not twice.
TEST_F(CurvesTest, CompositeCurveOfOtherProgramsFilesActsOnEveryChannel) {
    pvtest::FileSandbox sandbox;
    const std::string pfad = sandbox.Path("work/halve.acv");
    auto laden = [&](const std::vector<UInt8>& datei) {
        pvtest::FileSandbox::Write(pfad, std::string(datei.begin(), datei.end()));
        FSRef ref{};
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(pfad.c_str()), &ref, nullptr), noErr);
        FSSpec spec{};
        ASSERT_EQ(FSGetCatalogInfo(&ref, 0, nullptr, nullptr, &spec, nullptr), noErr);
        bool gelesen = false;
        ASSERT_EQ(Doloadcurve(spec, false, &gelesen), noErr);
        ASSERT_TRUE(gelesen);
    };
    auto rampe = [] { return pvtest::Testbild(256, 1, 32, [](SInt32 x, SInt32) { return UInt32(x) * 0x010101u; }); };
    auto wort = [](std::vector<UInt8>& v, int w) { v.insert(v.end(), {UInt8(w >> 8), UInt8(w)}); };
    auto kurve = [&](std::vector<UInt8>& v, std::initializer_list<std::pair<int, int>> punkte) {  // (input, output)
        wort(v, int(punkte.size()));
        for (auto [x, y] : punkte) wort(v, y), wort(v, x);
    };
    std::vector<UInt8> fremd;
    wort(fremd, 4), wort(fremd, 5);
    kurve(fremd, {{0, 0}, {255, 128}});
    kurve(fremd, {{0, 255}, {255, 0}});
    for (int i = 0; i < 3; ++i) kurve(fremd, {{0, 0}, {255, 255}});
    laden(fremd);
    Bildrec* b = rampe();
    ASSERT_EQ(Applycurves(b, true), noErr);
    int abweichung = 0;
    for (SInt32 x = 0; x < 256; ++x) {
        const UInt32 v = pvtest::Rohwert(b->Bildgworld, x, 0);
        const int halb = int(std::lround(x * 128.0 / 255)), rot = int(std::lround((255 - x) * 128.0 / 255));
        abweichung = std::max({abweichung, std::abs(int((v >> 16) & 255) - rot), std::abs(int((v >> 8) & 255) - halb),
                               std::abs(int(v & 255) - halb)});
    }
    EXPECT_LE(abweichung, 1);
    PrvDisposeGWorld(&b->Bildgworld);
    Disposebildptr(b);

    G_curvesarr[0] = G_curvesarr[1] = G_curvesarr[2] = G_curvesarr[3] = Kurve({{0, 0}, {255, 128}});
    laden(pv::effects::Kurvendatei(G_curvesarr, 4));
    Bildrec* c = rampe();
    ASSERT_EQ(Applycurves(c, true), noErr);
    EXPECT_EQ(pvtest::Rohwert(c->Bildgworld, 255, 0) & 0xFFFFFF, 0x808080u) << "halved once";
    PrvDisposeGWorld(&c->Bildgworld);
    Disposebildptr(c);
}

}  // namespace
