// The slide show's tool window and zoom: the 19 zoom steps, the window's
// size and place, its file list and buttons, clicks into it and into the
// show window.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/Controls.h"
#include "platform/ui/HelpTags.h"
#include "platform/ui/Screen.h"
#include "slideshow/SlideshowDisplay.h"
#include "records/SlideshowSettings.h"
#include "shell/LoopCursor.h"
#include "shell/WheelAndTextInput.h"
#include "slideshow/SlideCommands.h"
#include "slideshow/SlideFiles.h"
#include "slideshow/SlideshowToolWindow.h"
#include "slideshow_fixture.h"

namespace {

using pvtest::SlideshowFixture;

// Zoom steps: in and out from a percentage, the minimum zoom raising the
// result.
TEST(SlideshowZoom, StepTable) {
    struct Fall {
        double von;
        bool rein;
        double minimum;
        double erwartet;
    };
    const Fall faelle[] = {
        {100, true, 0, 150},  {100, false, 0, 85},   {90, false, 0, 85},     {2000, true, 0, 5000},
        {5000, true, 0, 5000}, {5, false, 0, 5},     {6.25, false, 0, 5},    {85, true, 0, 100},
        {33.33, true, 0, 50}, {33.33, false, 0, 25}, {12.5, false, 20, 20},  {4, true, 0, 5},
    };
    for (const Fall& f : faelle)
        EXPECT_DOUBLE_EQ(Slideshowzoomschritt(f.von, f.rein, f.minimum), f.erwartet)
            << f.von << (f.rein ? " in" : " out") << " minimum " << f.minimum;
}

class SlideshowToolWindow : public SlideshowFixture {
protected:
    static Rect Inhalt(WindowRef w) {
        Rect r{};
        GetWindowBounds(w, kWindowContentRgn, &r);
        return r;
    }
    static void Klick(Point lokal, EventModifiers mods = 0) {
        EventRecord e{};
        e.what = mouseDown;
        e.modifiers = mods;
        Klickintoolwindow(lokal, e);
    }
};

// Its height: 19 for one row, 38 for two, 120 more with the list; the
// default place is at the bottom left of the main screen; a stored place
// outside every screen is ignored, one on the desktop used and kept on close.
TEST_F(SlideshowToolWindow, SizeAndPlace) {
    Show({"a.jpg", "b.jpg"});
    Einstellung(pvtest::kEinstToolfenster, 1);
    G_origingParameterPtr->Slideshowtoolposition = Point{-3000, -3000};
    Slideshowtoolwindowoeffnen();
    ASSERT_NE(G_slideshowrec.Toolfenster, nullptr);
    Rect r = Inhalt(G_slideshowrec.Toolfenster);
    EXPECT_EQ(r.right - r.left, 285);
    EXPECT_EQ(r.bottom - r.top, 19);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.bottom, 900 - 8);
    EXPECT_EQ(Toolbuttonanzahl(), 15);
    Slideshowtoolwindowschliessen();
    EXPECT_EQ(G_slideshowrec.Toolfenster, nullptr);
    EXPECT_EQ(G_origingParameterPtr->Slideshowtoolposition.v, 900 - 8 - 19);

    Einstellung(pvtest::kEinstZweitereihe, 1);
    G_origingParameterPtr->Slideshowlist = 1;
    G_origingParameterPtr->Slideshowtoolposition = Point{300, 400};
    Slideshowtoolwindowoeffnen();
    r = Inhalt(G_slideshowrec.Toolfenster);
    EXPECT_EQ(r.top, 300);
    EXPECT_EQ(r.left, 400);
    EXPECT_EQ(r.bottom - r.top, 38 + 120);
    EXPECT_EQ(Toolbuttonanzahl(), 30);
    ASSERT_NE(G_slideshowrec.Listenschieber, nullptr);
    // Hiding the list: 120 pixels lower and smaller; showing it again.
    Slideshowfunktion(kSlideliste, 0, false, Point{});
    EXPECT_EQ(G_origingParameterPtr->Slideshowlist, 0);
    r = Inhalt(G_slideshowrec.Toolfenster);
    EXPECT_EQ(r.top, 420);
    EXPECT_EQ(r.bottom - r.top, 38);
    EXPECT_EQ(G_slideshowrec.Listenschieber, nullptr);
    Slideshowfunktion(kSlideliste, 0, false, Point{});
    r = Inhalt(G_slideshowrec.Toolfenster);
    EXPECT_EQ(r.top, 300);
    EXPECT_NE(G_slideshowrec.Listenschieber, nullptr);
}

