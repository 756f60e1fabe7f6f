// Camera access: libgphoto2's directory camera lists what gphoto2 lists and
// downloads byte for byte; a fake camera checks the names it hands us (made
// one file name inside the target), the order of its list, deletion after a
// download and a cancelled run; memory-card folders give their EXIF date,
// size and name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formats/tiffjpeg/CameraDownload.h"
#include "bridges/PrvGWorld.h"
#include "effects/CameraAccess.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Dialogs.h"
#include "foundation/DialogItems.h"
#include "platform/acquire/Cameras.h"
#include "platform/files/Files.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "support/external_tools.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

FSSpec FolderSpec(const fs::path& folder) {
    FSSpec s{};
    SInt32 id = 0;
    EXPECT_EQ(pv::files::PathToSpec(folder.string(), s), noErr);
    EXPECT_EQ(pv::files::PathToDirID(folder.string(), id), noErr);
    s.parID = id;
    s.name = Str63();
    return s;
}

std::set<std::string> FilesIn(const fs::path& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
    return out;
}

class FakeCamera : public pv::acquire::CameraDevice {
public:
    std::map<std::uint32_t, std::string> data;
    std::vector<pv::acquire::CameraFile> files;
    std::vector<std::uint32_t> deleted;
    std::string Name() const override { return "Fake Camera"; }
    int Files(std::vector<pv::acquire::CameraFile>& out) override {
        out = files;
        return 0;
    }
    int Download(std::uint32_t object, std::vector<std::uint8_t>& out) override {
        auto it = data.find(object);
        if (it == data.end()) return pv::acquire::kCameraFailed;
        out.assign(it->second.begin(), it->second.end());
        return 0;
    }
    std::string thumbnail;  // the preview of every image (empty: none)
    int Thumbnail(std::uint32_t, std::vector<std::uint8_t>& out) override {
        out.assign(thumbnail.begin(), thumbnail.end());
        return thumbnail.empty() ? pv::acquire::kCameraFailed : 0;
    }
    int Delete(std::uint32_t object) override {
        deleted.push_back(object);
        return 0;
    }
    void Add(const std::string& name, const std::string& bytes) {
        const auto object = std::uint32_t(files.size() + 1);
        files.push_back({"/DCIM", name, "2024:01:02 03:04:05", bytes.size(), object});
        data[object] = bytes;
    }
};

class FakeService : public pv::acquire::CameraService {
public:
    explicit FakeService(FakeCamera* camera) : camera_(camera) {}
    int Count() override { return 1; }
    pv::acquire::CameraDevice* Device(int index) override { return index == 0 ? camera_ : nullptr; }

private:
    FakeCamera* camera_;
};

class CameraAccess : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = *G_origingParameterPtr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Digitalcameraaddicon = 0;
        p.Digitalcameraaddicc = 0;
        p.Digitalcamerarotateafterdownload = 0;
        p.Digitalcameraoffset = 0;
        fs::create_directories(dir_ / "target");
    }
    void TearDown() override {
        CameraFreeImageList();
        G_filearr.clear();  // the files written, which the download's end would hand on
        pv::acquire::SetCameraService(nullptr);
        *G_origingParameterPtr = saved_;
    }
    // Installs the fake camera as the only device.
    void UseFake() { pv::acquire::SetCameraService(std::make_unique<FakeService>(&camera_)); }

    SInt32 DownloadAll(bool deleteAfter, OSErr& status) {
        const std::vector<bool> all(std::size_t(G_cameraliste->count), true);
        return CameraDownloadSelected(FolderSpec(dir_ / "target"), 0, all, nullptr, deleteAfter, status);
    }

    pvtest::TempDir dir_;
    FakeCamera camera_;
    Parameterrec saved_{};
};

