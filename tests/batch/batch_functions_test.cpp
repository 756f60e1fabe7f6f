// The batch functions that write outputs of their own, judged by outside
// tools: joins against ImageMagick's montage, split tiles against
// convert -crop, multi-size copies with identify, mean.txt with fx:mean, the
// batch movie with ffprobe, text conversions byte by byte, the assignment
// file, the IPTC import read back by exiftool, and the file jobs (name case
// with HTML links, camera folders).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

#include "batch/BatchListSources.h"
#include "batch/FileExports.h"
#include "fileio/FolderLists.h"
#include "records/BrowserRecords.h"
#include "records/Globals.h"
#include "batch/IptcImport.h"
#include "batch/MultiSizeExport.h"
#include "batch/RenamingJobs.h"
#include "batch/TextConversion.h"
#include "../formats/camera_raw_files.h"
#include "batch_run_support.h"
#include "foundation/Alerts.h"
#include "foundation/Aliases.h"
#include "prefs/FolderRecord.h"
#include "records/SlideshowSettings.h"
#include "codecs/Iptc.h"
#include "platform/files/Folders.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SettingsSnapshot.h"

namespace pvtest {
namespace {

constexpr SInt16 kPosFilm = 6;

class BatchFunctions : public BatchRunFixture {
protected:
    void SetUp() override {
        BatchRunFixture::SetUp();
        filmposition_ = G_savefiltertransferarr[kPosFilm];
        G_savefiltertransferarr[kPosFilm] = kFilmcode;
    }
    void TearDown() override {
        G_savefiltertransferarr[kPosFilm] = filmposition_;
        BatchRunFixture::TearDown();
    }
    static bool Gleich(const std::string& a, const std::string& b) {
        std::string aus;
        // AE 0: no pixel differs. compare writes the count to standard error,
        // so the exit status (0 same, 1 different) is what counts.
        const bool gleich = pvtool::Ausfuehren({"/usr/bin/compare", "-metric", "AE", a, b, "null:"}, &aus);
        if (!gleich && std::getenv("PV_KEEP_DIFF")) {
            std::filesystem::copy_file(a, "/tmp/g/a_" + std::filesystem::path(a).filename().string(),
                                       std::filesystem::copy_options::overwrite_existing);
            std::filesystem::copy_file(b, "/tmp/g/b_" + std::filesystem::path(a).filename().string(),
                                       std::filesystem::copy_options::overwrite_existing);
        }
        return gleich;
    }
    static std::string Groesse(const std::string& pfad) {
        std::string aus;
        Programm({"/usr/bin/identify", "-format", "%wx%h", pfad}, aus);
        return aus;
    }
    SInt16 filmposition_ = 0;
};

TEST_F(BatchFunctions, TwoByTwoJoinEqualsMontageAndTheRestMakesASecondPicture) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Batchconcatkind = 0;
    p.Batchconcatxcount = 2;
    p.Batchconcatycount = 2;
    const char* farben[] = {"gradient:red-blue", "gradient:green-yellow", "plasma:fractal", "xc:orange",
                            "gradient:white-black"};
    const char* namen[] = {"IMG_1.png", "IMG_2.png", "IMG_3.png", "IMG_4.png", "IMG_5.png"};
    for (int i = 0; i < 5; ++i) {
        Machen(quelle + "/" + namen[i], {"-seed", "3", "-size", "12x8", farben[i], "-depth", "8", "-alpha", "off"});
        Datei(quelle + "/" + namen[i]);
    }
    Laufen(7, kPosPng);
    EXPECT_EQ(mf.Laufabgebrochen, 0);
    ASSERT_EQ(FileSandbox::List(ziel), (std::vector<std::string>{"IMG_1_1.png", "IMG_5_1.png"}));
    const std::string erwartet = box.Path("montage.png");
    std::string aus;
    ASSERT_TRUE(Programm({"/usr/bin/montage", quelle + "/IMG_1.png", quelle + "/IMG_2.png", quelle + "/IMG_3.png",
                          quelle + "/IMG_4.png", "-tile", "2x2", "-geometry", "+0+0", "-depth", "8", erwartet},
                         aus));
    EXPECT_TRUE(Gleich(ziel + "/IMG_1_1.png", erwartet));
    // The second picture: one filled cell, three white ones.
    EXPECT_EQ(Groesse(ziel + "/IMG_5_1.png"), "24x16");
    const std::string zweites = box.Path("zweites.png");
    ASSERT_TRUE(Programm({kConvert, "-size", "24x16", "xc:white", quelle + "/IMG_5.png", "-geometry", "+0+0",
                          "-composite", "-depth", "8", zweites},
                         aus));
    EXPECT_TRUE(Gleich(ziel + "/IMG_5_1.png", zweites));
}

TEST_F(BatchFunctions, StripsGrowByTheScaledImagesAndKeepTheExtensionLast) {
    G_origingParameterPtr->Batchchangeextension = 0;
    Machen(quelle + "/a.jpeg.png", {"-size", "40x30", "xc:red"});
    Machen(quelle + "/b.png", {"-size", "20x30", "xc:blue"});
    Machen(quelle + "/c.png", {"-size", "20x15", "xc:lime"});
    Datei(quelle + "/a.jpeg.png");
    Datei(quelle + "/b.png");
    Datei(quelle + "/c.png");
    Laufen(29, kPosPng);  // horizontal: 40 + 20 + 40 (20x15 scaled to height 30)
    ASSERT_EQ(FileSandbox::List(ziel), std::vector<std::string>{"a.jpeg_1.png"});
    EXPECT_EQ(Groesse(ziel + "/a.jpeg_1.png"), "100x30");
    std::filesystem::remove(ziel + "/a.jpeg_1.png");
    G_origingParameterPtr->Batchconcatkind = 2;  // vertical: 30 + 60 + 30
    mf = Mfrec{};
    Laufen(7, kPosPng);
    EXPECT_EQ(Groesse(ziel + "/a.jpeg_1.png"), "40x120");
}

// The joined strip beside a file of its name, with free names chosen: it is
// written as a_1_2.png (ImageMagick reads the 60 x 30 strip), the file of the
// name stays, and no stand-in is left.
TEST_F(BatchFunctions, JoinedImageTakesTheFreeNameTheQuestionGives) {
    Machen(quelle + "/a.png", {"-size", "40x30", "xc:red"});
    Machen(quelle + "/b.png", {"-size", "20x30", "xc:blue"});
    Datei(quelle + "/a.png");
    Datei(quelle + "/b.png");
    FileSandbox::Write(ziel + "/a_1.png", "mine");
    pv::ui::driver::AnswerNextModal(11);
    Laufen(29, kPosPng);
    pv::ui::driver::Reset();
    std::vector<std::string> liste;
    for (const std::string& n : FileSandbox::List(ziel))
        if (n.rfind("._", 0) != 0) liste.push_back(n);
    EXPECT_EQ(liste, (std::vector<std::string>{"a_1.png", "a_1_2.png"}));
    EXPECT_EQ(FileSandbox::Read(ziel + "/a_1.png"), "mine");
    EXPECT_EQ(Groesse(ziel + "/a_1_2.png"), "60x30");
}

TEST_F(BatchFunctions, SplitTilesEqualConvertCrop) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Savesplitkind = 0;
    p.Savesplitwidth = 4;
    p.Savesplitheight = 3;
    Machen(quelle + "/bild.png", {"-size", "10x7", "plasma:fractal", "-seed", "5", "-depth", "8"});
    Datei(quelle + "/bild.png");
    Laufen(8, kPosPng);
    EXPECT_EQ(mf.Laufabgebrochen, 0);
    EXPECT_EQ(p.Savedosplit, 0);
    std::string aus;
    ASSERT_TRUE(Programm({kConvert, quelle + "/bild.png", "-crop", "4x3", "+repage", "-depth", "8",
                          box.Path("kachel-%d.png")},
                         aus));
    const auto dateien = FileSandbox::List(ziel);
    ASSERT_EQ(dateien.size(), 9u);  // 3 columns x 3 rows
    for (int t = 0; t < 9; ++t) {
        char name[32];
        std::snprintf(name, sizeof name, "bild-%02d-%02d.png", t % 3 + 1, t / 3 + 1);
        SCOPED_TRACE(name);
        EXPECT_TRUE(Gleich(ziel + "/" + name, box.Path("kachel-" + std::to_string(t) + ".png")));
    }
}

