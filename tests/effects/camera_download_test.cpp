// Downloading from a folder or memory card: the new dated folder in the
// Pictures folder (the first free number), the images a folder offers (side
// files, hidden files and other files left out), the copies (byte for byte,
// the sources deleted when asked), the automatic download into the new
// folder, an empty folder downloading nothing, and the options dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <memory>
#include <vector>

#include "formats/tiffjpeg/CameraDownload.h"
#include "effects/CameraDownload.h"
#include "platform/acquire/Cameras.h"
#include "foundation/Messages.h"
#include "platform/quickdraw/QuickDraw.h"
#include "foundation/DialogItems.h"
#include "foundation/SmallUtilities.h"
#include "platform/files/Files.h"
#include "platform/files/WriteFailure.h"
#include "platform/ui/Dialogs.h"
#include "foundation/Alerts.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SupportFolders.h"
#include "support/external_tools.h"
#include "support/open_documents.h"
#include "support/opened_browsers.h"
#include "support/settings_state.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// A camera of the camera service with the images it is given.
struct FakeCamera : pv::acquire::CameraDevice {
    std::vector<pv::acquire::CameraFile> files;
    std::vector<std::string> bytes;
    void Add(const std::string& name, const std::string& data) {
        bytes.push_back(data);
        files.push_back({"/", name, "", data.size(), std::uint32_t(bytes.size())});
    }
    std::string Name() const override { return "Camera"; }
    int Files(std::vector<pv::acquire::CameraFile>& out) override {
        out = files;
        return 0;
    }
    int Download(std::uint32_t object, std::vector<std::uint8_t>& out) override {
        if (object == 0 || object > bytes.size()) return -2;
        out.assign(bytes[object - 1].begin(), bytes[object - 1].end());
        return 0;
    }
    int Thumbnail(std::uint32_t, std::vector<std::uint8_t>&) override { return -2; }
    int Delete(std::uint32_t) override { return 0; }
};
struct FakeCameras : pv::acquire::CameraService {
    explicit FakeCameras(FakeCamera* c) : camera(c) {}
    FakeCamera* camera;
    int Count() override { return 1; }
    pv::acquire::CameraDevice* Device(int index) override { return index == 0 ? camera : nullptr; }
};

void Datei(const fs::path& p, const std::string& inhalt) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << inhalt;
}

std::string Inhalt(const fs::path& p) {
    const std::vector<UInt8> b = pvtool::Lesen(p);
    return std::string(b.begin(), b.end());
}

class CameraDownload : public pvtest::Dokumenttest {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void SetUp() override {
        pvtest::Dokumenttest::SetUp();
        const char* alt = std::getenv("XDG_PICTURES_DIR");
        if (alt) altbilder_ = alt, hattebilder_ = true;
        setenv("XDG_PICTURES_DIR", (dir_ / "Pictures").c_str(), 1);
        fs::create_directories(dir_ / "Pictures");
        Parameterrec& p = *G_origingParameterPtr;
        p.Digitalcameradeleteafterdownload = 0;
        p.Digitalcameraaskiptc = 0;
        p.Digitalcameraapplyiptc = 0;
        p.Digitalcamerausescript = 0;
        p.Digitalcameraapplyrename = 0;
        p.Digitalcameraaddicon = 0;
        p.Digitalcameraaddicc = 0;
        p.Digitalcamerarotateafterdownload = 0;
        p.Digitalcameraoffset = 0;
        p.Digitalcameraphotodownloadkind = 1;
    }
    void TearDown() override {
        if (hattebilder_) setenv("XDG_PICTURES_DIR", altbilder_.c_str(), 1);
        else unsetenv("XDG_PICTURES_DIR");
        G_filearr.clear();  // the files written, which the download's end would hand on
        pvtest::Dokumenttest::TearDown();
    }
    static std::string Ordnername(int n) {
        Str255 datum, meldung;
        Prvdatestring(Prvcurrentseconds(), 0, datum);
        Stringholen(1112, meldung);
        std::string tag = datum.str();
        for (char& c : tag)
            if (c == '/' || c == ':') c = '-';
        return tag + ", " + meldung.str() + " " + std::to_string(n);
    }
    static FSSpec Spec(const fs::path& p) {
        FSSpec s{};
        pv::files::PathToSpec(p.string(), s);
        return s;
    }
    // The POSIX path of a folder FSSpec.
    static fs::path Pfad(const FSSpec& s) {
        std::string p;
        pv::files::SpecToPath(s, p);
        return p;
    }
    pvtest::TempDir dir_;
    std::string altbilder_;
    bool hattebilder_ = false;
};

