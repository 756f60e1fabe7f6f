// Text rendered into images (FreeType through our QuickDraw), the large tool
// cursors, the text layers of 32-bit images with their undo levels, and the
// text tool's Unicode text box.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../support/external_tools.h"
#include "../support/temp_dir.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvTextFields.h"
#include "effects/Undo.h"
#include "foundation/Offscreen.h"
#include "foundation/TempFiles.h"
#include "image_window_support.h"
#include "platform/corefoundation/CFString.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextObjects.h"
#include "records/Globals.h"
#include "processing/FreeRotation.h"
#include "shell/ImageEditCommands.h"
#include "shell/ImageMenuCommands.h"
#include "shell/MenuDispatch.h"
#include "tools/PointerHand.h"
#include "tools/Selection.h"
#include "tools/TextBox.h"
#include "tools/TextTool.h"
#include "tools/ToolBox.h"
#include "windows/ImageDrawing.h"
#include "windows/TextLayers.h"
#include "windows/TextRendering.h"

namespace {

using pvtest::ColorIs;
using pvtest::Rgb8;

// GetCPixel reads from the current port, so gw is made current for one read and the caller's port
// is put back afterwards. The loops below can therefore call this in the middle of drawing. The
// coordinates are narrowed to 16 bits and the returned channels are 16 bits wide.
RGBColor GworldPixel(GWorldPtr gw, SInt32 x, SInt32 y) {
    GWorldRetten();
    PrvSetGWorld(gw);
    RGBColor c{};
    GetCPixel(short(x), short(y), &c);
    GWorldRestaurieren();
    return c;
}

// Bounds of the pixels that differ from white in a mask (left, top,
// right, bottom; empty when none).
struct Ink {
    // The start values lie outside what an image can hold, so the first ink pixel replaces all
    // four through min and max. right and bottom are exclusive: one pixel at x = 7 gives left 7,
    // right 8 and width 1.
    SInt32 left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    // greys is a subset of pixels: ink whose red value is neither 0 nor 255, which is what
    // smoothed glyph edges leave.
    SInt32 pixels = 0, greys = 0;
    bool empty() const { return right < 0; }
    // Meaningful only when empty() is false; without ink the start values make the width and the
    // height large negative numbers.
    SInt32 width() const { return right - left; }
    SInt32 height() const { return bottom - top; }
};
// Scans the whole buffer from (0, 0) and uses the bounds only for their extent. Only red is looked
// at, which is enough for masks and alpha channels in black, white and grey, but not for a
// coloured picture.
Ink InkOf(GWorldPtr gw) {
    Rect r;
    PrvGetGWorldBounds(gw, &r);
    Ink k;
    for (SInt32 y = 0; y < r.bottom - r.top; ++y)
        for (SInt32 x = 0; x < r.right - r.left; ++x) {
            const UInt16 v = GworldPixel(gw, x, y).red >> 8;
            if (v == 255) continue;
            ++k.pixels;
            if (v != 0) ++k.greys;
            k.left = std::min(k.left, x);
            k.top = std::min(k.top, y);
            k.right = std::max(k.right, x + 1);
            k.bottom = std::max(k.bottom, y + 1);
        }
    return k;
}

// Renders text into a mask of w x h, measures it and frees it, so callers have nothing to dispose.
// The 0 before stil is the justification, the left edge; tests of other justifications call
// Textmaskerendern themselves.
Ink MaskInk(const std::string& text, SInt32 px, SInt32 stil = 0, bool glatt = true, SInt32 w = 600, SInt32 h = 200) {
    GWorldPtr m = pv::textrender::Textmaskerendern(text, w, h, kFontIDGeneva, 0, stil, px, glatt);
    // EXPECT rather than ASSERT, since ASSERT can't be used in a function that returns a value. A
    // failed rendering is reported here and then comes back as empty ink.
    EXPECT_NE(m, nullptr);
    if (!m) return {};
    const Ink k = InkOf(m);
    PrvDisposeGWorld(&m);
    return k;
}

// Fixture for tests on real image windows. It puts the global parameters into a known state, and
// on the way out it frees what the tests hung on their images: text box, undo levels, layers and
// alpha channel.
class TextLayers : public pvtest::ImageWindowTest {
protected:
    void SetUp() override {
        // The base set-up comes before the changes to the parameter record. TearDown copies saved_
        // back over the whole record, so a test may change any parameter without restoring it.
        ImageWindowTest::SetUp();
        Parameterrec& p = *G_origingParameterPtr;
        p.Undomode = 1;
        // Pvaddlayer refuses to add a layer while this is 0; tests that want text in the pixels
        // switch it off again.
        p.Editlayercreationactive = 1;
        p.Edittexttoolfillbackground = 0;
        // With 1 a font size is taken as pixels whatever the image's resolution; with 0 it is
        // scaled by resolution / 72.
        p.Edittextsizebase72ppi = 1;
        p.Editunicodeinput = 1;
        p.Editdrawinalphachannel = 0;
        // The answer is fixed, so whether an undo level is stored doesn't depend on how full the
        // disk of the test machine is. TearDown removes the hook again.
        pv::undo::SetFreeSpaceCheckForTesting([](SInt16) { return true; });
        PrvInitTextension();
    }
    // The images are stripped before the base class's TearDown runs, and open text boxes are
    // closed while the text extension is still running, because PrvTerminateTextension comes after
    // the loop.
    void TearDown() override {
        for (Bildrec* b : made_) {
            // The false abandons the text. With true an open box would be committed here, adding a
            // layer or an undo level in the middle of the clean-up.
            if (b->Texttxnobjekt) Bildremovetext(b, false, nullptr, true);
            Aktbildundoaus(b);
            Pvdeletelayers(b);
            PrvDisposeGWorld(&b->Alphagworld);
            PrvDisposeCTab(&b->Alphafarbtabelle);
        }
        pv::undo::SetFreeSpaceCheckForTesting(nullptr);
        PrvTerminateTextension();
        ImageWindowTest::TearDown();
        *G_origingParameterPtr = saved_;
    }
    // The picture is a pattern, not one flat colour: red runs through 90 to 96 with x, blue
    // through 60 to 64 with y. Pixel (8, 6) is (91, 140, 61). A picture shifted by a pixel or
    // mirrored therefore fails a comparison, and neither text colour occurs in it.
    Bildrec* Grey(SInt32 w = 200, SInt32 h = 100) {
        Bildrec* b = MakeImage(320, 240, w, h, 1.0, [](SInt32 x, SInt32 y) { return Rgb8(90 + (x % 7), 140, 60 + (y % 5)); });
        b->Textschriftindex = kFontIDGeneva;
        b->Textgroesse = 24;
        b->Textglaettung = 1;
        b->Vordergrundfarbe = Rgb8(200, 10, 20);
        b->Hintergrundfarbe = Rgb8(250, 250, 250);
        return b;
    }
    // Adds a layer holding `text` at `r`.
    SInt32 AddLayer(Bildrec* b, const std::string& text, PrvLongRect r, bool unicode = true) {
        // The first call on an image without layers makes two entries, the background at 0 and the
        // text at 1, so the first index returned is 1. The new layer is the last in the list,
        // which is where the next line finds it.
        EXPECT_TRUE(Pvaddlayer(b, true));
        Layerrec& l = b->Layerliste[b->Layeranzahl - 1];
        l.Layerrect = r;
        if (unicode)
            l.Layertextcf = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                                   CFIndex(text.size()), kCFStringEncodingUTF8, false);
        else
            l.Layertext.assign(text);
        return b->Layeranzahl - 1;
    }
    // The copy belongs to the caller, who frees it with PrvDisposeGWorld.
    GWorldPtr Copy(GWorldPtr gw) { return Clonegworld(gw, nullptr); }
    // By default true if a and b agree at each pixel of r, and false at the first difference. With
    // inside false the question is turned round: true as soon as one pixel agrees, false if none
    // does. An empty r returns inside without reading a pixel.
    static bool SamePixels(GWorldPtr a, GWorldPtr b, PrvLongRect r, bool inside = true) {
        for (SInt32 y = r.top; y < r.bottom; ++y)
            for (SInt32 x = r.left; x < r.right; ++x)
                if (!pvtest::SameColor(GworldPixel(a, x, y), GworldPixel(b, x, y)) == inside) return !inside;
        return inside;
    }
};

