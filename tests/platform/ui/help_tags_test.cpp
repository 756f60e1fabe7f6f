// Help tags and modal windows: while an alert or a modal dialog is in front,
// the windows behind it (which take no clicks) show no tags; the modal
// window itself does, and the others again once it is gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Events.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/HelpTags.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"

namespace {

OSStatus Schild(WindowRef, Point, HMContentRequest request, HMContentProvidedType* provided,
                HMHelpContentPtr content) {
    if (request != kHMSupplyContent || !provided || !content) return noErr;
    content->content[0].contentType = kHMPascalStrContent;
    content->content[0].tagString = Str255("A button.");
    content->content[1].contentType = kHMNoContent;
    *provided = kHMContentProvided;
    return noErr;
}

// A callback whose text, slot and hot rectangle the test sets.
struct Angebot {
    std::string text = "A button.";
    int slot = 0;  // the content the text is given in; the other has none
    Rect hot{};    // empty: none given
};
Angebot& Gegeben() {
    static Angebot a;
    return a;
}
OSStatus Einstellbar(WindowRef, Point, HMContentRequest request, HMContentProvidedType* provided,
                     HMHelpContentPtr content) {
    if (request != kHMSupplyContent || !provided || !content) return noErr;
    const Angebot& a = Gegeben();
    for (int i = 0; i < 2; ++i) {
        content->content[i].contentType = i == a.slot ? kHMPascalStrContent : kHMNoContent;
        content->content[i].tagString = Str255(i == a.slot ? a.text : std::string("wrong slot"));
    }
    content->absHotRect = a.hot;
    *provided = kHMContentProvided;
    return noErr;
}

class HelpTags : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::detail::ResetHelpTags();
        HMSetHelpTagsDisplayed(true);
        HMGetTagDelay(&delay_);
    }
    void TearDown() override {
        Gegeben() = Angebot{};
        pv::ui::detail::SetHelpTagsPaintedHeadless(false);
        HMSetTagDelay(delay_);
        for (WindowRef w : windows_) DisposeWindow(w);
        pv::ui::detail::ResetHelpTags();
        pv::ui::driver::Reset();
    }
    WindowRef Make(WindowClass cls, Rect content, WindowAttributes attrs) {
        WindowRef w = nullptr;
        EXPECT_EQ(CreateNewWindow(cls, attrs, &content, &w), noErr);
        ShowWindow(w);
        EXPECT_EQ(HMInstallWindowContentCallback(w, Schild), noErr);
        windows_.push_back(w);
        return w;
    }
    // The pointer rests at p (global) while the queue runs dry, as in the
    // main loop: the wait shows a tag at once (no delay).
    void Rest(Point p) {
        HMSetTagDelay(0);
        pv::ui::detail::SetHelpTagsPaintedHeadless(true);
        pv::ui::driver::MoveMouse(p);
        Pump();
    }
    static void Pump() {
        EventRecord e{};
        for (int i = 0; i < 20 && WaitNextEvent(everyEvent, &e, 0, nullptr); ++i)
            if (e.what == updateEvt) {
                BeginUpdate(reinterpret_cast<WindowRef>(e.message));
                EndUpdate(reinterpret_cast<WindowRef>(e.message));
            }
    }
    std::vector<WindowRef> windows_;
    Duration delay_ = 500;
};