// Folders 1 and 2 of today exist: the name with 3 is offered, in Pictures.
TEST_F(CameraDownload, UnusedFolderName) {
    FSSpec f{};
    ASSERT_EQ(Getunusedfoldername(f), noErr);
    EXPECT_EQ(Pfad(f).parent_path(), dir_ / "Pictures");
    EXPECT_FALSE(fs::exists(Pfad(f)));
    fs::create_directories(Pfad(f));
    fs::create_directories(Pfad(f).parent_path() / "x");
    FSSpec g{};
    ASSERT_EQ(Getunusedfoldername(g), noErr);
    EXPECT_NE(Pfad(g), Pfad(f));
    fs::create_directories(Pfad(g));
    FSSpec h{};
    ASSERT_EQ(Getunusedfoldername(h), noErr);
    EXPECT_EQ(Pfad(h).filename().string(), Ordnername(3));
    EXPECT_EQ(Pfad(f).filename().string(), Ordnername(1));
}

// The images of a card: subfolders searched, side files, hidden files and
// documents left out, sorted by path.
TEST_F(CameraDownload, ImagesOfAFolder) {
    const fs::path karte = dir_ / "card";
    Datei(karte / "DCIM/100CANON/IMG_0001.JPG", "a");
    Datei(karte / "DCIM/100CANON/IMG_0001.THM", "t");
    Datei(karte / "DCIM/100CANON/IMG_0002.CR2", "b");
    Datei(karte / "DCIM/101CANON/MVI_0003.MOV", "c");
    Datei(karte / "DCIM/.hidden/IMG_0009.JPG", "h");
    Datei(karte / ".Trashes/old.jpg", "h");
    Datei(karte / "MISC/readme.txt", "r");
    Datei(karte / "photo é long name.jpeg", "u");
    const std::vector<std::string> d = pv::effects::Downloadbilderimordner(karte.string());
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(fs::path(d[0]).filename(), "IMG_0001.JPG");
    EXPECT_EQ(fs::path(d[1]).filename(), "IMG_0002.CR2");
    EXPECT_EQ(fs::path(d[2]).filename(), "MVI_0003.MOV");
    EXPECT_EQ(fs::path(d[3]).filename(), "photo é long name.jpeg");
    EXPECT_TRUE(pv::effects::Downloadbilderimordner((dir_ / "none").string()).empty());
}

// Copies keep every byte; a name taken gets a free one; deleting removes
// only what was copied.
TEST_F(CameraDownload, CopiesAndDeletion) {
    const fs::path karte = dir_ / "card", ziel = dir_ / "target";
    std::string gross(300000, '\0');
    for (std::size_t i = 0; i < gross.size(); ++i) gross[i] = char(i * 7 + i / 255);
    Datei(karte / "A.JPG", gross);
    Datei(karte / "B.TIF", "tiff bytes");
    Datei(ziel / "B.TIF", "already here");
    const std::vector<std::string> d = pv::effects::Downloadbilderimordner(karte.string());
    ASSERT_EQ(pv::effects::Downloaddateien(d, Spec(ziel), true), 2);
    EXPECT_EQ(Inhalt(ziel / "A.JPG"), gross);
    EXPECT_EQ(Inhalt(ziel / "B.TIF"), "already here");
    EXPECT_EQ(Inhalt(ziel / "B_2.TIF"), "tiff bytes");
    EXPECT_FALSE(fs::exists(karte / "A.JPG"));
    EXPECT_FALSE(fs::exists(karte / "B.TIF"));
    // A name with characters beyond ASCII keeps them.
    const std::string umlaut = "\xC3\x96lfeld \xE2\x98\x83.JPG";
    Datei(karte / umlaut, "snow");
    ASSERT_EQ(pv::effects::Downloaddateien({(karte / umlaut).string()}, Spec(ziel), true), 1);
    EXPECT_EQ(Inhalt(ziel / umlaut), "snow");
    EXPECT_FALSE(fs::exists(karte / umlaut));
    // A source that cannot be read: nothing written, an error.
    EXPECT_LT(pv::effects::Downloaddateien({(karte / "gone.jpg").string()}, Spec(ziel), false), 0);
    EXPECT_LT(pv::effects::Downloaddateien(d, Spec(dir_ / "no folder"), false), 0);
    // A full disk: an error is the answer, and the
    // source stays.
    Datei(karte / "C.JPG", gross);
    pv::files::InjectWriteFailureAfter(1000);
    const SInt32 voll = pv::effects::Downloaddateien({(karte / "C.JPG").string()}, Spec(ziel), true);
    pv::files::ClearWriteFailureInjection();
    EXPECT_LT(voll, 0);
    EXPECT_TRUE(fs::exists(karte / "C.JPG"));
}

