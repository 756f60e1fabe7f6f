// The batch, browser, slide-show, metadata and acquisition pages of the preferences dialog.
#include <algorithm>
#include <iterator>

#include "bridges/PrvControls.h"
#include "foundation/Alerts.h"
#include "foundation/Aliases.h"
#include "foundation/CompanionChecks.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/InternalFonts.h"
#include "foundation/Messages.h"
#include "foundation/StandardFileDialogs.h"
#include "foundation/UpperCalls.h"
#include "foundation/UpperServices.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextUtils.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Menus.h"
#include "platform/ui/SysBeep.h"
#include "prefs/FolderChoosers.h"
#include "prefs/FolderRecord.h"
#include "prefs/PageDrawing.h"
#include "prefs/PreferencesDialog.h"
#include "prefs/PrefsButtonDialogs.h"
#include "prefs/PrefsPageGroups.h"
#include "prefs/PrefsScrolledRows.h"
#include "prefs/SettingsRecords.h"
#include "records/BrowserRecords.h"
#include "records/SlideshowSettings.h"

namespace pv::prefs::browserpages {

using namespace rows;

// Messages of these pages ('STR#' 31500).
constexpr SInt16 kPageMessages = 31500;
// Index within the kPageMessages list of the text that Page57Hit shows when an icon cannot be
// added to the tool bar.
constexpr SInt16 kToolbarFull = 1;

// ---- Row shorthands of these pages.

// A long preference string in a text field; its default belongs to the
// page's string defaults, and Revert leaves it.
constexpr PageRow Text(SInt16 item, SInt32 slot) {
    // A LongString row is found by its slot number, so the key stays null. The slot travels in the
    // same field that carries the byte offset in the slideshow rows.
    return PageRow{item, 0, PageControl::Text, PageStore::LongString, nullptr, slot, kNoMin, kNoMax, 1, 0, 0,
                   kRowNoDefault | kRowNoRevert};
}
// The buttons item to last form one group and must be numbered without gaps, since just the two
// ends are given: Radio(2, 4, ...) covers items 2, 3 and 4.
constexpr PageRow Radio(SInt16 item, SInt16 last, const char* key, double def, UInt8 flags = 0) {
    return PageRow{item, last, PageControl::Radio, PageStore::Record, key, 0, kNoMin, kNoMax, 1, 0, def, flags};
}
// A setting without a control of its own in the rows: the page's hooks show
// it (or nothing does), the rows give its default and Revert.
constexpr PageRow Keep(const char* key, double def, UInt8 flags = 0, double lo = kNoMin, double hi = kNoMax) {
    // Item 0 means that no dialog item belongs to the row. The popup helpers below also build such
    // a row on the fly, just to reach a record field by its key.
    return PageRow{0, 0, PageControl::Nothing, PageStore::Record, key, 0, lo, hi, 1, 0, def, flags};
}
// Words of the slideshow settings record.
constexpr PageRow ShowCheck(SInt16 item, SInt32 offset, double def) {
    // These rows have no key: the offset tells where the word lies in the slideshow settings
    // record, so it must follow that record's layout.
    return PageRow{item, 0, PageControl::Checkbox, PageStore::Slideshow, nullptr, offset, kNoMin, kNoMax, 1, 0, def,
                   kRowToggles};
}
// lo and hi are the limits of the typed number, in the same unit as the stored word, since the
// scale stays 1.
constexpr PageRow ShowNumber(SInt16 item, SInt32 offset, double lo, double hi, double def) {
    return PageRow{item, 0, PageControl::Number, PageStore::Slideshow, nullptr, offset, lo, hi, 1, 0, def, 0};
}
// As with Radio, item and last are the ends of one group. The transition kind of page 35 does not
// use this row; its hooks store the item number 1 to 4 itself.
constexpr PageRow ShowRadio(SInt16 item, SInt16 last, SInt32 offset, double def) {
    return PageRow{item, last, PageControl::Radio, PageStore::Slideshow, nullptr, offset, kNoMin, kNoMax, 1, 0, def, 0};
}
// For a word that the page's hooks show by themselves. The limits still belong to the row, so a
// write through it carries them along.
constexpr PageRow ShowKeep(SInt32 offset, double lo, double hi, double def) {
    return PageRow{0, 0, PageControl::Nothing, PageStore::Slideshow, nullptr, offset, lo, hi, 1, 0, def, 0};
}

// ---- Helpers shared by the pages.

SInt16 Item(const PageContext& c, SInt16 k) { return SInt16(c.frame + k); }
// Reads the control in the dialog and not the record, so the enabling functions follow a click
// before anything is stored. k counts within the page: with a frame of 40, k = 3 is dialog item
// 43.
bool On(const PageContext& c, SInt16 k) { return Controlstatusholen(c.dialog, Item(c, k)); }
// Sets the flag only when it differs from the present one. The enabling functions can therefore
// run after any hit without touching controls that are already right.
void Enable(const PageContext& c, SInt16 k, bool active) {
    if (Controlflagholen(c.dialog, Item(c, k)) != active) Controlflagsetzen(c.dialog, Item(c, k), active);
}

// Popups whose setting holds the number of the chosen entry (1 for the
// first), filled and read by the page's hooks; the rows keep their defaults.
struct EntryPopup {
    // The number of the page as used in kTables, compared with the page that the hook passes in.
    SInt16 page;
    // Counted within the page, like k in the helpers above; the page's frame is added when the
    // control is used.
    SInt16 item;
    const char* key;
};
// A page may appear more than once, as page 55 does with items 16 and 21. An entry here also needs
// a Keep row with the same key in the page's table, which holds its default.
constexpr EntryPopup kEntryPopups[] = {
    {27, 5, "browser thumb sort kind"}, {55, 16, "browser shortcut mode"}, {55, 21, "browser return enter"},
    {62, 4, "browser keyword label"},   {65, 11, "browser maximum previews"},
};
// Sets each popup of the page from the live record. The Keep row made here serves as a field
// descriptor, and its 0 is not the default of the setting; that one stands in the page's table.
void FillEntryPopups(const PageContext& c, SInt16 page) {
    Slideshowsettingsrec& show = *G_slideshowsettingsptr;
    for (const EntryPopup& e : kEntryPopups)
        if (e.page == page)
            Popcontrolwertsetzen(c.dialog, Item(c, e.item), SInt16(RowValue(Keep(e.key, 0), Live(), show)));
}
// The counterpart of FillEntryPopups. Until a page's read hook calls it, a new choice exists in
// the control alone, which is why the hit hooks have nothing to store for these popups.
void ReadEntryPopups(const PageContext& c, SInt16 page) {
    Slideshowsettingsrec& show = *G_slideshowsettingsptr;
    for (const EntryPopup& e : kEntryPopups)
        if (e.page == page) SetRowValue(Keep(e.key, 0), Popupcontrolwertholen(c.dialog, Item(c, e.item)), Live(), show);
}

// Redraws a user item now (a path after a choice).
void Redraw(const PageContext& c, SInt16 k) {
    // Without a dialog there is no port to draw into, so the call does nothing.
    if (!c.dialog) return;
    Rect r = Itemrechteck(c.dialog, Item(c, k));
    GrafPtr saved = nullptr;
    // The item's procedure draws into the current port. The dialog's port is set for the call, and
    // the caller's port is put back at the end.
    GetPort(&saved);
    SetPortDialogPort(c.dialog);
    DialogItemType kind = 0;
    Handle h = nullptr;
    GetDialogItem(c.dialog, Item(c, k), &kind, &h, &r);
    // For a user item the handle from GetDialogItem is its drawing procedure. The mask removes the
    // disabled bit 0x80 from the kind, so a disabled user item (0x80) counts as userItem (0) too.
    // Other kinds keep controls or text in the handle and must not be called.
    if (h && (kind & 0x7F) == userItem) reinterpret_cast<UserItemUPP>(h)(c.dialog, Item(c, k));
    SetPort(saved);
}

// Replaces an alias by one to a chosen file; the old one goes only when the
// new one was made.
void ReplaceAlias(AliasHandle& alias, const FSSpec& file) {
    AliasHandle made = nullptr;
    // Leaves alias untouched when no new one could be made, so the setting keeps pointing to the
    // former file.
    if (Newaliasfuerfile(file, made) != noErr || !made) return;
    // alias is a reference to the slot in the folder record. The old handle is disposed of before
    // the slot is overwritten, because afterwards nothing would refer to it any more.
    if (alias) DisposeHandle(alias);
    alias = made;
}

// Lets the user choose an application into an alias; false on cancel.
bool ChooseApplication(AliasHandle& alias) {
    StandardFileReply reply;
    // The call's result and the reply's sfGood must both be true before sfFile is used.
    if (!Applikationauswaehlen(reply, FourCC("APPL")) || !reply.sfGood) return false;
    ReplaceAlias(alias, reply.sfFile);
    // True says that a file was chosen. ReplaceAlias may still have kept the old alias if it could
    // not make a new one.
    return true;
}

// Lets the user choose a file of the given types (none: any file).
bool ChooseFile(AliasHandle& alias, const OSType* types, SInt16 count) {
    // The result means the same as in ChooseApplication: false leaves the alias alone, true lets
    // the caller redraw the path.
    FSSpec spec{};
    if (!Pv_standardgetfiledialog(types, count, spec)) return false;
    ReplaceAlias(alias, spec);
    return true;
}

// Brings the open browsers in line with changed settings: for each one first the cell values, then
// the layout.
void RecomputeBrowsers() {
    // Both services are function pointers that may be null; a null one is skipped and the other
    // still runs.
    auto cells = pv::services::Documents().Thumbwertesetzen;
    auto layout = pv::services::Documents().Browserneuberechnung;
    // The walk begins at the successor of G_anfbrowserptr: that first record is just the head of
    // the list and is not recomputed. An absent head gives an empty walk.
    for (Browserrec* b = G_anfbrowserptr ? G_anfbrowserptr->Naechstes : nullptr; b; b = b->Naechstes) {
        if (cells) cells(b);
        if (layout) layout(b);
    }
}

// ---- Page 25: batch options.
constexpr SInt16 kConvertedNameString = 916;

// Item 17, the name for converted files, has no row. The hooks below move it between the field and
// the record and set its default.
constexpr PageRow kPage25[] = {
    Check(1, "batch include subfolders", 1),
    Check(2, "batch change extension", 1),
    Check(3, "batch change to dos names", 0),
    Check(4, "batch overwrite", 0),
    Check(5, "open show invisible", 0),
    Check(6, "batch allow conversion to source folder", 0),
    Check(7, "batch watch delete", 1),
    Check(8, "batch remove action after end", 0),
    Check(9, "batch keep old date", 0),
    Check(10, "batch pcd subfolder", 0, kRowToggles | kRowNoDefault | kRowNoRevert),
    Check(11, "batch delete files", 0),
    Check(12, "open psd separate layers", 0),
    Check(14, "open psd layers with background", 0),
    Check(15, "batch name files with layer names", 0),
    Check(18, "batch show warning before delete", 1),
    Check(19, "batch convert flat", 0),
    Check(20, "batch convert raw to tif with white correction", 0),
    Check(21, "batch combine pdf delete original", 0),
};

// Item 14 (layers with background) depends on item 12 (separate layers), item 18 (warning before
// deletion) on item 11 (delete files).
void Page25Enabling(const PageContext& c) {
    Enable(c, 14, On(c, 12));
    Enable(c, 18, On(c, 11));
}
// The rows have no part in item 17, so its text is set here, before it is selected for typing.
void Page25Filled(const PageContext& c) {
    ItemTextSetzen(c.dialog, Item(c, 17), Live().Batchconvertedfilesname);
    Itemtextselektieren(c.dialog, Item(c, 17));
    Page25Enabling(c);
}
bool Page25Hit(const PageContext& c, SInt16) {
    // Every hit on the page, whatever the item, brings the enabling up to date.
    Page25Enabling(c);
    return true;
}
void Page25Read(const PageContext& c) { Itemtextholen(c.dialog, Item(c, 17), Live().Batchconvertedfilesname); }
// Fills the record that is passed in, which need not be the live one, so nothing in the dialog is
// touched here.
void Page25Defaults(Parameterrec& rec) { Stringholen(kConvertedNameString, rec.Batchconvertedfilesname); }

// ---- Page 26: numbering and fixed names.
constexpr PageRow kPage26[] = {
    Check(1, "batch check index", 0),
    Number(3, "batch index digits", kNoMin, kNoMax, 5),
    Check(4, "batch auto rename", 0),
    Text(5, 20),
    Check(6, "batch sort by index", 0),
    Check(7, "batch change start index", 0, kRowToggles | kRowNoRevert),
    Number(8, "batch start index", kNoMin, kNoMax, 1),
    Number(9, "batch index step", kNoMin, kNoMax, 1, kRowNoRevert),
};

// ---- Page 27: sorting and folder reading.
constexpr SInt16 kMinFontSize = 9;
// Limits of the thumbnail font size, used both by the number row of item 3 and by Page27Settle.
constexpr SInt16 kMaxFontSize = 36;
// Menu ID of the temporary menu in ShownFont. That menu is never inserted into the menu bar.
constexpr SInt16 kScratchFontMenu = 31509;

// The font popup (item 1), the size popup (item 4) and the sort popup (item 5) belong to the
// hooks. Font and sort kind have Keep rows, while the size is stored through the field of item 3.
constexpr PageRow kPage27[] = {
    Keep("browser thumb font", 0),
    Number(3, "browser thumb font size", kMinFontSize, kMaxFontSize, 9),
    Keep("browser thumb sort kind", 1),
    Check(6, "browser sort folders separate", 0),
    Check(7, "browser sort top down", 0),
    Check(8, "browser do auto refresh", 0),
    Number(9, "browser auto refresh delay", kNoMin, kNoMax, 60),
    Check(11, "browser auto resort", 0),
    Number(12, "browser auto resort delay", kNoMin, kNoMax, 60),
    Check(14, "browser correct bad dates", 1),
    Number(15, "browser correct before year", kNoMin, kNoMax, 1981),
    Check(16, "browser ignore alias in folder list", 1),
    Check(17, "browser ignore packages", 1, kRowToggles | kRowInert),
    Check(18, "browser logging", 0),
    Check(19, "browser use extended log", 0),
    Number(26, "browser sort position", kNoMin, kNoMax, 5),
    Check(27, "browser keep filedate after metadata change", 1),
};

void Page27Settle(const PageContext&) {
    // A stored size outside the limits takes the nearest one: 4 becomes 9, 72 becomes 36, and 12
    // stays.
    Live().Browserthumbfontsize = std::clamp<SInt32>(Live().Browserthumbfontsize, kMinFontSize, kMaxFontSize);
}
// Item 4 is a popup that accompanies the size field 3, so it is set after that field has its
// number. Item 19 (extended log) depends on item 18 (logging).
void Page27Filled(const PageContext& c) {
    Popupschriftsetzen(c.dialog, SInt16(Live().Browserthumbfont), Item(c, 1));
    Groessemenuesetzen(c.dialog, Item(c, 4), Item(c, 3));
    FillEntryPopups(c, 27);
    Enable(c, 19, On(c, 18));
    Itemtextselektieren(c.dialog, Item(c, 3));
}
bool Page27Hit(const PageContext& c, SInt16 k) {
    switch (k) {
        // A typed size makes the popup beside the field follow.
        case 3: Groessemenuesetzen(c.dialog, Item(c, 4), Item(c, 3)); return true;
        case 4:
            // A choice in the popup goes to the size field first; then the popup is set from the
            // field in the same way as after typing, so the two agree.
            Popupmenuewertsetzen(c.dialog, Item(c, 4), Item(c, 3));
            Groessemenuesetzen(c.dialog, Item(c, 4), Item(c, 3));
            return true;
        default: Enable(c, 19, On(c, 18)); return true;
    }
}
// The font popup is read as a font number, not as an entry number, and therefore is not among
// kEntryPopups.
void Page27Read(const PageContext& c) {
    Live().Browserthumbfont = Popupzeichensatzholen(c.dialog, Item(c, 1));
    ReadEntryPopups(c, 27);
}
// The font a font popup shows for a font number: the font itself when it is
// installed, else the popup's first font.
SInt16 ShownFont(SInt16 font) {
    // The popup lists the names of the installed families (but those that
    // begin with '.' or '%'): a font with such a name is its own item and
    // shows the family of its name, found without building the list.
    Str255 own;
    // A font number without an installed font gives an empty name, which leads to the menu search
    // below.
    GetFontName(font, own);
    if (!own.empty() && own.view()[0] != '.' && own.view()[0] != '%') {
        SInt16 shown = font;
        // Going from number to name and back gives the number the popup would give for that name.
        // If several numbers share a name, this may differ from the one passed in.
        GetFNum(own.data, &shown);
        return shown;
    }
    // The slow way, for a font with no name or a hidden one: a menu with the installed fonts is
    // built just to find the entry that stands for this number.
    MenuRef menu = NewMenu(kScratchFontMenu, Str255().data);
    // Without the menu nothing can be looked up, and the number is returned as it came.
    if (!menu) return font;
    AppendResMenu(menu, FourCC("FONT"));
    Str255 name;
    const SInt16 entry = Fontmenuindexholen(font, menu);
    // Menu entries count from 1. An index outside the menu leaves the name empty, and the font is
    // then returned unchanged.
    if (entry >= 1 && entry <= CountMenuItems(menu)) GetMenuItemText(menu, MenuItemIndex(entry), name.data);
    // The name has been copied out by now, so the menu can go before the name is used.
    DisposeMenu(menu);
    SInt16 shown = font;
    if (!name.empty()) GetFNum(name.data, &shown);
    return shown;
}
// The default is stored as the font the popup will show. Page27Read takes the popup's font, so an
// unresolved number could change just by opening and closing the page.
void Page27Defaults(Parameterrec& rec) { rec.Browserthumbfont = ShownFont(InternalFontNumber(0)); }

// ---- Page 34: opening and dragging.
constexpr PageRow kPage34[] = {
    Check(2, "browser redirect double click", 0),
    Check(3, "browser path in window", 1),
    Check(4, "browser open new in same browser", 0),
    Radio(6, 7, "browser do drag and drop", 0),
    Check(8, "browser drag image content", 0),
    Check(9, "browser keep selection after drop", 0),
    Check(10, "edit limit drag to finder", 0),
    Text(12, 27),
    Text(14, 62),
    Check(15, "browser use threads", 0),
};
// Item 1 is the button for the application. The hit counts as handled after a cancel too, and then
// the old alias stays.
bool Page34Hit(const PageContext&, SInt16 k) {
    if (k != 1) return false;
    ChooseApplication(G_folderptr->Browseropenwithalias);
    return true;
}

// ---- Page 43: the browser at launch and the photo library.
constexpr PageRow kPage43[] = {
    Radio(1, 3, "browser reopen kind", 0),
    Check(7, "browser remember folder position", 1),
    Check(8, "browser user alternative iphoto lib", 0),
};
// append is true when the page's items are first added to the dialog and false on a refill. The
// drawing procedures stay installed, so setting them once is enough.
void Page43Filled(const PageContext& c) {
    if (!c.append) return;
    Useritemsetzen(c.dialog, Item(c, 5), Browserselecteduseritem);
    Useritemsetzen(c.dialog, Item(c, 9), Photolibraryuseritem);
}
bool Page43Hit(const PageContext& c, SInt16 k) {
    if (k == 6) {
        // Item 6 is the button for the path drawn in item 5.
        Pfadaliasholen(G_folderptr->Browserselected);
        Redraw(c, 5);  // also after a cancel
        return true;
    }
    if (k == 10) {
        // A null type list with count -1 offers files of any type. The path in item 9 changes only
        // with a choice, so a cancel needs no redraw.
        if (ChooseFile(G_folderptr->Iphotolib, nullptr, -1)) Redraw(c, 9);
        return true;
    }
    return false;
}

// ---- Page 55: sorting helpers, rotation and keys.
constexpr PageRow kPage55[] = {
    Number(3, "browser digits sortfolder", 3, 10, 4),
    Number(5, "browser sort min count", 1, 10, 2),
    Check(7, "browser lossless rotation", 1),
    Check(8, "browser rotate keep exif", 0),
    Check(9, "browser keep filedate", 1),
    Check(10, "save no lossless warning", 0),
    Check(12, "browser tag support", 1),
    Check(13, "browser tab toggles lists", 1),
    Check(14, "browser cursor does loop", 1),
    Hidden(15),
    Keep("browser shortcut mode", 1),
    Number(18, "browser sort compare length", kNoMin, kNoMax, 20),
    Check(19, "browser store label in xmp", 1),
    Check(20, "iptc add to nef", 0),
    Keep("browser return enter", 1),
    Number(23, "browser sort folder offset", kNoMin, kNoMax, 0),
    Number(25, "browser sort folder step", kNoMin, kNoMax, 1),
};
// The EXIF, file date and warning options (8, 9 and 10) matter for lossless rotation alone and
// follow item 7.
void Page55Enabling(const PageContext& c) {
    const bool lossless = On(c, 7);
    for (SInt16 k : {8, 9, 10}) Enable(c, k, lossless);
}
void Page55Filled(const PageContext& c) {
    FillEntryPopups(c, 55);
    Page55Enabling(c);
}
bool Page55Hit(const PageContext& c, SInt16 k) {
    // The two popups have no dependent controls, and Page55Read takes their values later.
    if (k == 16 || k == 21) return true;
    Page55Enabling(c);
    return true;
}
void Page55Read(const PageContext& c) { ReadEntryPopups(c, 55); }

// ---- Page 39: file details and hidden files.
constexpr PageRow kPage39[] = {
    Check(1, "browser show filenames", 1),
    Check(2, "browser show files in directory", 0),
    Check(3, "browser show filesize", 1),
    Check(4, "browser show filesize with forks", 0),
    Check(5, "browser show date", 1),
    Check(6, "browser show mod date", 0),
    Check(7, "browser with date time", 0),
    Check(8, "browser display rating", 1),
    Check(9, "browser exif details", 0),
    Check(10, "browser exif 35mm", 0),
    Check(11, "browser show tiff details", 0),
    Check(12, "browser show hidden files", 0),
    Check(13, "browser frame preview", 1),
    Check(14, "browser display help tags for long names", 0),
    // Its default belongs to page 65.
    Check(15, "browser use shadow", 1, kRowToggles | kRowNoDefault),
    Check(16, "browser quicktime multiframe preview", 0),
    Check(17, "browser show google earth", 1),
    Check(18, "browser file with percent is invisible", 0),
    Check(19, "browser file with tilde is invisible", 1),
    Check(20, "browser show label as little bar", 0),
};
// Serves both as the fill hook in kTables and after each hit. The time option (7) needs one of the
// two dates, creation (5) or modification (6); the others hang on a single checkbox: 2 on 1, 4 on
// 3, 10 on 9.
void Page39Enabling(const PageContext& c) {
    Enable(c, 2, On(c, 1));
    Enable(c, 4, On(c, 3));
    Enable(c, 7, On(c, 5) || On(c, 6));
    Enable(c, 10, On(c, 9));
}
bool Page39Hit(const PageContext& c, SInt16) {
    Page39Enabling(c);
    return true;
}

// ---- Page 59: previews.
constexpr PageRow kPage59[] = {
    Check(1, "browser thumb auto preview", 1),
    // Previews into the cache only: idle work writes nothing into the
    // users' files unless they ask for it.
    Radio(2, 4, "browser add preview kind", 2),
    Number(6, "browser preview limit", 1, 512, 30),
    Check(8, "browser preview not for exif", 0),
    Check(9, "browser create on memory card", 1),
    Check(10, "browser thumb enlarge", 0),
    Check(11, "browser cache", 1, kRowToggles | kRowNoRevert | kRowInert),
    Text(13, 59),
    Check(14, "browser temp preview for ppi", 0),
    Number(15, "browser temp preview ppi val", kNoMin, kNoMax, 72),
    Check(16, "browser add exif preview for jpeg", 0),
    Check(17, "browser no size limit for movie preview", 1),
    Check(18, "browser create thm for raw", 0),
    Check(19, "browser quick preview check", 1),
    Number(22, "browser movie frame offset", kNoMin, kNoMax, 0, kRowNoDefault | kRowNoRevert),
    Check(23, "browser create preview for alias", 0),
};
// Automatic previews (item 1) govern the three radio buttons 2 to 4 and the options 8, 9 and 16.
// The other items of the page stay usable without them.
void Page59Enabling(const PageContext& c) {
    const bool previews = On(c, 1);
    for (SInt16 k : {2, 3, 4, 8, 9, 16}) Enable(c, k, previews);
}
bool Page59Hit(const PageContext& c, SInt16 k) {
    // No other item has dependents here, so the rest of the hits need no update.
    if (k == 1) Page59Enabling(c);
    return true;
}

// ---- Page 65: window elements and colours.
constexpr RGBColor Grey8(UInt8 v) { return RGBColor{UInt16(v * 257), UInt16(v * 257), UInt16(v * 257)}; }

// The popups 5 and 11 have Keep rows, since the hooks show and read them. Item 4, the button for
// the choice of information, has no setting of its own in the rows.
constexpr PageRow kPage65[] = {
    Check(1, "browser show footer", 1),
    Check(2, "browser show preview text", 1),
    Keep("browser use custom color", 0),
    Check(6, "browser redirect open button", 0),
    Check(7, "browser show tools", 1),
    Check(8, "browser overlap", 1),
    Check(9, "browser visible dividers", 1),
    Check(10, "browser show folders on desktop", 0),
    Keep("browser maximum previews", 2),
    Check(12, "browser display label in preview", 1),
    Check(13, "browser preview with alpha", 1),
    Check(14, "browser show iphoto", 1, kRowToggles | kRowInert),
    Radio(15, 17, "browser preview info data kind", 0),
    // Edited by the browser colours dialog; their defaults are this page's.
    Keep("browser text color", 0xF0F0F0),
    Keep("browser background color", 0x0F0F0F),
    Keep("browser use other background", 0x505050),
    // Shown on page 39, which reverts it.
    Keep("browser use shadow", 1, kRowNoRevert),
};
// The radio buttons 15 to 17 need the preview text (item 2). Button 4 needs the text and the
// middle choice, item 16, so with item 2 off it is disabled whatever the radio buttons show.
void Page65Enabling(const PageContext& c) {
    const bool text = On(c, 2);
    for (SInt16 k : {15, 16, 17}) Enable(c, k, text);
    Enable(c, 4, text && On(c, 16));
}
void Page65Filled(const PageContext& c) {
    // The popup counts from 1 and the setting from 0: entry 1 stands for 0 (standard colours),
    // entry 2 for 1 (own colours).
    Popcontrolwertsetzen(c.dialog, Item(c, 5), Live().Browserusecustomcolor != 0 ? 2 : 1);
    FillEntryPopups(c, 65);
    Page65Enabling(c);
    // A refill after the page's defaults: the open browsers take the layout.
    if (!c.append) RecomputeBrowsers();
}
bool Page65Hit(const PageContext& c, SInt16 k) {
    switch (k) {
        case 4:
            // This edits the live record directly and does not wait for the page to be read.
            pv::services::Selecttheinformation(Live().Browsermetadatarec);
            return true;
        case 5: {
            // Unlike popup 11, this one is stored at once, because the browsers are invalidated
            // straight away and the colours dialog opens for own colours. Choosing entry 2 again
            // opens that dialog again.
            const bool own = Popupcontrolwertholen(c.dialog, Item(c, 5)) != 1;
            Live().Browserusecustomcolor = own ? 1 : 0;
            InvalBrowsers();
            if (own) Browserfarbendialog();
            return true;
        }
        // The preview limit stays in the popup until Page65Read.
        case 11: return true;
        default: Page65Enabling(c); return true;
    }
}
void Page65Read(const PageContext& c) { ReadEntryPopups(c, 65); }
// The record holds the colours as RGBColor with 16 bits per part, and these calls set them to the
// values the rows list in packed form. Grey8(240) gives 240 * 257 = 61680 = 0xF0F0, the same grey
// as 0xF0F0F0; 15 is 0x0F and 80 is 0x50.
void Page65Defaults(Parameterrec& rec) {
    rec.Browsertextcolor = Grey8(240);
    rec.Browserbackgroundcolor = Grey8(15);
    rec.Browseruseotherbackground = Grey8(80);
}

// ---- Page 62: keyword lists.
constexpr SInt16 kLabelEntries = 7;
// The label popup (item 4) goes through kEntryPopups and has just its default here.
constexpr PageRow kPage62[] = {
    Check(1, "browser keyword double click", 0),
    Check(2, "browser keyword set group", 0),
    Check(3, "browser keyword change label", 0),
    Keep("browser keyword label", 1),
    Check(5, "browser keyword drag set group", 1),
};
// Gives the label popup the names the user has set for the Finder labels. This changes the
// entries' texts, not their order, so a stored entry number keeps its meaning.
void Page62Settle(const PageContext& c) {
    // Entry i names Finder label 8 - i: the first entry label 7, the last label 1.
    MenuRef menu = Popupmenuhandleholen(c.dialog, Item(c, 4));
    if (!menu) return;
    // The loop also ends at the menu's own length, so a shorter menu is not written past its last
    // entry.
    for (SInt16 i = 1; i <= kLabelEntries && i <= CountMenuItems(menu); ++i) {
        RGBColor colour{};
        Str255 name;
        // An entry whose name cannot be read, or is empty, keeps the text it has in the menu.
        if (PrvGetLabelColor(SInt16(8 - i), &colour, name) == noErr && !name.empty())
            SetMenuItemText(menu, MenuItemIndex(i), name.data);
    }
}
void Page62Filled(const PageContext& c) { FillEntryPopups(c, 62); }
// Claims the popup alone. Its value is picked up in Page62Read.
bool Page62Hit(const PageContext&, SInt16 k) { return k == 4; }
void Page62Read(const PageContext& c) { ReadEntryPopups(c, 62); }

// ---- Page 57: the tool bar.
constexpr PageRow kPage57[] = {
    Keep("browser icon list", 0, kRowNoRevert),
    Keep("browser icon count", 8, kRowNoRevert),
    Keep("browser show conversion", 1, kRowNoRevert),
    Radio(8, 10, "browser toolicon display kind", 0),
};
// Must agree with the default of the "browser icon count" row above. Page57Defaults uses it for
// the list as well as for the count.
constexpr SInt32 kDefaultToolbarIcons = 8;

// The working copy of the open dialog; outside it (a page filled on its
// own) a copy of the record's tool bar.
ToolbarCopy g_detachedToolbar;
// Returns a reference, so changes by the hooks land in whichever copy is in use. The open dialog's
// copy comes first.
ToolbarCopy& Working() {
    if (ToolbarCopy* open = ToolbarWorkingCopy()) return *open;
    return g_detachedToolbar;
}

void Page57Filled(const PageContext& c) {
    // The detached copy is loaded on the first fill only. A refill must not load it again, or it
    // would drop what Page57Defaults has just put there.
    if (!ToolbarWorkingCopy() && c.append) g_detachedToolbar = ToolbarFromRecord(Live());
    ToolbarCopy& copy = Working();
    // Item 7 comes from the working copy and not from the record, because the tool bar is edited
    // in that copy.
    Controlstatussetzen(c.dialog, Item(c, 7), copy.conversion != 0);
    // A refill (Defaults, Revert) makes the lists again from the copy.
    Iconlisteanlegen(c.dialog, Itemrechteck(c.dialog, Item(c, 3)), copy);
    // The second list, in item 4, offers the icons that can be added to the bar in item 3.
    Iconauswahlanlegen(c.dialog, Itemrechteck(c.dialog, Item(c, 4)), copy);
    // New items get their drawing procedure and are drawn with the dialog. On a refill they are
    // already on the screen and must be redrawn now to show the new lists.
    if (c.append) {
        Useritemsetzen(c.dialog, Item(c, 3), Toolbarlistuseritem);
        Useritemsetzen(c.dialog, Item(c, 4), Toolbarlistuseritem);
    } else {
        Redraw(c, 3);
        Redraw(c, 4);
    }
    // The lists have just been made anew, so the buttons for adding (5) and removing (6) start
    // disabled.
    Enable(c, 5, false);
    Enable(c, 6, false);
}
bool Page57Hit(const PageContext& c, SInt16 k) {
    switch (k) {
        case 5:
            // Checked first, so that a failed move below can be reported as a full tool bar and
            // not as a missing selection.
            if (!ToolbarListSelected(false)) return true;
            if (!ToolbarListMove(true)) {
                // The stored list has room for kToolbarSlots icons only.
                Str255 text;
                PVGetIndString(text, kPageMessages, kToolbarFull);
                Mystandardalert(text, Str255(), Str255(), Str255(), Str255(), 1);
            }
            return true;
        case 6: ToolbarListMove(false); return true;
        // This setting has only a Keep row, so the hook must toggle the checkbox itself.
        case 7: Checkbox(c.dialog, Item(c, 7)); return true;
        default: return false;
    }
}
void Page57Read(const PageContext& c) {
    ToolbarCopy& copy = Working();
    // Without lists on the screen there are no codes to read. Icons and count then stay as they
    // are in the copy.
    if (ToolbarListsShown()) {
        const std::vector<SInt32> codes = ToolbarListCodes(true);
        // Caps the count at the room in the copy. The array is cleared first, so the slots after
        // the count hold 0: with 5 codes, slots 0 to 4 are filled and the rest are zero.
        copy.count = std::min<SInt32>(SInt32(codes.size()), kToolbarSlots);
        std::fill(std::begin(copy.icons), std::end(copy.icons), 0);
        std::copy_n(codes.begin(), copy.count, copy.icons);
    }
    copy.conversion = On(c, 7) ? 1 : 0;
    // Must come after the codes have been read, as it removes the lists they come from.
    ToolbarListsDispose();
}
// The default bar holds the icon codes 0 to 7 in that order; the remaining slots are cleared.
void Page57Defaults(Parameterrec& rec) {
    std::fill(std::begin(rec.Browsericonlist), std::end(rec.Browsericonlist), 0);
    for (SInt32 code = 0; code < kDefaultToolbarIcons; ++code) rec.Browsericonlist[code] = code;
    rec.Browsericoncount = kDefaultToolbarIcons;
    rec.Browsershowconversion = 1;
    // Defaults may also be made for another record. The working copy follows only for the
    // program's own one, and the refill afterwards shows the bar from that copy.
    if (&rec == G_origingParameterPtr) Working() = ToolbarFromRecord(rec);
}

// ---- Page 66: the contextual menu and the viewer's speeds.
constexpr PageRow kPage66[] = {
    Keep("browser context array", 0),
    Text(14, 72),
};
void Page66Filled(const PageContext& c) {
    // The scroll bar is made once. It must exist before its value is used to fill the rows.
    if (c.append) ContextScrollCreate(c.dialog, c.frame);
    FillContextRows(c.dialog, c.frame, ContextScrollValue(), Live());
}
bool Page66Hit(const PageContext& c, SInt16 k) {
    // The page shows kContextRows checkboxes that scroll over a longer list; other items are not
    // handled here.
    if (k < 1 || k > kContextRows) return false;
    Checkbox(c.dialog, Item(c, k));
    // The scroll value is the index of the entry in the first row. Scrolled to 5, a click on the
    // third checkbox means entry 5 + 3 - 1 = 7.
    const SInt32 entry = ContextScrollValue() + k - 1;
    // Rows past the end of the array change nothing in the record.
    if (entry >= 0 && entry < SInt32(std::size(Live().Browsercontextarray)))
        Live().Browsercontextarray[entry] = On(c, k) ? 1 : 0;
    return true;
}
void Page66Read(const PageContext& c) {
    // The visible rows are saved while the scroll value still tells which entries they show; the
    // release comes after that.
    SaveContextRows(c.dialog, c.frame, ContextScrollValue(), Live());
    ScrolledRowsRelease();
}
// All entries of the contextual menu are on by default.
void Page66Defaults(Parameterrec& rec) { std::fill(std::begin(rec.Browsercontextarray), std::end(rec.Browsercontextarray), 1); }

// ---- Pages 29, 36 and 37: the thirty move folders.
constexpr PageRow kPage29[] = {
    Radio(31, 34, "browser copy  and move behaviour", 0),
    Check(36, "slideshow automatic rename", 0),
};
// Ties the three pages to the folder array: ten per page, thirty in all.
constexpr SInt32 kFoldersPerPage = 10;

// Index of the page's first folder: 0 for page 29, 10 for page 36, 20 for page 37.
SInt32 FirstFolder(SInt16 page) { return page == 36 ? 10 : page == 37 ? 20 : 0; }

// The paths are the odd items 1, 3 and so on to 19, each with its choose button as the next even
// item.
void MoveFoldersFilled(const PageContext& c) {
    if (!c.append) return;
    for (SInt16 j = 1; j <= kFoldersPerPage; ++j) Useritemsetzen(c.dialog, Item(c, SInt16(2 * j - 1)), Movefolderuseritem);
}
bool MoveFoldersHit(const PageContext& c, SInt16 k, SInt16 page) {
    const SInt32 first = FirstFolder(page);
    // Even items choose a folder. On page 36, item 6 is the third folder: index 10 + 6 / 2 - 1 =
    // 12, and its path is item 5.
    if (k >= 2 && k <= 20 && k % 2 == 0) {
        Pfadaliasholen(G_folderptr->Slideshowmovefolder[first + k / 2 - 1]);
        Redraw(c, SInt16(k - 1));
        return true;
    }
    // Items 21 to 30 clear the folders in order. On page 37, item 23 gives j = 3, slot 20 + 3 - 1
    // = 22 and the path in item 5.
    if (k >= 21 && k <= 30) {
        const SInt16 j = SInt16(k - 20);
        AliasHandle& slot = G_folderptr->Slideshowmovefolder[first + j - 1];
        if (slot) DisposeHandle(slot);
        // The slot must become null after the disposal, since later code tests it and would
        // otherwise use a freed handle.
        slot = nullptr;
        Redraw(c, SInt16(2 * j - 1));
        return true;
    }
    return false;
}
// A hit hook gets no page number, so each of the three pages has its own small function that adds
// it.
bool Page29Hit(const PageContext& c, SInt16 k) { return MoveFoldersHit(c, k, 29); }
bool Page36Hit(const PageContext& c, SInt16 k) { return MoveFoldersHit(c, k, 36); }
bool Page37Hit(const PageContext& c, SInt16 k) { return MoveFoldersHit(c, k, 37); }

// ---- Page 35: transitions, logo and music (the slideshow settings record).
constexpr SInt32 kTransitionKind = 88;
// The transition kind has no control in the rows: its radio buttons, items 1 to 4, are set and
// read by the hooks.
constexpr PageRow kPage35[] = {
    ShowKeep(kTransitionKind, 1, 4, 1),
    ShowCheck(5, 92, 0),
    ShowNumber(8, 96, 1, 5000, 1000),
    ShowCheck(9, 100, 0),
    ShowNumber(12, 104, 1, 20, 11),
    ShowNumber(15, 108, 3, 500, 30),
    ShowCheck(16, 116, 0),
    ShowNumber(19, 112, 10, 100, 80),
    ShowRadio(21, 24, 120, 0),
    ShowCheck(25, 124, 0),
};
// The logo may be a PICT file only, which makes the count of 1 in Page35Hit right.
constexpr OSType kLogoTypes[] = {FourCC("PICT")};
constexpr OSType kMusicTypes[] = {FourCC("MPG3"), FourCC("MP4 "), FourCC("MPEG"), FourCC("M4A ")};

SInt32 TransitionKind() { return Slideshowsettingswert(kTransitionKind); }
// The row repeats the limits 1 to 4 of the table above; the two must stay alike.
void SetTransitionKind(SInt32 kind) {
    SetRowValue(ShowKeep(kTransitionKind, 1, 4, 1), kind, Live(), *G_slideshowsettingsptr);
}
// A stored kind outside the four choices would name an item that is not one of the radio buttons.
// 0 becomes 1, and 7 becomes 4.
void Page35Settle(const PageContext&) { SetTransitionKind(std::clamp<SInt32>(TransitionKind(), 1, 4)); }
void Page35Filled(const PageContext& c) {
    // The kind is the item number within the page, so kind 3 turns on item 3. This relies on the
    // limits set by Page35Settle.
    Radiobuttons(c.dialog, Item(c, 1), Item(c, 4), Item(c, SInt16(TransitionKind())));
    if (c.append) Useritemsetzen(c.dialog, Item(c, 27), Slideshowsounduseritem);
}
bool Page35Hit(const PageContext& c, SInt16 k) {
    switch (k) {
        case 1:
        case 2:
        case 3:
        case 4: Radiobuttons(c.dialog, Item(c, 1), Item(c, 4), Item(c, k)); return true;
        case 13:
            // The service for choosing the effect may be absent. The click then does nothing but
            // still counts as handled.
            if (auto choose = pv::services::Tools().PrvChooseTransitionEffect) choose(Geffekthdl);
            return true;
        case 17: ChooseFile(G_folderptr->Slideshowlogoalias, kLogoTypes, 1); return true;
        case 26:
            // The sound's path is shown in item 27 and redrawn after a choice. The logo of item 17
            // has no such path item here.
            if (ChooseFile(G_folderptr->Slideshowsound, kMusicTypes, SInt16(std::size(kMusicTypes)))) Redraw(c, 27);
            return true;
        default: return false;
    }
}
// Takes the number of the button that is on. If none is, the stored kind stays.
void Page35Read(const PageContext& c) {
    for (SInt16 k = 1; k <= 4; ++k)
        if (On(c, k)) SetTransitionKind(k);
}

// ---- Page 67: slide shows of folders.
constexpr PageRow kPage67[] = {
    Text(2, 26),
    ShowCheck(3, 212, 0),
    ShowCheck(4, 208, 0),
};

// ---- Page 31: icons added on saving.
constexpr SInt32 kAddExtras = 176;    // save settings: add icons and preview (1)
constexpr SInt32 kOwnIcon = 180;      // save settings: with icons
constexpr SInt32 kFoldedCorner = 184; // save settings: the page's folded corner

constexpr PageRow kPage31[] = {
    PageRow{1, 0, PageControl::Checkbox, PageStore::SaveSettings, nullptr, kFoldedCorner, kNoMin, kNoMax, 1, 0, 0,
            kRowToggles | kRowNoRevert},
    Check(2, "save create standard", 0),
    Check(3, "save create icns", 1),
    // The 48 x 48 size: shown on while the record does not leave it out.
    PageRow{0, 0, PageControl::Nothing, PageStore::Unkeyed, nullptr, 0, kNoMin, kNoMax, 1, 0, 0, 0,
            &Parameterrec::Icon48weglassen},
    Check(6, "save icon with black border", 1),
    Check(7, "save add icns", 1),
    Check(8, "save create 256x256 icons", 1),
    Check(9, "save create 512x512 icons", 1),
    Check(10, "save ignore transpareny for icon", 0),
};
// Icons are written only when both words allow it: kAddExtras must be exactly 1, while any value
// but 0 will do for kOwnIcon.
bool IconsAdded() {
    return Speicherwort(*G_saveprefsptr, kAddExtras) == 1 && Speicherwort(*G_saveprefsptr, kOwnIcon) != 0;
}
// The size options 4, 7, 8 and 9 belong to the icns icon, so they also need item 3.
void Page31Sizes(const PageContext& c) {
    const bool sizes = IconsAdded() && On(c, 3);
    for (SInt16 k : {4, 7, 8, 9}) Enable(c, k, sizes);
}
void Page31Filled(const PageContext& c) {
    // The record says that the size is left out, the checkbox that it is included, so the value is
    // turned round here and again in Page31Read.
    Controlstatussetzen(c.dialog, Item(c, 4), Live().Icon48weglassen == 0);
    const bool h = IconsAdded();
    // The folded corner (item 1) needs the icon frame (item 6) as well as icons at all.
    Enable(c, 1, h && On(c, 6));
    for (SInt16 k : {2, 3, 6}) Enable(c, k, h);
    Page31Sizes(c);
    if (c.append) Useritemsetzen(c.dialog, Item(c, 5), Strichuseritem);
}
bool Page31Hit(const PageContext& c, SInt16 k) {
    // Item 4 has no checkbox row that could toggle it, so this is done here.
    if (k == 4) Checkbox(c.dialog, Item(c, 4));
    // Item 6 affects the corner alone. For other items the sizes are brought up to date, which
    // matters for item 3.
    if (k == 6) Enable(c, 1, IconsAdded() && On(c, 6));
    else Page31Sizes(c);
    return true;
}

void Page31Read(const PageContext& c) { Live().Icon48weglassen = On(c, 4) ? 0 : 1; }

// ---- Page 48: the save formats.
constexpr SInt16 kStandardSet[] = {1, 3, 4, 9, 11, 12, 15, 26, 69, 73};

// The scrolled rows must exist before the list of formats can be shown in them.
void Page48Filled(const PageContext& c) {
    FormatRowsCreate(c.dialog, c.frame, c.append);
    Formatlistezeigen(c.dialog, c.frame);
    Itemtextselektieren(c.dialog, Item(c, 17));
}
// Turns every own extension to upper or lower case (an empty one is skipped).
void ChangeExtensionCase(bool upper) {
    // Format codes count from 1 to kSaveformatCount inclusive; index 0 is not used.
    for (SInt16 code = 1; code <= kSaveformatCount; ++code) {
        Handle h = G_sicherneigeneendungarr[code];
        Str255 text = StringFromHandle(h);
        if (!h || text.empty()) continue;
        // The text is changed in a separate copy and then written back into the same handle, so
        // the array entry itself does not change.
        std::string s(text.view());
        if (upper) UppercaseText(s.data(), SInt16(s.size()), smSystemScript);
        else LowercaseText(s.data(), SInt16(s.size()), smSystemScript);
        SetStringHandle(h, Str255(s));
    }
}
bool Page48Hit(const PageContext& c, SInt16 k) {
    if (k >= 1 && k <= 10) {
        Checkbox(c.dialog, Item(c, k));
        // Turns the row into the format at that scroll position. A code of 0 or less stands for a
        // row without a format, and nothing is stored for it.
        const SInt16 code = FormatCodeAt(FormatRowsValue() + k);
        if (code > 0) G_savefilteraktivarr[code] = On(c, k) ? 1 : 0;
        return true;
    }
    switch (k) {
        case 13:
            // Item 13 turns all formats on; the list is shown again below.
            for (SInt16 code = 1; code <= kSaveformatCount; ++code) G_savefilteraktivarr[code] = 1;
            break;
        case 14:
            // Everything is switched off first, so that exactly the formats of kStandardSet remain
            // on.
            for (SInt16 code = 1; code <= kSaveformatCount; ++code) G_savefilteraktivarr[code] = 0;
            for (SInt16 code : kStandardSet) G_savefilteraktivarr[code] = 1;
            break;
        case 27:
        case 28:
            // Extensions typed into the visible rows are saved before the case changes. Otherwise
            // the change would miss them, and the new display of the list would overwrite them.
            SaveFormatRows(c.dialog, c.frame);
            ChangeExtensionCase(k == 27);
            break;
        default: return false;
    }
    // Reached by the buttons that change many formats at once. A click on a single checkbox
    // returns earlier, since its own row is already right.
    Formatlistezeigen(c.dialog, c.frame);
    return true;
}
void Page48Read(const PageContext& c) {
    // Save first, then release: the rows are needed to know what is on the screen.
    SaveFormatRows(c.dialog, c.frame);
    ScrolledRowsRelease();
}
void Page48Defaults(Parameterrec& rec) {
    // The list of active formats is a global array and not part of the record. Defaults for any
    // other record must leave it alone.
    if (&rec != G_origingParameterPtr) return;
    for (SInt16 code = 1; code <= kSaveformatCount; ++code) G_savefilteraktivarr[code] = 1;
}

// ---- Pages 51, 52 and 64: IPTC and the clipboard.
constexpr PageRow kPage51[] = {
    Radio(2, 3, "iptc import conversion", 0),
    Check(4, "iptc resource overwrite", 0),
    Radio(5, 7, "save always confirm overwrite", 1),
    Check(8, "iptc ignore length standard", 1),
};
constexpr PageRow kPage52[] = {
    Radio(2, 4, "iptc export conversion", 0),
    Check(5, "save add iptc", 1),
    Check(6, "save exif keep maker", 0),
};
// No control here depends on another, so the page has rows and no hooks, like pages 51 and 52.
constexpr PageRow kPage64[] = {
    Check(1, "clipboard dither", 1),
    Check(2, "edit copy icc", 0),
    Check(3, "edit add mask region", 0),
    Check(4, "edit copy image as pict and tiff to clipboard", 0),
    Check(5, "edit store rects", 1),
    Check(6, "clipboard use default", 0),
};

// ---- Page 41: scanning and companions.
constexpr SInt16 kCompanionButtonTitle = 1203;
// Item 13 is the companions button. It has no setting, and the hooks give it its title and its
// action.
constexpr PageRow kPage41[] = {
    Check(3, "twain ask for next page", 0),
    Check(4, "rename reset counter", 0),
    Check(6, "twain support aquire again", 1, kRowToggles | kRowInert),
    Check(8, "twain close", 1),
    Check(9, "twain ask for colortable", 1),
    Check(10, "twain invert bw", 0),
    Check(12, "twain scan multipage in single", 1),
    Check(14, "twain disable shortcut", 0),
    Check(15, "twain do select before scan", 1),
    Hidden(16),
};
void Page41Filled(const PageContext& c) {
    Str255 title;
    Stringholen(kCompanionButtonTitle, title);
    // With an empty string the button keeps the title it already has.
    if (!title.empty()) Controltextsetzen(c.dialog, Item(c, 13), title);
}
bool Page41Hit(const PageContext&, SInt16 k) {
    if (k != 13) return false;
    // Cleared before the dialog and the checks, so that they run with the question marked as not
    // yet asked.
    Live().Installasked = 0;
    // The first-run companion dialog, then the installation checks.
    Additionsdialog();
    Checkcmi(1);
    Checkcolorpickers();
    Checkautomator();
    Checkservices();
    return true;
}

// ---- Page 47: camera download.
constexpr PageRow kPage47[] = {
    Check(1, "digital camera check on launch", 1),
    Check(2, "digital camera download jpg", 1),
    Check(3, "digital camera download avi", 1),
    Check(4, "digital camera download others", 1),
    Check(5, "digital camera toolbox download", 0),
    Check(6, "digital camera rotate after download", 1),
    Check(7, "digital camera rotate thumbnail", 1),
    Number(9, "digital camera offset", kNoMin, kNoMax, 0),
    Check(10, "digital camera write log", 0),
};
// Rotating the thumbnail (item 7) makes sense only with rotation after the download (item 6). Used
// as fill hook and after hits.
void Page47Enabling(const PageContext& c) { Enable(c, 7, On(c, 6)); }
bool Page47Hit(const PageContext& c, SInt16) {
    Page47Enabling(c);
    return true;
}
void Page47Read(const PageContext&) {
    // At least one kind of file is downloaded.
    Parameterrec& p = Live();
    // Looks at the record and not at the controls, so the checkboxes must already have been
    // stored. With all three kinds off, JPEG is switched on again; one kind left on is enough to
    // change nothing.
    if (p.Digitalcameradownloadjpg == 0 && p.Digitalcameradownloadavi == 0 && p.Digitalcameradownloadothers == 0)
        p.Digitalcameradownloadjpg = 1;
}

// ---- Page 69: the external editors.
void Page69Filled(const PageContext& c) {
    if (!c.append) return;
    // The buttons are items 1 and up, and the matching paths start at item 11: button 2 belongs to
    // the path in item 12.
    for (SInt16 k = 1; k <= kExternalEditorCount; ++k) Useritemsetzen(c.dialog, Item(c, SInt16(10 + k)), Externaleditoruseritem);
}
bool Page69Hit(const PageContext& c, SInt16 k) {
    if (k < 1 || k > kExternalEditorCount) return false;
    // Items count from 1 and the array from 0, so button 2 sets editor 1.
    ChooseApplication(G_folderptr->Externaleditor[k - 1]);
    Redraw(c, SInt16(10 + k));  // also after a cancel
    return true;
}

// ---- The group.
constexpr PageTable kTables[] = {
    {25, 0, kPage25, nullptr, Page25Filled, Page25Hit, Page25Read, Page25Defaults},
    {26, 3, kPage26},
    {27, 3, kPage27, Page27Settle, Page27Filled, Page27Hit, Page27Read, Page27Defaults},
    {29, 0, kPage29, nullptr, MoveFoldersFilled, Page29Hit},
    {31, 0, kPage31, nullptr, Page31Filled, Page31Hit, Page31Read},
    {34, 12, kPage34, nullptr, nullptr, Page34Hit},
    {35, 8, kPage35, Page35Settle, Page35Filled, Page35Hit, Page35Read},
    {36, 0, {}, nullptr, MoveFoldersFilled, Page36Hit},
    {37, 0, {}, nullptr, MoveFoldersFilled, Page37Hit},
    {39, 0, kPage39, nullptr, Page39Enabling, Page39Hit},
    {41, 0, kPage41, nullptr, Page41Filled, Page41Hit},
    {43, 0, kPage43, nullptr, Page43Filled, Page43Hit},
    {47, 9, kPage47, nullptr, Page47Enabling, Page47Hit, Page47Read},
    {48, 0, {}, nullptr, Page48Filled, Page48Hit, Page48Read, Page48Defaults},
    {51, 0, kPage51},
    {52, 0, kPage52},
    {55, 3, kPage55, nullptr, Page55Filled, Page55Hit, Page55Read},
    {57, 0, kPage57, nullptr, Page57Filled, Page57Hit, Page57Read, Page57Defaults},
    {59, 6, kPage59, nullptr, Page59Enabling, Page59Hit},
    {62, 0, kPage62, Page62Settle, Page62Filled, Page62Hit, Page62Read},
    {64, 0, kPage64},
    {65, 0, kPage65, nullptr, Page65Filled, Page65Hit, Page65Read, Page65Defaults},
    {66, 0, kPage66, nullptr, Page66Filled, Page66Hit, Page66Read, Page66Defaults},
    {67, 2, kPage67},
    {69, 0, {}, nullptr, Page69Filled, Page69Hit},
};

}  // namespace pv::prefs::browserpages

namespace pv::prefs {

// The span refers to a constant table that lasts as long as the program, so callers may keep it
// and must not free it.
std::span<const PageTable> BrowserPages() { return browserpages::kTables; }

}  // namespace pv::prefs
