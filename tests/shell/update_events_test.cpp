// Update routing by window kind, the notes of the front image, suspend and
// resume, and high-level events; seen in the windows' pixels and update
// regions and in the notes shown.
#include <gtest/gtest.h>

#include "foundation/WindowLookup.h"

#include <algorithm>

#include <string>
#include <vector>

#include "browser/NoteAlertsSeam.h"
#include "foundation/file_sandbox.h"
#include "shell/UpdateEvents.h"
#include "platform/appleevents/AEProcess.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "foundation/window_kinds_support.h"
#include "support/settings_state.h"
#include "windows/ClipboardWindow.h"
#include "windows/FileListWindow.h"
#include "windows/ImageDrawing.h"
#include "windows/LayoutWindow.h"

namespace {

using pvtest::WindowKinds;

RGBColor PixelOf(WindowRef w, short h, short v) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(w);
    RGBColor c{};
    GetCPixel(h, v, &c);
    SetPort(saved);
    return c;
}

bool SameColour(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

bool UpdatePending(WindowRef w) {
    RgnHandle rgn = NewRgn();
    GetWindowRegion(w, kWindowUpdateRgn, rgn);
    const bool pending = !EmptyRgn(rgn);
    DisposeRgn(rgn);
    return pending;
}

void Invalidate(WindowRef w) {
    Rect r;
    GetWindowPortBounds(w, &r);
    InvalWindowRect(w, &r);
}

class UpdateEvents : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        WindowKinds::Clear();
        saved_ = *G_origingParameterPtr;
        G_origingParameterPtr->Batchsilentmode = 0;
        G_origingParameterPtr->Displayusepatternfortransparency = 1;
        G_origingParameterPtr->Defaultprofilemode = 0;
        G_dialoganz = 0;
        G_scriptaktiv = false;
        G_shownotifications = true;
        G_zwischenablageoeffnen = false;
        G_mausform = 0;
    }
    void TearDown() override {
        pv::ui::driver::Reset();
        WindowKinds::Clear();
        *G_origingParameterPtr = saved_;
        G_dialoganz = 0;
        G_scriptaktiv = false;
        G_shownotifications = true;
        G_zwischenablageoeffnen = false;
        G_mausform = -1;
    }
    // An image in the front window whose file is `name` in the sandbox.
    Bildrec* FrontImage(const std::string& name = "photo.tif") {
        Bildrec* b = kinds.Image(WindowKinds::Window());
        FileSandbox::Write(box.Path("work/" + name), "data");
        b->Dateispec = FileSandbox::Spec(box.Path("work/" + name));
        b->Dateivorhanden = true;
        b->Bildtiefe = 8;
        return b;
    }
    // The notes shown so far: number and text.
    std::vector<std::pair<SInt32, std::string>> Notes() {
        std::vector<std::pair<SInt32, std::string>> notes;
        for (const auto& n : noteLog_.Notes()) notes.emplace_back(n.nr, n.text);
        return notes;
    }
    // Forgets the notes so far.
    void ClearCalls() {
        noteLog_.Clear();
    }
    pv::browser::detail::ScopedNoteLog noteLog_;
    using FileSandbox = pvtest::FileSandbox;
    FileSandbox box;
    WindowKinds kinds;
    Parameterrec saved_;
};

// Every kind reaches its redraw with its window, inside the update bracket,
// and its update region is empty afterwards.
TEST_F(UpdateEvents, RoutesEachKindToItsRedraw) {
    struct Case {
        const char* routine;
        WindowRef window;
    };
    WindowRef layout = WindowKinds::Window();
    kinds.Layout(layout);
    WindowRef image = WindowKinds::Window();
    Bildrec* bild = kinds.Image(image);
    WindowRef list = WindowKinds::Window();
    G_listerec.Listefenster = list;
    WindowRef clip = WindowKinds::Window();
    G_clipboardrec.Clipfenster = clip;
    WindowRef browser = WindowKinds::Window();
    Browserrec* brec = kinds.Browser(browser);
    WindowRef story = WindowKinds::Window();
    kinds.Storyboard(story);
    WindowRef batch = WindowKinds::Window();
    kinds.Batch(batch);
    WindowRef show = WindowKinds::Window();
    WindowRef tool = WindowKinds::Window();
    G_slideshowrec.Showfenster = show;
    G_slideshowrec.Toolfenster = tool;
    SelectWindow(layout);  // no image in front: no notes

    const Case cases[] = {
        {"Redraw_layout", layout},      {"Redraw", image},          {"Redrawlistefenster", list},
        {"Redrawclipboardfenster", clip}, {"Redrawbrowser", browser}, {"Redrawstoryboard", story},
        {"Redrawmehrfach", batch},      {"Redrawslideshow", show},  {"Dodrawliste", tool},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        ClearCalls();
        Invalidate(c.window);
        ASSERT_TRUE(UpdatePending(c.window));
        UpdateEventAusfuehren(c.window);
        EXPECT_FALSE(UpdatePending(c.window));
    }
    // The browser's record is the one its window is drawn with.
    Browserrec* found = nullptr;
    EXPECT_TRUE(Browsersuchen(found, browser));
    EXPECT_EQ(found, brec);
    (void)bild;

    // An unknown window and nil are left alone: nothing is drawn.
    ClearCalls();
    WindowRef stranger = WindowKinds::Window();
    const RGBColor red{0xFFFF, 0, 0};
    WindowKinds::Paint(stranger, red);
    UpdateEventAusfuehren(stranger);
    UpdateEventAusfuehren(nullptr);
    EXPECT_TRUE(SameColour(PixelOf(stranger, 20, 20), red));
    EXPECT_TRUE(Notes().empty());
}

