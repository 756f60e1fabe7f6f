// Saving a document of several pages as TIFF: a multi-page TIFF saved in
// place or under a new name keeps every page with the edited one in its
// place and the others pixel for pixel as they were; a multi-page document of
// another format becomes a TIFF of all its pages; only the selection gives
// one page; and a write that fails part way leaves the old file byte for
// byte as it was, with nothing left beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "save_test_support.h"
#include "fileio/FileIO.h"
#include "prefs/SaveCodes.h"
#include "platform/files/WriteFailure.h"
#include "windows/CloseImage.h"

namespace {

using Bytes = std::vector<UInt8>;
using Namen = std::vector<std::string>;
using pvtest::FileSandbox;

const char* const kCompare = "/usr/bin/compare";
const char* const kTiffcp = "/usr/bin/tiffcp";
const char* const kTiffinfo = "/usr/bin/tiffinfo";
const char* const kIdentify = "/usr/bin/identify";

// The number of directories tiffinfo finds (-1 when it cannot read the file).
int Seiten(const std::string& pfad) {
    std::string aus;
    if (!pvtool::Ausfuehren({kTiffinfo, pfad}, &aus)) return -1;
    int n = 0;
    for (std::size_t p = 0; (p = aus.find("TIFF Directory at offset", p)) != std::string::npos; ++p) ++n;
    return n;
}

// The number of images ImageMagick finds in the file.
int Bilder(const std::string& pfad) {
    std::string aus;
    if (!pvtool::Ausfuehren({kIdentify, "-format", "x", pfad}, &aus)) return -1;
    return int(aus.size());
}

// Whether ImageMagick sees no differing pixel (with the fuzz given).
bool Gleichepixel(const std::string& a, const std::string& b, const char* fuzz = "0") {
    return pvtool::Ausfuehren({kCompare, "-fuzz", fuzz, "-metric", "AE", a, b, "null:"});
}

class MultipageSave : public pvtest::SaveFixture {
protected:
    void SetUp() override {
        SaveFixture::SetUp();
        for (const char* w : {pvtool::kConvert, kCompare, kTiffcp, kTiffinfo, kIdentify})
            if (!pvtool::Vorhanden(w)) GTEST_SKIP() << w << " missing";
        Parameterrec& p = *G_origingParameterPtr;
        p.Opentiffmultipagekind = 0;  // the page asked for is the page opened
        p.Savetiffmethod = 1;
        p.Savetiffexif = p.Savetiffiptc = p.Savetifficc = p.Savetiffembedxmp = p.Savetiffpathes = 0;
        p.Saveformatselection = kTiffcode;
        pv::alerts::AnswerAlertsWith(0);
    }
    void TearDown() override {
        for (Bildrec*& b : offen_) Fensterinhaltloeschen(b);
        SaveFixture::TearDown();
    }

    // Three pages joined by tiffcp: RGB with LZW, RGB with deflate, grey
    // with PackBits.
    void Dreiseitig(const std::string& name) {
        const std::vector<std::vector<std::string>> seiten = {
            {"-size", "40x30", "gradient:red-blue", "-depth", "8", "-compress", "lzw"},
            {"-size", "24x20", "-seed", "7", "plasma:", "-depth", "8", "-type", "truecolor", "-compress", "zip"},
            {"-size", "30x20", "gradient:", "-colorspace", "gray", "-depth", "8", "-compress", "rle"},
        };
        std::vector<std::string> tiffcp = {kTiffcp};
        for (std::size_t i = 0; i < seiten.size(); ++i) {
            std::vector<std::string> a = {pvtool::kConvert};
            a.insert(a.end(), seiten[i].begin(), seiten[i].end());
            a.push_back(Pfad("teil" + std::to_string(i) + ".tif"));
            ASSERT_TRUE(pvtool::Ausfuehren(a)) << i;
            tiffcp.push_back(Pfad("teil" + std::to_string(i) + ".tif"));
        }
        tiffcp.push_back(Pfad(name));
        ASSERT_TRUE(pvtool::Ausfuehren(tiffcp));
        for (std::size_t i = 0; i < seiten.size(); ++i) std::filesystem::remove(Pfad("teil" + std::to_string(i) + ".tif"));
        ASSERT_EQ(Seiten(Pfad(name)), 3);
    }

    // Opens page `seite` (from 0) of the file as a document.
    Bildrec* Oeffnen(const std::string& name, SInt32 seite) {
        Seitenanforderung anforderung;
        anforderung.aktiv = true;
        anforderung.seite = seite;
        Bildrec* b = nullptr;
        const bool ok = Bildladen(1, b, true, Spec(name), false, 1, false, false, 0, 0, false, &anforderung, nullptr);
        if (b) offen_.push_back(b);
        EXPECT_TRUE(ok) << name;
        return ok ? b : nullptr;
    }

