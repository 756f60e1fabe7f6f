// The TIFF tag directory: files made by libtiff's tools and ImageMagick read
// with the values the tools report; the rules of the tag vocabulary on small
// hand-made directories; malformed directories (loops, huge counts, offsets
// past the end) read without harm; the ASCII field values made from the
// image comment.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "../support/external_tools.h"
#include "formats/tiffjpeg/TiffDirectory.h"
#include "foundation/NewImage.h"
#include "metadata/Exif.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "reader_messages.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

using Bytes = std::vector<UInt8>;
using pvtest::FileSandbox;

// ---- A small TIFF builder: directories whose values of more than four bytes
// go into a data area after the directory.
struct Eintrag {
    UInt16 tag;
    UInt16 typ;
    // Number of values, not bytes. Ifd writes it unchecked, so an entry can claim far more values
    // than it carries.
    UInt32 anzahl;
    Bytes wert;              // the value bytes in file order (inline when at most 4)
    bool roh = false;        // write rohwert into the value field as it is
    // Used only when roh is set; wert is then ignored.
    UInt32 rohwert = 0;
};

// Builds a TIFF file in memory in one byte order. The entry helpers only encode values and leave
// the file alone; Ifd appends them as a directory, and Set32 patches offsets that were not known
// when a directory was written.
class Tiffbau {
public:
    explicit Tiffbau(bool le) : le_(le) {
        d_ = {UInt8(le ? 'I' : 'M'), UInt8(le ? 'I' : 'M')};
        U16(42);
        // The header is 8 bytes long, so the first directory appended lands at offset 8 and this
        // link is already right for it.
        U32(8);
    }
    // Each value is cut to its low 16 bits and stored in the file's byte order.
    Bytes W16(std::vector<UInt32> v) const {
        Bytes b;
        for (UInt32 x : v) Put(b, x, 2);
        return b;
    }
    Bytes W32(std::vector<UInt32> v) const {
        Bytes b;
        for (UInt32 x : v) Put(b, x, 4);
        return b;
    }
    // The value has only two bytes here; Ifd fills up the four-byte field behind them.
    Eintrag S(UInt16 tag, UInt32 v) const { return {tag, 3, 1, W16({v})}; }
    Eintrag L(UInt16 tag, UInt32 v) const { return {tag, 4, 1, W32({v})}; }
    Eintrag Shorts(UInt16 tag, std::vector<UInt32> v) const { return {tag, 3, UInt32(v.size()), W16(v)}; }
    Eintrag Longs(UInt16 tag, std::vector<UInt32> v) const { return {tag, 4, UInt32(v.size()), W32(v)}; }
    Eintrag Rat(UInt16 tag, UInt32 z, UInt32 n) const { return {tag, 5, 1, W32({z, n})}; }
    // The count includes the terminating zero, so "WGS 84|" is written with count 8.
    Eintrag Ascii(UInt16 tag, const std::string& s) const {
        Bytes b(s.begin(), s.end());
        b.push_back(0);
        return {tag, 2, UInt32(b.size()), b};
    }
    // Type, count and value field need not agree, which is how the malformed entries are made.
    Eintrag Roh(UInt16 tag, UInt16 typ, UInt32 anzahl, UInt32 wert) const { return {tag, typ, anzahl, {}, true, wert}; }

    // Appends a directory; returns its offset. The next-IFD field holds
    // `naechster`; `anzahlfeld` overrides the entry count written.
    UInt32 Ifd(const std::vector<Eintrag>& e, UInt32 naechster = 0, SInt32 anzahlfeld = -1) {
        // Directories start at even offsets, so a pad byte goes in after data of odd length.
        if (d_.size() % 2) d_.push_back(0);
        const UInt32 ifd = UInt32(d_.size());
        // Only the stored count changes with anzahlfeld; the layout below still follows the real
        // number of entries.
        U16(anzahlfeld >= 0 ? UInt32(anzahlfeld) : UInt32(e.size()));
        // The data area begins behind the count, the 12-byte entries and the next-directory field.
        // With three entries at offset 8 that is 8 + 2 + 36 + 4 = 50.
        UInt32 daten = ifd + 2 + 12 * UInt32(e.size()) + 4;
        // Points into the caller's entries, which outlive this call. The values must be written in
        // the order in which their offsets are handed out here.
        std::vector<std::pair<UInt32, const Bytes*>> spaeter;
        for (const auto& x : e) {
            U16(x.tag);
            U16(x.typ);
            U32(x.anzahl);
            if (x.roh) {
                U32(x.rohwert);
            } else if (x.wert.size() <= 4) {
                // The zeros go behind the value in both byte orders, so a single SHORT occupies
                // the first two bytes of the field.
                Bytes w = x.wert;
                w.resize(4, 0);
                d_.insert(d_.end(), w.begin(), w.end());
            } else {
                U32(daten);
                spaeter.push_back({daten, &x.wert});
                // Rounds up to even, matching the pad byte written after an odd value below. If
                // the two disagreed, the offsets of later values would be off by one.
                daten += UInt32(x.wert.size() + (x.wert.size() & 1));
            }
        }
        // Remembers the link field of the latest directory only. To link it to a later one, fetch
        // the position before the next call of Ifd.
        naechsterfeld_ = UInt32(d_.size());
        U32(naechster);
        for (auto [ort, w] : spaeter) {
            d_.insert(d_.end(), w->begin(), w->end());
            if (w->size() & 1) d_.push_back(0);
        }
        return ifd;
    }
    // Overwrites four bytes that must already exist; the file does not grow.
    void Set32(std::size_t pos, UInt32 v) {
        for (int k = 0; k < 4; ++k) d_[pos + std::size_t(k)] = UInt8(le_ ? v >> (8 * k) : v >> (24 - 8 * k));
    }
    UInt32 Naechsterfeld() const { return naechsterfeld_; }
    Bytes& Daten() { return d_; }
    bool Le() const { return le_; }

private:
    void Put(Bytes& b, UInt32 v, int n) const {
        // Stores the low n bytes of v, least significant first for II and most significant first
        // for MM. The value 42 as two bytes becomes 2A 00 or 00 2A.
        for (int k = 0; k < n; ++k) b.push_back(UInt8(le_ ? v >> (8 * k) : v >> (8 * (n - 1 - k))));
    }
    void U16(UInt32 v) { Put(d_, v, 2); }
    void U32(UInt32 v) { Put(d_, v, 4); }
    bool le_;
    UInt32 naechsterfeld_ = 0;
    Bytes d_;
};

// The flags of one read.
struct Lesen {
    bool loeschen = true;
    // When false, the EXIF entry of a directory is neither followed nor recorded in Exifoffset.
    bool unter = true;
    bool kette = false;
    bool melden = true;
    bool unbekannt = true;
    bool exif = false;
    bool imunter = false;
    bool beschreibung = false;
    // In preview a refused entry count gives no message, though the read still fails.
    bool vorschau = false;
};

