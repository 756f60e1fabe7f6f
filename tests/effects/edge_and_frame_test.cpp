// The edge-and-frame effect: the list of frame files from both folders, the
// frame written into the alpha channel (with and without the white fill),
// resizing that keeps the frame's proportions, and the dialog with a frame
// made by ImageMagick in the user's "Edges and Frames" folder.
#include "effects/EdgeAndFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "foundation/dialog_test_support.h"
#include "foundation/file_sandbox.h"
#include "../processing/raw_pixels.h"
#include "prefs/Parameterrec.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Screen.h"
#include "foundation/DialogItems.h"
#include "support/slider_dialogs.h"
#include "records/Bildrec.h"

namespace {

FSSpec Spec(const std::string& pfad, OSErr erwartet = noErr) {
    FSSpec s{};
    EXPECT_EQ(pv::files::PathToSpec(pfad, s), erwartet) << pfad;
    return s;
}

Bildrec* Bild(SInt32 w, SInt32 h, SInt16 tiefe) {
    Bildrec* b = pvtest::Testbild(w, h, tiefe, [&](SInt32 x, SInt32 y) {
        return tiefe == 32 ? 0xFF000000u | (0x204060u + UInt32(x + y)) : UInt32((x + y) & 255);
    });
    b->Filmtyp = FourCC("    ");
    return b;
}

void Weg(Bildrec*& b) {
    PrvDisposeGWorld(&b->Bildgworld);
    PrvDisposeGWorld(&b->Alphagworld);
    PrvDisposeCTab(&b->Alphafarbtabelle);
    PrvDisposeCTab(&b->Bildfarbtabelle);
    Disposebildptr(b);
}

int Deckung(const Bildrec* b, SInt32 x, SInt32 y) { return int(pvtest::Rohwert(b->Bildgworld, x, y) >> 24); }

class EdgeAndFrame : public pvtest::DialogEngineTest {
protected:
    void SetUp() override {
        DialogEngineTest::SetUp();
        saved_ = *G_origingParameterPtr;
        G_origingParameterPtr->Undomode = 0;
        G_origingParameterPtr->Editfillinvisiblewhite = 0;
    }
    void TearDown() override {
        *G_origingParameterPtr = saved_;
        DialogEngineTest::TearDown();
    }
    Parameterrec saved_{};
};

TEST_F(EdgeAndFrame, FramesOfBothFoldersSortedWithoutCase) {
    pvtest::FileSandbox s;
    for (const char* n : {"b.jpg", " a.JPEG", "C.Jpg", "d.png", "e.jpeg.txt"})
        pvtest::FileSandbox::Write(s.Path(std::string("work/eins/") + n), "x");
    pvtest::FileSandbox::Mkdir(s.Path("work/eins/ordner.jpg"));
    pvtest::FileSandbox::Write(s.Path("work/zwei/B.jpg"), "x");
    const auto liste = pv::effects::Rahmenliste({Spec(s.Path("work/eins")), Spec(s.Path("work/zwei")),
                                                 Spec(s.Path("work/fehlt"), fnfErr)});
    std::vector<std::string> namen;
    for (const auto& r : liste) namen.push_back(r.name.str());
    EXPECT_EQ(namen, (std::vector<std::string>{"a.JPEG", "B.jpg", "b.jpg", "C.Jpg"}));
    EXPECT_EQ(liste[0].datei.name.str(), " a.JPEG") << "the file keeps its name";
}

// The frame (complemented: black keeps the image) over the middle of an
// indexed image: it becomes 32 bits with a channel; outside the frame
// everything is transparent; the white fill turns transparent pixels white.
TEST_F(EdgeAndFrame, FrameBecomesTheAlphaChannel) {
    GWorldPtr rahmen = nullptr;
    ASSERT_EQ(PrvNewGWorld(&rahmen, 10, 10, 32, nullptr), 0);
    for (SInt32 y = 0; y < 10; ++y)
        for (SInt32 x = 0; x < 10; ++x) {
            const bool innen = x >= 2 && x < 8 && y >= 2 && y < 8;
            pvtest::Rohwertsetzen(rahmen, x, y, innen ? 0xFF000000u : 0xFFFFFFFFu);  // complemented white / black
        }
    for (bool weiss : {false, true}) {
        SCOPED_TRACE(weiss);
        Bildrec* b = Bild(40, 30, 8);
        ASSERT_EQ(pv::effects::Rahmenanwenden(b, rahmen, Rect{5, 10, 25, 30}, weiss), noErr);
        EXPECT_EQ(b->Bildtiefe, 32);
        ASSERT_NE(b->Alphagworld, nullptr);
        EXPECT_EQ(Deckung(b, 20, 15), 255) << "inside the frame's white";
        EXPECT_EQ(Deckung(b, 11, 6), 0) << "the frame's black";
        EXPECT_EQ(Deckung(b, 2, 2), 0) << "outside the placed frame";
        const UInt32 aussen = pvtest::Rohwert(b->Bildgworld, 2, 2) & 0xFFFFFF;
        EXPECT_EQ(aussen == 0xFFFFFF, weiss);
        EXPECT_NE(pvtest::Rohwert(b->Bildgworld, 20, 15) & 0xFFFFFF, 0xFFFFFFu);
        Weg(b);
    }
    PrvDisposeGWorld(&rahmen);
}

TEST_F(EdgeAndFrame, ResizingKeepsTheProportionsInsideThePreview) {
    const Rect grenzen{0, 0, 100, 200};
    // Slope 2 (twice as wide as high), fixed corner at the top left.
    Point p = pv::effects::Eckeziehen(Point{10, 10}, 2.0, Point{40, 90}, grenzen);
    EXPECT_EQ(p.h, 90);
    EXPECT_EQ(p.v, 50);
    p = pv::effects::Eckeziehen(Point{10, 10}, 2.0, Point{95, 60}, grenzen);
    EXPECT_EQ(p.v, 95);
    EXPECT_EQ(p.h, 180);
    // The fixed corner lower down: the mouse 40 across and 10 down leads by
    // its width.
    p = pv::effects::Eckeziehen(Point{50, 10}, 2.0, Point{60, 50}, grenzen);
    EXPECT_EQ(p.h, 50);
    EXPECT_EQ(p.v, 70);
    // Stopped by an edge: still the same proportions.
    p = pv::effects::Eckeziehen(Point{10, 10}, 2.0, Point{99, 500}, grenzen);
    EXPECT_LE(p.h, 200);
    EXPECT_LE(p.v, 100);
    EXPECT_NEAR(double(p.h - 10) / double(p.v - 10), 2.0, 0.05);
}

// The dialog with a frame of ImageMagick's: OK applies the first frame,
// fitted over the whole image; Cancel and an empty folder change nothing.
TEST_F(EdgeAndFrame, DialogAppliesTheChosenFrame) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    pvtest::FileSandbox s;
    Bildrec* b = Bild(80, 60, 32);
    const UInt32 vorher = pvtest::Rohwert(b->Bildgworld, 1, 1);
    Edgeandframefilter(b);  // no frames anywhere: a message
    EXPECT_EQ(b->Alphagworld, nullptr);
    EXPECT_EQ(pvtest::Rohwert(b->Bildgworld, 1, 1), vorher);

