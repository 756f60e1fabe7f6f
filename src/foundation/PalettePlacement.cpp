#include "foundation/PalettePlacement.h"

#include "foundation/DialogLifecycle.h"
#include "foundation/Geometry.h"
#include "foundation/WindowLookup.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "foundation/UpperServices.h"

namespace {

bool Offen(WindowRef window) { return window && IsValidWindowPtr(window); }

// A corner of the window's port rectangle in global coordinates, worked out
// with the window's port current (the previous port is restored).
enum class Ecke { obenlinks, obenrechts, untenlinks };

Point Globaleecke(WindowRef window, Ecke ecke) {
    Rect r{};
    GetWindowPortBounds(window, &r);
    Point p{};
    p.v = ecke == Ecke::untenlinks ? r.bottom : r.top;
    p.h = ecke == Ecke::obenrechts ? r.right : r.left;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(window);
    LocalToGlobal(&p);
    SetPort(alt);
    return p;
}

SInt32 Porthoehe(WindowRef window) {
    Rect r{};
    GetWindowPortBounds(window, &r);
    return r.bottom - r.top;
}

SInt32 Portbreite(WindowRef window) {
    Rect r{};
    GetWindowPortBounds(window, &r);
    return r.right - r.left;
}

Point Punkt(SInt32 h, SInt32 v) {
    Point p{};
    p.h = short(h);
    p.v = short(v);
    return p;
}

// The platform's desktop: all screens below the menu bar.
bool Aufdemdesktop(SInt32 h, SInt32 v) {
    RgnHandle desk = GetGrayRgn();
    return desk && PtInRgn(Punkt(h, v), desk);
}

// Moves the palette's content to (h, v), then onto the desktop.
void Bewegen(WindowRef window, SInt32 h, SInt32 v) {
    MoveWindow(window, short(h), short(v), false);
    Paletteaufdemschirmhalten(window);
}

// The scheme the navigator and the detail palette share: to the right of the
// tool box (or of the image window's top-left corner without one), or left of
// it when that spot is off the desktop. The constants suit a palette `b`
// pixels wide; one made wider (`breite`, the detail palette's set size) needs
// that much more room on the right and lies that much further left, clear of
// the tool box.
Point Nebenwerkzeugkiste(Bildrec* bild, SInt32 a, SInt32 b, SInt32 d, SInt32 breite) {
    const SInt32 mehr = breite > b ? breite - b : 0;
    const SInt32 t = Windowaddwert();
    Point p{}, links{};
    if (Offen(bild->Werkzeugfenster)) {
        p = Globaleecke(bild->Werkzeugfenster, Ecke::obenrechts);
        links = Globaleecke(bild->Werkzeugfenster, Ecke::obenlinks);
        p.v = short(p.v + (4 - t) / 2);
        links.v = short(links.v + (4 - t) / 2);
    } else if (Offen(bild->Bildfenster)) {
        p = links = Globaleecke(bild->Bildfenster, Ecke::obenlinks);
    }
    const SInt32 ph = p.h + a;
    if (Aufdemdesktop(ph + mehr, p.v)) return Punkt(ph - t - b + 4, p.v);
    return Punkt(links.h - d + 4 - mehr, links.v);
}

}  // namespace

void Paletteaufdemschirmhalten(WindowRef palette) {
    if (!Offen(palette)) return;
    RgnHandle desk = GetGrayRgn();
    if (!desk || EmptyRgn(desk)) return;
    Rect schirm{}, rahmen{}, inhalt{};
    GetRegionBounds(desk, &schirm);
    if (GetWindowBounds(palette, kWindowStructureRgn, &rahmen) != noErr ||
        GetWindowBounds(palette, kWindowContentRgn, &inhalt) != noErr)
        return;
    SInt32 dh = 0, dv = 0;
    // A palette larger than the desktop only keeps its left edge and title bar on it.
    if (rahmen.right > schirm.right && rahmen.right - rahmen.left <= schirm.right - schirm.left)
        dh = schirm.right - rahmen.right;
    if (rahmen.left + dh < schirm.left) dh = schirm.left - rahmen.left;
    if (rahmen.bottom > schirm.bottom && rahmen.bottom - rahmen.top <= schirm.bottom - schirm.top)
        dv = schirm.bottom - rahmen.bottom;
    if (rahmen.top + dv < schirm.top) dv = schirm.top - rahmen.top;
    if (dh == 0 && dv == 0) return;
    MoveWindow(palette, short(inhalt.left + dh), short(inhalt.top + dv), false);
}

