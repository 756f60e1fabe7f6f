// The stamp, smudge, red-eye and transparency tools and the soft round
// brush mask the three brushes share (also the stamp dialog's preview).
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;

// The brush mask: an 8-bit grey buffer (0 black .. 255 white) of 2 x radius
// pixels square (2 x radius + 2 with `ungerade`, the rings then shifted one
// pixel right and down), white outside the brush and darkening towards its
// centre as `glaettung` (percent) says. noErr or the error of the buffer or
// table; the caller disposes of both.
OSErr Stempelmaskeerzeugen(GWorldPtr& maske, CTabHandle& farbtabelle, SInt32 radius, bool ungerade, SInt32 glaettung);

// The transparency picker (21): the colour under the mouse at the release
// switches the transparent colour on (or off when it is already the one).
void Werkzeugtransparent(Bildrec* bild);

// The clone stamp (22): option sets the source point; a drag copies from the
// source through the brush mask.
void Werkzeugstempel(Bildrec* bild, Point where, bool option);

// The smudge brush (24): smooths the pixels under the brush along the drag.
void Werkzeugsmudge(Bildrec* bild, Point where);

// The red-eye brush (26): darkens the round area under the click.
void Werkzeugredeye(Bildrec* bild, Point where);
