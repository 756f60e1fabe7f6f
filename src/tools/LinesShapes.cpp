/*
 * Draws lines, rectangles, rounded rectangles and ovals into an image while the mouse is dragged.
 * Werkzeugelement runs the drag: it draws a preview into the temporary buffers, swaps them with
 * the image's for the redraw, and at the end saves undo and draws the shape into the image.
 * Formausgeben chooses between plain QuickDraw and smoothed drawing. Smoothing uses a bitmap
 * context where depth, mode and pattern allow it, otherwise a one-bit mask of twice the size. Pen
 * width, colours and pattern come from the image record, shape options from the preferences.
 */
#include "tools/LinesShapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <utility>

#include "bridges/PrvCoreGraphics.h"
#include "bridges/PrvGWorld.h"
#include "effects/Undo.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "foundation/SmallUtilities.h"
#include "foundation/Utilities.h"
#include "platform/graphics/CoreGraphics.h"
#include "platform/ui/Events.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "records/UndoContents.h"
#include "tools/CoordinatesPalette.h"
#include "tools/DetailPalette.h"
#include "tools/PencilEraser.h"
#include "tools/RubberBand.h"
#include "tools/Selection.h"
#include "tools/ToolColours.h"
#include "tools/WindowDrawingHelpers.h"
#include "windows/ImageDrawing.h"
#include "windows/WindowTitles.h"

