#include "windows/SelectionMarquee.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "effects/Undo.h"
#include "foundation/FilmKinds.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "processing/ColourMode.h"
#include "records/FilmFrameRecords.h"
#include "records/Bildrec.h"
#include "windows/ImageDrawing.h"
#include "windows/SelectionEnd.h"
#include "windows/WindowTitles.h"

namespace {

SInt32 SelectionMarqueeEinstellung(SInt32 Parameterrec::*feld) { return G_origingParameterPtr ? G_origingParameterPtr->*feld : 0; }

// Undo text and content of making a selection transparent.
constexpr SInt16 kTransparentUndotext = 52;
constexpr SInt16 kTransparentUndoinhalt = 2;

std::mt19937& Zufall() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

// Rounds halves away from zero.
SInt32 Runden(double v) { return SInt32(v < 0 ? v - 0.5 : v + 0.5); }

// Paints `handle`, given relative to the reference point, with the pen.
void Griffmalen(Rect handle, short h, short v) {
    OffsetRect(&handle, h, v);
    PaintRect(&handle);
}

// The colours a buffer uses, one bit per colour: 32-bit pixels by their
// red, green and blue bytes, 16-bit pixels by their low 15 bits.
std::vector<UInt64> Farbzensus(GWorldPtr gw, SInt32 breite, SInt32 hoehe, SInt16 tiefe) {
    const std::size_t farben = tiefe == 32 ? std::size_t(1) << 24 : std::size_t(1) << 15;
    std::vector<UInt64> benutzt(farben / 64, 0);
    const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
    const SInt32 zeilenbytes = PrvGetRowBytes(gw);
    for (SInt32 y = 0; y < hoehe && basis; ++y) {
        const UInt8* p = basis + std::ptrdiff_t(y) * zeilenbytes;
        for (SInt32 x = 0; x < breite; ++x) {
            std::size_t wert;
            if (tiefe == 32) {
                wert = std::size_t(p[1]) << 16 | std::size_t(p[2]) << 8 | p[3];
                p += 4;
            } else {
                wert = ((std::size_t(p[0]) << 8) | p[1]) & 0x7FFF;
                p += 2;
            }
            benutzt[wert / 64] |= UInt64(1) << (wert % 64);
        }
    }
    return benutzt;
}

// A colour no pixel uses: a random draw, and when that one is taken the next
// free colour after it; -1 when the image uses every colour.
SInt64 Freiefarbe(const std::vector<UInt64>& benutzt, std::size_t zufall) {
    const std::size_t farben = benutzt.size() * 64;
    for (std::size_t i = 0; i < farben; ++i) {
        const std::size_t wert = (zufall + i) % farben;
        if (!(benutzt[wert / 64] >> (wert % 64) & 1)) return SInt64(wert);
        // Skip whole words that are full.
        if (wert % 64 == 0 && benutzt[wert / 64] == ~UInt64(0)) i += 63;
    }
    return -1;
}

}  // namespace

namespace pv::windows {

SInt32 Griffgroesse(SInt32 ausdehnung) {
    if (ausdehnung > 21) return 7;
    return std::max<SInt32>(ausdehnung / 3, 1);
}

}  // namespace pv::windows

