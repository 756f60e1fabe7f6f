/*
 * Creates, lays out, draws, scrolls and closes storyboard windows. Their records form a singly
 * linked list behind the head G_anfstoryboardptr, which is no window itself, so walks start at its
 * Naechstes. A grid is one flat vector of cells, row after row, that grows by whole rows on
 * demand. Row height, number column width, column widths and the vertical bar's value, which is
 * the first visible row, give a cell its place; drawing, hit testing and invalidation share the
 * helpers that compute it. Neuesstoryboard links a record only once its window exists, and
 * Storyboardfensterschliessen unlinks it before taking the window down.
 */
#include "slideshow/StoryboardWindow.h"

#include <algorithm>
#include <new>
#include <set>
#include <string>

#include "bridges/PrvControls.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/Geometry.h"
#include "foundation/HandlerInstallation.h"
#include "foundation/InternalFonts.h"
#include "foundation/Messages.h"
#include "foundation/Prvgrafik.h"
#include "foundation/UpperServices.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Controls.h"
#include "platform/appleevents/Processes.h"
#include "platform/corefoundation/CFBase.h"
#include "prefs/Parameterrec.h"
#include "records/SlideshowRecords.h"
#include "slideshow/StoryboardDrags.h"
#include "windows/Screens.h"
#include "windows/WindowArrangement.h"
#include "windows/WindowTitles.h"

namespace sbfenster {

constexpr SInt16 kUntitledString = 624;   // "Untitled Storyboard"
constexpr SInt16 kNumberSeparator = 279;  // between the name and its number
// Zeilenstil is tested bit by bit: with both bits set the tall row wins, and with 0 the height
// stored in the record is used.
constexpr SInt32 kRowstyleText = 1;
constexpr SInt32 kRowstyleTall = 2;
constexpr SInt32 kTallRow = 81;

// Restores at scope end the port that was current when it was constructed, so it must be declared
// before the first port switch; early returns are then covered too.
struct PortSaver {
    GrafPtr alt = nullptr;
    PortSaver() { GetPort(&alt); }
    ~PortSaver() { SetPort(alt); }
};

bool Offen(WindowRef w) { return w && IsValidWindowPtr(w); }

// The records Neuesstoryboard made: closing frees only these.
std::set<Storyboardrec*>& Gemacht() {
    // Built on first use, so it does not depend on the order in which static objects are
    // initialised.
    static std::set<Storyboardrec*> gemacht;
    return gemacht;
}

// The title an open storyboard window shows (without the modified mark).
std::string Titel(const Storyboardrec* s) {
    Str255 titel;
    CFStringRef unicode = nullptr;
    Fenstertitelbestimmen(s->Storyboardspec, s->Dateivorhanden, titel, nullptr, unicode);
    // The title routine may hand back a CFString as well; only the Pascal title is used, but the
    // string has to be released here.
    if (unicode) CFRelease(unicode);
    return std::string(titel.view());
}

// The font's ascent and descent after the window font is set.
FontInfo Schrift(Storyboardrec* s) {
    // Leaves the window's port current with Geneva 9 set and stores the descent in the record.
    // Callers hold a PortSaver to get their own port back.
    if (Offen(s->Storyboardfenster)) SetPortWindowPort(s->Storyboardfenster);
    Genevasetzen();
    TextSize(9);
    FontInfo fi{};
    GetFontInfo(&fi);
    s->Unterlaenge = fi.descent;
    return fi;
}

}  // namespace sbfenster

using namespace sbfenster;

// Cells lie row by row: with ten columns, column 3 of row 2 is index 23. The result is null for a
// column outside the grid or a row not yet allocated. The pointer goes stale when
// Storyboardzeilesichern enlarges the vector.
Storyboardzellerec* Storyboardzelle(Storyboardrec* s, SInt32 spalte, SInt32 zeile) {
    if (!s || spalte < 0 || spalte >= kStoryboardspalten || zeile < 0) return nullptr;
    const size_t i = size_t(zeile) * kStoryboardspalten + size_t(spalte);
    return i < s->Zellen.size() ? &s->Zellen[i] : nullptr;
}

