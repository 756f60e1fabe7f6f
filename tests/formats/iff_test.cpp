// IFF pictures: files of netpbm's ppmtoilbm decode as its ilbmtoppm decodes
// them; the header, palette and display-mode rules; ANIM deltas and colour
// cycling as frames; our ILBM files as ilbmtoppm reads them; Maya images.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../processing/raw_pixels.h"
#include "formats/raster1/FrameListBuild.h"
#include "metadata/Comments.h"
#include "platform/memory/MacMemory.h"
#include "platform/files/WriteFailure.h"
#include "prefs/Parameterrec.h"
#include "iff_support.h"
#include "reader_messages.h"
#include "support/temp_dir.h"
#include "support/writer_fixture.h"

namespace {

using namespace pviff;
using pvraster::Werkzeug;
using pvtest::Gelesen;

const char* const kPpmtoilbm = "/usr/bin/ppmtoilbm";
const char* const kIlbmtoppm = "/usr/bin/ilbmtoppm";

UInt32 Wert(const Bildrec* b, SInt32 x, SInt32 y) { return pvtest::Rohwert(b->Bildgworld, x, y); }

Filmframeeintrag& Frame(Bildrec* b, int i) { return pv::frames::FrameRecords(b)[i]; }
UInt32 Framewert(Bildrec* b, int i, SInt32 x, SInt32 y) { return pvtest::Rohwert(Frame(b, i).Framegworld, x, y); }

class IffFiles : public pvtest::WriterTest {
protected:
    void SetUp() override {
        WriterTest::SetUp();
        if (!pvtool::AlleVorhanden({kPpmtoilbm, kIlbmtoppm, pvtool::kConvert}))
            GTEST_SKIP() << "netpbm or ImageMagick is not installed";
    }
    // ilbmtoppm's picture of a file, as RGBA.
    pvtest::Rgbabild Netpbm(const std::string& datei) {
        const std::string ppm = Pfad(datei + ".ppm");
        EXPECT_TRUE(Werkzeug({kIlbmtoppm}, Pfad(datei), ppm)) << datei;
        return pvtest::ImageMagickRgba(ppm, ordner_.Path());
    }
    pvtest::TempDir ordner_;
};

// A PPM of w x h whose colours come from `farbe(x, y)` (0xRRGGBB).
Bytes Ppm(int breite, int hoehe, const std::function<UInt32(int, int)>& farbe) {
    Bytes b = pvraster::Text("P6\n" + std::to_string(breite) + " " + std::to_string(hoehe) + "\n255\n");
    for (int y = 0; y < hoehe; ++y)
        for (int x = 0; x < breite; ++x) {
            const UInt32 c = farbe(x, y);
            b.insert(b.end(), {UInt8(c >> 16), UInt8(c >> 8), UInt8(c)});
        }
    return b;
}

TEST_F(IffFiles, NetpbmFilesDecodeLikeIlbmtoppm) {
    // 13 colours, 7 bits of grey steps, and full colour (48 wide: HAM rows
    // are whole 16-pixel words).
    pvtool::Schreiben(Pfad("wenig.ppm"), Ppm(37, 9, [](int x, int y) { return UInt32((x + 2 * y) % 13) * 0x130F07; }));
    pvtool::Schreiben(Pfad("grau.ppm"), Ppm(40, 6, [](int x, int y) { return UInt32((x * 3 + y) % 128 * 2) * 0x010101; }));
    pvtool::Schreiben(Pfad("bunt.ppm"), Ppm(48, 10, [](int x, int y) {
        return UInt32((x * 5) & 255) << 16 | UInt32((y * 25) & 255) << 8 | UInt32((x * y * 3) & 255);
    }));
    struct Fall {
        const char* name;
        const char* quelle;
        std::vector<std::string> optionen;
        int toleranz;  // netpbm widens HAM's 4-bit components by 16, we by 17
    };
    const Fall faelle[] = {
        {"wenig.iff", "wenig.ppm", {}, 0},
        {"wenig-roh.iff", "wenig.ppm", {"-nocompress"}, 0},
        {"grau.iff", "grau.ppm", {}, 0},
        {"tief.iff", "bunt.ppm", {"-24force"}, 0},
        {"ham6.iff", "bunt.ppm", {"-hamforce", "-ham6"}, 15},
        {"ham8.iff", "bunt.ppm", {"-hamforce", "-ham8"}, 3},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        std::vector<std::string> a = {kPpmtoilbm};
        a.insert(a.end(), f.optionen.begin(), f.optionen.end());
        ASSERT_TRUE(Werkzeug(a, Pfad(f.quelle), Pfad(f.name)));
        Gelesen g(pvtool::Lesen(Pfad(f.name)), Ifflesen);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Formatcode, FourCC("ILBM"));
        EXPECT_LE(pvtest::Abweichung(g.Bild(), Netpbm(f.name)), f.toleranz);
    }
    // Extra-Half-Brite (ppmtoilbm does not write it): 32 colours and the
    // mode's flag, pixels in both halves.
    Bytes karte;
    for (int i = 0; i < 32; ++i) karte.insert(karte.end(), {UInt8(i * 8 + 3), UInt8(255 - i * 5), UInt8(i * 7)});
    pvtool::Schreiben(Pfad("ehb.iff"), Form("ILBM", Cat({Bmhd(40, 6, 6), Chunk("CMAP", karte), Camg(0x80),
                                                        Chunk("BODY", Ebenen(40, 6, 6, [](int x, int y) {
                                                                  return UInt32(x + 9 * y) % 64;
                                                              }))})));
    Gelesen ehb(pvtool::Lesen(Pfad("ehb.iff")), Ifflesen);
    ASSERT_TRUE(ehb.ok);
    EXPECT_EQ(pvtest::Abweichung(ehb.Bild(), Netpbm("ehb.iff")), 0);
}

