// The file-list window: the sheet of paper of the current page format at one
// window pixel per point, its printable area and margins framed, one page of
// the list on it, and a strip with the page buttons and the page indicator.
#include "windows/FileListWindow.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/DialogLifecycle.h"
#include "foundation/FileListDrawing.h"
#include "foundation/Geometry.h"
#include "foundation/InternalFonts.h"
#include "foundation/Messages.h"
#include "foundation/Prvgrafik.h"
#include "foundation/RealNumbers.h"
#include "foundation/HandlerInstallation.h"
#include "foundation/UpperServices.h"
#include "foundation/UpperCalls.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "records/PrintObjects.h"
#include "windows/ImageScrolling.h"
#include "windows/ScrollBars.h"
#include "windows/Screens.h"
#include "records/WindowRecords.h"
#include "windows/WindowTitles.h"

namespace {

constexpr SInt16 kDateilistetitel = 156;
constexpr SInt16 kStringlistetitel = 157;
constexpr SInt16 kSeite = 154;
constexpr SInt16 kVon = 155;
// One less than the 16 pixels of a scroll bar, whose outer edge lies one pixel beyond the
// window's.
constexpr SInt16 kListeRand = 15;       // scroll-bar band
constexpr SInt16 kKnopf = 16;      // page buttons are 16 x 16
constexpr SInt16 kStreifen = 150;  // the strip left of the horizontal scroll bar
// Both scroll bars run from 0 to this value whatever the paper size, so offsets are converted on
// the way in (Schieberwertesetzen) and out (Daumen).
constexpr SInt32 kPromille = 1000;

// The single record of the list window: window, controls, paper fields, offsets and page numbers.
// The functions here pass their results to each other through it, not through parameters.
Listefensterrec& L() { return G_listerec; }

// Without a window the rectangle is empty, so callers that divide it up test the window first.
Rect ListePortrect() {
    Rect r{};
    if (L().Listefenster) GetWindowPortBounds(L().Listefenster, &r);
    return r;
}

// Paper and page fields from the page format.
void Papierholen() {
    Rect a{}, b{};
    pv::services::PrintGetPaperRect(nullptr, G_pageformat, &a);
    pv::services::PrintGetPageRect(nullptr, G_pageformat, &b);
    L().Seitenbreite = b.right - b.left;
    L().Seitenhoehe = b.bottom - b.top;
    // The paper rectangle is given relative to the printable area's corner, so its left and top
    // are zero or negative. With left -18 and right 594 the paper is 18 + 594 = 612 wide and the
    // printable area starts 18 from its edge.
    L().Papierbreite = std::abs(a.left) + a.right;
    L().Papierhoehe = std::abs(a.top) + a.bottom;
    L().Seitenlinks = std::abs(a.left);
    L().Seitenoben = std::abs(a.top);
}

// The scroll bars' thumbs (0 to 1000) for the offsets.
void Schieberwertesetzen() {
    const Rect p = ListePortrect();
    auto promille = [](SInt32 offset, SInt32 papier, SInt32 sicht) {
        // The travel is the part of the paper that does not fit in the view. Paper 800, view 600
        // and offset 100 give 100 * 1000 / 200 = 500. If the paper fits, the travel is zero or
        // less and the thumb goes to 0 without a division.
        const SInt32 weg = papier - sicht;
        return weg > 0 ? std::clamp<SInt32>(offset * kPromille / weg, 0, kPromille) : 0;
    };
    if (L().Vertikalschieber)
        SetControl32BitValue(L().Vertikalschieber,
                             promille(L().Listeoffsety, L().Papierhoehe, p.bottom - p.top - kListeRand));
    if (L().Horizontalschieber)
        SetControl32BitValue(L().Horizontalschieber,
                             promille(L().Listeoffsetx, L().Papierbreite, p.right - p.left - kListeRand));
}

// Moves the content after an offset changed by (dx, dy) and redraws.
void Verschoben(SInt32 dx, SInt32 dy) {
    if (!L().Listefenster) return;
    Fensterinhaltverschieben(L().Listefenster, dx, dy, L().Horizontalschieber, L().Vertikalschieber);
    Schieberwertesetzen();
    Redrawlistefenster(L().Listefenster, false);
}

// Lowers the offset by n but not below 0, and moves the content by the distance really gone: from
// offset 30 a step of 50 moves 30. The difference is positive, so the content goes down or to the
// right.
void Hoch(SInt32& offset, SInt32 n, bool vertikal) {
    if (offset <= 0) return;
    const SInt32 neu = std::max<SInt32>(0, offset - n);
    const SInt32 d = offset - neu;
    offset = neu;
    Verschoben(vertikal ? 0 : d, vertikal ? d : 0);
}

// Counterpart of Hoch towards the far edge. With offset 100, paper 800 and view 680 a step of 50
// stops at 120, and the content moves by -20.
void Runter(SInt32& offset, SInt32 n, SInt32 papier, SInt32 sicht, bool vertikal) {
    // Also returns when the paper is smaller than the view; without this the limit papier - sicht
    // would be negative and so would the offset.
    if (offset + sicht >= papier) return;
    const SInt32 neu = std::min(offset + n, papier - sicht);
    const SInt32 d = offset - neu;
    offset = neu;
    Verschoben(vertikal ? 0 : d, vertikal ? d : 0);
}

// A click on a scroll bar's thumb moves the sheet to the thumb's place.
void Daumen(ControlRef schieber, SInt32& offset, SInt32 papier, SInt32 sicht, Scrollprozedur hoch,
            Scrollprozedur runter) {
    const SInt32 weg = std::max<SInt32>(0, papier - sicht);
    // Reverse of Schieberwertesetzen: thumb 500 with a travel of 200 means offset 100.
    const SInt32 ziel = GetControl32BitValue(schieber) * weg / kPromille;
    // The scroll procedures take a distance, not a target, and clamp it once more. Nothing is
    // redrawn when the thumb is at the current offset.
    if (ziel < offset) hoch(offset - ziel, true, L().Listefenster);
    else if (ziel > offset) runter(ziel - offset, true, L().Listefenster);
}

}  // namespace

