/*
 * Checks margins, canvas changes and centred crops pixel by pixel against a plain reference model,
 * then the unit arithmetic and the dialogs that lead to them. A test fills a Raster with random
 * pixels, loads it into the image record of a Testbild, runs the command on that record and reads
 * the result back as a Raster. The expected picture comes from Mitraendern, which recomputes the
 * shift one pixel at a time without using the code under test. Settings live in the global
 * parameter record, so the fixtures save what they change in SetUp and put it back in TearDown.
 * The dialog tests queue keystrokes and answers first and only then call the command, which
 * consumes them.
 */
#include "effects/Margins.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "effects/Scaling.h"
#include "effects/Undo.h"
#include "foundation/dialog_test_support.h"
#include "foundation/file_sandbox.h"
#include "../processing/raw_pixels.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "slideshow/FilmFrames.h"
#include "records/Bildrec.h"
#include "support/settings_state.h"

namespace {

// ---- Pixels, read and written independently of the code under test.

UInt32 Lesen(const UInt8* row, int depth, int x) { return pvtest::Zeilenwert(row, depth, x); }
void Schreiben(UInt8* row, int depth, int x, UInt32 v) { pvtest::Zeilenwertsetzen(row, depth, x, v); }

// A picture in ordinary memory, stored row by row: in a raster 7 wide, at(2, 1) is px[9]. There is
// no range check, so callers keep x and y inside. The defaulted comparison covers w and h as well
// as the pixels, so two pictures with the same values in another shape differ.
struct Raster {
    int w = 0, h = 0;
    std::vector<UInt32> px;
    UInt32 at(int x, int y) const { return px[std::size_t(y) * std::size_t(w) + std::size_t(x)]; }
    bool operator==(const Raster&) const = default;
};

// Reads a whole GWorld into a Raster. Rows are found through the world's own row bytes, because a
// row may be longer in memory than its pixels need.
Raster Auslesen(GWorldPtr gw) {
    Raster r;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    r.w = w, r.h = h;
    const int depth = PrvGetPixelDepth(gw);
    // The lock is taken before the base address is fetched and lasts until the function returns,
    // so the address stays valid for the whole loop.
    pv::bridges::GWorldLock lock(gw);
    const auto* base = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) r.px.push_back(Lesen(base + std::size_t(y) * PrvGetRowBytes(gw), depth, x));
    return r;
}

// The counterpart of Auslesen. The loop runs over the size of the raster and not that of the
// world, so the world must be at least as large as r.
void Einschreiben(GWorldPtr gw, const Raster& r) {
    const int depth = PrvGetPixelDepth(gw);
    pv::bridges::GWorldLock lock(gw);
    auto* base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) Schreiben(base + std::size_t(y) * PrvGetRowBytes(gw), depth, x, r.at(x, y));
}

// The background colour of the tests; in the palettes of the indexed depths
// it is entry Hintergrundindex (entry 0 stays white).
constexpr RGBColor kHintergrund{0x1212, 0x5656, 0x9A9A};
constexpr int kHintergrundindex = 7;

// The entry has to exist at the given depth: 1 bit has only entries 0 and 1 and 2 bits end at 3,
// so entry 7 can be used from 4 bits on. Entry 0 is avoided throughout because Palette makes it
// white.
int Hintergrundindex(int depth) { return depth == 1 ? 1 : depth == 2 ? 2 : kHintergrundindex; }

// The pixel value the background colour gives at each depth.
UInt32 Hintergrundwert(int depth) {
    switch (depth) {
        // Five bits per component: 0x12, 0x56 and 0x9A shift down to 2, 10 and 19, which gives
        // 2048 + 320 + 19 = 2387, or 0x0953.
        case 16: return (0x12u >> 3) << 10 | (0x56u >> 3) << 5 | (0x9Au >> 3);
        case 32: return 0x0012569A;  // byte 0 cleared
        default: return UInt32(Hintergrundindex(depth));
    }
}

// An indexed palette whose entries differ, with the background colour at its
// entry.
void Palette(int depth, RGBColor* palette) {
    // Red climbs and green falls over the whole range, so a pixel with the wrong index also has
    // another colour. At 4 bits the step is 17 * 257 = 0x1111, and entry 3 becomes red 0x3333,
    // green 0xCCCC, blue 0x3333.
    const int n = 1 << std::min(depth, 8);
    for (int i = 0; i < n; ++i) {
        const UInt16 v = UInt16((i * 255 / std::max(n - 1, 1)) * 257);
        palette[i] = RGBColor{v, UInt16(0xFFFF - v), UInt16(i % 2 ? 0x3333 : 0xCCCC)};
    }
    // The two fixed entries are written after the ramp, which would otherwise overwrite them.
    palette[0] = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    if (depth <= 8) palette[Hintergrundindex(depth)] = kHintergrund;
}

