// The TIFF LZW codec: strips compressed by libtiff decode to the stored
// uncompressed data, the old LSB-first variant and FillOrder 2 decode, the
// decoder stops at its bounds, and the encoder's streams decode again both
// here and in libtiff and stay the same byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "../support/external_tools.h"
#include "formats/core/TiffLzw.h"
#include "formats/tiffjpeg/TiffDirectory.h"
#include "platform/files/Files.h"
#include "platform/files/WriteFailure.h"
#include "reader_messages.h"

namespace {

using Bytes = std::vector<UInt8>;
using pvtest::FileSandbox;

Bytes Dekodieren(const Bytes& komprimiert, SInt32 ausgabelaenge, SInt32 fuellordnung, SInt32 eingabelaenge,
                 bool* ok = nullptr) {
    Bytes aus(std::size_t(ausgabelaenge), 0xEE);
    const bool r = Unlzwtiff(komprimiert.data(), aus.data(), ausgabelaenge, fuellordnung, 0, eingabelaenge);
    if (ok) *ok = r;
    return aus;
}

UInt8 Umgekehrt(UInt8 b) {
    UInt8 r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1 << i)) r |= UInt8(0x80 >> i);
    return r;
}

// Codes packed at the given widths, most (or least) significant bit first.
Bytes Packen(const std::vector<std::pair<int, int>>& codes, bool lsb) {
    Bytes b;
    UInt64 bitpos = 0;
    for (auto [code, breite] : codes) {
        for (int k = 0; k < breite; ++k) {
            const int bit = lsb ? (code >> k) & 1 : (code >> (breite - 1 - k)) & 1;
            const UInt64 i = bitpos >> 3;
            if (b.size() <= i) b.push_back(0);
            if (bit) b[i] |= lsb ? UInt8(1 << (bitpos & 7)) : UInt8(0x80 >> (bitpos & 7));
            ++bitpos;
        }
    }
    return b;
}

// A run of literal codes after Clear; the width grows after code 254 (new
// style, early change) or 255 (old style).
std::vector<std::pair<int, int>> Literale(int anzahl, bool alt) {
    std::vector<std::pair<int, int>> c{{256, 9}};
    int breite = 9;
    for (int k = 1; k <= anzahl; ++k) {
        c.push_back({k % 256, breite});
        if (k == (alt ? 255 : 254)) breite = 10;
    }
    c.push_back({257, breite});
    return c;
}

Bytes Rauschen(std::size_t n, unsigned saat, int stufen = 256) {
    std::mt19937 gen(saat);
    Bytes b(n);
    for (auto& x : b) x = UInt8(gen() % unsigned(stufen));
    return b;
}

// Strip offsets and byte counts of IFD0 of a TIFF file.
struct Streifen {
    std::vector<std::pair<UInt32, UInt32>> teile;
    SInt32 kompression = 0;
    SInt32 fuellordnung = 1;
};

UInt32 Tabellenwert(const Bytes& d, bool le, SInt16 typ, SInt32 ort, SInt32 anzahl, SInt32 i) {
    if (anzahl == 1) return UInt32(ort);
    const std::size_t pos = std::size_t(ort) + std::size_t(i) * (typ == 3 ? 2 : 4);
    UInt32 v = 0;
    const int n = typ == 3 ? 2 : 4;
    for (int k = 0; k < n; ++k) v |= UInt32(d[pos + std::size_t(k)]) << (le ? 8 * k : 8 * (n - 1 - k));
    return v;
}

Streifen Streifenlesen(const Bytes& d) {
    Streifen s;
    const bool le = d[0] == 'I';
    SInt32 pos = le ? SInt32(d[4] | d[5] << 8 | d[6] << 16 | d[7] << 24) : SInt32(d[4] << 24 | d[5] << 16 | d[6] << 8 | d[7]);
    Tiffinforec info;
    SInt32 unbekannt = 0, l = 0, o = 0;
    Tiffifdlesen(d.data(), pos, le, SInt32(d.size()), info, true, unbekannt, nullptr, false, 0, Str255(), false, l, o,
                 false, false, false, false, false, true);
    for (SInt32 i = 0; i < info.Stripoffsetsanzahl; ++i)
        s.teile.push_back({Tabellenwert(d, le, info.Stripoffsetstyp, info.Stripoffsetsort, info.Stripoffsetsanzahl, i),
                           Tabellenwert(d, le, info.Stripbytecountstyp, info.Stripbytecountsort,
                                        info.Stripbytecountsanzahl, i)});
    s.kompression = info.Kompression;
    s.fuellordnung = info.Fillorder;
    Tiffinforecfreigeben(info);
    return s;
}

