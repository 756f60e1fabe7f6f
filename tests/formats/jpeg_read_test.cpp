// The JPEG reader and the decoding half of the JPEG glue: files written by
// ImageMagick, cjpeg and the library itself decoded against djpeg's output;
// reduced decoding; damaged, refused and disguised data; the reader's rules
// (swapped start marker, junk before the stream, grey inversion, EXIF
// resolution); the row converters, header information, version texts and
// file mapping; and the open routine reading a .jpg end to end.
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "fileio/FileIO.h"
#include "formats/tiffjpeg/JpegGlue.h"
#include "formats/tiffjpeg/JpegMarkers.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/NewImage.h"
#include "foundation/file_sandbox.h"
#include "metadata/Exif.h"
#include "bridges/PosixPath.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;
using pvtool::Ausfuehren;
using pvtool::kConvert;
using pvtool::Lesen;
using pvtool::Vorhanden;
using pvtest::Kommentar;
using pvtest::Profil;

const char* const kCjpeg = "/usr/bin/cjpeg";
const char* const kDjpeg = "/usr/bin/djpeg";
const char* const kExiftool = "/usr/bin/exiftool";

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes Be16(unsigned v) { return {UInt8(v >> 8), UInt8(v)}; }

// ---- JPEG data made with the library

// The test picture's sample of component c at (x, y).
UInt8 Probe(int x, int y, int c) { return UInt8((x * 7 + y * 11 + c * 50 + (x * y) % 23) & 0xFF); }

struct Kodierung {
    int breite = 37, hoehe = 23;
    J_COLOR_SPACE eingabe = JCS_RGB;   // JCS_GRAYSCALE, JCS_RGB or JCS_CMYK
    J_COLOR_SPACE datei = JCS_UNKNOWN; // JCS_YCCK for YCCK; else the library default
    bool progressiv = false;
    bool jfif = false;
    int qualitaet = 95;
    UInt8 (*probe)(int x, int y, int c) = Probe;
};

