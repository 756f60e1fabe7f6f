// Keys in the browser window: the thumbnail area, the drop list and the
// folder tree list each take their own keys; the in-place field takes the
// typing while it is open; other keys jump to an entry by its name.
#include "browser/BrowserKeys.h"
#include "browser/DroppedEntries.h"
#include "browser/BrowserDrags.h"

#include <algorithm>
#include <string>

#include "bridges/PrvDialogs.h"
#include "bridges/PrvTextFields.h"
#include "browser/BigPreview.h"
#include "browser/BrowserClicks.h"
#include "browser/BrowserDrawing.h"
#include "browser/BrowserEntries.h"
#include "browser/BrowserLayout.h"
#include "browser/BrowserIdle.h"
#include "browser/BrowserRedraw.h"
#include "browser/BrowserRefresh.h"
#include "browser/BrowserSelection.h"
#include "browser/BrowserWindow.h"
#include "browser/BrowserOpening.h"
#include "browser/DeleteToTrash.h"
#include "browser/DropList.h"
#include "browser/Favourites.h"
#include "browser/FileCommands.h"
#include "browser/FolderTree.h"
#include "browser/InPlaceField.h"
#include "browser/Labels.h"
#include "foundation/Alerts.h"
#include "foundation/FileNames.h"
#include "foundation/InternalFonts.h"
#include "foundation/Strings.h"
#include "platform/corefoundation/CFString.h"
#include "platform/ui/Events.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SysBeep.h"
#include "prefs/FolderRecord.h"
#include "windows/ScrollBars.h"
#include "prefs/Parameterrec.h"
#include "records/BrowserRecords.h"

