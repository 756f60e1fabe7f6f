// Windows icons, cursors, favicons and animated cursors: icons made by
// ImageMagick decode as ImageMagick decodes them; the entry is chosen by
// the page counter or as the best one; foreign and damaged data are refused
// or read without reading past the data; written icons decode alike in
// netpbm's winicontopam and in our reader; animated cursors give a frame
// list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/raster2/IconWriters.h"
#include "formats/raster2/Raster2Readers.h"
#include "prefs/Parameterrec.h"
#include "reader_messages.h"
#include "records/FilmFrameRecords.h"
#include "support/temp_dir.h"
#include "../foundation/file_sandbox.h"
#include "support/writer_fixture.h"
#include "unix_formats_support.h"

namespace {

using pvunix::Bytes;
using pvunix::Gelesen;
namespace fs = std::filesystem;

pvunix::Leser Icoleser(const std::string& name, SInt32 modus = 1, Seitenanforderung* seite = nullptr,
                       bool bestes = false) {
    return [=](Bildrec* b, Ptr p, SInt32 l) { return Icoauspacken(b, p, l, Str255(name), modus, nullptr, bestes, seite); };
}

class IconFiles : public ::testing::Test {
protected:
    void SetUp() override {
        if (!pvunix::Werkzeugeda({pvtool::kConvert})) GTEST_SKIP() << "ImageMagick is not installed";
        gesichert_ = *G_origingParameterPtr;
    }
    void TearDown() override { *G_origingParameterPtr = gesichert_; }
    fs::path Machen(const std::string& name, std::vector<std::string> argumente) {
        const fs::path datei = ordner_ / name;
        argumente.insert(argumente.begin(), pvtool::kConvert);
        argumente.push_back(datei.string());
        EXPECT_TRUE(pvtool::Ausfuehren(argumente)) << name;
        return datei;
    }
    pvtest::TempDir ordner_;
    Parameterrec gesichert_;
};

TEST_F(IconFiles, ImageMagickIconsDecodeLikeImageMagick) {
    struct Fall {
        const char* name;
        std::vector<std::string> argumente;
        SInt16 tiefe;
        bool alpha;
    };
    const Fall faelle[] = {
        {"p16.ico", {"rose:", "-resize", "16x16!", "-colors", "16", "-type", "palette"}, 4, false},
        {"p256.ico", {"rose:", "-resize", "32x32!", "-colors", "200", "-type", "palette"}, 8, false},
        {"mono.ico", {"rose:", "-resize", "32x32!", "-monochrome"}, 32, false},
        {"rgba48.ico", {"rose:", "-resize", "48x48!", "-alpha", "set", "-channel", "A", "-fx", "i<5?0:(j>9?1:0.4)",
                        "+channel"}, 32, true},
        {"rgba20.ico", {"rose:", "-resize", "20x20!", "-alpha", "set", "-channel", "A", "-fx", "i<5?0:1", "+channel"},
         32, true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const fs::path datei = Machen(f.name, f.argumente);
        Gelesen g(pvtool::Lesen(datei), Icoleser(f.name));
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Formatcode, FourCC("ICO "));
        const pvtest::Rgbabild im = pvtest::ImageMagickRgba(datei, ordner_.Path());
        EXPECT_EQ(pvtest::Abweichung(g.Bild(), im, f.alpha), 0);
        EXPECT_EQ(g.bild->Bildtiefe, f.tiefe);
        if (f.alpha) EXPECT_NE(g.bild->Alphagworld, nullptr);
    }
}

// An icon file of the entries of single-entry icons, in their order.
Bytes Icondatei(const std::vector<Bytes>& icons) {
    Bytes d = {0, 0, 1, 0, UInt8(icons.size()), 0};
    UInt32 offset = UInt32(6 + 16 * icons.size());
    Bytes daten;
    for (const Bytes& i : icons) {
        Bytes eintrag(i.begin() + 6, i.begin() + 22);
        const UInt32 groesse = UInt32(i.size() - 22);
        for (int k = 0; k < 4; ++k) eintrag[8 + k] = UInt8(groesse >> (8 * k)), eintrag[12 + k] = UInt8(offset >> (8 * k));
        d.insert(d.end(), eintrag.begin(), eintrag.end());
        daten.insert(daten.end(), i.begin() + 22, i.end());
        offset += groesse;
    }
    d.insert(d.end(), daten.begin(), daten.end());
    return d;
}

// An icon of a test image written by our writer, as bytes.
Bytes Testicon(const fs::path& ordner, SInt32 seite, SInt16 tiefe) {
    Bildrec* b = pvtest::Testbild(seite, seite, tiefe, [&](SInt32 x, SInt32 y) {
        return tiefe == 32 ? UInt32(x * 9 + y) << 8 : UInt32(x + y) % (1u << tiefe);
    });
    const fs::path datei = ordner / ("t" + std::to_string(seite) + "-" + std::to_string(tiefe) + ".ico");
    EXPECT_TRUE(Icoeinpacken(b, b->Bildgworld, seite, seite, pvtest::FileSandbox::Spec(datei.string()), nullptr, 0, 1,
                             nullptr));
    Fensterinhaltloeschen(b);
    return pvtool::Lesen(datei);
}

// With several entries the page counter hands them out one after another
// in the batch; "open ico best by default" takes the direct-colour entry.
TEST_F(IconFiles, EntriesComeByPageOrAsTheBestOne) {
    const Bytes daten = Icondatei({Testicon(ordner_.Path(), 32, 4), Testicon(ordner_.Path(), 32, 8),
                                   Testicon(ordner_.Path(), 16, 32)});
    Seitenanforderung seite{};
    for (SInt32 i = 0; i < 3; ++i) {
        Gelesen g(daten, Icoleser("drei.ico", 1, &seite));
        ASSERT_TRUE(g.ok) << i;
        EXPECT_EQ(g.bild->Seitenindex, i);
        EXPECT_EQ(g.bild->Seitenanzahl, 3);
        const SInt16 tiefen[] = {4, 8, 32};
        EXPECT_EQ(g.bild->Bildtiefe, tiefen[i]);
    }
    G_origingParameterPtr->Openicobestbydefault = 1;
    Gelesen g(daten, Icoleser("drei.ico", 0));
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Seitenindex, 2);
    EXPECT_EQ(g.bild->Bildtiefe, 32);
    EXPECT_EQ(g.bild->Bildbreite, 16);
}

