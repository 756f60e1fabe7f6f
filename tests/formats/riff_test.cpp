// The RIFF raster reader: header checks, plain and record-stored planes, the
// bit-coded differences, damaged files, and the Sketch entry.
#include "formats/core/Riff.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/CoreReaders.h"
#include "foundation/Messages.h"
#include "records/Globals.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

#include "reader_messages.h"

namespace {

using Bytes = std::vector<UInt8>;

void Put16(Bytes& b, UInt32 v) {
    b.push_back(UInt8(v >> 8));
    b.push_back(UInt8(v));
}
void Put32(Bytes& b, UInt32 v) {
    Put16(b, v >> 16);
    Put16(b, v & 0xFFFF);
}

// A header; the plane offsets follow each other behind it unless given.
Bytes Header(UInt32 version, UInt32 height, UInt32 width, UInt32 storage, UInt32 kind, UInt32 levels, UInt32 off0 = 26,
             UInt32 off1 = 0, UInt32 off2 = 0) {
    Bytes b;
    Put32(b, version);
    Put16(b, height);
    Put16(b, width);
    Put16(b, storage);
    Put16(b, kind);
    Put16(b, levels);
    Put32(b, off0);
    Put32(b, off1);
    Put32(b, off2);
    return b;
}

// Messages are kept in G_messagestr instead of being shown.
using pvtest::Message;
using pvtest::Messages;

// One read of a file in memory (followed by zero bytes, as the open routine
// hands it over); the record is freed at the end.
struct Read {
    Bildrec* bild = nullptr;
    bool ok = false;
    Read(Bytes file, const char* name = "test.rif", OSType type = 0) {
        Initbildptr(bild);
        const SInt32 length = SInt32(file.size());
        file.resize(file.size() + 8192, 0);
        ok = Riffauspacken(bild, reinterpret_cast<Ptr>(file.data()), length, Str255(name), type, 1, nullptr);
    }
    ~Read() {
        Bildinhaltloeschen(bild);
        Disposebildptr(bild);
    }
    const UInt8* Row(SInt32 y) const {
        pv::bridges::GWorldLock lock(bild->Bildgworld);  // the pointer stays valid: buffers never move
        return reinterpret_cast<const UInt8*>(PrvGetBaseAddr(bild->Bildgworld)) +
               std::size_t(y) * std::size_t(PrvGetRowBytes(bild->Bildgworld));
    }
    std::vector<UInt8> Grey() const {
        std::vector<UInt8> v;
        for (SInt32 y = 0; y < bild->Bildhoehe; ++y)
            for (SInt32 x = 0; x < bild->Bildbreite; ++x) v.push_back(Row(y)[x]);
        return v;
    }
};

TEST(RiffReader, GreyPlaneStoredPlainly) {
    Bytes f = Header(0x10000, 2, 3, 1, 0, 256);
    for (UInt8 v : {10, 20, 30, 40, 50, 60}) f.push_back(v);
    Messages m;
    Read r(f);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.bild->Bildbreite, 3);
    EXPECT_EQ(r.bild->Bildhoehe, 2);
    EXPECT_EQ(r.bild->Bildtiefe, 8);
    EXPECT_EQ(r.bild->Formatcode, FourCC("RIFF"));
    Str255 name;
    Stringholen(206, name);
    EXPECT_EQ(r.bild->Formatname.str(), name.str());
    EXPECT_EQ(r.Grey(), (std::vector<UInt8>{10, 20, 30, 40, 50, 60}));
    // The grey ramp runs from light to dark.
    EXPECT_EQ(r.bild->Bildpalette[0].red >> 8, 254);
    EXPECT_EQ(r.bild->Bildpalette[255].red >> 8, 0);
    EXPECT_EQ(m.Text(), "");
}

TEST(RiffReader, GreyRampStopsAtTheNumberOfLevels) {
    Bytes f = Header(0x20000, 1, 1, 1, 0, 4);
    f.push_back(0);
    Read r(f);
    ASSERT_TRUE(r.ok);
    const UInt8 expected[] = {191, 127, 63, 0, 0, 0};  // (4 - 1 - i) * 255 / 4, then black
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(r.bild->Bildpalette[i].red >> 8, expected[i]) << i;
        EXPECT_EQ(r.bild->Bildpalette[i].red & 0xFF, expected[i]) << "widened to 16 bits";
    }
}

