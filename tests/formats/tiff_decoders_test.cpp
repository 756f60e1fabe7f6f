// The pieces the TIFF strip and tile decoders share: PackBits runs bounded by
// both ends, the test for the start of an LZW strip and strip table entries.
#include <gtest/gtest.h>

#include <vector>

#include "formats/tiffjpeg/TiffDecoders.h"
#include "foundation/PackBits.h"

namespace {

using Bytes = std::vector<UInt8>;

// Header bytes up to 127 announce header plus 1 literal bytes, those from 129 announce 257 minus
// header copies of the next byte. So {2, a, b, c, 0xFE, x} yields 3 literals and 257 - 254 = 3
// copies, 6 bytes in all.
TEST(PackBits, RunsAreBoundedByInputAndOutput) {
    struct Fall {
        const char* name;
        Bytes quelle;
        SInt32 anzahl;
        Bytes erwartet;
        SInt32 quellende;  // source position afterwards
        bool voll;
    };
    // A run cut at the count is still consumed whole: header 4 announces 5 literals, 2 are stored,
    // and the source position ends at 6. A source that ends early gives false and stops at its own
    // end.
    const std::vector<Fall> faelle = {
        {"literal and repeat", {2, 'a', 'b', 'c', 0xFE, 'x'}, 6, {'a', 'b', 'c', 'x', 'x', 'x'}, 6, true},
        {"128 is skipped", {0x80, 0, 'q'}, 1, {'q'}, 3, true},
        {"repeat cut at the count", {0xF9, 'z', 0, 'y'}, 3, {'z', 'z', 'z'}, 2, true},
        {"literal cut at the count", {4, '1', '2', '3', '4', '5'}, 2, {'1', '2'}, 6, true},
        {"literal cut by the source", {4, '1', '2'}, 5, {'1', '2', 0, 0, 0}, 3, false},
        {"repeat without its byte", {0xFE}, 3, {0, 0, 0}, 1, false},
        {"empty source", {}, 2, {0, 0}, 0, false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // Four zero bytes behind the requested count serve as a guard zone, so an overlong run
        // shows up in the last check of the loop.
        Bytes ziel(std::size_t(f.anzahl) + 4, 0);
        SInt32 quelle = 0, ausgabe = 0;
        const bool voll = Pv_unpackbits(f.quelle.data(), ziel.data(), f.anzahl, quelle, ausgabe,
                                        SInt32(f.quelle.size()));
        EXPECT_EQ(voll, f.voll);
        EXPECT_EQ(quelle, f.quellende);
        EXPECT_EQ(Bytes(ziel.begin(), ziel.begin() + f.anzahl), f.erwartet);
        EXPECT_EQ(Bytes(ziel.begin() + f.anzahl, ziel.end()), Bytes(4, 0)) << "written past the count";
    }
    // The output index carries on from where the caller left it.
    const Bytes q = {1, 'a', 'b', 0xFF, 'c'};
    Bytes ziel(4, 0);
    SInt32 quelle = 0, ausgabe = 1;
    // The count 4 is the end of the output, not a number of bytes to add: starting at index 1, 'a'
    // and 'b' fill 1 and 2, and of the two copies of 'c' only one fits.
    EXPECT_TRUE(Pv_unpackbits(q.data(), ziel.data(), 4, quelle, ausgabe, SInt32(q.size())));
    EXPECT_EQ(ziel, (Bytes{0, 'a', 'b', 'c'}));
}

// A strip starts with the 9-bit clear code 256. Packed from the high bit, that is 0x80 and a
// second byte below 0x80; packed from the low bit, it is 0x00 and a second byte with bit 0 set.
// Fill order 2 mirrors the bits, so 0x01 counts as 0x80. One byte cannot hold the code.
TEST(TiffDecoders, LzwStripStart) {
    struct Fall {
        Bytes daten;
        SInt32 fillorder;
        bool erwartet;
    };
    for (const Fall& f : {Fall{{0x80, 0x00}, 1, true}, Fall{{0x80, 0x7F}, 1, true}, Fall{{0x80, 0x80}, 1, false},
                          Fall{{0x00, 0x01}, 1, true}, Fall{{0x00, 0x02}, 1, false}, Fall{{0x01, 0x00}, 2, true},
                          Fall{{0x80}, 1, false}}) {
        EXPECT_EQ(Tifflzwanfangpruefen(f.daten.data(), SInt32(f.daten.size()), f.fillorder), f.erwartet)
            << int(f.daten[0]) << " fill order " << f.fillorder;
    }
}

// The last argument counts entries from 1. Entry 3 of a LONG table at 4 would start at 4 + 2 * 4 =
// 12, the end of the data, and gives 0.
TEST(TiffDecoders, StripTableEntries) {
    // SHORT entries 10, 20; LONG entries 0x01020304, 7 (little-endian).
    const Bytes daten = {10, 0, 20, 0, 4, 3, 2, 1, 7, 0, 0, 0};
    EXPECT_EQ(Tifftabelleneintrag(daten.data(), 12, true, 3, 0, 2, 2), 20u);
    EXPECT_EQ(Tifftabelleneintrag(daten.data(), 12, true, 4, 4, 2, 1), 0x01020304u);
    EXPECT_EQ(Tifftabelleneintrag(daten.data(), 12, false, 4, 4, 2, 1), 0x04030201u);
    EXPECT_EQ(Tifftabelleneintrag(daten.data(), 12, true, 4, 4, 3, 3), 0u) << "entry past the end";
    EXPECT_EQ(Tifftabelleneintrag(daten.data(), 12, true, 4, 999, 1, 1), 999u) << "one entry is the location";
    EXPECT_EQ(Tifftabelleneintrag(daten.data(), 12, true, 4, -4, 2, 1), 0u);
}

}  // namespace
