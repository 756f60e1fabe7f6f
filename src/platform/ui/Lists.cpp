// List Manager: the cells' bytes live one after the other in the list's
// `cells` handle (row-major order) with the start offset of every cell in
// cellArray (one entry more than there are cells, the last is the end).
// Selection is a flag per cell. Scroll bars are Control Manager scroll bars
// in the list's window, outside rView as the toolbox places them; the list
// follows their value.
#include "platform/ui/Lists.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/memory/MacMemory.h"
#include "platform/text/TextUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Screen.h"

namespace {

// Thickness in pixels of both scroll bars. SyncScrollBars also shortens a bar by one pixel less
// than this, 15, where the corner has to stay free.
constexpr short kScrollBarWidth = 16;

// Tests the handle and the record pointer behind it. A handle already given to LDispose must not
// come here, since the pointer block that this reads has been deleted.
bool Valid(ListHandle lh) { return lh && *lh; }

// The lists now open, from Make until LDispose. ListOfScrollBar searches them, because a scroll
// bar's action procedure receives the control and not the list.
std::vector<ListHandle>& AllLists() {
    static std::vector<ListHandle> lists;
    return lists;
}

// Drawing procedures by resource id. LNew copies the procedure into the list, so a later
// registration or ResetLists leaves open lists as they are.
std::map<SInt16, ListDefUPP>& Definitions() {
    static std::map<SInt16, ListDefUPP> defs;
    return defs;
}

short Rows(const ListRec& l) { return short(std::max(0, l.dataBounds.bottom - l.dataBounds.top)); }
short Cols(const ListRec& l) { return short(std::max(0, l.dataBounds.right - l.dataBounds.left)); }
// Counted in long because the product can pass the 16-bit range of its factors: 300 rows of 200
// columns are 60000 cells.
long CellCount(const ListRec& l) { return long(Rows(l)) * Cols(l); }

// Has to hold before IndexOf is used. With 3 columns, row 1 column 3 would otherwise give index 6,
// which is row 2 column 0.
bool InList(const ListRec& l, Cell c) { return c.v >= 0 && c.h >= 0 && c.v < Rows(l) && c.h < Cols(l); }
long IndexOf(const ListRec& l, Cell c) { return long(c.v) * Cols(l) + c.h; }

// Cell offsets are kept in 32 bits so that lists may hold more than the
// toolbox's 32 KB; the calls that must answer a 16-bit offset say so.
std::vector<SInt32>& Offsets(ListRec& l) { return l.cellOffsets; }

// Works for the last cell too, because the offsets have a closing entry. Offsets 0, 3, 3, 8 mean
// cells of 3, 0 and 5 bytes.
long CellBytes(ListRec& l, long index) {
    const auto& o = Offsets(l);
    return o[size_t(index) + 1] - o[size_t(index)];
}

// Mirrors the offsets from entry `from` on into the record's 16-bit
// cellArray for code that reads it.
void MirrorOffsets(ListRec& l, size_t from = 0) {
    const auto& o = Offsets(l);
    // After a change in the number of cells the whole mirror is refilled, whatever `from` says.
    if (l.cellArray.size() != o.size()) {
        l.cellArray.resize(o.size());
        from = 0;
    }
    // Offsets past 32767 are held at that value rather than wrapping to negative numbers.
    for (size_t i = from; i < o.size(); ++i) l.cellArray[i] = short(std::min<SInt32>(o[i], 32767));
    // The byte position of the closing entry in an array of 16-bit values: 10 cells give 11
    // entries and a maxIndex of 20.
    l.maxIndex = short(std::min<size_t>(32767, (o.size() - 1) * 2));
}

// Replaces the bytes of one cell.
bool SetCellBytes(ListRec& l, long index, const void* data, long len) {
    // Example: cells "ab", "cde", "f" have offsets 0, 2, 5, 6. Giving cell 1 five bytes makes
    // start 2, oldLen 3 and newTotal 8; the "f" moves from 5 to 7 and the later offsets become 7
    // and 8.
    auto& o = Offsets(l);
    const long start = o[size_t(index)], oldLen = o[size_t(index) + 1] - start;
    const long total = o.back();
    const long newTotal = total - oldLen + len;
    // The limit lies well inside SInt32, so no offset can overflow.
    if (newTotal > long(0x7FFFFFF)) return false;
    if (len > oldLen) {
        // Growing comes first, so that the tail has room to move up. If it fails, bytes and
        // offsets still agree and the cell keeps its old content.
        SetHandleSize(l.cells, Size(newTotal));
        if (MemError() != noErr) return false;
    }
    // Fetched after the resize, which may have moved the block.
    char* base = *l.cells;
    // Source and destination of the tail can overlap, hence memmove.
    std::memmove(base + start + len, base + start + oldLen, size_t(total - start - oldLen));
    // The new bytes must come from outside the cells block, whose contents have just been shifted
    // and which may have moved. LAddToCell hands over a copy for this reason.
    if (len > 0) std::memcpy(base + start, data, size_t(len));
    // Shrinking waits until the tail has moved down; done earlier it would cut off the last cells.
    if (len < oldLen) SetHandleSize(l.cells, Size(newTotal));
    if (len != oldLen) {
        // The cell's own start stays; every later start and the closing entry shift by the
        // difference in length.
        for (size_t i = size_t(index) + 1; i < o.size(); ++i) o[i] += SInt32(len - oldLen);
        MirrorOffsets(l, size_t(index) + 1);
    }
    return true;
}

// All cells as strings (for structural changes).
std::vector<std::string> CellStrings(ListRec& l) {
    // The strings are built with explicit lengths, so zero bytes inside a cell survive. Being
    // copies, they stay valid while Rebuild resizes and overwrites the handle.
    std::vector<std::string> out;
    const auto& o = Offsets(l);
    out.reserve(o.size() - 1);
    for (size_t i = 0; i + 1 < o.size(); ++i) out.emplace_back(*l.cells + o[i], size_t(o[i + 1] - o[i]));
    return out;
}

// Replaces all cells at once. `cells` must be in row-major order for the new shape, with one entry
// of `selected` for each. On false the offsets and flags are still the old ones, so a caller can
// go back by restoring dataBounds.
bool Rebuild(ListRec& l, const std::vector<std::string>& cells, const std::vector<bool>& selected) {
    auto& o = Offsets(l);
    // Built apart from the record and moved in after the resize has succeeded. Lengths 2, 0, 4
    // give 0, 2, 2, 6.
    std::vector<SInt32> offsets(cells.size() + 1, 0);
    long total = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        total += long(cells[i].size());
        offsets[i + 1] = SInt32(total);
    }
    SetHandleSize(l.cells, Size(total));
    if (MemError() != noErr) return false;
    for (size_t i = 0; i < cells.size(); ++i)
        if (!cells[i].empty()) std::memcpy(*l.cells + offsets[i], cells[i].data(), cells[i].size());
    o = std::move(offsets);
    l.cellSelected = selected;
    MirrorOffsets(l);
    return true;
}