// A click on a list line shows that file; below the last file nothing
// changes; a click on a button runs its command.
TEST_F(SlideshowToolWindow, ClicksOnTheListAndTheButtons) {
    Show({"a.jpg", "b.jpg", "c.jpg"});
    Einstellung(pvtest::kEinstToolfenster, 1);
    G_origingParameterPtr->Slideshowlist = 1;
    Slideshowtoolwindowoeffnen();
    ASSERT_NE(G_slideshowrec.Listenschieber, nullptr);
    EXPECT_EQ(GetControl32BitMaximum(G_slideshowrec.Listenschieber), 0);
    Klick(Point{2 * 12 + 5, 40});
    EXPECT_EQ(G_slideshowrec.Aktindex, 2);
    Klick(Point{5 * 12 + 5, 40});
    EXPECT_EQ(G_slideshowrec.Aktindex, 2);
    Klick(Point{120 + 10, 3 * 19 + 5});  // pause
    EXPECT_TRUE(G_slideshowrec.Pausiert);
    Klick(Point{120 + 10, 0 * 19 + 5});  // previous
    EXPECT_EQ(G_slideshowrec.Aktindex, 1);
    Klick(Point{120 + 10, 4 * 19 + 5});  // end
    EXPECT_FALSE(Offen());
}

// The buttons are on screen as soon as the window opens (whichever port was
// current before), and again after an update of the window: each button's
// black frame at its top-left corner, on one row and on two.
TEST_F(SlideshowToolWindow, ButtonsAreDrawnWhenItOpens) {
    Show({"a.jpg", "b.jpg"});
    ShowWindow(G_slideshowrec.Showfenster);
    Einstellung(pvtest::kEinstToolfenster, 1);
    // The buttons with dark pixels (their frames and symbols) on screen.
    auto knoepfe = [&](SInt16 reihen) {
        WindowRef w = G_slideshowrec.Toolfenster;
        const Rect r = Inhalt(w);
        pv::ui::UpdateScreen();
        SInt32 gezeichnet = 0;
        for (SInt16 reihe = 0; reihe < reihen; ++reihe)
            for (SInt16 n = 0; n < 15; ++n) {
                SInt32 dunkel = 0;
                for (short y = 1; y < 18; ++y)
                    for (short x = 1; x < 18; ++x) {
                        RGBColor c{};
                        const short h = short(r.left + n * 19 + x), v = short(r.top + reihe * 19 + y);
                        if (pv::ui::GetScreenPixel(h, v, &c) && c.red < 0x5000 && c.green < 0x5000 && c.blue < 0x5000)
                            ++dunkel;
                    }
                if (dunkel >= 20) ++gezeichnet;
            }
        return gezeichnet;
    };
    for (SInt16 reihen : {1, 2}) {
        SCOPED_TRACE(reihen);
        Einstellung(pvtest::kEinstZweitereihe, reihen == 2);
        SetPortWindowPort(G_slideshowrec.Showfenster);
        Slideshowtoolwindowoeffnen();
        ASSERT_NE(G_slideshowrec.Toolfenster, nullptr);
        EXPECT_EQ(knoepfe(reihen), 15 * reihen);
        // An update of the tool window draws its buttons again.
        WindowRef w = G_slideshowrec.Toolfenster;
        SetPortWindowPort(w);
        Rect alles{};
        GetWindowPortBounds(w, &alles);
        EraseRect(&alles);
        QDFlushPortBuffer(GetWindowPort(w), nullptr);
        InvalWindowRect(w, &alles);
        SetPortWindowPort(G_slideshowrec.Showfenster);
        EXPECT_EQ(knoepfe(reihen), 0);
        Redrawslideshow(w, true);
        EXPECT_EQ(knoepfe(reihen), 15 * reihen);
        Slideshowtoolwindowschliessen();
    }
}

// The list lines show each file's whole name in its own script (a name an
// FSSpec cannot hold included), cut in the middle only when too wide.
std::vector<std::string> g_listentexte;
void Listentext(short n, const void* text, Point, Point) {
    g_listentexte.emplace_back(pv::text::MacRomanToUtf8(std::string_view(static_cast<const char*>(text), std::size_t(n))));
}
void Listentextutf8(const char* text, long n) { g_listentexte.emplace_back(text, std::size_t(n)); }