namespace {

using pv::tools::Naechste;

const Parameterrec& Formparameter() { return *G_origingParameterPtr; }

// Clamps instead of wrapping: 40000 becomes 32767, where a bare cast would give -25536.
SInt16 Formkurz(SInt32 v) { return SInt16(std::clamp<SInt32>(v, -32768, 32767)); }

// The undo text of a shape: 4 line, 5/6 rectangle, 7/8 rounded, 9/10 oval
// (filled / framed).
SInt16 Formundotext(SInt16 form, bool gefuellt) {
    if (form == kFormlinie) return 4;
    // Fits area shapes numbered 0, 1 and 2: a framed shape 1 gives 5 + 2 + 1 = 8.
    return SInt16(5 + 2 * form + (gefuellt ? 0 : 1));
}

// Which part of an area shape is drawn: both, the interior only or the
// outline only (the anti-aliased drawing lays them in their own colours).
enum class Teil { alles, innen, rand };

// The QuickDraw drawing of a shape in the current port, whose pen, mode
// and colours are set; scale 2 doubles the corner radii and the arrowheads.
void Formzeichnen(Bildrec* bild, SInt16 form, Point p1, Point p2, bool gefuellt, SInt16 penH, SInt16 penV,
                  SInt32 massstab, Teil teil, bool farben = true) {
    const Parameterrec& p = Formparameter();
    if (form != kFormlinie) {
        // QuickDraw leaves out the right and bottom edge, so one pixel (two at double scale) is
        // added to include the end point: a drag from 10 to 20 gives 10 to 21.
        Rect r{std::min(p1.v, p2.v), std::min(p1.h, p2.h), Formkurz(std::max(p1.v, p2.v) + massstab),
               Formkurz(std::max(p1.h, p2.h) + massstab)};
        const SInt16 rx = Formkurz(2 * p.Editroundedrectxradius * massstab);
        const SInt16 ry = Formkurz(2 * p.Editroundedrectyradius * massstab);
        if (gefuellt && teil != Teil::rand) {
            // A mask is drawn with `farben` false and must keep its black, so the image's colours
            // stay out of it.
            if (farben && p.Editusebackgroundcolorforfill != 0) RGBForeColor(&bild->Hintergrundfarbe);
            switch (form) {
            case kFormrechteck: PaintRect(&r); break;
            case kFormrundrechteck: PaintRoundRect(&r, rx, ry); break;
            default: PaintOval(&r); break;
            }
            // The fill may have changed the foreground colour and used a pattern; both are set
            // back so that the outline comes out solid in the tool's colour.
            if (farben) Farbensetzen(bild, gefuellt);
            Prvsetpatblack();
        }
        if (teil == Teil::innen) return;
        switch (form) {
        case kFormrechteck: FrameRect(&r); break;
        case kFormrundrechteck: FrameRoundRect(&r, rx, ry); break;
        default: FrameOval(&r); break;
        }
        return;
    }
    SInt32 x0 = p1.h, y0 = p1.v, x1 = p2.h, y1 = p2.v;
    const double laenge = std::hypot(double(x1 - x0), double(y1 - y0));
    const SInt32 art = p.Editlinetype;
    SInt32 ax0 = x0, ay0 = y0, ax1 = x1, ay1 = y1;
    if (laenge > 0 && art >= 1) {
        const SInt32 dx = Naechste(2.0 * penH * (x1 - x0) / laenge), dy = Naechste(2.0 * penV * (y1 - y0) / laenge);
        ax0 += dx;
        ay0 += dy;
        if (art == 2) {
            ax1 -= dx;
            ay1 -= dy;
        }
    }
    // The QuickDraw pen hangs to the right of and below its position; taking off half its size
    // centres the stroke. A pen of 5 is moved by 2.
    MoveTo(Formkurz(ax0 - penH / 2), Formkurz(ay0 - penV / 2));
    LineTo(Formkurz(ax1 - penH / 2), Formkurz(ay1 - penV / 2));
    // The head sits at the first point passed and the second gives its direction: types from 1 up
    // get one at p2, type 2 another at p1.
    if (art >= 1) Pfeilspitzezeichnen(x1, y1, x0, y0, penH, massstab, nullptr);
    if (art == 2) Pfeilspitzezeichnen(x0, y0, x1, y1, penH, massstab, nullptr);
}

// Makes the buffer the port with a fresh pen, then the pen and colours of
// the tool.
void Formport(Bildrec* bild, GWorldPtr puffer, bool gefuellt, SInt16 penH, SInt16 penV) {
    pv::tools::Pufferalsport(puffer, false);
    PenSize(penH, penV);
    Farbensetzen(bild, gefuellt);
    // Transfermodus counts from 0 like the source modes; adding patCopy (8) makes it a pattern
    // mode, so 1 becomes patOr (9).
    PenMode(SInt16(bild->Transfermodus + patCopy));
}

// The direct anti-aliased drawing of a 32-bit buffer through a bitmap
// context (y up); false when no context can be made.
bool Glattdirekt(Bildrec* bild, SInt16 form, Point p1, Point p2, bool gefuellt, GWorldPtr puffer, bool grau) {
    const Parameterrec& p = Formparameter();
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(puffer, &breite, &hoehe);
    // Held until the function returns, because the context draws straight into the buffer's
    // memory.
    pv::bridges::GWorldLock sperre(puffer);
    CGContextRef kontext = nullptr;
    if (PrvCreateBitmapContext(PrvGetBaseAddr(puffer), breite, hoehe, &kontext, PrvGetRowBytes(puffer),
                               grau ? 8 : 32) != noErr ||
        !kontext)
        return false;
    auto komponenten = [](const RGBColor& c) {
        return std::array<double, 3>{(c.red >> 8) / 255.0, (c.green >> 8) / 255.0, (c.blue >> 8) / 255.0};
    };
    // The grey case is the 8-bit alpha buffer, where outline and fill are both drawn black
    // whatever the tool's colours are.
    const auto vorne = grau ? std::array<double, 3>{0, 0, 0} : komponenten(bild->Vordergrundfarbe);
    const auto fuellung = grau ? vorne
                               : (gefuellt && p.Editusebackgroundcolorforfill != 0 ? komponenten(bild->Hintergrundfarbe)
                                                                                    : vorne);
    CGContextSetRGBStrokeColor(kontext, vorne[0], vorne[1], vorne[2], 1.0);
    CGContextSetRGBFillColor(kontext, fuellung[0], fuellung[1], fuellung[2], 1.0);
    CGContextSetLineWidth(kontext, std::max<SInt16>(1, bild->Stiftbreite));
    // The context counts y upwards, so rows are mirrored: in a buffer 100 high, row 0 becomes 99
    // and row 99 becomes 0.
    double x0 = p1.h, y0 = hoehe - p1.v - 1, x1 = p2.h, y1 = hoehe - p2.v - 1;
    if (form != kFormlinie) {
        // After the swaps x0 is the left and y1 the lower edge, which makes width and height of
        // the rectangle non-negative for a drag in any direction.
        if (x0 > x1) std::swap(x0, x1);
        if (y0 < y1) std::swap(y0, y1);
        const CGRect r = CGRectMake(x0, y1, x1 - x0, y0 - y1);
        if (form == kFormoval) {
            if (gefuellt) CGContextFillEllipseInRect(kontext, r);
            CGContextStrokeEllipseInRect(kontext, r);
        } else {
            // Rounded rectangles would come out with square corners here; Formausgeben therefore
            // sends them to Elementzeichnen.
            if (gefuellt) CGContextFillRect(kontext, r);
            CGContextStrokeRect(kontext, r);
        }
    } else {
        double a0 = x0, b0 = y0, a1 = x1, b1 = y1;
        const double laenge = std::hypot(x1 - x0, y1 - y0);
        if (p.Editlinetype >= 1 && laenge > 0) {
            const double dx = 3 * (x1 - x0) / laenge, dy = 3 * (y1 - y0) / laenge;
            a0 += dx, b0 += dy, a1 -= dx, b1 -= dy;
        }
        CGContextBeginPath(kontext);
        CGContextMoveToPoint(kontext, a0, b0);
        CGContextAddLineToPoint(kontext, a1, b1);
        CGContextStrokePath(kontext);
        // Arrowheads are filled paths, and the fill colour may still be the background colour, so
        // it is set to the line's colour first.
        CGContextSetRGBFillColor(kontext, vorne[0], vorne[1], vorne[2], 1.0);
        if (p.Editlinetype >= 1)
            Pfeilspitzezeichnen(SInt32(x1), SInt32(y1), SInt32(x0), SInt32(y0), bild->Stiftbreite, 1, kontext);
        if (p.Editlinetype == 2)
            Pfeilspitzezeichnen(SInt32(x0), SInt32(y0), SInt32(x1), SInt32(y1), bild->Stiftbreite, 1, kontext);
    }
    // Pending drawing has to reach the buffer before the context is released and the lock ends.
    CGContextFlush(kontext);
    PrvReleaseContext(&kontext);
    return true;
}

// The colour of a pixel blended towards `farbe` by the share c (0..1).
UInt8 Mischen(UInt8 alt, UInt8 neu, double c) { return UInt8(std::lround(alt + (neu - alt) * c)); }

// The anti-aliased drawing by supersampling: the shape is drawn at twice
// the scale into a one-bit mask, and each target pixel takes the colour in
// the share of its four mask pixels that are set.
void Glattdoppelt(Bildrec* bild, SInt16 form, Point p1, Point p2, bool gefuellt, SInt16 penH, SInt16 penV,
                  GWorldPtr puffer) {
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(puffer, &breite, &hoehe);
    const SInt32 stift = std::max<SInt32>(1, bild->Stiftbreite);
    SInt32 l = std::min(p1.h, p2.h), t = std::min(p1.v, p2.v), r = std::max(p1.h, p2.h) + 1,
           b = std::max(p1.v, p2.v) + 1;
    // Lines get room on all sides for their arrowheads and pen. Area shapes grow by the pen width
    // to the right and below: with a pen of 3, a drag from 10 to 20 covers 10 to 24.
    const SInt32 rand = form == kFormlinie ? stift + 32 : 0;
    l -= rand, t -= rand, r += form == kFormlinie ? rand : stift, b += form == kFormlinie ? rand : stift;
    // Cut to the buffer, since the pixel loop below writes without further bounds checks; a shape
    // wholly outside ends at the next test.
    l = std::max<SInt32>(l, 0), t = std::max<SInt32>(t, 0), r = std::min(r, breite), b = std::min(b, hoehe);
    if (l >= r || t >= b) return;
    const SInt32 w = r - l, h = b - t;
    // Moves the points into the mask: relative to the box and doubled, so an h of 15 in a box
    // starting at 10 becomes 10.
    const Point q1{Formkurz(2 * (p1.v - t)), Formkurz(2 * (p1.h - l))};
    const Point q2{Formkurz(2 * (p2.v - t)), Formkurz(2 * (p2.h - l))};
    const SInt32 tiefe = PrvGetPixelDepth(puffer);
    pv::bridges::GWorldLock sperre(puffer);
    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(puffer));
    const SInt32 zeilenbytes = PrvGetRowBytes(puffer);

