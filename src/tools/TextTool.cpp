/*
 * Keeps one text field per image in Textboxrect, measured in image pixels; the field counts as
 * open while its left and right differ. A click opens it over a layer under the pointer or at a
 * default size, later clicks resize, move or commit it, and keys edit the bytes in Textinhalt or
 * shift the rectangle. The commit goes through the Unicode box when there is one, else into a
 * layer or the pixels. Closing sets left equal to right, so the old area has to be invalidated
 * before that.
 */
#include "tools/TextTool.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "bridges/PrvTextFields.h"
#include "effects/Undo.h"
#include "foundation/Alerts.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Utilities.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Events.h"
#include "prefs/Parameterrec.h"
#include "tools/ColourTable.h"
#include "tools/RubberBand.h"
#include "tools/Selection.h"
#include "tools/TextBox.h"
#include "records/Bildrec.h"
#include "windows/ImageDrawing.h"
#include "windows/TextLayers.h"
#include "windows/TextRendering.h"
#include "windows/WindowTitles.h"

namespace {

constexpr SInt16 kTextToolUndotexttext = 15;
constexpr SInt16 kMausformverschieben = 150;
constexpr SInt32 kRandtoleranz = 5;

// Reads as off while the settings record does not exist, so callers need no null test of their
// own.
bool TextToolEinstellung(SInt32 Parameterrec::*feld) { return G_origingParameterPtr && G_origingParameterPtr->*feld != 0; }
// Limits before narrowing to QuickDraw's 16 bits: 40000 becomes 32767, where a plain cast would
// wrap to -25536.
SInt16 TextToolKurz(SInt64 v) { return SInt16(std::clamp<SInt64>(v, -32768, 32767)); }
bool Feldoffen(const Bildrec* b) { return b->Textboxrect.left != b->Textboxrect.right; }

// The two corners are converted one by one and then sorted, so the result is a proper rectangle
// even if the field's edges are swapped.
Rect Fensterrect(const Bildrec* bild) {
    SInt32 l = 0, t = 0, r = 0, b = 0;
    Grafikinbildschirmumrechnen(bild, bild->Textboxrect.left, bild->Textboxrect.top, l, t);
    Grafikinbildschirmumrechnen(bild, bild->Textboxrect.right, bild->Textboxrect.bottom, r, b);
    return Rect{TextToolKurz(std::min(t, b)), TextToolKurz(std::min(l, r)), TextToolKurz(std::max(t, b)), TextToolKurz(std::max(l, r))};
}

// The handle's size is the text length; there is neither a length byte nor a terminator.
SInt32 Textlaenge(const Bildrec* bild) { return bild->Textinhalt ? SInt32(GetHandleSize(bild->Textinhalt)) : 0; }

void Systemschrift() {
    TextFont(systemFont);
    TextSize(12);
}

// Opens a field at `rect` (image pixels) with the text given.
void Feldoeffnen(Bildrec* bild, const PrvLongRect& rect, const Str255& text, CFStringRef unicode) {
    // Return in Tasteintextfeld grows the field by this line height.
    bild->Textzeilenhoehe = Getfonthoehe(bild->Textschriftindex, Getrealfontsize(bild, bild->Textgroesse));
    bild->Textboxrect = rect;
    SInt32 l = 0, t = 0, r = 0, b = 0;
    Grafikinbildschirmumrechnen(bild, rect.left, rect.top, l, t);
    Grafikinbildschirmumrechnen(bild, rect.right, rect.bottom, r, b);
    const Rect fenster{TextToolKurz(std::min(t, b)), TextToolKurz(std::min(l, r)), TextToolKurz(std::max(t, b)), TextToolKurz(std::max(l, r))};
    // The text goes to the box and to the handle below; the handle is what Texteinbrennen commits
    // when no box exists.
    Bildaddtext(bild, fenster, text, unicode);
    Systemschrift();
    if (bild->Textinhalt) DisposeHandle(bild->Textinhalt);
    bild->Textinhalt = NewHandle(text[0]);
    // data + 1 skips the Pascal length byte. If the handle could not be made, the field still
    // opens and counts as empty.
    if (bild->Textinhalt && text[0] > 0) std::memcpy(*bild->Textinhalt, text.data + 1, text[0]);
    Invaltextbox(bild);
}

}  // namespace