// libgphoto2's directory camera: the list is gphoto2's list, and every
// download is the file itself.
TEST_F(CameraAccess, DirectoryCameraMatchesGphoto2) {
    if (!pvtool::Vorhanden("/usr/bin/gphoto2")) GTEST_SKIP();
    const fs::path card = dir_ / "card";
    Write(card / "DCIM/100TEST/IMG_0001.JPG", std::string(3000, 'a') + "1");
    Write(card / "DCIM/100TEST/IMG_0002.JPG", std::string(5000, 'b') + "2");
    Write(card / "DCIM/101TEST/MVI_0003.MOV", std::string(700, 'c') + "3");
    // Only the named port: the service's search of all ports is not part of
    // what is judged here.
    pv::acquire::SetCameraPortSearch(false);
    pv::acquire::AddCameraPort("Directory Browse", "disk:" + card.string());

    ASSERT_GE(CameraCount(), 1);
    Str255 name;
    EXPECT_EQ(CameraGetName(0, name), 3);
    EXPECT_EQ(name.str(), "Directory Browse");
    SInt32 count = 0;
    ASSERT_EQ(CameraBuildImageList(0, count, nullptr, true, true), 3);

    // gphoto2's own listing: lines "#n  name ..." under each folder.
    pvtest::ProcessOptions o;
    const std::vector<std::string> env = {"HOME=" + dir_.String(), "PATH=/usr/bin:/bin", "LANG=C"};
    o.environment = &env;
    o.out = pvtest::Stream::Capture();
    o.err = pvtest::Stream::Null();
    const pvtest::ProcessResult r = pvtest::RunProcess(
        {"/usr/bin/gphoto2", "--camera", "Directory Browse", "--port", "disk:" + card.string(), "--list-files"}, o);
    ASSERT_TRUE(r.Ok());
    std::set<std::string> theirs;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] != '#') continue;
        std::istringstream words(line);
        std::string number, file;
        words >> number >> file;
        theirs.insert(file);
    }
    std::set<std::string> ours;
    for (SInt32 i = 0; i < G_cameraliste->count; ++i) ours.insert(G_cameraliste->entries[std::size_t(i)].name.str());
    EXPECT_EQ(ours, theirs);

    OSErr status = noErr;
    EXPECT_EQ(DownloadAll(false, status), 3);
    EXPECT_EQ(status, noErr);
    for (const char* f : {"DCIM/100TEST/IMG_0001.JPG", "DCIM/100TEST/IMG_0002.JPG", "DCIM/101TEST/MVI_0003.MOV"}) {
        const fs::path got = dir_ / "target" / fs::path(f).filename();
        ASSERT_TRUE(fs::exists(got)) << got;
        EXPECT_TRUE(pvtest::RunProcess({"/usr/bin/cmp", (card / f).string(), got.string()}).Ok()) << f;
    }
    // Nothing deleted without the setting.
    EXPECT_TRUE(fs::exists(card / "DCIM/100TEST/IMG_0001.JPG"));
    pv::acquire::SetCameraPortSearch(true);
}

// A card's folder in the desktop's media folder (/media/$USER/CARD) that is
// no mount point of its own is a camera device all the same: it is counted,
// named by its folder and its images are listed, read directly from the
// card or through the camera service.
TEST_F(CameraAccess, ACardInTheMediaFolderIsADeviceThoughNoMountPoint) {
    const fs::path media = dir_ / "media/someone";
    Write(media / "CARD/DCIM/100TEST/IMG_0001.JPG", std::string(2000, 'j'));
    Write(media / "STICK/notes.txt", "no DCIM: no card");
    pv::acquire::SetRemovableMediaBases({media.string()});
    struct Back {
        ~Back() { pv::acquire::SetRemovableMediaBases({}); }
    } back;
    SInt32 card = -1;
    for (SInt32 i = 0; i < CameraCount(); ++i) {
        Str255 name;
        const SInt32 images = CameraGetName(i, name);
        EXPECT_NE(name.str(), "STICK");
        if (name.str() != "CARD") continue;
        EXPECT_EQ(card, -1) << "the card is counted once";
        card = i;
        EXPECT_EQ(images, 1);
    }
    ASSERT_GE(card, 0) << "the card is no device";
    for (bool throughTheService : {false, true}) {
        SCOPED_TRACE(throughTheService ? "through the camera service" : "read from the card");
        SInt32 count = 0;
        CameraBuildImageList(card, count, nullptr, throughTheService, true);
        bool found = false;
        for (SInt32 i = 0; i < count; ++i)
            found = found || G_cameraliste->entries[std::size_t(i)].name.str() == "IMG_0001.JPG";
        EXPECT_TRUE(found);
        CameraFreeImageList();
    }
}

