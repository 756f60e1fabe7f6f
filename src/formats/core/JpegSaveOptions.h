// The JPEG and JPEG 2000 save options dialogs. Until they are built their
// routines are stand-ins (SaveOptionsStandIns.cpp) that behave like the other
// per-format dialogs (FormatOptionDialogs.h): true for OK.
#pragma once

struct Bildrec;

bool Jpegoptionen(Bildrec* bild, bool ohnebild, bool nurauswahl);
bool Jpegverlustlosoptionen(Bildrec* bild);
bool Jpeg2000optionen(Bildrec* bild, bool ohnebild, bool nurauswahl);
