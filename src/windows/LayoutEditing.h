// Editing a layout: its placed images (handles of Layoutbildrec blocks),
// clicks and keys. Positions are page points; points given to these routines
// are the window's local coordinates.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"

struct Bildrec;
struct Layoutrec;

// True when a placed image of some layout window shows `bild`.
bool Bildinlayout(const Bildrec* bild);

// Layout windows: whether a placed image is selected; removes the selected ones.
bool Layoutbildselektiert(Layoutrec* layout);

void Layoutselektionloeschen(Layoutrec* layout);

// The topmost placed image under the layout-local point; nil when none.
Handle Layoutbildsuchen(Layoutrec* layout, Point lokal);

// Makes the placed image the layout's only selection.
void Bild_selektieren(Layoutrec* layout, Handle platziert);

// The last selected placed image in list order; nil when none.
Handle Layoutgetselection(Layoutrec* layout);

void Layoutremoveakt(Layoutrec* layout, Handle platziert);

void Layoutproportionalakt(Layoutrec* layout, Handle platziert);

void Layoutscaleakt(SInt16 prozent, Layoutrec* layout, Handle platziert);

void Layoutbringtofront(Layoutrec* layout, Handle platziert);

void Layoutsendtoback(Layoutrec* layout, Handle platziert);

// Multiplies the four sides by the factor, each rounded to the nearest integer.
void Rectskalieren(Rect& rect, double factor);

// Appends a placed image of the open image `bild` (not owned) with its
// top-left at page point (x, y), sized at the image's own resolution.
bool Fenster_in_layout_einfuegen(SInt16 x, SInt16 y, Layoutrec* layout, Bildrec* bild);

// Drags and resizes a placed image from a click (local point).
void Layoutbildverschieben(Point click, Layoutrec* layout, Handle placed);
void Layoutbildaufziehen(Point click, Layoutrec* layout, Handle placed);

// Places the image document centred on the layout-local point.
void Layoutbildeinfuegen(Point lokal, Bildrec* bild, Layoutrec* layout);

// Makes a new image document of the layout's page.
void Layoutconverttoimage(Layoutrec* layout);

void Tasteinlayout(Layoutrec* layout, SInt16 tastencode, unsigned char zeichen, const EventRecord& event);

// Clicks (local points).
void Klick_ins_layoutfenster(Point where, WindowRef window);
