// The animation commands on an image's frames (Bildrec::Filmframes): showing,
// appending and deleting a frame, and the frame number in the bottom bar.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// Animation: draws the current frame number into its field of the bottom bar.
void Bildnummerausgeben(Bildrec* bild, bool aktiv);

// Deletes the image's current frame (frame lists only): later frames move
// down; when frame 0 goes, its successor is shown and covers the whole
// image; when the last goes, the new last is current. The only frame stays.
void Frameloeschen(Bildrec* bild);

// Animation: inserts a frame after the current one, which it becomes: the
// pixels of `neu` (taken over), or with nil the clipboard's picture, placed
// where it is pasted. A frame is always a whole picture of the image's size.
// An image without frames becomes an animation first; at most 4,097 frames.
// False when nothing was inserted.
bool Frameeinfuegen(Bildrec* neu, Bildrec* bild);

// Makes the image an animation of its own picture (or of its movie's
// frames, as the frame options dialog asks), with the frame buttons in its
// window. False when cancelled or memory is short (nothing changed).
bool Bildingifanim(Bildrec* bild);

// Turns transparency off in every frame; the transparent pixels of an
// indexed frame take the first near-white colour of its palette.
void Filmtransparenzentfernen(Bildrec* bild);

// Animation: shows frame `index` of the image (negative: the last frame; at
// or past the count: the first). Frames of a frame list are copied into the
// image, after a changed current frame was stored into its record; with
// `redraw` the cursor `a` is set and the window redrawn. Other animation
// kinds keep their current frame. `b` has no effect.
void Bildnranspringen(Bildrec* bild, SInt32 index, bool redraw, SInt32 a, SInt32 b);
