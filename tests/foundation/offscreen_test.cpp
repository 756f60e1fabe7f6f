/*
 * Exercises the save stack for the current graphics port and the helpers that create, fill, invert
 * and copy offscreen buffers, by comparing pixel bytes, ports, lock states and captured debug
 * output. The fixture switches on a global console setting, so refusals on the stack can be read
 * back from stderr. Buffers are made through one small factory and read through raw byte pointers,
 * with rows addressed by the buffer's own row length. The tests share the stack depth counter and
 * the current port, so saves and restores have to balance within each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "foundation/Offscreen.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"

namespace {

// Turns the verbose console on for the test so that debug lines show.
class Offscreen : public testing::Test {
protected:
    // The setting lives in a global record that outlasts the test, so the old value is kept here
    // and put back in TearDown.
    void SetUp() override {
        saved_ = G_origingParameterPtr->Miscverboseconsole;
        G_origingParameterPtr->Miscverboseconsole = 1;
    }
    void TearDown() override { G_origingParameterPtr->Miscverboseconsole = saved_; }

private:
    SInt32 saved_ = 0;
};

// The expectation is not fatal: after a failed creation the caller still gets the pointer as it
// stands. The caller owns the buffer and has to dispose of it.
GWorldPtr Make(SInt32 w, SInt32 h, SInt16 depth) {
    GWorldPtr gw = nullptr;
    EXPECT_EQ(PrvNewGWorld(&gw, w, h, depth, nullptr), noErr);
    return gw;
}

const UInt8* Bytes(GWorldPtr gw) { return reinterpret_cast<const UInt8*>(GetPixBaseAddr(GetGWorldPixMap(gw))); }
UInt8* MutableBytes(GWorldPtr gw) { return reinterpret_cast<UInt8*>(GetPixBaseAddr(GetGWorldPixMap(gw))); }

// Five worlds fill the five levels; the sixth is needed as the current port when the refused save
// is tried.
TEST_F(Offscreen, FiveSavesAndRestoresComeBackInReverse) {
    std::vector<GWorldPtr> worlds;
    for (int i = 0; i < 6; ++i) worlds.push_back(Make(2, 2, 8));
    CGrafPtr startPort;
    GDHandle startDevice;
    GetGWorld(&startPort, &startDevice);
    ASSERT_EQ(G_rettenanz, 0);

    testing::internal::CaptureStderr();
    for (int i = 0; i < 5; ++i) {
        // Saving comes before switching, so level 0 holds the start port and level i holds
        // worlds[i - 1].
        GWorldRetten();
        SetGWorld(worlds[i], nullptr);
    }
    EXPECT_EQ(G_rettenanz, 5);
    for (int i = 4; i >= 0; --i) {
        CGrafPtr port;
        GetGWorld(&port, nullptr);
        // The port is checked before the restore, because worlds[i] is current until level i is
        // taken back.
        EXPECT_EQ(port, worlds[i]);
        GWorldRestaurieren();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no debug line";
    CGrafPtr port;
    GDHandle device;
    GetGWorld(&port, &device);
    EXPECT_EQ(port, startPort);
    EXPECT_EQ(device, startDevice);
    EXPECT_EQ(G_rettenanz, 0);

    // A sixth save is refused; the five saved levels stay as they were.
    for (int i = 0; i < 5; ++i) {
        // Here the switch comes first, so level i holds worlds[i] itself and the loop further down
        // checks after each restore instead.
        SetGWorld(worlds[i], nullptr);
        GWorldRetten();
    }
    // A port found on no level is made current, so a refused save that overwrote the top level
    // would show up as worlds[5] in the first restore.
    SetGWorld(worlds[5], nullptr);
    testing::internal::CaptureStderr();
    GWorldRetten();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Pixvane: GWorldRetten > 4\n");
    EXPECT_EQ(G_rettenanz, 5);
    for (int i = 4; i >= 0; --i) {
        GWorldRestaurieren();
        GetGWorld(&port, nullptr);
        EXPECT_EQ(port, worlds[i]);
    }
    // A restore without a save keeps the current port.
    testing::internal::CaptureStderr();
    GWorldRestaurieren();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Pixvane: GWorldRestaurieren < 0\n");
    GetGWorld(&port, nullptr);
    EXPECT_EQ(port, worlds[0]);
    // The refused restore must not take the depth to -1, or the next save would start from a wrong
    // level.
    EXPECT_EQ(G_rettenanz, 0);

    // The current port is still worlds[0], which is disposed of next, so the start port has to be
    // set first.
    SetGWorld(startPort, startDevice);
    for (GWorldPtr& gw : worlds) PrvDisposeGWorld(&gw);
}

TEST_F(Offscreen, EachThreadHasItsOwnStack) {
    // Two saves here make this thread's depth 2, distinct from the 0 and 1 expected in the other
    // thread.
    GWorldRetten();
    GWorldRetten();
    SInt32 otherDepthAtStart = -1, otherDepthAfter = -1;
    std::thread other([&] {
        otherDepthAtStart = G_rettenanz;
        GWorldRetten();
        otherDepthAfter = G_rettenanz;
        GWorldRestaurieren();
    });
    // The depths are plain variables written by the other thread; joining first makes them valid
    // to read.
    other.join();
    EXPECT_EQ(otherDepthAtStart, 0);
    EXPECT_EQ(otherDepthAfter, 1);
    EXPECT_EQ(G_rettenanz, 2);
    GWorldRestaurieren();
    GWorldRestaurieren();
}

TEST_F(Offscreen, FillsOf32BitBuffersWriteThePixelBytes) {
    GWorldPtr gw = Make(3, 2, 32);
    PrvEraseWhiteGWorld(gw);
    EXPECT_FALSE(PrvIsGWorldLocked(gw));
    const SInt32 rb = PrvGetRowBytes(gw);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const UInt8* p = Bytes(gw) + y * rb + 4 * x;
            // Byte 0 of a 32-bit pixel is not a colour channel and stays 0 even in white.
            EXPECT_EQ(p[0], 0);
            EXPECT_EQ(p[1], 255);
            EXPECT_EQ(p[2], 255);
            EXPECT_EQ(p[3], 255);
        }
    PrvLockGWorld(gw);
    Prvpaintblackgworld(gw);
    EXPECT_TRUE(PrvIsGWorldLocked(gw)) << "a caller's lock stays";
    PrvUnlockGWorld(gw);
    for (Size i = 0; i < PrvGetGWorldByteCount(gw); ++i) ASSERT_EQ(Bytes(gw)[i], 0);
    PrvDisposeGWorld(&gw);
}

TEST_F(Offscreen, FillsOfIndexedBuffersGoThroughTheColourTable) {
    // The standard 8-bit table has white at index 0 and black at 255.
    GWorldPtr gw = Make(5, 3, 8);
    // 0x55 is neither 0 nor 255, so both fills have to write every visible pixel to pass.
    std::memset(MutableBytes(gw), 0x55, std::size_t(PrvGetGWorldByteCount(gw)));
    CGrafPtr before;
    GetGWorld(&before, nullptr);
    PrvEraseWhiteGWorld(gw);
    CGrafPtr after;
    GetGWorld(&after, nullptr);
    EXPECT_EQ(after, before) << "the port is restored";
    const SInt32 rb = PrvGetRowBytes(gw);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(Bytes(gw)[y * rb + x], 0);
    Prvpaintblackgworld(gw);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(Bytes(gw)[y * rb + x], 255);
    PrvDisposeGWorld(&gw);
}

TEST_F(Offscreen, InvertingAnIndexedBufferLeavesTheRowPadding) {
    GWorldPtr gw = Make(5, 2, 8);  // rows of 8 bytes
    const SInt32 rb = PrvGetRowBytes(gw);
    ASSERT_EQ(rb, 8);
    UInt8* p = MutableBytes(gw);
    // Gives 1, 17, 33 up to 241, a different value for each of the 16 bytes, so a misplaced write
    // is noticed.
    for (int i = 0; i < 16; ++i) p[i] = UInt8(i * 16 + 1);
    Invertgworld(gw);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x) {
            const UInt8 original = UInt8((y * 8 + x) * 16 + 1);
            // Columns 5 to 7 are padding. In row 1, column 4 holds 193 and becomes 62, while
            // column 5 keeps 209.
            EXPECT_EQ(p[y * 8 + x], x < 5 ? UInt8(~original) : original) << x << "," << y;
        }
    EXPECT_FALSE(PrvIsGWorldLocked(gw));
    Invertgworld(nullptr);
    PrvDisposeGWorld(&gw);

    // Other depths invert through the toolbox: white becomes black.
    GWorldPtr deep = Make(2, 2, 32);
    PrvEraseWhiteGWorld(deep);
    Invertgworld(deep);
    const UInt8* q = Bytes(deep);
    EXPECT_EQ(q[1], 0);
    EXPECT_EQ(q[2], 0);
    EXPECT_EQ(q[3], 0);
    PrvDisposeGWorld(&deep);
}

TEST_F(Offscreen, CloneCopiesTheShorterRowLength) {
    // A source whose rows are 16 bytes apart; the clone gets rows of 8 bytes.
    std::vector<UInt8> memory(16 * 3);
    for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = UInt8(i + 1);
    // The order is top, left, bottom, right: 3 rows of 5 pixels.
    const Rect bounds{0, 0, 3, 5};
    GWorldPtr src = nullptr;
    // The world works on the vector's memory, which therefore has to outlive it.
    ASSERT_EQ(NewGWorldFromPtr(&src, 8, &bounds, nullptr, nullptr, 0, reinterpret_cast<Ptr>(memory.data()), 16),
              noErr);
    GWorldPtr copy = Clonegworld(src, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(PrvGetPixelDepth(copy), 8);
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(copy, &w, &h);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    ASSERT_EQ(PrvGetRowBytes(copy), 8);
    // Row 1 is read at offset 16 in the source but 8 in the clone, and both hold 17 to 24. The 8
    // bytes compared include three of padding.
    for (int y = 0; y < 3; ++y) EXPECT_EQ(std::memcmp(Bytes(copy) + y * 8, memory.data() + y * 16, 8), 0) << y;
    EXPECT_FALSE(PrvIsGWorldLocked(src));
    EXPECT_FALSE(PrvIsGWorldLocked(copy));
    PrvDisposeGWorld(&copy);
    DisposeGWorld(src);
    EXPECT_EQ(Clonegworld(nullptr, nullptr), nullptr);
}

TEST_F(Offscreen, CreationHelpers) {
    RGBColor palette[256] = {};
    palette[0] = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    GWorldPtr gw = nullptr;
    CTabHandle ctab = nullptr;
    ASSERT_EQ(Prvnewgworldandctab(&gw, 7, 3, 4, palette, &ctab), noErr);
    EXPECT_EQ(PrvGetPixelDepth(gw), 4);
    // ctSize is the number of entries less one: 16 colours at 4 bits give 15.
    EXPECT_EQ((*ctab)->ctSize, 15);
    PrvDisposeGWorld(&gw);
    PrvDisposeCTab(&ctab);

    // A failure of the buffer leaves the table for the caller.
    pv::memory::InjectAllocationFailureAfter(1);
    // The table is made before the buffer, so the failure strikes once the table exists.
    EXPECT_EQ(Prvnewgworldandctab(&gw, 7, 3, 4, palette, &ctab), memFullErr);
    pv::memory::ClearFailureInjection();
    EXPECT_EQ(gw, nullptr);
    EXPECT_NE(ctab, nullptr);
    PrvDisposeCTab(&ctab);
}

TEST_F(Offscreen, CreationFromADataHandle) {
    // Two rows of two packed RGB pixels.
    const UInt8 rgb[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    Handle data = nullptr;
    ASSERT_EQ(PtrToHand(rgb, &data, 12), noErr);
    GWorldPtr gw = nullptr;
    CTabHandle ctab = nullptr;
    EXPECT_EQ(Prvnewgworldctabfromdatahdl(&gw, &ctab, 2, 2, 24, nullptr, &data, 6), noErr);
    EXPECT_EQ(data, nullptr) << "the data handle is disposed of";
    ASSERT_NE(gw, nullptr);
    EXPECT_EQ(PrvGetPixelDepth(gw), 32);
    const UInt8* p = Bytes(gw) + PrvGetRowBytes(gw);
    // Second pixel of the second row: red is source byte 6 + 3, value 10, and blue is source byte
    // 11, value 12. The 24-bit source has been widened to four bytes a pixel.
    EXPECT_EQ(p[5], 10);
    EXPECT_EQ(p[7], 12);
    PrvDisposeGWorld(&gw);
    PrvDisposeCTab(&ctab);

    // A handle shorter than its rows is refused, reported once, and kept.
    ASSERT_EQ(PtrToHand(rgb, &data, 11), noErr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Prvnewgworldctabfromdatahdl(&gw, &ctab, 2, 2, 24, nullptr, &data, 6), paramErr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(gw, nullptr);
    EXPECT_EQ(ctab, nullptr);
    EXPECT_NE(err.find("[PV] Error: -50 at file: \n"), std::string::npos) << err;
    // The error is named in words, with its number, in one alert.
    EXPECT_NE(err.find("An error occurred: \"A size or value is out of the range that can be handled: choose smaller "
                       "values and try again (-50)\"."),
              std::string::npos)
        << err;
    std::size_t alerts = 0;
    for (std::size_t p = err.find("[PV] Alert"); p != std::string::npos; p = err.find("[PV] Alert", p + 1)) ++alerts;
    EXPECT_EQ(alerts, 1u) << err;
    // After a refusal the handle still belongs to the caller.
    DisposeHandle(data);
}

TEST_F(Offscreen, BlackAndWhitePaletteCorrection) {
    const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF}, red{0xFFFF, 0, 0}, green{0, 0xFFFF, 0};
    struct Case {
        SInt16 depth;
        RGBColor in0, in1;
        bool swapped;
        RGBColor out0, out1;
    };
    // Only the exact pair black, white at depth 1 counts as swapped. A lone white or black in
    // entry 0 gets its partner in entry 1, yet the result is false although the palette changed.
    // Other colours and other depths pass through untouched.
    const Case cases[] = {
        {1, black, white, true, white, black},
        {1, white, black, false, white, black},
        {1, white, red, false, white, black},  // entry 1 becomes the opposite of entry 0
        {1, black, red, false, black, white},
        {1, red, green, false, red, green},
        {8, black, white, false, black, white},
    };
    for (const Case& c : cases) {
        RGBColor pal[2] = {c.in0, c.in1};
        EXPECT_EQ(Bwpalettetestenundkorrigieren(c.depth, pal), c.swapped);
        // Red and green suffice, since the four colours used already differ in these two channels.
        EXPECT_EQ(pal[0].red, c.out0.red);
        EXPECT_EQ(pal[0].green, c.out0.green);
        EXPECT_EQ(pal[1].red, c.out1.red);
        EXPECT_EQ(pal[1].green, c.out1.green);
    }
}

}  // namespace