TEST(IffReader, HeaderPaletteAndBodyRules) {
    const Bytes koerper = Ebenen(10, 3, 2, [](int x, int y) { return UInt32(x + y) % 4; });
    const Bytes einfach = Form("ILBM", Cat({Bmhd(10, 3, 2), Cmap(4), Chunk("BODY", koerper)}));
    auto pixelgleich = [](const Gelesen& g, int breite, int hoehe, const std::function<UInt32(int, int)>& wert) {
        for (int y = 0; y < hoehe; ++y)
            for (int x = 0; x < breite; ++x)
                if (Wert(g.bild, x, y) != wert(x, y)) return false;
        return true;
    };
    {
        // A prefix of up to 498 bytes before "FORM" is passed over.
        Bytes vorne(128, 0);
        vorne.insert(vorne.end(), einfach.begin(), einfach.end());
        Gelesen g(vorne, Ifflesen);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildtiefe, 2);
        EXPECT_TRUE(pixelgleich(g, 10, 3, [](int x, int y) { return UInt32(x + y) % 4; }));
        EXPECT_EQ(g.bild->Bildpalette[3].green >> 8, 252);
        Bytes zuweit(499, 0);
        zuweit.insert(zuweit.end(), einfach.begin(), einfach.end());
        EXPECT_FALSE(Gelesen(zuweit, Ifflesen).ok);
        // A form size beyond the file, or a body cut off before its rows.
        Bytes kurz = einfach;
        kurz.resize(kurz.size() - 1);
        EXPECT_FALSE(Gelesen(kurz, Ifflesen).ok);
    }
    {
        // Two colours become black and white, the larger red white; on a
        // tie entry 0 is white.
        struct Fall {
            Bytes karte;
            int weiss;
        };
        for (const Fall& f : {Fall{{200, 0, 0, 10, 250, 250}, 0}, Fall{{10, 250, 250, 200, 0, 0}, 1},
                              Fall{{90, 0, 0, 90, 255, 255}, 0}}) {
            SCOPED_TRACE(int(f.karte[0]) * 1000 + int(f.karte[3]));
            Gelesen g(Form("ILBM", Cat({Bmhd(8, 1, 1), Chunk("CMAP", f.karte),
                                         Chunk("BODY", Ebenen(8, 1, 1, [](int x, int) { return UInt32(x & 1); }))})),
                      Ifflesen);
            ASSERT_TRUE(g.ok);
            const RGBColor& weiss = g.bild->Bildpalette[f.weiss];
            const RGBColor& schwarz = g.bild->Bildpalette[1 - f.weiss];
            EXPECT_TRUE(weiss.red == 0xFFFF && weiss.green == 0xFFFF && weiss.blue == 0xFFFF);
            EXPECT_TRUE(schwarz.red == 0 && schwarz.green == 0 && schwarz.blue == 0);
        }
    }
    {
        // Extra-Half-Brite: six planes, a CAMG without HAM. 64 entries, or
        // 32 with the mode's flag, give 32 to 63 as halves of 0 to 31; 32
        // entries without it leave them black.
        auto sechs = [](const Bytes& karte, UInt32 camg) {
            return Form("ILBM", Cat({Bmhd(16, 1, 6), karte, Camg(camg),
                                     Chunk("BODY", Ebenen(16, 1, 6, [](int x, int) { return UInt32(x * 4); }))}));
        };
        Gelesen voll(sechs(Cmap(64), 0), Ifflesen), flagge(sechs(Cmap(32), 0x80), Ifflesen),
            ohne(sechs(Cmap(32), 0), Ifflesen);
        ASSERT_TRUE(voll.ok && flagge.ok && ohne.ok);
        for (const Gelesen* g : {&voll, &flagge}) {
            EXPECT_EQ(g->bild->Bildpalette[40].red, g->bild->Bildpalette[8].red >> 1);
            EXPECT_EQ(g->bild->Bildpalette[40].green, g->bild->Bildpalette[8].green >> 1);
        }
        EXPECT_EQ(ohne.bild->Bildpalette[40].green, 0);
    }
    {
        // A mask plane follows each row with masking 1, none with masking 2;
        // ByteRun1's 128 does nothing.
        auto wert = [](int x, int y) { return UInt32(x * 3 + y) % 8; };
        Gelesen maske(Form("ILBM", Cat({Bmhd(9, 2, 3, 1), Chunk("BODY", Ebenen(9, 2, 3, wert, true))})), Ifflesen);
        Gelesen ohne(Form("ILBM", Cat({Bmhd(9, 2, 3, 2), Chunk("BODY", Ebenen(9, 2, 3, wert))})), Ifflesen);
        ASSERT_TRUE(maske.ok && ohne.ok);
        EXPECT_EQ(maske.bild->Bildtiefe, 4);
        EXPECT_TRUE(pixelgleich(maske, 9, 2, wert));
        EXPECT_TRUE(pixelgleich(ohne, 9, 2, wert));
        // ILBM: 2 planes of one row of 2 bytes: 128, literal, 128, run.
        Gelesen lauf(Form("ILBM", Cat({Bmhd(16, 1, 1, 0, 1), Chunk("BODY", {128, 1, 0xF0, 0x0F, 128})})), Ifflesen);
        ASSERT_TRUE(lauf.ok);
        EXPECT_EQ(Wert(lauf.bild, 0, 0), 1u);
        EXPECT_EQ(Wert(lauf.bild, 4, 0), 0u);
        EXPECT_EQ(Wert(lauf.bild, 15, 0), 1u);
        // PBM of one row: 128, run of three 7s, literal 9.
        Gelesen pbm(Form("PBM ", Cat({Bmhd(4, 1, 8, 0, 1), Cmap(256), Chunk("BODY", {128, 254, 7, 0, 9})})), Ifflesen);
        ASSERT_TRUE(pbm.ok);
        EXPECT_EQ(pbm.bild->Bildtiefe, 8);
        EXPECT_TRUE(pixelgleich(pbm, 4, 1, [](int x, int) { return x < 3 ? 7u : 9u; }));
    }
    {
        // DPI of length 6 is passed over, of length 4 taken; ANNO goes into
        // the comment.
        Bytes sechs = {0, 100, 0, 50, 0, 0}, vier = {1, 44, 0, 150};
        Gelesen g6(Form("ILBM", Cat({Bmhd(10, 3, 2), Chunk("DPI ", sechs), Cmap(4), Chunk("BODY", koerper)})), Ifflesen);
        Gelesen g4(Form("ILBM", Cat({Bmhd(10, 3, 2), Chunk("DPI ", vier), Chunk("ANNO", pvraster::Text("Amiga!")),
                                     Chunk("BODY", koerper)})),
                   Ifflesen);
        ASSERT_TRUE(g6.ok && g4.ok);
        EXPECT_EQ(g6.bild->Bildpalette[1].red >> 8, 1);
        EXPECT_EQ(g4.bild->Aufloesungx, 300);
        EXPECT_EQ(g4.bild->Aufloesungy, 150);
        ASSERT_TRUE(g4.bild->Kommentarhdl);
        EXPECT_EQ(std::string(*g4.bild->Kommentarhdl, std::size_t(GetHandleSize(g4.bild->Kommentarhdl))), "Amiga!");
    }
    {
        // IMAG of model 4 with a PLTE: the PLTE's colours from its first index.
        Bytes ihdr, plte, idat = {0, 1, 2, 5, 6, 7};
        for (UInt32 v : {3u, 3u, 2u, 4u, 8u}) Be16(ihdr, v);
        Be32(ihdr, 0);
        Be16(plte, 5);
        Be16(plte, 2);
        plte.insert(plte.end(), {10, 20, 30, 40, 50, 60});
        Gelesen g(Form("IMAG", Cat({Chunk("IHDR", ihdr), Chunk("PLTE", plte), Chunk("IDAT", idat)})), Ifflesen);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildtiefe, 8);
        EXPECT_EQ(Wert(g.bild, 0, 1), 5u);
        EXPECT_EQ(g.bild->Bildpalette[5].green >> 8, 20);
        EXPECT_EQ(g.bild->Bildpalette[6].blue >> 8, 60);
        EXPECT_EQ(g.bild->Bildpalette[1].red, 0);
    }
}

