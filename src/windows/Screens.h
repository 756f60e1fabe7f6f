// Screens and window sizing of the document windows: which screen a new
// window goes to (the setting "display picture monitor"), the screen that
// holds a remembered position, the screen a window mostly lies on when it is
// zoomed, resizing without needless redraws, grow-box tracking within limits,
// and whether a point lies on a usable screen.
//
// An active screen is a graphics device that is a screen device and active.
// Its usable bounds are the available window-positioning bounds (the screen
// without the menu bar and the Dock). Devices are visited in the order of the
// device list; a device's index counts every device of that list from 0,
// active or not.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/MacWindows.h"

struct Bildrec;

// The rectangle for a new window of the given content size on the preferred
// screen: that screen's usable bounds less 4 pixels at the left, right and
// bottom and 22 at the top, cut to width + 15 and height + 15 where the
// screen is larger. When the setting names no active screen, the last active
// screen's rectangle. The third argument is unused.
void Bestenbildschirmsuchen(SInt32 width, SInt32 height, SInt32 unused, Rect& rect);

// The rectangle for a window whose top-left corner is to be at the global
// point (x, y): it reaches to the usable bounds' right and bottom edges, at
// least 100 pixels each way, cut to width + 15 and height + 15. False (rect
// unchanged) when no active screen holds the point.
bool Bildschirmsuchenmitkoord(SInt32 width, SInt32 height, SInt32 unused, Rect& rect, SInt32 x, SInt32 y);

// The largest rectangle for the window on the active screen that holds most
// of it (the first screen on a tie or when it lies on none), cut to
// maxWidth + 15 and maxHeight + 15.
void Bildschirmmaxrectsuchen(WindowRef window, SInt32 maxWidth, SInt32 maxHeight, Rect& rect);

// The width of the widest window the main screen takes (its usable bounds
// less the side margins); 0 without a main screen.
SInt32 Hauptbildschirmfensterbreite();

// Resizes an image window's port to width x height, invalidating only the
// strips where the scroll bars were and where they will be; with
// placePalette the coordinates palette follows the window.
void Fenstergroessesetzen(Bildrec* bild, WindowRef window, SInt32 width, SInt32 height, bool placePalette);

// Resizes the window only when both sizes are positive and differ from the
// current port size.
void Prvsizewindow(WindowRef window, SInt32 width, SInt32 height, bool update);

// Tracks the grow box within the limits (each plus 16 for the grow box).
// False when the size did not change; otherwise width and height are the new
// size, raised to minimum + 16 and set to maximum + 15 when they reach
// maximum + 16.
bool Klickingrowbox(WindowRef window, Point point, SInt32 minWidth, SInt32 minHeight, SInt32 maxWidth,
                    SInt32 maxHeight, SInt32& width, SInt32& height);

// True when the global point lies in the usable bounds of some active screen.
bool Punktinsichtbarembereich(Point point);

// A new region: the union of the usable regions of all active screens; nil
// when there is none. The caller frees it.
RgnHandle Getgrayregionsincludingui();

// A new region: the usable region of the active screen whose usable bounds
// hold the point, with those bounds; when none holds it, the main screen's.
// The caller frees it.
RgnHandle Getgrayregionsincludinguiandpos(Point point, Rect& bounds);
