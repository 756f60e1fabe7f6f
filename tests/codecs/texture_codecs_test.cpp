// BodyPaint 3D and ACE textures and C64 video memory, from the sample files
// that scripts/make-texture-fixtures builds from the formats' byte tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "codecs/AceTexture.h"
#include "codecs/B3D.h"
#include "codecs/C64Picture.h"
#include "texture_fixtures.h"
#include "../support/external_tools.h"
#include "../support/temp_dir.h"
#include "../support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;

// Decodes sample textures and C64 memory dumps and compares pixels with values worked out from
// their position. B3dBild copies the graphics world into a plain vector and releases it, AceBild
// decodes from bytes in memory, and C64Speicher cuts a dump into its parts by offset. The pixel
// getters do no range check, so status and size have to be right before they are called. The C64
// mode test computes each expected colour from the dump itself, apart from the decoder, so both
// must agree on the memory layout. An empty sample path means that the fixtures failed.
const fs::path& Muster() { return pvtest::TextureFixtures(); }

// ---- BodyPaint 3D

struct B3dBild {
    SInt32 ok = 0, alpha = 0, breite = 0, hoehe = 0;
    Bytes argb;  // 4 bytes a pixel, as the buffer holds them
    explicit B3dBild(const std::string& name) {
        GWorldPtr gw = nullptr;
        CTabHandle ctab = nullptr;
        ok = B3DReadImage((Muster() / "b3d" / name).c_str(), &gw, &ctab, &alpha);
        if (!gw) return;
        Rect r;
        GetPortBounds(gw, &r);
        breite = r.right - r.left, hoehe = r.bottom - r.top;
        const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
        // Rows are copied one by one because the world's row length may exceed 4 * breite; argb
        // then has no gaps, as the offset in Pixel needs.
        for (SInt32 y = 0; y < hoehe; ++y)
            argb.insert(argb.end(), basis + std::size_t(y) * std::size_t(PrvGetRowBytes(gw)),
                        basis + std::size_t(y) * std::size_t(PrvGetRowBytes(gw)) + 4 * std::size_t(breite));
        PrvUnlockGWorld(gw);
        PrvDisposeGWorld(&gw);
        PrvDisposeCTab(&ctab);
    }
    const UInt8* Pixel(SInt32 x, SInt32 y) const { return argb.data() + 4 * (std::size_t(y) * std::size_t(breite) + std::size_t(x)); }
};

TEST(B3dTextures, TextureRowsAndLayerAlphaComeOut) {
    ASSERT_FALSE(Muster().empty()) << "the fixture script failed";
    const B3dBild b("rgb.b3d");
    ASSERT_EQ(b.ok, 1);
    ASSERT_EQ(b.breite, 8);
    ASSERT_EQ(b.hoehe, 6);
    EXPECT_EQ(b.alpha, 1);
    for (SInt32 y = 0; y < 6; ++y)
        for (SInt32 x = 0; x < 8; ++x) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            // Byte 0 is the alpha from the layers, bytes 1 to 3 are the texture's colour. At (7,
            // 5) the mean is (17 + 25 + 43) / 3 = 28, with the remainder dropped.
            const UInt8* p = b.Pixel(x, y);
            // Layer mode 4: the truncated mean of the three layer bytes.
            EXPECT_EQ(p[0], (10 + x + 20 + y + 31 + x + y) / 3);
            EXPECT_EQ(p[1], (x * 30) & 255);
            EXPECT_EQ(p[2], (y * 40) & 255);
            EXPECT_EQ(p[3], 200);
        }
}

TEST(B3dTextures, OddButSoundFilesLoad) {
    {
        const B3dBild b("grey-open.b3d");  // no closing stop bytes
        ASSERT_EQ(b.ok, 1);
        ASSERT_EQ(b.breite, 5);
        EXPECT_EQ(b.alpha, 0);
        const UInt8* p = b.Pixel(4, 2);
        EXPECT_EQ((Bytes{p[1], p[2], p[3]}), (Bytes{120, 120, 120}));
    }
    {
        const B3dBild b("clipped.b3d");  // rows reaching out on every side
        ASSERT_EQ(b.ok, 1);
        ASSERT_EQ(b.breite, 8);
        for (SInt32 y = 0; y < 6; ++y)
            for (SInt32 x = 0; x < 8; ++x) EXPECT_EQ(b.Pixel(x, y)[1], (x * 30) & 255) << x << "," << y;
    }
    {
        const B3dBild b("two-headers.b3d");  // the second header holds
        ASSERT_EQ(b.ok, 1);
        EXPECT_EQ(b.breite, 4);
        EXPECT_EQ(b.hoehe, 2);
        EXPECT_EQ(b.Pixel(3, 1)[2], 40);
    }
    {
        // Rows whose PackBits data has the wrong length do not fail the file: loading succeeds and
        // their red bytes are 0.
        const B3dBild b("packbits-wrong.b3d");  // a byte too many, a byte too few
        ASSERT_EQ(b.ok, 1);
        for (SInt32 y = 0; y < 2; ++y)
            for (SInt32 x = 0; x < 4; ++x) EXPECT_EQ(b.Pixel(x, y)[1], 0) << x << "," << y;
    }
    {
        const B3dBild nur("layer-header-only.b3d"), uebersprungen("layer-skipped.b3d");
        EXPECT_EQ(nur.ok, 1);
        EXPECT_EQ(nur.alpha, 1);
        EXPECT_EQ(uebersprungen.ok, 1);
        EXPECT_EQ(uebersprungen.alpha, 0);
    }
    {
        const B3dBild b("layer-mismatch.b3d");  // three channels for a four-channel mode
        ASSERT_EQ(b.ok, 1);
        EXPECT_EQ(b.alpha, 1);
        EXPECT_EQ(b.Pixel(7, 5)[0], 0);
    }
}

