// Pictures found inside other files and the chart and texture readers: KAP
// charts as GDAL reads them (damaged index entries leave their rows
// cleared), BLP textures (DXT blocks, palettes stored blue first, bounded
// mipmaps and JPEG headers), WBZ archives refused, MHT parts and Paint.NET
// thumbnails decoded, and pictures found by signature in documents, all
// read without touching the caller's buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "codecs/DxtCodec.h"
#include "formats/raster1/Raster1Readers.h"
#include "foundation/Messages.h"
#include "foundation/SmallUtilities.h"
#include "prefs/Parameterrec.h"
#include "reader_messages.h"
#include "support/image_records.h"
#include "support/reader_result.h"
#include "support/writer_fixture.h"

namespace {

using Bytes = std::vector<UInt8>;
namespace fs = std::filesystem;

// Appends the most significant byte first, the order the KAP index table uses.
void Be32(Bytes& b, UInt32 w) {
    for (int i = 24; i >= 0; i -= 8) b.push_back(UInt8(w >> i));
}
// Writes at a fixed offset, lowest byte first, and grows the buffer with zeros when it is too
// short. Because it overwrites in place, a test can build a good file and then damage one header
// field of it.
void Le32(Bytes& b, std::size_t at, UInt32 w) {
    if (b.size() < at + 4) b.resize(at + 4);
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = UInt8(w >> (8 * i));
}
void Text(Bytes& b, const std::string& t) { b.insert(b.end(), t.begin(), t.end()); }

// A zeroed file record with only the name set. The data itself is passed from memory, so the name
// is there for readers that go by the extension.
FSSpec Genannt(const char* name) {
    FSSpec d{};
    d.name = Str63(name);
    return d;
}

// ---- KAP

// A chart of `rows` (colour indexes from 1) at depth 2 with a run per
// change of colour; the header is long enough for GDAL to take the file.
Bytes Kapdatei(const std::vector<std::vector<int>>& rows, std::string& kopf) {
    const SInt32 w = SInt32(rows[0].size()), h = SInt32(rows.size());
    // RA= carries width and height. The test for a chart without a size later overwrites exactly
    // these three characters.
    kopf = "BSB/NA=TEST CHART,NU=1\r\n    RA=" + std::to_string(w) + "," + std::to_string(h) + ",DU=254\r\n";
    kopf += "RGB/1,255,0,0\r\nRGB/2,0,200,0\r\nRGB/3,10,20,250\r\n";
    // Each filler line is 48 bytes, so the 20 lines add 960 bytes to the header.
    for (int i = 0; i < 20; ++i) kopf += "CED/SE=1,RE=1,ED=01/01/2000,PADDING=XXXXXXXXXX\r\n";
    Bytes d(kopf.begin(), kopf.end());
    // 0x1A ends the header text, and the last of the three bytes is the depth in bits per pixel.
    d.insert(d.end(), {0x1A, 0x00, 0x02});
    std::vector<UInt32> anfang;
    for (SInt32 y = 0; y < h; ++y) {
        anfang.push_back(UInt32(d.size()));
        // The row number counts from 1 and stays a single byte only while it is below 128; the 30
        // rows here do.
        d.push_back(UInt8(y + 1));
        for (SInt32 x = 0; x < w;) {
            SInt32 l = 1;
            while (x + l < w && rows[std::size_t(y)][std::size_t(x + l)] == rows[std::size_t(y)][std::size_t(x)] && l < 32) ++l;
            // The colour sits above the five low bits and the run length less one in them, which
            // is why the loop stops at 32. Three pixels of colour 2 give 2 << 5 | 2 = 0x42.
            // Colours must start at 1: a single pixel of colour 0 would give the byte 0, which
            // ends a row.
            d.push_back(UInt8(rows[std::size_t(y)][std::size_t(x)] << 5 | (l - 1)));
            x += l;
        }
        d.push_back(0);
    }
    // The table's place is taken before its entries are appended. It goes into the last four bytes
    // of the file, which is where a reader starts looking for the row offsets.
    const UInt32 tabelle = UInt32(d.size());
    for (UInt32 a : anfang) Be32(d, a);
    Be32(d, tabelle);
    return d;
}

class DocumentPictures : public pvtest::WriterTest {};

TEST_F(DocumentPictures, KapChartsReadLikeGdalAndDamagedRowsStayCleared) {
    if (!pvtool::AlleVorhanden({"/usr/bin/gdal_translate", pvtool::kConvert})) GTEST_SKIP() << "GDAL is not installed";
    std::vector<std::vector<int>> rows(30, std::vector<int>(40));
    // The colours stay within 1 to 3 and change often, so runs are short. Row 0 has x * y = 0 and
    // becomes 1,1,1,2,2,2,3,3,3 and so on.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) rows[std::size_t(y)][std::size_t(x)] = 1 + (x / 3 + y * 7 + (x * y) % 5) % 3;
    std::string kopf;
    const Bytes kap = Kapdatei(rows, kopf);
    pvtool::Schreiben(Pfad("chart.kap"), kap);
    // GDAL converts the very same bytes to PNG, so the expected pixels come from an independent
    // decoder and not from Kapdatei's own input.
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/gdal_translate", "-q", "-of", "PNG", Pfad("chart.kap"), Pfad("gdal.png")}));
    const pvtest::Rgbabild soll = pvtest::ImageMagickRgba(Pfad("gdal.png"), box_.Path("work"));
    pvtest::Gelesen g(kap, [](Bildrec* b, Ptr p, SInt32 l) { return Kapauspacken(b, p, l, Str255("Chart.Kap"), 1, nullptr); });
    ASSERT_TRUE(g.ok);
    // The file holds 2 bits per pixel, but the record gets an 8-bit indexed picture.
    EXPECT_EQ(g.bild->Bildtiefe, 8);
    // Palette colours are stored exactly, so no deviation is allowed.
    EXPECT_EQ(pvtest::Abweichung(g.Bild(), soll), 0);
    EXPECT_EQ(std::string(g.bild->Formatname.str()), "BSB/KAP");
    // The header text up to the 0x1A, its line ends as the comment keeps them.
    std::string kommentar = kopf;
    // Erasing at p + 1 drops the LF and keeps the CR, so the comment is expected with bare CR line
    // ends. The search goes on from p, where the pair no longer stands.
    for (std::size_t p = kommentar.find("\r\n"); p != std::string::npos; p = kommentar.find("\r\n", p))
        kommentar.erase(p + 1, 1);
    EXPECT_EQ(pvtest::Kommentar(g.bild), kommentar);

    // Row 3's index entry points past the file, row 5's is 0: both rows
    // stay index 0, the other rows decode.
    Bytes kaputt = kap;
    // Counted back from the end: 4 bytes for the table's own position and 4 for each of the 30
    // rows.
    const std::size_t tabelle = kaputt.size() - 4 - 4 * 30;
    // Entry 3 begins 12 bytes into the table and entry 5 begins 20 bytes into it. The value
    // 0xFFFFFFFF lies far beyond the data and would be negative as a signed number.
    for (int i = 0; i < 4; ++i) kaputt[tabelle + 12 + std::size_t(i)] = 0xFF;
    for (int i = 0; i < 4; ++i) kaputt[tabelle + 20 + std::size_t(i)] = 0;
    pvtest::Gelesen k(kaputt, [](Bildrec* b, Ptr p, SInt32 l) { return Kapauspacken(b, p, l, Str255("c.kap"), 1, nullptr); });
    ASSERT_TRUE(k.ok);
    pvtest::Bildpunktedurchgehen(k.bild, [&](SInt32 x, SInt32 y, const pvtest::Bildpunkt& p) {
        // The file's colours count from 1 and the picture's indexes from 0, hence the - 1. A
        // cleared row therefore shows the same index as colour 1.
        const int soll = (y == 3 || y == 5) ? 0 : rows[std::size_t(y)][std::size_t(x)] - 1;
        if (p.index != soll) ADD_FAILURE() << x << "," << y << ": " << p.index;
    });

    // Not a chart by its name, or no size in the header.
    pvtest::Gelesen n(kap, [](Bildrec* b, Ptr p, SInt32 l) { return Kapauspacken(b, p, l, Str255("c.png"), 1, nullptr); });
    EXPECT_FALSE(n.ok);
    std::string ohne = std::string(kap.begin(), kap.end());
    // The replacement has the same length, so every row offset stays valid and only the missing
    // size can be the reason for the refusal.
    ohne.replace(ohne.find("RA="), 3, "XX=");
    pvtest::Gelesen r(Bytes(ohne.begin(), ohne.end()),
                      [](Bildrec* b, Ptr p, SInt32 l) { return Kapauspacken(b, p, l, Str255("c.kap"), 1, nullptr); });
    EXPECT_FALSE(r.ok);
}

// ---- BLP

// An 8 x 8 texture: four 4 x 4 blocks of pure colours, alpha per block.
Bytes Blp2datei(int art, UInt8 alphatiefe, UInt8 alphakodierung, std::vector<UInt8>& pixel) {
    // Each colour is alpha, red, green, blue: opaque red, half transparent green, opaque blue and
    // fully transparent white.
    const UInt8 farben[4][4] = {{255, 255, 0, 0}, {128, 0, 255, 0}, {255, 0, 0, 255}, {0, 255, 255, 255}};
    pixel.assign(8 * 8 * 4, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Picks the block by quadrant: x = 5, y = 2 gives 0 * 2 + 1, the green one, and x = 1,
            // y = 6 gives 1 * 2 + 0, the blue one.
            const UInt8* f = farben[(y / 4) * 2 + x / 4];
            std::copy(f, f + 4, &pixel[std::size_t(4 * (y * 8 + x))]);
            // The first kind is tested without opacity, so the encoder gets opaque pixels and
            // cannot turn the faint blocks into transparent codes.
            if (art == 1) pixel[std::size_t(4 * (y * 8 + x))] = 255;
        }
    Bytes d(148, 0);
    std::copy_n("BLP2", 4, d.begin());
    Le32(d, 4, 1);
    d[8] = 2, d[9] = alphatiefe, d[10] = alphakodierung;
    Le32(d, 12, 8);
    Le32(d, 16, 8);
    // A 4 x 4 block takes 8 bytes in DXT1 and 16 in the other two kinds, so the four blocks need
    // 32 or 64 bytes.
    const std::size_t n = pv::dxt::Blockbytes(8, 8, art);
    // The mipmap offsets start at byte 20 and their sizes at byte 84, 16 entries of 4 bytes each.
    // The header thus ends at 148, where the first mipmap follows.
    Le32(d, 20, 148);
    Le32(d, 84, UInt32(n));
    d.resize(148 + n);
    // The last argument is the encoder's own number for the kind: 0 for art 1, 2 for art 3 and 3
    // for art 5. The 32 is the bytes in a row of 8 pixels.
    DxtEncode(pixel.data(), 32, 8, 8, d.data() + 148, art == 1 ? 0 : (art == 3 ? 2 : 3));
    return d;
}

// Passes an empty file record, so these tests show that the format is taken from the data and not
// from a name.
Boolean Blplesen(Bildrec* b, Ptr p, SInt32 l) { return Blpauspacken(b, p, l, FSSpec{}, 1, nullptr); }

TEST_F(DocumentPictures, BlpTexturesDecodeTopRowFirstWithAlphaOnlyWhereTheKindHasIt) {
    std::vector<UInt8> pixel;
    {
        pvtest::Gelesen g(Blp2datei(1, 0, 0, pixel), Blplesen);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Formatcode, FourCC("BLP2"));
        EXPECT_EQ(g.bild->Alphagworld, nullptr);
        const auto rgba = g.Bild().rgba;
        EXPECT_EQ(Bytes(rgba.begin(), rgba.begin() + 3), (Bytes{255, 0, 0}));           // top left
        // The source pixel has alpha 0, yet its white must survive, because this kind was encoded
        // as opaque.
        EXPECT_EQ(Bytes(rgba.end() - 4, rgba.end() - 1), (Bytes{255, 255, 255}));      // bottom right
    }
    {
        pvtest::Gelesen g(Blp2datei(5, 8, 7, pixel), Blplesen);
        ASSERT_TRUE(g.ok);
        ASSERT_NE(g.bild->Alphagworld, nullptr);
        const auto rgba = g.Bild().rgba;
        EXPECT_EQ(rgba[3], 255);
        // Pixel 4 of the first row lies in the green block. One step of difference is allowed,
        // since DXT5 interpolates its alpha between two end values.
        EXPECT_NEAR(rgba[4 * 4 + 3], 128, 1);
        // Pixel 4 of row 4 lies in the transparent white block.
        EXPECT_EQ(rgba[4 * (8 * 4 + 4) + 3], 0);
    }
    // DXT3 blocks with their opacity depth given as 8 or as the 4 bits they
    // hold: the blocks' alpha (4 bits, 17 a step) either way.
    for (UInt8 tiefe : {UInt8(8), UInt8(4)}) {
        SCOPED_TRACE(int(tiefe));
        pvtest::Gelesen g(Blp2datei(3, tiefe, 1, pixel), Blplesen);
        ASSERT_TRUE(g.ok);
        ASSERT_NE(g.bild->Alphagworld, nullptr);
        const auto rgba = g.Bild().rgba;
        EXPECT_EQ(rgba[3], 255);
        EXPECT_EQ(rgba[4 * 4 + 3], 136);  // 128 to 4 bits: 8 x 17
        EXPECT_EQ(rgba[4 * (8 * 4 + 4) + 3], 0);
        EXPECT_EQ(Bytes(rgba.begin(), rgba.begin() + 3), (Bytes{255, 0, 0}));
    }
    // A first mipmap that ends past the file, and one that starts past it.
    for (UInt32 versatz : {160u, 0x7FFFFFF0u}) {
        Bytes d = Blp2datei(3, 8, 1, pixel);
        Le32(d, 20, versatz);
        pvtest::Gelesen g(d, Blplesen);
        EXPECT_FALSE(g.ok) << versatz;
        EXPECT_EQ(g.bild->Bildgworld, nullptr);
    }
    // A kind without a decoder opens blank.
    Bytes leer = Blp2datei(1, 8, 0, pixel);
    leer[8] = 9;
    pvtest::Gelesen g(leer, Blplesen);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.Bild().rgba[0], 0);

    // BLP1 palettes hold blue, green, red, alpha; type 5 takes opacity from
    // the complement of the fourth byte, types 3 and 4 from alpha bytes.
    for (UInt32 typ : {5u, 3u}) {
        // 156 bytes of header and 256 palette entries of 4 bytes make 1180; the indexes start
        // right after them.
        Bytes b(1180, 0);
        std::copy_n("BLP1", 4, b.begin());
        Le32(b, 4, 1);
        Le32(b, 12, 2);
        Le32(b, 16, 1);
        Le32(b, 20, typ);
        const UInt8 eintrag[4] = {10, 20, 30, 0};
        std::copy(eintrag, eintrag + 4, b.begin() + 156 + 4);
        // Two pixels: the first uses the entry filled in above, the second the all-zero entry 0.
        b.insert(b.end(), {1, 0});
        // Type 3 has one alpha byte per pixel after the indexes. The 40 makes the second pixel
        // translucent, so the picture really needs an alpha plane.
        if (typ == 3) b.insert(b.end(), {255, 40});
        SCOPED_TRACE(typ);
        pvtest::Gelesen p(b, Blplesen);
        ASSERT_TRUE(p.ok);
        EXPECT_EQ(p.bild->Formatcode, FourCC("BLP1"));
        const auto rgba = p.Bild().rgba;
        EXPECT_EQ(Bytes(rgba.begin(), rgba.begin() + 4), (Bytes{30, 20, 10, 255}));
        // In type 5 both fourth bytes are 0, whose complement is 255. The picture is fully opaque
        // and gets no alpha plane.
        EXPECT_EQ(p.bild->Alphagworld != nullptr, typ == 3);
        // The indexes and alpha bytes must all be in the file.
        b.pop_back();
        // One byte less removes the last index in type 5 and the last alpha byte in type 3; either
        // is enough to refuse the file.
        pvtest::Gelesen k(b, Blplesen);
        EXPECT_FALSE(k.ok);
    }
    // A file of type 4 that ends with its indexes (425 wide): the palette's
    // fourth byte is the opacity.
    Bytes b(1180, 0);
    std::copy_n("BLP1", 4, b.begin());
    Le32(b, 4, 1);
    Le32(b, 8, 8);
    Le32(b, 12, 425);
    Le32(b, 16, 2);
    Le32(b, 20, 4);
    for (int i = 0; i < 2; ++i) {
        const UInt8 eintrag[4] = {UInt8(10 + i), 20, 30, UInt8(i == 0 ? 255 : 64)};
        std::copy(eintrag, eintrag + 4, b.begin() + 156 + 4 * i);
    }
    // 850 indexes and nothing after them, so there are no alpha bytes to read. The width is odd,
    // so the second row starts with index 1.
    for (int i = 0; i < 425 * 2; ++i) b.push_back(UInt8(i % 2));
    pvtest::Gelesen p(b, Blplesen);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.bild->Bildbreite, 425);
    EXPECT_EQ(p.bild->Bildhoehe, 2);
    ASSERT_NE(p.bild->Alphagworld, nullptr);
    const auto rgba = p.Bild().rgba;
    // The fourth byte is taken as it stands, 255 and 64, not as the complement that type 5 uses.
    EXPECT_EQ(Bytes(rgba.begin(), rgba.begin() + 8), (Bytes{30, 20, 10, 255, 30, 20, 11, 64}));
}

