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
