/*
 * Carries out the special function that is armed by number in Bildrec::Sonderfunktion when the
 * mouse goes down in the image window. Sonderfunktionausfuehren picks the routine for the number,
 * and afterwards Sonderfunktionaus disarms it, except for number 5. The dragging routines track
 * the mouse in window coordinates and draw feedback there; positions are converted to image pixels
 * before pixels are read or changed. A straightening angle travels through the preferences field
 * Editrotationangle, which the live preview and the final rotation read back. The arithmetic for
 * angles, margins, target rectangles and white balance stands apart in pv::tools and needs no
 * window. White balance, pixel counting, rotation of a GWorld and a single preview frame can also
 * be called directly.
 */
#include "tools/SpecialFunctions.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "bridges/PrvCoreGraphics.h"
#include "bridges/PrvGWorld.h"
#include "effects/Margins.h"
#include "effects/RedEyeGlassGrid.h"
#include "effects/Undo.h"
#include "foundation/Alerts.h"
#include "foundation/DialogPopups.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "foundation/RealNumbers.h"
#include "foundation/SmallUtilities.h"
#include "foundation/Utilities.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Events.h"
#include "prefs/Parameterrec.h"
#include "processing/FreeRotation.h"
#include "processing/Histogram.h"
#include "records/Bildrec.h"
#include "tools/CoordinatesPalette.h"
#include "tools/DetailPalette.h"
#include "tools/PencilEraser.h"
#include "tools/RubberBand.h"
#include "tools/Selection.h"
#include "tools/Unskew.h"
#include "tools/WindowDrawingHelpers.h"
#include "windows/ImageDrawing.h"
#include "windows/SelectionEnd.h"
#include "windows/ToolPanel.h"
#include "windows/WindowFrame.h"
#include "windows/WindowTitles.h"

namespace {

constexpr double kSfPi = 3.141592654;
// Marks the undo step saved by Sonderfunktionweissabgleich; Werkzeugweissabgleich compares against
// the same number to recognise that step, so both must keep using this constant.
constexpr SInt16 kSfUndotextweissabgleich = 53;
constexpr SInt16 kSfFarbanteildialog = 444;
constexpr SInt16 kSfRotaugenmeldung = 195;
constexpr SInt16 kSfPixelzahlalert = 2022;
constexpr SInt16 kSfZielkreuz = 133;
constexpr SInt16 kSfDrehenrechts = 177;  // cursors while a straightening line is drawn
constexpr SInt16 kSfDrehenlinks = 178;

SInt32 g_farbanteilposition = 0;

Parameterrec* ParamSf() { return G_origingParameterPtr; }

bool OffenSf(WindowRef w) { return w && IsValidWindowPtr(w); }

Fixed AlsFixedSf(double grad) { return Fixed(std::lround(grad * 65536.0)); }

// The corners (0, 0), (w, 0), (w, h), (0, h) turned by the angle.
void EckendrehenSf(double w, double h, double rad, double (&x)[4], double (&y)[4]) {
    // With y pointing down, a positive angle turns clockwise on screen. For w = 100, h = 50 and 90
    // degrees the corners become (0, 0), (0, 100), (-50, 100) and (-50, 0). Drehbeschnitt relies
    // on this corner order when it subtracts neighbours.
    const double c = std::cos(rad), s = std::sin(rad);
    const double ex[4] = {0, w, w, 0}, ey[4] = {0, 0, h, h};
    for (int i = 0; i < 4; ++i) {
        x[i] = ex[i] * c - ey[i] * s;
        y[i] = ex[i] * s + ey[i] * c;
    }
}

// The mouse shown 1-based in the coordinates and detail palettes.
void MauszeigenSf(Bildrec* bild, Point m) {
    SInt32 x = 0, y = 0;
    Punktingrafikumrechnenxy(bild, m, x, y);
    Koordinatenausgeben(bild, x + 1, y + 1, false, false);
    Detailausgeben(bild, x + 1, y + 1);
}

// Waits until the mouse leaves `m` or the button comes up.
Point MauswartenSf(Point m) {
    // The point comes in by value, so the caller still holds the old position, which it needs to
    // erase the line or oval drawn there.
    bool shift = false;
    Wartenaufmaus(m, false, shift);
    return m;
}

// XOR drawing undoes itself: the same line drawn a second time restores the pixels. Calls must
// therefore come in pairs with identical end points, port and clipping, or traces stay on screen.
void XorlinieSf(Point p, Point q) {
    PenMode(patXor);
    MoveTo(p.h, p.v);
    LineTo(q.h, q.v);
    PenNormal();
}

// The live straightening preview: the image scaled to the window's zoom,
// turned by the angle and drawn so that the press point stays in place,
// with the grid of the preferences over it.
struct GeraderichtvorschauSf {
    // Owns the scaled copy and frees it on destruction. Anlegen must have returned true before
    // Zeichnen is called with gedreht set, because the turning reads the copy and its size.
    GWorldPtr kopie = nullptr;
    SInt32 breite = 0, hoehe = 0;