    // Draws one part of the shape into a mask of its own and blends it into the buffer, with
    // `farbe` at 32 and 16 bits and `index` at 8. When no mask can be made, that part is left out
    // without a message.
    auto lage = [&](Teil teil, const RGBColor& farbe, SInt16 index) {
        GWorldPtr maske = nullptr;
        if (PrvNewGWorld(&maske, 2 * w, 2 * h, 1, nullptr) != 0 || !maske) return;
        PrvLockGWorld(maske);
        pv::tools::Pufferalsport(maske, true);
        PenSize(Formkurz(2 * penH), Formkurz(2 * penV));
        if (gefuellt) {
            Pattern muster{};
            // Patterns count from 1; an unset or negative index takes the first.
            GetIndPattern(&muster, 0, SInt16(bild->Musterindex > 0 ? bild->Musterindex : 1));
            PenPat(&muster);
        }
        Formzeichnen(bild, form, q1, q2, gefuellt, Formkurz(2 * penH), Formkurz(2 * penV), 2, teil, false);
        ForeColor(blackColor);
        // The port has to leave the mask before the mask is disposed at the end.
        GWorldRestaurieren();
        const auto* m = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(maske));
        const SInt32 mz = PrvGetRowBytes(maske);
        // The leftmost pixel is the highest bit of its byte: x = 10 is found in byte 1 after a
        // shift by 5.
        auto gesetzt = [&](SInt32 x, SInt32 y) { return (m[y * mz + (x >> 3)] >> (7 - (x & 7))) & 1; };
        for (SInt32 y = 0; y < h; ++y) {
            UInt8* zeile = basis + Size(t + y) * zeilenbytes;
            for (SInt32 x = 0; x < w; ++x) {
                // Counts the set pixels of the 2 by 2 block behind a target pixel; 0 leaves it
                // untouched, 4 replaces its colour.
                const int n = gesetzt(2 * x, 2 * y) + gesetzt(2 * x + 1, 2 * y) + gesetzt(2 * x, 2 * y + 1) +
                              gesetzt(2 * x + 1, 2 * y + 1);
                if (!n) continue;
                const double c = n / 4.0;
                const SInt32 px = l + x;
                if (tiefe == 32) {
                    // Byte 0 of the pixel is left as it is; red, green and blue follow it.
                    UInt8* q = zeile + 4 * px;
                    q[1] = Mischen(q[1], UInt8(farbe.red >> 8), c);
                    q[2] = Mischen(q[2], UInt8(farbe.green >> 8), c);
                    q[3] = Mischen(q[3], UInt8(farbe.blue >> 8), c);
                } else if (tiefe == 16) {
                    // Five bits per channel, high byte first whatever the processor's byte order.
                    // The new colour is cut from 16 to 5 bits: white over black with two of four
                    // mask pixels set gives 15.5, rounded to 16.
                    const SInt32 wort = (SInt32(zeile[2 * px]) << 8) | zeile[2 * px + 1];
                    auto kanal = [&](SInt32 alt, UInt16 neu) {
                        return SInt32(std::lround(alt + ((neu >> 11) - alt) * c)) & 31;
                    };
                    const SInt32 neu = kanal((wort >> 10) & 31, farbe.red) << 10 |
                                       kanal((wort >> 5) & 31, farbe.green) << 5 | kanal(wort & 31, farbe.blue);
                    zeile[2 * px] = UInt8(neu >> 8);
                    zeile[2 * px + 1] = UInt8(neu);
                } else if (tiefe == 8 && n >= 2) {
                    // A palette index cannot be blended, so the pixel changes wholly once at least
                    // half of its block is set.
                    zeile[px] = UInt8(index);
                }
            }
        }
        PrvUnlockGWorld(maske);
        PrvDisposeGWorld(&maske);
    };
    const Parameterrec& p = Formparameter();
    if (form != kFormlinie && gefuellt) {
        const bool hinten = p.Editusebackgroundcolorforfill != 0;
        // The outline follows the interior so that it lies on top where their smoothed edges meet.
        lage(Teil::innen, hinten ? bild->Hintergrundfarbe : bild->Vordergrundfarbe,
             hinten ? bild->Hintergrundindex : bild->Vordergrundindex);
        lage(Teil::rand, bild->Vordergrundfarbe, bild->Vordergrundindex);
    } else {
        lage(Teil::alles, bild->Vordergrundfarbe, bild->Vordergrundindex);
    }
}