// The callback and delay calls refuse what they cannot take, and say so.
TEST_F(HelpTags, TheCallsRefuseBadArguments) {
    WindowRef w = Make(kDocumentWindowClass, Rect{60, 20, 300, 300}, kWindowStandardDocumentAttributes);
    HMWindowContentUPP got = nullptr;
    EXPECT_EQ(HMGetWindowContentCallback(w, &got), noErr);
    EXPECT_EQ(got, &Schild);
    EXPECT_EQ(HMGetWindowContentCallback(w, nullptr), paramErr);
    got = &Schild;
    EXPECT_EQ(HMGetWindowContentCallback(nullptr, &got), paramErr);
    EXPECT_EQ(HMInstallWindowContentCallback(nullptr, Schild), paramErr);
    // Removed, the window names nothing.
    EXPECT_EQ(HMInstallWindowContentCallback(w, nullptr), noErr);
    EXPECT_EQ(HMGetWindowContentCallback(w, &got), noErr);
    EXPECT_EQ(got, nullptr);
    HMHelpContentRec tag;
    EXPECT_FALSE(pv::ui::HelpTagAt(Point{100, 50}, &tag));
    Duration delay = 0;
    EXPECT_EQ(HMGetTagDelay(&delay), noErr);
    EXPECT_EQ(HMSetTagDelay(-1), paramErr);
    Duration after = 0;
    EXPECT_EQ(HMGetTagDelay(&after), noErr);
    EXPECT_EQ(after, delay);
    EXPECT_EQ(HMGetTagDelay(nullptr), paramErr);
}

TEST_F(HelpTags, WindowsBehindAModalWindowShowNoTags) {
    Make(kDocumentWindowClass, Rect{60, 20, 300, 300}, kWindowStandardDocumentAttributes);
    Make(kFloatingWindowClass, Rect{60, 600, 200, 700}, kWindowStandardFloatingAttributes);
    const Point document{100, 50}, palette{100, 650}, dialog{450, 450};
    HMHelpContentRec tag;
    EXPECT_TRUE(pv::ui::HelpTagAt(document, &tag));
    EXPECT_TRUE(pv::ui::HelpTagAt(palette, &tag));
    for (WindowClass modal : {kMovableModalWindowClass, kModalWindowClass, kMovableAlertWindowClass}) {
        WindowRef d = Make(modal, Rect{400, 400, 500, 560}, kWindowNoAttributes);
        EXPECT_FALSE(pv::ui::HelpTagAt(document, &tag)) << modal;
        EXPECT_FALSE(pv::ui::HelpTagAt(palette, &tag)) << modal;
        ASSERT_TRUE(pv::ui::HelpTagAt(dialog, &tag)) << modal;
        EXPECT_EQ(tag.content[0].tagString, Str255("A button."));
        DisposeWindow(d);
        windows_.pop_back();
        EXPECT_TRUE(pv::ui::HelpTagAt(document, &tag)) << modal;
    }
}

// A tag already up when a modal window opens goes at the next idle step,
// though the pointer has not moved.
TEST_F(HelpTags, AShownTagGoesWhenAModalWindowOpens) {
    Make(kDocumentWindowClass, Rect{60, 20, 300, 300}, kWindowStandardDocumentAttributes);
    Duration delay = 0;
    HMGetTagDelay(&delay);
    HMSetTagDelay(0);
    pv::ui::detail::SetHelpTagsPaintedHeadless(true);
    const auto ruhen = [] {
        EventRecord e{};
        for (int i = 0; i < 20 && WaitNextEvent(everyEvent, &e, 0, nullptr); ++i)
            if (e.what == updateEvt) {
                BeginUpdate(reinterpret_cast<WindowRef>(e.message));
                EndUpdate(reinterpret_cast<WindowRef>(e.message));
            }
        pv::ui::detail::HelpTagIdle();
    };
    pv::ui::driver::MoveMouse(Point{100, 50});
    ruhen();
    Str255 text;
    EXPECT_TRUE(pv::ui::detail::HelpTagShown(&text, nullptr));
    EXPECT_EQ(text, Str255("A button."));
    Make(kMovableModalWindowClass, Rect{400, 400, 500, 560}, kWindowNoAttributes);
    ruhen();
    EXPECT_FALSE(pv::ui::detail::HelpTagShown(nullptr, nullptr));
    pv::ui::detail::SetHelpTagsPaintedHeadless(false);
    HMSetTagDelay(delay);
}