TEST(RiffReader, ColourPlanesGoToRedGreenBlue) {
    Bytes f = Header(0x11000, 1, 2, 1, 2, 0, 26, 28, 30);
    for (UInt8 v : {1, 2, 3, 4, 5, 6}) f.push_back(v);
    Read r(f, "picture", FourCC("RIFF"));  // the type alone is enough
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.bild->Bildtiefe, 32);
    const UInt8* row = r.Row(0);
    EXPECT_EQ(Bytes(row, row + 8), (Bytes{0, 1, 3, 5, 0, 2, 4, 6}));
}

// Record-stored planes: each row a record of a type, a first sample and a
// length; the values are differences that are summed down the columns and
// then along the rows.
TEST(RiffReader, RecordsOfAllThreeTypesAreSummedIntoSamples) {
    const UInt32 w = 4, h = 3;
    Bytes f = Header(0x10000, h, w, 0, 0, 256);
    // Row 0, type 1: first sample 10, then 1, 2, 3 (L = 3, odd: one pad byte).
    for (UInt8 v : {1, 10, 0, 3, 1, 2, 3, 0xEE}) f.push_back(v);
    // Row 1, type 0: first 5, then +1, -1 (255), +8 as a full byte:
    // bits 100 101 11111111 00001000 -> 0x97 0xFC 0x20 and a zero byte (L = 4).
    for (UInt8 v : {0, 5, 0, 4, 0x97, 0xFC, 0x20, 0x00}) f.push_back(v);
    // Row 2, type 2: repeat 7 twice, then one literal 9 (L = 6).
    for (UInt8 v : {2, 0, 0, 6, 1, 2, 7, 0, 1, 9}) f.push_back(v);

    // The differences as decoded, then the two passes of summation.
    int d[3][4] = {{10, 1, 2, 3}, {5, 1, 255, 8}, {0, 7, 7, 9}};
    for (UInt32 y = 1; y < h; ++y)
        for (UInt32 x = 0; x < w; ++x) d[y][x] = (d[y][x] + d[y - 1][x]) & 255;
    for (UInt32 y = 0; y < h; ++y)
        for (UInt32 x = 1; x < w; ++x) d[y][x] = (d[y][x] + d[y][x - 1]) & 255;
    std::vector<UInt8> expected;
    for (auto& row : d)
        for (int v : row) expected.push_back(UInt8(v));

    Read r(f);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.Grey(), expected);
}

TEST(RiffReader, DifferenceRecordOfZeroBitsRepeatsTheFirstSample) {
    Bytes f = Header(0x10000, 1, 5, 0, 0, 256);
    for (UInt8 v : {0, 77, 0, 2, 0, 0}) f.push_back(v);
    Read r(f);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.Grey(), (std::vector<UInt8>{77, 77, 77, 77, 77}));
}

TEST(RiffReader, DifferenceCodes) {
    struct Case {
        Bytes bits;
        UInt8 value;
        SInt32 used;
    };
    const Case cases[] = {
        {{0x00}, 0, 1},            // 0
        {{0x80}, 1, 3},            // 1 0 0
        {{0xA0}, 255, 3},          // 1 0 1
        {{0xC0}, 2, 4},            // 1 1 0 0
        {{0xD0}, 254, 4},          // 1 1 0 1
        {{0xF8}, 5, 7},            // 11111 0 0
        {{0xFE, 0x00}, 7, 9},      // 1111111 0 0
        {{0xFE, 0x80}, 249, 9},    // 1111111 0 1
        {{0xFF, 0xA5}, 0xA5, 16},  // 11111111 then a byte
    };
    for (const Case& c : cases) {
        UInt8 value = 99;
        SInt32 pos = 0;
        EXPECT_TRUE(Differenzholen(c.bits.data(), SInt32(c.bits.size()), value, pos));
        EXPECT_EQ(value, c.value) << int(c.bits[0]);
        EXPECT_EQ(pos, c.used) << int(c.bits[0]);
    }
    // From a later bit position, and past the end of the data.
    const UInt8 two[] = {0x10};  // 000 1 0 0 00
    UInt8 value = 0;
    SInt32 pos = 3;
    EXPECT_TRUE(Differenzholen(two, 1, value, pos));
    EXPECT_EQ(value, 1);
    EXPECT_EQ(pos, 6);
    const UInt8 cut[] = {0xFF};
    pos = 0;
    EXPECT_FALSE(Differenzholen(cut, 1, value, pos));
    EXPECT_EQ(value, 0);
}

