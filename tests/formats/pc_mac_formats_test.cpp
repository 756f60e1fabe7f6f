// The small PC, Mac and text picture formats: Dr. Halo CUT (judged by
// ImageMagick with its palette file), GRP, VFF, TRS-80, QDV, ImageLab,
// Kontron, IPLab (judged by ImageMagick's own files), MacDraw, X-Face
// (judged by compface and uncompface), the numeric text images, the colour
// pattern and IP phone writers, and the clipboard copies of a face and of a
// file's path.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/raster1/PcMacFormats.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster1/XFace.h"
#include "foundation/dialog_test_support.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "platform/resources/Resources.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Scrap.h"
#include "prefs/Parameterrec.h"
#include "metadata/Comments.h"
#include "raster_test_support.h"
#include "support/writer_fixture.h"
#include "../foundation/file_sandbox.h"

namespace {

using namespace pvraster;
using pvtest::FileSandbox;

// Low byte first: 0x1234 goes out as 34 12. The UInt8 casts drop what lies above 16 bits, so a
// value over 65535 would lose its top without any sign.
void Le16(Bytes& b, int v) { b.push_back(UInt8(v)), b.push_back(UInt8(v >> 8)); }
void Be16(Bytes& b, int v) { b.push_back(UInt8(v >> 8)), b.push_back(UInt8(v)); }
// Built from the 16-bit helpers: the low half must go first here, and the high half first in Be32,
// or the words would come out swapped although each word by itself is right.
void Le32(Bytes& b, UInt32 v) { Le16(b, int(v & 0xFFFF)), Le16(b, int(v >> 16)); }
void Be32(Bytes& b, UInt32 v) { Be16(b, int(v >> 16)), Be16(b, int(v & 0xFFFF)); }

// The RGB of pixel (x, y) of a picture.
std::vector<int> Farbe(const pvtest::Rgbabild& b, int x, int y) {
    // Rows lie top to bottom without padding, four bytes a pixel; in a picture 7 wide, pixel (4,
    // 1) starts at byte (7 + 4) * 4 = 44. The alpha byte is left out of the result, and x and y
    // are not checked against the size.
    const UInt8* p = &b.rgba[std::size_t(y * b.breite + x) * 4];
    return {p[0], p[1], p[2]};
}

class PcMacFormats : public pvtest::WriterTest {
protected:
    // Reads `datei` saved as `name` in the work folder with a reader given
    // the file's FSSpec.
    template <typename Leser>
    bool Mitdatei(const std::string& name, const Bytes& datei, Leser leser, pvtest::Rgbabild* bild = nullptr,
                  std::string* kommentar = nullptr) {
        // The bytes go to disk as well as to the reader in memory, because a reader may look for
        // companion files beside the FSSpec. A companion has to be written before this call. If
        // reading fails, `bild` and `kommentar` keep what they held before, so a caller that
        // reuses one picture must check the result first.
        pvtool::Schreiben(Pfad(name), datei);
        const FSSpec spec = Spec(name);
        Gelesen g(datei, [&](Bildrec* b, Ptr p, SInt32 n) { return leser(b, p, n, spec); });
        if (g.ok && bild) *bild = g.Bild();
        if (g.ok && kommentar) *kommentar = pvtest::Kommentar(g.bild);
        return g.ok;
    }
};

// ---- Dr. Halo

Bytes Cutdatei(int breite, const std::vector<Bytes>& zeilen) {
    // Three 16-bit words (width, row count, zero) come first, then each row behind a 16-bit count
    // of its packed bytes. The count comes from the data given, so a row can be damaged simply by
    // passing packets that ask for more bytes than it holds.
    Bytes b;
    Le16(b, breite), Le16(b, int(zeilen.size())), Le16(b, 0);
    for (const Bytes& z : zeilen) Le16(b, int(z.size())), b.insert(b.end(), z.begin(), z.end());
    return b;
}

// Keeps the FSSpec, unlike most readers below, since the palette file is looked up by the
// picture's name.
bool Cutlesen(Bildrec* b, Ptr p, SInt32 n, const FSSpec& s) { return Drhaloauspacken(b, p, n, s, 1, nullptr); }

TEST_F(PcMacFormats, CutWithItsPaletteReadsAsImageMagickReadsIt) {
    // Literals, runs and the row-ending zero byte.
    const Bytes cut = Cutdatei(7, {{3, 1, 2, 3, 0x84, 9, 0}, {0x87, 5, 0}, {7, 10, 11, 12, 13, 14, 15, 0, 0}});
    // The palette file is a 40-byte header and then 16 entries of three 16-bit words, 40 + 16 * 6
    // = 136 bytes in all. The resize to 40 has to come before the entries, so that they start at
    // the right place.
    Bytes pal = Text("AH");
    Le16(pal, 0xE3), Le16(pal, 40 + 16 * 6), pal.push_back(10), pal.push_back(0), Le16(pal, 0), Le16(pal, 0);
    Le16(pal, 15), Le16(pal, 255), Le16(pal, 255), Le16(pal, 255);
    pal.resize(40, 0);
    // Three different slopes keep the channels apart, so a swapped channel shows. Entry 9 is 144,
    // 165 and 333 & 255 = 77.
    for (int i = 0; i < 16; ++i) Le16(pal, i * 16), Le16(pal, 255 - i * 10), Le16(pal, (i * 37) & 255);
    pvtool::Schreiben(Pfad("pic.PAL"), pal);
    pvtest::Rgbabild ours;
    ASSERT_TRUE(Mitdatei("pic.CUT", cut, Cutlesen, &ours));
    EXPECT_EQ(pvtest::Abweichung(ours, pvtest::ImageMagickRgba(Pfad("pic.CUT"), box_.Path("work"))), 0);
    // Row 0 unpacks to 1, 2, 3 and then four times 9, so x = 4 lies inside the run and must show
    // entry 9.
    EXPECT_EQ(Farbe(ours, 4, 0), (std::vector<int>{144, 165, (9 * 37) & 255}));

    // The ending in any case finds the palette file ending in "PAL" or
    // "pal", as ImageMagick finds it; a name of just "CUT", or one without
    // its palette file, gets the system palette (index 5 of it is not the
    // file's colour).
    for (const auto& [bild, palette] : {std::pair<const char*, const char*>{"low.cut", "low.pal"},
                                        {"mixed.Cut", "mixed.PAL"}, {"upper.CUT", "upper.pal"}}) {
        // Each pair has a stem of its own, so a palette left by an earlier round cannot be picked
        // up by a later one.
        pvtool::Schreiben(Pfad(palette), pal);
        pvtest::Rgbabild gelesen;
        ASSERT_TRUE(Mitdatei(bild, cut, Cutlesen, &gelesen)) << bild;
        EXPECT_EQ(pvtest::Abweichung(gelesen, pvtest::ImageMagickRgba(Pfad(bild), box_.Path("work"))), 0) << bild;
        EXPECT_EQ(Farbe(gelesen, 4, 0), Farbe(ours, 4, 0)) << bild;
    }
    pvtest::Rgbabild klein;
    ASSERT_TRUE(Mitdatei("alone.cut", cut, Cutlesen, &klein));
    // Row 1 is a run of index 5, which the palette file would make 80, 205, 185. A different
    // colour shows that no palette of another name was used.
    EXPECT_NE(Farbe(klein, 0, 1), Farbe(ours, 0, 1));
    ASSERT_TRUE(Mitdatei("CUT", cut, Cutlesen, &klein));
    EXPECT_NE(Farbe(klein, 0, 1), Farbe(ours, 0, 1));
}

TEST_F(PcMacFormats, DamagedCutFilesAreNotTaken) {
    // Each case breaks one rule: a row of no bytes, a run without its value byte, five literals
    // announced but two present, a width of 2048, and a height of 3 (its low byte is byte 2) with
    // data for one row.
    const struct {
        const char* fall;
        Bytes datei;
    } faelle[] = {
        {"count 0", Cutdatei(4, {{}})},
        {"packet past the count", Cutdatei(4, {{0x84}})},
        {"literal past the count", Cutdatei(4, {{5, 1, 2}})},
        {"width 2048", Cutdatei(2048, {{0x84, 1}})},
        {"rows missing", [] {
             Bytes b = Cutdatei(4, {{0x84, 1}});
             b[2] = 3;
             return b;
         }()},
    };
    for (const auto& f : faelle) EXPECT_FALSE(Mitdatei("bad.CUT", f.datei, Cutlesen)) << f.fall;
    // A row that unpacks to more than the width keeps to its row.
    pvtest::Rgbabild b;
    // Row 0 asks for a run of 127 pixels in a width of 2, and row 1 gives just one pixel and has
    // no ending zero. Rows are found by their byte counts, so neither may disturb the other or the
    // picture's size.
    ASSERT_TRUE(Mitdatei("wide.CUT", Cutdatei(2, {{0xFF, 7}, {0x81, 2}}), Cutlesen, &b));
    EXPECT_EQ(b.breite, 2);
    EXPECT_EQ(b.hoehe, 2);
}

// ---- GRP, VFF, QDV

Bytes Grpkopf(UInt8 art, UInt8 packung, int breite, int hoehe, UInt32 a, UInt32 b, UInt32 c, UInt32 d) {
    // Byte 0 is the kind and byte 1 the compression; width and height follow at 2 and 4, and the
    // four offsets at 6, 10, 14 and 18. The header is filled up to 54 bytes, so data appended to
    // it starts at 54, the offset the tests pass.
    Bytes k = {art, packung};
    Le16(k, breite), Le16(k, hoehe), Le32(k, a), Le32(k, b), Le32(k, c), Le32(k, d);
    k.resize(54, 0);
    return k;
}

// The name has a foreign extension on purpose: without the trial flag the reader must go by the
// header alone.
bool Grplesen(Bildrec* b, Ptr p, SInt32 n) { return Grpauspacken(b, p, n, 1, nullptr, Str255("x.dat"), false); }

TEST_F(PcMacFormats, GrpPlanesAndPackedRowsGiveTheirColours) {
    // Compression 0: planes 4, 1 and 2 at A, B and C. Pixel 0 has planes
    // 1 and 2 (yellow), pixel 1 only plane 4 (blue), pixel 7 all (black).
    Bytes g = Grpkopf(64, 0, 8, 1, 54, 55, 56, 57);
    // The highest bit is the leftmost pixel: 0x41 sets pixels 1 and 7 in plane 4, and 0x81 sets
    // pixels 0 and 7 in planes 1 and 2. A pixel set in no plane, such as pixel 2, is white.
    g.insert(g.end(), {0x41, 0x81, 0x81});
    pvtest::Rgbabild b;
    {
        Gelesen r(g, Grplesen);
        ASSERT_TRUE(r.ok);
        b = r.Bild();
    }
    EXPECT_EQ(Farbe(b, 0, 0), (std::vector<int>{255, 255, 0}));
    EXPECT_EQ(Farbe(b, 1, 0), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(Farbe(b, 2, 0), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(Farbe(b, 7, 0), (std::vector<int>{0, 0, 0}));

    // Compression 10: rows of types 6 (255: black), 6 (0: white), 0, 2, 4
    // and an unknown type (planes 1 and 2; plane 4 kept from the row before).
    Bytes p = Grpkopf(96, 10, 8, 6, 0, 0, 0, 0);
    const Bytes zeilen = {6, 0x80, 0xFF, 6, 0, 0,       0, 2, 0x80, 0x00, 0x00, 2, 1, 0x80, 0x00,
                          4, 1, 0x80, 0x00, 9, 1, 0x80, 0x00};
    p.insert(p.end(), zeilen.begin(), zeilen.end());
    // The rows start right behind the header. The helper fills this byte with zero, so it is set
    // afterwards.
    p[50] = 54;
    Gelesen r(p, Grplesen);
    ASSERT_TRUE(r.ok);
    b = r.Bild();
    const std::vector<std::vector<int>> erwartet = {{0, 0, 0},     {255, 255, 255}, {0, 0, 255},
                                                    {255, 0, 255}, {0, 255, 255},   {255, 0, 255}};
    for (int y = 0; y < 6; ++y) EXPECT_EQ(Farbe(b, 0, y), erwartet[std::size_t(y)]) << "row " << y;
    // Just the top bit of the row's plane byte is set, so the neighbour of the blue pixel must
    // stay white.
    EXPECT_EQ(Farbe(b, 1, 2), (std::vector<int>{255, 255, 255}));
}

TEST_F(PcMacFormats, GrpHeaderRulesAndOffsetsOutsideTheFile) {
    // A good file of 54 + 4 = 58 bytes, two rows of 16 pixels at one bit each. The cases below
    // change one byte of a copy, so a refusal can be put down to that byte.
    const Bytes gut = [] {
        Bytes g = Grpkopf(64, 128, 16, 2, 54, 0, 0, 54);
        g.insert(g.end(), {0xF0, 0x0F, 0xFF, 0x00});
        return g;
    }();
    EXPECT_TRUE(Gelesen(gut, Grplesen).ok);
    // Byte 0 is the kind and byte 1 the compression. Byte 18 is the low byte of the last offset:
    // 200 points behind the 58 bytes of this file, which is refused here, while the plane offsets
    // of compression 0 further down are forgiven.
    for (auto [stelle, wert] : {std::pair{0, 65}, {1, 5}, {18, 200}}) {
        Bytes g = gut;
        g[std::size_t(stelle)] = UInt8(wert);
        EXPECT_FALSE(Gelesen(g, Grplesen).ok) << stelle;
    }
    // Under the trial flag only the extension GRP is taken.
    auto probe = [](const char* name) {
        return [name](Bildrec* b, Ptr p, SInt32 n) { return bool(Grpauspacken(b, p, n, 1, nullptr, Str255(name), true)); };
    };
    EXPECT_FALSE(Gelesen(gut, probe("x.dat")).ok);
    EXPECT_TRUE(Gelesen(gut, probe("x.grp")).ok);
    // Planes far beyond the data read as white.
    Bytes weit = Grpkopf(64, 0, 8, 2, 0x7FFFFFF0, 0x40000000, 0xFFFFFFF0, 0);
    Gelesen w(weit, Grplesen);
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(Farbe(w.Bild(), 3, 1), (std::vector<int>{255, 255, 255}));
}

TEST_F(PcMacFormats, VffTakesItsSizeCommentAndPixels) {
    // The size in the text counts bytes across, and each byte holds two pixels, so 20 by 10 gives
    // a picture 40 wide from 200 bytes. The comment kept is the text before the semicolon.
    Bytes v = Text("ncaa size 20 10; title=x");
    v.resize(300, ' ');
    // The high half of a byte is the left pixel, and a value n of four bits becomes n * 17: 0x3C
    // gives 51 and 204, and the following 0xF0 starts with 255.
    for (int i = 0; i < 200; ++i) v.push_back(UInt8(i & 1 ? 0xF0 : 0x3C));
    std::string kommentar;
    Gelesen g(v, [](Bildrec* b, Ptr p, SInt32 n) { return bool(Vffauspacken(b, p, n, 1, nullptr)); });
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Bildbreite, 40);
    EXPECT_EQ(g.bild->Bildhoehe, 10);
    EXPECT_EQ(pvtest::Kommentar(g.bild), "ncaa size 20 10");
    EXPECT_EQ(Farbe(g.Bild(), 0, 0), (std::vector<int>{51, 51, 51}));
    EXPECT_EQ(Farbe(g.Bild(), 1, 0), (std::vector<int>{204, 204, 204}));
    EXPECT_EQ(Farbe(g.Bild(), 2, 0), (std::vector<int>{255, 255, 255}));
    // A file that ends before its pixels still opens (black).
    v.resize(310);
    EXPECT_TRUE(Gelesen(v, [](Bildrec* b, Ptr p, SInt32 n) { return bool(Vffauspacken(b, p, n, 1, nullptr)); }).ok);
    // A wrong first word, a wrong second word and a width of zero; the files are otherwise padded
    // well beyond their four pixels, so the length is not what refuses them.
    for (const char* kopf : {"ncab size 2 2;", "ncaa sizes 2 2;", "ncaa size 0 2;"}) {
        Bytes k = Text(kopf);
        k.resize(320, 0);
        EXPECT_FALSE(Gelesen(k, [](Bildrec* b, Ptr p, SInt32 n) { return bool(Vffauspacken(b, p, n, 1, nullptr)); }).ok)
            << kopf;
    }
}

// The file is 5 header bytes, 2 * 3 palette bytes and 3 * 2 pixels, 17 in all, and a single byte
// more is refused. The fifth byte is the highest palette index, not the number of entries. Entries
// are stored blue first, so 10, 20, 30 reads as red 30, green 20, blue 10.
TEST_F(PcMacFormats, QdvNeedsItsExactLength) {
    Bytes q;
    Be16(q, 3), Be16(q, 2), q.push_back(1);
    q.insert(q.end(), {10, 20, 30, 40, 50, 60, 0, 1, 2, 1, 0, 1});
    Gelesen g(q, [](Bildrec* b, Ptr p, SInt32 n) { return bool(Qdvauspacken(b, p, n, 1, nullptr)); });
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(Farbe(g.Bild(), 0, 0), (std::vector<int>{30, 20, 10}));
    EXPECT_EQ(Farbe(g.Bild(), 1, 0), (std::vector<int>{60, 50, 40}));
    EXPECT_EQ(Farbe(g.Bild(), 2, 0), (std::vector<int>{0, 0, 0}));  // entries above n are black
    q.push_back(0);
    EXPECT_FALSE(Gelesen(q, [](Bildrec* b, Ptr p, SInt32 n) { return bool(Qdvauspacken(b, p, n, 1, nullptr)); }).ok);
}

// ---- TRS-80

bool Trs80lesen(Bildrec* b, Ptr p, SInt32 n) { return Trs80auspacken(b, p, n, 1, nullptr); }

TEST_F(PcMacFormats, Trs80KindsReadWithDoubledRows) {
    // 19200 bytes are 240 rows of 80 bytes, or 640 pixels at one bit. The reader shows each row
    // twice, hence the height of 480. The byte values differ from row to row, so a shifted row
    // would be seen.
    Bytes roh(19200);
    for (int i = 0; i < 19200; ++i) roh[std::size_t(i)] = UInt8(i / 80 * 7 + i % 80);
    {
        Gelesen g(roh, Trs80lesen);
        ASSERT_TRUE(g.ok);
        const pvtest::Rgbabild b = g.Bild();
        ASSERT_EQ(b.breite, 640);
        ASSERT_EQ(b.hoehe, 480);
        // Output rows 0 and 1 must both be row 0 of the file.
        EXPECT_EQ(std::memcmp(&b.rgba[0], &b.rgba[640 * 4], 640 * 4), 0);
        // Byte 1 of row 0 is 1: its last pixel is set, which is white.
        EXPECT_EQ(Farbe(b, 15, 1), (std::vector<int>{255, 255, 255}));
        EXPECT_EQ(Farbe(b, 14, 1), (std::vector<int>{0, 0, 0}));
    }
    // Packed with short and with long counts: the same picture, two names.
    Bytes kurz, lang;
    // A packet is 0x80 plus a count, then the value. 240 packets of 80 and 160 packets of 120 both
    // unpack to 19200 bytes; the long ones run across row ends, one and a half rows each. The size
    // of the counts decides which format name the picture gets.
    for (int i = 0; i < 240; ++i) kurz.insert(kurz.end(), {0x80 + 80, UInt8(i)});
    for (int i = 0; i < 160; ++i) lang.insert(lang.end(), {0x80 + 120, UInt8(i * 3 / 2)});
    Gelesen k(kurz, Trs80lesen), l(lang, Trs80lesen);
    ASSERT_TRUE(k.ok);
    ASSERT_TRUE(l.ok);
    EXPECT_NE(std::string(k.bild->Formatname.view()), std::string(l.bild->Formatname.view()));
    // Output row 5 comes from file row 5 / 2 = 2, whose bytes are all 2, so its leftmost bit is
    // clear and black.
    EXPECT_EQ(Farbe(k.Bild(), 0, 5), (std::vector<int>{0, 0, 0}));
    // With a header: 20 pixels wide (rows of 3 bytes), 2 rows.
    Bytes h;
    // The pixel bytes start at 12. Twenty pixels need three bytes, and the picture keeps the whole
    // bytes, 24 wide; two rows doubled give 4. Pixel (8, 3) is in the second row's middle byte,
    // 0xFF, and therefore white.
    Le16(h, 0);
    h.resize(9, 0);
    Le16(h, 19), h.push_back(1), h.insert(h.end(), {0xFF, 0x00, 0xF0, 0x00, 0xFF, 0x0F});
    h.resize(60, 0);
    h[0] = 20;
    Gelesen kopf(h, Trs80lesen);
    ASSERT_TRUE(kopf.ok);
    EXPECT_EQ(kopf.bild->Bildbreite, 24);
    EXPECT_EQ(kopf.bild->Bildhoehe, 4);
    EXPECT_EQ(Farbe(kopf.Bild(), 8, 3), (std::vector<int>{255, 255, 255}));
    // Packets that do not make a screen are not this format.
    EXPECT_FALSE(Gelesen(Bytes(kurz.begin(), kurz.end() - 2), Trs80lesen).ok);
}

TEST_F(PcMacFormats, Trs80WriterWritesWhiteAsSetBits) {
    // Two 640 x 240 1-bit sources: the system table (set is black) and one
    // with white at entry 1 (set is white).
    const RGBColor schwarzweiss[2] = {{0, 0, 0}, {65535, 65535, 65535}};
    // Both sources hold the same bits and differ in their colour table alone. The writer must
    // therefore go by the colour of an entry and not copy the bits, or one of the two rounds would
    // come back inverted.
    for (bool weissgesetzt : {false, true}) {
        CTabHandle ct = nullptr;
        if (weissgesetzt) ASSERT_EQ(PrvNewCTab(schwarzweiss, &ct, 1), 0);
        GWorldPtr gw = nullptr;
        ASSERT_EQ(PrvNewGWorld(&gw, 640, 240, 1, ct), 0);
        if (ct) PrvDisposeCTab(&ct);
        pvtest::Pixelfuellen(gw, 640, 240, [](SInt32 x, SInt32 y) { return UInt32((x + y) % 3 == 0); });
        ASSERT_TRUE(Trs80einpacken(gw, Spec("screen.trs"), 1, nullptr));
        PrvDisposeGWorld(&gw);
        const Bytes datei = pvtool::Lesen(Pfad("screen.trs"));
        // 640 * 240 / 8: the writer stores the rows unpacked and without a header, and puts down
        // each row once. The doubling happens on reading.
        ASSERT_EQ(datei.size(), 19200u);
        Gelesen g(datei, Trs80lesen);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildhoehe, 480);
        // Pixel (0, 0) is set in the source: black, or white.
        const int erwartet = weissgesetzt ? 255 : 0;
        EXPECT_EQ(Farbe(g.Bild(), 0, 0), (std::vector<int>{erwartet, erwartet, erwartet})) << weissgesetzt;
        EXPECT_EQ(Farbe(g.Bild(), 1, 0), (std::vector<int>{255 - erwartet, 255 - erwartet, 255 - erwartet}));
    }
}

// ---- ImageLab and Kontron

TEST_F(PcMacFormats, ImagelabAndKontronGreyImages) {
    auto imagelab = [](Bildrec* b, Ptr p, SInt32 n) { return bool(Imagelabauspacken(b, p, n, 1, nullptr)); };
    auto kontron = [](Bildrec* b, Ptr p, SInt32 n) { return bool(Kontronauspacken(b, p, n, 1, nullptr)); };
    Bytes benannt = Text("B&W256");
    // Three layouts carry the same 3 x 2 grey values. Pixel (1, 1) is number 1 * 3 + 1 = 4, which
    // is 200 in each of them. The first two store their sizes high byte first, the Kontron header
    // low byte first.
    Be16(benannt, 3), Be16(benannt, 2);
    benannt.insert(benannt.end(), {0, 50, 100, 150, 200, 250});
    Bytes nummeriert = {0x0F, 0x0F, 0, 1};
    Be16(nummeriert, 3), Be16(nummeriert, 2), Be16(nummeriert, 1);
    nummeriert.insert(nummeriert.end(), {0, 50, 100, 150, 200, 250});
    Bytes kon;
    Le16(kon, 1), Le16(kon, 0x1247), Le16(kon, 0xB06D), Le16(kon, 3), Le16(kon, 2);
    kon.resize(128, 0);
    kon.insert(kon.end(), {0, 50, 100, 150, 200, 250});
    // The two lambdas have different types, so both are wrapped in Leser to give the pairs of this
    // list one common type.
    for (const auto& [datei, leser] : {std::pair{benannt, Leser(imagelab)}, {nummeriert, Leser(imagelab)},
                                       {kon, Leser(kontron)}}) {
        Gelesen g(datei, leser);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(Farbe(g.Bild(), 1, 1), (std::vector<int>{200, 200, 200}));
    }
    Bytes zwei = nummeriert;
    // Low byte of the word after width and height; with anything but the 1 used above, here a 2,
    // the file is refused.
    zwei[9] = 2;
    EXPECT_FALSE(Gelesen(zwei, imagelab).ok);
    // Kontron wants the 128 header bytes and all its pixels, so one missing byte is enough for a
    // refusal, whereas ImageLab below opens with four missing.
    EXPECT_FALSE(Gelesen(Bytes(kon.begin(), kon.end() - 1), kontron).ok);
    // An ImageLab file shorter than its rows: the rest reads black.
    Gelesen kurz(Bytes(benannt.begin(), benannt.end() - 4), imagelab);
    ASSERT_TRUE(kurz.ok);
    EXPECT_EQ(Farbe(kurz.Bild(), 2, 1), (std::vector<int>{0, 0, 0}));
}

// ---- IPLab

bool Iplablesen(Bildrec* b, Ptr p, SInt32 n) {
    // The file type says nothing here, so the extension "ipl" has to carry the decision. The same
    // bytes named x.raw are refused at the end of the next test.
    return Iplabauspacken(b, p, n, FourCC("????"), 1, nullptr, Str255("x.ipl"), true, nullptr);
}

TEST_F(PcMacFormats, IplabOfImageMagickAndBothByteOrders) {
    pvtool::Schreiben(Pfad("q.ppm"), Testppm(13, 5));
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, Pfad("q.ppm"), "-depth", "8", Pfad("q.ipl")}));
    {
        Gelesen g(pvtool::Lesen(Pfad("q.ipl")), Iplablesen);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(pvtest::Abweichung(g.Bild(), pvtest::ImageMagickRgba(Pfad("q.ipl"), box_.Path("work"))), 0);
    }
    // Signed 16-bit samples in either byte order: the same picture, scaled
    // from the smallest to the largest sample.
    auto datei = [](bool klein) {
        // The first four letters announce the byte order for everything that follows, so the
        // numbers of the two files must be written by the matching helper, samples included.
        Bytes b = Text(klein ? "iiii" : "mmmm");
        auto w32 = [&](UInt32 v) { klein ? Le32(b, v) : Be32(b, v); };
        w32(4), b.insert(b.end(), {'1', '0', '0', 'f'}), b.insert(b.end(), {'d', 'a', 't', 'a'});
        w32(0), w32(2), w32(2), w32(1), w32(1), w32(1), w32(1);
        // The mask keeps the two's complement bits: -100 is written as 0xFF9C. The samples span
        // -100 to 155, exactly 255 steps, so scaling is a plain shift by 100: -100 becomes 0, 0
        // becomes 100 and 155 becomes 255.
        for (int v : {-100, 0, 50, 155}) klein ? Le16(b, v & 0xFFFF) : Be16(b, v & 0xFFFF);
        return b;
    };
    Gelesen i(datei(true), Iplablesen), m(datei(false), Iplablesen);
    ASSERT_TRUE(i.ok);
    ASSERT_TRUE(m.ok);
    EXPECT_EQ(i.Bild().rgba, m.Bild().rgba);
    EXPECT_EQ(Farbe(i.Bild(), 0, 0), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(Farbe(i.Bild(), 1, 1), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(Farbe(i.Bild(), 1, 0), (std::vector<int>{100, 100, 100}));
    // Another extension is not this format.
    EXPECT_FALSE(Gelesen(datei(true), [](Bildrec* b, Ptr p, SInt32 n) {
                     return bool(Iplabauspacken(b, p, n, FourCC("????"), 1, nullptr, Str255("x.raw"), true, nullptr));
                 }).ok);
}

TEST_F(PcMacFormats, OlderIplabLayoutKeepsSmallSamples) {
    // This layout has no order letters. A table of 256 entries, 8 bytes each, starts at 72, so the
    // samples begin at 72 + 2048 = 2120, where the array ends before they are appended. The table
    // is a plain grey ramp, so a colour read back equals the index used.
    auto datei = [](int groesster) {
        Bytes b(2120, 0);
        b[5] = 1;
        b[9] = 3, b[13] = 1;  // 3 x 1
        for (int i = 0; i < 256; ++i) b[std::size_t(72 + 8 * i + 2)] = UInt8(i), b[std::size_t(72 + 8 * i + 4)] = UInt8(i),
                                      b[std::size_t(72 + 8 * i + 6)] = UInt8(i);
        for (int v : {10, 200, groesster}) Be16(b, v);
        return b;
    };
    // With a largest sample of 255 the values stay as they are. With 510 they are scaled from
    // zero, 200 * 255 / 510 = 100; the smallest sample, 10, is not subtracted, unlike in the
    // signed files of the test before.
    Gelesen klein(datei(255), Iplablesen), gross(datei(510), Iplablesen);
    ASSERT_TRUE(klein.ok);
    ASSERT_TRUE(gross.ok);
    EXPECT_EQ(Farbe(klein.Bild(), 1, 0), (std::vector<int>{200, 200, 200}));
    EXPECT_EQ(Farbe(gross.Bild(), 1, 0), (std::vector<int>{100, 100, 100}));
}

// ---- MacDraw

TEST_F(PcMacFormats, MacdrawIsDrawnAtFourTimesItsSize) {
    Bytes d(512, 0);
    std::memcpy(d.data(), "DRWG", 4);
    // Page height 200 and width 150, height first, as 16-bit numbers with the high byte first.
    // Four times as large they give 800 and 600, and 72 dots per inch become 288.
    d[170] = 0, d[171] = 200, d[172] = 0, d[173] = 150;
    Bytes rechteck(24, 0);
    rechteck[0] = 4, rechteck[6] = 3;
    // Each coordinate takes four bytes with the whole part in the upper two, so 10 goes into the
    // second byte. The edges 10 and 50 are drawn at 40 and 200: (120, 120) falls inside the
    // rectangle and (300, 300) outside.
    for (int i : {8, 12}) rechteck[std::size_t(i + 1)] = 10;  // top, left 10
    for (int i : {16, 20}) rechteck[std::size_t(i + 1)] = 50;  // bottom, right 50
    d.insert(d.end(), rechteck.begin(), rechteck.end());
    d.resize(d.size() + 8, 0);
    auto lesen = [](OSType typ) {
        return [typ](Bildrec* b, Ptr p, SInt32 n) { return bool(Macdrawauspacken(b, p, n, typ, 1, nullptr)); };
    };
    Gelesen g(d, lesen(FourCC("DRWG")));
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Bildbreite, 600);
    EXPECT_EQ(g.bild->Bildhoehe, 800);
    EXPECT_EQ(g.bild->Aufloesungx, 288);
    EXPECT_EQ(Farbe(g.Bild(), 120, 120), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(Farbe(g.Bild(), 300, 300), (std::vector<int>{255, 255, 255}));
    // The same bytes are refused under another file type.
    EXPECT_FALSE(Gelesen(d, lesen(FourCC("TEXT"))).ok);
}

// ---- X-Face

// A face as compface's hexadecimal input: rows of three 16-bit words.
std::string Gesichtshex() {
    // Every word takes 7 characters and every row 3 * 7 + 1 = 22 with its line end. Gesichtbit
    // counts on these widths, and the text is later compared whole with uncompface's output, so
    // the form must not change. The buffer of 8 holds one word and its NUL.
    std::string t;
    char w[8];
    for (int y = 0; y < 48; ++y) {
        for (int i = 0; i < 3; ++i) {
            // The first 8 rows are blank. Below them the mask clears half of each word except in
            // every fifth row, which mixes empty, regular and dense areas.
            const unsigned v = y < 8 ? 0 : unsigned((y * 0x1357 + i * 0x2468) & 0xFFFF) & (y % 5 ? 0xF0F0 : 0xFFFF);
            std::snprintf(w, sizeof w, "0x%04X,", v);
            t += w;
        }
        t += '\n';
    }
    return t;
}

bool Gesichtbit(const std::string& hex, int x, int y) {
    // The 2 skips "0x". For x = 17, y = 1 the digits start at 22 + 7 + 2 = 31, and the bit wanted
    // is 15 - 1 = 14, since the highest bit is the leftmost pixel.
    const std::size_t p = std::size_t(y) * 22 + std::size_t(x / 16) * 7 + 2;
    return (std::stoul(hex.substr(p, 4), nullptr, 16) >> (15 - x % 16)) & 1;
}

TEST_F(PcMacFormats, XfaceReadsAndWritesAsCompfaceDoes) {
    if (!pvtool::AlleVorhanden({"/usr/bin/compface", "/usr/bin/uncompface"})) GTEST_SKIP() << "compface is missing";
    const std::string hex = Gesichtshex();
    FileSandbox::Write(Pfad("face.hex"), hex);
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/compface", Pfad("face.hex")}, Pfad("face.xf")));
    const std::string code = FileSandbox::Read(Pfad("face.xf"));
    ASSERT_FALSE(code.empty());

    // In a mail header, with further headers after it.
    const Bytes mail = Text("From: someone\r\nX-Face:" + code + "Subject: hello\r\n\r\nbody\r\n");
    // This name has no X-Face extension, so the header line in the text is what identifies the
    // face.
    Str255 name("mail.txt");
    auto lesen = [&name](Bildrec* b, Ptr p, SInt32 n) { return bool(Xfaceauspacken(b, p, n, false, name, 1, nullptr)); };
    Gelesen g(mail, lesen);
    ASSERT_TRUE(g.ok);
    ASSERT_EQ(g.bild->Bildbreite, 48);
    ASSERT_EQ(g.bild->Bildtiefe, 1);
    const pvtest::Rgbabild b = g.Bild();
    // Differences are counted over all 2304 pixels and checked once, so a broken reader gives one
    // failure and not thousands. A set bit must be black.
    int falsch = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) falsch += (Farbe(b, x, y)[0] == 0) != Gesichtbit(hex, x, y);
    EXPECT_EQ(falsch, 0);

    // Written again: compface's very text, which uncompface turns back into
    // the face.
    ASSERT_TRUE(Xfaceeinpacken(g.bild->Bildgworld, Spec("ours.xface"), 1));
    // Comparing the text itself is stricter than decoding it, because line breaks and digits must
    // match too.
    EXPECT_EQ(FileSandbox::Read(Pfad("ours.xface")), code);
    std::string zurueck;
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/uncompface", Pfad("ours.xface")}, &zurueck));
    EXPECT_EQ(zurueck, hex);
    // The code alone, as our writer and compface write it, opens again by
    // its extension (in the content trial too); under another name it is
    // no X-Face text.
    for (const bool probe : {false, true}) {
        Str255 eigener("ours.xface");
        Gelesen wieder(pvtool::Lesen(Pfad("ours.xface")), [&](Bildrec* bb, Ptr p, SInt32 n) {
            return bool(Xfaceauspacken(bb, p, n, probe, eigener, 1, nullptr));
        });
        ASSERT_TRUE(wieder.ok) << probe;
        EXPECT_EQ(pvtest::Abweichung(wieder.Bild(), b), 0);
    }
    // ffmpeg's X-Face files: the code alone, ended by a NUL byte; read as
    // ffmpeg decodes them.
    if (pvtool::Vorhanden("/usr/bin/ffmpeg")) {
        // The seed fixes the random picture, so runs can be compared. ffmpeg then encodes the face
        // and also decodes it again, and its own decoding is the reference, not the bitmap it
        // started from.
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "48x48", "-seed", "2", "plasma:fractal", "-monochrome",
                                        Pfad("face.pbm")}));
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/ffmpeg", "-loglevel", "error", "-y", "-i", Pfad("face.pbm"), "-pix_fmt",
                                        "monow", "-c:v", "xface", "-f", "image2", Pfad("ffmpeg.xface")}));
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/ffmpeg", "-loglevel", "error", "-y", "-i", Pfad("ffmpeg.xface"),
                                        "-pix_fmt", "rgb24", Pfad("ffmpeg.ppm")}));
        Str255 ffname("ffmpeg.xface");
        Gelesen ff(pvtool::Lesen(Pfad("ffmpeg.xface")), [&](Bildrec* bb, Ptr p, SInt32 n) {
            return bool(Xfaceauspacken(bb, p, n, true, ffname, 1, nullptr));
        });
        ASSERT_TRUE(ff.ok);
        EXPECT_EQ(pvtest::Abweichung(ff.Bild(), pvtest::ImageMagickRgba(Pfad("ffmpeg.ppm"), box_.Path("work"))), 0);
    }
    Str255 fremd("face.txt");
    // Same code without a header and without the extension: nothing is left to recognise it by.
    EXPECT_FALSE(Gelesen(Text(code), [&](Bildrec* bb, Ptr p, SInt32 n) {
                     return bool(Xfaceauspacken(bb, p, n, true, fremd, 1, nullptr));
                 }).ok);

    // Copied: the same text on the clipboard.
    pv::ui::detail::ResetScrap();
    Copyasxface(g.bild);
    Handle h = NewHandle(0);
    ASSERT_EQ(Prvgetscrap(&h, FourCC("TEXT")), SInt32(code.size()));
    // The scrap text is taken by its length, since no ending NUL is promised.
    EXPECT_EQ(std::string(*h, code.size()), code);
    DisposeHandle(h);
}

