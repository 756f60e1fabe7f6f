// Colour depth changes of image documents: colours kept across the depths,
// the palettes built for indexed targets, the alpha channel and the undo
// level, failures that leave the image as it was, error diffusion, and
// ImageMagick as the judge of the grey values and of the nearest-colour
// mapping.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvPackage.h"
#include "effects/Undo.h"
#include "foundation/Geometry.h"
#include "foundation/Offscreen.h"
#include "foundation/NewImage.h"
#include "platform/graphics/image_test_support.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/AlphaChannel.h"
#include "processing/DepthChange.h"
#include "raw_pixels.h"
#include "records/Globals.h"
#include "records/Bildrec.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

using Rgb = UInt32;  // 0x00RRGGBB

// These colours survive five bits per component exactly, so tests can compare 16-bit results for
// equality. For kGruenlich, 0x84 is 132: 132 >> 3 gives 16, and widened again that is 16 << 3 | 16
// >> 2 = 132. A new test colour without this property would fail at 16 bits.
constexpr Rgb kWeiss = 0xFFFFFF, kSchwarz = 0x000000, kRot = 0xFF0000, kGruenlich = 0x008442;

// Goes from an 8-bit-per-component word to an RGBColor with 16 bits per component; Wort is the way
// back and the tests rely on Wort(Farbe(c)) giving c.
RGBColor Farbe(Rgb c) {
    RGBColor f;
    Rgb8bitsetzen(f, UInt8(c >> 16), UInt8(c >> 8), UInt8(c));
    return f;
}
// Keeps only the high byte of each component, so colours that differ in the low bytes give the
// same word. Where all 16 bits matter, as with palette files, the tests use Gleich instead.
Rgb Wort(const RGBColor& c) { return (Rgb(c.red >> 8) << 16) | (Rgb(c.green >> 8) << 8) | Rgb(c.blue >> 8); }
bool Gleich(const RGBColor& a, const RGBColor& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

// ---- Images

using pvtest::Rohwert;
using pvtest::Rohwertsetzen;
using pvtest::Zeile;

// The colour a pixel shows: through the buffer's own colour table when indexed.
Rgb Pixelfarbe(GWorldPtr gw, SInt32 x, SInt32 y) {
    // The raw value is a palette index up to 8 bits and a packed colour above that, so its meaning
    // depends on the buffer's depth and not on the Bildrec.
    const UInt32 v = Rohwert(gw, x, y);
    switch (PrvGetPixelDepth(gw)) {
        // The top byte carries no colour and is masked off, so whatever a conversion leaves there
        // cannot break a comparison.
        case 32: return v & 0xFFFFFF;
        case 16: {
            // Widens five bits to eight by repeating the top bits below them, so that 31 becomes
            // 248 | 7 = 255 and 0 stays 0. A plain shift would turn white into 0xF8F8F8.
            auto w = [](UInt32 c) { return (c << 3) | (c >> 2); };
            return (w((v >> 10) & 31) << 16) | (w((v >> 5) & 31) << 8) | w(v & 31);
        }
        default: {
            // The table is taken from the pixel map itself, not from Bildfarbtabelle, so a buffer
            // left with the wrong table attached shows wrong colours here.
            CTabHandle t = (*GetGWorldPixMap(gw))->pmTable;
            return Wort((*t)->ctTable[v].rgb);
        }
    }
}

// The counterpart of Pixelfarbe for building images. A colour that occurs twice in the palette
// gives its first index, so a test that needs the later index has to write raw values itself.
UInt32 Pixelwert(int tiefe, Rgb c, const std::vector<Rgb>& palette) {
    if (tiefe == 32) return c;
    // Keeps the top five bits of each component: red comes from bits 23 to 19, green from 15 to 11
    // and blue from 7 to 3.
    if (tiefe == 16) return ((c >> 19) & 31) << 10 | ((c >> 11) & 31) << 5 | ((c >> 3) & 31);
    for (std::size_t i = 0; i < palette.size(); ++i)
        if (palette[i] == c) return UInt32(i);
    // Marks the test as failed but lets it go on with index 0, since a function that returns a
    // value cannot use the ASSERT macros.
    ADD_FAILURE() << "colour not in the palette";
    return 0;
}

// Owns every image a test creates. Tests can therefore make a new image per loop round without
// freeing it, and the pointers stay valid until the fixture is destroyed.
class Bilder {
public:
    ~Bilder() {
        for (Bildrec*& b : bilder_) {
            // The undo levels go first and the record itself last, because the calls in between
            // take the addresses of members of that record.
            Undofreecomplete(b);
            PrvDisposeGWorld(&b->Bildgworld);
            PrvDisposeCTab(&b->Bildfarbtabelle);
            PrvDisposeGWorld(&b->Alphagworld);
            PrvDisposeCTab(&b->Alphafarbtabelle);
            Disposebildptr(b);
        }
    }
    // An image of the depth showing the colours (row by row); indexed images
    // get `palette` (the rest of their palette black).
    Bildrec* Neu(int tiefe, SInt32 breite, SInt32 hoehe, const std::vector<Rgb>& farben,
                 const std::vector<Rgb>& palette = {}) {
        Bildrec* b = nullptr;
        Initbildptr(b);
        Initfuerneuesbild(b);
        // Registered before the buffer is created, so the record is disposed of even when a later
        // step reports a failure.
        bilder_.push_back(b);
        // The palette has to be filled before the buffer is made, because Prvnewgworldandctab
        // receives it together with the address of the image's colour table.
        for (std::size_t i = 0; i < palette.size(); ++i) b->Bildpalette[i] = Farbe(palette[i]);
        b->Bildtiefe = tiefe;
        b->Bildbreite = breite;
        b->Bildhoehe = hoehe;
        EXPECT_EQ(Prvnewgworldandctab(&b->Bildgworld, breite, hoehe, SInt16(tiefe), b->Bildpalette, &b->Bildfarbtabelle), 0);
        // `farben` is read row by row and must hold at least breite * hoehe colours; pixel (x, y)
        // is element y * breite + x.
        for (SInt32 y = 0; y < hoehe; ++y)
            for (SInt32 x = 0; x < breite; ++x)
                Rohwertsetzen(b->Bildgworld, x, y, Pixelwert(tiefe, farben[std::size_t(y * breite + x)], palette));
        // Recognisable values for the file format and size: the tests check that a real depth
        // change clears them and that a refused one keeps the format name.
        b->Formatname = Str255("BMP");
        b->Bilddateigroesse = 1234;
        return b;
    }

private:
    std::vector<Bildrec*> bilder_;
};

// A fully opaque channel in the form of the image's depth.
void Kanalanlegen(Bildrec* b) {
    // The ASSERT macros leave the function by a plain return, which is why this helper returns
    // void. A 32-bit image gets a channel of one byte per pixel, every other depth a 1-bit one.
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(b->Bildgworld, &w, &h);
    if (b->Bildtiefe == 32) {
        ASSERT_TRUE(Alphagworld32biterzeugen(b->Alphagworld, b->Alphafarbtabelle, b->Alphapalette, w, h));
        PrvLockGWorld(b->Alphagworld);
        // Fills only the w pixels of each row and leaves any padding behind them alone. The value
        // 40 is what SameDepth32KeepsPixelsAndTheRemovedAlphaCanBeUndone reads back after the
        // undo.
        for (SInt32 y = 0; y < h; ++y) std::fill(Zeile(b->Alphagworld, y), Zeile(b->Alphagworld, y) + w, UInt8(40));
        PrvUnlockGWorld(b->Alphagworld);
    } else {
        b->Alphafarbtabelle = GetCTable(1);
        ASSERT_EQ(PrvNewGWorld(&b->Alphagworld, w, h, 1, b->Alphafarbtabelle), 0);
    }
}

// A fixed pattern without a simple period. With four colours the first indices are 0, 3, 2, 2, 1,
// so five pixels already show all of them; for i = 3 it is (21 + 1) % 4 = 2. `farben` must not be
// empty, as its size is the divisor.
std::vector<Rgb> Muster(SInt32 breite, SInt32 hoehe, const std::vector<Rgb>& farben) {
    std::vector<Rgb> p(std::size_t(breite * hoehe));
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = farben[(i * 7 + i / 3) % farben.size()];
    return p;
}

// The undo levels an image holds: (text, content flags) from the oldest.
std::vector<std::pair<SInt32, SInt32>> Undoebenen(const Bildrec* b) {
    std::vector<std::pair<SInt32, SInt32>> e;
    for (SInt32 i = 0; i < b->Undoindex; ++i) e.emplace_back(b->Undoebenen[i].undotextnr, b->Undoebenen[i].inhalt);
    return e;
}
// What a depth change with undo is expected to leave: exactly one level, with the text and the
// content flag of a colour depth change.
const std::vector<std::pair<SInt32, SInt32>> kEineFarbtiefeebene{{kUndotextfarbtiefe, kUndoinhaltfarbtiefe}};

// The code under test reads process-wide settings and the global custom palette. The fixture saves
// both before each test and puts them back afterwards, so tests may change them freely and do not
// depend on their order.
class DepthChange : public ::testing::Test {
protected:
    void SetUp() override {
        gespeichert_ = *G_origingParameterPtr;
        std::copy(G_palettearr, G_palettearr + 256, eigenepalette_.begin());
        G_origingParameterPtr->Undomode = 1;
        G_origingParameterPtr->Undodiskfullwarning = 0;
        G_undowarnung = true;
        G_ScriptResultStr = Str255();
    }
    void TearDown() override {
        *G_origingParameterPtr = gespeichert_;
        std::copy(eigenepalette_.begin(), eigenepalette_.end(), G_palettearr);
        pv::bridges::SetApplicationExecutablePathForTesting("");
        // The path is empty unless the test called Resourcesordner, and then there is nothing to
        // delete.
        if (!paket_.empty()) fs::remove_all(paket_);
    }

    // The custom colour table holds the colours first, then black.
    void Eigenepalette(const std::vector<Rgb>& farben) {
        // All 256 entries are cleared first, so no colour of an earlier call remains behind a
        // shorter list. `farben` may hold at most 256 colours.
        for (int i = 0; i < 256; ++i) G_palettearr[i] = RGBColor{};
        for (std::size_t i = 0; i < farben.size(); ++i) G_palettearr[i] = Farbe(farben[i]);
    }

    // A package whose Resources folder holds the named files.
    std::string Resourcesordner() {
        // mkdtemp replaces the X characters in place, so the template has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/pv-depth-XXXXXX";
        EXPECT_NE(mkdtemp(tmpl), nullptr);
        // Remembered at once, so TearDown removes the directory even if a later step of the test
        // fails.
        paket_ = tmpl;
        fs::create_directories(paket_ + "/Contents/MacOS");
        fs::create_directories(paket_ + "/Contents/Resources");
        std::ofstream(paket_ + "/Contents/MacOS/pixvane") << "";
        // The resources are found relative to the executable's path, so pointing that path into
        // the temporary package makes the palette files written there the ones that get loaded.
        pv::bridges::SetApplicationExecutablePathForTesting(paket_ + "/Contents/MacOS/pixvane");
        return paket_ + "/Contents/Resources/";
    }

    // The colours of a palette file as a classic colour table (big-endian).
    static void Palettendatei(const std::string& pfad, const std::vector<RGBColor>& farben) {
        // An 8-byte header is followed by 8 bytes per colour, so 216 colours give 1736 bytes. Byte
        // 7 is the low byte of the highest index, which is the count minus one; this works for 1
        // to 256 colours.
        std::vector<UInt8> b(8 + 8 * farben.size());
        b[7] = UInt8(farben.size() - 1);
        for (std::size_t i = 0; i < farben.size(); ++i) {
            // Each entry is its index, red, green and blue as 16-bit values, high byte first. The
            // green of entry 1 (j = 2) lands in bytes 8 + 8 + 4 = 20 and 21.
            const unsigned short k[4] = {static_cast<unsigned short>(i), farben[i].red, farben[i].green, farben[i].blue};
            for (int j = 0; j < 4; ++j) {
                b[8 + 8 * i + 2 * j] = UInt8(k[j] >> 8);
                b[9 + 8 * i + 2 * j] = UInt8(k[j]);
            }
        }
        std::ofstream(pfad, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }

    // Destroyed with the fixture object, which is after TearDown, so the images and their undo
    // levels are freed once the settings are back to their saved values.
    Bilder bilder_;
    Parameterrec gespeichert_;
    std::array<RGBColor, 256> eigenepalette_{};
    std::string paket_;
};

// ---- Colours across the depths

TEST_F(DepthChange, KeepsColoursTheTargetCanHoldAndDropsAlpha) {
    const std::vector<Rgb> vier{kWeiss, kRot, kGruenlich, kSchwarz};
    const std::vector<Rgb> zwei{kWeiss, kSchwarz};
    constexpr SInt32 kBehalten = 99;  // the image's palette stays
    struct Fall {
        int von, nach;
        SInt32 palettenart;
        bool schwarzweiss;  // only black and white (a 1-bit image on either side)
    };
    // Each row has to use a palette that can hold the source colours. Rows that keep the palette
    // can go down to 2 bits because the image's own palette starts with the four colours; a 1-bit
    // image on either side leaves room for black and white only.
    const Fall faelle[] = {
        {32, 16, kBehalten, false},        {16, 32, kBehalten, false},
        {32, 8, kPaletteeigene, false},    {8, 32, kBehalten, false},
        {16, 8, kPaletteeigene, false},    {8, 16, kBehalten, false},
        {32, 2, kPaletteeigene, false},    {4, 16, kBehalten, false},
        {8, 4, kBehalten, false},          {4, 2, kBehalten, false},
        {2, 1, kBehalten, true},           {32, 1, kBehalten, true},
        {1, 2, kBehalten, true},           {2, 4, kBehalten, false},
        {4, 8, kBehalten, false},          {1, 32, kBehalten, true},
        {8, 8, kBehalten, false},          {32, 32, kBehalten, false},
        {16, 16, kBehalten, false},        {1, 1, kBehalten, true},
    };
    // The four colours come first in the custom table, so they are among the entries a 2-bit
    // target takes, which has just four.
    Eigenepalette(vier);
    for (const Fall& f : faelle) {
        for (const bool mitalpha : {false, true}) {
            SCOPED_TRACE(testing::Message() << f.von << " -> " << f.nach << (mitalpha ? " with alpha" : ""));
            const std::vector<Rgb>& farben = f.schwarzweiss ? zwei : vier;
            const std::vector<Rgb> pixel = Muster(7, 3, farben);
            Bildrec* b = bilder_.Neu(f.von, 7, 3, pixel, farben);
            if (mitalpha) Kanalanlegen(b);

            // As the tests use this call, the third argument asks for grey, the seventh switches
            // error diffusion on and the eighth chooses the palette kind.
            ASSERT_TRUE(Farbtiefeaendern(b, SInt16(f.nach), false, true, true, 0, 0, f.palettenart, 0, 0));

            EXPECT_EQ(b->Bildtiefe, f.nach);
            EXPECT_EQ(PrvGetPixelDepth(b->Bildgworld), f.nach);
            EXPECT_EQ(b->Bildbreite, 7);
            // The channel is expected to go in every case, also when source and target depth are
            // equal.
            EXPECT_EQ(b->Alphagworld, nullptr);
            for (SInt32 y = 0; y < 3; ++y)
                for (SInt32 x = 0; x < 7; ++x)
                    ASSERT_EQ(Pixelfarbe(b->Bildgworld, x, y), pixel[std::size_t(y * 7 + x)]) << x << "," << y;
            const bool gleich = f.von == f.nach;
            if (!gleich) {
                EXPECT_TRUE(b->Formatname.empty());
                EXPECT_EQ(b->Bilddateigroesse, 0);
            }
            if (f.nach <= 8) {
                CTabHandle t = b->Bildfarbtabelle;
                ASSERT_NE(t, nullptr);
                // ctSize holds the highest index, one less than the number of entries. The table
                // must have its full size however few colours the image uses: 256 entries at 8
                // bits.
                EXPECT_EQ((*t)->ctSize + 1, 1 << f.nach);
                for (int i = 0; i < (1 << f.nach); ++i) EXPECT_TRUE(Gleich((*t)->ctTable[i].rgb, b->Bildpalette[i])) << i;
                // On indexed images the foreground is the last palette entry and the background
                // the first, for example 15 and 0 at 4 bits, whatever colours stand there.
                EXPECT_EQ(b->Vordergrundindex, (1 << f.nach) - 1);
                EXPECT_TRUE(Gleich(b->Vordergrundfarbe, b->Bildpalette[(1 << f.nach) - 1]));
                EXPECT_EQ(b->Hintergrundindex, 0);
                EXPECT_TRUE(Gleich(b->Hintergrundfarbe, b->Bildpalette[0]));
            } else {
                EXPECT_EQ(Wort(b->Vordergrundfarbe), kSchwarz);
                EXPECT_EQ(Wort(b->Hintergrundfarbe), kWeiss);
            }
            // No conversion at 32, 16 and 1 bit to the same depth: an undo
            // level only when the alpha channel goes.
            const bool ohnepixel = gleich && (f.nach == 32 || f.nach == 16 || f.nach == 1);
            // The 8 to 8 row is not among the exceptions: it has to leave a level even without a
            // channel. The decltype gives an empty list of the same type as the other branch.
            EXPECT_EQ(Undoebenen(b), ohnepixel && !mitalpha ? decltype(kEineFarbtiefeebene){} : kEineFarbtiefeebene);
        }
    }
}

TEST_F(DepthChange, BatchUseSavesNoUndoLevel) {
    const std::vector<Rgb> farben{kWeiss, kRot, kGruenlich, kSchwarz};
    for (const int nach : {32, 16, 8, 4}) {
        SCOPED_TRACE(nach);
        // The source depth differs from the target in each round, so a conversion really takes
        // place and the missing undo level cannot come from there being nothing to do.
        Bildrec* b = bilder_.Neu(nach == 32 ? 8 : 32, 4, 4, Muster(4, 4, farben), farben);
        Kanalanlegen(b);
        ASSERT_TRUE(Farbtiefeaendern(b, SInt16(nach), false, false, false, 1, 0, 99, 0, 0));
        EXPECT_EQ(b->Undoindex, 0);
        EXPECT_EQ(b->Alphagworld, nullptr);
    }
}

TEST_F(DepthChange, SameDepth32KeepsPixelsAndTheRemovedAlphaCanBeUndone) {
    std::vector<Rgb> pixel = Muster(5, 4, {0x123456, 0xABCDEF, 0x00FF80});
    Bildrec* b = bilder_.Neu(32, 5, 4, pixel);
    Kanalanlegen(b);
    // A foreground other than black, so the check below shows that the colours are reset even
    // though no pixel is converted.
    Rgb8bitsetzen(b->Vordergrundfarbe, 10, 20, 30);
    GWorldPtr vorher = b->Bildgworld;
    ASSERT_TRUE(Farbtiefeaendern(b, 32, false, true, true, 0, 0, 0, 0, 0));
    // The same buffer, not an equal copy: at an unchanged depth of 32 bits the pixels are not
    // rebuilt.
    EXPECT_EQ(b->Bildgworld, vorher);
    EXPECT_EQ(b->Alphagworld, nullptr);
    EXPECT_EQ(Wort(b->Vordergrundfarbe), kSchwarz);
    EXPECT_EQ(Wort(b->Hintergrundfarbe), kWeiss);
    ASSERT_EQ(Undoebenen(b), kEineFarbtiefeebene);
    Aktbildundo(b);
    ASSERT_NE(b->Alphagworld, nullptr);
    EXPECT_EQ(PrvGetPixelDepth(b->Alphagworld), 8);
    // The value Kanalanlegen wrote, so the undo brings back the contents of the channel and not
    // just an empty one.
    EXPECT_EQ(Rohwert(b->Alphagworld, 2, 2), 40u);
}

TEST_F(DepthChange, DepthIncreaseKeepsEveryIndexAndBlackensNewEntries) {
    // Entries 3 and 7 have the same colour: a colour lookup would merge them.
    std::vector<Rgb> palette(16);
    for (int i = 0; i < 16; ++i) palette[std::size_t(i)] = Rgb(i * 0x0F0F0F);
    palette[7] = palette[3];
    Bildrec* b = bilder_.Neu(4, 16, 1, std::vector<Rgb>(16, palette[0]), palette);
    // Written as raw indices, because Neu looks colours up and would turn entry 7 into 3, the
    // first entry with that colour.
    for (SInt32 x = 0; x < 16; ++x) Rohwertsetzen(b->Bildgworld, x, 0, UInt32(x));
    // Filled with grey beforehand, so the black expected below must have been written by the depth
    // change.
    for (int i = 16; i < 256; ++i) b->Bildpalette[i] = Farbe(0x777777);
    // Error diffusion is switched on here (seventh argument), and still the indices have to come
    // through unchanged.
    ASSERT_TRUE(Farbtiefeaendern(b, 8, false, true, true, 0, 1, 0, 0, 0));
    for (SInt32 x = 0; x < 16; ++x) EXPECT_EQ(Rohwert(b->Bildgworld, x, 0), UInt32(x));
    for (int i = 16; i < 256; ++i) EXPECT_EQ(Wort(b->Bildpalette[i]), kSchwarz) << i;
}

TEST_F(DepthChange, TransparentIndexIsKeptAsColourForDirectDepths) {
    const std::vector<Rgb> farben{kWeiss, kRot, kGruenlich, kSchwarz};
    for (const int nach : {32, 16}) {
        Bildrec* b = bilder_.Neu(8, 3, 3, Muster(3, 3, farben), farben);
        b->Transparenzaktiv = true;
        // Index 2 is kGruenlich, as the palette has the order of `farben`. A direct-colour image
        // has no palette for the index to point into, so the colour itself must be stored before
        // the palette loses its meaning.
        b->Transparenzindex = 2;
        ASSERT_TRUE(Farbtiefeaendern(b, SInt16(nach), false, false, false, 1, 0, 0, 0, 0));
        EXPECT_EQ(Wort(b->Transparenzfarbe), kGruenlich) << nach;
    }
}

TEST_F(DepthChange, UnknownDepthChangesNothing) {
    const std::vector<Rgb> farben{kWeiss, kSchwarz};
    for (const SInt16 tiefe : {0, 3, 24, 64}) {
        Bildrec* b = bilder_.Neu(8, 2, 2, Muster(2, 2, farben), farben);
        Kanalanlegen(b);
        GWorldPtr vorher = b->Bildgworld;
        // Cleared in each round, so the message checked below comes from this call and not from
        // the previous one.
        G_ScriptResultStr = Str255();
        EXPECT_FALSE(Farbtiefeaendern(b, tiefe, false, true, true, 0, 0, 0, 0, 0));
        EXPECT_EQ(G_ScriptResultStr, "invalid bit depth");
        EXPECT_EQ(b->Bildgworld, vorher);
        EXPECT_EQ(b->Bildtiefe, 8);
        // The depth has to be rejected before the channel is removed or an undo level is saved,
        // otherwise a refused call would still change the image.
        EXPECT_NE(b->Alphagworld, nullptr);
        EXPECT_EQ(b->Formatname, "BMP");
        EXPECT_EQ(b->Undoindex, 0);
    }
}

// ---- Palettes of the indexed targets

TEST_F(DepthChange, BuildsThePaletteOfEachKind) {
    const std::string res = Resourcesordner();
    std::vector<RGBColor> web(216), windows(256), palm(256);
    // Made-up colours, some with differing high and low bytes. Gleich compares all 16 bits, so a
    // loader that drops the low bytes or does not read the file at all is noticed.
    for (int i = 0; i < 216; ++i) web[std::size_t(i)] = RGBColor{UInt16(i * 257), 0x1234, UInt16(65535 - i)};
    for (int i = 0; i < 256; ++i) windows[std::size_t(i)] = RGBColor{UInt16(i), UInt16(i * 100), 0xFFFF};
    for (int i = 0; i < 256; ++i) palm[std::size_t(i)] = RGBColor{0, UInt16(i * 257), UInt16(i * 3)};
    Palettendatei(res + "netscape.clut", web);
    Palettendatei(res + "windows.clut", windows);
    Palettendatei(res + "palm", palm);
    std::vector<Rgb> eigene(256);
    // The products can exceed 24 bits and are cut off: for 255 the product is 0x10100FD and the
    // entry becomes 0x0100FD.
    for (int i = 0; i < 256; ++i) eigene[std::size_t(i)] = Rgb(0x010203 * i) & 0xFFFFFF;
    Eigenepalette(eigene);

    auto grau = [](int tiefe) {
        std::vector<RGBColor> p(std::size_t(1) << tiefe);
        const int n = int(p.size()) - 1;
        // Runs from white at entry 0 to black at the last entry. n is 1, 3, 15 or 255, each a
        // divisor of 255, so the steps are even: at 2 bits they are 255, 170, 85 and 0.
        for (int i = 0; i <= n; ++i) p[std::size_t(i)] = Farbe(0x010101 * Rgb((n - i) * (255 / n)));
        return p;
    };
    auto system = [](int tiefe) {
        CTabHandle t = GetCTable(SInt16(tiefe));
        std::vector<RGBColor> p(std::size_t(1) << tiefe);
        for (std::size_t i = 0; i < p.size(); ++i) p[i] = (*t)->ctTable[i].rgb;
        DisposeCTable(t);
        return p;
    };
    auto ersteeintraege = [](const RGBColor* quelle, int anzahl) {
        return std::vector<RGBColor>(quelle, quelle + anzahl);
    };
    std::vector<RGBColor> webvoll = web;
    // The web file has only 216 colours; the 40 entries behind them are expected to be black and
    // not left over from the old palette.
    webvoll.resize(256, RGBColor{});
    std::vector<RGBColor> eigenevoll(256);
    // Taken from the global table and not from `eigene`, so the expected values have the same
    // 16-bit components that the depth change reads.
    for (int i = 0; i < 256; ++i) eigenevoll[std::size_t(i)] = G_palettearr[i];
    std::vector<RGBColor> bisher(256);
    // The image's former palette, built with the factors in the opposite order to the custom one
    // so that the two sources cannot be confused.
    for (int i = 0; i < 256; ++i) bisher[std::size_t(i)] = Farbe(Rgb(0x030201 * i) & 0xFFFFFF);

    struct Fall {
        int tiefe;
        bool zugrau;
        SInt32 art;
        std::vector<RGBColor> erwartet;
    };
    // Grey takes precedence over the palette kind, as the row with kPaletteweb shows. At 1 bit the
    // system palette is plain white and black, and a kind that does not exist, here 17, leaves the
    // former palette in place.
    const Fall faelle[] = {
        {1, true, kPaletteoptimal, grau(1)},    {2, true, kPaletteoptimal, grau(2)},
        {4, true, kPaletteoptimal, grau(4)},    {8, true, kPaletteweb, grau(8)},
        {1, false, kPalettesystem, grau(1)},    {2, false, kPalettesystem, system(2)},
        {4, false, kPalettesystem, system(4)},  {8, false, kPalettesystem, system(8)},
        {8, false, kPaletteeigene, eigenevoll}, {4, false, kPaletteeigene, ersteeintraege(eigenevoll.data(), 16)},
        {8, false, kPaletteweb, webvoll},       {8, false, kPalettewindows, windows},
        {8, false, kPalettepalm, palm},         {4, false, 17, ersteeintraege(bisher.data(), 16)},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << "depth " << f.tiefe << " grey " << f.zugrau << " kind " << f.art);
        Bildrec* b = bilder_.Neu(32, 6, 2, Muster(6, 2, {0x804020, 0x20FF40, 0x0000FF}));
        // Replacing the palette after Neu is harmless for the pixels, since a 32-bit image does
        // not refer to it.
        for (int i = 0; i < 256; ++i) b->Bildpalette[i] = bisher[std::size_t(i)];
        ASSERT_TRUE(Farbtiefeaendern(b, SInt16(f.tiefe), f.zugrau, true, true, 0, 0, f.art, 0, 0));
        for (std::size_t i = 0; i < f.erwartet.size(); ++i) {
            EXPECT_TRUE(Gleich(b->Bildpalette[i], f.erwartet[i])) << "entry " << i;
            // The palette in the record and the table attached to the image are separate copies
            // and have to agree.
            EXPECT_TRUE(Gleich((*b->Bildfarbtabelle)->ctTable[i].rgb, f.erwartet[i])) << "entry " << i;
        }
    }
}

TEST_F(DepthChange, MissingOrShortPaletteFileKeepsThePalette) {
    const std::string res = Resourcesordner();
    // Only this file exists, with 200 colours; the other two kinds find no file at all. Neither
    // case may fail the depth change or replace part of the palette.
    Palettendatei(res + "windows.clut", std::vector<RGBColor>(200, RGBColor{1, 2, 3}));  // too short
    for (const SInt32 art : {kPaletteweb, kPalettewindows, kPalettepalm}) {
        Bildrec* b = bilder_.Neu(32, 3, 1, {kWeiss, kRot, kSchwarz});
        for (int i = 0; i < 256; ++i) b->Bildpalette[i] = Farbe(Rgb(i) << 8);
        ASSERT_TRUE(Farbtiefeaendern(b, 8, false, true, true, 0, 0, art, 0, 0)) << art;
        for (int i = 0; i < 256; ++i) ASSERT_EQ(Wort(b->Bildpalette[i]), Rgb(i) << 8) << art << " entry " << i;
    }
}

// The octree and NeuQuant quantisers build the 8-bit palette of a 32-bit
// image: every colour of an image with few colours survives.
TEST_F(DepthChange, QuantisersKeepFewColours) {
    const std::vector<Rgb> farben{kWeiss, kRot, kGruenlich, kSchwarz};
    for (const SInt32 methode : {SInt32(kQuantisiereroctree), SInt32(kQuantisiererneuquant)}) {
        SCOPED_TRACE(testing::Message() << "method " << methode);
        // The quantiser is chosen by a setting and not by an argument; the fixture restores the
        // setting afterwards.
        G_origingParameterPtr->Editcolorreductionmethod = methode;
        const std::vector<Rgb> pixel = Muster(40, 30, farben);
        Bildrec* b = bilder_.Neu(32, 40, 30, pixel);
        ASSERT_TRUE(Farbtiefeaendern(b, 8, false, true, true, 0, 0, kPaletteoptimal, 0, 0));
        EXPECT_EQ(b->Bildtiefe, 8);
        for (SInt32 y = 0; y < 30; ++y)
            for (SInt32 x = 0; x < 40; ++x) {
                const Rgb ist = Pixelfarbe(b->Bildgworld, x, y), soll = pixel[std::size_t(y * 40 + x)];
                // Compared per component with some slack, because a quantiser may return averaged
                // colours: for 0xFF anything from 0xF9 up passes.
                for (int shift : {16, 8, 0})
                    ASSERT_LE(std::abs(int((ist >> shift) & 0xFF) - int((soll >> shift) & 0xFF)), 6)
                        << x << "," << y;
            }
    }
}

// Whichever allocation fails while a quantiser builds the palette, the depth
// change either completes or fails and leaves the image (pixels, palette,
// depth, alpha channel) exactly as it was.
TEST_F(DepthChange, QuantiserOutOfMemoryLeavesTheImage) {
    std::vector<Rgb> pixel(32 * 32);
    // The multiplier is odd, so different i give different low 24 bits and all 1024 pixels have
    // their own colour. That is far more than 256 entries can hold, so the quantiser has real work
    // to do.
    for (std::size_t i = 0; i < pixel.size(); ++i) pixel[i] = Rgb(i * 2654435761u) & 0xFFFFFF;
    for (const SInt32 methode : {SInt32(kQuantisiereroctree), SInt32(kQuantisiererneuquant)}) {
        G_origingParameterPtr->Editcolorreductionmethod = methode;
        int fehlschlaege = 0;
        // Moves the failing allocation one further in each round. A fresh image is needed each
        // time, because a round that succeeds has converted its image.
        for (int erfolge = 0; erfolge < 16; ++erfolge) {
            SCOPED_TRACE(testing::Message() << "method " << methode << ", failing after " << erfolge);
            Bildrec* b = bilder_.Neu(32, 32, 32, pixel);
            Kanalanlegen(b);
            std::array<RGBColor, 256> palette;
            std::copy(b->Bildpalette, b->Bildpalette + 256, palette.begin());
            GWorldPtr vorher = b->Bildgworld;
            // The injection covers only the depth change. It starts after the image and its
            // channel exist and is cleared before the checks, so neither can fail because of it.
            pv::memory::InjectAllocationFailureAfter(erfolge);
            const bool ok = Farbtiefeaendern(b, 8, false, false, false, 0, 0, kPaletteoptimal, 0, 0);
            pv::memory::ClearFailureInjection();
            // Success is allowed: the allocation that was to fail may lie beyond the last one
            // made, or the code may have managed without it.
            if (ok) {
                EXPECT_EQ(b->Bildtiefe, 8);
                continue;
            }
            ++fehlschlaege;
            EXPECT_EQ(b->Bildgworld, vorher);
            EXPECT_EQ(b->Bildtiefe, 32);
            EXPECT_NE(b->Alphagworld, nullptr);
            for (int i = 0; i < 256; ++i) ASSERT_TRUE(Gleich(b->Bildpalette[i], palette[std::size_t(i)])) << i;
            // A sample of 7 rows and 11 columns, 77 of the 1024 pixels, is compared in each
            // failing round.
            for (SInt32 y = 0; y < 32; y += 5)
                for (SInt32 x = 0; x < 32; x += 3)
                    ASSERT_EQ(Pixelfarbe(b->Bildgworld, x, y), pixel[std::size_t(y * 32 + x)]) << x << "," << y;
        }
        // Without at least one failure the checks above would not have run and the test would
        // prove nothing.
        EXPECT_GT(fehlschlaege, 0);
    }
}

// The median cut keeps every colour of an image with few colours, within
// the five bits per component its histogram holds.
TEST_F(DepthChange, OptimalPaletteKeepsFewColours) {
    struct Fall {
        int von, nach;
        SInt32 art;
    };
    // The last row asks for the web palette at 4 bits, where the result must hold the image's
    // colours as well, unlike at 8 bits, where the palette comes from the file.
    const Fall faelle[] = {{32, 8, kPaletteoptimal}, {8, 8, kPaletteoptimal}, {32, 4, kPaletteweb}};
    const std::vector<Rgb> farben{kWeiss, kRot, kGruenlich, kSchwarz};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.von << " -> " << f.nach);
        G_origingParameterPtr->Editcolorreductionmethod = 0;
        const std::vector<Rgb> pixel = Muster(4, 2, farben);
        Bildrec* b = bilder_.Neu(f.von, 4, 2, pixel, farben);
        ASSERT_TRUE(Farbtiefeaendern(b, SInt16(f.nach), false, true, true, 0, 0, f.art, 1, 1));
        EXPECT_EQ(b->Bildtiefe, f.nach);
        for (SInt32 y = 0; y < 2; ++y)
            for (SInt32 x = 0; x < 4; ++x) {
                const Rgb ist = Pixelfarbe(b->Bildgworld, x, y), soll = pixel[std::size_t(y * 4 + x)];
                // Five bits leave 32 levels per component, each 8 values wide, hence the tolerance
                // of 8.
                for (int shift : {16, 8, 0})
                    EXPECT_LE(std::abs(int((ist >> shift) & 0xFF) - int((soll >> shift) & 0xFF)), 8)
                        << x << "," << y;
            }
    }
}

