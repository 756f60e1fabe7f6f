// Palette order, transparent-colour uniqueness, default paint colours and
// colour mode of images as they open.
#include <gtest/gtest.h>

#include <vector>

#include "bridges/PrvGWorld.h"
#include "foundation/Geometry.h"
#include "foundation/Offscreen.h"
#include "foundation/NewImage.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "slideshow/FilmFrames.h"
#include "records/Bildrec.h"
#include "windows/ColourMode.h"

namespace {

// Builds small images with known palettes and pixel values, runs the palette, paint colour and
// colour mode functions on them, and compares the record, its colour tables and single pixels
// afterwards. Indexed packs pixel values into a buffer and PixelAt unpacks them by the same rule,
// leftmost pixel in the highest bits. Records are collected in images_, and TearDown frees them
// with their buffers and tables. The fixture also switches Openverifycolortable on, without which
// the palette test leaves images alone.
RGBColor C8(int r, int g, int b) {
    RGBColor c;
    Rgb8bitsetzen(c, UInt8(r), UInt8(g), UInt8(b));
    return c;
}
const RGBColor kWhite = C8(255, 255, 255), kBlack = C8(0, 0, 0), kRed = C8(255, 0, 0), kGreen = C8(0, 255, 0),
               kBlue = C8(0, 0, 255), kYellow = C8(255, 255, 0);

// Compares the full 16-bit components, so colours that agree only in their high bytes count as
// different.
bool Same(const RGBColor& a, const RGBColor& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

UInt32 PixelAt(GWorldPtr gw, SInt32 x, SInt32 y) {
    // The depth comes from the buffer, not from the record, so a buffer replaced by one of greater
    // depth is still read correctly.
    const int d = PrvGetPixelDepth(gw);
    PrvLockGWorld(gw);
    const UInt8* row = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw)) + std::size_t(PrvGetRowBytes(gw)) * y;
    UInt32 v;
    if (d == 8) {
        v = row[x];
    } else {
        const int bit = x * d;
        // At depth 2, x = 5 starts at bit 10: byte 1, bit 2 within it. Shifting right by 8 - 2 - 2
        // = 4 and masking with 3 leaves the pixel value.
        v = (row[bit >> 3] >> (8 - d - (bit & 7))) & ((1u << d) - 1);
    }
    PrvUnlockGWorld(gw);
    return v;
}

class ColourMode : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = G_origingParameterPtr->Openverifycolortable;
        G_origingParameterPtr->Openverifycolortable = 1;
    }
    void TearDown() override {
        // Taken by reference so that the calls work on the stored pointer. Buffer and table go
        // first, while the record still leads to them.
        for (Bildrec*& b : images_) {
            PrvDisposeGWorld(&b->Bildgworld);
            PrvDisposeCTab(&b->Bildfarbtabelle);
            Disposebildptr(b);
        }
        G_origingParameterPtr->Openverifycolortable = saved_;
    }

    // An indexed image of `depth` with the palette and the pixel values (row by row).
    Bildrec* Indexed(int depth, const std::vector<RGBColor>& palette, SInt32 width, SInt32 height,
                     const std::vector<UInt32>& pixels) {
        Bildrec* b = nullptr;
        Initbildptr(b);
        Initfuerneuesbild(b);
        // Registered before the buffer is made, so TearDown frees the record even if a later step
        // fails.
        images_.push_back(b);
        for (std::size_t i = 0; i < palette.size() && i < 256; ++i) b->Bildpalette[i] = palette[i];
        b->Bildtiefe = depth;
        b->Bildbreite = width;
        b->Bildhoehe = height;
        EXPECT_EQ(Prvnewgworldandctab(&b->Bildgworld, width, height, SInt16(depth), b->Bildpalette, &b->Bildfarbtabelle), 0);
        PrvLockGWorld(b->Bildgworld);
        UInt8* base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(b->Bildgworld));
        // Rows are stepped by the buffer's row bytes, which may be more than the pixels need.
        const std::size_t rb = std::size_t(PrvGetRowBytes(b->Bildgworld));
        for (SInt32 y = 0; y < height; ++y)
            for (SInt32 x = 0; x < width; ++x) {
                // pixels must hold width * height values; with width 10, column 2 of row 1 is
                // element 12.
                const UInt32 v = pixels[std::size_t(y * width + x)];
                UInt8* row = base + rb * std::size_t(y);
                if (depth == 8) {
                    row[x] = UInt8(v);
                } else {
                    const int bit = x * depth, shift = 8 - depth - (bit & 7);
                    // Clears the pixel's bits, then sets them. At depth 2, x = 1 gives shift 4 and
                    // clears 0x30. A value of 1 << depth or more would spill into the neighbouring
                    // pixel.
                    row[bit >> 3] = UInt8((row[bit >> 3] & ~(((1u << depth) - 1) << shift)) | (v << shift));
                }
            }
        PrvUnlockGWorld(b->Bildgworld);
        return b;
    }

    std::vector<Bildrec*> images_;
    UInt8 saved_ = 0;
};

}  // namespace

