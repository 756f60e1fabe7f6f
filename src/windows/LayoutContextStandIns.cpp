/*
 * Answers the layout calls without reading or changing a layout. The two lookups return nil, so a
 * caller that tests the handle takes its path for no image, while the commands pass their name and
 * title to NotBuilt with any numeric arguments.
 */
#include "windows/LayoutEditing.h"

#include "foundation/NotAvailable.h"

using pv::standins::NotBuilt;
using pv::standins::Record;

Handle Layoutbildsuchen(Layoutrec* layout, Point lokal) {
    Record("Layoutbildsuchen", layout, {lokal.h, lokal.v});
    return nullptr;
}
// Goes to Record without a command title and sets no selection flag, so a Layoutgetselection that
// follows still answers nil.
void Bild_selektieren(Layoutrec* layout, Handle) { Record("Bild_selektieren", layout); }
Handle Layoutgetselection(Layoutrec* layout) {
    Record("Layoutgetselection", layout);
    return nullptr;
}
void Layoutremoveakt(Layoutrec* layout, Handle) { NotBuilt("Layoutremoveakt", "Remove Image", layout); }
void Layoutproportionalakt(Layoutrec* layout, Handle) {
    NotBuilt("Layoutproportionalakt", "Restore Proportions", layout);
}
void Layoutscaleakt(SInt16 prozent, Layoutrec* layout, Handle) {
    NotBuilt("Layoutscaleakt", "Scale Image", layout, {prozent});
}
void Layoutbringtofront(Layoutrec* layout, Handle) { NotBuilt("Layoutbringtofront", "Bring to Front", layout); }
void Layoutsendtoback(Layoutrec* layout, Handle) { NotBuilt("Layoutsendtoback", "Send to Back", layout); }
void Layoutbildeinfuegen(Point lokal, Bildrec*, Layoutrec* layout) {
    NotBuilt("Layoutbildeinfuegen", "Place Image", layout, {lokal.h, lokal.v});
}
void Layoutconverttoimage(Layoutrec* layout) {
    NotBuilt("Layoutconverttoimage", "Convert Layout into Image", layout);
}
