// Mouse clicks in the browser window: the panes are hit-tested in a fixed
// order; clicks in the thumbnail area select, extend, toggle, frame a
// marquee, start drags, open entries or the rename field.
#include "browser/BrowserClicks.h"
#include "records/Globals.h"

#include <algorithm>
#include <string>

#include "bridges/PrvControls.h"
#include "prefs/SettingsRecords.h"
#include "platform/ui/Menus.h"
#include "foundation/SmallUtilities.h"
#include "foundation/Messages.h"
#include "foundation/MenuHelpers.h"
#include "bridges/PrvAppIcons.h"
#include "bridges/PrvDialogs.h"
#include "bridges/PrvFiles.h"
#include "bridges/PrvFinder.h"
#include "bridges/PrvTextFields.h"
#include "browser/BigPreview.h"
#include "browser/BrowserDrags.h"
#include "browser/BrowserPanes.h"
#include "browser/BrowserToolbar.h"
#include "browser/DropList.h"
#include "browser/BrowserDrawing.h"
#include "browser/BrowserEntries.h"
#include "browser/BrowserLayout.h"
#include "browser/BrowserLayoutServices.h"
#include "browser/BrowserOpening.h"
#include "browser/BrowserIdle.h"
#include "browser/BrowserRedraw.h"
#include "browser/BrowserRefresh.h"
#include "browser/BrowserSelection.h"
#include "browser/BrowserWindow.h"
#include "browser/Favourites.h"
#include "browser/FolderTree.h"
#include "browser/Geotagging.h"
#include "browser/GpsPositions.h"
#include "browser/GpxImport.h"
#include "browser/InPlaceField.h"
#include "fileio/FileIO.h"
#include "foundation/Alerts.h"
#include "foundation/NotAvailable.h"
#include "foundation/UpperServices.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "records/BrowserRecords.h"
#include "tools/RubberBand.h"

