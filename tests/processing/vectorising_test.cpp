// Vectorising: the pen commands of the tracing (a single pixel, a line,
// neighbouring runs of two colours, every depth), the HP-GL text file, the
// picture file drawn back into pixels, an all-white image, a palette without
// white, and the command with its dialogs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../processing/raw_pixels.h"
#include "bridges/PrvGWorld.h"
#include "foundation/Offscreen.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/Pictures.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Navigation.h"
#include "prefs/Parameterrec.h"
#include "processing/Vectorising.h"
#include "records/Bildrec.h"
#include "records/Globals.h"
#include "support/external_tools.h"
#include "support/open_documents.h"
#include "support/settings_state.h"
#include "support/temp_dir.h"
#include "windows/CloseImage.h"

namespace {

using pv::processing::Vektorbefehl;
using pvtest::Rohwert;
using pvtest::Rohwertsetzen;

std::string Text(const std::vector<Vektorbefehl>& befehle) {
    std::string t;
    for (const Vektorbefehl& b : befehle)
        t += (b.zeichnen ? "D" : "M") + std::to_string(b.x) + "," + std::to_string(b.y) + " ";
    return t;
}

class Vectorising : public pvtest::Dokumenttest {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    // The records made without a window are freed here.
    void TearDown() override {
        for (Bildrec*& b : ohnefenster_)
            if (b && !b->Bildfenster) Fensterinhaltloeschen(b);
        ohnefenster_.clear();
        pvtest::Dokumenttest::TearDown();
    }
    static inline std::vector<Bildrec*> ohnefenster_;
    // A white image of the depth; indexed depths get a grey ramp with white
    // last (or the palette given).
    static Bildrec* Weiss(SInt32 tiefe, SInt32 w, SInt32 h) {
        RGBColor palette[256];
        const int n = tiefe <= 8 ? 1 << tiefe : 256;
        for (int i = 0; i < 256; ++i) {
            const UInt16 g = UInt16(i >= n - 1 ? 0xFFFF : i * 0xFFFF / (n - 1));
            palette[i] = RGBColor{g, g, g};
        }
        Bildrec* b = pvtest::Dokumentdatensatz(tiefe, w, h, "lines.png", palette);
        const UInt32 weiss = tiefe == 32 ? 0x00FFFFFFu : tiefe == 16 ? 0x7FFFu : UInt32(n - 1);
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) Rohwertsetzen(b->Bildgworld, x, y, weiss);
        ohnefenster_.push_back(b);
        return b;
    }
    static std::vector<Vektorbefehl> Befehle(Bildrec* b) {
        std::vector<Vektorbefehl> v;
        EXPECT_EQ(pv::processing::Vektorisierungsbefehle(b, v, nullptr), noErr);
        return v;
    }
    static FSSpec Spec(const std::filesystem::path& p) {
        FSSpec s{};
        pv::files::PathToSpec(p.string(), s);
        return s;
    }
};

// A single pixel: two moves to it and no draw; a horizontal line: a move,
// one draw to its end and a move back to its start.
TEST_F(Vectorising, PenCommandsOfPixelAndLineAtEveryDepth) {
    for (SInt32 tiefe : {1, 2, 4, 8, 16, 32}) {
        SCOPED_TRACE(tiefe);
        Bildrec* b = Weiss(tiefe, 30, 12);
        Rohwertsetzen(b->Bildgworld, 4, 2, 0);
        for (SInt32 x = 10; x <= 20; ++x) Rohwertsetzen(b->Bildgworld, x, 5, 0);
        const UInt32 vorher = Rohwert(b->Bildgworld, 4, 2);
        EXPECT_EQ(Text(Befehle(b)), "M4,2 M4,2 M10,5 D20,5 M10,5 ");
        EXPECT_EQ(Rohwert(b->Bildgworld, 4, 2), vorher);  // the image itself is not changed
    }
}