// Runs without the fixture, so it saves and restores the parameter record itself. The checks are
// EXPECTs, which lets the restoring line run even when one fails.
TEST(TextRendering, PixelSizeFollowsTheResolutionSetting) {
    Parameterrec saved = *G_origingParameterPtr;
    Bildrec b{};
    b.Aufloesungx = 300;
    G_origingParameterPtr->Edittextsizebase72ppi = 0;
    // 12 points at 300 pixels per inch: 12 x 300 / 72 = 50.
    EXPECT_EQ(Getrealfontsize(&b, 12), 50);
    G_origingParameterPtr->Edittextsizebase72ppi = 1;
    EXPECT_EQ(Getrealfontsize(&b, 12), 12);
    *G_origingParameterPtr = saved;
}

// Checks our renderer against an independent one. The reference is set in DejaVu Sans, so the test
// depends on kFontIDGeneva being drawn with that face or one of the same measurements.
TEST(TextRendering, InkBoundsAgreeWithImageMagick) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick missing";
    struct Case {
        const char* text;
        SInt32 px;
    };
    for (const Case& c : {Case{"Hello", 40}, Case{"Wxyz 123", 24}, Case{"gjpq", 60}}) {
        const Ink k = MaskInk(c.text, c.px);
        ASSERT_FALSE(k.empty()) << c.text;
        std::string out;
        // -trim cuts the label down to its ink, so %w and %h can be compared with Ink's width and
        // height. At ImageMagick's default of 72 pixels per inch a point size equals a pixel size.
        ASSERT_TRUE(pvtool::Programm({pvtool::kConvert, "-font", "DejaVu-Sans", "-pointsize",
                                             std::to_string(c.px), std::string("label:") + c.text, "-trim",
                                             "-format", "%w %h", "info:"},
                                            out));
        int w = 0, h = 0;
        ASSERT_EQ(std::sscanf(out.c_str(), "%d %d", &w, &h), 2) << out;
        // Two pixels of play, because the two renderers may round and smooth the glyph edges
        // differently.
        EXPECT_NEAR(k.width(), w, 2) << c.text;
        EXPECT_NEAR(k.height(), h, 2) << c.text;
        // The ink starts inside the box: at the left bearing and below the top.
        EXPECT_GE(k.left, 0);
        // Integer division: the ink may start at most 6 pixels in for size 40, 4 for size 24 and
        // 10 for size 60.
        EXPECT_LE(k.left, c.px / 6) << c.text;
    }
}

TEST(TextRendering, SmoothingStylesWrappingAndJustification) {
    const Ink smooth = MaskInk("Anti", 30, 0, true);
    const Ink hard = MaskInk("Anti", 30, 0, false);
    EXPECT_GT(smooth.greys, 0);
    EXPECT_EQ(hard.greys, 0) << "without smoothing a pixel is ink or not";
    EXPECT_NEAR(hard.width(), smooth.width(), 2);
    EXPECT_GT(MaskInk("Anti", 30, bold).pixels, smooth.pixels);
    // The - 1 makes this "at least as wide": slanting must not narrow the word, but an equal width
    // after rounding passes.
    EXPECT_GT(MaskInk("Anti", 30, italic).width(), smooth.width() - 1);
    // A narrow box wraps at the blank; a line end starts a new line.
    const Ink one = MaskInk("aaa bbb", 20, 0, true, 300, 100);
    // At 20 pixels the two words don't fit side by side in 45 pixels, so the second goes to a line
    // of its own and the ink grows by about a line height; more than 15 is asked for.
    const Ink wrapped = MaskInk("aaa bbb", 20, 0, true, 45, 100);
    const Ink broken = MaskInk("aaa\rbbb", 20, 0, true, 300, 100);
    EXPECT_GT(wrapped.height(), one.height() + 15);
    // The blank and the return lead to the same picture, aaa above bbb, so the heights must match
    // exactly and not just nearly.
    EXPECT_EQ(broken.height(), wrapped.height());
    // Right justification puts the ink at the box's right edge.
    GWorldPtr m = pv::textrender::Textmaskerendern("end", 200, 40, kFontIDGeneva, -1, 0, 20, true);
    ASSERT_NE(m, nullptr);
    const Ink right = InkOf(m);
    PrvDisposeGWorld(&m);
    // The box is 200 wide; the five pixels leave room for the blank margin to the right of the
    // last glyph.
    EXPECT_GE(right.right, 195);
    // The justification codes as these calls show them: 0 left, 1 centred, -1 right.
    m = pv::textrender::Textmaskerendern("end", 200, 40, kFontIDGeneva, 1, 0, 20, true);
    const Ink centred = InkOf(m);
    PrvDisposeGWorld(&m);
    EXPECT_NEAR((centred.left + centred.right) / 2, 100, 3);
}

TEST(TextRendering, CharactersBeyondMacRomanComeFromTheFallbackFaces) {
    // Accents from DejaVu, CJK from the wide fallback face: real glyphs, not
    // the missing-glyph box a private-use character gets.
    const Ink box = MaskInk("\xEE\x80\x80", 40);
    const Ink cjk = MaskInk("\xE6\x97\xA5\xE6\x9C\xAC", 40);  // two CJK ideographs
    ASSERT_FALSE(cjk.empty());
    // Two full-width glyphs at size 40 take up to 80 pixels; more than 60 can't be reached by a
    // single one.
    EXPECT_GT(cjk.width(), 60);
    // If both characters fell back to the missing-glyph box, the ink would be exactly two boxes.
    EXPECT_NE(cjk.pixels, 2 * box.pixels);
    const Ink accent = MaskInk("\xC3\xA9", 40);  // e acute
    const Ink plain = MaskInk("e", 40);
    // Both letters have the same size and start in the same box, so they share a baseline and a
    // smaller top means higher up.
    EXPECT_LT(accent.top, plain.top) << "the accent stands above the letter";
    // A long text wraps inside its box and never draws below it.
    std::string longtext;
    // 1000 characters are far more than 120 x 90 pixels can hold at size 16, so the text runs out
    // of lines as well as width.
    for (int i = 0; i < 200; ++i) longtext += "word ";
    const Ink many = MaskInk(longtext, 16, 0, true, 120, 90);
    EXPECT_LE(many.bottom, 90);
    EXPECT_LE(many.right, 120);
}