TEST(IffReader, HamAndLinePalettes) {
    // HAM6: set entry 3, then red 15, blue 10, green 5; width 100 becomes 112.
    auto ham = [](int breite, int hoehe, int ebenen, const std::function<UInt32(int, int)>& wert, UInt32 camg,
                  const Bytes& extra = {}) {
        return Form("ILBM",
                    Cat({Bmhd(UInt32(breite), UInt32(hoehe), UInt8(ebenen)), Cmap(16), Camg(camg), extra,
                         Chunk("BODY", Ebenen(breite, hoehe, ebenen, wert))}));
    };
    const UInt32 folge[] = {0x03, 0x2F, 0x1A, 0x35};
    Gelesen h6(ham(100, 2, 6, [&](int x, int) { return x < 4 ? folge[x] : 0u; }, 0x800), Ifflesen);
    ASSERT_TRUE(h6.ok);
    EXPECT_EQ(h6.bild->Bildbreite, 112);
    EXPECT_EQ(h6.bild->Bildtiefe, 16);
    // Entry 3 is (3, 252, 9): 5-bit 0, 31, 1.
    EXPECT_EQ(Wert(h6.bild, 0, 0), (0u << 10) | (31u << 5) | 1u);
    EXPECT_EQ(Wert(h6.bild, 1, 0), (31u << 10) | (31u << 5) | 1u);
    EXPECT_EQ(Wert(h6.bild, 2, 0), (31u << 10) | (31u << 5) | 21u);
    EXPECT_EQ(Wert(h6.bild, 3, 0), (31u << 10) | (10u << 5) | 21u);
    EXPECT_EQ(Wert(h6.bild, 0, 1), Wert(h6.bild, 0, 0));
    EXPECT_NE(std::string(h6.bild->Formatname.view()).find(' '), std::string::npos);

    // HAM8: set entry 5, then blue 63, red 1.
    const UInt32 acht[] = {0x05, 0x7F, 0x81};
    Gelesen h8(ham(16, 1, 8, [&](int x, int) { return x < 3 ? acht[x] : 0u; }, 0x800), Ifflesen);
    ASSERT_TRUE(h8.ok);
    EXPECT_EQ(h8.bild->Bildtiefe, 32);
    EXPECT_EQ(Wert(h8.bild, 0, 0), 0x0005FA0Fu);
    EXPECT_EQ(Wert(h8.bild, 1, 0), 0x0005FAFFu);
    EXPECT_EQ(Wert(h8.bild, 2, 0), 0x0004FAFFu);

    // Pixels that are not square: 320 x 400 HAM6 doubles its width, 320 x 200 keeps it.
    Gelesen hoch(ham(320, 400, 6, [](int, int) { return 0u; }, 0x800), Ifflesen);
    Gelesen breit(ham(320, 200, 6, [](int, int) { return 0u; }, 0x800), Ifflesen);
    ASSERT_TRUE(hoch.ok && breit.ok);
    EXPECT_EQ(hoch.bild->Bildbreite, 640);
    EXPECT_EQ(hoch.bild->Bildhoehe, 400);
    EXPECT_EQ(breit.bild->Bildbreite, 320);

    // Five planes with HAM: message 16, not opened.
    {
        pvtest::Messages meldungen;
        EXPECT_FALSE(Gelesen(ham(16, 1, 5, [](int, int) { return 0u; }, 0x800), Ifflesen).ok);
        EXPECT_NE(meldungen.Text().find(pvtest::Message(16, "test.iff")), std::string::npos);
    }

    // Interlaced SHAM with two palettes for four rows: palette k serves rows
    // 2k and 2k + 1. Value 1 takes entry 1, value 17 entry 1 at half.
    Bytes sham = {0, 0};
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 16; ++i) Be16(sham, i == 1 ? (k == 0 ? 0x0F00u : 0x00F0u) : 0u);
    Gelesen s(Form("ILBM", Cat({Bmhd(16, 4, 6), Cmap(16), Camg(0x4), Chunk("SHAM", sham),
                                Chunk("BODY", Ebenen(16, 4, 6, [](int x, int) { return x == 0 ? 1u : 17u; }))})),
              Ifflesen);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.bild->Bildtiefe, 16);
    EXPECT_EQ(Wert(s.bild, 0, 1), 31u << 10);
    EXPECT_EQ(Wert(s.bild, 0, 2), 31u << 5);
    EXPECT_EQ(Wert(s.bild, 0, 3), 31u << 5);
    EXPECT_EQ(Wert(s.bild, 1, 3), 15u << 5);
}

