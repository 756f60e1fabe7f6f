// The PNG reader: a broad set of files written by ImageMagick and netpbm
// (every colour type and bit depth, interlaced, with ancillary chunks) read
// pixel by pixel against ImageMagick's decoding of the same file; damaged
// variants of them (bad CRCs, cut short, bad lengths, broken data), which end
// in the same picture, a partial picture with the damage message, or false;
// and the reader's own rules, on small files built by hand.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/LaterCoreReaders.h"
#include "formats/core/PngReaderDetail.h"
#include "formats/reader_messages.h"
#include "foundation/Aliases.h"
#include "foundation/NewImage.h"
#include "foundation/file_sandbox.h"
#include "platform/memory/MacMemory.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"


namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;
using pvtool::Vorhanden;
using pvtool::Ausfuehren;
using pvtool::Lesen;
using pvtool::Schreiben;
using pvtest::Abweichung;
using pvtest::Kommentar;
using pvtest::Profil;

using pvtool::kConvert;
const char* const kPnmtopng = "/usr/bin/pnmtopng";
constexpr SInt16 kBeschaedigt = 122;

UInt32 Be32(const Bytes& b, std::size_t o) {
    return UInt32(b[o]) << 24 | UInt32(b[o + 1]) << 16 | UInt32(b[o + 2]) << 8 | b[o + 3];
}
void Setze32(Bytes& b, std::size_t o, UInt32 v) {
    for (int i = 0; i < 4; ++i) b[o + std::size_t(i)] = UInt8(v >> (24 - 8 * i));
}
Bytes Be32bytes(UInt32 v) { return {UInt8(v >> 24), UInt8(v >> 16), UInt8(v >> 8), UInt8(v)}; }
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---- PNG files by hand

const Bytes kSignatur = {137, 80, 78, 71, 13, 10, 26, 10};

Bytes Chunk(const char* typ, const Bytes& daten) {
    Bytes c = Be32bytes(UInt32(daten.size())) + Text(typ) + daten;
    const uLong crc = crc32(0, c.data() + 4, uInt(c.size() - 4));
    return c + Be32bytes(UInt32(crc));
}

Bytes Ihdr(UInt32 w, UInt32 h, UInt8 bittiefe, UInt8 farbtyp, UInt8 interlace = 0) {
    return Chunk("IHDR", Be32bytes(w) + Be32bytes(h) + Bytes{bittiefe, farbtyp, 0, 0, interlace});
}

Bytes Zlib(const Bytes& roh) {
    uLongf n = compressBound(uLong(roh.size()));
    Bytes z(n);
    compress2(z.data(), &n, roh.data(), uLong(roh.size()), 9);
    z.resize(n);
    return z;
}