namespace {

using namespace pv::ui;

// These are character values and are compared with zeichen, so they follow what the key types and
// not where it lies on the keyboard.
constexpr unsigned char kTab = 9, kReturn = 13, kEnter = 3, kEscape = 27, kBackspace = 8;
// A key code, compared with code; F5 is recognised by its key and not by a character.
constexpr SInt16 kF5 = 0x60;
// Message of list 400: no folder is set for this shortcut.
constexpr SInt16 kLeererordnerkurzbefehl = 216;
// The typed text of a jump by name.
constexpr std::size_t kTippmaximum = 255;
// Ticks run at about sixty a second, so a pause of one second ends the typing.
constexpr UInt32 kTippabstand = 60;

// Before the preferences are loaded the callers read a default record, so none of the readers of
// KeysPrefs has to test the pointer.
const Parameterrec& KeysPrefs() {
    static const Parameterrec none{};
    return G_origingParameterPtr ? *G_origingParameterPtr : none;
}

bool KeysDigit(unsigned char c) { return c >= '0' && c <= '9'; }

Browserdateirec* KeysFirstSelected(Browserrec* b) {
    SInt32 index = 0;
    return Browsergetfirstselected(b, index);
}

// Rows a page key scrolls.
SInt32 KeysPageRows(Browserrec* b) {
    // A last row that shows only in part is not counted. With Sichtbarezeilen 5, a pane 500 pixels
    // high and cells of 120, the remainder of 20 takes one row off, and an overlap of 1 leaves 3
    // rows to scroll. The lower limit of 1 keeps a large overlap from stopping or reversing the
    // page keys.
    Rect area{};
    Itemrectholen(b, area);
    const SInt32 height = area.bottom - area.top;
    SInt32 n = b->Sichtbarezeilen;
    if (b->Zellenhoehe > 0 && height % b->Zellenhoehe != 0) n -= 1;
    return std::max<SInt32>(1, n - KeysPrefs().Browseroverlap);
}

void KeysShowTyped(Browserrec* b, const Str255& typed) {
    // The text is drawn at once and not through an update event, because KeysCollect holds control
    // while the user types. The caller's port is put back at the end.
    if (!b->Statuszeilen || !b->Browserfenster) return;
    GrafPtr old = nullptr;
    GetPort(&old);
    SetPortWindowPort(b->Browserfenster);
    Rect port{};
    GetWindowPortBounds(b->Browserfenster, &port);
    // Rect takes top, left, bottom, right: a strip 14 pixels high at the foot of the window, from
    // 286 to 15 pixels before the right edge. It is erased first, or the new text would be drawn
    // over what stood there.
    const Rect area{SInt16(port.bottom - 14), 286, port.bottom, SInt16(port.right - 15)};
    EraseRect(&area);
    Genevasetzen();
    TextSize(9);
    TextFace(bold);
    MoveTo(287, SInt16(port.bottom - 3));
    DrawString(typed);
    // Font, size and style belong to the port, so later drawing in this window would otherwise
    // come out in bold 9 point.
    TextFont(0);
    TextSize(12);
    TextFace(normal);
    SetPort(old);
}

// Collects the keys that follow within 60 ticks of each other.
void KeysCollect(Browserrec* b, Str255& typed) {
    // Runs its own event loop and returns only when the typing has ended, so typed holds the whole
    // text when KeysTypeAhead goes on to search. The limit applies to each gap between keys, since
    // last is set anew after each character.
    UInt32 last = TickCount();
    for (;;) {
        KeysShowTyped(b, typed);
        EventRecord event{};
        bool got = false;
        // The difference of unsigned tick counts stays right even when the counter wraps round to
        // 0.
        while (TickCount() - last < kTippabstand) {
            // A command ends the typing and stays queued for the window; a
            // key that is no character (Return, an arrow) ends it and is
            // used up, so that it does nothing else.
            if (EventAvail(keyDownMask | autoKeyMask, &event)) {
                if (event.modifiers & cmdKey) return;
                if (GetNextEvent(keyDownMask | autoKeyMask, &event)) {
                    got = true;
                    break;
                }
            }
            PrvDelay(1, 1);
        }
        if (!got) return;
        const unsigned char c = static_cast<unsigned char>(event.message & charCodeMask);
        if (c <= 31) return;
        // Characters beyond the 255 that a Str255 holds are dropped, but they still restart the
        // pause below.
        if (std::size_t(typed.length()) < kTippmaximum) typed.append(std::string_view(reinterpret_cast<const char*>(&c), 1));
        last = TickCount();
    }
}

// Jumps to the entry whose name the typed text begins or follows.
void KeysTypeAhead(Browserrec* b, unsigned char zeichen) {
    // With an empty list the key does nothing. Otherwise the selection is cleared before the
    // typing is collected, so that the entry found at the end is selected alone.
    if (!b->Dateieintraege) return;
    Browseralledeselektieren(b, true);
    Str255 typed;
    typed.append(std::string_view(reinterpret_cast<const char*>(&zeichen), 1));
    KeysCollect(b, typed);
    // Puts the item counts back where KeysShowTyped drew the typed text.
    if (b->Statuszeilen) Itemsausgeben(b);
    bool allFolders = true;
    for (const Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster) allFolders = allFolders && e->Eintragsart == 1;
    // Folders sorted to the front are passed over, as their names would break the name order of
    // the files behind them. In a list of folders only they are searched, or no entry could match.
    const bool passFolders = b->Ordnerzuerst == 1 && !allFolders;
    CFStringRef text = CFStringCreateWithPascalString(kCFAllocatorDefault, typed.data, kCFStringEncodingMacRoman);
    SInt32 index = 0, found = -1, candidate = -1;
    for (const Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster, ++index) {
        // The last entry is taken without a comparison when no earlier one has ended the search,
        // so a text beyond the last name still leads somewhere.
        if (!e->Naechster) {
            found = index;
            break;
        }
        const bool folder = e->Eintragsart == 1;
        const SInt16 order = Comparestrab(Str255(e->Dateiname), typed, e->Namecfstring, text);
        if (!b->Absteigend) {
            if (folder && passFolders) continue;
            // In ascending order the first name not less than the typed text wins: with Apple,
            // Banana and Cherry, "b" stops at Banana, index 1.
            if (order >= 0) {
                found = index;
                break;
            }
        } else {
            if (order > 0 || (folder && passFolders)) {
                candidate = index;
                continue;
            }
            found = index;
            break;
        }
    }
    if (b->Sortierart != 1) {
        // The list is in another order than by name: the entry with the
        // least name not less than the typed text, else the greatest name.
        const Browserdateirec* best = nullptr;
        // Kept for a typed text that lies beyond all names. For Kiwi, Apple, Mango in date order,
        // "l" finds Mango as the least name not below it; "z" has no such name and falls back to
        // the greatest, again Mango.
        const Browserdateirec* greatest = nullptr;
        SInt32 bestIndex = -1, greatestIndex = -1;
        index = 0;
        // Cleared so that a candidate of the first pass does not replace the result of this one
        // further down.
        candidate = -1;
        for (const Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster, ++index) {
            // The index still advances for a folder passed over, because it counts positions in
            // the whole list and not among the files.
            if (e->Eintragsart == 1 && passFolders) continue;
            const Str255 name(e->Dateiname);
            if (Comparestrab(name, typed, e->Namecfstring, text) >= 0 &&
                (!best || Comparestrab(name, Str255(best->Dateiname), e->Namecfstring, best->Namecfstring) < 0)) {
                best = e;
                bestIndex = index;
            }
            if (!greatest ||
                Comparestrab(name, Str255(greatest->Dateiname), e->Namecfstring, greatest->Namecfstring) > 0) {
                greatest = e;
                greatestIndex = index;
            }
        }
        // One of the two is set here: the list is not empty, and folders are passed over only when
        // it also holds another kind of entry.
        found = best ? bestIndex : greatestIndex;
    }
    if (text) CFRelease(text);
    if (candidate >= 0) found = candidate;
    const Browserdateirec* e = Browserdateiptrmitindexholen(b, found);
    if (e && !e->Markiert) Browsermarkierenundanspringen(b, found, true, true);
}

// Opens the in-place field only for a single selected entry whose name is shown; with several
// selected, or with names hidden, the key does nothing.
void KeysRename(Browserrec* b) {
    SInt32 count = 0;
    const SInt32 first = Browsergetselectcount(b, count);
    if (count == 1 && b->Zeigename != 0) Browseraddeditfield(b, first);
}

// A digit with Command (or in shortcut mode 3): the folder shortcuts, and
// the folder history on Option-Command-5 and -6 when those are empty.
void KeysShortcut(Browserrec* b, unsigned char zeichen, bool apfel, bool alt, bool ctrl, SInt32 selected) {
    // Turns the key into a slot of the folder table: 1 to 9 give 0 to 8, and 0 gives 9. Control
    // adds 10 and Option 20, so Control-Option-3 is slot 32. Under copy and move behaviour 3
    // Option does not choose a slot, and the same keys give 12.
    SInt32 n = zeichen == '0' ? 9 : zeichen - '1';
    if (ctrl) n += 10;
    if (alt && KeysPrefs().Browsercopyandmovebehaviour != 3) n += 20;
    // The slot is checked against the table's size before it is read; one outside the table counts
    // as an empty shortcut.
    AliasHandle alias = G_folderptr && n >= 0 && n < kMoveFolderCount ? G_folderptr->Slideshowmovefolder[n] : nullptr;
    if (!alias && alt && apfel && (zeichen == '5' || zeichen == '6')) {
        // 5 goes one place back in the history and 6 one forward. At either end the key is ignored
        // without a message.
        const SInt32 to = b->Verlaufindex + (zeichen == '5' ? -1 : 1);
        if (to < 0 || to >= b->Verlaufanzahl || to >= kVerlaufplaetze) return;
        bool geschlossen = false;
        Browserneuladen(b, Str255(), b->Verlaufvolumes[to], b->Verlaufordner[to], geschlossen);
        // The reload reports through geschlossen that the window was closed; b is used again only
        // when it was not.
        if (!geschlossen) {
            Redrawbliste(b);
            Redrawfavorites(b);
        }
        return;
    }
    if (!alias) {
        ALRTOK(kLeererordnerkurzbefehl, Str255(), Str255(), 0);
        return;
    }
    // The alert for an empty shortcut comes even without a selection; a shortcut that is set then
    // does nothing.
    if (selected > 0) Browserinordnerkopieren(b, alias);
}

void KeysFolderList(Browserrec* b, SInt16 code, bool apfel) {
    // Command-Up has to be tested before the plain arrow, which would otherwise take it as one row
    // up.
    if (apfel && code == kVKUpArrow) return Browserlisteweiter(b, 0);
    if (code == kVKDownArrow) return Browserlisteweiter(b, 1);
    if (code == kVKUpArrow) return Browserlisteweiter(b, -1);
    if (code == kVKPageUp) return Browserlisteseite(b, -1);
    if (code == kVKPageDown) return Browserlisteseite(b, 1);
    // Right opens and Left closes the row. The list is redrawn only when Blisteaufzuklappen
    // reports true.
    if ((code == kVKLeftArrow || code == kVKRightArrow) &&
        pv::browser::Blisteaufzuklappen(*b, code == kVKRightArrow) && b->Browserfenster) {
        Rect liste{}, items{}, favoriten{};
        Listerectholen(b, liste);
        Itemrectholen(b, items);
        Favoriterectholen(b, favoriten);
        InvalWindowRect(b->Browserfenster, &liste);
        GrafPtr alt = nullptr;
        GetPort(&alt);
        SetPortWindowPort(b->Browserfenster);
        Browsercontrolszeichnen(b, IsWindowActive(b->Browserfenster), liste, items, favoriten);
        SetPort(alt);
    }
}

// The widths are the thumbnail sizes plus the 3 pixels that Thumbwertesetzen adds, so 153 gives
// index 4. A width outside the table counts as the smallest size.
SInt32 KeysSizeIndex(SInt32 cellWidth) {
    static constexpr SInt32 kWidths[] = {53, 83, 103, 153, 203, 303, 403};
    for (SInt32 i = 0; i < 7; ++i)
        if (kWidths[i] == cellWidth) return i + 1;
    return 1;
}

}  // namespace