void Bildmarkierung(Bildrec* bild) {
    if (!bild || !bild->Markierungsregion || !bild->Bildfenster) return;
    if (!Fensteraktiv(bild->Bildfenster) || !SelectionMarqueeEinstellung(&Parameterrec::Editshowselectionframe)) return;

    // The outline lives in the selection's own frame (0, 0, width, height);
    // map it onto the selection's rectangle in the window. At high zooms that
    // rectangle can reach far beyond 16-bit coordinates: only the part of the
    // outline near the image area is mapped, onto window coordinates worked
    // out in 64 bits, so what is drawn lies exactly where the selection is.
    const PrvLongRect& m = bild->Markierungsrect;
    const SInt64 dy = SInt64(bild->Destoffsety) + bild->Werkzeugleistenhoehe;
    const auto Fx = [&](SInt64 x) { return SInt64(Runden((x - bild->Srcoffsetx) * bild->Zoomfaktorx)) + bild->Destoffsetx; };
    const auto Fy = [&](SInt64 y) { return SInt64(Runden((y - bild->Srcoffsety) * bild->Zoomfaktory)) + dy; };
    const auto Kurz = [](SInt64 v) { return short(std::clamp<SInt64>(v, -32000, 32000)); };
    const Rect bereich = pv::windows::Bildbereich(bild);
    if (!(bild->Zoomfaktorx > 0) || !(bild->Zoomfaktory > 0)) return;
    // The image pixels the image area shows, widened so that the cut edges
    // of the outline fall well outside the area.
    const SInt64 randx = SInt64(std::ceil(8 / bild->Zoomfaktorx)) + 1;
    const SInt64 randy = SInt64(std::ceil(8 / bild->Zoomfaktory)) + 1;
    const SInt64 sichtl = SInt64(std::floor((bereich.left - bild->Destoffsetx) / bild->Zoomfaktorx)) + bild->Srcoffsetx - randx;
    const SInt64 sichtr = SInt64(std::ceil((bereich.right - bild->Destoffsetx) / bild->Zoomfaktorx)) + bild->Srcoffsetx + randx;
    const SInt64 sichto = SInt64(std::floor((bereich.top - dy) / bild->Zoomfaktory)) + bild->Srcoffsety - randy;
    const SInt64 sichtu = SInt64(std::ceil((bereich.bottom - dy) / bild->Zoomfaktory)) + bild->Srcoffsety + randy;
    // In the outline's own coordinates.
    const SInt64 tl = std::max<SInt64>(sichtl - m.left, 0), tr = std::min<SInt64>(sichtr - m.left, SInt64(m.right) - m.left);
    const SInt64 to = std::max<SInt64>(sichto - m.top, 0), tu = std::min<SInt64>(sichtu - m.top, SInt64(m.bottom) - m.top);
    if (tl >= tr || to >= tu) return;  // nothing of the selection near the view
    RgnHandle umriss = NewRgn();
    if (!umriss) return;
    CopyRgn(bild->Markierungsregion, umriss);
    const Rect teil{short(to), short(tl), short(tu), short(tr)};
    RgnHandle schnitt = NewRgn();
    if (schnitt) {
        RectRgn(schnitt, &teil);
        SectRgn(umriss, schnitt, umriss);
        DisposeRgn(schnitt);
    }
    const Rect eigen = teil;
    const Rect fensterteil{Kurz(Fy(SInt64(m.top) + to)), Kurz(Fx(SInt64(m.left) + tl)), Kurz(Fy(SInt64(m.top) + tu)),
                           Kurz(Fx(SInt64(m.left) + tr))};
    MapRgn(umriss, &eigen, &fensterteil);
    // The selection's whole rectangle in the window, for the handles.
    const SInt64 rl = Fx(m.left), rr = Fx(m.right), ro = Fy(m.top), ru = Fy(m.bottom);
    Rect fenster{Kurz(ro), Kurz(rl), Kurz(ru), Kurz(rr)};

    GrafPtr alterport = nullptr;
    GetPort(&alterport);
    SetPortWindowPort(bild->Bildfenster);
    RgnHandle alterclip = NewRgn();
    if (alterclip) GetClip(alterclip);
    ClipRect(&bereich);
    PenNormal();
    ForeColor(blackColor);
    BackColor(whiteColor);

    // The phase picks the step; a negative count still gives items 1 to 8.
    const SInt32 schritt = ((SInt32(bild->Markierungsphase) % 8) + 8) % 8;
    Pattern muster;
    GetIndPattern(&muster, pv::windows::kMarkierungsmusterliste, short(schritt + 1));
    PenPat(&muster);
    bild->Markierungsphase = SInt16(bild->Markierungsphase + 1);

    // What this step draws: the framed outline and the handles with the
    // centre mark, all inside the selection's rectangle or the outline.
    Rect gezeichnet{};
    if (G_origingParameterPtr && G_origingParameterPtr->Markierungsrahmen) {
        FrameRgn(umriss);
        GetRegionBounds(umriss, &gezeichnet);
    }

    if (bild->Markierungrechteckig && SelectionMarqueeEinstellung(&Parameterrec::Editshowanchor)) {
        const SInt64 W = rr - rl, H = ru - ro;
        const short w = short(pv::windows::Griffgroesse(SInt32(std::min<SInt64>(W, 1000)))),
                    h = short(pv::windows::Griffgroesse(SInt32(std::min<SInt64>(H, 1000))));
        const short mitteh = Kurz((rl + rr) / 2 - w / 2);
        const short mittev = Kurz((ro + ru) / 2 - h / 2);
        Griffmalen(Rect{1, 1, h, w}, fenster.left, fenster.top);
        Griffmalen(Rect{1, short(-w), h, -1}, fenster.right, fenster.top);
        Griffmalen(Rect{short(-h), 1, -1, w}, fenster.left, fenster.bottom);
        Griffmalen(Rect{short(-h), short(-w), -1, -1}, fenster.right, fenster.bottom);
        Griffmalen(Rect{short(-h), 0, -1, w}, mitteh, fenster.bottom);
        Griffmalen(Rect{1, 0, h, w}, mitteh, fenster.top);
        Griffmalen(Rect{0, 1, h, w}, fenster.left, mittev);
        Griffmalen(Rect{0, short(-w), h, -1}, fenster.right, mittev);
        const short cx = Kurz(rl + W / 2), cy = Kurz(ro + H / 2);
        MoveTo(short(cx - 3), short(cy - 3));
        LineTo(short(cx + 3), short(cy + 3));
        MoveTo(short(cx - 3), short(cy + 3));
        LineTo(short(cx + 3), short(cy - 3));
        Rect marken = fenster;
        InsetRect(&marken, -1, -1);  // the handles' and the mark's last pixels
        if (EmptyRect(&gezeichnet)) gezeichnet = marken;
        else UnionRect(&gezeichnet, &marken, &gezeichnet);
    }

    Pattern schwarz;
    PenPat(GetQDGlobalsBlack(&schwarz));
    if (alterclip) {
        SetClip(alterclip);
        DisposeRgn(alterclip);
    }
    DisposeRgn(umriss);
    // The marquee is drawn straight into the window between updates: the
    // screen must be told, else it shows only when something else there
    // changes (and then half of its steps at random).
    Rect sichtbar{};
    if (SectRect(&gezeichnet, &bereich, &sichtbar)) {
        RgnHandle flush = NewRgn();
        if (flush) {
            RectRgn(flush, &sichtbar);
            QDFlushPortBuffer(GetWindowPort(bild->Bildfenster), flush);
            DisposeRgn(flush);
        }
    }
    SetPort(alterport);
}