void Dateilistefensteroeffnen() {
    // There is one list window at most; a second call brings it to the front and leaves its page
    // and offsets alone.
    if (L().Listefenster) {
        SelectWindow(L().Listefenster);
        return;
    }
    pv::services::Standardaufloesungsetzen(true);
    pv::services::PrintUnlockOrientation(G_pageformat);
    // The paper size must be known before the screen is chosen and before Listezeilenundseiten
    // works out the lines per page.
    Papierholen();
    Rect s{};
    Bestenbildschirmsuchen(L().Papierbreite, L().Papierhoehe, 0, s);
    L().Listeoffsetx = L().Listeoffsety = 0;
    Str255 titel;
    Stringholen(L().Listenart == 1 ? kStringlistetitel : kDateilistetitel, titel);
    WindowRef fenster = Prvfenstererzeugen(titel, s, true, true);
    if (!fenster) return;
    // Stored before the steps below, since ListePortrect and Listezeilenundseiten take the window
    // from the record.
    L().Listefenster = fenster;
    Prvfenstershow(fenster);
    SetPortWindowPort(fenster);
    Genevasetzen();
    TextSize(9);
    const Rect p = ListePortrect();
    // Rect lists top, left, bottom, right. The bars overlap the window's edge by one pixel so that
    // their outer frame does not show, and end 14 pixels short to leave the corner free.
    // Listecontrolsverschieben must give the same places after a resize.
    const Rect v{SInt16(p.top - 1), SInt16(p.right - kListeRand), SInt16(p.bottom - 14), SInt16(p.right + 1)};
    const Rect h{SInt16(p.bottom - kListeRand), SInt16(p.left + kStreifen - 1), SInt16(p.bottom + 1), SInt16(p.right - 14)};
    L().Vertikalschieber = NewControl(fenster, &v, Str255(), true, 0, 0, kPromille, scrollBarProc, 0);
    L().Horizontalschieber = NewControl(fenster, &h, Str255(), true, 0, 0, kPromille, scrollBarProc, 0);
    Prvactivatewindowliveresizebit(fenster, true);
    // Both the UPP and the handler reference are kept in the record because Listefensterloeschen
    // has to release them.
    L().Ereignisupp = NewEventHandlerUPP(pv::services::Shell().Listeeventhandler);
    Prvinstallextendedwindoweventhandler(fenster, L().Ereignisupp, &L().Ereignishandler, &G_listerec);
    Listezeilenundseiten();
    L().Aktseite = 1;
    Invalfenster(fenster);
}

