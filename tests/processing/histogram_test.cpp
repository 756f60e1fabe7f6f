// Histograms: the bins of single pixels at each depth, rectangles, whole
// random pictures judged against ImageMagick's colour census (also a crop
// made by ImageMagick for a rectangle), the count of one colour, and the
// dialog driven headless.
#include "processing/Histogram.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "foundation/dialog_test_support.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "foundation/DialogPopups.h"
#include "foundation/DialogItems.h"
#include "imagemagick_colours.h"
#include "raw_pixels.h"
#include "support/image_records.h"
#include "support/open_file.h"
#include "processing/DepthChange.h"
#include "support/settings_state.h"
#include "windows/CloseImage.h"
#include "support/temp_dir.h"
#include "records/Bildrec.h"

namespace {

using Tabelle = std::array<SInt32, 256>;
struct Tabellen {
    Tabelle hell{}, rot{}, gruen{}, blau{};
};

Tabellen Zaehlen(const Bildrec* b, SInt32 l = 0, SInt32 o = 0, SInt32 r = 0, SInt32 u = 0) {
    Tabellen t;
    Histogrammberechnen(t.hell.data(), t.rot.data(), t.gruen.data(), t.blau.data(), b->Bildgworld, b->Bildpalette, l, o,
                        r, u);
    return t;
}

void Freigeben(Bildrec* b) {
    PrvDisposeGWorld(&b->Bildgworld);
    PrvDisposeGWorld(&b->Alphagworld);
    Disposebildptr(b);
}

SInt32 Summe(const Tabelle& t) {
    SInt32 s = 0;
    for (SInt32 n : t) s += n;
    return s;
}

// Every settings record comes back after each test: what the readers and
// dialogs store (the recent files, the dialogs' places) stays out of the
// suites that run later.
class Histogram : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;
};

TEST_F(Histogram, BinsOfSinglePixelsAtEachDepth) {
    struct Fall {
        const char* was;
        SInt16 tiefe;
        UInt32 wert;
        int hell, rot, gruen, blau;
    };
    const Fall faelle[] = {
        {"124.5 rounds up", 32, 0xFFC86432, 125, 200, 100, 50},
        {"124.39 rounds down", 32, 0x00C86431, 124, 200, 100, 49},
        {"white, byte 0 ignored", 32, 0x12FFFFFF, 255, 255, 255, 255},
        {"5-5-5 white", 16, 0x7FFF, 248, 31, 31, 31},
        {"5-5-5 red", 16, 0x7C00, 74, 31, 0, 0},
        {"5-5-5 bit 15 ignored", 16, 0x8000 | (10 << 5), 47, 0, 10, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        Bildrec* b = pvtest::Testbild(1, 1, f.tiefe, [&](SInt32, SInt32) { return f.wert; });
        const Tabellen t = Zaehlen(b);
        EXPECT_EQ(t.hell[std::size_t(f.hell)], 1);
        EXPECT_EQ(t.rot[std::size_t(f.rot)], 1);
        EXPECT_EQ(t.gruen[std::size_t(f.gruen)], 1);
        EXPECT_EQ(t.blau[std::size_t(f.blau)], 1);
        EXPECT_EQ(Summe(t.hell), 1);
        Freigeben(b);
    }
    // An indexed pixel counts in the bins of its palette colour; brightness
    // is the high byte of the lightness (max + min) / 2.
    Bildrec* b = pvtest::Testbild(1, 1, 8, [](SInt32, SInt32) { return 7u; });
    b->Bildpalette[7] = RGBColor{0xC800, 0x6400, 0x3200};
    const Tabellen t = Zaehlen(b);
    EXPECT_EQ(t.hell[(0xC800 + 0x3200) / 2 >> 8], 1);
    EXPECT_EQ(t.rot[0xC8], 1);
    EXPECT_EQ(t.gruen[0x64], 1);
    EXPECT_EQ(t.blau[0x32], 1);
    Freigeben(b);
}

TEST_F(Histogram, RectanglesAndNarrowRows) {
    // A 2-bit image three pixels wide counts exactly three pixels a row.
    Bildrec* b = pvtest::Testbild(3, 5, 2, [](SInt32 x, SInt32) { return UInt32(x); });
    Tabellen t = Zaehlen(b);
    EXPECT_EQ(Summe(t.rot), 15);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t.rot[b->Bildpalette[i].red >> 8], 5) << i;
    EXPECT_EQ(Summe(Zaehlen(b, 1, 0, 1, 5).hell), 0) << "right = left counts nothing";
    EXPECT_EQ(Summe(Zaehlen(b, 1, 1, 3, 3).hell), 4);
    EXPECT_EQ(Summe(Zaehlen(b, 2, 3, 50, 50).hell), 2) << "cut to the buffer";
    // Missing component tables are skipped.
    Tabelle hell{};
    Histogrammberechnen(hell.data(), nullptr, nullptr, nullptr, b->Bildgworld, b->Bildpalette, 0, 0, 0, 0);
    EXPECT_EQ(Summe(hell), 15);
    Freigeben(b);
}

