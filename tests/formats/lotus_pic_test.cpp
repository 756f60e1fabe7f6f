// Lotus PIC charts built here from their opcodes: the fixed 3200 x 2311
// image, lines in chart coordinates (y upwards), polygons filled or drawn as
// lines, the chart colours with and without colour support, aligned and
// rotated text; and the chart colours' stored form in the preferences.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/drawn_pixels.h"
#include "bridges/PrvGWorld.h"
#include "formats/vector/VectorReaders.h"
#include "prefs/ParameterrecImage.h"
#include "prefs/PrefsTable.h"

namespace {

using Bytes = std::vector<UInt8>;

struct Lotusdatei {
    Bytes d{0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x08, 0x00, 0x44, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x7F, 0x09, 0x06};
    Lotusdatei& Op(UInt8 op, std::initializer_list<SInt32> woerter = {}) {
        d.push_back(op);
        for (SInt32 w : woerter) d.push_back(UInt8(UInt32(w) >> 8)), d.push_back(UInt8(w));
        return *this;
    }
    Lotusdatei& Polygon(std::initializer_list<SInt32> xy) {
        d.push_back(0x30);
        d.push_back(UInt8(xy.size() / 2 - 1));
        for (SInt32 w : xy) d.push_back(UInt8(UInt32(w) >> 8)), d.push_back(UInt8(w));
        return *this;
    }
    Lotusdatei& Text(UInt8 modus, const std::string& s) {
        d.push_back(0xA8);
        d.push_back(modus);
        d.insert(d.end(), s.begin(), s.end());
        d.push_back(0);
        return *this;
    }
};

class LotusPic : public pvtest::Gesichertevorgaben {
protected:
    void SetUp() override {
        Parameterrec& p = *G_origingParameterPtr;
        p.Openlotuscolorsupport = 1;
        std::fill(std::begin(p.Openlotuscolorarray), std::end(p.Openlotuscolorarray), RGBColor{});
        p.Openlotuscolorarray[4] = RGBColor{0xFFFF, 0, 0};
        p.Openlotuscolorarray[7] = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
        p.Openlotuscolorarray[9] = RGBColor{0, 0, 0xFFFF};
    }
};

// The chart's pixels are read where they lie: the image is large.
struct Gelesen : pvtest::Gelesen {
    explicit Gelesen(const Bytes& datei)
        : pvtest::Gelesen(datei, [](Bildrec* bild, Ptr d, SInt32 laenge) {
              return Lotuspicauspacken(bild, d, laenge, 1, nullptr);
          }) {}
    // 0xRRGGBB of an image pixel (x, y from the top left).
    UInt32 Farbe(SInt32 x, SInt32 y) const {
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        return Zeile(y, x);
    }
    // Ink: no component above 3/4 (black, grey, blended with white).
    bool Dunkel(SInt32 x, SInt32 y) const {
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        return Tintig(Zeile(y, x));
    }
    // The box of ink inside (x0, y0)-(x1, y1); left > right when none.
    Rect Tinte(SInt32 x0, SInt32 y0, SInt32 x1, SInt32 y1) const {
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        Rect r{32767, 32767, -1, -1};
        for (SInt32 y = y0; y < y1; ++y)
            for (SInt32 x = x0; x < x1; ++x)
                if (Tintig(Zeile(y, x))) {
                    r.left = std::min<short>(r.left, short(x)), r.right = std::max<short>(r.right, short(x));
                    r.top = std::min<short>(r.top, short(y)), r.bottom = std::max<short>(r.bottom, short(y));
                }
        return r;
    }

private:
    UInt32 Zeile(SInt32 y, SInt32 x) const {
        const auto* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(bild->Bildgworld)) +
                        std::size_t(y) * std::size_t(PrvGetRowBytes(bild->Bildgworld)) + 4 * std::size_t(x);
        return UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3];
    }
    static bool Tintig(UInt32 c) { return std::max({c >> 16, (c >> 8) & 0xFF, c & 0xFF}) < 192; }
};

