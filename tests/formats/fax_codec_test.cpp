// The CCITT fax codecs against the fax tools of netpbm and libtiff: files
// made by pbmtog3, tiffcp (Group 3 one- and two-dimensional, Group 4, both
// fill orders) and fax2tiff decode to the pixels of their PBM source; what
// our encoders write decodes to our pixels through fax2tiff and g3topbm; a
// table of run lengths covers every code word; damaged streams end cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fileio/FileIO.h"
#include "formats/core/Ccitt.h"
#include "formats/core/LaterCoreReaders.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/NewImage.h"
#include "foundation/file_sandbox.h"
#include "platform/files/Files.h"
#include "records/Globals.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

using Bytes = std::vector<UInt8>;
using pvtest::FileSandbox;
using pvtool::Ausfuehren;
using pvtool::Lesen;
using pvtool::Schreiben;
using pvtool::Vorhanden;

// A 1-bit picture, rows of whole bytes, 1 black.
struct Bitbild {
    SInt32 breite = 0, hoehe = 0;
    Bytes zeilen;
    SInt32 Zeilenbytes() const { return (breite + 7) / 8; }
    void Setzen(SInt32 x, SInt32 y) { zeilen[std::size_t(y * Zeilenbytes() + x / 8)] |= UInt8(0x80 >> (x % 8)); }
    bool operator==(const Bitbild&) const = default;
};

Bitbild Leer(SInt32 breite, SInt32 hoehe) {
    Bitbild b;
    b.breite = breite, b.hoehe = hoehe;
    b.zeilen.assign(std::size_t(b.Zeilenbytes()) * hoehe, 0);
    return b;
}

// Shapes, noise and every run length up to 300 in both colours: all kinds
// of changes between rows for the two-dimensional codings.
Bitbild Muster(SInt32 breite, SInt32 hoehe) {
    Bitbild b = Leer(breite, hoehe);
    UInt32 zufall = 12345;
    for (SInt32 y = 0; y < hoehe; ++y) {
        const SInt32 art = y % 5;
        SInt32 x = 0, lauf = y % 300;
        bool schwarz = y % 2;
        while (x < breite) {
            zufall = zufall * 1103515245u + 12345u;
            const SInt32 n = art == 0 ? 1 + SInt32(zufall >> 28) : art == 1 ? lauf + 1 : art == 2 ? (x / 7 + y) % 40 + 1 : 2;
            for (SInt32 i = 0; i < n && x < breite; ++i, ++x)
                if (schwarz && art != 4) b.Setzen(x, y);
            if (art == 4 && (x - y) % 97 < 30) b.Setzen(std::min(x, breite - 1), y);
            schwarz = !schwarz;
        }
        // A disc, so that neighbouring rows differ a little.
        for (SInt32 x2 = 0; x2 < breite; ++x2) {
            const SInt32 dx = x2 - breite / 2, dy = y - hoehe / 2;
            if (dx * dx + dy * dy < (hoehe / 3) * (hoehe / 3) && art != 0) b.Setzen(x2, y);
        }
    }
    return b;
}

std::string Pbm(const Bitbild& b) {
    std::string s = "P4\n" + std::to_string(b.breite) + " " + std::to_string(b.hoehe) + "\n";
    s.append(b.zeilen.begin(), b.zeilen.end());
    return s;
}

// A PBM file (P4) as a picture.
Bitbild Pbmlesen(const Bytes& d) {
    Bitbild b;
    std::size_t pos = 0;
    auto zahl = [&]() {
        while (pos < d.size() && (d[pos] < '0' || d[pos] > '9')) {
            if (d[pos] == '#')
                while (pos < d.size() && d[pos] != '\n') ++pos;
            ++pos;
        }
        SInt32 n = 0;
        while (pos < d.size() && d[pos] >= '0' && d[pos] <= '9') n = n * 10 + (d[pos++] - '0');
        return n;
    };
    if (d.size() < 2 || d[0] != 'P' || d[1] != '4') return b;
    pos = 2;
    const SInt32 breite = zahl(), hoehe = zahl();
    ++pos;
    b = Leer(breite, hoehe);
    if (d.size() - pos < b.zeilen.size()) return Bitbild{};
    std::memcpy(b.zeilen.data(), d.data() + pos, b.zeilen.size());
    return b;
}