// Raw deflate without the zlib wrapper, as the Apple variant stores it.
Bytes Rohdeflate(const Bytes& roh) {
    z_stream s{};
    deflateInit2(&s, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    Bytes z(deflateBound(&s, uLong(roh.size())));
    s.next_in = const_cast<Bytef*>(roh.data());
    s.avail_in = uInt(roh.size());
    s.next_out = z.data();
    s.avail_out = uInt(z.size());
    deflate(&s, Z_FINISH);
    z.resize(s.total_out);
    deflateEnd(&s);
    return z;
}

// Signature, the chunks and "IEND".
Bytes Png(std::initializer_list<Bytes> chunks) {
    Bytes b = kSignatur;
    for (const Bytes& c : chunks) b = b + c;
    return b + Chunk("IEND", {});
}

// Rows of pixel bytes, each behind filter byte 0.
Bytes Ungefiltert(const std::vector<Bytes>& zeilen) {
    Bytes b;
    for (const Bytes& z : zeilen) b = b + Bytes{0} + z;
    return b;
}

// A w x h palette image at 8 bits whose pixel at (x, y) is (x + y) % n.
Bytes Palettenbild(UInt32 w, UInt32 h, int n, const Bytes& vorIdat) {
    std::vector<Bytes> zeilen;
    for (UInt32 y = 0; y < h; ++y) {
        Bytes z;
        for (UInt32 x = 0; x < w; ++x) z.push_back(UInt8((x + y) % UInt32(n)));
        zeilen.push_back(z);
    }
    Bytes plte;
    for (int i = 0; i < n; ++i) plte = plte + Bytes{UInt8(10 * i), UInt8(20 + i), UInt8(200 - i)};
    return Png({Ihdr(w, h, 8, 3), Chunk("PLTE", plte), vorIdat, Chunk("IDAT", Zlib(Ungefiltert(zeilen)))});
}

// Offset of the first chunk of the type (its length field); 0 when none.
std::size_t Chunksuchen(const Bytes& datei, const char* typ) {
    std::size_t pos = 8;
    while (pos + 8 <= datei.size()) {
        if (std::memcmp(&datei[pos + 4], typ, 4) == 0) return pos;
        pos += 12 + Be32(datei, pos);
    }
    return 0;
}

// ---- Reading

using Bild = pvtest::Rgbabild;

// ImageMagick's decoding, its 16-bit samples cut to their high byte as the
// reader keeps them.
Bild ImageMagick(const fs::path& datei, const fs::path& ordner) { return pvtest::ImageMagickRgba(datei, ordner, 16); }

// What our reader makes of the bytes, as RGBA: the palette at the indexed
// depths (the transparent index with alpha 0), alpha from the alpha channel
// at 32 bits, else opaque except the transparent colour.
struct Ergebnis {
    bool ok = false;
    Bildrec* bild = nullptr;
    Bild bildpunkte;
    std::string meldung;
    ~Ergebnis() {
        if (bild) Fensterinhaltloeschen(bild);
    }
};

void Auslesen(Ergebnis& e) {
    const Bildrec* r = e.bild;
    ASSERT_NE(r->Bildgworld, nullptr);
    e.bildpunkte.breite = r->Bildbreite;
    e.bildpunkte.hoehe = r->Bildhoehe;
    const RGBColor& t = r->Transparenzfarbe;
    pvtest::Bildpunktedurchgehen(r, [&](SInt32, SInt32, const pvtest::Bildpunkt& p) {
        UInt8 a = 255;
        if (p.index >= 0) {
            if (r->Transparenzaktiv && p.index == r->Transparenzindex) a = 0;
        } else if (p.alpha) {
            a = p.deckung;
        } else if (r->Transparenzaktiv && p.rot == t.red >> 8 && p.gruen == t.green >> 8 && p.blau == t.blue >> 8) {
            a = 0;
        }
        e.bildpunkte.rgba.insert(e.bildpunkte.rgba.end(), {p.rot, p.gruen, p.blau, a});
    });
}

// Reads the bytes as the open routine hands them over (a block of the file
// followed by 8,192 zero bytes) into a freshly initialised record.
void Oeffnen(Ergebnis& e, const Bytes& datei, const char* name = "test.png") {
    pvtest::Dateiblock block(datei);
    ASSERT_NE(block.block, nullptr);
    Initbildptr(e.bild);
    ASSERT_NE(e.bild, nullptr);
    Initfuerneuesbild(e.bild);
    G_messagestr.clear();
    e.ok = Pngauspacken(e.bild, block.block, block.laenge, Str255(name), 1, nullptr);
    e.meldung = G_messagestr.str();
    if (e.ok) Auslesen(e);
}

class PngReader : public testing::Test {
protected:
    void SetUp() override {
        saved = *G_origingParameterPtr;
        G_messagenormal = false;
        ordner = sandbox.Path("work");
    }
    void TearDown() override {
        *G_origingParameterPtr = saved;
        G_messagenormal = true;
    }

    std::string Profilordner() const { return sandbox.Support() + "/Profiles"; }

    pvtest::FileSandbox sandbox;
    fs::path ordner;
    Parameterrec saved;
};

// ---- Files of other writers against ImageMagick

class PngReaderAgainstImageMagick : public PngReader {
protected:
    void SetUp() override {
        PngReader::SetUp();
        if (!Vorhanden(kConvert)) GTEST_SKIP() << kConvert << " is not installed";
        MacheQuellen();
    }

    // 37 x 23 pictures: 16-bit colour with an alpha ramp; palettes of 2, 4,
    // 16 and 200 colours; 12 colours with an alpha mask; grey; and colour of
    // more than 256 colours. Odd sizes, so that rows end inside a byte.
    void MacheQuellen() {
        const int w = 37, h = 23;
        std::string pam = "P7\nWIDTH 37\nHEIGHT 23\nDEPTH 4\nMAXVAL 65535\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
        std::string grau = "P5\n37 23\n255\n", viele = "P6\n37 23\n255\n", maske = "P5\n37 23\n255\n";
        std::string paletten[5];
        const int farben[5] = {2, 4, 16, 200, 12};
        for (int k = 0; k < 5; ++k) paletten[k] = "P6\n37 23\n255\n";
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned r = (x * 1777 + y * 13) % 65536, g = (y * 2849 + x * 7) % 65536,
                                 b = (x * y * 311 + 5) % 65536, a = x < 3 ? 65535 : (x * 1800 + y * 900) % 65536;
                for (unsigned v : {r, g, b, a}) pam += {char(v >> 8), char(v)};
                grau += char((x * 7 + y * 3) % 256);
                viele += {char(x * 7), char(y * 11), char(x * y)};
                for (int k = 0; k < 5; ++k) {
                    const int i = (x * 3 + y * 5) % farben[k];
                    paletten[k] += {char(i * 97), char(i * 57 + 30), char(i * 23 + 100)};
                }
                const UInt8 alphawerte[12] = {0, 128, 255, 255, 255, 255, 64, 255, 255, 255, 255, 255};
                maske += char(alphawerte[(x * 3 + y * 5) % 12]);
            }
        std::ofstream(ordner / "quelle.pam", std::ios::binary) << pam;
        std::ofstream(ordner / "grau.pgm", std::ios::binary) << grau;
        std::ofstream(ordner / "viele.ppm", std::ios::binary) << viele;
        std::ofstream(ordner / "maske.pgm", std::ios::binary) << maske;
        for (int k = 0; k < 5; ++k)
            std::ofstream(ordner / ("k" + std::to_string(farben[k]) + ".ppm"), std::ios::binary) << paletten[k];

        // Tiny pictures with alpha masks, for palettes with transparency
        // tables: three colours at 0, 128 and 255; one colour at 42; three
        // colours with one of them fully transparent.
        struct Klein {
            const char* name;
            int w, h;
            std::vector<std::array<UInt8, 4>> farben;  // r, g, b, alpha; pixel (x, y) has (x + y) % n
        };
        const Klein kleine[] = {
            {"t3x2", 3, 2, {{{255, 0, 0, 0}}, {{0, 255, 0, 128}}, {{0, 0, 255, 255}}}},
            {"t1x1", 1, 1, {{{16, 32, 48, 42}}}},
            {"t5x4", 5, 4, {{{200, 0, 0, 255}}, {{0, 150, 0, 255}}, {{0, 0, 90, 0}}}},
        };
        for (const Klein& k : kleine) {
            std::string ppm = "P6\n" + std::to_string(k.w) + " " + std::to_string(k.h) + "\n255\n";
            std::string pgm = "P5\n" + std::to_string(k.w) + " " + std::to_string(k.h) + "\n255\n";
            for (int y = 0; y < k.h; ++y)
                for (int x = 0; x < k.w; ++x) {
                    const auto& f = k.farben[std::size_t(x + y) % k.farben.size()];
                    ppm += {char(f[0]), char(f[1]), char(f[2])};
                    pgm += char(f[3]);
                }
            std::ofstream(ordner / (std::string(k.name) + ".ppm"), std::ios::binary) << ppm;
            std::ofstream(ordner / (std::string(k.name) + ".pgm"), std::ios::binary) << pgm;
        }
    }

    // Makes the file with ImageMagick ("im") or netpbm's pnmtopng ("pnm").
    fs::path Machen(const std::string& werkzeug, const std::string& quelle, const std::vector<std::string>& optionen,
                    const std::string& ziel) {
        const fs::path pfad = ordner / ziel;
        if (werkzeug == "im") {
            std::vector<std::string> argv{kConvert, (ordner / quelle).string()};
            argv.insert(argv.end(), optionen.begin(), optionen.end());
            argv.push_back("png:" + pfad.string());
            EXPECT_TRUE(Ausfuehren(argv)) << ziel;
        } else {
            std::vector<std::string> argv{kPnmtopng};
            argv.insert(argv.end(), optionen.begin(), optionen.end());
            argv.push_back((ordner / quelle).string());
            EXPECT_TRUE(Ausfuehren(argv, pfad.string())) << ziel;
        }
        return pfad;
    }

    // Our reader and ImageMagick agree on the file, without a message.
    void Gleich(const fs::path& datei, const Bytes& bytes) {
        Ergebnis e;
        Oeffnen(e, bytes);
        ASSERT_TRUE(e.ok);
        EXPECT_EQ(e.meldung, "");
        const Bild im = ImageMagick(datei, ordner);
        ASSERT_GT(im.breite, 0);
        EXPECT_EQ(Abweichung(e.bildpunkte, im), 0);
    }
};