// Rounds up, so a row cut off by the lower edge counts and gets drawn: a view of 100 pixels with
// rows of 16 shows 7, while WholeRows gives 6.
short VisibleRows(const ListRec& l) {
    const short h = short(l.rView.bottom - l.rView.top);
    return l.cellSize.v > 0 ? short((h + l.cellSize.v - 1) / l.cellSize.v) : 0;
}
short VisibleCols(const ListRec& l) {
    const short w = short(l.rView.right - l.rView.left);
    return l.cellSize.h > 0 ? short((w + l.cellSize.h - 1) / l.cellSize.h) : 0;
}
// Rows (columns) that fit entirely.
short WholeRows(const ListRec& l) {
    // At least 1, even if the view is lower than one cell; otherwise MaxTop would let the list
    // scroll past its last row.
    return l.cellSize.v > 0 ? short(std::max(1, (l.rView.bottom - l.rView.top) / l.cellSize.v)) : 1;
}
short WholeCols(const ListRec& l) {
    return l.cellSize.h > 0 ? short(std::max(1, (l.rView.right - l.rView.left) / l.cellSize.h)) : 1;
}
// The largest first row that still fills the view: 20 rows with 6 whole ones give 14, so rows 14
// to 19 are shown in full.
short MaxTop(const ListRec& l) { return short(std::max(0, Rows(l) - WholeRows(l))); }
short MaxLeft(const ListRec& l) { return short(std::max(0, Cols(l) - WholeCols(l))); }

// Without a port nothing is drawn, whatever the flags say.
bool Drawing(const ListRec& l) { return !(l.listFlags & lDrawingModeOff) && l.port; }

// Places the scroll bars beside rView and sets their ranges from the data.
void SyncScrollBars(ListRec& l) {
    // The validity test leaves a bar alone that is no longer a live control.
    if (l.vScroll && IsValidControlHandle(l.vScroll)) {
        // The bar reaches one pixel beyond the view at both ends: a view from 10 to 110 gets a bar
        // from 9 to 111.
        Rect r{short(l.rView.top - 1), l.rView.right, short(l.rView.bottom + 1), short(l.rView.right + kScrollBarWidth)};
        // With no horizontal bar below, the vertical one gives up 15 pixels at its lower end for
        // the grow box.
        if (l.hasGrow && !l.hScroll) r.bottom = short(r.bottom - (kScrollBarWidth - 1));
        SetControlBounds(l.vScroll, &r);
        // The maximum is set before the value, since a control keeps its value within its range;
        // after rows were added, the old maximum could hold the new value back.
        SetControl32BitMaximum(l.vScroll, MaxTop(l));
        SetControl32BitValue(l.vScroll, l.visible.top);
        SetControlViewSize(l.vScroll, WholeRows(l));
    }
    if (l.hScroll && IsValidControlHandle(l.hScroll)) {
        Rect r{l.rView.bottom, short(l.rView.left - 1), short(l.rView.bottom + kScrollBarWidth), short(l.rView.right + 1)};
        if (l.hasGrow || l.vScroll) r.right = short(r.right - (kScrollBarWidth - 1));
        SetControlBounds(l.hScroll, &r);
        SetControl32BitMaximum(l.hScroll, MaxLeft(l));
        SetControl32BitValue(l.hScroll, l.visible.left);
        SetControlViewSize(l.hScroll, WholeCols(l));
    }
}

// Recomputes the visible cells after a change of geometry or data.
void SyncVisible(ListRec& l) {
    // The first row and column are pulled into range before the ends are worked out from them.
    // This matters after deletions or when the view has grown.
    l.visible.top = short(std::clamp<int>(l.visible.top, 0, MaxTop(l)));
    l.visible.left = short(std::clamp<int>(l.visible.left, 0, MaxLeft(l)));
    // bottom and right are one past the last visible cell. With 20 rows, 7 visible and top at 14,
    // the sum 21 is cut to 20.
    l.visible.bottom = short(std::min<int>(l.visible.top + VisibleRows(l), std::max<int>(Rows(l), l.visible.top)));
    l.visible.right = short(std::min<int>(l.visible.left + VisibleCols(l), std::max<int>(Cols(l), l.visible.left)));
    SyncScrollBars(l);
}

Rect CellRect(const ListRec& l, Cell c) {
    // Also answers for cells scrolled out of view, whose rectangle then lies outside rView. Row 5
    // with row 3 on top, cells 16 high and the view starting at 20 has its top at 52.
    const short left = short(l.rView.left + (c.h - l.visible.left) * l.cellSize.h);
    const short top = short(l.rView.top + (c.v - l.visible.top) * l.cellSize.v);
    return Rect{top, left, short(top + l.cellSize.v), short(left + l.cellSize.h)};
}

// Makes the list's port current for the life of the object and puts the former port, and the clip
// of the list's port, back at the end. Early returns are covered as well.
class ListPort {
public:
    explicit ListPort(const ListRec& l) {
        // The port is switched before the clip is read, because GetClip answers for the current
        // port.
        GetPort(&saved_);
        if (l.port) SetPort(l.port);
        clip_ = NewRgn();
        if (clip_) GetClip(clip_);
    }
    ~ListPort() {
        // The clip goes back while the list's port is still current; after SetPort it would land
        // in the wrong port.
        if (clip_) {
            SetClip(clip_);
            DisposeRgn(clip_);
        }
        SetPort(saved_);
    }
    // A copy would dispose of the same region twice.
    ListPort(const ListPort&) = delete;
    ListPort& operator=(const ListPort&) = delete;
    // Clips to r inside the clip the port had.
    void ClipTo(const Rect& r) {
        // Intersects with the clip saved at construction, so a second call replaces the first
        // rectangle instead of narrowing it further. If no region can be had, the clip stays
        // unchanged.
        RgnHandle rgn = NewRgn();
        if (!rgn) return;
        RectRgn(rgn, &r);
        if (clip_) SectRgn(rgn, clip_, rgn);
        SetClip(rgn);
        DisposeRgn(rgn);
    }

private:
    GrafPtr saved_ = nullptr;
    RgnHandle clip_ = nullptr;
};

// Brings the drawn part of the port's buffer to the screen; r is in the port's local coordinates.
void ListsFlush(const ListRec& l, const Rect& r) {
    if (!l.port) return;
    if (RgnHandle rgn = NewRgn()) {
        RectRgn(rgn, &r);
        QDFlushPortBuffer(l.port, rgn);
        DisposeRgn(rgn);
    }
}

// The standard text definition.
void DrawTextCell(ListHandle lh, short message, Boolean selected, Rect* r, Cell, short, short dataLen,
                  const char* data) {
    // Both messages repaint the whole cell, so turning a highlight off needs no inverse drawing:
    // the erase removes the old fill.
    ListRec& l = **lh;
    if (message != lDrawMsg && message != lHiliteMsg) return;
    EraseRect(r);
    // With lNoNilHilite set, a selected cell without data keeps its plain look.
    const bool show = selected && !(dataLen == 0 && (l.selFlags & lNoNilHilite));
    if (show) {
        RGBColor fore, hilite;
        // Filling uses the foreground colour, so the port's own is kept and put back before the
        // text is drawn in it.
        GetForeColor(&fore);
        GetHiliteColor(&hilite);
        // In an inactive list the selection shows as light grey instead of the highlight colour.
        const RGBColor fill = l.lActive ? pv::qd::SelectionFill(hilite) : RGBColor{0xD8D8, 0xD8D8, 0xD8D8};
        RGBForeColor(&fill);
        PaintRect(r);
        RGBForeColor(&fore);
    }
    if (dataLen > 0 && data) {
        FontInfo fi;
        GetFontInfo(&fi);
        const short lineH = short(fi.ascent + fi.descent);
        // A positive indent.v is the baseline's distance from the cell's top; otherwise the line
        // is centred. In a cell 20 high, ascent 9 and descent 3 leave 8, so the baseline is at 4 +
        // 9 = 13. Text taller than the cell starts at its top.
        const short base = l.indent.v > 0 ? short(r->top + l.indent.v)
                                          : short(r->top + std::max(0, (r->bottom - r->top - lineH) / 2) + fi.ascent);
        MoveTo(short(r->left + l.indent.h), base);
        DrawText(data, 0, dataLen);
    }
}