// fax2tiff takes the ends of line that close a page for more rows: the
// picture's first `hoehe` rows, when all rows below are white.
Bitbild Oben(const Bitbild& b, SInt32 hoehe) {
    if (b.hoehe < hoehe) return b;
    const std::size_t n = std::size_t(hoehe) * std::size_t(b.Zeilenbytes());
    if (std::any_of(b.zeilen.begin() + std::ptrdiff_t(n), b.zeilen.end(), [](UInt8 c) { return c != 0; })) return b;
    Bitbild o = b;
    o.hoehe = hoehe;
    o.zeilen.resize(n);
    return o;
}

// The picture of a read image record (1 bit, 1 black).
Bitbild Ausbild(const Bildrec* r) {
    Bitbild b = Leer(r->Bildbreite, r->Bildhoehe);
    pvtest::Bildpunktedurchgehen(r, [&](SInt32 x, SInt32 y, const pvtest::Bildpunkt& p) {
        if (p.rot < 128) b.Setzen(x, y);
    });
    return b;
}

struct Gelesen {
    bool ok = false;
    Bildrec* bild = nullptr;
    Gelesen() = default;
    Gelesen(const Gelesen&) = delete;
    ~Gelesen() {
        if (bild) Fensterinhaltloeschen(bild);
    }
};

class FaxCodec : public testing::Test {
protected:
    void SetUp() override {
        G_messagenormal = false;
        for (const char* p : {"/usr/bin/pbmtog3", "/usr/bin/g3topbm", "/usr/bin/tiffcp", "/usr/bin/fax2tiff",
                              "/usr/bin/tifftopnm", "/usr/bin/pnmtotiff"})
            if (!Vorhanden(p)) GTEST_SKIP() << p << " is not installed";
    }
    void TearDown() override { G_messagenormal = true; }
    std::string Pfad(const std::string& name) const { return box_.Path("work/" + name); }

    void Pbmschreiben(const Bitbild& b, const std::string& name) {
        const std::string s = Pbm(b);
        Schreiben(Pfad(name), Bytes(s.begin(), s.end()));
    }
    Bitbild Tiffzupbm(const std::string& tif) {
        if (!Ausfuehren({"/usr/bin/tifftopnm", Pfad(tif)}, Pfad("aus.pbm"))) return {};
        return Pbmlesen(Lesen(Pfad("aus.pbm")));
    }

    // Through the TIFF reader.
    void Tifflesen(Gelesen& g, const std::string& name) {
        pvtest::Dateiblock block(Lesen(Pfad(name)));
        Initbildptr(g.bild);
        ASSERT_NE(g.bild, nullptr);
        Initfuerneuesbild(g.bild);
        FSSpec spec = FileSandbox::Spec(Pfad(name));
        bool gemeldet = false;
        g.ok = Tiff_auspacken(g.bild, block.block, block.laenge, spec, 1, nullptr, false, 0, 0, nullptr, gemeldet,
                              nullptr);
        EXPECT_FALSE(gemeldet) << G_messagestr.str();
    }
    void Fax3lesen(Gelesen& g, const Bytes& daten, const char* name = "seite.g3") {
        pvtest::Dateiblock block(daten);
        Initbildptr(g.bild);
        ASSERT_NE(g.bild, nullptr);
        Initfuerneuesbild(g.bild);
        g.ok = Fax3_auspacken(g.bild, block.block, block.laenge, Str255(name), true, 1, nullptr);
    }

    // One of our encoders into a file; the file's bytes.
    template <typename Kodierer>
    Bytes Kodieren(Kodierer kodierer) {
        const std::string pfad = Pfad("kodiert.bin");
        std::remove(pfad.c_str());
        FSSpec spec = FileSandbox::Spec(pfad);
        EXPECT_EQ(FSpCreate(&spec, OSType(0x50566E20), OSType(0x42494E41), 0), noErr);
        SInt16 ref = 0;
        EXPECT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
        SInt32 bytes = -1;
        EXPECT_TRUE(kodierer(ref, bytes));
        FSClose(ref);
        Bytes datei = Lesen(pfad);
        EXPECT_EQ(SInt32(datei.size()), bytes);
        return datei;
    }

