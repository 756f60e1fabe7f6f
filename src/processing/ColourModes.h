// Colour modes of an image and grey conversions (module Pixmapkonvertierung):
// the switch between bitmap, indexed colour, greyscale, RGB and CMYK through
// the depth change, the grey levels of an image as one colour channel of a
// new 32-bit image, and the floating selection made grey.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// Undo texts of the three commands.
inline constexpr SInt16 kUndotextgraunachrgb = 32;
inline constexpr SInt16 kUndotextauswahlgrau = 76;
inline constexpr SInt16 kUndotextfarbmodus = 92;
// Program string of the grey-to-channel progress.
inline constexpr SInt16 kGraunachrgbfortschritt = 707;

// Switches the image to colour mode `modus` (1 bitmap, 2 indexed, 3 grey, 4
// RGB, 5 CMYK; processing/ColourMode.h) with the depth-change settings; `batch`
// is the alert kind (not 0: no undo level, no dialog). The alpha channel is
// flattened first for every mode but RGB. An indexed image asked for mode 2
// stays as it is; an image of 16 or 32 bits asked for RGB only changes its
// mode; CMYK only marks 32-bit pixels (they are not converted). False when
// the mode is unknown or the depth change failed (the mode then stays).
bool Moduswechselausfuehren(Bildrec* bild, SInt32 modus, SInt32 batch);

// Replaces the image by a 32-bit image whose channel `kanal` (0 red, 1
// green, 2 blue) holds the grey value of each pixel and whose other bytes
// are 0. With `mitundo` an undo level is saved and the windows redrawn.
void Graustufennachrgb(Bildrec* bild, SInt16 kanal, bool mitundo, SInt32 batch);

// Makes the floating selection grey (its alpha bytes stay), with an undo
// level. Without a floating selection only the undo level is saved.
void Selectionintograyscale(Bildrec* bild);
