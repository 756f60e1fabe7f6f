// The opening, import, saving, editing, slide-show display and general pages of the preferences dialog.
#include <cstdio>  // before jpeglib.h, which needs it

#include <jpeglib.h>
#include <jerror.h>  // after jpeglib.h

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "bridges/ColorPicker.h"
#include "bridges/PrvMenus.h"
#include "foundation/Alerts.h"
#include "foundation/Aliases.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/FileMappings.h"
#include "foundation/InternalFonts.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/StandardFileDialogs.h"
#include "foundation/RealNumbers.h"
#include "foundation/UpperCalls.h"
#include "platform/files/AppleDouble.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/MacWindows.h"
#include "prefs/FolderChoosers.h"
#include "prefs/FolderRecord.h"
#include "prefs/SmallDialogs.h"
#include "prefs/PageDrawing.h"
#include "prefs/PreferencesDialog.h"
#include "prefs/PrefsButtonDialogs.h"
#include "prefs/PrefsLock.h"
#include "prefs/PrefsPageGroups.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SlideshowSettingsFiles.h"
#include "records/SlideshowSettings.h"

namespace pv::prefs::openingpages {
namespace {

using namespace rows;

// ---- Row shorthands of this group.
constexpr UInt8 kRevertOff = kRowToggles | kRowNoRevert;

// Positions count from zero, so the default is a position and not an item number: the Photo CD row
// covers items 1 to 7 with default 3, which stands for item 4.
constexpr PageRow PrefsPagesOpeningRadio(SInt16 item, SInt16 last, const char* key, double def, UInt8 flags = 0) {
    return PageRow{item, last, PageControl::Radio, PageStore::Record, key, 0, kNoMin, kNoMax, 1, 0, def, flags};
}
constexpr PageRow Real(SInt16 item, const char* key, SInt16 decimals, double def, UInt8 flags = 0) {
    return PageRow{item, 0, PageControl::Real, PageStore::Record, key, 0, kNoMin, kNoMax, 1, decimals, def, flags};
}
// A setting without a control of its own: the page's hooks show it; the
// row gives its default and its revert.
constexpr PageRow Kept(const char* key, double def, UInt8 flags = 0) {
    return PageRow{0, 0, PageControl::Nothing, PageStore::Record, key, 0, kNoMin, kNoMax, 1, 0, def, flags};
}
// The row has no key. The slot number is what identifies the string, so two rows with the same
// slot would edit the same text.
constexpr PageRow LongText(SInt16 item, SInt32 slot) {
    return PageRow{item, 0, PageControl::Text, PageStore::LongString, nullptr, slot, kNoMin, kNoMax, 1, 0, 0, 0};
}
// The setting is reached through a pointer to member instead of a key. `last` matters for radio
// groups, and `lo` and `hi` for number fields, as in page 22's resolution with its range of 21 to
// 1200.
constexpr PageRow Unkeyed(SInt16 item, PageControl control, SInt32 Parameterrec::*field, double def, UInt8 flags = 0,
                          SInt16 last = 0, double lo = kNoMin, double hi = kNoMax) {
    return PageRow{item, last, control, PageStore::Unkeyed, nullptr, 0, lo, hi, 1, 0, def, flags, field};
}
// `offset` is a byte offset into the save settings record. Each row made here carries
// kRowNoRevert, so Revert does not bring these settings back.
constexpr PageRow Saved(SInt16 item, PageControl control, SInt32 offset, double def) {
    return PageRow{item, 0, control, PageStore::SaveSettings, nullptr, offset, kNoMin, kNoMax, 1, 0, def,
                   kRowToggles | kRowNoRevert};
}
// The default flags suit a checkbox. Rows with a popup, a number field or no control pass their
// flags explicitly, so that they do not get kRowToggles.
constexpr PageRow Show(SInt16 item, SInt32 offset, double def, UInt8 flags = kRowToggles,
                       PageControl control = PageControl::Checkbox) {
    return PageRow{item, 0, control, PageStore::Slideshow, nullptr, offset, kNoMin, kNoMax, 1, 0, def, flags};
}

// Pages number their items from 1, while the dialog numbers them after the items of its frame:
// with a frame of 20, item 3 of the page is dialog item 23. The helpers below do this conversion
// themselves, so pass them page numbers; a converted number would have the frame added twice.
SInt16 It(const PageContext& c, SInt16 k) { return SInt16(c.frame + k); }
// This asks the control and not the settings record, so it sees a click that has not been read
// back yet.
bool PrefsPagesOpeningOn(const PageContext& c, SInt16 k) { return Controlstatusholen(c.dialog, It(c, k)); }
void Activate(const PageContext& c, std::initializer_list<SInt16> items, bool active) {
    for (SInt16 k : items) Controlflagsetzen(c.dialog, It(c, k), active);
}
// The drawing procedure is installed only when the page's items are appended. When the same items
// are merely filled again they still have it.
void Separators(const PageContext& c, std::initializer_list<SInt16> items) {
    if (c.append)
        for (SInt16 k : items) Useritemsetzen(c.dialog, It(c, k), Strichuseritem);
}

// A real typed into a field; the old value stays when the text is no number.
void TakeReal(const PageContext& c, SInt16 k, double& value) {
    const double typed = Holeitemtextalsextended(c.dialog, It(c, k));
    // The test turns away infinities as well as NaN. It sets no range, so zero and negative
    // numbers are stored as typed.
    if (std::isfinite(typed)) value = typed;
}

// The font of a font popup: the stored font stays when the popup still shows
// its entry (two fonts may share a name), else the chosen entry's font.
SInt16 ChosenFont(const PageContext& c, SInt16 k, SInt32 stored) {
    MenuRef menu = Popupmenuhandleholen(c.dialog, It(c, k));
    // The comparison is by menu position, because the popup cannot tell two fonts of the same name
    // apart. If the stored font is found at entry 3 and the popup shows 3, the stored number is
    // returned untouched. Without a menu the popup's own answer is used.
    if (menu && Fontmenuindexholen(SInt16(stored), menu) == Popupcontrolwertholen(c.dialog, It(c, k)))
        return SInt16(stored);
    return Popupzeichensatzholen(c.dialog, It(c, k));
}

// The system colour picker on a colour; true when the user chose one.
bool PickColour(Point where, const Str255& prompt, RGBColor& colour) {
    // The picker writes into a copy, so cancelling leaves the caller's colour as it was. Callers
    // may therefore pass a reference straight into the live record.
    RGBColor chosen = colour;
    if (!GetColor(where, prompt.data, &colour, &chosen)) return false;
    colour = chosen;
    return true;
}

// This only marks the item's rectangle for redrawing. The item's drawing procedure shows the new
// colour at the next update, so the colour has to be stored in the record by then.
void InvalidateItem(const PageContext& c, SInt16 k) {
    const Rect r = Itemrechteck(c.dialog, It(c, k));
    InvalWindowRect(GetDialogWindow(c.dialog), &r);
}

// Words and colours of the slideshow settings record (little-endian).
SInt32 ShowWord(SInt32 offset) { return Slideshowsettingswert(offset); }
void SetShowWord(SInt32 offset, SInt32 value) { Slideshowsettingswertsetzen(*G_slideshowsettingsptr, offset, value); }
// The two colours lie next to each other in the record: an RGBColor takes 6 bytes, and 172 + 6 =
// 178. Every offset other than 172 yields the text colour, so pass one of the two named offsets of
// page 16.
RGBColor& ShowColour(SInt32 offset) {
    return offset == 172 ? G_slideshowsettingsptr->Hintergrundfarbe : G_slideshowsettingsptr->Textfarbe;
}
// Returns a copy, so page 16 can hand it to the picker and write it back with SetShowColourAt only
// after the user has accepted.
RGBColor ShowColourAt(SInt32 offset) { return ShowColour(offset); }
void SetShowColourAt(SInt32 offset, const RGBColor& colour) {
    ShowColour(offset) = colour;
}

// Radio buttons first..last show `on` (an index from 0; any other value shows none).
void PrefsPagesOpeningShowRadio(const PageContext& c, SInt16 first, SInt16 last, SInt32 on) {
    // For items 6 to 10, a value of 1 turns on item 7 and turns the other four off. Passing -1
    // clears the whole group.
    for (SInt16 b = first; b <= last; ++b) Controlstatussetzen(c.dialog, It(c, b), on == b - first);
}
// The position of the button that is on (a later one wins); `kept` when none is.
SInt32 RadioPosition(const PageContext& c, SInt16 first, SInt16 last, SInt32 kept) {
    // The reverse of the function above: for items 6 to 10 with item 8 on, the result is 2.
    // Passing the stored value as `kept` makes a group with no button on leave its setting alone.
    for (SInt16 b = first; b <= last; ++b)
        if (PrefsPagesOpeningOn(c, b)) kept = b - first;
    return kept;
}

// ---- Page 3: opening.
constexpr PageRow kPage3[] = {
    Check(2, "open verify color table", 1),
    Check(4, "open remove unused alpha channel", 0),
    Check(5, "open only clear formats", 1, kRevertOff),
    Check(6, "display remember recent files", 1, kRevertOff),
    Number(7, "open recent max an", 5, 64, 10),
    Check(9, "open ask for untitled", 1, kRevertOff),
    Check(10, "open warn before opening more than 10", 1),
    Check(11, "browser use quicktime for preview", 1),
    LongText(13, 47),
    // Revert of this page also takes back page 4's vector scaling.
    Kept("vectorize scale", 0, kRowNoDefault),
};

// ---- Page 4: PICT pictures.
constexpr PageRow kPage4[] = {
    Check(2, "vectorize scale", 0),
    Check(3, "open pict scan bitmaps", 0),
    Check(4, "open allow pict smoothing", 0, kRowToggles),
    Check(5, "open pict always  32bit", 0),
};

// ---- Page 5: metafiles and CGM.
constexpr SInt16 kTableIndexItem = 7;
// Items 4, 7, 8 and 9 have no rows. They work on the character conversion table, which the page's
// hooks show and change directly.
constexpr PageRow kPage5[] = {
    Number(1, "open maximum metafile import size", 512, 32767, 1024),
    Number(3, "open metafile max y", 512, 32767, 1024),
    Check(14, "open metafile minimum size", 1, kRevertOff),
    Real(16, "open metafile font scale", 2, 0.8, kRowNoRevert),
    PrefsPagesOpeningRadio(18, 19, "open cgm number format", 0, kRowLastState),
};

// A negative result means there is no font to show for the entry; the popup then stays on what it
// showed before.
void ShowTableFont(const PageContext& c, SInt32 entry) {
    const SInt32 font = ConversionTableFont(Live().Charsetconversiontable, entry);
    if (font >= 0) Popupschriftsetzen(c.dialog, SInt16(font), It(c, 4));
}

void Page5Before(const PageContext& c) {
    // The setting is a position in the two-button group of items 18 and 19, and a value outside 0
    // and 1 would match neither button. A stored 5 becomes 1 and a stored -3 becomes 0.
    Live().Opencgmnumberformat = std::clamp<SInt32>(Live().Opencgmnumberformat, 0, 1);
    // The table index is no preference, so no row fills this field. It starts at 0, and
    // Page5Filled shows the font of the same entry; the two have to agree.
    Integersetzen(c.dialog, It(c, kTableIndexItem), 0);
}

void Page5Filled(const PageContext& c) {
    ShowTableFont(c, 0);
    Separators(c, {12, 13});
}

bool Page5Hit(const PageContext& c, SInt16 k) {
    const SInt32 entry = Integerholen(c.dialog, It(c, kTableIndexItem));
    switch (k) {
        case 4:
            // The index is typed freely, so it is checked against the 256 entries before it is
            // used. With an index outside 0 to 255 the font choice changes nothing. A valid choice
            // goes straight into the live table, which is why this page needs no read hook.
            if (entry >= 0 && entry < 256)
                Live().Charsetconversiontable[entry] = UInt16(Popupzeichensatzholen(c.dialog, It(c, 4)));
            return true;
        case 8:
            // The font popup is set again after this call, since the entry being shown may now
            // stand for a different font.
            Konvertierungstabelleladen();
            ShowTableFont(c, entry);
            return true;
        case 9: Konvertierungstabellesichern(); return true;
        default: return false;
    }
}

// ---- Page 6: HP-GL plotter files. The pens, sizes, label font and plot
// corners live in the HP-GL record; its defaults are worked out by the
// page's defaults.
constexpr SInt16 kPens = 8;
constexpr SInt16 kPenPrompt = 272;
// The HP-GL record is one setting with a single row, so default and revert apply to it as a whole.
// Its parts have no rows of their own; Page6Filled and Page6Read carry them between the record and
// the fields.
constexpr PageRow kPage6[] = {
    Kept("open hpgl rec", 0, kRowComputedDefault),
    PrefsPagesOpeningRadio(52, 55, "open hpgl orientation", 0),
    Check(59, "open hpgl ignore illegal values", 1),
};

// Each pen takes three item numbers: its width field is 2 + 3p and its colour box 3 + 3p. Pen 0
// has items 2 and 3, pen 7 has items 23 and 24. Page6Hit and Page6Read use the same arithmetic, so
// a change in the layout touches all three.
void Page6Filled(const PageContext& c) {
    const Hpglsettings& h = Live().Openhpglrec;
    for (SInt16 p = 0; p < kPens; ++p) Setzeitemtextausextended(c.dialog, It(c, 2 + 3 * p), h.pens[p].width, 2, false);
    Setzeitemtextausextended(c.dialog, It(c, 25), h.scale, 3, false);
    // The resolution is a floating-point number shown as a whole one. Rounding a NaN or a value
    // too large for the integer type gives no usable result, so non-finite values become 0 and the
    // rest are held within a thousand million, which fits in 32 bits.
    const double dots = std::isfinite(h.resolution) ? std::clamp(h.resolution, -1e9, 1e9) : 0;
    Integersetzen(c.dialog, It(c, 27), SInt32(std::lround(dots)));
    Setzeitemtextausextended(c.dialog, It(c, 38), h.value, 2, false);
    Controlstatusintsetzen(c.dialog, It(c, 42), h.defaultSwitch != 0 ? 1 : 0);
    for (SInt16 i = 0; i < 4; ++i) Integersetzen(c.dialog, It(c, 47 + i), h.defaultParameters[i]);
    // The resolution popup is matched to the number in item 27, so that field has to be filled
    // first.
    Aufloesungmenuesetzen(c.dialog, It(c, 28), It(c, 27));
    Popupschriftsetzen(c.dialog, h.font, It(c, 36));
    if (c.append)
        for (SInt16 p = 0; p < kPens; ++p) Useritemsetzen(c.dialog, It(c, 3 + 3 * p), Pencolouruseritem);
    Separators(c, {40, 41, 57, 58});
}

bool Page6Hit(const PageContext& c, SInt16 k) {
    // Accepts the colour boxes 3, 6, 9 and so on up to 24. Item 9, for example, gives (9 - 3) / 3
    // = pen 2, the third pen.
    if (k >= 3 && k <= 3 + 3 * (kPens - 1) && (k - 3) % 3 == 0) {
        const SInt16 pen = SInt16((k - 3) / 3);
        Str255 prompt;
        Stringholen(kPenPrompt, prompt);
        // Pens are counted from 0 in the record but from 1 in the prompt, so the box of pen 2 asks
        // for pen 3.
        prompt.append(std::to_string(pen + 1));
        // The colour is stored in the live record as soon as it is accepted, so Page6Read has no
        // colours to collect.
        if (PickColour(Point{0, 0}, prompt, Live().Openhpglrec.pens[pen].colour)) InvalidateItem(c, k);
        return true;
    }
    switch (k) {
        // Field and popup follow each other: typing in item 27 moves the popup, and choosing from
        // the popup writes the number into the field. Only the field is read back, so the popup
        // needs no storage.
        case 27: Aufloesungmenuesetzen(c.dialog, It(c, 28), It(c, 27)); return true;
        case 28: Popupmenuewertsetzen(c.dialog, It(c, 28), It(c, 27)); return true;
        case 42: Checkbox(c.dialog, It(c, 42)); return true;
        default: return false;
    }
}

void Page6Read(const PageContext& c) {
    Hpglsettings& h = Live().Openhpglrec;
    // Fields that do not hold a number keep the pen's old width. The colours are left out because
    // Page6Hit has already stored them.
    for (SInt16 p = 0; p < kPens; ++p) TakeReal(c, SInt16(2 + 3 * p), h.pens[p].width);
    TakeReal(c, 25, h.scale);
    h.resolution = Integerholen(c.dialog, It(c, 27));
    TakeReal(c, 38, h.value);
    h.defaultSwitch = Controlstatusintholen(c.dialog, It(c, 42));
    for (SInt16 i = 0; i < 4; ++i) h.defaultParameters[i] = Integerholen(c.dialog, It(c, 47 + i));
    h.font = ChosenFont(c, 36, h.font);
}

// ---- Page 8: the sixteen colours of Lotus pictures.
constexpr SInt16 kLotusColours = 16;
constexpr PageRow kPage8[] = {
    Check(1, "open lotus color support", 1),
    Kept("open lotus color array", 0, kRowComputedDefault),
};

// The colour boxes are the odd items 3 to 33, with colour n at 3 + 2n. On appending, the drawing
// procedure is installed; on a later fill it is called at once, so that boxes already on screen
// take on the changed colours.
void Page8Filled(const PageContext& c) {
    for (SInt16 n = 0; n < kLotusColours; ++n) {
        if (c.append) Useritemsetzen(c.dialog, It(c, 3 + 2 * n), Importcolouruseritem);
        else Importcolouruseritem(c.dialog, It(c, 3 + 2 * n));
    }
}

bool Page8Hit(const PageContext& c, SInt16 k) {
    // Even items and items outside 3 to 33 are not colour boxes and are left to other handling.
    // Item 33 gives (33 - 3) / 2 = colour 15, the last one.
    if (k < 3 || k > 3 + 2 * (kLotusColours - 1) || (k - 3) % 2 != 0) return false;
    if (PickColour(Point{-1, -1}, Str255(), Live().Openlotuscolorarray[(k - 3) / 2]))
        Importcolouruseritem(c.dialog, It(c, k));
    return true;
}

// ---- Page 9: FITS files.
constexpr PageRow kPage9[] = {
    PrefsPagesOpeningRadio(1, 2, "open fits uses statistic", 1),
    Real(4, "open fits min", 2, 1.0),
    Real(7, "open fits max", 2, 3.0),
    Number(10, "open fits points", kNoMin, kNoMax, 100),
    Check(12, "open fits show dialog", 1),
};

void Page9Read(const PageContext& c) {
    Parameterrec& p = Live();
    // Item 1 stands for 0. Anything else, including neither button being on, is stored as 1.
    p.Openfitsusesstatistic = PrefsPagesOpeningOn(c, 1) ? 0 : 1;
    // The row for this field has no limits, so the lower bound is kept here: 0 or -5 becomes 1.
    p.Openfitspoints = std::max<SInt32>(p.Openfitspoints, 1);
}

// ---- Page 10: Photo CD images.
constexpr PageRow kPage10[] = {
    PrefsPagesOpeningRadio(1, 7, "open pcd resolution", 3),
    Check(8, "open pcd ask", 1),
};

// ---- Page 11: JPEG files. Items 5 and 6 take part only with the
// library's reader (item 2). The library is the only JPEG reader here, so
// the other reader's button (item 1) stays inactive; its help tag says so.
constexpr PageRow kPage11[] = {
    Unkeyed(1, PageControl::Radio, &Parameterrec::Jpegreaderchoice, 1, kRowLastState, 2),
    PrefsPagesOpeningRadio(5, 6, "open jpeg from memory", 1, kRowLastState),
    Check(7, "open jpeg show unknown tags", 0),
    Check(8, "save jpeg ask before save", 1),
    Check(10, "open jpeg unknown unit", 1),
    Check(11, "open jpeg jpegstream", 1),
};

// The JPEG library's version and notice, from its own message table.
void Jpegversionuseritem(DialogRef dialog, DialogItemIndex item) {
    jpeg_error_mgr messages{};
    // Filling in the standard error manager is enough to reach the library's message table; no
    // compressor or decompressor has to be created.
    jpeg_std_error(&messages);
    const Rect box = Itemrechteck(dialog, item);
    EraseRect(&box);
    Genevasetzen();
    TextSize(9);
    // The first baseline lies 10 below the top of the box and the second 12 further down: with a
    // top of 100 the lines stand at 110 and 122.
    SInt16 line = SInt16(box.top + 10);
    for (int code : {int(JMSG_VERSION), int(JMSG_COPYRIGHT)}) {
        // A code past the end of the table would read outside it, so it gives no text. An empty
        // string is drawn in that case and the next line keeps its place.
        const char* text = code <= messages.last_jpeg_message ? messages.jpeg_message_table[code] : nullptr;
        MoveTo(box.left, line);
        DrawString(Str255(text ? text : "").data);
        line = SInt16(line + 12);
    }
    // Size and font belong to the drawing port and outlast this procedure. They are set to 12 and
    // the system font so that what is drawn next does not come out in the small size.
    TextSize(12);
    TextFont(systemFont);
}

void Page11Filled(const PageContext& c) {
    // The pair is shown by zero or non-zero instead of by position, so a stored value such as 2
    // still turns on item 6.
    Controlstatussetzen(c.dialog, It(c, 5), Live().Openjpegfrommemory == 0);
    Controlstatussetzen(c.dialog, It(c, 6), Live().Openjpegfrommemory != 0);
    // The state comes from the control of item 2, so the reader buttons have to be filled before
    // this runs.
    Activate(c, {5, 6}, PrefsPagesOpeningOn(c, 2));
    Activate(c, {1}, false);
    if (c.append) Useritemsetzen(c.dialog, It(c, 3), Jpegversionuseritem);
}

bool Page11Hit(const PageContext& c, SInt16 k) {
    // Clicking either reader button can change whether the library's reader is chosen, so both
    // lead to the same check. Other items of the page are reported as not handled here.
    if (k == 1 || k == 2) Activate(c, {5, 6}, PrefsPagesOpeningOn(c, 2));
    Activate(c, {1}, false);
    return k == 1 || k == 2;
}

// ---- Page 19: ECW files.
constexpr PageRow kPage19[] = {Check(1, "open ecw show dialog", 1)};

// ---- Page 12: icons, previews and resources of saved files. Five of its
// settings are words of the save settings record.
constexpr SInt32 kAddExtras = 176;    // 1: icons and previews are added at all
// This and the next three are offsets into the same record as kAddExtras. The Saved rows,
// Page12Filled and Page12Read all go through them, so a setting is moved by changing its constant
// alone.
constexpr SInt32 kIcons = 180;
constexpr SInt32 kPreview = 188;
constexpr SInt32 kPreviewSharp = 192;
constexpr SInt32 kPreviewSize = 196;
constexpr PageRow kPage12[] = {
    Saved(1, PageControl::Checkbox, kIcons, 1),
    Saved(2, PageControl::Checkbox, kPreview, 1),
    PrefsPagesOpeningRadio(3, 4, "save preview kind", 1),
    Saved(6, PageControl::Number, kPreviewSize, 200),
    Check(9, "save pnot with nil", 0),
    Check(10, "save pnot with creator", 1),
    Check(11, "save copy original resource", 0),
    Check(12, "save gif store ring frame", 0, kRowToggles | kRowInert),
    // Off: a first Save As suggests the image's own format, not a stored
    // last format this version may not write.
    PrefsPagesOpeningRadio(14, 15, "save suggest last format", 0),
    Unkeyed(17, PageControl::Checkbox, &Parameterrec::Saveresourceflag1, 0, kRowToggles | kRowInert),
    Unkeyed(18, PageControl::Checkbox, &Parameterrec::Saveresourceflag2, 0, kRowToggles | kRowInert),
    Saved(23, PageControl::Checkbox, kAddExtras, 1),
    Check(24, "save preview compress", 0),
    Number(26, "save preview quality", 10, 100, 50),
    Saved(27, PageControl::Checkbox, kPreviewSharp, 1),
    Check(28, "save only full preview for epsf", 1),
    Check(29, "save to last position", 1),
    Check(30, "save jpeg force recompression", 0),
    Check(31, "save eps preview id 256", 0),
};

// Two switches are nested. `extras` governs every item listed here, and `preview` additionally
// governs the second list: with extras on and preview off, items 1, 2, 10 and 11 are active while
// 3, 4, 5, 9, 24, 27 and 28 are not.
void Page12Enable(const PageContext& c, bool extras, bool preview) {
    Activate(c, {1, 2, 10, 11}, extras);
    Activate(c, {3, 4, 5, 9, 24, 27, 28}, extras && preview);
}

void Page12Before(const PageContext&) { Live().Savepreviewkind = std::clamp<SInt32>(Live().Savepreviewkind, 0, 1); }

void Page12Filled(const PageContext& c) {
    // On filling, the states come from the save settings record; on a click Page12Hit takes them
    // from the controls, because the record does not yet hold the new choice.
    Page12Enable(c, Speicherwort(*G_saveprefsptr, kAddExtras) == 1, Speicherwort(*G_saveprefsptr, kPreview) != 0);
    if (c.append) {
        Useritemsetzen(c.dialog, It(c, 8), Textbox401useritem);
        Useritemsetzen(c.dialog, It(c, 5), Textbox403useritem);
    }
    Separators(c, {20, 21, 22});
}

bool Page12Hit(const PageContext& c, SInt16 k) {
    // Item 23 need not be asked here: item 2 is active only while extras are on, so a click on it
    // implies that they are.
    if (k == 2) Activate(c, {3, 4, 5, 9, 24, 27, 28}, PrefsPagesOpeningOn(c, 2));
    if (k == 23) Page12Enable(c, PrefsPagesOpeningOn(c, 23), PrefsPagesOpeningOn(c, 2));
    return k == 2 || k == 23;
}

void Page12Read(const PageContext& c) {
    // Button 14 on is stored as 0; anything else, also neither button on, is stored as 1.
    Live().Savesuggestlastformat = PrefsPagesOpeningOn(c, 14) ? 0 : 1;
    // The row of the preview size has no limits, so the smallest size is enforced after reading: a
    // typed 10 is stored as 32, while 200 stays.
    if (Speicherwort(*G_saveprefsptr, kPreviewSize) < 32) Speicherwortsetzen(*G_saveprefsptr, kPreviewSize, 32);
}

// ---- Page 13: creator and saving behaviour.
constexpr PageRow kPage13[] = {
    Check(1, "save secure", 0),
    PrefsPagesOpeningRadio(2, 6, "save creator kind", 0),
    Check(8, "save hide suffix", 0),
    Check(9, "save use original date", 0, kRevertOff),
    Check(10, "save delete original", 0, kRevertOff),
    Check(11, "save allow save of unchanged docs", 0),
    PageRow{12, 0, PageControl::Code, PageStore::Record, "save creator", 0, kNoMin, kNoMax, 1, 0,
            double(pv::files::kApplicationSignature), 0},
};

// ---- Page 24: added icons.
constexpr PageRow kPage24[] = {Check(1, "save add icon only", 0)};

// ---- Page 14: editing.
constexpr PageRow kPage14[] = {
    Number(1, "add margin after minimum", kNoMin, kNoMax, 0, kRowNoRevert),
    PrefsPagesOpeningRadio(4, 5, "edit remove selection", 1, kRowLastState | kRowNoRevert),
    Check(6, "window rearrange", 0, kRowToggles | kRowNoDefault | kRowNoRevert | kRowInert),
    Check(7, "drag translucent", 1, kRevertOff),
    Check(8, "edit use colors for all windows", 1),
    Check(9, "edit default tool", 1),
    Check(10, "edit drag into top left", 0),
    Check(11, "display show grid", 0),
    Check(12, "edit copy move up", 0),
    Check(13, "edit swap rotate shortcuts", 0),
    Check(14, "edit show anchor", 1),
    Check(15, "edit disable toolbox shortcuts", 0),
    Check(16, "edit swap move frame selection", 0),
    Unkeyed(17, PageControl::Checkbox, &Parameterrec::Markierungsrahmen, 1, kRowToggles),
    Check(18, "edit remember last settings", 1),
    Check(19, "edit focus on mouse", 0),
    Check(20, "edit disable double click for crop", 0),
    Check(21, "edit layer creation active", 1),
    Check(22, "edit cursor move content of selection", 1),
    Check(23, "edit ignore alpha", 0),
};

void Page14Filled(const PageContext& c) {
    // Any non-zero value counts as the second choice, so one of the two buttons is on whatever
    // number was stored.
    Controlstatussetzen(c.dialog, It(c, 4), Live().Editremoveselection == 0);
    Controlstatussetzen(c.dialog, It(c, 5), Live().Editremoveselection != 0);
}

// ---- Page 18: undo.
constexpr PageRow kPage18[] = {
    Check(1, "undo mode", 1),
    Check(5, "undo disk full warning", 1),
};

void Page18Filled(const PageContext& c) {
    if (c.append) Useritemsetzen(c.dialog, It(c, 3), Scratchfolderuseritem);
}

bool Page18Hit(const PageContext& c, SInt16 k) {
    if (k != 2) return false;
    // The scratch folder is an alias in the folder record and not a setting in Live(), so it has
    // no row. The choice is made directly on that alias, and the path in item 3 is drawn again at
    // once to match it.
    Pfadaliasholen(G_folderptr->Scratchaliasfolder);
    Pfaduseritemausgeben(c.dialog, It(c, 3), G_folderptr->Scratchaliasfolder);
    return true;
}

// ---- Page 15: showing and driving the slideshow (the slideshow settings
// record, by byte offset).
constexpr SInt32 kShowPercent = 16;
// The value is an entry number of popup 32, from 1 to 3, and not a position from 0.
constexpr SInt32 kShowPlace = 204;
constexpr SInt16 kPercentEntry = 4;
// The last two rows have no control: they give the percentage and the place their defaults and
// revert. The place is shown and read by the page's hooks, the percentage is asked for when its
// popup entry is chosen.
constexpr PageRow kPage15[] = {
    Show(1, 72, 1),  Show(2, 80, 1),  Show(4, 0, 1),   Show(5, 4, 1),   Show(6, 64, 1),  Show(7, 68, 1),
    Show(8, 76, 0),  Show(9, 184, 1), Show(10, 12, 0, 0, PageControl::Popup),
    Show(12, 84, 0),                  Show(13, 44, 1), Show(14, 20, 0, kRevertOff),     Show(15, 24, 0),
    Show(17, 28, 1), Show(18, 36, 0, kRowNoRevert, PageControl::Popup),                 Show(19, 32, 1),
    Show(20, 40, 1), Show(21, 48, 1), Show(23, 52, 10, 0, PageControl::Number),          Show(24, 56, 1),
    Show(25, 60, 0), Show(26, 8, 1),  Show(33, 216, 1), Show(34, 220, 0), Show(35, 224, 0),
    Show(0, kShowPercent, 150, 0, PageControl::Nothing),
    Show(0, kShowPlace, 2, 0, PageControl::Nothing),
};

void Page15Place(const PageContext& c) {
    // Item 35 depends on two checkboxes: with item 1 on and item 2 off it stays inactive.
    Activate(c, {35}, PrefsPagesOpeningOn(c, 1) && PrefsPagesOpeningOn(c, 2));
}

void Page15Filled(const PageContext& c) {
    // A stored value outside the popup's three entries is shown as the nearest one, so 0 shows
    // entry 1. Page15Read stores the entry shown, so such a value is replaced when the page is
    // read.
    Popcontrolwertsetzen(c.dialog, It(c, 32), SInt16(std::clamp<SInt32>(ShowWord(kShowPlace), 1, 3)));
    Activate(c, {2}, PrefsPagesOpeningOn(c, 1));
    Activate(c, {5}, PrefsPagesOpeningOn(c, 4));
    Activate(c, {18, 19, 20}, PrefsPagesOpeningOn(c, 17));
    Activate(c, {25}, PrefsPagesOpeningOn(c, 24));
    if (c.append) Useritemsetzen(c.dialog, It(c, 29), Slideshowfolderuseritem);
}

bool Page15Hit(const PageContext& c, SInt16 k) {
    // Checkboxes that have a row are not switched here; the hook reads their state and passes it
    // on to the items that depend on them.
    switch (k) {
        case 1:
            Activate(c, {2}, PrefsPagesOpeningOn(c, 1));
            Page15Place(c);
            return true;
        case 2:
        case 32:
        case 33:
        case 35: Page15Place(c); return true;
        case 4: Activate(c, {5}, PrefsPagesOpeningOn(c, 4)); return true;
        case 17: Activate(c, {18, 19, 20}, PrefsPagesOpeningOn(c, 17)); return true;
        case 22:
            Checkbox(c.dialog, It(c, 22));
            Activate(c, {23}, PrefsPagesOpeningOn(c, 22));
            return true;
        case 24: Activate(c, {25}, PrefsPagesOpeningOn(c, 24)); return true;
        case 10:
            // The last step of this choice is a number the popup cannot show. The dialog works on
            // a copy, and the record changes only when the call reports success.
            if (Popupcontrolwertholen(c.dialog, It(c, 10)) == kPercentEntry) {
                SInt32 percent = ShowWord(kShowPercent);
                if (Getpercent(percent)) SetShowWord(kShowPercent, percent);
            }
            return true;
        case 11:
            pv::services::Selecttheinformation(Live().Browserjpegresolutionchangekind2);
            return true;
        case 28:
            Pfadaliasholen(G_folderptr->Slideshowaliasfolder);
            Pfaduseritemausgeben(c.dialog, It(c, 29), G_folderptr->Slideshowaliasfolder);
            return true;
        case 30: {
            FSSpec datei;
            if (!Pv_standardputfiledialog(datei, Str255(), Str255("Slideshow Settings"), Str255(),
                                          kSlideshowsettingsdateityp))
                return true;
            // The file holds what the page shows, not the values it was
            // opened with: its controls are read back first.
            if (const PageTable* t = FindPageTable(15)) ReadPage(*t, c);
            Slideshowsave(datei);
            return true;
        }
        case 31: {
            FSSpec datei;
            const OSType typ = kSlideshowsettingsdateityp;
            if (!Pv_standardgetfiledialog(&typ, 1, datei)) return true;
            // When opening fails, the alert names the file and the page is not filled again.
            if (const OSErr status = SlideshowOpen(datei); status != noErr)
                Systemalrtausfuehren(status, Str255(datei.name), 0);
            else {
                // The opened file has changed the record but not the controls. Without filling the
                // page again, the next read would write the old states of the controls back over
                // the loaded settings.
                SInt16 eintraege = 0;
                Voreinstellungensetzen(c.dialog, 15, c.frame, eintraege, false);
            }
            return true;
        }
        default: return false;
    }
}

void Page15Read(const PageContext& c) { SetShowWord(kShowPlace, Popupcontrolwertholen(c.dialog, It(c, 32))); }

// ---- Page 16: time per image, text and colours.
constexpr SInt32 kShowAdvance = 128;
constexpr SInt32 kShowFont = 144;
constexpr SInt32 kShowSize = 148;
constexpr SInt32 kShowBackground = 172;
constexpr SInt32 kShowText = 178;
// The advance choice and the font have rows without a control, which give them a default and a
// revert. Page16Filled shows them in items 12, 13 and 3, and Page16Read fetches them from there.
constexpr PageRow kPage16[] = {
    Show(5, kShowSize, 12, 0, PageControl::Number),
    PageRow{9, 0, PageControl::Real, PageStore::Slideshow, nullptr, 140, kNoMin, kNoMax, 10, 1, 50, 0},
    Show(11, 136, 0), Show(18, 132, 0), Show(19, 152, 0), Show(20, 156, 0), Show(21, 160, 1), Show(22, 164, 0),
    Show(23, 188, 0), Show(24, 196, 0), Show(25, 200, 0), Show(26, 228, 0),
    Show(0, kShowAdvance, 0, 0, PageControl::Nothing),
    Show(0, kShowFont, 0, 0, PageControl::Nothing),
};

void Page16Filled(const PageContext& c) {
    // The stored value runs against the button order: 1 turns on item 12 and 0 turns on item 13.
    // Any other value becomes -1, which leaves both off; Page16Read then stores 0, because item 12
    // is not on.
    PrefsPagesOpeningShowRadio(c, 12, 13, ShowWord(kShowAdvance) == 1 ? 0 : ShowWord(kShowAdvance) == 0 ? 1 : -1);
    Popupschriftundgroessesetzen(c.dialog, SInt16(ShowWord(kShowFont)), SInt16(ShowWord(kShowSize)), It(c, 3),
                                 It(c, 6), It(c, 5));
    if (MenuRef fonts = Popupmenuhandleholen(c.dialog, It(c, 3)))
        PrvSetFontMenuItemFonts(fonts, Live().Displaywysiwygfontmenu != 0, 1);
    // On appending, the colour procedures are installed. On a later fill they are called directly,
    // since the colours in the record may have changed while the boxes still show the old ones.
    if (c.append) {
        Useritemsetzen(c.dialog, It(c, 1), Slideshowcolour1useritem);
        Useritemsetzen(c.dialog, It(c, 16), Slideshowcolour2useritem);
    } else {
        Slideshowcolour1useritem(c.dialog, It(c, 1));
        Slideshowcolour2useritem(c.dialog, It(c, 16));
    }
}

bool Page16Hit(const PageContext& c, SInt16 k) {
    switch (k) {
        case 1:
        case 16: {
            const SInt32 offset = k == 1 ? kShowBackground : kShowText;
            // The picker gets a copy, so the slideshow record and the box on screen change only
            // after the user accepts a colour.
            RGBColor colour = ShowColourAt(offset);
            if (PickColour(Point{0, 0}, Str255(), colour)) {
                SetShowColourAt(offset, colour);
                InvalidateItem(c, k);
            }
            return true;
        }
        case 5: Groessemenuesetzen(c.dialog, It(c, 6), It(c, 5)); return true;
        case 6:
            // The chosen size is first written into the field, then the menu is set from the field
            // again, so that both end up showing the same size.
            Popupmenuewertsetzen(c.dialog, It(c, 6), It(c, 5));
            Groessemenuesetzen(c.dialog, It(c, 6), It(c, 5));
            return true;
        case 12:
        case 13: Radiobuttons(c.dialog, It(c, 12), It(c, 13), It(c, k)); return true;
        default: return false;
    }
}

void Page16Read(const PageContext& c) {
    SetShowWord(kShowAdvance, PrefsPagesOpeningOn(c, 12) ? 1 : 0);
    SetShowWord(kShowFont, ChosenFont(c, 3, ShowWord(kShowFont)));
}

// ---- Page 17: printing. The catalog margins are in the unit of "metric
// numbers"; the page's defaults work them out in that unit.
constexpr PageRow kPage17[] = {
    Kept("catalog margin left", 0, kRowComputedDefault),
    Kept("catalog margin top", 0, kRowComputedDefault),
    Kept("catalog margin right", 0, kRowComputedDefault),
    Kept("catalog margin bottom", 0, kRowComputedDefault),
    Check(11, "print show dialog for multiple", 0),
    LongText(13, 60),
};

// The order left, top, right, bottom matches items 5 to 8 of page 17. The index must lie between 0
// and 3. The pointer leads into the record passed in, so writing through it changes the setting
// itself.
double* CatalogMargin(Parameterrec& p, SInt16 i) {
    double* margins[4] = {&p.Catalogmarginleft, &p.Catalogmargintop, &p.Catalogmarginright, &p.Catalogmarginbottom};
    return margins[i];
}

void Page17Before(const PageContext& c) {
    for (SInt16 i = 0; i < 4; ++i) Setzeitemtextausextended(c.dialog, It(c, 5 + i), *CatalogMargin(Live(), i), 2, true);
}

void Page17Read(const PageContext& c) {
    // A margin whose field holds no number keeps its old value while the others are still taken.
    // The numbers are stored in the unit they were shown in, without conversion.
    for (SInt16 i = 0; i < 4; ++i) TakeReal(c, SInt16(5 + i), *CatalogMargin(Live(), i));
}

// ---- Page 20: general.
constexpr SInt16 kNotesMessage = 196;
// Entry 1 is centimetres and entry 2 is inches. While the page is in use this tells which unit the
// margins in Live() are in at the moment, which can differ from "metric numbers" until the page is
// read.
SInt16 g_unitEntry = 1;  // the unit entry page 20 showed before the last choice

constexpr PageRow kPage20[] = {
    Check(3, "show splash screen", 1, kRowToggles | kRowInert),
    Check(4, "open allow display of invisible", 0),
    Kept("show all menu items", 1, kRowComputedDefault),
    Kept("show save command", 1, kRowComputedDefault),
    Hidden(13), Hidden(15), Hidden(28), Hidden(31),
    Check(18, "display use zoom effect", 1),
    Kept("default list font standard", 0, kRowComputedDefault),
    Kept("default list font small", 0, kRowComputedDefault),
    Check(22, "display wysiwyg font menu", 0),
    Check(23, "update check weekly", 1),
    Unkeyed(24, PageControl::Checkbox, &Parameterrec::Aliaschainfollow, 1, kRowToggles),
    Check(25, "browser number sorting", 1),
    Check(26, "batch silent mode", 0),
    Check(27, "display show script menu", 1),
    Check(29, "custom sound effects", 1),
    Check(30, "display toggle preference shortcut", 0),
    Check(32, "misc verbose console", 0),
    // Page 14's margin setting belongs to this page's defaults too.
    Kept("add margin after minimum", 0),
};

// Converts the eight margins held in the unit of "metric numbers".
void ConvertMargins(Parameterrec& p, bool toCentimetres) {
    // The margins carry no mark of their unit, so this must run exactly once for each change: 1
    // inch becomes 2.54, and a second call in the same direction would make that about 6.45.
    for (double* m : {&p.Catalogmarginleft, &p.Catalogmargintop, &p.Catalogmarginright, &p.Catalogmarginbottom,
                      &p.Listmarginleft, &p.Listmargintop, &p.Listmarginright, &p.Listmarginbottom})
        *m = toCentimetres ? Zollincmumrechnen(*m) : Cminzollumrechnen(*m);
}

void ShowMenuChoices(const PageContext& c) {
    Controlstatussetzen(c.dialog, It(c, 5), Live().Showallmenuitems != 0);
    Controlstatussetzen(c.dialog, It(c, 6), Live().Showallmenuitems == 0);
    Controlstatussetzen(c.dialog, It(c, 7), Live().Showsavecommand != 0);
}

void Page20Filled(const PageContext& c) {
    // Defaults and Revert leave "metric numbers" as it is: margins the popup
    // converted go back to its unit, so that they never stand in the other.
    const SInt16 entry = Live().Metricnumbers != 0 ? 1 : 2;
    // Suppose "metric numbers" is on and the user has switched the popup to inches. The margins
    // are then in inches and g_unitEntry is 2; a new fill finds entry 1 and converts them back to
    // centimetres. On appending nothing is converted, because the remembered entry may stem from
    // an earlier use of the dialog.
    if (!c.append && g_unitEntry != entry) ConvertMargins(Live(), entry == 1);
    g_unitEntry = entry;
    Popcontrolwertsetzen(c.dialog, It(c, 1), g_unitEntry);
    // While the settings are locked, the stored choices are not put into the three controls, so
    // what these show must not be read back; Page20Read makes the same test.
    if (Vorlocked()) Activate(c, {5, 6, 7}, false);
    else ShowMenuChoices(c);
    // File Mappings registers the formats with the desktop (shared-mime-info,
    // the desktop entry and mimeapps.list): shown, as Internet Config is here.
    Popupschriftsetzen(c.dialog, SInt16(Live().Defaultlistfontstandard), It(c, 20));
    Popupschriftsetzen(c.dialog, SInt16(Live().Defaultlistfontsmall), It(c, 21));
    Separators(c, {10, 11});
}

bool Page20Hit(const PageContext& c, SInt16 k) {
    Parameterrec& p = Live();
    switch (k) {
        case 1: {
            const SInt16 entry = Popupcontrolwertholen(c.dialog, It(c, 1));
            // Choosing the entry already shown converts nothing. On a real change the margins are
            // converted at once, and g_unitEntry is updated after the comparison that needs its
            // old value.
            if (entry != g_unitEntry && (entry == 1 || entry == 2)) ConvertMargins(p, entry == 1);
            if (entry == 1 || entry == 2) g_unitEntry = entry;
            return true;
        }
        case 5:
        case 6: Radiobuttons(c.dialog, It(c, 5), It(c, 6), It(c, k)); return true;
        case 7: Checkbox(c.dialog, It(c, 7)); return true;
        case 8:
            if (!Vorlocked()) {
                if (!Sperresetzen()) return true;
                // The choices are stored before the controls are cleared and made inactive below.
                // In the other order the cleared buttons would be read and the user's choices
                // lost.
                p.Showallmenuitems = PrefsPagesOpeningOn(c, 5) ? 1 : 0;
                p.Showsavecommand = PrefsPagesOpeningOn(c, 7) ? 1 : 0;
                for (SInt16 item : {5, 6, 7}) Controlstatussetzen(c.dialog, It(c, item), false);
                Activate(c, {5, 6, 7}, false);
            } else if (Sperreaufheben()) {
                Activate(c, {5, 6, 7}, true);
                // The controls were cleared when the lock was set, so after unlocking their states
                // are brought back from the record.
                ShowMenuChoices(c);
            }
            return true;
        case 12:
            // This takes effect in the live data immediately and does not wait for the page to be
            // read.
            std::fill(std::begin(G_notearr), std::end(G_notearr), 0);
            p.Displayshowfirststeps = 1;
            ALRTOK(kNotesMessage, Str255(), Str255(), 0);
            return true;
        case 16: Interneteinstellungen(true); return true;
        default: return false;
    }
}

void Page20Read(const PageContext& c) {
    Parameterrec& p = Live();
    // With the lock on, the buttons do not reflect the settings; reading them would overwrite the
    // stored choices.
    if (!Vorlocked()) {
        p.Showallmenuitems = PrefsPagesOpeningOn(c, 5) ? 1 : 0;
        p.Showsavecommand = PrefsPagesOpeningOn(c, 7) ? 1 : 0;
    }
    // Without all menu items, the three window settings are switched off along with them. Turning
    // the menu items on again later does not bring these three back.
    if (p.Showallmenuitems == 0) p.Showtoolboxwindow = p.Showinformationwindow = p.Showpositionwindow = 0;
    // Only the unit flag is stored here. The margins were already converted by Page20Hit when the
    // popup changed, so converting them again would be wrong.
    p.Metricnumbers = Popupcontrolwertholen(c.dialog, It(c, 1)) == 1 ? 1 : 0;
    p.Defaultlistfontstandard = ChosenFont(c, 20, p.Defaultlistfontstandard);
    p.Defaultlistfontsmall = ChosenFont(c, 21, p.Defaultlistfontsmall);
}

// ---- Page 21: text conversion and IPTC export. "batch text conversion"
// holds two choices: items 1 to 5 in its high byte, 6 to 10 in its low byte.
constexpr PageRow kPage21[] = {
    Kept("batch text conversion", 0 * 256 + 1),
    Kept("iptc separator", ';'),
    Check(15, "batch one file for each iptc export", 0),
};

void Page21Filled(const PageContext& c) {
    // Going through an unsigned value keeps the high byte in the range 0 to 255 when the stored
    // number is negative. The default 1 splits into 0 and 1, which turns on items 1 and 7.
    const auto both = UInt16(Live().Batchtextconversion);
    PrefsPagesOpeningShowRadio(c, 1, 5, both >> 8);
    PrefsPagesOpeningShowRadio(c, 6, 10, both & 0xFF);
    const Str255 separator(std::string(1, char(Live().Iptcseparator)));
    ItemTextSetzen(c.dialog, It(c, 14), separator);
    // The separator is selected so that the next key typed replaces it instead of being added to
    // it.
    Itemtextselektieren(c.dialog, It(c, 14));
}

bool Page21Hit(const PageContext& c, SInt16 k) {
    if (k < 1 || k > 10) return false;
    // The ten buttons form two independent groups of five: a click on item 8 gives a first item of
    // 6 and affects only items 6 to 10.
    const SInt16 first = k <= 5 ? 1 : 6;
    Radiobuttons(c.dialog, It(c, first), It(c, SInt16(first + 4)), It(c, k));
    return true;
}

void Page21Read(const PageContext& c) {
    Parameterrec& p = Live();
    const auto both = UInt16(p.Batchtextconversion);
    // The old bytes serve as fallback, so a group with no button on keeps its half of the setting.
    // With items 3 and 9 on, the halves are 2 and 3, and the stored number is 2 * 256 + 3 = 515.
    const SInt32 high = RadioPosition(c, 1, 5, both >> 8), low = RadioPosition(c, 6, 10, both & 0xFF);
    p.Batchtextconversion = SInt16(UInt16(((high & 0xFF) << 8) | (low & 0xFF)));
    Str255 separator;
    Itemtextholen(c.dialog, It(c, 14), separator);
    // Only the first byte of the field counts, and an empty field keeps the old separator. The
    // unsigned conversion stops bytes above 127 from being stored as negative numbers.
    if (!separator.empty()) p.Iptcseparator = UInt8(separator.view()[0]);
}

// ---- Page 23: batch conversion.
constexpr PageRow kPage23[] = {
    PrefsPagesOpeningRadio(1, 2, "batch show errors", 0, kRowLastState),
    Number(4, "batch idle time", 1, 120, 30),
    Check(6, "batch copy unknown files", 0),
    Check(7, "batch create complete log", 0),
};

// ---- Page 22: EPS and PostScript through an interpreter.
constexpr SInt16 kLinkAddresses = 3400;
// The order has to match the entries of popup 4, because entry numbers are turned into depths by
// position: entry 3 stands for kDepths[2], which is 16.
constexpr SInt32 kDepths[] = {1, 8, 16, 32};
constexpr PageRow kPage22[] = {
    Unkeyed(2, PageControl::Number, &Parameterrec::Epsresolution, 150, 0, 0, 21, 1200),
    Unkeyed(0, PageControl::Nothing, &Parameterrec::Epsdepth, 32),
    PrefsPagesOpeningRadio(5, 7, "open eps interpreter", 0),
    LongText(8, 40),
    Check(12, "open eps without helper", 0),
    Kept("open eps add showpage", 1),
    Kept("open eps add showpage if required", 1),
    Kept("open eps gs", 0),
    Kept("open eps q command", 1),
};

void Page22Before(const PageContext&) {
    // Three buttons, items 5 to 7, share this setting, so the stored value is brought into 0 to 2
    // for one of them to match.
    Live().Openepsinterpreter = std::clamp<SInt32>(Live().Openepsinterpreter, 0, 2);
}

void Page22Filled(const PageContext& c) {
    Activate(c, {5, 6}, true);
    // A stored depth that is not in the table, such as 24, leaves the popup as it is. Page22Read
    // then stores the depth of whatever entry the popup shows.
    for (SInt16 e = 0; e < SInt16(std::size(kDepths)); ++e)
        if (kDepths[e] == Live().Epsdepth) Popcontrolwertsetzen(c.dialog, It(c, 4), SInt16(e + 1));
    if (c.append) {
        Useritemsetzen(c.dialog, It(c, 9), Link1useritem);
        Useritemsetzen(c.dialog, It(c, 11), Link2useritem);
    }
}

bool Page22Hit(const PageContext& c, SInt16 k) {
    switch (k) {
        case 9:
        case 11: {
            Str255 address;
            PVGetIndString(address, kLinkAddresses, k == 9 ? 4 : 3);
            pv::services::Pvopenwebbrowserwithurl(address);
            return true;
        }
        case 10: {
            StandardFileReply reply;
            // Cancelling the file choice, or failing to make the alias below, ends here with the
            // interpreter chosen earlier still in place.
            if (!Applikationauswaehlen(reply, FourCC("APPL")) || !reply.sfGood) return true;
            AliasHandle made = nullptr;
            if (Newaliasfuerfile(reply.sfFile, made) != noErr || !made) return true;
            AliasHandle& slot = G_folderptr->Ghostscriptalias;
            // The folder record owns its alias handle, so the old one has to be released before
            // the slot is overwritten or its memory would be lost. This happens only once the new
            // alias exists, so the slot is not left pointing to a released handle.
            if (slot) DisposeHandle(reinterpret_cast<Handle>(slot));
            slot = made;
            return true;
        }
        case 13:
        case 14: Epsoptionendialog(); return true;
        default: return false;
    }
}

void Page22Read(const PageContext& c) {
    const SInt16 entry = Popupcontrolwertholen(c.dialog, It(c, 4));
    // The entry is checked before it becomes an index, so a popup without a valid choice keeps the
    // stored depth.
    if (entry >= 1 && entry <= SInt16(std::size(kDepths))) Live().Epsdepth = kDepths[entry - 1];
}

// After the rows, the hooks stand in the order before, filled, hit, read; pages whose rows do all
// the work leave them out. The before, filled and read hooks have the same signature, so the
// compiler does not notice when two of them are swapped, and a skipped one needs its nullptr.
constexpr PageTable kTables[] = {
    {3, 7, kPage3},
    {4, 0, kPage4},
    {5, kTableIndexItem, kPage5, Page5Before, Page5Filled, Page5Hit},
    {6, 2, kPage6, nullptr, Page6Filled, Page6Hit, Page6Read},
    {8, 0, kPage8, nullptr, Page8Filled, Page8Hit},
    {9, 4, kPage9, nullptr, nullptr, nullptr, Page9Read},
    {10, 0, kPage10},
    {11, 0, kPage11, nullptr, Page11Filled, Page11Hit},
    {19, 0, kPage19},
    {12, 6, kPage12, Page12Before, Page12Filled, Page12Hit, Page12Read},
    {13, 12, kPage13},
    {24, 0, kPage24},
    {14, 1, kPage14, nullptr, Page14Filled},
    {18, 0, kPage18, nullptr, Page18Filled, Page18Hit},
    {15, 23, kPage15, nullptr, Page15Filled, Page15Hit, Page15Read},
    {16, 5, kPage16, nullptr, Page16Filled, Page16Hit, Page16Read},
    {17, 5, kPage17, Page17Before, nullptr, nullptr, Page17Read},
    {20, 0, kPage20, nullptr, Page20Filled, Page20Hit, Page20Read},
    {21, 0, kPage21, nullptr, Page21Filled, Page21Hit, Page21Read},
    {22, 2, kPage22, Page22Before, Page22Filled, Page22Hit, Page22Read},
    {23, 0, kPage23},
};

}  // namespace
}  // namespace pv::prefs::openingpages

namespace pv::prefs {

// The span points into a constant table that lasts as long as the program, so callers may keep it
// and nothing is copied.
std::span<const PageTable> OpeningPages() { return openingpages::kTables; }

}  // namespace pv::prefs
