// Multi-page files: splitting a multi-page TIFF that tiffcp joined from pages
// of mixed depths and compressions gives one file per page with the pixels of
// tiffsplit's pages; the split names are cut and numbered; an edited page goes
// back into its multi-page file with the other pages as they were, and a
// failure leaves the file byte for byte as it was; every page of a document
// goes into one multi-page TIFF; and the page choice of the multi-page readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../fileio/save_test_support.h"
#include "fileio/FileIO.h"
#include "formats/core/IfdWalker.h"
#include "metadata/Exif.h"
#include "formats/tiffjpeg/MultiPageTiff.h"
#include "prefs/SettingsSnapshot.h"

namespace {

using Bytes = std::vector<UInt8>;
using pvtest::FileSandbox;

const char* const kConvert = "/usr/bin/convert";
const char* const kCompare = "/usr/bin/compare";
const char* const kTiffcp = "/usr/bin/tiffcp";
const char* const kTiffsplit = "/usr/bin/tiffsplit";
const char* const kTiffinfo = "/usr/bin/tiffinfo";

int Seiten(const std::string& pfad) {
    std::string aus;
    if (!pvtool::Ausfuehren({kTiffinfo, "-D", pfad}, &aus)) return -1;
    int n = 0;
    for (std::size_t p = 0; (p = aus.find("TIFF Directory at offset", p)) != std::string::npos; ++p) ++n;
    return n;
}

bool Gleichepixel(const std::string& a, const std::string& b) {
    return pvtool::Ausfuehren({kCompare, "-metric", "AE", a, b, "null:"});
}

std::vector<std::string> Dateien(const std::string& ordner) {
    std::vector<std::string> namen;
    for (const auto& e : std::filesystem::directory_iterator(ordner)) namen.push_back(e.path().filename().string());
    std::sort(namen.begin(), namen.end());
    return namen;
}

class TiffPages : public pvtest::SaveFixture {
protected:
    void SetUp() override {
        SaveFixture::SetUp();
        for (const char* w : {kConvert, kCompare, kTiffcp, kTiffsplit, kTiffinfo})
            if (!pvtool::Vorhanden(w)) GTEST_SKIP() << w << " missing";
        Parameterrec& p = *G_origingParameterPtr;
        p.Opentiffmultipagekind = 1;  // the operations take every page whatever the setting
        p.Savetiffmethod = 1;
        p.Savetiffexif = p.Savetiffiptc = p.Savetifficc = p.Savetiffembedxmp = p.Savetiffpathes = 0;
        pv::alerts::AnswerAlertsWith(0);
    }