// An ANIM of 16 x 2 pixels: a first picture (all 0, `ebenen` planes) and
// one sub-form per delta (its ANHD mode and, when given, a CMAP).
struct Delta {
    UInt8 art = 5;
    bool exklusiv = false;
    // Per plane the column lists of the delta (empty: offset 0).
    std::vector<Bytes> ebenen;
    Bytes cmap;
};
Bytes Anim(int ebenen, const std::vector<Delta>& deltas) {
    Bytes teile = Form("ILBM", Cat({Bmhd(16, 2, UInt8(ebenen)), Cmap(1 << ebenen),
                                    Chunk("BODY", Ebenen(16, 2, ebenen, [](int, int) { return 0u; }))}));
    for (const Delta& d : deltas) {
        Bytes anhd = {d.art, 0};
        anhd.resize(20, 0);
        Be32(anhd, d.exklusiv ? 2 : 0);
        anhd.resize(40, 0);
        Bytes dlta, listen;
        for (int p = 0; p < 16; ++p) {
            const bool da = p < int(d.ebenen.size()) && !d.ebenen[std::size_t(p)].empty();
            Be32(dlta, da ? UInt32(64 + listen.size()) : 0);
            if (da) listen.insert(listen.end(), d.ebenen[std::size_t(p)].begin(), d.ebenen[std::size_t(p)].end());
        }
        dlta.insert(dlta.end(), listen.begin(), listen.end());
        const Bytes karte = d.cmap.empty() ? Bytes() : Chunk("CMAP", d.cmap);
        const Bytes f = Form("ILBM", Cat({Chunk("ANHD", anhd), karte, Chunk("DLTA", dlta)}));
        teile.insert(teile.end(), f.begin(), f.end());
    }
    return Form("ANIM", teile);
}
// Column lists of one plane: column 0 gets `a` in row 0, column 1 `b` in row 0
// (a literal of one byte each; 0 means no op), the other columns nothing.
Bytes Spalten(UInt8 a, UInt8 b) {
    Bytes l;
    for (UInt8 v : {a, b}) {
        if (v) l.insert(l.end(), {1, 0x81, v});
        else l.push_back(0);
    }
    return l;
}