    ~GeraderichtvorschauSf() {
        if (kopie) PrvDisposeGWorld(&kopie);
    }

    // Scales the image once, so that a mouse move later costs just a rotation. Returns false
    // without an image, below 8 bits of depth, when a scaled side exceeds 32000 (Rect coordinates
    // are 16-bit), or when the GWorld cannot be made.
    bool Anlegen(Bildrec* bild) {
        if (!bild->Bildgworld || bild->Bildtiefe < 8) return false;
        // The lower bound of 1 keeps a tiny image at a small zoom from getting an empty GWorld:
        // 100 pixels at zoom 0.004 would round to 0.
        breite = std::max<SInt32>(1, SInt32(std::lround(bild->Bildbreite * bild->Zoomfaktorx)));
        hoehe = std::max<SInt32>(1, SInt32(std::lround(bild->Bildhoehe * bild->Zoomfaktory)));
        if (breite > 32000 || hoehe > 32000) return false;
        const SInt16 tiefe = SInt16(bild->Bildtiefe == 8 ? 8 : 32);
        if (PrvNewGWorld(&kopie, breite, hoehe, tiefe, tiefe == 8 ? bild->Bildfarbtabelle : nullptr) != 0 || !kopie)
            return false;
        const Rect quelle{0, 0, SInt16(bild->Bildhoehe), SInt16(bild->Bildbreite)};
        const Rect ziel{0, 0, SInt16(hoehe), SInt16(breite)};
        Prvcopybitsgworldtogworld(bild->Bildgworld, kopie, quelle, ziel, srcCopy, nullptr);
        return true;
    }

