// TIFF sample unpacking: small hand-made rows of every layout the row and
// plane unpackers know, predictor undoing, and the reduction of 16-bit grey
// to 8 bits.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "formats/tiffjpeg/TiffDirectory.h"
#include "formats/tiffjpeg/TiffSamples.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"

namespace {

using Bytes = std::vector<UInt8>;

// The number of entries in bits becomes the sample count of the record, so a case cannot state the
// two differently. A case that names only bits is uncompressed RGB without a predictor.
struct Layout {
    std::vector<SInt32> bits;   // BitsPerSample values (their count is the sample count)
    SInt32 farbart = kTiffartrgb;
    // Record does not carry this over, because byte order is an argument of the unpackers and no
    // part of the record here. Each case has to hand it on itself.
    bool le = false;
    SInt32 predictor = 1;
    // The cases that undo differences set predictor 2 together with compression 5, which is LZW in
    // TIFF.
    SInt32 kompression = 1;
};

// Builds the smallest record the unpackers need. Colour map, sample buffer and transfer function
// are not set here; a test that needs one allocates it and calls Tiffinforecfreigeben when done.
Tiffinforec Record(const Layout& l) {
    Tiffinforec info;
    info.Samplespropixel = SInt32(l.bits.size());
    info.Bitsprosampleanzahl = SInt32(l.bits.size());
    // Layouts with one or two samples leave the later entries at 0, so grey gives 8, 0, 0. The
    // fourth entry is written only by layouts with four samples.
    for (std::size_t i = 0; i < 3; ++i) info.Bitsprosample[i] = 0;
    for (std::size_t i = 0; i < l.bits.size(); ++i) info.Bitsprosample[i] = l.bits[i];
    info.Farbart = l.farbart;
    info.Predictor = l.predictor;
    info.Kompression = l.kompression;
    return info;
}

// Places one row (copied into a buffer of exactly its length) and returns the
// destination row.
Bytes Zeile(Tiffinforec& info, Bytes quelle, SInt32 tiefe, SInt32 breite, SInt32 zielbytes, bool le,
            bool chunky = true, SInt32 ebene = 0, SInt32 restbytes = 0, Bytes ziel = {}) {
    // 0xCC marks bytes the unpacker did not write. The planar cases depend on it, since one plane
    // may touch only one byte in four.
    if (ziel.empty()) ziel.assign(std::size_t(zielbytes), 0xCC);
    // One row is placed at start row 0. With restbytes, file length and file position all 0 no
    // limit applies, and the whole source row is used.
    Tiffzeileneinordnen(quelle.data(), SInt32(quelle.size()), 1, tiefe, ziel.data(), zielbytes, info.Samplespropixel,
                        breite, info, 0, restbytes, chunky, ebene, 0, 0, le);
    return ziel;
}

class TiffSamples : public ::testing::Test {
protected:
    // The parameter record is global and ReducingSixteenBitGrey changes Opentiffautoscale in it.
    // Saving it before each test and putting it back afterwards keeps that setting from reaching
    // other tests.
    void SetUp() override { gespeichert_ = *G_origingParameterPtr; }
    void TearDown() override { *G_origingParameterPtr = gespeichert_; }
    Parameterrec gespeichert_{};
};

TEST_F(TiffSamples, RowsIntoThirtyTwoBitPixels) {
    struct Fall {
        const char* name;
        Layout layout;
        Bytes quelle;
        SInt32 breite;
        Bytes erwartet;  // the destination pixels (A, R, G, B)
    };
    // Narrow samples are scaled to the full range: 4-bit 0x1 becomes 0x11, and 5-bit 16 becomes 16
    // * 255 / 31, rounded to 132. With the predictor each 16-bit sample is added to the same
    // sample of the pixel before and wraps: 0x3000 + 0xFF00 leaves 0x2F00, stored as 0x2F.
    const std::vector<Fall> faelle = {
        {"4-bit RGB, two pixels in three bytes", {{4, 4, 4}}, {0x12, 0x34, 0x56}, 2,
         {0, 0x11, 0x22, 0x33, 0, 0x44, 0x55, 0x66}},
        {"4-bit RGBA, two bytes per pixel", {{4, 4, 4, 4}}, {0x12, 0x34}, 1, {0x44, 0x11, 0x22, 0x33}},
        {"5-bit RGB: 31 becomes 255, 16 becomes 132, 0 stays",
         {{5, 5, 5}}, {0b11111'100, 0b00'00000'0}, 1, {0, 255, 132, 0}},
        {"12-bit RGB: the upper 8 bits", {{12, 12, 12}}, {0xAB, 0xC1, 0x23, 0x45, 0x6F, 0xFF, 0x00, 0x00, 0x00}, 1,
         {0, 0xAB, 0x12, 0x45}},
        {"16-bit CMYK, big-endian", {{16, 16, 16, 16}, kTiffartcmyk}, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}, 1,
         {0x12, 0x56, 0x9A, 0xDE}},
        {"16-bit CMYK, little-endian", {{16, 16, 16, 16}, kTiffartcmyk, true}, {0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A, 0xF0, 0xDE},
         1, {0x12, 0x56, 0x9A, 0xDE}},
        {"16-bit RGB, little-endian", {{16, 16, 16}, kTiffartrgb, true}, {0x01, 0xAA, 0x02, 0xBB, 0x03, 0xCC}, 1,
         {0, 0xAA, 0xBB, 0xCC}},
        {"16-bit RGBA, big-endian: the fourth sample is alpha", {{16, 16, 16, 16}},
         {0xAA, 1, 0xBB, 2, 0xCC, 3, 0xDD, 4}, 1, {0xDD, 0xAA, 0xBB, 0xCC}},
        {"8-bit RGB", {{8, 8, 8}}, {1, 2, 3, 4, 5, 6}, 2, {0, 1, 2, 3, 0, 4, 5, 6}},
        {"8-bit RGBA", {{8, 8, 8, 8}}, {1, 2, 3, 4}, 1, {4, 1, 2, 3}},
        {"8-bit CMYK keeps its order", {{8, 8, 8, 8}, kTiffartcmyk}, {1, 2, 3, 4}, 1, {1, 2, 3, 4}},
        {"grey with alpha", {{8, 8}, kTiffartgrau}, {0x40, 0x80, 0x41, 0x81}, 2, {0x80, 0x40, 0x40, 0x40, 0x81, 0x41, 0x41, 0x41}},
        {"16-bit RGB undone predictor (LZW), big-endian", {{16, 16, 16}, kTiffartrgb, false, 2, 5},
         {0x10, 0x00, 0x20, 0x00, 0x30, 0x00, 0x01, 0x00, 0x01, 0x00, 0xFF, 0x00}, 2,
         {0, 0x10, 0x20, 0x30, 0, 0x11, 0x21, 0x2F}},
        {"16-bit RGB undone predictor (LZW), little-endian", {{16, 16, 16}, kTiffartrgb, true, 2, 5},
         {0x00, 0x10, 0x00, 0x20, 0x00, 0x30, 0x00, 0x01, 0x00, 0x01, 0x00, 0xFF}, 2,
         {0, 0x10, 0x20, 0x30, 0, 0x11, 0x21, 0x2F}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        Tiffinforec info = Record(f.layout);
        // Each destination pixel takes four bytes, so the row length is exactly the width times
        // four. With three samples the first byte comes out as 0 and not as the 0xCC filler.
        EXPECT_EQ(Zeile(info, f.quelle, 32, f.breite, f.breite * 4, f.layout.le), f.erwartet);
    }
}

TEST_F(TiffSamples, PaletteIndexesThroughTheEightBitMap) {
    // 300 entries: entry i is (i % 256, 255 - i % 256, 7).
    Tiffinforec info = Record({{16}, kTiffartpalette});
    // The count must match the block below, because it decides which indexes lie past the map. 300
    // entries are more than 8 bits can address, so an index cut to one byte would go wrong for the
    // larger ones.
    info.Colormap8bitanzahl = 300;
    // Three packed bytes per entry, 300 * 3 = 900.
    info.Colormap8bit = NewPtrClear(900);
    for (int i = 0; i < 300; ++i) {
        info.Colormap8bit[3 * i] = char(i % 256);
        info.Colormap8bit[3 * i + 1] = char(255 - i % 256);
        info.Colormap8bit[3 * i + 2] = 7;
    }
    // 16-bit indexes in the file's byte order; an index past the map is black.
    EXPECT_EQ(Zeile(info, {0x01, 0x2B, 0x00, 0x05, 0x40, 0x00}, 32, 3, 12, false),
              (Bytes{0, 43, 212, 7, 0, 5, 250, 7, 0, 0, 0, 0}));
    // Index 0x012B is 299, and 299 % 256 is 43, so the entry reads 43, 212, 7. Index 5 reads 5,
    // 250, 7.
    EXPECT_EQ(Zeile(info, {0x2B, 0x01, 0x05, 0x00}, 32, 2, 8, true), (Bytes{0, 43, 212, 7, 0, 5, 250, 7}));
    // 12-bit indexes, most significant bit first: 0x12B and 0x005.
    info.Bitsprosample[0] = 12;
    EXPECT_EQ(Zeile(info, {0x12, 0xB0, 0x05}, 32, 2, 8, false), (Bytes{0, 43, 212, 7, 0, 5, 250, 7}));
    Tiffinforecfreigeben(info);
}

TEST_F(TiffSamples, PlanarRowsIntoThirtyTwoBitPixels) {
    struct Fall {
        const char* name;
        SInt32 farbart;
        SInt32 samples;
        SInt32 ebene;
        Bytes erwartet;
    };
    // RGB planes 0 to 2 go to bytes 1 to 3 of the pixel and plane 3 goes to byte 0, while CMYK
    // planes keep their own number. The other three bytes must stay 0xCC, since the planes arrive
    // one call at a time and must not erase each other.
    for (const Fall& f : {Fall{"RGB plane 0 to red", kTiffartrgb, 3, 0, {0xCC, 9, 0xCC, 0xCC, 0xCC, 8, 0xCC, 0xCC}},
                         Fall{"RGB plane 2 to blue", kTiffartrgb, 3, 2, {0xCC, 0xCC, 0xCC, 9, 0xCC, 0xCC, 0xCC, 8}},
                         Fall{"RGBA plane 3 to alpha", kTiffartrgb, 4, 3, {9, 0xCC, 0xCC, 0xCC, 8, 0xCC, 0xCC, 0xCC}},
                         Fall{"CMYK plane 1 to byte 1", kTiffartcmyk, 4, 1, {0xCC, 9, 0xCC, 0xCC, 0xCC, 8, 0xCC, 0xCC}},
                         Fall{"CMYK plane 3 to byte 3", kTiffartcmyk, 4, 3, {0xCC, 0xCC, 0xCC, 9, 0xCC, 0xCC, 0xCC, 8}}}) {
        SCOPED_TRACE(f.name);
        Tiffinforec info = Record({std::vector<SInt32>(std::size_t(f.samples), 8), f.farbart});
        EXPECT_EQ(Zeile(info, {9, 8}, 32, 2, 8, false, false, f.ebene), f.erwartet);
    }
}

TEST_F(TiffSamples, RowsIntoEightBitPixels) {
    struct Fall {
        const char* name;
        Layout layout;
        Bytes quelle;
        SInt32 breite;
        Bytes erwartet;
    };
    // In the predictor case the differences run over pairs: the indexes are 5, 5 + 1 = 6 and 6 + 2
    // = 8, and alpha is summed apart from them and then dropped. Adding neighbouring bytes instead
    // would mix alpha into the index.
    const std::vector<Fall> faelle = {
        {"8-bit grey is copied", {{8}, kTiffartgrau}, {1, 2, 3}, 3, {1, 2, 3}},
        {"index with alpha: the first of each pair", {{8, 8}, kTiffartpalette}, {5, 200, 6, 201, 7, 202}, 3, {5, 6, 7}},
        {"index with alpha and the LZW predictor", {{8, 8}, kTiffartpalette, false, 2, 5}, {5, 200, 1, 1, 2, 1}, 3,
         {5, 6, 8}},
        {"16-bit grey with alpha, big-endian: high-order bytes", {{16, 16}, kTiffartgrau}, {0xAB, 1, 0xFF, 2, 0xCD, 3, 0xFF, 4},
         2, {0xAB, 0xCD}},
        {"16-bit grey with alpha, little-endian: high-order bytes", {{16, 16}, kTiffartgrau, true},
         {1, 0xAB, 2, 0xFF, 3, 0xCD, 4, 0xFF}, 2, {0xAB, 0xCD}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        Tiffinforec info = Record(f.layout);
        EXPECT_EQ(Zeile(info, f.quelle, 8, f.breite, f.breite, f.layout.le), f.erwartet);
    }
    // A chunky row whose length was given as the width counts double.
    Tiffinforec info = Record({{8, 8}, kTiffartpalette});
    Bytes quelle = {5, 200, 6, 201, 7, 202};
    Bytes ziel(3, 0xCC);
    // The row length is given as 3, although three pixels of two samples fill 6 bytes. The limit
    // of 6 bytes lets the doubled row through whole.
    Tiffzeileneinordnen(quelle.data(), 3, 1, 8, ziel.data(), 3, 2, 3, info, 0, 6, true, 0, 0, 0, false);
    EXPECT_EQ(ziel, (Bytes{5, 6, 7}));
}

TEST_F(TiffSamples, BytesBeyondTheFileAreNeverRead) {
    // Two rows of 8-bit RGB, 2 pixels each; only 8 bytes of the 12 lie in
    // the file: the last pixel of row 0 is whole, row 1 is cut after 2 bytes.
    Tiffinforec info = Record({{8, 8, 8}});
    Bytes quelle = {1, 2, 3, 4, 5, 6, 7, 8, 0xEE, 0xEE, 0xEE, 0xEE};
    Bytes ziel(16, 0xCC);
    // Each row takes 6 source bytes, so the limit of 8 leaves 2 for row 1, less than one pixel.
    // That row is cleared to 0 rather than left at 0xCC, and an 0xEE in the result would show a
    // read past the limit.
    Tiffzeileneinordnen(quelle.data(), 6, 2, 32, ziel.data(), 8, 3, 2, info, 0, 8, true, 0, 0, 0, false);
    EXPECT_EQ(ziel, (Bytes{0, 1, 2, 3, 0, 4, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The same limit given as file length and position of the rows.
    Bytes ziel2(16, 0xCC);
    // Here restbytes is 0 and the limit follows from the other two values: 1008 - 1000 = 8 bytes,
    // the same as above.
    Tiffzeileneinordnen(quelle.data(), 6, 2, 32, ziel2.data(), 8, 3, 2, info, 0, 0, true, 0, 1008, 1000, false);
    EXPECT_EQ(ziel2, ziel);
    // A row entirely beyond the file is cleared at 8 bits too.
    Tiffinforec grau = Record({{8}, kTiffartgrau});
    Bytes g = {1, 2, 3, 4, 5, 6};
    Bytes z(6, 0xCC);
    // The limit of 4 covers row 0 and one byte of row 1. At 8 bits that byte is kept and only the
    // two after it are cleared.
    Tiffzeileneinordnen(g.data(), 3, 2, 8, z.data(), 3, 1, 3, grau, 0, 4, true, 0, 0, 0, false);
    EXPECT_EQ(z, (Bytes{1, 2, 3, 4, 0, 0}));
}

TEST_F(TiffSamples, SixteenAndTwelveBitGreyGoIntoTheSampleBuffer) {
    struct Fall {
        const char* name;
        SInt32 bits;
        SInt32 samples;
        bool le;
        Bytes quelle;
        std::vector<UInt16> erwartet;
    };
    for (const Fall& f : {Fall{"16-bit big-endian", 16, 1, false, {0x12, 0x34, 0xAB, 0xCD}, {0x1234, 0xABCD}},
                         Fall{"16-bit little-endian", 16, 1, true, {0x34, 0x12, 0xCD, 0xAB}, {0x1234, 0xABCD}},
                         Fall{"16-bit with a 16-bit alpha", 16, 2, false, {0x12, 0x34, 9, 9, 0xAB, 0xCD, 9, 9}, {0x1234, 0xABCD}},
                         Fall{"12-bit: two samples in three bytes", 12, 1, false, {0xAB, 0xCD, 0xEF}, {0xABC, 0xDEF}}}) {
        SCOPED_TRACE(f.name);
        Tiffinforec info = Record({std::vector<SInt32>(std::size_t(f.samples), f.bits), kTiffartgrau});
        // Width and height give the sample buffer its shape: 2 * 2 samples of two bytes make the 8
        // bytes allocated below. They have to be set before the row is placed.
        info.Breite = 2;
        info.Hoehe = 2;
        info.Sechzehnbitpuffer = NewPtrClear(8);
        Bytes ziel(2, 0xCC);
        Bytes quelle = f.quelle;
        // The start row is 1, so the samples belong at byte 1 * 2 * 2 = 4 of the buffer.
        Tiffzeileneinordnen(quelle.data(), SInt32(f.quelle.size()), 1, 8, ziel.data(), 2, f.samples, 2, info, 1, 0,
                            true, 0, 0, 0, f.le);
        EXPECT_TRUE(info.Sechzehnbitpufferbenutzt);
        const auto* s = reinterpret_cast<const UInt8*>(info.Sechzehnbitpuffer);
        EXPECT_EQ(s[0] | s[1] | s[2] | s[3], 0);  // row 0 untouched
        // The buffer holds the high byte first, whatever the byte order of the file. 12-bit
        // samples are stored unscaled, 0xABC as 0x0ABC.
        EXPECT_EQ(s[4] << 8 | s[5], f.erwartet[0]);
        EXPECT_EQ(s[6] << 8 | s[7], f.erwartet[1]);
        Tiffinforecfreigeben(info);
    }
}

TEST_F(TiffSamples, ReducingSixteenBitGrey) {
    G_origingParameterPtr->Opentiffautoscale = 1;
    // Fills the record with a single row of samples, high byte first, as the row unpacker stores
    // them.
    auto puffer = [](Tiffinforec& info, std::vector<UInt16> werte) {
        info.Breite = SInt32(werte.size());
        info.Hoehe = 1;
        info.Sechzehnbitpuffer = NewPtrClear(Size(werte.size() * 2));
        for (std::size_t i = 0; i < werte.size(); ++i) {
            info.Sechzehnbitpuffer[2 * i] = char(werte[i] >> 8);
            info.Sechzehnbitpuffer[2 * i + 1] = char(werte[i] & 0xFF);
        }
    };
    for (bool autoscale : {true, false}) {
        SCOPED_TRACE(autoscale ? "autoscale" : "scale dialog defaults");
        // The last pass leaves this at 0, so the transfer function and the flat cases further down
        // run with autoscale off.
        G_origingParameterPtr->Opentiffautoscale = autoscale ? 1 : 0;
        Tiffinforec info = Record({{16}, kTiffartgrau});
        puffer(info, {1000, 2000, 3000});
        Bytes ziel(3, 0xCC);
        EXPECT_TRUE(Tiff16bitreduzierenpuffer(info, false, nullptr, ziel.data(), 3));
        // The range 1000 to 3000 is stretched to 0 to 255. The middle value gives 1000 * 255 /
        // 2000 = 127.5, which is rounded up to 128.
        EXPECT_EQ(ziel, (Bytes{0, 128, 255}));
        Tiffinforecfreigeben(info);
    }
    // Through the TransferFunction (values past its end take its last entry).
    Tiffinforec info = Record({{16}, kTiffartgrau});
    puffer(info, {0, 1, 2, 9});
    info.Transferfunktionanzahl = 3;
    info.Transferfunktion = NewPtrClear(6);
    // The entries are two bytes each, high byte first: 0x0010, 0x8000 and 0. Samples 0, 1, 2, 9
    // become 16, 32768, 0, 0, and stretching happens after the lookup, so 16 falls to 0 and 32768
    // becomes 255.
    const UInt8 tabelle[6] = {0x00, 0x10, 0x80, 0x00, 0x00, 0x00};
    std::memcpy(info.Transferfunktion, tabelle, 6);
    Bytes ziel(4, 0xCC);
    EXPECT_TRUE(Tiff16bitreduzierenpuffer(info, false, nullptr, ziel.data(), 4));
    EXPECT_EQ(ziel, (Bytes{0, 255, 0, 0}));
    Tiffinforecfreigeben(info);
    // One value everywhere: no range to stretch, the samples keep their grey
    // on the scale of their bits (as other decoders show them).
    struct Flach {
        SInt32 bits;
        UInt16 wert;
        UInt8 grau;
    };
    // The scale ends at 65535 or 4095 and the result is rounded: 500 * 255 / 65535 is 1.9 and
    // gives 2, and 1229 * 255 / 4095 is 76.5 and gives 77. Taking just the upper 8 bits would give
    // 1 and 76.
    for (const Flach& f : {Flach{16, 32768, 128}, Flach{16, 500, 2}, Flach{16, 65535, 255}, Flach{12, 1229, 77},
                           Flach{12, 0, 0}}) {
        SCOPED_TRACE(std::to_string(f.bits) + " bits, " + std::to_string(f.wert));
        Tiffinforec flach = Record({{f.bits}, kTiffartgrau});
        puffer(flach, {f.wert, f.wert});
        Bytes z2(2, 0xCC);
        EXPECT_TRUE(Tiff16bitreduzierenpuffer(flach, false, nullptr, z2.data(), 2));
        EXPECT_EQ(z2, (Bytes{f.grau, f.grau}));
        Tiffinforecfreigeben(flach);
    }
}

TEST_F(TiffSamples, PlaneUnpacker) {
    // Depth up to 8: two 1-bit planes make 2-bit pixels (plane 0 the high bit).
    {
        Tiffinforec info = Record({{1, 1}, kTiffartpalette});
        Bytes ziel(1, 0);
        // The unpacker updates both through the call, so they start the wrong way round and the
        // first samples replace them.
        SInt32 mn = 32000, mx = -32000;
        Bytes p0 = {0b1010'0000}, p1 = {0b0110'0000};
        Tiffebeneeinordnen(p0.data(), 1, 1, 2, ziel.data(), 1, 4, 0, info, false, mn, mx, false);
        // The second plane must add to what the first left in the byte. Plane 0 gives 10 00 10 00,
        // plane 1 adds 00 01 01 00, and together they make 10 01 11 00.
        Tiffebeneeinordnen(p1.data(), 1, 1, 2, ziel.data(), 1, 4, 1, info, false, mn, mx, false);
        EXPECT_EQ(ziel[0], 0b10'01'11'00);
    }
    // 16-bit planes: minimum and maximum follow the samples, the high byte
    // is stored; with scaling the range maps to 0..255.
    for (bool le : {false, true}) {
        Tiffinforec info = Record({{16, 16, 16}});
        Bytes plane = le ? Bytes{0x00, 0x10, 0x00, 0x80} : Bytes{0x10, 0x00, 0x80, 0x00};
        Bytes ziel(8, 0);
        SInt32 mn = 32000, mx = -32000;
        Tiffebeneeinordnen(plane.data(), 4, 1, 32, ziel.data(), 8, 2, 1, info, le, mn, mx, false);
        EXPECT_EQ(ziel, (Bytes{0, 0, 0x10, 0, 0, 0, 0x80, 0}));
        EXPECT_EQ(mn, 0x1000);
        // Samples count as unsigned: 0x8000 is 32768 here, where a signed 16-bit reading would
        // make it the minimum.
        EXPECT_EQ(mx, 0x8000);
        // The call before left mn and mx at the range of this plane, and they are handed on here.
        // 0x1000 maps to 0 and 0x8000 to 255, written to red while the green bytes stay.
        Tiffebeneeinordnen(plane.data(), 4, 1, 32, ziel.data(), 8, 2, 0, info, le, mn, mx, true);
        EXPECT_EQ(ziel, (Bytes{0, 0, 0x10, 0, 0, 255, 0x80, 0}));
    }
    // 8-bit planes with the LZW predictor are left to the whole-buffer pass;
    // 16-bit planes are undone here.
    Tiffinforec info = Record({{16, 16, 16}, kTiffartrgb, false, 2, 5});
    Bytes plane = {0x10, 0x00, 0x01, 0x00};
    Bytes ziel(8, 0);
    SInt32 mn = 32000, mx = -32000;
    // The second sample is 0x1000 + 0x0100 = 0x1100, so 0x11 lands in the blue byte.
    Tiffebeneeinordnen(plane.data(), 4, 1, 32, ziel.data(), 8, 2, 2, info, false, mn, mx, false);
    EXPECT_EQ(ziel, (Bytes{0, 0, 0, 0x10, 0, 0, 0, 0x11}));
}

TEST_F(TiffSamples, UndoingDifferences) {
    // 8 bits: (10, 1, 1, 1) gives (10, 11, 12, 13); additions wrap.
    Tiffinforec grau = Record({{8}, kTiffartgrau, false, 2, 5});
    Bytes acht = {10, 1, 1, 1, 0xCC, 250, 10, 0, 0, 0xCC};
    // Rows are 5 bytes long but 4 pixels wide, so the fifth byte is padding and must stay 0xCC.
    // Each row starts afresh from its own first value, and 250 + 10 wraps to 4.
    Tiffpufferdifferenzenaufloesen(grau, acht.data(), 5, 4, 2, 8);
    EXPECT_EQ(acht, (Bytes{10, 11, 12, 13, 0xCC, 250, 4, 4, 4, 0xCC}));

    struct Fall {
        const char* name;
        std::vector<SInt32> bits;
        Bytes erwartet;
    };
    // The first byte of a pixel is summed only when the record has an alpha sample, 9 + 9 = 18.
    // 16-bit samples are left alone, because the row and plane unpackers already undo those and a
    // second pass would add them twice.
    for (const Fall& f : {Fall{"RGB: alpha bytes stay", {8, 8, 8}, {9, 1, 2, 3, 9, 2, 4, 6}},
                          Fall{"RGBA: alpha too", {8, 8, 8, 8}, {9, 1, 2, 3, 18, 2, 4, 6}},
                          Fall{"grey and alpha: alpha too", {8, 8}, {9, 1, 2, 3, 18, 2, 4, 6}},
                          Fall{"16-bit samples: nothing", {16, 16, 16}, {9, 1, 2, 3, 9, 1, 2, 3}}}) {
        SCOPED_TRACE(f.name);
        // The predictor is left at 1 here, yet the differences are still summed. The function does
        // not consult that field, so the caller has to decide whether the pass is due.
        Tiffinforec info = Record({f.bits});
        Bytes pixel = {9, 1, 2, 3, 9, 1, 2, 3};
        Tiffpufferdifferenzenaufloesen(info, pixel.data(), 8, 2, 1, 32);
        EXPECT_EQ(pixel, f.erwartet);
        // The tile variant follows the record's bits per pixel.
        info.Bitspropixel = 32;
        Bytes kachel = {9, 1, 2, 3, 9, 1, 2, 3};
        Tiffkacheldifferenzenaufloesen(info, kachel.data(), 8, 2, 1);
        EXPECT_EQ(kachel, f.erwartet);
    }
}

}  // namespace
