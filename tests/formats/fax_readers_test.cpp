// The fax file readers on files built here from our own encoders: SFF
// records (rows, white skips, skipped bytes, pages), WinFax pages in one
// stream, C4 tiles (coded and stored, a narrower last column), STF and
// FAXexpress page tables in the resource fork; and their refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "fileio/FileIO.h"
#include "formats/core/Ccitt.h"
#include "formats/core/LaterCoreReaders.h"
#include "foundation/NewImage.h"
#include "foundation/file_sandbox.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "records/Globals.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

using Bytes = std::vector<UInt8>;
using pvtest::FileSandbox;

// A one-bit picture with the leftmost pixel in the top bit and each row padded to whole bytes; a
// set bit is black. The default comparison covers the padding bits as well, so whoever fills
// zeilen must leave them zero or equal pictures compare as different.
struct Bitbild {
    SInt32 breite = 0, hoehe = 0;
    Bytes zeilen;
    // Bytes per row, rounded up: 40 pixels take 5 bytes, 100 take 13.
    SInt32 Zb() const { return (breite + 7) / 8; }
    // Only sets bits and checks no bounds: zeilen must already have its full size. Pixel x = 10 is
    // bit 0x20 of byte 1 in its row.
    void Setzen(SInt32 x, SInt32 y) { zeilen[std::size_t(y * Zb() + x / 8)] |= UInt8(0x80 >> (x % 8)); }
    bool operator==(const Bitbild&) const = default;
};

// The same arguments give the same picture, so a test can encode it and later compare against it
// without storing anything.
Bitbild Muster(SInt32 breite, SInt32 hoehe, SInt32 saat = 0) {
    Bitbild b{breite, hoehe, Bytes(std::size_t((breite + 7) / 8) * hoehe)};
    for (SInt32 y = 0; y < hoehe; ++y)
        for (SInt32 x = 0; x < breite; ++x)
            if (((x / 3 + y / 2 + saat) % 7 == 0) || ((x - y + saat) % 31 < 4)) b.Setzen(x, y);
    return b;
}

// Turns a decoded record back into a Bitbild for comparison. Only the red component is looked at,
// with dark (below 128) as a set bit, which is enough for black and white pages.
Bitbild Ausbild(const Bildrec* r) {
    Bitbild b{r->Bildbreite, r->Bildhoehe, Bytes(std::size_t((r->Bildbreite + 7) / 8) * r->Bildhoehe)};
    pvtest::Bildpunktedurchgehen(r, [&](SInt32 x, SInt32 y, const pvtest::Bildpunkt& p) {
        if (p.rot < 128) b.Setzen(x, y);
    });
    return b;
}

// Overwrites in place, or grows the vector with zeros when the field lies past its end, so a
// header can be written field by field. Bits of v above the low 16 are dropped.
void Le16(Bytes& d, std::size_t pos, UInt32 v) {
    if (d.size() < pos + 2) d.resize(pos + 2);
    d[pos] = UInt8(v), d[pos + 1] = UInt8(v >> 8);
}
void Le32(Bytes& d, std::size_t pos, UInt32 v) { Le16(d, pos, v & 0xFFFF), Le16(d, pos + 2, v >> 16); }
void Be32(Bytes& d, std::size_t pos, UInt32 v) {
    if (d.size() < pos + 4) d.resize(pos + 4);
    for (int i = 0; i < 4; ++i) d[pos + i] = UInt8(v >> (24 - 8 * i));
}
void Anhaengen(Bytes& d, const Bytes& e) { d.insert(d.end(), e.begin(), e.end()); }

// Owns the image a reader filled, and frees it also when the reader refused or an assertion left
// the test early. Copying is deleted because two owners would free the same record twice.
struct Gelesen {
    bool ok = false;
    Bildrec* bild = nullptr;
    Gelesen() = default;
    Gelesen(const Gelesen&) = delete;
    ~Gelesen() {
        if (bild) Fensterinhaltloeschen(bild);
    }
};