TEST_F(TextLayers, TheToolBoxTextShowsTheImageUnderIt) {
    Bildrec* b = Grey();
    GWorldPtr port = nullptr;
    ASSERT_EQ(PrvNewGWorld(&port, 120, 40, 32, nullptr), 0);
    struct Case {
        const char* what;
        bool fill;
        PrvLongRect box;
    };
    // PrvLongRect lists left, top, right, bottom, while the QuickDraw Rect in the call below lists
    // top, left, bottom, right. The image is 200 x 100, so the third box sticks out by 60 on the
    // right and 10 at the bottom.
    for (const Case& c : {Case{"over the picture", false, {10, 10, 130, 50}}, Case{"filled", true, {10, 10, 130, 50}},
                          Case{"half outside", false, {140, 70, 260, 110}}}) {
        GWorldRetten();
        PrvSetGWorld(port);
        const char text[] = "Ab";
        Textinaktportausgeben(b, c.box, Rect{0, 0, 40, 120}, text, 2, kFontIDGeneva, 0, 0, 24, b->Vordergrundfarbe,
                              b->Hintergrundfarbe, c.fill);
        GWorldRestaurieren();
        // A corner far from the glyphs: the image, the fill colour, or the
        // fill colour where the box leaves the image.
        const RGBColor corner = GworldPixel(port, 118, 2);
        // For the third box this is 140 + 118 = 258, beyond the width of 200, so the fill colour
        // is expected there although c.fill is false.
        const SInt32 ix = c.box.left + 118, iy = c.box.top + 2;
        if (c.fill || ix >= b->Bildbreite || iy >= b->Bildhoehe)
            EXPECT_TRUE(ColorIs(corner, b->Hintergrundfarbe)) << c.what;
        else
            EXPECT_TRUE(ColorIs(corner, GworldPixel(b->Bildgworld, ix, iy))) << c.what;
        // Some pixel carries the text colour.
        bool ink = false;
        // Only the left 40 columns are searched, where the two letters stand. Smoothed edges are
        // mixtures, so an exact match needs a pixel that a glyph covers completely.
        for (SInt32 y = 0; y < 40 && !ink; ++y)
            for (SInt32 x = 0; x < 40 && !ink; ++x) ink = ColorIs(GworldPixel(port, x, y), b->Vordergrundfarbe);
        EXPECT_TRUE(ink) << c.what;
    }
    PrvDisposeGWorld(&port);
    // Four colours or fewer: smoothing goes off for good.
    b->Bildtiefe = 2;
    // Called only for its effect on Textglaettung; what it draws isn't looked at.
    Textinaktportausgeben(b, PrvLongRect{0, 0, 10, 10}, Rect{0, 0, 10, 10}, "a", 1, 0, 0, 0, 12, b->Vordergrundfarbe,
                          b->Hintergrundfarbe, false);
    EXPECT_EQ(b->Textglaettung, 0);
    // Only the field was lowered for the test, not the stored pixels, so the depth has to match
    // them again before the clean-up.
    b->Bildtiefe = 32;
}

TEST_F(TextLayers, LargeCursorsHaveTheirSizesAndHotSpots) {
    Bildrec* b = Grey();
    Parameterrec& p = *G_origingParameterPtr;
    p.Editusescreenresolutionforeraser = 0;
    p.Edittoolwidth = 3;
    p.Edittoolheight = 3;
    b->Zoomfaktorx = b->Zoomfaktory = 0.25;
    Toolcursorerzeugen(pv::tools::kWerkzeugradierer, b, false, 0, 0);
    ASSERT_NE(G_largecursorrec.gworld, nullptr);
    Rect r;
    PrvGetGWorldBounds(G_largecursorrec.gworld, &r);
    // A 3-pixel brush at zoom 0.25 covers 0.75 window pixels; the cursor must still be one pixel
    // wide and not vanish.
    EXPECT_EQ(r.right - r.left, 1);
    EXPECT_EQ(G_largecursorrec.brushwidth, 1);

    p.Editredeyesize = 10;
    // Both zooms must give the same cursor, 2 x 10 + 1 = 21 pixels: this tool's size is in window
    // pixels and doesn't follow the zoom.
    for (double zoom : {0.5, 2.0}) {
        b->Zoomfaktorx = b->Zoomfaktory = zoom;
        Toolcursorerzeugen(pv::tools::kWerkzeugroteaugen, b, false, 0, 0);
        ASSERT_NE(G_largecursorrec.gworld, nullptr);
        PrvGetGWorldBounds(G_largecursorrec.gworld, &r);
        EXPECT_EQ(r.right - r.left, 21) << zoom;
        EXPECT_EQ(r.bottom - r.top, 21) << zoom;
        EXPECT_EQ(G_largecursorrec.hotx, 11);
        EXPECT_NE(G_largecursorrec.image, nullptr);
    }
    // A 20-pixel brush at zoom 1: black outline opaque, white ring inside it
    // opaque, the middle transparent.
    p.Edittoolwidth = p.Edittoolheight = 20;
    b->Zoomfaktorx = b->Zoomfaktory = 1;
    // With a square brush the left edge is straight, so in row 5 column 0 is the outline and
    // column 1 the ring.
    b->Pinselrund = 0;
    Toolcursorerzeugen(pv::tools::kWerkzeugradierer, b, false, 0, 0);
    GWorldPtr gw = G_largecursorrec.gworld;
    ASSERT_NE(gw, nullptr);
    // The lambda reads the pixel memory directly, so the buffer stays locked until the last alpha
    // check.
    PrvLockGWorld(gw);
    // GetCPixel returns no alpha, so the byte is read from memory: four bytes a pixel with alpha
    // first, and rows that are PrvGetRowBytes apart rather than width x 4.
    auto alpha = [&](SInt32 x, SInt32 y) {
        return reinterpret_cast<UInt8*>(GetPixBaseAddr(GetGWorldPixMap(gw)))[y * PrvGetRowBytes(gw) + x * 4];
    };
    EXPECT_EQ(alpha(0, 5), 255);
    EXPECT_EQ(alpha(1, 5), 255);
    EXPECT_TRUE(ColorIs(GworldPixel(gw, 1, 5), Rgb8(255, 255, 255)));
    EXPECT_TRUE(ColorIs(GworldPixel(gw, 0, 5), Rgb8(0, 0, 0)));
    EXPECT_EQ(alpha(10, 10), 0);
    PrvUnlockGWorld(gw);
    EXPECT_EQ(G_largecursorrec.hotx, 11);
    // The stamp with its source cross: the hot spot is the circle's centre.
    p.Editstampsize = 10;
    Toolcursorerzeugen(pv::tools::kWerkzeugstempel, b, true, 30, 0);
    // The bounds are read again through the record, since the call above has built another cursor.
    PrvGetGWorldBounds(G_largecursorrec.gworld, &r);
    // 11 pixels for the circle of size 10, as with the other brushes, and 40 more to reach the
    // source 30 pixels to the side together with its cross.
    EXPECT_EQ(r.right - r.left, 11 + 40);
    EXPECT_EQ(G_largecursorrec.hotx, 12);
}

TEST_F(TextLayers, AddingLayersNamesThemAndStopsAtTheLimit) {
    Bildrec* b = Grey();
    ASSERT_TRUE(Pvaddlayer(b, true));
    // One call, two entries: the first text layer brings the background entry with it. The
    // numbering counts that entry, which is why the first text is called "Text Layer 2".
    EXPECT_EQ(b->Layeranzahl, 2);
    EXPECT_EQ(b->Aktlayer, 1);
    EXPECT_EQ(b->Layerliste[0].Layername.view(), "Background");
    EXPECT_EQ(b->Layerliste[1].Layername.view(), "Text Layer 2");
    EXPECT_TRUE(ColorIs(b->Layerliste[1].Layertextfarbe, b->Vordergrundfarbe));
    while (b->Layeranzahl < 49) ASSERT_TRUE(Pvaddlayer(b, true));
    // The count includes the background, so 49 entries are 48 text layers and this call asks for
    // the 49th.
    EXPECT_FALSE(Pvaddlayer(b, true)) << "the 49th text layer is refused";
    EXPECT_EQ(b->Layeranzahl, 49);

    Bildrec* klein = Grey();
    klein->Bildtiefe = 8;
    // Layers need a 32-bit image.
    EXPECT_FALSE(Pvaddlayer(klein, true));
    klein->Bildtiefe = 32;
    G_origingParameterPtr->Editlayercreationactive = 0;
    EXPECT_FALSE(Pvaddlayer(klein, true));
    // A refused call leaves nothing behind, not even a list holding just the background.
    EXPECT_EQ(klein->Layeranzahl, 0);
    EXPECT_EQ(klein->Layerliste, nullptr);
}