Bytes Jpegmachen(const Kodierung& k) {
    jpeg_compress_struct c;
    jpeg_error_mgr fehler;
    c.err = jpeg_std_error(&fehler);
    jpeg_create_compress(&c);
    unsigned char* aus = nullptr;
    unsigned long auslaenge = 0;
    jpeg_mem_dest(&c, &aus, &auslaenge);
    c.image_width = JDIMENSION(k.breite);
    c.image_height = JDIMENSION(k.hoehe);
    c.input_components = k.eingabe == JCS_GRAYSCALE ? 1 : k.eingabe == JCS_CMYK ? 4 : 3;
    c.in_color_space = k.eingabe;
    jpeg_set_defaults(&c);
    if (k.datei != JCS_UNKNOWN) jpeg_set_colorspace(&c, k.datei);
    jpeg_set_quality(&c, k.qualitaet, TRUE);
    if (k.progressiv) jpeg_simple_progression(&c);
    c.write_JFIF_header = k.jfif ? TRUE : FALSE;
    jpeg_start_compress(&c, TRUE);
    std::vector<UInt8> zeile(std::size_t(k.breite * c.input_components));
    while (c.next_scanline < c.image_height) {
        for (int x = 0; x < k.breite; ++x)
            for (int ch = 0; ch < c.input_components; ++ch)
                zeile[std::size_t(x * c.input_components + ch)] = k.probe(x, int(c.next_scanline), ch);
        JSAMPROW z = zeile.data();
        jpeg_write_scanlines(&c, &z, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes b(aus, aus + auslaenge);
    std::free(aus);
    return b;
}

// A segment: marker, length, payload.
Bytes Segment(UInt8 marke, const Bytes& inhalt) { return Bytes{0xFF, marke} + Be16(unsigned(inhalt.size() + 2)) + inhalt; }

// The segments put right behind the start marker.
Bytes Einfuegen(const Bytes& jpeg, const Bytes& segmente) {
    return Bytes(jpeg.begin(), jpeg.begin() + 2) + segmente + Bytes(jpeg.begin() + 2, jpeg.end());
}

Bytes Jfif(UInt8 einheit, unsigned x, unsigned y) {
    return Segment(0xE0, Text(std::string("JFIF\0", 5)) + Bytes{1, 2, einheit} + Be16(x) + Be16(y) + Bytes{0, 0});
}

// ---- Pictures

// Samples per pixel and component, top row first.
struct Bild {
    int breite = 0, hoehe = 0, kanaele = 0;
    Bytes werte;
};

// A binary PNM file (P5 or P6) as written by djpeg.
Bild Pnmlesen(const fs::path& pfad) {
    Bild b;
    const Bytes d = Lesen(pfad);
    std::size_t pos = 0;
    auto zahl = [&]() {
        while (pos < d.size() && std::isspace(d[pos])) ++pos;
        int v = 0;
        while (pos < d.size() && std::isdigit(d[pos])) v = v * 10 + (d[pos++] - '0');
        return v;
    };
    if (d.size() < 2 || d[0] != 'P') return b;
    b.kanaele = d[1] == '5' ? 1 : 3;
    pos = 2;
    b.breite = zahl();
    b.hoehe = zahl();
    zahl();
    ++pos;
    const std::size_t n = std::size_t(b.breite) * std::size_t(b.hoehe) * std::size_t(b.kanaele);
    if (pos + n <= d.size()) b.werte.assign(d.begin() + std::ptrdiff_t(pos), d.begin() + std::ptrdiff_t(pos + n));
    return b;
}

// The record's pixels: grey through the palette, colour as red, green and
// blue, four components as the stored (inverted) samples.
Bild Auslesen(Bildrec* r, bool vier) {
    Bild b;
    GWorldPtr gw = r->Bildgworld;
    if (!gw) return b;
    b.breite = r->Bildbreite;
    b.hoehe = r->Bildhoehe;
    const SInt16 tiefe = PrvGetPixelDepth(gw);
    b.kanaele = tiefe == 8 ? 1 : vier ? 4 : 3;
    pv::bridges::GWorldLock sperre(gw);
    const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
    const SInt32 zeile = PrvGetRowBytes(gw);
    for (int y = 0; y < b.hoehe; ++y) {
        const UInt8* z = basis + std::ptrdiff_t(zeile) * y;
        for (int x = 0; x < b.breite; ++x) {
            if (tiefe == 8)
                b.werte.push_back(UInt8(r->Bildpalette[z[x]].red >> 8));
            else if (vier)
                for (int c = 0; c < 4; ++c) b.werte.push_back(z[4 * x + c]);
            else
                for (int c = 1; c < 4; ++c) b.werte.push_back(z[4 * x + c]);
        }
    }
    return b;
}

// djpeg shows four-component data as red = C x K / 255 of the library's
// samples (the stored samples inverted back), and so on.
Bild Vieralsrgb(const Bild& v) {
    Bild b{v.breite, v.hoehe, 3, {}};
    for (std::size_t i = 0; i + 3 < v.werte.size(); i += 4) {
        const double k = 255 - v.werte[i + 3];
        for (int c = 0; c < 3; ++c) b.werte.push_back(UInt8((255 - v.werte[i + std::size_t(c)]) * k / 255.0 + 0.5));
    }
    return b;
}

// Largest difference of any sample; 1000 when the shapes differ.
int Abweichung(const Bild& a, const Bild& b) {
    if (a.breite != b.breite || a.hoehe != b.hoehe || a.kanaele != b.kanaele) return 1000;
    return pvtest::Abweichung(a.werte, b.werte);
}

Bytes Iccstueck(const Bytes& profil, std::size_t von, std::size_t anzahl, int nummer, int gesamt) {
    return Segment(0xE2, Text(std::string("ICC_PROFILE\0", 12)) + Bytes{UInt8(nummer), UInt8(gesamt)} +
                             Bytes(profil.begin() + std::ptrdiff_t(von), profil.begin() + std::ptrdiff_t(von + anzahl)));
}

// ---- The fixture

class JpegRead : public testing::Test {
protected:
    void SetUp() override {
        gespeichert_ = *G_origingParameterPtr;
        G_messagenormal = false;
        ordner_ = box_.Path("work");
        G_origingParameterPtr->Miscverboseconsole = 0;
        G_origingParameterPtr->Openjpegfrommemory = 0;
        G_origingParameterPtr->Openjpegunknownunit = 0;
        G_origingParameterPtr->Openexifoverwritejpeg = 0;
        G_origingParameterPtr->Openrotateuponexif = 1;
    }
    void TearDown() override {
        for (Bildrec* b : bilder_) Fensterinhaltloeschen(b);
        *G_origingParameterPtr = gespeichert_;
        G_messagenormal = true;
    }

    Bildrec* Neuesbild() {
        Bildrec* b = nullptr;
        Initbildptr(b);
        EXPECT_NE(b, nullptr);
        Initfuerneuesbild(b);
        bilder_.push_back(b);
        return b;
    }

    fs::path Schreiben(const std::string& name, const Bytes& daten) {
        const fs::path p = ordner_ / name;
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(daten.data()),
                                                 std::streamsize(daten.size()));
        return p;
    }

    struct Lauf {
        bool ok = false;
        Bildrec* bild = nullptr;
        Bytes kopfnachher;  // the first bytes of the input after the read
    };
    // Reads the bytes as the open routine hands them over (the file followed
    // by 8,192 zero bytes); the file of that name exists beside them.
    Lauf Lesen(const Bytes& daten, const std::string& name, bool vorschau = false, SInt32 maxbreite = 0,
               SInt32 maxhoehe = 0, OSType typ = FourCC("????")) {
        Lauf l;
        const fs::path p = Schreiben(name, daten);
        pvtest::Dateiblock block(daten);
        EXPECT_NE(block.block, nullptr);
        l.bild = Neuesbild();
        const FSSpec datei = pvtest::FileSandbox::Spec(p.string());
        testing::internal::CaptureStderr();
        l.ok = Jfifauspacken(l.bild, block.block, block.laenge, datei, typ, false, true, 0, 1, nullptr, vorschau,
                             maxbreite, maxhoehe);
        testing::internal::GetCapturedStderr();
        l.kopfnachher.assign(block.block, block.block + std::min<std::size_t>(daten.size(), 4));
        return l;
    }

    struct Scan {
        bool ok = false;
        SInt32 breite = 0, hoehe = 0, komponenten = 0;
        bool progressiv = false, vier = false;
        Bildrec* bild = nullptr;
    };
    Scan Pruefen(const Bytes& daten, const std::string& name = "a.jpg", OSType typ = FourCC("????"),
                 SInt32 modus = 1) {
        Scan s;
        s.bild = Neuesbild();
        testing::internal::CaptureStderr();
        s.ok = Isteseinjfif(s.bild, daten.data(), SInt32(daten.size()), Str255(name.c_str()), s.komponenten, FSSpec{},
                            s.progressiv, s.vier, true, true, true, s.bild->Farbprofilaktiv, s.bild->Farbprofilspec,
                            modus, nullptr, s.breite, s.hoehe, typ);
        testing::internal::GetCapturedStderr();
        return s;
    }

    pvtest::FileSandbox box_;
    fs::path ordner_;
    Parameterrec gespeichert_;
    std::vector<Bildrec*> bilder_;
};

// ---- Files of other writers against djpeg

struct Toolfall {
    const char* name;
    const char* werkzeug;  // "im", "cjpeg" or "lib" (YCCK, written with the library)
    std::vector<std::string> optionen;
    int kanaele;           // 1 grey, 3 colour, 4 four components
    bool progressiv;
};

class JpegReadAgainstDjpeg : public JpegRead {
protected:
    void SetUp() override {
        JpegRead::SetUp();
        if (!Vorhanden(kConvert) || !Vorhanden(kCjpeg) || !Vorhanden(kDjpeg))
            GTEST_SKIP() << "ImageMagick or the libjpeg tools are not installed";
        std::string ppm = "P6\n37 23\n255\n";
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x) ppm += {char(Probe(x, y, 0)), char(Probe(x, y, 1)), char(Probe(x, y, 2))};
        std::ofstream(ordner_ / "quelle.ppm", std::ios::binary) << ppm;
    }

    fs::path Machen(const Toolfall& f) {
        const fs::path ziel = ordner_ / (std::string(f.name) + ".jpg");
        const std::string quelle = (ordner_ / "quelle.ppm").string();
        std::vector<std::string> argv;
        if (std::string(f.werkzeug) == "im") {
            argv = {kConvert, quelle};
            argv.insert(argv.end(), f.optionen.begin(), f.optionen.end());
            argv.push_back("jpg:" + ziel.string());
            EXPECT_TRUE(Ausfuehren(argv)) << f.name;
        } else if (std::string(f.werkzeug) == "cjpeg") {
            argv = {kCjpeg};
            argv.insert(argv.end(), f.optionen.begin(), f.optionen.end());
            argv.push_back(quelle);
            EXPECT_TRUE(Ausfuehren(argv, ziel.string())) << f.name;
        } else {
            Kodierung k;
            k.eingabe = JCS_CMYK;
            k.datei = JCS_YCCK;
            Schreiben(ziel.filename().string(), Jpegmachen(k));
        }
        return ziel;
    }

    Bild Djpeg(const fs::path& jpeg, const std::vector<std::string>& optionen) {
        std::vector<std::string> argv{kDjpeg};
        argv.insert(argv.end(), optionen.begin(), optionen.end());
        argv.push_back("-pnm");
        argv.push_back(jpeg.string());
        const fs::path aus = ordner_ / "djpeg.pnm";
        EXPECT_TRUE(Ausfuehren(argv, aus.string()));
        return Pnmlesen(aus);
    }
};

const Toolfall kToolfaelle[] = {
    {"baseline", "im", {"-quality", "90"}, 3, false},
    {"progressive", "im", {"-interlace", "Plane"}, 3, true},
    {"grey", "im", {"-type", "Grayscale"}, 1, false},
    {"cmyk", "im", {"-colorspace", "CMYK"}, 4, false},
    {"ycck", "lib", {}, 4, false},
    {"cjpeg_grey", "cjpeg", {"-grayscale"}, 1, false},
    {"cjpeg_progressive", "cjpeg", {"-progressive"}, 3, true},
    {"cjpeg_baseline", "cjpeg", {"-quality", "75", "-sample", "1x1"}, 3, false},
};