// The shape of a drag in the buffers given (the image's or the preview's).
void Formausgeben(Bildrec* bild, SInt16 form, Point a, Point m, bool gefuellt, GWorldPtr puffer, GWorldPtr alpha) {
    // Pen widths below 1 are raised to 1. The alpha buffer is passed on for smoothed drawing
    // alone; after the plain way Werkzeugelement draws it separately.
    const SInt16 stift = SInt16(std::max<SInt32>(1, bild->Stiftbreite));
    if (bild->Textglaettung != 0 && form != kFormrundrechteck)
        Elementglattzeichnen(bild, form, a, m, gefuellt, stift, stift, puffer, alpha);
    else
        Elementzeichnen(bild, form, a, m, gefuellt, stift, stift, puffer);
}

// The box around two points given in any order, widened by `rand` on all four sides.
PrvLongRect Umgebung(Point a, Point m, SInt32 rand) {
    return PrvLongRect{std::min(a.h, m.h) - rand, std::min(a.v, m.v) - rand, std::max(a.h, m.h) + rand,
                       std::max(a.v, m.v) + rand};
}

}  // namespace

// Snaps a window point twice: to the grid in image pixels when it is active, then to the window
// position where an enlarged image pixel begins. The point stays in window coordinates throughout.
void Punktaufrasterziehen(const Bildrec* bild, Point& punkt) {
    if (!bild || !G_origingParameterPtr) return;
    const Parameterrec& p = Formparameter();
    if (p.Editgridactive != 0 && p.Editgridx > 0 && p.Editgridy > 0) {
        SInt32 x = 0, y = 0;
        Punktingrafikumrechnenxyohnecheck(bild, punkt, x, y);
        // Adding half a step before the division rounds to the nearest line: at a step of 10, 14
        // goes to 10 and 15 to 20.
        x = p.Editgridx * ((x + p.Editgridx / 2) / p.Editgridx);
        y = p.Editgridy * ((y + p.Editgridy / 2) / p.Editgridy);
        SInt32 h = 0, v = 0;
        Grafikinbildschirmumrechnen(bild, x, y, h, v);
        punkt = Point{Formkurz(v), Formkurz(h)};
    }
    const SInt32 zh = Naechste(bild->Zoomfaktorx), zv = Naechste(bild->Zoomfaktory);
    // A zoom that rounds to 0 skips this step, which also keeps the divisions below from dividing
    // by 0.
    if (zh >= 1 && zv >= 1) {
        // The raster starts at the image's first pixel in the window.
        const SInt32 oh = bild->Destoffsetx, ov = bild->Destoffsety;
        // With the image at 5 and a zoom of 4, an h of 15 becomes 5 + 4 * 2 = 13.
        punkt.h = Formkurz(oh + zh * ((punkt.h - oh) / zh));
        punkt.v = Formkurz(ov + zv * ((punkt.v - ov) / zv));
    }
}

