/*
 * Draws rulers and grids with QuickDraw in window coordinates. Displayrulers turns unit,
 * resolution and zoom into a tick distance, renders both rulers into two offscreen worlds held by
 * the Bildrec and copies them to the window's top-left corner. The worlds stay allocated
 * afterwards, because Displayrulermarker copies them again to wipe its previous marker before it
 * inverts a new one; it therefore relies on an earlier Displayrulers call. Drawgrid paints
 * straight into the window and puts the clip back. For ruler ticks, an image position becomes a
 * window position as (position - Srcoffset) * zoom + Destoffset.
 */
#include "windows/Rulers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "bridges/PrvGWorld.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Menus.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "bridges/PrvAppIcons.h"
#include "windows/BottomBar.h"
#include "windows/ImageDrawing.h"
#include "windows/ImageScrolling.h"
#include "tools/Selection.h"
#include "windows/ScrollBars.h"
#include "windows/SelectionMarquee.h"

namespace {

constexpr SInt32 kLinealbreite = 16;
constexpr SInt16 kEinheitenknopficon = 31;

// Names shown on the unit button, by "display unit".
constexpr MenuID kEinheitenmenue = 147;  // the units menu of the ruler's button
const char* const kEinheitennamen[6] = {"pixels", "mm", "cm", "inches", "points", "picas"};

const Parameterrec* Prefs() { return G_origingParameterPtr; }

// Stricter than Rulersvisible: the window must also exist and still be valid, because both callers
// go on to draw into it.
bool Linealeaktiv(const Bildrec* bild) {
    return bild && bild->Werkzeugleistenhoehe == 0 && Prefs() && Prefs()->Editshowrulers && !bild->Bildfilm &&
           bild->Bildfenster && IsValidWindowPtr(bild->Bildfenster);
}

// Keeps the result within 1 to 6 whatever the setting holds, so the lookup kEinheitennamen[einheit
// - 1] stays inside its table.
SInt32 Einheit() {
    const SInt32 e = Prefs() ? Prefs()->Displayunit : 1;
    return e >= 1 && e <= 6 ? e : 1;
}

// Builds a Pascal string: the length goes into byte 0 and the digits follow from byte 1. An SInt32
// needs at most 11 characters, so the length byte cannot overflow.
Str255 Zahltext(SInt32 n) {
    Str255 s;
    const std::string t = std::to_string(n);
    s[0] = UInt8(t.size());
    std::copy(t.begin(), t.end(), &s[1]);
    return s;
}

// The casts to 16 bits do not clamp, so callers must pass coordinates that already fit a short.
void Linie(SInt32 h1, SInt32 v1, SInt32 h2, SInt32 v2) {
    MoveTo(short(h1), short(v1));
    LineTo(short(h2), short(v2));
}

// The first k worth looking at: labelled ticks before it end left of the
// ruler's start in window coordinates.
SInt32 Erstesk(SInt32 srcoffset, SInt32 destoffset, double zoom, double d) {
    // A zero zoom or tick distance would divide by zero below.
    if (zoom <= 0 || d <= 0) return 0;
    // Solves the tick formula for window coordinate 0 and steps back two ticks as a reserve. With
    // srcoffset 1000, destoffset 16, zoom 1 and d 100 this is floor(9.84) - 2 = 7; the drawing
    // loops skip the intervals that still end too far left.
    const double k = std::floor((srcoffset - destoffset / zoom) / d) - 2;
    return k > 0 ? SInt32(k) : 0;
}

}  // namespace

namespace pv::windows {

// A missing resolution counts as 72 dpi. At 300 dpi a millimetre is 300 / 25.4, about 11.8 image
// pixels.
double Linealeinheit(SInt32 einheit, double aufloesungx) {
    if (aufloesungx <= 0) aufloesungx = 72;
    switch (einheit) {
        case 2: return aufloesungx / 25.4;
        case 3: return aufloesungx / 2.54;
        case 4: return aufloesungx;
        case 5: return aufloesungx / 72;
        case 6: return aufloesungx / 6;
        default: return 1;
    }
}

// Picks the smallest step that leaves more than 50 window pixels between labels, with 1000 as the
// last resort. At 11.8 pixels per millimetre, step 1 is too tight, but 10 gives 118 pixels, so
// every tenth millimetre is labelled.
SInt32 Linealbeschriftungsschritt(double p) {
    if (p > 50) return 1;
    if (10 * p > 50) return 10;
    if (100 * p > 50) return 100;
    return 1000;
}

}  // namespace pv::windows

