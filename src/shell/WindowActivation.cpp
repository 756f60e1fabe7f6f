/*
 * Brings windows and their palettes into the active or inactive state. Fensteraktivieren and
 * Fensterdeaktivieren look up which record a window belongs to, trying images first, then
 * browsers, then the other kinds, and select, highlight, show or hide accordingly. G_dialoganz
 * holds back most of this while a dialog is open, and the keyword palette's state is carried from
 * one activation to the next in a preference. Bildfensteraktivieren and Bildfensterdeaktivieren
 * switch just an image's palettes, and a few small window and Finder helpers complete the set.
 */
#include "shell/WindowActivation.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "records/BatchRecords.h"
#include "bridges/PrvFinder.h"
#include "browser/BrowserLayout.h"
#include "browser/BrowserRedraw.h"
#include "browser/InPlaceField.h"
#include "records/BrowserRecords.h"
#include "foundation/Alerts.h"
#include "foundation/MenuBarModes.h"
#include "foundation/Prvgrafik.h"
#include "foundation/WindowLookup.h"
#include "metadata/KeywordPalette.h"
#include "platform/ui/Dialogs.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "records/SlideshowRecords.h"
#include "slideshow/SlideshowSettings.h"
#include "slideshow/StoryboardWindow.h"
#include "records/Bildrec.h"
#include "windows/BottomBar.h"
#include "windows/ScrollBars.h"
#include "windows/SelectionMarquee.h"
#include "records/WindowRecords.h"
#include "windows/WindowTitles.h"

namespace {

constexpr short kSchieberband = 15;  // scroll bars right of and below the image's content

bool WindowActivationOffen(WindowRef window) { return window && IsValidWindowPtr(window); }

bool Ausfuehrlich() { return G_origingParameterPtr && G_origingParameterPtr->Miscverboseconsole != 0; }

void Zeileausgeben(const std::string& line) { Diagnosezeileausgeben(line); }

// An image's palettes in the order activation shows them, and in the order
// deactivation (and printing) hides and shows them.
enum class Reihe { aktivieren, verstecken };

template <class F>
void Jedepalette(Bildrec* bild, Reihe reihe, F f) {
    WindowRef* aktiv[] = {&bild->Koordinatenfenster, &bild->Werkzeugfenster, &bild->Bildinfofenster,
                          &bild->Musterauswahlfenster, &bild->Farbenfenster, &bild->Referenzfenster,
                          &bild->Detailfenster, &bild->Layerfenster, &bild->Filmfenster};
    WindowRef* versteckt[] = {&bild->Bildinfofenster, &bild->Musterauswahlfenster, &bild->Farbenfenster,
                              &bild->Werkzeugfenster, &bild->Koordinatenfenster, &bild->Referenzfenster,
                              &bild->Detailfenster, &bild->Layerfenster, &bild->Filmfenster};
    for (WindowRef* w : reihe == Reihe::aktivieren ? aktiv : versteckt)
        if (WindowActivationOffen(*w)) f(*w);
}

// Selects the window and draws it highlighted: a window that was already in
// front and only unhighlighted by a deactivation is not changed by the
// selection alone.
void Auswaehlen(WindowRef window) {
    SelectWindow(window);
    HiliteWindow(window, true);
}

// Without nachvorne the window appears highlighted but keeps its place in the stack, which lets
// palettes return while a dialog stays in front of them.
void Zeigen(WindowRef window, bool nachvorne) {
    ShowWindow(window);
    HiliteWindow(window, true);
    if (nachvorne) BringToFront(window);
}

// The image of the window (its own window or one of its palettes).
Bildrec* Bildvon(WindowRef window) {
    Bildrec* bild = nullptr;
    if (Bildfenstersuchen(bild, window) && bild && Isteseinbildfenster(bild, window)) return bild;
    return nullptr;
}

Browserrec* Browservon(WindowRef window) { return pv::winev::detail::Browserzufenster(window); }

// Browser windows keep the keyword palette open (it serves them).
bool Istbrowserfenster(WindowRef window) {
    // Without this check a null window would equal a Keywordfenster that is null and be taken for
    // the palette.
    if (!window) return false;
    return Browservon(window) || window == G_keywordwindowrec.Keywordfenster;
}

void Browserrechtecke(Browserrec* browser, Rect& liste, Rect& items, Rect& favoriten) {
    Listerectholen(browser, liste);
    Itemrectholen(browser, items);
    Favoriterectholen(browser, favoriten);
}

Layoutrec* Layoutvon(WindowRef window) {
    Layoutrec* layout = nullptr;
    return Layoutfenstersuchen(layout, window) && layout ? layout : nullptr;
}

Storyboardrec* Storyboardvon(WindowRef window) {
    Storyboardrec* storyboard = nullptr;
    return Storyboardsuchen(storyboard, window) && storyboard ? storyboard : nullptr;
}

Mfrec* Mfvon(WindowRef window) {
    Mfrec* mf = nullptr;
    return Mfsuchen(mf, window) && mf ? mf : nullptr;
}

// The window passed in is selected, which may be one of the browser's secondary windows; the
// controls are drawn for the browser as a whole.
void Browseraktivieren(Browserrec* browser, WindowRef window, bool dialogoffen) {
    Auswaehlen(window);
    Rect liste{}, items{}, favoriten{};
    Browserrechtecke(browser, liste, items, favoriten);
    Browsercontrolszeichnen(browser, true, liste, items, favoriten);
    Browserzeileausgeben(browser);
    if (Ausfuehrlich())
        Zeileausgeben("[PV] Reshow toolwindows: " +
                      std::to_string(reinterpret_cast<std::uintptr_t>(browser->Previewfenster)) + " " +
                      std::to_string(reinterpret_cast<std::uintptr_t>(browser->Toolfenster)));
    // Runs after the window has been selected, so the preview and tool windows come to lie above
    // it unless a dialog is open.
    if (WindowActivationOffen(browser->Previewfenster)) Zeigen(browser->Previewfenster, !dialogoffen);
    if (WindowActivationOffen(browser->Toolfenster)) Zeigen(browser->Toolfenster, !dialogoffen);
    // Keywordwindowshowhide is used both to open and to close the palette, so it is called just
    // when the palette is wanted but not open. Without the second test, an open palette would be
    // closed.
    if (G_origingParameterPtr && G_origingParameterPtr->Browserkeywordwindowopen == 1 &&
        !WindowActivationOffen(G_keywordwindowrec.Keywordfenster))
        Keywordwindowshowhide();
}

}  // namespace

