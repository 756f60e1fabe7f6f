/*
 * Draws an indexed image's colour table as a grid, turns clicks into table indices and carries a
 * picked entry back to the image or the caller. The palette window and the pop-up share one
 * geometry: Zelle goes from index to rectangle, Farbfenstermausindexholen from point to index,
 * both using the cell size that Farbzellengroesse gives for the depth. A size of 0 makes drawing,
 * marking and hit testing give up. Marks are painted over the finished grid, so moving one means
 * taking off the old mark and then setting the new one. Farbpopupauswahl tracks the held mouse and
 * can leave the palette window open behind it.
 */
#include "tools/ColourTable.h"

#include <algorithm>

#include "bridges/PrvControls.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/Messages.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Utilities.h"
#include "foundation/WindowDragging.h"
#include "platform/ui/Events.h"
#include "platform/quickdraw/QuickDraw.h"
#include "processing/SliderAdjustment.h"
#include "bridges/ColorPicker.h"
#include "platform/ui/MacWindows.h"
#include "records/Bildrec.h"
#include "tools/RubberBand.h"
#include "windows/Screens.h"
#include "windows/WindowTitles.h"

// Image pixel to window point: the selection model of the image window.
void Grafikinbildschirmumrechnen(const Bildrec* bild, SInt32 x, SInt32 y, SInt32& h, SInt32& v);

namespace {

constexpr SInt16 kTitel = 615;                   // program string: the palette's title
constexpr SInt16 kPromptvordergrund = 177;       // program strings: the colour picker's prompts
constexpr SInt16 kPrompthintergrund = 178;
constexpr Rect kTabelle{0, 0, 64, 256};
constexpr SInt16 kFensterbreite = 255, kFensterhoehe = 63;  // the palette's and pop-up's content

// Two to the power of the depth, so 16 entries at depth 4. The clamp keeps the result within 2 to
// 256 even when the depth is outside 1 to 8.
SInt32 Eintraege(const Bildrec* bild) { return SInt32(1) << std::clamp<SInt32>(bild->Bildtiefe, 1, 8); }

// Cells run left to right, then down. The last line and column of a cell are left to the grid
// lines: with cell size 32, index 9 is column 1 of row 1, which gives left and top 32, right and
// bottom 63.
Rect Zelle(SInt32 index, SInt32 zelle) {
    const SInt32 spalten = 256 / zelle;
    const SInt16 l = SInt16((index % spalten) * zelle), t = SInt16((index / spalten) * zelle);
    return Rect{t, l, SInt16(t + zelle - 1), SInt16(l + zelle - 1)};
}

bool Offen(WindowRef w) { return w && IsValidWindowPtr(w); }

}  // namespace

namespace pv::tools {
// The sizes fill 256 x 64 pixels exactly: 4 cells in one row at depth 2, 8 x 2 at depth 4 and 32 x
// 8 at depth 8.
SInt32 Farbzellengroesse(SInt32 tiefe) {
    switch (tiefe) {
        case 2: return 64;
        case 4: return 32;
        case 8: return 8;
        default: return 0;
    }
}
}  // namespace pv::tools

// An index is clamped before its colour is looked up, so the lookup stays inside the table. At
// depth 4 a foreground index of 200 becomes 15 and the foreground colour becomes entry 15.
void Farbindexueberpruefen(Bildrec* bild) {
    if (!bild || bild->Bildtiefe > 8 || bild->Bildtiefe < 1) return;
    const SInt16 last = SInt16(Eintraege(bild) - 1);
    bild->Vordergrundindex = std::clamp<SInt16>(bild->Vordergrundindex, 0, last);
    bild->Vordergrundfarbe = bild->Bildpalette[bild->Vordergrundindex];
    // -1 means no background colour chosen yet; it stays.
    if (bild->Hintergrundindex >= 0) {
        bild->Hintergrundindex = std::min(bild->Hintergrundindex, last);
        bild->Hintergrundfarbe = bild->Bildpalette[bild->Hintergrundindex];
    }
    bild->Transparenzindex = std::clamp<SInt32>(bild->Transparenzindex, 0, last);
    bild->Transparenzfarbe = bild->Bildpalette[bild->Transparenzindex];
    bild->Markierungshintergrundindex = std::clamp<SInt16>(bild->Markierungshintergrundindex, 0, last);
    bild->Markierungshintergrund = bild->Bildpalette[bild->Markierungshintergrundindex];
}