TEST(B3dTextures, DamagedOrIncompleteFilesFail) {
    for (const char* name : {"no-texture.b3d", "rows-before-header.b3d", "mode-mismatch.b3d", "version0-header.b3d",
                             "wrong-id.b3d", "deep.b3d", "missing.b3d"}) {
        SCOPED_TRACE(name);
        // The outputs start with values that are neither null nor 0, so the checks prove that a
        // failing call clears them and does not just leave them alone.
        GWorldPtr gw = reinterpret_cast<GWorldPtr>(1);
        CTabHandle ctab = reinterpret_cast<CTabHandle>(1);
        SInt32 alpha = 7;
        EXPECT_EQ(B3DReadImage((Muster() / "b3d" / name).c_str(), &gw, &ctab, &alpha), 0);
        EXPECT_EQ(gw, nullptr);
        EXPECT_EQ(ctab, nullptr);
        EXPECT_EQ(alpha, 0);
    }
}

// ---- ACE

struct AceBild {
    SInt32 status = 0;
    pv::ace::Acebild bild;
    explicit AceBild(const std::string& name) {
        const Bytes d = pvtool::Lesen(Muster() / "ace" / name);
        status = pv::ace::AceDecode(d.data(), d.size(), bild);
    }
    Bytes Pixel(SInt32 x, SInt32 y) const {
        const UInt8* p = bild.pixel.data() + 4 * (std::size_t(y) * std::size_t(bild.breite) + std::size_t(x));
        return {p[0], p[1], p[2], p[3]};
    }
};

TEST(AceTextures, PlanarVariantsKeepTheirColoursAndAlpha) {
    ASSERT_FALSE(Muster().empty());
    for (const char* name : {"planar.ace", "fmt17ch4.ace", "packed.ace"}) {
        SCOPED_TRACE(name);
        const AceBild a(name);
        ASSERT_EQ(a.status, 1);
        ASSERT_EQ(a.bild.breite, 8);
        ASSERT_EQ(a.bild.hoehe, 4);
        EXPECT_FALSE(a.bild.mitalpha);
        EXPECT_EQ(a.Pixel(0, 0), (Bytes{255, 0, 255, 0}));  // pure green stays green
        // Away from the green corner the tested colours fit red = 32x and green = 64y modulo 256:
        // here 7 * 32 = 224 and 3 * 64 = 192, and in the mask file 9 * 32 = 288 becomes 32.
        EXPECT_EQ(a.Pixel(7, 3), (Bytes{255, 224, 192, 128}));
    }
    const AceBild maske("mask.ace");
    ASSERT_EQ(maske.status, 1);
    EXPECT_TRUE(maske.bild.mitalpha);
    // Row 1's mask bits 10110000 01000000, most significant first.
    const UInt8 erwartet[10] = {255, 0, 255, 255, 0, 0, 0, 0, 0, 255};
    for (SInt32 x = 0; x < 10; ++x) {
        EXPECT_EQ(maske.Pixel(x, 1)[0], erwartet[x]) << x;
        EXPECT_EQ(maske.Pixel(x, 0)[0], 255) << x;
    }
    EXPECT_EQ(maske.Pixel(9, 2), (Bytes{255, 32, 128, 128}));
    const AceBild alpha("alpha.ace");
    ASSERT_EQ(alpha.status, 1);
    EXPECT_EQ(alpha.Pixel(5, 2), (Bytes{5 * 16 + 2, 160, 128, 128}));
}

