#include "windows/ScrollBars.h"

#include <algorithm>
#include <cmath>

#include "bridges/PrvControls.h"
#include "foundation/Prvgrafik.h"
#include "platform/ui/Controls.h"
#include "records/Bildrec.h"
#include "windows/ImageScrolling.h"
#include "windows/Rulers.h"
#include "windows/Zoom.h"

namespace {

constexpr SInt32 kScrollBarsSchieberbreite = 15;     // the scroll bars' row and column
constexpr SInt32 kKleinsterzoom = 5;       // zoom out stops at 5 %
constexpr SInt32 kGroessterzoom = 5000;    // zoom in stops at 5000 %
constexpr SInt32 kPromille = 1000;

void Bereichsetzen(ControlRef bar, SInt32 minimum, SInt32 maximum, SInt32 wert) {
    PrvSetControl32BitMinimum(bar, minimum);
    PrvSetControl32BitMaximum(bar, maximum);
    PrvSetControl32BitValue(bar, wert);
}

// Makes a bar unusable the way the movie document's vertical bar is: range
// and value 0, deactivated, visibility untouched.
void Unbenutzbar(WindowRef window, ControlRef bar) { Controlinaktiv(window, bar, true); }

}  // namespace

// ---- Single controls

void Controlsichtbar(WindowRef, ControlRef control) {
    if (control && !IsControlVisible(control)) SetControlVisibility(control, true, true);
}

void Controlunsichtbar(WindowRef, ControlRef control) {
    if (control && IsControlVisible(control)) SetControlVisibility(control, false, true);
}

void Controlaktiv(WindowRef, ControlRef control) {
    if (control && !IsControlActive(control)) ActivateControl(control);
}

void Controlinaktiv(WindowRef, ControlRef control, bool zuruecksetzen) {
    if (!control) return;
    if (zuruecksetzen) Bereichsetzen(control, 0, 0, 0);
    if (IsControlActive(control)) DeactivateControl(control);
}

// ---- The two scroll-bar rules

void Bildschieberwertsetzen(WindowRef window, ControlRef bar, SInt32 offset, SInt32 inhalt, SInt32 sichtbar,
                            bool aktiv) {
    if (!bar) return;
    if (!aktiv) {
        Controlunsichtbar(window, bar);
        return;
    }
    Controlsichtbar(window, bar);
    // A surplus of one or two pixels gives no scrolling while the view is at
    // the start: rounding of the zoomed view must not make a bar appear.
    const bool scrollbar = sichtbar < inhalt && (sichtbar < inhalt - 2 || offset != 0);
    if (scrollbar) {
        Controlaktiv(window, bar);
        Bereichsetzen(bar, 0, inhalt - sichtbar, offset);
        PrvSetControlViewSize(bar, sichtbar);
    } else {
        Controlinaktiv(window, bar, true);
    }
}

void Schieberwertsetzen(WindowRef window, ControlRef bar, SInt32 offset, SInt32 inhalt, SInt32 sichtbar,
                        bool aktiv) {
    if (!bar) return;
    if (!aktiv) {
        Controlunsichtbar(window, bar);
        return;
    }
    Controlsichtbar(window, bar);
    if (sichtbar < inhalt) {
        Controlaktiv(window, bar);
        // The maximum goes first: a value set while the maximum is still 0
        // (from the not-scrollable state) would be clamped away.
        if (PrvGetControl32BitMaximum(bar) != kPromille) PrvSetControl32BitMaximum(bar, kPromille);
        const SInt64 wert = SInt64(offset) * kPromille / (SInt64(inhalt) - sichtbar);
        if (PrvGetControl32BitValue(bar) != wert) PrvSetControl32BitValue(bar, SInt32(wert));
        PrvSetControlViewSize(bar, SInt32(SInt64(sichtbar) * kPromille / inhalt));
    } else {
        Controlinaktiv(window, bar, true);
    }
}

