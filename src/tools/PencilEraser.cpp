/*
 * Paints and erases freehand strokes in the image's buffer and picks colours from it with the
 * eyedropper. Strichverfolgen turns the mouse's path into steps; for each,
 * Werkzeugmalenoderradieren draws into the image and, if wanted, the alpha channel, restores the
 * port and has Pinselschrittzeigen refresh the window. Werkzeugabtasten runs its own mouse loop,
 * reads through Punktfarbeholen or Flaechenfarbeholen, both built on Probelesen, and shows the
 * values in a Pipettenanzeige, which must be opened before and closed after the loop. Window
 * points become image points before any pixel is touched.
 */
#include "tools/PencilEraser.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "bridges/PrvControls.h"
#include "bridges/PrvGWorld.h"
#include "effects/Undo.h"
#include "formats/core/Pixmaputil.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Strings.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "records/UndoContents.h"
#include "tools/ColourTable.h"
#include "tools/CoordinatesPalette.h"
#include "tools/DetailPalette.h"
#include "tools/RubberBand.h"
#include "tools/Selection.h"
#include "tools/ToolBox.h"
#include "tools/ToolColours.h"
#include "tools/WindowDrawingHelpers.h"
#include "windows/ImageDrawing.h"
#include "windows/Rulers.h"
#include "windows/SelectionEnd.h"
#include "windows/WindowTitles.h"

namespace pv::tools {

// Steps along the longer axis, one point per pixel with both ends included, so the line has no
// gaps. The ends are swapped to make that axis ascend, so points do not necessarily come in stroke
// order: from (10, 5) to (4, 2) it runs from h = 4 to 10 with a slope of 3 / 6 = 0.5, seven points
// in all.
void Linieabschreiten(Point a, Point b, const std::function<void(SInt32 h, SInt32 v)>& punkt) {
    const SInt32 dh = SInt32(b.h) - a.h, dv = SInt32(b.v) - a.v;
    if (std::abs(dh) > std::abs(dv)) {
        if (dh < 0) std::swap(a, b);
        const SInt32 n = std::abs(dh);
        const double steigung = double(SInt32(b.v) - a.v) / n;
        for (SInt32 i = 0; i <= n; ++i) punkt(a.h + i, a.v + Naechste(i * steigung));
    } else {
        if (dv < 0) std::swap(a, b);
        const SInt32 n = std::abs(dv);
        // Equal points end up in this branch with n = 0; the test avoids the division by zero, and
        // `punkt` is still called once.
        const double steigung = n ? double(SInt32(b.h) - a.h) / n : 0.0;
        for (SInt32 i = 0; i <= n; ++i) punkt(a.h + Naechste(i * steigung), a.v + i);
    }
}

// Calls `schritt` at once with the start for both points, so that a click without movement leaves
// a dot, and then for each change of position. Each step begins where the last one ended.
void Strichverfolgen(Point start, bool achsensperre, const std::function<void(Point von, Point bis)>& schritt) {
    enum class Sperre { offen, waagrecht, senkrecht } sperre = Sperre::offen;
    auto sperren = [&](Point& p) {
        if (!achsensperre) return;
        // The first movement away from the start decides the axis for the whole stroke. From (10,
        // 10) to (14, 12) the horizontal distance 4 exceeds 2, so v stays at 10 from then on;
        // equal distances choose vertical.
        if (sperre == Sperre::offen && (p.h != start.h || p.v != start.v))
            sperre = std::abs(p.h - start.h) > std::abs(p.v - start.v) ? Sperre::waagrecht : Sperre::senkrecht;
        if (sperre == Sperre::waagrecht) p.v = start.v;
        if (sperre == Sperre::senkrecht) p.h = start.h;
    };
    Point vorher = start, maus = start;
    schritt(start, start);
    bool shift = false;
    for (;;) {
        // The button is read before the mouse, and the loop ends only after the step, so the
        // stretch up to the release is still drawn.
        const bool unten = StillDown();
        GetMouse(&maus);
        if (unten && maus.h == vorher.h && maus.v == vorher.v) Wartenaufmaus(maus, false, shift);
        sperren(maus);
        if (maus.h != vorher.h || maus.v != vorher.v) {
            schritt(vorher, maus);
            vorher = maus;
        }
        if (!unten) break;
    }
}

// Returns with the buffer as the current port. The state saved by GWorldRetten stays saved, so the
// caller has to finish with GWorldRestaurieren.
void Pufferalsport(GWorldPtr puffer, bool leeren) {
    GWorldRetten();
    PrvSetGWorld(puffer);
    PenNormal();
    ForeColor(blackColor);
    BackColor(whiteColor);
    if (!leeren) return;
    Rect alles;
    PrvGetGWorldBounds(puffer, &alles);
    EraseRect(&alles);
}

Point Bildpunkt(const Bildrec* bild, Point fenster) {
    SInt32 x = 0, y = 0;
    Punktingrafikumrechnenxy(bild, fenster, x, y);
    // Point holds v first, so y comes before x. Coordinates are narrowed to 16 bits.
    return Point{SInt16(y), SInt16(x)};
}

}  // namespace pv::tools

