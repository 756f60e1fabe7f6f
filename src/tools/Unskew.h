// The unskew (perspective) correction: the quadrilateral of the four handles
// p0 .. p3 (Bildrec::Sonderfunktionpunkte; top-left, top-right,
// bottom-right, bottom-left of the output) is mapped onto an upright
// rectangle. While the special function of mode 5 is armed the handles are
// dragged with the mouse and nudged with the arrow keys.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;

// True when unskewing is armed (mode 5) and the window point lies within 19
// image pixels of a handle on both axes; index is the nearest such handle.
bool Unskewhandlenearmouse(Bildrec* bild, Point lokal, SInt32& index);

// The armed click in mode 5: drags the handle near the point until the
// button is released (nothing when no handle is near).
void Unskewhandleziehen(Bildrec* bild, Point lokal);

// Moves the unskew handle nearest the mouse one pixel for an arrow key
// (home, end, page up and page down move it too).
void Unskewtaste(Bildrec* bild, SInt16 tastencode);

// Perspective correction from the image's four handle points and the
// unskew settings ("edit unskew width", "height", "kind", "all"); with
// mitdialog dialog 464 asks for them first. Interactive runs save an undo
// level, size the window and mark the image changed. Handles that span no
// quadrilateral (two coincident, three on a line) are refused with a
// message; paramErr then, userCanceledErr after Cancel or Stop.
OSErr Sonderfunktionunskew(Bildrec* bild, bool mitdialog, bool interaktiv);
