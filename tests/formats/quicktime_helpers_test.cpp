// The movie helpers: the movie test, the compression dialogs and the
// progress procedure; a movie file opened as a document.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bridges/PrvGWorld.h"
#include "codecs/Iptc.h"
#include "metadata/IptcFields.h"
#include "metadata/IptcStorage.h"
#include "support/external_tools.h"
#include "support/open_file.h"
#include "support/writer_fixture.h"
#include "formats/core/QuickTimeHelpers.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/SettingsRecords.h"
#include "records/FilmFrameRecords.h"
#include "records/Globals.h"
#include "records/Bildrec.h"

namespace {

TEST(MovieHelpers, NoFileIsTakenForAMovie) {
    struct Case {
        OSType type;
        const char* name;
    };
    const Case cases[] = {
        {FourCC("MooV"), "clip.mov"}, {FourCC("TEXT"), "clip.MPG"}, {FourCC("VfW "), "clip.avi"},
        {0, "WINMAIL.DAT"},           {FourCC("MooV"), "x.img"},    {0, ""},
    };
    for (const Case& c : cases) EXPECT_FALSE(Istquicktimedatei(c.type, Str255(c.name), 0, 0)) << c.name;
}

// The compression dialog: what is typed and chosen lands in the image or in
// the save settings; Cancel and values out of range change nothing; a movie
// document and an animation take the chosen frame rate as their delay.
class CompressionDialogs : public testing::Test {
protected:
    void SetUp() override {
        saved_ = *G_saveprefsptr;
        Initbildptr(bild_);
        ASSERT_NE(bild_, nullptr);
    }
    void TearDown() override {
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        if (bild_->Filmframes) DisposeHandle(bild_->Filmframes);
        bild_->Filmframes = nullptr;
        Disposebildptr(bild_);
        *G_saveprefsptr = saved_;
    }
    // The next dialog answered with these items (nullptr leaves one as it
    // stands); the alert after it takes its default.
    void Answer(SInt16 codecItem, const char* quality, const char* rate, const char* keys) {
        asked_ = 0;
        pv::ui::driver::SetHeadlessAnswerObserver([=, this](DialogRef d) {
            if (asked_++ > 0) return;
            Str255 t;
            Itemtextholen(d, 12, t);
            shownRate_ = t.str();
            Itemtextholen(d, 9, t);
            shownQuality_ = t.str();
            if (codecItem) Radiobuttons(d, 4, 7, codecItem);
            if (quality) ItemTextSetzen(d, 9, Str255(quality));
            if (rate) ItemTextSetzen(d, 12, Str255(rate));
            if (keys) ItemTextSetzen(d, 15, Str255(keys));
        });
    }
    Speichereinstellungen saved_{};
    Bildrec* bild_ = nullptr;
    int asked_ = 0;
    std::string shownRate_, shownQuality_;
};

TEST_F(CompressionDialogs, MovieSettingsOfAnImageAndProgramWide) {
    bild_->Formatcode = FourCC("MooV");
    bild_->Filmverzoegerung = 200;  // 5 frames a second
    Speicherwortsetzen(*G_saveprefsptr, kSpFilmcodectyp, SInt32(FourCC("jpeg")));
    Answer(5, "50", "25", "12");
    ASSERT_TRUE(Filmkompressionfestlegen(bild_, false));
    EXPECT_EQ(shownRate_, "5.00");  // the movie's own rate
    EXPECT_TRUE(bild_->Eigenefilmkompression);
    EXPECT_EQ(bild_->Kompressioncodectyp, FourCC("png "));
    EXPECT_EQ(bild_->Kompressionqualitaet, 512);  // 50 % on the codec scale
    EXPECT_EQ(bild_->Filmverzoegerung, 40);
    EXPECT_EQ(Speicherwort(*G_saveprefsptr, kSpFilmschluesselbildrate), 12);
    EXPECT_EQ(OSType(Speicherwort(*G_saveprefsptr, kSpFilmcodectyp)), FourCC("jpeg"));  // program-wide kept

    Answer(6, "100", "12.5", "0");
    ASSERT_TRUE(Filmkompressionfestlegen(nullptr, true));
    EXPECT_EQ(OSType(Speicherwort(*G_saveprefsptr, kSpFilmcodectyp)), FourCC("rle "));
    EXPECT_EQ(Speicherwort(*G_saveprefsptr, kSpFilmqualitaet), 1023);
    EXPECT_EQ(Speicherwort(*G_saveprefsptr, kSpFilmbildrate), 12 * 65536 + 32768);
    EXPECT_EQ(bild_->Kompressioncodectyp, FourCC("png "));  // the image's own kept
}

TEST_F(CompressionDialogs, AnAnimationTakesTheRateForEveryFrameWhenAsked) {
    bild_->Filmtyp = FourCC("GIFf");
    bild_->Filmframeanzahl = 3;
    bild_->Filmframes = NewHandleClear(3 * sizeof(Filmframeeintrag));
    auto* f = reinterpret_cast<Filmframeeintrag*>(*bild_->Filmframes);
    for (SInt32 i = 0; i < 3; ++i) f[i].Frameverzoegerung = 100 * (i + 1);
    // "Keep Delays" first, then "All Frames".
    pv::alerts::AnswerAlertsWith(2);
    Answer(0, nullptr, "4", nullptr);
    ASSERT_TRUE(Filmkompressionfestlegen(bild_, false));
    pv::alerts::AnswerAlertsWith(0);
    EXPECT_EQ(shownRate_, "10.00");  // from the first frame's delay
    for (SInt32 i = 0; i < 3; ++i) EXPECT_EQ(f[i].Frameverzoegerung, 100 * (i + 1)) << i;
    Answer(0, nullptr, "4", nullptr);
    ASSERT_TRUE(Filmkompressionfestlegen(bild_, false));
    for (SInt32 i = 0; i < 3; ++i) EXPECT_EQ(f[i].Frameverzoegerung, 250) << i;
}

TEST_F(CompressionDialogs, CancelAndValuesOutOfRangeChangeNothing) {
    bild_->Formatcode = FourCC("MooV");
    bild_->Filmverzoegerung = 100;
    pv::ui::driver::AnswerNextModal(2);
    EXPECT_FALSE(Filmkompressionfestlegen(bild_, false));
    EXPECT_FALSE(bild_->Eigenefilmkompression);
    EXPECT_EQ(bild_->Filmverzoegerung, 100);
    // A quality above 100 beeps and keeps the dialog; the headless answer
    // then comes again with the same values, so Cancel ends it.
    for (const char* quality : {"101", "-1"}) {
        SCOPED_TRACE(quality);
        Answer(0, quality, nullptr, nullptr);
        int runden = 0;
        pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
            if (runden++ == 0) ItemTextSetzen(d, 9, Str255(quality));
            else pv::ui::driver::AnswerNextModal(2);
        });
        EXPECT_FALSE(Standbildkompressionfestlegen(bild_, false));
        EXPECT_FALSE(bild_->Kompressionvorhanden);
        EXPECT_GE(runden, 2);
    }
}