// The tests run from the most special key to the most general, and the first that fits ends the
// call: Command keys, Tab, the active pane, labels and ratings, scrolling, selection, the open
// field, and last the jump by name. Moving a test can hand its key to another branch, as many
// differ only in a modifier.
void Tasteinbrowser(Browserrec* b, SInt16 code, unsigned char zeichen, bool apfel, bool shift, bool alt, bool ctrl,
                    const EventRecord& event) {
    if (!b) return;
    if (alt) {
        // Option changes the character a key types, so the digit is taken from the key's place in
        // this table: 0x17 stands at d = 4 and becomes '5'.
        static constexpr SInt16 kDigitKeys[] = {0x12, 0x13, 0x14, 0x15, 0x17, 0x16, 0x1A, 0x1C, 0x19, 0x1D};
        for (int d = 0; d < 10; ++d)
            if (code == kDigitKeys[d]) zeichen = static_cast<unsigned char>(d == 9 ? '0' : '1' + d);
    }
    SInt32 selected = 0;
    Browsergetselectcount(b, selected);
    // Keys go back to the thumbnails when the active pane has been hidden, while a name is edited
    // and for Command with a digit. The pane branches below would otherwise swallow them.
    if ((b->Aktiverkontext == 2 && b->Listebreite == 0) || (b->Aktiverkontext == 1 && b->Drophoehe == 0) ||
        b->Edittxnobjekt || (apfel && KeysDigit(zeichen)))
        Setactivecontext(b, 0, true);
    if (apfel) {
        if (alt && (zeichen == 'r' || zeichen == 'R')) return Browserrevealinfinder(b);
        if (zeichen == '+' || zeichen == '-') {
            Browserremoveeditfield(b, true);
            // Plus steps up only from index 4 or lower, so it reaches index 5, cells of 203
            // pixels, and no further. Minus steps down from any index above 1.
            const SInt32 index = KeysSizeIndex(b->Zellenbreite);
            if (zeichen == '+' && index <= 4) Browsergroesseindexsetzen(b, SInt16(index + 1), true);
            if (zeichen == '-' && index >= 2) Browsergroesseindexsetzen(b, SInt16(index - 1), false);
            return;
        }
    }
    const bool field = b->Edittxnobjekt != nullptr;
    if (zeichen == kTab && alt) {
        Browserpreviewumschalten(b);
        return;
    }
    // Tab goes round from the thumbnails to the drop list, the folder tree and back, leaving out
    // hidden panes. With the preference off, Tab moves the selection further down.
    if (zeichen == kTab && !field && KeysPrefs().Browsertabtoggleslists) {
        const bool drop = b->Drophoehe > 0, list = b->Listebreite > 0;
        if (b->Aktiverkontext == 0) {
            if (drop) Setactivecontext(b, 1, true);
            else if (list) Setactivecontext(b, 2, true);
        } else if (b->Aktiverkontext == 1) {
            Setactivecontext(b, list ? 2 : 0, true);
        } else {
            Setactivecontext(b, 0, true);
        }
        return;
    }
    // The drop list knows only the two delete keys; other keys end here and do not reach the
    // thumbnails.
    if (b->Aktiverkontext == 1) {
        if (code == kVKDelete || code == kVKForwardDelete) Browserremoveselecteddropitems(b);
        return;
    }
    if (b->Aktiverkontext == 2) return KeysFolderList(b, code, apfel);

    const SInt32 mode = KeysPrefs().Browsershortcutmode;
    Browserdateirec* first = KeysFirstSelected(b);
    if (zeichen == kEscape && alt) return Jpegsubmenu(b, 21, 0, nullptr);
    if (KeysDigit(zeichen) && (apfel || mode == 3)) return KeysShortcut(b, zeichen, apfel, alt, ctrl, selected);
    // The first selected entry decides whether a digit sets or clears: pressing the rating it
    // already has gives 0. Digits that no case here takes go on to the jump by name.
    if (KeysDigit(zeichen) && !field && first) {
        const SInt32 digit = zeichen - '0';
        if (mode == 1 && digit <= 5) return Browsersetrating(b, SInt16(first->Bewertung == digit ? 0 : digit));
        if (mode == 1) {
            // For digits 6 to 9, so 7 reads place 1 and gives label 5.
            static constexpr SInt16 kLabels[] = {6, 5, 2, 4};
            const SInt16 label = kLabels[digit - 6];
            return Browsersetlabel(b, first->Etikett == label ? 0 : label);
        }
        // 56 is the character '8', which reverses the order: '1' is 49 and gives label 7, '7'
        // gives label 1.
        if (mode == 2 && !ctrl && digit <= 7) return Browsersetlabel(b, SInt16(digit == 0 ? 0 : 56 - zeichen));
        if (mode == 2 && ctrl && digit <= 5) return Browsersetrating(b, SInt16(digit));
    }
    if (zeichen == ' ' && KeysPrefs().Browsertagsupport && !field && first)
        return Browsersetlabel(b, first->Etikett == 0 ? 7 : 0);
    // Option is passed on only without Command. While the field is open both keys belong to its
    // text and are handed over further down.
    if ((code == kVKDelete || code == kVKForwardDelete) && !field && selected > 0)
        return Browserdeletefiles(b, apfel ? 0 : 1, alt && !apfel ? 1 : 0, 0);
    if (code == kF5) return Refreshbrowser(b, SInt16(0), SInt16(0));
    // Paging works with the field open too, as it stands before the field's own branch.
    if (code == kVKPageUp) return Browserscrollen(b, -KeysPageRows(b));
    if (code == kVKPageDown) return Browserscrollen(b, KeysPageRows(b));
    // Scrolls by one row and leaves the selection alone; it must precede the plain arrows, which
    // move the selection.
    if (alt && (code == kVKUpArrow || code == kVKDownArrow)) return Browserscrollen(b, code == kVKUpArrow ? -1 : 1);
    if (apfel && code == kVKDownArrow) return Browserauswahloeffnen(b, false);
    if (apfel && code == kVKUpArrow) return Browserback(b, false);
    if (!field) {
        // Shift gives Tab its direction here, so 0 is passed where the arrows hand on shift.
        if (zeichen == kTab && shift) return Browsermoveselection(b, -1, 0, 0, 0);
        if (code == kVKLeftArrow) return Browsermoveselection(b, -1, 0, 0, shift);
        if (zeichen == kTab) return Browsermoveselection(b, 1, 0, 0, 0);
        if (code == kVKRightArrow) return Browsermoveselection(b, 1, 0, 0, shift);
        if (code == kVKUpArrow) return Browsermoveselection(b, 0, -1, 0, shift);
        if (code == kVKDownArrow) return Browsermoveselection(b, 0, 1, 0, shift);
    }
    if (code == kVKHome) {
        if (b->Erstezeile > 0) Browserscrollen(b, -b->Erstezeile);
        return;
    }
    if (code == kVKEnd) {
        const SInt32 last = Browserletzteerstezeile(b);
        if (b->Erstezeile != last) Browserscrollen(b, last - b->Erstezeile);
        return;
    }
    if (zeichen == kEscape) {
        // Passes false where Return and Enter below pass true: Escape leaves the field without
        // taking over the name.
        if (field) return Browserremoveeditfield(b, false);
        return Browseralledeselektieren(b, true);
    }
    if (field) {
        if (zeichen == kReturn || zeichen == kEnter) return Browserremoveeditfield(b, true);
        if (zeichen > 31 || zeichen == kBackspace || code == kVKLeftArrow || code == kVKRightArrow ||
            code == kVKUpArrow || code == kVKDownArrow || code == kVKForwardDelete)
            PrvTXNKeyDown(b->Edittxnobjekt, b->Edittxnframe, event);
        return;
    }
    // 1 makes Return rename and Enter open, 2 swaps them; with another value neither key does
    // anything.
    const SInt32 returnEnter = KeysPrefs().Browserreturnenter;
    if (zeichen == kReturn) {
        if (returnEnter == 1) return KeysRename(b);
        if (returnEnter == 2) return Browserauswahloeffnen(b, alt);
        return;
    }
    if (zeichen == kEnter) {
        if (returnEnter == 2) return KeysRename(b);
        if (returnEnter == 1) return Browserauswahloeffnen(b, alt);
        return;
    }
    // Control characters name no entry.
    if (zeichen <= 31) return;
    KeysTypeAhead(b, zeichen);
}