class TiffLzw : public ::testing::Test {
protected:
    std::string Pfad(const std::string& name) const { return box_.Path("work/" + name); }

    // Runs Dolzw into a new file and returns the file's bytes.
    Bytes Kodieren(const Bytes& daten, bool* ok = nullptr, SInt32* anzahl = nullptr) {
        const std::string pfad = Pfad("lzw.bin");
        std::remove(pfad.c_str());
        FSSpec spec = FileSandbox::Spec(pfad);
        EXPECT_EQ(FSpCreate(&spec, OSType(0x50566E20), OSType(0x42494E41), 0), noErr);
        SInt16 ref = 0;
        EXPECT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
        Bytes puffer(kDolzwPuffergroesse);
        SInt32 n = -1;
        bool abgebrochen = false;
        const bool r = Dolzw(daten.data(), puffer.data(), SInt32(daten.size()), ref, n, 0, nullptr, abgebrochen);
        FSClose(ref);
        if (ok) *ok = r;
        if (anzahl) *anzahl = n;
        Bytes datei = pvtool::Lesen(pfad);
        EXPECT_EQ(SInt32(datei.size()), n);
        return datei;
    }

    FileSandbox box_;
};

// ---- Decoder

TEST_F(TiffLzw, DecodesStripsWrittenByLibtiff) {
    if (!pvtool::Vorhanden(pvtool::kConvert) || !pvtool::Vorhanden("/usr/bin/tiffcp")) GTEST_SKIP();
    struct Fall {
        const char* name;
        std::vector<std::string> bild;  // ImageMagick arguments making the picture
        const char* zeilen;             // rows per strip
    };
    const std::vector<Fall> faelle = {
        {"grey gradient, one strip", {"-size", "37x23", "gradient:black-white", "-depth", "8", "-type", "Grayscale"}, "1000"},
        {"rgb noise, strips of 7 rows", {"-size", "37x23", "xc:gray", "-seed", "5", "+noise", "Random", "-type", "TrueColor"}, "7"},
        // Large enough to fill the table several times (Clear at 4,094 entries, 12-bit codes).
        {"rgb noise and flat areas, one strip",
         {"-seed", "9", "-size", "301x211", "plasma:red-blue", "-attenuate", "0.3", "+noise", "Gaussian", "-type", "TrueColor"},
         "1000"},
        {"16-bit grey", {"-size", "41x17", "gradient:white-black", "-depth", "16", "-type", "Grayscale"}, "5"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        std::vector<std::string> a{pvtool::kConvert};
        a.insert(a.end(), f.bild.begin(), f.bild.end());
        a.insert(a.end(), {"-compress", "none", Pfad("quelle.tif")});
        ASSERT_TRUE(pvtool::Ausfuehren(a));
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/tiffcp", "-c", "none", "-r", f.zeilen, Pfad("quelle.tif"), Pfad("roh.tif")}));
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/tiffcp", "-c", "lzw", "-r", f.zeilen, Pfad("quelle.tif"), Pfad("lzw.tif")}));
        const Bytes roh = pvtool::Lesen(Pfad("roh.tif"));
        const Bytes lzw = pvtool::Lesen(Pfad("lzw.tif"));
        const Streifen sr = Streifenlesen(roh);
        const Streifen sl = Streifenlesen(lzw);
        ASSERT_EQ(sl.kompression, 5);
        ASSERT_EQ(sr.teile.size(), sl.teile.size());
        ASSERT_FALSE(sl.teile.empty());
        for (std::size_t i = 0; i < sl.teile.size(); ++i) {
            const auto [ro, rn] = sr.teile[i];
            const auto [lo, ln] = sl.teile[i];
            ASSERT_LE(std::size_t(ro) + rn, roh.size());
            ASSERT_LE(std::size_t(lo) + ln, lzw.size());
            const Bytes erwartet(roh.begin() + ro, roh.begin() + ro + rn);
            const Bytes strip(lzw.begin() + lo, lzw.begin() + lo + ln);
            bool ok = false;
            EXPECT_EQ(Dekodieren(strip, SInt32(rn), 1, SInt32(ln), &ok), erwartet) << "strip " << i;
            EXPECT_TRUE(ok);
            // Fill order 2: the same stream with every byte's bits reversed.
            Bytes gespiegelt = strip;
            for (auto& b : gespiegelt) b = Umgekehrt(b);
            EXPECT_EQ(Dekodieren(gespiegelt, SInt32(rn), 2, SInt32(ln)), erwartet) << "strip " << i;
            // An output buffer larger than the strip: decoding ends at EOI
            // and leaves the rest alone.
            const Bytes gross = Dekodieren(strip, SInt32(rn) + 9, 1, SInt32(ln), &ok);
            EXPECT_TRUE(ok);
            EXPECT_TRUE(std::equal(erwartet.begin(), erwartet.end(), gross.begin()));
            EXPECT_EQ(gross.back(), 0xEE);
        }
    }
}

TEST_F(TiffLzw, OldStyleAndHandMadeStreams) {
    struct Fall {
        const char* name;
        Bytes strom;
        SInt32 fuellordnung;
        Bytes erwartet;
        bool ok;
    };
    Bytes alt300, neu300;
    for (int k = 1; k <= 300; ++k) alt300.push_back(UInt8(k % 256));
    neu300 = alt300;
    auto spiegeln = [](Bytes b) {
        for (auto& x : b) x = Umgekehrt(x);
        return b;
    };
    const Bytes abab = {'A', 'B', 'A', 'B', 'A', 'B', 'A'};
    // Clear, A, B, 258 ("AB"), 260 (the entry being built: "ABA"), EOI.
    const std::vector<std::pair<int, int>> kwkwk = {{256, 9}, {65, 9}, {66, 9}, {258, 9}, {260, 9}, {257, 9}};
    const std::vector<Fall> faelle = {
        {"old style begins 00 01 and reads LSB first", Packen(kwkwk, true), 1, abab, true},
        {"new style, a code equal to the entry being built", Packen(kwkwk, false), 1, abab, true},
        {"new style with fill order 2", spiegeln(Packen(kwkwk, false)), 2, abab, true},
        {"old style grows after code 255", Packen(Literale(300, true), true), 1, alt300, true},
        {"new style grows after code 254", Packen(Literale(300, false), false), 1, neu300, true},
        {"a code not yet in the table", Packen({{256, 9}, {65, 9}, {300, 9}, {257, 9}}, false), 1, {'A'}, false},
        {"no EOI: stops at the end of the input", Packen({{256, 9}, {67, 9}, {68, 9}}, false), 1, {'C', 'D'}, true},
    };
    ASSERT_EQ(faelle[0].strom[0], 0x00);
    ASSERT_EQ(faelle[0].strom[1] & 1, 1);
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        bool ok = !f.ok;
        const Bytes aus = Dekodieren(f.strom, SInt32(f.erwartet.size()) + 4, f.fuellordnung, SInt32(f.strom.size()), &ok);
        EXPECT_EQ(ok, f.ok);
        Bytes erwartet = f.erwartet;
        erwartet.insert(erwartet.end(), 4, 0xEE);  // nothing written after the last code
        EXPECT_EQ(aus, erwartet);
    }
}