TEST_F(DepthChange, PaletteCleanUpAfterTheMedianCut) {
    using pv::processing::detail::Doppeltefarbenentfernen;
    using pv::processing::detail::Palettenachhintenschieben;
    struct Fall {
        std::vector<Rgb> vorher;
        SInt32 m;
        std::vector<Rgb> nachher;
        SInt32 neuesm;
    };
    // `m` is the number of entries in use and `neuesm` the number left. Removing a duplicate moves
    // the rest of the used range down and leaves its last entry repeated: {1, 1, 1, 1, 2} becomes
    // {1, 2, 2, 2, 2} with two in use.
    const Fall faelle[] = {
        {{1, 2, 3, 4}, 4, {1, 2, 3, 4}, 4},
        {{1, 1, 2, 3}, 4, {1, 2, 3, 3}, 3},
        {{1, 1, 1, 1, 2}, 5, {1, 2, 2, 2, 2}, 2},
        {{1, 2, 2, 3, 3, 9}, 5, {1, 2, 3, 3, 3, 9}, 3},  // entries from m on are not touched
        {{5, 5}, 1, {5, 5}, 1},
    };
    for (const Fall& f : faelle) {
        RGBColor p[256]{};
        for (std::size_t i = 0; i < f.vorher.size(); ++i) p[i] = Farbe(f.vorher[i]);
        EXPECT_EQ(Doppeltefarbenentfernen(p, f.m), f.neuesm);
        for (std::size_t i = 0; i < f.nachher.size(); ++i) EXPECT_EQ(Wort(p[i]), f.nachher[i]) << i;
    }
    // Reserve 1 at 8 bits: white, 238 colours, black at 255; moved to the
    // beginning the colours start at entry 15 and entries 0 to 13 are black.
    RGBColor p[256]{};
    p[0] = Farbe(kWeiss);
    for (int i = 1; i <= 238; ++i) p[i] = Farbe(Rgb(i));
    p[255] = Farbe(kSchwarz);
    // Entries 0 to 239 are all different, the last of them being black, so the count stays 240 and
    // the colours move by 254 - 240 = 14. White goes from 0 to 14 and colour 238 to entry 252,
    // while black at 255 stays.
    Palettenachhintenschieben(p, 254 - Doppeltefarbenentfernen(p, 240));
    for (int i = 0; i <= 13; ++i) EXPECT_EQ(Wort(p[i]), kSchwarz) << i;
    EXPECT_EQ(Wort(p[14]), kWeiss);
    for (int i = 1; i <= 238; ++i) EXPECT_EQ(Wort(p[i + 14]), Rgb(i)) << i;
    EXPECT_EQ(Wort(p[255]), kSchwarz);
}

