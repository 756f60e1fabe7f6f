// Window server: window order and activation, update regions, hit testing,
// coordinates, mouse tracking and the composited screen.
#include <gtest/gtest.h>

#include <array>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/ui/CarbonEvents.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WindowAlpha.h"
#include "support/process.h"
#include "support/test_paths.h"

namespace {

class UiWindows : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::SetSleepDisabled(true);
        pv::ui::SetScreenSize(640, 480);
    }
    void TearDown() override {
        pv::ui::driver::Reset();
        pv::ui::SetScreenSize(1440, 900);
    }
    static WindowRef Make(WindowClass cls, Rect content, WindowAttributes attrs = kWindowStandardDocumentAttributes,
                          bool show = true) {
        WindowRef w = nullptr;
        EXPECT_EQ(CreateNewWindow(cls, attrs, &content, &w), noErr);
        if (show) ShowWindow(w);
        return w;
    }
    static void Drain() {
        EventRecord e;
        while (GetNextEvent(everyEvent, &e)) {
            if (e.what == updateEvt) {
                BeginUpdate(reinterpret_cast<WindowRef>(e.message));
                EndUpdate(reinterpret_cast<WindowRef>(e.message));
            }
        }
    }
};

TEST_F(UiWindows, FloatingWindowsStayAboveDocuments) {
    WindowRef a = Make(kDocumentWindowClass, {60, 20, 200, 220});
    WindowRef f = Make(kFloatingWindowClass, {60, 300, 160, 400}, kWindowStandardFloatingAttributes);
    WindowRef b = Make(kDocumentWindowClass, {80, 40, 220, 240});
    EXPECT_EQ(FrontWindow(), f);
    EXPECT_EQ(FrontNonFloatingWindow(), b);
    EXPECT_EQ(GetWindowList(), f);
    EXPECT_EQ(GetNextWindow(f), b);
    EXPECT_EQ(GetNextWindow(b), a);
    EXPECT_EQ(GetNextWindow(a), nullptr);

    SelectWindow(a);
    EXPECT_EQ(FrontWindow(), f);
    EXPECT_EQ(FrontNonFloatingWindow(), a);
    EXPECT_EQ(ActiveNonFloatingWindow(), a);
    EXPECT_TRUE(IsWindowHilited(a));
    EXPECT_FALSE(IsWindowHilited(b));
    EXPECT_TRUE(IsWindowHilited(f));  // floats stay highlighted

    SendBehind(a, nullptr);
    EXPECT_EQ(FrontNonFloatingWindow(), b);
    EXPECT_EQ(ActiveNonFloatingWindow(), b);

    HideWindow(b);
    EXPECT_FALSE(IsWindowVisible(b));
    EXPECT_EQ(FrontNonFloatingWindow(), a);
    EXPECT_EQ(GetNextWindow(f), b);  // the order keeps invisible windows

    WindowRef modal = Make(kMovableModalWindowClass, {100, 100, 200, 300}, kWindowNoAttributes);
    EXPECT_EQ(FrontWindow(), modal);
    SelectWindow(f);
    EXPECT_EQ(FrontWindow(), modal);  // a palette never covers a dialog
    DisposeWindow(modal);
    EXPECT_FALSE(IsValidWindowPtr(modal));
    EXPECT_EQ(ActiveNonFloatingWindow(), a);
}

TEST_F(UiWindows, SelectWindowQueuesDeactivateThenActivate) {
    WindowRef a = Make(kDocumentWindowClass, {60, 20, 200, 220});
    WindowRef b = Make(kDocumentWindowClass, {80, 40, 220, 240});
    Drain();
    SelectWindow(a);
    EventRecord e;
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0, nullptr));
    EXPECT_EQ(e.what, activateEvt);
    EXPECT_EQ(reinterpret_cast<WindowRef>(e.message), b);
    EXPECT_EQ(e.modifiers & activeFlag, 0);
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0, nullptr));
    EXPECT_EQ(e.what, activateEvt);
    EXPECT_EQ(reinterpret_cast<WindowRef>(e.message), a);
    EXPECT_NE(e.modifiers & activeFlag, 0);
    EXPECT_FALSE(EventAvail(activMask, &e));

    // Selecting back and forth before the loop runs cancels out.
    SelectWindow(b);
    SelectWindow(a);
    EXPECT_FALSE(EventAvail(activMask, &e));
}