class FaxReaders : public testing::Test {
protected:
    // The flag is a global that outlives the fixture, so TearDown sets it to true again for tests
    // that run later in the same process.
    void SetUp() override { G_messagenormal = false; }
    void TearDown() override { G_messagenormal = true; }
    std::string Pfad(const std::string& name) const { return box_.Path("work/" + name); }

    // One of our encoders into a file; the file's bytes.
    template <typename Kodierer>
    Bytes Kodieren(Kodierer kodierer) {
        // The encoders write to an open file reference rather than to memory, hence the detour
        // through a file. Each call reuses the same name, and the bytes are returned by value, so
        // earlier results stay valid.
        const std::string pfad = Pfad("kodiert.bin");
        // FSpCreate reports an error for a file that already exists, so the one from the previous
        // call has to go first.
        std::remove(pfad.c_str());
        FSSpec spec = FileSandbox::Spec(pfad);
        EXPECT_EQ(FSpCreate(&spec, OSType(0x50566E20), OSType(0x42494E41), 0), noErr);
        SInt16 ref = 0;
        EXPECT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
        SInt32 bytes = -1;
        EXPECT_TRUE(kodierer(ref, bytes));
        // Closed before the file is read back by its path, so that everything the encoder wrote is
        // in it.
        FSClose(ref);
        return pvtool::Lesen(pfad);
    }
    // Group 3 one-dimensional with ends of line.
    Bytes G3(const Bitbild& b, bool lsb, bool rtc = true) {
        return Kodieren([&](SInt16 ref, SInt32& n) {
            return Doccittgruppe3(b.zeilen.data(), b.Zb(), b.breite, b.hoehe, 1, rtc, ref, n, lsb, 1);
        });
    }
    // One modified Huffman row, least significant bit first.
    Bytes Mhzeile(const Bitbild& b, SInt32 y) {
        // Passes the address of row y and a height of 1, so the result holds that row alone; an
        // SFF record needs the byte length of its single row.
        return Kodieren([&](SInt16 ref, SInt32& n) {
            return Doccitt3(b.zeilen.data() + std::size_t(y) * b.Zb(), nullptr, b.Zb(), b.breite, 1, ref, n, true, 1);
        });
    }
    Bytes G4(const Bitbild& b) {
        return Kodieren([&](SInt16 ref, SInt32& n) {
            return Doccitt4(b.zeilen.data(), nullptr, b.Zb(), b.breite, b.hoehe, ref, n, false, 1);
        });
    }

    template <typename Leser>
    void Lesen(Gelesen& g, const Bytes& daten, Leser leser) {
        pvtest::Dateiblock block(daten);
        Initbildptr(g.bild);
        ASSERT_NE(g.bild, nullptr);
        Initfuerneuesbild(g.bild);
        g.ok = leser(g.bild, block.block, block.laenge);
    }

    // Keeps a file as a fuzz seed when PV_FAX_SEEDS names a folder.
    void Saat(const std::string& name, const Bytes& d) {
        // Without the variable nothing is written, so a normal run leaves no seeds behind.
        if (const char* ordner = std::getenv("PV_FAX_SEEDS")) pvtool::Schreiben(std::string(ordner) + "/" + name, d);
    }

    // A seed of the codec target: the stream behind the bytes that choose
    // its coding (0 MH, 1 Group 3, 2 two-dimensional, 3 Group 4), bit order
    // and a row count and width no smaller than asked.
    void Codecsaat(const std::string& name, int art, bool lsb, int zeilen, int breite, const Bytes& strom) {
        // Looks for the first byte that meets all three conditions: remainder by 5 for the coding,
        // bit 3 for the bit order, high nibble for the rows. For Group 3, most significant bit
        // first, 20 rows, the nibble must be 3 (1 + 27 = 28 rows) and the result is 51; width 120
        // gives 125 / 7 = 17. Eight neighbouring values share nibble and bit 3, so every coding
        // finds a match.
        for (int d0 = 0; d0 < 256; ++d0) {
            // 136 is the most the nibble can express (1 + 15 * 9); without the cap a taller
            // picture would match no byte and write no seed.
            if (d0 % 5 != art || ((d0 & 8) != 0) != lsb || 1 + (d0 >> 4) * 9 < std::min(zeilen, 136)) continue;
            Bytes d = {UInt8(d0), UInt8(std::min((breite + 5) / 7, 255))};
            Anhaengen(d, strom);
            Saat(name, d);
            return;
        }
    }