// Owns an image record with everything a test hangs on it. Tests add the alpha channel and the
// film frames directly to the record, and the destructor releases them. Copying is deleted because
// two owners would dispose of the same worlds.
struct Testbild {
    Bildrec* b = nullptr;
    Testbild(const Raster& pixel, int depth) {
        Initbildptr(b);
        b->Bildbreite = pixel.w;
        b->Bildhoehe = pixel.h;
        b->Bildtiefe = depth;
        b->Aufloesungx = 72;
        b->Aufloesungy = 72;
        // Starts away from 1.0, so that a zoom reset can be told from a zoom left alone.
        b->Zoomfaktorx = b->Zoomfaktory = 2.0;
        b->Hintergrundfarbe = kHintergrund;
        b->Filmtyp = FourCC("    ");
        // The colour table has to exist before the GWorld is made, since PrvNewGWorld receives it
        // for the indexed depths.
        if (depth <= 8) {
            Palette(depth, b->Bildpalette);
            EXPECT_EQ(PrvNewCTab(b->Bildpalette, &b->Bildfarbtabelle, SInt16(depth)), 0);
        }
        EXPECT_EQ(PrvNewGWorld(&b->Bildgworld, pixel.w, pixel.h, SInt16(depth), b->Bildfarbtabelle), 0);
        Einschreiben(b->Bildgworld, pixel);
    }
    ~Testbild() {
        PrvDisposeGWorld(&b->Bildgworld);
        PrvDisposeCTab(&b->Bildfarbtabelle);
        PrvDisposeGWorld(&b->Alphagworld);
        PrvDisposeCTab(&b->Alphafarbtabelle);
        // The worlds of the frames are released while the handle that lists them still exists.
        // Filmframeanzahl must match the number of entries in the handle, or the loop misses
        // worlds or runs past the end. The record itself goes last, after everything reached
        // through it.
        if (b->Filmframes) {
            auto* f = reinterpret_cast<Filmframeeintrag*>(*b->Filmframes);
            for (SInt32 i = 0; i < b->Filmframeanzahl; ++i) PrvDisposeGWorld(&f[i].Framegworld);
            DisposeHandle(b->Filmframes);
        }
        Disposebildptr(b);
    }
    Testbild(const Testbild&) = delete;
    Testbild& operator=(const Testbild&) = delete;
};

// Random pixels that keep clear of the value `meiden` at 2, 4 and 8 bits by turning it into 0, so
// a background pixel in the result cannot be a stray picture pixel. At 1 bit both values are
// needed, and at 16 and 32 bits `meiden` is ignored. Passing 0 changes nothing, as 0 is also the
// replacement.
Raster Zufall(int w, int h, int depth, std::mt19937& rng, UInt32 meiden) {
    Raster r{w, h, {}};
    // 32 bits need their own branch, because shifting a 32-bit 1 by 32 places is undefined in C++.
    const UInt32 mask = depth == 32 ? 0xFFFFFFFFu : (1u << depth) - 1;
    for (int i = 0; i < w * h; ++i) {
        UInt32 v = UInt32(rng()) & mask;
        if (depth <= 8 && depth > 1 && v == meiden) v = 0;
        // A 16-bit pixel holds three components of five bits; the top bit belongs to none of them
        // and stays 0.
        if (depth == 16) v &= 0x7FFF;
        r.px.push_back(v);
    }
    return r;
}

// What the margins make of `alt`: its pixels moved by (links, oben) on a
// canvas of the background.
Raster Mitraendern(const Raster& alt, int oben, int unten, int links, int rechts, UInt32 hintergrund) {
    // Negative margins shrink the canvas, and the sums must not drop below zero. For a 7 x 5
    // picture with margins -2, -1, 1, 1 the result is 9 x 2.
    Raster r{alt.w + links + rechts, alt.h + oben + unten, {}};
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) {
            // Works backwards from the target pixel to its source. With oben -2 and links 1,
            // target (1, 0) takes source (0, 2), and target (0, 0) would need column -1 and
            // becomes background.
            const int sx = x - links, sy = y - oben;
            r.px.push_back(sx >= 0 && sy >= 0 && sx < alt.w && sy < alt.h ? alt.at(sx, sy) : hintergrund);
        }
    return r;
}

// Undo levels are not wanted here: their files would land in the user's
// temporary folder.
class Margins : public ::testing::Test {
protected:
    void SetUp() override {
        savedUndo_ = G_origingParameterPtr->Undomode;
        savedVerbose_ = G_origingParameterPtr->Miscverboseconsole;
        savedCanvas_[0] = G_origingParameterPtr->Editcanvasposition;
        savedColor_ = G_origingParameterPtr->Editcanvascolor;
        G_origingParameterPtr->Undomode = 0;
    }
    // GoogleTest calls this even when an ASSERT has ended the test body early, so a failing test
    // does not pass its settings on to the next one.
    void TearDown() override {
        G_origingParameterPtr->Undomode = savedUndo_;
        G_origingParameterPtr->Miscverboseconsole = savedVerbose_;
        G_origingParameterPtr->Editcanvasposition = savedCanvas_[0];
        G_origingParameterPtr->Editcanvascolor = savedColor_;
    }

private:
    SInt16 savedUndo_ = 0;
    SInt32 savedVerbose_ = 0;
    SInt32 savedCanvas_[1]{};
    RGBColor savedColor_{};
};

// ---- Margins

