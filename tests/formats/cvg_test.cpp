// CVG drawings built here as big-endian records: the image from the
// bounding box or the page, filled shapes with holes, paint styles,
// transparent and grey colours, the depth from the colours, and damaged
// records.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "support/drawn_pixels.h"
#include "formats/vector/VectorReaders.h"
#include "platform/graphics/ImageFiles.h"

namespace {

using Bytes = std::vector<UInt8>;

void Wort(Bytes& d, SInt32 v) {
    d.push_back(UInt8(UInt32(v) >> 8));
    d.push_back(UInt8(v));
}
void Lang(Bytes& d, UInt32 v) {
    for (int i = 3; i >= 0; --i) d.push_back(UInt8(v >> (8 * i)));
}

constexpr SInt32 E = 16384;  // the far side of an object's box
constexpr UInt32 kDurchsichtig = 0x02000000;
constexpr UInt32 kRotcode = 0x00FF0000, kBlaucode = 0x000000FF;

// A path of elements: each a type word and its coordinate words.
Bytes Pfad(std::initializer_list<std::initializer_list<SInt32>> elemente) {
    Bytes p;
    for (const auto& e : elemente)
        for (SInt32 w : e) Wort(p, w);
    Wort(p, 5);
    return p;
}

struct Cvgdatei {
    Bytes d;
    explicit Cvgdatei(SInt32 system = 1, SInt32 seitenbreite = 0, SInt32 seitenhoehe = 0) {
        for (char c : std::string("CALAMUSCVG")) d.push_back(UInt8(c));
        Wort(d, system);
        Wort(d, 3);
        Lang(d, 0);
        Wort(d, seitenbreite);
        Wort(d, seitenhoehe);
    }
    Cvgdatei& Objekt(SInt32 typ, SInt32 x, SInt32 y, SInt32 w, SInt32 h, UInt32 fuellung, UInt32 linie, UInt32 stil,
                     const Bytes& pfad) {
        Wort(d, typ);
        Lang(d, UInt32(6 + 20 + pfad.size()));
        for (SInt32 v : {x, y, w, h}) Wort(d, v);
        Lang(d, fuellung);
        Lang(d, linie);
        Lang(d, stil << 23);
        d.insert(d.end(), pfad.begin(), pfad.end());
        return *this;
    }
    Cvgdatei& Ende() {
        Wort(d, 48);
        return *this;
    }
};

// The closed square through the box's corners, inset by `rand` units.
Bytes Quadratpfad(SInt32 rand) {
    return Pfad({{0, rand, rand}, {1, E - rand, rand}, {1, E - rand, E - rand}, {1, rand, E - rand}});
}

class Cvg : public pvtest::Gesichertevorgaben {
protected:
    void SetUp() override { G_origingParameterPtr->Openmaximummetafileimportsize = 1024; }
};

struct Gelesen : pvtest::Gezeichnet {
    explicit Gelesen(const Bytes& datei)
        : Gezeichnet(datei, [](Bildrec* bild, Ptr d, SInt32 laenge) {
              return Cvgauspacken(bild, d, laenge, 1, nullptr);
          }) {}
};

constexpr UInt32 kWeiss = 0xFFFFFF, kSchwarz = 0, kRot = 0xFF0000, kBlau = 0x0000FF;

TEST_F(Cvg, ObjectFillsItsBoundingBox) {
    Cvgdatei c;
    c.Objekt(4, 100, 50, 200, 100, kRotcode, kDurchsichtig, 0, Quadratpfad(0)).Ende();
    Gelesen r(c.d);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.bild->Bildbreite, 200);
    EXPECT_EQ(r.bild->Bildhoehe, 100);
    EXPECT_EQ(r.bild->Bildtiefe, 2);  // white, red, black
    EXPECT_EQ(r.bild->Formatcode, FourCC("CVG "));
    r.Erwarten({{0, 0, kRot}, {199, 0, kRot}, {0, 99, kRot}, {198, 98, kRot}, {100, 50, kRot}});
}

