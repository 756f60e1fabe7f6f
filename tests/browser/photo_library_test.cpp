// Photo library albums read from an album list copied from a Mac: the
// export into numbered folders, copies carrying their captions (judged by
// exiftool), links, failures reported, and the album view's order.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../foundation/file_sandbox.h"
#include "../support/process.h"
#include "bridges/PrvPhotoAlbums.h"
#include "browser/BrowserEntries.h"
#include "browser/PhotoLibrary.h"
#include "foundation/Aliases.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "records/BrowserRecords.h"

namespace {

namespace fs = std::filesystem;
using pvtest::FileSandbox;
using namespace ::pv::browser::photolibrary;

// Each test builds a small photo library in a sandbox, loads its album list through
// Albendatenladen, and then either exports the albums to disk or shows one in a Browserrec. The
// loader finds the library through two globals, the alias in G_folderptr and a preference in
// G_origingParameterPtr, so a test sets both before loading. Export and album view work on what
// was loaded last, which is why the fixture resets the albums before and after each test. Pictures
// are generated with an external tool, and tests that need them are skipped when it is not
// installed.
class PhotoLibrary : public ::testing::Test {
protected:
    // Must stay declared before the paths below: members are initialised in declaration order, and
    // their initialisers call box_.Path.
    FileSandbox box_;
    std::string lib_ = box_.Path("work/Library"), pics_ = box_.Path("work/pics"), out_ = box_.Path("work/out");
    SInt32 savedPref_ = 0;