TEST_F(BatchFunctions, MultiSizeCopiesFitTheirBoxes) {
    Parameterrec& p = *G_origingParameterPtr;
    std::fill(std::begin(p.Multiscaleactive), std::end(p.Multiscaleactive), 0);
    p.Multiscaleactive[0] = 1;
    p.Multiscalewidth[0] = 80;
    p.Multiscaleheight[0] = 80;
    p.Multiscaleaddtoname[0] = Str255("-web");
    p.Multiscaleactive[2] = 1;
    p.Multiscalewidth[2] = 30;
    p.Multiscaleheight[2] = 50;
    p.Multiscalesharpen[2] = 20;
    p.Multiscaleaddtoname[2] = Str255("-klein");
    p.Multiscaleinsertkind = 1;
    p.Multiscaleinsertchar = '_';
    p.Multiscalesavekind = 1;
    Machen(quelle + "/IMG_2040.png", {"-size", "400x300", "xc:blue"});
    Datei(quelle + "/IMG_2040.png");
    // An existing file of a final name is replaced.
    FileSandbox::Write(ziel + "/IMG-klein_2040.jpg", "old");
    Laufen(30, kPosPng);
    EXPECT_EQ(FileSandbox::List(ziel), (std::vector<std::string>{"IMG-klein_2040.jpg", "IMG-web_2040.gif"}));
    EXPECT_EQ(Groesse(ziel + "/IMG-web_2040.gif"), "80x80");
    EXPECT_EQ(Groesse(ziel + "/IMG-klein_2040.jpg"), "30x50");
    EXPECT_EQ(Format(ziel + "/IMG-web_2040.gif"), "GIF");
    EXPECT_EQ(Format(ziel + "/IMG-klein_2040.jpg"), "JPEG");
    // 80x80 from 400x300: 80x60 with 10 white rows above and below.
    std::string aus;
    ASSERT_TRUE(Programm({kConvert, ziel + "/IMG-web_2040.gif", "-format", "%[pixel:p{40,4}] %[pixel:p{40,40}]",
                          "info:"},
                         aus));
    EXPECT_EQ(aus, "srgb(255,255,255) srgb(0,0,255)");
    EXPECT_EQ(::pv::batch::Mehrfachname("IMG_2040", "-web", 1, '_', ".jpg"), "IMG-web_2040.jpg");
    EXPECT_EQ(::pv::batch::Mehrfachname("photo", "-web", 1, '_', ".jpg"), "photo-web.jpg");
    EXPECT_EQ(::pv::batch::Mehrfachname("IMG_2040", "-web", 0, '_', ".gif"), "IMG_2040-web.gif");
}

// A slot without an addition, run on pictures in the destination itself:
// its copy would take the source's name. The source stays, the copy goes
// beside it under a free name; another file of the name is still replaced.
TEST_F(BatchFunctions, MultiSizeCopyNeverReplacesItsSource) {
    Parameterrec& p = *G_origingParameterPtr;
    std::fill(std::begin(p.Multiscaleactive), std::end(p.Multiscaleactive), 0);
    p.Multiscaleactive[1] = 1;
    p.Multiscalewidth[1] = 80;
    p.Multiscaleheight[1] = 80;
    p.Multiscaleaddtoname[1] = Str255("");
    p.Multiscaleinsertkind = 0;
    Machen(ziel + "/photo.jpg", {"-size", "400x300", "xc:blue"});
    Machen(quelle + "/bild.png", {"-size", "300x400", "xc:red"});
    FileSandbox::Write(ziel + "/bild.jpg", "old");
    Datei(ziel + "/photo.jpg");
    Datei(quelle + "/bild.png");
    Laufen(30, kPosPng);
    EXPECT_EQ(FileSandbox::List(ziel), (std::vector<std::string>{"bild.jpg", "photo.jpg", "photo_2.jpg"}));
    EXPECT_EQ(Groesse(ziel + "/photo.jpg"), "400x300") << "the source was replaced by its copy";
    EXPECT_EQ(Groesse(ziel + "/photo_2.jpg"), "80x80");
    EXPECT_EQ(Groesse(ziel + "/bild.jpg"), "80x80");
}

TEST_F(BatchFunctions, MeanTextMatchesFxMean) {
    Machen(quelle + "/zwei.png", {"-size", "1x1", "xc:red", "-size", "1x1", "xc:blue", "+append"});
    Machen(quelle + "/verlauf.png", {"-size", "37x23", "gradient:orange-navy", "-depth", "8"});
    FileSandbox::Write(quelle + "/kein.png", "not an image");
    Datei(quelle + "/zwei.png");
    Datei(quelle + "/verlauf.png");
    Datei(quelle + "/kein.png");
    Laufen(14, kPosPng);
    const std::string text = FileSandbox::Read(ziel + "/mean.txt");
    std::string aus;
    ASSERT_TRUE(Programm({kConvert, quelle + "/verlauf.png", "-format",
                          "R%[fx:floor(mean.r*255+1e-6)]\tG%[fx:floor(mean.g*255+1e-6)]\tB%[fx:floor(mean.b*255+1e-6)]",
                          "info:"},
                         aus));
    const std::string zeile2 = "verlauf.png\t" + aus + "\t";
    EXPECT_EQ(text.substr(0, text.find('\r') + 1), "zwei.png\tR127\tG0\tB127\tL52\r");
    EXPECT_NE(text.find(zeile2), std::string::npos) << text << "\n" << zeile2;
    EXPECT_NE(text.find("kein.png\tnot an image file\r"), std::string::npos);
}

// The run's common text file asks about a file of its name as the other
// outputs do: kept (the run ends at once), given a free name beside it, or
// replaced; "batch overwrite" replaces it without a question.
TEST_F(BatchFunctions, CommonTextFileAsksAboutAFileOfItsName) {
    Machen(quelle + "/rot.png", {"-size", "2x2", "xc:red"});
    struct Fall {
        SInt16 antwort;
        SInt16 ueberschreiben;
        std::vector<std::string> dateien;
        const char* mitzeile;  // the file that holds the line, or nullptr
    };
    for (const Fall& c : {Fall{1, 0, {"mean.txt"}, nullptr}, Fall{11, 0, {"mean.txt", "mean_2.txt"}, "mean_2.txt"},
                          Fall{3, 0, {"mean.txt"}, "mean.txt"}, Fall{0, 1, {"mean.txt"}, "mean.txt"}}) {
        SCOPED_TRACE(c.antwort);
        std::filesystem::remove_all(ziel);
        FileSandbox::Mkdir(ziel);
        FileSandbox::Write(ziel + "/mean.txt", "mine");
        G_origingParameterPtr->Batchoverwrite = c.ueberschreiben;
        Listeleeren();
        Datei(quelle + "/rot.png");
        mf = Mfrec{};
        if (c.antwort) pv::ui::driver::AnswerNextModal(c.antwort);
        Laufen(14, kPosPng);
        pv::ui::driver::Reset();
        // The files, without the sidecars that keep their Finder types.
        std::vector<std::string> liste;
        for (const std::string& n : FileSandbox::List(ziel))
            if (n.rfind("._", 0) != 0) liste.push_back(n);
        EXPECT_EQ(liste, c.dateien);
        if (!c.mitzeile || std::string(c.mitzeile) != "mean.txt") EXPECT_EQ(FileSandbox::Read(ziel + "/mean.txt"), "mine");
        if (c.mitzeile) EXPECT_EQ(FileSandbox::Read(ziel + "/" + c.mitzeile), "rot.png\tR255\tG0\tB0\tL76\r");
    }
    G_origingParameterPtr->Batchoverwrite = 0;
}

// One PICS file of all images: a file of its name is asked about before the
// run makes it new. Kept, nothing is written; with a free name the frames go
// into a file beside it.
TEST_F(BatchFunctions, OnePicsFileAsksAboutAFileOfItsName) {
    constexpr SInt16 kPosPics = 7;
    G_savefiltertransferarr[kPosPics] = kPicscode;
    G_origingParameterPtr->Savepicscreateonefromall = 1;
    Machen(quelle + "/a.png", {"-size", "4x3", "xc:red"});
    Machen(quelle + "/b.png", {"-size", "4x3", "xc:blue"});
    struct Fall {
        SInt16 antwort;
        std::vector<std::string> dateien;
    };
    for (const Fall& c : {Fall{1, {"a.png.PICS"}}, Fall{11, {"a.png.PICS", "a.png_2.PICS"}}}) {
        SCOPED_TRACE(c.antwort);
        std::filesystem::remove_all(ziel);
        FileSandbox::Mkdir(ziel);
        FileSandbox::Write(ziel + "/a.png.PICS", "mine");
        Listeleeren();
        Datei(quelle + "/a.png");
        Datei(quelle + "/b.png");
        mf = Mfrec{};
        pv::ui::driver::AnswerNextModal(c.antwort);
        Laufen(1, kPosPics);
        pv::ui::driver::Reset();
        std::vector<std::string> liste;
        for (const std::string& n : FileSandbox::List(ziel))
            if (n.rfind("._", 0) != 0) liste.push_back(n);
        EXPECT_EQ(liste, c.dateien);
        EXPECT_EQ(FileSandbox::Read(ziel + "/a.png.PICS"), "mine");
        if (c.dateien.size() == 2) {
            // The two frames are the file's PICT resources.
            FSSpec datei{};
            ASSERT_EQ(pv::files::PathToSpec(ziel + "/a.png_2.PICS", datei), noErr);
            const ResFileRefNum vorher = CurResFile();
            const ResFileRefNum fork = FSpOpenResFile(&datei, fsRdPerm);
            ASSERT_NE(fork, kResFileNotOpened);
            UseResFile(fork);
            EXPECT_EQ(Count1Resources(FourCC("PICT")), 2);
            CloseResFile(fork);
            UseResFile(vorher);
        }
    }
    G_origingParameterPtr->Savepicscreateonefromall = 0;
}

