#include "effects/CentreFilter.h"
#include "effects/CropToSelection.h"
#include "effects/EffectCommands.h"
#include "effects/MedianDialogs.h"
#include "effects/PaletteOperations.h"
#include "effects/RedEyeGlassGrid.h"

#include "foundation/NotAvailable.h"

using pv::standins::NotBuilt;

void Vollbild(Bildrec* bild) { NotBuilt("Vollbild", "Full Screen", bild); }
void Bildshift(Bildrec* bild, SInt16 richtung) { NotBuilt("Bildshift", "Shift Image", bild, {richtung}); }
void Invertcolortable(Bildrec* bild, bool batch) {
    NotBuilt("Invertcolortable", "Invert Colour Table", bild, {batch ? 1 : 0});
}

void Pasteclipboardintoalpha(Bildrec* bild) { NotBuilt("Pasteclipboardintoalpha", "Paste into Alpha Channel", bild); }
void Pasteclipboardintogreen(Bildrec* bild) { NotBuilt("Pasteclipboardintogreen", "Paste into Green Channel", bild); }

void Minimalepalette(Bildrec* bild, SInt32 flag) { NotBuilt("Minimalepalette", "Minimal Palette", bild, {flag}); }

void Swapchannels(Bildrec* bild, SInt32 art) { NotBuilt("Swapchannels", "Swap Channels", bild, {art}); }
void Optimizeblue(Bildrec* bild) { NotBuilt("Optimizeblue", "Optimise Blue", bild); }
void Moveintored(Bildrec* bild) { NotBuilt("Moveintored", "Move into Red", bild); }
void Simulatecolorblindness(Bildrec* bild, SInt32 art) {
    NotBuilt("Simulatecolorblindness", "Colour Blindness Simulation", bild, {art});
}
