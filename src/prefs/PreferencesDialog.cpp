/*
 * Runs the modal preferences dialog: a scrolled list of pages at the left, and the chosen page's
 * items appended behind the dialog's own. Edits go straight into the global records: leaving a
 * page reads its items back, and showing one fills them from there. The current page is kept in
 * the main record itself, as Prefslastselection. Callbacks for drawing, events, the wheel and help
 * reach the open dialog through g_state or a pointer to the same state. OK reads the last page and
 * applies the result; Cancel puts back the copies taken when the dialog opened.
 */
#include "prefs/PreferencesDialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#include "bridges/PrvControls.h"
#include "bridges/PrvSystem.h"
#include "bridges/PrvTextDrawing.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/Geometry.h"
#include "foundation/HandlerInstallation.h"
#include "foundation/InternalFonts.h"
#include "foundation/Messages.h"
#include "foundation/RealNumbers.h"
#include "foundation/ModalDialogs.h"
#include "foundation/UpperCalls.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextUtils.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/Controls.h"
#include "platform/ui/HelpTags.h"
#include "platform/ui/Icons.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ScreenDevices.h"
#include "prefs/ExternalEditorMenu.h"
#include "foundation/Aliases.h"
#include "platform/files/Files.h"
#include "prefs/FolderRecord.h"
#include "prefs/PageDefaults.h"
#include "prefs/Parameterrec.h"
#include "prefs/PrefsButtonDialogs.h"
#include "prefs/PrefsPages.h"
#include "prefs/PrefsScrolledRows.h"
#include "prefs/SettingsRecords.h"
#include "records/BatchRecords.h"
#include "records/BrowserRecords.h"
#include "records/Globals.h"
#include "records/SlideshowSettings.h"

namespace pv::prefs {
namespace {

constexpr SInt16 kPrefsDialog = 138;
constexpr SInt16 kPrefsSlot = 29;
// Start value only; Voreinstellungen replaces it with the item count of the dialog as loaded.
constexpr SInt16 kFrameItems = 6;
constexpr SInt16 kPageNames = 8000;
constexpr SInt16 kPageTitles = 8001;
constexpr SInt16 kGroupNames = 132;
// A page's help strings are in list 13000 + page, one string for each page item: item 3 of page 5
// is string 3 of list 13005.
constexpr SInt16 kPageHelpBase = 13000;
// Page numbers start at 1, so page 1 appends item list 1000 and page 53 list 1052.
constexpr SInt16 kPageListBase = 999;
// The item list shown for a page whose own list is not there.
constexpr SInt16 kPageNotBuilt = 31380;
constexpr SInt16 kRowHeight = 14;
// BuildPageList drops further entries without notice once the list holds this many.
constexpr SInt16 kListMax = 100;
constexpr SInt16 kProcSlots = 20;
constexpr SInt16 kKeyUp = 126;
constexpr SInt16 kKeyDown = 125;
// An ordinary entry with a page number, not a group heading: filling it flips whether the format
// pages are listed below it.
constexpr SInt16 kFormatHeading = 53;

// Pages drawn indented: the format pages and their heading.
constexpr SInt32 kIndented[] = {4,  5,  6,  8,  9,  10, 11, 19, 22, 28, 30, 32, 33, 38,
                                40, 42, 44, 45, 46, 49, 50, 53, 54, 56, 60, 63, 68};

// Every alias handle of the folder record the pages edit, for Cancel.
std::vector<AliasHandle*> EditedAliases(Folderrec& f) {
    // Pointers to the fields are returned, not the handles, so that Restore can replace them.
    // Copies are matched to fields by index, so the order must be the same on both calls. An alias
    // field left out here is not put back by Cancel.
    std::vector<AliasHandle*> a;
    for (AliasHandle& h : f.Slideshowmovefolder) a.push_back(&h);
    for (AliasHandle& h : f.Externaleditor) a.push_back(&h);
    for (AliasHandle* h : {&f.Slideshowaliasfolder, &f.Epstopictalias, &f.Ghostscriptalias, &f.Browseropenwithalias,
                           &f.Scratchaliasfolder, &f.Slideshowlogoalias, &f.Backgroundimagealias, &f.SRGBalias,
                           &f.CMYKalias, &f.RGBalias, &f.Uncalibratedalias, &f.Iccalias, &f.Browserselected,
                           &f.Slideshowsound, &f.Downloadscript, &f.Iphotolib, &f.Imageutilitysource,
                           &f.Imageutilitytarget, &f.Backgroundlandscape, &f.Backgroundportrait})
        a.push_back(h);
    return a;
}

// Null gives null, while an empty handle gives a new empty one. Both handles are dereferenced only
// after the allocation, so no pointer into a block is held across it.
Handle Duplicate(Handle h) {
    if (!h) return nullptr;
    const Size n = GetHandleSize(h);
    Handle d = NewHandle(n);
    if (d && n > 0) std::memcpy(*d, *h, std::size_t(n));
    return d;
}

// Compares contents, not identity. Two nulls are equal; null and an empty handle are not.
bool SameHandle(Handle a, Handle b) {
    if (!a || !b) return a == b;
    const Size n = GetHandleSize(a);
    return n == GetHandleSize(b) && (n == 0 || std::memcmp(*a, *b, std::size_t(n)) == 0);
}

// Everything the dialog may change outside the main record, as it was when
// the dialog opened.
struct OpenRecords {
    // The initialisers below copy the live records during construction, so the object has to be
    // made before a page can change them.
    std::unique_ptr<Prefstrrec> strings = std::make_unique<Prefstrrec>(*G_prefstrptr);
    Speichereinstellungen save = *G_saveprefsptr;
    Slideshowsettingsrec show = *G_slideshowsettingsptr;
    Handle effect = Duplicate(Geffekthdl);  // the slideshow's transition effect
    std::array<SInt32, kSaveformatCount + 1> switches{};
    // Indexed by format number from 1, like the global array; slot 0 stays null.
    std::array<Handle, kSaveformatCount + 1> extensions{};
    std::vector<Handle> aliases;

