/*
 * Turns Carbon window events into calls on the record or global state behind each kind of window.
 * The exported handlers pass their event to Fensterereignis together with three functions, one to
 * draw, one to activate and one to resize, and the shared code picks the one that fits the event.
 * Handlers for images, layouts, browsers, batch dialogs and storyboards find their record in
 * userData, so that record has to outlive the installed handler. The others ignore userData and
 * work on global state. Activation runs through Aktivieren into the activation module, and a
 * bounds change reaches the resize function only when the size differs.
 */
#include "shell/WindowHandlers.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "records/BatchRecords.h"
#include "batch/BatchWindow.h"
#include "browser/BigPreview.h"
#include "browser/BrowserLayoutServices.h"
#include "browser/BrowserRedraw.h"
#include "records/BrowserRecords.h"
#include "bridges/PrvDialogs.h"
#include "foundation/Alerts.h"
#include "foundation/Geometry.h"
#include "foundation/PalettePlacement.h"
#include "shell/WindowActivation.h"
#include "metadata/KeywordPalette.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Dialogs.h"
#include "prefs/Parameterrec.h"
#include "slideshow/SlideshowDisplay.h"
#include "records/SlideshowRecords.h"
#include "slideshow/StoryboardWindow.h"
#include "tools/DetailPalette.h"
#include "tools/Navigator.h"
#include "tools/FilmPalette.h"
#include "tools/ImageInfoPalette.h"
#include "records/Bildrec.h"
#include "foundation/FileListDrawing.h"
#include "windows/BottomBar.h"
#include "windows/ClipboardWindow.h"
#include "windows/LayoutWindow.h"
#include "windows/ImageDrawing.h"
#include "windows/Screens.h"
#include "windows/ScrollBars.h"
#include "windows/SelectionMarquee.h"
#include "windows/WindowFrame.h"
#include "records/WindowRecords.h"
#include "windows/FileListWindow.h"

namespace {

constexpr SInt32 kWindowHandlersSchieberband = 15;  // the scroll-bar band right of and below a document's content

// False as long as no parameter record is loaded, so a handler may ask at any time.
bool WindowHandlersAusfuehrlich() { return G_origingParameterPtr && G_origingParameterPtr->Miscverboseconsole != 0; }

void WindowHandlersZeileausgeben(const char* line) { Diagnosezeileausgeben(line); }

// The window is set to nil before the read, so after a failure the caller holds nil and not an old
// value.
OSStatus Fensterlesen(EventRef event, WindowRef& window) {
    window = nullptr;
    return GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr, sizeof window, nullptr, &window);
}

// What a bounds-changed event says, read in the order the toolbox documents
// its parameters; the first failing read ends the handling.
struct Grenzen {
    WindowRef window = nullptr;
    UInt32 attribute = 0;
    // No size is worked out from original, yet an event that lacks it is refused, because
    // Grenzenlesen returns the error of that read too.
    Rect jetzt{}, vorher{}, original{};
    SInt32 breite() const { return jetzt.right - jetzt.left; }
    SInt32 hoehe() const { return jetzt.bottom - jetzt.top; }
    // A pure move changes neither width nor height.
    bool groesseneu() const {
        // Compares sizes, not edges. From left 0, right 400 to left 50, right 450 the width is 400
        // both times, so a move gives false; dragging only the left edge from 0 to 50 gives 350
        // against 400, so true.
        return breite() != vorher.right - vorher.left || hoehe() != vorher.bottom - vorher.top;
    }
};

// After an error g is only partly filled: the fields behind the failed read keep their zeros. Use
// g only when the result is noErr.
OSStatus Grenzenlesen(EventRef event, Grenzen& g) {
    OSStatus s = Fensterlesen(event, g.window);
    if (s == noErr)
        s = GetEventParameter(event, kEventParamAttributes, typeUInt32, nullptr, sizeof g.attribute, nullptr,
                              &g.attribute);
    if (s == noErr)
        s = GetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, nullptr, sizeof g.jetzt, nullptr,
                              &g.jetzt);
    if (s == noErr)
        s = GetEventParameter(event, kEventParamPreviousBounds, typeQDRectangle, nullptr, sizeof g.vorher, nullptr,
                              &g.vorher);
    if (s == noErr)
        s = GetEventParameter(event, kEventParamOriginalBounds, typeQDRectangle, nullptr, sizeof g.original, nullptr,
                              &g.original);
    return s;
}