TEST(IffAnim, DeltasBuildFramesOnTheRightBuffers) {
    // Store mode works two frames back: frame 2 is built on the first
    // picture, frame 3 on frame 1.
    Gelesen g(Anim(1, {{5, false, {Spalten(0x80, 0)}, {}},
                       {5, false, {Spalten(0x40, 0)}, {}},
                       {5, false, {Spalten(0, 0xFF)}, {}}}),
              Ifflesen);
    ASSERT_TRUE(g.ok);
    ASSERT_EQ(g.bild->Filmframeanzahl, 4);
    EXPECT_EQ(g.bild->Filmtyp, FourCC("ILBM"));
    EXPECT_EQ(Framewert(g.bild, 1, 0, 0), 1u);
    EXPECT_EQ(Framewert(g.bild, 2, 0, 0), 0u);
    EXPECT_EQ(Framewert(g.bild, 2, 1, 0), 1u);
    EXPECT_EQ(Framewert(g.bild, 3, 0, 0), 1u);
    EXPECT_EQ(Framewert(g.bild, 3, 8, 0), 1u);
    EXPECT_EQ(Framewert(g.bild, 3, 1, 0), 0u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Frame(g.bild, i).Frameentsorgung, 2);
        EXPECT_EQ(Frame(g.bild, i).Frameverzoegerung, 60);
        EXPECT_EQ(Frame(g.bild, i).Frameerzeugt, i == 0);
    }
    // Exclusive-or mode always works on the second buffer.
    Gelesen x(Anim(1, {{5, true, {Spalten(0x80, 0)}, {}}, {5, true, {Spalten(0x80, 0)}, {}},
                       {5, true, {Spalten(0x80, 0)}, {}}}),
              Ifflesen);
    ASSERT_TRUE(x.ok);
    EXPECT_EQ(Framewert(x.bild, 1, 0, 0), 1u);
    EXPECT_EQ(Framewert(x.bild, 2, 0, 0), 0u);
    EXPECT_EQ(Framewert(x.bild, 3, 0, 0), 1u);
    // A plane offset of 0 leaves the plane; a CMAP in the third sub-form
    // marks the third and later frames; a delta of method 7 changes nothing
    // and is reported once.
    pvtest::Messages meldungen;
    Gelesen m(Anim(2, {{5, false, {Bytes(), Spalten(0x80, 0)}, {}},
                       {5, false, {Spalten(0x80, 0)}, {7, 7, 7}},
                       {7, false, {Spalten(0xFF, 0xFF)}, {}},
                       {7, false, {Spalten(0xFF, 0xFF)}, {}}}),
              Ifflesen);
    ASSERT_TRUE(m.ok);
    ASSERT_EQ(m.bild->Filmframeanzahl, 5);
    EXPECT_EQ(Framewert(m.bild, 1, 0, 0), 2u);
    EXPECT_EQ(Framewert(m.bild, 2, 0, 0), 1u);
    EXPECT_EQ(Framewert(m.bild, 3, 0, 0), 2u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Frame(m.bild, i).Frameeigenefarbtabelle, i >= 2) << i;
    EXPECT_EQ(Frame(m.bild, 3).Framepalette[0].red >> 8, 7);
    const std::string text = meldungen.Text(), meldung = pvtest::Message(123, "test.iff");
    ASSERT_NE(text.find(meldung), std::string::npos);
    EXPECT_EQ(text.find(meldung, text.find(meldung) + 1), std::string::npos);
}