// The preferences' three kinds of file (JPEG pictures, movies, all others)
// choose what the download lists and copies, from a card and from a camera.
TEST_F(CameraDownload, ThePreferencesChooseTheKindsOfFileDownloaded) {
    const fs::path karte = dir_ / "card";
    Datei(karte / "DCIM/100/IMG_1.JPG", "jpeg");
    Datei(karte / "DCIM/100/IMG_2.jpeg", "jpeg too");
    Datei(karte / "DCIM/100/MVI_3.AVI", "movie");
    Datei(karte / "DCIM/100/MVI_4.mov", "movie too");
    Datei(karte / "DCIM/100/IMG_5.CR2", "raw");
    const FSSpec quelle = Spec(karte);
    Parameterrec& p = *G_origingParameterPtr;
    const struct {
        int jpg, avi, andere;
        std::vector<std::string> namen;
    } faelle[] = {
        {1, 0, 0, {"IMG_1.JPG", "IMG_2.jpeg"}},
        {0, 1, 0, {"MVI_3.AVI", "MVI_4.mov"}},
        {0, 0, 1, {"IMG_5.CR2"}},
        {1, 1, 1, {"IMG_1.JPG", "IMG_2.jpeg", "IMG_5.CR2", "MVI_3.AVI", "MVI_4.mov"}},
        {0, 0, 0, {"IMG_1.JPG", "IMG_2.jpeg", "IMG_5.CR2", "MVI_3.AVI", "MVI_4.mov"}},  // none chosen: all
    };
    for (const auto& f : faelle) {
        p.Digitalcameradownloadjpg = f.jpg;
        p.Digitalcameradownloadavi = f.avi;
        p.Digitalcameradownloadothers = f.andere;
        FSSpec ziel{};
        ASSERT_EQ(Getunusedfoldername(ziel), noErr);
        Downloadsomeimage(-1, ziel, true, &quelle);
        pvtest::CloseOpenedBrowsers();
        std::vector<std::string> da;
        for (const auto& e : fs::directory_iterator(Pfad(ziel))) da.push_back(e.path().filename().string());
        std::sort(da.begin(), da.end());
        EXPECT_EQ(da, f.namen) << f.jpg << f.avi << f.andere;
    }
    // A camera's files the same way.
    FakeCamera kamera;
    pv::acquire::SetCameraService(std::make_unique<FakeCameras>(&kamera));
    kamera.Add("IMG_7.JPG", "seven");
    kamera.Add("MVI_8.AVI", "eight");
    p.Digitalcameratoolboxdownload = 1;
    p.Digitalcameradownloadjpg = 0;
    p.Digitalcameradownloadavi = 1;
    p.Digitalcameradownloadothers = 0;
    FSSpec ziel{};
    ASSERT_EQ(Getunusedfoldername(ziel), noErr);
    Downloadsomeimage(0, ziel, true, nullptr);
    pv::acquire::SetCameraService(nullptr);
    pvtest::CloseOpenedBrowsers();
    EXPECT_FALSE(fs::exists(Pfad(ziel) / "IMG_7.JPG"));
    EXPECT_EQ(Inhalt(Pfad(ziel) / "MVI_8.AVI"), "eight");
    p.Digitalcameradownloadjpg = p.Digitalcameradownloadavi = p.Digitalcameradownloadothers = 1;
}