    // The whole global switch array is copied, so it must not have more entries than switches.
    OpenRecords() {
        std::copy(std::begin(G_savefilteraktivarr), std::end(G_savefilteraktivarr), switches.begin());
        for (SInt16 n = 1; n <= kSaveformatCount; ++n) extensions[std::size_t(n)] = Duplicate(G_sicherneigeneendungarr[n]);
        for (AliasHandle* h : EditedAliases(*G_folderptr)) aliases.push_back(Duplicate(reinterpret_cast<Handle>(*h)));
    }
    // Frees the copies still owned here. After OK that is all of them; after Restore only those
    // that did not become live handles, since Restore sets the others to null.
    ~OpenRecords() {
        for (Handle& h : extensions)
            if (h) DisposeHandle(h);
        for (Handle& h : aliases)
            if (h) DisposeHandle(h);
        if (effect) DisposeHandle(effect);
    }
    OpenRecords(const OpenRecords&) = delete;
    OpenRecords& operator=(const OpenRecords&) = delete;

    // Puts everything back; the duplicates become the live handles.
    void Restore() {
        *G_prefstrptr = *strings;
        *G_saveprefsptr = save;
        *G_slideshowsettingsptr = show;
        // With equal contents the live handle stays in place and the destructor frees the copy.
        // Otherwise the copy goes live and is set to null here, so that it is not disposed of
        // twice.
        if (!SameHandle(Geffekthdl, effect)) {
            if (Geffekthdl) DisposeHandle(Geffekthdl);
            Geffekthdl = effect;
            effect = nullptr;
        }
        std::copy(switches.begin(), switches.end(), std::begin(G_savefilteraktivarr));
        for (SInt16 n = 1; n <= kSaveformatCount; ++n) {
            // The own extensions are swapped without a comparison, so these live handles change on
            // every Cancel.
            Handle& live = G_sicherneigeneendungarr[n];
            if (live) DisposeHandle(live);
            live = extensions[std::size_t(n)];
            extensions[std::size_t(n)] = nullptr;
        }
        // Gives the fields in the order the constructor used, so live[i] belongs to aliases[i].
        const auto live = EditedAliases(*G_folderptr);
        for (std::size_t i = 0; i < live.size(); ++i) {
            Handle now = reinterpret_cast<Handle>(*live[i]);
            // An alias with unchanged contents keeps its live handle; the destructor frees the
            // copy.
            if (SameHandle(now, aliases[i])) continue;
            if (now) DisposeHandle(now);
            *live[i] = reinterpret_cast<AliasHandle>(aliases[i]);
            aliases[i] = nullptr;
        }
    }
};

// State of the one open dialog. Voreinstellungen owns it, and the callbacks use it until that
// routine clears g_state.
struct DialogState {
    DialogRef dialog = nullptr;
    bool nested = false;
    // Number of the dialog's own items. Page item k is dialog item frame + k: with a frame of 6,
    // page item 25 is dialog item 31.
    SInt16 frame = kFrameItems;
    SInt16 pageItems = 0;
    // Differs from Prefslastselection while pages change: it is 0 from the removal of the old
    // items until the new ones are appended.
    SInt16 shown = 0;  // the page whose items are appended (0: none)
    std::vector<PrefListEntry> list;
    ControlRef listScroll = nullptr;
    // listRect includes the scroll bar; rowArea is the part inside the border where rows are drawn
    // and clicked.
    Rect listRect{}, rowArea{};
    SInt16 visibleRows = 0;
    // openCopy stays as it was at opening and serves Cancel. snapshot is taken anew whenever a
    // page is filled and serves the revert button.
    std::unique_ptr<Parameterrec> openCopy, snapshot;
    std::unique_ptr<Slideshowsettingsrec> showSnapshot;
    std::unique_ptr<OpenRecords> records;
    ToolbarCopy toolbar;  // page 57 edits this copy; OK writes it back
    SInt32 page5Index = 0;     // the last number seen in page 5's index field
    double page6Value = 0;     // the last value seen in page 6's size field
    EventHandlerRef wheel = nullptr;
};

// Does not own the state. Null means that no dialog is open, which the callbacks test and which
// lets Voreinstellungen refuse a second opening.
DialogState* g_state = nullptr;

// The live record: a change made through this reference counts at once, and Cancel has to undo it.
Parameterrec& P() { return *G_origingParameterPtr; }

// Room for two rectangles is enough, as only "more than one" matters.
bool ScreensAvailable() {
    Rect r[2];
    return ActiveScreens(r, 2) > 1;
}

Str255 ListString(SInt16 list, SInt32 index) {
    Str255 s;
    PVGetIndString(s, list, SInt16(index));
    return s;
}

// Gives -1 when the current page is not in the list; callers have to allow for that.
SInt32 IndexOfShown(const DialogState& s) {
    SInt32 at = -1;
    for (std::size_t i = 0; i < s.list.size(); ++i)
        if (s.list[i].page == P().Prefslastselection) at = SInt32(i);
    return at;
}

SInt32 ScrollValue(const DialogState& s) { return s.listScroll ? GetControlValue(s.listScroll) : 0; }

// Any value may be passed: it is limited to the bar's range, so callers can add or subtract
// without checking the ends.
void SetScrollValue(DialogState& s, SInt32 v) {
    if (s.listScroll) SetControlValue(s.listScroll, SInt16(std::clamp<SInt32>(v, 0, GetControlMaximum(s.listScroll))));
}

// ---- Drawing the list

void Preflistzeile(const DialogState& s, SInt32 row) {
    // Row counts from the top of the visible part: scrolled to 12, row 3 shows entry 15 and starts
    // 42 pixels below the top of the area.
    const SInt32 e = ScrollValue(s) + row;
    const SInt16 y = SInt16(s.rowArea.top + kRowHeight * row);
    Rect r{y, s.rowArea.left, SInt16(y + kRowHeight), s.rowArea.right};
    RGBColor white{0xFFFF, 0xFFFF, 0xFFFF}, black{0, 0, 0};
    RGBForeColor(&white);
    PaintRect(&r);
    RGBForeColor(&black);
    // A row past the end of the list has been painted white by now, which wipes what stood there
    // before the list became shorter.
    if (e < 0 || e >= SInt32(s.list.size())) return;
    const PrefListEntry& entry = s.list[std::size_t(e)];
    Genevasetzen();
    TextSize(10);
    const bool heading = entry.page < 0;
    Str255 text = heading ? ListString(kGroupNames, entry.group) : ListString(kPageNames, entry.page);
    const SInt16 indent = heading ? 0 : (IndentedPage(entry.page) ? 32 : 16);
    // The text may use the row from its indent to one pixel before the
    // scroll bar: headings 5 pixels less than the row, pages 21, the
    // format pages (indented twice) 37.
    const SInt16 width = SInt16((r.right - r.left) - indent - 5);
    Style face = heading ? Style(bold) : Style(normal);
    TextFace(face);
    // A name that is too wide is first condensed and measured again; only if it still does not fit
    // is its end cut off.
    if (StringWidth(text.data) > width) {
        face = Style(face | condense);
        TextFace(face);
        if (StringWidth(text.data) > width) TruncString(width, text, smTruncEnd);
    }
    // The icon covers pixels 22 to 32 of the row. The text of this indented page starts at 32 + 4
    // = 36, so they do not overlap.
    if (entry.page == kFormatHeading) {
        Rect icon{SInt16(y + 1), SInt16(r.left + 22), SInt16(y + 12), SInt16(r.left + 33)};
        if (CIconHandle ci = GetCIcon(P().Saveshowformats != 0 ? 555 : 553)) {
            PlotCIcon(&icon, ci);
            DisposeCIcon(ci);
        }
    }
    // Nothing of the row reaches the scroll bar beside it.
    RgnHandle clip = NewRgn();
    if (clip) GetClip(clip);
    ClipRect(&r);
    MoveTo(SInt16(r.left + indent + 4), SInt16(y + 10));
    DrawString(text.data);
    if (clip) {
        SetClip(clip);
        DisposeRgn(clip);
    }
    // The last of the row's 14 pixel lines is erased after the text, which leaves a line between
    // rows.
    Rect sep{SInt16(y + 13), r.left, SInt16(y + 14), r.right};
    EraseRect(&sep);
    // Inverting comes last, so that it takes in the background, icon, text and separator of the
    // current page's row.
    if (entry.page == P().Prefslastselection) InvertRect(&r);
    TextSize(12);
    TextFace(normal);
    TextFont(systemFont);
}

// Called from event and control callbacks, so the caller's port is put back afterwards.
void DrawRows(const DialogState& s) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortDialogPort(s.dialog);
    for (SInt32 row = 0; row < s.visibleRows; ++row) Preflistzeile(s, row);
    SetPort(saved);
}

void Preflistuseritem(DialogRef dialog, DialogItemIndex item) {
    if (!g_state) return;
    Rect r = Itemrechteck(dialog, item);
    Grauesrechteck(r);
    if (g_state->listScroll) Draw1Control(g_state->listScroll);
    Setupforecolor(238);
    // The whole area is painted first because DrawRows covers full rows only; a strip of up to 13
    // pixels can remain below them.
    PaintRect(&g_state->rowArea);
    RGBColor black{0, 0, 0};
    RGBForeColor(&black);
    DrawRows(*g_state);
}

void Preflisttitel(DialogRef dialog, DialogItemIndex item) {
    Rect r = Itemrechteck(dialog, item);
    r.bottom = SInt16(r.bottom - 2);
    RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&black);
    PaintRect(&r);
    RGBForeColor(&white);
    TextFace(bold);
    Genevasetzen();
    MoveTo(SInt16(r.left + 5), SInt16(r.top + 12));
    // The title follows Prefslastselection, so the selection must be set before this item is
    // drawn.
    const Str255 title = ListString(kPageTitles, P().Prefslastselection);
    DrawString(title.data);
    TextFace(normal);
    TextFont(systemFont);
    RGBForeColor(&black);
}

