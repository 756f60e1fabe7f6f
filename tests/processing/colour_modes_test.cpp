// Colour modes, grey into one channel and the grey floating selection, with
// ImageMagick judging the grey values; the colour-reduction, pattern,
// threshold and comparison dialogs driven through the headless dialogs.
#include "processing/ColourModes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "effects/DitheringDialogs.h"
#include "effects/ColourReduction.h"
#include "effects/Undo.h"
#include "foundation/Alerts.h"
#include "foundation/NewImage.h"
#include "foundation/Offscreen.h"
#include "foundation/dialog_test_support.h"
#include "foundation/file_sandbox.h"
#include "platform/corefoundation/CFString.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Navigation.h"
#include "platform/ui/ScreenDevices.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/DepthChange.h"
#include "processing/Dithering.h"
#include "raw_pixels.h"
#include "records/Globals.h"
#include "shell/MenuDispatch.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "processing/ColourMode.h"
#include "windows/NewImage.h"

namespace fs = std::filesystem;

namespace {

using pvtest::Rohwert;

// Integer arithmetic that truncates. The weights add up to 100, so a grey input keeps its value
// (255 gives 25500 / 100 = 255), while 0x336699 gives (1530 + 6018 + 1683) / 100 = 92.
int Grau(int r, int g, int b) { return (30 * r + 59 * g + 11 * b) / 100; }

// 0x00RRGGBB of a pixel as the record shows it.
UInt32 Farbe(const Bildrec* b, int x, int y) {
    // The raw value means something different at each depth: a packed colour at 32 and 16 bits, an
    // index at the others. The 32-bit case drops the top byte, so tests that care about that byte
    // compare Rohwert directly.
    const UInt32 v = Rohwert(b->Bildgworld, x, y);
    switch (PrvGetPixelDepth(b->Bildgworld)) {
        case 32: return v & 0xFFFFFF;
        case 16: {
            // Widens a 5-bit component to 8 bits by repeating its top bits at the bottom, so the
            // full range is reached: 31 becomes 248 | 7 = 255, 16 becomes 128 | 4 = 132 and 0
            // stays 0. Bit 15 of the pixel is ignored.
            auto acht = [](UInt32 c) { return (c << 3) | (c >> 2); };
            return acht(v >> 10 & 31) << 16 | acht(v >> 5 & 31) << 8 | acht(v & 31);
        }
        default: {
            // Looks the index up in the record's own palette, not in the colour table attached to
            // the pixels, so a conversion that leaves Bildpalette stale shows up as wrong colours.
            // Components are 16 bits wide; the high byte is taken.
            const RGBColor& c = b->Bildpalette[v];
            return UInt32(c.red >> 8) << 16 | UInt32(c.green >> 8) << 8 | UInt32(c.blue >> 8);
        }
    }
}
int Grau(UInt32 c) { return Grau(int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255)); }

