/*
 * Draws the windows of an image: the picture, a floating selection, text layers, tool overlays and
 * a live preview of the tool panel's adjustments. Redraw sends a window to its drawing routine;
 * for the image window that is Fensterinhaltzeichnen, which paints the whole content, while
 * Redrawausschnitt repaints one rectangle of pixels. Both place the picture by the scroll offset,
 * zoom and destination offset in the Bildrec. The preview keeps an untouched and a working buffer
 * there, filled by Copyscreentogworld and dropped by Freescreengworlds. Applyoperator carries the
 * adjustments over to the real pixels and resets them.
 */
#include "windows/ImageDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvMatchedDrawing.h"
#include "bridges/PrvSystem.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Utilities.h"
#include "platform/quickdraw/detail/Regions.h"
#include "prefs/Parameterrec.h"
#include "processing/DepthChange.h"
#include "tools/DetailPalette.h"
#include "tools/Navigator.h"
#include "foundation/PatternPalette.h"
#include "tools/CoordinatesPalette.h"
#include "tools/FilmPalette.h"
#include "tools/ImageInfoPalette.h"
#include "tools/LayerPalette.h"
#include "tools/SpecialFunctions.h"
#include "tools/ColourTable.h"
#include "tools/ToolBox.h"
#include "tools/WindowDrawingHelpers.h"
#include "records/Bildrec.h"
#include "windows/BottomBar.h"
#include "bridges/PrvCoreGraphics.h"
#include "bridges/PrvLongRect.h"
#include "processing/ConvolutionFilters.h"
#include "processing/GammaCorrection.h"
#include "processing/SliderAdjustment.h"
#include "windows/ScrollBars.h"
#include "windows/TextLayers.h"
#include "windows/TextRendering.h"
#include "windows/ToolPanel.h"
#include "windows/ImageScrolling.h"
#include "windows/Rulers.h"
#include "windows/SelectionMarquee.h"
#include "windows/WindowTitles.h"
#include "tools/Polygon.h"