// Needs the finished list and the open dialog, since both the bar's range and the rectangles come
// from them.
void LayoutList(DialogState& s) {
    s.listRect = Itemrechteck(s.dialog, 5);
    s.rowArea = Rect{SInt16(s.listRect.top + 1), SInt16(s.listRect.left + 1), SInt16(s.listRect.bottom - 1),
                     SInt16(s.listRect.right - 16)};
    // Only full rows count: an area 300 pixels high shows 21 rows, which use 294.
    s.visibleRows = SInt16(std::max(0, (s.rowArea.bottom - s.rowArea.top) / kRowHeight));
    Rect bar{s.listRect.top, SInt16(s.listRect.right - 16), s.listRect.bottom, s.listRect.right};
    const SInt32 n = SInt32(s.list.size());
    SInt16 value = 0, maximum = 0;
    if (n > s.visibleRows) {
        maximum = SInt16(n - s.visibleRows);
        // Puts the current page near the middle. With 40 entries, 21 rows and the page at index
        // 25, the value is 25 - 10 = 15, within the maximum of 19. An index of -1 ends at 0.
        value = SInt16(std::clamp<SInt32>(IndexOfShown(s) - s.visibleRows / 2, 0, maximum));
    }
    // The bar is made even if all entries fit, with a maximum of 0; the list can grow later when
    // the format pages are shown.
    s.listScroll = NewControl(GetDialogWindow(s.dialog), &bar, Str255().data, true, value, 0, maximum,
                              Scrollbarprocholen(true), 0);
    if (s.listScroll && n > s.visibleRows) PrvSetControlViewSize(s.listScroll, s.visibleRows);
}

