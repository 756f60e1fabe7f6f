// The album-file reader of photo libraries, on a fixture written as the
// library writes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bridges/PrvPhotoAlbums.h"
#include "foundation/ProgressDialog.h"
#include "foundation/dialog_test_support.h"
#include "foundation/file_sandbox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MacWindows.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;

std::string Fixture() {
    std::ifstream in(std::string(PV_FIXTURES_DIR) + "/photoalbums/AlbumData.xml", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class PhotoAlbums : public ::testing::Test {
protected:
    void SetUp() override { pv::bridges::detail::ResetPhotoAlbums(); }
    void TearDown() override { pv::bridges::detail::ResetPhotoAlbums(); }
    FSSpec Folder(const std::string& sub) {
        pvtest::FileSandbox::Mkdir(box_.Path(sub));
        FSSpec s;
        EXPECT_EQ(pv::files::PathToSpec(box_.Path(sub), s), noErr);
        return s;
    }
    pvtest::FileSandbox box_;
};

TEST_F(PhotoAlbums, TheFixtureGivesAlbumsKeysAndImages) {
    pvtest::FileSandbox::Write(box_.Path("lib/AlbumData.xml"), Fixture());
    const FSSpec lib = Folder("lib");
    ASSERT_EQ(PrvLoadIPhotoAlbumData(&lib), noErr);
    ASSERT_EQ(PrvIPhotoAlbumCount(), 2);
    EXPECT_EQ(PrvIPhotoAlbumName(0), "Library");
    EXPECT_EQ(PrvIPhotoAlbumName(1), "Boats & Harbours");
    EXPECT_EQ(PrvIPhotoAlbumImageCount(0), 3);
    // "0" and a text that is no number give no key; the film rolls listed
    // after the albums give the last album none of theirs.
    ASSERT_EQ(PrvIPhotoAlbumImageCount(1), 2);
    EXPECT_EQ(PrvIPhotoAlbumImageKey(1, 0), 21);
    EXPECT_EQ(PrvIPhotoAlbumImageKey(1, 1), 12);
    // Indexes outside the tables.
    EXPECT_EQ(PrvIPhotoAlbumName(2), "");
    EXPECT_EQ(PrvIPhotoAlbumName(-1), "");
    EXPECT_EQ(PrvIPhotoAlbumImageCount(7), 0);
    EXPECT_EQ(PrvIPhotoAlbumImageKey(1, 2), 0);
    EXPECT_EQ(PrvIPhotoAlbumImageKey(5, 0), 0);

    std::string caption, comment, path, thumb;
    SInt32 rating = -1;
    PrvIPhotoImageInfo(12, &caption, &comment, &rating, &path, &thumb);
    EXPECT_EQ(caption, "Quay at dawn");
    EXPECT_EQ(comment, "Fish & chips, \"best\" in town");
    EXPECT_EQ(rating, 4);
    EXPECT_EQ(path, "/home/user/Pictures/Library/Originals/2008/quay.jpg");
    EXPECT_EQ(thumb, "/home/user/Pictures/Library/Data/2008/quay.jpg");
    // Paths inside the library's "Archive Path" (where it stood on the Mac
    // that wrote the file) lead into the folder read when they lead nowhere.
    PrvIPhotoImageInfo(15, &caption, nullptr, nullptr, &path, &thumb);
    EXPECT_EQ(caption, "Nets");
    EXPECT_EQ(path, box_.Path("lib") + "/Originals/2008/nets.jpg");
    EXPECT_EQ(thumb, box_.Path("lib") + "/Data/2008/nets.jpg");
    PrvIPhotoImageInfo(21, &caption, nullptr, &rating, &path, nullptr);
    EXPECT_EQ(caption, "Lighthouse — Ø");
    EXPECT_EQ(rating, 5);
    // Another library's path of the same length stays as it is.
    EXPECT_EQ(path, "/Users/otto/Pictures/iPhoto Library/Originals/lighthouse.jpg");
    PrvIPhotoImageInfo(99, &caption, &comment, &rating, &path, &thumb);
    EXPECT_EQ(caption + comment + path + thumb, "");
    EXPECT_EQ(rating, 0);

    // A second load with another library changes nothing; nothing was
    // written anywhere (no temporary copy on the desktop or in the library).
    const FSSpec other = Folder("other");
    EXPECT_NE(PrvLoadIPhotoAlbumData(&other), noErr);
    EXPECT_EQ(PrvIPhotoAlbumCount(), 2);
    EXPECT_EQ(std::distance(fs::directory_iterator(box_.Path("lib")), fs::directory_iterator()), 1);
    EXPECT_TRUE(fs::is_empty(box_.Path("home")));
}

TEST_F(PhotoAlbums, NoLibraryNoAlbumsAndDamagedFilesKeepWhatWasRead) {
    // The default library is "iPhoto Library" in the pictures folder,
    // Pictures in the home folder (the tests' home is a private one): none
    // there, no albums.
    // (No pictures folder named in the environment.)
    const char* umgebung = std::getenv("XDG_PICTURES_DIR");
    const std::string gemerkt = umgebung ? umgebung : "";
    unsetenv("XDG_PICTURES_DIR");
    struct Zurueck {
        std::string wert;
        ~Zurueck() {
            if (!wert.empty()) setenv("XDG_PICTURES_DIR", wert.c_str(), 1);
        }
    } zurueck{gemerkt};
    const std::string heim = std::getenv("HOME");
    const std::string standard = heim + "/Pictures/iPhoto Library";
    ASSERT_FALSE(fs::exists(standard));
    EXPECT_EQ(PrvLoadIPhotoAlbumData(nullptr), fnfErr);
    EXPECT_EQ(PrvIPhotoAlbumCount(), 0);
    EXPECT_EQ(PrvLoadIPhotoAlbumData(nullptr), 1);
    pv::bridges::detail::ResetPhotoAlbums();
    const bool bilderDa = fs::exists(heim + "/Pictures");
    fs::create_directories(standard);
    pvtest::FileSandbox::Write(standard + "/AlbumData.xml", Fixture());
    EXPECT_EQ(PrvLoadIPhotoAlbumData(nullptr), noErr);
    fs::remove_all(bilderDa ? standard : heim + "/Pictures");
    EXPECT_EQ(PrvIPhotoAlbumCount(), 2);
    EXPECT_EQ(PrvIPhotoAlbumName(1), "Boats & Harbours");
    pv::bridges::detail::ResetPhotoAlbums();
    // A desktop whose pictures folder has another name: the library there.
    const char* konfiguration = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(konfiguration, nullptr);
    const std::string ordnerliste = std::string(konfiguration) + "/user-dirs.dirs";
    ASSERT_FALSE(fs::exists(ordnerliste));
    fs::create_directories(konfiguration);
    pvtest::FileSandbox::Write(ordnerliste, "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    fs::create_directories(heim + "/Bilder/iPhoto Library");
    pvtest::FileSandbox::Write(heim + "/Bilder/iPhoto Library/AlbumData.xml", Fixture());
    const OSErr dort = PrvLoadIPhotoAlbumData(nullptr);
    fs::remove(ordnerliste);
    fs::remove_all(heim + "/Bilder");
    EXPECT_EQ(dort, noErr);
    EXPECT_EQ(PrvIPhotoAlbumCount(), 2);
    pv::bridges::detail::ResetPhotoAlbums();
    const FSSpec empty = Folder("empty");
    EXPECT_EQ(PrvLoadIPhotoAlbumData(&empty), fnfErr);
    EXPECT_EQ(PrvIPhotoAlbumCount(), 0);

    // Cut in the middle of the master list: the albums and the images up to
    // the cut stay.
    const std::string xml = Fixture();
    pv::bridges::PhotoAlbumData d;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(pv::bridges::ParsePhotoAlbumData(xml.substr(0, xml.find("<key>15</key>") + 8), d));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Parse error ("), std::string::npos);
    EXPECT_EQ(d.albums.size(), 2u);
    ASSERT_EQ(d.images.size(), 1u);
    EXPECT_EQ(d.images[0].caption, "Quay at dawn");
    // Entity declarations are refused before anything expands.
    const std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE p [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
                             "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><plist><dict><key>AlbumName</key><string>&b;"
                             "</string></dict></plist>";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(pv::bridges::ParsePhotoAlbumData(bomb, d));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(d.albums.empty());
}

// An album file as the library writes it: `albums` albums of eight keys
// each, then the master image list with `images` pictures.
std::string LargeLibrary(int albums, int images) {
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                    "\t<key>List of Albums</key>\n\t<array>\n";
    for (int a = 1; a <= albums; ++a) {
        x += "\t\t<dict>\n\t\t\t<key>AlbumId</key>\n\t\t\t<integer>" + std::to_string(a) +
             "</integer>\n\t\t\t<key>AlbumName</key>\n\t\t\t<string>Album " + std::to_string(a) +
             "</string>\n\t\t\t<key>KeyList</key>\n\t\t\t<array>\n";
        for (int k = 0; k < 8; ++k)
            x += "\t\t\t\t<string>" + std::to_string(1 + (a * 8 + k) % std::max(images, 1)) + "</string>\n";
        x += "\t\t\t</array>\n\t\t</dict>\n";
    }
    x += "\t</array>\n\t<key>Master Image List</key>\n\t<dict>\n";
    for (int i = 1; i <= images; ++i)
        x += "\t\t<key>" + std::to_string(i) + "</key>\n\t\t<dict>\n\t\t\t<key>Caption</key>\n\t\t\t<string>Picture " +
             std::to_string(i) + "</string>\n\t\t\t<key>ImagePath</key>\n\t\t\t<string>/Users/u/Pictures/iPhoto "
             "Library/Originals/" + std::to_string(i) + ".jpg</string>\n\t\t</dict>\n";
    x += "\t</dict>\n</dict>\n</plist>\n";
    return x;
}

std::string ItemText(DialogRef d, DialogItemIndex item) {
    DialogItemType kind = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(d, item, &kind, &h, &box);
    Str255 text;
    if (h) GetDialogItemText(h, text);
    return text.str();
}

class PhotoAlbumProgress : public pvtest::DialogEngineTest {
protected:
    struct Seen {
        bool open = false;
        std::string title, counts;
    };
    void SetUp() override {
        DialogEngineTest::SetUp();
        pv::bridges::detail::ResetPhotoAlbums();
        // Every update is noted; Stop is clicked at the update `stopAt`
        // (0: never), and the load must notice it at a later one.
        pv::bridges::detail::SetPhotoAlbumProgressWatcher([this](Prozentdialogrec* rec) {
            seen_.push_back({rec->dialogoffen && rec->dialog != nullptr,
                             rec->dialog ? ItemText(rec->dialog, kProzentitemtext1) : "",
                             rec->dialog ? ItemText(rec->dialog, kProzentitemtext2) : ""});
            if (int(seen_.size()) == stopAt_ && rec->dialog) {
                ControlRef stop = nullptr;
                GetDialogItemAsControl(rec->dialog, kProzentitemstop, &stop);
                stopShown_ = stop && IsControlVisible(stop) && IsControlEnabled(stop);
                pv::ui::driver::ClickDialogItem(rec->dialog, kProzentitemstop);
            }
        });
    }
    void TearDown() override {
        pv::bridges::detail::SetPhotoAlbumProgressWatcher(nullptr);
        pv::bridges::detail::ResetPhotoAlbums();
        DialogEngineTest::TearDown();
    }
    OSErr Load(const std::string& xml) {
        pvtest::FileSandbox::Write(box_.Path("lib/AlbumData.xml"), xml);
        FSSpec lib;
        EXPECT_EQ(pv::files::PathToSpec(box_.Path("lib"), lib), noErr);
        return PrvLoadIPhotoAlbumData(&lib);
    }
    pvtest::FileSandbox box_;
    std::vector<Seen> seen_;
    int stopAt_ = 0;
    bool stopShown_ = false;
};

TEST_F(PhotoAlbumProgress, SmallLibrariesShowNoProgress) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(Load(LargeLibrary(50, 500)), noErr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(PrvIPhotoAlbumCount(), 50);
    EXPECT_TRUE(seen_.empty());
    EXPECT_EQ(FrontWindow(), nullptr);

    // A library file cut short loads what was read, and the console says
    // the file did not parse.
    pv::bridges::detail::ResetPhotoAlbums();
    const std::string xml = LargeLibrary(20, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Load(xml.substr(0, xml.size() / 2)), noErr);
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_NE(console.find("Parse error ("), std::string::npos) << console;
    EXPECT_NE(console.find("parse failed"), std::string::npos) << console;
    EXPECT_GE(PrvIPhotoAlbumCount(), 1);
}

TEST_F(PhotoAlbumProgress, LargeLibrariesCountAlbumsAndPicturesInTheDialog) {
    EXPECT_EQ(Load(LargeLibrary(120, 2000)), noErr);
    EXPECT_EQ(PrvIPhotoAlbumCount(), 120);
    EXPECT_EQ(PrvIPhotoAlbumImageCount(119), 8);
    std::string caption;
    PrvIPhotoImageInfo(2000, &caption, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(caption, "Picture 2000");
    // Shown from the 60th album on (the first update past 50), every 10
    // albums and every 500 pictures: 60 … 120 albums, then 500 … 2000.
    ASSERT_EQ(seen_.size(), 7u + 4u);
    for (const Seen& s : seen_) {
        EXPECT_TRUE(s.open);
        EXPECT_EQ(s.title, "Reading the photo library...");
    }
    EXPECT_EQ(seen_.front().counts, "60 albums, 0 pictures");
    EXPECT_EQ(seen_[6].counts, "120 albums, 0 pictures");
    EXPECT_EQ(seen_.back().counts, "120 albums, 2000 pictures");
    // Closed at the end.
    EXPECT_EQ(FrontWindow(), nullptr);
    EXPECT_EQ(PrvLoadIPhotoAlbumData(nullptr), 1);
}

TEST_F(PhotoAlbumProgress, StopEndsTheReadingWithWhatWasRead) {
    // Stop clicked while the pictures are read (at 1,000): noticed at the
    // next update, when the 1,500th was begun: the albums and the 1,499
    // pictures read in full stay.
    stopAt_ = 7 + 2;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Load(LargeLibrary(120, 4000)), userCanceledErr);
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(stopShown_);
    EXPECT_EQ(console.find("Parse error"), std::string::npos) << console;
    EXPECT_EQ(console.find("parse failed"), std::string::npos) << console;
    EXPECT_NE(console.find("stopped: 120 albums, 1499 pictures"), std::string::npos) << console;
    EXPECT_EQ(seen_.size(), 7u + 3u);
    EXPECT_EQ(PrvIPhotoAlbumCount(), 120);
    std::string caption;
    PrvIPhotoImageInfo(1499, &caption, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(caption, "Picture 1499");
    PrvIPhotoImageInfo(1500, &caption, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(caption, "");
    EXPECT_EQ(FrontWindow(), nullptr);
    // Not read again in this run.
    EXPECT_EQ(PrvLoadIPhotoAlbumData(nullptr), 1);
    EXPECT_EQ(PrvIPhotoAlbumCount(), 120);

    // Stop among the albums (clicked at 60, noticed when the 70th was
    // begun): 69 albums with all their keys, no pictures.
    pv::bridges::detail::ResetPhotoAlbums();
    seen_.clear();
    stopAt_ = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Load(LargeLibrary(300, 0)), userCanceledErr);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(PrvIPhotoAlbumCount(), 69);
    EXPECT_EQ(PrvIPhotoAlbumName(68), "Album 69");
    EXPECT_EQ(PrvIPhotoAlbumImageCount(68), 8);
    EXPECT_EQ(FrontWindow(), nullptr);
}

}  // namespace