struct Ergebnis {
    bool gut = false;
    // Goes in as the offset of the directory and comes back as the place where reading stopped,
    // for a single complete directory the position right behind its last entry.
    SInt32 position = 0;
    // This and jpegoffset are file positions of the value fields of tags 514 and 513, not the
    // values themselves; -1 is the start value before the read.
    SInt32 jpeglaenge = -1;
    SInt32 jpegoffset = -1;
    std::vector<UInt16> unbekannt;
};

// Runs the reader on the bytes with the flags of f and gathers its output arguments. With a
// negative start the directory offset comes from the header; data shorter than 8 bytes then leaves
// the position at -1.
Ergebnis Ifdlesen(const Bytes& d, Tiffinforec& info, Lesen f = {}, SInt32 start = -1) {
    Ergebnis e;
    const bool le = d.size() >= 2 && d[0] == 'I';
    e.position = start;
    if (start < 0 && d.size() >= 8)
        e.position = le ? SInt32(d[4] | d[5] << 8 | d[6] << 16 | d[7] << 24) : SInt32(d[4] << 24 | d[5] << 16 | d[6] << 8 | d[7]);
    SInt32 anzahl = 0;
    UInt16 liste[kTiffunbekanntmax];
    e.gut = Tiffifdlesen(d.data(), e.position, le, SInt32(d.size()), info, f.loeschen, anzahl, liste, f.unter, 0,
                         Str255("x.tif"), f.kette, e.jpeglaenge, e.jpegoffset, f.melden, f.unbekannt, f.exif,
                         f.imunter, f.beschreibung, f.vorschau);
    // Only the first anzahl elements of liste are set by the reader; the rest are uninitialised
    // and must not be copied.
    e.unbekannt.assign(liste, liste + anzahl);
    return e;
}

// Entry i (from 0) of an offset table by the location rule.
UInt32 Tabelle(const Bytes& d, SInt16 typ, SInt32 ort, SInt32 anzahl, SInt32 i) {
    // With a single entry the location is the value itself and must not be followed as an offset.
    if (anzahl == 1) return UInt32(ort);
    const bool le = d[0] == 'I';
    const int n = typ == 3 ? 2 : 4;
    const std::size_t pos = std::size_t(ort) + std::size_t(i) * std::size_t(n);
    UInt32 v = 0;
    // The checked access throws when a table runs past the data, so a wrong location fails the
    // test instead of reading foreign memory.
    for (int k = 0; k < n; ++k) v |= UInt32(d.at(pos + std::size_t(k))) << (le ? 8 * k : 8 * (n - 1 - k));
    return v;
}

// Tests change the global parameters freely, because the whole record is saved before and restored
// after each one. The four switches start at 0, so results do not depend on the defaults of the
// program.
class TiffDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        gespeichert_ = *G_origingParameterPtr;
        G_origingParameterPtr->Opentiffshowunknowntags = 0;
        G_origingParameterPtr->Openjpegshowunknowntags = 0;
        G_origingParameterPtr->Openexifusefirstorientationtag = 0;
        G_origingParameterPtr->Openexifscancolormode = 0;
    }
    void TearDown() override {
        *G_origingParameterPtr = gespeichert_;
        for (Bildrec*& b : bilder_) Fensterinhaltloeschen(b);
    }
    // The record belongs to the fixture and is released in TearDown. A Tiffinforec is separate and
    // has to be released by the test that filled it.
    Bildrec* Bild() {
        Bildrec* b = nullptr;
        Initbildptr(b);
        bilder_.push_back(b);
        return b;
    }
    std::string Pfad(const std::string& name) const { return box_.Path("work/" + name); }

    Parameterrec gespeichert_{};
    std::vector<Bildrec*> bilder_;
    FileSandbox box_;
};

// ---- Files made by the tools

