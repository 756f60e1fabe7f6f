// PICT files written by the program: 512 zero bytes and the picture, read
// back by ImageMagick and by this program's own reader with the pixels of the
// image; a failed write keeps the old file byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/file_sandbox.h"
#include "platform/files/Files.h"
#include "platform/files/WriteFailure.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/Pictures.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/PictHandles.h"
#include "support/external_tools.h"
#include "support/open_file.h"
#include "support/rgb_raster.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "windows/PictFile.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;
using pvtest::Auslesen;
using pvtest::Groesstabweichung;
using pvtest::Raster;

// Makes small source images with ImageMagick, opens them with the program, saves them as PICT
// files and decodes those files again to compare pixels. Oeffnen puts each opened record into
// bilder_, from where TearDown releases it, so the tests only borrow the pointers. The files lie
// in one sandbox folder, whose listing therefore shows anything a save leaves behind. The tests
// change the global parameter record; SetUp saves it whole and TearDown puts it back.
class PictFileWriter : public testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP leaves SetUp at once, so gespeichert_ is not filled; the test body is skipped
        // but TearDown still runs.
        if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
        gespeichert_ = *G_origingParameterPtr;
        G_origingParameterPtr->Miscverboseconsole = 0;
        ordner_ = box_.Path("work");
    }
    void TearDown() override {
        // The injected failure is not part of the fixture, so it is cleared here too and cannot
        // reach the writes of a later test.
        pv::files::ClearWriteFailureInjection();
        for (Bildrec* b : bilder_) Fensterinhaltloeschen(b);
        // After a skipped SetUp there are no saved settings, and copying gespeichert_ would
        // overwrite the live ones.
        if (!IsSkipped()) *G_origingParameterPtr = gespeichert_;
    }
    std::string Pfad(const std::string& name) const { return (ordner_ / name).string(); }
    FSSpec Spec(const std::string& name) const { return pvtest::FileSandbox::Spec(Pfad(name)); }
    // An image that arrives although ok is false is still kept for release, but the caller gets
    // null. Callers must therefore test the result before using it.
    Bildrec* Oeffnen(const std::string& name) {
        const pvtest::Geoeffnet o = pvtest::Stilloeffnen(Pfad(name));
        EXPECT_TRUE(o.ok) << name << ": " << o.meldungen;
        if (o.bild) bilder_.push_back(o.bild);
        return o.ok ? o.bild : nullptr;
    }
    // ImageMagick sends an 8-bit PPM to its standard output, which is caught in ppm and parsed.
    // Both steps must succeed; r counts only after true.
    static bool Magick(const fs::path& datei, Raster& r) {
        std::string ppm;
        return pvtool::Ausfuehren({pvtool::kConvert, datei.string(), "-depth", "8", "ppm:-"}, &ppm) &&
               pvtest::Ppmlesen(ppm, r);
    }
    // The entries of the folder.
    std::vector<std::string> Dateien() const {
        std::vector<std::string> n;
        // A directory iterator promises no order, so the names are sorted before they are compared
        // with a fixed list.
        for (const auto& e : fs::directory_iterator(ordner_)) n.push_back(e.path().filename().string());
        std::sort(n.begin(), n.end());
        return n;
    }

    pvtest::FileSandbox box_;
    fs::path ordner_;
    Parameterrec gespeichert_;
    std::vector<Bildrec*> bilder_;
};