namespace {

constexpr SInt16 kGpsmarke = 67;              // tool icon of the GPS mark
constexpr SInt16 kGpsmarkeaktiv = 0x4000;     // its transform while it acts
constexpr SInt16 kGeschwindigkeitstext = 72;  // long preference string: the speeds
constexpr SInt16 kKeineflugstrings = 1490;    // the speed menu's note: the web map does not fly

// Reading through this reference works without loaded preferences, because an empty static record
// stands in. Writing must go through G_origingParameterPtr after a null check, as ClicksGpsMark
// does.
const Parameterrec& ClicksPrefs() {
    static const Parameterrec none{};
    return G_origingParameterPtr ? *G_origingParameterPtr : none;
}

Rect ClicksRect(SInt32 top, SInt32 left, SInt32 bottom, SInt32 right) {
    return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
}

// The tool bar, status line and selection state after the selection
// changed, with the big preview following it.
void ClicksSelectionChanged(Browserrec* b) {
    Toolsymbolezeichnen(b);
    if (b->Browserfenster) PrvFlushWindow(b->Browserfenster);
    Browserbigpreviewverwerfen(b);
}

// Column and row count from the first visible cell, not from the start of the list. Only the flag
// and the cell's highlight change here; callers bring the tool bar and big preview up to date
// afterwards.
void ClicksToggle(Browserrec* b, Browserdateirec* e, SInt32 column, SInt32 row) {
    e->Markiert = e->Markiert ? 0 : 1;
    Browsermarkierung(b, column, row, 10);
}

// Waits until one double-click interval has passed since the mouse-down.
void ClicksWaitInterval(UInt32 down, UInt32 interval) {
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
    // gives 32. With an interval of 30 and 12 ticks passed, 18 are still waited.
    const UInt32 passed = TickCount() - down;
    if (passed < interval) PrvDelay(interval - passed, interval);
}

// A mouse-down waiting in the queue, its point local to the window.
bool ClicksPendingDown(EventRecord& next) {
    // EventAvail leaves the event in the queue, so a caller that uses it must remove it with
    // GetNextEvent. The conversion to local coordinates relies on the browser window being the
    // current port.
    if (!EventAvail(mDownMask, &next)) return false;
    GlobalToLocal(&next.where);
    return true;
}

// After a click on a selected entry: a drag when the button is still down
// once the double-click interval has passed, unless a second click waits.
void ClicksDragDecision(Browserrec* b, const EventRecord& event, UInt32 down, UInt32 interval) {
    ClicksWaitInterval(down, interval);
    EventRecord next{};
    if (ClicksPendingDown(next)) return;
    if (StillDown()) Browserdragstarten(b, event);
}

// Adds the scrolled-off rows to the visible cell. With cells of 100 x 120, four columns and
// Erstezeile 2, a point 250 across and 130 down is column 2, row 1, and gives (1 + 2) * 4 + 2 =
// 14. The cell sizes must not be zero; ClicksThumbnail checks them first.
SInt32 ClicksIndex(const Browserrec* b, const Rect& area, Point p) {
    const SInt32 column = (p.h - area.left) / b->Zellenbreite, row = (p.v - area.top) / b->Zellenhoehe;
    return (row + b->Erstezeile) * std::max<SInt32>(1, b->Spalten) + column;
}

void ClicksMarquee(Browserrec* b, const Rect& area, SInt32 column, SInt32 row) {
    Browserremoveeditfield(b, true);
    // With Shift held the old selection stays and the marquee adds to it.
    if (!Shift_taste) Browseralledeselektieren(b, true);
    SInt32 anchorColumn = column, anchorRow = row, currentColumn = column, currentRow = row;
    // Draws the frame in XOR mode, so a second call with the same cells erases it. The current
    // cell may therefore change only after the erasing call, or traces stay on the screen. The
    // frame snaps to whole cells: columns 1 to 2 at width 100 run from 100 to 299.
    auto frame = [&] {
        const SInt32 c0 = std::min(anchorColumn, currentColumn), c1 = std::max(anchorColumn, currentColumn);
        const SInt32 r0 = std::min(anchorRow, currentRow), r1 = std::max(anchorRow, currentRow);
        const Rect r = ClicksRect(area.top + r0 * b->Zellenhoehe, area.left + c0 * b->Zellenbreite,
                                  area.top + r1 * b->Zellenhoehe + b->Zellenhoehe - 1,
                                  area.left + c1 * b->Zellenbreite + b->Zellenbreite - 1);
        PenSize(2, 2);
        PenMode(patXor);
        Pattern grey{};
        GetQDGlobalsGray(&grey);
        PenPat(&grey);
        FrameRect(&r);
        PenNormal();
    };
    while (StillDown()) {
        frame();
        Point mouse{};
        GetMouse(&mouse);
        bool shift = false;
        Wartenaufmaus(mouse, false, shift);
        frame();
        // Outside the thumbnail area the frame keeps its last cell. Inside it, the column is held
        // to the last one, since the area can be wider than its columns.
        if (PtInRect(mouse, &area)) {
            currentColumn = std::min<SInt32>((mouse.h - area.left) / b->Zellenbreite, std::max<SInt32>(1, b->Spalten) - 1);
            currentRow = (mouse.v - area.top) / b->Zellenhoehe;
        }
    }
    const SInt32 c0 = std::min(anchorColumn, currentColumn), c1 = std::max(anchorColumn, currentColumn);
    const SInt32 r0 = std::min(anchorRow, currentRow), r1 = std::max(anchorRow, currentRow);
    const SInt32 columns = std::max<SInt32>(1, b->Spalten);
    SInt32 k = 0;
    for (Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster, ++k) {
        // Turns the list position into a column and visible row: with four columns and Erstezeile
        // 1, entry 9 is column 1, row 1. Entries scrolled off above get a negative row and fall
        // outside the frame. Skipping marked entries makes the toggle below only ever select.
        const SInt32 c = k % columns, r = k / columns - b->Erstezeile;
        if (c < c0 || c > c1 || r < r0 || r > r1 || e->Markiert) continue;
        ClicksToggle(b, e, c, r);
    }
    // Runs even if the frame caught nothing, because the deselection at the start may already have
    // changed the selection.
    ClicksSelectionChanged(b);
}

// The GPS mark: drawn selected while it acts. A click into its bottom right
// 8 x 8 pixels first offers the globe viewer's speeds, the stored one
// checked; the choice is kept in "browser last google speed", and
// dismissing the menu ends the click without showing anything. The kept
// speed is held inside the list; then the file's position is shown.
void ClicksGpsMark(Browserrec* b, const Browserdateirec& e, const Rect& mark, Point p) {
    PrvPlotToolIcon(kGpsmarke, mark, kGpsmarkeaktiv);
    if (b->Browserfenster) PrvFlushWindow(b->Browserfenster);
    Speedlistrec speeds;
    if (G_prefstrptr) Googleearthspeedarrerzeugen(G_prefstrptr->str[kGeschwindigkeitstext], speeds);
    SInt32 speed = ClicksPrefs().Browserlastgooglespeed;
    bool show = true;
    const Rect corner = ClicksRect(mark.bottom - 8, mark.right - 8, mark.bottom, mark.right);
    if (PtInRect(p, &corner)) {
        MenuRef menu = pv::browser::Gpsgeschwindigkeitsmenue(speeds, speed);
        long choice = 0;
        if (menu) {
            CalcMenuSize(menu);
            Point at = p;
            LocalToGlobal(&at);
            // The menu opens eight pixels above the click and centred on it. PopUpMenuSelect wants
            // global coordinates, hence the conversion.
            choice = PopUpMenuSelect(menu, SInt16(at.v - 8), SInt16(at.h - GetMenuWidth(menu) / 2), 1);
            Pvdisposemenu(menu);
        }
        // The low word of the result is the item number, and zero means the menu was dismissed.
        // Items beyond speeds.anz are the separator and the note, which count as no choice. A menu
        // that could not be made ends the same way.
        const SInt32 item = choice ? SInt32(choice & 0xFFFF) : 0;
        if (item >= 1 && item <= speeds.anz)
            speed = item - 1;
        else
            show = false;
    }
    if (show) {
        // A kept index of 7 with five speeds becomes 4; with an empty list it becomes 0. The
        // corrected value is written back even when no menu was opened.
        speed = std::clamp<SInt32>(speed, 0, std::max<SInt32>(speeds.anz - 1, 0));
        if (G_origingParameterPtr) G_origingParameterPtr->Browserlastgooglespeed = speed;
        Browserdateiaufkarte(e, 0);
    }
    // The window is checked afresh after the position was shown, and its port set again, because
    // the mark is drawn into whatever port is current.
    if (b->Browserfenster && IsValidWindowPtr(b->Browserfenster)) {
        SetPortWindowPort(b->Browserfenster);
        PrvPlotToolIcon(kGpsmarke, mark, 0);
        PrvFlushWindow(b->Browserfenster);
    }
}

// Handles a click in the thumbnail area. The GPS mark and the marquee corner come first and leave
// the modifier keys to their own routines; then Command, Shift and the plain click follow, each
// ending the method. Only the plain click can open entries or start a rename.
void ClicksThumbnail(Browserrec* b, const Rect& area, Point p, const EventRecord& event, UInt32 down, UInt32 interval) {
    Setactivecontext(b, 0, false);
    // Must precede the divisions below and in ClicksIndex.
    if (b->Zellenbreite <= 0 || b->Zellenhoehe <= 0) return;
    const SInt32 column = (p.h - area.left) / b->Zellenbreite, row = (p.v - area.top) / b->Zellenhoehe;
    const SInt32 index = ClicksIndex(b, area, p);
    Browserdateirec* e = Browserdateiptrmitindexholen(b, index);
    // A click on a cell without an entry ends a name edit and clears the selection.
    if (!e) {
        Browserremoveeditfield(b, true);
        Browseralledeselektieren(b, true);
        return;
    }
    const SInt32 cellLeft = area.left + column * b->Zellenbreite, cellTop = area.top + row * b->Zellenhoehe;
    // The mark is a square a tenth of the cell's width, two pixels below the cell's top and three
    // in from its right edge: 12 pixels in a cell of 120.
    const SInt32 side = b->Zellenbreite / 10;
    const Rect gps = ClicksRect(cellTop + 2, area.left + (column + 1) * b->Zellenbreite - side - 3,
                                cellTop + 2 + side, area.left + (column + 1) * b->Zellenbreite - 3);
    if (e->Hatgps && PtInRect(p, &gps)) return ClicksGpsMark(b, *e, gps, p);
    // The same 10 x 10 corner that Browsercursor tests; change both together, or the marquee
    // cursor will no longer match what a click does.
    const Rect corner = ClicksRect(cellTop, cellLeft, cellTop + 10, cellLeft + 10);
    if (PtInRect(p, &corner)) return ClicksMarquee(b, area, column, row);
    if (Apfel_taste) {
        Browserremoveeditfield(b, true);
        ClicksToggle(b, e, column, row);
        ClicksSelectionChanged(b);
        // A drag can follow only if this click selected the entry; one that took it out of the
        // selection starts none.
        if (e->Markiert && StillDown()) ClicksDragDecision(b, event, down, interval);
        return;
    }
    if (Shift_taste) {
        Browserremoveeditfield(b, true);
        // The range runs over everything selected plus the clicked entry. With 3 and 8 selected, a
        // click on 5 fills 3 to 8, and one on 12 fills 3 to 12. Without a selection, just the
        // clicked entry is taken.
        SInt32 low = index, high = index, k = 0;
        for (const Browserdateirec* x = b->Dateieintraege; x; x = x->Naechster, ++k) {
            if (!x->Markiert) continue;
            low = std::min(low, k);
            high = std::max(high, k);
        }
        k = 0;
        for (Browserdateirec* x = b->Dateieintraege; x && k <= high; x = x->Naechster, ++k) {
            if (k < low || x->Markiert) continue;
            x->Markiert = 1;
            SInt32 c = 0, r = 0;
            // Entries scrolled out of view are selected too, but only visible cells have a
            // highlight to draw.
            if (Browserzellesichtbar(b, k, c, r)) Browsermarkierung(b, c, r, 10);
        }
        ClicksSelectionChanged(b);
        ClicksDragDecision(b, event, down, interval);
        return;
    }
    const bool capsLock = (event.modifiers & alphaLock) != 0;
    // Remembers the state before this click. A click on an entry already selected leaves the
    // selection alone, so that several entries can be dragged or opened together, and it is the
    // precondition for the rename field below.
    const bool wasSelected = e->Markiert != 0;
    bool changed = false;
    // Caps Lock makes a plain click toggle one entry and keep the others, but unlike Command it
    // still goes on to the double-click and drag tests.
    if (capsLock) {
        ClicksToggle(b, e, column, row);
        changed = true;
    } else if (!wasSelected) {
        Browserremoveeditfield(b, true);
        Browseralledeselektieren(b, false);
        e->Markiert = 1;
        Browsermarkierung(b, column, row, 10);
        changed = true;
    }
    if (changed) {
        // The new highlight is flushed to the screen before the wait, so the user sees it at once.
        // The big preview is dealt with only at the end, and a double click returns before that.
        Toolsymbolezeichnen(b);
        if (b->Browserfenster) PrvFlushWindow(b->Browserfenster);
    }
    ClicksWaitInterval(down, interval);
    EventRecord next{};
    // A second plain click on the same entry opens the selection; a
    // Control-click (the right button) that follows quickly is no double
    // click: it stays queued and opens the contextual menu.
    if (ClicksPendingDown(next) && (next.modifiers & controlKey) == 0 && PtInRect(next.where, &area) &&
        ClicksIndex(b, area, next.where) == index) {
        // Takes the second mouse-down out of the queue; left there, it would arrive again as a
        // click of its own.
        GetNextEvent(mDownMask, &next);
        if (Alt_taste) Doshiftopen(b);
        else Browserauswahloeffnen(b, false);
        return;
    }
    // The interval has passed without a matching second click: a button still held means a drag, a
    // released one may mean a rename.
    if (StillDown()) {
        Browserremoveeditfield(b, true);
        Browserdragstarten(b, event);
    } else if (wasSelected && !capsLock) {
        SInt32 count = 0;
        Browsergetselectcount(b, count);
        const Rect name = Browsernamenzeile(b, column, row);
        // The name becomes editable only if the entry was selected before the click, is the sole
        // one selected, has its name shown and was hit on that name line.
        if (count == 1 && b->Zeigename != 0 && PtInRect(p, &name)) Browseraddeditfield(b, index);
    }
    if (changed) Browserbigpreviewverwerfen(b);
}

}  // namespace