TEST_F(PcMacFormats, XfaceHeaderMustComeEarlyInText) {
    // The cases share this code, so what decides is the header before it: too far in, behind a
    // control character, or misspelt. The name "t.txt" keeps the extension from helping.
    const std::string code = " " + std::string(40, 'a') + "\n";
    const struct {
        const char* fall;
        Bytes datei;
    } faelle[] = {
        {"after 4,096 bytes", Text(std::string(4097, 'x') + "X-Face:" + code)},
        {"binary before it", Text(std::string("ab\x01 X-Face:") + code)},
        {"no header", Text("Face:" + code)},
    };
    Str255 name("t.txt");
    for (const auto& f : faelle)
        EXPECT_FALSE(Gelesen(f.datei, [&name](Bildrec* b, Ptr p, SInt32 n) {
                         return bool(Xfaceauspacken(b, p, n, true, name, 1, nullptr));
                     }).ok)
            << f.fall;
}

// ---- Numeric text images

bool Textlesen(Bildrec* b, Ptr p, SInt32 n, const FSSpec& s) {
    // The reader needs a place to report a cancel; the tests look at its result alone.
    bool abgebrochen = false;
    return Asciiauspacken(b, p, n, s, 1, nullptr, abgebrochen, nullptr);
}

TEST_F(PcMacFormats, TextImagesRoundTripWithPaletteOrChannelFiles) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Saveasciimethod = 1;
    p.Openasciiimportfilekind = 0;
    // Endings of the companion files: the first three for the red, green and blue files, the last
    // for the palette.
    for (int i = 0; i < 4; ++i) p.Unstored1720[i].assign(std::array{"r", "g", "b", "pal"}[std::size_t(i)]);
    // Depth 4 is stored as one file of indices with a palette file, 16 and 32 as one file for each
    // channel.
    for (SInt16 tiefe : {SInt16(4), SInt16(16), SInt16(32)}) {
        SCOPED_TRACE(tiefe);
        auto wert = [tiefe](SInt32 x, SInt32 y) {
            // At depth 32 no channel carries into the next: at the last pixel (4, 2) red is 18,
            // green 12 and blue 30. At depth 16 the mask keeps the 15 bits used for colour.
            return tiefe == 4 ? UInt32((x + 3 * y) & 15) : tiefe == 16 ? UInt32((x * 997 + y * 31) & 0x7FFF)
                                                                      : UInt32(x * 0x10305 + y * 0x70000 + 0xA);
        };
        Bildrec* q = Behalten(pvtest::Testbild(5, 3, tiefe, wert));
        const std::string name = "photo" + std::to_string(tiefe) + ".tif";
        ASSERT_TRUE(Asciieinpacken(q, q->Bildgworld, Spec(name), Spec(name), 1, nullptr));
        const std::string stamm = Pfad("photo" + std::to_string(tiefe));
        if (tiefe == 4) {
            const std::string pal = FileSandbox::Read(stamm + ".pal");
            EXPECT_EQ(pal.substr(0, 3), "16\r");
            // One line for the count and one for each of the 16 entries. The picture file begins
            // with its width and height, then row 0 with the indices 0, 1, 2.
            EXPECT_EQ(std::count(pal.begin(), pal.end(), '\r'), 17);
            EXPECT_EQ(FileSandbox::Read(Pfad(name)).substr(0, 10), "5\t3\r0\t1\t2\t");
        } else {
            for (const char* k : {".r", ".g", ".b"}) EXPECT_TRUE(std::filesystem::exists(stamm + k)) << k;
        }
        pvtest::Rgbabild zurueck;
        // The file is written back unchanged under its own name, so the companions made by the
        // writer are still beside it.
        ASSERT_TRUE(Mitdatei(name, pvtool::Lesen(Pfad(name)), Textlesen, &zurueck));
        EXPECT_EQ(zurueck.rgba, pvtest::Erwartetrgba(q, tiefe, 5, 3, wert, false));
    }
}

