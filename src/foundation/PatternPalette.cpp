// The pattern palette and its pop-up.
#include "foundation/PatternPalette.h"

#include "bridges/PrvControls.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/UpperCalls.h"
#include "foundation/WindowDragging.h"
#include "platform/ui/Events.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kZelle = 20;
constexpr SInt16 kSpalten = 19;
// Two rows of 19 cells. Cells are numbered 0 to 37 in here, patterns 1 to 38, so every change
// between the two adds or takes off 1.
constexpr SInt16 kMuster = 38;
constexpr SInt16 kTitel = 616;

// Counts cells row by row: h 45, v 25 gives 45 / 20 + (25 / 20) * 19 = 2 + 19 = 21. Nothing is
// range-checked here; both callers test the result against 0 and kMuster.
SInt16 Zellennummer(Point p) { return SInt16(p.h / kZelle + (p.v / kZelle) * kSpalten); }

Rect Markierung(SInt16 zelle) {
    // The double modulo brings any number into 0 to 37, negative ones included: -1 becomes 37.
    // Cell 21 gives column 2, row 1, so the square starts at x 40, y 20.
    const SInt16 i = SInt16(((zelle % kMuster) + kMuster) % kMuster);
    const SInt16 x = SInt16((i % kSpalten) * kZelle), y = SInt16((i / kSpalten) * kZelle);
    return Rect{y, x, SInt16(y + kZelle), SInt16(x + kZelle)};
}

// Frames the cell's marking square in black (mark) or white (unmark).
void Markieren(SInt16 zelle, bool an) {
    // Pattern number 0 arrives here as cell -1 and must mark nothing; without this test Markierung
    // would wrap it round to cell 37.
    if (zelle < 0 || zelle >= kMuster) return;
    ForeColor(an ? blackColor : whiteColor);
    const Rect r = Markierung(zelle);
    FrameRect(&r);
    ForeColor(blackColor);
}

WindowRef Fenstermachen(SInt32 left, SInt32 top) {
    Str255 titel;
    Stringholen(kTitel, titel);
    WindowRef w = Prvfenstererzeugen(titel, Rect{0, 0, kMusterpalettehoehe, kMusterpalettebreite}, false, false);
    if (w) MoveWindow(w, SInt16(left), SInt16(top), false);
    return w;
}

void Inport(WindowRef window) {
    if (window) SetPortWindowPort(window);
}

Point Globalmaus() {
    Point p{};
    GetMouse(&p);
    LocalToGlobal(&p);
    return p;
}

}  // namespace

// Only creates and shows the window; the caller draws the content, as the pop-up does. Call it
// while Musterauswahlfenster is nil, because the field is overwritten.
void Musterfensteroeffnen(Bildrec* bild, SInt32 left, SInt32 top) {
    if (!bild) return;
    WindowRef w = Fenstermachen(left, top);
    if (!w) return;
    bild->Musterauswahlfenster = w;
    Prvfenstershow(w);
}

void Musterfensterinhaltzeichnen(Bildrec* bild, WindowRef window, SInt16 muster) {
    if (!window || !IsValidWindowPtr(window)) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    Inport(window);
    Rect port{};
    GetPortBounds(GetWindowPort(window), &port);
    EraseRect(&port);
    // Separators at x 19, 39 and so on to 359: 18 lines between 19 columns.
    for (SInt16 x = kZelle - 1; x < kMusterpalettebreite - 1; x = SInt16(x + kZelle)) Linie(x, 0, x, kMusterpalettehoehe);
    Linie(0, kZelle - 1, kMusterpalettebreite, kZelle - 1);
    pv::services::Farbensetzen(bild, false);
    for (SInt16 i = 0; i < kMuster; ++i) {
        Pattern p{};
        // List 0 is the system's pattern list, whose indexes start at 1.
        GetIndPattern(&p, 0, SInt16(i + 1));
        PenPat(&p);
        Rect r = Markierung(i);
        // Paints 18 by 18 pixels, leaving the cell's outermost pixels free for the separator and
        // the marking frame.
        Rect innen{SInt16(r.top + 1), SInt16(r.left + 1), SInt16(r.top + 19), SInt16(r.left + 19)};
        PaintRect(&innen);
    }
    // The pen still holds the last pattern; without the reset the marking frame would be drawn
    // with it.
    PenNormal();
    pv::services::Farbenzuruecksetzen(bild);
    Markieren(SInt16(muster - 1), true);
    SetPort(alt);
}

bool Klickinmusterfenster(Bildrec* bild, Point where) {
    if (!bild || !bild->Musterauswahlfenster) return false;
    const SInt16 i = Zellennummer(where);
    // A click on the pattern already chosen counts as no change, so the caller has nothing to
    // update.
    if (i < 0 || i >= kMuster || i + 1 == bild->Musterindex) return false;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    Inport(bild->Musterauswahlfenster);
    Markieren(SInt16(bild->Musterindex - 1), false);
    Markieren(i, true);
    SetPort(alt);
    bild->Musterindex = SInt16(i + 1);
    return true;
}