// The tag's text is measured in a port of the tag's own: the program's
// current port and device, and that port's text settings, are as they were
// once the tag is up (the next drawing lands where the program means it).
TEST_F(HelpTags, ATagLeavesTheCurrentPortAsItWas) {
    WindowRef w = Make(kDocumentWindowClass, Rect{60, 20, 300, 300}, kWindowStandardDocumentAttributes);
    Duration delay = 0;
    HMGetTagDelay(&delay);
    HMSetTagDelay(0);
    pv::ui::detail::SetHelpTagsPaintedHeadless(true);
    SetPortWindowPort(w);
    TextFont(kFontIDTimes);
    TextSize(18);
    CGrafPtr before = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&before, &device);
    // The queue runs dry with the pointer resting: the wait shows the tag.
    pv::ui::driver::MoveMouse(Point{100, 50});
    EventRecord e{};
    for (int i = 0; i < 20 && WaitNextEvent(everyEvent, &e, 0, nullptr); ++i)
        if (e.what == updateEvt) {
            BeginUpdate(reinterpret_cast<WindowRef>(e.message));
            EndUpdate(reinterpret_cast<WindowRef>(e.message));
            SetGWorld(before, device);
        }
    ASSERT_TRUE(pv::ui::detail::HelpTagShown(nullptr, nullptr));
    CGrafPtr after = nullptr;
    GDHandle afterDevice = nullptr;
    GetGWorld(&after, &afterDevice);
    EXPECT_EQ(after, GetWindowPort(w));
    EXPECT_EQ(afterDevice, device);
    EXPECT_EQ(GetPortTextFont(GetWindowPort(w)), kFontIDTimes);
    EXPECT_EQ(GetPortTextSize(GetWindowPort(w)), 18);
    pv::ui::detail::SetHelpTagsPaintedHeadless(false);
    HMSetTagDelay(delay);
}

// A tag given in the second (extended) content shows that text; given no
// hot rectangle, the tag goes as soon as the pointer moves by a pixel, any
// way, and stays while it rests.
TEST_F(HelpTags, TheExtendedContentAndTheRestingPoint) {
    WindowRef w = Make(kDocumentWindowClass, Rect{60, 20, 300, 300}, kWindowStandardDocumentAttributes);
    ASSERT_EQ(HMInstallWindowContentCallback(w, Einstellbar), noErr);
    Gegeben().slot = 1;
    Gegeben().text = "Extended text";
    const Point at{100, 50};
    Str255 text;
    struct Move {
        short dv, dh;
        bool stays;
    };
    for (const Move& m : {Move{0, 0, true}, Move{1, 0, false}, Move{0, 1, false}, Move{-1, 0, false},
                          Move{0, -1, false}}) {
        pv::ui::detail::HideHelpTag();
        Rest(Point{short(at.v + 40), short(at.h + 40)});  // a fresh resting point
        pv::ui::detail::HideHelpTag();
        Rest(at);
        ASSERT_TRUE(pv::ui::detail::HelpTagShown(&text, nullptr)) << m.dv << "," << m.dh;
        EXPECT_EQ(text.str(), "Extended text");
        HMSetTagDelay(60000);  // no new tag comes at the new point
        pv::ui::driver::MoveMouse(Point{short(at.v + m.dv), short(at.h + m.dh)});
        Pump();
        EXPECT_EQ(pv::ui::detail::HelpTagShown(nullptr, nullptr), m.stays) << m.dv << "," << m.dh;
        HMSetTagDelay(delay_);
    }
}

