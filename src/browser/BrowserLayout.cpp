// The panes of the browser window: where each lies, the tool bar's height and
// symbol boxes, showing and hiding panes, and the thumbnail size.
#include "browser/BrowserLayout.h"

#include <algorithm>
#include <string>

#include "browser/BigPreview.h"
#include "browser/BrowserDrawing.h"
#include "browser/BrowserLayoutServices.h"
#include "browser/BrowserRedraw.h"
#include "browser/BrowserWindow.h"
#include "browser/CustomIcons.h"
#include "browser/InPlaceField.h"
#include "fileio/FormatCodes.h"
#include "fileio/SaveDialog.h"
#include "foundation/Alerts.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/MenuHelpers.h"
#include "foundation/Messages.h"
#include "foundation/HandlerInstallation.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Menus.h"
#include "prefs/SaveFormatPopup.h"
#include "prefs/SettingsRecords.h"
#include "prefs/Parameterrec.h"
#include "prefs/ScriptsMenu.h"
#include "records/BrowserRecords.h"
#include "windows/ScrollBars.h"

namespace {

// Without a window the result is an empty rectangle, so the pane functions can compute with it and
// need no test of their own.
Rect LayoutPort(Browserrec* b) {
    Rect r{};
    if (b && b->Browserfenster) GetWindowPortBounds(b->Browserfenster, &r);
    return r;
}

// Takes left, top, right, bottom, while Rect stores top, left, bottom, right; building boxes here
// keeps the two orders from being mixed up. The sums are made in 32 bits and narrowed only at the
// end.
Rect LayoutBox(SInt32 left, SInt32 top, SInt32 right, SInt32 bottom) {
    return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
}

// Statuszeilen is switched between 0 and 1, so the status line takes 15 pixels or none.
SInt32 LayoutStatus(const Browserrec& b) { return b.Statuszeilen * 15; }

// Alert: thumbnails larger than the stored previews; item 1 makes the
// previews that large.
constexpr SInt16 kGroessereVorschauen = 541;

}  // namespace

namespace pv::browser {

// The thumbnails get what the other panes leave, less 15 pixels on the right. In a port of 800 by
// 600 with a tool bar of 76, a list of 200, one status line and no preview or drop list, the area
// runs from 200, 76 to 785, 585.
Rect Itembereich(const Browserrec& b, const Rect& r) {
    return LayoutBox(b.Listebreite, r.top + b.Toolbarhoehe, r.right - b.Previewbreite - 15,
                     r.bottom - LayoutStatus(b) - b.Drophoehe);
}

Rect Listebereich(const Browserrec& b, const Rect& r) {
    // In the same window the list ends at 600 - 15 - 15 = 570. Favourites 100 pixels high take 102
    // more, their height and a gap of 2, and it ends at 468.
    SInt32 bottom = r.bottom - LayoutStatus(b) - b.Drophoehe - 15;
    if (b.Favoritenhoehe > 0) bottom -= b.Favoritenhoehe + 2;
    return LayoutBox(r.left, r.top + b.Toolbarhoehe, b.Listebreite - Browsermoveoff() - 16, bottom);
}

Rect Favoritenbereich(const Browserrec& b, const Rect& r) {
    // Hidden favourites give an empty rectangle; the sums below would otherwise still yield a box
    // the width of the list.
    if (b.Favoritenhoehe <= 0) return Rect{};
    const SInt32 m = Browsermoveoff();
    return LayoutBox(r.left, r.bottom - LayoutStatus(b) - b.Drophoehe - b.Favoritenhoehe + m, b.Listebreite - m - 16,
                     r.bottom - LayoutStatus(b) - b.Drophoehe);
}

Rect Toolbereich(const Browserrec& b, const Rect& r) {
    if (b.Toolbarhoehe <= 0) return Rect{};
    Rect t = r;
    // One pixel less than the tool bar's height: with 76 the area ends at 75, and the thumbnails
    // begin at 76.
    t.bottom = SInt16(r.top + b.Toolbarhoehe - 1);
    return t;
}

// The whole strip of the drop list. When it is hidden, top and bottom coincide and the strip has
// no height.
Rect Dropbereich(const Browserrec& b, const Rect& r) {
    Rect d = r;
    d.top = SInt16(r.bottom - LayoutStatus(b) - b.Drophoehe);
    d.bottom = SInt16(r.bottom - LayoutStatus(b));
    return d;
}

Rect Dropinhaltbereich(const Browserrec& b, const Rect& r) {
    if (b.Drophoehe <= 0) return Rect{};
    Rect d = r;
    // The part of the strip that holds the entries, one pixel below its top and 16 above its foot.
    // With a height of 100 in a port 600 high and one status line, the strip runs from 485 to 585
    // and the contents from 486 to 569.
    d.top = SInt16(r.bottom - LayoutStatus(b) - b.Drophoehe + 1);
    d.bottom = SInt16(r.bottom - LayoutStatus(b) - 16);
    return d;
}

SInt32 Infozeilen(const Browserrec& b) {
    // Each comparison counts as 0 or 1, so the sum is the number of text lines in a cell.
    // Thumbwertesetzen turns it into cell height.
    return (b.Zeigename != 0) + (b.Zeigegroesse != 0) + (b.Zeigedatum != 0) + (b.Zeigemoddatum != 0) +
           (b.Zeigeexif != 0);
}

// The reverse of the sizes in Browsergroesseindexsetzen, with the 3 pixels of the cell added.
// Width 53 and widths outside the table both give 1.
SInt32 Groessenindex(SInt32 zellenbreite) {
    switch (zellenbreite) {
        case 83: return 2;
        case 103: return 3;
        case 153: return 4;
        case 203: return 5;
        case 303: return 6;
        case 403: return 7;
        default: return 1;
    }
}

// The highest first row that still fills the view. With 50 entries, 4 columns and 5 rows in view,
// 30 entries do not fit; rounded up that is 8 rows, and rows 8 to 12 show the end. When all fit
// the result is 0.
SInt32 Letztezeile(const Browserrec& b) {
    const SInt32 spalten = std::max<SInt32>(1, b.Spalten);
    const SInt32 rest = std::max<SInt32>(0, b.Eintraganzahl - b.Sichtbarezeilen * spalten);
    return (rest + spalten - 1) / spalten;
}

}  // namespace pv::browser

