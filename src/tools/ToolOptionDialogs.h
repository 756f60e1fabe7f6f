// The option dialogs of the tools. Until they are built their routines are
// stand-ins (ToolOptionStandIns.cpp, ToolPaletteStandIns.cpp): each records
// its call in the stand-ins' call log and does the least that is sound; a
// command of its own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

void Auswahloptionen(Bildrec* bild, bool alletabs);

void Jpegrechteckoptionen(Bildrec* bild);

void Radiereroptionen(Bildrec* bild);

void Bleistiftoptionen();

void Linienoptionen(Bildrec* bild);

void Formoptionen(Bildrec* bild, SInt16 werkzeug);

void Rundrechteckoptionen(Bildrec* bild, SInt16 werkzeug);

void Transparenzoptionen(Bildrec* bild);

void Stempeloptionen();

void Userdefinedaspectratio();

// The text tool's settings dialog, and applying font, size and style to the
// text field on the image.
void Textparameter(Bildrec* bild);

void Textparameteraktualisieren(Bildrec* bild);
