// The folder tree list, the favourites, the dividers and the scroll bars of
// the browser window by mouse.
#include "browser/BrowserPanes.h"

#include <algorithm>
#include <span>
#include <vector>

#include "bridges/PrvControls.h"
#include "browser/BigPreview.h"
#include "browser/BrowserDrawing.h"
#include "browser/BrowserIdle.h"
#include "browser/BrowserLayout.h"
#include "browser/BrowserLayoutServices.h"
#include "browser/BrowserRedraw.h"
#include "browser/BrowserRefresh.h"
#include "browser/BrowserSelection.h"
#include "browser/BrowserWindow.h"
#include "browser/Favourites.h"
#include "browser/FindFiles.h"
#include "browser/FolderTree.h"
#include "browser/InPlaceField.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/UpperServices.h"
#include "foundation/Utilities.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "records/BrowserRecords.h"
#include "windows/ScrollBars.h"
#include "windows/Screens.h"

namespace {

// Turns mouse presses in the side panes, on the dividers and on the scroll bars of a browser
// window into changes of its Browserrec. A click in the folder list or the favourites is first
// turned into a row; then another window already showing that folder comes forward, or this one is
// reloaded. The divider drags share one pattern: an XOR line follows the mouse, and the record
// changes only after the button comes up, followed by moving controls and redrawing. For scroll
// bars the old value is stored in the control's reference before tracking, where the live actions
// of BrowserRedraw.cpp compare against it.
constexpr SInt16 kVerschwundenerOrdner = 86;  // message: the folder is gone

// Gives a writable record in either case: while G_origingParameterPtr is nil, writes land in a
// static spare record, so the drag loop needs no test of its own.
Parameterrec& PanesPrefs() {
    static Parameterrec none{};
    return G_origingParameterPtr ? *G_origingParameterPtr : none;
}

// Held at 1 or more because Klickinfavoriten divides by it.
SInt32 PanesRow(Browserrec* b) {
    SInt32 grundlinie = 0;
    return std::max<SInt32>(1, Blistehoehe(b, grundlinie));
}

// Starts behind the dummy head and returns the first match, which can be the caller's own window;
// callers therefore compare the result with b.
Browserrec* PanesShowing(SInt16 volume, SInt32 dirid) {
    for (Browserrec* x = G_anfbrowserptr ? G_anfbrowserptr->Naechstes : nullptr; x; x = x->Naechstes)
        if (x->Ordnervol == volume && x->Ordnerid == dirid) return x;
    return nullptr;
}

void PanesFront(Browserrec* x) {
    // Must come before SelectWindow: FrontWindow still names the old front window here, afterwards
    // it would name the new one. Either service may be unset and is then skipped.
    if (auto off = pv::services::Shell().Fensterdeaktivieren) off(FrontWindow());
    SelectWindow(x->Browserfenster);
    if (auto on = pv::services::Shell().Fensteraktivieren) on(x->Browserfenster);
}

// The row index of the shown folder, or -1.
SInt32 PanesCurrentRow(Browserrec* b) {
    for (SInt32 i = 0; i < SInt32(b->Ordnerzeilen.size()); ++i) {
        const auto& z = b->Ordnerzeilen[std::size_t(i)];
        if (z.Vrefnum == b->Ordnervol && z.Dirid == b->Ordnerid) return i;
    }
    return -1;
}

// In XOR mode a second call with the same coordinates restores the pixels. Each line drawn during
// a drag therefore has to be drawn once more, unchanged, before it moves or the drag ends.
void PanesLine(SInt32 x0, SInt32 y0, SInt32 x1, SInt32 y1, SInt16 pen) {
    PenSize(pen, pen);
    PenMode(patXor);
    Pattern grau{};
    GetQDGlobalsGray(&grau);
    PenPat(&grau);
    MoveTo(SInt16(x0), SInt16(y0));
    LineTo(SInt16(x1), SInt16(y1));
    PenNormal();
}

// Waits for the mouse to move (or the button to come up) and reads it.
Point PanesMouse() {
    EventRecord e{};
    // Sleeps at most one tick, so the drag loops follow the mouse without spinning at full speed.
    WaitNextEvent(mDownMask | mUpMask, &e, 1, nullptr);
    Point m{};
    GetMouse(&m);
    return m;
}

}  // namespace