TEST_F(Margins, AddAndRemoveOnEachSideAtEveryDepth) {
    // The seed is fixed, so a failure comes back with the same pixels. The pictures 33 wide go
    // past 32 pixels in a row and are cut down almost entirely: margins -1 and -31 leave column 1
    // alone, while -32 and 3 give a canvas 4 wide with the old column 32 at x 0 and background
    // behind it. In the last case the canvas is 5 + 10 - 8 = 7 wide and the picture would start at
    // x 10.
    std::mt19937 rng(104);
    struct Case {
        int w, h, oben, unten, links, rechts;
    } cases[] = {
        {100, 50, 10, 10, 10, 10},  // 120 x 70 with the image at (10, 10)
        {100, 50, -10, 0, -20, 0},  // 80 x 40 from column 20 and row 10 on
        {7, 5, 3, 0, 0, 0},  {7, 5, 0, 2, 0, 0},   {7, 5, 0, 0, 5, 0},   {7, 5, 0, 0, 0, 9},
        {7, 5, -2, -1, 1, 1}, {33, 3, 0, 0, -1, -31}, {33, 3, 1, 1, -32, 3},
        {5, 4, 0, 0, 10, -8},  // no overlap: the canvas is the background alone
    };
    for (int depth : {1, 2, 4, 8, 16, 32})
        for (const Case& c : cases) {
            SCOPED_TRACE("depth " + std::to_string(depth) + " " + std::to_string(c.w) + "x" + std::to_string(c.h) +
                         " margins " + std::to_string(c.oben) + "," + std::to_string(c.unten) + "," +
                         std::to_string(c.links) + "," + std::to_string(c.rechts));
            const UInt32 hintergrund = Hintergrundwert(depth);
            const Raster pixel = Zufall(c.w, c.h, depth, rng, hintergrund);
            Testbild t(pixel, depth);
            ASSERT_TRUE(Randanfuegenausfuehren(t.b, c.oben, c.unten, c.links, c.rechts, false, false, false, 1));
            const Raster want = Mitraendern(pixel, c.oben, c.unten, c.links, c.rechts, hintergrund);
            EXPECT_EQ(t.b->Bildbreite, want.w);
            EXPECT_EQ(t.b->Bildhoehe, want.h);
            // Added 32-bit pixels have byte 0 = 0; copied ones keep theirs.
            EXPECT_EQ(Auslesen(t.b->Bildgworld), want);
            EXPECT_EQ(t.b->Zoomfaktorx, 2.0) << "the zoom stays without the reset";
        }
}

TEST_F(Margins, RefusalsAndFailuresLeaveThePixels) {
    G_origingParameterPtr->Miscverboseconsole = 1;
    std::mt19937 rng(62);
    const Raster pixel = Zufall(5, 4, 8, rng, kHintergrundindex);
    Testbild t(pixel, 8);
    // Each set leaves no picture: the widths are 5 - 5 = 0 and 5 - 3 - 9 = -7, the heights 4 - 2 -
    // 2 = 0 and 4 - 10 + 1 = -5. A size of exactly 0 is refused just like a negative one.
    for (auto [oben, unten, links, rechts] : {std::array{0, 0, -5, 0}, std::array{-2, -2, 0, 0},
                                              std::array{0, 0, -3, -9}, std::array{-10, 1, 1, 1}}) {
        // GoogleTest allows one capture of a stream at a time, so it is started and collected
        // within each round.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(Randanfuegenausfuehren(t.b, oben, unten, links, rechts, false, false, true, 1));
        const std::string out = testing::internal::GetCapturedStderr();
        EXPECT_NE(out.find("(ALRTOK): 62 "), std::string::npos) << out;
        EXPECT_EQ(t.b->Bildbreite, 5);
        EXPECT_EQ(Auslesen(t.b->Bildgworld), pixel);
        // The zoom reset was requested in this call, but a refused command must not carry it out.
        EXPECT_EQ(t.b->Zoomfaktorx, 2.0);
    }
    // The first allocation fails. The result is kept in a variable and the injection cleared
    // before anything is checked, so neither the checks nor the next call run under it.
    pv::memory::InjectAllocationFailureAfter(0);
    const bool done = Randanfuegenausfuehren(t.b, 1, 1, 1, 1, false, false, true, 1);
    pv::memory::ClearFailureInjection();
    EXPECT_FALSE(done);
    EXPECT_EQ(Auslesen(t.b->Bildgworld), pixel);

    // Without the interactive flag the zoom is reset when asked.
    ASSERT_TRUE(Randanfuegenausfuehren(t.b, 1, 0, 0, 0, false, false, true, 1));
    EXPECT_EQ(t.b->Zoomfaktorx, 1.0);
    EXPECT_EQ(t.b->Zoomfaktory, 1.0);
}

// A 32-bit image's channel travels in byte 0 and is rebuilt at the new size:
// fully transparent (255) in the added area. Below 32 bits the 1-bit channel
// gets the same canvas, with clear (transparent) bits in the added area.
TEST_F(Margins, AlphaChannelFollowsTheCanvas) {
    std::mt19937 rng(8);
    {
        // Margins 2, -1, 3, 0 turn 6 x 4 into 9 x 5: two new rows on top and three new columns on
        // the left are 255, and the last row of the old channel is gone. The 0 given to Zufall as
        // the value to avoid has no effect.
        const Raster pixel = Zufall(6, 4, 32, rng, 0);
        Testbild t(pixel, 32);
        const Raster alpha = Zufall(6, 4, 8, rng, 0);
        ASSERT_EQ(PrvNewGWorld(&t.b->Alphagworld, 6, 4, 8, nullptr), 0);
        Einschreiben(t.b->Alphagworld, alpha);
        G_origingParameterPtr->Miscverboseconsole = 1;  // the channel is mentioned on the diagnostic log
        testing::internal::CaptureStderr();
        ASSERT_TRUE(Randanfuegenausfuehren(t.b, 2, -1, 3, 0, false, false, false, 1));
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Has Mask\n"), std::string::npos);
        // Has to be off again before the 1-bit channels below, which expect both output streams to
        // stay empty.
        G_origingParameterPtr->Miscverboseconsole = 0;
        ASSERT_NE(t.b->Alphagworld, nullptr);
        EXPECT_EQ(Auslesen(t.b->Alphagworld), Mitraendern(alpha, 2, -1, 3, 0, 255));
        EXPECT_EQ(PrvGetPixelDepth(t.b->Alphagworld), 8);
    }
    for (int depth : {1, 8}) {
        SCOPED_TRACE(depth);
        const Raster pixel = Zufall(9, 3, depth, rng, kHintergrundindex);
        Testbild t(pixel, depth);
        // Nine pixels at 1 bit reach into a second byte, and cutting two columns moves the
        // remaining bits off their byte positions, so a copy of whole bytes would not pass. The
        // canvas becomes 9 - 2 + 4 = 11 wide and 5 high.
        const Raster alpha = Zufall(9, 3, 1, rng, 0);
        ASSERT_EQ(PrvNewGWorld(&t.b->Alphagworld, 9, 3, 1, nullptr), 0);
        Einschreiben(t.b->Alphagworld, alpha);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ASSERT_TRUE(Randanfuegenausfuehren(t.b, 1, 1, -2, 4, false, false, false, 1));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "not verbose: no diagnostic line";
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(Auslesen(t.b->Alphagworld), Mitraendern(alpha, 1, 1, -2, 4, 0));
    }
}