    FileSandbox box_;
};

// SFF: rows of modified Huffman, a white skip of 220 (four rows), a 255
// record with no bytes and one with three, then a second page.
Bytes Sffdatei(FaxReaders& t, const Bitbild& a, const Bitbild& b, const std::vector<Bytes>& zeilena,
               const std::vector<Bytes>& zeilenb) {
    Bytes d = {'S', 'f', 'f', 'f', 1, 0, 0, 0};
    Le16(d, 8, 2);
    // 20 is the length of this file header, so the first page header follows directly.
    Le16(d, 10, 20);
    Le32(d, 12, 0);
    Le32(d, 16, 0);
    auto seite = [&](const Bitbild& bild, const std::vector<Bytes>& zeilen) {
        // Kept as an index, because the resize may move the vector's storage.
        const std::size_t kopf = d.size();
        d.resize(kopf + 16);
        // 254 opens a page header; 14 counts the bytes after these first two, which makes the 16
        // reserved above.
        d[kopf] = 254, d[kopf + 1] = 14, d[kopf + 2] = 1, d[kopf + 3] = 0, d[kopf + 4] = 0;
        Le16(d, kopf + 6, UInt32(bild.breite));
        // The height is left 0 and bild.hoehe is stored nowhere, so the number of rows follows
        // from the records alone.
        Le16(d, kopf + 8, 0);
        for (std::size_t y = 0; y < zeilen.size(); ++y) {
            // An empty entry stands for exactly four white rows, whatever the picture holds there;
            // the caller has to clear those rows in its expected picture.
            if (zeilen[y].empty()) {
                d.push_back(220);  // four white rows
                continue;
            }
            // y counts records, not picture rows: after a white skip the two differ. Both pages
            // get these 255 records ahead of their second and third entries.
            if (y == 1) d.insert(d.end(), {255, 0});
            if (y == 2) d.insert(d.end(), {255, 3, 9, 9, 9});
            // Lengths up to 216 fit in the record's first byte. Only every third entry uses that
            // form; the others take the long form, a 0 and a 16-bit length with the low byte
            // first, even when short, so both forms occur.
            if (y % 3 == 0 && zeilen[y].size() <= 216) {
                d.push_back(UInt8(zeilen[y].size()));
            } else {
                d.push_back(0);
                d.push_back(UInt8(zeilen[y].size())), d.push_back(UInt8(zeilen[y].size() >> 8));
            }
            Anhaengen(d, zeilen[y]);
        }
    };
    seite(a, zeilena);
    seite(b, zeilenb);
    (void)t;
    return d;
}