TEST_F(TiffLzw, StopsAtTheOutputLengthAndTheInputBound) {
    const Bytes daten = Rauschen(5000, 3, 16);
    const Bytes strom = Kodieren(daten);
    // Output shorter than the data (a string cut at the buffer's end; the
    // vector is exactly as long, so a write beyond it is a finding).
    for (SInt32 n : {1, 2, 17, 4999}) {
        Bytes aus(static_cast<std::size_t>(n));
        EXPECT_TRUE(Unlzwtiff(strom.data(), aus.data(), n, 1, 0, SInt32(strom.size())));
        EXPECT_TRUE(std::equal(aus.begin(), aus.end(), daten.begin())) << n;
    }
    // Input cut short: decoding ends at the bound with what it had; the
    // input copy is exactly as long as the bound.
    for (SInt32 grenze : {1, 2, 3, 100, SInt32(strom.size()) / 2}) {
        const Bytes teil(strom.begin(), strom.begin() + grenze);
        bool ok = false;
        const Bytes aus = Dekodieren(teil, 5000, 1, grenze, &ok);
        EXPECT_TRUE(ok) << grenze;
        // Every byte written is right (the data has no 0xEE, the fill).
        std::size_t geschrieben = 0;
        while (geschrieben < aus.size() && aus[geschrieben] != 0xEE) ++geschrieben;
        EXPECT_TRUE(std::equal(aus.begin(), aus.begin() + std::ptrdiff_t(geschrieben), daten.begin())) << grenze;
        EXPECT_LT(geschrieben, daten.size()) << grenze;
        if (grenze >= 100) {
            EXPECT_GE(geschrieben, std::size_t(grenze)) << grenze;  // about two bytes out per byte in
        }
    }
}

