/*
 * Lets the user pick and order information fields in a modal dialog with two lists, all fields on
 * the left of the transfer and the chosen ones on the other side. Selecttheinformation fills both
 * lists with names, runs the loop and, on OK, turns the names of the chosen rows back into codes.
 * While it waits, InfoFilter handles clicks, double-clicks and drags, and InfoRad the mouse wheel.
 * Both reach the dialog's state through g_infodialog, which has to point to the record while the
 * dialog runs and is null otherwise.
 */
#include "effects/InfoFieldSelection.h"

#include <algorithm>

#include "effects/EffectCommands.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/HandlerInstallation.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/resources/Resources.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/Lists.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "tools/RubberBand.h"

namespace {

constexpr SInt16 kInfofelddialog = 452, kInfofeldposslot = 126;
constexpr SInt16 kInfoalle = 3, kInfogewaehlt = 4, kInfohinzu = 5, kInfoweg = 6;
constexpr SInt16 kAllgemeinliste = 250, kIptcliste = 146, kExifliste = 183;
constexpr short kInfozeilenhoehe = 16, kInfoschiebebreite = 15;
constexpr SInt32 kInfohoechstzahl = 64;  // the codes an Infoselection holds

// Lives on the stack of Selecttheinformation. The window's reference value points to `listen` and
// g_infodialog to the whole record, so neither may be used after that function returns.
struct Infodialogrec {
    DialogRef dialog = nullptr;
    ListHandle alle = nullptr;
    ListHandle gewaehlt = nullptr;
    std::vector<SInt32> codes;  // the code of each row of the list of all fields
    Listendialogrec listen;     // the two lists as the shared list item draws them
};
Infodialogrec* g_infodialog = nullptr;

// The lists' bounds start at row 0, so the bottom bound is the number of rows; a nil list counts
// as empty.
short InfoZeilen(ListHandle l) { return l ? (**l).dataBounds.bottom : 0; }

// LGetCell writes behind the length byte. `laenge` goes in as the room available and comes back as
// the bytes copied, which then becomes the string's length.
Str255 InfoZelle(ListHandle l, short zeile) {
    Str255 text;
    short laenge = 255;
    LGetCell(text.data + 1, &laenge, Cell{zeile, 0}, l);
    text.setLength(laenge);
    return text;
}

// Adding at the row count puts the new row after the last one.
void InfoZeileanhaengen(ListHandle l, const Str255& text) {
    const short zeile = LAddRow(1, InfoZeilen(l), l);
    LSetCell(text.data + 1, short(text.length()), Cell{zeile, 0}, l);
}

bool InfoHatauswahl(ListHandle l) {
    Cell c{0, 0};
    return l && LGetSelect(true, &c, l);
}

void InfoHinzufuegen(Infodialogrec& z) { Moveselecteditems(z.alle, z.gewaehlt, kInfohoechstzahl); }

// Runs from the last row up, because a deletion shifts the rows below it. Going down, with rows 1
// and 2 selected, deleting row 1 would move the second one to index 1 and it would be skipped.
void InfoEntfernen(Infodialogrec& z) {
    for (short zeile = short(InfoZeilen(z.gewaehlt) - 1); zeile >= 0; --zeile) {
        Cell c{zeile, 0};
        if (LGetSelect(false, &c, z.gewaehlt)) LDelRow(1, zeile, z.gewaehlt);
    }
}

// The row of the list under the local point; -1 outside the rows.
short InfoZeileunter(ListHandle l, Point p) {
    // Cells scrolled out of view have rectangles too, so the point must first lie in the visible
    // part of the list.
    if (!PtInRect(p, &(**l).rView)) return -1;
    for (short zeile = 0; zeile < InfoZeilen(l); ++zeile) {
        Rect r{};
        LRect(&r, Cell{zeile, 0}, l);
        if (PtInRect(p, &r)) return zeile;
    }
    return -1;
}

// Drawn in exclusive or: a second call for the same row removes the line again, so each call that
// shows it needs a matching one before the target changes. The line ends 2 short of the right edge
// because the pen is 2 wide. A negative row draws nothing.
void InfoZiellinie(ListHandle l, short zeile) {
    if (zeile < 0) return;
    Rect r{};
    LRect(&r, Cell{zeile, 0}, l);
    PenMode(patXor);
    PenSize(2, 2);
    MoveTo(r.left, r.top);
    LineTo(short(r.right - 2), r.top);
    PenNormal();
}

// A press without modifier in the list of chosen fields: selects the row and,
// when the button is held, drags it before the row it is released on.
bool InfoZiehen(Infodialogrec& z, Point p) {
    ListHandle l = z.gewaehlt;
    const short zeile = InfoZeileunter(l, p);
    // True tells InfoFilter that the press is used up, here one below the last row; false hands it
    // on to LClick.
    if (zeile < 0) return true;
    Cell erste{0, 0};
    if (LGetSelect(true, &erste, l) && erste.v != zeile) LSetSelect(false, erste, l);
    for (short i = 0; i < InfoZeilen(l); ++i)
        if (i != zeile) LSetSelect(false, Cell{i, 0}, l);
    LSetSelect(true, Cell{zeile, 0}, l);
    // The wait below handles no events, so the new selection is brought to the screen first.
    QDFlushPortBuffer(GetDialogPort(z.dialog), nullptr);
    const UInt32 ende = TickCount() + GetDblTime();
    while (StillDown() && TickCount() < ende) {
    }
    // A release within the double-click time is left to LClick, which can then recognise a
    // double-click.
    if (!StillDown()) return false;  // released before: a normal list click
    Point maus = p;
    short ziel = zeile;
    InfoZiellinie(l, ziel);
    while (Naechstebewegung(z.dialog, maus)) {
        const short neu = InfoZeileunter(l, maus);
        if (neu != ziel) {
            InfoZiellinie(l, ziel);
            ziel = neu;
            InfoZiellinie(l, ziel);
        }
    }
    InfoZiellinie(l, ziel);
    ziel = InfoZeileunter(l, maus);
    // A release outside the rows or on the dragged row itself leaves the order as it was.
    if (ziel < 0 || ziel == zeile) return true;
    std::vector<Str255> zeilen;
    for (short i = 0; i < InfoZeilen(l); ++i) zeilen.push_back(InfoZelle(l, i));
    const SInt32 neu = pv::effects::Zeileverschieben(zeilen, zeile, ziel);
    // The number of rows stays the same, so the texts are written back in place and the selection
    // follows the moved row. With rows A, B, C, D, dragging A onto C gives B, A, C, D and selects
    // row 1.
    for (short i = 0; i < short(zeilen.size()); ++i) {
        LSetCell(zeilen[std::size_t(i)].data + 1, short(zeilen[std::size_t(i)].length()), Cell{i, 0}, l);
        LSetSelect(i == neu, Cell{i, 0}, l);
    }
    return true;
}

// LClick returns true for a double-click, which adds the selection in one list and removes it in
// the other. Handled presses return true with the list's item number, so the dialog loop runs once
// more and updates its two buttons.
Boolean InfoFilter(DialogRef d, EventRecord* e, DialogItemIndex* item) {
    if (!g_infodialog || !e) return false;
    Infodialogrec& z = *g_infodialog;
    if (e->what == mouseDown) {
        Point p = e->where;
        SetPortDialogPort(d);
        GlobalToLocal(&p);
        const Rect alle = Itemrechteck(d, kInfoalle);
        const Rect gewaehlt = Itemrechteck(d, kInfogewaehlt);
        if (PtInRect(p, &alle)) {
            if (LClick(p, e->modifiers, z.alle)) {
                InfoHinzufuegen(z);
            }
            *item = kInfoalle;
            return true;
        }
        if (PtInRect(p, &gewaehlt)) {
            // The item includes the scroll bar strip at its right edge. Presses there, and those
            // with a modifier key for extending the selection, skip the drag and go to the List
            // Manager.
            const bool leiste = p.h >= gewaehlt.right - kInfoschiebebreite;
            const bool mittaste = (e->modifiers & (shiftKey | cmdKey | optionKey | controlKey)) != 0;
            if (leiste || mittaste || !InfoZiehen(z, p)) {
                if (LClick(p, e->modifiers, z.gewaehlt) && !leiste) InfoEntfernen(z);
            }
            *item = kInfogewaehlt;
            return true;
        }
    }
    return Rahmenfilter(d, e, item);
}

OSStatus InfoRad(EventHandlerCallRef, EventRef event, void*) {
    if (!g_infodialog) return eventNotHandledErr;
    SInt32 delta = 0;
    Point ort{};
    if (!Mausradimdialog(event, g_infodialog->dialog, delta, ort)) return eventNotHandledErr;
    for (SInt16 item : {kInfoalle, kInfogewaehlt}) {
        const Rect r = Itemrechteck(g_infodialog->dialog, item);
        if (!PtInRect(ort, &r)) continue;
        // A positive wheel movement is upwards while a positive LScroll count moves down the list,
        // hence the sign.
        LScroll(0, short(-delta), item == kInfoalle ? g_infodialog->alle : g_infodialog->gewaehlt);
        return noErr;
    }
    return eventNotHandledErr;
}

// The view is narrowed because the List Manager puts the scroll bar outside it, at the right. The
// list starts with no rows and one column, with drawing off until it has been filled.
ListHandle InfoListeanlegen(DialogRef d, SInt16 item) {
    Rect ansicht = Itemrechteck(d, item);
    ansicht.right = short(ansicht.right - kInfoschiebebreite);
    const ListBounds grenzen{0, 0, 0, 1};
    const Point zelle{kInfozeilenhoehe, short(ansicht.right - ansicht.left)};
    return LNew(&ansicht, &grenzen, zelle, 0, GetDialogWindow(d), false, false, false, true);
}

}  // namespace