namespace {

// The browser window's areas that clicks and the cursor tell apart (window
// coordinates): the panes, the name field being edited and the dividers
// that are dragged.
struct ClicksAreas {
    Rect items{}, list{}, favourites{}, strip{}, field{};
    Rect favouritesDivider{}, stripDivider{}, leftDivider{}, rightDivider{};
};

// Works out the areas afresh on each call, so they follow the present layout. A part that does not
// apply keeps its empty rectangle, which contains no point and therefore never matches in
// PtInRect.
ClicksAreas ClicksAreasOf(Browserrec* b) {
    ClicksAreas a;
    Itemrectholen(b, a.items);
    Listerectholen(b, a.list);
    Favoriterectholen(b, a.favourites);
    Previewscrollrectholen(b, a.strip);
    // A nonzero Browsermoveoff shifts the grab zones: the left divider then covers the 11 pixels
    // before the thumbnails instead of two on either side of their edge, and the right one moves
    // from 13 to 17 pixels beyond them to 15 to 26.
    const bool small = Browsermoveoff() != 0;
    if (b->Edittxnobjekt) PrvTXNGetViewRect(b->Edittxnobjekt, b->Edittxnframe, a.field);
    const Rect& items = a.items;
    const Rect& favourites = a.favourites;
    if (b->Listebreite && b->Favoritenhoehe > 0)
        a.favouritesDivider = ClicksRect(small ? favourites.top - 11 : favourites.top - 2, favourites.left,
                                         small ? favourites.top : favourites.top + 3, favourites.right);
    if (b->Previewbreite && !EmptyRect(&a.strip))
        a.stripDivider = ClicksRect(a.strip.top - 5, a.strip.left, a.strip.top + 5, a.strip.right);
    if (b->Listebreite)
        a.leftDivider = ClicksRect(items.top, small ? items.left - 11 : items.left - 2, items.bottom,
                                   small ? items.left : items.left + 2);
    if (b->Previewbreite)
        a.rightDivider = ClicksRect(items.top, small ? items.right + 15 : items.right + 13, items.bottom,
                                    small ? items.right + 26 : items.right + 17);
    return a;
}

}  // namespace