TEST_F(UiWindows, UpdateRegionsAndBeginEndUpdate) {
    WindowRef w = Make(kDocumentWindowClass, {100, 50, 300, 350});
    Drain();
    EventRecord e;
    EXPECT_FALSE(EventAvail(updateMask, &e));

    const Rect r{10, 20, 30, 60};
    ASSERT_EQ(InvalWindowRect(w, &r), noErr);
    Rect global;
    ASSERT_EQ(GetWindowBounds(w, kWindowUpdateRgn, &global), noErr);
    EXPECT_EQ(global.top, 110);
    EXPECT_EQ(global.left, 70);
    const Rect outside{-50, -50, 5, 300};
    InvalWindowRect(w, &outside);  // cut to the content
    GetWindowBounds(w, kWindowUpdateRgn, &global);
    EXPECT_EQ(global.top, 100);
    EXPECT_EQ(global.left, 50);
    const Rect part{0, 0, 5, 300};
    ValidWindowRect(w, &part);

    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0, nullptr));
    ASSERT_EQ(e.what, updateEvt);
    ASSERT_EQ(reinterpret_cast<WindowRef>(e.message), w);
    BeginUpdate(w);
    Rect vis;
    RgnHandle visRgn = NewRgn();
    GetPortVisibleRegion(GetWindowPort(w), visRgn);
    GetRegionBounds(visRgn, &vis);
    EXPECT_EQ(vis.top, 10);
    EXPECT_EQ(vis.left, 20);
    EXPECT_EQ(vis.bottom, 30);
    EXPECT_EQ(vis.right, 60);
    EXPECT_FALSE(EventAvail(updateMask, &e));
    EndUpdate(w);
    GetPortVisibleRegion(GetWindowPort(w), visRgn);
    GetRegionBounds(visRgn, &vis);
    EXPECT_EQ(vis.right, 300);
    EXPECT_EQ(vis.bottom, 200);
    DisposeRgn(visRgn);
    EXPECT_FALSE(GetNextEvent(everyEvent, &e));

    // Growing with fUpdate invalidates only the new area.
    SizeWindow(w, 320, 200, true);
    GetWindowBounds(w, kWindowUpdateRgn, &global);
    EXPECT_EQ(global.left, 350);
    EXPECT_EQ(global.right, 370);
    SizeWindow(w, 300, 150, false);
    Rect port;
    GetWindowPortBounds(w, &port);
    EXPECT_EQ(port.right, 300);
    EXPECT_EQ(port.bottom, 150);
}

TEST_F(UiWindows, FindWindowPartsOfAFrame) {
    WindowRef w = Make(kDocumentWindowClass, {100, 100, 300, 400});
    WindowRef f = Make(kFloatingWindowClass, {300, 500, 400, 600}, kWindowCloseBoxAttribute);
    Rect close, zoom, title, grow;
    GetWindowBounds(w, kWindowCloseBoxRgn, &close);
    GetWindowBounds(w, kWindowZoomBoxRgn, &zoom);
    GetWindowBounds(w, kWindowTitleBarRgn, &title);
    GetWindowBounds(w, kWindowGrowRgn, &grow);
    EXPECT_EQ(title.bottom, 100);
    EXPECT_EQ(title.top, 100 - 22 - 1);
    struct Case {
        Point pt;
        WindowPartCode part;
        WindowRef window;
    } cases[] = {
        {{5, 200}, inMenuBar, nullptr},
        {{150, 200}, inContent, w},
        {{295, 395}, inGrow, w},
        {{short(close.top + 2), short(close.left + 2)}, inGoAway, w},
        {{short(zoom.top + 2), short(zoom.left + 2)}, inZoomOut, w},
        {{short(title.top + 5), 250}, inDrag, w},
        {{350, 550}, inContent, f},
        {{290, 505}, inDrag, f},
        {{450, 50}, inDesk, nullptr},
        {{450, 700}, inDesk, nullptr},
    };
    for (const Case& c : cases) {
        WindowRef hit = reinterpret_cast<WindowRef>(1);
        EXPECT_EQ(FindWindow(c.pt, &hit), c.part) << c.pt.h << "," << c.pt.v;
        EXPECT_EQ(hit, c.window) << c.pt.h << "," << c.pt.v;
    }
    HideWindow(w);
    WindowRef hit;
    EXPECT_EQ(FindWindow(Point{150, 200}, &hit), inDesk);
}