TEST_F(PngReaderAgainstImageMagick, EveryColourTypeAndDepth) {
    const bool netpbm = Vorhanden(kPnmtopng);
    auto im = [](std::initializer_list<std::string> o) { return std::vector<std::string>(o); };
    const std::vector<std::string> grau = {"-alpha", "off", "-colorspace", "Gray", "-define", "png:color-type=0"};
    struct Fall {
        std::string werkzeug, quelle;
        std::vector<std::string> optionen;
        int bittiefe, farbtyp, interlace;
        SInt16 tiefe;  // of the pixel buffer
        const char* zusatz;
    };
    auto g = [&](int bd, bool il) {
        std::vector<std::string> o = grau;
        o.insert(o.end(), {"-define", "png:bit-depth=" + std::to_string(bd)});
        if (il) o.insert(o.end(), {"-interlace", "PNG"});
        return o;
    };
    const std::vector<Fall> faelle = {
        {"im", "quelle.pam", g(1, false), 1, 0, 0, 1, ""},
        {"im", "quelle.pam", g(2, false), 2, 0, 0, 2, ""},
        {"im", "quelle.pam", g(4, false), 4, 0, 0, 4, ""},
        {"im", "quelle.pam", g(8, false), 8, 0, 0, 8, ""},
        {"im", "quelle.pam", g(16, false), 16, 0, 0, 8, " (16-bit grey)"},
        {"im", "quelle.pam", g(1, true), 1, 0, 1, 1, ""},
        {"im", "quelle.pam", g(16, true), 16, 0, 1, 8, " (16-bit grey)"},
        {"im", "quelle.pam", im({"-alpha", "off", "-define", "png:color-type=2", "-define", "png:bit-depth=8"}), 8, 2, 0, 32, ""},
        {"im", "quelle.pam", im({"-alpha", "off", "-define", "png:color-type=2", "-define", "png:bit-depth=16"}), 16, 2, 0, 32,
         " (16-bit colour)"},
        {"im", "quelle.pam", im({"-colorspace", "Gray", "-define", "png:color-type=4", "-define", "png:bit-depth=8"}), 8, 4, 0, 32, ""},
        {"im", "quelle.pam", im({"-colorspace", "Gray", "-define", "png:color-type=4", "-define", "png:bit-depth=16"}), 16, 4, 0,
         32, " (16-bit grey)"},
        {"im", "quelle.pam", im({"-define", "png:color-type=6", "-define", "png:bit-depth=8"}), 8, 6, 0, 32, ""},
        {"im", "quelle.pam", im({"-define", "png:color-type=6", "-define", "png:bit-depth=16"}), 16, 6, 0, 32, " (16-bit colour)"},
        {"im", "quelle.pam", im({"-define", "png:color-type=6", "-define", "png:bit-depth=8", "-interlace", "PNG"}), 8, 6, 1, 32, ""},
        {"im", "quelle.pam", im({"-define", "png:color-type=6", "-define", "png:bit-depth=16", "-interlace", "PNG"}), 16, 6, 1, 32,
         " (16-bit colour)"},
        {"im", "quelle.pam", im({"-colorspace", "Gray", "-define", "png:color-type=4", "-define", "png:bit-depth=8", "-interlace", "PNG"}),
         8, 4, 1, 32, ""},
        {"im", "quelle.pam", im({"-alpha", "off", "-define", "png:color-type=2", "-define", "png:bit-depth=8", "-interlace", "PNG"}), 8, 2,
         1, 32, ""},
        // Interlaced pictures where passes have no rows or columns.
        {"im", "quelle.pam", im({"-crop", "8x3+0+0", "+repage", "-depth", "8", "-define", "png:color-type=6", "-interlace", "PNG"}), 8, 6, 1, 32,
         ""},
        {"im", "quelle.pam", im({"-crop", "3x3+5+5", "+repage", "-depth", "8", "-define", "png:color-type=6", "-interlace", "PNG"}), 8, 6, 1, 32,
         ""},
        {"im", "quelle.pam", im({"-crop", "1x1+9+9", "+repage", "-depth", "8", "-define", "png:color-type=6", "-interlace", "PNG"}), 8, 6, 1, 32,
         ""},
        {"im", "quelle.pam", im({"-crop", "5x2+1+1", "+repage", "-define", "png:color-type=0", "-define", "png:bit-depth=2",
                                 "-colorspace", "Gray", "-alpha", "off", "-interlace", "PNG"}),
         2, 0, 1, 2, ""},
        // Palettes of every depth, interlaced, with transparency tables of one
        // and of several entries, and grey and colour with a transparent colour.
        {"pnm", "k2.ppm", {}, 1, 3, 0, 1, ""},
        {"pnm", "k4.ppm", {}, 2, 3, 0, 2, ""},
        {"pnm", "k16.ppm", {}, 4, 3, 0, 4, ""},
        {"pnm", "k200.ppm", {}, 8, 3, 0, 8, ""},
        {"pnm", "k16.ppm", {"-interlace"}, 4, 3, 1, 4, ""},
        {"pnm", "k4.ppm", {"-transparent=rgb:00/1e/64"}, 2, 3, 0, 2, ""},
        {"pnm", "k12.ppm", {"-alpha=" + (ordner / "maske.pgm").string()}, 4, 3, 0, 32, ""},
        {"pnm", "k12.ppm", {"-interlace", "-alpha=" + (ordner / "maske.pgm").string()}, 4, 3, 1, 32, ""},
        // Tiny palettes with transparency tables: partly transparent entries
        // and a single partly transparent entry give alpha; one clear entry
        // among opaque ones is a transparent index, at any size.
        {"pnm", "t3x2.ppm", {"-alpha=" + (ordner / "t3x2.pgm").string()}, 2, 3, 0, 32, ""},
        {"pnm", "t1x1.ppm", {"-alpha=" + (ordner / "t1x1.pgm").string()}, 1, 3, 0, 32, ""},
        {"pnm", "t5x4.ppm", {"-alpha=" + (ordner / "t5x4.pgm").string()}, 2, 3, 0, 2, ""},
        {"pnm", "grau.pgm", {"-transparent=rgb:64/64/64"}, 8, 0, 0, 8, ""},
        {"pnm", "viele.ppm", {"-transparent=rgb:46/21/1e"}, 8, 2, 0, 32, ""},
    };
    int n = 0;
    for (const Fall& f : faelle) {
        if (f.werkzeug == "pnm" && !netpbm) continue;
        const std::string name = "f" + std::to_string(n++) + ".png";
        SCOPED_TRACE(name + " from " + f.quelle);
        const fs::path datei = Machen(f.werkzeug, f.quelle, f.optionen, name);
        const Bytes b = Lesen(datei);
        ASSERT_GT(b.size(), 33u);
        // The writer made the kind of file the case is about.
        ASSERT_EQ(b[24], f.bittiefe);
        ASSERT_EQ(b[25], f.farbtyp);
        ASSERT_EQ(b[28], f.interlace);
        Gleich(datei, b);
        Ergebnis e;
        Oeffnen(e, b);
        ASSERT_TRUE(e.ok);
        EXPECT_EQ(e.bild->Bildtiefe, f.tiefe);
        EXPECT_EQ(e.bild->Formatname.str(), std::string("PNG") + f.zusatz);
        EXPECT_EQ(e.bild->Formatcode, FourCC("PNGf"));
    }
}