void Textfeldanlegen(Bildrec* bild, Point punkt, bool mitrect, SInt32 links, SInt32 oben, SInt32 rechts,
                     SInt32 unten, const Str255& text) {
    if (!bild || !G_origingParameterPtr) return;
    const Parameterrec& p = *G_origingParameterPtr;
    PrvLongRect r{links, oben, rechts, unten};
    if (!mitrect) {
        const SInt32 zeile = Getfonthoehe(bild->Textschriftindex, Getrealfontsize(bild, bild->Textgroesse));
        // The default width is in points when the image has a resolution and the 72 ppi setting is
        // off: 100 at 144 ppi gives 100 * 144 / 72 = 200 pixels. Otherwise it is taken as pixels.
        const SInt32 standard = p.Edittextsizebase72ppi != 0 || !(bild->Aufloesungx > 0)
                                    ? p.Edittextdefaultwidth
                                    : pv::tools::Naechste(p.Edittextdefaultwidth * bild->Aufloesungx / 72.0);
        const SInt32 w = p.Edittextlastwidth > 0 ? p.Edittextlastwidth : standard;
        const SInt32 h = p.Edittextlastheight > 0 ? p.Edittextlastheight : zeile;
        // The field starts at the click and is centred on it vertically, cut off at the image
        // edges.
        r = PrvLongRect{std::max<SInt32>(0, punkt.h), std::max<SInt32>(0, punkt.v - h / 2),
                        std::min<SInt32>(bild->Bildbreite, punkt.h + w), std::min<SInt32>(bild->Bildhoehe, punkt.v + h / 2)};
        // Zero width would mean a closed field. A click at 640 in an image 640 wide is cut to
        // 640..640 and becomes 640..641.
        if (r.right <= r.left) r.right = r.left + 1;
        if (r.bottom <= r.top) r.bottom = r.top + 1;
    }
    Feldoeffnen(bild, r, text, nullptr);
}

void Textfeldbeginnen(Bildrec* bild, Point punkt) {
    if (!bild) return;
    bild->Textlayerbearbeiten = false;
    SInt32 x = 0, y = 0;
    Punktingrafikumrechnenxy(bild, punkt, x, y);
    if (bild->Layeranzahl > 1 && bild->Layerliste) {
        // Layer 0 is left out. Where layers overlap the lowest index wins, because the first hit
        // returns.
        for (SInt32 i = 1; i < bild->Layeranzahl; ++i) {
            const Layerrec& l = bild->Layerliste[i];
            if (x < l.Layerrect.left || x > l.Layerrect.right || y < l.Layerrect.top || y > l.Layerrect.bottom) continue;
            if (i != bild->Aktlayer) Pvactivatelayer(bild, i);
            const Layerrec& layer = bild->Layerliste[i];
            Feldoeffnen(bild, layer.Layerrect, layer.Layertext, layer.Layertextcf);
            // Tells Texteinbrennen to write back into the current layer instead of adding a new
            // one.
            bild->Textlayerbearbeiten = true;
            return;
        }
    }
    // Point takes v before h, hence y first.
    Textfeldanlegen(bild, Point{TextToolKurz(y), TextToolKurz(x)}, false, 0, 0, 0, 0, Str255());
}