// The first matching kind wins: a window both a layout's and an image's is
// a layout window.
TEST_F(UpdateEvents, FirstMatchingKindWins) {
    WindowRef w = WindowKinds::Window();
    kinds.Image(w);
    kinds.Layout(w);
    G_listerec.Listefenster = w;
    const RGBColor red{0xFFFF, 0, 0};
    WindowKinds::Paint(w, red);
    Invalidate(w);
    UpdateEventAusfuehren(w);
    // The layout's own redraw: its sheet area is erased white.
    EXPECT_FALSE(UpdatePending(w));
    EXPECT_TRUE(SameColour(PixelOf(w, 20, 20), RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));
}

// The keyword palette is redrawn through a browser: the first one, or, while
// the palette is the front window, the browser of the front document window.
// Another floating window in front of a browser is not taken for the
// browser's.
TEST_F(UpdateEvents, BrowserWindowsAndFloatingStrangers) {
    Browserrec* first = kinds.Browser(WindowKinds::Window());
    Browserrec* front = kinds.Browser(WindowKinds::Window());
    WindowRef keyword = WindowKinds::Palette();
    G_keywordwindowrec.Keywordfenster = keyword;
    ASSERT_EQ(FrontWindow(), keyword);
    UpdateEventAusfuehren(keyword);
    WindowRef other = WindowKinds::Palette();
    UpdateEventAusfuehren(keyword);
    // Both updates draw the palette's lists for real; the browser they go
    // through is the front document window's while the palette is in front,
    // else the first.
    EXPECT_FALSE(UpdatePending(keyword));
    Browserrec* via = nullptr;
    EXPECT_TRUE(Browsersuchen(via, keyword));
    EXPECT_EQ(via, first) << "another floating window is in front";
    BringToFront(keyword);
    EXPECT_TRUE(Browsersuchen(via, keyword));
    EXPECT_EQ(via, front);
    DisposeWindow(other);

    ClearCalls();
    WindowRef tool = WindowKinds::Palette();
    G_slideshowrec.Showfenster = WindowKinds::Window();
    G_slideshowrec.Toolfenster = tool;
    SelectWindow(front->Browserfenster);
    BringToFront(tool);
    ASSERT_EQ(FrontWindow(), tool);
    ASSERT_EQ(FrontNonFloatingWindow(), front->Browserfenster);
    UpdateEventAusfuehren(tool);
    // The tool window draws itself: its update is done.
    EXPECT_FALSE(UpdatePending(tool));
}

// A palette's update redraws through its image with the palette, and shows
// no notes; the image's own window shows them after the redraw.
TEST_F(UpdateEvents, PaletteRedrawsThroughItsImageWithoutNotes) {
    Bildrec* bild = FrontImage();
    bild->Iptcnotizanstehend = 1;
    WindowRef palette = WindowKinds::Palette();
    bild->Layerfenster = palette;
    WindowKinds::Paint(palette, RGBColor{0xFFFF, 0, 0});

    UpdateEventAusfuehren(palette);
    // The layer palette redraws through its own routine (an image without
    // layers: a white palette with a line of text); no note is shown.
    RGBColor c{};
    SetPortWindowPort(palette);
    GetCPixel(110, 90, &c);
    EXPECT_EQ(c.red, 0xFFFF);
    EXPECT_EQ(c.green, 0xFFFF);
    EXPECT_TRUE(Notes().empty());
    EXPECT_EQ(bild->Iptcnotizanstehend, 1);

    // The image window draws, and shows the pending note once.
    ClearCalls();
    Invalidate(bild->Bildfenster);
    UpdateEventAusfuehren(bild->Bildfenster);
    EXPECT_FALSE(UpdatePending(bild->Bildfenster)) << "the image window was drawn";
    EXPECT_EQ(Notes().size(), 1u);
    EXPECT_EQ(bild->Iptcnotizanstehend, 0);
}

