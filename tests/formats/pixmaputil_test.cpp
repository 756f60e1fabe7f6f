// Row lengths, rounding, depths for colour counts, the conversion of pixel
// buffers to 8 bits, the image as the current port, and the working-data
// frame.
#include "formats/core/Pixmaputil.h"

#include <gtest/gtest.h>

#include <string>

#include "bridges/PrvGWorld.h"
#include "foundation/Offscreen.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"

namespace {

TEST(Pixmaputil, RowLengths) {
    struct Fall {
        SInt32 tiefe, breite, bps, minimal;
    };
    // The first result is rounded up to a multiple of 4 bytes, the second only to whole bytes: 33
    // pixels of 1 bit need 5 bytes and get 8. Depth 24 counts 4 bytes per pixel, so 3 pixels need
    // 12 even unrounded.
    const Fall faelle[] = {
        {1, 33, 8, 5}, {1, 32, 4, 4}, {1, 1, 4, 1},  {2, 17, 8, 5},   {4, 9, 8, 5},    {4, 3, 4, 2},  {8, 5, 8, 5},
        {8, 4, 4, 4},  {16, 3, 8, 6}, {16, 2, 4, 4}, {24, 3, 12, 12}, {32, 3, 12, 12}, {32, 0, 0, 0},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(Bpsbestimmen(f.tiefe, f.breite), f.bps) << f.tiefe << " bits, " << f.breite << " pixels";
        EXPECT_EQ(Bpsminimalbestimmen(f.tiefe, f.breite), f.minimal) << f.tiefe << " bits, " << f.breite << " pixels";
    }
    // Widths that would overflow 32 bits stay in range.
    EXPECT_EQ(Bpsbestimmen(32, 0x7FFFFFFF), 0x7FFFFFFF);
}

TEST(Pixmaputil, AnInvalidDepthIsLogged) {
    // The settings are global, so the whole record is saved and put back before the checks, and
    // the verbose flag does not reach later tests.
    Parameterrec saved = *G_origingParameterPtr;
    G_origingParameterPtr->Miscverboseconsole = 1;
    testing::internal::CaptureStderr();
    const SInt32 bps = Bpsbestimmen(12, 10);
    const SInt32 minimal = Bpsminimalbestimmen(12, 10);
    const std::string out = testing::internal::GetCapturedStderr();
    *G_origingParameterPtr = saved;
    // 10 pixels of 12 bits are 120 bits, or 15 bytes. For such a depth the first function does not
    // round up to 16 either.
    EXPECT_EQ(bps, 15);
    EXPECT_EQ(minimal, 15);
    EXPECT_NE(out.find("Invalid BitsProPixel in BPSBestimmen"), std::string::npos) << out;
}

TEST(Pixmaputil, RoundingAndDepths) {
    struct Teilbar {
        SInt32 wert, n, ergebnis;
    };
    // The value is changed in place to the next multiple at or above it. Exact multiples stay, and
    // -5 ends at 0, not at -4.
    for (const Teilbar t : {Teilbar{10, 4, 12}, Teilbar{12, 4, 12}, Teilbar{-5, 4, 0}, Teilbar{0, 8, 0},
                            Teilbar{1, 1, 1}, Teilbar{17, 16, 32}}) {
        SInt32 w = t.wert;
        Teilbarmachen(w, t.n);
        EXPECT_EQ(w, t.ergebnis) << t.wert << " to " << t.n;
    }
    struct Farben {
        SInt32 anzahl;
        SInt16 tiefe;
    };
    // The depth is the smallest of 1, 2, 4 and 8 bits that can number the colours; 257 no longer
    // fit 8 bits and go straight to 32. A count of 0 still gives 1.
    for (const Farben f :
         {Farben{2, 1}, Farben{3, 2}, Farben{16, 4}, Farben{17, 8}, Farben{256, 8}, Farben{257, 32}, Farben{0, 1}})
        EXPECT_EQ(Bitspropixelausfarbenbestimmen(f.anzahl), f.tiefe) << f.anzahl;
}

// An 8-bit buffer whose pixels use every index, with a palette of grey,
// black and white.
struct Indexbild {
    GWorldPtr gw = nullptr;
    CTabHandle ctab = nullptr;
    RGBColor palette[256];
    Indexbild() {
        for (int i = 0; i < 256; ++i) {
            // Since 37 is odd, i * 37 % 256 takes each value from 0 to 255 once. The factor 257
            // widens 8 bits to 16, so 255 becomes 65535. Blue follows i, which keeps all entries
            // distinct, even after black and white are set below.
            const UInt16 v = UInt16((i * 37 % 256) * 257);
            palette[i] = RGBColor{v, UInt16(65535 - v), UInt16(i * 257)};
        }
        palette[0] = RGBColor{0, 0, 0};
        palette[255] = RGBColor{65535, 65535, 65535};
        EXPECT_EQ(Prvnewgworldandctab(&gw, 16, 16, 8, palette, &ctab), noErr);
        PrvLockGWorld(gw);
        auto* p = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
        // Rows are addressed through the buffer's own row length, which may be larger than the 16
        // pixels in it.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) p[y * PrvGetRowBytes(gw) + x] = UInt8(y * 16 + x);
        PrvUnlockGWorld(gw);
    }
    // The colour table was made together with the buffer but is released by a call of its own.
    ~Indexbild() {
        PrvDisposeGWorld(&gw);
        PrvDisposeCTab(&ctab);
    }
};

TEST(Pixmaputil, ConversionTo8BitsKeeps0And255Free) {
    Indexbild quelle;
    GWorldPtr ziel = nullptr;
    CTabHandle tabelle = nullptr;
    RGBColor palette[256];
    // The target buffer and its table go in as null and are created by the call; the test then
    // owns both and disposes of them.
    ASSERT_TRUE(
        Pixmaphandlenach8bit(nullptr, quelle.gw, quelle.palette, ziel, palette, tabelle, 0, 254, 1, nullptr, nullptr));
    ASSERT_NE(ziel, nullptr);
    EXPECT_EQ(PrvGetPixelDepth(ziel), 8);
    // White twice at the front, black at 254; the source's own colours from 2.
    EXPECT_EQ(palette[0].red, 0xFFFF);
    EXPECT_EQ(palette[1].green, 0xFFFF);
    EXPECT_EQ(palette[254].red, 0);
    // Source index 1 has blue 257 and must now stand at index 2, behind the two whites.
    EXPECT_EQ(palette[2].blue, quelle.palette[1].blue);
    PrvLockGWorld(ziel);
    const auto* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(ziel));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const UInt8 v = p[y * PrvGetRowBytes(ziel) + x];
            // The source uses both 0 (black) and 255 (white), so merely copying its indexes would
            // fail here.
            EXPECT_NE(v, 0);
            EXPECT_NE(v, 255);
        }
    PrvUnlockGWorld(ziel);
    PrvDisposeGWorld(&ziel);
    PrvDisposeCTab(&tabelle);
}

