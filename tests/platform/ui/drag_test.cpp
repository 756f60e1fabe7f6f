// The Drag Manager: a scripted mouse drag sends the tracking handlers of the
// windows under the pointer their messages in order, the receive handler of
// the drop window gets the drag before its leave messages, the items arrive
// where the pointer took them, promised data comes from the send-data
// procedure, and a drop from another program carries standard flavours only
// (files that nobody reads become an open-documents event).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/appleevents/AppleEvents.h"
#include "platform/ui/Drag.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"

namespace {

// What the handlers saw. Both windows' handlers write into the same record, so the lines keep the
// order of messages across windows. The other fields are overwritten by each call and hold the
// latest value once a drag is over.
struct Log {
    std::vector<std::string> lines;
    DragAttributes attributes = 0;
    Rect bounds{};
    std::vector<UInt8> data;
    SInt16 modifiers = 0;
};

// Every window other than `a` is named "B", a null one included.
std::string Name(WindowRef w, WindowRef a) { return w == a ? "A" : "B"; }

// Window A for the plain handler functions, whose refcon is already taken by the log. SetUp sets
// it anew for each test.
WindowRef g_a = nullptr;

// Writes one line per message. The message number is the index into the names: 1 is the entry to
// the handler, 5 the exit from it.
OSErr Tracking(DragTrackingMessage m, WindowRef w, void* refcon, DragRef drag) {
    auto* log = static_cast<Log*>(refcon);
    const char* names[] = {"?", "enter-handler", "enter", "in", "leave", "leave-handler"};
    const std::string line = Name(w, g_a) + " " + names[m];
    // A repeat of the last line is dropped, so the number of "in" messages a drag happens to send
    // does not matter to the expected lists.
    if (log->lines.empty() || log->lines.back() != line) log->lines.push_back(line);
    GetDragAttributes(drag, &log->attributes);
    return noErr;
}

// Records what a receiver can learn about item 1 during the drop. It returns noErr even if there
// was no "TEST" flavour to read; the data then stays empty.
OSErr Receive(WindowRef w, void* refcon, DragRef drag) {
    auto* log = static_cast<Log*>(refcon);
    log->lines.push_back(Name(w, g_a) + " receive");
    GetDragItemBounds(drag, 1, &log->bounds);
    GetDragModifiers(drag, &log->modifiers, nullptr, nullptr);
    Size size = 0;
    // The size is asked for first so that the buffer can be made to fit; the same variable then
    // tells GetFlavorData how much room there is.
    if (GetFlavorDataSize(drag, 1, FourCC("TEST"), &size) == noErr) {
        log->data.resize(size_t(size));
        GetFlavorData(drag, 1, FourCC("TEST"), log->data.data(), &size, 0);
    }
    return noErr;
}

// A send procedure that never delivers. Its error differs from the one given without a procedure,
// so a caller can tell that it was asked.
OSErr Refuse(FlavorType, void*, DragItemRef, DragRef) { return badDragFlavorErr; }

// Two document windows side by side, each with the recording handlers, and a scripted mouse in
// place of a real one.
class Drags : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::SetScreenSize(1024, 768);
        // A Rect is top, left, bottom, right and a Point is vertical, horizontal. A spans 50 to
        // 350 across and B 450 to 750, both 100 to 300 down, so (160, 110) lies in A and (180,
        // 500) in B.
        const Rect ra{100, 50, 300, 350}, rb{100, 450, 300, 750};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &ra, &a_), noErr);
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &rb, &b_), noErr);
        ShowWindow(a_);
        ShowWindow(b_);
        g_a = a_;
        for (WindowRef w : {a_, b_}) {
            ASSERT_EQ(InstallTrackingHandler(Tracking, w, &log_), noErr);
            ASSERT_EQ(InstallReceiveHandler(Receive, w, &log_), noErr);
        }
    }
    void TearDown() override {
        for (WindowRef w : {a_, b_}) {
            // Null when a test disposed of the window itself, or when SetUp stopped before making
            // it: TearDown runs even then.
            if (!w) continue;
            // The results are ignored, since a test may have removed one of these handlers
            // already.
            RemoveTrackingHandler(Tracking, w);
            RemoveReceiveHandler(Receive, w);
        }
        pv::ui::driver::Reset();
    }
    // Presses at `from` and takes the press from the queue, as a click handler
    // would before it starts a drag.
    static EventRecord Press(Point from, EventModifiers modifiers = 0) {
        pv::ui::driver::MouseDown(from, modifiers);
        EventRecord e{};
        // The mask takes the press alone and leaves other waiting events, such as updates, in the
        // queue.
        EXPECT_TRUE(GetNextEvent(mDownMask, &e));
        return e;
    }
    WindowRef a_ = nullptr, b_ = nullptr;
    // Fresh for each test, as the fixture is built anew. The handlers hold its address, so they
    // must be gone before the fixture is.
    Log log_;
};