TEST_F(JpegReadAgainstDjpeg, DecodesWithinOneOfDjpegFromFileAndFromMemory) {
    for (const Toolfall& f : kToolfaelle) {
        SCOPED_TRACE(f.name);
        const fs::path datei = Machen(f);
        const Bytes daten = pvtool::Lesen(datei);
        ASSERT_FALSE(daten.empty());
        Bild erwartet = Djpeg(datei, {"-dct", "float"});
        for (SInt32 ausspeicher : {0, 1}) {
            SCOPED_TRACE(ausspeicher ? "from memory" : "from the file");
            G_origingParameterPtr->Openjpegfrommemory = ausspeicher;
            const Lauf l = JpegRead::Lesen(daten, datei.filename().string());
            ASSERT_TRUE(l.ok);
            EXPECT_EQ(l.bild->Formatcode, FourCC("JPEG"));
            EXPECT_EQ(l.bild->Bildtiefe, f.kanaele == 1 ? 8 : 32);
            EXPECT_EQ(l.bild->Jpegvierkomponenten, f.kanaele == 4);
            EXPECT_EQ(l.bild->Jpegprogressiv, f.progressiv);
            EXPECT_EQ(l.bild->Formatname.str(), f.progressiv ? "JPEG (progressive)" : "JPEG");
            EXPECT_GE(l.bild->Jpegsamplingh, 1);
            EXPECT_GE(l.bild->Jpegsamplingv, 1);
            EXPECT_EQ(l.bild->Unreduziertebreite, 0);
            Bild gelesen = Auslesen(l.bild, f.kanaele == 4);
            if (f.kanaele == 4) gelesen = Vieralsrgb(gelesen);
            EXPECT_LE(Abweichung(gelesen, erwartet), 1);
        }
    }
}

// Reduced decoding: the largest of 1/8, 1/4, 1/2 that still reaches the
// target both ways, the size rounded up, the pixels as djpeg's scaled output
// with the fast transform and without fancy upsampling.
TEST_F(JpegReadAgainstDjpeg, ReducedDecodingPicksTheScaleAndRoundsUp) {
    struct Fall {
        int breite, hoehe, zielbreite, zielhoehe;
        int nenner, erwartetbreite, erwartethoehe;
    };
    const Fall faelle[] = {
        {4000, 3000, 400, 300, 8, 500, 375}, {4000, 3000, 600, 400, 4, 1000, 750},
        {37, 23, 4, 2, 8, 5, 3},             {37, 23, 6, 5, 4, 10, 6},
        {37, 23, 10, 5, 2, 19, 12},          {37, 23, 19, 5, 1, 37, 23},
        {37, 23, 4, 0, 1, 37, 23},
    };
    // One file per picture size, made once for all rows of that size.
    std::map<std::pair<int, int>, Bytes> gemacht;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::to_string(f.breite) + "x" + std::to_string(f.hoehe) + " to " +
                     std::to_string(f.zielbreite) + "x" + std::to_string(f.zielhoehe));
        const std::string groesse = std::to_string(f.breite) + "x" + std::to_string(f.hoehe);
        const fs::path datei = ordner_ / ("gross-" + groesse + ".jpg");
        Bytes& daten = gemacht[{f.breite, f.hoehe}];
        if (daten.empty()) {
            ASSERT_TRUE(
                Ausfuehren({kConvert, "-size", groesse, "gradient:red-blue", "-quality", "85", datei.string()}));
            daten = pvtool::Lesen(datei);
        }
        const Lauf l = JpegRead::Lesen(daten, "gross.jpg", true, f.zielbreite, f.zielhoehe);
        ASSERT_TRUE(l.ok);
        EXPECT_EQ(l.bild->Bildbreite, f.erwartetbreite);
        EXPECT_EQ(l.bild->Bildhoehe, f.erwartethoehe);
        EXPECT_EQ(l.bild->Unreduziertebreite, f.nenner > 1 ? f.breite : 0);
        EXPECT_EQ(l.bild->Unreduziertehoehe, f.nenner > 1 ? f.hoehe : 0);
        if (f.breite < 100) {
            const Bild erwartet =
                f.nenner > 1 ? Djpeg(datei, {"-scale", "1/" + std::to_string(f.nenner), "-dct", "fast", "-nosmooth"})
                             : Djpeg(datei, {"-dct", "float"});
            EXPECT_LE(Abweichung(Auslesen(l.bild, false), erwartet), 1);
        }
    }
}

// The decoders read large data a piece at a time, from memory and from the
// file alike: a noisy file of many pieces gives djpeg's pixels both ways,
// and cut inside the first piece, at a piece's border and just past it, and
// before its end marker, both ways give the same status (the warning of a
// premature end) and the same rows; an empty file is refused both ways.
TEST_F(JpegReadAgainstDjpeg, LargeDataReadInPiecesAlikeFromFileAndFromMemory) {
    const int w = 640, h = 480;
    std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    unsigned zufall = 12345;
    for (int i = 0; i < w * h * 3; ++i) {
        zufall = zufall * 1103515245u + 12345u;
        ppm += char((zufall >> 16) & 0xFF);
    }
    const fs::path quelle = ordner_ / "rauschen.ppm", ganz = ordner_ / "rauschen.jpg";
    std::ofstream(quelle, std::ios::binary) << ppm;
    ASSERT_TRUE(Ausfuehren({kCjpeg, "-quality", "97", "-sample", "2x1", quelle.string()}, ganz.string()));
    const Bytes daten = pvtool::Lesen(ganz);
    ASSERT_GT(daten.size(), std::size_t(5 * 65536));
    const Bild erwartet = Djpeg(ganz, {"-dct", "float"});
    const SInt32 zeilenbytes = w * 4;
    auto alsbild = [&](const std::vector<UInt8>& puffer) {
        Bild b;
        b.breite = w;
        b.hoehe = h;
        b.kanaele = 3;
        for (std::size_t i = 0; i < puffer.size(); i += 4)
            b.werte.insert(b.werte.end(), {puffer[i + 1], puffer[i + 2], puffer[i + 3]});
        return b;
    };
    struct Ergebnis {
        SInt32 status;
        std::vector<UInt8> puffer;
    };
    auto ausdatei = [&](const fs::path& datei) {
        Ergebnis e{0, std::vector<UInt8>(std::size_t(zeilenbytes) * h, 0x5A)};
        SInt32 sh = 0, sv = 0;
        e.status = PrvReadJpeg6File(datei.c_str(), reinterpret_cast<Ptr>(e.puffer.data()), zeilenbytes, false, nullptr,
                                    1, sh, sv);
        return e;
    };
    auto ausspeicher = [&](const Bytes& d) {
        Ergebnis e{0, std::vector<UInt8>(std::size_t(zeilenbytes) * h, 0x5A)};
        SInt32 sh = 0, sv = 0;
        e.status = PrvReadJpeg6Memory(d.data(), SInt32(d.size()), reinterpret_cast<Ptr>(e.puffer.data()), zeilenbytes,
                                      false, nullptr, 1, 0, 0, sh, sv);
        return e;
    };
    testing::internal::CaptureStderr();  // the library's warnings
    const Ergebnis vomganzen = ausdatei(ganz), ausdemganzen = ausspeicher(daten);
    EXPECT_EQ(vomganzen.status, 1);
    EXPECT_EQ(ausdemganzen.status, 1);
    EXPECT_EQ(Abweichung(alsbild(vomganzen.puffer), erwartet), 0);
    EXPECT_EQ(Abweichung(alsbild(ausdemganzen.puffer), erwartet), 0);
    for (std::size_t laenge : {std::size_t(3000), std::size_t(65536), std::size_t(65537), std::size_t(3 * 65536 + 17),
                               daten.size() - 2}) {
        SCOPED_TRACE("cut at " + std::to_string(laenge));
        const Bytes teil(daten.begin(), daten.begin() + std::ptrdiff_t(laenge));
        const fs::path datei = ordner_ / "geschnitten.jpg";
        std::ofstream(datei, std::ios::binary)
            .write(reinterpret_cast<const char*>(teil.data()), std::streamsize(teil.size()));
        const Ergebnis f = ausdatei(datei), m = ausspeicher(teil);
        EXPECT_EQ(f.status, 2);
        EXPECT_EQ(m.status, 2);
        EXPECT_TRUE(f.puffer == m.puffer);
    }
    {
        const fs::path leer = ordner_ / "leer.jpg";
        std::ofstream(leer, std::ios::binary).flush();
        const Ergebnis f = ausdatei(leer), m = ausspeicher(Bytes{});
        EXPECT_EQ(f.status, m.status);
        EXPECT_NE(f.status, 1);
    }
    testing::internal::GetCapturedStderr();
}

