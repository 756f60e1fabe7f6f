// The layout window: one sheet of paper shown whole at a scale fixed when the
// window is made, its printable area framed in grey, the placed images drawn
// in list order (the first at the back) with an optional caption and centre
// mark. Page measures are points from the paper's top-left corner; the sheet
// is the page times Layoutmassstab; the window shows the sheet moved by the
// scroll offsets, less 15 pixels of scroll bar at the right and the bottom.
#include "windows/LayoutWindow.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "bridges/PrvControls.h"
#include "bridges/PrvGWorld.h"
#include "foundation/Alerts.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/Messages.h"
#include "foundation/Prvgrafik.h"
#include "foundation/HandlerInstallation.h"
#include "foundation/UpperServices.h"
#include "foundation/WindowLookup.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Controls.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "windows/ImageScrolling.h"
#include "windows/LayoutEditing.h"
#include "windows/ScrollBars.h"
#include "windows/Screens.h"
#include "records/WindowRecords.h"
#include "windows/WindowTitles.h"

namespace {

// The bars are 16 pixels wide but overlap the window edge by one, so only 15 are taken from the
// content.
constexpr SInt32 kLayoutWindowBalken = 15;             // scroll bar width
constexpr SInt16 kUntitledString = 524;    // program string: name of an untitled layout
constexpr SInt16 kNameInUseAlert = 502;    // a layout of that name is open

// The block behind a handle can move when memory is allocated, so the pointer holds only until
// then unless the handle is locked.
Layoutbildrec* LayoutWindowBlock(Handle h) { return h ? reinterpret_cast<Layoutbildrec*>(*h) : nullptr; }

// The records Neueslayoutfenster made: only those are freed with their layout.
std::set<Layoutrec*>& Gemacht() {
    // Aktlayoutloeschen deletes a record only if it finds it here; a record made elsewhere loses
    // its images and window but is not deleted.
    static std::set<Layoutrec*> gemacht;
    return gemacht;
}

// QuickDraw coordinates have 16 bits, so 40000 becomes 32767 instead of wrapping to a negative
// number. Halves round away from zero: 2.5 gives 3, -2.5 gives -3.
SInt16 LayoutWindowRund(double v) { return SInt16(std::clamp(std::lround(v), -32768L, 32767L)); }

// A nil layout or a scale not above zero counts as 1.0, so a result is always a usable factor.
double LayoutWindowMassstab(const Layoutrec* l) { return l && l->Layoutmassstab > 0 ? l->Layoutmassstab : 1.0; }

// The page format without a print session: US Letter at 72 dots per inch,
// with the printer's usual quarter-inch margins.
struct Seitenformat {
    // The sides are in the order top, left, bottom, right: 774 + 18 = 792 high and 594 + 18 = 612
    // wide.
    Rect papier{-18, -18, 774, 594};  // paper rectangle relative to the page
    Rect seite{0, 0, 756, 576};       // printable page
    SInt32 aufloesungx = 72;
    SInt32 aufloesungy = 72;
};

// The record at G_anflayoutptr is only the list's head; its own name is not compared.
bool NameOffen(const Str255& name) {
    for (Layoutrec* l = G_anflayoutptr ? G_anflayoutptr->Naechstes : nullptr; l; l = l->Naechstes)
        if (Str255(ConstStringPtr(l->Layoutspec.name)) == name) return true;
    return false;
}

Str255 Unbenannt() {
    Str255 basis;
    Stringholen(kUntitledString, basis);
    // Counts up until no open layout has the name: with 1 and 2 taken, the result ends in 3. The
    // upper bound keeps the loop finite.
    for (int n = 1;; ++n) {
        const Str255 name(std::string(basis.view()) + std::to_string(n));
        if (!NameOffen(name) || n > 100000) return name;
    }
}

// The caption's size on the screen: the caption shrinks and grows with the
// page, as on paper.
SInt16 Beschriftungsgroesse(const Layoutrec* l) {
    // Zero tells the callers to leave the caption out. It also comes about when the scaled size
    // rounds to nothing; size 12 at scale 0.5 gives 6.
    if (!G_origingParameterPtr) return 0;
    return LayoutWindowRund(G_origingParameterPtr->Layouttextformatting.size * LayoutWindowMassstab(l));
}

// Reads the preferences without a nil check: callers must first have got a size above zero, which
// they can only get when the preferences exist.
void Beschriftungsschrift(SInt16 groesse) {
    const Textrec& t = G_origingParameterPtr->Layouttextformatting;
    TextFont(t.font);
    TextSize(groesse);
    TextFace(Style(t.style));
}

// Sets fixed values and does not bring back the font the port had before, so a caller that needs
// another font must set it again.
void Normalschrift() {
    TextFont(0);
    TextSize(12);
    TextFace(0);
    TextMode(srcOr);
}

// The name a placed image shows (UTF-8): the whole name of its file.
std::string Bildname(const Layoutbildrec& e) { return Bildanzeigename(e.Bild); }

void Beschriftungzeichnen(const Layoutrec* l, const Layoutbildrec& e, const Rect& r) {
    const SInt16 s = Beschriftungsgroesse(l);
    if (s <= 0) return;
    Beschriftungsschrift(s);
    const std::string name = Bildname(e);
    // The metrics belong to the port's current font, so the caption font has to be set before this
    // and before the width is measured.
    FontInfo fi{};
    GetFontInfo(&fi);
    const SInt16 w = pv::qd::Utf8TextWidth(name);
    // Text is placed by its baseline, so one ascent below the edge puts the letters right under
    // the image. Sides 100 and 200 with a text 60 wide start at 100 + 50 - 30 = 120.
    MoveTo(SInt16(r.left + (r.right - r.left) / 2 - w / 2), SInt16(r.bottom + fi.ascent));
    pv::qd::DrawUtf8Text(name);
    Normalschrift();
}

void Rahmenzeichnen(const Layoutbildrec& e, const Rect& r) {
    // Redraw_layout frames a selected image itself, so the outline is left to it in that case.
    if (!e.Selektiert) FrameRect(&r);
    short geneva = 0;
    GetFNum(Str255("Geneva"), &geneva);
    TextFont(geneva);
    TextSize(9);
    TextFace(0);
    const std::string name = Bildname(e);
    MoveTo(SInt16(r.left + (r.right - r.left) / 2 - pv::qd::Utf8TextWidth(name) / 2),
           SInt16(r.top + (r.bottom - r.top) / 2));
    pv::qd::DrawUtf8Text(name);
    Normalschrift();
}

// Copies the image's whole buffer into `ziel` of the current port, scaled.
void Bildzeichnen(const Layoutbildrec& e, const Rect& ziel) {
    Bildrec* b = e.Bild;
    if (!b || !b->Bildgworld) return;
    GrafPtr port = nullptr;
    GetPort(&port);
    // The lock state is put back as it was found; a caller that already held the buffer locked
    // still has it locked afterwards.
    const bool warGesperrt = PrvIsGWorldLocked(b->Bildgworld) != 0;
    if (!warGesperrt) PrvLockGWorld(b->Bildgworld);
    Rect quelle{0, 0, SInt16(b->Bildhoehe), SInt16(b->Bildbreite)};
    Rect grenzen{};
    PrvGetGWorldBounds(b->Bildgworld, &grenzen);
    // The source rectangle was built from 0, 0; it must follow the buffer's own bounds, whose
    // corner may lie elsewhere.
    OffsetRect(&quelle, grenzen.left, grenzen.top);
    // CopyBits tints the pixels with the port's fore and back colours; black on white leaves the
    // image's colours as they are.
    ForeColor(blackColor);
    BackColor(whiteColor);
    CopyBits(GetPortBitMapForCopyBits(b->Bildgworld), GetPortBitMapForCopyBits(port), &quelle, &ziel, srcCopy,
             nullptr);
    if (!warGesperrt) PrvUnlockGWorld(b->Bildgworld);
}

}  // namespace