// Runs of two colours side by side are traced separately; a diagonal and an
// L shape become one chain each.
TEST_F(Vectorising, RunsOfDifferentColoursAndShapes) {
    Bildrec* b = Weiss(32, 20, 10);
    for (SInt32 x = 2; x <= 5; ++x) Rohwertsetzen(b->Bildgworld, x, 1, 0x00FF0000);
    for (SInt32 x = 6; x <= 8; ++x) Rohwertsetzen(b->Bildgworld, x, 1, 0x000000FF);
    for (SInt32 i = 0; i < 4; ++i) Rohwertsetzen(b->Bildgworld, 12 + i, 3 + i, 0);
    EXPECT_EQ(Text(Befehle(b)), "M2,1 D5,1 M2,1 M6,1 D8,1 M6,1 M12,3 D15,6 M12,3 ");
    Bildrec* l = Weiss(8, 10, 10);
    for (SInt32 x = 1; x <= 4; ++x) Rohwertsetzen(l->Bildgworld, x, 1, 0);
    for (SInt32 y = 2; y <= 5; ++y) Rohwertsetzen(l->Bildgworld, 4, y, 0);
    EXPECT_EQ(Text(Befehle(l)), "M1,1 D4,1 D4,5 M1,1 ");
}

// The HP-GL text with the y axis turned up; an all-white image gives an
// empty text file and no picture file.
TEST_F(Vectorising, HpglFileAndAllWhite) {
    pvtest::TempDir dir;
    Bildrec* b = Weiss(32, 30, 12);
    for (SInt32 x = 10; x <= 20; ++x) Rohwertsetzen(b->Bildgworld, x, 5, 0x00102030);
    ASSERT_EQ(pv::processing::Vektorisierenausfuehren(b, Spec(dir / "line.hpgl"), false, nullptr), noErr);
    const std::vector<UInt8> text = pvtool::Lesen(dir / "line.hpgl");
    EXPECT_EQ(std::string(text.begin(), text.end()), "PUPA10,7PDPA20,7PUPA10,7");

    Bildrec* w = Weiss(32, 8, 8);
    ASSERT_EQ(pv::processing::Vektorisierenausfuehren(w, Spec(dir / "white.hpgl"), false, nullptr), noErr);
    EXPECT_TRUE(std::filesystem::exists(dir / "white.hpgl"));
    EXPECT_EQ(std::filesystem::file_size(dir / "white.hpgl"), 0u);
    ASSERT_EQ(pv::processing::Vektorisierenausfuehren(w, Spec(dir / "white.pict"), true, nullptr), noErr);
    EXPECT_FALSE(std::filesystem::exists(dir / "white.pict"));
}

// The picture file: 512 zero bytes, then a picture of the image's frame
// whose lines, drawn back into a white buffer, cover the traced pixels.
TEST_F(Vectorising, PictureFileDrawsTheLines) {
    pvtest::TempDir dir;
    Bildrec* b = Weiss(32, 40, 20);
    for (SInt32 x = 5; x <= 30; ++x) Rohwertsetzen(b->Bildgworld, x, 4, 0x00FF0000);
    for (SInt32 y = 6; y <= 15; ++y) Rohwertsetzen(b->Bildgworld, 10, y, 0x000000FF);
    ASSERT_EQ(pv::processing::Vektorisierenausfuehren(b, Spec(dir / "lines.pict"), true, nullptr), noErr);
    const std::vector<UInt8> datei = pvtool::Lesen(dir / "lines.pict");
    ASSERT_GT(datei.size(), 512u + 10u);
    for (std::size_t i = 0; i < 512; ++i) ASSERT_EQ(datei[i], 0) << i;
    Handle h = NewHandle(Size(datei.size() - 512));
    ASSERT_NE(h, nullptr);
    std::memcpy(*h, datei.data() + 512, datei.size() - 512);
    PicHandle bild = reinterpret_cast<PicHandle>(h);
    Rect rahmen{};
    QDGetPictureBounds(bild, &rahmen);
    EXPECT_EQ(rahmen.right - rahmen.left, 40);
    EXPECT_EQ(rahmen.bottom - rahmen.top, 20);
    GWorldPtr ziel = nullptr;
    ASSERT_EQ(PrvNewGWorld(&ziel, 40, 20, 32, nullptr), 0);
    {
        pv::bridges::GWorldLock sperre(ziel);
        GWorldRetten();
        SetGWorld(ziel, nullptr);
        Rect alles{0, 0, 20, 40};
        EraseRect(&alles);
        DrawPicture(bild, &rahmen);
        GWorldRestaurieren();
    }
    for (SInt32 x = 5; x <= 30; ++x) EXPECT_EQ(Rohwert(ziel, x, 4) & 0xFFFFFF, 0u) << x;
    for (SInt32 y = 6; y <= 15; ++y) EXPECT_EQ(Rohwert(ziel, 10, y) & 0xFFFFFF, 0u) << y;
    EXPECT_EQ(Rohwert(ziel, 20, 12) & 0xFFFFFF, 0xFFFFFFu);
    PrvDisposeGWorld(&ziel);
    DisposeHandle(h);
}