// Two notes pending at once are shown one after the other in one update,
// each with the file's name, and each only once.
TEST_F(UpdateEvents, SeveralNotesInOneUpdate) {
    Bildrec* bild = FrontImage("scan.tif");
    bild->Lesernotizanstehend = true;
    bild->Iptcnotizanstehend = 1;
    bild->Transparenzaktiv = true;
    UpdateEventAusfuehren(bild->Bildfenster);
    using Note = std::pair<SInt32, std::string>;
    EXPECT_EQ(Notes(), (std::vector<Note>{{48, "scan.tif"}, {30, "scan.tif"}, {34, "scan.tif"}}));
    EXPECT_TRUE(bild->Lesernotizanstehend);
    EXPECT_TRUE(bild->Lesernotizgezeigt);
    EXPECT_EQ(bild->Transparenznotizgezeigt, 1);

    ClearCalls();
    UpdateEventAusfuehren(bild->Bildfenster);
    EXPECT_TRUE(Notes().empty());

    // Without the pattern setting, a transparent image has no note.
    Bildrec* other = FrontImage("other.gif");
    other->Transparenzaktiv = true;
    G_origingParameterPtr->Displayusepatternfortransparency = 0;
    ClearCalls();
    UpdateEventAusfuehren(other->Bildfenster);
    EXPECT_TRUE(Notes().empty());
    EXPECT_EQ(other->Transparenznotizgezeigt, 0);
}

// The gate: while a script runs the note waits, and the first update after
// the script has ended shows it. Dialogs, the notes switch and the silent
// batch hold notes back likewise.
TEST_F(UpdateEvents, GateHoldsNotesBack) {
    Bildrec* bild = FrontImage("page.tif");
    bild->Lesernotizanstehend = true;

    struct Gate {
        const char* name;
        void (*close)();
        void (*open)();
    };
    const Gate gates[] = {
        {"script", [] { G_scriptaktiv = true; }, [] { G_scriptaktiv = false; }},
        {"dialog", [] { G_dialoganz = 1; }, [] { G_dialoganz = 0; }},
        {"switch", [] { G_shownotifications = false; }, [] { G_shownotifications = true; }},
        {"silent batch", [] { G_origingParameterPtr->Batchsilentmode = 1; },
         [] { G_origingParameterPtr->Batchsilentmode = 0; }},
    };
    for (const Gate& g : gates) {
        SCOPED_TRACE(g.name);
        g.close();
        UpdateEventAusfuehren(bild->Bildfenster);
        Shownotifications();
        EXPECT_TRUE(Notes().empty());
        EXPECT_FALSE(bild->Lesernotizgezeigt);
        g.open();
    }
    UpdateEventAusfuehren(bild->Bildfenster);
    using Note = std::pair<SInt32, std::string>;
    EXPECT_EQ(Notes(), (std::vector<Note>{{48, "page.tif"}}));
}

// Notes follow the front document window only.
TEST_F(UpdateEvents, OnlyTheFrontImageShowsNotes) {
    Bildrec* behind = FrontImage("behind.tif");
    behind->Iptcnotizanstehend = 1;
    Bildrec* front = FrontImage("front.tif");
    front->Iptcnotizanstehend = 1;
    WindowRef palette = WindowKinds::Palette();
    front->Farbenfenster = palette;  // a palette in front does not hide the image

    UpdateEventAusfuehren(behind->Bildfenster);
    EXPECT_TRUE(Notes().empty());
    EXPECT_EQ(behind->Iptcnotizanstehend, 1);

    Shownotifications();
    using Note = std::pair<SInt32, std::string>;
    EXPECT_EQ(Notes(), (std::vector<Note>{{30, "front.tif"}}));
    EXPECT_EQ(behind->Iptcnotizanstehend, 1);

    // An untitled image's note names its untitled name.
    ClearCalls();
    Bildrec* untitled = kinds.Image(WindowKinds::Window());
    untitled->Dateispec.name.assign("untitled 3");
    untitled->Iptcnotizanstehend = 1;
    Shownotifications();
    EXPECT_EQ(Notes(), (std::vector<Note>{{30, "untitled 3"}}));
}