    FileSandbox box_;
};

// Files of the libtiff tools, each made from the same PBM, read by the TIFF
// reader: every fax compression and both fill orders.
TEST_F(FaxCodec, LibtiffFilesDecodeToTheirSource) {
    const Bitbild quelle = Muster(613, 157);
    Pbmschreiben(quelle, "quelle.pbm");
    ASSERT_TRUE(Ausfuehren({"/usr/bin/pnmtotiff", Pfad("quelle.pbm")}, Pfad("quelle.tif")));
    const std::vector<std::vector<std::string>> varianten = {
        {"-c", "g3"},           {"-c", "g3:2d"},           {"-c", "g3:2d:fill"}, {"-c", "g4"},
        {"-c", "g3", "-f", "lsb2msb"}, {"-c", "g4", "-f", "lsb2msb"}, {"-c", "g3:2d", "-r", "10"},
        {"-c", "g4", "-r", "7"},   {"-c", "g4", "-t", "-w", "64", "-l", "32"},
    };
    for (const auto& v : varianten) {
        std::string name;
        for (const auto& a : v) name += a;
        SCOPED_TRACE(name);
        std::vector<std::string> argumente = {"/usr/bin/tiffcp"};
        argumente.insert(argumente.end(), v.begin(), v.end());
        argumente.insert(argumente.end(), {Pfad("quelle.tif"), Pfad("fax.tif")});
        ASSERT_TRUE(Ausfuehren(argumente));
        ASSERT_EQ(Tiffzupbm("fax.tif"), quelle) << "libtiff's own reading";
        Gelesen g;
        Tifflesen(g, "fax.tif");
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(Ausbild(g.bild), quelle);
    }
}

// pbmtog3's raw pages through the raw fax reader, and through fax2tiff into
// TIFF files (Group 3 two-dimensional, Group 4) through the TIFF reader.
TEST_F(FaxCodec, NetpbmPagesDecodeToTheirSource) {
    // A fine page: as many rows as the reader takes for fine resolution.
    const Bitbild quelle = Muster(1728, 1800);
    Pbmschreiben(quelle, "seite.pbm");
    ASSERT_TRUE(Ausfuehren({"/usr/bin/pbmtog3", Pfad("seite.pbm")}, Pfad("seite.g3")));
    const Bytes g3 = Lesen(Pfad("seite.g3"));
    ASSERT_EQ(Pbmlesen([&] {
                  Ausfuehren({"/usr/bin/g3topbm", Pfad("seite.g3")}, Pfad("zurueck.pbm"));
                  return Lesen(Pfad("zurueck.pbm"));
              }()),
              quelle);
    {
        Gelesen g;
        Fax3lesen(g, g3);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Formatcode, FourCC("FAX3"));
        EXPECT_EQ(Ausbild(g.bild), quelle);
    }
    for (const char* ausgabe : {"-6", "-8", "-5"}) {
        SCOPED_TRACE(ausgabe);
        ASSERT_TRUE(Ausfuehren({"/usr/bin/fax2tiff", "-M", ausgabe, "-o", Pfad("fax.tif"), Pfad("seite.g3")}));
        Gelesen g;
        Tifflesen(g, "fax.tif");
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(Oben(Ausbild(g.bild), quelle.hoehe), quelle);
    }
    // A normal-resolution page (fewer rows than a fine page): its rows as
    // they are coded, as g3topbm gives them (not each row twice), as wide as
    // its rows (pbmtog3 pads them to 1728), with 98 dpi vertically.
    const Bitbild klein = Muster(300, 40);
    Pbmschreiben(klein, "klein.pbm");
    ASSERT_TRUE(Ausfuehren({"/usr/bin/pbmtog3", "-nofixedwidth", Pfad("klein.pbm")}, Pfad("klein.g3")));
    ASSERT_TRUE(Ausfuehren({"/usr/bin/g3topbm", Pfad("klein.g3")}, Pfad("klein_zurueck.pbm")));
    const Bitbild g3topbm = Pbmlesen(Lesen(Pfad("klein_zurueck.pbm")));
    ASSERT_EQ(g3topbm.hoehe, 40);
    Gelesen g;
    Fax3lesen(g, Lesen(Pfad("klein.g3")));
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(Ausbild(g.bild), klein);
    EXPECT_EQ(g.bild->Bildhoehe, g3topbm.hoehe);
    EXPECT_EQ(g.bild->Aufloesungy, 98.0);
    EXPECT_EQ(g.bild->Aufloesungx, 196.0);
}