namespace {

using pv::tools::Bildpunkt;

constexpr SInt16 kRadiererundo = 1;
constexpr SInt16 kBleistiftundo = 2;
// The eraser as the `art` argument of Werkzeugmalenoderradieren; the constant below is its number
// in Werkzeugcode. The two numberings must not be mixed.
constexpr SInt16 kRadierer = 5;
constexpr SInt16 kRadiererwerkzeug = 8;
constexpr SInt16 kRotlabel = 852, kGruenlabel = 853, kBlaulabel = 854;

const Parameterrec& Pinselparameter() { return *G_origingParameterPtr; }

// Running sums of the samples read at the direct depths.
struct Farbsumme {
    // `n` counts the samples and is the divisor for the mean. It stays 0 at the indexed depths.
    SInt64 r = 0, g = 0, b = 0, n = 0;
};

// Reads one sample at (x, y) (clamped): the index at the indexed depths, or
// added to the sums at 16 and 32 bits.
SInt32 Probelesen(Bildrec* bild, SInt32 x, SInt32 y, Farbsumme& summe) {
    // A position beyond the edge reads the nearest edge pixel, so an averaging square at the
    // border counts edge pixels more than once.
    x = std::clamp<SInt32>(x, 0, std::max<SInt32>(0, bild->Bildbreite - 1));
    y = std::clamp<SInt32>(y, 0, std::max<SInt32>(0, bild->Bildhoehe - 1));
    GWorldPtr puffer = bild->Bildgworld;
    const PrvLongRect& m = bild->Markierungsrect;
    // The region's coordinates start at the selection rectangle's top left corner, so that corner
    // is subtracted before the test.
    if (bild->Markierungsregion && x >= m.left && x < m.right && y >= m.top && y < m.bottom &&
        PtInRgn(Point{SInt16(y - m.top), SInt16(x - m.left)}, bild->Markierungsregion)) {
        // Inside a floating selection the visible pixel is in the selection's own buffer, which
        // has its origin at the rectangle's corner.
        if (GWorldPtr schwebend = Getwindowselectiongworld(bild)) {
            puffer = schwebend;
            x -= m.left;
            y -= m.top;
        }
    }
    if (!puffer) return 0;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(puffer, &w, &h);
    if (w <= 0 || h <= 0) return 0;
    // Clamped again, now to the buffer actually read, because its size need not match the image or
    // the selection rectangle.
    x = std::clamp<SInt32>(x, 0, w - 1);
    y = std::clamp<SInt32>(y, 0, h - 1);
    pv::bridges::GWorldLock sperre(puffer);
    const auto* zeile = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(puffer)) + Size(y) * PrvGetRowBytes(puffer);
    switch (PrvGetPixelDepth(puffer)) {
    // The leftmost pixel sits in the highest bits. At 1 bit, x = 10 is byte 1, shifted right by 5;
    // at 2 bits, x = 5 is byte 1, shifted right by 4; at 4 bits an even x takes the upper half of
    // the byte.
    case 1: return (zeile[x >> 3] >> (7 - (x & 7))) & 1;
    case 2: return (zeile[x >> 2] >> (6 - 2 * (x & 3))) & 3;
    case 4: return (zeile[x >> 1] >> (x & 1 ? 0 : 4)) & 15;
    case 8: return zeile[x];
    case 16: {
        // High byte first, five bits each for red, green and blue; the top bit is ignored. The
        // sums therefore hold values from 0 to 31.
        const SInt32 wort = (SInt32(zeile[2 * x]) << 8) | zeile[2 * x + 1];
        summe.r += (wort >> 10) & 31;
        summe.g += (wort >> 5) & 31;
        summe.b += wort & 31;
        ++summe.n;
        return 0;
    }
    case 32: {
        // Byte 0 of the pixel is skipped; red, green and blue follow it.
        const UInt8* p = zeile + 4 * Size(x);
        summe.r += p[1];
        summe.g += p[2];
        summe.b += p[3];
        ++summe.n;
        return 0;
    }
    default: return 0;
    }
}

