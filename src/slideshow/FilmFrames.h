// Composing and stepping through the frames of an animation. The frame list's
// entries (Filmframeeintrag) are records/FilmFrameRecord.h.
#pragma once

#include <functional>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "records/FilmFrameRecord.h"  // Filmframeeintrag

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

// Animation: draws the current frame number into its field of the bottom bar.
void Bildnummerausgeben(Bildrec* bild, bool aktiv);

// Deletes the image's current frame.
void Frameloeschen(Bildrec* bild);

// Animation: appends `neu` as a frame of `bild` (the frame list then owns its
// pixels); false when it was not appended. The stand-in appends nothing.
bool Frameeinfuegen(Bildrec* neu, Bildrec* bild);

// Animation: shows frame `index` of the image.
void Bildnranspringen(Bildrec* bild, SInt32 index, bool redraw, SInt32 a, SInt32 b);