// ---- Encoder

TEST_F(TiffLzw, EncoderRoundTrips) {
    Bytes text;
    for (int i = 0; i < 3000; ++i) text.push_back(UInt8("the quick brown fox "[i % 20]));
    struct Fall {
        const char* name;
        Bytes daten;
    };
    const std::vector<Fall> faelle = {
        {"one byte", {0x42}},
        {"two bytes", {0x00, 0xFF}},
        {"4,096 identical bytes", Bytes(4096, 7)},
        {"repeating text", text},
        {"noise that fills the table several times", Rauschen(200000, 11)},
        {"few levels", Rauschen(70000, 12, 4)},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        bool ok = false;
        const Bytes strom = Kodieren(f.daten, &ok);
        EXPECT_TRUE(ok);
        bool dekodiert = false;
        EXPECT_EQ(Dekodieren(strom, SInt32(f.daten.size()), 1, SInt32(strom.size()), &dekodiert), f.daten);
        EXPECT_TRUE(dekodiert);
    }
    // One byte: Clear, Clear, the byte, EOI, 9 bits each.
    EXPECT_EQ(Kodieren({0x42}), Packen({{256, 9}, {256, 9}, {0x42, 9}, {257, 9}}, false));
    // Every length around the points where the code width grows: the last
    // pending code and the Clear after it must be written at the width the
    // decoder expects.
    const Bytes rauschen = Rauschen(1900, 21);
    std::vector<std::size_t> laengen;
    for (auto [von, bis] : {std::pair{230, 290}, std::pair{740, 820}, std::pair{1780, 1900}})
        for (int n = von; n <= bis; ++n) laengen.push_back(std::size_t(n));
    for (std::size_t n : laengen) {
        const Bytes daten(rauschen.begin(), rauschen.begin() + std::ptrdiff_t(n));
        const Bytes strom = Kodieren(daten);
        bool dekodiert = false;
        ASSERT_EQ(Dekodieren(strom, SInt32(n), 1, SInt32(strom.size()), &dekodiert), daten) << n;
        ASSERT_TRUE(dekodiert) << n;
    }
}