TEST_F(PcMacFormats, OneTextFileReadsAsGreyWithAnySeparators) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Openasciiimportfilekind = 1;
    p.Saveasciimethod = 1;
    p.Openasciiwhiteiszero = 0;
    pvtest::Rgbabild b;
    // The first two numbers are the size; commas, semicolons, blanks and empty lines all merely
    // separate. Values keep their low 8 bits, so 300 becomes 300 - 256 = 44.
    ASSERT_TRUE(Mitdatei("grey.txt", Text("3, 2\n300 1,2\n\n3;4 5\n"), Textlesen, &b));
    EXPECT_EQ(Farbe(b, 0, 0), (std::vector<int>{44, 44, 44}));
    EXPECT_EQ(Farbe(b, 2, 1), (std::vector<int>{5, 5, 5}));
    // With method 0 the text holds pixels alone and the size comes from the settings, here 2 x 1.
    // White as zero turns the greys round: 0 gives 255 and 255 gives 0.
    p.Saveasciimethod = 0, p.Saveasciiwidth = 2, p.Saveasciiheight = 1, p.Openasciiwhiteiszero = 1;
    ASSERT_TRUE(Mitdatei("grey2.txt", Text("0 255"), Textlesen, &b));
    EXPECT_EQ(Farbe(b, 0, 0), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(Farbe(b, 1, 0), (std::vector<int>{0, 0, 0}));
    // Without companion files nothing is read.
    p.Openasciiimportfilekind = 0;
    EXPECT_FALSE(Mitdatei("alone.txt", Text("1 1\r7\r"), Textlesen));
}