namespace pv::browser {

// Works from the widths at the start of the drag, not from the last step, so rounding doesn't add
// up. The right divider changes the column count and gives the rest to the preview; the left one
// keeps the columns and trades list width against preview width.
Teilerwerte Teilerberechnen(bool rechts, SInt32 mausH, SInt32 startH, SInt32 fensterrechts, SInt32 L, SInt32 P,
                            SInt32 K, SInt32 Z) {
    Teilerwerte w{L, P, K};
    Z = std::max<SInt32>(1, Z);
    if (rechts) {
        // Rounds to the nearest whole column. With L 200 and Z 100, a mouse at 640 gives 490 / 100
        // = 4 columns, at 660 it gives 510 / 100 = 5. One column is the least.
        w.spalten = std::max<SInt32>(1, (mausH - L + Z / 2) / Z);
        w.previewbreite = fensterrechts - L - Z * w.spalten - 15;
    } else {
        const SInt32 g = mausH + L - startH;
        // Below 50 pixels the list snaps shut; at the upper end one column and the 15 pixels
        // beside the grid stay free.
        w.listenbreite = g < 50 ? 0 : std::min(g, fensterrechts - Z - 15);
        w.previewbreite = fensterrechts - w.listenbreite - Z * K - 15;
    }
    // Also catches negative widths. Window 915, list 480, four columns of 100: 915 - 480 - 400 -
    // 15 = 20, so the preview closes.
    if (w.previewbreite < 50) w.previewbreite = 0;
    return w;
}

SInt32 Querteilerposition(SInt32 mausV, SInt32 start, SInt32 punktV, SInt32 oben, SInt32 unten) {
    // The term start - punktV keeps the distance between pointer and line: grabbed at 302 for a
    // line at 300, a mouse at 350 gives 348. The inner max keeps the upper bound from falling
    // below the lower one, which std::clamp does not allow; for oben 40 and unten 160 both are
    // 140.
    return std::clamp<SInt32>(mausV + start - punktV, oben + 100, std::max(oben + 100, unten - 50));
}

}  // namespace pv::browser