void Browserback(Browserrec* b, bool schliessen) {
    if (!b) return;
    // The root folder of a volume has no folder above it to show.
    if (b->Ordnerid == fsRtDirID) {
        SysBeep(1);
        return;
    }
    Str255 name;
    SInt32 parent = 0;
    if (Getdirname(b->Ordnerid, b->Ordnervol, name, parent) != noErr) return;
    Str255 parentName;
    SInt32 grandparent = 0;
    // The first call gives the parent's ID, this one its name, which the reload below needs;
    // grandparent only fills the parameter.
    if (Getdirname(parent, b->Ordnervol, parentName, grandparent) != noErr) return;
    bool shown = false;
    for (Browserrec* x = G_anfbrowserptr ? G_anfbrowserptr->Naechstes : nullptr; x; x = x->Naechstes)
        shown = shown || (x->Ordnervol == b->Ordnervol && x->Ordnerid == parent);
    if (!KeysPrefs().Browseropennewinsamebrowser || shown) {
        FSSpec folder{};
        if (FSMakeFSSpec(b->Ordnervol, parent, Str255(), &folder) != noErr) return;
        // Read before the new window is made, so that closing does not depend on b afterwards.
        // Only this path heeds schliessen; a reload in the same window has nothing to close.
        WindowRef window = b->Browserfenster;
        Browserrec* neu = nullptr;
        Neuerbrowser(neu, folder);
        if (schliessen) Browserfensterschliessen(window);
        return;
    }
    // The folder left shows its subfolder rows when they were not shown.
    if (pv::browser::Blisteunterordnerzeigen(*b)) Redrawbliste(b);
    bool geschlossen = false;
    Browserneuladen(b, parentName, b->Ordnervol, parent, geschlossen);
    if (!geschlossen && b->Listebreite >= 1 && b->Browserfenster) {
        Rect list{};
        Listerectholen(b, list);
        InvalWindowRect(b->Browserfenster, &list);
    }
}