bool Musterpopupauswahl(Bildrec* bild, SInt32 left, SInt32 top, SInt16& muster, const Rect& feld) {
    GrafPtr aufrufer = nullptr;
    GetPort(&aufrufer);
    // The button and the corner in global coordinates.
    Point knopfoben{feld.top, feld.left}, knopfunten{feld.bottom, feld.right}, ecke{SInt16(top), SInt16(left)};
    // These conversions need the caller's port, so they come before the pop-up is created and made
    // current.
    LocalToGlobal(&knopfoben);
    LocalToGlobal(&knopfunten);
    LocalToGlobal(&ecke);
    const SInt16 knopfbreite = SInt16(knopfunten.h - knopfoben.h), knopfhoehe = SInt16(knopfunten.v - knopfoben.v);

    // Kept on the desktop: at the right edge lined up with the button's
    // right edge, at the bottom above the button.
    Rect desktop{};
    Screenbitsholen(desktop);
    auto draussen = [&](SInt32 h, SInt32 v) {
        return h < desktop.left || h > desktop.right || v < desktop.top || v > desktop.bottom;
    };
    SInt32 l = ecke.h, t = ecke.v;
    if (draussen(l + kMusterpalettebreite, t + kMusterpalettehoehe)) {
        // With a desktop 1000 wide, a 30 pixel button and the corner at 900, the right edge would
        // be 1279; l becomes 900 - 349 = 551 and the right edge 930, which is the button's.
        if (draussen(l + kMusterpalettebreite, t)) l -= kMusterpalettebreite - knopfbreite;
        // Tested with the l just corrected. A corner at 790 under a 20 pixel high button on an 800
        // high desktop moves to 790 - 59 = 731, so the palette ends at 770, the button's top.
        if (draussen(l, t + kMusterpalettehoehe)) t -= kMusterpalettehoehe + knopfhoehe;
    }
    WindowRef popup = Fenstermachen(l, t);
    if (!popup) return false;
    ShowWindow(popup);
    SelectWindow(popup);
    Inport(popup);
    Point lo = knopfoben, ru = knopfunten;
    GlobalToLocal(&lo);
    GlobalToLocal(&ru);
    const Rect knopf{lo.v, lo.h, ru.v, ru.h};
    Musterfensterinhaltzeichnen(bild, popup, muster);
    PrvFlushWindow(popup);
    Rect palette{};
    GetPortBounds(GetWindowPort(popup), &palette);

    // n is the pattern at entry, m the one now marked in the pop-up, and k the cell that would be
    // chosen on release.
    const SInt16 n = muster;
    SInt16 m = n, k = SInt16(n - 1);
    Point maus{};
    GetMouse(&maus);
    while (StillDown()) {
        Inport(popup);
        GetMouse(&maus);
        if (PtInRect(maus, &palette)) {
            // Over the button the original pattern counts, even where the pop-up covers it, so
            // press and release without moving changes nothing.
            k = PtInRect(maus, &knopf) ? SInt16(n - 1) : Zellennummer(maus);
        } else if (PtInRect(maus, &knopf)) {
            k = SInt16(n - 1);
        } else {
            // Torn off: the palette window of the image opens (or moves)
            // where the pop-up is let go.
            Markieren(SInt16(m - 1), false);
            Markieren(SInt16(n - 1), true);
            m = n;
            // Turned into n - 1 below, so a tear-off by itself chooses no pattern.
            k = -1;
            PrvFlushWindow(popup);
            Popupdraggen(popup);
            Inport(popup);
            const Point los = Globalmaus();
            if (bild && !bild->Musterauswahlfenster) {
                Musterfensteroeffnen(bild, los.h, los.v);
                Musterfensterinhaltzeichnen(bild, bild->Musterauswahlfenster, n);
            } else if (bild) {
                MoveWindow(bild->Musterauswahlfenster, los.h, los.v, false);
            }
        }
        // Anything outside the 38 cells falls back to the pattern at entry.
        if (k < 0 || k >= kMuster) k = SInt16(n - 1);
        if (k + 1 != m) {
            Inport(popup);
            Markieren(SInt16(m - 1), false);
            Markieren(k, true);
            m = SInt16(k + 1);
            PrvFlushWindow(popup);
        }
        bool shift = false;
        Inport(popup);
        pv::services::Wartenaufmaus(maus, false, shift);
    }
    DisposeWindow(popup);
    SetPort(aufrufer);
    if (k + 1 == n) return false;
    // An open palette window still marks n, so its mark moves along. Musterindex is left alone;
    // the new number reaches the caller only through muster.
    if (bild && bild->Musterauswahlfenster && IsValidWindowPtr(bild->Musterauswahlfenster)) {
        Inport(bild->Musterauswahlfenster);
        Markieren(SInt16(n - 1), false);
        Markieren(k, true);
        SetPort(aufrufer);
    }
    muster = SInt16(k + 1);
    return true;
}