// The automatic download of a folder with kind 1: the new folder is made
// and holds the copies; an empty folder downloads nothing and makes none.
TEST_F(CameraDownload, AutomaticDownloadIntoTheNewFolder) {
    const fs::path karte = dir_ / "card";
    Datei(karte / "DCIM/100/IMG_1.JPG", "one");
    Datei(karte / "DCIM/100/IMG_2.JPG", "two");
    FSSpec ziel{};
    ASSERT_EQ(Getunusedfoldername(ziel), noErr);
    const FSSpec quelle = Spec(karte);
    Downloadsomeimage(-1, ziel, true, &quelle);
    ASSERT_TRUE(fs::is_directory(Pfad(ziel)));
    EXPECT_EQ(Inhalt(Pfad(ziel) / "IMG_1.JPG"), "one");
    EXPECT_EQ(Inhalt(Pfad(ziel) / "IMG_2.JPG"), "two");
    EXPECT_TRUE(fs::exists(karte / "DCIM/100/IMG_1.JPG"));
    // A browser window shows the new folder.
    const std::vector<pvtest::OpenedBrowser> browser = pvtest::OpenedBrowsers();
    ASSERT_EQ(browser.size(), 1u);
    EXPECT_EQ(browser[0].name, Pfad(ziel).filename().string());
    pvtest::CloseOpenedBrowsers();

    fs::create_directories(dir_ / "empty");
    FSSpec leer{};
    ASSERT_EQ(Getunusedfoldername(leer), noErr);
    const FSSpec leerquelle = Spec(dir_ / "empty");
    Downloadsomeimage(-1, leer, true, &leerquelle);
    EXPECT_FALSE(fs::exists(Pfad(leer)));
    // A camera without images: nothing happens.
    FakeCamera kamera;
    pv::acquire::SetCameraService(std::make_unique<FakeCameras>(&kamera));
    Downloadsomeimage(0, leer, true, nullptr);
    EXPECT_FALSE(fs::exists(Pfad(leer)));
    // A camera's images are downloaded by the camera access, its names made
    // safe, into the new folder; the browser shows it.
    kamera.Add("IMG_7.JPG", "seven");
    kamera.Add("../IMG_8.JPG", "eight");
    G_origingParameterPtr->Digitalcameratoolboxdownload = 1;
    Downloadsomeimage(0, leer, true, nullptr);
    pv::acquire::SetCameraService(nullptr);
    ASSERT_TRUE(fs::is_directory(Pfad(leer)));
    EXPECT_EQ(Inhalt(Pfad(leer) / "IMG_7.JPG"), "seven");
    EXPECT_EQ(Inhalt(Pfad(leer) / "_IMG_8.JPG"), "eight");
    EXPECT_EQ(pvtest::OpenedBrowsers().size(), 1u);
    pvtest::CloseOpenedBrowsers();
}