void Listezeilenundseiten() {
    if (!G_origingParameterPtr) return;
    Parameterrec& p = *G_origingParameterPtr;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    // The styles are set in the list window's port if there is one, else in the current port; the
    // caller's port comes back at the end.
    if (L().Listefenster) SetPortWindowPort(L().Listefenster);
    for (Textrec& stil : p.Listtextformatting) Textrecsetzen(stil);
    // 28.34645 is points per centimetre (72 / 2.54); margins of 2 cm at top and bottom together
    // take 113 points.
    const SInt32 raender = std::lround((Incmholen(p.Listmargintop) + Incmholen(p.Listmarginbottom)) * 28.34645);
    // At least 1, as the height is a divisor below.
    const SInt32 eintrag = std::max<SInt32>(1, p.Listtextformatting[1].lineHeight);
    // Example: paper 842, margins 113 and style heights 14 and 12 leave 842 - 113 - 14 - 12 - 4 =
    // 699. With entries 12 high that is 58 lines, less one: 57 per page.
    const SInt32 frei = L().Papierhoehe - raender - p.Listtextformatting[0].lineHeight -
                        p.Listtextformatting[2].lineHeight - 4;
    // Margins and styles that leave no room for a line still give one line
    // a page, so that every entry is on some page.
    L().Zeilenproseite = SInt16(std::clamp<SInt32>(frei / eintrag - 1, 1, 32767));
    // The field has 16 bits, so entries past 32767 are not counted and get no page.
    L().Eintraganzahl = SInt16(std::min<SInt32>(Dateilisteanzahl(), 32767));
    // Division rounded up: 100 entries at 57 a page give 156 / 57 = 2 pages. An empty list has 0
    // pages, although the current page stays at 1.
    L().Seitenanzahl = SInt16((L().Eintraganzahl + L().Zeilenproseite - 1) / L().Zeilenproseite);
    TextFont(0);
    TextSize(12);
    TextFace(0);
    SetPort(alt);
}

void Redrawlistefenster(WindowRef window, bool inUpdate) {
    if (!window || window != L().Listefenster || !IsValidWindowPtr(window) || !G_origingParameterPtr) return;
    const Parameterrec& par = *G_origingParameterPtr;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(window);
    // BeginUpdate limits drawing to the area that needs it. Calls outside an update event, such as
    // from Verschoben, draw the whole window.
    if (inUpdate) BeginUpdate(window);
    const Rect p = ListePortrect();
    EraseRect(&p);
    const Rect inhalt{p.top, p.left, SInt16(p.bottom - kListeRand), SInt16(p.right - kListeRand)};
    // Keeps the sheet off the bands of the scroll bars and the button strip.
    ClipRect(&inhalt);
    const SInt32 ox = L().Listeoffsetx, oy = L().Listeoffsety;

    // The printable area in grey, the margins in red.
    Rect seite{0, 0, SInt16(L().Seitenhoehe), SInt16(L().Seitenbreite)};
    // Everything on the sheet is placed in paper coordinates and then moved by the scroll offsets:
    // a printable area starting at 18 with offset 50 begins at -32, outside the view.
    OffsetRect(&seite, SInt16(L().Seitenlinks - ox), SInt16(L().Seitenoben - oy));
    Pattern grau{};
    GetQDGlobalsGray(&grau);
    PenPat(&grau);
    FrameRect(&seite);
    PenNormal();
    const SInt32 rl = Listenrandpunkte(par.Listmarginleft), ro = Listenrandpunkte(par.Listmargintop);
    const SInt32 rr = Listenrandpunkte(par.Listmarginright), ru = Listenrandpunkte(par.Listmarginbottom);
    Rect raender{SInt16(ro), SInt16(rl), SInt16(L().Papierhoehe - ru), SInt16(L().Papierbreite - rr)};
    OffsetRect(&raender, SInt16(-ox), SInt16(-oy));
    ForeColor(redColor);
    FrameRect(&raender);
    ForeColor(blackColor);
    PenNormal();

    // Gets the margins' corner in window coordinates, so the entries scroll with the frames, and
    // draws the current page only.
    Listeninhaltzeichnen(rl - ox, ro - oy, L().Aktseite);

    // The optional mark is a 14-pixel line halfway along the longer side of the paper: at the left
    // of the printable area for upright paper, at its top otherwise. Square paper counts as the
    // latter.
    if (par.Listmarkmiddle != 0) {
        if (L().Papierhoehe > L().Papierbreite) {
            MoveTo(SInt16(L().Seitenlinks - ox), SInt16(L().Papierhoehe / 2 - oy));
            Line(14, 0);
        } else {
            MoveTo(SInt16(L().Papierbreite / 2 - ox), SInt16(L().Seitenoben - oy));
            Line(0, 14);
        }
    }

    // The strip with the page buttons and the indicator.
    ClipRect(&p);
    Genevasetzen();
    TextSize(9);
    Setlinecolor();
    // The lines drawn here are only the look of the two buttons. They are no controls, and
    // Klickinslistefenster works out the same rectangles to test a click.
    MoveTo(p.left, SInt16(p.bottom - kListeRand));
    LineTo(SInt16(p.left + kStreifen), SInt16(p.bottom - kListeRand));
    MoveTo(SInt16(p.left + kKnopf), SInt16(p.bottom - kListeRand));
    LineTo(SInt16(p.left + kKnopf), p.bottom);
    MoveTo(SInt16(p.left + 2 * kKnopf), SInt16(p.bottom - kListeRand));
    LineTo(SInt16(p.left + 2 * kKnopf), p.bottom);
    ForeColor(blackColor);
    MoveTo(SInt16(p.left + 7), SInt16(p.bottom - 3));
    DrawString(Str255("-"));
    MoveTo(SInt16(p.left + 23), SInt16(p.bottom - 3));
    DrawString(Str255("+"));
    Str255 s1, s2;
    Stringholen(kSeite, s1);
    Stringholen(kVon, s2);
    // Built as string 154, current page, string 155, page count. The string bytes are passed on
    // unconverted and digits are plain ASCII, so the result can go straight to DrawString.
    const std::string anzeige = std::string(s1.view()) + " " + std::to_string(L().Aktseite) + " " +
                                std::string(s2.view()) + " " + std::to_string(L().Seitenanzahl);
    MoveTo(SInt16(p.left + 35), SInt16(p.bottom - 3));
    DrawString(Str255(anzeige));
    // Puts the port's text settings back to the system font at 12 points, as Listezeilenundseiten
    // does, before the former port returns.
    TextFont(0);
    TextSize(12);
    TextFace(0);
    PenNormal();
    DrawControls(window);
    Listecontrolszeichnen(Fensteraktiv(window));
    // Outside an update event the window is marked valid instead, so that what was just drawn is
    // not drawn again by a pending update.
    if (inUpdate)
        EndUpdate(window);
    else
        ValidWindowRect(window, &p);
    // Window ports are buffered; the flush brings the drawing to the screen now, not at some later
    // pass of the event loop.
    QDFlushPortBuffer(GetWindowPort(window), nullptr);
    SetPort(alt);
}