void Browserlisteweiter(Browserrec* b, SInt32 schritt) {
    if (!b) return;
    const SInt32 r = SInt32(b->Ordnerzeilen.size());
    // The last row is never a target, so at least two are needed. With 6 rows the targets are 0 to
    // 4: one step down from 4 wraps to 0, one step up from 0 wraps to 4.
    if (r < 2) return;
    SInt32 k = 0;
    for (SInt32 i = 0; i < r; ++i)
        if (b->Ordnerzeilen[i].Vrefnum == b->Ordnervol && b->Ordnerzeilen[i].Dirid == b->Ordnerid) k = i;
    // Step 0 goes to the parent row: the nearest row above that is less
    // deep, else the first row. It stays in this window.
    SInt32 t = k + schritt;
    if (schritt == 0) {
        t = 0;
        // With levels 0, 1, 2, 2 and the last row shown, row 2 is equally deep and passed over,
        // and row 1 is the parent.
        for (SInt32 i = k - 1; i >= 0; --i)
            if (b->Ordnerzeilen[i].Ebene < b->Ordnerzeilen[k].Ebene) {
                t = i;
                break;
            }
    }
    if (t < 0) t = r - 2;
    if (t >= r - 1) t = 0;
    // A copy, as the reload may rebuild the rows while their values are in use.
    const Browserrec::Ordnerzeile zeile = b->Ordnerzeilen[t];
    b->Erstezeile = 0;
    bool geschlossen = false;
    Browserneuladen(b, Str255(), zeile.Vrefnum, zeile.Dirid, geschlossen);
    if (geschlossen) return;
    SInt32 baseline = 0;
    const SInt32 rowHeight = std::max<SInt32>(1, Blistehoehe(b, baseline));
    Rect list{};
    Listerectholen(b, list);
    const SInt32 shown = std::max<SInt32>(1, (list.bottom - list.top) / rowHeight);
    // Scrolls no further than needed. With 10 rows in view from row 0, target 14 makes row 5 the
    // first, so 14 stands at the bottom. A target already in view leaves the list as it is.
    if (t < b->Ersteordnerzeile) {
        b->Ersteordnerzeile = t;
    } else if (t >= b->Ersteordnerzeile + shown) {
        b->Ersteordnerzeile = std::min<SInt32>(t - shown + 1, std::max<SInt32>(0, r - shown));
    } else {
        return;
    }
    Redrawbliste(b);
}