TEST_F(TiffDirectory, ReadsWhatTheToolsWrote) {
    if (!pvtool::Vorhanden(pvtool::kConvert) || !pvtool::Vorhanden("/usr/bin/tiffcp") ||
        !pvtool::Vorhanden("/usr/bin/tiffinfo"))
        GTEST_SKIP();
    // One file and what the reader should report about it. ImageMagick draws the picture, and
    // tiffcp then rewrites it where a particular layout is wanted.
    struct Fall {
        const char* name;
        std::vector<std::string> bild;     // ImageMagick arguments
        std::vector<std::string> tiffcp;   // tiffcp options (empty: ImageMagick's file as it is)
        SInt32 bits, samples, kompression, photometrisch, farbart, bitspropixel;
        bool chunky, gekachelt;
        SInt32 predictor;
        double xres, yres;
    };
    // The size 37 x 23 leaves incomplete pieces at the edges: strips of 5 rows give 5 strips with
    // 3 rows in the last, and tiles of 16 give 3 x 2. RGB is expected at 32 bits per pixel whether
    // samples have 8 or 16 bits, and 40 pixels per centimetre stay 40, not converted to inches.
    const std::vector<Fall> faelle = {
        {"grey, LZW with predictor, little-endian, 300 x 150 dpi",
         {"-size", "37x23", "gradient:", "-type", "Grayscale", "-depth", "8", "-density", "300x150", "-units", "PixelsPerInch"},
         {"-L", "-c", "lzw:2", "-r", "5"}, 8, 1, 5, 1, 2, 8, true, false, 2, 300, 150},
        {"8-bit RGB planar, deflate, big-endian",
         {"-size", "37x23", "gradient:red-blue", "-type", "TrueColor", "-depth", "8"},
         {"-B", "-c", "zip", "-p", "separate", "-r", "4"}, 8, 3, 8, 2, 4, 32, false, false, 1, 72, 72},
        {"16-bit RGB, deflate, big-endian",
         {"-size", "37x23", "gradient:red-blue", "-type", "TrueColor", "-depth", "16"},
         {"-B", "-c", "zip", "-r", "4"}, 16, 3, 8, 2, 4, 32, true, false, 1, 72, 72},
        {"palette of 4 bits, PackBits",
         {"-seed", "11", "-size", "37x23", "plasma:", "-colors", "16", "-type", "Palette", "-depth", "4"},
         {"-c", "packbits"}, 4, 1, 32773, 3, 3, 4, true, false, 1, 72, 72},
        {"bitmap, tiles of 16 x 16",
         {"-size", "37x23", "pattern:checkerboard", "-threshold", "50%", "-depth", "1", "-type", "bilevel"},
         {"-c", "none", "-t", "-w", "16", "-l", "16"}, 1, 1, 1, 1, 1, 1, true, true, 1, 72, 72},
        {"CMYK by ImageMagick",
         {"-seed", "11", "-size", "37x23", "plasma:", "-colorspace", "CMYK", "-depth", "8", "-compress", "LZW"},
         {}, 8, 4, 5, 5, 5, 32, true, false, 2, 72, 72},
        {"RGBA by ImageMagick, resolution in centimetres",
         {"-seed", "11", "-size", "37x23", "plasma:", "-alpha", "set", "-channel", "A", "-evaluate", "set", "50%", "+channel",
          "-depth", "8", "-density", "40", "-units", "PixelsPerCentimeter"},
         {}, 8, 4, 1, 2, 4, 32, true, false, 1, 40, 40},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        std::vector<std::string> a{pvtool::kConvert};
        a.insert(a.end(), f.bild.begin(), f.bild.end());
        a.push_back(Pfad("quelle.tif"));
        ASSERT_TRUE(pvtool::Ausfuehren(a));
        std::string datei = Pfad("quelle.tif");
        // Without tiffcp options the file from ImageMagick is read directly, including the
        // predictor 2 it chooses with LZW.
        if (!f.tiffcp.empty()) {
            std::vector<std::string> c{"/usr/bin/tiffcp"};
            c.insert(c.end(), f.tiffcp.begin(), f.tiffcp.end());
            c.insert(c.end(), {datei, Pfad("ziel.tif")});
            ASSERT_TRUE(pvtool::Ausfuehren(c));
            datei = Pfad("ziel.tif");
        }
        const Bytes d = pvtool::Lesen(datei);
        Tiffinforec info;
        const Ergebnis e = Ifdlesen(d, info);
        EXPECT_TRUE(e.gut);
        EXPECT_EQ(info.Breite, 37);
        EXPECT_EQ(info.Hoehe, 23);
        EXPECT_EQ(info.Bitsprosample[0], f.bits);
        EXPECT_EQ(info.Samplespropixel, f.samples);
        EXPECT_EQ(info.Kompression, f.kompression);
        EXPECT_EQ(info.Photometrisch, f.photometrisch);
        EXPECT_EQ(info.Farbart, f.farbart);
        EXPECT_EQ(info.Bitspropixel, f.bitspropixel);
        EXPECT_EQ(info.Chunky, f.chunky);
        EXPECT_EQ(info.Gekachelt, f.gekachelt);
        EXPECT_EQ(info.Predictor, f.predictor);
        EXPECT_NEAR(info.Aufloesungx, f.xres, 0.01);
        EXPECT_NEAR(info.Aufloesungy, f.yres, 0.01);
        // Sample 0 is compared above; the remaining ones must carry the same depth.
        for (SInt32 s = 1; s < f.samples; ++s) EXPECT_EQ(info.Bitsprosample[s], f.bits) << s;

        // The strip or tile table against tiffinfo's list.
        std::string text;
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/tiffinfo", "-s", datei}, &text));
        std::vector<std::pair<UInt32, UInt32>> erwartet;
        // Matches a table line such as "3: [ 1234, 567]", which holds the offset and then the byte
        // count of one strip or tile.
        const std::regex zeile(R"(\s+\d+: \[\s*(\d+),\s*(\d+)\])");
        for (std::sregex_iterator it(text.begin(), text.end(), zeile), ende; it != ende; ++it)
            erwartet.push_back({UInt32(std::stoul((*it)[1])), UInt32(std::stoul((*it)[2]))});
        ASSERT_FALSE(erwartet.empty()) << text;
        const bool kacheln = info.Gekachelt;
        // Tiles and strips have separate sets of table fields, so the kind decides which set is
        // compared.
        const SInt32 n = kacheln ? info.Tileoffsetsanzahl : info.Stripoffsetsanzahl;
        // Has to stop the test on a mismatch, since n indexes the expected list below.
        ASSERT_EQ(std::size_t(n), erwartet.size());
        for (SInt32 i = 0; i < n; ++i) {
            const UInt32 o = kacheln ? Tabelle(d, info.Tileoffsetstyp, info.Tileoffsetsort, n, i)
                                     : Tabelle(d, info.Stripoffsetstyp, info.Stripoffsetsort, n, i);
            // Byte counts carry their own type and count, which may differ from those of the
            // offsets: a file can store offsets as LONG and counts as SHORT.
            const UInt32 l = kacheln ? Tabelle(d, info.Tilebytecountstyp, info.Tilebytecountsort,
                                               info.Tilebytecountsanzahl, i)
                                     : Tabelle(d, info.Stripbytecountstyp, info.Stripbytecountsort,
                                               info.Stripbytecountsanzahl, i);
            EXPECT_EQ(o, erwartet[std::size_t(i)].first) << i;
            EXPECT_EQ(l, erwartet[std::size_t(i)].second) << i;
        }
        if (kacheln) {
            EXPECT_EQ(info.Kachelbreite, 16);
            EXPECT_EQ(info.Kachelhoehe, 16);
        }
        if (f.photometrisch == 3) {
            // The colour map against tiffinfo's listing ("   n: r g b").
            ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/tiffinfo", "-c", datei}, &text));
            // Captures the index and the three 16-bit colour values. The map is compared at full
            // 16 bits, not reduced to 8.
            const std::regex eintrag(R"(\s+(\d+):\s+(\d+)\s+(\d+)\s+(\d+))");
            SInt32 gesehen = 0;
            EXPECT_TRUE(info.Colormapvorhanden);
            for (std::sregex_iterator it(text.begin(), text.end(), eintrag), ende; it != ende; ++it, ++gesehen) {
                const int i = std::stoi((*it)[1]);
                // Four bits per pixel allow 16 entries; a larger index ends the test before it is
                // used on the map.
                ASSERT_LT(i, 16);
                for (int k = 0; k < 3; ++k) EXPECT_EQ(info.Colormap[i][k], std::stoul((*it)[2 + k])) << i;
            }
            // Guards against a listing the pattern does not match, where the loop would compare
            // nothing and pass.
            EXPECT_EQ(gesehen, 16);
        }
        Tiffinforecfreigeben(info);
    }
}

