// List Manager stand-in: lists of one or more columns whose cells hold bytes,
// drawn by the default text definition (each cell's bytes as Mac Roman text)
// or by a custom list definition procedure; selection by the selection flags,
// clicks with shift and command extension and double-click detection,
// scrolling with an optional vertical (and horizontal) scroll bar.
// (Inside Macintosh: More Macintosh Toolbox, chapter 4.)
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"

using OptionBits = UInt32;

struct OpaqueControlRef;
using ControlRef = OpaqueControlRef*;

// A cell: h is the column, v the row, both from 0.
using Cell = Point;
// Data bounds: rows top..bottom-1, columns left..right-1; rows and columns
// start at 0, so top and left are 0.
using ListBounds = Rect;
using DataHandle = Handle;

struct ListRec;
using ListPtr = ListRec*;
using ListHandle = ListPtr*;

// List definition messages.
enum : short { lInitMsg = 0, lDrawMsg = 1, lHiliteMsg = 2, lCloseMsg = 3 };

// Selection flags (selFlags).
enum : SInt8 {
    lOnlyOne = SInt8(0x80),
    lExtendDrag = 0x40,
    lNoDisjoint = 0x20,
    lNoExtend = 0x10,
    lNoRect = 0x08,
    lUseSense = 0x04,
    lNoNilHilite = 0x02,
};

// List flags (listFlags).
enum : SInt8 { lDrawingModeOffBit = 3, lDoVAutoscrollBit = 1, lDoHAutoscrollBit = 0 };
enum : SInt8 { lDrawingModeOff = 8, lDoVAutoscroll = 2, lDoHAutoscroll = 1 };

// The list definition procedure: called with lInitMsg after the list is
// made, lDrawMsg to draw a cell (its bytes are (**lHandle).cells at
// dataOffset, dataLen long; the port is set and clipped to the cell),
// lHiliteMsg to change a cell's highlighting, lCloseMsg before disposal.
using ListDefUPP = void (*)(short message, Boolean selected, Rect* cellRect, Cell cell, short dataOffset,
                            short dataLen, ListHandle lHandle);
using ListDefProcPtr = ListDefUPP;
inline ListDefUPP NewListDefUPP(ListDefProcPtr p) { return p; }
inline void DisposeListDefUPP(ListDefUPP) {}

// Click loop: called while LClick follows the mouse; false ends tracking.
using ListClickLoopUPP = Boolean (*)();
using ListClickLoopProcPtr = ListClickLoopUPP;
inline ListClickLoopUPP NewListClickLoopUPP(ListClickLoopProcPtr p) { return p; }
inline void DisposeListClickLoopUPP(ListClickLoopUPP) {}

// List definition records (ListDefSpec) of CreateCustomList and RegisterListDefinition.
enum : UInt32 { kListDefUserProcType = 0, kListDefClassicType = 1, kListDefStandardTextType = 1 };
struct ListDefSpec {
    UInt32 defType = kListDefUserProcType;
    union {
        ListDefUPP userProc;
        void* classicProc;
    } u{nullptr};
};
using ListDefSpecPtr = ListDefSpec*;

// The list record. cells holds the bytes of all cells one after the other in
// row-major order (cell (c, r) is number r * columns + c); cellArray has one
// offset per cell plus the end offset (maxIndex / 2 + 1 entries in all, as the
// toolbox counts maxIndex in bytes); cellSelected says which cells are
// selected.
struct ListRec {
    Rect rView;              // visible rectangle of the cells, local to port
    GrafPtr port = nullptr;
    Point indent{0, 4};      // where the default definition draws text in a cell
    Point cellSize;
    Rect visible;            // visible cells: rows top..bottom-1, columns left..right-1
    ControlRef vScroll = nullptr;
    ControlRef hScroll = nullptr;
    SInt8 selFlags = 0;
    Boolean lActive = true;
    SInt8 lReserved = 0;
    SInt8 listFlags = lDoVAutoscroll | lDoHAutoscroll;
    long clikTime = 0;
    Point clikLoc;
    Point mouseLoc;
    ListClickLoopUPP lClickLoop = nullptr;
    Cell lastClick{-1, -1};
    long refCon = 0;
    ListDefUPP listDefProc = nullptr;
    Handle userHandle = nullptr;
    ListBounds dataBounds;
    DataHandle cells = nullptr;
    short maxIndex = 0;
    std::vector<short> cellArray;
    // Internal state, not part of the toolbox record.
    std::vector<bool> cellSelected;
    std::vector<SInt32> cellOffsets{0};  // 32-bit cellArray: lists may hold more than 32 KB
    WindowRef window = nullptr;
    bool hasGrow = false;
    Cell anchor{-1, -1};     // cell where the last unextended click began
};

// ---- Creation and disposal
// theProc: 0 = the standard text definition, otherwise the id of a definition
// registered with RegisterListDefinition (an unknown id falls back to text).
ListHandle LNew(const Rect* rView, const ListBounds* dataBounds, Point cSize, short theProc, WindowRef theWindow,
                Boolean drawIt, Boolean hasGrow, Boolean scrollHoriz, Boolean scrollVert);