void Klickinordnerliste(Browserrec* b, Point p) {
    if (!b) return;
    Setactivecontext(b, 2, false);
    Rect liste{};
    Listerectholen(b, liste);
    const SInt32 h = PanesRow(b);
    SInt32 zeile = -1;
    // Rows are counted from the first visible one. With a list top of 60, height 16 and first row
    // 5, a click at 95 lies in k = 2 (92 to 108), which is row 7.
    for (SInt32 k = 0; b->Ersteordnerzeile + k < SInt32(b->Ordnerzeilen.size()); ++k) {
        const Rect r{SInt16(liste.top + k * h), 0, SInt16(liste.top + (k + 1) * h), SInt16(b->Listebreite - 16)};
        if (r.top > liste.bottom) break;
        if (PtInRect(p, &r)) {
            zeile = b->Ersteordnerzeile + k;
            break;
        }
    }
    if (zeile < 0) return;
    auto& zeilen = b->Ordnerzeilen;
    // A copy, not a reference: the vector can change below, and a reference into it might not
    // outlive that.
    const auto z = zeilen[std::size_t(zeile)];
    const bool aktuell = z.Vrefnum == b->Ordnervol && z.Dirid == b->Ordnerid;
    if (PtInRect(p, &z.Dreieckrect)) {
        Browserlisteeraserect(z.Dreieckrect, aktuell);
        const std::size_t i = std::size_t(zeile);
        // Whether a branch is open is not stored; a deeper level in the next row shows it. Closing
        // removes the unbroken run of deeper rows: for levels 1, 2, 3, 2, 1 and i = 0, rows 1 to 3
        // go.
        if (i + 1 < zeilen.size() && zeilen[i + 1].Ebene > z.Ebene) {
            std::size_t ende = i + 1;
            while (ende < zeilen.size() && zeilen[ende].Ebene > z.Ebene) ++ende;
            zeilen.erase(zeilen.begin() + SInt64(i) + 1, zeilen.begin() + SInt64(ende));
        } else {
            bool hat = false;
            pv::browser::Unterordnereinlesen(*b, i, 0, hat);
            // Written through the vector, since z is only the copy made before.
            zeilen[i].Gelesen = 1;
            zeilen[i].Hatunterordner = hat ? 1 : 0;
        }
        Rect rest = liste;
        // Rows above the clicked one keep their place, so only the part from it downwards is
        // invalidated.
        rest.top = SInt16(liste.top + (zeile - b->Ersteordnerzeile) * h);
        if (b->Browserfenster) InvalWindowRect(b->Browserfenster, &rest);
        Rect items{}, fav{};
        Itemrectholen(b, items);
        Favoriterectholen(b, fav);
        // The number of rows has changed, and this call sets the list's scroll bar from it.
        Browsercontrolszeichnen(b, IsWindowActive(b->Browserfenster), liste, items, fav);
        return;
    }
    // Stands after the triangle test, so that the branch of the shown folder can still be opened
    // and closed.
    if (aktuell) return;
    // A row with neither volume nor parent id starts the file search; it has to be caught before
    // the lookup below.
    if (z.Vrefnum == 0 && z.Spec.parID == 0) return Browserfilessuchen(b);
    if (!PtInRect(p, &z.Iconrect) && !PtInRect(p, &z.Namerect)) return;
    SInt32 eltern = 0;
    Str63 name;
    // The rows can be older than the disk, so the folder is looked up first. The name found here,
    // not the displayed one, goes into the reload.
    if (Getparentdiridandcurname(z.Vrefnum, z.Dirid, eltern, name) != noErr) {
        ALRTOK(kVerschwundenerOrdner, Str255(z.Anzeigename.c_str()), Str255(), 0);
        Browserrefreshfolderliste(b);
        return;
    }
    Browserremoveeditfield(b, true);
    if (Browserrec* x = PanesShowing(z.Vrefnum, z.Dirid); x && x != b) return PanesFront(x);
    b->Erstezeile = 0;
    b->Suchergebnisanzeige = false;
    b->Albumanzeige = false;
    bool geschlossen = false;
    Browserneuladen(b, Str255(name), z.Vrefnum, z.Dirid, geschlossen);
    // After a reload that reports the window closed, b is not touched again.
    if (!geschlossen) Redrawbliste(b);
}

void Klickinfavoriten(Browserrec* b, Point p) {
    if (!b || !G_folderptr) return;
    Rect fav{};
    Favoriterectholen(b, fav);
    const SInt32 nummer = (p.v - (fav.top + 2)) / PanesRow(b) + b->Erstesfavorit;
    // The test against fav.top + 2 is needed because integer division rounds towards zero: with
    // row height 16, a click one pixel above the first row would give -1 / 16 = 0 and hit it.
    if (p.v < fav.top + 2 || nummer < 0 || nummer >= G_folderptr->Favoritecount) return;
    FSSpec spec{};
    AliasHandle alias = G_folderptr->Favoritebrowseritems[nummer];
    SInt32 dirid = 0;
    OSErr fehler = Getaliasspecrec(alias, spec);
    // Runs only when the alias could be resolved; fehler then holds the error of whichever step
    // failed.
    if (fehler == noErr) fehler = Getspecdirid(Str255(spec.name), spec.parID, spec.vRefNum, dirid);
    if (fehler != noErr) {
        // An "unresolved" favourite: its folder is gone or its disk is not
        // there. Said, with the folder's name as it was kept.
        Str255 name("unresolved");
        if (alias && *alias) {
            const auto* bytes = reinterpret_cast<const UInt8*>(*alias);
            if (const auto record = pv::aliases::ReadAliasRecord(
                    std::span<const UInt8>(bytes, std::size_t(GetHandleSize(reinterpret_cast<Handle>(alias))))))
                if (record->name.length() > 0) name = Str255(record->name);
        }
        // A missing file is reported as a missing directory, because a favourite stands for a
        // folder.
        Systemalrtausfuehren(fehler == fnfErr ? OSErr(dirNFErr) : fehler, name, 0);
        return;
    }
    if (Browserrec* x = PanesShowing(spec.vRefNum, dirid)) {
        if (x != b) PanesFront(x);
        return;
    }
    b->Suchergebnisanzeige = false;
    b->Albumanzeige = false;
    bool geschlossen = false;
    Browserneuladen(b, Str255(spec.name), spec.vRefNum, dirid, geschlossen);
    if (geschlossen) return;
    // A favourite may lie in a branch the tree doesn't show. Then there is no row to scroll to and
    // the list is rebuilt.
    if (PanesCurrentRow(b) >= 0) {
        Redrawbliste(b);
        Browserblisteautoscroll(b);
    } else {
        Browserrefreshfolderliste(b);
    }
    Redrawfavorites(b);
}