TEST_F(Drags, TrackingFollowsThePointerAndTheDropComesBeforeLeaving) {
    DragRef drag = nullptr;
    ASSERT_EQ(NewDrag(&drag), noErr);
    const UInt8 bytes[] = {1, 2, 3};
    ASSERT_EQ(AddDragItemFlavor(drag, 1, FourCC("TEST"), bytes, 3, 0), noErr);
    // The same flavour for the same item a second time is refused.
    EXPECT_EQ(AddDragItemFlavor(drag, 1, FourCC("TEST"), bytes, 3, 0), duplicateFlavorErr);
    const Rect item{150, 100, 170, 130};
    ASSERT_EQ(SetDragItemBounds(drag, 1, &item), noErr);
    const EventRecord e = Press(Point{160, 110});
    // The moves and the release are scripted before TrackDrag is called, because it returns only
    // when the drag has ended.
    pv::ui::driver::MoveMouse(Point{170, 200});
    pv::ui::driver::MoveMouse(Point{180, 500}, optionKey);
    pv::ui::driver::MouseUp(Point{190, 520}, optionKey);
    EXPECT_EQ(TrackDrag(drag, &e, nullptr), noErr);
    const std::vector<std::string> want = {"A enter-handler", "A enter", "A in", "A leave", "A leave-handler",
                                           "B enter-handler", "B enter", "B in", "B receive", "B leave",
                                           "B leave-handler"};
    // The whole list is compared, so a message too many fails as well as one missing or out of
    // order.
    EXPECT_EQ(log_.lines, want);
    // Over the other window: left the sender, inside the application.
    EXPECT_EQ(log_.attributes, kDragHasLeftSenderWindow | kDragInsideSenderApplication);
    // The item moved with the pointer: by (410, 30).
    EXPECT_EQ(log_.bounds.left, 510);
    EXPECT_EQ(log_.bounds.top, 180);
    EXPECT_EQ(log_.data, (std::vector<UInt8>{1, 2, 3}));
    // The option key was not down at the press, only from the second move on: the receiver sees
    // the keys as they are at the drop.
    EXPECT_TRUE(log_.modifiers & optionKey);
    DisposeDrag(drag);
}

TEST_F(Drags, ADropOutsideOurWindowsIsNotAccepted) {
    DragRef drag = nullptr;
    ASSERT_EQ(NewDrag(&drag), noErr);
    ASSERT_EQ(AddDragItemFlavor(drag, 1, FourCC("TEST"), "x", 1, 0), noErr);
    const EventRecord e = Press(Point{160, 110});
    // 900 across is right of B's edge at 750, and 600 down is below both windows.
    pv::ui::driver::MouseUp(Point{600, 900});
    EXPECT_EQ(TrackDrag(drag, &e, nullptr), dragNotAcceptedErr);
    // A was left in the usual way, and no receive line follows.
    EXPECT_EQ(log_.lines.back(), "A leave-handler");
    DisposeDrag(drag);
}