TEST(AceTextures, Dxt1IsStoredBottomUpWithThreeColourBlack) {
    const AceBild a("dxt1.ace");
    ASSERT_EQ(a.status, 1);
    ASSERT_EQ(a.bild.breite, 8);
    for (SInt32 y = 4; y < 8; ++y)
        for (SInt32 x = 0; x < 4; ++x) EXPECT_EQ(a.Pixel(x, y), (Bytes{255, 248, 0, 0})) << x << "," << y;
    EXPECT_EQ(a.Pixel(5, 1), (Bytes{255, 0, 0, 0}));  // index 1 of (blue, black)
    // Four colours, c0 (31, 32, 8) and c1 (0, 16, 16) of 5, 6 and 5 bits:
    // c2 two thirds c0 (20, 26, 10), c3 two thirds c1 (10, 21, 13), times 8,
    // 4 and 8, in every row of the bottom right block.
    for (SInt32 y = 4; y < 8; ++y) {
        // Columns 4 to 7 show c0 to c3 in turn. The division truncates before the scaling: (2 * 31
        // + 0) / 3 = 20 gives 160, while scaling first would give 2 * 248 / 3 = 165.
        EXPECT_EQ(a.Pixel(4, y), (Bytes{255, 248, 128, 64})) << y;
        EXPECT_EQ(a.Pixel(5, y), (Bytes{255, 0, 64, 128})) << y;
        EXPECT_EQ(a.Pixel(6, y), (Bytes{255, 160, 104, 80})) << y;
        EXPECT_EQ(a.Pixel(7, y), (Bytes{255, 80, 84, 104})) << y;
    }
    const AceBild drei("dxt1-three.ace");
    ASSERT_EQ(drei.status, 1);
    EXPECT_EQ(drei.Pixel(2, 2), (Bytes{0, 0, 0, 0}));  // the key colour: black and clear
}

TEST(AceTextures, StreamsThatDoNotInflateWithinTheirSizeFail) {
    for (const char* name : {"bomb.ace", "packed-short.ace"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(AceBild(name).status, -1);
    }
    EXPECT_EQ(AceBild("huge-claim.ace").status, 0);
}

TEST(AceTextures, PathEntryReadsTheFileAndWritesNothingBesideIt) {
    pvtest::TempDir ordner;
    const fs::path kopie = fs::path(ordner.Path()) / "packed.ace";
    // The copy goes into a directory of its own, so that the count of entries below shows any file
    // written beside it.
    fs::copy_file(Muster() / "ace" / "packed.ace", kopie);
    SInt32 w = 0, h = 0, tiefe = 0;
    Ptr rgb = nullptr;
    ASSERT_EQ(AceReadImage(kopie.c_str(), &w, &h, &tiefe, &rgb), 1);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 4);
    EXPECT_EQ(tiefe, 24);
    // This entry gives three bytes a pixel, without alpha: (7, 3) starts at 3 * (3 * 8 + 7) = 93
    // and has the colours that AceDecode gave.
    const auto* p = reinterpret_cast<const UInt8*>(rgb) + 3 * (3 * 8 + 7);
    EXPECT_EQ((Bytes{p[0], p[1], p[2]}), (Bytes{224, 192, 128}));
    DisposePtr(rgb);
    EXPECT_EQ(std::distance(fs::directory_iterator(ordner.Path()), fs::directory_iterator()), 1);
    // w still holds 8 and rgb the released pointer, so the checks show that a failed call resets
    // both.
    EXPECT_EQ(AceReadImage((fs::path(ordner.Path()) / "none.ace").c_str(), &w, &h, &tiefe, &rgb), 0);
    EXPECT_EQ(rgb, nullptr);
    EXPECT_EQ(w, 0);
}

// ---- C64

struct C64Speicher {
    Bytes d;
    C64Speicher(const char* name) : d(pvtool::Lesen(Muster() / "c64" / name)) {}
    const UInt8* Bitmap() const { return d.data(); }
    // Each part starts where the one before it ends. With the sizes that the pattern test asserts,
    // that is at 0, 16384, 32768 and 33792. The pointers look into d and last no longer than it
    // does.
    const UInt8* Ebenen() const { return d.data() + kC64BitmapBytes; }
    const UInt8* Farbe() const { return Ebenen() + 8 * kC64ScreenPlaneBytes; }
    const UInt8* Grund() const { return Farbe() + kC64ColourBytes; }
    Bytes Bild(SInt16 modus) const {
        SInt32 w = 0, h = 0;
        C64PictureSize(modus, w, h);
        Bytes aus(std::size_t(w) * std::size_t(h) / 2, 0);
        C64DecodePicture(modus, Bitmap(), Ebenen(), Farbe(), Grund(), aus.data());
        return aus;
    }
};

int C64Pixel(const Bytes& bild, SInt32 breite, SInt32 x, SInt32 y) {
    const UInt8 b = bild[(std::size_t(y) * std::size_t(breite) + std::size_t(x)) / 2];
    // An even x is the high nibble, an odd one the low: x = 3 in row 0 is the low half of byte 1.
    // The width must be even for rows to start on a whole byte.
    return x % 2 ? b & 15 : b >> 4;
}

