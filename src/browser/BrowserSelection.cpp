// The selection of a browser window's entries and the pane that receives
// keys.
#include "browser/BrowserSelection.h"

#include <algorithm>

#include "bridges/PrvControls.h"
#include "bridges/PrvDialogs.h"
#include "bridges/PrvTextFields.h"
#include "browser/BigPreview.h"
#include "browser/BrowserDrawing.h"
#include "browser/BrowserEntries.h"
#include "browser/BrowserIdle.h"
#include "browser/BrowserLayout.h"
#include "browser/BrowserLayoutServices.h"
#include "browser/BrowserRedraw.h"
#include "browser/FolderTree.h"
#include "browser/InPlaceField.h"
#include "foundation/Prvgrafik.h"
#include "platform/ui/Events.h"
#include "prefs/Parameterrec.h"

namespace {

SInt32 SelectionColumns(const Browserrec* b) { return std::max<SInt32>(1, b->Spalten); }

// Toggles the selection frame of entry k when its cell is visible.
void SelectionToggleMark(Browserrec* b, SInt32 k) {
    SInt32 column = 0, row = 0;
    if (Browserzellesichtbar(b, k, column, row)) Browsermarkierung(b, column, row, 10);
}

// Selects or deselects entry e (index k), drawing its frame when the state
// changes.
void SelectionSet(Browserrec* b, Browserdateirec* e, SInt32 k, bool selected) {
    if (!e || (e->Markiert != 0) == selected) return;
    e->Markiert = selected ? 1 : 0;
    SelectionToggleMark(b, k);
}

void SelectionUsePort(Browserrec* b) {
    if (b->Browserfenster && IsValidWindowPtr(b->Browserfenster)) SetPortWindowPort(b->Browserfenster);
}

}  // namespace

bool Browserzellesichtbar(const Browserrec* b, SInt32 index, SInt32& column, SInt32& row) {
    if (!b || index < 0) return false;
    const SInt32 columns = SelectionColumns(b);
    const SInt64 first = SInt64(columns) * b->Erstezeile;
    const SInt64 end = SInt64(columns) * (SInt64(b->Erstezeile) + b->Sichtbarezeilen);
    if (index < first || index >= end) return false;
    column = index % columns;
    row = SInt32((index - first) / columns);
    return true;
}

SInt32 Browserletzteerstezeile(const Browserrec* b) {
    if (!b) return 0;
    const SInt32 columns = SelectionColumns(b);
    const SInt64 rest = std::max<SInt64>(0, SInt64(b->Eintraganzahl) - SInt64(columns) * std::max<SInt32>(1, b->Sichtbarezeilen));
    return SInt32((rest + columns - 1) / columns);
}

void Browserbigpreviewverwerfen(Browserrec* b) {
    if (!b) return;
    Browserdelgworlds(b);
    Redrawbpreview(b);
    Redrawpreviewscroll(b);
}

void Browseralledeselektieren(Browserrec* b, bool neuzeichnen) {
    if (!b) return;
    Browserremoveeditfield(b, true);
    SInt32 k = 0;
    for (Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster, ++k) SelectionSet(b, e, k, false);
    Browserbigpreviewverwerfen(b);
    if (neuzeichnen) Toolsymbolezeichnen(b);
}

void Browserallemarkieren(Browserrec* b) {
    if (!b) return;
    if (PrvTXNExists(b->Edittxnobjekt)) {
        PrvTXNSelectAll(b->Edittxnobjekt, b->Edittxnframe);
        return;
    }
    SInt32 k = 0;
    for (Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster, ++k) SelectionSet(b, e, k, true);
    Toolsymbolezeichnen(b);
}

void Browserauswahlinvertieren(Browserrec* b) {
    if (!b) return;
    SInt32 k = 0;
    for (Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster, ++k) SelectionSet(b, e, k, e->Markiert == 0);
    Toolsymbolezeichnen(b);
    Browserdelgworlds(b);
    Redrawbpreview(b);
}

bool Browserselektionvorhanden(Browserrec* b) {
    if (!b) return false;
    for (const Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster)
        if (e->Markiert) return true;
    return false;
}

SInt32 Browsergetselectcount(Browserrec* b, SInt32& count) {
    count = 0;
    if (!b) return 0;
    SInt32 first = -1, k = 0;
    for (const Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster, ++k) {
        if (!e->Markiert) continue;
        ++count;
        if (first < 0) first = k;
    }
    return first < 0 ? k : first;
}

Browserdateirec* Browsergetfirstselected(Browserrec* b, SInt32& index) {
    index = 0;
    if (!b) return nullptr;
    for (Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster, ++index)
        if (e->Markiert) return e;
    return nullptr;
}