// Bildfilm is not consulted here, so a movie still gets 16 while Rulersvisible answers false for
// it.
SInt32 Rulerswidth(const Bildrec* bild) {
    if (!bild || bild->Werkzeugleistenhoehe > 0) return 0;
    return Prefs() && Prefs()->Editshowrulers ? kLinealbreite : 0;
}

bool Rulersvisible(const Bildrec* bild) {
    if (!bild || bild->Werkzeugleistenhoehe > 0) return false;
    return Prefs() && Prefs()->Editshowrulers && !bild->Bildfilm;
}

void Displayrulers(Bildrec* bild) {
    if (!Linealeaktiv(bild)) return;
    // The new worlds are allocated into these same fields, so the old ones must be freed first or
    // they would leak.
    PrvDisposeGWorld(&bild->Linealgworldh);
    PrvDisposeGWorld(&bild->Linealgworldv);
    SInt32 w = 0, h = 0;
    Getbildrectohnefusszeilexy(bild, &w, &h);
    if (w - 15 < 1 || h - 15 < 1) return;

    const SInt32 einheit = Einheit();
    const double a = pv::windows::Linealeinheit(einheit, bild->Aufloesungx);
    const double p = a * bild->Zoomfaktorx;
    const SInt32 s = pv::windows::Linealbeschriftungsschritt(p);
    // Distance between two labelled ticks in image pixels, kept as a double so that fractions such
    // as 118.11 do not add up to a drift along the ruler.
    const double d = s * a;

    // The rulers exist as a pair: when either allocation fails, both are released and nothing is
    // drawn.
    if (PrvNewGWorld(&bild->Linealgworldh, w - 15, kLinealbreite, 32, nullptr) != 0 ||
        PrvNewGWorld(&bild->Linealgworldv, kLinealbreite, h - 15, 32, nullptr) != 0) {
        PrvDisposeGWorld(&bild->Linealgworldh);
        PrvDisposeGWorld(&bild->Linealgworldv);
        return;
    }
    PrvLockGWorld(bild->Linealgworldh);
    PrvLockGWorld(bild->Linealgworldv);
    // Paired with GWorldRestaurieren below; in between, the drawing port is switched to the two
    // offscreen worlds.
    GWorldRetten();

    // Horizontal ruler.
    PrvSetGWorld(bild->Linealgworldh);
    Rect ganz{0, 0, short(kLinealbreite), short(w - 15)};
    EraseRect(&ganz);
    // The base line lies in row 15, which the clip set next excludes, so it has to be drawn first.
    Linie(15, 15, w - 15, 15);
    // Starting the clip at 15 keeps ticks and digits of a partly scrolled-off interval out of the
    // corner where the rulers meet.
    Rect clip{0, 15, 15, short(w - 15)};
    ClipRect(&clip);
    TextFont(kFontIDGeneva);
    TextSize(9);
    for (SInt32 k = Erstesk(bild->Srcoffsetx, bild->Destoffsetx, bild->Zoomfaktorx, d); k * d < bild->Bildbreite; ++k) {
        const SInt32 x = Prvroundtol((k * d - bild->Srcoffsetx) * bild->Zoomfaktorx) + bild->Destoffsetx;
        // The next tick is computed from k + 1 rather than by adding a rounded width, so it
        // matches the x of the following pass exactly and no gap builds up.
        const SInt32 x2 = Prvroundtol(((k + 1) * d - bild->Srcoffsetx) * bild->Zoomfaktorx) + bild->Destoffsetx;
        if (x > w - 15) break;
        // Tests the end of the interval, not its start: a tick left of the corner can still have
        // visible subdivisions.
        if (x2 <= 15) continue;
        MoveTo(short(x + 2), 8);
        DrawString(Zahltext(k * s));
        Linie(x, 0, x, 15);
        Linie(x + (x2 - x) / 2, 6, x + (x2 - x) / 2, 15);
        // Inches are divided into eighths, other units into tenths. The middle mark is skipped in
        // both loops because the longer half tick above already stands there.
        if (einheit == 4) {
            for (SInt32 i = 1; i <= 7; ++i) {
                if (i == 4) continue;
                const SInt32 xi = x + Prvroundtol(i * (x2 - x) * 0.125);
                Linie(xi, 11, xi, 15);
            }
        } else {
            for (SInt32 i = 1; i <= 9; ++i) {
                if (i == 5) continue;
                const SInt32 xi = x + Prvroundtol(i * (x2 - x) / 10.0);
                Linie(xi, 11, xi, 15);
            }
        }
    }

    // Unit button.
    // The unit's name: its item of the units menu, the one the button pops up.
    Str255 name;
    // Menu items count from 1 like the units, so the unit number doubles as the item index.
    // Without the menu, or with too few items, name stays empty and the built-in table supplies
    // the text.
    if (MenuRef einheiten = GetMenuHandle(kEinheitenmenue); einheiten && einheit <= CountMenuItems(einheiten))
        GetMenuItemText(einheiten, MenuItemIndex(einheit), name);
    if (name.empty()) {
        const char* n = kEinheitennamen[einheit - 1];
        name[0] = UInt8(std::char_traits<char>::length(n));
        std::copy(n, n + name[0], &name[1]);
    }
    const SInt32 nw = StringWidth(name);
    // The button is nw + 20 wide: 4 pixels of margin, the name, then the 16-pixel icon. With w 400
    // and nw 30 it spans 333 to 383, the text starts at 337 and the icon at 367.
    Rect knopf{2, short(w - nw - 37), 13, short(w - 17)};
    // Multiplying by 257 spreads an 8-bit level over QuickDraw's 16-bit components: 220 becomes
    // 56540, or 0xDCDC.
    const RGBColor grau{220 * 257, 220 * 257, 220 * 257};
    RGBForeColor(&grau);
    PaintRoundRect(&knopf, 6, 6);
    ForeColor(blackColor);
    PrvPlotToolIcon(kEinheitenknopficon, Rect{short(knopf.top - 2), short(knopf.right - 16), short(knopf.top + 14), knopf.right}, 0);
    MoveTo(short(knopf.left + 4), short(knopf.top + 9));
    DrawString(name);
    // The horizontal ruler is copied to the same coordinates in the window, so this rectangle is
    // valid there as well.
    bild->Einheitenknopfrect = knopf;

    // Vertical ruler.
    PrvSetGWorld(bild->Linealgworldv);
    ganz = Rect{0, 0, short(h - 15), short(kLinealbreite)};
    EraseRect(&ganz);
    Linie(15, 15, 15, h - 15);
    clip = Rect{15, 0, short(h - 15), 15};
    ClipRect(&clip);
    TextFont(kFontIDGeneva);
    TextSize(9);
    const SInt32 oben = bild->Destoffsety + bild->Werkzeugleistenhoehe;
    for (SInt32 k = Erstesk(bild->Srcoffsety, oben, bild->Zoomfaktory, d); k * d < bild->Bildhoehe; ++k) {
        const SInt32 y = Prvroundtol((k * d - bild->Srcoffsety) * bild->Zoomfaktory) + oben;
        const SInt32 y2 = Prvroundtol(((k + 1) * d - bild->Srcoffsety) * bild->Zoomfaktory) + oben;
        if (y > h - 15) break;
        if (y2 <= 15) continue;
        const Str255 zahl = Zahltext(k * s);
        // Digits are stacked one below the other, 10 pixels apart, since the ruler is too narrow
        // for a number: 120 at y 40 gets baselines 50, 60 and 70.
        for (SInt32 i = 1; i <= zahl[0]; ++i) {
            MoveTo(1, short(y + 10 * i));
            DrawChar(char(zahl[i]));
        }
        Linie(0, y, 15, y);
        Linie(6, y + (y2 - y) / 2, 15, y + (y2 - y) / 2);
        for (SInt32 i = 1; i <= 9; ++i) {
            if (i == 5) continue;
            const SInt32 yi = y + Prvroundtol(i * (y2 - y) / 10.0);
            Linie(11, yi, 15, yi);
        }
    }

    GWorldRestaurieren();
    Prvsetportvonwindow(bild->Bildfenster);
    Rect port;
    Prvgetwindowrect(bild->Bildfenster, &port);
    // The copies below are limited by the window's clip, so it is opened to the whole port first.
    ClipRect(&port);
    Rect hr{0, 0, short(kLinealbreite), short(w - 15)};
    Rect vr{0, 0, short(h - 15), short(kLinealbreite)};
    Prvcopybitsgworldtowindowptr(bild->Linealgworldh, bild->Bildfenster, hr, hr, srcCopy, nullptr);
    Prvcopybitsgworldtowindowptr(bild->Linealgworldv, bild->Bildfenster, vr, vr, srcCopy, nullptr);
    PrvUnlockGWorld(bild->Linealgworldh);
    PrvUnlockGWorld(bild->Linealgworldv);
    ForeColor(blackColor);
    BackColor(whiteColor);
    PenNormal();
}