void Textfeldrechtsetzen(Bildrec* bild, SInt32 links, SInt32 oben, SInt32 rechts, SInt32 unten) {
    if (!bild) return;
    // Sorting lets a corner be dragged past the opposite one.
    const SInt32 l0 = std::min(links, rechts), r0 = std::max(links, rechts);
    const SInt32 t0 = std::min(oben, unten), b0 = std::max(oben, unten);
    SInt32 L = 0, T = 0, R = 0, B = 0;
    Punktingrafikumrechnenxyohnecheck(bild, Point{TextToolKurz(t0), TextToolKurz(l0)}, L, T);
    Punktingrafikumrechnenxyohnecheck(bild, Point{TextToolKurz(b0), TextToolKurz(r0)}, R, B);
    // The field stays within reach: at most a few pixels may leave the image.
    const SInt32 w = bild->Bildbreite, h = bild->Bildhoehe;
    // A field with fewer than 5 pixels left inside is pushed back whole, keeping its size: -50..3
    // becomes 0..53, while -50..20 stays. The three lines below do the same for the other edges.
    if (L < 0 && R < kRandtoleranz) { R -= L; L = 0; }
    if (R > w && L > w - kRandtoleranz) { L -= R - w; R = w; }
    if (T < 0 && B < kRandtoleranz) { B -= T; T = 0; }
    if (B > h && T > h - kRandtoleranz) { T -= B - h; B = h; }
    // Has to come before the new rectangle is stored, while the old area is still known.
    Invaltextbox(bild);
    bild->Textboxrect = PrvLongRect{L, T, R, B};
    if (TextToolEinstellung(&Parameterrec::Editunicodeinput) && bild->Texttxnobjekt)
        PrvTXNSetBounds(bild->Texttxnobjekt, bild->Texttxnframe, Fensterrect(bild));
    // The next field opened by Textfeldanlegen without a rectangle takes this size.
    if (G_origingParameterPtr) {
        G_origingParameterPtr->Edittextlastwidth = std::abs(R - L);
        G_origingParameterPtr->Edittextlastheight = std::abs(B - T);
    }
    Fensterinhaltzeichnen(bild, true);
}

void Werkzeugtext(Bildrec* bild, Point where, bool) {
    if (!bild) return;
    if (!Feldoffen(bild)) {
        Textfeldbeginnen(bild, where);
        return;
    }
    const Rect w = Fensterrect(bild);
    // The anchor is the corner that stays; the other pair is the corner being pulled.
    struct Griff {
        Rect r;
        SInt32 ankerx, ankery, eckex, ecke_y;
    };
    const PrvLongRect& f = bild->Textboxrect;
    const Griff griffe[4] = {
        {{w.top, w.left, TextToolKurz(w.top + 4), TextToolKurz(w.left + 4)}, f.right, f.bottom, f.left, f.top},
        {{TextToolKurz(w.bottom - 4), w.left, w.bottom, TextToolKurz(w.left + 4)}, f.right, f.top, f.left, f.bottom},
        {{w.top, TextToolKurz(w.right - 4), TextToolKurz(w.top + 4), w.right}, f.left, f.bottom, f.right, f.top},
        {{TextToolKurz(w.bottom - 4), TextToolKurz(w.right - 4), w.bottom, w.right}, f.left, f.top, f.right, f.bottom},
    };
    // The handles lie inside the field, so they are tested before the move below, which would
    // otherwise take their clicks.
    for (const Griff& g : griffe) {
        if (!PtInRect(where, &g.r)) continue;
        SInt32 x0 = g.ankerx, y0 = g.ankery, x1 = g.eckex, y1 = g.ecke_y;
        Verschieben(bild, where, x0, y0, x1, y1, true, true, false, false, false, false);
        // The corners are image pixels here, but Textfeldrechtsetzen expects window coordinates.
        SInt32 h0 = 0, v0 = 0, h1 = 0, v1 = 0;
        Grafikinbildschirmumrechnen(bild, x0, y0, h0, v0);
        Grafikinbildschirmumrechnen(bild, x1, y1, h1, v1);
        Textfeldrechtsetzen(bild, h0, v0, h1, v1);
        return;
    }
    if (PtInRect(where, &w)) {
        Mausformsetzen(kMausformverschieben);
        Prvsetportvonwindow(bild->Bildfenster);
        Point maus = where;
        Pattern grau;
        GetQDGlobalsGray(&grau);
        PenPat(&grau);
        // In XOR mode drawing the same frame twice restores the pixels. Each pass therefore draws
        // and removes with the same `r`, even though `maus` has changed in between.
        PenMode(patXor);
        do {
            Rect r = w;
            OffsetRect(&r, SInt16(maus.h - where.h), SInt16(maus.v - where.v));
            FrameRect(&r);
            bool shift = false;
            Wartenaufmaus(maus, false, shift);
            FrameRect(&r);
        } while (StillDown());
        // Otherwise the gray pattern and XOR mode would stay set for later drawing in this port.
        PenNormal();
        const SInt32 dh = maus.h - where.h, dv = maus.v - where.v;
        Textfeldrechtsetzen(bild, w.left + dh, w.top + dv, w.right + dh, w.bottom + dv);
        return;
    }
    // A click outside the field commits it and starts the next one at that place.
    Texteinbrennen(bild);
    Textfeldbeginnen(bild, where);
}

