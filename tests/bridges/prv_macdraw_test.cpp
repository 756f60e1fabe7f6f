// MacDraw documents painted into pixel buffers: a hand-built document with
// every kind of object that is drawn, compared with ImageMagick drawing the
// same shapes; the fill kinds, text sizes and groups; damaged documents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvCoreGraphics.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvMacDraw.h"
#include "support/external_tools.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<UInt8>;
using pvtool::kConvert;
using pvtool::Vorhanden;

void Be16(Bytes& b, unsigned v) { b.insert(b.end(), {UInt8(v >> 8), UInt8(v)}); }
void Be32(Bytes& b, UInt32 v) { b.insert(b.end(), {UInt8(v >> 24), UInt8(v >> 16), UInt8(v >> 8), UInt8(v)}); }
void Fixed16(Bytes& b, int v) { Be32(b, UInt32(v) << 16); }

// A document built object by object; coordinates in drawing points.
class Dokument {
public:
    Dokument(int breite, int hoehe) : b_(512, 0) {
        std::memcpy(b_.data(), "DRWG", 4);
        b_[170] = UInt8(hoehe >> 8);
        b_[171] = UInt8(hoehe);
        b_[172] = UInt8(breite >> 8);
        b_[173] = UInt8(breite);
    }
    // Types 4 (rectangle), 5 (rounded) and 6 (oval); 3 is a line from
    // (left, top) to (right, bottom).
    Dokument& Form(int typ, int fuellung, int stift, int top, int left, int bottom, int right, int ecke = 0) {
        Kopf(typ, stift, fuellung, ecke);
        for (int v : {top, left, bottom, right}) Fixed16(b_, v);
        return *this;
    }
    Dokument& Linie(int stift, int x1, int y1, int x2, int y2) { return Form(3, 0, stift, y1, x1, y2, x2); }
    Dokument& Polygon(int fuellung, int stift, const std::vector<std::pair<int, int>>& punkte) {
        Kopf(9, stift, fuellung, 0);
        Be32(b_, UInt32(20 + 8 * punkte.size()));  // data size: from 12 to the end of the points
        Be16(b_, unsigned(punkte.size()));
        b_.insert(b_.end(), 18, 0);  // bounds and a copy of the type
        for (const auto& [x, y] : punkte) {
            Fixed16(b_, y);
            Fixed16(b_, x);
        }
        return *this;
    }
    // A freehand line from (x, y) by steps of (dx, dy).
    Dokument& Freihand(int stift, int x, int y, const std::vector<std::pair<int, int>>& schritte) {
        Kopf(8, stift, 1, 0);
        Be32(b_, UInt32(28 + 2 * schritte.size()));
        Be16(b_, unsigned(schritte.size() + 1));
        b_.insert(b_.end(), 18, 0);
        Fixed16(b_, y);
        Fixed16(b_, x);
        for (const auto& [dx, dy] : schritte) b_.insert(b_.end(), {UInt8(SInt8(dx)), UInt8(SInt8(dy))});
        return *this;
    }
    Dokument& Text(int schrift, int groesse, int top, int left, const std::string& text) {
        Kopf(1, 2, 1, 0);
        b_.insert(b_.end(), 5, 0);
        b_.push_back(UInt8(schrift));
        b_.push_back(UInt8(groesse));
        b_.insert(b_.end(), 3, 0);
        Be16(b_, unsigned(text.size()));
        Be16(b_, unsigned(top));
        Be16(b_, unsigned(left));
        Be16(b_, unsigned(top + 20));
        Be16(b_, unsigned(left + 100));
        b_.insert(b_.end(), text.begin(), text.end());
        return *this;
    }
    Dokument& Gruppe() {
        Kopf(10, 2, 0, 0);
        b_.insert(b_.end(), 32, 0);
        return *this;
    }
    Dokument& Ende() {
        Kopf(0, 0, 0, 0);
        return *this;
    }
    Dokument& Roh(const Bytes& bytes) {
        b_.insert(b_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    Bytes& Daten() { return b_; }

private:
    void Kopf(int typ, int stift, int fuellung, int ecke) {
        b_.insert(b_.end(), {UInt8(typ), 0, 0, 0, UInt8(stift), 0, UInt8(fuellung), UInt8(ecke)});
    }
    Bytes b_;
};

// The painted buffer's red samples, row by row.
struct Bild {
    SInt32 w = 0, h = 0;
    SInt32 status = 1;
    Bytes werte;
    UInt8 at(SInt32 x, SInt32 y) const { return werte[std::size_t(y * w + x)]; }
    int Schwarz(SInt32 x0, SInt32 y0, SInt32 x1, SInt32 y1) const {
        int n = 0;
        for (SInt32 y = y0; y < y1; ++y)
            for (SInt32 x = x0; x < x1; ++x) n += at(x, y) < 128;
        return n;
    }
    // Rows from the first to the last with ink; 0 without ink.
    int Tintenhoehe() const {
        int oben = -1, unten = -1;
        for (SInt32 y = 0; y < h; ++y)
            if (Schwarz(0, y, w, y + 1) > 0) {
                if (oben < 0) oben = y;
                unten = y;
            }
        return oben < 0 ? 0 : unten - oben + 1;
    }
};

// Paints into a w x h buffer filled with grey 0x77 first.
Bild Malen(const Bytes& dokument, SInt32 w, SInt32 h, double massstab, SInt32 laenge = -1) {
    Bild b;
    b.w = w;
    b.h = h;
    GWorldPtr gw = nullptr;
    EXPECT_EQ(PrvNewGWorld(&gw, w, h, 32, nullptr), noErr);
    {
        pv::bridges::GWorldLock sperre(gw);
        std::memset(PrvGetBaseAddr(gw), 0x77, std::size_t(PrvGetRowBytes(gw)) * std::size_t(h));
        b.status = PrvRenderMacDraw(gw, dokument.data(), laenge < 0 ? SInt32(dokument.size()) : laenge, massstab);
        for (SInt32 y = 0; y < h; ++y) {
            const UInt8* z = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw)) + std::size_t(y) * PrvGetRowBytes(gw);
            for (SInt32 x = 0; x < w; ++x) {
                EXPECT_TRUE(z[x * 4 + 1] == z[x * 4 + 2] && z[x * 4 + 2] == z[x * 4 + 3]) << x << "," << y;
                b.werte.push_back(z[x * 4 + 1]);
            }
        }
    }
    PrvDisposeGWorld(&gw);
    return b;
}