TEST_F(UiWindows, LocalAndGlobalCoordinates) {
    WindowRef w = Make(kDocumentWindowClass, {100, 50, 300, 350});
    SetPortWindowPort(w);
    EXPECT_EQ(GetWindowFromPort(GetWindowPort(w)), w);
    Point p{10, 20};
    LocalToGlobal(&p);
    EXPECT_EQ(p.v, 110);
    EXPECT_EQ(p.h, 70);
    GlobalToLocal(&p);
    EXPECT_EQ(p.v, 10);
    EXPECT_EQ(p.h, 20);
    MoveWindow(w, 200, 150, false);
    p = Point{0, 0};
    LocalToGlobal(&p);
    EXPECT_EQ(p.v, 150);
    EXPECT_EQ(p.h, 200);
    pv::ui::driver::MoveMouse(Point{160, 230});
    Drain();
    GetMouse(&p);
    EXPECT_EQ(p.v, 10);
    EXPECT_EQ(p.h, 30);
}

TEST_F(UiWindows, DragGrowAndCloseFollowTheQueuedMouse) {
    WindowRef back = Make(kDocumentWindowClass, {300, 300, 400, 400});
    WindowRef w = Make(kDocumentWindowClass, {100, 100, 200, 300});
    SelectWindow(back);
    Drain();
    pv::ui::driver::Drag(Point{90, 150}, Point{120, 190}, 0, 3);
    EventRecord e;
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0, nullptr));
    ASSERT_EQ(e.what, mouseDown);
    WindowRef hit;
    ASSERT_EQ(FindWindow(e.where, &hit), inDrag);
    ASSERT_EQ(hit, w);
    Rect limit{22, 0, 480, 640};
    DragWindow(hit, e.where, &limit);
    Rect r;
    GetWindowBounds(w, kWindowContentRgn, &r);
    EXPECT_EQ(r.top, 130);
    EXPECT_EQ(r.left, 140);
    EXPECT_EQ(FrontNonFloatingWindow(), w);  // dragging selects
    EXPECT_FALSE(Button());

    pv::ui::driver::Drag(Point{225, 335}, Point{260, 380});
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    EXPECT_EQ(FindWindow(e.where, &hit), inGrow);
    Rect sizes{50, 50, 1000, 1000};
    const long size = GrowWindow(w, e.where, &sizes);
    EXPECT_EQ(size & 0xFFFF, 200 + 45);
    EXPECT_EQ(size >> 16, 100 + 35);

    GetWindowBounds(w, kWindowCloseBoxRgn, &r);
    const Point inBox{short(r.top + 3), short(r.left + 3)};
    pv::ui::driver::Click(inBox);
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    EXPECT_EQ(FindWindow(e.where, &hit), inGoAway);
    EXPECT_TRUE(TrackGoAway(w, e.where));
    pv::ui::driver::Drag(inBox, Point{short(r.top + 40), short(r.left + 40)});
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    EXPECT_FALSE(TrackGoAway(w, e.where));  // released outside the box

    ZoomWindow(w, inZoomOut, false);
    GetWindowBounds(w, kWindowContentRgn, &r);
    EXPECT_EQ(r.right, 640 - 3);
    {
        // The zoomed frame keeps the same margin inside the screen at the
        // bottom as at the right.
        GDHandle gd = GetMainDevice();
        ASSERT_NE(gd, nullptr);
        Rect frame;
        GetWindowBounds(w, kWindowStructureRgn, &frame);
        EXPECT_EQ((*gd)->gdRect.right - frame.right, 2);
        EXPECT_EQ((*gd)->gdRect.bottom - frame.bottom, 2);
    }
    EXPECT_EQ(FindWindow(Point{short(r.top - 10), short(r.right - 12)}, &hit), inZoomIn);
    ZoomWindow(w, inZoomIn, false);
    GetWindowBounds(w, kWindowContentRgn, &r);
    EXPECT_EQ(r.top, 130);

    // A frame set whole comes back as it was given.
    const Rect given{60, 50, 300, 400};
    ASSERT_EQ(SetWindowBounds(w, kWindowStructureRgn, &given), noErr);
    Rect frame;
    GetWindowBounds(w, kWindowStructureRgn, &frame);
    EXPECT_EQ(frame.top, given.top);
    EXPECT_EQ(frame.left, given.left);
    EXPECT_EQ(frame.bottom, given.bottom);
    EXPECT_EQ(frame.right, given.right);
}

