/*
 * Checks quarter turns, half turns and mirrors of images against a permutation worked out pixel by
 * pixel. A Raster holds plain pixel values; Testbild puts it into the buffers of an image record,
 * Ausfuehren runs the operation, and Auslesen reads the buffer back for comparison with Erwartet.
 * Further tests take ImageMagick or results worked out by hand as the judge, and follow the change
 * mark, the selection and the slices. Refused turns must leave the image as it was. The random
 * pixels come from generators with fixed seeds, so a failure repeats with the same data.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "platform/graphics/image_test_support.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "processing/MirrorInvert.h"
#include "processing/Rotate90.h"
#include "records/Bildrec.h"
#include "raw_pixels.h"

namespace {

// ---- Pixels of a buffer, read and written independently of the code under test.

UInt32 Lesen(const UInt8* row, int depth, int x) { return pvtest::Zeilenwert(row, depth, x); }
void Schreiben(UInt8* row, int depth, int x, UInt32 v) { pvtest::Zeilenwertsetzen(row, depth, x, v); }

// Raw pixel values without row padding, pixel (x, y) at index y * w + x. The comparison covers
// sides and depth too, so the right values in a buffer of the wrong shape still count as
// different.
struct Raster {
    int w = 0, h = 0, depth = 0;
    std::vector<UInt32> px;  // row by row
    UInt32 at(int x, int y) const { return px[std::size_t(y) * std::size_t(w) + std::size_t(x)]; }
    bool operator==(const Raster&) const = default;
};

// Size and depth come from the buffer itself and not from the image record, so a record and a
// buffer that disagree show up as a difference.
Raster Auslesen(GWorldPtr gw) {
    Raster r;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    r.w = w, r.h = h, r.depth = PrvGetPixelDepth(gw);
    // The base address is fetched under the lock, which lasts to the end of the function. Rows are
    // stepped by the buffer's own row bytes, as a row can be longer than its pixels.
    pv::bridges::GWorldLock lock(gw);
    const auto* base = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) r.px.push_back(Lesen(base + std::size_t(y) * PrvGetRowBytes(gw), r.depth, x));
    return r;
}

// The buffer must already have the raster's depth and at least its sides; nothing here checks
// that. Bits after the last pixel of a row are not touched.
void Einschreiben(GWorldPtr gw, const Raster& r) {
    pv::bridges::GWorldLock lock(gw);
    auto* base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) Schreiben(base + std::size_t(y) * PrvGetRowBytes(gw), r.depth, x, r.at(x, y));
}

Raster Zufall(int w, int h, int depth, std::mt19937& rng) {
    Raster r{w, h, depth, {}};
    // Depth 32 needs its own mask, since shifting a 32-bit 1 by 32 is undefined. Depth 4 gives 15.
    const UInt32 mask = depth == 32 ? 0xFFFFFFFFu : (1u << depth) - 1;
    for (int i = 0; i < w * h; ++i) r.px.push_back(UInt32(rng()) & mask);
    return r;
}

// The reference permutations.
enum class Op { kLinks90, kDreh180, kRechts90, kWaagrecht, kSenkrecht };

Raster Erwartet(const Raster& a, Op op) {
    const bool quer = op == Op::kLinks90 || op == Op::kRechts90;
    Raster r{quer ? a.h : a.w, quer ? a.w : a.h, a.depth, {}};
    r.px.resize(a.px.size());
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            // The mirrors change one coordinate only; the other keeps the value set here.
            int nx = x, ny = y;
            switch (op) {
                // In a 3 x 2 raster the top right pixel (2, 0) goes to x = 0, y = 3 - 1 - 2 = 0,
                // the top left corner.
                case Op::kLinks90: nx = y, ny = a.w - 1 - x; break;
                case Op::kDreh180: nx = a.w - 1 - x, ny = a.h - 1 - y; break;
                // In the same raster the top left pixel (0, 0) goes to x = 2 - 1 - 0 = 1, y = 0,
                // the top right corner.
                case Op::kRechts90: nx = a.h - 1 - y, ny = x; break;
                case Op::kWaagrecht: nx = a.w - 1 - x; break;
                case Op::kSenkrecht: ny = a.h - 1 - y; break;
            }
            // The index uses the new width r.w; with the old one, a raster that is not square
            // would be scrambled by a quarter turn.
            r.px[std::size_t(ny) * std::size_t(r.w) + std::size_t(nx)] = a.at(x, y);
        }
    return r;
}

// An image record with pixels (and optionally an alpha channel: 8 bits at 32
// bits, 1 bit below), freed at the end of the scope.
struct Testbild {
    Bildrec* b = nullptr;
    Testbild(const Raster& pixel, const Raster* alpha) {
        Initbildptr(b);
        b->Bildbreite = pixel.w;
        b->Bildhoehe = pixel.h;
        b->Bildtiefe = pixel.depth;
        // Two different resolutions make a swap visible, and offsets other than 0 make a reset
        // visible.
        b->Aufloesungx = 300;
        b->Aufloesungy = 150;
        b->Srcoffsetx = 5;
        b->Srcoffsety = 7;
        // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
        // constructor.
        EXPECT_EQ(PrvNewGWorld(&b->Bildgworld, pixel.w, pixel.h, SInt16(pixel.depth), nullptr), 0);
        Einschreiben(b->Bildgworld, pixel);
        if (alpha) {
            EXPECT_EQ(PrvNewGWorld(&b->Alphagworld, alpha->w, alpha->h, SInt16(alpha->depth), nullptr), 0);
            Einschreiben(b->Alphagworld, *alpha);
        }
    }
    // Frees the buffers the record holds at this point, not ones remembered from the constructor,
    // so a test may turn the image first. The record goes last because the buffers are reached
    // through it.
    ~Testbild() {
        PrvDisposeGWorld(&b->Bildgworld);
        PrvDisposeGWorld(&b->Alphagworld);
        PrvDisposeCTab(&b->Alphafarbtabelle);
        Disposebildptr(b);
    }
    // A copy would free the same record and buffers a second time.
    Testbild(const Testbild&) = delete;
    Testbild& operator=(const Testbild&) = delete;
};

constexpr SInt32 kBatch = 1;

bool Ausfuehren(Bildrec* b, Op op) {
    switch (op) {
        case Op::kLinks90: return Drehenum90grad(b, false, false, kBatch, false);
        // Both mirrors together send (x, y) to (w - 1 - x, h - 1 - y), which is the half turn.
        case Op::kDreh180:
            Spiegelnanderxachse(b, false, kBatch, false);
            Spiegelnanderyachse(b, false, kBatch, false);
            return true;
        case Op::kRechts90:
            // A left turn and a half turn make a right turn: (x, y) goes to (y, w - 1 - x), and
            // the mirrors make that (h - 1 - y, x).
            if (!Drehenum90grad(b, false, false, kBatch, false)) return false;
            Spiegelnanderxachse(b, false, kBatch, false);
            Spiegelnanderyachse(b, false, kBatch, false);
            return true;
        // The axis in the function's name is the line mirrored across, so the y axis swaps left
        // and right.
        case Op::kWaagrecht: Spiegelnanderyachse(b, false, kBatch, false); return true;
        case Op::kSenkrecht: Spiegelnanderxachse(b, false, kBatch, false); return true;
    }
    return false;
}

const char* Name(Op op) {
    switch (op) {
        case Op::kLinks90: return "turn left";
        case Op::kDreh180: return "180";
        case Op::kRechts90: return "turn right";
        case Op::kWaagrecht: return "mirror left-right";
        case Op::kSenkrecht: return "mirror top-bottom";
    }
    return "";
}

// Packed rows: the bits after the last pixel of a row's last byte.
bool Fuellbitsnull(GWorldPtr gw) {
    const int depth = PrvGetPixelDepth(gw);
    if (depth >= 8) return true;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    const int used = w * depth;
    // Rows that fill their last byte have no spare bits. Without this return the mask would be
    // 0xFF on the byte after the pixels.
    if (used % 8 == 0) return true;
    pv::bridges::GWorldLock lock(gw);
    const auto* base = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
    // 13 pixels at depth 4 take 52 bits: the last pixel ends in byte 6 with 4 bits used, and the
    // mask 0x0F picks the other 4.
    const UInt8 mask = UInt8(0xFF >> (used % 8));
    for (int y = 0; y < h; ++y)
        if (base[std::size_t(y) * PrvGetRowBytes(gw) + std::size_t(used / 8)] & mask) return false;
    return true;
}

// ---- Every turn and mirror is an exact permutation of the pixels (and of
// the alpha channel) at every depth, on sizes whose rows end inside a byte
// and whose sides cross the tiles of the turn.
TEST(Rotate90, TurnsAndMirrorsArePixelPermutations) {
    std::mt19937 rng(90);
    const int depths[] = {1, 2, 4, 8, 16, 32};
    // A quarter turn makes the height the new width, so both numbers matter: {1, 6} at depth 1
    // gives turned rows of 6 bits.
    const std::pair<int, int> sizes[] = {{7, 5}, {33, 3}, {1, 1}, {3, 1}, {1, 6}, {13, 9}, {70, 67}};
    const Op ops[] = {Op::kLinks90, Op::kDreh180, Op::kRechts90, Op::kWaagrecht, Op::kSenkrecht};
    for (int depth : depths)
        for (auto [w, h] : sizes)
            for (bool mitalpha : {false, true})
                for (Op op : ops) {
                    SCOPED_TRACE(std::string(Name(op)) + " depth " + std::to_string(depth) + " " + std::to_string(w) +
                                 "x" + std::to_string(h) + (mitalpha ? " with alpha" : ""));
                    Raster pixel = Zufall(w, h, depth, rng);
                    const Raster alpha = Zufall(w, h, depth == 32 ? 8 : 1, rng);
                    Testbild t(pixel, mitalpha ? &alpha : nullptr);
                    ASSERT_TRUE(Ausfuehren(t.b, op));
                    const bool dreht = op == Op::kLinks90 || op == Op::kRechts90;
                    // The channel is stored inverted in byte 0, so alpha 200 becomes 55. The
                    // source raster is changed before Erwartet runs, so these bytes are permuted
                    // along with the colours. Mirrors keep byte 0 as it was and need no such step.
                    if (depth == 32 && mitalpha && dreht)  // byte 0 carries the channel through the turn
                        for (std::size_t i = 0; i < pixel.px.size(); ++i)
                            pixel.px[i] = (pixel.px[i] & 0xFFFFFF) | UInt32(255 - alpha.px[i]) << 24;
                    const Raster want = Erwartet(pixel, op);
                    EXPECT_EQ(t.b->Bildbreite, want.w);
                    EXPECT_EQ(t.b->Bildhoehe, want.h);
                    EXPECT_EQ(Auslesen(t.b->Bildgworld), want);
                    EXPECT_TRUE(Fuellbitsnull(t.b->Bildgworld));
                    if (mitalpha) {
                        ASSERT_NE(t.b->Alphagworld, nullptr);
                        EXPECT_EQ(Auslesen(t.b->Alphagworld), Erwartet(alpha, op));
                    }
                    // A quarter turn swaps the two resolutions and sets the offsets to 0. The half
                    // turn is made of mirrors and keeps both.
                    EXPECT_EQ(t.b->Aufloesungx, dreht ? 150 : 300);
                    EXPECT_EQ(t.b->Srcoffsetx, dreht ? 0 : 5);
                    EXPECT_EQ(t.b->Srcoffsety, dreht ? 0 : 7);
                }
}

// ImageMagick as the judge of a 32-bit photograph: its clockwise turn equals
// our turn left followed by both mirrors, its -flop and -flip our mirrors,
// its counter-clockwise turn ours.
TEST(Rotate90, AgreesWithImageMagick) {
    constexpr int w = 9, h = 5;
    std::mt19937 rng(7);
    std::vector<UInt8> rgb(std::size_t(3 * w * h));
    for (UInt8& c : rgb) c = UInt8(rng());
    pvgraf::TempFolder folder;
    const std::string raw = folder.Path("in.rgb");
    pvgraf::WriteBytes(raw, rgb);
    // Byte 0 stays 0 here, as the raw file has only red, green and blue; the comparison below
    // leaves it out.
    Raster pixel{w, h, 32, {}};
    for (int i = 0; i < w * h; ++i)
        pixel.px.push_back(UInt32(rgb[3 * i]) << 16 | UInt32(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2]);

    // ImageMagick turns clockwise, so its 270 degrees are one quarter turn to the left.
    const struct {
        Op op;
        std::vector<std::string> option;
    } cases[] = {{Op::kRechts90, {"-rotate", "90"}},
                 {Op::kLinks90, {"-rotate", "270"}},
                 {Op::kDreh180, {"-rotate", "180"}},
                 {Op::kWaagrecht, {"-flop"}},
                 {Op::kSenkrecht, {"-flip"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Name(c.op));
        std::vector<std::string> args{pvgraf::kConvert, "-size", std::to_string(w) + "x" + std::to_string(h),
                                      "-depth", "8", "rgb:" + raw};
        args.insert(args.end(), c.option.begin(), c.option.end());
        args.push_back("rgb:-");
        std::vector<UInt8> want;
        ASSERT_TRUE(pvgraf::RunTool(args, want));
        ASSERT_EQ(want.size(), rgb.size());
        Testbild t(pixel, nullptr);
        ASSERT_TRUE(Ausfuehren(t.b, c.op));
        const Raster got = Auslesen(t.b->Bildgworld);
        ASSERT_EQ(std::size_t(got.w * got.h), std::size_t(w * h));
        // Both sides are stored row by row without gaps, so one running index serves the turned
        // and the unturned shape.
        for (int i = 0; i < w * h; ++i) {
            const UInt32 v = got.px[std::size_t(i)];
            EXPECT_EQ(UInt8(v >> 16), want[std::size_t(3 * i)]) << i;
            EXPECT_EQ(UInt8(v >> 8), want[std::size_t(3 * i + 1)]) << i;
            EXPECT_EQ(UInt8(v), want[std::size_t(3 * i + 2)]) << i;
        }
    }
}

TEST(Rotate90, SmallCasesByHand) {
    // 3 x 2 at 8 bits, rows (1 2 3) and (4 5 6): rows (3 6), (2 5), (1 4).
    Testbild t(Raster{3, 2, 8, {1, 2, 3, 4, 5, 6}}, nullptr);
    ASSERT_TRUE(Drehenum90grad(t.b, false, false, kBatch, false));
    EXPECT_EQ(Auslesen(t.b->Bildgworld), (Raster{2, 3, 8, {3, 6, 2, 5, 1, 4}}));

    // 1 bit, width 10 (two bytes a row): the first row of the turned buffer
    // is column 9 of the source.
    std::mt19937 rng(10);
    const Raster bits = Zufall(10, 4, 1, rng);
    Testbild e(bits, nullptr);
    ASSERT_TRUE(Drehenum90grad(e.b, false, false, kBatch, false));
    const Raster got = Auslesen(e.b->Bildgworld);
    ASSERT_EQ(got.h, 10);
    for (int y = 0; y < 4; ++y) EXPECT_EQ(got.at(y, 0), bits.at(9, y));

    // Four turns give back the pixels, the size and the resolution.
    const Raster start = Zufall(11, 6, 4, rng);
    Testbild v(start, nullptr);
    // A row of 11 pixels at 4 bits ends in the middle of a byte, and the sides swap with each
    // turn.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(Drehenum90grad(v.b, false, false, kBatch, false));
    EXPECT_EQ(Auslesen(v.b->Bildgworld), start);
    EXPECT_EQ(v.b->Aufloesungx, 300);
    EXPECT_EQ(v.b->Aufloesungy, 150);
}

// Outside the batch the turned image is marked changed; in the batch not. A
// selection that cannot be lifted stops the turn before anything changes.
TEST(Rotate90, ChangeMarkAndSelection) {
    std::mt19937 rng(12);
    const Raster pixel = Zufall(5, 3, 8, rng);
    Testbild t(pixel, nullptr);
    ASSERT_TRUE(Drehenum90grad(t.b, false, true, kBatch, true));
    EXPECT_FALSE(t.b->Bildveraendert);
    ASSERT_TRUE(Drehenum90grad(t.b, false, true, 0, true));
    EXPECT_TRUE(t.b->Bildveraendert);
    // The turn in the batch and the one outside it add up to a half turn.
    EXPECT_EQ(Auslesen(t.b->Bildgworld), Erwartet(pixel, Op::kDreh180));

    // The record now has a selection region but no buffer with selected pixels.
    t.b->Markierungsregion = NewRgn();
    SetRectRgn(t.b->Markierungsregion, 1, 1, 3, 2);
    EXPECT_FALSE(Drehenum90grad(t.b, true, true, kBatch, false));
    // Still the half turn from above: the refused call moved no pixel.
    EXPECT_EQ(Auslesen(t.b->Bildgworld), Erwartet(pixel, Op::kDreh180));
    EXPECT_EQ(t.b->Markierungsgworld, nullptr);
    // Released and cleared here, so that the record holds no freed region when the destructor of t
    // runs.
    DisposeRgn(t.b->Markierungsregion);
    t.b->Markierungsregion = nullptr;
}

// Sides outside 1 to 64,000 stop the turn with message 35 before anything
// changes; a buffer that cannot be made leaves the image as it was.
TEST(Rotate90, RefusalsLeaveTheImageAlone) {
    // The setting is global, so it is saved and put back. Switched on, it lets the message of a
    // batch run be found in the captured error output.
    const SInt32 savedVerbose = G_origingParameterPtr->Miscverboseconsole;
    G_origingParameterPtr->Miscverboseconsole = 1;
    std::mt19937 rng(35);
    // One pixel over the limit on one side, at 1 bit to keep the buffer small.
    const Raster lang = Zufall(64001, 1, 1, rng);
    Testbild t(lang, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Drehenum90grad(t.b, false, false, kBatch, false));
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("(ALRTOK): 35 "), std::string::npos) << out;
    EXPECT_EQ(t.b->Bildbreite, 64001);
    EXPECT_EQ(Auslesen(t.b->Bildgworld), lang);

    // Both outputs start with values the call has to replace, so a refusal that left them alone
    // would be noticed.
    GWorldPtr neu = reinterpret_cast<GWorldPtr>(1);
    bool abgebrochen = true;
    // The null address and 8 bytes a row could not supply 64,001 pixels of 8 bits, so the refusal
    // has to come before any pixel is read.
    EXPECT_FALSE(Gworlddrehenum90grad(neu, nullptr, 8, 64001, 1, 8, nullptr, false, abgebrochen, kBatch));
    EXPECT_EQ(neu, nullptr);
    EXPECT_FALSE(abgebrochen);
    G_origingParameterPtr->Miscverboseconsole = savedVerbose;

    const Raster klein = Zufall(5, 3, 8, rng);
    Testbild f(klein, nullptr);
    // Set only after f is built, because its buffers need memory too. The injection is cleared
    // before the checks, so the result is kept in a variable.
    pv::memory::InjectAllocationFailureAfter(0);
    const bool done = Drehenum90grad(f.b, false, false, kBatch, false);
    pv::memory::ClearFailureInjection();
    EXPECT_FALSE(done);
    EXPECT_EQ(f.b->Bildbreite, 5);
    EXPECT_EQ(Auslesen(f.b->Bildgworld), klein);
}

// The bare-buffer turn of the slideshow and the previews.
TEST(Rotate90, TurnsABareBuffer) {
    std::mt19937 rng(3);
    for (int depth : {1, 2, 4, 8, 16, 32}) {
        SCOPED_TRACE(depth);
        // Neither 13 nor 7 pixels fill whole bytes at depths 1, 2 and 4, so source and turned rows
        // both end inside a byte.
        const Raster src = Zufall(13, 7, depth, rng);
        Testbild quelle(src, nullptr);
        GWorldPtr neu = nullptr;
        bool abgebrochen = true;
        {
            // The call gets a bare address and not the buffer, so the caller must hold the lock
            // until it returns.
            pv::bridges::GWorldLock lock(quelle.b->Bildgworld);
            ASSERT_TRUE(Gworlddrehenum90grad(neu, PrvGetBaseAddr(quelle.b->Bildgworld),
                                             PrvGetRowBytes(quelle.b->Bildgworld), 13, 7, SInt16(depth), nullptr, true,
                                             abgebrochen, kBatch));
        }
        EXPECT_FALSE(abgebrochen);
        EXPECT_EQ(Auslesen(neu), Erwartet(src, Op::kLinks90));
        EXPECT_TRUE(Fuellbitsnull(neu));
        // The new buffer belongs to the caller, so each depth frees its own.
        PrvDisposeGWorld(&neu);
    }
}

TEST(Rotate90, SlicesTurnWithTheImage) {
    // A 10-wide image: the slice (top 1, left 2, bottom 4, right 5) turns to
    // (top 5, left 1, bottom 8, right 4); four turns of a square restore it.
    Rect s{1, 2, 4, 5};
    // The 10 is the width before the turn: top = 10 - 5 = 5 and bottom = 10 - 2 = 8, while the old
    // top and bottom become left and right.
    pv::processing::Slicesdrehen(&s, 1, 10);
    EXPECT_EQ(s.top, 5);
    EXPECT_EQ(s.left, 1);
    EXPECT_EQ(s.bottom, 8);
    EXPECT_EQ(s.right, 4);
    Rect q{1, 2, 4, 5};
    // The same width fits all four turns only because the image is square.
    for (int i = 0; i < 4; ++i) pv::processing::Slicesdrehen(&q, 1, 10);
    EXPECT_EQ(q.top, 1);
    EXPECT_EQ(q.right, 5);

    // Turning the image itself takes its slices along: a 10 x 6 image, one
    // turn as above, four turns back where they were.
    std::mt19937 rng(3);
    Testbild t(Zufall(10, 6, 8, rng), nullptr);
    t.b->Slices = NewHandleClear(Size(sizeof(Sliceeintrag)));
    ASSERT_NE(t.b->Slices, nullptr);
    // The count has to match the single entry the handle was made for.
    t.b->Sliceanzahl = 1;
    // Goes through the handle on every use, because its block can move or be replaced during a
    // turn and a kept reference would then point to old memory.
    auto slice = [&]() -> Rect& { return reinterpret_cast<Sliceeintrag*>(*t.b->Slices)->rechteck; };
    slice() = Rect{1, 2, 4, 5};
    ASSERT_TRUE(Drehenum90grad(t.b, false, false, kBatch, false));
    EXPECT_EQ((std::vector<int>{slice().top, slice().left, slice().bottom, slice().right}),
              (std::vector<int>{5, 1, 8, 4}));
    // The widths before these turns are 6, 10 and 6. The slice goes through (2, 5, 5, 8) and (2,
    // 2, 5, 5) back to (1, 2, 4, 5).
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Drehenum90grad(t.b, false, false, kBatch, false));
    EXPECT_EQ((std::vector<int>{slice().top, slice().left, slice().bottom, slice().right}),
              (std::vector<int>{1, 2, 4, 5}));
    // The test made this handle itself, so it frees it and clears field and count before the
    // destructor disposes of the record.
    DisposeHandle(t.b->Slices);
    t.b->Slices = nullptr;
    t.b->Sliceanzahl = 0;
}

}  // namespace
