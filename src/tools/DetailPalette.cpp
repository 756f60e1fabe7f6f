/*
 * Magnifies the image pixels around the mouse in a small palette window that belongs to one image
 * record. Mouse tracking turns a global point into a 1-based pixel position, and the drawing
 * routine copies the matching piece of the image, then any floating selection, through a clip
 * region that spares the buttons and centre marks. That region depends on window size and zoom, so
 * it is rebuilt after either changes and before the next redraw. A redraw paints only the fixed
 * parts and forgets the last position, so the next mouse position brings the pixels back.
 */
#include "tools/DetailPalette.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "bridges/PrvControls.h"
#include "bridges/PrvGWorld.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/Messages.h"
#include "foundation/PalettePlacement.h"
#include "foundation/HandlerInstallation.h"
#include "foundation/UpperServices.h"
#include "foundation/WindowLookup.h"
#include "platform/ui/CarbonEvents.h"
#include "foundation/Prvgrafik.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Events.h"
#include "prefs/Parameterrec.h"
#include "bridges/ColorPicker.h"
#include "records/Bildrec.h"
#include "bridges/PrvLongRect.h"
#include "windows/BottomBar.h"
#include "windows/ImageScrolling.h"
#include "windows/Screens.h"
#include "windows/ScrollBars.h"
#include "windows/SelectionMarquee.h"

namespace {

constexpr SInt16 kDetailtitel = 492;  // program string: the palette's title
constexpr SInt16 kDitherkopie = 64;
// Rect lists top, left, bottom, right, so this field is 29 wide and 10 high. The buttons end at 15
// and the zoom label is centred in the 13 pixels from 16 to 29.
constexpr Rect kKnopffeld{0, 0, 10, 29};  // buttons and label
constexpr Rect kMinusknopf{0, 0, 9, 7};
constexpr Rect kPlusknopf{0, 8, 9, 15};

bool DetailPaletteOffen(const Bildrec* bild) { return bild && bild->Detailfenster && IsValidWindowPtr(bild->Detailfenster); }

// Never below 1, because Detailrechtecke divides by it: zoom 0.25 rounds to 0 and is raised to 1.
SInt32 Zoomganz(double zoom) { return std::max<SInt32>(1, SInt32(std::lround(zoom))); }

// The four centre marks and the centre frame of a palette of w x h.
void Marken(const Bildrec* bild, SInt32 w, SInt32 h, Rect marken[4], Rect& mitte) {
    // The marks are one magnified pixel thick and end at the centre instead of straddling it,
    // because the pixel under the mouse is drawn just left of and above the centre. At zoom 4 and
    // width 100 it covers 46 to 50. At zoom 0.25 this rounds to 0 and all five rectangles are
    // empty.
    const SInt32 z = SInt32(std::lround(bild->Detailzoom));
    const SInt32 mh = w / 2, mv = h / 2;
    marken[0] = Rect{SInt16(mv - z), 0, SInt16(mv), 12};
    marken[1] = Rect{0, SInt16(mh - z), 12, SInt16(mh)};
    marken[2] = Rect{SInt16(mv - z), SInt16(w - 12), SInt16(mv), SInt16(w)};
    marken[3] = Rect{SInt16(h - 12), SInt16(mh - z), SInt16(h), SInt16(mh)};
    mitte = Rect{SInt16(mv - z), SInt16(mh - z), SInt16(mv), SInt16(mh)};
}

void Groesse(const Bildrec* bild, SInt32& w, SInt32& h) { Prvgetwindowwidthheight(bild->Detailfenster, &w, &h); }

// The two buttons: a minus and a plus in small framed boxes.
void Knoepfezeichnen() {
    ForeColor(blackColor);
    for (const Rect& k : {kMinusknopf, kPlusknopf}) FrameRect(&k);
    MoveTo(2, 4);
    LineTo(4, 4);
    MoveTo(10, 4);
    LineTo(12, 4);
    MoveTo(11, 3);
    LineTo(11, 5);
}

// Inverting twice restores the button. The flush in between is what puts the inverted state on
// screen; the caller flushes again after its redraw.
void Knopfblinken(WindowRef fenster, const Rect& k) {
    InvertRect(&k);
    PrvFlushWindow(fenster);
    InvertRect(&k);
}

}  // namespace