TEST_F(BatchFunctions, BatchMovieHasOneFrameForEachImage) {
    if (!pvtool::Vorhanden("/usr/bin/ffprobe")) GTEST_SKIP() << "ffprobe is not installed";
    Parameterrec& p = *G_origingParameterPtr;
    p.Savemoviekind = 1;
    p.Savemoviesize = 0;
    p.Savemoviewidth = 64;
    p.Savemovieheight = 48;
    p.Savemovieflatten = 1;
    Speicherwortsetzen(*G_saveprefsptr, kSpFilmbildrate, 5 << 16);
    for (const char* n : {"a.png", "b.png", "c.png"}) {
        Png(quelle + "/" + n, 30, 20);
        Datei(quelle + "/" + n);
    }
    Laufen(1, kPosFilm);
    ASSERT_EQ(FileSandbox::List(ziel), std::vector<std::string>{"Movie.mov"});
    std::string aus;
    ASSERT_TRUE(Programm({"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                          "-show_entries", "stream=nb_read_frames,width,height", "-of", "csv=p=0",
                          ziel + "/Movie.mov"},
                         aus));
    EXPECT_EQ(aus, "64,48,3\n");
    // With transitions the stills are joined by the chosen effect (a
    // dissolve when none was chosen): more frames, the same size.
    p.Exportmovieuseeffects = 1;
    std::filesystem::remove(ziel + "/Movie.mov");
    mf = Mfrec{};
    Laufen(1, kPosFilm);
    p.Exportmovieuseeffects = 0;
    ASSERT_TRUE(Programm({"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                          "-show_entries", "stream=width,height,nb_read_frames", "-of", "csv=p=0",
                          ziel + "/Movie.mov"},
                         aus));
    EXPECT_EQ(aus.substr(0, 6), "64,48,");
    EXPECT_GT(std::atoi(aus.c_str() + 6), 3);
}

// A movie file of the user's under the movie's name: the overwrite question
// decides. Declined, the file stays and no movie is made; with free names
// the movie comes out beside it as Movie_2.mov (ffprobe counts its frames),
// and no stand-in file is left behind.
TEST_F(BatchFunctions, BatchMovieAsksAboutAFileOfItsName) {
    if (!pvtool::Vorhanden("/usr/bin/ffprobe")) GTEST_SKIP() << "ffprobe is not installed";
    Parameterrec& p = *G_origingParameterPtr;
    p.Savemoviekind = 1;
    p.Savemoviesize = 0;
    p.Savemoviewidth = 64;
    p.Savemovieheight = 48;
    p.Savemovieflatten = 1;
    p.Batchoverwrite = 0;
    Speicherwortsetzen(*G_saveprefsptr, kSpFilmbildrate, 5 << 16);
    for (const char* n : {"a.png", "b.png"}) Png(quelle + "/" + n, 30, 20);
    struct Fall {
        SInt16 antwort;
        std::vector<std::string> dateien;
    };
    for (const Fall& c : {Fall{1, {"Movie.mov"}}, Fall{11, {"Movie.mov", "Movie_2.mov"}}}) {
        SCOPED_TRACE(c.antwort);
        std::filesystem::remove_all(ziel);
        FileSandbox::Mkdir(ziel);
        FileSandbox::Write(ziel + "/Movie.mov", "mine");
        Listeleeren();
        Datei(quelle + "/a.png");
        Datei(quelle + "/b.png");
        mf = Mfrec{};
        pv::ui::driver::AnswerNextModal(c.antwort);
        Laufen(1, kPosFilm);
        pv::ui::driver::Reset();
        std::vector<std::string> liste;
        for (const auto& e : std::filesystem::directory_iterator(ziel)) liste.push_back(e.path().filename().string());
        std::sort(liste.begin(), liste.end());
        EXPECT_EQ(liste, c.dateien);
        EXPECT_EQ(FileSandbox::Read(ziel + "/Movie.mov"), "mine");
        if (c.dateien.size() == 2) {
            std::string aus;
            ASSERT_TRUE(Programm({"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                  "-show_entries", "stream=nb_read_frames,width,height", "-of", "csv=p=0",
                                  ziel + "/Movie_2.mov"},
                                 aus));
            EXPECT_EQ(aus, "64,48,2\n");
        }
    }
}

// A picture of another shape than the frame is fitted and centred between
// black bands, as ffmpeg decodes the frames: in a 64 x 48 frame a 20 x 30
// picture is 32 x 48 with bands of 16 columns, a 60 x 20 one 64 x 21 with
// bands of 13 rows.
TEST_F(BatchFunctions, BatchMovieFitsPicturesBetweenBlackBands) {
    if (!pvtool::Vorhanden("/usr/bin/ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    Parameterrec& p = *G_origingParameterPtr;
    p.Savemoviekind = 1;
    p.Savemoviesize = 0;
    p.Savemoviewidth = 64;
    p.Savemovieheight = 48;
    p.Savemovieflatten = 1;
    Speicherwortsetzen(*G_saveprefsptr, kSpFilmbildrate, 5 << 16);
    Machen(quelle + "/hoch.png", {"-size", "20x30", "xc:yellow"});
    Machen(quelle + "/breit.png", {"-size", "60x20", "xc:yellow"});
    Datei(quelle + "/hoch.png");
    Datei(quelle + "/breit.png");
    Laufen(1, kPosFilm);
    // Frame n as rows of RGB bytes after the PPM header.
    auto bild = [&](int n) {
        const std::string ppm = box.Path("frame" + std::to_string(n) + ".ppm");
        std::string aus;
        EXPECT_TRUE(Programm({"/usr/bin/ffmpeg", "-loglevel", "error", "-y", "-i", ziel + "/Movie.mov", "-vf",
                              "select=eq(n\\," + std::to_string(n) + ")", "-frames:v", "1", "-pix_fmt", "rgb24", ppm},
                             aus));
        std::vector<UInt8> d = pvtool::Lesen(ppm);
        if (d.size() < 64u * 48 * 3) return std::vector<int>(64 * 48, 0);
        std::vector<int> hell;
        for (std::size_t i = d.size() - 64 * 48 * 3; i < d.size(); i += 3) hell.push_back(d[i] + d[i + 1] + d[i + 2]);
        return hell;
    };
    const std::vector<int> hoch = bild(0), breit = bild(1);
    for (int y : {2, 24, 45}) {
        EXPECT_LT(hoch[std::size_t(y * 64 + 8)], 60) << y;   // the left band
        EXPECT_LT(hoch[std::size_t(y * 64 + 56)], 60) << y;  // the right band
        EXPECT_GT(hoch[std::size_t(y * 64 + 32)], 400) << y; // the picture
    }
    for (int x : {2, 32, 61}) {
        EXPECT_LT(breit[std::size_t(6 * 64 + x)], 60) << x;   // the top band
        EXPECT_LT(breit[std::size_t(41 * 64 + x)], 60) << x;  // the bottom band
        EXPECT_GT(breit[std::size_t(24 * 64 + x)], 400) << x; // the picture
    }
}

TEST_F(BatchFunctions, TextConversionsRewriteBytesAsAsked) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Batchlineendings = 2;
    FileSandbox::Write(quelle + "/gemischt.txt", std::string("eins\rzwei\ndrei\r\nvier\n\rfuenf\n\n"));
    Datei(quelle + "/gemischt.txt");
    Laufen(10, kPosPng);
    const std::string aus = FileSandbox::Read(ziel + "/gemischt.txt");
    EXPECT_EQ(aus, "eins\r\nzwei\r\ndrei\r\nvier\r\nfuenf\r\n\r\n");
    // Every CR is followed by LF and every LF follows a CR.
    for (std::size_t i = 0; i < aus.size(); ++i) {
        if (aus[i] == '\r') EXPECT_EQ(aus[i + 1], '\n');
        if (aus[i] == '\n') EXPECT_EQ(aus[i - 1], '\r');
    }
    // An empty file stops the run without a target.
    FileSandbox::Write(quelle + "/leer.txt", "");
    Listeleeren();
    Datei(quelle + "/leer.txt");
    mf = Mfrec{};
    Laufen(10, kPosPng);
    EXPECT_FALSE(FileSandbox::Exists(ziel + "/leer.txt"));
    EXPECT_EQ(mf.Laufabgebrochen, 1);

    const std::string tabelle = ::pv::batch::Zeichentabelle();
    struct Fall {
        SInt32 quelle, ziel;
        std::string ein, aus;
    };
    const Fall faelle[] = {
        {2, 3, "a\nb\n", "a\n\rb\n\r"},
        {4, 0, "\x84\r\n", "\x8A\r"},
        {0, 4, "\x8A\r", "\x84\r\n"},
        {3, 0, "a\n\rb\nc", "a\rb\rc"},
        {1, 0, std::string("\xE9\r\n", 3), std::string("\x8E\r", 2)},  // Latin-1 e acute is 0x8E in Mac Roman
        {0, 1, std::string("\x8E\r", 2), std::string("\xE9\r\n", 3)},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.ein);
        EXPECT_EQ(::pv::batch::Zeichenumwandeln(f.ein, f.quelle, f.ziel, tabelle), f.aus);
    }
    EXPECT_EQ(::pv::batch::Zeilenendenumwandeln("a\n\rb", 2), "a\r\nb");
    EXPECT_EQ(::pv::batch::Zeilenendenumwandeln("a\r\nb\n", 1), "a\nb\n");
}