// Gives each test fixed settings and an empty document list, and puts the global settings and
// palette back afterwards. A record has one of two owners: the document list, emptied by
// Schliessen, or bilder_, emptied through Weg.
class ColourModes : public pvtest::DialogEngineTest {
protected:
    // The settings are copied before the first one is changed, otherwise TearDown would restore
    // the test values. The tests rely on the values set here: they count undo levels with Undomode
    // 1 and expect the reduction settings to start at 0.
    void SetUp() override {
        DialogEngineTest::SetUp();
        pv::ui::RemoveAddedScreenDevices();
        saved_ = *G_origingParameterPtr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Undomode = 1;
        p.Opendisplaykind = 1;
        p.Showonlyonewindow = 0;
        p.Openaskforuntitled = 0;
        p.Editshowpicturetools = 0;
        p.Displayfixedtoolwindows = 0;
        p.Displayusecolormatching = 0;
        p.Openscalenonsquearepixels = 0;
        p.Scalepixelsasked = 1;
        p.Editditherduringcolordepthchange = 0;
        p.Editcalcualateoptimalcolors = 0;
        p.Editcolorsatbeginning = 0;
        p.Colorreductionreserveindex = 0;
        p.Editcolorreductionmethod = 0;
        std::copy(G_palettearr, G_palettearr + 256, palettearr_.begin());
        paletteanz_ = G_paletteanz;
        pv::alerts::AnswerAlertsWith(0);
        Schliessen();
    }
    // Documents are closed while the test settings are still in force; the settings and the
    // palette come back after that, and the base class is torn down last.
    void TearDown() override {
        Schliessen();
        for (Bildrec*& b : bilder_) Weg(b);
        *G_origingParameterPtr = saved_;
        std::copy(palettearr_.begin(), palettearr_.end(), G_palettearr);
        G_paletteanz = paletteanz_;
        DialogEngineTest::TearDown();
    }
    // Closes the documents behind the list head until none is left; the head itself stays. The
    // change mark is cleared first so that an edited image counts as unchanged when its window
    // goes.
    static void Schliessen() {
        while (G_anfbildptr && G_anfbildptr->Naechstes) {
            bool abgelehnt = false;
            G_anfbildptr->Naechstes->Bildveraendert = false;
            Fenster_loeschen(G_anfbildptr->Naechstes, abgelehnt);
            // A refused close would leave the same document at the front and the loop would never
            // end. The fatal assertion returns from this helper and so breaks it.
            ASSERT_FALSE(abgelehnt);
        }
    }
    // Frees what hangs on the record before the record itself, since the pointers are reached
    // through it: undo levels, then image, alpha channel and floating selection with their colour
    // tables. For records kept in bilder_; open documents go through Fenster_loeschen instead.
    static void Weg(Bildrec*& b) {
        if (!b) return;
        Undofreecomplete(b);
        PrvDisposeGWorld(&b->Bildgworld);
        PrvDisposeCTab(&b->Bildfarbtabelle);
        PrvDisposeGWorld(&b->Alphagworld);
        PrvDisposeCTab(&b->Alphafarbtabelle);
        PrvDisposeGWorld(&b->Markierungsgworld);
        Disposebildptr(b);
    }
    // Lists the open documents in list order without the head, and returns an empty vector if
    // there is no head. The pointers are borrowed and go stale once a document is closed.
    static std::vector<Bildrec*> Dokumente() {
        std::vector<Bildrec*> d;
        for (Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; b; b = b->Naechstes) d.push_back(b);
        return d;
    }

    // A record of w x h pixels (raw values from `wert`; 32-bit as 0x00RRGGBB)
    // whose palette has distinct colours (entry i: i, 37 i, 255 - i) unless
    // `grau`, then the grey ramp from black. With `dokument` it becomes an
    // open document, else the test keeps it.
    template <typename Wert>
    Bildrec* Neu(int w, int h, int tiefe, Wert wert, bool grau = false, bool dokument = false) {
        Bildrec* b = nullptr;
        Initbildptr(b);
        Initfuerneuesbild(b);
        b->Bildbreite = w;
        b->Bildhoehe = h;
        b->Bildtiefe = tiefe;
        // The number counts the kept records plus the open documents, so the first image of a test
        // is image0.png and later ones get other names as long as nothing is closed in between.
        b->Dateispec.name = Str63(("image" + std::to_string(bilder_.size() + Dokumente().size()) + ".png").c_str());
        // Must run before the pixel world is made, because that call is handed this palette. The
        // grey ramp always ends at 255: at 4 bits the step is 255 / 15 = 17, at 1 bit the two
        // entries are 0 and 255.
        if (tiefe <= 8) {
            const int n = 1 << tiefe;
            for (int i = 0; i < n; ++i) {
                const int v = i * 255 / (n - 1);
                b->Bildpalette[i] = grau ? pvtest::Rgb8(v, v, v) : pvtest::Rgb8(i, (i * 37) & 255, 255 - i);
            }
        }
        EXPECT_EQ(Prvnewgworldandctab(&b->Bildgworld, w, h, SInt16(tiefe), b->Bildpalette, &b->Bildfarbtabelle), 0);
        {
            // The lock is held for the writes alone; the block ends it before the record is handed
            // to other functions.
            pv::bridges::GWorldLock sperre(b->Bildgworld);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    pvtest::Zeilenwertsetzen(pvtest::Zeile(b->Bildgworld, y), tiefe, x, wert(x, y));
        }
        // Called once depth, palette and pixels are in place, so that the mode is set for the
        // finished image. ModeSwitches reads this mode as its starting point.
        Farbmodussetzen(b);
        if (dokument) {
            EXPECT_TRUE(Neuesbild(b, true, 0, false, false, 0, 0, kOeffnenmodusnormal, false, false));
        } else {
            // Just the records that did not become documents are kept here. A document in this
            // list as well would be freed twice in TearDown.
            bilder_.push_back(b);
        }
        return b;
    }
    // Row by row, so pixel (x, y) is at y * width + x; in a 2 x 2 image entry 1 is (1, 0) and
    // entry 2 is (0, 1). Comparing colours instead of raw values lets images of different depths
    // be compared.
    static std::vector<UInt32> Farben(const Bildrec* b) {
        std::vector<UInt32> f;
        for (int y = 0; y < b->Bildhoehe; ++y)
            for (int x = 0; x < b->Bildbreite; ++x) f.push_back(Farbe(b, x, y));
        return f;
    }
    fs::path Tmp(const std::string& name) const { return fs::path(sandbox_.Path("tmp")) / name; }

