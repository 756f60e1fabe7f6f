// The Repeat effect through its dialog: tiles at every depth with the colour
// table and the alpha channel kept, the counts clamped and stored, Cancel
// and buffers that cannot be made leaving the image as it was.
#include "effects/Repeat.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "foundation/dialog_test_support.h"
#include "platform/memory/MacMemory.h"
#include "../processing/raw_pixels.h"
#include "prefs/Parameterrec.h"
#include "support/image_records.h"
#include "records/Bildrec.h"

namespace {

// Buffers are copied into plain value snapshots before and after the effect, so the comparisons
// work on raw stored pixel values at any depth. Bild builds a random but repeatable image from a
// seed, Lesen takes the snapshots, Kachelnpruefen compares two of them, and Weg frees the image at
// the end. Counts reach the effect either as typed text through Funktionrepeat or as arguments to
// Kacheln. Accepted dialogs write to the shared settings record, so the fixture saves and restores
// it.
struct Raster {
    SInt32 w = 0, h = 0;
    std::vector<UInt32> px;
    UInt32 at(SInt32 x, SInt32 y) const { return px[std::size_t(y * w + x)]; }
    bool operator==(const Raster&) const = default;
};

Raster Lesen(GWorldPtr gw) {
    Raster r;
    // The size is read from the buffer, not from the record's Bildbreite and Bildhoehe, so a
    // buffer that disagrees with the record shows up.
    PrvGetGWorldSize(gw, &r.w, &r.h);
    for (SInt32 y = 0; y < r.h; ++y)
        for (SInt32 x = 0; x < r.w; ++x) r.px.push_back(pvtest::Rohwert(gw, x, y));
    return r;
}

Bildrec* Bild(SInt32 w, SInt32 h, SInt16 tiefe, unsigned seed, bool alpha) {
    std::mt19937 rng(seed);
    // Depth 32 is handled apart because shifting a 32-bit 1 by 32 is undefined; depth 4 gives 16 -
    // 1 = 15.
    const UInt32 maske = tiefe == 32 ? 0xFFFFFFFFu : (1u << tiefe) - 1;
    std::vector<UInt32> werte(std::size_t(w * h));
    for (UInt32& v : werte) v = rng() & maske;
    Bildrec* b = pvtest::Testbild(w, h, tiefe, [&](SInt32 x, SInt32 y) { return werte[std::size_t(y * w + x)]; });
    if (tiefe <= 8) {
        EXPECT_EQ(PrvNewCTab(b->Bildpalette, &b->Bildfarbtabelle, tiefe), 0);
        // Testbild ran before the colour table existed, so the raw indexes move to a new buffer
        // made with that table before the old one is disposed.
        GWorldPtr neu = nullptr;
        EXPECT_EQ(PrvNewGWorld(&neu, w, h, tiefe, b->Bildfarbtabelle), 0);
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) pvtest::Rohwertsetzen(neu, x, y, pvtest::Rohwert(b->Bildgworld, x, y));
        PrvDisposeGWorld(&b->Bildgworld);
        b->Bildgworld = neu;
    }
    if (alpha) {
        // With a 1-bit channel the pattern is a checkerboard. On 13 columns, columns 12 and 13 of
        // a tiled row 0 are both 0, so merely continuing the pattern would fail the check.
        const SInt16 at = tiefe == 32 ? 8 : 1;
        EXPECT_EQ(PrvNewGWorld(&b->Alphagworld, w, h, at, nullptr), 0);
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) pvtest::Rohwertsetzen(b->Alphagworld, x, y, UInt32((x + 3 * y) % (at == 8 ? 256 : 2)));
    }
    b->Filmtyp = FourCC("    ");
    return b;
}

// The buffers go first because their pointers live in the record. Images without an alpha channel
// pass through here too.
void Weg(Bildrec*& b) {
    PrvDisposeGWorld(&b->Bildgworld);
    PrvDisposeGWorld(&b->Alphagworld);
    PrvDisposeCTab(&b->Bildfarbtabelle);
    Disposebildptr(b);
}

void Kachelnpruefen(const Raster& vorher, const Raster& nachher, SInt32 quer, SInt32 hoch) {
    // The sizes are asserted first because at() does not check its range. A failed ASSERT leaves
    // only this helper; the calling test goes on.
    ASSERT_EQ(nachher.w, vorher.w * quer);
    ASSERT_EQ(nachher.h, vorher.h * hoch);
    for (SInt32 y = 0; y < nachher.h; ++y)
        for (SInt32 x = 0; x < nachher.w; ++x)
            ASSERT_EQ(nachher.at(x, y), vorher.at(x % vorher.w, y % vorher.h)) << x << "," << y;
}