TEST_F(Drags, PromisedDataComesFromTheSendProcedure) {
    DragRef drag = nullptr;
    ASSERT_EQ(NewDrag(&drag), noErr);
    // Null data of size 0 makes the flavour a promise: it is listed, but its bytes must come from
    // a send procedure.
    ASSERT_EQ(AddDragItemFlavor(drag, 1, FourCC("LATE"), nullptr, 0, 0), noErr);
    Size size = 0;
    // With no procedure set yet, nobody can keep the promise, and even the size is unknown.
    EXPECT_EQ(GetFlavorDataSize(drag, 1, FourCC("LATE"), &size), cantGetFlavorErr);
    ASSERT_EQ(SetDragSendProc(drag, Refuse, nullptr), noErr);
    UInt8 buffer[4];
    size = 4;
    // Now the procedure is asked, and its own error comes back to the reader.
    EXPECT_EQ(GetFlavorData(drag, 1, FourCC("LATE"), buffer, &size, 0), badDragFlavorErr);
    FlavorFlags flags = 0;
    // A flavour the item lacks and an item the drag lacks give different errors.
    EXPECT_EQ(GetFlavorFlags(drag, 1, FourCC("NONE"), &flags), badDragFlavorErr);
    EXPECT_EQ(GetFlavorFlags(drag, 2, FourCC("LATE"), &flags), badDragItemErr);
    DisposeDrag(drag);
}

TEST_F(Drags, HandlersAreInstalledOncePerWindow) {
    // SetUp has installed this handler on A already. The refused call must leave the count at 1.
    EXPECT_EQ(InstallTrackingHandler(Tracking, a_, &log_), duplicateHandlerErr);
    EXPECT_EQ(pv::ui::drag::TrackingHandlerCount(a_), 1);
    EXPECT_EQ(RemoveReceiveHandler(Receive, a_), noErr);
    EXPECT_EQ(RemoveReceiveHandler(Receive, a_), handlerNotFoundErr);
    EXPECT_EQ(pv::ui::drag::ReceiveHandlerCount(a_), 0);
}

// A window that goes takes its handlers along, so that a later window at the
// same address installs its own (with its own refcon) instead of being
// refused as a duplicate and reached through the dead window's refcon.
TEST_F(Drags, AWindowThatGoesTakesItsHandlersAlong) {
    // Keeps the address for the checks below; b_ itself is cleared so that TearDown skips the
    // window.
    WindowRef gone = b_;
    DisposeWindow(b_);
    b_ = nullptr;
    EXPECT_EQ(pv::ui::drag::TrackingHandlerCount(gone), 0);
    EXPECT_EQ(pv::ui::drag::ReceiveHandlerCount(gone), 0);
    Log other;
    EXPECT_EQ(InstallTrackingHandler(Tracking, gone, &other), noErr);
    EXPECT_EQ(InstallReceiveHandler(Receive, gone, &other), noErr);
    // These point at the local log, so they must go before it does.
    RemoveTrackingHandler(Tracking, gone);
    RemoveReceiveHandler(Receive, gone);
    EXPECT_EQ(pv::ui::drag::TrackingHandlerCount(a_), 1);  // the other window keeps its own
}

// Hiliting leaves its findings in these globals, as it is installed without a refcon.
bool g_shownInWindow = false;
RGBColor g_during{};
RGBColor g_duringOnScreen{};
RGBColor PortPixel(WindowRef w, short h, short v);
// Reads a pixel from the composed screen, given in the window's own coordinates: (1, 1) in B is
// 451 across and 101 down. The screen is brought up to date first, or the pixel could be an old
// one.
RGBColor ScreenPixel(WindowRef w, short h, short v) {
    Rect content{};
    GetWindowBounds(w, kWindowContentRgn, &content);
    pv::ui::UpdateScreen();
    RGBColor c{};
    EXPECT_TRUE(pv::ui::GetScreenPixel(short(content.left + h), short(content.top + v), &c));
    return c;
}

// Highlights the whole port on entry, then samples the corner while the pointer is inside. Entry
// comes before "in", so the frame is up by the time it is sampled. It never hides the highlight
// itself.
OSErr Hiliting(DragTrackingMessage m, WindowRef w, void*, DragRef drag) {
    if (m == kDragTrackingEnterWindow) {
        Rect r{};
        GetWindowPortBounds(w, &r);
        RgnHandle rgn = NewRgn();
        RectRgn(rgn, &r);
        ShowDragHilite(drag, rgn, true);
        DisposeRgn(rgn);
    }
    if (m == kDragTrackingInWindow) {
        g_shownInWindow = pv::ui::drag::HiliteShown(w);
        g_during = PortPixel(w, 1, 1);
        g_duringOnScreen = ScreenPixel(w, 1, 1);
    }
    return noErr;
}

