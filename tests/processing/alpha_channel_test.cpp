// The alpha channel: exchange with byte 0 of 32-bit pixels, adding and
// removing, transparent colours, flattening, premultiplied colour,
// inversion, the channel as the image, clipping paths, the opaque region and
// the undo levels each command saves.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "effects/Undo.h"
#include "foundation/Geometry.h"
#include "foundation/Offscreen.h"
#include "foundation/NewImage.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "processing/AlphaChannel.h"
#include "raw_pixels.h"
#include "records/Bildrec.h"

namespace {

using pvtest::Zeile;
// Raw stored values, not colours: a palette index at 8 bits and below, 5-5-5 at 16 bits, and at 32
// bits byte 0 in the top eight bits with red, green and blue below it.
UInt32 Wert(GWorldPtr gw, SInt32 x, SInt32 y) { return pvtest::Rohwert(gw, x, y); }
void Setzen(GWorldPtr gw, SInt32 x, SInt32 y, UInt32 v) { pvtest::Rohwertsetzen(gw, x, y, v); }

RGBColor Farbe(UInt8 r, UInt8 g, UInt8 b) {
    RGBColor c;
    Rgb8bitsetzen(c, r, g, b);
    return c;
}
bool Gleich(const RGBColor& a, const RGBColor& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

// The levels below Undoindex, oldest first, as pairs of text number and content. Comparing the
// whole list checks the number and order of the saved levels as well as their kind.
std::vector<std::pair<SInt32, SInt32>> Undoebenen(const Bildrec* b) {
    std::vector<std::pair<SInt32, SInt32>> e;
    for (SInt32 i = 0; i < b->Undoindex; ++i) e.emplace_back(b->Undoebenen[i].undotextnr, b->Undoebenen[i].inhalt);
    return e;
}
using Ebenen = std::vector<std::pair<SInt32, SInt32>>;

// Fixture that owns what its helpers create: Neu registers images, Puffer registers pixel buffers,
// and TearDown frees both along with the listed colour tables. A test that lets a command replace
// a registered buffer has to bring the list up to date itself. Channels made by Kanal8 and Kanal1
// belong to their image and are freed with it.
class AlphaChannel : public ::testing::Test {
protected:
    void SetUp() override {
        // The parameters are global, so the whole record is copied before the first change.
        // TearDown writes it back, which also undoes changes that single tests make, such as
        // Miscverboseconsole.
        gespeichert_ = *G_origingParameterPtr;
        G_origingParameterPtr->Undomode = 1;
        G_origingParameterPtr->Undodiskfullwarning = 0;
        G_undowarnung = true;
    }
    void TearDown() override {
        // The undo levels, pixels and tables are reached through the record, so the record itself
        // goes last. The loop takes references because the disposing calls are handed the pointers
        // themselves.
        for (Bildrec*& b : bilder_) {
            Undofreecomplete(b);
            PrvDisposeGWorld(&b->Bildgworld);
            PrvDisposeCTab(&b->Bildfarbtabelle);
            PrvDisposeGWorld(&b->Alphagworld);
            PrvDisposeCTab(&b->Alphafarbtabelle);
            Disposebildptr(b);
        }
        for (GWorldPtr& g : puffer_) PrvDisposeGWorld(&g);
        for (CTabHandle& t : tabellen_) PrvDisposeCTab(&t);
        *G_origingParameterPtr = gespeichert_;
    }

    // An image of the depth with all pixels 0; indexed images get a palette
    // of distinct colours (entry 0 white, the last black).
    Bildrec* Neu(int tiefe, SInt32 breite, SInt32 hoehe) {
        Bildrec* b = nullptr;
        Initbildptr(b);
        Initfuerneuesbild(b);
        bilder_.push_back(b);
        // Indexed depths use 2, 4, 16 or 256 entries; 16 and 32 bits still fill all 256.
        const int n = tiefe <= 8 ? 1 << tiefe : 256;
        // Red falls evenly while green and blue step by 37 and 11 modulo 256. At depth 2, entry 1
        // is (170, 37, 11) and entry 2 is (85, 74, 22). The colours must differ, because the
        // flattening tests use a palette entry as background and expect exactly its index back.
        for (int i = 0; i < n; ++i) b->Bildpalette[i] = Farbe(UInt8(255 - i * 255 / std::max(1, n - 1)), UInt8(i * 37), UInt8(i * 11));
        b->Bildpalette[0] = Farbe(255, 255, 255);
        b->Bildpalette[n - 1] = Farbe(0, 0, 0);
        b->Bildtiefe = tiefe;
        b->Bildbreite = breite;
        b->Bildhoehe = hoehe;
        EXPECT_EQ(Prvnewgworldandctab(&b->Bildgworld, breite, hoehe, SInt16(tiefe), b->Bildpalette, &b->Bildfarbtabelle), 0);
        // Every pixel is written, byte 0 of 32-bit pixels included, since several tests set only
        // some pixels, or none, and still rely on the rest being 0.
        for (SInt32 y = 0; y < hoehe; ++y)
            for (SInt32 x = 0; x < breite; ++x) Setzen(b->Bildgworld, x, y, 0);
        return b;
    }
    // The pixels are not initialised here, so a test may check only those it has set. Ownership
    // goes to puffer_.
    GWorldPtr Puffer(int tiefe, SInt32 breite, SInt32 hoehe) {
        GWorldPtr g = nullptr;
        EXPECT_EQ(PrvNewGWorld(&g, breite, hoehe, SInt16(tiefe), nullptr), 0);
        puffer_.push_back(g);
        return g;
    }
    // An 8-bit channel with the given values, row by row.
    void Kanal8(Bildrec* b, const std::vector<UInt8>& werte) {
        // A failed ASSERT leaves only this helper, not the calling test. The list must hold at
        // least width times height values; in this sense 0 is opaque and 255 fully transparent.
        ASSERT_TRUE(Alphagworld32biterzeugen(b->Alphagworld, b->Alphafarbtabelle, b->Alphapalette, b->Bildbreite,
                                             b->Bildhoehe));
        for (SInt32 i = 0; i < b->Bildbreite * b->Bildhoehe; ++i)
            Setzen(b->Alphagworld, i % b->Bildbreite, i / b->Bildbreite, werte[std::size_t(i)]);
    }
    // The 1-bit channel has the opposite sense to the 8-bit one: a set bit is opaque, a clear bit
    // transparent.
    void Kanal1(Bildrec* b, const std::vector<UInt8>& bits) {
        b->Alphafarbtabelle = GetCTable(1);
        // The table has to exist first because the GWorld is created with it.
        ASSERT_EQ(PrvNewGWorld(&b->Alphagworld, b->Bildbreite, b->Bildhoehe, 1, b->Alphafarbtabelle), 0);
        for (SInt32 i = 0; i < b->Bildbreite * b->Bildhoehe; ++i)
            Setzen(b->Alphagworld, i % b->Bildbreite, i / b->Bildbreite, bits[std::size_t(i)]);
    }

    std::vector<Bildrec*> bilder_;
    std::vector<GWorldPtr> puffer_;
    std::vector<CTabHandle> tabellen_;
    Parameterrec gespeichert_;
};

// ---- Byte 0 of 32-bit pixels

TEST_F(AlphaChannel, ByteZeroBecomesAChannelUnlessItIsUniformAndChecked) {
    struct Fall {
        std::vector<UInt8> byte0;
        bool pruefen;
        bool neuerkanal;
    };
    // With the check on, a byte 0 that is 0 everywhere or 255 everywhere gives no channel, but one
    // differing pixel is enough for one: the third case has a single 254. With the check off,
    // uniform bytes are taken over too.
    const Fall faelle[] = {
        {{255, 255, 255, 255, 255, 255}, true, false},
        {{0, 0, 0, 0, 0, 0}, true, false},
        {{255, 255, 254, 255, 255, 255}, true, true},
        {{0, 10, 128, 200, 254, 255}, true, true},
        {{255, 255, 255, 255, 255, 255}, false, true},
        {{0, 0, 0, 0, 0, 0}, false, true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << "first bytes " << int(f.byte0[0]) << "," << int(f.byte0[2]) << " check " << f.pruefen);
        GWorldPtr quelle = Puffer(32, 3, 2);
        // Byte 0 varies over one fixed colour: the value 10 gives 0x0A123456. The colour is
        // checked again at the end to show that reading byte 0 leaves it alone.
        for (int i = 0; i < 6; ++i) Setzen(quelle, i % 3, i / 3, (UInt32(f.byte0[std::size_t(i)]) << 24) | 0x123456);
        // A 1 x 1 buffer stands for an earlier channel. If no new channel is made, the pointer
        // must still be this one; otherwise the call frees it and puts the new channel in its
        // place.
        GWorldPtr alt = Puffer(8, 1, 1);
        GWorldPtr kanal = alt;
        CTabHandle tabelle = nullptr;
        RGBColor palette[256]{};
        Alphakanalausbyte0(quelle, kanal, tabelle, palette, 0, f.pruefen);
        if (!f.neuerkanal) {
            EXPECT_EQ(kanal, alt);
            continue;
        }
        // This works because alt was the last buffer registered. Left in the list, it would be
        // disposed a second time in TearDown.
        puffer_.pop_back();  // the old channel was freed
        puffer_.push_back(kanal);
        tabellen_.push_back(tabelle);
        ASSERT_NE(kanal, nullptr);
        EXPECT_EQ(PrvGetPixelDepth(kanal), 8);
        // Byte 0 holds opacity and the channel holds transparency, so 10 becomes 245 and 255
        // becomes 0.
        for (int i = 0; i < 6; ++i) EXPECT_EQ(Wert(kanal, i % 3, i / 3), 255u - f.byte0[std::size_t(i)]) << i;
        // Entry i is the grey i, both in the palette array and in the colour table, so the two
        // must agree.
        for (int i = 0; i < 256; ++i) {
            EXPECT_TRUE(Gleich(palette[i], Farbe(UInt8(i), UInt8(i), UInt8(i)))) << i;
            EXPECT_TRUE(Gleich((*tabelle)->ctTable[i].rgb, palette[i])) << i;
        }
        EXPECT_EQ(Wert(quelle, 1, 1) & 0xFFFFFF, 0x123456u);  // the colours stay
    }
}

// Each direction takes the complement, and 255 - (255 - v) is v again, so nothing may be lost on
// the round trip. The odd width of 17 leaves padding at the end of the 8-bit rows, which would
// show up any mix-up of width and row length.
TEST_F(AlphaChannel, ChannelThroughByteZeroAndBackIsExact) {
    const SInt32 w = 17, h = 5;
    // A fixed seed gives the same values in every run.
    std::mt19937 gen(3);
    Bildrec* b = Neu(32, w, h);
    std::vector<UInt8> werte(std::size_t(w * h));
    for (UInt8& v : werte) v = UInt8(gen());
    Kanal8(b, werte);
    Alphakanalinbyte0(b->Alphagworld, b->Bildgworld);
    for (SInt32 i = 0; i < w * h; ++i) ASSERT_EQ(Wert(b->Bildgworld, i % w, i / w) >> 24, 255u - werte[std::size_t(i)]);
    // Starting from null means there is no old channel to free; the new one is registered here for
    // TearDown.
    GWorldPtr zurueck = nullptr;
    CTabHandle tabelle = nullptr;
    RGBColor palette[256];
    Alphakanalausbyte0(b->Bildgworld, zurueck, tabelle, palette, 0, false);
    puffer_.push_back(zurueck);
    tabellen_.push_back(tabelle);
    for (SInt32 i = 0; i < w * h; ++i) ASSERT_EQ(Wert(zurueck, i % w, i / w), werte[std::size_t(i)]) << i;

    // A 32-bit channel buffer gives its red byte.
    GWorldPtr kanal32 = Puffer(32, w, h);
    // Red is 0xC8, or 200, so byte 0 becomes 255 - 200 = 55.
    Setzen(kanal32, 4, 2, 0x00C80000);
    Alphakanalinbyte0(kanal32, b->Bildgworld);
    EXPECT_EQ(Wert(b->Bildgworld, 4, 2) >> 24, 55u);
}

TEST_F(AlphaChannel, ByteZeroOfOtherDepthsIsLeftWithADiagnosticLine) {
    // Switches on the diagnostic lines that the test compares; TearDown restores the old setting.
    G_origingParameterPtr->Miscverboseconsole = 1;
    GWorldPtr kanal = Puffer(8, 2, 2), ziel8 = Puffer(8, 2, 2), ziel32 = Puffer(32, 2, 2), kanal16 = Puffer(16, 2, 2);
    Setzen(ziel32, 0, 0, 0x11223344);
    testing::internal::CaptureStderr();
    Alphakanalinbyte0(kanal, ziel8);
    Alphakanalinbyte0(kanal16, ziel32);
    Alphakanalinbyte0(nullptr, ziel32);
    const std::string ausgabe = testing::internal::GetCapturedStderr();
    // Three calls but two lines: the exact comparison also shows that a null channel is passed
    // over silently.
    EXPECT_EQ(ausgabe,
              "PV AlphaKanalInByte0: depth of destination <> 32\n"
              "PV AlphaKanalInByte0: depth of alphachannel <> 8,32\n");
    EXPECT_EQ(Wert(ziel32, 0, 0), 0x11223344u);
    GWorldPtr nichts = nullptr;
    CTabHandle t = nullptr;
    RGBColor p[256];
    // An 8-bit source has no byte 0 to read, so the channel pointer stays null.
    Alphakanalausbyte0(ziel8, nichts, t, p, 0, false);
    EXPECT_EQ(nichts, nullptr);
}

// ---- Adding and removing

TEST_F(AlphaChannel, AddsAnOpaqueChannelOfTheImagesFormAndRemovesIt) {
    for (const int tiefe : {1, 2, 4, 8, 16, 32}) {
        SCOPED_TRACE(tiefe);
        Bildrec* b = Neu(tiefe, 11, 3);
        EXPECT_EQ(Returnalphabits(b), 0);
        // The command toggles: without a channel it adds one, with a channel it removes it. The
        // second call below therefore takes the other path.
        Alphakanalweghinzu(b);
        ASSERT_NE(b->Alphagworld, nullptr);
        const int kanaltiefe = tiefe == 32 ? 8 : 1;
        EXPECT_EQ(Returnalphabits(b), kanaltiefe);
        // Fully opaque is 0 in the 8-bit channel of a 32-bit image, but 1 in the 1-bit channel of
        // the other depths.
        const UInt32 deckend = tiefe == 32 ? 0 : 1;
        for (SInt32 y = 0; y < 3; ++y)
            for (SInt32 x = 0; x < 11; ++x) ASSERT_EQ(Wert(b->Alphagworld, x, y), deckend) << x << "," << y;
        if (tiefe == 32) {
            EXPECT_TRUE(Gleich(b->Alphapalette[200], Farbe(200, 200, 200)));
        } else {
            EXPECT_TRUE(Gleich(b->Alphapalette[0], Farbe(255, 255, 255)));
            EXPECT_TRUE(Gleich(b->Alphapalette[1], Farbe(0, 0, 0)));
            EXPECT_TRUE(Gleich((*b->Alphafarbtabelle)->ctTable[0].rgb, Farbe(255, 255, 255)));
            EXPECT_TRUE(Gleich((*b->Alphafarbtabelle)->ctTable[1].rgb, Farbe(0, 0, 0)));
        }
        EXPECT_TRUE(b->Bildveraendert);
        Alphakanalweghinzu(b);
        EXPECT_EQ(b->Alphagworld, nullptr);
        EXPECT_EQ(b->Alphafarbtabelle, nullptr);
        // Both commands save their own level, the addition first. The undo that follows takes back
        // only the removal, so the channel must return at its former depth.
        EXPECT_EQ(Undoebenen(b), (Ebenen{{kUndotextalphahinzu, 2}, {kUndotextalphaentfernt, 2}}));
        // Undo of the removal brings the channel back.
        Aktbildundo(b);
        EXPECT_EQ(Returnalphabits(b), kanaltiefe);
    }
}

TEST_F(AlphaChannel, PlainRemovalSavesNoUndoLevel) {
    Bildrec* b = Neu(32, 2, 2);
    Alphakanalentfernen(b);  // nothing to remove
    Kanal8(b, {1, 2, 3, 4});
    Alphakanalentfernen(b);
    EXPECT_EQ(b->Alphagworld, nullptr);
    EXPECT_EQ(b->Undoindex, 0);
}

// ---- Transparent colours

TEST_F(AlphaChannel, TransparentColourOrIndexBecomesTheChannel) {
    const SInt32 w = 6, h = 2;
    for (const int tiefe : {1, 2, 4, 8, 16, 32}) {
        SCOPED_TRACE(tiefe);
        Bildrec* b = Neu(tiefe, w, h);
        // Keeps the test values within what a pixel can hold; at 16 bits that is the 15 colour
        // bits.
        const UInt32 maske = tiefe == 32 ? 0xFFFFFF : tiefe == 16 ? 0x7FFF : (1u << tiefe) - 1;
        std::vector<UInt32> werte(std::size_t(w * h));
        for (std::size_t i = 0; i < werte.size(); ++i) werte[i] = UInt32(i * 0x2345) & maske;
        // Two pixels are sure to match. At low depths others match as well: at 1 bit the value is
        // 0x0A0B0C & 1 = 0, which pixel 0 also holds. The expectation below therefore compares
        // values, not positions.
        werte[3] = werte[8] = UInt32(0x0A0B0C) & maske;
        b->Transparenzindex = SInt32(werte[3]);
        b->Transparenzfarbe = Farbe(0x0A, 0x0B, 0x0C);
        // The colour in 5-5-5 is 8 >> 3 = 1, 0x40 >> 3 = 8 and 0xF8 >> 3 = 31, giving 0x051F.
        // Transparenzindex keeps the former 0x0B0C, which no pixel holds now, so the matches can
        // only come from the colour.
        if (tiefe == 16) {
            b->Transparenzfarbe = Farbe(0x08, 0x40, 0xF8);
            werte[3] = werte[8] = (1u << 10) | (8u << 5) | 31u;
        }
        b->Transparenzaktiv = true;
        for (std::size_t i = 0; i < werte.size(); ++i) Setzen(b->Bildgworld, SInt32(i) % w, SInt32(i) / w, werte[i]);
        Alphakanalaustransparenz(b, false);
        // The channel replaces the transparent colour, so the flag must be off afterwards.
        EXPECT_FALSE(b->Transparenzaktiv);
        ASSERT_NE(b->Alphagworld, nullptr);
        for (std::size_t i = 0; i < werte.size(); ++i) {
            const bool durchsichtig = werte[i] == werte[3];
            const SInt32 x = SInt32(i) % w, y = SInt32(i) / w;
            if (tiefe == 32) {
                EXPECT_EQ(Wert(b->Alphagworld, x, y), durchsichtig ? 255u : 0u) << i;
                // At 32 bits the pixels' own byte 0 is set along with the channel, in the opposite
                // sense: 0 for transparent, 255 for opaque.
                EXPECT_EQ(Wert(b->Bildgworld, x, y) >> 24, durchsichtig ? 0u : 255u) << i;
            } else {
                EXPECT_EQ(Wert(b->Alphagworld, x, y), durchsichtig ? 0u : 1u) << i;
            }
        }
        EXPECT_EQ(b->Undoindex, 0);
    }
}

// ---- Flattening

TEST_F(AlphaChannel, FlatteningBlendsOverTheBackgroundColour) {
    struct Fall {
        UInt32 pixel;
        UInt8 kanal;
        RGBColor hintergrund;
        UInt32 erwartet;
    };
    const Fall faelle[] = {
        {0xFF102030, 255, Farbe(1, 2, 3), 0x00010203},     // fully transparent: exactly the background
        {0xFF102030, 0, Farbe(1, 2, 3), 0x00102030},       // opaque: unchanged
        {0xFFFF0000, 128, Farbe(0, 0, 0), 0x007F0000},     // 128 over red on black gives 127
        {0x00C8C8C8, 55, Farbe(100, 100, 100), 0x00B1B1B1},  // 200 * 200 / 255 + 55 * 100 / 255 = 156 + 21
    };
    // The channel value weights the background and its complement the pixel; each product is
    // divided by 255 with the fraction dropped. Byte 0 comes out as 0 whatever it was before, and
    // the channel is gone afterwards.
    for (const Fall& f : faelle) {
        Bildrec* b = Neu(32, 1, 1);
        Setzen(b->Bildgworld, 0, 0, f.pixel);
        Kanal8(b, {f.kanal});
        b->Hintergrundfarbe = f.hintergrund;
        Flattenalphakanal(b, true);
        EXPECT_EQ(Wert(b->Bildgworld, 0, 0), f.erwartet) << std::hex << f.pixel << " " << int(f.kanal);
        EXPECT_EQ(b->Alphagworld, nullptr);
        EXPECT_EQ(Undoebenen(b), (Ebenen{{kUndotextflatten, 2}}));
    }
    // A 1-bit channel on a 32-bit image: clear bits take the background.
    Bildrec* b = Neu(32, 2, 1);
    Setzen(b->Bildgworld, 0, 0, 0x00445566);
    Setzen(b->Bildgworld, 1, 0, 0x00445566);
    Kanal1(b, {1, 0});
    b->Hintergrundfarbe = Farbe(9, 8, 7);
    Flattenalphakanal(b, false);
    EXPECT_EQ(Wert(b->Bildgworld, 0, 0), 0x00445566u);
    EXPECT_EQ(Wert(b->Bildgworld, 1, 0), 0x00090807u);
    EXPECT_EQ(b->Undoindex, 0);
}

TEST_F(AlphaChannel, FlatteningAnIndexedTransparentIndexPaintsExactlyThosePixels) {
    Bildrec* b = Neu(8, 5, 2);
    // The indexes repeat 1, 2, 3, so index 2 lies at positions 1, 4 and 7.
    for (SInt32 i = 0; i < 10; ++i) Setzen(b->Bildgworld, i % 5, i / 5, UInt32(i % 3 + 1));
    b->Transparenzaktiv = true;
    b->Transparenzindex = 2;
    // Taken from the palette so that the background has an exact index. No pixel uses 7
    // beforehand, so each 7 found later was painted.
    b->Hintergrundfarbe = b->Bildpalette[7];
    Flattenalphakanal(b, true);
    for (SInt32 i = 0; i < 10; ++i) EXPECT_EQ(Wert(b->Bildgworld, i % 5, i / 5), i % 3 + 1 == 2 ? 7u : UInt32(i % 3 + 1)) << i;
    EXPECT_FALSE(b->Transparenzaktiv);
    EXPECT_EQ(b->Alphagworld, nullptr);
    // An 8-bit channel on an indexed image: 128 and above count as transparent.
    Bildrec* c = Neu(4, 3, 1);
    Kanal8(c, {127, 128, 255});
    c->Hintergrundfarbe = c->Bildpalette[5];
    Flattenalphakanal(c, false);
    EXPECT_EQ(Wert(c->Bildgworld, 0, 0), 0u);
    EXPECT_EQ(Wert(c->Bildgworld, 1, 0), 5u);
    EXPECT_EQ(Wert(c->Bildgworld, 2, 0), 5u);
    // A 16-bit image: the transparent pixels take the background as 5-5-5
    // (magenta 0x7C1F), each in its own two bytes.
    Bildrec* d = Neu(16, 4, 1);
    // Each pixel gets its own value, 0x1234 to 0x1237, so a write that spills into a neighbour
    // shows.
    for (SInt32 x = 0; x < 4; ++x) Setzen(d->Bildgworld, x, 0, 0x1234u + UInt32(x));
    Kanal8(d, {0, 255, 200, 10});
    d->Hintergrundfarbe = Farbe(255, 0, 255);
    Flattenalphakanal(d, false);
    const UInt32 soll[4] = {0x1234, 0x7C1F, 0x7C1F, 0x1237};
    // Only the 15 colour bits are compared; the top bit carries no colour.
    for (SInt32 x = 0; x < 4; ++x) EXPECT_EQ(Wert(d->Bildgworld, x, 0) & 0x7FFF, soll[x]) << x;
}

TEST_F(AlphaChannel, FlatteningWithoutAChannelDoesNothing) {
    Bildrec* b = Neu(32, 2, 2);
    Setzen(b->Bildgworld, 1, 1, 0x77123456);
    // An undo level is asked for, but with nothing to flatten none may be saved, and byte 0 keeps
    // its 0x77.
    Flattenalphakanal(b, true);
    EXPECT_EQ(Wert(b->Bildgworld, 1, 1), 0x77123456u);
    EXPECT_EQ(b->Undoindex, 0);
}

// ---- Premultiplied colour

TEST_F(AlphaChannel, PremultiplyingAndBackFollowTheOpacity) {
    Bildrec* b = Neu(32, 3, 1);
    Setzen(b->Bildgworld, 0, 0, 0x64C8C8C8);  // colour 200
    Setzen(b->Bildgworld, 1, 0, 0x00808080);
    Setzen(b->Bildgworld, 2, 0, 0xFF0A141E);
    Kanal8(b, {155, 255, 0});  // opacity 100, 0 and 255
    // Each colour byte is multiplied by the opacity, 255 minus the channel value, and divided by
    // 255. The opacity comes from the channel, not from byte 0: the last two pixels would
    // otherwise look the same, but the first confirms only that byte 0 is kept.
    Nonpremultipliedtopremultiplied(b, true);
    EXPECT_EQ(Wert(b->Bildgworld, 0, 0), 0x644E4E4Eu);  // 200 * 100 / 255 = 78, byte 0 unchanged
    EXPECT_EQ(Wert(b->Bildgworld, 1, 0), 0x00000000u);
    EXPECT_EQ(Wert(b->Bildgworld, 2, 0), 0xFF0A141Eu);
    Premultipliedtononpremultiplied(b, true);
    // Both divisions drop the fraction, so 200 returns as 198: the round trip is not exact for
    // partly transparent pixels. At opacity 0 the colour is lost altogether.
    EXPECT_EQ(Wert(b->Bildgworld, 0, 0), 0x64C6C6C6u);  // 78 * 255 / 100 = 198
    EXPECT_EQ(Wert(b->Bildgworld, 1, 0), 0x00FFFFFFu);  // opacity 0: white
    EXPECT_EQ(Wert(b->Bildgworld, 2, 0), 0xFF0A141Eu);
    EXPECT_EQ(Wert(b->Alphagworld, 0, 0), 155u);
    EXPECT_EQ(Undoebenen(b), (Ebenen{{kUndotextpremultipliziert, 2}, {kUndotextpremultipliziert, 2}}));

    // Only 32-bit images with an 8-bit channel.
    Bildrec* c = Neu(8, 1, 1);
    Kanal8(c, {155});
    Setzen(c->Bildgworld, 0, 0, 9);
    Nonpremultipliedtopremultiplied(c, true);
    EXPECT_EQ(Wert(c->Bildgworld, 0, 0), 9u);
    EXPECT_EQ(c->Undoindex, 0);
}

// ---- Inverting, the channel as the image, paths

TEST_F(AlphaChannel, InvertingComplementsTheChannel) {
    Bildrec* b = Neu(32, 3, 1);
    Kanal8(b, {0, 100, 255});
    // The flag has the opposite sense to the one in Flattenalphakanal or Alphakanalalsbild: here
    // false saves an undo level and true suppresses it.
    Invertalphachannel(b, false);
    EXPECT_EQ(Wert(b->Alphagworld, 0, 0), 255u);
    EXPECT_EQ(Wert(b->Alphagworld, 1, 0), 155u);
    EXPECT_EQ(Wert(b->Alphagworld, 2, 0), 0u);
    EXPECT_EQ(Undoebenen(b), (Ebenen{{kUndotextinvertieren, 2}}));
    Bildrec* c = Neu(8, 10, 1);
    // Ten pixels run over into a second byte, so the partly used last byte of a 1-bit row is
    // covered too.
    Kanal1(c, {1, 0, 1, 1, 0, 0, 0, 1, 1, 0});
    Invertalphachannel(c, true);
    const std::vector<UInt32> umgekehrt{0, 1, 0, 0, 1, 1, 1, 0, 0, 1};
    for (SInt32 x = 0; x < 10; ++x) EXPECT_EQ(Wert(c->Alphagworld, x, 0), umgekehrt[std::size_t(x)]);
    EXPECT_EQ(c->Undoindex, 0);
    Bildrec* ohne = Neu(32, 1, 1);
    Invertalphachannel(ohne, false);
    EXPECT_EQ(ohne->Undoindex, 0);
}

TEST_F(AlphaChannel, ChannelAsImageCanBeUndoneToTheOriginalPixels) {
    Bildrec* b = Neu(32, 2, 1);
    Setzen(b->Bildgworld, 0, 0, 0x00FF0000);
    Setzen(b->Bildgworld, 1, 0, 0x0000FF00);
    Kanal8(b, {30, 220});
    // The channel values are copied as greys without inversion: 30 becomes 0x1E1E1E and 220
    // becomes 0xDCDCDC.
    Alphakanalalsbild(b, true);
    EXPECT_EQ(Wert(b->Bildgworld, 0, 0) & 0xFFFFFF, 0x1E1E1Eu);
    EXPECT_EQ(Wert(b->Bildgworld, 1, 0) & 0xFFFFFF, 0xDCDCDCu);
    EXPECT_EQ(b->Alphagworld, nullptr);
    // One level, listed as a removal, must hold both the old pixels and the channel, since a
    // single undo brings back the two together.
    ASSERT_EQ(Undoebenen(b), (Ebenen{{kUndotextalphaentfernt, 2}}));
    Aktbildundo(b);
    EXPECT_EQ(Wert(b->Bildgworld, 0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Wert(b->Bildgworld, 1, 0) & 0xFFFFFF, 0x00FF00u);
    ASSERT_NE(b->Alphagworld, nullptr);
    EXPECT_EQ(Wert(b->Alphagworld, 1, 0), 220u);
}

TEST_F(AlphaChannel, PathIntoChannelNeedsAnExistingPath) {
    Bildrec* b = Neu(32, 4, 4);
    // A closed subpath's length record and a corner knot at each image
    // corner: the path covers the whole image.
    const UInt8 knoten[4][2] = {{0x00, 0x00}, {0x00, 0x01}, {0x01, 0x01}, {0x01, 0x00}};  // vertical, horizontal
    // Five records of 26 bytes: the length record, left all zero, and four knots.
    Handle daten = NewHandleClear(5 * 26);
    for (int k = 0; k < 4; ++k) {
        UInt8* r = reinterpret_cast<UInt8*>(*daten) + 26 * (k + 1);
        r[1] = 2;
        // A knot has three points, the anchor and its two control points, each with the vertical
        // coordinate before the horizontal. All three coincide, which makes the edges straight.
        // Coordinates are fixed-point fractions of the image size, so a first byte of 1 means the
        // far edge.
        for (int p = 0; p < 3; ++p) {
            r[2 + 8 * p] = knoten[k][0];
            r[6 + 8 * p] = knoten[k][1];
        }
    }
    b->Pfadanzahl = 1;
    b->Pfade[0].daten = daten;
    b->Pfade[0].groesse = 5 * 26;
    Pfadausdehnung aus;
    // Preset to true so that the rejected call is seen to clear it.
    aus.oben = true;
    Pfadinalpha(b, 1, false, aus);  // index equal to the count
    EXPECT_FALSE(aus.oben);
    Pfadinalpha(b, -1, false, aus);
    EXPECT_EQ(b->Alphagworld, nullptr);
    EXPECT_EQ(b->Undoindex, 0);
    Pfadinalpha(b, 0, false, aus);
    ASSERT_NE(b->Alphagworld, nullptr);
    EXPECT_EQ(Wert(b->Alphagworld, 2, 2), 0u);  // the path's inside, as the channel holds it
    EXPECT_EQ(Undoebenen(b), (Ebenen{{kUndotextalphahinzu, 2}}));
    EXPECT_TRUE(aus.oben && aus.links && aus.unten && aus.rechts);
    EXPECT_EQ(aus.minx, 0);
    // The far limits equal the image size, 4, one past the last pixel column and row.
    EXPECT_EQ(aus.maxx, 4);
    EXPECT_EQ(aus.miny, 0);
    EXPECT_EQ(aus.maxy, 4);
    DisposeHandle(daten);
    // The record must not go on pointing to the disposed Handle when TearDown runs.
    b->Pfade[0].daten = nullptr;
}

// ---- Helpers

TEST_F(AlphaChannel, FlattenHelperAcceptsOnly32BitPixelsWith8Or1BitChannels) {
    GWorldPtr bild = Puffer(32, 2, 1), k8 = Puffer(8, 2, 1), k16 = Puffer(16, 2, 1), bild8 = Puffer(8, 2, 1);
    Setzen(bild, 0, 0, 0xAA204060);
    Setzen(bild, 1, 0, 0xAA204060);
    Setzen(k8, 0, 0, 0);
    Setzen(k8, 1, 0, 255);
    // A 16-bit channel and an 8-bit image are both refused; the 32-bit pixel must still have its
    // 0xAA in byte 0 afterwards.
    Doflattengworlds(bild, k16, 1, 2, 3);
    Doflattengworlds(bild8, k8, 1, 2, 3);
    EXPECT_EQ(Wert(bild, 1, 0), 0xAA204060u);
    Doflattengworlds(bild, k8, 1, 2, 3);
    // Even an opaque pixel changes: its colour stays, but byte 0 is cleared.
    EXPECT_EQ(Wert(bild, 0, 0), 0x00204060u);
    EXPECT_EQ(Wert(bild, 1, 0), 0x00010203u);
}

TEST_F(AlphaChannel, OpaqueRegionCoversTheNonTransparentPixels) {
    struct Fall {
        int tiefe;
        UInt32 transparent, anders;
        RGBColor farbe;
    };
    // The 32-bit pair differs only in the lowest blue bit, so the match has to be exact. For 16
    // bits the colour is the 5-bit parts shifted left by three, here 24, 32 and 40.
    const Fall faelle[] = {
        {8, 5, 6, RGBColor{}},
        {1, 1, 0, RGBColor{}},
        {16, (3u << 10) | (4u << 5) | 5u, 0x1234, Farbe(3 << 3, 4 << 3, 5 << 3)},
        {32, 0x00102030, 0x00102031, Farbe(0x10, 0x20, 0x30)},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.tiefe);
        GWorldPtr quelle = Puffer(f.tiefe, 9, 4);
        for (SInt32 y = 0; y < 4; ++y)
            for (SInt32 x = 0; x < 9; ++x) Setzen(quelle, x, y, (x + y) % 3 == 0 ? f.transparent : f.anders);
        RgnHandle region = Regionaustransparenz(quelle, SInt32(f.transparent), f.farbe, 0);
        ASSERT_NE(region, nullptr);
        for (SInt32 y = 0; y < 4; ++y)
            for (SInt32 x = 0; x < 9; ++x) {
                const bool durchsichtig = (x + y) % 3 == 0;
                // Point takes the vertical coordinate first, hence y before x.
                EXPECT_EQ(bool(PtInRgn(Point{SInt16(y), SInt16(x)}, region)), !durchsichtig) << x << "," << y;
                if (f.tiefe == 32) {
                    // The call also writes to the source at 32 bits: byte 0 becomes the opacity of
                    // each pixel.
                    EXPECT_EQ(Wert(quelle, x, y) >> 24, durchsichtig ? 0u : 255u);
                }
            }
        DisposeRgn(region);
    }
}

TEST_F(AlphaChannel, ChannelComesBackAtTheAskedDepth) {
    Bildrec* b = Neu(8, 4, 1);
    Kanal8(b, {0, 127, 128, 255});
    Setalphagworldto8bitifactive(b, 1);
    ASSERT_EQ(Returnalphabits(b), 1);
    // Values below 128 become 1, opaque, and the others 0, because the sense turns over with the
    // depth.
    for (SInt32 x = 0; x < 4; ++x) EXPECT_EQ(Wert(b->Alphagworld, x, 0), x < 2 ? 1u : 0u);
    Setalphagworldto8bitifactive(b, 8);
    ASSERT_EQ(Returnalphabits(b), 8);
    // Going back gives only the two extremes: 127 has become 0 and 128 has become 255.
    for (SInt32 x = 0; x < 4; ++x) EXPECT_EQ(Wert(b->Alphagworld, x, 0), x < 2 ? 0u : 255u);
    // An 8-bit channel asked for at 8 bits, or at 32, is kept as it is: the same GWorld, not an
    // equal copy.
    GWorldPtr vorher = b->Alphagworld;
    Setalphagworldto8bitifactive(b, 8);
    Setalphagworldto8bitifactive(b, 32);
    EXPECT_EQ(b->Alphagworld, vorher);
}

}  // namespace