    // Draws one frame. With gedreht false the image is left alone and just the grid is drawn; if
    // the buffer cannot be made, the turned image is skipped and the grid still appears. The
    // clipping set here stays in force, so the caller ends with Bildclippen(bild, false).
    void Zeichnen(Bildrec* bild, Point p, double winkel, bool gedreht) {
        if (gedreht) {
            double x[4], y[4];
            // The corners are turned by the negated angle while PrvRotateGWorld gets it unchanged.
            // The size of the bounding box is the same for both signs, but minx, miny and the
            // press point's new place are not.
            const double rad = -winkel * kSfPi / 180.0;
            EckendrehenSf(breite, hoehe, rad, x, y);
            // The limits start reversed so that the first corner replaces them.
            SInt32 minx = 32000, maxx = -32000, miny = 32000, maxy = -32000;
            for (int i = 0; i < 4; ++i) Drehenminmax(x[i], y[i], minx, maxx, miny, maxy);
            const SInt32 rw = std::abs(maxx - minx), rh = std::abs(maxy - miny);
            GWorldPtr puffer = nullptr;
            const SInt16 tiefe = PrvGetPixelDepth(kopie);
            if (rw > 0 && rh > 0 && rw <= 32000 && rh <= 32000 &&
                PrvNewGWorld(&puffer, rw, rh, tiefe, tiefe == 8 ? bild->Bildfarbtabelle : nullptr) == 0 && puffer) {
                // The buffer is filled with the background colour first, because the turned image
                // leaves the corners of its bounding box uncovered. The saved port must be
                // restored before drawing goes back to the window.
                GWorldRetten();
                PrvSetGWorld(puffer);
                const Rect alles{0, 0, SInt16(rh), SInt16(rw)};
                RGBForeColor(&bild->Hintergrundfarbe);
                PaintRect(&alles);
                ForeColor(blackColor);
                GWorldRestaurieren();
                const Rect quelle{0, 0, SInt16(hoehe), SInt16(breite)};
                PrvRotateGWorld(kopie, puffer, &quelle, nullptr, AlsFixedSf(winkel), 0);
                // The press point's place in the scaled copy, turned likewise.
                const double px = p.h - bild->Destoffsetx + double(bild->Srcoffsetx) * bild->Zoomfaktorx;
                const double py = p.v - bild->Destoffsety + double(bild->Srcoffsety) * bild->Zoomfaktory;
                const double c = std::cos(rad), sn = std::sin(rad);
                const double qx = px * c - py * sn, qy = px * sn + py * c;
                Rect ziel = alles;
                // The buffer's top left corner stands for (minx, miny), so qx - minx is the press
                // point's column inside the buffer. With p.h = 200, qx = 150 and minx = -30 that
                // column is 180, and the buffer is placed at 20, which puts the point back under
                // 200.
                OffsetRect(&ziel, SInt16(std::lround(p.h - (qx - minx))), SInt16(std::lround(p.v - (qy - miny))));
                SetPortWindowPort(bild->Bildfenster);
                Bildclippen(bild, true);
                Prvcopybitsgworldtowindowptr(puffer, bild->Bildfenster, alles, ziel, srcCopy, nullptr);
                PrvDisposeGWorld(&puffer);
            }
        }
        const Parameterrec* prefs = ParamSf();
        // A distance below 1 must end here, since the loops below step by it and would never
        // finish with 0.
        if (!prefs || !prefs->Editliveshowgrid || prefs->Editlivegriddistance < 1) return;
        SetPortWindowPort(bild->Bildfenster);
        Bildclippen(bild, true);
        Rect fenster{};
        GetWindowPortBounds(bild->Bildfenster, &fenster);
        PenNormal();
        RGBForeColor(&prefs->Editlivegridcolor);
        const SInt32 d = prefs->Editlivegriddistance;
        // The lines count from the window's origin and not from the image, so the grid stands
        // still while the image turns. A distance of 50 in a window 120 wide gives lines at 0, 50
        // and 100.
        for (SInt32 h = 0; h < fenster.right; h += d) {
            MoveTo(SInt16(h), fenster.top);
            LineTo(SInt16(h), fenster.bottom);
        }
        for (SInt32 v = 0; v < fenster.bottom; v += d) {
            MoveTo(fenster.left, SInt16(v));
            LineTo(fenster.right, SInt16(v));
        }
        ForeColor(blackColor);
    }
};

// Measures a line dragged from p and rotates the image by its deviation from the nearest axis.
// With vorschau the turning image replaces the XOR line; with dialog the rotation goes through
// Beliebigdrehen instead of running at once. Tool bar and rulers are hidden meanwhile and put back
// at the end, so an early return in between would leave them off.
void Geraderichten(Bildrec* bild, Point p, bool dialog, bool vorschau) {
    Parameterrec* prefs = ParamSf();
    const bool leiste = bild->Werkzeugleistenhoehe > 0;
    const bool lineale = prefs && prefs->Editshowrulers;
    if (leiste) Bildhidetools(bild);
    if (lineale) prefs->Editshowrulers = 0;
    // Redraws before tracking starts, so the hidden tool bar and rulers are gone from the window
    // when the first line or frame is drawn.
    if (leiste || lineale) Fensterinhaltzeichnen(bild, false);
    Mausformsetzen(kSfZielkreuz);
    Point r = p;
    if (StillDown()) {
        GeraderichtvorschauSf bildkopie;
        // If the preview was asked for but cannot be set up, neither branch in the loop draws, yet
        // the drag still yields an angle on release.
        const bool mitvorschau = vorschau && prefs && bildkopie.Anlegen(bild);
        SetPortWindowPort(bild->Bildfenster);
        Bildclippen(bild, true);
        Point m = p;
        GetMouse(&m);
        for (;;) {
            const bool bewegt = m.h != p.h || m.v != p.v;
            if (mitvorschau) {
                // A mouse still on the press point has no direction, so the stored angle is left
                // as it is and Zeichnen is told not to turn the image.
                if (bewegt) prefs->Editrotationangle = AlsFixedSf(pv::tools::Linienwinkel(p, m));
                bildkopie.Zeichnen(bild, p, prefs->Editrotationangle / 65536.0, bewegt);
            } else if (!vorschau) {
                XorlinieSf(p, m);
                if (bewegt) Mausformsetzen(pv::tools::Linienwinkel(p, m) < 0 ? kSfDrehenlinks : kSfDrehenrechts);
            }
            MauszeigenSf(bild, m);
            // Set again because the palettes were drawn in between; the erasing line must meet the
            // same port and clipping as the first one.
            SetPortWindowPort(bild->Bildfenster);
            Bildclippen(bild, true);
            const Point neu = StillDown() ? MauswartenSf(m) : m;
            // Erases the line at the old position before m takes the new one. This also happens in
            // the last pass, so no line remains after the button comes up.
            if (!vorschau) XorlinieSf(p, m);
            m = neu;
            if (!StillDown()) break;
        }
        GetMouse(&r);
        Bildclippen(bild, false);
        PenNormal();
        Prvinvalfenster(bild->Bildfenster);
    }
    // A click without movement rotates nothing.
    if ((r.h != p.h || r.v != p.v) && prefs) {
        // Stored first because Beliebigdrehen is called without an angle; the direct call reads
        // the same value back, so both ways use the angle rounded to 1/65536 degree.
        prefs->Editrotationangle = AlsFixedSf(pv::tools::Linienwinkel(p, r));
        const double winkel = prefs->Editrotationangle / 65536.0;
        if (dialog)
            Beliebigdrehen(bild);
        else
            Beliebigdrehenausfuehren(bild, false, winkel, prefs->Editrotationsmooth != 0, prefs->Editrotateaddalpha != 0);
    }
    if (leiste) Bildshowtools(bild);
    if (lineale) {
        prefs->Editshowrulers = 1;
        Invalfenster(bild->Bildfenster);
    }
}

// Points to the local colour in Farbanteil, since the draw callback receives just dialog and item.
// It is valid while that dialog is open and is cleared after the dialog is removed.
const RGBColor* g_farbanteilfarbe = nullptr;

void Farbfeldzeichnen(DialogRef dialog, DialogItemIndex item) {
    if (g_farbanteilfarbe) Farbfeldmitrahmen(dialog, SInt16(item), *g_farbanteilfarbe);
}

// Shows what share of the image has the colour under the mouse. 5000 matching pixels in a 500 x
// 400 image give 2.5 percent.
void Farbanteil(Bildrec* bild, Point where) {
    SInt32 x = 0, y = 0;
    Punktingrafikumrechnenxy(bild, where, x, y);
    SInt16 index = 0;
    RGBColor farbe{};
    Punktfarbeholen(bild, x, y, index, farbe, 1);
    InitCursor();
    DialogRef dialog = ModalZeichnen(kSfFarbanteildialog, g_farbanteilposition);
    if (!dialog) return;
    const SInt32 anzahl = Punktemitfarbebestimmen(bild, index, farbe);
    // Multiplied as doubles, because width times height can exceed 32 bits: 50000 x 50000 is 2.5
    // billion.
    const double gesamt = double(bild->Bildbreite) * double(bild->Bildhoehe);
    g_farbanteilfarbe = &farbe;
    Useritemsetzen(dialog, 2, Farbfeldzeichnen);
    Str255 text;
    Extendedinstring(gesamt > 0 ? anzahl / gesamt * 100.0 : 0.0, 2, text, true);
    text.append("%");
    Handle h = nullptr;
    DialogItemType art = 0;
    Rect r{};
    GetDialogItem(dialog, 3, &art, &h, &r);
    if (h) SetDialogItemText(h, text);
    SInt16 item = 0;
    do Modalwartenauftastenormal(dialog, item);
    while (item != 1);
    ModalLoeschen(dialog, g_farbanteilposition);
    g_farbanteilfarbe = nullptr;
}

// Lets the user drag an oval round the selection, runs the red-eye removal and then draws the
// oval's area smaller onto itself with a soft edge. The oval is tracked with paired XOR drawing
// like the straightening line.
void Rotaugenoval(Bildrec* bild, Point p) {
    Mausformsetzen(kSfZielkreuz);
    if (!StillDown()) return;
    SetPortWindowPort(bild->Bildfenster);
    Point m = p;
    GetMouse(&m);
    auto oval = [&](Point q) {
        // Sorting the coordinates lets the drag run in any direction from p.
        const Rect r{std::min(p.v, q.v), std::min(p.h, q.h), std::max(p.v, q.v), std::max(p.h, q.h)};
        PenMode(patXor);
        FrameOval(&r);
        PenNormal();
    };
    for (;;) {
        SetPortWindowPort(bild->Bildfenster);
        Bildclippen(bild, true);
        oval(m);
        MauszeigenSf(bild, m);
        SetPortWindowPort(bild->Bildfenster);
        Bildclippen(bild, true);
        const Point neu = StillDown() ? MauswartenSf(m) : m;
        oval(m);
        m = neu;
        if (!StillDown()) break;
    }
    Bildclippen(bild, false);
    Point a = p, b = m;
    GetMouse(&b);
    Punktingrafikumrechnen(bild, a);
    Punktingrafikumrechnen(bild, b);
    // Compared after conversion to image pixels, so at high zoom a drag that stays within one
    // pixel counts as none.
    if (a.h == b.h && a.v == b.v) return;
    const Rect o{std::min(a.v, b.v), std::min(a.h, b.h), std::max(a.v, b.v), std::max(a.h, b.h)};
    const PrvLongRect& s = bild->Markierungsrect;
    // The oval's bounds must lie strictly outside the selection on all four sides: with s.left =
    // 40, a left edge of 40 is refused and 39 passes.
    if (!(o.left < s.left && o.right > s.right && o.top < s.top && o.bottom > s.bottom)) {
        ALRTOK(kSfRotaugenmeldung, Str255(), Str255(), 0);
        return;
    }
    Rect bereich{};
    // Comes before the shrinking, so that the reduced copy is taken from the corrected pixels.
    if (!Removeredeye(bild, bereich)) return;
    const Rect ziel = pv::tools::Rotaugenziel(o, ParamSf() ? ParamSf()->Editredeyeprosmallpercentage : 0);
    const SInt32 w = ziel.right - ziel.left, h = ziel.bottom - ziel.top;
    // A target of 10 pixels or less on a side is not shrunk; the correction already made stays and
    // is just redrawn.
    if (w <= 10 || h <= 10) {
        Invalfenster(bild->Bildfenster);
        return;
    }
    Markierungloeschen(bild, true, true);
    GWorldPtr maske = nullptr, klein = nullptr;
    CTabHandle grau = GetCTable(40);
    if (PrvNewGWorld(&maske, w, h, 8, grau) == 0 && PrvNewGWorld(&klein, w, h, 32, nullptr) == 0) {
        GWorldRetten();
        PrvSetGWorld(maske);
        Rect r{0, 0, SInt16(h), SInt16(w)};
        EraseRect(&r);
        // Three nested ovals, each one pixel smaller, form a soft rim. In a QuickDraw deep mask
        // black takes the source and white keeps the destination, so grey 200 lets about 22
        // percent of the reduced copy through, grey 100 about 61 percent and the black inside all
        // of it.
        const UInt16 stufen[3] = {200, 100, 0};
        for (UInt16 g : stufen) {
            // Multiplying by 257 spreads an 8-bit level over the 16-bit channel: 200 becomes 51400
            // and 255 would become 65535.
            const RGBColor c{UInt16(g * 257), UInt16(g * 257), UInt16(g * 257)};
            RGBForeColor(&c);
            PaintOval(&r);
            InsetRect(&r, 1, 1);
        }
        ForeColor(blackColor);
        GWorldRestaurieren();
        const Rect ganz{0, 0, SInt16(h), SInt16(w)};
        // The reduction goes through a GWorld of its own because source and target overlap in the
        // image.
        Prvcopybitsgworldtogworld(bild->Bildgworld, klein, o, ganz, 64, nullptr);
        Prvcopydeepmask(reinterpret_cast<CGrafPtr>(klein), reinterpret_cast<CGrafPtr>(maske),
                        reinterpret_cast<CGrafPtr>(bild->Bildgworld), ganz, ganz, ziel, 64, nullptr);
    }
    PrvDisposeGWorld(&maske);
    PrvDisposeGWorld(&klein);
    // Released after the mask that was made with it.
    if (grau) DisposeCTable(grau);
    Invalfenster(bild->Bildfenster);
}

}  // namespace