    pvtest::FileSandbox sandbox_;
    Parameterrec saved_{};
    std::array<RGBColor, 256> palettearr_{};
    SInt32 paletteanz_ = 256;
    std::vector<Bildrec*> bilder_;
};

// ---- Colour modes

TEST_F(ColourModes, ModeSwitches) {
    // A fixed seed gives the same pixels on every run, so a failure can be repeated.
    std::mt19937 rng(3868);
    auto zufall = [&](int tiefe) {
        std::vector<UInt32> v;
        // Masks the random number to what the depth can hold: 4 bits give 0 to 15. The minimum
        // with 15 keeps the top bit of 16-bit pixels clear, as that bit carries no colour. Twenty
        // values fill the 5 x 4 image.
        for (int i = 0; i < 20; ++i) v.push_back(tiefe == 32 ? UInt32(rng()) & 0xFFFFFF : UInt32(rng()) & ((1u << std::min(tiefe, 15)) - 1));
        return v;
    };
    struct Fall {
        int tiefe;
        bool grau;
        SInt32 modus;
        int tiefedanach;
        bool pixelgleich;   // the same colours afterwards
        // Expected Undoindex after the switch: 0 where the request leaves the image as it was, 1
        // where it is converted or gets a new mode.
        int undoebenen;
    };
    const Fall faelle[] = {
        {8, false, kFarbmodusindiziert, 8, true, 0},   // indexed stays
        {8, true, kFarbmodusindiziert, 8, true, 0},    // grey stays, keeps its mode
        {4, false, kFarbmodusrgb, 32, true, 1},
        {32, false, kFarbmoduscmyk, 32, true, 1},      // marked only
        {16, false, kFarbmodusgrau, 8, false, 1},
        {8, false, kFarbmodusbitmap, 1, false, 1},
        {32, false, kFarbmodusindiziert, 8, false, 1},
        {8, false, kFarbmodusgrau, 8, false, 1},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::to_string(f.tiefe) + " -> " + std::to_string(f.modus));
        const auto werte = zufall(f.tiefe);
        Bildrec* b = Neu(5, 4, f.tiefe, [&](int x, int y) { return werte[std::size_t(y * 5 + x)]; }, f.grau);
        const SInt32 modusvorher = b->Farbmodus;
        // Taken before the switch, because the record is converted in place and its old pixels are
        // then gone from it.
        const auto vorher = Farben(b);
        EXPECT_TRUE(Moduswechselausfuehren(b, f.modus, 0));
        EXPECT_EQ(b->Bildtiefe, f.tiefedanach);
        EXPECT_EQ(PrvGetPixelDepth(b->Bildgworld), f.tiefedanach);
        // Asking for indexed mode on an image that already has a palette keeps the mode it had, so
        // a grey image stays grey. The 32-bit image does take the requested mode.
        EXPECT_EQ(b->Farbmodus, f.modus == kFarbmodusindiziert && f.tiefe <= 8 ? modusvorher : f.modus);
        if (f.pixelgleich) EXPECT_EQ(Farben(b), vorher);
        EXPECT_EQ(b->Undoindex, f.undoebenen);
        if (f.modus == kFarbmodusgrau) {
            // Grey: every pixel shows the grey value of its colour.
            const auto nachher = Farben(b);
            // Multiplying by 0x010101 copies the grey level into all three components: 92 (0x5C)
            // becomes 0x5C5C5C.
            for (std::size_t i = 0; i < vorher.size(); ++i)
                EXPECT_EQ(nachher[i], UInt32(Grau(vorher[i])) * 0x010101u) << i;
        }
    }
    // RGB of a 32-bit image only changes the mode; an unknown mode nothing.
    Bildrec* b = Neu(2, 2, 32, [](int x, int) { return UInt32(x * 0x123456); });
    // Set by hand so that the RGB request has something to change. The pixels already have 32
    // bits, so no undo level is expected.
    b->Farbmodus = kFarbmoduscmyk;
    EXPECT_TRUE(Moduswechselausfuehren(b, kFarbmodusrgb, 0));
    EXPECT_EQ(b->Farbmodus, kFarbmodusrgb);
    EXPECT_EQ(b->Undoindex, 0);
    EXPECT_FALSE(Moduswechselausfuehren(b, 7, 0));
    EXPECT_EQ(b->Farbmodus, kFarbmodusrgb);
    // The alpha channel is flattened for the grey mode, kept for RGB.
    Bildrec* a = Neu(2, 2, 8, [](int x, int) { return UInt32(x); });
    ASSERT_EQ(PrvNewGWorld(&a->Alphagworld, 2, 2, 1, nullptr), 0);
    EXPECT_TRUE(Moduswechselausfuehren(a, kFarbmodusrgb, 0));
    EXPECT_EQ(a->Bildtiefe, 32);
    Bildrec* c = Neu(2, 2, 32, [](int x, int) { return UInt32(x * 0x404040); });
    ASSERT_EQ(PrvNewGWorld(&c->Alphagworld, 2, 2, 8, nullptr), 0);
    // Pixel (1, 1) is entry 3 of the colour list. Its own colour is 0x404040, so a white result
    // can come from the background alone.
    pvtest::Rohwertsetzen(c->Alphagworld, 1, 1, 255);  // this pixel transparent
    c->Hintergrundfarbe = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    EXPECT_TRUE(Moduswechselausfuehren(c, kFarbmodusgrau, 1));
    EXPECT_EQ(c->Alphagworld, nullptr);
    EXPECT_EQ(c->Bildtiefe, 8);
    // The transparent pixel took the white background before the greys.
    const auto grau = Farben(c);
    // Fatal, because the lines below index into the vector.
    ASSERT_EQ(grau.size(), 4u);
    EXPECT_EQ(grau[3], 0xFFFFFFu);
    EXPECT_EQ(grau[2], UInt32(Grau(0)) * 0x010101u);
    EXPECT_EQ(grau[1], UInt32(Grau(0x404040)) * 0x010101u);
    EXPECT_EQ(c->Undoindex, 0) << "the batch saves no undo level";
}

