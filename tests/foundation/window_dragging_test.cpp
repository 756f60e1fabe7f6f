// The title-bar path menu and window dragging, and the pattern palette with
// its tear-off pop-up.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/PatternPalette.h"
#include "foundation/UpperServices.h"
#include "foundation/WindowDragging.h"
#include "foundation/window_kinds_support.h"
#include "platform/corefoundation/CFString.h"
#include "platform/files/Files.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Events.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Menus.h"

namespace {

std::vector<WindowRef>& Activated() {
    static std::vector<WindowRef> v;
    return v;
}

class TitleBar : public testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        saved_ = pv::services::Shell();
        Activated().clear();
        pv::services::Shell().Fensteraktivieren = [](WindowRef w) { Activated().push_back(w); };
        pv::services::Shell().Fensterdeaktivieren = [](WindowRef) {};
    }
    void TearDown() override {
        pv::services::Shell() = saved_;
        pv::ui::driver::Reset();
    }
    // The middle of the title above the window's content, global.
    static Point TitlePoint(WindowRef w) {
        Rect r{};
        GetWindowBounds(w, kWindowContentRgn, &r);
        return Point{SInt16(r.top - 10), SInt16((r.left + r.right) / 2)};
    }
    pvtest::WindowKinds kinds_;

private:
    pv::services::ShellServices saved_;
};

TEST_F(TitleBar, CommandClickOnAnUntitledImageActsAsAPlainClick) {
    WindowRef image = pvtest::WindowKinds::Window(kDocumentWindowClass, {100, 60, 300, 400});
    Bildrec* bild = kinds_.Image(image);
    bild->Dateivorhanden = false;
    SetWTitle(image, Str255("Untitled-1"));
    WindowRef other = pvtest::WindowKinds::Window(kDocumentWindowClass, {120, 450, 300, 700});
    SelectWindow(other);
    ASSERT_EQ(FrontWindow(), other);

    EXPECT_FALSE(Pfadmenueausfuehren(image, TitlePoint(image)));
    Fensterdraggen(image, TitlePoint(image), true);
    EXPECT_EQ(GetMenuHandle(300), nullptr);
    // The command key held, the window was not highlighted: by the rules of
    // a path click only a palette comes forward, nothing is activated.
    EXPECT_TRUE(Activated().empty());
    // The same click without the command key activates the image.
    SelectWindow(other);
    Fensterdraggen(image, TitlePoint(image), false);
    ASSERT_EQ(Activated().size(), 1u);
    EXPECT_EQ(Activated()[0], image);
}

TEST_F(TitleBar, PathMenuOfAFileShowsAndGoesAway) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("pv-pathmenu-" + std::to_string(getpid()));
    fs::path deep = root;
    // Deeper than any fixed table of folders.
    for (int i = 0; i < 120; ++i) deep /= "d" + std::to_string(i);
    fs::create_directories(deep);
    SInt32 dirID = 0;
    ASSERT_EQ(pv::files::PathToDirID(deep.string(), dirID), noErr);

    const auto items = pv::pathmenu::PathItems(Str255("photo.jpg"), kPVVolumeRefNum, dirID, Str255("Desktop"));
    ASSERT_GT(items.size(), 121u);
    EXPECT_EQ(items[0].name, "photo.jpg");
    for (int i = 0; i < 120; ++i) EXPECT_EQ(items[std::size_t(1 + i)].name.str(), "d" + std::to_string(119 - i));
    EXPECT_EQ(items.back().dirID, fsRtDirID);
    EXPECT_EQ(pv::pathmenu::PathItems(Str255(), kPVVolumeRefNum, dirID, Str255("Desktop")).size(), items.size() - 1);

    // A titled image: the click on its title shows the menu (nothing is
    // chosen headless) and the menu is removed again.
    WindowRef image = pvtest::WindowKinds::Window(kDocumentWindowClass, {100, 60, 300, 400});
    Bildrec* bild = kinds_.Image(image);
    bild->Dateivorhanden = true;
    ASSERT_EQ(FSMakeFSSpec(kPVVolumeRefNum, dirID, Str255("photo.jpg"), &bild->Dateispec), fnfErr);
    SetWTitle(image, Str255("photo.jpg"));
    EXPECT_TRUE(Pfadmenueausfuehren(image, TitlePoint(image)));
    EXPECT_EQ(GetMenuHandle(300), nullptr);
    // Beside the title text the click is a plain one.
    Point beside = TitlePoint(image);
    beside.h = SInt16(beside.h + 150);
    EXPECT_FALSE(Pfadmenueausfuehren(image, beside));
    fs::remove_all(root);
}

