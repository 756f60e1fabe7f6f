/*
 * Turns a browser window's size and pane sizes into a thumbnail grid, scroll bar rectangles and an
 * accepted window size. The pv::browser functions do the arithmetic; those outside the namespace
 * fetch window bounds, call them and apply the results. A drag runs from Browsergroesseaendern
 * through Browserverifywidthheight, which may change the preview width, to
 * Browserfenstergroessesetzen, which sizes the window before it moves the controls and recomputes
 * the grid. They share the pane sizes in Browserrec and the preferences, which may be absent.
 */
#include "browser/BrowserLayoutServices.h"

#include <algorithm>

#include "browser/BigPreview.h"
#include "browser/BrowserLayout.h"
#include "browser/BrowserRedraw.h"
#include "browser/InPlaceField.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/Geometry.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MacWindows.h"
#include "windows/Screens.h"
#include "prefs/Parameterrec.h"
#include "records/BrowserRecords.h"

namespace {

// A cell size of zero or less yields 0 instead of a division fault; callers that need at least one
// column or row clamp the result themselves.
SInt32 LayoutDiv(SInt32 a, SInt32 b) { return b > 0 ? a / b : 0; }

// Takes left, top, right, bottom, while Rect stores top, left, bottom, right; the values are
// narrowed to 16 bits.
Rect LayoutRect(SInt32 left, SInt32 top, SInt32 right, SInt32 bottom) {
    return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
}

}  // namespace

SInt32 Browsermoveoff() {
    return G_origingParameterPtr && G_origingParameterPtr->Browservisibledividers != 0 ? 11 : 0;
}

void Browsercheckpreviewscrollsize() {}

void Browseroffsetsueberpruefen(Browserrec* browser) {
    if (!browser || !browser->Browserfenster) return;
    Rect r{};
    GetWindowPortBounds(browser->Browserfenster, &r);
    pv::browser::Rasterberechnen(*browser, r.right - r.left, r.bottom - r.top);
}