// Foreign names and damaged directories: refused, or read without reading
// past the data; PNG entries are read.
TEST_F(IconFiles, ForeignAndDamagedDataAreRefusedOrReadSafely) {
    const Bytes gut = pvtool::Lesen(Machen("gut.ico", {"rose:", "-resize", "16x16!", "-colors", "16", "-type", "palette"}));
    EXPECT_FALSE(Gelesen(gut, Icoleser("gut.bmp")).ok);
    EXPECT_TRUE(Gelesen(gut, Icoleser("GUT.Ico")).ok);
    // A PNG entry (ImageMagick stores 256 x 256 pictures so) is read as PNG.
    const fs::path pngdatei = Machen("png.ico", {"rose:", "-resize", "256x256!"});
    Gelesen png(pvtool::Lesen(pngdatei), Icoleser("png.ico"));
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.bild->Formatcode, FourCC("ICO "));
    EXPECT_EQ(pvtest::Abweichung(png.Bild(), pvtest::ImageMagickRgba(pngdatei, ordner_.Path()), false), 0);

    Bytes viele = gut;
    viele[4] = 0xFF, viele[5] = 0x7F;  // far more entries than the data holds
    Seitenanforderung seite{};
    seite.aktiv = true, seite.seite = 30000;
    Gelesen v(viele, Icoleser("viele.ico", 0, &seite));
    Bytes weg = gut;
    weg[18] = 0xFF, weg[19] = 0xFF, weg[20] = 0xFF;  // entry data far beyond the end
    EXPECT_FALSE(Gelesen(weg, Icoleser("weg.ico")).ok);
    Bytes kurz(gut.begin(), gut.begin() + 120);  // the pixels end early: they stay 0
    Gelesen k(kurz, Icoleser("kurz.ico"));
    EXPECT_TRUE(k.ok);
}

