// The polygon selection tool, the handles that resize a rectangular
// selection, and moving the selection with the mouse.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Events.h"

struct Bildrec;

// A mouse-down with the polygon tool: drags a vertex that was hit, adds a
// vertex, or moves the selection when the click lies in it.
void Werkzeugpolygonauswahl(Bildrec* bild, Point punkt, const EventRecord& event);
// Draws the polygon's outline (exclusive or) over the image window while the
// polygon tool is current.
void Werkzeugpolygonausgeben(Bildrec* bild);
// Makes the polygon the selection (added to one that exists); the vertices
// stay.
void Polygonausschneiden(Bildrec* bild);
// Resizes a rectangular selection by the handle under the window point; true
// when a handle was hit.
bool Markierungsgriffziehen(Bildrec* bild, Point punkt);
// With `rahmen` the selection (with floating pixels, if any) follows the
// mouse; without it a drag of the selection starts once the mouse moves.
void Markiertesverschieben(Bildrec* bild, Point punkt, const EventRecord& event, bool rahmen);