namespace pv::layout {

// Turns page points into sheet pixels, before scrolling. At scale 0.5 a page rectangle of 18, 18,
// 774, 594 becomes 9, 9, 387, 297.
Rect Blattrect(const Layoutrec* layout, const Rect& seite) {
    Rect r = seite;
    Rectskalieren(r, LayoutWindowMassstab(layout));
    return r;
}

Rect Fensterrect(const Layoutrec* layout, const Rect& seite) {
    Rect r = Blattrect(layout, seite);
    // The offsets are subtracted after scaling because they count sheet pixels, not page points. A
    // left side of 9 with an offset of 10 lands at -1, just outside the window.
    OffsetRect(&r, SInt16(-layout->Layoutoffsetx), SInt16(-layout->Layoutoffsety));
    return r;
}

}  // namespace pv::layout

// Each side is rounded alone, so rectangles that touch still touch afterwards, but a width can
// differ from the scaled width: sides 1 and 4 at 0.5 become 1 and 2.
void Rectskalieren(Rect& rect, double faktor) {
    rect.top = LayoutWindowRund(rect.top * faktor);
    rect.left = LayoutWindowRund(rect.left * faktor);
    rect.bottom = LayoutWindowRund(rect.bottom * faktor);
    rect.right = LayoutWindowRund(rect.right * faktor);
}