// The mean is rounded down. No samples at all gives black.
RGBColor Summenfarbe(const Farbsumme& s, SInt32 tiefe) {
    RGBColor farbe{};
    if (s.n <= 0) return farbe;
    SInt32 r = SInt32(s.r / s.n), g = SInt32(s.g / s.n), b = SInt32(s.b / s.n);
    if (tiefe == 16) {
        // Repeating the top bits below stretches 0 to 31 over the full 0 to 255: 31 becomes 248 |
        // 7 = 255 and 16 becomes 128 | 4 = 132. A shift alone would stop at 248.
        r = (r << 3) | (r >> 2);
        g = (g << 3) | (g >> 2);
        b = (b << 3) | (b >> 2);
    }
    Rgb8bitsetzen(farbe, UInt8(r), UInt8(g), UInt8(b));
    return farbe;
}

// The mask keeps any index within 0 to 255.
RGBColor Pixelpalettenfarbe(const Bildrec* bild, SInt32 index) { return bild->Bildpalette[index & 255]; }

}  // namespace

namespace pv::tools {

// Redraws only the changed area, except when either axis is reduced: then the whole image is drawn
// again. Coordinates and detail palette get the position counted from 1. The drawing buffer's port
// must be given back before the call, since this draws into the window.
void Pinselschrittzeigen(Bildrec* bild, PrvLongRect bereich, Point p) {
    if (bild->Zoomfaktorx < 1.0 || bild->Zoomfaktory < 1.0) bereich = PrvLongRect{0, 0, bild->Bildbreite, bild->Bildhoehe};
    Prvsetportvonwindow(bild->Bildfenster);
    Bildclippen(bild, true);
    Redrawausschnitt(bild, bereich);
    Drawgrid(bild);
    Koordinatenausgeben(bild, p.h + 1, p.v + 1, false, false);
    PrvFlushWindow(bild->Bildfenster);
    Detailausgeben(bild, p.h + 1, p.v + 1);
}

// An empty `a` gives `b` unchanged, so a running union can start from {0, 0, 0, 0} without pulling
// in the image's corner. Only `a` is tested; `b` has to be a real area. PrvLongRect is ordered
// left, top, right, bottom, unlike Rect.
PrvLongRect Rechteckvereinigen(const PrvLongRect& a, const PrvLongRect& b) {
    if (a.left >= a.right || a.top >= a.bottom) return b;
    return PrvLongRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                       std::max(a.bottom, b.bottom)};
}

}  // namespace pv::tools

