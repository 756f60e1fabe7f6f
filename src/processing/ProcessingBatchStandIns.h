// Stand-ins for the image processing operations that the actions of an
// action list call and that are not built yet. Each records its call in the
// shared stand-in log (windows/WindowStandIns.h), leaves the image as it is
// and answers unimpErr, so that the action reports it as not available; the
// processing issue replaces each with the real routine of the same name.
// Every routine runs as in the batch: no undo level, no redraw, no dialog.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"
#include "processing/Trimming.h"

struct Bildrec;

// Turns the image by an angle in degrees (smooth: interpolated; mitalpha:
// the uncovered corners become transparent through a new alpha channel).
OSErr Beliebigdrehenausfuehren(Bildrec* bild, bool batch, double winkel, bool glatt, bool mitalpha);

// Brightness (per channel), contrast (per channel, as factors), saturation
// (factor) and three further values, for 16-bit images and for indexed
// images (through their palette).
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
// A 3 x 3 filter matrix: by number (0 the user-defined one of the settings)
// and by name (an entry of the matrix list).
OSErr Matrixanwenden(Bildrec* bild, SInt32 matrix, GWorldPtr gw, bool batch);
OSErr Matrixnameanwenden(Bildrec* bild, const Str255& name, bool batch);
// Sharpening with matrix 200 or 201 at a strength.
OSErr Dokantenverstaerkung(Bildrec* bild, SInt32 staerke, SInt32 matrix, GWorldPtr gw, bool batch);
