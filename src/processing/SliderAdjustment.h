// The slider adjustment engine: brightness, contrast, colour and levels of
// 16-bit images and of indexed images (through their palette).
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;

// Brightness (per channel), contrast (per channel, as factors), saturation
// (factor) and three further values.
struct Farbregelwerte {
    SInt32 helligkeit[3]{};
    double kontrast[3]{};
    double saettigung = 1.0;
    SInt32 weitere[3]{};
};
OSErr Hicolorregeln(GWorldPtr gw, const Farbregelwerte& werte);
OSErr Palettebearbeiten(Bildrec* bild, const Farbregelwerte& werte);

// Levels: input black and white points, gamma, lowest and highest output.
struct Levelwerte {
    SInt32 schwarz = 0;
    SInt32 weiss = 255;
    double gamma = 1.0;
    SInt32 ausgabeunten = 0;
    SInt32 ausgabeoben = 255;
};
OSErr Highcolorlevelsregeln(GWorldPtr gw, const Levelwerte& werte);
OSErr Palettelevelbearbeiten(Bildrec* bild, const Levelwerte& werte);
// Gives the image window the colour table of a changed palette.
void Updatefenstercontenttable(Bildrec* bild);

// Makes the image's palette (Bildpalette) its colour table.
OSErr Farbpalettesetzen(Bildrec* bild);

// Image processing operations behind the tool panel (not available yet: each
// leaves the pixels as they are).
void Truecolorregeln(GWorldPtr gw, SInt32 hr, SInt32 hg, SInt32 hb, double kr, double kg, double kb, double saettigung);

void Truecolorlevelsregeln(GWorldPtr gw, SInt32 schwarz, SInt32 weiss, double gamma);