// ---- Colour pattern and IP phone image

TEST_F(PcMacFormats, ColourPatternResource) {
    // QuickDraw pixel patterns need sides that are powers of two, which 24 is not; 8 is.
    Bildrec* falsch = Behalten(pvtest::Testbild(24, 24, 8, [](SInt32, SInt32) { return 1u; }));
    EXPECT_FALSE(Ppateinpacken(falsch->Bildgworld, 24, 24, Spec("bad.ppat"), 1, nullptr));
    Bildrec* q = Behalten(pvtest::Testbild(8, 8, 1, [](SInt32 x, SInt32 y) { return UInt32((x ^ y) & 1); }));
    ASSERT_TRUE(Ppateinpacken(q->Bildgworld, 8, 8, Spec("p.ppat"), 1, nullptr));
    FSSpec s = Spec("p.ppat");
    const ResFileRefNum gabel = FSpOpenResFile(&s, fsRdPerm);
    ASSERT_NE(gabel, kResFileNotOpened);
    Handle h = Get1Resource(FourCC("ppat"), 128);
    ASSERT_NE(h, nullptr);
    const UInt8* r = reinterpret_cast<const UInt8*>(*h);
    // A fixed part of 78 bytes, 8 rows of one byte, the colour table's 8-byte head and two entries
    // of 8 bytes.
    ASSERT_EQ(GetHandleSize(h), 78 + 8 + 8 + 16);
    // Row bytes of 1 with the top bit set, the mark of a pixel map: 32768 + 1.
    EXPECT_EQ((r[32] << 8) | r[33], 32769);
    EXPECT_EQ((r[78] ^ r[79]) & 0xFF, 0xFF);  // rows alternate
    EXPECT_EQ((r[72] << 8) | r[73], 86);  // the colour table's offset
    // The table stores its highest index, so 1 stands for two entries. The checks on `r` must stay
    // ahead of CloseResFile, which releases the resource the pointer leads into.
    EXPECT_EQ((r[78 + 8 + 6] << 8) | r[78 + 8 + 7], 1);  // two colour entries
    CloseResFile(gabel);
    // The data fork stays empty; the pattern lives in the resource fork.
    EXPECT_EQ(std::filesystem::file_size(Pfad("p.ppat")), 0u);
}

