// Packed index values written and read at the depths 1, 2, 4 and 8: a value
// put at pixel x changes only its own bits (pixel 0 the most significant
// bits of the first byte), over a row of ones and over a row of zeros.
#include <gtest/gtest.h>

#include <array>

#include "processing/PixelAccess.h"

namespace {

using pv::processing::detail::Indexlesen;
using pv::processing::detail::Indexschreiben;

TEST(PixelAccess, AValueChangesOnlyItsOwnBits) {
    struct Fall {
        int tiefe;
        SInt32 x;
        std::array<UInt8, 3> nullineins;  // 0 written at x into a row of ones
        std::array<UInt8, 3> einsinnull;  // 1 written at x into a row of zeros
    };
    const Fall faelle[] = {
        {1, 9, {0xFF, 0xBF, 0xFF}, {0x00, 0x40, 0x00}},
        {2, 5, {0xFF, 0xCF, 0xFF}, {0x00, 0x10, 0x00}},
        {4, 3, {0xFF, 0xF0, 0xFF}, {0x00, 0x01, 0x00}},
        {8, 1, {0xFF, 0x00, 0xFF}, {0x00, 0x01, 0x00}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.tiefe);
        std::array<UInt8, 3> zeile{0xFF, 0xFF, 0xFF};
        Indexschreiben(zeile.data(), f.tiefe, f.x, 0);
        EXPECT_EQ(zeile, f.nullineins);
        EXPECT_EQ(Indexlesen(zeile.data(), f.tiefe, f.x), 0u);
        EXPECT_EQ(Indexlesen(zeile.data(), f.tiefe, f.x + 1), (1u << f.tiefe) - 1);
        zeile = {0, 0, 0};
        Indexschreiben(zeile.data(), f.tiefe, f.x, 1);
        EXPECT_EQ(zeile, f.einsinnull);
        EXPECT_EQ(Indexlesen(zeile.data(), f.tiefe, f.x), 1u);
    }
}

}  // namespace
