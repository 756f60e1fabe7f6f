// The mouse-wheel and text-input handlers: what the wheel moves in an image
// window (scroll step by zoom, zoom with option, tool size with shift, the
// adjustment sliders), the lists of the other windows, and what Return,
// Enter, Tab, the colon and typed text do in the text fields.
#include <gtest/gtest.h>

#include <string>

#include "browser/BigPreview.h"
#include "browser/BrowserRedraw.h"
#include "browser/BrowserSelection.h"
#include "browser/Favourites.h"
#include "browser/FolderTree.h"
#include "browser/InPlaceField.h"
#include "browser/SpotlightSearch.h"
#include "records/BrowserRecords.h"
#include "bridges/PrvTextFields.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "shell/WheelAndTextInput.h"
#include "support/settings_state.h"
#include "tools/ImageInfoPalette.h"
#include "shell/WindowHandlers.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/Controls.h"
#include "platform/ui/SysBeep.h"
#include "records/SlideshowRecords.h"
#include "foundation/window_events_support.h"

namespace {

using pvtest::Pt;
namespace driver = pv::ui::driver;

TEST(WheelStep, SixScreenPixelsPerNotchAtLeastOne) {
    struct Case {
        SInt32 delta;
        double zoom;
        SInt32 step;
    };
    // The step is a magnitude, 6 * |delta| / zoom. So -3 notches at zoom 2 give 18 / 2 = 9 without
    // a sign, 6 / 8 is raised to 1, and zoom 0 counts like zoom 1. A delta of 0 still gives 1, so
    // the caller has to sort out the direction and the missing turn itself.
    const Case cases[] = {
        {1, 0.5, 12}, {1, 8.0, 1}, {1, 1.0, 6}, {-3, 2.0, 9}, {2, 4.0, 3}, {1, 0.0, 6}, {0, 1.0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pv::wheel::detail::Scrollschritt(c.delta, c.zoom), c.step) << c.delta << " at " << c.zoom;
}

class WheelTest : public pvtest::WindowEventsTest {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    // The window's content is 300 x 200; w and h are the picture's size. The default picture is
    // smaller than the window, so tests that need room to scroll ask for 1000 x 800.
    Bildrec* WheelImage(double zoom = 1.0, SInt32 w = 40, SInt32 h = 30) {
        Bildrec* b = MakeImage(300, 200, w, h, zoom, [](SInt32, SInt32) { return pvtest::Rgb8(220, 0, 0); });
        EventHandlerRef ref = nullptr;
        Prvinstallscrolleventhandler(b->Bildfenster, Bildscrolleventhandler, &ref, b, kEventMouseWheelMoved);
        SelectWindow(b->Bildfenster);
        return b;
    }
    // A point inside the image window's content.
    static Point Inside(WindowRef w) {
        const Rect r = pvtest::Content(w);
        // Pt takes the horizontal value first, while a Rect lists top, left, bottom, right.
        return Pt(short(r.left + 50), short(r.top + 50));
    }
};

TEST_F(WheelTest, ImageWheelScrollsOrResizesTheTool) {
    struct Case {
        UInt16 axis;
        SInt32 delta;
        EventModifiers modifiers;
        double zoom;
        SInt32 dx, dy;        // the change of the scroll offsets in image pixels
        SInt32 toolsize;      // the tool size change asked for (0: none)
    };
    // Axis 1 is vertical and axis 0 horizontal, and a positive delta lowers the offset: one notch
    // at zoom 0.5 is a step of 12, so the offset goes from 300 to 288. With shift the delta
    // reaches the tool size unscaled, 100 + 3 = 103, and the image stays put. A delta of 0 moves
    // nothing on either axis.
    const Case cases[] = {
        {1, 1, 0, 0.5, 0, -12, 0}, {1, -1, 0, 8.0, 0, 1, 0},  {0, -2, 0, 1.0, 12, 0, 0}, {0, 1, 0, 2.0, -3, 0, 0},
        {1, 3, shiftKey, 1.0, 0, 0, 3}, {1, -2, shiftKey, 1.0, 0, 0, -2}, {0, 0, 0, 1.0, 0, 0, 0},
        {1, 0, 0, 1.0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.axis) + " " + std::to_string(c.delta));
        // A large image scrolled into its middle, so that every direction can move.
        Bildrec* b = WheelImage(c.zoom, 1000, 800);
        b->Srcoffsetx = 300;
        b->Srcoffsety = 300;
        // The stamp tool: its size shows what the wheel changed.
        b->Werkzeugcode = 22;
        // Set again for each case because the settings record is shared by the whole loop; a
        // change of 3 from one case would otherwise carry into the next.
        G_origingParameterPtr->Editstampsize = 100;
        driver::Wheel(Inside(b->Bildfenster), c.delta, c.axis, c.modifiers);
        pvtest::Pump();
        EXPECT_EQ(b->Srcoffsetx - 300, c.dx);
        EXPECT_EQ(b->Srcoffsety - 300, c.dy);
        EXPECT_EQ(G_origingParameterPtr->Editstampsize, 100 + c.toolsize);
    }
}

TEST_F(WheelTest, OptionWheelZoomsAndRestoresTheResizeSetting) {
    Parameterrec& p = *G_origingParameterPtr;
    // The setting has to start at 1 to prove anything: the window must still not follow the zoom,
    // and the 1 must be back afterwards. Starting from 0, neither check could tell whether the
    // handler had touched it.
    p.Displayresizeafterscale = 1;
    p.Editfocusonmouse = 0;
    Bildrec* b = WheelImage(1.0);
    driver::Wheel(Inside(b->Bildfenster), 1, 1, optionKey);
    pvtest::Pump();
    EXPECT_GT(b->Zoomfaktorx, 1.0);
    EXPECT_EQ(p.Displayresizeafterscale, 1);
    Rect r{};
    GetWindowPortBounds(b->Bildfenster, &r);
    EXPECT_EQ(r.right - r.left, 300) << "the window keeps its size while the wheel zooms";

    const double zoomed = b->Zoomfaktorx;
    // The path without a turn has to leave the setting alone too, so it is checked again after
    // this event.
    driver::Wheel(Inside(b->Bildfenster), 0, 1, optionKey);
    pvtest::Pump();
    EXPECT_EQ(b->Zoomfaktorx, zoomed) << "no turn, no zoom";
    EXPECT_EQ(p.Displayresizeafterscale, 1);

    // One notch had zoomed in, so two go back to end below the starting zoom of 1.0.
    driver::Wheel(Inside(b->Bildfenster), -1, 1, optionKey);
    driver::Wheel(Inside(b->Bildfenster), -1, 1, optionKey);
    pvtest::Pump();
    EXPECT_LT(b->Zoomfaktorx, 1.0);
}

TEST_F(WheelTest, SliderTakesTheWheelClampedAndStoresAllValues) {
    Parameterrec& p = *G_origingParameterPtr;
    Bildrec* b = WheelImage(1.0, 1000, 800);
    b->Srcoffsety = 300;
    b->Werkzeugleistenhoehe = 100;
    // The first slider starts 5 below its maximum of 200, so a turn of 10 would reach 205 and must
    // be cut to 200.
    const SInt16 values[7] = {195, 10, 100, 100, 100, 100, 100};
    for (int i = 0; i < 7; ++i) {
        // Slider i is 10 pixels high with a gap of 2 to the next and runs from 20 to 120 across.
        // The first covers the rows from 10 to 20, which is why the point 50, 15 in the content
        // hits it.
        const Rect box{short(10 + 12 * i), 20, short(20 + 12 * i), 120};
        b->Werkzeugleistencontrols[i] =
            NewControl(b->Bildfenster, &box, nullptr, true, values[i], 0, 200, kControlSliderProc, SRefCon(intptr_t(1000 + i)));
        b->Korrekturwerte[i] = values[i];
    }
    // The wheel turns the first slider alone. A second value that goes from -1 to 10 therefore
    // shows that the handler writes the untouched sliders' values as well.
    p.Operatorval2 = -1;
    const Rect c = pvtest::Content(b->Bildfenster);
    driver::Wheel(Pt(short(c.left + 50), short(c.top + 15)), 10, 1, 0);  // over the first slider
    pvtest::Pump();
    EXPECT_EQ(GetControl32BitValue(b->Werkzeugleistencontrols[0]), 200) << "held at the maximum";
    EXPECT_EQ(b->Korrekturwerte[0], 200);
    EXPECT_EQ(p.Operatorval1, 200);
    EXPECT_EQ(p.Operatorval2, 10) << "all seven values are stored";
    EXPECT_EQ(p.Operatorcurval7, 100);
    {
        // The new value is printed above the slider's right end.
        SetPortWindowPort(b->Bildfenster);
        // Rows 0 to 9 lie above the first slider, whose top is at 10, and columns 70 to 119 are
        // its right half. Red is the channel tested because the picture's own red of 220 is
        // 0xDCDC, well above 0x8000, so picture pixels would not count as dark.
        int dunkel = 0;
        for (short v = 0; v < 10; ++v)
            for (short h = 70; h < 120; ++h) {
                RGBColor px{};
                GetCPixel(h, v, &px);
                dunkel += px.red < 0x8000;
            }
        EXPECT_GT(dunkel, 10) << "the value is printed";
    }
    EXPECT_EQ(b->Srcoffsety, 300) << "the slider took the wheel";

    driver::Wheel(Pt(short(c.left + 50), short(c.top + 15)), 5, 1, 0);  // at the maximum already
    pvtest::Pump();
    EXPECT_EQ(GetControl32BitValue(b->Werkzeugleistencontrols[0]), 200);
    EXPECT_EQ(p.Operatorval1, 200);

    // This point is right of the sliders, which end at 120, and below the 100 pixels of
    // Werkzeugleistenhoehe, so the wheel reaches the image again.
    driver::Wheel(Pt(short(c.left + 200), short(c.top + 150)), 1, 1, 0);  // beside the sliders
    pvtest::Pump();
    EXPECT_LT(b->Srcoffsety, 300) << "the image scrolled up";
}

TEST_F(WheelTest, FilmPaletteSwallowsTheWheel) {
    WindowRef w = pvtest::WindowKinds::Window();
    EventHandlerRef ref = nullptr;
    // The handler is installed with a null record, so it must answer without reading one.
    Prvinstallscrolleventhandler(w, Filmscrolleventhandler, &ref, nullptr, kEventMouseWheelMoved);
    EventRef e = nullptr;
    // The event is built by hand so that its location can be left out at first. The same event is
    // then sent again with the location added, which makes that parameter the single difference
    // between the error and noErr.
    ASSERT_EQ(CreateEvent(nullptr, kEventClassMouse, kEventMouseWheelMoved, 0, 0, &e), noErr);
    const SInt32 delta = 3;
    const Point where = Pt(100, 100);
    SetEventParameter(e, kEventParamMouseWheelDelta, typeSInt32, sizeof delta, &delta);
    EXPECT_EQ(SendEventToEventTarget(e, GetWindowEventTarget(w)), eventParameterNotFoundErr)
        << "without a location the read status is returned";
    SetEventParameter(e, kEventParamMouseLocation, typeQDPoint, sizeof where, &where);
    EXPECT_EQ(SendEventToEventTarget(e, GetWindowEventTarget(w)), noErr);
    // Sending does not use up the event; whoever created it releases it.
    ReleaseEvent(e);
    DisposeWindow(w);
}

TEST_F(WheelTest, BrowserWheelScrollsThePaneUnderTheMouse) {
    WindowRef w = pvtest::WindowKinds::Window(kDocumentWindowClass, {100, 100, 500, 700});
    Browserrec* br = kinds_.Browser(w);
    EventHandlerRef ref = nullptr;
    Prvinstallscrolleventhandler(w, Browserscrolleventhandler, &ref, br, kEventMouseWheelMoved);
    // 600 x 400: the folder list left (to 184, down to 283), the favourites
    // under it (from 300), the grid right of 200; the big preview's pane the
    // right 100 pixels with its text strip in its lower 50.
    br->Listebreite = 200;
    // The favourites take the lowest 100 of the 400 rows, which puts their top at 300.
    br->Favoritenhoehe = 100;
    br->Previewbreite = 100;
    br->Previewstreifenhoehe = 50;
    br->Zellenbreite = br->Zellenhoehe = 100;
    br->Spalten = br->Sichtbarezeilen = 3;
    const Rect bar{0, 185, 283, 200}, hbar{268, 0, 283, 185}, tbar{0, 585, 400, 600};
    // The control rectangles are in window coordinates, while the wheel points further down are
    // global and thus 100 larger both ways.
    br->Listeschieber = NewControl(w, &bar, nullptr, true, 3, 0, 10, kControlScrollBarProc, 0);
    br->Listehschieber = NewControl(w, &hbar, nullptr, true, 3, 0, 10, kControlScrollBarProc, 0);
    br->Thumbscrollbar = NewControl(w, &tbar, nullptr, true, 3, 0, 10, kControlScrollBarProc, 0);
    const Rect sbar{351, 585, 400, 600}, fbar{300, 185, 400, 200};
    br->Previewstreifenscrollbar = NewControl(w, &sbar, nullptr, true, 3, 0, 10, kControlScrollBarProc, 0);
    br->Favoritenscrollbar = NewControl(w, &fbar, nullptr, true, 3, 0, 10, kControlScrollBarProc, 0);
    // The first rows match the scroll bars' value of 3. A turn of 2 then ends at 1, clear of the
    // minimum 0, so a clamped result cannot pass for a correct one.
    br->Erstezeile = br->Ersteordnerzeile = br->Erstesfavorit = 3;
    SelectWindow(w);
    // Global 500, 150 is 400, 50 in the window, inside the grid. In the same way 150, 150 becomes
    // 50, 50 in the folder list, 650, 470 becomes 550, 370 in the preview strip, and 150, 450
    // becomes 50, 350 in the favourites.
    driver::Wheel(Pt(500, 150), 2, 1);
    pvtest::Pump();
    EXPECT_EQ(br->Erstezeile, 1) << "the grid moved up two rows";
    EXPECT_EQ(GetControl32BitValue(br->Thumbscrollbar), 1);
    driver::Wheel(Pt(150, 150), 2, 1);
    pvtest::Pump();
    EXPECT_EQ(br->Ersteordnerzeile, 1) << "the folder list moved up two rows";
    driver::Wheel(Pt(650, 470), 2, 1);
    pvtest::Pump();
    EXPECT_EQ(GetControl32BitValue(br->Previewstreifenscrollbar), 1) << "the preview strip moved up two lines";
    driver::Wheel(Pt(150, 450), 2, 1);
    pvtest::Pump();
    EXPECT_EQ(br->Erstesfavorit, 1) << "the favourites moved up two rows";
    // Axis 0 over the folder list moves it sideways. Listeoffset is not preset here; the 3 it is
    // reckoned from is the value of Listehschieber.
    driver::Wheel(Pt(150, 150), 2, 0);
    pvtest::Pump();
    EXPECT_EQ(br->Listeoffset, 1) << "3 - 2";
    EXPECT_EQ(GetControl32BitValue(br->Listehschieber), 1);
    // Both turns overshoot: 1 - 5 lies below the bar's minimum of 0, and 50 the other way lies far
    // past its maximum of 10.
    driver::Wheel(Pt(150, 150), 5, 0);
    driver::Wheel(Pt(150, 150), -50, 0);
    pvtest::Pump();
    EXPECT_EQ(br->Listeoffset, 10) << "held at the scroll bar's maximum";
}

class TextInputTest : public pvtest::WindowEventsTest {
protected:
    void SetUp() override {
        WindowEventsTest::SetUp();
        // The beep counter outlives a single test, so it is zeroed here for the exact counts
        // expected later.
        pv::ui::detail::ResetSysBeepCount();
    }
    // Sends a text-input event with the UTF-16 units to the window.
    static OSStatus SendText(WindowRef w, std::u16string units) {
        EventRef e = nullptr;
        // EXPECT is used because ASSERT returns without a value and would not compile in a
        // function that returns a status.
        EXPECT_EQ(CreateEvent(nullptr, kEventClassTextInput, kEventTextInputUnicodeForKeyEvent, 0, 0, &e), noErr);
        // The parameter size is in bytes, two for each UTF-16 unit, so a text of two units is sent
        // as 4 bytes.
        SetEventParameter(e, kEventParamTextInputSendText, typeUnicodeText, UInt32(units.size() * 2), units.data());
        const OSStatus s = SendEventToEventTarget(e, GetWindowEventTarget(w));
        ReleaseEvent(e);
        return s;
    }
    // Just the address of this int is used: cast to TXNObject it makes a field pointer that is not
    // null. No text object is behind it, so a test clears the pointer from its record once it is
    // done.
    int dummy_ = 0;
    TXNObject Field() { return reinterpret_cast<TXNObject>(&dummy_); }
};

TEST_F(TextInputTest, TextToolKeys) {
    Bildrec* b = Image();
    EventHandlerRef ref = nullptr;
    Prvinstalltexteventhandler(b->Bildfenster, Bildtexteventhandler, &ref, b);
    SelectWindow(b->Bildfenster);
    b->Textboxunterkante = 40;
    b->Textzeilenhoehe = 14;

    // Without a text field Enter goes on to the window.
    driver::TypeKey(3);
    // Pump returns the characters of the keys that no handler took. A returned character means the
    // key was passed on, an empty string that it was consumed.
    EXPECT_EQ(pvtest::Pump(), std::string(1, '\3'));

    // With a field, Enter and line feed commit it: the field ends.
    for (char key : {'\3', '\n'}) {
        // Field and box are set up afresh for each key, since a commit collapses the box until
        // left equals right.
        b->Texttxnobjekt = Field();
        b->Textboxrect = PrvLongRect{10, 10, 60, 30};
        driver::TypeKey(key);
        EXPECT_EQ(pvtest::Pump(), "") << int(key);
        EXPECT_EQ(b->Textboxrect.left, b->Textboxrect.right) << int(key);
    }
    b->Texttxnobjekt = Field();

    // Return is passed on and also lowers the text box by one line: 40 + 14 = 54.
    driver::TypeKey('\r');
    EXPECT_EQ(pvtest::Pump(), "\r") << "Return is left to the field";
    EXPECT_EQ(b->Textboxunterkante, 54);

    // Two units (an input method's text) are never a key.
    SendText(b->Bildfenster, u"\r\r");
    // The box is opened again so that a commit by the two Enter units would show. Had the two
    // Returns before counted as a key, the lower edge would have moved on from 54.
    b->Textboxrect = PrvLongRect{10, 10, 60, 30};
    SendText(b->Bildfenster, u"\x03\x03");
    EXPECT_EQ(b->Textboxunterkante, 54);
    EXPECT_NE(b->Textboxrect.left, b->Textboxrect.right) << "two units commit nothing";
    b->Texttxnobjekt = nullptr;
}

TEST_F(TextInputTest, TypingGoesToTheInfoPalettesTextPage) {
    Bildrec* b = Image();
    EventHandlerRef ref = nullptr;
    Prvinstalltexteventhandler(b->Bildfenster, Infotexteventhandler, &ref, b);
    // The text engine has to be started before the palette opens, because the palette creates its
    // text object then.
    PrvInitTextension();
    // Page 5 is the one that takes text, so the palette has to open on it.
    G_origingParameterPtr->Displaydefaultinfotab = 5;
    Bildinfotoggeln(b);
    ASSERT_NE(b->Bildinfotxnobjekt, nullptr);
    SelectWindow(b->Bildfenster);
    // A handle's bytes carry no closing zero, so the length comes from GetHandleSize. Without a
    // handle the comment reads as empty.
    auto kommentar = [b] {
        return b->Kommentarhdl ? std::string(*b->Kommentarhdl, std::size_t(GetHandleSize(b->Kommentarhdl)))
                               : std::string();
    };

    driver::TypeKey('a', cmdKey);
    EXPECT_EQ(pvtest::Pump(), "a") << "command combinations go on";
    EXPECT_FALSE(b->Bildveraendert);
    driver::TypeKey(8);
    EXPECT_EQ(pvtest::Pump(), "\b") << "control characters go on";

    driver::TypeKey('x');
    EXPECT_EQ(pvtest::Pump(), "");
    EXPECT_TRUE(b->Bildveraendert);
    EXPECT_EQ(kommentar(), "x");

    // Cleared so that the next two keys, which must be refused, can show that they leave the image
    // unchanged.
    b->Bildveraendert = false;
    b->Bildinfoseite = 4;
    driver::TypeKey('y');
    EXPECT_EQ(pvtest::Pump(), "y") << "another page takes no text";
    b->Bildinfoseite = 5;
    // The page is the right one again, so the open text-tool field alone decides that the key goes
    // on.
    b->Texttxnobjekt = Field();
    driver::TypeKey('z');
    EXPECT_EQ(pvtest::Pump(), "z") << "an open text-tool field has the typing";
    EXPECT_FALSE(b->Bildveraendert);
    EXPECT_EQ(kommentar(), "x");
    b->Texttxnobjekt = nullptr;
    Bildinfotoggeln(b);
    if (b->Kommentarhdl) DisposeHandle(b->Kommentarhdl);
    b->Kommentarhdl = nullptr;
}

TEST_F(TextInputTest, BrowserEditFieldKeys) {
    WindowRef w = pvtest::WindowKinds::Window();
    Browserrec* br = kinds_.Browser(w);
    EventHandlerRef ref = nullptr;
    Prvinstalltexteventhandler(w, Texteventhandler, &ref, br);
    SelectWindow(w);

    driver::TypeKey(':');
    EXPECT_EQ(pvtest::Pump(), ":") << "without a field nothing is taken";
    // Two entries, the first selected: Tab keeps the name and moves on to
    // the next entry, Return only keeps the name.
    Browserdateirec first{}, second{};
    // The entries form a linked list; second keeps a null Naechster and is therefore the end.
    first.Naechster = &second;
    first.Markiert = 1;
    br->Dateieintraege = &first;
    br->Eintraganzahl = 2;
    br->Edittxnobjekt = Field();
    driver::TypeKey('\t');
    EXPECT_EQ(pvtest::Pump(), "");
    EXPECT_EQ(br->Edittxnobjekt, nullptr) << "the field was closed";
    EXPECT_FALSE(first.Markiert);
    EXPECT_TRUE(second.Markiert);

    br->Edittxnobjekt = Field();
    driver::TypeKey('\r');
    EXPECT_EQ(pvtest::Pump(), "");
    EXPECT_EQ(br->Edittxnobjekt, nullptr);
    EXPECT_TRUE(second.Markiert) << "Return stays on the entry";
    // The entries live on this test's stack, so the browser must let go of them before they
    // disappear.
    br->Dateieintraege = nullptr;
    br->Eintraganzahl = 0;

    br->Edittxnobjekt = Field();
    // This flag marks the open field as the search field, so Enter starts the search here instead
    // of keeping an entry's name.
    br->Editsuchfeld = true;
    driver::TypeKey(3);
    EXPECT_EQ(pvtest::Pump(), "");
    // The search took the field's (empty) text and closed the field.
    EXPECT_EQ(br->Edittxnobjekt, nullptr);
    EXPECT_FALSE(br->Editsuchfeld);
    br->Edittxnobjekt = Field();
    br->Editsuchfeld = true;

    // The colon is swallowed with one beep, while the letter after it passes on to the field.
    driver::TypeKey(':');
    driver::TypeKey('a');
    EXPECT_EQ(pvtest::Pump(), "a");
    EXPECT_EQ(pv::ui::detail::SysBeepCount(), 1);
    EXPECT_EQ(SendText(w, u"a:"), eventNotHandledErr) << "two units are no colon";
    EXPECT_EQ(pv::ui::detail::SysBeepCount(), 1);
    br->Edittxnobjekt = nullptr;
}

}  // namespace
