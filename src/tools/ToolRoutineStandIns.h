// Stand-ins for the tool routines that a click in the image window calls
// for tools whose own issue has not come yet (painting, sampling, filling,
// shapes, text, transparency, stamp, measuring, smudge, slices, red eye,
// white balance) and for the special click modes. Each records its call in
// the stand-ins' log and tells the user that the tool is not available yet
// (foundation/NotAvailable.h); the image is left as it is. The tools' own
// issues replace them with the real routines of the same names.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Events.h"

struct Bildrec;

void Werkzeugmalenoderradieren(Bildrec* bild, Point where, SInt16 art, bool shift);
void Werkzeugabtasten(Bildrec* bild, bool command, bool shift);
void Werkzeugfuellen(Bildrec* bild, Point where);
void Werkzeugelement(Bildrec* bild, Point where, SInt16 form, bool gefuellt);
void Werkzeugtext(Bildrec* bild, Point where, bool option);
void Werkzeugtransparent(Bildrec* bild);
void Werkzeugstempel(Bildrec* bild, Point where, bool option);
void Werkzeugmessen(Bildrec* bild, Point where);
void Werkzeugsmudge(Bildrec* bild, Point where);
void Werkzeugsliceaendern(Bildrec* bild, Point where, const EventRecord& event, bool shift, bool command, bool option);
void Werkzeugredeye(Bildrec* bild, Point where);
void Werkzeugweissabgleich(Bildrec* bild, Point where);
void Sonderfunktionausfuehren(Bildrec* bild, Point where);