// The steps every window-class handler shares. `redraw` draws the event's
// window (true inside the update bracket); `activate` runs the activation of
// the kind's window; `resize` gets the bounds when the size changed. A nil
// function means the kind does not handle that event.
template <class Redraw, class Activate, class Resize>
OSStatus Fensterereignis(EventRef event, Redraw redraw, Activate activate, Resize resize) {
    // The class is tested before the kind because kind numbers are unique only within their class.
    // A nil event or one of another class ends with noErr and calls none of the three functions.
    if (!event || GetEventClass(event) != kEventClassWindow) return noErr;
    switch (GetEventKind(event)) {
    case kEventWindowUpdate:
    case kEventWindowDrawContent: {
        WindowRef window = nullptr;
        const OSStatus s = Fensterlesen(event, window);
        // The window comes from the event, not from the record, since one handler can serve
        // several windows, such as an image and its palettes.
        if (s == noErr) redraw(window, GetEventKind(event) == kEventWindowUpdate);
        return s;
    }
    // Only the flag is handed on and no parameter is read, so each handler names the window to
    // activate itself.
    case kEventWindowActivated: activate(true); return noErr;
    case kEventWindowDeactivated: activate(false); return noErr;
    case kEventWindowBoundsChanged: {
        Grenzen g;
        const OSStatus s = Grenzenlesen(event, g);
        if (s != noErr) return s;
        if (g.groesseneu()) resize(g);
        return noErr;
    }
    default: return noErr;
    }
}

// The window may be nil, as for a batch record without a dialog; activating then looks after the
// keyword palette only, and deactivating does nothing.
void Aktivieren(WindowRef window, bool aktiv) {
    if (aktiv)
        Fensteraktivieren(window);
    else
        Fensterdeaktivieren(window);
}

bool WindowHandlersOffen(WindowRef window) { return window && IsValidWindowPtr(window); }

// The image window's new size; a movie keeps its proportions inside the
// scroll-bar band.
void Bildfenstergroesse(Bildrec* bild, SInt32 w, SInt32 h) {
    // Runs first because it changes w and h in place; the size set below is already the corrected
    // one.
    pv::winev::detail::Filmproportionen(bild, w, h);
    Bildgroessesetzen(bild, w, h, true, 0, false);
    Fensterinhaltzeichnen(bild, false);
    Bildbuttonszeichnen(bild);
    // A movie controller would get a null event here; this system plays no
    // movies in image windows.
    Redrawreferenzfenster(bild);
    // Leaves the image window's port current for later drawing, but only if the window still
    // exists after the steps above.
    if (WindowHandlersOffen(bild->Bildfenster)) SetPortWindowPort(bild->Bildfenster);
}

}  // namespace

namespace pv::winev::detail {
// Shrinks one side so that the area without the band has the movie's proportions. For a 640 by 480
// movie, a window of 655 by 600 has 640 by 585 inside; 585 exceeds 640 / 1.333 = 480, so h becomes
// 495. A window of 815 by 495 has 800 by 480 inside, so w becomes 640 + 15 = 655.
void Filmproportionen(const Bildrec* bild, SInt32& w, SInt32& h) {
    // The value kVerstecktesbildfilm is not nil but counts as no movie, so such an image takes any
    // size.
    const bool film = bild && bild->Bildfilm && bild->Bildfilm != kVerstecktesbildfilm;
    // Also keeps the divisions below from meeting a zero width or height; w and h then stay as
    // they came.
    if (!film || bild->Bildbreite <= 0 || bild->Bildhoehe <= 0) return;
    const double a = double(bild->Bildbreite) / double(bild->Bildhoehe);
    const double iw = w - kWindowHandlersSchieberband, ih = h - kWindowHandlersSchieberband;
    if (ih > iw / a)
        h = SInt32(std::lround(iw / a)) + kWindowHandlersSchieberband;
    else
        w = SInt32(std::lround(a * ih)) + kWindowHandlersSchieberband;
}
}  // namespace pv::winev::detail