// Calls the list's definition for one cell with the port clipped to it.
void CallDef(ListHandle lh, short message, Cell c) {
    // The single way to a cell's drawing code. It returns quietly when drawing is off or the cell
    // is outside the list or scrolled away, so callers can change data or selection and call it
    // without tests of their own.
    ListRec& l = **lh;
    if (!Drawing(l) || !InList(l, c)) return;
    if (c.v < l.visible.top || c.v >= l.visible.bottom || c.h < l.visible.left || c.h >= l.visible.right) return;
    Rect r = CellRect(l, c);
    Rect shown;
    // A cell half hidden at the view's edge is clipped to the part inside, while the definition
    // still gets the full rectangle in r.
    if (!SectRect(&r, &l.rView, &shown)) return;
    ListPort lp(l);
    lp.ClipTo(shown);
    const long index = IndexOf(l, c);
    const bool selected = l.cellSelected[size_t(index)];
    const SInt32 offset = Offsets(l)[size_t(index)];
    // The definition's length argument is 16 bits wide, so a longer cell is passed as 32767 bytes.
    const short len = short(std::min<long>(CellBytes(l, index), 32767));
    if (!l.listDefProc) {
        DrawTextCell(lh, message, selected, &r, c, 0, len, *l.cells + offset);
    } else if (offset <= 32767) {
        l.listDefProc(message, selected, &r, c, short(offset), len, lh);
    } else {
        // The definition gets 16-bit offsets: hand it the cell's bytes alone.
        Handle saved = l.cells;
        // During this call l.cells holds one cell while the offsets still describe the full block.
        // The definition must therefore not read or set cells through the List Manager calls here.
        Handle one = NewHandle(len);
        if (!one) return;
        std::memcpy(*one, *saved + offset, size_t(len));
        l.cells = one;
        l.listDefProc(message, selected, &r, c, 0, len, lh);
        // The real handle goes back before the temporary one is disposed of, so the record never
        // points to freed memory.
        l.cells = saved;
        DisposeHandle(one);
    }
    ListsFlush(l, shown);
}

// Draws every visible cell and clears the part of rView without cells.
void DrawAll(ListHandle lh, RgnHandle limit = nullptr) {
    // `limit` is a region in the port's local coordinates; nil draws every visible cell.
    ListRec& l = **lh;
    if (!Drawing(l)) return;
    {
        // This clip lasts for the block and is gone before the cells are drawn, because CallDef
        // sets up and restores its own.
        ListPort lp(l);
        lp.ClipTo(l.rView);
        // The area beyond the last row or column.
        const short usedBottom = short(l.rView.top + (l.visible.bottom - l.visible.top) * l.cellSize.v);
        const short usedRight = short(l.rView.left + (l.visible.right - l.visible.left) * l.cellSize.h);
        Rect below{usedBottom, l.rView.left, l.rView.bottom, l.rView.right};
        Rect right{l.rView.top, usedRight, l.rView.bottom, l.rView.right};
        // With 3 visible rows of 16 and the view's top at 20, the cells end at 68 and the rest is
        // erased. A last row that reaches or passes the view's edge leaves nothing to erase.
        if (below.top < below.bottom) EraseRect(&below);
        if (right.left < right.right) EraseRect(&right);
    }
    for (short v = l.visible.top; v < l.visible.bottom; ++v)
        for (short h = l.visible.left; h < l.visible.right; ++h) {
            const Rect r = CellRect(l, Cell{v, h});
            if (limit && !RectInRgn(&r, limit)) continue;
            CallDef(lh, lDrawMsg, Cell{v, h});
        }
    // The cells were flushed one by one; this also brings the erased area to the screen.
    ListsFlush(l, l.rView);
}

void ListsRedraw(ListHandle lh) { DrawAll(lh); }

ListHandle ListOfScrollBar(ControlRef c) {
    for (ListHandle lh : AllLists())
        if ((**lh).vScroll == c || (**lh).hScroll == c) return lh;
    return nullptr;
}

// Every scroll ends here, from the bars, LScroll, LAutoScroll or a drag. The target is clamped
// first, so a held arrow at the end of the list returns without redrawing.
void ScrollTo(ListHandle lh, short left, short top) {
    ListRec& l = **lh;
    const short newTop = short(std::clamp<int>(top, 0, MaxTop(l)));
    const short newLeft = short(std::clamp<int>(left, 0, MaxLeft(l)));
    if (newTop == l.visible.top && newLeft == l.visible.left) return;
    l.visible.top = newTop;
    l.visible.left = newLeft;
    // Works out the ends of the visible range and sets the bars, so they agree even if the scroll
    // did not come from them.
    SyncVisible(l);
    ListsRedraw(lh);
}

// Called by the Control Manager while a bar is being tracked. Arrows and pages are relative steps;
// the indicator gives an absolute position.
void ScrollAction(ControlRef c, ControlPartCode part) {
    ListHandle lh = ListOfScrollBar(c);
    if (!lh) return;
    ListRec& l = **lh;
    const bool vertical = c == l.vScroll;
    // A page is one less than the whole rows or columns, so one stays in sight: 6 whole rows move
    // by 5.
    const short page = vertical ? short(std::max(1, WholeRows(l) - 1)) : short(std::max(1, WholeCols(l) - 1));
    short delta = 0;
    switch (part) {
    case kControlUpButtonPart: delta = -1; break;
    case kControlDownButtonPart: delta = 1; break;
    case kControlPageUpPart: delta = short(-page); break;
    case kControlPageDownPart: delta = page; break;
    case kControlIndicatorPart: {
        // The control already carries the dragged value; the list follows it.
        const short value = short(GetControl32BitValue(c));
        if (vertical) ScrollTo(lh, l.visible.left, value);
        else ScrollTo(lh, value, l.visible.top);
        return;
    }
    default: return;
    }
    if (vertical) LScroll(0, delta, lh);
    else LScroll(delta, 0, lh);
}

// The rectangle and range are placeholders until SyncScrollBars sets them. Without a window, or if
// creation fails, the answer is nil and the list works without that bar.
ControlRef MakeScrollBar(WindowRef w) {
    if (!w) return nullptr;
    const Rect r{0, 0, 100, kScrollBarWidth};
    ControlRef c = nullptr;
    if (CreateScrollBarControl(w, &r, 0, 0, 0, 1, true, ScrollAction, &c) != noErr) return nullptr;
    return c;
}

void SetSelected(ListHandle lh, long index, bool on) {
    ListRec& l = **lh;
    // Unchanged cells are not redrawn, which lets SelectOnly run over the whole list at each step
    // of a drag.
    if (l.cellSelected[size_t(index)] == on) return;
    // Set before CallDef, which reads the flag to tell the definition whether the cell is
    // selected.
    l.cellSelected[size_t(index)] = on;
    // Turns the row-major index back into a cell: index 7 with 3 columns is row 2, column 1.
    const Cell c{short(index / std::max<short>(1, Cols(l))), short(index % std::max<short>(1, Cols(l)))};
    CallDef(lh, l.listDefProc ? lHiliteMsg : lDrawMsg, c);
}