// Every frame of an animation grows to the new canvas and covers it whole;
// frame 0 is shown first.
TEST_F(Margins, FramesGetTheSameMargins) {
    std::mt19937 rng(4);
    const Raster pixel = Zufall(4, 3, 8, rng, kHintergrundindex);
    Testbild t(pixel, 8);
    t.b->Filmtyp = FourCC("GIFf");
    constexpr SInt32 n = 4;
    // The handle is an array of n entries. It starts zeroed because the loop below sets only the
    // world, the rectangle and the depth.
    t.b->Filmframes = NewHandleClear(Size(n * sizeof(Filmframeeintrag)));
    t.b->Filmframeanzahl = n;
    std::vector<Raster> frames;
    for (SInt32 i = 0; i < n; ++i) {
        frames.push_back(Zufall(4, 3, 8, rng, kHintergrundindex));
        auto& f = reinterpret_cast<Filmframeeintrag*>(*t.b->Filmframes)[i];
        ASSERT_EQ(PrvNewGWorld(&f.Framegworld, 4, 3, 8, t.b->Bildfarbtabelle), 0);
        Einschreiben(f.Framegworld, frames.back());
        f.Framerect = PrvLongRect{0, 0, 4, 3};
        f.Frametiefe = 8;
    }
    // The film stands on frame 2 and the image holds a picture that belongs to no frame. The
    // result can therefore equal frame 0 with margins only if that frame was put into the image
    // before the margins were added.
    t.b->Filmaktuellesframe = 2;
    ASSERT_TRUE(Randanfuegenausfuehren(t.b, 1, 0, 2, 1, false, false, false, 1));
    // Frame 0 was shown first: the image is its picture with the margins.
    EXPECT_EQ(t.b->Filmaktuellesframe, 0);
    EXPECT_EQ(Auslesen(t.b->Bildgworld), Mitraendern(frames[0], 1, 0, 2, 1, kHintergrundindex));
    for (SInt32 i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const auto& f = reinterpret_cast<Filmframeeintrag*>(*t.b->Filmframes)[i];
        EXPECT_EQ(Auslesen(f.Framegworld), Mitraendern(frames[std::size_t(i)], 1, 0, 2, 1, kHintergrundindex));
        // The frame's rectangle grows with the canvas: 4 + 2 + 1 = 7 across and 3 + 1 + 0 = 4
        // down.
        EXPECT_EQ(f.Framerect.right, 7);
        EXPECT_EQ(f.Framerect.bottom, 4);
        EXPECT_EQ(f.Framerect.left, 0);
    }
}

// ---- Canvas

TEST_F(Margins, CanvasAtEveryAnchor) {
    std::mt19937 rng(9);
    G_origingParameterPtr->Editcanvascolor = kHintergrund;
    for (int depth : {4, 32}) {
        for (SInt32 anker = 0; anker <= 8; ++anker) {
            SCOPED_TRACE("depth " + std::to_string(depth) + " anchor " + std::to_string(anker));
            G_origingParameterPtr->Editcanvasposition = anker;
            const Raster pixel = Zufall(3, 2, depth, rng, kHintergrundindex);
            Testbild t(pixel, depth);
            Changecanvasausfuehren(8, 5, t.b, false, 1);
            // Anchors count row by row from the top left, so % 3 gives the column and / 3 the row.
            // Of the 5 spare columns 0, 2 or 5 go to the left, of the 3 spare rows 0, 1 or 3 to
            // the top; anchor 4 puts the image at (2, 1). Multiplying before dividing matters: 5 /
            // 2 * 2 would give 4 and miss the right edge.
            const int dx = (anker % 3) * 5 / 2, dy = (anker / 3) * 3 / 2;
            Raster want = Mitraendern(pixel, dy, 3 - dy, dx, 5 - dx, Hintergrundwert(depth));
            if (depth == 32)  // no alpha channel: byte 0 is left as the erase made it
                for (UInt32& v : want.px) v &= 0xFFFFFF;
            Raster got = Auslesen(t.b->Bildgworld);
            if (depth == 32)
                for (UInt32& v : got.px) v &= 0xFFFFFF;
            EXPECT_EQ(got, want);
            EXPECT_EQ(t.b->Bildbreite, 8);
        }
    }
    // Centre anchor, 101 x 101: on 104 x 104 the image lands at (1, 1); on
    // 98 x 98 at (-1, -1), one column and row cut on the left and top and two
    // on the right and bottom.
    SInt32 dx = 0, dy = 0;
    pv::effects::Canvasversatz(4, 101, 101, 104, 104, dx, dy);
    EXPECT_EQ(dx, 1);
    EXPECT_EQ(dy, 1);
    pv::effects::Canvasversatz(4, 101, 101, 98, 98, dx, dy);
    EXPECT_EQ(dx, -1);
    EXPECT_EQ(dy, -1);
    G_origingParameterPtr->Editcanvasposition = 4;
    // The margins of each direction add up to 98 - 101 = -3, split as -1 and -2 because the half
    // is cut towards zero. Nothing is added, so the background passed to Mitraendern is never
    // used.
    const Raster gross = Zufall(101, 101, 8, rng, kHintergrundindex);
    Testbild t(gross, 8);
    Changecanvasausfuehren(98, 98, t.b, false, 1);
    EXPECT_EQ(Auslesen(t.b->Bildgworld), Mitraendern(gross, -1, -2, -1, -2, 0));
    // -1 lies outside the anchors 0 to 8 and still has a defined answer, column 2 of row 0. A
    // plain -1 % 3 would give column -1 in C++.
    SInt32 spalte = 0, zeile = 0;
    pv::effects::Ankerspalteundzeile(-1, spalte, zeile);
    EXPECT_EQ(spalte, 2);
    EXPECT_EQ(zeile, 0);
}

