/*
 * Turns mouse drags and arrow keys into rectangles in image pixels. Verschieben runs the drag:
 * each pass computes the moving corner, draws, blocks in Wartenaufmaus until something changes,
 * draws again with the same corners and scrolls if the mouse is at the window's edge. The corner
 * passes through the aspect ratio from Auswahlverhaeltnis first and Snapaufmcu second, so the grid
 * has the last word. Settings come from G_origingParameterPtr, which may be null.
 * Markierungverschieben is the keyboard counterpart and works on the selection stored in the
 * image.
 */
#include "tools/RubberBand.h"

#include <algorithm>
#include <cstdlib>

#include "bridges/PrvGWorld.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Utilities.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "tools/CoordinatesPalette.h"
#include "tools/DetailPalette.h"
#include "tools/Selection.h"
#include "records/Bildrec.h"
#include "windows/ImageDrawing.h"
#include "windows/ImageScrolling.h"
#include "windows/SelectionEnd.h"

using pv::tools::Naechste;

namespace {

// Virtual key codes of the arrow keys, not characters.
constexpr SInt16 kLinks = 123, kRechts = 124, kRunter = 125, kRauf = 126;

bool Shiftgedrueckt() { return (GetCurrentKeyModifiers() & shiftKey) != 0; }

// The pairs of the selection format kinds 3 to 14 (0: a separator or free).
constexpr SInt32 kFormate[][2] = {{0, 0},   {0, 0},   {0, 0},  {1, 1},   {0, 0}, {16, 9}, {15, 10}, {18, 13},
                                  {4, 3},   {10, 8},  {0, 0},  {10, 15}, {13, 18}, {3, 4}, {8, 10}};

// Lifts the selection into the image's floating buffers and clears its area.
void Heben(Bildrec* bild) {
    // An already floating selection is kept as it is. The area in the image is cleared only after
    // its pixels were fetched, so a failed fetch leaves the image unchanged.
    if (bild->Markierungsgworld || !bild->Markierungsregion) return;
    bool kopie = false;
    if (Pvgetselectiondata(bild, bild->Markierungsgworld, bild->Markierungsmaske, kopie))
        Pvdeleteselectioninmasterbitmap(bild);
}

// Equal values count as +1, so a corner level with its anchor still gets a direction: at 16:9 with
// dx 160 and y1 equal to y0, the height grows downwards by 90.
SInt32 Vorzeichen(SInt32 von, SInt32 nach) { return nach < von ? -1 : 1; }

}  // namespace

// breite and hoehe are written only on success; after false they keep the caller's values.
bool Auswahlverhaeltnis(const Bildrec* bild, SInt32& breite, SInt32& hoehe) {
    if (!G_origingParameterPtr) return false;
    const Parameterrec& p = *G_origingParameterPtr;
    SInt32 w = 0, h = 0;
    // This setting goes before the selection format, which is then not looked at.
    if (p.Scaleafterselection) {
        w = p.Scaleafterselectionwidth;
        h = p.Scaleafterselectionheight;
    } else {
        const SInt32 art = p.Editselectionformatkind;
        // Separator kinds such as 10 yield 0 by 0 and end as a free format at the zero test below.
        if (art >= 3 && art <= 14) {
            w = kFormate[art][0];
            h = kFormate[art][1];
        } else if (art == 16) {
            BitMap schirm{};
            GetQDGlobalsScreenBits(&schirm);
            w = schirm.bounds.right - schirm.bounds.left;
            h = schirm.bounds.bottom - schirm.bounds.top;
        } else if (art == 17) {
            if (!bild || !bild->Markierungsgworld) return false;
            PrvGetGWorldSize(bild->Markierungsgworld, &w, &h);
        } else if (art == 18) {
            if (!bild) return false;
            w = bild->Bildbreite;
            h = bild->Bildhoehe;
        } else if (art >= 20 && art <= 23) {
            // Kinds 20 to 23 index onwards from the first field, so the four x values, and
            // likewise the four y values, must stay adjacent and in order in Parameterrec.
            const SInt32* xs = &p.Editselarrx0;
            const SInt32* ys = &p.Editselarry0;
            w = xs[art - 20];
            h = ys[art - 20];
        } else {
            return false;
        }
    }
    if (w == 0 || h == 0) return false;
    // The lower bound matters to callers that divide by either side; negative settings become 1.
    breite = std::clamp<SInt32>(w, 1, 8192);
    hoehe = std::clamp<SInt32>(h, 1, 8192);
    return true;
}

