// Stand-ins for routines of the image window's tools and palettes that the
// image window's drawing and scrolling call before the tools exist. The
// tools' own issue replaces each with the real routine of the same name.
// Every call is recorded in the shared stand-in log (windows/WindowStandIns.h).
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/MacWindows.h"

struct Bildrec;

// Image pixel to window point (offsets, zoom, rounding, tool panel height).
void Grafikinbildschirmumrechnen(const Bildrec* bild, SInt32 x, SInt32 y, SInt32& h, SInt32& v);
// Rotation of a buffer by degrees; not available yet: the buffer is left as
// it is.
void Dorotategworld(Bildrec* bild, GWorldPtr* gw, double grad, bool zuschneiden, bool proportional);
// Palette drawing: each erases the palette window (nothing more yet).
void Musterfensterinhaltzeichnen(Bildrec* bild, WindowRef window, SInt16 muster);
void Redrawbildinfo(Bildrec* bild, bool ganz);
void Redrawkoordinaten(Bildrec* bild);
void Redrawlayerfenster(Bildrec* bild);
void Redrawfilmfenster(Bildrec* bild);