// Names keep their characters in the copies: a card file's name in a
// script Mac Roman lacks (31 characters, more than 63 bytes), and a
// camera's file name in UTF-8.
TEST_F(CameraAccess, CopiesKeepNamesInAnyScript) {
    std::string longName;
    for (int i = 0; i < 10; ++i) longName += "\u5199\u771F";
    longName += " \u00E9t\u00E9.jpg";  // 28 characters, 70 bytes
    const fs::path card = dir_ / "card";
    Write(card / "100TEST" / longName, "card bytes");
    FSSpec folder{};
    ASSERT_EQ(pv::files::PathToSpec(card.string(), folder), noErr);
    SInt32 count = 0;
    ASSERT_EQ(CameraBuildImageList(-1, count, &folder, false, true), 1);
    OSErr status = noErr;
    EXPECT_EQ(DownloadAll(false, status), 1);
    EXPECT_EQ(FilesIn(dir_ / "target"), (std::set<std::string>{longName}));
    CameraFreeImageList();
    fs::remove(dir_ / "target" / longName);

    camera_.Add("\u5199\u771F.JPG", "camera bytes");
    UseFake();
    ASSERT_EQ(CameraBuildImageList(0, count, nullptr, true, true), 1);
    EXPECT_EQ(DownloadAll(false, status), 1);
    EXPECT_EQ(FilesIn(dir_ / "target"), (std::set<std::string>{"\u5199\u771F.JPG"}));
}

// A device's names become one file name in the target: no path leaves it.
TEST_F(CameraAccess, DeviceNamesStayInsideTheTarget) {
    camera_.Add("../x.jpg", "one");
    camera_.Add("a/b/../../c.jpg", "two");
    camera_.Add("..", "three");
    camera_.Add("evil:name.jpg", "four");
    UseFake();
    SInt32 count = 0;
    ASSERT_EQ(CameraBuildImageList(0, count, nullptr, true, true), 4);
    OSErr status = noErr;
    EXPECT_EQ(DownloadAll(false, status), 4);
    EXPECT_EQ(status, noErr);
    EXPECT_EQ(FilesIn(dir_ / "target"),
              (std::set<std::string>{"_x.jpg", "a_b_.._.._c.jpg", "untitled", "evil_name.jpg"}));
    EXPECT_EQ(FilesIn(dir_.Path()), (std::set<std::string>{"target"}));
    EXPECT_EQ(Read(dir_ / "target/_x.jpg"), "one");
    EXPECT_EQ(CameraSafeFileName(" .hidden "), "hidden");
    EXPECT_EQ(CameraSafeFileName("a\x01" "b"), "a_b");
}

