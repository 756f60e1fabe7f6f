// The progress dialog, on the headless window server.
#include "foundation/ProgressDialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "foundation/DialogLifecycle.h"
#include "foundation/Messages.h"
#include "foundation/dialog_test_support.h"
#include "foundation/UpperServices.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"

namespace {

// The slideshow's sound steps the progress calls give, counted in place of
// the installed routine.
int g_movieSteps = 0;
// A plain function, not a lambda with captures, because the hook it is stored in is a bare
// function pointer without arguments.
void CountMovieStep() { ++g_movieSteps; }

using pvtest::ContentOf;
using pvtest::SettleEvents;

// Goes through the item's handle, so it returns the bytes the dialog holds, not the copy in the
// record. The type and box are fetched only because GetDialogItem hands back all three together.
std::string ItemText(DialogRef d, DialogItemIndex item) {
    DialogItemType kind = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(d, item, &kind, &h, &box);
    Str255 text;
    GetDialogItemText(h, text);
    return text.str();
}

// The box is in the dialog window's own coordinates, which lets the capture test use it directly
// as pixel positions in the image.
Rect ItemRect(DialogRef d, DialogItemIndex item) {
    DialogItemType kind = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(d, item, &kind, &h, &box);
    return box;
}

// Measures the content area without the title bar, so the result compares directly with the
// compact and extended height constants.
SInt16 WindowHeight(DialogRef d) {
    const Rect r = ContentOf(GetDialogWindow(d));
    return SInt16(r.bottom - r.top);
}

// Gives each test a known start: movie steps counted from 0, compact size, position slot 0. A test
// puts its record in rec_, and TearDown frees it. Tests never wait for real time; they move the
// record's tick fields into the past and then make the call that checks them.
class ProgressDialogTest : public pvtest::DialogEngineTest {
protected:
    void SetUp() override {
        DialogEngineTest::SetUp();
        // The counter is global and would otherwise carry the steps of the test before.
        g_movieSteps = 0;
        savedMovieEvent_ = pv::services::Documents().Slideshowmovieevent;
        pv::services::Documents().Slideshowmovieevent = &CountMovieStep;
        // Both values can be changed by a test: the size toggle writes the setting, and closing an
        // open dialog writes its position to the slot.
        G_origingParameterPtr->Showpercentdialog = 0;
        G_dialogposptr->pos[kProzentdialogposslot] = 0;
    }
    void TearDown() override {
        // Runs after a failed ASSERT in the test body too, so the counting routine never stays
        // installed for other tests.
        pv::services::Documents().Slideshowmovieevent = savedMovieEvent_;
        // Takes the pointer by reference and sets it to nil. A test that has already deleted its
        // record, or never got one, arrives here with nil, which the call accepts.
        Infodialogloeschen(rec_);
        DialogEngineTest::TearDown();
    }

    // A record whose delay has run out, with the dialog open and a phase
    // started (bar shown at once).
    void OpenWithBar(SInt32 modus = kProzentmodusnormal) {
        // Creates only the record; no dialog exists yet. Index 1 gives the button title "Stop".
        rec_ = Infodialogzeichnen(1, Str255("Reading files"), Str255("photo.jpg"), modus);
        ASSERT_NE(rec_, nullptr);
        // Backdates the start instead of waiting. The extra tick matters because the dialog opens
        // only once more than the delay has passed.
        rec_->starttick -= kProzentverzoegerung + 1;
        // This call notices that the delay is over and opens the dialog; true asks for the bar at
        // once rather than after a further deadline.
        Prozentbalkenzeichnen(rec_, true);
        ASSERT_TRUE(rec_->dialogoffen);
        ASSERT_NE(rec_->dialog, nullptr);
        ASSERT_NE(rec_->balken, nullptr);
        SettleEvents();
    }

    // Looked up anew at each call, because a test may close one dialog and open another. The
    // dialog must be open: rec_->dialog is used without a check.
    ControlRef Stop() {
        ControlRef c = nullptr;
        GetDialogItemAsControl(rec_->dialog, kProzentitemstop, &c);
        return c;
    }