    // Four pages of mixed kinds joined by tiffcp: RGB with LZW, grey with
    // deflate, bilevel with Group 4, a palette with PackBits.
    void Mehrseitig(const std::string& name) {
        const std::vector<std::vector<std::string>> seiten = {
            {"-size", "40x30", "gradient:red-blue", "-depth", "8", "-compress", "lzw"},
            {"-size", "24x20", "gradient:", "-colorspace", "gray", "-depth", "8", "-compress", "zip"},
            {"-size", "33x17", "pattern:checkerboard", "-monochrome", "-compress", "group4"},
            {"-size", "20x20", "-seed", "4", "plasma:", "+dither", "-colors", "16", "-type", "palette", "-compress", "rle"},
        };
        std::vector<std::string> tiffcp = {kTiffcp};
        for (std::size_t i = 0; i < seiten.size(); ++i) {
            std::vector<std::string> a = {kConvert};
            a.insert(a.end(), seiten[i].begin(), seiten[i].end());
            a.push_back(Pfad("teil" + std::to_string(i) + ".tif"));
            ASSERT_TRUE(pvtool::Ausfuehren(a)) << i;
            tiffcp.push_back(Pfad("teil" + std::to_string(i) + ".tif"));
        }
        tiffcp.push_back(Pfad(name));
        ASSERT_TRUE(pvtool::Ausfuehren(tiffcp));
        for (std::size_t i = 0; i < seiten.size(); ++i) std::filesystem::remove(Pfad("teil" + std::to_string(i) + ".tif"));
    }
    Bildrec* Dokument(const std::string& name) {
        Bildrec* b = Bild(4, 4, FourCC("TIFF"));
        b->Dateispec = Spec(name);
        b->Dateivorhanden = true;
        return b;
    }
};

TEST_F(TiffPages, SplittingWritesEachPageWithTiffsplitsPixels) {
    Mehrseitig("multi.tif");
    ASSERT_EQ(Seiten(Pfad("multi.tif")), 4);
    FileSandbox::Mkdir(Pfad("ref"));
    ASSERT_TRUE(pvtool::Ausfuehren({kTiffsplit, Pfad("multi.tif"), Pfad("ref/page")}));
    const std::vector<std::string> referenz = Dateien(Pfad("ref"));
    ASSERT_EQ(referenz.size(), 4u);

    FileSandbox::Mkdir(Pfad("out"));
    const std::string gewaehlt = Pfad("out/Harbour.tif");
    pv::ui::driver::AnswerNextFileDialog(gewaehlt.c_str());
    Segmenttifffile(Dokument("multi.tif"));
    const std::vector<std::string> geschrieben = Dateien(Pfad("out"));
    ASSERT_EQ(geschrieben, (std::vector<std::string>{"Harbour 001.tif", "Harbour 002.tif", "Harbour 003.tif",
                                                     "Harbour 004.tif"}));
    for (std::size_t i = 0; i < referenz.size(); ++i) {
        SCOPED_TRACE(geschrieben[i]);
        EXPECT_EQ(Seiten(Pfad("out/" + geschrieben[i])), 1);
        EXPECT_TRUE(Gleichepixel(Pfad("ref/" + referenz[i]), Pfad("out/" + geschrieben[i])));
    }
}

TEST_F(TiffPages, SplitNamesAreCutAndACancelWritesNothing) {
    Mehrseitig("multi.tif");
    FileSandbox::Mkdir(Pfad("out"));
    // Thirty characters without an extension: the first 23 stay.
    const std::string dreissig = "Abcdefghijklmnopqrstuvwxyz1234";
    pv::ui::driver::AnswerNextFileDialog(Pfad("out/" + dreissig).c_str());
    Segmenttifffile(Dokument("multi.tif"));
    const std::vector<std::string> geschrieben = Dateien(Pfad("out"));
    ASSERT_EQ(geschrieben.size(), 4u);
    EXPECT_EQ(geschrieben[0], dreissig.substr(0, 23) + " 001.tif");
    EXPECT_EQ(geschrieben[3], dreissig.substr(0, 23) + " 004.tif");

    // Cancelled: nothing is written.
    FileSandbox::Mkdir(Pfad("leer"));
    pv::ui::driver::AnswerNextFileDialog(nullptr);
    Segmenttifffile(Dokument("multi.tif"));
    EXPECT_TRUE(Dateien(Pfad("leer")).empty());
}

// A chosen name in any script (Cyrillic, known by a stand-in name) gives
// the split files its own characters, cut by characters, not bytes.
TEST_F(TiffPages, SplitNamesKeepTheChosenNamesCharacters) {
    Mehrseitig("multi.tif");
    struct Fall {
        std::string gewaehlt, basis;
    };
    const std::string kyrillisch = "\xD0\x93\xD0\xB0\xD0\xB2\xD0\xB0\xD0\xBD\xD1\x8C";  // 6 characters
    const std::vector<Fall> faelle = {
        {kyrillisch + ".tif", kyrillisch},
        // 4 x 6 = 24 characters: the first 23 stay, the last letter of the fourth word goes.
        {kyrillisch + kyrillisch + kyrillisch + kyrillisch + ".tiff", (kyrillisch + kyrillisch + kyrillisch + kyrillisch).substr(0, 46)},
        {"\xC3\x96lbilder vom Hafen am Meer.tif", "\xC3\x96lbilder vom Hafen am M"},
    };
    int n = 0;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.gewaehlt);
        const std::string ordner = "out" + std::to_string(n++);
        FileSandbox::Mkdir(Pfad(ordner));
        pv::ui::driver::AnswerNextFileDialog(Pfad(ordner + "/" + f.gewaehlt).c_str());
        Segmenttifffile(Dokument("multi.tif"));
        const std::vector<std::string> geschrieben = Dateien(Pfad(ordner));
        ASSERT_EQ(geschrieben.size(), 4u);
        EXPECT_EQ(geschrieben[0], f.basis + " 001.tif");
        EXPECT_EQ(geschrieben[3], f.basis + " 004.tif");
        EXPECT_EQ(Seiten(Pfad(ordner + "/" + geschrieben[1])), 1);
    }
}

