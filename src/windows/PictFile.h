// PICT files: 512 zero bytes, then the QuickDraw picture exactly as built,
// type 'PICT' and creator 'PXVN'. The file is written under a temporary
// name beside its target and takes the target's place only when the whole
// picture is written: a save that fails keeps the old file as it was.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Bildrec;
struct Prozentdialogrec;

// Writes the image (its selection with `nurauswahl` when it has one, the
// alpha values then in the first byte of each 32-bit pixel) as a PICT file,
// coded by "save pict method" (2 JPEG data, else the bits). With `extras`
// the resource-fork extras of a saved file follow. False, reported with the
// file's name (-108 when no picture can be made), when anything failed.
bool Pictspeichern(Bildrec* bild, FSSpec datei, bool nurauswahl, bool extras, SInt32 art,
                   Prozentdialogrec* prozent);
// Writes a picture handle (without the file header) as a PICT file; errors
// are reported with the file's name.
void Dopictdateispeichern(FSSpec datei, Handle bild);
// The module initialiser.
void Pictout_init();
