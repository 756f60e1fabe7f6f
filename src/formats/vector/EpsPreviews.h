// EPS previews: the preview an EPS file carries, drawn into a rectangle of
// the current port. (Adding a TIFF preview to an EPS file is the EPS
// writer's Epsfaddtiffpreview, EpsWriter.h.)
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"

// Draws the preview of an EPS file framed into the rectangle (inset by 1,
// fitted keeping proportions, outlined): the 'PICT' 256 of its resource
// fork, else the TIFF preview of a DOS EPS header in its data fork (the
// first `datenlaenge` bytes, at most the file). True when one was drawn.
bool Displayepspreview(const FSSpec& datei, SInt32 datenlaenge, const Rect& rechteck);