TEST(C64Pictures, ModesTakeTheirColoursFromTheRightMemory) {
    ASSERT_FALSE(Muster().empty());
    const C64Speicher m("pattern.bin");
    ASSERT_EQ(m.d.size(), std::size_t(16384 + 8 * 2048 + 1024 + 256));
    // The multicolour value of pixel x on raster line y, and its cell.
    auto wert = [&](SInt32 x, SInt32 y, int& zelle) {
        // A cell is 4 pixels by 8 lines, 40 to a row, with 8 bitmap bytes. For (9, 17) the cell is
        // 2 * 40 + 2 = 82, the byte 8 * 82 + 1 = 657 and the shift 6 - 2 = 4.
        zelle = (y / 8) * 40 + x / 4;
        return (m.Bitmap()[8 * zelle + (y & 7)] >> (6 - 2 * (x & 3))) & 3;
    };
    struct Fall {
        SInt16 modus;
        SInt32 breite;
    };
    for (const Fall f : {Fall{kC64Fli, 160}, Fall{kC64Koala, 160}, Fall{kC64Bfli, 160}}) {
        SCOPED_TRACE(f.modus);
        const Bytes bild = m.Bild(f.modus);
        SInt32 w = 0, h = 0;
        C64PictureSize(f.modus, w, h);
        // Steps of 7 and 3 share no factor with the 8 lines and 4 pixels of a cell, so the samples
        // reach each position within a cell.
        for (SInt32 y = 0; y < h; y += 7)
            for (SInt32 x = 0; x < 160; x += 3) {
                int zelle = 0;
                const int v = wert(x, y, zelle);
                // Koala reads plane 0 for all lines; the two other modes take a different screen
                // plane on each of a cell's eight lines.
                const int p = f.modus == kC64Koala ? 0 : (y & 7);
                const UInt8 schirm = m.Ebenen()[p * 2048 + zelle];
                const int grund = f.modus == kC64Koala ? m.Grund()[0] : f.modus == kC64Fli ? m.Grund()[y + 6] : 0;
                int farbe = 0;
                // Outside Koala the first three cells of a row, 12 pixels, take fixed colours: 15
                // for values 1 and 2, 9 for value 3.
                if (f.modus != kC64Koala && x < 12)
                    farbe = v == 0 ? grund : v == 3 ? 9 : 15;
                else
                    farbe = v == 0 ? grund : v == 1 ? schirm >> 4 : v == 2 ? (schirm & 15) : (m.Farbe()[zelle & 0x3FF] & 15);
                ASSERT_EQ(C64Pixel(bild, 160, x, y), farbe & 15) << x << "," << y;
            }
    }
    // BFLI's last line: character row 49, colour memory cells 936 on.
    const Bytes bfli = m.Bild(kC64Bfli);
    int zelle = 0;
    for (SInt32 x = 12; x < 160; ++x)
        if (wert(x, 399, zelle) == 3) {
            // Colour memory has 1024 cells, so the cell number wraps: x = 12 is cell 49 * 40 + 3 =
            // 1963, read at 1963 - 1024 = 939.
            EXPECT_EQ(C64Pixel(bfli, 160, x, 399), m.Farbe()[zelle - 1024] & 15);
            EXPECT_GE(zelle - 1024, 936);
        }
    // AFLI: 24 pixels of colour 15, then the nibble the bit chooses.
    const Bytes afli = m.Bild(kC64Afli);
    for (SInt32 y = 0; y < 200; y += 5)
        for (SInt32 x = 0; x < 320; x += 5) {
            // Cells are 8 pixels wide here, one bit a pixel: (30, 10) is cell 40 + 3 = 43, bitmap
            // byte 8 * 43 + 2 = 346, shift 7 - 6 = 1, screen plane 2.
            const int z = (y / 8) * 40 + x / 8;
            const bool bit = (m.Bitmap()[8 * z + (y & 7)] >> (7 - (x & 7))) & 1;
            const UInt8 schirm = m.Ebenen()[(y & 7) * 2048 + z];
            ASSERT_EQ(C64Pixel(afli, 320, x, y), x < 24 ? 15 : bit ? schirm >> 4 : schirm & 15) << x << "," << y;
        }
}

TEST(C64Pictures, BlankKoalaIsAllBackground) {
    const C64Speicher m("blank-koala.bin");
    const Bytes bild = m.Bild(kC64Koala);
    for (UInt8 b : bild) ASSERT_EQ(b, 0x66);
    Bytes aus(10, 0xAB);
    C64DecodePicture(9, m.Bitmap(), m.Ebenen(), m.Farbe(), m.Grund(), aus.data());
    EXPECT_EQ(aus, Bytes(10, 0xAB));  // another mode writes nothing
}

}  // namespace
