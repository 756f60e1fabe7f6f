// The red-eye, glass-block and grid commands on open documents, their
// dialogs answered by typed values: what each does to the pixels, the
// settings they store (clamped), the undo level each leaves and the
// alerts that refuse an image or find no red eye.
#include <gtest/gtest.h>

#include <vector>

#include "../processing/raw_pixels.h"
#include "effects/RedEyeGlassGrid.h"
#include "effects/Undo.h"
#include "foundation/Alerts.h"
#include "foundation/NewImage.h"
#include "records/LoadOptions.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "records/Globals.h"
#include "support/open_documents.h"
#include "support/settings_state.h"
#include "tools/Selection.h"
#include "windows/NewImage.h"

namespace {

using pvtest::Rohwert;
using pvtest::Rohwertsetzen;

class RedEyeGlassGrid : public pvtest::Dokumenttest {
    pvtest::KeptSettings keptSettings_;

protected:
    // An open document whose pixel (x, y) is `farbe(x, y)`.
    template <typename Farbe>
    static Bildrec* Dokument(SInt32 w, SInt32 h, SInt16 tiefe, Farbe farbe) {
        Bildrec* b = pvtest::Dokumentdatensatz(tiefe, w, h, "eyes.png");
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) Rohwertsetzen(b->Bildgworld, x, y, farbe(x, y));
        EXPECT_TRUE(Neuesbild(b, true, 100, false, false, 0, 0, kOeffnenmodusnormal, false, false));
        return b;
    }
    static std::vector<UInt32> Pixel(Bildrec* b) {
        std::vector<UInt32> v;
        for (SInt32 y = 0; y < b->Bildhoehe; ++y)
            for (SInt32 x = 0; x < b->Bildbreite; ++x) v.push_back(Rohwert(b->Bildgworld, x, y) & 0xFFFFFF);
        return v;
    }
    static void Auswahl(Bildrec* b, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) {
        Quadratischemarkierung(b, left, top, right, bottom, false);
    }
};

// Spacing 1 is stored as 2 and pen width 0 as 1: lines on every even row
// and column; spacing 2 with pen width 2 covers the image. Each drawing
// leaves one undo level that gives the pixels back.
TEST_F(RedEyeGlassGrid, GridLinesAndTheirClampedSettings) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Displayoverlaygridcolor = RGBColor{0xFFFF, 0, 0};
    Bildrec* b = Dokument(7, 5, 32, [](SInt32, SInt32) { return 0x00FF00u; });
    const auto vorher = Pixel(b);
    pv::ui::driver::TypeText("1\t0");
    pv::ui::driver::AnswerNextModal(1);
    Overlaygrid(b);
    EXPECT_EQ(p.Displayoverlaygridwidth, 2);
    EXPECT_EQ(p.Displayoverlaygridpenwidth, 1);
    for (SInt32 y = 0; y < 5; ++y)
        for (SInt32 x = 0; x < 7; ++x)
            EXPECT_EQ(Rohwert(b->Bildgworld, x, y) & 0xFFFFFF, (x % 2 == 0 || y % 2 == 0) ? 0xFF0000u : 0x00FF00u)
                << x << "," << y;
    EXPECT_EQ(b->Undoanzahl, 1);
    Aktbildundo(b);
    EXPECT_EQ(Pixel(b), vorher);

    pv::ui::driver::TypeText("2\t2");
    pv::ui::driver::AnswerNextModal(1);
    Overlaygrid(b);
    EXPECT_EQ(Pixel(b), std::vector<UInt32>(35, 0xFF0000u));

    // Cancel draws nothing and saves no level.
    const auto gitter = Pixel(b);
    const SInt32 ebenen = b->Undoindex;
    p.Displayoverlaygridcolor = RGBColor{0, 0, 0xFFFF};
    pv::ui::driver::AnswerNextModal(2);
    Overlaygrid(b);
    EXPECT_EQ(Pixel(b), gitter);
    EXPECT_EQ(b->Undoindex, ebenen);
}