// Expects the point in the window's local coordinates. The page buttons are tested first, then the
// scroll bars.
void Klickinslistefenster(Point where) {
    WindowRef fenster = L().Listefenster;
    if (!fenster) return;
    SetPortWindowPort(fenster);
    const Rect p = ListePortrect();
    const Rect minus{SInt16(p.bottom - kListeRand), p.left, SInt16(p.bottom - kListeRand + kKnopf), SInt16(p.left + kKnopf)};
    const Rect plus{SInt16(p.bottom - kListeRand), SInt16(p.left + kKnopf), SInt16(p.bottom - kListeRand + kKnopf),
                    SInt16(p.left + 2 * kKnopf)};
    if (PtInRect(where, &plus)) {
        // Pages do not wrap: a click on the last page, or on the first with minus, has no effect
        // but is still used up. Changing the page leaves the scroll offsets as they are.
        if (L().Aktseite < L().Seitenanzahl) {
            ++L().Aktseite;
            Invalfenster(fenster);
        }
        return;
    }
    if (PtInRect(where, &minus)) {
        if (L().Aktseite > 1) {
            --L().Aktseite;
            Invalfenster(fenster);
        }
        return;
    }
    ControlRef schieber = nullptr;
    ControlPartCode teil = FindControl(where, fenster, &schieber);
    // Clicks on the sheet itself, and on a control that is not one of the two bars, end here.
    if (!schieber || (schieber != L().Vertikalschieber && schieber != L().Horizontalschieber)) return;
    // The visible part of the sheet, without the scroll-bar band; it is the view size for both the
    // thumb and the other parts.
    const SInt32 breite = p.right - p.left - kListeRand, hoehe = p.bottom - p.top - kListeRand;
    const bool vertikal = schieber == L().Vertikalschieber;
    if (teil == kControlIndicatorPart) {
        // No action procedure is passed, so the sheet stays still during the drag and jumps to its
        // place after release. A release outside the thumb's reach returns no part and changes
        // nothing.
        if (TrackControl(schieber, where, nullptr) == kControlNoPart) return;
        if (vertikal)
            Daumen(schieber, L().Listeoffsety, L().Papierhoehe, hoehe, Listescrollhoch, Listescrollrunter);
        else
            Daumen(schieber, L().Listeoffsetx, L().Papierbreite, breite, Listescrolllinks, Listescrollrechts);
        return;
    }
    // The remaining parts of a bar need the travel (paper less view) and the two procedures for
    // the bar's direction.
    if (vertikal)
        Schieberauswerten(fenster, schieber, teil, hoehe, L().Papierhoehe - hoehe, L().Listeoffsety, Listescrollhoch,
                          Listescrollrunter, true, true);
    else
        Schieberauswerten(fenster, schieber, teil, breite, L().Papierbreite - breite, L().Listeoffsetx,
                          Listescrolllinks, Listescrollrechts, true, true);
}

