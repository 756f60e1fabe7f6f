// Alerts shown through the window server: ALRTOK's message on the screen with
// its marks replaced, the keys of Alrttastenfilter on the application's
// alerts, and the unchanged headless answer.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/Alerts.h"
#include "foundation/Messages.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"

namespace {

class AlertDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::detail::ResetDialogs();
        pv::ui::SetSleepDisabled(true);
        savedPrefs_ = *G_origingParameterPtr;
        G_origingParameterPtr->Miscverboseconsole = 0;
        G_origingParameterPtr->Batchshowerrors = 0;
        G_origingParameterPtr->Batchsilentmode = 0;
        G_scriptaktiv = false;
        G_messagenormal = true;
        G_evtflag = false;
        G_showerrors = true;
        G_abbrechen = false;
        pv::alerts::AnswerAlertsWith(0);
    }
    void TearDown() override {
        *G_origingParameterPtr = savedPrefs_;
        G_abbrechen = false;
        pv::ui::detail::ResetDialogs();
        pv::ui::driver::Reset();
        for (const std::string& p : files_) std::remove(p.c_str());
    }
    std::string TempPath(const std::string& name) {
        files_.push_back(testing::TempDir() + "pv-alert-display-" + name + ".ppm");
        return files_.back();
    }
    static std::vector<char> Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Shows the interactive standard alert that ALRTOK shows, with this text,
    // and returns the captured screen.
    std::vector<char> CaptureStandardAlert(const std::string& text, const std::string& name) {
        const std::string path = TempPath(name);
        pv::ui::driver::CaptureNextAlert(path.c_str());
        pv::alerts::StandardAlert alert;
        alert.message = Str255(text);
        alert.defaultTitle = "OK";
        testing::internal::CaptureStderr();
        pv::alerts::ShowStandardAlert(alert);
        testing::internal::GetCapturedStderr();
        return Read(path);
    }
    Parameterrec savedPrefs_;
    std::vector<std::string> files_;
};

std::string Message(SInt16 n) {
    Str255 s;
    PVGetIndString(s, 400, n);
    return s.str();
}

std::string ReplaceFirst(std::string s, const std::string& with) {
    const std::size_t at = s.find('#');
    if (at != std::string::npos) s.replace(at, 1, with);
    return s;
}