// `want` needs one entry per cell. Cells whose state differs are changed and redrawn one at a
// time.
void SelectOnly(ListHandle lh, const std::vector<bool>& want) {
    for (size_t i = 0; i < want.size(); ++i) SetSelected(lh, long(i), want[i]);
}

// The cells of the rectangle spanned by two cells.
void SpanInto(const ListRec& l, Cell a, Cell b, std::vector<bool>& sel) {
    // The two cells may be any opposite corners. Cells are added and none cleared, so the caller
    // decides with `sel` what stays selected outside the rectangle.
    const short top = std::min(a.v, b.v), bottom = std::max(a.v, b.v);
    const short left = std::min(a.h, b.h), right = std::max(a.h, b.h);
    for (short v = top; v <= bottom; ++v)
        for (short h = left; h <= right; ++h)
            if (InList(l, Cell{v, h})) sel[size_t(IndexOf(l, Cell{v, h}))] = true;
}

// The cell under a local point, clamped into the list when clamp is set;
// false when the point is in no cell.
bool CellAt(const ListRec& l, Point pt, Cell* c, bool clamp) {
    // Rules out a division by zero below and a clamp to an empty range.
    if (l.cellSize.v <= 0 || l.cellSize.h <= 0 || Rows(l) == 0 || Cols(l) == 0) return false;
    int v = l.visible.top + (pt.v - l.rView.top) / l.cellSize.v;
    int h = l.visible.left + (pt.h - l.rView.left) / l.cellSize.h;
    // Integer division rounds toward zero, so a point 5 pixels above the view would count as the
    // first visible row. It is put one row before that instead, and likewise for columns.
    if (pt.v < l.rView.top) v = l.visible.top - 1;
    if (pt.h < l.rView.left) h = l.visible.left - 1;
    if (clamp) {
        v = std::clamp(v, 0, Rows(l) - 1);
        h = std::clamp(h, 0, Cols(l) - 1);
    } else if (v < 0 || h < 0 || v >= Rows(l) || h >= Cols(l)) {
        return false;
    }
    *c = Cell{short(v), short(h)};
    return true;
}

// Common to LNew and CreateCustomList. The record and the pointer block are allocated separately
// and released together if a step fails, so the result is a complete list or nil.
ListHandle Make(const Rect* rView, const ListBounds* dataBounds, Point cSize, ListDefUPP def, WindowRef window,
                Boolean drawIt, Boolean hasGrow, Boolean scrollHoriz, Boolean scrollVert) {
    if (!rView || !dataBounds) return nullptr;
    auto* rec = new (std::nothrow) ListRec;
    auto* lh = rec ? new (std::nothrow) ListPtr(rec) : nullptr;
    if (!lh) {
        delete rec;
        return nullptr;
    }
    ListRec& l = *rec;
    // Even a list without cells needs this handle, as later changes resize it rather than create
    // it.
    l.cells = NewHandle(0);
    if (!l.cells) {
        delete lh;
        delete rec;
        return nullptr;
    }
    l.rView = *rView;
    l.window = window;
    GrafPtr port = nullptr;
    GetPort(&port);
    // Without a window the list draws in the port that is current now.
    l.port = window ? GetWindowPort(window) : port;
    l.listDefProc = def;
    l.hasGrow = hasGrow;
    if (!drawIt) l.listFlags = SInt8(l.listFlags | lDrawingModeOff);
    // Cells count from 0, so top and left of the given bounds are not used: a top of 2 and a
    // bottom of 5 make 5 rows.
    l.dataBounds = Rect{0, 0, short(std::max<short>(0, dataBounds->bottom)), short(std::max<short>(0, dataBounds->right))};
    const long n = CellCount(l);
    // One zero per cell plus the closing entry, so every cell starts empty. The entry exists even
    // with no cells, which SetCellBytes and MirrorOffsets rely on.
    Offsets(l).assign(size_t(n) + 1, 0);
    l.cellSelected.assign(size_t(n), false);
    MirrorOffsets(l);
    l.cellSize = cSize;
    if (l.cellSize.v <= 0) {
        // The default height is that of a text line, measured in the list's own port because the
        // font belongs to the port.
        ListPort lp(l);
        FontInfo fi;
        GetFontInfo(&fi);
        l.cellSize.v = short(std::max(1, fi.ascent + fi.descent + fi.leading));
    }
    if (l.cellSize.h <= 0) {
        // The default width shares the view among the columns: 200 pixels and 3 columns give 66.
        // Without columns a cell is as wide as the view.
        const short w = short(rView->right - rView->left);
        l.cellSize.h = short(std::max(1, Cols(l) > 0 ? w / Cols(l) : w));
    }
    if (scrollVert) l.vScroll = MakeScrollBar(window);
    if (scrollHoriz) l.hScroll = MakeScrollBar(window);
    // Added before the definition runs and before any drawing, so a scroll bar can be matched to
    // its list from here on.
    AllLists().push_back(lh);
    SyncVisible(l);
    if (def) {
        ListPort lp(l);
        // The init message comes once the record is filled in and before the first drawing. It
        // concerns no cell, hence the empty rectangle.
        Rect none{};
        def(lInitMsg, false, &none, Cell{}, 0, 0, lh);
    }
    ListsRedraw(lh);
    return lh;
}

}  // namespace

// ---- Creation and disposal

ListHandle LNew(const Rect* rView, const ListBounds* dataBounds, Point cSize, short theProc, WindowRef theWindow,
                Boolean drawIt, Boolean hasGrow, Boolean scrollHoriz, Boolean scrollVert) {
    // An id of 0, or one that nobody has registered, leaves this nil, and the list then draws its
    // cells as text.
    ListDefUPP def = nullptr;
    if (theProc != 0) {
        auto it = Definitions().find(theProc);
        if (it != Definitions().end()) def = it->second;
    }
    return Make(rView, dataBounds, cSize, def, theWindow, drawIt, hasGrow, scrollHoriz, scrollVert);
}

OSStatus CreateCustomList(const Rect* rView, const ListBounds* dataBounds, Point cellSize, const ListDefSpec* theSpec,
                          WindowRef theWindow, Boolean drawIt, Boolean hasGrow, Boolean scrollHoriz,
                          Boolean scrollVert, ListHandle* outList) {
    if (!outList || !rView || !dataBounds) return paramErr;
    *outList = nullptr;
    ListDefUPP def = nullptr;
    // Any other kind of specification, or none, gives the standard text drawing.
    if (theSpec && theSpec->defType == kListDefUserProcType) def = theSpec->u.userProc;
    *outList = Make(rView, dataBounds, cellSize, def, theWindow, drawIt, hasGrow, scrollHoriz, scrollVert);
    // The arguments that Make refuses were checked above, so nil here means that memory ran out.
    return *outList ? OSStatus(noErr) : OSStatus(memFullErr);
}

OSStatus RegisterListDefinition(SInt16 inResID, ListDefSpecPtr inDefSpec) {
    if (!inDefSpec || inDefSpec->defType != kListDefUserProcType || !inDefSpec->u.userProc) return paramErr;
    // A second registration for the same id replaces the first. Nil procedures were refused above,
    // so each entry can be called.
    Definitions()[inResID] = inDefSpec->u.userProc;
    return noErr;
}