TEST_F(PngReaderAgainstImageMagick, AncillaryChunks) {
    const Bytes icc = Profil("Pixvane Test RGB");
    Schreiben(ordner / "test.icc", icc);
    const fs::path datei =
        Machen("im", "quelle.pam",
               {"-alpha", "off", "-set", "comment", "first line\nsecond line", "-units", "PixelsPerInch", "-density",
                "300", "-profile", (ordner / "test.icc").string(), "-define", "png:color-type=2"},
               "anc.png");
    const Bytes b = Lesen(datei);
    ASSERT_NE(Chunksuchen(b, "iCCP"), 0u);
    Gleich(datei, b);
    Ergebnis e;
    Oeffnen(e, b);
    ASSERT_TRUE(e.ok);
    EXPECT_NE(Kommentar(e.bild).find("first line\rsecond line"), std::string::npos) << Kommentar(e.bild);
    EXPECT_NEAR(e.bild->Aufloesungx, 300.0, 0.01);
    EXPECT_NEAR(e.bild->Aufloesungy, 300.0, 0.01);
    // The embedded profile was stored as a file named after it.
    ASSERT_TRUE(e.bild->Farbprofilaktiv);
    EXPECT_EQ(e.bild->Farbprofilspec.name.str(), "Pixvane Test RGB.icc");
    EXPECT_EQ(Lesen(Profilordner() + "/Pixvane Test RGB.icc"), icc);
}

TEST_F(PngReaderAgainstImageMagick, DamagedFiles) {
    const fs::path datei = Machen("im", "quelle.pam", {"-define", "png:color-type=6"}, "heil.png");
    const Bytes heil = Lesen(datei);
    const std::size_t idat = Chunksuchen(heil, "IDAT"), ihdr = Chunksuchen(heil, "IHDR");
    ASSERT_NE(idat, 0u);
    const UInt32 idatlaenge = Be32(heil, idat);
    const Bild im = ImageMagick(datei, ordner);

    // Checksums as libpng checks them: a wrong one of the header refuses
    // the file; a wrong one of the image data reads the picture and says
    // the file is damaged.
    Bytes kopfcrc = heil;
    kopfcrc[ihdr + 8 + 13] ^= 0xFF;
    Ergebnis kopf;
    Oeffnen(kopf, kopfcrc);
    EXPECT_FALSE(kopf.ok);
    EXPECT_NE(kopf.meldung, "");
    Bytes crc = heil;
    crc[idat + 8 + idatlaenge] ^= 0xFF;
    Ergebnis c;
    Oeffnen(c, crc);
    ASSERT_TRUE(c.ok);
    EXPECT_NE(c.meldung, "");
    EXPECT_EQ(Abweichung(c.bildpunkte, im), 0);

    // An image-data length past the end is read up to the end.
    Bytes lang = heil;
    Setze32(lang, idat, 0x7FFFFFF0);
    Ergebnis l;
    Oeffnen(l, lang);
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(Abweichung(l.bildpunkte, im), 0);

    // Cut inside the image data: the rows read so far, the rest 0, and the
    // message.
    const Bytes kurz(heil.begin(), heil.begin() + std::ptrdiff_t(idat + 8 + idatlaenge / 2));
    Ergebnis k;
    Oeffnen(k, kurz, "kurz.png");
    ASSERT_TRUE(k.ok);
    EXPECT_EQ(k.meldung, pvtest::Message(kBeschaedigt, "kurz.png"));
    const std::size_t zeile = 4 * 37;
    ASSERT_EQ(k.bildpunkte.rgba.size(), im.rgba.size());
    EXPECT_TRUE(std::equal(im.rgba.begin(), im.rgba.begin() + zeile, k.bildpunkte.rgba.begin()));
    EXPECT_EQ(Bytes(k.bildpunkte.rgba.end() - zeile, k.bildpunkte.rgba.end()), Bytes(zeile, 0));

    // Broken compressed data: a picture and the message.
    Bytes kaputt = heil;
    kaputt[idat + 8] = 0x00;  // not a zlib header
    Ergebnis d;
    Oeffnen(d, kaputt, "kaputt.png");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.meldung, pvtest::Message(kBeschaedigt, "kaputt.png"));

    // A negative length before the image data ends the walk: not a picture.
    Bytes negativ = heil;
    Setze32(negativ, ihdr + 25, 0x80000000);
    Ergebnis n;
    Oeffnen(n, negativ);
    EXPECT_FALSE(n.ok);
    EXPECT_EQ(n.meldung, "");

    // Every cut of the file: no read outside the data, and a picture that
    // is whole only when nothing was missing.
    for (std::size_t laenge = 0; laenge < heil.size(); laenge += 7) {
        Ergebnis s;
        Oeffnen(s, Bytes(heil.begin(), heil.begin() + std::ptrdiff_t(laenge)), "cut.png");
        if (!s.ok) continue;
        EXPECT_GE(laenge, idat + 8) << laenge;
        if (laenge < idat + 8 + idatlaenge) {
            EXPECT_EQ(s.meldung, pvtest::Message(kBeschaedigt, "cut.png")) << laenge;
        }
    }
}