// netpbm's pamtowinicon stores the number of colours the picture uses (1,
// 3, 12) in the directory entry, not the palette's size: the header's bit
// count gives the palette, and the icons read as winicontopam reads them.
TEST_F(IconFiles, IconsThatCountTheirColoursAreRead) {
    if (!pvunix::Werkzeugeda({"/usr/bin/pamtowinicon", "/usr/bin/winicontopam"})) GTEST_SKIP() << "netpbm is not installed";
    for (const int farben : {1, 3, 12, 200}) {
        SCOPED_TRACE(farben);
        const std::string name = "farben" + std::to_string(farben);
        const fs::path ppm = Machen(name + ".ppm", {"rose:", "-resize", "20x16!", "-colors", std::to_string(farben),
                                                   "-depth", "8"});
        const fs::path ico = ordner_.Path() / (name + ".ico");
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/pamtowinicon", ppm.string()}, ico.string()));
        Gelesen g(pvtool::Lesen(ico), Icoleser(name + ".ico"));
        ASSERT_TRUE(g.ok);
        const pvtest::Rgbabild netpbm = pvunix::Netpbm({"/usr/bin/winicontopam"}, ico, ordner_.Path());
        EXPECT_EQ(pvtest::Abweichung(g.Bild(), netpbm, false), 0);
    }
}

// ---- The writers

class IconWriter : public pvtest::WriterTest {
protected:
    void SetUp() override {
        if (!pvunix::Werkzeugeda({pvtool::kConvert, "/usr/bin/winicontopam"})) GTEST_SKIP() << "netpbm is not installed";
        WriterTest::SetUp();
    }
    pvtest::Rgbabild Winicon(const std::string& name) {
        return pvunix::Netpbm({"/usr/bin/winicontopam"}, Pfad(name), box_.Path("work"));
    }
};

UInt32 Icowert(int tiefe, SInt32 x, SInt32 y) {
    if (tiefe == 16) return UInt32((x * 3 + y) & 31) << 10 | UInt32((y * 5) & 31) << 5 | UInt32((x * 7) & 31);
    if (tiefe == 32) return UInt32((x * 40 + y) & 255) << 16 | UInt32((y * 60) & 255) << 8 | UInt32((x * y * 13 + 5) & 255);
    return UInt32(x * 7 + y * 3) % (1u << tiefe);
}