namespace pv::tools {

// The eyedropper's colour text in the enlarged coordinates palette.
void Pipettenanzeige::Oeffnen(WindowRef w) {
    // Without a palette `fenster` stays unset, and the other two methods then have nothing to draw
    // or restore.
    if (!w || !IsValidWindowPtr(w)) return;
    fenster = w;
    GetWindowPortBounds(w, &alt);
    hoehe = SInt16(alt.bottom - alt.top);
    // Makes room for two text rows under the old content. A palette 16 high becomes 49: the
    // dividing line is at 16, and Zeigen puts its baselines at 26 and 42.
    SizeWindow(w, SInt16(alt.right - alt.left + 30), SInt16(3 * hoehe + 1), true);
    GrafPtr gerettet = nullptr;
    GetPort(&gerettet);
    SetPortWindowPort(w);
    // The palette's drawing may have left its clip at its old size:
    // the colour rows lie below it.
    altclip = NewRgn();
    if (altclip) GetClip(altclip);
    Rect ganz;
    GetWindowPortBounds(w, &ganz);
    ClipRect(&ganz);
    MoveTo(0, hoehe);
    LineTo(SInt16(alt.right - alt.left + 30), hoehe);
    SetPort(gerettet);
}

void Pipettenanzeige::Zeigen(const RGBColor& farbe) {
    if (!fenster) return;
    // Shows the high byte of the 16-bit component, filled up to three characters so that the row
    // keeps its layout as values change.
    auto zahl = [](UInt16 wert) {
        std::string s = std::to_string(wert >> 8);
        while (s.size() < 3) s.insert(s.begin(), char(202));
        return s;
    };
    Str255 rot, gruen, blau, html;
    Stringholen(kRotlabel, rot);
    Stringholen(kGruenlabel, gruen);
    Stringholen(kBlaulabel, blau);
    Rgbtohtml(farbe, html);
    const std::string zeile1 = std::string(rot.view()) + zahl(farbe.red) + " " + std::string(gruen.view()) +
                               zahl(farbe.green) + " " + std::string(blau.view()) + zahl(farbe.blue);
    const std::string zeile2 = "HTML:" + std::string(html.view());
    // An unchanged text is not drawn again, which avoids flicker while the mouse crosses pixels of
    // one colour.
    if (zeile1 + zeile2 == zuletzt) return;
    zuletzt = zeile1 + zeile2;
    GrafPtr gerettet = nullptr;
    GetPort(&gerettet);
    SetPortWindowPort(fenster);
    Rect unten;
    GetWindowPortBounds(fenster, &unten);
    // Starts below the dividing line, so the line and the palette's own content survive the erase.
    unten.top = SInt16(hoehe + 1);
    EraseRect(&unten);
    MoveTo(1, SInt16(hoehe + 10));
    DrawString(Str255(zeile1));
    MoveTo(1, SInt16(2 * hoehe + 10));
    DrawString(Str255(zeile2));
    SetPort(gerettet);
}

// Size and clip are restored only if the window still exists, but the region is freed in either
// case. Clearing both members makes a second call do nothing.
void Pipettenanzeige::Schliessen() {
    if (fenster && IsValidWindowPtr(fenster)) {
        SizeWindow(fenster, SInt16(alt.right - alt.left), SInt16(alt.bottom - alt.top), true);
        if (altclip) {
            GrafPtr gerettet = nullptr;
            GetPort(&gerettet);
            SetPortWindowPort(fenster);
            SetClip(altclip);
            SetPort(gerettet);
        }
    }
    if (altclip) DisposeRgn(altclip);
    altclip = nullptr;
    fenster = nullptr;
}

}  // namespace pv::tools

// At the indexed depths one pixel is read and `art` has no effect, since averaged indices would
// mean nothing. At the direct depths `index` is left as it was.
bool Punktfarbeholen(Bildrec* bild, SInt32 h, SInt32 v, SInt16& index, RGBColor& farbe, SInt32 art) {
    if (!bild || !bild->Bildgworld || bild->Bildbreite <= 0 || bild->Bildhoehe <= 0) return false;
    Farbsumme summe;
    if (bild->Bildtiefe <= 8) {
        index = SInt16(Probelesen(bild, h, v, summe));
        farbe = Pixelpalettenfarbe(bild, index);
        return true;
    }
    // `art` counts from 1 as the single pixel: 3 gives r = 2, a square of 5 x 5 with 25 samples.
    // Values below 1 count as 1.
    const SInt32 r = std::max<SInt32>(art, 1) - 1;
    for (SInt32 y = v - r; y <= v + r; ++y)
        for (SInt32 x = h - r; x <= h + r; ++x) Probelesen(bild, x, y, summe);
    farbe = Summenfarbe(summe, bild->Bildtiefe);
    return true;
}

// x1 and y1 lie just outside the area. Equal corners still read one pixel: x0 = x1 = 4 gives xe =
// 5. At the indexed depths only the pixel at (x0, y0) counts.
bool Flaechenfarbeholen(Bildrec* bild, SInt32 x0, SInt32 y0, SInt32 x1, SInt32 y1, SInt16& index, RGBColor& farbe) {
    if (!bild || !bild->Bildgworld || bild->Bildbreite <= 0 || bild->Bildhoehe <= 0) return false;
    if (bild->Bildtiefe <= 8) return Punktfarbeholen(bild, x0, y0, index, farbe, 1);
    Farbsumme summe;
    const SInt32 xe = std::max(x1, x0 + 1), ye = std::max(y1, y0 + 1);
    for (SInt32 y = y0; y < ye; ++y)
        for (SInt32 x = x0; x < xe; ++x) Probelesen(bild, x, y, summe);
    farbe = Summenfarbe(summe, bild->Bildtiefe);
    return true;
}