TEST_F(LotusPic, ImageLinesAndPolygons) {
    Gelesen leer(Lotusdatei().Op(0x60).d);
    ASSERT_TRUE(leer.ok);
    EXPECT_EQ(leer.bild->Bildbreite, 3200);
    EXPECT_EQ(leer.bild->Bildhoehe, 2311);
    EXPECT_EQ(leer.bild->Bildtiefe, 32);
    EXPECT_EQ(leer.bild->Formatcode, FourCC("LPIC"));
    for (const auto& [x, y] : {std::pair{0, 0}, {1600, 1155}, {3199, 2310}}) EXPECT_EQ(leer.Farbe(x, y), 0xFFFFFFu);

    Lotusdatei l;
    l.Op(0xA0, {0, 0}).Op(0xA2, {3200, 2310});  // the diagonal, bottom left to top right
    l.Op(0xB4).Polygon({2600, 100, 2800, 100, 2700, 300});  // a red triangle, no outline
    l.Op(0xB4).Polygon({2000, 200, 2400, 200});  // two points: a black line
    l.Op(0x6F).Op(0xA2, {0, 2310});              // after the end: not drawn
    Gelesen r(l.d);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.Dunkel(1, 2309) || r.Dunkel(0, 2310));
    EXPECT_TRUE(r.Dunkel(1600, 1155) || r.Dunkel(1600, 1156));
    EXPECT_TRUE(r.Dunkel(3198, 1) || r.Dunkel(3199, 0));
    EXPECT_FALSE(r.Dunkel(5, 1155));
    EXPECT_EQ(r.Farbe(2700, 2310 - 150), 0xFF0000u);
    // The triangle's edge is red or blended with white, never dark.
    const Rect dunkel = r.Tinte(2590, 2310 - 310, 2810, 2310 - 90);
    EXPECT_GT(dunkel.left, dunkel.right);
    EXPECT_TRUE(r.Dunkel(2200, 2110) || r.Dunkel(2200, 2111));
    EXPECT_EQ(r.Farbe(2200, 2110) >> 16, r.Farbe(2200, 2110) & 0xFF) << "black, not red";

    // Without colour support the colour opcodes change nothing.
    G_origingParameterPtr->Openlotuscolorsupport = 0;
    Gelesen s(Lotusdatei().Op(0xB4).Polygon({2600, 100, 2800, 100, 2700, 300}).d);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.Farbe(2700, 2310 - 150), 0u);
}

TEST_F(LotusPic, AlignedAndRotatedText) {
    Lotusdatei l;
    l.Op(0xAC, {0, 100}).Op(0xA0, {1000, 1000}).Text(0x04, "HHHH");  // centred on the baseline
    l.Op(0xA0, {2500, 1000}).Text(0x17, "HHHH");                    // a quarter turn, reading upwards
    Gelesen r(l.d);
    ASSERT_TRUE(r.ok);
    const SInt32 y = 2310 - 1000;
    const Rect mitte = r.Tinte(700, y - 150, 1300, y + 50);
    ASSERT_GE(mitte.right, mitte.left);
    EXPECT_NEAR((mitte.left + mitte.right) / 2.0, 1000, 6);
    EXPECT_NEAR(mitte.bottom, y, 3);
    EXPECT_GT(mitte.right - mitte.left, 150);

    const Rect gedreht = r.Tinte(2350, y - 450, 2600, y + 50);
    ASSERT_GE(gedreht.right, gedreht.left);
    EXPECT_NEAR(gedreht.right, 2500, 3);   // the baseline runs up through the point
    EXPECT_NEAR(gedreht.bottom, y, 12);    // from the point upwards
    EXPECT_GT(gedreht.bottom - gedreht.top, 150);
    EXPECT_LT(gedreht.right - gedreht.left, 100);
}

TEST_F(LotusPic, DamagedCharts) {
    Lotusdatei l;
    Bytes falsch = l.d;
    falsch[16] = 7;
    EXPECT_FALSE(Gelesen(falsch).ok);
    EXPECT_FALSE(Gelesen(Bytes(l.d.begin(), l.d.begin() + 16)).ok);
    // Operands cut off by the file's end, and a text without its zero.
    for (const Bytes& ende : {Bytes{0x30, 200, 0, 1}, Bytes{0xA2, 0x01}, Bytes{0xA8, 0x04, 'H', 'i'}, Bytes{0xAC}}) {
        Lotusdatei c;
        c.d.insert(c.d.end(), ende.begin(), ende.end());
        EXPECT_TRUE(Gelesen(c.d).ok);
    }
}

// The sixteen chart colours are kept in the preferences field by field,
// each component a little-endian 16-bit number.
TEST(LotusColours, StoredFieldByField) {
    Parameterrec rec{};
    rec.Openlotuscolorarray[0] = RGBColor{0x0102, 0x0304, 0x0506};
    rec.Openlotuscolorarray[15] = RGBColor{0xA1A2, 0xB1B2, 0xC1C2};
    const pv::prefs::KeyRow* zeile = pv::prefs::FindKeyRow("open lotus color array");
    ASSERT_NE(zeile, nullptr);
    const std::vector<UInt8> b = pv::prefs::EncodeField(rec, *zeile);
    ASSERT_EQ(b.size(), 96u);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 6), (Bytes{0x02, 0x01, 0x04, 0x03, 0x06, 0x05}));
    EXPECT_EQ(Bytes(b.begin() + 90, b.end()), (Bytes{0xA2, 0xA1, 0xB2, 0xB1, 0xC2, 0xC1}));
    Parameterrec zurueck{};
    pv::prefs::DecodeField(b, *zeile, zurueck);
    EXPECT_EQ(zurueck.Openlotuscolorarray[15].green, 0xB1B2);
}

}  // namespace