// ---- Grey into one channel

TEST_F(ColourModes, GreyIntoOneChannel) {
    std::mt19937 rng(707);
    for (int tiefe : {1, 2, 4, 8, 16, 32}) {
        for (SInt16 kanal : {0, 1, 2}) {
            SCOPED_TRACE(std::to_string(tiefe) + " " + std::to_string(kanal));
            std::vector<UInt32> werte;
            for (int i = 0; i < 12; ++i)
                werte.push_back(tiefe == 32 ? UInt32(rng()) & 0xFFFFFF : UInt32(rng()) & ((1u << std::min(tiefe, 15)) - 1));
            Bildrec* b = Neu(4, 3, tiefe, [&](int x, int y) { return werte[std::size_t(y * 4 + x)]; });
            const auto vorher = Farben(b);
            Graustufennachrgb(b, kanal, true, 0);
            ASSERT_EQ(b->Bildtiefe, 32);
            EXPECT_EQ(b->Undoindex, 1);
            for (int i = 0; i < 12; ++i) {
                const UInt32 v = Rohwert(b->Bildgworld, i % 4, i / 4);
                // Channel 0 shifts the grey by 16 (red), 1 by 8 (green) and 2 by 0 (blue). The
                // whole 32-bit word is compared, so the two other channels and the top byte must
                // be 0.
                ASSERT_EQ(v, UInt32(Grau(vorher[std::size_t(i)])) << (16 - 8 * kanal)) << i;  // byte 0 too
            }
            // One undo level brings the image back.
            Aktbildundo(b);
            EXPECT_EQ(b->Bildtiefe, tiefe);
            EXPECT_EQ(Farben(b), vorher);
        }
    }
    // White into green: alpha 0, red 0, green 255, blue 0.
    Bildrec* w = Neu(1, 1, 32, [](int, int) { return 0xFFFFFFu; });
    Graustufennachrgb(w, 1, false, 1);
    EXPECT_EQ(Rohwert(w->Bildgworld, 0, 0), 0x0000FF00u);
    EXPECT_EQ(w->Undoindex, 0);
}

