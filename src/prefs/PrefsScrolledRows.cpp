/*
 * Runs the scrolled parts of three preference pages: the two icon lists of page 57, the format
 * rows of page 48 and the check rows of page 66. What is on show lives in g_rows, where pages 48
 * and 66 share one scroll bar field and the formats flag tells whose it is. Scrolling a page
 * reuses a fixed set of dialog items, so the rows have to be saved under the old scroll value
 * before the bar moves and refilled under the new one. The icon lists hold their order in the list
 * cells themselves, and ToolbarListCodes reads it back. Mouse, wheel and after-event handlers at
 * the end pass the frame's events to whichever page part exists.
 */
#include "prefs/PrefsScrolledRows.h"

#include <algorithm>
#include <cstring>

#include "bridges/PrvControls.h"
#include "bridges/PrvTextDrawing.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/Messages.h"
#include "foundation/UpperServices.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Events.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menus.h"
#include "prefs/SaveFormatPopup.h"
#include "prefs/SettingsRecords.h"

namespace pv::prefs {
namespace {
constexpr SInt16 kContextTitles = 191;
constexpr SInt16 kIconNames = 1900;
constexpr SInt16 kFormatRowsMenu = 3333;
constexpr SInt16 kIconCellHeight = 34;
// This is the step of a page click, the view size given to the scroll bar and the number of format
// rows, so the three stay in line.
constexpr SInt32 kRowsPerPage = 10;
// The rows of page 48 that the mouse wheel scrolls (dialog coordinates).
constexpr Rect kFormatWheelArea{74, 150, 312, 588};

// What these pages show while one of them is shown.
struct ShownRows {
    DialogRef dialog = nullptr;
    // The base for dialog item numbers: a row, field or button is addressed as frame plus a fixed
    // offset.
    SInt16 frame = 6;
    ListHandle off = nullptr;  // page 57: the icons not on the bar
    ListHandle bar = nullptr;  // page 57: the bar's icons in order
    // The areas in which a click belongs to each list, scroll bar included. Toolbarlistuseritem
    // also uses them to tell which list an item holds.
    Rect offClick{}, barClick{};
    ControlRef scroll = nullptr;  // page 48 or 66
    bool formats = false;         // the scroll bar is page 48's
    // Menu position p describes the same format as FormatCodeAt(p), and the item count sets the
    // scroll range. It outlives a rebuilt scroll bar and goes in ScrolledRowsRelease.
    MenuHandle formatMenu = nullptr;
};
ShownRows g_rows;

Parameterrec& RowsRecord() { return *G_origingParameterPtr; }

// The right and bottom edges are outside, so adjoining cells never both claim a point.
bool RowsInside(Point p, const Rect& r) { return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom; }

SInt32 IconRows(ListHandle list) {
    if (!list) return 0;
    ListBounds b{};
    GetListDataBounds(list, &b);
    return b.bottom - b.top;
}

// The cell data: the icon's code, then its name as a length-prefixed string.
void AddIconRow(ListHandle list, SInt32 code) {
    // Icon codes start at 0 but string list entries start at 1, hence code + 1. The name is cut to
    // 253 bytes because code and length take two more: 2 + 253 = 255 still fits the 256-byte
    // buffer.
    Str255 name;
    PVGetIndString(name, kIconNames, SInt16(code + 1));
    UInt8 data[256];
    data[0] = UInt8(code);
    const std::size_t n = std::min<std::size_t>(name.length(), 253);
    data[1] = UInt8(n);
    std::memcpy(data + 2, name.view().data(), n);
    const short row = LAddRow(1, short(IconRows(list)), list);
    LSetCell(data, short(n + 2), Cell{row, 0}, list);
}

// Only the first byte of the cell is the code. An empty cell gives -1, which no icon uses.
SInt32 IconCellCode(ListHandle list, SInt32 row) {
    UInt8 data[256];
    short len = sizeof data;
    LGetCell(data, &len, Cell{SInt16(row), 0}, list);
    return len > 0 ? data[0] : -1;
}

// LGetSelect searches from the given cell onwards and moves c to the match, so starting at 0,0
// finds the first selected row. A null list counts as having no selection.
SInt32 IconSelectedRow(ListHandle list) {
    if (!list) return -1;
    Cell c{0, 0};
    return LGetSelect(true, &c, list) ? c.v : -1;
}

// Clears one row, which is enough because the lists allow a single selection. A null list is
// accepted, so callers can clear the other list without testing it.
void IconDeselect(ListHandle list) {
    const SInt32 row = IconSelectedRow(list);
    if (row >= 0) LSetSelect(false, Cell{SInt16(row), 0}, list);
}

// Scrolls by the smallest amount that shows the row. With rows 0 to 5 visible, bottom is 6, so row
// 8 scrolls by 8 - 6 + 1 = 3 and becomes the last visible one.
void IconScrollIntoView(ListHandle list, SInt32 row) {
    ListBounds visible{};
    GetListVisibleCells(list, &visible);
    if (row < visible.top) LScroll(0, SInt16(row - visible.top), list);
    else if (row >= visible.bottom) LScroll(0, SInt16(row - visible.bottom + 1), list);
}

// Reads a row's data, deletes it and puts it at `at` of `to` (at the end for
// -1), selected and scrolled into view.
void IconMoveRow(ListHandle from, SInt32 row, ListHandle to, SInt32 at) {
    // The data must be read before LDelRow, since the row number means another row or none
    // afterwards.
    UInt8 data[256];
    short len = sizeof data;
    LGetCell(data, &len, Cell{SInt16(row), 0}, from);
    LDelRow(1, SInt16(row), from);
    // Counted after the deletion, so that the end is right even when both lists are the same. For
    // the same reason a given place refers to the list without the moved row.
    const SInt32 place = at < 0 ? IconRows(to) : at;
    const short made = LAddRow(1, SInt16(place), to);
    LSetCell(data, len, Cell{made, 0}, to);
    // LSetSelect does not clear other cells, so the old selection has to go first to keep one row
    // selected.
    IconDeselect(to);
    LSetSelect(true, Cell{made, 0}, to);
    IconScrollIntoView(to, made);
}

ListHandle MakeIconList(DialogRef dialog, const Rect& item, Rect& click) {
    // The click area is the item inset by one pixel, with the right edge put back. An item from
    // 100 to 300 gives a click area from 101 to 300 and a view from 101 to 284; the 16 pixels left
    // over hold the vertical scroll bar.
    click = item;
    InsetRect(&click, 1, 1);
    click.right = SInt16(click.right + 1);
    Rect view = click;
    view.right = SInt16(view.right - 16);
    ListDefSpec spec;
    spec.defType = kListDefUserProcType;
    spec.u.userProc = NewListDefUPP(PrvIconListDef);
    // No rows and one column: rows are added one at a time later, and the single cell is as wide
    // as the view.
    ListBounds data{0, 0, 0, 1};
    ListHandle list = nullptr;
    if (CreateCustomList(&view, &data, Point{kIconCellHeight, SInt16(view.right - view.left)}, &spec,
                         GetDialogWindow(dialog), true, false, false, true, &list) != noErr)
        return nullptr;
    SetListSelectionFlags(list, UInt32(UInt8(lOnlyOne)));
    return list;
}

// Takes the handle by reference so that the g_rows field becomes null and ToolbarListsShown and
// the handlers see the list as gone.
void IconListDispose(ListHandle& list) {
    if (list) LDispose(list);
    list = nullptr;
}

void PageScrollDispose() {
    if (g_rows.scroll) DisposeControl(g_rows.scroll);
    g_rows.scroll = nullptr;
}

// The scroll bar sits in the rectangle of item frame + 12. A negative maximum, from fewer rows
// than a page, becomes 0 so the range is never reversed.
ControlRef MakePageScroll(DialogRef dialog, SInt16 frame, SInt32 maximum) {
    const Rect r = Itemrechteck(dialog, SInt16(frame + 12));
    ControlRef c = NewControl(GetDialogWindow(dialog), &r, Str255().data, true, 0, 0,
                              SInt16(std::max<SInt32>(0, maximum)), Scrollbarprocholen(true), 0);
    if (c) PrvSetControlViewSize(c, kRowsPerPage);
    return c;
}

SInt32 PageScrollValue() { return g_rows.scroll ? GetControlValue(g_rows.scroll) : 0; }

// TrackControl calls the action again and again while the button is held. The wait of at most 5
// ticks, about a twelfth of a second, sets the pace of the scrolling and ends as soon as the
// button is up.
void RowsFlushAndPause() {
    if (!g_rows.dialog) return;
    PrvFlushWindow(GetDialogWindow(g_rows.dialog));
    const UInt32 until = TickCount() + 5;
    while (TickCount() < until && StillDown()) {
    }
}

// Scrolls page 48 or 66 to a value: the rows are saved first, refilled after.
void PageScrollTo(SInt32 value) {
    if (!g_rows.scroll || !g_rows.dialog) return;
    if (g_rows.formats) FormatScrollTo(g_rows.dialog, g_rows.frame, value);
    else ContextScrollTo(g_rows.dialog, g_rows.frame, value);
}

void PageScrollAction(ControlRef control, ControlPartCode part) {
    // Ignores calls for a control that is no longer the page's own bar.
    if (!control || control != g_rows.scroll) return;
    const SInt32 v = PageScrollValue();
    switch (part) {
        case kControlUpButtonPart: PageScrollTo(v - 1); break;
        case kControlDownButtonPart: PageScrollTo(v + 1); break;
        case kControlPageUpPart: PageScrollTo(v - kRowsPerPage); break;
        case kControlPageDownPart: PageScrollTo(v + kRowsPerPage); break;
        // The bar already has its new value here while the rows may still show the old one, so
        // saving now would write them to the wrong entries. ScrolledRowsMouseDown saves before
        // tracking starts instead.
        default:
            // The thumb, tracked live: the rows follow the value it shows.
            if (g_rows.formats) Formatlistezeigen(g_rows.dialog, g_rows.frame);
            else FillContextRows(g_rows.dialog, g_rows.frame, v, RowsRecord());
            return;
    }
    RowsFlushAndPause();
}

}  // namespace

ToolbarCopy ToolbarFromRecord(const Parameterrec& p) {
    ToolbarCopy c;
    // The stored count is clamped, but the whole slot array is copied; entries past the count
    // carry no meaning.
    c.count = std::clamp<SInt32>(p.Browsericoncount, 0, kToolbarSlots);
    std::copy(std::begin(p.Browsericonlist), std::end(p.Browsericonlist), c.icons);
    c.conversion = p.Browsershowconversion;
    return c;
}

bool ToolbarToRecord(const ToolbarCopy& c, Parameterrec& p) {
    const SInt32 count = std::clamp<SInt32>(c.count, 0, kToolbarSlots);
    // The comparison has to come before the record is overwritten. It uses the unclamped stored
    // count, so a record whose count was out of range reports a change.
    bool changed = count != p.Browsericoncount || c.conversion != p.Browsershowconversion;
    for (SInt32 i = 0; i < count; ++i) {
        changed = changed || p.Browsericonlist[i] != c.icons[i];
        // Slots from count onwards keep their old contents in the record.
        p.Browsericonlist[i] = c.icons[i];
    }
    p.Browsericoncount = count;
    p.Browsershowconversion = c.conversion;
    return changed;
}

// Returns the codes in ascending order, whatever the order on the bar. With icons 2 and 0 on the
// bar the result starts 1, 3, 4, provided that many icons exist.
std::vector<SInt32> IconsOffToolbar(const ToolbarCopy& c) {
    std::vector<SInt32> off;
    for (SInt32 icon = 0; icon < kToolbarIconCount; ++icon)
        if (std::find(c.icons, c.icons + std::clamp<SInt32>(c.count, 0, kToolbarSlots), icon) ==
            c.icons + std::clamp<SInt32>(c.count, 0, kToolbarSlots))
            off.push_back(icon);
    return off;
}

// Refuses a full bar, an unknown code and an icon that is already there, so each icon is on the
// bar at most once. It uses count unclamped, so count must already lie within the slots.
bool AddIconToToolbar(ToolbarCopy& c, SInt32 icon) {
    if (c.count >= kToolbarSlots || icon < 0 || icon >= kToolbarIconCount) return false;
    if (std::find(c.icons, c.icons + c.count, icon) != c.icons + c.count) return false;
    c.icons[c.count++] = icon;
    return true;
}

bool RemoveIconFromToolbar(ToolbarCopy& c, SInt32 row) {
    if (row < 0 || row >= c.count) return false;
    // Closes the gap by shifting the later icons left; std::copy allows this overlap because the
    // target starts before the source.
    std::copy(c.icons + row + 1, c.icons + c.count, c.icons + row);
    // The freed slot becomes 0, which is also a real icon code, so only count tells where the bar
    // ends.
    c.icons[--c.count] = 0;
    return true;
}

// Puts the icon before the one that stood at `to`. For A B C D with from 0 and to 2, closing the
// gap gives B C D, the place becomes 1, and the result is B A C D.
bool MoveToolbarIcon(ToolbarCopy& c, SInt32 from, SInt32 to) {
    if (from < 0 || from >= c.count || to < 0 || to >= c.count || from == to) return false;
    const SInt32 icon = c.icons[from];
    std::copy(c.icons + from + 1, c.icons + c.count, c.icons + from);
    const SInt32 at = to > from ? to - 1 : to;
    // Opens a gap by shifting right, which needs the backward copy: a forward one would overwrite
    // icons before they are moved.
    std::copy_backward(c.icons + at, c.icons + c.count - 1, c.icons + c.count);
    c.icons[at] = icon;
    return true;
}

// Here value is the first entry the items currently show, not the one to scroll to. With value 4,
// item frame + 1 is stored as entry 4 and item frame + 3 as entry 6.
void SaveContextRows(DialogRef dialog, SInt16 frame, SInt32 value, Parameterrec& p) {
    for (SInt32 j = 0; j < kContextRows; ++j) {
        const SInt32 entry = value + j;
        if (entry < 0 || entry >= kContextEntries) continue;
        p.Browsercontextarray[entry] = Controlstatusholen(dialog, SInt16(frame + 1 + j)) ? 1 : 0;
    }
}

void FillContextRows(DialogRef dialog, SInt16 frame, SInt32 value, const Parameterrec& p) {
    for (SInt32 j = 0; j < kContextRows; ++j) {
        const SInt32 entry = value + j;
        // Rows outside the table leave their item as it is, with its earlier title and state.
        if (entry < 0 || entry >= kContextEntries) continue;
        const SInt16 item = SInt16(frame + 1 + j);
        Str255 title, now;
        PVGetIndString(title, kContextTitles, SInt16(entry + 1));
        Controltextholen(dialog, item, now);
        // The title is set only when it differs, so an unchanged one is left alone.
        if (!(now == title)) Controltextsetzen(dialog, item, title);
        Controlstatussetzen(dialog, item, p.Browsercontextarray[entry] != 0);
    }
}

// The inner max matters because std::clamp needs its upper limit at or above the lower one. With a
// maximum of 15, value 3 and amount -10 give 0, and value 12 and amount 10 give 15.
SInt32 ScrolledValue(SInt32 value, SInt32 amount, SInt32 maximum) {
    return std::clamp<SInt32>(value + amount, 0, std::max<SInt32>(0, maximum));
}

// ---- Page 57

// Makes one of page 57's lists anew with a row per icon.
void MakeFilledIconList(DialogRef dialog, const Rect& rect, ListHandle& list, Rect& click,
                        const std::vector<SInt32>& icons) {
    // The old list goes first, since the reference is overwritten with the new handle. If creation
    // fails it holds null and the page counts as not shown.
    IconListDispose(list);
    g_rows.dialog = dialog;
    list = MakeIconList(dialog, rect, click);
    if (!list) return;
    // Drawing is off while rows are added, so the list is not redrawn for each icon.
    LSetDrawingMode(false, list);
    for (SInt32 icon : icons) AddIconRow(list, icon);
    LSetDrawingMode(true, list);
}

void Iconlisteanlegen(DialogRef dialog, const Rect& rect, const ToolbarCopy& copy) {
    MakeFilledIconList(dialog, rect, g_rows.off, g_rows.offClick, IconsOffToolbar(copy));
}

void Iconauswahlanlegen(DialogRef dialog, const Rect& rect, const ToolbarCopy& copy) {
    const SInt32 count = std::clamp<SInt32>(copy.count, 0, kToolbarSlots);
    MakeFilledIconList(dialog, rect, g_rows.bar, g_rows.barClick, std::vector<SInt32>(copy.icons, copy.icons + count));
}

// Moves between the lists need both, so one failed creation disables them.
bool ToolbarListsShown() { return g_rows.off && g_rows.bar; }

std::vector<SInt32> ToolbarListCodes(bool bar) {
    ListHandle list = bar ? g_rows.bar : g_rows.off;
    std::vector<SInt32> codes;
    for (SInt32 row = 0; row < IconRows(list); ++row) codes.push_back(IconCellCode(list, row));
    return codes;
}

// Moves the selected row to the end of the other list. Returns false with nothing changed if no
// row is selected or the bar is full; the off list has no such limit.
bool ToolbarListMove(bool toBar) {
    if (!ToolbarListsShown()) return false;
    ListHandle from = toBar ? g_rows.off : g_rows.bar;
    ListHandle to = toBar ? g_rows.bar : g_rows.off;
    const SInt32 row = IconSelectedRow(from);
    if (row < 0) return false;
    if (toBar && IconRows(g_rows.bar) >= kToolbarSlots) return false;
    IconMoveRow(from, row, to, -1);
    return true;
}

bool ToolbarListSelected(bool bar) { return IconSelectedRow(bar ? g_rows.bar : g_rows.off) >= 0; }

bool ToolbarListSelect(bool bar, SInt32 row) {
    ListHandle list = bar ? g_rows.bar : g_rows.off;
    if (!list || row < 0 || row >= IconRows(list)) return false;
    IconDeselect(list);
    LSetSelect(true, Cell{SInt16(row), 0}, list);
    return true;
}

bool ToolbarListDrag(SInt32 from, SInt32 to) {
    ListHandle list = g_rows.bar;
    const SInt32 n = IconRows(list);
    // A null list has 0 rows, so n is valid even before the list test here.
    if (!list || from < 0 || from >= n || to < 0 || to >= n || from == to) return false;
    // IconMoveRow counts places after the deletion, so a downward move loses one. Dragging row 1
    // onto row 4 inserts at 3, directly before the icon that was row 4.
    IconMoveRow(list, from, list, to > from ? to - 1 : to);
    return true;
}

// Returns true only when LClick reports a double click, which the caller takes as a wish to remove
// the icon. A drag, or a click below the last row, returns false.
bool Iconauswahlklick(DialogRef dialog, Point point, EventModifiers modifiers) {
    ListHandle list = g_rows.bar;
    if (!list) return false;
    Rect view{};
    GetListViewBounds(list, &view);
    Point cell{};
    GetListCellSize(list, &cell);
    const EventModifiers keys = EventModifiers(modifiers & (shiftKey | cmdKey | optionKey | controlKey));
    // Clicks with a modifier key, or to the right of the cells on the scroll bar, are left to the
    // List Manager.
    if (keys != 0 || point.h > view.left + cell.h) return LClick(point, modifiers, list);
    // The row under the point.
    SInt32 row = -1;
    Rect cellRect{};
    for (SInt32 r = 0; r < IconRows(list) && row < 0; ++r) {
        LRect(&cellRect, Cell{SInt16(r), 0}, list);
        if (RowsInside(point, cellRect)) row = r;
    }
    if (row < 0) return false;
    // Selected by hand, because LClick has not run yet and would take over the mouse until
    // release, leaving no chance to drag.
    if (IconSelectedRow(list) != row) {
        IconDeselect(list);
        LSetSelect(true, Cell{SInt16(row), 0}, list);
    }
    PrvFlushWindow(GetDialogWindow(dialog));
    // Decides between click and drag: the button must stay down for the whole double-click time.
    // EventAvail leaves a second mouse-down in the queue for the normal event path.
    const UInt32 until = TickCount() + GetDblTime();
    EventRecord next{};
    while (TickCount() < until && StillDown() && !EventAvail(mDownMask, &next)) {
    }
    // A released button or a second press means a click, so LClick gets the original point and can
    // do its double-click timing.
    if (EventAvail(mDownMask, &next) || !StillDown()) return LClick(point, modifiers, list);
    // Dragging: a grey outline follows the mouse, a line marks the row the
    // drop puts the icon before (both drawn exclusive-or, so drawing them
    // again takes them away).
    Rect dragged{};
    LRect(&dragged, Cell{SInt16(row), 0}, list);
    // Gives the row at a point with its rectangle, or -1 when the mouse is over none; a drop there
    // changes nothing.
    auto under = [list](Point at, Rect& r) {
        for (SInt32 t = 0; t < IconRows(list); ++t) {
            LRect(&r, Cell{SInt16(t), 0}, list);
            if (RowsInside(at, r)) return t;
        }
        return SInt32(-1);
    };
    auto feedback = [&](Point at) {
        Pattern grey;
        GetQDGlobalsGray(&grey);
        PenMode(patXor);
        PenPat(&grey);
        Rect moved = dragged;
        // The outline keeps its distance from the mouse by moving as far as the mouse has from the
        // first click.
        OffsetRect(&moved, SInt16(at.h - point.h), SInt16(at.v - point.v));
        FrameRect(&moved);
        Rect target{};
        if (under(at, target) >= 0) {
            PenSize(1, 2);
            MoveTo(target.left, target.top);
            LineTo(SInt16(target.right - 2), target.top);
        }
        // Resets the exclusive-or mode, grey pattern and pen size, which would otherwise affect
        // later drawing in this port.
        PenNormal();
    };
    Point mouse = point;
    feedback(mouse);
    while (StillDown()) {
        Point now = mouse;
        bool shift = false;
        if (auto wait = pv::services::Tools().Wartenaufmaus) wait(now, false, shift);
        else GetMouse(&now);
        // Without movement nothing is redrawn, which avoids flicker while the mouse rests.
        if (now.h == mouse.h && now.v == mouse.v) continue;
        // Erases at the old position before mouse changes. Every drawing needs exactly one
        // matching second drawing at the same point, or traces stay on the screen.
        feedback(mouse);
        mouse = now;
        feedback(mouse);
    }
    // The last erase must come before ToolbarListDrag, because the rows redraw and the outline
    // could no longer be cancelled out.
    feedback(mouse);
    Rect target{};
    const SInt32 to = under(mouse, target);
    if (to >= 0 && to != row) ToolbarListDrag(row, to);
    return false;
}

void Toolbarlistuseritem(DialogRef dialog, DialogItemIndex item) {
    // The list whose click rectangle lies inside the item.
    const Rect r = Itemrechteck(dialog, item);
    auto within = [&r](const Rect& c) {
        // The right edge may coincide because MakeIconList puts it back after the inset; the other
        // three edges lie strictly inside.
        return c.top > r.top && c.left > r.left && c.bottom < r.bottom && c.right <= r.right;
    };
    ListHandle list = g_rows.off && within(g_rows.offClick) ? g_rows.off
                      : g_rows.bar && within(g_rows.barClick) ? g_rows.bar
                                                               : nullptr;
    if (list) {
        RgnHandle visible = NewRgn();
        GetPortVisibleRegion(GetWindowPort(GetDialogWindow(dialog)), visible);
        LUpdate(visible, list);
        DisposeRgn(visible);
    }
    // The frame is drawn even when no list matches the item.
    Grauesrechteck(r);
}

void ToolbarListsDispose() {
    IconListDispose(g_rows.off);
    IconListDispose(g_rows.bar);
}

// ---- Page 66

void ContextScrollCreate(DialogRef dialog, SInt16 frame) {
    // Any bar is removed first, page 48's included, since both pages keep theirs in the same
    // field.
    PageScrollDispose();
    g_rows.dialog = dialog;
    g_rows.frame = frame;
    g_rows.formats = false;
    g_rows.scroll = MakePageScroll(dialog, frame, kContextLastFirstRow);
}

// While the bar belongs to page 48 its value says nothing about this page, so 0 is returned.
SInt32 ContextScrollValue() { return g_rows.formats ? 0 : PageScrollValue(); }

void ContextScrollTo(DialogRef dialog, SInt16 frame, SInt32 value) {
    const SInt32 now = ContextScrollValue();
    // Must precede SetControlValue: the items still show the entries counted from the old value.
    SaveContextRows(dialog, frame, now, RowsRecord());
    const SInt32 v = ScrolledValue(value, 0, kContextLastFirstRow);
    if (g_rows.scroll && !g_rows.formats) SetControlValue(g_rows.scroll, SInt16(v));
    FillContextRows(dialog, frame, v, RowsRecord());
}

// ---- Page 48

void FormatRowsCreate(DialogRef dialog, SInt16 frame, bool append) {
    g_rows.dialog = dialog;
    g_rows.frame = frame;
    // The menu has to exist before the bar is made, because FormatRowCount reads it for the
    // maximum. With 25 items the maximum is 15, and the last page shows positions 16 to 25.
    Formatmenueerzeugen(kFormatRowsMenu, g_rows.formatMenu, true, g_rows.formatMenu == nullptr);
    if (append || !g_rows.scroll) {
        PageScrollDispose();
        // Set after the old bar is gone and before the new one is in use, so FormatRowsValue reads
        // the right bar.
        g_rows.formats = true;
        g_rows.scroll = MakePageScroll(dialog, frame, FormatRowCount() - kRowsPerPage);
    }
}

SInt32 FormatRowsValue() { return g_rows.formats ? PageScrollValue() : 0; }

SInt32 FormatRowCount() { return g_rows.formatMenu ? CountMenuItems(g_rows.formatMenu) : 0; }

// Positions count from 1, as menu items do. Callers take 0 as no format.
SInt16 FormatCodeAt(SInt32 position) {
    if (position < 1 || position > kSaveformatCount) return 0;
    return G_savefiltertransferarr[position];
}

void Formatlistezeigen(DialogRef dialog, SInt16 frame) {
    const SInt32 s = FormatRowsValue();
    for (SInt32 k = 1; k <= kRowsPerPage; ++k) {
        // Position, check box and text field go together: at scroll value 5, the third row shows
        // position 8 in box frame + 3 and field frame + 19.
        const SInt32 position = s + k;
        const SInt16 code = FormatCodeAt(position);
        const SInt16 box = SInt16(frame + k);
        const SInt16 field = SInt16(frame + 16 + k);
        Str255 title;
        if (g_rows.formatMenu && position <= FormatRowCount())
            GetMenuItemText(g_rows.formatMenu, MenuItemIndex(position), title.data);
        // A row past the end of the menu gets an empty title, and one without a format code an
        // unchecked box and an empty field, so nothing from the earlier scroll position remains.
        Controltextsetzen(dialog, box, title);
        Controlstatussetzen(dialog, box, code > 0 && G_savefilteraktivarr[code] != 0);
        ItemTextSetzen(dialog, field, code > 0 ? StringFromHandle(G_sicherneigeneendungarr[code]) : Str255());
    }
}

// Stores only the text fields, under the formats the present scroll value assigns to them. It must
// therefore run before the bar's value changes.
void SaveFormatRows(DialogRef dialog, SInt16 frame) {
    const SInt32 s = FormatRowsValue();
    for (SInt32 k = 1; k <= kRowsPerPage; ++k) {
        const SInt16 code = FormatCodeAt(s + k);
        if (code <= 0) continue;
        Str255 text;
        Itemtextholen(dialog, SInt16(frame + 16 + k), text);
        Handle& h = G_sicherneigeneendungarr[code];
        // An existing handle is updated even with empty text, so clearing a field clears the
        // string. A new handle is made only for text that is not empty.
        if (h) SetStringHandle(h, text);
        else if (!text.empty()) h = NewStringHandle(text);
    }
}

void FormatScrollTo(DialogRef dialog, SInt16 frame, SInt32 value) {
    SaveFormatRows(dialog, frame);
    const SInt32 v = ScrolledValue(value, 0, FormatRowCount() - kRowsPerPage);
    if (g_rows.scroll && g_rows.formats) SetControlValue(g_rows.scroll, SInt16(v));
    // Reads the bar's value again, so it must follow SetControlValue.
    Formatlistezeigen(dialog, frame);
}

// Saves nothing, and both scroll values read 0 afterwards, so rows worth keeping have to be saved
// earlier. Call it while the dialog's window exists, because disposing a window also disposes its
// controls.
void ScrolledRowsRelease() {
    ToolbarListsDispose();
    PageScrollDispose();
    if (g_rows.formatMenu) {
        // The menu leaves the menu list before its memory goes, so the list never holds a disposed
        // menu.
        DeleteMenu(kFormatRowsMenu);
        DisposeMenu(g_rows.formatMenu);
        g_rows.formatMenu = nullptr;
    }
    g_rows.formats = false;
    g_rows.dialog = nullptr;
}

// ---- The frame's duties

bool ScrolledRowsMouseDown(DialogRef dialog, SInt16 frame, Point local, EventModifiers modifiers) {
    if (g_rows.scroll) {
        ControlRef hit = nullptr;
        const ControlPartCode part = FindControl(local, GetDialogWindow(dialog), &hit);
        if (hit == g_rows.scroll && part != 0) {
            // Saves before tracking, because dragging the thumb changes the bar's value before the
            // action procedure sees it.
            if (g_rows.formats) SaveFormatRows(dialog, frame);
            else SaveContextRows(dialog, frame, PageScrollValue(), RowsRecord());
            TrackControl(hit, local, PageScrollAction);
            // Refills once more for the final value, which may have been set after the last call
            // of the action.
            if (g_rows.formats) Formatlistezeigen(dialog, frame);
            else FillContextRows(dialog, frame, PageScrollValue(), RowsRecord());
            return true;
        }
    }
    if (g_rows.off && RowsInside(local, g_rows.offClick)) {
        // Clears the other list first so that at most one list has a selection, on which the two
        // button states depend.
        IconDeselect(g_rows.bar);
        // LClick returns true for a double click, which moves the icon to the bar; the row test
        // rules out one on empty space.
        if (LClick(local, modifiers, g_rows.off) && IconSelectedRow(g_rows.off) >= 0) ToolbarListMove(true);
        return true;
    }
    if (g_rows.bar && RowsInside(local, g_rows.barClick)) {
        IconDeselect(g_rows.off);
        if (Iconauswahlklick(dialog, local, modifiers) && IconSelectedRow(g_rows.bar) >= 0) ToolbarListMove(false);
        return true;
    }
    return false;
}

// Item frame + 5 follows the selection in the off list and frame + 6 that in the bar list. Each is
// set only when its state differs, so this can run after every event without needless updates.
void ScrolledRowsAfterEvent(DialogRef dialog, SInt16 frame) {
    if (!ToolbarListsShown() || dialog != g_rows.dialog) return;
    const bool offOn = ToolbarListSelected(false), barOn = ToolbarListSelected(true);
    if (Controlflagholen(dialog, SInt16(frame + 5)) != offOn) Controlflagsetzen(dialog, SInt16(frame + 5), offOn);
    if (Controlflagholen(dialog, SInt16(frame + 6)) != barOn) Controlflagsetzen(dialog, SInt16(frame + 6), barOn);
}

bool ScrolledRowsWheel(DialogRef dialog, SInt16 frame, Point local, SInt32 delta) {
    if (g_rows.scroll && g_rows.formats && RowsInside(local, kFormatWheelArea)) {
        const SInt32 v = FormatRowsValue();
        // A turn towards the user (delta <= 0) scrolls down.
        FormatScrollTo(dialog, frame, v - delta);
        RowsFlushAndPause();
        return true;
    }
    for (ListHandle list : {g_rows.off, g_rows.bar}) {
        if (!list) continue;
        const Rect item = Itemrechteck(dialog, SInt16(frame + (list == g_rows.off ? 3 : 4)));
        if (RowsInside(local, item)) {
            // LScroll moves down for positive amounts, so the sign is turned here too. Item frame
            // + 3 holds the off list and frame + 4 the bar.
            LScroll(0, SInt16(-delta), list);
            return true;
        }
    }
    return false;
}

}  // namespace pv::prefs