namespace pv::tools {

// Steps down by whole numbers to 1, then to 0.5 and 0.25. At the lower end it returns its argument
// unchanged, which the click handler takes as nothing to do.
double Detailzoomkleiner(double zoom) {
    if (zoom <= 0.25) return zoom;
    if (zoom <= 0.5) return 0.25;
    if (zoom <= 1) return 0.5;
    return std::max(zoom - 1, 1.0);
}

// The way back up: 0.25, 0.5, 1, 2 and so on, unchanged from 10 upward.
double Detailzoomgroesser(double zoom) {
    if (zoom >= 10) return zoom;
    if (zoom < 0.5) return 0.5;
    if (zoom < 1) return 1;
    return zoom + 1;
}

// Computes the image part `s` and its place `d` in the palette for the 1-based pixel (x, y). Both
// may come out empty or inverted when the position lies far outside the image, so the caller must
// test them before copying.
void Detailrechtecke(double zoom, SInt32 w, SInt32 h, SInt32 x, SInt32 y, SInt32 bildbreite, SInt32 bildhoehe,
                     PrvLongRect& s, Rect& d) {
    const SInt32 f = Zoomganz(zoom);
    // Half the number of image pixels shown, rounded up so that no gap stays at the edges. Width
    // 100 at zoom 3 gives 17, which is 51 palette pixels a side; the extra pixel falls outside the
    // window.
    SInt32 hw = SInt32(std::ceil(double(w / 2) / f));
    SInt32 hh = SInt32(std::ceil(double(h / 2) / f));
    // Below zoom 1 the divisor is 1, so the count is multiplied instead: a half width of 50 shows
    // 200 image pixels a side at 0.25 and 100 at 0.5.
    if (zoom <= 0.25) {
        hw *= 4;
        hh *= 4;
    } else if (zoom <= 0.5) {
        hw *= 2;
        hh *= 2;
    }
    PrvSetLongRect(&s, x - hw, y - hh, x + hw, y + hh);
    const SInt32 a = SInt32(std::lround(hw * zoom)), b = SInt32(std::lround(hh * zoom));
    SInt32 dl = w / 2 - a, dt = h / 2 - b, dr = w / 2 + a, db = h / 2 + b;
    // What is cut off the source is taken off the destination at the zoom, so the centre stays on
    // the same pixel. With x = 5, 17 pixels a side and zoom 3, s.left is -12 and dl moves from -1
    // to 35.
    if (s.left < 0) {
        dl += SInt32(std::lround(-s.left * zoom));
        s.left = 0;
    }
    if (s.top < 0) {
        dt += SInt32(std::lround(-s.top * zoom));
        s.top = 0;
    }
    if (s.right >= bildbreite) {
        dr -= SInt32(std::lround((s.right - bildbreite) * zoom));
        s.right = bildbreite;
    }
    if (s.bottom >= bildhoehe) {
        db -= SInt32(std::lround((s.bottom - bildhoehe) * zoom));
        s.bottom = bildhoehe;
    }
    d = Rect{SInt16(dt), SInt16(dl), SInt16(db), SInt16(dr)};
}

}  // namespace pv::tools

// Builds the area image pixels may cover: the whole palette less the button field and the four
// marks. The centre frame is not cut out, since it is drawn anew after each copy.
void Detailclipberechnen(Bildrec* bild) {
    if (!DetailPaletteOffen(bild)) return;
    if (!bild->Detailregion) bild->Detailregion = NewRgn();
    if (!bild->Detailregion) return;
    SInt32 w = 0, h = 0;
    Groesse(bild, w, h);
    const Rect ganz{0, 0, SInt16(h), SInt16(w)};
    RectRgn(bild->Detailregion, &ganz);
    RgnHandle teil = NewRgn();
    // Without the helper region the clip stays the full palette.
    if (!teil) return;
    Rect marken[4], mitte;
    Marken(bild, w, h, marken, mitte);
    RectRgn(teil, &kKnopffeld);
    DiffRgn(bild->Detailregion, teil, bild->Detailregion);
    for (const Rect& m : marken) {
        RectRgn(teil, &m);
        DiffRgn(bild->Detailregion, teil, bild->Detailregion);
    }
    DisposeRgn(teil);
}