// The camera's images come sorted by name without regard to case; equal
// names keep the later one in front; images without bytes are left out.
TEST_F(CameraAccess, CameraListIsSortedByName) {
    camera_.Add("b.jpg", "1");
    camera_.Add("A.jpg", "2");
    camera_.Add("c.jpg", "");
    camera_.Add("a.JPG", "4");
    UseFake();
    SInt32 count = 0;
    ASSERT_EQ(CameraBuildImageList(0, count, nullptr, true, true), 3);
    std::vector<std::string> names;
    std::vector<SInt32> index;
    for (SInt32 i = 0; i < count; ++i) {
        names.push_back(G_cameraliste->entries[std::size_t(i)].name.str());
        index.push_back(G_cameraliste->entries[std::size_t(i)].index);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a.JPG", "A.jpg", "b.jpg"}));
    EXPECT_EQ(index, (std::vector<SInt32>{3, 1, 0}));
    EXPECT_EQ(G_cameraliste->entries[0].date.str(), "2024:01:02 03:04:05");
}

// A row: the camera's preview scaled into the 80 x 80 square at the left, a
// selected row inverted.
TEST_F(CameraAccess, RowsDrawTheCamerasPreview) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP();
    const std::string jpeg = (dir_ / "thumb.jpg").string();
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "160x120", "xc:#ff0000", "-quality", "95", jpeg}));
    camera_.thumbnail = Read(jpeg);
    camera_.Add("IMG_1.JPG", "data");
    UseFake();
    SInt32 count = 0;
    ASSERT_EQ(CameraBuildImageList(0, count, nullptr, true, false), 1);
    GWorldPtr row = nullptr;
    ASSERT_EQ(PrvNewGWorld(&row, 600, 82, 32, nullptr), 0);
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    const auto pixel = [&](int x, int y) {
        pv::bridges::GWorldLock lock(row);
        const UInt8* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(row)) + std::size_t(y) * PrvGetRowBytes(row) + 4 * x;
        return std::vector<int>{p[1], p[2], p[3]};
    };
    for (bool selected : {false, true}) {
        SetGWorld(row, nullptr);
        Rect r{0, 0, 82, 600};
        CameraListDrawRow(lDrawMsg, selected, &r, Cell{0, 0}, 0, 0, nullptr);
        SetGWorld(savedPort, savedDevice);
        // Red, inverted cyan, within the JPEG's rounding.
        const std::vector<int> centre = pixel(52, 41);
        const std::vector<int> want = selected ? std::vector<int>{0, 255, 255} : std::vector<int>{255, 0, 0};
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(centre[std::size_t(k)], want[std::size_t(k)], 8) << selected << k;
        const int corner = selected ? 0 : 255;
        EXPECT_EQ(pixel(2, 2), (std::vector<int>{corner, corner, corner}));
    }
    EXPECT_NE(G_cameraliste->entries[0].thumbnail, nullptr);
    PrvDisposeGWorld(&row);
}