TEST_F(CompressionDialogs, StillSettingsAskTheQualityOnly) {
    Speicherwortsetzen(*G_saveprefsptr, kSpJpegqualitaet, 80);
    Answer(6, "30", nullptr, nullptr);  // a codec click is not taken for pictures
    ASSERT_TRUE(Standbildkompressionfestlegen(bild_, false));
    EXPECT_EQ(shownQuality_, "80");
    EXPECT_TRUE(bild_->Kompressionvorhanden);
    EXPECT_EQ(bild_->Kompressioncodectyp, FourCC("jpeg"));
    EXPECT_EQ(bild_->Kompressionqualitaet, 307);
    Answer(0, "60", nullptr, nullptr);
    ASSERT_TRUE(Standbildkompressionfestlegen(nullptr, true));
    EXPECT_EQ(Speicherwort(*G_saveprefsptr, kSpBildqualitaet), 614);
    EXPECT_EQ(bild_->Kompressionqualitaet, 307);
}

TEST(MovieHelpers, FrameRoutinesWithoutAMovie) {
    EXPECT_EQ(Getmovieframes(nullptr), 0);
    for (TimeValue t : {0, 600, -1}) EXPECT_EQ(Getnextframe(nullptr, t), t);
}

class MovieProgress : public testing::Test {
protected:
    void SetUp() override {
        // A record whose dialog would open only after four seconds.
        progress_ = Infodialogzeichnen(0, Str255(), Str255(), kProzentmodusnormal);
        ASSERT_NE(progress_, nullptr);
        ref_.prozent = progress_;
    }
    void TearDown() override { Infodialogloeschen(progress_); }
    Prozentdialogrec* progress_ = nullptr;
    Qtprogressrec ref_;
};