void LDispose(ListHandle lh) {
    if (!Valid(lh)) return;
    ListRec& l = **lh;
    // The definition gets its close message first, while cells, bars and record still exist.
    if (l.listDefProc) {
        ListPort lp(l);
        Rect none{};
        l.listDefProc(lCloseMsg, false, &none, Cell{}, 0, 0, lh);
    }
    if (l.vScroll && IsValidControlHandle(l.vScroll)) DisposeControl(l.vScroll);
    if (l.hScroll && IsValidControlHandle(l.hScroll)) DisposeControl(l.hScroll);
    // Taken out of the registry before the memory goes, so that no later search reads a deleted
    // record. userHandle is not disposed of here and stays with the caller.
    auto& all = AllLists();
    all.erase(std::remove(all.begin(), all.end(), lh), all.end());
    DisposeHandle(l.cells);
    delete *lh;
    delete lh;
}

// ---- Rows, columns and cells

short LAddRow(short count, short rowNum, ListHandle lh) {
    if (!Valid(lh)) return 0;
    ListRec& l = **lh;
    // A row number past the end appends. The clamped number is returned even if nothing is added,
    // so it does not tell success.
    rowNum = short(std::clamp<int>(rowNum, 0, Rows(l)));
    if (count <= 0 || Rows(l) + count > 32767) return rowNum;
    auto cells = CellStrings(l);
    auto sel = l.cellSelected;
    // Rows lie together in row-major order, so one insertion is enough: 2 rows at row 2 of a list
    // with 3 columns put 6 empty cells at index 6.
    const size_t at = size_t(rowNum) * size_t(Cols(l));
    cells.insert(cells.begin() + long(at), size_t(count) * size_t(Cols(l)), std::string());
    sel.insert(sel.begin() + long(at), size_t(count) * size_t(Cols(l)), false);
    l.dataBounds.bottom = short(l.dataBounds.bottom + count);
    if (!Rebuild(l, cells, sel)) {
        // Rebuild left the old offsets and flags in place, so the row count has to go back to
        // match them.
        l.dataBounds.bottom = short(l.dataBounds.bottom - count);
        return rowNum;
    }
    // The anchor moves with its row, so a later shift-click extends from the same cell as before.
    if (l.anchor.v >= rowNum) l.anchor.v = short(l.anchor.v + count);
    SyncVisible(l);
    ListsRedraw(lh);
    return rowNum;
}

short LAddColumn(short count, short colNum, ListHandle lh) {
    if (!Valid(lh)) return 0;
    ListRec& l = **lh;
    colNum = short(std::clamp<int>(colNum, 0, Cols(l)));
    if (count <= 0 || Cols(l) + count > 32767) return colNum;
    const auto old = CellStrings(l);
    const auto oldSel = l.cellSelected;
    // A new column changes the index of cells in every row, so the table is laid out afresh
    // instead of inserting one block.
    const short cols = Cols(l), newCols = short(cols + count);
    std::vector<std::string> cells(size_t(Rows(l)) * size_t(newCols));
    std::vector<bool> sel(cells.size(), false);
    for (short v = 0; v < Rows(l); ++v)
        for (short h = 0; h < cols; ++h) {
            const size_t from = size_t(v) * size_t(cols) + size_t(h);
            // With 3 columns and one added at column 1, the cell in row 1, column 1 goes from
            // index 4 to 1 * 4 + 2 = 6. Cells left of the new column keep theirs within the row.
            const size_t to = size_t(v) * size_t(newCols) + size_t(h < colNum ? h : h + count);
            cells[to] = old[from];
            sel[to] = oldSel[from];
        }
    l.dataBounds.right = newCols;
    if (!Rebuild(l, cells, sel)) {
        // Restores the width that the untouched offsets and flags belong to.
        l.dataBounds.right = cols;
        return colNum;
    }
    SyncVisible(l);
    ListsRedraw(lh);
    return colNum;
}

void LDelRow(short count, short rowNum, ListHandle lh) {
    if (!Valid(lh)) return;
    ListRec& l = **lh;
    // A count of 0 means all rows, whatever rowNum is.
    if (count == 0) {
        rowNum = 0;
        count = Rows(l);
    }
    if (rowNum < 0 || rowNum >= Rows(l) || count < 0) return;
    // Deleting 5 rows from row 8 of 10 removes 2.
    count = short(std::min<int>(count, Rows(l) - rowNum));
    auto cells = CellStrings(l);
    auto sel = l.cellSelected;
    const long at = long(rowNum) * Cols(l), n = long(count) * Cols(l);
    cells.erase(cells.begin() + at, cells.begin() + at + n);
    sel.erase(sel.begin() + at, sel.begin() + at + n);
    l.dataBounds.bottom = short(l.dataBounds.bottom - count);
    Rebuild(l, cells, sel);
    // A click or anchor on a row that no longer exists becomes -1, -1, which is in no list: it
    // cannot make a double click or start an extension.
    if (l.lastClick.v >= Rows(l)) l.lastClick = Cell{-1, -1};
    if (l.anchor.v >= Rows(l)) l.anchor = Cell{-1, -1};
    SyncVisible(l);
    ListsRedraw(lh);
}

void LDelColumn(short count, short colNum, ListHandle lh) {
    if (!Valid(lh)) return;
    ListRec& l = **lh;
    // As for rows, 0 removes every column.
    if (count == 0) {
        colNum = 0;
        count = Cols(l);
    }
    if (colNum < 0 || colNum >= Cols(l) || count < 0) return;
    count = short(std::min<int>(count, Cols(l) - colNum));
    const auto old = CellStrings(l);
    const auto oldSel = l.cellSelected;
    const short cols = Cols(l), newCols = short(cols - count);
    std::vector<std::string> cells;
    std::vector<bool> sel;
    for (short v = 0; v < Rows(l); ++v)
        for (short h = 0; h < cols; ++h) {
            // The kept cells are appended in the old order, which is already row-major for the new
            // width: dropping column 1 of 3 keeps indexes 0, 2, 3, 5 and so on.
            if (h >= colNum && h < colNum + count) continue;
            cells.push_back(old[size_t(v) * size_t(cols) + size_t(h)]);
            sel.push_back(oldSel[size_t(v) * size_t(cols) + size_t(h)]);
        }
    l.dataBounds.right = newCols;
    if (newCols == 0) {
        cells.clear();
        sel.clear();
    }
    Rebuild(l, cells, sel);
    if (l.lastClick.h >= Cols(l)) l.lastClick = Cell{-1, -1};
    if (l.anchor.h >= Cols(l)) l.anchor = Cell{-1, -1};
    SyncVisible(l);
    ListsRedraw(lh);
}

void LSetCell(const void* dataPtr, short dataLen, Cell theCell, ListHandle lh) {
    if (!Valid(lh)) return;
    ListRec& l = **lh;
    if (!InList(l, theCell)) return;
    // A negative length, or a length without data, empties the cell instead of being refused.
    if (dataLen < 0 || (!dataPtr && dataLen > 0)) dataLen = 0;
    // The cell is redrawn if its bytes were stored; without memory both content and screen stay as
    // they were.
    if (SetCellBytes(l, IndexOf(l, theCell), dataPtr, dataLen)) CallDef(lh, lDrawMsg, theCell);
}