// A ZUORD.DAT in the destination is asked about: kept, written beside it
// under a free name, or replaced. The same question serves the text
// conversion (function 9 on any other text file).
TEST_F(BatchFunctions, AssignmentFileAndTextCopyAskAboutAFileOfTheirName) {
    FileSandbox::Write(quelle + "/eins.bin", "1");
    FileSandbox::Write(quelle + "/ZUORD.TXT", "CODE0001\teins.bin\tFELD3\tF4\r");
    FileSandbox::Write(quelle + "/notiz.txt", "eins\n");
    struct Fall {
        const char* quelle;
        const char* ziel;
        SInt16 antwort;
        const char* frei;  // the name written beside the kept file, or nullptr
    };
    for (const Fall& c : {Fall{"ZUORD.TXT", "ZUORD.DAT", 1, nullptr}, Fall{"ZUORD.TXT", "ZUORD.DAT", 11, "ZUORD_2.DAT"},
                          Fall{"ZUORD.TXT", "ZUORD.DAT", 3, nullptr}, Fall{"notiz.txt", "notiz.txt", 11, "notiz_2.txt"}}) {
        SCOPED_TRACE(std::string(c.ziel) + " " + std::to_string(c.antwort));
        std::filesystem::remove_all(ziel);
        FileSandbox::Mkdir(ziel);
        FileSandbox::Write(ziel + "/" + c.ziel, "mine");
        Listeleeren();
        Datei(quelle + "/" + c.quelle);
        mf = Mfrec{};
        pv::ui::driver::AnswerNextModal(c.antwort);
        Laufen(9, kPosPng);
        pv::ui::driver::Reset();
        std::vector<std::string> liste;
        for (const std::string& n : FileSandbox::List(ziel))
            if (n.rfind("._", 0) != 0) liste.push_back(n);
        std::vector<std::string> erwartet{c.ziel};
        if (c.frei) erwartet.push_back(c.frei);
        std::sort(erwartet.begin(), erwartet.end());
        EXPECT_EQ(liste, erwartet);
        const bool ersetzt = c.antwort == 3;
        EXPECT_EQ(FileSandbox::Read(ziel + "/" + c.ziel) == "mine", !ersetzt);
        if (c.frei) EXPECT_GT(FileSandbox::Read(ziel + "/" + c.frei).size(), 4u);
        if (ersetzt) EXPECT_EQ(FileSandbox::Read(ziel + "/ZUORD.DAT").size(), 8933u);
    }
}

TEST_F(BatchFunctions, AssignmentListBuildsFixedRecordsOfFilesInItsOwnFolder) {
    FileSandbox::Write(quelle + "/eins.bin", std::string(10000, 'x'));
    FileSandbox::Write(quelle + "/zwei.bin", "kurz");
    FileSandbox::Write(quelle + "/drei.bin", "3");
    FileSandbox::Write(box.Path("geheim.bin"), "secret");
    FileSandbox::Write(quelle + "/ZUORD.TXT",
                       "CODE0001\teins.bin\tFELD3-0123456789ABCDEF\tF4F4F4F4\r\n"
                       "C2\tzwei.bin\tdrei\tvier\n"
                       "C3\t../geheim.bin\tx\ty\r"
                       "C4\tdrei.bin\tx\ty\r");
    Datei(quelle + "/ZUORD.TXT");
    Laufen(9, kPosPng);
    const std::string dat = FileSandbox::Read(ziel + "/ZUORD.DAT");
    ASSERT_EQ(dat.size(), 3 * ::pv::batch::kZuordnungssatz);  // the line naming ../geheim.bin gives none
    EXPECT_EQ(dat.substr(0, 7), "CODE000");
    EXPECT_EQ(dat.substr(7, 16), "FELD3-0123456789");
    EXPECT_EQ(dat.substr(23, 234), std::string(234, ' '));
    EXPECT_EQ(dat.substr(257, 4), std::string("\x60\x02\x72\x00", 4));
    EXPECT_EQ(dat.substr(261, 8664), std::string(8664, 'x'));
    EXPECT_EQ(dat.substr(8925, 8), "F4F4F4\r\n");
    const std::string zweiter = dat.substr(::pv::batch::kZuordnungssatz);
    EXPECT_EQ(zweiter.substr(0, 7), "C2     ");
    EXPECT_EQ(zweiter.substr(261, 5), std::string("kurz\0", 5));
    EXPECT_EQ(dat.find("secret"), std::string::npos);
    EXPECT_EQ(mf.Laufabgebrochen, 1);  // the builder ends the run

    std::string f1, f2, f3, f4;
    std::size_t pos = 0;
    const std::string zwei = "a\tb\r\n\r\nc\td";
    Zuordnungszeilelesen(zwei, pos, f2, f3, f1, f4, false);
    EXPECT_EQ(f2 + "|" + f3, "a|b");
    EXPECT_EQ(pos, 7u);  // at "c"
}

TEST_F(BatchFunctions, IptcImportReadsBackInExiftool) {
    if (!pvtool::Vorhanden("/usr/bin/exiftool")) GTEST_SKIP() << "exiftool is not installed";
    G_origingParameterPtr->Iptcseparator = ',';
    G_origingParameterPtr->Iptcignorelengthstandard = 0;
    Machen(quelle + "/foto.jpg", {"-size", "16x16", "xc:gray"});
    Machen(quelle + "/b.tif", {"-size", "8x8", "xc:white"});
    Machen(box.Path("aussen.jpg"), {"-size", "8x8", "xc:white"});
    const std::string langer(2500, 'c');
    FileSandbox::Write(quelle + "/import.txt",
                       "foto.jpg\tBildtext\t\tSchlagzeile\t\t\t\t\t\t\t20240131\t\t\t\t\t\t\t\tsun, sea ,  ,sky\r\n"
                       "b.tif\t" + langer + "\r\n"
                       "nurname.jpg\r\n"
                       "../aussen.jpg\tboese\n");
    const SInt32 geschrieben = ::pv::batch::Iptcimportausfuehren(FileSandbox::Spec(quelle + "/import.txt"));
    EXPECT_EQ(geschrieben, 2);
    std::string aus;
    ASSERT_TRUE(Programm({"/usr/bin/exiftool", "-T", "-IPTC:Caption-Abstract", "-IPTC:Writer-Editor",
                          "-IPTC:Headline", "-IPTC:DateCreated", "-IPTC:Keywords", quelle + "/foto.jpg"},
                         aus));
    EXPECT_EQ(pvtool::Tabfelder(aus),
              (std::vector<std::string>{"Bildtext", "-", "Schlagzeile", "2024:01:31", "sun, sea, sky"}));
    ASSERT_TRUE(Programm({"/usr/bin/exiftool", "-s3", "-IPTC:Caption-Abstract", quelle + "/b.tif"}, aus));
    EXPECT_EQ(aus, std::string(2000, 'c') + "\n");
    // The line naming a file outside the text file's folder wrote nothing.
    ASSERT_TRUE(Programm({"/usr/bin/exiftool", "-s3", "-IPTC:Caption-Abstract", box.Path("aussen.jpg")}, aus));
    EXPECT_EQ(aus, "");
}