// Settles the name, derives the sizes, makes the window, then links the record and adds bars and
// event handler. `layout` receives the record only at the very end; on every false result it is
// nil.
bool Neueslayoutfenster(const FSSpec& file, Layoutrec*& layout, bool visible) {
    layout = nullptr;
    const Str255 unbenannt = Unbenannt();
    FSSpec spec = file;
    // A file name in an FSSpec holds at most 63 characters, while the untitled name may be longer.
    if (spec.name.view().empty()) spec.name = Str63(unbenannt.view().substr(0, 63));
    if (NameOffen(Str255(ConstStringPtr(spec.name)))) {
        // Only answer 1 goes on, under the untitled name. Nothing has been allocated yet, so
        // leaving here needs no cleanup.
        if (Alrtausfuehrenmitrueckgabe(kNameInUseAlert, 0, Str255(ConstStringPtr(spec.name)), unbenannt) != 1) return false;
        spec.name = Str63(unbenannt.view().substr(0, 63));
    }
    const Seitenformat format;
    if (format.aufloesungx <= 0 || format.aufloesungy <= 0) return false;

    auto* neu = new Layoutrec{};
    neu->Layoutspec = spec;
    // Tests the caller's name, because spec.name has been filled in by now even for an untitled
    // layout.
    neu->Dateivorhanden = !file.name.view().empty();
    // Converts device dots to points: 612 dots at 72 per inch stay 612.
    neu->Papierbreite = (format.papier.right - format.papier.left) * 72 / format.aufloesungx;
    neu->Papierhoehe = (format.papier.bottom - format.papier.top) * 72 / format.aufloesungy;
    const double r = double(neu->Papierbreite) / double(std::max<SInt32>(1, neu->Papierhoehe));
    // This block is an empty head: the placed images begin at its Naechstes, which is nil as long
    // as the block is all zero.
    neu->Bilderkopf = NewHandleClear(sizeof(Layoutbildrec));

    Rect s{};
    Bestenbildschirmsuchen(2048, 2048, 0, s);
    Rect seite = format.seite;
    // Moves the page from page-relative to paper-relative coordinates: 0, 0, 756, 576 becomes 18,
    // 18, 774, 594.
    OffsetRect(&seite, SInt16(std::abs(format.papier.left)), SInt16(std::abs(format.papier.top)));
    neu->Seitenrect = Rect{LayoutWindowRund(seite.top * 72.0 / format.aufloesungy), LayoutWindowRund(seite.left * 72.0 / format.aufloesungx),
                           LayoutWindowRund(seite.bottom * 72.0 / format.aufloesungy),
                           LayoutWindowRund(seite.right * 72.0 / format.aufloesungx)};
    SInt32 w = s.right - s.left, h = s.bottom - s.top;
    // The shorter side of the screen rectangle is kept and the other follows from the paper's
    // proportions. With 1000 by 700 and a ratio of 612 / 792, the width becomes 541 and the height
    // stays 700.
    if (w < h) h = std::lround(w / r);
    else w = std::lround(h * r);
    w = std::max<SInt32>(w, 64);
    h = std::max<SInt32>(h, 64);
    s.right = SInt16(s.left + w);
    s.bottom = SInt16(s.top + h);
    // Visible size and sheet size start out equal, so the whole sheet fits without scrolling.
    neu->Ansichtbreite = neu->Arbeitsbreite = w - kLayoutWindowBalken;
    neu->Ansichthoehe = neu->Arbeitshoehe = h - kLayoutWindowBalken;
    // The width alone fixes the scale: a window 541 wide leaves 526 pixels for 612 points, about
    // 0.86.
    neu->Layoutmassstab = double(w - kLayoutWindowBalken) / double(std::max<SInt32>(1, neu->Papierbreite));

    neu->Layoutfenster = Prvfenstererzeugen(Str255(ConstStringPtr(spec.name)), s, true, true);
    // Window and head block are checked together. The record is in no list yet, so freeing
    // whichever part exists and the record itself undoes everything.
    if (!neu->Layoutfenster || !neu->Bilderkopf) {
        if (neu->Layoutfenster) DisposeWindow(neu->Layoutfenster);
        if (neu->Bilderkopf) DisposeHandle(neu->Bilderkopf);
        delete neu;
        return false;
    }
    // A layout document's window shows its file's whole name.
    if (neu->Dateivorhanden) Layouttitelsetzen(neu);
    // Has to run before SelectWindow, while the previously active window is still the front one.
    // An invisible layout leaves that window active.
    if (auto f = pv::services::Shell().Fensterdeaktivieren; f && visible && FrontNonFloatingWindow())
        f(FrontNonFloatingWindow());
    Layoutrec* letzter = G_anflayoutptr;
    while (letzter && letzter->Naechstes) letzter = letzter->Naechstes;
    if (letzter) letzter->Naechstes = neu;
    Gemacht().insert(neu);
    if (visible) {
        ShowWindow(neu->Layoutfenster);
        SelectWindow(neu->Layoutfenster);
    }
    Prvsetportvonwindow(neu->Layoutfenster);
    Rect p{};
    Prvgetwindowrect(neu->Layoutfenster, &p);
    // The bars start one pixel outside the content and stop 14 pixels before the far edge, which
    // leaves the corner free for the grow box. Layoutcontrolsverschieben repeats this geometry, so
    // change both together.
    const Rect vb{SInt16(p.top - 1), SInt16(p.right - kLayoutWindowBalken), SInt16(p.bottom - 14), SInt16(p.right + 1)};
    const Rect hb{SInt16(p.bottom - kLayoutWindowBalken), SInt16(p.left - 1), SInt16(p.bottom + 1), SInt16(p.right - 14)};
    neu->Vertikalschieber = NewControl(neu->Layoutfenster, &vb, Str255(), true, 0, 0, 1000, scrollBarProc, 0);
    neu->Horizontalschieber = NewControl(neu->Layoutfenster, &hb, Str255(), true, 0, 0, 1000, scrollBarProc, 0);
    Prvactivatewindowliveresizebit(neu->Layoutfenster, false);
    neu->Ereignisupp = pv::services::Shell().Layouteventhandler;
    Prvinstallextendedwindoweventhandler(neu->Layoutfenster, neu->Ereignisupp, &neu->Ereignishandler, neu);
    layout = neu;
    return true;
}

