// The window event handlers: which routine of a window kind runs for update,
// draw-content, activation, resize and drag-completed events, with which
// arguments, and that a window that is only moved keeps its layout.
#include <gtest/gtest.h>

#include <string>

#include "records/BrowserRecords.h"
#include "shell/WindowHandlers.h"
#include "platform/ui/CarbonEvents.h"
#include "records/SlideshowRecords.h"
#include "foundation/window_events_support.h"
#include "records/WindowRecords.h"
#include "support/settings_state.h"

namespace {


namespace detail = pv::ui::detail;

// Builds on the shared window fixture, which supplies the image, palettes and pixel reading. Tests
// attach a real handler to a window, then either send it an event or move or size the window, and
// look at what the window, its record or its pixels show afterwards.
class WindowHandlersTest : public pvtest::WindowEventsTest {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    // The handler gets the image record as its data and the reference is kept in the record. The
    // check is an EXPECT because an ASSERT returns without a value and cannot be used in a
    // function that returns one.
    Bildrec* InstalledImage() {
        Bildrec* b = Image();
        Prvinstallextendedwindoweventhandler(b->Bildfenster, Bildeventhandler, &b->Bildeventhandlerref, b);
        EXPECT_NE(b->Bildeventhandlerref, nullptr);
        return b;
    }
};

TEST_F(WindowHandlersTest, InstallersCoverTheirEvents) {
    WindowRef w = pvtest::WindowKinds::Window();
    // One reference for each installer, all null at first, so the check further down shows that
    // every call has filled its own.
    EventHandlerRef six = nullptr, wheel = nullptr, text = nullptr, one = nullptr;
    Prvinstallextendedwindoweventhandler(w, Keywordeventhandler, &six, nullptr);
    // These six kinds are what the extended installer must register in one call. Closing is not
    // among them, as the check after the loop shows.
    for (UInt32 kind : {kEventWindowActivated, kEventWindowDeactivated, kEventWindowBoundsChanged,
                        kEventWindowDragCompleted, kEventWindowUpdate, kEventWindowDrawContent})
        EXPECT_TRUE(detail::WindowHasHandlerFor(w, kEventClassWindow, kind)) << kind;
    EXPECT_FALSE(detail::WindowHasHandlerFor(w, kEventClassWindow, kEventWindowClose));
    Prvinstallscrolleventhandler(w, Keywordeventhandler, &wheel, nullptr, kEventMouseWheelMoved);
    EXPECT_TRUE(detail::WindowHasHandlerFor(w, kEventClassMouse, kEventMouseWheelMoved));
    Prvinstalltexteventhandler(w, Keywordeventhandler, &text, nullptr);
    EXPECT_TRUE(detail::WindowHasHandlerFor(w, kEventClassTextInput, kEventTextInputUnicodeForKeyEvent));
    Prvinstallwindoweventhandler(w, Keywordeventhandler, &one, nullptr, kEventWindowZoomed);
    EXPECT_TRUE(detail::WindowHasHandlerFor(w, kEventClassWindow, kEventWindowZoomed));
    EXPECT_TRUE(six && wheel && text && one);

    // A window that cannot take a handler leaves the reference nil.
    EventHandlerRef failed = reinterpret_cast<EventHandlerRef>(1);
    // The reference starts as a value other than null, so the test sees whether the installer
    // writes null itself or merely leaves it alone.
    Prvinstallwindoweventhandler(nullptr, Keywordeventhandler, &failed, nullptr, kEventWindowUpdate);
    EXPECT_EQ(failed, nullptr);
    DisposeWindow(w);
}

TEST_F(WindowHandlersTest, LiveResizeAndTexturedAttributes) {
    for (const bool textured : {false, true}) {
        WindowRef w = pvtest::WindowKinds::Window();
        // Async dragging is switched on first. Without this its absence at the end would not show
        // that the routine had removed it.
        ChangeWindowAttributes(w, kWindowAsyncDragAttribute, kWindowNoAttributes);
        // The setting is on in both rounds, so the metal look must follow the argument: with false
        // the window stays plain even though the setting allows textured windows.
        G_origingParameterPtr->Texturiertefenster = 1;
        Prvactivatewindowliveresizebit(w, textured);
        WindowAttributes a = 0;
        GetWindowAttributes(w, &a);
        EXPECT_TRUE(a & kWindowLiveResizeAttribute);
        EXPECT_EQ((a & kWindowMetalAttribute) != 0, textured);
        // A textured window must lose async dragging, while a plain one keeps what it had.
        EXPECT_EQ((a & kWindowAsyncDragAttribute) != 0, !textured);
        DisposeWindow(w);
    }
}

TEST_F(WindowHandlersTest, UpdateRedrawsInsideTheBracketAndDrawContentPaints) {
    Bildrec* b = InstalledImage();
    WindowRef w = b->Bildfenster;
    Rect all{};
    GetWindowPortBounds(w, &all);
    // Gives the window something to update. With an empty update region the check below would hold
    // even if the handler did nothing.
    InvalWindowRect(w, &all);
    ASSERT_EQ(detail::SendWindowEvent(w, kEventWindowUpdate), noErr);
    RgnHandle rgn = NewRgn();
    GetWindowRegion(w, kWindowUpdateRgn, rgn);
    EXPECT_TRUE(EmptyRgn(rgn)) << "the update bracket validates the window";
    DisposeRgn(rgn);

    // Draw content paints the image without an update pending.
    SetPortWindowPort(w);
    // The content is wiped first, so any red found afterwards was painted by the draw-content
    // event and not by the update before it.
    EraseRect(&all);
    ASSERT_EQ(detail::SendWindowEvent(w, kEventWindowDrawContent), noErr);
    int red = 0;
    // Every second pixel in both directions is looked at, so one hit stands for about four pixels.
    // More than 100 hits means a red area of roughly 400 pixels, too much for stray ones, without
    // fixing where the image lies.
    for (short v = 0; v < all.bottom; v += 2)
        for (short h = 0; h < all.right; h += 2) red += pvtest::SameColor(Pixel(w, h, v), pvtest::Rgb8(220, 0, 0));
    EXPECT_GT(red, 100);
}

TEST_F(WindowHandlersTest, ActivationRunsTheApplicationsActivation) {
    Bildrec* b = InstalledImage();
    ControlRef bar = ScrollBar(b);
    // Deactivation comes first because the window starts out active; only then can the second
    // event be seen to bring back the scroll bar and the highlight.
    ASSERT_EQ(detail::SendWindowEvent(b->Bildfenster, kEventWindowDeactivated), noErr);
    EXPECT_FALSE(IsControlVisible(bar)) << "controls drawn inactive";
    EXPECT_FALSE(IsWindowHilited(b->Bildfenster));
    ASSERT_EQ(detail::SendWindowEvent(b->Bildfenster, kEventWindowActivated), noErr);
    EXPECT_TRUE(IsControlVisible(bar)) << "controls drawn active";
    EXPECT_TRUE(IsWindowHilited(b->Bildfenster)) << "the front window is highlighted again";
}

TEST_F(WindowHandlersTest, ResizeLaysOutTheImageWindowButAMoveDoesNot) {
    Bildrec* b = InstalledImage();
    WindowRef w = b->Bildfenster;
    // The navigator palette, painted black: its redrawing erases it.
    b->Referenzfenster = Palette();
    // Reads one pixel near the corner. The current port is saved and put back, since a test of the
    // port follows and the reading must not disturb it. Colour values go up to 0xFFFF, so below
    // 0x1000 counts as black.
    const auto navigatorBlack = [b] {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortWindowPort(b->Referenzfenster);
        RGBColor c{};
        GetCPixel(1, 1, &c);
        SetPort(saved);
        return c.red < 0x1000 && c.green < 0x1000 && c.blue < 0x1000;
    };
    SetPortWindowPort(b->Referenzfenster);
    const Rect all{0, 0, 150, 150};
    PaintRect(&all);
    // The image window is made current before the move and the resize, so the check at the end can
    // tell whether the handler came back to it after drawing in the navigator.
    SetPortWindowPort(w);
    ASSERT_TRUE(navigatorBlack());
    // No event is sent by hand: MoveWindow and SizeWindow raise the bounds-changed event
    // themselves. It is the same kind for both, so the handler has to find out whether the size
    // changed, and a move must not cause a new layout.
    MoveWindow(w, 120, 90, false);
    EXPECT_TRUE(navigatorBlack()) << "a move leaves the navigator alone";

    SizeWindow(w, 420, 300, true);
    EXPECT_FALSE(navigatorBlack()) << "a resize redraws the navigator";
    Rect r{};
    GetWindowPortBounds(w, &r);
    EXPECT_EQ(r.right - r.left, 420);
    EXPECT_EQ(r.bottom - r.top, 300);
    GrafPtr port = nullptr;
    GetPort(&port);
    EXPECT_EQ(port, GetWindowPort(w)) << "the image window's port is current afterwards";
    DisposeWindow(b->Referenzfenster);
    // The record must not keep a window that has been disposed, because the fixture's cleanup
    // still goes through the image.
    b->Referenzfenster = nullptr;
}

TEST_F(WindowHandlersTest, MovieKeepsItsProportions) {
    // The window's size includes 15 pixels in each direction that are not film. First row: 415 -
    // 15 = 400 wide, 400 * 100 / 400 = 100 high, plus 15 gives 115. Second row: 215 - 15 = 200
    // high, 200 * 100 / 400 = 50 wide, plus 15 gives 65.
    struct Case {
        SInt32 imageW, imageH, w, h, wantW, wantH;
    };
    const Case cases[] = {
        {400, 100, 415, 215, 415, 115},  // too high: the height follows the width
        {100, 400, 415, 215, 65, 215},   // too wide: the width follows the height
        {200, 100, 215, 115, 215, 115},  // already in proportion
    };
    for (const Case& c : cases) {
        Bildrec b{};
        b.Bildbreite = c.imageW;
        b.Bildhoehe = c.imageH;
        // Any pointer that is neither null nor the hidden movie will do, as the calculation needs
        // to know only that there is a film. The address of the record serves for that.
        b.Bildfilm = reinterpret_cast<Movie>(&b);
        SInt32 w = c.w, h = c.h;
        pv::winev::detail::Filmproportionen(&b, w, h);
        EXPECT_EQ(w, c.wantW) << c.imageW << "x" << c.imageH;
        EXPECT_EQ(h, c.wantH) << c.imageW << "x" << c.imageH;
        // Without a movie, and for the hidden movie record, the size stays.
        for (Movie m : {Movie(nullptr), kVerstecktesbildfilm}) {
            b.Bildfilm = m;
            // The first call has changed both values, so they are set again; the expected result
            // is now the unchanged input.
            w = c.w, h = c.h;
            pv::winev::detail::Filmproportionen(&b, w, h);
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
        }
    }
}

TEST_F(WindowHandlersTest, PaletteResizeReachesItsOwnSizingRoutine) {
    Bildrec* b = InstalledImage();
    struct Case {
        // A pointer to member names the palette's field, so one loop can set, compare and clear it
        // for each kind.
        WindowRef Bildrec::*palette;
    };
    const Case cases[] = {
        {&Bildrec::Detailfenster},    // the detail palette: below
        {&Bildrec::Bildinfofenster},  // sized by its own routine: below
        {&Bildrec::Filmfenster},      // the film palette: below
        {&Bildrec::Referenzfenster},
    };
    for (const Case& c : cases) {
        WindowRef p = Palette();
        b->*c.palette = p;
        EventHandlerRef ref = nullptr;
        // The palette has the same handler and the same record as the image window, so the handler
        // must go by the window the event came from. Taking it for the image window would lay out
        // the wrong one.
        Prvinstallwindoweventhandler(p, Bildeventhandler, &ref, b, kEventWindowBoundsChanged);
        Rect before{}, after{};
        GetWindowPortBounds(b->Bildfenster, &before);
        // 180 by 130 is below the film palette's minimum width and differs from its fixed height,
        // so the same request shows both a palette that accepts the size and one that corrects it.
        SizeWindow(p, 180, 130, false);
        GetWindowPortBounds(b->Bildfenster, &after);
        if (c.palette == &Bildrec::Bildinfofenster) {
            Rect r{};
            GetWindowPortBounds(p, &r);
            EXPECT_EQ(r.right - r.left, 180);
            EXPECT_EQ(r.bottom - r.top, 130);
        }
        if (c.palette == &Bildrec::Detailfenster) {
            // The detail palette keeps the size and rebuilds its clip region.
            Rect r{};
            GetWindowPortBounds(p, &r);
            EXPECT_EQ(r.right - r.left, 180);
            EXPECT_EQ(r.bottom - r.top, 130);
            ASSERT_NE(b->Detailregion, nullptr);
            Rect box{};
            // The region is in the palette's own coordinates and starts at 0, so its right and
            // bottom edges equal the new width and height.
            GetRegionBounds(b->Detailregion, &box);
            EXPECT_EQ(box.right, 180);
            EXPECT_EQ(box.bottom, 130);
        }
        if (c.palette == &Bildrec::Filmfenster) {
            // The film palette keeps its height of 150 and a width of at least 400.
            Rect r{};
            GetWindowPortBounds(p, &r);
            // The requested 180 is raised to 400, and the height goes from the requested 130 to
            // 150.
            EXPECT_EQ(r.right - r.left, 400);
            EXPECT_EQ(r.bottom - r.top, 150);
        }
        EXPECT_TRUE(EqualRect(&before, &after)) << "the image window is left alone";
        // The field is cleared before the window goes, so the image does not point to a disposed
        // palette in the next round.
        b->*c.palette = nullptr;
        DisposeWindow(p);
    }
}

TEST_F(WindowHandlersTest, DragCompletedPlacesThePalettes) {
    Bildrec* b = InstalledImage();
    WindowRef p = Palette();
    b->Koordinatenfenster = p;
    // The palette is put well away from its place, so the position found afterwards can only come
    // from the handler.
    MoveWindow(p, 5, 400, false);
    // The event goes to the image window, not to the palette: dragging the image takes its
    // palettes along. The coordinates palette ends up 169 pixels left of the content's right edge
    // and 17 above its top.
    ASSERT_EQ(detail::SendWindowEvent(b->Bildfenster, kEventWindowDragCompleted), noErr);
    const Rect palette = pvtest::Content(p), fenster = pvtest::Content(b->Bildfenster);
    EXPECT_EQ(palette.left, fenster.right - 169);
    EXPECT_EQ(palette.top, fenster.top - 17);
    b->Koordinatenfenster = nullptr;
    DisposeWindow(p);
}

// Each window kind's handler: an update draws the window, a size change
// lays it out anew.
TEST_F(WindowHandlersTest, OtherKindsRouteRedrawAndResize) {
    pvtest::WindowKinds& k = kinds_;
    struct Case {
        const char* name;
        EventHandlerProcPtr handler;
    };
    const Case cases[] = {
        {"list", Listeeventhandler},
        {"clipboard", Clipboardeventhandler},
        {"storyboard", Storyboardeventhandler},
        {"batch", Mehrfacheventhandler},
        {"slideshow", Slideshoweventhandler},
        {"slideshow tool", Slideshowtooleventhandler},
        {"keyword", Keywordeventhandler},
        {"browser", Browsereventhandler},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pvtest::WindowKinds::Clear();
        WindowRef w = pvtest::WindowKinds::Window();
        // This is what the handler gets as its data: the document's record, or the global record
        // of a kind that has one window. For the keyword window it stays null, as that handler
        // must manage with the global record.
        void* data = nullptr;
        const std::string n = c.name;
        if (n == "layout") data = k.Layout(w);
        // The comma joins both assignments into one statement, so both depend on the condition.
        // Splitting it without braces would set the data for every kind.
        if (n == "list") G_listerec.Listefenster = w, data = &G_listerec;
        if (n == "clipboard") G_clipboardrec.Clipfenster = w, data = &G_clipboardrec;
        if (n == "storyboard") data = k.Storyboard(w);
        if (n == "batch") data = k.Batch(w);
        if (n == "slideshow") G_slideshowrec.Showfenster = w, data = &G_slideshowrec;
        if (n == "slideshow tool") G_slideshowrec.Toolfenster = w, data = &G_slideshowrec;
        if (n == "keyword") G_keywordwindowrec.Keywordfenster = w;
        if (n == "browser") data = k.Browser(w);
        EventHandlerRef ref = nullptr;
        Prvinstallextendedwindoweventhandler(w, c.handler, &ref, data);

        // Every kind draws for real: the update it gets leaves nothing to
        // update, and a size change reaches its sizing.
        Rect r{0, 0, 50, 50};
        // A small invalid area makes sure that there is something to update; the region read back
        // after the event must then be empty.
        InvalWindowRect(w, &r);
        ASSERT_EQ(detail::SendWindowEvent(w, kEventWindowUpdate), noErr);
        RgnHandle offen = NewRgn();
        GetWindowRegion(w, kWindowUpdateRgn, offen);
        EXPECT_TRUE(EmptyRgn(offen));
        DisposeRgn(offen);
        SizeWindow(w, 333, 222, false);
        Rect port{};
        GetWindowPortBounds(w, &port);
        // A kind may correct the requested width of 333, so only a lower bound is common to all of
        // them.
        EXPECT_GE(port.right - port.left, 214);
        // The show lays itself out for its new size.
        if (n == "slideshow") EXPECT_EQ(G_slideshowrec.Anzeigeflaeche.right - G_slideshowrec.Anzeigeflaeche.left,
                                        port.right - port.left);
        // The browser's record outlives this window, so its field is cleared before the window is
        // disposed.
        if (n == "browser") static_cast<Browserrec*>(data)->Browserfenster = nullptr;
        DisposeWindow(w);
        // The global records are cleared in each round, whichever kind was tested, so the next
        // round's Clear does not meet a window that is already gone.
        G_slideshowrec.Showfenster = G_slideshowrec.Toolfenster = nullptr;
        G_listerec.Listefenster = G_clipboardrec.Clipfenster = nullptr;
        G_keywordwindowrec.Keywordfenster = nullptr;
    }
}

TEST_F(WindowHandlersTest, KindsWithoutActivationIgnoreIt) {
    for (EventHandlerProcPtr h : {Slideshowtooleventhandler, Keywordeventhandler}) {
        WindowRef w = pvtest::WindowKinds::Window();
        EventHandlerRef ref = nullptr;
        Prvinstallextendedwindoweventhandler(w, h, &ref, nullptr);
        // The window is highlighted first, so a handler that did react to the deactivation would
        // be noticed by the missing highlight. The event must still return noErr.
        HiliteWindow(w, true);
        EXPECT_EQ(detail::SendWindowEvent(w, kEventWindowDeactivated), noErr);
        EXPECT_TRUE(IsWindowHilited(w));
        DisposeWindow(w);
    }
}

TEST_F(WindowHandlersTest, BrowserPreviewSizeIsClampedAndLogged) {
    WindowRef main = pvtest::WindowKinds::Window();
    Browserrec* br = kinds_.Browser(main);
    // The order is top, left, bottom, right, so the preview starts at 300 by 300, the area painted
    // black below.
    br->Previewfenster = Palette({100, 600, 400, 900});
    EventHandlerRef r1 = nullptr, r2 = nullptr;
    Prvinstallextendedwindoweventhandler(main, Browsereventhandler, &r1, br);
    // Both windows share one handler and one record. A resize of the preview must be told apart
    // from one of the browser, whose bounds are compared before and after for this reason.
    Prvinstallwindoweventhandler(br->Previewfenster, Browsereventhandler, &r2, br, kEventWindowBoundsChanged);
    // The preview window painted black: its redrawing erases it.
    const auto previewBlack = [br] {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortWindowPort(br->Previewfenster);
        RGBColor c{};
        GetCPixel(5, 5, &c);
        SetPort(saved);
        return c.red < 0x1000 && c.green < 0x1000 && c.blue < 0x1000;
    };
    SetPortWindowPort(br->Previewfenster);
    const Rect all{0, 0, 300, 300};
    PaintRect(&all);
    ASSERT_TRUE(previewBlack());
    const Rect mainBefore = pvtest::Content(main);
    // Both sides are below the minimum, so 120 by 150 becomes 200 by 200. The new size also marks
    // the preview as enlarged in the record and makes it draw again, which removes the black.
    SizeWindow(br->Previewfenster, 120, 150, false);
    Rect r{};
    GetWindowPortBounds(br->Previewfenster, &r);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(r.bottom - r.top, 200);
    EXPECT_EQ(br->Previewvergroessert, 1);
    EXPECT_FALSE(previewBlack()) << "the big preview is drawn anew";
    const Rect mainAfter = pvtest::Content(main);
    EXPECT_TRUE(EqualRect(&mainBefore, &mainAfter)) << "the browser window keeps its size";

    // Logging is switched on only now, so the captured text concerns the two activation events
    // alone.
    G_origingParameterPtr->Miscverboseconsole = 1;
    testing::internal::CaptureStderr();
    detail::SendWindowEvent(main, kEventWindowDeactivated);
    detail::SendWindowEvent(main, kEventWindowActivated);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("[PV] Deactivating browser window\n"), std::string::npos);
    EXPECT_NE(out.find("[PV] Activating browser window\n"), std::string::npos);
    // Both messages must be there, checked above, before their positions say anything about the
    // order.
    EXPECT_LT(out.find("Deactivating"), out.find("[PV] Activating"));
    DisposeWindow(br->Previewfenster);
    br->Previewfenster = nullptr;
}

}  // namespace
