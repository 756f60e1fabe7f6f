/*
 * Writes each call made here to the shared log through Record and then, for the palette routines,
 * blanks the window through ErasePalette, so a call is logged even when its palette is closed.
 */
#include "foundation/PatternPalette.h"
#include "tools/CoordinatesPalette.h"
#include "tools/ImageInfoPalette.h"
#include "tools/SpecialFunctions.h"

#include <algorithm>

#include "foundation/Prvgrafik.h"
#include "foundation/WindowLookup.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "windows/ImageScrolling.h"
#include "windows/WindowStandIns.h"

using pv::standins::Call;
using pv::standins::RecordCall;

namespace {
// The window given wins; without one the entry carries the image's Bildfenster, or null when there
// is no image either.
void Record(const char* routine, const Bildrec* bild, WindowRef window = nullptr, SInt32 number = 0) {
    RecordCall(Call{routine, window ? window : (bild ? bild->Bildfenster : nullptr), bild, number, {}, false});
}

// Erases the whole palette window (the least a palette redraw must do).
void ErasePalette(WindowRef window) {
    // A closed palette ends here, before the port is touched.
    if (!window || !IsValidWindowPtr(window)) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    Rect r;
    GetWindowPortBounds(window, &r);
    EraseRect(&r);
    SetPort(saved);
}

}  // namespace

void Dorotategworld(Bildrec* bild, GWorldPtr*, double grad, bool, bool) {
    // The angle is logged in tenths of a degree, cut to an integer: 12.5 becomes 125.
    Record("Dorotategworld", bild, nullptr, SInt32(grad * 10));
}

void Musterfensterinhaltzeichnen(Bildrec* bild, WindowRef window, SInt16 muster) {
    Record("Musterfensterinhaltzeichnen", bild, window, muster);
    ErasePalette(window);
}
void Redrawbildinfo(Bildrec* bild, bool) {
    Record("Redrawbildinfo", bild, bild ? bild->Bildinfofenster : nullptr);
    if (bild) ErasePalette(bild->Bildinfofenster);
}
void Redrawkoordinaten(Bildrec* bild) {
    Record("Redrawkoordinaten", bild, bild ? bild->Koordinatenfenster : nullptr);
    if (bild) ErasePalette(bild->Koordinatenfenster);
}