// Vertical strips of 10 on 25 columns: columns 0-9 and 10-19 mirrored,
// 20-24 as they were; horizontal strips mirror whole rows. Widths below 5
// are stored as 5.
TEST_F(RedEyeGlassGrid, GlassBlocksMirrorWholeStrips) {
    Parameterrec& p = *G_origingParameterPtr;
    auto farbe = [](SInt32 x, SInt32 y) { return UInt32(x * 10 + y); };
    Bildrec* b = Dokument(25, 12, 32, farbe);
    p.Editglassblockskind = 1;
    pv::ui::driver::TypeText("10");
    pv::ui::driver::AnswerNextModal(1);
    Glassblocks(b);
    EXPECT_EQ(p.Editglassblockswidth, 10);
    for (SInt32 y = 0; y < 12; ++y)
        for (SInt32 x = 0; x < 25; ++x) {
            const SInt32 von = x < 20 ? (x / 10) * 10 + 9 - x % 10 : x;
            EXPECT_EQ(Rohwert(b->Bildgworld, x, y) & 0xFFFFFF, farbe(von, y)) << x << "," << y;
        }
    EXPECT_EQ(b->Undoanzahl, 1);
    EXPECT_EQ(b->Undoebenen[0].undotextnr, 56);
    Aktbildundo(b);

    // Horizontal strips (the other radio button), typed width 2 stored as 5:
    // rows 0-4 and 5-9 mirrored, rows 10 and 11 stay.
    pv::ui::driver::TypeText("2");
    pv::ui::driver::AnswerNextModal(4);
    pv::ui::driver::AnswerNextModal(1);
    Glassblocks(b);
    EXPECT_EQ(p.Editglassblockskind, 0);
    EXPECT_EQ(p.Editglassblockswidth, 5);
    for (SInt32 y = 0; y < 12; ++y) {
        const SInt32 von = y < 10 ? (y / 5) * 5 + 4 - y % 5 : y;
        EXPECT_EQ(Rohwert(b->Bildgworld, 3, y) & 0xFFFFFF, farbe(3, von)) << y;
    }
}

// Red pixels inside the selection take the replacement colour scaled by
// their brightness; the rectangle comes back in image coordinates and undo
// gives the pixels back. A selection without red, an image without a
// selection and one not 32 bits deep are refused with their alerts, the
// image and its undo levels as they were.
TEST_F(RedEyeGlassGrid, RedEyeRepaintsOnlyRedPixelsOfTheSelection) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Editredeyedetectionlevel = 30;
    p.Editredeyedarkenlevel = 25;
    p.Editredeyereplacecolor = RGBColor{106 * 257, 106 * 257, 106 * 257};
    // Red (200, 60, 60) at columns 3 and 4 of rows 2 and 3, grey elsewhere;
    // the same red at column 9 lies outside the selection.
    auto farbe = [](SInt32 x, SInt32 y) {
        return ((x == 3 || x == 4 || x == 9) && (y == 2 || y == 3)) ? 0xC83C3Cu : 0x787878u;
    };
    Bildrec* b = Dokument(12, 6, 32, farbe);
    const auto vorher = Pixel(b);
    Auswahl(b, 2, 1, 7, 5);
    Rect bereich{};
    ASSERT_TRUE(Removeredeye(b, bereich));
    EXPECT_EQ(bereich.left, 3);
    EXPECT_EQ(bereich.top, 2);
    EXPECT_EQ(bereich.right, 5);
    EXPECT_EQ(bereich.bottom, 4);
    // All red pixels have Y = 10,200: k = 1.4 x 75 / 102 and each channel
    // becomes [106 x 10,200 x k] div 25,500 = 43.
    const auto nachher = Pixel(b);
    ASSERT_EQ(nachher.size(), vorher.size());
    for (SInt32 y = 0; y < 6; ++y)
        for (SInt32 x = 0; x < 12; ++x) {
            const std::size_t i = std::size_t(y * 12 + x);
            if ((x == 3 || x == 4) && (y == 2 || y == 3))
                EXPECT_EQ(nachher[i], 0x2B2B2Bu) << x << "," << y;
            else
                EXPECT_EQ(nachher[i], vorher[i]) << x << "," << y;
        }
    EXPECT_EQ(b->Undoebenen[b->Undoindex - 1].undotextnr, 35);
    const SInt32 ebenen = b->Undoindex;

    // Nothing red left in the selection: alert 147, no new level.
    Rect leer{};
    EXPECT_FALSE(Removeredeye(b, leer));
    EXPECT_EQ(pv::alerts::LastReport().message, 147);
    EXPECT_EQ(b->Undoindex, ebenen);
    EXPECT_EQ(Pixel(b), nachher);

    Aktbildundo(b);
    EXPECT_EQ(Pixel(b), vorher);

    Bildrec* ohne = Dokument(4, 4, 32, farbe);
    EXPECT_FALSE(Removeredeye(ohne, leer));
    EXPECT_EQ(pv::alerts::LastReport().message, 149);
    Bildrec* grau = Dokument(4, 4, 8, [](SInt32, SInt32) { return 3u; });
    Auswahl(grau, 0, 0, 4, 4);
    EXPECT_FALSE(Removeredeye(grau, leer));
    EXPECT_EQ(pv::alerts::LastReport().message, 148);
    EXPECT_EQ(grau->Undoanzahl, 0);
}

}  // namespace