    void SetUp() override {
        ::pv::bridges::detail::ResetPhotoAlbums();
        for (const std::string& d : {lib_, pics_, out_}) fs::create_directories(d);
        savedPref_ = G_origingParameterPtr->Browseruseralternativeiphotolib;
    }
    void TearDown() override {
        G_origingParameterPtr->Browseruseralternativeiphotolib = savedPref_;
        // The alias handle belongs to the fixture once a test has stored it in the global.
        // Clearing the pointer after disposal keeps the next TearDown from disposing the same
        // handle twice.
        if (G_folderptr->Iphotolib) DisposeHandle(reinterpret_cast<Handle>(G_folderptr->Iphotolib));
        G_folderptr->Iphotolib = nullptr;
        ::pv::bridges::detail::ResetPhotoAlbums();
    }
    void Image(const std::string& name) {
        pvtest::ProcessOptions q;
        q.out = pvtest::Stream::Null();
        q.err = pvtest::Stream::Null();
        // A failed ASSERT in a helper leaves only that helper, so the calling test carries on and
        // stops at its own next ASSERT.
        ASSERT_TRUE(pvtest::RunProcess({"/usr/bin/convert", "-size", "4x4", "xc:green", pics_ + "/" + name}, q).Ok());
    }
    // Album "Summer & Sea" holds b, a, the moved-away c (its thumbnail
    // exists) and the missing d; album "Two/Days" holds a.
    void Library() {
        // The picture paths are spliced in at run time because the sandbox location varies. Key
        // order 2, 1, 3, 4 differs from the order of the master list, so a reader that walked the
        // master list instead of KeyList would be noticed.
        const std::string xml =
            "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
            "<key>List of Albums</key><array>"
            "<dict><key>AlbumName</key><string>Summer &amp; Sea</string><key>KeyList</key><array>"
            "<string>2</string><string>1</string><string>3</string><string>4</string></array></dict>"
            "<dict><key>AlbumName</key><string>Two/Days</string><key>KeyList</key><array><string>1</string></array></dict>"
            "</array><key>Master Image List</key><dict>"
            "<key>1</key><dict><key>Caption</key><string>At the beach</string><key>Comment</key><string>Hot day</string>"
            "<key>Rating</key><integer>4</integer><key>ImagePath</key><string>" + pics_ + "/a.jpg</string></dict>"
            "<key>2</key><dict><key>ImagePath</key><string>" + pics_ + "/b.jpg</string></dict>"
            "<key>3</key><dict><key>ImagePath</key><string>" + pics_ + "/gone.jpg</string>"
            "<key>ThumbPath</key><string>" + pics_ + "/c-thumb.jpg</string></dict>"
            "<key>4</key><dict><key>ImagePath</key><string>/nowhere/d.jpg</string></dict>"
            "</dict></dict></plist>";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before anything reads it.
        std::ofstream(lib_ + "/AlbumData.xml") << xml;
        Image("a.jpg");
        Image("b.jpg");
        Image("c-thumb.jpg");
        AliasHandle alias = nullptr;
        ASSERT_EQ(Newaliasfuerordner(FileSandbox::Spec(lib_), alias), noErr);
        G_folderptr->Iphotolib = alias;
        G_origingParameterPtr->Browseruseralternativeiphotolib = 1;
    }
};

TEST_F(PhotoLibrary, WithoutAnAlbumListThereAreNoAlbums) {
    G_origingParameterPtr->Browseruseralternativeiphotolib = 0;
    EXPECT_FALSE(Albendatenladen());
}

TEST_F(PhotoLibrary, ExportCopiesIntoNumberedFoldersAndReportsFailures) {
    if (access("/usr/bin/convert", X_OK) != 0) GTEST_SKIP();
    Library();
    ASSERT_TRUE(Albendatenladen());
    // Both calls name the same parent: the first gets the plain folder name, the second gets a 2
    // appended without a space.
    const std::string first = Exportordnermachen(out_);
    const std::string second = Exportordnermachen(out_);
    EXPECT_EQ(first, out_ + "/iPhoto Export");
    EXPECT_EQ(second, out_ + "/iPhoto Export2");
    // The second argument chooses copies (true) or links (false). The callback's result decides
    // whether the export goes on; true lets it run through both albums.
    const Exportbericht b = Albenexportieren(first, true, [](SInt32) { return true; });
    EXPECT_EQ(b.geschrieben, 4);  // a, b and c's thumbnail; a again in the second album
    ASSERT_EQ(b.fehlgeschlagen.size(), 1u);  // d has neither file
    EXPECT_TRUE(fs::exists(first + "/Summer & Sea/b.jpg"));
    EXPECT_TRUE(fs::exists(first + "/Summer & Sea/c-thumb.jpg"));
    // A slash cannot occur in a POSIX file name, so the album "Two/Days" becomes a folder with a
    // colon in that place.
    EXPECT_TRUE(fs::exists(first + "/Two:Days/a.jpg"));
    if (access("/usr/bin/exiftool", X_OK) == 0) {
        pvtest::ProcessOptions o;
        o.out = pvtest::Stream::Capture();
        o.err = pvtest::Stream::Null();
        // With -s3 exiftool prints bare values, one per line in the order asked for, so the
        // album's Caption must come out as Caption-Abstract and its Comment as Headline.
        const auto r = pvtest::RunProcess(
            {"/usr/bin/exiftool", "-s3", "-Caption-Abstract", "-Headline", first + "/Summer & Sea/a.jpg"}, o);
        EXPECT_EQ(r.out, "At the beach\nHot day\n");
    }
    // A second export into the same album folder: every copy fails (the
    // files exist) and each failure is counted, none is overwritten.
    const Exportbericht again = Albenexportieren(first, true, [](SInt32) { return true; });
    EXPECT_EQ(again.geschrieben, 0);
    // Four copies that already exist plus d, which still has no source file, make five.
    EXPECT_EQ(again.fehlgeschlagen.size(), 5u);
}

TEST_F(PhotoLibrary, ExportAsLinksAndStopBeforeTheNextAlbum) {
    if (access("/usr/bin/convert", X_OK) != 0) GTEST_SKIP();
    Library();
    ASSERT_TRUE(Albendatenladen());
    // Returning false stops the export only after the first album is complete: its link to a
    // exists, while the second album's folder was never made.
    const Exportbericht b = Albenexportieren(out_, false, [](SInt32) { return false; });
    EXPECT_TRUE(b.abgebrochen);
    // read_symlink gives the stored target without following it, and throws if the entry is a
    // plain copy.
    EXPECT_EQ(fs::read_symlink(out_ + "/Summer & Sea/a.jpg"), pics_ + "/a.jpg");
    EXPECT_FALSE(fs::exists(out_ + "/Two:Days"));
}

// A library folder copied from a Mac: its album file names the pictures by
// where the library stood there; the album shows them from the copy.
TEST_F(PhotoLibrary, ALibraryCopiedFromAMacShowsItsPicturesFromTheCopy) {
    if (access("/usr/bin/convert", X_OK) != 0) GTEST_SKIP();
    const std::string mac = "/Users/anna/Pictures/iPhoto Library";
    // Archive Path is the prefix shared by the picture paths. Replacing it with lib_ leads to the
    // copied files, for example to /Originals/2009/Roll 1/one.jpg below lib_.
    const std::string xml =
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
        "<key>Archive Path</key><string>" + mac + "</string>"
        "<key>List of Albums</key><array>"
        "<dict><key>AlbumName</key><string>Trip</string><key>KeyList</key><array>"
        "<string>1</string><string>2</string></array></dict></array>"
        "<key>Master Image List</key><dict>"
        "<key>1</key><dict><key>ImagePath</key><string>" + mac + "/Originals/2009/Roll 1/one.jpg</string></dict>"
        "<key>2</key><dict><key>ImagePath</key><string>" + mac + "/Originals/2009/Roll 1/gone.jpg</string>"
        "<key>ThumbPath</key><string>" + mac + "/Data/2009/Roll 1/two.jpg</string></dict>"
        "</dict></dict></plist>";
    std::ofstream(lib_ + "/AlbumData.xml") << xml;
    for (const std::string& d : {lib_ + "/Originals/2009/Roll 1", lib_ + "/Data/2009/Roll 1"}) fs::create_directories(d);
    pvtest::ProcessOptions q;
    q.out = pvtest::Stream::Null();
    q.err = pvtest::Stream::Null();
    ASSERT_TRUE(pvtest::RunProcess({"/usr/bin/convert", "-size", "4x4", "xc:green", lib_ + "/Originals/2009/Roll 1/one.jpg"}, q).Ok());
    // Only the thumbnail of picture 2 is created, so its ImagePath fails even below the copy and
    // ThumbPath has to be relocated as well.
    ASSERT_TRUE(pvtest::RunProcess({"/usr/bin/convert", "-size", "4x4", "xc:blue", lib_ + "/Data/2009/Roll 1/two.jpg"}, q).Ok());
    AliasHandle alias = nullptr;
    ASSERT_EQ(Newaliasfuerordner(FileSandbox::Spec(lib_), alias), noErr);
    G_folderptr->Iphotolib = alias;
    G_origingParameterPtr->Browseruseralternativeiphotolib = 1;
    ASSERT_TRUE(Albendatenladen());
    Browserrec browser;
    ASSERT_TRUE(Browserset_iphoto_album(&browser, 0));
    std::vector<std::string> names;
    for (const Browserdateirec* e = browser.Dateieintraege; e; e = e->Naechster) names.emplace_back(e->Dateiname.view());
    // The second entry carries the thumbnail's name, not gone.jpg, because entries are named after
    // the file actually found.
    EXPECT_EQ(names, (std::vector<std::string>{"one.jpg", "two.jpg"}));
    Browserlisteloeschen(browser.Dateieintraege, browser.Eintraganzahl);
}

TEST_F(PhotoLibrary, AlbumViewKeepsTheAlbumOrder) {
    if (access("/usr/bin/convert", X_OK) != 0) GTEST_SKIP();
    Library();
    ASSERT_TRUE(Albendatenladen());
    Browserrec browser;
    ASSERT_TRUE(Browserset_iphoto_album(&browser, 0));
    std::vector<std::string> names;
    for (const Browserdateirec* e = browser.Dateieintraege; e; e = e->Naechster) names.emplace_back(e->Dateiname.view());
    // KeyList order 2, 1, 3 gives b, a and c's thumbnail, which is not alphabetical. Picture d has
    // no file and gets no entry, hence three entries for four keys.
    EXPECT_EQ(names, (std::vector<std::string>{"b.jpg", "a.jpg", "c-thumb.jpg"}));
    EXPECT_EQ(browser.Eintraganzahl, 3);
    EXPECT_TRUE(browser.Albumanzeige);
    // Albums count from 0, so with two albums index 2 is the first one out of range.
    EXPECT_FALSE(Browserset_iphoto_album(&browser, 2));
    Browserlisteloeschen(browser.Dateieintraege, browser.Eintraganzahl);
}

}  // namespace
