/*
 * Receives the clicks of the image window's tools and turns each into one NotBuilt call with the
 * routine name, a tool title and the image. Click positions go into the number list as h, then v,
 * followed by the tool's own arguments, with flags as 1 or 0. The image record is only passed
 * along.
 */
#include "tools/CoordinatesPalette.h"
#include "tools/LinesShapes.h"
#include "tools/PencilEraser.h"
#include "tools/SpecialFunctions.h"
#include "tools/StampSmudgeTools.h"
#include "tools/TextTool.h"

#include "foundation/NotAvailable.h"

using pv::standins::NotBuilt;

void Werkzeugmalenoderradieren(Bildrec* bild, Point where, SInt16 art, bool shift) {
    // Only art 5 is titled as the eraser; every other value counts as the pencil.
    NotBuilt("Werkzeugmalenoderradieren", art == 5 ? "Eraser" : "Pencil", bild, {where.h, where.v, art, shift ? 1 : 0});
}
void Werkzeugabtasten(Bildrec* bild, bool command, bool shift) {
    NotBuilt("Werkzeugabtasten", "Eyedropper", bild, {command ? 1 : 0, shift ? 1 : 0});
}
void Werkzeugelement(Bildrec* bild, Point where, SInt16 form, bool gefuellt) {
    static const char* const namen[] = {"Rectangle", "Rounded Rectangle", "Oval", "Line"};
    // The range test guards the table: form 2 gives "Oval", while -1 or 4 gives "Shape" instead of
    // reading outside it.
    NotBuilt("Werkzeugelement", form >= 0 && form <= 3 ? namen[form] : "Shape", bild,
             {where.h, where.v, form, gefuellt ? 1 : 0});
}
void Werkzeugtransparent(Bildrec* bild) { NotBuilt("Werkzeugtransparent", "Transparency", bild); }
void Werkzeugstempel(Bildrec* bild, Point where, bool option) {
    NotBuilt("Werkzeugstempel", "Stamp", bild, {where.h, where.v, option ? 1 : 0});
}
void Werkzeugmessen(Bildrec* bild, Point where) { NotBuilt("Werkzeugmessen", "Measure", bild, {where.h, where.v}); }
void Werkzeugsmudge(Bildrec* bild, Point where) { NotBuilt("Werkzeugsmudge", "Smudge", bild, {where.h, where.v}); }
void Werkzeugredeye(Bildrec* bild, Point where) { NotBuilt("Werkzeugredeye", "Red Eye", bild, {where.h, where.v}); }
void Werkzeugweissabgleich(Bildrec* bild, Point where) {
    NotBuilt("Werkzeugweissabgleich", "White Balance", bild, {where.h, where.v});
}
void Sonderfunktionausfuehren(Bildrec* bild, Point where) {
    NotBuilt("Sonderfunktionausfuehren", "Special Function", bild, {where.h, where.v});
}