void Werkzeugkisteoptimalpositionieren(Bildrec* bild) {
    if (!bild || !Offen(bild->Werkzeugfenster) || !Offen(bild->Bildfenster)) return;
    const SInt32 t = Windowaddwert();
    const Point p = Globaleecke(bild->Bildfenster, Ecke::obenrechts);
    const SInt32 qh = p.h + 45, qv = p.v - 6;
    bool frei = false;
    auto grau = pv::services::Windows().Getgrayregionsincludingui;
    if (RgnHandle verfuegbar = grau ? grau() : nullptr) {
        frei = PtInRgn(Punkt(qh, qv), verfuegbar);
        DisposeRgn(verfuegbar);
    }
    if (frei)
        Bewegen(bild->Werkzeugfenster, qh - t - 37, qv - (4 - t) / 2);
    else  // at the screen's right edge: inside the window's top-right corner
        Bewegen(bild->Werkzeugfenster, qh - 103, qv + 20);
}

void Bildinfooptimalpositionieren(Bildrec* bild) {
    if (!bild || !Offen(bild->Bildinfofenster) || !Offen(bild->Bildfenster)) return;
    const SInt32 hoehe = Porthoehe(bild->Bildinfofenster);
    const Point b = Globaleecke(bild->Bildfenster, Ecke::untenlinks);
    SInt32 h = b.h;
    SInt32 v = b.v + hoehe + 16;
    if (Aufdemdesktop(h, v)) {
        v = b.v + 20;  // below the window
    } else {           // above the window's bottom edge, inside it
        v = b.v - hoehe - 18;
        h = b.h + 2;
    }
    if (!Aufdemdesktop(h, v)) {
        Rect schirm{};
        Screenbitsholen(schirm);
        v = schirm.bottom - hoehe;
    }
    if (!Aufdemdesktop(h, v - 18)) {  // the title bar would be off the screen
        Rect schirm{};
        Screenbitsholen(schirm);
        v = schirm.top + 18;
    }
    Bewegen(bild->Bildinfofenster, h, v);
}

void Referenzoptimaleposition(Bildrec* bild, Point& pos) {
    pos = Point{};
    if (!bild) return;
    const SInt32 breite = Offen(bild->Referenzfenster) ? Portbreite(bild->Referenzfenster) : 0;
    pos = Nebenwerkzeugkiste(bild, 150, 146, 157, breite);
}

void Detailoptimaleposition(Bildrec* bild, Point& pos) {
    pos = Point{};
    if (!bild) return;
    SInt32 breite = Offen(bild->Detailfenster) ? Portbreite(bild->Detailfenster) : 0;
    if (!breite && G_origingParameterPtr) breite = G_origingParameterPtr->Displaydetailwidth;
    pos = Nebenwerkzeugkiste(bild, 110, 106, 117, breite);
    pos.v = short(pos.v + (4 - Windowaddwert()) / 2 + 166);  // below the navigator
}

void Filmoptimaleposition(Bildrec*, Point& pos) {
    Rect schirm{};
    Mainscreenbitsholen(schirm);
    pos = Punkt(schirm.left + 4, schirm.bottom - 150 - Windowaddwert());
}

void Zusatzfensterpositionieren(WindowRef window) {
    if (!window) return;
    Bildrec* bild = nullptr;
    if (!Bildfenstersuchen(bild, window) || !bild || bild->Bildfenster != window) return;
    Koordinatenpositionieren(bild);
    const Parameterrec* prefs = G_origingParameterPtr;
    if (!prefs || prefs->Windowautoposition != 1 || prefs->Displayfixedtoolwindows != 0) return;
    Werkzeugkisteoptimalpositionieren(bild);
    Bildinfooptimalpositionieren(bild);
    Point p{};
    if (Offen(bild->Referenzfenster)) {
        Referenzoptimaleposition(bild, p);
        Bewegen(bild->Referenzfenster, p.h, p.v);
    }
    if (Offen(bild->Detailfenster)) {
        Detailoptimaleposition(bild, p);
        Bewegen(bild->Detailfenster, p.h, p.v);
    }
    if (Offen(bild->Filmfenster)) {
        Filmoptimaleposition(bild, p);
        Bewegen(bild->Filmfenster, p.h, p.v);
    }
}