// Every run length of both colours, make-up and extended make-up codes
// included, through pbmtog3 and back.
TEST_F(FaxCodec, EveryRunLength) {
    Bitbild b = Leer(2600, 2000);
    for (SInt32 y = 0; y < 2000; ++y) {
        // Row y: a white run of y + 1 pixels then a black one of 2 * y % 2600 + 1,
        // then short alternating runs.
        SInt32 x = (y * 13) % 2599 + 1;
        const SInt32 schwarz = (y * 37) % (2600 - x);
        for (SInt32 i = 0; i < schwarz; ++i) b.Setzen(x + i, y);
        for (x += schwarz + y % 5 + 1; x < 2600; x += 3) b.Setzen(x, y);
    }
    Pbmschreiben(b, "laeufe.pbm");
    ASSERT_TRUE(Ausfuehren({"/usr/bin/pbmtog3", "-nofixedwidth", Pfad("laeufe.pbm")}, Pfad("laeufe.g3")));
    Gelesen g;
    Fax3lesen(g, Lesen(Pfad("laeufe.g3")));
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(Ausbild(g.bild), b);
}

// What we encode, decoded by the tools: Group 3 one-dimensional (fax2tiff
// and g3topbm), two-dimensional (fax2tiff) and Group 4 (fax2tiff), in both
// bit orders, and by our own decoders.
TEST_F(FaxCodec, OurEncodingDecodesAlikeElsewhere) {
    const Bitbild quelle = Muster(1000, 120);
    const SInt32 zb = quelle.Zeilenbytes();
    struct Fall {
        const char* name;
        SInt32 k;  // 0 Group 4, 1 one-dimensional, more: two-dimensional
        bool lsb;
    };
    for (const Fall f : {Fall{"g3-1d", 1, false}, Fall{"g3-1d-lsb", 1, true}, Fall{"g3-2d", 4, false},
                         Fall{"g3-2d-lsb", 3, true}, Fall{"g4", 0, false}, Fall{"g4-lsb", 0, true}}) {
        SCOPED_TRACE(f.name);
        const Bytes roh = Kodieren([&](SInt16 ref, SInt32& bytes) {
            return f.k == 0 ? Doccitt4(quelle.zeilen.data(), nullptr, zb, quelle.breite, quelle.hoehe, ref, bytes,
                                       f.lsb, 1)
                            : Doccittgruppe3(quelle.zeilen.data(), zb, quelle.breite, quelle.hoehe, f.k, true, ref,
                                             bytes, f.lsb, 1);
        });
        Schreiben(Pfad("roh.fax"), roh);
        const std::string form = f.k == 0 ? "-4" : f.k == 1 ? "-1" : "-2";
        ASSERT_TRUE(Ausfuehren({"/usr/bin/fax2tiff", form, f.lsb ? "-L" : "-M", "-X", "1000", "-c", "-u", "-o",
                                Pfad("roh.tif"), Pfad("roh.fax")}));
        EXPECT_EQ(Oben(Tiffzupbm("roh.tif"), quelle.hoehe), quelle);
        if (f.k == 1) {
            std::vector<std::string> a = {"/usr/bin/g3topbm"};
            if (f.lsb) a.push_back("-reversebits");
            a.push_back(Pfad("roh.fax"));
            ASSERT_TRUE(Ausfuehren(a, Pfad("g3.pbm")));
            EXPECT_EQ(Pbmlesen(Lesen(Pfad("g3.pbm"))), quelle);
        }
        // Our decoders.
        Ccittbaeume b;
        ASSERT_TRUE(Initccitt(f.k == 0 ? kCcittGruppe4 : f.k == 1 ? kCcittGruppe3 : kCcittGruppe3zweidim, b.weiss,
                              b.schwarz, b.modi, b.erweiterungen));
        Bitbild aus = Leer(quelle.breite, quelle.hoehe);
        UInt8 abbruch = 0;
        const SInt32 fo = f.lsb ? 2 : 1;
        bool ok;
        if (f.k == 0)
            ok = Unfaxccittclass4(b, roh.data(), SInt32(roh.size()), aus.zeilen.data(), aus.hoehe, aus.breite, 0, 0,
                                  aus.hoehe, fo, abbruch, zb, 1, nullptr);
        else if (f.k == 1)
            ok = Unfaxccittclass3(b, roh.data(), SInt32(roh.size()), aus.zeilen.data(), aus.hoehe, aus.breite, 0, 0,
                                  aus.hoehe, fo, false, abbruch, zb, 1, nullptr);
        else
            ok = Unfaxccittclass3_2d(b, roh.data(), SInt32(roh.size()), aus.zeilen.data(), aus.hoehe, aus.breite, 0,
                                     0, aus.hoehe, fo, false, abbruch, zb, 1, nullptr);
        EXPECT_TRUE(ok);
        EXPECT_EQ(aus, quelle);
        Deinitccitt(b);
    }
    // Modified Huffman rows (TIFF compression 2) back through our decoder.
    const Bytes mh = Kodieren([&](SInt16 ref, SInt32& bytes) {
        return Doccitt3(quelle.zeilen.data(), nullptr, zb, quelle.breite, quelle.hoehe, ref, bytes, false, 1);
    });
    Ccittbaeume b;
    ASSERT_TRUE(Initccitt(kCcittModifiedHuffman, b.weiss, b.schwarz, b.modi, b.erweiterungen));
    Bitbild aus = Leer(quelle.breite, quelle.hoehe);
    UInt8 abbruch = 0;
    EXPECT_TRUE(Unccittclass3(b, mh.data(), SInt32(mh.size()), aus.zeilen.data(), aus.hoehe, aus.breite, 0, aus.hoehe,
                              1, abbruch, zb, 1, nullptr));
    EXPECT_EQ(aus, quelle);
    Deinitccitt(b);
}

