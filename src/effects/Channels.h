// The colour channels of an image: taking a 32-bit image apart into its
// channels (side by side in the same window, or one grey window per channel)
// and joining them again, tiling the frames of an animation or movie into one
// new image, and blending a second image in through an alpha channel.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// The channels side by side in the image itself: RGB three panels (each
// channel in its own colour), CMYK four. Saves an undo level.
OSErr Splitchannels(Bildrec* bild);
// One new 8-bit grey window per channel; the windows share a group number
// (Bildrec::Splitsetnummer) and know their channel (Bildrec::Kanalnummer).
OSErr Splitchannelssub(Bildrec* bild);
// A channel window: its group joined into a new 32-bit window. Otherwise the
// three panels of a split image back into one RGB image (undo level saved).
OSErr Joinchannels(Bildrec* bild);

// Dialog 4010 asks for the tiles per row; then Domergeframesintowindow.
OSErr Mergeframesintowindow(Bildrec* bild);
// The frames of the image (movie or frame list) as tiles of a new image,
// `spalten` (2 to 500) per row in reading order, unused places white.
OSErr Domergeframesintowindow(Bildrec* bild, SInt32 spalten);

// Blends `zweites` into the image through the image's alpha channel (or the
// second image's when the image has none): each of red, green and blue
// becomes ((255 - a) × value + a × second value) / 255 where the alpha byte a
// is not 0. Without any alpha channel alert 212 is routed by `meldeart`. With
// undo (interactive use) an undo level is saved and the image marked changed.
OSErr Combinewithalpha(Bildrec* bild, Bildrec* zweites, bool mitundo, SInt16 meldeart);