// Indexed palettes: without white nothing is traced and alert 46 says why;
// with white at index 0 and 255, 255 is the white erased to.
TEST_F(Vectorising, PaletteWhite) {
    pvtest::TempDir dir;
    Bildrec* b = Weiss(8, 6, 6);
    b->Bildpalette[255] = RGBColor{0xFFFF, 0xFFFF, 0xFEFF};
    G_ScriptResultStr.clear();
    std::vector<Vektorbefehl> v;
    EXPECT_EQ(pv::processing::Vektorisierungsbefehle(b, v, nullptr), paramErr);
    G_scriptaktiv = true;  // the alert's text lands in the script result
    EXPECT_EQ(pv::processing::Vektorisierenausfuehren(b, Spec(dir / "none.hpgl"), false, nullptr), paramErr);
    G_scriptaktiv = false;
    EXPECT_FALSE(std::filesystem::exists(dir / "none.hpgl"));
    EXPECT_NE(G_ScriptResultStr.str().find("no white"), std::string::npos) << G_ScriptResultStr.str();

    Bildrec* z = Weiss(8, 6, 6);
    z->Bildpalette[0] = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    for (SInt32 x = 1; x <= 3; ++x) Rohwertsetzen(z->Bildgworld, x, 2, 7);
    EXPECT_EQ(Text(Befehle(z)), "M1,2 D3,2 M1,2 ");
}

// The command: the save dialog's file, the choice of HP-GL text stored.
TEST_F(Vectorising, CommandWritesTheChosenKind) {
    pvtest::TempDir dir;
    Bildrec* b = Weiss(32, 16, 8);
    for (SInt32 x = 3; x <= 9; ++x) Rohwertsetzen(b->Bildgworld, x, 2, 0);
    ASSERT_TRUE(Neuesbild(b, true, 100, false, false, 0, 0, kOeffnenmodusnormal, false, false));
    G_origingParameterPtr->Vectorizeaspict = 1;
    pv::ui::driver::AnswerNextFileDialog((dir / "command.txt").c_str());
    pv::ui::driver::AnswerNextModal(4);  // the second choice: HP-GL text
    pv::ui::driver::AnswerNextModal(1);
    Vektorisieren(b);
    EXPECT_EQ(G_origingParameterPtr->Vectorizeaspict, 0);
    const std::vector<UInt8> text = pvtool::Lesen(dir / "command.txt");
    EXPECT_EQ(std::string(text.begin(), text.end()), "PUPA3,6PDPA9,6PUPA3,6");
    // Cancel in the save dialog: nothing.
    Vektorisieren(b);
    EXPECT_EQ(std::filesystem::directory_iterator(dir.Path()) == std::filesystem::directory_iterator(), false);
}

}  // namespace