namespace pv::browser {

// Neighbouring bars share their one-pixel frame lines, which is why the offsets mix 15, 16 and 1.
// With bottom 600, one status line, no drop area and no favourites, the list's vertical bar ends
// at 571 and its horizontal bar starts at 570.
Scrollbalkenlage Scrollbalkenberechnen(const Browserrec& b, const Rect& content, const Rect& strip, bool favouritesBar,
                                       bool stripBar, bool dropBar) {
    Scrollbalkenlage out;
    const SInt32 T = content.top, L = content.left, B = content.bottom, R = content.right;
    const SInt32 LW = b.Listebreite, PW = b.Previewbreite, TB = b.Toolbarhoehe, S = b.Statuszeilen, D = b.Drophoehe,
                 F = b.Favoritenhoehe, M = Browsermoveoff();
    // Without a preview pane the thumbnail bar hugs the window's right edge and ends 14 pixels
    // above the drop area's height; otherwise it sits left of the pane and runs down to the status
    // lines or drop area.
    if (PW == 0)
        out.thumbs = LayoutRect(R - 15, T + TB - 1, R + 1, T + TB - 1 + (B - T - D - TB - 13));
    else
        out.thumbs = LayoutRect(R - PW - 15, T + TB - 1, R - PW + 1, T + TB - 1 + (B - T - 15 * S - D - TB + 2));
    const SInt32 listHeight = F <= 0 ? B - T - 15 * S - D - TB - 13 : B - T - 15 * S - D - TB - F - 15;
    out.liste = LayoutRect(LW - M - 16, T + TB - 1, LW - M, T + TB - 1 + listHeight);
    out.listeh = LayoutRect(L, B - 15 * S - D - 15, LW - M - 15, B - 15 * S - D);
    // Favourites lift the horizontal bar by their height plus 2. With F = 100 in the example
    // above, it starts at 468 and the vertical bar, shortened by listHeight, ends at 469, so the
    // overlap stays one pixel.
    if (F > 0) {
        out.listeh.top = SInt16(out.listeh.top - (F + 2));
        out.listeh.bottom = SInt16(out.listeh.bottom - (F + 2));
    }
    // Without dividers this bar starts where the horizontal list bar ends (483 in the example);
    // visible dividers push it 11 pixels down.
    if (favouritesBar) out.favoriten = LayoutRect(LW - M - 16, B - 15 * S - D - F + M - 2, LW - M, B - 15 * S - D + 1);
    out.ecke = LayoutRect(LW - 15, B - 15 * S - D - 15, LW, B - 15 * S - D);
    // With a separate preview window the strip is in that window's coordinates, so nothing is
    // placed here.
    if (stripBar && !b.Previewfenster) {
        out.streifen = strip;
        // The left edge must be taken from the right edge before that one is widened, which gives
        // a bar 16 pixels wide.
        out.streifen.left = SInt16(out.streifen.right - 15);
        out.streifen.top = SInt16(out.streifen.top - 1);
        out.streifen.right = SInt16(out.streifen.right + 1);
        out.streifen.bottom = SInt16(out.streifen.bottom + 1);
    }
    if (dropBar && D > 0) {
        out.drop = LayoutRect(L, B - 15 * S - D, R, B - 15 * S);
        out.drop.top = SInt16(out.drop.bottom - 16);
        // With no status line below, the bar stops 15 pixels short to leave the window's bottom
        // right corner free.
        if (S == 0) out.drop.right = SInt16(out.drop.right - 15);
    }
    return out;
}

// For a height of 600, a tool bar of 30, one status line and cells 100 high, h is 556: five full
// rows and a rest of 56 make six. An h of 501 leaves a rest of 1 and stays at five.
void Rasterberechnen(Browserrec& b, SInt32 width, SInt32 height) {
    b.Spalten = std::max<SInt32>(1, LayoutDiv(width - b.Listebreite - b.Previewbreite, b.Zellenbreite));
    const SInt32 h = height - b.Drophoehe - b.Toolbarhoehe - 15 * b.Statuszeilen + 1;
    SInt32 rows = LayoutDiv(h, b.Zellenhoehe);
    if (b.Zellenhoehe > 0) {
        SInt32 rest = h % b.Zellenhoehe;
        // The remainder of a negative h is negative in C++; this brings it back into 0 to cell
        // height - 1.
        if (rest < 0) rest += b.Zellenhoehe;
        if (rest >= 2) ++rows;
    }
    b.Sichtbarezeilen = std::max<SInt32>(1, rows);
}

// With a preview pane the column count is kept and the pane absorbs the change in width; without
// one the width itself snaps to whole columns.
void Groesseeinpassen(Browserrec& b, SInt32& width, SInt32& height, const Rect& desktop) {
    const SInt32 CW = std::max<SInt32>(1, b.Zellenbreite), CH = std::max<SInt32>(1, b.Zellenhoehe);
    const SInt32 LW = b.Listebreite, PW = b.Previewbreite;
    SInt32 grid = 0;
    if (PW > 0) {
        grid = CW * b.Spalten + LW + 15;
        if (width < 300) width = 300;
        // A pane under 100 pixels is closed instead. With 4 columns of 100 and a list of 200, grid
        // is 615: a width of 700 becomes 615, while 900 leaves a pane of 285.
        if (width < grid + 100) width = grid;
    } else {
        // Here grid is the minimum width: enough columns to exceed 300 pixels, so four for cells
        // of 100.
        grid = LW + CW * (300 / CW + 1) + PW + 15;
        // Adding half a cell rounds to the nearest column: with a list of 200 and cells of 100,
        // 780 becomes 815, six columns.
        width = LW + CW * LayoutDiv(width + CW / 2 - LW - PW - 15, CW) + PW + 15;
        if (width < grid) width = grid;
    }
    height = std::max<SInt32>(height, CH + 15 * b.Statuszeilen + b.Drophoehe + b.Toolbarhoehe);
    const SInt32 deskWidth = desktop.right - desktop.left, deskHeight = desktop.bottom - desktop.top;
    while (width > deskWidth && width - CW > 0) width -= CW;
    // Applied after the minimum height, so on a small desktop the desktop limit wins.
    height = std::min<SInt32>(height, deskHeight - 22);
    // The loop above may have taken the width below grid, hence the clamp to 0.
    if (PW > 0) b.Previewbreite = std::max<SInt32>(0, width - grid);
}

// Counts whole cells with no lower bound, so either result can be 0, unlike the grid from
// Rasterberechnen.
void Thumbanzahlen(const Browserrec& b, SInt32 width, SInt32 height, SInt32& across, SInt32& down) {
    across = LayoutDiv(width - b.Listebreite - b.Previewbreite, b.Zellenbreite);
    down = LayoutDiv(height - b.Toolbarhoehe + 1, b.Zellenhoehe);
}

}  // namespace pv::browser

void Browserverifywidthheight(Browserrec* browser, SInt32& width, SInt32& height) {
    if (!browser) return;
    // If there is no desktop region, these bounds leave the size practically unlimited.
    Rect desktop{0, 0, 32767, 32767};
    if (RgnHandle gray = GetGrayRgn()) GetRegionBounds(gray, &desktop);
    pv::browser::Groesseeinpassen(*browser, width, height, desktop);
}

// ---- Moving the controls and resizing the window

void Browsercontrolsverschieben(Browserrec* browser) {
    if (!browser || !browser->Browserfenster) return;
    Rect content{};
    GetWindowPortBounds(browser->Browserfenster, &content);
    Rect strip{};
    Previewscrollrectholen(browser, strip);
    const pv::browser::Scrollbalkenlage lage =
        pv::browser::Scrollbalkenberechnen(*browser, content, strip, browser->Favoritenscrollbar != nullptr,
                                           browser->Previewstreifenscrollbar != nullptr, browser->Dropscrollbar != nullptr);
    // Bars the window does not have are skipped, so the caller need not test for them.
    auto setzen = [](ControlRef c, const Rect& r) {
        if (!c) return;
        MoveControl(c, r.left, r.top);
        SizeControl(c, SInt16(r.right - r.left), SInt16(r.bottom - r.top));
    };
    setzen(browser->Thumbscrollbar, lage.thumbs);
    setzen(browser->Listeschieber, lage.liste);
    setzen(browser->Listehschieber, lage.listeh);
    setzen(browser->Favoritenscrollbar, lage.favoriten);
    // In a separate window this bar belongs to Browserpreviewscrollverschieben; lage.streifen is
    // empty then and would shrink it to nothing.
    if (!browser->Previewfenster) setzen(browser->Previewstreifenscrollbar, lage.streifen);
    setzen(browser->Dropscrollbar, lage.drop);
    InvalWindowRect(browser->Browserfenster, &lage.ecke);
}

