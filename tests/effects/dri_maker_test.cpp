// The DRI maker: the blend of two exposures by the luminance rule, the
// brightest-first order of the open images, the new "DRIMaker" image made on
// OK, and nothing made on Cancel or with a single image.
#include "effects/DriMaker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/NewImage.h"
#include "foundation/dialog_test_support.h"
#include "../processing/raw_pixels.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

GWorldPtr Flaeche(SInt32 w, SInt32 h, UInt32 farbe) {
    GWorldPtr gw = nullptr;
    EXPECT_EQ(PrvNewGWorld(&gw, w, h, 32, nullptr), 0);
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) pvtest::Rohwertsetzen(gw, x, y, 0xFF000000u | farbe);
    return gw;
}

UInt32 Farbe(GWorldPtr gw, SInt32 x, SInt32 y) { return pvtest::Rohwert(gw, x, y) & 0xFFFFFF; }

TEST(DriBlend, LuminanceRuleWithTheDefaults) {
    struct Fall {
        UInt32 basis, andere;
        SInt32 antwort;
        UInt32 erwartet;
    };
    const Fall faelle[] = {
        // Luminance 10 (white): weight 170 for the base, 85 for the other.
        {0xFFFFFF, 0x000000, 100, 0xAAAAAA},
        {0xFFFFFF, 0x303030, 100, UInt32((255 * 170 + 0x30 * 85) / 255) * 0x010101u},
        // At or below luminance 5 the base stays.
        {0x7A7A7A, 0x000000, 100, 0x7A7A7A},
        {0x7F7F7F, 0x000000, 100, 0x7F7F7F},
        // Just above the threshold the base keeps nearly all; a response
        // above 1 keeps all of it there.
        {0x8A8A8A, 0x000000, 100, UInt32((0x8A * int((1 - (0x8A / 25.5 - 5) / 15) * 255)) / 255) * 0x010101u},
        {0x8A8A8A, 0x000000, 139, 0x8A8A8A},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << std::hex << f.basis << " " << f.andere << " " << std::dec << f.antwort);
        GWorldPtr a = Flaeche(3, 2, f.basis), b = Flaeche(3, 2, f.andere);
        GWorldPtr c = PrvBlendExposures(a, b, 500, 1500, f.antwort);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(Farbe(c, 2, 1), f.erwartet);
        EXPECT_EQ(pvtest::Rohwert(c, 0, 0) >> 24, 255u);
        PrvDisposeGWorld(&a);
        PrvDisposeGWorld(&b);
        PrvDisposeGWorld(&c);
    }
    GWorldPtr hell = Flaeche(2, 2, 0xFFFFFF), dunkel = Flaeche(2, 2, 0x101010);
    EXPECT_GT(PrvMeanLuminance(hell), PrvMeanLuminance(dunkel));
    EXPECT_EQ(pv::effects::Belichtungenmischen(&hell, 1, 500, 1500, 100), nullptr) << "one exposure is no blend";
    PrvDisposeGWorld(&hell);
    PrvDisposeGWorld(&dunkel);
}

class DriDialog : public pvtest::DialogEngineTest {
protected:
    void SetUp() override {
        DialogEngineTest::SetUp();
        saved_ = *G_origingParameterPtr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Undomode = 0;
        p.Editdrithreshold = 0;  // stored 0: the default is used and stored
        p.Editdriluminance = 1500;
        p.Editdriresponse = 100;
        p.Opendisplaykind = 1;
        p.Showonlyonewindow = 0;
        p.Openaskforuntitled = 0;
        p.Displayusezoomeffect = 0;
        pv::alerts::AnswerAlertsWith(0);
        kopf_ = G_anfbildptr->Naechstes;
        G_anfbildptr->Naechstes = nullptr;
    }
    void TearDown() override {
        while (Bildrec* b = G_anfbildptr->Naechstes) {
            G_anfbildptr->Naechstes = b->Naechstes;
            if (b->Bildfenster) {
                b->Bildveraendert = false;
                bool abgelehnt = false;
                b->Naechstes = G_anfbildptr->Naechstes;
                G_anfbildptr->Naechstes = b;
                Fenster_loeschen(b, abgelehnt);
            } else {
                PrvDisposeGWorld(&b->Bildgworld);
                Disposebildptr(b);
            }
        }
        G_anfbildptr->Naechstes = kopf_;
        *G_origingParameterPtr = saved_;
        DialogEngineTest::TearDown();
    }
    // A listed image without window, filled with one colour.
    Bildrec* Belichtung(UInt32 farbe, SInt32 w = 12, SInt32 h = 8) {
        Bildrec* b = nullptr;
        Initbildptr(b);
        Initfuerneuesbild(b);
        b->Bildbreite = w;
        b->Bildhoehe = h;
        b->Bildtiefe = 32;
        b->Aufloesungx = b->Aufloesungy = 150;
        b->Bildgworld = Flaeche(w, h, farbe);
        Bildrec* letztes = G_anfbildptr;
        while (letztes->Naechstes) letztes = letztes->Naechstes;
        letztes->Naechstes = b;
        b->Inbildliste = true;
        return b;
    }
    static Bildrec* Ergebnis() {
        for (Bildrec* b = G_anfbildptr->Naechstes; b; b = b->Naechstes)
            if (b->Dateispec.name.str() == "DRIMaker") return b;
        return nullptr;
    }
    Parameterrec saved_{};
    Bildrec* kopf_ = nullptr;
};