    Prozentdialogrec* rec_ = nullptr;
    void (*savedMovieEvent_)() = nullptr;
};

// Ticks are sixtieths of a second, rounded to the nearest second: 29 gives 0, 30 gives 1, 89 still
// 1 and 90 gives 2. 3599 ticks are 59.98 seconds and show as a full minute. Ten minutes, 36000
// ticks, is the last value shown; one tick more, or a negative count, gives dashes.
TEST(ProgressTimeText, RoundsSecondsAndLimitsToTenMinutes) {
    const struct {
        SInt32 ticks;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},      {29, "00:00:00"},     {30, "00:00:01"},     {59, "00:00:01"},
        {60, "00:00:01"},     {89, "00:00:01"},     {90, "00:00:02"},     {3599, "00:01:00"},
        {36000, "00:10:00"},  {36001, "--:--:--"},  {-1, "--:--:--"},     {2'000'000, "--:--:--"},
    };
    for (const auto& c : cases) EXPECT_EQ(Prozentzeittext(c.ticks), c.text) << c.ticks;
}

TEST_F(ProgressDialogTest, ModesWithoutRecord) {
    // These two modes return nil by design, so callers go on to pass nil to every other call. The
    // rest of the test makes sure each of them puts up with that.
    EXPECT_EQ(Infodialogzeichnen(1, Str255("a"), Str255("b"), kProzentmodusohnerecord), nullptr);
    EXPECT_EQ(Infodialogzeichnen(1, Str255("a"), Str255("b"), kProzentmodusohnerecord4), nullptr);
    // Every call takes nil.
    Prozentdialogrec* none = nullptr;
    bool cancelled = false;
    Prozentbalkenzeichnen(none, true);
    Prozentbalkenloeschen(none);
    Prozentzahlsetzenmitabbrechen(none, 50, true, cancelled);
    Musterbalkenzeichnen(none);
    Musterkreiseln(none, cancelled, true, false, EventRecord{});
    Infotitelausgeben(none, Str255("x"));
    Infotitelausgebennr(none, 1);
    Infotitelausgebennrplus(none, 1, Str255("x"));
    Progresssofortausgeben(none);
    ProzentZahlSetzen(none, 10);
    // 7 is neither of the flag's values 0 and 1, so finding it afterwards proves that nothing was
    // written.
    SInt16 c16 = 7;
    ProzentZahlSetzenInt(none, 10, 1, &c16);
    EXPECT_EQ(c16, 7);
    SInt32 c32 = 7;
    MusterKreiselnC(none, &c32);
    EXPECT_EQ(c32, 7);
    Infodialogloeschen(none);
    EXPECT_FALSE(cancelled);
    // The slideshow's movie still moves on at each percentage call.
    EXPECT_EQ(g_movieSteps, 3);
}

TEST_F(ProgressDialogTest, QuietModeNeverShowsButTheMovieAdvances) {
    rec_ = Infodialogzeichnen(1, Str255("a"), Str255("b"), kProzentmodusstill);
    ASSERT_NE(rec_, nullptr);
    EXPECT_EQ(rec_->modus, kProzentmodusstill);
    // Far past the delay, so if the dialog stays closed it is the mode that keeps it closed, not
    // the time.
    rec_->starttick -= 10 * kProzentverzoegerung;
    // A click left waiting in the queue; cancelled must still be false at the end although the
    // calls below allow cancelling.
    pv::ui::driver::Click(Point{400, 400});
    bool cancelled = false;
    Prozentbalkenzeichnen(rec_, true);
    for (SInt16 p = 10; p <= 50; p += 10) Prozentzahlsetzenmitabbrechen(rec_, p, true, cancelled);
    Musterbalkenzeichnen(rec_);
    // Makes the next spin due, so that the call is not skipped merely for coming too soon.
    rec_->letzterkreiseltick -= 100;
    Musterkreiseln(rec_, cancelled, true, false, EventRecord{});
    Infotitelausgeben(rec_, Str255("title"));
    Progresssofortausgeben(rec_);
    // The five percentage calls, 10 to 50, and nothing from the bar, spin or title calls.
    EXPECT_EQ(g_movieSteps, 5);
    EXPECT_FALSE(rec_->dialogoffen);
    EXPECT_EQ(rec_->dialog, nullptr);
    EXPECT_EQ(G_dialoganz, 0);
    // In this mode a new title is not even stored, unlike in the normal mode before its dialog
    // opens.
    EXPECT_TRUE(rec_->text1.empty());
    EXPECT_FALSE(cancelled);
    Infodialogloeschen(rec_);
    EXPECT_EQ(rec_, nullptr);
}