namespace {

// Taken off the right and bottom edges of the window to leave room for the scroll bars.
constexpr SInt32 kScrollbalken = 15;
constexpr SInt16 kWerkzeugschnitt = 25;
constexpr SInt16 kWerkzeugstempel = 22;
constexpr SInt16 kWerkzeugmessen = 23;
constexpr SInt32 kSchaerfematrix = 200;
constexpr SInt32 kEntzerren = 5;  // special tool mode: unskew
constexpr SInt16 kEntzerrenmeldung = 1142;

const Parameterrec* Prefs() { return G_origingParameterPtr; }
// Reads as 0 while no parameters are loaded, so options asked for through it then count as off.
SInt32 Einstellung(SInt32 Parameterrec::*feld) { return Prefs() ? Prefs()->*feld : 0; }

bool Fensterda(const Bildrec* bild) {
    return bild && bild->Bildfenster && IsValidWindowPtr(bild->Bildfenster);
}

// Colour matching applies to images of 8 bits or more with a profile when
// the setting asks for it.
bool Farbabgestimmt(const Bildrec* bild, SInt32 mindesttiefe) {
    // The caller sets the minimum depth: the full redraw passes 8, the partial redraw 16.
    return bild->Bildtiefe >= mindesttiefe && bild->Farbprofilaktiv && Einstellung(&Parameterrec::Displayusecolormatching);
}

Rect Kurz(const PrvLongRect& r) {
    Rect out;
    PrvLongRectToRect(&r, &out);
    return out;
}

PrvLongRect Lang(const Rect& r) {
    PrvLongRect out;
    PrvRectToLongRect(&r, &out);
    return out;
}

// Locks a buffer for one copy and unlocks it afterwards only when it was
// unlocked before.
class Sperre {
public:
    explicit Sperre(GWorldPtr gw) : gw_(gw), war_(gw && PrvIsGWorldLocked(gw)) {
        // A null buffer is accepted; constructor and destructor then do nothing.
        if (gw_ && !war_) PrvLockGWorld(gw_);
    }
    ~Sperre() {
        if (gw_ && !war_) PrvUnlockGWorld(gw_);
    }
    // A copy would unlock the same buffer a second time, possibly while the first object still
    // relies on the lock.
    Sperre(const Sperre&) = delete;
    Sperre& operator=(const Sperre&) = delete;

private:
    GWorldPtr gw_;
    bool war_;
};

// The region `quelle` (in the frame `von`) mapped onto the frame `nach`,
// band by band and interval by interval. A new region; nil when it cannot be
// made.
RgnHandle Regionabbilden(RgnHandle quelle, const Rect& von, const Rect& nach) {
    RgnHandle out = NewRgn();
    // A nil source or an empty frame `von` gives an empty region, not nil. The caller owns the
    // result and must dispose of it.
    if (!out || !quelle) return out;
    const double sw = von.right - von.left, sh = von.bottom - von.top;
    if (sw <= 0 || sh <= 0) return out;
    const double fx = (nach.right - nach.left) / sw, fy = (nach.bottom - nach.top) / sh;
    // Edges that touched still touch, because a shared edge goes through the same floor twice: at
    // half size the rows 0 to 3 and 3 to 6 become 0 to 1 and 1 to 3, without gap or overlap.
    auto mx = [&](int x) { return long(std::floor((x - von.left) * fx)) + nach.left; };
    auto my = [&](int y) { return long(std::floor((y - von.top) * fy)) + nach.top; };
    using pv::qd::detail::ClampCoord;
    MacRegion result;
    for (const RegionBand& band : (*quelle)->bands) {
        const short top = ClampCoord(my(band.top)), bottom = ClampCoord(my(band.bottom));
        // When scaling down, a thin band can shrink to nothing: at a quarter of the size, rows 2
        // to 3 become 0 to 0 and are dropped.
        if (top >= bottom) continue;
        MacRegion zeile;
        // xs holds left and right edges in turn, so two entries make one interval.
        for (size_t i = 0; i + 1 < band.xs.size(); i += 2) {
            const short l = ClampCoord(mx(band.xs[i])), r = ClampCoord(mx(band.xs[i + 1]));
            if (l < r) zeile = pv::qd::detail::CombineRegions(zeile, pv::qd::detail::RectRegion(l, top, r, bottom),
                                                               pv::qd::detail::RegionOp::kUnion);
        }
        result = pv::qd::detail::CombineRegions(result, zeile, pv::qd::detail::RegionOp::kUnion);
    }
    **out = result;
    // The region was assigned directly and not built by a QuickDraw call, so its bounds are
    // refreshed here.
    pv::qd::detail::UpdateBounds(**out);
    return out;
}

// Window rectangle and mask region of the floating selection; the mask is the
// selection's shape mapped onto its window rectangle, cut to that rectangle
// and to dst. Nil when there is no floating selection.
RgnHandle Markierungsmaske(const Bildrec* bild, const Rect& dst, Rect& fensterrect) {
    // In this case fensterrect is left as the caller set it. A region that is returned belongs to
    // the caller.
    if (!bild->Markierungsregion || !bild->Markierungsgworld) return nullptr;
    Zielrechteckbestimmen(bild, bild->Markierungsrect.left, bild->Markierungsrect.top, bild->Markierungsrect.right,
                          bild->Markierungsrect.bottom, &fensterrect);
    Rect bounds;
    PrvGetGWorldBounds(bild->Markierungsgworld, &bounds);
    // The selection's shape is in the coordinates of its own buffer, hence the buffer's bounds as
    // the source frame.
    RgnHandle rgn = Regionabbilden(bild->Markierungsregion, bounds, fensterrect);
    if (!rgn) return nullptr;
    RgnHandle r = NewRgn();
    if (r) {
        RectRgn(r, &fensterrect);
        SectRgn(rgn, r, rgn);
        // The second cut keeps a selection that reaches past the drawn part of the image from
        // painting outside it.
        RectRgn(r, &dst);
        SectRgn(rgn, r, rgn);
        DisposeRgn(r);
    }
    return rgn;
}

bool Deckkraftaktiv() {
    // 100 percent counts as off, since a full-strength copy needs no mask.
    return Einstellung(&Parameterrec::Editcopywithopacy) && Einstellung(&Parameterrec::Editcopywithopacypercent) < 100;
}

// An 8-bit grey buffer of the selection's size painted with the grey level of
// the opacity setting (black takes the selection, white keeps the image).
GWorldPtr Deckkraftmaske(GWorldPtr auswahl, CTabHandle& ctab) {
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(auswahl, &w, &h);
    ctab = GetCTable(40);
    GWorldPtr gw = nullptr;
    // On failure both results are nil, and the caller goes on without a mask. On success the
    // caller disposes of the buffer and of the table.
    if (!ctab || PrvNewGWorld(&gw, w, h, 8, ctab) != 0) {
        if (ctab) DisposeCTable(ctab);
        ctab = nullptr;
        return nullptr;
    }
    const SInt32 prozent = std::clamp<SInt32>(Einstellung(&Parameterrec::Editcopywithopacypercent), 0, 100);
    // Opacity is turned into a grey level and 257 spreads 8 bits over 16. 30 percent gives 70 *
    // 255 / 100 = 178, then 45746; 0 percent gives 65535, which is white.
    const UInt16 stufe = UInt16((100 - prozent) * 255 / 100 * 257);
    const RGBColor grau{stufe, stufe, stufe};
    // PrvSetGWorld redirects all drawing into the mask, and this is called in the middle of
    // drawing a window, so the target is saved and restored around it.
    GWorldRetten();
    PrvLockGWorld(gw);
    PrvSetGWorld(gw);
    Rect r;
    PrvGetGWorldBounds(gw, &r);
    RGBForeColor(&grau);
    PaintRect(&r);
    ForeColor(blackColor);
    PrvUnlockGWorld(gw);
    GWorldRestaurieren();
    return gw;
}

void Rahmen(SInt32 h, SInt32 v, SInt32 halb) {
    // A Rect lists top, left, bottom, right, so v comes before h. halb = 3 gives a square 6 pixels
    // wide around the point.
    Rect r{short(v - halb), short(h - halb), short(v + halb), short(h + halb)};
    FrameRect(&r);
}

void ImageDrawingLinie(SInt32 h1, SInt32 v1, SInt32 h2, SInt32 v2) {
    MoveTo(short(h1), short(v1));
    LineTo(short(h2), short(v2));
}

// Applies the tool panel's adjustments that are not neutral to a 32-bit
// buffer (the preview's working copy).
void Korrekturenanwenden(Bildrec* bild, GWorldPtr* gw) {
    // The steps run in the same order as in Applyoperator, and later ones work on the result of
    // earlier ones. 100 stands for no change, except for sharpness, where it is 0.
    const SInt32* k = bild->Korrekturwerte;
    if (k[kKorrekturhelligkeit] != 100 || k[kKorrekturkontrast] != 100 || k[kKorrektursaettigung] != 100) {
        // Brightness becomes an offset and the other two become factors: brightness 120 gives +20,
        // contrast 150 gives 1.5, saturation 100 gives 1.0.
        const SInt32 hell = k[kKorrekturhelligkeit] - 100;
        const double kontrast = k[kKorrekturkontrast] / 100.0;
        Truecolorregeln(*gw, hell, hell, hell, kontrast, kontrast, kontrast, k[kKorrektursaettigung] / 100.0);
    }
    SInt32 staerke = 0, durchgaenge = 0;
    if (pv::windows::Schaerfeparameter(k[kKorrekturschaerfe], staerke, durchgaenge))
        Matrizenoperation24(bild, kSchaerfematrix, staerke, *gw, durchgaenge);
    if (k[kKorrekturmitteltoene] != 100) Truecolorlevelsregeln(*gw, 0, 255, k[kKorrekturmitteltoene] / 100.0);
    // Gamma is passed as a distance from neutral: 150 gives 0.5, and 80 gives -0.2.
    if (k[kKorrekturgamma] != 100) Gammakorrigieren(k[kKorrekturgamma] / 100.0 - 1, bild, *gw);
    // One slider step is a tenth: 115 gives 1.5 and 85 gives -1.5. This call takes the address of
    // the buffer pointer, so read *gw anew after it.
    if (k[kKorrekturdrehung] != 100) Dorotategworld(bild, gw, (k[kKorrekturdrehung] - 100) / 10.0, false, false);
}

}  // namespace