TEST_F(DocumentPictures, Blp1JpegJoinsItsSharedHeaderWithTheMipmapAndStaysInsideTheFile) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "16x8", "gradient:white-black", "-colorspace", "Gray",
                                    "-quality", "95", Pfad("g.jpg")}));
    const Bytes jpeg = pvtool::Lesen(Pfad("g.jpg"));
    ASSERT_GT(jpeg.size(), 100u);
    // The cut falls in the middle of the stream, so neither half is a usable JPEG alone.
    const UInt32 teil = UInt32(jpeg.size() / 2);
    Bytes b(160, 0);
    std::copy_n("BLP1", 4, b.begin());
    Le32(b, 12, 16);
    Le32(b, 16, 8);
    // The length of the shared header stands at byte 156 and its bytes follow at 160.
    Le32(b, 156, teil);
    b.insert(b.end(), jpeg.begin(), jpeg.begin() + teil);
    b.resize(b.size() + 37, 0xEE);  // what lies between them is not read
    // Must be taken before the second half is appended, because the current end of the buffer is
    // the mipmap's offset.
    Le32(b, 28, UInt32(b.size()));
    Le32(b, 92, UInt32(jpeg.size() - teil));
    b.insert(b.end(), jpeg.begin() + teil, jpeg.end());
    pvtest::Gelesen g(b, Blplesen);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Formatname.str(), "BLP");
    const pvtest::Rgbabild soll = pvtest::ImageMagickRgba(Pfad("g.jpg"), box_.Path("work"));
    // Two JPEG decoders may round differently, so a deviation of 2 is accepted.
    EXPECT_LE(pvtest::Abweichung(g.Bild(), soll), 2);
    // A header as long as the whole file runs past the end when it starts at 160. With 0xFFFFFFF0
    // the 32-bit sum with 160 wraps round to 144, which looks as if it were inside.
    for (UInt32 kopf : {UInt32(b.size()), 0xFFFFFFF0u}) {
        Bytes k = b;
        Le32(k, 156, kopf);
        pvtest::Gelesen f(k, Blplesen);
        EXPECT_FALSE(f.ok) << kopf;
    }
}