TEST(IffAnim, ColourRangesCycleAsFrames) {
    auto bild = [](int ebenen, const std::vector<std::pair<int, int>>& bereiche) {
        Bytes crng;
        for (const auto& [unten, oben] : bereiche) {
            Bytes d = {0, 0, 0x0A, 0xAA, 0, 1, UInt8(unten), UInt8(oben)};
            const Bytes c = Chunk("CRNG", d);
            crng.insert(crng.end(), c.begin(), c.end());
        }
        return Form("ILBM", Cat({Bmhd(32, 1, UInt8(ebenen)), Cmap(1 << ebenen), crng,
                                 Chunk("BODY", Ebenen(32, 1, ebenen, [](int x, int) { return UInt32(x); }))}));
    };
    Gelesen eins(bild(8, {{16, 31}}), Ifflesen);
    ASSERT_TRUE(eins.ok);
    ASSERT_EQ(eins.bild->Filmframeanzahl, 16);
    for (int s = 0; s < 16; ++s) {
        EXPECT_EQ(Framewert(eins.bild, s, 16, 0), UInt32(16 + s % 16));
        EXPECT_EQ(Framewert(eins.bild, s, 31, 0), UInt32(16 + (15 + s) % 16));
        EXPECT_EQ(Framewert(eins.bild, s, 5, 0), 5u);
    }
    Gelesen zwei(bild(8, {{0, 3}, {8, 15}}), Ifflesen);
    ASSERT_TRUE(zwei.ok);
    ASSERT_EQ(zwei.bild->Filmframeanzahl, 12);
    for (int x = 0; x < 32; ++x) EXPECT_EQ(Framewert(zwei.bild, 4, x, 0), Framewert(zwei.bild, 0, x, 0));
    EXPECT_EQ(Framewert(zwei.bild, 5, 8, 0), 9u);
    // Sixteen colours: the frames all look like the first.
    Gelesen vier(bild(4, {{2, 5}}), Ifflesen);
    ASSERT_TRUE(vier.ok);
    ASSERT_EQ(vier.bild->Filmframeanzahl, 4);
    EXPECT_EQ(Framewert(vier.bild, 3, 3, 0), 3u);
}