// ---- Error diffusion

TEST_F(DepthChange, DitheringSpreadsTheErrorThatAPlainCopyDrops) {
    const SInt32 n = 32;
    // Mid grey to 1 bit: the plain copy takes the nearest level everywhere,
    // the dither mixes black and white in about equal parts.
    for (const SInt32 dither : {0, 1}) {
        // The grey 0x80 is 128, which is 127 away from white and 128 from black, so without
        // diffusion every pixel turns white and no black one is expected.
        Bildrec* b = bilder_.Neu(32, n, n, std::vector<Rgb>(std::size_t(n * n), 0x808080));
        ASSERT_TRUE(Farbtiefeaendern(b, 1, false, false, false, 1, dither, 0, 0, 0));
        int schwarz = 0;
        for (SInt32 y = 0; y < n; ++y)
            for (SInt32 x = 0; x < n; ++x) schwarz += Pixelfarbe(b->Bildgworld, x, y) == kSchwarz;
        if (dither == 0)
            EXPECT_EQ(schwarz, 0);
        else
            EXPECT_NEAR(double(schwarz) / (n * n), 0.5, 0.05);
    }
    // A colour between the entries of the 4-bit system palette: the dithered
    // area keeps the mean colour, the plain copy shifts it.
    const Rgb mitte = 0x6A9A3C;
    // For each setting, the largest difference between the mean of the result and the source
    // colour over the three components. Single pixels are no measure here, since diffusion makes
    // them individually wrong on purpose.
    double abstand[2]{};
    for (const SInt32 dither : {0, 1}) {
        Bildrec* b = bilder_.Neu(32, n, n, std::vector<Rgb>(std::size_t(n * n), mitte));
        ASSERT_TRUE(Farbtiefeaendern(b, 4, false, false, false, 1, dither, kPalettesystem, 0, 0));
        double summe[3]{};
        for (SInt32 y = 0; y < n; ++y)
            for (SInt32 x = 0; x < n; ++x) {
                const Rgb c = Pixelfarbe(b->Bildgworld, x, y);
                summe[0] += (c >> 16) & 0xFF, summe[1] += (c >> 8) & 0xFF, summe[2] += c & 0xFF;
            }
        const double quelle[3] = {0x6A, 0x9A, 0x3C};
        for (int k = 0; k < 3; ++k) abstand[dither] = std::max(abstand[dither], std::abs(summe[k] / (n * n) - quelle[k]));
    }
    EXPECT_LT(abstand[1], 8.0);
    EXPECT_GT(abstand[0], abstand[1]);
    // A gradient to 16 bits: each row keeps its mean within a fraction of a level.
    std::vector<Rgb> verlauf(std::size_t(64 * 4));
    for (SInt32 y = 0; y < 4; ++y)
        for (SInt32 x = 0; x < 64; ++x) verlauf[std::size_t(y * 64 + x)] = 0x010101 * Rgb(x * 4 + 1);
    Bildrec* b = bilder_.Neu(32, 64, 4, verlauf);
    ASSERT_TRUE(Farbtiefeaendern(b, 16, false, false, false, 1, 1, 0, 0, 0));
    double quelle = 0, ziel = 0;
    for (SInt32 y = 0; y < 4; ++y)
        for (SInt32 x = 0; x < 64; ++x) {
            // The picture is grey, so one component stands for all three.
            quelle += verlauf[std::size_t(y * 64 + x)] & 0xFF;
            ziel += Pixelfarbe(b->Bildgworld, x, y) & 0xFF;
        }
    // The sums cover all 64 * 4 = 256 pixels. The source mean is 127, and 0.5 is small against the
    // distance of about 8 between neighbouring 16-bit levels.
    EXPECT_NEAR(ziel / 256, quelle / 256, 0.5);
}