// Ordered palettes stay; wrongly ordered ones are reordered at the same
// depth with their pixels remapped, so that every pixel keeps its colour.
TEST_F(ColourMode, PalettesAreReorderedAndPixelsKeepTheirColours) {
    struct Case {
        const char* name;
        int depth;
        std::vector<RGBColor> palette;
        int newDepth;
        std::vector<RGBColor> expected;    // first entries of the new palette
        std::vector<UInt32> expectedMap;   // new value of each old pixel value
        // When true, the same buffer must remain and Paletteumsortiert must stay false.
        bool untouched;
    };
    // White is first and black last, which is all the order asks for; the repeated colours in
    // between do not matter.
    std::vector<RGBColor> ordered4 = {kWhite, kGreen, kRed, kBlue, kYellow, kRed, kGreen, kBlue,
                                      kRed, kGreen, kBlue, kYellow, kRed, kGreen, kBlue, kBlack};
    std::vector<RGBColor> rgb256;
    // Blue is 100 throughout, so no entry can be white or black, and all 256 places are taken:
    // there is no room to add them.
    for (int i = 0; i < 256; ++i) rgb256.push_back(C8(i, 255 - i, 100));  // no white, no black
    std::vector<RGBColor> grey8(256);
    for (int i = 0; i < 256; ++i) grey8[std::size_t(i)] = C8(i, i, i);
    std::vector<RGBColor> descending8(256);
    std::vector<UInt32> inverse8(256);
    for (int i = 0; i < 256; ++i) {
        descending8[std::size_t(i)] = C8(255 - i, 255 - i, 255 - i);
        // Grey v moves to index 255 - v: old value 10 becomes 245, where the descending ramp holds
        // 255 - 245 = 10.
        inverse8[std::size_t(i)] = UInt32(255 - i);
    }
    std::vector<UInt32> identity256(256);
    for (int i = 0; i < 256; ++i) identity256[std::size_t(i)] = UInt32(i);

    // The map follows each colour to its new place. Black, red, green, white becomes white, red,
    // green, black, so 0 turns into 3 and 3 into 0. Blue, red, green, yellow contains neither
    // white nor black; with both added it needs six entries, more than 2 bits can address. It goes
    // to 4 bits, its colours move up by one, and the unused entries are black.
    const std::vector<Case> cases = {
        {"4-bit white first and black last", 4, ordered4, 4, ordered4,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, true},
        {"2-bit black, red, green, white", 2, {kBlack, kRed, kGreen, kWhite}, 2, {kWhite, kRed, kGreen, kBlack},
         {3, 1, 2, 0}, false},
        {"2-bit red, white, green, black fits", 2, {kRed, kWhite, kGreen, kBlack}, 2, {kWhite, kRed, kGreen, kBlack},
         {1, 0, 2, 3}, false},
        {"2-bit four colours need 4 bits", 2, {kBlue, kRed, kGreen, kYellow}, 4,
         {kWhite, kBlue, kRed, kGreen, kYellow, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack,
          kBlack, kBlack},
         {1, 2, 3, 4}, false},
        {"8-bit 256 colours without white and black", 8, rgb256, 8, rgb256, identity256, true},
        {"8-bit ascending grey ramp", 8, grey8, 8, descending8, inverse8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = 1 << c.depth;
        // Every pixel value once, in a row of n pixels (two rows to check the row walk).
        std::vector<UInt32> pixels;
        // The second row runs backwards. As n is even, the two rows differ in every column, so
        // reading the wrong row cannot go unnoticed.
        for (int row = 0; row < 2; ++row)
            for (int v = 0; v < n; ++v) pixels.push_back(UInt32(row == 0 ? v : n - 1 - v));
        Bildrec* b = Indexed(c.depth, c.palette, n, 2, pixels);
        GWorldPtr before = b->Bildgworld;
        Bildpalettentest(b);
        if (c.untouched) {
            EXPECT_EQ(b->Bildgworld, before);
        }
        EXPECT_EQ(b->Paletteumsortiert, !c.untouched);
        EXPECT_EQ(PrvGetPixelDepth(b->Bildgworld), c.newDepth);
        EXPECT_EQ(b->Bildtiefe, c.newDepth);
        for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_TRUE(Same(b->Bildpalette[i], c.expected[i])) << i;
        for (int row = 0; row < 2; ++row)
            for (int v = 0; v < n; ++v) {
                // The same rule as when the rows were filled gives the value this pixel had before
                // the call.
                const UInt32 old = UInt32(row == 0 ? v : n - 1 - v);
                EXPECT_EQ(PixelAt(b->Bildgworld, v, row), c.expectedMap[old]) << "old value " << old;
            }
        // The buffer's colour table matches the palette.
        CTabHandle t = (*GetGWorldPixMap(b->Bildgworld))->pmTable;
        ASSERT_NE(t, nullptr);
        for (int i = 0; i < (1 << c.newDepth); ++i) EXPECT_TRUE(Same((*t)->ctTable[i].rgb, b->Bildpalette[i])) << i;
        // Only reordered palettes are sure to have white at 0 and black at the end; the untouched
        // one with 256 colours has neither.
        if (!c.untouched) {
            EXPECT_EQ(b->Hintergrundindex, 0);
            EXPECT_EQ(b->Vordergrundindex, (1 << c.newDepth) - 1);
            EXPECT_TRUE(Same(b->Hintergrundfarbe, kWhite));
            EXPECT_TRUE(Same(b->Vordergrundfarbe, kBlack));
        }
    }
}

// The transparent index follows its colour, and a palette test that is
// switched off, or an image with reader data, is left alone.
TEST_F(ColourMode, TransparentIndexFollowsAndSwitchesAreHonoured) {
    Bildrec* b = Indexed(2, {kBlue, kRed, kGreen, kYellow}, 4, 1, {0, 1, 2, 3});
    b->Transparenzaktiv = true;
    b->Transparenzindex = 2;
    Bildpalettentest(b);
    // The image was raised to 4 bits and white was put in front, so green moved from index 2 to 3.
    EXPECT_EQ(b->Transparenzindex, 3);
    EXPECT_TRUE(Same(b->Transparenzfarbe, kGreen));

    G_origingParameterPtr->Openverifycolortable = 0;
    // With the switch on, this palette would be reordered, as the cases above show; now both tests
    // have to leave it.
    Bildrec* off = Indexed(2, {kBlack, kRed, kGreen, kWhite}, 4, 1, {0, 1, 2, 3});
    GWorldPtr keep = off->Bildgworld;
    Bildpalettentest(off);
    Swbildpalettentest(off);
    EXPECT_EQ(off->Bildgworld, keep);
    EXPECT_TRUE(Same(off->Bildpalette[0], kBlack));
    // On again, so that only the extra handle can hold back the next image.
    G_origingParameterPtr->Openverifycolortable = 1;

    Bildrec* extra = Indexed(2, {kBlack, kRed, kGreen, kWhite}, 4, 1, {0, 1, 2, 3});
    Handle h = NewHandle(4);
    extra->Zusatzinfohdl = h;
    Bildpalettentest(extra);
    EXPECT_TRUE(Same(extra->Bildpalette[0], kBlack));
    // Taken out of the record before it is freed, so that the record does not keep a pointer to a
    // released block.
    extra->Zusatzinfohdl = nullptr;
    DisposeHandle(h);
}

// When the raised buffer cannot be made, the image keeps its depth, palette
// and pixels, and still gets its default colours.
TEST_F(ColourMode, RaisedDepthThatCannotBeMadeLeavesTheImage) {
    // This palette needs a new 4-bit buffer, so the call depends on an allocation that can fail.
    Bildrec* b = Indexed(2, {kBlue, kRed, kGreen, kYellow}, 4, 1, {0, 1, 2, 3});
    GWorldPtr keep = b->Bildgworld;
    // Armed after the image is built and cleared right after the call, so that neither the set-up
    // nor the checks run into the failure.
    pv::memory::InjectAllocationFailureAfter(0);
    Bildpalettentest(b);
    pv::memory::ClearFailureInjection();
    EXPECT_EQ(b->Bildgworld, keep);
    EXPECT_EQ(b->Bildtiefe, 2);
    EXPECT_TRUE(Same(b->Bildpalette[0], kBlue));
    EXPECT_EQ(PixelAt(b->Bildgworld, 3, 0), 3u);
    // The defaults are the first and last index of the old palette, although they hold blue and
    // yellow here instead of white and black.
    EXPECT_EQ(b->Hintergrundindex, 0);
    EXPECT_EQ(b->Vordergrundindex, 3);
    EXPECT_TRUE(Same(b->Vordergrundfarbe, kYellow));
}

// 1-bit images: black before white is swapped with every bit inverted (the
// image looks the same); a transparent entry equal to the other one becomes
// its opposite.
TEST_F(ColourMode, OneBitPalettes) {
    // Ten pixels per row reach into a second byte, and the second row starts at the buffer's next
    // row, so the inversion has to cover both.
    Bildrec* b = Indexed(1, {kBlack, kWhite}, 10, 2, {0, 1, 1, 0, 0, 0, 1, 1, 1, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 0});
    Swbildpalettentest(b);
    EXPECT_TRUE(Same(b->Bildpalette[0], kWhite));
    EXPECT_TRUE(Same(b->Bildpalette[1], kBlack));
    const std::vector<UInt32> was = {0, 1, 1, 0, 0, 0, 1, 1, 1, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 0};
    // i runs over both rows: 13 is column 3 of row 1. Swapping the two entries and inverting each
    // bit cancel out on screen.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(PixelAt(b->Bildgworld, i % 10, i / 10), 1 - was[std::size_t(i)]) << i;
    EXPECT_TRUE(b->Paletteumsortiert);
    EXPECT_EQ(b->Hintergrundindex, 0);
    EXPECT_EQ(b->Vordergrundindex, 1);
    CTabHandle t = (*GetGWorldPixMap(b->Bildgworld))->pmTable;
    EXPECT_TRUE(Same((*t)->ctTable[0].rgb, kWhite));
    // The record has a colour table of its own beside the one in the buffer; both must follow the
    // swap.
    EXPECT_TRUE(Same((**b->Bildfarbtabelle).ctTable[1].rgb, kBlack));

    // White, white with entry 0 transparent: entry 0 becomes black, then the
    // black-before-white order is swapped and the transparent index follows.
    Bildrec* w = Indexed(1, {kWhite, kWhite}, 8, 1, {0, 0, 1, 1, 0, 1, 0, 1});
    w->Transparenzaktiv = true;
    w->Transparenzindex = 0;
    Swbildpalettentest(w);
    EXPECT_TRUE(Same(w->Bildpalette[0], kWhite));
    EXPECT_TRUE(Same(w->Bildpalette[1], kBlack));
    // Two steps lead here: white, white becomes black, white, and the swap makes that white,
    // black. The pixels that held 0 now hold 1, the new transparent index.
    EXPECT_EQ(w->Transparenzindex, 1);
    EXPECT_TRUE(Same(w->Transparenzfarbe, kBlack));
    EXPECT_EQ(PixelAt(w->Bildgworld, 0, 0), 1u);  // transparent pixels stay transparent

    // Black, black with entry 1 transparent: entry 1 becomes white; white after black is then swapped.
    Bildrec* k = Indexed(1, {kBlack, kBlack}, 8, 1, {0, 1, 0, 1, 0, 1, 0, 1});
    k->Transparenzaktiv = true;
    k->Transparenzindex = 1;
    Swbildpalettentest(k);
    EXPECT_TRUE(Same(k->Bildpalette[0], kWhite));
    EXPECT_EQ(k->Transparenzindex, 0);
    // Pixel 1 held the transparent value 1; after the swap both its value and the index are 0.
    EXPECT_EQ(PixelAt(k->Bildgworld, 1, 0), 0u);

    // Already white, black: nothing changes.
    Bildrec* ok = Indexed(1, {kWhite, kBlack}, 8, 1, {0, 1, 0, 1, 0, 1, 0, 1});
    Swbildpalettentest(ok);
    EXPECT_FALSE(ok->Paletteumsortiert);
    EXPECT_EQ(PixelAt(ok->Bildgworld, 1, 0), 1u);
}

// A transparent entry sharing its colour with another entry gets a colour
// of its own; pixel values stay; the tables follow.
TEST_F(ColourMode, TransparentColourIsMadeUnique) {
    // Red stands at 1 and 3. White is first and black last, so no reordering interferes and only
    // the transparent entry may change.
    Bildrec* b = Indexed(4, {kWhite, kRed, kGreen, kRed, kBlue, kYellow, C8(1, 2, 3), C8(4, 5, 6), C8(7, 8, 9),
                             C8(10, 11, 12), C8(13, 14, 15), C8(16, 17, 18), C8(19, 20, 21), C8(22, 23, 24),
                             C8(25, 26, 27), kBlack},
                         16, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    b->Transparenzaktiv = true;
    b->Transparenzindex = 3;
    Bildpalettentest(b);
    EXPECT_EQ(b->Transparenzindex, 3);
    for (int i = 0; i < 16; ++i) {
        if (i != 3) {
            EXPECT_FALSE(Rgbrgb8bitvergleich(b->Bildpalette[i], b->Bildpalette[3])) << i;
        }
        // The buffer holds each value from 0 to 15 once, so any remapping would show.
        EXPECT_EQ(PixelAt(b->Bildgworld, i, 0), UInt32(i));
    }
    for (unsigned short comp : {b->Bildpalette[3].red, b->Bildpalette[3].green, b->Bildpalette[3].blue}) {
        // Components from 1 to 254 keep the new colour away from pure black and pure white.
        EXPECT_GE(comp >> 8, 1);
        EXPECT_LE(comp >> 8, 254);
        EXPECT_EQ(comp & 0xFF, comp >> 8);  // an 8-bit value stored as v * 257
    }
    EXPECT_TRUE(Same(b->Transparenzfarbe, b->Bildpalette[3]));
    EXPECT_TRUE(Same((**b->Bildfarbtabelle).ctTable[3].rgb, b->Bildpalette[3]));
    EXPECT_TRUE(Same((*(*GetGWorldPixMap(b->Bildgworld))->pmTable)->ctTable[3].rgb, b->Bildpalette[3]));

    // A unique transparent colour and an index outside the palette are left alone.
    RGBColor pal[256] = {kWhite, kRed, kGreen, kBlack};
    SInt32 index = 1;
    // At depth 2 four entries count. Red occurs once among them, so entry 1 keeps its colour.
    Transparenzfarbeeindeutig(pal, index, 2, nullptr, nullptr);
    EXPECT_TRUE(Same(pal[1], kRed));
    pal[2] = kRed;
    // Red is now doubled at 1 and 2, but 4 is the first index outside the four entries, so nothing
    // may change.
    index = 4;
    Transparenzfarbeeindeutig(pal, index, 2, nullptr, nullptr);
    EXPECT_TRUE(Same(pal[2], kRed));
}

// One generator value gives one component from 1 to 254.
TEST(ColourModeRandom, ComponentsFromGeneratorValues) {
    // The result is r modulo 254, taken as non-negative, plus 1. 32767 is 129 * 254 + 1 and gives
    // 2; -1 wraps to 253 and gives 254. The sign matters because % in C++ keeps it: -1 % 254 + 1
    // would be 0, outside the range.
    const struct {
        SInt16 r;
        int expected;
    } cases[] = {{0, 1}, {1, 2}, {253, 254}, {254, 1}, {32767, 2}, {-1, 254}, {-253, 2}, {-254, 1}, {-255, 254},
                 {-32767, 254}};
    for (const auto& c : cases) EXPECT_EQ(pv::windows::detail::Zufallskomponente(c.r), c.expected) << c.r;
    pv::windows::detail::ZufallszahlSaatsetzen(42);
    for (int i = 0; i < 1000; ++i) {
        const SInt16 r = pv::windows::detail::Zufallszahl();
        // Of all 16-bit values only -32768 is excluded, the one whose negation does not fit in 16
        // bits.
        EXPECT_GE(r, -32767);
    }
}

// The frames of a GIF-like animation each get a unique transparent colour;
// the animation's own palette order is not touched.
TEST_F(ColourMode, AnimationFramesGetUniqueTransparentColours) {
    // Black first and white last would be reordered in a still image; as an animation it must stay
    // as it is.
    Bildrec* b = Indexed(2, {kBlack, kRed, kRed, kWhite}, 4, 1, {0, 1, 2, 3});
    b->Filmtyp = 0x47494666;  // 'GIFf'
    b->Filmframeanzahl = 2;
    RGBColor p1[256] = {kWhite, kGreen, kGreen, kBlack};
    RGBColor p2[256] = {kWhite, kBlue, kBlue, kBlack};
    Filmframeeintrag frames[2];
    frames[0].Frametiefe = 2;
    frames[0].Framepalette = p1;
    frames[0].Frametransparenz = true;
    frames[0].Frametransparenzindex = 2;
    frames[1].Frametiefe = 2;
    frames[1].Framepalette = p2;
    // Same doubled colour and same index as in the first frame; only this flag keeps its palette
    // from being changed.
    frames[1].Frametransparenz = false;
    frames[1].Frametransparenzindex = 2;
    // The entries are copied into the handle but their palette pointers still lead to p1 and p2,
    // so changes can be read from the local arrays.
    ASSERT_EQ(PtrToHand(frames, &b->Filmframes, sizeof frames), noErr);
    Bildpalettentest(b);
    EXPECT_FALSE(Rgbrgb8bitvergleich(p1[1], p1[2]));
    EXPECT_TRUE(Same(p2[2], kBlue));  // no transparency in this frame
    EXPECT_TRUE(Same(b->Bildpalette[0], kBlack));  // animations keep their order
    EXPECT_FALSE(b->Paletteumsortiert);
    // Freed here because TearDown does not dispose of the frames; the palettes are local arrays
    // and need no freeing.
    DisposeHandle(b->Filmframes);
    b->Filmframes = nullptr;
}

// Default paint colours: the brightest entry (highest index among equals) as
// background unless an index is chosen, the darkest (lowest index among
// equals) as foreground; black on white above 8 bits.
TEST_F(ColourMode, DefaultPaintColours) {
    struct Case {
        const char* name;
        int depth;
        std::vector<RGBColor> palette;
        // -1 means that no background is chosen; an index beyond the palette counts the same.
        SInt16 backIndex;
        SInt16 expectedBack, expectedFore;
    };
    const RGBColor grey = C8(128, 128, 128);
    // Red, green and blue count as equally bright, so in the first case the background is the last
    // entry, 3, and the foreground the first, 0. A palette of only black gives no background and
    // one of only white no foreground; -7 marks an index that must stay as it was. In the grey
    // ramp 5 is outside the four entries, so the brightest, 3, is taken.
    const std::vector<Case> cases = {
        {"ties", 2, {kRed, kGreen, kRed, kBlue}, -1, 3, 0},
        {"chosen background", 2, {kWhite, kRed, kGreen, kBlack}, 1, 1, 3},
        {"only black entries", 1, {kBlack, kBlack}, -1, -7, 0},
        {"only white entries", 1, {kWhite, kWhite}, -1, 1, -7},
        {"grey ramp", 2, {kBlack, grey, C8(200, 200, 200), kWhite}, 5, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bildrec* b = nullptr;
        Initbildptr(b);
        images_.push_back(b);
        for (std::size_t i = 0; i < c.palette.size(); ++i) b->Bildpalette[i] = c.palette[i];
        b->Bildtiefe = c.depth;
        b->Hintergrundindex = c.backIndex;
        b->Vordergrundindex = -7;
        // Replaces the -1 of the case, so that an index left alone can be told from one that was
        // written.
        if (c.expectedBack == -7) b->Hintergrundindex = -7;
        // This colour is in none of the palettes, so finding it afterwards proves that the field
        // was not written.
        const RGBColor marker = C8(9, 9, 9);
        b->Hintergrundfarbe = marker;
        b->Vordergrundfarbe = marker;
        Hvfarbedefault(b);
        EXPECT_EQ(b->Hintergrundindex, c.expectedBack);
        EXPECT_EQ(b->Vordergrundindex, c.expectedFore);
        if (c.expectedBack >= 0) {
            EXPECT_TRUE(Same(b->Hintergrundfarbe, c.palette[std::size_t(c.expectedBack)]));
        }
        if (c.expectedFore >= 0) {
            EXPECT_TRUE(Same(b->Vordergrundfarbe, c.palette[std::size_t(c.expectedFore)]));
        } else {
            EXPECT_TRUE(Same(b->Vordergrundfarbe, marker));
        }
    }
    Bildrec* rgb = nullptr;
    Initbildptr(rgb);
    images_.push_back(rgb);
    // Above 8 bits there is no palette to search; black and white are set directly.
    rgb->Bildtiefe = 32;
    Hvfarbedefault(rgb);
    EXPECT_TRUE(Same(rgb->Vordergrundfarbe, kBlack));
    EXPECT_TRUE(Same(rgb->Hintergrundfarbe, kWhite));
}

TEST_F(ColourMode, ColourModeFromDepthPaletteAndCmykFlag) {
    RGBColor ascending[256], descending[256], colours[256];
    Graustufenpalettesetzen(ascending, 4, false);
    Graustufenpalettesetzen(descending, 4, true);
    // Green is always 0 while red and blue never are both 0, so no entry is grey. The last one is
    // 240, 0, 15.
    for (int i = 0; i < 16; ++i) colours[i] = C8(i * 16, 0, 255 - i * 16);
    // One bit is a bitmap even with a coloured palette, a grey ramp counts in either direction,
    // and at 32 bits the CMYK flag decides. Depth 24 matches no mode, so the 77 set beforehand has
    // to remain.
    struct Case {
        SInt32 depth;
        const RGBColor* palette;
        SInt32 cmyk;
        SInt32 expected;
    } cases[] = {
        {1, colours, 0, kFarbmodusbitmap},  {4, ascending, 0, kFarbmodusgrau}, {4, descending, 0, kFarbmodusgrau},
        {4, colours, 0, kFarbmodusindiziert}, {16, colours, 0, kFarbmodusrgb}, {32, colours, 0, kFarbmodusrgb},
        {32, colours, 1, kFarbmoduscmyk},   {24, colours, 0, 77},
    };
    for (const Case& c : cases) {
        Bildrec* b = nullptr;
        Initbildptr(b);
        images_.push_back(b);
        std::copy(c.palette, c.palette + 256, b->Bildpalette);
        b->Bildtiefe = c.depth;
        b->Cmykdaten = c.cmyk;
        b->Farbmodus = 77;
        Farbmodussetzen(b);
        EXPECT_EQ(b->Farbmodus, c.expected) << c.depth;
        // Set back to the marker, so that Farbmoduspruefen has to find the mode itself and cannot
        // pass on the result of the call before.
        b->Farbmodus = 77;
        Farbmoduspruefen(b);
        EXPECT_EQ(b->Farbmodus, c.expected) << c.depth;
    }
}
