// Window proxies: the document a window carries, the command-click on the
// title that shows its path menu, and proxy drags.
#include <gtest/gtest.h>

#include "../../foundation/file_sandbox.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/WindowProxy.h"
#include "platform/ui/detail/MenuRecords.h"

namespace {

class WindowProxy : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::detail::ResetWindowProxies();
        Rect r{200, 200, 400, 500};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &r, &window_), noErr);
        ShowWindow(window_);
        SetPortWindowPort(window_);
    }
    void TearDown() override {
        pv::ui::detail::ResetWindowProxies();
        pv::ui::driver::Reset();
    }
    Point Title() const {
        Rect t{};
        GetWindowBounds(window_, kWindowTitleBarRgn, &t);
        return Point{short((t.top + t.bottom) / 2), short((t.left + t.right) / 2)};
    }
    bool PathClick(Point where, EventModifiers modifiers) const {
        EventRecord e{};
        e.what = mouseDown;
        e.where = where;
        e.modifiers = modifiers;
        return IsWindowPathSelectClick(window_, &e);
    }

    pvtest::FileSandbox sandbox_;
    WindowRef window_ = nullptr;
};

TEST_F(WindowProxy, ProxyIsKeptPerWindowUntilRemovedOrDisposed) {
    FSSpec spec;
    EXPECT_EQ(GetWindowProxyFSSpec(window_, &spec), errWindowDoesNotHaveProxy);
    EXPECT_EQ(TrackWindowProxyDrag(window_, Title()), errWindowDoesNotHaveProxy);
    EXPECT_EQ(SetWindowProxyFSSpec(nullptr, &spec), errInvalidWindowPtr);

    const FSSpec doc = pvtest::FileSandbox::Spec(sandbox_.Path("work/a.png"));
    ASSERT_EQ(SetWindowProxyFSSpec(window_, &doc), noErr);
    EXPECT_EQ(GetWindowProxyFSSpec(window_, &spec), noErr);
    EXPECT_EQ(spec.parID, doc.parID);
    EXPECT_EQ(spec.name.str(), "a.png");
    EXPECT_EQ(TrackWindowProxyDrag(window_, Title()), errUserWantsToDragWindow);
    EXPECT_EQ(RemoveWindowProxy(window_), noErr);
    EXPECT_EQ(RemoveWindowProxy(window_), errWindowDoesNotHaveProxy);

    ASSERT_EQ(SetWindowProxyFSSpec(window_, &doc), noErr);
    DisposeWindow(window_);
    EXPECT_EQ(GetWindowProxyFSSpec(window_, &spec), errInvalidWindowPtr);
}

TEST_F(WindowProxy, CommandClickOnTheTitleShowsThePathMenu) {
    pvtest::FileSandbox::Write(sandbox_.Path("work/Album/a.png"), "x");
    const FSSpec doc = pvtest::FileSandbox::Spec(sandbox_.Path("work/Album/a.png"));
    EXPECT_FALSE(PathClick(Title(), cmdKey));  // no proxy yet
    ASSERT_EQ(SetWindowProxyFSSpec(window_, &doc), noErr);
    EXPECT_TRUE(PathClick(Title(), cmdKey));
    EXPECT_FALSE(PathClick(Title(), 0));
    EXPECT_FALSE(PathClick(Point{300, 300}, cmdKey));  // the content

    struct Case {
        int itemsDown;  // from the document's item, where the menu opens
        bool release;   // false: released far from the menu
        OSStatus status;
        int item;
    };
    const Case cases[] = {{0, true, noErr, 1}, {1, true, noErr, 2}, {0, false, userCanceledErr, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.itemsDown);
        const Point at = Title();
        pv::ui::driver::MoveMouse(at);
        EventRecord drain;
        while (WaitNextEvent(EventMask(everyEvent & ~updateMask), &drain, 0, nullptr)) {
        }
        const Point to = c.release ? Point{short(at.v + c.itemsDown * pv::ui::detail::kItemHeight + 2), short(at.h + 10)}
                                   : Point{short(at.v + 400), short(at.h + 600)};
        pv::ui::driver::MoveMouse(to);
        pv::ui::driver::MouseUp(to);
        SInt32 result = -1;
        EXPECT_EQ(WindowPathSelect(window_, nullptr, &result), c.status);
        EXPECT_EQ(result & 0xFFFF, c.item);
    }
}

}  // namespace