// A run of 3,000 white pixels: extended make-up 2560, make-up 384 and
// terminating 56; a row that starts black begins with a white run of 0.
TEST_F(FaxCodec, RunCodesOfTheTables) {
    Bitbild b = Leer(3008, 1);
    for (SInt32 x = 3000; x < 3008; ++x) b.Setzen(x, 0);
    const Bytes d = Kodieren([&](SInt16 ref, SInt32& bytes) {
        return Doccitt3(b.zeilen.data(), nullptr, b.Zeilenbytes(), 3000 + 8, 1, ref, bytes, false, 1);
    });
    // 000000011111 (2560) 00110111 (384) 01011001 (56) 000101 (black 8)
    const std::string erwartet = "000000011111" "00110111" "01011001" "000101";
    std::string bits;
    for (UInt8 c : d)
        for (int i = 7; i >= 0; --i) bits += char('0' + ((c >> i) & 1));
    EXPECT_EQ(bits.substr(0, erwartet.size()), erwartet);
    EXPECT_EQ(bits.size(), (erwartet.size() + 7) / 8 * 8);
    Bitbild schwarz = Leer(8, 1);
    schwarz.Setzen(0, 0);
    const Bytes s = Kodieren([&](SInt16 ref, SInt32& bytes) {
        return Doccitt3(schwarz.zeilen.data(), nullptr, 1, 8, 1, ref, bytes, true, 1);
    });
    // White 0 (00110101), black 1 (010), white 7 (1111), first bit in the
    // least significant place.
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0], 0xAC);  // bits 0-7: 0 0 1 1 0 1 0 1
    EXPECT_EQ(s[1], 0x7A);  // bits 8-15: 0 1 0 1 1 1 1 0
}

