// Regions in their stored form: shapes written and read back the same,
// damaged data refused, and the fuzzer's finding read within a region's
// coordinates.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/RegionData.h"
#include "support/test_paths.h"

namespace {

using Bytes = std::vector<UInt8>;

Bytes Daten(std::initializer_list<int> woerter) {
    Bytes b;
    for (int w : woerter) {
        b.push_back(UInt8(UInt16(w) >> 8));
        b.push_back(UInt8(w));
    }
    return b;
}

TEST(RegionData, ShapesRoundTrip) {
    std::vector<RgnHandle> formen;
    auto neu = [&] {
        formen.push_back(NewRgn());
        return formen.back();
    };
    RgnHandle leer = neu();
    RgnHandle rechteck = neu();
    const Rect r{3, 2, 20, 30};
    RectRgn(rechteck, &r);
    RgnHandle oval = neu();
    OpenRgn();
    const Rect o{0, 0, 31, 47};
    FrameOval(&o);
    CloseRgn(oval);
    RgnHandle loch = neu();
    RectRgn(loch, &o);
    RgnHandle innen = neu();
    const Rect i{10, 10, 20, 20};
    RectRgn(innen, &i);
    DiffRgn(loch, innen, loch);
    RgnHandle getrennt = neu();
    const Rect a{0, 0, 4, 4}, b{10, 10, 12, 30};
    RgnHandle zweites = neu();
    RectRgn(getrennt, &a);
    RectRgn(zweites, &b);
    UnionRgn(getrennt, zweites, getrennt);
    for (RgnHandle form : {leer, rechteck, oval, loch, getrennt}) {
        const Bytes d = pv::qd::RegionToData(form);
        ASSERT_GE(d.size(), 10u);
        EXPECT_EQ(std::size_t(d[0] << 8 | d[1]), d.size());
        EXPECT_EQ(d.size() == 10, form == leer || form == rechteck);
        RgnHandle wieder = neu();
        ASSERT_TRUE(pv::qd::RegionFromData(d, wieder));
        EXPECT_TRUE(EqualRgn(form, wieder));
    }
    // An L: ten columns in the upper rows, twenty in the lower ones.
    RgnHandle l = neu();
    ASSERT_TRUE(pv::qd::RegionFromData(
        Daten({36, 0, 0, 20, 20, 0, 0, 10, 0x7FFF, 10, 10, 20, 0x7FFF, 20, 0, 20, 0x7FFF, 0x7FFF}), l));
    EXPECT_TRUE(PtInRgn(Point{5, 5}, l));
    EXPECT_FALSE(PtInRgn(Point{5, 15}, l));
    EXPECT_TRUE(PtInRgn(Point{15, 15}, l));
    for (RgnHandle f : formen) DisposeRgn(f);
}

TEST(RegionData, DamagedDataIsRefused) {
    const Bytes faelle[] = {
        {},
        Daten({9, 0, 0, 5, 5}),                        // size below the header
        Daten({12, 0, 0, 5, 5}),                       // size beyond the data
        Daten({10, 5, 0, 0, 5}),                       // bounds upside down
        Daten({16, 0, 0, 5, 5, 0, 1}),                 // a list that does not end
        Daten({24, 0, 0, 9, 9, 4, 0x7FFF, 2, 0x7FFF, 0x7FFF}),  // rows out of order
    };
    RgnHandle rgn = NewRgn();
    for (const Bytes& d : faelle) {
        EXPECT_FALSE(pv::qd::RegionFromData(d, rgn)) << d.size();
        EXPECT_TRUE(EmptyRgn(rgn));
    }
    DisposeRgn(rgn);
}

TEST(RegionData, FuzzerFindingsReadWithinARegionsCoordinates) {
    const std::filesystem::path ordner = std::filesystem::path(PV_FIXTURES_DIR) / "crashes" / "regiondata";
    for (const auto& eintrag : std::filesystem::directory_iterator(ordner)) {
        if (eintrag.path().extension() != ".rgn") continue;
        std::ifstream f(eintrag.path(), std::ios::binary);
        const Bytes d((std::istreambuf_iterator<char>(f)), {});
        RgnHandle rgn = NewRgn(), wieder = NewRgn();
        if (pv::qd::RegionFromData(d, rgn)) {
            Rect r;
            GetRegionBounds(rgn, &r);
            EXPECT_GE(r.left, -32767);
            ASSERT_TRUE(pv::qd::RegionFromData(pv::qd::RegionToData(rgn), wieder));
            EXPECT_TRUE(EqualRgn(rgn, wieder)) << eintrag.path();
        }
        DisposeRgn(rgn);
        DisposeRgn(wieder);
    }
}

}  // namespace