// ---- The reader's rules on data made with the library

TEST_F(JpegRead, GreyIsStoredInvertedAgainstTheInvertedPalette) {
    Kodierung k;
    k.eingabe = JCS_GRAYSCALE;
    const Lauf l = Lesen(Jpegmachen(k), "grau.jpg");
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.bild->Bildtiefe, 8);
    EXPECT_EQ(l.bild->Bildpalette[0].red, 0xFFFF);
    EXPECT_EQ(l.bild->Bildpalette[255].red, 0);
    // Black and white samples (black rows above white ones) land on indexes
    // 255 and 0.
    Kodierung sw;
    sw.breite = 16;
    sw.hoehe = 8;
    sw.eingabe = JCS_GRAYSCALE;
    sw.jfif = true;
    sw.qualitaet = 100;
    sw.probe = [](int, int y, int) { return UInt8(y < 4 ? 0 : 255); };
    const Lauf l2 = Lesen(Jpegmachen(sw), "sw.jpg");
    ASSERT_TRUE(l2.ok);
    pv::bridges::GWorldLock sperre(l2.bild->Bildgworld);
    const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(l2.bild->Bildgworld));
    const SInt32 zeile = PrvGetRowBytes(l2.bild->Bildgworld);
    EXPECT_GE(basis[0], 254);            // black
    EXPECT_LE(basis[7 * zeile + 3], 1);  // white
}

TEST_F(JpegRead, SwappedStartMarkerReadsAndIsRestoredOnFailure) {
    Bytes jpeg = Jpegmachen({});
    std::swap(jpeg[0], jpeg[1]);
    const Lauf gut = Lesen(jpeg, "vertauscht.jpg");
    EXPECT_TRUE(gut.ok);
    EXPECT_EQ(gut.bild->Bildbreite, 37);
    // Swapped, but no frame the library accepts: false, bytes as they were.
    Bytes kaputt = {0xD8, 0xFF, 0xFE, 0x00, 0x04, 'h', 'i', 0xFF, 0xD9};
    const Lauf schlecht = Lesen(kaputt, "kaputt.jpg");
    EXPECT_FALSE(schlecht.ok);
    EXPECT_EQ(schlecht.kopfnachher, (Bytes{0xD8, 0xFF, 0xFE, 0x00}));
    EXPECT_EQ(schlecht.bild->Bildgworld, nullptr);
}

TEST_F(JpegRead, JunkBeforeTheStreamIsPassedOverOnlyForJpgNames) {
    const Bytes jpeg = Jpegmachen({});
    Bytes vorn(100, 0x20);
    const Bytes daten = vorn + jpeg;
    const Lauf jpg = Lesen(daten, "muell.jpg");
    EXPECT_TRUE(jpg.ok);
    EXPECT_EQ(jpg.bild->Bildbreite, 37);
    const Lauf jpeg2 = Lesen(daten, "muell.jpeg");
    EXPECT_FALSE(jpeg2.ok);
    EXPECT_EQ(jpeg2.bild->Bildgworld, nullptr);
    // Beyond the 200 searched positions the stream is not found.
    const Lauf weit = Lesen(Bytes(300, 0x20) + jpeg, "weit.jpg");
    EXPECT_FALSE(weit.ok);
    const Lauf skp = Lesen(jpeg, "bild.skp");
    EXPECT_FALSE(skp.ok);
}

TEST_F(JpegRead, TruncatedDataKeepsTheRowsAndCountsAsRead) {
    Kodierung k;
    k.breite = 64;
    k.hoehe = 64;
    const Bytes voll = Jpegmachen(k);
    const Bytes halb(voll.begin(), voll.begin() + std::ptrdiff_t(voll.size() / 2));
    // The glue: status 2, the upper rows decoded.
    std::vector<UInt8> puffer(64 * 4 * 64, 0xAB);
    SInt32 h = 0, v = 0;
    testing::internal::CaptureStderr();
    const SInt32 status = PrvReadJpeg6Memory(halb.data(), SInt32(halb.size()), reinterpret_cast<Ptr>(puffer.data()),
                                             64 * 4, false, nullptr, 1, 0, 0, h, v);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2);
    EXPECT_EQ(puffer[0], 0);  // the colour layout's first byte of a written pixel
    EXPECT_EQ(h, 2);
    EXPECT_EQ(v, 2);
    // The reader shows what arrived.
    const Lauf l = Lesen(halb, "halb.jpg");
    EXPECT_TRUE(l.ok);
    EXPECT_EQ(l.bild->Bildbreite, 64);
    // A complete file decodes with status 1.
    SInt32 h2 = 0, v2 = 0;
    EXPECT_EQ(PrvReadJpeg6Memory(voll.data(), SInt32(voll.size()), reinterpret_cast<Ptr>(puffer.data()), 64 * 4,
                                 false, nullptr, 1, kJpegFarbmodusrgb, 0, h2, v2),
              1);
}

// A stream wider than the caller's rows fills only what the rows hold: the
// bytes after the last row stay as they were (colour and grey layouts).
TEST_F(JpegRead, RowsNarrowerThanTheStreamAreNotOverrun) {
    Kodierung k;
    k.breite = 64;
    k.hoehe = 8;
    const Bytes jpeg = Jpegmachen(k);
    for (const SInt32 modus : {0, kJpegFarbmodusrgb}) {
        std::vector<UInt8> puffer(16 * 8 + 256, 0xAB);
        SInt32 h = 0, v = 0;
        EXPECT_EQ(PrvReadJpeg6Memory(jpeg.data(), SInt32(jpeg.size()), reinterpret_cast<Ptr>(puffer.data()), 16, false,
                                     nullptr, 1, modus, 0, h, v),
                  1);
        for (std::size_t i = 16 * 8; i < puffer.size(); ++i) ASSERT_EQ(puffer[i], 0xAB) << "byte " << i;
    }
}

// Data the library refuses (a precision it cannot decode, the lossless
// process) leaves no image, whatever the marker walk said.
TEST_F(JpegRead, RefusedFramesLeaveNoImage) {
    const Bytes jpeg = Jpegmachen({});
    std::size_t sof = 0;
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            sof = i;
            break;
        }
    ASSERT_GT(sof, 0u);
    Bytes zwoelf = jpeg;
    zwoelf[sof + 4] = 12;
    Bytes verlustlos = jpeg;
    verlustlos[sof + 1] = 0xC3;
    for (const Bytes* d : {&zwoelf, &verlustlos}) {
        const Lauf l = Lesen(*d, "abgelehnt.jpg");
        EXPECT_FALSE(l.ok);
        EXPECT_EQ(l.bild->Bildgworld, nullptr);
        SInt32 w = 1, hh = 1, k = 1, r = 1;
        testing::internal::CaptureStderr();
        EXPECT_EQ(PrvGetJpegInfo(d->data(), SInt32(d->size()), w, hh, k, r), 0);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(w + hh + k + r, 0);
    }
    SInt32 hs = 0, vs = 0;
    Bytes puffer(37 * 4 * 23);
    testing::internal::CaptureStderr();
    EXPECT_EQ(PrvReadJpeg6Memory(zwoelf.data(), SInt32(zwoelf.size()), reinterpret_cast<Ptr>(puffer.data()), 37 * 4,
                                 false, nullptr, 1, 0, 0, hs, vs),
              2);
    EXPECT_EQ(PrvReadJpeg6Memory(nullptr, 0, reinterpret_cast<Ptr>(puffer.data()), 37 * 4, false, nullptr, 1, 0, 0,
                                 hs, vs),
              2);
    testing::internal::GetCapturedStderr();
}