// GetCPixel reads from the current port, so the port is switched for the reading and put back.
// Being called in the middle of a drag, this must not leave another port current.
RGBColor PortPixel(WindowRef w, short h, short v) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(w);
    RGBColor c{};
    GetCPixel(h, v, &c);
    SetPort(saved);
    return c;
}

TEST_F(Drags, TheHighlightShowsOverTheWindowAndLeavesItsPixelsAsTheyWere) {
    ASSERT_EQ(InstallTrackingHandler(Hiliting, b_, nullptr), noErr);
    SetPortWindowPort(b_);
    Rect all{};
    GetWindowPortBounds(b_, &all);
    RGBColor grey{0x8080, 0x8080, 0x8080};
    RGBForeColor(&grey);
    PaintRect(&all);
    ForeColor(blackColor);
    // Brings the grey from the window's buffer to the screen, which the next check compares with
    // the port.
    QDFlushPortBuffer(GetWindowPort(b_), nullptr);
    const RGBColor before = PortPixel(b_, 1, 1);
    // Colours are compared by their high byte, 0x80 for this grey.
    EXPECT_EQ(ScreenPixel(b_, 1, 1).red >> 8, before.red >> 8);
    DragRef drag = nullptr;
    ASSERT_EQ(NewDrag(&drag), noErr);
    AddDragItemFlavor(drag, 1, FourCC("TEST"), "x", 1, 0);
    g_shownInWindow = false;
    const EventRecord e = Press(Point{160, 110});
    pv::ui::driver::MoveMouse(Point{180, 500});
    pv::ui::driver::MouseUp(Point{190, 520});
    TrackDrag(drag, &e, nullptr);
    DisposeDrag(drag);
    // TearDown removes only Tracking and Receive, so a test takes away any further handler itself.
    RemoveTrackingHandler(Hiliting, b_);
    EXPECT_TRUE(g_shownInWindow);
    EXPECT_NE(g_during.red >> 8, before.red >> 8);  // the frame is drawn there
    EXPECT_EQ(g_duringOnScreen.red >> 8, g_during.red >> 8) << "the frame shows on the screen at once";
    EXPECT_EQ(ScreenPixel(b_, 1, 1).red >> 8, before.red >> 8) << "and leaves it with the drop";
    // No handler hid the highlight, so the end of the drag must have done it.
    EXPECT_FALSE(pv::ui::drag::HiliteShown(b_));
    const RGBColor after = PortPixel(b_, 1, 1);
    EXPECT_EQ(after.red >> 8, before.red >> 8);
    EXPECT_EQ(after.green >> 8, before.green >> 8);
}

RGBColor g_outlineSeen{};

// Samples the one screen pixel that the outline's corner should cover while the pointer is in B.
OSErr WatchOutline(DragTrackingMessage m, WindowRef, void*, DragRef) {
    if (m == kDragTrackingInWindow) {
        pv::ui::UpdateScreen();
        pv::ui::GetScreenPixel(490, 170, &g_outlineSeen);
    }
    return noErr;
}

