// Drag handlers of the image window: their registration with the platform's
// drag service, the flavour test and the send-data procedures the drags of
// this program share, and the tracking and receive handlers of the image
// window (WindowDrags.cpp).
#pragma once

#include "platform/ui/Drag.h"
#include "platform/ui/MacWindows.h"
#include "records/WindowRecords.h"  // L_dragattributes

struct Bildrec;

// Drag handlers of the image window. The install is silent on failure: after
// a failed tracking install the window has no handler, after a failed
// receive install the tracking handler is removed again.
void Pictdragroutineninstallieren(Bildrec* bild, WindowRef window, Bildrec* userData);

void Pictdragroutinenentfernen(Bildrec* bild, WindowRef window);

// True when at least one item of the drag offers the flavour.
bool Istypeavailable(DragRef drag, FlavorType flavour);

// Every drag of this program attaches all its data when it is made: a late
// request gets badDragFlavorErr (-1852).
OSErr Mysenddataproc(FlavorType type, void* refcon, DragItemRef item, DragRef drag);
OSErr Filmsenddataproc(FlavorType type, void* refcon, DragItemRef item, DragRef drag);

// The image window's handlers; the image record is the refcon. Both answer 0.
OSErr Picttrackingroutine(DragTrackingMessage message, WindowRef window, void* bild, DragRef drag);
OSErr Pictreceiveroutine(WindowRef window, void* bild, DragRef drag);

// Drag handlers of the film palette (Filmfenster), with the image as refcon.
void Filmdragroutineninstallieren(Bildrec* bild);
void Filmdragroutinenentfernen(Bildrec* bild);
OSErr Filmtrackingroutine(DragTrackingMessage message, WindowRef window, void* bild, DragRef drag);
OSErr Filmreceiveroutine(WindowRef window, void* bild, DragRef drag);