bool Farbfenstermausindexholen(Point where, const Bildrec* bild, SInt16& index) {
    index = 0;
    if (!bild) return false;
    const SInt32 zelle = pv::tools::Farbzellengroesse(bild->Bildtiefe);
    if (zelle == 0 || where.h < 0 || where.v < 0 || where.h >= 256 || where.v >= 64) return false;
    // At depth 4 the point h 70, v 40 lies in column 2 of row 1 with 8 columns to a row, so it
    // gives index 10. A point on a grid line counts for the cell to its left or above it.
    const SInt32 i = where.h / zelle + (where.v / zelle) * (256 / zelle);
    if (i < 0 || i >= Eintraege(bild)) return false;
    index = SInt16(i);
    return true;
}

void Farbfensteroeffnen(Bildrec* bild, SInt16 h, SInt16 v) {
    if (!bild) return;
    Str255 titel;
    Stringholen(kTitel, titel);
    // The content is (0, 0) to (255, 63): the grid's last line and column
    // fall just outside it.
    const Rect r{v, h, SInt16(v + kFensterhoehe), SInt16(h + kFensterbreite)};
    bild->Farbenfenster = Prvfenstererzeugen(titel, r, false, false);
    if (!bild->Farbenfenster) return;
    Prvfenstershow(bild->Farbenfenster);
    Invalfenster(bild->Farbenfenster);
}

// Corrects the image's indices first, so a redraw can change the record. Erasing the port also
// removes the mark; callers set it again with Farbfeldmarkieren afterwards.
void Farbfensterinhaltzeichnen(Bildrec* bild, SInt16, bool abbrechbar, WindowRef window) {
    if (!bild || !Offen(window)) return;
    Farbindexueberpruefen(bild);
    const SInt32 zelle = pv::tools::Farbzellengroesse(bild->Bildtiefe);
    if (zelle == 0) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    Prvsetportvonwindow(window);
    PenNormal();
    ForeColor(blackColor);
    BackColor(whiteColor);
    Rect port{};
    GetWindowPortBounds(window, &port);
    EraseRect(&port);
    for (SInt32 x = zelle - 1; x < 255; x += zelle) {
        MoveTo(SInt16(x), 0);
        LineTo(SInt16(x), 63);
    }
    for (SInt32 y = zelle - 1; y < 63; y += zelle) {
        MoveTo(0, SInt16(y));
        LineTo(255, SInt16(y));
    }
    for (SInt32 i = 0; i < Eintraege(bild); ++i) {
        if (abbrechbar && !Button()) break;
        Rect r = Zelle(i, zelle);
        // Below depth 8 the colour is inset by one pixel, which leaves a white ring inside the
        // cell for Farbfeldmarkieren to frame. At depth 8 the 7-pixel cell is filled whole, and
        // the mark covers its outermost pixels.
        if (bild->Bildtiefe < 8) {
            r.left = SInt16(r.left + 1);
            r.top = SInt16(r.top + 1);
            r.right = SInt16(r.right - 1);
            r.bottom = SInt16(r.bottom - 1);
        }
        RGBForeColor(&bild->Bildpalette[i]);
        PaintRect(&r);
    }
    ForeColor(blackColor);
    SetPort(alt);
}