void Preflistarrinit(DialogState& s, bool nested) {
    s.list = BuildPageList(nested, P().Saveshowformats != 0, ScreensAvailable(), BrowserOrBatchWindowOpen());
    bool listed = false;
    for (const PrefListEntry& e : s.list) listed = listed || (e.page >= 1 && e.page == P().Prefslastselection);
    // The remembered page may be missing, for instance a format page while these are hidden, or
    // page 2 with one screen. Page 1 is in the list in each case.
    if (!listed) P().Prefslastselection = 1;
}

// ---- Pages

void ReleaseProcs(DialogState&) {
    // The draw procedures of user items are plain function pointers here:
    // nothing to release beyond forgetting them with the items.
}

// Makes the new rows visible at once, as scrolling also happens inside control tracking, before
// the event loop runs again.
void FlushDialog(const DialogState& s) { PrvFlushWindow(GetDialogWindow(s.dialog)); }

void Preflistauswahl(DialogState& s, SInt32 index) {
    if (index < 0 || index >= SInt32(s.list.size())) return;
    const SInt32 v = ScrollValue(s);
    const SInt32 old = P().Prefslastselection;
    // The old page is read first, while its items still exist and before the selection moves on.
    Voreinstellungenholen(s.dialog, SInt16(old), s.frame, s.pageItems);
    P().Prefslastselection = s.list[std::size_t(index)].page;
    Voreinstellungensetzen(s.dialog, SInt16(P().Prefslastselection), s.frame, s.pageItems, true);
    // The index is looked up again because filling page 53 rebuilds the list, after which the
    // index passed in may mean another entry.
    SInt32 d = 0;
    for (std::size_t i = 0; i < s.list.size(); ++i)
        if (s.list[i].page == P().Prefslastselection) d = SInt32(i);
    // Scrolls only as far as needed. With 20 rows scrolled to 10, entry 30 is just below the view
    // and gives 30 - 20 + 1 = 11.
    if (v > d) SetScrollValue(s, d);
    else if (d >= v + s.visibleRows) SetScrollValue(s, d - s.visibleRows + 1);
    DrawRows(s);
}

void ScrollListBy(DialogState& s, SInt32 amount) {
    SetScrollValue(s, ScrollValue(s) + amount);
    DrawRows(s);
    FlushDialog(s);
}

// Runs repeatedly while the button is held on the scroll bar. It gets no state of its own, hence
// g_state.
void Voreinstellungenaction(ControlRef control, ControlPartCode part) {
    if (!g_state) return;
    // At least one row, so that a page click still moves the list when no full row fits.
    const SInt32 page = std::max<SInt32>(1, g_state->visibleRows);
    switch (part) {
        case kControlUpButtonPart: ScrollListBy(*g_state, -1); break;
        case kControlDownButtonPart: ScrollListBy(*g_state, 1); break;
        case kControlPageUpPart: ScrollListBy(*g_state, -page); break;
        case kControlPageDownPart: ScrollListBy(*g_state, page); break;
        default: DrawRows(*g_state); break;  // the thumb, tracked live
    }
    (void)control;
}

// The right and bottom edges are outside, so adjoining rectangles do not both claim a point.
bool InRect(Point p, const Rect& r) { return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom; }