namespace pv::tools {

// Returns the line's deviation from the nearest horizontal or vertical, above -45 and up to 45
// degrees, whichever end it was drawn from. A step of (100, 5) gives about 2.9; a steep one of (3,
// 100) starts at 88.3 and ends at -1.7.
double Linienwinkel(Point p, Point q) {
    double a = Arctan2(double(q.v - p.v), double(q.h - p.h)) * 180.0 / kSfPi;
    // Needed because the loop below just subtracts: a negative angle such as -100 would move
    // further away from the range and never end.
    if (a < 0) a += 360;
    while (std::fabs(a) > 45) a -= 90;
    return a;
}

// Stretches the channels in place so that the reference colour becomes white. Pixels are four
// bytes with red, green and blue in bytes 1 to 3; byte 0 is left untouched.
void Weissabgleichpixel(UInt8* basis, SInt32 zeilenbytes, SInt32 breite, SInt32 hoehe, UInt8 rot, UInt8 gruen,
                        UInt8 blau) {
    UInt8 tabelle[3][256];
    const UInt8 ref[3] = {rot, gruen, blau};
    // Values from the reference upward become 255, lower ones scale in proportion: with a
    // reference of 200, 100 becomes 127. A reference of 0 sends the whole channel to 255 and never
    // reaches the division.
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 256; ++c) tabelle[k][c] = c >= ref[k] ? 255 : UInt8(c * 255 / ref[k]);
    for (SInt32 y = 0; y < hoehe; ++y) {
        // Rows are found through zeilenbytes, as a row may be longer than breite * 4. The product
        // is formed in size_t so that large images do not overflow 32 bits.
        UInt8* z = basis + std::size_t(y) * std::size_t(zeilenbytes);
        for (SInt32 x = 0; x < breite; ++x, z += 4) {
            z[1] = tabelle[0][z[1]];
            z[2] = tabelle[1][z[2]];
            z[3] = tabelle[2][z[3]];
        }
    }
}