// The list of a card folder, as the dialog draws it: each row shows the
// image's preview (its EXIF thumbnail) and, under their titles, its size at
// 220 and its capture date at 480 (the date's title is there, not a kind's).
TEST_F(CameraDownload, TheListShowsPreviewSizeAndDateUnderTheirTitles) {
    if (!pvtool::Vorhanden("/usr/bin/exiftool") || !pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP();
    const fs::path karte = dir_ / "card";
    const fs::path bild = karte / "DCIM/100TEST/IMG_0001.JPG";
    fs::create_directories(bild.parent_path());
    const std::string vorschau = (dir_ / "thumb.jpg").string();
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "320x240", "xc:red", bild.string()}));
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "160x120", "xc:blue", vorschau}));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-q", "-overwrite_original", "-ThumbnailImage<=" + vorschau,
                                    "-DateTimeOriginal=2022:03:04 05:06:07", bild.string()}));
    Str255 titel;
    Stringholen(967, titel);
    EXPECT_EQ(titel.str(), "Date") << "the title over the dates";
    Stringholen(870, titel);
    EXPECT_NE(titel.str(), "Date") << "the title over the pixel sizes";
    FSSpec ziel{};
    ASSERT_EQ(Getunusedfoldername(ziel), noErr);
    const FSSpec quelle = Spec(karte);
    bool gesehen = false;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        if (gesehen) return;
        gesehen = true;
        SetPortDialogPort(d);
        DrawDialog(d);
        const Rect r = Itemrechteck(d, 3);
        const auto farbe = [&](int x, int y) {
            RGBColor c{};
            GetCPixel(SInt16(r.left + x), SInt16(r.top + y), &c);
            return std::vector<int>{c.red >> 8, c.green >> 8, c.blue >> 8};
        };
        const auto beschrieben = [&](int von, int bis) {
            for (int x = von; x < bis; ++x)
                for (int y = 2; y < 80; ++y) {
                    const std::vector<int> c = farbe(x, y);
                    if (c[0] < 128 && c[1] < 128 && c[2] < 128) return true;
                }
            return false;
        };
        const std::vector<int> mitte = farbe(52, 41);
        EXPECT_GT(mitte[2], 200) << "no preview";
        EXPECT_LT(mitte[0], 60) << "no preview";
        EXPECT_TRUE(beschrieben(100, 215)) << "no name";
        EXPECT_TRUE(beschrieben(220, 315)) << "no size";
        EXPECT_TRUE(beschrieben(480, 590)) << "no date";
    });
    pv::ui::driver::AnswerNextModal(2);
    Downloadsomeimage(-1, ziel, false, &quelle);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    EXPECT_TRUE(gesehen);
    EXPECT_FALSE(fs::exists(Pfad(ziel))) << "cancelled: nothing made";
}

// Files that do not read as images (broken, cut short) are listed without
// a preview and copied as they are; listing them raises no alert at all (a
// reader's message per file, each offering to stop a batch conversion).
TEST_F(CameraDownload, BrokenFilesAreListedWithoutAlerts) {
    const fs::path karte = dir_ / "card";
    if (!pvtool::Vorhanden("/usr/bin/convert")) GTEST_SKIP() << "no ImageMagick";
    // Three kinds of broken files: a JPEG cut short, a PNG cut short, and a
    // JPEG of nothing but its first bytes.
    fs::create_directories(karte);
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/convert", "-size", "300x200", "plasma:", (dir_ / "ganz.jpg").string()}));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/convert", "-size", "300x200", "plasma:", (dir_ / "ganz.png").string()}));
    const std::vector<UInt8> jpeg = pvtool::Lesen(dir_ / "ganz.jpg"), png = pvtool::Lesen(dir_ / "ganz.png");
    const std::string teile[3] = {std::string(jpeg.begin(), jpeg.begin() + jpeg.size() / 3),
                                  std::string(png.begin(), png.begin() + png.size() / 3), "\xFF\xD8\xFF\xE0 cut short"};
    const char* namen[3] = {"IMG_1.JPG", "IMG_2.PNG", "IMG_3.JPG"};
    for (int i = 0; i < 3; ++i) Datei(karte / namen[i], teile[i]);
    FSSpec ziel{};
    ASSERT_EQ(Getunusedfoldername(ziel), noErr);
    const FSSpec quelle = Spec(karte);
    // An alert would answer OK by itself; its line on the standard error
    // shows it was raised.
    pv::alerts::AnswerAlertsWith(1);
    testing::internal::CaptureStderr();
    int antworten = 0;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        ++antworten;
        if (antworten == 1) {
            DrawDialog(d);  // the list's rows, with their previews
            pv::ui::driver::TypeKey('a', cmdKey);
        }
    });
    pv::ui::driver::AnswerNextModal(1);
    pv::ui::driver::AnswerNextModal(1);
    Downloadsomeimage(-1, ziel, false, &quelle);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    pvtest::CloseOpenedBrowsers();
    pv::alerts::AnswerAlertsWith(0);
    const std::string fehler = testing::internal::GetCapturedStderr();
    EXPECT_EQ(fehler.find("Alert"), std::string::npos) << fehler;
    EXPECT_EQ(antworten, 2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Inhalt(Pfad(ziel) / namen[i]), teile[i]) << namen[i];
}

