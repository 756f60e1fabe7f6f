// RISC OS Draw files: the image size from the bounding box, text objects
// drawn at their baseline, paths passed over, and damaged headers and
// object sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/image_records.h"
#include "bridges/PrvGWorld.h"
#include "formats/vector/VectorReaders.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

using Bytes = std::vector<UInt8>;

void Wort(Bytes& d, SInt32 v) {
    for (int i = 0; i < 4; ++i) d.push_back(UInt8(UInt32(v) >> (8 * i)));
}

Bytes Kopf(SInt32 x0, SInt32 y0, SInt32 x1, SInt32 y1) {
    Bytes d = {'D', 'r', 'a', 'w'};
    Wort(d, 201);
    Wort(d, 0);
    d.insert(d.end(), 12, ' ');
    for (SInt32 v : {x0, y0, x1, y1}) Wort(d, v);
    return d;
}

// An object of `typ` with `inhalt` after its 24-byte header.
void Objekt(Bytes& d, SInt32 typ, const Bytes& inhalt, SInt32 groesse = -1) {
    Wort(d, typ);
    Wort(d, groesse >= 0 ? groesse : SInt32(24 + inhalt.size()));
    for (int i = 0; i < 4; ++i) Wort(d, 0);
    d.insert(d.end(), inhalt.begin(), inhalt.end());
}

Bytes Text(SInt32 x, SInt32 y, const std::string& s) {
    Bytes t;
    Wort(t, 0x00000000);  // black text
    Wort(t, 0xFFFFFF00);  // white background
    Wort(t, 0);
    Wort(t, 20 * 256);
    Wort(t, 20 * 256);  // 20 points
    Wort(t, x);
    Wort(t, y);
    t.insert(t.end(), s.begin(), s.end());
    t.push_back(0);
    while (t.size() % 4) t.push_back(0);
    return t;
}

struct Gelesen {
    Bildrec* bild = nullptr;
    bool ok = false;
    ~Gelesen() { Fensterinhaltloeschen(bild); }
};

void Lesen(Gelesen& g, Bytes d) {
    Initbildptr(g.bild);
    g.ok = Acorndrawauspacken(g.bild, reinterpret_cast<Ptr>(d.data()), SInt32(d.size()), 1, nullptr);
}

// Rows (from the top) holding a dark pixel.
std::vector<SInt32> DunkleZeilen(const Bildrec* b) {
    std::vector<SInt32> zeilen;
    const std::vector<UInt8> rgba = pvtest::Rgbapixel(b);
    for (SInt32 y = 0; y < b->Bildhoehe; ++y)
        for (SInt32 x = 0; x < b->Bildbreite; ++x)
            if (rgba[4 * (std::size_t(y) * b->Bildbreite + x)] < 100) {
                zeilen.push_back(y);
                break;
            }
    return zeilen;
}

TEST(AcornDraw, SizeTextAndPaths) {
    Bytes d = Kopf(0, 0, 256000, 128000);
    Objekt(d, 2, Bytes(40, 0x55));  // a path: passed over
    Objekt(d, 1, Text(10 * 256, 128000 - 25600, "Hello"));
    Gelesen g;
    Lesen(g, d);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Bildbreite, 1000);
    EXPECT_EQ(g.bild->Bildhoehe, 500);
    EXPECT_EQ(g.bild->Bildtiefe, 16);
    EXPECT_EQ(g.bild->Formatcode, FourCC("Draw"));
    // The glyphs sit on the baseline 100 pixels below the top: ink above
    // it, none far below it.
    const std::vector<SInt32> zeilen = DunkleZeilen(g.bild);
    ASSERT_FALSE(zeilen.empty());
    EXPECT_LE(zeilen.back(), 100);
    EXPECT_GE(zeilen.front(), 100 - 25);

    // Paths only: a white image of the drawing's size.
    Bytes nur = Kopf(512, 512, 512 + 30 * 256, 512 + 20 * 256);
    Objekt(nur, 2, Bytes(16, 0));
    Gelesen w;
    Lesen(w, nur);
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.bild->Bildbreite, 30);
    EXPECT_TRUE(DunkleZeilen(w.bild).empty());
}

TEST(AcornDraw, DamagedFiles) {
    Bytes falsch = Kopf(0, 0, 2560, 2560);
    falsch[0] = 'd';
    Bytes verkehrt = Kopf(2560, 0, 0, 2560);
    Bytes winzig = Kopf(0, 0, 100, 100);  // under one pixel
    Bytes riesig = Kopf(-0x7FFFFFFF, -0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF);
    for (const Bytes& d : {falsch, verkehrt, winzig, riesig, Bytes(falsch.begin(), falsch.begin() + 30)}) {
        Gelesen g;
        Lesen(g, d);
        EXPECT_FALSE(g.ok);
    }
    // An object of size 0 or one that claims more than the file ends the
    // walk; the image stays.
    for (SInt32 groesse : {0, -24, 100000}) {
        Bytes d = Kopf(0, 0, 2560, 2560);
        Objekt(d, 1, Text(0, 1280, "x"), groesse);
        Gelesen g;
        Lesen(g, d);
        EXPECT_TRUE(g.ok) << groesse;
    }
}

}  // namespace
