#include "prefs/PrefsScrolledRows.h"

#include <algorithm>

#include "foundation/DialogItems.h"
#include "platform/text/PascalStrings.h"
#include "foundation/Messages.h"

namespace pv::prefs {
namespace {
constexpr SInt16 kContextTitles = 191;
}  // namespace

ToolbarCopy ToolbarFromRecord(const Parameterrec& p) {
    ToolbarCopy c;
    c.count = std::clamp<SInt32>(p.Browsericoncount, 0, kToolbarSlots);
    std::copy(std::begin(p.Browsericonlist), std::end(p.Browsericonlist), c.icons);
    c.conversion = p.Browsershowconversion;
    return c;
}

bool ToolbarToRecord(const ToolbarCopy& c, Parameterrec& p) {
    const SInt32 count = std::clamp<SInt32>(c.count, 0, kToolbarSlots);
    bool changed = count != p.Browsericoncount || c.conversion != p.Browsershowconversion;
    for (SInt32 i = 0; i < count; ++i) {
        changed = changed || p.Browsericonlist[i] != c.icons[i];
        p.Browsericonlist[i] = c.icons[i];
    }
    p.Browsericoncount = count;
    p.Browsershowconversion = c.conversion;
    return changed;
}

std::vector<SInt32> IconsOffToolbar(const ToolbarCopy& c) {
    std::vector<SInt32> off;
    for (SInt32 icon = 0; icon < kToolbarIconCount; ++icon)
        if (std::find(c.icons, c.icons + std::clamp<SInt32>(c.count, 0, kToolbarSlots), icon) ==
            c.icons + std::clamp<SInt32>(c.count, 0, kToolbarSlots))
            off.push_back(icon);
    return off;
}

bool AddIconToToolbar(ToolbarCopy& c, SInt32 icon) {
    if (c.count >= kToolbarSlots || icon < 0 || icon >= kToolbarIconCount) return false;
    if (std::find(c.icons, c.icons + c.count, icon) != c.icons + c.count) return false;
    c.icons[c.count++] = icon;
    return true;
}

bool RemoveIconFromToolbar(ToolbarCopy& c, SInt32 row) {
    if (row < 0 || row >= c.count) return false;
    std::copy(c.icons + row + 1, c.icons + c.count, c.icons + row);
    c.icons[--c.count] = 0;
    return true;
}

bool MoveToolbarIcon(ToolbarCopy& c, SInt32 from, SInt32 to) {
    if (from < 0 || from >= c.count || to < 0 || to >= c.count || from == to) return false;
    const SInt32 icon = c.icons[from];
    std::copy(c.icons + from + 1, c.icons + c.count, c.icons + from);
    const SInt32 at = to > from ? to - 1 : to;
    std::copy_backward(c.icons + at, c.icons + c.count - 1, c.icons + c.count);
    c.icons[at] = icon;
    return true;
}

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
        if (entry < 0 || entry >= kContextEntries) continue;
        const SInt16 item = SInt16(frame + 1 + j);
        Str255 title, now;
        PVGetIndString(title, kContextTitles, SInt16(entry + 1));
        Controltextholen(dialog, item, now);
        if (!(now == title)) Controltextsetzen(dialog, item, title);
        Controlstatussetzen(dialog, item, p.Browsercontextarray[entry] != 0);
    }
}

SInt32 ScrolledValue(SInt32 value, SInt32 amount, SInt32 maximum) {
    return std::clamp<SInt32>(value + amount, 0, std::max<SInt32>(0, maximum));
}

}  // namespace pv::prefs