TEST_F(ColourModes, GreyValuesAgreeWithImageMagick) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    std::mt19937 rng(601);
    const int w = 32, h = 16;
    std::vector<UInt32> werte;
    for (int i = 0; i < w * h; ++i) werte.push_back(UInt32(rng()) & 0xFFFFFF);
    {
        // The surrounding block closes the stream, so the file is completely written before
        // ImageMagick reads it. Binary mode keeps bytes equal to a newline from being altered on
        // some platforms.
        std::ofstream out(Tmp("c.ppm"), std::ios::binary);
        out << "P6\n" << w << ' ' << h << "\n255\n";
        // Each cast keeps the low 8 bits of the shifted value, which yields red, green and blue in
        // the order the format wants.
        for (UInt32 v : werte) out << char(v >> 16) << char(v >> 8) << char(v);
    }
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, Tmp("c.ppm").string(), "-grayscale", "Rec601Luma", "-depth",
                                    "8", "gray:" + Tmp("g.raw").string()}));
    const std::vector<UInt8> ihre = pvtool::Lesen(Tmp("g.raw"));
    // The gray: output has no header, one byte per pixel, so 32 x 16 pixels must give 512 bytes. A
    // wrong size would make the indexing below meaningless.
    ASSERT_EQ(ihre.size(), std::size_t(w * h));
    // ImageMagick weighs 0.298839, 0.586811 and 0.114350 and rounds; ours are
    // 0.30, 0.59 and 0.11, truncated: at most 2 levels apart.
    Bildrec* kanal = Neu(w, h, 32, [&](int x, int y) { return werte[std::size_t(y * w + x)]; });
    Graustufennachrgb(kanal, 2, false, 1);
    Bildrec* modus = Neu(w, h, 32, [&](int x, int y) { return werte[std::size_t(y * w + x)]; });
    ASSERT_TRUE(Moduswechselausfuehren(modus, kFarbmodusgrau, 1));
    for (int i = 0; i < w * h; ++i) {
        // Channel 2 puts the grey into the low byte. Pure blue shows the gap: 11 * 255 / 100 gives
        // 28 here, while 0.114350 * 255 = 29.16 rounds to 29.
        EXPECT_NEAR(int(Rohwert(kanal->Bildgworld, i % w, i / w) & 255), ihre[std::size_t(i)], 2) << i;
        // The grey image has 8 bits, so its raw value is an index and the level has to be read
        // through the palette.
        EXPECT_NEAR(int(Farbe(modus, i % w, i / w) & 255), ihre[std::size_t(i)], 2) << i;
    }
}

TEST_F(ColourModes, FloatingSelectionBecomesGrey) {
    Bildrec* b = Neu(3, 2, 32, [](int, int) { return 0x336699u; });
    ASSERT_EQ(PrvNewGWorld(&b->Markierungsgworld, 2, 1, 32, nullptr), 0);
    // The top bytes 0x80 and 0x12 must survive while the colour turns grey: red gives 7650 / 100 =
    // 76 and so 0x804C4C4C, the second pixel gives 16442 / 100 = 164 and so 0x12A4A4A4.
    pvtest::Rohwertsetzen(b->Markierungsgworld, 0, 0, 0x80FF0000u);
    pvtest::Rohwertsetzen(b->Markierungsgworld, 1, 0, 0x1200FF7Fu);
    Selectionintograyscale(b);
    EXPECT_EQ(Rohwert(b->Markierungsgworld, 0, 0), 0x80000000u | UInt32(Grau(255, 0, 0)) * 0x010101u);
    EXPECT_EQ(Rohwert(b->Markierungsgworld, 1, 0), 0x12000000u | UInt32(Grau(0, 255, 127)) * 0x010101u);
    EXPECT_EQ(Rohwert(b->Bildgworld, 0, 0), 0x336699u) << "the image under it stays";
    EXPECT_EQ(b->Undoindex, 1);
    // Without a floating selection: the undo level and the change mark only.
    Bildrec* c = Neu(2, 2, 32, [](int, int) { return 0x336699u; });
    Selectionintograyscale(c);
    EXPECT_EQ(c->Undoindex, 1);
    EXPECT_TRUE(c->Bildveraendert);
    EXPECT_EQ(Rohwert(c->Bildgworld, 1, 1), 0x336699u);
}