TEST_F(FaxReaders, SffPagesAndRecords) {
    // Page 1: rows 0-2 coded, rows 3-6 a white skip, rows 7-9 coded (wider
    // than high: every row is shown twice); page 2 taller than wide.
    Bitbild a = Muster(40, 10);
    // The skip decodes as white, so the expected picture must be white in these rows too.
    for (SInt32 y = 3; y < 7; ++y) std::memset(&a.zeilen[std::size_t(y * a.Zb())], 0, std::size_t(a.Zb()));
    std::vector<Bytes> za;
    for (SInt32 y = 0; y < 10; ++y) {
        if (y >= 3 && y < 7) {
            // One empty entry replaces four rows, so page 1 has seven entries for its ten rows.
            if (y == 3) za.push_back({});
            continue;
        }
        za.push_back(Mhzeile(a, y));
    }
    const Bitbild b = Muster(24, 30, 5);
    std::vector<Bytes> zb;
    for (SInt32 y = 0; y < 30; ++y) zb.push_back(Mhzeile(b, y));
    const Bytes datei = Sffdatei(*this, a, b, za, zb);
    Saat("seiten.sff", datei);

    Bitbild doppelt{40, 20, Bytes(std::size_t(a.Zb()) * 20)};
    // Row y comes from row y / 2: rows 0 and 1 from row 0, rows 18 and 19 from row 9.
    for (SInt32 y = 0; y < 20; ++y)
        std::memcpy(&doppelt.zeilen[std::size_t(y * a.Zb())], &a.zeilen[std::size_t((y / 2) * a.Zb())],
                    std::size_t(a.Zb()));
    for (SInt32 nummer : {0, 1}) {
        Seitenanforderung seite;
        // Page numbers count from 0. For page 0 the request stays inactive, which also tests that
        // the first page is the default.
        seite.aktiv = nummer > 0, seite.seite = nummer;
        Gelesen g;
        Lesen(g, datei, [&](Bildrec* bild, Ptr p, SInt32 n) { return Sff_auspacken(bild, p, n, 1, nullptr, &seite); });
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Seitenanzahl, 2);
        EXPECT_EQ(g.bild->Seitenindex, nummer);
        EXPECT_EQ(g.bild->Formatcode, FourCC(".SFF"));
        EXPECT_EQ(Ausbild(g.bild), nummer == 0 ? doppelt : b);
    }
    // Not SFF; and every cut of the file reads or refuses without a crash.
    Gelesen nicht;
    Bytes anders = datei;
    anders[3] = 'x';
    Lesen(nicht, anders, [&](Bildrec* bild, Ptr p, SInt32 n) { return Sff_auspacken(bild, p, n, 1, nullptr, nullptr); });
    EXPECT_FALSE(nicht.ok);
    // Starts with an empty file. Nothing is expected of ok, since a cut file may still yield a
    // page.
    for (std::size_t n = 0; n < datei.size(); n += 5) {
        Gelesen g;
        Lesen(g, Bytes(datei.begin(), datei.begin() + std::ptrdiff_t(n)),
              [&](Bildrec* bild, Ptr p, SInt32 l) { return Sff_auspacken(bild, p, l, 1, nullptr, nullptr); });
    }
}

// A 128-byte header: width at 3, rows per page at 5, start of the data at 89, page count at 101.
// The byte at 115 decides between 196 and 98 lines per inch in the tests below.
Bytes Winfaxkopf(SInt32 breite, SInt32 zeilenproseite, SInt32 seiten, bool fein) {
    Bytes d(128, 0);
    d[0] = 11, d[1] = 35, d[2] = 200;
    Le16(d, 3, UInt32(breite));
    Le16(d, 5, UInt32(zeilenproseite));
    Le32(d, 89, 128);
    Le16(d, 101, UInt32(seiten));
    d[115] = fein ? 1 : 0;
    return d;
}

TEST_F(FaxReaders, WinfaxPagesShareOneStream) {
    // Three pages of 1,100 rows: the stream's rows are shared equally.
    const Bitbild alle = Muster(64, 3300, 3);
    Bytes datei = Winfaxkopf(64, 1100, 3, true);
    Anhaengen(datei, G3(alle, true));
    Seitenanforderung seite;
    seite.aktiv = true, seite.seite = 1;
    Gelesen g;
    Lesen(g, datei, [&](Bildrec* bild, Ptr p, SInt32 n) {
        return Winfaxauspacken(bild, p, n, Str255("brief.FXM"), 1, nullptr, &seite);
    });
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Seitenanzahl, 3);
    EXPECT_EQ(g.bild->Seitenindex, 1);
    EXPECT_EQ(g.bild->Aufloesungy, 196);
    // 64 pixels are 8 bytes a row, so page index 1 is rows 1100 to 2199, bytes 8800 to 17599.
    Bitbild zweite{64, 1100, Bytes(alle.zeilen.begin() + 1100 * 8, alle.zeilen.begin() + 2200 * 8)};
    EXPECT_EQ(Ausbild(g.bild), zweite);

    // A short page in normal resolution; the header's rules.
    const Bitbild kurz = Muster(100, 30);
    Bytes klein = Winfaxkopf(100, 30, 1, false);
    Anhaengen(klein, G3(kurz, true));
    Saat("kurz.fxm", klein);
    Gelesen k;
    Lesen(k, klein, [&](Bildrec* bild, Ptr p, SInt32 n) {
        return Winfaxauspacken(bild, p, n, Str255("kurz.fxm"), 1, nullptr, nullptr);
    });
    ASSERT_TRUE(k.ok);
    EXPECT_EQ(k.bild->Aufloesungy, 98);
    EXPECT_EQ(Ausbild(k.bild), kurz);
    struct Fall {
        const char* name;
        std::size_t stelle;
        UInt8 wert;
    };
    // Each case spoils one thing in a file that was just read successfully. The first rewrites the
    // 11 already there, so only the name is wrong; 0x10 at 4 raises the width from 100 to 4196;
    // 0x7F at 92 is the top byte of the data offset and points it far past the end.
    for (const Fall f : {Fall{"kurz.txt", 0, 11}, Fall{"kurz.fxm", 0, 12}, Fall{"kurz.fxm", 4, 0x10},
                         Fall{"kurz.fxm", 101, 0}, Fall{"kurz.fxm", 92, 0x7F}}) {
        Bytes d = klein;
        d[f.stelle] = f.wert;
        if (f.stelle == 101) d[102] = 0;
        Gelesen n;
        Lesen(n, d, [&](Bildrec* bild, Ptr p, SInt32 l) {
            return Winfaxauspacken(bild, p, l, Str255(f.name), 1, nullptr, nullptr);
        });
        EXPECT_FALSE(n.ok) << f.name << " " << f.stelle;
    }
}