namespace {
// The one place where the pane functions meet the window: they work on a record and a port alone,
// and a null browser gives an empty rectangle.
Rect LayoutPane(Browserrec* b, Rect (*pane)(const Browserrec&, const Rect&)) { return b ? pane(*b, LayoutPort(b)) : Rect{}; }
}  // namespace

void Itemrectholen(Browserrec* browser, Rect& r) { r = LayoutPane(browser, pv::browser::Itembereich); }
void Listerectholen(Browserrec* browser, Rect& r) { r = LayoutPane(browser, pv::browser::Listebereich); }
void Favoriterectholen(Browserrec* browser, Rect& r) { r = LayoutPane(browser, pv::browser::Favoritenbereich); }
void Iconrectholen(Browserrec* browser, Rect& r) { r = LayoutPane(browser, pv::browser::Toolbereich); }
void Droprectholen(Browserrec* browser, Rect& r) { r = LayoutPane(browser, pv::browser::Dropbereich); }
void Droprectinhaltholen(Browserrec* browser, Rect& r) { r = LayoutPane(browser, pv::browser::Dropinhaltbereich); }

void Previewrectholen(Browserrec* browser, Rect& r) {
    r = Rect{};
    if (!browser) return;
    // A preview window of its own takes precedence over the pane, whatever Previewbreite says. In
    // both cases the strip at the foot is left out.
    if (browser->Previewfenster) {
        GetWindowPortBounds(browser->Previewfenster, &r);
        r.bottom = SInt16(r.bottom - browser->Previewstreifenhoehe);
        return;
    }
    if (browser->Previewbreite == 0) return;
    const Rect p = LayoutPort(browser);
    // The pane lies against the right edge, between the tool bar and the drop list, and starts a
    // little inside its width so that the edge between the panes stays free.
    r = LayoutBox(p.right - browser->Previewbreite + Browsermoveoff() + 1, browser->Toolbarhoehe, p.right,
                  p.bottom - LayoutStatus(*browser) - browser->Drophoehe - browser->Previewstreifenhoehe);
}

SInt32 Gettoolheight() {
    // Without preferences kind 0 applies, the tall strip of 76 pixels.
    const SInt32 art = G_origingParameterPtr ? G_origingParameterPtr->Browsertoolicondisplaykind : 0;
    // Kinds beyond the three sizes get the small strip.
    return art == 0 ? 76 : art == 1 ? 60 : 30;
}