namespace pv::windows {

Rect Fensterbereich(const Bildrec* bild) {
    Rect r;
    Getbildrectohnefusszeile(bild, &r);
    return r;
}

Rect Inhaltsbereich(const Bildrec* bild) {
    // Starts from the window less its bottom bar; the tool panel then comes off the top and the
    // scroll bars off the right and bottom.
    Rect r = Fensterbereich(bild);
    r.top = short(r.top + bild->Werkzeugleistenhoehe);
    r.right = short(r.right - kScrollbalken);
    r.bottom = short(r.bottom - kScrollbalken);
    return r;
}

Rect Bildbereich(const Bildrec* bild) {
    Rect r;
    Bildfenstercontentrectsetzen(bild, &r);
    return r;
}

Point BildpunktImFenster(const Bildrec* bild, double x, double y) {
    Point p;
    // With scroll offset 100, zoom 2 and destination offset 10, image x = 150 lands at 50 * 2 + 10
    // = 110. Nothing is clipped, so a point scrolled out of view gives coordinates outside the
    // image area.
    p.h = short(Prvroundtol((x - bild->Srcoffsetx) * bild->Zoomfaktorx) + bild->Destoffsetx);
    p.v = short(Prvroundtol((y - bild->Srcoffsety) * bild->Zoomfaktory) + bild->Destoffsety +
                bild->Werkzeugleistenhoehe);
    return p;
}

SInt16 Bildtransfermodus(const Bildrec* bild) {
    SInt16 mode = srcCopy;
    Setdithermode(bild->Bildtiefe, mode);
    return mode;
}

bool Zeichenrechteckeberechnen(const Bildrec* bild, const Rect& clip, Zeichenrechtecke& out) {
    // Cleared first, so that after a false result the caller reads empty rectangles;
    // Fensterinhaltzeichnen uses dst without checking.
    out = Zeichenrechtecke{};
    // Both factors are divisors further down.
    if (bild->Zoomfaktorx <= 0 || bild->Zoomfaktory <= 0) return false;
    // The work is done in long rectangles because a zoomed image can pass the 16-bit range of a
    // Rect: 5000 pixels at zoom 8 are 40000.
    const PrvLongRect grenze = Lang(clip);
    PrvLongRect dst;
    const SInt32 oben = bild->Destoffsety + bild->Werkzeugleistenhoehe;
    PrvSetLongRect(&dst, bild->Destoffsetx, oben, bild->Destoffsetx + Prvroundtol(bild->Bildbreite * bild->Zoomfaktorx),
                   oben + Prvroundtol(bild->Bildhoehe * bild->Zoomfaktory));
    if (!PrvSectLongRect(&dst, &grenze, &dst)) return false;
    PrvLongRect src;
    src.left = bild->Srcoffsetx;
    src.top = bild->Srcoffsety;
    // One more source pixel is taken so that a partly visible last one is drawn too. A cut width
    // of 301 at zoom 2 gives 150 + 1 = 151 pixels, limited to the image's width.
    src.right = std::min<SInt32>(bild->Srcoffsetx + SInt32(std::trunc((dst.right - dst.left) / bild->Zoomfaktorx)) + 1,
                                 bild->Bildbreite);
    src.bottom = std::min<SInt32>(bild->Srcoffsety + SInt32(std::trunc((dst.bottom - dst.top) / bild->Zoomfaktory)) + 1,
                                  bild->Bildhoehe);
    // Happens when the image is scrolled to or past its right or bottom edge.
    if (src.right <= src.left || src.bottom <= src.top) return false;
    // dst is computed again from whole source pixels so that the copy keeps the exact zoom. In the
    // example above it becomes 302 wide, one more than the clip allows, which is why the visible
    // part is worked out separately.
    dst.right = dst.left + Prvroundtol((src.right - src.left) * bild->Zoomfaktorx);
    dst.bottom = dst.top + Prvroundtol((src.bottom - src.top) * bild->Zoomfaktory);
    PrvLongRect sichtbar;
    if (!PrvSectLongRect(&dst, &grenze, &sichtbar)) return false;
    out.src = src;
    out.dst = dst;
    out.sichtbar = sichtbar;
    return true;
}

// Turns the sharpness slider into a filter strength and a number of passes; false means there is
// nothing to do. The parameters are meaningful only after true, since -100 returns false with
// durchgaenge already at 1.
bool Schaerfeparameter(SInt32 s, SInt32& staerke, SInt32& durchgaenge) {
    staerke = 0;
    durchgaenge = 0;
    if (s == 0) return false;
    // Each full hundred adds a pass: 50 gives 1, 100 gives 2 and 250 gives 3. Negative values end
    // at 1 pass through the check below.
    durchgaenge = s / 100 + 1;
    if (durchgaenge < 1) durchgaenge = 1;  // the filter runs at least one pass
    SInt32 t = s >= 100 ? 99 : s;
    if (t > 0) {
        // The result falls as t grows: t = 1 gives 107, t = 50 gives 9 and t = 99 gives 8.
        staerke = 100 / t + 7;
    } else {
        const SInt32 m = (-t) % 100;
        if (m == 0) return false;
        // Counts the negative side from the other end: -30 gives 100 / 70 + 7 = 8, and -150 has m
        // = 50 and gives 9. m = 0 has returned before this, so the divisor lies between 1 and 99.
        staerke = 100 / (100 - m) + 7;
    }
    return true;
}

}  // namespace pv::windows

using pv::windows::Inhaltsbereich;

void Setdithermode(SInt32 tiefe, SInt16& mode) {
    // Dithering needs a quality setting above 0 and either Mac OS X 10.5 or an image deeper than 8
    // bits; otherwise the mode stays as passed in.
    if (Einstellung(&Parameterrec::Displayquality) > 0 && (PrvIsMacOS105OrLater() || tiefe > 8)) mode |= ditherCopy;
}

void Adddithermode(SInt32 tiefe, SInt16& mode) {
    // The same rule without the quality setting, for callers that want dithering whatever the user
    // chose.
    if (PrvIsMacOS105OrLater() || tiefe > 8) mode |= ditherCopy;
}

SInt16 Srccopyanddithermode(GWorldPtr gw) {
    // Before 10.5, dithering is chosen for 32-bit sources alone; a 16-bit buffer is copied
    // plainly.
    return PrvIsMacOS105OrLater() || PrvGetPixelDepth(gw) == 32 ? SInt16(ditherCopy) : SInt16(srcCopy);
}

// A movie document shows the frame its pixels hold (the movie's current
// frame) in the movie rectangle, scaled to it.
static void Filmdokumentbildzeigen(Bildrec* bild) {
    if (bild->Bildfilm == kVerstecktesbildfilm || !bild->Bildgworld) return;
    Rect ziel = bild->Filmrechteck;
    if (ziel.right <= ziel.left || ziel.bottom <= ziel.top) return;
    WindowRef window = bild->Bildfenster;
    Prvsetportvonwindow(window);
    PenNormal();
    ForeColor(blackColor);
    BackColor(whiteColor);
    Rect quelle;
    PrvGetGWorldBounds(bild->Bildgworld, &quelle);
    // The clip is narrowed to the movie rectangle for the copy and opened to the whole window at
    // the end, so later drawing is not cut off.
    ClipRect(&ziel);
    {
        Sperre sperre(bild->Bildgworld);
        Prvcopybitsgworldtowindowptr(bild->Bildgworld, window, quelle, ziel, srcCopy, nullptr);
    }
    Rect fenster{};
    GetWindowPortBounds(window, &fenster);
    ClipRect(&fenster);
}