TEST_F(TextLayers, ActivatingAndRemovingKeepTheRightLayerCurrent) {
    Bildrec* b = Grey();
    // The background takes index 0, so L0, L1 and L2 sit at indexes 1, 2 and 3.
    for (int i = 0; i < 3; ++i) AddLayer(b, "L" + std::to_string(i), PrvLongRect{0, 0, 50, 30});
    b->Layerliste[2].Layergroesse = 40;
    b->Layerliste[2].Layerfuellen = 1;
    // Activating a layer copies its settings to where the tools look: the size into the image
    // record, the fill switch into the global parameters.
    Pvactivatelayer(b, 2);
    EXPECT_EQ(b->Textgroesse, 40);
    EXPECT_EQ(G_origingParameterPtr->Edittexttoolfillbackground, 1);
    // Removing a layer below the current one keeps that layer current.
    Pvactivatelayer(b, 3);
    // L1 and L2 each move down one place, so the current index has to go from 3 to 2 to stay on
    // L2. The false means that no undo level is stored.
    Pvremovelayer(b, 1, false);
    EXPECT_EQ(b->Layeranzahl, 3);
    EXPECT_EQ(b->Aktlayer, 2);
    EXPECT_EQ(pv::layers::Layertextutf8(b->Layerliste[2]), "L2");
    // Removing the current one makes the background current.
    Pvremovelayer(b, 2, false);
    // L1 is still at index 1 but isn't made current in place of the removed layer.
    EXPECT_EQ(b->Aktlayer, 0);
    EXPECT_EQ(b->Layeranzahl, 2);
}

TEST_F(TextLayers, UndoBringsARemovedLayerBack) {
    Bildrec* b = Grey();
    AddLayer(b, "Keep me \xE2\x9C\x93", PrvLongRect{5, 6, 150, 40});
    AddLayer(b, "second", PrvLongRect{1, 50, 100, 90});
    // The true stores an undo level with the layer table before the layer goes, which Aktbildundo
    // below relies on.
    Pvremovelayer(b, 1, true);
    ASSERT_EQ(b->Layeranzahl, 2);
    EXPECT_EQ(pv::layers::Layertextutf8(b->Layerliste[1]), "second");
    Aktbildundo(b);
    ASSERT_EQ(b->Layeranzahl, 3);
    EXPECT_EQ(pv::layers::Layertextutf8(b->Layerliste[1]), "Keep me \xE2\x9C\x93");
    // The rectangle has to come back along with the text, and "second" has to move up again to
    // index 2.
    EXPECT_EQ(b->Layerliste[1].Layerrect.right, 150);
    EXPECT_EQ(b->Layerliste[2].Layerrect.top, 50);
    // The stored table refuses damaged bytes and keeps the table.
    std::vector<UInt8> daten = pv::layers::Layertabelleschreiben(b);
    // Nothing at all, a few bytes, and the whole table short of its last byte. The lengths have to
    // be checked before the current table is given up, as the count after each refusal shows.
    for (std::size_t n : {std::size_t(0), std::size_t(7), daten.size() - 1}) {
        EXPECT_FALSE(pv::layers::Layertabellelesen(b, daten.data(), n)) << n;
        EXPECT_EQ(b->Layeranzahl, 3);
    }
    EXPECT_TRUE(pv::layers::Layertabellelesen(b, daten.data(), daten.size()));
}

// Every turn and mirror of the Image menu turns the whole picture, text
// layers included; undoing brings the layers back over the old pixels.
TEST_F(TextLayers, TurnsAndMirrorsTurnTheTextLayersWithTheImage) {
    // quelle works backwards, from a pixel of the result to the one it came from, so each pixel of
    // the result gets checked. Turning right in a 60 x 40 image, new (0, 0) comes from old (0,
    // 39): the bottom left corner becomes the top left.
    struct Fall {
        const char* name;
        bool drehen;  // rotate submenu, else mirror submenu
        SInt16 item;
        bool quer;    // width and height exchanged
        // the source pixel of new pixel (x, y) in an image of W x H (before)
        std::pair<SInt32, SInt32> (*quelle)(SInt32 x, SInt32 y, SInt32 w, SInt32 h);
    };
    const Fall faelle[] = {
        {"turn right", true, 1, true, [](SInt32 x, SInt32 y, SInt32, SInt32 h) { return std::pair{y, h - 1 - x}; }},
        {"turn left", true, 2, true, [](SInt32 x, SInt32 y, SInt32 w, SInt32) { return std::pair{w - 1 - y, x}; }},
        {"half turn", true, 3, false,
         [](SInt32 x, SInt32 y, SInt32 w, SInt32 h) { return std::pair{w - 1 - x, h - 1 - y}; }},
        {"mirror left-right", false, 1, false, [](SInt32 x, SInt32 y, SInt32 w, SInt32) { return std::pair{w - 1 - x, y}; }},
        {"mirror top-bottom", false, 2, false, [](SInt32 x, SInt32 y, SInt32, SInt32 h) { return std::pair{x, h - 1 - y}; }},
        {"free rotation by 180 degrees", false, 0, false,
         [](SInt32 x, SInt32 y, SInt32 w, SInt32 h) { return std::pair{w - 1 - x, h - 1 - y}; }},
    };
    // Each case gets a fresh image. Its width and height differ, so a turn that forgets to
    // exchange them is noticed.
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const SInt32 w = 60, h = 40;
        Bildrec* b = Grey(w, h);
        AddLayer(b, "Ab", PrvLongRect{2, 3, 40, 30});
        GWorldPtr vorher = Copy(b->Bildgworld), flach = nullptr;
        {
            // zeit keeps the layers drawn into the pixels as long as it lives. The copy is taken
            // inside the block, and the block ends before the turn, so the command starts from an
            // image whose text is still a layer.
            pv::layers::Geflachtfuerspeichern zeit(b);
            flach = Copy(b->Bildgworld);
        }
        Menuekontext k{};
        k.bild = b;
        k.istbild = true;
        // Item 0 stands for free rotation, which is called directly because it has no number in
        // either submenu here.
        if (f.drehen) Drehenmenuebehandlung(k, f.item, 0);
        else if (f.item == 0) ASSERT_EQ(Beliebigdrehenausfuehren(b, false, 180.0, false, false), noErr);
        else Spiegelnmenuebehandlung(k, f.item, 0);
        ASSERT_EQ(b->Bildbreite, f.quer ? h : w);
        ASSERT_EQ(b->Bildhoehe, f.quer ? w : h);
        EXPECT_LE(b->Layeranzahl, 1) << "the text is in the turned pixels, not over them upright";
        SInt32 falsch = 0;
        for (SInt32 y = 0; y < b->Bildhoehe; ++y)
            for (SInt32 x = 0; x < b->Bildbreite; ++x) {
                // w and h are the sizes before the turn, which is what quelle expects; the loops
                // run over the sizes after it.
                const auto [qx, qy] = f.quelle(x, y, w, h);
                // The differences are counted instead of asserted one by one, so a wrong turn
                // gives one message with a number rather than thousands.
                if (!pvtest::SameColor(GworldPixel(b->Bildgworld, x, y), GworldPixel(flach, qx, qy))) ++falsch;
            }
        EXPECT_EQ(falsch, 0) << "pixels that are not the flattened picture turned";
        Aktbildundo(b);
        ASSERT_EQ(b->Layeranzahl, 2) << "undo brings the layer back";
        EXPECT_EQ(pv::layers::Layertextutf8(b->Layerliste[1]), "Ab");
        // One undo step has to bring back the pixels without the text in them, since the text is a
        // layer once more.
        EXPECT_TRUE(SamePixels(b->Bildgworld, vorher, PrvLongRect{0, 0, w, h}));
        PrvDisposeGWorld(&vorher);
        PrvDisposeGWorld(&flach);
    }
}