void Snapaufmcu(SInt32& x, SInt32& y, const Bildrec* bild) {
    if (!bild || !G_origingParameterPtr) return;
    const Parameterrec& p = *G_origingParameterPtr;
    SInt32 gx = 0, gy = 0;
    // The JPEG grid takes precedence over the user's grid. A sampling factor of 2 gives steps of
    // 16 pixels.
    if (p.Losslessjpegcropping && bild->Jpegsamplingh && bild->Jpegsamplingv && bild->Jpegunveraendert) {
        gx = 8 * bild->Jpegsamplingh;
        gy = 8 * bild->Jpegsamplingv;
    } else if (p.Editgridactive) {
        gx = p.Editgridx;
        gy = p.Editgridy;
    }
    if (gx <= 0 || gy <= 0) return;
    // Rounds to the nearest grid line, halves upwards: with a step of 16, 23 becomes 16 and 24
    // becomes 32.
    x = ((gx / 2) + x) / gx * gx;
    y = ((gy / 2) + y) / gy * gy;
    // The last grid line can lie beyond the image: at width 108 and step 16, 105 snaps to 112 and
    // is brought back to 108.
    if (x > bild->Bildbreite) x = bild->Bildbreite;
    if (y > bild->Bildhoehe) y = bild->Bildhoehe;
}