void Fensterinhaltzeichnen(Bildrec* bild, bool mitUhr) {
    // Paints from back to front: surround, rulers, image, text layers, floating selection, tool
    // overlays, special frame. With an active preview its buffer replaces the steps from the image
    // to the overlays. On return the pen and colours are normal and the clip is the window without
    // its bottom bar.
    if (!bild || !Fensterda(bild)) return;
    if (bild->Bildfilm) {
        Filmdokumentbildzeigen(bild);
        return;
    }
    WindowRef window = bild->Bildfenster;
    if (mitUhr) Mausformsetzen(4);
    Farbindexueberpruefen(bild);
    Prvsetportvonwindow(window);
    PenNormal();
    ForeColor(blackColor);
    BackColor(whiteColor);

    SInt32 tindex = 0;
    RGBColor tfarbe{};
    bool tzeigen = false;
    Transparentdatenholen(bild, tindex, tfarbe, tzeigen);
    SInt16 mode = pv::windows::Bildtransfermodus(bild);

    const Rect inhalt = Inhaltsbereich(bild);
    pv::windows::Zeichenrechtecke z;
    const bool sichtbar = bild->Bildgworld && pv::windows::Zeichenrechteckeberechnen(bild, inhalt, z);
    Evtlgraufuellen(bild, inhalt, sichtbar ? Kurz(z.sichtbar) : Rect{});
    const Rect dst = Kurz(z.dst);
    Rect src{};
    if (sichtbar) {
        Rect bounds;
        PrvGetGWorldBounds(bild->Bildgworld, &bounds);
        PrvLongRect s = z.src;
        // z.src counts from the image's corner at 0, while copying needs the buffer's own
        // coordinates, which start at its bounds.
        PrvOffsetLongRect(&s, bounds.left, bounds.top);
        src = Kurz(s);
    }

    Displayrulers(bild);
    // The port is set again after helpers such as this one, so that the drawing below does not
    // depend on which port they leave current.
    Prvsetportvonwindow(window);

    // Mask of the image: dst, less the floating selection when that is drawn
    // over it without a mode of its own, so those pixels are drawn only once.
    RgnHandle maske = NewRgn();
    if (maske) RectRgn(maske, &dst);
    Rect auswahlrect{};
    // Also fills auswahlrect, the rectangle the selection's pixels are scaled into further down.
    RgnHandle auswahlmaske = Markierungsmaske(bild, dst, auswahlrect);
    // A transfer mode, a transparent background, a selection mask or reduced opacity lets the
    // image show through, so in those cases the pixels underneath must be drawn as well.
    if (maske && auswahlmaske && bild->Markierungsmodus == 0 && !bild->Markierungshintergrundaktiv &&
        !bild->Markierungsmaske && !Deckkraftaktiv())
        DiffRgn(maske, auswahlmaske, maske);

    // Live preview of the tool panel's adjustments.
    const bool vorschau = Einstellung(&Parameterrec::Editfullscreenpreview) != 0;
    if (bild->Werkzeugleistenhoehe > 0 && vorschau && bild->Screenneuberechnen) {
        // A floating selection and the preview exclude each other: the buffers go and the panel's
        // controls are switched off until the selection is gone.
        if (bild->Markierungsregion) {
            Freescreengworlds(bild, false);
            Werkzeugleistencontrolsaktivieren(bild, false);
        } else {
            Werkzeugleistencontrolsaktivieren(bild, true);
            // The buffers hold the visible part at one scroll position and zoom; after scrolling
            // or zooming they show the wrong pixels and must be made again.
            if (bild->Screensrcx != bild->Srcoffsetx || bild->Screensrcy != bild->Srcoffsety ||
                bild->Screenzoomx != bild->Zoomfaktorx || bild->Screenzoomy != bild->Zoomfaktory)
                Freescreengworlds(bild, false);
            // The last argument keeps Screenneuberechnen set, so the next redraw comes through
            // here again and picks up moved sliders.
            if (!bild->Screengworld) Copyscreentogworld(bild, 0, false, true);
            if (bild->Screengworld && bild->Screenoriginalgworld) {
                Rect r;
                PrvGetGWorldBounds(bild->Screenoriginalgworld, &r);
                GWorldRetten();
                // The working copy is refilled from the untouched one before each calculation.
                // Otherwise the adjustments would add up from redraw to redraw, and +20 brightness
                // would become +40.
                Prvcopybitsgworldtogworld(bild->Screenoriginalgworld, bild->Screengworld, r, r, srcCopy, nullptr);
                GWorldRestaurieren();
                Korrekturenanwenden(bild, &bild->Screengworld);
            }
            Prvsetportvonwindow(window);
        }
    }

    // From here on, drawing is held to the image area, so that zoomed pixels and overlays do not
    // run over the panel or the scroll bars.
    ClipRect(&inhalt);
    GWorldPtr deckkraft = nullptr;
    CTabHandle deckkrafttabelle = nullptr;

    if (bild->Screengworld && vorschau) {
        // The preview buffer is already at window scale with its corner at 0, so it is copied one
        // to one, without the scroll offset.
        const Rect quelle{0, 0, short(dst.bottom - dst.top), short(dst.right - dst.left)};
        if (Farbabgestimmt(bild, 8))
            PrvDrawGWorldMatched(bild->Screengworld, window, quelle, dst, mode, nullptr, bild->Farbprofilspec,
                                 Einstellung(&Parameterrec::Displayquality));
        else
            Prvcopybitsgworldtowindowptr(bild->Screengworld, window, quelle, dst, srcCopy, nullptr);
        const SInt32 d = Einstellung(&Parameterrec::Editlivegriddistance);
        // The check for d > 0 also keeps the loops below from running forever. The lines start one
        // step inside: with dst.left = 10 and d = 50 they stand at 60, 110 and so on.
        if (bild->Ausrichtrasterzeigen && d > 0 && Prefs()) {
            RGBForeColor(&Prefs()->Editlivegridcolor);
            PenMode(patCopy);
            for (SInt32 x = dst.left + d; x < dst.right; x += d) ImageDrawingLinie(x, dst.top, x, dst.bottom - 1);
            for (SInt32 y = dst.top + d; y < dst.bottom; y += d) ImageDrawingLinie(dst.left, y, dst.right - 1, y);
            ForeColor(blackColor);
        }
    } else {
        const bool alphamaske = Einstellung(&Parameterrec::Displaywithalpha) && bild->Alphagworld;
        if (sichtbar && alphamaske) {
            // The pattern goes down first; the masked or transparent copy that follows leaves it
            // standing where the image lets it through.
            Transparentpatternausgeben(dst);
        } else if (sichtbar && tzeigen) {
            Transparentpatternausgeben(dst);
            // The transparent mode skips source pixels in the background colour, so the image's
            // transparent colour has to be the background colour during the copy.
            RGBBackColor(&tfarbe);
            mode = SInt16(mode + transparent);
        }
        if (bild->Bildausgegraut) {
            // A greyed image is shown as a light grey pattern in place of its pixels.
            Pattern hellgrau;
            GetQDGlobalsLightGray(&hellgrau);
            if (maske) FillRgn(maske, &hellgrau);
        } else if (sichtbar) {
            {
                Sperre sperre(bild->Bildgworld);
                // The first matching way wins: alpha mask, then colour matching, then the better
                // scaling at quality 2, which is skipped at zoom 1 because nothing is scaled
                // there.
                if (alphamaske)
                    Prvcopymaskgworldtowindowptr(bild->Bildgworld, bild->Alphagworld, window, src, dst, mode, maske);
                else if (Farbabgestimmt(bild, 8))
                    PrvDrawGWorldMatched(bild->Bildgworld, window, src, dst, mode, maske, bild->Farbprofilspec,
                                         Einstellung(&Parameterrec::Displayquality));
                else if (Einstellung(&Parameterrec::Displayquality) == 2 &&
                         (bild->Zoomfaktorx != 1 || bild->Zoomfaktory != 1))
                    PrvDrawGWorldScaled(bild->Bildgworld, window, src, dst, mode, maske);
                else
                    Prvcopybitsgworldtowindowptr(bild->Bildgworld, window, src, dst, mode, maske);
            }
            // Text layers get a clip of their own; the earlier one is put back for the selection
            // and the overlays.
            if (bild->Layeranzahl > 1) {
                RgnHandle alt = NewRgn();
                if (alt) GetClip(alt);
                const Rect bereich = pv::windows::Bildbereich(bild);
                ClipRect(&bereich);
                Textlayersausgeben(bild);
                Prvsetportvonwindow(window);
                if (alt) {
                    SetClip(alt);
                    DisposeRgn(alt);
                }
            }
        }

        // Floating selection.
        if (auswahlmaske) {
            if (bild->Bildausgegraut) {
                Pattern hellgrau;
                GetQDGlobalsLightGray(&hellgrau);
                FillRgn(auswahlmaske, &hellgrau);
            } else {
                // Mode 0 means the selection has none of its own and is copied with the image's
                // mode.
                SInt16 amode = bild->Markierungsmodus != 0 ? bild->Markierungsmodus : mode;
                if (bild->Markierungshintergrundaktiv) {
                    RGBBackColor(&bild->Markierungshintergrund);
                    amode = SInt16(amode + transparent);
                }
                Rect abounds;
                PrvGetGWorldBounds(bild->Markierungsgworld, &abounds);
                Sperre sperre(bild->Markierungsgworld);
                if (Deckkraftaktiv()) deckkraft = Deckkraftmaske(bild->Markierungsgworld, deckkrafttabelle);
                // The opacity mask outranks the alpha mask. When it could not be made, the
                // selection is drawn at full strength by one of the ways below. The better scaling
                // is used for the selection just when both zoom factors are below 1.
                if (deckkraft)
                    Prvcopymaskgworldtowindowptr(bild->Markierungsgworld, deckkraft, window, abounds, auswahlrect, amode,
                                                 auswahlmaske);
                else if (alphamaske && bild->Markierungsmaske)
                    Prvcopymaskgworldtowindowptr(bild->Markierungsgworld, bild->Markierungsmaske, window, abounds,
                                                 auswahlrect, amode, auswahlmaske);
                else if (Farbabgestimmt(bild, 8))
                    PrvDrawGWorldMatched(bild->Markierungsgworld, window, abounds, auswahlrect, amode, auswahlmaske,
                                         bild->Farbprofilspec, Einstellung(&Parameterrec::Displayquality));
                else if (Einstellung(&Parameterrec::Displayquality) == 2 && bild->Zoomfaktorx < 1 &&
                         bild->Zoomfaktory < 1)
                    PrvDrawGWorldScaled(bild->Markierungsgworld, window, abounds, auswahlrect, amode, auswahlmaske);
                else
                    Prvcopybitsgworldtowindowptr(bild->Markierungsgworld, window, abounds, auswahlrect, amode,
                                                 auswahlmaske);
            }
        }

        // Undoes the background colour set for a transparent copy; CopyBits would otherwise tint
        // what is drawn next.
        BackColor(whiteColor);
        Textboxausgeben(bild);
        Prvsetportvonwindow(window);

        // Tool overlays.
        if (bild->Werkzeugcode == kWerkzeugschnitt) {
            Sliceframeszeichnen(bild);
        } else if (bild->Werkzeugcode == kWerkzeugstempel && bild->Stempelquellex != -1 && bild->Stempelquelley != -1) {
            // A coordinate of -1 means that no stamp source has been picked. The cross is XORed so
            // that it stands out on light and dark pixels alike.
            const Point p = pv::windows::BildpunktImFenster(bild, bild->Stempelquellex, bild->Stempelquelley);
            PenMode(patXor);
            ImageDrawingLinie(p.h - 10, p.v, p.h + 10, p.v);
            ImageDrawingLinie(p.h, p.v - 10, p.h, p.v + 10);
            PenNormal();
        } else if (bild->Werkzeugcode == kWerkzeugmessen && bild->Messmodus == 6) {
            Point p[4];
            for (int i = 0; i < 4; ++i) {
                SInt32& x = bild->Messpunkte[2 * i];
                SInt32& y = bild->Messpunkte[2 * i + 1];
                // Drawing also corrects the stored points, since x and y are references: in an
                // image 200 wide they stay within 1 to 198. The inner max keeps the upper limit
                // from falling below the lower one in tiny images, which std::clamp does not
                // allow.
                x = std::clamp<SInt32>(x, 1, std::max<SInt32>(1, bild->Bildbreite - 2));
                y = std::clamp<SInt32>(y, 1, std::max<SInt32>(1, bild->Bildhoehe - 2));
                p[i] = pv::windows::BildpunktImFenster(bild, x, y);
            }
            ForeColor(cyanColor);
            // Points 0 and 1 form one line, 2 and 3 the other.
            ImageDrawingLinie(p[0].h, p[0].v, p[1].h, p[1].v);
            ImageDrawingLinie(p[2].h, p[2].v, p[3].h, p[3].v);
            for (const Point& q : p) Rahmen(q.h, q.v, 2);
            ForeColor(blackColor);
        }
        Werkzeugpolygonausgeben(bild);
        Prvsetportvonwindow(window);
        Drawgrid(bild);
    }

    PrvDisposeGWorld(&deckkraft);
    if (deckkrafttabelle) DisposeCTable(deckkrafttabelle);
    if (maske) DisposeRgn(maske);
    if (auswahlmaske) DisposeRgn(auswahlmaske);
    // Comes after both branches, so the frame of a special function lies over the preview as well.
    Sonderframe(bild);
    Prvsetportvonwindow(window);
    const Rect fenster = pv::windows::Fensterbereich(bild);
    ClipRect(&fenster);
    PenNormal();
    ForeColor(blackColor);
    BackColor(whiteColor);
}