void Gettooliconrect(SInt32 slot, Rect& r) {
    const SInt32 art = G_origingParameterPtr ? G_origingParameterPtr->Browsertoolicondisplaykind : 0;
    // Slots lie 64, 48 or 24 pixels apart. Slot 2 thus runs from 144 to 176 in kind 0, from 112 to
    // 144 in kind 1 and from 56 to 72 in kind 2. For another kind r stays as the caller passed it,
    // so it should hold a value beforehand.
    if (art == 0) r = LayoutBox(16 + 64 * slot, 14, 16 + 64 * slot + 32, 46);
    else if (art == 1) r = LayoutBox(16 + 48 * slot, 14, 16 + 48 * slot + 32, 46);
    else if (art == 2) r = LayoutBox(8 + 24 * slot, 7, 8 + 24 * slot + 16, 23);
}

// Cell sizes are derived and must be set anew when the thumbnail size or the shown text lines
// change. A thumbnail of 100 with two lines of 12 pixels gives a cell of 103 by 127.
void Thumbwertesetzen(Browserrec* browser) {
    if (!browser || !G_origingParameterPtr) return;
    browser->Zellenbreite = SInt16(G_origingParameterPtr->Browserthumbwidth + 3);
    browser->Zellenhoehe = SInt16(G_origingParameterPtr->Browserthumbheight + 3 +
                                  pv::browser::Infozeilen(*browser) * Browsergetlinesize());
}

void Browserverifyyoff(Browserrec* browser, SInt32& letztezeile) {
    if (!browser) return;
    letztezeile = pv::browser::Letztezeile(*browser);
    // Fewer entries or more columns can leave the first row beyond the end; it is pulled back so
    // that the view is not empty. With a null browser letztezeile keeps its old value.
    if (browser->Erstezeile > letztezeile) browser->Erstezeile = letztezeile;
}

SInt16 Browsergroesseindexholen(Browserrec* browser) {
    return SInt16(browser ? pv::browser::Groessenindex(browser->Zellenbreite) : 1);
}

void Browsergroesseindexsetzen(Browserrec* browser, SInt16 index, bool fragen) {
    // The range test also guards the table below, whose place 0 only makes the index start at 1.
    if (!browser || !browser->Browserfenster || index < 1 || index > 7 || !G_origingParameterPtr) return;
    Browserremoveeditfield(browser, true);
    static constexpr SInt32 kSeiten[8] = {0, 50, 80, 100, 150, 200, 300, 400};
    const SInt32 s = kSeiten[index];
    // Stored before Thumbwertesetzen is called, because that reads the size from the preferences
    // and not from a parameter.
    G_origingParameterPtr->Browserthumbwidth = s;
    G_origingParameterPtr->Browserthumbheight = s;
    Thumbwertesetzen(browser);
    const Rect r = LayoutPort(browser);
    const SInt32 breite = r.right - r.left, hoehe = r.bottom - r.top;
    const SInt32 zw = std::max<SInt32>(1, browser->Zellenbreite);
    const SInt32 frei = breite - browser->Listebreite - browser->Previewbreite;
    // Columns are rounded to the nearest number. With 580 pixels free and cells of 103, 5 fit and
    // 65 are left; that is more than half a cell, so k becomes 6.
    SInt32 k = frei / zw;
    if (frei % zw > zw / 2) ++k;
    k = std::max<SInt32>(1, k);
    SInt32 neu = 0;
    if (browser->Previewbreite > 0) {
        // The preview pane takes up the rounding, so the window can keep its width. At 1000 wide
        // with a list of 200 and 6 columns of 103, the pane gets 1000 - 200 - 618 - 15 = 167.
        SInt32 pane = breite - browser->Listebreite - k * zw - 15;
        // Rounding up can ask for more than there is. At 800 wide, 6 columns would leave -33 for
        // the pane; with 5 it gets 70.
        if (pane < 0 && k > 1) {
            --k;
            pane = breite - browser->Listebreite - k * zw - 15;
        }
        // With a single column too wide for the window the pane ends at 0, and neu below then
        // grows past the old width.
        browser->Previewbreite = std::max<SInt32>(0, pane);
        neu = browser->Listebreite + k * zw + browser->Previewbreite + 15;
    } else {
        // Beyond the screen the window keeps whole columns that fit it.
        neu = browser->Listebreite + k * zw + 15;
    }
    SInt32 h = hoehe;
    // The wanted size is checked before it is applied, so both calls must stay in this order and
    // use the same two variables.
    Browserverifywidthheight(browser, neu, h);
    Browserfenstergroessesetzen(browser, neu, h);
    // Thumbnails larger than the previews written into files: offer to write
    // previews of the new size.
    if (fragen && G_saveprefsptr && s > Speicherwort(*G_saveprefsptr, kSpVorschaugroesse)) {
        // Both sizes go into the message: with thumbnails of 300 and stored previews of 200 the
        // user sees these two numbers, and only item 1 changes the setting. Callers that pass
        // false, such as the footer switch, never ask.
        const Str255 neueseite(std::to_string(s)),
            vorschau(std::to_string(Speicherwort(*G_saveprefsptr, kSpVorschaugroesse)));
        if (Alrtausfuehrenmitrueckgabe(kGroessereVorschauen, 0, neueseite, vorschau) == 1)
            Speicherwortsetzen(*G_saveprefsptr, kSpVorschaugroesse, s);
    }
}