// ---- Dialogs of the program's own resources

TEST_F(ColourModes, ColourReductionDialog) {
    Parameterrec& p = *G_origingParameterPtr;
    std::mt19937 rng(2201);
    std::vector<UInt32> werte;
    for (int i = 0; i < 48; ++i) werte.push_back(UInt32(rng()) & 0xFFFFFF);
    Bildrec* b = Neu(8, 6, 32, [&](int x, int y) { return werte[std::size_t(y * 8 + x)]; }, false, true);
    const auto vorher = Farben(b);

    // Cancel after choices: nothing stored, nothing converted.
    for (DialogItemIndex i : {9, 6, 19, 2}) pv::ui::driver::AnswerNextModal(i);
    Farbreduktionsparameter(b);
    EXPECT_EQ(b->Bildtiefe, 32);
    EXPECT_EQ(Farben(b), vorher);
    EXPECT_EQ(p.Editcalcualateoptimalcolors, 0);
    EXPECT_EQ(p.Editditherduringcolordepthchange, 0);
    EXPECT_EQ(p.Editcolorreductionmethod, 0);
    EXPECT_EQ(b->Undoindex, 0);

    // OK stores the settings only; a reserve button that is disabled (not
    // the optimal palette) is still stored.
    p.Colorreductionreserveindex = 2;
    for (DialogItemIndex i : {9, 18, 14, 1}) pv::ui::driver::AnswerNextModal(i);
    Farbreduktionsparameter(b);
    EXPECT_EQ(b->Bildtiefe, 32);
    EXPECT_EQ(p.Editcalcualateoptimalcolors, 1);
    EXPECT_EQ(p.Editcolorreductionmethod, 1);
    EXPECT_EQ(p.Editcolorsatbeginning, 1);
    EXPECT_EQ(p.Colorreductionreserveindex, 2);
    EXPECT_EQ(b->Undoindex, 0);

    // Convert with the custom palette: 8 bits, each pixel its nearest entry,
    // one undo level that brings the image back.
    for (int i = 0; i < 256; ++i) G_palettearr[i] = pvtest::Rgb8(i, 255 - i, (i * 7) & 255);
    for (DialogItemIndex i : {10, 15}) pv::ui::driver::AnswerNextModal(i);
    Farbreduktionsparameter(b);
    EXPECT_EQ(b->Bildtiefe, 8);
    EXPECT_EQ(p.Editcalcualateoptimalcolors, 2);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(b->Bildpalette[i].red, G_palettearr[i].red) << i;
    EXPECT_EQ(b->Undoindex, 1);
    // Also sets up the next step, which again needs a 32-bit image to convert.
    Aktbildundo(b);
    EXPECT_EQ(b->Bildtiefe, 32);
    EXPECT_EQ(Farben(b), vorher);

    // A loaded palette of 16 colours converts to 4 bits.
    std::vector<UInt8> datei;
    // Three bytes per colour and no header: 48 bytes make 16 colours, which fit into 4 bits. Entry
    // 5 has red 5 * 17 = 85, the value checked at the end.
    for (int i = 0; i < 16; ++i) datei.insert(datei.end(), {UInt8(i * 17), UInt8(255 - i * 17), UInt8(i * 5)});
    pvtool::Schreiben(Tmp("sixteen.pal"), datei);
    pv::ui::driver::AnswerNextFileDialog(Tmp("sixteen.pal").c_str());
    for (DialogItemIndex i : {7, 15}) pv::ui::driver::AnswerNextModal(i);
    Farbreduktionsparameter(b);
    EXPECT_EQ(G_paletteanz, 16);
    EXPECT_EQ(p.Editcalcualateoptimalcolors, 2);
    EXPECT_EQ(b->Bildtiefe, 4);
    EXPECT_EQ(b->Bildpalette[5].red >> 8, 85);
}