TEST_F(PcMacFormats, PhoneImageHoldsTwoBitPixelsLowestFirst) {
    // 10 x 2: black at x 0 and 9 of row 0, the rest white.
    Bildrec* q = Behalten(pvtest::Testbild(10, 2, 32, [](SInt32 x, SInt32 y) {
        // Black is stored as 3 and white as 0. Ten pixels of two bits need 20 bits, so a row takes
        // 3 bytes: 03, 00, and 3 << 2 = 0C for pixel 9. Row 1 is six zeros.
        return y == 0 && (x == 0 || x == 9) ? 0u : 0xFFFFFFu;
    }));
    ASSERT_TRUE(Ciscoeinpacken(q->Bildgworld, 10, 2, Spec("phone.xml"), 1));
    const std::string t = FileSandbox::Read(Pfad("phone.xml"));
    EXPECT_EQ(t.substr(0, 21), "<CiscoIPPhoneImage>\r\n");
    // Three bytes a row; pixel 9 is the second of the third byte (bits 2
    // and 3), pixel 0 the lowest two bits of the first.
    EXPECT_NE(t.find("<Width>10</Width>\r\n  <Height>2</Height>\r\n  <Depth>2</Depth>\r\n  <Data>03000C"
                     "000000</Data>\r\n</CiscoIPPhoneImage>\r\n"),
              std::string::npos)
        << t;
}