// Gives the margins to cut after a rotation, negative because they go to the margin function as
// removal. The edge differences amount to w * sin and h * sin: 1000 x 500 at 2 degrees loses 35 at
// top and bottom and 17 at left and right, leaving 966 x 430. The absolute values make both
// directions of rotation equal.
Drehraender Drehbeschnitt(SInt32 w, SInt32 h, double grad) {
    double x[4], y[4];
    EckendrehenSf(w, h, grad * kSfPi / 180.0, x, y);
    auto n = [](double v) { return SInt32(std::lround(v)); };
    return Drehraender{-std::abs(n(y[1] - y[0])), -std::abs(n(y[3] - y[2])), -std::abs(n(x[3] - x[0])),
                       -std::abs(n(x[2] - x[1]))};
}

// Gives the further cut that brings w2 x h2 back to the proportions of w x h. For 1000 x 500 cut
// to 966 x 430, the full width would need a height of 483, so the height decides: 860 x 430, or
// -53 at left and right and 0 at top and bottom. An odd difference leaves one pixel over, since
// both sides get the same margin.
Drehraender Proportionsbeschnitt(SInt32 w, SInt32 h, SInt32 w2, SInt32 h2) {
    if (w <= 0 || h <= 0) return Drehraender{0, 0, 0, 0};
    const double verhaeltnis = double(w) / double(h);
    SInt32 zw = w2, zh = SInt32(std::lround(w2 / verhaeltnis));
    if (zh > h2) {
        zw = SInt32(std::lround(h2 * verhaeltnis));
        zh = h2;
    }
    const SInt32 lr = -((w2 - zw) / 2), ou = -((h2 - zh) / 2);
    return Drehraender{ou, ou, lr, lr};
}