    const std::string ordner = s.Support() + "/Edges and Frames";
    pvtest::FileSandbox::Mkdir(ordner);
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "80x60", "xc:black", "-fill", "white", "-draw",
                                    "rectangle 10,10 69,49", "-quality", "100", ordner + "/Rahmen Ä.jpg"}));
    pv::ui::driver::AnswerNextModal(2);
    Edgeandframefilter(b);
    EXPECT_EQ(b->Alphagworld, nullptr) << "Cancel";

    G_origingParameterPtr->Editfillinvisiblewhite = 1;
    Edgeandframefilter(b);
    ASSERT_NE(b->Alphagworld, nullptr);
    EXPECT_EQ(Deckung(b, 40, 30), 255);
    EXPECT_LE(Deckung(b, 3, 3), 8);
    EXPECT_EQ(pvtest::Rohwert(b->Bildgworld, 2, 2) & 0xFFFFFF, 0xFFFFFFu) << "filled with white";
    EXPECT_EQ(G_origingParameterPtr->Editfillinvisiblewhite, 1);
    Weg(b);
}

// The reduced picture fills the preview box inside its 1-pixel border: a
// tall picture reaches from the box's second row to its last but one (the
// picture's light grey outline there), a wide one from its second column.
TEST_F(EdgeAndFrame, ThePreviewFillsItsBoxInsideTheBorder) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    pvtest::FileSandbox s;
    const std::string ordner = s.Support() + "/Edges and Frames";
    pvtest::FileSandbox::Mkdir(ordner);
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "16x12", "xc:black", ordner + "/0.jpg"}));
    for (const bool hoch : {true, false}) {
        SCOPED_TRACE(hoch ? "tall" : "wide");
        Bildrec* b = Bild(hoch ? 20 : 400, hoch ? 400 : 20, 32);
        std::vector<UInt32> rand;
        pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
            pv::ui::UpdateScreen();
            const Rect r = Itemrechteck(d, 5);
            const SInt16 mv = SInt16((r.top + r.bottom) / 2), mh = SInt16((r.left + r.right) / 2);
            if (hoch) {
                rand = {pvtest::Dialogschirm(d, Point{SInt16(r.top + 1), mh}),
                        pvtest::Dialogschirm(d, Point{SInt16(r.bottom - 2), mh})};
            } else {
                rand = {pvtest::Dialogschirm(d, Point{mv, SInt16(r.left + 1)}),
                        pvtest::Dialogschirm(d, Point{mv, SInt16(r.right - 2)})};
            }
        });
        pv::ui::driver::AnswerNextModal(2);
        Edgeandframefilter(b);
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        EXPECT_EQ(rand, (std::vector<UInt32>{0xC8C8C8, 0xC8C8C8}));
        Weg(b);
    }
}