namespace pv::windows {

SInt32 Sichtbarebildpixel(SInt32 fensterpixel, double zoom) {
    // A zoom of 0 or below (a record not set up yet) counts as 1 rather than
    // dividing by it.
    if (zoom == 1.0 || !(zoom > 0.0)) return fensterpixel;
    const double pixel = fensterpixel / zoom - 0.5;
    if (!std::isfinite(pixel) || std::fabs(pixel) > 2.0e9) return pixel < 0 ? 0 : 2000000000;
    return Prvroundtol(pixel);
}

void Bildcontrolszeichnen(Bildrec* bild, bool aktiv) {
    if (!bild || !bild->Bildfenster || !IsValidWindowPtr(bild->Bildfenster)) return;
    WindowRef window = bild->Bildfenster;
    Rect r{};
    GetWindowPortBounds(window, &r);
    const SInt32 breite = SInt32(r.right) - r.left;
    const SInt32 hoehe = SInt32(r.bottom) - r.top;
    const SInt32 lineale = Rulerswidth(bild);

    const SInt32 sichtbarx = Sichtbarebildpixel(breite - lineale - kScrollBarsSchieberbreite, bild->Zoomfaktorx);
    Bildschieberwertsetzen(window, bild->Horizontalschieber, bild->Srcoffsetx, bild->Bildbreite, sichtbarx, aktiv);

    if (bild->Bildfilm) {
        Unbenutzbar(window, bild->Vertikalschieber);
    } else {
        const SInt32 sichtbary =
            Sichtbarebildpixel(hoehe - lineale - bild->Werkzeugleistenhoehe - Fussleistewidth(bild) - kScrollBarsSchieberbreite,
                               bild->Zoomfaktory);
        Bildschieberwertsetzen(window, bild->Vertikalschieber, bild->Srcoffsety, bild->Bildhoehe, sichtbary, aktiv);
    }

    ControlRef const weitere[] = {bild->Linealknopf, bild->Filmknopf1, bild->Filmknopf2, bild->Filmknopf3,
                                  bild->Werkzeuggroesseregler};
    if (aktiv) {
        Controlaktiv(window, bild->Zoomrausknopf);
        Controlaktiv(window, bild->Zoomreinknopf);
        Controlaktiv(window, bild->Infoknopf);
        if (bild->Farbprofilaktiv) Controlaktiv(window, bild->Farbabgleichknopf);
        for (ControlRef c : weitere) Controlaktiv(window, c);
    } else {
        Controlinaktiv(window, bild->Zoomrausknopf, false);
        Controlinaktiv(window, bild->Zoomreinknopf, false);
        Controlinaktiv(window, bild->Infoknopf, false);
        Controlinaktiv(window, bild->Farbabgleichknopf, false);
        for (ControlRef c : weitere) Controlinaktiv(window, c, false);
    }

    // The zoom buttons follow the zoom in background windows too.
    const SInt32 prozent = Zoomprozent(bild);
    if (prozent > kKleinsterzoom) Controlaktiv(window, bild->Zoomrausknopf);
    else Controlinaktiv(window, bild->Zoomrausknopf, false);
    if (prozent < kGroessterzoom) Controlaktiv(window, bild->Zoomreinknopf);
    else Controlinaktiv(window, bild->Zoomreinknopf, false);

    DrawControls(window);
}

// ---- Browser

SInt32 Thumbscrollmaximum(const Thumbnailgitter& gitter, SInt32& ersteZeile) {
    const SInt64 k = std::max<SInt32>(gitter.proZeile, 1);
    const SInt64 n = std::max<SInt32>(gitter.eintraege, 0);
    const SInt64 ueber = std::max<SInt64>(0, n - k * gitter.sichtbareZeilen);
    SInt64 ergebnis = (ueber + k - 1) / k;

    const SInt64 g = gitter.zellenhoehe;
    const SInt64 flaeche =
        SInt64(gitter.fensterhoehe) - gitter.abzug1 - gitter.abzug2 - SInt64(kScrollBarsSchieberbreite) * gitter.streifen + 1;
    const SInt64 zeilen = (n + k - 1) / k;
    if (g > 0 && zeilen * g > flaeche) {
        // The remainder taken as 0 to g - 1 also for an area below 0.
        const SInt64 rest = ((flaeche % g) + g) % g;
        // A partly visible last row counts as one more step.
        if (rest > 1) ++ergebnis;
    }
    const SInt32 maximum = SInt32(std::min<SInt64>(ergebnis, 0x7FFFFFFF));
    if (ersteZeile > maximum) ersteZeile = maximum;
    return maximum;
}

void Thumbschiebersetzen(ControlRef bar, SInt32 maximum, SInt32 ersteZeile, SInt32 sichtbareZeilen) {
    if (!bar) return;
    if (maximum > 0) {
        HiliteControl(bar, 0);
        Bereichsetzen(bar, 0, maximum, ersteZeile);
        PrvSetControlViewSize(bar, sichtbareZeilen);
    } else {
        HiliteControl(bar, kControlInactivePart);
    }
}

namespace {
// A browser pane's scroll bar over `inhalt` units of which `sichtbar` show:
// usable with the range 0 to inhalt - sichtbar while the content is larger,
// else inactive at 0. `position` is kept within the range; a position that
// the content no longer needs goes back to 0 (also a negative one when
// `auchNegativ` is set). True when the pane must be redrawn.
bool Paneschiebersetzen(ControlRef bar, SInt32 sichtbar, SInt32 inhalt, SInt32& position, bool auchNegativ) {
    bool neuzeichnen = false;
    if (sichtbar < inhalt) {
        if (bar) HiliteControl(bar, 0);
        const SInt32 maximum = inhalt - sichtbar;
        if (position > maximum) {
            position = maximum;
            neuzeichnen = true;
        }
        if (bar) {
            Bereichsetzen(bar, 0, maximum, position);
            PrvSetControlViewSize(bar, sichtbar);
        }
    } else {
        if (bar) {
            PrvSetControl32BitValue(bar, 0);
            PrvSetControl32BitMaximum(bar, 0);
            HiliteControl(bar, kControlInactivePart);
        }
        if (position > 0 || (auchNegativ && position != 0)) {
            position = 0;
            neuzeichnen = true;
        }
    }
    return neuzeichnen;
}
}  // namespace

bool Zeilenschiebersetzen(ControlRef bar, SInt32 sichtbar, SInt32 zeilen, SInt32& ersteZeile) {
    return Paneschiebersetzen(bar, sichtbar, zeilen, ersteZeile, false);
}

bool Breitenschiebersetzen(ControlRef bar, SInt32 sichtbar, SInt32 breiteste, SInt32& offset) {
    return Paneschiebersetzen(bar, sichtbar, breiteste, offset, true);
}

}  // namespace pv::windows

void Bildcontrolszeichnen(Bildrec* bild, bool aktiv) { pv::windows::Bildcontrolszeichnen(bild, aktiv); }
