/*
 * Finds out which kind of record owns a window, derives an ideal size from that record, and passes
 * the size to the Window Manager to zoom out or back. The lookups return nil for a window that is
 * not theirs, so HandleZoom can try one kind after another. The ideal size must be known before
 * the zoom, since both the state test and the zoom itself use it. Afterwards the matching kind
 * adapts its controls or layout to the new bounds, and the window is invalidated.
 */
#include "shell/ZoomBox.h"

#include <algorithm>
#include <cmath>

#include "browser/BrowserLayoutServices.h"
#include "records/BrowserRecords.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/PalettePlacement.h"
#include "shell/WindowActivation.h"
#include "foundation/WindowLookup.h"
#include "platform/quickdraw/QuickDraw.h"
#include "slideshow/SlideshowDisplay.h"
#include "records/SlideshowRecords.h"
#include "slideshow/StoryboardWindow.h"
#include "tools/ImageWindowSize.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "windows/ImageScrolling.h"
#include "windows/Screens.h"
#include "windows/FileListWindow.h"
#include "windows/LayoutWindow.h"
#include "records/WindowRecords.h"

// Moves and sizes the image window's controls after a size change (the image
// window's own module).
void Bildcontrolsverschieben(Bildrec* bild);

namespace {

constexpr SInt32 kZoomBoxSchieberband = 15;     // scroll bars right of and below every document's content
constexpr SInt32 kBildmindesthoehe = 180;  // least content height of a zoomed image window
constexpr SInt32 kToolgross[2] = {497, 643};  // the browser tool window's two sizes (width, height)
constexpr SInt32 kToolklein[2] = {300, 200};

bool Zoomfensteroffen(WindowRef window) { return window && IsValidWindowPtr(window); }

// A Point holds 16-bit values, so sizes are limited to 0 to 32767 before they are narrowed: 40000
// becomes 32767 instead of wrapping to a negative number.
Point Groesse(SInt32 breite, SInt32 hoehe) {
    Point p{};
    p.h = short(std::clamp<SInt32>(breite, 0, 32767));
    p.v = short(std::clamp<SInt32>(hoehe, 0, 32767));
    return p;
}

// Only the size of the rectangle found for the wish is kept; its position is dropped.
Point Bildschirmgroesse(WindowRef window, SInt32 breite, SInt32 hoehe) {
    Rect r{};
    Bildschirmmaxrectsuchen(window, breite, hoehe, r);
    return Groesse(r.right - r.left, r.bottom - r.top);
}

SInt32 Gerundet(double v) {
    // Written as a negated test so that NaN gives 0 as well, like zero and negative values.
    if (!(v > 0)) return 0;
    // The cap at 1e9 keeps the conversion inside SInt32; below it halves round up, so 640.5 gives
    // 641.
    return v > 1e9 ? 1000000000 : SInt32(std::lround(v));
}

Bildrec* ZoomBoxBildvon(WindowRef window) {
    Bildrec* bild = nullptr;
    // A lookup's answer counts only when the window is the record's own main window; the layout
    // and storyboard lookups below compare in the same way.
    if (Bildfenstersuchen(bild, window) && bild && bild->Bildfenster == window) return bild;
    return nullptr;
}

// Makes no such comparison: the tool window finds its browser too, so callers must check which of
// the two windows they have.
Browserrec* ZoomBoxBrowservon(WindowRef window) { return pv::winev::detail::Browserzufenster(window); }

Layoutrec* ZoomBoxLayoutvon(WindowRef window) {
    Layoutrec* layout = nullptr;
    if (Layoutfenstersuchen(layout, window) && layout && layout->Layoutfenster == window) return layout;
    return nullptr;
}

Storyboardrec* ZoomBoxStoryboardvon(WindowRef window) {
    Storyboardrec* storyboard = nullptr;
    if (Storyboardsuchen(storyboard, window) && storyboard && storyboard->Storyboardfenster == window)
        return storyboard;
    return nullptr;
}

}  // namespace