bool Browserhateintraege(Browserrec* b) { return b && b->Dateieintraege; }

bool Browservolumegesperrt(Browserrec* b) { return b && b->Volumegesperrt; }

void Browsermarkierenundanspringen(Browserrec* b, SInt32 index, bool abwaehlen, bool auffrischen) {
    if (!b) return;
    SelectionUsePort(b);
    if (abwaehlen) Browseralledeselektieren(b, false);
    if (Browserdateirec* e = Browserdateiptrmitindexholen(b, index)) {
        SelectionSet(b, e, index, true);
        const SInt32 columns = SelectionColumns(b);
        const SInt32 r = index / columns;
        SInt32 column = 0, row = 0;
        if (!Browserzellesichtbar(b, index, column, row)) {
            Browserscrollen(b, r < b->Erstezeile ? r - b->Erstezeile : r - b->Erstezeile - b->Sichtbarezeilen + 1);
        }
        // A cell in the cut-off last row scrolls fully into view.
        Rect area{};
        Itemrectholen(b, area);
        const SInt32 h = b->Zellenhoehe, height = area.bottom - area.top;
        if (h > 0 && height > 0 && height % h != 0 && r - b->Erstezeile >= height / h) Browserscrollen(b, 1);
    }
    if (auffrischen) {
        Redrawbpreview(b);
        Redrawpreviewscroll(b);
        Toolsymbolezeichnen(b);
    }
}

void Browsermoveselection(Browserrec* b, SInt32 dx, SInt32 dy, SInt32 schritt, SInt32 erweitern) {
    if (!b) return;
    Browserremoveeditfield(b, true);
    const SInt32 n = b->Eintraganzahl;
    if (n <= 0 || !b->Dateieintraege) return;
    const bool rueckwaerts = dx < 1 && dy < 1 && schritt < 1;
    SInt32 first = -1, last = -1, k = 0;
    for (const Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster, ++k) {
        if (!e->Markiert) continue;
        if (first < 0) first = k;
        last = k;
    }
    if (first < 0) {
        Browsermarkierenundanspringen(b, rueckwaerts ? n - 1 : 0, true, true);
        return;
    }
    const SInt32 anker = rueckwaerts ? first : last;
    const bool mehrere = first != last;
    if (mehrere && !erweitern) Browseralledeselektieren(b, false);
    SInt64 t = schritt != 0 ? SInt64(anker) + schritt : SInt64(anker) + dx + SInt64(dy) * SelectionColumns(b);
    const bool schleife = G_origingParameterPtr && G_origingParameterPtr->Browsercursordoesloop != 0;
    if (t < 0) t = schleife ? n - 1 : anker;
    if (t >= n) t = schleife ? 0 : anker;
    if (t == anker) {
        // A move into an end of the list: a selection of several entries that
        // was just cleared keeps its anchor, so that something stays selected.
        if (mehrere && !erweitern) Browsermarkierenundanspringen(b, anker, false, false);
        Toolsymbolezeichnen(b);
        return;
    }
    Browserremoveeditfield(b, true);
    if (erweitern) {
        if (t > last) {
            for (SInt64 i = last + 1; i <= t; ++i) Browsermarkierenundanspringen(b, SInt32(i), false, false);
        } else if (t < first) {
            for (SInt64 i = first - 1; i >= t; --i) Browsermarkierenundanspringen(b, SInt32(i), false, false);
        }
    } else {
        Browsermarkierenundanspringen(b, SInt32(t), true, false);
        if (last == first + 1 && t + 1 < n) Browsermarkierenundanspringen(b, SInt32(t + 1), false, false);
    }
    Browserbigpreviewverwerfen(b);
    Toolsymbolezeichnen(b);
}

bool Browseritemggfmarkieren(Browserrec* b, Point lokal) {
    if (!b || b->Zellenbreite <= 0 || b->Zellenhoehe <= 0) return false;
    Rect area{};
    Itemrectholen(b, area);
    if (lokal.h < 0 || lokal.v < 0) return false;
    const SInt32 column = (lokal.h - area.left) / b->Zellenbreite, row = (lokal.v - area.top) / b->Zellenhoehe;
    if (lokal.h < area.left || lokal.v < area.top || column >= SelectionColumns(b) || row >= b->Sichtbarezeilen)
        return false;
    const SInt32 index = (row + b->Erstezeile) * SelectionColumns(b) + column;
    Browserdateirec* e = Browserdateiptrmitindexholen(b, index);
    if (!e) return false;
    if (e->Markiert) return true;
    Browserremoveeditfield(b, true);
    Browseralledeselektieren(b, true);
    SelectionSet(b, e, index, true);
    Browserbigpreviewverwerfen(b);
    return true;
}