// With a record and an alpha buffer passed in, the conversion reserves one palette index for
// transparent pixels and notes it in the record.
TEST(Pixmaputil, ConversionWithAlphaMarksTheTransparentPixels) {
    Indexbild quelle;
    Bildrec* bild = nullptr;
    Initbildptr(bild);
    ASSERT_NE(bild, nullptr);
    GWorldPtr alpha = nullptr;
    CTabHandle alphatabelle = nullptr;
    RGBColor grau[256];
    for (int i = 0; i < 256; ++i) grau[i] = RGBColor{UInt16(i * 257), UInt16(i * 257), UInt16(i * 257)};
    ASSERT_EQ(Prvnewgworldandctab(&alpha, 16, 16, 8, grau, &alphatabelle), noErr);
    PrvLockGWorld(alpha);
    auto* a = reinterpret_cast<UInt8*>(PrvGetBaseAddr(alpha));
    // In this buffer a high value means transparent: 200 marks the left half, and 0 leaves the
    // right half opaque.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) a[y * PrvGetRowBytes(alpha) + x] = x < 8 ? 200 : 0;  // left half transparent
    PrvUnlockGWorld(alpha);

    GWorldPtr ziel = nullptr;
    CTabHandle tabelle = nullptr;
    RGBColor palette[256];
    ASSERT_TRUE(
        Pixmaphandlenach8bit(bild, quelle.gw, quelle.palette, ziel, palette, tabelle, 0, 256, 1, nullptr, alpha));
    EXPECT_TRUE(bild->Transparenzaktiv);
    EXPECT_EQ(bild->Transparenzindex, 254);
    // The transparent colour is kept in three places, the record, the returned palette and the
    // colour table, and they have to agree at index 254.
    EXPECT_EQ(bild->Transparenzfarbe.red, palette[254].red);
    EXPECT_EQ((**tabelle).ctTable[254].rgb.green, palette[254].green);
    PrvLockGWorld(ziel);
    const auto* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(ziel));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const UInt8 v = p[y * PrvGetRowBytes(ziel) + x];
            // Both directions matter: an opaque pixel that landed on 254 would vanish when the
            // image is shown with transparency.
            if (x < 8)
                EXPECT_EQ(v, 254) << x << "," << y;
            else
                EXPECT_NE(v, 254) << x << "," << y;
        }
    PrvUnlockGWorld(ziel);
    PrvDisposeGWorld(&ziel);
    PrvDisposeCTab(&tabelle);
    PrvDisposeGWorld(&alpha);
    PrvDisposeCTab(&alphatabelle);
    Disposebildptr(bild);
}