TEST_F(TextLayers, FlatteningDrawsVisibleLayersAndTheirOpacity) {
    Bildrec* b = Grey();
    GWorldPtr vorher = Copy(b->Bildgworld);
    const PrvLongRect box{20, 20, 160, 70};
    AddLayer(b, "Hidden", box);
    // The layer stays hidden for the rest of the test, so the later change in the pixels comes
    // from "Shown" alone.
    b->Layerliste[1].Layersichtbar = 0;
    Pvcreateflattenbackground(b);
    EXPECT_TRUE(SamePixels(b->Bildgworld, vorher, PrvLongRect{0, 0, 200, 100})) << "a hidden layer is not drawn";

    AddLayer(b, "Shown", box);
    Pvcreateflattenbackground(b);
    EXPECT_FALSE(SamePixels(b->Bildgworld, vorher, box)) << "the text is drawn";
    // Outside the box nothing changes; inside, the pixels the glyphs leave
    // keep the picture.
    for (SInt32 y = 0; y < 100; ++y)
        for (SInt32 x = 0; x < 200; ++x) {
            const bool innen = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
            // ASSERT stops at the first wrong pixel; otherwise a misplaced layer would be reported
            // up to 20000 times.
            if (!innen) ASSERT_TRUE(pvtest::SameColor(GworldPixel(b->Bildgworld, x, y), GworldPixel(vorher, x, y)));
        }
    // Just inside the bottom right corner of the box, which ends before (160, 70), and well away
    // from the glyphs. The layer isn't filled, so the picture must show there.
    EXPECT_TRUE(ColorIs(GworldPixel(b->Bildgworld, 158, 68), GworldPixel(vorher, 158, 68)));
    EXPECT_EQ(b->Layeranzahl, 3) << "the layers stay";
    PrvDisposeGWorld(&vorher);
}

TEST_F(TextLayers, TheAlphaChannelTakesTheGlyphsOrTheWholeFilledBox) {
    // An image of its own for each pass, because the merge at the end takes away the layers and
    // the channel.
    for (bool fill : {false, true}) {
        Bildrec* b = Grey();
        ASSERT_EQ(PrvNewGWorld(&b->Alphagworld, 200, 100, 32, nullptr), 0);
        PrvEraseWhiteGWorld(b->Alphagworld);  // all transparent
        const PrvLongRect box{10, 10, 150, 60};
        AddLayer(b, "Opaque", box);
        b->Layerliste[1].Layerfuellen = fill ? 1 : 0;
        Pvcreateflattenbackground(b);
        GWorldPtr a = b->Alphagworld;
        // White is transparent and black opaque. (148, 58) lies in the box but away from the text,
        // so it turns opaque only when the whole box is filled.
        EXPECT_TRUE(ColorIs(GworldPixel(a, 148, 58), fill ? Rgb8(0, 0, 0) : Rgb8(255, 255, 255))) << fill;
        EXPECT_TRUE(ColorIs(GworldPixel(a, 5, 5), Rgb8(255, 255, 255))) << fill;
        // InkOf counts what isn't white, here the pixels that became at least partly opaque; they
        // have to stay within the box's columns.
        Ink k = InkOf(a);
        EXPECT_FALSE(k.empty());
        EXPECT_GE(k.left, box.left);
        EXPECT_LE(k.right, box.right);
        // Merging for the palette's menu removes the channel and the undo levels.
        Bildretten(b, 15, kUndoinhaltpixel, false);
        // An undo level was stored just before, so the count of 0 below shows that merging
        // discards levels and not that there were none.
        Flattenlayer(b, 0);
        EXPECT_EQ(b->Alphagworld, nullptr);
        EXPECT_EQ(b->Layeranzahl, 0);
        EXPECT_EQ(b->Undoanzahl, 0);
    }
}

TEST_F(TextLayers, TheWindowShowsWhatSavingWrites) {
    Bildrec* b = Grey();
    AddLayer(b, "Shown \xC3\xA9", PrvLongRect{15, 12, 170, 60});
    // The two boxes overlap and the upper one is filled, so drawing them in the wrong order would
    // show.
    const SInt32 below = AddLayer(b, "Over", PrvLongRect{40, 30, 190, 95});
    b->Layerliste[below].Layerfuellen = 1;
    // The window has to be drawn before the flattening, which writes the text into the image's own
    // pixels. Afterwards the window would take the text from there, and the comparison would say
    // nothing about how it draws layers.
    Fensterinhaltzeichnen(b, false);
    SInt32 h0 = 0, v0 = 0;
    // Gives the window position of image pixel (0, 0); at zoom 1 the other pixels follow by adding
    // x and y.
    Grafikinbildschirmumrechnen(b, 0, 0, h0, v0);
    Pvcreateflattenbackground(b);
    int verschieden = 0;
    for (SInt32 y = 0; y < 100; y += 1)
        for (SInt32 x = 0; x < 200; x += 1)
            if (!pvtest::SameColor(Pixel(b->Bildfenster, h0 + x, v0 + y), GworldPixel(b->Bildgworld, x, y)))
                ++verschieden;
    EXPECT_EQ(verschieden, 0);
}

// The pointer tool: while it drags, the window shows the current layer moved
// by the live offset (the same pixels as the layer moved there); on release
// the layer moves by the drag in image pixels (20 window pixels at zoom 2
// are 10) and the offset is 0 again. A one-layer image ignores it.
TEST_F(TextLayers, ThePointerDragsTheCurrentLayer) {
    Bildrec* b = Grey();
    // Point lists v before h. Drag queues the mouse events; the mouse-down is taken out first, as
    // an event loop does before it calls the tool, and the tool works through the rest. Flushing
    // keeps leftovers out of the next drag.
    auto ziehen = [&](Point von, Point nach) {
        pv::ui::driver::Drag(pvtest::GlobalPoint(b->Bildfenster, von.h, von.v),
                             pvtest::GlobalPoint(b->Bildfenster, nach.h, nach.v), 0,
                             4);
        EventRecord e{};
        ASSERT_TRUE(GetNextEvent(mDownMask, &e));
        Werkzeugpointer(b);
        FlushEvents(everyEvent, 0);
    };
    ziehen(Point{60, 60}, Point{80, 90});
    EXPECT_FALSE(b->Bildveraendert);
    EXPECT_EQ(b->Layeranzahl, 0);

    const SInt32 n = AddLayer(b, "Moved", PrvLongRect{15, 12, 120, 50});
    // Cleared after the layer is added, so the flag checked at the end can only come from the
    // drag.
    b->Bildveraendert = false;
    SInt32 h0 = 0, v0 = 0;
    Grafikinbildschirmumrechnen(b, 0, 0, h0, v0);
    // Takes the 200 x 100 picture area of the window as one list of 24-bit colours, so that two
    // states can be compared as a whole.
    auto fenster = [&]() {
        std::vector<UInt32> p;
        for (SInt32 y = 0; y < 100; ++y)
            for (SInt32 x = 0; x < 200; ++x) {
                const RGBColor c = Pixel(b->Bildfenster, h0 + x, v0 + y);
                p.push_back(UInt32(c.red >> 8) << 16 | UInt32(c.green >> 8) << 8 | UInt32(c.blue >> 8));
            }
        return p;
    };
    Fensterinhaltzeichnen(b, false);
    const std::vector<UInt32> vorher = fenster();
    b->Layerverschiebungh = 10;
    b->Layerverschiebungv = 4;
    Fensterinhaltzeichnen(b, false);
    const std::vector<UInt32> live = fenster();
    b->Layerverschiebungh = b->Layerverschiebungv = 0;
    // The old rectangle {15, 12, 120, 50} moved by the offset (10, 4), now stored in the layer and
    // no longer applied while drawing.
    b->Layerliste[n].Layerrect = PrvLongRect{25, 16, 130, 54};
    Fensterinhaltzeichnen(b, false);
    EXPECT_EQ(live, fenster());
    // Without this check the comparison above would also pass if the offset had no effect at all.
    EXPECT_NE(live, vorher);
    b->Layerliste[n].Layerrect = PrvLongRect{15, 12, 120, 50};

    b->Zoomfaktorx = b->Zoomfaktory = 2.0;
    ziehen(Point{60, 60}, Point{68, 80});  // v, h: 20 across, 8 down
    const PrvLongRect& r = b->Layerliste[n].Layerrect;
    // The drag is 20 by 8 window pixels, which zoom 2 halves to 10 by 4, so the layer ends in the
    // same place as in the first half.
    EXPECT_EQ((std::vector<SInt32>{r.left, r.top, r.right, r.bottom}), (std::vector<SInt32>{25, 16, 130, 54}));
    // If the offset stayed, the layer would be drawn moved twice: once by its rectangle and once
    // by the offset.
    EXPECT_EQ(b->Layerverschiebungh, 0);
    EXPECT_EQ(b->Layerverschiebungv, 0);
    EXPECT_EQ(b->Aktlayer, n);
    EXPECT_TRUE(b->Bildveraendert);
}