// Random pictures at 32 bits and indexed, their whole area and a rectangle:
// the tables equal the ones built from ImageMagick's count of each colour.
TEST_F(Histogram, EqualsImageMagicksColourCensus) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick missing";
    pvtest::TempDir ordner;
    constexpr SInt32 kB = 41, kH = 23;
    pvtest::Zufall zufall(17);
    std::vector<UInt32> werte32, index8;
    for (int i = 0; i < kB * kH; ++i) {
        // Few levels per channel so that colours repeat.
        werte32.push_back(UInt32(zufall(256)) << 24 | UInt32(zufall(8) * 36) << 16 | UInt32(zufall(5) * 63) << 8 |
                          UInt32(zufall(256)));
        index8.push_back(UInt32(zufall(40)));
    }
    struct Fall {
        const char* was;
        SInt16 tiefe;
        const std::vector<UInt32>* werte;
    };
    for (const Fall& f : {Fall{"32 bits", 32, &werte32}, Fall{"8 bits", 8, &index8}}) {
        SCOPED_TRACE(f.was);
        Bildrec* b = pvtest::Testbild(kB, kH, f.tiefe, [&](SInt32 x, SInt32 y) { return (*f.werte)[std::size_t(y * kB + x)]; });
        std::vector<pvtest::Rgb> pixel;
        pvtest::Bildpunktedurchgehen(b, [&](SInt32, SInt32, const pvtest::Bildpunkt& p) {
            pixel.push_back({p.rot, p.gruen, p.blau});
        });
        const auto datei = ordner / (std::string("bild") + std::to_string(f.tiefe) + ".ppm");
        pvtest::PpmSchreiben(datei, kB, kH, pixel);
        auto erwartet = [&](const std::map<pvtest::Rgb, long>& census) {
            Tabellen t;
            for (const auto& [farbe, n] : census) {
                const auto [r, g, bl] = farbe;
                const int hell = f.tiefe == 32 ? pv::processing::Helligkeitsstufe(r, g, bl)
                                               : pv::processing::Paletteneintragstufe(pvtest::Rgb8(r, g, bl));
                t.hell[std::size_t(hell)] += SInt32(n);
                t.rot[std::size_t(r)] += SInt32(n);
                t.gruen[std::size_t(g)] += SInt32(n);
                t.blau[std::size_t(bl)] += SInt32(n);
            }
            return t;
        };
        const auto ganz = pvtest::ImageMagickHistogramm(datei);
        ASSERT_FALSE(ganz.empty());
        const Tabellen soll = erwartet(ganz), ist = Zaehlen(b);
        EXPECT_EQ(ist.hell, soll.hell);
        EXPECT_EQ(ist.rot, soll.rot);
        EXPECT_EQ(ist.gruen, soll.gruen);
        EXPECT_EQ(ist.blau, soll.blau);

        // Columns 5 to 24, rows 3 to 14, cut out by ImageMagick.
        const auto teil = ordner / (std::string("teil") + std::to_string(f.tiefe) + ".ppm");
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, datei.string(), "-crop", "20x12+5+3", "+repage", teil.string()}));
        const Tabellen teilsoll = erwartet(pvtest::ImageMagickHistogramm(teil)), teilist = Zaehlen(b, 5, 3, 25, 15);
        EXPECT_EQ(teilist.hell, teilsoll.hell);
        EXPECT_EQ(teilist.rot, teilsoll.rot);
        EXPECT_EQ(teilist.blau, teilsoll.blau);

        // The pixels of one colour, as ImageMagick counts them.
        const auto& [farbe, n] = *ganz.rbegin();
        const auto [r, g, bl] = farbe;
        SInt32 index = -1;
        if (f.tiefe == 8)
            for (int i = 0; i < 256 && index < 0; ++i)
                if (b->Bildpalette[i].red >> 8 == r && b->Bildpalette[i].green >> 8 == g && b->Bildpalette[i].blue >> 8 == bl)
                    index = i;
        EXPECT_EQ(Punktemitfarbebestimmen(b, index, pvtest::Rgb8(r, g, bl)), n);
        Freigeben(b);
    }
}

