// The album-file reader of photo libraries, on a fixture written as the
// library writes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "bridges/PrvPhotoAlbums.h"
#include "foundation/file_sandbox.h"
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

}  // namespace