TEST_F(TiffLzw, EncodedStripsDecodeInLibtiff) {
    if (!pvtool::Vorhanden(pvtool::kConvert) || !pvtool::Vorhanden("/usr/bin/tiffinfo")) GTEST_SKIP();
    // A grey TIFF (big-endian) whose single strip is the encoder's output.
    auto tiff = [](SInt32 breite, SInt32 hoehe, const Bytes& strip) {
        Bytes d = {'M', 'M', 0, 42, 0, 0, 0, 8};
        struct E { UInt16 tag, typ; UInt32 anzahl, wert; };
        const UInt32 datenort = 8 + 2 + 9 * 12 + 4;
        const std::vector<E> e = {{256, 4, 1, UInt32(breite)}, {257, 4, 1, UInt32(hoehe)}, {258, 3, 1, 8u << 16},
                                  {259, 3, 1, 5u << 16},       {262, 3, 1, 1u << 16},      {273, 4, 1, datenort},
                                  {277, 3, 1, 1u << 16},       {278, 4, 1, UInt32(hoehe)}, {279, 4, 1, UInt32(strip.size())}};
        auto p16 = [&](UInt32 v) { d.push_back(UInt8(v >> 8)); d.push_back(UInt8(v)); };
        auto p32 = [&](UInt32 v) { p16(v >> 16); p16(v & 0xFFFF); };
        p16(UInt32(e.size()));
        for (const auto& x : e) { p16(x.tag); p16(x.typ); p32(x.anzahl); p32(x.wert); }
        p32(0);
        d.insert(d.end(), strip.begin(), strip.end());
        return d;
    };
    struct Fall { SInt32 breite, hoehe; unsigned saat; int stufen; };
    // The last one is over 1 MiB: written through the encoder's large output
    // block, with hundreds of table resets.
    for (const Fall f : {Fall{37, 23, 1, 256}, Fall{300, 250, 2, 256}, Fall{640, 400, 3, 8}, Fall{17, 15, 4, 2},
                         Fall{1200, 1000, 5, 16}}) {
        SCOPED_TRACE(std::to_string(f.breite) + "x" + std::to_string(f.hoehe));
        const Bytes pixel = Rauschen(std::size_t(f.breite) * std::size_t(f.hoehe), f.saat, f.stufen);
        const Bytes datei = tiff(f.breite, f.hoehe, Kodieren(pixel));
        pvtool::Schreiben(Pfad("eigen.tif"), datei);
        std::string info;
        EXPECT_TRUE(pvtool::Ausfuehren({"/usr/bin/tiffinfo", "-D", Pfad("eigen.tif")}, &info));
        EXPECT_NE(info.find("LZW"), std::string::npos) << info;
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, Pfad("eigen.tif"), "-depth", "8", "gray:" + Pfad("eigen.gray")}));
        EXPECT_EQ(pvtool::Lesen(Pfad("eigen.gray")), pixel);
    }
}

// The encoder fed in parts of every size (single bytes, empty parts, parts
// that end just before or after the table fills) gives the stream of the
// whole input bit for bit: into memory as Lzwinspeicher, into a file as
// Dolzw, and for the pieces of a stream cut apart.
TEST_F(TiffLzw, EncoderFedInPartsGivesTheWholeStream) {
    struct Fall {
        const char* name;
        Bytes daten;
    };
    const std::vector<Fall> faelle = {
        {"one byte", {0x42}},
        {"two bytes", {0x00, 0xFF}},
        {"identical bytes", Bytes(9000, 7)},
        {"noise that fills the table several times", Rauschen(200000, 11)},
        {"few levels", Rauschen(70001, 12, 4)},
    };
    std::mt19937 gen(5);
    for (const auto& f : faelle) {
        for (int art : {0, 1, 2, 3}) {  // parts of 1 byte, 7 bytes, 4,096 bytes, random (with empty ones)
            SCOPED_TRACE(std::string(f.name) + ", parts " + std::to_string(art));
            std::vector<std::size_t> teile;
            for (std::size_t pos = 0; pos < f.daten.size();) {
                std::size_t n = art == 0 ? 1 : art == 1 ? 7 : art == 2 ? 4096 : gen() % 3000;
                n = std::min(n, f.daten.size() - pos);
                teile.push_back(n);
                pos += n;
            }
            auto fuettern = [&](LzwStrom& strom, std::size_t von, std::size_t bis) {
                std::size_t pos = 0;
                for (std::size_t n : teile) {
                    const std::size_t a = std::max(pos, von), e = std::min(pos + n, bis);
                    if (a <= e && (a < e || n == 0)) strom.Zufuehren(f.daten.data() + a, SInt32(e - a));
                    pos += n;
                }
            };
            // The whole stream into memory and into a file.
            Bytes ganz;
            ASSERT_TRUE(Lzwinspeicher(f.daten.data(), SInt32(f.daten.size()), ganz));
            LzwStrom strom;
            Bytes inteilen{0xAB};  // appended after what is there
            ASSERT_TRUE(strom.Anfangen(inteilen));
            fuettern(strom, 0, f.daten.size());
            ASSERT_TRUE(strom.Beenden());
            EXPECT_EQ(inteilen.front(), 0xAB);
            EXPECT_TRUE(Bytes(inteilen.begin() + 1, inteilen.end()) == ganz);
            const std::string pfad = Pfad("teile.bin");
            std::remove(pfad.c_str());
            FSSpec spec = FileSandbox::Spec(pfad);
            ASSERT_EQ(FSpCreate(&spec, OSType(0x50566E20), OSType(0x42494E41), 0), noErr);
            SInt16 ref = 0;
            ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
            ASSERT_TRUE(strom.Anfangen(ref));  // the same object again
            fuettern(strom, 0, f.daten.size());
            EXPECT_TRUE(strom.Beenden());
            FSClose(ref);
            EXPECT_EQ(strom.Geschrieben(), SInt32(Kodieren(f.daten).size()));
            EXPECT_TRUE(pvtool::Lesen(pfad) == Kodieren(f.daten));
            // Three pieces of one stream (the last may be empty).
            const std::size_t g[4] = {0, f.daten.size() / 3, f.daten.size() * 2 / 3 + 1, f.daten.size()};
            const LzwStueck arten[3] = {LzwStueck::erstes, LzwStueck::mittleres, LzwStueck::letztes};
            for (int k = 0; k < 3; ++k) {
                const std::size_t von = std::min(g[k], f.daten.size()), bis = std::max(von, g[k + 1]);
                Bytes stueck;
                SInt64 bits = 0, teilbits = 0;
                ASSERT_TRUE(Lzwinspeicher(f.daten.data() + von, SInt32(bis - von), stueck, arten[k], &bits));
                Bytes teil;
                ASSERT_TRUE(strom.Anfangen(teil, arten[k]));
                fuettern(strom, von, bis);
                ASSERT_TRUE(strom.Beenden(&teilbits));
                EXPECT_TRUE(teil == stueck) << "piece " << k;
                EXPECT_EQ(teilbits, bits) << "piece " << k;
            }
        }
    }
}