// The flag and the window are not used in the four procedures: the offsets are in the shared
// record and Verschoben redraws at once.
void Listescrollhoch(SInt32 n, bool, WindowRef) { Hoch(L().Listeoffsety, n, true); }
void Listescrollrunter(SInt32 n, bool, WindowRef) {
    // The view is measured at each call, as the window may have been resized since the last one.
    const Rect p = ListePortrect();
    Runter(L().Listeoffsety, n, L().Papierhoehe, p.bottom - kListeRand, true);
}
void Listescrolllinks(SInt32 n, bool, WindowRef) { Hoch(L().Listeoffsetx, n, false); }
void Listescrollrechts(SInt32 n, bool, WindowRef) {
    const Rect p = ListePortrect();
    Runter(L().Listeoffsetx, n, L().Papierbreite, p.right - kListeRand, false);
}

void Listegroesseaendern(Point where) {
    if (!L().Listefenster) return;
    SInt32 breite = 0, hoehe = 0;
    // On false the window keeps its size. The limits 198 and 48 are each 16 below the minimums
    // that Listegroessesetzen applies.
    if (!Klickingrowbox(L().Listefenster, where, 198, 48, L().Papierbreite, L().Papierhoehe, breite, hoehe)) return;
    Listegroessesetzen(breite, hoehe);
}

void Listegroessesetzen(SInt32 width, SInt32 height) {
    if (!L().Listefenster) return;
    // The window grows no larger than paper and band, but the minimum wins: paper 150 wide gives
    // min 165, then 214.
    width = std::max<SInt32>(214, std::min(width, L().Papierbreite + kListeRand));
    height = std::max<SInt32>(64, std::min(height, L().Papierhoehe + kListeRand));
    Fenstergroessesetzen(nullptr, L().Listefenster, width, height, false);
    // The order matters: bars and offsets are worked out from the window's new size, so both come
    // after the resize.
    Listecontrolsverschieben();
    Listeoffsetsueberpruefen();
    Invalfenster(L().Listefenster);
}

void Listecontrolsverschieben() {
    if (!L().Listefenster) return;
    const Rect p = ListePortrect();
    if (ControlRef v = L().Vertikalschieber) {
        // Hidden while it moves, so that the bar is not left drawn at its old place.
        HideControl(v);
        MoveControl(v, SInt16(p.right - kListeRand), SInt16(p.top - 1));
        // Same length as at creation: from top - 1 to bottom - 14 is the height less 13, so 587 in
        // a window 600 high.
        SizeControl(v, 16, SInt16(p.bottom - p.top - 13));
        ShowControl(v);
    }
    if (ControlRef h = L().Horizontalschieber) {
        HideControl(h);
        MoveControl(h, SInt16(p.left + kStreifen - 1), SInt16(p.bottom - kListeRand));
        // The strip of 150 less 1 and the free corner of 14 make 163; the minimum width of 214
        // still leaves a bar of 51.
        SizeControl(h, SInt16(p.right - p.left - 163), 16);
        ShowControl(h);
    }
}

void Listeoffsetsueberpruefen() {
    if (!L().Listefenster) return;
    const Rect p = ListePortrect();
    const SInt32 w = p.right - p.left, h = p.bottom - p.top;
    // A larger window can show space past the paper's edge. Paper 800, window 715 wide and offset
    // 200 would show up to 900, so the offset falls to 800 - 715 + 15 = 100. It never goes below
    // 0, even if the paper is smaller than the view.
    if (L().Listeoffsetx + w - kListeRand > L().Papierbreite) {
        L().Listeoffsetx = std::max<SInt32>(0, L().Papierbreite - w + kListeRand);
        Invalfenster(L().Listefenster);
    }
    if (L().Listeoffsety + h - kListeRand > L().Papierhoehe) {
        L().Listeoffsety = std::max<SInt32>(0, L().Papierhoehe - h + kListeRand);
        Invalfenster(L().Listefenster);
    }
    // Runs even if no offset changed, since a new window size alone changes the travel and with it
    // the thumbs.
    Schieberwertesetzen();
}