TEST_F(BatchFunctions, IptcImportColumnsAndKeywords) {
    G_origingParameterPtr->Iptcseparator = ';';
    struct Fall {
        std::string text;
        SInt32 anzahl;
        std::string erstes;
    };
    const Fall faelle[] = {
        {"sun; sea ;   ;sky", 3, "sun"},
        {std::string(2500, ';'), 0, ""},
        {[] {
             std::string s;
             for (int i = 0; i < 2500; ++i) s += "k;";
             return s;
         }(),
         2000, "k"},
        {std::string(300, 'w'), 1, std::string(255, 'w')},
    };
    for (const Fall& f : faelle) {
        Handle liste = nullptr;
        SInt32 anzahl = -1;
        Keywordssetzen(liste, anzahl, f.text.data(), SInt32(f.text.size()));
        ASSERT_NE(liste, nullptr);
        EXPECT_EQ(anzahl, f.anzahl);
        if (anzahl > 0) {
            Ptr p = reinterpret_cast<Ptr*>(*liste)[0];
            EXPECT_EQ(std::string(p, std::size_t(GetPtrSize(p))), f.erstes);
        }
        SInt32 n = anzahl;
        for (SInt32 i = 0; i < n; ++i) DisposePtr(reinterpret_cast<Ptr*>(*liste)[i]);
        DisposeHandle(liste);
    }
    const auto zeilen = ::pv::batch::Iptcimportlesen("a.jpg\tx\t\tz\r\nnur.jpg\nb.jpg\t1\t2\t3\t4\t5\t6\t7\t8\t1234567\r");
    ASSERT_EQ(zeilen.size(), 2u);
    EXPECT_EQ(zeilen[0].spalten, (std::vector<std::string>{"x", "", "z"}));
    Handle h = ::pv::batch::Iptcrecausspalten(zeilen[1].spalten, false);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Iptcrecholen(h)->Datecreated, nullptr);  // 7 characters: not a date
    Iptchdlfreigeben(h);
}

TEST_F(BatchFunctions, NameCaseChangesNameAndHtmlLinks) {
    FileSandbox::Write(quelle + "/index.HTML",
                       "<a href=\"Page2.HTML\">x</a> <IMG SRC=Bild.JPG> <a href = \"Keep.HTML\">");
    Datei(quelle + "/index.HTML");
    // Its Finder information goes along with the renamed and rewritten file.
    FSSpec vorher = FileSandbox::Spec(quelle + "/index.HTML");
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&vorher, &info), noErr);
    info.fdCreator = FourCC("ABCD");
    ASSERT_EQ(FSpSetFInfo(&vorher, &info), noErr);
    Laufen(39, kPosPng);
    ASSERT_TRUE(FileSandbox::Exists(quelle + "/index.html"));
    FSSpec nachher = FileSandbox::Spec(quelle + "/index.html");
    ASSERT_EQ(FSpGetFInfo(&nachher, &info), noErr);
    EXPECT_EQ(info.fdCreator, FourCC("ABCD"));
    EXPECT_FALSE(FileSandbox::Exists(quelle + "/._index.HTML"));
    EXPECT_EQ(FileSandbox::Read(quelle + "/index.html"),
              "<a href=\"page2.html\">x</a> <IMG SRC=bild.jpg> <a href = \"Keep.HTML\">");
    std::string text = "<A NAME=\"abc\">";
    Verweisschreibweise(text, 1, "<A NAME=");
    EXPECT_EQ(text, "<A NAME=\"ABC\">");
    // A name taken by another file is not replaced.
    FileSandbox::Write(quelle + "/A.TXT", "a");
    FileSandbox::Write(quelle + "/a.txt", "b");
    Listeleeren();
    Datei(quelle + "/A.TXT");
    mf = Mfrec{};
    G_messagestr.clear();
    G_messagenormal = false;
    Laufen(39, kPosPng);
    G_messagenormal = true;
    EXPECT_EQ(FileSandbox::Read(quelle + "/A.TXT"), "a");
    EXPECT_EQ(FileSandbox::Read(quelle + "/a.txt"), "b");
    // The message names the file, its whole name.
    EXPECT_NE(G_messagestr.str().find("A.TXT"), std::string::npos) << G_messagestr.str();
}

TEST_F(BatchFunctions, CameraFoldersSortCopiesByModel) {
    if (!pvtool::Vorhanden("/usr/bin/exiftool")) GTEST_SKIP() << "exiftool is not installed";
    std::string aus;
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg"}) Machen(quelle + "/" + n, {"-size", "8x8", "xc:red"});
    ASSERT_TRUE(Programm({"/usr/bin/exiftool", "-q", "-overwrite_original", "-Model=Cam/X 1", quelle + "/a.jpg",
                          quelle + "/b.jpg"},
                         aus));
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg"}) Datei(quelle + "/" + n);
    Laufen(22, kPosPng);
    EXPECT_EQ(FileSandbox::List(ziel + "/Cam_X 1"), (std::vector<std::string>{"a.jpg", "b.jpg"}));
    EXPECT_EQ(FileSandbox::List(ziel + "/unknown"), std::vector<std::string>{"c.jpg"});
    EXPECT_EQ(::pv::batch::Kameraordnername(".."), "unknown");
}

// Raw to TIFF through the outside decoder: the TIFF takes the file's name in
// the target folder, also when that folder lies on another file system than
// the private temporary folder the decoder writes into, and no temporary
// stays behind.
TEST_F(BatchFunctions, RawToTiffNamesTheTargetAndLeavesNoTemporary) {
    if (!pvtool::Vorhanden("/usr/bin/dcraw")) GTEST_SKIP() << "dcraw is not installed";
    G_origingParameterPtr->Batchconvertrawtotifwithwhitecorrection = 0;
    pvtest::raw::DngOptions o;
    o.width = 40, o.height = 30;
    const std::vector<std::uint8_t> dng = pvtest::raw::MakeDng(o);
    FileSandbox::Write(quelle + "/shot 1.dng", std::string(dng.begin(), dng.end()));
    std::string temporaer;
    ASSERT_EQ(::pv::files::FindFolderPath(kTemporaryFolderType, true, temporaer), noErr);
    auto reste = [&] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(temporaer))
            n += e.path().filename().string().rfind("pv-tool-", 0) == 0 ? 1 : 0;
        return n;
    };
    const int vorher = reste();
    std::vector<std::string> ziele{ziel};
    // Another file system where the machine has one (tmpfs on /dev/shm).
    struct stat a {}, b {};
    if (stat(temporaer.c_str(), &a) == 0 && stat("/dev/shm", &b) == 0 && a.st_dev != b.st_dev) {
        const std::string anderes = "/dev/shm/pv-rawtiff-" + std::to_string(getpid());
        std::filesystem::create_directory(anderes);
        ziele.push_back(anderes);
    }
    for (const std::string& z : ziele) {
        SCOPED_TRACE(z);
        Listeleeren();
        Datei(quelle + "/shot 1.dng");
        mf = Mfrec{};
        Laufen(27, kPosTiff, z);
        EXPECT_EQ(FileSandbox::List(z), std::vector<std::string>{"shot 1.TIF"});
        EXPECT_EQ(Format(z + "/shot 1.TIF"), "TIFF");
        EXPECT_EQ(reste(), vorher);
    }
    if (ziele.size() > 1) std::filesystem::remove_all(ziele[1]);
}