// The image data of every IDAT chunk, joined.
Bytes Idatdaten(const Bytes& datei) {
    Bytes z;
    for (std::size_t pos = 8; pos + 8 <= datei.size(); pos += 12 + Be32(datei, pos))
        if (std::memcmp(&datei[pos + 4], "IDAT", 4) == 0)
            z.insert(z.end(), datei.begin() + std::ptrdiff_t(pos + 8), datei.begin() + std::ptrdiff_t(pos + 8 + Be32(datei, pos)));
    return z;
}

// The file with its IDAT chunks replaced by `z` in chunks of `stueck` bytes.
Bytes MitIdat(const Bytes& datei, const Bytes& z, std::size_t stueck) {
    const std::size_t erste = Chunksuchen(datei, "IDAT");
    std::size_t ende = erste;
    while (ende + 8 <= datei.size() && std::memcmp(&datei[ende + 4], "IDAT", 4) == 0) ende += 12 + Be32(datei, ende);
    Bytes neu(datei.begin(), datei.begin() + std::ptrdiff_t(erste));
    for (std::size_t i = 0; i < z.size(); i += stueck)
        neu = neu + Chunk("IDAT", Bytes(z.begin() + std::ptrdiff_t(i), z.begin() + std::ptrdiff_t(std::min(z.size(), i + stueck))));
    return neu + Bytes(datei.begin() + std::ptrdiff_t(ende), datei.end());
}

// The pixel buffer's bytes, padding included, and the alpha buffer's.
Bytes Pufferbytes(const Bildrec* b) {
    Bytes alles;
    for (GWorldPtr gw : {b->Bildgworld, b->Alphagworld}) {
        if (!gw) continue;
        pv::bridges::GWorldLock sperre(gw);
        const auto* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
        alles.insert(alles.end(), p, p + PrvGetGWorldByteCount(gw));
    }
    return alles;
}

// Sets whether pictures are inflated at once, and restores it.
struct Ganzinflieren {
    explicit Ganzinflieren(bool an) : vorher(pv::png::detail::WholeInflate()) { pv::png::detail::SetWholeInflate(an); }
    ~Ganzinflieren() { pv::png::detail::SetWholeInflate(vorher); }
    bool vorher;
};

// A non-interlaced picture whose filtered rows fit in its pixel buffer is
// inflated at once by libdeflate; every other, and data it does not inflate
// exactly, goes through zlib's stream. Both ways give the same buffer bytes
// (padding too), the same answer and message, and ImageMagick's pixels.
TEST_F(PngReaderAgainstImageMagick, WholeInflateAndStreamGiveTheSamePictures) {
    const bool netpbm = Vorhanden(kPnmtopng);
    auto im = [](std::initializer_list<std::string> o) { return std::vector<std::string>(o); };
    const std::vector<std::string> gross = {"-resize", "301x157!", "-alpha", "off", "-define", "png:color-type=2",
                                            "-define", "png:bit-depth=8"};
    const fs::path grossdatei = Machen("im", "quelle.pam", gross, "gross.png");
    const Bytes grossbytes = Lesen(grossdatei);
    const Bytes z = Idatdaten(grossbytes);
    ASSERT_GT(z.size(), 1000u);
    Bytes adler = z;
    adler.back() ^= 0x01;
    Bytes dahinter = z + Bytes{1, 2, 3, 4, 5, 6, 7, 8};
    const Bytes kurz(z.begin(), z.begin() + std::ptrdiff_t(z.size() / 2));
    // Deflate data ending with the final block but without the checksum.
    const Bytes ohnepruefsumme(z.begin(), z.end() - 4);

    struct Fall {
        std::string name;
        Bytes datei;
        fs::path richtig;  // ImageMagick reads the picture from this file; empty for damaged data
        bool ganz;         // inflated at once
    };
    std::vector<Fall> faelle;
    auto machen = [&](const std::string& name, const std::string& werkzeug, const std::string& quelle,
                      const std::vector<std::string>& o, bool ganz) {
        const fs::path d = Machen(werkzeug, quelle, o, name + ".png");
        faelle.push_back({name, Lesen(d), d, ganz});
    };
    const std::vector<std::string> grau = {"-alpha", "off", "-colorspace", "Gray", "-define", "png:color-type=0"};
    auto g = [&](int bd, std::vector<std::string> mehr = {}) {
        std::vector<std::string> o = mehr;
        o.insert(o.end(), grau.begin(), grau.end());
        o.insert(o.end(), {"-define", "png:bit-depth=" + std::to_string(bd)});
        return o;
    };
    machen("grau8", "im", "quelle.pam", g(8), true);
    // 40 columns: a buffer row of 40 bytes is shorter than the filtered row.
    machen("grau8-40", "im", "quelle.pam", g(8, {"-resize", "40x23!"}), false);
    machen("grau4", "im", "quelle.pam", g(4), true);  // buffer and filtered rows of 20 bytes
    machen("grau1", "im", "quelle.pam", g(1), true);
    machen("grau16", "im", "quelle.pam", g(16), false);
    machen("farbe8", "im", "quelle.pam", im({"-alpha", "off", "-define", "png:color-type=2", "-define", "png:bit-depth=8"}), true);
    machen("farbe16", "im", "quelle.pam", im({"-alpha", "off", "-define", "png:color-type=2", "-define", "png:bit-depth=16"}), false);
    machen("graualpha8", "im", "quelle.pam", im({"-colorspace", "Gray", "-define", "png:color-type=4", "-define", "png:bit-depth=8"}), true);
    machen("rgba8", "im", "quelle.pam", im({"-define", "png:color-type=6", "-define", "png:bit-depth=8"}), false);
    machen("rgba16", "im", "quelle.pam", im({"-define", "png:color-type=6", "-define", "png:bit-depth=16"}), false);
    machen("interlaced", "im", "quelle.pam", im({"-alpha", "off", "-define", "png:color-type=2", "-interlace", "PNG"}), false);
    if (netpbm) {
        machen("palette8", "pnm", "k200.ppm", {}, true);
        machen("palette2", "pnm", "k4.ppm", {}, true);
        machen("palettealpha", "pnm", "k12.ppm", {"-alpha=" + (ordner / "maske.pgm").string()}, true);
    }
    faelle.push_back({"gross", grossbytes, grossdatei, true});
    // The same data in IDAT chunks of 61 bytes.
    const Bytes viele = MitIdat(grossbytes, z, 61);
    Schreiben(ordner / "viele.png", viele);
    faelle.push_back({"viele-idat", viele, ordner / "viele.png", true});
    // Bytes after the stream's end are not read: the picture is whole.
    faelle.push_back({"dahinter", MitIdat(grossbytes, dahinter, 1 << 20), grossdatei, true});
    // Every row, but no checksum: the stream reads the picture whole.
    faelle.push_back({"ohne-pruefsumme", MitIdat(grossbytes, ohnepruefsumme, 1 << 20), grossdatei, false});
    faelle.push_back({"kurz", MitIdat(grossbytes, kurz, 100), {}, false});
    faelle.push_back({"adler", MitIdat(grossbytes, adler, 1 << 20), {}, false});

    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        ASSERT_GT(f.datei.size(), 33u);
        Ergebnis ganz, strom;
        const UInt32 vorher = pv::png::detail::PicturesInflatedWhole();
        Oeffnen(ganz, f.datei, "f.png");
        const UInt32 ganzzahl = pv::png::detail::PicturesInflatedWhole() - vorher;
        {
            Ganzinflieren aus(false);
            Oeffnen(strom, f.datei, "f.png");
        }
        EXPECT_EQ(pv::png::detail::PicturesInflatedWhole() - vorher, ganzzahl);
        ASSERT_TRUE(ganz.ok);
        ASSERT_TRUE(strom.ok);
        EXPECT_EQ(ganzzahl, f.ganz ? 1u : 0u);
        EXPECT_EQ(ganz.meldung, strom.meldung);
        EXPECT_EQ(ganz.bild->Bildtiefe, strom.bild->Bildtiefe);
        EXPECT_TRUE(Pufferbytes(ganz.bild) == Pufferbytes(strom.bild));
        EXPECT_EQ(Abweichung(ganz.bildpunkte, strom.bildpunkte), 0);
        if (!f.richtig.empty()) {
            EXPECT_EQ(ganz.meldung, "");
            const Bild magick = ImageMagick(f.richtig, ordner);
            ASSERT_GT(magick.breite, 0);
            EXPECT_EQ(Abweichung(ganz.bildpunkte, magick), 0);
        } else {
            EXPECT_EQ(ganz.meldung, pvtest::Message(kBeschaedigt, "f.png"));
        }
    }
}