// ---- Window-class handlers

OSStatus Bildeventhandler(EventHandlerCallRef, EventRef event, void* userData) {
    auto* bild = static_cast<Bildrec*>(userData);
    if (!bild || !event || GetEventClass(event) != kEventClassWindow) return noErr;
    // Handled before the shared code, which has no case for this kind and would pass over it.
    if (GetEventKind(event) == kEventWindowDragCompleted) {
        Zusatzfensterpositionieren(bild->Bildfenster);  // the palettes follow a window the system dragged
        return noErr;
    }
    return Fensterereignis(
        event, [&](WindowRef w, bool inUpdate) { Redraw(bild, inUpdate, w); },
        [&](bool aktiv) { Aktivieren(bild->Bildfenster, aktiv); },
        [&](const Grenzen& g) {
            // Without this test a nil window would match the first palette field that is nil.
            if (!g.window) return;
            if (g.window == bild->Bildfenster)
                Bildfenstergroesse(bild, g.breite(), g.hoehe());
            else if (g.window == bild->Detailfenster)
                Detailfenstergroessesetzen(bild, g.breite(), g.hoehe());
            else if (g.window == bild->Bildinfofenster)
                Bildinfofenstergroessesetzen(bild, g.breite(), g.hoehe());
            else if (g.window == bild->Filmfenster)
                Filmfenstergroessesetzen(bild, g.breite(), g.hoehe());
        });
}

OSStatus Layouteventhandler(EventHandlerCallRef, EventRef event, void* userData) {
    auto* layout = static_cast<Layoutrec*>(userData);
    if (!layout) return noErr;
    return Fensterereignis(
        event, [&](WindowRef w, bool inUpdate) { Redraw_layout(w, inUpdate); },
        [&](bool aktiv) { Aktivieren(layout->Layoutfenster, aktiv); },
        [&](const Grenzen& g) {
            // A size belonging to another window must not be applied to the layout.
            if (!g.window || g.window != layout->Layoutfenster) return;
            Layoutgroessesetzen(layout, g.breite(), g.hoehe());
            Redraw_layout(g.window, false);
        });
}

OSStatus Listeeventhandler(EventHandlerCallRef, EventRef event, void*) {
    return Fensterereignis(
        event, [&](WindowRef w, bool inUpdate) { Redrawlistefenster(w, inUpdate); },
        [&](bool aktiv) { Aktivieren(G_listerec.Listefenster, aktiv); },
        [&](const Grenzen& g) {
            if (!g.window || g.window != G_listerec.Listefenster) return;
            Listegroessesetzen(g.breite(), g.hoehe());
            Redrawlistefenster(g.window, false);
        });
}

OSStatus Clipboardeventhandler(EventHandlerCallRef, EventRef event, void*) {
    return Fensterereignis(
        event, [&](WindowRef, bool inUpdate) { Redrawclipboardfenster(inUpdate); },
        [&](bool aktiv) { Aktivieren(G_clipboardrec.Clipfenster, aktiv); },
        [&](const Grenzen& g) {
            // The window is not compared here: the new size goes to the clipboard window whichever
            // window the event names.
            Clipboardgroessesetzen(g.breite(), g.hoehe());
            Redrawclipboardfenster(false);
        });
}