// Draws into the current port, so the caller must have selected the palette and widened its clip;
// the detail region would hide the marks.
void Detailmarkenzeichnen(Bildrec* bild) {
    if (!DetailPaletteOffen(bild)) return;
    SInt32 w = 0, h = 0;
    Groesse(bild, w, h);
    Rect marken[4], mitte;
    Marken(bild, w, h, marken, mitte);
    RGBForeColor(&G_origingParameterPtr->Detailfarbrec);
    for (const Rect& m : marken) PaintRect(&m);
    ForeColor(blackColor);
}

void Detailfenstertoggeln(Bildrec* bild) {
    if (!bild) return;
    bild->Tabversteckt = 0;
    Parameterrec& p = *G_origingParameterPtr;
    // Closing keeps the size in the settings for the next opening. The zoom and the clip region
    // stay in the image record.
    if (DetailPaletteOffen(bild)) {
        SInt32 w = 0, h = 0;
        Groesse(bild, w, h);
        p.Displaydetailwidth = w;
        p.Displaydetailheight = h;
        Prvfensterloeschen(bild->Detailfenster);
        return;
    }
    // Drops a pointer that is set but no longer names a valid window.
    bild->Detailfenster = nullptr;
    if (!bild->Detailregion) bild->Detailregion = NewRgn();
    // Written as a negation so that NaN fails too; a zoom of 0 also starts at 2.
    if (!(bild->Detailzoom >= 0.25)) bild->Detailzoom = 2;
    bild->Detailzoom = std::min(bild->Detailzoom, 10.0);
    Point pos{};
    Detailoptimaleposition(bild, pos);
    const SInt32 w = std::clamp<SInt32>(p.Displaydetailwidth, kDetailminimum, kDetailmaximum);
    const SInt32 h = std::clamp<SInt32>(p.Displaydetailheight, kDetailminimum, kDetailmaximum);
    // Rect edges are 16-bit, so the sums are capped: top 32700 plus height 200 becomes 32767.
    const Rect r{pos.v, pos.h, SInt16(std::min<SInt32>(pos.v + h, 32767)), SInt16(std::min<SInt32>(pos.h + w, 32767))};
    Str255 titel;
    Stringholen(kDetailtitel, titel);
    bild->Detailfenster = Prvfenstererzeugen(titel, r, false, true);
    if (!bild->Detailfenster) return;
    if (p.Displayfixedtoolwindows && Fensterpositionvisible(p.Windowpositiondetail))
        Fensterpositionsetzen(bild->Detailfenster, p.Windowpositiondetail, false);
    Paletteaufdemschirmhalten(bild->Detailfenster);
    Prvfenstershow(bild->Detailfenster);
    Detailclipberechnen(bild);
    // Live resizing reaches Detailfenstergroessesetzen through the image's
    // window handler.
    EventHandlerRef ref = nullptr;
    Prvinstallwindoweventhandler(bild->Detailfenster, pv::services::Shell().Bildeventhandler, &ref, bild,
                                 kEventWindowBoundsChanged);
    // Positions are 1-based, so -1 matches none from the mouse tracking and the first one is
    // drawn.
    bild->Detailletztex = bild->Detailletztey = -1;
    Invalfenster(bild->Detailfenster);
}

