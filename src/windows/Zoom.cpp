#include "windows/Zoom.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "foundation/Prvgrafik.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "tools/RubberBand.h"
#include "tools/Selection.h"
#include "records/Bildrec.h"
#include "windows/ImageDrawing.h"
#include "windows/ImageScrolling.h"
#include "windows/Rulers.h"
#include "windows/Screens.h"
#include "windows/WindowFrame.h"

namespace {

constexpr SInt32 kZoomSchieber = 15;             // width of the vertical, height of the horizontal scroll bar
constexpr SInt32 kBildschirmgrenze = 4000;   // content limit of fit to screen
constexpr double kAuswahlrand = 0.9;         // the selection fills 90 % of the window
constexpr SInt32 kZiehschwelle = 3;          // a drag must go further than this both ways

// The zoom steps in percent (85, not 75, between 66.67 and 100).
constexpr Prozentarr kZoomstufen = {5,  6.25, 8.33, 12.5, 16.67, 25,  33.33, 50,   66.67, 85,
                                    100, 150, 200,  300,  400,   500, 1000,  2000, 5000};

std::atomic<SInt32> gZoomBeeps{0};

SInt32 ZoomRunden(double v) { return SInt32(std::lround(v)); }

bool ZoomMitFenster(const Bildrec* bild) { return bild && bild->Bildfenster && IsValidWindowPtr(bild->Bildfenster); }

Rect Fensterrect(const Bildrec* bild) {
    Rect r{};
    Prvgetwindowrect(bild->Bildfenster, &r);
    return r;
}

void Invalidieren(WindowRef window) {
    if (window && IsValidWindowPtr(window)) Prvinvalfenster(window);
}

// The zoom that shows the whole image in the room of window rectangle r;
// 0 when the image or the room is empty.
double Passendeszoom(const Bildrec* bild, const Rect& r) {
    if (bild->Bildbreite <= 0 || bild->Bildhoehe <= 0) return 0;
    SInt32 w = 0, h = 0;
    pv::windows::Verfuegbareflaeche(bild, r, w, h);
    const double z = std::min(double(w) / bild->Bildbreite, double(h) / bild->Bildhoehe);
    return z > 0 ? z : 0;
}

void Zoomsetzen(Bildrec* bild, double z) { bild->Zoomfaktorx = bild->Zoomfaktory = z; }

void Bildschirmpassend(Bildrec* bild) {
    Rect r{};
    Bildschirmmaxrectsuchen(bild->Bildfenster, kBildschirmgrenze, kBildschirmgrenze, r);
    const double z = Passendeszoom(bild, r);
    if (z <= 0) return;
    Zoomsetzen(bild, z);
    bild->Srcoffsetx = bild->Srcoffsety = 0;
    MoveWindow(bild->Bildfenster, r.left, r.top, false);
    const SInt32 rulers = Rulerswidth(bild);
    Bildgroessesetzen(bild, ZoomRunden(bild->Bildbreite * z) + rulers + kZoomSchieber,
                      ZoomRunden(bild->Bildhoehe * z) + bild->Werkzeugleistenhoehe + rulers + Fussleistewidth(bild) +
                          kZoomSchieber,
                      false, 0, true);
    Invalidieren(bild->Bildfenster);
    Invalidieren(bild->Referenzfenster);
}

void Fensterpassend(Bildrec* bild) {
    const double z = Passendeszoom(bild, Fensterrect(bild));
    if (z <= 0) return;
    Zoomsetzen(bild, z);
    bild->Srcoffsetx = bild->Srcoffsety = 0;
    Bilddestoffsetsetzen(bild);
    Invalidieren(bild->Bildfenster);
    Invalidieren(bild->Referenzfenster);
}

void Auswahlzoomen(Bildrec* bild) {
    if (!bild->Markierungsregion) return;
    SInt32 aw = 0, ah = 0;
    pv::windows::Verfuegbareflaeche(bild, Fensterrect(bild), aw, ah);
    const PrvLongRect& m = bild->Markierungsrect;
    const SInt64 links = std::min(m.left, m.right), oben = std::min(m.top, m.bottom);
    // A selection without width or height still has a place: it counts as
    // one pixel along that axis, and the zoom stays within the largest step.
    const SInt64 w = std::max<SInt64>(1, std::abs(SInt64(m.right) - m.left));
    const SInt64 h = std::max<SInt64>(1, std::abs(SInt64(m.bottom) - m.top));
    double z = std::min(double(aw) / double(w) * kAuswahlrand, double(ah) / double(h) * kAuswahlrand);
    z = std::min(z, kZoomstufen[kZoomstufenanzahl - 1] / 100);
    if (!(z > 0)) return;
    Zoomsetzen(bild, z);
    // The selection's centre goes to the middle of the view; the offsets
    // are then kept within the image.
    const auto Achse = [&](SInt64 anfang, SInt64 ausdehnung, bool vertikal) {
        const double sicht = pv::windows::Sichtbarebildpixelachse(bild, vertikal);
        const double mitte = double(anfang) + double(ausdehnung) / 2;
        const SInt64 groesse = vertikal ? bild->Bildhoehe : bild->Bildbreite;
        const SInt64 hoechstens = std::max<SInt64>(0, groesse - SInt64(sicht));
        return SInt32(std::clamp<SInt64>(std::llround(mitte - sicht / 2), 0, hoechstens));
    };
    bild->Srcoffsetx = Achse(links, w, false);
    bild->Srcoffsety = Achse(oben, h, true);
    Bildsrcoffsetsetzen(bild);
    Bilddestoffsetsetzen(bild);
    Invalidieren(bild->Bildfenster);
}

// The dragged rectangle in window coordinates: horizontally from `start` to
// the mouse, vertically as high as the image's proportions ask, upwards or
// downwards as the mouse lies; snapped to whole image pixels. `bildrect` gets
// the image rectangle it covers.
Rect Ziehrahmen(const Bildrec* bild, Point start, Point maus, PrvLongRect& bildrect) {
    const SInt32 dh = std::abs(SInt32(maus.h) - start.h);
    const SInt32 dv = bild->Bildbreite > 0 ? SInt32(std::int64_t(dh) * bild->Bildhoehe / bild->Bildbreite) : 0;
    const SInt32 ende = maus.v < start.v ? start.v - dv : start.v + dv;
    SInt32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Punktingrafikumrechnenxy(bild, start, x1, y1);
    Punktingrafikumrechnenxy(bild, Point{short(std::clamp<SInt32>(ende, -32768, 32767)), maus.h}, x2, y2);
    bildrect = PrvLongRect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    const Point a = pv::windows::BildpunktImFenster(bild, bildrect.left, bildrect.top);
    const Point b = pv::windows::BildpunktImFenster(bild, bildrect.right, bildrect.bottom);
    return Rect{a.v, a.h, b.v, b.h};
}

void Rahmenzeichnen(const Rect& r) {
    Pattern grau;
    GetQDGlobalsGray(&grau);
    PenPat(&grau);
    PenMode(patXor);
    FrameRect(&r);
    PenNormal();
}

}  // namespace