void Tasteintextfeld(Bildrec* bild, unsigned char zeichen, SInt16 tastencode) {
    if (!bild || !Feldoffen(bild)) return;
    PrvLongRect& f = bild->Textboxrect;
    // Invalidates before and after the shift, so that both the place left and the new one are
    // redrawn.
    auto schieben = [&](SInt32 dx, SInt32 dy) {
        Invaltextbox(bild);
        f.left += dx;
        f.right += dx;
        f.top += dy;
        f.bottom += dy;
        if (bild->Texttxnobjekt) PrvTXNSetBounds(bild->Texttxnobjekt, bild->Texttxnframe, Fensterrect(bild));
        Invaltextbox(bild);
    };
    // These codes shift the field by one image pixel and return, so they never add a byte to the
    // text.
    switch (tastencode) {
    case 123: case 115: schieben(-1, 0); return;
    case 124: case 119: schieben(1, 0); return;
    case 126: case 116: schieben(0, -1); return;
    case 125: case 121: schieben(0, 1); return;
    default: break;
    }
    const SInt32 laenge = Textlaenge(bild);
    if (zeichen == 8) {
        if (laenge > 0) SetHandleSize(bild->Textinhalt, laenge - 1);
    } else if (zeichen == 27) {
        // Escape drops the text. The bytes in Textinhalt stay allocated until the next Feldoeffnen
        // replaces them.
        Bildremovetext(bild, false, nullptr, true);
        Invaltextbox(bild);
        f.left = f.right;
        return;
    } else {
        if (zeichen == 13) {
            const SInt32 lh = std::max<SInt32>(1, bild->Textzeilenhoehe);
            // Raises the height to the next whole number of lines: with 12 pixel lines, 30 becomes
            // 36 and 24 also becomes 36. The limit of 1 above prevents a division by zero. The
            // return itself is then stored like any other character.
            f.bottom = f.top + lh * (std::abs(f.bottom - f.top) / lh + 1);
            Systemschrift();
        }
        if (!bild->Textinhalt) bild->Textinhalt = NewHandle(0);
        if (!bild->Textinhalt) return;
        SetHandleSize(bild->Textinhalt, laenge + 1);
        // Growing the handle can fail; the key is then dropped, since the write below would land
        // past the end.
        if (GetHandleSize(bild->Textinhalt) != laenge + 1) return;
        (*bild->Textinhalt)[laenge] = char(zeichen);
        Bildgeaendert(bild, true, true, false, false);
    }
    Invaltextbox(bild);
}