TEST_F(SlideshowToolWindow, ListLinesShowNamesInTheirOwnScript) {
    const std::string lang = "Stra\xC3\x9F" "e nach \xE6\x9D\xB1\xE4\xBA\xAC \xE2\x80\xA6 \xC3\xBC" "ber dreiundsechzig Bytes.jpg";
    const std::string kurz = "\xE5\x86\x99\xE7\x9C\x9F.jpg";
    Show({lang, kurz, "b.jpg"});
    Einstellung(pvtest::kEinstToolfenster, 1);
    G_origingParameterPtr->Slideshowlist = 1;
    Slideshowtoolwindowoeffnen();
    ASSERT_NE(G_slideshowrec.Toolfenster, nullptr);
    CQDProcs procs;
    procs.textProc = &Listentext;
    procs.utf8TextProc = &Listentextutf8;
    CGrafPtr port = GetWindowPort(G_slideshowrec.Toolfenster);
    CQDProcs* vorher = GetPortGrafProcs(port);
    SetPortGrafProcs(port, &procs);
    g_listentexte.clear();
    Dodrawliste();
    SetPortGrafProcs(port, vorher);
    std::vector<std::string> namen;
    for (Dateinamenrec* e = G_anfdateiptr; e; e = e->Naechster)
        namen.push_back(e->Langernamegueltig ? pv::text::Utf16ToUtf8(pv::files::UniView(e->Langername))
                                             : std::string(e->Datei.name.view()));
    ASSERT_EQ(g_listentexte.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(namen[i]);
        const std::string& t = g_listentexte[i];
        EXPECT_EQ(t.find('?'), std::string::npos) << t;
        EXPECT_EQ(t.find('#'), std::string::npos) << t;
        if (namen[i] == lang) {
            EXPECT_EQ(t.compare(0, 6, "Stra\xC3\x9F"), 0) << t;
            EXPECT_EQ(t.substr(t.size() - 4), ".jpg") << t;
        } else {
            EXPECT_EQ(t, namen[i]);
        }
    }
}

// Help tags name the button under the mouse; none without the setting.
TEST_F(SlideshowToolWindow, HelpTags) {
    Show({"a.jpg"});
    Einstellung(pvtest::kEinstToolfenster, 1);
    Slideshowtoolwindowoeffnen();
    const Rect r = Inhalt(G_slideshowrec.Toolfenster);
    HMHelpContentRec inhalt;
    HMContentProvidedType geliefert = kHMContentNotProvided;
    G_origingParameterPtr->Displayshowtooltips = 1;
    Toolwindowhilfe(G_slideshowrec.Toolfenster, Point{SInt16(r.top + 5), SInt16(r.left + 19 + 5)}, kHMSupplyContent,
                    &geliefert, &inhalt);
    EXPECT_EQ(geliefert, kHMContentProvided);
    EXPECT_EQ(inhalt.content[0].tagString.str().rfind("Next slide", 0), 0u) << inhalt.content[0].tagString.str();
    EXPECT_EQ(inhalt.absHotRect.left, r.left + 19);
    G_origingParameterPtr->Displayshowtooltips = 0;
    Toolwindowhilfe(G_slideshowrec.Toolfenster, Point{SInt16(r.top + 5), SInt16(r.left + 5)}, kHMSupplyContent,
                    &geliefert, &inhalt);
    EXPECT_EQ(geliefert, kHMContentNotProvided);
}

// A plain click on a paused show advances and leaves it paused; shift goes
// back one slide.
TEST_F(SlideshowToolWindow, ClicksInTheShowWindow) {
    Show({"a.jpg", "b.jpg", "c.jpg"}, 1);
    G_slideshowrec.Pausiert = true;
    EventRecord e{};
    e.what = mouseDown;
    Klickinslideshow(Point{300, 400}, e);
    EXPECT_TRUE(G_slideshowrec.Pausiert);
    e.modifiers = shiftKey;
    Klickinslideshow(Point{300, 400}, e);
    EXPECT_EQ(G_slideshowrec.Aktindex, 0);
}

}  // namespace