TEST_F(JpegRead, ExifResolutionReplacesTheJfifOneWhenAsked) {
    if (!Vorhanden(kExiftool)) GTEST_SKIP() << "exiftool is not installed";
    const fs::path p = Schreiben("exif.jpg", Einfuegen(Jpegmachen({}), Jfif(1, 72, 72)));
    ASSERT_TRUE(Ausfuehren({kExiftool, "-q", "-overwrite_original", "-EXIF:XResolution=300", "-EXIF:YResolution=240",
                            "-EXIF:ResolutionUnit=inches", p.string()}));
    const Bytes daten = pvtool::Lesen(p);
    const Lauf ohne = Lesen(daten, "exif.jpg");
    ASSERT_TRUE(ohne.ok);
    EXPECT_DOUBLE_EQ(ohne.bild->Aufloesungx, 72.0);
    ASSERT_NE(ohne.bild->Exifsegment, nullptr);
    EXPECT_EQ(std::memcmp(ohne.bild->Exifsegment, "Exif\0\0", 6), 0);
    G_origingParameterPtr->Openexifoverwritejpeg = 1;
    const Lauf mit = Lesen(daten, "exif.jpg");
    ASSERT_TRUE(mit.ok);
    EXPECT_DOUBLE_EQ(mit.bild->Aufloesungx, 300.0);
    EXPECT_DOUBLE_EQ(mit.bild->Aufloesungy, 240.0);
    // Pixels per centimetre (a scanner's unit) become pixels per inch.
    ASSERT_TRUE(Ausfuehren({kExiftool, "-q", "-overwrite_original", "-EXIF:XResolution=50", "-EXIF:YResolution=40",
                            "-EXIF:ResolutionUnit=cm", p.string()}));
    const Lauf cm = Lesen(pvtool::Lesen(p), "exif.jpg");
    ASSERT_TRUE(cm.ok);
    EXPECT_DOUBLE_EQ(cm.bild->Aufloesungx, 127.0);
    EXPECT_DOUBLE_EQ(cm.bild->Aufloesungy, 101.6);
}

// ---- The marker walk

TEST_F(JpegRead, JfifDensityRules) {
    struct Fall {
        UInt8 einheit;
        unsigned x, y;
        SInt32 unbekannteeinheit;
        double erwartetx, erwartety;
        SInt32 kopfx, kopfy;  // Jpegkopflesen's limit is 2,400
    };
    const Fall faelle[] = {
        {2, 118, 59, 0, 300, 150, 300, 150},  {0, 300, 300, 1, 300, 300, 300, 300},
        {0, 300, 300, 0, 72, 72, 72, 72},     {0, 300, 200, 1, 72, 72, 72, 72},
        {1, 300, 1, 0, 300, 300, 300, 300},   {1, 6000, 6000, 0, 72, 72, 72, 72},
        {1, 3000, 3000, 0, 3000, 3000, 72, 72}, {1, 5, 5, 0, 10, 10, 10, 10},
        {1, 0xFFFF, 96, 0, 10, 96, 10, 96},
    };
    const Bytes basis = Jpegmachen({});
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::to_string(f.einheit) + ": " + std::to_string(f.x) + " x " + std::to_string(f.y));
        G_origingParameterPtr->Openjpegunknownunit = f.unbekannteeinheit;
        // Only the first APP0 counts.
        const Bytes daten = Einfuegen(basis, Jfif(f.einheit, f.x, f.y) + Jfif(1, 600, 600));
        const Scan s = Pruefen(daten);
        ASSERT_TRUE(s.ok);
        EXPECT_DOUBLE_EQ(s.bild->Aufloesungx, f.erwartetx);
        EXPECT_DOUBLE_EQ(s.bild->Aufloesungy, f.erwartety);
        SInt32 h = 0, w = 0, k = 0, hd = 0, vd = 0;
        Jpegkopflesen(daten.data(), SInt32(daten.size()), h, w, k, hd, vd);
        EXPECT_EQ(w, 37);
        EXPECT_EQ(h, 23);
        EXPECT_EQ(k, 3);
        EXPECT_EQ(hd, f.kopfx);
        EXPECT_EQ(vd, f.kopfy);
    }
}

TEST_F(JpegRead, FrameHeaderGivesSizeAndComponents) {
    Kodierung grau;
    grau.eingabe = JCS_GRAYSCALE;
    Kodierung cmyk;
    cmyk.eingabe = JCS_CMYK;
    const Scan g = Pruefen(Jpegmachen(grau));
    EXPECT_TRUE(g.ok);
    EXPECT_EQ(g.komponenten, 1);
    EXPECT_FALSE(g.progressiv);
    const Scan c = Pruefen(Jpegmachen(cmyk), "x.dat");
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.komponenten, 4);
    EXPECT_TRUE(c.vier);
    EXPECT_EQ(c.breite, 37);
    EXPECT_EQ(c.hoehe, 23);
    // Without a baseline frame and without data: nothing.
    EXPECT_FALSE(Pruefen(Bytes{}).ok);
    EXPECT_FALSE(Pruefen(Bytes{0xFF, 0xD8, 0xFF, 0xD9}).ok);
    SInt32 h = 9, w = 9, k = 9, hd = 0, vd = 0;
    Jpegkopflesen(nullptr, 0, h, w, k, hd, vd);
    EXPECT_EQ(h + w + k, 0);
    EXPECT_EQ(hd, 72);
}