TEST_F(MovieProgress, OpenUpdateClose) {
    EXPECT_EQ(Prvquicktimeprogressproc(kQtprogressoeffnen, 0, &ref_), noErr);
    EXPECT_EQ(progress_->letzterprozent, 0);
    EXPECT_EQ(Prvquicktimeprogressproc(kQtprogressprozent, 0x4000, &ref_), noErr);  // a quarter
    EXPECT_EQ(progress_->letzterprozent, 25);
    EXPECT_EQ(Prvquicktimeprogressproc(kQtprogressprozent, 0x8000, &ref_), noErr);
    EXPECT_EQ(progress_->letzterprozent, 50);
    EXPECT_EQ(Prvquicktimeprogressproc(kQtprogressprozent, 0x7FFFFFFF, &ref_), noErr);  // clamped
    EXPECT_EQ(progress_->letzterprozent, 100);
    EXPECT_EQ(Prvquicktimeprogressproc(kQtprogressschliessen, 0, &ref_), noErr);
    EXPECT_EQ(progress_->letzterprozent, 100);
    EXPECT_EQ(Prvquicktimeprogressproc(7, 0, &ref_), noErr) << "other messages are ignored";
    EXPECT_EQ(Prvquicktimeprogressproc(kQtprogressprozent, 0x8000, nullptr), noErr);
}

TEST_F(MovieProgress, SavedPortModeLeavesPortAndStackAsTheyWere) {
    GWorldPtr saved = nullptr, current = nullptr;
    ASSERT_EQ(PrvNewGWorld(&saved, 2, 2, 32, nullptr), noErr);
    ASSERT_EQ(PrvNewGWorld(&current, 2, 2, 32, nullptr), noErr);
    CGrafPtr startPort = nullptr;
    GDHandle startDevice = nullptr;
    GetGWorld(&startPort, &startDevice);

    SetGWorld(saved, nullptr);
    GWorldRetten();
    SetGWorld(current, nullptr);
    const SInt32 level = G_rettenanz;
    ref_.modus = kQtprogressgespeicherterport;
    for (SInt16 message : {kQtprogressoeffnen, kQtprogressprozent, kQtprogressschliessen}) {
        EXPECT_EQ(Prvquicktimeprogressproc(message, 0x10000, &ref_), noErr);
        CGrafPtr port = nullptr;
        GetGWorld(&port, nullptr);
        EXPECT_EQ(port, current);
        EXPECT_EQ(G_rettenanz, level);
        EXPECT_EQ(G_alterport[level - 1], saved);
    }
    GWorldRestaurieren();
    SetGWorld(startPort, startDevice);
    PrvDisposeGWorld(&saved);
    PrvDisposeGWorld(&current);
}

}  // namespace