void Verschieben(Bildrec* bild, Point maus, SInt32& x0, SInt32& y0, SInt32& x1, SInt32& y1, bool trackH, bool trackV,
                 bool floatA, bool floatB, bool ratioAllowed, bool inclusive) {
    if (!bild || !bild->Bildfenster) return;
    Parameterrec* p = G_origingParameterPtr;
    const SInt32 breite = bild->Bildbreite, hoehe = bild->Bildhoehe;

    // If lifting yields no pixels, the drag goes on as a plain outline, with the aspect presets if
    // they are allowed.
    bool schweben = floatA && floatB;
    if (schweben) {
        Heben(bild);
        if (!bild->Markierungsgworld) schweben = false;
    }
    SInt32 vorschaualt = 0;
    SInt32 rw = 1, rh = 1;
    bool verhaeltnis = false;
    if (schweben) {
        // From here to the release the preview setting is forced to 1 and the screen buffers are
        // in use. Both are undone after the loop, so a return added in between would leave them
        // behind.
        Copyscreentogworld(bild, 0, true, false);
        if (p) {
            vorschaualt = p->Editfullscreenpreview;
            p->Editfullscreenpreview = 1;
        }
        PrvGetGWorldSize(bild->Markierungsgworld, &rw, &rh);
        rw = std::clamp<SInt32>(rw, 1, 8192);
        rh = std::clamp<SInt32>(rh, 1, 8192);
    } else if (ratioAllowed) {
        verhaeltnis = Auswahlverhaeltnis(bild, rw, rh);
    }

    SInt32 kx = 0, ky = 0;
    Punktingrafikumrechnenxy(bild, maus, kx, ky);
    // Keeps the distance between the grab point and the corner, so the corner doesn't jump:
    // grabbed at 47 with x1 at 50, a mouse at 60 puts it at 63.
    const SInt32 offH = trackH ? x1 - kx : 0;
    const SInt32 offV = trackV ? y1 - ky : 0;

    bool shift = Shiftgedrueckt();
    SInt32 zx0 = x0, zy0 = y0;
    // The moving corner for the mouse at `jetzt` (and the shown anchor).
    auto ecke = [&](Point jetzt) {
        SInt32 mx = 0, my = 0;
        Punktingrafikumrechnenxyohnecheck(bild, jetzt, mx, my);
        if (trackH) x1 = mx + offH;
        if (trackV) y1 = my + offV;
        x1 = std::clamp<SInt32>(x1, 0, breite);
        y1 = std::clamp<SInt32>(y1, 0, hoehe);
        const SInt32 dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
        // Floating pixels keep their proportions only while shift is down. For an outline the
        // preset applies without shift, and shift turns it on its side, 16:9 into 9:16.
        const bool mitverhaeltnis = schweben ? shift : verhaeltnis;
        if (trackH && trackV && mitverhaeltnis) {
            SInt32 w = rw, h = rh;
            if (shift && !schweben) std::swap(w, h);
            // The longer pull leads and the other side is derived from it. The 64-bit product
            // keeps the multiplication from overflowing.
            if (dx > dy) y1 = y0 + Vorzeichen(y0, y1) * SInt32(SInt64(dx) * h / w);
            else x1 = x0 + Vorzeichen(x0, x1) * SInt32(SInt64(dy) * w / h);
            // A derived side can leave the image, so it is cut and the other recomputed. With
            // width 1000, anchor 900, 100, ratio 16:9 and a pull of 50 by 90, x1 becomes 1060, is
            // cut to 1000, and the height becomes 56.
            if (x1 < 0 || x1 > breite) {
                x1 = std::clamp<SInt32>(x1, 0, breite);
                y1 = y0 + Vorzeichen(y0, y1) * SInt32(SInt64(std::abs(x1 - x0)) * h / w);
            }
            if (y1 < 0 || y1 > hoehe) {
                y1 = std::clamp<SInt32>(y1, 0, hoehe);
                x1 = x0 + Vorzeichen(x0, x1) * SInt32(SInt64(std::abs(y1 - y0)) * w / h);
            }
        } else if (trackH && trackV && shift) {
            // Without a ratio, shift makes a square from the longer pull; the clamp below may
            // still shorten one side at the image border.
            if (dx > dy) y1 = y0 + Vorzeichen(y0, y1) * dx;
            else x1 = x0 + Vorzeichen(x0, x1) * dy;
        }
        Snapaufmcu(x1, y1, bild);
        x1 = std::clamp<SInt32>(x1, 0, breite);
        y1 = std::clamp<SInt32>(y1, 0, hoehe);
        // x1 is an exclusive edge, so pulling left from 10 to 5 needs 11 as the other edge to
        // include pixel 10. The shifted anchor goes into zx0 because x0 must stay the origin for
        // the next pass.
        zx0 = inclusive && x0 > x1 ? x0 + 1 : x0;
        zy0 = inclusive && y0 > y1 ? y0 + 1 : y0;
    };
    Point jetzt = maus;
    for (;;) {
        ecke(jetzt);
        const SInt16 basis = schweben ? 160 : 130;
        if (trackH && trackV)
            Mausformsetzen(SInt16((x1 > x0 && y1 > y0) || (x1 < x0 && y1 < y0) ? basis + 1 : basis + 2));
        else if (trackH)
            Mausformsetzen(SInt16(basis - 1));
        else
            Mausformsetzen(basis);
        Koordinatenausgeben(bild, std::abs(x1 - x0), std::abs(y1 - y0), true, true);

        SetPortWindowPort(bild->Bildfenster);
        // This draw and the one after the wait must see the same zx0, zy0, x1 and y1; call ecke
        // only at the top of a pass.
        if (schweben) {
            Rect ziel = Fensterrechteck(bild, zx0, zy0, x1, y1);
            Rect quelle{};
            PrvGetGWorldBounds(bild->Markierungsgworld, &quelle);
            Rect flaeche{};
            Bildfenstercontentrectsetzen(bild, &flaeche);
            RgnHandle clip = NewRgn();
            if (clip) RectRgn(clip, &flaeche);
            Prvcopybitsgworldtografptr(bild->Markierungsgworld, GetWindowPort(bild->Bildfenster), quelle, ziel,
                                       srcCopy, clip);
            if (clip) DisposeRgn(clip);
        } else {
            Gepunktetesrechteck(bild, zx0, zy0, x1, y1);
        }
        // Window drawing is buffered; without the flush it might not appear while the loop waits.
        QDFlushPortBuffer(GetWindowPort(bild->Bildfenster), nullptr);
        Detailausgeben(bild, x1 + 1, y1 + 1);

        // Updates shift as well as the point, and ecke reads both on the next pass, so pressing
        // shift reshapes the rectangle without a mouse movement.
        Wartenaufmaus(jetzt, true, shift);

        SetPortWindowPort(bild->Bildfenster);
        if (schweben) Fensterinhaltzeichnen(bild, false);
        else Gepunktetesrechteck(bild, zx0, zy0, x1, y1);

        if (!StillDown()) break;
        Rect flaeche{};
        Bildfenstercontentrectsetzen(bild, &flaeche);
        // About 40 window pixels in image pixels: 20 at zoom 2, 80 at zoom 0.5. The bounds prevent
        // a division by zero and a step of 0.
        const SInt32 sx = std::max<SInt32>(1, Naechste(40.0 / std::max(bild->Zoomfaktorx, 1e-6)));
        const SInt32 sy = std::max<SInt32>(1, Naechste(40.0 / std::max(bild->Zoomfaktory, 1e-6)));
        if (jetzt.h <= flaeche.left) Bildlinks(bild, sx, true);
        else if (jetzt.h >= flaeche.right) Bildrechts(bild, sx, true);
        if (jetzt.v <= flaeche.top) Bildhinauf(bild, sy, true);
        else if (jetzt.v >= flaeche.bottom) Bildhinunter(bild, sy, true);
    }
    // The corner where the button was released.
    SetPortWindowPort(bild->Bildfenster);
    // GetMouse answers in the current port's coordinates, hence the port set just before.
    GetMouse(&jetzt);
    ecke(jetzt);
    if (schweben) {
        Freescreengworlds(bild, true);
        if (p) p->Editfullscreenpreview = vorschaualt;
    }
    if (inclusive) {
        x0 = zx0;
        y0 = zy0;
    }
}

