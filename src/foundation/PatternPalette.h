// The pattern palette: the 38 patterns of the system's pattern list in 2
// rows of 19 cells of 20 pixels, as a floating palette window of an image
// and as a pop-up over the tool box's pattern button that can be torn off
// into that window by dragging it away.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/MacWindows.h"

struct Bildrec;

// The palette's content size (19 cells of 20 less one by 2 rows).
inline constexpr SInt16 kMusterpalettebreite = 379;
inline constexpr SInt16 kMusterpalettehoehe = 39;

// Creates the image's pattern palette window at (left, top) global and shows it.
void Musterfensteroeffnen(Bildrec* bild, SInt32 left, SInt32 top);
// Draws the whole palette into the window with pattern `muster` (1 to 38) marked.
void Musterfensterinhaltzeichnen(Bildrec* bild, WindowRef window, SInt16 muster);
// Chooses the pattern under the point (window coordinates) of the image's
// palette window; true when the pattern changed.
bool Klickinmusterfenster(Bildrec* bild, Point where);
// Runs the pop-up palette at (left, top) of the caller's port while the
// mouse button is down; `feld` is the pattern button (caller's port). True
// when a new pattern was chosen (then in `muster`); dragging the pop-up off
// tears it off into the image's palette window at the mouse.
bool Musterpopupauswahl(Bildrec* bild, SInt32 left, SInt32 top, SInt16& muster, const Rect& feld);
