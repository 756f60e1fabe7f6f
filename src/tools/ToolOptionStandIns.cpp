/*
 * Answers calls for the option dialogs by handing NotBuilt the routine's own name, an English
 * title and the image. Routines that take no image pass nullptr in its place. Further arguments
 * travel in a braced list of numbers, with a flag turned into 1 or 0. Nothing here reads or
 * changes the image record.
 */
#include "tools/CoordinatesPalette.h"
#include "tools/ToolOptionDialogs.h"
#include "windows/TextRendering.h"

#include "foundation/NotAvailable.h"

using pv::standins::NotBuilt;
using pv::standins::Record;

void Auswahloptionen(Bildrec* bild, bool alletabs) {
    NotBuilt("Auswahloptionen", "Selection Options", bild, {alletabs ? 1 : 0});
}
void Jpegrechteckoptionen(Bildrec* bild) { NotBuilt("Jpegrechteckoptionen", "Lossless Crop Options", bild); }
void Radiereroptionen(Bildrec* bild) { NotBuilt("Radiereroptionen", "Eraser Options", bild); }
void Bleistiftoptionen() { NotBuilt("Bleistiftoptionen", "Pencil Options", nullptr); }
void Linienoptionen(Bildrec* bild) { NotBuilt("Linienoptionen", "Line Options", bild); }
// werkzeug goes out exactly as given; no range is tested here.
void Formoptionen(Bildrec* bild, SInt16 werkzeug) { NotBuilt("Formoptionen", "Shape Options", bild, {werkzeug}); }
void Rundrechteckoptionen(Bildrec* bild, SInt16 werkzeug) {
    NotBuilt("Rundrechteckoptionen", "Rounded Rectangle Options", bild, {werkzeug});
}
void Transparenzoptionen(Bildrec* bild) { NotBuilt("Transparenzoptionen", "Transparency Options", bild); }
void Stempeloptionen() { NotBuilt("Stempeloptionen", "Stamp Options", nullptr); }
void Userdefinedaspectratio() { NotBuilt("Userdefinedaspectratio", "User Defined Ratios", nullptr); }
void Messenmodusaendern(Bildrec* bild, SInt32 h, SInt32 v) { NotBuilt("Messenmodusaendern", "Measure Mode", bild, {h, v}); }