TEST_F(ProgressDialogTest, IllegalModeIsLoggedAndBehavesNormally) {
    // The message is looked for with the verbose setting on, so it is switched on before the
    // record is created.
    G_origingParameterPtr->Miscverboseconsole = 1;
    testing::internal::CaptureStderr();
    rec_ = Infodialogzeichnen(1, Str255("a"), Str255("b"), 7);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Illegal mode in InfoDialogZeichnen"), std::string::npos) << out;
    ASSERT_NE(rec_, nullptr);
    // Opens the dialog without waiting for the delay, which shows that the record made with mode 7
    // is fully usable.
    Progresssofortausgeben(rec_);
    EXPECT_TRUE(rec_->dialogoffen);
}

TEST_F(ProgressDialogTest, OpensOnlyAfterItsDelay) {
    rec_ = Infodialogzeichnen(1, Str255("Reading"), Str255("file"), kProzentmodusnormal);
    ASSERT_NE(rec_, nullptr);
    bool cancelled = false;
    Prozentbalkenzeichnen(rec_, true);
    // Even reaching 100 percent does not open the dialog early; only time does.
    for (SInt16 p = 0; p <= 100; p += 20) Prozentzahlsetzenmitabbrechen(rec_, p, true, cancelled);
    Musterbalkenzeichnen(rec_);
    Infotitelausgeben(rec_, Str255("Still reading"));
    EXPECT_FALSE(rec_->dialogoffen);
    EXPECT_EQ(G_dialoganz, 0);
    // Until the dialog opens, the record keeps the title, and the latest one replaces the one
    // given at creation.
    EXPECT_EQ(rec_->text1, "Still reading");

    rec_->starttick -= 200;  // 200 ticks: still too early
    Prozentbalkenzeichnen(rec_, true);
    EXPECT_FALSE(rec_->dialogoffen);

    // 200 + 41 = 241 ticks, just over the delay of 240.
    rec_->starttick -= 41;  // now more than 240
    Prozentbalkenzeichnen(rec_, true);
    ASSERT_TRUE(rec_->dialogoffen);
    EXPECT_EQ(G_dialoganz, 1);
    EXPECT_EQ(G_dialogindex[0], kProzentdialogid);
    // The window carries a pointer to its record, so the record must live as long as the window.
    EXPECT_EQ(GetWRefCon(GetDialogWindow(rec_->dialog)), rec_);
    EXPECT_EQ(ItemText(rec_->dialog, kProzentitemtext1), "Still reading");
    EXPECT_EQ(ItemText(rec_->dialog, kProzentitemtext2), "file");
    EXPECT_TRUE(IsControlVisible(rec_->balken));
    ControlKind kind{};
    GetControlKind(rec_->balken, &kind);
    EXPECT_EQ(kind.kind, kControlKindProgressBar);
    EXPECT_EQ(GetControl32BitMaximum(rec_->balken), 100);

    Str255 stop;
    GetControlTitle(Stop(), stop);
    EXPECT_EQ(stop, "Stop");
    // The percentage calls above allowed cancelling, but that was before the dialog opened. The
    // button starts disabled until a call on the open dialog allows it.
    EXPECT_FALSE(IsControlEnabled(Stop()));

    Infodialogloeschen(rec_);
    EXPECT_EQ(rec_, nullptr);
    EXPECT_EQ(G_dialoganz, 0);
}

TEST_F(ProgressDialogTest, ShortOperationOnlyFreesTheRecord) {
    rec_ = Infodialogzeichnen(2, Str255("a"), Str255("b"), kProzentmodusnormal3);
    bool cancelled = false;
    Prozentbalkenzeichnen(rec_, true);
    Prozentzahlsetzenmitabbrechen(rec_, 100, true, cancelled);
    // Taken before the record is freed, since a dialog opened by mistake would be gone afterwards.
    WindowRef front = FrontWindow();
    Infodialogloeschen(rec_);
    EXPECT_EQ(rec_, nullptr);
    EXPECT_EQ(front, nullptr);
}