TEST_F(PictFileWriter, WrittenFilesReadBackWithTheImagesPixels) {
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "41x23", "gradient:#ff8020-#2060c0", "-depth", "8",
                                    "PNG24:" + Pfad("rgb.png")}));
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "37x19", "xc:white", "-fill", "#103070", "-draw",
                                    "rectangle 3,2 20,8", "-type", "Palette", Pfad("index.gif")}));
    // Rows of more than 200 bytes carry a word count.
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "90x12", "gradient:#00ff00-#802000", "-depth", "8",
                                    "PNG24:" + Pfad("breit.png")}));
    // Widths whose row counts QuickDraw and ImageMagick would judge apart.
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "64x9", "gradient:#ff0000-#0000ff", "-depth", "8",
                                    "PNG24:" + Pfad("r64.png")}));
    // At one byte an index, 220 pixels make a row longer than the 200 bytes named above, which the
    // 37 pixels of index.gif do not.
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "220x7", "gradient:#ff0000-#00ff00", "-colors", "200",
                                    Pfad("i220.gif")}));
    G_origingParameterPtr->Savepictmethod = 1;  // the bits, not JPEG data
    for (const char* name : {"rgb.png", "breit.png", "index.gif", "r64.png", "i220.gif"}) {
        SCOPED_TRACE(name);
        Bildrec* bild = Oeffnen(name);
        ASSERT_NE(bild, nullptr);
        // The pixels are taken before the save, so a save that disturbed the image could not also
        // change what is expected.
        const Raster erwartet = Auslesen(bild);
        // No selection: "selection only" writes the whole image.
        ASSERT_TRUE(Pictspeichern(bild, Spec("neu.pict"), true, false, 1, nullptr));
        // Every pass writes the same name. From the second image on an existing file is replaced,
        // and the final listing holds a single neu.pict.
        const Bytes d = pvtool::Lesen(ordner_ / "neu.pict");
        // Guards the reads below: wort(8) reaches bytes 520 and 521, so the file must hold at
        // least 522.
        ASSERT_GT(d.size(), 512u + 10u);
        EXPECT_EQ(Bytes(d.begin(), d.begin() + 512), Bytes(512, 0));
        // The picture's frame is the image's size.
        const auto wort = [&](std::size_t i) { return SInt16((d[512 + i] << 8) | d[512 + i + 1]); };
        // After the size word at 0 the frame follows as top, left, bottom and right at 2, 4, 6 and
        // 8, high byte first. For the 41x23 image bottom minus top must give 23 and right minus
        // left 41, wherever the frame starts.
        EXPECT_EQ(wort(6) - wort(2), bild->Bildhoehe);
        EXPECT_EQ(wort(8) - wort(4), bild->Bildbreite);
        FInfo info{};
        FSSpec spec = Spec("neu.pict");
        // The file type is not in the bytes read above, so it is asked for separately.
        ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
        EXPECT_EQ(info.fdType, FourCC("PICT"));

        Raster magick;
        ASSERT_TRUE(Magick(ordner_ / "neu.pict", magick));
        // No deviation is allowed, since method 1 stores the pixels without loss.
        EXPECT_EQ(Groesstabweichung(magick, erwartet), 0);
        // Images of other depths end here; only 32-bit ones are compared after reopening.
        if (bild->Bildtiefe != 32) continue;
        // This record too stays open until TearDown, while the next pass already writes over its
        // file.
        Bildrec* wieder = Oeffnen("neu.pict");
        ASSERT_NE(wieder, nullptr);
        EXPECT_EQ(Groesstabweichung(Auslesen(wieder), erwartet), 0);
    }
    EXPECT_EQ(Dateien(), (std::vector<std::string>{"breit.png", "i220.gif", "index.gif", "neu.pict", "r64.png", "rgb.png"})) << "no leftovers";
}

// With "save pict method" 2 the picture carries JPEG data.
TEST_F(PictFileWriter, JpegMethodWritesJpegData) {
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "48x32", "gradient:#ff8020-#2060c0", "-depth", "8",
                                    "PNG24:" + Pfad("rgb.png")}));
    Bildrec* bild = Oeffnen("rgb.png");
    ASSERT_NE(bild, nullptr);
    G_origingParameterPtr->Savepictmethod = 2;
    // The quality lives in the save preferences, which gespeichert_ does not cover, so this test
    // must put it back itself.
    const SInt32 qualitaet = Speicherwort(*G_saveprefsptr, kSpJpegqualitaet);
    Speicherwortsetzen(*G_saveprefsptr, kSpJpegqualitaet, 95);
    // The result is kept and asserted only after the quality is restored; an ASSERT here would
    // leave the test with 95 still set.
    const bool ok = Pictspeichern(bild, Spec("jpeg.pict"), false, false, 1, nullptr);
    Speicherwortsetzen(*G_saveprefsptr, kSpJpegqualitaet, qualitaet);
    ASSERT_TRUE(ok);
    const Bytes d = pvtool::Lesen(ordner_ / "jpeg.pict");
    // A JPEG stream starts with FF D8, followed by the FF of its next marker. The data sits inside
    // the picture, so the bytes are searched for, not expected at a fixed place.
    const Bytes soi{0xFF, 0xD8, 0xFF};
    EXPECT_NE(std::search(d.begin(), d.end(), soi.begin(), soi.end()), d.end());
    Raster magick;
    ASSERT_TRUE(Magick(ordner_ / "jpeg.pict", magick));
    // JPEG loses detail even at quality 95, so a deviation of up to 24 passes where the other
    // tests demand 0.
    EXPECT_LE(Groesstabweichung(magick, Auslesen(bild)), 24);
}