std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Paint(WindowRef w, const RGBColor& c) {
    SetPortWindowPort(w);
    Rect r;
    GetWindowPortBounds(w, &r);
    RGBForeColorFillRect(&r, &c);
    QDFlushPortBuffer(GetWindowPort(w), nullptr);
}

TEST_F(UiWindows, ScreenCaptureOfTwoOverlappingWindows) {
    WindowRef a = Make(kDocumentWindowClass, {60, 40, 200, 240});
    SetWTitle(a, Str255("Back"));
    WindowRef b = Make(kDocumentWindowClass, {120, 140, 260, 340});
    SetWTitle(b, Str255("Front"));
    Paint(a, RGBColor{0xFFFF, 0, 0});
    Paint(b, RGBColor{0, 0, 0xFFFF});
    const std::string path = std::string(PV_BINARY_DIR) + "/ui_capture_test.ppm";
    ASSERT_EQ(pv::ui::WriteScreenPPM(path.c_str()), noErr);
    const auto bytes = ReadFile(path);
    const std::string header = "P6\n640 480\n255\n";
    ASSERT_EQ(bytes.size(), header.size() + 640 * 480 * 3);
    ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + header.size()), header);
    auto px = [&](int h, int v) {
        const std::size_t o = header.size() + (std::size_t(v) * 640 + h) * 3;
        return (unsigned(bytes[o]) << 16) | (unsigned(bytes[o + 1]) << 8) | bytes[o + 2];
    };
    EXPECT_EQ(px(50, 70), 0xFF0000u);    // the back window alone
    EXPECT_EQ(px(150, 150), 0x0000FFu);  // the overlap shows the front window
    EXPECT_EQ(px(330, 250), 0x0000FFu);
    EXPECT_EQ(px(10, 300), 0x5A6E8Cu);   // desktop
    EXPECT_EQ(px(5, 5), 0xFFFFFFu);      // menu bar
    EXPECT_EQ(px(5, 21), 0x000000u);     // its bottom line
    EXPECT_EQ(px(200, 119), 0x404040u);  // the front window's title bar separator
    EXPECT_EQ(px(200, 100), 0xD8D8D8u);  // active title bar
    EXPECT_EQ(px(100, 45), 0xF0F0F0u);   // inactive title bar of the back window

    // An independent reader sees the same pixels.
    const std::string txt = path + ".txt";
    pvtest::ProcessOptions quiet;
    quiet.err = pvtest::Stream::Null();
    if (pvtest::RunProcess({"/usr/bin/convert", path, "-crop", "1x1+150+150", "txt:" + txt}, quiet).Ok()) {
        const auto out = ReadFile(txt);
        EXPECT_NE(std::string(out.begin(), out.end()).find("#0000FF"), std::string::npos);
        std::remove(txt.c_str());
    }
    Rect part{100, 100, 110, 120};
    ASSERT_EQ(pv::ui::WriteScreenPPM(path.c_str(), &part), noErr);
    EXPECT_EQ(ReadFile(path).size(), std::string("P6\n20 10\n255\n").size() + 20 * 10 * 3);
    Rect off{600, 700, 700, 800};
    EXPECT_EQ(pv::ui::WriteScreenPPM(path.c_str(), &off), paramErr);
    EXPECT_EQ(pv::ui::WriteScreenPPM("/nonexistent-dir/x.ppm"), ioErr);
    std::remove(path.c_str());

    // Moving the front window away uncovers the back one from its backing store.
    MoveWindow(b, 400, 300, false);
    pv::ui::UpdateScreen();
    RGBColor c;
    ASSERT_TRUE(pv::ui::GetScreenPixel(150, 150, &c));
    EXPECT_EQ(c.red, 0xFFFF);
    EXPECT_EQ(c.blue, 0);
}

}  // namespace