// ---- The reader's rules on files built by hand

TEST_F(PngReader, AppleVariantSwapsColoursBack) {
    // Two pixels stored blue, green, red, alpha.
    const Bytes daten = Rohdeflate(Ungefiltert({{30, 20, 10, 255, 3, 2, 1, 128}}));
    const Bytes datei = kSignatur + Chunk("CgBI", {0x50, 0, 0x20, 6}) + Ihdr(2, 1, 8, 6) + Chunk("IDAT", daten) +
                        Chunk("IEND", {});
    Ergebnis e;
    Oeffnen(e, datei);
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(e.meldung, "");
    EXPECT_EQ(e.bildpunkte.rgba, (Bytes{10, 20, 30, 255, 1, 2, 3, 128}));

    // Image data that inflate to less than the rows: the message.
    const Bytes kurz = kSignatur + Chunk("CgBI", {}) + Ihdr(2, 3, 8, 6) + Chunk("IDAT", daten) + Chunk("IEND", {});
    Ergebnis k;
    Oeffnen(k, kurz, "a.png");
    ASSERT_TRUE(k.ok);
    EXPECT_EQ(k.meldung, pvtest::Message(kBeschaedigt, "a.png"));
}

TEST_F(PngReader, PaletteTransparency) {
    struct Fall {
        const char* name;
        UInt32 w, h;
        Bytes trns;
        SInt32 tiefe;
        bool transparent;  // a transparent index, 0
        bool alpha;
    };
    const Fall faelle[] = {
        {"one entry of 0", 8, 8, {0}, 8, true, false},
        {"one entry of 0, small", 3, 3, {0}, 8, true, false},
        {"entries 0 and 255", 8, 8, {0, 255}, 8, true, false},
        {"entries 0 and 128", 8, 8, {0, 128}, 32, false, true},
        {"entries 0 and 128, 7 wide", 7, 100, {0, 128}, 32, false, true},   // any size keeps the table
        {"entries 0 and 128, 1 x 1", 1, 1, {0, 128}, 32, false, true},
        {"entries 255 and 77, 2 x 2", 2, 2, {255, 77}, 32, false, true},
        {"one entry of 128", 8, 8, {128}, 32, false, true},                  // partly transparent, not clear
        {"one entry of 1, small", 3, 3, {1}, 32, false, true},
        {"one entry of 255", 8, 8, {255}, 8, false, false},
        {"entries 255 and 255, small", 2, 2, {255, 255}, 8, false, false},
        {"more than 256 entries", 8, 8, Bytes(300, 77), 32, false, true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Ergebnis e;
        Oeffnen(e, Palettenbild(f.w, f.h, 3, Chunk("tRNS", f.trns)));
        ASSERT_TRUE(e.ok);
        EXPECT_EQ(e.bild->Bildtiefe, f.tiefe);
        EXPECT_EQ(e.bild->Transparenzaktiv, f.transparent);
        if (f.transparent) {
            EXPECT_EQ(e.bild->Transparenzindex, 0);
            EXPECT_EQ(e.bild->Transparenzfarbe.green, 20 * 257);
        }
        EXPECT_EQ(e.bild->Alphagworld != nullptr, f.alpha);
        if (f.alpha) {
            // Pixel (0, 0) has index 0 and pixel (1, 0) index 1: alpha from
            // the table (255 beyond it), colour from the palette.
            const Bytes p0(e.bildpunkte.rgba.begin(), e.bildpunkte.rgba.begin() + 4);
            EXPECT_EQ(p0[3], f.trns[0]);
            if (f.w > 1) {
                const Bytes p(e.bildpunkte.rgba.begin() + 4, e.bildpunkte.rgba.begin() + 8);
                EXPECT_EQ(p, (Bytes{10, 21, 199, UInt8(f.trns.size() > 1 ? f.trns[1] : 255)}));
            }
        }
    }
}

TEST_F(PngReader, CommentsFromTextAndUnknownChunks) {
    Ergebnis e;
    Oeffnen(e, Png({Ihdr(1, 1, 8, 0), Chunk("tEXt", Text(std::string("Software\0Writer 1.0", 19))),
                    Chunk("tEXt", Text(std::string("Comment\0Hello\nthere", 19))),
                    Chunk("tEXt", Text(std::string("Author\0M\xfcller \xe9\xa1\xff", 17))),
                    Chunk("tIME", {7, 233, 1, 2, 3, 4, 5}),
                    Chunk("zTXt", Text(std::string("k\0\0x\x9c", 5))), Chunk("IDAT", Zlib({0, 9}))}));
    ASSERT_TRUE(e.ok);
    // Chunks the reader does not know are named in the diagnostic log, not
    // added to the comment that saving writes into other files.
    // Latin-1 letters become their UTF-8 pairs (\xfc, \xe9, \xa1, \xff).
    EXPECT_EQ(Kommentar(e.bild), "Hello\rthere\rAuthor:M\xc3\xbcller \xc3\xa9\xc2\xa1\xc3\xbf");
}

TEST_F(PngReader, HeaderChunksAndTheirValues) {
    const Bytes idat = Chunk("IDAT", Zlib({0, 9}));
    struct Fall {
        const char* name;
        Bytes chunk;
        SInt32 gamma;
        double x, y;
    };
    const SInt32 g0 = saved.Editdefaultgamma;
    const Fall faelle[] = {
        {"gAMA 1/2.2", Chunk("gAMA", Be32bytes(45455)), 220, 72, 72},
        {"gAMA 10000 clamped", Chunk("gAMA", Be32bytes(10000)), 300, 72, 72},
        {"gAMA 200000 clamped", Chunk("gAMA", Be32bytes(200000)), 80, 72, 72},
        {"gAMA 0 ignored", Chunk("gAMA", Be32bytes(0)), g0, 72, 72},
        {"pHYs per metre", Chunk("pHYs", Be32bytes(2835) + Be32bytes(5669) + Bytes{1}), g0, 72.009, 143.9926},
        {"pHYs without unit", Chunk("pHYs", Be32bytes(2835) + Be32bytes(2835) + Bytes{0}), g0, 72, 72},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Ergebnis e;
        Oeffnen(e, Png({Ihdr(1, 1, 8, 0), f.chunk, idat}));
        ASSERT_TRUE(e.ok);
        EXPECT_EQ(e.bild->Gamma, f.gamma);
        EXPECT_NEAR(e.bild->Aufloesungx, f.x, 1e-9);
        EXPECT_NEAR(e.bild->Aufloesungy, f.y, 1e-9);
    }
}

TEST_F(PngReader, XmpPacketAndSrgbProfile) {
    const std::string paket = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
    const Bytes itxt = Text(std::string("XML:com.adobe.xmp\0\0\0\0\0", 22)) + Text(paket);
    // The sRGB chunk refers to the profile the settings name as sRGB.
    sandbox.Write(sandbox.Path("work/mysrgb.icc"), "x");
    const FSSpec profil = sandbox.Spec(sandbox.Path("work/mysrgb.icc"));
    AliasHandle alt = G_folderptr->SRGBalias, neu = nullptr;
    ASSERT_EQ(Newaliasfuerfile(profil, neu), noErr);
    G_folderptr->SRGBalias = neu;
    Ergebnis e;
    Oeffnen(e, Png({Ihdr(1, 1, 8, 0), Chunk("iTXt", itxt), Chunk("sRGB", {0}), Chunk("IDAT", Zlib({0, 9}))}));
    G_folderptr->SRGBalias = alt;
    DisposeHandle(neu);
    ASSERT_TRUE(e.ok);
    ASSERT_NE(e.bild->Xmphdl, nullptr);
    EXPECT_EQ(std::string(*e.bild->Xmphdl, std::size_t(GetHandleSize(e.bild->Xmphdl))), paket);
    EXPECT_TRUE(e.bild->Farbprofilaktiv);
    EXPECT_EQ(e.bild->Farbprofilspec.name.str(), "mysrgb.icc");
    EXPECT_EQ(e.bild->Farbprofilspec.parID, profil.parID);
}

TEST_F(PngReader, PixelRules) {
    // A palette of two entries: higher indexes are black.
    Ergebnis p;
    Oeffnen(p, Png({Ihdr(4, 1, 2, 3), Chunk("PLTE", {255, 0, 0, 0, 255, 0}), Chunk("IDAT", Zlib({0, 0x1B}))}));
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.bildpunkte.rgba, (Bytes{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}));

    // Every filter at every pixel size (1, 2, 3, 4 and 8 bytes): the reader
    // against the same rows unfiltered. Every third row is noise, the others
    // take four values, 0, 50, 100 and 150, where the Paeth predictor meets
    // its ties.
    struct Art {
        int bittiefe, farbtyp, bpp;
    };
    std::vector<Bytes> zeilen;
    for (const Art art : {Art{8, 0, 1}, Art{8, 4, 2}, Art{8, 2, 3}, Art{8, 6, 4}, Art{16, 6, 8}}) {
        SCOPED_TRACE("bit depth " + std::to_string(art.bittiefe) + ", colour type " + std::to_string(art.farbtyp));
        constexpr int kBreite = 7, kHoehe = 10;
        const int n = kBreite * art.bpp;
        zeilen.clear();
        for (int y = 0; y < kHoehe; ++y) {
            Bytes z;
            for (int i = 0; i < n; ++i)
                z.push_back(y % 3 == 2 ? UInt8((i * 29 + y * 71) ^ (i * y)) : UInt8(((i / art.bpp * 7 + i % art.bpp + y * 5) % 4) * 50));
            zeilen.push_back(z);
        }
        Bytes gefiltert;
        Bytes vorher(std::size_t(n), 0);
        for (int y = 0; y < kHoehe; ++y) {
            const Bytes& z = zeilen[std::size_t(y)];
            const int filter = y % 5;
            gefiltert.push_back(UInt8(filter));
            for (int i = 0; i < n; ++i) {
                const int a = i >= art.bpp ? z[std::size_t(i - art.bpp)] : 0, b = vorher[std::size_t(i)],
                          c = i >= art.bpp ? vorher[std::size_t(i - art.bpp)] : 0;
                int vorhersage = 0;
                if (filter == 1) vorhersage = a;
                if (filter == 2) vorhersage = b;
                if (filter == 3) vorhersage = (a + b) / 2;
                if (filter == 4) {
                    const int pp = a + b - c, pa = std::abs(pp - a), pb = std::abs(pp - b), pc = std::abs(pp - c);
                    vorhersage = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                }
                gefiltert.push_back(UInt8(z[std::size_t(i)] - vorhersage));
            }
            vorher = z;
        }
        Ergebnis f, u;
        Oeffnen(f, Png({Ihdr(kBreite, kHoehe, art.bittiefe, art.farbtyp), Chunk("IDAT", Zlib(gefiltert))}));
        Oeffnen(u, Png({Ihdr(kBreite, kHoehe, art.bittiefe, art.farbtyp), Chunk("IDAT", Zlib(Ungefiltert(zeilen)))}));
        ASSERT_TRUE(f.ok && u.ok);
        EXPECT_EQ(f.meldung, "");
        EXPECT_EQ(f.bildpunkte.rgba, u.bildpunkte.rgba);
    }
    // 16-bit colour with alpha: the high bytes count.
    {
        Ergebnis f;
        Oeffnen(f, Png({Ihdr(7, 10, 16, 6), Chunk("IDAT", Zlib(Ungefiltert(zeilen)))}));
        ASSERT_TRUE(f.ok);
        EXPECT_EQ(f.bildpunkte.rgba[0], zeilen[0][0]);
        EXPECT_EQ(f.bildpunkte.rgba[3], zeilen[0][6]);
    }

    // The image data split over several chunks, and a chunk between them.
    const Bytes z = Zlib(Ungefiltert(zeilen));
    Ergebnis s;
    Ergebnis u;
    Oeffnen(u, Png({Ihdr(7, 10, 16, 6), Chunk("IDAT", z)}));
    Oeffnen(s, Png({Ihdr(7, 10, 16, 6), Chunk("IDAT", Bytes(z.begin(), z.begin() + 5)), Chunk("tEXt", Text("a")),
                    Chunk("IDAT", Bytes(z.begin() + 5, z.end()))}));
    ASSERT_TRUE(s.ok && u.ok);
    EXPECT_EQ(s.bildpunkte.rgba, u.bildpunkte.rgba);
}