void Werkzeugmalenoderradieren(Bildrec* bild, Point where, SInt16 art, bool shift) {
    if (!bild || !bild->Bildgworld || !bild->Bildfenster || !G_origingParameterPtr) return;
    const Parameterrec& p = Pinselparameter();
    const bool radierer = art == kRadierer;
    Prvsetportvonwindow(bild->Bildfenster);
    Bildclippen(bild, true);
    // Called once, before the first pixel changes, so that undo covers the whole stroke and not a
    // single step.
    Bildretten(bild, radierer ? kRadiererundo : kBleistiftundo, kUndoinhaltpixel, true);

    SInt32 rb = std::max<SInt32>(1, p.Edittoolwidth), rh = std::max<SInt32>(1, p.Edittoolheight);
    // With this preference the eraser keeps its size on the screen: a width of 8 at zoom 4 erases
    // 2 image pixels, at zoom 0.5 it erases 16. It never falls below 1. The pencil uses
    // Stiftbreite instead.
    if (p.Editusescreenresolutionforeraser != 0 && bild->Zoomfaktorx > 0 && bild->Zoomfaktory > 0) {
        rb = std::max<SInt32>(1, pv::tools::Naechste(p.Edittoolwidth / bild->Zoomfaktorx));
        rh = std::max<SInt32>(1, pv::tools::Naechste(p.Edittoolheight / bild->Zoomfaktory));
    }
    const SInt32 stift = std::max<SInt32>(1, bild->Stiftbreite);
    GWorldPtr alpha = p.Editdrawinalphachannel != 0 ? bild->Alphagworld : nullptr;

    pv::tools::Strichverfolgen(where, shift, [&](Point von, Point bis) {
        Point p0 = Bildpunkt(bild, von), p1 = Bildpunkt(bild, bis);
        PrvLongRect geaendert{0, 0, 0, 0};
        // Port and colours are set up anew for each step, because the end of each step returns to
        // the window to show the result.
        Portsetzen(bild, false);
        Farbensetzen(bild, false);
        if (!radierer) {
            const SInt16 halb = SInt16(stift / 2);
            // QuickDraw's pen hangs to the right of and below its point. Moving back by half
            // centres it: a pen of 5 moves by 2 and covers -2 to +2.
            p0.h -= halb, p0.v -= halb, p1.h -= halb, p1.v -= halb;
            PenSize(SInt16(stift), SInt16(stift));
            // Transfermodus counts from patCopy, so 0 paints plainly. The mode is set back after
            // the line so that it does not affect later drawing in this port.
            PenMode(SInt16(bild->Transfermodus + patCopy));
            MoveTo(p0.h, p0.v);
            LineTo(p1.h, p1.v);
            PenMode(patCopy);
            // A full pen width on every side covers the pen's overhang to the right and below.
            geaendert = PrvLongRect{std::min(p0.h, p1.h) - stift, std::min(p0.v, p1.v) - stift,
                                    std::max(p0.h, p1.h) + stift, std::max(p0.v, p1.v) + stift};
            if (alpha) {
                pv::bridges::GWorldLock sperre(alpha);
                GWorldRetten();
                PrvSetGWorld(alpha);
                PenNormal();
                ForeColor(blackColor);
                BackColor(whiteColor);
                MoveTo(p0.h, p0.v);
                LineTo(p1.h, p1.v);
                GWorldRestaurieren();
            }
        } else {
            // Stamps the eraser's shape at every point between the two mouse positions; stamping
            // only at the ends would leave gaps in a fast stroke.
            pv::tools::Linieabschreiten(p0, p1, [&](SInt32 h, SInt32 v) {
                const Rect form{SInt16(v - rh / 2), SInt16(h - rb / 2), SInt16(v - rh / 2 + rh), SInt16(h - rb / 2 + rb)};
                // Erasing fills with the current port's background colour, so the same shape
                // serves the image, with the colours from Farbensetzen, and the alpha channel,
                // with white.
                auto loeschen = [&] {
                    if (bild->Pinselrund == 0)
                        EraseRect(&form);
                    else
                        EraseOval(&form);
                };
                loeschen();
                if (alpha) {
                    pv::bridges::GWorldLock sperre(alpha);
                    GWorldRetten();
                    PrvSetGWorld(alpha);
                    ForeColor(blackColor);
                    BackColor(whiteColor);
                    loeschen();
                    // Returns to the image's port, which the next point of the line erases in.
                    GWorldRestaurieren();
                }
                // Collects the area of all stamps in this step, each with a margin of one pixel.
                geaendert = pv::tools::Rechteckvereinigen(geaendert, PrvLongRect{form.left - 1, form.top - 1, form.right + 1, form.bottom + 1});
            });
        }
        Farbenzuruecksetzen(bild);
        Portzuruecksetzen(bild);
        pv::tools::Pinselschrittzeigen(bild, geaendert, p1);
    });

    Prvsetportvonwindow(bild->Bildfenster);
    Bildclippen(bild, false);
    Farbenzuruecksetzen(bild);
    // Reported once after the stroke; during it, Pinselschrittzeigen keeps the window current.
    Bildgeaendert(bild, true, true, false, false);
}