TEST_F(ProgressDialogTest, PositionComesFromAndGoesBackToItsSlot) {
    // Positionpacken takes the vertical coordinate first, MoveWindow the horizontal one. That is
    // why the move to 420, 350 below is expected back as (350, 420).
    G_dialogposptr->pos[kProzentdialogposslot] = Positionpacken(300, 400);
    OpenWithBar();
    EXPECT_EQ(Dialogpositionholen(rec_->dialog), Positionpacken(300, 400));
    MoveWindow(GetDialogWindow(rec_->dialog), 420, 350, false);
    Infodialogloeschen(rec_);
    EXPECT_EQ(G_dialogposptr->pos[kProzentdialogposslot], Positionpacken(350, 420));
}

TEST_F(ProgressDialogTest, StopTitleComesFromItsList) {
    // Index 2 picks another title from the list than the index 1 used elsewhere, so the text
    // cannot come from the dialog's own button.
    rec_ = Infodialogzeichnen(2, Str255("a"), Str255("b"), kProzentmodusnormal);
    Progresssofortausgeben(rec_);
    ASSERT_TRUE(rec_->dialogoffen);
    Str255 title;
    GetControlTitle(Stop(), title);
    EXPECT_EQ(title, "Cancel");
    Infodialogloeschen(rec_);

    // Without a title of its own (index 0, or one the list lacks) the button
    // keeps the dialog's "Stop": a blank button was shown where Stop works.
    for (SInt16 index : {SInt16(0), SInt16(-1), SInt16(40)}) {
        // Each pass frees its record before the next one replaces the pointer.
        rec_ = Infodialogzeichnen(index, Str255("a"), Str255("b"), kProzentmodusnormal);
        Progresssofortausgeben(rec_);
        GetControlTitle(Stop(), title);
        EXPECT_EQ(title, "Stop") << index;
        Infodialogloeschen(rec_);
    }
}

TEST_F(ProgressDialogTest, PercentagesAreClampedAndNeverGoBack) {
    OpenWithBar();
    bool cancelled = false;
    Prozentzahlsetzenmitabbrechen(rec_, 150, false, cancelled);
    EXPECT_EQ(GetControl32BitValue(rec_->balken), 100);
    EXPECT_EQ(rec_->letzterprozent, 100);

    // The clamped 150 left the last percentage at 100. Without a new phase, which resets it, the
    // lower values below would be ignored as going back.
    Prozentbalkenzeichnen(rec_, true);  // a new phase starts at 0
    Prozentzahlsetzenmitabbrechen(rec_, -5, false, cancelled);
    EXPECT_EQ(GetControl32BitValue(rec_->balken), 0);
    Prozentzahlsetzenmitabbrechen(rec_, 40, false, cancelled);
    EXPECT_EQ(GetControl32BitValue(rec_->balken), 40);
    // 30 is less than the 40 already shown, so both the bar and the stored percentage stay at 40.
    Prozentzahlsetzenmitabbrechen(rec_, 30, false, cancelled);
    EXPECT_EQ(GetControl32BitValue(rec_->balken), 40);
    EXPECT_EQ(rec_->letzterprozent, 40);
    ProzentZahlSetzen(rec_, 70000);
    EXPECT_EQ(GetControl32BitValue(rec_->balken), 100);
    EXPECT_FALSE(cancelled);
}