// Functions 50 and 51 carry a raw file's EXIF over to its JPEG partner in
// the destination, judged by exiftool: 50 the capture date only, 51 the
// whole block with the raw file's thumbnail, without the raw file's own
// image-structure tags; the JPEG's pixels stay. A raw file without a
// partner and a JPEG source are passed over.
TEST_F(BatchFunctions, RawExifGoesIntoTheJpegPartner) {
    if (!pvtool::Vorhanden("/usr/bin/exiftool")) GTEST_SKIP() << "exiftool is not installed";
    const std::string daumen = box.Path("daumen.jpg");
    Machen(daumen, {"-size", "32x24", "gradient:yellow-navy", "-quality", "80"});
    const std::string jpegbytes = FileSandbox::Read(daumen);
    pvtest::raw::DngOptions o;
    o.width = 40, o.height = 30;
    o.thumbnail.assign(jpegbytes.begin(), jpegbytes.end());
    o.dateTime = "2021:03:04 05:06:07";
    o.exifWidth = 40, o.exifHeight = 30;
    const std::vector<std::uint8_t> dng = pvtest::raw::MakeDng(o);
    auto tag = [](const std::string& datei, const std::string& name) {
        std::string aus;
        Programm({"/usr/bin/exiftool", "-s3", "-" + name, datei}, aus);
        while (!aus.empty() && (aus.back() == '\n' || aus.back() == '\r')) aus.pop_back();
        return aus;
    };
    struct Fall {
        SInt16 funktion;
        const char* make;          // Make of the partner afterwards
        const char* datum;         // its DateTimeOriginal
        bool miniatur;             // it holds the raw file's 32 x 24 thumbnail
    };
    const Fall faelle[] = {
        {50, "Other", "2021:03:04 05:06:07", false},
        {51, "Pixcam", "", true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.funktion);
        std::filesystem::remove_all(ziel);
        FileSandbox::Mkdir(ziel);
        FileSandbox::Write(quelle + "/shot 1.dng", std::string(dng.begin(), dng.end()));
        FileSandbox::Write(quelle + "/shot 2.dng", std::string(dng.begin(), dng.end()));
        Machen(quelle + "/alone.jpg", {"-size", "8x8", "xc:red"});
        const std::string partner = ziel + "/shot 1.jpg";
        Machen(partner, {"-size", "20x10", "gradient:red-blue", "-quality", "90"});
        std::string aus;
        ASSERT_TRUE(Programm({"/usr/bin/exiftool", "-q", "-overwrite_original", "-Make=Other",
                              "-DateTimeOriginal=2000:01:01 00:00:00", partner},
                             aus));
        const std::string vorher = box.Path("vorher.png");
        Machen(vorher, {partner});
        Listeleeren();
        for (const char* n : {"shot 1.dng", "shot 2.dng", "alone.jpg"}) Datei(quelle + "/" + n);
        mf = Mfrec{};
        Laufen(f.funktion, kPosPng);
        EXPECT_EQ(FileSandbox::List(ziel), std::vector<std::string>{"shot 1.jpg"});
        EXPECT_EQ(tag(partner, "Make"), f.make);
        EXPECT_EQ(tag(partner, "DateTimeOriginal"), f.datum);
        if (f.miniatur) {
            EXPECT_EQ(tag(partner, "Model"), "Mosaic 12");
            EXPECT_EQ(tag(partner, "ModifyDate"), "2021:03:04 05:06:07");
            EXPECT_EQ(tag(partner, "ExifImageWidth"), "40");
            for (const char* weg : {"IFD0:StripOffsets", "IFD0:DNGVersion", "IFD0:SubIFDs", "IFD0:BitsPerSample", "IFD0:ImageWidth"})
                EXPECT_EQ(tag(partner, weg), "") << weg;
            ASSERT_TRUE(Programm({"/usr/bin/exiftool", "-b", "-ThumbnailImage", partner}, aus));
            EXPECT_TRUE(aus == jpegbytes) << aus.size() << " bytes, not " << jpegbytes.size();
            if (std::getenv("PV_KEEP_DIFF")) FileSandbox::Write("/tmp/wk-miniatur.jpg", aus);
        }
        EXPECT_TRUE(Gleich(vorher, partner));
    }
}

// Function 44 gives an EPS file a TIFF preview in place: the file then
// begins with the binary EPS header, its PostScript is the old file byte for
// byte, and the preview is a TIFF that libtiff reads. Other files stay.
TEST_F(BatchFunctions, EpsGetsATiffPreviewInPlace) {
    if (!pvtool::Vorhanden("/usr/bin/gs") || !pvtool::Vorhanden("/usr/bin/tiffinfo")) GTEST_SKIP() << "gs or tiffinfo missing";
    const std::string eps = quelle + "/Bild ä.eps";
    Machen("eps2:" + eps, {"-size", "24x16", "gradient:red-blue", "-depth", "8"});
    const std::string vorher = FileSandbox::Read(eps);
    Png(quelle + "/plain.png");
    const std::string png = FileSandbox::Read(quelle + "/plain.png");
    Datei(eps);
    Datei(quelle + "/plain.png");
    Laufen(44, kPosPng);
    const std::string nachher = FileSandbox::Read(eps);
    ASSERT_GE(nachher.size(), 30u);
    EXPECT_EQ(nachher.substr(0, 4), "\xC5\xD0\xD3\xC6");
    auto wort = [&](std::size_t o) {
        return std::uint32_t(std::uint8_t(nachher[o])) | std::uint32_t(std::uint8_t(nachher[o + 1])) << 8 |
               std::uint32_t(std::uint8_t(nachher[o + 2])) << 16 | std::uint32_t(std::uint8_t(nachher[o + 3])) << 24;
    };
    ASSERT_LE(std::size_t(wort(4)) + wort(8), nachher.size());
    EXPECT_EQ(nachher.substr(wort(4), wort(8)), vorher);
    ASSERT_LE(std::size_t(wort(20)) + wort(24), nachher.size());
    const std::string tiff = box.Path("preview.tif");
    FileSandbox::Write(tiff, nachher.substr(wort(20), wort(24)));
    std::string aus;
    EXPECT_TRUE(Programm({"/usr/bin/tiffinfo", tiff}, aus)) << aus;
    EXPECT_NE(aus.find("Image Width: 24"), std::string::npos) << aus;
    EXPECT_EQ(FileSandbox::Read(quelle + "/plain.png"), png);
}

TEST_F(BatchFunctions, ExifTextNames) {
    EXPECT_EQ(::pv::batch::Exiftextname("photo.raw.nef"), "photo.raw.txt");
    EXPECT_EQ(::pv::batch::Exiftextname("photo"), "photo.txt");
    EXPECT_EQ(::pv::batch::Exiftextname(".hidden"), ".hidden.txt");
    // A file without EXIF data ends the run.
    Png(quelle + "/a.png");
    Datei(quelle + "/a.png");
    Laufen(23, kPosPng);
    EXPECT_EQ(mf.Laufabgebrochen, 1);
}

// The EXIF text beside a file whose name is taken by a file of the user's
// keeps that file and is written under the first free name (photo_2.txt,
// then photo_3.txt), where the user sees it, never under a hidden name.
TEST_F(BatchFunctions, ExifTextBesideATakenNameGetsAFreeName) {
    if (!pvtool::Vorhanden("/usr/bin/exiftool")) GTEST_SKIP() << "exiftool is missing";
    const std::string bild = quelle + "/photo.jpg";
    Machen(bild, {"-size", "8x6", "gradient:red-blue"});
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-q", "-overwrite_original", "-Model=Testkamera", bild}));
    FileSandbox::Write(quelle + "/photo.txt", "mine");
    for (const char* frei : {"photo_2.txt", "photo_3.txt"}) {
        SCOPED_TRACE(frei);
        Listeleeren();
        Datei(bild);
        mf = Mfrec{};
        Laufen(23, kPosPng);
        EXPECT_EQ(mf.Laufabgebrochen, 0);
        EXPECT_EQ(FileSandbox::Read(quelle + "/photo.txt"), "mine");
        EXPECT_NE(FileSandbox::Read(quelle + "/" + frei).find("Testkamera"), std::string::npos);
    }
    for (const std::string& n : FileSandbox::List(quelle)) EXPECT_NE(n[0], '.') << n;
}

}  // namespace
}  // namespace pvtest