void Browserfenstergroessesetzen(Browserrec* browser, SInt32 width, SInt32 height) {
    if (!browser || !browser->Browserfenster) return;
    SetPortWindowPort(browser->Browserfenster);
    Browserremoveeditfield(browser, true);
    Rect alt{};
    GetWindowPortBounds(browser->Browserfenster, &alt);
    if (browser->Statuszeilen > 0) {
        // The status lines' old place is marked now, because the port bounds change with the
        // resize.
        const Rect status{SInt16(alt.bottom - 15 * browser->Statuszeilen), alt.left, alt.bottom, alt.right};
        InvalWindowRect(browser->Browserfenster, &status);
    }
    Prvsizewindow(browser->Browserfenster, width, height, true);
    // The order counts from here: controls and grid read the new port bounds, and the scroll
    // position is clamped before the thumbnail bar is set from it.
    Browsercontrolsverschieben(browser);
    Browseroffsetsueberpruefen(browser);
    SInt32 letzte = 0;
    Browserverifyyoff(browser, letzte);
    Browserthumbscrollbarsetzen(browser);
    Invalfenster(browser->Browserfenster);
    if (G_origingParameterPtr) {
        SInt32 across = 0, down = 0;
        pv::browser::Thumbanzahlen(*browser, width, height, across, down);
        G_origingParameterPtr->Browserthumbxcount = across;
        G_origingParameterPtr->Browserthumbycount = down;
    }
    browser->Previewneuzeichnen = true;
}

// Trims the window to the columns that fit and keeps its height: with a list of 200, no preview
// and cells of 100, a width of 830 becomes 815. The size limits of Browserverifywidthheight are
// not applied.
void Browserneuberechnung(Browserrec* browser) {
    if (!browser || !browser->Browserfenster) return;
    Rect r{};
    GetWindowPortBounds(browser->Browserfenster, &r);
    const SInt32 spalten = std::max<SInt32>(
        1, LayoutDiv(r.right - r.left - browser->Listebreite - browser->Previewbreite, browser->Zellenbreite));
    if (G_origingParameterPtr) G_origingParameterPtr->Browserthumbxcount = spalten;
    Browserfenstergroessesetzen(browser, browser->Listebreite + browser->Previewbreite + spalten * browser->Zellenbreite + 15,
                                r.bottom - r.top);
}

void Browsergroesseaendern(Browserrec* browser, Point where) {
    if (!browser || !browser->Browserfenster) return;
    Rect neu{};
    // ResizeWindow follows the drag and reports false when the size did not change. Its rectangle
    // is global, so just the differences are used.
    if (!ResizeWindow(browser->Browserfenster, where, nullptr, &neu)) return;
    SInt32 width = neu.right - neu.left, height = neu.bottom - neu.top;
    Browserverifywidthheight(browser, width, height);
    Browserfenstergroessesetzen(browser, width, height);
}

void Browsersubgroesseaendern(Browserrec* browser, Point where) {
    if (!browser || !browser->Previewfenster) return;
    Rect neu{};
    if (!ResizeWindow(browser->Previewfenster, where, nullptr, &neu)) return;
    SInt32 width = neu.right - neu.left, height = neu.bottom - neu.top;
    // Both sides are held to 200 to 4096 before the window is sized again; the browser's grid is
    // not affected.
    Bereichstest(width, pv::browser::kPreviewfenstermin, pv::browser::kPreviewfenstermax);
    Bereichstest(height, pv::browser::kPreviewfenstermin, pv::browser::kPreviewfenstermax);
    Prvsizewindow(browser->Previewfenster, width, height, false);
    Invalfenster(browser->Previewfenster);
    browser->Previewneuzeichnen = true;
}

// Counterpart of Browsercontrolsverschieben for the separate preview window; does nothing while
// the strip is in the browser window.
void Browserpreviewscrollverschieben(Browserrec* browser) {
    if (!browser || !browser->Previewfenster || !browser->Previewstreifenscrollbar) return;
    Rect strip{};
    Previewscrollrectholen(browser, strip);
    // The bar keeps its usual width inside the separate window.
    strip.left = SInt16(strip.right - 15);
    MoveControl(browser->Previewstreifenscrollbar, strip.left, strip.top);
    SizeControl(browser->Previewstreifenscrollbar, SInt16(strip.right - strip.left), SInt16(strip.bottom - strip.top));
}