namespace pv::effects {

std::vector<SInt32> Alleinfofeldcodes() {
    std::vector<SInt32> codes;
    for (SInt32 c = 0; c <= 13; ++c) codes.push_back(c);
    for (SInt32 c = 100; c <= 118; ++c) codes.push_back(c);
    for (SInt32 c = 200; c <= 290; ++c) codes.push_back(c);
    return codes;
}

// The search does not stop at the first match, so a later code with the same name replaces an
// earlier one.
SInt32 Infofeldcodezuname(const Str255& name) {
    SInt32 gefunden = -1;
    for (SInt32 c : Alleinfofeldcodes()) {
        Str255 text;
        Getinfoseldescription(c, text);
        if (text == name) gefunden = c;
    }
    return gefunden;
}

// Taking a row out from above the target shifts the target up by one: moving 0 before 2 inserts at
// 1, moving 3 before 1 inserts at 1. Indices out of range, or equal ones, change nothing and
// return `von`.
SInt32 Zeileverschieben(std::vector<Str255>& zeilen, SInt32 von, SInt32 vor) {
    const SInt32 n = SInt32(zeilen.size());
    if (von < 0 || von >= n || vor < 0 || vor >= n || von == vor) return von;
    const Str255 zeile = zeilen[std::size_t(von)];
    zeilen.erase(zeilen.begin() + von);
    const SInt32 ziel = von < vor ? vor - 1 : vor;
    zeilen.insert(zeilen.begin() + ziel, zeile);
    return ziel;
}

}  // namespace pv::effects

