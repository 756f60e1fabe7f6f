// Stand-ins for the layout window's services that its contextual menu calls
// and that are not built yet. Commands record their call and tell the user
// that the command is not available (foundation/NotAvailable.h); queries
// record their call and answer that there is nothing.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;
struct Layoutrec;

// The placed image under the layout-local point; nil when none (the stand-in
// always answers nil).
Handle Layoutbildsuchen(Layoutrec* layout, Point lokal);
// Makes the placed image the layout's only selection.
void Bild_selektieren(Layoutrec* layout, Handle platziert);
// The frontmost selected placed image; nil when none (the stand-in: nil).
Handle Layoutgetselection(Layoutrec* layout);
void Layoutremoveakt(Layoutrec* layout, Handle platziert);
void Layoutproportionalakt(Layoutrec* layout, Handle platziert);
void Layoutscaleakt(SInt16 prozent, Layoutrec* layout, Handle platziert);
void Layoutbringtofront(Layoutrec* layout, Handle platziert);
void Layoutsendtoback(Layoutrec* layout, Handle platziert);
// Places the image document at the layout-local point.
void Layoutbildeinfuegen(Point lokal, Bildrec* bild, Layoutrec* layout);
// Makes a new image document of the layout's page.
void Layoutconverttoimage(Layoutrec* layout);
