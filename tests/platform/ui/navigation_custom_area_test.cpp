// The custom area of the file dialogs: the client asks for it, adds its
// items, learns of clicks in it (tracked first) and of null events, and may
// rename the file while the dialog terminates; the same messages reach it
// when the headless back end answers at once, with the queued steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ditl_builder.h"
#include "foundation/file_sandbox.h"
#include "platform/corefoundation/CFBase.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Navigation.h"

namespace {

// What the client saw and does.
struct Client {
    // SetUp builds this handle and TearDown disposes of it, so a test that replaces the whole
    // Client must carry the handle over into the new one.
    Handle items = nullptr;
    bool clickOnStart = false;        // queue a click on item 1 and Return when the dialog starts
    std::string renameOnTerminate;    // UTF-8; empty: keep the name
    Rect offered{};
    bool dialogAtStart = false;
    // Starts at a value other than noErr, as first starts at -2, so that a run without a start
    // message cannot pass for a successful one.
    OSErr addResult = 1;
    DialogItemIndex first = -2;
    std::vector<SInt16> clicked;      // items of the area under the mouse-downs
    int nullEvents = 0;
    std::vector<NavEventCallbackMessage> messages;
};

// Runs inside NavDialogRun and leaves its findings in the Client behind ud. Every message is
// recorded before it is handled, so the tests can check the order as well as the effects.
void Events(NavEventCallbackMessage message, NavCBRecPtr parms, void* ud) {
    auto* c = static_cast<Client*>(ud);
    c->messages.push_back(message);
    switch (message) {
        case kNavCBCustomize:
            c->offered = parms->customRect;
            // The rectangle comes in without a width, so the size is counted from its left and
            // top; the first test reads the same 200 by 60 back from the driver.
            parms->customRect.right = short(parms->customRect.left + 200);
            parms->customRect.bottom = short(parms->customRect.top + 60);
            break;
        case kNavCBStart: {
            DialogRef d = GetDialogFromWindow(parms->window);
            c->dialogAtStart = d != nullptr;
            // Adding items works once the dialog runs: before that the same call fails with
            // kNavCustomControlMessageFailedErr, as the last test shows.
            c->addResult = NavCustomControl(parms->context, kNavCtlAddControlList, c->items);
            NavCustomControl(parms->context, kNavCtlGetFirstControlID, &c->first);
            if (c->clickOnStart && d) {
                ControlRef box = nullptr;
                // first is the offset in front of the client's own items, so its item 1 is dialog
                // item first + 1; with first 0 that is dialog item 1.
                GetDialogItemAsControl(d, DialogItemIndex(c->first + 1), &box);
                pv::ui::driver::ClickControl(box);
                // Return is queued behind the click; the other way round the dialog would be
                // confirmed before the click was handled.
                pv::ui::driver::TypeKey('\r');
            }
            break;
        }
        case kNavCBEvent: {
            EventRecord* ev = parms->eventData.eventDataParms.event;
            if (!ev) break;
            if (ev->what == nullEvent) ++c->nullEvents;
            if (ev->what == mouseDown) {
                DialogRef d = GetDialogFromWindow(parms->window);
                // GlobalToLocal converts for the current port, so the dialog's port has to be
                // current before the event's global point is converted.
                SetPortDialogPort(d);
                Point p = ev->where;
                GlobalToLocal(&p);
                // FindDialogItem counts from 0 and gives -1 for a miss. With first 0, a hit on the
                // check box gives 0 + 1 - 0 = 1 and a click beside the items gives 0.
                c->clicked.push_back(SInt16(FindDialogItem(d, p) + 1 - c->first));
            }
            break;
        }
        case kNavCBTerminate:
            if (!c->renameOnTerminate.empty()) {
                CFStringRef s = CFStringCreateWithCString(nullptr, c->renameOnTerminate.c_str(), kCFStringEncodingUTF8);
                // The reply is made with the name set here, so photo.png comes back as
                // renamed.png.
                NavDialogSetSaveFileName(parms->context, s);
                CFRelease(s);
            }
            break;
        default: break;
    }
}

class NavigationCustomArea : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::detail::ResetNavigation();
        pv::ui::detail::ResetDialogs();
        pv::ui::SetSleepDisabled(true);
        folder_ = box_.Path("work/out");
        pvtest::FileSandbox::Mkdir(folder_);
        client_.items = pvtest::MakeDitl({
            {kCheckBoxDialogItem, Rect{4, 4, 22, 180}, "Check me", 0},
            {kStaticTextDialogItem, Rect{30, 4, 46, 180}, "A note", 0},
        });
    }
    void TearDown() override {
        // Tests that dispose of a dialog themselves set dialog_ back to nil, which keeps this line
        // from disposing of it twice.
        if (dialog_) NavDialogDispose(dialog_);
        DisposeHandle(client_.items);
        pv::ui::detail::ResetNavigation();
        pv::ui::driver::Reset();
    }
    void Create(const char* name) {
        NavDialogCreationOptions options;
        NavGetDefaultDialogCreationOptions(&options);
        options.saveFileName = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
        ASSERT_EQ(NavCreatePutFileDialog(&options, FourCC("PNGf"), FourCC("PXVN"), Events, &client_, &dialog_), noErr);
        // This releases the reference made above; the dialog still knows the name afterwards, as
        // kNavCtlGetEditFileName shows.
        CFRelease(options.saveFileName);
        FSRef where;
        ASSERT_EQ(pv::files::PathToRef(folder_, where), noErr);
        NavCustomControl(dialog_, kNavCtlSetLocation, &where);
    }
    // Gives an empty string when the reply is not valid. The check is an EXPECT because an ASSERT
    // returns without a value and so fits void functions only.
    std::string ReplyName() {
        NavReplyRecord reply;
        EXPECT_EQ(NavDialogGetReply(dialog_, &reply), noErr);
        FSSpec spec;
        std::string path;
        if (reply.validRecord && NavReplyGetFSSpec(&reply, 1, &spec) == noErr) pv::files::SpecToPath(spec, path);
        NavDisposeReply(&reply);
        return path;
    }
    pvtest::FileSandbox box_;
    std::string folder_;
    Client client_;
    NavDialogRef dialog_ = nullptr;
};

