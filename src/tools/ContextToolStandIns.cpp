/*
 * Stands in for tool services of the image window. Commands go through NotBuilt, which also tells
 * the user; the two helpers go through Record and hand back plain values, so that their callers
 * can carry on.
 */
#include "tools/ImageInfoPalette.h"
#include "tools/ImageInformationTexts.h"
#include "tools/PencilEraser.h"
#include "tools/SpecialFunctions.h"

#include <algorithm>
#include <string>

#include "foundation/NotAvailable.h"
#include "platform/memory/MacMemory.h"
#include "tools/ImageWindowSize.h"
#include "tools/RubberBand.h"
#include "tools/Selection.h"
#include "records/Bildrec.h"

using pv::standins::NotBuilt;
using pv::standins::Record;

void Copycurrentcolorashtml(Bildrec* bild) { NotBuilt("Copycurrentcolorashtml", "Copy Current Colour as HTML", bild); }
void Copyrgbcolorashtml(Bildrec* bild, const RGBColor& farbe) {
    NotBuilt("Copyrgbcolorashtml", "Copy Colour as HTML", bild, {farbe.red, farbe.green, farbe.blue});
}
// Index and colour are set before the call is recorded, so a caller that ignores the false answer,
// as the bottom bar does, reads black.
bool Punktfarbeholen(Bildrec* bild, SInt32 h, SInt32 v, SInt16& index, RGBColor& farbe, SInt32 art) {
    index = 0;
    farbe = RGBColor{0, 0, 0};
    Record("Punktfarbeholen", bild, {h, v, art});
    return false;
}
void Countpixelsofselection(Bildrec* bild) { NotBuilt("Countpixelsofselection", "Count Selected Pixels", bild); }
void Koordinatenumrechnen(SInt32 x, SInt32 y, Str255& xtext, Str255& ytext, const Bildrec* bild) {
    Record("Koordinatenumrechnen", bild, {x, y});
    xtext = Str255(std::to_string(x));
    ytext = Str255(std::to_string(y));
}