void Browserlisteseite(Browserrec* b, SInt32 richtung) {
    if (!b) return;
    SInt32 baseline = 0;
    const SInt32 rowHeight = std::max<SInt32>(1, Blistehoehe(b, baseline));
    Rect list{};
    Listerectholen(b, list);
    // A page is the number of whole rows in view and at least one, so a very low list still
    // scrolls.
    Browserlistescrollen(b, richtung * std::max<SInt32>(1, (list.bottom - list.top) / rowHeight));
}

void Browserinordnerkopieren(Browserrec* b, AliasHandle ordner) {
    SInt16 volume = 0;
    SInt32 dirID = 0;
    Str255 name;
    // A shortcut whose folder cannot be found gets the same message as an empty one.
    if (!ordner || Getdirid(ordner, volume, dirID, name) != noErr) {
        ALRTOK(kLeererordnerkurzbefehl, Str255(), Str255(), 0);
        return;
    }
    // The selection as a drop of it would carry it; behaviour 2 makes alias
    // files, any other but 0 copies, 0 moves.
    Parameterrec& p = *G_origingParameterPtr;
    const SInt32 verhalten = p.Browsercopyandmovebehaviour;
    const SInt16 modus = verhalten == 2 ? kDragcopyAlias : verhalten != 0 ? SInt16(4) : kDragcopyMove;
    const SInt32 behalten = p.Browserkeepselectionafterdrop;
    // Set in the live preferences for the length of the copy and put back afterwards; a return
    // added in between would leave the user's choice changed.
    p.Browserkeepselectionafterdrop = 1;
    const std::vector<Abgelegtereintrag> eintraege =
        pv::windows::browserdrag::Eintraegeausblock(pv::windows::browserdrag::Eintragblock(b));
    if (!eintraege.empty()) Dragcopy(eintraege, modus, volume, dirID, b);
    p.Browserkeepselectionafterdrop = behalten;
}