void Farbfeldmarkieren(Bildrec* bild, SInt16 index, bool markiert, WindowRef window) {
    if (!bild || !Offen(window) || bild->Bildtiefe > 8) return;
    const SInt32 zelle = pv::tools::Farbzellengroesse(bild->Bildtiefe);
    if (zelle == 0 || index < 0 || index >= Eintraege(bild)) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    Prvsetportvonwindow(window);
    const RGBColor& c = bild->Bildpalette[index];
    RGBColor farbe{0, 0, 0};
    // The mark is black, except on dark entries at depth 8, where it would not show: pure red has
    // the mean 255 / 3 = 85, below 128, and gets a white frame. Removing the mark repaints the
    // frame with the entry's colour at depth 8, and with the white of the ring at the lower
    // depths.
    if (markiert) {
        if (bild->Bildtiefe == 8 && ((c.red >> 8) + (c.green >> 8) + (c.blue >> 8)) / 3 < 128)
            farbe = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    } else {
        farbe = bild->Bildtiefe == 8 ? c : RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    }
    RGBForeColor(&farbe);
    Rect r = Zelle(index, zelle);
    FrameRect(&r);
    ForeColor(blackColor);
    SetPort(alt);
}

// The box is kept in image pixels and converted corner by corner. One extra pixel on each side
// takes in a frame drawn around it; equal left and right mean that there is no box.
void Invaltextbox(Bildrec* bild) {
    if (!bild || !bild->Bildfenster || bild->Textboxrect.left == bild->Textboxrect.right) return;
    SInt32 l = 0, t = 0, r = 0, b = 0;
    Grafikinbildschirmumrechnen(bild, bild->Textboxrect.left, bild->Textboxrect.top, l, t);
    Grafikinbildschirmumrechnen(bild, bild->Textboxrect.right, bild->Textboxrect.bottom, r, b);
    Prvinvalwindowrect(bild->Bildfenster, Rect{SInt16(t - 1), SInt16(l - 1), SInt16(b + 1), SInt16(r + 1)});
}

bool Klickinfarbfenster(Point where, Bildrec* bild) {
    SInt16 index = 0;
    if (!bild || !Farbfenstermausindexholen(where, bild, index)) return false;
    bool geaendert = false;
    // The old mark must come off while Vordergrundindex still names the old cell.
    if (index != bild->Vordergrundindex) {
        Farbfeldmarkieren(bild, bild->Vordergrundindex, false, bild->Farbenfenster);
        bild->Vordergrundindex = index;
        Farbfeldmarkieren(bild, index, true, bild->Farbenfenster);
        bild->Vordergrundfarbe = bild->Bildpalette[index];
        Invaltextbox(bild);
        geaendert = true;
    }
    if (Doppelklick(nullptr, Rect{})) {
        Mausformsetzen(kMausformPfeil);
        RGBColor neu = bild->Bildpalette[index];
        // The accepted colour is in the table before Farbpalettesetzen and Bildgeaendert run, as
        // both are given the image and not the colour. The result reports a new foreground index,
        // so editing the current entry returns false.
        if (GetColor(Point{0, 0}, Str255(), &bild->Bildpalette[index], &neu)) {
            bild->Bildpalette[index] = neu;
            Farbpalettesetzen(bild);
            Bildgeaendert(bild, true, true, false, false);
            Invaltextbox(bild);
        }
    }
    return geaendert;
}