// The box fits the text as it is drawn (the tag's font, 10 points, and a
// margin of 4 around it); a line of up to 300 pixels stays whole, a longer
// one wraps at a blank.
TEST_F(HelpTags, TheBoxFitsTheTextAndWrapsBeyondThreeHundredPixels) {
    WindowRef w = Make(kDocumentWindowClass, Rect{60, 20, 400, 700}, kWindowStandardDocumentAttributes);
    ASSERT_EQ(HMInstallWindowContentCallback(w, Einstellbar), noErr);
    GWorldPtr mess = nullptr;
    const Rect eins{0, 0, 1, 1};
    ASSERT_EQ(NewGWorld(&mess, 32, &eins, nullptr, nullptr, 0), noErr);
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&port, &device);
    SetGWorld(mess, nullptr);
    TextFont(applFont);
    TextSize(10);
    auto width = [](const std::string& t) { return TextWidth(t.data(), 0, short(t.size())); };
    // Two words that measure exactly 300 together, and the same one pixel wider.
    std::string exact, wider;
    for (int a = 1; a < 80 && exact.empty(); ++a)
        for (int b = 0; b < 200 && exact.empty(); ++b) {
            const std::string t = std::string(size_t(a), 'W') + " " + std::string(size_t(b), 'i') + "l";
            if (width(t) == 300) exact = t;
        }
    const short shortWidth = width("A button.");
    SetGWorld(port, device);
    DisposeGWorld(mess);
    ASSERT_FALSE(exact.empty()) << "no text of exactly 300 pixels";
    struct Case {
        std::string text;
        short boxWidth, lines;
    };
    const Case cases[] = {{"A button.", short(shortWidth + 8), 1}, {exact, 308, 1}};
    Rect box{};
    Str255 text;
    for (const Case& c : cases) {
        Gegeben().text = c.text;
        pv::ui::detail::HideHelpTag();
        Rest(Point{200, 60});
        pv::ui::detail::HideHelpTag();
        Rest(Point{100, 50});
        ASSERT_TRUE(pv::ui::detail::HelpTagShown(&text, &box)) << c.text;
        EXPECT_EQ(text.str(), c.text);
        EXPECT_EQ(box.right - box.left, c.boxWidth) << c.text;
        EXPECT_EQ(box.bottom - box.top, c.lines * 13 + 6) << c.text;
    }
    // One pixel more and the second word goes to a line of its own.
    Gegeben().text = exact + "l";
    pv::ui::detail::HideHelpTag();
    Rest(Point{200, 60});
    pv::ui::detail::HideHelpTag();
    Rest(Point{100, 50});
    ASSERT_TRUE(pv::ui::detail::HelpTagShown(&text, &box));
    EXPECT_EQ(box.bottom - box.top, 2 * 13 + 6);
    EXPECT_LT(box.right - box.left, 308);
}

// On the screen the tag is a pale yellow box with a grey edge all round
// and its text in black; it goes with a key.
TEST_F(HelpTags, TheTagIsABoxWithAnEdgeOnTheScreen) {
    WindowRef w = Make(kDocumentWindowClass, Rect{60, 20, 300, 300}, kWindowStandardDocumentAttributes);
    ASSERT_EQ(HMInstallWindowContentCallback(w, Einstellbar), noErr);
    Gegeben().text = "Edge";
    Rest(Point{100, 50});
    Rect box{};
    ASSERT_TRUE(pv::ui::detail::HelpTagShown(nullptr, &box));
    pv::ui::UpdateScreen();
    auto pixel = [](short h, short v) {
        RGBColor c{};
        EXPECT_TRUE(pv::ui::GetScreenPixel(h, v, &c)) << h << "," << v;
        return (UInt32(c.red >> 8) << 16) | (UInt32(c.green >> 8) << 8) | UInt32(c.blue >> 8);
    };
    const short midV = short((box.top + box.bottom) / 2), midH = short((box.left + box.right) / 2);
    struct Spot {
        const char* what;
        short h, v;
        UInt32 colour;
    };
    const Spot spots[] = {
        {"top edge", midH, box.top, 0x666666},
        {"bottom edge", midH, short(box.bottom - 1), 0x666666},
        {"left edge", box.left, midV, 0x666666},
        {"right edge", short(box.right - 1), midV, 0x666666},
        {"inside, right of the text", short(box.right - 2), midV, 0xFFFFD8},
        {"inside, below the text", midH, short(box.bottom - 2), 0xFFFFD8},
    };
    for (const Spot& s : spots) EXPECT_EQ(pixel(s.h, s.v), s.colour) << s.what;
    int schwarz = 0;
    for (short v = short(box.top + 1); v < box.bottom - 1; ++v)
        for (short h = short(box.left + 1); h < box.right - 1; ++h) schwarz += pixel(h, v) < 0x404040;
    EXPECT_GT(schwarz, 10) << "the text is drawn";
    pv::ui::driver::TypeKey('x');
    Pump();
    EXPECT_FALSE(pv::ui::detail::HelpTagShown(nullptr, nullptr));
    pv::ui::UpdateScreen();
    EXPECT_NE(pixel(box.left, midV), 0x666666u) << "the tag is gone from the screen";
}