void Detailausgeben(Bildrec* bild, SInt32 x, SInt32 y) {
    if (!DetailPaletteOffen(bild) || !bild->Bildgworld) return;
    if (x == bild->Detailletztex && y == bild->Detailletztey) return;
    bild->Detailletztex = x;
    bild->Detailletztey = y;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    WindowRef fenster = bild->Detailfenster;
    Prvsetportvonwindow(fenster);
    SInt32 w = 0, h = 0;
    Groesse(bild, w, h);
    const double zoom = bild->Detailzoom;
    PrvLongRect s;
    Rect d;
    pv::tools::Detailrechtecke(zoom, w, h, x, y, bild->Bildbreite, bild->Bildhoehe, s, d);
    // Keeps the copy and the erasing below off the buttons and marks, which are not repainted
    // here.
    if (bild->Detailregion) SetClip(bild->Detailregion);
    // QuickDraw tints copies with the port's colours; black on white leaves the pixels as they
    // are, and white is also what EraseRect fills with.
    BackColor(whiteColor);
    ForeColor(blackColor);
    if (s.right > s.left && s.bottom > s.top && d.right > d.left && d.bottom > d.top) {
        pv::bridges::GWorldLock lock(bild->Bildgworld);
        PrvCopyGWorldToWindow(bild->Bildgworld, fenster, s, d, kDitherkopie, bild->Detailregion);
    } else {
        // An empty rectangle at the centre makes the strips below cover the whole palette, so no
        // old pixels remain.
        d = Rect{SInt16(h / 2), SInt16(w / 2), SInt16(h / 2), SInt16(w / 2)};
    }
    // The rest of the palette around the copied pixels.
    const Rect streifen[4] = {Rect{0, 0, SInt16(h), d.left}, Rect{0, d.left, d.top, SInt16(w)},
                              Rect{d.top, d.right, SInt16(h), SInt16(w)}, Rect{d.bottom, d.left, SInt16(h), d.right}};
    for (const Rect& r : streifen)
        if (!EmptyRect(&r)) EraseRect(&r);
    // A floating selection shows over the image, through its shape.
    if (bild->Markierungsgworld && bild->Markierungsregion) {
        PrvLongRect sel;
        if (PrvSectLongRect(&s, &bild->Markierungsrect, &sel)) {
            Rect dd = d;
            // Insets the destination by the part of the view the selection does not reach: a
            // selection starting 10 pixels right of s.left moves the left edge by 40 at zoom 4.
            dd.left = SInt16(dd.left + std::lround((sel.left - s.left) * zoom));
            dd.top = SInt16(dd.top + std::lround((sel.top - s.top) * zoom));
            dd.right = SInt16(dd.right - std::lround((s.right - sel.right) * zoom));
            dd.bottom = SInt16(dd.bottom - std::lround((s.bottom - sel.bottom) * zoom));
            // The selection's pixels are addressed from its own top-left corner, not the image's.
            PrvLongRect fs = sel;
            PrvOffsetLongRect(&fs, -bild->Markierungsrect.left, -bild->Markierungsrect.top);
            RgnHandle maske = NewRgn();
            if (maske) {
                // Works on a copy because MapRgn changes the region in place, scaling it from
                // image pixels to palette pixels.
                CopyRgn(bild->Markierungsregion, maske);
                Rect von, nach = dd;
                PrvLongRectToRect(&sel, &von);
                MapRgn(maske, &von, &nach);
                if (bild->Detailregion) SectRgn(maske, bild->Detailregion, maske);
                pv::bridges::GWorldLock lock(bild->Markierungsgworld);
                PrvCopyGWorldToWindow(bild->Markierungsgworld, fenster, fs, dd, kDitherkopie, maske);
                DisposeRgn(maske);
            }
        }
    }
    // Opens the clip again and draws the frame last, on top of image and selection.
    const Rect ganz{0, 0, SInt16(h), SInt16(w)};
    ClipRect(&ganz);
    // From zoom 4 the frame leaves at least 2 by 2 palette pixels of the centre pixel visible, so
    // it is shown whatever the setting says.
    if (bild->Detailzoom >= 4 || G_origingParameterPtr->Displayshowcenterindetailwindow) {
        Rect marken[4], mitte;
        Marken(bild, w, h, marken, mitte);
        RGBForeColor(&G_origingParameterPtr->Detailfarbrec);
        FrameRect(&mitte);
    }
    ForeColor(blackColor);
    PenNormal();
    PrvFlushWindow(fenster);
    SetPort(alt);
}

void Redrawdetailfenster(Bildrec* bild) {
    if (!DetailPaletteOffen(bild)) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    Prvsetportvonwindow(bild->Detailfenster);
    SInt32 w = 0, h = 0;
    Groesse(bild, w, h);
    const Rect ganz{0, 0, SInt16(h), SInt16(w)};
    ClipRect(&ganz);
    BackColor(whiteColor);
    EraseRect(&ganz);
    Knoepfezeichnen();
    TextFont(kFontIDGeneva);
    const double zoom = bild->Detailzoom;
    std::string text;
    if (zoom >= 1) {
        text = std::to_string(std::lround(zoom));
        TextSize(9);
    } else if (zoom >= 0.5) {
        text = ".5";
        TextSize(9);
    } else {
        text = ".25";
        TextSize(8);
    }
    Str255 label;
    label.assign(text);
    FontInfo info{};
    GetFontInfo(&info);
    // Centres the label in the space right of the buttons: a width of 5 starts at 16 + 4 = 20.
    MoveTo(SInt16((13 - StringWidth(label)) / 2 + 16), SInt16(info.ascent - 2));
    DrawString(label);
    TextFont(0);
    TextSize(0);
    Detailmarkenzeichnen(bild);
    // The image part has just been erased, so the next call must draw even if the mouse has not
    // moved.
    bild->Detailletztex = bild->Detailletztey = -1;
    SetPort(alt);
}