namespace pv::zoombox::detail {

Point Idealgroesse(WindowRef window) {
    if (Bildrec* bild = ZoomBoxBildvon(window)) {
        const Point r = Bildschirmgroesse(window, Gerundet(bild->Bildbreite * bild->Zoomfaktorx),
                                          Gerundet(bild->Bildhoehe * bild->Zoomfaktory));
        // The minimum applies to the content without the scroll-bar band, which is taken off first
        // and added again at the end. A rectangle 150 high leaves 135, is raised to 180 and gives
        // a window 195 high.
        const SInt32 w = std::max<SInt32>(r.h - kZoomBoxSchieberband, Bildfensterminbreite());
        const SInt32 h = std::max<SInt32>(r.v - kZoomBoxSchieberband, kBildmindesthoehe);
        return Groesse(w + kZoomBoxSchieberband, h + kZoomBoxSchieberband);
    }
    if (Browserrec* browser = ZoomBoxBrowservon(window); browser && browser->Browserfenster == window)
        return Bildschirmgroesse(window, 4096, 2048);
    // Layouts, like the file list below, take their view or paper size plus the band and are not
    // fitted to the screen.
    if (Layoutrec* layout = ZoomBoxLayoutvon(window))
        return Groesse(layout->Ansichtbreite + kZoomBoxSchieberband, layout->Ansichthoehe + kZoomBoxSchieberband);
    if (Listefenstersuchen(window))
        return Groesse(G_listerec.Papierbreite + kZoomBoxSchieberband, G_listerec.Papierhoehe + kZoomBoxSchieberband);
    return Bildschirmgroesse(window, 4096, 2048);
}

}  // namespace pv::zoombox::detail

void HandleZoom(WindowRef window, WindowPartCode) {
    if (!Zoomfensteroffen(window)) return;
    Bildrec* bild = ZoomBoxBildvon(window);
    // Called here with the old bounds and again after the zoom with the new ones, so the two calls
    // enclose the size change.
    if (bild) Referenzrahmen(bild);
    Point ideal = pv::zoombox::detail::Idealgroesse(window);

    Browserrec* browser = ZoomBoxBrowservon(window);
    if (browser && browser->Toolfenster == window) {
        // The tool window has no standard size: it toggles between two.
        Rect r{};
        GetWindowPortBounds(window, &r);
        // Width alone decides: 497 switches to 300 by 200, and any other width, even one set by
        // hand, switches to 497 by 643.
        const SInt32* neu = (r.right - r.left) == kToolgross[0] ? kToolklein : kToolgross;
        Prvsizewindow(window, neu[0], neu[1], false);
        Invalfenster(window);
        return;
    }

    // A window already at its ideal size goes back to the user's size (inZoomIn); any other goes
    // to the ideal size (inZoomOut).
    const bool standard = IsWindowInStandardState(window, &ideal, nullptr);
    ZoomWindowIdeal(window, standard ? inZoomIn : inZoomOut, &ideal);

    if (bild) {
        // The port must be this window's before clipping, and the bounds are read after the zoom
        // so that the clip covers the new size.
        SetPortWindowPort(window);
        Rect r{};
        GetWindowPortBounds(window, &r);
        ClipRect(&r);
        Bildtexteditentfernen(bild);
        Bildcontrolsverschieben(bild);
        Bildoffsetsueberpruefen(bild, true);
        Zusatzfensterpositionieren(window);
        Referenzrahmen(bild);
    } else if (Layoutrec* layout = ZoomBoxLayoutvon(window)) {
        Layoutcontrolsverschieben(layout);
        Layoutoffsetsueberpruefen(layout);
    } else if (Listefenstersuchen(window)) {
        Listecontrolsverschieben();
        Listeoffsetsueberpruefen();
    } else if (browser && browser->Browserfenster == window) {
        Browserneuberechnung(browser);
    } else if (Storyboardrec* storyboard = ZoomBoxStoryboardvon(window)) {
        Storyboardcontrolsverschieben(storyboard);
    } else if (G_slideshowrec.Showfenster == window) {
        Slideshowrecalculation();
    }
    // Reached by windows of no known kind as well, so they are redrawn after the zoom too.
    Invalfenster(window);
}