// Counts the rows allocated so far, which may be far fewer than the kStoryboardzeilen a grid can
// reach.
SInt32 Storyboardzeilenanzahl(const Storyboardrec* storyboard) {
    return storyboard ? SInt32(storyboard->Zellen.size() / kStoryboardspalten) : 0;
}

// Makes row zeile addressable by growing the vector through the end of that row: row 4 needs 50
// cells at ten columns. It never shrinks the grid. False means a row outside the limit or no
// memory, and the existing cells are then unchanged.
bool Storyboardzeilesichern(Storyboardrec* storyboard, SInt32 zeile) {
    if (!storyboard || zeile < 0 || zeile >= kStoryboardzeilen) return false;
    const size_t noetig = size_t(zeile + 1) * kStoryboardspalten;
    if (storyboard->Zellen.size() >= noetig) return true;
    try {
        storyboard->Zellen.resize(noetig);  // empty name, reserved 0, unselected
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Gives 0 while the scroll bar does not exist, so the geometry helpers also work on a record still
// being set up.
SInt32 Storyboarderstezeile(const Storyboardrec* storyboard) {
    return storyboard && storyboard->Vschieber ? GetControl32BitValue(storyboard->Vschieber) : 0;
}

// Tries the bare name first, then the name with separator and 2, 3 and so on, until no open
// storyboard shows that title. If the bare name and number 2 are taken, the result carries 3; a
// number freed by closing a window is used again.
void Storyboardnamefinden(Str255& name) {
    Str255 basis, trenner;
    Stringholen(kUntitledString, basis);
    Stringholen(kNumberSeparator, trenner);
    // A missing string resource would otherwise leave titles made of a number alone.
    if (basis.view().empty()) basis = Str255("Untitled Storyboard");
    for (SInt32 n = 1;; ++n) {
        std::string kandidat(basis.view());
        if (n > 1) kandidat += std::string(trenner.view()) + std::to_string(n);
        bool vergeben = false;
        for (Storyboardrec* p = G_anfstoryboardptr ? G_anfstoryboardptr->Naechstes : nullptr; p && !vergeben;
             p = p->Naechstes)
            vergeben = Titel(p) == kandidat;
        if (!vergeben) {
            name = Str255(kandidat);
            return;
        }
    }
}

// The result is at least 1, because hit testing divides by it and the drawing loops advance by it.
// A text row is ascent plus descent plus one pixel for the grid line: 9 and 2 give 12. For styles
// other than 0 the height is measured anew and stored in Zeilenhoehe.
SInt32 Getstoryboardcellheight(Storyboardrec* storyboard) {
    if (!storyboard) return 1;
    if (storyboard->Zeilenstil == 0) return std::max<SInt32>(1, storyboard->Zeilenhoehe);
    PortSaver ps;
    const FontInfo fi = Schrift(storyboard);
    SInt32 h = 1;
    if (storyboard->Zeilenstil & kRowstyleTall) h = kTallRow;
    else if (storyboard->Zeilenstil & kRowstyleText) h = 1 + fi.ascent + fi.descent;
    storyboard->Zeilenhoehe = h;
    return h;
}

// Measures in whatever font the port has at that moment, so the window font must be set
// beforehand, as Neuesstoryboard does before its first call.
SInt32 Storyboardbeschriftungsbreite(Storyboardrec* storyboard) {
    PortSaver ps;
    if (storyboard && Offen(storyboard->Storyboardfenster)) SetPortWindowPort(storyboard->Storyboardfenster);
    const SInt32 b = StringWidth(Str255("xxxxx"));
    if (storyboard) storyboard->Nummernbreite = b;
    return b;
}

void Storyboardinhaltsrect(Storyboardrec* storyboard, Rect& r) {
    r = Rect{};
    if (!storyboard || !Offen(storyboard->Storyboardfenster)) return;
    GetWindowPortBounds(storyboard->Storyboardfenster, &r);
    r.right = SInt16(r.right - kStoryboardbalken);
    r.bottom = SInt16(r.bottom - kStoryboardbalken);
}

// Works in window coordinates relative to the first visible row. With a number column of 30,
// widths of 100, height 12 and first row 5, column 2 of row 7 spans 230 to 330 across and 24 to 36
// down. Rows scrolled off the top get negative coordinates, and a column outside the grid gets
// zero width.
void Storyboardzellerect(Storyboardrec* storyboard, SInt32 spalte, SInt32 zeile, Rect& r) {
    SInt32 links = Storyboardbeschriftungsbreite(storyboard);
    for (SInt32 c = 0; c < spalte && c < kStoryboardspalten; ++c) links += storyboard->Spaltenbreite[c];
    const SInt32 h = Getstoryboardcellheight(storyboard);
    const SInt32 oben = h * (zeile - Storyboarderstezeile(storyboard));
    const SInt32 breite = spalte >= 0 && spalte < kStoryboardspalten ? storyboard->Spaltenbreite[spalte] : 0;
    // Rect holds 16-bit values; clamping keeps a far-off row far off instead of wrapping it back
    // into view.
    auto k = [](SInt32 v) { return SInt16(std::clamp<SInt32>(v, -32767, 32767)); };
    SetRect(&r, k(links), k(oben), k(links + breite), k(oben + h));
}

// False, with both indexes -1, means the number column was hit. The row found may lie beyond those
// allocated, so Storyboardzelle can still return null for it. At height 12 and first row 5, a
// mouse at v 40 is in row 3 + 5 = 8.
bool Storyboardzelleuntermausholen(Storyboardrec* storyboard, Point lokal, SInt32& spalte, SInt32& zeile,
                                   bool& ecke) {
    spalte = zeile = -1;
    ecke = false;
    if (!storyboard) return false;
    const SInt32 x0 = Storyboardbeschriftungsbreite(storyboard);
    if (lokal.h <= x0) return false;
    const SInt32 h = Getstoryboardcellheight(storyboard);
    zeile = lokal.v / h + Storyboarderstezeile(storyboard);
    SInt32 links = x0;
    spalte = 0;
    for (SInt32 c = 0; c < kStoryboardspalten; ++c) {
        // The last column that starts left of the mouse wins, so a point to the right of the whole
        // grid reports the last column.
        if (links < lokal.h) spalte = c;
        links += storyboard->Spaltenbreite[c];
    }
    Rect r;
    Storyboardzellerect(storyboard, spalte, zeile, r);
    // The corner is the 5 by 5 pixel square at the cell's bottom right.
    ecke = lokal.h >= r.right - 5 && lokal.h < r.right && lokal.v >= r.bottom - 5 && lokal.v < r.bottom;
    return true;
}

// A cell counts as used when it has a name, and gaps are allowed: names in rows 1 and 4 give first
// 1, last 4, count 2. An empty column gives 0 for first and last too, so test the count before
// using them.
void Storyboardgetcolumncounters(Storyboardrec* storyboard, SInt32 spalte, SInt32& erste, SInt32& letzte,
                                 SInt32& anzahl) {
    erste = letzte = anzahl = 0;
    const SInt32 zeilen = Storyboardzeilenanzahl(storyboard);
    bool gefunden = false;
    for (SInt32 r = 0; r < zeilen; ++r) {
        const Storyboardzellerec* z = Storyboardzelle(storyboard, spalte, r);
        if (!z || z->Spec.name.view().empty()) continue;
        if (!gefunden) erste = r;
        gefunden = true;
        letzte = r;
        ++anzahl;
    }
}

// A position outside the grid is ignored and still returns noErr; memFullErr means the row could
// not be allocated and nothing was changed.
OSErr Storyboardsetcell(Storyboardrec* storyboard, SInt32 spalte, SInt32 zeile, const FSSpec& spec, OSType typ,
                        OSType creator, bool ausgewaehlt) {
    if (!storyboard || spalte < 0 || spalte >= kStoryboardspalten || zeile < 0 || zeile >= kStoryboardzeilen)
        return noErr;
    if (!Storyboardzeilesichern(storyboard, zeile)) return memFullErr;
    // Take the reference only after the row is secured, since growing the vector can move the
    // cells.
    Storyboardzellerec& z = *Storyboardzelle(storyboard, spalte, zeile);
    z.Spec = spec;
    // A cell's name has room for 63 characters, so a larger length byte would point past it.
    if (z.Spec.name.data[0] > 63) z.Spec.name.data[0] = 63;
    z.Typ = typ;
    z.Creator = creator;
    z.Ausgewaehlt = ausgewaehlt ? 1 : 0;
    if (Offen(storyboard->Storyboardfenster)) {
        Rect r;
        Storyboardzellerect(storyboard, spalte, zeile, r);
        InvalWindowRect(storyboard->Storyboardfenster, &r);
        Fensternamesetzen(storyboard->Storyboardspec, storyboard->Dateivorhanden, true, storyboard->Storyboardfenster,
                          nullptr);
    }
    storyboard->Geaendert = true;
    return noErr;
}

// The out parameter stays null until everything is set up. On false the record has been freed and
// was never linked.
bool Neuesstoryboard(Storyboardrec*& storyboard, const FSSpec& file, bool hasFile) {
    storyboard = nullptr;
    Str255 name;
    Storyboardnamefinden(name);
    auto* neu = new (std::nothrow) Storyboardrec{};
    if (!neu) return false;
    if (hasFile) {
        neu->Storyboardspec = file;
    } else {
        // An untitled storyboard keeps its name in the file spec, which holds at most 63
        // characters.
        neu->Storyboardspec.name = Str63(std::string(name.view()).substr(0, 63));
    }
    neu->Dateivorhanden = hasFile;
    neu->Zeilenstil = kRowstyleText;
    std::fill(std::begin(neu->Spaltenbreite), std::end(neu->Spaltenbreite), 100);
    try {
        neu->Zellen.resize(kStoryboardspalten);
    } catch (const std::bad_alloc&) {
        delete neu;
        return false;
    }

    const std::string titel = Titel(neu);
    const SInt16 oben = SInt16(GetMBarHeight() + 22);
    // Rect lists top, left, bottom, right: the window starts 250 wide and 400 high.
    const Rect grenzen{oben, 3, SInt16(oben + 400), 3 + 250};
    neu->Storyboardfenster = Prvfenstererzeugen(Str255(titel), grenzen, true, true);
    if (!neu->Storyboardfenster) {
        delete neu;
        return false;
    }
    // Linked in by title, before the first record whose title is not less.
    Storyboardrec* vor = G_anfstoryboardptr;
    while (vor->Naechstes && Titel(vor->Naechstes) < std::string(name.view())) vor = vor->Naechstes;
    neu->Naechstes = vor->Naechstes;
    vor->Naechstes = neu;
    Gemacht().insert(neu);

    Prvfenstershow(neu->Storyboardfenster);
    SelectWindow(neu->Storyboardfenster);
    PortSaver ps;
    SetPortWindowPort(neu->Storyboardfenster);
    Genevasetzen();
    TextSize(9);
    Fensternamesetzen(neu->Storyboardspec, hasFile, false, neu->Storyboardfenster, nullptr);

    Rect p{};
    GetWindowPortBounds(neu->Storyboardfenster, &p);
    // The bars overlap the window frame by one pixel and leave the grow box free. In a 250 by 400
    // window the vertical bar is 16 by 387 and the horizontal one 237 by 16.
    // Storyboardcontrolsverschieben uses the same sums, so change both together.
    const Rect vb{SInt16(p.top - 1), SInt16(p.right - 15), SInt16(p.bottom - 14), SInt16(p.right + 1)};
    const Rect hb{SInt16(p.bottom - 15), SInt16(p.left - 1), SInt16(p.bottom + 1), SInt16(p.right - 14)};
    // The bar's value is a zero-based row number, and its range covers the full row limit rather
    // than the rows allocated, so empty rows can be scrolled to.
    neu->Vschieber = NewControl(neu->Storyboardfenster, &vb, Str255(), true, 0, 0, kStoryboardzeilen - 1,
                                Scrollbarprocholen(true), 0);
    neu->Hschieber = NewControl(neu->Storyboardfenster, &hb, Str255(), true, 0, 0, 0, Scrollbarprocholen(true), 0);
    Storyboardbeschriftungsbreite(neu);
    Getstoryboardcellheight(neu);

    ProcessSerialNumber vorne{}, selbst{};
    Boolean gleich = false;
    if (GetFrontProcess(&vorne) == noErr && GetCurrentProcess(&selbst) == noErr &&
        SameProcess(&vorne, &selbst, &gleich) == noErr && gleich)
        Storyboardcontrolszeichnen(neu, true);

    Prvactivatewindowliveresizebit(neu->Storyboardfenster, false);
    // Both handlers are optional services. Their references are kept in the record because closing
    // needs them for removal.
    if (auto handler = pv::services::Shell().Storyboardeventhandler) {
        neu->Eventupp = NewEventHandlerUPP(handler);
        Prvinstallextendedwindoweventhandler(neu->Storyboardfenster, neu->Eventupp, &neu->Eventhandlerref, neu);
    }
    if (auto handler = pv::services::Shell().Storyboardscrolleventhandler) {
        neu->Scrollupp = NewEventHandlerUPP(handler);
        Prvinstallscrolleventhandler(neu->Storyboardfenster, neu->Scrollupp, &neu->Scrollhandlerref, neu,
                                     kEventMouseWheelMoved);
    }
    Storyboarddragroutineninstallieren(neu);
    if (G_origingParameterPtr && G_origingParameterPtr->Windowarrange == 1) Panordnen(-1);
    storyboard = neu;
    return true;
}

// Unlinking comes first, so a redraw during the teardown no longer finds the record. The handlers
// were installed with the record's address and must be gone before it is deleted. An unknown
// window changes nothing.
void Storyboardfensterschliessen(WindowRef window) {
    if (!window || !G_anfstoryboardptr) return;
    Storyboardrec* vor = G_anfstoryboardptr;
    while (vor->Naechstes && vor->Naechstes->Storyboardfenster != window) vor = vor->Naechstes;
    Storyboardrec* s = vor->Naechstes;
    if (!s) return;
    vor->Naechstes = s->Naechstes;
    Storyboarddragroutinenentfernen(s);
    if (s->Eventhandlerref) RemoveEventHandler(s->Eventhandlerref);
    if (s->Scrollhandlerref) RemoveEventHandler(s->Scrollhandlerref);
    WindowRef w = s->Storyboardfenster;
    if (Offen(w)) Prvfensterloeschen(w);
    s->Storyboardfenster = nullptr;
    // erase returns 0 for a record that Neuesstoryboard did not make; such a record is unlinked
    // but stays allocated.
    if (Gemacht().erase(s)) delete s;
    if (WindowRef vorne = FrontNonFloatingWindow())
        if (auto f = pv::services::Shell().Fensteraktivieren) f(vorne);
}

void Storyboardcontrolszeichnen(Storyboardrec* storyboard, bool aktiv) {
    if (!storyboard || !Offen(storyboard->Storyboardfenster)) return;
    PortSaver ps;
    SetPortWindowPort(storyboard->Storyboardfenster);
    for (ControlRef c : {storyboard->Vschieber, storyboard->Hschieber}) {
        if (!c) continue;
        // Part code 255 dims the whole control and 0 makes it active.
        HiliteControl(c, aktiv ? 0 : 255);
        Draw1Control(c);
    }
    DrawGrowIcon(storyboard->Storyboardfenster);
}

void Storyboardoffsetsueberpruefen(Storyboardrec*) {}

void Storyboardcontrolsverschieben(Storyboardrec* storyboard) {
    if (!storyboard || !Offen(storyboard->Storyboardfenster)) return;
    PortSaver ps;
    SetPortWindowPort(storyboard->Storyboardfenster);
    Rect p{};
    GetWindowPortBounds(storyboard->Storyboardfenster, &p);
    const SInt16 breite = SInt16(p.right - p.left), hoehe = SInt16(p.bottom - p.top);
    if (ControlRef v = storyboard->Vschieber) {
        // Hidden while it is moved and resized, the bar does not appear at a half-changed
        // position.
        HideControl(v);
        MoveControl(v, SInt16(p.right - 15), SInt16(p.top - 1));
        SizeControl(v, 16, SInt16(hoehe - 13));
        ShowControl(v);
    }
    if (ControlRef h = storyboard->Hschieber) {
        HideControl(h);
        MoveControl(h, SInt16(p.left - 1), SInt16(p.bottom - 15));
        SizeControl(h, SInt16(breite - 13), 16);
        ShowControl(h);
    }
}

// The size limits are applied again after tracking, so the window stays within 80 to 2000 pixels
// each way. When the grow box reports no change, nothing is redrawn.
void Storyboardgroesseaendern(Storyboardrec* storyboard, Point where) {
    if (!storyboard || !Offen(storyboard->Storyboardfenster)) return;
    SInt32 breite = 0, hoehe = 0;
    if (!Klickingrowbox(storyboard->Storyboardfenster, where, 80, 80, 2000, 2000, breite, hoehe)) return;
    breite = std::clamp<SInt32>(breite, 80, 2000);
    hoehe = std::clamp<SInt32>(hoehe, 80, 2000);
    Prvsizewindow(storyboard->Storyboardfenster, breite, hoehe, false);
    Storyboardcontrolsverschieben(storyboard);
    Invalfenster(storyboard->Storyboardfenster);
}

// Takes the size as given, without the limits used for dragging the grow box.
void Storyboardfenstergroessesetzen(Storyboardrec* storyboard, SInt32 width, SInt32 height) {
    if (!storyboard || !Offen(storyboard->Storyboardfenster)) return;
    Prvsizewindow(storyboard->Storyboardfenster, width, height, false);
    Storyboardcontrolsverschieben(storyboard);
    Invalfenster(storyboard->Storyboardfenster);
}

// delta counts rows, and a positive value moves towards later rows. From row 5, a delta of 3 at
// height 12 shifts the pixels up by 36, and only the uncovered strip needs drawing. At either end
// of the range nothing happens.
void Storyboardscrollen(Storyboardrec* storyboard, SInt32 delta) {
    if (!storyboard || !storyboard->Vschieber) return;
    const SInt32 alt = Storyboarderstezeile(storyboard);
    const SInt32 maximum = GetControl32BitMaximum(storyboard->Vschieber);
    const SInt32 neu = std::clamp<SInt32>(alt + SInt32(std::clamp<SInt64>(delta, -100000, 100000)), 0, maximum);
    if (neu == alt) return;
    // Set the bar before redrawing, because Redrawstoryboard reads the first row from it.
    SetControl32BitValue(storyboard->Vschieber, neu);
    WindowRef w = storyboard->Storyboardfenster;
    if (!Offen(w)) return;
    PortSaver ps;
    SetPortWindowPort(w);
    Rect inhalt;
    Storyboardinhaltsrect(storyboard, inhalt);
    const SInt32 h = Getstoryboardcellheight(storyboard);
    const SInt32 verschiebung = std::clamp<SInt32>((neu - alt) * h, -32000, 32000);
    RgnHandle frei = NewRgn();
    ScrollRect(&inhalt, 0, SInt16(-verschiebung), frei);
    if (frei) {
        InvalWindowRgn(w, frei);
        DisposeRgn(frei);
    } else {
        InvalWindowRect(w, &inhalt);
    }
    // Drawing as an update confines the work to the area just marked invalid.
    Redrawstoryboard(w, true);
    PrvFlushWindow(w);
}

void Redrawstoryboard(WindowRef window, bool inUpdate) {
    Storyboardrec* s = nullptr;
    for (Storyboardrec* p = G_anfstoryboardptr ? G_anfstoryboardptr->Naechstes : nullptr; p; p = p->Naechstes)
        if (p->Storyboardfenster == window) s = p;
    if (!s || !Offen(window)) return;
    // BeginUpdate limits drawing to the update region and clears it; every path from here must
    // reach EndUpdate.
    if (inUpdate) BeginUpdate(window);
    PortSaver ps;
    SetPortWindowPort(window);
    Storyboardcontrolszeichnen(s, Fensteraktiv(window));
    SetPortWindowPort(window);
    const FontInfo fi = Schrift(s);
    const SInt32 h = Getstoryboardcellheight(s);
    const SInt32 nummer = Storyboardbeschriftungsbreite(s);
    RgnHandle alterclip = NewRgn();
    if (alterclip) GetClip(alterclip);
    Rect port{}, inhalt{};
    GetWindowPortBounds(window, &port);
    Storyboardinhaltsrect(s, inhalt);
    // Keeps bands and cells from painting over the scroll bars.
    ClipRect(&inhalt);
    ForeColor(blackColor);
    BackColor(whiteColor);
    EraseRect(&inhalt);

    const SInt32 erste = Storyboarderstezeile(s);
    const SInt32 breite = port.right - port.left;
    SInt32 zeile = erste;
    // Bands run to the window's bottom whether or not rows are allocated. Row numbers are shown
    // from 1, so row 0 reads "1".
    for (SInt32 y = 0; y < port.bottom; y += h, ++zeile) {
        const Rect band{SInt16(y), 0, SInt16(y + h), SInt16(breite)};
        Setupforecolor(225);
        PaintRect(&band);
        Setupforecolor(180);
        MoveTo(0, SInt16(y + h - 1));
        LineTo(SInt16(breite), SInt16(y + h - 1));
        ForeColor(blackColor);
        const Str255 zahl(std::to_string(zeile + 1));
        // Centres the number in its column and row. With ascent 9 and descent 2 the baseline lies
        // 9 pixels below the row's top at height 12, and 44 below at height 81.
        MoveTo(SInt16((nummer - StringWidth(zahl)) / 2),
               SInt16(y + h - fi.descent - (h - fi.ascent - fi.descent - 1) / 2 - 1));
        DrawString(zahl);
    }
    Setupforecolor(180);
    SInt32 x = nummer;
    for (SInt32 c = 0; c < kStoryboardspalten; ++c) {
        MoveTo(SInt16(x - 1), 0);
        LineTo(SInt16(x - 1), port.bottom);
        x += s->Spaltenbreite[c];
    }
    ForeColor(blackColor);
    zeile = erste;
    for (SInt32 y = 0; y < port.bottom; y += h, ++zeile) {
        for (SInt32 c = 0; c < kStoryboardspalten; ++c) {
            Rect r;
            Storyboardzellerect(s, c, zeile, r);
            // Each cell gives up its last pixel column and row so that erasing it spares the grid
            // lines drawn before.
            r.right = SInt16(r.right - 1);
            r.bottom = SInt16(r.bottom - 1);
            EraseRect(&r);
            const Storyboardzellerec* z = Storyboardzelle(s, c, zeile);
            // Rows not yet allocated are left as blank cells.
            if (!z) continue;
            if (!z->Spec.name.view().empty()) {
                SetPortWindowPort(window);
                Textzentriertausgeben(r.left, r.right, r.bottom - fi.descent - 1,
                                      Str255(ConstStringPtr(z->Spec.name)), truncMiddle, false);
                TextSize(9);
            }
            // Inverting comes after the name is drawn, so the text is highlighted together with
            // its background.
            if (z->Ausgewaehlt) {
                Hiliteaktivieren();
                InvertRect(&r);
            }
        }
    }
    PenNormal();
    if (alterclip) {
        SetClip(alterclip);
        DisposeRgn(alterclip);
    }
    if (inUpdate) EndUpdate(window);
}

void Storyboard_init() {}