// The profile question: asked once for a 32-bit image without colour
// matching under "default profile mode" 1; a movie record only gets the mark.
TEST_F(UpdateEvents, ProfileQuestion) {
    G_origingParameterPtr->Defaultprofilemode = 1;
    struct Case {
        const char* name;
        SInt32 depth;
        bool matching;
        bool movie;
        SInt32 mark;
        bool asked;
    };
    const Case cases[] = {
        {"32-bit image", 32, false, false, 1, true},
        {"32-bit movie", 32, false, true, 1, false},
        {"colour matching on", 32, true, false, 0, false},
        {"8-bit image", 8, false, false, 0, false},
    };
    // The question is its dialog (DLOG 149, answered with its default).
    bool asked = false;
    pv::ui::driver::SetHeadlessAnswerObserver([&asked](DialogRef d) {
        Str255 title;
        GetWTitle(GetDialogWindow(d), title);
        if (title == "Colour Profile") asked = true;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearCalls();
        Bildrec* bild = FrontImage();
        bild->Bildtiefe = c.depth;
        bild->Farbabgleich = c.matching;
        if (c.movie) bild->Bildfilm = kVerstecktesbildfilm;
        asked = false;
        UpdateEventAusfuehren(bild->Bildfenster);
        EXPECT_EQ(bild->Profilfragegestellt, c.mark);
        EXPECT_EQ(asked, c.asked);
        asked = false;
        Shownotifications();
        EXPECT_FALSE(asked);  // asked once at most
    }
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    // Another profile mode asks nothing.
    G_origingParameterPtr->Defaultprofilemode = 2;
    Bildrec* bild = FrontImage();
    bild->Bildtiefe = 32;
    Shownotifications();
    EXPECT_EQ(bild->Profilfragegestellt, 0);
}

TEST_F(UpdateEvents, SuspendAndResume) {
    struct Step {
        const char* name;
        bool modal;
        bool resume;
        bool openAfter;
        bool flagAfter;
    };
    // Starting closed: a resume without a suspend leaves the window closed.
    OperatingSystemEventAusfuehren(UInt32(suspendResumeMessage) << 24 | resumeFlag);
    EXPECT_EQ(G_clipboardrec.Clipfenster, nullptr);
    EXPECT_EQ(G_mausform, -1);

    Clipboardfensteroeffnen();
    ASSERT_NE(G_clipboardrec.Clipfenster, nullptr);
    const Step steps[] = {
        {"suspend", false, false, false, true},
        {"resume", false, true, true, true},
        {"modal suspend", true, false, false, true},
        {"modal resume", true, true, false, true},
        {"resume after a modal one", false, true, true, true},
        {"suspend again", false, false, false, true},
        {"suspend while closed", false, false, false, false},
        {"resume after that", false, true, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        G_mausform = 5;
        const UInt32 message = UInt32(suspendResumeMessage) << 24 | (s.resume ? UInt32(resumeFlag) : 0u);
        if (s.modal)
            OperatingSystemEventAusfuehrenModal(message);
        else
            OperatingSystemEventAusfuehren(message);
        EXPECT_EQ(G_clipboardrec.Clipfenster != nullptr, s.openAfter);
        EXPECT_EQ(G_zwischenablageoeffnen, s.flagAfter);
        EXPECT_EQ(G_mausform, s.resume ? -1 : 5);
        if (G_clipboardrec.Clipfenster) {
            EXPECT_TRUE(IsValidWindowPtr(G_clipboardrec.Clipfenster));
            EXPECT_TRUE(IsWindowVisible(G_clipboardrec.Clipfenster));
        }
    }

    // Other operating-system messages are not suspend or resume.
    Clipboardfensteroeffnen();
    G_mausform = 5;
    OperatingSystemEventAusfuehren(UInt32(mouseMovedMessage) << 24);
    OperatingSystemEventAusfuehrenModal(UInt32(mouseMovedMessage) << 24 | resumeFlag);
    EXPECT_NE(G_clipboardrec.Clipfenster, nullptr);
    EXPECT_EQ(G_mausform, 5);
}

TEST_F(UpdateEvents, HighLevelEventsGoToTheAppleEventManager) {
    EventRecord event;
    event.what = kHighLevelEvent;
    event.message = FourCC("aevt");
    EXPECT_EQ(HighLevelEventAusfuehren(&event), errAEEventNotHandled);
    EXPECT_EQ(HighLevelEventAusfuehren(nullptr), paramErr);
}

}  // namespace