// ---- ImageMagick as the judge

class DepthChangeJudged : public DepthChange {
protected:
    void SetUp() override {
        // Has to come before the skip: GoogleTest runs TearDown for a skipped test too, and that
        // writes the saved settings and palette back, which must have been saved by then.
        DepthChange::SetUp();
        if (access(pvgraf::kConvert.c_str(), X_OK) != 0) GTEST_SKIP() << "ImageMagick is not installed";
        ASSERT_TRUE(tempDir_.Made());
        ordner_ = tempDir_.String();
    }
    void TearDown() override {
        DepthChange::TearDown();
    }
    // Writes a binary PPM, three bytes per pixel without padding. The stream is closed when the
    // function returns, so the file is complete before the tool is started with its path.
    std::string Ppm(const std::string& name, SInt32 breite, SInt32 hoehe, const std::vector<Rgb>& farben) {
        const std::string pfad = ordner_ + "/" + name;
        std::ofstream f(pfad, std::ios::binary);
        f << "P6\n" << breite << " " << hoehe << "\n255\n";
        for (const Rgb c : farben) {
            const char rgb[3] = {char(c >> 16), char(c >> 8), char(c)};
            f.write(rgb, 3);
        }
        return pfad;
    }
    pvtest::TempDir tempDir_{"pv-depthjudge"};
    std::string ordner_;
};