TEST_F(PngReader, UnknownFilterMarksTheImageDamaged) {
    G_origingParameterPtr->Miscverboseconsole = 1;
    testing::internal::CaptureStderr();
    Ergebnis e;
    Oeffnen(e, Png({Ihdr(2, 2, 8, 0), Chunk("IDAT", Zlib({0, 5, 6, 7, 1, 2}))}), "f.png");
    const std::string ausgabe = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(e.meldung, pvtest::Message(kBeschaedigt, "f.png"));
    EXPECT_NE(ausgabe.find("Line: 1 unknown filter: 7"), std::string::npos) << ausgabe;
    // The row stays as it was stored.
    EXPECT_EQ(e.bildpunkte.rgba[8], 1);
    EXPECT_EQ(e.bildpunkte.rgba[12], 2);
}

TEST_F(PngReader, EmbeddedProfileIsStored) {
    const Bytes icc = Profil("Embedded Thing");
    Ergebnis e;
    Oeffnen(e, Png({Ihdr(1, 1, 8, 0), Chunk("iCCP", Text(std::string("ICC\0\0", 5)) + Zlib(icc)),
                    Chunk("IDAT", Zlib({0, 9}))}));
    ASSERT_TRUE(e.ok);
    ASSERT_TRUE(e.bild->Farbprofilaktiv);
    EXPECT_EQ(e.bild->Farbprofilspec.name.str(), "Embedded Thing.icc");
    EXPECT_EQ(Lesen(Profilordner() + "/Embedded Thing.icc"), icc);

    // Fewer than 100 compressed bytes, or no profile in them: no profile.
    Bytes zufall(500);
    UInt32 x = 12345;
    for (UInt8& b : zufall) b = UInt8((x = x * 1103515245u + 12345u) >> 24);
    for (const Bytes& daten : {Zlib(Bytes(50, 1)), Zlib(zufall)}) {
        Ergebnis k;
        Oeffnen(k, Png({Ihdr(1, 1, 8, 0), Chunk("iCCP", Text(std::string("x\0\0", 3)) + daten),
                        Chunk("IDAT", Zlib({0, 9}))}));
        ASSERT_TRUE(k.ok);
        EXPECT_FALSE(k.bild->Farbprofilaktiv);
    }
}