// Whether the picture has ink (a value below 128) within one pixel of
// (x, y).
bool Tintenah(const Bild& m, SInt32 x, SInt32 y) {
    for (SInt32 dy = -1; dy <= 1; ++dy)
        for (SInt32 dx = -1; dx <= 1; ++dx) {
            const SInt32 nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < m.w && ny < m.h && m.at(nx, ny) < 128) return true;
        }
    return false;
}

// Pixels inked (below 128) in one picture and not in the other: allowed
// where the other has ink within one pixel (the two antialias edges
// differently), counted in `kanten`; the others are returned. A shape
// moved, missing or filled differently shows as pixels of the second kind.
int Abweichungen(const Bild& wir, const Bild& richter, int& kanten) {
    int fern = 0;
    kanten = 0;
    for (SInt32 y = 0; y < wir.h; ++y)
        for (SInt32 x = 0; x < wir.w; ++x) {
            const bool a = wir.at(x, y) < 128, b = richter.at(x, y) < 128;
            if (a == b) continue;
            ++(Tintenah(a ? richter : wir, x, y) ? kanten : fern);
        }
    return fern;
}

}  // namespace

// Every kind of object that is drawn, at scale 2, against ImageMagick
// drawing the same shapes in image pixels (shifted by half a pixel, since
// its pixel centres lie on whole coordinates). Tolerance: a pixel inked in
// one picture and not in the other must have ink within one pixel in the
// other (an edge pixel), at most 3 % of the picture.
TEST(PrvMacDraw, DocumentMatchesImageMagicksDrawingOfTheSameShapes) {
    if (!Vorhanden(kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    constexpr int S = 2, W = 100, H = 80;
    Dokument d(W, H);
    d.Form(4, 0, 2, 5, 5, 20, 30)                   // filled rectangle, 1-point pen
        .Form(4, 1, 3, 5, 40, 25, 70)               // outlined rectangle, 2-point pen
        .Form(6, 0, 2, 30, 5, 50, 35)               // filled oval
        .Form(5, 2, 3, 30, 45, 55, 90, 5)           // rounded rectangle, white inside
        .Linie(4, 5, 70, 60, 58)                    // 3.5-point line
        .Polygon(0, 2, {{75, 5}, {95, 10}, {85, 28}})  // filled triangle, no outline
        .Polygon(1, 2, {{60, 60}, {95, 62}, {80, 76}, {60, 60}})  // outlined
        .Freihand(2, 40, 62, {{5, 0}, {5, 5}, {0, 5}})
        .Gruppe()
        .Gruppe()
        .Form(4, 0, 2, 58, 5, 64, 12)
        .Ende()
        .Form(6, 0, 2, 66, 20, 76, 32)
        .Ende()
        .Form(4, 0, 0, 22, 32, 27, 38);  // after the group; no outline (pen 0)
    const Bild wir = Malen(d.Daten(), W * S, H * S, S);
    ASSERT_EQ(wir.status, noErr);

    // The same in image pixels (coordinates times 2, pens times 2).
    const std::string zeichnung =
        "translate -0.5,-0.5 fill black stroke black "
        "stroke-width 2 rectangle 10,10 60,40 "
        "fill none stroke-width 4 rectangle 80,10 140,50 "
        "fill black stroke-width 2 ellipse 40,80 30,20 0,360 "
        "fill white stroke-width 4 roundrectangle 90,60 180,110 6.25,6.25 "
        "fill black stroke-width 7 line 10,140 120,116 "
        "stroke none polygon 150,10 190,20 170,56 "
        "fill none stroke black stroke-width 2 polyline 120,120 190,124 160,152 120,120 "
        "line 80,124 90,124 line 90,124 100,134 line 100,134 100,144 "
        "fill black rectangle 10,116 24,128 ellipse 52,142 12,10 0,360 "
        "stroke none rectangle 64,44 76,54";
    pvtest::TempDir ordner;
    const std::string grau = (ordner / "richter.gray").string();
    ASSERT_TRUE(pvtool::Ausfuehren({kConvert, "-size", std::to_string(W * S) + "x" + std::to_string(H * S),
                                    "xc:white", "-draw", zeichnung, "-depth", "8", "gray:" + grau}));
    Bild richter;
    richter.w = W * S;
    richter.h = H * S;
    richter.werte = pvtool::Lesen(grau);
    ASSERT_EQ(richter.werte.size(), std::size_t(W * S * H * S));
    int kanten = 0;
    EXPECT_EQ(Abweichungen(wir, richter, kanten), 0);
    EXPECT_LE(kanten, W * S * H * S * 3 / 100);
    // The shapes are there: inside the filled rectangle, the white inside of
    // the rounded one, the nested group's rectangle, the one after it.
    EXPECT_EQ(wir.at(30, 20), 0);
    EXPECT_EQ(wir.at(130, 30), 255);
    EXPECT_EQ(wir.at(130, 85), 255);
    EXPECT_EQ(wir.at(17, 122), 0);
    EXPECT_EQ(wir.at(70, 49), 0);
}

// The fill kinds: 1 outlines only, 0 fills black, 2 fills rounded
// rectangles white and every other shape black. A first object of type 0
// leaves only the white paper; nothing outside the drawing's area is
// touched.
TEST(PrvMacDraw, FillKindsAndEmptyDocuments) {
    struct Fall {
        const char* name;
        int typ, fuellung;
        UInt8 innen;
    };
    const Fall faelle[] = {
        {"rectangle, no fill", 4, 1, 255},     {"rectangle, fill 0", 4, 0, 0},
        {"rectangle, fill 2", 4, 2, 0},        {"rounded, fill 2", 5, 2, 255},
        {"rounded, fill 7", 5, 7, 0},          {"oval, fill 2", 6, 2, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Dokument d(40, 30);
        d.Form(f.typ, f.fuellung, 2, 5, 5, 25, 35, 3);
        const Bild b = Malen(d.Daten(), 40, 30, 1);
        ASSERT_EQ(b.status, noErr);
        EXPECT_EQ(b.at(20, 15), f.innen);
        EXPECT_LT(b.at(20, 5), 128);  // the outline
        EXPECT_EQ(b.at(2, 2), 255);   // the paper
    }
    Dokument leer(20, 10);
    leer.Ende().Form(4, 0, 2, 0, 0, 10, 20);
    const Bild b = Malen(leer.Daten(), 30, 12, 1);
    EXPECT_EQ(b.status, noErr);
    EXPECT_EQ(b.Schwarz(0, 0, 20, 10), 0);
    EXPECT_EQ(b.at(19, 9), 255);
    EXPECT_EQ(b.at(20, 0), 0x77);  // beyond the drawing's width
    EXPECT_EQ(b.at(0, 10), 0x77);
}

// Size code 3 (and any code without its own size) draws at 12 points, 6 at
// 24; the scale multiplies the size.
TEST(PrvMacDraw, TextSizesFollowTheSizeCodeAndTheScale) {
    auto hoehe = [](int code, double massstab) {
        Dokument d(60, 40);
        d.Text(3, code, 2, 2, "HH");
        const Bild b = Malen(d.Daten(), SInt32(60 * massstab), SInt32(40 * massstab), massstab);
        EXPECT_EQ(b.status, noErr);
        return b.Tintenhoehe();
    };
    const int zwoelf = hoehe(3, 1);
    EXPECT_GE(zwoelf, 7);
    EXPECT_LE(zwoelf, 10);
    EXPECT_EQ(hoehe(0, 1), zwoelf);
    EXPECT_EQ(hoehe(3, 1), hoehe(9, 1));
    EXPECT_NEAR(hoehe(6, 1), 2 * zwoelf, 1);
    EXPECT_NEAR(hoehe(3, 2), 2 * zwoelf, 1);
    EXPECT_LT(hoehe(1, 1), zwoelf);
}

// Groups nest; drawing goes on after the outer group's end record; a type
// above 10 ends the drawing quietly; the document is only read, so a second
// painting gives the same picture.
TEST(PrvMacDraw, GroupsUnknownTypesAndRepeatedPainting) {
    Dokument d(40, 10);
    d.Gruppe().Form(4, 0, 0, 0, 0, 10, 5).Gruppe().Form(4, 0, 0, 0, 10, 10, 15).Ende().Ende();
    d.Form(4, 0, 0, 0, 20, 10, 25);
    d.Roh({11, 0, 0, 0, 0, 0, 0, 0});
    d.Form(4, 0, 0, 0, 30, 10, 35);
    const Bytes vorher = d.Daten();
    const Bild b = Malen(d.Daten(), 40, 10, 1);
    ASSERT_EQ(b.status, noErr);
    EXPECT_EQ(b.at(2, 5), 0);
    EXPECT_EQ(b.at(12, 5), 0);
    EXPECT_EQ(b.at(22, 5), 0);
    EXPECT_EQ(b.at(32, 5), 255);  // after the unknown type
    EXPECT_EQ(d.Daten(), vorher);
    EXPECT_EQ(Malen(d.Daten(), 40, 10, 1).werte, b.werte);

    // The list routine's answer: the offset after the end record.
    Dokument g(10, 10);
    g.Gruppe().Form(4, 0, 0, 0, 0, 5, 5).Ende().Form(4, 0, 0, 0, 5, 5, 10);
    GWorldPtr gw = nullptr;
    ASSERT_EQ(PrvNewGWorld(&gw, 10, 10, 32, nullptr), noErr);
    {
        pv::bridges::GWorldLock sperre(gw);
        CGContextRef c = PrvCreateGWorldContext(gw, false, nullptr, false);
        ASSERT_NE(c, nullptr);
        const SInt32 ende = SInt32(g.Daten().size());
        EXPECT_EQ(PrvRenderMacDrawObjects(c, g.Daten().data(), ende, 512 + 40, 1, 10), 512 + 40 + 24 + 8);
        EXPECT_EQ(PrvRenderMacDrawObjects(c, g.Daten().data(), ende, 512, 1, 10), ende);
        EXPECT_EQ(PrvRenderMacDrawObjects(c, g.Daten().data(), ende - 1, 512, 1, 10), -1);
        PrvReleaseContext(&c);
    }
    PrvDisposeGWorld(&gw);
}

// Damaged documents are refused with eofErr (what was drawn before the
// damage stays); wrong arguments with paramErr.
TEST(PrvMacDraw, DamagedDocumentsAreRefused) {
    auto mitrechteck = [] {
        Dokument d(20, 10);
        d.Form(4, 0, 0, 0, 0, 10, 5);
        return d;
    };
    struct Fall {
        const char* name;
        Bytes daten;
    };
    std::vector<Fall> faelle;
    {
        Bytes b = mitrechteck().Form(4, 0, 0, 0, 10, 10, 15).Daten();
        b.resize(b.size() - 3);
        faelle.push_back({"rectangle cut short", b});
    }
    faelle.push_back({"end record cut short", mitrechteck().Roh({0, 0, 0}).Daten()});
    {
        Bytes b = mitrechteck().Polygon(0, 2, {{0, 0}, {10, 0}, {5, 5}}).Daten();
        b[512 + 24 + 13] = 9;  // nine points in a record of three
        faelle.push_back({"polygon with more points than its record", b});
    }
    {
        Bytes b = mitrechteck().Polygon(0, 2, {{0, 0}, {10, 0}, {5, 5}}).Daten();
        b[512 + 24 + 8] = 0x7F;  // a data size of about 2 GB
        faelle.push_back({"polygon larger than the document", b});
    }
    {
        Bytes b = mitrechteck().Freihand(2, 1, 1, {{1, 1}, {2, 2}}).Daten();
        b[512 + 24 + 12] = 1;  // 259 points
        faelle.push_back({"freehand with more steps than its record", b});
    }
    {
        Bytes b = mitrechteck().Text(3, 3, 1, 1, "abc").Daten();
        b[512 + 24 + 18] = 2;  // 515 characters
        faelle.push_back({"text running past the end", b});
    }
    {
        Dokument d = mitrechteck();
        for (int i = 0; i < 40; ++i) d.Gruppe();
        faelle.push_back({"groups nested 40 deep", d.Daten()});
    }
    faelle.push_back({"group cut short", mitrechteck().Roh({10, 0, 0, 0, 2, 0, 0, 0, 0, 0}).Daten()});
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const Bild b = Malen(f.daten, 20, 10, 1);
        EXPECT_EQ(b.status, eofErr);
        EXPECT_EQ(b.at(2, 5), 0);     // the rectangle before the damage
        EXPECT_EQ(b.at(15, 5), 255);  // the paper
    }

    const Bytes gut = mitrechteck().Daten();
    EXPECT_EQ(Malen(gut, 20, 10, 1, 511).status, eofErr);  // shorter than the header
    EXPECT_EQ(Malen(gut, 20, 10, 0).status, paramErr);
    EXPECT_EQ(Malen(gut, 20, 10, -1).status, paramErr);
    GWorldPtr acht = nullptr;
    ASSERT_EQ(PrvNewGWorld(&acht, 20, 10, 8, nullptr), noErr);
    EXPECT_EQ(PrvRenderMacDraw(acht, gut.data(), SInt32(gut.size()), 1), paramErr);
    EXPECT_EQ(PrvRenderMacDraw(nullptr, gut.data(), SInt32(gut.size()), 1), paramErr);
    EXPECT_EQ(PrvRenderMacDraw(acht, nullptr, 600, 1), paramErr);
    PrvDisposeGWorld(&acht);
}