// String lists count from 1, so codes 0, 100 and 200 each read entry 1 of their list.
void Getinfoseldescription(SInt32 code, Str255& text) {
    text.clear();
    Str255 eintrag;
    if (code >= 0 && code <= 13) {
        PVGetIndString(text, kAllgemeinliste, SInt16(code + 1));
    } else if (code >= 100 && code <= 118) {
        PVGetIndString(eintrag, kIptcliste, SInt16(code - 99));
        // Index 0 of a Pascal string is its length, so the index `length` is the last character. A
        // closing colon is dropped.
        if (eintrag.length() > 0 && eintrag[eintrag.length()] == ':') eintrag.setLength(eintrag.length() - 1);
        text = Str255("IPTC: ");
        text.append(eintrag);
    } else if (code >= 200 && code <= 290) {
        PVGetIndString(eintrag, kExifliste, SInt16(code - 199));
        text = Str255("EXIF: ");
        // The first five characters of the entry give way to the prefix; an entry of five or fewer
        // leaves the prefix alone.
        if (eintrag.length() > 5) text.append(eintrag.view().substr(5));
    }
}

void Selecttheinformation(Infoselection& liste) {
    if (!G_dialogposptr) return;
    SInt32& position = G_dialogposptr->pos[kInfofeldposslot];
    DialogRef d = Modalzeichnennoshow(kInfofelddialog, position);
    if (!d) return;
    Infodialogrec z;
    z.dialog = d;
    SetPortDialogPort(d);
    z.alle = InfoListeanlegen(d, kInfoalle);
    z.gewaehlt = InfoListeanlegen(d, kInfogewaehlt);
    if (!z.alle || !z.gewaehlt) {
        if (z.alle) LDispose(z.alle);
        if (z.gewaehlt) LDispose(z.gewaehlt);
        ModalLoeschen(d, position);
        return;
    }
    z.listen.liste[0] = z.alle;
    z.listen.liste[1] = z.gewaehlt;
    SetWRefCon(GetDialogWindow(d), reinterpret_cast<SRefCon>(&z.listen));
    z.codes = pv::effects::Alleinfofeldcodes();
    for (SInt32 c : z.codes) {
        Str255 text;
        Getinfoseldescription(c, text);
        InfoZeileanhaengen(z.alle, text);
    }
    // Keeps the loop inside the record's array even if the stored count is negative or above 64.
    const SInt32 anzahl = std::clamp<SInt32>(liste.count, 0, kInfohoechstzahl);
    for (SInt32 i = 0; i < anzahl; ++i) {
        Str255 text;
        Getinfoseldescription(liste.codes[i], text);
        InfoZeileanhaengen(z.gewaehlt, text);
    }
    LSetDrawingMode(true, z.alle);
    LSetDrawingMode(true, z.gewaehlt);
    UserItemUPP zeichnen1 = Useritemsetzen(d, kInfoalle, Listenuseritem);
    UserItemUPP zeichnen2 = Useritemsetzen(d, kInfogewaehlt, Listenuseritem);
    EventHandlerUPP radupp = NewEventHandlerUPP(InfoRad);
    EventHandlerRef rad = nullptr;
    // Set before the wheel handler is installed and the window shown, since the handler and the
    // filter do nothing without it.
    g_infodialog = &z;
    Prvinstallscrolleventhandler(GetDialogWindow(d), radupp, &rad, &z, kEventMouseWheelMoved);
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    do {
        // Renewed before each wait, so the buttons follow the selection and adding stops at 64
        // rows.
        Controlflagsetzen(d, kInfohinzu, InfoHatauswahl(z.alle) && InfoZeilen(z.gewaehlt) < kInfohoechstzahl);
        Controlflagsetzen(d, kInfoweg, InfoHatauswahl(z.gewaehlt));
        Modalwartenauftaste(d, item, InfoFilter, true, true);
        if (item == kInfohinzu) InfoHinzufuegen(z);
        else if (item == kInfoweg) InfoEntfernen(z);
    } while (item != 1 && item != 2);
    if (item == 1) {
        Infoselection neu{};
        // The rows hold just text, so the codes are found again by name; a row whose name has no
        // code is left out. The caller's record is replaced as a whole.
        for (short zeile = 0; zeile < InfoZeilen(z.gewaehlt) && neu.count < kInfohoechstzahl; ++zeile) {
            const SInt32 code = pv::effects::Infofeldcodezuname(InfoZelle(z.gewaehlt, zeile));
            if (code >= 0) neu.codes[neu.count++] = code;
        }
        liste = neu;
    }
    // Cleared before the lists go, so that no late event reaches a disposed list. The drawing
    // procedures are freed after the dialog that calls them is closed.
    g_infodialog = nullptr;
    if (rad) RemoveEventHandler(rad);
    DisposeEventHandlerUPP(radupp);
    LDispose(z.alle);
    LDispose(z.gewaehlt);
    ModalLoeschen(d, position);
    Useritemfreigeben(zeichnen1);
    Useritemfreigeben(zeichnen2);
}