// A tag near the screen's right edge moves left of the pointer, near the
// bottom it goes above the pointer: the whole box stays on the screen.
TEST_F(HelpTags, ATagStaysOnTheScreen) {
    const Rect screen = pv::ui::ScreenBounds();
    Gegeben().text = "A tag that is wide enough to reach past the edge";
    struct Fall {
        const char* what;
        Point at;  // where the pointer rests
        bool left, above;
    };
    const Fall faelle[] = {
        {"middle", Point{short(screen.top + 200), short(screen.left + 200)}, false, false},
        {"right edge", Point{short(screen.top + 200), short(screen.right - 20)}, true, false},
        {"bottom edge", Point{short(screen.bottom - 10), short(screen.left + 200)}, false, true},
        {"bottom right corner", Point{short(screen.bottom - 10), short(screen.right - 20)}, true, true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.what);
        // A window under the point (no grow box in its corner).
        Rect inhalt{short(f.at.v - 40), short(f.at.h - 100), short(f.at.v + 5), short(f.at.h + 10)};
        WindowRef w = Make(kDocumentWindowClass, inhalt, kWindowCloseBoxAttribute);
        ASSERT_EQ(HMInstallWindowContentCallback(w, Einstellbar), noErr);
        pv::ui::detail::HideHelpTag();
        Rest(Point{short(f.at.v - 20), short(f.at.h - 50)});
        pv::ui::detail::HideHelpTag();
        Rest(f.at);
        Rect box{};
        ASSERT_TRUE(pv::ui::detail::HelpTagShown(nullptr, &box));
        EXPECT_GE(box.left, screen.left);
        EXPECT_LE(box.right, screen.right);
        EXPECT_GE(box.top, screen.top);
        EXPECT_LE(box.bottom, screen.bottom);
        if (f.left)
            EXPECT_EQ(box.right, screen.right) << "moved left just enough";
        else
            EXPECT_EQ(box.left, f.at.h) << "starts at the pointer";
        if (f.above)
            EXPECT_EQ(box.bottom, f.at.v - 4) << "ends just above the pointer";
        else
            EXPECT_EQ(box.top, f.at.v + 20) << "below the pointer";
        DisposeWindow(w);
        windows_.pop_back();
    }
}

// With no display and headless painting off (a command-line run), the
// pointer resting on a part asks no window for its tag and shows none: the
// screen the program captures stays without tags.
TEST_F(HelpTags, WithoutADisplayNoTagIsShown) {
    static int gefragt = 0;
    gefragt = 0;
    auto Zaehlend = [](WindowRef w, Point p, HMContentRequest r, HMContentProvidedType* provided,
                       HMHelpContentPtr content) {
        if (r == kHMSupplyContent) ++gefragt;
        return Einstellbar(w, p, r, provided, content);
    };
    WindowRef w = Make(kDocumentWindowClass, Rect{60, 20, 300, 300}, kWindowStandardDocumentAttributes);
    ASSERT_EQ(HMInstallWindowContentCallback(w, Zaehlend), noErr);
    HMSetTagDelay(0);
    pv::ui::driver::MoveMouse(Point{100, 50});
    Pump();
    EXPECT_FALSE(pv::ui::detail::HelpTagShown(nullptr, nullptr));
    EXPECT_EQ(gefragt, 0);
    // Painted headless, the same rest shows it.
    Rest(Point{100, 51});
    EXPECT_TRUE(pv::ui::detail::HelpTagShown(nullptr, nullptr));
    EXPECT_EQ(gefragt, 1);
}

}  // namespace