// Builds the triangle lying along the x axis, turns it to the direction from the first to the
// second point and moves it to the first. It is filled in the context when one is given, in its
// current fill colour, else row by row in the current port.
void Pfeilspitzezeichnen(SInt32 x0, SInt32 y0, SInt32 x1, SInt32 y1, SInt32 stift, SInt32 groesse,
                         CGContext* kontext) {
    const double winkel = Arctan2(double(y1 - y0), double(x1 - x0));
    const double s = double(groesse) * std::max<SInt32>(1, G_origingParameterPtr ? G_origingParameterPtr->Editlinearrowsize : 1);
    // Two base corners and the tip, which reaches beyond the end point by the pen width. For a pen
    // of 1 and a size of 3 they are (7, 4), (7, -4) and (-1, 0).
    const double ecken[3][2] = {{stift + 2 * s, stift + s}, {stift + 2 * s, -(stift + s)}, {double(-stift), 0.0}};
    double px[3], py[3];
    for (int i = 0; i < 3; ++i) {
        px[i] = double(Naechste(ecken[i][0] * std::cos(winkel) - ecken[i][1] * std::sin(winkel) + x0));
        py[i] = double(Naechste(ecken[i][0] * std::sin(winkel) + ecken[i][1] * std::cos(winkel) + y0));
    }
    if (kontext) {
        CGContextBeginPath(kontext);
        CGContextMoveToPoint(kontext, px[0], py[0]);
        CGContextAddLineToPoint(kontext, px[1], py[1]);
        CGContextAddLineToPoint(kontext, px[2], py[2]);
        CGContextClosePath(kontext);
        CGContextFillPath(kontext);
        return;
    }
    // The triangle row by row: each row's span of pixel centres inside it.
    const SInt32 oben = SInt32(*std::min_element(py, py + 3)), unten = SInt32(*std::max_element(py, py + 3));
    PenState gerettet;
    GetPenState(&gerettet);
    PenSize(1, 1);
    for (SInt32 y = oben; y <= unten; ++y) {
        const double yc = y + 0.5;
        // Starts reversed, so a row that meets no edge keeps links above rechts and is skipped.
        double links = 1e9, rechts = -1e9;
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3;
            const double ya = py[i] + 0.5, yb = py[j] + 0.5;
            if ((yc < std::min(ya, yb)) || (yc > std::max(ya, yb))) continue;
            // A level edge would divide by 0 in the interpolation; both its ends count instead.
            if (ya == yb) {
                links = std::min({links, px[i], px[j]});
                rechts = std::max({rechts, px[i], px[j]});
                continue;
            }
            const double x = px[i] + (px[j] - px[i]) * (yc - ya) / (yb - ya);
            links = std::min(links, x);
            rechts = std::max(rechts, x);
        }
        if (links > rechts) continue;
        const Rect zeile{Formkurz(y), Formkurz(SInt32(std::lround(links))), Formkurz(y + 1),
                         Formkurz(SInt32(std::lround(rechts)) + 1)};
        PaintRect(&zeile);
    }
    SetPenState(&gerettet);
}

