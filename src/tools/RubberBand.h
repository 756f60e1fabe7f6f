// Pulling a rectangle across the image with the mouse (the rubber band
// shared by the selection and shape tools), snapping to a grid, moving the
// selection with the arrow keys, and waiting for the mouse to change.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Dialogs.h"

struct Bildrec;

// Tracks until the button is released. x0, y0 is the anchor and x1, y1 the
// moving corner (image pixels, the moving corner an exclusive edge kept in
// 0 .. width, 0 .. height). trackH / trackV: the corner follows the mouse on
// that axis. floatA and floatB both true: the floating pixels are stretched
// into the rectangle (lifted first when the selection does not float).
// ratioAllowed: the aspect presets apply. inclusive: the anchor pixel stays
// inside the rectangle whichever way it is pulled (the adjusted anchor is
// written back).
void Verschieben(Bildrec* bild, Point maus, SInt32& x0, SInt32& y0, SInt32& x1, SInt32& y1, bool trackH, bool trackV,
                 bool floatA, bool floatB, bool ratioAllowed, bool inclusive);
// Snaps a corner to the JPEG block grid (while lossless cropping is on and
// the image has one) or to the grid of the settings; nothing without either.
void Snapaufmcu(SInt32& x, SInt32& y, const Bildrec* bild);
// The aspect ratio (width, height, each 1 .. 8192) of the selection format
// setting; false when the format is free.
bool Auswahlverhaeltnis(const Bildrec* bild, SInt32& breite, SInt32& hoehe);
// The arrow keys on the selection: without modifiers the selection moves by
// `schritt` pixels; with them a rectangular selection's edges move by one.
void Markierungverschieben(Bildrec* bild, SInt16 tastencode, bool shift, bool ctrl, bool alt, SInt32 schritt);
// Waits while the mouse stays on `maus` and the button is down (and, with
// shiftBeobachten, the shift key stays as shiftUnten); the new mouse point
// (local) in maus, the shift state in shiftUnten.
void Wartenaufmaus(Point& maus, bool shiftBeobachten, bool& shiftUnten);
// Waits in the dialog's port while the button is down and the mouse stays
// on `maus`; the last mouse point (local) in maus, false once released.
bool Naechstebewegung(DialogRef dialog, Point& maus);