TEST_F(Margins, CanvasKeepsTheAlphaChannel) {
    std::mt19937 rng(5);
    // Anchor 8 is the bottom right corner, so the 2 spare columns fall to the left and the spare
    // row to the top.
    G_origingParameterPtr->Editcanvasposition = 8;
    const Raster pixel = Zufall(3, 3, 32, rng, 0);
    Testbild t(pixel, 32);
    const Raster alpha = Zufall(3, 3, 8, rng, 0);
    ASSERT_EQ(PrvNewGWorld(&t.b->Alphagworld, 3, 3, 8, nullptr), 0);
    Einschreiben(t.b->Alphagworld, alpha);
    Changecanvasausfuehren(5, 4, t.b, false, 1);
    ASSERT_NE(t.b->Alphagworld, nullptr);
    EXPECT_EQ(Auslesen(t.b->Alphagworld), Mitraendern(alpha, 1, 0, 2, 0, 255));

    // A buffer that cannot be made leaves the image as it was.
    const Raster vorher = Auslesen(t.b->Bildgworld);
    pv::memory::InjectAllocationFailureAfter(0);
    Changecanvasausfuehren(9, 9, t.b, false, 1);
    pv::memory::ClearFailureInjection();
    EXPECT_EQ(Auslesen(t.b->Bildgworld), vorher);
    EXPECT_EQ(t.b->Bildbreite, 5);
}

// ---- Centred crop

TEST_F(Margins, CropToAnAspectRatio) {
    // The box keeps one side of the image and cuts the other down to a whole pixel: 1000 * 9 / 16
    // = 562.5 gives 562. The ratio is turned to the image's orientation, so 16:9 on 900 x 2000 is
    // used as 9:16 and gives 900 x 1600, and 2:1 on 50 x 80 gives 40 x 80. A text without digits
    // counts as 1:1, and a lone 7 as 7:1, which makes 100 / 7 = 14 rows. The oversized number must
    // end in a height of 0.
    struct Case {
        int w, h;
        // 0xC3 is the square root sign in Mac Roman, so "1:" followed by it and 2 asks for 1414 *
        // 1.41421 = 1999.7, cut to 1999. The literals in the table are split after the escape
        // because a hexadecimal escape would swallow the digit 2 as well.
        const char* text;
        int bw, bh;
    } cases[] = {
        {1000, 1000, "16:9", 1000, 562},   {900, 2000, "16:9", 900, 1600},  {300, 200, "Square", 200, 200},
        {1414, 2000, "1:\xC3" "2", 1414, 1999}, {640, 480, "4 x 3", 640, 480}, {640, 480, "3:4", 640, 480},
        {100, 100, "7", 100, 14},         {50, 80, "2:1", 40, 80},        {10, 10, "99999999999:1", 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SInt32 bw = 0, bh = 0;
        pv::effects::Cropbox(c.w, c.h, Str255(c.text), bw, bh);
        EXPECT_EQ(bw, c.bw);
        EXPECT_EQ(bh, c.bh);
    }
    // The digit of the paper name is taken as the first number, so the pair is 4 and 297 and the
    // 210 between them is passed over.
    SInt32 a = 0, b = 0;
    pv::effects::Verhaeltnislesen(Str255("A4 210x297 mm"), a, b);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 297);

    // The crop runs through the margins (with its undo level): an odd
    // difference leaves the result one pixel larger than the box.
    std::mt19937 rng(16);
    const Raster pixel = Zufall(1000, 1000, 8, rng, kHintergrundindex);
    Testbild t(pixel, 8);
    Cropimageto(t.b, Str255("16:9"));
    EXPECT_EQ(t.b->Bildbreite, 1000);
    EXPECT_EQ(t.b->Bildhoehe, 562);
    EXPECT_EQ(Auslesen(t.b->Bildgworld), Mitraendern(pixel, -219, -219, 0, 0, 0));
    // The box is 20 x 20, so 11 columns should go. Half of that is cut to 5 for each side, which
    // leaves 31 - 10 = 21.
    const Raster hoch = Zufall(31, 20, 32, rng, 0);
    Testbild u(hoch, 32);
    Cropimageto(u.b, Str255("1:1"));
    EXPECT_EQ(u.b->Bildbreite, 21);
    EXPECT_EQ(u.b->Bildhoehe, 20);
}