// With inUpdate, BeginUpdate limits the drawing to the damaged area; without it the whole content
// is drawn anew. The early return lies before BeginUpdate, so the pair with EndUpdate stays
// balanced.
void Redraw_layout(WindowRef window, bool inUpdate) {
    Layoutrec* l = nullptr;
    if (!window || !Layoutfenstersuchen(l, window) || !l || !IsValidWindowPtr(window)) return;
    if (inUpdate) BeginUpdate(window);
    GrafPtr gerettet = nullptr;
    GetPort(&gerettet);
    Prvsetportvonwindow(window);
    RgnHandle clip = NewRgn();
    if (clip) GetClip(clip);
    Rect p{};
    Prvgetwindowrect(window, &p);
    Rect inhalt = p;
    inhalt.right = SInt16(inhalt.right - kLayoutWindowBalken);
    inhalt.bottom = SInt16(inhalt.bottom - kLayoutWindowBalken);
    // Keeps images and captions from being painted over the scroll bars.
    ClipRect(&inhalt);
    ForeColor(blackColor);
    BackColor(whiteColor);
    EraseRect(&inhalt);

    Pattern grau{};
    const Rect seite = pv::layout::Fensterrect(l, l->Seitenrect);
    PenNormal();
    PenPat(GetQDGlobalsGray(&grau));
    FrameRect(&seite);
    PenNormal();

    const Parameterrec* prefs = G_origingParameterPtr;
    for (Handle h = l->Bilderkopf ? LayoutWindowBlock(l->Bilderkopf)->Naechstes : nullptr; h; h = LayoutWindowBlock(h)->Naechstes) {
        // `e` refers straight into the block, so it must not move while drawing. Restoring the
        // saved state, not simply unlocking, leaves a block locked that was locked before.
        const SInt8 zustand = HGetState(h);
        HLock(h);
        const Layoutbildrec& e = *LayoutWindowBlock(h);
        const Rect r = pv::layout::Fensterrect(l, e.Rahmen);
        if (prefs && prefs->Layoutframe == 1) Rahmenzeichnen(e, r);
        else Bildzeichnen(e, r);
        if (e.Selektiert) {
            FrameRect(&r);
            // An 8-pixel square in the lower right corner marks the selection; for a corner at
            // 300, 200 it covers 292 to 300 across and 192 to 200 down.
            const Rect griff{SInt16(r.bottom - 8), SInt16(r.right - 8), r.bottom, r.right};
            PaintRect(&griff);
        }
        if (prefs && prefs->Layouttextvisible == 1) Beschriftungzeichnen(l, e, r);
        HSetState(h, zustand);
    }
    if (prefs && prefs->Layoutmarkcenter != 0) {
        PenNormal();
        const double m = LayoutWindowMassstab(l);
        // On upright paper the mark runs from the left edge at half height, otherwise from the top
        // edge at half width. It is 14 points long, so 7 pixels at scale 0.5.
        if (l->Papierhoehe > l->Papierbreite) {
            const SInt16 y = SInt16(std::lround(0.5 * l->Arbeitshoehe) - l->Layoutoffsety);
            MoveTo(SInt16(-l->Layoutoffsetx), y);
            LineTo(SInt16(std::lround(14 * m) - l->Layoutoffsetx), y);
        } else {
            const SInt16 x = SInt16(std::lround(0.5 * l->Arbeitsbreite) - l->Layoutoffsetx);
            MoveTo(x, SInt16(-l->Layoutoffsety));
            LineTo(x, SInt16(std::lround(14 * m) - l->Layoutoffsety));
        }
    }
    // The scroll bars lie outside the content clip, so the old clip must be back before they are
    // drawn.
    if (clip) {
        SetClip(clip);
        DisposeRgn(clip);
    }
    Layoutcontrolszeichnen(l, Fensteraktiv(window));
    if (inUpdate) EndUpdate(window);
    SetPort(gerettet);
}