// Icons of every depth written and decoded by winicontopam and by our
// reader give the image's pixels; 16-bit images become 32-bit entries;
// alpha and a 30 x 30 image's transparent padding come through.
TEST_F(IconWriter, WrittenIconsDecodeAlikeInWinicontopamAndOurReader) {
    struct Fall {
        SInt16 tiefe;
        bool alpha;
        SInt32 seite;
    };
    const Fall faelle[] = {{1, false, 32}, {4, false, 16}, {8, false, 48}, {16, false, 24},
                           {32, false, 32}, {32, true, 32}, {8, false, 30}, {32, true, 30}};
    for (const Fall& f : faelle) {
        const std::string name = std::to_string(f.tiefe) + (f.alpha ? "a" : "") + "-" + std::to_string(f.seite) + ".ico";
        SCOPED_TRACE(name);
        Bildrec* b = Behalten(pvtest::Testbild(f.seite, f.seite, f.tiefe, [&](SInt32 x, SInt32 y) {
            return Icowert(f.tiefe, x, y);
        }, false, f.alpha));
        if (f.alpha)
            pvtest::Pixelfuellen(b->Alphagworld, f.seite, f.seite, [](SInt32 x, SInt32 y) { return UInt32(x < 4 ? 255 : (y * 17) & 255); });
        // The expected picture: the image's colours, the alpha channel's
        // opacity, padding transparent.
        std::vector<UInt8> soll = pvtest::Erwartetrgba(b, f.tiefe, f.seite, f.seite, [&](SInt32 x, SInt32 y) {
            return Icowert(f.tiefe, x, y);
        }, false);
        if (f.alpha)
            for (SInt32 y = 0; y < f.seite; ++y)
                for (SInt32 x = 0; x < f.seite; ++x) soll[std::size_t(4 * (y * f.seite + x) + 3)] = UInt8(255 - (x < 4 ? 255 : (y * 17) & 255));
        const SInt32 voll = (f.seite + 7) / 8 * 8;
        pvtest::Rgbabild erwartet{voll, voll, std::vector<UInt8>(std::size_t(voll * voll * 4), 0)};
        for (SInt32 y = 0; y < f.seite; ++y)
            std::memcpy(&erwartet.rgba[std::size_t(4 * y * voll)], &soll[std::size_t(4 * y * f.seite)], std::size_t(4 * f.seite));
        pvtest::Messages meldungen;
        ASSERT_TRUE(Icoeinpacken(b, b->Bildgworld, f.seite, f.seite, Spec(name), b->Alphagworld, 0, 1, nullptr));
        const Bytes datei = pvtool::Lesen(Pfad(name));
        ASSERT_GT(datei.size(), 62u);
        EXPECT_EQ(datei[6], voll);
        const UInt32 bits = datei[22 + 14];
        EXPECT_EQ(bits, f.tiefe <= 8 ? UInt32(f.tiefe) : (f.alpha ? 32u : 24u));
        // Colours of transparent pixels do not count where the alpha is 0.
        auto ohnefarbe = [](pvtest::Rgbabild p) {
            for (std::size_t i = 0; i < p.rgba.size(); i += 4)
                if (p.rgba[i + 3] == 0) p.rgba[i] = p.rgba[i + 1] = p.rgba[i + 2] = 0;
            return p;
        };
        EXPECT_EQ(pvtest::Abweichung(ohnefarbe(Winicon(name)), ohnefarbe(erwartet)), 0);
        Gelesen g(datei, Icoleser(name));
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(pvtest::Abweichung(ohnefarbe(pvunix::Mitalpha(g.bild)), ohnefarbe(erwartet)), 0);
    }
}

TEST_F(IconWriter, ImagesAbove256PixelsAreRefusedWithAMessage) {
    Bildrec* b = Behalten(pvtest::Testbild(300, 200, 8, [](SInt32 x, SInt32) { return UInt32(x & 255); }));
    for (SInt16 art : {0, 1}) {
        pvtest::Messages meldungen;
        const std::string name = art == 0 ? "gross.ico" : "gross.cur";
        EXPECT_FALSE(Icoeinpacken(b, b->Bildgworld, 300, 200, Spec(name), nullptr, art, 1, nullptr));
        EXPECT_FALSE(fs::exists(Pfad(name)));
        EXPECT_NE(meldungen.Text().find(pvtest::Message(art == 0 ? 54 : 137, name)), std::string::npos);
    }
    // A cursor is written with type 2 and read back as one.
    Bildrec* c = Behalten(pvtest::Testbild(32, 32, 4, [](SInt32 x, SInt32 y) { return UInt32((x + y) & 15); }));
    ASSERT_TRUE(Icoeinpacken(c, c->Bildgworld, 32, 32, Spec("zeiger.cur"), nullptr, 1, 1, nullptr));
    Gelesen g(pvtool::Lesen(Pfad("zeiger.cur")), Icoleser("zeiger.cur"));
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Formatcode, FourCC("CUR "));
}