namespace pvtest {
namespace {

// The special functions that write one file of a known name into the
// destination (metadata removal, TIFF repair, lossless crop, PICT and
// metafile to PDF, raw to TIFF or OpenEXR, TIFF to DPX) and the group end of
// function 41
// replace an existing file only as the overwrite question answers, as the
// conversion does: declined, the user's file keeps its bytes and the run
// counts a skipped file; a free name writes the new file beside it; with
// "batch overwrite" on it is replaced without a question. Judged by
// ImageMagick (the written JPEG and its comment).
TEST_F(BatchFunctions, OneFileFunctionsAskBeforeReplacingAFile) {
    const std::string jpeg = quelle + "/a.jpg";
    Machen(jpeg, {"-size", "8x6", "gradient:red-blue", "-set", "comment", "hello"});
    const std::string alt = ziel + "/a.jpg";
    auto kommentar = [](const std::string& pfad) {
        std::string aus;
        Programm({"/usr/bin/identify", "-format", "%c", pfad}, aus);
        return aus;
    };
    struct Fall {
        SInt16 antwort;  // item of the overwrite question; 0 none
        SInt16 ueberschreiben;
        bool ersetzt;
        const char* frei;  // the file written beside it, or nullptr
    };
    for (const Fall& c : {Fall{1, 0, false, nullptr}, Fall{5, 0, false, nullptr}, Fall{3, 0, true, nullptr},
                          Fall{11, 0, false, "a_2.jpg"}, Fall{0, 1, true, nullptr}}) {
        SCOPED_TRACE(c.antwort);
        std::filesystem::remove_all(ziel);
        FileSandbox::Mkdir(ziel);
        FileSandbox::Write(alt, "mine");
        G_origingParameterPtr->Batchoverwrite = c.ueberschreiben;
        G_origingParameterPtr->Batchmetadata4 = 1;  // the comment goes
        Listeleeren();
        Datei(jpeg);
        mf = Mfrec{};
        if (c.antwort) pv::ui::driver::AnswerNextModal(c.antwort);
        Laufen(12, kPosJpeg);
        pv::ui::driver::Reset();
        if (c.ersetzt) {
            EXPECT_EQ(Format(alt), "JPEG");
            EXPECT_EQ(Groesse(alt), "8x6");
            EXPECT_EQ(kommentar(alt), "");
        } else {
            EXPECT_EQ(FileSandbox::Read(alt), "mine");
            EXPECT_EQ(mf.Laufdateienuebersprungen, c.frei ? 0 : 1);
        }
        if (c.frei) {
            EXPECT_EQ(Groesse(ziel + "/" + c.frei), "8x6");
            EXPECT_EQ(FileSandbox::List(ziel).size(), 2u);
        } else {
            EXPECT_EQ(FileSandbox::List(ziel).size(), 1u);
        }
        EXPECT_EQ(kommentar(jpeg), "hello") << "the source stays as it was";
    }
    G_origingParameterPtr->Batchoverwrite = 0;

    // Function -2: the DPX file of a 16-bit TIFF, asked about the same way.
    const std::string tif = quelle + "/scan.tif";
    Machen(tif, {"-size", "8x6", "gradient:red-blue", "-depth", "16", "-type", "TrueColor", "-compress", "None"});
    for (const SInt16 antwort : {SInt16(1), SInt16(3)}) {
        SCOPED_TRACE(antwort);
        std::filesystem::remove_all(ziel);
        FileSandbox::Mkdir(ziel);
        FileSandbox::Write(ziel + "/scan.dpx", "mine");
        Listeleeren();
        Datei(tif);
        mf = Mfrec{};
        pv::ui::driver::AnswerNextModal(antwort);
        Laufen(-2, kPosPng);
        pv::ui::driver::Reset();
        if (antwort == 1)
            EXPECT_EQ(FileSandbox::Read(ziel + "/scan.dpx"), "mine");
        else
            EXPECT_EQ(Format(ziel + "/scan.dpx"), "DPX");
        EXPECT_EQ(FileSandbox::List(ziel).size(), 1u);
    }

    // Function 41: the closing picture of a group beside its files. A file
    // of the user's under its name is asked about; the picture of an earlier
    // run is replaced without a question.
    const Slideshowsettingsrec diashow = *G_slideshowsettingsptr;
    G_slideshowsettingsptr->Gruppennamenlaenge = 4;
    Png(quelle + "/abcd1.png");
    Png(quelle + "/abcd2.png");
    Png(quelle + "/abce1.png");
    FileSandbox::Write(quelle + "/abcdZZ.jpg", "mine");
    auto gruppen = [&] {
        Listeleeren();
        for (const char* n : {"abcd1.png", "abcd2.png", "abce1.png"}) Datei(quelle + "/" + n);
        mf = Mfrec{};
        Laufen(41, kPosJpeg);
    };
    pv::ui::driver::AnswerNextModal(1);
    gruppen();
    pv::ui::driver::Reset();
    EXPECT_EQ(FileSandbox::Read(quelle + "/abcdZZ.jpg"), "mine");
    EXPECT_EQ(Format(quelle + "/abceZZ.jpg"), "JPEG");
    EXPECT_EQ(Groesse(quelle + "/abceZZ.jpg"), "640x480");
    std::filesystem::remove(quelle + "/abcdZZ.jpg");
    int fragen = 0;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef) { ++fragen; });
    gruppen();
    gruppen();
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    EXPECT_EQ(fragen, 0);
    EXPECT_EQ(Format(quelle + "/abcdZZ.jpg"), "JPEG");
    EXPECT_EQ(Format(quelle + "/abceZZ.jpg"), "JPEG");
    *G_slideshowsettingsptr = diashow;
}

class BatchListSources : public BatchRunFixture {
protected:
    Browserdateirec& Browsereintrag(const std::string& pfad, SInt16 art, bool markiert) {
        auto e = std::make_unique<Browserdateirec>();
        const FSSpec s = FileSandbox::Spec(pfad);
        e->Eintragsart = art;
        e->Dateiname = s.name;
        e->Volumenummer = s.vRefNum;
        e->Elternordnerid = s.parID;
        if (art == 1) e->Eigeneordnerid = FileSandbox::DirID(pfad);
        e->Markiert = markiert;
        Browserdateirec* roh = e.get();
        (eintraege_.empty() ? browser_->Dateieintraege : eintraege_.back()->Naechster) = roh;
        eintraege_.push_back(std::move(e));
        return *roh;
    }
    std::vector<std::string> Namen() const {
        std::vector<std::string> n;
        for (Mfdateihdl e = liste; e; e = (**e).Naechstes) n.push_back((**e).Name.str());
        return n;
    }
    std::unique_ptr<Browserrec> browser_ = std::make_unique<Browserrec>();
    std::vector<std::unique_ptr<Browserdateirec>> eintraege_;
};

TEST_F(BatchListSources, BrowserSelectionKeepsItsOrderOrNameOrder) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Batchincludesubfolders = 0;
    p.Batchchangetodosnames = 0;
    FileSandbox::Mkdir(quelle + "/ordner");
    for (const char* n : {"c.png", "a.png", "b.png", "ordner/d.png"}) Png(quelle + "/" + n);
    Browsereintrag(quelle + "/ordner", 1, true);
    SInt32 dateien = 0, ordner = 0;
    // Folders only, without their contents: no file, false.
    EXPECT_FALSE(Listeausbrowsergenerieren(browser_.get(), liste, 1, dateien, ordner));
    EXPECT_EQ(Namen(), std::vector<std::string>{"ordner"});
    EXPECT_EQ(dateien, 0);
    Listeloeschen(liste);
    Browsereintrag(quelle + "/c.png", 0, true);
    Browsereintrag(quelle + "/a.png", 0, false);
    Browsereintrag(quelle + "/b.png", 0, true);
    EXPECT_TRUE(Listeausbrowsergenerieren(browser_.get(), liste, 1, dateien, ordner));
    EXPECT_EQ(Namen(), (std::vector<std::string>{"ordner", "c.png", "b.png"}));
    Listeloeschen(liste);
    EXPECT_EQ(liste, nullptr);
    EXPECT_TRUE(Listeausbrowsergenerieren(browser_.get(), liste, 7, dateien, ordner));
    EXPECT_EQ(Namen(), (std::vector<std::string>{"b.png", "c.png", "ordner"}));
    Listeloeschen(liste);
    // With subfolders the folder's files follow it.
    p.Batchincludesubfolders = 1;
    EXPECT_TRUE(Listeausbrowsergenerieren(browser_.get(), liste, 1, dateien, ordner));
    EXPECT_EQ(Namen(), (std::vector<std::string>{"ordner", "d.png", "c.png", "b.png"}));
    EXPECT_EQ(dateien, 3);
    EXPECT_EQ(ordner, 1);
}

TEST_F(BatchListSources, DropListAndSlideshowList) {
    G_origingParameterPtr->Batchchangetodosnames = 0;
    for (const char* n : {"z.png", "y.png"}) {
        Png(quelle + "/" + n);
        Browserrec::Dropitem d;
        d.spec = FileSandbox::Spec(quelle + "/" + n);
        browser_->Dropliste.push_back(d);
    }
    SInt32 dateien = 0, ordner = 0;
    EXPECT_TRUE(Listeausdropgenerieren(browser_.get(), liste, 1, dateien, ordner));
    EXPECT_EQ(Namen(), (std::vector<std::string>{"z.png", "y.png"}));
    Listeloeschen(liste);
    EXPECT_TRUE(Listeausdropgenerieren(browser_.get(), liste, 29, dateien, ordner));
    EXPECT_EQ(Namen(), (std::vector<std::string>{"y.png", "z.png"}));
    Listeloeschen(liste);
    Dateinamenrec* gesichert = G_anfdateiptr;
    G_anfdateiptr = nullptr;
    SInt32 anzahl = -1;
    Listeausslideshiwgenerieren(liste, anzahl);
    EXPECT_EQ(liste, nullptr);
    EXPECT_EQ(anzahl, 0);
    G_anfdateiptr = gesichert;
}