// Returns true only for the keys that stand for OK and Cancel, with their item number set. Events
// used up here become null events, so the modal loop does not act on them again; others pass
// through unchanged.
Boolean PrefsFilter(DialogRef dialog, EventRecord* event, DialogItemIndex* item) {
    if (!g_state || !event) return false;
    DialogState& s = *g_state;
    if (event->what == mouseDown) {
        GrafPtr saved = nullptr;
        // GlobalToLocal works in the current port, so the dialog's port is set for the conversion
        // and the old one put back.
        GetPort(&saved);
        SetPortDialogPort(dialog);
        Point p = event->where;
        GlobalToLocal(&p);
        SetPort(saved);
        ControlRef hit = nullptr;
        const ControlPartCode part = FindControl(p, GetDialogWindow(dialog), &hit);
        if (hit && hit == s.listScroll && part != 0) {
            // Returns only when the button is released; the list is scrolled meanwhile by the
            // action procedure.
            TrackControl(hit, p, Voreinstellungenaction);
            DrawRows(s);
            event->what = nullEvent;
            return false;
        }
        // The scrolled rows and lists of pages 48, 57 and 66.
        if (s.shown != 0 && ScrolledRowsMouseDown(dialog, s.frame, p, event->modifiers)) {
            event->what = nullEvent;
            return false;
        }
        if (InRect(p, s.rowArea)) {
            // A click 30 pixels below the top of the rows, with the list scrolled to 4, hits row
            // 30 / 14 = 2 and so entry 6.
            const SInt32 e = ScrollValue(s) + (p.v - s.rowArea.top) / kRowHeight;
            event->what = nullEvent;
            if (e >= SInt32(s.list.size())) return false;
            const PrefListEntry& entry = s.list[std::size_t(e)];
            if (entry.page < 0) return false;
            // A click on the current page does nothing, except on page 53, where each further
            // click flips the format list again.
            if (entry.page == P().Prefslastselection && entry.page != kFormatHeading) return false;
            Preflistauswahl(s, e);
            return false;
        }
        return false;
    }
    if (event->what == keyDown || event->what == autoKey) {
        const auto ch = static_cast<unsigned char>(event->message & charCodeMask);
        const SInt16 code = SInt16((event->message & keyCodeMask) >> 8);
        if (Returntaste(ch) || Entertaste(ch)) {
            *item = 1;
            // Shows the button as pressed, since the key gives it no click of its own.
            Buttoninvertieren(dialog, 1);
            return true;
        }
        if (Canceltaste(ch, event->modifiers)) {
            *item = 2;
            Buttoninvertieren(dialog, 2);
            return true;
        }
        if (code == kKeyUp || code == kKeyDown) {
            // The arrow key is used up even if there is no entry to move to, so it does not reach
            // a text field of the page.
            event->what = nullEvent;
            const SInt32 to = ArrowTarget(s.list, std::max<SInt32>(0, IndexOfShown(s)), code == kKeyDown);
            if (to >= 0) Preflistauswahl(s, to);
            return false;
        }
    }
    return false;
}

// Two pages update a control live, after every event: page 5 shows the font
// of the conversion table's entry typed, page 6 the resolution of the size.
void LiveUpdates(DialogState& s) {
    // The item counts tested below keep the updates off when the appended list is too short to
    // hold the fields they use.
    const SInt32 page = P().Prefslastselection;
    if (s.shown != 0) ScrolledRowsAfterEvent(s.dialog, s.frame);
    if (page == 5 && s.pageItems >= 7) {
        const SInt32 n = Integerholen(s.dialog, SInt16(s.frame + 7));
        if (n != s.page5Index) {
            s.page5Index = n;
            const SInt32 font = ConversionTableFont(P().Charsetconversiontable, n);
            // A negative result leaves the font menu as it is.
            if (font >= 0) Popupschriftsetzen(s.dialog, SInt16(font), SInt16(s.frame + 4));
        }
    } else if (page == 6 && s.pageItems >= 27) {
        const double x = Holeitemtextalsextended(s.dialog, SInt16(s.frame + 25));
        // A value that is not a number is unequal even to itself, so the resolution is then set
        // again after each event.
        if (x != s.page6Value || std::isnan(x) || std::isnan(s.page6Value)) {
            s.page6Value = x;
            // A size of 0.25 gives about 101.6 and shows 102. A size of 0 gives infinity, which is
            // not finite and shows 4096; a negative size is raised to 5.
            const double dots = 1.0 / (x * 0.039370078);
            const double limited = std::isfinite(dots) ? std::clamp(dots, 5.0, 4096.0) : 4096.0;
            Integersetzen(s.dialog, SInt16(s.frame + 27), SInt32(std::lround(limited)));
        }
    }
}

// The updates come after the filter, which may have changed the page, so they work on the items
// now shown. They also run when the filter has handled the event.
Boolean PrefsFilterLive(DialogRef dialog, EventRecord* event, DialogItemIndex* item) {
    const Boolean handled = PrefsFilter(dialog, event, item);
    if (g_state) LiveUpdates(*g_state);
    return handled;
}

OSStatus PrefsWheel(EventHandlerCallRef, EventRef event, void* data) {
    auto* s = static_cast<DialogState*>(data);
    SInt32 delta = 0;
    Point p{};
    // Events that are no wheel turn in this dialog are handed on to other handlers.
    if (!s || !Mausradimdialog(event, s->dialog, delta, p)) return eventNotHandledErr;
    // A turn towards the user (delta <= 0) scrolls down.
    if (InRect(p, s->listRect)) ScrollListBy(*s, -delta);
    else if (s->shown != 0) ScrolledRowsWheel(s->dialog, s->frame, p, delta);
    return noErr;
}

// Whether help tags are shown in the dialog: while page 1 is shown its
// "Show help tags" box decides at once (the page is read back only when it
// is left), else the setting.
bool TagsShown(DialogRef dialog) {
    // The test uses shown, not the selection: during a page change page 1 may be selected while
    // its box does not exist.
    constexpr SInt16 kPageOneTagsItem = 20;
    if (g_state && g_state->shown == 1 && dialog) return Controlstatusholen(dialog, SInt16(g_state->frame + kPageOneTagsItem));
    return P().Displayshowtooltips != 0;
}

