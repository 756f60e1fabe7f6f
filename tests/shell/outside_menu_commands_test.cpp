// The menus that reach outside the image, chosen through the menu dispatch
// on a real image document: an external editor (a small script) changes the
// image and the window takes the saved file back; environments are saved,
// listed, loaded and refused when damaged; the help items open documents and
// web pages through the desktop and switch the help tags.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvPackage.h"
#include "foundation/Aliases.h"
#include "foundation/NewImage.h"
#include "foundation/TempFiles.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Menus.h"
#include "platform/ui/detail/MenuRecords.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/ParameterrecImage.h"
#include "shell/EditorWatch.h"
#include "platform/text/TextEncoding.h"
#include "records/Globals.h"
#include "shell/MenuBar.h"
#include "shell/MenuDispatch.h"
#include "shell/MoreMenuCommands.h"
#include "support/external_tools.h"
#include "support/menu_tests.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "windows/NewImage.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr SInt32 kWidth = 5, kHeight = 3;
constexpr SInt16 kEditors = 704, kEnvironments = 202, kHelp = 172;

class OutsideMenuCommands : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::detail::ResetMenus();
        saved_ = *G_origingParameterPtr;
        G_origingParameterPtr->Showallmenuitems = 1;
        G_dialoganz = 0;
        pv::shell::detail::SetDesktopOpener([this](const std::string& program, const std::string& target) {
            opened_.push_back({program, target});
            return OSErr(noErr);
        });
        ASSERT_TRUE(Menueaufbauen(true));
        image_ = Open();
    }
    void TearDown() override {
        pv::shell::detail::SetDesktopOpener(nullptr);
        pv::shell::ResetEditorWatches();
        pvtest::Bilderschliessen();
        while (WindowRef w = FrontWindow()) DisposeWindow(w);
        if (G_folderptr && G_folderptr->Externaleditor[0]) {
            DisposeHandle(reinterpret_cast<Handle>(G_folderptr->Externaleditor[0]));
            G_folderptr->Externaleditor[0] = nullptr;
        }
        *G_origingParameterPtr = saved_;
        pvtest::Menuetestbeenden();
    }

    static Bildrec* Open() {
        return pvtest::Kleinesbildoeffnen(kWidth, kHeight, [](SInt32, SInt32, UInt8* px) {
            px[0] = 0xFF;
            px[1] = 10;
            px[2] = 200;
            px[3] = 30;
        });
    }

    static UInt8* Pixel(Bildrec* b, SInt32 x, SInt32 y) {
        return reinterpret_cast<UInt8*>(PrvGetBaseAddr(b->Bildgworld)) +
               std::size_t(y) * std::size_t(PrvGetRowBytes(b->Bildgworld)) + 4 * std::size_t(x);
    }

    void Choose(SInt16 menu, SInt16 item) { Menuebehandlung(menu, item, 0, false); }

    std::string Captured(SInt16 menu, SInt16 item) {
        ::testing::internal::CaptureStderr();
        Choose(menu, item);
        return ::testing::internal::GetCapturedStderr();
    }

    std::vector<std::string> EnvironmentItems() const {
        std::vector<std::string> items;
        MenuRef m = GetMenuHandle(kEnvironments);
        for (MenuItemIndex i = 1; m && i <= CountMenuItems(m); ++i) {
            Str255 text;
            GetMenuItemText(m, i, text);
            items.push_back(text.str());
        }
        return items;
    }
    bool Enabled(SInt16 menu, SInt16 item) const { return IsMenuItemEnabled(GetMenuHandle(menu), MenuItemIndex(item)); }

    pvtest::FileSandbox sandbox_;
    Parameterrec saved_{};
    Bildrec* image_ = nullptr;
    std::vector<std::pair<std::string, std::string>> opened_;
};

TEST_F(OutsideMenuCommands, AnExternalEditorChangesTheImageAndTheWindowTakesItBack) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is missing";
    pv::shell::detail::SetDesktopOpener(nullptr);  // the editor really runs
    // The editor: paints the top left pixel pure red and saves in place.
    const std::string editor = sandbox_.Path("work/paint-editor");
    pvtest::FileSandbox::Write(editor, "#!/bin/sh\nexec /usr/bin/convert \"$1\" -fill '#FF0000' -draw 'point 0,0' \"$1\"\n");
    ASSERT_EQ(::chmod(editor.c_str(), 0755), 0);
    FSSpec editorSpec;
    ASSERT_EQ(pv::files::PathToSpec(editor, editorSpec), noErr);
    ASSERT_EQ(Newaliasfuerfile(editorSpec, G_folderptr->Externaleditor[0]), noErr);
    ASSERT_EQ(SetMenuItemRefCon(G_externalhdl, 1, 0), noErr);

    Choose(kEditors, 1);
    const UInt32 watched = pv::shell::WatchedDate(image_);
    ASSERT_NE(watched, 0u) << "nothing handed to the editor";

    // The loop's idle chain looks at the file until the editor has saved it.
    bool reloaded = false;
    for (auto end = std::chrono::steady_clock::now() + 15s; !reloaded && std::chrono::steady_clock::now() < end;) {
        Checkforupdates();
        reloaded = pv::shell::WatchedDate(image_) == 0;
        if (!reloaded) std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(reloaded);
    ASSERT_NE(image_->Bildgworld, nullptr);
    EXPECT_EQ(image_->Bildbreite, kWidth);
    EXPECT_EQ(image_->Bildhoehe, kHeight);
    pv::bridges::GWorldLock lock(image_->Bildgworld);
    const UInt8* changed = Pixel(image_, 0, 0);
    EXPECT_EQ((std::vector<int>{changed[1], changed[2], changed[3]}), (std::vector<int>{255, 0, 0}));
    const UInt8* kept = Pixel(image_, 1, 0);
    EXPECT_EQ((std::vector<int>{kept[1], kept[2], kept[3]}), (std::vector<int>{10, 200, 30}));
}

