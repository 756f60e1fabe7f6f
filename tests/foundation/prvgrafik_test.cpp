// The port, window and drawing accessors: nesting of the palette hiding,
// clipboard lengths and reading with the picture fallback, rounding, the
// owner name, colour icons and decoration images from the resources folder.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bridges/PrvPackage.h"
#include "foundation/Prvgrafik.h"
#include "platform/graphics/image_test_support.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Scrap.h"
#include "platform/ui/Screen.h"
#include "records/Globals.h"

namespace {

class Prvgrafik : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::SetSleepDisabled(true);
        pv::ui::detail::ResetScrap();
        pv::foundation::detail::ResetGrafik();
    }
    void TearDown() override {
        pv::foundation::detail::ResetGrafik();
        pv::ui::detail::ResetScrap();
        pv::ui::driver::Reset();
    }
    static WindowRef Make(WindowClass cls, Rect content, bool show = true) {
        WindowRef w = nullptr;
        EXPECT_EQ(CreateNewWindow(cls, cls == kDocumentWindowClass ? kWindowStandardDocumentAttributes
                                                                   : kWindowStandardFloatingAttributes,
                                  &content, &w),
                  noErr);
        if (show) ShowWindow(w);
        return w;
    }
    static void Put(OSType flavour, const std::string& data) {
        ScrapRef scrap = nullptr;
        ASSERT_EQ(GetCurrentScrap(&scrap), noErr);
        ASSERT_EQ(PutScrapFlavor(scrap, flavour, kScrapFlavorMaskNone, Size(data.size()), data.data()), noErr);
    }
};

}  // namespace

TEST_F(Prvgrafik, NestedPaletteHidingHidesOnceAndShowsOnce) {
    Make(kDocumentWindowClass, {60, 20, 300, 400});
    WindowRef tools = Make(kFloatingWindowClass, {60, 420, 200, 500});
    WindowRef info = Make(kUtilityWindowClass, {220, 420, 300, 500});
    WindowRef closed = Make(kFloatingWindowClass, {320, 420, 400, 500}, false);

    Prvhidefloatingwindows();
    EXPECT_EQ(G_toolwindowcounter, 1);
    EXPECT_FALSE(IsWindowVisible(tools));
    EXPECT_FALSE(IsWindowVisible(info));
    Prvhidefloatingwindows();
    EXPECT_EQ(G_toolwindowcounter, 2);
    Prvshowfloatingwindows();
    EXPECT_EQ(G_toolwindowcounter, 1);
    EXPECT_FALSE(IsWindowVisible(tools));
    Prvshowfloatingwindows();
    EXPECT_EQ(G_toolwindowcounter, 0);
    EXPECT_TRUE(IsWindowVisible(tools));
    EXPECT_TRUE(IsWindowVisible(info));
    EXPECT_FALSE(IsWindowVisible(closed));  // it was not hidden by the pair

    // A palette closed while hidden is not shown again (and not touched).
    Prvhidefloatingwindows();
    DisposeWindow(info);
    Prvshowfloatingwindows();
    EXPECT_TRUE(IsWindowVisible(tools));

    // An unpaired show drives the counter below 0 and shows nothing; the next
    // hide only brings it back to 0 and hides nothing.
    HideWindow(tools);
    Prvshowfloatingwindows();
    EXPECT_EQ(G_toolwindowcounter, -1);
    EXPECT_FALSE(IsWindowVisible(tools));
    ShowWindow(tools);
    Prvhidefloatingwindows();
    EXPECT_EQ(G_toolwindowcounter, 0);
    EXPECT_TRUE(IsWindowVisible(tools));
}

