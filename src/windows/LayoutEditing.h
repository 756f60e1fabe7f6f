// Editing a layout: its placed images, clicks and keys. Until they are built
// their routines are stand-ins (CloseImageStandIns.cpp,
// EditWindowStandIns.cpp, LayoutContextStandIns.cpp, LayoutKeyStandIns.cpp,
// WindowClickStandIns.cpp): each records its call in the stand-ins' call log
// and does the least that is sound; a command of its own says in an alert
// that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"

struct Bildrec;
struct Layoutrec;

// True when a placed image of some layout window shows `bild`. Layouts hold
// no placed images yet: the stand-in answers from the set the tests give.
bool Bildinlayout(const Bildrec* bild);

// Layout windows: whether a placed image is selected; removes the selected ones.
bool Layoutbildselektiert(Layoutrec* layout);

void Layoutselektionloeschen(Layoutrec* layout);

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

void Tasteinlayout(Layoutrec* layout, SInt16 tastencode, unsigned char zeichen, const EventRecord& event);

// Clicks (local points).
void Klick_ins_layoutfenster(Point where, WindowRef window);