// ---- WBZ

TEST_F(DocumentPictures, WbzArchivesAreNamedToTheUserAndNeverOpened) {
    Bytes d;
    Text(d, "header....WWBB....");
    // Only the first case brings a message, having both the extension and the mark in its data.
    // The second lacks the mark and the third has another extension.
    for (const auto& [name, daten, meldung] :
         {std::tuple{"photos.wbz", d, true}, std::tuple{"photos.WBC", Bytes{1, 2, 3, 4, 5}, false},
          std::tuple{"photos.jpg", d, false}}) {
        // Made anew for each case, so the text compared below comes from this one read.
        pvtest::Messages m;
        const Str255 dateiname(name);
        pvtest::Gelesen g(daten, [&](Bildrec* b, Ptr p, SInt32 l) {
            return Wbzauspacken(b, p, l, dateiname, 0, 0, nullptr, nullptr);
        });
        EXPECT_FALSE(g.ok);
        EXPECT_EQ(m.Text(), meldung ? pvtest::Message(186, name) : "") << name;
    }
}

// ---- Documents

Bytes Magick(const std::string& art, const std::string& farbe, const std::string& groesse, const fs::path& datei) {
    // The format prefix decides what ImageMagick writes, whatever the file is called. EXPECT is
    // used because a function that returns a value cannot hold an ASSERT.
    EXPECT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", groesse, "xc:" + farbe, art + ":" + datei.string()}));
    return pvtool::Lesen(datei);
}