class RepeatEffect : public pvtest::DialogEngineTest {
protected:
    void SetUp() override {
        DialogEngineTest::SetUp();
        saved_ = *G_origingParameterPtr;
        G_origingParameterPtr->Undomode = 0;
    }
    void TearDown() override {
        *G_origingParameterPtr = saved_;
        DialogEngineTest::TearDown();
    }
    Parameterrec saved_{};
};

TEST_F(RepeatEffect, TilesEveryDepthWithItsTableAndChannel) {
    struct Fall {
        SInt16 tiefe;
        bool alpha;
    };
    for (const Fall& f : {Fall{1, true}, Fall{4, false}, Fall{8, true}, Fall{16, false}, Fall{32, true}}) {
        SCOPED_TRACE(f.tiefe);
        // A width of 13 makes the second tile start inside a byte at 1 and 4 bits: after 13 bits,
        // or after 6.5 bytes.
        Bildrec* b = Bild(13, 7, f.tiefe, unsigned(f.tiefe), f.alpha);
        const Raster pixel = Lesen(b->Bildgworld);
        const Raster alpha = f.alpha ? Lesen(b->Alphagworld) : Raster{};
        // The handle itself is kept, so a table replaced by an equal copy would also fail.
        CTabHandle tabelle = b->Bildfarbtabelle;
        pv::ui::driver::TypeText("3\t2");
        EXPECT_EQ(Funktionrepeat(b), noErr);
        EXPECT_EQ(b->Bildbreite, 39);
        EXPECT_EQ(b->Bildhoehe, 14);
        EXPECT_EQ(b->Bildtiefe, f.tiefe);
        EXPECT_EQ(PrvGetPixelDepth(b->Bildgworld), f.tiefe);
        EXPECT_EQ(b->Bildfarbtabelle, tabelle);
        Kachelnpruefen(pixel, Lesen(b->Bildgworld), 3, 2);
        if (f.alpha) Kachelnpruefen(alpha, Lesen(b->Alphagworld), 3, 2);
        Weg(b);
    }
    EXPECT_EQ(G_origingParameterPtr->Editrepeatx, 3);
    EXPECT_EQ(G_origingParameterPtr->Editrepeaty, 2);
}

TEST_F(RepeatEffect, CountsAreClampedAndCancelChangesNothing) {
    Bildrec* b = Bild(100, 50, 32, 5, false);
    const Raster vorher = Lesen(b->Bildgworld);
    pv::ui::driver::TypeText("7\t9");
    pv::ui::driver::AnswerNextModal(2);
    EXPECT_EQ(Funktionrepeat(b), noErr);
    EXPECT_EQ(Lesen(b->Bildgworld), vorher);

    Bildrec* k = Bild(3, 2, 32, 6, false);
    const Raster klein = Lesen(k->Bildgworld);
    pv::ui::driver::TypeText("1\t25");
    EXPECT_EQ(Funktionrepeat(k), noErr);
    // Typed 1 is raised to 2 and 25 lowered to 20, so the 3 x 2 image becomes 6 x 40.
    EXPECT_EQ(G_origingParameterPtr->Editrepeatx, 2);
    EXPECT_EQ(G_origingParameterPtr->Editrepeaty, 20);
    Kachelnpruefen(klein, Lesen(k->Bildgworld), 2, 20);

    // 3 across and 2 down on 100 x 50: 300 x 100.
    pv::ui::driver::TypeText("3\t2");
    EXPECT_EQ(Funktionrepeat(b), noErr);
    Kachelnpruefen(vorher, Lesen(b->Bildgworld), 3, 2);
    Weg(b);
    Weg(k);
}

TEST_F(RepeatEffect, NoBufferLeavesTheImage) {
    Bildrec* b = Bild(20, 10, 8, 3, true);
    const Raster vorher = Lesen(b->Bildgworld), alpha = Lesen(b->Alphagworld);
    for (int nach : {0, 1}) {
        pv::memory::InjectAllocationFailureAfter(nach);
        const OSErr status = pv::effects::Kacheln(b, 4, 4);
        // Cleared before the checks, so the injected failure covers the Kacheln call alone.
        pv::memory::ClearFailureInjection();
        EXPECT_EQ(status, memFullErr) << nach;
        EXPECT_EQ(Lesen(b->Bildgworld), vorher);
        EXPECT_EQ(Lesen(b->Alphagworld), alpha);
        EXPECT_EQ(b->Bildbreite, 20);
    }
    // Wider than a pixel buffer can be.
    Bildrec* breit = Bild(2000, 1, 8, 4, false);
    // 2000 x 20 is 40,000 columns, above the 32,767 that a signed 16-bit QuickDraw coordinate
    // holds.
    pv::ui::driver::TypeText("20\t2");
    EXPECT_NE(Funktionrepeat(breit), noErr);
    EXPECT_EQ(breit->Bildbreite, 2000);
    Weg(b);
    Weg(breit);
}

}  // namespace
