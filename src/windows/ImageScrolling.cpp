/*
 * Computes where an image lies in its window and moves it when the user scrolls. The source offset
 * is the first image pixel shown, the destination offset the margin in the window, and the zoom
 * links the two. Clicks and value changes of the scroll bars become calls of step procedures with
 * a distance. Scrolling an image clamps the offset, moves the frame in the reference window, then
 * shifts the pixels already on screen and invalidates the remainder. The offsets must be changed
 * before the content is shifted, because the redraw reads them. The acceleration of the arrows is
 * kept in two globals between rounds.
 */
#include "windows/ImageScrolling.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>

#include "bridges/PrvControls.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/Prvgrafik.h"
#include "foundation/WindowLookup.h"
#include "platform/ui/Events.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "windows/BottomBar.h"
#include "windows/ImageDrawing.h"
#include "windows/Rulers.h"
#include "tools/Selection.h"
#include "windows/ScrollBars.h"
#include "windows/SelectionMarquee.h"

// Step factor of the arrows, kept from one round to the next; Schieberauswerten raises a value of
// zero or less to 1.
SInt32 Gvscrollaccelerator = 1;
// Tick of the last growth of the factor. The difference of two unsigned ticks stays right when the
// tick counter wraps.
UInt32 Gvscrolltrackstartticks = 0;