void Texteinzeichnen(Bildrec* bild) {
    if (!bild || !bild->Bildgworld) return;
    // The undo level must be taken before the pixels change.
    Bildretten(bild, kTextToolUndotexttext, kUndoinhaltpixel, true);
    // A temporary layer record that never enters the layer list lets the layer drawing code do the
    // work.
    Layerrec l{};
    l.Layerbenutzt = l.Layersichtbar = 1;
    // A Str255 holds 255 bytes, so of 300 typed bytes the first 255 are drawn.
    const SInt32 n = std::min<SInt32>(Textlaenge(bild), 255);
    l.Layertext.assign(std::string_view(bild->Textinhalt ? *bild->Textinhalt : "", std::size_t(n)));
    l.Layerrect = bild->Textboxrect;
    l.Layerfont = bild->Textschriftindex;
    l.Layerausrichtung = bild->Textausrichtung;
    l.Layerstil = bild->Textstil;
    l.Layergroesse = bild->Textgroesse;
    l.Layertextfarbe = bild->Vordergrundfarbe;
    l.Layerfuellfarbe = bild->Hintergrundfarbe;
    l.Layerfuellen = TextToolEinstellung(&Parameterrec::Edittexttoolfillbackground) ? 1 : 0;
    if (!pv::layers::Layereinzeichnen(bild, l)) Systemalrtausfuehren(memFullErr, bild->Dateispec.name, 0);
}

void Texteinbrennen(Bildrec* bild) {
    if (!bild || !Feldoffen(bild)) return;
    // Without a text box (it could not be made) the typed bytes are committed.
    if (TextToolEinstellung(&Parameterrec::Editunicodeinput) && bild->Texttxnobjekt) {
        Bildremovetext(bild, true, nullptr, true);
    } else if (Textlaenge(bild) > 0) {
        if (bild->Textlayerbearbeiten || (bild->Bildtiefe == 32 && TextToolEinstellung(&Parameterrec::Editlayercreationactive)))
            Bildretten(bild, kTextToolUndotexttext, kUndoinhaltlayer, true);
        // Stays -1 when no layer is edited and none could be added; the text then goes into the
        // pixels.
        SInt32 ziel = -1;
        if (bild->Textlayerbearbeiten) ziel = bild->Aktlayer;
        else if (Pvaddlayer(bild, true)) ziel = bild->Layeranzahl - 1;
        if (ziel >= 1 && bild->Layerliste && ziel < std::min(bild->Layeranzahl, kLayermaxanzahl - 1)) {
            Layerrec& l = bild->Layerliste[ziel];
            const SInt32 n = std::min<SInt32>(Textlaenge(bild), 255);
            l.Layertext.assign(std::string_view(*bild->Textinhalt, std::size_t(n)));
            // An old Unicode text left here would be preferred over the new bytes when the layer
            // is reopened.
            if (l.Layertextcf) CFRelease(l.Layertextcf);
            l.Layertextcf = nullptr;
            l.Layerrect = bild->Textboxrect;
            l.Layerfont = bild->Textschriftindex;
            l.Layerstil = bild->Textstil;
            l.Layerausrichtung = bild->Textausrichtung;
            l.Layergroesse = bild->Textgroesse;
            l.Layertextfarbe = bild->Vordergrundfarbe;
            l.Layerfuellfarbe = bild->Hintergrundfarbe;
            l.Layerfuellen = TextToolEinstellung(&Parameterrec::Edittexttoolfillbackground) ? 1 : 0;
        } else {
            Texteinzeichnen(bild);
        }
        bild->Textlayerbearbeiten = false;
    }
    // An empty text arrives here too, so its field closes without touching a layer or the pixels.
    Invaltextbox(bild);
    bild->Textboxrect.left = bild->Textboxrect.right;
    if (bild->Textinhalt) {
        DisposeHandle(bild->Textinhalt);
        bild->Textinhalt = nullptr;
    }
    Bildgeaendert(bild, true, true, false, false);
}