namespace pv::winev::detail {
Browserrec* Browserzufenster(WindowRef window) {
    // The null test also protects the comparisons below: a browser whose optional windows are null
    // would otherwise match a null window.
    if (!window || !G_anfbrowserptr) return nullptr;
    // The search begins behind G_anfbrowserptr, so the head of the list itself is never returned
    // as a browser.
    for (Browserrec* b = G_anfbrowserptr->Naechstes; b; b = b->Naechstes)
        if (window == b->Browserfenster || window == b->Subfenster || window == b->Iptcfenster ||
            window == b->Previewfenster || window == b->Toolfenster)
            return b;
    return nullptr;
}
}  // namespace pv::winev::detail

// Also handles the keyword palette for a window that is null or invalid, since that part stands
// outside the validity check.
void Fensteraktivieren(WindowRef window) {
    const bool dialogoffen = G_dialoganz > 0;
    if (Ausfuehrlich()) Zeileausgeben(std::string("[PV] Dialog in front: ") + (dialogoffen ? "True" : "False"));
    if (WindowActivationOffen(window)) {
        if (Bildrec* bild = Bildvon(window)) {
            // Images are activated even while a dialog is open, but their
            // palettes then stay behind the dialog.
            Auswaehlen(window);
            Bildcontrolszeichnen(bild, true);
            Jedepalette(bild, Reihe::aktivieren, [&](WindowRef p) { Zeigen(p, !dialogoffen); });
            Bildbuttonszeichnen(bild);
        } else if (Browserrec* browser = Browservon(window)) {
            Browseraktivieren(browser, window, dialogoffen);
        } else if (!dialogoffen) {
            // The remaining kinds of window are neither selected nor redrawn while a dialog is
            // open. Images and browsers were dealt with above in either case.
            if (Layoutrec* layout = Layoutvon(window)) {
                Auswaehlen(window);
                Layoutcontrolszeichnen(layout, true);
            } else if (Listefenstersuchen(window)) {
                Auswaehlen(window);
                Listecontrolszeichnen(true);
            } else if (Clipboardfenstersuchen(window)) {
                Auswaehlen(window);
                Clipboardcontrolszeichnen(true);
            } else if (Storyboardrec* storyboard = Storyboardvon(window)) {
                Auswaehlen(window);
                Storyboardcontrolszeichnen(storyboard, true);
            } else if (Mfvon(window)) {
                Auswaehlen(window);
            } else if (Slideshowfenstersuchen(window)) {
                Auswaehlen(window);
                // The menu bar disappears just when the slideshow settings ask for it, but
                // deactivation turns it on regardless of them, so changing the setting in between
                // cannot leave it hidden.
                if (Slideshowmenuebalkenverstecken()) Menuebalkenaus();
            }
        }
    }
    // Other windows hide the keyword palette; it comes back with the next
    // browser.
    if (!Istbrowserfenster(window) && WindowActivationOffen(G_keywordwindowrec.Keywordfenster)) {
        Keywordwindowshowhide();
        // Set after the toggle, so the preference is 1 whatever the call leaves there.
        // Browseraktivieren reads it and opens the palette again.
        if (G_origingParameterPtr) G_origingParameterPtr->Browserkeywordwindowopen = 1;
    }
}