// Damaged streams: every cut and many flipped bits of Group 3 and Group 4
// data decode into rows exactly as large as given (a sanitizer build sees
// any write past them), keep the rows before the damage and report it.
TEST_F(FaxCodec, DamagedStreamsEndCleanly) {
    const Bitbild quelle = Muster(200, 60);
    const SInt32 zb = quelle.Zeilenbytes();
    for (SInt32 k : {0, 1, 4}) {
        SCOPED_TRACE(k);
        const Bytes roh = Kodieren([&](SInt16 ref, SInt32& bytes) {
            return k == 0 ? Doccitt4(quelle.zeilen.data(), nullptr, zb, quelle.breite, quelle.hoehe, ref, bytes, false,
                                     1)
                          : Doccittgruppe3(quelle.zeilen.data(), zb, quelle.breite, quelle.hoehe, k, false, ref, bytes,
                                           false, 1);
        });
        Ccittbaeume b;
        ASSERT_TRUE(Initccitt(k == 0 ? kCcittGruppe4 : k == 1 ? kCcittGruppe3 : kCcittGruppe3zweidim, b.weiss,
                              b.schwarz, b.modi, b.erweiterungen));
        auto dekodieren = [&](const Bytes& d, Bytes& aus) {
            UInt8 abbruch = 0;
            aus.assign(quelle.zeilen.size(), 0);
            Bytes eingabe(d);  // exactly the data, nothing behind it
            if (k == 0)
                return Unfaxccittclass4(b, eingabe.data(), SInt32(eingabe.size()), aus.data(), quelle.hoehe,
                                        quelle.breite, 0, 0, quelle.hoehe, 1, abbruch, zb, 1, nullptr);
            if (k == 1)
                return Unfaxccittclass3(b, eingabe.data(), SInt32(eingabe.size()), aus.data(), quelle.hoehe,
                                        quelle.breite, 0, 0, quelle.hoehe, 1, false, abbruch, zb, 1, nullptr);
            return Unfaxccittclass3_2d(b, eingabe.data(), SInt32(eingabe.size()), aus.data(), quelle.hoehe,
                                       quelle.breite, 0, 0, quelle.hoehe, 1, false, abbruch, zb, 1, nullptr);
        };
        Bytes aus;
        ASSERT_TRUE(dekodieren(roh, aus));
        ASSERT_EQ(aus, quelle.zeilen);
        for (std::size_t n = 1; n < roh.size(); n += 7) {
            const Bytes teil(roh.begin(), roh.begin() + std::ptrdiff_t(n));
            EXPECT_FALSE(dekodieren(teil, aus)) << "cut at " << n;
            // With three quarters of the data the first rows are there.
            if (n >= roh.size() * 3 / 4)
                EXPECT_TRUE(std::equal(aus.begin(), aus.begin() + 6 * zb, quelle.zeilen.begin())) << "cut at " << n;
        }
        for (std::size_t i = 0; i < roh.size(); i += 3) {
            Bytes kaputt = roh;
            kaputt[i] ^= UInt8(1u << (i % 8));
            dekodieren(kaputt, aus);
            kaputt[i] = 0xFF;
            dekodieren(kaputt, aus);
        }
        Deinitccitt(b);
    }
    // No code at all, and nothing but fill bits.
    Ccittbaeume b;
    ASSERT_TRUE(Initccitt(kCcittGruppe3, b.weiss, b.schwarz, b.modi, b.erweiterungen));
    Bytes zeile(4);
    UInt8 abbruch = 0;
    Ccittergebnis e;
    const Bytes nullen(64, 0);
    Unfaxccittclass3(b, nullen.data(), 64, zeile.data(), 1, 32, 0, 0, 1, 1, false, abbruch, 4, 1, nullptr, &e);
    EXPECT_EQ(e.zeilen, 0);
    EXPECT_EQ(zeile, Bytes(4, 0));
    Deinitccitt(b);
}

}  // namespace