bool Farbpopupauswahl(Bildrec* bild, SInt16 h, SInt16 v, SInt16& index, RGBColor& farbe, const Rect& feld,
                      bool vordergrund) {
    if (!bild) return false;
    // Images deeper than 8 bits have no table to show, so the colour picker takes the place of the
    // pop-up and index stays as it was.
    if (bild->Bildtiefe > 8) {
        Str255 prompt;
        Stringholen(vordergrund ? kPromptvordergrund : kPrompthintergrund, prompt);
        RGBColor neu = farbe;
        if (!GetColor(Point{0, 0}, prompt, &farbe, &neu)) return false;
        farbe = neu;
        return true;
    }
    if (pv::tools::Farbzellengroesse(bild->Bildtiefe) == 0) return false;
    // The anchor and the swatch in global coordinates.
    Point anker{v, h};
    LocalToGlobal(&anker);
    Rect swatch = feld;
    Point a{swatch.top, swatch.left}, e{swatch.bottom, swatch.right};
    LocalToGlobal(&a);
    LocalToGlobal(&e);
    swatch = Rect{a.v, a.h, e.v, e.h};
    const Rect r{anker.v, anker.h, SInt16(anker.v + kFensterhoehe), SInt16(anker.h + kFensterbreite)};
    WindowRef popup = Prvfenstererzeugen(Str255(), r, false, false);
    if (!popup) return false;
    Point ecke{r.bottom, r.right};
    if (!Punktinsichtbarembereich(ecke)) {
        Point ziel = anker;
        // Each direction is tested by itself, and the pop-up flips to the other side of the swatch
        // where it would leave the visible area. With the anchor at h 1000 and a swatch 20 wide,
        // the left edge moves to 1000 - 255 - 20 = 725.
        if (!Punktinsichtbarembereich(Point{anker.v, r.right})) ziel.h = SInt16(anker.h - kFensterbreite - (swatch.right - swatch.left));
        if (!Punktinsichtbarembereich(Point{r.bottom, anker.h})) ziel.v = SInt16(anker.v - kFensterhoehe - (swatch.bottom - swatch.top));
        MoveWindow(popup, ziel.h, ziel.v, false);
    }
    Prvfenstershow(popup);
    SelectWindow(popup);
    Farbfensterinhaltzeichnen(bild, index, true, popup);
    Farbfeldmarkieren(bild, index, true, popup);
    PrvFlushWindow(popup);
    SInt16 kandidat = index, markiert = index;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    Rect innen{};
    GetWindowPortBounds(popup, &innen);
    while (StillDown()) {
        Prvsetportvonwindow(popup);
        Point maus{};
        GetMouse(&maus);
        SInt16 i = 0;
        // Outside the table the candidate falls back to the starting index, so letting go there
        // chooses nothing.
        kandidat = Farbfenstermausindexholen(maus, bild, i) ? i : index;
        Point global = maus;
        LocalToGlobal(&global);
        if (vordergrund && !PtInRect(maus, &innen) && !PtInRect(global, &swatch)) {
            // Torn off: the outline of the pop-up follows the mouse, and the
            // image's colour-table palette opens (or moves) where it is let go.
            Farbfeldmarkieren(bild, markiert, false, popup);
            Farbfeldmarkieren(bild, index, true, popup);
            markiert = index;
            PrvFlushWindow(popup);
            Popupdraggen(popup);
            Prvsetportvonwindow(popup);
            GetMouse(&maus);
            LocalToGlobal(&maus);
            if (!bild->Farbenfenster) {
                Farbfensteroeffnen(bild, maus.h, maus.v);
            } else {
                MoveWindow(bild->Farbenfenster, maus.h, maus.v, false);
                BringToFront(bild->Farbenfenster);
            }
            if (bild->Farbenfenster) {
                Farbfensterinhaltzeichnen(bild, index, false, bild->Farbenfenster);
                Farbfeldmarkieren(bild, index, true, bild->Farbenfenster);
            }
            // Tearing off is not a choice of colour: with the candidate back at the starting index
            // the function returns false if the button is now up.
            kandidat = index;
            continue;
        }
        if (kandidat != markiert) {
            Farbfeldmarkieren(bild, markiert, false, popup);
            Farbfeldmarkieren(bild, kandidat, true, popup);
            markiert = kandidat;
            Mausformsetzen(SInt16(kMausformZahlBasis + kandidat));
            PrvFlushWindow(popup);
        }
        bool shift = false;
        Prvsetportvonwindow(popup);
        Wartenaufmaus(maus, false, shift);
    }
    // The caller's port comes back before the pop-up is deleted, so that the current port is not a
    // window that no longer exists.
    SetPort(alt);
    Prvfensterloeschen(popup);
    Mausformsetzen(kMausformPfeil);
    if (kandidat == index) return false;
    if (vordergrund) {
        // Moves the mark in the open palette window too; without such a window Farbfeldmarkieren
        // returns at once.
        Farbfeldmarkieren(bild, index, false, bild->Farbenfenster);
        Farbfeldmarkieren(bild, kandidat, true, bild->Farbenfenster);
    }
    index = kandidat;
    farbe = bild->Bildpalette[kandidat];
    Invaltextbox(bild);
    return true;
}
