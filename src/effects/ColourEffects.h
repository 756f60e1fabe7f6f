// Colour and frame effects of the Effects menu: border, sepia, colourising,
// drop shadow, removing bluish marks, the live-preview grid options (the
// pixel work is in processing/EffectKernels.h), the frames of an animation
// turned into one strip, and one video effect applied to the image (through
// effects/VideoEffects.h).
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// Drop shadow of the given distance in the image's background colour.
OSErr Shadoweffekt(Bildrec* bild, bool mitdialog, SInt32 abstand);

// Sepia toning.
OSErr Dosepia(Bildrec* bild, bool batch);

void Liveoptionen();

void Addborder(Bildrec* bild);

void Docolorize(Bildrec* bild);

// With the dialog the user chooses the effect (kept as "single qt effect");
// without it the last one is applied again. Undo level only when it rendered.
void Quicktimesingleeffect(Bildrec* bild, SInt32 mitdialog);

void Removeblue(Bildrec* bild);

// The frames side by side in one 32-bit image (each centred in its cell,
// shrunk when larger); the frame list, the undo levels and the alpha channel
// go.
void nativeConvertToFilmstrip(Bildrec* bild);