// Shrinks the rectangle by the percentage about its centre in integer arithmetic. 100 x 60 at left
// 10, top 20 with 20 percent becomes 80 x 48 at left 20, top 26.
Rect Rotaugenziel(const Rect& o, SInt32 prozent) {
    const SInt32 w = o.right - o.left, h = o.bottom - o.top;
    const SInt32 w2 = w * (100 - prozent) / 100, h2 = h * (100 - prozent) / 100;
    const SInt32 l = o.left + (w - w2) / 2, t = o.top + (h - h2) / 2;
    return Rect{SInt16(t), SInt16(l), SInt16(t + h2), SInt16(l + w2)};
}

}  // namespace pv::tools

void Sonderfunktionaus(Bildrec* bild) {
    if (!bild) return;
    bild->Sonderfunktionaktiv = false;
    bild->Sonderfunktion = 0;
    if (bild->Sonderfunktionpunktanzahl > 0) {
        // Cleared before the window is invalidated, so the coming redraw no longer finds points.
        bild->Sonderfunktionpunktanzahl = 0;
        if (OffenSf(bild->Bildfenster)) Invalfenster(bild->Bildfenster);
    }
}

void Sonderfunktionausfuehren(Bildrec* bild, Point where) {
    if (!bild || !OffenSf(bild->Bildfenster)) return;
    // Remembered because a routine may change the field while it runs; the comparison at the end
    // then leaves a different, newly armed function alone.
    const SInt32 modus = bild->Sonderfunktion;
    // Numbers 1, 3, 6 and 7 are the same straightening: 3 and 7 go through the dialog, 6 and 7
    // show the live preview.
    switch (modus) {
        case 1: Geraderichten(bild, where, false, false); break;
        case 3: Geraderichten(bild, where, true, false); break;
        case 6: Geraderichten(bild, where, false, true); break;
        case 7: Geraderichten(bild, where, true, true); break;
        case 2: Farbanteil(bild, where); break;
        case 4: Rotaugenoval(bild, where); break;
        case 5: Unskewhandleziehen(bild, where); return;  // stays armed
        case 8:
            if (bild->Bildtiefe == 32) Sonderfunktionweissabgleich(bild, where, true, 0, 0, 0, true);
            break;
        default: break;
    }
    // Armed again only by a new command (the function may have ended it).
    if (bild->Sonderfunktion == modus) Sonderfunktionaus(bild);
}