TEST_F(Drags, TheDragOutlineFollowsThePointerOnTheScreen) {
    ASSERT_EQ(InstallTrackingHandler(WatchOutline, b_, nullptr), noErr);
    pv::ui::UpdateScreen();
    RGBColor before{};
    ASSERT_TRUE(pv::ui::GetScreenPixel(490, 170, &before));
    RgnHandle outline = NewRgn();
    RgnHandle inner = NewRgn();
    const Rect r{150, 100, 170, 130};
    RectRgn(outline, &r);
    CopyRgn(outline, inner);
    InsetRgn(inner, 1, 1);
    // The rectangle less its inset copy leaves a frame one pixel wide, 30 by 20 outside and 28 by
    // 18 inside.
    DiffRgn(outline, inner, outline);
    DragRef drag = nullptr;
    ASSERT_EQ(NewDrag(&drag), noErr);
    AddDragItemFlavor(drag, 1, FourCC("TEST"), "x", 1, 0);
    const EventRecord e = Press(Point{160, 110});
    pv::ui::driver::MoveMouse(Point{180, 500});  // by (390, 20): the outline's corner at (490, 170)
    // Released where the last move ended, so the outline is at the same place for every sample
    // taken in B.
    pv::ui::driver::MouseUp(Point{180, 500});
    TrackDrag(drag, &e, outline);
    DisposeDrag(drag);
    RemoveTrackingHandler(WatchOutline, b_);
    EXPECT_NE(g_outlineSeen.red >> 8, before.red >> 8);
    pv::ui::UpdateScreen();
    RGBColor after{};
    pv::ui::GetScreenPixel(490, 170, &after);
    // The outline is gone again after the drop, with the pixel as it was.
    EXPECT_EQ(after.red >> 8, before.red >> 8);
    DisposeRgn(outline);
    DisposeRgn(inner);
}

std::vector<std::string> g_opened;

// Collects the file addresses from an open-documents event.
OSErr OpenHandler(const AppleEvent* event, AppleEvent*, SRefCon) {
    AEDescList list;
    if (AEGetParamDesc(event, keyDirectObject, typeAEList, &list) != noErr) return errAEEventNotHandled;
    long n = 0;
    AECountItems(&list, &n);
    // Items of a descriptor list count from 1.
    for (long i = 1; i <= n; ++i) {
        AEKeyword key;
        DescType type;
        char url[512] = {};
        Size size = 0;
        if (AEGetNthPtr(&list, i, typeFileURL, &key, &type, url, sizeof url - 1, &size) == noErr)
            g_opened.emplace_back(url, size_t(size));
    }
    AEDisposeDesc(&list);
    return noErr;
}

TEST_F(Drags, ForeignDropsCarryStandardFlavoursAndUnreadFilesOpen) {
    using pv::ui::drag::ForeignFlavor;
    using pv::ui::drag::ForeignItem;
    // The handler is installed for the whole program, not for a window, so it is removed at the
    // end of the test.
    ASSERT_EQ(AEInstallEventHandler(kCoreEventClass, kAEOpenDocuments, OpenHandler, nullptr, false), noErr);
    g_opened.clear();
    const std::string url = "file:///tmp/some%20picture.png";
    std::vector<ForeignItem> items = {
        {ForeignFlavor{FourCC("furl"), std::vector<UInt8>(url.begin(), url.end())},
         ForeignFlavor{FourCC("TEST"), {9, 9}}}};
    // Over window B: its handlers see the drag; the private flavour is gone, so
    // the receiver reads nothing and the file is opened.
    EXPECT_TRUE(pv::ui::drag::DeliverForeignDrop(Point{200, 600}, items));
    // The source did offer "TEST" with two bytes, and Receive asks for it; it must have been
    // dropped on the way in.
    EXPECT_TRUE(log_.data.empty());
    // The sender is another program: the drag is neither inside this application nor has it left
    // one of its windows.
    EXPECT_EQ(log_.attributes, 0u);
    ASSERT_EQ(g_opened.size(), 1u);
    EXPECT_EQ(g_opened[0], url);
    // The drag starts at B, without passing through A.
    EXPECT_EQ(log_.lines.front(), "B enter-handler");
    // Outside every window nothing happens.
    g_opened.clear();
    // The same items as before, so only the place of the drop can make the difference.
    EXPECT_FALSE(pv::ui::drag::DeliverForeignDrop(Point{700, 900}, items));
    EXPECT_TRUE(g_opened.empty());
    EXPECT_FALSE(pv::ui::drag::ForeignFlavorAllowed(FourCC("PICT")));
    EXPECT_TRUE(pv::ui::drag::ForeignFlavorAllowed(FourCC("furl")));
    AERemoveEventHandler(kCoreEventClass, kAEOpenDocuments, OpenHandler, false);
}

}  // namespace