TEST_F(ProgressDialogTest, TimeTextsShowElapsedAndRemaining) {
    OpenWithBar();
    rec_->phasenstarttick = SInt32(TickCount()) - 120;  // two seconds into the phase, however long opening took
    bool cancelled = false;
    // At 50 percent the remaining time equals the elapsed time: 120 ticks gone, 120 to go, both
    // two seconds. Up to 29 ticks of slow running still round to 2.
    Prozentzahlsetzenmitabbrechen(rec_, 50, true, cancelled);
    EXPECT_EQ(ItemText(rec_->dialog, kProzentitemvergangen), "00:00:02");
    EXPECT_EQ(ItemText(rec_->dialog, kProzentitemrest), "00:00:02");
    // 36000 added to the 120 ticks already elapsed goes past the 36000 that can still be shown.
    rec_->phasenstarttick -= 36000;  // over ten minutes
    Prozentzahlsetzenmitabbrechen(rec_, 60, true, cancelled);
    EXPECT_EQ(ItemText(rec_->dialog, kProzentitemvergangen), "--:--:--");
}

TEST_F(ProgressDialogTest, StopClickCancelsOnlyWhenAllowed) {
    OpenWithBar();
    // Not allowed: the button is hidden and a click there does nothing.
    pv::ui::driver::ClickDialogItem(rec_->dialog, kProzentitemstop);
    SInt16 c16 = 0;
    ProzentZahlSetzenInt(rec_, 10, 0, &c16);
    EXPECT_EQ(c16, 0);
    EXPECT_FALSE(IsControlVisible(Stop()));
    // Drops whatever is left of the refused click, so that it cannot count as a cancel once
    // cancelling is allowed.
    FlushEvents(everyEvent, 0);
    SettleEvents();

    // Allowed: shown, enabled, and the click is seen at the next increase.
    ProzentZahlSetzenInt(rec_, 20, 1, &c16);
    EXPECT_TRUE(IsControlVisible(Stop()));
    EXPECT_TRUE(IsControlEnabled(Stop()));
    EXPECT_EQ(c16, 0);
    // The click only waits in the queue. The flag changes when the call for 30 percent handles
    // events, so a caller sees a cancel no sooner than its next call.
    pv::ui::driver::ClickDialogItem(rec_->dialog, kProzentitemstop);
    ProzentZahlSetzenInt(rec_, 30, 1, &c16);
    EXPECT_EQ(c16, 1);
    // Later calls leave the flag alone.
    ProzentZahlSetzenInt(rec_, 40, 1, &c16);
    EXPECT_EQ(c16, 1);
}

TEST_F(ProgressDialogTest, KeysDoNotCancel) {
    OpenWithBar();
    bool cancelled = false;
    // Escape, Command-period and Return, the keys that usually work a dialog's buttons on the Mac.
    pv::ui::driver::KeyDown(27);
    pv::ui::driver::KeyDown('.', cmdKey);
    pv::ui::driver::KeyDown('\r');
    for (SInt16 p = 10; p <= 60; p += 10) Prozentzahlsetzenmitabbrechen(rec_, p, true, cancelled);
    EXPECT_FALSE(cancelled);
    EXPECT_TRUE(pv::ui::detail::InputQueueEmpty());  // the keys were taken and ignored
    EXPECT_TRUE(rec_->dialogoffen);
}

TEST_F(ProgressDialogTest, LateBarStaysHiddenAtNinetyAndMore) {
    rec_ = Infodialogzeichnen(1, Str255("a"), Str255("b"), kProzentmodusnormal);
    rec_->starttick -= kProzentverzoegerung + 1;
    // With false the dialog opens but its bar stays hidden until the phase's own deadline,
    // balkenfrist, has passed.
    Prozentbalkenzeichnen(rec_, false);
    ASSERT_TRUE(rec_->dialogoffen);
    SettleEvents();
    EXPECT_FALSE(IsControlVisible(rec_->balken));
    rec_->balkenfrist -= kProzentverzoegerung + 1;  // the phase's deadline has passed

    // Queued before the 95 percent call and left there by it; the same click then cancels at the
    // 50 percent call.
    pv::ui::driver::ClickDialogItem(rec_->dialog, kProzentitemstop);
    bool cancelled = false;
    Prozentzahlsetzenmitabbrechen(rec_, 95, true, cancelled);
    EXPECT_FALSE(IsControlVisible(rec_->balken));
    EXPECT_FALSE(cancelled);
    EXPECT_FALSE(pv::ui::detail::InputQueueEmpty());  // the click was not looked at

    // Below 90 the bar comes up (even though the percentage went down) and
    // the pending click is handled.
    Prozentzahlsetzenmitabbrechen(rec_, 50, true, cancelled);
    EXPECT_TRUE(IsControlVisible(rec_->balken));
    EXPECT_EQ(GetControl32BitValue(rec_->balken), 50);
    EXPECT_TRUE(cancelled);
}