// The counterpart of Fensteraktivieren, with the same order of lookups but no regard to open
// dialogs. For an image or browser the window passed in may be a palette; the main window from the
// record is then the one that loses its highlight.
void Fensterdeaktivieren(WindowRef window) {
    if (!WindowActivationOffen(window)) return;
    if (Bildrec* bild = Bildvon(window)) {
        Jedepalette(bild, Reihe::verstecken, [](WindowRef p) { HideWindow(p); });
        if (WindowActivationOffen(bild->Bildfenster)) HiliteWindow(bild->Bildfenster, false);
        Bildcontrolszeichnen(bild, false);
        Bildbuttonszeichnen(bild);
        if (bild->Markierungvorhanden != 0 && WindowActivationOffen(bild->Bildfenster)) {
            // The selection's outline is drawn differently in an inactive window.
            Rect r{};
            GetWindowPortBounds(bild->Bildfenster, &r);
            // Leaves out the scroll bar strips, whose controls were drawn above: a port of 400 by
            // 300 invalidates an area of 385 by 285.
            r.right = short(r.right - kSchieberband);
            r.bottom = short(r.bottom - kSchieberband);
            Prvinvalwindowrect(bild->Bildfenster, r);
        }
    } else if (Browserrec* browser = Browservon(window)) {
        if (WindowActivationOffen(browser->Browserfenster)) HiliteWindow(browser->Browserfenster, false);
        Rect liste{}, items{}, favoriten{};
        Browserrechtecke(browser, liste, items, favoriten);
        Browsercontrolszeichnen(browser, false, liste, items, favoriten);
        // An open name or search field is closed together with the window, so no field stays
        // behind in an inactive browser.
        if (browser->Edittxnobjekt) Browserremoveeditfield(browser, true);
        Browserzeileausgeben(browser);
        if (WindowActivationOffen(browser->Toolfenster)) HideWindow(browser->Toolfenster);
        if (WindowActivationOffen(browser->Previewfenster)) HideWindow(browser->Previewfenster);
    } else if (Layoutrec* layout = Layoutvon(window)) {
        HiliteWindow(window, false);
        Layoutcontrolszeichnen(layout, false);
    } else if (Listefenstersuchen(window)) {
        HiliteWindow(window, false);
        Listecontrolszeichnen(false);
    } else if (Clipboardfenstersuchen(window)) {
        HiliteWindow(window, false);
        Clipboardcontrolszeichnen(false);
    } else if (Storyboardrec* storyboard = Storyboardvon(window)) {
        HiliteWindow(window, false);
        Storyboardcontrolszeichnen(storyboard, false);
    } else if (Mfvon(window)) {
        HiliteWindow(window, false);
    } else if (Slideshowfenstersuchen(window)) {
        HiliteWindow(window, false);
        Menuebalkenan();
    }
}

// Shows the palettes in the hiding order, then puts the image's own window in front of them.
// Unlike Fensteraktivieren it redraws no controls and does not ask whether a dialog is open.
void Bildfensteraktivieren(WindowRef window) {
    if (!WindowActivationOffen(window)) return;
    Bildrec* bild = Bildvon(window);
    if (!bild) return;
    Jedepalette(bild, Reihe::verstecken, [](WindowRef p) { Zeigen(p, true); });
    if (WindowActivationOffen(bild->Bildfenster)) BringToFront(bild->Bildfenster);
}

void Bildfensterdeaktivieren(WindowRef window) {
    if (!WindowActivationOffen(window)) return;
    Bildrec* bild = Bildvon(window);
    if (!bild) return;
    Jedepalette(bild, Reihe::verstecken, [](WindowRef p) { HideWindow(p); });
    if (WindowActivationOffen(bild->Bildfenster)) BringToFront(bild->Bildfenster);
}

void Fenstersichtbarmachen(WindowRef window) {
    // A collapsed window sits in the Dock; one that is already expanded is left alone.
    if (WindowActivationOffen(window) && IsWindowCollapsed(window)) CollapseWindow(window, false);
}

void Openeventanfinder(const FSSpec& item) {
    ProcessSerialNumber finder{};
    OSErr status = PrvFindFinderProcess(finder);
    // Sent only if the Finder was found. Both steps share one status, so a failure of either leads
    // to the same alert, which names the item.
    if (status == noErr) status = PrvSendOpenDocument(finder, item);
    if (status != noErr) Systemalrtausfuehren(status, Str255(item.name), 0);
}

void Fensterhandling_init() {
    static bool fertig = false;
    if (fertig) return;
    // Set before the two calls, so that a call arriving while they are still running returns at
    // once instead of starting them again.
    fertig = true;
    Fensterutilities_init();
    Vollbildfensterutilities_init();
}