// The plain drawing into one buffer. Pen and colours are reset while the buffer is still the port,
// and the earlier port comes back last.
void Elementzeichnen(Bildrec* bild, SInt16 form, Point p1, Point p2, bool gefuellt, SInt16 penH, SInt16 penV,
                     GWorldPtr puffer) {
    if (!bild || !puffer || !G_origingParameterPtr) return;
    pv::bridges::GWorldLock sperre(puffer);
    Formport(bild, puffer, gefuellt, penH, penV);
    Formzeichnen(bild, form, p1, p2, gefuellt, penH, penV, 1, Teil::alles);
    PenNormal();
    Farbenzuruecksetzen(bild);
    GWorldRestaurieren();
}

void Elementglattzeichnen(Bildrec* bild, SInt16 form, Point p1, Point p2, bool gefuellt, SInt16 penH, SInt16 penV,
                          GWorldPtr puffer, GWorldPtr alphapuffer) {
    if (!bild || !puffer || !G_origingParameterPtr) return;
    const Parameterrec& p = Formparameter();
    // The context paints plain colours, so it serves 32-bit buffers in copy mode, and filled
    // shapes just with pattern 1. In other cases, or when no context can be made, the mask way
    // below is taken.
    const bool direkt = PrvGetPixelDepth(puffer) == 32 && bild->Transfermodus == 0 &&
                        (bild->Musterindex == 1 || !gefuellt);
    const bool mitalpha = alphapuffer && p.Editdrawinalphachannel != 0;
    if (direkt && Glattdirekt(bild, form, p1, p2, gefuellt, puffer, false)) {
        if (mitalpha) Glattdirekt(bild, form, p1, p2, gefuellt, alphapuffer, true);
        return;
    }
    Glattdoppelt(bild, form, p1, p2, gefuellt, penH, penV, puffer);
    if (mitalpha) Elementzeichnen(bild, form, p1, p2, gefuellt, penH, penV, alphapuffer);
}

