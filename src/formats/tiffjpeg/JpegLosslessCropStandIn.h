// Cutting a rectangle out of a JPEG file without recompression. The lossless
// JPEG file operations are a later piece of work; until they exist this
// stand-in records its call (windows/WindowStandIns.h: routine
// "Jpeglosslesscrop"), tells the user that the lossless copy is not
// available (message 441 with the target's name) and fails, writing nothing.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Bildrec;
struct Prozentdialogrec;

// With an image record the rectangle is its selection and x, y, width and
// height are ignored. True when the crop was written.
bool Jpeglosslesscrop(Bildrec* bild, const FSSpec& quelle, const FSSpec& ziel, SInt32 modus,
                      Prozentdialogrec* prozent, SInt32 x, SInt32 y, SInt32 breite, SInt32 hoehe);