void Makeselectiontransparent(Bildrec* bild) {
    if (!bild || !bild->Markierungsregion || !bild->Bildgworld) return;
    RgnHandle bereich = NewRgn();
    if (!bereich) return;
    CopyRgn(bild->Markierungsregion, bereich);
    OffsetRgn(bereich, short(bild->Markierungsrect.left), short(bild->Markierungsrect.top));
    Markierungloeschen(bild, true, true);
    Bildretten(bild, kTransparentUndotext, kTransparentUndoinhalt, true);

    GWorldPtr gw = bild->Bildgworld;
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(gw, &breite, &hoehe);
    {
        pv::bridges::GWorldLock sperre(gw);
        const SInt16 tiefe = PrvGetPixelDepth(gw);
        if (tiefe == 32 || tiefe == 16) {
            // One census of the pixels, then a random colour that is not in
            // it (an image that uses every colour gets none, like a full
            // palette).
            const std::vector<UInt64> benutzt = Farbzensus(gw, breite, hoehe, tiefe);
            const SInt64 wert = Freiefarbe(benutzt, std::size_t(Zufall()()) % (benutzt.size() * 64));
            if (wert < 0) {
                DisposeRgn(bereich);
                return;
            }
            if (tiefe == 32) {
                const auto r = UInt16(wert >> 16 & 0xFF), g = UInt16(wert >> 8 & 0xFF), b = UInt16(wert & 0xFF);
                bild->Transparenzfarbe = RGBColor{UInt16(r * 257), UInt16(g * 257), UInt16(b * 257)};
            } else {
                const auto r = UInt16(wert >> 10 & 0x1F), g = UInt16(wert >> 5 & 0x1F), b = UInt16(wert & 0x1F);
                bild->Transparenzfarbe = RGBColor{UInt16(r * 8 * 257), UInt16(g * 8 * 257), UInt16(b * 8 * 257)};
            }
        } else {
            const SInt32 index = Getunusedcolorindex(bild);
            if (index < 0 || index > 255) {
                DisposeRgn(bereich);
                return;
            }
            // Painting takes the first entry of the colour: an unused entry
            // that looks like a used one (the black of a palette's unused
            // tail) first gets a colour of its own, so that the area carries
            // this index and no visible pixel does.
            SInt32 eindeutig = index;
            Transparenzfarbeeindeutig(bild->Bildpalette, eindeutig, tiefe, bild->Bildfarbtabelle, gw);
            bild->Transparenzindex = index;
            bild->Transparenzfarbe = bild->Bildpalette[index];
        }
    }
    // Paint the area with the colour in the image buffer.
    GWorldRetten();
    PrvLockGWorld(gw);
    PrvSetGWorld(gw);
    RGBForeColor(&bild->Transparenzfarbe);
    PaintRgn(bereich);
    ForeColor(blackColor);
    PrvUnlockGWorld(gw);
    GWorldRestaurieren();
    DisposeRgn(bereich);
    bild->Transparenzaktiv = true;
    // A change like any other: saved by Save, asked about on closing.
    Bildgeaendert(bild, true, true, false, false);
    if (bild->Bildfenster) Prvinvalfenster(bild->Bildfenster);
}