// Expects sheet pixels, as Blattrect gives them; only the scroll offset is taken off here. The
// caption's strip is marked as well, because it lies outside the image's rectangle.
void Layoutbildinvalidieren(const Rect& blattrect, Layoutrec* layout, Handle platziert) {
    if (!layout || !layout->Layoutfenster || !IsValidWindowPtr(layout->Layoutfenster)) return;
    Rect r = blattrect;
    OffsetRect(&r, SInt16(-layout->Layoutoffsetx), SInt16(-layout->Layoutoffsety));
    // Negative insets enlarge the rectangle by one pixel on each side.
    InsetRect(&r, -1, -1);
    InvalWindowRect(layout->Layoutfenster, &r);
    const SInt16 s = Beschriftungsgroesse(layout);
    if (s <= 0 || !LayoutWindowBlock(platziert)) return;
    GrafPtr gerettet = nullptr;
    GetPort(&gerettet);
    // Text is measured with the current port's font, so the window's port and the caption font
    // must be set first; both the standard font and the old port are put back afterwards.
    Prvsetportvonwindow(layout->Layoutfenster);
    Beschriftungsschrift(s);
    FontInfo fi{};
    GetFontInfo(&fi);
    const SInt16 w = pv::qd::Utf8TextWidth(Bildname(*LayoutWindowBlock(platziert)));
    Normalschrift();
    SetPort(gerettet);
    const SInt16 c = SInt16(r.left + (r.right - r.left) / 2);
    // Mirrors the placement in Beschriftungzeichnen: with the edge at 200, ascent 9, descent 3 and
    // no leading, it reaches from 200 to 212.
    Rect streifen{r.bottom, SInt16(c - w / 2), SInt16(r.bottom + fi.ascent + fi.descent + fi.leading),
                  SInt16(c + w / 2)};
    InsetRect(&streifen, -1, -1);
    InvalWindowRect(layout->Layoutfenster, &streifen);
}

