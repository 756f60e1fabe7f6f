#include "windows/WindowFrame.h"

#include <algorithm>
#include <cmath>

#include "foundation/PalettePlacement.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Utilities.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "tools/ImageWindowSize.h"
#include "records/Bildrec.h"
#include "windows/BottomBar.h"
#include "windows/ImageDrawing.h"
#include "windows/ImageScrolling.h"
#include "windows/Rulers.h"
#include "windows/Screens.h"
#include "windows/ScrollBars.h"
#include "windows/ToolPanel.h"

namespace {

constexpr SInt32 kSchieber = 15;              // width of the vertical, height of the horizontal scroll bar
constexpr SInt32 kWerkzeugleistenbreite = 1200;  // window width while the tool panel is shown
constexpr SInt32 kSchmalmitwerkzeugleiste = 999;  // widths up to this become the panel width
constexpr SInt32 kMindesthoehe = 196;         // an image window is at least this high
constexpr SInt32 kMaximalgroesse = 5000;      // largest size the grow box allows
constexpr SInt32 kGroesstesfenster = 2048;    // content limit of the largest-size command

const Parameterrec& Rahmenprefs() { return *G_origingParameterPtr; }

bool MitFenster(const Bildrec* bild) { return bild && bild->Bildfenster && IsValidWindowPtr(bild->Bildfenster); }

SInt32 Rahmenrunden(double v) { return SInt32(std::lround(v)); }

short Rahmenkurz(SInt32 v) { return short(std::clamp<SInt32>(v, -32768, 32767)); }

// The window's content rectangle in global coordinates.
Rect Globalrect(WindowRef window) {
    Rect r{};
    GetWindowBounds(window, kWindowContentRgn, &r);
    return r;
}

void Fensterganzinvalidieren(WindowRef window) {
    if (window && IsValidWindowPtr(window)) Prvinvalfenster(window);
}

// Makes the window's port current and sets its clip to the whole port.
void Clipaufsfenster(WindowRef window) {
    Prvsetportvonwindow(window);
    Rect r{};
    Prvgetwindowrect(window, &r);
    ClipRect(&r);
}

// The scroll offset of one axis that puts image coordinate `mitte` in the
// middle of a view of `fenster` window pixels: the view covers
// v = min(round(size x zoom), fenster) pixels and may not run past the image.
SInt32 Zentrierteroffset(SInt32 mitte, SInt32 groesse, double zoom, SInt32 fenster) {
    const SInt32 v = std::min(Rahmenrunden(groesse * zoom), fenster);
    SInt32 offset = Rahmenrunden(mitte - (v / 2) / zoom);
    if (offset < 0) return 0;
    if (offset + v / zoom > groesse) {
        offset = Rahmenrunden(groesse - v / zoom);
        if (offset < 0) offset = 0;
    }
    return offset;
}

}  // namespace

namespace pv::windows {

void Benoetigtegroesse(const Bildrec* bild, SInt32& width, SInt32& height) {
    width = height = 0;
    if (!bild) return;
    width = Rahmenrunden(bild->Bildbreite * bild->Zoomfaktorx + 0.49) + Rulerswidth(bild);
    height = Rahmenrunden(bild->Bildhoehe * bild->Zoomfaktory + 0.49) + Rulerswidth(bild) + Fussleistewidth(bild);
}


}  // namespace pv::windows

void Bildgroesseaendern(Bildrec* bild, Point where) {
    if (!MitFenster(bild)) return;
    const bool film = bild->Bildfilm != nullptr;
    const SInt32 minBreite = film ? 64 : Bildfensterminbreite();
    const SInt32 minHoehe = film ? 64 : 180;
    SInt32 width = 0, height = 0;
    if (Klickingrowbox(bild->Bildfenster, where, minBreite, minHoehe, kMaximalgroesse, kMaximalgroesse, width,
                       height))
        Bildgroessesetzen(bild, width, height, true, 0, true);
}

