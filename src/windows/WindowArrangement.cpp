/*
 * Collects the document windows, computes one slot for each and moves the windows into them.
 * Panordnen takes the list from Angeordnetefenster, passes its length and the screen rectangle to
 * Anordnungsplaetze, and hands window i slot i through Fensterplatzieren. The slot computation
 * touches no window, so the order of the list alone decides which window gets which place. The
 * chosen kind lives in the settings, where a later call with mode -1 finds it.
 */
#include "windows/WindowArrangement.h"

#include <algorithm>
#include <cmath>

#include "foundation/FileListDrawing.h"
#include "foundation/PalettePlacement.h"
#include "foundation/WindowLookup.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "records/Globals.h"
#include "records/WindowRecords.h"
#include "windows/ImageScrolling.h"
#include "windows/LayoutWindow.h"
#include "windows/Rulers.h"
#include "windows/Screens.h"
#include "windows/WindowFrame.h"
#include "windows/WindowNameMenu.h"

namespace {

constexpr SInt32 kKaskadenschritt = 16;     // offset between cascaded windows
constexpr SInt32 kAnordnungsrand = 16;      // scroll bar and frame allowance of an image window
constexpr SInt32 kBildschirmsuchgroesse = 2048;

using pv::windows::Fensterplatz;

// The found image counts only if w is its own Bildfenster; otherwise the result is null and the
// callers try the other window types.
Bildrec* Bilddesfensters(WindowRef w) {
    Bildrec* bild = nullptr;
    return Bildfenstersuchen(bild, w) && bild && bild->Bildfenster == w ? bild : nullptr;
}

// The arranged windows in list order: every listed document window except
// browser and batch windows.
std::vector<WindowRef> Angeordnetefenster() {
    std::vector<WindowRef> fenster;
    // The shared window list when the program made it, else one of our own.
    Utilfensterrec eigene;
    // A reference, so the shared list itself is refreshed by the call below, and the local record
    // is used just when there is none.
    Utilfensterrec& liste = G_utilfensterhdl && *G_utilfensterhdl ? **G_utilfensterhdl : eigene;
    Fensternamenmenuebasteln(liste.windows, liste.count, nullptr, false);
    for (SInt16 i = 0; i < liste.count && i < kWindowNameListMax; ++i) {
        WindowRef w = liste.windows[i];
        if (!w) continue;
        // An image window is never a browser; asked about the front window
        // the browser finder would look at the front non-floating one.
        Browserrec* browser = nullptr;
        Mfrec* mf = nullptr;
        if (!Bilddesfensters(w) && (Browsersuchen(browser, w) || Mfsuchen(mf, w))) continue;
        fenster.push_back(w);
    }
    return fenster;
}

// An image window takes the smaller of slot and zoomed image, while layout and list windows are
// given the whole slot. A window of another type stays where it is, though its slot remains taken.
void Fensterplatzieren(WindowRef w, Fensterplatz platz) {
    if (!w || !IsValidWindowPtr(w)) return;
    Layoutrec* layout = nullptr;
    if (Bildrec* bild = Bilddesfensters(w)) {
        const SInt32 lineal = Rulerswidth(bild);
        // An image 800 wide at zoom 0.5 without rulers needs 400 + 16 = 416 pixels, so in a slot
        // of 968 it gets 416.
        const SInt32 bildbreite =
            SInt32(std::lround(bild->Bildbreite * bild->Zoomfaktorx + kAnordnungsrand + lineal));
        const SInt32 bildhoehe = SInt32(std::lround(bild->Bildhoehe * bild->Zoomfaktory + kAnordnungsrand +
                                                    bild->Werkzeugleistenhoehe + lineal + Fussleistewidth(bild)));
        const SInt32 breite = std::min(platz.width, bildbreite);
        const SInt32 hoehe = std::min(platz.height, bildhoehe);
        Bildgroessesetzen(bild, breite, hoehe, false, 0, false);
        // The unused room goes to the left and top: 416 in a slot of 968 moves the window right by
        // 552, keeping its right edge on the slot's.
        if (platz.alignFar) {
            platz.left += platz.width - breite;
            platz.top += platz.height - hoehe;
        }
        MoveWindow(w, short(platz.left), short(platz.top), false);
        Koordinatenpositionieren(bild);
    } else if (Layoutfenstersuchen(layout, w) && layout && layout->Layoutfenster == w) {
        Layoutgroessesetzen(layout, platz.width, platz.height);
        MoveWindow(w, short(platz.left), short(platz.top), false);
    } else if (Listefenstersuchen(w)) {
        Listegroessesetzen(platz.width, platz.height);
        MoveWindow(w, short(platz.left), short(platz.top), false);
    }
}

// Needs n above 2, which gives at least two columns and two rows and keeps both step divisors
// above 0. Five windows make round(2.24) = 2 columns and 3 rows, the last row holding one window.
std::vector<Fensterplatz> Gitteranordnen(SInt32 breite, SInt32 hoehe, const Rect& schirm, SInt32 n) {
    std::vector<Fensterplatz> plaetze;
    const SInt32 spalten = SInt32(std::lround(std::sqrt(double(n))));
    const SInt32 zeilen = n / spalten + (n % spalten != 0 ? 1 : 0);
    const SInt32 w = breite / spalten, h = hoehe / zeilen;
    const SInt32 dx = (breite - w) / (spalten - 1), dy = (hoehe - h) / (zeilen - 1);
    for (SInt32 r = 0; r < zeilen; ++r)
        for (SInt32 k = 0; k < spalten; ++k)
            if (r * spalten + k < n) plaetze.push_back({schirm.left + k * dx, schirm.top + r * dy, w, h, false});
    return plaetze;
}

}  // namespace