// The interactive commands end the selection and save their undo level
// first: the margins and the crop (text 22, content 6), the canvas (text 62,
// content 4). The square-root crop of a 1414 x 2000 image has margins of 0
// and still runs with its level.
TEST_F(Margins, InteractiveCommandsSaveTheirUndoLevel) {
    pvtest::FileSandbox box;
    G_origingParameterPtr->Undomode = 1;
    // Replaces the look at the disk with a fixed yes, so saving a level does not depend on the
    // free space of the machine.
    pv::undo::SetFreeSpaceCheckForTesting([](SInt16) { return true; });
    std::mt19937 rng(22);
    const Raster pixel = Zufall(1414, 2000, 1, rng, 0);
    Testbild t(pixel, 1);
    // A selection is ended before the image changes.
    t.b->Markierungsregion = NewRgn();
    SetRectRgn(t.b->Markierungsregion, 0, 0, 5, 5);
    PrvSetLongRect(&t.b->Markierungsrect, 10, 10, 15, 15);
    t.b->Markierungvorhanden = 1;
    Cropimageto(t.b, Str255("1:\xC3" "2"));
    EXPECT_EQ(t.b->Bildbreite, 1414);
    EXPECT_EQ(t.b->Bildhoehe, 2000);
    ASSERT_EQ(t.b->Undoanzahl, 1);
    EXPECT_EQ(t.b->Undoebenen[0].undotextnr, kUndotextraender);
    EXPECT_EQ(t.b->Undoebenen[0].inhalt, 6);
    EXPECT_EQ(t.b->Markierungsregion, nullptr);
    EXPECT_EQ(t.b->Markierungvorhanden, 0);

    // The earlier level stays at index 0 and the new one is appended behind it.
    Changecanvasausfuehren(1000, 1000, t.b, true, 0);
    ASSERT_EQ(t.b->Undoanzahl, 2);
    EXPECT_EQ(t.b->Undoebenen[1].undotextnr, kUndotextcanvas);
    EXPECT_EQ(t.b->Undoebenen[1].inhalt, 4);
    EXPECT_TRUE(t.b->Bildveraendert);

    // Without the interactive flag, or with keinundo, no level is saved.
    ASSERT_TRUE(Randanfuegenausfuehren(t.b, 1, 1, 1, 1, false, false, false, 1));
    ASSERT_TRUE(Randanfuegenausfuehren(t.b, 1, 1, 1, 1, true, true, false, 0));
    EXPECT_EQ(t.b->Undoanzahl, 2);
    // The levels are freed while the sandbox still exists. The replaced check is global and has to
    // be reset for later tests.
    Undofreecomplete(t.b);
    pv::undo::SetFreeSpaceCheckForTesting(nullptr);
}

// ---- Units of the dialogs

TEST_F(Margins, UnitConversions) {
    // Unit 1 is pixels: the resolution is ignored and halves round away from zero, so 12.5 gives
    // 13 and -12.5 gives -13. The others go through inches: 25.4 in unit 2 at 300 dpi is 300
    // pixels, 72 in unit 5 at 96 dpi is 96, and 6 in unit 6 at 72 dpi is 72. Units outside 1 to 6
    // give 0.
    struct Case {
        SInt32 einheit;
        double wert, aufloesung;
        SInt32 pixel;
        SInt16 dezimalen;
    } cases[] = {
        {1, 12.5, 300, 13, 0},   {1, -12.5, 300, -13, 0}, {2, 25.4, 300, 300, 1}, {3, 2.54, 150, 150, 2},
        {4, 1.5, 200, 300, 2},   {5, 72, 96, 96, 1},      {6, 6, 72, 72, 1},       {7, 10, 72, 0, 0},
        {0, 10, 72, 0, 0},       {4, 2, 0, 144, 2},  // no resolution: 72 dpi
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.einheit);
        EXPECT_EQ(pv::effects::Einheitinpixel(c.wert, c.einheit, c.aufloesung), c.pixel);
        EXPECT_EQ(pv::effects::Einheitdezimalen(c.einheit), c.dezimalen);
        // Only units 2 to 6 are converted back: rounding in unit 1 has already lost the 12.5, and
        // an unknown unit has no way back from 0.
        if (c.einheit >= 2 && c.einheit <= 6) {
            EXPECT_NEAR(pv::effects::Pixelineinheit(c.pixel, c.einheit, c.aufloesung), c.wert, 1e-9);
        }
    }
    EXPECT_EQ(pv::effects::Pixelineinheit(50, 9, 72), 0.0);
    // A value too large for the result ends at the largest SInt32; converting such a double
    // directly would be undefined in C++.
    EXPECT_EQ(pv::effects::Einheitinpixel(1e300, 1, 72), std::numeric_limits<SInt32>::max());
}

// ---- The dialogs, driven through the headless window server

std::vector<pvtest::TestItem> Randitems() {
    using pvtest::TestItem;
    // An item's number is its place in this list, counted from 1: OK is 1, Cancel 2, and the
    // margin texts are 5 to 8 in the order Tab visits them. Inserting an entry renumbers those
    // behind it.
    return {
        {4, Rect{200, 300, 220, 370}, "OK"},      {4, Rect{200, 210, 220, 280}, "Cancel"},
        {8 | 0x80, Rect{10, 10, 26, 100}, "Margins"}, {0, Rect{30, 10, 150, 150}, ""},
        {16, Rect{30, 200, 46, 260}, ""},          {16, Rect{60, 200, 76, 260}, ""},
        {16, Rect{90, 200, 106, 260}, ""},         {16, Rect{120, 200, 136, 260}, ""},
        {8 | 0x80, Rect{160, 10, 176, 100}, "Colour"}, {0, Rect{160, 110, 180, 150}, ""},
        {8 | 0x80, Rect{160, 200, 176, 300}, "pixels"},
    };
}