TEST_F(Histogram, CountOfOneColourAtSixteenBits) {
    // Only the high five bits of each component matter; bit 15 never matches.
    Bildrec* b = pvtest::Testbild(4, 1, 16, [](SInt32 x, SInt32) {
        const UInt32 v[] = {0x7C1F, 0x7C1F, 0xFC1F, 0x7C1E};
        return v[x];
    });
    EXPECT_EQ(Punktemitfarbebestimmen(b, 0, RGBColor{0xFFFF, 0x0700, 0xF800}), 2);
    Freigeben(b);
}

TEST_F(Histogram, MeansAsTheDialogShowsThem) {
    Bildrec* b = pvtest::Testbild(3, 2, 32, [](SInt32, SInt32) { return 0x00FF0080u; });
    const Tabellen t = Zaehlen(b);
    EXPECT_EQ(pv::processing::Mittelwerttext(t.rot.data(), 6, 32), "100.00%");
    EXPECT_EQ(pv::processing::Mittelwerttext(t.gruen.data(), 6, 32), "0.00%");
    EXPECT_EQ(pv::processing::Mittelwerttext(t.blau.data(), 6, 32), "50.20%");
    EXPECT_EQ(pv::processing::Mittelwerttext(t.blau.data(), 0, 32), "0.00%");
    Freigeben(b);
}

// The dialog's means of files made by ImageMagick, opened by our readers,
// against ImageMagick's own mean of each channel of the same file: 8 and 16
// bits per sample, grey and colour, and the 5-5-5 buffers of 16-bit BMP
// files (white there must read 100 %, not the 31 of its 5-bit level).
TEST_F(Histogram, DialogMeansOfFilesMatchImageMagick) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick missing";
    pvtest::TempDir ordner;
    struct Fall {
        const char* was;
        std::vector<std::string> machen;  // convert's arguments before the output
        const char* datei;
        bool tausende;    // made 16 bits (5-5-5) deep after opening, as Colour Depth > Thousands does
        SInt16 tiefe;     // of our buffer then (0: not asserted)
        double toleranz;  // percentage points
    };
    const std::string verlauf = "gradient:rgb(250,30,90)-rgb(20,200,160)";
    // Samples of 16 bits are kept as 8 in our buffers: the mean can move by
    // half an 8-bit step (0.2 %). The 5-5-5 rows open 16-bit BMP files and
    // keep their 5-bit levels in a 16-bit buffer; those widen as ImageMagick
    // widens them, so the means agree to the rounding of two decimals.
    const std::vector<std::string> rgb555 = {"-define", "bmp:subtype=RGB555"};
    auto mit = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Fall faelle[] = {
        {"white 5-5-5", mit({"-size", "8x4", "xc:white"}, rgb555), "weiss555.bmp", true, 16, 0.006},
        {"colour ramp 5-5-5", mit({"-size", "40x30", verlauf}, rgb555), "verlauf555.bmp", true, 16, 0.006},
        {"grey ramp 5-5-5", mit({"-size", "40x30", "gradient:black-white"}, rgb555), "grau555.bmp", true, 16, 0.006},
        {"white RGB 8", {"-size", "8x4", "xc:white", "-depth", "8"}, "PNG24:weiss8.png", false, 32, 0.006},
        {"colour ramp RGB 8", {"-size", "40x30", verlauf, "-depth", "8"}, "PNG24:verlauf8.png", false, 32, 0.006},
        {"colour ramp RGB 16", {"-size", "40x30", verlauf, "-depth", "16"}, "PNG48:verlauf16.png", false, 32, 0.2},
        {"grey ramp 8", {"-size", "40x30", "gradient:black-white", "-colorspace", "Gray", "-depth", "8"},
         "PNG8:grau8.png", false, 8, 0.006},
        {"grey ramp 16", {"-size", "40x30", "gradient:black-white", "-colorspace", "Gray", "-depth", "16"},
         "grau16.png", false, 0, 0.2},
        {"white grey 16", {"-size", "8x4", "xc:white", "-colorspace", "Gray", "-depth", "16"}, "weissgrau16.png",
         false, 0, 0.006},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        std::string name = f.datei;
        std::string praefix;
        if (const auto dp = name.find(':'); dp != std::string::npos) {
            praefix = name.substr(0, dp + 1);
            name = name.substr(dp + 1);
        }
        const std::string pfad = (ordner / name).string();
        std::vector<std::string> argumente{pvtool::kConvert};
        argumente.insert(argumente.end(), f.machen.begin(), f.machen.end());
        argumente.push_back(praefix + pfad);
        ASSERT_TRUE(pvtool::Ausfuehren(argumente));
        std::string mittel;
        ASSERT_TRUE(pvtool::Ausfuehren(
            {pvtool::kConvert, pfad, "-format", "%[fx:mean.r] %[fx:mean.g] %[fx:mean.b]", "info:"}, &mittel));
        pvtest::Geoeffnet o = pvtest::Stilloeffnen(pfad);
        ASSERT_TRUE(o.ok && o.bild) << o.meldungen;
        if (f.tausende) EXPECT_TRUE(Pixmapnach16bit(o.bild, false, false, 1, 0));
        if (f.tiefe) EXPECT_EQ(PrvGetPixelDepth(o.bild->Bildgworld), f.tiefe);
        const auto texte = pv::processing::Histogrammmittelwerte(o.bild);
        const char* rest = mittel.c_str();
        for (int c = 0; c < 3; ++c) {
            char* ende = nullptr;
            const double soll = std::strtod(rest, &ende) * 100.0;
            ASSERT_NE(ende, rest) << mittel;
            rest = ende;
            const std::string& text = texte[std::size_t(c)];
            ASSERT_FALSE(text.empty());
            EXPECT_EQ(text.back(), '%');
            EXPECT_NEAR(std::strtod(text.c_str(), nullptr), soll, f.toleranz) << "channel " << c << ": " << text
                                                                              << " against " << mittel;
        }
        Fensterinhaltloeschen(o.bild);
    }
}