TEST_F(FaxReaders, C4TilesCodedAndStored) {
    // 1,000 x 600: two tile columns (the second 488 pixels), two rows; tile
    // 2 is stored as it is.
    const Bitbild bild = Muster(1000, 600, 1);
    Bytes datei(128, 0);
    // The tile table starts at 128, the height is 600 and a row has 125 bytes (1000 / 8). The
    // field at 8 is big-endian, unlike the others: 144, where the tile data begins after four
    // table entries of 4 bytes.
    Le32(datei, 0, 128);
    Le16(datei, 4, 600);
    Le16(datei, 6, 125);
    Be32(datei, 8, 128 + 16);
    // Collected apart, because all table entries must come before the first tile's data.
    Bytes kacheln;
    for (SInt32 i = 0; i < 4; ++i) {
        Bitbild k{512, 512, Bytes(64 * 512)};
        for (SInt32 y = 0; y < 512; ++y)
            for (SInt32 x = 0; x < 512; ++x) {
                // Tiles run left to right, then down: tile 3 starts at pixel (512, 512). What lies
                // outside the picture stays white, so tile 1 uses 488 columns and tiles 2 and 3
                // only 88 rows.
                const SInt32 bx = (i % 2) * 512 + x, by = (i / 2) * 512 + y;
                if (bx < 1000 && by < 600 && (bild.zeilen[std::size_t(by * bild.Zb() + bx / 8)] & (0x80 >> (bx % 8))))
                    k.Setzen(x, y);
            }
        const bool roh = i == 2;
        const Bytes d = roh ? k.zeilen : G4(k);
        // A table entry is a zero, the stored flag and the length, low byte first. A stored tile
        // is 64 * 512 = 32768 bytes, which still fits the 16 bits.
        datei.push_back(0), datei.push_back(roh ? 1 : 0);
        datei.push_back(UInt8(d.size())), datei.push_back(UInt8(d.size() >> 8));
        Anhaengen(kacheln, d);
    }
    Anhaengen(datei, kacheln);
    Gelesen g;
    Lesen(g, datei, [&](Bildrec* b, Ptr p, SInt32 n) { return C4_auspacken(b, p, n, Str255("plan.c4"), 1, nullptr, nullptr); });
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Formatcode, FourCC(".c4."));
    EXPECT_EQ(Ausbild(g.bild), bild);
    // Wrong name or header; every cut.
    Gelesen n;
    Lesen(n, datei, [&](Bildrec* b, Ptr p, SInt32 l) { return C4_auspacken(b, p, l, Str255("plan.c5"), 1, nullptr, nullptr); });
    EXPECT_FALSE(n.ok);
    // The step grows with the file, so there are at most 23 cuts, the first of them empty.
    for (std::size_t cut = 0; cut < datei.size(); cut += datei.size() / 23 + 1) {
        Gelesen c;
        Lesen(c, Bytes(datei.begin(), datei.begin() + std::ptrdiff_t(cut)),
              [&](Bildrec* b, Ptr p, SInt32 l) { return C4_auspacken(b, p, l, Str255("plan.c4"), 1, nullptr, nullptr); });
    }
}