void Klickindetailfenster(Bildrec* bild, Point where, bool, const EventRecord&) {
    if (!DetailPaletteOffen(bild)) return;
    Prvsetportvonwindow(bild->Detailfenster);
    const double alt = bild->Detailzoom;
    if (PtInRect(where, &kMinusknopf) || PtInRect(where, &kPlusknopf)) {
        const bool minus = PtInRect(where, &kMinusknopf);
        const double neu = minus ? pv::tools::Detailzoomkleiner(alt) : pv::tools::Detailzoomgroesser(alt);
        // At either end of the zoom range the button does not blink and nothing is redrawn.
        if (neu == alt) return;
        Knopfblinken(bild->Detailfenster, minus ? kMinusknopf : kPlusknopf);
        bild->Detailzoom = neu;
        // Mark thickness follows the zoom, so the clip must be rebuilt before pixels are copied
        // again.
        Detailclipberechnen(bild);
        Redrawdetailfenster(bild);
        PrvFlushWindow(bild->Detailfenster);
        return;
    }
    // The label and the gaps between the buttons ignore clicks; elsewhere a click opens the colour
    // picker for the marks.
    if (PtInRect(where, &kKnopffeld)) return;
    RGBColor farbe = G_origingParameterPtr->Detailfarbrec;
    if (GetColor(Point{0, 0}, Str255(), &farbe, &farbe)) {
        G_origingParameterPtr->Detailfarbrec = farbe;
        Redrawdetailfenster(bild);
    }
}

void Detailfenstergroesseaendern(Bildrec* bild, Point where) {
    if (!DetailPaletteOffen(bild)) return;
    SInt32 w = 0, h = 0;
    if (!Klickingrowbox(bild->Detailfenster, where, kDetailminimum, kDetailminimum, kDetailmaximum, kDetailmaximum,
                        w, h))
        return;
    Detailfenstergroessesetzen(bild, w, h);
}

// Takes sizes from the grow box as well as from live resizing, so it clamps them itself.
void Detailfenstergroessesetzen(Bildrec* bild, SInt32 width, SInt32 height) {
    if (!DetailPaletteOffen(bild)) return;
    Prvsizewindow(bild->Detailfenster, std::clamp<SInt32>(width, kDetailminimum, kDetailmaximum),
                  std::clamp<SInt32>(height, kDetailminimum, kDetailmaximum), true);
    Detailclipberechnen(bild);
    Redrawdetailfenster(bild);
}

void Detailmausverfolgen(WindowRef window, Point global) {
    Bildrec* bild = nullptr;
    if (!window || !Bildfenstersuchen(bild, window) || !bild || window != bild->Bildfenster || !DetailPaletteOffen(bild)) return;
    // Rejects zero, negative and NaN factors before they are used as divisors below.
    if (!(bild->Zoomfaktorx > 0) || !(bild->Zoomfaktory > 0)) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    // GlobalToLocal converts for the current port, so the image window is selected just for this
    // call.
    SetPortWindowPort(window);
    Point lokal = global;
    GlobalToLocal(&lokal);
    SetPort(alt);
    Rect flaeche{};
    Bildfenstercontentrectsetzen(bild, &flaeche);
    if (!PtInRect(lokal, &flaeche)) return;
    // Window point to image pixel, truncated toward zero.
    const SInt32 x = SInt32((lokal.h - bild->Destoffsetx) / bild->Zoomfaktorx) + bild->Srcoffsetx;
    // Vertically the tool bar height comes off as well: v = 130, bar 30, offset 0, factor 2 and
    // source offset 10 give pixel 60.
    const SInt32 y =
        SInt32((lokal.v - bild->Destoffsety - bild->Werkzeugleistenhoehe) / bild->Zoomfaktory) + bild->Srcoffsety;
    if (x < 0 || y < 0 || x >= bild->Bildbreite || y >= bild->Bildhoehe) return;
    // Detailausgeben counts from 1, and the centre frame fits the pixel under the mouse only with
    // this shift.
    Detailausgeben(bild, x + 1, y + 1);
}