// A row of a real card file and of the same file on libgphoto2's directory
// camera: the preview (the file's EXIF thumbnail, or the camera's), and the
// texts in their columns: the name at 100, the size at 220, the pixel size
// at 320 (card files, which know it) and the capture date at 480.
TEST_F(CameraAccess, RowsOfRealFilesShowPreviewSizeAndDateInTheirColumns) {
    if (!pvtool::Vorhanden("/usr/bin/exiftool") || !pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP();
    const fs::path card = dir_ / "card";
    const fs::path image = card / "DCIM/100TEST/IMG_0001.JPG";
    fs::create_directories(image.parent_path());
    const std::string thumb = (dir_ / "thumb.jpg").string();
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "640x480", "xc:red", "-quality", "90", image.string()}));
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "160x120", "xc:blue", thumb}));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-q", "-overwrite_original", "-ThumbnailImage<=" + thumb,
                                    "-DateTimeOriginal=2022:03:04 05:06:07", "-ExifImageWidth=640",
                                    "-ExifImageHeight=480", image.string()}));
    GWorldPtr row = nullptr;
    ASSERT_EQ(PrvNewGWorld(&row, 640, 82, 32, nullptr), 0);
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    const auto pixel = [&](int x, int y) {
        pv::bridges::GWorldLock lock(row);
        const UInt8* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(row)) + std::size_t(y) * PrvGetRowBytes(row) + 4 * x;
        return std::vector<int>{p[1], p[2], p[3]};
    };
    // Whether anything dark is drawn between the two columns.
    const auto inked = [&](int from, int to) {
        for (int x = from; x < to; ++x)
            for (int y = 0; y < 82; ++y) {
                const std::vector<int> c = pixel(x, y);
                if (c[0] < 128 && c[1] < 128 && c[2] < 128) return true;
            }
        return false;
    };
    struct Source {
        const char* what;
        bool camera;
    };
    for (const Source& source : {Source{"card folder", false}, Source{"directory camera", true}}) {
        SCOPED_TRACE(source.what);
        SInt32 count = 0;
        if (source.camera) {
            if (!pvtool::Vorhanden("/usr/bin/gphoto2")) continue;
            pv::acquire::SetCameraPortSearch(false);
            pv::acquire::AddCameraPort("Directory Browse", "disk:" + card.string());
            // The devices added last come last.
            ASSERT_EQ(CameraBuildImageList(CameraCount() - 1, count, nullptr, true, false), 1);
        } else {
            FSSpec folder{};
            ASSERT_EQ(pv::files::PathToSpec((card / "DCIM").string(), folder), noErr);
            ASSERT_EQ(CameraBuildImageList(-1, count, &folder, false, false), 1);
        }
        SetGWorld(row, nullptr);
        Rect r{0, 0, 82, 640};
        CameraListDrawRow(lDrawMsg, false, &r, Cell{0, 0}, 0, 0, nullptr);
        SetGWorld(savedPort, savedDevice);
        const std::vector<int> centre = pixel(52, 41);
        EXPECT_LT(centre[0], 60) << "no preview";
        EXPECT_GT(centre[2], 200) << "no preview";
        EXPECT_TRUE(inked(100, 215)) << "no name";
        EXPECT_TRUE(inked(220, 315)) << "no size";
        EXPECT_EQ(inked(320, 475), !source.camera) << "the pixel size";
        EXPECT_TRUE(inked(480, 640)) << "no date";
        CameraFreeImageList();
        if (source.camera) pv::acquire::SetCameraPortSearch(true);
    }
    PrvDisposeGWorld(&row);
}

// The download's own progress dialog names the camera and the number of
// images chosen, and for each image its name, its number, its size once
// fetched and its thumbnail; the bar ends full.
TEST_F(CameraAccess, TheProgressDialogShowsTheCameraTheImageAndItsThumbnail) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP();
    const std::string jpeg = (dir_ / "thumb.jpg").string();
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "160x120", "xc:#0000ff", "-quality", "95", jpeg}));
    camera_.thumbnail = Read(jpeg);
    camera_.Add("IMG_1.JPG", "first");
    camera_.Add("IMG_2.JPG", "second image");
    camera_.Add("IMG_3.JPG", "third");
    UseFake();
    SInt32 count = 0;
    ASSERT_EQ(CameraBuildImageList(0, count, nullptr, true, true), 3);
    Kameradownloadfortschritt* f = Kameradownloadfortschrittoeffnen();
    ASSERT_NE(f, nullptr);
    auto Text = [](DialogRef d, SInt16 item) {
        Str255 t;
        Itemtextholen(d, item, t);
        return t.str();
    };
    struct Seen {
        std::string camera, count, name, number;
        int blue;
    };
    std::vector<Seen> seen;
    std::vector<std::string> sizes;
    pv::camera::detail::SetProgressObserver([&](DialogRef d) {
        // The thumbnail in the dialog's own picture, at the centre of item 2.
        const Rect r = Itemrechteck(d, 2);
        SetPortDialogPort(d);
        RGBColor farbe{};
        GetCPixel(SInt16((r.left + r.right) / 2), SInt16((r.top + r.bottom) / 2), &farbe);
        seen.push_back({Text(d, 13), Text(d, 14), Text(d, 5), Text(d, 6), int(farbe.blue >> 8) - int(farbe.red >> 8)});
    });
    const std::vector<bool> chosen = {true, false, true};
    OSErr status = noErr;
    EXPECT_EQ(CameraDownloadSelected(FolderSpec(dir_ / "target"), 0, chosen, f, false, status), 2);
    pv::camera::detail::SetProgressObserver(nullptr);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].camera, "Fake Camera");
    EXPECT_EQ(seen[0].count, "2");
    EXPECT_EQ(seen[0].name, "IMG_1.JPG");
    EXPECT_EQ(seen[0].number, "1");
    EXPECT_EQ(seen[1].name, "IMG_3.JPG");
    EXPECT_EQ(seen[1].number, "2");
    for (const Seen& s : seen) EXPECT_GT(s.blue, 200) << s.name << ": the thumbnail is drawn";
    EXPECT_EQ(Text(f->dialog, 9), "5") << "the last image's size in bytes";
    EXPECT_EQ(GetControl32BitValue(f->balken), 100);
    Kameradownloadfortschrittschliessen(f);
    EXPECT_EQ(f, nullptr);
}

