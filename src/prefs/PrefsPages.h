// The pages of the preferences dialog as tables. A page is a list of rows:
// the page item, the control kind, where the setting lives, its limits and
// its default. One set of routines fills a page's controls from the settings,
// reads them back, serves their hits, writes the page's defaults and reverts
// the page from a snapshot; a page adds only what departs from these rules
// through its hooks.
//
// Page item k of a page is dialog item frame + k (the frame of the
// preferences dialog has six items). Rows name items from 1 within the page.
#pragma once

#include <span>

#include "platform/MacTypes.h"
#include "platform/ui/Dialogs.h"
#include "prefs/Parameterrec.h"
#include "records/SlideshowSettings.h"

namespace pv::prefs {

// The kinds of page controls.
enum class PageControl : UInt8 {
    Checkbox,  // low 16 bits of the setting shown; read back as 1 or 0
    Radio,     // items item..last; button item + v is on for value v
    Popup,     // entry value + 1
    Number,    // decimal integer; read back up to the first non-digit, then limited
    Real,      // real with `decimals` decimals (value / scale shown, typed × scale stored)
    Text,      // a long preference string or a text field of the record
    Code,      // four characters
    Hidden,    // hidden at every fill; no setting
    Nothing,   // no control: a setting the page defaults, limits and reverts
};

// Where a row's setting lives.
enum class PageStore : UInt8 {
    Record,        // the main preference record, by key
    SaveSettings,  // the save settings record, 32-bit word at `offset`
    Slideshow,     // the slideshow settings record, 32-bit word at `offset`
    LongString,    // long preference string number `offset`
    Unkeyed,       // a 32-bit field of the main record without a key (`field`)
    None,
};

// Row flags.
enum : UInt8 {
    kRowNoDefault = 1,    // the page's defaults leave the setting alone
    kRowNoRevert = 2,     // Revert leaves the setting alone
    kRowToggles = 4,      // a hit toggles the checkbox (radio groups always switch)
    kRowLastState = 8,    // a two-button radio group read back as the state of its last button
    kRowHide = 16,        // the control is hidden at every fill (the setting still defaults and reverts)
    kRowComputedDefault = 32,  // the page's defaults work the value out themselves (prefs/PageDefaults.cpp)
    kRowInert = 64,  // shown inactive at every fill: the setting has no effect on this system (its help tag says
                     // why); it is stored, defaulted and reverted as ever, so settings files keep it
};

struct PageRow {
    SInt16 item;  // page item (0: no control)
    SInt16 last;  // last item of a radio group
    PageControl control;
    PageStore store;
    const char* key;   // the preference key of a Record setting
    SInt32 offset;     // byte offset (SaveSettings, Slideshow) or string number
    double minimum;    // limits applied after reading back (minimum > maximum: none)
    double maximum;
    double scale;      // Real: the field shows setting / scale
    SInt16 decimals;   // Real
    double value;      // the default
    UInt8 flags;
    SInt32 Parameterrec::*field = nullptr;  // the field of an Unkeyed setting
};

// What a page needs besides its rows.
struct PageContext {
    DialogRef dialog = nullptr;
    SInt16 frame = 6;     // items before the page's items
    bool append = false;  // the fill appended the items (draw procedures installed)
};

struct PageTable {
    SInt16 page;
    SInt16 focus;  // page item whose text is selected after filling; 0 none
    std::span<const PageRow> rows;
    // Before the rows are filled (a page that brings settings into range).
    void (*beforeFill)(const PageContext&) = nullptr;
    // After the rows are filled (enabling, drawings).
    void (*afterFill)(const PageContext&) = nullptr;
    // A hit the rows do not serve; true when handled.
    bool (*hit)(const PageContext&, SInt16 pageItem) = nullptr;
    // After the rows are read back.
    void (*afterRead)(const PageContext&) = nullptr;
    // After the rows' defaults: defaults that are worked out (fonts, texts of
    // the record, arrays), into the record given.
    void (*defaults)(Parameterrec&) = nullptr;
};

// The table of a page; nil for a page that has none yet.
const PageTable* FindPageTable(SInt16 page);
// Every page with a table.
std::span<const PageTable* const> PageTables();

// The four page operations of the tables, on the live settings.
void FillPage(const PageTable& table, const PageContext& context);
void ReadPage(const PageTable& table, const PageContext& context);
// True when the hit was served by a row or the page's hook.
bool HitPage(const PageTable& table, const PageContext& context, SInt16 pageItem);
// The defaults of the table's rows into the records (slideshow rows only
// with a slideshow record).
void ApplyTableDefaults(const PageTable& table, Parameterrec& rec, Slideshowsettingsrec* show);
// The rows that Revert restores, from the snapshot into the records.
void RevertTable(const PageTable& table, const Parameterrec& snapshot, const Slideshowsettingsrec& showSnapshot,
                 Parameterrec& rec, Slideshowsettingsrec& show);

// A row's setting as a number (texts: 0), and the same written back (a
// Record setting is cut to its field's width).
double RowValue(const PageRow& row, const Parameterrec& rec, const Slideshowsettingsrec& show);
void SetRowValue(const PageRow& row, double value, Parameterrec& rec, Slideshowsettingsrec& show);

// The conventions of the number controls: the integer at the start of a
// text ("12ab" gives 12, "" gives 0), a value kept inside limits, and a real
// typed with a point or a comma.
SInt32 LeadingInteger(const Str255& text);
double KeepInside(double value, double minimum, double maximum);
double ReadReal(const Str255& text);

// The screens pictured by page 2: the active screens in device order, each
// mapped into the picture rectangle.
struct ScreenMap {
    SInt32 count = 0;
    Rect global[10] = {};
    Rect mapped[10] = {};
};
// Maps the screens' rectangles into `area`, centred and scaled as a whole.
ScreenMap MapScreens(const Rect* screens, SInt32 count, const Rect& area);
// The active screens of the device list (at most ten).
SInt32 ActiveScreens(Rect* screens, SInt32 capacity);

namespace browserpages {
// The font a font popup shows for a font number: the font itself when it is
// installed, else the popup's first font.
SInt16 ShownFont(SInt16 font);
}  // namespace browserpages

}  // namespace pv::prefs
