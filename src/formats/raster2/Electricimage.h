// The ElectricImage writer and the pixel decoder its reader
// (Electricimageauspacken, Raster2Readers.h) uses for each frame.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;
struct Prozentdialogrec;

// Decodes one frame's pixel data from `daten` (its first `datenende` bytes
// may be read) at `position` into the rows of a locked pixel buffer:
// compression 0 raw, 1 run-length; `zeilenlaenge` is the format's row length
// (24-bit pixels counted as four bytes). Shows the percentage of the file
// read when it grew, with Stop. True when the data filled every row.
bool Electricimagepixeldatenlesen(SInt32 kompression, SInt32 alphabyte, SInt32 tiefe, SInt32 dateilaenge,
                                  SInt32& letzterprozent, SInt32 position, UInt8* ziel, SInt32 zielzeilenbytes,
                                  SInt32 zeilenlaenge, SInt32 breite, SInt32 hoehe, bool& stop, SInt32 modus,
                                  Prozentdialogrec* prozent, const UInt8* daten, SInt32 datenende);

// Writes the image, or every frame of an animation whose frames work like
// GIF frames (unless `einzelbild`), as an ElectricImage file (save code 56),
// raw or run-length coded as "save electric image kind" says.
bool Electricimageeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, bool einzelbild,
                            const FSSpec& ziel, SInt32 modus, Prozentdialogrec* prozent);