TEST_F(ProgressDialogTest, BarHidesWhenAsked) {
    OpenWithBar();
    EXPECT_TRUE(IsControlVisible(rec_->balken));
    Prozentbalkenloeschen(rec_);
    EXPECT_FALSE(IsControlVisible(rec_->balken));
    EXPECT_FALSE(rec_->balkengezeigt);
}

TEST_F(ProgressDialogTest, SizeToggleSwitchesBetweenCompactAndExtended) {
    OpenWithBar();
    EXPECT_EQ(WindowHeight(rec_->dialog), kProzenthoehekompakt);
    // The toggle may change only the height, so the width is kept here for comparison after two
    // switches.
    const SInt16 width = SInt16(ContentOf(GetDialogWindow(rec_->dialog)).right -
                                ContentOf(GetDialogWindow(rec_->dialog)).left);
    bool cancelled = false;
    pv::ui::driver::ClickDialogItem(rec_->dialog, kProzentitemumschalter);
    Prozentzahlsetzenmitabbrechen(rec_, 10, true, cancelled);
    EXPECT_EQ(WindowHeight(rec_->dialog), kProzenthoeheerweitert);
    // The click also writes the setting, which is how the chosen size outlasts this dialog.
    EXPECT_EQ(G_origingParameterPtr->Showpercentdialog, 1);
    FlushEvents(everyEvent, 0);  // a user item does not track: its mouse-up is left
    SettleEvents();
    pv::ui::driver::ClickDialogItem(rec_->dialog, kProzentitemumschalter);
    Prozentzahlsetzenmitabbrechen(rec_, 20, true, cancelled);
    EXPECT_EQ(WindowHeight(rec_->dialog), kProzenthoehekompakt);
    EXPECT_EQ(G_origingParameterPtr->Showpercentdialog, 0);
    EXPECT_EQ(SInt16(ContentOf(GetDialogWindow(rec_->dialog)).right - ContentOf(GetDialogWindow(rec_->dialog)).left),
              width);
    EXPECT_FALSE(cancelled);

    // The setting decides the size the next dialog opens with.
    Infodialogloeschen(rec_);
    // Set while no dialog is open, because the size is taken from the setting on opening.
    G_origingParameterPtr->Showpercentdialog = 1;
    OpenWithBar();
    EXPECT_EQ(WindowHeight(rec_->dialog), kProzenthoeheerweitert);
}

TEST_F(ProgressDialogTest, IndeterminateBarSpinsAtMostEveryThirtyTicks) {
    OpenWithBar();
    Musterbalkenzeichnen(rec_);
    Boolean indeterminate = false;
    GetControlData(rec_->balken, kControlEntireControl, kControlProgressBarIndeterminateTag, sizeof indeterminate,
                   &indeterminate, nullptr);
    EXPECT_TRUE(indeterminate);

    bool cancelled = false;
    // Makes a spin due. The first call then renews the tick, so the second, right after it, finds
    // the interval not yet over and leaves the animation phase alone.
    rec_->letzterkreiseltick -= kProzentkreiselintervall;
    const int before = pv::ui::ProgressAnimationPhase(rec_->balken);
    Musterkreiseln(rec_, cancelled, false, false, EventRecord{});
    const int after = pv::ui::ProgressAnimationPhase(rec_->balken);
    EXPECT_NE(after, before);
    EXPECT_TRUE(IsControlVisible(rec_->balken));
    Musterkreiseln(rec_, cancelled, false, false, EventRecord{});  // too soon: nothing
    EXPECT_EQ(pv::ui::ProgressAnimationPhase(rec_->balken), after);

    // The C entry enables Stop and reports the click.
    SInt32 c32 = 5;
    rec_->letzterkreiseltick -= kProzentkreiselintervall;
    MusterKreiselnC(rec_, &c32);
    EXPECT_EQ(c32, 0);
    EXPECT_TRUE(IsControlEnabled(Stop()));
    SettleEvents();
    pv::ui::driver::ClickDialogItem(rec_->dialog, kProzentitemstop);
    rec_->letzterkreiseltick -= kProzentkreiselintervall;
    MusterKreiselnC(rec_, &c32);
    EXPECT_EQ(c32, 1);

    // An event handed in by the caller is used instead of the queue's.
    EventRecord key{};
    key.what = keyDown;
    key.message = 27;
    rec_->letzterkreiseltick -= kProzentkreiselintervall;
    cancelled = false;
    Musterkreiseln(rec_, cancelled, true, true, key);
    EXPECT_FALSE(cancelled);
}