TEST_F(FaxReaders, RawGroup3RefusesTiffAndOtherNames) {
    const Bitbild b = Muster(120, 20);
    Bytes g3 = G3(b, false);
    Saat("seite.g3", g3);
    Codecsaat("g3.bin", 1, false, 20, 120, g3);
    Codecsaat("g3-lsb.bin", 1, true, 20, 120, G3(b, true));
    Codecsaat("g3-2d.bin", 2, false, 20, 120, Kodieren([&](SInt16 ref, SInt32& n) {
                  // The same call as in G3, but with 4 in place of 1, which makes the stream
                  // two-dimensional.
                  return Doccittgruppe3(b.zeilen.data(), b.Zb(), b.breite, b.hoehe, 4, true, ref, n, false, 1);
              }));
    Codecsaat("g4.bin", 3, false, 20, 120, G4(b));
    Codecsaat("mh.bin", 0, false, 20, 120, Kodieren([&](SInt16 ref, SInt32& n) {
                  return Doccitt3(b.zeilen.data(), nullptr, b.Zb(), b.breite, b.hoehe, ref, n, false, 1);
              }));
    {
        // A small C4 file: one coded tile.
        const Bitbild k = Muster(512, 64, 4);
        Bitbild kachel{512, 512, Bytes(64 * 512)};
        // A plain copy fills the top 64 rows because both pictures have 64 bytes a row; the
        // remaining 448 rows stay white.
        std::copy(k.zeilen.begin(), k.zeilen.end(), kachel.zeilen.begin());
        const Bytes d = G4(kachel);
        Bytes c4(128, 0);
        Le32(c4, 0, 128), Le16(c4, 4, 64), Le16(c4, 6, 64), Be32(c4, 8, 132);
        c4.insert(c4.end(), {0, 0, UInt8(d.size()), UInt8(d.size() >> 8)});
        Anhaengen(c4, d);
        Saat("kachel.c4", c4);
    }
    // The same bytes each time, so the name alone decides; a.FAX shows that capitals in the
    // extension are accepted.
    for (const auto& [datei, erwartet] : {std::pair{"a.g3", true}, std::pair{"a.FAX", true}, std::pair{"a.tif", false}}) {
        const char* name = datei;
        Gelesen g;
        Lesen(g, g3, [&](Bildrec* bild, Ptr p, SInt32 n) {
            return Fax3_auspacken(bild, p, n, Str255(name), true, 1, nullptr);
        });
        EXPECT_EQ(g.ok, erwartet) << name;
    }
    // "MM" is the mark of a big-endian TIFF. The name is one the loop above accepted, yet the file
    // must be refused.
    g3[0] = 'M', g3[1] = 'M';
    Gelesen t;
    Lesen(t, g3, [&](Bildrec* bild, Ptr p, SInt32 n) { return Fax3_auspacken(bild, p, n, Str255("a.g3"), false, 1, nullptr); });
    EXPECT_FALSE(t.ok);
}

