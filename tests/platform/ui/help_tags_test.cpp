// Help tags and modal windows: while an alert or a modal dialog is in front,
// the windows behind it (which take no clicks) show no tags; the modal
// window itself does, and the others again once it is gone.
#include <gtest/gtest.h>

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

class HelpTags : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::detail::ResetHelpTags();
        HMSetHelpTagsDisplayed(true);
    }
    void TearDown() override {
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
    std::vector<WindowRef> windows_;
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

}  // namespace