// Takes the reference colour from the pixel under punkt or, without mitpunkt, from the three
// values. It needs a 32-bit image and returns paramErr otherwise. Without mitundo it neither saves
// an undo step nor reports the change, which is then up to the caller.
OSErr Sonderfunktionweissabgleich(Bildrec* bild, Point punkt, bool mitpunkt, SInt32 rot, SInt32 gruen, SInt32 blau,
                                  bool mitundo) {
    if (!bild || !bild->Bildgworld || bild->Bildtiefe != 32) return paramErr;
    SInt32 x = 0, y = 0;
    if (mitpunkt) Punktingrafikumrechnenxy(bild, punkt, x, y);
    if (mitundo) Bildretten(bild, kSfUndotextweissabgleich, 2, true);
    // The base address may be used just between lock and unlock.
    PrvLockGWorld(bild->Bildgworld);
    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild->Bildgworld));
    const SInt32 zb = PrvGetRowBytes(bild->Bildgworld);
    // The reference is read before the pixel pass, which rewrites this very pixel.
    if (mitpunkt) {
        const UInt8* p = basis + std::size_t(y) * std::size_t(zb) + std::size_t(x) * 4;
        rot = p[1];
        gruen = p[2];
        blau = p[3];
    }
    // Clamping keeps given values from wrapping in the cast: 300 becomes 255 and not 44.
    pv::tools::Weissabgleichpixel(basis, zb, bild->Bildbreite, bild->Bildhoehe, UInt8(std::clamp<SInt32>(rot, 0, 255)),
                                  UInt8(std::clamp<SInt32>(gruen, 0, 255)), UInt8(std::clamp<SInt32>(blau, 0, 255)));
    PrvUnlockGWorld(bild->Bildgworld);
    if (mitundo) Bildgeaendert(bild, true, true, true, false);
    return noErr;
}

OSErr Sonderfunktionweissabgleich(Bildrec* bild, bool mitpunkt, SInt32 rot, SInt32 gruen, SInt32 blau) {
    return Sonderfunktionweissabgleich(bild, Point{}, mitpunkt, rot, gruen, blau, false);
}

void Werkzeugweissabgleich(Bildrec* bild, Point where) {
    if (!bild || bild->Bildtiefe != 32) return;
    // If the latest undo step is a white balance, it is taken back first, so a further click
    // samples and corrects the earlier pixels instead of adding to the previous result. Undoindex
    // counts from 1, hence the range test before the access at Undoindex - 1.
    if (bild->Undoindex > 0 && bild->Undoindex <= kUndoebenenanzahl &&
        bild->Undoebenen[bild->Undoindex - 1].undotextnr == kSfUndotextweissabgleich)
        Aktbildundo(bild);
    Sonderfunktionweissabgleich(bild, where, true, 0, 0, 0, true);
}

namespace pv::tools {

// Counts by painting the selection black on a white 32-bit GWorld of the image's size, which
// handles irregular regions and rectangles alike. A result of 0 can mean no selection or a
// failure, so callers must look at status.
SInt64 Markierungspixelzaehlen(const Bildrec* bild, OSErr& status) {
    status = noErr;
    if (!bild || !bild->Markierungvorhanden) return 0;
    GWorldPtr gw = nullptr;
    const SInt32 s = PrvNewGWorld(&gw, bild->Bildbreite, bild->Bildhoehe, 32, nullptr);
    if (s != 0 || !gw) {
        status = OSErr(s ? s : memFullErr);
        return 0;
    }
    GWorldRetten();
    PrvSetGWorld(gw);
    // Rect holds signed 16-bit coordinates; without the limit a side of 40000 would turn into
    // -25536.
    const Rect ganz{0, 0, SInt16(std::min<SInt32>(bild->Bildhoehe, 32767)),
                    SInt16(std::min<SInt32>(bild->Bildbreite, 32767))};
    ForeColor(whiteColor);
    PaintRect(&ganz);
    ForeColor(blackColor);
    const PrvLongRect& m = bild->Markierungsrect;
    if (bild->Markierungsregion) {
        RgnHandle r = NewRgn();
        // The region is stored relative to the selection's top left corner. OffsetRgn changes its
        // argument, so a copy is moved and the image's own region stays in place.
        CopyRgn(bild->Markierungsregion, r);
        OffsetRgn(r, SInt16(m.left), SInt16(m.top));
        PaintRgn(r);
        DisposeRgn(r);
    } else {
        const Rect q{SInt16(m.top), SInt16(m.left), SInt16(m.bottom), SInt16(m.right)};
        PaintRect(&q);
    }
    GWorldRestaurieren();
    SInt64 anzahl = 0;
    PrvLockGWorld(gw);
    const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
    const SInt32 zb = PrvGetRowBytes(gw);
    for (SInt32 y = 0; y < bild->Bildhoehe; ++y) {
        const UInt8* z = basis + std::size_t(y) * std::size_t(zb);
        // Testing one channel is enough, as just black and white were painted.
        for (SInt32 x = 0; x < bild->Bildbreite; ++x) anzahl += z[std::size_t(x) * 4 + 1] == 0;
    }
    PrvDisposeGWorld(&gw);
    return anzahl;
}

}  // namespace pv::tools