TEST_F(TiffDirectory, ExifDirectoryGoesIntoTheExifRecord) {
    if (!pvtool::Vorhanden(pvtool::kConvert) || !pvtool::Vorhanden("/usr/bin/exiftool") ||
        !pvtool::Vorhanden("/usr/bin/tiffcp"))
        GTEST_SKIP();
    ASSERT_TRUE(
        pvtool::Ausfuehren({pvtool::kConvert, "-seed", "12", "-size", "37x23", "plasma:", "-depth", "8", Pfad("roh.tif")}));
    for (const char* ordnung : {"II", "MM"}) {
        SCOPED_TRACE(ordnung);
        // The same picture is rewritten in each byte order first, because the EXIF data added
        // afterwards takes the order of the file.
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/tiffcp", std::string(ordnung) == "II" ? "-L" : "-B", Pfad("roh.tif"),
                                        Pfad("exif.tif")}));
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-q", "-overwrite_original", "-Make=Pixmaker",
                                        "-Model=Model Seven", "-Orientation#=6", "-ExposureTime=1/125",
                                        "-FNumber=5.6", "-DateTimeOriginal=2021:03:04 05:06:07", "-ColorSpace#=1",
                                        "-GPSLatitude=48.5", "-GPSLatitudeRef=N", Pfad("exif.tif")}));
        const Bytes d = pvtool::Lesen(Pfad("exif.tif"));
        // Confirms that exiftool kept the byte order; otherwise both rounds could test the same
        // one.
        ASSERT_EQ(std::string(d.begin(), d.begin() + 2), ordnung);
        Bildrec* b = Bild();
        Tiffinforec info;
        // The EXIF record is checked through this image, so it has to be attached before the read.
        info.Bild = b;
        Lesen f;
        f.exif = true;
        Ifdlesen(d, info, f);
        EXPECT_EQ(info.Orientierung, 6);
        EXPECT_GT(info.Exifoffset, 0);
        EXPECT_EQ(info.Colorspace, 1);  // read from the EXIF directory
        ASSERT_NE(b->Exifdaten, nullptr);
        std::vector<char> text(65536);
        ASSERT_EQ(ExifGetTagString(b->Exifdaten, kExifIfd0, 271, text.data(), text.size()), 1);
        EXPECT_STREQ(text.data(), "Pixmaker");
        ASSERT_EQ(ExifGetTagString(b->Exifdaten, kExifIfd0, 272, text.data(), text.size()), 1);
        EXPECT_STREQ(text.data(), "Model Seven");
        UInt32 z = 0, n = 0;
        ASSERT_EQ(ExifGetRational(b->Exifdaten, kExifIfdExif, 33434, z, n), 1);
        // Exact comparison is fine here: any equivalent fraction, 1/125 or 10/1250, rounds to the
        // same double.
        EXPECT_EQ(double(z) / n, 1.0 / 125);
        ASSERT_EQ(ExifGetTagString(b->Exifdaten, kExifIfdExif, 36867, text.data(), text.size()), 1);
        EXPECT_STREQ(text.data(), "2021:03:04 05:06:07");
        UInt32 l1 = 0, l2 = 0, l3 = 0, m1 = 0, m2 = 0, m3 = 0;
        ASSERT_EQ(ExifGetRational3(b->Exifdaten, kExifIfdGps, 2, l1, m1, l2, m2, l3, m3), 1);
        // Degrees, minutes and seconds are three fractions: 48 + 30/60 + 0/3600 = 48.5. The
        // tolerance allows for another split between minutes and seconds.
        EXPECT_NEAR(double(l1) / m1 + double(l2) / m2 / 60 + double(l3) / m3 / 3600, 48.5, 1e-6);
        Tiffinforecfreigeben(info);
    }
}

// ---- Rules of the vocabulary, on hand-made directories