TEST_F(Cvg, HolesStylesAndTransparency) {
    // An outer and an inner sub-path: the inner one is a hole.
    Cvgdatei loch;
    Bytes pfad = Quadratpfad(0);
    pfad.pop_back(), pfad.pop_back();  // the end element goes after the inner square
    const Bytes innen = Quadratpfad(E / 4);
    pfad.insert(pfad.end(), innen.begin(), innen.end());
    loch.Objekt(4, 0, 0, 200, 200, kRotcode, kDurchsichtig, 0, pfad).Ende();
    Gelesen a(loch.d);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.Farbe(20, 20), kRot);
    EXPECT_EQ(a.Farbe(100, 100), kWeiss);

    // Side by side: style 2 outlines only, style 3 fills only, a
    // transparent fill leaves the inside white.
    Cvgdatei stile;
    stile.Objekt(4, 0, 0, 100, 100, kRotcode, kBlaucode, 2, Quadratpfad(E / 8));
    stile.Objekt(4, 100, 0, 100, 100, kRotcode, kBlaucode, 3, Quadratpfad(E / 8));
    stile.Objekt(4, 200, 0, 100, 100, kDurchsichtig, kBlaucode, 0, Quadratpfad(E / 8));
    Gelesen b(stile.Ende().d);
    ASSERT_TRUE(b.ok);
    b.Erwarten({{50, 50, kWeiss}, {13, 50, kBlau}, {150, 50, kRot}, {113, 50, kRot}, {250, 50, kWeiss}, {213, 50, kBlau}});
}

TEST_F(Cvg, GreysPatternsAndManyColours) {
    // The grey system: a grey level (bit 12, half of the white base) makes
    // the image 8 bits deep with that grey; patterns alone stay at 1 bit.
    Cvgdatei grau(1000);
    grau.Objekt(4, 0, 0, 50, 50, 0x1000 | 50, kDurchsichtig, 3, Quadratpfad(0)).Ende();
    Gelesen a(grau.d);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.bild->Bildtiefe, 8);
    EXPECT_EQ(a.Farbe(25, 25), 0x7F7F7Fu);
    Cvgdatei muster(1000);
    muster.Objekt(4, 0, 0, 50, 50, 0x00010000 | 16, kDurchsichtig, 3, Quadratpfad(0)).Ende();
    Gelesen b(muster.d);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.bild->Bildtiefe, 1);
    EXPECT_EQ(b.Farbe(25, 25), kSchwarz);

    // 300 colours: 32 bits, each drawn as it is.
    Cvgdatei bunt;
    for (UInt32 i = 0; i < 300; ++i)
        bunt.Objekt(4, SInt32(i) * 2, 0, 2, 10, (i << 8) | 0x40, kDurchsichtig, 3, Quadratpfad(0));
    Gelesen c(bunt.Ende().d);
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.bild->Bildtiefe, 32);
    EXPECT_EQ(c.Farbe(2 * 299, 5), (299u << 8 | 0x40) & 0xFFFFFF);
}

TEST_F(Cvg, DamagedRecordsEndTheDrawing) {
    // An unknown element inside the path is passed over.
    Cvgdatei neun;
    neun.Objekt(4, 0, 0, 40, 40, kRotcode, kDurchsichtig, 3,
                Pfad({{0, 0, 0}, {9}, {1, E, 0}, {1, E, E}, {1, 0, E}}));
    Gelesen a(neun.Ende().d);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.Farbe(20, 20), kRot);

    // A record of length 0, negative or past the end: what came before it
    // is the image; nothing hangs.
    for (UInt32 laenge : {0u, 0xFFFFFFF0u, 5u, 100000u}) {
        Cvgdatei c;
        c.Objekt(4, 0, 0, 40, 40, kRotcode, kDurchsichtig, 3, Quadratpfad(0));
        Wort(c.d, 2);
        Lang(c.d, laenge);
        c.d.resize(c.d.size() + 30, 0);
        Gelesen r(c.d);
        ASSERT_TRUE(r.ok) << laenge;
        EXPECT_EQ(r.Farbe(20, 20), kRot);
    }
    Bytes falsch = Cvgdatei().Ende().d;
    falsch[13] = 4;
    EXPECT_FALSE(Gelesen(falsch).ok);
    EXPECT_FALSE(Gelesen(Bytes(falsch.begin(), falsch.begin() + 20)).ok);
}

TEST_F(Cvg, PageSizesStayUnderTheLimits) {
    // A page of 20000 x 10000 pixels with the import limit lifted: the
    // pixel ceiling keeps it drawable, proportions kept.
    G_origingParameterPtr->Openmaximummetafileimportsize = 30000;
    const SInt64 decke = pv::graphics::SetMaxImagePixels(SInt64(1) << 20);
    Cvgdatei c(1, 20000, 10000);
    c.Objekt(4, 0, 0, E, E, kRotcode, kDurchsichtig, 3, Quadratpfad(0)).Ende();
    {
        Gelesen r(c.d);
        ASSERT_TRUE(r.ok);
        EXPECT_LE(SInt64(r.bild->Bildbreite) * r.bild->Bildhoehe, SInt64(1) << 20);
        EXPECT_NEAR(double(r.bild->Bildbreite) / r.bild->Bildhoehe, 2.0, 0.01);
        EXPECT_EQ(r.Farbe(r.bild->Bildbreite / 2, r.bild->Bildhoehe / 2), kRot);
    }
    pv::graphics::SetMaxImagePixels(decke);
}

}  // namespace