Browserdateirec* Browserdateiuntermaus(Point lokal, Browserrec* b) {
    if (!b || b->Zellenbreite <= 0 || b->Zellenhoehe <= 0) return nullptr;
    Rect area{};
    Itemrectholen(b, area);
    const SInt32 column = (lokal.h - area.left) / b->Zellenbreite, row = (lokal.v - area.top) / b->Zellenhoehe;
    const SInt32 index = (row + b->Erstezeile) * SelectionColumns(b) + column;
    return Browserdateiptrmitindexholen(b, std::max<SInt32>(0, index));
}

void Setactivecontext(Browserrec* b, SInt32 pane, bool pause) {
    if (!b || pane == b->Aktiverkontext) return;
    Rect rect{};
    if (b->Browserfenster && IsValidWindowPtr(b->Browserfenster)) {
        Rect port{};
        GetWindowPortBounds(b->Browserfenster, &port);
        const SInt32 lines = b->Statuszeilen * 15, drop = b->Drophoehe;
        if (pane == 0) {
            Itemrectholen(b, rect);
        } else if (pane == 1) {
            if (drop > 0)
                rect = Rect{SInt16(port.bottom - lines - drop + 1), port.left, SInt16(port.bottom - lines - 16), port.right};
        } else {
            SInt32 bottom = port.bottom - lines - drop - 15;
            if (b->Favoritenhoehe > 0) bottom -= b->Favoritenhoehe + 2;
            rect = Rect{SInt16(port.top + b->Toolbarhoehe), port.left,
                        SInt16(bottom), SInt16(b->Listebreite - Browsermoveoff() - 16)};
        }
        SelectionUsePort(b);
    }
    if (pane == 1 || pane == 2) Browserremoveeditfield(b, true);
    if (b->Browserfenster && !EmptyRect(&rect)) {
        PenSize(3, 3);
        PenMode(patXor);
        FrameRect(&rect);
        PrvFlushWindow(b->Browserfenster);
        if (pause) PrvDelay(30, 30);
        FrameRect(&rect);
        PenMode(patCopy);
        PenSize(1, 1);
    }
    b->Aktiverkontext = pane;
}

// ---- What the contextual menu asks of the window.

void Browserkontextzustandholen(Browserrec* b, Browserkontextzustand& z) {
    z = Browserkontextzustand{};
    if (!b) return;
    Itemrectholen(b, z.thumbnails);
    Listerectholen(b, z.folderlist);
    Favoriterectholen(b, z.favourites);
    Previewscrollrectholen(b, z.strip);
    Droprectinhaltholen(b, z.dropcontent);
    z.entries = b->Eintraganzahl;
    Browsergetselectcount(b, z.selected);
    z.dropitems = SInt32(b->Dropliste.size());
    z.dropitemselected = std::any_of(b->Dropliste.begin(), b->Dropliste.end(), [](const auto& d) { return d.selected; });
    SInt32 baseline = 0;
    z.rowheight = Blistehoehe(b, baseline);
    z.namesshown = b->Zeigename != 0;
    z.locked = b->Volumegesperrt;
    z.toolbarshown = b->Toolbarhoehe > 0;
    z.footershown = b->Statuszeilen > 0;
    z.previewpane = b->Previewbreite > 0;
    z.dropshown = b->Drophoehe > 0;
    z.favouritesarea = b->Listebreite > 0;
    z.favouritesshown = b->Favoritenhoehe > 0;
    z.showsfolder = !b->Suchergebnisanzeige && !b->Albumanzeige;
}

Browsereintraginfo Browsereintraginfoaus(const Browserdateirec& e) {
    Browsereintraginfo info;
    info.spec.vRefNum = e.Volumenummer;
    info.spec.parID = e.Elternordnerid;
    info.spec.name = e.Dateiname;
    info.folder = e.Eintragsart == 1;
    info.alias = e.Aliasflag != 0;
    info.locked = e.Gesperrt != 0;
    info.selected = e.Markiert != 0;
    info.label = e.Etikett;
    info.rating = SInt16(e.Bewertung);
    return info;
}

bool Browsereintragholen(Browserrec* b, SInt32 n, Browsereintraginfo& info) {
    info = Browsereintraginfo{};
    const Browserdateirec* e = Browserdateiptrmitindexholen(b, n);
    if (!e) return false;
    info = Browsereintraginfoaus(*e);
    return true;
}

void Browsereintragabwaehlen(Browserrec* b, SInt32 n) {
    if (!b) return;
    SelectionSet(b, Browserdateiptrmitindexholen(b, n), n, false);
    Toolsymbolezeichnen(b);
}