// The standard fixes the output of mt19937 for a given seed, so each run tests the same pixels and
// a failure can be repeated.
std::vector<Rgb> Zufallsbild(SInt32 anzahl, unsigned saat) {
    std::mt19937 gen(saat);
    std::vector<Rgb> p(static_cast<std::size_t>(anzahl));
    for (Rgb& c : p) c = gen() & 0xFFFFFF;
    return p;
}

TEST_F(DepthChangeJudged, GreyValuesAgreeWithImageMagickLuma) {
    const SInt32 w = 32, h = 8;
    std::vector<Rgb> pixel = Zufallsbild(w * h, 5);
    // The pure primaries and both ends of the scale do not depend on chance. Each primary shows a
    // single weight: red has 0.299 in Rec. 601 and gives about 76.
    pixel[0] = kRot, pixel[1] = 0x00FF00, pixel[2] = 0x0000FF, pixel[3] = kWeiss, pixel[4] = kSchwarz;
    std::vector<UInt8> grau;
    // The raw grey output has one byte per pixel and no header, so its length must be exactly w *
    // h and byte i belongs to pixel i.
    ASSERT_TRUE(pvgraf::RunTool({pvgraf::kConvert, Ppm("in.ppm", w, h, pixel), "-grayscale", "Rec601Luma", "-depth",
                                 "8", "gray:-"},
                                grau));
    ASSERT_EQ(grau.size(), std::size_t(w * h));
    Bildrec* b = bilder_.Neu(32, w, h, pixel);
    ASSERT_TRUE(Farbtiefeaendern(b, 8, true, false, false, 1, 0, 0, 0, 0));
    for (SInt32 i = 0; i < w * h; ++i) {
        const Rgb c = Pixelfarbe(b->Bildgworld, i % w, i / w);
        ASSERT_EQ(c >> 16, c & 0xFF);
        // Two steps of slack allow for different rounding of the weighted sum.
        EXPECT_NEAR(int(c & 0xFF), int(grau[std::size_t(i)]), 2) << "pixel " << i << " colour " << std::hex << pixel[std::size_t(i)];
    }
}