void Redrawausschnitt(Bildrec* bild, PrvLongRect bereich) {
    if (!Fensterda(bild) || bild->Bildfilm) return;
    // This routine draws just the image's own pixels and the grid. A tiled display or further
    // layers need the full redraw.
    if (Einstellung(&Parameterrec::Displaytiled) || bild->Layeranzahl > 1) {
        Fensterinhaltzeichnen(bild, false);
        return;
    }
    if (!bild->Bildgworld) return;
    WindowRef window = bild->Bildfenster;
    Prvsetportvonwindow(window);
    const Rect bildbereich = pv::windows::Bildbereich(bild);
    ClipRect(&bildbereich);
    // Grows the area by one pixel on each side, 10 to 20 becoming 9 to 21, so that the neighbours
    // are redrawn with it; the clamps keep the result inside the image.
    PrvInsetLongRect(&bereich, -1, -1);
    bereich.left = std::clamp<SInt32>(bereich.left, 0, bild->Bildbreite);
    bereich.right = std::clamp<SInt32>(bereich.right, 0, bild->Bildbreite);
    bereich.top = std::clamp<SInt32>(bereich.top, 0, bild->Bildhoehe);
    bereich.bottom = std::clamp<SInt32>(bereich.bottom, 0, bild->Bildhoehe);
    Rect ziel;
    Zielrechteckbestimmen(bild, bereich.left, bereich.top, bereich.right, bereich.bottom, &ziel);

    SInt16 mode = pv::windows::Bildtransfermodus(bild);
    SInt32 tindex = 0;
    RGBColor tfarbe{};
    bool tzeigen = false;
    Transparentdatenholen(bild, tindex, tfarbe, tzeigen);
    const bool alphamaske = Einstellung(&Parameterrec::Displaywithalpha) && bild->Alphagworld;
    if (alphamaske) {
        Transparentpatternausgeben(ziel);
    } else if (tzeigen) {
        Transparentpatternausgeben(ziel);
        RGBBackColor(&tfarbe);
        mode = SInt16(mode + transparent);
    } else {
        // CopyBits colours its result with the current background colour, so white is needed for a
        // faithful copy.
        BackColor(whiteColor);
    }
    {
        Sperre sperre(bild->Bildgworld);
        PenMode(patCopy);
        if (alphamaske) {
            Rect bounds;
            PrvGetGWorldBounds(bild->Bildgworld, &bounds);
            PrvLongRect s = bereich;
            // The masked copy takes buffer coordinates and needs this shift; the two other
            // routines are given the image coordinates as they are.
            PrvOffsetLongRect(&s, bounds.left, bounds.top);
            Prvcopymaskgworldtowindowptr(bild->Bildgworld, bild->Alphagworld, window, Kurz(s), ziel, mode, nullptr);
        } else if (Farbabgestimmt(bild, 16)) {
            PrvRedrawAreaMatched(bild->Bildgworld, window, bereich, ziel, mode, nullptr, bild->Farbprofilspec,
                                 Einstellung(&Parameterrec::Displayquality));
        } else {
            PrvCopyGWorldToWindow(bild->Bildgworld, window, bereich, ziel, mode, nullptr);
        }
    }
    Prvsetportvonwindow(window);
    BackColor(whiteColor);
    Drawgrid(bild);
    Rect port;
    Prvgetwindowrect(window, &port);
    // Replaces the image clip set above; without this, later drawing in the window would be cut to
    // the image area.
    ClipRect(&port);
    ForeColor(blackColor);
    PenNormal();
}