// Three shots in the list out of order: the result is the brightest blended
// with the middle one, then with the darkest.
TEST_F(DriDialog, BrightestFirstIntoANewImage) {
    Belichtung(0x404040);
    Belichtung(0xFFFFFF);
    Belichtung(0x909090);
    // The preview in its box shows the blend, not the dialog's white.
    RGBColor vorschau{0xFFFF, 0xFFFF, 0xFFFF};
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        const Rect r = Itemrechteck(d, 3);
        GrafPtr alt = nullptr;
        GetPort(&alt);
        SetPortDialogPort(d);
        GetCPixel(SInt16((r.left + r.right) / 2), SInt16((r.top + r.bottom) / 2), &vorschau);
        SetPort(alt);
    });
    Drimaker();
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    EXPECT_LT(vorschau.red, 0xF000);
    EXPECT_EQ(G_origingParameterPtr->Editdrithreshold, 500);
    Bildrec* r = Ergebnis();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Bildbreite, 12);
    EXPECT_EQ(r->Bildhoehe, 8);
    EXPECT_EQ(r->Bildtiefe, 32);
    EXPECT_EQ(r->Aufloesungx, 150);
    GWorldPtr a = Flaeche(1, 1, 0xFFFFFF), b = Flaeche(1, 1, 0x909090), c = Flaeche(1, 1, 0x404040);
    GWorldPtr ab = PrvBlendExposures(a, b, 500, 1500, 100);
    GWorldPtr abc = PrvBlendExposures(ab, c, 500, 1500, 100);
    EXPECT_EQ(Farbe(r->Bildgworld, 5, 5), Farbe(abc, 0, 0));
    EXPECT_NE(Farbe(abc, 0, 0), Farbe(ab, 0, 0)) << "the darkest takes part";
    for (GWorldPtr* g : {&a, &b, &c, &ab, &abc}) PrvDisposeGWorld(g);
}

TEST_F(DriDialog, CancelAndSingleImagesMakeNothing) {
    Belichtung(0xFFFFFF);
    Drimaker();  // one image: a message, no dialog
    EXPECT_EQ(Ergebnis(), nullptr);
    Belichtung(0x202020);
    pv::ui::driver::AnswerNextModal(2);
    Drimaker();
    EXPECT_EQ(Ergebnis(), nullptr);
    // A typed response is used (and clamped for its slider).
    pv::ui::driver::TypeText("\t\t9");
    Drimaker();
    Bildrec* r = Ergebnis();
    ASSERT_NE(r, nullptr);
    GWorldPtr a = Flaeche(1, 1, 0xFFFFFF), b = Flaeche(1, 1, 0x202020);
    GWorldPtr ab = PrvBlendExposures(a, b, 500, 1500, 139);
    EXPECT_EQ(Farbe(r->Bildgworld, 0, 0), Farbe(ab, 0, 0));
    EXPECT_EQ(G_origingParameterPtr->Editdriresponse, 100) << "the values chosen are not stored";
    for (GWorldPtr* g : {&a, &b, &ab}) PrvDisposeGWorld(g);
}

}  // namespace