TEST_F(TextLayers, SavedLayersReopenAsTheSamePixels) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick missing";
    Bildrec* b = Grey(120, 60);
    AddLayer(b, "Saved", PrvLongRect{4, 4, 116, 56});
    GWorldPtr gezeigt = Copy(b->Bildgworld);
    Pvcreateflattenbackground(b);
    // What the writers get is the flattened image; written as PPM by hand and
    // read back by ImageMagick it is the same pixels.
    pvtest::TempDir dir;
    const std::string ppm = (dir / "saved.ppm").string(), back = (dir / "back.ppm").string(),
                      png = (dir / "saved.png").string();
    // The PPM header gives the type, width and height, and the highest value; then come three
    // bytes a pixel, row by row from the top, 120 x 60 x 3 = 21600 in all.
    std::string bytes = "P6\n120 60\n255\n";
    for (SInt32 y = 0; y < 60; ++y)
        for (SInt32 x = 0; x < 120; ++x) {
            const RGBColor c = GworldPixel(b->Bildgworld, x, y);
            bytes += char(c.red >> 8);
            bytes += char(c.green >> 8);
            bytes += char(c.blue >> 8);
        }
    pvtool::Schreiben(ppm, std::vector<UInt8>(bytes.begin(), bytes.end()));
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, ppm, "png:" + png}));
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, png, back}));
    // The whole files are compared, header included, so the size and the order of the channels are
    // checked as well as the colours.
    EXPECT_EQ(pvtool::Lesen(back), std::vector<UInt8>(bytes.begin(), bytes.end()));
    // gezeigt was copied before the flattening. A difference proves that the text really was in
    // the saved pixels; a blank text would pass the round trip too.
    EXPECT_FALSE(SamePixels(gezeigt, b->Bildgworld, PrvLongRect{4, 4, 116, 56}));
    PrvDisposeGWorld(&gezeigt);
}

TEST_F(TextLayers, TheTextBoxCommitsIntoALayerOrThePixels) {
    Bildrec* b = Grey();
    b->Textboxrect = PrvLongRect{10, 10, 190, 60};
    const std::string utf8 = "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC";
    CFStringRef s = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(utf8.data()), CFIndex(utf8.size()),
                                            kCFStringEncodingUTF8, false);
    // Textboxrect lists left, top, right, bottom; the Rect here has the same box as top, left,
    // bottom, right. The text comes in through the CFString, so the Str255 stays empty.
    Bildaddtext(b, Rect{10, 10, 60, 190}, Str255(), s);
    ASSERT_NE(b->Texttxnobjekt, nullptr);
    // The second argument decides: true commits the box's text, false throws it away. Either way
    // the box is gone afterwards.
    Bildremovetext(b, true, nullptr, true);
    EXPECT_EQ(b->Texttxnobjekt, nullptr);
    ASSERT_EQ(b->Layeranzahl, 2);
    EXPECT_EQ(pv::layers::Layertextutf8(b->Layerliste[1]), utf8);
    EXPECT_EQ(b->Layerliste[1].Layerrect.right, 190);
    // Opening the box and committing it make a single undo step.
    EXPECT_EQ(b->Undoanzahl, 1);
    Aktbildundo(b);
    // The background entry that came with the first layer has to go as well, so the count is 0 and
    // not 1.
    EXPECT_EQ(b->Layeranzahl, 0) << "undo takes the new layer away";

    // Abandoned and empty boxes change nothing.
    GWorldPtr vorher = Copy(b->Bildgworld);
    Bildaddtext(b, Rect{10, 10, 60, 190}, Str255("typed"), nullptr);
    Bildremovetext(b, false, nullptr, true);
    Bildaddtext(b, Rect{10, 10, 60, 190}, Str255(), nullptr);
    // Taken with the empty box already open, so the check below is about the commit alone.
    const SInt32 levels = b->Undoanzahl;
    Bildremovetext(b, true, nullptr, true);
    EXPECT_EQ(b->Undoanzahl, levels);
    EXPECT_EQ(b->Layeranzahl, 0);
    EXPECT_TRUE(SamePixels(b->Bildgworld, vorher, PrvLongRect{0, 0, 200, 100}));

    // Without layers the text goes into the pixels, inside the box only.
    G_origingParameterPtr->Editlayercreationactive = 0;
    // No box is open here. The text is handed over as the third argument and its place comes from
    // Textboxrect, which is still set from above.
    Bildremovetext(b, true, s, true);
    EXPECT_EQ(b->Layeranzahl, 0);
    EXPECT_FALSE(SamePixels(b->Bildgworld, vorher, b->Textboxrect));
    // The strip from y = 60 down, where the box ends: a glyph drawn past the bottom edge would
    // show here.
    EXPECT_TRUE(SamePixels(b->Bildgworld, vorher, PrvLongRect{0, 60, 200, 100}));
    Aktbildundo(b);
    EXPECT_TRUE(SamePixels(b->Bildgworld, vorher, PrvLongRect{0, 0, 200, 100}));
    // Released only now because the commit into the pixels used it again. The test made the string
    // and so holds the reference to give back.
    CFRelease(s);
    PrvDisposeGWorld(&vorher);
}