std::vector<pvtest::TestItem> Canvasitems() {
    using pvtest::TestItem;
    std::vector<TestItem> items{
        {4, Rect{300, 300, 320, 370}, "OK"},  {4, Rect{300, 210, 320, 280}, "Cancel"},
        {8 | 0x80, Rect{10, 10, 26, 90}, "Size"}, {8 | 0x80, Rect{10, 100, 26, 250}, ""},
        {8 | 0x80, Rect{30, 10, 46, 90}, "W"},    {8 | 0x80, Rect{30, 100, 46, 250}, ""},
        {8 | 0x80, Rect{50, 10, 66, 90}, "H"},    {8 | 0x80, Rect{50, 100, 66, 250}, ""},
        {8 | 0x80, Rect{70, 10, 86, 90}, "New"},  {8 | 0x80, Rect{70, 100, 86, 250}, ""},
        {8 | 0x80, Rect{90, 10, 106, 90}, "W"},   {16, Rect{90, 100, 106, 160}, ""},
        {8 | 0x80, Rect{110, 10, 126, 90}, "H"},  {16, Rect{110, 100, 126, 160}, ""},
        {8 | 0x80, Rect{130, 10, 146, 90}, "Anchor"},
    };
    // These become items 16 to 24, so anchor i is item 16 + i. Three stand in a row: i = 5 is in
    // row 1, column 2, with its top at 170 and its left at 70.
    for (short i = 0; i < 9; ++i)
        items.push_back({6, Rect{short(150 + 20 * (i / 3)), short(10 + 30 * (i % 3)), short(166 + 20 * (i / 3)),
                                 short(36 + 30 * (i % 3))},
                         ""});
    items.push_back({8 | 0x80, Rect{220, 10, 236, 90}, "Colour"});
    items.push_back({0, Rect{220, 100, 240, 140}, ""});
    items.push_back({8 | 0x80, Rect{90, 170, 106, 250}, "pixels"});
    items.push_back({8 | 0x80, Rect{110, 170, 126, 250}, "pixels"});
    items.push_back({5, Rect{250, 10, 266, 200}, "Remember"});
    return items;
}

class MarginDialogs : public pvtest::DialogEngineTest {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void SetUp() override {
        DialogEngineTest::SetUp();
        if (testResources_) {
            using pvtest::DitlBytes;
            using pvtest::DlogBytes;
            std::vector<pvtest::TestType> types;
            types.push_back({FourCC("DLOG"),
                             {pvtest::TestResource{kRanddialog, "", 0, DlogBytes(Rect{100, 100, 330, 480}, kRanddialog)},
                              pvtest::TestResource{kCanvasdialog, "", 0,
                                                   DlogBytes(Rect{100, 100, 430, 480}, kCanvasdialog)}}});
            types.push_back({FourCC("DITL"),
                             {pvtest::TestResource{kRanddialog, "", 0, DitlBytes(Randitems())},
                              pvtest::TestResource{kCanvasdialog, "", 0, DitlBytes(Canvasitems())}}});
            ref_ = pv::res::OpenResourceBytes(pvtest::BuildFork(types), fsRdPerm);
            ASSERT_NE(ref_, kResFileNotOpened);
        }
        Parameterrec& p = *G_origingParameterPtr;
        // The order here is the order of the indices in TearDown; a new setting has to be added in
        // both places.
        saved_ = {p.Undomode, SInt16(p.Editmarginunit), SInt16(p.Editcanvasposition), SInt16(p.Editcanvasremember),
                  SInt16(p.Editcanvasunitwidth), SInt16(p.Editcanvasunitheight)};
        savedLast_ = {p.Editcanvaslastwidth, p.Editcanvaslastheight};
        // A fixed starting point: no undo files, numbers typed as pixels, and the image anchored
        // at the top left.
        p.Undomode = 0;
        p.Editmarginunit = 1;
        p.Editcanvasunitwidth = 1;
        p.Editcanvasunitheight = 1;
        p.Editcanvasremember = 0;
        p.Editcanvasposition = 0;
    }
    void TearDown() override {
        if (ref_ != kResFileNotOpened) CloseResFile(ref_);
        Parameterrec& p = *G_origingParameterPtr;
        p.Undomode = saved_[0];
        p.Editmarginunit = saved_[1];
        p.Editcanvasposition = saved_[2];
        p.Editcanvasremember = saved_[3];
        p.Editcanvasunitwidth = saved_[4];
        p.Editcanvasunitheight = saved_[5];
        p.Editcanvaslastwidth = savedLast_[0];
        p.Editcanvaslastheight = savedLast_[1];
        DialogEngineTest::TearDown();
    }

    bool testResources_ = true;  // the dialogs from a test resource file, else the program's own

private:
    ResFileRefNum ref_ = kResFileNotOpened;
    std::array<SInt16, 6> saved_{};
    std::array<SInt32, 2> savedLast_{};
};

