/*
 * Checks offscreen buffers and colour tables: their geometry, memory layout, failure paths, lock
 * state, mask conversions and the rows a decoder still has to deliver. Tests that look at pixels
 * lock a buffer, take its base address, step through it by its row bytes, and unlock it before
 * disposing of it. Lock misuse shows up as lines on stderr, so those tests capture the stream and
 * compare the text. Failures are provoked through injection hooks that stay set until switched
 * off, so they are cleared straight after the call under test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "platform/memory/MacMemory.h"

namespace {

// Number of times `needle` occurs in `text`.
int Count(const std::string& text, const std::string& needle) {
    int n = 0;
    // The search resumes behind the whole match, so overlapping matches count once: "aa" occurs
    // once in "aaa". `needle` must not be empty, or the position would not advance.
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
    return n;
}

// The captured output is compared whole, so these strings include the prefix and the newline. The
// message for a needless unlock also names PrvLockGWorld.
const std::string kAlreadyLocked = "[PV] PrvLockGWorld: GWorld is already locked!\n";
const std::string kLockFailed = "[PV] PrvLockGWorld: LockPixels failed!\n";
const std::string kAlreadyUnlocked = "[PV] PrvLockGWorld: GWorld is already unlocked!\n";
const std::string kNotLocked = "[PV] PrvGetBaseAddr: GWorld is not locked!\n";

// A buffer that is disposed of at the end of the test.
struct Buffer {
    GWorldPtr gw = nullptr;
    // A constructor cannot use the ASSERT macros, which return from the function. After a failure
    // `gw` stays null, so tests check it before use, and the destructor may still run because
    // disposing of a null variable is accepted.
    Buffer(SInt32 w, SInt32 h, SInt16 depth) { EXPECT_EQ(PrvNewGWorld(&gw, w, h, depth, nullptr), noErr); }
    ~Buffer() { PrvDisposeGWorld(&gw); }
};

TEST(PrvGWorld, BoundsPlaceEachAxisOnItsOwn) {
    struct Case {
        SInt32 width, height;
        Rect bounds;  // top, left, bottom, right
    };
    // Coordinates are 16-bit. Up to 32000 an axis starts at 0; beyond that its far edge stays at
    // 32000 and the near edge moves below zero: 40000 gives 32000 - 40000 = -8000. The limit is
    // 64768, where the near edge reaches -32768.
    const Case cases[] = {
        {1, 1, {0, 0, 1, 1}},
        {31999, 1, {0, 0, 1, 31999}},
        {32000, 1, {0, 0, 1, 32000}},
        {40000, 1, {0, -8000, 1, 32000}},
        {1, 40000, {-8000, 0, 32000, 1}},
        {1, 32000, {0, 0, 32000, 1}},
        {64768, 1, {0, -32768, 1, 32000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // One bit per pixel keeps the extreme sizes cheap: 64768 pixels take 8096 bytes.
        Buffer b(c.width, c.height, 1);
        ASSERT_NE(b.gw, nullptr);
        Rect r;
        PrvGetGWorldBounds(b.gw, &r);
        EXPECT_EQ(r.top, c.bounds.top);
        EXPECT_EQ(r.left, c.bounds.left);
        EXPECT_EQ(r.bottom, c.bounds.bottom);
        EXPECT_EQ(r.right, c.bounds.right);
        SInt32 w = 0, h = 0;
        PrvGetGWorldSize(b.gw, &w, &h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(PrvGetGWorldByteCount(b.gw), Size(c.height) * PrvGetRowBytes(b.gw));
    }
}

TEST(PrvGWorld, RefusesSizesTheBoundsCannotPlace) {
    struct Case {
        SInt32 width, height;
        SInt16 depth;
        SInt32 status;
    };
    // 64769 would need a near edge of -32769, one less than 16 bits can hold. The other cases are
    // zero and negative sizes and a depth of 3.
    const Case cases[] = {
        {64769, 1, 1, paramErr}, {1, 64769, 1, paramErr}, {0, 10, 8, paramErr},
        {10, 0, 8, paramErr},    {-5, 10, 8, paramErr},   {10, 10, 3, paramErr},
    };
    for (const Case& c : cases) {
        GWorldPtr gw = nullptr;
        EXPECT_EQ(PrvNewGWorld(&gw, c.width, c.height, c.depth, nullptr), c.status) << c.width << "x" << c.height;
        EXPECT_EQ(gw, nullptr);
    }
}

TEST(PrvGWorld, MemoryFailureReturnsTheStatusAndLeavesNil) {
    GWorldPtr gw = nullptr;
    // The argument is the number of allocations that still succeed, so 0 makes the very next one
    // fail.
    pv::memory::InjectAllocationFailureAfter(0);
    const SInt32 err = PrvNewGWorld(&gw, 100, 100, 32, nullptr);
    pv::memory::ClearFailureInjection();
    EXPECT_EQ(err, memFullErr);
    EXPECT_EQ(gw, nullptr);
}

TEST(PrvGWorld, EveryDepthGivesItsRowLayout) {
    struct Case {
        SInt16 depth;
        SInt32 rowBytes;  // for a width of 13 pixels
    };
    // Rows are rounded up to a multiple of 4 bytes. 13 pixels at 4 bits are 52 bits, or 7 bytes,
    // stored as 8; at 16 bits they are 26 bytes, stored as 28.
    const Case cases[] = {{1, 4}, {2, 4}, {4, 8}, {8, 16}, {16, 28}, {32, 52}};
    for (const Case& c : cases) {
        Buffer b(13, 3, c.depth);
        ASSERT_NE(b.gw, nullptr) << c.depth;
        EXPECT_EQ(PrvGetPixelDepth(b.gw), c.depth);
        EXPECT_EQ(PrvGetRowBytes(b.gw), c.rowBytes) << c.depth;
        EXPECT_EQ(PrvGetGWorldByteCount(b.gw), 3 * c.rowBytes);
    }
}

TEST(PrvGWorld, NilBufferAccessorsAnswerEmpty) {
    EXPECT_EQ(PrvGetPixelDepth(nullptr), 0);
    EXPECT_EQ(PrvGetGWorldByteCount(nullptr), 0);
    // Non-zero starting values show that the call really writes zeros and does not just leave the
    // variables alone.
    SInt32 w = 7, h = 7;
    PrvGetGWorldSize(nullptr, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    Rect r{1, 2, 3, 4};
    PrvGetGWorldBounds(nullptr, &r);
    // The OR is 0 only if all four edges are 0.
    EXPECT_EQ(r.top | r.left | r.bottom | r.right, 0);
    testing::internal::CaptureStderr();
    PrvLockGWorld(nullptr);
    PrvUnlockGWorld(nullptr);
    // A null buffer is ignored silently, unlike a lock or unlock that does not fit the state of a
    // real one.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(PrvGWorld, ColourTablesFollowTheDepth) {
    std::vector<RGBColor> palette(256);
    // Each channel follows its own formula, so swapped channels would show. Multiplying by 257
    // repeats a byte in both halves: 255 becomes 0xFFFF.
    for (int i = 0; i < 256; ++i) palette[i] = RGBColor{UInt16(i * 257), UInt16(0x1000 + i), UInt16(0xFFFF - i)};
    struct Case {
        SInt16 depth;
        Size bytes;
        short size;
        SInt32 seed;  // 0: a fresh seed from the toolbox
    };
    // A table takes 8 bytes plus 8 per colour, and ctSize is the last index, not the count: depth
    // 4 has 16 colours, so 8 + 16 * 8 = 136 bytes and a size of 15. Depths 16 and 32 have no
    // entries, hence -1, and carry fixed seeds.
    const Case cases[] = {{1, 24, 1, 0},    {2, 40, 3, 0},     {4, 136, 15, 0},
                          {8, 2056, 255, 0}, {16, 8, -1, 15}, {32, 8, -1, 24}};
    SInt32 lastSeed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        CTabHandle ctab = nullptr;
        ASSERT_EQ(PrvNewCTab(palette.data(), &ctab, c.depth), noErr);
        ASSERT_NE(ctab, nullptr);
        EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(ctab)), c.bytes);
        // `t` refers to memory inside the handle and must not be used once the table is disposed
        // of.
        const ColorTable& t = **ctab;
        EXPECT_EQ(t.ctSize, c.size);
        EXPECT_EQ(t.ctFlags, 0);
        if (c.seed) {
            EXPECT_EQ(t.ctSeed, c.seed);
        } else {
            // Starting from 0, this asks for a non-zero first seed and then for one that differs
            // from the table before.
            EXPECT_NE(t.ctSeed, lastSeed);
            lastSeed = t.ctSeed;
        }
        const ColorSpec* specs = &t.ctTable[0];
        // The bound is inclusive because ctSize is an index; at -1 the loop does not run.
        for (int i = 0; i <= c.size; ++i) {
            EXPECT_EQ(specs[i].value, i);
            EXPECT_EQ(specs[i].rgb.red, palette[i].red);
            EXPECT_EQ(specs[i].rgb.green, palette[i].green);
            EXPECT_EQ(specs[i].rgb.blue, palette[i].blue);
        }
        PrvDisposeCTab(&ctab);
        EXPECT_EQ(ctab, nullptr);
    }
}

TEST(PrvGWorld, ColourTableFailureLeavesNil) {
    RGBColor palette[2] = {};
    // The bogus non-null value is not dereferenced here; it makes sure that null afterwards was
    // written by the failing call.
    CTabHandle ctab = reinterpret_cast<CTabHandle>(1);
    pv::memory::InjectAllocationFailureAfter(0);
    EXPECT_EQ(PrvNewCTab(palette, &ctab, 1), memFullErr);
    pv::memory::ClearFailureInjection();
    EXPECT_EQ(ctab, nullptr);
}

TEST(PrvGWorld, DisposingTwiceThroughTheVariableDisposesOnce) {
    GWorldPtr gw = nullptr;
    ASSERT_EQ(PrvNewGWorld(&gw, 4, 4, 8, nullptr), noErr);
    EXPECT_EQ(PrvDisposeGWorld(&gw), noErr);
    EXPECT_EQ(gw, nullptr);
    // The first call set the variable to null, which the second accepts as nothing to do. A
    // separate copy of the pointer would not get this protection.
    EXPECT_EQ(PrvDisposeGWorld(&gw), noErr);
    EXPECT_EQ(gw, nullptr);

    CTabHandle ctab = nullptr;
    // No palette is needed at 32 bits, where the table has no entries.
    ASSERT_EQ(PrvNewCTab(nullptr, &ctab, 32), noErr);
    EXPECT_EQ(PrvDisposeCTab(&ctab), noErr);
    EXPECT_EQ(PrvDisposeCTab(&ctab), noErr);
    EXPECT_EQ(ctab, nullptr);
}

TEST(PrvGWorld, FromDataAtDepth24GivesA32BitBuffer) {
    // Two rows of three pixels, 10 bytes apart (one byte of padding).
    const UInt8 src[20] = {10, 11, 12, 20, 21, 22, 30, 31, 32, 99, 40, 41, 42, 50, 51, 52, 60, 61, 62, 99};
    GWorldPtr gw = nullptr;
    CTabHandle ctab = nullptr;
    ASSERT_EQ(PrvNewGWorldFromData(&gw, &ctab, 3, 2, 24, nullptr, src, 10), noErr);
    ASSERT_NE(gw, nullptr);
    ASSERT_NE(ctab, nullptr);
    EXPECT_EQ(PrvGetPixelDepth(gw), 32);
    EXPECT_EQ((*ctab)->ctSeed, 24);
    EXPECT_EQ((*ctab)->ctSize, -1);
    // The buffer comes back unlocked, so it has to be locked before its address is asked for.
    EXPECT_FALSE(PrvIsGWorldLocked(gw));
    PrvLockGWorld(gw);
    const auto* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
    const SInt32 rb = PrvGetRowBytes(gw);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // A destination pixel is 4 bytes with the alpha byte first, while a source pixel is 3.
            const UInt8* px = p + y * rb + 4 * x;
            // The source's first components run 10, 20 up to 60: y = 1, x = 2 gives 10 * (3 + 2 +
            // 1) = 60. A copy that ignored the 10-byte source stride would pick up a 99.
            const UInt8 base = UInt8(10 * (3 * y + x + 1));
            EXPECT_EQ(px[0], 0) << "alpha stays as the buffer came";
            EXPECT_EQ(px[1], base);
            EXPECT_EQ(px[2], base + 1);
            EXPECT_EQ(px[3], base + 2);
        }
    PrvUnlockGWorld(gw);
    PrvDisposeGWorld(&gw);
    PrvDisposeCTab(&ctab);
}

TEST(PrvGWorld, FromDataCopiesIndexedRowsWithThePalette) {
    RGBColor palette[256] = {};
    palette[1] = RGBColor{0xFFFF, 0, 0};
    // Width 5 at 8 bits: the buffer's rows are 8 bytes, the source's 5.
    const UInt8 src[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    GWorldPtr gw = nullptr;
    CTabHandle ctab = nullptr;
    ASSERT_EQ(PrvNewGWorldFromData(&gw, &ctab, 5, 2, 8, palette, src, 5), noErr);
    EXPECT_EQ((*ctab)->ctSize, 255);
    EXPECT_EQ((*ctab)->ctTable[1].rgb.red, 0xFFFF);
    PrvLockGWorld(gw);
    const auto* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
    EXPECT_EQ(std::memcmp(p, src, 5), 0);
    // The second row begins 8 bytes into the buffer but 5 into the source, so one block copy would
    // misplace it. Only 5 bytes are compared because the padding is not part of the image.
    EXPECT_EQ(std::memcmp(p + PrvGetRowBytes(gw), src + 5, 5), 0);
    PrvUnlockGWorld(gw);
    PrvDisposeGWorld(&gw);
    PrvDisposeCTab(&ctab);
}

TEST(PrvGWorld, FromDataFailureClearsBothVariables) {
    const UInt8 src[4] = {};
    GWorldPtr gw = nullptr;
    CTabHandle ctab = nullptr;
    EXPECT_EQ(PrvNewGWorldFromData(&gw, &ctab, 0, 1, 8, nullptr, src, 4), paramErr);  // no palette at 8 bits
    // 70000 is above the 64768 pixels that the bounds can place.
    EXPECT_EQ(PrvNewGWorldFromData(&gw, &ctab, 70000, 1, 32, nullptr, src, 4), paramErr);
    EXPECT_EQ(gw, nullptr);
    EXPECT_EQ(ctab, nullptr);
    pv::memory::InjectAllocationFailureAfter(1);  // the table is made, the buffer is not
    EXPECT_EQ(PrvNewGWorldFromData(&gw, &ctab, 1, 1, 32, nullptr, src, 4), memFullErr);
    pv::memory::ClearFailureInjection();
    EXPECT_EQ(gw, nullptr);
    // The table had already been made when the buffer failed, so the call has to take it back and
    // not hand over half a result.
    EXPECT_EQ(ctab, nullptr);
}

// Each misuse of the lock contract writes its line once and carries on.
TEST(PrvGWorld, LockMisuseWritesOneLinePerCase) {
    Buffer b(8, 2, 8);
    ASSERT_NE(b.gw, nullptr);

    testing::internal::CaptureStderr();
    PrvLockGWorld(b.gw);
    // The lock is a state, not a count: the second lock only writes its line, and one unlock is
    // enough to undo both.
    PrvLockGWorld(b.gw);
    EXPECT_TRUE(PrvIsGWorldLocked(b.gw));
    PrvUnlockGWorld(b.gw);
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, kAlreadyLocked) << "lock, lock, unlock";
    EXPECT_FALSE(PrvIsGWorldLocked(b.gw)) << "the single unlock unlocks";

    testing::internal::CaptureStderr();
    PrvUnlockGWorld(b.gw);
    out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, kAlreadyUnlocked);
    EXPECT_FALSE(PrvIsGWorldLocked(b.gw));

    PrvLockGWorld(b.gw);
    // The address under a proper lock is kept for comparison with the one returned after
    // unlocking.
    Ptr lockedAddr = PrvGetBaseAddr(b.gw);
    PrvUnlockGWorld(b.gw);
    testing::internal::CaptureStderr();
    Ptr unlockedAddr = PrvGetBaseAddr(b.gw);
    out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, kNotLocked);
    EXPECT_EQ(unlockedAddr, lockedAddr) << "the address is returned all the same";

    testing::internal::CaptureStderr();
    pv::qd::InjectLockFailure(true);
    PrvLockGWorld(b.gw);
    pv::qd::InjectLockFailure(false);
    out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, kLockFailed);
    EXPECT_FALSE(PrvIsGWorldLocked(b.gw)) << "a refused lock leaves the buffer unlocked";
    EXPECT_EQ(Count(out, "[PV]"), 1);
}

TEST(PrvGWorld, InvertBytesComplementsAllMemoryAndKeepsTheLockState) {
    for (bool locked : {false, true}) {
        Buffer b(5, 3, 8);  // rows of 8 bytes: 3 bytes of padding each
        PrvLockGWorld(b.gw);
        auto* p = reinterpret_cast<UInt8*>(PrvGetBaseAddr(b.gw));
        const Size n = PrvGetGWorldByteCount(b.gw);
        ASSERT_EQ(n, 24);
        // Distinct values, at most 23 * 7 = 161, so a skipped or misplaced byte is noticed,
        // padding included.
        for (Size i = 0; i < n; ++i) p[i] = UInt8(i * 7);
        if (!locked) PrvUnlockGWorld(b.gw);
        testing::internal::CaptureStderr();
        PrvInvertGWorldBytes(b.gw);
        // In the locked pass a second lock would have written a line, so silence means the
        // function respects the caller's lock.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(bool(PrvIsGWorldLocked(b.gw)), locked);
        // `~` works on a promoted int, so the result is cut back to a byte: 7 becomes 0xF8.
        for (Size i = 0; i < n; ++i) ASSERT_EQ(p[i], UInt8(~UInt8(i * 7))) << i;
        if (locked) PrvUnlockGWorld(b.gw);
    }
}

TEST(PrvGWorld, MaskConversionsMapBitsAndBytes) {
    Buffer bits(10, 2, 1);
    Buffer bytes(10, 2, 8);
    PrvLockGWorld(bits.gw);
    auto* b = reinterpret_cast<UInt8*>(PrvGetBaseAddr(bits.gw));
    const SInt32 bitRow = PrvGetRowBytes(bits.gw);
    b[0] = 0xA5;           // row 0, pixels 0..7: 1 0 1 0 0 1 0 1
    b[1] = 0x40;           // pixels 8, 9: 0 1
    b[bitRow] = 0xFF;      // row 1 all set
    // Stray bits past pixel 9 must not disturb the result.
    b[bitRow + 1] = 0xFF;  // including the bits past the width
    PrvUnlockGWorld(bits.gw);

    PrvBitmapToByteMask(bits.gw, bytes.gw);
    EXPECT_FALSE(PrvIsGWorldLocked(bits.gw));
    EXPECT_FALSE(PrvIsGWorldLocked(bytes.gw));
    PrvLockGWorld(bytes.gw);
    auto* m = reinterpret_cast<UInt8*>(PrvGetBaseAddr(bytes.gw));
    const SInt32 byteRow = PrvGetRowBytes(bytes.gw);
    // The highest bit is the leftmost pixel; a set bit becomes 0 and a clear bit 255, so 0xA5
    // begins 0, 255, 0, 255.
    const UInt8 row0[10] = {0, 255, 0, 255, 255, 0, 255, 0, 255, 0};
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(m[x], row0[x]) << x;
        EXPECT_EQ(m[byteRow + x], 0) << x;
    }
    // Back: 128 and above set the bit, 127 and below clear it.
    const UInt8 levels[10] = {128, 127, 255, 0, 200, 1, 129, 126, 130, 50};
    std::memcpy(m, levels, 10);
    PrvUnlockGWorld(bytes.gw);

    testing::internal::CaptureStderr();
    PrvLockGWorld(bits.gw);  // a caller's lock: the conversion says so and unlocks
    PrvByteMaskToBitmap(bytes.gw, bits.gw);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kAlreadyLocked);
    EXPECT_FALSE(PrvIsGWorldLocked(bits.gw));
    PrvLockGWorld(bits.gw);
    EXPECT_EQ(b[0], 0xAA);
    // Only the top two bits belong to pixels 8 and 9; the rest of the byte lies past the width.
    EXPECT_EQ(b[1] & 0xC0, 0x80);
    PrvUnlockGWorld(bits.gw);
}

TEST(PrvGWorld, SetGWorldResetsPenAndColours) {
    Buffer b(4, 4, 32);
    GWorldPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    // The buffer is made current and its pen and colours are spoiled first, so the defaults seen
    // later must come from PrvSetGWorld, even though the port does not change.
    SetGWorld(b.gw, nullptr);
    PenSize(5, 5);
    PenMode(patXor);
    ForeColor(redColor);
    BackColor(blueColor);
    PrvSetGWorld(b.gw);
    GrafPtr port = nullptr;
    GetPort(&port);
    EXPECT_EQ(port, b.gw);
    PenState pen;
    GetPenState(&pen);
    EXPECT_EQ(pen.pnSize.h, 1);
    EXPECT_EQ(pen.pnSize.v, 1);
    EXPECT_EQ(pen.pnMode, patCopy);
    Pattern black;
    GetQDGlobalsBlack(&black);
    EXPECT_EQ(std::memcmp(pen.pnPat.pat, black.pat, 8), 0);
    RGBColor fg, bg;
    GetForeColor(&fg);
    GetBackColor(&bg);
    // An OR of 0 means black, and an AND of 0xFFFF means full white.
    EXPECT_EQ(fg.red | fg.green | fg.blue, 0);
    EXPECT_EQ(bg.red & bg.green & bg.blue, 0xFFFF);
    // The old port is restored before `b` goes out of scope, so the current port does not refer to
    // a disposed buffer.
    SetGWorld(savedPort, savedDevice);
}

TEST(PrvGWorld, SmallByteHelpers) {
    UInt16 c = 0x00AB;
    // The low byte is copied into the high one, which maps 0xFF to full 16-bit intensity.
    PrvWidenColorByte(&c);
    EXPECT_EQ(c, 0xABAB);
    c = 0;
    PrvWidenColorByte(&c);
    EXPECT_EQ(c, 0);
    c = 0xFF;
    PrvWidenColorByte(&c);
    EXPECT_EQ(c, 0xFFFF);
    EXPECT_EQ(PrvHighByte(0xABCD), 0xAB);
    UInt8 four[4] = {1, 2, 3, 4};
    // The swap happens in place and the same pointer is returned.
    EXPECT_EQ(PrvSwapLongBytes(four), static_cast<void*>(four));
    EXPECT_EQ(four[0], 4);
    EXPECT_EQ(four[1], 3);
    EXPECT_EQ(four[2], 2);
    EXPECT_EQ(four[3], 1);
}

}  // namespace

// Rows still to come stay with their buffer: a writer's questions reach the
// decoder, completing provides every row once and forgets it, and the
// buffer takes them along when it goes.
TEST(PrvGWorld, PendingRowsGoWithTheirBuffer) {
    // Logs both kinds of call in one list, with Consumed as negative numbers, so their order can
    // be checked too. The destructor sets the flag that reveals when the object is deleted.
    struct Rows : pv::bridges::PendingRows {
        std::vector<SInt32>* asked;
        bool* gone;
        Rows(std::vector<SInt32>* a, bool* g) : asked(a), gone(g) {}
        ~Rows() override { *gone = true; }
        void Provide(SInt32 rows) override { asked->push_back(rows); }
        void Consumed(SInt32 rows) override { asked->push_back(-rows); }
    };
    GWorldPtr gw = nullptr;
    ASSERT_EQ(PrvNewGWorld(&gw, 5, 7, 32, nullptr), noErr);
    EXPECT_EQ(pv::bridges::PendingRowsOf(gw), nullptr);

    std::vector<SInt32> asked;
    bool gone = false;
    // Ownership passes to the buffer here; the test does not delete the object itself.
    pv::bridges::SetPendingRows(gw, new Rows(&asked, &gone));
    ASSERT_NE(pv::bridges::PendingRowsOf(gw), nullptr);
    pv::bridges::PendingRowsOf(gw)->Provide(3);
    pv::bridges::PendingRowsOf(gw)->Consumed(2);
    pv::bridges::CompletePendingRows(gw);
    // Completing asks for 7, the full height, not for what remains after the 3 rows already asked
    // for.
    EXPECT_EQ(asked, (std::vector<SInt32>{3, -2, 7}));
    EXPECT_TRUE(gone);
    EXPECT_EQ(pv::bridges::PendingRowsOf(gw), nullptr);
    pv::bridges::CompletePendingRows(gw);  // nothing more to provide
    EXPECT_EQ(asked.size(), 3u);

    // Disposing of the buffer forgets its rows without providing them.
    asked.clear();
    gone = false;
    // A buffer whose earlier rows were completed can be given new ones.
    pv::bridges::SetPendingRows(gw, new Rows(&asked, &gone));
    PrvDisposeGWorld(&gw);
    EXPECT_TRUE(gone);
    EXPECT_TRUE(asked.empty());
}