TEST_F(TextLayers, TheBoxShowsTypedTextBeyondMacRomanAsTheLayerRendersIt) {
    // Characters Mac Roman lacks, typed into the box, arrive whole and show
    // as their glyphs (not as question marks), as wide as the committed
    // layer renders them.
    Bildrec* b = Grey(280, 100);
    // Typed keys go to the active window, so it has to be in front before TypeUnicode is called.
    SelectWindow(b->Bildfenster);
    b->Textboxrect = PrvLongRect{10, 10, 270, 90};
    SInt32 l = 0, t = 0, r = 0, u = 0;
    Grafikinbildschirmumrechnen(b, 10, 10, l, t);
    Grafikinbildschirmumrechnen(b, 270, 90, r, u);
    const Rect box{SInt16(t), SInt16(l), SInt16(u), SInt16(r)};
    Bildaddtext(b, box, Str255(), nullptr);
    ASSERT_NE(b->Texttxnobjekt, nullptr);
    TXNObject feld = b->Texttxnobjekt;
    // The size is 16.16 fixed point; adding 0x8000, one half, rounds it to the nearest pixel. 23.5
    // becomes 24.
    const SInt32 px = (pv::ui::detail::TextObjectStyleOf(feld).size + 0x8000) >> 16;
    // The ink columns of the box in the window (the caret off).
    auto tinte = [&] {
        // Focus is taken away because a visible caret would count as ink and widen the result.
        TXNFocus(feld, false);
        PrvTXNDraw(feld, b->Texttxnframe);
        // Only pixels, left and right get filled in; top and bottom keep their start values, so
        // height() is of no use on this result. The test goes by green, which is 10 in the text
        // colour and 250 in the background, whereas red is high in both.
        Ink k;
        for (SInt32 y = box.top; y < box.bottom; ++y)
            for (SInt32 x = box.left; x < box.right; ++x)
                if ((Pixel(b->Bildfenster, x, y).green >> 8) < 128) {
                    ++k.pixels;
                    k.left = std::min(k.left, x - box.left);
                    k.right = std::max(k.right, x - box.left + 1);
                }
        return k;
    };
    struct Case {
        const char* what;
        std::string utf8;
    };
    for (const Case& c : {Case{"CJK", "\xE6\x97\xA5\xE6\x9C\xAC"}, Case{"Latin Extended", "\xC5\xBE\xC5\xA1\xC4\x8D"},
                          Case{"Cyrillic", "\xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C"}}) {
        SCOPED_TRACE(c.what);
        // Empties the box from the last case, since the same text object serves all three.
        TXNSetData(feld, kTXNUnicodeTextData, nullptr, 0, 0, kTXNEndOffset);
        pv::ui::driver::TypeUnicode(c.utf8);
        EventRecord e;
        // The body is empty on purpose: the keys reach the box while the events are being fetched,
        // and nothing has to be passed on.
        while (GetNextEvent(keyDownMask | keyUpMask | autoKeyMask, &e)) {
        }
        Handle daten = nullptr;
        ASSERT_EQ(TXNGetDataEncoded(feld, 0, kTXNEndOffset, &daten, kTXNUnicodeTextData), noErr);
        // The handle holds two-byte units without a terminator, so the length comes from its size.
        // The string copies them, which is why the handle can go right away.
        const std::u16string getippt(reinterpret_cast<const char16_t*>(*daten), std::size_t(GetHandleSize(daten)) / 2);
        DisposeHandle(daten);
        EXPECT_EQ(getippt, pv::text::Utf8ToUtf16(c.utf8)) << "typed whole";
        const Ink gezeigt = tinte();
        // 260 x 80 is the size of the box, so both renderings have the same room, and smoothing is
        // off.
        const Ink gerendert = MaskInk(c.utf8, px, 0, false, 260, 80);
        ASSERT_FALSE(gezeigt.empty());
        EXPECT_NEAR(gezeigt.width(), gerendert.width(), 3);
        // Question marks in their place would look different.
        const std::u16string fragen(getippt.size(), u'?');
        // As many question marks as characters were typed; the length is given in bytes, two for
        // each.
        TXNSetData(feld, kTXNUnicodeTextData, fragen.data(), fragen.size() * 2, 0, kTXNEndOffset);
        EXPECT_NE(tinte().pixels, gezeigt.pixels);
    }
}

TEST_F(TextLayers, TheBoxFrameReachesTheScreenWithoutAnUpdate) {
    // The main loop draws the box's frame between updates: the screen shows
    // it at once.
    Bildrec* b = Grey();
    SelectWindow(b->Bildfenster);
    HiliteWindow(b->Bildfenster, true);
    Fensterinhaltzeichnen(b, false);
    // The window is brought to the screen before the box exists, so whatever differs later comes
    // from Textboxausgeben.
    QDFlushPortBuffer(GetWindowPort(b->Bildfenster), nullptr);
    pv::ui::UpdateScreen();
    b->Textboxrect = PrvLongRect{20, 20, 180, 70};
    Textboxausgeben(b, false);
    // There is no QDFlushPortBuffer before this: Textboxausgeben itself has to see to it that its
    // drawing gets out of the window's buffer.
    pv::ui::UpdateScreen();
    SInt32 l = 0, t = 0;
    Grafikinbildschirmumrechnen(b, 20, 20, l, t);
    Rect content{};
    // Pixel works in the window's own coordinates and GetScreenPixel in the screen's; the content
    // corner leads from one to the other.
    GetWindowBounds(b->Bildfenster, kWindowContentRgn, &content);
    // One point on the left frame, one in the top left handle and one on the top frame. At zoom 1
    // window column l - 1 is image column 19, which is how the picture's colour behind it is
    // found.
    for (auto [h, v] : {std::pair{l - 1, t + 10}, std::pair{l + 1, t + 1}, std::pair{l + 20, t - 1}}) {
        const RGBColor fenster = Pixel(b->Bildfenster, h, v);
        EXPECT_FALSE(ColorIs(fenster, GworldPixel(b->Bildgworld, 20 + h - l, 20 + v - t))) << "the frame is drawn";
        RGBColor schirm{};
        ASSERT_TRUE(pv::ui::GetScreenPixel(short(content.left + h), short(content.top + v), &schirm));
        EXPECT_TRUE(ColorIs(schirm, fenster)) << h << "," << v;
    }
    b->Textboxrect = PrvLongRect{};
}

// Command keys in the text tool's box (Control on this system's keyboards)
// are commands: they reach the program as command keys instead of being
// typed, and Select All then takes the box's text.
TEST_F(TextLayers, CommandKeysInTheBoxAreCommandsNotText) {
    Bildrec* b = Grey(280, 100);
    SelectWindow(b->Bildfenster);
    b->Werkzeugcode = 20;  // the text tool
    b->Textboxrect = PrvLongRect{10, 10, 270, 90};
    SInt32 l = 0, t = 0, r = 0, u = 0;
    Grafikinbildschirmumrechnen(b, 10, 10, l, t);
    Grafikinbildschirmumrechnen(b, 270, 90, r, u);
    Bildaddtext(b, Rect{SInt16(t), SInt16(l), SInt16(u), SInt16(r)}, Str255(), nullptr);
    ASSERT_NE(b->Texttxnobjekt, nullptr);
    TXNObject feld = b->Texttxnobjekt;
    pv::ui::driver::TypeText("Hi");
    pv::ui::driver::TypeKey('a', cmdKey);
    pv::ui::driver::TypeKey('c', cmdKey);
    std::string befehle;
    EventRecord e;
    // Fetching the events also feeds the plain letters to the box. What still arrives as a
    // key-down with the command key is collected in order; the low byte of the message is the
    // character.
    while (GetNextEvent(keyDownMask | keyUpMask | autoKeyMask, &e))
        if (e.what == keyDown && (e.modifiers & cmdKey)) befehle += char(e.message & charCodeMask);
    EXPECT_EQ(befehle, "ac") << "the command keys come to the program";
    Handle daten = nullptr;
    ASSERT_EQ(TXNGetDataEncoded(feld, 0, kTXNEndOffset, &daten, kTXNUnicodeTextData), noErr);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(*daten), std::size_t(GetHandleSize(daten)) / 2), u"Hi")
        << "nothing typed by them";
    DisposeHandle(daten);
    // With the box open the command has to go to its text; otherwise it would select the whole
    // picture and set Markierungsregion.
    M_aktbildselectall(b);
    // Starting from 9 means that a call which leaves the two values alone fails the checks.
    TXNOffset von = 9, bis = 9;
    TXNGetSelection(feld, &von, &bis);
    EXPECT_EQ(von, 0u);
    EXPECT_EQ(bis, 2u);
    EXPECT_EQ(b->Markierungsregion, nullptr) << "no selection of the picture";
}

TEST_F(TextLayers, RemovingTheBoxRestoresTheWindow) {
    Bildrec* b = Grey();
    Fensterinhaltzeichnen(b, false);
    SInt32 h = 0, v = 0;
    // The box ends at (180, 70), so this point is 10 pixels from its right edge and 8 from the
    // bottom.
    Grafikinbildschirmumrechnen(b, 170, 62, h, v);  // inside the box, away from the text
    // Read before the box opens; it is what the window has to show again at the end.
    const RGBColor vorher = Pixel(b->Bildfenster, h, v);
    b->Textboxrect = PrvLongRect{20, 20, 180, 70};
    SInt32 l = 0, t = 0, r = 0, u = 0;
    Grafikinbildschirmumrechnen(b, 20, 20, l, t);
    Grafikinbildschirmumrechnen(b, 180, 70, r, u);
    Bildaddtext(b, Rect{SInt16(t), SInt16(l), SInt16(u), SInt16(r)}, Str255("box"), nullptr);
    ASSERT_NE(b->Texttxnobjekt, nullptr);
    Fensterinhaltzeichnen(b, false);
    EXPECT_TRUE(ColorIs(Pixel(b->Bildfenster, h, v), b->Hintergrundfarbe)) << "the box covers the picture";
    Bildremovetext(b, false, nullptr, true);
    // The rectangle is kept apart from the text object, so it has to be emptied as well before the
    // window is redrawn.
    b->Textboxrect = PrvLongRect{};
    Fensterinhaltzeichnen(b, false);
    EXPECT_TRUE(ColorIs(Pixel(b->Bildfenster, h, v), vorher));
}