void Freescreengworlds(Bildrec* bild, bool invalidieren) {
    if (!bild) return;
    if (invalidieren && Fensterda(bild)) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        // Screenrect is where the preview was shown; invalidating it gets the plain image drawn
        // there again. Prvinvalwindowrect is bracketed so that the caller's port stays current.
        Prvinvalwindowrect(bild->Bildfenster, bild->Screenrect);
        SetPort(saved);
    }
    PrvDisposeGWorld(&bild->Screengworld);
    PrvDisposeGWorld(&bild->Screenoriginalgworld);
    PrvDisposeCTab(&bild->Screenfarbtabelle);
    // Makes the next redraw with an open panel build the preview anew.
    bild->Screenneuberechnen = true;
}

void Copyscreentogworld(Bildrec* bild, SInt32, bool auchMitMarkierung, bool neuberechnen) {
    if (!bild) return;
    // Old buffers go first, before the checks. A call that then stops, for instance because of a
    // selection, therefore leaves the image without a preview.
    Freescreengworlds(bild, true);
    if (bild->Markierungsregion && !auchMitMarkierung) return;
    if (!Fensterda(bild) || !bild->Bildgworld) return;
    Rect clip;
    Prvgetwindowrect(bild->Bildfenster, &clip);
    clip.right = short(clip.right - kScrollbalken);
    clip.bottom = short(clip.bottom - kScrollbalken);
    pv::windows::Zeichenrechtecke z;
    if (!pv::windows::Zeichenrechteckeberechnen(bild, clip, z)) return;
    Rect bounds;
    PrvGetGWorldBounds(bild->Bildgworld, &bounds);
    PrvLongRect s = z.src;
    PrvOffsetLongRect(&s, bounds.left, bounds.top);
    const Rect src = Kurz(s);
    const Rect dst = Kurz(z.dst);
    // Remembered for Freescreengworlds, which invalidates this rectangle.
    bild->Screenrect = dst;
    const SInt32 w = dst.right - dst.left, h = dst.bottom - dst.top;
    // A failed allocation leaves no half-made preview: whatever exists is disposed of, and the
    // image is drawn without one.
    if (Prvnewgworldandctab(&bild->Screengworld, w, h, 32, bild->Bildpalette, &bild->Screenfarbtabelle) != 0 ||
        !bild->Screengworld) {
        PrvDisposeGWorld(&bild->Screengworld);
        PrvDisposeCTab(&bild->Screenfarbtabelle);
        return;
    }
    // The second buffer shares the first one's colour table, so the table must outlive both.
    if (PrvNewGWorld(&bild->Screenoriginalgworld, w, h, 32, bild->Screenfarbtabelle) != 0) {
        Freescreengworlds(bild, false);
        return;
    }
    SInt16 mode = srcCopy;
    Setdithermode(bild->Bildtiefe, mode);
    const Rect ziel{0, 0, short(h), short(w)};
    GWorldRetten();
    {
        Sperre sperre(bild->Bildgworld);
        // Both buffers start with the same pixels: adjustments go into Screengworld, and
        // Screenoriginalgworld stays as the starting point for the next calculation.
        Prvcopybitsgworldtogworld(bild->Bildgworld, bild->Screengworld, src, ziel, mode, nullptr);
        Prvcopybitsgworldtogworld(bild->Bildgworld, bild->Screenoriginalgworld, src, ziel, mode, nullptr);
    }
    GWorldRestaurieren();
    // Fensterinhaltzeichnen compares these four values with the current ones to see whether the
    // buffers still fit.
    bild->Screensrcx = bild->Srcoffsetx;
    bild->Screensrcy = bild->Srcoffsety;
    bild->Screenzoomx = bild->Zoomfaktorx;
    bild->Screenzoomy = bild->Zoomfaktory;
    // Set last, because Freescreengworlds at the top has already set it to true.
    bild->Screenneuberechnen = neuberechnen;
}

