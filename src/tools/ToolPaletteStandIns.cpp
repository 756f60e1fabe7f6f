#include "tools/FilmPalette.h"
#include "tools/LayerPalette.h"

#include "foundation/WindowLookup.h"
#include "tools/WindowClick.h"
#include "records/Bildrec.h"
#include "windows/WindowStandIns.h"

namespace {

void Record(const char* routine, WindowRef window, const void* record, SInt32 number = 0) {
    pv::standins::RecordCall(pv::standins::Call{routine, window, record, number, {}, false});
}

// Hides (closes) an open palette; a closed one stays closed, as no palette
// can be made yet.
void PaletteZu(WindowRef& palette) {
    if (palette && IsValidWindowPtr(palette)) DisposeWindow(palette);
    palette = nullptr;
}

}  // namespace

void Filmfenstergroesseaendern(Bildrec* bild, Point) {
    Record("Filmfenstergroesseaendern", bild ? bild->Filmfenster : nullptr, bild);
}

void Layerfenstertoggeln(WindowRef window) {
    Record("Layerfenstertoggeln", window, nullptr);
    Bildrec* bild = nullptr;
    if (Bildfenstersuchen(bild, window) && bild) PaletteZu(bild->Layerfenster);
}
void Filmfenstertoggeln(Bildrec* bild) {
    Record("Filmfenstertoggeln", bild ? bild->Filmfenster : nullptr, bild);
    if (bild) PaletteZu(bild->Filmfenster);
}