void Countpixelsofselection(Bildrec* bild) {
    if (!bild || !bild->Markierungvorhanden) return;
    OSErr status = noErr;
    const SInt64 anzahl = pv::tools::Markierungspixelzaehlen(bild, status);
    if (status != noErr) {
        Systemalrtausfuehren(status, Str255(), 0);
        return;
    }
    Alrtausfuehrenmitrueckgabe(kSfPixelzahlalert, 0, Str255(std::to_string(anzahl)), Str255());
}

// Turns *gw about its centre and keeps its size, so corners that swing outside are lost and bared
// ones show the background colour. With zuschneiden the margins of bild are then cut, and with
// proportional cut once more to the old proportions. If the larger GWorld cannot be made, nothing
// changes.
void Dorotategworld(Bildrec* bild, GWorldPtr* gw, double grad, bool zuschneiden, bool proportional) {
    if (!bild || !gw || !*gw) return;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(*gw, &w, &h);
    if (w <= 0 || h <= 0) return;
    double x[4], y[4];
    EckendrehenSf(w, h, grad * kSfPi / 180.0, x, y);
    SInt32 minx = 32000, maxx = -32000, miny = 32000, maxy = -32000;
    for (int i = 0; i < 4; ++i) Drehenminmax(x[i], y[i], minx, maxx, miny, maxy);
    const SInt32 rw = std::abs(maxx - minx), rh = std::abs(maxy - miny);
    GWorldPtr gedreht = nullptr;
    if (PrvNewGWorld(&gedreht, rw, rh, 32, nullptr) != 0 || !gedreht) return;
    GWorldRetten();
    PrvSetGWorld(gedreht);
    const Rect alles{0, 0, SInt16(rh), SInt16(rw)};
    RGBForeColor(&bild->Hintergrundfarbe);
    PaintRect(&alles);
    ForeColor(blackColor);
    GWorldRestaurieren();
    const Rect quelle{0, 0, SInt16(h), SInt16(w)};
    PrvRotateGWorld(*gw, gedreht, &quelle, nullptr, AlsFixedSf(grad), 2);
    Rect mitte = quelle;
    // Picks the middle of the turned picture: with rw = 1017 and w = 1000 the rectangle moves 8
    // pixels to the right.
    OffsetRect(&mitte, SInt16((rw - w) / 2), SInt16((rh - h) / 2));
    Prvcopybitsgworldtogworld(gedreht, *gw, mitte, quelle, srcCopy, nullptr);
    PrvDisposeGWorld(&gedreht);
    // Without cropping the function ends here and does not call Bildgeaendert, so reporting the
    // changed pixels is left to the caller.
    if (!zuschneiden) return;
    // Kept across the cropping and written back before Neuegroesseauswerten, so the window is
    // fitted to the new size at the old zoom.
    const double zoomx = bild->Zoomfaktorx, zoomy = bild->Zoomfaktory;
    const pv::tools::Drehraender r = pv::tools::Drehbeschnitt(w, h, grad);
    if (Randanfuegenausfuehren(bild, r.oben, r.unten, r.links, r.rechts, false, true, true, 0) && proportional) {
        // Must follow the first cut, because it compares the old w and h with the size bild has by
        // then.
        const pv::tools::Drehraender p = pv::tools::Proportionsbeschnitt(w, h, bild->Bildbreite, bild->Bildhoehe);
        if (p.oben || p.links) Randanfuegenausfuehren(bild, p.oben, p.unten, p.links, p.rechts, false, true, true, 0);
    }
    bild->Zoomfaktorx = zoomx;
    bild->Zoomfaktory = zoomy;
    if (OffenSf(bild->Bildfenster)) Neuegroesseauswerten(bild, 0, 0);
    Bildgeaendert(bild, true, true, false, true);
}

// Draws a single preview frame for a given angle without tracking the mouse. The image itself
// stays unchanged, and the scaled copy is built and freed on every call. Returns false when the
// window is not open or the copy cannot be made.
bool Geraderichtvorschau(Bildrec* bild, Point druckpunkt, double winkel) {
    if (!bild || !OffenSf(bild->Bildfenster)) return false;
    GeraderichtvorschauSf vorschau;
    if (!vorschau.Anlegen(bild)) return false;
    vorschau.Zeichnen(bild, druckpunkt, winkel, true);
    Bildclippen(bild, false);
    PenNormal();
    return true;
}
