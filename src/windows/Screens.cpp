// Screens and window sizing of the document windows.
#include "windows/Screens.h"

#include <algorithm>
#include <cstdint>

#include "prefs/Parameterrec.h"
#include "platform/ui/ScreenDevices.h"
#include "records/Bildrec.h"
#include "foundation/PalettePlacement.h"

namespace {

constexpr SInt32 kRandseite = 4;        // margin left, right and bottom of the usable bounds
constexpr SInt32 kRandoben = 22;        // margin at the top: room for the title bar
constexpr SInt32 kRandobenkoord = 20;   // the same for windows placed at a remembered position
constexpr SInt32 kSchieberbreite = 15;  // room for the scroll bar
constexpr SInt32 kMindestgroesse = 100; // smallest window at a remembered position
constexpr SInt32 kGrowboxzugabe = 16;   // the grow limits count the grow box
constexpr int kMaxbildschirme = 24;     // screens compared when zooming

// Clamps instead of letting the cast wrap: 40000 becomes 32767, not -25536, so a huge size cannot
// turn a rectangle inside out.
short Kurz(SInt32 v) { return short(std::clamp<SInt32>(v, -32768, 32767)); }

bool IstAktiverBildschirm(GDHandle gd) {
    return TestDeviceAttribute(gd, screenDevice) && TestDeviceAttribute(gd, screenActive);
}

Rect Nutzbereich(GDHandle gd) {
    Rect r{};
    GetAvailableWindowPositioningBounds(gd, &r);
    return r;
}

// Works on its own copy of the rectangle. Bounds with left 0, top 25, right 1440 and bottom 900
// become 4, 47, 1436 and 896 with kRandoben.
Rect Eingerueckt(Rect r, SInt32 oben) {
    r.left = Kurz(r.left + kRandseite);
    r.top = Kurz(r.top + oben);
    r.right = Kurz(r.right - kRandseite);
    r.bottom = Kurz(r.bottom - kRandseite);
    return r;
}

SInt32 Bildschirmmonitor() { return G_origingParameterPtr ? G_origingParameterPtr->Displaypicturemonitor : 0; }

}  // namespace

// Each active screen up to the preferred index overwrites rect. If the preferred device is
// inactive, the last active one before it therefore remains; with an index past the end of the
// list it is the last active screen. Without any active screen rect is left as it was.
void Bestenbildschirmsuchen(SInt32 width, SInt32 height, SInt32 /*unused*/, Rect& rect) {
    const SInt32 bevorzugt = Bildschirmmonitor();
    SInt32 index = 0;
    for (GDHandle gd = GetDeviceList(); gd; gd = GetNextDevice(gd), ++index) {
        if (IstAktiverBildschirm(gd)) {
            Rect b = Eingerueckt(Nutzbereich(gd), kRandoben);
            // On a screen inset to 4 through 1436, an image 800 wide gets a right edge of 4 + 800
            // + 15 = 819.
            if (SInt32(b.right) - b.left - kSchieberbreite > width) b.right = Kurz(b.left + width + kSchieberbreite);
            if (SInt32(b.bottom) - b.top - kSchieberbreite > height) b.bottom = Kurz(b.top + height + kSchieberbreite);
            rect = b;
        }
        // Stands outside the activity test because the index counts inactive devices too.
        if (index == bevorzugt) break;
    }
}

bool Bildschirmsuchenmitkoord(SInt32 width, SInt32 height, SInt32 /*unused*/, Rect& rect, SInt32 x, SInt32 y) {
    bool gefunden = false;
    for (GDHandle gd = GetDeviceList(); gd; gd = GetNextDevice(gd)) {
        if (!IstAktiverBildschirm(gd)) continue;
        const Rect b = Eingerueckt(Nutzbereich(gd), kRandobenkoord);
        // The test uses the inset bounds, so a point inside a margin counts as off the screen. The
        // top margin of 20 still accepts windows that were placed with the 22 of kRandoben.
        if (x < b.left || x >= b.right || y < b.top || y >= b.bottom) continue;
        // The minimum is applied before the cut to the image. At x 1400 with a right edge of 1436
        // the width rises from 36 to 100 and may reach past the screen; an image 50 wide then
        // brings it down to 65.
        SInt32 w = std::max<SInt32>(b.right - x, kMindestgroesse);
        if (w - kSchieberbreite > width) w = width + kSchieberbreite;
        SInt32 h = std::max<SInt32>(b.bottom - y, kMindestgroesse);
        if (h - kSchieberbreite > height) h = height + kSchieberbreite;
        rect = Rect{Kurz(y), Kurz(x), Kurz(y + h), Kurz(x + w)};
        // The search goes on, so where screens overlap, the last one that holds the point decides.
        gefunden = true;
    }
    return gefunden;
}