// A title longer than its window is cut off inside the title bar: the
// desktop beside the window and the zoom box stay as they are.
TEST_F(UiWindows, ALongTitleStaysInsideItsTitleBar) {
    WindowRef w = Make(kDocumentWindowClass, {60, 40, 200, 160});
    SetWTitle(w, Str255(std::string(200, 'W')));
    // A window over its right side and beyond goes away: the window and the
    // screen beside its title are redrawn together.
    WindowRef beside = Make(kDocumentWindowClass, {40, 140, 200, 520});
    SelectWindow(w);
    pv::ui::UpdateScreen();
    MoveWindow(beside, 300, 330, false);
    pv::ui::UpdateScreen();
    Rect frame{};
    GetWindowBounds(w, kWindowStructureRgn, &frame);
    Rect title{};
    GetWindowBounds(w, kWindowTitleBarRgn, &title);
    auto pixel = [](short h, short v) {
        RGBColor c{};
        EXPECT_TRUE(pv::ui::GetScreenPixel(h, v, &c));
        return (unsigned(c.red >> 8) << 16) | (unsigned(c.green >> 8) << 8) | unsigned(c.blue >> 8);
    };
    int desktopBeside = 0, blackInTitle = 0;
    for (short v = title.top; v < title.bottom; ++v) {
        for (short h = short(frame.right + 1); h < short(frame.right + 200); ++h)
            desktopBeside += pixel(h, v) == 0x5A6E8Cu;
        for (short h = title.left; h < title.right; ++h) blackInTitle += pixel(h, v) == 0u;
    }
    EXPECT_EQ(desktopBeside, (title.bottom - title.top) * 199) << "the title painted over the desktop";
    EXPECT_GT(blackInTitle, 100) << "the title's start is still shown";
    // The zoom box's inside stays white.
    Rect zoom{};
    GetWindowBounds(w, kWindowZoomBoxRgn, &zoom);
    if (!EmptyRect(&zoom)) EXPECT_EQ(pixel(short(zoom.right - 3), short(zoom.bottom - 3)), 0xFFFFFFu);
}