TEST_F(ProgressDialogTest, TitleOperations) {
    rec_ = Infodialogzeichnen(1, Str255("first"), Str255("second"), kProzentmodusnormal);
    Str255 n1;
    // Fetches the numbered string itself, so the test does not depend on its wording.
    Stringholen(1, n1);
    // The dialog is not open yet, so the title goes into the record and appears when the dialog
    // opens.
    Infotitelausgebennr(rec_, 1);
    EXPECT_EQ(rec_->text1, n1);
    Progresssofortausgeben(rec_);
    ASSERT_TRUE(rec_->dialogoffen);
    EXPECT_EQ(ItemText(rec_->dialog, kProzentitemtext1), n1.str());
    // The string and the addition are joined by one space.
    Infotitelausgebennrplus(rec_, 1, Str255("photo.jpg"));
    EXPECT_EQ(ItemText(rec_->dialog, kProzentitemtext1), n1.str() + " photo.jpg");
    Infotitelausgeben(rec_, Str255("Done"));
    EXPECT_EQ(ItemText(rec_->dialog, kProzentitemtext1), "Done");
}

// A line naming a file whose name Mac Roman cannot hold (it comes as UTF-8,
// as the batch run's entries do) shows the name's own characters, in the
// open dialog and in one that opens later; Mac Roman lines stay Mac Roman.
TEST_F(ProgressDialogTest, LinesWithNamesOfAnyScriptShowTheirCharacters) {
    auto shown = [](DialogRef d, DialogItemIndex item) {
        ControlRef c = nullptr;
        // EXPECT, not ASSERT, since an ASSERT cannot be used in a function that returns a value;
        // the nil check below covers a failure.
        EXPECT_EQ(GetDialogItemAsControl(d, item, &c), noErr);
        return c ? pv::ui::StaticTextUtf8(c) : std::string();
    };
    const std::string japanese = "\xE5\x86\x99\xE7\x9C\x9F.jpg";
    rec_ = Infodialogzeichnen(1, Str255("first"), Str255(japanese), kProzentmodusnormal);
    Progresssofortausgeben(rec_);
    ASSERT_TRUE(rec_->dialogoffen);
    EXPECT_EQ(shown(rec_->dialog, kProzentitemtext2), japanese);
    Str255 n1;
    Stringholen(1, n1);
    Infotitelausgebennrplus(rec_, 1, Str255(japanese));
    // The numbered string is Mac Roman and the name UTF-8, so one line mixes both; only the first
    // part is converted for the comparison.
    EXPECT_EQ(shown(rec_->dialog, kProzentitemtext1), pv::text::MacRomanToUtf8(n1.view()) + " " + japanese);
    // A lone byte 8E cannot be UTF-8. It is read as the Mac Roman e with acute accent, which is C3
    // A9 in UTF-8.
    Infotitelausgeben(rec_, Str255("Caf\x8E"));  // Mac Roman
    EXPECT_EQ(shown(rec_->dialog, kProzentitemtext1), "Caf\xC3\xA9");
}

// Reads a binary PPM (P6, maxval 255) as written by WriteScreenPPM.
struct Image {
    int width = 0, height = 0;
    std::vector<UInt8> rgb;
    // Three bytes a pixel, rows from the top without padding: in an image 10 wide, x 3 and y 2
    // start at (2 * 10 + 3) * 3 = 69. Nothing is checked, so callers must stay inside the image.
    const UInt8* at(int x, int y) const { return &rgb[(std::size_t(y) * width + x) * 3]; }
};