void LAddToCell(const void* dataPtr, short dataLen, Cell theCell, ListHandle lh) {
    if (!Valid(lh) || !dataPtr || dataLen <= 0) return;
    ListRec& l = **lh;
    if (!InList(l, theCell)) return;
    const long index = IndexOf(l, theCell);
    // Old and new bytes are joined in a copy, because the cells block may move or shift while
    // SetCellBytes works.
    std::string bytes(*l.cells + Offsets(l)[size_t(index)], size_t(CellBytes(l, index)));
    // A cell grown this way stays within a 16-bit length: adding 1000 bytes to 32000 is refused
    // and the cell keeps its content.
    if (long(bytes.size()) + dataLen > 32767) return;
    bytes.append(static_cast<const char*>(dataPtr), size_t(dataLen));
    if (SetCellBytes(l, index, bytes.data(), long(bytes.size()))) CallDef(lh, lDrawMsg, theCell);
}

void LClrCell(Cell theCell, ListHandle lh) { LSetCell(nullptr, 0, theCell, lh); }

void LGetCell(void* dataPtr, short* dataLen, Cell theCell, ListHandle lh) {
    // dataLen is the buffer's size on entry and the number of bytes copied on return. A 25-byte
    // cell read into 10 bytes gives its first 10, and 10.
    if (!dataLen) return;
    if (!Valid(lh) || !InList(**lh, theCell) || *dataLen < 0 || (!dataPtr && *dataLen > 0)) {
        *dataLen = 0;
        return;
    }
    ListRec& l = **lh;
    const long index = IndexOf(l, theCell);
    const short n = short(std::min<long>(*dataLen, CellBytes(l, index)));
    if (n > 0) std::memcpy(dataPtr, *l.cells + Offsets(l)[size_t(index)], size_t(n));
    *dataLen = n;
}

void LGetCellDataLocation(short* offset, short* len, Cell theCell, ListHandle lh) {
    // -1 in both is the answer for an invalid list, a cell outside it or an offset that is too
    // large. A valid offset counts from the start of the cells handle and holds until cells
    // change.
    if (offset) *offset = -1;
    if (len) *len = -1;
    if (!Valid(lh) || !InList(**lh, theCell)) return;
    ListRec& l = **lh;
    const long index = IndexOf(l, theCell);
    const SInt32 off = Offsets(l)[size_t(index)];
    if (off > 32767) return;  // beyond what a 16-bit offset can name
    if (offset) *offset = short(off);
    if (len) *len = short(std::min<long>(CellBytes(l, index), 32767));
}

// Wraps to the next row when both directions are set. With 3 columns, from row 0 column 2 that
// gives row 1 column 0, while hNext alone gives false. On false theCell is untouched.
Boolean LNextCell(Boolean hNext, Boolean vNext, Cell* theCell, ListHandle lh) {
    if (!Valid(lh) || !theCell) return false;
    const ListRec& l = **lh;
    Cell c = *theCell;
    if (hNext && vNext) {
        if (++c.h >= Cols(l)) {
            c.h = 0;
            ++c.v;
        }
    } else if (hNext) {
        ++c.h;
    } else if (vNext) {
        ++c.v;
    } else {
        return false;
    }
    if (!InList(l, c)) return false;
    *theCell = c;
    return true;
}

Boolean LSearch(const void* dataPtr, short dataLen, ListSearchUPP searchProc, Cell* theCell, ListHandle lh) {
    if (!Valid(lh) || !theCell || dataLen < 0 || (!dataPtr && dataLen > 0)) return false;
    ListRec& l = **lh;
    // The search includes the starting cell, so to find the next match the caller has to step on
    // with LNextCell first. A negative start means the first cell.
    Cell c = *theCell;
    if (c.v < 0 || c.h < 0) c = Cell{0, 0};
    if (!InList(l, c)) return false;
    do {
        const long index = IndexOf(l, c);
        // Fetched anew for each cell, so it is right even if a search procedure caused the block
        // to move.
        Ptr cell = *l.cells + Offsets(l)[size_t(index)];
        const short len = short(std::min<long>(CellBytes(l, index), 32767));
        bool match;
        if (searchProc) {
            // A search procedure answers 0 for a match, as a comparison does.
            match = searchProc(const_cast<Ptr>(static_cast<const char*>(dataPtr)), cell, dataLen, len) == 0;
        } else {
            // Without a procedure, lengths must be equal and case is ignored: "ABC" finds "abc"
            // but not "abcd".
            match = len == dataLen;
            for (short i = 0; match && i < len; ++i)
                match = pv::text::MacRomanToUpper(UInt8(cell[i])) ==
                        pv::text::MacRomanToUpper(static_cast<const UInt8*>(dataPtr)[i]);
        }
        if (match) {
            *theCell = c;
            return true;
        }
    } while (LNextCell(true, true, &c, lh));
    return false;
}

// ---- Selection

void LSetSelect(Boolean setIt, Cell theCell, ListHandle lh) {
    // Changes this one cell. The selection flags, such as lOnlyOne, are applied in LClick and not
    // here.
    if (!Valid(lh) || !InList(**lh, theCell)) return;
    SetSelected(lh, IndexOf(**lh, theCell), setIt);
}

Boolean LGetSelect(Boolean next, Cell* theCell, ListHandle lh) {
    if (!Valid(lh) || !theCell) return false;
    const ListRec& l = **lh;
    // With next false the call just tests the given cell; with next true it looks for the first
    // selected cell from there on, the given one included.
    if (!next) return InList(l, *theCell) && l.cellSelected[size_t(IndexOf(l, *theCell))];
    Cell c = *theCell;
    if (c.v < 0 || c.h < 0) c = Cell{0, 0};
    // A column past the end continues at the start of the next row, so a caller may simply add 1
    // to the column between calls.
    if (c.h >= Cols(l)) c = Cell{short(c.v + 1), 0};
    if (!InList(l, c)) return false;
    for (long i = IndexOf(l, c); i < CellCount(l); ++i)
        if (l.cellSelected[size_t(i)]) {
            *theCell = Cell{short(i / Cols(l)), short(i % Cols(l))};
            return true;
        }
    return false;
}