// Only the Load Palette button opens the file dialog: OK with a file
// answer waiting stores the chosen palette kind and loads nothing; the
// button then loads the file and chooses the own palette.
TEST_F(ColourModes, ColourReductionLoadsAPaletteOnlyFromItsButton) {
    Parameterrec& p = *G_origingParameterPtr;
    Bildrec* b = Neu(4, 2, 32, [](int x, int) { return UInt32(x) * 0x403020u; });
    std::vector<UInt8> datei;
    for (int i = 0; i < 5; ++i) datei.insert(datei.end(), {UInt8(i * 50), UInt8(200 - i * 40), UInt8(i)});
    pvtool::Schreiben(Tmp("five.pal"), datei);
    const SInt32 anzahlvorher = G_paletteanz;
    std::vector<RGBColor> vorher(G_palettearr, G_palettearr + 256);
    // A count other than the file's 5, so that an unwanted load in the first run would be noticed.
    G_paletteanz = 256;
    // This answer stays queued through the first run, where no file dialog opens, and is used up
    // by item 7 in the second.
    pv::ui::driver::AnswerNextFileDialog(Tmp("five.pal").c_str());
    for (DialogItemIndex i : {9, 1}) pv::ui::driver::AnswerNextModal(i);
    Farbreduktionsparameter(b);
    EXPECT_EQ(p.Editcalcualateoptimalcolors, 1);
    EXPECT_EQ(G_paletteanz, 256);
    for (DialogItemIndex i : {7, 1}) pv::ui::driver::AnswerNextModal(i);
    Farbreduktionsparameter(b);
    EXPECT_EQ(p.Editcalcualateoptimalcolors, 2);
    ASSERT_EQ(G_paletteanz, 5);
    EXPECT_EQ(G_palettearr[4].red >> 8, 200);
    EXPECT_EQ(G_palettearr[4].green >> 8, 40);
    EXPECT_EQ(b->Bildtiefe, 32);
    G_paletteanz = anzahlvorher;
    std::copy(vorher.begin(), vorher.end(), G_palettearr);
}