// The batch movie with the slide show's background music: ffprobe finds the
// sound track beside the frames, cut to the movie's length; without the
// music flag, or with a music file that is gone, the movie has no sound.
// The frames take the images' own size only with the size switch on.
class BatchMovieMusic : public BatchFunctions {
protected:
    void SetUp() override {
        BatchFunctions::SetUp();
        diashow_ = *G_slideshowsettingsptr;
        musik_ = G_folderptr->Slideshowsound;
        G_folderptr->Slideshowsound = nullptr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Savemoviekind = 1;
        p.Savemoviesize = 9;  // the number of the key's first field, a new user's 9: not the size switch
        p.Savemoviesize2 = 0;
        p.Savemoviewidth = 64;
        p.Savemovieheight = 48;
        p.Exportmovieuseeffects = 0;
        Speicherwortsetzen(*G_saveprefsptr, kSpFilmbildrate, 2 << 16);
    }
    void TearDown() override {
        if (G_folderptr->Slideshowsound) DisposeHandle(G_folderptr->Slideshowsound);
        G_folderptr->Slideshowsound = musik_;
        *G_slideshowsettingsptr = diashow_;
        BatchFunctions::TearDown();
    }
    static void Musikflag(bool an) {
        G_slideshowsettingsptr->Hintergrundmusik = an ? 1 : 0;
    }
    void Bilder() {
        Listeleeren();
        for (const char* n : {"a.png", "b.png", "c.png", "d.png"}) {
            if (!std::filesystem::exists(quelle + "/" + n)) Png(quelle + "/" + n, 30, 20);
            Datei(quelle + "/" + n);
        }
    }
    std::string Videogroesse() {
        std::string aus;
        Programm({"/usr/bin/ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height",
                  "-of", "csv=p=0", ziel + "/Movie.mov"},
                 aus);
        return aus;
    }
    // A run over four images with the music flag as given; the movie's streams.
    std::string Filmlauf(bool musik) {
        std::filesystem::remove(ziel + "/Movie.mov");
        Musikflag(musik);
        mf = Mfrec{};
        Bilder();
        Laufen(1, kPosFilm);
        return Stroeme();
    }
    // "codec_type,duration" of every stream, one a line.
    std::string Stroeme() {
        std::string aus;
        Programm({"/usr/bin/ffprobe", "-v", "error", "-show_entries", "stream=codec_type,duration", "-of", "csv=p=0",
                  ziel + "/Movie.mov"},
                 aus);
        return aus;
    }

private:
    Slideshowsettingsrec diashow_{};
    AliasHandle musik_ = nullptr;
};

TEST_F(BatchMovieMusic, SlideshowMusicBecomesTheMoviesSoundTrack) {
    if (!pvtool::AlleVorhanden({"/usr/bin/ffprobe", "/usr/bin/ffmpeg"})) GTEST_SKIP() << "ffmpeg is not installed";
    const std::string musik = box.Path("musik.m4a");
    std::string aus;
    ASSERT_TRUE(Programm({"/usr/bin/ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=5",
                          "-c:a", "aac", musik},
                         aus));
    ASSERT_EQ(Newaliasfuerfile(FileSandbox::Spec(musik), G_folderptr->Slideshowsound), noErr);

    // Four frames at two a second: two seconds of sound out of five.
    std::string stroeme = Filmlauf(true);
    ASSERT_NE(stroeme.find("video"), std::string::npos) << stroeme;
    const std::size_t ton = stroeme.find("audio,");
    ASSERT_NE(ton, std::string::npos) << stroeme;
    const double laenge = std::atof(stroeme.c_str() + ton + 6);
    EXPECT_GT(laenge, 1.8);
    EXPECT_LT(laenge, 2.3);
    // The frames have the size of the settings unless the size switch (the
    // dialog's check box) takes the images' own.
    EXPECT_EQ(Videogroesse(), "64,48\n");

    // Flag off: no sound.
    stroeme = Filmlauf(false);
    EXPECT_NE(stroeme.find("video"), std::string::npos) << stroeme;
    EXPECT_EQ(stroeme.find("audio"), std::string::npos) << stroeme;

    // A music file that is gone leaves the movie silent, and it is made; the
    // images' own size with the switch on.
    G_origingParameterPtr->Savemoviesize2 = 1;
    std::filesystem::remove(musik);
    stroeme = Filmlauf(true);
    EXPECT_NE(stroeme.find("video"), std::string::npos) << stroeme;
    EXPECT_EQ(stroeme.find("audio"), std::string::npos) << stroeme;
    EXPECT_EQ(Videogroesse(), "30,20\n");
}


// function 16
// Each stream of a file goes into a new file: one whose name exists already
// is kept and its stream passed over, but never without a word: the run
// names the kept files (message 1966) and counts the source as one whose
// targets were kept. The other streams are still written, under their own
// numbers.
TEST_F(BatchFunctions, SplitStreamsTellWhichExistingFilesWereKept) {
    const std::string j1 = quelle + "/j1.jpg", j2 = quelle + "/j2.jpg";
    Machen(j1, {"-size", "8x6", "gradient:red-blue"});
    Machen(j2, {"-size", "6x4", "gradient:green-yellow"});
    const std::string zwei = quelle + "/zwei.bin";
    FileSandbox::Write(zwei, std::string(300, 'j') + FileSandbox::Read(j1) + FileSandbox::Read(j2));
    struct Fall {
        std::vector<std::string> vorhanden;  // numbers of files there before the run
        const char* genannt;                 // the names the message gives, or nullptr: no message
    };
    for (const Fall& c : {Fall{{}, nullptr}, Fall{{"1"}, "zwei_1.JPG"}, Fall{{"1", "2"}, "zwei_1.JPG, zwei_2.JPG"}}) {
        SCOPED_TRACE(c.vorhanden.size());
        std::filesystem::remove_all(ziel);
        FileSandbox::Mkdir(ziel);
        for (const std::string& n : c.vorhanden) FileSandbox::Write(ziel + "/zwei_" + n + ".JPG", "mine");
        Listeleeren();
        Datei(zwei);
        mf = Mfrec{};
        const UInt64 vorher = pv::alerts::ReportCount();
        Laufen(16, kPosJpeg);
        for (const char* n : {"1", "2"}) {
            const std::string datei = ziel + "/zwei_" + n + ".JPG";
            if (std::find(c.vorhanden.begin(), c.vorhanden.end(), n) != c.vorhanden.end())
                EXPECT_EQ(FileSandbox::Read(datei), "mine") << n;
            else
                EXPECT_EQ(FileSandbox::Read(datei), FileSandbox::Read(n[0] == '1' ? j1 : j2)) << n;
        }
        EXPECT_EQ(mf.Laufdateienfehlgeschlagen, 0);
        if (!c.genannt) {
            EXPECT_EQ(pv::alerts::ReportCount(), vorher) << pv::alerts::LastReport().text;
            EXPECT_EQ(mf.Laufdateienuebersprungen, 0);
            continue;
        }
        EXPECT_EQ(pv::alerts::ReportCount(), vorher + 1);
        const pv::alerts::Report meldung = pv::alerts::LastReport();
        EXPECT_EQ(meldung.message, 1966);
        EXPECT_EQ(meldung.text, std::string("JPEG streams of \u201Czwei.bin\u201D were not written: files of their names "
                                            "exist and were kept (") + c.genannt + ").");
        EXPECT_EQ(mf.Laufdateienuebersprungen, 1);
    }
    // Four kept files: the message names three and counts the rest.
    const std::string vier = quelle + "/vier.bin";
    FileSandbox::Write(vier, std::string(300, 'j') + FileSandbox::Read(j1) + FileSandbox::Read(j2) +
                                 FileSandbox::Read(j1) + FileSandbox::Read(j2));
    std::filesystem::remove_all(ziel);
    FileSandbox::Mkdir(ziel);
    for (const char* n : {"1", "2", "3", "4"}) FileSandbox::Write(ziel + "/vier_" + n + ".JPG", "mine");
    Listeleeren();
    Datei(vier);
    mf = Mfrec{};
    const UInt64 vorher = pv::alerts::ReportCount();
    Laufen(16, kPosJpeg);
    ASSERT_EQ(pv::alerts::ReportCount(), vorher + 1);
    EXPECT_EQ(pv::alerts::LastReport().text,
              "JPEG streams of \u201Cvier.bin\u201D were not written: files of their names exist and were kept "
              "(vier_1.JPG, vier_2.JPG, vier_3.JPG and 1 more).");
    for (const char* n : {"1", "2", "3", "4"}) EXPECT_EQ(FileSandbox::Read(ziel + "/vier_" + n + ".JPG"), "mine") << n;
    EXPECT_EQ(mf.Laufdateienuebersprungen, 1);
}

}  // namespace
}  // namespace pvtest