// The encoder's streams stay the same byte for byte: lengths and checksums
// (FNV-1a, 64 bits) of the streams written for fixed inputs.
TEST_F(TiffLzw, EncoderOutputIsUnchanged) {
    auto fnv = [](const Bytes& b) {
        UInt64 h = 14695981039346656037ull;
        for (UInt8 x : b) h = (h ^ x) * 1099511628211ull;
        return h;
    };
    Bytes rampe(1200000);
    std::mt19937 gen(44);
    for (std::size_t i = 0; i < rampe.size(); ++i) rampe[i] = UInt8(i / 977 + gen() % 3);
    struct Fall {
        const char* name;
        Bytes daten;
        std::size_t laenge;
        UInt64 pruefsumme;
    };
    const std::vector<Fall> faelle = {
        {"noise, 256 levels", Rauschen(300000, 31), 411031, 0xBB98C3D0E5FEA11Bull},
        {"noise, 6 levels", Rauschen(300000, 32, 6), 116121, 0x4E66D80E113E282Eull},
        {"noise, 20 levels, over 1 MiB", Rauschen(1500000, 33, 20), 1023090, 0x3F344F1F28BCFAA7ull},
        {"slow ramp with small steps", rampe, 445827, 0x602228A36885B9C7ull},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const Bytes strom = Kodieren(f.daten);
        EXPECT_EQ(strom.size(), f.laenge);
        EXPECT_EQ(fnv(strom), f.pruefsumme);
    }
}

TEST_F(TiffLzw, EncoderReportsAFailedWrite) {
    const Bytes daten = Rauschen(60000, 8);
    pvtest::Messages meldungen;
    pv::files::InjectWriteFailureAfter(100);
    bool ok = true;
    SInt32 anzahl = -1;
    const std::string pfad = Pfad("voll.bin");
    FSSpec spec = FileSandbox::Spec(pfad);
    ASSERT_EQ(FSpCreate(&spec, OSType(0x50566E20), OSType(0x42494E41), 0), noErr);
    SInt16 ref = 0;
    ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
    Bytes puffer(kDolzwPuffergroesse);
    bool abgebrochen = false;
    ok = Dolzw(daten.data(), puffer.data(), SInt32(daten.size()), ref, anzahl, 0, nullptr, abgebrochen);
    pv::files::ClearWriteFailureInjection();
    FSClose(ref);
    EXPECT_FALSE(ok);
    EXPECT_EQ(anzahl, 100);
    EXPECT_FALSE(meldungen.Text().empty());
}

}  // namespace