void Updatetempgworld(Bildrec* bild, Rect bereich) {
    if (!bild || !bild->Bildgworld) return;
    Rect bounds;
    PrvGetGWorldBounds(bild->Bildgworld, &bounds);
    if (bild->Tempgworld) {
        // Later calls refresh just the requested part; an area wholly outside the image changes
        // nothing.
        if (!SectRect(&bereich, &bounds, &bereich)) return;
    } else {
        // A new buffer holds no image yet, so the first call copies everything, whatever area was
        // asked for.
        bereich = bounds;
        if (PrvNewGWorld(&bild->Tempgworld, bild->Bildbreite, bild->Bildhoehe, SInt16(bild->Bildtiefe),
                         bild->Bildfarbtabelle) != 0)
            return;
        if (bild->Alphagworld &&
            PrvNewGWorld(&bild->Tempalphagworld, bild->Bildbreite, bild->Bildhoehe, 8, bild->Alphafarbtabelle) != 0) {
            // Without room for the alpha copy the pixel copy is given up too, so that there is no
            // backup of the pixels without their alpha channel.
            PrvDisposeGWorld(&bild->Tempgworld);
            return;
        }
    }
    GWorldRetten();
    PrvLockGWorld(bild->Bildgworld);
    PrvLockGWorld(bild->Tempgworld);
    Prvcopybitsgworldtogworld(bild->Bildgworld, bild->Tempgworld, bereich, bereich, srcCopy, nullptr);
    PrvUnlockGWorld(bild->Bildgworld);
    PrvUnlockGWorld(bild->Tempgworld);
    // Both are checked because an alpha channel added after the copy was made has no counterpart
    // here.
    if (bild->Alphagworld && bild->Tempalphagworld) {
        PrvLockGWorld(bild->Alphagworld);
        PrvLockGWorld(bild->Tempalphagworld);
        Prvcopybitsgworldtogworld(bild->Alphagworld, bild->Tempalphagworld, bereich, bereich, srcCopy, nullptr);
        PrvUnlockGWorld(bild->Alphagworld);
        PrvUnlockGWorld(bild->Tempalphagworld);
    }
    GWorldRestaurieren();
}

void Freetempgworld(Bildrec* bild, bool invalidieren) {
    if (!bild || !bild->Tempgworld) return;
    if (invalidieren) Invalfenster(bild->Bildfenster);
    // With Tempgworld gone, the next Updatetempgworld makes a full copy again.
    PrvDisposeGWorld(&bild->Tempgworld);
    PrvDisposeGWorld(&bild->Tempalphagworld);
}

void Applyoperator(Bildrec* bild) {
    if (!bild) return;
    // Runs the adjustments on the image itself and then sets sliders and values back to neutral,
    // so a second call does not apply them twice.
    SInt32* k = bild->Korrekturwerte;
    const bool farbe = k[kKorrekturhelligkeit] != 100 || k[kKorrekturkontrast] != 100 || k[kKorrektursaettigung] != 100;
    // These corrections are given 32-bit pixels, so a shallower image is converted first. Gamma
    // alone does not cause the conversion.
    if ((farbe || k[kKorrekturschaerfe] != 0 || k[kKorrekturmitteltoene] != 100 || k[kKorrekturdrehung] != 100) &&
        bild->Bildtiefe < 32) {
        if (Farbtiefeaendern(bild, 32, false, true, true, 0, Einstellung(&Parameterrec::Editditherduringcolordepthchange),
                             Einstellung(&Parameterrec::Editcalcualateoptimalcolors),
                             Einstellung(&Parameterrec::Editcolorsatbeginning),
                             Prefs() ? Prefs()->Colorreductionreserveindex : 0))
            bild->Farbmodus = 4;
    }
    if (farbe) {
        const SInt32 hell = k[kKorrekturhelligkeit] - 100;
        const double kontrast = k[kKorrekturkontrast] / 100.0;
        Truecolorregeln(bild->Bildgworld, hell, hell, hell, kontrast, kontrast, kontrast,
                        k[kKorrektursaettigung] / 100.0);
        Bildgeaendert(bild, true, false, false, false);
        Invaldetailuebersichtfenster(bild);
    }
    SInt32 staerke = 0, durchgaenge = 0;
    if (pv::windows::Schaerfeparameter(k[kKorrekturschaerfe], staerke, durchgaenge)) {
        Matrizenoperation24(bild, kSchaerfematrix, staerke, bild->Bildgworld, durchgaenge);
        Bildgeaendert(bild, true, false, false, false);
        Invaldetailuebersichtfenster(bild);
    }
    // Midtone, gamma and rotation change the pixels just as much: the image is
    // marked changed after them too, or Save and the close question would
    // ignore an adjustment the sliders already cleared.
    const bool weitere = k[kKorrekturmitteltoene] != 100 || k[kKorrekturgamma] != 100 || k[kKorrekturdrehung] != 100;
    if (k[kKorrekturmitteltoene] != 100) Truecolorlevelsregeln(bild->Bildgworld, 0, 255, k[kKorrekturmitteltoene] / 100.0);
    if (k[kKorrekturgamma] != 100) Gammakorrigieren(k[kKorrekturgamma] / 100.0 - 1, bild, bild->Bildgworld);
    // Unlike the preview, which passes false for both, the real rotation follows the user's
    // settings for cropping and proportions.
    if (k[kKorrekturdrehung] != 100)
        Dorotategworld(bild, &bild->Bildgworld, (k[kKorrekturdrehung] - 100) / 10.0,
                       Einstellung(&Parameterrec::Operatorrotatecrop) != 0,
                       Einstellung(&Parameterrec::Operatorkeepproportions) != 0);
    if (weitere) {
        Bildgeaendert(bild, true, false, false, false);
        Invaldetailuebersichtfenster(bild);
    }
    // The panel's sliders (references 1000 + index) go back to neutral.
    for (ControlRef c : bild->Werkzeugleistencontrols) {
        if (!c) continue;
        // A slider with reference 1003 belongs to value 3. Other controls in the panel fall
        // outside the range and are left alone.
        const SInt32 ref = SInt32(reinterpret_cast<intptr_t>(GetControlReference(c))) - 1000;
        if (ref < 0 || ref >= kKorrekturwerteanzahl) continue;
        SetControl32BitValue(c, kKorrekturneutral[ref]);
        Controlvalueausgeben(bild, c);
    }
    // Resets the values themselves too, including those for which the panel has no slider.
    for (SInt32 i = 0; i < kKorrekturwerteanzahl; ++i) k[i] = kKorrekturneutral[i];
}

