// Stand-ins for the tool option dialogs and the other helpers a click in the
// tool box reaches whose own parts are not built yet: the option dialogs of
// the selection, eraser, pencil, line, shape, text, transparency, stamp and
// lossless-crop tools, the user ratios of the selection format, the measure
// mode menu, the pattern pop-up and the large tool cursor. The dialogs tell
// the user that they are not available (foundation/NotAvailable.h); the
// helpers record their call and change nothing. Their own parts replace
// them with the real routines of the same names.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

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
// The measure mode menu at the tool box point (h, v).
void Messenmodusaendern(Bildrec* bild, SInt32 h, SInt32 v);
// The pattern pop-up anchored at the tool box point (h, v); true when a
// pattern was chosen. The stand-in answers false.
bool Musterpopupauswahl(Bildrec* bild, SInt32 h, SInt32 v, SInt16& muster, const Rect& feld);
// Rebuilds the large cursor of a painting tool.
void Toolcursorerzeugen(SInt16 werkzeug, Bildrec* bild, bool quelle, SInt32 dh, SInt32 dv);