// Typed margins (top, then Tab to right, bottom and left) go to the image on
// OK; Cancel and four zero margins change nothing.
TEST_F(MarginDialogs, MarginsDialog) {
    std::mt19937 rng(166);
    const Raster pixel = Zufall(6, 5, 8, rng, kHintergrundindex);
    Testbild t(pixel, 8);
    // The fields are typed as top, right, bottom, left, while Mitraendern takes top, bottom, left,
    // right, so 2, 3, 1, 4 appears below as 2, 1, 4, 3.
    pv::ui::driver::TypeText("2\t3\t1\t4");
    Randergaenzen(t.b);
    EXPECT_EQ(t.b->Bildbreite, 6 + 3 + 4);
    EXPECT_EQ(t.b->Bildhoehe, 5 + 2 + 1);
    EXPECT_EQ(Auslesen(t.b->Bildgworld), Mitraendern(pixel, 2, 1, 4, 3, kHintergrundindex));
    EXPECT_NE(G_dialogposptr->pos[kRanddialogposslot], 0) << "the position is remembered";
    // No colour chosen: the margins are the image's background colour, which stays.
    EXPECT_EQ(t.b->Hintergrundfarbe.red, kHintergrund.red);
    EXPECT_EQ(t.b->Hintergrundfarbe.green, kHintergrund.green);
    EXPECT_EQ(t.b->Hintergrundfarbe.blue, kHintergrund.blue);

    const Raster vorher = Auslesen(t.b->Bildgworld);
    pv::ui::driver::TypeText("5");
    pv::ui::driver::AnswerNextModal(2);
    Randergaenzen(t.b);
    EXPECT_EQ(Auslesen(t.b->Bildgworld), vorher);
    Randergaenzen(t.b);  // OK with all margins 0
    EXPECT_EQ(Auslesen(t.b->Bildgworld), vorher);

    // Millimetres at 72 dpi: 25.4 typed is 72 pixels.
    G_origingParameterPtr->Editmarginunit = 2;
    Testbild m(pixel, 8);
    pv::ui::driver::TypeText("\t25.4");
    Randergaenzen(m.b);
    // The leading Tab skips the top margin, so the value lands in the right one and only the width
    // grows, from 6 to 78.
    EXPECT_EQ(m.b->Bildbreite, 6 + 72);
}

TEST_F(MarginDialogs, CanvasDialog) {
    std::mt19937 rng(487);
    G_origingParameterPtr->Editcanvascolor = kHintergrund;
    const Raster pixel = Zufall(4, 3, 8, rng, kHintergrundindex);
    Testbild t(pixel, 8);
    // The width text starts selected; Tab leads to the height. Anchor 0 (top
    // left) is the stored one.
    pv::ui::driver::TypeText("7\t5");
    Canvas(t.b);
    EXPECT_EQ(t.b->Bildbreite, 7);
    EXPECT_EQ(t.b->Bildhoehe, 5);
    EXPECT_EQ(Auslesen(t.b->Bildgworld), Mitraendern(pixel, 0, 2, 0, 3, kHintergrundindex));
    // The confirmed size is stored although SetUp has switched Editcanvasremember off.
    EXPECT_EQ(G_origingParameterPtr->Editcanvaslastwidth, 7);
    EXPECT_EQ(G_origingParameterPtr->Editcanvaslastheight, 5);

    // An unchanged size cannot be confirmed: nothing happens.
    const Raster vorher = Auslesen(t.b->Bildgworld);
    Canvas(t.b);
    EXPECT_EQ(Auslesen(t.b->Bildgworld), vorher);
    EXPECT_EQ(t.b->Bildbreite, 7);
}

// The same dialogs from the program's own resources, and the pixel-count
// dialog with its method popup.
class ProgramDialogs : public MarginDialogs {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
public:
    // GoogleTest runs SetUp after the constructor, so the flag is already cleared when
    // MarginDialogs::SetUp reads it. No test resource file is opened then, and TearDown has none
    // to close.
    ProgramDialogs() { testResources_ = false; }
};

TEST_F(ProgramDialogs, MarginsCanvasAndPixelCountDialogsOfTheProgram) {
    std::mt19937 rng(1660);
    const Raster pixel = Zufall(6, 5, 8, rng, kHintergrundindex);
    Testbild t(pixel, 8);
    pv::ui::driver::TypeText("2\t3\t1\t4");
    Randergaenzen(t.b);
    EXPECT_EQ(t.b->Bildbreite, 6 + 3 + 4);
    EXPECT_EQ(t.b->Bildhoehe, 5 + 2 + 1);

    // The canvas dialog takes the new total size and not an addition: the 13 x 8 image left by the
    // margins becomes 20 x 9.
    pv::ui::driver::TypeText("20\t9");
    Canvas(t.b);
    EXPECT_EQ(t.b->Bildbreite, 20);
    EXPECT_EQ(t.b->Bildhoehe, 9);

    // A pixel count of 2,500 turns 100 x 100 into 50 x 50.
    Testbild gross(Zufall(100, 100, 8, rng, kHintergrundindex), 8);
    ASSERT_EQ(gross.b->Bildbreite, 100);
    pv::ui::driver::TypeText("2500");
    Skalierenpixelcount(gross.b);
    EXPECT_EQ(gross.b->Bildbreite, 50);
    EXPECT_EQ(gross.b->Bildhoehe, 50);

    // The unit popups offer the six units, the method popup the eleven methods.
    for (SInt16 menu : {SInt16(1660), SInt16(1730)}) {
        MenuRef m = GetMenu(menu);
        ASSERT_NE(m, nullptr) << menu;
        EXPECT_EQ(CountMenuItems(m), menu == 1660 ? 6u : 11u);
    }
    for (SInt16 dialog : {SInt16(166), SInt16(173), SInt16(487)}) {
        EXPECT_NE(GetResource(FourCC("DLOG"), dialog), nullptr) << dialog;
        EXPECT_NE(GetResource(FourCC("DITL"), dialog), nullptr) << dialog;
    }
}

}  // namespace