// Picks the cursor for a point in window coordinates, with 0 where no special one applies.
// Dividers are tested before the thumbnails, as in Klickinbrowser, so the cursor announces what a
// click would do.
SInt16 Browsercursor(Browserrec* b, Point p) {
    if (!b || !b->Browserfenster) return 0;
    const ClicksAreas a = ClicksAreasOf(b);
    // While a name is edited only its field has a cursor of its own.
    if (b->Edittxnobjekt) return PtInRect(p, &a.field) ? kBrowserTextCursor : 0;
    if (PtInRect(p, &a.favouritesDivider) || PtInRect(p, &a.stripDivider)) return kBrowserRowDividerCursor;
    if (PtInRect(p, &a.leftDivider) || PtInRect(p, &a.rightDivider)) return kBrowserColumnDividerCursor;
    if (PtInRect(p, &a.items) && b->Zellenbreite > 0 && b->Zellenhoehe > 0) {
        // The box at a cell's top left starts a marquee selection.
        const SInt32 column = (p.h - a.items.left) / b->Zellenbreite, row = (p.v - a.items.top) / b->Zellenhoehe;
        const SInt32 cellLeft = a.items.left + column * b->Zellenbreite, cellTop = a.items.top + row * b->Zellenhoehe;
        const Rect corner = ClicksRect(cellTop, cellLeft, cellTop + 10, cellLeft + 10);
        if (PtInRect(p, &corner)) return kBrowserMarqueeCursor;
    }
    return 0;
}

