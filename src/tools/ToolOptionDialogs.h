// The option dialogs of the tools (ToolOptionDialogs.cpp).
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