TEST_F(UiWindows, ATranslucentWindowIsMixedWithWhatLiesBeneath) {
    WindowRef back = Make(kDocumentWindowClass, {60, 40, 200, 240});
    WindowRef front = Make(kDocumentWindowClass, {120, 140, 260, 340});
    Paint(back, RGBColor{0xFFFF, 0, 0});
    Paint(front, RGBColor{0, 0, 0xFFFF});
    auto pixel = [](short h, short v) {
        pv::ui::UpdateScreen();
        RGBColor c{};
        EXPECT_TRUE(pv::ui::GetScreenPixel(h, v, &c));
        return std::array<int, 3>{c.red >> 8, c.green >> 8, c.blue >> 8};
    };
    const auto desktop = pixel(330, 250);  // the front window alone, over the desktop: opaque first
    EXPECT_EQ(desktop, (std::array<int, 3>{0, 0, 255}));

    EXPECT_EQ(SetWindowAlpha(front, 0.5f), noErr);
    float alpha = 0;
    EXPECT_EQ(GetWindowAlpha(front, &alpha), noErr);
    EXPECT_FLOAT_EQ(alpha, 0.5f);
    // Over the back window: half red, half blue; over the desktop: half of it.
    const auto overRed = pixel(150, 150);
    EXPECT_NEAR(overRed[0], 128, 1);
    EXPECT_EQ(overRed[1], 0);
    EXPECT_NEAR(overRed[2], 128, 1);
    const auto overDesk = pixel(330, 250);
    EXPECT_NEAR(overDesk[0], (0x5A + 0) / 2, 1);
    EXPECT_NEAR(overDesk[1], (0x6E + 0) / 2, 1);
    EXPECT_NEAR(overDesk[2], (0x8C + 255) / 2, 1);
    // The window's own pixels stay as drawn; alpha 0 hides it, 1 restores it.
    SetWindowAlpha(front, 0.0f);
    EXPECT_EQ(pixel(150, 150), (std::array<int, 3>{255, 0, 0}));
    SetWindowAlpha(front, 3.0f);  // clamped
    EXPECT_EQ(pixel(150, 150), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(SetWindowAlpha(nullptr, 0.5f), errInvalidWindowPtr);
}

namespace {

// The pixels of the window's content on the screen that differ from its port.
int ScreenDiffersFromPort(WindowRef w) {
    const PixMap& pm = **GetPortPixMap(GetWindowPort(w));
    Rect content;
    GetWindowBounds(w, kWindowContentRgn, &content);
    int differ = 0;
    for (int y = 0; y < content.bottom - content.top; ++y) {
        const auto* row = reinterpret_cast<const unsigned char*>(pm.baseAddr) + std::size_t(y) * pm.rowBytes;
        for (int x = 0; x < content.right - content.left; ++x) {
            RGBColor c{};
            if (!pv::ui::GetScreenPixel(short(content.left + x), short(content.top + y), &c)) return -1;
            const unsigned char* p = row + x * 4;
            if ((c.red >> 8) != p[1] || (c.green >> 8) != p[2] || (c.blue >> 8) != p[3]) ++differ;
        }
    }
    return differ;
}

// Drawing done outside an update (a key, a click, the idle step) reaches the
// screen at the next event fetch without an explicit flush, whatever drew it.
TEST_F(UiWindows, DrawingOutsideAnUpdateShowsAtTheNextEventFetch) {
    WindowRef w = Make(kDocumentWindowClass, {60, 40, 180, 200});
    GWorldPtr world = nullptr;
    const Rect worldRect{0, 0, 20, 30};
    ASSERT_EQ(NewGWorld(&world, 32, &worldRect, nullptr, nullptr, 0), noErr);
    {
        GrafPtr saved;
        GetPort(&saved);
        SetGWorld(world, nullptr);
        const RGBColor green{0, 0xC000, 0};
        RGBForeColorFillRect(&worldRect, &green);
        SetPort(saved);
    }
    struct Case {
        const char* what;
        void (*draw)(GWorldPtr);
    };
    const Case cases[] = {
        {"a filled rectangle", [](GWorldPtr) {
             const Rect r{10, 10, 30, 50};
             const RGBColor red{0xFFFF, 0, 0};
             RGBForeColorFillRect(&r, &red);
         }},
        {"a framed selection cell", [](GWorldPtr) {
             const Rect r{40, 20, 80, 70};
             PenSize(2, 2);
             PenMode(patXor);
             FrameRect(&r);
             PenNormal();
         }},
        {"a line", [](GWorldPtr) {
             MoveTo(5, 90);
             LineTo(140, 100);
         }},
        {"text", [](GWorldPtr) {
             MoveTo(20, 60);
             DrawString(Str255("Selected: 12"));
         }},
        {"copied pixels", [](GWorldPtr src) {
             const Rect from{0, 0, 20, 30}, to{70, 100, 90, 130};
             CopyBits(GetPortBitMapForCopyBits(src), GetPortBitMapForCopyBits(GetWindowPort(FrontWindow())), &from,
                      &to, srcCopy, nullptr);
         }},
        {"single pixels", [](GWorldPtr) {
             const RGBColor blue{0, 0, 0xFFFF};
             for (short i = 0; i < 8; ++i) SetCPixel(short(150 + i), short(10 + i), &blue);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Drain();
        pv::ui::UpdateScreen();
        ASSERT_EQ(ScreenDiffersFromPort(w), 0);
        SetPortWindowPort(w);
        // Scrolled, so that the port's local coordinates are not the pixel map's
        // offsets: the changed pixels are placed all the same.
        SetOrigin(-3, -2);
        c.draw(world);
        SetOrigin(0, 0);
        EXPECT_GT(ScreenDiffersFromPort(w), 0);  // not shown before the fetch
        EventRecord e;
        GetNextEvent(everyEvent, &e);
        EXPECT_EQ(ScreenDiffersFromPort(w), 0);
    }
    // Only what changed is marked: a small fill marks its own rectangle, and
    // the fetch takes it.
    SetPortWindowPort(w);
    const Rect small{4, 6, 9, 16};
    const RGBColor grey{0x8000, 0x8000, 0x8000};
    RGBForeColorFillRect(&small, &grey);
    const Rect& changed = (**GetPortPixMap(GetWindowPort(w))).changed;
    EXPECT_EQ(changed.top, 4);
    EXPECT_EQ(changed.left, 6);
    EXPECT_EQ(changed.bottom, 9);
    EXPECT_EQ(changed.right, 16);
    EventRecord e;
    WaitNextEvent(everyEvent, &e, 0, nullptr);
    EXPECT_EQ(changed.right, changed.left);
    EXPECT_EQ(ScreenDiffersFromPort(w), 0);

    // A hidden window's drawing does not come up on the screen.
    RGBColor before{};
    ASSERT_TRUE(pv::ui::GetScreenPixel(70, 70, &before));
    HideWindow(w);
    Drain();
    pv::ui::UpdateScreen();
    RGBColor desktop{};
    ASSERT_TRUE(pv::ui::GetScreenPixel(70, 70, &desktop));
    SetPortWindowPort(w);
    const Rect all{0, 0, 120, 160};
    RGBForeColorFillRect(&all, &grey);
    GetNextEvent(everyEvent, &e);
    RGBColor after{};
    ASSERT_TRUE(pv::ui::GetScreenPixel(70, 70, &after));
    EXPECT_EQ(after.red, desktop.red);
    EXPECT_EQ(after.blue, desktop.blue);
    DisposeGWorld(world);
}

}  // namespace