void Klickinbrowser(Browserrec* b, Point p, WindowRef window, const EventRecord& event) {
    if (!b || !b->Browserfenster) return;
    // The port comes first, since later conversions between local and global points use the
    // current one.
    SetPortWindowPort(b->Browserfenster);
    // The time is taken before the hit tests, because the double-click wait is measured from here.
    const UInt32 down = TickCount(), interval = GetDblTime();
    const ClicksAreas areas = ClicksAreasOf(b);
    const Rect &items = areas.items, &list = areas.list, &favourites = areas.favourites, &strip = areas.strip;
    const Rect& field = areas.field;
    const Rect &favouritesDivider = areas.favouritesDivider, &stripDivider = areas.stripDivider;
    const Rect &leftDivider = areas.leftDivider, &rightDivider = areas.rightDivider;
    const bool separatePreview = b->Previewfenster != nullptr;
    Rect toolbar{}, preview{};
    Iconrectholen(b, toolbar);
    // With a separate preview window the rectangle stays empty, so no click in this window can
    // reach the preview branch.
    if (!separatePreview) Previewrectholen(b, preview);
    // The dividers are tested ahead of the panes, since their grab zones can reach a few pixels
    // into them.
    if (PtInRect(p, &favouritesDivider)) return Favoritenteilerziehen(b, p);
    if (PtInRect(p, &stripDivider)) return Previewtextteilerziehen(b, p);
    if (PtInRect(p, &leftDivider)) return Browserteilerziehen(b, p, false);
    if (PtInRect(p, &rightDivider)) return Browserteilerziehen(b, p, true);
    if (!separatePreview && PtInRect(p, &strip)) {
        Browserschieberklick(b, p, event);
        return;
    }
    // The name field lies within the thumbnail area and so must be tested before it. It is
    // non-empty only while Edittxnobjekt exists, which is why that can be used here.
    if (PtInRect(p, &field)) return PrvTXNClick(b->Edittxnobjekt, b->Edittxnframe, event);
    if (PtInRect(p, &toolbar)) return Klickintoolbar(b, p, event);
    if (PtInRect(p, &preview)) {
        bool used = false;
        // The click ends here whether or not the preview used it.
        Klickinbpreview(b, p, used, down, preview);
        return;
    }
    Rect dropcontent{};
    Droprectinhaltholen(b, dropcontent);
    if (PtInRect(p, &dropcontent)) return Klickindropliste(b, p, event);
    if (PtInRect(p, &favourites)) return Klickinfavoriten(b, p);
    if (PtInRect(p, &list)) return Klickinordnerliste(b, p);
    if (PtInRect(p, &items)) return ClicksThumbnail(b, items, p, event, down, interval);
    // Whatever hit no pane is offered to the scroll bars, and the status line gets the rest.
    if (Browserschieberklick(b, p, event)) return;
    Klickinstatuszeile(b, p);
    (void)window;
}