class HistogramDialog : public pvtest::DialogEngineTest {};

// OK closes at once; choosing another table in the popup redraws the chart.
TEST_F(HistogramDialog, OpensChangesTableAndCloses) {
    Bildrec* b = pvtest::Testbild(8, 8, 32, [](SInt32 x, SInt32 y) { return UInt32(x * 30) << 16 | UInt32(y * 30); });
    G_dialogposptr->pos[kHistogrammdialogposslot] = 0;
    pv::ui::driver::AnswerNextModal(8);
    pv::ui::driver::AnswerNextModal(1);
    Histogrammanzeigen(b);
    EXPECT_NE(G_dialogposptr->pos[kHistogrammdialogposslot], 0) << "the position is remembered";
    Freigeben(b);
}

// The level under the mouse and its count (items 5 and 6) follow the table
// chosen while the mouse rests: level 0 of the brightness is one pixel
// (black at the top left), of the green table all 64.
TEST_F(HistogramDialog, TheCountUnderTheMouseFollowsTheChosenTable) {
    Bildrec* b = pvtest::Testbild(8, 8, 32, [](SInt32 x, SInt32 y) { return UInt32(x * 30) << 16 | UInt32(y * 30); });
    std::vector<std::string> stufen, anzahlen;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        Str255 t;
        Itemtextholen(d, 5, t);
        stufen.push_back(t.str());
        Itemtextholen(d, 6, t);
        anzahlen.push_back(t.str());
        if (stufen.size() == 1) {
            // The mouse onto the chart's left edge: level 0.
            const Rect r = Itemrechteck(d, 9);
            GrafPtr alt = nullptr;
            GetPort(&alt);
            SetPortDialogPort(d);
            Point p{SInt16((r.top + r.bottom) / 2), r.left};
            LocalToGlobal(&p);
            SetPort(alt);
            pv::ui::driver::MoveMouse(p);
        } else if (stufen.size() == 2) {
            Popcontrolwertsetzen(d, 8, 2);  // green
        }
    });
    for (DialogItemIndex i : {8, 8, 1}) pv::ui::driver::AnswerNextModal(i);
    Histogrammanzeigen(b);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    ASSERT_EQ(anzahlen.size(), 3u);
    EXPECT_EQ(stufen[1], "0");
    EXPECT_EQ(anzahlen[1], "1") << "brightness";
    EXPECT_EQ(stufen[2], "0");
    EXPECT_EQ(anzahlen[2], "64") << "green";
    Freigeben(b);
}

}  // namespace