bool ReadPPM(const std::string& path, Image& img) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> img.width >> img.height >> maxval;
    // Skips exactly the one whitespace byte that ends the header. Skipping all whitespace would
    // eat pixels whose value happens to be that of a space or newline.
    in.get();
    // Tested before the buffer is sized, so a header that could not be read never leads to an
    // allocation from bad dimensions.
    if (magic != "P6" || maxval != 255 || img.width <= 0 || img.height <= 0) return false;
    img.rgb.resize(std::size_t(img.width) * img.height * 3);
    in.read(reinterpret_cast<char*>(img.rgb.data()), std::streamsize(img.rgb.size()));
    // A file with too few pixel bytes sets the stream's fail state and so returns false.
    return bool(in);
}

bool Same(const UInt8* a, const UInt8* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

TEST_F(ProgressDialogTest, HeadlessCaptureShowsBarAndTimeTexts) {
    G_origingParameterPtr->Showpercentdialog = 1;
    G_dialogposptr->pos[kProzentdialogposslot] = Positionpacken(200, 300);
    OpenWithBar();
    // 150 ticks are 2.5 seconds, the least that rounds to 3; anything up to 209 still does, which
    // leaves 59 ticks for the capture's own delay.
    rec_->phasenstarttick -= 150;
    bool cancelled = false;
    Prozentzahlsetzenmitabbrechen(rec_, 50, true, cancelled);
    SettleEvents();

    const Rect content = ContentOf(GetDialogWindow(rec_->dialog));
    ASSERT_EQ(content.bottom - content.top, kProzenthoeheerweitert);
    // The process number keeps test runs going on at the same time from overwriting each other's
    // picture.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("pv_progress_" + std::to_string(::getpid()) + ".ppm")).string();
    ASSERT_EQ(pv::ui::WriteScreenPPM(path.c_str(), &content), noErr);
    Image img;
    const bool read = ReadPPM(path, img);
    // Removed before the result is asserted, so a failed read leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(read);
    // The picture must have one pixel per window unit, because window coordinates are used as
    // pixel positions from here on.
    ASSERT_EQ(img.width, content.right - content.left);
    ASSERT_EQ(img.height, content.bottom - content.top);

    // The bar: its left part (filled to 50 %) differs from its right end and
    // from the dialog's background beside it.
    const Rect bar = rec_->balkenrect;
    const int mid = (bar.top + bar.bottom) / 2;
    // Sample points well away from the fill's edge: in a bar 400 wide, filled to 200, they lie at
    // 100 and 350.
    const UInt8* filled = img.at(bar.left + (bar.right - bar.left) / 4, mid);
    const UInt8* empty = img.at(bar.right - (bar.right - bar.left) / 8, mid);
    const UInt8* background = img.at(bar.left - 4, mid);
    EXPECT_FALSE(Same(filled, empty));
    EXPECT_FALSE(Same(filled, background));

    // The time texts are drawn: dark pixels inside items 7 and 9, none in the
    // empty band between the labels and the window's bottom.
    auto darkPixels = [&](const Rect& r) {
        int n = 0;
        // Clipped only at the right and bottom, so the rectangle's top and left must not be
        // negative.
        for (int y = r.top; y < r.bottom && y < img.height; ++y)
            for (int x = r.left; x < r.right && x < img.width; ++x) {
                const UInt8* p = img.at(x, y);
                if (p[0] < 96 && p[1] < 96 && p[2] < 96) ++n;
            }
        return n;
    };
    // More than 10 dark pixels are asked for, so that a stray dot does not pass as text.
    EXPECT_GT(darkPixels(ItemRect(rec_->dialog, kProzentitemvergangen)), 10);
    EXPECT_GT(darkPixels(ItemRect(rec_->dialog, kProzentitemrest)), 10);
    // Top, left, bottom, right: rows 122 to 128, columns 180 to 399. A dark pixel here would mean
    // that text or a frame has spilled out of its place.
    EXPECT_EQ(darkPixels(Rect{122, 180, 129, 400}), 0);
    EXPECT_EQ(ItemText(rec_->dialog, kProzentitemvergangen), "00:00:03");
}

}  // namespace