// With zeile 0 the text has no line breaks; otherwise zeile must be a multiple of 4, because the
// length is tested only after each group of four characters.
std::string Base64(const Bytes& b, std::size_t zeile) {
    static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string t;
    for (std::size_t i = 0; i < b.size(); i += 3) {
        // Bytes missing at the end count as 0 here, and the = signs below mark them: a single 0xFF
        // becomes "/w==".
        const UInt32 n = UInt32(b[i]) << 16 | UInt32(i + 1 < b.size() ? b[i + 1] : 0) << 8 | (i + 2 < b.size() ? b[i + 2] : 0);
        t += a[n >> 18 & 63];
        t += a[n >> 12 & 63];
        t += i + 1 < b.size() ? a[n >> 6 & 63] : '=';
        t += i + 2 < b.size() ? a[n & 63] : '=';
        // The 2 stands for the line end itself. At 76 characters a line, breaks fall at sizes 76
        // and 154, where size + 2 is a multiple of 78.
        if (zeile && (t.size() + 2) % (zeile + 2) == 0) t += "\r\n";
    }
    return t;
}

class EmbeddedPictures : public DocumentPictures {
protected:
    void SetUp() override {
        if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
        DocumentPictures::SetUp();
    }
    // Reads the data and checks that the reader left the caller's bytes alone.
    template <typename Lesen>
    void Lesenunveraendert(const Bytes& d, Lesen lesen, const std::function<void(pvtest::Gelesen&)>& pruefen) {
        pvtest::Dateiblock block(d);
        // This reader does nothing; it only yields a fresh record. The real read follows on the
        // separate block, so that its bytes can be compared afterwards.
        pvtest::Gelesen g({}, [](Bildrec*, Ptr, SInt32) { return false; });
        g.ok = lesen(g.bild, block.block, block.laenge);
        EXPECT_EQ(Bytes(block.block, block.block + block.laenge), d) << "the caller's buffer changed";
        pruefen(g);
    }
};