void Layoutgroesseaendern(Point where, Layoutrec* layout) {
    if (!layout || !layout->Layoutfenster) return;
    SInt32 breite = 0, hoehe = 0;
    // The window changes only on a true result, and Layoutgroessesetzen then applies its own
    // limits to the size.
    if (Klickingrowbox(layout->Layoutfenster, where, 48, 48, layout->Arbeitsbreite, layout->Arbeitshoehe, breite,
                       hoehe))
        Layoutgroessesetzen(layout, breite, hoehe);
}

void Layoutgroessesetzen(Layoutrec* layout, SInt32 width, SInt32 height) {
    if (!layout || !layout->Layoutfenster) return;
    // The window can show at most the whole sheet plus the bar: 526 + 15 = 541. The lower limit is
    // applied last and so wins over a tiny sheet.
    width = std::max<SInt32>(64, std::min<SInt32>(width, layout->Arbeitsbreite + kLayoutWindowBalken));
    height = std::max<SInt32>(64, std::min<SInt32>(height, layout->Arbeitshoehe + kLayoutWindowBalken));
    Prvsizewindow(layout->Layoutfenster, width, height, false);
    // Both calls read the window's new rectangle, so they must follow the resizing.
    Layoutcontrolsverschieben(layout);
    Layoutoffsetsueberpruefen(layout);
}

void Layoutcontrolsverschieben(Layoutrec* layout) {
    if (!layout || !layout->Layoutfenster) return;
    Rect p{};
    Prvgetwindowrect(layout->Layoutfenster, &p);
    if (ControlRef v = layout->Vertikalschieber) {
        // Hidden while it is moved and sized, the bar does not appear at the places in between.
        HideControl(v);
        MoveControl(v, SInt16(p.right - kLayoutWindowBalken), SInt16(p.top - 1));
        SizeControl(v, 16, SInt16(p.bottom - p.top - 13));
        ShowControl(v);
    }
    if (ControlRef h = layout->Horizontalschieber) {
        HideControl(h);
        MoveControl(h, SInt16(p.left - 1), SInt16(p.bottom - kLayoutWindowBalken));
        SizeControl(h, SInt16(p.right - p.left - 13), 16);
        ShowControl(h);
    }
}

void Layoutcontrolszeichnen(Layoutrec* layout, bool aktiv) {
    if (!layout || !layout->Layoutfenster || !IsValidWindowPtr(layout->Layoutfenster)) return;
    DrawControls(layout->Layoutfenster);
    Rect p{};
    Prvgetwindowrect(layout->Layoutfenster, &p);
    // Each bar gets the scroll offset, the sheet's length and the visible length, which is the
    // window's side less the other bar.
    Schieberwertsetzen(layout->Layoutfenster, layout->Horizontalschieber, layout->Layoutoffsetx,
                       layout->Arbeitsbreite, p.right - p.left - kLayoutWindowBalken, aktiv);
    Schieberwertsetzen(layout->Layoutfenster, layout->Vertikalschieber, layout->Layoutoffsety,
                       layout->Arbeitshoehe, p.bottom - p.top - kLayoutWindowBalken, aktiv);
}

void Layoutoffsetsueberpruefen(Layoutrec* layout) {
    if (!layout || !layout->Layoutfenster) return;
    Rect p{};
    Prvgetwindowrect(layout->Layoutfenster, &p);
    const SInt32 w = p.right - p.left, h = p.bottom - p.top;
    bool geaendert = false;
    // Pulls the sheet back when the view runs past its end. With a sheet of 526, offset 200 and a
    // window 441 wide, 200 + 441 - 15 exceeds 526, so the offset becomes 100. A window larger than
    // the sheet gets 0.
    if (layout->Layoutoffsetx + w - kLayoutWindowBalken > layout->Arbeitsbreite) {
        layout->Layoutoffsetx = std::max<SInt32>(0, layout->Arbeitsbreite - w + kLayoutWindowBalken);
        geaendert = true;
    }
    if (layout->Layoutoffsety + h - kLayoutWindowBalken > layout->Arbeitshoehe) {
        layout->Layoutoffsety = std::max<SInt32>(0, layout->Arbeitshoehe - h + kLayoutWindowBalken);
        geaendert = true;
    }
    if (geaendert) InvalWindowRect(layout->Layoutfenster, &p);
}