void Browsertoolseinaus(Browserrec* browser) {
    if (!browser || !browser->Browserfenster || !G_origingParameterPtr) return;
    const Rect r = LayoutPort(browser);
    SInt32 breite = r.right - r.left, hoehe = r.bottom - r.top;
    // The height is changed before the window is sized, because the pane functions read it from
    // the record. The preference follows it.
    if (browser->Toolbarhoehe != 0) {
        browser->Toolbarhoehe = 0;
        G_origingParameterPtr->Browsershowtools = 0;
    } else {
        browser->Toolbarhoehe = Gettoolheight();
        G_origingParameterPtr->Browsershowtools = 1;
    }
    Browserverifywidthheight(browser, breite, hoehe);
    Browserfenstergroessesetzen(browser, breite, hoehe);
    SetPortWindowPort(browser->Browserfenster);
    const Rect ganz = LayoutPort(browser);
    // The tool bar moves the panes below it, so the whole port is erased and not just the strip.
    Browserhintergrunderaserect(ganz);
    // Must come after the height is set: it builds the conversion controls for a visible tool bar
    // and disposes of them when the height is 0.
    Browseraddtopcontrols(browser);
    Redrawbrowser(browser, browser->Browserfenster, false, false);
}

void Showhidefavorites(Browserrec* browser) {
    // The favourites lie in the column of the folder tree and have no room when that is hidden.
    if (!browser || !browser->Browserfenster || browser->Listebreite == 0) return;
    if (browser->Favoritenhoehe != 0) {
        if (browser->Favoritenscrollbar) DisposeControl(browser->Favoritenscrollbar);
        // Cleared together with the control, so that a later call does not dispose of it a second
        // time.
        browser->Favoritenscrollbar = nullptr;
        browser->Favoritenhoehe = 0;
    } else {
        browser->Favoritenhoehe = 100;
        const Rect leer{};
        // Made with an empty rectangle; the sizing below runs even though the window keeps its
        // size, since the division of the panes has changed.
        browser->Favoritenscrollbar =
            NewControl(browser->Browserfenster, &leer, Str255(), true, 0, 0, 0, kControlScrollBarLiveProc, 0);
    }
    const Rect r = LayoutPort(browser);
    Browserfenstergroessesetzen(browser, r.right - r.left, r.bottom - r.top);
    if (G_origingParameterPtr) G_origingParameterPtr->Browserfavoritedefault = browser->Favoritenhoehe;
}

void Browserbreiteanpassen(Browserrec* browser) {
    if (!browser || !browser->Browserfenster) return;
    // The window width that k whole columns need next to the other panes, with 15 pixels more on
    // the right.
    auto breite = [&](SInt32 k) {
        return browser->Listebreite + browser->Previewbreite + k * browser->Zellenbreite + 15;
    };
    // Columns are first taken away until the window fits the desktop, then added until it is at
    // least 300 wide; the minimum is applied last and wins. With no side panes and cells of 53, 5
    // columns make 280 and the sixth brings it to 333.
    SInt32 k = std::max<SInt32>(1, browser->Spalten);
    // Stands in when there is no desktop region and is so wide that it hardly limits the columns.
    Rect desktop{0, 0, 32767, 32767};
    if (RgnHandle gray = GetGrayRgn()) GetRegionBounds(gray, &desktop);
    while (breite(k) > desktop.right - desktop.left && k > 1) --k;
    while (breite(k) < 300) ++k;
    browser->Spalten = k;
    const Rect r = LayoutPort(browser);
    Browserfenstergroessesetzen(browser, breite(k), r.bottom - r.top);
    browser->Previewneuzeichnen = true;
}