TEST_F(EmbeddedPictures, MhtPartsAreChosenByThePageCounterAndDecodedFromBase64) {
    const Bytes rot = Magick("png", "red", "3x2", box_.Path("work/r.png"));
    const Bytes gruen = Magick("gif", "lime", "2x2", box_.Path("work/g.gif"));
    const Bytes blau = Magick("png", "blue", "4x1", box_.Path("work/b.png"));
    std::string mht = "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"xx\"\r\n\r\n--xx\r\n"
                      "Content-Type: text/html\r\n\r\n<html></html>\r\n";
    // Every part is labelled image/x, so PNG and GIF must be told apart by their decoded bytes.
    for (const Bytes* b : {&rot, &gruen, &blau})
        mht += "--xx\r\nContent-Type: image/x\r\nContent-Transfer-Encoding: base64\r\n\r\n" + Base64(*b, 76) + "\r\n";
    mht += "--xx--\r\n";
    const Bytes d(mht.begin(), mht.end());
    FSSpec datei = Genannt("page.mht");
    Seitenzaehlerrec zaehler;
    auto lesen = [&](SInt32 modus) {
        // modus is captured by value because it ends with the outer call; the counter is shared by
        // reference, so its state carries over from one read to the next.
        return [&, modus](Bildrec* b, Ptr p, SInt32 l) { return Mhtauspacken(b, p, l, datei, modus, nullptr, &zaehler); };
    };
    Lesenunveraendert(d, lesen(1), [&](pvtest::Gelesen& g) {
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Seitenanzahl, 3);
        EXPECT_EQ(g.bild->Seitenindex, 0);
        EXPECT_EQ(g.bild->Bildbreite, 3);
        EXPECT_EQ(g.bild->Formatcode, FourCC(".MHT"));
    });
    // The same call as before now gives page 1: in mode 1 the reader moves the counter on by
    // itself.
    Lesenunveraendert(d, lesen(1), [&](pvtest::Gelesen& g) {
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Seitenindex, 1);
        EXPECT_EQ(g.Bild().rgba[1], 255);  // the green GIF
    });
    zaehler.seite = 2;
    // In mode 0 the page set in the counter is the one read, here the third picture, 4 pixels
    // wide.
    Lesenunveraendert(d, lesen(0), [&](pvtest::Gelesen& g) {
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildbreite, 4);
    });
    // Only an octet-stream part: still a picture.
    std::string oktett = "--xx\r\nContent-Type: application/octet-stream\r\n\r\n" + Base64(rot, 0) + "\r\n--xx--\r\n";
    pvtest::Gelesen o(Bytes(oktett.begin(), oktett.end()),
                      [&](Bildrec* b, Ptr p, SInt32 l) { return Mhtauspacken(b, p, l, datei, 1, nullptr, nullptr); });
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.bild->Bildbreite, 3);
}