TEST_F(OutsideMenuCommands, WithoutAChosenEditorTheDesktopOpensTheHandedOverFile) {
    ASSERT_EQ(SetMenuItemRefCon(G_externalhdl, 1, 3), noErr);  // no editor in slot 3
    Choose(kEditors, 1);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].first, "");  // the desktop's default program
    EXPECT_EQ(fs::path(opened_[0].second).extension(), ".tif");
    EXPECT_TRUE(fs::exists(opened_[0].second));
    EXPECT_NE(pv::shell::WatchedDate(image_), 0u);
}

// The file handed to the editor is named after the image's whole name, in
// any script, and the watch follows it under that name.
TEST_F(OutsideMenuCommands, TheHandedOverFileCarriesTheImagesWholeName) {
    const std::string hafen = "\xE6\xB8\xAF\xE3\x81\xAE\xE5\xA4\x9C";
    const std::u16string u = pv::text::Utf8ToUtf16(hafen + ".png");
    image_->Dateispec.name = Str63("___#2A.png");
    image_->Unicodename.length = UInt16(u.size());
    std::copy(u.begin(), u.end(), reinterpret_cast<char16_t*>(image_->Unicodename.unicode));
    image_->Unicodenamevorhanden = 1;
    ASSERT_EQ(SetMenuItemRefCon(G_externalhdl, 1, 3), noErr);  // no editor in slot 3: the desktop's program
    Choose(kEditors, 1);
    ASSERT_EQ(opened_.size(), 1u);
    const fs::path datei(opened_[0].second);
    EXPECT_EQ(datei.extension(), ".tif");
    EXPECT_EQ(datei.filename().string().rfind(hafen + " ", 0), 0u) << datei;
    EXPECT_TRUE(fs::exists(datei));
    EXPECT_NE(pv::shell::WatchedDate(image_), 0u);
    fs::remove(datei);
}

TEST_F(OutsideMenuCommands, EnvironmentsAreSavedListedLoadedAndDeleted) {
    // Fresh: only the three fixed items, the last two disabled.
    EXPECT_EQ(EnvironmentItems().size(), 3u);
    EXPECT_FALSE(Enabled(kEnvironments, 2));
    EXPECT_FALSE(Enabled(kEnvironments, 3));

    G_origingParameterPtr->Displayshowtooltips = 7;
    ASSERT_TRUE(pv::shell::SaveEnvironment(Str255("Studio")));
    G_origingParameterPtr->Displayshowtooltips = 0;
    ASSERT_TRUE(pv::shell::SaveEnvironment(Str255("Field")));
    const std::string folder = sandbox_.Support() + "/Environment";
    ASSERT_EQ(fs::file_size(folder + "/Studio"), std::uintmax_t(pv::shell::kEnvironmentHeaderSize + kParameterrecImageSize));
    // Listed above a separator, the active one checked with save and delete on.
    std::vector<std::string> items = EnvironmentItems();
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[2], "-");
    EXPECT_TRUE(Enabled(kEnvironments, 5));
    EXPECT_TRUE(Enabled(kEnvironments, 6));

    // Loading by choosing the item replaces the settings and names itself.
    const auto studio = std::find(items.begin(), items.end(), "Studio") - items.begin();
    Choose(kEnvironments, SInt16(studio + 1));
    EXPECT_EQ(G_origingParameterPtr->Displayshowtooltips, 7);
    EXPECT_EQ(Str255(G_origingParameterPtr->Editactiveenvironment), Str255("Studio"));
    const std::vector<UInt8> file = pvtool::Lesen(folder + "/Studio");
    EXPECT_EQ(pv::prefs::WriteParameterrecImage(*G_origingParameterPtr),
              std::vector<UInt8>(file.begin() + pv::shell::kEnvironmentHeaderSize, file.end()));

    // Delete removes the active one.
    Choose(kEnvironments, SInt16(EnvironmentItems().size()));
    EXPECT_FALSE(fs::exists(folder + "/Studio"));
    EXPECT_TRUE(Str255(G_origingParameterPtr->Editactiveenvironment).empty());
    EXPECT_EQ(EnvironmentItems().size(), 5u);
}