void Browserauswahloeffnen(Browserrec* b, bool schliessen) {
    if (!b) return;
    Browserremoveeditfield(b, true);
    SInt32 count = 0;
    Browsergetselectcount(b, count);
    // Ten or more entries need a confirmation; an answer other than 1, the Open button, leaves
    // everything as it was.
    if (count > 9) {
        const Str255 message(("Open " + std::to_string(count) + " items?").c_str());
        if (Mystandardalert(message, Str255(), Str255("Open"), Str255("Cancel"), Str255(), 1) != 1) return;
    }
    // Copied up front so that the end of the method need not go through b, after calls in the loop
    // that open files and windows.
    WindowRef window = b->Browserfenster;
    for (Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster) {
        if (!e->Markiert) continue;
        FSSpec spec{};
        spec.vRefNum = e->Volumenummer;
        spec.parID = e->Elternordnerid;
        spec.name = e->Dateiname;
        SInt32 kind = e->Eintragsart;
        if (e->Aliasflag) {
            FSSpec target{};
            SInt32 isFolder = 0;
            bool isAlias = false;
            // An alias that cannot be resolved, or whose target cannot be examined, is passed over
            // silently and the loop goes on with the next entry.
            if (PrvResolveAliasFile(spec, target, isFolder, 0) != noErr) continue;
            spec = target;
            // Dateinfoholen works on a copy because it can alter the spec: for a folder, its parID
            // is read below as the folder's own id. The spec itself must still name the target.
            FSSpec probe = spec;
            if (Dateinfoholen(probe, kind, isAlias) != noErr) continue;
        }
        if (kind == 0) {
            if (pv::browser::Eintragsendung(*e) == "GPX") {
                Opengpxfile(&spec, 1);
                Showgpxdata();
            } else {
                Browserdateioeffnen(spec, e->Dateityp);
            }
        } else if (kind == 1) {
            // Eigeneordnerid belongs to the entry itself; for an alias the id of the folder it
            // points to is needed instead.
            SInt32 folderID = e->Eigeneordnerid;
            if (e->Aliasflag) {
                FSSpec probe = spec;
                bool isAlias = false;
                if (Dateinfoholen(probe, kind, isAlias) == noErr) folderID = probe.parID;
            }
            bool shown = false;
            for (Browserrec* x = G_anfbrowserptr ? G_anfbrowserptr->Naechstes : nullptr; x; x = x->Naechstes)
                shown = shown || (x->Ordnervol == spec.vRefNum && x->Ordnerid == folderID);
            // The folder gets a new window if the preference asks for one or if some browser
            // already shows it; then the loop continues.
            if (!ClicksPrefs().Browseropennewinsamebrowser || shown) {
                Browserrec* neu = nullptr;
                Neuerbrowser(neu, spec);
                continue;
            }
            bool geschlossen = false;
            Browserneuladen(b, Str255(spec.name), spec.vRefNum, folderID, geschlossen);
            // When `geschlossen` comes back true the browser must no longer be touched, so the
            // panes are redrawn only otherwise.
            if (!geschlossen) {
                Redrawbliste(b);
                Redrawfavorites(b);
            }
            // This browser now shows another folder, so the walk through the old entries stops.
            // Selected entries further down are not opened, and `schliessen` has no effect on this
            // path.
            return;
        }
    }
    if (schliessen) Browserfensterschliessen(window);
    else if (window && IsValidWindowPtr(window)) SetPortWindowPort(window);
}

