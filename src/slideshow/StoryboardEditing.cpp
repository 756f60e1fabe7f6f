/*
 * Turns mouse presses, keys and menu commands on a storyboard into selection changes and cell
 * changes in its grid. Klickinstoryboard sorts a press into scroll bar tracking, the fill drag, a
 * selection change or the start of a drag. A cell's selection exists twice, as the flag in the
 * grid and as inverted pixels in the window, so the helpers here change both together. Content
 * changes run through Setzen, and cells are copied by value first because writing can enlarge the
 * grid and invalidate pointers into it. The row operations depend on their loop direction, since
 * cells are moved one by one within the same grid.
 */
#include "slideshow/StoryboardEditing.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "bridges/PrvControls.h"
#include "foundation/Prvgrafik.h"
#include "foundation/StandardFileDialogs.h"
#include "platform/ui/Controls.h"
#include "platform/ui/SysBeep.h"
#include "records/SlideshowRecords.h"
#include "slideshow/StoryboardDrags.h"
#include "slideshow/StoryboardWindow.h"

namespace sbedit {

constexpr OSType kLeertyp = FourCC("    ");

// Remembers the current port and puts it back when the scope ends, so a function that switches
// ports can return early without leaving its caller drawing into the storyboard window.
struct Editport {
    GrafPtr alt = nullptr;
    Editport() { GetPort(&alt); }
    ~Editport() { SetPort(alt); }
};

bool Editoffen(WindowRef w) { return w && IsValidWindowPtr(w); }

// A position for which Storyboardzelle gives no cell counts as not selected.
bool Ausgewaehlt(Storyboardrec* s, SInt32 c, SInt32 r) {
    const Storyboardzellerec* z = Storyboardzelle(s, c, r);
    return z && z->Ausgewaehlt;
}

// Inverts the cell's drawn rectangle (less one pixel right and bottom).
void Invertieren(Storyboardrec* s, SInt32 c, SInt32 r) {
    // Without a valid window only the drawing is skipped; callers have already changed the flag,
    // so the grid stays right.
    if (!Editoffen(s->Storyboardfenster)) return;
    Editport ps;
    SetPortWindowPort(s->Storyboardfenster);
    Rect inhalt, z;
    Storyboardinhaltsrect(s, inhalt);
    Storyboardzellerect(s, c, r, z);
    z.right = SInt16(z.right - 1);
    z.bottom = SInt16(z.bottom - 1);
    RgnHandle alt = NewRgn();
    if (alt) GetClip(alt);
    // The clip is narrowed to the content area so that a partly scrolled-out cell does not invert
    // pixels beyond it. The earlier clip is put back afterwards.
    ClipRect(&inhalt);
    Hiliteaktivieren();
    // Inverting is its own reverse: the same call selects and deselects on screen. It must
    // therefore run exactly once for each change of the flag.
    InvertRect(&z);
    if (alt) {
        SetClip(alt);
        DisposeRgn(alt);
    }
}

// Selects a cell (the grid grows to it); false when it cannot.
bool Auswaehlen(Storyboardrec* s, SInt32 c, SInt32 r) {
    if (!Storyboardzeilesichern(s, r)) return false;
    Storyboardzellerec* z = Storyboardzelle(s, c, r);
    if (!z) return false;
    // A cell that is already selected is left alone; a second inversion would make it look
    // deselected while its flag stays set.
    if (!z->Ausgewaehlt) {
        z->Ausgewaehlt = 1;
        Invertieren(s, c, r);
    }
    return true;
}

// A cell is in use when the length byte of its Pascal file name is not zero; type, creator and
// flag play no part.
bool Zellebenutzt(Storyboardrec* s, SInt32 c, SInt32 r) {
    const Storyboardzellerec* z = Storyboardzelle(s, c, r);
    return z && z->Spec.name.data[0] != 0;
}

Storyboardzellerec Leerzelle() {
    Storyboardzellerec z;
    z.Typ = kLeertyp;
    z.Creator = kLeertyp;
    return z;
}

// The selected flag travels with the content, so copies and moved cells of a selected cell are
// selected too.
void Setzen(Storyboardrec* s, SInt32 c, SInt32 r, const Storyboardzellerec& z) {
    Storyboardsetcell(s, c, r, z.Spec, z.Typ, z.Creator, z.Ausgewaehlt != 0);
}

void Flush(Storyboardrec* s) {
    if (Editoffen(s->Storyboardfenster)) PrvFlushWindow(s->Storyboardfenster);
}

// The storyboard whose scroll bar is being tracked.
Storyboardrec* L_verfolgt = nullptr;

// TrackControl calls this repeatedly while the button is down. The callback receives only the
// control and the part, so the storyboard comes from L_verfolgt, and without one nothing happens.
void Schieberaktion(ControlRef control, ControlPartCode part) {
    Storyboardrec* s = L_verfolgt;
    if (!s || !control) return;
    Rect inhalt;
    Storyboardinhaltsrect(s, inhalt);
    // A page is one row less than fits, so one row stays in view as a link, and it is at least one
    // row. A content height of 400 with cells 50 high gives 400 / 50 - 1 = 7 rows; a height of 60
    // gives 0, raised to 1.
    const SInt32 seite = std::max<SInt32>(1, (inhalt.bottom - inhalt.top) / Getstoryboardcellheight(s) - 1);
    switch (part) {
        case kControlUpButtonPart: Storyboardscrollen(s, -1); break;
        case kControlDownButtonPart: Storyboardscrollen(s, 1); break;
        case kControlPageUpPart: Storyboardscrollen(s, -seite); break;
        case kControlPageDownPart: Storyboardscrollen(s, seite); break;
        default: {
            const SInt32 wert = GetControl32BitValue(control);
            // Here the control's reference holds the value last drawn. Calls that arrive while the
            // value stands still redraw nothing.
            if (wert != SInt32(intptr_t(GetControlReference(control)))) {
                Redrawstoryboard(s->Storyboardfenster, false);
                PrvFlushWindow(s->Storyboardfenster);
                SetControlReference(control, SRefCon(intptr_t(wert)));
            }
            break;
        }
    }
}

}  // namespace sbedit