    // Paints the rectangle pure red and writes what the page must then look
    // like: the page as ImageMagick reads it with the same rectangle drawn.
    void Bearbeiten(Bildrec* b, const std::string& datei, int seite, const std::string& erwartet) {
        ASSERT_EQ(b->Bildtiefe, 32);
        for (SInt32 y = 3; y <= 7; ++y)
            for (SInt32 x = 2; x <= 9; ++x) pvtest::Rohwertsetzen(b->Bildgworld, x, y, 0xFF0000u);
        b->Bildveraendert = true;
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, Pfad(datei) + "[" + std::to_string(seite) + "]", "-fill",
                                        "#FF0000", "-draw", "rectangle 2,3 9,7", Pfad(erwartet)}));
    }

    // Page i of the new file has the pixels of page i of the reference
    // (pages as ImageMagick reads them), except page `bearbeitet`, which has
    // those of `erwartet`.
    void Seitenpruefen(const std::string& neu, const std::string& alt, int anzahl, int bearbeitet,
                       const std::string& erwartet) {
        EXPECT_EQ(Seiten(Pfad(neu)), anzahl);
        EXPECT_EQ(Bilder(Pfad(neu)), anzahl);
        for (int i = 0; i < anzahl; ++i) {
            const std::string seite = "[" + std::to_string(i) + "]";
            const std::string referenz = i == bearbeitet ? Pfad(erwartet) : Pfad(alt) + seite;
            EXPECT_TRUE(Gleichepixel(referenz, Pfad(neu) + seite)) << "page " << i;
        }
    }

    std::vector<Bildrec*> offen_;
};

TEST_F(MultipageSave, InPlaceKeepsEveryPageWithTheEditedOneInItsPlace) {
    Dreiseitig("multi.tif");
    std::filesystem::copy_file(Pfad("multi.tif"), Pfad("vorher.tif"));
    Bildrec* b = Oeffnen("multi.tif", 1);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Seitenanzahl, 3);
    ASSERT_EQ(b->Seitenindex, 1);
    Bearbeiten(b, "multi.tif", 1, "erwartet.png");

    ASSERT_TRUE(Speichern(b, "multi.tif", 0));
    Seitenpruefen("multi.tif", "vorher.tif", 3, 1, "erwartet.png");
    EXPECT_FALSE(b->Bildveraendert);
    EXPECT_EQ(Reste(), Namen{});
    EXPECT_EQ(FileSandbox::List(ordner), (Namen{"erwartet.png", "multi.tif", "vorher.tif"}));
}

TEST_F(MultipageSave, SaveAsWritesANewFileOfAllPagesAndLeavesTheOriginal) {
    Dreiseitig("multi.tif");
    const Bytes vorher = pvtool::Lesen(Pfad("multi.tif"));
    Bildrec* b = Oeffnen("multi.tif", 1);
    ASSERT_NE(b, nullptr);
    Bearbeiten(b, "multi.tif", 1, "erwartet.png");
    ASSERT_TRUE(pvtool::Ausfuehren({"/bin/cp", Pfad("multi.tif"), Pfad("vorher.tif")}));

    ASSERT_TRUE(Dialogspeichern(b, "neu.tif", 0));
    Seitenpruefen("neu.tif", "vorher.tif", 3, 1, "erwartet.png");
    EXPECT_EQ(pvtool::Lesen(Pfad("multi.tif")), vorher);
    EXPECT_EQ(b->Dateispec.name.str(), "neu.tif");

    // A long name beyond the 63 bytes of a classic file name, not ASCII.
    std::string lang;
    while (lang.size() < 200) lang += "Hafenansicht \xC3\xBC" "ber dem Kai \xE2\x80\x93 ";
    lang += "3 Seiten.tif";
    ASSERT_TRUE(Dialogspeichern(b, lang, 0));
    Seitenpruefen(lang, "vorher.tif", 3, 1, "erwartet.png");

    // Over another existing file: it is replaced only by the finished file.
    pvtool::Schreiben(Pfad("alt.tif"), Bytes{'o', 'l', 'd'});
    ASSERT_TRUE(Dialogspeichern(b, "alt.tif", 0));
    Seitenpruefen("alt.tif", "vorher.tif", 3, 1, "erwartet.png");
    EXPECT_EQ(pvtool::Lesen(Pfad("multi.tif")), vorher);
    EXPECT_EQ(Reste(), Namen{});

    // The document's file is gone: the page shown is all there is to save.
    std::filesystem::remove(Pfad("alt.tif"));
    ASSERT_TRUE(Dialogspeichern(b, "einzeln.tif", 0));
    EXPECT_EQ(Seiten(Pfad("einzeln.tif")), 1);
    EXPECT_TRUE(Gleichepixel(Pfad("erwartet.png"), Pfad("einzeln.tif")));
}