TEST_F(AlertDisplay, AlrtokShowsTheMessageWithBothMarksReplaced) {
    const std::string raw = Message(29);
    ASSERT_EQ(std::count(raw.begin(), raw.end(), '#'), 2) << raw;
    const std::string replaced = ReplaceFirst(ReplaceFirst(raw, "-43"), "photo.jpg");

    // Interactive use: the alert is shown (and captured) before it answers.
    const std::string path = TempPath("alrtok");
    pv::ui::driver::CaptureNextAlert(path.c_str());
    testing::internal::CaptureStderr();
    ALRTOK(29, Str255("-43"), Str255("photo.jpg"), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[PV] Alert: " + replaced), std::string::npos) << err;
    const std::vector<char> shown = Read(path);
    ASSERT_GT(shown.size(), 1000u);

    // The same screen as an alert made with the replaced text, and another
    // screen than with either mark left in.
    EXPECT_TRUE(shown == CaptureStandardAlert(replaced, "replaced"));
    EXPECT_FALSE(shown == CaptureStandardAlert(raw, "raw"));
    EXPECT_FALSE(shown == CaptureStandardAlert(ReplaceFirst(raw, "-43"), "first-only"));
    EXPECT_FALSE(shown == CaptureStandardAlert(ReplaceFirst(ReplaceFirst(raw, "-43"), "photo.tif"), "other-name"));
}

TEST_F(AlertDisplay, KeysOfTheBatchAlert) {
    // Alert 2002 (OK, Cancel): Alrttastenfilter maps the keys; item 2 cancels the batch.
    struct Case {
        unsigned char ch;
        EventModifiers modifiers;
        bool cancelled;
    };
    const Case cases[] = {
        {13, 0, false}, {3, 0, false}, {27, 0, true}, {'.', cmdKey, true}, {'c', cmdKey, true}, {'C', cmdKey, true},
    };
    for (const Case& c : cases) {
        G_abbrechen = false;
        pv::ui::driver::TypeKey(c.ch, c.modifiers);
        testing::internal::CaptureStderr();
        ALRTOK(28, Str255("-36"), Str255(), 1);
        // Answered by the key: no headless line.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << int(c.ch);
        EXPECT_EQ(G_abbrechen, c.cancelled) << int(c.ch);
    }
    // A key the filter does not know leaves the alert to the headless answer.
    G_abbrechen = false;
    pv::ui::driver::TypeKey('x', cmdKey);
    testing::internal::CaptureStderr();
    ALRTOK(28, Str255("-36"), Str255(), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[PV] Alert 2002: " + ReplaceFirst(Message(28), "-36")), std::string::npos) << err;
    EXPECT_FALSE(G_abbrechen);
}

TEST_F(AlertDisplay, ClicksAnswerTheStandardAlert) {
    // Mystandardalert with three buttons: the other button is item 3.
    pv::ui::driver::AnswerNextModal(3);
    testing::internal::CaptureStderr();
    const SInt16 item = Mystandardalert(Str255("Replace the file?"), Str255("It exists."), Str255("Replace"),
                                        Str255("Cancel"), Str255("Keep Both"), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(item, 3);
    // Escape picks the button titled "Cancel".
    pv::ui::driver::TypeKey(27);
    EXPECT_EQ(Mystandardalert(Str255("Replace the file?"), Str255(""), Str255("Replace"), Str255("Cancel"),
                              Str255(""), 1),
              2);
    // Command and the first letter of button 3's title.
    pv::ui::driver::TypeKey('k', cmdKey);
    EXPECT_EQ(Mystandardalert(Str255("Replace the file?"), Str255(""), Str255("Replace"), Str255("Cancel"),
                              Str255("Keep Both"), 1),
              3);
}

// The application's alerts serve Apple events while they wait (an open
// queues its files, a script gets its answer): the event's handler runs
// during the alert and nothing is left held.
TEST_F(AlertDisplay, AppleEventsAreServedWhileAnAlertWaits) {
    static int calls;
    calls = 0;
    const AEEventClass cls = FourCC("PVts");
    const AEEventID id = FourCC("alrt");
    ASSERT_EQ(AEInstallEventHandler(
                  cls, id, [](const AppleEvent*, AppleEvent*, SRefCon) -> OSErr { return ++calls, noErr; }, 0, false),
              noErr);
    pv::ui::PostHighLevelEvent(cls, id, {});
    pv::ui::driver::AnswerNextModal(1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Mystandardalert(Str255("No camera is connected."), Str255(""), Str255("OK"), Str255(""), Str255(""), 1),
              1);
    testing::internal::GetCapturedStderr();
    AERemoveEventHandler(cls, id, nullptr, false);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(pv::ui::HeldHighLevelEventCount(), 0u);
}

TEST_F(AlertDisplay, HeadlessAnswersStayAsBefore) {
    // Nothing queued: default button, the text line, no window left over.
    testing::internal::CaptureStderr();
    pv::alerts::SetParamTexts(Str255("a"), Str255("b"), Str255(""), Str255("d"));
    Alrtausfuehren(506, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "[PV] Alert 506: a b d\n");
    EXPECT_EQ(FrontWindow(), nullptr);
    // The tests' preset answer wins even while input is queued.
    pv::alerts::AnswerAlertsWith(2);
    pv::ui::driver::TypeKey(13);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Alrtausfuehrenmitrueckgabe(2001, 0, Str255(), Str255()), 2);
    testing::internal::GetCapturedStderr();
    pv::alerts::AnswerAlertsWith(0);
}

}  // namespace