// The list dialog: OK needs a selected row (Command-A selects all); the
// options dialog stores the kind and the switches on OK only.
TEST_F(CameraDownload, ListAndOptionsDialogs) {
    const fs::path karte = dir_ / "card";
    Datei(karte / "IMG_1.JPG", "one");
    FSSpec ziel{};
    ASSERT_EQ(Getunusedfoldername(ziel), noErr);
    const FSSpec quelle = Spec(karte);
    // OK with nothing selected is ignored; then Command-A selects all.
    int antworten = 0;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef) {
        if (++antworten == 1) pv::ui::driver::TypeKey('a', cmdKey);
    });
    pv::ui::driver::AnswerNextModal(1);
    pv::ui::driver::AnswerNextModal(1);
    Downloadsomeimage(-1, ziel, false, &quelle);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    pvtest::CloseOpenedBrowsers();
    EXPECT_EQ(antworten, 2);
    EXPECT_EQ(Inhalt(Pfad(ziel) / "IMG_1.JPG"), "one");

    Parameterrec& p = *G_origingParameterPtr;
    p.Digitalcameraphotodownloadkind = 1;
    p.Digitalcameradeleteafterdownload = 0;
    pv::ui::driver::AnswerNextModal(14);
    pv::ui::driver::AnswerNextModal(3);
    pv::ui::driver::AnswerNextModal(2);
    EXPECT_EQ(Downloadoptionen(ziel, false), 2);
    EXPECT_EQ(p.Digitalcameraphotodownloadkind, 1);
    EXPECT_EQ(p.Digitalcameradeleteafterdownload, 0);
    pv::ui::driver::AnswerNextModal(14);
    pv::ui::driver::AnswerNextModal(3);
    pv::ui::driver::AnswerNextModal(1);
    EXPECT_EQ(Downloadoptionen(ziel, true), 1);
    EXPECT_EQ(p.Digitalcameraphotodownloadkind, 2);
    EXPECT_EQ(p.Digitalcameradeleteafterdownload, 1);
}

// The options dialog offers the files of the user's Rename and IPTC support
// folders by name: the stored pattern stays chosen, a missing template gives
// the first file, and OK stores what each popup shows; an empty folder turns
// its option off.
TEST_F(CameraDownload, OptionsOfferTheUsersPatternsAndTemplates) {
    FSSpec muster{}, vorlagen{};
    ASSERT_TRUE(Supportordnerda(kSupportUserDomain, muster, kSupportRename, false));
    ASSERT_TRUE(Supportordnerda(kSupportUserDomain, vorlagen, kSupportIPTC, false));
    const fs::path musterpfad = Pfad(muster), vorlagenpfad = Pfad(vorlagen);
    for (const char* n : {"Date first", "Number first", ".hidden"}) Datei(musterpfad / n, "pattern");
    for (const char* n : {"Holiday", "Studio"}) Datei(vorlagenpfad / n, "template");
    Parameterrec& p = *G_origingParameterPtr;
    p.Digitalcameraapplyrename = 1;
    p.Digitalcameraapplyiptc = 1;
    G_prefstrptr->str[118] = Str255("Number first");
    G_prefstrptr->str[119] = Str255("Gone");
    FSSpec ziel{};
    ASSERT_EQ(Getunusedfoldername(ziel), noErr);
    pv::ui::driver::AnswerNextModal(1);
    EXPECT_EQ(Downloadoptionen(ziel, false), 1);
    EXPECT_EQ(G_prefstrptr->str[118].str(), "Number first");
    EXPECT_EQ(G_prefstrptr->str[119].str(), "Holiday");
    EXPECT_EQ(p.Digitalcameraapplyrename, 1);
    EXPECT_EQ(p.Digitalcameraapplyiptc, 1);

    // Without templates the IPTC option goes off; the first pattern is taken.
    fs::remove_all(vorlagenpfad);
    G_prefstrptr->str[118] = Str255();
    pv::ui::driver::AnswerNextModal(1);
    EXPECT_EQ(Downloadoptionen(ziel, false), 1);
    EXPECT_EQ(G_prefstrptr->str[118].str(), "Date first");
    EXPECT_EQ(G_prefstrptr->str[119].str(), "");
    EXPECT_EQ(p.Digitalcameraapplyrename, 1);
    EXPECT_EQ(p.Digitalcameraapplyiptc, 0);
    fs::remove_all(musterpfad);
    G_prefstrptr->str[118] = Str255();
}

}  // namespace