TEST_F(NavigationCustomArea, TheWindowTracksTheItemsAndTellsTheClient) {
    client_.clickOnStart = true;
    client_.renameOnTerminate = "renamed.png";
    Create("photo.png");
    pv::ui::driver::KeyUp('x');  // some input, so that the dialog runs on the screen
    ASSERT_EQ(NavDialogRun(dialog_), noErr);
    EXPECT_EQ(client_.offered.right, client_.offered.left) << "offered without a width";
    EXPECT_TRUE(client_.dialogAtStart);
    EXPECT_EQ(client_.addResult, noErr);
    EXPECT_EQ(client_.first, 0);
    EXPECT_EQ(client_.clicked, std::vector<SInt16>{1});
    EXPECT_EQ(client_.messages.front(), kNavCBCustomize);
    EXPECT_EQ(client_.messages[1], kNavCBStart);
    EXPECT_EQ(client_.messages.back(), kNavCBTerminate);
    const Rect area = pv::ui::driver::LastFileDialogCustomArea();
    EXPECT_EQ(area.right - area.left, 200);
    EXPECT_EQ(area.bottom - area.top, 60);
    EXPECT_EQ(NavDialogGetUserAction(dialog_), kNavUserActionSaveAs);
    EXPECT_EQ(ReplyName(), folder_ + "/renamed.png") << "the name the dialog ended with";
    EXPECT_EQ(NavDialogGetWindow(dialog_), nullptr);
}

TEST_F(NavigationCustomArea, HeadlessAnswersRunTheQueuedSteps) {
    Create("photo.png");
    pv::ui::driver::ClickCustomItemInNextFileDialog(2);
    pv::ui::driver::ClickCustomItemInNextFileDialog(7);  // no such item
    pv::ui::driver::TypeNameInNextFileDialog("typed.png");
    // The answer takes the name the dialog shows by then, so the queued typed.png stands in the
    // reply instead of photo.png.
    pv::ui::driver::AnswerNextSaveDialogAsShown(folder_.c_str());
    testing::internal::CaptureStderr();
    ASSERT_EQ(NavDialogRun(dialog_), noErr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no custom item 7, step skipped"), std::string::npos) << err;
    EXPECT_TRUE(client_.dialogAtStart) << "an invisible dialog holds the items";
    EXPECT_EQ(client_.addResult, noErr);
    EXPECT_EQ(client_.clicked, std::vector<SInt16>{2});
    EXPECT_EQ(client_.nullEvents, 1);
    EXPECT_EQ(ReplyName(), folder_ + "/typed.png");

    // The steps belonged to that dialog; the next one shows the name it was given.
    NavDialogDispose(dialog_);
    dialog_ = nullptr;
    // Everything but the items goes back to its starting value, so what the second run records
    // cannot come from the first.
    client_ = Client{client_.items};
    Create("other.png");
    pv::ui::driver::AnswerNextSaveDialogAsShown(nullptr);
    ASSERT_EQ(NavDialogRun(dialog_), noErr);
    EXPECT_TRUE(client_.clicked.empty());
    EXPECT_EQ(ReplyName(), folder_ + "/other.png");
}

TEST_F(NavigationCustomArea, ItemsNeedAnAreaAndARunningDialog) {
    Create("photo.png");
    EXPECT_EQ(NavCustomControl(dialog_, kNavCtlAddControlList, client_.items), kNavCustomControlMessageFailedErr);
    DialogItemIndex first = 0;
    EXPECT_EQ(NavCustomControl(dialog_, kNavCtlGetFirstControlID, &first), kNavCustomControlMessageFailedErr);
    // A nil list is paramErr although the dialog is no more running than above, so the argument is
    // judged before the state.
    EXPECT_EQ(NavCustomControl(dialog_, kNavCtlAddControlList, nullptr), paramErr);
    CFStringRef name = nullptr;
    ASSERT_EQ(NavCustomControl(dialog_, kNavCtlGetEditFileName, &name), noErr);
    char text[32] = {};
    CFStringGetCString(name, text, sizeof text, kCFStringEncodingUTF8);
    EXPECT_STREQ(text, "photo.png");
    CFRelease(name);
}

}  // namespace
