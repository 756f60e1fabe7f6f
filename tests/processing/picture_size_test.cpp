// The size, resolution and depth a picture is rendered at: the stored
// choice by kind, the palettes of indexed depths, and the dialog's OK and
// Cancel.
#include <gtest/gtest.h>

#include <array>

#include "foundation/dialog_test_support.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/ui/Dialogs.h"
#include "prefs/Parameterrec.h"
#include "processing/PictureSize.h"
#include "records/Globals.h"

namespace {

// Each test starts from the same neutral choice: scaling on, kind 0, no depth change, sizes and
// resolutions 0. The parameter record is global, so the tests change it in place and have to give
// it back.
class PictureSize : public pvtest::DialogEngineTest {
protected:
    void SetUp() override {
        DialogEngineTest::SetUp();
        // The whole record is copied, not just the fields set below, because a dialog ended with
        // OK writes its choice into the record too.
        gespeichert_ = *G_origingParameterPtr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Vectorizescale = 1;
        p.Vectorizekind = 0;
        p.Vectorizeproportional = 0;
        p.Openpictpropref = 0;
        p.Openvectorchangedepth = 0;
        p.Openvectorchangebits = 4;
        p.Openvectorchangekind = 0;
        p.Vectorizewidth = p.Vectorizeheight = p.Vectorizexdpi = p.Vectorizeydpi = 0;
    }
    void TearDown() override {
        *G_origingParameterPtr = gespeichert_;
        DialogEngineTest::TearDown();
    }
    struct Ergebnis {
        SInt32 b, h;
        double x, y;
        SInt32 t;
        bool ok, abgebrochen;
    };
    Ergebnis Rechnen(Vektorwahlrec* o, bool batch = false, SInt32 b = 400, SInt32 h = 300, double x = 0, double y = 0) {
        // The result starts out as the request, at depth 32, so a value the call leaves alone
        // comes back as 400, 300, 0 or 32. The palette is a member and keeps its colours from one
        // call to the next.
        Ergebnis e{b, h, x, y, 32, false, false};
        e.ok = Datenvariieren(e.b, e.h, e.x, e.y, e.t, palette_.data(), batch, e.abgebrochen, o);
        return e;
    }
    Parameterrec gespeichert_;
    std::array<RGBColor, 256> palette_{};
};

TEST_F(PictureSize, StoredChoiceByKind) {
    Parameterrec& p = *G_origingParameterPtr;
    Vektorwahlrec ohnefrage{1};
    {
        SCOPED_TRACE("switched off: nothing, whatever the options");
        p.Vectorizescale = 0;
        p.Vectorizekind = 1;
        const Ergebnis e = Rechnen(&ohnefrage);
        EXPECT_TRUE(e.ok);
        EXPECT_EQ(e.b, 400);
        // Switched on again because the cases below share this record.
        p.Vectorizescale = 1;
    }
    struct Fall {
        const char* was;
        SInt32 art, breite, hoehe, xdpi, ydpi;
        UInt8 proportional;
        SInt32 bezug;
        SInt32 sb, sh;
        double sx;
    };
    // Resolution: 400 * 300 / 72 = 1666.7 gives 1667, and 300 * 300 / 72 = 1250. By the width: 300
    // * 800 / 400 = 600, so the stored height 1 has no say. By the height: 400 * 900 / 300 = 1200.
    const Fall faelle[] = {
        {"resolution from 0 (72) to 300", 2, 0, 0, 300, 300, 0, 0, 1667, 1250, 300},
        {"proportional by the width", 1, 800, 1, 0, 0, 1, 0, 800, 600, 0},
        {"proportional by the height", 1, 1, 900, 0, 0, 1, 1, 1200, 900, 0},
        {"fixed size", 1, 123, 45, 0, 0, 0, 0, 123, 45, 0},
        {"kept", 0, 1, 1, 1, 1, 0, 0, 400, 300, 0},
        {"a resolution never chosen keeps the size", 2, 0, 0, 0, 0, 0, 0, 400, 300, 0},
    };
    for (const Fall& f : faelle) {
        // Every row sets all the fields of the choice, so none carries over from the row before.
        p.Vectorizekind = f.art, p.Vectorizewidth = f.breite, p.Vectorizeheight = f.hoehe;
        p.Vectorizexdpi = f.xdpi, p.Vectorizeydpi = f.ydpi;
        p.Vectorizeproportional = f.proportional, p.Openpictpropref = f.bezug;
        const Ergebnis e = Rechnen(&ohnefrage);
        EXPECT_TRUE(e.ok) << f.was;
        EXPECT_EQ(e.b, f.sb) << f.was;
        EXPECT_EQ(e.h, f.sh) << f.was;
        EXPECT_EQ(e.x, f.sx) << f.was;
        EXPECT_EQ(e.t, 32) << f.was;
    }
}

TEST_F(PictureSize, DepthAndPalette) {
    Parameterrec& p = *G_origingParameterPtr;
    Vektorwahlrec ohnefrage{1};
    p.Openvectorchangedepth = 1;
    for (const SInt32 art : {0, 2}) {
        p.Openvectorchangebits = 4;
        p.Openvectorchangekind = art;
        // A colour set by hand shows whether the call really filled the palette, and wipes the
        // table of the previous kind.
        palette_.fill(RGBColor{1, 2, 3});
        // The stored bits value is a code and not the depth itself: 4 gives depth 8 here, 6 gives
        // 32 below.
        EXPECT_EQ(Rechnen(&ohnefrage).t, 8);
        CTabHandle tab = GetCTable(art == 2 ? 40 : 8);
        ASSERT_NE(tab, nullptr);
        for (int i = 0; i < 256; ++i) {
            const RGBColor& c = (*tab)->ctTable[i].rgb;
            ASSERT_TRUE(palette_[std::size_t(i)].red == c.red && palette_[std::size_t(i)].blue == c.blue) << i;
        }
        DisposeCTable(tab);
    }
    p.Openvectorchangebits = 6;
    palette_.fill(RGBColor{1, 2, 3});
    EXPECT_EQ(Rechnen(&ohnefrage).t, 32);
    EXPECT_EQ(palette_[0].red, 1) << "a direct depth leaves the palette";
}

TEST_F(PictureSize, DialogOkStoresAndCancelChangesNothing) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Vectorizekind = 1;
    p.Vectorizeproportional = 1;
    // Cancel, also in a batch: nothing changes and nothing is stored.
    Vektorwahlrec fragen{0};
    // Queued before the call, because the dialog runs and ends inside it.
    pv::ui::driver::AnswerNextModal(2);
    Ergebnis e = Rechnen(&fragen, true);
    EXPECT_FALSE(e.ok);
    EXPECT_TRUE(e.abgebrochen);
    EXPECT_EQ(e.b, 400);
    EXPECT_EQ(p.Vectorizekind, 1);

    // OK with a width typed into the selected width field: proportional by
    // the width, stored for next time.
    pv::ui::driver::TypeText("200");
    // The dialog also appears without a choice record. The new height follows from the typed
    // width: 300 * 200 / 400 = 150.
    e = Rechnen(nullptr);
    EXPECT_TRUE(e.ok);
    EXPECT_FALSE(e.abgebrochen);
    EXPECT_EQ(e.b, 200);
    EXPECT_EQ(e.h, 150);
    EXPECT_EQ(p.Vectorizewidth, 200);
    EXPECT_EQ(p.Vectorizeheight, 300) << "a stored 0 took the current height";
    EXPECT_EQ(p.Vectorizekind, 1);
    EXPECT_NE(G_dialogposptr->pos[191], 0) << "the position is remembered";
}

}  // namespace