void Browserteilerziehen(Browserrec* b, Point punkt, bool rechts) {
    if (!b || !b->Browserfenster) return;
    Mausformsetzen(157);
    Rect W{}, items{};
    GetWindowPortBounds(b->Browserfenster, &W);
    Itemrectholen(b, items);
    const SInt32 L = b->Listebreite, P = b->Previewbreite, K = b->Spalten, Z = b->Zellenbreite;
    SInt32 erster = -1, k = 0;
    // Remembers the position of the first marked entry, counted from 0, so that it can be marked
    // and scrolled to again once the column count has changed.
    for (Browserdateirec* e = b->Dateieintraege; e && erster < 0; e = e->Naechster, ++k)
        if (e->Markiert) erster = k;
    // Draws the lines for one set of widths; a second call with the same set removes them. The
    // left divider shows the preview's edge too, since that moves with it.
    auto linien = [&](const pv::browser::Teilerwerte& w) {
        if (rechts) {
            const SInt32 x = W.right - w.previewbreite;
            PanesLine(x, items.top, x, items.bottom, 2);
        } else {
            PanesLine(w.listenbreite, items.top, w.listenbreite, items.bottom, 2);
            if (w.previewbreite > 0) PanesLine(W.right - w.previewbreite, items.top, W.right - w.previewbreite, items.bottom, 2);
        }
    };
    pv::browser::Teilerwerte w{L, P, K};
    linien(w);
    while (StillDown()) {
        const Point m = PanesMouse();
        const pv::browser::Teilerwerte neu =
            pv::browser::Teilerberechnen(rechts, m.h, punkt.h, W.right, L, P, K, Z);
        if (neu.listenbreite == w.listenbreite && neu.previewbreite == w.previewbreite && neu.spalten == w.spalten)
            continue;
        linien(w);
        w = neu;
        linien(w);
        Parameterrec& p = PanesPrefs();
        p.Browserwidth3 = w.previewbreite;
        if (!rechts) p.Browserwidth1 = w.listenbreite;
        p.Browserthumbxcount = w.spalten;
    }
    linien(w);
    Mausformsetzen(0);
    // Nothing moved in the end: the record is still untouched, so no redraw is needed.
    if (w.listenbreite == L && w.previewbreite == P && w.spalten == K) return;
    b->Listebreite = w.listenbreite;
    b->Previewbreite = w.previewbreite;
    b->Spalten = w.spalten;
    // The window is fitted to the sum of its parts. With list 480, preview 0 and four columns of
    // 100 it becomes 895 wide, so a closed preview leaves no gap.
    Prvsizewindow(b->Browserfenster, w.listenbreite + w.previewbreite + w.spalten * Z + 15, W.bottom - W.top, false);
    Browsercontrolsverschieben(b);
    Browseroffsetsueberpruefen(b);
    b->Previewneuzeichnen = true;
    Browserdelgworlds(b);
    if (rechts && erster >= 0) {
        Redrawbrowser(b, b->Browserfenster, false, false);
        Browsermarkierenundanspringen(b, erster, false, true);
    } else {
        Invalfenster(b->Browserfenster);
    }
}

namespace {

// The shared scheme of the two horizontal dividers: the new height of the
// lower pane, or -1 when the divider stayed where it was.
SInt32 PanesHorizontal(Browserrec* b, WindowRef fenster, Point punkt, const Rect& oben, const Rect& unten) {
    Mausformsetzen(180);
    // Lines and mouse positions are in the local coordinates of the current port, so it must be
    // this window's before the first line is drawn.
    SetPortWindowPort(fenster);
    const SInt32 start = oben.bottom;
    SInt32 pos = start;
    PanesLine(oben.left, pos, oben.right, pos, 3);
    while (StillDown()) {
        const Point m = PanesMouse();
        const SInt32 neu = pv::browser::Querteilerposition(m.v, start, punkt.v, oben.top, unten.bottom);
        if (neu == pos) continue;
        PanesLine(oben.left, pos, oben.right, pos, 3);
        pos = neu;
        PanesLine(oben.left, pos, oben.right, pos, 3);
    }
    PanesLine(oben.left, pos, oben.right, pos, 3);
    Mausformsetzen(0);
    (void)b;
    return pos == start ? -1 : std::abs(unten.bottom - pos);
}

}  // namespace