OSStatus CreateCustomList(const Rect* rView, const ListBounds* dataBounds, Point cellSize,
                          const ListDefSpec* theSpec, WindowRef theWindow, Boolean drawIt, Boolean hasGrow,
                          Boolean scrollHoriz, Boolean scrollVert, ListHandle* outList);
OSStatus RegisterListDefinition(SInt16 inResID, ListDefSpecPtr inDefSpec);
void LDispose(ListHandle lHandle);

// ---- Rows, columns and cells
short LAddColumn(short count, short colNum, ListHandle lHandle);
short LAddRow(short count, short rowNum, ListHandle lHandle);
// count 0 deletes all columns (rows).
void LDelColumn(short count, short colNum, ListHandle lHandle);
void LDelRow(short count, short rowNum, ListHandle lHandle);
void LSetCell(const void* dataPtr, short dataLen, Cell theCell, ListHandle lHandle);
void LAddToCell(const void* dataPtr, short dataLen, Cell theCell, ListHandle lHandle);
void LClrCell(Cell theCell, ListHandle lHandle);
// *dataLen in: room at dataPtr; out: bytes copied (at most the room).
void LGetCell(void* dataPtr, short* dataLen, Cell theCell, ListHandle lHandle);
// Offset into (**lHandle).cells and length of the cell's data; -1, -1 when
// the cell is outside the list.
void LGetCellDataLocation(short* offset, short* len, Cell theCell, ListHandle lHandle);
// Moves theCell to the next cell (by columns first when hNext, then rows when
// vNext); false at the end.
Boolean LNextCell(Boolean hNext, Boolean vNext, Cell* theCell, ListHandle lHandle);
// Finds the first cell at or after *theCell whose data matches (exact, case
// sensitive unless searchProc is nil and the default, case-insensitive
// comparison serves).
using ListSearchUPP = short (*)(Ptr aPtr, Ptr bPtr, short aLen, short bLen);
Boolean LSearch(const void* dataPtr, short dataLen, ListSearchUPP searchProc, Cell* theCell, ListHandle lHandle);

// ---- Selection
void LSetSelect(Boolean setIt, Cell theCell, ListHandle lHandle);
// next = true: the first selected cell at or after *theCell (row-major);
// next = false: whether *theCell is selected.
Boolean LGetSelect(Boolean next, Cell* theCell, ListHandle lHandle);
// A click at pt (local) with the event's modifiers: selects as the selection
// flags say, follows the mouse until the button goes up, and answers true on
// a double-click (the second click on the same cell within GetDblTime).
Boolean LClick(Point pt, EventModifiers modifiers, ListHandle lHandle);
Cell LLastClick(ListHandle lHandle);

// ---- Drawing and scrolling
void LDraw(Cell theCell, ListHandle lHandle);
void LUpdate(RgnHandle theRgn, ListHandle lHandle);
void LActivate(Boolean act, ListHandle lHandle);
void LSetDrawingMode(Boolean drawIt, ListHandle lHandle);
void LScroll(short dCols, short dRows, ListHandle lHandle);
void LAutoScroll(ListHandle lHandle);
// Changes the size of rView (the scroll bars follow).
void LSize(short listWidth, short listHeight, ListHandle lHandle);
void LCellSize(Point cSize, ListHandle lHandle);
// The local rectangle of theCell (empty when outside the list).
void LRect(Rect* cellRect, Cell theCell, ListHandle lHandle);

// ---- Accessors
GrafPtr GetListPort(ListHandle list);
ControlRef GetListVerticalScrollBar(ListHandle list);
ControlRef GetListHorizontalScrollBar(ListHandle list);
Boolean GetListActive(ListHandle list);
long GetListClickTime(ListHandle list);
Point* GetListClickLocation(ListHandle list, Point* click);
Point* GetListMouseLocation(ListHandle list, Point* mouse);
ListClickLoopUPP GetListClickLoop(ListHandle list);
long GetListRefCon(ListHandle list);
Handle GetListUserHandle(ListHandle list);
ListBounds* GetListDataBounds(ListHandle list, ListBounds* dataBounds);
DataHandle GetListDataHandle(ListHandle list);
OptionBits GetListFlags(ListHandle list);
OptionBits GetListSelectionFlags(ListHandle list);
Rect* GetListViewBounds(ListHandle list, Rect* view);
Point* GetListCellIndent(ListHandle list, Point* indent);
Point* GetListCellSize(ListHandle list, Point* size);
ListBounds* GetListVisibleCells(ListHandle list, ListBounds* visible);
void SetListViewBounds(ListHandle list, const Rect* view);
void SetListPort(ListHandle list, GrafPtr port);
void SetListCellIndent(ListHandle list, Point* indent);
void SetListClickTime(ListHandle list, long time);
void SetListClickLoop(ListHandle list, ListClickLoopUPP clickLoop);
void SetListLastClick(ListHandle list, Cell* lastClick);
void SetListRefCon(ListHandle list, long refCon);
void SetListUserHandle(ListHandle list, Handle userHandle);
void SetListFlags(ListHandle list, OptionBits listFlags);
void SetListSelectionFlags(ListHandle list, OptionBits selectionFlags);

namespace pv::ui::detail {
// Forgets the registered list definitions (tests).
void ResetLists();
}  // namespace pv::ui::detail