// Tracks a whole click until the button goes up: scroll bars first, then the selection for the
// press, then the drag, and last the cell and time for the next call. True means a double click on
// a cell.
Boolean LClick(Point pt, EventModifiers modifiers, ListHandle lh) {
    if (!Valid(lh)) return false;
    ListRec& l = **lh;
    // Clicks in a scroll bar scroll the list.
    for (ControlRef bar : {l.vScroll, l.hScroll}) {
        if (!bar || !IsValidControlHandle(bar)) continue;
        Rect b;
        GetControlBounds(bar, &b);
        if (!PtInRect(pt, &b)) continue;
        // Returns after the mouse is released; ScrollAction moves the list meanwhile.
        HandleControlClick(bar, pt, modifiers, ScrollAction);
        if (Valid(lh)) {
            // Takes over the bar's final value in case the action procedure did not see it. If the
            // list is already there, ScrollTo does nothing.
            const short value = short(GetControl32BitValue(bar));
            if (bar == l.vScroll) ScrollTo(lh, l.visible.left, value);
            else ScrollTo(lh, value, l.visible.top);
        }
        // A click in a bar leaves the selection and the record of the last click alone.
        return false;
    }
    const long now = long(TickCount());
    l.clikLoc = pt;
    Cell cell{-1, -1};
    // Not clamped, so the empty area below the last row is no cell, although it lies inside the
    // view.
    const bool onCell = PtInRect(pt, &l.rView) && CellAt(l, pt, &cell, false);
    // A double click needs the same cell as last time, a press soon enough after the last one, and
    // neither shift nor command.
    const bool dbl = onCell && cell.v == l.lastClick.v && cell.h == l.lastClick.h &&
                     now - l.clikTime <= long(GetDblTime()) && !(modifiers & (shiftKey | cmdKey));
    const SInt8 f = l.selFlags;
    const bool onlyOne = f & lOnlyOne;
    // lOnlyOne turns off both extending and command-clicking, leaving the plain selection at the
    // end of this chain.
    const bool shift = (modifiers & shiftKey) && !onlyOne && !(f & lNoExtend);
    const bool command = (modifiers & cmdKey) && !onlyOne;
    const size_t n = size_t(CellCount(l));

    std::vector<bool> base(n, false);  // what stays selected besides the span
    bool sense = true;                  // command-click: select or deselect
    if (!onCell) {
        // A click beside the cells clears the selection unless extending.
        if (!shift && !command) SelectOnly(lh, base);
    } else if (command && !(f & lNoDisjoint)) {
        // The clicked cell is toggled and the rest kept. `sense` is its new state, which a drag
        // then gives to further cells.
        base = l.cellSelected;
        sense = !l.cellSelected[size_t(IndexOf(l, cell))];
        base[size_t(IndexOf(l, cell))] = sense;
        l.anchor = cell;
        SelectOnly(lh, base);
    } else if (shift && InList(l, l.anchor)) {
        std::vector<bool> sel = (f & lNoDisjoint) ? base : std::vector<bool>(n, false);
        if (f & lNoRect) {
            // With lNoRect a shift-click adds the clicked cell to the selection and leaves the
            // cells between unselected.
            sel = l.cellSelected;
            sel[size_t(IndexOf(l, cell))] = true;
        } else {
            // The anchor stays where it was, so further shift-clicks stretch or shrink the
            // rectangle from the same corner.
            SpanInto(l, l.anchor, cell, sel);
        }
        SelectOnly(lh, sel);
    } else {
        // A plain click selects this cell alone and makes it the corner for later extensions.
        l.anchor = cell;
        std::vector<bool> sel(n, false);
        sel[size_t(IndexOf(l, cell))] = true;
        SelectOnly(lh, sel);
    }

    // Follow the mouse until the button goes up.
    Cell last = cell;
    while (WaitMouseUp()) {
        // A click loop procedure that answers false ends the tracking early.
        if (l.lClickLoop && !l.lClickLoop()) break;
        // A press beside the cells selects nothing when dragged, but the release is still waited
        // for.
        if (!onCell) continue;
        Point m;
        {
            // GetMouse answers in the current port's local coordinates, so the list's port has to
            // be current to compare with rView.
            GrafPtr saved = nullptr;
            GetPort(&saved);
            if (l.port) SetPort(l.port);
            GetMouse(&m);
            SetPort(saved);
        }
        l.mouseLoc = m;
        if (!PtInRect(m, &l.rView)) {
            // Dragging past the edge scrolls.
            if (m.v < l.rView.top) LScroll(0, -1, lh);
            else if (m.v >= l.rView.bottom) LScroll(0, 1, lh);
        }
        Cell now_cell;
        // Clamped, so the selection follows a pointer outside the cells: below the last row it
        // gives the last row. Worked out after the scroll above, with the new first row.
        if (!CellAt(l, m, &now_cell, true)) continue;
        if (now_cell.v == last.v && now_cell.h == last.h) continue;
        last = now_cell;
        if (command && !(f & lNoDisjoint)) {
            // Each step starts again from the state after the press, so cells the pointer has left
            // go back to what they were.
            std::vector<bool> sel = base;
            if (f & lUseSense) SpanInto(l, l.anchor, now_cell, sel);
            else sel[size_t(IndexOf(l, now_cell))] = sense;
            if (f & lUseSense) {
                // Cells of the span take the sense of the first click.
                std::vector<bool> span(n, false);
                SpanInto(l, l.anchor, now_cell, span);
                // If the press deselected the cell in row 2, dragging to row 5 deselects rows 2 to
                // 5, whatever they were before.
                for (size_t i = 0; i < n; ++i)
                    if (span[i]) sel[i] = sense;
            }
            SelectOnly(lh, sel);
        } else if (!onlyOne && (shift || (f & lExtendDrag))) {
            // Rebuilt from the anchor each time, so moving back shrinks the rectangle.
            std::vector<bool> sel(n, false);
            SpanInto(l, l.anchor, now_cell, sel);
            SelectOnly(lh, sel);
        } else {
            // Without extension a drag moves the single selection along.
            std::vector<bool> sel(n, false);
            sel[size_t(IndexOf(l, now_cell))] = true;
            // The anchor goes along, so a later shift-click extends from where the drag ended.
            l.anchor = now_cell;
            SelectOnly(lh, sel);
        }
    }
    // The cell where the button went up, not where it went down, is the one a double click has to
    // hit.
    l.lastClick = onCell ? last : Cell{-1, -1};
    l.clikTime = now;
    // With a double-click time of 30 and a press at 1000 this stores 939, so a press at 1010 is 71
    // ticks away and counts as a first click.
    if (dbl) l.clikTime = now - 2 * long(GetDblTime()) - 1;  // a third click starts anew
    return dbl;
}

Cell LLastClick(ListHandle lh) { return Valid(lh) ? (**lh).lastClick : Cell{-1, -1}; }

// ---- Drawing and scrolling

void LDraw(Cell theCell, ListHandle lh) {
    if (Valid(lh)) CallDef(lh, lDrawMsg, theCell);
}

void LUpdate(RgnHandle theRgn, ListHandle lh) {
    if (!Valid(lh)) return;
    ListRec& l = **lh;
    // With drawing off the bars are left out as well as the cells.
    if (!Drawing(l)) return;
    DrawAll(lh, theRgn);
    for (ControlRef bar : {l.vScroll, l.hScroll})
        if (bar && IsValidControlHandle(bar)) {
            // Draw1Control is called with the list's port current, and the caller's port is put
            // back after each bar.
            GrafPtr saved = nullptr;
            GetPort(&saved);
            SetPort(l.port);
            Draw1Control(bar);
            SetPort(saved);
        }
}

void LActivate(Boolean act, ListHandle lh) {
    if (!Valid(lh)) return;
    ListRec& l = **lh;
    if (l.lActive == act) return;
    // Set before the cells are redrawn, as the standard drawing picks its fill colour by it.
    l.lActive = act;
    for (ControlRef bar : {l.vScroll, l.hScroll})
        if (bar && IsValidControlHandle(bar)) {
            if (act) ActivateControl(bar);
            else DeactivateControl(bar);
        }
    // Cells that are not selected look the same in both states and are not redrawn.
    for (long i = 0; i < CellCount(l); ++i)
        if (l.cellSelected[size_t(i)])
            CallDef(lh, l.listDefProc ? lHiliteMsg : lDrawMsg, Cell{short(i / Cols(l)), short(i % Cols(l))});
}

// Turning drawing on does not draw by itself; LUpdate or LDraw then shows what changed. While it
// is off, data, selection and scroll position are still kept up.
void LSetDrawingMode(Boolean drawIt, ListHandle lh) {
    if (!Valid(lh)) return;
    ListRec& l = **lh;
    if (drawIt) l.listFlags = SInt8(l.listFlags & ~lDrawingModeOff);
    else l.listFlags = SInt8(l.listFlags | lDrawingModeOff);
}

// Relative steps, positive to the right and down. ScrollTo clamps the sum: 5 rows up from row 3
// ends at row 0.
void LScroll(short dCols, short dRows, ListHandle lh) {
    if (!Valid(lh)) return;
    ListRec& l = **lh;
    ScrollTo(lh, short(l.visible.left + dCols), short(l.visible.top + dRows));
}