namespace {

// Gives nil for a nil window or one that is no layout; the scroll routines then do nothing.
Layoutrec* LayoutVon(WindowRef window) {
    Layoutrec* l = nullptr;
    return window && Layoutfenstersuchen(l, window) ? l : nullptr;
}

// dx and dy are new offset minus old, so positive values mean further right or down. At the end of
// the sheet both are 0 and nothing is shifted.
void Verschieben(Layoutrec* l, SInt32 dx, SInt32 dy, bool sofort) {
    if (dx || dy) Fensterinhaltverschieben(l->Layoutfenster, dx, dy, l->Horizontalschieber, l->Vertikalschieber);
    if (sofort) Redraw_layout(l->Layoutfenster, false);
}

// Takes the right or bottom side as a length, which requires a window rectangle that starts at 0,
// 0.
SInt32 Sichtbar(WindowRef w, bool senkrecht) {
    Rect p{};
    Prvgetwindowrect(w, &p);
    return (senkrecht ? p.bottom : p.right) - kLayoutWindowBalken;
}

}  // namespace

void Layoutscrollhoch(SInt32 n, bool sofort, WindowRef window) {
    Layoutrec* l = LayoutVon(window);
    if (!l) return;
    const SInt32 alt = l->Layoutoffsety;
    // Stops at the sheet's start: offset 30 less 50 gives 0, and the content shifts by -30. The
    // step is expected to be positive.
    if (alt > 0) l->Layoutoffsety = std::max<SInt32>(0, alt - n);
    Verschieben(l, 0, l->Layoutoffsety - alt, sofort);
}

void Layoutscrollrunter(SInt32 n, bool sofort, WindowRef window) {
    Layoutrec* l = LayoutVon(window);
    if (!l) return;
    const SInt32 alt = l->Layoutoffsety, v = Sichtbar(window, true);
    // Stops where the sheet's end meets the view: sheet 700, view 400, offset 280 and step 50 give
    // 300, a shift of 20. If the end is already in view, the offset stays, so it cannot jump back.
    if (alt + v < l->Arbeitshoehe) l->Layoutoffsety = std::min(alt + n, l->Arbeitshoehe - v);
    Verschieben(l, 0, l->Layoutoffsety - alt, sofort);
}

void Layoutscrolllinks(SInt32 n, bool sofort, WindowRef window) {
    Layoutrec* l = LayoutVon(window);
    if (!l) return;
    const SInt32 alt = l->Layoutoffsetx;
    if (alt > 0) l->Layoutoffsetx = std::max<SInt32>(0, alt - n);
    Verschieben(l, l->Layoutoffsetx - alt, 0, sofort);
}

void Layoutscrollrechts(SInt32 n, bool sofort, WindowRef window) {
    Layoutrec* l = LayoutVon(window);
    if (!l) return;
    const SInt32 alt = l->Layoutoffsetx, v = Sichtbar(window, false);
    // The same limit as in Layoutscrollrunter, applied to the width.
    if (alt + v < l->Arbeitsbreite) l->Layoutoffsetx = std::min(alt + n, l->Arbeitsbreite - v);
    Verschieben(l, l->Layoutoffsetx - alt, 0, sofort);
}

// Only marks the windows as damaged; the drawing comes with their next update events.
void Layout_update() {
    for (Layoutrec* l = G_anflayoutptr ? G_anflayoutptr->Naechstes : nullptr; l; l = l->Naechstes) {
        if (!l->Layoutfenster || !IsValidWindowPtr(l->Layoutfenster)) continue;
        Rect p{};
        Prvgetwindowrect(l->Layoutfenster, &p);
        InvalWindowRect(l->Layoutfenster, &p);
    }
}