void Listeseitenformatgeaendert() {
    if (!L().Listefenster) return;
    Papierholen();
    Rect s{};
    Bestenbildschirmsuchen(L().Papierbreite, L().Papierhoehe, 0, s);
    MoveWindow(L().Listefenster, s.left, s.top, false);
    // The old offsets belong to the former paper, so the view starts again at its corner.
    L().Listeoffsetx = L().Listeoffsety = 0;
    // First limited by the chosen screen area, then by the same bounds as in Listegroessesetzen;
    // the minimums of 214 and 64 hold even if the area is smaller.
    SInt32 breite = std::min<SInt32>(L().Papierbreite + 16, s.right - s.left - 8);
    SInt32 hoehe = std::min<SInt32>(L().Papierhoehe + 16, s.bottom - s.top - 44);
    breite = std::max<SInt32>(214, std::min(breite, L().Papierbreite + kListeRand));
    hoehe = std::max<SInt32>(64, std::min(hoehe, L().Papierhoehe + kListeRand));
    Fenstergroessesetzen(nullptr, L().Listefenster, breite, hoehe, false);
    Listecontrolsverschieben();
    Listeoffsetsueberpruefen();
    Invalfenster(L().Listefenster);
    Listezeilenundseiten();
    // The new format may have fewer pages: page 5 becomes 3 if only 3 are left. An empty list has
    // 0 pages, and the current page is then 1.
    if (L().Aktseite > L().Seitenanzahl) L().Aktseite = std::max<SInt16>(1, L().Seitenanzahl);
}

void Listefensterloeschen() {
    if (!L().Listefenster) return;
    // The handler goes before its UPP, because an installed handler still calls through it. Both
    // fields are then cleared so that no later call releases them twice.
    if (L().Ereignishandler) RemoveEventHandler(L().Ereignishandler);
    if (L().Ereignisupp) DisposeEventHandlerUPP(L().Ereignisupp);
    L().Ereignishandler = nullptr;
    L().Ereignisupp = nullptr;
    L().Vertikalschieber = L().Horizontalschieber = nullptr;  // they go with the window
    Prvfensterloeschen(L().Listefenster);
    // The activation hook is optional; if set, it is told which window is in front now.
    if (auto f = pv::services::Shell().Fensteraktivieren) f(FrontWindow());
}

// The list as text goes on the clipboard as Mac Roman 'TEXT' and, so that
// every name survives, as Unicode 'utxt' too.
void Listeinhaltkopieren() {
    Prvzeroscrap();
    // Fetched after Prvzeroscrap, so if the text cannot be had nothing is put on the clipboard.
    Handle text = Listealshdlholen();
    if (!text) return;
    // The handle holds no terminating zero, so the length has to come from GetHandleSize. The copy
    // lets the handle be released at once, as this function owns it.
    const std::string utf8(*text, std::size_t(GetHandleSize(text)));
    DisposeHandle(text);
    const std::string roman = pv::text::Utf8ToMacRoman(utf8);
    Prvputscrap(SInt32(roman.size()), FourCC("TEXT"), roman.data());
    const std::u16string u16 = pv::text::Utf8ToUtf16(utf8);
    // The scrap length is in bytes, two for each UTF-16 unit: 10 units are 20 bytes.
    Prvputscrap(SInt32(u16.size() * 2), FourCC("utxt"), u16.data());
}

// Draws the bars and hands each its offset, paper size and view size together with the active
// state; Redrawlistefenster calls it with the state of its window.
void Listecontrolszeichnen(bool aktiv) {
    WindowRef window = L().Listefenster;
    if (!window || !IsValidWindowPtr(window)) return;
    DrawControls(window);
    const Rect p = ListePortrect();
    Schieberwertsetzen(window, L().Horizontalschieber, L().Listeoffsetx, L().Papierbreite,
                       p.right - p.left - kListeRand, aktiv);
    Schieberwertsetzen(window, L().Vertikalschieber, L().Listeoffsety, L().Papierhoehe,
                       p.bottom - p.top - kListeRand, aktiv);
}
