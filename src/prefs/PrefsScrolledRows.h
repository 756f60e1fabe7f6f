// The scrolled controls of three preference pages: the browser tool bar's
// icons (page 57: the icons not on the bar and the bar's icons in order,
// moved between the two lists and reordered by dragging), the rows of the
// contextual-menu entries (page 66, ten check boxes at a time) and the
// save formats' rows (page 48, ten rows of switch and extension). Rows are
// saved into the settings before they scroll, so no edit is lost.
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "platform/ui/Dialogs.h"
#include "prefs/Parameterrec.h"

namespace pv::prefs {

inline constexpr SInt32 kToolbarIconCount = 24;
// The stored tool-bar list has 19 entries ("browser icon list"): the bar
// never takes more.
inline constexpr SInt32 kToolbarSlots = 19;

struct ToolbarCopy {
    SInt32 icons[20] = {};
    SInt32 count = 0;
    SInt32 conversion = 0;
};

// The tool bar as the record holds it (the count kept inside the slots) and
// written back; the latter answers whether anything changed.
ToolbarCopy ToolbarFromRecord(const Parameterrec& p);
bool ToolbarToRecord(const ToolbarCopy& copy, Parameterrec& p);
// The icons 0 to 23 not on the bar, in icon order.
std::vector<SInt32> IconsOffToolbar(const ToolbarCopy& copy);
// Appends an icon to the bar; false when the bar is full or the icon is
// unknown or on the bar already.
bool AddIconToToolbar(ToolbarCopy& copy, SInt32 icon);
// Takes the icon of bar row `row` off the bar; false for no such row.
bool RemoveIconFromToolbar(ToolbarCopy& copy, SInt32 row);
// Moves bar row `from` before row `to` as a drag does (onto its own row:
// nothing); false when nothing moved.
bool MoveToolbarIcon(ToolbarCopy& copy, SInt32 from, SInt32 to);

// Page 66: ten check boxes (page items 1 to 10) show entries value to
// value + 9 of "browser context array"; 36 entries, first row 0 to 26.
inline constexpr SInt32 kContextRows = 10;
inline constexpr SInt32 kContextEntries = 36;
inline constexpr SInt32 kContextLastFirstRow = kContextEntries - kContextRows;
void SaveContextRows(DialogRef dialog, SInt16 frame, SInt32 value, Parameterrec& p);
void FillContextRows(DialogRef dialog, SInt16 frame, SInt32 value, const Parameterrec& p);

// A scroll value moved by `amount` rows and kept between 0 and `maximum`.
SInt32 ScrolledValue(SInt32 value, SInt32 amount, SInt32 maximum);

}  // namespace pv::prefs

namespace pv::prefs {

// ---- What the dialog shows of these pages while one of them is shown: the
// two lists of page 57 (items 3 and 4), the page scroll bar of page 48 or
// page 66 (created over item 12) and page 48's name-sorted format menu.
// Each exists from the page's fill with append to its read-back (or the
// closing of the dialog).

// Page 57: makes the two lists in items 3 and 4 from the working copy (the
// icons off the bar in icon order, the bar's icons in bar order), replacing
// lists already made.
void Iconlisteanlegen(DialogRef dialog, const Rect& rect, const ToolbarCopy& copy);
void Iconauswahlanlegen(DialogRef dialog, const Rect& rect, const ToolbarCopy& copy);
bool ToolbarListsShown();
// The icon codes of the rows of the bar's list (second list) or of the first.
std::vector<SInt32> ToolbarListCodes(bool bar);
// Moves the selected row of one list to the end of the other, selects it
// there and scrolls it into view. False when no row is selected, or when
// the bar is full (kToolbarSlots icons): the move is refused.
bool ToolbarListMove(bool toBar);
// Which list has a selected row.
bool ToolbarListSelected(bool bar);
// Selects row `row` of a list (tests and keyboard use); false for no such row.
bool ToolbarListSelect(bool bar, SInt32 row);
// A click in the bar's list at a local point: selection, and dragging a row
// to a new place; true for a double click.
bool Iconauswahlklick(DialogRef dialog, Point point, EventModifiers modifiers);
// Moves row `from` of the bar's list before row `to` (a finished drag).
bool ToolbarListDrag(SInt32 from, SInt32 to);
void ToolbarListsDispose();
// The drawing procedure of items 3 and 4 of page 57: the list is updated and
// its item framed in grey.
void Toolbarlistuseritem(DialogRef dialog, DialogItemIndex item);

// Page 66: the page scroll bar over item 12 (value 0 to 26, ten rows).
void ContextScrollCreate(DialogRef dialog, SInt16 frame);
SInt32 ContextScrollValue();
// Saves the ten rows, scrolls to `value` (kept inside 0 to 26), refills them.
void ContextScrollTo(DialogRef dialog, SInt16 frame, SInt32 value);

// Page 48: the format menu in name order and the scroll bar over item 12.
// Positions are 1-based; the code of a position comes from the menu's table.
void FormatRowsCreate(DialogRef dialog, SInt16 frame, bool append);
SInt32 FormatRowsValue();
SInt32 FormatRowCount();
SInt16 FormatCodeAt(SInt32 position);
// Fills the ten rows for the scroll bar's value (title, switch, extension).
void Formatlistezeigen(DialogRef dialog, SInt16 frame);
// Stores the ten extension fields into their formats' strings.
void SaveFormatRows(DialogRef dialog, SInt16 frame);
void FormatScrollTo(DialogRef dialog, SInt16 frame, SInt32 value);

// Disposes whatever of the above exists (read-back of the page, Cancel).
void ScrolledRowsRelease();

// The frame's duties for these pages (the preferences dialog's event
// filter): a mouse-down at a local point (true when it was served), the
// enabling of page 57's move buttons after every event, and the mouse wheel
// over the rows (true when served).
bool ScrolledRowsMouseDown(DialogRef dialog, SInt16 frame, Point local, EventModifiers modifiers);
void ScrolledRowsAfterEvent(DialogRef dialog, SInt16 frame);
bool ScrolledRowsWheel(DialogRef dialog, SInt16 frame, Point local, SInt32 delta);

}  // namespace pv::prefs