TEST(RiffReader, RefusesOtherFilesWithoutAMessage) {
    struct Case {
        const char* what;
        Bytes file;
        const char* name;
    };
    Bytes good = Header(0x10000, 1, 1, 1, 0, 2);
    good.push_back(0);
    Bytes shortHeader(good.begin(), good.begin() + 20);
    const Case cases[] = {
        {"other extension and type", good, "test.bmp"},
        {"no extension", good, "riff"},
        {"version", Header(0x10001, 1, 1, 1, 0, 2), "a.rif"},
        {"height 0", Header(0x10000, 0, 1, 1, 0, 2), "a.rif"},
        {"height 2049", Header(0x10000, 2049, 1, 1, 0, 2), "a.rif"},
        {"width 2049", Header(0x10000, 1, 2049, 1, 0, 2), "a.riff"},
        {"storage 4", Header(0x10000, 1, 1, 4, 0, 2), "a.rif"},
        {"header cut", shortHeader, "a.rif"},
        {"empty", Bytes{}, "a.rif"},
    };
    for (const Case& c : cases) {
        Messages m;
        Read r(c.file, c.name);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.bild->Bildgworld, nullptr) << c.what;
        EXPECT_EQ(m.Text(), "") << c.what;
    }
}

TEST(RiffReader, OtherKindsAreRefusedWithMessage2) {
    for (UInt32 kind : {1u, 3u}) {
        Messages m;
        Read r(Header(0x10000, 1, 1, 1, kind, 2), "odd.rif");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.bild->Bildgworld, nullptr);
        EXPECT_EQ(m.Text(), Message(2, "odd.rif"));
    }
}

TEST(RiffReader, DamagedPlanesStillGiveTheImage) {
    // An unknown record type in row 1 leaves rows 1 and 2 as the new buffer
    // has them; row 0 is decoded.
    Bytes f = Header(0x10000, 3, 2, 0, 0, 256);
    for (UInt8 v : {1, 4, 0, 1, 6, 0}) f.push_back(v);
    for (UInt8 v : {9, 1, 0, 0}) f.push_back(v);
    {
        Read r(f);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.Grey(), (std::vector<UInt8>{4, 10, 0, 0, 0, 0}));
    }
    // Plain planes and records cut by the end of the file, plane offsets
    // past the end, and records whose lengths run far past it.
    Bytes plainCut = Header(0x10000, 2, 3, 1, 0, 256);
    plainCut.insert(plainCut.end(), {1, 2, 3, 4});
    Bytes offsetsOut = Header(0x10000, 2, 2, 1, 2, 256, 5000, 0xFFFFFFFF, 0x7FFFFFFF);
    Bytes longRecords = Header(0x10000, 3, 3, 0, 0, 256);
    longRecords.insert(longRecords.end(), {1, 1, 0xFF, 0xFF, 2, 3, 2, 0, 0, 200, 0, 250});
    Bytes runsOut = Header(0x10000, 1, 200, 0, 0, 256);
    runsOut.insert(runsOut.end(), {2, 1, 0, 10, 0, 250, 1, 2, 1});
    for (const Bytes& file : {plainCut, offsetsOut, longRecords, runsOut}) {
        Read r(file);
        EXPECT_TRUE(r.ok);
    }
    Read cut(plainCut);
    EXPECT_EQ(cut.Grey(), (std::vector<UInt8>{1, 2, 3, 4, 0, 0}));
}

TEST(RiffReader, EveryCutOfAFileIsSafe) {
    Bytes f = Header(0x10000, 2, 3, 0, 2, 256, 26, 40, 54);
    for (int plane = 0; plane < 3; ++plane) {
        f.insert(f.end(), {0, 1, 0, 2, 0x80, 0xFF});
        f.insert(f.end(), {2, 3, 0, 2, 1, 2, 9});
        f.push_back(0);
    }
    for (std::size_t n = 0; n <= f.size(); ++n) {
        Read r(Bytes(f.begin(), f.begin() + std::ptrdiff_t(n)));
        EXPECT_EQ(r.ok, n >= 26) << n;
    }
}

TEST(SketchReader, NeverOpensAFile) {
    Bytes f(64, 0x11);
    Bildrec* bild = nullptr;
    Initbildptr(bild);
    for (SInt32 length : {0, 3, 16, 64})
        EXPECT_FALSE(Sketchauspacken(bild, reinterpret_cast<Ptr>(f.data()), length, 0, nullptr));
    EXPECT_EQ(bild->Bildgworld, nullptr);
    EXPECT_EQ(Bytes(f.begin(), f.end()), Bytes(64, 0x11));
    Disposebildptr(bild);
}

}  // namespace