void Markierungverschieben(Bildrec* bild, SInt16 tastencode, bool shift, bool ctrl, bool alt, SInt32 schritt) {
    if (!bild || !bild->Markierungsregion) return;
    if (tastencode != kLinks && tastencode != kRechts && tastencode != kRunter && tastencode != kRauf) return;
    PrvLongRect& m = bild->Markierungsrect;
    if (!shift && !ctrl && !alt) {
        // The old place must be taken before the offset; old and new are then united and widened
        // by 2 pixels, so both get redrawn.
        const Rect alt1 = Fensterrechteck(bild, m.left, m.top, m.right, m.bottom);
        SInt32 dx = 0, dy = 0;
        if (tastencode == kLinks) dx = -schritt;
        if (tastencode == kRechts) dx = schritt;
        if (tastencode == kRunter) dy = schritt;
        if (tastencode == kRauf) dy = -schritt;
        PrvOffsetLongRect(&m, dx, dy);
        Rect neu = Fensterrechteck(bild, m.left, m.top, m.right, m.bottom);
        UnionRect(&alt1, &neu, &neu);
        InsetRect(&neu, -2, -2);
        if (bild->Bildfenster) Prvinvalwindowrect(bild->Bildfenster, neu);
        bild->Markierungverschoben = true;
    } else if (bild->Markierungrechteckig) {
        // Works on a copy, because m refers to the image's own rectangle and the selection is
        // deleted before the new one is made from r.
        PrvLongRect r = m;
        const SInt32 d = (tastencode == kLinks || tastencode == kRauf) ? -1 : 1;
        const bool waagrecht = tastencode == kLinks || tastencode == kRechts;
        // Ctrl or alt without shift moves the left or top edge, shift with ctrl both edges, and
        // shift otherwise the right or bottom edge.
        const bool vorderkante = (ctrl || alt) && !shift;  // left or top
        const bool beide = shift && ctrl;
        const SInt32 grenze = waagrecht ? bild->Bildbreite : bild->Bildhoehe;
        SInt32& vorne = waagrecht ? r.left : r.top;
        SInt32& hinten = waagrecht ? r.right : r.bottom;
        // An edge moves only within the image and never onto the opposite
        // edge, so that the keys cannot shrink the selection to nothing.
        auto bewegen = [&](SInt32& kante) {
            const SInt32 neu = kante + d;
            if (neu < 0 || neu > grenze) return;
            if (&kante == &vorne && neu >= hinten) return;
            if (&kante == &hinten && neu <= vorne) return;
            kante = neu;
        };
        if (beide) {
            // The leading edge first when moving towards it, so that a
            // one-pixel selection can move as a whole.
            if (d < 0) {
                // For 5 to 6 moving left, the left edge goes to 4, then the right to 5. In the
                // other order the right edge would be refused at 5.
                bewegen(vorne);
                bewegen(hinten);
            } else {
                bewegen(hinten);
                bewegen(vorne);
            }
        } else if (vorderkante) {
            bewegen(vorne);
        } else {
            bewegen(hinten);
        }
        Markierungloeschen(bild, true, true);
        Quadratischemarkierung(bild, r.left, r.top, r.right, r.bottom, false);
    }
    if (bild->Bildfenster) {
        GrafPtr alt2 = nullptr;
        GetPort(&alt2);
        SetPortWindowPort(bild->Bildfenster);
        Point maus{};
        GetMouse(&maus);
        SetPort(alt2);
        SInt32 x = 0, y = 0;
        Punktingrafikumrechnenxy(bild, maus, x, y);
        Koordinatenausgeben(bild, x + 1, y + 1, false, false);
        Detailausgeben(bild, x + 1, y + 1);
    }
}

void Wartenaufmaus(Point& maus, bool shiftBeobachten, bool& shiftUnten) {
    const Point start = maus;
    bool shift = shiftUnten;
    for (;;) {
        Point jetzt{};
        GetMouse(&jetzt);
        // Movement is tested before shift. If both change at once, the old shift state is returned
        // and the next call reports the change.
        if (jetzt.h != start.h || jetzt.v != start.v) {
            maus = jetzt;
            break;
        }
        if (shiftBeobachten) {
            const bool neu = Shiftgedrueckt();
            if (neu != shift) {
                shift = neu;
                break;
            }
        }
        if (!StillDown()) break;
    }
    if (shiftBeobachten) shiftUnten = shift;
}

bool Naechstebewegung(DialogRef dialog, Point& maus) {
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortDialogPort(dialog);
    bool unten = true;
    Point jetzt = maus;
    // Ends with true on movement and false on release; in the latter case maus keeps its value.
    while ((unten = StillDown())) {
        GetMouse(&jetzt);
        if (jetzt.h != maus.h || jetzt.v != maus.v) break;
    }
    SetPort(alt);
    maus = jetzt;
    return unten;
}