void Transparentdatenholen(const Bildrec* bild, SInt32& index, RGBColor& farbe, bool& zeigen) {
    if (!bild) {
        index = 0;
        zeigen = false;
        return;
    }
    const bool rahmenliste = Filmworkslikegif(bild) && bild->Filmframes && *bild->Filmframes &&
                             bild->Filmaktuellesframe >= 0 && bild->Filmaktuellesframe < bild->Filmframeanzahl &&
                             Size(bild->Filmaktuellesframe + 1) * Size(sizeof(Filmframeeintrag)) <=
                                 GetHandleSize(bild->Filmframes);
    if (rahmenliste) {
        const auto* frames = reinterpret_cast<const Filmframeeintrag*>(*bild->Filmframes);
        index = frames[bild->Filmaktuellesframe].Frametransparenzindex;
        zeigen = frames[bild->Filmaktuellesframe].Frametransparenz;
    } else {
        index = bild->Transparenzindex;
        zeigen = bild->Transparenzaktiv;
        farbe = bild->Transparenzfarbe;
    }
    index = std::clamp<SInt32>(index, 0, 255);
    if (bild->Bildtiefe <= 8 && zeigen) farbe = bild->Bildpalette[index];
    if (!SelectionMarqueeEinstellung(&Parameterrec::Displayusepatternfortransparency)) zeigen = false;
}

void Transparentpatternausgeben(const Rect& r) {
    // Squares of light grey and white, four pixels each.
    static const Pattern kSchachbrett{{0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F}};
    RGBColor vorne, hinten;
    GetForeColor(&vorne);
    GetBackColor(&hinten);
    const RGBColor hellgrau{0xCCCC, 0xCCCC, 0xCCCC};
    RGBForeColor(&hellgrau);
    BackColor(whiteColor);
    FillRect(&r, &kSchachbrett);
    RGBForeColor(&vorne);
    RGBBackColor(&hinten);
}
