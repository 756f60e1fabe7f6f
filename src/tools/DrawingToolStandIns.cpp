#include "tools/FilmPalette.h"
#include "tools/LayerPalette.h"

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
void Record(const char* routine, const Bildrec* bild, WindowRef window = nullptr, SInt32 number = 0) {
    RecordCall(Call{routine, window ? window : (bild ? bild->Bildfenster : nullptr), bild, number, {}, false});
}

// Erases the whole palette window (the least a palette redraw must do).
void ErasePalette(WindowRef window) {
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

void Redrawlayerfenster(Bildrec* bild) {
    Record("Redrawlayerfenster", bild, bild ? bild->Layerfenster : nullptr);
    if (bild) ErasePalette(bild->Layerfenster);
}
void Redrawfilmfenster(Bildrec* bild) {
    Record("Redrawfilmfenster", bild, bild ? bild->Filmfenster : nullptr);
    if (bild) ErasePalette(bild->Filmfenster);
}