void Previewtextteilerziehen(Browserrec* b, Point punkt) {
    if (!b || !b->Browserfenster) return;
    Rect oben{}, unten{};
    Previewrectholen(b, oben);
    Previewscrollrectholen(b, unten);
    // The preview may have a window of its own; the drag then has to run in that window's
    // coordinates.
    const SInt32 hoehe = PanesHorizontal(b, b->Previewfenster ? b->Previewfenster : b->Browserfenster, punkt, oben, unten);
    if (hoehe < 0) return;
    b->Previewstreifenhoehe = hoehe;
    if (ControlRef bar = b->Previewstreifenscrollbar) {
        Rect s{};
        // Asked again after the new height is in the record, because the rectangle fetched before
        // the drag is out of date.
        Previewscrollrectholen(b, s);
        HideControl(bar);
        MoveControl(bar, SInt16(s.right - 15), SInt16(s.top - 1));
        SizeControl(bar, 16, SInt16(s.bottom - s.top + 2));
        ShowControl(bar);
    }
    if (G_origingParameterPtr) G_origingParameterPtr->Browserpreviewlastscrollsize = hoehe;
    b->Previewneuzeichnen = true;
    Browserdelgworlds(b);
    Redrawbpreview(b);
    Redrawpreviewscroll(b);
}

void Favoritenteilerziehen(Browserrec* b, Point punkt) {
    if (!b || !b->Browserfenster) return;
    Rect oben{}, unten{};
    Listerectholen(b, oben);
    Favoriterectholen(b, unten);
    const SInt32 hoehe = PanesHorizontal(b, b->Browserfenster, punkt, oben, unten);
    if (hoehe < 0) return;
    b->Favoritenhoehe = hoehe;
    Browsercontrolsverschieben(b);
    Browseroffsetsueberpruefen(b);
    Invalfenster(b->Browserfenster);
    if (G_origingParameterPtr) G_origingParameterPtr->Browserfavoritedefault = hoehe;
}

bool Browserschieberklick(Browserrec* b, Point punkt, const EventRecord& event) {
    if (!b || !b->Browserfenster) return false;
    ControlRef control = nullptr;
    FindControl(punkt, b->Browserfenster, &control);
    if (!control) return false;
    ControlActionUPP aktion = nullptr;
    if (control == b->Thumbscrollbar) {
        // Closes the in-place edit field before the cells move under it.
        Browserremoveeditfield(b, true);
        aktion = NewControlActionUPP(Thumbscrollaktion);
    } else if (control == b->Listeschieber) {
        aktion = NewControlActionUPP(Ordnerscrollaktion);
    } else if (control == b->Favoritenscrollbar) {
        aktion = NewControlActionUPP(Favoritenscrollaktion);
    } else if (control == b->Listehschieber) {
        aktion = NewControlActionUPP(Ordnerhscrollaktion);
    } else if (control == b->Dropscrollbar) {
        aktion = NewControlActionUPP(Dropscrollaktion);
    } else if (control == b->Previewstreifenscrollbar) {
        // This bar has no live action: its strip is redrawn once, after the button is released.
        SetControlReference(control, SRefCon(intptr_t(GetControl32BitValue(control))));
        HandleControlClick(control, punkt, event.modifiers, nullptr);
        Redrawpreviewscroll(b);
        return true;
    } else {
        return false;
    }
    // Preset with the value before the press, so that Schiebergeaendert sees the first real change
    // as one.
    SetControlReference(control, SRefCon(intptr_t(GetControl32BitValue(control))));
    HandleControlClick(control, punkt, event.modifiers, aktion);
    // Tracking calls the action until HandleControlClick returns, so it can be released only now.
    DisposeControlActionUPP(aktion);
    return true;
}
