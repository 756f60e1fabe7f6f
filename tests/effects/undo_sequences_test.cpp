// Undo and redo over the commands a person uses, one after another: after
// every walk back and forth through the history the picture (pixels, size,
// depth and text layers) is the one recorded when the history was at that
// place, and the level below the index names the command that made it (the
// text the Edit menu's Undo item shows). The commands save levels of
// different kinds (palette, pixels, pixels with geometry, the layer list),
// so a redo must bring back what the redone command changed, whatever the
// next command's level holds.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "../processing/raw_pixels.h"
#include "bridges/PrvGWorld.h"
#include "effects/ColourEffects.h"
#include "effects/CropToSelection.h"
#include "effects/Undo.h"
#include "effects/UnsharpDialogs.h"
#include "foundation/dialog_test_support.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/Parameterrec.h"
#include "processing/ConvolutionFilters.h"
#include "processing/GammaCorrection.h"
#include "processing/MirrorInvert.h"
#include "processing/Rotate90.h"
#include "records/Bildrec.h"
#include "support/dialog_environment.h"
#include "support/slider_dialogs.h"
#include "tools/TextTool.h"
#include "windows/CloseImage.h"
#include "windows/SelectionEnd.h"
#include "windows/TextLayers.h"

namespace {

UInt64 Fnv(const void* data, std::size_t n, UInt64 h = 1469598103934665603ull) {
    const UInt8* p = static_cast<const UInt8*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// What a person sees of the picture: size, depth, every pixel, the palette
// and the text layers.
UInt64 Picture(const Bildrec* b) {
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(b->Bildgworld, &w, &h);
    const SInt32 head[4] = {w, h, PrvGetPixelDepth(b->Bildgworld), b->Layeranzahl};
    UInt64 hash = Fnv(head, sizeof head);
    const std::vector<UInt32> px = pvtest::Pixel32(b->Bildgworld);
    hash = Fnv(px.data(), px.size() * sizeof(UInt32), hash);
    if (b->Bildtiefe <= 8) hash = Fnv(b->Bildpalette, sizeof b->Bildpalette, hash);
    const std::vector<UInt8> layers = pv::layers::Layertabelleschreiben(b);
    return Fnv(layers.data(), layers.size(), hash);
}

void Select(Bildrec* b, SInt32 l, SInt32 t, SInt32 r, SInt32 u) {
    if (!b->Markierungsregion) b->Markierungsregion = NewRgn();
    const Rect box{SInt16(t), SInt16(l), SInt16(u), SInt16(r)};
    RectRgn(b->Markierungsregion, &box);
    PrvSetLongRect(&b->Markierungsrect, l, t, r, u);
    b->Markierungrechteckig = true;
    b->Markierungvorhanden = 1;
}

void Deselect(Bildrec* b) {
    if (b->Markierungsregion) DisposeRgn(b->Markierungsregion);
    b->Markierungsregion = nullptr;
    PrvDisposeGWorld(&b->Markierungsgworld);
    PrvDisposeGWorld(&b->Markierungsmaske);
    b->Markierungvorhanden = 0;
}

// A text field at a place of its own for each step of the history.
void TypeText(Bildrec* b, const std::string& text) {
    const SInt32 d = 7 * b->Undoindex;
    Textfeldanlegen(b, Point{SInt16(6 + d), SInt16(4 + d)}, true, 4 + d, 6 + d, 60 + d, 30 + d, Str255());
    for (char c : text) Tasteintextfeld(b, UInt8(c), 0);
    Texteinbrennen(b);
}

struct Command {
    const char* name;
    SInt32 undoText;  // the text number of the level it saves
    std::function<void(Bildrec*)> run;
};

const std::vector<Command>& Commands() {
    static const std::vector<Command> all = {
        {"gamma", 21, [](Bildrec* b) { ASSERT_TRUE(Dogammakorrektur(b, 1.6, b->Bildgworld, 0)); }},
        {"unsharp mask", 40,
         [](Bildrec* b) {
             pv::ui::driver::AnswerNextModal(1);
             Unsharpmask(b);
         }},
        {"invert", 17, [](Bildrec* b) { Bildinvertieren(b, false); }},
        // As the Image menu's rotate item does it.
        {"rotate", 11,
         [](Bildrec* b) {
             Bildretten(b, 11, kUndoinhaltpixelgeometrie, true);
             ASSERT_TRUE(Drehenum90grad(b, false, true, 0, false));
         }},
        {"crop", 33,
         [](Bildrec* b) {
             Select(b, 3, 2, b->Bildbreite - 5, b->Bildhoehe - 4);
             Abschneiden(b);
             Deselect(b);
         }},
        {"text layer", 15,
         [](Bildrec* b) {
             G_origingParameterPtr->Editlayercreationactive = 1;
             TypeText(b, "Ab");
             ASSERT_GE(b->Layeranzahl, 2);
         }},
        {"text into the pixels", 15,
         [](Bildrec* b) {
             G_origingParameterPtr->Editlayercreationactive = 0;
             TypeText(b, "Cd");
         }},
        // As the Filter Matrix menu's Blur item does it: the named matrix.
        {"blur", 25, [](Bildrec* b) { Matrixnameanwenden(b, Str255("Blur"), false); }},
        {"sepia", 55, [](Bildrec* b) { ASSERT_EQ(Dosepia(b, false), noErr); }},
        // As the Mirror menu's first item does it.
        {"mirror", 18,
         [](Bildrec* b) {
             Bildretten(b, 18, kUndoinhaltpixel, true);
             Spiegelnanderyachse(b, true, 0, true);
         }},
        {"paint the selection", 71,
         [](Bildrec* b) {
             const SInt32 d = 5 * b->Undoindex;
             Select(b, 2 + d, 2, 12 + d, 9);
             Markierungmitvordergrundfarbefuellen(b);
             Markierungloeschen(b, true, false);  // the filled selection laid down
         }},
    };
    return all;
}

class UndoSequences : public pvtest::DialogEnvironmentTest {
protected:
    void SetUp() override {
        DialogEnvironmentTest::SetUp();
        Parameterrec& p = *G_origingParameterPtr;
        p.Editunsharopmaskradius = 150;
        p.Editunsharopmaskamount = 120;
        p.Editunsharopmaskthreshold = 0;
        p.Editunicodeinput = 0;
        p.Displayresizeafterscale = 0;
        p.Displayresizeifsmaller = 0;
    }

    // Runs the commands one after another from a fresh picture, then walks
    // the history by `moves` ('u' undo, 'r' redo) and compares after each
    // move.
    void Walk(const std::vector<std::size_t>& chosen, const std::string& moves) {
        std::string names;
        for (std::size_t i : chosen) names += std::string(names.empty() ? "" : ", ") + Commands()[i].name;
        SCOPED_TRACE(names + " / " + moves);
        Bildrec* b = pvtest::Zufallsbild(40, 30, 5);
        b->Vordergrundfarbe = RGBColor{0xFFFF, 0x2000, 0x1000};
        b->Hintergrundfarbe = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
        b->Textschriftindex = 3;
        b->Textgroesse = 12;
        std::vector<UInt64> at{Picture(b)};
        for (std::size_t i : chosen) {
            Commands()[i].run(b);
            if (::testing::Test::HasFatalFailure()) break;
            at.push_back(Picture(b));
            ASSERT_NE(at.back(), at[at.size() - 2]) << Commands()[i].name << " changed nothing";
        }
        if (!::testing::Test::HasFatalFailure()) {
            ASSERT_EQ(b->Undoindex, SInt32(chosen.size()));
            SInt32 pos = SInt32(chosen.size());
            for (std::size_t m = 0; m < moves.size(); ++m) {
                if (moves[m] == 'u' && pos > 0) {
                    Aktbildundo(b);
                    --pos;
                } else if (moves[m] == 'r' && pos < SInt32(chosen.size())) {
                    Aktbildredo(b);
                    ++pos;
                } else {
                    continue;
                }
                ASSERT_EQ(b->Undoindex, pos) << "move " << m;
                EXPECT_EQ(Picture(b), at[std::size_t(pos)]) << "after move " << m << " the picture of place " << pos;
                if (pos > 0)
                    EXPECT_EQ(b->Undoebenen[pos - 1].undotextnr, Commands()[chosen[std::size_t(pos - 1)]].undoText)
                        << "the Undo item names the command that made the picture";
            }
        }
        Fensterinhaltloeschen(b);
    }

};

// Walks that go back and forth, and a random one from a seed.
std::vector<std::string> Moves(std::size_t n, unsigned seed) {
    std::vector<std::string> all = {
        std::string(n, 'u') + std::string(n, 'r') + std::string(n, 'u') + std::string(n, 'r'),
        "urururu" + std::string(n, 'u') + "r" + "u" + std::string(n, 'r'),
    };
    std::mt19937 rng(seed);
    std::string random;
    for (int i = 0; i < 20; ++i) random += (rng() & 1) ? 'u' : 'r';
    all.push_back(random);
    return all;
}

TEST_F(UndoSequences, EveryPairOfCommands) {
    const std::size_t n = Commands().size();
    unsigned seed = 1;
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = 0; b < n; ++b)
            for (const std::string& moves : Moves(2, seed++)) Walk({a, b}, moves);
}

TEST_F(UndoSequences, Triples) {
    // The walk a person reported: gamma, unsharp mask and a text edit, three
    // undos and two redos leave the unsharp mask in the picture.
    Walk({0, 1, 5}, "uuurr");
    const std::vector<std::vector<std::size_t>> triples = {
        {0, 1, 5}, {0, 1, 6}, {3, 5, 1}, {7, 5, 4}, {7, 3, 5}, {1, 4, 2}, {6, 5, 0}, {5, 5, 3},
    };
    unsigned seed = 100;
    for (const auto& t : triples)
        for (const std::string& moves : Moves(3, seed++)) Walk(t, moves);
}

}  // namespace