// ---- The path copy

TEST_F(PcMacFormats, PathCopyInBothStyles) {
    const std::string pfad = Pfad("Ünïcode: name.png");
    FileSandbox::Write(pfad, "x");
    Bildrec* b = Behalten(pvtest::Testbild(2, 2, 8, [](SInt32, SInt32) { return 0u; }));
    // The picture was made in memory, so it is given a file by hand for the path to come from.
    b->Dateispec = FileSandbox::Spec(pfad);
    b->Dateivorhanden = true;
    for (bool hfs : {false, true}) {
        pv::ui::detail::ResetScrap();
        Copypath(b, hfs);
        Handle u = NewHandle(0), t = NewHandle(0);
        const SInt32 ulaenge = Prvgetscrap(&u, FourCC("utxt"));
        const SInt32 tlaenge = Prvgetscrap(&t, FourCC("TEXT"));
        // Two bytes a character as Unicode, one as Mac text. This holds because each accented
        // letter is one character in both forms.
        EXPECT_EQ(ulaenge, 2 * tlaenge);
        const std::string text(*t, std::size_t(tlaenge));
        if (hfs) {
            EXPECT_EQ(text.rfind("Computer:", 0), 0u) << text;
            // A colon separates folders in an HFS path, so the one in the name appears as a slash;
            // the other style keeps it. The literal is split after \x95 because the "c" of "code"
            // would otherwise be read as another hexadecimal digit.
            EXPECT_EQ(text.substr(text.size() - 17), "\x86n\x95" "code/ name.png") << text;
        } else {
            EXPECT_EQ(text.front(), '/');
            EXPECT_EQ(text.substr(text.size() - 17), "\x86n\x95" "code: name.png") << text;
        }
        DisposeHandle(u), DisposeHandle(t);
    }
}

