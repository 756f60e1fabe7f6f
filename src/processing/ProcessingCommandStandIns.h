// Stand-ins for the interactive image-processing commands whose work is not
// built yet. Each records its call with its arguments (foundation/
// NotAvailable.h) and tells the user in an alert that the command is not
// available; the image stays as it is. The processing issues replace each
// with the real routine of the same name.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

void Histogrammanzeigen(Bildrec* bild);
void Beliebigdrehen(Bildrec* bild);                       // free rotation dialog
void Alphakanal(Bildrec* bild, SInt32 zeigen);            // the alpha channel in its own window
void Gammakorrektur(Bildrec* bild);
void Kantenverstaerkung(Bildrec* bild);
void Benutzerdefiniertesfilter(Bildrec* bild);
void Farbraum(Bildrec* bild, SInt32 a, SInt32 art, SInt32 b);
void Kopierenals(Bildrec* bild);                          // copy as, with conversion

// True when the image is 8 bits deep with the linear 256-step grey palette,
// ascending or descending.
bool Graustufen256(const Bildrec* bild);