TEST(Pixmaputil, DirectColourConversionChoosesAnOptimalPalette) {
    // Four colours that five bits per component hold exactly.
    const RGBColor farben[4] = {{248 * 257, 0, 0}, {0, 248 * 257, 0}, {0, 0, 248 * 257}, {128 * 257, 128 * 257, 0}};
    GWorldPtr quelle = nullptr;
    CTabHandle qtab = nullptr;
    ASSERT_EQ(Prvnewgworldandctab(&quelle, 4, 4, 32, nullptr, &qtab), noErr);
    {
        // The lock lasts until the end of the braces, so the source is released before the
        // conversion works on it.
        pv::bridges::GWorldLock sperre(quelle);
        auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(quelle));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                UInt8* p = basis + y * PrvGetRowBytes(quelle) + 4 * x;
                const RGBColor& f = farben[(x + y) % 4];
                // A 32-bit pixel is laid out as an unused byte, then red, green and blue. The
                // shift takes the high byte, for instance 0xF8 from 0xF8F8.
                p[0] = 0, p[1] = UInt8(f.red >> 8), p[2] = UInt8(f.green >> 8), p[3] = UInt8(f.blue >> 8);
            }
    }
    GWorldPtr ziel = nullptr;
    CTabHandle tabelle = nullptr;
    RGBColor palette[256];
    // Direct colour has no source palette, hence the null third argument.
    ASSERT_TRUE(Pixmaphandlenach8bit(nullptr, quelle, nullptr, ziel, palette, tabelle, 0, 256, 1, nullptr, nullptr));
    ASSERT_NE(ziel, nullptr);
    EXPECT_EQ(palette[0].red, 0xFFFF);
    EXPECT_EQ(palette[255].red, 0);
    {
        pv::bridges::GWorldLock sperre(ziel);
        const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(ziel));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const RGBColor& soll = farben[(x + y) % 4];
                // Where the chosen colours stand in the palette is not fixed, so each pixel is
                // looked up and its colour compared, not its index.
                const RGBColor& ist = palette[basis[y * PrvGetRowBytes(ziel) + x]];
                EXPECT_EQ(ist.red >> 8, soll.red >> 8) << x << "," << y;
                EXPECT_EQ(ist.green >> 8, soll.green >> 8) << x << "," << y;
                EXPECT_EQ(ist.blue >> 8, soll.blue >> 8) << x << "," << y;
            }
    }
    PrvDisposeGWorld(&ziel);
    PrvDisposeCTab(&tabelle);
    PrvDisposeGWorld(&quelle);
    PrvDisposeCTab(&qtab);
}

// Gives each test a 10 x 6 image at 32 bits with a selection from (1, 1) to (4, 4), that is 3 x 3
// pixels.
class Arbeitsdaten : public testing::Test {
protected:
    void SetUp() override {
        Initbildptr(bild);
        ASSERT_NE(bild, nullptr);
        ASSERT_EQ(Prvnewgworldandctab(&bild->Bildgworld, 10, 6, 32, nullptr, &bild->Bildfarbtabelle), noErr);
        bild->Markierungsregion = NewRgn();
        SetRectRgn(bild->Markierungsregion, 1, 1, 4, 4);
        bild->Markierungvorhanden = 1;
    }
    void TearDown() override {
        // The region, buffer and table are reached through the record, so they must go before the
        // record itself.
        DisposeRgn(bild->Markierungsregion);
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        Disposebildptr(bild);
    }
    Bildrec* bild = nullptr;
};