SInt32 Hauptbildschirmfensterbreite() {
    GDHandle gd = GetMainDevice();
    if (!gd || !*gd) return 0;
    const Rect b = Eingerueckt(Nutzbereich(gd), kRandoben);
    return std::max<SInt32>(0, SInt32(b.right) - b.left);
}

void Bildschirmmaxrectsuchen(WindowRef window, SInt32 maxWidth, SInt32 maxHeight, Rect& rect) {
    if (!IsValidWindowPtr(window)) return;
    // LocalToGlobal converts by the current port, so the window's port must be set before the
    // corners are converted.
    SetPortWindowPort(window);
    Rect fenster{};
    GetWindowPortBounds(window, &fenster);
    Point oben{fenster.top, fenster.left};
    Point unten{fenster.bottom, fenster.right};
    LocalToGlobal(&oben);
    LocalToGlobal(&unten);
    fenster = Rect{oben.v, oben.h, unten.v, unten.h};

    bool gefunden = false;
    // Starting at -1 lets the first active screen win even with an overlap of 0, which covers a
    // window lying on no screen. The area is 64 bits wide because the product of two 16-bit
    // extents can exceed 32 bits.
    std::int64_t besterWert = -1;
    Rect bester{};
    int gezaehlt = 0;
    for (GDHandle gd = GetDeviceList(); gd && gezaehlt < kMaxbildschirme; gd = GetNextDevice(gd)) {
        if (!IstAktiverBildschirm(gd)) continue;
        ++gezaehlt;
        const Rect b = Eingerueckt(Nutzbereich(gd), kRandoben);
        Rect schnitt{};
        std::int64_t wert = 0;
        if (SectRect(&b, &fenster, &schnitt))
            wert = std::int64_t(schnitt.right - schnitt.left) * (schnitt.bottom - schnitt.top);
        // The strict comparison keeps the earlier screen when two overlaps are equal.
        if (wert > besterWert) {
            besterWert = wert;
            bester = b;
            gefunden = true;
        }
    }
    // Without an active screen the caller's rect is left unchanged.
    if (!gefunden) return;
    if (SInt32(bester.right) - bester.left > maxWidth + kSchieberbreite)
        bester.right = Kurz(bester.left + maxWidth + kSchieberbreite);
    if (SInt32(bester.bottom) - bester.top > maxHeight + kSchieberbreite)
        bester.bottom = Kurz(bester.top + maxHeight + kSchieberbreite);
    rect = bester;
}

void Prvsizewindow(WindowRef window, SInt32 width, SInt32 height, bool update) {
    if (!IsValidWindowPtr(window) || width <= 0 || height <= 0) return;
    Rect port{};
    GetWindowPortBounds(window, &port);
    // Returning on an equal size avoids a needless resize and redraw.
    if (width == SInt32(port.right) - port.left && height == SInt32(port.bottom) - port.top) return;
    SizeWindow(window, Kurz(width), Kurz(height), update);
}

void Fenstergroessesetzen(Bildrec* bild, WindowRef window, SInt32 width, SInt32 height, bool placePalette) {
    if (!IsValidWindowPtr(window)) return;
    SetPortWindowPort(window);
    Rect r{};
    // r keeps the old size throughout: the comparisons after the resize still need it to tell
    // growing from shrinking.
    GetWindowPortBounds(window, &r);
    // The old places of the scroll bars become content when the window grows.
    if (r.right < width) {
        const Rect streifen{r.top, Kurz(r.right - kSchieberbreite), r.bottom, r.right};
        InvalWindowRect(window, &streifen);
    }
    if (r.bottom < height) {
        const Rect streifen{Kurz(r.bottom - kSchieberbreite), r.left, r.bottom, r.right};
        InvalWindowRect(window, &streifen);
    }
    Prvsizewindow(window, width, height, true);
    // The new places of the scroll bars when it shrinks.
    if (width < r.right) {
        const Rect streifen{r.top, Kurz(width - kSchieberbreite), Kurz(height), Kurz(width)};
        InvalWindowRect(window, &streifen);
    }
    if (height < r.bottom) {
        const Rect streifen{Kurz(height - kSchieberbreite), r.left, Kurz(height), Kurz(width)};
        InvalWindowRect(window, &streifen);
    }
    if (placePalette) Koordinatenpositionieren(bild);
}