TEST_F(TiffPages, AnEditedPageGoesBackWithTheOtherPagesUnchanged) {
    Mehrseitig("multi.tif");
    std::filesystem::copy_file(Pfad("multi.tif"), Pfad("vorher.tif"));
    // The page 2 (index 1) is replaced by a 32-bit image of the fixture's pattern.
    Bildrec* b = Bild(30, 20, FourCC("TIFF"));
    b->Dateispec = Spec("multi.tif");
    b->Dateivorhanden = true;
    b->Seitenanzahl = 4;
    b->Seitenindex = 1;
    b->Aufloesungx = b->Aufloesungy = 72;
    ASSERT_TRUE(Tiffmultipageaendern(b, b->Bildgworld, 30, 20, Spec("multi.tif"), 0, nullptr));
    EXPECT_EQ(Seiten(Pfad("multi.tif")), 4);
    for (int i : {0, 2, 3}) {
        const std::string seite = "[" + std::to_string(i) + "]";
        EXPECT_TRUE(Gleichepixel(Pfad("vorher.tif") + seite, Pfad("multi.tif") + seite)) << i;
    }
    std::string groesse;
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/identify", "-format", "%wx%h", Pfad("multi.tif") + "[1]"}, &groesse));
    EXPECT_EQ(groesse, "30x20");
    // Only the file and the reference are left.
    EXPECT_EQ(Dateien(Pfad("")), (std::vector<std::string>{"multi.tif", "vorher.tif"}));

    // A page that cannot be read: the file stays as it was, nothing is left.
    Bytes d = pvtool::Lesen(Pfad("multi.tif"));
    std::string aus;
    ASSERT_TRUE(pvtool::Ausfuehren({kTiffinfo, "-D", Pfad("multi.tif")}, &aus));
    // Cut the file in the middle of the last page's data by pointing the
    // third directory's next offset into nowhere.
    std::vector<std::size_t> orte;
    for (std::size_t p = 0; (p = aus.find("TIFF Directory at offset 0x", p)) != std::string::npos; ++p)
        orte.push_back(std::stoul(aus.substr(p + 27), nullptr, 16));
    ASSERT_EQ(orte.size(), 4u);
    const bool intel = d[0] == 'I';
    const std::size_t n = intel ? d[orte[3]] | d[orte[3] + 1] << 8 : d[orte[3]] << 8 | d[orte[3] + 1];
    for (std::size_t i = 0; i < n; ++i) {
        UInt8* e = d.data() + orte[3] + 2 + 12 * i;
        const UInt16 tag = UInt16(intel ? e[0] | e[1] << 8 : e[0] << 8 | e[1]);
        if (tag == 256 || tag == 257) std::fill(e + 8, e + 12, UInt8(0));  // no width, no height
    }
    pvtool::Schreiben(Pfad("multi.tif"), d);
    b->Seitenindex = 0;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Tiffmultipageaendern(b, b->Bildgworld, 30, 20, Spec("multi.tif"), 1, nullptr));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(pvtool::Lesen(Pfad("multi.tif")), d);
    EXPECT_EQ(Dateien(Pfad("")), (std::vector<std::string>{"multi.tif", "vorher.tif"}));
}

// Which directories of the chain have an EXIF pointer (34665).
std::vector<bool> Mitexif(const Bytes& d) {
    namespace ifd = pv::formats::ifd;
    pv::bytes::ByteReader r(d.data(), d.size(), d.at(0) == 'I');
    r.skip(4);
    std::vector<bool> ergebnis;
    UInt32 ort = r.u32();
    ifd::Chain kette(16);
    while (ort != 0 && kette.Enter(ort)) {
        ifd::Directory dir;
        if (!ifd::ReadDirectory(r, ort, dir)) break;
        bool exif = false;
        ifd::ForEachEntry(r, dir, [&](const ifd::Entry& e) {
            exif = exif || e.tag == 34665;
            return true;
        });
        ergebnis.push_back(exif);
        if (!ifd::NextOffset(r, dir, ort)) break;
    }
    return ergebnis;
}