// STF and FAXexpress files: page data in the data fork, the page table in
// the resource fork.
TEST_F(FaxReaders, StfAndFaxexpressPageTables) {
    const Bitbild a = Muster(80, 40), b = Muster(80, 50, 2);
    const Bytes ga = G3(a, true), gb = G3(b, true);
    // Shifts both pages by 16, so a reader that ignored the page table and started at 0 would
    // begin in the wrong place.
    Bytes daten(16, 0);  // something before the pages
    Anhaengen(daten, ga);
    Anhaengen(daten, gb);
    // Writes the shared data fork first, then adds a resource fork with the given resources to
    // that file.
    auto gabel = [&](const std::string& name, const std::vector<std::pair<ResType, Bytes>>& resourcen) {
        const std::string pfad = Pfad(name);
        pvtool::Schreiben(pfad, daten);
        FSSpec spec = FileSandbox::Spec(pfad);
        FSpCreateResFile(&spec, FourCC("PXVN"), FourCC("SFAX"), 0);
        const ResFileRefNum fork = FSpOpenResFile(&spec, fsRdWrPerm);
        EXPECT_NE(fork, kResFileNotOpened);
        for (const auto& [typ, inhalt] : resourcen) {
            Handle h = NewHandle(Size(inhalt.size()));
            std::memcpy(*h, inhalt.data(), inhalt.size());
            // From here the resource file owns the handle, so it is not disposed of here;
            // CloseResFile writes it out and releases it.
            AddResource(h, typ, typ == FourCC("PIDX") ? 128 : 0, Str255(""));
        }
        CloseResFile(fork);
        return spec;
    };
    // STF: two index entries.
    Bytes pidx(32, 0);
    // Each entry is 16 bytes, big-endian: the page's start, then its end. The second page starts
    // where the first ends and runs to the end of the data.
    Be32(pidx, 0, 16), Be32(pidx, 4, UInt32(16 + ga.size()));
    Be32(pidx, 16, UInt32(16 + ga.size())), Be32(pidx, 20, UInt32(daten.size()));
    FSSpec stf = gabel("brief.stf", {{FourCC("PIDX"), pidx}});
    // The page is 80 x 50, wider than high, and is expected with each row twice.
    Bitbild bdoppelt{80, 100, Bytes(10 * 100)};
    for (SInt32 y = 0; y < 100; ++y)
        std::memcpy(&bdoppelt.zeilen[std::size_t(y * 10)], &b.zeilen[std::size_t((y / 2) * 10)], 10);
    {
        Seitenanforderung seite;
        seite.aktiv = true, seite.seite = 1;
        Gelesen g;
        Lesen(g, daten, [&](Bildrec* bild, Ptr p, SInt32 n) {
            return Faxstf_auspacken(bild, p, n, stf, FourCC("SFAX"), 1, nullptr, &seite);
        });
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Seitenanzahl, 2);
        EXPECT_EQ(g.bild->Formatcode, FourCC("SFAX"));
        EXPECT_EQ(Ausbild(g.bild), bdoppelt);
        Gelesen n;
        // The same file under another type code must be refused.
        Lesen(n, daten, [&](Bildrec* bild, Ptr p, SInt32 l) {
            return Faxstf_auspacken(bild, p, l, stf, FourCC("TEXT"), 1, nullptr, nullptr);
        });
        EXPECT_FALSE(n.ok);
    }
    // FAXexpress: size and resolution from 'FAXI', page offsets from 'PAGI',
    // the first page's height from 'PAGL'.
    Bytes faxi(18, 0);
    // Big-endian 16-bit values: 204 and 98 dots per inch, width 80. The 99 at 12 matches neither
    // page, so a height taken from there would fail the comparison with the 40 rows of a.
    faxi[6] = 0, faxi[7] = 204, faxi[8] = 0, faxi[9] = 98, faxi[10] = 0, faxi[11] = 80, faxi[12] = 0, faxi[13] = 99;
    faxi[17] = 2;  // least significant bit first
    Bytes pagi(10, 0);
    // The page count, 2, in two bytes, then a 4-byte start for each page: 2 + 2 * 4 = 10 bytes. No
    // page end is stored, unlike in 'PIDX'.
    pagi[1] = 2;
    Be32(pagi, 2, 16), Be32(pagi, 6, UInt32(16 + ga.size()));
    const Bytes pagl = {0, 40, 0, 50};
    FSSpec rhuf = gabel("brief.rhuf", {{FourCC("FAXI"), faxi}, {FourCC("PAGI"), pagi}, {FourCC("PAGL"), pagl}});
    Gelesen g;
    Lesen(g, daten, [&](Bildrec* bild, Ptr p, SInt32 n) {
        return Faxexpressauspacken(bild, p, n, rhuf, FourCC("RHUF"), 1, nullptr, nullptr);
    });
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Aufloesungx, 204);
    EXPECT_EQ(g.bild->Aufloesungy, 98);
    // Compared with a itself: here the rows are not doubled, unlike in the STF case.
    EXPECT_EQ(Ausbild(g.bild), a);
}

}  // namespace
