// iPod photo thumbnail caches: the YUV conversion of the decoder on its
// stated values, the field order of the rows, and the reader's size and
// extension rules.
#include <gtest/gtest.h>

#include <vector>

#include "bridges/PrvGWorld.h"
#include "codecs/CameraCodecs.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/NewImage.h"
#include "support/image_records.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

using Bytes = std::vector<UInt8>;

// The red, green and blue the decoder gives for one group (pixel 0 and 1).
std::vector<UInt32> Gruppe(UInt8 u, UInt8 y0, UInt8 v, UInt8 y1) {
    // A whole zeroed frame is passed although the group fills only its first four bytes, stored in
    // the order u, y0, v, y1.
    Bytes daten(kIthmbFrameBytes, 0);
    daten[0] = u, daten[1] = y0, daten[2] = v, daten[3] = y1;
    // The 0xEE fill makes any write to byte 0 of a pixel visible; a zero fill would hide a decoder
    // that clears it.
    std::vector<UInt8> pixel(std::size_t(kIthmbWidth) * kIthmbHeight * 4, 0xEE);
    EXPECT_TRUE(IthmbDecode(daten.data(), SInt32(daten.size()), pixel.data(), kIthmbWidth * 4));
    std::vector<UInt32> r;
    for (int x : {0, 1}) {
        const UInt8* p = &pixel[std::size_t(4 * x)];
        EXPECT_EQ(p[0], 0xEE) << "byte 0 is left alone";
        r.push_back(UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]);
    }
    return r;
}

TEST(ThumbnailCache, YuvConversionGivesTheStatedValues) {
    // With u and v at 128 the result is grey to within one step: y 128 gives 0x81, 0x80, 0x81.
    EXPECT_EQ(Gruppe(128, 255, 128, 128), (std::vector<UInt32>{0xFFFFFF, 0x818081}));
    EXPECT_EQ(Gruppe(128, 0, 128, 0)[0], 0x000001u);
    // Both pixels share one u and v, so equal y values must give equal colours; here red ends at
    // 255 and blue at 0.
    EXPECT_EQ(Gruppe(0, 128, 255, 128), (std::vector<UInt32>{0xFF6800, 0xFF6800}));
}

TEST(ThumbnailCache, RowsComeFromBothFields) {
    Bytes daten(kIthmbFrameBytes, 0);
    // Sets only the first two pixels of a row; u and v of 128 keep them grey, so green can stand
    // for the brightness.
    auto grau = [&](std::size_t versatz, UInt8 y) {
        daten[versatz] = 128, daten[versatz + 1] = y, daten[versatz + 2] = 128, daten[versatz + 3] = y;
    };
    grau(0, 10);           // row 0
    // A row takes 720 * 2 = 1440 bytes, so the second field starts after 240 rows, at 240 * 1440 =
    // 345600. Even picture rows come from the first field, odd ones from the second.
    grau(345600, 200);     // row 1
    grau(1440, 90);        // row 2
    pvtest::Dateiblock block(daten);
    Bildrec* b = nullptr;
    Initbildptr(b);
    Initfuerneuesbild(b);
    FSSpec datei;
    datei.name = Str63("Thumbs.F1234_1.ithmb");
    ASSERT_TRUE(Ithmbauspacken(b, block.block, block.laenge, datei));
    EXPECT_EQ(b->Bildbreite, 720);
    EXPECT_EQ(b->Bildhoehe, 480);
    EXPECT_EQ(b->Formatcode, FourCC("ithm"));
    EXPECT_EQ(b->Formatname.str(), "ithmb");
    {
        // The inner block ends the lock's lifetime before Fensterinhaltloeschen disposes of the
        // picture.
        pv::bridges::GWorldLock sperre(b->Bildgworld);
        const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(b->Bildgworld));
        const SInt32 zeile = PrvGetRowBytes(b->Bildgworld);
        const int erwartet[3] = {10, 200, 90};
        // Byte 2 is green in the first pixel of each row; the tolerance of 1 absorbs the
        // conversion's rounding.
        for (int y = 0; y < 3; ++y) EXPECT_NEAR(basis[std::ptrdiff_t(zeile) * y + 2], erwartet[y], 1) << y;
    }
    Fensterinhaltloeschen(b);

    // One byte short, or another extension: not this format.
    for (const auto& [laenge, name] : {std::pair{kIthmbFrameBytes - 1, "a.ithmb"}, std::pair{kIthmbFrameBytes, "a.bin"}}) {
        Bildrec* r = nullptr;
        Initbildptr(r);
        Initfuerneuesbild(r);
        FSSpec s;
        s.name = Str63(name);
        // The block itself stays complete, so the first case fails on the stated length alone and
        // the second on the name alone.
        EXPECT_FALSE(Ithmbauspacken(r, block.block, laenge, s)) << name;
        EXPECT_EQ(r->Bildgworld, nullptr);
        Fensterinhaltloeschen(r);
    }
}

}  // namespace
