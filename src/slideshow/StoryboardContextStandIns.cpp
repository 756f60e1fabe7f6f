/*
 * The storyboard commands here leave the storyboard alone and hand their name, menu text and
 * arguments to NotBuilt, while the selection query records its call and answers false.
 */
#include "slideshow/StoryboardEditing.h"

#include "foundation/NotAvailable.h"

using pv::standins::NotBuilt;
using pv::standins::Record;

bool Storyboardselectionavailable(Storyboardrec* storyboard) {
    Record("Storyboardselectionavailable", storyboard);
    return false;
}
void Storyboardinsertrow(Storyboardrec* storyboard, SInt32 zeile) {
    NotBuilt("Storyboardinsertrow", "Insert Row", storyboard, {zeile});
}
void Storyboarddeleterow(Storyboardrec* storyboard, SInt32 zeile) {
    NotBuilt("Storyboarddeleterow", "Delete Row", storyboard, {zeile});
}
void Storyboardinvers(Storyboardrec* storyboard) {
    NotBuilt("Storyboardinvers", "Reverse Selected Cells", storyboard);
}
void Storyboarddokumenteinfuegen(Storyboardrec* storyboard, Point lokal) {
    // The coordinates go in as h, then v, the reverse of their order in Point.
    NotBuilt("Storyboarddokumenteinfuegen", "Insert Document", storyboard, {lokal.h, lokal.v});
}