void Werkzeugelement(Bildrec* bild, Point where, SInt16 form, bool gefuellt) {
    if (!bild || !bild->Bildgworld || !bild->Bildfenster || !G_origingParameterPtr) return;
    // A button already released means there was no drag, and nothing is drawn or saved.
    if (!Button()) return;
    const Parameterrec& p = Formparameter();
    const Rect alles{0, 0, Formkurz(bild->Bildhoehe), Formkurz(bild->Bildbreite)};
    Updatetempgworld(bild, alles);
    Point start = where;
    Punktaufrasterziehen(bild, start);
    Prvsetportvonwindow(bild->Bildfenster);
    Bildclippen(bild, true);
    const SInt32 stift = std::max<SInt32>(1, bild->Stiftbreite);

    Point A = start, M = start;
    // Turns a mouse position into the shape's corners A and M in window coordinates, afresh from
    // `start`, so earlier passes leave no trace.
    auto berechnen = [&](Point maus, bool shift) {
        M = maus;
        Punktaufrasterziehen(bild, M);
        A = start;
        const bool mitte = bild->Vonmittezeichnen == 1 && form != kFormlinie;
        if (mitte) {
            // Drawing from the centre mirrors the mouse about the start: from 50, a mouse at 70
            // puts A at 30, and one at 40 puts it at 60.
            A.h = Formkurz(M.h > A.h ? start.h - std::abs(M.h - start.h) : start.h + std::abs(M.h - start.h));
            A.v = Formkurz(M.v > A.v ? start.v - std::abs(M.v - start.v) : start.v + std::abs(M.v - start.v));
        }
        if (!shift) return;
        if (form == kFormlinie) {
            // Shift keeps the longer leg of a line: 30 across and 10 down becomes level. Equal
            // legs give an upright line.
            if (std::abs(start.h - M.h) > std::abs(start.v - M.v))
                M.v = start.v;
            else
                M.h = start.h;
            return;
        }
        const SInt32 a = std::abs(M.h - A.h) / 2, b = std::abs(M.v - A.v) / 2;
        if (a == b) return;
        // The longer side sets the square: 40 by 10 has halves 20 and 5 and becomes 40 by 40. The
        // signs below keep the direction of the drag.
        const SInt32 m = std::max(a, b);
        if (mitte) {
            A = Point{Formkurz(start.v - m), Formkurz(start.h - m)};
            M = Point{Formkurz(start.v + m), Formkurz(start.h + m)};
        } else {
            const SInt32 sh = M.h >= A.h ? 1 : -1, sv = M.v >= A.v ? 1 : -1;
            A = start;
            M = Point{Formkurz(start.v + sv * 2 * m), Formkurz(start.h + sh * 2 * m)};
        }
        // The squared corners are computed, not taken from the mouse, and may lie off the raster.
        Punktaufrasterziehen(bild, A);
        Punktaufrasterziehen(bild, M);
    };
    auto bildpunkt = [&](Point fenster) {
        SInt32 x = 0, y = 0;
        Punktingrafikumrechnenxyohnecheck(bild, fenster, x, y);
        return Point{Formkurz(y), Formkurz(x)};
    };

    Point maus = where;
    bool shift = (GetCurrentKeyModifiers() & shiftKey) != 0;
    PrvLongRect vorher{0, 0, 0, 0};
    for (;;) {
        berechnen(maus, shift);
        const Point a = bildpunkt(A), m = bildpunkt(M);
        if (bild->Tempgworld) {
            Formausgeben(bild, form, a, m, gefuellt, bild->Tempgworld, bild->Tempalphagworld);
            const PrvLongRect d = Umgebung(a, m, stift + 5);
            PrvLongRect beide = d;
            // The previous preview's area is redrawn too, so that it disappears from the window;
            // `vorher` is still empty on the first pass.
            if (vorher.left < vorher.right)
                beide = PrvLongRect{std::min(d.left, vorher.left), std::min(d.top, vorher.top),
                                    std::max(d.right, vorher.right), std::max(d.bottom, vorher.bottom)};
            // Redrawausschnitt is to show the preview, so the buffers change places for this one
            // call. They must be swapped back at once, or the preview would take the image's
            // place.
            std::swap(bild->Bildgworld, bild->Tempgworld);
            std::swap(bild->Alphagworld, bild->Tempalphagworld);
            Redrawausschnitt(bild, beide);
            std::swap(bild->Bildgworld, bild->Tempgworld);
            std::swap(bild->Alphagworld, bild->Tempalphagworld);
            vorher = d;
        }
        if (form == kFormlinie) {
            Koordinatenausgeben(bild, m.h + 1, m.v + 1, false, false);
        } else {
            const double zx = bild->Zoomfaktorx > 0 ? bild->Zoomfaktorx : 1.0;
            const double zy = bild->Zoomfaktory > 0 ? bild->Zoomfaktory : 1.0;
            // Window distances are divided by the zoom, and both end pixels count: 80 at a zoom of
            // 4 gives 21.
            Koordinatenausgeben(bild, SInt32(std::lround(std::abs(M.h - A.h) / zx)) + 1,
                                SInt32(std::lround(std::abs(M.v - A.v) / zy)) + 1, true, false);
        }
        Detailausgeben(bild, m.h + 1, m.v + 1);
        const bool unten = StillDown();
        Point neu{};
        GetMouse(&neu);
        bool neushift = (GetCurrentKeyModifiers() & shiftKey) != 0;
        // Waits just when mouse and Shift are unchanged since this pass began; a change that came
        // during drawing is handled at once.
        if (unten && neu.h == maus.h && neu.v == maus.v && neushift == shift) {
            neushift = shift;
            Wartenaufmaus(neu, true, neushift);
        }
        if (bild->Tempgworld) {
            const PrvLongRect weg = Umgebung(a, m, 32);
            // Refreshes the area of the shape in the temporary buffer, so that the next preview
            // does not pile up on this one.
            Updatetempgworld(bild, Rect{Formkurz(weg.top), Formkurz(weg.left), Formkurz(weg.bottom), Formkurz(weg.right)});
        }
        maus = neu;
        shift = neushift;
        if (!unten) break;
    }
    // The release position was read after the last preview, so the corners are computed once more.
    berechnen(maus, shift);
    Freetempgworld(bild, true);
    Farbenzuruecksetzen(bild);
    Bildclippen(bild, false);
    // A drag without extent leaves before undo is saved. Temporary buffers, colours and clipping
    // have been put back by then.
    if (A.h == M.h && A.v == M.v) return;

    Mausformsetzen(4);
    // Has to come before the first change to the image's buffers, so that undo holds the old
    // pixels.
    Bildretten(bild, Formundotext(form, gefuellt), kUndoinhaltpixel, true);
    Point a = bildpunkt(A), m = bildpunkt(M);
    if (p.Editcliptovisiblearea != 0) {
        auto klemmen = [&](Point& q) {
            // Corners beyond the image are pulled to its first or last pixel: in an image 100
            // wide, an h of 120 becomes 99.
            q.h = Formkurz(std::clamp<SInt32>(q.h, 0, bild->Bildbreite - 1));
            q.v = Formkurz(std::clamp<SInt32>(q.v, 0, bild->Bildhoehe - 1));
        };
        klemmen(a);
        klemmen(m);
    }
    GWorldPtr alpha = bild->Alphagworld;
    Formausgeben(bild, form, a, m, gefuellt, bild->Bildgworld, alpha);
    // The last condition is the opposite of the smoothing test in Formausgeben, so the alpha
    // buffer is not drawn twice.
    if (alpha && p.Editdrawinalphachannel != 0 && !(bild->Textglaettung != 0 && form != kFormrundrechteck)) {
        const SInt16 stift16 = SInt16(stift);
        Elementzeichnen(bild, form, a, m, gefuellt, stift16, stift16, alpha);
    }
    Prvsetportvonwindow(bild->Bildfenster);
    PenNormal();
    Mausformsetzen(0);
    Bildgeaendert(bild, true, true, false, false);
}