void Browserfusszeileumschalten(Browserrec* browser) {
    if (!browser || !browser->Browserfenster) return;
    // Changed before the grid is laid out, as the pane heights depend on it. The current size
    // index is passed again, which keeps the thumbnail size and only renews the layout.
    browser->Statuszeilen = browser->Statuszeilen > 0 ? 0 : 1;
    // The grid is laid out anew for the room the status lines take or give.
    Browsergroesseindexsetzen(browser, Browsergroesseindexholen(browser), false);
    if (G_origingParameterPtr) G_origingParameterPtr->Browsershowfooter = browser->Statuszeilen;
    Invalfenster(browser->Browserfenster);
}

void Browserpreviewmode(Browserrec* browser, SInt16 art) {
    if (!browser || !browser->Browserfenster) return;
    // The strip's scroll bar goes first in each mode, as it belongs to the preview that is about
    // to change.
    if (browser->Previewstreifenscrollbar) {
        DisposeControl(browser->Previewstreifenscrollbar);
        browser->Previewstreifenscrollbar = nullptr;
    }
    SInt32 breite = 0;
    bool separat = false;
    // 0 hides the preview and 1 shows it as a pane of 300 pixels, both without a separate window.
    // Another value leaves the pane at width 0 and opens the window at the end.
    if (art == 0 || art == 1) {
        Browserpreviewfensterloeschen(browser);
        breite = art == 1 ? 300 : 0;
    } else {
        separat = true;
    }
    // The browser window is resized only when the pane's width really changes, so choosing the
    // same mode again does not disturb it.
    if (breite != browser->Previewbreite) {
        browser->Previewbreite = breite;
        if (G_origingParameterPtr) G_origingParameterPtr->Browserwidth3 = breite;
        Browserbreiteanpassen(browser);
        Invalfenster(browser->Browserfenster);
    }
    if (separat) Browsersuboeffnen(browser);
}

void Browsersuboeffnen(Browserrec* browser) {
    // A browser has at most one preview window; a second call leaves the open one as it is.
    if (!browser || browser->Previewfenster) return;
    Rect grenzen{};
    if (RgnHandle gray = GetGrayRgn()) GetRegionBounds(gray, &grenzen);
    // By default 400 by 400 pixels in the lower right corner, 5 from the edges. On a desktop of
    // 1440 by 900 that is from 1035, 495 to 1435, 895.
    Rect platz{SInt16(grenzen.bottom - 405), SInt16(grenzen.right - 405), SInt16(grenzen.bottom - 5),
               SInt16(grenzen.right - 5)};
    if (G_origingParameterPtr) {
        const Point oben = G_origingParameterPtr->Browserpreviewwindowposition;
        const Point groesse = G_origingParameterPtr->Browserpreviewwindowsize;
        // A stored place counts only when it is not 0, 0 and at least 200 pixels each way, so
        // preferences that were never filled in keep the default.
        if ((oben.h != 0 || oben.v != 0) && groesse.h >= 200 && groesse.v >= 200)
            platz = Rect{oben.v, oben.h, SInt16(oben.v + groesse.v), SInt16(oben.h + groesse.h)};
    }
    browser->Previewfenster = Prvfenstererzeugen(Str255("Preview"), platz, false, true);
    if (!browser->Previewfenster) return;
    Prvactivatewindowliveresizebit(browser->Previewfenster, false);
    // The handler gets this browser record as its data and is installed before the window is
    // shown, so that it also receives the first events.
    if (browser->Browsereventupp)
        Prvinstallextendedwindoweventhandler(browser->Previewfenster, browser->Browsereventupp, nullptr, browser);
    Prvfenstershow(browser->Previewfenster);
}

// ---- The tool bar's conversion controls

void Buildactionmenu(MenuRef menu, bool nuraktionen) {
    if (!menu) return;
    // Emptied first, so the menu can be built again without doubling its items.
    DeleteMenuItems(menu, 1, CountMenuItems(menu));
    Str255 text;
    Stringholen(919, text);
    Pvappendmenu(menu, text);
    // The action lists of the Actions support folders, item 2 on.
    if (!G_anfactionhdl) Actionseinlesen();
    // Ends at the first index for which Actionname gives no name. Action i becomes item i + 2, so
    // three actions fill items 2 to 4; code that reads the choice depends on this offset.
    for (SInt32 i = 0; Actionname(i, text); ++i) Pvappendmenu(menu, text);
    if (!nuraktionen) {
        Pvappendmenu(menu, Str255("-"));
        for (SInt16 n : {911, 912, 918, 958}) {
            Stringholen(n, text);
            Pvappendmenu(menu, text);
        }
        Pvappendmenu(menu, Str255("-"));
        for (SInt16 n : {915, 914}) {
            Stringholen(n, text);
            Pvappendmenu(menu, text);
        }
    }
    // Measured last, when the menu has its final items.
    CalcMenuSize(menu);
}

