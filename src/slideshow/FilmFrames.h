// Composing the frames of an image's frame list (Bildrec::Filmframes, its
// entries in records/FilmFrameRecords.h) into the image's pixels.
#pragma once

#include <functional>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "records/FilmFrameRecords.h"
#include "windows/FilmFrameCommands.h"

struct Bildrec;

// Composes the frames of a GIF-like document up to frame n into the image's
// pixels (by their disposal and transparency) and makes n the current frame.
void Gifbildrendern(Bildrec* bild, SInt32 n);
// Composes frames 0 to n in order into the image's pixels as Gifbildrendern
// does, with each frame's palette, and calls `nachframe(i)` after frame i
// is drawn: one pass for work that needs every composed frame. The callback
// may replace frame i's buffer and rectangle (the restore area then keeps
// the rectangle as read); when it answers false composing stops there, and
// that frame is the current one.
void Gifbilderkomponieren(Bildrec* bild, SInt32 n, const std::function<bool(SInt32)>& nachframe);
// Composes frame n over frame n - 1 in `ziel` (n at least 1).
void Gifbildanspringen2(SInt32 n, Handle frames, GWorldPtr ziel);

// Inserts `pixel` (taken over; a buffer of another size or depth becomes a
// whole picture of the image's) as a frame after the current one, which it
// becomes; an image without frames becomes an animation first. False when
// nothing was inserted (the buffer is then disposed).
bool Gworldeinfuegen(GWorldPtr pixel, Bildrec* bild);
// True when the image has at most 8 bits and some frame its own colour table.
bool Isonecolortablecustom(const Bildrec* bild);