void LAutoScroll(ListHandle lh) {
    if (!Valid(lh)) return;
    ListRec& l = **lh;
    // Brings the first selected cell in row-major order into view, and does nothing without a
    // selection.
    Cell c{0, 0};
    if (!LGetSelect(true, &c, lh)) return;
    short top = l.visible.top, left = l.visible.left;
    // A row cut off at the lower edge counts as hidden. The cell's row becomes the first one
    // unless the list ends sooner: row 18 of 20, with 6 whole rows, gives 14.
    if (c.v < l.visible.top || c.v >= l.visible.top + WholeRows(l)) top = c.v;
    if (c.h < l.visible.left || c.h >= l.visible.left + WholeCols(l)) left = c.h;
    ScrollTo(lh, left, top);
}

void LSize(short listWidth, short listHeight, ListHandle lh) {
    if (!Valid(lh)) return;
    ListRec& l = **lh;
    // The top left corner stays and a negative size counts as 0. SyncVisible then fits scroll
    // position and bars to the new size.
    l.rView.right = short(l.rView.left + std::max<short>(0, listWidth));
    l.rView.bottom = short(l.rView.top + std::max<short>(0, listHeight));
    SyncVisible(l);
    ListsRedraw(lh);
}

void LCellSize(Point cSize, ListHandle lh) {
    if (!Valid(lh)) return;
    ListRec& l = **lh;
    // A part that is 0 or negative leaves that dimension unchanged.
    if (cSize.v > 0) l.cellSize.v = cSize.v;
    if (cSize.h > 0) l.cellSize.h = cSize.h;
    SyncVisible(l);
    ListsRedraw(lh);
}

void LRect(Rect* cellRect, Cell theCell, ListHandle lh) {
    if (!cellRect) return;
    *cellRect = Rect{};
    // A cell outside the list gives an empty rectangle; one that is scrolled away gives its place
    // outside the view, unclipped.
    if (!Valid(lh) || !InList(**lh, theCell)) return;
    *cellRect = CellRect(**lh, theCell);
}

// ---- Accessors

GrafPtr GetListPort(ListHandle list) { return Valid(list) ? (**list).port : nullptr; }
// Like the other accessors, answers nil, false or zero values for an invalid list.
ControlRef GetListVerticalScrollBar(ListHandle list) { return Valid(list) ? (**list).vScroll : nullptr; }
ControlRef GetListHorizontalScrollBar(ListHandle list) { return Valid(list) ? (**list).hScroll : nullptr; }
Boolean GetListActive(ListHandle list) { return Valid(list) && (**list).lActive; }
long GetListClickTime(ListHandle list) { return Valid(list) ? (**list).clikTime : 0; }

// Copies into the caller's variable and returns the same pointer, so the call can stand inside an
// expression. The other getters that take a pointer work alike.
Point* GetListClickLocation(ListHandle list, Point* click) {
    if (click) *click = Valid(list) ? (**list).clikLoc : Point{};
    return click;
}

Point* GetListMouseLocation(ListHandle list, Point* mouse) {
    // Updated during drags that began on a cell; other clicks leave the previous value.
    if (mouse) *mouse = Valid(list) ? (**list).mouseLoc : Point{};
    return mouse;
}

ListClickLoopUPP GetListClickLoop(ListHandle list) { return Valid(list) ? (**list).lClickLoop : nullptr; }
long GetListRefCon(ListHandle list) { return Valid(list) ? (**list).refCon : 0; }
Handle GetListUserHandle(ListHandle list) { return Valid(list) ? (**list).userHandle : nullptr; }

ListBounds* GetListDataBounds(ListHandle list, ListBounds* dataBounds) {
    if (dataBounds) *dataBounds = Valid(list) ? (**list).dataBounds : ListBounds{};
    return dataBounds;
}

// The list's own handle, not a copy. The caller must neither dispose of nor resize it, because the
// cell offsets are kept apart from it.
DataHandle GetListDataHandle(ListHandle list) { return Valid(list) ? (**list).cells : nullptr; }
// Goes through UInt8 so that a set top bit is not spread over the wider result: 0x80 stays 0x80.
OptionBits GetListFlags(ListHandle list) { return Valid(list) ? OptionBits(UInt8((**list).listFlags)) : 0; }
OptionBits GetListSelectionFlags(ListHandle list) { return Valid(list) ? OptionBits(UInt8((**list).selFlags)) : 0; }

Rect* GetListViewBounds(ListHandle list, Rect* view) {
    if (view) *view = Valid(list) ? (**list).rView : Rect{};
    return view;
}

Point* GetListCellIndent(ListHandle list, Point* indent) {
    if (indent) *indent = Valid(list) ? (**list).indent : Point{};
    return indent;
}

Point* GetListCellSize(ListHandle list, Point* size) {
    if (size) *size = Valid(list) ? (**list).cellSize : Point{};
    return size;
}

// bottom and right are one past the last visible cell, and the last row or column may be partly
// cut off.
ListBounds* GetListVisibleCells(ListHandle list, ListBounds* visible) {
    if (visible) *visible = Valid(list) ? (**list).visible : ListBounds{};
    return visible;
}

void SetListViewBounds(ListHandle list, const Rect* view) {
    if (!Valid(list) || !view) return;
    ListRec& l = **list;
    // Unlike LSize this can also move the list; the bars follow and the scroll position is clamped
    // to the new view.
    l.rView = *view;
    SyncVisible(l);
    ListsRedraw(list);
}

void SetListPort(ListHandle list, GrafPtr port) {
    // Nothing is redrawn, and the port stays the caller's. A nil port stops all cell drawing.
    if (Valid(list)) (**list).port = port;
}

void SetListCellIndent(ListHandle list, Point* indent) {
    // Shows at the next drawing. For the standard text a vertical part of 0 or less centres the
    // line.
    if (Valid(list) && indent) (**list).indent = *indent;
}

void SetListClickTime(ListHandle list, long time) {
    // LClick measures the double-click time from this value, together with the cell set by
    // SetListLastClick.
    if (Valid(list)) (**list).clikTime = time;
}

void SetListClickLoop(ListHandle list, ListClickLoopUPP clickLoop) {
    if (Valid(list)) (**list).lClickLoop = clickLoop;
}

void SetListLastClick(ListHandle list, Cell* lastClick) {
    if (Valid(list) && lastClick) (**list).lastClick = *lastClick;
}

void SetListRefCon(ListHandle list, long refCon) {
    if (Valid(list)) (**list).refCon = refCon;
}

void SetListUserHandle(ListHandle list, Handle userHandle) {
    if (Valid(list)) (**list).userHandle = userHandle;
}

void SetListFlags(ListHandle list, OptionBits listFlags) {
    // Replaces the whole flag byte, including the bit that LSetDrawingMode sets, so a caller who
    // wants to keep that has to start from GetListFlags.
    if (Valid(list)) (**list).listFlags = SInt8(listFlags & 0xFF);
}

void SetListSelectionFlags(ListHandle list, OptionBits selectionFlags) {
    // LClick reads the flags once per click, so a change made during a drag counts from the next
    // click.
    if (Valid(list)) (**list).selFlags = SInt8(selectionFlags & 0xFF);
}

namespace pv::ui::detail {
// Open lists keep the procedure they were created with and stay registered; new ones with these
// ids draw text until a definition is registered again.
void ResetLists() { Definitions().clear(); }
}  // namespace pv::ui::detail
