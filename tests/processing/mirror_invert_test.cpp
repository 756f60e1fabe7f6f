/*
 * Tests the mirroring and inversion of images on buffers whose raw bytes are known beforehand, so
 * that each expected result can be worked out from the bytes written. The helpers allocate a
 * buffer, fill it with a byte pattern and read it back with its row padding; Testbild wraps such a
 * buffer in an image record and frees it. The bare buffer mirrors are checked first and then serve
 * as the reference for the mirrors of a whole image with its alpha channel. Further tests cover
 * the curves for negatives, from parsing to their use on pixels, the reversed order of film
 * frames, and the slices that follow a mirror.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "platform/graphics/image_test_support.h"
#include "platform/memory/MacMemory.h"
#include "processing/MirrorInvert.h"
#include "slideshow/FilmFrames.h"
#include "records/Bildrec.h"

namespace {

using pvtest::Put16;

// The raw bytes of a buffer, row padding included.
std::vector<UInt8> Rohbytes(GWorldPtr gw) {
    // The lock lives to the end of the function, so the bytes are copied into the vector while the
    // base address still holds.
    pv::bridges::GWorldLock lock(gw);
    const auto* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
    return std::vector<UInt8>(p, p + PrvGetGWorldByteCount(gw));
}

void Rohschreiben(GWorldPtr gw, const std::vector<UInt8>& bytes) {
    pv::bridges::GWorldLock lock(gw);
    // The smaller of the two sizes limits the copy: a short list such as the two bytes of a 4-bit
    // row fills only the start of the buffer, and a long one cannot run past its end.
    std::memcpy(PrvGetBaseAddr(gw), bytes.data(), std::min<std::size_t>(bytes.size(), PrvGetGWorldByteCount(gw)));
}

// n counts bytes, not pixels: 13 pixels at 1 bit need n = 2. Row y starts at y times the row
// bytes, which may be more than the pixels take up.
std::vector<UInt8> Zeile(GWorldPtr gw, int y, std::size_t n) {
    const std::vector<UInt8> all = Rohbytes(gw);
    const std::size_t start = std::size_t(y) * std::size_t(PrvGetRowBytes(gw));
    return std::vector<UInt8>(all.begin() + long(start), all.begin() + long(start + n));
}

GWorldPtr Puffer(int w, int h, int depth, const std::vector<UInt8>& bytes = {}) {
    GWorldPtr gw = nullptr;
    // EXPECT and not ASSERT, since ASSERT returns without a value and so cannot stand in a
    // function that returns one. The caller owns the buffer and disposes of it.
    EXPECT_EQ(PrvNewGWorld(&gw, w, h, SInt16(depth), nullptr), 0);
    if (!bytes.empty()) Rohschreiben(gw, bytes);
    return gw;
}

std::vector<UInt8> Muster(std::size_t n, UInt8 seed) {
    std::vector<UInt8> v(n);
    // Neighbouring bytes differ by 37 or 38 modulo 256, so a moved pixel shows up. With seed 5 the
    // bytes start 5, 42, 79; byte 8 is 5 + 296 + 1 = 302, stored as 46.
    for (std::size_t i = 0; i < n; ++i) v[i] = UInt8(seed + i * 37 + (i >> 3));
    return v;
}

// Owns the record, its pixel and alpha buffers and the frame list. The pictures inside the frames
// and the slice list are not released here; a test that has them must free them itself.
struct Testbild {
    Bildrec* b = nullptr;
    Testbild(int w, int h, int depth) {
        Initbildptr(b);
        b->Bildbreite = w;
        b->Bildhoehe = h;
        b->Bildtiefe = depth;
        b->Bildgworld = Puffer(w, h, depth);
    }
    ~Testbild() {
        // The buffers and the frame list go first, because they are reached through the record
        // that the last call disposes of.
        PrvDisposeGWorld(&b->Bildgworld);
        PrvDisposeGWorld(&b->Alphagworld);
        if (b->Filmframes) DisposeHandle(b->Filmframes);
        Disposebildptr(b);
    }
    // A copy would hold the same record, and both destructors would free it.
    Testbild(const Testbild&) = delete;
    Testbild& operator=(const Testbild&) = delete;
};

// ---- Mirroring bare buffers

TEST(MirrorInvert, LeftRightMirrorOfPackedRows) {
    // A 4-bit row of width 3 in the bytes 0x12 0x3F (the low nibble of the
    // second byte is padding) becomes 0x32 0x10.
    GWorldPtr vier = Puffer(3, 1, 4, {0x12, 0x3F});
    // The pixels 1, 2, 3 become 3, 2, 1. Reversing whole bytes would give 0xF3 0x21 and pull the
    // padding nibble into the picture, so the row has to be shifted by its unused bits as well.
    Domirrorygworld(vier);
    EXPECT_EQ(Zeile(vier, 0, 2), (std::vector<UInt8>{0x32, 0x10}));
    PrvDisposeGWorld(&vier);

    // Twice left to right restores the 13 pixels of every row of a 1-bit
    // image; the padding bits of the second byte become 0.
    GWorldPtr eins = Puffer(13, 3, 1);
    const std::vector<UInt8> start = Muster(PrvGetGWorldByteCount(eins), 5);
    Rohschreiben(eins, start);
    Domirrorygworld(eins);
    Domirrorygworld(eins);
    for (int y = 0; y < 3; ++y) {
        const std::vector<UInt8> row = Zeile(eins, y, 2);
        const std::size_t at = std::size_t(y) * std::size_t(PrvGetRowBytes(eins));
        EXPECT_EQ(row[0], start[at]);
        // 13 pixels are 8 in the first byte and 5 in the second; 0xF8 keeps those top five bits.
        EXPECT_EQ(row[1], start[at + 1] & 0xF8);
    }
    PrvDisposeGWorld(&eins);

    // The pixel-order tables reverse the pixels inside a byte.
    EXPECT_EQ(pv::processing::Pixelumkehr(1, 0x01), 0x80);
    // 1011 0000 read backwards is 0000 1101. At 8 bits a byte holds one pixel, so there the table
    // changes nothing.
    EXPECT_EQ(pv::processing::Pixelumkehr(1, 0xB0), 0x0D);
    EXPECT_EQ(pv::processing::Pixelumkehr(2, 0x1B), 0xE4);  // 0 1 2 3 -> 3 2 1 0
    EXPECT_EQ(pv::processing::Pixelumkehr(4, 0x12), 0x21);
    EXPECT_EQ(pv::processing::Pixelumkehr(8, 0x12), 0x12);
}

TEST(MirrorInvert, TopBottomMirror) {
    // Odd height keeps its middle row; height 1 is unchanged.
    for (int h : {1, 2, 5}) {
        SCOPED_TRACE(h);
        GWorldPtr gw = Puffer(6, h, 8);
        const std::vector<UInt8> start = Muster(PrvGetGWorldByteCount(gw), UInt8(h));
        Rohschreiben(gw, start);
        EXPECT_TRUE(Domirrorxgworld(gw, 0));
        const std::size_t rb = std::size_t(PrvGetRowBytes(gw));
        const std::vector<UInt8> got = Rohbytes(gw);
        // Row y must equal the old row h - 1 - y, padding included. With h = 5, row 0 is the old
        // row 4 and row 2 is itself.
        for (int y = 0; y < h; ++y)
            EXPECT_TRUE(std::equal(got.begin() + long(y * rb), got.begin() + long((y + 1) * rb),
                                   start.begin() + long((h - 1 - y) * rb)))
                << "row " << y;
        PrvDisposeGWorld(&gw);
    }

    // Without its row buffer the pixels stay as they are.
    GWorldPtr gw = Puffer(4, 4, 32);
    const std::vector<UInt8> start = Muster(PrvGetGWorldByteCount(gw), 1);
    Rohschreiben(gw, start);
    // Armed only after the buffer and its pattern exist, so that the failure hits the mirror's own
    // row buffer. The result is kept in a variable so that the injection is cleared before the
    // checks.
    pv::memory::InjectAllocationFailureAfter(0);
    const bool ok = Domirrorxgworld(gw, 1);
    pv::memory::ClearFailureInjection();
    EXPECT_FALSE(ok);
    EXPECT_EQ(Rohbytes(gw), start);
    PrvDisposeGWorld(&gw);
}

// ---- Inversion

// Either mirror of the whole image mirrors its alpha channel with the
// pixels: both come out as the buffer mirror gives them; the image is marked
// changed.
TEST(MirrorInvert, BothMirrorsTakeTheAlphaChannelAlong) {
    for (const bool waagrecht : {true, false}) {
        SCOPED_TRACE(waagrecht ? "left to right" : "top to bottom");
        Testbild t(5, 3, 32);
        Rohschreiben(t.b->Bildgworld, Muster(PrvGetGWorldByteCount(t.b->Bildgworld), 9));
        t.b->Alphagworld = Puffer(5, 3, 8);
        Rohschreiben(t.b->Alphagworld, Muster(PrvGetGWorldByteCount(t.b->Alphagworld), 77));
        // Copies of both buffers, mirrored by the plain buffer functions, give the expected bytes;
        // the test then only asks whether the image functions treat pixels and alpha alike.
        GWorldPtr bild = Puffer(5, 3, 32), alpha = Puffer(5, 3, 8);
        Rohschreiben(bild, Rohbytes(t.b->Bildgworld));
        Rohschreiben(alpha, Rohbytes(t.b->Alphagworld));
        ASSERT_FALSE(t.b->Bildveraendert);
        if (waagrecht) {
            Domirrorygworld(bild);
            Domirrorygworld(alpha);
            Spiegelnanderyachse(t.b, true, 1, false);
        } else {
            ASSERT_TRUE(Domirrorxgworld(bild, 1));
            ASSERT_TRUE(Domirrorxgworld(alpha, 1));
            Spiegelnanderxachse(t.b, true, 1, false);
        }
        EXPECT_TRUE(t.b->Bildveraendert) << "asked to, the mirror marks the image changed";
        // A pattern that looked the same after mirroring would let the comparison below pass even
        // if the alpha channel had been left alone.
        ASSERT_NE(Rohbytes(alpha), Muster(PrvGetGWorldByteCount(alpha), 77)) << "the pattern must show a mirror";
        EXPECT_EQ(Rohbytes(t.b->Bildgworld), Rohbytes(bild));
        EXPECT_EQ(Rohbytes(t.b->Alphagworld), Rohbytes(alpha));
        PrvDisposeGWorld(&bild);
        PrvDisposeGWorld(&alpha);
    }
}

TEST(MirrorInvert, InvertByDepth) {
    for (int depth : {1, 2, 4, 8, 16, 32}) {
        SCOPED_TRACE(depth);
        Testbild t(5, 3, depth);
        const std::vector<UInt8> start = Muster(PrvGetGWorldByteCount(t.b->Bildgworld), 9);
        Rohschreiben(t.b->Bildgworld, start);
        t.b->Alphagworld = Puffer(5, 3, depth == 32 ? 8 : 1);
        const std::vector<UInt8> alpha = Muster(PrvGetGWorldByteCount(t.b->Alphagworld), 77);
        Rohschreiben(t.b->Alphagworld, alpha);

        // Any colours in the palette, not a grey ramp.
        for (int i = 0; i < 256; ++i) t.b->Bildpalette[i] = RGBColor{UInt16(i * 997), UInt16(i * 37 * 257), 0x1234};
        // Kept before the call, since the inversion overwrites the palette in place.
        const std::vector<RGBColor> palette(t.b->Bildpalette, t.b->Bildpalette + 256);

        Bildinvertieren(t.b, true);
        const std::vector<UInt8> got = Rohbytes(t.b->Bildgworld);
        for (std::size_t i = 0; i < got.size(); ++i) {
            // Starts from the full complement, which the lines below replace for the special
            // depths. At 16 bits the first two bytes 0x09 0x2E become 0x76 0xD1: the even byte is
            // the high one and keeps its top bit. Row padding, where there is some, is compared by
            // the same rule.
            UInt8 want = UInt8(~start[i]);
            if (depth <= 8) want = start[i];                               // indexes kept
            if (depth == 16 && i % 2 == 0) want = UInt8(start[i] ^ 0x7F);  // bit 15 kept
            if (depth == 32 && i % 4 == 0) want = start[i];                // byte 0 kept
            ASSERT_EQ(got[i], want) << i;
        }
        if (depth <= 8) {
            // The colours are inverted instead.
            for (int i = 0; i < (1 << depth); ++i) {
                // Only the entries the depth can address are checked, 2 at 1 bit and 256 at 8
                // bits.
                EXPECT_EQ(t.b->Bildpalette[i].red, 0xFFFF - palette[std::size_t(i)].red) << i;
                EXPECT_EQ(t.b->Bildpalette[i].green, 0xFFFF - palette[std::size_t(i)].green) << i;
                EXPECT_EQ(t.b->Bildpalette[i].blue, 0xFFFF - 0x1234) << i;
            }
        }
        EXPECT_EQ(Rohbytes(t.b->Alphagworld), alpha) << "the alpha channel is not touched";
        EXPECT_TRUE(t.b->Bildveraendert);
    }

    std::vector<UInt8> bytes{0x00, 0x0F, 0xFF};
    // The count is 2, so the third byte must keep its 0xFF; a zero or negative count or a null
    // pointer below changes nothing.
    Invert8bit(bytes.data(), 2);
    EXPECT_EQ(bytes, (std::vector<UInt8>{0xFF, 0xF0, 0xFF}));
    Invert8bit(bytes.data(), 0);
    Invert8bit(bytes.data(), -4);
    Invert8bit(nullptr, 3);
    EXPECT_EQ(bytes, (std::vector<UInt8>{0xFF, 0xF0, 0xFF}));
}

// ---- Negative curves

std::vector<UInt8> Kurven(const std::vector<std::vector<std::pair<int, int>>>& kurven) {
    // Builds curve data: version, number of curves, then for each curve its point count and
    // points. The pairs are given as input and output, but the output is written first, so {0,
    // 255} is stored as 255, 0.
    std::vector<UInt8> v;
    Put16(v, 1);  // version
    Put16(v, UInt32(kurven.size()));
    for (const auto& k : kurven) {
        Put16(v, UInt32(k.size()));
        for (auto [input, output] : k) {
            // Going through SInt16 keeps negative values in two's complement: -50 is stored as
            // 0xFFCE.
            Put16(v, UInt16(SInt16(output)));
            Put16(v, UInt16(SInt16(input)));
        }
    }
    return v;
}

TEST(MirrorInvert, NegativeCurveTables) {
    const std::vector<std::pair<int, int>> umkehr{{0, 255}, {255, 0}};
    const std::vector<std::pair<int, int>> knick{{0, 0}, {128, 64}, {255, 255}};
    const std::vector<std::pair<int, int>> flach{{10, 20}, {200, 220}};
    // Curve 0 (the composite) and a fifth curve are skipped.
    const std::vector<UInt8> daten = Kurven({{{0, 99}}, umkehr, knick, flach, {{0, 1}, {255, 1}}});
    pv::processing::Negativtabellen t;
    // With the composite skipped, curve k + 1 of the data fills kanal[k]: umkehr goes to 0, knick
    // to 1 and flach to 2.
    ASSERT_TRUE(pv::processing::Negativkurvenlesen(daten.data(), daten.size(), t));
    for (int c = 0; c < 256; ++c) EXPECT_EQ(t.kanal[0][std::size_t(c)], 255 - c) << c;
    EXPECT_EQ(t.kanal[1][64], 32);   // round(64 * 64 / 128)
    EXPECT_EQ(t.kanal[1][128], 64);
    EXPECT_EQ(t.kanal[1][192], 160);  // 64 + round(64 * 191 / 127)
    EXPECT_EQ(t.kanal[2][0], 20);     // up to the first point's input
    EXPECT_EQ(t.kanal[2][10], 20);
    EXPECT_EQ(t.kanal[2][105], 120);  // 20 + round(95 * 200 / 190)
    EXPECT_EQ(t.kanal[2][255], 220);  // from the last point's input on

    // Data that end inside a curve, or hold fewer than four curves, are refused.
    for (std::size_t cut : {std::size_t(0), std::size_t(3), daten.size() / 2}) {
        // The data are 54 bytes long. Cut to 0 there is no header, at 3 the curve count is
        // incomplete, and at 27 the data end within the second point of knick.
        SCOPED_TRACE(cut);
        EXPECT_FALSE(pv::processing::Negativkurvenlesen(daten.data(), cut, t));
    }
    const std::vector<UInt8> drei = Kurven({{{0, 0}}, umkehr, umkehr});
    EXPECT_FALSE(pv::processing::Negativkurvenlesen(drei.data(), drei.size(), t));
    // A negative point count or out-of-range inputs stay within the tables.
    const std::vector<UInt8> wild = Kurven({{}, {{-50, 3}, {400, 9}}, {{300, 1}}, {{5, 5}, {5, 7}}});
    EXPECT_TRUE(pv::processing::Negativkurvenlesen(wild.data(), wild.size(), t));
    // Both points have input 5, so the stretch between them has no width to interpolate over; the
    // later point's output, 7, counts.
    EXPECT_EQ(t.kanal[2][5], 7);
}

TEST(MirrorInvert, TheProgramsFilmCurvesLoad) {
    // Film kinds 0 to 2 of the menu: each maps its film base to black and
    // its clearest density to white.
    for (SInt16 kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        // Each film kind has its own resource, numbered from the base id; the handle's size tells
        // the reader where the data end.
        Handle h = GetResource(kNegativkurventyp, ResID(kNegativkurvenbasisid + kind));
        ASSERT_NE(h, nullptr);
        pv::processing::Negativtabellen t;
        ASSERT_TRUE(pv::processing::Negativkurvenlesen(reinterpret_cast<const UInt8*>(*h),
                                                        std::size_t(GetHandleSize(h)), t));
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(t.kanal[c][0], 255);
            EXPECT_EQ(t.kanal[c][255], 0);
        }
        ReleaseResource(h);
    }
}

TEST(MirrorInvert, NegativeOfAnImage) {
    // One curve inverts, one leaves values as they are and one gives 10 for everything, so curves
    // applied to the wrong channel would show.
    const std::vector<UInt8> daten =
        Kurven({{{0, 0}}, {{0, 255}, {255, 0}}, {{0, 0}, {255, 255}}, {{0, 10}, {255, 10}}});
    // The id is the base plus 1, so film kind 1 below uses these curves.
    pvgraf::ScopedResourceFile datei({pvtest::TestType{kNegativkurventyp,
                                                       {pvtest::TestResource{SInt16(kNegativkurvenbasisid + 1), "", 0,
                                                                             daten}}}});
    Testbild t(3, 2, 32);
    const std::vector<UInt8> start = Muster(PrvGetGWorldByteCount(t.b->Bildgworld), 3);
    Rohschreiben(t.b->Bildgworld, start);

    Negativinvertieren(t.b, 5, true);  // film kind 5 has no curves
    EXPECT_EQ(Rohbytes(t.b->Bildgworld), start);
    Negativinvertieren(t.b, 1, true);
    const std::vector<UInt8> got = Rohbytes(t.b->Bildgworld);
    const std::size_t rb = std::size_t(PrvGetRowBytes(t.b->Bildgworld));
    for (std::size_t y = 0; y < 2; ++y)
        for (std::size_t x = 0; x < 3; ++x) {
            // Four bytes a pixel, stepping by the row bytes to pass over padding. Byte 0 stays,
            // and bytes 1 to 3 go through curves 1 to 3: the first pixel's byte 1 is 3 + 37 = 40
            // and becomes 215.
            const std::size_t i = y * rb + 4 * x;
            EXPECT_EQ(got[i], start[i]);
            EXPECT_EQ(got[i + 1], 255 - start[i + 1]);
            EXPECT_EQ(got[i + 2], start[i + 2]);
            EXPECT_EQ(got[i + 3], 10);
        }

    // The bytes of an 8-bit image are palette indexes; sent through a curve they would point at
    // other colours.
    Testbild acht(3, 2, 8);
    const std::vector<UInt8> indexe = Muster(PrvGetGWorldByteCount(acht.b->Bildgworld), 4);
    Rohschreiben(acht.b->Bildgworld, indexe);
    Negativinvertieren(acht.b, 1, true);
    EXPECT_EQ(Rohbytes(acht.b->Bildgworld), indexe) << "only 32-bit images";
}

// ---- Frame order

TEST(MirrorInvert, ReversesTheFrames) {
    Testbild t(2, 2, 8);
    constexpr SInt32 n = 5;
    t.b->Filmframes = NewHandleClear(Size(n * sizeof(Filmframeeintrag)));
    auto* f = reinterpret_cast<Filmframeeintrag*>(*t.b->Filmframes);
    // The transparency index serves as a name tag here, to tell the frames apart after the
    // reversal.
    for (SInt32 i = 0; i < n; ++i) f[i].Frametransparenzindex = i;
    for (SInt32 i = 0; i < n; ++i) PrvSetLongRect(&f[i].Framerect, 0, 0, 2, 2);
    t.b->Filmframeanzahl = n;
    t.b->Filmtyp = FourCC("GIFf");
    t.b->Framegeaendert = true;
    Filmorderinvertieren(t.b, true);
    // Fetched again through the handle, because a block may move during the call and leave the old
    // pointer stale.
    f = reinterpret_cast<Filmframeeintrag*>(*t.b->Filmframes);
    for (SInt32 i = 0; i < n; ++i) EXPECT_EQ(f[i].Frametransparenzindex, n - 1 - i);
    // The changed frame (the current one, 0) was stored before the order
    // turned: it is now last, with the image's pixels as its picture.
    ASSERT_NE(f[n - 1].Framegworld, nullptr);
    EXPECT_EQ(Rohbytes(f[n - 1].Framegworld), Rohbytes(t.b->Bildgworld));
    EXPECT_EQ(t.b->Filmaktuellesframe, 0) << "the first frame is shown";
    EXPECT_TRUE(t.b->Bildveraendert);
    // The picture stored for the frame is freed here, as Testbild releases only the list.
    PrvDisposeGWorld(&f[n - 1].Framegworld);

    // A count the list cannot hold is left alone.
    t.b->Filmframeanzahl = 9;
    Filmorderinvertieren(t.b, true);
    f = reinterpret_cast<Filmframeeintrag*>(*t.b->Filmframes);
    // The list has room for 5 entries, not 9. Had the call turned those five again, the first
    // would be 0 instead of 4.
    EXPECT_EQ(f[0].Frametransparenzindex, n - 1);
}

TEST(MirrorInvert, SlicesMirrorTopToBottom) {
    Rect s{2, 1, 5, 4};  // top, left, bottom, right
    // For an image 10 high the new top is 10 - 5 = 5 and the new bottom 10 - 2 = 8: each edge
    // comes from the opposite one, so top stays above bottom.
    pv::processing::Slicesspiegeln(&s, 1, 10);
    EXPECT_EQ(s.top, 5);
    EXPECT_EQ(s.bottom, 8);
    EXPECT_EQ(s.left, 1);
    EXPECT_EQ(s.right, 4);

    // The image mirrored top to bottom takes its slices along; mirrored
    // left to right they stay.
    Testbild t(6, 10, 8);
    t.b->Slices = NewHandleClear(Size(2 * sizeof(Sliceeintrag)));
    ASSERT_NE(t.b->Slices, nullptr);
    t.b->Sliceanzahl = 2;
    auto* e = reinterpret_cast<Sliceeintrag*>(*t.b->Slices);
    e[0].rechteck = Rect{0, 0, 3, 6};
    e[1].rechteck = Rect{3, 2, 10, 5};
    Spiegelnanderxachse(t.b, false, 0, false);
    e = reinterpret_cast<Sliceeintrag*>(*t.b->Slices);
    // The slices keep their places in the list: rows 0 to 3 become 7 to 10, and rows 3 to 10
    // become 0 to 7.
    EXPECT_EQ((std::vector<int>{e[0].rechteck.top, e[0].rechteck.bottom, e[1].rechteck.top, e[1].rechteck.bottom}),
              (std::vector<int>{7, 10, 0, 7}));
    Spiegelnanderyachse(t.b, false, 0, false);
    e = reinterpret_cast<Sliceeintrag*>(*t.b->Slices);
    // The second slice gives the proof: mirrored in the width of 6, its columns 2 to 5 would be 1
    // to 4, while the first spans the full width and would look the same either way.
    EXPECT_EQ((std::vector<int>{e[0].rechteck.left, e[0].rechteck.right, e[1].rechteck.left, e[1].rechteck.right}),
              (std::vector<int>{0, 6, 2, 5}));
    DisposeHandle(t.b->Slices);
    // Cleared so that the record no longer refers to the freed list when Testbild's destructor
    // disposes of it.
    t.b->Slices = nullptr;
    t.b->Sliceanzahl = 0;
}

}  // namespace