namespace {

constexpr SInt32 kImageScrollingScrollbalken = 15;  // width of the vertical, height of the horizontal scroll bar
constexpr SInt32 kFussleiste = 32;

const Parameterrec* ImageScrollingPrefs() { return G_origingParameterPtr; }

// Without a window the rectangle stays empty, and Sichtbarebildpixelachse then clamps its negative
// extent to 0.
Rect PortRect(const Bildrec* bild) {
    Rect r{};
    if (bild && bild->Bildfenster) Prvgetwindowrect(bild->Bildfenster, &r);
    return r;
}

// True for zooms such as 1 or 3, false for 0.5 or 1.5. Shifting pixels on screen is allowed just
// for whole zooms.
bool Ganzzahlig(double z) { return z == std::floor(z); }

// Waits until `ticks` ticks have passed since `start`.
void WartenBis(UInt32 start, UInt32 ticks) {
    while (TickCount() - start < ticks) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

}  // namespace

namespace pv::windows {

// The step of one round of arrow tracking at tick `jetzt`: the factor grows
// to 2 after half a second, then doubles every 40 ticks up to 32.
SInt32 Scrollbeschleunigungsschritt(UInt32 jetzt, bool beschleunigen) {
    // With the start at tick 100 and a call on each tick, the factor becomes 2 at tick 131, 4 at
    // 172, 8 at 213, 16 at 254 and 32 at 295.
    if (Gvscrollaccelerator <= 1) {
        if (jetzt - Gvscrolltrackstartticks > 30) {
            Gvscrollaccelerator = 2;
            Gvscrolltrackstartticks = jetzt;
        }
    } else if (jetzt - Gvscrolltrackstartticks > 40) {
        if (Gvscrollaccelerator <= 31) Gvscrollaccelerator *= 2;
        Gvscrolltrackstartticks = jetzt;
    }
    // The factor also grows while acceleration is off; the caller then simply gets 1.
    return beschleunigen ? std::min<SInt32>(Gvscrollaccelerator, 32) : 1;
}

// Whole image pixels that fit the view along one axis. Height 500 without the footer, no ruler, a
// panel of 50 and the 15 of the scroll bar leave 435; at zoom 2 that is 217. Rounding down lets
// the largest scroll offset still reach the last image row.
SInt32 Sichtbarebildpixelachse(const Bildrec* bild, bool vertikal) {
    SInt32 w = 0, h = 0;
    Getbildrectohnefusszeilexy(bild, &w, &h);
    const SInt32 rw = Rulerswidth(bild);
    const double zoom = vertikal ? bild->Zoomfaktory : bild->Zoomfaktorx;
    const SInt32 fenster = vertikal ? h - rw - bild->Werkzeugleistenhoehe - kImageScrollingScrollbalken : w - rw - kImageScrollingScrollbalken;
    // Also catches a zoom that is not a number; the extent is then returned in window pixels,
    // without a division.
    if (!(zoom > 0)) return std::max<SInt32>(0, fenster);
    return std::max<SInt32>(0, SInt32(std::floor(fenster / zoom)));
}

// Scrolls by delta image pixels, not window pixels. False means that nothing moved, either because
// the window or zoom is unusable or because the offset is already at its limit.
bool Bildscrollen(Bildrec* bild, SInt32 delta, bool vertikal, bool sofort) {
    if (!bild || !bild->Bildfenster || !IsValidWindowPtr(bild->Bildfenster)) return false;
    const double zoom = vertikal ? bild->Zoomfaktory : bild->Zoomfaktorx;
    if (!(zoom > 0)) return false;
    const SInt32 groesse = vertikal ? bild->Bildhoehe : bild->Bildbreite;
    SInt32& offset = vertikal ? bild->Srcoffsety : bild->Srcoffsetx;
    const SInt32 maximum = std::max<SInt32>(0, groesse - Sichtbarebildpixelachse(bild, vertikal));
    // Added in 64 bits, so a very large delta can't overflow before it is clamped.
    const SInt64 ziel = SInt64(offset) + delta;
    const SInt32 neu = SInt32(std::clamp<SInt64>(ziel, 0, maximum));
    if (neu == offset) return false;
    const SInt32 alt = offset;
    // The frame is drawn in XOR mode: this call removes it at the old offset, the one after the
    // assignment draws it at the new offset. Changing the offset outside this pair would leave a
    // stale frame behind.
    Referenzrahmen(bild);
    offset = neu;
    Referenzrahmen(bild);
    // The content moves by the change of the drawn position, so that rounding
    // at fractional zooms does not add up while scrolling.
    const SInt32 d = Prvroundtol(neu * zoom) - Prvroundtol(alt * zoom);
    // At zoom 1.3 the offsets 0, 1, 2, 3 lie at 0, 1, 3, 4, so the steps are 1, 2 and 1 pixels;
    // rounding 1.3 for each step would give 3 in all instead of 4.
    Bildfensterinhaltverschieben(bild, vertikal ? 0 : d, vertikal ? d : 0, sofort);
    return true;
}

}  // namespace pv::windows

// This is a height in spite of its name: it is taken off the bottom of the port.
SInt32 Fussleistewidth(const Bildrec* bild) { return bild && bild->Fussleistevorhanden ? kFussleiste : 0; }

void Getbildrectohnefusszeile(const Bildrec* bild, Rect* rect) {
    *rect = PortRect(bild);
    rect->bottom = short(rect->bottom - Fussleistewidth(bild));
}

void Getbildrectohnefusszeilexy(const Bildrec* bild, SInt32* width, SInt32* height) {
    Rect r;
    Getbildrectohnefusszeile(bild, &r);
    *width = r.right - r.left;
    *height = r.bottom - r.top;
}

// The area left for image pixels. A port of 600 by 500 with no footer, a ruler of 20 and a panel
// of 50 gives left 20, top 70, right 585, bottom 485.
void Bildfenstercontentrectsetzen(const Bildrec* bild, Rect* rect) {
    Getbildrectohnefusszeile(bild, rect);
    const SInt32 rw = Rulerswidth(bild);
    rect->right = short(rect->right - kImageScrollingScrollbalken);
    rect->bottom = short(rect->bottom - kImageScrollingScrollbalken);
    rect->top = short(rect->top + bild->Werkzeugleistenhoehe + rw);
    rect->left = short(rect->left + rw);
}

// Maps image coordinates to the window: with source offset 10, zoom 2 and destination offset 20,
// column 15 lands at 30. Each edge is rounded by itself, so rectangles that share an edge in the
// image share it in the window too.
void Zielrechteckbestimmen(const Bildrec* bild, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom, Rect* rect) {
    // The destination offset does not contain the panel height, so it is added here, for the
    // vertical axis alone.
    const SInt32 dy = bild->Destoffsety + bild->Werkzeugleistenhoehe;
    rect->left = short(Prvroundtol((left - bild->Srcoffsetx) * bild->Zoomfaktorx) + bild->Destoffsetx);
    rect->right = short(Prvroundtol((right - bild->Srcoffsetx) * bild->Zoomfaktorx) + bild->Destoffsetx);
    rect->top = short(Prvroundtol((top - bild->Srcoffsety) * bild->Zoomfaktory) + dy);
    rect->bottom = short(Prvroundtol((bottom - bild->Srcoffsety) * bild->Zoomfaktory) + dy);
}

// Puts the image behind the rulers and centres it on an axis where it is smaller than the view.
// With 585 pixels left of the scroll bar, a ruler of 20 and an image 400 wide when zoomed, the
// margin is 20 + (565 - 400) / 2 = 102.
void Bilddestoffsetsetzen(Bildrec* bild) {
    SInt32 w = 0, h = 0;
    Getbildrectohnefusszeilexy(bild, &w, &h);
    w -= kImageScrollingScrollbalken;
    h -= kImageScrollingScrollbalken;
    const SInt32 rw = Rulerswidth(bild);
    bild->Destoffsetx = rw;
    bild->Destoffsety = rw;
    if (double(w - rw) > bild->Bildbreite * bild->Zoomfaktorx)
        bild->Destoffsetx += (w - rw - Prvroundtol(bild->Bildbreite * bild->Zoomfaktorx)) / 2;
    if (double(h - bild->Werkzeugleistenhoehe - rw) > bild->Bildhoehe * bild->Zoomfaktory)
        bild->Destoffsety +=
            (h - rw - bild->Werkzeugleistenhoehe - Prvroundtol(bild->Bildhoehe * bild->Zoomfaktory)) / 2;
}

// Pulls the offsets back when the view would reach past the image: 1000 columns, 300 of them in
// view and an offset of 800 give 700. Negative offsets are left as they are.
void Bildsrcoffsetsetzen(Bildrec* bild) {
    if (bild->Zoomfaktorx <= 0 || bild->Zoomfaktory <= 0) return;
    const Rect port = PortRect(bild);
    const SInt32 rw = Rulerswidth(bild);
    const SInt32 spalten = Prvroundtol((port.right - port.left - rw - kImageScrollingScrollbalken) / bild->Zoomfaktorx);
    const SInt32 zeilen = Prvroundtol((port.bottom - port.top - rw - kImageScrollingScrollbalken) / bild->Zoomfaktory);
    if (bild->Srcoffsetx + spalten > bild->Bildbreite) bild->Srcoffsetx = std::max<SInt32>(0, bild->Bildbreite - spalten);
    if (bild->Srcoffsety + zeilen > bild->Bildhoehe) bild->Srcoffsety = std::max<SInt32>(0, bild->Bildhoehe - zeilen);
}

namespace {
// Clamps one scroll offset to the visible extent `sicht` (window pixels).
void Achsepruefen(SInt32& offset, SInt32 sicht, SInt32 groesse, double zoom, bool invalidieren, WindowRef window) {
    const double bildweite = groesse * zoom;
    // An image smaller than the view has nothing to scroll; its place comes from the centring in
    // Bilddestoffsetsetzen.
    if (offset < 0 || sicht > bildweite) {
        offset = 0;
    } else if (offset * zoom + sicht > bildweite && zoom > 0) {
        // Size 1000 at zoom 2 is 2000 pixels wide; with 600 in view and offset 800 the view would
        // end at 2200, so the offset becomes (2000 - 600) / 2 = 700.
        offset = Prvroundtol((bildweite - sicht) / zoom);
        if (invalidieren) Invalfenster(window);
    }
}
}  // namespace

// Brings the margins and both scroll offsets in line with the present window size and zoom.
void Bildoffsetsueberpruefen(Bildrec* bild, bool invalidieren) {
    Bilddestoffsetsetzen(bild);
    SInt32 w = 0, h = 0;
    Getbildrectohnefusszeilexy(bild, &w, &h);
    // The rulers cover the view as well: without taking them off, the last
    // ruler-width columns and rows of the image could never be scrolled into
    // view.
    const SInt32 rw = Rulerswidth(bild);
    w -= kImageScrollingScrollbalken + rw;
    h -= bild->Werkzeugleistenhoehe + kImageScrollingScrollbalken + rw;
    Achsepruefen(bild->Srcoffsetx, w, bild->Bildbreite, bild->Zoomfaktorx, invalidieren, bild->Bildfenster);
    Achsepruefen(bild->Srcoffsety, h, bild->Bildhoehe, bild->Zoomfaktory, invalidieren, bild->Bildfenster);
}

// Moves the content by window pixels; a positive dx or dy moves it left or up. The source offsets
// must already hold their new values, since the areas invalidated here are drawn from them.
void Bildfensterinhaltverschieben(Bildrec* bild, SInt32 dx, SInt32 dy, bool sofort) {
    WindowRef window = bild ? bild->Bildfenster : nullptr;
    if (!window || !IsValidWindowPtr(window)) return;
    Prvsetportvonwindow(window);
    PenNormal();
    ForeColor(blackColor);
    BackColor(whiteColor);
    Rect r;
    Bildfenstercontentrectsetzen(bild, &r);

    const Parameterrec* p = ImageScrollingPrefs();
    // The pixels on screen are reused just for whole zooms and when the textured window, the grid
    // and display quality 2 are all off; otherwise the whole content is redrawn. Missing
    // preferences count as off.
    const bool schnell = (!p || (!p->Texturiertefenster && !p->Displayshowgrid && p->Displayquality != 2)) &&
                         Ganzzahlig(bild->Zoomfaktorx) && Ganzzahlig(bild->Zoomfaktory);
    Rect verschoben = r;
    OffsetRect(&verschoben, short(-dx), short(-dy));
    Rect m{};
    // m is where pixels already on screen end up. With columns 0 to 500 and dx = 30 it is 0 to
    // 470, copied from 30 to 500. A shift as large as the view leaves no overlap, and everything
    // is redrawn.
    if (schnell && SectRect(&r, &verschoben, &m)) {
        RgnHandle sichtbar = nullptr;
        Prvgetwindowvisrgn(window, &sichtbar);
        RgnHandle maske = NewRgn();
        RgnHandle rest = NewRgn();
        if (sichtbar && maske && rest) {
            Rect quelle = m;
            OffsetRect(&quelle, short(dx), short(dy));
            RectRgn(maske, &quelle);
            // The mask is cut to the visible region twice, at the source and again after moving to
            // the target. Without the first cut, pixels of a window lying in front would be copied
            // into the image.
            SectRgn(maske, sichtbar, maske);
            OffsetRgn(maske, short(-dx), short(-dy));
            SectRgn(maske, sichtbar, maske);
            CGrafPtr port = Prvgetwindowport(window);
            Prvcopybitsgrafptrtografptr(port, port, quelle, m, srcCopy, maske);
            RectRgn(rest, &r);
            // Whatever the copy did not fill, be it the newly exposed strip or places that were
            // covered, is left for the update to draw.
            DiffRgn(rest, maske, rest);
            Prvinvalwindowrgn(window, rest);
        } else {
            Prvinvalwindowrect(window, r);
        }
        // The visible region was handed over for this call and is freed here with the other two,
        // even when one of them could not be made.
        if (sichtbar) DisposeRgn(sichtbar);
        if (maske) DisposeRgn(maske);
        if (rest) DisposeRgn(rest);
    } else {
        Prvinvalwindowrect(window, r);
    }
    Rect balken{};
    if (dx != 0 && bild->Horizontalschieber) {
        Prvgetcontrolrect(bild->Horizontalschieber, &balken);
        Prvinvalwindowrect(window, balken);
    }
    if (dy != 0 && bild->Vertikalschieber) {
        Prvgetcontrolrect(bild->Vertikalschieber, &balken);
        Prvinvalwindowrect(window, balken);
    }
    // The rulers' numbers follow the scroll offsets: their strips are drawn
    // again too (drawing in the update below is clipped to what is invalid).
    if (const SInt32 rw = Rulerswidth(bild); rw > 0) {
        Rect port{};
        Getbildrectohnefusszeile(bild, &port);
        const SInt16 oben = SInt16(port.top + bild->Werkzeugleistenhoehe);
        // The upper strip runs across the whole width below the panel, the left one down to the
        // footer; only the ruler of the moved axis changes.
        if (dx != 0) Prvinvalwindowrect(window, Rect{oben, port.left, SInt16(oben + rw), port.right});
        if (dy != 0) Prvinvalwindowrect(window, Rect{oben, port.left, port.bottom, SInt16(port.left + rw)});
    }
    if (sofort) {
        // BeginUpdate limits drawing to the invalid areas, so the copied pixels stay. Rulers and
        // controls come after the content and therefore lie on top. Without sofort the areas wait
        // for the next update.
        BeginUpdate(window);
        Fensterinhaltzeichnen(bild, false);
        Displayrulers(bild);
        Bildcontrolszeichnen(bild, Prvwindowhilited(window));
        EndUpdate(window);
        PrvFlushWindow(window);
    }
}

// The simple counterpart for windows scrolled without an image record: no panel, footer or rulers
// are taken into account, and the exposed part is invalidated but not drawn here.
void Fensterinhaltverschieben(WindowRef window, SInt32 dx, SInt32 dy, ControlRef hbar, ControlRef vbar) {
    if (!window || !IsValidWindowPtr(window)) return;
    Prvsetportvonwindow(window);
    Rect port;
    Prvgetwindowrect(window, &port);
    Rect r = port;
    r.right = short(r.right - kImageScrollingScrollbalken);
    r.bottom = short(r.bottom - kImageScrollingScrollbalken);
    RgnHandle frei = NewRgn();
    if (!frei) {
        Prvinvalwindowrect(window, r);
        return;
    }
    // ScrollRect moves the pixels and returns the vacated area in frei, which is all that needs
    // drawing again.
    ScrollRect(&r, short(-dx), short(-dy), frei);
    Prvinvalwindowrgn(window, frei);
    DisposeRgn(frei);
    Rect balken{};
    if (dx != 0 && hbar) {
        Prvgetcontrolrect(hbar, &balken);
        Prvinvalwindowrect(window, balken);
    }
    if (dy != 0 && vbar) {
        Prvgetcontrolrect(vbar, &balken);
        Prvinvalwindowrect(window, balken);
    }
}

// Turns a scroll bar part into calls of up or down with a positive distance. The limits are tested
// once, before the first round, so the step procedures have to stop at the ends themselves while
// the button is held.
void Schieberauswerten(WindowRef window, ControlRef control, ControlPartCode part, SInt32 seitenschritt,
                       SInt32 maximum, SInt32& wert, Scrollprozedur up, Scrollprozedur down, bool hilite,
                       bool beschleunigen) {
    if (Gvscrollaccelerator <= 0) Gvscrollaccelerator = 1;
    // Tracking goes on while the mouse stays over the same part of the same
    // control with the button down.
    auto weiter = [&]() {
        // Without hilite there is exactly one round, whatever the mouse does.
        if (!hilite || !StillDown()) return false;
        Point pt;
        GetMouse(&pt);
        return TestControl(control, pt) == part;
    };
    switch (part) {
        case kControlUpButtonPart:
        case kControlDownButtonPart: {
            const bool aufwaerts = part == kControlUpButtonPart;
            if (aufwaerts ? wert <= 0 : wert >= maximum) return;
            if (hilite) HiliteControl(control, part);
            // The test comes after the step, so even a very short click scrolls once.
            do {
                const SInt32 betrag = pv::windows::Scrollbeschleunigungsschritt(TickCount(), beschleunigen);
                Scrollprozedur proc = aufwaerts ? up : down;
                if (proc) proc(betrag, true, window);
            } while (weiter());
            if (hilite) HiliteControl(control, kControlNoPart);
            return;
        }
        case kControlPageUpPart:
        case kControlPageDownPart: {
            const bool aufwaerts = part == kControlPageUpPart;
            if (aufwaerts ? wert <= 0 : wert >= maximum) return;
            do {
                const UInt32 start = TickCount();
                Scrollprozedur proc = aufwaerts ? up : down;
                if (proc) proc(seitenschritt, true, window);
                // A page lasts at least 30 ticks, half a second, so that a normal click does not
                // turn several pages.
                WartenBis(start, 30);
            } while (weiter());
            return;
        }
        case kControlIndicatorPart: {
            // The thumb has already moved the control, so the distance is the difference from
            // wert: 120 with a control value of 80 calls up with 40.
            const SInt32 v = GetControl32BitValue(control);
            if (v == wert) return;
            if (wert > v) {
                if (up) up(wert - v, true, window);
            } else if (down) {
                down(v - wert, true, window);
            }
            return;
        }
        default:
            return;
    }
}

// Follows the thumb while it is dragged. The control's reference holds the value handled last, put
// there by Controlsuchen before tracking starts: reference 100 and value 140 scroll by 40.
void Windowscrollaction(ControlRef control, ControlPartCode) {
    if (!control) return;
    WindowRef window = Prvgetcontrolowner(control);
    Bildrec* bild = nullptr;
    if (!Bildfenstersuchen(bild, window) || !bild) return;
    const SInt32 alt = SInt32(reinterpret_cast<intptr_t>(GetControlReference(control)));
    const SInt32 neu = GetControl32BitValue(control);
    if (neu == alt) return;
    if (control == bild->Vertikalschieber) {
        if (neu > alt) Hinunter(neu - alt, true, window);
        else Hinauf(alt - neu, true, window);
    } else if (control == bild->Horizontalschieber) {
        if (neu > alt) Rechts(neu - alt, true, window);
        else Links(alt - neu, true, window);
    }
    // Has to be stored after each step, or the next call would scroll the same distance again.
    SetControlReference(control, reinterpret_cast<SRefCon>(intptr_t(neu)));
}

// Finds the control under the mouse and tracks it. A result of 0 can still come with control and
// part filled in: arrows, page areas and part 10 are left to the caller.
ControlPartCode Controlsuchen(WindowRef window, Point pt, ControlRef* control, ControlPartCode* part,
                              SInt32* inhaltsbreite, SInt32* inhaltshoehe, ControlRef hbar, ControlRef vbar,
                              ControlActionUPP actionProc, Bildrec* bild) {
    Rect r{};
    if (bild) Getbildrectohnefusszeile(bild, &r);
    else Prvgetwindowrect(window, &r);
    *inhaltsbreite = r.right - r.left - kImageScrollingScrollbalken;
    *inhaltshoehe = r.bottom - r.top - kImageScrollingScrollbalken - (bild ? bild->Werkzeugleistenhoehe : 0);
    *control = nullptr;
    *part = FindControl(pt, window, control);
    if (!*control) return 0;
    switch (*part) {
        case kControlUpButtonPart:
        case kControlDownButtonPart:
        case kControlPageUpPart:
        case kControlPageDownPart:
        case 10:
            return 0;
        default:
            break;
    }
    if ((*control == hbar || *control == vbar) && actionProc) {
        // Start value for Windowscrollaction, which scrolls by the difference from it.
        SetControlReference(*control, reinterpret_cast<SRefCon>(intptr_t(GetControl32BitValue(*control))));
        return HandleControlClick(*control, pt, 0, actionProc);
    }
    // A control with a non-zero highlight state, such as an inactive one, is not tracked.
    if (Prvgetcontrolhilite(*control) == 0) return TrackControl(*control, pt, nullptr);
    return 0;
}

// Fits the image into the reference window with its proportions kept, never enlarged, and centres
// it: 400 by 200 in a window of 100 by 100 becomes 100 by 50 with top 25.
void Referenzdestrectberechnen(const Bildrec* bild, Rect* rect) {
    SInt32 w = 0, h = 0;
    Prvgetwindowwidthheight(bild->Referenzfenster, &w, &h);
    double breite = bild->Bildbreite, hoehe = bild->Bildhoehe;
    if (breite > w && breite > 0) {
        hoehe = hoehe * w / breite;
        breite = w;
    }
    // Tests the height after it may have been reduced for the width, so both limits hold in the
    // end.
    if (hoehe > h && hoehe > 0) {
        breite = breite * h / hoehe;
        hoehe = h;
    }
    SetRect(rect, 0, 0, short(Prvroundtol(breite)), short(Prvroundtol(hoehe)));
    OffsetRect(rect, short((w - Prvroundtol(breite)) / 2), short((h - Prvroundtol(hoehe)) / 2));
}

// The part of the image in view, on the scale of the reference window. An image 1000 wide drawn
// 100 wide, with offset 300 and 400 window pixels in view at zoom 2, gives a frame from 30 to 50.
// Unusable sizes or zooms give an empty rectangle.
void Referenzsichtbarrect(const Bildrec* bild, const Rect& bildrect, Rect* rahmen) {
    *rahmen = Rect{};
    if (bild->Bildbreite <= 0 || bild->Bildhoehe <= 0 || bild->Zoomfaktorx <= 0 || bild->Zoomfaktory <= 0) return;
    SInt32 w = 0, h = 0;
    Getbildrectohnefusszeilexy(bild, &w, &h);
    const SInt32 rw = Rulerswidth(bild);
    // An image smaller than the view limits the extent, so the frame does not reach past the
    // picture.
    const SInt32 vw = std::min(w - rw - kImageScrollingScrollbalken, Prvroundtol(bild->Bildbreite * bild->Zoomfaktorx));
    const SInt32 vh =
        std::min(h - bild->Werkzeugleistenhoehe - rw - kImageScrollingScrollbalken, Prvroundtol(bild->Bildhoehe * bild->Zoomfaktory));
    const double sx = double(bildrect.right - bildrect.left) / bild->Bildbreite;
    const double sy = double(bildrect.bottom - bildrect.top) / bild->Bildhoehe;
    rahmen->left = short(Prvroundtol(sx * bild->Srcoffsetx));
    rahmen->top = short(Prvroundtol(sy * bild->Srcoffsety));
    rahmen->right = short(Prvroundtol(sx * (bild->Srcoffsetx + vw / bild->Zoomfaktorx)));
    rahmen->bottom = short(Prvroundtol(sy * (bild->Srcoffsety + vh / bild->Zoomfaktory)));
    OffsetRect(rahmen, bildrect.left, bildrect.top);
}

// Drawing twice with the same offsets and zoom removes the frame again, so calls have to come in
// pairs around a change, as in Bildscrollen.
void Referenzrahmen(Bildrec* bild) {
    if (!bild || !bild->Referenzfenster || !IsValidWindowPtr(bild->Referenzfenster)) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    Prvsetportvonwindow(bild->Referenzfenster);
    Rect bildrect, rahmen;
    Referenzdestrectberechnen(bild, &bildrect);
    Referenzsichtbarrect(bild, bildrect, &rahmen);
    PenNormal();
    PenSize(2, 2);
    PenMode(patXor);
    FrameRect(&rahmen);
    PenNormal();
    // The caller may be in the middle of drawing in another window, so its port is put back.
    SetPort(saved);
}