void Fenstermax(Bildrec* bild, SInt32 width, SInt32 height, bool reposition) {
    if (!MitFenster(bild)) return;
    WindowRef window = bild->Bildfenster;
    if (width == 0 && height == 0) pv::windows::Benoetigtegroesse(bild, width, height);
    height += bild->Werkzeugleistenhoehe;
    if (bild->Werkzeugleistenhoehe > 0 && width <= kSchmalmitwerkzeugleiste) width = kWerkzeugleistenbreite;
    // Wide enough for the panel's rows (the scroll bar's room is added below).
    if (bild->Werkzeugleistenhoehe > 0) width = std::max(width, pv::windows::Werkzeugleistenbreite() - kSchieber);

    Rect rect{};
    Bildschirmmaxrectsuchen(window, width, height, rect);
    if (EmptyRect(&rect)) return;  // no active screen to size against
    if (reposition) {
        MoveWindow(window, rect.left, rect.top, false);
    } else {
        const Rect jetzt = Globalrect(window);
        const Point obenlinks{jetzt.top, jetzt.left};
        if (PtInRect(obenlinks, &rect)) {
            // The window stays where it is: the rectangle moves with its
            // top-left to the window's and keeps its size as far as the
            // usable part of the screen reaches.
            Rect nutzbar{};
            Bildschirmmaxrectsuchen(window, 32000, 32000, nutzbar);
            const SInt32 w = SInt32(rect.right) - rect.left;
            const SInt32 h = SInt32(rect.bottom) - rect.top;
            rect = Rect{obenlinks.v, obenlinks.h, Rahmenkurz(std::min<SInt32>(obenlinks.v + h, nutzbar.bottom)),
                        Rahmenkurz(std::min<SInt32>(obenlinks.h + w, nutzbar.right))};
        } else {
            MoveWindow(window, rect.left, rect.top, false);
        }
    }
    Bildgroessesetzen(bild, SInt32(rect.right) - rect.left, SInt32(rect.bottom) - rect.top, true, 0, true);
}

void Bildgroessesetzen(Bildrec* bild, SInt32 width, SInt32 height, bool mitReferenzrahmen, SInt32,
                       bool mitMinimum) {
    if (!MitFenster(bild)) return;
    WindowRef window = bild->Bildfenster;
    if (bild->Bildfilm) {
        // A movie takes any size; its zoom follows the window.
        if (bild->Bildbreite > 0 && bild->Bildhoehe > 0 && width > 0 && height > 0) {
            bild->Zoomfaktorx = double(width) / bild->Bildbreite;
            bild->Zoomfaktory = double(height) / bild->Bildhoehe;
        }
    } else if (mitMinimum) {
        width = std::max(width, Bildfensterminbreite() + 16);
        if (height < kMindesthoehe) height = kMindesthoehe;
    }
    if (mitReferenzrahmen) Referenzrahmen(bild);

    Fenstergroessesetzen(bild, window, width, height, true);
    Fensterganzinvalidieren(window);
    Clipaufsfenster(window);
    Freescreengworlds(bild, false);

    if (Rahmenprefs().Displayfittowindowafterresize && bild->Bildbreite > 0 && bild->Bildhoehe > 0) {
        SInt32 ww = 0, wh = 0;
        Prvgetwindowwidthheight(window, &ww, &wh);
        const double zx = double(ww - Rulerswidth(bild) - kSchieber) / bild->Bildbreite;
        const double zy = double(wh - bild->Werkzeugleistenhoehe - Fussleistewidth(bild) - kSchieber) / bild->Bildhoehe;
        const double z = std::min(zx, zy);
        bild->Srcoffsetx = bild->Srcoffsety = 0;
        // A window too small to show any of the image keeps its zoom: a zoom
        // of 0 or less would divide by zero in the offsets.
        if (z > 0) bild->Zoomfaktorx = bild->Zoomfaktory = z;
    }

    Bildcontrolsverschieben(bild);
    Bildoffsetsueberpruefen(bild, true);
    pv::windows::Bildcontrolszeichnen(bild, Prvwindowhilited(window));
    if (mitReferenzrahmen) Referenzrahmen(bild);
    Zusatzfensterpositionieren(window);
}