TEST_F(PictFileWriter, FailedWriteKeepsTheOldFile) {
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "44x30", "gradient:red-blue", "-depth", "8",
                                    "PNG24:" + Pfad("bild.png")}));
    Bildrec* bild = Oeffnen("bild.png");
    ASSERT_NE(bild, nullptr);
    // Without a single zero byte, the old content differs from a PICT header from its first byte
    // on, and its 700 bytes reveal a shortened file.
    const Bytes alt(700, 0x5A);
    pvtool::Schreiben(ordner_ / "alt.pict", alt);
    // Keeps whatever the expected failures print out of the test log; the captured text is
    // dropped.
    testing::internal::CaptureStderr();
    // The disk runs full after the header.
    pv::files::InjectWriteFailureAfter(600);
    EXPECT_FALSE(Pictspeichern(bild, Spec("alt.pict"), false, false, 1, nullptr));
    // Must be off before the next saves, so that they fail because of the empty record and the
    // last save can succeed.
    pv::files::ClearWriteFailureInjection();
    // No picture can be made of an image without pixels: no file is made.
    Bildrec leer{};
    EXPECT_FALSE(Pictspeichern(&leer, Spec("alt.pict"), false, false, 1, nullptr));
    // The same failure with a name that does not exist yet: the listing below must show neither
    // nichts.pict nor a temporary file.
    EXPECT_FALSE(Pictspeichern(&leer, Spec("nichts.pict"), false, false, 1, nullptr));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(pvtool::Lesen(ordner_ / "alt.pict"), alt);
    EXPECT_EQ(Dateien(), (std::vector<std::string>{"alt.pict", "bild.png"}));

    // A whole write then replaces it.
    EXPECT_TRUE(Pictspeichern(bild, Spec("alt.pict"), false, false, 1, nullptr));
    // The same record is saved after a failed attempt, so its pixels must have survived that
    // attempt.
    Raster magick;
    ASSERT_TRUE(Magick(ordner_ / "alt.pict", magick));
    EXPECT_EQ(Groesstabweichung(magick, Auslesen(bild)), 0);
}

TEST_F(PictFileWriter, APictureHandleBecomesAFile) {
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "20x10", "xc:#336699", "-depth", "8",
                                    "PNG24:" + Pfad("klein.png")}));
    Bildrec* bild = Oeffnen("klein.png");
    ASSERT_NE(bild, nullptr);
    Handle h = Picthandleerzeugenpixmap(bild->Bildgworld, 1);
    ASSERT_NE(h, nullptr);
    // The call reports no result, so the file itself is the evidence. The handle still belongs to
    // the test, which reads it below and then kills it.
    Dopictdateispeichern(Spec("bild.pict"), h);
    const Bytes d = pvtool::Lesen(ordner_ / "bild.pict");
    // The exact sum rules out bytes added after the picture as well as missing ones.
    ASSERT_EQ(d.size(), 512u + std::size_t(GetHandleSize(h)));
    EXPECT_EQ(Bytes(d.begin(), d.begin() + 512), Bytes(512, 0));
    EXPECT_EQ(Bytes(d.begin() + 512, d.end()), Bytes(*h, *h + GetHandleSize(h)));
    KillPicture(PicHandle(h));
    Raster magick;
    ASSERT_TRUE(Magick(ordner_ / "bild.pict", magick));
    EXPECT_EQ(Groesstabweichung(magick, Auslesen(bild)), 0);
}

}  // namespace