void Displayrulermarker(Bildrec* bild, SInt32, SInt32 x, SInt32 y) {
    if (!Linealeaktiv(bild)) return;
    Prvsetportvonwindow(bild->Bildfenster);
    Rect r{};
    // Copying the stored rulers erases the previous marker; a world that does not exist is passed
    // over.
    for (GWorldPtr gw : {bild->Linealgworldh, bild->Linealgworldv}) {
        if (!gw) continue;
        PrvGetGWorldBounds(gw, &r);
        Prvcopybitsgworldtowindowptr(gw, bild->Bildfenster, r, r, srcCopy, nullptr);
    }
    SInt32 hpos = 0, vpos = 0;
    Grafikinbildschirmumrechnen(bild, x, y, hpos, vpos);
    SInt32 pw = 0, ph = 0;
    Prvgetwindowwidthheight(bild->Bildfenster, &pw, &ph);
    PenMode(patXor);
    Prvsetpatgray();
    // Markers stay out of the 15-pixel corner and the strip of the same width at the far edge.
    if (hpos > 15 && hpos < pw - 15) Linie(hpos, 0, hpos, 14);
    if (vpos > 15 && vpos < ph - 15) Linie(0, vpos, 14, vpos);
    // Pen mode and pattern are put back so that later drawing in this window is not inverted in
    // grey.
    PenMode(patCopy);
    Prvsetpatblack();
}