// Pages of JPEG streams one after another behind "FSPA", at least 1024
// bytes apart: a multi-page document of a format other than TIFF.
TEST_F(MultipageSave, AMultiPageDocumentOfAnotherFormatBecomesATiffOfAllPages) {
    Bytes psf = {'F', 'S', 'P', 'A'};
    psf.resize(64, 0);
    const char* const muster[] = {"gradient:red-blue", "gradient:green-yellow", "plasma:"};
    for (int i = 0; i < 3; ++i) {
        const std::string jpeg = Pfad("s" + std::to_string(i) + ".jpg");
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "32x24", "-seed", "3", muster[i], "-quality", "90",
                                        jpeg}));
        const Bytes d = pvtool::Lesen(jpeg);
        ASSERT_GT(d.size(), 10u);
        ASSERT_EQ(d[3], 0xE0) << "a JFIF stream";
        psf.insert(psf.end(), d.begin(), d.end());
        psf.resize(psf.size() + 1100, 0);
    }
    pvtool::Schreiben(Pfad("pages.psf"), psf);
    Bildrec* b = Oeffnen("pages.psf", 2);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Seitenanzahl, 3);
    ASSERT_EQ(b->Seitenindex, 2);
    Bearbeiten(b, "s2.jpg", 0, "erwartet.png");

    ASSERT_TRUE(Dialogspeichern(b, "pages.tif", 0));
    EXPECT_EQ(Seiten(Pfad("pages.tif")), 3);
    for (int i = 0; i < 3; ++i) {
        const std::string referenz = i == 2 ? Pfad("erwartet.png") : Pfad("s" + std::to_string(i) + ".jpg");
        // Two JPEG decoders may round a sample differently.
        EXPECT_TRUE(Gleichepixel(referenz, Pfad("pages.tif") + "[" + std::to_string(i) + "]", "1%")) << i;
    }
    EXPECT_EQ(pvtool::Lesen(Pfad("pages.psf")), psf);
    EXPECT_EQ(Reste(), Namen{});
}

TEST_F(MultipageSave, OnlyTheSelectionGivesOnePage) {
    Dreiseitig("multi.tif");
    Bildrec* b = Oeffnen("multi.tif", 1);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(Speichern(b, "auswahl.tif", 0, false, true));
    EXPECT_EQ(Seiten(Pfad("auswahl.tif")), 1);
    EXPECT_TRUE(Gleichepixel(Pfad("multi.tif") + "[1]", Pfad("auswahl.tif")));
}

TEST_F(MultipageSave, AWriteThatFailsPartWayLeavesTheOldFileAsItWas) {
    Dreiseitig("multi.tif");
    const Bytes vorher = pvtool::Lesen(Pfad("multi.tif"));
    Bildrec* b = Oeffnen("multi.tif", 1);
    ASSERT_NE(b, nullptr);
    Bearbeiten(b, "multi.tif", 1, "erwartet.png");
    // The disk runs full in the edited page, in a later page, or while the
    // pages are joined.
    for (SInt64 grenze : {SInt64(100), SInt64(3000), SInt64(6000), SInt64(9000)}) {
        for (bool dialog : {false, true}) {
            SCOPED_TRACE(std::to_string(grenze) + (dialog ? " dialog" : ""));
            G_messagenormal = false;
            testing::internal::CaptureStderr();
            pv::files::InjectWriteFailureAfter(grenze);
            const bool ok = dialog ? Dialogspeichern(b, "multi.tif", 0) : Speichern(b, "multi.tif", 0);
            pv::files::ClearWriteFailureInjection();
            testing::internal::GetCapturedStderr();
            G_messagenormal = true;
            EXPECT_FALSE(ok);
            EXPECT_EQ(pvtool::Lesen(Pfad("multi.tif")), vorher);
            EXPECT_EQ(FileSandbox::List(ordner), (Namen{"erwartet.png", "multi.tif"}));
            EXPECT_TRUE(b->Bildveraendert);
        }
    }
    // A new file that cannot be finished is not left behind either.
    G_messagenormal = false;
    testing::internal::CaptureStderr();
    pv::files::InjectWriteFailureAfter(3000);
    EXPECT_FALSE(Dialogspeichern(b, "neu.tif", 0));
    pv::files::ClearWriteFailureInjection();
    testing::internal::GetCapturedStderr();
    G_messagenormal = true;
    EXPECT_EQ(FileSandbox::List(ordner), (Namen{"erwartet.png", "multi.tif"}));
}

}  // namespace