using namespace sbedit;

void Storyboardauswahlaufheben(Storyboardrec* storyboard) {
    if (!storyboard) return;
    const SInt32 zeilen = Storyboardzeilenanzahl(storyboard);
    for (SInt32 r = 0; r < zeilen; ++r)
        for (SInt32 c = 0; c < kStoryboardspalten; ++c) {
            Storyboardzellerec* z = Storyboardzelle(storyboard, c, r);
            if (!z->Ausgewaehlt) continue;
            z->Ausgewaehlt = 0;
            // Nothing is flushed here; Klickinstoryboard flushes once, after the new selection is
            // drawn as well.
            Invertieren(storyboard, c, r);
        }
}

void Klickinstoryboard(Storyboardrec* storyboard, Point where, WindowRef window, const EventRecord& event) {
    if (!storyboard || !Editoffen(window)) return;
    Rect inhalt;
    Storyboardinhaltsrect(storyboard, inhalt);
    if (!PtInRect(where, &inhalt)) {
        Getstoryboardcellheight(storyboard);
        ControlRef control = nullptr;
        const ControlPartCode part = FindControl(where, window, &control);
        if (!part || !control || control != storyboard->Vschieber) return;
        L_verfolgt = storyboard;
        // The reference starts at the present value, so Schieberaktion redraws only after a real
        // change.
        SetControlReference(control, SRefCon(intptr_t(GetControl32BitValue(control))));
        TrackControl(control, where, NewControlActionUPP(Schieberaktion));
        L_verfolgt = nullptr;
        return;
    }
    SInt32 spalte = -1, zeile = -1;
    bool ecke = false;
    if (!Storyboardzelleuntermausholen(storyboard, where, spalte, zeile, ecke)) return;
    // Read before anything below changes the flag; the later decisions need the state the user
    // clicked on.
    const bool war = Ausgewaehlt(storyboard, spalte, zeile);
    // The corner is handled before the modifier keys are looked at, so shift and command make no
    // difference to a fill drag.
    if (ecke) return Storyboardfuellen(storyboard, spalte, zeile);
    const bool shift = (event.modifiers & shiftKey) != 0, befehl = (event.modifiers & cmdKey) != 0;
    // Shift on a selected cell removes just that cell. Returning here keeps the block extension
    // below from selecting it again and a drag from starting.
    if (shift && war) {
        Storyboardzelle(storyboard, spalte, zeile)->Ausgewaehlt = 0;
        Invertieren(storyboard, spalte, zeile);
        Flush(storyboard);
        return;
    }
    // Taken before the selection is drawn, so the drawing time counts towards the double-click
    // time.
    const UInt32 klickzeit = TickCount();
    // A plain click on a cell that is already selected keeps the whole selection; otherwise
    // several cells could not be dragged together.
    if (!shift && !befehl && !war) Storyboardauswahlaufheben(storyboard);
    Auswaehlen(storyboard, spalte, zeile);
    if (shift) {
        // Shift fills the bounding rectangle of all selected cells, the clicked one included. With
        // column 0, row 1 selected and a shift-click on column 2, row 3, the bounds become columns
        // 0 to 2 and rows 1 to 3, so nine cells end up selected. The bounds are complete before
        // the second loop selects anything.
        SInt32 c0 = spalte, c1 = spalte, r0 = zeile, r1 = zeile;
        const SInt32 zeilen = Storyboardzeilenanzahl(storyboard);
        for (SInt32 r = 0; r < zeilen; ++r)
            for (SInt32 c = 0; c < kStoryboardspalten; ++c)
                if (Ausgewaehlt(storyboard, c, r))
                    c0 = std::min(c0, c), c1 = std::max(c1, c), r0 = std::min(r0, r), r1 = std::max(r1, r);
        for (SInt32 r = r0; r <= r1; ++r)
            for (SInt32 c = c0; c <= c1; ++c) Auswaehlen(storyboard, c, r);
    }
    Flush(storyboard);
    // A second click on the cell within the double-click time is taken as
    // part of this one.
    const UInt32 ende = klickzeit + GetDblTime();
    EventRecord naechstes{};
    // EventAvail leaves the event in the queue. The loop does not end when the button is released
    // or held, so a drag begins only once the double-click time has run out without another press.
    while (TickCount() < ende && !EventAvail(mDownMask, &naechstes)) {
        StillDown();
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    if (EventAvail(mDownMask, &naechstes)) {
        Editport ps;
        SetPortWindowPort(window);
        Point p = naechstes.where;
        // The event's point is in global coordinates and the cell rectangle in the window's local
        // ones; the conversion uses the current port, hence the switch to this window above.
        GlobalToLocal(&p);
        Rect zelle;
        Storyboardzellerect(storyboard, spalte, zeile, zelle);
        if (PtInRect(p, &zelle)) {
            // Only a second press on the same cell is taken out of the queue. A press elsewhere
            // stays there and arrives as a click of its own.
            GetNextEvent(mDownMask, &naechstes);
            return;
        }
    }
    // The anchor has to be stored before the drag starts, because the drag code reads it from the
    // storyboard.
    storyboard->Ankerspalte = spalte;
    storyboard->Ankerzeile = zeile;
    if (StillDown()) Storyboarddragstarten(storyboard, event);
}

void Storyboardfuellenbis(Storyboardrec* storyboard, SInt32 spalte, SInt32 zeile, SInt32 bisspalte, SInt32 biszeile) {
    const Storyboardzellerec* start = Storyboardzelle(storyboard, spalte, zeile);
    if (!start || bisspalte < 0 || biszeile < 0) return;
    // Copied by value: start points into the grid, which can move in memory when Setzen enlarges
    // it.
    const Storyboardzellerec kopie = *start;
    // An end left of or above the start is pulled back to it. From column 2, row 3 to column 0,
    // row 5 the column becomes 2, so only rows 4 and 5 of column 2 are filled.
    bisspalte = std::max(bisspalte, spalte);
    biszeile = std::max(biszeile, zeile);
    for (SInt32 r = zeile; r <= biszeile; ++r)
        for (SInt32 c = spalte; c <= bisspalte; ++c)
            if (r != zeile || c != spalte) Setzen(storyboard, c, r, kopie);
}

// Tracks the mouse with a grey frame around start and end cell, then leaves the copying to
// Storyboardfuellenbis. A column of -1 means that the pointer is over no cell: no frame is shown,
// and releasing there fills nothing.
void Storyboardfuellen(Storyboardrec* storyboard, SInt32 spalte, SInt32 zeile) {
    if (!storyboard || !Editoffen(storyboard->Storyboardfenster)) return;
    Editport ps;
    SetPortWindowPort(storyboard->Storyboardfenster);
    SInt32 aktspalte = spalte, aktzeile = zeile;
    Pattern grau{};
    auto rahmen = [&] {
        if (aktspalte < 0) return;  // over the row numbers: no frame
        Rect a, b;
        Storyboardzellerect(storyboard, spalte, zeile, a);
        Storyboardzellerect(storyboard, aktspalte, aktzeile, b);
        UnionRect(&a, &b, &a);
        a.right = SInt16(a.right - 1);
        a.bottom = SInt16(a.bottom - 1);
        PenPat(GetQDGlobalsGray(&grau));
        // In exclusive-or mode drawing the same frame twice restores the pixels, so rahmen both
        // shows and removes it.
        PenMode(patXor);
        FrameRect(&a);
        PenNormal();
    };
    rahmen();
    PrvFlushWindow(storyboard->Storyboardfenster);
    while (StillDown()) {
        Point p;
        GetMouse(&p);
        SInt32 c = -1, r = -1;
        bool ecke = false;
        if (!Storyboardzelleuntermausholen(storyboard, p, c, r, ecke)) c = r = -1;
        else c = std::max(c, spalte), r = std::max(r, zeile);
        if (c != aktspalte || r != aktzeile) {
            // The first call removes the old frame and must run before the position changes; the
            // second draws the new one.
            rahmen();
            aktspalte = c;
            aktzeile = r;
            rahmen();
            PrvFlushWindow(storyboard->Storyboardfenster);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    // The last frame has to go before cells are filled: over redrawn cells the second drawing
    // would leave a frame instead of removing one.
    rahmen();
    PrvFlushWindow(storyboard->Storyboardfenster);
    if (zeile >= Storyboardzeilenanzahl(storyboard) || aktspalte < 0) return;
    Storyboardfuellenbis(storyboard, spalte, zeile, aktspalte, aktzeile);
}

// Works through each column on its own, inserting n - 1 copies below each selected cell. With A
// selected above B and n = 3, B moves to row 2 and then to row 3, and the column reads A, A, A, B.
void Storyboardwiederholen(Storyboardrec* storyboard, SInt32 n) {
    if (!storyboard || n < 2) return;
    for (SInt32 c = 0; c < kStoryboardspalten; ++c) {
        // The row count is read afresh on each pass, since the insertions below can add rows.
        for (SInt32 r = 0; r < Storyboardzeilenanzahl(storyboard); ++r) {
            const Storyboardzellerec* z = Storyboardzelle(storyboard, c, r);
            if (!z || z->Ausgewaehlt != 1) continue;
            const Storyboardzellerec kopie = *z;
            SInt32 ziel = r;
            for (SInt32 k = 1; k < n; ++k) {
                ++ziel;
                // The later cells of this column move down one row; in a full
                // grid only while its last cell is free, so that none is lost.
                const SInt32 zeilen = Storyboardzeilenanzahl(storyboard);
                if (ziel >= kStoryboardzeilen || (zeilen == kStoryboardzeilen && Zellebenutzt(storyboard, c, zeilen - 1))) {
                    SysBeep(1);
                    break;
                }
                // When the target lies just past the last row there is nothing to move, and the
                // copy is simply appended.
                if (ziel < zeilen) {
                    // Index zeilen is the first row past the grid, so a grid with room grows by
                    // one; in a full grid the move ends in the last row, found free above.
                    const SInt32 letzte = std::min(zeilen, kStoryboardzeilen - 1);
                    // From the bottom upwards, so that a cell is read before its place is
                    // overwritten.
                    for (SInt32 q = letzte; q > ziel; --q) {
                        const Storyboardzellerec oben = *Storyboardzelle(storyboard, c, q - 1);
                        Setzen(storyboard, c, q, oben);
                    }
                }
                Setzen(storyboard, c, ziel, kopie);
            }
            // Continues below the inserted copies. They carry the selected flag too and would
            // otherwise be repeated in turn.
            r = ziel;
        }
    }
}

void Tasteinstoryboard(Storyboardrec* storyboard, SInt16 tastencode, unsigned char, const EventRecord& event) {
    if (!storyboard || !(event.modifiers & cmdKey)) return;
    static constexpr SInt16 kTasten[] = {0x78, 0x63, 0x76, 0x60, 0x61, 0x62, 0x64, 0x65, 0x6D};  // F2 .. F10
    // The place in the table gives the count, as the key codes themselves are not in order: F2 at
    // index 0 means two, F10 at index 8 means ten.
    for (SInt32 i = 0; i < SInt32(std::size(kTasten)); ++i)
        if (kTasten[i] == tastencode) return Storyboardwiederholen(storyboard, i + 2);
}

bool Storyboardselectionavailable(Storyboardrec* storyboard) {
    const SInt32 zeilen = Storyboardzeilenanzahl(storyboard);
    for (SInt32 c = 0; c < kStoryboardspalten; ++c) {
        SInt32 n = 0;
        // Counting stops at the second hit. Two in one column is the least with which
        // Storyboardinvers has something to swap.
        for (SInt32 r = 0; r < zeilen && n < 2; ++r) n += Ausgewaehlt(storyboard, c, r) ? 1 : 0;
        if (n > 1) return true;
    }
    return false;
}

void Storyboardinsertrow(Storyboardrec* storyboard, SInt32 zeile) {
    const SInt32 zeilen = Storyboardzeilenanzahl(storyboard);
    if (!storyboard || zeile < 0 || zeile >= zeilen) return;
    // The grid gains a row; a full grid only while its last row is free.
    if (zeilen == kStoryboardzeilen)
        for (SInt32 c = 0; c < kStoryboardspalten; ++c)
            if (Zellebenutzt(storyboard, c, zeilen - 1)) return SysBeep(1);
    // From the bottom upwards, so no row is overwritten before it has moved. With five rows and an
    // insertion at 2, rows 5, 4 and 3 receive rows 4, 3 and 2; row 2 is then emptied.
    for (SInt32 r = std::min(zeilen, kStoryboardzeilen - 1); r > zeile; --r)
        for (SInt32 c = 0; c < kStoryboardspalten; ++c) {
            const Storyboardzellerec oben = *Storyboardzelle(storyboard, c, r - 1);  // the grid may grow
            Setzen(storyboard, c, r, oben);
        }
    const Storyboardzellerec leer = Leerzelle();
    for (SInt32 c = 0; c < kStoryboardspalten; ++c) Setzen(storyboard, c, zeile, leer);
}

void Storyboarddeleterow(Storyboardrec* storyboard, SInt32 zeile) {
    const SInt32 zeilen = Storyboardzeilenanzahl(storyboard);
    if (!storyboard || zeile < 0 || zeile >= zeilen) return;
    // From the top downwards, the opposite of inserting. With four rows and row 1 deleted, rows 1
    // and 2 receive rows 2 and 3, and row 3 is emptied; the row itself is not removed here.
    for (SInt32 r = zeile; r + 1 < zeilen; ++r)
        for (SInt32 c = 0; c < kStoryboardspalten; ++c) {
            const Storyboardzellerec unten = *Storyboardzelle(storyboard, c, r + 1);
            Setzen(storyboard, c, r, unten);
        }
    const Storyboardzellerec leer = Leerzelle();
    for (SInt32 c = 0; c < kStoryboardspalten; ++c) Setzen(storyboard, c, zeilen - 1, leer);
}

void Storyboardinvers(Storyboardrec* storyboard) {
    const SInt32 zeilen = Storyboardzeilenanzahl(storyboard);
    for (SInt32 c = 0; c < kStoryboardspalten; ++c) {
        std::vector<SInt32> reihen;
        for (SInt32 r = 0; r < zeilen; ++r)
            if (Ausgewaehlt(storyboard, c, r)) reihen.push_back(r);
        // Swaps from the outside inwards, with j one past the partner, so an empty list ends at
        // once without wrapping below zero. For selected rows 1, 4 and 6, rows 1 and 6 change
        // places and 4 stays. Unselected cells between them are not touched.
        for (size_t i = 0, j = reihen.size(); i + 1 < j; ++i, --j) {
            const Storyboardzellerec a = *Storyboardzelle(storyboard, c, reihen[i]);
            const Storyboardzellerec b = *Storyboardzelle(storyboard, c, reihen[j - 1]);
            Setzen(storyboard, c, reihen[i], b);
            Setzen(storyboard, c, reihen[j - 1], a);
        }
    }
}

void Storyboarddokumenteinfuegen(Storyboardrec* storyboard, Point lokal) {
    if (!storyboard) return;
    FSSpec datei;
    // Cancelling the dialog leaves selection and grid as they were.
    if (!Pv_standardgetfiledialog(nullptr, -1, datei)) return;
    SInt32 spalte = -1, zeile = -1;
    bool ecke = false;
    if (!Storyboardzelleuntermausholen(storyboard, lokal, spalte, zeile, ecke)) return;
    Storyboardauswahlaufheben(storyboard);
    // Selecting also makes the grid reach down to this row, so the cell exists before the file is
    // put into it.
    if (!Auswaehlen(storyboard, spalte, zeile)) return;
    FInfo info{};
    FSpGetFInfo(&datei, &info);
    // Passes true so that the cell keeps the selection just given to it.
    Storyboardsetcell(storyboard, spalte, zeile, datei, info.fdType, info.fdCreator, true);
}