void Bildaufmaximalegroesse(Bildrec* bild, bool mitReferenzrahmen) {
    if (!MitFenster(bild)) return;
    WindowRef window = bild->Bildfenster;
    Rect rect{};
    Bildschirmmaxrectsuchen(window, kGroesstesfenster, kGroesstesfenster, rect);
    if (EmptyRect(&rect)) return;
    MoveWindow(window, rect.left, rect.top, false);
    bild->Srcoffsetx = bild->Srcoffsety = 0;

    SInt32 zw = Rahmenrunden(bild->Bildbreite * bild->Zoomfaktorx);
    SInt32 zh = Rahmenrunden(bild->Bildhoehe * bild->Zoomfaktory);
    if (Rahmenprefs().Editaddborder == 1) {
        zw += 2 * Rahmenprefs().Editbordersize;
        zh += 2 * Rahmenprefs().Editbordersize;
    }
    SInt32 width = zw + Rulerswidth(bild) + kSchieber;
    if (bild->Werkzeugleistenhoehe > 0 && width <= kSchmalmitwerkzeugleiste) width = kWerkzeugleistenbreite;
    if (bild->Werkzeugleistenhoehe > 0) width = std::max(width, pv::windows::Werkzeugleistenbreite());
    SInt32 height = zh + Rulerswidth(bild) + bild->Werkzeugleistenhoehe + Fussleistewidth(bild) + kSchieber;
    width = std::min<SInt32>(width, SInt32(rect.right) - rect.left);
    height = std::min<SInt32>(height, SInt32(rect.bottom) - rect.top);

    Bildgroessesetzen(bild, width, height, mitReferenzrahmen, 0, true);
    Fensterganzinvalidieren(window);
}

bool Doresizeafterscale(const Bildrec* bild) {
    if (!bild) return false;
    const Parameterrec& p = Rahmenprefs();
    return (p.Displayresizeafterscale != 0 || p.Displayresizeifsmaller != 0) && bild->Werkzeugleistenhoehe == 0;
}

void Neuegroesseauswerten(Bildrec* bild, SInt32 x, SInt32 y) {
    if (!MitFenster(bild)) return;
    WindowRef window = bild->Bildfenster;
    const Parameterrec& p = Rahmenprefs();
    const bool reposition = p.Displayrepositionafterresize != 0;
    if (Doresizeafterscale(bild)) {
        if (p.Displayresizeafterscale) {
            Fenstermax(bild, 0, 0, reposition);
        } else {
            // Only a window larger both ways than the zoomed image shrinks.
            SInt32 needW = 0, needH = 0, ww = 0, wh = 0;
            pv::windows::Benoetigtegroesse(bild, needW, needH);
            Prvgetwindowwidthheight(window, &ww, &wh);
            if (ww > needW && wh > needH) Fenstermax(bild, 0, 0, reposition);
        }
    }

    if (bild->Zoomfaktorx > 0 && bild->Zoomfaktory > 0) {
        SInt32 ww = 0, wh = 0;
        Prvgetwindowwidthheight(window, &ww, &wh);
        bild->Srcoffsetx = Zentrierteroffset(x, bild->Bildbreite, bild->Zoomfaktorx, ww - kSchieber);
        bild->Srcoffsety = Zentrierteroffset(y, bild->Bildhoehe, bild->Zoomfaktory, wh - kSchieber);
    }

    Bilddestoffsetsetzen(bild);
    Clipaufsfenster(window);
    Fensterganzinvalidieren(window);
    Fensterganzinvalidieren(bild->Werkzeugfenster);
    Fensterganzinvalidieren(bild->Referenzfenster);
    Mausformsetzen(0);
}