void Sonderframe(Bildrec* bild) {
    if (!Fensterda(bild) || !bild->Sonderfunktionaktiv) return;
    Prvsetportvonwindow(bild->Bildfenster);
    // The caller's clip is saved before anything is changed; if that fails, nothing is drawn.
    RgnHandle alt = NewRgn();
    if (!alt) return;
    GetClip(alt);
    PenSize(1, 1);
    ForeColor(magentaColor);
    const Rect bereich = pv::windows::Bildbereich(bild);
    ClipRect(&bereich);
    // The count is limited to the size of the array p, whatever the record says.
    const SInt32 n = std::clamp<SInt32>(bild->Sonderfunktionpunktanzahl, 0, kSonderfunktionpunktemax);
    Point p[kSonderfunktionpunktemax];
    for (SInt32 i = 0; i < n; ++i)
        p[i] = pv::windows::BildpunktImFenster(bild, bild->Sonderfunktionpunkte[i].h, bild->Sonderfunktionpunkte[i].v);
    if (bild->Sonderfunktion == kEntzerren) {
        for (SInt32 i = 0; i < n; ++i) {
            Rahmen(p[i].h, p[i].v, 3);
            // The predecessor of point 0 closes the shape: point 3 once there are four, otherwise
            // the last one. A single point is its own predecessor, has length 0 and gets no line.
            const Point& vor = p[i == 0 ? (n >= 4 ? 3 : n - 1) : i - 1];
            const double dx = vor.h - p[i].h, dy = vor.v - p[i].v;
            const double laenge = std::hypot(dx, dy);
            if (laenge <= 0) continue;  // two points at one place give no direction
            const double ux = dx / laenge, uy = dy / laenge;
            // The edge is drawn 500 pixels past both ends as a guide line. From h = 100 to h = 400
            // at the same height, ux is 1 and the line runs from -400 to 900; the clip cuts the
            // rest.
            ImageDrawingLinie(Prvroundtol(p[i].h - 500 * ux), Prvroundtol(p[i].v - 500 * uy), Prvroundtol(vor.h + 500 * ux),
                  Prvroundtol(vor.v + 500 * uy));
        }
        Str255 meldung;
        Stringholen(kEntzerrenmeldung, meldung);
        TextFont(kFontIDGeneva);
        TextSize(12);
        const SInt32 rw = Rulerswidth(bild);
        // Moved in by the width of the rulers so that the text does not lie on them.
        MoveTo(short(rw + 5), short(rw + 17));
        DrawString(meldung);
    } else {
        for (SInt32 i = 0; i < n; ++i) {
            Rahmen(p[i].h, p[i].v, 3);
            if (i > 0) ImageDrawingLinie(p[i - 1].h, p[i - 1].v, p[i].h, p[i].v);
            // The fourth point closes the outline back to the first; with fewer points it stays an
            // open line.
            if (i == 3) ImageDrawingLinie(p[3].h, p[3].v, p[0].h, p[0].v);
        }
    }
    SetClip(alt);
    DisposeRgn(alt);
    ForeColor(blackColor);
    PenNormal();
}

void Redraw(Bildrec* bild, bool inUpdate, WindowRef window) {
    if (!window || !IsValidWindowPtr(window)) return;
    Prvsetportvonwindow(window);
    // From here to EndUpdate there must be no early return, or the window would stay in its update
    // state. The pair also runs without an image, which clears the update region and stops further
    // update events for it.
    if (inUpdate) BeginUpdate(window);
    // The drawing is clipped to the window as it is now; the window's own
    // clip comes back afterwards. Left at this size, it would cut off what
    // is drawn into the window once it grows (a palette that grows for a
    // tool's read-out, say).
    RgnHandle eigenclip = NewRgn();
    if (eigenclip) GetClip(eigenclip);
    Rect port;
    Prvgetwindowrect(window, &port);
    ClipRect(&port);
    if (bild) {
        if (window == bild->Bildfenster) {
            Fensterinhaltzeichnen(bild, false);
            ClipRect(&port);  // the controls and the bar lie outside the image area
            Bildcontrolszeichnen(bild, Prvwindowhilited(window));
            Bildbuttonszeichnen(bild);
        } else if (window == bild->Werkzeugfenster) {
            Werkzeugkistemalen(bild);
        } else if (window == bild->Farbenfenster) {
            Farbfensterinhaltzeichnen(bild, bild->Vordergrundindex, false, window);
            Farbfeldmarkieren(bild, bild->Vordergrundindex, true, bild->Farbenfenster);
        } else if (window == bild->Musterauswahlfenster) {
            Musterfensterinhaltzeichnen(bild, window, bild->Musterindex);
        } else if (window == bild->Bildinfofenster) {
            Redrawbildinfo(bild, true);
        } else if (window == bild->Koordinatenfenster) {
            Redrawkoordinaten(bild);
        } else if (window == bild->Referenzfenster) {
            Redrawreferenzfenster(bild);
        } else if (window == bild->Detailfenster) {
            Redrawdetailfenster(bild);
        } else if (window == bild->Layerfenster) {
            Redrawlayerfenster(bild);
        } else if (window == bild->Filmfenster) {
            Redrawfilmfenster(bild);
        }
    }
    if (eigenclip) {
        // The window is tested again before its port is set, in case a drawing routine has closed
        // it.
        if (IsValidWindowPtr(window)) {
            Prvsetportvonwindow(window);
            SetClip(eigenclip);
        }
        DisposeRgn(eigenclip);
    }
    if (inUpdate) EndUpdate(window);
}