TEST_F(IffFiles, OurFilesDecodeInIlbmtoppmAndOurReader) {
    struct Fall {
        SInt16 tiefe;
        SInt16 methode;  // "save iff method": 1 stores the rows
    };
    for (const Fall f : {Fall{1, 2}, Fall{2, 2}, Fall{4, 1}, Fall{8, 2}, Fall{16, 2}, Fall{32, 1}}) {
        const std::string name = "b" + std::to_string(f.tiefe) + ".iff";
        SCOPED_TRACE(name);
        G_origingParameterPtr->Saveiffmethod = f.methode;
        Bildrec* b = Behalten(pvtest::Testbild(37, 5, f.tiefe, [&](SInt32 x, SInt32 y) {
            if (f.tiefe <= 8) return UInt32(x / 3 + y) % (1u << f.tiefe);
            if (f.tiefe == 16) return UInt32(x * 900 + y * 77) & 0x7FFF;
            return UInt32(x * 53 + y) << 16 | UInt32(x * 11) << 8 | UInt32(y * 90 + x);
        }));
        ASSERT_TRUE(Iffeinpacken(b, b->Bildgworld, 37, 5, Spec(name), 1, nullptr));
        pvtest::Rgbabild erwartet{37, 5, pvtest::Rgbapixel(b)};
        EXPECT_EQ(pvtest::Abweichung(Netpbm(name), erwartet), 0);
        Gelesen g(pvtool::Lesen(Pfad(name)), Ifflesen);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(pvtest::Abweichung(g.Bild(), erwartet), 0);
    }
    // Layout: 1 bit is one plane with a two-entry CMAP; 32 bits 24 planes,
    // no CMAP, XBMI type 2. Stored rows of width 20 are 4 bytes a plane.
    const Bytes eins = pvtool::Lesen(Pfad("b1.iff")), tief = pvtool::Lesen(Pfad("b32.iff"));
    auto finde = [](const Bytes& d, const char* id) {
        return std::search(d.begin(), d.end(), id, id + 4) - d.begin();
    };
    ASSERT_GT(eins.size(), 40u);
    EXPECT_EQ(eins[28], 1);
    EXPECT_EQ(eins[finde(eins, "CMAP") + 7], 6);
    EXPECT_EQ(tief[28], 24);
    EXPECT_EQ(tief[30], 0);
    EXPECT_EQ(std::size_t(finde(tief, "CMAP")), tief.size());
    EXPECT_EQ(tief[finde(tief, "XBMI") + 9], 2);
    G_origingParameterPtr->Saveiffmethod = 1;
    Bildrec* zwanzig = Behalten(pvtest::Testbild(20, 3, 8, [](SInt32 x, SInt32) { return UInt32(x); }));
    ASSERT_TRUE(Iffeinpacken(zwanzig, zwanzig->Bildgworld, 20, 3, Spec("w20.iff"), 1, nullptr));
    const Bytes w = pvtool::Lesen(Pfad("w20.iff"));
    const auto body = finde(w, "BODY");
    EXPECT_EQ(UInt32(w[body + 4] << 24 | w[body + 5] << 16 | w[body + 6] << 8 | w[body + 7]), 4u * 8 * 3);
    // An odd body ends in a pad byte that its length leaves out and the
    // form size counts.
    G_origingParameterPtr->Saveiffmethod = 2;
    Bildrec* ungerade = Behalten(pvtest::Testbild(8, 1, 1, [](SInt32 x, SInt32) { return UInt32(x == 3); }));
    ASSERT_TRUE(Iffeinpacken(ungerade, ungerade->Bildgworld, 8, 1, Spec("odd.iff"), 1, nullptr));
    const Bytes o = pvtool::Lesen(Pfad("odd.iff"));
    const auto ob = finde(o, "BODY");
    EXPECT_EQ(o[ob + 7], 3);
    EXPECT_EQ(o.size(), std::size_t(ob) + 8 + 4);
    EXPECT_EQ(UInt32(o[4] << 24 | o[5] << 16 | o[6] << 8 | o[7]), o.size() - 8);
    // A failed write leaves no file.
    pv::files::InjectWriteFailureAfter(30);
    EXPECT_FALSE(Iffeinpacken(zwanzig, zwanzig->Bildgworld, 20, 3, Spec("voll.iff"), 1, nullptr));
    pv::files::ClearWriteFailureInjection();
    EXPECT_FALSE(std::filesystem::exists(Pfad("voll.iff")));
}