// ---- The text options dialog

class TextOptionsDialog : public pvtest::DialogEngineTest {
protected:
    void SetUp() override {
        DialogEngineTest::SetUp();
        // The dialog writes into the global settings, which outlive a test. The copy is taken
        // after the base class has set up and put back before it tears down.
        gespeichert_ = *G_origingParameterPtr;
    }
    void TearDown() override {
        *G_origingParameterPtr = gespeichert_;
        DialogEngineTest::TearDown();
    }
    Parameterrec gespeichert_{};
};

TEST_F(TextOptionsDialog, OkStoresWhatWasChosenAndCancelNothing) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Saveasciimethod = 0, p.Openasciiimportfilekind = 0, p.Openasciiwhiteiszero = 0, p.Saveasciiwidth = 5;
    p.Unstored1720[0].assign("r");
    pv::ui::driver::TypeText("rot");
    // The answers are queued before the dialog is called, because the call returns only once it is
    // closed. The last item closes it and is also the result: 1 keeps the changes, 2 drops them.
    for (SInt16 item : {3, 20, 22, 1}) pv::ui::driver::AnswerNextModal(item);
    EXPECT_EQ(Asciioptionendialog(), 1);
    EXPECT_EQ(p.Saveasciimethod, 1);
    EXPECT_EQ(p.Openasciiimportfilekind, 1);
    EXPECT_EQ(p.Openasciiwhiteiszero, 1);
    // A field nobody touched must come back from the dialog unchanged.
    EXPECT_EQ(p.Saveasciiwidth, 5);
    EXPECT_EQ(p.Unstored1720[0].str(), "rot");
    // The settings now hold 1 from the first round, so these choices would have to show up there
    // if a cancelled dialog stored anything.
    for (SInt16 item : {3, 19, 2}) pv::ui::driver::AnswerNextModal(item);
    EXPECT_EQ(Asciioptionendialog(), 2);
    EXPECT_EQ(p.Saveasciimethod, 1);
    EXPECT_EQ(p.Openasciiimportfilekind, 1);
}

}  // namespace