namespace {

// A movie opened as a document: the frame at the movie's start in its
// pixels, the movie kept with the image, its whole file name, the EXIF of
// the camera's THM side file and the IPTC record stored with the movie file
// taken into the image.
class MovieDocuments : public pvtest::WriterTest {
protected:
    void SetUp() override {
        WriterTest::SetUp();
        if (!pvtool::Vorhanden("/usr/bin/ffmpeg") || !pvtool::Vorhanden(pvtool::kConvert) ||
            !pvtool::Vorhanden("/usr/bin/exiftool"))
            GTEST_SKIP() << "ffmpeg, ImageMagick or exiftool is not installed";
        gespeichert_ = *G_saveprefsptr;
        Speicherwortsetzen(*G_saveprefsptr, kResourceflag, 1);
        G_origingParameterPtr->Browserkeepfiledateaftermetadatachange = 0;
        G_origingParameterPtr->Iptcresourceoverwrite = 0;
    }
    void TearDown() override {
        if (G_saveprefsptr) *G_saveprefsptr = gespeichert_;
        WriterTest::TearDown();
    }
    static constexpr SInt32 kResourceflag = 176;  // store IPTC in the resource fork
    Speichereinstellungen gespeichert_{};
};

TEST_F(MovieDocuments, AMovieOpensWithItsFrameItsThmExifAndItsIptc) {
    const std::string film = Pfad("Überfahrt am Meer.mov");
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                    "color=c=0x2080e0:s=32x24:r=10:d=0.5", "-c:v", "png", "-pix_fmt", "rgb24", film}));
    const std::string thm = Pfad("Überfahrt am Meer.THM");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "16x12", "xc:gray", "jpg:" + thm}));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-q", "-overwrite_original", "-Model=Probe 7", thm}));
    {
        Handle iptc = nullptr;
        Initiptchdl(iptc);
        pv::iptc::Textsetzen(Iptcrecholen(iptc)->Caption, "Boats at dawn");
        ASSERT_EQ(Iptcaddanparesource(Spec("Überfahrt am Meer.mov"), iptc, true, false, 1), noErr);
        Exitiptchdl(iptc);
    }

    pvtest::Geoeffnet o = pvtest::Stilloeffnen(film);
    Behalten(o.bild);
    ASSERT_TRUE(o.ok) << o.meldungen;
    ASSERT_NE(o.bild, nullptr);
    EXPECT_EQ(o.bild->Formatcode, FourCC("MooV"));
    // The whole name on the disk, for the window's title.
    EXPECT_NE(o.bild->Unicodenamevorhanden, 0);
    EXPECT_EQ(o.bild->Unicodename.length, 21);
    EXPECT_EQ(o.bild->Unicodename.unicode[0], 0xDC);
    EXPECT_NE(o.bild->Bildfilm, nullptr);
    EXPECT_EQ(o.bild->Bildbreite, 32);
    EXPECT_EQ(o.bild->Bildhoehe, 24);
    ASSERT_NE(o.bild->Bildgworld, nullptr);
    {
        pv::bridges::GWorldLock lock(o.bild->Bildgworld);
        const UInt8* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(o.bild->Bildgworld)) +
                         12 * PrvGetRowBytes(o.bild->Bildgworld) + 4 * 16;
        EXPECT_NEAR(p[1], 0x20, 12);
        EXPECT_NEAR(p[2], 0x80, 12);
        EXPECT_NEAR(p[3], 0xE0, 12);
    }
    // Five frames of a tenth of a second each (time scale 600), as ffprobe counts them.
    std::string anzahl;
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                    "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", film},
                                   &anzahl));
    EXPECT_EQ(anzahl, "5\n");
    EXPECT_EQ(Getmovieframes(o.bild->Bildfilm), 5);
    EXPECT_EQ(Getnextframe(o.bild->Bildfilm, 0), 60);
    EXPECT_EQ(Getnextframe(o.bild->Bildfilm, 240), 240) << "no frame after the last";
    // The side file's EXIF.
    ASSERT_NE(o.bild->Exifsegment, nullptr);
    const std::string exif(o.bild->Exifsegment, std::size_t(o.bild->Exifsegmentlaenge));
    EXPECT_NE(exif.find("Probe 7"), std::string::npos);
    // The IPTC record stored with the movie file.
    ASSERT_NE(o.bild->Iptcdaten, nullptr);
    EXPECT_EQ(pv::iptc::Text(Iptcrecholen(o.bild->Iptcdaten)->Caption), "Boats at dawn");
}

}  // namespace

namespace {

// Real movie files are taken by their extension, and a wrong type is
// corrected only while "open movie correct type" is on.
TEST_F(MovieDocuments, MovieFilesAreTakenAndTheirTypeCorrectedWhenAsked) {
    struct Fall {
        const char* name;
        const char* format;  // ffmpeg's container
        bool korrigieren;
        OSType typnachher;
    };
    const Fall faelle[] = {
        {"clip.mpg", "mpeg", true, FourCC("MPEG")},
        {"clip2.mpg", "mpeg", false, FourCC("TEXT")},
        {"clip.mpe", "mpeg", true, FourCC("MPEG")},
        {"clip.avi", "avi", true, FourCC("VfW ")},
        {"clip.mov", "mov", true, FourCC("MooV")},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                        "color=c=red:s=32x24:r=25:d=0.3", "-f", f.format, Pfad(f.name)}));
        FSSpec datei = Spec(f.name);
        FInfo info{};
        ASSERT_EQ(FSpGetFInfo(&datei, &info), noErr);
        info.fdType = FourCC("TEXT");
        info.fdCreator = FourCC("ttxt");
        ASSERT_EQ(FSpSetFInfo(&datei, &info), noErr);
        G_origingParameterPtr->Openmoviecorrecttype = f.korrigieren ? 1 : 0;
        EXPECT_TRUE(Istquicktimedatei(FourCC("TEXT"), Str255(f.name), datei.vRefNum, datei.parID));
        ASSERT_EQ(FSpGetFInfo(&datei, &info), noErr);
        EXPECT_EQ(info.fdType, f.typnachher);
        EXPECT_EQ(info.fdCreator, f.korrigieren ? FourCC("TVOD") : FourCC("ttxt"));
    }
}

}  // namespace