bool Klickingrowbox(WindowRef window, Point point, SInt32 minWidth, SInt32 minHeight, SInt32 maxWidth,
                    SInt32 maxHeight, SInt32& width, SInt32& height) {
    const SInt32 minW = minWidth + kGrowboxzugabe, minH = minHeight + kGrowboxzugabe;
    const SInt32 maxW = maxWidth + kGrowboxzugabe, maxH = maxHeight + kGrowboxzugabe;
    // GrowWindow reads this rectangle as limits, not as a place: top and left are the smallest
    // height and width, bottom and right the largest.
    const Rect grenzen{Kurz(minH), Kurz(minW), Kurz(maxH), Kurz(maxW)};
    const long ergebnis = GrowWindow(window, point, &grenzen);
    if (ergebnis == 0) return false;
    // GrowWindow packs the new size into one value, width in the low word and height in the high
    // word; 0 means unchanged, and the outputs then keep their values.
    width = SInt32(ergebnis & 0xFFFF);
    height = SInt32((ergebnis >> 16) & 0xFFFF);
    if (width < minW) width = minW;
    if (height < minH) height = minH;
    // For a maximum of 800 the drag limit is 816; reaching it yields 815, which is the image plus
    // the scroll bar without a spare pixel.
    if (width >= maxW) width = maxWidth + kSchieberbreite;
    if (height >= maxH) height = maxHeight + kSchieberbreite;
    return true;
}

bool Punktinsichtbarembereich(Point point) {
    for (GDHandle gd = GetDeviceList(); gd; gd = GetNextDevice(gd)) {
        if (!IstAktiverBildschirm(gd)) continue;
        // Uses the full usable bounds without the window margins, so points close to the edge
        // count as visible.
        const Rect b = Nutzbereich(gd);
        if (PtInRect(point, &b)) return true;
    }
    return false;
}

RgnHandle Getgrayregionsincludingui() {
    RgnHandle ergebnis = nullptr;
    RgnHandle temp = nullptr;
    for (GDHandle gd = GetDeviceList(); gd; gd = GetNextDevice(gd)) {
        if (!IstAktiverBildschirm(gd)) continue;
        // The first active screen fills the result directly; later ones go through a single reused
        // temp region, which is freed at the end.
        if (!ergebnis) {
            ergebnis = NewRgn();
            if (!ergebnis) return nullptr;
            GetAvailableWindowPositioningRegion(gd, ergebnis);
            continue;
        }
        if (!temp) temp = NewRgn();
        // If the temporary region cannot be made, the union gathered so far is still returned.
        if (!temp) break;
        GetAvailableWindowPositioningRegion(gd, temp);
        UnionRgn(ergebnis, temp, ergebnis);
    }
    if (temp) DisposeRgn(temp);
    return ergebnis;
}

RgnHandle Getgrayregionsincludinguiandpos(Point point, Rect& bounds) {
    GDHandle treffer = nullptr;
    for (GDHandle gd = GetDeviceList(); gd && !treffer; gd = GetNextDevice(gd)) {
        if (!IstAktiverBildschirm(gd)) continue;
        const Rect b = Nutzbereich(gd);
        if (PtInRect(point, &b)) treffer = gd;
    }
    if (!treffer) treffer = GetMainDevice();
    RgnHandle region = NewRgn();
    // bounds is written only once the region exists, so a nil result leaves it untouched.
    if (!region) return nullptr;
    GetAvailableWindowPositioningRegion(treffer, region);
    bounds = Nutzbereich(treffer);
    return region;
}