// Delete after download removes exactly the images written; a write error
// stops the run and deletes nothing; an empty selection does nothing.
TEST_F(CameraAccess, DeleteAfterDownload) {
    camera_.Add("one.jpg", "1");
    camera_.Add("two.jpg", std::string(4, '\0'));  // all zero: counts as failed
    camera_.Add("three.jpg", "3");
    UseFake();
    SInt32 count = 0;
    ASSERT_EQ(CameraBuildImageList(0, count, nullptr, true, true), 3);
    OSErr status = noErr;
    const std::vector<bool> none(3, false);
    EXPECT_EQ(CameraDownloadSelected(FolderSpec(dir_ / "target"), 0, none, nullptr, true, status), 0);
    EXPECT_TRUE(camera_.deleted.empty());
    EXPECT_EQ(DownloadAll(true, status), 2);
    std::sort(camera_.deleted.begin(), camera_.deleted.end());
    EXPECT_EQ(camera_.deleted, (std::vector<std::uint32_t>{1, 3}));

    // A status already set: nothing happens.
    camera_.deleted.clear();
    status = -1;
    EXPECT_EQ(DownloadAll(true, status), 0);
    EXPECT_TRUE(camera_.deleted.empty());
    // A target that cannot be written: the first write fails, nothing is deleted.
    status = noErr;
    FSSpec gone = FolderSpec(dir_ / "target");
    gone.parID = 0x7FFFFF00;
    const std::vector<bool> all(3, true);
    EXPECT_EQ(CameraDownloadSelected(gone, 0, all, nullptr, true, status), 0);
    EXPECT_NE(status, noErr);
    EXPECT_TRUE(camera_.deleted.empty());
}

// A card folder: hidden and empty files and folders are left out; a JPEG's
// EXIF gives its date (its own length) and pixel size; a file without EXIF
// keeps its name and size only. Deleting after the download removes the
// card files written.
TEST_F(CameraAccess, CardFolderEntries) {
    if (!pvtool::Vorhanden("/usr/bin/exiftool") || !pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP();
    const fs::path card = dir_ / "card";
    fs::create_directories(card / "100TEST/sub/deeper");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "64x48", "xc:red", (card / "100TEST/IMG_1.JPG").string()}));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-q", "-overwrite_original",
                                    "-DateTimeOriginal=2023:04:05 06:07:08", "-ExifImageWidth=64",
                                    "-ExifImageHeight=48", (card / "100TEST/IMG_1.JPG").string()}));
    Write(card / "100TEST/plain.jpg", "not really a jpeg");
    Write(card / "100TEST/.hidden.jpg", "h");
    Write(card / "100TEST/empty.jpg", "");
    Write(card / "100TEST/sub/deeper/far.jpg", "too deep");
    Write(card / "top.jpg", "top");
    const FSSpec folder = [&] {
        FSSpec s{};
        pv::files::PathToSpec(card.string(), s);
        return s;
    }();
    SInt32 count = 0;
    ASSERT_EQ(CameraBuildImageList(-1, count, &folder, false, true), 3);
    std::map<std::string, const Cameralisteneintrag*> byName;
    for (SInt32 i = 0; i < count; ++i) byName[G_cameraliste->entries[std::size_t(i)].name.str()] = &G_cameraliste->entries[std::size_t(i)];
    ASSERT_EQ(byName.size(), 3u);
    ASSERT_TRUE(byName.count("IMG_1.JPG"));
    EXPECT_EQ(byName["IMG_1.JPG"]->date.str(), "2023:04:05 06:07:08");
    EXPECT_EQ(byName["IMG_1.JPG"]->width, 64);
    EXPECT_EQ(byName["IMG_1.JPG"]->height, 48);
    EXPECT_EQ(byName["IMG_1.JPG"]->object, 0u);
    ASSERT_TRUE(byName.count("plain.jpg"));
    EXPECT_EQ(byName["plain.jpg"]->date.str(), "");
    EXPECT_EQ(byName["plain.jpg"]->size, 17);
    EXPECT_TRUE(byName.count("top.jpg"));

    OSErr status = noErr;
    EXPECT_EQ(DownloadAll(true, status), 3);
    EXPECT_EQ(Read(dir_ / "target/plain.jpg"), "not really a jpeg");
    EXPECT_FALSE(fs::exists(card / "100TEST/plain.jpg"));
    EXPECT_FALSE(fs::exists(card / "top.jpg"));
    EXPECT_TRUE(fs::exists(card / "100TEST/.hidden.jpg"));
}

