/*
 * Logs calls to the palette and text settings routines through one local helper, together with the
 * window concerned and the image. A null image is logged with a null window. Bildinfotoggeln also
 * closes its palette.
 */
#include "tools/ImageInfoPalette.h"
#include "tools/ToolOptionDialogs.h"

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
    // The field is passed by reference and cleared, so a second call finds null and does nothing.
    if (palette && IsValidWindowPtr(palette)) DisposeWindow(palette);
    palette = nullptr;
}

}  // namespace

void Bildinfofenstergroesseaendern(Bildrec* bild, Point) {
    Record("Bildinfofenstergroesseaendern", bild ? bild->Bildinfofenster : nullptr, bild);
}

void Bildinfotoggeln(Bildrec* bild) {
    // Logged before the palette is closed, while the field still holds its window.
    Record("Bildinfotoggeln", bild ? bild->Bildinfofenster : nullptr, bild);
    if (bild) PaletteZu(bild->Bildinfofenster);
}

void Textparameter(Bildrec* bild) { Record("Textparameter", bild ? bild->Bildfenster : nullptr, bild); }
void Textparameteraktualisieren(Bildrec* bild) {
    Record("Textparameteraktualisieren", bild ? bild->Bildfenster : nullptr, bild);
}