// The wheel over the list scrolls it (clamped to the last rows), a click
// chooses the frame in the row under it.
TEST_F(EdgeAndFrame, WheelScrollsTheListAndAClickChooses) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    pvtest::FileSandbox s;
    const std::string ordner = s.Support() + "/Edges and Frames";
    pvtest::FileSandbox::Mkdir(ordner);
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "16x12", i == 4 ? "xc:white" : "xc:black",
                                        ordner + "/" + std::to_string(i) + ".jpg"}));
    G_dialogposptr->pos[kRahmendialogposslot] = (SInt32(100) << 16) | 80;  // left 100, top 80
    Bildrec* b = Bild(32, 24, 32);
    // Two rows show at a time: the list scrolls at most to entry 4.
    pv::ui::driver::Wheel(Point{SInt16(80 + 100), SInt16(100 + 50)}, -9);
    pv::ui::driver::Click(Point{SInt16(80 + 28 + 40), SInt16(100 + 50)});
    Edgeandframefilter(b);
    ASSERT_NE(b->Alphagworld, nullptr);
    EXPECT_EQ(Deckung(b, 16, 12), 255) << "the white frame 4.jpg was chosen";
    EXPECT_EQ(Deckung(b, 0, 0), 255);
    Weg(b);
}

// In the preview a drag that starts on a side away from the corners moves
// the frame; one that starts on a corner resizes it. A white frame (it keeps
// what it covers, the rest is hidden) over an image the size of the
// preview's inside: shrunk to about half from its lower right corner, then
// dragged by its left side 150 across and 100 down, it keeps the image from
// (150, 100) to about (334, 240) and no longer its top left.
TEST_F(EdgeAndFrame, ASideMovesTheFrameACornerResizesIt) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    pvtest::FileSandbox s;
    const std::string ordner = s.Support() + "/Edges and Frames";
    pvtest::FileSandbox::Mkdir(ordner);
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "126x96", "xc:white", ordner + "/0.jpg"}));
    G_dialogposptr->pos[kRahmendialogposslot] = (SInt32(100) << 16) | 80;  // left 100, top 80
    // The preview's inside is 378 x 288 at (151, 29) of the dialog.
    Bildrec* b = Bild(378, 288, 32);
    const auto global = [](SInt16 v, SInt16 h) { return Point{SInt16(80 + v), SInt16(100 + h)}; };
    pv::ui::driver::Drag(global(312, 524), global(168, 335), 0, 4);
    pv::ui::driver::Drag(global(100, 155), global(200, 305), 0, 4);
    Edgeandframefilter(b);
    ASSERT_NE(b->Alphagworld, nullptr);
    EXPECT_EQ(Deckung(b, 250, 170), 255) << "inside the moved frame";
    EXPECT_EQ(Deckung(b, 320, 225), 255) << "inside the moved frame, near its far corner";
    EXPECT_EQ(Deckung(b, 40, 40), 0) << "where the frame was before the move";
    EXPECT_EQ(Deckung(b, 360, 270), 0) << "outside the frame";
    Weg(b);
}

}  // namespace