OSStatus PrefsHelp(WindowRef window, Point globalMouse, HMContentRequest request, HMContentProvidedType* provided,
                   HMHelpContentPtr content) {
    // Disposing is the modal dialogs' own.
    if (!content || request != kHMSupplyContent || !provided)
        return Modalhelpproc(window, globalMouse, request, provided, content);
    *provided = kHMContentNotProvided;
    if (!g_state) return noErr;
    DialogRef dialog = GetDialogFromWindow(window);
    if (!dialog) return noErr;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortDialogPort(dialog);
    Point p = globalMouse;
    GlobalToLocal(&p);
    // FindDialogItem counts from 0 and gives -1 for no item, so 0 means none here. That makes k
    // below negative, and no tag is shown.
    const SInt16 item = SInt16(FindDialogItem(dialog, p) + 1);
    // The dialog's own items have their help in the general modal routine; only page items are
    // looked up here.
    if (item >= 1 && item <= g_state->frame) {
        SetPort(saved);
        if (!TagsShown(dialog)) return noErr;
        return Modalhelpproc(window, globalMouse, request, provided, content);
    }
    const SInt16 k = SInt16(item - g_state->frame);
    const SInt32 page = P().Prefslastselection;
    Str255 text;
    if (k >= 1) {
        // On these pages the odd items 1 to 19 show the full path of a slideshow folder, ten to a
        // page. Item 5 of page 36 gives (5 - 1) / 2 + 10 = folder 12.
        if ((page == 29 || page == 36 || page == 37) && (k % 2) == 1 && k <= 19) {
            const SInt32 n = (k - 1) / 2 + (page == 36 ? 10 : page == 37 ? 20 : 0);
            FSSpec target{};
            std::string path;
            // Without an alias, or if it cannot be resolved to a path, the text stays empty and no
            // tag appears. Paths are cut to 255 bytes, the most a Str255 holds.
            if (AliasHandle a = G_folderptr->Slideshowmovefolder[n];
                a && Getaliasspecrec(a, target) == noErr && pv::files::SpecToPath(target, path) == noErr)
                text.assign(std::string_view(path).substr(0, 255));
        } else {
            text = ListString(SInt16(kPageHelpBase + page), k);
        }
    }
    if (!text.empty() && TagsShown(dialog)) {
        const Rect r = Itemrechteck(dialog, item);
        Hilfetagsetzen(*content, *provided, r, text);
    }
    SetPort(saved);
    return noErr;
}

void SetPreferenceShortcuts() {
    MenuRef menu = GetMenuHandle(174);
    if (!menu) return;
    // Both items get the same key, one with Shift. Both are set each time, so that a changed
    // setting overwrites the former assignment of each.
    const bool swap = P().Displaytogglepreferenceshortcut != 0;
    SetItemCmd(menu, swap ? 2 : 1, ';');
    SetMenuItemModifiers(menu, swap ? 2 : 1, kMenuNoModifiers);
    SetItemCmd(menu, swap ? 1 : 2, ';');
    SetMenuItemModifiers(menu, swap ? 1 : 2, kMenuShiftModifier);
}

}  // namespace

bool BrowserOrBatchWindowOpen() {
    // The first record alone does not count as a window; there must be another linked behind it.
    return (G_anfbrowserptr && G_anfbrowserptr->Naechstes) || (G_anfmfptr && G_anfmfptr->Mfnaechster);
}

bool IndentedPage(SInt32 page) { return std::find(std::begin(kIndented), std::end(kIndented), page) != std::end(kIndented); }

// Builds the groups in order, each starting with a heading entry of page -1. The result depends on
// the arguments and, for sorted groups, on the page names in the resources, so the order can
// differ between languages.
std::vector<PrefListEntry> BuildPageList(bool nested, bool formatsListed, bool screens, bool windowsOpen) {
    std::vector<PrefListEntry> list;
    auto name = [](SInt32 page) { return ListString(kPageNames, page); };
    auto add = [&](SInt32 group, SInt32 page, bool firstFixed, bool sorted) {
        if (list.size() >= std::size_t(kListMax)) return;
        const PrefListEntry e{group, page};
        // A heading, the first entry of a group and pages of an unsorted group go to the end as
        // they come.
        if (list.empty() || page == -1 || list.back().group != group || !sorted) {
            list.push_back(e);
            return;
        }
        // Walks back to the group's first page, just behind its heading. With firstFixed that page
        // keeps its place: in group 3, page 12 stays on top and the rest are sorted below it.
        std::size_t start = list.size();
        while (start > 0 && list[start - 1].group == group && list[start - 1].page != -1) --start;
        if (firstFixed) ++start;
        if (start >= list.size()) {
            list.push_back(e);
            return;
        }
        const Str255 mine = name(page);
        for (std::size_t i = start; i < list.size(); ++i) {
            const Str255 other = name(list[i].page);
            // Only a strictly smaller name goes in front, so pages with equal names stay in the
            // order they were added.
            if (RelString(mine.data, other.data, false, false) < 0) {
                list.insert(list.begin() + std::ptrdiff_t(i), e);
                return;
            }
        }
        list.push_back(e);
    };
    auto group = [&](SInt32 g, std::initializer_list<SInt32> pages, bool firstFixed, bool sorted) {
        add(g, -1, firstFixed, sorted);
        for (SInt32 p : pages) add(g, p, firstFixed, sorted);
    };
    // This group is added step by step because page 2 belongs in it only with more than one
    // screen; sorting then gives each page its place.
    add(1, -1, false, true);
    for (SInt32 p : {64, 1, 7}) add(1, p, false, true);
    if (screens) add(1, 2, false, true);
    for (SInt32 p : {14, 17, 18, 41, 47, 69, 20}) add(1, p, false, true);
    // Unsorted, with 53 as the last, so that the format pages added next stand directly below
    // their heading.
    group(2, {3, 58, 51, 53}, false, false);
    if (formatsListed)
        // Page 60 needs a framework this system does not have; it is never listed.
        for (SInt32 p : {50, 63, 44, 19, 22, 42, 9, 28, 6, 11, 8, 5, 30, 46, 10, 45, 49, 4, 33, 40, 32, 54, 38, 56, 68})
            add(2, p, false, false);
    // One place is shared by two pages: 61 when the dialog is nested or a browser or batch window
    // is open, otherwise 48.
    group(3, {12, 31, 13, nested || windowsOpen ? 61 : 48, 52}, true, true);
    group(4, {15, 35, 16, 29, 36, 37, 67}, true, true);
    group(5, {21, 24, 23, 25, 26}, false, true);
    group(6, {27, 39, 65, 34, 43, 55, 57, 59, 62, 66}, true, true);
    return list;
}