TEST_F(DepthChangeJudged, NearestColoursAgreeWithImageMagickRemap) {
    const SInt32 w = 48, h = 16;
    const std::vector<Rgb> pixel = Zufallsbild(w * h, 11);
    // The same system table that kPalettesystem selects below at 8 bits, so both programs choose
    // from the same 256 colours.
    CTabHandle t = GetCTable(8);
    std::vector<Rgb> palette(256);
    for (int i = 0; i < 256; ++i) palette[std::size_t(i)] = Wort((*t)->ctTable[i].rgb);
    DisposeCTable(t);
    std::vector<UInt8> rgb;
    // The option with the plus sign switches dithering off in ImageMagick. With diffusion a pixel
    // would also depend on its neighbours, and the nearest colour could not be compared.
    ASSERT_TRUE(pvgraf::RunTool({pvgraf::kConvert, Ppm("in.ppm", w, h, pixel), "+dither", "-remap",
                                 Ppm("palette.ppm", 256, 1, palette), "-depth", "8", "rgb:-"},
                                rgb));
    ASSERT_EQ(rgb.size(), std::size_t(w * h * 3));
    Bildrec* b = bilder_.Neu(32, w, h, pixel);
    ASSERT_TRUE(Farbtiefeaendern(b, 8, false, false, false, 1, 0, kPalettesystem, 0, 0));
    // The squared distance is enough for comparing. Its maximum is 3 * 255 * 255 = 195075, which
    // fits an int easily.
    auto abstand = [](Rgb a, Rgb c) {
        const int dr = int((a >> 16) & 0xFF) - int((c >> 16) & 0xFF), dg = int((a >> 8) & 0xFF) - int((c >> 8) & 0xFF),
                  db = int(a & 0xFF) - int(c & 0xFF);
        return dr * dr + dg * dg + db * db;
    };
    int gleich = 0;
    for (SInt32 i = 0; i < w * h; ++i) {
        const Rgb unsere = Pixelfarbe(b->Bildgworld, i % w, i / w);
        const Rgb ihre = (Rgb(rgb[3 * std::size_t(i)]) << 16) | (Rgb(rgb[3 * std::size_t(i) + 1]) << 8) | rgb[3 * std::size_t(i) + 2];
        // ImageMagick's search through its colour tree is not always exact:
        // our entry is never farther than its choice, and the two mostly agree.
        EXPECT_LE(abstand(pixel[std::size_t(i)], unsere), abstand(pixel[std::size_t(i)], ihre)) << "pixel " << i;
        gleich += unsere == ihre;
    }
    // At least 730 of the 768 pixels must agree. Full agreement cannot be asked for, as two
    // entries can also be equally far from a pixel.
    EXPECT_GT(gleich, w * h * 95 / 100);
}

}  // namespace