void Drawgrid(Bildrec* bild) {
    if (!bild || !bild->Bildfenster || !IsValidWindowPtr(bild->Bildfenster) || !Prefs()) return;
    const Parameterrec* p = Prefs();
    // Below zoom 4 on either axis the pixel lines would stand too close together and cover the
    // image.
    const bool pixelgitter = p->Displayshowgrid && bild->Zoomfaktorx >= 4 && bild->Zoomfaktory >= 4;
    const bool benutzergitter = p->Displayshowgrid2 && p->Editgridactive;
    if (!pixelgitter && !benutzergitter) return;

    Prvsetportvonwindow(bild->Bildfenster);
    Rect port;
    Prvgetwindowrect(bild->Bildfenster, &port);
    const SInt32 oben = bild->Destoffsety + bild->Werkzeugleistenhoehe;
    SInt32 maxx = port.right - 15;
    // Lines end at the image's edge or 15 pixels before the window's, whichever comes first. With
    // Destoffsetx 16, 100 pixels of width, Srcoffsetx 20 and zoom 8, the image ends at 16 + 80 * 8
    // = 656.
    maxx = std::min(maxx, Prvroundtol(bild->Destoffsetx + (bild->Bildbreite - bild->Srcoffsetx) * bild->Zoomfaktorx));
    SInt32 maxy = port.bottom - 15;
    maxy = std::min(maxy, Prvroundtol(oben + (bild->Bildhoehe - bild->Srcoffsety) * bild->Zoomfaktory));
    PenSize(1, 1);

    RgnHandle altclip = NewRgn();
    // Without a region the old clip could not be restored, so no grid is drawn.
    if (!altclip) return;
    GetClip(altclip);
    Rect bereich;
    Bildfenstercontentrectsetzen(bild, &bereich);

    if (pixelgitter) {
        ClipRect(&bereich);
        for (SInt32 k = 0;; ++k) {
            const SInt32 x = bild->Destoffsetx + Prvroundtol(k * bild->Zoomfaktorx);
            if (x >= maxx) break;
            Linie(x, oben, x, maxy);
        }
        for (SInt32 k = 0;; ++k) {
            const SInt32 y = oben + Prvroundtol(k * bild->Zoomfaktory);
            if (y >= maxy) break;
            Linie(bild->Destoffsetx, y, maxx, y);
        }
        SetClip(altclip);
    }
    // The loops below end only when a line passes maxx or maxy; a step of zero would keep them
    // running forever.
    if (benutzergitter && p->Editgridx > 0 && p->Editgridy > 0 && bild->Zoomfaktorx > 0 && bild->Zoomfaktory > 0) {
        ClipRect(&bereich);
        RGBForeColor(&p->Displayshowgridcolor);
        PenMode(p->Displaygridmode == 0 ? patCopy : p->Displaygridmode == 1 ? addMax : patXor);
        for (SInt32 k = 1;; ++k) {
            const SInt32 x = Prvroundtol(bild->Destoffsetx + double(k) * p->Editgridx * bild->Zoomfaktorx);
            if (x >= maxx) break;
            Linie(x, oben, x, maxy);
        }
        for (SInt32 k = 1;; ++k) {
            const SInt32 y = Prvroundtol(oben + double(k) * p->Editgridy * bild->Zoomfaktory);
            if (y >= maxy) break;
            Linie(bild->Destoffsetx, y, maxx, y);
        }
        ForeColor(blackColor);
        PenNormal();
        SetClip(altclip);
    }
    DisposeRgn(altclip);
}