TEST_F(TiffDirectory, TagRules) {
    // The entries come from a function because their bytes depend on the byte order of the builder
    // passed in; one row thus serves both orders.
    struct Fall {
        const char* name;
        std::function<std::vector<Eintrag>(const Tiffbau&)> eintraege;
        std::function<void(const Tiffinforec&)> pruefen;
    };
    const std::vector<Fall> faelle = {
        {"two SHORT BitsPerSample values 8, 8 give 16 bits per pixel",
         [](const Tiffbau& t) { return std::vector<Eintrag>{t.Shorts(258, {8, 8})}; },
         [](const Tiffinforec& i) {
             // Two values are added up, 8 + 8 = 16.
             EXPECT_EQ(i.Bitspropixel, 16);
             EXPECT_EQ(i.Bitsprosampleanzahl, 2);
             EXPECT_EQ(i.Bitsprosample[1], 8);
         }},
        {"three BitsPerSample values and three samples",
         [](const Tiffbau& t) { return std::vector<Eintrag>{t.Shorts(258, {16, 16, 16}), t.S(277, 3)}; },
         [](const Tiffinforec& i) {
             // Three samples of 16 bits are reported as 32 bits per pixel, not as their sum of 48.
             EXPECT_EQ(i.Bitspropixel, 32);
             EXPECT_EQ(i.Bitsprosample[2], 16);
         }},
        {"one BitsPerSample of 4 clears the defaults after it",
         [](const Tiffbau& t) { return std::vector<Eintrag>{t.S(258, 4)}; },
         [](const Tiffinforec& i) {
             EXPECT_EQ(i.Bitspropixel, 4);
             EXPECT_EQ(i.Bitsprosample[1], 0);
         }},
        {"fewer samples than BitsPerSample values",
         [](const Tiffbau& t) { return std::vector<Eintrag>{t.Shorts(258, {8, 8, 8, 8}), t.S(277, 2)}; },
         [](const Tiffinforec& i) {
             // SamplesPerPixel 2 cuts the four values down to two and clears the ones behind them.
             EXPECT_EQ(i.Bitsprosampleanzahl, 2);
             EXPECT_EQ(i.Bitsprosample[2], 0);
         }},
        {"RowsPerStrip 100 with 10 strips on 500 rows and two BitsPerSample values becomes 50",
         [](const Tiffbau& t) {
             // 10 strips of 100 rows would cover 1000 rows where the image has 500, so the value
             // is replaced by 500 / 10 = 50.
             return std::vector<Eintrag>{t.L(257, 500), t.Shorts(258, {8, 8}),
                                         t.Longs(273, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), t.S(278, 100)};
         },
         [](const Tiffinforec& i) { EXPECT_EQ(i.Rowsperstrip, 50); }},
        {"RowsPerStrip 10 with 5 strips on 48 rows and two BitsPerSample values stands (short last strip)",
         [](const Tiffbau& t) {
             // 5 strips of 10 rows cover 50, just enough for 48 rows with 8 in the last strip, so
             // nothing is corrected.
             return std::vector<Eintrag>{t.L(257, 48), t.Shorts(258, {8, 8}), t.Longs(273, {1, 2, 3, 4, 5}),
                                         t.S(278, 10)};
         },
         [](const Tiffinforec& i) { EXPECT_EQ(i.Rowsperstrip, 10); }},
        {"the same RowsPerStrip with one BitsPerSample value stands",
         [](const Tiffbau& t) {
             // Same numbers as in the case that becomes 50; the single BitsPerSample value alone
             // keeps the correction from applying.
             return std::vector<Eintrag>{t.L(257, 500), t.S(258, 8), t.Longs(273, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
                                         t.S(278, 100)};
         },
         [](const Tiffinforec& i) { EXPECT_EQ(i.Rowsperstrip, 100); }},
        {"tile sizes with strip tables only: tiled",
         [](const Tiffbau& t) {
             return std::vector<Eintrag>{t.Longs(273, {100, 200, 300}), t.Longs(279, {10, 20, 30}), t.S(322, 16),
                                         t.S(323, 32)};
         },
         [](const Tiffinforec& i) {
             // The tile sizes make the image tiled, and the strip tables stand in for the absent
             // tile tables with their location, count and type.
             EXPECT_TRUE(i.Gekachelt);
             EXPECT_EQ(i.Tileoffsetsanzahl, 3);
             EXPECT_EQ(i.Tileoffsetsort, i.Stripoffsetsort);
             EXPECT_EQ(i.Tilebytecountstyp, 4);
         }},
        {"YResolution below a third of XResolution",
         [](const Tiffbau& t) { return std::vector<Eintrag>{t.Rat(282, 300, 1), t.Rat(283, 10, 1)}; },
         [](const Tiffinforec& i) {
             // A third of 300 is 100, and 10 lies below it, so the vertical resolution is replaced
             // by the horizontal one.
             EXPECT_EQ(i.Aufloesungx, 300.0);
             EXPECT_EQ(i.Aufloesungy, 300.0);
         }},
        {"Compression 32946 is Deflate",
         [](const Tiffbau& t) { return std::vector<Eintrag>{t.S(259, 32946)}; },
         [](const Tiffinforec& i) { EXPECT_EQ(i.Kompression, 8); }},
        {"Photometric 6 gives YCbCr at 32 bits; a second one is held but does not reclassify",
         [](const Tiffbau& t) { return std::vector<Eintrag>{t.S(262, 6), t.S(262, 2)}; },
         [](const Tiffinforec& i) {
             EXPECT_EQ(i.Farbart, kTiffartycbcr);
             EXPECT_EQ(i.Photometrisch, 2);
             EXPECT_EQ(i.Bitspropixel, 32);
         }},
        {"offset tables: SHORT pair in the value field, single LONG as the value",
         [](const Tiffbau& t) { return std::vector<Eintrag>{t.Shorts(273, {111, 222}), t.L(279, 333)}; },
         [](const Tiffinforec& i) {
             // Two SHORTs fill exactly four bytes and stay in the value field, so the location
             // points into the directory. For the single LONG the location is the value 333
             // itself.
             EXPECT_EQ(i.Stripoffsetstyp, 3);
             EXPECT_EQ(i.Stripoffsetsort, 8 + 2 + 8);  // the value field of the first entry
             EXPECT_EQ(i.Stripbytecountsort, 333);
             EXPECT_EQ(i.Stripbytecountsanzahl, 1);
         }},
        {"T4 options, planar configuration, sample formats, YCbCr subsampling",
         [](const Tiffbau& t) {
             return std::vector<Eintrag>{t.Shorts(277, {3}), t.S(284, 2), t.L(292, 5), t.Shorts(339, {3, 3, 3}),
                                         t.Shorts(530, {2, 1})};
         },
         [](const Tiffinforec& i) {
             EXPECT_FALSE(i.Chunky);
             // The options value 5 has bits 0 and 2 set: bit 0 means two-dimensional coding, bit 2
             // fill bits, and the clear bit 1 means no uncompressed mode.
             EXPECT_FALSE(i.T4eindimensional);
             EXPECT_FALSE(i.T4unkomprimiert);
             EXPECT_TRUE(i.T4fuellbits);
             EXPECT_EQ(i.Sampleformat, 3);
             EXPECT_EQ(i.Sampleformate[2], 3);
             EXPECT_EQ(i.Ycbcrsubsamplingh, 2);
             EXPECT_EQ(i.Ycbcrsubsamplingv, 1);
         }},
        {"TransferFunction and GeoTIFF values",
         [](const Tiffbau& t) {
             // The builder has no helper for DOUBLE, type 12, so the eight bytes of each value are
             // appended by hand in the file's order.
             Eintrag geo{33922, 12, 2, {}};
             for (double v : {1.5, -2.25}) {
                 // The bit pattern is copied into an integer so that it can be shifted byte by
                 // byte, independent of the byte order of the machine.
                 UInt64 bits;
                 std::memcpy(&bits, &v, 8);
                 for (int k = 0; k < 8; ++k) geo.wert.push_back(UInt8(t.Le() ? bits >> (8 * k) : bits >> (56 - 8 * k)));
             }
             return std::vector<Eintrag>{t.Shorts(301, {0, 1000, 65535}), geo, t.Shorts(34735, {1, 1, 0, 4}),
                                         t.Ascii(34737, "WGS 84|")};
         },
         [](const Tiffinforec& i) {
             ASSERT_EQ(i.Transferfunktionanzahl, 3);
             const auto* tf = reinterpret_cast<const UInt8*>(i.Transferfunktion);
             // The table is kept high byte first whatever the order of the file: 1000 = 0x03E8
             // sits in bytes 2 and 3 as 03 E8.
             EXPECT_EQ(tf[2] << 8 | tf[3], 1000);
             EXPECT_EQ(tf[4] << 8 | tf[5], 65535);
             ASSERT_EQ(i.Modeltiepointanzahl, 2);
             EXPECT_EQ(i.Modeltiepoint[0], 1.5);
             EXPECT_EQ(i.Modeltiepoint[1], -2.25);
             EXPECT_EQ(i.Geokeyanzahl, 4);
             EXPECT_EQ(i.Geokeydirectory[3], 4);
             // Seven characters and the terminating zero.
             ASSERT_EQ(i.Geoasciilaenge, 8);
             EXPECT_EQ(std::string(i.Geoasciikopie), "WGS 84|");
         }},
    };
    // Both byte orders must lead to the same result, so the checks know nothing of the order.
    for (bool le : {true, false}) {
        for (const auto& f : faelle) {
            SCOPED_TRACE(std::string(f.name) + (le ? " (II)" : " (MM)"));
            Tiffbau t(le);
            t.Ifd(f.eintraege(t));
            Tiffinforec info;
            EXPECT_TRUE(Ifdlesen(t.Daten(), info).gut);
            f.pruefen(info);
            Tiffinforecfreigeben(info);
        }
    }
}

TEST_F(TiffDirectory, ColourMapByteOrder) {
    // 2 bits: four entries. All values below 32768 are taken as written in
    // the other byte order; one high value keeps the reading.
    for (bool le : {true, false}) {
        // The byte order rule is tested within each file order, since the swap is relative to the
        // order the header names.
        Tiffbau t(le);
        // Values stored swapped: 0x00FF read in the file's order is 0x00FF,
        // swapped 0xFF00.
        t.Ifd({t.S(258, 2), t.Shorts(320, {0x00FF, 0x0080, 0, 0x0010, 0x00FF, 0, 0, 0, 0x00FF, 0, 0, 0})});
        Tiffinforec info;
        Ifdlesen(t.Daten(), info);
        EXPECT_TRUE(info.Colormapvorhanden);
        // The file lists the reds of all four entries, then the greens, then the blues, while the
        // record is indexed by entry and channel. Value 4 of the list is therefore Colormap[0][1],
        // and value 8 is Colormap[0][2].
        EXPECT_EQ(info.Colormap[0][0], 0xFF00);
        EXPECT_EQ(info.Colormap[1][0], 0x8000);
        EXPECT_EQ(info.Colormap[0][1], 0xFF00);
        EXPECT_EQ(info.Colormap[0][2], 0xFF00);
        EXPECT_EQ(info.Colormap[3][0], 0x1000);

        Tiffbau u(le);
        u.Ifd({u.S(258, 2), u.Shorts(320, {0x8000, 0x0080, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})});
        Tiffinforec zwei;
        Ifdlesen(u.Daten(), zwei);
        // 0x8000 is not below 32768, so the whole map stays as read, the small 0x0080 included.
        EXPECT_EQ(zwei.Colormap[0][0], 0x8000);
        EXPECT_EQ(zwei.Colormap[1][0], 0x0080);
    }
    // More than 256 entries: the 8-bit table holds every entry's high byte.
    Tiffbau t(true);
    // 9 bits per sample give 512 entries, with 512 values for each of the three colours in a row.
    std::vector<UInt32> werte(3 * 512);
    for (UInt32 i = 0; i < 512; ++i) {
        // Red repeats after 256 entries and blue changes at 256. Entry 300 has the red of entry 44
        // but blue 0x80, so an index cut to 8 bits would be noticed.
        werte[i] = (i % 256) << 8;
        werte[512 + i] = 0xFF00;
        werte[1024 + i] = i < 256 ? 0 : 0x8000;
    }
    t.Ifd({t.S(258, 9), t.S(262, 3), t.Shorts(320, werte)});
    Tiffinforec info;
    Ifdlesen(t.Daten(), info);
    ASSERT_NE(info.Colormap8bit, nullptr);
    ASSERT_EQ(info.Colormap8bitanzahl, 512);
    const auto* m = reinterpret_cast<const UInt8*>(info.Colormap8bit);
    // The 8-bit table is interleaved, three bytes per entry, so entry 300 starts at byte 900 and
    // its red is 300 % 256 = 44.
    EXPECT_EQ(m[3 * 300 + 0], 300 % 256);
    EXPECT_EQ(m[3 * 300 + 1], 0xFF);
    EXPECT_EQ(m[3 * 300 + 2], 0x80);
    // The 16-bit map is filled as well, at least up to its entry 255.
    EXPECT_EQ(info.Colormap[255][0], 0xFF00);
    Tiffinforecfreigeben(info);
    // Releasing also sets the pointer back to null, so the record does not keep a dangling
    // address.
    EXPECT_EQ(info.Colormap8bit, nullptr);
}

TEST_F(TiffDirectory, OrientationAndSubDirectory) {
    // IFD0 Orientation 6, the EXIF directory Orientation 1 and ColorSpace 2.
    for (bool erste : {false, true}) {
        SCOPED_TRACE(erste ? "first orientation tag kept" : "last orientation tag wins");
        G_origingParameterPtr->Openexifusefirstorientationtag = erste ? 1 : 0;
        Tiffbau t(false);
        // The EXIF offset is not known yet and is written as 0. It is the third entry, so its
        // value field lies at ifd0 + 2 + 2 * 12 + 8.
        const UInt32 ifd0 = t.Ifd({t.S(256, 5), t.S(274, 6), t.L(34665, 0)});
        // Width 999 is a trap: if the reader took structure tags from here, it would replace the 5
        // of the first directory.
        const UInt32 exif = t.Ifd({t.S(274, 1), t.S(256, 999), t.S(40961, 2)});
        // Point IFD0's EXIF entry at the second directory and leave the chain at IFD0.
        t.Set32(ifd0 + 2 + 2 * 12 + 8, exif);
        t.Set32(4, ifd0);
        Tiffinforec info;
        Ifdlesen(t.Daten(), info);
        // The sub-directory is read after Orientation 6 was seen, so its 1 wins unless the
        // parameter keeps the first value.
        EXPECT_EQ(info.Orientierung, erste ? 6 : 1);
        EXPECT_EQ(info.Breite, 5);  // the structure tags of a sub-directory are skipped
        EXPECT_EQ(info.Colorspace, 2);
        EXPECT_EQ(info.Exifoffset, SInt32(exif));
        // Without following sub-directories the EXIF entry is not used.
        Tiffinforec ohne;
        Lesen f;
        f.unter = false;
        Ifdlesen(t.Daten(), ohne, f);
        EXPECT_EQ(ohne.Orientierung, 6);
        EXPECT_EQ(ohne.Exifoffset, 0);
    }
}

TEST_F(TiffDirectory, JpegPositionsAndUnknownTags) {
    G_origingParameterPtr->Opentiffshowunknowntags = 1;
    Tiffbau t(true);
    // Six entries in known positions, on which the sums below rest. The last one claims 100 bytes
    // at offset 0, yet an unknown tag needs only its number to be listed.
    t.Ifd({t.S(256, 3), t.L(513, 1234), t.L(514, 56), t.S(297, 1), t.S(0xABCD, 1), t.Roh(0x1234, 7, 100, 0)});
    Bildrec* b = Bild();
    Tiffinforec info;
    info.Bild = b;
    const Ergebnis e = Ifdlesen(t.Daten(), info);
    EXPECT_EQ(info.Jpeginterchangeformat, 1234);
    EXPECT_EQ(info.Jpeginterchangeformatlaenge, 56);
    // Tag 513 is the second entry: header 8, count 2, one entry of 12 and 8 to its value field
    // make 30. Tag 514 follows 12 bytes later at 42.
    EXPECT_EQ(e.jpegoffset, 8 + 2 + 12 * 1 + 8);
    EXPECT_EQ(e.jpeglaenge, 8 + 2 + 12 * 2 + 8);
    // 8 + 2 + 72 = 82, the position of the next-directory field.
    EXPECT_EQ(e.position, 8 + 2 + 12 * 6);
    // Unknown tags are listed in file order, and the known tags around them stay out.
    EXPECT_EQ(e.unbekannt, (std::vector<UInt16>{0xABCD, 0x1234}));
    ASSERT_NE(b->Kommentarhdl, nullptr);
    // The handle holds text without a terminating zero, so its size gives the length.
    EXPECT_EQ(std::string(*b->Kommentarhdl, std::size_t(GetHandleSize(b->Kommentarhdl))),
              "Ignored Tags: $ABCD + $1234");

    Str255 hex;
    // The result has four digits with leading zeros, in capitals.
    Tifftaghexholen(0x0129, hex);
    EXPECT_EQ(hex.str(), "0129");
    Tifftaghexholen(0xFFFF, hex);
    EXPECT_EQ(hex.str(), "FFFF");
}

// ---- Malformed directories

TEST_F(TiffDirectory, BadEntryCounts) {
    // The stored count, the preview flag and whether a message is expected; the read fails in all
    // three rows.
    struct Fall {
        const char* name;
        SInt32 anzahl;
        bool vorschau;
        bool meldung;
    };
    for (const Fall f : {Fall{"201 entries", 201, false, true}, Fall{"0 entries", 0, false, true},
                         Fall{"201 entries in preview", 201, true, false}}) {
        SCOPED_TRACE(f.name);
        Tiffbau t(true);
        // All 201 entries are really present whatever count is stored, so the refusal can only
        // come from the count and not from missing data.
        std::vector<Eintrag> e(201, t.S(256, 77));
        t.Ifd(e, 0, f.anzahl);
        Tiffinforec info;
        // Has to exist before the read to collect its messages.
        pvtest::Messages meldungen;
        Lesen l;
        l.vorschau = f.vorschau;
        EXPECT_FALSE(Ifdlesen(t.Daten(), info, l).gut);
        // Not one of the entries with width 77 may have been taken over.
        EXPECT_EQ(info.Breite, 0);
        EXPECT_EQ(!meldungen.Text().empty(), f.meldung) << meldungen.Text();
    }
}

// Each row builds a damaged file and states what may still be read from it. The reader has to come
// back, keep to the data and leave a record that can be released.
TEST_F(TiffDirectory, HostileDirectoriesReadWithoutHarm) {
    struct Fall {
        const char* name;
        std::function<Bytes()> machen;
        std::function<void(const Tiffinforec&, const Ergebnis&)> pruefen;
    };
    const std::vector<Fall> faelle = {
        {"the chain loops back to the first directory",
         [] {
             Tiffbau t(true);
             const UInt32 a = t.Ifd({t.S(256, 1)});
             // Taken before the second call of Ifd, which moves the remembered position to the
             // second directory.
             const UInt32 naechster = t.Naechsterfeld();
             const UInt32 b = t.Ifd({t.S(257, 2)}, a);
             t.Set32(naechster, b);
             t.Set32(4, a);
             return t.Daten();
         },
         [](const Tiffinforec& i, const Ergebnis& e) {
             EXPECT_EQ(i.Breite, 1);
             // The height stands only in the second directory, so the chain was followed once and
             // then ended at the repeated offset.
             EXPECT_EQ(i.Hoehe, 2);
             EXPECT_TRUE(e.gut);
         }},
        {"a directory that names itself as the next",
         [] {
             Tiffbau t(false);
             // The directory itself starts at 8, the offset given as its successor.
             t.Ifd({t.S(256, 1)}, 8);
             return t.Daten();
         },
         [](const Tiffinforec& i, const Ergebnis&) { EXPECT_EQ(i.Breite, 1); }},
        {"huge counts and offsets past the end",
         [] {
             Tiffbau t(true);
             // Some counts overflow when multiplied by the size of a value: 0x40000000 LONGs take
             // 2^32 bytes, which is 0 in 32 bits, and 0x40000001 appear to take 4. A bounds check
             // on the wrapped product would let them through.
             t.Ifd({t.Roh(258, 3, 0xFFFFFFFF, 0x7FFFFFF0), t.Roh(273, 4, 0xFFFFFFFF, 0xFFFFFFF0),
                    t.Roh(279, 4, 0x40000000, 20), t.Roh(282, 5, 1, 0xFFFFFFFF), t.Roh(301, 3, 0xFFFFFFFF, 0x100),
                    t.Roh(320, 3, 0xFFFFFFFF, 0xFFFFFF00), t.Roh(339, 3, 0xFFFFFFFF, 0xFFFFFFF8),
                    t.Roh(700, 1, 0xFFFFFFFF, 30), t.Roh(33550, 12, 0xFFFFFFFF, 0xFFFFFFF0),
                    t.Roh(33723, 4, 0x40000001, 8), t.Roh(34377, 7, 0xFFFFFFFF, 8),
                    t.Roh(34665, 4, 1, 0xFFFFFFF0), t.Roh(34737, 2, 0xFFFFFFFF, 8), t.Roh(34853, 4, 1, 0x7FFFFFFF)});
             return t.Daten();
         },
         [](const Tiffinforec& i, const Ergebnis& e) {
             EXPECT_TRUE(e.gut);
             // The count is limited to the size of the array, and the values, which lie outside
             // the data, read as 0.
             EXPECT_EQ(i.Bitsprosampleanzahl, kTiffbitsprosamplemax);
             EXPECT_EQ(i.Bitsprosample[0], 0);
             EXPECT_EQ(i.Stripoffsetsanzahl, 0);  // the table lies outside the data
             // The sum on the right is the file size, 182 bytes with 14 entries and no data area.
             // The table may be shortened but must end within it.
             EXPECT_LE(SInt64(i.Stripbytecountsanzahl) * 4 + i.Stripbytecountsort, 8 + 2 + 14 * 12 + 4);
             // A resolution whose fraction lies outside the data comes out as 1.
             EXPECT_EQ(i.Aufloesungx, 1.0);
             EXPECT_EQ(i.Modelpixelscaleanzahl, kTiffgeowertemax);
             EXPECT_EQ(i.Exifadresse, nullptr);
         }},
        {"a directory cut off by the end of the file",
         [] {
             Tiffbau t(true);
             t.Ifd({t.S(256, 9), t.S(257, 4), t.S(258, 8)});
             Bytes d = t.Daten();
             // Leaves the first entry whole and 5 bytes of the second, so the width can be read
             // but not the height.
             d.resize(8 + 2 + 12 + 5);
             // The low byte of the entry count: 50 entries are claimed, a number the reader
             // accepts, so it is the end of the data that has to stop it.
             d[8] = 50;
             return d;
         },
         [](const Tiffinforec& i, const Ergebnis&) {
             EXPECT_EQ(i.Breite, 9);
             EXPECT_EQ(i.Hoehe, 0);
         }},
        {"the first directory lies past the end",
         [] {
             Tiffbau t(true);
             t.Ifd({t.S(256, 9)});
             Bytes d = t.Daten();
             // The header still points to 8, where only one byte of the two-byte entry count
             // remains.
             d.resize(9);
             return d;
         },
         [](const Tiffinforec& i, const Ergebnis& e) {
             EXPECT_FALSE(e.gut);
             EXPECT_EQ(i.Breite, 0);
         }},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const Bytes d = f.machen();
        // The data is copied into a block of exactly its size, so any read
        // past it is a finding.
        std::vector<UInt8> genau(d);
        genau.shrink_to_fit();
        Bildrec* b = Bild();
        Tiffinforec info;
        info.Bild = b;
        Lesen l;
        // Following the chain, the EXIF data and the description are all switched on to send the
        // damaged entries through as much of the reader as possible.
        l.kette = true;
        l.exif = true;
        l.beschreibung = true;
        pvtest::Messages meldungen;
        const Ergebnis e = Ifdlesen(genau, info, l);
        f.pruefen(info, e);
        // The position returned must not lie behind the data either, since a caller may go on
        // reading from it.
        EXPECT_LE(e.position, SInt32(genau.size()));
        Tiffinforecfreigeben(info);
    }
}

// ---- The thumbnail and orientation of an EXIF block

TEST_F(TiffDirectory, ExifBlockThumbnailAndOrientation) {
    for (bool le : {true, false}) {
        Tiffbau t(le);
        t.Ifd({t.S(274, 8)});
        // Fetched before the second directory is built, because that call changes the remembered
        // link position.
        const UInt32 feld = t.Naechsterfeld();
        t.Set32(feld, t.Ifd({t.L(513, 40), t.L(514, 10)}));
        Bytes d = t.Daten();
        // The thumbnail occupies bytes 40 to 49, so the block must have at least 50 bytes for it
        // to count as present.
        ASSERT_GE(d.size(), 50u);
        // Starting at -1 shows that the results were written by the call.
        SInt32 o = -1, l = -1, orientierung = -1;
        EXPECT_TRUE(Tiff_exif_einlesen(nullptr, d.data(), SInt32(d.size()), 0, o, l, orientierung));
        EXPECT_EQ(orientierung, 8);
        EXPECT_EQ(o, 40);
        EXPECT_EQ(l, 10);
        // A thumbnail that would lie past the block is not handed out.
        Tiffbau u(le);
        u.Ifd({u.S(274, 3)});
        const UInt32 ufeld = u.Naechsterfeld();
        // 40 + 1000 reaches far past the block of 56 bytes.
        u.Set32(ufeld, u.Ifd({u.L(513, 40), u.L(514, 1000)}));
        // o and l still hold 40 and 10 from the first call, so the zeros expected below must be
        // written by this one. The orientation is still delivered and the call succeeds without a
        // thumbnail.
        EXPECT_TRUE(Tiff_exif_einlesen(nullptr, u.Daten().data(), SInt32(u.Daten().size()), 0, o, l, orientierung));
        EXPECT_EQ(orientierung, 3);
        EXPECT_EQ(o, 0);
        EXPECT_EQ(l, 0);
    }
    struct Kopf {
        const char* name;
        Bytes d;
    };
    // Each header breaks one condition: the byte order mark, the number 42, a directory offset
    // inside the header, an offset equal to the block size of 10, and the length.
    for (const Kopf& k : {Kopf{"not TIFF", {'X', 'X', 0, 42, 0, 0, 0, 8, 0, 0}},
                          Kopf{"magic 41", {'I', 'I', 41, 0, 8, 0, 0, 0, 0, 0}},
                          Kopf{"IFD offset 4", {'M', 'M', 0, 42, 0, 0, 0, 4, 0, 0}},
                          Kopf{"IFD offset past the end", {'M', 'M', 0, 42, 0, 0, 0, 10, 0, 0}},
                          Kopf{"too short", {'M', 'M', 0}}}) {
        SCOPED_TRACE(k.name);
        SInt32 o = -1, l = -1, orientierung = 77;
        EXPECT_FALSE(Tiff_exif_einlesen(nullptr, k.d.data(), SInt32(k.d.size()), 0, o, l, orientierung));
        EXPECT_EQ(o, 0);
        EXPECT_EQ(l, 0);
        // On failure the thumbnail values are cleared, but the orientation of the caller stays
        // untouched.
        EXPECT_EQ(orientierung, 77);
    }
}

// ---- ASCII fields from the comment

TEST_F(TiffDirectory, AsciiFieldsFromTheComment) {
    Bildrec* b = Bild();
    // One "KEY: value" pair per line, separated by carriage returns. The values are chosen by
    // length around the four bytes that fit into an entry.
    const std::string kommentar =
        "SCANNER: abc\rSOFTWARE: abcd\rOWNER: \rHOST: a\rDATE: 2009:13:40 99:99:99 and more\rCOPYRIGHT: x";
    // The handle has exactly the length of the text and no terminating zero, so the search has to
    // go by its size.
    b->Kommentarhdl = NewHandle(Size(kommentar.size()));
    std::memcpy(*b->Kommentarhdl, kommentar.data(), kommentar.size());

    UInt8 block[64];
    // A fill other than zero shows that terminators and pad bytes are really written.
    std::memset(block, 0xAA, sizeof block);
    SInt32 position = 10;
    Tiffasciifeld f;

    // "abc" and its zero make four bytes, which fit into the entry itself, so the block and the
    // position stay as they are.
    EXPECT_TRUE(Tiffasciifeldschreiben(b, block, sizeof block, position, "SCANNER", f));
    EXPECT_TRUE(f.Inline);
    EXPECT_EQ(f.Anzahl, 4);
    EXPECT_EQ(std::memcmp(f.Inlinebytes, "abc", 4), 0);
    EXPECT_EQ(position, 10);

    // "abcd" and its zero make five bytes, one too many for the entry. They go to position 10 and
    // take 6 bytes with the pad, while the count stays 5.
    EXPECT_TRUE(Tiffasciifeldschreiben(b, block, sizeof block, position, "SOFTWARE", f));
    EXPECT_FALSE(f.Inline);
    EXPECT_EQ(f.Anzahl, 5);
    EXPECT_EQ(f.Offset, 10);
    EXPECT_EQ(std::memcmp(block + 10, "abcd\0\0", 6), 0);  // padded to even length
    EXPECT_EQ(position, 16);

    EXPECT_TRUE(Tiffasciifeldschreiben(b, block, sizeof block, position, "HOST", f));
    EXPECT_EQ(f.Anzahl, 2);

    // An empty value and a missing key give no field.
    EXPECT_FALSE(Tiffasciifeldschreiben(b, block, sizeof block, position, "OWNER", f));
    // The record still held the 2 of HOST, so a failed call has to reset it.
    EXPECT_EQ(f.Anzahl, 0);
    EXPECT_FALSE(Tiffasciifeldschreiben(b, block, sizeof block, position, "DESCRIPTION", f));

    // Only the pattern of digits and separators counts; the text is cut to 19.
    EXPECT_TRUE(Tiffasciifeldschreiben(b, block, sizeof block, position, "DATE", f));
    // 19 characters and the zero give 20 bytes, already even, which moves the position from 16 to
    // 36. Month 13 and day 40 pass, as the values are not checked.
    EXPECT_EQ(f.Anzahl, 20);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block + f.Offset)), "2009:13:40 99:99:99");
    EXPECT_EQ(position, 36);

    // No room left in the block.
    SInt32 voll = 60;
    // Only 4 of the 64 bytes are left and the value needs 5, so nothing is stored and the position
    // does not move.
    EXPECT_FALSE(Tiffasciifeldschreiben(b, block, sizeof block, voll, "SOFTWARE", f));
    EXPECT_EQ(voll, 60);

    // Dates that do not fit the pattern become the current date and time.
    const std::regex jetzt(R"(\d{4}:\d\d:\d\d \d\d:\d\d:\d\d)");
    // The four values miss the pattern in different ways: dashes, missing seconds, a T in place of
    // the space, and letters in place of digits.
    for (const char* wert : {"2009-01-01", "2009:01:01 12:00", "2009:01:01T12:00:00", "abcd:ef:gh ij:kl:mn"}) {
        // The date is replaced in place and can be longer than the input, so the buffer needs room
        // for at least 20 bytes.
        char puffer[256];
        std::strcpy(puffer, wert);
        Tiffdatumnormalisieren(puffer);
        EXPECT_TRUE(std::regex_match(puffer, jetzt)) << wert << " -> " << puffer;
        EXPECT_STRNE(puffer, wert);
    }
    // A value that fits the pattern must come back unchanged.
    char gut[256] = "2001:02:03 04:05:06";
    Tiffdatumnormalisieren(gut);
    EXPECT_STREQ(gut, "2001:02:03 04:05:06");
}

}  // namespace
