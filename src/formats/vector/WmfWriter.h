// The Windows metafile writer (save code 30): a placeable metafile holding
// the whole image as one device-independent bitmap, drawn by a single
// SETDIBTODEV record into a window of the image's size.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;
struct Prozentdialogrec;

// Writes `quelle` (breite x hoehe pixels; the image gives palette,
// resolution and alpha) to `ziel` with the file type 'WMF '. The setting
// "save wmf method" 1 run-length codes 4- and 8-bit bitmaps. True only when
// the whole file was written, sizes patched included; a failed or stopped
// save replaces no file. Sizes beyond the format's 16-bit bounding box are
// refused.
bool Wmfeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                  Prozentdialogrec* prozent);