// A progressive stream is recognised by its frame header whatever its name,
// type or APP0 segment (camera files have none and may be renamed); data
// without a frame header is not JPEG without a JPEG name.
TEST_F(JpegRead, ProgressiveIsRecognisedByItsFrameHeaderWhateverTheName) {
    Kodierung k;
    k.progressiv = true;
    const Bytes ohneapp0 = Jpegmachen(k);
    // The start marker and an EXIF-like segment, then the end: no frame.
    const Bytes ohnerahmen = Bytes{0xFF, 0xD8} + Segment(0xE1, Text("Exif")) + Bytes{0xFF, 0xD9};
    struct Fall {
        const char* name;
        OSType typ;
        bool app0;
        bool rahmen;
        bool ok;
    };
    const Fall faelle[] = {
        {"p.jpg", FourCC("????"), false, true, true}, {"p.JPEG", FourCC("????"), false, true, true},
        {"p.dat", FourCC("JPEG"), false, true, true}, {"p.dat", FourCC("????"), true, true, true},
        {"p.dat", FourCC("????"), false, true, true}, {"IMG_0001", FourCC("????"), false, true, true},
        {"p.dat", FourCC("????"), false, false, false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const Bytes basis = f.rahmen ? ohneapp0 : ohnerahmen;
        const Bytes daten = f.app0 ? Einfuegen(basis, Jfif(1, 72, 72)) : basis;
        const Scan s = Pruefen(daten, f.name, f.typ);
        EXPECT_EQ(s.ok, f.ok);
        if (f.ok) {
            EXPECT_TRUE(s.progressiv);
            EXPECT_EQ(s.breite, 37);
            EXPECT_EQ(s.hoehe, 23);
            EXPECT_EQ(s.komponenten, 3);
        }
    }
}

TEST_F(JpegRead, CommentSegments) {
    const Bytes basis = Jpegmachen({});
    struct Fall {
        const char* name;
        Bytes segmente;
        std::string kommentar;
    };
    const Fall faelle[] = {
        {"two paragraphs", Segment(0xFE, Text("first")) + Segment(0xFE, Text("second")), "first\rsecond"},
        {"AppleMark", Segment(0xFE, Text("AppleMark")) + Segment(0xFE, Text("AppleMark\n")), ""},
        {"writer mark two bytes short",
         Bytes{0xFF, 0xFE, 0, 26} + Text("Created by AccuSoft Corp") + Bytes{0, 0} + Segment(0xFE, Text("after")),
         "after"},
        {"five a",
         Bytes{0xFF, 0xFE, 0, 6} + Text("aaaaa") + Segment(0xFE, Text("next")), "next"},
        {"long text", Segment(0xFE, Text(std::string(40, 'x'))), std::string(40, 'x')},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const Scan s = Pruefen(Einfuegen(basis, f.segmente));
        EXPECT_TRUE(s.ok);
        EXPECT_EQ(Kommentar(s.bild), f.kommentar);
        // The browser does not take comments.
        EXPECT_EQ(Kommentar(Pruefen(Einfuegen(basis, f.segmente), "a.jpg", FourCC("????"), 4).bild), "");
    }
}

TEST_F(JpegRead, CameraTextBlockWithDate) {
    const std::string block =
        "OLYMPUS DIGITAL CAMERA\n[picture info]\nTimeDate=0\nResolution=1\n[diag info]\nHidden=1\n";
    const Scan s = Pruefen(Einfuegen(Jpegmachen({}), Segment(0xEC, Text(block))));
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(Kommentar(s.bild), "[picture info]\rDate Time Orginial: 1970:01:01 00:00:00\rResolution=1");
    // The slideshow leaves it out.
    EXPECT_EQ(Kommentar(Pruefen(Einfuegen(Jpegmachen({}), Segment(0xEC, Text(block))), "a.jpg", FourCC("????"), 2).bild),
              "");
}

TEST_F(JpegRead, IccChunksAreJoinedAndStoredAsAProfile) {
    pvtest::FileSandbox::Mkdir(box_.Support() + "/Profiles");
    const Bytes profil = Profil("Jdec Test Profile");
    const std::size_t teil = profil.size() / 2;
    // A third chunk whose stated length runs past the data is left out.
    const Bytes daten = Einfuegen(Jpegmachen({}), Iccstueck(profil, 0, teil, 1, 2) +
                                                      Iccstueck(profil, teil, profil.size() - teil, 2, 2));
    const Bytes abgeschnitten =
        Einfuegen(Jpegmachen({}), Iccstueck(profil, 0, teil, 1, 2) + Iccstueck(profil, teil, profil.size() - teil, 2, 2) +
                                      Bytes{0xFF, 0xE2, 0x40, 0x00} + Text(std::string("ICC_PROFILE\0", 12)) +
                                      Bytes{3, 3});
    for (const Bytes* d : {&daten, &abgeschnitten}) {
        // The cut chunk swallows the frame header, so that data is no JPEG
        // any more; the profile of the whole chunks before it is kept all the same.
        const Scan s = Pruefen(*d);
        EXPECT_EQ(s.ok, d == &daten);
        ASSERT_TRUE(s.bild->Farbprofilaktiv);
        char pfad[kPosixPathBufferSize];
        ASSERT_EQ(FSSpecToPOSIXPath(s.bild->Farbprofilspec, pfad), noErr);
        EXPECT_EQ(pvtool::Lesen(pfad), profil);
    }
    // Without the switch the chunks are not looked at.
    Bildrec* b = Neuesbild();
    SInt32 k = 0, w = 0, h = 0;
    bool p = false, v = false;
    EXPECT_TRUE(Isteseinjfif(b, daten.data(), SInt32(daten.size()), Str255("a.jpg"), k, FSSpec{}, p, v, true, true,
                             false, b->Farbprofilaktiv, b->Farbprofilspec, 1, nullptr, w, h, 0));
    EXPECT_FALSE(b->Farbprofilaktiv);
}

TEST_F(JpegRead, XmpPacketWithExtendedChunks) {
    const std::string paket = "<x:xmpmeta>standard</x:xmpmeta>";
    const std::string erweitert = "<rest of the packet>";
    const std::string guid(32, 'A');
    auto stueck = [&](std::size_t von, std::size_t anzahl) {
        Bytes b = Text(std::string("http://ns.adobe.com/xmp/extension/\0", 35)) + Text(guid);
        b = b + Bytes{0, 0, 0, UInt8(erweitert.size())} + Bytes{0, 0, 0, UInt8(von)};
        return Segment(0xE1, b + Text(erweitert.substr(von, anzahl)));
    };
    const Bytes segmente = Segment(0xE1, Text(std::string("http://ns.adobe.com/xap/1.0/\0", 29)) + Text(paket)) +
                           stueck(8, erweitert.size() - 8) + stueck(0, 8);
    const Scan s = Pruefen(Einfuegen(Jpegmachen({}), segmente));
    ASSERT_TRUE(s.ok);
    ASSERT_NE(s.bild->Xmphdl, nullptr);
    EXPECT_EQ(std::string(*s.bild->Xmphdl, std::size_t(GetHandleSize(s.bild->Xmphdl))), paket + erweitert);
    // A chunk whose offset passes the buffer is left out.
    Bytes falsch = Text(std::string("http://ns.adobe.com/xmp/extension/\0", 35)) + Text(guid) +
                   Bytes{0, 0, 0, 4, 0, 0, 0x10, 0} + Text("zzzz");
    const Scan f = Pruefen(Einfuegen(Jpegmachen({}), Segment(0xE1, falsch)));
    EXPECT_TRUE(f.ok);
    EXPECT_EQ(f.bild->Xmphdl, nullptr);
}

// An extended sequential frame (SOF1, which some writers use for baseline
// data) is read through the library but is not named progressive; the
// progressive frame is.
TEST_F(JpegRead, ExtendedSequentialFramesAreNotCalledProgressive) {
    Kodierung k;
    Bytes sof1 = Jpegmachen(k);
    std::size_t sof = 2;
    while (sof + 1 < sof1.size() && !(sof1[sof] == 0xFF && sof1[sof + 1] == 0xC0)) ++sof;
    ASSERT_LT(sof + 1, sof1.size());
    sof1[sof + 1] = 0xC1;
    k.progressiv = true;
    const Bytes sof2 = Jpegmachen(k);
    struct Fall {
        const char* name;
        const Bytes& daten;
        bool progressiv;
    };
    const Fall faelle[] = {{"sof1.jpg", sof1, false}, {"sof2.jpg", sof2, true}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const Scan s = Pruefen(f.daten, f.name);
        EXPECT_TRUE(s.ok);
        EXPECT_EQ(s.progressiv, f.progressiv);
        EXPECT_EQ(s.breite, 37);
        const Lauf l = Lesen(f.daten, f.name);
        ASSERT_TRUE(l.ok);
        EXPECT_EQ(l.bild->Formatname.str().find("progressive") != std::string::npos, f.progressiv);
        EXPECT_EQ(l.bild->Bildbreite, 37);
    }
}

// Fill bytes (0xFF) may stand before any marker: exiftool, ImageMagick and
// djpeg pass over them, and so must the walk, or the segments after them
// (density, comment, EXIF, profile) are lost and a file without a JPEG name
// is refused.
TEST_F(JpegRead, FillBytesBeforeMarkersArePassedOver) {
    if (!Vorhanden(kConvert) || !Vorhanden(kExiftool)) GTEST_SKIP() << "ImageMagick or exiftool is not installed";
    const fs::path quelle = ordner_ / "fill.jpg";
    ASSERT_TRUE(Ausfuehren({kConvert, "-size", "40x30", "gradient:red-blue", "-density", "300", "-units",
                            "PixelsPerInch", "-set", "comment", "hello", quelle.string()}));
    ASSERT_TRUE(Ausfuehren({kExiftool, "-q", "-overwrite_original", "-Artist=Someone",
                            "-ICC_Profile<=/usr/share/color/icc/ghostscript/a98.icc", quelle.string()}));
    const Bytes echt = pvtool::Lesen(quelle);
    // The same segments, each marker after SOI preceded by one or three fill bytes.
    Bytes gefuellt(echt.begin(), echt.begin() + 2);
    for (std::size_t p = 2, n = 0; p + 4 <= echt.size(); ++n) {
        const std::size_t fuellung = n % 2 ? 3 : 1;
        gefuellt.insert(gefuellt.end(), fuellung, 0xFF);
        const bool sos = echt[p + 1] == 0xDA;
        const std::size_t ende = sos ? echt.size() : p + 2 + ((std::size_t(echt[p + 2]) << 8) | echt[p + 3]);
        gefuellt.insert(gefuellt.end(), echt.begin() + std::ptrdiff_t(p), echt.begin() + std::ptrdiff_t(ende));
        if (sos) break;
        p = ende;
    }
    const fs::path ziel = Schreiben("filled.dat", gefuellt);
    // The judge: exiftool finds the EXIF behind the fill bytes.
    std::string artist;
    ASSERT_TRUE(Ausfuehren({kExiftool, "-s3", "-Artist", ziel.string()}, &artist));
    EXPECT_EQ(artist, "Someone\n");
    for (const std::string name : {"a.jpg", "a.dat"}) {
        SCOPED_TRACE(name);
        const Scan s = Pruefen(gefuellt, name);
        EXPECT_TRUE(s.ok);
        EXPECT_FALSE(s.progressiv);
        EXPECT_EQ(s.breite, 40);
        EXPECT_EQ(s.hoehe, 30);
        EXPECT_EQ(s.komponenten, 3);
        EXPECT_EQ(s.bild->Aufloesungx, 300.0);
        EXPECT_EQ(Kommentar(s.bild), "hello");
        EXPECT_TRUE(s.bild->Farbprofilaktiv);
        ASSERT_NE(s.bild->Exifsegment, nullptr);
        EXPECT_EQ(std::memcmp(s.bild->Exifsegment, "Exif", 4), 0);
        SInt32 h = 0, w = 0, k = 0, hd = 0, vd = 0;
        Jpegkopflesen(gefuellt.data(), SInt32(gefuellt.size()), h, w, k, hd, vd);
        EXPECT_EQ(w, 40);
        EXPECT_EQ(h, 30);
        EXPECT_EQ(hd, 300);
    }
}

// Hostile lengths end the walk without reading past the data.
TEST_F(JpegRead, MalformedSegmentsEndTheWalk) {
    const std::vector<Bytes> faelle = {
        {0xFF, 0xD8, 0xFF},
        {0xFF, 0xD8, 0xFF, 0xC0, 0x00},
        {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08},
        {0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xFF, 'E', 'x', 'i', 'f', 0, 0},
        {0xFF, 0xD8, 0xFF, 0xFE, 0x00, 0x00, 0xFF, 0xFE, 0x00, 0x01},
        {0xFF, 0xD8, 0xFF, 0xE2, 0x00, 0x20, 'I', 'C', 'C', '_'},
        {0xFF, 0xD8, 0xFF, 0xED, 0x00, 0x20, 'P', 'h', 'o', 't', 'o', 's', 'h', 'o', 'p'},
        {0xFF, 0xD8, 0xFF, 0xEC, 0x00, 0x30, 'O', 'L', 'Y', 'M', 'P', 'U', 'S'},
    };
    for (const Bytes& f : faelle) {
        // Exactly the bytes, on the heap, so that a read past them shows.
        const Scan s = Pruefen(f, "m.dat");
        EXPECT_FALSE(s.ok);
        SInt32 h = 0, w = 0, k = 0, hd = 0, vd = 0;
        Jpegkopflesen(f.data(), SInt32(f.size()), h, w, k, hd, vd);
    }
}

// ---- The glue's other entries

TEST(JpegGlue, RowConverters) {
    const UInt16 zwoelf[] = {0x0FF0, 0x0800, 0x0010, 0x0100};
    const UInt16 acht[] = {0x12AB, 0x0001, 0x00FF, 0x0080};
    const UInt8 bytes[] = {10, 20, 30, 40, 50, 60, 70, 80};
    UInt8 aus[16];
    struct Fall {
        const char* name;
        int art;  // 0 Row16, 1 Row16Shifted (4), 2 Row8
        SInt32 pixel, maxpixel, komponenten, modus;
        Bytes erwartet;
    };
    const Fall faelle[] = {
        {"16 colour", 0, 1, 4, 3, 3, {0, 0xAB, 0x01, 0xFF}},
        {"16 grey", 0, 4, 4, 1, 1, {0xAB, 0x01, 0xFF, 0x80}},
        {"16 four", 0, 1, 4, 4, 4, {0x54, 0xFE, 0x00, 0x7F}},
        {"shifted colour", 1, 1, 4, 3, 3, {0, 0xFF, 0x80, 0x01}},
        {"shifted four", 1, 1, 4, 4, 4, {0x00, 0x7F, 0xFE, 0xEF}},
        {"8 colour", 2, 2, 4, 3, 3, {0, 10, 20, 30, 0, 40, 50, 60}},
        {"8 by components", 2, 2, 4, 4, 0, {245, 235, 225, 215, 205, 195, 185, 175}},
        {"8 grey cut at the buffer", 2, 8, 3, 1, 1, {10, 20, 30, 0xEE}},
        {"8 grey from colour rows", 2, 2, 4, 3, 1, {10, 40}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        std::memset(aus, 0xEE, sizeof aus);
        if (f.art == 0) PrvConvertJpegRow16(acht, aus, f.pixel, f.maxpixel, f.komponenten, f.modus);
        if (f.art == 1) PrvConvertJpegRow16Shifted(zwoelf, aus, f.pixel, f.maxpixel, f.komponenten, f.modus, 4);
        if (f.art == 2) PrvConvertJpegRow8(bytes, aus, f.pixel, f.maxpixel, f.komponenten, f.modus);
        EXPECT_EQ(Bytes(aus, aus + f.erwartet.size()), f.erwartet);
    }
}

TEST(JpegGlue, HeaderInformationFromMemoryAndFile) {
    pvtest::FileSandbox box;
    Kodierung k;
    k.breite = 50;
    k.hoehe = 7;
    k.eingabe = JCS_CMYK;
    const Bytes jpeg = Jpegmachen(k);
    SInt32 w = 0, h = 0, c = 0, r = 5;
    EXPECT_EQ(PrvGetJpegInfo(jpeg.data(), SInt32(jpeg.size()), w, h, c, r), 1);
    EXPECT_EQ(w, 50);
    EXPECT_EQ(h, 7);
    EXPECT_EQ(c, 4);
    EXPECT_EQ(r, 0);
    const std::string pfad = box.Path("work/k.jpg");
    pvtest::FileSandbox::Write(pfad, std::string(jpeg.begin(), jpeg.end()));
    w = h = c = 0;
    EXPECT_EQ(PrvGetJpegFileInfo(pfad.c_str(), w, h, c, r), 1);
    EXPECT_EQ(w * 100 + h * 10 + c, 50 * 100 + 70 + 4);
    EXPECT_EQ(PrvGetJpegFileInfo(box.Path("work/fehlt.jpg").c_str(), w, h, c, r), 0);
    EXPECT_EQ(w + h + c, 0);
    SInt32 hs = 0, vs = 0;
    EXPECT_EQ(PrvReadJpeg6File(box.Path("work/fehlt.jpg").c_str(), nullptr, 0, false, nullptr, 1, hs, vs), 0);
    std::vector<UInt8> puffer(50 * 4 * 7);
    EXPECT_EQ(Prv_read_jpeg6_file(pfad.c_str(), reinterpret_cast<Ptr>(puffer.data()), 50 * 4, false, nullptr, 1, hs, vs),
              1);
}

TEST(JpegGlue, LibraryVersionTexts) {
    Str255 version, copyright;
    PrvJpegLibraryVersion(version, copyright);
    EXPECT_FALSE(version.empty());
    EXPECT_NE(copyright.str().find("Copyright"), std::string::npos);
}

TEST(JpegGlue, FileMapping) {
    pvtest::FileSandbox box;
    const std::string pfad = box.Path("work/m.bin");
    pvtest::FileSandbox::Write(pfad, "mapped bytes");
    void* adresse = nullptr;
    SInt32 laenge = 0;
    ASSERT_EQ(PrvMmapFile(pfad.c_str(), adresse, laenge), 0);
    ASSERT_NE(adresse, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(adresse), std::size_t(laenge)), "mapped bytes");
    EXPECT_EQ(PrvMunmapFile(adresse, laenge), 0);
    EXPECT_EQ(adresse, nullptr);
    EXPECT_EQ(PrvMmapFile(box.Path("work/fehlt").c_str(), adresse, laenge), ENOENT);
    EXPECT_EQ(adresse, nullptr);
    EXPECT_EQ(laenge, 0);
}

// ---- Through the open routine

TEST_F(JpegRead, OpenRoutineReadsAJpgFile) {
    const fs::path p = Schreiben("offen.jpg", Einfuegen(Jpegmachen({}), Jfif(1, 150, 150)));
    Bildrec* bild = nullptr;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool ok = Bildladen(1, bild, true, pvtest::FileSandbox::Spec(p.string()), false, 1, false, false, 0, 0, false,
                              nullptr, nullptr);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ok);
    ASSERT_NE(bild, nullptr);
    bilder_.push_back(bild);
    EXPECT_EQ(bild->Formatcode, FourCC("JPEG"));
    EXPECT_EQ(bild->Bildbreite, 37);
    EXPECT_EQ(bild->Bildhoehe, 23);
    EXPECT_EQ(bild->Bildtiefe, 32);
    EXPECT_DOUBLE_EQ(bild->Aufloesungx, 150.0);
    EXPECT_TRUE(bild->Jpegunveraendert);
}