TEST_F(EmbeddedPictures, PaintNetThumbnailsDecodeAcrossLineBreaks) {
    const Bytes png = Magick("png", "orange", "5x3", box_.Path("work/t.png"));
    // Lines of 20 characters put breaks inside the attribute's value, which the decoder has to
    // skip.
    std::string pdn = "PDN3\x01\x02<pdnImage><custom><thumb png=\"" + Base64(png, 20) + "\" /></custom>";
    const Bytes d(pdn.begin(), pdn.end());
    const FSSpec datei = Genannt("Drawing.pdn");
    Lesenunveraendert(d, [&](Bildrec* b, Ptr p, SInt32 l) { return Pdn3auspacken(b, p, l, datei, 1, nullptr); },
                      [](pvtest::Gelesen& g) {
                          ASSERT_TRUE(g.ok);
                          EXPECT_EQ(g.bild->Bildbreite, 5);
                          EXPECT_EQ(g.bild->Formatname.str(), "Preview of PDN");
                      });
    pvtest::Gelesen n(d, [&](Bildrec* b, Ptr p, SInt32 l) { return Pdn3auspacken(b, p, l, Genannt("x.png"), 1, nullptr); });
    EXPECT_FALSE(n.ok);
}

TEST_F(EmbeddedPictures, PicturesInsideDocumentsAreFoundByTheirSignature) {
    // The four pictures have different widths, so the width alone tells which one was found.
    const Bytes png = Magick("png", "red", "6x2", box_.Path("work/e.png"));
    const Bytes gif = Magick("gif", "blue", "2x5", box_.Path("work/e.gif"));
    const Bytes jpg1 = Magick("jpg", "white", "8x8", box_.Path("work/1.jpg"));
    const Bytes jpg2 = Magick("jpg", "black", "16x8", box_.Path("work/2.jpg"));
    // 300 filler bytes come before the first picture and 250 after each one, so a picture never
    // starts at the beginning of the data or touches the next.
    auto dokument = [](std::initializer_list<const Bytes*> teile) {
        Bytes d(300, 0x11);
        for (const Bytes* t : teile) {
            d.insert(d.end(), t->begin(), t->end());
            d.resize(d.size() + 250, 0x22);
        }
        return d;
    };
    Str255 dokumentbild;
    Stringholen(1149, dokumentbild);
    ASSERT_FALSE(dokumentbild.empty());
    struct Fall {
        const char* name;
        Bytes daten;
        SInt32 breite, seiten;
        std::string formatname;
    };
    // Widths are those of the first picture in each file. Only the .mpo counts two pages, and .SHS
    // has a format name of its own.
    const Fall faelle[] = {
        {"Letter.doc", dokument({&png}), 6, 1, dokumentbild.str()},
        {"clips.SHS", dokument({&gif}), 2, 1, "Scrapbook"},
        {"camera.mpo", dokument({&jpg1, &jpg2}), 8, 2, dokumentbild.str()},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const FSSpec datei = Genannt(f.name);
        Lesenunveraendert(
            f.daten, [&](Bildrec* b, Ptr p, SInt32 l) { return Pptauspacken(b, p, l, datei, 1, 1, nullptr, nullptr); },
            [&](pvtest::Gelesen& g) {
                ASSERT_TRUE(g.ok);
                EXPECT_EQ(g.bild->Bildbreite, f.breite);
                EXPECT_EQ(g.bild->Seitenanzahl, f.seiten);
                EXPECT_EQ(g.bild->Formatname.str(), f.formatname);
                EXPECT_EQ(g.bild->Formatcode, FourCC("****"));
            });
    }
    // The second picture of the multi-picture file.
    Seitenzaehlerrec zaehler;
    zaehler.seite = 1;
    pvtest::Gelesen zwei(faelle[2].daten, [&](Bildrec* b, Ptr p, SInt32 l) {
        return Pptauspacken(b, p, l, Genannt("camera.mpo"), 0, 0, &zaehler, nullptr);
    });
    ASSERT_TRUE(zwei.ok);
    EXPECT_EQ(zwei.bild->Bildbreite, 16);
    EXPECT_EQ(zwei.bild->Seitenindex, 1);
    // A camera's multi-picture file: each picture carries an EXIF
    // thumbnail (a JPEG inside its APP1 segment); the file still offers its
    // two pictures, the second the right eye's (exiftool puts the
    // thumbnails in).
    if (pvtool::Vorhanden("/usr/bin/exiftool")) {
        Magick("jpg", "yellow", "32x24", box_.Path("work/t1.jpg"));
        Magick("jpg", "green", "40x30", box_.Path("work/t2.jpg"));
        Bytes mpo;
        for (const auto& [bild, daumen, groesse] :
             {std::tuple<const char*, const char*, const char*>{"l.jpg", "t1.jpg", "160x120"},
              {"r.jpg", "t2.jpg", "200x100"}}) {
            const fs::path pfad = box_.Path(std::string("work/") + bild);
            Magick("jpg", "red", groesse, pfad);
            // exiftool's <= reads the tag's value from a file, here the small JPEG made above.
            ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-q", "-overwrite_original", "-Make=Test",
                                            "-ThumbnailImage<=" + box_.Path(std::string("work/") + daumen),
                                            pfad.string()}));
            const Bytes b = pvtool::Lesen(pfad);
            mpo.insert(mpo.end(), b.begin(), b.end());
        }
        // Four JPEG streams lie in the data, but two pages are expected. The widths 160 and 200
        // show that the thumbnails, 32 and 40 wide, were passed over.
        for (SInt32 seite : {0, 1}) {
            Seitenzaehlerrec z;
            z.seite = seite;
            pvtest::Gelesen g(mpo, [&](Bildrec* b, Ptr p, SInt32 l) {
                return Pptauspacken(b, p, l, Genannt("stereo.mpo"), 0, 0, &z, nullptr);
            });
            ASSERT_TRUE(g.ok) << seite;
            EXPECT_EQ(g.bild->Seitenanzahl, 2);
            EXPECT_EQ(g.bild->Bildbreite, seite == 0 ? 160 : 200);
        }
    }
    // A little-endian TIFF is no signature here; other extensions are not looked at.
    Bytes tiff = dokument({});
    // The mark is put among filler bytes with no picture behind it, so a reader that took it for a
    // signature would be caught here.
    tiff.insert(tiff.begin() + 10, {'I', 'I', '*', 0});
    pvtest::Gelesen t(tiff, [&](Bildrec* b, Ptr p, SInt32 l) {
        return Pptauspacken(b, p, l, Genannt("a.doc"), 1, 1, nullptr, nullptr);
    });
    EXPECT_FALSE(t.ok);
    // The same bytes gave a picture as Letter.doc; only the extension differs.
    pvtest::Gelesen x(faelle[0].daten, [&](Bildrec* b, Ptr p, SInt32 l) {
        return Pptauspacken(b, p, l, Genannt("a.txt"), 1, 1, nullptr, nullptr);
    });
    EXPECT_FALSE(x.ok);
}

}  // namespace