// The text box of an active window: a grey frame one pixel outside the box
// and a 4 x 4 grey handle in each corner inside it.
TEST_F(TextLayers, TheTextBoxHasAHandleOfFourByFourInEachCorner) {
    Bildrec* b = Grey();
    SelectWindow(b->Bildfenster);
    b->Textboxrect = PrvLongRect{40, 30, 120, 70};
    Textboxausgeben(b, false);
    SInt32 l = 0, t = 0, r = 0, u = 0;
    Grafikinbildschirmumrechnen(b, 40, 30, l, t);
    Grafikinbildschirmumrechnen(b, 120, 70, r, u);
    auto grau = [&](SInt32 h, SInt32 v) { return ColorIs(Pixel(b->Bildfenster, h, v), RGBColor{0x8080, 0x8080, 0x8080}); };
    // Each corner: its 4 x 4 square is grey, the pixel diagonally inside it not.
    const struct {
        // h and v give the outermost pixel of a handle, dh and dv the direction towards the middle
        // of the box. Right and bottom are exclusive, so those corners start at r - 1 and u - 1;
        // there the handle covers r - 1 to r - 4, and r - 5 is already free.
        SInt32 h, v, dh, dv;
    } ecken[] = {{l, t, 1, 1}, {r - 1, t, -1, 1}, {l, u - 1, 1, -1}, {r - 1, u - 1, -1, -1}};
    for (const auto& e : ecken) {
        for (SInt32 i = 0; i < 4; ++i)
            for (SInt32 k = 0; k < 4; ++k) EXPECT_TRUE(grau(e.h + i * e.dh, e.v + k * e.dv)) << e.h << "," << e.v << " +" << i << "," << k;
        EXPECT_FALSE(grau(e.h + 4 * e.dh, e.v + 4 * e.dv)) << e.h << "," << e.v;
    }
    EXPECT_TRUE(grau(l - 1, (t + u) / 2)) << "the frame";
    // u is the first row below the box, so the frame lies there and not at u + 1.
    EXPECT_TRUE(grau((l + r) / 2, u)) << "the frame";
    b->Textboxrect = PrvLongRect{0, 0, 0, 0};
}

TEST_F(TextLayers, TheTextToolsFieldKeysAndCommit) {
    Parameterrec& p = *G_origingParameterPtr;
    // With Unicode input off there is no text object: keys go through Tasteintextfeld and the
    // typed text is kept in the Textinhalt handle.
    p.Editunicodeinput = 0;
    p.Edittextsizebase72ppi = 0;
    p.Edittextdefaultwidth = 100;
    p.Edittextlastwidth = 0;
    p.Edittextlastheight = 0;
    Bildrec* b = Grey(800, 100);
    b->Aufloesungx = 300;
    Textfeldanlegen(b, Point{50, 10}, false, 0, 0, 0, 0, Str255());
    // 100 x 300 / 72 is 416.67. The image is 800 wide, so the field isn't cut off at its edge.
    EXPECT_EQ(b->Textboxrect.right - b->Textboxrect.left, 417) << "100 x 300 / 72, rounded";

    // Return grows the field by whole lines; backspace on nothing does nothing.
    b->Textboxrect = PrvLongRect{10, 10, 200, 25};
    b->Textzeilenhoehe = 14;
    Tasteintextfeld(b, 8, 0);
    EXPECT_EQ(GetHandleSize(b->Textinhalt), 0);
    // Character 13 with key code 36 is Return. Two lines of 14 make 28, whereas the field was 15
    // high.
    Tasteintextfeld(b, 13, 36);
    EXPECT_EQ(b->Textboxrect.bottom - b->Textboxrect.top, 28);
    // Takes the return out again, so the field is empty before the arrow key is tried.
    Tasteintextfeld(b, 8, 0);
    // The arrows move the field.
    Tasteintextfeld(b, 0, 124);
    EXPECT_EQ(b->Textboxrect.left, 11);
    // Escape abandons: nothing drawn, no layer.
    GWorldPtr vorher = Copy(b->Bildgworld);
    for (char c : std::string("gone")) Tasteintextfeld(b, UInt8(c), 0);
    Tasteintextfeld(b, 27, 53);
    // Left equal to right is an empty rectangle, which means that no field is open.
    EXPECT_EQ(b->Textboxrect.left, b->Textboxrect.right);
    EXPECT_EQ(b->Layeranzahl, 0);
    EXPECT_TRUE(SamePixels(b->Bildgworld, vorher, PrvLongRect{0, 0, 800, 100}));

    // A long text goes into a new layer as its first 255 characters.
    Textfeldanlegen(b, Point{40, 20}, true, 20, 20, 400, 80, Str255());
    for (int i = 0; i < 300; ++i) Tasteintextfeld(b, UInt8('a' + i % 26), 0);
    Texteinbrennen(b);
    ASSERT_EQ(b->Layeranzahl, 2);
    // Layertext is a Pascal string: its first byte holds the length and can't count beyond 255, so
    // 45 of the 300 characters are dropped.
    EXPECT_EQ(b->Layerliste[1].Layertext[0], 255);
    EXPECT_EQ(b->Layerliste[1].Layerrect.right, 400);
    // A click on the layer reopens it; the commit writes into the same layer.
    // The layer held text typed in Unicode ("Köln"): the new text replaces it.
    const std::string koeln = "K\xC3\xB6ln";
    b->Layerliste[1].Layertextcf = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(koeln.data()),
                                                           CFIndex(koeln.size()), kCFStringEncodingUTF8, false);
    // The layer now holds both forms, the 255 letters and the CFString, and the CFString wins. So
    // the same call at the end also shows that the commit got rid of it.
    ASSERT_EQ(pv::layers::Layertextutf8(b->Layerliste[1]), koeln);
    SInt32 h = 0, v = 0;
    Grafikinbildschirmumrechnen(b, 30, 30, h, v);
    // Image point (30, 30) lies inside the layer's rectangle from (20, 20) to (400, 80). The click
    // is given in window coordinates, v first.
    Textfeldbeginnen(b, Point{SInt16(v), SInt16(h)});
    EXPECT_TRUE(b->Textlayerbearbeiten);
    EXPECT_EQ(b->Textboxrect.right, 400);
    // Drops the text that was loaded from the layer; otherwise "new" would be added to it.
    SetHandleSize(b->Textinhalt, 0);
    for (char c : std::string("new")) Tasteintextfeld(b, UInt8(c), 0);
    Texteinbrennen(b);
    EXPECT_EQ(b->Layeranzahl, 2);
    EXPECT_EQ(b->Layerliste[1].Layertext.view(), "new");
    EXPECT_EQ(pv::layers::Layertextutf8(b->Layerliste[1]), "new");
    EXPECT_TRUE(SamePixels(b->Bildgworld, vorher, PrvLongRect{0, 0, 800, 100})) << "layers leave the pixels";

    // An 8-bit image takes the text into its pixels.
    b->Bildtiefe = 8;
    // The layers go first, so the count of 0 below tells whether the commit made a new one.
    Pvdeletelayers(b);
    Textfeldanlegen(b, Point{40, 20}, true, 20, 20, 400, 80, Str255("Ink"));
    Texteinbrennen(b);
    b->Bildtiefe = 32;
    EXPECT_EQ(b->Layeranzahl, 0);
    EXPECT_FALSE(SamePixels(b->Bildgworld, vorher, PrvLongRect{20, 20, 400, 80}));
    PrvDisposeGWorld(&vorher);
}

}  // namespace
