/*
 * Drives the preferences pages from tables of rows, where a row ties a control to a stored
 * setting. FillPage carries settings into the controls, HitPage answers clicks, and ReadPage
 * carries the controls back and applies the limits. RowValue and SetRowValue are the common number
 * path to the different stores, so the page routines need not know field types. Filling and
 * reading work on the live record and the global slide-show record, while defaults and revert take
 * those two records from the caller. A page's hooks run at fixed points around its rows, and page
 * 2 keeps its screen picture at file level for its draw procedure.
 */
#include "prefs/PrefsPages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/ModalDialogs.h"
#include "foundation/RealNumbers.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/TextUtils.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ScreenDevices.h"
#include "prefs/Prefs.h"
#include "prefs/PrefsPageGroups.h"
#include "prefs/PrefsTable.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SmallDialogs.h"

namespace pv::prefs {
namespace {

using namespace rows;

// ---- Page 1: windows and palettes.
constexpr PageRow kPage1[] = {
    Check(1, "show toolbox window", 1),
    Check(2, "show information window", 1),
    Check(3, "show position window", 0),
    // Item 4, the textured window appearance (no key), is hidden: the system
    // counts as one that no longer offers textured windows.
    PageRow{4, 0, PageControl::Checkbox, PageStore::Unkeyed, nullptr, 0, kNoMin, kNoMax, 1, 0, 0, kRowToggles | kRowHide,
            &Parameterrec::Texturiertefenster},
    Check(5, "window auto position", 1),
    Check(6, "window arrange", 0),
    Check(7, "show animation window", 0),
    Check(8, "show reference window", 0, kRowToggles | kRowNoRevert),
    Check(9, "show detail window", 0, kRowToggles | kRowNoRevert),
    Check(10, "display show path", 0),
    PageRow{11, 0, PageControl::Real, PageStore::Record, "detail window zoom", 0, 25, 1000, 100, 2, 200, kRowNoRevert},
    Check(12, "display fixed tool windows", 0, kRowToggles | kRowNoRevert),
    Check(13, "show only one window", 0),
    Check(14, "display position base zero", 0),
    Check(15, "display resize after scale", 1),
    Check(19, "display show details in window", 0),
    Check(20, "display show tooltips", 1),
    Check(21, "display show center in detail window", 0),
    Check(22, "edit show rulers", 1),
    Check(23, "display show footer", 1),
    Hidden(24), Hidden(25), Hidden(26), Hidden(27), Hidden(28),
    Check(29, "display toolbox color icons", 1),
    Check(30, "display reposition after resize", 0),
    Check(31, "display resize if smaller", 0),
    Check(32, "display verify window bounds", 1),
};

// ---- Page 2: which screen shows pictures and which texts.
constexpr SInt16 kScreenPopupEntries = 8;
// Both settings are screen indexes counted from 0, so a stored 1 shows popup entry 2. Page item 1
// has no row because it is the drawn screen map, which Page2Filled looks after.
constexpr PageRow kPage2[] = {
    Popup(2, "display picture monitor", 0),
    Popup(3, "display text monitor", 1),
};

// Rebuilt by Page2Filled on each fill and read by DrawScreenMap. It lives at file level because
// the user item procedure receives only the dialog and the item, not a page context.
ScreenMap g_screens;  // page 2's picture while it is shown


// Runs before the rows are filled, so the popups show the corrected pair. The result is either two
// different screens that both exist or the pair 0 and 1.
void Page2Settle(const PageContext&) {
    Parameterrec& p = Live();
    Rect screens[10];
    const SInt32 n = ActiveScreens(screens, 10);
    // Equal choices push the texts one screen further, and the range test below must come after
    // this. With two screens and both settings at 1, the text screen becomes 2, which is out of
    // range, so the pair falls back to 0 and 1. With fewer than two screens the pair is also 0 and
    // 1.
    if (p.Displaypicturemonitor == p.Displaytextmonitor) p.Displaytextmonitor = p.Displaypicturemonitor + 1;
    if (n < 2 || p.Displaypicturemonitor < 0 || p.Displaypicturemonitor >= n || p.Displaytextmonitor < 0 ||
        p.Displaytextmonitor >= n) {
        p.Displaypicturemonitor = 0;
        p.Displaytextmonitor = 1;
    }
}

// Draws from g_screens alone, so the map has to be computed before the first call. The grey is
// laid down first and each screen is then erased to white inside its own frame; a screen later in
// the list paints over an earlier one where they overlap.
void DrawScreenMap(DialogRef dialog, SInt16 item) {
    Rect r = Itemrechteck(dialog, item);
    FrameRect(&r);
    Rect inner = r;
    InsetRect(&inner, 1, 1);
    Pattern grey;
    GetQDGlobalsGray(&grey);
    FillRect(&inner, &grey);
    for (SInt32 k = 0; k < g_screens.count; ++k) {
        Rect s = g_screens.mapped[k];
        FrameRect(&s);
        InsetRect(&s, 1, 1);
        EraseRect(&s);
        Str255 number;
        // Numbers start at 1 to match the popup entries, while the stored settings start at 0.
        NumToString(k + 1, number.data);
        const SInt16 w = StringWidth(number.data);
        MoveTo(SInt16((s.left + s.right - w) / 2), SInt16((s.top + s.bottom) / 2 + 4));
        DrawString(number.data);
    }
}

void Page2Screenmapuseritem(DialogRef dialog, DialogItemIndex item) { DrawScreenMap(dialog, item); }

// The map is measured against page item 1 before anything is drawn, since both branches at the end
// rely on g_screens.
void Page2Filled(const PageContext& c) {
    Rect screens[10];
    const SInt32 n = ActiveScreens(screens, 10);
    g_screens = MapScreens(screens, n, Itemrechteck(c.dialog, SInt16(c.frame + 1)));
    for (SInt16 popup : {SInt16(c.frame + 2), SInt16(c.frame + 3)}) {
        MenuRef menu = Popupmenuhandleholen(c.dialog, popup);
        // Entries above the number of active screens are disabled and the others explicitly
        // enabled, so the menu follows a change in the number of screens between fills. With two
        // screens, entries 3 to 8 are disabled.
        for (SInt16 e = 1; e <= kScreenPopupEntries; ++e) {
            if (e > n) DisableMenuItem(menu, UInt16(e));
            else EnableMenuItem(menu, UInt16(e));
        }
    }
    // On a fill that appended the items, the draw procedure is installed. On a later fill it is
    // already in place, so the picture is drawn directly to show the new map.
    if (c.append) Useritemsetzen(c.dialog, SInt16(c.frame + 1), Page2Screenmapuseritem);
    else DrawScreenMap(c.dialog, SInt16(c.frame + 1));
}

// Keeps the two popups on different screens by moving the one that was not touched. If entry 1 is
// now chosen in both, the other goes to 2; if any other entry is chosen in both, the other goes to
// 1. Only the controls change here, and the settings follow in ReadPage.
bool Page2Hit(const PageContext& c, SInt16 k) {
    if (k != 2 && k != 3) return false;
    const SInt16 chosen = SInt16(c.frame + k);
    const SInt16 other = SInt16(c.frame + (k == 2 ? 3 : 2));
    const SInt16 entry = Popupcontrolwertholen(c.dialog, chosen);
    if (entry == Popupcontrolwertholen(c.dialog, other)) Popcontrolwertsetzen(c.dialog, other, entry == 1 ? 2 : 1);
    return true;
}

// ---- Page 7: how an opened image is shown.
constexpr SInt16 kPercentEntry = 4;

// The last row has no control: its item is 0, and it is there so that the percentage gets a
// default, a revert and the limits 5 to 5000 in ReadPage. Items 8 and 9 form a two-button group
// that stays inactive yet keeps its stored value.
constexpr PageRow kPage7[] = {
    Popup(1, "open display kind", 0),
    Check(2, "edit add border", 0),
    Number(3, "edit border size", 1, 99, 20),
    Check(5, "display fit to window after resize", 0),
    Check(7, "display with alpha", 1),
    PageRow{8, 9, PageControl::Radio, PageStore::Record, "display alpha white as transparent", 0, kNoMin, kNoMax, 1, 0, 1,
            kRowLastState | kRowInert},
    Popup(10, "display quality", 1),
    Check(11, "display tiled", 0, kRowToggles | kRowNoDefault | kRowNoRevert),
    PageRow{0, 0, PageControl::Nothing, PageStore::Record, "open display percent", 0, 5, 5000, 1, 0, 100, 0},
};

// Entry 4 of the first popup, stored as 3, needs a percentage, so choosing it opens the question
// at once. An accepted answer goes straight into the live record rather than waiting for ReadPage,
// and it is clamped first so that the cast to 16 bits cannot wrap. A refused question leaves the
// old percentage, but the hit still counts as handled.
bool Page7Hit(const PageContext& c, SInt16 k) {
    if (k != 1 || Popupcontrolwertholen(c.dialog, SInt16(c.frame + 1)) != kPercentEntry) return false;
    SInt32 percent = Live().Opendisplaypercent;
    if (Getpercent(percent)) Live().Opendisplaypercent = SInt16(std::clamp<SInt32>(percent, -32768, 32767));
    return true;
}

// The columns are page number, item to select after filling, rows, and then the hooks in the order
// of PageTable: before fill, after fill, hit. Hooks left out are null, and callers test for that.
constexpr PageTable kTables[] = {
    {1, 11, kPage1},
    {2, 0, kPage2, Page2Settle, Page2Filled, Page2Hit},
    {7, 3, kPage7, nullptr, nullptr, Page7Hit},
};

// Every page of every group, in group order.
const std::vector<const PageTable*>& TableList() {
    // Built on the first call, which avoids depending on the order in which the source files
    // initialise their statics. The list holds pointers, so the tables of the groups must live as
    // long as the program. FindPageTable searches in this order, and the first table with a page
    // number wins.
    static const std::vector<const PageTable*> list = [] {
        std::vector<const PageTable*> all;
        for (std::span<const PageTable> group : {std::span<const PageTable>(kTables), OpeningPages(), BrowserPages(),
                                                    ImportPages()})
            for (const PageTable& t : group) all.push_back(&t);
        return all;
    }();
    return list;
}

SInt16 Item(const PageContext& c, SInt16 k) { return SInt16(c.frame + k); }

bool HasLimits(const PageRow& row) { return row.minimum <= row.maximum; }

SInt32 SlideshowWord(const Slideshowsettingsrec& show, SInt32 offset) { return Slideshowsettingswert(show, offset); }
void SetSlideshowWord(Slideshowsettingsrec& show, SInt32 offset, SInt32 value) {
    Slideshowsettingswertsetzen(show, offset, value);
}

}  // namespace

const PageTable* FindPageTable(SInt16 page) {
    for (const PageTable* t : TableList())
        if (t->page == page) return t;
    return nullptr;
}

std::span<const PageTable* const> PageTables() { return TableList(); }

// Collects the leading run of digits and minus signs and converts only that: "-5 px" gives -5. A
// text that starts with anything else, a space included, gives 0, which the row's limits may then
// raise.
SInt32 LeadingInteger(const Str255& text) {
    std::string digits;
    for (unsigned char ch : text.view()) {
        if ((ch < '0' || ch > '9') && ch != '-') break;
        digits.push_back(char(ch));
    }
    if (digits.empty()) return 0;
    Str255 s(digits);
    long n = 0;
    StringToNum(s.data, &n);
    return SInt32(n);
}

double KeepInside(double value, double minimum, double maximum) {
    // Rows without limits carry minimum 1 and maximum 0, so this test has to come first. Without
    // it a value of 5 would be cut to 0.
    if (minimum > maximum) return value;
    if (value < minimum) return minimum;
    if (value > maximum) return maximum;
    return value;
}

double ReadReal(const Str255& text) { return Stringinextended(text); }

// All numeric settings travel as a double, which holds every 32-bit integer exactly, so integers
// and four-character codes come through unchanged. An unknown key, or a field kind that is not a
// number, gives 0.
double RowValue(const PageRow& row, const Parameterrec& rec, const Slideshowsettingsrec& show) {
    switch (row.store) {
        case PageStore::Record: {
            const KeyRow* k = FindKeyRow(row.key);
            if (!k) return 0;
            const void* f = FieldAddress(rec, *k);
            switch (k->kind) {
                case Fieldkind::Int32: return *static_cast<const SInt32*>(f);
                case Fieldkind::Flag:
                case Fieldkind::Character: return *static_cast<const UInt8*>(f);
                case Fieldkind::Int16: return *static_cast<const SInt16*>(f);
                case Fieldkind::Double: return *static_cast<const double*>(f);
                case Fieldkind::Fixed: return FixedToDouble(*static_cast<const Fixed*>(f));
                case Fieldkind::Code: return *static_cast<const OSType*>(f);
                default: return 0;
            }
        }
        case PageStore::Slideshow: return SlideshowWord(show, row.offset);
        // Save settings come from the global record whatever records the caller passes;
        // SetRowValue writes them to the same place.
        case PageStore::SaveSettings: return Speicherwort(*G_saveprefsptr, row.offset);
        case PageStore::Unkeyed: return row.field ? rec.*row.field : 0;
        default: return 0;
    }
}

// The counterpart of RowValue. An unknown key, an Unkeyed row without a field and a long string
// row are passed over silently.
void SetRowValue(const PageRow& row, double value, Parameterrec& rec, Slideshowsettingsrec& show) {
    switch (row.store) {
        case PageStore::Record:
            if (const KeyRow* k = FindKeyRow(row.key)) SetFieldNumber(rec, *k, value);
            return;
        case PageStore::Slideshow: SetSlideshowWord(show, row.offset, SInt32(std::lround(value))); return;
        case PageStore::SaveSettings: Speicherwortsetzen(*G_saveprefsptr, row.offset, SInt32(std::lround(value))); return;
        case PageStore::Unkeyed:
            // The clamp is needed because converting a double outside the 32-bit range to an
            // integer is undefined. A fraction is dropped here, whereas the two word stores above
            // round to the nearest integer.
            if (row.field) rec.*row.field = SInt32(std::clamp(value, -2147483648.0, 2147483647.0));
            return;
        default: return;
    }
}

namespace {
// The controls of settings without effect on this system stay inactive,
// whatever the page's own enabling did.
void Inertsperren(const PageTable& table, const PageContext& c) {
    // A single control has last 0, so the larger of item and last makes the loop run once for it.
    // For the radio group 8 to 9 of page 7 it covers both buttons.
    for (const PageRow& row : table.rows)
        if ((row.flags & kRowInert) && row.item > 0)
            for (SInt16 b = row.item; b <= std::max(row.item, row.last); ++b) Controlflagsetzen(c.dialog, Item(c, b), false);
}
}  // namespace

// The order matters: beforeFill may still correct settings, the rows then show them, afterFill may
// enable or draw on top of the filled controls, and the inert controls are switched off last so
// that no hook can leave them active.
void FillPage(const PageTable& table, const PageContext& c) {
    Parameterrec& rec = Live();
    Slideshowsettingsrec& show = *G_slideshowsettingsptr;
    if (table.beforeFill) table.beforeFill(c);
    for (const PageRow& row : table.rows) {
        const double v = RowValue(row, rec, show);
        const SInt16 item = Item(c, row.item);
        switch (row.control) {
            case PageControl::Checkbox:
                // Only the low 16 bits decide: 65536 shows as off, 65537 as on.
                Controlstatusintsetzen(c.dialog, item, SInt16(UInt16(UInt32(SInt32(v)) & 0xFFFF)) != 0 ? 1 : 0);
                break;
            case PageControl::Radio:
                for (SInt16 b = row.item; b <= row.last; ++b)
                    Controlstatussetzen(c.dialog, Item(c, b), SInt32(v) == b - row.item);
                break;
            case PageControl::Popup: Popcontrolwertsetzen(c.dialog, item, SInt16(SInt32(v) + 1)); break;
            case PageControl::Number: Integersetzen(c.dialog, item, SInt32(v)); break;
            // The stored value is divided by the scale for display. The detail window zoom of 200
            // with scale 100 and two decimals appears as 2.00.
            case PageControl::Real: Setzeitemtextausextended(c.dialog, item, v / row.scale, row.decimals, false); break;
            case PageControl::Text:
                if (row.store == PageStore::LongString && row.offset >= 0 && row.offset < kPrefstrCount)
                    ItemTextSetzen(c.dialog, item, G_prefstrptr->str[row.offset]);
                break;
            case PageControl::Code: {
                Str255 code;
                const auto t = UInt32(v);
                // The first character sits in the highest byte of the code, and ReadPage packs it
                // back in the same order.
                const char chars[4] = {char(t >> 24), char(t >> 16), char(t >> 8), char(t)};
                code.assign(std::string_view(chars, 4));
                ItemTextSetzen(c.dialog, item, code);
                break;
            }
            case PageControl::Hidden: HideDialogItem(c.dialog, item); break;
            case PageControl::Nothing: break;
        }
        // Hiding comes after the value was set, so the hidden control still carries the setting
        // and ReadPage reads back what was put in.
        if (row.flags & kRowHide) HideDialogItem(c.dialog, item);
    }
    if (table.focus > 0) Itemtextselektieren(c.dialog, Item(c, table.focus));
    if (table.afterFill) table.afterFill(c);
    Inertsperren(table, c);
}

// Writes the controls into the live settings row by row. The limits are applied before afterRead
// runs, so the hook sees values already in range.
void ReadPage(const PageTable& table, const PageContext& c) {
    Parameterrec& rec = Live();
    Slideshowsettingsrec& show = *G_slideshowsettingsptr;
    for (const PageRow& row : table.rows) {
        const SInt16 item = Item(c, row.item);
        // Starts from the stored value, so a row without a control but with limits has its present
        // setting brought into range.
        double v = RowValue(row, rec, show);
        bool store = true;
        switch (row.control) {
            case PageControl::Checkbox: v = Controlstatusintholen(c.dialog, item); break;
            case PageControl::Radio:
                // Takes the state of the last button as the value: for items 8 and 9, button 8
                // gives 0 and button 9 gives 1. With neither on it stores 0, unlike the general
                // case below.
                if (row.flags & kRowLastState) {
                    v = Controlstatusintholen(c.dialog, Item(c, row.last));
                    break;
                }
                // If no button of the group is on, nothing is stored and the old setting stays. If
                // several were on, the last of them would count.
                store = false;
                for (SInt16 b = row.item; b <= row.last; ++b)
                    if (Controlstatusholen(c.dialog, Item(c, b))) {
                        v = b - row.item;
                        store = true;
                    }
                break;
            case PageControl::Popup: v = Popupcontrolwertholen(c.dialog, item) - 1; break;
            case PageControl::Number: {
                Str255 text;
                Itemtextholen(c.dialog, item, text);
                v = LeadingInteger(text);
                break;
            }
            case PageControl::Real: {
                Str255 text;
                Itemtextholen(c.dialog, item, text);
                // Multiplying a typed fraction can miss the whole number narrowly, as 1.15 times
                // 100 gives slightly less than 115 in binary, so scaled values are rounded. Limits
                // are in stored units: a typed zoom of 0.1 becomes 10 and is then raised to 25.
                v = ReadReal(text) * row.scale;
                if (row.scale != 1) v = std::round(v);
                break;
            }
            case PageControl::Text:
                store = false;
                if (row.store == PageStore::LongString && row.offset >= 0 && row.offset < kPrefstrCount)
                    Itemtextholen(c.dialog, item, G_prefstrptr->str[row.offset]);
                break;
            case PageControl::Code: {
                Str255 text;
                Itemtextholen(c.dialog, item, text);
                UInt32 code = 0;
                // Short texts are padded with spaces to four characters, and anything after the
                // fourth is ignored. "AB" is stored as A, B, space, space.
                for (int i = 0; i < 4; ++i)
                    code = code << 8 | (i < text.length() ? UInt8(text.view()[std::size_t(i)]) : UInt8(' '));
                v = code;
                break;
            }
            case PageControl::Hidden: store = false; break;
            // No control: only a limit has something to do (a colour or a
            // record would not survive being read as a number).
            case PageControl::Nothing: store = HasLimits(row); break;
        }
        if (!store) continue;
        // The value is stored first and limited after being read back, so the limits judge what
        // the field really holds. For the border size, limited to 1 to 99, a typed 150 ends as 99
        // and an empty field, read as 0, ends as 1.
        SetRowValue(row, v, rec, show);
        if (HasLimits(row)) SetRowValue(row, KeepInside(RowValue(row, rec, show), row.minimum, row.maximum), rec, show);
    }
    if (table.afterRead) table.afterRead(c);
}

// Rows are tried before the hook. A click changes the control, while the setting itself is
// normally written later by ReadPage. The inert controls are switched off again after each hook
// call, because the hook may have enabled them.
bool HitPage(const PageTable& table, const PageContext& c, SInt16 pageItem) {
    for (const PageRow& row : table.rows) {
        // A setting without effect here changes with no hit.
        if ((row.flags & kRowInert) && row.item > 0 && pageItem >= row.item && pageItem <= std::max(row.item, row.last))
            return true;
        if (row.control == PageControl::Checkbox && row.item == pageItem && (row.flags & kRowToggles)) {
            // The box is toggled before the hook runs, so the hook can read the new state. Its
            // result is ignored here because the row has already served the hit.
            Checkbox(c.dialog, Item(c, pageItem));
            if (table.hit) table.hit(c, pageItem);
            Inertsperren(table, c);
            return true;
        }
        if (row.control == PageControl::Radio && pageItem >= row.item && pageItem <= row.last) {
            Radiobuttons(c.dialog, Item(c, row.item), Item(c, row.last), Item(c, pageItem));
            if (table.hit) table.hit(c, pageItem);
            Inertsperren(table, c);
            return true;
        }
    }
    // Reached by popups, text fields and checkboxes without kRowToggles, for which the hook alone
    // decides whether the hit was handled.
    const bool bedient = table.hit && table.hit(c, pageItem);
    Inertsperren(table, c);
    return bedient;
}

void ApplyTableDefaults(const PageTable& table, Parameterrec& rec, Slideshowsettingsrec* show) {
    // Only gives SetRowValue something to bind to when no slide-show record was passed; slide-show
    // rows are skipped in that case, so it is never written.
    Slideshowsettingsrec unused;
    for (const PageRow& row : table.rows) {
        if ((row.flags & (kRowNoDefault | kRowComputedDefault)) || row.store == PageStore::None) continue;
        if (row.store == PageStore::Slideshow && !show) continue;
        SetRowValue(row, row.value, rec, show ? *show : unused);
    }
    // Runs after the rows, so worked-out defaults can build on the plain ones or replace them.
    if (table.defaults) table.defaults(rec);
}

// Copies settings back from the snapshot. Rows of the save settings and the long strings are not
// restored here.
void RevertTable(const PageTable& table, const Parameterrec& snapshot, const Slideshowsettingsrec& showSnapshot,
                 Parameterrec& rec, Slideshowsettingsrec& show) {
    for (const PageRow& row : table.rows) {
        if (row.flags & kRowNoRevert) continue;
        if (row.store == PageStore::Record) {
            const KeyRow* k = FindKeyRow(row.key);
            if (!k) continue;
            // Copies the raw bytes of the member rather than going through RowValue, because a
            // field that is not a number would read as 0 there.
            std::memcpy(FieldAddress(rec, *k), FieldAddress(snapshot, *k), k->memberSize);
        } else if (row.store == PageStore::Unkeyed && row.field) {
            rec.*row.field = snapshot.*row.field;
        } else if (row.store == PageStore::Slideshow) {
            SetSlideshowWord(show, row.offset, SlideshowWord(showSnapshot, row.offset));
        }
    }
}

ScreenMap MapScreens(const Rect* screens, SInt32 count, const Rect& area) {
    ScreenMap map;
    // The map holds ten screens, so larger counts are cut. A count of zero returns before
    // screens[0] is touched.
    map.count = std::clamp<SInt32>(count, 0, 10);
    if (map.count == 0) return map;
    Rect u = screens[0];
    for (SInt32 k = 0; k < map.count; ++k) {
        map.global[k] = screens[k];
        UnionRect(&u, &screens[k], &u);
    }
    const double rw = area.right - area.left, rh = area.bottom - area.top;
    const double uw = u.right - u.left, uh = u.bottom - u.top;
    // An empty area or an empty union would lead to a division by zero below, so each screen
    // simply gets the whole area.
    if (rw <= 0 || rh <= 0 || uw <= 0 || uh <= 0) {
        for (SInt32 k = 0; k < map.count; ++k) map.mapped[k] = area;
        return map;
    }
    // The larger ratio is taken so that the whole arrangement fits with its proportions kept. Two
    // 1920 by 1080 screens side by side in an area of 200 by 100 give ratios 19.2 and 10.8;
    // dividing by 19.2 makes the picture 200 by 56, and it is moved down 22 to centre it.
    const double s = std::max(uw / rw, uh / rh);
    Rect p;
    p.left = area.left;
    p.top = area.top;
    p.right = SInt16(area.left + std::lround(uw / s));
    p.bottom = SInt16(area.top + std::lround(uh / s));
    OffsetRect(&p, SInt16((SInt32(rw) - (p.right - p.left)) / 2), SInt16((SInt32(rh) - (p.bottom - p.top)) / 2));
    for (SInt32 k = 0; k < map.count; ++k) {
        Rect r = screens[k];
        MapRect(&r, &u, &p);
        map.mapped[k] = r;
    }
    return map;
}

// The position of a screen in this list is the index that the page 2 settings store. Devices that
// are not active screens are skipped without using up a number, and the walk ends once the
// capacity is reached.
SInt32 ActiveScreens(Rect* screens, SInt32 capacity) {
    SInt32 n = 0;
    for (GDHandle g = GetDeviceList(); g && n < capacity; g = GetNextDevice(g)) {
        if (!TestDeviceAttribute(g, screenDevice) || !TestDeviceAttribute(g, screenActive)) continue;
        screens[n++] = (*g)->gdRect;
    }
    return n;
}

}  // namespace pv::prefs