void Browseraddtopcontrols(Browserrec* browser) {
    if (!browser || !browser->Browserfenster || !G_origingParameterPtr) return;
    if (browser->Toolbarhoehe == 0) {
        // Actionpopup tells whether the controls exist, both here and when building, so repeated
        // calls change nothing.
        if (!browser->Actionpopup) return;
        for (ControlRef* c : {&browser->Actionpopup, &browser->Formatpopup, &browser->Konvertierenknopf,
                              &browser->Optionenknopf}) {
            if (*c) DisposeControl(*c);
            *c = nullptr;
        }
        // The menus follow the popups that show them. Each is taken out of the menu list by its ID
        // before it is disposed of, or the list would keep a dead menu.
        if (browser->Actionmenu) {
            DeleteMenu(browser->Actionmenuid);
            DisposeMenu(browser->Actionmenu);
            browser->Actionmenu = nullptr;
        }
        if (browser->Formatmenu) {
            DeleteMenu(browser->Formatmenuid);
            DisposeMenu(browser->Formatmenu);
            browser->Formatmenu = nullptr;
        }
        return;
    }
    const Parameterrec& p = *G_origingParameterPtr;
    // Only the tall strip of kind 0 has room for the two rows of controls, at 10 to 30 and 40 to
    // 60.
    if (p.Browsertoolicondisplaykind != 0 || p.Browsershowconversion == 0 || browser->Actionpopup) return;
    // The controls start behind the last symbol. With 5 symbols x0 is 336, the popups run from 416
    // to 616 and the buttons begin at 626.
    const SInt32 x0 = std::clamp<SInt32>(p.Browsericoncount, 0, 19) * 64 + 16;
    browser->Actionmenu = NewMenu(browser->Actionmenuid, Str255());
    if (browser->Actionmenu) {
        // The popup control finds its menu by ID in the menu list, so the menu must be inserted
        // before the control is made.
        InsertMenu(browser->Actionmenu, kInsertHierarchicalMenu);
        Buildactionmenu(browser->Actionmenu, false);
    }
    const Rect aktion = LayoutBox(x0 + 80, 10, x0 + 280, 30);
    browser->Actionpopup = NewControl(browser->Browserfenster, &aktion, Str255(), true, 0, browser->Actionmenuid, 0,
                                      kControlPopupButtonProc, nullptr);
    MenuHandle formate = nullptr;
    Formatmenueerzeugen(browser->Formatmenuid, formate, false, true);
    browser->Formatmenu = formate;
    const Rect format = LayoutBox(x0 + 80, 40, x0 + 280, 60);
    browser->Formatpopup = NewControl(browser->Browserfenster, &format, Str255(), true, 0, browser->Formatmenuid, 0,
                                      kControlPopupButtonProc, nullptr);
    if (browser->Formatpopup)
        SetControlValue(browser->Formatpopup, Speicherindexsortiertermitteln(p.Batchdestinationformat));
    Str255 titel;
    Stringholen(913, titel);
    const Rect konvertieren = LayoutBox(x0 + 290, 10, x0 + 370, 30);
    browser->Konvertierenknopf =
        NewControl(browser->Browserfenster, &konvertieren, titel, true, 0, 0, 1, pushButProc, nullptr);
    // 255 makes a control inactive; the convert button starts that way.
    if (browser->Konvertierenknopf) HiliteControl(browser->Konvertierenknopf, 255);
    Stringholen(917, titel);
    const Rect optionen = LayoutBox(x0 + 290, 40, x0 + 410, 60);
    browser->Optionenknopf = NewControl(browser->Browserfenster, &optionen, titel, true, 0, 0, 1, pushButProc, nullptr);
    // Comes after the popup has been set to the stored format, since its value decides whether
    // there are options to offer.
    if (browser->Optionenknopf && browser->Formatpopup &&
        !Saveoptionenavailable(SInt16(GetControlValue(browser->Formatpopup))))
        HiliteControl(browser->Optionenknopf, 255);
    DrawControls(browser->Browserfenster);
}