namespace pv::windows {

std::vector<Fensterplatz> Anordnungsplaetze(SInt32 kind, SInt32 n, const Rect& schirm) {
    std::vector<Fensterplatz> plaetze;
    if (n < 1) return plaetze;
    const SInt32 breite = SInt32(schirm.right) - schirm.left, hoehe = SInt32(schirm.bottom) - schirm.top;
    // Every kind but the cascades needs two windows to share the screen: with
    // one, the steps between them would divide by zero.
    if (kind >= 2 && kind <= 6 && n < 2) return plaetze;
    if (kind == 6 && n > 2) return Gitteranordnen(breite, hoehe, schirm, n);
    // Two windows would round to a single column and a column step divided by 0, so they are
    // placed side by side from the left instead.
    if (kind == 6) kind = 2;
    switch (kind) {
        case 0:
        case 1: {
            // All windows share one size, reduced by 16 for each window after the first. Three on
            // a width of 1000 are 968 wide and start at 0, 16 and 32, so the last ends at the
            // screen's edge.
            const SInt32 w = breite - kKaskadenschritt * n + kKaskadenschritt;
            const SInt32 h = hoehe - kKaskadenschritt * n + kKaskadenschritt;
            const SInt32 dx = n >= 2 ? (breite - w) / (n - 1) : 0;
            const SInt32 dy = n >= 2 ? (hoehe - h) / (n - 1) : 0;
            for (SInt32 i = 0; i < n; ++i) {
                if (kind == 0) plaetze.push_back({schirm.left + i * dx, schirm.top + i * dy, w, h, false});
                else plaetze.push_back({schirm.right - i * dx - w, schirm.bottom - i * dy - h, w, h, true});
            }
            break;
        }
        case 2:
        case 3: {
            // The step comes from the room left over, not from w, so it can take up rounding:
            // three windows on 1001 are 333 wide but step by 334, and the last ends exactly at
            // 1001.
            const SInt32 w = breite / n, dx = (breite - w) / (n - 1);
            for (SInt32 i = 0; i < n; ++i)
                plaetze.push_back({kind == 2 ? schirm.left + i * dx : schirm.right - w - i * dx, schirm.top, w, hoehe,
                                   false});
            break;
        }
        case 4:
        case 5: {
            const SInt32 h = hoehe / n, dy = (hoehe - h) / (n - 1);
            for (SInt32 i = 0; i < n; ++i)
                plaetze.push_back({schirm.left, kind == 4 ? schirm.top + i * dy : schirm.bottom - h - i * dy, breite,
                                   h, false});
            break;
        }
        default: break;
    }
    return plaetze;
}

}  // namespace pv::windows

void Panordnen(SInt32 mode) {
    Anordnen_init();
    if (!G_origingParameterPtr) return;
    Parameterrec& p = *G_origingParameterPtr;
    const std::vector<WindowRef> fenster = Angeordnetefenster();
    const SInt32 n = SInt32(fenster.size());
    // Tested before mode is stored: with fewer than two windows and a stored kind other than 1,
    // the setting keeps its value.
    if (n < 2 && p.Windowarrangementkind != 1) return;
    Rect schirm{};
    Bestenbildschirmsuchen(kBildschirmsuchgroesse, kBildschirmsuchgroesse, 0, schirm);
    if (mode >= 0) p.Windowarrangementkind = mode;
    const std::vector<Fensterplatz> plaetze =
        pv::windows::Anordnungsplaetze(p.Windowarrangementkind, n, schirm);
    for (std::size_t i = 0; i < plaetze.size() && i < fenster.size(); ++i) Fensterplatzieren(fenster[i], plaetze[i]);
}

void Anordnen_init() {
    static bool initialisiert = false;
    if (initialisiert) return;
    initialisiert = true;
}