TEST_F(OutsideMenuCommands, DamagedEnvironmentFilesChangeNoSetting) {
    const std::string folder = sandbox_.Support() + "/Environment";
    ASSERT_TRUE(pv::shell::SaveEnvironment(Str255("Good")));
    const std::vector<UInt8> good = pvtool::Lesen(folder + "/Good");
    struct Case {
        const char* name;
        std::vector<UInt8> bytes;
        bool listed;
    };
    std::vector<UInt8> shortFile(good.begin(), good.end() - 1);
    std::vector<UInt8> longFile = good;
    longFile.push_back(0);
    std::vector<UInt8> wrongLength = good;
    wrongLength[10] = 0xFF;  // claims a longer record
    const Case cases[] = {
        {"short", shortFile, true},
        {"trailing", longFile, true},
        {"length", wrongLength, true},
        {"untagged", std::vector<UInt8>(good.begin() + 1, good.end()), false},
        {"tiny", {4, 'i', '3'}, false},
    };
    for (const Case& c : cases) pvtool::Schreiben(folder + "/" + c.name, c.bytes);
    Updateenvironmentmenu();
    const std::vector<std::string> items = EnvironmentItems();
    for (const Case& c : cases)
        EXPECT_EQ(std::find(items.begin(), items.end(), c.name) != items.end(), c.listed) << c.name;

    G_origingParameterPtr->Displayshowtooltips = 3;
    const Parameterrec before = *G_origingParameterPtr;
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(pv::shell::LoadEnvironment(Str255(c.name))) << c.name;
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(pv::prefs::WriteParameterrecImage(*G_origingParameterPtr), pv::prefs::WriteParameterrecImage(before))
            << c.name;
        // A tagged but damaged file is reported; one without the tag is no
        // environment and is ignored silently.
        EXPECT_EQ(err.find("was not loaded") != std::string::npos, c.listed) << c.name << err;
    }
}

TEST_F(OutsideMenuCommands, HelpOpensDocumentsAndPagesAndSwitchesTheTooltips) {
    // The help documents come with the program: the first help command
    // writes them into the user's Documentation folder and opens one there,
    // also without the package's folders.
    const std::string docs = sandbox_.Support() + "/Documentation";
    Choose(kHelp, 1);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].second, docs + "/Manual.html");
    for (const char* name : {"Manual.html", "Workshops.html", "Shortcuts.html", "Troubleshooting.html"}) {
        const std::string page = pvtest::FileSandbox::Read(docs + "/" + name);
        EXPECT_NE(page.find("<html"), std::string::npos) << name;
        EXPECT_EQ(page.find('\r'), std::string::npos) << name << ": Unix line ends";
    }
    EXPECT_NE(pvtest::FileSandbox::Read(docs + "/Troubleshooting.html").find("-43"), std::string::npos);
    // A page the user wrote stays his; one of the program's that changed is
    // written anew.
    pvtest::FileSandbox::Write(docs + "/Shortcuts.html", "<p>my own shortcuts</p>");
    pvtest::FileSandbox::Write(docs + "/Troubleshooting.html",
                               "<!-- Pixvane help document: the program writes it anew when its own text changes. -->old");
    Choose(kHelp, 5);
    ASSERT_EQ(opened_.size(), 2u);
    EXPECT_EQ(opened_[1].second, docs + "/Shortcuts.html");
    EXPECT_EQ(pvtest::FileSandbox::Read(docs + "/Shortcuts.html"), "<p>my own shortcuts</p>");
    Choose(kHelp, 6);
    ASSERT_EQ(opened_.size(), 3u);
    EXPECT_NE(pvtest::FileSandbox::Read(docs + "/Troubleshooting.html").find("<html"), std::string::npos);
    // Deleted pages come back.
    std::filesystem::remove_all(docs);
    opened_.clear();
    Choose(kHelp, 2);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].second, docs + "/Workshops.html");
    opened_.erase(opened_.begin());
    // Web pages go to the browser.
    Choose(kHelp, 9);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].second.rfind("https://", 0), 0u);
    // Items without an action do nothing; 14 twice restores the setting.
    for (SInt32 nothing : {0, 8, 11, 13, 15, 17, 99}) Helpmenueauswerten(nothing);
    EXPECT_EQ(opened_.size(), 1u);
    G_origingParameterPtr->Displayshowtooltips = 5;
    Choose(kHelp, 14);
    EXPECT_EQ(G_origingParameterPtr->Displayshowtooltips, 0);
    Choose(kHelp, 14);
    EXPECT_EQ(G_origingParameterPtr->Displayshowtooltips, 1);
    // The system Help menu's items are numbered four further on.
    Choose(-16490, 18);
    EXPECT_EQ(G_origingParameterPtr->Displayshowtooltips, 0);
}

}  // namespace