// Names an FSSpec cannot hold (other scripts, more than 63 bytes) are shown
// whole in the menu, not as their stand-in names.
TEST_F(TitleBar, PathMenuShowsWholeNamesOfAnyScriptAndLength) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("pv-pathmenu-long-" + std::to_string(getpid()));
    const std::string japanese = "\xE5\x86\x99\xE7\x9C\x9F\xE3\x81\xAE\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80";
    const std::string longName = "Ein sehr langer Ordnername, der mehr als dreiundsechzig Bytes lang ist";
    const std::string fileName = "\xC3\x9C" "bersicht \xE2\x80\x94 " + japanese + " a picture whose name no FSSpec holds.jpg";
    const fs::path folder = root / japanese / longName;
    fs::create_directories(folder);
    { std::FILE* f = std::fopen((folder / fileName).c_str(), "wb"); ASSERT_NE(f, nullptr); std::fclose(f); }
    FSSpec spec{};
    ASSERT_EQ(pv::files::PathToSpec((folder / fileName).string(), spec), noErr);
    ASSERT_NE(spec.name.str(), fileName);

    const std::vector<std::u16string> whole{pv::text::Utf8ToUtf16(fileName), pv::text::Utf8ToUtf16(longName),
                                            pv::text::Utf8ToUtf16(japanese)};
    const auto items = pv::pathmenu::PathItems(Str255(spec.name), spec.vRefNum, spec.parID, Str255("Desktop"));
    ASSERT_GT(items.size(), 3u);
    for (std::size_t i = 0; i < whole.size(); ++i) EXPECT_TRUE(items[i].shown == whole[i]) << i;
    // The Mac names stay what the catalogue gives: a new browser is opened
    // by the folder's id and that name.
    EXPECT_EQ(items[1].name.str().size() <= 63, true);

    // The menu that pops up shows them so.
    WindowRef image = pvtest::WindowKinds::Window(kDocumentWindowClass, {100, 60, 300, 400});
    Bildrec* bild = kinds_.Image(image);
    bild->Dateivorhanden = true;
    bild->Dateispec = spec;
    SetWTitle(image, Str255("picture"));
    std::vector<std::u16string> shown;
    pv::ui::driver::SetMenuTrackingObserver([&shown] {
        MenuRef menu = GetMenuHandle(300);
        if (!menu || !shown.empty()) return;
        for (MenuItemIndex i = 1; i <= CountMenuItems(menu); ++i) {
            CFStringRef text = nullptr;
            if (CopyMenuItemTextAsCFString(menu, i, &text) != noErr || !text) continue;
            std::u16string u(std::size_t(CFStringGetLength(text)), u' ');
            CFStringGetCharacters(text, CFRange{0, CFStringGetLength(text)}, reinterpret_cast<UniChar*>(u.data()));
            CFRelease(text);
            shown.push_back(u);
        }
    });
    EXPECT_TRUE(Pfadmenueausfuehren(image, TitlePoint(image)));
    pv::ui::driver::SetMenuTrackingObserver(nullptr);
    ASSERT_EQ(shown.size(), items.size());
    for (std::size_t i = 0; i < whole.size(); ++i) EXPECT_TRUE(shown[i] == whole[i]) << i;
    fs::remove_all(root);
}

TEST_F(TitleBar, PatternPaletteClicksAndTearOffs) {
    WindowRef image = pvtest::WindowKinds::Window(kDocumentWindowClass, {100, 60, 400, 500});
    Bildrec* bild = kinds_.Image(image);
    bild->Musterindex = 5;
    EXPECT_FALSE(Klickinmusterfenster(bild, Point{5, 85})) << "no palette window";

    // Tearing the pop-up off leaves the palette window where it is let go.
    SetPortWindowPort(image);
    const Rect knopf{10, 10, 30, 30};
    Rect content{};
    GetWindowBounds(image, kWindowContentRgn, &content);
    const Point knopfmitte{SInt16(content.top + 20), SInt16(content.left + 20)};
    for (const Point los : {Point{600, 300}, Point{650, 200}}) {
        pv::ui::driver::DragPath({knopfmitte, Point{SInt16(content.top + 200), SInt16(content.left + 300)}, los});
        EventRecord e{};
        ASSERT_TRUE(WaitNextEvent(mDownMask, &e, 0, nullptr));
        SInt16 muster = bild->Musterindex;
        EXPECT_FALSE(Musterpopupauswahl(bild, 10, 30, muster, knopf));
        EXPECT_EQ(muster, 5);
        ASSERT_NE(bild->Musterauswahlfenster, nullptr);
        Rect palette{};
        GetWindowBounds(bild->Musterauswahlfenster, kWindowContentRgn, &palette);
        EXPECT_EQ(palette.top, los.v);
        EXPECT_EQ(palette.left, los.h);
        EXPECT_EQ(palette.right - palette.left, kMusterpalettebreite);
    }
    const WindowRef fenster = bild->Musterauswahlfenster;

    // Releasing over the button keeps the pattern.
    pv::ui::driver::Click(knopfmitte);
    EventRecord e{};
    ASSERT_TRUE(WaitNextEvent(mDownMask, &e, 0, nullptr));
    SInt16 muster = 5;
    EXPECT_FALSE(Musterpopupauswahl(bild, 10, 30, muster, knopf));
    EXPECT_EQ(bild->Musterauswahlfenster, fenster) << "the one palette window";
    // So does a drag into the pop-up's cells that ends back on the button.
    FlushEvents(everyEvent, 0);  // the click's release
    const Point zelle{SInt16(content.top + 45), SInt16(content.left + 70)};
    pv::ui::driver::DragPath({knopfmitte, zelle, zelle, knopfmitte, knopfmitte});
    ASSERT_TRUE(WaitNextEvent(mDownMask, &e, 0, nullptr));
    muster = 5;
    EXPECT_FALSE(Musterpopupauswahl(bild, 10, 30, muster, knopf));
    EXPECT_EQ(muster, 5);

    // Clicks in the palette window: the chosen cell changes nothing, another
    // cell (row 2, column 4: pattern 23) is chosen.
    EXPECT_FALSE(Klickinmusterfenster(bild, Point{5, 85}));
    EXPECT_TRUE(Klickinmusterfenster(bild, Point{25, 70}));
    EXPECT_EQ(bild->Musterindex, 23);
}

}  // namespace