TEST_F(Arbeitsdaten, WithoutTheSelectionTheWholeImageIsUsed) {
    // The outputs start with wrong values, such as a non-null alpha and flags set to true, to show
    // that the call really resets them.
    GWorldPtr puffer = nullptr, alpha = reinterpret_cast<GWorldPtr>(1);
    SInt32 breite = 0, hoehe = 0, bytes = 0;
    bool ausauswahl = true, kopie = true;
    Aktdatensetzen(bild, puffer, alpha, breite, hoehe, bytes, false, ausauswahl, kopie);
    EXPECT_EQ(puffer, bild->Bildgworld);
    EXPECT_EQ(alpha, nullptr);
    EXPECT_EQ(breite, 10);
    EXPECT_EQ(hoehe, 6);
    // The byte count is height times row length, so it includes any padding at the row ends.
    EXPECT_EQ(bytes, 6 * PrvGetRowBytes(bild->Bildgworld));
    EXPECT_FALSE(ausauswahl);
    EXPECT_FALSE(kopie);
    EXPECT_TRUE(PrvIsGWorldLocked(puffer));
    // The buffer was handed out locked. This call ends that use and takes back the flags as the
    // first call set them.
    Aktdatenfreigeben(bild, puffer, alpha, ausauswahl, kopie, true);
    EXPECT_FALSE(PrvIsGWorldLocked(bild->Bildgworld));
}

TEST_F(Arbeitsdaten, SelectionPixelsThatCannotBeHadFallBackToTheImage) {
    GWorldPtr puffer = nullptr, alpha = nullptr;
    SInt32 breite = 0, hoehe = 0, bytes = 0;
    bool ausauswahl = true, kopie = true;
    // A selection far beyond the pixel ceiling cannot be copied.
    PrvSetLongRect(&bild->Markierungsrect, 0, 0, 1 << 20, 1 << 20);
    Aktdatensetzen(bild, puffer, alpha, breite, hoehe, bytes, true, ausauswahl, kopie);
    EXPECT_EQ(puffer, bild->Bildgworld);
    EXPECT_FALSE(ausauswahl);
    Aktdatenfreigeben(bild, puffer, alpha, ausauswahl, kopie, false);
    EXPECT_FALSE(PrvIsGWorldLocked(bild->Bildgworld));
}

TEST_F(Arbeitsdaten, ThePortIsTheImageWithItsPen) {
    CGrafPtr vorher = nullptr;
    GDHandle geraet = nullptr;
    // The port in use beforehand is remembered, because Portzuruecksetzen has to bring exactly
    // this one back.
    GetGWorld(&vorher, &geraet);
    bild->Stiftbreite = 3;
    bild->Vordergrundfarbe = RGBColor{0x1111, 0x2222, 0x3333};
    bild->Hintergrundfarbe = RGBColor{0xAAAA, 0xBBBB, 0xCCCC};
    bild->Musterindex = 1;
    // Makes the image the current port and locks its buffer until Portzuruecksetzen, so the two
    // calls belong in pairs.
    Portsetzen(bild, true);
    CGrafPtr port = nullptr;
    GetGWorld(&port, &geraet);
    EXPECT_EQ(port, bild->Bildgworld);
    EXPECT_TRUE(PrvIsGWorldLocked(bild->Bildgworld));
    PenState pen;
    GetPenState(&pen);
    EXPECT_EQ(pen.pnSize.h, 3);
    EXPECT_EQ(pen.pnSize.v, 3);
    EXPECT_EQ(pen.pnMode, patCopy);
    RGBColor vorne, hinten;
    GetForeColor(&vorne);
    GetBackColor(&hinten);
    // The six components differ from each other, so mixed-up channels or swapped foreground and
    // background would show.
    EXPECT_EQ(vorne.green, 0x2222);
    EXPECT_EQ(hinten.blue, 0xCCCC);
    Portzuruecksetzen(bild);
    GetGWorld(&port, &geraet);
    EXPECT_EQ(port, vorher);
    EXPECT_FALSE(PrvIsGWorldLocked(bild->Bildgworld));
}

}  // namespace