// Gives -1 when there is nowhere to go. Stepping over a single entry is enough to pass a heading,
// since BuildPageList puts at least one page in each group.
SInt32 ArrowTarget(const std::vector<PrefListEntry>& list, SInt32 i, bool down) {
    const SInt32 n = SInt32(list.size());
    if (down) {
        if (i >= n - 1) return -1;
        SInt32 to = i + 1;
        if (list[std::size_t(to)].page < 0) to = i + 2;
        return to < n ? to : -1;
    }
    // Entry 0 is the first heading and entry 1 the first page, so there is nothing above either to
    // move to.
    if (i <= 1) return -1;
    SInt32 to = i - 1;
    if (list[std::size_t(to)].page < 0) to = i - 2;
    return to >= 0 && list[std::size_t(to)].page >= 0 ? to : -1;
}

}  // namespace pv::prefs

using namespace pv::prefs;

// With append the page's items are added and drawn; without it, items already there are only
// filled again, as after the defaults or revert button.
void Voreinstellungensetzen(DialogRef dialog, SInt16 page, SInt16 frameItems, SInt16& pageItems, bool append) {
    if (!dialog) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortDialogPort(dialog);
    if (page == kFormatHeading && g_state) {
        // Flipped before the list is rebuilt, because Preflistarrinit reads the setting. Page 53
        // is listed either way, so it stays selected.
        P().Saveshowformats = P().Saveshowformats != 0 ? 0 : 1;
        Preflistarrinit(*g_state, G_dialoganz > 1);
        if (g_state->listScroll) {
            // The list has changed its length while the bar exists, so the bar's range is set
            // anew; 0 means all entries fit.
            const SInt32 maximum = std::max<SInt32>(0, SInt32(g_state->list.size()) - g_state->visibleRows);
            SetControlMaximum(g_state->listScroll, SInt16(maximum));
            if (maximum > 0) PrvSetControlViewSize(g_state->listScroll, g_state->visibleRows);
        }
        DrawRows(*g_state);
    }
    if (append) {
        const DialogItemIndex before = CountDITL(dialog);
        if (AppendDialogItemList(dialog, SInt16(kPageListBase + page), overlayDITL) != noErr)
            AppendDialogItemList(dialog, kPageNotBuilt, overlayDITL);
        // Counted rather than assumed, so the number is right for the substitute list as well;
        // ShortenDITL later removes just as many.
        pageItems = SInt16(CountDITL(dialog) - before);
        if (g_state) {
            g_state->shown = page;
            g_state->page5Index = 0;
        }
        Preflisttitel(dialog, 6);
    }
    // Taken before the page is filled, so that edits made from here on can be reverted.
    if (g_state && g_state->snapshot) {
        *g_state->snapshot = P();
        *g_state->showSnapshot = *G_slideshowsettingsptr;
    }
    // A page without a table keeps its items as the resource gives them.
    if (const PageTable* t = FindPageTable(page)) FillPage(*t, PageContext{dialog, frameItems, append});
    // Page 6's resolution follows its pixel size only once the size is edited.
    if (page == 6 && g_state) g_state->page6Value = Holeitemtextalsextended(dialog, SInt16(frameItems + 25));
    if (append) DrawDialog(dialog);
    SetPort(saved);
}

// The counterpart of Voreinstellungensetzen with append: reads the page into the records, then
// removes its items. The reading must come first, since the values exist only in the items.
void Voreinstellungenholen(DialogRef dialog, SInt16 page, SInt16 frameItems, SInt16 pageItems) {
    if (!dialog) return;
    if (const PageTable* t = FindPageTable(page)) ReadPage(*t, PageContext{dialog, frameItems, false});
    // Cuts from the end of the item list, so the dialog's own items keep their numbers.
    if (pageItems > 0) ShortenDITL(dialog, pageItems);
    if (g_state) {
        ReleaseProcs(*g_state);
        // The count was passed by value, so the one in the state is cleared here; otherwise the
        // same items could be removed a second time.
        g_state->pageItems = 0;
        g_state->shown = 0;
        // The page area is cleared for the next page's items.
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortDialogPort(dialog);
        Rect area{};
        GetWindowPortBounds(GetDialogWindow(dialog), &area);
        // From the right of the list to the window's edge, and from below the title to 4 pixels
        // above the OK button.
        area.left = SInt16(g_state->listRect.right + 1);
        area.top = SInt16(Itemrechteck(dialog, 6).bottom);
        area.bottom = SInt16(Itemrechteck(dialog, 1).top - 4);
        EraseRect(&area);
        SetPort(saved);
    }
}

void Voreinstellungenklick(DialogRef dialog, SInt16 page, SInt16 frameItems, SInt16 item) {
    if (page > 69) return;
    // The tables number a page's items from 1, so the dialog's own items are subtracted: with a
    // frame of 6, item 9 is page item 3.
    if (const PageTable* t = FindPageTable(page))
        HitPage(*t, PageContext{dialog, frameItems, false}, SInt16(item - frameItems));
}

