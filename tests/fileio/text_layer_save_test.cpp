// Text layers in a saved file: the file holds the layers rendered into the
// pixels (as ImageMagick reads it back), while the image keeps its own
// pixels under its still editable layers.
#include <gtest/gtest.h>

#include <string>

#include "bridges/PrvGWorld.h"
#include "foundation/Offscreen.h"
#include "platform/corefoundation/CFString.h"
#include "save_test_support.h"
#include "windows/TextLayers.h"

namespace {

// Compares pixel snapshots around a save: the image's own before and after it, then the file's
// against the image once flattened. Rgb builds its string row by row from Pixel, in the same 8-bit
// RGB layout that Lesen returns, so the strings compare directly. Flattening comes last because it
// changes the pixels that the first comparison relies on.
RGBColor Pixel(GWorldPtr gw, SInt32 x, SInt32 y) {
    GWorldRetten();
    // GetCPixel reads from the current port, so gw has to be current first.
    PrvSetGWorld(gw);
    RGBColor c{};
    GetCPixel(short(x), short(y), &c);
    GWorldRestaurieren();
    return c;
}

std::string Rgb(GWorldPtr gw, SInt32 w, SInt32 h) {
    std::string s;
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) {
            const RGBColor c = Pixel(gw, x, y);
            // Components have 16 bits; the high byte is the 8-bit sample, so 0xFFFF gives 0xFF.
            s += char(c.red >> 8);
            s += char(c.green >> 8);
            s += char(c.blue >> 8);
        }
    return s;
}

class TextLayerSave : public pvtest::SaveFixture {};

TEST_F(TextLayerSave, TheFileHoldsTheLayersAndTheImageKeepsItsPixels) {
    if (!pvtool::Vorhanden(pvtest::kConvert)) GTEST_SKIP() << "ImageMagick missing";
    // The fixture's TearDown puts the whole parameter record back, these two fields included.
    G_origingParameterPtr->Editlayercreationactive = 1;
    G_origingParameterPtr->Edittextsizebase72ppi = 1;
    Bildrec* b = Bild(120, 60, FourCC("PNGf"));
    ASSERT_NE(b, nullptr);
    b->Textschriftindex = kFontIDGeneva;
    b->Textgroesse = 22;
    b->Textglaettung = 1;
    b->Vordergrundfarbe = RGBColor{0xFFFF, 0xFFFF, 0};
    ASSERT_TRUE(Pvaddlayer(b, true));
    Layerrec& l = b->Layerliste[1];
    l.Layerrect = PrvLongRect{3, 5, 118, 58};
    const std::string text = "Sav\xC3\xA9 \xE6\x97\xA5";
    l.Layertextcf = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()), CFIndex(text.size()),
                                            kCFStringEncodingUTF8, false);
    const std::string eigen = Rgb(b->Bildgworld, 120, 60);

    ASSERT_TRUE(Speichern(b, "layers.png"));
    EXPECT_EQ(Rgb(b->Bildgworld, 120, 60), eigen) << "the image keeps its own pixels";
    EXPECT_EQ(b->Layeranzahl, 2) << "and its layers";

    pvtest::Rgbbild datei;
    ASSERT_TRUE(pvtest::Lesen(Pfad("layers.png"), datei));
    ASSERT_EQ(datei.breite, 120);
    Pvcreateflattenbackground(b);
    const std::string geflacht = Rgb(b->Bildgworld, 120, 60);
    // Without this the next check could pass with text that drew nothing.
    EXPECT_NE(geflacht, eigen);
    EXPECT_EQ(datei.rgb, geflacht) << "the file holds exactly the merged pixels";
    Pvdeletelayers(b);
}

}  // namespace