// A favicon of a 16-bit 40 x 20 image: a 32-bit 16 x 16 entry with the
// picture centred (16 x 8) and transparent above and below.
TEST_F(IconWriter, FaviconsOfSixteenBitImagesAre32BitEntries) {
    Bildrec* b = Behalten(pvtest::Testbild(40, 20, 16, [](SInt32, SInt32) { return UInt32(31) << 10; }));
    ASSERT_TRUE(Faviconeinpacken(b, b->Bildgworld, 40, 20, Spec("fav.ico"), nullptr, 1, nullptr));
    const Bytes datei = pvtool::Lesen(Pfad("fav.ico"));
    ASSERT_GT(datei.size(), 62u);
    EXPECT_EQ(datei[22 + 14], 32);
    const pvtest::Rgbabild w = Winicon("fav.ico");
    ASSERT_EQ(w.breite, 16);
    ASSERT_EQ(w.rgba.size(), 16u * 16 * 4);
    auto pixel = [&](int x, int y) { return &w.rgba[std::size_t(4 * (y * 16 + x))]; };
    EXPECT_EQ(pixel(8, 1)[3], 0);
    EXPECT_EQ(pixel(8, 14)[3], 0);
    EXPECT_EQ(pixel(8, 8)[3], 255);
    EXPECT_EQ(pixel(8, 8)[0], 255);
    EXPECT_EQ(pixel(8, 8)[2], 0);
}

// ---- Animated cursors

Bytes Kette(const char* tag, const Bytes& inhalt) {
    Bytes b(tag, tag + 4);
    const UInt32 n = UInt32(inhalt.size());
    for (int i = 0; i < 4; ++i) b.push_back(UInt8(n >> (8 * i)));
    b.insert(b.end(), inhalt.begin(), inhalt.end());
    if (n & 1) b.push_back(0);
    return b;
}

TEST_F(IconFiles, AnimatedCursorsGiveOneFramePerIconUpToTheHeaderCount) {
    Bytes frames = {'f', 'r', 'a', 'm'};
    for (int i = 0; i < 10; ++i) {
        const Bytes k = Kette("icon", Testicon(ordner_.Path(), 16 + 8 * (i % 2), i % 2 ? 4 : 8));
        frames.insert(frames.end(), k.begin(), k.end());
    }
    Bytes anih(36, 0);
    anih[0] = 36, anih[4] = 8, anih[8] = 8, anih[28] = 6;
    Bytes acon = {'A', 'C', 'O', 'N'};
    for (const Bytes& k : {Kette("anih", anih), Kette("rate", Bytes(40, 1)), Kette("LIST", frames)})
        acon.insert(acon.end(), k.begin(), k.end());
    const Bytes datei = Kette("RIFF", acon);
    auto leser = [](const char* name) {
        return [=](Bildrec* b, Ptr p, SInt32 l) { return Aniauspacken(b, p, l, Str255(name), 0, nullptr, nullptr); };
    };
    EXPECT_FALSE(Gelesen(datei, leser("cursor.ico")).ok);
    Gelesen g(datei, leser("cursor.ani"));
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Filmframeanzahl, 8);
    EXPECT_EQ(g.bild->Filmtyp, FourCC("GIFf"));
    EXPECT_EQ(g.bild->Formatcode, FourCC(".ani"));
    ASSERT_NE(g.bild->Filmframes, nullptr);
    const auto* f = reinterpret_cast<const Filmframeeintrag*>(*g.bild->Filmframes);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(f[i].Frameverzoegerung, 100) << i;  // 6/60 s
        ASSERT_NE(f[i].Framegworld, nullptr);
        EXPECT_EQ(f[i].Framerect.right, 16 + 8 * (i % 2));
        EXPECT_EQ(f[i].Frametiefe, i % 2 ? 4 : 8);
    }
    // The picture shown is frame 0.
    EXPECT_EQ(g.bild->Bildbreite, 16);
}

}  // namespace