// Draws into the current port at the device's resolution, independent of window scale and
// scrolling. At 300 dots per inch a side at 72 points lands at 300, and `ursprung` is then added
// in device dots. Outlines, selection and centre mark are left out, and Layoutframe has no
// influence.
void Layout_ausgeben(Layoutrec* layout, SInt32 aufloesungx, SInt32 aufloesungy, Point ursprung) {
    if (!layout || aufloesungx <= 0 || aufloesungy <= 0) return;
    const Parameterrec* prefs = G_origingParameterPtr;
    const double fx = aufloesungx / 72.0, fy = aufloesungy / 72.0;
    for (Handle h = layout->Bilderkopf ? LayoutWindowBlock(layout->Bilderkopf)->Naechstes : nullptr; h; h = LayoutWindowBlock(h)->Naechstes) {
        const SInt8 zustand = HGetState(h);
        HLock(h);
        const Layoutbildrec& e = *LayoutWindowBlock(h);
        Rect r{LayoutWindowRund(e.Rahmen.top * fy), LayoutWindowRund(e.Rahmen.left * fx), LayoutWindowRund(e.Rahmen.bottom * fy),
               LayoutWindowRund(e.Rahmen.right * fx)};
        OffsetRect(&r, ursprung.h, ursprung.v);
        Bildzeichnen(e, r);
        if (prefs && prefs->Layouttextvisible == 1) {
            // The caption follows the vertical resolution, not the window's scale: size 12 at 300
            // dots per inch gives 50.
            const SInt16 s = LayoutWindowRund(prefs->Layouttextformatting.size * fy);
            if (s > 0) {
                Beschriftungsschrift(s);
                FontInfo fi{};
                GetFontInfo(&fi);
                const std::string name = Bildname(e);
                MoveTo(SInt16(r.left + (r.right - r.left) / 2 - pv::qd::Utf8TextWidth(name) / 2),
                       SInt16(r.bottom + fi.ascent));
                pv::qd::DrawUtf8Text(name);
                Normalschrift();
            }
        }
        HSetState(h, zustand);
    }
}

void Layoutloeschen(WindowRef window) {
    Layoutrec* vorher = G_anflayoutptr;
    Layoutrec* l = vorher ? vorher->Naechstes : nullptr;
    // Keeps the predecessor along the way, since a singly linked list needs it for unlinking.
    while (l && l->Layoutfenster != window) {
        vorher = l;
        l = l->Naechstes;
    }
    if (!l || !window) return;
    // The record leaves the list before it is destroyed, so nothing walking the list meets it half
    // freed.
    vorher->Naechstes = l->Naechstes;
    l->Naechstes = nullptr;
    Aktlayoutloeschen(l);
    // Comes after the window is gone, so that the next window in front is the one activated.
    if (auto f = pv::services::Shell().Fensteraktivieren) f(FrontNonFloatingWindow());
}

void Layoutfreigeben(Layoutrec* layout) {
    if (!layout || !layout->Bilderkopf) return;
    Handle h = LayoutWindowBlock(layout->Bilderkopf)->Naechstes;
    while (h) {
        Layoutbildrec* b = LayoutWindowBlock(h);
        // The link lies inside the block, so it must be read before the block is disposed of.
        // Images not marked Bildeigen are left open.
        Handle next = b->Naechstes;
        if (b->Bild && b->Bildeigen) Fensterinhaltloeschen(b->Bild);
        DisposeHandle(h);
        h = next;
    }
    DisposeHandle(layout->Bilderkopf);
    // A second call now returns at once, and Layoutbildanhaengen can make a new head.
    layout->Bilderkopf = nullptr;
}

// `frame` is in page points. On success the layout takes over `bild` and closes it in
// Layoutfreigeben; on false the image stays with the caller.
bool Layoutbildanhaengen(Layoutrec* layout, Bildrec* bild, const Rect& frame) {
    if (!layout) return false;
    if (!layout->Bilderkopf) layout->Bilderkopf = NewHandleClear(sizeof(Layoutbildrec));
    Handle h = NewHandleClear(sizeof(Layoutbildrec));
    if (!layout->Bilderkopf || !h) {
        if (h) DisposeHandle(h);
        return false;
    }
    Layoutbildrec* b = LayoutWindowBlock(h);
    b->Bild = bild;
    b->Rahmen = frame;
    b->Bildeigen = 1;
    // Appending at the end puts the new image on top, because the list is drawn from back to
    // front.
    Handle letzter = layout->Bilderkopf;
    while (LayoutWindowBlock(letzter)->Naechstes) letzter = LayoutWindowBlock(letzter)->Naechstes;
    LayoutWindowBlock(letzter)->Naechstes = h;
    return true;
}

// Frees images, window and record in that order and sets the caller's pointer to nil. It does not
// unlink the record; Layoutloeschen does that beforehand, and any other caller must see to it too.
void Aktlayoutloeschen(Layoutrec*& layout) {
    if (!layout) return;
    Layoutfreigeben(layout);
    if (layout->Layoutfenster && IsValidWindowPtr(layout->Layoutfenster)) Prvfensterloeschen(layout->Layoutfenster);
    layout->Layoutfenster = nullptr;
    if (Gemacht().erase(layout)) delete layout;
    layout = nullptr;
}
