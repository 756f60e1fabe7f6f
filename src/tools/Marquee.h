// The marquee tools: a mouse-down in the image with the lasso (2), the
// rectangle (3), the oval (4), the magic wand (5) or the rectangle on the
// JPEG block grid (7) makes, adds to, crops to, resizes or moves the
// selection.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Events.h"

struct Bildrec;

// `where` is the window point of the click; the flags are the modifier keys
// at the click.
void Werkzeugmarkieren(Bildrec* bild, Point where, SInt16 werkzeug, const EventRecord& event, bool shift,
                       bool command, bool option, bool control);