OSStatus Browsereventhandler(EventHandlerCallRef, EventRef event, void* userData) {
    auto* browser = static_cast<Browserrec*>(userData);
    if (!browser) return noErr;
    return Fensterereignis(
        event, [&](WindowRef w, bool inUpdate) { Redrawbrowser(browser, w, false, inUpdate); },
        [&](bool aktiv) {
            if (WindowHandlersAusfuehrlich()) WindowHandlersZeileausgeben(aktiv ? "[PV] Activating browser window" : "[PV] Deactivating browser window");
            // Activation names the main browser window even when the event came from the preview
            // window.
            Aktivieren(browser->Browserfenster, aktiv);
        },
        [&](const Grenzen& g) {
            if (!g.window) return;
            // Copies, because g is const here and the range and size checks below work on
            // variables of their own.
            SInt32 w = g.breite(), h = g.hoehe();
            if (g.window == browser->Previewfenster) {
                Bereichstest(w, 200, 4096);
                Bereichstest(h, 200, 4096);
                // The window gets its size before the scroll bars are moved and the preview is
                // drawn, so both follow the new bounds.
                Prvsizewindow(browser->Previewfenster, w, h, false);
                browser->Previewvergroessert = 1;
                Browserpreviewscrollverschieben(browser);
                Redrawbpreview(browser);
                Redrawpreviewscroll(browser);
            } else if (g.window == browser->Browserfenster) {
                Browserverifywidthheight(browser, w, h);
                Browserfenstergroessesetzen(browser, w, h);
                Refreshbrowsercontent(browser);
            }
        });
}

OSStatus Mehrfacheventhandler(EventHandlerCallRef, EventRef event, void* userData) {
    auto* mf = static_cast<Mfrec*>(userData);
    if (!mf) return noErr;
    return Fensterereignis(
        event, [&](WindowRef w, bool inUpdate) { Redrawmehrfach(w, inUpdate); },
        [&](bool aktiv) { Aktivieren(mf->Dialog ? GetDialogWindow(mf->Dialog) : nullptr, aktiv); },
        [&](const Grenzen& g) { Mehrfachfenstergroessesetzen(mf, g.breite(), g.hoehe(), 0); });
}

OSStatus Storyboardeventhandler(EventHandlerCallRef, EventRef event, void* userData) {
    auto* storyboard = static_cast<Storyboardrec*>(userData);
    if (!storyboard) return noErr;
    return Fensterereignis(
        event, [&](WindowRef w, bool inUpdate) { Redrawstoryboard(w, inUpdate); },
        [&](bool aktiv) { Aktivieren(storyboard->Storyboardfenster, aktiv); },
        [&](const Grenzen& g) {
            // The nil test comes first so that a nil event window cannot equal a nil
            // Storyboardfenster.
            if (!g.window || g.window != storyboard->Storyboardfenster) return;
            Storyboardfenstergroessesetzen(storyboard, g.breite(), g.hoehe());
            Redrawstoryboard(g.window, false);
        });
}

OSStatus Slideshoweventhandler(EventHandlerCallRef, EventRef event, void*) {
    return Fensterereignis(
        event, [&](WindowRef w, bool inUpdate) { Redrawslideshow(w, inUpdate); },
        [&](bool aktiv) { Aktivieren(G_slideshowrec.Showfenster, aktiv); },
        [&](const Grenzen& g) {
            // The show window is sized before the recalculation, which is therefore run with the
            // new bounds in place.
            Prvsizewindow(G_slideshowrec.Showfenster, g.breite(), g.hoehe(), false);
            Slideshowrecalculation();
        });
}

OSStatus Slideshowtooleventhandler(EventHandlerCallRef, EventRef event, void*) {
    // Activation and resizing do nothing for this window. Empty functions are passed because
    // Fensterereignis calls its arguments without testing them.
    return Fensterereignis(
        event, [&](WindowRef w, bool inUpdate) { Redrawslideshow(w, inUpdate); }, [](bool) {},
        [](const Grenzen&) {});
}

OSStatus Keywordeventhandler(EventHandlerCallRef, EventRef event, void*) {
    return Fensterereignis(
        event, [&](WindowRef, bool inUpdate) { Redrawkeywords(inUpdate); }, [](bool) {},
        [&](const Grenzen& g) {
            // Keywordfenster may be nil, and a nil event window would then compare equal; the
            // first test rules that out.
            if (g.window && g.window == G_keywordwindowrec.Keywordfenster)
                Keywordsetwindowsize(g.breite(), g.hoehe());
        });
}