// ---- The open routine's copy of a large file

// Noise that keeps the scan data of a 1,800 x 1,400 picture above 2 MiB.
UInt8 Rauschen(int x, int y, int c) { return UInt8((UInt32(x * 2654435761u) ^ UInt32(y * 40503u + c * 977u)) >> 13); }

// The pixel bytes of a read image, row by row.
Bytes Pixelbytes(const Bildrec* b) {
    Bytes v;
    if (!b || !b->Bildgworld) return v;
    const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(b->Bildgworld));
    const SInt32 zeile = PrvGetRowBytes(b->Bildgworld);
    for (SInt32 y = 0; y < b->Bildhoehe; ++y)
        v.insert(v.end(), basis + std::ptrdiff_t(zeile) * y, basis + std::ptrdiff_t(zeile) * y + b->Bildbreite * 4);
    return v;
}

// The reader may hand the scan data of the open routine's copy back to the
// system while it decodes, from memory or from the file: a good file gives
// the pixels of a read that keeps the copy, and the copy's scan data is then
// given back; a file that fails after most of its data was read (a bogus
// Huffman table before its last scan) leaves the copy byte for byte as it was,
// for the next reader tried; a copy that is not the file's own bytes is left
// alone.
TEST_F(JpegRead, LargeFileCopyIsGivenBackAndWholeAgainForTheNextReader) {
    Kodierung k;
    k.breite = 1800;
    k.hoehe = 1400;
    k.qualitaet = 100;
    k.probe = Rauschen;
    const Bytes gut = Jpegmachen(k);
    k.progressiv = true;
    Bytes schlecht = Jpegmachen(k);
    // The last Huffman table of the progressive stream: its counts sum to
    // more than 256.
    std::size_t dht = 0;
    for (std::size_t i = 2; i + 20 < schlecht.size(); ++i)
        if (schlecht[i] == 0xFF && schlecht[i + 1] == 0xC4) dht = i;
    ASSERT_GT(dht, std::size_t(5) << 18) << "the last table comes after 1.25 MiB of data";
    for (std::size_t i = dht + 5; i < dht + 21; ++i) schlecht[i] = 0xFF;
    ASSERT_GT(gut.size(), std::size_t(2) << 20);

    auto lesen = [&](const Bytes& daten, const Bytes& dateiinhalt, const std::string& name, bool dateidaten,
                     Bytes& nachher) {
        const fs::path p = Schreiben(name, dateiinhalt);
        pvtest::Dateiblock block(daten);
        Bildrec* bild = Neuesbild();
        testing::internal::CaptureStderr();
        const bool ok = Jfifauspacken(bild, block.block, block.laenge, pvtest::FileSandbox::Spec(p.string()),
                                      FourCC("????"), false, true, 0, 1, nullptr, false, 0, 0, dateidaten);
        testing::internal::GetCapturedStderr();
        nachher.assign(block.block, block.block + daten.size());
        return ok ? bild : nullptr;
    };
    for (SInt32 ausspeicher : {0, 1}) {
        SCOPED_TRACE(ausspeicher ? "decoded from memory" : "decoded from the file");
        G_origingParameterPtr->Openjpegfrommemory = ausspeicher;
        Bytes nachher;
        const Bildrec* bezug = lesen(gut, gut, "bezug.jpg", false, nachher);
        ASSERT_NE(bezug, nullptr);
        EXPECT_TRUE(nachher == gut);
        const Bildrec* bild = lesen(gut, gut, "gut.jpg", true, nachher);
        ASSERT_NE(bild, nullptr);
        EXPECT_TRUE(Pixelbytes(bild) == Pixelbytes(bezug));
        // Most of the scan data reads as zero: those pages went back.
        std::size_t gleich = 0;
        for (std::size_t i = gut.size() / 4; i < gut.size() * 3 / 4; ++i) gleich += nachher[i] == gut[i];
        EXPECT_LT(gleich, gut.size() / 4);

        EXPECT_EQ(lesen(schlecht, schlecht, "schlecht.jpg", true, nachher), nullptr);
        EXPECT_TRUE(nachher == schlecht);

        // The copy differs from the file in one byte before the scan: the
        // copy is not touched.
        Bytes anders = gut;
        anders[20] ^= 1;
        ASSERT_NE(lesen(gut, anders, "anders.jpg", true, nachher), nullptr);
        EXPECT_TRUE(nachher == gut);
    }
}

}  // namespace