void Initprozentarr(Prozentarr& tabelle) { tabelle = kZoomstufen; }

bool Proportional(const Bildrec* bild) {
    return bild && ZoomRunden(bild->Zoomfaktorx * 100) == ZoomRunden(bild->Zoomfaktory * 100);
}

namespace pv::windows {

SInt32 Zoomprozent(const Bildrec* bild) { return bild ? ZoomRunden(bild->Zoomfaktorx * 100) : 0; }

bool Naechstezoomstufe(SInt32 prozent, bool zoomOut, SInt32& stufe) {
    // i runs from 1 to 19 as the menu counts the steps; T(i) is the rounded
    // percentage of step i.
    const auto T = [](SInt32 i) { return ZoomRunden(kZoomstufen[i - 1]); };
    SInt32 i = kZoomstufenanzahl;
    for (SInt32 k = 1; k < kZoomstufenanzahl; ++k)
        if (T(k) > prozent) {
            i = k;
            break;
        }
    if (zoomOut) {
        if (i > 1) {
            --i;
            if (i > 1 && T(i) == prozent) --i;
        }
        if (i == 1 && T(1) >= prozent) return false;
    } else {
        if (i == kZoomstufenanzahl && T(kZoomstufenanzahl) <= prozent) return false;
        if (T(i) <= prozent && i < kZoomstufenanzahl) ++i;
    }
    stufe = i - 1;
    return true;
}

void Verfuegbareflaeche(const Bildrec* bild, const Rect& r, SInt32& width, SInt32& height) {
    const SInt32 rulers = Rulerswidth(bild);
    width = SInt32(r.right) - r.left - rulers - kZoomSchieber;
    height = SInt32(r.bottom) - r.top - bild->Werkzeugleistenhoehe - rulers - Fussleistewidth(bild) - kZoomSchieber;
}

SInt32 ZoomBeepCount() { return gZoomBeeps.load(); }
void ResetZoomBeepCount() { gZoomBeeps.store(0); }

}  // namespace pv::windows

