// The Windows metafile reader and the metafile-to-PDF conversion: headers,
// extensions and resolution, the size limits, damaged files, enhanced
// metafiles, the comment lines, fonts and texts, drawings compared with
// libwmf's wmf2gd, our own writer's metafiles read back, and the PDF page
// judged by poppler's tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "support/external_tools.h"
#include "support/image_records.h"
#include "support/process.h"
#include "support/writer_fixture.h"
#include "bridges/PrvGWorld.h"
#include "formats/vector/MetafileToPdf.h"
#include "formats/vector/VectorReaders.h"
#include "formats/vector/Wmf.h"
#include "formats/vector/WmfWriter.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"

namespace {

using Bytes = std::vector<UInt8>;

// ---- A small metafile writer

void W16(Bytes& d, SInt32 v) {
    d.push_back(UInt8(v));
    d.push_back(UInt8(UInt32(v) >> 8));
}
void W32(Bytes& d, SInt64 v) {
    W16(d, SInt32(v & 0xFFFF));
    W16(d, SInt32((UInt64(v) >> 16) & 0xFFFF));
}

struct Wmf {
    Bytes records;
    SInt64 groesster = 3;  // the largest record in words
    // A record of 16-bit words and raw bytes after them (padded to words).
    Wmf& R(SInt32 funktion, std::vector<SInt32> worte = {}, Bytes roh = {}) {
        Bytes b;
        for (SInt32 w : worte) W16(b, w);
        b.insert(b.end(), roh.begin(), roh.end());
        if (b.size() & 1) b.push_back(0);
        W32(records, SInt64(3 + b.size() / 2));
        W16(records, funktion);
        records.insert(records.end(), b.begin(), b.end());
        groesster = std::max(groesster, SInt64(3 + b.size() / 2));
        return *this;
    }
    // A record given with its own size word (damaged files).
    Wmf& Roh(SInt64 groesse, SInt32 funktion, std::vector<SInt32> worte = {}) {
        W32(records, groesse);
        W16(records, funktion);
        for (SInt32 w : worte) W16(records, w);
        return *this;
    }
    static std::vector<SInt32> Farbe(UInt8 r, UInt8 g, UInt8 b) { return {r | g << 8, b}; }
    Wmf& Stift(SInt32 stil, SInt32 breite, UInt8 r, UInt8 g, UInt8 b) {
        auto f = Farbe(r, g, b);
        return R(0x02FA, {stil, breite, 0, f[0], f[1]});
    }
    Wmf& Pinsel(SInt32 stil, UInt8 r, UInt8 g, UInt8 b) {
        auto f = Farbe(r, g, b);
        return R(0x02FC, {stil, f[0], f[1], 0});
    }
    Wmf& Schrift(SInt32 hoehe, const std::string& name, SInt32 winkel = 0) {
        Bytes roh;
        for (SInt32 w : {hoehe, 0, winkel, winkel, 400}) W16(roh, w);
        roh.insert(roh.end(), 8, 0);
        Bytes n(name.begin(), name.end());
        n.resize(32, 0);
        roh.insert(roh.end(), n.begin(), n.end());
        return R(0x02FB, {}, roh);
    }
    Wmf& Waehlen(SInt32 i) { return R(0x012D, {i}); }
    Wmf& Text(SInt32 x, SInt32 y, const std::string& s) {
        Bytes roh(s.begin(), s.end());
        if (roh.size() & 1) roh.push_back(0);
        W16(roh, y);
        W16(roh, x);
        return R(0x0521, {SInt32(s.size())}, roh);
    }
    // The whole file: a placeable header when box is given, the standard
    // header, the records and an end record.
    Bytes Datei(bool placeable = true, std::array<SInt32, 4> box = {0, 0, 100, 100}, SInt32 upi = 72,
                SInt32 objekte = 8, bool ende = true) const {
        Bytes body = records;
        if (ende) {
            W32(body, 3);
            W16(body, 0);
        }
        Bytes d;
        if (placeable) {
            W32(d, 0x9AC6CDD7LL);
            W16(d, 0);
            for (SInt32 v : box) W16(d, v);
            W16(d, upi);
            W32(d, 0);
            UInt16 summe = 0;
            for (std::size_t i = 0; i < 20; i += 2) summe ^= UInt16(d[i] | d[i + 1] << 8);
            W16(d, summe);
        }
        W16(d, 1);
        W16(d, 9);
        W16(d, 0x300);
        W32(d, SInt64(9 + body.size() / 2));
        W16(d, objekte);
        W32(d, groesster);
        W16(d, 0);
        d.insert(d.end(), body.begin(), body.end());
        return d;
    }
};

// A bitmap record body (STRETCHDIB or SETDIBTODEV): 8-bit rows of indexes
// with a grey table.
Bytes Dib8(SInt32 w, SInt32 h, SInt32 zeilen = -1) {
    Bytes b;
    for (SInt64 v : {SInt64(40), SInt64(w), SInt64(h)}) W32(b, v);
    W16(b, 1);
    W16(b, 8);
    for (int i = 0; i < 6; ++i) W32(b, i == 4 ? 256 : 0);
    for (int i = 0; i < 256; ++i) {
        b.push_back(UInt8(i));
        b.push_back(UInt8(i));
        b.push_back(UInt8(i));
        b.push_back(0);
    }
    const SInt32 zeile = (w + 3) / 4 * 4;
    for (SInt32 y = 0; y < (zeilen < 0 ? h : zeilen); ++y)
        for (SInt32 x = 0; x < zeile; ++x) b.push_back(UInt8((x * 7 + y * 3) & 0xFF));
    return b;
}

class WmfReader : public pvtest::WriterTest {
protected:
    void SetUp() override {
        WriterTest::SetUp();
        G_origingParameterPtr->Openmaximummetafileimportsize = 4000;
        G_origingParameterPtr->Openmetafilemaxy = 4000;
        G_origingParameterPtr->Openwmfusewindoworg = 0;
        G_origingParameterPtr->Openwmfignorebw = 0;
        G_origingParameterPtr->Openmetafilefontscale = 0x10000;
    }
    struct Ergebnis {
        bool ok = false, gemeldet = false;
        Bildrec* bild = nullptr;
    };
    Ergebnis Lesen(Bytes d, const std::string& name = "bild.wmf", SInt32 maxb = 0, SInt32 maxh = 0,
                   SInt32 modus = 1) {
        Ergebnis e;
        Initbildptr(e.bild);
        Behalten(e.bild);
        e.ok = Wmfauspacken(e.bild, reinterpret_cast<Ptr>(d.data()), SInt32(d.size()), Str255(name), modus, nullptr,
                            maxb > 0, maxb, maxh, e.gemeldet);
        return e;
    }
    static std::string Kommentar(const Bildrec* b) {
        if (!b->Kommentarhdl || !*b->Kommentarhdl) return std::string();
        return std::string(*b->Kommentarhdl, std::size_t(GetHandleSize(b->Kommentarhdl)));
    }
    // Renders the file with wmf2gd and compares the two pictures: pixels
    // further apart than the fuzz.
    long Abweichendzuwmf2gd(const Bytes& d, const Bildrec* b_, const std::string& name) {
        const std::string wmf = Pfad(name + ".wmf"), png = Pfad(name + "-gd.png"), unser = Pfad(name + ".ppm");
        pvtool::Schreiben(wmf, d);
        // wmf2gd spreads the box over one pixel less than its size: asked
        // for one pixel more each way, its first width x height pixels put
        // each unit where we do.
        const std::string b = std::to_string(b_->Bildbreite), h = std::to_string(b_->Bildhoehe);
        if (!pvtool::Ausfuehren({"/usr/bin/wmf2gd", "-t", "png", "--maxwidth=" + std::to_string(b_->Bildbreite + 1),
                                 "--maxheight=" + std::to_string(b_->Bildhoehe + 1), "--maxsize", "-o", png, wmf}) ||
            !pvtool::Ausfuehren({"/usr/bin/convert", png, "-crop", b + "x" + h + "+0+0", "+repage", png}))
            return -1;
        // Our picture as a PPM.
        std::string ppm = "P6\n" + b + " " + h + "\n255\n";
        const std::vector<UInt8> rgba = pvtest::Rgbapixel(b_);
        for (std::size_t i = 0; i < rgba.size(); i += 4) ppm.append(reinterpret_cast<const char*>(&rgba[i]), 3);
        pvtest::FileSandbox::Write(unser, ppm);
        pvtest::ProcessOptions c;
        c.out = pvtest::Stream::Capture();
        c.err = pvtest::Stream::Capture();
        const pvtest::ProcessResult r = pvtest::RunProcess(
            {"/usr/bin/compare", "-metric", "AE", "-fuzz", "20%", png, unser, Pfad(name + "-diff.png")}, c);
        try {
            return std::stol(r.err);
        } catch (...) {
            return -2;
        }
    }
};

Bytes Linie(SInt32 x0, SInt32 y0, SInt32 x1, SInt32 y1, bool placeable = true) {
    Wmf w;
    w.R(0x0214, {y0, x0}).R(0x0213, {y1, x1});
    return w.Datei(placeable, {0, 0, 100, 100});
}

// Placeable headers are read under any name, plain ones only as .wmf or
// .emf; units per inch from 11 to 1999 become the resolution.
TEST_F(WmfReader, HeadersNamesAndResolution) {
    struct Fall {
        bool placeable;
        const char* name;
        SInt32 upi;
        bool ok;
        double aufloesung;
    };
    const Fall faelle[] = {
        {true, "a.txt", 1440, true, 1440}, {true, "a.wmf", 10, true, 0},  {true, "a.wmf", 2000, true, 0},
        {false, "a.wmf", 0, true, 0},      {false, "B.Emf", 0, true, 0}, {false, "a.txt", 0, false, 0},
        {false, "wmf", 0, false, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Wmf w;
        w.R(0x0214, {0, 0}).R(0x0213, {50, 100});
        Ergebnis e = Lesen(w.Datei(f.placeable, {0, 0, 100, 50}, f.upi), f.name);
        EXPECT_EQ(e.ok, f.ok);
        EXPECT_FALSE(e.gemeldet);
        if (!e.ok) continue;
        EXPECT_EQ(e.bild->Bildbreite, 100);
        EXPECT_EQ(e.bild->Bildhoehe, 50);
        EXPECT_EQ(e.bild->Bildtiefe, 32);
        EXPECT_EQ(e.bild->Formatcode, FourCC("WMF "));
        EXPECT_EQ(e.bild->Aufloesungx, f.aufloesung);
        EXPECT_EQ(e.bild->Formatname.str(), "WMF");
    }
}

// The size limits keep the proportions; the palette holds the colours used.
TEST_F(WmfReader, SizeLimitsAndPalette) {
    struct Fall {
        SInt32 b, h, rb, rh;
    };
    for (const Fall& f : {Fall{4000, 1000, 2000, 500}, Fall{1000, 4000, 500, 2000}, Fall{300, 200, 300, 200}}) {
        Wmf w;
        w.Stift(0, 1, 255, 0, 0).Waehlen(0).R(0x0214, {0, 0}).R(0x0213, {f.h, f.b});
        Ergebnis e = Lesen(w.Datei(), "a.wmf", 2000, 2000);
        ASSERT_TRUE(e.ok);
        EXPECT_EQ(e.bild->Bildbreite, f.rb);
        EXPECT_EQ(e.bild->Bildhoehe, f.rh);
        // White, black and the red pen.
        int rot = 0;
        for (int i = 0; i < 4; ++i) rot += e.bild->Bildpalette[i].red == 0xFFFF && e.bild->Bildpalette[i].green == 0;
        EXPECT_EQ(rot, 1);
    }
    // The preferences bound the image when no limits are given.
    G_origingParameterPtr->Openmaximummetafileimportsize = 400;
    Ergebnis e = Lesen(Linie(0, 0, 800, 100));
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(e.bild->Bildbreite, 400);
    EXPECT_EQ(e.bild->Bildhoehe, 50);
}

// Damaged and hostile files end safely: a record of size 0 or one past the
// data ends the walk, point counts stay within their record, SAVEDC levels
// are bounded, bitmap rows must lie in their record.
TEST_F(WmfReader, DamagedFilesEndSafely) {
    struct Fall {
        const char* was;
        Bytes datei;
        bool ok;
    };
    std::vector<Fall> faelle;
    {
        Wmf w;
        w.R(0x0214, {0, 0}).R(0x0213, {10, 10}).Roh(0, 0x0213, {20, 20});
        faelle.push_back({"size 0", w.Datei(true, {0, 0, 100, 100}, 72, 8, false), true});
    }
    {
        Wmf w;
        w.R(0x0214, {0, 0}).R(0x0213, {10, 10}).Roh(0x7FFFFFFF, 0x0213, {20, 20});
        faelle.push_back({"size past the data", w.Datei(), true});
    }
    {
        Wmf w;
        w.R(0x0214, {0, 0}).R(0x0213, {10, 10}).Roh(-5, 0x0213, {20, 20});
        faelle.push_back({"negative size", w.Datei(), true});
    }
    {
        Wmf w;
        w.R(0x0538, {3, 30000, 30000, 30000, 5, 5, 50, 50});  // counts far beyond the record
        w.R(0x0214, {0, 0}).R(0x0213, {10, 10});
        faelle.push_back({"polypolygon counts", w.Datei(), true});
    }
    {
        Wmf w;
        for (int i = 0; i < 500; ++i) w.R(0x001E);
        for (int i = 0; i < 600; ++i) w.R(0x0127, {-1});
        w.R(0x0214, {0, 0}).R(0x0213, {10, 10});
        faelle.push_back({"savedc", w.Datei(), true});
    }
    {
        Wmf w;
        Bytes dib = Dib8(64, 64, 10);  // rows for 10 of 64 lines
        w.R(0x0F43, {0x20, 0xCC, 0, 64, 64, 0, 0, 64, 64, 0, 0}, dib);
        faelle.push_back({"bitmap rows past the record", w.Datei(), true});
    }
    {
        Wmf w;
        Bytes dib = Dib8(9000, 2, 0);
        w.R(0x0F43, {0x20, 0xCC, 0, 2, 9000, 0, 0, 2, 100, 0, 0}, dib);
        faelle.push_back({"bitmap too wide", w.Datei(), true});
    }
    {
        Wmf w;
        w.R(0x0201, {0, 0}).R(0x0102, {1}).R(0x0209, {0, 0});
        faelle.push_back({"only attributes", w.Datei(), false});
    }
    {
        Wmf w;
        w.R(0x0214, {0, 0}).R(0x0213, {10, 10});
        faelle.push_back({"1000 objects", w.Datei(true, {0, 0, 100, 100}, 72, 1000), false});
    }
    {
        Bytes d = Linie(0, 0, 50, 50);
        d.resize(d.size() - 9);
        faelle.push_back({"truncated, no end record", d, false});
    }
    {
        Wmf w;
        w.R(0x0324, {30000, 1, 1, 40, 40});
        faelle.push_back({"polygon count past the record", w.Datei(), true});
    }
    for (Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        Ergebnis e = Lesen(f.datei);
        EXPECT_EQ(e.ok, f.ok);
        // Every prefix reads without harm (the sanitizers watch).
        for (std::size_t n = 0; n < f.datei.size(); n += 7) Lesen(Bytes(f.datei.begin(), f.datei.begin() + n));
    }
    // A record of size 0 stops the walk before what follows.
    Ergebnis e = Lesen(faelle[0].datei);
    EXPECT_EQ(e.bild->Bildbreite, 10);
}

// An enhanced metafile is read; its size comes from its header.
TEST_F(WmfReader, EnhancedMetafilesAreRead) {
    // A header without a reference device: the bounds give the size.
    Bytes d;
    W32(d, 1);
    W32(d, 88);
    for (SInt64 v : {0, 0, 639, 479, 0, 0, 1000, 1000}) W32(d, v);
    d.insert(d.end(), {' ', 'E', 'M', 'F'});
    d.resize(88, 0);
    W32(d, 14);
    W32(d, 20);
    d.resize(108, 0);
    Ergebnis e = Lesen(d, "bild.emf", 0, 0, 0);
    ASSERT_TRUE(e.ok);
    EXPECT_FALSE(e.gemeldet);
    EXPECT_EQ(e.bild->Bildbreite, 640);
    EXPECT_EQ(e.bild->Bildhoehe, 480);
}

// The comment: the coordinate set-up, the content, unhandled functions
// once each, and missing fonts once.
TEST_F(WmfReader, CommentLines) {
    Wmf w;
    w.R(0x020B, {0, 0}).R(0x020C, {50, 100});
    for (int i = 0; i < 5; ++i) w.R(0x0B23, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    w.Schrift(-12, "Nowhere Sans").Waehlen(0).Text(10, 10, "a").Schrift(-12, "Nowhere Sans").Waehlen(1);
    w.Text(20, 20, "b").R(0x0214, {0, 0}).R(0x0213, {50, 100});
    Ergebnis e = Lesen(w.Datei());
    ASSERT_TRUE(e.ok);
    const std::string k = Kommentar(e.bild);
    EXPECT_NE(k.find("WindowOrg: 0 + 0"), std::string::npos) << k;
    EXPECT_NE(k.find("WindowExt: 100 + 50"), std::string::npos) << k;
    EXPECT_NE(k.find("Content: 0 + 0 + 100 + 50"), std::string::npos) << k;
    EXPECT_NE(k.find("Unsupported metafile records: $B23(2851)\r"), std::string::npos) << k;
    EXPECT_NE(k.find("Missing Fonts:Nowhere Sans"), std::string::npos) << k;
    EXPECT_EQ(k.find("Nowhere Sans + "), std::string::npos) << k;
}

// Fonts, texts and objects as the scan and the replay make them.
TEST_F(WmfReader, FontsTextsAndObjects) {
    using namespace pv::wmf;
    Wmfrec rec;
    rec.objekte.assign(4, std::nullopt);
    for (auto [hoehe, groesse] : {std::pair{-12, 15}, std::pair{12, 12}}) {
        Wmf w;
        w.Schrift(hoehe, "Times New Roman");
        const Bytes& r = w.records;
        Leser l{r.data(), 6, SInt64(r.size())};
        rec.objekte.assign(4, std::nullopt);
        Wmfobjekterzeugen(rec, l, kSchrift, true);
        ASSERT_TRUE(rec.objekte[0].has_value());
        EXPECT_EQ(rec.objekte[0]->groesse, groesse);
        EXPECT_NE(rec.objekte[0]->schriftnummer, 0);
        G_origingParameterPtr->Openmetafilefontscale = 0x20000;
        Wmfobjektwaehlen(rec, &*rec.objekte[0]);
        EXPECT_EQ(rec.attr.schriftgroesse, 2 * groesse);
        G_origingParameterPtr->Openmetafilefontscale = 0x10000;
    }
    EXPECT_TRUE(rec.fehlendeschriften.empty());
    {
        // A pen of width 0 draws one pixel wide.
        Wmf w;
        w.Stift(0, 0, 1, 2, 3);
        Leser l{w.records.data(), 6, SInt64(w.records.size())};
        rec.objekte.assign(1, std::nullopt);
        Wmfobjekterzeugen(rec, l, kStift, true);
        EXPECT_EQ(rec.objekte[0]->breite, 1);
        // No free slot: nothing is made.
        Leser l2{w.records.data(), 6, SInt64(w.records.size())};
        Wmfobjekterzeugen(rec, l2, kStift, true);
        EXPECT_EQ(rec.objekte.size(), 1u);
    }
    struct Text {
        const char* bytes;
        SInt32 anzahl;
        const char* erwartet;
    };
    for (const Text& t : {Text{"%uabc", 5, "abc"}, Text{"a\x01" "b", 3, "ab"}, Text{"caf\xE9", 4, "caf\x8E"}}) {
        const Bytes b(t.bytes, t.bytes + std::strlen(t.bytes));
        Leser l{b.data(), 0, SInt64(b.size())};
        EXPECT_EQ(Wmftextlesen(l, t.anzahl), t.erwartet);
    }
}

// Hand-built drawings render like libwmf's wmf2gd: fewer than 1 in 40
// pixels further apart than 20 % (slanted and curved edges are rasterised
// a little differently).
TEST_F(WmfReader, RendersLikeWmf2gd) {
    if (!pvtool::Vorhanden("/usr/bin/wmf2gd")) GTEST_SKIP() << "wmf2gd missing";
    struct Fall {
        const char* name;
        Wmf w;
    };
    std::vector<Fall> faelle;
    auto rahmen = [](Wmf& w, SInt32 b, SInt32 h) {
        // A white hollow frame over the whole box sets the bounds.
        w.Stift(0, 1, 255, 255, 255).Pinsel(1, 0, 0, 0).Waehlen(0).Waehlen(1).R(0x041B, {h, b, 0, 0});
        w.R(0x01F0, {0}).R(0x01F0, {1});
    };
    {
        Wmf w;
        rahmen(w, 200, 100);
        w.Stift(0, 3, 255, 0, 0).Pinsel(0, 0, 0, 255).Waehlen(0).Waehlen(1);
        w.R(0x041B, {60, 80, 10, 10});                        // rectangle
        w.R(0x0324, {3, 120, 10, 190, 10, 150, 35});           // polygon
        w.R(0x0214, {95, 5}).R(0x0213, {95, 195});             // line
        faelle.push_back({"shapes", w});
    }
    {
        Wmf w;
        rahmen(w, 160, 120);
        w.Stift(0, 2, 0, 128, 0).Pinsel(0, 255, 200, 0).Waehlen(0).Waehlen(1);
        w.R(0x0538, {2, 4, 4, 10, 10, 70, 10, 70, 70, 10, 70, 30, 30, 50, 30, 50, 50, 30, 50});  // square with a hole
        w.R(0x0325, {4, 90, 10, 150, 10, 90, 60, 150, 60});     // polyline
        w.R(0x01F0, {1}).Pinsel(1, 0, 0, 0).Waehlen(1);
        w.R(0x0418, {110, 150, 70, 90});                        // hollow ellipse
        w.R(0x0817, {75, 30, 75, 70, 115, 70, 75, 30});         // arc of a circle: its upper part
        faelle.push_back({"paths", w});
    }
    {
        Wmf w;
        rahmen(w, 120, 80);
        w.R(0x0103, {1});  // device pixels, y downwards
        w.Stift(0, 1, 0, 0, 0).Pinsel(0, 200, 0, 0).Waehlen(0).Waehlen(1);
        w.R(0x081A, {10, 60, 40, 110, 70, 110, 10, 10});  // pie: the upper right quarter
        faelle.push_back({"map mode 1 and pie", w});
    }
    for (Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const Bytes d = f.w.Datei(true, {0, 0, 0, 0}, 72);
        // The placeable box of the drawing, for wmf2gd's size.
        Ergebnis e = Lesen(d);
        ASSERT_TRUE(e.ok);
        Bytes mitbox = f.w.Datei(true, {0, 0, e.bild->Bildbreite, e.bild->Bildhoehe}, 72);
        e = Lesen(mitbox);
        ASSERT_TRUE(e.ok);
        const long abweichend = Abweichendzuwmf2gd(mitbox, e.bild, f.name);
        EXPECT_GE(abweichend, 0);
        EXPECT_LT(abweichend, e.bild->Bildbreite * e.bild->Bildhoehe / 40);
        // Something was drawn: dark or coloured pixels.
        const std::vector<UInt8> rgba = pvtest::Rgbapixel(e.bild);
        long farbig = 0;
        for (std::size_t i = 0; i < rgba.size(); i += 4) farbig += rgba[i] < 200 || rgba[i + 1] < 200 || rgba[i + 2] < 200;
        EXPECT_GT(farbig, 100);
    }
}

// The placeable box: boxes away from the origin, not square, with several
// units per inch, draw as wmf2gd draws the same file (one unit a pixel,
// the box's left and top at the picture's corner), and the units per inch
// become the resolution. A box given with its corners reversed names the
// same rectangle: the same picture as the box in order, as wmf2gd draws it
// too.
TEST_F(WmfReader, PlaceableBoxesPlaceTheDrawingAsWmf2gdDoes) {
    struct Fall {
        SInt32 links, oben, rechts, unten, upi;
        double aufloesung;
    };
    const Fall faelle[] = {
        {100, 40, 300, 140, 96, 96},
        {-60, 25, 90, 245, 1440, 1440},
        {1000, -300, 1120, -210, 2540, 0},
        {7, 300, 187, 380, 72, 72},
    };
    const bool gd = pvtool::Vorhanden("/usr/bin/wmf2gd");
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.links << "," << f.oben << " " << f.rechts << "," << f.unten);
        const SInt32 b = f.rechts - f.links, h = f.unten - f.oben;
        Wmf w;
        // A white hollow frame over the whole box sets the bounds; a red
        // block at its upper left and a blue bar at its lower right.
        w.Stift(0, 1, 255, 255, 255).Pinsel(1, 0, 0, 0).Waehlen(0).Waehlen(1);
        w.R(0x041B, {f.unten, f.rechts, f.oben, f.links}).R(0x01F0, {0}).R(0x01F0, {1});
        w.Stift(0, 1, 255, 0, 0).Pinsel(0, 255, 0, 0).Waehlen(0).Waehlen(1);
        w.R(0x041B, {f.oben + h / 3, f.links + b / 4, f.oben + 5, f.links + 5});
        w.R(0x01F0, {0}).R(0x01F0, {1});
        w.Stift(0, 1, 0, 0, 255).Pinsel(0, 0, 0, 255).Waehlen(0).Waehlen(1);
        w.R(0x041B, {f.unten - 4, f.rechts - 6, f.unten - h / 4, f.rechts - b / 2});
        const Bytes d = w.Datei(true, {f.links, f.oben, f.rechts, f.unten}, f.upi);
        Ergebnis e = Lesen(d);
        ASSERT_TRUE(e.ok);
        ASSERT_EQ(e.bild->Bildbreite, b);
        ASSERT_EQ(e.bild->Bildhoehe, h);
        EXPECT_EQ(e.bild->Aufloesungx, f.aufloesung);
        const std::vector<UInt8> bild = pvtest::Rgbapixel(e.bild);
        auto farbe = [&](SInt32 x, SInt32 y) {
            const std::size_t i = (std::size_t(y) * std::size_t(b) + std::size_t(x)) * 4;
            return std::array<UInt8, 3>{bild[i], bild[i + 1], bild[i + 2]};
        };
        EXPECT_EQ(farbe(8, 8), (std::array<UInt8, 3>{255, 0, 0}));
        EXPECT_EQ(farbe(b - 8, h - 6), (std::array<UInt8, 3>{0, 0, 255}));
        EXPECT_EQ(farbe(b / 2 - 2, h / 2), (std::array<UInt8, 3>{255, 255, 255}));
        if (gd) {
            const long abweichend = Abweichendzuwmf2gd(d, e.bild, "box");
            EXPECT_GE(abweichend, 0);
            EXPECT_LT(abweichend, b * h / 40);
        }
        // The corners reversed in x, in y and in both.
        const std::array<SInt32, 4> umgekehrt[] = {{f.rechts, f.oben, f.links, f.unten},
                                                  {f.links, f.unten, f.rechts, f.oben},
                                                  {f.rechts, f.unten, f.links, f.oben}};
        for (const std::array<SInt32, 4>& box : umgekehrt) {
            SCOPED_TRACE(testing::Message() << "reversed " << box[0] << "," << box[1] << " " << box[2] << "," << box[3]);
            const Bytes r = w.Datei(true, box, f.upi);
            Ergebnis u = Lesen(r);
            ASSERT_TRUE(u.ok);
            ASSERT_EQ(u.bild->Bildbreite, b);
            ASSERT_EQ(u.bild->Bildhoehe, h);
            EXPECT_EQ(u.bild->Aufloesungx, f.aufloesung);
            EXPECT_TRUE(pvtest::Rgbapixel(u.bild) == bild) << "not the picture of the box in order";
            if (gd) {
                const long abweichend = Abweichendzuwmf2gd(r, u.bild, "umgekehrt");
                EXPECT_GE(abweichend, 0);
                EXPECT_LT(abweichend, b * h / 40);
            }
        }
    }
}

// "Ignore black and white" (on by default) drops only the black or white
// outline of a polygon without fill: a filled polygon with a black pen
// keeps its outline as wmf2gd draws it, and lines and other shapes keep
// their black pens.
TEST_F(WmfReader, BlackPensUnderIgnoreBlackAndWhite) {
    struct Fall {
        const char* name;
        SInt32 ignorieren;
        SInt32 pinselstil;  // 0 solid yellow, 1 hollow
        bool umriss;        // the black outline is expected
    };
    const Fall faelle[] = {
        {"filled polygon, setting on", 1, 0, true},
        {"filled polygon, setting off", 0, 0, true},
        {"hollow polygon, setting on", 1, 1, false},
        {"hollow polygon, setting off", 0, 1, true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        G_origingParameterPtr->Openwmfignorebw = f.ignorieren;
        Wmf w;
        w.Stift(0, 1, 255, 255, 255).Pinsel(1, 0, 0, 0).Waehlen(0).Waehlen(1).R(0x041B, {100, 120, 0, 0});
        w.R(0x01F0, {0}).R(0x01F0, {1});
        w.Stift(0, 3, 0, 0, 0).Pinsel(f.pinselstil, 255, 255, 0).Waehlen(0).Waehlen(1);
        w.R(0x0324, {4, 20, 20, 100, 20, 100, 60, 20, 60});
        w.R(0x0214, {80, 20}).R(0x0213, {80, 100});  // a black line is drawn in every case
        const Bytes d = w.Datei(true, {0, 0, 121, 101}, 72);
        Ergebnis e = Lesen(d);
        ASSERT_TRUE(e.ok);
        const std::vector<UInt8> rgba = pvtest::Rgbapixel(e.bild);
        auto dunkel = [&](int x, int y) {
            const std::size_t i = (std::size_t(y) * std::size_t(e.bild->Bildbreite) + std::size_t(x)) * 4;
            return rgba[i] < 80 && rgba[i + 1] < 80 && rgba[i + 2] < 80;
        };
        EXPECT_EQ(dunkel(60, 20), f.umriss);
        EXPECT_EQ(dunkel(20, 40), f.umriss);
        EXPECT_FALSE(dunkel(60, 40));
        EXPECT_TRUE(dunkel(60, 80));
        if (f.umriss && pvtool::Vorhanden("/usr/bin/wmf2gd")) {
            const long abweichend = Abweichendzuwmf2gd(d, e.bild, "schwarzerstift");
            EXPECT_GE(abweichend, 0);
            EXPECT_LT(abweichend, e.bild->Bildbreite * e.bild->Bildhoehe / 40);
        }
    }
}

// Our placeable metafiles read back with the written pixels: palette and
// colour images, plain and run-length coded.
TEST_F(WmfReader, OurMetafilesReadBack) {
    struct Fall {
        SInt16 tiefe;
        SInt32 methode;
    };
    for (const Fall& f : {Fall{32, 0}, Fall{8, 0}, Fall{8, 1}, Fall{4, 1}, Fall{1, 0}}) {
        SCOPED_TRACE(testing::Message() << f.tiefe << " bits, method " << f.methode);
        G_origingParameterPtr->Savewmfmethod = f.methode;
        Bildrec* b = Behalten(pvtest::Testbild(61, 37, f.tiefe, [&](SInt32 x, SInt32 y) {
            return f.tiefe == 32 ? 0xFF000000u | UInt32(x * 4) << 16 | UInt32(y * 6) << 8 | UInt32(x ^ y)
                                 : UInt32(x / 5 + 3 * (y / 7)) % (1u << f.tiefe);
        }));
        const std::string name = "r" + std::to_string(f.tiefe) + std::to_string(f.methode) + ".wmf";
        ASSERT_TRUE(Wmfeinpacken(b, b->Bildgworld, b->Bildbreite, b->Bildhoehe, Spec(name), 1, nullptr));
        Ergebnis e = Lesen(pvtool::Lesen(Pfad(name)), "kopie.dat");
        ASSERT_TRUE(e.ok);
        ASSERT_EQ(e.bild->Bildbreite, 61);
        ASSERT_EQ(e.bild->Bildhoehe, 37);
        const std::vector<UInt8> gelesen = pvtest::Rgbapixel(e.bild), quelle = pvtest::Rgbapixel(b);
        EXPECT_EQ(pvtest::Abweichung(gelesen, quelle, 4, 3), 0);
    }
}

// A file whose drawing lies above its window origin is flipped; with "open
// wmf use window org" the window gives the bounds.
TEST_F(WmfReader, WindowOriginRules) {
    Wmf w;
    w.R(0x020B, {0, 0}).R(0x020C, {1000, 2000}).R(0x0214, {-900, 10}).R(0x0213, {-100, 60});
    Ergebnis e = Lesen(w.Datei());
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(e.bild->Bildbreite, 50);
    EXPECT_EQ(e.bild->Bildhoehe, 800);
    G_origingParameterPtr->Openwmfusewindoworg = 1;
    e = Lesen(w.Datei());
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(e.bild->Bildbreite, 2000);
    EXPECT_EQ(e.bild->Bildhoehe, 1000);
    // A single stretched bitmap gives the bounds of its source size.
    Wmf s;
    s.R(0x0F43, {0x20, 0xCC, 0, 48, 64, 0, 0, 10, 10, 20, 10}, Dib8(64, 48));
    e = Lesen(s.Datei());
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(e.bild->Bildbreite, 64);
    EXPECT_EQ(e.bild->Bildhoehe, 48);
    EXPECT_NE(Kommentar(e.bild).find("Content: 10 + 20 + 20 + 30"), std::string::npos);
}

// Drawings that change their window or viewport between their parts, as
// charts do for their plot area: each part lands where its set-up puts it
// (not squeezed into a corner at the scale of the first window). A window
// changed inside SAVEDC and RESTOREDC is judged by wmf2gd; viewports (which
// wmf2gd places otherwise) by the geometry they give.
TEST_F(WmfReader, WindowsAndViewportsBetweenParts) {
    const auto rahmen = [](Wmf& w) {
        w.R(0x0103, {8}).R(0x020B, {0, 0}).R(0x020C, {200, 400});
        w.Stift(0, 2, 0, 0, 255).Pinsel(1, 0, 0, 0).Waehlen(0).Waehlen(1).R(0x041B, {200, 400, 0, 0});
    };
    Wmf fenster;
    rahmen(fenster);
    // A window of a tenth: the red box fills the lower right quarter.
    fenster.R(0x001E).R(0x020B, {0, 0}).R(0x020C, {20, 40});
    fenster.R(0x01F0, {1}).Pinsel(0, 255, 0, 0).Waehlen(1).R(0x041B, {20, 40, 10, 20});
    fenster.R(0x0127, {-1});
    // Back in the first window: a green line corner to corner.
    fenster.Stift(0, 2, 0, 160, 0).Waehlen(2).R(0x0214, {200, 0}).R(0x0213, {0, 400});
    Wmf sicht;
    rahmen(sicht);
    // A viewport of the upper right quarter for the whole window; then a
    // window origin and a shifted viewport origin for a green circle.
    sicht.R(0x020E, {200, 400}).R(0x001E).R(0x020D, {0, 200}).R(0x020E, {100, 200});
    sicht.R(0x01F0, {1}).Pinsel(0, 255, 0, 0).Waehlen(1).R(0x041B, {200, 400, 0, 0});
    sicht.R(0x0127, {-1}).R(0x001E).R(0x020B, {-100, -100}).R(0x0211, {100, 0});
    sicht.R(0x01F0, {1}).Pinsel(0, 0, 200, 0).Waehlen(1).R(0x0418, {0, 0, -80, -80});
    sicht.R(0x0127, {-1});
    const struct {
        const char* name;
        const Wmf& w;
        bool richter;
        std::vector<std::array<int, 5>> punkte;  // x, y, red, green, blue
    } faelle[] = {
        {"window", fenster, true, {{300, 150, 255, 0, 0}, {210, 110, 255, 0, 0}, {100, 100, 255, 255, 255},
                                   {50, 50, 255, 255, 255}, {390, 190, 255, 0, 0}}},
        {"viewport", sicht, false, {{300, 50, 255, 0, 0}, {210, 90, 255, 0, 0}, {100, 50, 255, 255, 255},
                                    {300, 150, 255, 255, 255}, {60, 160, 0, 200, 0}, {150, 160, 255, 255, 255}}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const Bytes d = f.w.Datei(true, {0, 0, 400, 200}, 1440);
        Ergebnis e = Lesen(d);
        ASSERT_TRUE(e.ok);
        ASSERT_EQ(e.bild->Bildbreite, 400);
        ASSERT_EQ(e.bild->Bildhoehe, 200);
        const std::vector<UInt8> rgba = pvtest::Rgbapixel(e.bild);
        for (const auto& p : f.punkte) {
            const UInt8* q = &rgba[4 * (std::size_t(p[1]) * 400 + std::size_t(p[0]))];
            EXPECT_TRUE(std::abs(q[0] - p[2]) < 40 && std::abs(q[1] - p[3]) < 40 && std::abs(q[2] - p[4]) < 40)
                << p[0] << "," << p[1] << ": " << int(q[0]) << " " << int(q[1]) << " " << int(q[2]);
        }
        if (f.richter && pvtool::Vorhanden("/usr/bin/wmf2gd")) {
            const long abweichend = Abweichendzuwmf2gd(d, e.bild, f.name);
            EXPECT_GE(abweichend, 0);
            EXPECT_LT(abweichend, 400 * 200 / 40);
        }
    }
}

// Texts placed as the metafile's drawing model places them: with
// TA_UPDATECP each text stands at the current point and moves it on (digits
// written one record each stand side by side, not over each other); the
// spacing of EXTTEXTOUT puts each character at its advance; a font in the
// Symbol character set draws Greek letters and signs, upright when only
// its orientation (not its escapement) is set. Spacing and the Symbol font
// are judged by wmf2gd (which does not move the current point).
TEST_F(WmfReader, TextPositionsSpacingAndTheSymbolFont) {
    EXPECT_EQ(pv::wmf::Wmfsymboltext("abgp"), "\u03B1\u03B2\u03B3\u03C0");
    EXPECT_EQ(pv::wmf::Wmfsymboltext("ABW12+"), "\u0391\u0392\u03A912+");
    EXPECT_EQ(pv::wmf::Wmfsymboltext("\xB3\xA5\xD6\xE5\xF2"), "\u2265\u221E\u221A\u2211\u222B");
    const auto text = [](SInt32 x, SInt32 y, const std::string& t, std::vector<SInt32> abstaende = {}) {
        Bytes roh(t.begin(), t.end());
        if (roh.size() & 1) roh.push_back(0);
        for (SInt32 a : abstaende) W16(roh, a);
        return std::make_pair(std::vector<SInt32>{y, x, SInt32(t.size()), 0}, roh);
    };
    const auto zeichnung = [&](const std::string& symbolname, UInt8 zeichensatz) {
        Wmf w;
        w.Stift(0, 1, 255, 255, 255).Pinsel(1, 0, 0, 0).Waehlen(0).Waehlen(1).R(0x041B, {300, 400, 0, 0});
        w.Schrift(-40, "Arial").Waehlen(2);
        // Three digits at the current point (TA_UPDATECP | TA_BASELINE).
        w.R(0x012E, {1 | 24}).R(0x0214, {80, 20});
        for (const char* ziffer : {"1", "2", "3"}) {
            const auto [worte, roh] = text(0, 0, ziffer);
            w.R(0x0A32, worte, roh);
        }
        // Three digits spaced 80 units apart.
        w.R(0x012E, {24});
        const auto [worte, roh] = text(20, 160, "456", {80, 80, 80});
        w.R(0x0A32, worte, roh);
        // The Symbol font (character set 2), its orientation a quarter turn
        // and its escapement 0.
        Bytes schrift;
        for (SInt32 v : {-40, 0, 0, 900, 400}) W16(schrift, v);
        for (UInt8 v : {UInt8(0), UInt8(0), UInt8(0), zeichensatz, UInt8(0), UInt8(0), UInt8(0), UInt8(0)})
            schrift.push_back(v);
        Bytes n(symbolname.begin(), symbolname.end());
        n.resize(32, 0);
        schrift.insert(schrift.end(), n.begin(), n.end());
        w.R(0x02FB, {}, schrift).Waehlen(3);
        const auto [w2, r2] = text(20, 250, "abgp");
        w.R(0x0A32, w2, r2);
        return w.Datei(true, {0, 0, 400, 300}, 1440);
    };
    const Bytes d = zeichnung("Symbol", 2);
    Ergebnis e = Lesen(d);
    ASSERT_TRUE(e.ok);
    ASSERT_EQ(e.bild->Bildbreite, 400);
    const std::vector<UInt8> rgba = pvtest::Rgbapixel(e.bild);
    const auto dunkel = [](const std::vector<UInt8>& p, int breite, int x, int y) {
        const UInt8* q = &p[4 * (std::size_t(y) * std::size_t(breite) + std::size_t(x))];
        return q[0] + q[1] + q[2] < 3 * 128;
    };
    // The ink of a band of rows: its box, and the runs of columns with ink.
    struct Band {
        int l = 1 << 30, t = 1 << 30, r = -1, b = -1;
        std::vector<std::pair<int, int>> laeufe;
    };
    const auto band = [&](const std::vector<UInt8>& p, int breite, int von, int bis) {
        Band k;
        int start = -1;
        for (int x = 0; x <= breite; ++x) {
            bool spalte = false;
            for (int y = von; y < bis && x < breite; ++y)
                if (dunkel(p, breite, x, y)) {
                    spalte = true;
                    k.l = std::min(k.l, x), k.r = std::max(k.r, x), k.t = std::min(k.t, y), k.b = std::max(k.b, y);
                }
            if (spalte && start < 0) start = x;
            if (!spalte && start >= 0) k.laeufe.emplace_back(start, x - 1), start = -1;
        }
        return k;
    };
    // Side by side from the current point at x 20, each after the last.
    const Band laufend = band(rgba, 400, 40, 95);
    ASSERT_EQ(laufend.laeufe.size(), 3u);
    EXPECT_NEAR(laufend.laeufe[0].first, 22, 4);
    EXPECT_GT(laufend.laeufe[2].first - laufend.laeufe[0].first, 30);
    const Band gespreizt = band(rgba, 400, 120, 175), symbol = band(rgba, 400, 200, 265);
    ASSERT_EQ(gespreizt.laeufe.size(), 3u);
    EXPECT_NEAR(gespreizt.laeufe[1].first - gespreizt.laeufe[0].first, 80, 4);
    EXPECT_NEAR(gespreizt.laeufe[2].first - gespreizt.laeufe[1].first, 80, 4);
    // Upright: a line of text wider than tall.
    ASSERT_GE(symbol.r, 0);
    EXPECT_GT(symbol.r - symbol.l, 2 * (symbol.b - symbol.t));
    // Not the Latin letters of the same bytes; the character set alone, or
    // the name alone, makes the font the Symbol font.
    const auto signs = [&](const Bytes& datei) {
        Ergebnis f = Lesen(datei);
        EXPECT_TRUE(f.ok);
        const std::vector<UInt8> p = f.ok ? pvtest::Rgbapixel(f.bild) : std::vector<UInt8>(rgba.size(), 255);
        long anders = 0;
        for (int y = 200; y < 265; ++y)
            for (int x = 0; x < 400; ++x) anders += dunkel(rgba, 400, x, y) != dunkel(p, 400, x, y);
        return anders;
    };
    EXPECT_GT(signs(zeichnung("Arial", 0)), 300);
    EXPECT_EQ(signs(zeichnung("Arial", 2)), 0);
    EXPECT_EQ(signs(zeichnung("Symbol", 0)), 0);
    if (pvtool::Vorhanden("/usr/bin/wmf2gd")) {
        const std::string wmf = Pfad("texte.wmf"), png = Pfad("texte-gd.png");
        pvtool::Schreiben(wmf, d);
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/wmf2gd", "-t", "png", "--maxwidth=401", "--maxheight=301",
                                        "--maxsize", "-o", png, wmf}));
        const pvtest::Rgbabild gd = pvtest::ImageMagickRgba(png, Pfad(""));
        ASSERT_GE(gd.breite, 400);
        const Band gg = band(gd.rgba, gd.breite, 120, 175), gs = band(gd.rgba, gd.breite, 200, 265);
        ASSERT_EQ(gg.laeufe.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(gespreizt.laeufe[i].first, gg.laeufe[i].first, 4) << i;
        // The signs start and stand where the judge's do (their widths
        // differ with the fonts).
        ASSERT_GE(gs.r, 0);
        EXPECT_NEAR(symbol.l, gs.l, 5);
        EXPECT_NEAR(symbol.b, gs.b, 8);
        EXPECT_GT(gs.r - gs.l, 2 * (gs.b - gs.t));
    }
}

// Metafile to PDF: the page size within 8096 points, text kept as text, the
// drawing rendered by poppler; other files give no PDF.
TEST_F(WmfReader, ConvertsToPdf) {
    if (!pvtool::AlleVorhanden({"/usr/bin/pdfinfo", "/usr/bin/pdftotext", "/usr/bin/pdftoppm"}))
        GTEST_SKIP() << "poppler-utils missing";
    Wmf w;
    w.Stift(0, 200, 255, 0, 0).Pinsel(0, 255, 0, 0).Waehlen(0).Waehlen(1);
    w.R(0x041B, {5000, 20000, 0, 0});
    w.Schrift(-800, "Arial").Waehlen(2).R(0x0209, {0, 0}).Text(1000, 1000, "Metafile caption");
    pvtool::Schreiben(Pfad("gross.wmf"), w.Datei(false));
    ASSERT_EQ(Convertwmftopdf(Spec("gross.wmf"), Spec("gross.pdf")), noErr);
    std::string text;
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/pdfinfo", Pfad("gross.pdf")}, &text));
    EXPECT_NE(text.find("Page size:"), std::string::npos) << text;
    EXPECT_NE(text.find(" 8096 x 2024 pts\n"), std::string::npos) << text;
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/pdftotext", Pfad("gross.pdf"), Pfad("gross.txt")}));
    const Bytes t = pvtool::Lesen(Pfad("gross.txt"));
    EXPECT_NE(std::string(t.begin(), t.end()).find("Metafile caption"), std::string::npos);
    ASSERT_TRUE(pvtool::Ausfuehren(
        {"/usr/bin/pdftoppm", "-r", "9", "-singlefile", "-png", Pfad("gross.pdf"), Pfad("seite")}));
    const pvtest::Rgbabild seite = pvtest::ImageMagickRgba(Pfad("seite.png"), box_.Path("work"));
    ASSERT_GT(seite.breite, 100);
    // The red filled rectangle covers the page.
    const std::size_t mitte = 4 * (std::size_t(seite.hoehe / 2 + 5) * seite.breite + seite.breite / 2 + 20);
    EXPECT_GT(seite.rgba[mitte], 200);
    EXPECT_LT(seite.rgba[mitte + 1], 60);
    // Not a metafile, or not placeable under another name: no PDF.
    pvtool::Schreiben(Pfad("gross.dat"), w.Datei(false));
    EXPECT_NE(Convertwmftopdf(Spec("gross.dat"), Spec("dat.pdf")), noErr);
    EXPECT_FALSE(pvtest::FileSandbox::Exists(Pfad("dat.pdf")));
}

}  // namespace