TEST_F(ColourModes, PatternThresholdAndCompareDialogs) {
    Parameterrec& p = *G_origingParameterPtr;
    Bildrec* b = Neu(4, 2, 8, [](int x, int) { return UInt32(x * 80); }, true, true);
    // Pattern dither: diagonal fill, 3 x 3 cells (popup item 2).
    p.Dithermatrixkind = 1;
    p.Dithermatrixsize = 2;
    for (DialogItemIndex i : {4, 1}) pv::ui::driver::AnswerNextModal(i);
    Ditherndialog(b);
    EXPECT_EQ(p.Dithermatrixkind, 2);
    auto docs = Dokumente();
    ASSERT_EQ(docs.size(), 2u);
    // Picks the new document without relying on where it was put in the list. Cells of 3 x 3 turn
    // 4 x 2 pixels into 12 x 6.
    Bildrec* muster = docs[0] == b ? docs[1] : docs[0];
    EXPECT_EQ(muster->Bildbreite, 12);
    EXPECT_EQ(muster->Bildhoehe, 6);
    EXPECT_EQ(muster->Formatname.str(), "3x3 Pattern Dither");
    // Cancel does nothing.
    pv::ui::driver::AnswerNextModal(2);
    Ditherndialog(b);
    EXPECT_EQ(Dokumente().size(), 2u);

    // Comparison of the two first images (different sizes): refused with
    // the alert; the factor typed is clamped and stored. The buttons carry
    // each image's whole name, size and depth: a name too long for an FSSpec
    // name is shown whole, not as the stand-in the FSSpec name holds.
    const std::string ganz = "\xC3\x96lbilder vom Hafen im Abendlicht, Sommer 2026.png";
    const std::u16string u = pv::text::Utf8ToUtf16(ganz);
    b->Dateispec.name = Str63("\x85lbilder vom Hafen im#1A.png");
    b->Unicodename = HFSUniStr255{};
    // The length counts UTF-16 units, not the bytes of the UTF-8 string, in which the first letter
    // takes two.
    b->Unicodename.length = UInt16(u.size());
    std::copy(u.begin(), u.end(), b->Unicodename.unicode);
    b->Unicodenamevorhanden = 1;
    std::vector<std::string> titel;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        for (DialogItemIndex i = 1; i <= CountDITL(d); ++i) {
            ControlRef c = nullptr;
            CFStringRef t = nullptr;
            // Items that are not controls or have no title are skipped; the title received from a
            // Copy function belongs to the caller and is released below.
            if (GetDialogItemAsControl(d, SInt16(i), &c) != noErr || !c || CopyControlTitleAsCFString(c, &t) != noErr ||
                !t)
                continue;
            char puffer[1024] = {};
            if (CFStringGetCString(t, puffer, sizeof puffer, kCFStringEncodingUTF8)) titel.emplace_back(puffer);
            CFRelease(t);
        }
    });
    pv::ui::driver::TypeText("50");
    pv::ui::driver::AnswerNextModal(1);
    Vergleichen();
    // The observer holds a reference to titel and would go on adding the titles of later dialogs,
    // so it is removed before the count.
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    // Two hits, because each image has one button in each of the two columns.
    EXPECT_EQ(std::count(titel.begin(), titel.end(), ganz + " (4x2, 8)"), 2) << ::testing::PrintToString(titel);
    // The factor is a 16.16 fixed-point number: the typed 50 is limited to 10, stored as 10 *
    // 65536.
    EXPECT_EQ(p.Editcomparefactor, 10 << 16);
    EXPECT_EQ(Dokumente().size(), 2u);
    // Find > Compare Images opens the same dialog (Cancel here).
    testing::internal::CaptureStderr();
    pv::ui::driver::AnswerNextModal(2);
    Menuebehandlung(197, 2, 0, false);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Dokumente().size(), 2u);
    EXPECT_EQ(log.find("not available"), std::string::npos) << log;
    // The same image in both columns: an all-black difference.
    const auto liste = Dokumente();
    const int index = int(std::find(liste.begin(), liste.end(), b) - liste.begin());
    pv::ui::driver::TypeText("0");
    // The buttons run in pairs per image from item 7: the image at index 0 has 7 and 8, the one at
    // index 1 has 9 and 10. Item 1 then confirms.
    for (DialogItemIndex i : {DialogItemIndex(7 + 2 * index), DialogItemIndex(8 + 2 * index), DialogItemIndex(1)})
        pv::ui::driver::AnswerNextModal(i);
    Vergleichen();
    // The typed 0 is raised to the lower limit 0.1, which is 6553.6 in fixed point and rounds to
    // 6554.
    EXPECT_EQ(p.Editcomparefactor, Fixed(std::lround(0.1 * 65536)));
    ASSERT_EQ(Dokumente().size(), 3u);
    for (Bildrec* d : Dokumente()) {
        if (d->Dateispec.name.str().find("(Difference)") == std::string::npos) continue;
        for (int x = 0; x < 4; ++x) EXPECT_EQ(Rohwert(d->Bildgworld, x, 1), 255u) << "no difference is black";
    }

    // Threshold: 100 typed; the image becomes 1 bit deep with one undo level.
    pv::ui::driver::TypeText("100");
    pv::ui::driver::AnswerNextModal(1);
    Swstich(b);
    EXPECT_EQ(p.Blackandwhitethreshold, 100);
    EXPECT_EQ(b->Bildtiefe, 1);
    EXPECT_EQ(b->Undoindex, 1);
    // The grey ramp at 8 bits makes each index its own level, so the columns are 0, 80, 160 and
    // 240. The first two lie below 100 and become 1, the others 0.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Rohwert(b->Bildgworld, x, 0), x * 80 < 100 ? 1u : 0u) << x;
    Aktbildundo(b);
    EXPECT_EQ(b->Bildtiefe, 8);
    // Cancel leaves it.
    pv::ui::driver::TypeText("200");
    pv::ui::driver::AnswerNextModal(2);
    Swstich(b);
    EXPECT_EQ(b->Bildtiefe, 8);
    EXPECT_EQ(p.Blackandwhitethreshold, 100);
}

}  // namespace