void Menueaktualisieren(const Bildrec* bild, MenuRef menu, SInt16& checkedItem) {
    checkedItem = 0;
    if (!bild) return;
    if (menu)
        for (SInt16 item = 1; item <= kZoomanderesunproportional; ++item) CheckMenuItem(menu, item, false);
    const bool proportional = Proportional(bild);
    const SInt32 prozent = pv::windows::Zoomprozent(bild);
    checkedItem = proportional ? kZoomanderesproportional : kZoomanderesunproportional;
    if (proportional)
        for (SInt32 k = 0; k < kZoomstufenanzahl; ++k)
            if (ZoomRunden(kZoomstufen[k]) == prozent) {
                checkedItem = SInt16(kZoomersterschritt + k);
                break;
            }
    if (!menu) return;
    CheckMenuItem(menu, checkedItem, true);
    if (bild->Markierungsregion)
        EnableMenuItem(menu, kZoomauswahl);
    else
        DisableMenuItem(menu, kZoomauswahl);
}

void Menueauswerten(Bildrec* bild, SInt16 item, Zoomprozedur applyZoom, Zoomprozedur otherProportional,
                    Zoomprozedur otherNonProportional, SInt32 x, SInt32 y) {
    if (!ZoomMitFenster(bild)) return;
    if (item == kZoomphysisch) {
        if (bild->Aufloesungx <= 0 || bild->Aufloesungy <= 0) return;
        bild->Zoomfaktorx = 72.0 / bild->Aufloesungx;
        bild->Zoomfaktory = 72.0 / bild->Aufloesungy;
        if (applyZoom) applyZoom(bild, x, y);
    } else if (item >= kZoomersterschritt && item <= kZoomletzterschritt) {
        const double stufe = kZoomstufen[item - kZoomersterschritt];
        if (bild->Zoomfaktorx == bild->Zoomfaktory && pv::windows::Zoomprozent(bild) == ZoomRunden(stufe)) return;
        Zoomsetzen(bild, stufe / 100);
        if (applyZoom) applyZoom(bild, x, y);
    } else if (item == kZoombildschirm) {
        Bildschirmpassend(bild);
    } else if (item == kZoomfenster) {
        Fensterpassend(bild);
    } else if (item == kZoomanderesproportional) {
        if (otherProportional) otherProportional(bild, x, y);
    } else if (item == kZoomanderesunproportional) {
        if (otherNonProportional) otherNonProportional(bild, x, y);
    } else if (item == kZoomrein || item == kZoomraus) {
        const Rect r = Fensterrect(bild);
        const Point mitte{short((r.bottom - r.top) / 2), short((r.right - r.left) / 2)};
        Zoomreinraus(bild, mitte, item == kZoomraus);
    } else if (item == kZoomauswahl) {
        Auswahlzoomen(bild);
    }
}

void Zoomreinraus(Bildrec* bild, Point point, bool zoomOut) {
    if (!ZoomMitFenster(bild)) return;
    SInt32 stufe = 0;
    if (!pv::windows::Naechstezoomstufe(pv::windows::Zoomprozent(bild), zoomOut, stufe)) {
        ++gZoomBeeps;  // the system beep, once
        return;
    }
    const double z = kZoomstufen[stufe] / 100;

    // While the button is held, a rectangle in the image's proportions
    // follows the mouse, framed in grey with the inverting pen. The mouse
    // point starts at the click, so a command from the menu (the button
    // already up) counts as a click there.
    WindowRef window = bild->Bildfenster;
    Prvsetportvonwindow(window);
    Point maus = point;
    PrvLongRect bildrect{};
    while (StillDown()) {
        GetMouse(&maus);
        const Rect rahmen = Ziehrahmen(bild, point, maus, bildrect);
        Rahmenzeichnen(rahmen);
        bool shift = false;
        Wartenaufmaus(maus, false, shift);
        Rahmenzeichnen(rahmen);
    }

    const bool gezogen = std::abs(SInt32(maus.h) - point.h) > kZiehschwelle &&
                         std::abs(SInt32(maus.v) - point.v) > kZiehschwelle;
    if (gezogen) {
        Ziehrahmen(bild, point, maus, bildrect);
        const SInt32 breite = bildrect.right - bildrect.left;
        if (breite > 0 && bildrect.bottom > bildrect.top) {
            SInt32 ww = 0, wh = 0;
            Prvgetwindowwidthheight(window, &ww, &wh);
            const double zr = double(ww - kZoomSchieber) / breite;
            if (zr > 0) {
                bild->Srcoffsetx = bildrect.left;
                bild->Srcoffsety = bildrect.top;
                Zoomsetzen(bild, zr);
                Bildsrcoffsetsetzen(bild);
                Bilddestoffsetsetzen(bild);
                Invalidieren(window);
                Invalidieren(bild->Referenzfenster);
                return;
            }
        }
    }
    SInt32 x = 0, y = 0;
    Punktingrafikumrechnenxy(bild, point, x, y);
    Zoomsetzen(bild, z);
    Neuegroesseauswerten(bild, x, y);
}
