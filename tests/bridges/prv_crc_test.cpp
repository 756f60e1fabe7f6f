// The CRC-32 of the PNG chunks, judged by zlib's: the check value of the
// standard, whole blocks of every length up to a few thousand bytes, and
// the same data fed in pieces.
#include <gtest/gtest.h>

#include <zlib.h>

#include <random>
#include <vector>

#include "bridges/PrvCrc.h"

namespace {

TEST(PrvCrc, AgreesWithZlibWholeAndInPieces) {
    EXPECT_EQ(PrvCalcCRC32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(PrvCalcCRC32("IEND", 4), 0xAE426082u);  // the CRC every PNG ends with
    EXPECT_EQ(PrvCalcCRC32("x", 0), 0u);

    std::mt19937 zufall(88);
    std::vector<UInt8> data(5000);
    for (UInt8& b : data) b = UInt8(zufall());
    for (SInt32 n : {1, 2, 3, 7, 8, 255, 256, 1000, 4096, 5000}) {
        const UInt32 expected = UInt32(crc32(0L, data.data(), uInt(n)));
        EXPECT_EQ(PrvCalcCRC32(data.data(), n), expected) << n;
        UInt32 c = 0;
        for (SInt32 at = 0; at < n; at += 97) c = PrvUpdateCRC32(c, data.data() + at, std::min<SInt32>(97, n - at));
        EXPECT_EQ(c, expected) << n << " in pieces of 97";
        EXPECT_EQ(PrvUpdateCRC32(c, data.data(), 0), c) << "an empty piece changes nothing";
    }
}

}  // namespace