void Werkzeugabtasten(Bildrec* bild, bool command, bool shift) {
    if (!bild || !bild->Bildfenster || !bild->Bildgworld || !G_origingParameterPtr) return;
    Parameterrec& p = *G_origingParameterPtr;
    pv::tools::Pipettenanzeige anzeige;
    anzeige.Oeffnen(bild->Koordinatenfenster);
    // Limits the preference to 1 to 10, at most a square of 19 x 19 samples.
    const SInt32 radius = std::clamp<SInt32>(p.Editpipetteradius, 1, 10);

    auto aufnehmen = [&](Point maus) {
        Rect inhalt;
        GetWindowPortBounds(bild->Bildfenster, &inhalt);
        // Positions outside the window or in the 15 points along its right and bottom edges are
        // passed over, and the last colour picked stays.
        if (maus.h < 0 || maus.v < 0 || maus.h >= inhalt.right - 15 || maus.v >= inhalt.bottom - 15) return;
        SInt32 x = 0, y = 0;
        Punktingrafikumrechnenxy(bild, maus, x, y);
        const bool hinten = command || bild->Werkzeugcode == kRadiererwerkzeug;
        SInt16 index = hinten ? bild->Hintergrundindex : bild->Vordergrundindex;
        RGBColor farbe{};
        // With shift at the direct depths, a rectangle is dragged out and its mean taken. This
        // always sets the foreground colour, even with command held. The corners are sorted
        // afterwards, as the drag may run up or to the left.
        if (shift && bild->Bildtiefe > 8) {
            SInt32 x0 = x, y0 = y, x1 = x, y1 = y;
            Verschieben(bild, maus, x0, y0, x1, y1, true, true, false, false, false, true);
            Flaechenfarbeholen(bild, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1), index, farbe);
            bild->Vordergrundfarbe = farbe;
            p.Editlastvcolor = farbe;
        } else {
            Punktfarbeholen(bild, x, y, index, farbe, radius);
            if (bild->Bildtiefe <= 8) farbe = Pixelpalettenfarbe(bild, index);
            // A reference to the image's own field: the old swatch has to be unmarked through it
            // before the new index is stored below.
            SInt16& altindex = hinten ? bild->Hintergrundindex : bild->Vordergrundindex;
            if (bild->Bildtiefe <= 8 && index != altindex) {
                Farbfeldmarkieren(bild, altindex, false, bild->Farbenfenster);
                Farbfeldmarkieren(bild, index, true, bild->Farbenfenster);
            }
            if (bild->Bildtiefe <= 8) altindex = index;
            (hinten ? bild->Hintergrundfarbe : bild->Vordergrundfarbe) = farbe;
            (hinten ? p.Editlasthcolor : p.Editlastvcolor) = farbe;
        }
        Farbefuerallefenstersetzen(bild, bild->Vordergrundindex, bild->Vordergrundfarbe, bild->Hintergrundindex,
                                   bild->Hintergrundfarbe);
        Koordinatenausgeben(bild, x + 1, y + 1, false, false);
        if (!bild->Koordinatenfenster) Detailausgeben(bild, x + 1, y + 1);
        anzeige.Zeigen(farbe);
        Werkzeugkistefarbfeldermalen(bild);
        Werkzeugkistemustermalen(bild);
    };

    Prvsetportvonwindow(bild->Bildfenster);
    Point maus{};
    GetMouse(&maus);
    aufnehmen(maus);
    bool unten = true;
    while (unten) {
        // The button is read before the position, so the point of release is still picked up
        // before the loop ends.
        unten = StillDown();
        Point jetzt{};
        GetMouse(&jetzt);
        if (unten && jetzt.h == maus.h && jetzt.v == maus.v) {
            bool s = false;
            Wartenaufmaus(jetzt, false, s);
        }
        if (jetzt.h != maus.h || jetzt.v != maus.v) {
            maus = jetzt;
            aufnehmen(maus);
        }
    }
    // Gives the coordinates palette its old size and clip back, which the destructor is not relied
    // on to do.
    anzeige.Schliessen();
    Farbefuerallefenstersetzen(bild, bild->Vordergrundindex, bild->Vordergrundfarbe, bild->Hintergrundindex,
                               bild->Hintergrundfarbe);
    if (bild->Musterauswahlfenster) Invalfenster(bild->Musterauswahlfenster);
}