TEST_F(TiffPages, OnlyTheFirstPageCarriesMetadata) {
    Mehrseitig("multi.tif");
    G_origingParameterPtr->Savetiffexif = 1;
    Bildrec* b = Bild(30, 20, FourCC("TIFF"));
    ExifAllocInfo(b->Exifdaten);
    ExifAppendStringTag(b->Exifdaten, kExifIfdExif, 0x9003, "2024:05:06 07:08:09");
    b->Dateispec = Spec("multi.tif");
    b->Dateivorhanden = true;
    b->Seitenanzahl = 4;
    b->Aufloesungx = b->Aufloesungy = 72;
    // Page 0 edited: it gets the metadata, the others none.
    b->Seitenindex = 0;
    ASSERT_TRUE(Tiffmultipageaendern(b, b->Bildgworld, 30, 20, Spec("multi.tif"), 0, nullptr));
    EXPECT_EQ(Mitexif(pvtool::Lesen(Pfad("multi.tif"))), (std::vector<bool>{true, false, false, false}));
    // Page 2 edited: the edited page carries none, page 0 keeps its own.
    b->Seitenindex = 2;
    ASSERT_TRUE(Tiffmultipageaendern(b, b->Bildgworld, 30, 20, Spec("multi.tif"), 0, nullptr));
    EXPECT_EQ(Mitexif(pvtool::Lesen(Pfad("multi.tif"))), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(G_origingParameterPtr->Savetiffexif, 1);
    ExifDisposeInfo(b->Exifdaten);
}

TEST_F(TiffPages, EveryPageOfADocumentGoesIntoOneTiff) {
    Mehrseitig("multi.tif");
    std::filesystem::copy_file(Pfad("multi.tif"), Pfad("vorher.tif"));
    pvtool::Schreiben(Pfad("ziel.tif"), Bytes{'o', 'l', 'd'});
    ASSERT_TRUE(Converttotiff(Spec("multi.tif"), Spec("ziel.tif"), 4, 1));
    EXPECT_EQ(Seiten(Pfad("ziel.tif")), 4);
    for (int i = 0; i < 4; ++i) {
        const std::string seite = "[" + std::to_string(i) + "]";
        EXPECT_TRUE(Gleichepixel(Pfad("vorher.tif") + seite, Pfad("ziel.tif") + seite)) << i;
    }
    EXPECT_EQ(Dateien(Pfad("")), (std::vector<std::string>{"multi.tif", "vorher.tif", "ziel.tif"}));
    // A source page that cannot be read: the old target stays.
    pvtool::Schreiben(Pfad("ziel.tif"), Bytes{'o', 'l', 'd'});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Converttotiff(Spec("missing.tif"), Spec("ziel.tif"), 2, 1));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(pvtool::Lesen(Pfad("ziel.tif")), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(Dateien(Pfad("")), (std::vector<std::string>{"multi.tif", "vorher.tif", "ziel.tif"}));
}

TEST_F(TiffPages, ThePageChoiceOfMultiPageReaders) {
    struct Fall {
        SInt32 art, fest, anzahl;
        SInt32 index, neueanzahl;
    };
    const Fall faelle[] = {
        {2, 0, 7, 2, 1}, {2, 0, 2, 0, 1}, {1, 0, 7, 0, 1}, {3, 0, 7, 6, 1},
        {4, 9, 7, 6, 1}, {4, 3, 7, 2, 1}, {2, 0, 1, -5, 1}, {9, 0, 7, -5, 7},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::to_string(f.art) + "/" + std::to_string(f.anzahl));
        const pv::prefs::SettingsOverride art([&](Parameterrec& q) {
            q.Opentiffmultipagekind = f.art;
            q.Openmultipagepage = f.fest;
        });
        SInt32 anzahl = f.anzahl, index = -5;
        Seitebestimmen(anzahl, index, 0, nullptr);
        EXPECT_EQ(index, f.index);
        EXPECT_EQ(anzahl, f.neueanzahl);
    }
    // Kind 0 steps through the pages of a batch and keeps the count.
    const pv::prefs::SettingsOverride art([](Parameterrec& q) { q.Opentiffmultipagekind = 0; });
    Seitenzaehlerrec zaehler;
    for (SInt32 erwartet = 0; erwartet < 3; ++erwartet) {
        SInt32 anzahl = 3, index = -1;
        Seitebestimmen(anzahl, index, 1, &zaehler);
        EXPECT_EQ(index, erwartet);
        EXPECT_EQ(anzahl, 3);
    }
}

}  // namespace