// Tries three ways in turn: bring forward a window that already shows the file, hand the file to
// the Finder, or load it here. A file counts as shown if volume, parent folder and name all agree
// and its record has both a file and a window.
void Browserdateioeffnen(const FSSpec& datei, OSType dateityp) {
    for (Bildrec* bild = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; bild; bild = bild->Naechstes) {
        const FSSpec& shown = bild->Dateispec;
        if (!bild->Dateivorhanden || !bild->Bildfenster || shown.vRefNum != datei.vRefNum ||
            shown.parID != datei.parID || shown.name != datei.name)
            continue;
        // The front window must be deactivated before SelectWindow, since FrontWindow would name a
        // different one afterwards. Both hooks are optional and skipped when unset.
        if (auto off = pv::services::Shell().Fensterdeaktivieren) off(FrontWindow());
        SelectWindow(bild->Bildfenster);
        if (auto on = pv::services::Shell().Fensteraktivieren) on(bild->Bildfenster);
        return;
    }
    // "browser redirect double click" (and a CAD drawing, which this program
    // does not open) hands the file to the desktop's application for it.
    const bool weitergeben = (G_origingParameterPtr && G_origingParameterPtr->Browserredirectdoubleclick == 1) ||
                             dateityp == FourCC("Fcad");
    if (weitergeben) {
        ProcessSerialNumber finder{};
        // One status covers both steps: the document is sent only if the Finder was found, and
        // either failure brings up the same alert. The file is not loaded here as a substitute.
        OSErr status = PrvFindFinderProcess(finder);
        if (status == noErr) status = PrvSendOpenDocument(finder, datei);
        if (status != noErr) Systemalrtausfuehren(status, Str255(datei.name), 0);
        return;
    }
    Bildrec* bild = nullptr;
    Bildladen(1, bild, true, datei, true, 0, true, false, 0, 0, true, nullptr, nullptr);
}

namespace pv::browser {

// Builds the speed menu, or returns null if none could be made. The caller owns the result and
// must dispose of it, as ClicksGpsMark does.
MenuRef Gpsgeschwindigkeitsmenue(const Speedlistrec& speeds, SInt32 current) {
    MenuRef menu = nullptr;
    Googleearthspeedmenuerzeugen(speeds, menu);
    if (!menu) return nullptr;
    const SInt32 anzahl = std::clamp<SInt32>(speeds.anz, 0, kSpeedlistMax);
    // `current` counts from 0 and menu items from 1, so speed 2 checks item 3. An index outside
    // the list checks nothing.
    if (current >= 0 && current < anzahl) CheckMenuItem(menu, MenuItemIndex(current + 1), true);
    Str255 hinweis;
    Stringholen(kKeineflugstrings, hinweis);
    Pvappendmenu(menu, Str255("-"));
    Pvappendmenu(menu, hinweis);
    // The two items appended after the speeds are the separator and the note: with five speeds
    // they are items 6 and 7. Both are disabled, so only speeds can be chosen.
    DisableMenuItem(menu, MenuItemIndex(anzahl + 1));
    DisableMenuItem(menu, MenuItemIndex(anzahl + 2));
    return menu;
}

}  // namespace pv::browser