TEST(IffWriter, ByteRun1Runs) {
    Bytes aus;
    const Bytes gleich(200, 9);
    pv::iff::detail::Byterun1kodieren(gleich.data(), 200, aus);
    EXPECT_EQ(aus, (Bytes{129, 9, 185, 9}));
    aus.clear();
    const Bytes gemischt = {1, 2, 2, 3};
    pv::iff::detail::Byterun1kodieren(gemischt.data(), 4, aus);
    EXPECT_EQ(aus, (Bytes{3, 1, 2, 2, 3}));
}

// A Maya image: TBHD, then the nested form with `kacheln` tile chunks.
Bytes Maya(UInt32 breite, UInt32 hoehe, UInt32 flags, UInt32 kompression, const std::vector<Bytes>& kacheln) {
    auto chunk4 = [](const char* id, const Bytes& d) {
        Bytes b(id, id + 4);
        Be32(b, UInt32(d.size()));
        b.insert(b.end(), d.begin(), d.end());
        b.resize((b.size() + 3) / 4 * 4, 0);
        return b;
    };
    Bytes tbhd;
    Be32(tbhd, breite);
    Be32(tbhd, hoehe);
    Be32(tbhd, 0);
    Be32(tbhd, flags);
    Be16(tbhd, 0);
    Be16(tbhd, UInt32(kacheln.size()));
    Be32(tbhd, kompression);
    Bytes innen = {'F', 'O', 'R', '4', 0, 0, 0, 0, 'T', 'B', 'M', 'P'};
    for (const Bytes& k : kacheln) {
        const Bytes c = chunk4("RGBA", k);
        innen.insert(innen.end(), c.begin(), c.end());
    }
    Bytes inhalt = {'C', 'I', 'M', 'G'};
    const Bytes t = chunk4("TBHD", tbhd);
    inhalt.insert(inhalt.end(), t.begin(), t.end());
    inhalt.insert(inhalt.end(), innen.begin(), innen.end());
    Bytes b = {'F', 'O', 'R', '4'};
    Be32(b, UInt32(inhalt.size()));
    b.insert(b.end(), inhalt.begin(), inhalt.end());
    return b;
}

TEST(MayaReader, TilesRowsAndAlpha) {
    // Four channels stored raw (A, B, G, R per pixel), first row at the bottom.
    Bytes roh = {0, 0, 0, 0, 0, 1, 0, 1};
    roh.insert(roh.end(), {255, 1, 2, 3, 0, 4, 5, 6, 128, 7, 8, 9, 255, 10, 11, 12});
    Gelesen g(Maya(2, 2, 3, 1, {roh}), Mayalesen);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Bildtiefe, 32);
    EXPECT_EQ(g.bild->Formatcode, FourCC("MAYA"));
    EXPECT_EQ(Wert(g.bild, 0, 1), 0xFF030201u);
    EXPECT_EQ(Wert(g.bild, 1, 1), 0x00060504u);
    EXPECT_EQ(Wert(g.bild, 0, 0), 0x80090807u);
    ASSERT_TRUE(g.bild->Alphagworld);
    // Three channels run-length coded plane by plane (blue, green, red), a
    // tile partly outside the picture.
    Bytes rle = {0, 0, 0, 0, 0, 2, 0, 0};
    rle.insert(rle.end(), {0x82, 10, 0x82, 20, 2, 30, 31, 32});
    Gelesen r(Maya(2, 1, 1, 1, {rle}), Mayalesen);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(Wert(r.bild, 0, 0), 0x001E140Au);
    EXPECT_EQ(Wert(r.bild, 1, 0), 0x001F140Au);
    EXPECT_FALSE(r.bild->Alphagworld);
    EXPECT_FALSE(Gelesen(Maya(2, 2, 3, 2, {roh}), Mayalesen).ok);
    EXPECT_FALSE(Gelesen(Maya(0, 2, 3, 0, {roh}), Mayalesen).ok);
}

}  // namespace