namespace {

// The main loop's cursor over the show: the magnifier with the option key
// where an option-click magnifies, an image larger than the show area both
// ways; else the arrow.
TEST_F(SlideshowToolWindow, TheMagnifierCursorOverALargerImageWithOption) {
    Show({"a.jpg"});
    Dateinamenrec* e = Slideeintrag(0);
    const Rect& flaeche = G_slideshowrec.Anzeigeflaeche;
    ASSERT_FALSE(EmptyRect(&flaeche));
    const auto cursor = [&](bool option) {
        Point p{SInt16((flaeche.top + flaeche.bottom) / 2), SInt16((flaeche.left + flaeche.right) / 2)};
        SetPortWindowPort(G_slideshowrec.Showfenster);
        LocalToGlobal(&p);
        pv::shell::CursorInputs in;
        in.window = G_slideshowrec.Showfenster;
        in.mouse = p;
        in.option = option;
        bool tracking = true;
        return pv::shell::ChooseCursor(in, tracking);
    };
    const SInt16 w = SInt16(flaeche.right - flaeche.left), h = SInt16(flaeche.bottom - flaeche.top);
    struct Fall {
        SInt16 breite, hoehe;
        bool option;
        SInt16 cursor;
    } const faelle[] = {
        {SInt16(w + 10), SInt16(h + 10), true, 141},
        {SInt16(w + 10), SInt16(h + 10), false, 0},
        {SInt16(w + 10), SInt16(h - 10), true, 0},
        {100, 100, true, 0},
    };
    for (const Fall& f : faelle) {
        const Rect bild{0, 0, f.hoehe, f.breite};
        ASSERT_EQ(NewGWorld(&e->Vorladebild, 32, &bild, nullptr, nullptr, 0), noErr);
        EXPECT_EQ(cursor(f.option), f.cursor) << f.breite << "x" << f.hoehe << (f.option ? " with option" : "");
        DisposeGWorld(e->Vorladebild);
        e->Vorladebild = nullptr;
    }
}

// Zooming the slide on screen: centred steps keep the visible part in the
// middle of the image; at a point the offsets stay inside the image; the
// minimum zoom stops zooming out.
TEST_F(SlideshowToolWindow, ZoomStepsMoveThePanOffsets) {
    Show({"a.jpg"});
    Dateinamenrec* e = Slideeintrag(0);
    const Rect bild{0, 0, 1000, 2000};
    ASSERT_EQ(NewGWorld(&e->Vorladebild, 32, &bild, nullptr, nullptr, 0), noErr);
    G_slideshowrec.Zoom = G_slideshowrec.Minimalzoom = 30;  // 2000 x 1000 fits 800 x 600 at 30 %
    G_slideshowrec.Gezeigtdatei = e->Datei;
    Slideshowzoom(true, Point{300, 400}, false);
    EXPECT_DOUBLE_EQ(G_slideshowrec.Zoom, 33.33);
    EXPECT_EQ(G_slideshowrec.Panx, 0);  // all of it still fits
    Slideshowzoom(true, Point{300, 400}, false);
    EXPECT_DOUBLE_EQ(G_slideshowrec.Zoom, 50);
    // 1600 x 1000 visible of 2000 x 1000 at 50 %: centred horizontally.
    EXPECT_EQ(G_slideshowrec.Panx, 200);
    EXPECT_EQ(G_slideshowrec.Pany, 0);
    Slideshowzoom(true, Point{600, 800}, true);
    EXPECT_DOUBLE_EQ(G_slideshowrec.Zoom, 66.67);
    EXPECT_LE(G_slideshowrec.Panx + 800 / 0.6667, 2000 + 1);
    EXPECT_LE(G_slideshowrec.Pany + 600 / 0.6667, 1000 + 1);
    for (int i = 0; i < 3; ++i) Slideshowzoom(false, Point{300, 400}, false);
    EXPECT_DOUBLE_EQ(G_slideshowrec.Zoom, 30);
    Slideshowzoom(false, Point{300, 400}, false);
    EXPECT_DOUBLE_EQ(G_slideshowrec.Zoom, 30);
    // The wheel over the show (shell/WheelAndTextInput's handler): away
    // from the user a step in, towards the user a step out.
    for (const auto& [delta, zoom] : {std::pair{1, 33.33}, {-1, 30.0}}) {
        EventRef rad = nullptr;
        ASSERT_EQ(CreateEvent(nullptr, kEventClassMouse, kEventMouseWheelMoved, 0, 0, &rad), noErr);
        const SInt32 d = delta;
        const Point wo{300, 400};
        SetEventParameter(rad, kEventParamMouseWheelDelta, typeSInt32, sizeof d, &d);
        SetEventParameter(rad, kEventParamMouseLocation, typeQDPoint, sizeof wo, &wo);
        EXPECT_EQ(Slideshowmainscrolleventhandler(nullptr, rad, nullptr), noErr);
        ReleaseEvent(rad);
        EXPECT_DOUBLE_EQ(G_slideshowrec.Zoom, zoom) << delta;
    }
    // 1000 x 2000: at 50 % 1000 x 1200 of it visible, centred vertically.
    DisposeGWorld(e->Vorladebild);
    const Rect hoch{0, 0, 2000, 1000};
    ASSERT_EQ(NewGWorld(&e->Vorladebild, 32, &hoch, nullptr, nullptr, 0), noErr);
    G_slideshowrec.Panx = G_slideshowrec.Pany = 0;
    for (int i = 0; i < 2; ++i) Slideshowzoom(true, Point{300, 400}, false);
    EXPECT_DOUBLE_EQ(G_slideshowrec.Zoom, 50);
    EXPECT_EQ(G_slideshowrec.Panx, 0);
    EXPECT_EQ(G_slideshowrec.Pany, 400);
}

}  // namespace