// Changes only the records; the caller has to fill the page again to make the result visible.
void Voreinstellungenzuruecksetzen(SInt16 page) {
    if (!g_state || !g_state->snapshot || page > 68) return;
    if (const PageTable* t = FindPageTable(page))
        RevertTable(*t, *g_state->snapshot, *g_state->showSnapshot, P(), *G_slideshowsettingsptr);
    // Page 57 edits the tool bar's working copy: its list comes back from the
    // snapshot's list.
    if (page == 57) {
        // Only the icons and their count are taken over; the copy's other contents stay.
        const ToolbarCopy from = ToolbarFromRecord(*g_state->snapshot);
        std::copy(std::begin(from.icons), std::end(from.icons), g_state->toolbar.icons);
        g_state->toolbar.count = from.count;
    }
}

// Null while the dialog is closed. The pointer ends with the dialog, so it must not be kept.
pv::prefs::ToolbarCopy* pv::prefs::ToolbarWorkingCopy() { return g_state ? &g_state->toolbar : nullptr; }

// A seite of -1 opens the page last shown, another value that page. A nonzero art means the dialog
// is nested. Returns only after the dialog has closed.
void Voreinstellungen(SInt16 seite, SInt16 art) {
    if (g_state) return;  // the dialog is open already
    const bool nested = art != 0;
    PrvSetListFonts(SInt16(P().Defaultlistfontstandard), SInt16(P().Defaultlistfontsmall));
    // Kept because a nested call sets the global to 1; it is put back both after a failed opening
    // and at the end.
    const SInt32 dialogs = G_dialoganz;
    if (nested) G_dialoganz = 1;
    if (seite != -1) P().Prefslastselection = seite;

    auto state = std::make_unique<DialogState>();
    DialogState& s = *state;
    s.nested = nested;
    // Comes before the copies, as it may correct the selected page. openCopy thus holds the page
    // opened on, and Cancel returns to it.
    Preflistarrinit(s, nested);
    s.openCopy = std::make_unique<Parameterrec>(P());
    s.snapshot = std::make_unique<Parameterrec>(P());
    s.showSnapshot = std::make_unique<Slideshowsettingsrec>(*G_slideshowsettingsptr);
    s.records = std::make_unique<OpenRecords>();
    s.toolbar = ToolbarFromRecord(P());

    s.dialog = ModalZeichnen(kPrefsDialog, G_dialogposptr->pos[kPrefsSlot]);
    if (!s.dialog) {
        G_dialoganz = dialogs;
        return;
    }
    // Set only now, so a failed opening leaves no pointer to a state that is about to be freed.
    g_state = &s;
    DialogRef d = s.dialog;
    HMInstallWindowContentCallback(GetDialogWindow(d), PrefsHelp);
    Prvinstallscrolleventhandler(GetDialogWindow(d), PrefsWheel, &s.wheel, &s, kEventMouseWheelMoved);
    SetPortDialogPort(d);
    // Has to be counted before the first page is appended, or that page's items would be taken for
    // the dialog's own.
    s.frame = SInt16(CountDITL(d));
    LayoutList(s);
    Useritemsetzen(d, 5, Preflistuseritem);
    Useritemsetzen(d, 6, Preflisttitel);
    Voreinstellungensetzen(d, SInt16(P().Prefslastselection), s.frame, s.pageItems, true);

    SInt16 item = 0;
    for (;;) {
        Modalwartenauftaste(d, item, PrefsFilterLive, true, true);
        if (item == 1 || item == 2) break;
        const SInt16 page = SInt16(P().Prefslastselection);
        // The page list and the title are drawn items; the filter has already dealt with clicks in
        // the list.
        if (item == 5 || item == 6) continue;
        if (item == 3) {
            Standardwerte(page);
            // The items are there already, so they are filled without being appended again.
            Voreinstellungensetzen(d, page, s.frame, s.pageItems, false);
        } else if (item == 4) {
            Voreinstellungenzuruecksetzen(page);
            Voreinstellungensetzen(d, page, s.frame, s.pageItems, false);
        } else if (item > s.frame) {
            Voreinstellungenklick(d, page, s.frame, item);
        }
    }

    if (item == 1) {
        // Pages left earlier were read when they were left; the one still shown is read here,
        // before the changes are applied.
        Voreinstellungenholen(d, SInt16(P().Prefslastselection), s.frame, s.pageItems);
        // The tool bar was edited in a copy, so the record gets it only now, together with the
        // news whether it changed.
        const bool iconsChanged = ToolbarToRecord(s.toolbar, P());
        pv::services::Voreinstellungenuebernehmen(*s.openCopy, *s.snapshot, iconsChanged, nested, true);
        SetPreferenceShortcuts();
        Updatefiltermenu();
    } else {
        // The main record goes back first, then the records and handles kept beside it, so the
        // call below already sees the old settings.
        P() = *s.openCopy;
        s.records->Restore();
        pv::services::Voreinstellungenuebernehmen(*s.openCopy, *s.snapshot, false, nested, false);
    }

    // The handler holds a pointer to the state, so it must go before the state is freed on return.
    if (s.wheel) RemoveEventHandler(s.wheel);
    // What the page shown made of its own (Cancel does not read it back).
    ScrolledRowsRelease();
    HMInstallWindowContentCallback(GetDialogWindow(d), nullptr);
    // Cleared before the dialog is closed, so a list redraw or help request during closing finds
    // no state and does nothing.
    g_state = nullptr;
    ModalLoeschen(d, G_dialogposptr->pos[kPrefsSlot]);
    G_dialoganz = dialogs;
}
