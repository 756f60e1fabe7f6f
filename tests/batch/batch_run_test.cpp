// The batch run over a file list: conversion into the target position's
// format with a record cleared to zero, folder mirroring and flat mode,
// folder-only lists, unreadable sources, Command-period, the folder-depth
// limit, the delete warning and the result rules of the other functions.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "batch_run_support.h"
#include "batch/ReadAhead.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvMovieExport.h"
#include "platform/files/Files.h"
#include "records/Bildrec.h"
#include "records/LoadOptions.h"
#include "records/OpenFormatPopup.h"
#include "windows/CloseImage.h"
#include "codecs/Iptc.h"
#include "foundation/Aliases.h"
#include "prefs/FolderRecord.h"
#include "foundation/WorkThreads.h"
#include "metadata/IptcStorage.h"
#include "platform/ui/Events.h"
#include "platform/files/Folders.h"
#include "platform/graphics/image_test_support.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/HeadlessDriver.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "prefs/SettingsRecords.h"

namespace pvtest {
namespace {

using BatchRun = BatchRunFixture;

// Four work threads for the test's run (read-ahead needs more than one),
// none again after it.
struct VierThreads {
    VierThreads() { pv::threads::Arbeitsthreadssetzen(4); }
    ~VierThreads() { pv::threads::Arbeitsthreadssetzen(0); }
};

TEST_F(BatchRun, ZeroRecordConvertsIntoTargetPositionFormat) {
    struct Fall {
        SInt16 position;
        const char* name;
        const char* format;
        bool verlustfrei;
    };
    const Fall faelle[] = {
        {kPosTiff, "photo.tif", "TIFF", true},
        {kPosBmp, "photo.bmp", "BMP3", true},
        {kPosJpeg, "photo.jpg", "JPEG", false},
        {kPosPng, "photo.png", "PNG", true},
    };
    Png(quelle + "/photo.png");
    Rgbbild original;
    ASSERT_TRUE(Lesen(quelle + "/photo.png", original));
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        std::filesystem::remove_all(ziel);
        FileSandbox::Mkdir(ziel);
        mf = Mfrec{};
        Listeleeren();
        Datei(quelle + "/photo.png");
        Laufen(1, f.position);
        EXPECT_EQ(FileSandbox::List(ziel), std::vector<std::string>{f.name});
        EXPECT_EQ(Format(ziel + "/" + f.name), f.format);
        Rgbbild geschrieben;
        ASSERT_TRUE(Lesen(ziel + "/" + f.name, geschrieben));
        EXPECT_EQ(geschrieben.breite, 8);
        EXPECT_EQ(geschrieben.hoehe, 6);
        if (f.verlustfrei) {
            EXPECT_EQ(geschrieben.rgb, original.rgb);
        }
        EXPECT_EQ(mf.Laufdateienfehlgeschlagen, 0);
        EXPECT_EQ(mf.Laufabgebrochen, 0);
        EXPECT_EQ(mf.Dateizaehler, 1);
        EXPECT_TRUE(FileSandbox::Exists(quelle + "/photo.png"));
    }
}

TEST_F(BatchRun, MirrorsFoldersOrWritesFlat) {
    FileSandbox::Mkdir(quelle + "/sub/tief");
    Png(quelle + "/b.png");
    Png(quelle + "/sub/a.png");
    Png(quelle + "/sub/tief/c.png");
    for (bool flach : {false, true}) {
        SCOPED_TRACE(flach ? "flat" : "mirrored");
        std::filesystem::remove_all(ziel);
        FileSandbox::Mkdir(ziel);
        Listeleeren();
        Ordner(quelle + "/sub", 0);
        Datei(quelle + "/sub/a.png", 1);
        Ordner(quelle + "/sub/tief", 1);
        Datei(quelle + "/sub/tief/c.png", 2);
        Datei(quelle + "/b.png", 0);
        G_origingParameterPtr->Batchconvertflat = flach ? 1 : 0;
        mf = Mfrec{};
        Laufen(1, kPosTiff);
        EXPECT_EQ(mf.Laufdateienfehlgeschlagen, 0);
        if (flach) {
            EXPECT_EQ(FileSandbox::List(ziel), (std::vector<std::string>{"a.tif", "b.tif", "c.tif"}));
        } else {
            EXPECT_EQ(FileSandbox::List(ziel), (std::vector<std::string>{"b.tif", "sub"}));
            EXPECT_EQ(FileSandbox::List(ziel + "/sub"), (std::vector<std::string>{"a.tif", "tief"}));
            EXPECT_EQ(FileSandbox::List(ziel + "/sub/tief"), std::vector<std::string>{"c.tif"});
        }
    }
}

TEST_F(BatchRun, FoldersOnlyListWritesNoFileAndEmptyListSaysSo) {
    FileSandbox::Mkdir(quelle + "/eins/zwei");
    Ordner(quelle + "/eins", 0);
    Ordner(quelle + "/eins/zwei", 1);
    Laufen(1, kPosPng);
    EXPECT_EQ(FileSandbox::List(ziel), std::vector<std::string>{"eins"});
    EXPECT_EQ(FileSandbox::List(ziel + "/eins"), std::vector<std::string>{"zwei"});
    EXPECT_TRUE(FileSandbox::List(ziel + "/eins/zwei").empty());
    EXPECT_EQ(mf.Dateizaehler, 0);
    EXPECT_EQ(mf.Laufabgebrochen, 0);

    // An empty list: message 231 and nothing else.
    Listeleeren();
    testing::internal::CaptureStderr();
    Laufen(1, kPosPng);
    const std::string fehler = testing::internal::GetCapturedStderr();
    EXPECT_NE(fehler.find("There are no files to convert"), std::string::npos) << fehler;
}

TEST_F(BatchRun, UnreadableSourceDoesNotStopTheOthers) {
    FileSandbox::Write(quelle + "/kaputt.png", "this is no image at all");
    Png(quelle + "/gut.png");
    Datei(quelle + "/kaputt.png");
    Datei(quelle + "/gut.png");
    testing::internal::CaptureStderr();
    Laufen(1, kPosTiff);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(FileSandbox::List(ziel), std::vector<std::string>{"gut.tif"});
    EXPECT_EQ(mf.Laufdateienfehlgeschlagen, 1);
    EXPECT_EQ(mf.Laufabgebrochen, 0);
}

TEST_F(BatchRun, CommandPeriodStopsAfterTheCurrentEntry) {
    Png(quelle + "/a.png");
    Png(quelle + "/b.png");
    Datei(quelle + "/a.png");
    Datei(quelle + "/b.png");
    pv::ui::driver::KeyDown('.', cmdKey);
    Laufen(1, kPosPng);
    EXPECT_EQ(FileSandbox::List(ziel), std::vector<std::string>{"a.png"});
    EXPECT_EQ(mf.Laufabgebrochen, 1);
}

TEST_F(BatchRun, ServesPendingEventsWithoutGoingIdle) {
    // The run takes what is queued before each entry but never sleeps for
    // events that are not there.
    Png(quelle + "/a.png");
    Png(quelle + "/b.png");
    Png(quelle + "/c.png");
    Datei(quelle + "/a.png");
    Datei(quelle + "/b.png");
    Datei(quelle + "/c.png");
    struct Schlaf {
        Schlaf() { pv::ui::SetSleepDisabled(false); }
        ~Schlaf() { pv::ui::SetSleepDisabled(true); }
    };
    const UInt64 vorher = pv::ui::detail::IdleWaits();
    {
        Schlaf schlaf;
        ASSERT_EQ(PostEvent(diskEvt, 0), noErr);
        Laufen(1, kPosPng);
    }
    EXPECT_EQ(pv::ui::detail::IdleWaits(), vorher);
    EventRecord e;
    EXPECT_FALSE(EventAvail(diskMask, &e)) << "the queued event was not served";
    EXPECT_EQ(FileSandbox::List(ziel), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    EXPECT_EQ(mf.Laufdateienfehlgeschlagen, 0);
}

TEST_F(BatchRun, ReadsAheadOnlyWhenAnotherFileFollows) {
    // A worker loads the next source while one is saved: a run of one file
    // (folders do not count) has no next source and starts none.
    FileSandbox::Mkdir(quelle + "/sub");
    Png(quelle + "/a.png");
    Png(quelle + "/sub/b.png");
    const VierThreads threads;
    ASSERT_TRUE(pv::batch::ReadAheadWanted());
    SInt32 vorher = pv::batch::detail::ReadAheadWorkersStarted();
    Ordner(quelle + "/sub");
    Datei(quelle + "/a.png");
    Laufen(1, kPosPng);
    EXPECT_EQ(pv::batch::detail::ReadAheadWorkersStarted(), vorher);
    EXPECT_TRUE(FileSandbox::Exists(ziel + "/a.png"));

    std::filesystem::remove_all(ziel);
    FileSandbox::Mkdir(ziel);
    Listeleeren();
    mf = Mfrec{};
    vorher = pv::batch::detail::ReadAheadWorkersStarted();
    Datei(quelle + "/a.png");
    Datei(quelle + "/sub/b.png");
    Laufen(1, kPosPng);
    EXPECT_EQ(pv::batch::detail::ReadAheadWorkersStarted(), vorher + 1);
    EXPECT_EQ(FileSandbox::List(ziel), (std::vector<std::string>{"a.png", "b.png"}));
}

// A load read ahead counts only when the take finds the settings and the
// run's reader choices as the load found them (the counts of opened and
// saved files aside); else it is dropped and the step loads the file
// itself. The choices a counted load made become the run's.
TEST_F(BatchRun, ReadAheadLoadCountsOnlyWithTheSettingsAndChoicesItBeganWith) {
    Png(quelle + "/a.png", 12, 9);
    FSSpec datei;
    ASSERT_EQ(pv::files::PathToSpec(quelle + "/a.png", datei), noErr);
    const VierThreads threads;
    Parameterrec& p = *G_origingParameterPtr;
    const Parameterrec gesichert = p;
    struct Fall {
        const char* was;
        void (*aendern)(Parameterrec&, Ladeoptionen&);
        bool genommen;
    };
    const Fall faelle[] = {
        {"nothing changed", [](Parameterrec&, Ladeoptionen&) {}, true},
        {"the counts of files", [](Parameterrec& q, Ladeoptionen&) { q.Openedfiles += 3, q.Savedfiles += 2; }, true},
        {"an open setting", [](Parameterrec& q, Ladeoptionen&) { q.Openpsdseparatelayers ^= 1; }, false},
        {"a reader choice", [](Parameterrec&, Ladeoptionen& o) { o.Photocdohnedialog = 1; }, false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        Ladeoptionen optionen{};
        pv::batch::ReadAhead voraus(4);
        ASSERT_TRUE(voraus.Running());
        voraus.Request(datei, 1, &optionen);
        f.aendern(p, optionen);
        Bildrec* bild = nullptr;
        bool geladen = false;
        EXPECT_EQ(voraus.Take(datei, bild, geladen), f.genommen);
        EXPECT_EQ(bild != nullptr, f.genommen);
        if (bild) {
            EXPECT_TRUE(geladen);
            EXPECT_EQ(bild->Bildbreite, 12);
            Fensterinhaltloeschen(bild);
        }
        // Taken once at most.
        EXPECT_FALSE(voraus.Take(datei, bild, geladen));
        p = gesichert;
    }
}

// A file written after its load read ahead began (an earlier step of the
// run saved over it) is not taken from the load: the step reads it as it
// is now.
TEST_F(BatchRun, ReadAheadLoadOfAFileWrittenSinceIsNotTaken) {
    Png(quelle + "/a.png", 12, 9);
    FSSpec datei;
    ASSERT_EQ(pv::files::PathToSpec(quelle + "/a.png", datei), noErr);
    const VierThreads threads;
    for (const bool ueberschrieben : {false, true}) {
        SCOPED_TRACE(ueberschrieben ? "written over" : "left alone");
        Ladeoptionen optionen{};
        pv::batch::ReadAhead voraus(4);
        ASSERT_TRUE(voraus.Running());
        pv::batch::detail::ResetReadAheadMostAtOnce();
        voraus.Request(datei, 1, &optionen);
        for (int i = 0; i < 500 && pv::batch::detail::ReadAheadMostAtOnce() < 1; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (ueberschrieben) Png(quelle + "/a.png", 20, 9);
        Bildrec* bild = nullptr;
        bool geladen = false;
        const bool genommen = voraus.Take(datei, bild, geladen);
        if (!ueberschrieben) EXPECT_TRUE(genommen);
        // Whatever the timing, an image taken is the file as it is now.
        if (bild) {
            EXPECT_EQ(bild->Bildbreite, ueberschrieben ? 20 : 12);
            Fensterinhaltloeschen(bild);
        }
    }
}

// Once a frame's size is known, a run of frames is loaded several at once
// while the budget allows: the frames after the first loaded lie ready
// together, not one after the other as each is taken.
TEST_F(BatchRun, ReadAheadRunLoadsSeveralFramesAtOnceOnceTheSizeIsKnown) {
    std::vector<FSSpec> dateien;
    for (const char* n : {"a", "b", "c", "d"}) {
        Png(quelle + "/" + n + ".png", 12, 9);
        FSSpec datei;
        ASSERT_EQ(pv::files::PathToSpec(quelle + "/" + n + ".png", datei), noErr);
        dateien.push_back(datei);
    }
    const VierThreads threads;
    Ladeoptionen optionen{};
    pv::batch::ReadAhead voraus(4);
    ASSERT_TRUE(voraus.Running());
    Bildrec* bild = nullptr;
    bool geladen = false;
    // The first frame alone makes its size known.
    voraus.Request(dateien[0], 1, &optionen);
    ASSERT_TRUE(voraus.Take(dateien[0], bild, geladen));
    Fensterinhaltloeschen(bild);
    pv::batch::detail::ResetReadAheadMostAtOnce();
    voraus.RequestRun({dateien.begin() + 1, dateien.end()}, 1, &optionen);
    for (int i = 0; i < 500 && pv::batch::detail::ReadAheadMostAtOnce() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(pv::batch::detail::ReadAheadMostAtOnce(), 3) << "the three frames were loaded ahead together";
    for (std::size_t i = 1; i < dateien.size(); ++i) {
        bild = nullptr;
        EXPECT_TRUE(voraus.Take(dateien[i], bild, geladen)) << i;
        if (bild) Fensterinhaltloeschen(bild);
    }
}

// A load read ahead takes the run's open format: a PNG named as a bitmap
// is refused as the step's own load refuses it, not read by its content.
TEST_F(BatchRun, ReadAheadLoadTakesTheRunsOpenFormat) {
    Png(quelle + "/a.png", 12, 9);
    FSSpec datei;
    ASSERT_EQ(pv::files::PathToSpec(quelle + "/a.png", datei), noErr);
    const VierThreads threads;
    constexpr SInt32 kPosition = 250;
    const SInt16 frueher = G_filtertransferarr[kPosition];
    G_filtertransferarr[kPosition] = 16;  // the bitmap reader
    Ladeoptionen optionen{};
    {
        pv::batch::ReadAhead voraus(4);
        ASSERT_TRUE(voraus.Running());
        voraus.Request(datei, kPosition, &optionen);
        Bildrec* bild = nullptr;
        bool geladen = true;
        testing::internal::CaptureStderr();
        const bool genommen = voraus.Take(datei, bild, geladen);
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(genommen);
        EXPECT_FALSE(geladen);
        EXPECT_EQ(bild, nullptr) << "read by its content";
        if (bild) Fensterinhaltloeschen(bild);
    }
    G_filtertransferarr[kPosition] = frueher;
}

TEST_F(BatchRun, FolderDepthBeyondTheTableIsRefused) {
    // Entries at the edge of the folder table: a folder at depth 98 gets the
    // last slot; a folder at depth 99 and the files below it are refused.
    FileSandbox::Mkdir(quelle + "/f98");
    FileSandbox::Mkdir(quelle + "/f99");
    Png(quelle + "/x.png");
    Png(quelle + "/y.png");
    Ordner(quelle + "/f98", 98);
    Datei(quelle + "/x.png", 99);
    Ordner(quelle + "/f99", 99);
    Datei(quelle + "/y.png", 100);
    box.Verbose(true);
    testing::internal::CaptureStderr();
    Laufen(1, kPosPng);
    const std::string aus = testing::internal::GetCapturedStderr();
    EXPECT_NE(aus.find("More than 99 subfolders! Overflow!"), std::string::npos) << aus;
    EXPECT_EQ(FileSandbox::List(ziel), std::vector<std::string>{"f98"});
    EXPECT_EQ(FileSandbox::List(ziel + "/f98"), std::vector<std::string>{"x.png"});
    EXPECT_EQ(mf.Laufdateienfehlgeschlagen, 1);
}

TEST_F(BatchRun, DeleteWarningGoesOnOnlyWithItemTwo) {
    G_origingParameterPtr->Batchdeletefiles = 1;
    G_origingParameterPtr->Batchshowwarningbeforedelete = 1;
    Png(quelle + "/a.png");
    Datei(quelle + "/a.png");
    for (SInt16 antwort : {0, 1, 3}) {
        SCOPED_TRACE(antwort);
        pv::alerts::AnswerAlertsWith(antwort);
        Laufen(1, kPosTiff);
        EXPECT_TRUE(FileSandbox::List(ziel).empty());
        EXPECT_TRUE(FileSandbox::Exists(quelle + "/a.png"));
        EXPECT_EQ(mf.Laufabgebrochen, 1);
    }
    pv::alerts::AnswerAlertsWith(2);
    Laufen(1, kPosTiff);
    EXPECT_EQ(FileSandbox::List(ziel), std::vector<std::string>{"a.tif"});
    EXPECT_FALSE(FileSandbox::Exists(quelle + "/a.png"));
}

// The run of the batch window deletes by the same rule as the command line:
// the whole PNG goes, the one cut to two thirds (read as far as it goes)
// stays, and so does a sixel file, whose reader cannot tell whether it read
// every row; all three are converted. A second source of one target name
// (the sixel's "c") is not converted over the first one's file.
TEST_F(BatchRun, OnlySourcesReadWholeAreDeleted) {
    G_origingParameterPtr->Batchdeletefiles = 1;
    G_origingParameterPtr->Batchshowwarningbeforedelete = 0;
    Png(quelle + "/a.png", 40, 30);
    Png(quelle + "/b.png", 40, 30);
    Machen(quelle + "/c.six", {"rose:", "-resize", "24x16!"});
    Machen(quelle + "/c.gif", {"rose:", "-resize", "24x16!"});
    std::filesystem::resize_file(quelle + "/b.png", std::filesystem::file_size(quelle + "/b.png") * 2 / 3);
    for (const char* n : {"a.png", "b.png", "c.six", "c.gif"}) Datei(quelle + "/" + n);
    Laufen(1, kPosTiff);
    EXPECT_EQ(FileSandbox::List(ziel), (std::vector<std::string>{"a.tif", "b.tif", "c.tif"}));
    EXPECT_FALSE(FileSandbox::Exists(quelle + "/a.png"));
    EXPECT_TRUE(FileSandbox::Exists(quelle + "/b.png"));
    EXPECT_TRUE(FileSandbox::Exists(quelle + "/c.six"));
    EXPECT_TRUE(FileSandbox::Exists(quelle + "/c.gif"));
    EXPECT_EQ(mf.Laufdateienfehlgeschlagen, 1);
    EXPECT_EQ(mf.Laufdateienuebersprungen, 0);
}

// Functions whose conversion fails for a file count it as failed; the
// result rules decide whether the run goes on.
TEST_F(BatchRun, ResultRulesOfFunctionsWithoutTheirRoutine) {
    Png(quelle + "/a.png");
    Png(quelle + "/b.png");
    Datei(quelle + "/a.png");
    Datei(quelle + "/b.png");
    // Metafile to PDF: PNG files are no metafiles; the run goes on.
    mf = Mfrec{};
    testing::internal::CaptureStderr();
    Laufen(31, kPosPng);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(mf.Laufabgebrochen, 0);
    EXPECT_EQ(mf.Laufdateienfehlgeschlagen, 2);
    EXPECT_TRUE(FileSandbox::List(ziel).empty());
    // The TIFF to DPX conversion takes only 16-bit TIFF files: PNG files
    // give nothing, and the run goes on.
    mf = Mfrec{};
    Laufen(-2, kPosPng);
    EXPECT_EQ(mf.Laufabgebrochen, 0);
    EXPECT_EQ(mf.Laufdateienfehlgeschlagen, 2);
    EXPECT_TRUE(FileSandbox::List(ziel).empty());
    // Functions 0 and 34 do nothing; 33 only mirrors folders.
    for (SInt16 funktion : {0, 33, 34}) {
        mf = Mfrec{};
        Laufen(funktion, kPosPng);
        EXPECT_EQ(mf.Laufabgebrochen, 0);
        EXPECT_EQ(mf.Laufdateienfehlgeschlagen, 0);
        EXPECT_TRUE(FileSandbox::List(ziel).empty());
    }
    // A catalog that cannot start ends the run before its first entry: the
    // size of the web catalog's background image cannot be read (a folder
    // stands where its alias leads).
    mf = Mfrec{};
    const Str255 bilderordner = G_prefstrptr->str[15], thumbordner = G_prefstrptr->str[14];
    G_prefstrptr->str[15].assign("images");
    G_prefstrptr->str[14].assign("thumbnails");
    G_origingParameterPtr->Cataloghtmlcreateimagesfolder = 1;
    G_origingParameterPtr->Cataloghtmlbackgroundimage = 1;
    FileSandbox::Mkdir(quelle + "/bg.png");
    AliasHandle hintergrund = G_folderptr->Backgroundimagealias, alias = nullptr;
    FSSpec ordner = FileSandbox::Spec(quelle + "/bg.png");
    ASSERT_EQ(Newaliasfuerordner(ordner, alias), noErr);
    G_folderptr->Backgroundimagealias = alias;
    Laufen(5, kPosPng);
    G_folderptr->Backgroundimagealias = hintergrund;
    DisposeHandle(alias);
    G_prefstrptr->str[15] = bilderordner;
    G_prefstrptr->str[14] = thumbordner;
    EXPECT_EQ(mf.Laufabgebrochen, 1);
    EXPECT_EQ(mf.Katalogbildnummer, 0);
    EXPECT_EQ(FileSandbox::List(ziel), (std::vector<std::string>{"images", "thumbnails"}));
}

// Function 17 writes each file's EXIF thumbnail as "<name>.jpg"; files
// without one fail and do not end the run.
TEST_F(BatchRun, ExtractsExifThumbnails) {
    if (access("/usr/bin/exiftool", X_OK) != 0) GTEST_SKIP() << "exiftool is not installed";
    Machen(quelle + "/klein.jpg", {"-size", "16x12", "xc:blue"});
    Machen(quelle + "/photo.jpeg", {"-size", "64x48", "gradient:red-blue"});
    std::string aus;
    ASSERT_TRUE(Programm({"/usr/bin/exiftool", "-q", "-overwrite_original", "-ThumbnailImage<=" + quelle + "/klein.jpg",
                          quelle + "/photo.jpeg"},
                         aus));
    Png(quelle + "/a.png");
    Datei(quelle + "/photo.jpeg");
    Datei(quelle + "/a.png");
    Laufen(17, kPosPng);
    EXPECT_EQ(FileSandbox::List(ziel), std::vector<std::string>{"photo.jpg"});
    EXPECT_EQ(FileSandbox::Read(ziel + "/photo.jpg"), FileSandbox::Read(quelle + "/klein.jpg"));
    EXPECT_EQ(mf.Laufdateienfehlgeschlagen, 1);
    EXPECT_EQ(mf.Laufabgebrochen, 0);
}

TEST_F(BatchRun, CopyFunctionCopiesIntoTheMirroredFolders) {
    FileSandbox::Mkdir(quelle + "/sub");
    FileSandbox::Write(quelle + "/sub/notiz.txt", "hello");
    Ordner(quelle + "/sub", 0);
    Datei(quelle + "/sub/notiz.txt", 1);
    Laufen(4, kPosPng);
    EXPECT_EQ(FileSandbox::List(ziel + "/sub"), std::vector<std::string>{"notiz.txt"});
    EXPECT_EQ(FileSandbox::Read(ziel + "/sub/notiz.txt"), "hello");
    EXPECT_EQ(mf.Laufdateienfehlgeschlagen, 0);
}

// Function 46 moves the XMP sidecar of a raw file into the file's resource
// fork as an IPTC record (and frees the record it read: the sanitizer build
// checks that its texts are not left behind).
// A conversion through the importer bridge that fails leaves no empty target.
TEST_F(BatchRun, AFailedConversionToTiffLeavesNoTarget) {
    G_origingParameterPtr->Batchconvertrawtotifwithwhitecorrection = 1;
    FileSandbox::Write(quelle + "/shot.CR2", "not an image the bridge decodes");
    Datei(quelle + "/shot.CR2");
    for (SInt16 funktion : {27, 28}) {
        mf = Mfrec{};
        testing::internal::CaptureStderr();
        Laufen(funktion, kPosPng);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(mf.Laufdateienfehlgeschlagen, 1) << funktion;
        EXPECT_TRUE(FileSandbox::List(ziel).empty()) << funktion;
    }
}

TEST_F(BatchRun, SidecarOfARawFileGoesIntoItsResourceFork) {
    Speicherwortsetzen(*G_saveprefsptr, 176, 1);  // resources in resource forks
    FileSandbox::Write(quelle + "/shot.CR2", "raw bytes");
    FileSandbox::Write(quelle + "/shot.xmp",
                       "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                       "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                       "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
                       "<dc:subject><rdf:Bag><rdf:li>harbour</rdf:li><rdf:li>dawn</rdf:li></rdf:Bag></dc:subject>"
                       "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>Boats at dawn</rdf:li></rdf:Alt>"
                       "</dc:description></rdf:Description></rdf:RDF></x:xmpmeta>");
    Datei(quelle + "/shot.CR2");
    Laufen(46, kPosPng);
    EXPECT_EQ(mf.Laufdateienfehlgeschlagen, 0);
    Handle iptc = nullptr;
    ASSERT_EQ(Anparesourceauswerten(FileSandbox::Spec(quelle + "/shot.CR2"), iptc, 1, Str255("shot.CR2")), noErr);
    ASSERT_NE(iptc, nullptr);
    EXPECT_EQ(pv::iptc::Text(Iptcrecholen(iptc)->Caption), "Boats at dawn");
    EXPECT_EQ(Iptcrecholen(iptc)->Keywordanzahl, 2);
    Exitiptchdl(iptc);
    EXPECT_EQ(FileSandbox::Read(quelle + "/shot.CR2"), "raw bytes");
}

// A movie frame's caption is the image's whole file name, in its own script
// and in the movie's text size, on its background rectangle as wide as the
// name; its edges are smooth only with "export movie antialias text".
TEST_F(BatchRun, MovieFrameCaptionIsTheWholeNameInTheMovieTextSize) {
    const std::string name = "Stra\xC3\x9F" "e nach \xE6\x9D\xB1\xE4\xBA\xAC \xE2\x80\xA6 \xC3\xBC" "ber dreiundsechzig Bytes.jpg";
    FileSandbox::Write(quelle + "/" + name, "x");
    std::string temp;
    ASSERT_EQ(pv::files::FindFolderPath(kTemporaryFolderType, true, temp), noErr);
    Parameterrec& p = *G_origingParameterPtr;
    p.Savemoviewidth = 600;
    p.Savemovieheight = 80;
    p.Savemoviesize2 = 0;
    p.Savemovietitle = 1;
    p.Savemoviesize = 18;
    p.Exportmoviefontid = kFontIDGeneva;
    p.Savemoviecolor = RGBColor{0, 0, 0};
    p.Savemoviebackcolor = RGBColor{0xFFFF, 0, 0};
    p.Savemoviebackactive = 1;
    p.Savemovietextposition = 0;
    p.Movieignoreimage = 0;
    pvgraf::ScopedWorld port(10, 10, 0xFFFFFF);
    TextFont(kFontIDGeneva);
    TextSize(18);
    FontInfo f{};
    GetFontInfo(&f);
    const short erwartet = pv::qd::Utf8TextWidth(name);
    TextSize(0);
    Mfrec mf{};
    mf.Filmbildanzahl = 7;
    for (const SInt32 glatt : {0, 1}) {
        SCOPED_TRACE(glatt);
        p.Exportmovieantialiastext = glatt;
        Bildrec* b = Testbild(60, 8, 32, [](SInt32, SInt32) { return 0x00FFFFFFu; });
        b->Dateispec = FileSandbox::Spec(quelle + "/" + name);
        ASSERT_NE(b->Dateispec.name.str(), name);  // known by its stand-in name
        const SInt32 nummer = mf.Filmbildanzahl;
        ASSERT_TRUE(Filmbildschreiben(&mf, b));
        DisposeGWorld(b->Bildgworld);
        Disposebildptr(b);
        EXPECT_EQ(mf.Filmbildanzahl, nummer + 1);
        // The frame's rows (32-bit pixels, x r g b) end the picture, before
        // its end opcode.
        const std::vector<UInt8> pict = PrvTempPictData(nummer);
        PrvDeleteTempPicts(nummer + 1);
        PrvDisposeGWorld(&mf.Filmrahmen);
        const std::size_t zeilen = std::size_t(600) * 4 * 80;
        ASSERT_GT(pict.size(), zeilen + 2);
        ASSERT_EQ(pict[pict.size() - 2], 0x00);
        ASSERT_EQ(pict[pict.size() - 1], 0xFF);
        const UInt8* pixel = &pict[pict.size() - 2 - zeilen];
        auto px = [&](int x, int y) { return pixel + (std::size_t(y) * 600 + std::size_t(x)) * 4; };
        // The red rectangle: its width and height in pixels; inside it, ink
        // between red and black (smoothed edges).
        auto rot = [&](int x, int y) { return px(x, y)[1] > 200 && px(x, y)[2] < 60 && px(x, y)[3] < 60; };
        int breite = 0, hoehe = 0, zwischen = 0;
        for (int x = 0; x < 600; ++x) {
            bool r = false;
            for (int y = 0; y < 80 && !r; ++y) r = rot(x, y);
            breite += r ? 1 : 0;
        }
        for (int y = 0; y < 80; ++y) {
            bool r = false;
            for (int x = 0; x < 600 && !r; ++x) r = rot(x, y);
            hoehe += r ? 1 : 0;
        }
        for (int y = 2; y < 2 + hoehe; ++y)
            for (int x = 2; x < 2 + breite; ++x)
                if (px(x, y)[1] != 0 && px(x, y)[1] != 0xFF) ++zwischen;
        EXPECT_EQ(hoehe, f.ascent + f.descent);
        EXPECT_NEAR(breite, erwartet, 1);
        if (glatt) EXPECT_GT(zwischen, 20);
        else EXPECT_EQ(zwischen, 0);
    }
}

}  // namespace
}  // namespace pvtest
