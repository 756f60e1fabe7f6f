// The core raster readers the open routine dispatches to: BMP and its
// relatives, RIFF, Paint Shop Pro. Each follows the reader contract: true
// when the record holds a complete image; false when the data is not of its
// format (no message) or after it reported an error in the given open mode.
// The buffer is the whole file followed by 8,192 zero bytes; a reader may
// rewrite its bytes but never frees it.
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct Prozentdialogrec;

// Windows and OS/2 bitmaps. `quiet`: no progress display.
Boolean Bmpauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool quiet, SInt32 modus,
                     Prozentdialogrec* prozent);
// Clipboard files (CLP); the preview request is handed to the metafile
// reader; `abgebrochen` is set once the reader has shown its own failure.
Boolean Clpauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent, bool vorschau, SInt32 maxbreite, SInt32 maxhoehe, bool& abgebrochen);
// Rows the file ends before stay blank and are reported as damage (the
// file's name in the message).
Boolean Z32auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                     const Str255& dateiname = Str255());
Boolean Lcd5auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                      Prozentdialogrec* prozent);
Boolean Photolineauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool quiet,
                           SInt32 modus, Prozentdialogrec* prozent);
// RIFF raster files, with the file's four-character type.
Boolean Riffauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, OSType dateityp,
                      SInt32 modus, Prozentdialogrec* prozent);
// Sketch files: recognised but never read.
Boolean Sketchauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);
// Paint Shop Pro; `abgebrochen` is set once the reader has shown its failure.
Boolean Pspauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent, bool& abgebrochen);