// Cards are looked for on every mounted volume of the mount table, not only
// on the root volume: a card mounted at a folder with a blank in its name
// (written "\040" in the table) is found, pseudo file systems and a second
// mount of the same folder are left out, and its list shows the capture
// date of the EXIF data, not the file's time.
TEST_F(CameraAccess, CardsAreFoundOnEveryMountedVolume) {
    if (!pvtool::Vorhanden("/usr/bin/exiftool") || !pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP();
    const fs::path volume = dir_ / "mnt/NIKON D50";
    const fs::path image = volume / "DCIM/100NIKON/DSC_0001.JPG";
    fs::create_directories(image.parent_path());
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "16x16", "xc:blue", image.string()}));
    ASSERT_TRUE(pvtool::Ausfuehren(
        {"/usr/bin/exiftool", "-q", "-overwrite_original", "-DateTimeOriginal=2021:02:03 04:05:06", image.string()}));
    Write(dir_ / "other/DCIM/x.jpg", "a pseudo file system's card is no card");
    std::string escaped;
    for (char c : volume.string()) escaped += c == ' ' ? std::string("\\040") : std::string(1, c);
    Write(dir_ / "mounts", "proc /proc proc rw 0 0\n"
                           "tmpfs " + (dir_ / "other").string() + " proc rw 0 0\n"
                           "/dev/sdb1 " + escaped + " vfat rw,nosuid 0 0\n"
                           "/dev/sdb1 " + escaped + "/ vfat rw 0 0\n");
    SetCardMountTable((dir_ / "mounts").string());
    const std::vector<std::string> roots = CardVolumeRoots();
    SetCardMountTable("");
    EXPECT_EQ(std::count(roots.begin(), roots.end(), volume.string()), 1);
    EXPECT_EQ(std::count(roots.begin(), roots.end(), (dir_ / "other").string()), 0);
    EXPECT_EQ(roots.back(), "/");

    SetCardMountTable((dir_ / "mounts").string());
    SInt32 count = 0;
    CameraBuildImageList(-1, count, nullptr, false, true);
    SetCardMountTable("");
    const Cameralisteneintrag* found = nullptr;
    for (SInt32 i = 0; i < count; ++i)
        if (G_cameraliste->entries[std::size_t(i)].path == image.string()) found = &G_cameraliste->entries[std::size_t(i)];
    ASSERT_NE(found, nullptr) << "the card under " << volume;
    EXPECT_EQ(found->date.str(), "2021:02:03 04:05:06");
    EXPECT_EQ(CameraCaptureDate(image.string()), "2021:02:03 04:05:06");
    EXPECT_EQ(CameraCaptureDate((dir_ / "other/DCIM/x.jpg").string()), "");
}

}  // namespace