TEST_F(Prvgrafik, ScrapLengthsWithThePictureFallback) {
    struct Case {
        const char* what;
        std::vector<std::pair<OSType, std::string>> contents;
        OSType asked;
        SInt32 expected;
    };
    const Case cases[] = {
        {"empty clipboard", {}, FourCC("PICT"), -102},
        {"a picture", {{FourCC("PICT"), "picture"}}, FourCC("PICT"), 7},
        {"only a PDF, picture asked", {{FourCC("PDF "), "%PDF-1.4 x"}}, FourCC("PICT"), 10},
        {"only a TIFF, picture asked", {{FourCC("TIFF"), "II*!"}}, FourCC("PICT"), 4},
        {"TIFF before PDF", {{FourCC("PDF "), "pdf"}, {FourCC("TIFF"), "tiff!"}}, FourCC("PICT"), 5},
        {"only a picture, TIFF asked", {{FourCC("PICT"), "picture"}}, FourCC("TIFF"), -102},
        {"only a PDF, text asked", {{FourCC("PDF "), "pdf"}}, FourCC("TEXT"), -102},
        {"empty text", {{FourCC("TEXT"), ""}}, FourCC("TEXT"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prvzeroscrap();
        for (const auto& [flavour, data] : c.contents) Put(flavour, data);
        EXPECT_EQ(Prvgetscraplength(c.asked), c.expected);
    }
    EXPECT_EQ(Prvgetscrapcount(), 0);
}

TEST_F(Prvgrafik, ScrapReading) {
    Handle h = NewHandle(3);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Prvputscrap(5, FourCC("TEXT"), "hello"), noErr);
    EXPECT_EQ(Prvgetscrap(&h, FourCC("TEXT")), 5);
    ASSERT_EQ(GetHandleSize(h), 5);
    EXPECT_EQ(std::string(*h, 5), "hello");

    // 'poly' is refused without looking at the clipboard, even when it is there.
    Put(FourCC("poly"), "polygon");
    EXPECT_EQ(Prvgetscrap(&h, FourCC("poly")), -102);
    EXPECT_EQ(GetHandleSize(h), 5);
    EXPECT_EQ(Prvgetscrap(&h, FourCC("styl")), -102);
    // A picture asked for with only a TIFF image there: the TIFF would need a
    // graphics importer, which this system lacks, so no picture comes back.
    Prvzeroscrap();
    Put(FourCC("TIFF"), "II*! tiff data");
    EXPECT_EQ(Prvgetscrap(&h, FourCC("PICT")), -102);
    // An empty flavour reads as missing.
    Prvzeroscrap();
    Put(FourCC("TEXT"), "");
    EXPECT_EQ(Prvgetscrap(&h, FourCC("TEXT")), -102);
    EXPECT_EQ(Prvgetscrap(nullptr, FourCC("TEXT")), -102);
    DisposeHandle(h);
}

TEST_F(Prvgrafik, NumbersAndWords) {
    struct Round {
        double value;
        SInt32 expected;
    };
    const Round rounds[] = {{2.5, 3},   {-2.5, -3},          {2.49, 2},        {0.0, 0},
                            {-0.5, -1}, {0.49999, 0},        {-1.5, -2},       {1e12, INT_MAX},
                            {-1e12, INT_MIN}, {2147483646.6, 2147483647}};
    for (const Round& r : rounds) EXPECT_EQ(Prvroundtol(r.value), r.expected) << r.value;
    EXPECT_EQ(Prvloword(SInt32(0x1234ABCD)), 0xABCD);
    EXPECT_EQ(Prvhiword(SInt32(0x1234ABCD)), 0x1234);
    EXPECT_EQ(Prvhiword(SInt32(0xFFFE0001)), -2);
    EXPECT_EQ(Prvloword(-1), 0xFFFF);

    const UInt8 before = pv::foundation::detail::HiliteModeByte();
    Hiliteaktivieren();
    EXPECT_EQ(pv::foundation::detail::HiliteModeByte(), UInt8(before ^ 0x80));
    Hiliteaktivieren();
    EXPECT_EQ(pv::foundation::detail::HiliteModeByte(), before);
}

TEST_F(Prvgrafik, WindowRectangles) {
    Rect r{1, 2, 3, 4};
    Prvgetwindowrect(nullptr, &r);
    EXPECT_TRUE(r.top == 0 && r.left == 0 && r.bottom == 0 && r.right == 0);
    SInt32 w = 9, h = 9;
    Prvgetwindowwidthheight(nullptr, &w, &h);
    EXPECT_EQ(w, 0);
    Prvinvalfenster(nullptr);  // ignored

    WindowRef window = Make(kDocumentWindowClass, {100, 50, 340, 370});
    Prvgetwindowrect(window, &r);
    EXPECT_EQ(r.bottom, 240);
    EXPECT_EQ(r.right, 320);
    Prvgetwindowwidthheight(window, &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    Prvsetportvonwindow(window);
    SetOrigin(10, 20);
    Point topLeft;
    Prvgetwindowtopleft(window, &topLeft);
    EXPECT_EQ(topLeft.h, 10);
    EXPECT_EQ(topLeft.v, 20);
    SetOrigin(0, 0);
    EXPECT_EQ(Prvgetwindowport(window), GetWindowPort(window));
    EXPECT_EQ(Prvwindowhilited(window), IsWindowHilited(window));

    RgnHandle vis = nullptr;
    Prvgetwindowvisrgn(window, &vis);
    ASSERT_NE(vis, nullptr);
    Prvgetrgnbox(vis, &r);
    EXPECT_EQ(r.right, 320);
    DisposeRgn(vis);

    // Whole-window invalidation reaches the update region.
    EventRecord e;
    while (GetNextEvent(everyEvent, &e)) {
        if (e.what == updateEvt) {
            BeginUpdate(reinterpret_cast<WindowRef>(e.message));
            EndUpdate(reinterpret_cast<WindowRef>(e.message));
        }
    }
    Prvinvalfenster(window);
    ASSERT_TRUE(GetNextEvent(updateMask, &e));
    EXPECT_EQ(reinterpret_cast<WindowRef>(e.message), window);
    Prvvalidwindowrect(window, Rect{0, 0, 240, 320});
    EXPECT_FALSE(EventAvail(updateMask, &e));

    Rect cr{1, 1, 1, 1};
    Prvgetcontrolrect(nullptr, &cr);
    EXPECT_TRUE(cr.top == 0 && cr.right == 0);
    EXPECT_FALSE(Prvgetcontrolvis(nullptr));
    Prvgetlistviewrect(nullptr, &cr);
    EXPECT_EQ(cr.bottom, 0);
}

TEST_F(Prvgrafik, OwnerName) {
    Str255 name("stale");
    Prvcurrentuserauslesen(name);
    EXPECT_TRUE(name.empty());  // the application's file has no owner name
    // A length byte beyond the resource's end is cut at the data.
    pvgraf::ScopedResourceFile file({{FourCC("STR "), {{-16096, "", 0, {3, 'A', 'd', 'a'}}}}});
    Prvcurrentuserauslesen(name);
    EXPECT_EQ(name, "Ada");
}

TEST_F(Prvgrafik, OwnerNameCutAtTheResourceEnd) {
    pvgraf::ScopedResourceFile file({{FourCC("STR "), {{-16096, "", 0, {200, 'B', 'o'}}}}});
    Str255 name;
    Prvcurrentuserauslesen(name);
    EXPECT_EQ(name, "Bo");
}

TEST_F(Prvgrafik, ColourIconsAndPatterns) {
    pvgraf::ScopedWorld port(20, 20, 0x00FF00);
    Prvplotcicn(555, Rect{2, 2, 18, 18});  // the toggle pointing down
    EXPECT_EQ(port.rgb(10, 8), 0x8C8C8Cu);
    EXPECT_EQ(port.rgb(2, 2), 0x00FF00u);
    Prvplotcicn(31000, Rect{0, 0, 20, 20});
    EXPECT_EQ(port.rgb(0, 19), 0x00FF00u);

    Pattern gray, black, pen;
    Prvgetgray(&gray);
    Prvgetblack(&black);
    Prvsetpatgray();
    PenState state;
    GetPenState(&state);
    EXPECT_EQ(std::memcmp(state.pnPat.pat, gray.pat, 8), 0);
    Prvsetpatblack();
    GetPenState(&state);
    EXPECT_EQ(std::memcmp(state.pnPat.pat, black.pat, 8), 0);
    Prvsetpatltgray();
    GetPenState(&state);
    GetQDGlobalsLightGray(&pen);
    EXPECT_EQ(std::memcmp(state.pnPat.pat, pen.pat, 8), 0);
    TextFace(bold | italic);
    TextSize(14);
    TextFont(kFontIDTimes);
    EXPECT_EQ(Prvgetportface(port.get()), bold | italic);
    EXPECT_EQ(Prvgetporttxsize(port.get()), 14);
    EXPECT_EQ(Prvgetporttxfont(port.get()), kFontIDTimes);
}

TEST_F(Prvgrafik, CopiesBetweenWorldsAndWindows) {
    pvgraf::ScopedWorld source(10, 10, 0xFF0000);
    pvgraf::ScopedWorld dest(10, 10, 0x0000FF);
    Prvcopybitsgworldtogworld(source.get(), dest.get(), Rect{0, 0, 5, 5}, Rect{0, 0, 10, 10}, srcCopy, nullptr);
    EXPECT_EQ(dest.rgb(9, 9), 0xFF0000u);
    Prvcopybitsgworldtogworld(nullptr, dest.get(), Rect{0, 0, 5, 5}, Rect{0, 0, 10, 10}, srcCopy, nullptr);

    WindowRef window = Make(kDocumentWindowClass, {100, 100, 200, 200});
    Prvcopybitsgworldtowindowptr(source.get(), window, Rect{0, 0, 10, 10}, Rect{0, 0, 10, 10}, srcCopy, nullptr);
    EXPECT_EQ(pvgraf::RGBOf(pvgraf::PortPixel(GetWindowPort(window), 5, 5)), 0xFF0000u);
    // Through a mask: the mask's black pixels let the source through.
    pvgraf::ScopedWorld mask(10, 10, 0xFFFFFF);
    SetGWorld(mask.get(), nullptr);
    const Rect left{0, 0, 10, 5};
    PaintRect(&left);
    pvgraf::ScopedWorld green(10, 10, 0x00FF00);
    Prvcopymaskgworldtowindowptr(green.get(), mask.get(), window, Rect{0, 0, 10, 10}, Rect{0, 0, 10, 10}, srcCopy,
                                 nullptr);
    EXPECT_EQ(pvgraf::RGBOf(pvgraf::PortPixel(GetWindowPort(window), 2, 5)), 0x00FF00u);
    EXPECT_EQ(pvgraf::RGBOf(pvgraf::PortPixel(GetWindowPort(window), 7, 5)), 0xFF0000u);
}

TEST_F(Prvgrafik, DecorationImagesFromTheResourcesFolder) {
    // A package beside a stand-in executable: <pkg>/MacOS/pixvane and
    // <pkg>/Resources/1631.png.
    pvgraf::TempFolder folder;
    std::filesystem::create_directories(folder.Path("pkg/MacOS"));
    pvgraf::WriteBytes(folder.Path("pkg/MacOS/pixvane"), {0});
    WindowRef window = Make(kDocumentWindowClass, {100, 100, 200, 200});
    pv::bridges::SetApplicationExecutablePathForTesting(folder.Path("pkg/MacOS/pixvane"));
    EXPECT_NE(Shadowimageinrectausgeben(1631, window, Rect{0, 0, 40, 40}, nullptr), noErr);  // no Resources folder

    std::filesystem::create_directories(folder.Path("pkg/Resources"));
    std::filesystem::copy_file(pvgraf::FixturePath("quadrants.png"), folder.Path("pkg/Resources/1631.png"));
    EXPECT_EQ(Shadowimageinrectausgeben(1632, window, Rect{0, 0, 40, 40}, nullptr), fnfErr);
    const Rect clip{0, 0, 40, 20};
    EXPECT_EQ(Shadowimageinrectausgeben(1631, window, Rect{0, 0, 40, 40}, &clip), noErr);
    pv::bridges::SetApplicationExecutablePathForTesting("");
    CGrafPtr port = GetWindowPort(window);
    EXPECT_EQ(pvgraf::RGBOf(pvgraf::PortPixel(port, 5, 5)), 0xFF0000u);
    EXPECT_EQ(pvgraf::RGBOf(pvgraf::PortPixel(port, 5, 35)), 0x0000FFu);
    EXPECT_EQ(pvgraf::RGBOf(pvgraf::PortPixel(port, 30, 5)), 0xFFFFFFu);  // clipped away: the window's white
    // It reaches the screen.
    pv::ui::RedrawScreen();
    RGBColor c;
    ASSERT_TRUE(pv::ui::GetScreenPixel(105, 105, &c));
    EXPECT_EQ(c.red, 0xFFFF);
    EXPECT_EQ(c.green, 0);
}