TEST_F(PngReader, JngWhoseJpegDataHoldNoPictureIsRefused) {
    // The JPEG data are handed to the JPEG reader; when it finds no picture
    // in them the file is damaged: refused with a message, not shown blank.
    const Bytes jhdr = Be32bytes(5) + Be32bytes(4) + Bytes{10, 8, 8, 0, 0, 0, 0, 0};
    Bytes datei = {139, 74, 78, 71, 13, 10, 26, 10};
    datei = datei + Chunk("JHDR", jhdr) + Chunk("JDAT", {0xFF, 0xD8, 0xFF}) + Chunk("JDAT", {0xD9}) +
            Chunk("IEND", {});
    Ergebnis e;
    Oeffnen(e, datei);
    EXPECT_FALSE(e.ok);
    EXPECT_EQ(e.bild->Bildgworld, nullptr);
    EXPECT_NE(e.meldung, "");
}

TEST_F(PngReader, RefusedFiles) {
    const Bytes idat = Chunk("IDAT", Zlib({0, 0, 0, 0, 0, 0, 0}));
    struct Fall {
        const char* name;
        Bytes datei;
        bool meldung;  // an error alert
    };
    const Fall faelle[] = {
        {"GIF signature", Text("GIF89a") + Bytes(40, 0), false},
        {"signature only", kSignatur, false},
        {"no image data", Png({Ihdr(1, 1, 8, 0)}), false},
        {"no header", Png({idat}), false},
        {"colour type 5", Png({Ihdr(1, 1, 8, 5), idat}), false},
        {"colour with 4 bits", Png({Ihdr(1, 1, 4, 2), idat}), false},
        {"palette with 16 bits", Png({Ihdr(1, 1, 16, 3), idat}), false},
        {"grey with 3 bits", Png({Ihdr(1, 1, 3, 0), idat}), false},
        {"grey and alpha with 4 bits", Png({Ihdr(1, 1, 4, 4), idat}), false},
        {"width 0", Png({Ihdr(0, 1, 8, 0), idat}), true},
        {"negative height", Png({Ihdr(1, 0x80000001u, 8, 0), idat}), true},
        {"too many pixels", Png({Ihdr(60000, 60000, 8, 6), idat}), true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Ergebnis e;
        Oeffnen(e, f.datei);
        EXPECT_FALSE(e.ok);
        EXPECT_EQ(e.bild->Bildgworld, nullptr);
        EXPECT_EQ(!e.meldung.empty(), f.meldung) << e.meldung;
    }
}

}  // namespace
