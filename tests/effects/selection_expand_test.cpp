// Growing and shrinking the selection (rectangles, an oval, the image's
// border, nothing left) directly and through its dialog (amounts clamped,
// Cancel), and the slice link dialog (link and file name stored, a file
// name that another slice has refused whatever its letter case).
#include "effects/SelectionExpand.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "bridges/PrvGWorld.h"
#include "foundation/dialog_test_support.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "support/image_records.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "windows/SelectionEnd.h"

namespace {

class SelectionExpand : public pvtest::DialogEngineTest {
protected:
    void SetUp() override {
        DialogEngineTest::SetUp();
        saved_ = *G_origingParameterPtr;
        G_origingParameterPtr->Undomode = 0;
        bild_ = pvtest::Testbild(40, 30, 32, [](SInt32, SInt32) { return 0u; });
    }
    void TearDown() override {
        Fensterinhaltloeschen(bild_);
        *G_origingParameterPtr = saved_;
        DialogEngineTest::TearDown();
    }
    void Auswahl(SInt32 l, SInt32 o, SInt32 r, SInt32 u, bool oval = false) {
        if (bild_->Markierungsregion) DisposeRgn(bild_->Markierungsregion);
        bild_->Markierungsregion = NewRgn();
        const Rect box{0, 0, SInt16(u - o), SInt16(r - l)};
        if (oval) {
            OpenRgn();
            FrameOval(&box);
            CloseRgn(bild_->Markierungsregion);
        } else {
            RectRgn(bild_->Markierungsregion, &box);
        }
        PrvSetLongRect(&bild_->Markierungsrect, l, o, r, u);
        bild_->Markierungrechteckig = !oval;
        bild_->Markierungvorhanden = 1;
    }
    // The selection's rectangle as left, top, right, bottom; all -1 without one.
    std::array<SInt32, 4> Rechteck() const {
        if (!bild_->Markierungsregion) return {-1, -1, -1, -1};
        const PrvLongRect& m = bild_->Markierungsrect;
        return {m.left, m.top, m.right, m.bottom};
    }
    bool Gewaehlt(SInt16 x, SInt16 y) const {
        return bild_->Markierungsregion &&
               PtInRgn(Point{SInt16(y - bild_->Markierungsrect.top), SInt16(x - bild_->Markierungsrect.left)},
                       bild_->Markierungsregion);
    }
    Parameterrec saved_{};
    Bildrec* bild_ = nullptr;
};

TEST_F(SelectionExpand, GrowsShrinksAndStaysInTheImage) {
    struct Fall {
        const char* was;
        std::array<SInt32, 4> vorher;
        SInt32 dx, dy;
        std::array<SInt32, 4> nachher;
    };
    const Fall faelle[] = {
        {"grow", {5, 5, 15, 15}, 3, 2, {2, 3, 18, 17}},
        {"shrink", {5, 5, 15, 15}, -2, -1, {7, 6, 13, 14}},
        {"shrunk to nothing", {5, 5, 15, 15}, -5, -5, {-1, -1, -1, -1}},
        {"at the border", {0, 20, 10, 30}, 4, 4, {0, 16, 14, 30}},
        {"beyond every side", {1, 1, 39, 29}, 100, 100, {0, 0, 40, 30}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        Auswahl(f.vorher[0], f.vorher[1], f.vorher[2], f.vorher[3]);
        pv::effects::Auswahlgroesseaendern(bild_, f.dx, f.dy);
        EXPECT_EQ(Rechteck(), f.nachher);
        if (bild_->Markierungsregion) {
            EXPECT_TRUE(bild_->Markierungrechteckig);
            Rect r{};
            GetRegionBounds(bild_->Markierungsregion, &r);
            EXPECT_EQ(r.left, 0);
            EXPECT_EQ(r.top, 0);
            EXPECT_EQ(r.right, f.nachher[2] - f.nachher[0]);
        } else {
            EXPECT_EQ(bild_->Markierungvorhanden, 0);
        }
    }
    // An oval keeps its shape: grown by 3 it takes points just outside its
    // old outline and keeps its corners out.
    Auswahl(10, 10, 30, 24, true);
    EXPECT_FALSE(Gewaehlt(20, 8));
    pv::effects::Auswahlgroesseaendern(bild_, 3, 3);
    EXPECT_EQ(Rechteck(), (std::array<SInt32, 4>{7, 7, 33, 27}));
    EXPECT_FALSE(bild_->Markierungrechteckig);
    EXPECT_TRUE(Gewaehlt(20, 8));
    EXPECT_TRUE(Gewaehlt(8, 17));
    EXPECT_FALSE(Gewaehlt(7, 7)) << "the corner stays out";

    // An image wider than a region's coordinates reach (40,000 pixels): the
    // selection near its left edge grows as in a small one.
    Fensterinhaltloeschen(bild_);
    bild_ = pvtest::Testbild(40000, 4, 8, [](SInt32, SInt32) { return 0u; });
    Auswahl(10, 0, 20, 2);
    pv::effects::Auswahlgroesseaendern(bild_, 2, 2);
    EXPECT_EQ(Rechteck(), (std::array<SInt32, 4>{8, 0, 22, 4}));
}

TEST_F(SelectionExpand, DialogClampsItsAmounts) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Editexpandx = 120;
    p.Editexpandy = -3;
    Auswahl(10, 10, 20, 20);
    pv::ui::driver::AnswerNextModal(2);
    Expandcontractselection(bild_);
    EXPECT_EQ(Rechteck(), (std::array<SInt32, 4>{10, 10, 20, 20})) << "Cancel";
    EXPECT_EQ(p.Editexpandx, 120);
    pv::ui::driver::AnswerNextModal(1);
    Expandcontractselection(bild_);
    EXPECT_EQ(p.Editexpandx, 100) << "stored clamped";
    EXPECT_EQ(p.Editexpandy, -3);
    EXPECT_EQ(Rechteck(), (std::array<SInt32, 4>{0, 13, 40, 17}));
    // Without a selection nothing is asked.
    Markierungloeschen(bild_, false, false);
    p.Editexpandx = 7;
    Expandcontractselection(bild_);
    EXPECT_EQ(p.Editexpandx, 7);
}

class SliceLink : public SelectionExpand {
protected:
    void SetUp() override {
        SelectionExpand::SetUp();
        bild_->Slices = NewHandleClear(sizeof(Sliceeintrag) * 3);
        bild_->Sliceanzahl = 3;
        PtrToHand("Tele", &Eintrag(0).text1, 4);
        PtrToHand("t\x8Ele", &Eintrag(1).text1, 4);  // "téle": the same name in other case and marks
        PtrToHand("http://old", &Eintrag(1).text2, 10);
    }
    Sliceeintrag& Eintrag(SInt32 i) { return reinterpret_cast<Sliceeintrag*>(*bild_->Slices)[i]; }
    std::string Text(Handle h) { return h ? std::string(*h, std::size_t(GetHandleSize(h))) : "<nil>"; }
};

TEST_F(SliceLink, StoresLinkAndNameUnlessTheNameIsTaken) {
    // Slice 2: a link typed into the selected link field; the empty name
    // is stored as an empty text.
    pv::ui::driver::TypeText("http://example.org/a");
    pv::ui::driver::AnswerNextModal(1);
    Editsliceurl(bild_, 2);
    EXPECT_EQ(Text(Eintrag(2).text2), "http://example.org/a");
    EXPECT_EQ(Text(Eintrag(2).text1), "");
    EXPECT_TRUE(bild_->Bildveraendert);

    // Slice 1 carries the name of slice 0 in other case and marks: OK
    // changes nothing.
    bild_->Bildveraendert = false;
    pv::ui::driver::TypeText("http://new");
    pv::ui::driver::AnswerNextModal(1);
    Editsliceurl(bild_, 1);
    EXPECT_EQ(Text(Eintrag(1).text2), "http://old");
    EXPECT_FALSE(bild_->Bildveraendert);

    // Cancel keeps everything; an index past the slices opens nothing.
    pv::ui::driver::TypeText("x");
    pv::ui::driver::AnswerNextModal(2);
    Editsliceurl(bild_, 0);
    EXPECT_EQ(Text(Eintrag(0).text2), "<nil>");
    Editsliceurl(bild_, 3);
    EXPECT_EQ(Text(Eintrag(0).text1), "Tele");
}

}  // namespace
